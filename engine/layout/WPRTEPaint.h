// The layout engine: measures paragraphs through the platform, breaks them into lines inside their column
// or cell, sizes tables, and re-lays out only what an edit marked. Pagination builds on the line results.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Platform.h"
#include "WPDocument.h"
#include "WPLayoutTypes.h"
#include "WPNumberStyles.h"
#include "WPTextStyle.h"

namespace zant {

class TWPPaginator;

// Counts numbered paragraphs in document order, one top-level unit at a time, as layout reaches it; a
// paragraph whose number changed is marked to be laid out again.
class TWPNumberPass {
 public:
  explicit TWPNumberPass(TWPRTFDataCollection& document);
  void CountUnit(TParagraph& unit);
  bool Numbered = false;  // a numbered paragraph was met

 private:
  bool MayBeNumbered(const TParagraph& p);
  TWPRTFProps& m_props;
  TWPNumberCounter m_counter;
  std::unordered_map<int, bool> m_styleNumbers;  // paragraph style id: names a numbering style
};

// What a text object shows, as the object display hook reports it (layout units).
struct TWPObjectMetrics {
  int Width = 0;
  int Height = 0;
  int Ascent = 0;
  bool HorizontalLine = false;  // takes the whole width of the line
  bool IsImage = false;         // placed on the page as a page image
};

// Measures the text objects of a paragraph; filled by the text object display.
class IWPObjectDisplay {
 public:
  virtual ~IWPObjectDisplay() = default;
  virtual bool ParagraphHasObjects(const TParagraph& paragraph) const = 0;
  // Whether the character at index carries an object, and then what it shows.
  virtual bool ObjectDisplayText(const TParagraph& paragraph, int index, TWPObjectMetrics& metrics) const = 0;
};

struct TWPSizeResult {
  int MinWidth = 0;
  int MaxWidth = 0;
};

class TWPSpellAsYouGo;

class TWPRTFEngineBasis {
 public:
  using THyphenationCallback =
      std::function<std::vector<int>(TWPRTFDataBlock* block, TParagraph& paragraph, int wordStart, int wordLength)>;
  using TNumberIndentLookup = std::function<bool(int numberStyleId, int& indentTwips)>;

  TWPRTFEngineBasis(TWPRTFDataCollection& document, IWPPlatform& platform);
  virtual ~TWPRTFEngineBasis();
  TWPRTFEngineBasis(const TWPRTFEngineBasis&) = delete;
  TWPRTFEngineBasis& operator=(const TWPRTFEngineBasis&) = delete;

  TWPRTFDataCollection& Document() const { return m_document; }
  IWPPlatform& Platform() const { return m_platform; }

  // Layout resolution in units per inch; changing it re-measures everything.
  void SetResolution(int horizontal, int vertical);
  int ResolutionX() const { return m_resX; }
  int ResolutionY() const { return m_resY; }
  // twips * resolution / 1440 with a 64-bit intermediate, rounded to nearest; and back.
  int TwipsToX(int twips) const { return MulDivRound(twips, m_resX, 1440); }
  int TwipsToY(int twips) const { return MulDivRound(twips, m_resY, 1440); }
  int XToTwips(int units) const { return MulDivRound(units, 1440, m_resX); }
  int YToTwips(int units) const { return MulDivRound(units, 1440, m_resY); }
  static int MulDivRound(int value, int numerator, int denominator);

