// Measuring and formatting passes of the layout engine: fonts and per-character metrics, paragraph frames
// and insets, line breaking, tabs, line height, alignment, and incremental re-layout of blocks.
#include "WPRTEPaint.h"

#include "WPSpellAsYouGo.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "WPFrames.h"
#include "WPLayoutAttrs.h"
#include "WPNumberStyles.h"
#include "WPPagination.h"
#include "WPRTFSection.h"
#include "WPStyleSheet.h"

namespace zant {

using namespace layoutattr;

namespace {

// Upper bound on the lines FormatParagraph may make in one call. Going past it raises
// EWPEngineError, so that a paragraph whose line breaking makes no progress cannot hang the
// program.
constexpr int kMaxParagraphSteps = 1000000;

// Line and character metrics are stored in 16 bits. A negative value becomes 0 and anything above
// 65535 becomes 65535, where a plain cast would wrap round to an unrelated size.
uint16_t Clamp16(int value) {
  return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
}

// Compares up to the shorter end and then asks that both strings ended there, so "Ari" does not
// match "Arial". The casts to unsigned char are needed because std::tolower is undefined for most
// negative values.
bool SameIgnoreCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && b[i] == 0;
}

// Empty-paragraph height by paragraph type, twips (0 = use the default font).
int EmptyHeightTwips(TWPParagraphType type) {
  switch (type) {
    case wpPtALevel: return 250;
    case wpPtBLevel:
    case wpPtCLevel: return 200;
    case wpPtGroup:
    case wpPtHeader:
    case wpPtData:
    case wpPtFooter: return 300;
    default: return 0;
  }
}

// A line may end after one of these, but FormatParagraph waits for the last of a run, so "--" is
// not torn apart.
bool IsBreakChar(char16_t c) { return c == u'-' || c == u'+'; }

// The search starts at the paragraph itself, so a cell counts as its own enclosing cell, and in
// nested tables the innermost one is found. Null means the paragraph stands outside any cell.
const TParagraph* EnclosingCell(const TParagraph& paragraph) {
  for (const TParagraph* p = &paragraph; p != nullptr; p = p->ParentPar()) {
    if (p->IsCell()) return p;
  }
  return nullptr;
}

// Indexed by border type less 2, which covers types 2 to 28. BorderEffectiveWidth uses twice the
// entry as the least width in twips, and its range check must change together with the length of
// this table.
constexpr int kBorderBaseWidth[27] = {60, 30, 30, 10, 10, 2,  20, 10, 10, 10, 20, 50, 40, 40,
                                      40, 60, 60, 70, 90, 90, 110, 60, 100, 100, 40, 40, 10};

}  // namespace

// ------------------------------------------------------------------ set-up and conversions

TWPRTFEngineBasis::TWPRTFEngineBasis(TWPRTFDataCollection& document, IWPPlatform& platform)
    : m_document(document), m_platform(platform) {}

TWPRTFEngineBasis::~TWPRTFEngineBasis() = default;

