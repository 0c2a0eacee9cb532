// Page setup and sections: override rules, orientation, paper sizes, device values and the text form.
#include "WPRTFSection.h"

#include <algorithm>
#include <cmath>

#include "WPDocument.h"
#include "WPItemText.h"

namespace zant {

namespace {

// Keeps page size, margins and related settings in twips and derives device values from them.
// Settings fall into groups; a section that does not override a group reads it from its fallback
// through Src and writes it there through Dst. Setters store the value and call Changed on the
// object that received it, which recomputes the device values and notifies its document, or waits
// while an update is open. ToText and FromText work on the object's own values instead.
// TTextHeader is the page setup, its own fallback, with a second set of values to reset to.
constexpr TWPPaperInfo kPapers[kPageSettingsCount] = {
    {"Custom", 21.0, 29.0, false, 0},
    {"Letter 8 1/2 x 11 in", 8.5, 11, true, 1},
    {"Legal 8 1/2 x 14 in", 8.5, 14, true, 5},
    {"Executive 7.25 x 10.5 in", 7.25, 10.5, true, 7},
    {"DIN A1 594 x 840 mm", 59.4, 84.0, false, 0},
    {"DIN A2 420 x 594 mm", 42.0, 59.4, false, 0},
    {"DIN A3 297 x 420 mm", 29.7, 42.0, false, 8},
    {"DIN A4 210 x 297 mm", 21.0, 29.7, false, 9},
    {"DIN A5 148 x 210 mm", 14.8, 21.0, false, 11},
    {"DIN A6 105 x 148 mm", 10.5, 14.8, false, 70},
};

// One inch is 1440 twips and one centimetre 566.929, so 21.0 cm gives 11906 and 8.5 in gives
// 12240.
int ToTwips(double value, bool inches) { return static_cast<int>(std::lround(value * (inches ? 1440.0 : 566.929))); }

int ToDevice(int twips, int resolution) {
  // The product is formed in 64 bits so that a long length at a high resolution cannot overflow.
  // 11906 twips at 600 dpi gives 4961.
  const int64_t scaled = static_cast<int64_t>(twips) * resolution;
  // Rounded to the nearest integer, halves away from zero.
  return static_cast<int>(scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440));
}

}  // namespace

const TWPPaperInfo& PaperInfo(TWPPageSettings paper) {
  // Rows are picked by enum value, so the table must keep the order of TWPPageSettings. A value
  // outside it gets the custom row.
  return kPapers[paper < kPageSettingsCount ? paper : wp_Custom];
}

void PaperSizeTwips(TWPPageSettings paper, int& width, int& height) {
  const TWPPaperInfo& info = PaperInfo(paper);
  width = ToTwips(info.Width, info.Inches);
  height = ToTwips(info.Height, info.Inches);
}

// ---------------------------------------------------------------- TWPRTFSectionProps

TWPRTFSectionProps::TWPRTFSectionProps(TWPRTFDataCollection* document, TWPRTFSectionProps* fallback, int sectionId)
    : m_sectionId(sectionId), m_fallback(fallback != nullptr ? fallback : this), m_document(document) {}

// The range is symmetric, so negative margins are kept; page width and height have their own lower
// limit of 0.
int TWPRTFSectionProps::CapLength(int v) { return std::clamp(v, -kMaxPageLength, kMaxPageLength); }

const TWPRTFSectionProps& TWPRTFSectionProps::Src(uint32_t group) const {
  return (IsPageSetup() || Overrides(group)) ? *this : *m_fallback;
}

// Returns the object that must take the write, so setters have to store into it and call Changed
// on it, not on this. With m_readThrough set, even an overridden group is written to the fallback.
TWPRTFSectionProps& TWPRTFSectionProps::Dst(uint32_t group) {
  if (m_readThrough) return *m_fallback;
  return (IsPageSetup() || Overrides(group)) ? *this : *m_fallback;
}

// While an update is open the change is only noted, and the device values stay as they were until
// the outermost EndUpdate.
void TWPRTFSectionProps::Changed() {
  m_changed = true;
  if (m_updateNesting > 0) {
    m_pending = true;
    return;
  }
  // Must come before the notification, so that a document reacting to it finds the new sizes.
  ComputeDeviceValues();
  if (m_document != nullptr) m_document->Notify(wpnReformat);
}

void TWPRTFSectionProps::EndUpdate() {
  // A surplus call is ignored; otherwise the counter would go negative and the next update would
  // not balance.
  if (m_updateNesting == 0) return;
  if (--m_updateNesting == 0 && m_pending) {
    m_pending = false;
    Changed();
  }
}

