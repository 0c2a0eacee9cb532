// The HTML writer: the document as HTML with inline CSS, a style sheet from the paragraph styles, tables
// as HTML tables, numbering as lists, character formatting as tags plus font tags or CSS spans, and the
// text objects as links, anchors, pictures and the system's own element names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "WPIo.h"

namespace zant {

// HTML option bits of the writer's extra value.
constexpr int32_t kHTMLNoEmptyParNbsp = 1 << 0;   // empty paragraphs get no "&nbsp;"
constexpr int32_t kHTMLNoSkeleton = 1 << 1;       // only "<html>" and "</html>" around the content
constexpr int32_t kHTMLNoStyleSheet = 1 << 2;     // no "<style>" block
constexpr int32_t kHTMLBaseFont = 1 << 3;         // a "basefont" element with the default font
constexpr int32_t kHTMLCharCSS = 1 << 5;          // colour, font and size as CSS spans, not font tags

// CSS text of paragraph attributes and colours, shared with the reader's tests.
std::string HTMLColorText(uint32_t rgb);
// Lengths in points, exact to the twip ("28.35pt").
std::string HTMLLength(int twips);
// The CSS text of a paragraph's or style's own slots; character attributes with `withChar`.
std::string HTMLStyleCSS(const TWPTextStyle& style, TWPRTFProps& props, bool withChar, bool isStyle);
// The CSS text of a character attribute record that no tag carries: the background, switched-off styles,
// capitals; with `withFont` also the font, size and colour.
std::string HTMLCharCSS(const CharAttrRecord& record, TWPRTFProps& props, bool withFont);
// The HTML font size (1..7) for a point size, 0 when none fits.
int HTMLFontSize(int points);

class TWPHTMLWriter : public TWPCustomTextWriter {
 public:
  explicit TWPHTMLWriter(TWPRTFDataCollection* document);

  static bool UseForFormat(std::string_view name);

  void Prepare() override;
  bool WriteHeader() override;
  bool WriteFooter() override;
  bool BeginBlock(TWPRTFDataBlock& block) override;
  bool EndBlock(TWPRTFDataBlock& block) override;
  bool SetCharAttr(uint32_t index) override;
  bool OpenParagraph(TParagraph& par, TWPParagraphType kind, int style) override;
  bool CloseParagraph(TParagraph& par, TWPParagraphType kind, bool notLast) override;
  bool WriteOptionalHyphen() override;
  bool WriteChar(char16_t ch) override;
  bool WriteCharRun(const char16_t* chars, int count) override;
  bool WriteTextObject(TWPTextObj& object, TParagraph& par, int pos) override;
  bool CloseObject(TWPTextObj& object) override;
  bool WriteTable(TParagraph& par, int style, bool open) override;
  bool WriteRow(TParagraph& par, int style, int level, bool open) override;
  bool WriteCell(TParagraph& par, int style, bool open) override;

  // Files of pictures written beside the document by the last save.
  const std::vector<std::string>& WrittenPictures() const { return m_pictureFiles; }

 private:
  bool Bit(int32_t bit) const { return (ExtraValue() & bit) != 0; }
  bool Skeleton() const { return !Bit(kHTMLNoSkeleton) && !Options().OnlyBody; }
  // Text escaped for element content or an attribute value (in double quotes).
  bool Text(std::string_view utf8, bool attribute);
  bool Attr(std::string_view name, std::string_view utf8Value);
  bool WriteStyleSheet();
  bool WriteStyleAttrs(const TParagraph& par, std::string css);
  std::string TagOf(const TParagraph& par, std::string& className) const;
  // Inline formatting: the tags open now, outermost first.
  struct TInline {
    std::string Close;  // the closing tag
    std::string Key;    // what it stands for (compared to find the common part)
    std::string Open;
  };
  const std::vector<TInline>& InlineFor(uint32_t index);
  std::vector<TInline> MakeInline(uint32_t index);
  // The CSS text of a paragraph's own slots, worked out once per distinct set of slots.
  const std::string& ParagraphCSS(const TParagraph& par, bool withChar);
  bool CloseInline(size_t keep);
  // Closes the inline elements; they open again with the next text.
  bool CloseCharFormatting() {
    m_reopenInline = m_attrIndex != 0;
    return CloseInline(0);
  }
  bool RestoreCharFormatting();
  // Lists.
  bool OpenListItem(TParagraph& par);
  bool CloseLists(size_t keep);
  // Objects.
  bool WritePicture(TWPTextObj& object);
  std::string PictureSource(TWPTextObj& object);
  bool WritePairedObject(TWPTextObj& object);
  bool CloseObjectsAtParagraphEnd();
  // The end tag of an object's start tag as written.
  bool WriteClosingOf(const std::string& openTag);
  bool ReopenObjects();
  bool PreserveBlanks(const TParagraph& par) const;

  struct TOpenList {
    int Level = 0;
    std::string Close;
  };
  std::vector<TOpenList> m_lists;
  std::vector<TInline> m_inline;
  uint32_t m_attrIndex = 0;
  bool m_reopenInline = false;  // formatting closed around an object opens again with the next text
  // Paired objects open at the output (closed at paragraph ends and opened again in the next one).
  std::vector<TWPTextObj*> m_openObjects;
  std::vector<std::string> m_openObjectTags;
  // Per open paragraph element: its closing tag ("" when it wrote none).
  std::vector<std::string> m_parClose;
  std::vector<bool> m_tableBorders;
  std::vector<bool> m_cellSuppressed;
  char16_t m_lastChar = 0;
  bool m_atParStart = true;
  bool m_asciiOnly = false;
  bool m_preserve = false;
  std::string m_charset;
  std::u16string m_heldHigh;  // a lead surrogate waiting for its trail
  int m_pictureCount = 0;
  int m_footnoteCount = 0;
  bool m_hasFootnotes = false;
  std::vector<std::string> m_pictureFiles;
  std::unordered_map<uint32_t, std::vector<TInline>> m_inlineCache;
  std::unordered_map<std::string, std::string> m_cssCache;
};

}  // namespace zant
