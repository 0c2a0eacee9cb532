// The editor core's view: view options, layout modes, zoom, word wrap, the page arrangement, scrolling,
// scroll bars, the page number and the caret's place on the desktop.
#include <algorithm>
#include <cmath>

#include "WPEditorCore.h"

namespace zant {

namespace {

// The enum value is a bit position, shifted here into a mask for m_editBoxModes.
constexpr uint32_t kWordWrapBit = 1u << TWPEditBoxMode::wpemLimitTextWidth;

}  // namespace

// The arrangement gets just the bits derived for it, while ScreenPainter hands the full set to the
// painter. Lines stay as they are, so no layout is asked for.
void TWPEditorCore::SetViewOptions(uint32_t options) {
  m_viewOptions = options;
  m_arrangement.ViewOptions = ArrangeViewBits(options);
  m_updates.Request(wpurArrange);
}

void TWPEditorCore::SetLayoutMode(TWPLayoutMode mode) {
  // Word wrap and the modes beyond wplayExtendedPageGap exclude each other. Here the new mode wins
  // and wrapping is switched off; in SetWordWrap wrapping wins and the mode falls back. The lines
  // were broken at the window's width, so they need a new layout.
  if (mode > wplayExtendedPageGap && WordWrap()) {
    m_editBoxModes &= ~kWordWrapBit;
    m_engine->ClearColumnWidth();
    m_mustReformat = true;
    m_document.Notify(wpnReformat);
  }
  m_arrangement.LayoutMode = mode;
  m_updates.Request(wpurArrange);
  if (OnChangeViewMode) OnChangeViewMode();
}

void TWPEditorCore::SetAutoZoom(TWPAutoZoom zoom) {
  // Leaving this mode resets the columns to 1; otherwise its last column count would stay in force
  // under the new mode.
  if (m_arrangement.AutoZoom == wpAutoZoomAdjustColumnCount && zoom != wpAutoZoomAdjustColumnCount) {
    m_arrangement.PageColumns = 1;
  }
  m_arrangement.AutoZoom = zoom;
  m_updates.Request(wpurArrange);
  if (OnChangeViewMode) OnChangeViewMode();
}

void TWPEditorCore::SetZooming(int percent) {
  percent = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent);
  m_arrangement.Zooming = percent;
  if (WordWrap()) {
    // The line width depends on the zoom.
    MarkAllForLayout();
  } else {
    m_updates.Request(wpurArrange);
  }
  if (OnChangeViewMode) OnChangeViewMode();
}

// Automatic zoom goes off first, so that the new percentage is the one in force. Both setters call
// OnChangeViewMode, so a listener hears of one step twice.
void TWPEditorCore::ZoomIn() {
  SetAutoZoom(wpAutoZoomOff);
  SetZooming(ZoomInStep(Zooming()));
}

void TWPEditorCore::ZoomOut() {
  SetAutoZoom(wpAutoZoomOff);
  SetZooming(ZoomOutStep(Zooming()));
}

void TWPEditorCore::SetPageColumns(int columns) {
  m_arrangement.PageColumns = std::max(columns, 1);
  m_updates.Request(wpurArrange);
}

void TWPEditorCore::SetOffsets(int xOffset, int yOffset, int xBetween, int yBetween) {
  m_arrangement.XOffset = xOffset;
  m_arrangement.YOffset = yOffset;
  m_arrangement.XBetween = xBetween;
  m_arrangement.YBetween = yBetween;
  m_updates.Request(wpurArrange);
}

void TWPEditorCore::SetColors(uint32_t paper, uint32_t desktop) {
  m_arrangement.PageColor = paper;
  m_arrangement.DesktopColor = desktop;
  m_updates.Request(wpurArrange);
}

void TWPEditorCore::SetEditBoxModes(uint32_t modes) {
  m_editBoxModes = modes;
  // Without wrapping, the width set for the window must not linger in the engine. With wrapping
  // on, ApplyWordWrapWidth supplies it.
  if (!WordWrap()) m_engine->ClearColumnWidth();
  MarkAllForLayout();
}

