#include "WPMouse.h"

#include "WPEditorCore.h"

namespace zant {

namespace {

constexpr int kWheelStep = 120;
constexpr int kWheelLines = 3;

}  // namespace

bool TWPMouse::PlaceAt(int x, int y, bool extend) {
  TWPPointPosition hit;
  if (!m_core.PositionAtDesktop(x, y, hit) || hit.Paragraph == nullptr) return false;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  if (!extend) {
    const bool had = cursor.SelectionExists();
    cursor.HideSelection();
    cursor.GotoPosition(hit.Paragraph, hit.CharIndex);
    if (had) m_core.Document().Notify(wpnSelectionChanged);
  } else {
    const TWPPosition anchor = cursor.SelectionExists() ? cursor.Anchor() : cursor.Position();
    cursor.GotoPosition(hit.Paragraph, hit.CharIndex);
    const TWPPosition now = cursor.Position();
    if (now == anchor) {
      cursor.HideSelection();
    } else {
      cursor.SetAnchor(anchor.Paragraph, anchor.Index);
      cursor.ExtendSelection(now.Paragraph, now.Index);
    }
    m_core.Document().Notify(wpnSelectionChanged);
  }
  m_core.Updates().Request(wpurCursor);
  return true;
}

void TWPMouse::Press(int x, int y, bool shift) {
  m_core.ReformatNow();
  if (PlaceAt(x, y, shift)) m_dragging = true;
}

void TWPMouse::Move(int x, int y) {
  if (m_dragging) PlaceAt(x, y, true);
}

void TWPMouse::Release(int x, int y) {
  if (m_dragging) PlaceAt(x, y, true);
  m_dragging = false;
}

void TWPMouse::DoubleClick(int x, int y) {
  if (!PlaceAt(x, y, false)) return;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  TWPPosition start = cursor.Position();
  TWPPosition end = start;
  WordLeft(start);
  if (start.Paragraph != end.Paragraph) start = {end.Paragraph, 0};
  WordRight(end);
  if (end.Paragraph != start.Paragraph) end = {start.Paragraph, start.Paragraph->CharCount()};
  if (end.Index > start.Index) {
    cursor.SetAnchor(start.Paragraph, start.Index);
    cursor.GotoPosition(end.Paragraph, end.Index);
    cursor.ExtendSelection(end.Paragraph, end.Index);
    m_core.Document().Notify(wpnSelectionChanged);
  }
}

void TWPMouse::Wheel(int angleDelta, bool ctrl) {
  if (ctrl) {
    if (angleDelta > 0) m_core.ZoomIn();
    if (angleDelta < 0) m_core.ZoomOut();
    return;
  }
  const int lines = angleDelta * kWheelLines / kWheelStep;
  m_core.SetScrollY(m_core.ScrollY() - lines * kScrollLineStepY);
}

}  // namespace zant
