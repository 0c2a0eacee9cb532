// The RTF writer: writes a text block with its fonts, colours, page data, headers, footers, tables and objects.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "WPIo.h"
#include "WPIOOptionBits.h"

namespace zant {

class TWPOImage;
class TWPRTFNumberingStyle;
class TWPObject;

class TWPRTFWriter : public TWPCustomTextWriter {
 public:
  // The text written into the generator group; the reader takes its compatibility version from it.
  static std::string& GeneratorText();

  explicit TWPRTFWriter(TWPRTFDataCollection* document);

  static bool UseForFormat(std::string_view name);
  void SetOptions(std::string_view formatString) override;

  void Prepare() override;
  bool WriteHeader() override;
  bool BeginBlock(TWPRTFDataBlock& block) override;
  bool EndBlock(TWPRTFDataBlock& block) override;
  bool SetCharAttr(uint32_t index) override;
  bool OpenParagraph(TParagraph& par, TWPParagraphType kind, int style) override;
  bool CloseParagraph(TParagraph& par, TWPParagraphType kind, bool notLast) override;
  bool AfterChildren(TParagraph& par) override;
  bool WriteOptionalHyphen() override;
  bool WriteChar(char16_t ch) override;
  bool WriteCharRun(const char16_t* chars, int count) override;
  bool WriteFooter() override;
  bool CloseObject(TWPTextObj& object) override;
  bool WriteTextObject(TWPTextObj& object, TParagraph& par, int pos) override;
  bool WriteTable(TParagraph& par, int style, bool open) override;
  bool WriteRow(TParagraph& par, int style, int level, bool open) override;
  bool WriteCell(TParagraph& par, int style, bool open) override;
  // Names, values and instructions: backslashes and braces escaped, control bytes as "\'hh".
  bool WriteString(std::string_view text) override;

  // The standard RTF picture of an image: a linked INCLUDEPICTURE field, or a "\pict" group.
  bool WriteRTFPicture(TWPTextObj& object, TWPOImage& image, bool binaryAllowed);
  // The shape groups around a floating picture, up to where its "\pict" goes.
  bool WriteShapeStart(const TWPTextObj& object, int width, int height, bool byParagraph);

 private:
  struct TFontKey {
    int Index = 0;     // font table index of the store
    int Charset = -1;  // -1: no charset written
    bool operator<(const TFontKey& other) const {
      return Index != other.Index ? Index < other.Index : Charset < other.Charset;
    }
  };

  // Whether a save option bit (a mask of WPIOOptionBits.h) is set.
  bool SaveHas(uint32_t mask) const { return (SaveOptions() & mask) != 0; }
  // Bytes as they are; into the capture string while one is set.
  bool Raw(std::string_view text);
  bool Keyword(std::string_view word, int value);
  bool Keyword(std::string_view word);
  bool Escaped(std::string_view text) { return WriteString(text); }
  bool WriteUnicode(char16_t ch);
  // UTF-8 text of the store: escaped as WriteString does, letters beyond ASCII as unicode escapes.
  bool EscapedText(std::string_view utf8);
  void CollectAttr(uint32_t index);
  void CollectColor(int paletteIndex);
  void CollectSlots(const TWPTextStyle& style);
  int ColorNumber(int paletteIndex) const;
  int FontNumber(const CharAttrRecord& record) const;
  // The font table entry a record's text needs: its font and character set, the default font for a character
  // set without a font (readers take the character set from the entry only). False when it needs none.
  bool FontKeyOf(const CharAttrRecord& record, TFontKey& key) const;
  bool WriteCharAttrs(const CharAttrRecord& record);
  bool CloseCharGroup();
  bool OpenCharGroup();
  // The opening of a formatted run of an attribute index: "{" and its keywords, made once per write.
  struct TAttrText {
    bool Ready = false;
    bool Open = false;  // the index sets something, so its run is a group
    std::string Text;
    int CodePage = 1252;
    const uint8_t* Reverse = nullptr;  // Unicode -> byte of CodePage when it is not 1252
  };
  const TAttrText& AttrText(uint32_t index);
  bool WriteCachedParAttrs(const TParagraph& par);
  bool WriteParAttrs(const TWPTextStyle& par, bool inCell);
  // Position, size and wrap of a positioned paragraph.
  bool WriteFrameAttrs(const TWPTextStyle& par);
  bool WriteBorderSide(std::string_view sideWord, const TWPTextStyle& style, int typeCode, int widthCode,
                       int colorCode, bool always);
  bool WriteRowDefinition(TParagraph& row);
  bool WriteRowProps(TParagraph& row);
  bool WriteCachedRowDefinition(TParagraph& row);
  bool WritePageData();
  bool WriteVariables();
  bool WriteSectionBreak(TParagraph& par);
  // "cols" and "colsx" of the section that starts with this paragraph.
  bool WriteSectionColumns(const TParagraph& par);
  bool WriteSectionPage(int sectionId);
  int RowWidth(const TParagraph& row) const;
  int CellWidth(const TParagraph& cell, int rowWidth) const;
  int TableOrigin(const TParagraph& row) const;
  bool WriteFieldInstruction(const TWPTextObj& object);
  bool CloseField();
  bool CloseOpenFields();
  bool WriteSectionBlocks(int sectionId);
  // "picwgoal"/"pichgoal" with the picture's scale and crop.
  bool WritePictureSize(const TWPOImage& image, int width, int height);
  bool IsLastInCell(const TParagraph& par) const;
  bool WriteDirection(const TParagraph& par);
  bool WriteSelectionMarks(const TParagraph& par);
  // Style sheet and lists.
  bool StylesWanted() const;
  void MarkStyleChain(int id, std::set<int>& wanted);
  // Numbers the wanted styles (every named one with save bit 4) in collection order.
  void NumberStyles(std::set<int>& wanted);
  void CollectList(const TParagraph& par);
  void CollectStyleRecord(const TWPTextStyle& style);
  bool WriteStyleSheet();
  bool WriteListTable();
  bool WriteListLevel(const TWPRTFNumberingStyle& style, int level);
  bool WriteLevelChars(std::u16string_view text);
  // labelOnly: only the number as shown, for a paragraph that keeps the list words of the one before.
  bool WriteNumbering(const TParagraph& par, bool labelOnly = false);
  bool WriteOldNumbering(const TWPRTFNumberingStyle& style);
  bool WriteParStyle(const TParagraph& par);
  int StyleNumber(int styleId) const;
  const TWPRTFNumberingStyle* ParagraphList(const TParagraph& par, int& list, int& level) const;
  bool NumberingWanted() const;
  // Objects of the engine's own kinds.
  bool WriteObjectRecord(TWPTextObj& object, TWPObject& embedded);
  bool WriteObjectRecord(TWPTextObj& object, TWPObject& embedded, bool binary);
  // The engine's name and source groups of a picture: always in its own object group, before a standard
  // picture only when there is something to say.
  bool WritePictureNames(TWPTextObj& object, bool always);
  // An image by its own write mode, else by the document's.
  TWPObjectWriteRTFModeGlobal ImageMode(const TWPObject& image) const;
  bool WriteImage(TWPTextObj& object, TWPOImage& image);
  bool WriteObjectField(TWPTextObj& object);
  // The text of a footnote block in place of its footnote object.
  bool WriteFootnoteText(TWPRTFDataBlock& block);
  void ParSignature(const TParagraph& par, std::string& key) const;