void TWPEditorCore::SetWordWrap(bool on) {
  if (on == WordWrap()) return;
  // Set directly instead of through SetLayoutMode, so OnChangeViewMode is called once, after both
  // the mode and the wrapping have changed.
  if (on && m_arrangement.LayoutMode > wplayExtendedPageGap) m_arrangement.LayoutMode = wplayNormal;
  SetEditBoxModes(on ? (m_editBoxModes | kWordWrapBit) : (m_editBoxModes & ~kWordWrapBit));
  if (OnChangeViewMode) OnChangeViewMode();
}

void TWPEditorCore::SetEditOptions(uint32_t options) {
  m_editOptions = options;
  // Both flags are overwritten from the options, so a value set on them directly lasts until the
  // next call. ClampScroll below then moves a direction that may no longer scroll back to 0.
  NoVertScrolling = HasEditOption(TWPEditOption::wpNoVertScrolling);
  NoHorzScrolling = HasEditOption(TWPEditOption::wpNoHorzScrolling);
  Cursor().Options().ObjectDeletion = HasEditOption(TWPEditOption::wpObjectDeletion);
  ClampScroll();
  m_updates.Request(wpurUndoStates);
}

void TWPEditorCore::SetResizing(int percent) {
  m_engine->SetFontScalePercent(percent <= 0 ? 100 : percent);
  MarkAllForLayout();
}

void TWPEditorCore::ApplyWordWrapWidth() {
  if (!WordWrap()) return;
  // Under the other automatic zooms the engine's column width is left alone; the width below is
  // worked out from the fixed percentage in Zooming.
  const TWPAutoZoom autoZoom = m_arrangement.AutoZoom;
  if (autoZoom != wpAutoZoomOff && autoZoom != wpAutoZoomAdjustColumnCount &&
      autoZoom != wpAutoZoomAsManyAsPossibleInRow) {
    return;
  }
  const double zoom = std::max(m_arrangement.Zooming, kMinZoomPercent) / 100.0;
  // Pixels are taken back to 100 % and then to twips, 1440 to the inch: a view 960 pixels wide at
  // 200 % and 96 dpi gives 960 / 2 * 1440 / 96 = 7200. The floor of 720 keeps lines at least half
  // an inch wide in a tiny window.
  const int twips = static_cast<int>(m_viewWidth / zoom * 1440.0 / std::max(m_arrangement.Resolution, 1));
  m_engine->SetColumnWidthTwips(std::max(twips, 720));
}

void TWPEditorCore::SetViewportSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == m_viewWidth && height == m_viewHeight) return;
  const bool widthChanged = width != m_viewWidth;
  m_viewWidth = width;
  m_viewHeight = height;
  m_arrangement.WindowWidth = width;
  m_arrangement.WindowHeight = height;
  // A new height leaves the line breaks alone, so just a changed width under word wrap needs a
  // layout; either change needs the pages arranged again.
  if (WordWrap() && widthChanged) {
    MarkAllForLayout();
  }
  m_updates.Request(wpurArrange);
}

// Pages come from m_pageSource when there is one, but zoom, window size and scroll position are
// this core's own. The order matters: build the list, correct the widths, place the pages, then
// clamp the scroll position to the desktop that results.
void TWPEditorCore::ArrangeNow() {
  TWPEditorCore& source = m_pageSource != nullptr ? *m_pageSource : *this;
  TWPRTFDataBlock* body = source.m_document.CheckHasBody();
  m_arrangement.WindowWidth = m_viewWidth;
  m_arrangement.WindowHeight = m_viewHeight;
  m_arrangement.BuildDisplayList(*source.m_paginator, *body);
  if (WordWrap() && m_engine->ColumnWidth() > 0) {
    // The page is as wide as the lines: the window's width.
    std::vector<TWPDisplayPage> pages = m_arrangement.Pages();
    for (TWPDisplayPage& page : pages) {
      // The margins are added to the text width: 7200 twips of text with 300 on each side makes a
      // page of 7800. Px then turns that into pixels for display.
      page.WidthTwips = m_engine->ColumnWidth() + page.LeftTwips + page.RightTwips;
      page.Width = m_arrangement.Px(page.WidthTwips);
    }
    m_arrangement.SetDisplayList(std::move(pages));
  }
  m_arrangement.ArrangePages();
  ++m_arrangeCount;
  ClampScroll();
  if (m_view != nullptr) m_view->ScrollBarsChanged();
}

