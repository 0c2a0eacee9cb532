/*
 * Turns mouse presses, moves, double clicks and wheel turns into cursor placement, selections,
 * drags of pictures and table borders, and scrolling. Press tries its meanings in a fixed order
 * and leaves the result in m_border, m_object, m_selecting and m_pressed; Move and Release act on
 * that state, so they depend on the press before them. Points are in desktop pixels, which include
 * the scroll offset. When a selection is dragged out of the window, a timer keeps calling
 * AutoScrollStep, which scrolls and extends the selection without further mouse events.
 */
#include "WPMouse.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "WPEditorCore.h"
#include "WPUtf8.h"

namespace zant {

namespace {

// Qt reports a usual notch of a mouse wheel as an angle of 120.
constexpr int kWheelStep = 120;
// A notch of the wheel scrolls one line step.
constexpr int kWheelNotchPixels = kScrollLineStepY;
// Within this many pixels of the window's edge each move scrolls one step.
constexpr int kEdgeZone = 2;

bool IsPicture(const TWPTextObj* object) { return object != nullptr && object->ObjType() == wpobjImage; }

}  // namespace

// The timer is only set up here. AutoScroll starts it once the mouse leaves the window during a
// selection.
TWPMouse::TWPMouse(TWPEditorCore& core) : m_core(core) {
  m_scrollTimer.setInterval(kAutoScrollIntervalMs);
  m_scrollTimer.callOnTimeout([this] { AutoScrollStep(); });
}

// Moves the cursor to the text at a point and either drops the selection or extends it. False
// means that no paragraph was found there, and then the cursor and the selection are unchanged.
bool TWPMouse::PlaceAt(int x, int y, bool extend) {
  TWPPointPosition hit;
  if (!m_core.PositionAtDesktop(x, y, hit) || hit.Paragraph == nullptr) return false;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  m_core.UndoBreak();
  if (!extend) {
    const bool had = cursor.SelectionExists();
    cursor.HideSelection();
    cursor.GotoPosition(hit.Paragraph, hit.CharIndex);
    // Listeners are told only when a selection really went away, not at every plain click.
    if (had) m_core.Document().Notify(wpnSelectionChanged);
  } else {
    // The anchor is read before the cursor moves: without a selection, the old cursor position
    // becomes the fixed end.
    const TWPPosition anchor = cursor.SelectionExists() ? cursor.Anchor() : cursor.Position();
    cursor.GotoPosition(hit.Paragraph, hit.CharIndex);
    m_core.SelectFromAnchor(anchor);
  }
  m_core.Updates().Request(wpurCursor);
  return true;
}

void TWPMouse::Press(int x, int y, bool shift, bool ctrl) {
  // The layout is brought up to date first, because the hit tests below measure against it.
  m_core.ReformatNow();
  m_pressX = m_lastX = x;
  m_pressY = m_lastY = y;
  m_selecting = false;
  m_scrollCount = kAutoScrollStart;
  // A press soon after a double click at the same place is the third click: the paragraph.
  const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
  if (m_doubleClicked.isValid() && m_doubleClicked.elapsed() < kTripleClickMs && std::abs(x - m_doubleX) <= distance &&
      std::abs(y - m_doubleY) <= distance) {
    // The double click is used up, so a fourth press is an ordinary click again. As m_pressed is
    // not set, moving the mouse after the third click does not change the paragraph selection.
    m_doubleClicked.invalidate();
    SelectParagraphAt(x, y);
    return;
  }
  // The cell zone, table borders and pictures are tried before plain text, since a point on any of
  // them can also be resolved to a text position.
  if (PressInCellZone(x, y, ctrl)) {
    m_pressed = true;
    return;
  }
  if (m_core.EditingAllowed() && StartBorderDrag(x, y, ctrl)) {
    PlaceAt(x, y, false);
    m_pressed = true;
    return;
  }
  if (PressOnObject(x, y)) {
    m_pressed = true;
    return;
  }
  // Below the end of the text in the views without pages: the cursor goes to the text's end.
  if (m_core.LayoutMode() <= wplayShowManualPageBreaks && y >= m_core.DesktopHeight()) {
    m_core.UndoBreak();
    m_core.Cursor().HideSelection();
    TParagraph* last = m_core.ActiveText().LastPar()->LastDescendant();
    m_core.Cursor().GotoPosition(last, last->CharCount());
    m_core.Document().Notify(wpnSelectionChanged);
    m_core.Updates().Request(wpurCursor);
    return;
  }
  const bool guarded = m_guard.isValid() && m_guard.elapsed() < kClickGuardMs;
  // Within kClickGuardMs of a picture being selected, a press without Shift does not place the
  // cursor, so the picture stays selected.
  if (m_pictureClicked && guarded && !shift) {
    m_pressed = true;
    return;
  }
  m_pictureClicked = false;
  if (PlaceAt(x, y, shift)) m_pressed = true;
  // With Shift the selection has begun already, so the next move extends it without having to pass
  // the drag threshold.
  m_selecting = shift;
}

bool TWPMouse::PressInCellZone(int x, int y, bool ctrl) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  TWPPointPosition hit;
  if (cursor.Options().DisableSelection || !m_core.PositionAtDesktop(x, y, hit) ||
      hit.TableBorder != wpCellSelectZone || hit.BorderCell == nullptr)
    return false;
  // With Ctrl the cell joins a cell selection of the same table; a cell of another table starts anew.
  TParagraph* anchor = cursor.SelectionExists() ? cursor.Anchor().Paragraph : nullptr;
  TParagraph* anchorCell = anchor != nullptr ? anchor->Cell() : nullptr;
  const bool add = ctrl && anchorCell != nullptr && anchorCell->Table() == hit.BorderCell->Table();
  // Cells may hold nested paragraphs; the cursor needs the innermost first one, which has no
  // children.
  const auto firstText = [](TParagraph* cell) {
    while (cell->ChildPar() != nullptr) cell = cell->ChildPar();
    return cell;
  };
  m_core.UndoBreak();
  if (add && hit.BorderCell->Has(psSelected)) {
    // Ctrl on a marked cell takes it out: the others are marked anew.
    std::vector<TParagraph*> keep;
    // The marked cells are collected before HideSelection drops the selection they are read from.
    for (TParagraph* c = hit.BorderCell->Table()->FirstCell(); c != nullptr; c = c->NextCellInTable()) {
      if (c != hit.BorderCell && c->Has(psSelected)) keep.push_back(c);
    }
    cursor.HideSelection();
    for (size_t k = 0; k < keep.size(); ++k) {
      cursor.GotoPosition(firstText(keep[k]), 0);
      // The first cell starts a new selection and the later ones are added to it.
      cursor.SelectCell(k > 0);
    }
    // The clicked cell was the only marked one: nothing stays selected and the cursor is put into
    // it.
    if (keep.empty()) cursor.GotoPosition(firstText(hit.BorderCell), 0);
  } else {
    if (!add) cursor.HideSelection();
    cursor.GotoPosition(firstText(hit.BorderCell), 0);
    cursor.SelectCell(add);
  }
  m_selecting = false;
  m_core.Updates().Request(wpurCursor);
  m_core.Updates().Request(wpurRepaint);
  return true;
}

