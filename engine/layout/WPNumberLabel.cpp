// Number and bullet labels of numbered paragraphs: counted in document order, formed from the numbering
// style, measured with the style's font and placed in front of the paragraph's first line.
#include <algorithm>
#include <unordered_map>

#include "WPNumberStyles.h"
#include "WPRTEPaint.h"
#include "WPUtf8.h"

namespace zant {

namespace {

bool IsSymbolFontName(const std::string& name) {
  auto starts = [&name](const char* prefix) {
    for (size_t i = 0; prefix[i] != 0; ++i) {
      if (i >= name.size() || std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    }
    return true;
  };
  return starts("symbol") || starts("wingdings") || starts("webdings");
}

}  // namespace

TWPNumberPass::TWPNumberPass(TWPRTFDataCollection& document)
    : m_props(*document.Props()), m_counter(m_props.NumberStyles()) {}

bool TWPNumberPass::MayBeNumbered(const TParagraph& p) {
  if (p.HasAttr(WPAT_NumberStyle)) return true;
  if (p.StyleID() == 0) return false;
  auto found = m_styleNumbers.find(p.StyleID());
  if (found == m_styleNumbers.end()) {
    int id = 0;
    const TWPTextStyle* style = m_props.ParStyles().StyleById(p.StyleID());
    found = m_styleNumbers.emplace(p.StyleID(), style != nullptr && style->GetAttrFromStyleChain(WPAT_NumberStyle, id)).first;
  }
  return found->second;
}

void TWPNumberPass::CountUnit(TParagraph& unit) {
  const TParagraph* end = unit.NextPar();
  for (TParagraph* p = &unit; p != nullptr && p != end; p = p->NextInDocument()) {
    const int before = p->NumberValue();
    // A paragraph without numbering counts as 0 and leaves the counters as they are.
    if (before == 0 && !MayBeNumbered(*p)) continue;
    Numbered = true;
    if (m_counter.Count(*p) == before) continue;
    // The first line shows another number: laid out again.
    if (TWPParLayout* layout = ParLayout(*p)) layout->FrameWidthFormatted = -1;
  }
}

bool TWPRTFEngineBasis::NumberLabel(TParagraph& paragraph, TWPNumberLabel& label) {
  label = TWPNumberLabel{};
  TWPRTFNumberStyleCollection& styles = m_document.Props()->NumberStyles();
  int level = 0;
  bool hidden = false;
  TWPRTFNumberingStyle* style = styles.ParagraphNumberStyle(paragraph, level, hidden);
  if (style == nullptr || hidden) return false;
  // An empty number text still takes its place: the tab after it moves the text to the next stop.
  const std::u16string text = WidenUtf8(styles.ParagraphNumberText(paragraph));

  // The paragraph's font at its start, with the style's font and size where the style names them; the
  // font found is kept for the next paragraph of the same style and start.
  const uint32_t attr = paragraph.CharCount() > 0 ? paragraph.CharAttr(0) & kCharAttrIndexMask : 0;
  const uint64_t key = (uint64_t{static_cast<uint16_t>(paragraph.StyleID())} << 48) |
                       (uint64_t{static_cast<uint16_t>(style->ID())} << 32) | attr;
  const bool ownAttrs = paragraph.HasAttr(WPAT_CharFont) || paragraph.HasAttr(WPAT_CharFontSize) ||
                        paragraph.StyleID() < 0 || paragraph.StyleID() > 0xFFFF || style->ID() < 0 ||
                        style->ID() > 0xFFFF;
  auto cached = ownAttrs ? m_labelFonts.end() : m_labelFonts.find(key);
  if (cached != m_labelFonts.end() && m_labelFontsKey == MeasureKey()) {
    FillNumberLabel(label, text, *cached->second.first, cached->second.second, style->Font());
  } else {
    if (m_labelFontsKey != MeasureKey()) {
      m_labelFonts.clear();
      m_labelFontsKey = MeasureKey();
    }
    const std::pair<TFontEntry*, bool> font = NumberLabelFont(paragraph, attr, *style);
    if (!ownAttrs) m_labelFonts.emplace(key, font);
    FillNumberLabel(label, text, *font.first, font.second, style->Font());
  }
  int color = 0;
  label.ColorIndex = style->TextStyle().HasAttr(WPAT_CharColor, color) ? color : -1;
  return true;
}

std::pair<TWPRTFEngineBasis::TFontEntry*, bool> TWPRTFEngineBasis::NumberLabelFont(const TParagraph& paragraph,
                                                                                   uint32_t attr,
                                                                                   const TWPRTFNumberingStyle& style) {
  const TCharFont base = FontForAttr(paragraph, attr);
  TWPFontRequest request = base.Entry->Font->Request();
  request.Style &= ~static_cast<uint16_t>(wpfsUnderline | wpfsStrikeOut);
  bool mapSymbols = false;
  const std::string fontName = style.Font();
  if (!fontName.empty()) {
    if (IsSymbolFontName(fontName) && !FontInstalled(fontName)) {
      mapSymbols = true;
    } else {
      request.Name = fontName;
      request.Charset = IsSymbolFontName(fontName) ? kSymbolCharset : request.Charset;
    }
  }
  const int size = style.TextStyle().GetAttr(WPAT_CharFontSize, 0);
  if (size > 0) {
    request.SizeHundredths = MulDivRound(size, m_fontScale > 0 ? m_fontScale : 100, 100);
    request.PixelHeight = std::max(1, MulDivRound(request.SizeHundredths, m_resY, 7200));
  }
  return {FontEntry(request, mapSymbols), mapSymbols};
}

void TWPRTFEngineBasis::FillNumberLabel(TWPNumberLabel& label, const std::u16string& text, TFontEntry& font,
                                        bool mapSymbols, const std::string& fontName) {
  TFontEntry* entry = &font;
  label.Font = entry->Font;
  label.Text = text;
  for (char16_t& c : label.Text) {
    const bool privateSymbol = c >= 0xF000 && c <= 0xF0FF;
    if (mapSymbols) {
      c = SymbolToUnicode(fontName, privateSymbol ? static_cast<char16_t>(c - 0xF000) : c);
    } else if (privateSymbol && !IsSymbolFontName(entry->Font->Request().Name)) {
      // A symbol-font code kept without its font (Word's bullets): shown as the symbol it stands for.
      c = SymbolToUnicode(IsSymbolFontName(fontName) ? fontName : std::string("Symbol"), static_cast<char16_t>(c - 0xF000));
    }
  }
  label.Advances.assign(label.Text.size(), 0);
  if (!entry->Font->MeasureRun(label.Text.data(), static_cast<int>(label.Text.size()), label.Advances.data())) {
    std::fill(label.Advances.begin(), label.Advances.end(), entry->WidthOfA);
  }
  label.Width = 0;
  for (int a : label.Advances) label.Width += a;
}

bool TWPRTFEngineBasis::FontInstalled(const std::string& name) {
  auto found = m_fontInstalled.find(name);
  if (found == m_fontInstalled.end()) found = m_fontInstalled.emplace(name, m_platform.FontExists(name)).first;
  return found->second;
}

int TWPRTFEngineBasis::NumberedTextStart(const TWPParFrame& frame, int labelX, int labelWidth) const {
  const int labelEnd = labelX + labelWidth;
  // The number is followed by a tab: to the left indent when the number hangs in front of it, else to
  // the next default tab stop.
  if (labelEnd < frame.IndentLeft) return frame.IndentLeft;
  const int step = std::max(1, TwipsToX(std::max(1, DefaultTabStop())));
  return (labelEnd / step + 1) * step;
}

}  // namespace zant