  // Options.
  bool HasOption(TWPFormatOptions option) const { return (m_formatOptions >> option) & 1u; }
  bool HasOptionEx(TWPFormatOptionsEx option) const { return (m_formatOptionsEx >> option) & 1u; }
  void SetOption(TWPFormatOptions option, bool on);
  void SetOptionEx(TWPFormatOptionsEx option, bool on);
  uint32_t FormatOptions() const { return m_formatOptions; }
  uint32_t FormatOptionsEx() const { return m_formatOptionsEx; }
  // The default tab step: the page setup's unless set here.
  int DefaultTabStop() const;
  void SetDefaultTabStop(int twips) { m_defaultTabStop = twips; }
  // The page header's decimal tab character (0 = none) and the system's decimal separator.
  void SetDecimalTabChar(char16_t ch) { m_decimalTabChar = ch; }
  void SetSystemDecimalSeparator(char16_t ch) { m_systemDecimal = ch; }
  char16_t DecimalChar() const;
  void SetFontScalePercent(int percent) { m_fontScale = percent; }
  int FontScalePercent() const { return m_fontScale; }
  // Width of the text column in twips, the frame of every paragraph that is not in a cell: the page
  // setup's page width less its margins unless set here.
  void SetColumnWidthTwips(int twips);
  // Back to the columns of the page setup and its sections.
  void ClearColumnWidth() { m_columnWidthTwips = 0; }
  int ColumnWidth() const;
  // How far right of the column a table may reach: to the page's right edge.
  int PageRightLimit() const;
  // Columns of the section that starts at sectionStart (the body's first paragraph or one that starts a
  // section): the count (1..kMaxColumns) and the gap in twips, from its COLUMNS and COLUMN_X.
  static constexpr int kMaxColumns = 20;
  void SectionColumns(const TParagraph& sectionStart, int& count, int& gapTwips) const;
  // Width in layout units of one column of that section: its page's text width shared among its columns
  // (the column width set here instead, when one is set).
  int SectionColumnWidth(const TParagraph& sectionStart) const;
  void SetHyphenationCallback(THyphenationCallback callback) { m_hyphenation = std::move(callback); }
  // Spell-as-you-go checking of paragraphs as they are measured (none by default); not owned.
  void SetSpellAsYouGo(TWPSpellAsYouGo* spell) { m_spell = spell; }
  TWPSpellAsYouGo* SpellAsYouGo() const { return m_spell; }
  void SetObjectDisplay(const IWPObjectDisplay* display) { m_objectDisplay = display; }
  void SetNumberIndentLookup(TNumberIndentLookup lookup) { m_numberIndent = std::move(lookup); }

  // Passes.
  void MeasureParagraph(TParagraph& paragraph, int from, int to);
  TWPParFrame ParagraphFrame(TParagraph& paragraph, int frameLeft, int frameWidth);
  void FormatParagraph(TParagraph& paragraph, const TWPParFrame& frame);
  bool FindNextTab(const TParagraph& paragraph, int positionTwips, int limitTwips, int stepTwips,
                   TWPTabStop& stop) const;
  // The number or bullet a paragraph shows with its font and width (X left 0); false when it shows none.
  bool NumberLabel(TParagraph& paragraph, TWPNumberLabel& label);
  // Where the first line's text starts after a label at labelX that is labelWidth wide.
  int NumberedTextStart(const TWPParFrame& frame, int labelX, int labelWidth) const;
  // Lays out a block from the first paragraph that changed; -1, -1 = everything.
  void ReformatBlock(TWPRTFDataBlock& block, int firstPage = -1, int lastPage = -1);
  // Re-lays out, in place, the top-level paragraph or table that holds the changed paragraph together with
  // one unit before and three after it (what an edit can touch), and moves what follows when their height
  // changed. The cost does not depend on the length of the document.
  void ReformatParagraph(TParagraph& changed);
  // Marks every paragraph of the block for re-measuring (fonts or resolution changed).
  void InvalidateBlock(TWPRTFDataBlock& block);

  // Tables.
  TWPSizeResult SizeTable(TParagraph& paragraph, int available, bool fixed);
  // Width and left offset of a table standing in a column or cell of the given width.
  void TableFrame(TParagraph& table, int frameLeft, int available, bool insideCell, int rightLimit, int& left,
                  int& width);
  int Gap() const;
  void VerticalAlignCell(TParagraph& cell, int rowHeight);

  // Attribute read with fallback to the style chain and the parents; box attributes (padding, borders)
  // with the style chain only, since a cell's box already frames the paragraphs inside it.
  bool ParAttr(const TParagraph& paragraph, int code, int& value) const;
  int ParAttrDef(const TParagraph& paragraph, int code, int defaultValue) const;
  static int BoxAttr(const TParagraph& paragraph, int code, int defaultValue);
  TWPInsets ParagraphInsets(TParagraph& paragraph);

  // For painting: the font a character attribute is drawn with, whether its characters are hidden, and
  // whether its codes are symbol codes shown as Unicode; and a character attribute value with its fallbacks.
  // Display slot bits (bit n = slot n) of each character in [from, to); text of the hot object also gets
  // hotBit. Ranges opened in earlier paragraphs are looked for only when searchRanges is set.
  std::vector<uint16_t> DisplaySlotBits(const TParagraph& paragraph, int from, int to, const TWPTextObj* hotObject,
                                        uint16_t hotBit, bool searchRanges = true) const;
  // Slots (bit n = slot n) whose bold, italic, raise or hiding change the font or width of their text.
  uint16_t MetricSlots() const;
  // The font of an attribute under those display slots (other bits are ignored).
  std::shared_ptr<IWPFont> PaintFont(const TParagraph& paragraph, uint32_t attrIndex, uint16_t slots, bool& hidden,
                                     bool& mapSymbols);
  std::shared_ptr<IWPFont> PaintFont(const TParagraph& paragraph, uint32_t attrIndex, bool& hidden,
                                     bool& mapSymbols);
  bool CharAttrValue(const TParagraph& paragraph, uint32_t attrIndex, int code, int& value) const;
  // The font small letters are shown with as small capitals.
  std::shared_ptr<IWPFont> SmallCapsFont(const IWPFont& font);
  // Effective width in twips of border side 0 left, 1 top, 2 right, 3 bottom (0 for no border).
  int BorderSideWidth(const TParagraph& paragraph, int side) const;

