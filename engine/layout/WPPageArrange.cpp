// Page arrangement on the desktop, page frames, page-number labels and page-number texts.
#include "WPPageArrange.h"

#include <algorithm>
#include <cmath>

#include "WPPagination.h"
#include "WPRTEPaint.h"

namespace zant {

namespace {

// Turns the paginator's pages into zoomed rectangles on a scrollable desktop and paints the part
// in view. The display list has to be filled first, then arranged, then painted: arranging writes
// each entry's rectangle and text origin and the zoom factor, and painting uses them as they
// stand. After a change of settings, window size or page list the earlier steps must run again, or
// painting works with old geometry. Page-number texts are formed separately, from a number, a
// numbering mode and the field's command.
constexpr double kMinZoom = 0.001;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0xFF0000;  // red + green * 256 + blue * 65536
constexpr uint32_t kShadowDark = 21 + 21 * 256 + 21 * 65536;
constexpr uint32_t kShadowLight = 80 + 80 * 256 + 80 * 65536;

// The comparisons are strict, so rectangles that merely share an edge do not count as
// intersecting.
bool Intersects(const TWPRect& a, const TWPRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TWPRect Offset(const TWPRect& r, int dx, int dy) { return TWPRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// Greedy from the largest value down; the subtractive pairs stand in the table as parts of their
// own, so 1994 becomes M, CM, XC, IV. Zero and negative numbers give an empty string, which is why
// callers test for a positive number first.
std::string Roman(int number, bool upper) {
  static const struct {
    int Value;
    const char* Text;
  } kParts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},   {1, "I"}};
  std::string out;
  for (const auto& part : kParts) {
    while (number >= part.Value) {
      out += part.Text;
      number -= part.Value;
    }
  }
  if (!upper) {
    for (char& c : out) c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// a .. z, aa .. az, ba .. zz, then again from a: 702 values per cycle.
std::string Letters(int number, bool upper) {
  const char base = upper ? 'A' : 'a';
  // The 702 values are 26 single letters and 26 * 26 pairs. 27 gives n = 26 and rest 0, hence aa;
  // 702 gives rest 675, hence zz; 703 is a again. The number must be at least 1: 0 would give n =
  // -1 and the character before the base letter.
  const int n = (number - 1) % 702;
  if (n < 26) return std::string(1, static_cast<char>(base + n));
  const int rest = n - 26;
  return std::string{static_cast<char>(base + rest / 26), static_cast<char>(base + rest % 26)};
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

void TWPPageArrangement::SetViewOption(TWPArrangeViewOption option, bool on) {
  const uint32_t bit = 1u << option;
  ViewOptions = on ? (ViewOptions | bit) : (ViewOptions & ~bit);
}

// Rounds to the nearest pixel: 72 twips at 96 dpi are 4.8 and become 5.
int TWPPageArrangement::Px(int twips) const { return TWPRTFEngineBasis::MulDivRound(twips, Resolution, 1440); }

int TWPPageArrangement::BuildDisplayList(TWPPaginator& paginator, TWPRTFDataBlock& body) {
  m_pages.clear();
  TWPVirtPageList& list = paginator.Pages(body);
  for (int i = 0; i < list.Count(); ++i) {
    // Without a current page the single-page display falls back to all pages; a current page
    // beyond the last one leaves the list empty.
    if (SinglePageDisplay && CurrentPage > 0 && i + 1 != CurrentPage) continue;
    const TWPVirtPage& page = list.Page(i);
    TWPDisplayPage entry;
    entry.PageIndex = i + 1;
    entry.WidthTwips = page.WidthTwips;
    entry.HeightTwips = page.HeightTwips;
    entry.LeftTwips = page.LeftTwips;
    entry.RightTwips = page.RightTwips;
    entry.TopTwips = page.TopTwips;
    entry.BottomTwips = page.BottomTwips;
    entry.Width = Px(page.WidthTwips);
    entry.Height = Px(page.HeightTwips);
    entry.Left = Px(page.LeftTwips);
    entry.Right = Px(page.RightTwips);
    entry.Top = Px(page.TopTwips);
    entry.Bottom = Px(page.BottomTwips);
    const int resY = std::max(page.ResolutionY, 1);
    // Line positions are in the page's own layout resolution, so the used height goes through
    // twips to reach display pixels: 1200 units at 300 dpi are 5760 twips, or 384 pixels at 96
    // dpi.
    const int used = page.Lines.empty() ? 0 : std::max(0, page.MaxBottom - page.BodyTop);
    entry.TextHeight = Px(TWPRTFEngineBasis::MulDivRound(used, 1440, resY));
    entry.PaperColor = PageColor;
    // The entry does not own the page. The pointer holds only as long as the paginator's list
    // keeps that page, so the display list is rebuilt after a new pagination.
    entry.Source = &page;
    m_pages.push_back(entry);
  }
  return static_cast<int>(m_pages.size());
}

int TWPPageArrangement::ArrangePages() {
  const int mode = LayoutMode;
  // 1. Extents per mode.
  int wMax = 0;
  int hMax = 0;
  std::vector<std::pair<int, int>> extents;
  for (TWPDisplayPage& page : m_pages) {
    int w = page.Width;
    int h = page.Height;
    // The comparisons rely on the order of the layout modes: the further down the enum, the more
    // of the page is shown. Up to the page gap mode only the body is shown, the extended gap adds
    // the side margins, the shrunken layout takes its height from the page instead of the text,
    // and later modes show the whole page. A new mode must be inserted with this in mind.
    page.HideLeftRight = mode <= wplayPageGap;
    page.HideTopBottom = mode <= wplayShrunkenLayout;
    page.HeightFromText = mode <= wplayExtendedPageGap;
    if (mode <= wplayPageGap) {
      w = page.Width - page.Left - page.Right;
      h = page.TextHeight;
    } else if (mode == wplayExtendedPageGap) {
      h = page.TextHeight;
    } else if (mode == wplayShrunkenLayout) {
      h = page.Height - page.Top - page.Bottom;
    }
    w = std::max(w, 0);
    h = std::max(h, 0);
    extents.emplace_back(w, h);
    wMax = std::max(wMax, w);
    hMax = std::max(hMax, h);
  }
  // At least 1, because the zoom formulas divide by both, even for an empty list or pages without
  // text.
  const double W = std::max(wMax, 1);
  const double H = std::max(hMax, 1);

  // 2. Spacing in pixels.
  const int xo = Px(XOffset);
  int yo = (mode == wplayNormal || mode == wpWordWrapView) ? 0 : Px(YOffset);
  const int xb = Px(XBetween);
  const bool gapMode = mode == wplayPageGap || mode == wplayExtendedPageGap;
  int yb = gapMode ? Px(PageGapHeight) : Px(YBetween);
  if (HasViewOption(wpShowPageNRinGap)) {
    if (gapMode && yb < 19) yb = 19;
    if (!gapMode && yb < 32) yb = 22;
  }
  const double ww = WindowWidth;
  const double wh = WindowHeight;

  // 3. Columns.
  int k = mode == wplayFullLayout ? std::max(PageColumns, 1) : 1;
  if (mode == wpDualPageView) k = 2;
  const bool asManyAsFit = AutoZoom == wpAutoZoomAsManyAsPossibleInRow;
  if (asManyAsFit) k = 1;
  if (AutoZoom == wpAutoZoomAdjustColumnCount && mode >= wplayShrunkenLayout && mode <= wplayFullLayout) {
    // The gap between pages is not zoomed, the page is. With W = 816, a gap and offset of 5,
    // Zooming 50 and a window of 1600, the step is 413 and 1595 / 413 gives 3 columns.
    const double step = xb + W * Zooming / 100.0;
    k = std::max(1, step > 0 ? static_cast<int>((ww - xo) / step) : 1);
  }

  // 4. Zoom factor.
  double z = 1.0;
  const double zooming = Zooming > 0 ? Zooming / 100.0 : 1.0;
  if (mode == wpDualPageView) {
    // Solved so that two pages, the gap between them and the offset on both sides fill the window:
    // with W = 816, offsets and gap of 5 and a window of 800, z is 785 / 1632, about 0.48.
    z = (ww - 2.0 * xo - xb) / (2.0 * W);
    if (AutoZoom == wpAutoZoomFullPage) z = std::min(z, (wh - 2.0 * yo) / H);
  } else if (mode == wpThumbNailView) {
    const int tw = Px(ThumbnailWidth);
    const int th = Px(ThumbnailHeight);
    // The thumbnail box sets both columns and zoom. At 96 dpi the default box is 96 x 133 pixels;
    // a window of 800 holds 795 / 101 = 7 columns, and a page of 816 x 1056 gets the smaller of
    // 0.118 and 0.126, so it fits the box both ways. A window too narrow for one box fits a single
    // page instead.
    if (tw + xb <= ww && tw > 0) {
      k = std::max(1, static_cast<int>((ww - xo) / (xb + tw)));
      z = std::min(tw / W, th / H);
    } else {
      k = 1;
      z = std::min((ww - xo) / (xb + W), (wh - yo) / (yb + H));
    }
  } else if (mode == wplayFullLayout && AutoZoom == wpAutoZoomFullPage) {
    const int rows = 1;
    z = std::min((ww - 2.0 * xo) / W, (wh - 2.0 * yo) / (H * rows));
  } else if (AutoZoom == wpAutoZoomWidth) {
    z = (ww - 3.0 * xo) / ((xb + W) * k);
  } else if (AutoZoom == wpAutoZoomFullPage) {
    z = std::min((ww - 3.0 * xo) / ((xb + W) * k), (wh - yo) / ((yb + H) * k));
  } else {
    z = zooming;
  }
  // A window smaller than its offsets makes the formulas zero or negative. The negated test would
  // catch NaN as well, which z <= 0 lets through.
  if (!(z > 0)) z = kMinZoom;
  if (std::fabs(z - m_zoom) > 0.001 && OnChangeZooming) {
    // Stored before the call so that a handler asking for the zoom gets the new value. Column
    // count, rectangles and desktop size are still those of the previous arrangement at that
    // moment.
    m_zoom = z;
    OnChangeZooming(z);
  }
  m_zoom = z;
  m_columns = k;

  // 5. Placement.
  int left = xo;
  const double rowWidth = z * k * (xb + W);
  if (HasViewOption(wpCenterPaintPages) && rowWidth < ww) {
    left = static_cast<int>(std::lround((ww - rowWidth) / 2.0));
  }
  int x = left;
  int y = yo;
  int right = 0;
  int bottom = 0;
  int rowHeight = 0;
  int column = 0;
  // The first page goes to the right-hand column, as in a book. Starting with column 1 makes the
  // row full after that page, so the second page opens the next row on the left.
  if (mode == wpDualPageView && !DualPageStartsLeft) {
    column = 1;
    x = left + static_cast<int>(xb + z * W);
  }
  for (size_t i = 0; i < m_pages.size(); ++i) {
    TWPDisplayPage& page = m_pages[i];
    const int w = static_cast<int>(z * extents[i].first);
    const int h = static_cast<int>(z * extents[i].second);
    // These modes form one continuous column. Only the gap modes leave space between pages; manual
    // page breaks get a single pixel, and the others join without a seam.
    if (mode <= wplayExtendedPageGap) {
      page.Rect = TWPRect{left, y, left + w, y + h};
      y += h + (mode == wplayShowManualPageBreaks ? 1 : 0) + (gapMode ? yb : 0);
    } else {
      // When filling rows by width, the column test guarantees each row at least one page. Without
      // it a page wider than the window would move down a row before being placed.
      const bool full = asManyAsFit ? (column > 0 && x + w > ww) : column >= k;
      if (full) {
        x = left;
        y += rowHeight + yb;
        rowHeight = 0;
        column = 0;
      }
      page.Rect = TWPRect{x, y, x + w, y + h};
      // The next row starts below the tallest page of this one, so pages of different heights do
      // not overlap.
      rowHeight = std::max(rowHeight, h);
      // Columns advance by the widest page, not by this page's own width, which keeps them aligned
      // when sizes are mixed.
      x += static_cast<int>(xb + z * W);
      ++column;
    }
    // The text origin: where the page's top left corner would be with every margin shown.
    page.TextOffsetX = page.Rect.Left - (page.HideLeftRight ? static_cast<int>(z * page.Left) : 0);
    page.TextOffsetY = page.Rect.Top - (page.HideTopBottom ? static_cast<int>(z * page.Top) : 0);
    right = std::max(right, page.Rect.Right);
    bottom = std::max(bottom, page.Rect.Bottom);
  }
  m_desktopWidth = right + xo;
  m_desktopHeight = bottom + yo;
  if (mode <= wplayShowManualPageBreaks) m_desktopHeight += 20 * static_cast<int>(m_pages.size());
  return m_desktopHeight;
}

void TWPPageArrangement::PaintDesktop(IWPCanvas& canvas, IWPPlatform& platform, int width, int height, int scrollX,
                                      int scrollY, const TPaintContent& content) {
  // In desktop coordinates, like the page rectangles; everything drawn is shifted back by the
  // scroll position.
  const TWPRect visible{scrollX, scrollY, scrollX + width, scrollY + height};
  canvas.FillRect(TWPRect{0, 0, width, height}, DesktopColor);
  const int mode = LayoutMode;
  std::shared_ptr<IWPFont> labelFont;
  for (const TWPDisplayPage& page : m_pages) {
    // Frames, shadows and labels lie just outside the page.
    TWPRect reach = page.Rect;
    reach.Left -= 4;
    reach.Top -= 4;
    reach.Right += 4;
    // The selection frame reaches 4 pixels out and the number box ends 20 pixels below the page.
    // Anything drawn further out must enlarge this reach, or it vanishes while the page itself is
    // scrolled out of view.
    reach.Bottom += 24;
    if (!Intersects(reach, visible)) continue;
    const TWPRect rect = Offset(page.Rect, -scrollX, -scrollY);
    canvas.FillRect(rect, page.PaperColor);
    if (content) {
      const int originX = page.TextOffsetX - scrollX;
      const int originY = page.TextOffsetY - scrollY;
      // With hidden margins the origin lies outside the rectangle, and the clip keeps content in
      // the margins from spilling onto the desktop. It is lifted before the frame and shadow,
      // which lie outside it.
      canvas.SetClip(rect);
      // The order is the stacking order: each stage draws over the ones before it, so pictures
      // behind the text must precede the lines.
      for (TPaintStage stage : {TPaintStage::HeaderFooter, TPaintStage::PicturesBehind, TPaintStage::BeforeLines,
                                TPaintStage::Lines, TPaintStage::AfterLines, TPaintStage::Pictures}) {
        content(canvas, page, stage, originX, originY, m_zoom);
      }
      canvas.RestoreClip();
    }
    if (mode >= wplayShrunkenLayout) {
      canvas.DrawRect(TWPRect{rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1}, kBlack, 1,
                      TWPPenStyle::Solid);
      if (rect.Width() > 4 && rect.Height() > 4) {
        // A two-pixel shadow on the right and bottom.
        canvas.DrawLine(rect.Right + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 2, ButtonShadowColor, 1,
                        TWPPenStyle::Solid);
        canvas.DrawLine(rect.Left + 1, rect.Bottom + 1, rect.Right + 2, rect.Bottom + 1, ButtonShadowColor, 1,
                        TWPPenStyle::Solid);
        canvas.DrawLine(rect.Right + 2, rect.Top + 2, rect.Right + 2, rect.Bottom + 3, kShadowDark, 1,
                        TWPPenStyle::Solid);
        canvas.DrawLine(rect.Left + 2, rect.Bottom + 2, rect.Right + 3, rect.Bottom + 2, kShadowLight, 1,
                        TWPPenStyle::Solid);
      }
    } else if (mode == wplayPageGap || mode == wplayExtendedPageGap) {
      // The separators span the whole window, not just the page.
      canvas.DrawLine(0, rect.Top - 1, width, rect.Top - 1, kBlack, 1, TWPPenStyle::Solid);
      canvas.DrawLine(0, rect.Bottom, width, rect.Bottom, kBlack, 1, TWPPenStyle::Solid);
    }
    if (CurrentPage > 0 && page.PageIndex == CurrentPage) {
      canvas.DrawRect(TWPRect{rect.Left - 4, rect.Top - 4, rect.Right + 4, rect.Bottom + 4}, kBlue, 2,
                      TWPPenStyle::Solid);
    }
    if (HasViewOption(wpShowPageNRinGap) && mode > wplayShowManualPageBreaks) {
      std::string text;
      const bool gapMode = mode == wplayPageGap || mode == wplayExtendedPageGap;
      // The handler's text counts only if it returns true; otherwise the default replaces whatever
      // it wrote, such as "--- 3" in the gap modes and "3" elsewhere.
      if (!OnGetPageGapText || !OnGetPageGapText(page.PageIndex, text)) {
        text = (gapMode ? "--- " : "") + std::to_string(page.PageIndex);
      }
      // Created for the first label needed and shared by the remaining pages of this paint; its
      // size does not follow the zoom.
      if (!labelFont) {
        TWPFontRequest request;
        request.Name = "Tahoma";
        request.PixelHeight = 12;
        request.SizeHundredths = 900;
        request.Style = gapMode ? wpfsBold : 0;
        request.ResolutionX = request.ResolutionY = Resolution;
        labelFont = platform.CreateFont(request);
      }
      if (!labelFont) continue;
      const std::u16string wide = Widen(text);
      std::vector<int> advances(wide.size(), 0);
      if (!wide.empty()) labelFont->MeasureRun(wide.data(), static_cast<int>(wide.size()), advances.data());
      int textWidth = 0;
      for (int advance : advances) textWidth += advance;
      const TWPFontMetrics metrics = labelFont->Metrics();
      if (gapMode) {
        // Right-aligned, 7 pixels from the window's edge, whatever the page's width.
        const int x = width - 7 - textWidth;
        canvas.DrawTextRun(*labelFont, x, rect.Bottom + 3 + metrics.Ascent, wide.data(), static_cast<int>(wide.size()),
                           advances.data(), kBlack);
      } else {
        const int boxWidth = textWidth + 10;
        // Centered under the page with 5 pixels of padding on each side: text 20 wide under a page
        // from 100 to 500 gives a box of 30 starting at 285.
        const int boxLeft = rect.Left + (rect.Width() - boxWidth) / 2;
        const TWPRect box{boxLeft, rect.Bottom + 3, boxLeft + boxWidth, rect.Bottom + 3 + 17};
        canvas.FillRect(box, kWhite);
        canvas.DrawRect(box, kBlack, 1, TWPPenStyle::Solid);
        canvas.DrawTextRun(*labelFont, boxLeft + 5, box.Top + (17 - metrics.Height) / 2 + metrics.Ascent, wide.data(),
                           static_cast<int>(wide.size()), advances.data(), kBlack);
      }
    }
  }
}

std::string FormatPageNumber(int number, int numberingMode, std::string_view command) {
  // Roman numerals have no zero or negative values, so such numbers stay decimal.
  if (numberingMode == 2) return number > 0 ? Roman(number, false) : std::to_string(number);
  if (numberingMode == 3) return number > 0 ? Roman(number, true) : std::to_string(number);
  if (numberingMode != 0) return std::to_string(number);
  const auto has = [&](std::string_view word) { return command.find(word) != std::string_view::npos; };
  // Has to come before the Roman and letter forms, which need a positive number; only the dashes
  // are kept.
  if (number <= 0) return has("ArabicDash") ? "- " + std::to_string(number) + " -" : std::to_string(number);
  // The search is case-sensitive, since the case of the word selects the case of the result.
  if (has("ROMAN")) return Roman(number, true);
  if (has("roman")) return Roman(number, false);
  if (has("ArabicDash")) return "- " + std::to_string(number) + " -";
  if (has("alphabetic")) return Letters(number, false);
  if (has("ALPHABETIC")) return Letters(number, true);
  return std::to_string(number);
}

std::string PageNumberText(TWPRTFDataCollection& document, int number, std::string_view fieldName,
                           std::string_view command, int sectionId) {
  int mode = 0;
  // The field name is compared without regard to case, unlike the words of the command.
  if (EqualsNoCase(fieldName, "NumPages")) {
    mode = document.Header().PageNumberingMode();
  } else {
    mode = FindSectionProps(document, sectionId).PageNumberingMode();
  }
  return FormatPageNumber(number, mode, command);
}

}  // namespace zant
