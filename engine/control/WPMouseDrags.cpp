// Dragging table borders to new column widths and row heights, and resizing the selected picture on its
// handles; each change is one undo step and lays out only its table or paragraph.
#include <algorithm>
#include <cmath>

#include "WPAttrCodes.h"
#include "WPEditRecorder.h"
#include "WPEditorCore.h"
#include "WPLayoutTypes.h"
#include "WPMouse.h"

namespace zant {

namespace {

// Turns finished mouse drags into changed table attributes, picture sizes and picture places. A
// border drag begins in StartBorderDrag, which fills m_border with the cell, the start pixel and
// the limits; EndBorderDrag empties it, converts the distance to twips and hands it to the resize
// method for that kind of border. An object drag lives in m_object: DragObject changes just the
// frame, and EndObjectDrag applies the result to the object. Undo state is recorded ahead of the
// change it covers, so that order must be kept in new code.
constexpr int kTwipsPerInch = 1440;

// The laid-out width of a cell in twips, else its stored width.
int CellWidth(TParagraph& cell) {
  // The laid-out width comes first because the drag starts from what the user sees, which can
  // differ from the stored value. A cell with neither gives 0.
  if (const TWPParLayout* layout = ParLayout(cell); layout != nullptr && layout->Frame.Width > 0)
    return layout->Frame.Width;
  return cell.GetAttr(WPAT_COLWIDTH, 0);
}

// Call it before the first SetAttr or DeleteAttr, while the paragraph still holds the values that
// undo must bring back.
void RecordAttrs(TParagraph* paragraph) { RecordUndoFor(paragraph, wpuParAttrs); }

int RowWidth(TParagraph& row) {
  int width = 0;
  for (TParagraph* c = row.ChildPar(); c != nullptr; c = c->NextPar()) width += CellWidth(*c);
  return width;
}

// The table's width: its set width, else the widest of its rows.
int TableWidth(TParagraph& table) {
  // A stored width of 0 counts as not set, and the rows are measured instead.
  int width = table.GetAttr(WPAT_BoxWidth, 0);
  if (width > 0) return width;
  for (TParagraph* r = table.ChildPar(); r != nullptr; r = r->NextPar()) {
    if (r->IsRow()) width = std::max(width, RowWidth(*r));
  }
  return width;
}

void SetCellWidth(TParagraph* cell, int width) {
  RecordAttrs(cell);
  cell->SetAttr(WPAT_COLWIDTH, width);
  // The other width attribute goes, so that the fixed width just stored is the one left on the
  // cell.
  cell->DeleteAttr(WPAT_COLWIDTH_PC);
  cell->Include(psMustReformat);
}

// Every row fitted to a new width: its cells scaled in proportion (the last takes the rounding rest), or
// the last cell taking up the difference. A row that would get a cell of no width stays as it is.
void FitRows(TParagraph& table, int width, bool scale) {
  for (TParagraph* row = table.ChildPar(); row != nullptr; row = row->NextPar()) {
    // Children that are not rows, and rows without cells, give no last cell and are skipped.
    TParagraph* last = row->IsRow() && row->ChildPar() != nullptr ? row->ChildPar()->LastSibling() : nullptr;
    if (last == nullptr) continue;
    const int total = RowWidth(*row);
    const int others = total - CellWidth(*last);
    // A total of 0 would be a division by zero below. Without scaling, a row whose other cells
    // already fill the new width has nothing left for its last cell.
    if (total <= 0 || (!scale && width - others <= 0)) continue;
    // The widths are worked out in full before one is stored, so a row is either changed as a
    // whole or not at all.
    std::vector<int> widths;
    int used = 0;
    for (TParagraph* c = row->ChildPar(); c != last; c = c->NextPar()) {
      // Three cells of 1000 scaled to 2000 give 667 and 667, and the last gets the remaining 666,
      // so the sum is exact. Without scaling, a new width of 3500 leaves 1000 and 1000 and makes
      // the last 1500.
      const int w = scale ? static_cast<int>(std::lround(static_cast<double>(CellWidth(*c)) * width / total)) : CellWidth(*c);
      widths.push_back(w);
      used += w;
    }
    widths.push_back(width - used);
    if (std::any_of(widths.begin(), widths.end(), [](int w) { return w <= 0; })) continue;
    size_t k = 0;
    for (TParagraph* c = row->ChildPar(); c != nullptr; c = c->NextPar()) SetCellWidth(c, widths[k++]);
  }
}


}  // namespace

int TWPMouse::PixelsToTwips(int pixels) const {
  // With a resolution of 96 and a zoom of 1, 10 pixels are 14400 / 96 = 150 twips. The lower bound
  // of 1 keeps the division away from zero.
  const double perInch = m_core.DisplayResolution() * m_core.ZoomFactor();
  return static_cast<int>(std::lround(pixels * kTwipsPerInch / std::max(perInch, 1.0)));
}

bool TWPMouse::StartBorderDrag(int x, int y, bool ctrl) {
  if (!m_core.HasEditOption(TWPEditOption::wpTableResizing)) return false;
  TWPPointPosition hit;
  if (!m_core.PositionAtDesktop(x, y, hit) || hit.BorderCell == nullptr) return false;
  if (hit.TableBorder == wpCellSelectZone) return false;
  // Whatever is not a row border is dragged sideways, the table's left edge included.
  const bool column = hit.TableBorder != wpRowBorder;
  if (column ? !m_core.HasEditOption(TWPEditOption::wpTableColumnResizing)
             : !m_core.HasEditOption(TWPEditOption::wpTableRowResizing))
    return false;
  m_border = TBorderDrag{};
  m_border.Kind = hit.TableBorder == wpLeftTableBorder ? kLeftBorderDrag : (column ? kColumnDrag : kRowDrag);
  m_border.Cell = hit.BorderCell;
  m_border.Start = column ? x : y;
  m_border.Line = m_border.Start;
  m_border.Ctrl = ctrl;
  // Equal limits mean that EndBorderDrag does not clamp. Only a border between two cells gets
  // limits of its own.
  m_border.Lower = m_border.Upper = 0;
  if (m_border.Kind == kColumnDrag && hit.BorderCell->NextPar() != nullptr) {
    // Both cells keep their smallest width.
    const double toPixels = m_core.DisplayResolution() * m_core.ZoomFactor() / kTwipsPerInch;
    // At 96 pixels per inch and a zoom of 1, cells of 1180 and 490 twips have 1000 and 310 to
    // give, so the border may go 66 pixels left and 20 right. The cast drops the fraction, which
    // keeps the limit on the near side of the minimum.
    const int room = CellWidth(*hit.BorderCell) - kMinimumCellWidth;
    const int nextRoom = CellWidth(*hit.BorderCell->NextPar()) - kMinimumCellWidth;
    m_border.Lower = x - static_cast<int>(std::max(room, 0) * toPixels);
    m_border.Upper = x + static_cast<int>(std::max(nextRoom, 0) * toPixels);
  }
  return true;
}

void TWPMouse::EndBorderDrag(int x, int y) {
  // The state is copied and cleared first, so the guide line disappears with the repaint even when
  // one of the early returns below is taken.
  const TBorderDrag drag = m_border;
  m_border = TBorderDrag{};
  m_core.Updates().Request(wpurRepaint);
  if (!m_core.EditingAllowed()) return;
  int at = drag.Kind != kRowDrag ? x : y;
  if (drag.Lower != drag.Upper) at = std::clamp(at, drag.Lower, drag.Upper);
  const int twips = PixelsToTwips(at - drag.Start);
  // A click on a border without real movement ends here, before an undo step is begun.
  if (twips == 0) return;
  m_core.UndoBreak();
  m_core.TableEdit([&] {
    TWPUndoGroup group(&m_core.Document());
    if (drag.Kind == kLeftBorderDrag) {
      MoveTableLeft(drag.Cell, twips, drag.Ctrl);
    } else if (drag.Kind == kColumnDrag && drag.Cell->NextPar() == nullptr) {
      ResizeTableWidth(drag.Cell, twips, drag.Ctrl);
    } else if (drag.Kind == kColumnDrag) {
      ResizeColumn(drag.Cell, twips,
                   drag.Ctrl || m_core.HasEditOption(TWPEditOption::wpTableOneCellResizing));
    } else {
      ResizeRow(drag.Cell, twips, drag.Ctrl);
    }
    return true;
  });
  m_core.UndoBreak();
}

void TWPMouse::ResizeColumn(TParagraph* cell, int twips, bool twoCellsOnly) {
  TParagraph* row = cell->ParentPar();
  TParagraph* table = row != nullptr ? row->ParentPar() : nullptr;
  if (table == nullptr) return;
  // The column is found by its position among the siblings, which is why only rows with the same
  // number of cells take part.
  const int index = cell->IndexInSiblings();
  const int cells = row->ChildCount();
  // The column's cells in every row of as many cells, or this row's two cells only.
  std::vector<TParagraph*> rows;
  if (twoCellsOnly) {
    rows.push_back(row);
  } else {
    for (TParagraph* r = table->ChildPar(); r != nullptr; r = r->NextPar()) {
      if (r->IsRow() && r->ChildCount() == cells) rows.push_back(r);
    }
  }
  for (TParagraph* r : rows) {
    TParagraph* left = r->ChildAt(index);
    if (left == nullptr) continue;
    TParagraph* right = left->NextPar();
    // The right cell loses what the left one gains, so the row keeps its total: 1000 and 800 moved
    // by 150 become 1150 and 650. Each row is checked with its own widths, so one can be skipped
    // while others change.
    const int width = CellWidth(*left) + twips;
    const int next = right != nullptr ? CellWidth(*right) - twips : 1;
    // A width of 0 or less is not made.
    if (width <= 0 || next <= 0) continue;
    SetCellWidth(left, width);
    if (right != nullptr) SetCellWidth(right, next);
  }
}

// ------------------------------------------------------------------ the table's outer borders

void TWPMouse::MoveTableLeft(TParagraph* cell, int twips, bool ctrl) {
  TParagraph* table = cell->Table();
  if (table == nullptr) return;
  // With Ctrl the right edge stays where it is: the cells shrink or grow by the move.
  const int width = TableWidth(*table) - twips;
  // Checked before anything is recorded, so a refused drag leaves the table as it was.
  if (ctrl && width <= 0) return;
  RecordAttrs(table);
  table->SetAttr(WPAT_BoxMarginLeft, table->GetAttr(WPAT_BoxMarginLeft, 0) + twips);
  table->Include(psMustReformat);
  // Without Ctrl only the margin changes; the width stays and both edges move together.
  if (!ctrl) return;
  // A table without a set width does not get one here; its cells alone carry the new size.
  if (table->GetAttr(WPAT_BoxWidth, 0) > 0) table->SetAttr(WPAT_BoxWidth, width);
  FitRows(*table, width, true);
}

void TWPMouse::ResizeTableWidth(TParagraph* cell, int twips, bool ctrl) {
  TParagraph* table = cell->Table();
  if (table == nullptr) return;
  const int width = TableWidth(*table) + twips;
  if (width <= 0) return;
  RecordAttrs(table);
  if (table->GetAttr(WPAT_BoxWidth, 0) > 0) table->SetAttr(WPAT_BoxWidth, width);
  table->Include(psMustReformat);
  // Ctrl chooses how the change is shared. Three cells of 1000 widened by 600 become 1200 each
  // with it; without it the last one becomes 1600.
  FitRows(*table, width, ctrl);
}

void TWPMouse::ResizeRow(TParagraph* row, int twips, bool ctrl) {
  const TWPParLayout* layout = ParLayout(*row);
  // The distance is added to the height on screen, which content may have made larger than the
  // stored minimum.
  const int height = (layout != nullptr ? layout->Height : row->GetAttr(WPAT_BoxMinHeight, 0)) + twips;
  RecordAttrs(row);
  row->Include(psMustReformat);
  if (height < kMinimumRowHeight) {
    row->DeleteAttr(WPAT_BoxMinHeight);
    row->DeleteAttr(WPAT_BoxMaxHeight);
    return;
  }
  const bool ignoreMin = m_core.Engine().HasOptionEx(wpfIgnoreMinimumRowheight);
  const bool ignoreMax = m_core.Engine().HasOptionEx(wpfIgnoreMaximumRowheight);
  // When the engine ignores just one of the two limits, the height is stored in the other. In the
  // remaining cases the minimum is set, and Ctrl sets the maximum to the same value, which fixes
  // the height.
  if (ignoreMin && !ignoreMax) {
    row->DeleteAttr(WPAT_BoxMinHeight);
    row->SetAttr(WPAT_BoxMaxHeight, height);
  } else if (ignoreMax && !ignoreMin) {
    row->SetAttr(WPAT_BoxMinHeight, height);
    row->DeleteAttr(WPAT_BoxMaxHeight);
  } else {
    row->SetAttr(WPAT_BoxMinHeight, height);
    if (ctrl) {
      row->SetAttr(WPAT_BoxMaxHeight, height);
    } else {
      row->DeleteAttr(WPAT_BoxMaxHeight);
    }
  }
}

// ------------------------------------------------------------------ pictures

void TWPMouse::DragObject(int x, int y) {
  // The frame grows and shrinks on the handle's sides (0 top left, clockwise to 7 left).
  const int dx = x - m_object.PressX;
  const int dy = y - m_object.PressY;
  const int handle = m_object.Handle;
  // Each move starts again from the frame at the press, so rounding or clamping in earlier moves
  // does not add up.
  TWPRect frame = m_object.Start;
  if (handle < 0) frame = TWPRect{frame.Left + dx, frame.Top + dy, frame.Right + dx, frame.Bottom + dy};
  if (handle == 2 || handle == 3 || handle == 4) frame.Right += dx;
  if (handle == 0 || handle == 6 || handle == 7) frame.Left += dx;
  if (handle == 4 || handle == 5 || handle == 6) frame.Bottom += dy;
  if (handle == 0 || handle == 1 || handle == 2) frame.Top += dy;
  // The frame keeps at least one pixel each way, so EndObjectDrag gets a positive width and
  // height.
  frame.Right = std::max(frame.Right, frame.Left + 1);
  frame.Bottom = std::max(frame.Bottom, frame.Top + 1);
  m_object.Frame = frame;
  m_core.Updates().Request(wpurRepaint);
}

void TWPMouse::EndObjectDrag() {
  const TObjectDrag drag = m_object;
  m_object = TObjectDrag{};
  TWPTextObj* object = drag.Object;
  if (!m_core.EditingAllowed() || object->Paragraph() == nullptr) return;
  if (drag.Handle < 0 && (object->ObjFlags() & wpobjfPositionMask) != 0) {
    // A positioned object: its offsets change by the movement and it is no longer aligned.
    const int dx = PixelsToTwips(drag.Frame.Left - drag.Start.Left);
    const int dy = PixelsToTwips(drag.Frame.Top - drag.Start.Top);
    if (dx == 0 && dy == 0) return;
    TParagraph* paragraph = object->Paragraph();
    m_core.UndoBreak();
    {
      TWPUndoGroup group(&m_core.Document());
      // A block may have no recorder; the object is then changed without an undo record.
      if (IWPUndoRecorder* recorder = UndoRecorderFor(paragraph->Block())) recorder->RecordTextObjectUndo(*object);
      object->SetRelX(object->RelX() + dx);
      object->SetRelY(object->RelY() + dy);
      object->SetFlag(wpobjfAlignRight, false);
      object->SetFlag(wpobjfAlignCenter, false);
    }
    m_core.UndoBreak();
    paragraph->Include(psMustReformat);
    m_core.EditDone(paragraph);
    return;
  }
  if (drag.Handle < 0) {
    // The press point plus the frame's movement is the mouse position of the last DragObject call,
    // which becomes the drop point.
    MoveObjectTo(object, drag.PressX + drag.Frame.Left - drag.Start.Left, drag.PressY + drag.Frame.Top - drag.Start.Top);
    return;
  }
  const int startWidth = drag.Start.Right - drag.Start.Left;
  const int startHeight = drag.Start.Bottom - drag.Start.Top;
  const int width = drag.Frame.Right - drag.Frame.Left;
  const int height = drag.Frame.Bottom - drag.Frame.Top;
  if (width == startWidth && height == startHeight) return;
  // The corners have even handle numbers. They follow the width alone: 1440 by 720 twips widened
  // by 480 becomes 1920 by 960, whatever the vertical movement was.
  const bool corner = drag.Handle % 2 == 0;
  const bool sideways = drag.Handle == 3 || drag.Handle == 7;
  const bool upDown = drag.Handle == 1 || drag.Handle == 5;
  const int oldWidth = object->Width();
  const int oldHeight = object->Height();
  // Only the difference in pixels is converted and added to the old size, so a side that was not
  // dragged keeps its exact value.
  int newWidth = upDown ? oldWidth : oldWidth + PixelsToTwips(width - startWidth);
  int newHeight = sideways ? oldHeight : oldHeight + PixelsToTwips(height - startHeight);
  // The corners keep the proportions.
  if (corner && oldWidth > 0) newHeight = static_cast<int>(std::lround(static_cast<double>(newWidth) * oldHeight / oldWidth));
  newWidth = std::max(newWidth, 1);
  newHeight = std::max(newHeight, 1);
  TParagraph* paragraph = object->Paragraph();
  m_core.UndoBreak();
  {
    TWPUndoGroup group(&m_core.Document());
    if (IWPUndoRecorder* recorder = UndoRecorderFor(paragraph->Block())) recorder->RecordTextObjectUndo(*object);
    object->SetWidth(newWidth);
    object->SetHeight(newHeight);
  }
  m_core.UndoBreak();
  m_core.EditDone(paragraph);
}


bool TWPMouse::CanMove(const TWPTextObj* object) const {
  return object != nullptr && object->ObjType() == wpobjImage && m_core.EditingAllowed() &&
         m_core.HasEditOption(TWPEditOption::wpObjectMoving) && object->Paragraph() != nullptr;
}

void TWPMouse::MoveObjectTo(TWPTextObj* object, int x, int y) {
  // Dropped in an ordinary paragraph, away from its own place: it goes there as text and stays selected.
  TWPPointPosition hit;
  if (!m_core.PositionAtDesktop(x, y, hit) || !IsTextPar(hit.Paragraph)) return;
  TParagraph* source = object->Paragraph();
  TParagraph* target = hit.Paragraph;
  const int from = object->Position();
  int to = hit.CharIndex;
  // Positions from and from + 1 are the gaps directly before and after the picture's own
  // character, so a drop there would change nothing.
  if (from < 0 || (target == source && (to == from || to == from + 1))) return;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  m_core.UndoBreak();
  TWPTextObj* moved = nullptr;
  {
    TWPUndoGroup group(&m_core.Document());
    // Both paragraphs are recorded before the text changes, a shared one just once.
    RecordUndoFor(source, wpuParChanged);
    if (target != source) RecordUndoFor(target, wpuParChanged);
    // The copy, the character code and the attribute are taken while the object is still in its
    // paragraph, because DeleteChars removes the character it stands on.
    std::unique_ptr<TWPTextObj> copy = object->Clone(target);
    const char16_t code = source->CharItem(from);
    const uint32_t attr = source->CharAttr(from);
    // The cursor lets go of the object and the selection before the character they refer to is
    // deleted.
    cursor.SelectObject(nullptr);
    cursor.HideSelection();
    cursor.GotoPosition(target, 0);
    source->DeleteChars(from, 1);
    // Deleting shifts later positions down by one: a picture at 3 dropped at 8 in the same
    // paragraph is inserted at 7.
    if (target == source && to > from) --to;
    moved = target->InsertObjectAt(to, std::move(copy), code, attr);
  }
  m_core.UndoBreak();
  source->Include(psMustReformat);
  target->Include(psMustReformat);
  // A single paragraph is named only when source and target are the same; with two changed, null
  // is passed.
  m_core.EditDone(source == target ? target : nullptr);
  // The inserted copy is selected, since the object passed in is no longer the one in the text.
  if (moved != nullptr) cursor.SelectObject(moved);
  m_core.Document().Notify(wpnSelectionChanged);
}

}  // namespace zant
