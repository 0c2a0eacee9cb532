// The insert-table dialog's and the table size picker's logic: sizes corrected in place, width and alignment
// of the new table, and the insertion as one undo step; the picker's marked size and status text. Qt-free.
#pragma once

#include <string>

namespace zant {

class TWPEditorCore;

enum TWPTableAlign { wtaCenter = 0, wtaLeft = 1, wtaRight = 2 };  // the order of the list

struct TWPTableValues {
  int Columns = 2;
  int Rows = 2;
  int Alignment = wtaLeft;
  bool Borders = true;
  int WidthPercent = 100;
  bool Nested = false;
  bool operator==(const TWPTableValues&) const = default;
};

// At least one column and row, a width of 1 to 100 %.
TWPTableValues CorrectTable(TWPTableValues values);
// Inserts the table at the cursor (nested in the current table when asked and the cursor is in one) and
// moves the cursor into it; a width below 100 % and its alignment are set on the table. False when not allowed.
bool InsertTableAtCursor(TWPEditorCore& core, const TWPTableValues& values);

// The picker's grid: cells of a side, the marked columns and rows under a point.
class TWPTableSelectLogic {
 public:
  explicit TWPTableSelectLogic(int cellSide, int columns = 5, int rows = 4);
  int CellSide() const { return m_cell; }
  int GridColumns() const { return m_columns; }
  int GridRows() const { return m_rows; }
  int MarkedColumns() const { return m_markedColumns; }
  int MarkedRows() const { return m_markedRows; }
  // Marks up to the nearest cell boundary at the point (pixels from the grid's top left).
  void MouseAt(int x, int y);
  // With the button held past the right or bottom edge the grid grows by one cell.
  bool DragAt(int x, int y);
  // "3 X2": columns, a blank, "X", rows.
  std::string StatusText() const;
  bool CanConfirm() const { return m_markedColumns >= 1 && m_markedRows >= 1; }

 private:
  int m_cell;
  int m_columns, m_rows;
  int m_markedColumns = 0, m_markedRows = 0;
};

}  // namespace zant