// The zant:: prefix is needed because this member hides the free function of the same name. The
// view isn't told here, so a caller that needs a repaint asks for it.
void TWPEditorCore::ClampScroll() {
  bool clamped = false;
  if (!HasViewOption(TWPViewOption::wpInfiniteTextArea)) {
    m_scrollY = zant::ClampScroll(m_scrollY, DesktopHeight(), m_viewHeight, clamped);
  }
  m_scrollX = (NoHorzScrolling || WordWrap()) ? 0 : zant::ClampScroll(m_scrollX, DesktopWidth(), m_viewWidth, clamped);
  if (NoVertScrolling) m_scrollY = 0;
}

// The result says whether the position changed, and clamped whether the request was out of range;
// they are independent. Already at the top, a request for -20 returns false with clamped set to
// true.
bool TWPEditorCore::SetScrollY(int y, bool* clamped) {
  bool wasClamped = false;
  int value = y;
  if (NoVertScrolling) {
    value = 0;
    wasClamped = y != 0;
  } else if (HasViewOption(TWPViewOption::wpInfiniteTextArea)) {
    // An infinite text area has no lower end, so just negative values are held back.
    value = std::max(y, 0);
    wasClamped = value != y;
  } else {
    value = zant::ClampScroll(y, DesktopHeight(), m_viewHeight, wasClamped);
  }
  if (clamped != nullptr) *clamped = wasClamped;
  if (value == m_scrollY) return false;
  m_scrollY = value;
  AfterScroll();
  return true;
}

bool TWPEditorCore::SetScrollX(int x, bool* clamped) {
  bool wasClamped = false;
  int value = 0;
  if (NoHorzScrolling || WordWrap()) {
    wasClamped = x != 0;
  } else {
    value = zant::ClampScroll(x, DesktopWidth(), m_viewWidth, wasClamped);
  }
  if (clamped != nullptr) *clamped = wasClamped;
  if (value == m_scrollX) return false;
  m_scrollX = value;
  AfterScroll();
  return true;
}

void TWPEditorCore::AfterScroll() {
  if (m_view == nullptr) return;
  m_view->InvalidateView();
  m_view->ScrollBarsChanged();
  m_view->CaretChanged();
}

TWPScrollBarValues TWPEditorCore::HorizontalBar() const {
  int extent = DesktopWidth();
  if (WordWrap() || NoHorzScrolling) {
    extent = 0;
  } else if (m_arrangement.LayoutMode <= wplayExtendedPageGap) {
    // In these modes the empty border on both sides isn't worth scrolling to: a desktop of 1000
    // pixels with an offset of 20 counts as 960.
    extent -= 2 * m_arrangement.Px(m_arrangement.XOffset);
  }
  return ScaleScrollBar(std::max(extent, 0), m_viewWidth, m_scrollX);
}

TWPScrollBarValues TWPEditorCore::VerticalBar() const { return ScaleScrollBar(DesktopHeight(), m_viewHeight, m_scrollY); }

int TWPEditorCore::PageCount() {
  TWPEditorCore& source = m_pageSource != nullptr ? *m_pageSource : *this;
  return source.m_paginator->PageCount(*source.m_document.CheckHasBody());
}