// Multiplies in 64 bits so that the product cannot overflow, and rounds halves away from zero. For
// example 1100 * 96 / 7200 is 14.67 and gives 15, and -1100 gives -15. A denominator of 0 yields
// 0, and a result outside int is limited to its range.
int TWPRTFEngineBasis::MulDivRound(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  const int64_t product = int64_t{value} * numerator;
  const int64_t half = denominator / 2;
  const int64_t result = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<int>(std::clamp<int64_t>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Values below 1 are raised to 1 because later conversions work with the resolution. An unchanged
// resolution returns early and keeps the fonts already created.
void TWPRTFEngineBasis::SetResolution(int horizontal, int vertical) {
  horizontal = std::max(horizontal, 1);
  vertical = std::max(vertical, 1);
  if (horizontal == m_resX && vertical == m_resY) return;
  m_resX = horizontal;
  m_resY = vertical;
  // Both tables must go together: the entries of m_attrFonts hold plain pointers to the font
  // entries owned by m_fonts, which would dangle if only the owner were cleared.
  m_fonts.clear();
  m_attrFonts.clear();
}

// The option's number is its bit position, so it has to stay below 32. The memo of fonts by
// attribute is dropped because its entries record whether text is hidden, which
// wpShowInvisibleText changes.
void TWPRTFEngineBasis::SetOption(TWPFormatOptions option, bool on) {
  const uint32_t bit = 1u << option;
  m_formatOptions = on ? (m_formatOptions | bit) : (m_formatOptions & ~bit);
  m_attrFonts.clear();
}

void TWPRTFEngineBasis::SetOptionEx(TWPFormatOptionsEx option, bool on) {
  const uint32_t bit = 1u << option;
  m_formatOptionsEx = on ? (m_formatOptionsEx | bit) : (m_formatOptionsEx & ~bit);
}

// Sets a fixed column width. While it is above 0 it overrides page size, margins and section
// columns in ColumnWidth, SectionColumns and SectionColumnWidth.
void TWPRTFEngineBasis::SetColumnWidthTwips(int twips) { m_columnWidthTwips = std::max(twips, 1); }

// The engine's own setting wins, then the document header's, then the system's. Codes up to 32
// count as not set, since a control character or blank cannot serve as a decimal separator.
char16_t TWPRTFEngineBasis::DecimalChar() const {
  if (m_decimalTabChar > 32) return m_decimalTabChar;
  const char16_t header = m_document.Header().DecimalTabChar();
  return header > 32 ? header : m_systemDecimal;
}

// A negative value means the engine has no setting of its own. Zero is a real setting: FindNextTab
// then offers no default stops, only the explicit ones.
int TWPRTFEngineBasis::DefaultTabStop() const {
  return m_defaultTabStop >= 0 ? m_defaultTabStop : m_document.Header().DefaultTabstop();
}

// Uses the fixed width when one is set, else the page of the document header less its margins.
// Margins wider than the page leave 1 twip rather than a negative width.
int TWPRTFEngineBasis::ColumnWidth() const {
  if (m_columnWidthTwips > 0) return TwipsToX(m_columnWidthTwips);
  const TTextHeader& header = m_document.Header();
  return TwipsToX(std::max(1, header.PageWidth() - header.LeftMargin() - header.RightMargin()));
}

void TWPRTFEngineBasis::SectionColumns(const TParagraph& sectionStart, int& count, int& gapTwips) const {
  // Both values come from the document and are limited before use, so that callers can divide by
  // count. Without attributes there is one column, with a gap of 720 twips.
  count = std::clamp(ParAttrDef(sectionStart, WPAT_COLUMNS, 1), 1, kMaxColumns);
  gapTwips = std::clamp(ParAttrDef(sectionStart, WPAT_COLUMN_X, 720), 0, kMaxPageLength);
  // A fixed column width describes a single column, so the section's own count is put aside.
  if (m_columnWidthTwips > 0) count = 1;
}

int TWPRTFEngineBasis::SectionColumnWidth(const TParagraph& sectionStart) const {
  if (m_columnWidthTwips > 0) return ColumnWidth();
  // The header's page is the fallback: it stays in force when the paragraph starts no section,
  // names section 0, or names an identifier that no section carries.
  const TWPRTFSectionProps* section = &m_document.Header();
  if (sectionStart.Has(psNewSection) && sectionStart.SectionID() != 0) {
    for (int i = 0; i < m_document.SectionCount(); ++i) {
      const TWPRTFSectionProps* candidate = m_document.GetSectionProperty(i);
      if (candidate->SectionID() == sectionStart.SectionID()) section = candidate;
    }
  }
  const int text = std::max(1, section->PageWidth() - section->LeftMargin() - section->RightMargin());
  int count = 1;
  int gap = 0;
  SectionColumns(sectionStart, count, gap);
  // Limits the gaps so that together they take less than half of the text width. With 9000 twips
  // of text and 3 columns a gap is at most 1500, which leaves (9000 - 2 * 1500) / 3 = 2000 twips
  // for each column.
  gap = std::min(gap, text / (2 * count));
  return std::max(1, TwipsToX((text - (count - 1) * gap) / count));
}

// Measured from the left margin to the right edge of the page, so it takes in the right margin. It
// is never smaller than the column, which matters when a fixed column width exceeds the page.
int TWPRTFEngineBasis::PageRightLimit() const {
  const TTextHeader& header = m_document.Header();
  return std::max(ColumnWidth(), TwipsToX(header.PageWidth() - header.LeftMargin()));
}

// Layouts store this key with their metrics, and a different key makes them measure again. A new
// setting that changes character sizes or hiding must therefore be mixed in here, or paragraphs
// keep stale widths.
uint64_t TWPRTFEngineBasis::ComputeMeasureKey() const {
  // Everything a measurement depends on besides the text and its attributes.
  uint64_t key = static_cast<uint64_t>(m_resX) & 0xFFFFF;
  key = (key << 20) | (static_cast<uint64_t>(m_resY) & 0xFFFFF);
  key = (key << 10) | (static_cast<uint64_t>(m_fontScale) & 0x3FF);
  key = (key << 1) | (HasOption(wpShowInvisibleText) ? 1u : 0u);
  key = (key << 1) | (m_document.HiddenTextAttr().Hidden() ? 1u : 0u);
  // The first fields are packed side by side in 52 bits. From here on values are mixed by
  // multiplying, where unsigned overflow simply wraps, so the key can only be compared and not
  // taken apart again.
  key = key * 31 + (m_document.Props() ? m_document.Props()->SerialNumber() : 0u);
  // Display slots that change fonts.
  for (int slot = 0; slot < kDisplayAttrCount; ++slot) {
    const TCharacterAttr& d = m_document.DisplayAttr(slot);
    // Each three-state value gets two bits of its own, so that "off" and "ignore" give different
    // keys. Both matter, as "off" removes a style that the text has.
    key = key * 31 + (static_cast<uint64_t>(d.Bold()) | static_cast<uint64_t>(d.Italic()) << 2 |
                      static_cast<uint64_t>(d.SuperScript()) << 4 | static_cast<uint64_t>(d.SubScript()) << 6 |
                      static_cast<uint64_t>(d.Hidden()) << 8);
  }
  // The document's default font stands in for every attribute that names no font or size.
  key = key * 31 + static_cast<uint64_t>(m_document.DefaultFont().Size());
  for (char c : m_document.DefaultFont().Name()) key = key * 131 + static_cast<unsigned char>(c);
  return key;
}

// ------------------------------------------------------------------ attributes

bool TWPRTFEngineBasis::ParAttr(const TParagraph& paragraph, int code, int& value) const {
  return paragraph.GetAttrFromStyle(code, value);
}

// Looks along the paragraph's own style chain with GetAttrFromStyleChain, while ParAttr asks
// GetAttrFromStyle. Padding and borders go through this one, so that a paragraph in a cell does
// not repeat the box of the cell.
int TWPRTFEngineBasis::BoxAttr(const TParagraph& paragraph, int code, int defaultValue) {
  int value = 0;
  return paragraph.GetAttrFromStyleChain(code, value) ? value : defaultValue;
}

int TWPRTFEngineBasis::ParAttrDef(const TParagraph& paragraph, int code, int defaultValue) const {
  int value = 0;
  return ParAttr(paragraph, code, value) ? value : defaultValue;
}

// ------------------------------------------------------------------ fonts

TWPRTFEngineBasis::TFontEntry* TWPRTFEngineBasis::FontEntry(const TWPFontRequest& request, bool mapSymbols) {
  // Everything that sets one font apart from another is in the key, including mapSymbols: the same
  // font measured with symbol codes translated has a different width table.
  auto key = std::make_tuple(request.Name, request.SizeHundredths, request.PixelHeight, static_cast<int>(request.Style),
                             request.Charset, request.WidthPercent, mapSymbols);
  auto it = m_fonts.find(key);
  if (it != m_fonts.end()) return it->second.get();
  auto entry = std::make_unique<TFontEntry>();
  entry->Font = m_platform.CreateFont(request);
  entry->Metrics = entry->Font->Metrics();
  entry->MapSymbols = mapSymbols;
  int width = 0;
  // The width of "A" stands in for characters the font fails to measure. It is kept at 1 or more
  // so that such characters still take room.
  const char16_t letterA = u'A';
  entry->WidthOfA = (entry->Font->MeasureRun(&letterA, 1, &width) && width > 0) ? width : 1;
  // The entry is owned through a pointer, so the address handed out stays valid while more fonts
  // are added, until SetResolution empties the table.
  TFontEntry* raw = entry.get();
  m_fonts.emplace(std::move(key), std::move(entry));
  return raw;
}

// Resolves an attribute index to a font ready for measuring: name, size and style are looked up,
// display slots applied, then scaling and symbol fallback. The optional slots are a bit set of
// display slots laid over the character. Measuring and painting both come through here, so their
// fonts agree.
TWPRTFEngineBasis::TCharFont TWPRTFEngineBasis::FontForAttr(const TParagraph& paragraph, uint32_t attrIndex,
                                                           uint16_t slots) {
  TWPRTFProps* props = m_document.Props();
  const CharAttrRecord& record = props->AttrCache().GetCharAttr(attrIndex);
  // A character style named by the attribute supplies what the attribute leaves open.
  const TWPTextStyle* charStyle = nullptr;
  if (record.Has(WPAT_CharStyleSheet) && record.Value(WPAT_CharStyleSheet) != 0) {
    charStyle = props->ParStyles().StyleById(record.Value(WPAT_CharStyleSheet));
  }
  // Looks in three places and stops at the first that has the attribute: the character's own
  // record, the character style it names, then the paragraph with its styles. When all fail, out
  // keeps no usable value, so callers test the result or preset it.
  auto value = [&](int k, int& out) {
    if (record.Has(k)) {
      out = record.Value(k);
      return true;
    }
    if (charStyle != nullptr && charStyle->GetAttrFromStyleChain(k, out)) return true;
    return ParAttr(paragraph, k, out);
  };

  TCharFont result;
  int fontIndex = -1;
  std::string name;
  if (value(WPAT_CharFont, fontIndex)) name = props->FontName(fontIndex);
  if (name.empty()) {
    // The index is dropped along with the empty name, so that the symbol font test further down
    // does not judge the default font by the index of another.
    fontIndex = -1;
    name = m_document.DefaultFont().Name();
  }
  if (name.empty()) name = "Arial";
  if (SameIgnoreCase(name, "MS Sans Serif")) name = "Arial";

  int size = 0;
  // A size of 0 or less counts as missing and falls to the document's default font, and from there
  // to 1100, which is 11 points in hundredths.
  if (!value(WPAT_CharFontSize, size) || size <= 0) size = m_document.DefaultFont().Size();
  if (size <= 0) size = 1100;

  int mask = 0;
  int on = 0;
  const bool hasOn = value(WPAT_CharStyleON, on);
  // The mask says which style bits are decided at all. Style bits without any mask count as fully
  // decided: with ON 3 and no mask both bits hold, while ON 3 with mask 1 leaves only the lowest.
  if (!value(WPAT_CharStyleMask, mask)) mask = hasOn ? 0xFFFF : 0;
  int bits = on & mask;
  // Display slots force bold, italic, raise and hiding on or off; later slots win.
  bool slotHidden = false;
  for (int slot = 0; slots != 0 && slot < kDisplayAttrCount; ++slot) {
    // Slots are applied in rising order, and a slot whose value is tsIgnore leaves the bits as the
    // slots before it made them.
    if ((slots >> slot & 1u) == 0) continue;
    const TCharacterAttr& d = m_document.DisplayAttr(slot);
    auto force = [&](TThreeState state, TOneWrtStyle style) {
      if (state == tsTRUE) bits |= StyleBit(style);
      if (state == tsFALSE) bits &= ~StyleBit(style);
    };
    force(d.Bold(), afsBold);
    force(d.Italic(), afsItalic);
    force(d.SuperScript(), afsSuper);
    force(d.SubScript(), afsSub);
    if (d.Hidden() && !HasOption(wpShowInvisibleText)) slotHidden = true;
  }

  int charset = 0;
  value(WPAT_CharCharset, charset);

  TWPFontRequest request;
  // Only the four lowest style bits are passed to the platform font. Raising, case and hiding are
  // worked out below and reported in the result instead.
  request.Style = static_cast<uint16_t>(bits & 0x0F);
  request.ResolutionX = m_resX;
  request.ResolutionY = m_resY;
  bool mapSymbols = false;
  // Only a font taken from the document's font table can be a symbol font here, since fontIndex is
  // -1 when the default font stepped in.
  if (fontIndex >= 0 && props->IsSymbolFont(fontIndex)) {
    if (m_platform.FontExists(name)) {
      charset = kSymbolCharset;
    } else {
      // The codes of a missing symbol font are shown as their Unicode equivalents in the default font.
      mapSymbols = true;
      std::string fallback = m_document.DefaultFont().Name();
      name = fallback.empty() ? std::string("Arial") : fallback;
      charset = 0;
    }
  }
  request.Name = name;
  request.Charset = charset;

  const int scale = m_fontScale > 0 ? m_fontScale : 100;
  const bool superSub = (bits & (StyleBit(afsSuper) | StyleBit(afsSub))) != 0;
  // The zoom is applied before the reduction to two thirds for raised and lowered text. At scale
  // 100 a size of 1200 becomes 800 when raised, and at 96 dpi that is 10.67, so 11 pixels high.
  int scaledSize = MulDivRound(size, scale, 100);
  if (superSub) scaledSize = MulDivRound(scaledSize, 2, 3);
  request.SizeHundredths = scaledSize;
  // Sizes are in hundredths of a point and an inch has 72 points, hence 7200. The result is at
  // least 1, so a tiny zoom never asks the platform for a font of height 0.
  request.PixelHeight = std::max(1, MulDivRound(scaledSize, m_resY, 7200));
  int widthPercent = 0;
  if (value(WPAT_CharWidth, widthPercent) && widthPercent > 0) request.WidthPercent = std::min(widthPercent, kMaxCharWidthPercent);

  result.Entry = FontEntry(request, mapSymbols);
  if (mapSymbols) result.Entry->MapSymbols = true;
  result.SuperSub = superSub;
  result.SizeHundredths = scaledSize;
  // Text is hidden either by a slot or by its own hidden style. The latter counts only while the
  // document's hidden-text display says to hide, and the option to show invisible text overrides
  // both.
  result.Hidden = slotHidden || ((bits & StyleBit(afsHidden)) != 0 && m_document.HiddenTextAttr().Hidden() &&
                                  !HasOption(wpShowInvisibleText));
  // Small capitals win over upper case and upper case over lower case when several bits are set.
  // The numbers 1, 2 and 3 are what MeasureCased tests.
  if ((bits & StyleBit(afsSmallCaps)) != 0) result.Case = 3;
  else if ((bits & StyleBit(afsUppercaseStyle)) != 0) result.Case = 1;
  else if ((bits & StyleBit(afsLowercaseStyle)) != 0) result.Case = 2;
  int spacing = 0;
  // Values from 32768 up carry a negative spacing: 32788 means -20 twips, which draws the
  // characters together.
  if (value(WPAT_CharSpacing, spacing) && spacing != 0) result.Spacing = spacing >= 32768 ? -(spacing - 32768) : spacing;
  return result;
}

// Measures the text as it is shown, not as it is stored. Small capitals take two steps: the whole
// run is measured as capitals in the full font, then the letters that were changed are measured
// again in the smaller font.
void TWPRTFEngineBasis::MeasureCased(const TCharFont& font, const char16_t* text, int count, TWPCharMetric* out) {
  std::u16string shown(text, static_cast<size_t>(count));
  for (char16_t& c : shown) c = font.Case == 2 ? ToLowerDisplay(c) : ToUpperDisplay(c);
  MeasureRun(*font.Entry, shown.data(), count, out);
  if (font.Case != 3) return;
  TWPFontRequest request = font.Entry->Font->Request();
  request.SizeHundredths = MulDivRound(request.SizeHundredths, kSmallCapsPercent, 100);
  request.PixelHeight = std::max(1, MulDivRound(request.SizeHundredths, m_resY, 7200));
  TFontEntry* small = FontEntry(request, font.Entry->MapSymbols);
  for (int k = 0; k < count; ++k) {
    // A character equal to its shown form was a capital, digit or sign already and keeps its full
    // size. Only converted letters get the smaller metrics, so "Ab" mixes two heights in one run.
    if (shown[static_cast<size_t>(k)] != text[k]) MeasureRun(*small, &shown[static_cast<size_t>(k)], 1, out + k);
  }
}

// Uses the same reduction as MeasureCased. The two must stay alike, or converted letters would be
// drawn at another size than the one their widths were measured with.
std::shared_ptr<IWPFont> TWPRTFEngineBasis::SmallCapsFont(const IWPFont& font) {
  TWPFontRequest request = font.Request();
  request.SizeHundredths = MulDivRound(request.SizeHundredths, kSmallCapsPercent, 100);
  request.PixelHeight = std::max(1, MulDivRound(request.SizeHundredths, m_resY, 7200));
  return FontEntry(request, false)->Font;
}

// Fills the width table for the first 256 codes at one go, so that MeasureRun needs the platform
// only for higher codes. The codes are first turned into what is displayed: through the symbol
// mapping when the symbol font is missing, else through Cp1252Display.
void TWPRTFEngineBasis::FillWidths(TFontEntry& entry) {
  const std::string& name = entry.Font->Request().Name;
  char16_t codes[256];
  for (int c = 0; c < 256; ++c) {
    char16_t shown = Cp1252Display(static_cast<char16_t>(c));
    if (entry.MapSymbols) shown = SymbolToUnicode(name, static_cast<char16_t>(c));
    codes[c] = shown;
  }
  int widths[256];
  // When the platform refuses the whole batch, each code is tried alone, so one bad character
  // costs only its own width and not the table.
  if (!entry.Font->MeasureRun(codes, 256, widths)) {
    for (int c = 0; c < 256; ++c) {
      if (!entry.Font->MeasureRun(&codes[c], 1, &widths[c])) widths[c] = entry.WidthOfA;
    }
  }
  for (int c = 0; c < 256; ++c) entry.Widths[c] = widths[c];
  entry.WidthsFilled = true;
}

// Writes one metric for each character. Codes below 256 come from the width table and the rest are
// gathered and measured in a single platform call, with wideIndex leading each result back to its
// place.
void TWPRTFEngineBasis::MeasureRun(TFontEntry& entry, const char16_t* text, int count, TWPCharMetric* out) {
  if (!entry.WidthsFilled) FillWidths(entry);
  const uint16_t height = Clamp16(entry.Metrics.Height);
  const uint16_t ascent = Clamp16(entry.Metrics.Ascent);
  std::vector<char16_t> wide;
  std::vector<int> wideIndex;
  for (int i = 0; i < count; ++i) {
    const char16_t c = text[i];
    out[i].Height = height;
    out[i].Ascent = ascent;
    out[i].Lead = 0;
    // Control codes up to 8 take no room by themselves. MeasureParagraph gives a width afterwards
    // to those that carry a displayed object.
    if (c <= 8) {
      out[i].Width = 0;
    } else if (c < 256) {
      // A width of 0 from the font is raised to 1. Later steps read a zero width as hidden or
      // empty, as letter spacing does when it skips such characters.
      out[i].Width = Clamp16(entry.Widths[c] == 0 ? 1 : entry.Widths[c]);
    } else {
      wide.push_back(entry.MapSymbols ? SymbolToUnicode(entry.Font->Request().Name, c) : c);
      wideIndex.push_back(i);
    }
  }
  if (wide.empty()) return;
  m_scratch.resize(wide.size());
  const int n = static_cast<int>(wide.size());
  if (!entry.Font->MeasureRun(wide.data(), n, m_scratch.data())) {
    for (int k = 0; k < n; ++k) {
      if (!entry.Font->MeasureRun(&wide[k], 1, &m_scratch[k])) m_scratch[k] = entry.WidthOfA;
    }
  }
  for (int k = 0; k < n; ++k) out[wideIndex[k]].Width = Clamp16(m_scratch[k] == 0 ? 1 : m_scratch[k]);
}

// ------------------------------------------------------------------ measuring

TWPParLayout& TWPRTFEngineBasis::EnsureLayout(TParagraph& paragraph) {
  // A paragraph gets its layout record on first use and owns it from then on. The reference
  // returned lasts until the paragraph's layout data is replaced.
  TWPParLayout* layout = ParLayout(paragraph);
  if (layout == nullptr) {
    auto created = std::make_unique<TWPParLayout>();
    layout = created.get();
    paragraph.SetLayoutData(std::move(created));
  }
  return *layout;
}

// Fills the metrics of characters from to to, both included, and the paragraph's empty height and
// content widths. The widths are taken from that range alone, so the callers here pass the whole
// paragraph. An empty paragraph, or a negative from, gets only its empty height.
void TWPRTFEngineBasis::MeasureParagraph(TParagraph& paragraph, int from, int to) {
  m_key = ComputeMeasureKey();
  TWPParLayout& layout = EnsureLayout(paragraph);
  const int count = paragraph.CharCount();
  layout.Chars.resize(static_cast<size_t>(count));

  // Empty-paragraph height: from the paragraph type, else from the paragraph's default font.
  const int typeHeight = EmptyHeightTwips(paragraph.ParagraphType());
  if (typeHeight > 0) {
    layout.EmptyHeight = Clamp16(TwipsToY(typeHeight));
    layout.EmptyAscent = Clamp16(TwipsToY(typeHeight * 4 / 5));
  } else {
    const TCharFont font = FontForAttr(paragraph, paragraph.DefaultCharAttr());
    layout.EmptyHeight = Clamp16(font.Entry->Metrics.Height);
    layout.EmptyAscent = Clamp16(font.Entry->Metrics.Ascent);
  }
  layout.Measured = true;
  layout.MeasureKey = MeasureKey();
  // New metrics make the old lines worthless. No real frame has width -1, so LayoutParagraph and
  // NeedsFormat both see that the lines must be made again.
  layout.FrameWidthFormatted = -1;
  if (from < 0 || count == 0) {
    layout.MinWidth = 0;
    layout.NaturalWidth = 0;
    return;
  }
  from = std::clamp(from, 0, count - 1);
  to = std::clamp(to, from, count - 1);

  const char16_t* text = paragraph.CharItems();
  const uint32_t* attrs = paragraph.CharAttrs();
  // The memo m_attrFonts knows an attribute index only, not the paragraph. It may serve only where
  // the paragraph cannot change the outcome, so character attributes on the paragraph, a style or
  // a parent rule it out.
  const bool ownCharAttrs = [&] {
    for (uint32_t slot : paragraph.AttrSlots()) {
      if (AttrSlotCode(slot) >= 1 && AttrSlotCode(slot) <= 16) return true;
    }
    // Styles and parents may give character attributes too; only plain paragraphs share the memo.
    return paragraph.ParentPar() != nullptr || paragraph.StyleID() != 0;
  }();
  // The memo belongs to one measure key. When zoom, resolution, styles or the default font have
  // changed, the fonts in it no longer apply.
  if (m_attrFontsKey != m_key) {
    m_attrFonts.clear();
    m_attrFontsKey = m_key;
  }

  // Widths before letter spacing, indexed from the start of the range. They serve the content
  // widths at the end of this method.
  std::vector<int> baseWidths(static_cast<size_t>(to - from + 1));
  // A display slot of the paragraph's own that hides text hides all of it.
  bool parHidden = false;
  for (int slot = 0; slot < kDisplayAttrCount && !HasOption(wpShowInvisibleText); ++slot) {
    if ((paragraph.DisplayAttrSlots() >> slot & 1u) != 0 && m_document.DisplayAttr(slot).Hidden()) parHidden = true;
  }
  // Display slots that change fonts: worked out only where a slot can reach the text.
  std::vector<uint16_t> slotBits;
  {
    uint16_t metric = MetricSlots();
    const TCharacterAttr& hiddenSlot = m_document.HiddenTextAttr();
    // Hiding by the hidden-text slot alone is part of the character's own font already.
    if (hiddenSlot.Bold() == tsIgnore && hiddenSlot.Italic() == tsIgnore && hiddenSlot.SuperScript() == tsIgnore &&
        hiddenSlot.SubScript() == tsIgnore) {
      // Taking the slot out avoids building slot bits for the whole paragraph when that slot
      // changes nothing but hiding.
      metric &= static_cast<uint16_t>(~(1u << wpdaHiddenText));
    }
    constexpr uint16_t kRangeSlots =
        (1u << wpdaHyperlink) | (1u << wpdaAutomatic) | (1u << wpdaProtected) | (1u << wpdaBookmark);
    constexpr uint16_t kCharSlots = (1u << wpdaHiddenText) | (1u << wpdaProtected) | (1u << wpdaBackground);
    // Slot bits cost a walk over the text and perhaps over earlier paragraphs. They are worked out
    // only if a slot that changes fonts is set on the paragraph, can come from ranges or character
    // values, or can come from an object.
    const bool reach = (paragraph.DisplayAttrSlots() & metric) != 0 || (metric & (kRangeSlots | kCharSlots)) != 0 ||
                       (metric != 0 && !paragraph.ObjectList().empty());
    if (reach) {
      // DisplaySlotBits takes an exclusive end, hence to + 1. Earlier paragraphs are searched for
      // open ranges only when a range slot changes fonts.
      slotBits = DisplaySlotBits(paragraph, from, to + 1, nullptr, 0, (metric & kRangeSlots) != 0);
      // Slots that change no font are masked out, so they neither split a run nor send it past the
      // memo.
      for (uint16_t& bits : slotBits) bits &= metric;
    }
  }
  auto slotsAt = [&](int k) { return slotBits.empty() ? uint16_t{0} : slotBits[static_cast<size_t>(k - from)]; };
  bool superSub = false;
  int spacingRun = 0;
  int i = from;
  while (i <= to) {
    // The upper bits of a character value are flags, such as the hyphenation point, and are masked
    // off so that a flag does not end a run of one font.
    const uint32_t attr = attrs[i] & kCharAttrIndexMask;
    const uint16_t slots = slotsAt(i);
    int end = i + 1;
    while (end <= to && (attrs[end] & kCharAttrIndexMask) == attr && slotsAt(end) == slots) ++end;
    TCharFont font;
    // A run under display slots is always resolved afresh: the memo is kept by attribute alone and
    // would return the font without the slots.
    if (slots != 0) {
      font = FontForAttr(paragraph, attr, slots);
    } else if (!ownCharAttrs) {
      auto it = m_attrFonts.find(attr);
      if (it == m_attrFonts.end()) it = m_attrFonts.emplace(attr, FontForAttr(paragraph, attr)).first;
      font = it->second;
    } else {
      font = FontForAttr(paragraph, attr);
    }
    TWPCharMetric* out = layout.Chars.data() + i;
    if (font.Case != 0) {
      MeasureCased(font, text + i, end - i, out);
    } else {
      MeasureRun(*font.Entry, text + i, end - i, out);
    }
    superSub = superSub || font.SuperSub;
    for (int k = i; k < end; ++k) {
      TWPCharMetric& metric = layout.Chars[static_cast<size_t>(k)];
      // Hidden characters keep their place and height but get no width, so that character
      // positions in the lines still match the text.
      if (font.Hidden || parHidden) metric.Width = 0;
      baseWidths[static_cast<size_t>(k - from)] = metric.Width;
      // Letter spacing accumulates in twips so that rounding does not add up along a run.
      if (font.Spacing != 0 && metric.Width > 0) {
        spacingRun += font.Spacing;
        const int add = TwipsToX(spacingRun);
        // The units added are taken off again in twips and the rest is carried on. At 96 dpi a
        // unit is 15 twips, so a spacing of 5 widens three characters by one unit in total instead
        // of being lost each time.
        metric.Width = Clamp16(metric.Width + add);
        spacingRun -= XToTwips(add);
      } else {
        spacingRun = 0;
      }
    }
    i = end;
  }
  layout.HasSuperSub = superSub;

  // Characters that carry an object take what the object display shows.
  if (m_objectDisplay != nullptr && m_objectDisplay->ParagraphHasObjects(paragraph)) {
    for (int k = from; k <= to; ++k) {
      TWPObjectMetrics object;
      // Characters the object display does not answer for keep the metrics of their font.
      if (!m_objectDisplay->ObjectDisplayText(paragraph, k, object)) continue;
      TWPCharMetric& metric = layout.Chars[static_cast<size_t>(k)];
      metric.Width = Clamp16(object.Width);
      // A horizontal line gets a height of at least 3 units. Without an ascent of its own the
      // object stands on the base line with its full height.
      metric.Height = Clamp16(std::max(object.Height, object.HorizontalLine ? 3 : 0));
      metric.Ascent = Clamp16(object.Ascent > 0 ? object.Ascent : metric.Height);
      baseWidths[static_cast<size_t>(k - from)] = metric.Width;
    }
  }

  // Content widths for table sizing, without letter spacing.
  int minWidth = 0;
  // minWidth is the widest stretch without a blank and NaturalWidth the widest stretch between
  // soft line breaks. For "ab cde" with characters 10 wide these are 30 and 60.
  int natural = 0;
  int piece = 0;
  int stretch = 0;
  for (int k = from; k <= to; ++k) {
    const char16_t c = text[k];
    const int w = baseWidths[static_cast<size_t>(k - from)];
    // A soft line break ends both the current word and the current line, and adds no width itself.
    if (c == 10) {
      natural = std::max(natural, stretch);
      stretch = 0;
      minWidth = std::max(minWidth, piece);
      piece = 0;
      continue;
    }
    stretch += w;
    if (c > 32) {
      piece += w;
    } else {
      minWidth = std::max(minWidth, piece);
      piece = 0;
    }
  }
  layout.MinWidth = std::max(minWidth, piece);
  layout.NaturalWidth = std::max(natural, stretch);
}

// ------------------------------------------------------------------ frame and insets

int TWPRTFEngineBasis::BorderEffectiveWidth(const TParagraph& paragraph, int typeCode, int widthCode) const {
  // The type and width of one side fall back to those given for the whole border. Type 1 takes no
  // room whatever its width, and types 2 to 28 take at least twice their table value, so table
  // value 10 with a set width of 5 gives 20 twips.
  const int type = BoxAttr(paragraph, typeCode, BoxAttr(paragraph, WPAT_BorderType, 0));
  const int width = BoxAttr(paragraph, widthCode, BoxAttr(paragraph, WPAT_BorderWidth, 0));
  if (type == 1) return 0;
  if (type >= 2 && type <= 28) return std::max(width, 2 * kBorderBaseWidth[type - 2]);
  return width;
}

// Works in twips up to the last line and returns device units. The order matters: padding first,
// then the row's defaults for a cell, then sides shared with neighbours, then the table's padding
// for a row, and border widths last, so that they are added to the padding finally chosen.
TWPInsets TWPRTFEngineBasis::ParagraphInsets(TParagraph& paragraph) {
  TWPInsets twips;
  if ((paragraph.IsTable() && HasOptionEx(wpDontUseTablePadding)) ||
      (paragraph.IsRow() && HasOptionEx(wpDontUseRowPadding))) {
    return twips;
  }
  // Box attributes are the paragraph's own: a cell's padding already frames the paragraphs inside it.
  const int all = BoxAttr(paragraph, WPAT_PaddingAll, 0);
  twips.Left = BoxAttr(paragraph, WPAT_PaddingLeft, all);
  twips.Right = BoxAttr(paragraph, WPAT_PaddingRight, all);
  twips.Top = BoxAttr(paragraph, WPAT_PaddingTop, all);
  twips.Bottom = BoxAttr(paragraph, WPAT_PaddingBottom, all);
  if (paragraph.IsCell() && paragraph.ParentPar() != nullptr && paragraph.ParentPar()->IsRow() &&
      !HasOptionEx(wpDontUseRowPadding)) {
    // The row's padding is the default of its cells: sides a cell does not pad itself take it.
    const TParagraph& row = *paragraph.ParentPar();
    int own = 0;
    const bool ownAll = paragraph.GetAttrFromStyleChain(WPAT_PaddingAll, own);
    const int rowAll = BoxAttr(row, WPAT_PaddingAll, 0);
    const int codes[4] = {WPAT_PaddingLeft, WPAT_PaddingTop, WPAT_PaddingRight, WPAT_PaddingBottom};
    int* sides[4] = {&twips.Left, &twips.Top, &twips.Right, &twips.Bottom};
    for (int side = 0; side < 4; ++side) {
      // A cell that sets padding for all sides has thereby set each of them, so nothing is taken
      // from the row.
      if (!ownAll && !paragraph.GetAttrFromStyleChain(codes[side], own)) *sides[side] = BoxAttr(row, codes[side], rowAll);
    }
  }

  const int flags = BoxAttr(paragraph, WPAT_BorderFlags, 0);
  // Sides shared with a neighbour of the same box draw no line, so they add no border width either.
  bool sharedTop = false;
  bool sharedBottom = false;
  // Flag 512 keeps the paragraph's box apart from its neighbours, so nothing is shared then.
  if (flags != 0 && (flags & 512) == 0) {
    const TParagraph* previous = paragraph.PrevPar();
    if (previous == nullptr && paragraph.ParentPar() != nullptr && paragraph.ParentPar()->IsCell())
      previous = paragraph.ParentPar();
    if (previous != nullptr) {
      const int prevFlags = BoxAttr(*previous, WPAT_BorderFlags, 0);
      // The top is shared when the paragraph before has the same border flags, or carries flag
      // 1024. For the first paragraph in a cell, the cell itself plays the part of the one before.
      if (prevFlags == flags || (prevFlags & 1024) != 0) {
        twips.Top = 0;
        sharedTop = true;
      }
    }
    // For a cell the neighbour below is its first child, since the cell's own text comes before
    // the paragraphs inside it.
    const TParagraph* next = paragraph.IsCell() ? paragraph.ChildPar() : paragraph.NextPar();
    if (next != nullptr && BoxAttr(*next, WPAT_BorderFlags, 0) == flags) {
      twips.Bottom = 0;
      sharedBottom = true;
    }
  }
  if (paragraph.IsRow() && paragraph.ParentPar() != nullptr && paragraph.ParentPar()->IsTable()) {
    // The recursion is one step deep, because the parent is a table and this branch is for rows
    // only. Its result is in device units and is turned back into twips to match the other values.
    const TWPInsets table = ParagraphInsets(*paragraph.ParentPar());
    const TWPInsets tableTwips{XToTwips(table.Left), YToTwips(table.Top), XToTwips(table.Right),
                               YToTwips(table.Bottom)};
    // Any side that is 0 at this point takes the table's value, whether it was never set or was
    // cleared as a shared side.
    if (twips.Left == 0) twips.Left = tableTwips.Left;
    if (twips.Top == 0) twips.Top = tableTwips.Top;
    if (twips.Right == 0) twips.Right = tableTwips.Right;
    if (twips.Bottom == 0) twips.Bottom = tableTwips.Bottom;
  }
  if (!HasOptionEx(wpDontUseBorderPadding) && flags != 0) {
    // Flags 1, 2, 4 and 8 stand for left, top, right and bottom, in the same order as the
    // consecutive type and width codes, hence the offsets from the left side's code.
    if (flags & 1) twips.Left += BorderEffectiveWidth(paragraph, WPAT_BorderTypeL, WPAT_BorderWidthL);
    if ((flags & 2) && !sharedTop) twips.Top += BorderEffectiveWidth(paragraph, WPAT_BorderTypeL + 1, WPAT_BorderWidthL + 1);
    if (flags & 4) twips.Right += BorderEffectiveWidth(paragraph, WPAT_BorderTypeL + 2, WPAT_BorderWidthL + 2);
    if ((flags & 8) && !sharedBottom) twips.Bottom += BorderEffectiveWidth(paragraph, WPAT_BorderTypeL + 3, WPAT_BorderWidthL + 3);
  }
  return TWPInsets{TwipsToX(twips.Left), TwipsToY(twips.Top), TwipsToX(twips.Right), TwipsToY(twips.Bottom)};
}

// Gathers what line breaking needs in device units, but settles indents in twips first so that
// rounding happens once. FormatParagraph stores the result in the layout, and ReflowParagraph uses
// it again without coming back here.
TWPParFrame TWPRTFEngineBasis::ParagraphFrame(TParagraph& paragraph, int frameLeft, int frameWidth) {
  TWPParFrame frame;
  frame.Left = frameLeft;
  frame.Width = frameWidth;
  frame.InCell = EnclosingCell(paragraph) != nullptr;

  int left = ParAttrDef(paragraph, WPAT_IndentLeft, 0);
  int first = ParAttrDef(paragraph, WPAT_IndentFirst, 0);
  const int right = ParAttrDef(paragraph, WPAT_IndentRight, 0);
  if (frame.InCell) {
    // Nothing may reach out of a cell on the left. With a left indent of 200 and a first indent of
    // -500, the first indent becomes -200 and the line starts at the cell's edge.
    if (left < 0) left = 0;
    if (left + first < 0) first = -left;
  }
  int level = 0;
  bool hidden = false;
  const TWPRTFNumberingStyle* numbering =
      m_document.Props()->NumberStyles().ParagraphNumberStyle(paragraph, level, hidden);
  if (numbering != nullptr && !hidden) {
    frame.Numbered = true;
    // Indents the paragraph does not set come from its numbering level.
    int own = 0;
    if (!ParAttr(paragraph, WPAT_IndentLeft, own) && numbering->TextStyle().HasAttr(WPAT_IndentLeft, own)) left = own;
    if (!ParAttr(paragraph, WPAT_IndentFirst, own) && numbering->TextStyle().HasAttr(WPAT_IndentFirst, own)) first = own;
    // Without a first line indent the number still needs room, so a hanging indent is made up:
    // from the m_numberIndent callback, else from the numbering level, else 360 twips.
    if (first == 0) {
      int indent = 0;
      bool found = m_numberIndent && m_numberIndent(numbering->ID(), indent);
      if (!found) found = numbering->TextStyle().HasAttr(WPAT_NumberINDENT, indent) && indent != 0;
      if (!found) indent = 360;
      first = -indent;
      // Moves the paragraph right when the hanging number would start left of the frame. With a
      // left indent of 0 and an indent of 360, the number starts at 0 and the text at 360.
      if (left + first < 0) left = -first;
    }
  }
  if (HasOption(wpfXMLOutlineMode)) {
    int depth = 0;
    for (const TParagraph* p = paragraph.ParentPar(); p != nullptr; p = p->ParentPar()) ++depth;
    // In outline mode each level of nesting moves the text 288 twips to the right, so a paragraph
    // two levels down starts at 576 plus its own indent.
    left += depth * 288;
  }
  frame.IndentLeft = TwipsToX(left);
  frame.IndentFirst = TwipsToX(first);
  frame.IndentRight = TwipsToX(right);
  frame.SpaceBefore = TwipsToY(ParAttrDef(paragraph, WPAT_SpaceBefore, 0));
  frame.SpaceAfter = TwipsToY(ParAttrDef(paragraph, WPAT_SpaceAfter, 0));
  int lineHeight = 0;
  // A line height in percent takes precedence over SpaceBetween, and only one of the two is ever
  // set. FinishLine relies on the sign of SpaceBetween.
  if (ParAttr(paragraph, WPAT_LineHeight, lineHeight) && lineHeight >= 1) {
    frame.LineHeightPC = lineHeight;
  } else {
    frame.SpaceBetween = TwipsToY(ParAttrDef(paragraph, WPAT_SpaceBetween, 0));
  }
  // Alignment 0 is left, 1 centred, 2 right and 3 justified, as AlignLine reads them. Outline mode
  // forces left, and justified text falls back to left when it is switched off.
  frame.Alignment = HasOption(wpfXMLOutlineMode) ? 0 : ParAttrDef(paragraph, WPAT_Alignment, 0);
  if (frame.Alignment == 3 && HasOptionEx(wpfDisableJustifiedText)) frame.Alignment = 0;
  frame.Insets = ParagraphInsets(paragraph);
  return frame;
}

// ------------------------------------------------------------------ tabs

bool TWPRTFEngineBasis::FindNextTab(const TParagraph& paragraph, int positionTwips, int limitTwips, int stepTwips,
                                    TWPTabStop& stop) const {
  // Finds the nearest stop strictly between the position and the limit. Failing that, a right tab
  // at or past the limit is moved onto the limit, and after that come the default stops. False
  // means the tab has no stop on this line.
  const std::vector<uint32_t>* tabs = &paragraph.TabSlots();
  // Without tab stops of its own a paragraph uses its style's, and inside a cell the cell's.
  if (tabs->empty()) {
    if (const TWPTextStyle* style = const_cast<TParagraph&>(paragraph).BaseStyle()) tabs = &style->TabSlots();
  }
  if (tabs->empty()) {
    if (const TParagraph* cell = EnclosingCell(paragraph)) tabs = &cell->TabSlots();
  }
  bool found = false;
  bool rightBeyond = false;
  for (uint32_t entry : *tabs) {
    const TWPTabStop candidate = TabEntryToStop(entry);
    if (candidate.Kind > tkDecimal) continue;  // bar tabs are not stops
    if (candidate.Position > positionTwips && candidate.Position < limitTwips) {
      // The list is not assumed to be sorted, so every entry is looked at and the nearest one
      // kept.
      if (!found || candidate.Position < stop.Position) {
        stop = candidate;
        found = true;
      }
    } else if (candidate.Position >= limitTwips && candidate.Kind == tkRight) {
      rightBeyond = true;
    }
  }
  if (found) return true;
  if (rightBeyond) {
    // Lets a right tab placed at or beyond the text edge still align its text at that edge, as in
    // a table of contents whose column became narrower.
    stop = TWPTabStop{limitTwips, tkRight, 0, 0};
    return true;
  }
  if (stepTwips <= 0) return false;
  // The position is moved on by 1 twip, so a stop right ahead is passed over. With steps of 720,
  // position 700 goes to 720, while position 719 goes to 1440.
  const int next = ((positionTwips + 1) / stepTwips + 1) * stepTwips;
  if (next >= limitTwips) return false;
  stop = TWPTabStop{next, tkLeft, 0, 0};
  return true;
}

// Adds up the widths from a character to the next tab, soft line break or end of text. With stopAt
// it ends at the first such character. With lastDecimal it gives the width before the last point
// or comma, so "1,234.56" is measured up to the point. foundStop tells whether either was met.
int TWPRTFEngineBasis::SegmentWidth(const TParagraph& paragraph, const TWPParLayout& layout, int from,
                                    char16_t stopAt, bool lastDecimal, bool& foundStop) const {
  const char16_t* text = paragraph.CharItems();
  const int count = paragraph.CharCount();
  int width = 0;
  int widthAtStop = 0;
  foundStop = false;
  for (int k = from; k < count; ++k) {
    const char16_t c = text[k];
    if (c == 9 || c == 10) break;
    if (lastDecimal && (c == u'.' || c == u',')) {
      widthAtStop = width;
      foundStop = true;
    } else if (!lastDecimal && stopAt != 0 && c == stopAt) {
      foundStop = true;
      return width;
    }
    width += layout.Chars[static_cast<size_t>(k)].Width;
  }
  // A text without any separator is measured whole, which aligns a plain number such as 120 with
  // its right end at the decimal stop.
  return foundStop && lastDecimal ? widthAtStop : width;
}

// Returns the blank space a tab at index makes when the line has reached x, and records the
// placement in layout.Tabs. Metrics must be complete, because centred, right and decimal stops
// look ahead at the text after the tab. breakOpportunity tells the caller whether the line may end
// after it.
int TWPRTFEngineBasis::TabGap(TParagraph& paragraph, TWPParLayout& layout, const TWPParFrame& frame, int index,
                              int x, int right, bool& breakOpportunity) {
  const char16_t* text = paragraph.CharItems();
  const int count = paragraph.CharCount();
  // A tab followed by another tab, by a soft line break or by nothing may end the line. Otherwise
  // it stays with the text that it positions.
  breakOpportunity = index + 1 >= count || text[index + 1] == 9 || text[index + 1] == 10;
  TWPTabPlacement placement;
  placement.CharIndex = index;

  // Hanging indent: the tab moves to the left indent unless an explicit stop comes first.
  if (!HasOption(wpfDontTabToIndentFirst) && ((frame.IndentFirst < 0 && index == 0) || x < frame.IndentLeft)) {
    bool ordinary = false;
    int nearestBeyond = std::numeric_limits<int>::max();
    int nearestKind = 0;
    const TParagraph* owner = &paragraph;
    if (owner->TabSlots().empty()) {
      if (const TParagraph* cell = EnclosingCell(paragraph)) owner = cell;
    }
    for (uint32_t entry : owner->TabSlots()) {
      const int kind = static_cast<int>(entry & 7);
      if (kind > 3) continue;
      // A tab entry keeps its kind in the lowest three bits and its position from bit 14 up,
      // shifted by 14400 so that negative positions fit. A position of 720 twips is stored as
      // 15120.
      const int stopX = TwipsToX(static_cast<int>(entry >> 14) - 14400);
      if (stopX > x && stopX < frame.IndentLeft) ordinary = true;
      if (stopX >= frame.IndentLeft && stopX < nearestBeyond) {
        nearestBeyond = stopX;
        nearestKind = kind;
      }
    }
    // When the nearest stop at or past the left indent is not a left tab, it has to align text, so
    // the tab is handled as an ordinary one.
    if (nearestBeyond != std::numeric_limits<int>::max() && nearestKind != 0) ordinary = true;
    if (!ordinary) {
      breakOpportunity = true;
      placement.StopX = frame.IndentLeft;
      placement.Kind = 0;
      layout.Tabs.push_back(placement);
      return std::max(0, frame.IndentLeft - x);
    }
  }

  TWPTabStop stop;
  // The search starts 2 units further on, so that a stop reached already, or missed by rounding,
  // is not taken again.
  if (!FindNextTab(paragraph, XToTwips(x + 2), XToTwips(right), DefaultTabStop(), stop)) {
    placement.StopX = x + layout.Chars[static_cast<size_t>(index)].Width;
    // No stop is left on this line: the tab is as wide as its own character, and kind 255 marks
    // the placement as having no stop.
    placement.Kind = 255;
    layout.Tabs.push_back(placement);
    return layout.Chars[static_cast<size_t>(index)].Width;
  }
  // Converting to device units can round a stop past the edge, so it is limited again here.
  const int stopX = std::min(TwipsToX(stop.Position), right);
  placement.StopX = stopX;
  placement.Kind = static_cast<uint8_t>(stop.Kind);
  placement.Fill = static_cast<uint8_t>(stop.Fill);
  placement.FillColor = static_cast<uint8_t>(stop.Color);
  layout.Tabs.push_back(placement);
  if (stop.Kind == tkLeft) return std::max(0, stopX - x);

  bool found = false;
  int measured = SegmentWidth(paragraph, layout, index + 1, stop.Kind == tkDecimal ? DecimalChar() : 0, false, found);
  if (stop.Kind == tkDecimal && !found) {
    // A number written with the other decimal separator (a point where the system uses a comma, or the
    // other way round) is aligned at that one.
    const char16_t other = DecimalChar() == u',' ? u'.' : u',';
    bool foundOther = false;
    const int atOther = SegmentWidth(paragraph, layout, index + 1, other, false, foundOther);
    if (foundOther) measured = atOther;
  }
  // Half of the text goes to the left of a centred stop. For a stop at 100, a position of 40 and
  // text 60 wide, the gap is 100 - 40 - 30 = 30.
  if (stop.Kind == tkCenter) measured /= 2;
  int gap = stopX - x - measured;
  if (gap < 0) {
    // Only the text up to its last space is aligned when the whole does not fit.
    int upToSpace = 0;
    int width = 0;
    for (int k = index + 1; k < count; ++k) {
      const char16_t c = text[k];
      if (c == 9 || c == 10) break;
      if (c == u' ') upToSpace = width;
      width += layout.Chars[static_cast<size_t>(k)].Width;
    }
    if (stop.Kind == tkCenter) upToSpace /= 2;
    // For a right stop at 100, a position of 60 and text 70 wide, the gap would be -30. If the
    // text before its last space is 30 wide, the gap becomes 10 and the last word is left to the
    // line breaking.
    gap = stopX - x - upToSpace;
  }
  return std::max(0, gap);
}

// ------------------------------------------------------------------ formatting

void TWPRTFEngineBasis::FinishLine(const TParagraph& paragraph, TWPParLayout& layout, const TWPParFrame& frame,
                                   TWPLine& line) {
  (void)paragraph;
  // Takes the greatest height and the greatest ascent on their own, as they may come from
  // different characters. The trailing blanks of the line count as well.
  int height = 0;
  int base = 0;
  for (int k = line.First; k < line.First + line.Count; ++k) {
    const TWPCharMetric& metric = layout.Chars[static_cast<size_t>(k)];
    height = std::max<int>(height, metric.Height);
    base = std::max<int>(base, metric.Ascent);
  }
  // A line without characters has nothing to measure and uses the height worked out by
  // MeasureParagraph for an empty paragraph.
  if (line.Count == 0 || height == 0) {
    height = layout.EmptyHeight;
    base = layout.EmptyAscent;
  }
  if (frame.LineHeightPC >= 1) {
    // A percentage changes the height only and leaves the base line where it was, so at 150 a line
    // of 20 becomes 30 with the extra room below.
    height = MulDivRound(height, frame.LineHeightPC, 100);
  } else if (frame.SpaceBetween < 0) {
    // A negative value means an exact height. Half the difference is taken from the base line, so
    // a line of 20 set to exactly 16 has its base 2 units higher and loses as much above as below.
    const int exact = -frame.SpaceBetween;
    base -= (height - exact) / 2;
    height = exact;
  } else if (frame.SpaceBetween > 0) {
    // A positive value is a least height, so taller characters still widen the line.
    height = std::max(height, frame.SpaceBetween);
  }
  // A line may be taller than any page; it is kept as it is (pagination places it alone).
  line.Height = Clamp16(height);
  line.Base = base;
}

void TWPRTFEngineBasis::AlignLine(const TParagraph& paragraph, TWPParLayout& layout, TWPLine& line, int alignment,
                                  int usable) {
  // Alignment works only by raising Lead, the blank space before a character. A full or overlong
  // line is left as it is.
  const int free = usable - line.TextWidth;
  if (free <= 0 || line.Count == 0) return;
  TWPCharMetric* chars = layout.Chars.data();
  if (alignment == 1 || alignment == 2) {
    const int offset = alignment == 1 ? free / 2 : free;
    // Adds to the Lead already there, which may hold a tab's gap or the decimal alignment. This is
    // why FormatParagraph must clear Lead before it breaks the lines again.
    chars[line.First].Lead = Clamp16(chars[line.First].Lead + offset);
    return;
  }
  if (alignment != 3) return;
  // Justified: the blanks after the line's last tab share the free width, the first ones one unit more.
  const char16_t* text = paragraph.CharItems();
  int lastVisible = -1;
  // Only blanks behind the last tab are widened. Stretching earlier ones would push text away from
  // the tab stop it was aligned to.
  int lastTab = line.First - 1;
  for (int k = line.First; k < line.First + line.Count; ++k) {
    if (text[k] > 32) lastVisible = k;
    if (text[k] == 9) lastTab = k;
  }
  int spaces = 0;
  // Blanks after the last visible character hang at the end of the line and get no share.
  for (int k = lastTab + 1; k < lastVisible; ++k) spaces += text[k] == u' ' ? 1 : 0;
  if (spaces == 0) return;
  // With 10 units free and 4 blanks each gets 2, and the 2 left over go to the first ones: 3, 3,
  // 2, 2. The units handed out always add up to the free width.
  const int each = free / spaces;
  int extra = free % spaces;
  for (int k = lastTab + 1; k < lastVisible; ++k) {
    if (text[k] != u' ') continue;
    chars[k].Lead = Clamp16(chars[k].Lead + each + (extra > 0 ? 1 : 0));
    if (extra > 0) --extra;
  }
  line.Flags |= wplJustified;
  line.TextWidth = usable;
}

// Breaks the text into lines, then aligns them and sets their tops. Normally it starts from
// nothing. Called through ReflowParagraph, m_lineRoom and m_reflowFrom are set, and the lines
// before the given one are kept while the rest is broken around pictures. Missing metrics are
// measured first.
void TWPRTFEngineBasis::FormatParagraph(TParagraph& paragraph, const TWPParFrame& frame) {
  TWPParLayout& layout = EnsureLayout(paragraph);
  if (!layout.Measured) MeasureParagraph(paragraph, 0, paragraph.CharCount() - 1);
  layout.Frame = frame;
  layout.FrameWidthFormatted = frame.Width;
  // Breaking again around floating pictures keeps the lines before the first one that changes.
  int kept = 0;
  if (m_lineRoom != nullptr && m_reflowFrom > 0 && m_reflowFrom < static_cast<int>(layout.Lines.size())) {
    kept = m_reflowFrom;
    // The empty line after a final soft line break is made with the line before it.
    if (layout.Lines[static_cast<size_t>(kept)].First >= paragraph.CharCount()) --kept;
  }
  const int firstChar = kept > 0 ? layout.Lines[static_cast<size_t>(kept)].First : 0;
  // Kept lines, their rooms and their tab placements are cut back to the same point, so that what
  // follows can be appended in step.
  layout.Lines.resize(static_cast<size_t>(kept));
  if (m_lineRoom != nullptr && kept > 0) {
    layout.Rooms.resize(static_cast<size_t>(kept));
  } else {
    layout.Rooms.clear();
  }
  while (!layout.Tabs.empty() && layout.Tabs.back().CharIndex >= firstChar) layout.Tabs.pop_back();
  layout.LineHyphenated = false;
  for (const TWPLine& line : layout.Lines) layout.LineHyphenated |= (line.Flags & wplHyphenated) != 0;
  // Tells ReformatBlock that a paragraph which is or was numbered has been laid out, so the
  // block's numbers may have to be counted again.
  if (frame.Numbered || paragraph.NumberValue() != 0) m_numberingTouched = true;
  // The number stands on the first line, so when that line is kept its label is kept as well.
  if (kept == 0) {
    TWPNumberLabel label;
    if (frame.Numbered && NumberLabel(paragraph, label)) {
      layout.Number = std::make_unique<TWPNumberLabel>(std::move(label));
    } else {
      layout.Number.reset();
    }
  }

  const char16_t* text = paragraph.CharItems();
  const uint32_t* attrs = paragraph.CharAttrs();
  const int count = paragraph.CharCount();
  TWPCharMetric* chars = layout.Chars.data();
  // Lead is added to by the alignment, so values of the last formatting have to go. Those of kept
  // lines must stay, hence the start at firstChar.
  for (int k = firstChar; k < count; ++k) chars[k].Lead = 0;

  const int textRight = frame.Width - frame.Insets.Left - frame.Insets.Right - frame.IndentRight;
  // Hyphenation points of the text (optional hyphens typed or loaded) are breaks wherever the paragraph
  // allows hyphens; the hyphenation option adds the handler's candidates on top.
  const bool optionalHyphens = (paragraph.ParStates() & (uint64_t{1} << kStateNoHyphenation)) == 0;
  const bool hyphenation = HasOption(wpUseHyphenation) && optionalHyphens;
  const bool noWrap = HasOptionEx(wpAllow_WPAT_NoWrap) && ParAttrDef(paragraph, WPAT_NoWrap, 0) != 0;
  auto hyphenWidth = [&](int index) {
    const TCharFont font = FontForAttr(paragraph, attrs[index] & kCharAttrIndexMask);
    // The hyphen is reckoned as half the font size wide instead of being measured: a size of 1200
    // at 96 dpi gives 8 units.
    return MulDivRound(font.SizeHundredths, m_resX, 14400);
  };
  // Objects wider than the line or higher than the column are scaled down to fit, less one screen pixel.
  const bool hasObjects = m_objectDisplay != nullptr && m_objectDisplay->ParagraphHasObjects(paragraph);
  const int pixel = (m_resX + 95) / 96;

  // Automatic decimal alignment of a cell's text at the cell's decimal tab stop.
  int autoDecimalLead = -1;
  if (frame.InCell && count > 0 && text[0] != 9 && text[0] != 1 && !HasOptionEx(wpfNoAutoDecTabInTable)) {
    const TParagraph* owner = &paragraph;
    if (owner->TabSlots().empty()) owner = EnclosingCell(paragraph);
    int decimalStop = std::numeric_limits<int>::max();
    for (uint32_t entry : owner->TabSlots()) {
      // If a cell has several decimal stops, the leftmost is used.
      if ((entry & 7) == 3) decimalStop = std::min(decimalStop, static_cast<int>(entry >> 14) - 14400);
    }
    if (decimalStop != std::numeric_limits<int>::max()) {
      // The stop is kept 4 units inside the cell's text area, so that a stop beyond the edge still
      // leaves the number visible.
      const int stopX = std::min(TwipsToX(decimalStop), frame.Width - frame.Insets.Left - frame.Insets.Right - 4);
      bool found = false;
      const int measured = SegmentWidth(paragraph, layout, 0, 0, true, found);
      const int x0 = frame.IndentLeft + frame.IndentFirst;
      // The lead makes up the distance between the start of the first line and the place where the
      // text must begin. Text too wide for that starts at the indent, with a lead of 0.
      autoDecimalLead = std::max(0, stopX - x0 - measured);
    }
  }

  int steps = 0;
  int start = firstChar;
  bool firstLine = kept == 0;
  // Top of the next line inside the paragraph, for the room of lines beside floating pictures.
  int roomTop = kept > 0 ? layout.Lines.back().Top + layout.Lines.back().Height : frame.SpaceBefore + frame.Insets.Top;
  // Testing firstLine as well makes an empty paragraph go through once and get its one empty line.
  while (start < count || firstLine) {
    if (++steps > kMaxParagraphSteps) throw EWPEngineError("Problem in Text");
    TWPLine line;
    line.First = start;
    line.X = frame.IndentLeft + (firstLine ? frame.IndentFirst : 0);
    if (line.X < 0 && frame.InCell) line.X = 0;
    if (firstLine && kept == 0 && layout.Number) {
      layout.Number->X = line.X;
      // The text starts behind the number label, while the label keeps the position the line would
      // have had.
      line.X = NumberedTextStart(frame, line.X, layout.Number->Width);
    }
    int lineRight = textRight;
    TWPLineRoomUse roomUse;
    if (m_lineRoom != nullptr) {
      // The query is asked where a line can stand that is as high and as wide as its first word at
      // least. These are estimates, since the line's real content is not known before it is
      // broken.
      const int needed = LineRoomNeeded(paragraph, layout, start);
      const int height = LineRoomHeight(paragraph, layout, start);
      // The question is stored along with its answer, one entry for each line, in layout.Rooms.
      roomUse = TWPLineRoomUse{(*m_lineRoom)(roomTop, height, line.X, textRight, needed), height, needed, line.X,
                               textRight};
      if (roomUse.Room.Left != std::numeric_limits<int>::min()) line.X = std::max(line.X, roomUse.Room.Left);
      if (roomUse.Room.Right != std::numeric_limits<int>::max()) lineRight = std::min(lineRight, roomUse.Room.Right);
      // Keeps the right edge from falling left of the start, so the width is at worst 0. A line
      // takes one character even then.
      lineRight = std::max(lineRight, line.X);
    }
    line.Width = Clamp16(lineRight - line.X);
    int x = line.X;
    // Index of the last character after which the line may end. The line breaks there once a later
    // character no longer fits.
    int lastBreak = -1;
    bool lastBreakHyphen = false;
    int lastSpace = -1;
    int end = count;
    bool soft = false;
    bool hyphenated = false;
    int i = start;
    if (firstLine && autoDecimalLead > 0) chars[0].Lead = Clamp16(autoDecimalLead);
    for (; i < count; ++i) {
      const char16_t c = text[i];
      if (c == 10) {
        end = i + 1;
        soft = true;
        break;
      }
      bool opportunity = false;
      int advance = 0;
      if (c == 9) {
        bool tabBreak = false;
        const int gap = TabGap(paragraph, layout, frame, i, x, lineRight, tabBreak);
        // A tab's space is kept in Lead and its own Width is not counted. The sums further down
        // leave the width of code 9 out for the same reason.
        chars[i].Lead = Clamp16(gap);
        advance = gap;
        opportunity = tabBreak;
      } else {
        if (hasObjects) {
          TWPObjectMetrics object;
          // The object's size is asked for afresh and not read from Chars. An object scaled down
          // by an earlier formatting can thus grow again when the line becomes wider.
          if (m_objectDisplay->ObjectDisplayText(paragraph, i, object)) {
            line.Flags |= wplHasObject;
            int width = object.HorizontalLine ? std::max(0, lineRight - x) : object.Width;
            int height = std::max(object.Height, 3);
            // Text results stand on the base line with their font's ascent; pictures rise from it.
            int ascent = object.Ascent > 0 ? std::min(object.Ascent, height) : height;
            // With 300 units of room at 96 dpi the limit is 298. An object of 596 by 100 is then
            // shown as 298 by 50, its proportions kept.
            const int maxWidth = std::max(1, lineRight - line.X - 2 * pixel);
            if (!object.HorizontalLine && width > maxWidth && width > 0) {
              height = std::max(3, MulDivRound(height, maxWidth, width));
              width = maxWidth;
              ascent = height;
            }
            chars[i].Width = Clamp16(width);
            chars[i].Height = Clamp16(height);
            chars[i].Ascent = Clamp16(ascent);
          }
        }
        advance = chars[i].Lead + chars[i].Width;
        opportunity = c == u' ' || (IsBreakChar(c) && !(i + 1 < count && IsBreakChar(text[i + 1])));
      }
      // A blank never starts a new line: it is itself a place to break, so it may hang over the
      // edge. The test i > start lets each line take at least one character, without which an
      // overlong one would never be passed.
      if (!noWrap && x + advance > lineRight && !opportunity && i > start) {
        // Goes back to the last place to break. Characters scanned after it are measured into the
        // next line.
        if (lastBreak >= start) {
          end = lastBreak + 1;
          hyphenated = lastBreakHyphen;
        } else {
          // No place to break was met, so the word is cut before the character that does not fit,
          // unless the hyphenation handler offers a better point.
          end = i;
          if (hyphenation && m_hyphenation) {
            const int wordStart = lastSpace >= start ? lastSpace + 1 : start;
            int wordEnd = wordStart;
            while (wordEnd < count && text[wordEnd] > 32) ++wordEnd;
            std::vector<int> candidates =
                m_hyphenation(paragraph.Block(), paragraph, wordStart, wordEnd - wordStart);
            if (candidates.size() > 16) candidates.resize(16);
            int wordX = line.X;
            for (int k = start; k < wordStart; ++k) wordX += (text[k] == 9 ? 0 : chars[k].Width) + chars[k].Lead;
            // Points are tried from the back of the list, and the first one that fits together
            // with its hyphen is taken. Points at or outside the ends of the word are passed over.
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
              const int cut = *it;
              if (cut <= 0 || cut >= wordEnd - wordStart) continue;
              int partX = wordX;
              for (int k = wordStart; k < wordStart + cut; ++k) partX += chars[k].Width + chars[k].Lead;
              if (partX + hyphenWidth(wordStart + cut - 1) <= lineRight && wordStart + cut > start) {
                end = wordStart + cut;
                hyphenated = true;
                break;
              }
            }
          }
        }
        break;
      }
      x += advance;
      if (c == u' ') lastSpace = i;
      if (opportunity) {
        lastBreak = i;
        lastBreakHyphen = false;
      } else if (optionalHyphens && i + 1 < count && (attrs[i + 1] & kCharHyphenationPoint) != 0 && c > 32) {
        if (x + hyphenWidth(i) <= lineRight) {
          lastBreak = i;
          lastBreakHyphen = true;
        }
      }
    }
    if (i >= count && !soft) end = count;
    // Tabs scanned past the break belong to the next line and are placed again there.
    while (!layout.Tabs.empty() && layout.Tabs.back().CharIndex >= end) layout.Tabs.pop_back();
    line.Count = end - start;
    if (line.Count == 0) line.Flags |= wplEmpty;
    if (soft) line.Flags |= wplSoftBreak;
    if (hyphenated) {
      line.Flags |= wplHyphenated;
      layout.LineHyphenated = true;
    }
    if (firstLine) line.Flags |= wplFirstLine;

    // Advance of the line up to its last character above code 32 or object (a picture has its width).
    int width = 0;
    int lastVisible = -1;
    for (int k = start; k < end; ++k) {
      if (text[k] > 32 || (hasObjects && text[k] < 32 && text[k] != 9 && text[k] != 10 && chars[k].Width > 0)) {
        lastVisible = k;
      }
    }
    // Blanks at the end of the line are left out of the text width, so centred and right-aligned
    // lines are placed by their visible part.
    for (int k = start; k <= lastVisible; ++k) width += chars[k].Lead + (text[k] == 9 ? 0 : chars[k].Width);
    if (hyphenated && end > 0) width += hyphenWidth(end - 1);
    line.TextWidth = width;

    FinishLine(paragraph, layout, frame, line);
    layout.Lines.push_back(line);
    if (m_lineRoom != nullptr) {
      layout.Rooms.push_back(roomUse);
      // Down is the distance the line was moved to find room. It must be added here just as the
      // placing loop below adds it, or later lines would be asked about at the wrong height.
      roomTop += roomUse.Room.Down + line.Height;
    }
    firstLine = false;
    // The next line starts right after this one, so the lines cover the text without gaps or
    // overlaps.
    start = end;
    // A final soft line break leaves an empty line after it.
    if (start >= count && soft) {
      TWPLine empty;
      empty.First = count;
      empty.X = frame.IndentLeft;
      empty.Width = Clamp16(textRight - empty.X);
      empty.Flags = wplEmpty;
      FinishLine(paragraph, layout, frame, empty);
      layout.Lines.push_back(empty);
    }
  }
  if (layout.Lines.empty()) {
    TWPLine empty;
    empty.X = frame.IndentLeft + frame.IndentFirst;
    empty.Width = Clamp16(textRight - empty.X);
    empty.Flags = wplEmpty | wplFirstLine;
    FinishLine(paragraph, layout, frame, empty);
    layout.Lines.push_back(empty);
  }
  // The last line can only be marked after the loop, and the alignment that follows depends on the
  // mark.
  layout.Lines.back().Flags |= wplLastLine;
  if (m_lineRoom != nullptr) {
    // Lines added without asking (an empty last line) have room enough.
    layout.Rooms.resize(layout.Lines.size());
    bool free = true;
    for (const TWPLineRoomUse& use : layout.Rooms) free = free && use.Room.IsFree();
    layout.OverlapsFloating = !free;
  } else {
    layout.OverlapsFloating = false;
  }

  // Alignment, and the vertical position of every line inside the paragraph.
  int y = kept > 0 ? layout.Lines[static_cast<size_t>(kept) - 1].Top + layout.Lines[static_cast<size_t>(kept) - 1].Height
                   : frame.SpaceBefore + frame.Insets.Top;
  // Alignment waits until all lines are known, since a justified last line is treated differently.
  // Kept lines are skipped, because aligning them twice would add their lead twice.
  for (size_t index = static_cast<size_t>(kept); index < layout.Lines.size(); ++index) {
    TWPLine& line = layout.Lines[index];
    if (index < layout.Rooms.size()) y += layout.Rooms[index].Room.Down;
    const int usable = line.Width;
    int alignment = frame.Alignment;
    if (alignment == 3) {
      // A justified paragraph leaves two kinds of lines flush left: those ended by a soft line
      // break and the last one. An option for each kind makes it stretch too.
      const bool last = (line.Flags & wplLastLine) != 0 && (line.Flags & wplSoftBreak) == 0;
      if ((line.Flags & wplSoftBreak) != 0 && !HasOption(wpJustifySoftLinebreaks)) alignment = 0;
      if (last && !HasOption(wpJustifyHardLinebreaks)) alignment = 0;
    }
    AlignLine(paragraph, layout, line, alignment, usable);
    line.Top = y;
    y += line.Height;
  }
  // The height takes in the space before and the top inset through the start value of y, so a
  // chain of paragraphs can be placed by adding heights alone.
  layout.Height = y + frame.Insets.Bottom + frame.SpaceAfter;
  // A hidden paragraph keeps its lines for the cursor but takes no room.
  if (paragraph.Has(psHiddenParagraph) && !HasOption(wpShowInvisibleText)) {
    for (TWPLine& line : layout.Lines) {
      line.Height = 0;
      line.Top = 0;
    }
    layout.Height = 0;
  }
  // The natural values describe the paragraph without floating pictures. Breaking around pictures
  // leaves them alone, so they can still be compared with afterwards.
  if (m_lineRoom == nullptr) {
    layout.NaturalHeight = layout.Height;
    layout.NaturalLines = static_cast<int>(layout.Lines.size());
    layout.NaturalSecondBottom = layout.Lines.size() > 1 ? layout.Lines[1].Top + layout.Lines[1].Height : layout.Height;
  }
  paragraph.Exclude(psMustReformat);
}

// Width of the first word from start, as the least room a line needs. When start is on a blank, a
// tab or an object, the width of that one character is used.
int TWPRTFEngineBasis::LineRoomNeeded(const TParagraph& paragraph, const TWPParLayout& layout, int start) {
  const char16_t* text = paragraph.CharItems();
  const int count = std::min(paragraph.CharCount(), static_cast<int>(layout.Chars.size()));
  int needed = 0;
  for (int k = start; k < count && text[k] > 32; ++k) needed += layout.Chars[static_cast<size_t>(k)].Width;
  if (needed == 0 && start >= 0 && start < count) needed = layout.Chars[static_cast<size_t>(start)].Width;
  return needed;
}

// Height of the tallest character in the first word, but at least that of an empty line. Taller
// characters further along the line are not foreseen.
int TWPRTFEngineBasis::LineRoomHeight(const TParagraph& paragraph, const TWPParLayout& layout, int start) {
  const char16_t* text = paragraph.CharItems();
  const int count = std::min(paragraph.CharCount(), static_cast<int>(layout.Chars.size()));
  int height = layout.EmptyHeight;
  for (int k = std::max(start, 0); k < count && text[k] > 32; ++k) {
    height = std::max<int>(height, layout.Chars[static_cast<size_t>(k)].Height);
  }
  return height;
}

// Breaks a paragraph again from the given line, with the query telling the room beside floating
// pictures. It needs a finished ordinary layout, whose frame it uses again, and does nothing
// without one.
void TWPRTFEngineBasis::ReflowParagraph(TParagraph& paragraph, int fromLine, const TWPLineRoomQuery& query) {
  TWPParLayout* layout = ParLayout(paragraph);
  if (layout == nullptr || !layout->Measured || layout->Lines.empty()) return;
  m_lineRoom = &query;
  m_reflowFrom = fromLine;
  try {
    FormatParagraph(paragraph, layout->Frame);
  } catch (...) {
    // The query belongs to the caller. A pointer left behind after an exception would make the
    // next formatting call something that no longer exists.
    m_lineRoom = nullptr;
    throw;
  }
  m_lineRoom = nullptr;
  m_reflowFrom = 0;
}

// ------------------------------------------------------------------ blocks

void TWPRTFEngineBasis::PlaceParagraph(TParagraph& paragraph, TWPParLayout& layout, int& y) {
  (void)paragraph;
  // Tops are relative to the start of the block. A paragraph carries its spacing inside its
  // height, so the next one begins exactly where this one ends.
  layout.Top = y;
  y += layout.Height;
}

// Tells whether the paragraph's stored lines can still be used at this width. It only asks and
// changes nothing.
bool TWPRTFEngineBasis::NeedsFormat(TParagraph& paragraph, int frameWidth) {
  TWPParLayout* layout = ParLayout(paragraph);
  if (layout == nullptr || !layout->Measured || layout->MeasureKey != MeasureKey()) return true;
  if (paragraph.Has(psMustReformat)) return true;
  return layout->FrameWidthFormatted != frameWidth;
}

void TWPRTFEngineBasis::LayoutParagraph(TParagraph& paragraph, int frameLeft, int frameWidth, int& y,
                                        bool& changed) {
  TWPParLayout& layout = EnsureLayout(paragraph);
  // Metrics of fewer characters than the paragraph holds are never formatted from.
  const bool remeasure = !layout.Measured || layout.MeasureKey != MeasureKey() ||
                         (paragraph.Has(psMustReformat) && layout.FrameWidthFormatted >= 0) ||
                         static_cast<int>(layout.Chars.size()) < paragraph.CharCount();
  if (remeasure) {
    // Spell-as-you-go sees the paragraph when it is measured; a word it replaces is measured as it now is.
    if (m_spell != nullptr && m_spell->HasHooks()) m_spell->ParagraphMeasured(paragraph);
    MeasureParagraph(paragraph, 0, paragraph.CharCount() - 1);
  }
  // A change of width needs new lines only, so the metrics are kept. The frame's left edge is
  // compared as well, since it is stored in the layout.
  if (remeasure || paragraph.Has(psMustReformat) || layout.FrameWidthFormatted != frameWidth ||
      layout.Frame.Left != frameLeft) {
    const TWPParFrame frame = ParagraphFrame(paragraph, frameLeft, frameWidth);
    FormatParagraph(paragraph, frame);
    ++m_formattedCount;
    // Only set and never cleared here, so one flag can be passed through a whole chain and tell
    // whether any paragraph in it was formatted.
    changed = true;
  }
  paragraph.Exclude(psMustReformat);
  PlaceParagraph(paragraph, layout, y);
}

// Lays out one paragraph with all that belongs to it and moves y past it. Tables go to
// LayoutTable, and children of other paragraphs follow their parent at the same width through
// LayoutChain, which calls back here.
void TWPRTFEngineBasis::LayoutUnit(TParagraph& paragraph, int frameLeft, int frameWidth, int& y, bool& changed) {
  if (paragraph.IsTable()) {
    LayoutTable(paragraph, frameLeft, frameWidth, EnclosingCell(paragraph) != nullptr, y, changed);
    return;
  }
  // A positioned paragraph is broken at the width of its frame. Whether it is one is looked up again only
  // when the paragraph is formatted again.
  const TWPParLayout* known = ParLayout(paragraph);
  const bool cached = known != nullptr && known->Measured && known->MeasureKey == MeasureKey() &&
                      !paragraph.Has(psMustReformat);
  const TWPFrame frame = cached && !known->Positioned ? TWPFrame{} : FrameOf(*this, paragraph);
  if (frame.Positioned() && frame.Width > 0) {
    // A positioned paragraph stands outside the flow. It gets a copy of y, so the paragraphs after
    // it are placed as if it took no room.
    int ownY = y;
    LayoutParagraph(paragraph, frameLeft, std::max(1, TwipsToX(frame.Width)), ownY, changed);
    ParLayout(paragraph)->Positioned = true;
    return;
  }
  LayoutParagraph(paragraph, frameLeft, frameWidth, y, changed);
  // Remembered so that the next pass can skip the frame lookup while the layout is still valid.
  ParLayout(paragraph)->Positioned = frame.Positioned();
  if (paragraph.HasChildren() && !paragraph.IsRow()) {
    LayoutChain(paragraph.ChildPar(), frameLeft, frameWidth, y, changed);
  }
}

void TWPRTFEngineBasis::LayoutChain(TParagraph* first, int frameLeft, int frameWidth, int& y, bool& changed) {
  for (TParagraph* p = first; p != nullptr; p = p->NextPar()) LayoutUnit(*p, frameLeft, frameWidth, y, changed);
}

// Lays out only the units around a changed paragraph and then moves the rest of the block up or
// down. When nothing before the window was ever laid out, there is no known top to start from and
// the whole block is done, unless the window begins with the block itself.
void TWPRTFEngineBasis::ReformatParagraph(TParagraph& changed) {
  TParagraph* top = &changed;
  while (top->ParentPar() != nullptr) top = top->ParentPar();
  TWPRTFDataBlock* block = top->Block();
  if (block == nullptr) return;
  // The window an edit can touch: one top-level unit before the changed one and three after it, widened
  // over neighbours that were never laid out (new paragraphs).
  TParagraph* first = top->PrevPar() != nullptr ? top->PrevPar() : top;
  while (ParLayout(*first) == nullptr && first->PrevPar() != nullptr) first = first->PrevPar();
  TParagraph* last = top;
  for (int k = 0; k < 3 && last->NextPar() != nullptr; ++k) last = last->NextPar();
  while (last->NextPar() != nullptr && ParLayout(*last->NextPar()) == nullptr) last = last->NextPar();
  const TWPParLayout* firstLayout = ParLayout(*first);
  if (firstLayout == nullptr && first != block->FirstPar()) {
    ReformatBlock(*block);
    return;
  }
  m_formattedCount = 0;
  m_key = ComputeMeasureKey();
  TParagraph* next = last->NextPar();
  const TWPParLayout* nextLayout = next != nullptr ? ParLayout(*next) : nullptr;
  // The old top of the first unit behind the window is noted before the layout, to find out
  // afterwards how far that unit has moved.
  const int nextTop = nextLayout != nullptr ? nextLayout->Top : 0;
  int y = firstLayout != nullptr ? firstLayout->Top : 0;
  bool any = false;
  // The column width of the section in force: the one the first unit was laid out with, unless unknown.
  int width = ColumnWidth();
  if (block->Kind() == wpIsBody) {
    // Tables and units that start a section are left out: the width stored with them need not be
    // the width of the column. For these the section's start is looked up by walking back.
    if (firstLayout != nullptr && !first->IsTable() && !first->Has(psNewSection) && firstLayout->FrameWidthFormatted > 0) {
      width = firstLayout->FrameWidthFormatted;
    } else {
      const TParagraph* start = first;
      while (start->PrevPar() != nullptr && !start->Has(psNewSection)) start = start->PrevPar();
      width = SectionColumnWidth(*start);
    }
  }
  for (TParagraph* p = first;; p = p->NextPar()) {
    if (block->Kind() == wpIsBody && p != first && p->Has(psNewSection)) width = SectionColumnWidth(*p);
    LayoutUnit(*p, 0, width, y, any);
    if (p == last) break;
  }
  if (nextLayout == nullptr) return;
  // If the next unit stood at 500 and the window now ends at 520, all units behind it move down by
  // 20. Their lines stay valid, since tops inside a paragraph count from its own start.
  const int delta = y - nextTop;
  if (delta == 0) return;
  for (TParagraph* p = next; p != nullptr; p = p->NextPar()) ShiftLayoutTops(*p, delta);
}

void TWPRTFEngineBasis::InvalidateBlock(TWPRTFDataBlock& block) {
  // Walks the whole document order of the block, nested paragraphs included, as each one decides
  // for itself whether it is formatted again.
  for (TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextInDocument()) p->Include(psMustReformat);
  block.SetMustReformat(true);
  // Everything is laid out again: the numbers are counted on the way.
  m_blockNumbers.erase(&block);
}

void TWPRTFEngineBasis::ReformatBlock(TWPRTFDataBlock& block, int firstPage, int lastPage) {
  (void)firstPage;
  (void)lastPage;
  m_formattedCount = 0;
  // Layouts are judged against this key, so it has to be up to date before the first unit is
  // looked at.
  m_key = ComputeMeasureKey();
  // Numbers are counted unit by unit just before each is laid out. A block counted before is counted again
  // (in a second pass) only when this pass laid out a paragraph that is or was numbered, or units were
  // added or removed in a block with numbers.
  auto known = m_blockNumbers.find(&block);
  // A block not counted yet is counted and laid out in one pass. A known block is first laid out
  // without counting, and the second pass follows only if the numbers may have changed.
  for (int pass = 0; pass < 2; ++pass) {
    m_numberingTouched = false;
    const bool counting = known == m_blockNumbers.end() || pass > 0;
    TWPNumberPass numbers(m_document);
    int units = 0;
    int y = 0;
    bool changed = false;
    // Top-level units of the body take the column width of the section they stand in.
    int width = ColumnWidth();
    for (TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextPar(), ++units) {
      if (block.Kind() == wpIsBody && (p == block.FirstPar() || p->Has(psNewSection))) width = SectionColumnWidth(*p);
      // The unit must be counted before it is laid out, because its number's width decides where
      // the first line starts.
      if (counting) numbers.CountUnit(*p);
      LayoutUnit(*p, 0, width, y, changed);
    }
    if (counting) {
      known = m_blockNumbers.insert_or_assign(&block, TBlockNumbers{numbers.Numbered, units}).first;
      break;
    }
    // A different number of units in a block with numbers calls for the second pass, even if no
    // numbered paragraph was laid out, as after one was deleted.
    if (!m_numberingTouched && !(known->second.Numbered && known->second.Units != units)) break;
  }
  block.SetMustReformat(false);
}

// ------------------------------------------------------------------ the engine as the editor owns it

TWPRTFEnginePaint::TWPRTFEnginePaint(TWPRTFDataCollection& document, IWPPlatform& platform)
    : TWPRTFEngineBasis(document, platform) {
  // The engine keeps pointers to changed paragraphs, so it listens for notifications and also
  // registers to hear of paragraphs that leave. The destructor takes both back, which requires the
  // document to outlive the engine.
  document.AddListener(this);
  document.AddRefHolder(this);
}

TWPRTFEnginePaint::~TWPRTFEnginePaint() {
  Document().RemoveRefHolder(this);
  Document().RemoveListener(this);
}

void TWPRTFEnginePaint::ParagraphLeaving(TParagraph& root, TWPLeaveReason, TParagraph*, int) {
  for (TParagraph* target : m_targets) {
    // The stored pointer would dangle if the paragraph, or one that contains it, went away. Giving
    // up the whole list for a full layout is simpler than mending it.
    if (target == &root || root.IsDescendant(target)) {
      // A paragraph named for re-layout is going: lay out the whole block instead.
      m_targets.clear();
      m_fullPending = true;
      m_pending = true;
      return;
    }
  }
}

void TWPRTFEnginePaint::BlockCleared(TWPRTFDataBlock&, TParagraph*) {
  // The targets may lie in the cleared block, so all are dropped and a full layout takes their
  // place.
  m_targets.clear();
  m_fullPending = true;
  m_pending = true;
}

void TWPRTFEnginePaint::DocumentClearing() {
  m_targets.clear();
  m_fullPending = true;
  m_pending = true;
}

// Turns the document's notifications into pending work and lays nothing out itself. ReformatAll
// does the work later, so several changes in a row cost one layout.
void TWPRTFEnginePaint::DocumentNotification(TWPRTFDataCollection& document, int code, const TWPNotifyArgs& args) {
  switch (code) {
    case wpnReformat:
      for (int b = 0; b < document.BlockCount(); ++b) InvalidateBlock(*document.BlockAt(b));
      m_targets.clear();
      m_fullPending = true;
      m_pending = true;
      break;
    case wpnReformatWindow: {
      if (args.Paragraph != nullptr) {
        // The editor names the paragraph it changed: only its top-level unit is laid out again.
        args.Paragraph->Include(psMustReformat);
        // Named once only, however often it changes before the next layout, for example with each
        // typed character.
        if (std::find(m_targets.begin(), m_targets.end(), args.Paragraph) == m_targets.end()) {
          m_targets.push_back(args.Paragraph);
        }
        m_pending = true;
        break;
      }
      // A window of top-level positions (open-ended when the last is negative): those units are redone.
      TWPRTFDataBlock* block = args.Block != nullptr ? args.Block : (document.HasActiveText() ? document.ActiveText() : document.Body());
      if (block == nullptr) break;
      int position = 0;
      const int first = std::max(args.First, 0);
      const int last = args.Last < 0 ? std::numeric_limits<int>::max() : args.Last;
      for (TParagraph* p = block->FirstPar(); p != nullptr && position <= last; p = p->NextPar(), ++position) {
        if (position < first) continue;
        // Document order lists a unit's descendants right after it, so the first paragraph that is
        // neither the unit nor inside it ends the walk.
        for (TParagraph* q = p; q != nullptr && (q == p || p->IsDescendant(q)); q = q->NextInDocument()) {
          q->Include(psMustReformat);
        }
      }
      block->SetMustReformat(true);
      m_fullPending = true;
      m_pending = true;
      break;
    }
    case wpnAfterClear:
    case wpnBodyReplaced:
    case wpnBlockAddedOrCleared:
    // The content has been exchanged as a whole, so paragraphs named before may no longer exist.
    case wpnTextLoaded:
      m_targets.clear();
      m_fullPending = true;
      m_pending = true;
      break;
    default:
      break;
  }
}

void TWPRTFEnginePaint::ReformatAll() {
  // With single paragraphs named, only their surroundings are laid out and paged again. A pending
  // full layout covers them all, so the list is then simply dropped.
  if (!m_fullPending) {
    // The list is taken out of the member first but kept here, because the paginator needs the
    // same paragraphs after their layout.
    const std::vector<TParagraph*> targets = std::move(m_targets);
    m_targets.clear();
    for (TParagraph* target : targets) ReformatParagraph(*target);
    if (m_paginator != nullptr) PaginateAfter(targets);
    m_pending = false;
    return;
  }
  m_targets.clear();
  m_fullPending = false;
  for (int b = 0; b < Document().BlockCount(); ++b) {
    TWPRTFDataBlock* block = Document().BlockAt(b);
    if (block != nullptr && !block->IsEmpty()) ReformatBlock(*block);
  }
  // Pages are made last, as they depend on the heights of the body and of the headers and footers
  // laid out above.
  if (m_paginator != nullptr && Document().Body() != nullptr) m_paginator->Paginate(*Document().Body());
  m_pending = false;
}

void TWPRTFEnginePaint::PaginateAfter(const std::vector<TParagraph*>& targets) {
  TWPRTFDataBlock* body = Document().Body();
  if (body == nullptr) return;
  // All targets are checked before any page is touched, so one header among them leads to a single
  // full pagination instead of several partial ones.
  for (TParagraph* target : targets) {
    if (target->Block() != body) {
      // A header or footer changed: its height may move every page.
      m_paginator->Paginate(*body);
      return;
    }
  }
  for (TParagraph* target : targets) m_paginator->Repaginate(*body, *target);
}

// ------------------------------------------------------------------ painting support

// ------------------------------------------------------------------ display slots

namespace {

// The display slot a range of this object type lays over the text inside it; -1 none.
int RangeSlot(TWPTextObjType type) {
  switch (type) {
    case wpobjHyperlink: return wpdaHyperlink;
    case wpobjMergeField: return wpdaAutomatic;
    case wpobjTextProtection: return wpdaProtected;
    case wpobjBookmark: return wpdaBookmark;
    default: return -1;
  }
}

// A range that has been opened and not closed yet. Hot marks one that belongs to the highlighted
// object, so that its text gets the hot bit as well.
struct TOpenRange {
  int Key = 0;
  int Slot = 0;
  bool Hot = false;
};

int RangeKey(const TWPTextObj& object) {
  // Ranges are matched by their pair number. Without one they are matched by type through a
  // negative key, and the 1 added keeps a type of value 0 from giving the key 0.
  return object.PairId() != 0 ? object.PairId() : -(static_cast<int>(object.ObjType()) + 1);
}

// How far back paragraphs are searched for a range that is still open.
constexpr int kRangeSearchLimit = 256;

}  // namespace

// Returns one bit set for each character from from up to but not including to, with bit n standing
// for display slot n. Three sources are merged: the paragraph's own slots, the character values,
// and the ranges and objects around the text. With searchRanges off, ranges opened in earlier
// paragraphs are not seen.
std::vector<uint16_t> TWPRTFEngineBasis::DisplaySlotBits(const TParagraph& paragraph, int from, int to,
                                                         const TWPTextObj* hotObject, uint16_t hotBit,
                                                         bool searchRanges) const {
  std::vector<uint16_t> slots(static_cast<size_t>(std::max(0, to - from)), 0);
  if (slots.empty()) return slots;
  // Only the lowest twelve bits are taken over from the paragraph.
  const uint16_t ownSlots = static_cast<uint16_t>(paragraph.DisplayAttrSlots() & 0x0FFF);
  auto isHot = [&](const TWPTextObj& object) {
    // The partner of the highlighted object counts too, so both ends of a pair and the text
    // between them light up together.
    return hotObject != nullptr &&
           (&object == hotObject || (object.PairId() != 0 && object.PairId() == hotObject->PairId() &&
                                     object.ObjType() == hotObject->ObjType()));
  };
  // Character values: hidden and protected style bits, and bit 30.
  const uint32_t* values = paragraph.CharAttrs();
  // Neighbouring characters mostly share an attribute index, so the style lookup runs only when it
  // changes. The start value cannot equal a masked index.
  uint32_t lastAttr = 0xFFFFFFFFu;
  uint16_t lastBits = 0;
  for (int k = from; k < to; ++k) {
    const uint32_t attr = values[k] & kCharAttrIndexMask;
    if (attr != lastAttr) {
      lastAttr = attr;
      lastBits = 0;
      int on = 0;
      int mask = 0;
      const bool hasOn = CharAttrValue(paragraph, attr, WPAT_CharStyleON, on);
      if (!CharAttrValue(paragraph, attr, WPAT_CharStyleMask, mask)) mask = hasOn ? 0xFFFF : 0;
      if ((on & mask) & (1 << afsHidden)) lastBits |= 1u << wpdaHiddenText;
      if ((on & mask) & (1 << afsProtected)) lastBits |= 1u << wpdaProtected;
    }
    uint16_t bits = static_cast<uint16_t>(lastBits | ownSlots);
    if (values[k] & (1u << 30)) bits |= 1u << wpdaBackground;
    slots[static_cast<size_t>(k - from)] = bits;
  }
  // Ranges still open where the paragraph starts: openings met going back whose closing was not met.
  std::vector<TOpenRange> open;
  std::vector<int> closed;
  int searched = 0;
  // Limited to 256 paragraphs so that long documents stay quick. A range opened further back than
  // that is not found.
  for (const TParagraph* q = searchRanges ? paragraph.PrevInDocument() : nullptr;
       q != nullptr && searched < kRangeSearchLimit;
       q = q->PrevInDocument(), ++searched) {
    if (q->ObjectList().empty()) continue;
    const auto objects = q->ObjectsInOrder();
    // Going back, the closing of a range is met before its opening. Each opening uses up one noted
    // closing of the same key, and one that finds none is still open at this paragraph.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      const TWPTextObj& object = *it->second;
      const int slot = RangeSlot(object.ObjType());
      if (slot < 0) continue;
      if (object.IsClosing()) {
        closed.push_back(RangeKey(object));
      } else if (object.IsOpening()) {
        auto found = std::find(closed.begin(), closed.end(), RangeKey(object));
        if (found != closed.end()) closed.erase(found);
        else open.push_back(TOpenRange{RangeKey(object), slot, isHot(object)});
      }
    }
  }
  if (paragraph.ObjectList().empty() && open.empty()) return slots;
  // Starts at the beginning of the paragraph and not at from, because a range opened earlier in
  // the paragraph also covers the characters asked for.
  for (int k = 0; k < to; ++k) {
    const TWPTextObj* object = paragraph.HasObjectRefs() ? paragraph.ObjectAt(k) : nullptr;
    // Closings are handled before the character gets its bits and openings after, so neither end
    // mark of a range carries the range's own slot.
    if (object != nullptr && object->IsClosing()) {
      const int key = RangeKey(*object);
      open.erase(std::remove_if(open.begin(), open.end(), [&](const TOpenRange& r) { return r.Key == key; }),
                 open.end());
    }
    if (k >= from) {
      uint16_t& bits = slots[static_cast<size_t>(k - from)];
      for (const TOpenRange& range : open) {
        bits |= static_cast<uint16_t>(1u << range.Slot);
        if (range.Hot) bits |= hotBit;
      }
      if (object != nullptr) {
        if (object->ObjType() == wpobjFootnote) bits |= 1u << wpdaSuperScript;
        if (object->ObjType() == wpobjMergeField) {
          bits |= 1u << wpdaInsertPoint;
          // The mark of a merge field shows as an insert point, so the automatic-text slot is
          // taken off again in case the field lies inside another.
          bits &= static_cast<uint16_t>(~(1u << wpdaAutomatic));
        }
        if (object->ObjType() == wpobjTextObject) bits |= 1u << wpdaFieldObject;
        if (isHot(*object)) bits |= hotBit;
      }
    }
    if (object != nullptr && object->IsOpening()) {
      const int slot = RangeSlot(object->ObjType());
      if (slot >= 0) open.push_back(TOpenRange{RangeKey(*object), slot, isHot(*object)});
    }
  }
  return slots;
}