// Extends the ordinary hit test by pictures standing in a line. True only says that the point was
// resolved; callers must look at hit.Object to know whether there is a picture.
bool TWPMouse::PictureAt(int x, int y, TWPPointPosition& hit) {
  TWPTextObj* selected = m_core.Cursor().ActiveObject();
  if (!m_core.PositionAtDesktop(x, y, hit, selected)) return false;
  if (hit.Object != nullptr || hit.Paragraph == nullptr) return true;
  // A picture in the line: its character's place on the line, the handles of the selected one on it.
  for (int index : {hit.CharIndex, hit.CharIndex - 1}) {
    // The position found may lie on either side of the picture's character, so the character at
    // the position and the one before it are both tried.
    TWPTextObj* object = index >= 0 ? hit.Paragraph->ObjectAt(index) : nullptr;
    TWPRect start;
    TWPRect end;
    if (!IsPicture(object) || !m_core.CaretRectAt(hit.Paragraph, index, start) ||
        !m_core.CaretRectAt(hit.Paragraph, index + 1, end))
      continue;
    // Object sizes are in 1/1440 inch. At 96 pixels per inch and a zoom factor of 1, a height of
    // 1440 becomes 96 pixels.
    const double scale = m_core.DisplayResolution() * m_core.ZoomFactor() / 1440.0;
    // The picture stands on the bottom of the caret and reaches up by its height, but not above
    // the caret's top. Its width runs from the caret before it to the caret after it and is at
    // least one pixel.
    const TWPRect rect{start.Left, std::max(start.Top, start.Bottom - static_cast<int>(object->Height() * scale)),
                       std::max(end.Left, start.Left + 1), start.Bottom};
    if (object == selected) {
      const int half = kHandleSize / 2;
      const int cx = (rect.Left + rect.Right) / 2;
      const int cy = (rect.Top + rect.Bottom) / 2;
      // Handles are numbered clockwise from the top left corner: 0 is top left, 2 top right, 4
      // bottom right, 6 bottom left, and the odd ones are the middles of the sides. HoverCursor's
      // table relies on the same order.
      const int px[] = {rect.Left, cx, rect.Right, rect.Right, rect.Right, cx, rect.Left, rect.Left};
      const int py[] = {rect.Top, rect.Top, rect.Top, cy, rect.Bottom, rect.Bottom, rect.Bottom, cy};
      for (int k = 0; k < 8; ++k) {
        // Handles are tested before the picture's area because half of each reaches outside it.
        if (std::abs(x - px[k]) <= half && std::abs(y - py[k]) <= half) {
          hit.Object = object;
          hit.SizingHandle = k;
          return true;
        }
      }
    }
    if (x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom) {
      hit.Object = object;
      return true;
    }
  }
  return true;
}