// Returns a number counted from 0, or -1 when no page reaches into the view; PageIndex counts from
// 1, hence the subtractions.
int TWPEditorCore::PageNumber() const {
  const std::vector<TWPDisplayPage>& pages = m_arrangement.Pages();
  if (pages.empty()) return -1;
  if (m_arrangement.SinglePageDisplay) return std::max(m_arrangement.CurrentPage - 1, 0);
  const int top = m_scrollY;
  const int bottom = m_scrollY + m_viewHeight;
  // Pages stand in order from the top: the first one reaching into the view is found by bisection.
  auto first = std::partition_point(pages.begin(), pages.end(),
                                    [&](const TWPDisplayPage& page) { return page.Rect.Bottom <= top; });
  // The view can lie wholly in a gap between pages or past the last one.
  if (first == pages.end() || first->Rect.Top >= bottom) return -1;
  // A page chosen through SetPageNumber keeps its number while part of it is in view. Near the
  // document's end the scroll position may be clamped, leaving an earlier page at the top, and the
  // first visible page would then be the wrong answer.
  if (m_lastSetPage >= 0 && m_lastSetPage < static_cast<int>(pages.size())) {
    const TWPRect& rect = pages[static_cast<size_t>(m_lastSetPage)].Rect;
    if (rect.Bottom > top && rect.Top < bottom) return pages[static_cast<size_t>(m_lastSetPage)].PageIndex - 1;
  }
  return first->PageIndex - 1;
}

void TWPEditorCore::SetPageNumber(int page) {
  const std::vector<TWPDisplayPage>& pages = m_arrangement.Pages();
  if (m_arrangement.SinglePageDisplay) {
    const int count = PageCount();
    page = std::clamp(page, 0, std::max(count - 1, 0));
    // CurrentPage counts from 1. Changing it changes which page is displayed, so the pages are
    // arranged at once instead of scrolled.
    m_arrangement.CurrentPage = page + 1;
    ArrangeNow();
    if (m_view != nullptr) m_view->InvalidateView();
    return;
  }
  if (pages.empty()) return;
  page = std::clamp(page, 0, static_cast<int>(pages.size()) - 1);
  if (page == PageNumber()) return;
  // Stored before scrolling, so a PageNumber call made from the view's scroll callbacks can
  // already give the new page.
  m_lastSetPage = page;
  const TWPDisplayPage& target = pages[static_cast<size_t>(page)];
  const int y = (NoVertScrolling || DesktopHeight() < m_viewHeight) ? 0 : target.Rect.Top;
  SetScrollY(y);
  if (m_arrangement.ColumnCount() > 1 && !NoHorzScrolling && !WordWrap()) {
    SetScrollX(target.Rect.Left - m_arrangement.XOffset);
  }
  if (m_view != nullptr) m_view->InvalidateView();
}

bool TWPEditorCore::CaretRect(TWPRect& rect) {
  return CaretRectAt(Cursor().ActiveParagraph(), Cursor().ActivePos(), rect, Cursor().AtLineEnd());
}

// Fails while a layout is pending, because the stored lines no longer match the text, and for text
// outside this core's body. It also fails when the caret's page isn't among those displayed.
bool TWPEditorCore::CaretRectAt(TParagraph* paragraph, int index, TWPRect& rect, bool atLineEnd) {
  if (paragraph == nullptr || ReformatPending()) return false;
  TWPRTFDataBlock* block = paragraph->Block();
  if (block == nullptr || block != m_document.Body()) return false;
  TWPCaretPlace place;
  if (!m_positions->CaretPlace(*block, *paragraph, index, place, atLineEnd)) return false;
  const std::vector<TWPDisplayPage>& pages = m_arrangement.Pages();
  auto it = std::find_if(pages.begin(), pages.end(),
                         [&](const TWPDisplayPage& page) { return page.PageIndex - 1 == place.PageIndex; });
  if (it == pages.end()) return false;
  // Turns layout units into desktop pixels: zoom 1.5 at 96 dpi over a layout resolution of 1440
  // gives 0.1, so 1000 units become 100 pixels. The max avoids dividing by zero.
  const double scale = m_arrangement.Zoom() * m_arrangement.Resolution / std::max(m_engine->ResolutionX(), 1);
  rect.Left = it->TextOffsetX + static_cast<int>(std::floor(place.Rect.Left * scale));
  rect.Top = it->TextOffsetY + static_cast<int>(std::floor(place.Rect.Top * scale));
  rect.Right = rect.Left + std::max(1, static_cast<int>(std::lround(scale)));
  rect.Right = std::max(rect.Right, rect.Left + 1);
  // Top is rounded down and bottom up, so the caret covers its line's fractions: 10.4 to 22.3
  // becomes 10 to 23.
  rect.Bottom = it->TextOffsetY + static_cast<int>(std::ceil(place.Rect.Bottom * scale));
  return true;
}

