// The editor's mouse: a click places the caret, Shift+click and dragging select (after a small threshold),
// double and triple clicks select the word and the paragraph, a click on a picture selects it and its
// handles resize it, table borders are dragged to new column widths and row heights, dragging past the
// window's edge scrolls with growing steps, the wheel scrolls. Points arrive in desktop pixels.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <string>

#include "Platform.h"
#include "WPRTEDefs.h"

namespace zant {

class TWPEditorCore;
class TParagraph;
class TWPTextObj;
struct TWPPointPosition;

// What a context request found under the mouse.
enum class TWPContextTarget { None, Text, Picture, WordHandled };

class TWPMouse {
 public:
  explicit TWPMouse(TWPEditorCore& core);

  void Press(int x, int y, bool shift, bool ctrl = false);
  void Move(int x, int y);
  void Release(int x, int y);
  void DoubleClick(int x, int y);
  // Wheel steps of 120 units; positive scrolls up.
  void Wheel(int angleDelta, bool ctrl);
  bool Dragging() const { return m_pressed; }
  // Whether the selection follows the mouse (the drag threshold was passed).
  bool Selecting() const { return m_selecting; }
  // The mouse cursor for a point under the hovering mouse.
  Qt::CursorShape HoverCursor(int x, int y);

  // A press shortly after a selected picture's click, or a small move, keeps the picture selected.
  static constexpr int kClickGuardMs = 300;
  // Moves smaller than this from the press (in both directions under it) start no selection.
  static constexpr int kDragThreshold = 2;
  // A click within the double-click time after a double click selects the paragraph.
  static constexpr int kTripleClickMs = 500;
  // The step of automatic scrolling, in 800ths of an inch, starts here and grows with each step.
  static constexpr int kAutoScrollStart = 100;
  static constexpr int kAutoScrollInch = 401;
  static constexpr int kAutoScrollIntervalMs = 25;
  // The side of a picture's handle in screen pixels.
  static constexpr int kHandleSize = 9;
  // A cell keeps at least this width (twips) when its border is dragged.
  static constexpr int kMinimumCellWidth = 180;
  // A row dragged lower than this (twips) loses its height settings.
  static constexpr int kMinimumRowHeight = 11;

  // Hyperlinks: a double click (a click too with OneClickHyperlink) gives the target and the text.
  bool OneClickHyperlink = false;
  std::function<void(const std::string& target, const std::u16string& text)> OnHyperlink;
  // The context request at a point: a picture there becomes the selected object; the word there is given
  // to OnMouseDownWord (its text and its first character's attribute value), which may change both and
  // returns whether it handled the request. The selection is kept otherwise.
  TWPContextTarget ContextMenu(int x, int y);
  std::function<bool(std::u16string& word, uint32_t& attr)> OnMouseDownWord;
  // A double click above or below a page's body on a page without that header or footer: whether to
  // create one and for which pages (the range proposed is all pages).
  bool CreateHeaderFooterOnDoubleClick = false;
  std::function<bool(bool footer, TWPPagePropertyRange& range)> OnClickCreateHeaderFooter;
  // The wheel at the end of its range: +1 down, -1 up.
  std::function<void(int direction)> OnWheelAtEnd;
  // The guide line of a table border drag (desktop pixels; vertical line when column): repaint request.
  bool BorderDragging() const { return m_border.Kind != 0; }
  int BorderLine() const { return m_border.Line; }
  bool BorderIsColumn() const { return m_border.Kind != kRowDrag; }
  // The frame of an object being resized (desktop pixels).
  bool ObjectDragging() const { return m_object.Object != nullptr; }
  TWPRect ObjectFrame() const { return m_object.Frame; }
  int AutoScrollCount() const { return m_scrollCount; }

 private:
  static constexpr int kColumnDrag = 1;
  static constexpr int kRowDrag = 2;
  static constexpr int kLeftBorderDrag = 3;  // the table's outer left edge
  struct TBorderDrag {
    int Kind = 0;  // one of the drags above
    TParagraph* Cell = nullptr;  // the cell left of a column border, the row above a row border
    int Start = 0;
    int Lower = 0;
    int Upper = 0;
    int Line = 0;
    bool Ctrl = false;
  };
  struct TObjectDrag {
    TWPTextObj* Object = nullptr;
    int Handle = -1;  // 0 top left, clockwise to 7 left; -1 the object is moved
    TWPRect Start;
    TWPRect Frame;
    int PressX = 0;
    int PressY = 0;
  };

  bool PlaceAt(int x, int y, bool extend);
  bool PressOnObject(int x, int y);
  // The hit test with the pictures in the lines and the selected one's handles.
  bool PictureAt(int x, int y, TWPPointPosition& hit);
  bool StartBorderDrag(int x, int y, bool ctrl);
  void EndBorderDrag(int x, int y);
  void ResizeColumn(TParagraph* cell, int twips, bool twoCellsOnly);
  void ResizeRow(TParagraph* row, int twips, bool ctrl);
  // The outer left edge moves the table (with Ctrl its right edge stays); the right edge changes its width.
  void MoveTableLeft(TParagraph* cell, int twips, bool ctrl);
  void ResizeTableWidth(TParagraph* cell, int twips, bool ctrl);
  bool PressInCellZone(int x, int y, bool ctrl);
  bool OfferWord(TParagraph& paragraph, int start, int end);
  bool DoubleClickHeaderFooter(int x, int y);
  void DragObject(int x, int y);
  // Whether the selected picture may be moved (while editing is allowed).
  bool CanMove(const TWPTextObj* object) const;
  void MoveObjectTo(TWPTextObj* object, int x, int y);
  void EndObjectDrag();
  int PixelsToTwips(int pixels) const;
  void AutoScroll(int x, int y);
  void AutoScrollStep();
  bool SelectParagraphAt(int x, int y);
  bool HyperlinkAt(TParagraph* paragraph, int index, std::string& target, std::u16string& text);

  TWPEditorCore& m_core;
  bool m_pressed = false;
  bool m_selecting = false;  // the selection follows the mouse
  int m_pressX = 0;
  int m_pressY = 0;
  int m_lastX = 0;  // desktop point of the last move
  int m_lastY = 0;
  bool m_pictureClicked = false;
  QElapsedTimer m_guard;  // started when a picture was selected by a click
  QElapsedTimer m_doubleClicked;
  int m_doubleX = 0;
  int m_doubleY = 0;
  TBorderDrag m_border;
  TObjectDrag m_object;
  QTimer m_scrollTimer;
  int m_scrollDx = 0;
  int m_scrollDy = 0;
  int m_scrollCount = kAutoScrollStart;
};

}  // namespace zant