// Three cases in order: a handle of the selected picture starts resizing, the selected picture
// itself starts a move, and another picture becomes selected. False lets Press go on to place the
// cursor.
bool TWPMouse::PressOnObject(int x, int y) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  TWPTextObj* selected = cursor.ActiveObject();
  TWPPointPosition hit;
  if (!PictureAt(x, y, hit)) return false;
  if (selected != nullptr && hit.Object == selected && hit.SizingHandle >= 0 && m_core.EditingAllowed()) {
    // A handle of the selected picture: its frame follows the mouse until the release.
    m_object = TObjectDrag{};
    m_object.Object = selected;
    m_object.Handle = hit.SizingHandle;
    m_object.PressX = x;
    m_object.PressY = y;
    const double scale = m_core.DisplayResolution() * m_core.ZoomFactor() / 1440.0;
    // The frame starts at 0,0 and holds only the picture's size in screen pixels, not its place on
    // the desktop.
    m_object.Start = TWPRect{0, 0, static_cast<int>(selected->Width() * scale), static_cast<int>(selected->Height() * scale)};
    m_object.Frame = m_object.Start;
    return true;
  }
  if (selected != nullptr && hit.Object == selected && CanMove(selected)) {
    // The selected picture itself: it moves with the mouse until the release.
    m_object = TObjectDrag{};
    m_object.Object = selected;
    m_object.PressX = x;
    m_object.PressY = y;
    return true;
  }
  if (!IsPicture(hit.Object) || !m_core.HasEditOption(TWPEditOption::wpObjectSelecting)) return false;
  m_core.UndoBreak();
  cursor.SelectObject(hit.Object);
  m_pictureClicked = true;
  // Starts the guard time in which Press and Move leave the new picture selection alone, so a
  // slight movement during the click does not turn it into a text selection.
  m_guard.start();
  m_core.Document().Notify(wpnSelectionChanged);
  m_core.Updates().Request(wpurCursor);
  m_core.Updates().Request(wpurRepaint);
  return true;
}

void TWPMouse::Move(int x, int y) {
  if (!m_pressed) return;
  m_lastX = x;
  m_lastY = y;
  if (m_border.Kind != 0) {
    const int at = m_border.Kind != kRowDrag ? x : y;
    // Equal bounds mean that the line is free. Otherwise it is held between them: with bounds of
    // 100 and 300, a mouse at 350 leaves the line at 300.
    m_border.Line = m_border.Lower == m_border.Upper ? at : std::clamp(at, m_border.Lower, m_border.Upper);
    m_core.Updates().Request(wpurRepaint);
    return;
  }
  if (m_object.Object != nullptr) {
    DragObject(x, y);
    return;
  }
  const int dx = std::abs(x - m_pressX);
  // The distance is measured from the press, not from the last move, so slow dragging adds up.
  // Once m_selecting is set the threshold no longer applies, and the selection can shrink back to
  // nothing.
  const int dy = std::abs(y - m_pressY);
  // A move of one pixel each way counts as none; two in either direction start the selection.
  if (!m_selecting && dx < kDragThreshold && dy < kDragThreshold) return;
  const bool guarded = m_guard.isValid() && m_guard.elapsed() < kClickGuardMs;
  if (m_pictureClicked && guarded) return;
  m_pictureClicked = false;
  m_selecting = true;
  AutoScroll(x, y);
  PlaceAt(x, y, true);
}