  // Fonts in output order and the map from store font to output number.
  std::vector<TFontKey> m_fonts;
  std::map<TFontKey, int> m_fontNumbers;
  // Palette entries written, in palette order; output number = position + 1 (0 is the default colour).
  std::vector<int> m_colors;
  std::map<int, int> m_colorNumbers;

  int m_sectionId = 0;
  int m_lastSectionId = -1;
  bool m_writingSectionBlocks = false;
  std::vector<int> m_openFieldPairs;  // pair ids of the fields around text opened in the text being written
  bool m_firstParagraph = true;
  bool m_blank = false;           // a control word ends without delimiter: text needs a blank first
  bool m_charGroupOpen = false;   // a "{" of a formatted run is open
  uint32_t m_pendingAttr = 0;     // attribute of the text that follows
  bool m_parValid = false;        // the last written paragraph attributes are known
  std::string m_lastParSignature;
  std::string m_parSignature;
  std::vector<bool> m_attrSeen;  // attribute indices already collected by Prepare
  int m_codePageCurrent = 1252;   // code page of the current run's font
  const uint8_t* m_reverse = nullptr;  // its Unicode -> byte table when it is not 1252
  std::string* m_capture = nullptr;    // Raw and Keyword append here instead of writing
  std::vector<TAttrText> m_attrTexts;
  std::unordered_map<std::string, std::string> m_parTexts;
  std::unordered_map<std::string, std::string> m_rowTexts;
  std::string m_rowKey;
  bool m_anyColor = false;        // a colour attribute is used, even if only the default colour
  // Style ids written in the style sheet and their numbers in the output.
  std::vector<int> m_styleIds;
  std::map<int, int> m_styleNumbers;
  std::set<int> m_charStyleIds;  // styles used as character styles of text: written as "cs" entries
  int m_lastParStyle = 0;
  bool m_rightToLeft = false;  // the last paragraph written is right-to-left
  // Lists in output order: an outline group (Group > 0) or a simple numbering style.
  struct TListEntry {
    int Group = 0;
    int StyleId = 0;
  };
  std::vector<TListEntry> m_lists;
  std::map<int, int> m_groupLists;  // outline group -> list number
  std::map<int, int> m_styleLists;  // simple numbering style id -> list number
  std::unordered_map<uint64_t, std::string> m_numberTexts;  // shown number by style id and count
  std::string m_numberText;
  // Footnote blocks in document order; the n-th footnote object of the text owns the n-th block.
  std::vector<TWPRTFDataBlock*> m_footnoteBlocks;
  size_t m_footnoteIndex = 0;
  std::set<const TWPRTFDataBlock*> m_footnotesWritten;
  bool m_noNumberProps = false;
  bool m_onlyStandardHeadFoot = false;
  bool m_noCharStyles = false;
  bool m_noSpanStyles = false;
  bool m_ignoreTableSeTags = false;
};

}  // namespace zant