void TWPEditorCore::ScrollCursorIntoView() {
  TWPRect caret;
  if (!CaretRect(caret)) return;
  constexpr int kMargin = 8;
  // The top is tested first, so a caret taller than the view shows its upper end. With a view of
  // 600 pixels at scroll 0, a caret bottom of 650 scrolls to 650 - 600 + 8 = 58. The setters clamp
  // whatever the margin pushes out of range.
  if (caret.Top < m_scrollY) {
    SetScrollY(caret.Top - kMargin);
  } else if (caret.Bottom > m_scrollY + m_viewHeight) {
    SetScrollY(caret.Bottom - m_viewHeight + kMargin);
  }
  if (caret.Left < m_scrollX) {
    SetScrollX(caret.Left - kMargin);
  } else if (caret.Right > m_scrollX + m_viewWidth) {
    SetScrollX(caret.Right - m_viewWidth + kMargin);
  }
}

bool TWPEditorCore::PositionAtDesktop(int x, int y, TWPPointPosition& result, const TWPTextObj* selectedObject) {
  // The pages' lines name paragraphs: a pending change is laid out first, so that none of them is gone.
  if (ReformatPending()) ReformatNow();
  const std::vector<TWPDisplayPage>& pages = m_arrangement.Pages();
  if (pages.empty()) return false;
  // The page under the point, else the nearest page in the same row or column.
  const TWPDisplayPage* best = nullptr;
  // Squared distances outgrow 32 bits on a long desktop: 50000 squared is 2.5 billion.
  long long bestDistance = 0;
  for (const TWPDisplayPage& page : pages) {
    const long long dx = x < page.Rect.Left ? page.Rect.Left - x : (x > page.Rect.Right ? x - page.Rect.Right : 0);
    const long long dy = y < page.Rect.Top ? page.Rect.Top - y : (y > page.Rect.Bottom ? y - page.Rect.Bottom : 0);
    const long long distance = dx * dx + dy * dy;
    // The strict comparison lets the earlier page win when two are equally near.
    if (best == nullptr || distance < bestDistance) {
      best = &page;
      bestDistance = distance;
    }
    if (distance == 0) break;
  }
  // Right and bottom lie just outside the page, hence the - 1. For a page from 100 to 500, x = 40
  // becomes 100 and x = 500 becomes 499. std::clamp needs each page to be at least one pixel wide
  // and high.
  const int px = std::clamp(x, best->Rect.Left, best->Rect.Right - 1);
  const int py = std::clamp(y, best->Rect.Top, best->Rect.Bottom - 1);
  return m_positions->PositionAtDisplayPoint(*best, px, py, m_arrangement.Zoom(), m_arrangement.Resolution, result,
                                             false, selectedObject);
}

// With a page source the painter belongs to that other core, so its options may hold another
// view's settings. Call this before each painting on the screen, not once in advance.
TWPPagePainter& TWPEditorCore::ScreenPainter() {
  TWPPagePainter& painter = m_pageSource != nullptr ? *m_pageSource->m_painter : *m_painter;
  TWPPagePaintOptions& options = painter.Options;
  options.ViewOptions = m_viewOptions;
  options.Printing = false;
  options.HasFocus = m_view != nullptr && m_view->ViewHasFocus();
  options.EditedBlock = m_document.HasActiveText() ? m_document.ActiveText() : nullptr;
  const bool hide = HasViewOption(TWPViewOption::wpHideSelection) ||
                    (HasViewOption(TWPViewOption::wpHideSelectionNonFocussed) && !options.HasFocus);
  // The painter gets a pointer to the live cursor, not a copy of the selection. With a page source
  // the text shown is another core's, so this core's selection and edited block don't apply to it.
  options.Selection = hide || m_pageSource != nullptr ? nullptr : &Cursor();
  if (m_pageSource != nullptr) options.EditedBlock = nullptr;
  return painter;
}

}  // namespace zant