void TWPMouse::Release(int x, int y) {
  // The timer must stop first, or a step could still scroll and extend the selection after the
  // button is up.
  m_scrollTimer.stop();
  if (m_border.Kind != 0) {
    EndBorderDrag(x, y);
  } else if (m_object.Object != nullptr) {
    // The drag is brought to the release point before it ends, as that point may differ from the
    // last move.
    DragObject(x, y);
    EndObjectDrag();
  } else if (m_pressed && m_selecting) {
    PlaceAt(x, y, true);
  } else if (m_pressed && OneClickHyperlink && !m_pictureClicked) {
    // A plain click: Press has already put the cursor at the point, so the link is looked up at
    // the cursor.
    TWPRTFDataCursor& cursor = m_core.Cursor();
    std::string target;
    std::u16string text;
    if (HyperlinkAt(cursor.ActiveParagraph(), cursor.ActivePos(), target, text) && OnHyperlink) OnHyperlink(target, text);
  }
  m_pressed = false;
  m_selecting = false;
}

void TWPMouse::DoubleClick(int x, int y) {
  // The time and place are noted before any of the returns below, so a third click is recognised
  // whatever the double click did.
  m_doubleClicked.start();
  m_doubleX = x;
  m_doubleY = y;
  if (DoubleClickHeaderFooter(x, y)) return;
  TWPPointPosition hit;
  if (!PictureAt(x, y, hit) || hit.Paragraph == nullptr) return;
  if (IsPicture(hit.Object)) return;
  std::string target;
  std::u16string text;
  // A link is followed before the cursor is touched, so the selection stays as it was.
  if (HyperlinkAt(hit.Paragraph, hit.CharIndex, target, text) && OnHyperlink) {
    OnHyperlink(target, text);
    return;
  }
  // Beside a line (left of it): the paragraph; on a line: the word.
  if (!PlaceAt(x, y, false)) return;
  TWPRect caret;
  // The caret is now at the nearest text position. A point more than kDragThreshold to its left is
  // in the margin beside the line.
  if (!hit.Exact || (m_core.CaretRect(caret) && x < caret.Left - kDragThreshold)) {
    SelectParagraphAt(x, y);
    return;
  }
  TWPRTFDataCursor& cursor = m_core.Cursor();
  TWPPosition start = cursor.Position();
  TWPPosition end = start;
  WordLeft(start);
  // The word search may run into a neighbouring paragraph. Both ends are kept in the clicked
  // paragraph, at index 0 or at its end.
  if (start.Paragraph != end.Paragraph) start = {end.Paragraph, 0};
  WordRight(end);
  if (end.Paragraph != start.Paragraph) end = {start.Paragraph, start.Paragraph->CharCount()};
  if (end.Index > start.Index) {
    // The anchor is the word's start and the cursor its end, so extending with Shift afterwards
    // keeps the start fixed.
    cursor.SetAnchor(start.Paragraph, start.Index);
    cursor.GotoPosition(end.Paragraph, end.Index);
    cursor.ExtendSelection(end.Paragraph, end.Index);
    m_core.Document().Notify(wpnSelectionChanged);
  }
}

bool TWPMouse::SelectParagraphAt(int x, int y) {
  TWPPointPosition hit;
  if (!m_core.PositionAtDesktop(x, y, hit) || hit.Paragraph == nullptr) return false;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  m_core.UndoBreak();
  // Works as a switch: when exactly this paragraph is selected from its start to its end, the
  // selection is dropped and the cursor goes to the point instead.
  const bool already = cursor.SelectionExists(true) && cursor.SelStart() == TWPPosition{hit.Paragraph, 0} &&
                       cursor.SelEnd().Paragraph == hit.Paragraph && cursor.SelEnd().Index >= hit.Paragraph->CharCount();
  if (already) {
    cursor.HideSelection();
    cursor.GotoPosition(hit.Paragraph, hit.CharIndex);
  } else {
    cursor.SelectParagraph(hit.Paragraph);
  }
  m_core.Document().Notify(wpnSelectionChanged);
  m_core.Updates().Request(wpurCursor);
  return true;
}