// This form ignores display slots and gives the character's own font.
std::shared_ptr<IWPFont> TWPRTFEngineBasis::PaintFont(const TParagraph& paragraph, uint32_t attrIndex, bool& hidden,
                                                      bool& mapSymbols) {
  const TCharFont font = FontForAttr(paragraph, attrIndex & kCharAttrIndexMask);
  hidden = font.Hidden;
  mapSymbols = font.Entry->MapSymbols;
  return font.Entry->Font;
}

std::shared_ptr<IWPFont> TWPRTFEngineBasis::PaintFont(const TParagraph& paragraph, uint32_t attrIndex, uint16_t slots,
                                                      bool& hidden, bool& mapSymbols) {
  // Slots that change only colour or the like are masked off, so that painting uses the font the
  // text was measured with.
  const TCharFont font = FontForAttr(paragraph, attrIndex & kCharAttrIndexMask, slots & MetricSlots());
  hidden = font.Hidden;
  mapSymbols = font.Entry->MapSymbols;
  return font.Entry->Font;
}

// Returns a bit for each slot that can change the size of text: by bold, italic, raising or
// lowering, whether forced on or off, or by hiding. Measuring and painting use it to leave all
// other slots aside.
uint16_t TWPRTFEngineBasis::MetricSlots() const {
  uint16_t result = 0;
  for (int slot = 0; slot < kDisplayAttrCount; ++slot) {
    const TCharacterAttr& d = m_document.DisplayAttr(slot);
    if (d.Bold() != tsIgnore || d.Italic() != tsIgnore || d.SuperScript() != tsIgnore || d.SubScript() != tsIgnore ||
        (d.Hidden() && !HasOption(wpShowInvisibleText))) {
      result |= static_cast<uint16_t>(1u << slot);
    }
  }
  return result;
}