// dim1 and dim2 hold the upright sheet, and landscape only swaps how they are read. With 11906 and
// 16838 the width is 11906 upright and 16838 in landscape.
int TWPRTFSectionProps::PageWidth() const {
  const TValues& v = Src(wpsoPageSize).m_v;
  return v.landscape ? v.dim2 : v.dim1;
}

int TWPRTFSectionProps::PageHeight() const {
  const TValues& v = Src(wpsoPageSize).m_v;
  return v.landscape ? v.dim1 : v.dim2;
}

bool TWPRTFSectionProps::Landscape() const { return Src(wpsoPageSize).m_v.landscape; }

// Writes through the same mapping as PageWidth, so in landscape the width goes into dim2 and
// reading it back gives the value just set.
void TWPRTFSectionProps::SetPageWidth(int v) {
  TWPRTFSectionProps& d = Dst(wpsoPageSize);
  v = std::clamp(v, 0, kMaxPageLength);
  (d.m_v.landscape ? d.m_v.dim2 : d.m_v.dim1) = v;
  d.Changed();
}

void TWPRTFSectionProps::SetPageHeight(int v) {
  TWPRTFSectionProps& d = Dst(wpsoPageSize);
  v = std::clamp(v, 0, kMaxPageLength);
  (d.m_v.landscape ? d.m_v.dim1 : d.m_v.dim2) = v;
  d.Changed();
}

void TWPRTFSectionProps::SetLandscape(bool v) {
  TWPRTFSectionProps& d = Dst(wpsoPageSize);
  // The dimensions must not be swapped here, because the getters already do it.
  d.m_v.landscape = v;
  d.Changed();
}

// All margin setters share the wpsoMargins group, so one override bit decides for the six values
// together.
void TWPRTFSectionProps::SetLeftMargin(int v) {
  TWPRTFSectionProps& d = Dst(wpsoMargins);
  d.m_v.left = CapLength(v);
  d.Changed();
}
void TWPRTFSectionProps::SetRightMargin(int v) {
  TWPRTFSectionProps& d = Dst(wpsoMargins);
  d.m_v.right = CapLength(v);
  d.Changed();
}
void TWPRTFSectionProps::SetTopMargin(int v) {
  TWPRTFSectionProps& d = Dst(wpsoMargins);
  d.m_v.top = CapLength(v);
  d.Changed();
}
void TWPRTFSectionProps::SetBottomMargin(int v) {
  TWPRTFSectionProps& d = Dst(wpsoMargins);
  d.m_v.bottom = CapLength(v);
  d.Changed();
}
void TWPRTFSectionProps::SetMarginHeader(int v) {
  TWPRTFSectionProps& d = Dst(wpsoMargins);
  d.m_v.header = CapLength(v);
  d.Changed();
}
void TWPRTFSectionProps::SetMarginFooter(int v) {
  TWPRTFSectionProps& d = Dst(wpsoMargins);
  d.m_v.footer = CapLength(v);
  d.Changed();
}
void TWPRTFSectionProps::SetDefTabstop(int v) {
  TWPRTFSectionProps& d = Dst(wpsoDefTabstop);
  d.m_v.tabstop = CapLength(v);
  d.Changed();
}
void TWPRTFSectionProps::SetMarginMirror(bool v) {
  TWPRTFSectionProps& d = Dst(wpsoMarginMirror);
  d.m_v.mirror = v;
  d.Changed();
}
void TWPRTFSectionProps::SetPageNumberingMode(int v) {
  TWPRTFSectionProps& d = Dst(wpsoPageNumbering);
  d.m_v.numbering = static_cast<uint8_t>(v);
  d.Changed();
}

void TWPRTFSectionProps::SetPageSize(TWPPageSettings paper) {
  if (paper >= kPageSettingsCount) return;
  // A custom paper has no size of its own, so the current dimensions stay.
  if (paper != wp_Custom) {
    int width = 0, height = 0;
    PaperSizeTwips(paper, width, height);
    BeginUpdate();
    SetPageWidth(width);
    SetPageHeight(height);
    EndUpdate();
  }
  m_pageSize = paper;
}

// Drops all overrides and takes a snapshot of the page setup. A group that is overridden later
// thus starts from those values, not from zero.
void TWPRTFSectionProps::InitFromPageSetup() {
  m_select = 0;
  if (IsPageSetup()) return;
  m_v = m_fallback->m_v;
  Changed();
}

// Recomputes without notifying the document. If either number is zero or negative,
// ComputeDeviceValues ignores both.
void TWPRTFSectionProps::SetDeviceResolution(int horizontal, int vertical) {
  m_resX = horizontal;
  m_resY = vertical;
  ComputeDeviceValues();
}