  // Text flow around floating pictures: the room of a line at top (relative to the paragraph, without any
  // move down) of the given height, whose own start and right edge are lineX and lineRight and whose first
  // word is needed wide.
  using TWPLineRoomQuery = std::function<TWPLineRoom(int top, int height, int lineX, int lineRight, int needed)>;
  // Breaks the lines of a laid-out paragraph again from line fromLine on, each in the room the query gives;
  // the lines before it stay as they are. The rooms are kept with the lines (TWPParLayout::Rooms).
  void ReflowParagraph(TParagraph& paragraph, int fromLine, const TWPLineRoomQuery& query);
  // What the room of a line starting at character start is asked with: the width of its first word and the
  // height of the paragraph's font or of that word, whichever is taller.
  static int LineRoomNeeded(const TParagraph& paragraph, const TWPParLayout& layout, int start);
  static int LineRoomHeight(const TParagraph& paragraph, const TWPParLayout& layout, int start);

  // Line counters of the last ReformatBlock, for tests and benchmarks.
  int ParagraphsFormatted() const { return m_formattedCount; }

 protected:
  // Hands the lines of a finished paragraph to pagination; the default stacks them in one endless column.
  virtual void PlaceParagraph(TParagraph& paragraph, TWPParLayout& layout, int& y);

 private:
  struct TFontEntry {
    std::shared_ptr<IWPFont> Font;
    TWPFontMetrics Metrics;
    std::array<int32_t, 256> Widths{};
    bool WidthsFilled = false;
    bool MapSymbols = false;  // symbol font that is not installed: codes map to Unicode
    int WidthOfA = 1;
  };
  struct TCharFont {
    TFontEntry* Entry = nullptr;
    bool Hidden = false;
    bool SuperSub = false;
    int Spacing = 0;  // letter spacing in twips, signed
    int SizeHundredths = 1100;
    uint8_t Case = 0;  // 1 capitals, 2 lower case, 3 small capitals
  };
  // Measures a run again as capitals, lower case or small capitals show it.
  void MeasureCased(const TCharFont& font, const char16_t* text, int count, TWPCharMetric* out);

  TCharFont FontForAttr(const TParagraph& paragraph, uint32_t attrIndex, uint16_t slots = 0);
  TFontEntry* FontEntry(const TWPFontRequest& request, bool mapSymbols);
  void FillWidths(TFontEntry& entry);
  void MeasureRun(TFontEntry& entry, const char16_t* text, int count, TWPCharMetric* out);
  uint64_t ComputeMeasureKey() const;
  uint64_t MeasureKey() const { return m_key; }
  TWPParLayout& EnsureLayout(TParagraph& paragraph);
  void FinishLine(const TParagraph& paragraph, TWPParLayout& layout, const TWPParFrame& frame, TWPLine& line);
  void AlignLine(const TParagraph& paragraph, TWPParLayout& layout, TWPLine& line, int alignment, int usable);
  int TabGap(TParagraph& paragraph, TWPParLayout& layout, const TWPParFrame& frame, int index, int x, int right,
             bool& breakOpportunity);
  int SegmentWidth(const TParagraph& paragraph, const TWPParLayout& layout, int from, char16_t stopAt,
                   bool lastDecimal, bool& foundStop) const;
  bool NeedsFormat(TParagraph& paragraph, int frameWidth);
  void LayoutParagraph(TParagraph& paragraph, int frameLeft, int frameWidth, int& y, bool& changed);
  void LayoutChain(TParagraph* first, int frameLeft, int frameWidth, int& y, bool& changed);
  void LayoutUnit(TParagraph& paragraph, int frameLeft, int frameWidth, int& y, bool& changed);
  void LayoutTable(TParagraph& table, int frameLeft, int frameWidth, bool insideCell, int& y, bool& changed);
  void CellWidthsFallback(TParagraph& row, int rowWidth, std::vector<int>& widths);
  bool SubtreeChanged(TParagraph& paragraph);
  int BorderEffectiveWidth(const TParagraph& paragraph, int typeCode, int widthCode) const;