bool TWPMouse::HyperlinkAt(TParagraph* paragraph, int index, std::string& target, std::u16string& text) {
  if (paragraph == nullptr) return false;
  // The nearest opening hyperlink before the point whose closing object lies after it.
  int open = -1;
  // A closing object before the point cancels the opening, so a point behind a link is not part of
  // it. An opening at index itself is not seen.
  for (int i = 0; i < index && i < paragraph->CharCount(); ++i) {
    const TWPTextObj* object = paragraph->ObjectAt(i);
    if (object == nullptr || object->ObjType() != wpobjHyperlink) continue;
    if ((object->ObjFlags() & wpobjfOpening) != 0) open = i;
    if ((object->ObjFlags() & wpobjfClosing) != 0) open = -1;
  }
  if (open < 0) return false;
  // The link's text ends at the next object of any kind, which is normally the closing one.
  int close = open + 1;
  while (close < paragraph->CharCount() && !paragraph->HasObjectAt(close)) ++close;
  text = std::u16string(paragraph->Text().substr(static_cast<size_t>(open + 1), static_cast<size_t>(close - open - 1)));
  const TWPTextObj* opening = paragraph->ObjectAt(open);
  target = opening->Source();
  // Without a stored target, or when the text is marked as the target, the visible text is used.
  // Links made while typing take this way.
  if (target.empty() || (opening->ObjFlags() & wpobjfSourceIsEnclosed) != 0) target = NarrowUtf8(text);
  return true;
}