// Reads through the getters, so inherited groups count with the fallback's values.
void TWPRTFSectionProps::ComputeDeviceValues() {
  int resX = m_resX;
  int resY = m_resY;
  if (resX <= 0 || resY <= 0) {
    const int fromTables = (m_document != nullptr && m_document->Props() != nullptr)
                               ? m_document->Props()->PrinterResolution()
                               : 600;
    resX = resY = fromTables > 0 ? fromTables : 600;
  }
  // In landscape the sheet is turned, so the axes trade resolutions: with 600 by 1200 dpi the page
  // width is scaled by 1200.
  if (Landscape()) std::swap(resX, resY);
  m_px.pageWidth = ToDevice(PageWidth(), resX);
  m_px.pageHeight = ToDevice(PageHeight(), resY);
  m_px.left = ToDevice(LeftMargin(), resX);
  m_px.right = ToDevice(RightMargin(), resX);
  m_px.top = ToDevice(TopMargin(), resY);
  m_px.bottom = ToDevice(BottomMargin(), resY);
  // The minimum distance applies to the device value only; the stored margin keeps what was set.
  m_px.header = ToDevice(std::max(MarginHeader(), kMinDeviceHeaderDistance), resY);
  m_px.footer = ToDevice(std::max(MarginFooter(), kMinDeviceHeaderDistance), resY);
  // Subtracts the rounded device values, so margins and printable area add up to exactly the page
  // size.
  m_printableWidth = m_px.pageWidth - m_px.left - m_px.right;
  m_printableHeight = m_px.pageHeight - m_px.top - m_px.bottom;
}

TWPRTFSectionProps::TTitlePage TWPRTFSectionProps::TitlePage() const {
  // An unknown setting is passed on to the fallback. The test against this ends the chain at the
  // page setup, which would otherwise call itself forever.
  if (m_titlePage != wptpUnknown || m_fallback == nullptr || m_fallback == this) return m_titlePage;
  return m_fallback->TitlePage();
}

// A page setup writes all value groups, a section only those it overrides, so reading the text
// back does not turn inherited groups into overrides.
std::string TWPRTFSectionProps::ToText() const {
  std::string out;
  const bool all = IsPageSetup();
  if (all || Overrides(wpsoPageSize)) {
    AddItem(out, "landscape", m_v.landscape ? 1 : 0);
    // Writes the upright dimensions rather than PageWidth and PageHeight, so they match the
    // separate landscape item.
    AddItem(out, "paperw", m_v.dim1);
    AddItem(out, "paperh", m_v.dim2);
  }
  if (all || Overrides(wpsoMargins)) {
    AddItem(out, "margr", m_v.right);
    AddItem(out, "margl", m_v.left);
    AddItem(out, "margt", m_v.top);
    AddItem(out, "margb", m_v.bottom);
    AddItem(out, "marg_header", m_v.header);
    AddItem(out, "marg_footer", m_v.footer);
  }
  if (all || Overrides(wpsoDefTabstop)) AddItem(out, "deftabstop", m_v.tabstop);
  if (all || Overrides(wpsoMarginMirror)) AddItem(out, "marginmirror", m_v.mirror ? 1 : 0);
  if (all || Overrides(wpsoPageNumbering)) AddItem(out, "pagenumberingmode", m_v.numbering);
  // The two flags are written only when set. Leaving them out changes nothing on reading, as
  // FromText touches only what it finds.
  if (Overrides(wpsoNewHeaders)) AddItem(out, "selectnewhdr", 1);
  if (Overrides(wpsoResetOutline)) AddItem(out, "resetoutlnum", 1);
  if (m_titlePage != wptpUnknown) AddItem(out, "titlepage", m_titlePage == wptpOn ? 1 : 0);
  return out;
}