  TWPRTFDataCollection& m_document;
  IWPPlatform& m_platform;
  int m_resX = 1440;
  int m_resY = 1440;
  uint32_t m_formatOptions = 0;
  uint32_t m_formatOptionsEx = 0;
  int m_defaultTabStop = -1;
  char16_t m_decimalTabChar = 0;
  char16_t m_systemDecimal = u',';
  int m_fontScale = 100;
  int m_columnWidthTwips = 0;
  THyphenationCallback m_hyphenation;
  TWPSpellAsYouGo* m_spell = nullptr;
  const IWPObjectDisplay* m_objectDisplay = nullptr;
  TNumberIndentLookup m_numberIndent;
  const TWPLineRoomQuery* m_lineRoom = nullptr;  // set while ReflowParagraph breaks lines
  int m_reflowFrom = 0;
  std::map<std::tuple<std::string, int, int, int, int, int, bool>, std::unique_ptr<TFontEntry>> m_fonts;
  std::unordered_map<uint32_t, TCharFont> m_attrFonts;  // for paragraphs without character slots of their own
  uint64_t m_attrFontsKey = 0;
  int m_formattedCount = 0;
  bool m_numberingTouched = false;  // the pass laid out a paragraph that is or was numbered
  struct TBlockNumbers {
    bool Numbered = false;  // the last count met a numbered paragraph
    int Units = 0;          // top-level units the block had then
  };
  std::unordered_map<const TWPRTFDataBlock*, TBlockNumbers> m_blockNumbers;
  std::map<std::string, bool> m_fontInstalled;  // the platform's answers, asked once per name
  bool FontInstalled(const std::string& name);
  // Number labels: their font (and whether symbol codes are mapped) by numbering style and start attribute.
  std::unordered_map<uint64_t, std::pair<TFontEntry*, bool>> m_labelFonts;
  uint64_t m_labelFontsKey = 0;
  std::pair<TFontEntry*, bool> NumberLabelFont(const TParagraph& paragraph, uint32_t attr,
                                               const TWPRTFNumberingStyle& style);
  void FillNumberLabel(TWPNumberLabel& label, const std::u16string& text, TFontEntry& font, bool mapSymbols,
                       const std::string& fontName);  // the pass laid out a paragraph that is or was numbered
  uint64_t m_key = 0;
  std::vector<int> m_scratch;
};

// The engine as the editor owns it: listens to the document and re-lays out on its notifications.
// A re-layout notification that names a paragraph lays out only that paragraph's top-level unit; one with a
// window of positions marks the paragraphs there and walks the block.
class TWPRTFEnginePaint : public TWPRTFEngineBasis, public IWPDocumentListener, public IWPParagraphRefHolder {
 public:
  TWPRTFEnginePaint(TWPRTFDataCollection& document, IWPPlatform& platform);
  ~TWPRTFEnginePaint() override;

  void DocumentNotification(TWPRTFDataCollection& document, int code, const TWPNotifyArgs& args) override;
  void ParagraphLeaving(TParagraph& root, TWPLeaveReason reason, TParagraph* moveTo, int moveToPos) override;
  void BlockCleared(TWPRTFDataBlock& block, TParagraph* newFirst) override;
  void DocumentClearing() override;
  // Does the layout work the notifications asked for.
  void ReformatAll();
  bool ReformatPending() const { return m_pending; }
  // Pagination run after every re-layout (none by default); not owned.
  void SetPaginator(TWPPaginator* paginator) { m_paginator = paginator; }

 private:
  bool m_pending = true;
  bool m_fullPending = true;
  std::vector<TParagraph*> m_targets;  // changed paragraphs named by the editor
  TWPPaginator* m_paginator = nullptr;

  void PaginateAfter(const std::vector<TParagraph*>& targets);
};

// Capital and small letters as capitals, small capitals and lower case text show them.
char16_t ToUpperDisplay(char16_t ch);
char16_t ToLowerDisplay(char16_t ch);
// Small capitals are capitals of this percentage of the font size.
constexpr int kSmallCapsPercent = 80;
constexpr int kMaxCharWidthPercent = 1000;  // the largest horizontal letter scaling kept

// Unicode character shown for a code of a symbol font that is not installed (the code itself when unknown).
char16_t SymbolToUnicode(const std::string& fontName, char16_t code);
// The Windows-1252 character of a code unit in U+0080..U+009F (undefined positions unchanged).
char16_t Cp1252Display(char16_t code);

}  // namespace zant