// The checks follow the order of meaning under the mouse: handles, movable picture, other object,
// cell zone, table borders, link, plain text. The shape should agree with what Press would do at
// the same point.
Qt::CursorShape TWPMouse::HoverCursor(int x, int y) {
  // Beside the pages of the page views the mouse is an arrow.
  if (m_core.LayoutMode() > wplayShowManualPageBreaks) {
    const auto& pages = m_core.Arrangement().Pages();
    const bool onPage = std::any_of(pages.begin(), pages.end(), [&](const TWPDisplayPage& page) {
      return x >= page.Rect.Left && x < page.Rect.Right && y >= page.Rect.Top && y < page.Rect.Bottom;
    });
    if (!pages.empty() && !onPage) return Qt::ArrowCursor;
  }
  TWPPointPosition hit;
  if (!PictureAt(x, y, hit)) return Qt::IBeamCursor;
  if (hit.Object != nullptr && hit.SizingHandle >= 0) {
    static const Qt::CursorShape handles[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // The shapes stand in the order of the handle numbers: handle 2, the top right corner, gets
    // the rising diagonal. The mask keeps the index within the eight entries.
    return handles[hit.SizingHandle & 7];
  }
  if (hit.Object != nullptr && hit.Object == m_core.Cursor().ActiveObject() && CanMove(hit.Object))
    return Qt::SizeAllCursor;
  if (hit.Object != nullptr) return Qt::PointingHandCursor;
  if (hit.TableBorder == wpCellSelectZone && !m_core.Cursor().Options().DisableSelection) return Qt::UpArrowCursor;
  if ((hit.TableBorder == wpColumnBorder || hit.TableBorder == wpLeftTableBorder) &&
      m_core.HasEditOption(TWPEditOption::wpTableColumnResizing)) {
    // The left table border, or the right border of the last cell in a row, has a cell on one side
    // only and gets the plain horizontal shape. For the left border BorderCell is not read.
    const bool outer = hit.TableBorder == wpLeftTableBorder || hit.BorderCell->NextPar() == nullptr;
    return outer ? Qt::SizeHorCursor : Qt::SplitHCursor;
  }
  if (hit.TableBorder == wpRowBorder && m_core.HasEditOption(TWPEditOption::wpTableRowResizing))
    return Qt::SplitVCursor;
  std::string target;
  std::u16string text;
  if (HyperlinkAt(hit.Paragraph, hit.CharIndex, target, text)) return Qt::PointingHandCursor;
  return Qt::IBeamCursor;
}

void TWPMouse::Wheel(int angleDelta, bool ctrl) {
  if (ctrl) {
    if (angleDelta > 0) m_core.ZoomIn();
    if (angleDelta < 0) m_core.ZoomOut();
    return;
  }
  // While a button is held the wheel is ignored, so the view does not shift under a running
  // selection or drag.
  if (m_pressed || m_core.HasEditOption(TWPEditOption::wpNoVertScrolling) || angleDelta == 0) return;
  m_core.ReformatNow();
  // An angle of 120 gives 3 line steps and one of 40 gives 1. A positive angle, the wheel turned
  // away from the user, lowers the scroll position.
  const int notches = angleDelta * 3 / kWheelStep;
  // When SetScrollY returns false, the callback gets the direction instead: 1 for down, -1 for up.
  if (!m_core.SetScrollY(m_core.ScrollY() - notches * kWheelNotchPixels) && OnWheelAtEnd)
    OnWheelAtEnd(angleDelta < 0 ? 1 : -1);
}

// ------------------------------------------------------------------ automatic scrolling

void TWPMouse::AutoScroll(int x, int y) {
  if (m_core.HasEditOption(TWPEditOption::wpNoAutoScroll)) return;
  // The point is converted from desktop to window pixels, since the edges to compare with are
  // those of the visible part.
  const int vx = x - m_core.ScrollX();
  const int vy = y - m_core.ScrollY();
  const int width = m_core.ViewportWidth();
  const int height = m_core.ViewportHeight();
  m_scrollDx = vx < 0 ? -1 : (vx >= width ? 1 : 0);
  m_scrollDy = vy < 0 ? -1 : (vy >= height ? 1 : 0);
  // The timer is started only when it is not running, because starting a running QTimer begins its
  // interval anew, and steady mouse movement would hold the steps back.
  if (m_scrollDx != 0 || m_scrollDy != 0) {
    // Outside the window the view keeps scrolling by itself.
    if (!m_scrollTimer.isActive()) m_scrollTimer.start();
    return;
  }
  m_scrollTimer.stop();
  // Back inside the window the step size starts over, so the next time outside begins slowly
  // again.
  m_scrollCount = kAutoScrollStart;
  // Close to an edge: one step per move.
  m_scrollDx = vx <= kEdgeZone - 1 ? -1 : (vx > width - kEdgeZone ? 1 : 0);
  // With a height of 600, a vy of 0 or 1 scrolls up and 599 scrolls down.
  m_scrollDy = vy <= kEdgeZone - 1 ? -1 : (vy > height - kEdgeZone ? 1 : 0);
  if (m_scrollDx != 0 || m_scrollDy != 0) AutoScrollStep();
}

void TWPMouse::AutoScrollStep() {
  // Ends the scrolling by itself once the button is up or no direction is left, even if the timer
  // fires once more.
  if (!m_pressed || (m_scrollDx == 0 && m_scrollDy == 0)) {
    m_scrollTimer.stop();
    return;
  }
  // A step is n/800 of an inch, n growing with every step; from kAutoScrollInch on a whole inch.
  ++m_scrollCount;
  const int inch = m_core.DisplayResolution();
  // At 96 pixels per inch a count of 100 gives 12 pixels. A count of 5 would give 0, so the
  // minimum of 1 keeps the view moving.
  const int step = m_scrollCount >= kAutoScrollInch ? inch : std::max(1, m_scrollCount * inch / 800);
  const int oldX = m_core.ScrollX();
  const int oldY = m_core.ScrollY();
  if (m_scrollDy != 0) m_core.SetScrollY(oldY + m_scrollDy * step);
  if (m_scrollDx != 0) m_core.SetScrollX(oldX + m_scrollDx * step);
  // The point under the mouse moved with the view: the selection follows it.
  m_lastX += m_core.ScrollX() - oldX;
  // The distance really scrolled is added, not the wanted step, because the view may have stopped
  // at an end. The stored point thus stays under the resting mouse for the next step.
  m_lastY += m_core.ScrollY() - oldY;
  PlaceAt(m_lastX, m_lastY, true);
}

}  // namespace zant