// Looks in the same order as FontForAttr: the character's record, its character style, then the
// paragraph. The two must stay alike, or slot bits and fonts would disagree about hidden text.
bool TWPRTFEngineBasis::CharAttrValue(const TParagraph& paragraph, uint32_t attrIndex, int code, int& value) const {
  TWPRTFProps* props = m_document.Props();
  const CharAttrRecord& record = props->AttrCache().GetCharAttr(attrIndex & kCharAttrIndexMask);
  if (record.Has(code)) {
    value = record.Value(code);
    return true;
  }
  if (record.Has(WPAT_CharStyleSheet) && record.Value(WPAT_CharStyleSheet) != 0) {
    const TWPTextStyle* style = props->ParStyles().StyleById(record.Value(WPAT_CharStyleSheet));
    if (style != nullptr && style->GetAttrFromStyleChain(code, value)) return true;
  }
  return ParAttr(paragraph, code, value);
}

int TWPRTFEngineBasis::BorderSideWidth(const TParagraph& paragraph, int side) const {
  // Sides are numbered 0 to 3 for left, top, right and bottom, in step with the consecutive codes.
  // The result is in twips.
  return BorderEffectiveWidth(paragraph, WPAT_BorderTypeL + side, WPAT_BorderWidthL + side);
}

}  // namespace zant