// Stores straight into this object and calls Changed once at the end. Names match without regard
// to case, unknown ones are skipped, and the order of items does not matter to the page size.
void TWPRTFSectionProps::FromText(std::string_view text) {
  TWPItemScanner scanner(text);
  std::string name, value;
  long long number = 0;
  // Limits the number to 32 bits before the cast, so 5000000000 ends at the maximum length instead
  // of wrapping round.
  auto length = [&]() { return CapLength(static_cast<int>(std::clamp<long long>(number, INT32_MIN, INT32_MAX))); };
  auto page = [&]() { return std::max(0, length()); };
  while (scanner.Next(name, value, number) != TWPItemKind::None) {
    const std::string key = TrimBlanks(name);
    auto is = [&](std::string_view n) { return SameTextIgnoreCase(key, n); };
    uint32_t group = 0;
    if (is("landscape")) {
      m_v.landscape = number != 0;
      group = wpsoPageSize;
    } else if (is("paperw")) {
      m_v.dim1 = page();
      group = wpsoPageSize;
    } else if (is("paperh")) {
      m_v.dim2 = page();
      group = wpsoPageSize;
    } else if (is("margr")) {
      m_v.right = length();
      group = wpsoMargins;
    } else if (is("margl")) {
      m_v.left = length();
      group = wpsoMargins;
    } else if (is("margt")) {
      m_v.top = length();
      group = wpsoMargins;
    } else if (is("margb")) {
      m_v.bottom = length();
      group = wpsoMargins;
    } else if (is("marg_header")) {
      m_v.header = length();
      group = wpsoMargins;
    } else if (is("marg_footer")) {
      m_v.footer = length();
      group = wpsoMargins;
    } else if (is("deftabstop")) {
      m_v.tabstop = length();
      group = wpsoDefTabstop;
    } else if (is("marginmirror")) {
      m_v.mirror = number != 0;
      group = wpsoMarginMirror;
    } else if (is("pagenumberingmode")) {
      m_v.numbering = static_cast<uint8_t>(number);
      group = wpsoPageNumbering;
    } else if (is("selectnewhdr")) {
      // These flags have no value behind them, so the item switches the bit itself and group stays
      // 0.
      m_select = number != 0 ? (m_select | wpsoNewHeaders) : (m_select & ~wpsoNewHeaders);
    } else if (is("resetoutlnum")) {
      m_select = number != 0 ? (m_select | wpsoResetOutline) : (m_select & ~wpsoResetOutline);
    } else if (is("titlepage")) {
      m_titlePage = number != 0 ? wptpOn : wptpOff;
    }
    // Reading one value overrides its whole group: a lone "margl" also fixes the other margins at
    // what this object holds.
    m_select |= group;
  }
  Changed();
}

// ---------------------------------------------------------------- TTextHeader

TTextHeader::TTextHeader(TWPRTFDataCollection* document) : TWPRTFSectionProps(document, nullptr, 0) {
  SetSelect(wpsoPageSize | wpsoMargins | wpsoDefTabstop | wpsoMarginMirror | wpsoPageNumbering);
  // Only computes, without notifying, but it already calls Props() on the document, which must be
  // able to answer at this point; null is handled.
  ComputeDeviceValues();
}

// Changes only the defaults. The current page keeps its size until ResetToDefaults copies them
// over.
void TTextHeader::SetDefaultPageSize(TWPPageSettings paper) {
  if (paper >= kPageSettingsCount) return;
  if (paper != wp_Custom) {
    int width = 0, height = 0;
    PaperSizeTwips(paper, width, height);
    m_d.dim1 = width;
    m_d.dim2 = height;
  }
  m_defaultPageSize = paper;
}

void TTextHeader::ResetToDefaults(bool notify) {
  m_titlePage = wptpUnknown;
  // Leaves at least 100 twips between the margins: with 1440 on each side, dim1 becomes at least
  // 2980. The correction is made in the defaults and so lasts beyond this reset.
  m_d.dim1 = std::max(m_d.dim1, m_d.left + m_d.right + 100);
  m_d.dim2 = std::max(m_d.dim2, m_d.top + m_d.bottom + 100);
  // Mirroring and numbering mode are saved first, because copying the defaults overwrites the
  // whole set and these two must outlive a reset.
  const bool mirror = m_v.mirror;
  const uint8_t numbering = m_v.numbering;
  m_v = m_d;
  m_v.mirror = mirror;
  m_v.numbering = numbering;
  m_v.landscape = m_d.landscape;
  m_pageSize = m_defaultPageSize;
  m_defaultLanguage = 0;  // the next document says its own
  SetSelect(wpsoPageSize | wpsoMargins | wpsoDefTabstop | wpsoMarginMirror);
  if (notify) {
    Changed();
  } else {
    // Even a silent reset has to refresh the device values, or they would still describe the old
    // page.
    ComputeDeviceValues();
  }
}

// Copies current and default values but not the device resolution, so Changed recomputes the
// device values for this object's own output.
void TTextHeader::Assign(const TTextHeader& other) {
  if (&other == this) return;
  m_v = other.m_v;
  m_d = other.m_d;
  m_pageSize = other.m_pageSize;
  m_defaultPageSize = other.m_defaultPageSize;
  m_printHeaderFooterInMargins = other.m_printHeaderFooterInMargins;
  Changed();
}

}  // namespace zant
