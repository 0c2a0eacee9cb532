/*
 * Creates a table at the cursor from corrected values and does the arithmetic of the size picker.
 * InsertTableAtCursor corrects the request itself, so callers may pass raw numbers. The picker
 * part keeps a grid size and a marked size in whole cells; DragAt can enlarge the grid and then
 * marks through MouseAt.
 */
#include "WPTableLogic.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPEditorCore.h"
#include "WPParagraph.h"
#include "WPTableEdit.h"
#include "WPUndo.h"

namespace zant {

TWPTableValues CorrectTable(TWPTableValues v) {
  v.Columns = std::max(1, v.Columns);
  v.Rows = std::max(1, v.Rows);
  v.WidthPercent = std::clamp(v.WidthPercent, 1, 100);
  // An alignment outside the enum becomes left instead of the nearest end of the range.
  if (v.Alignment < wtaCenter || v.Alignment > wtaRight) v.Alignment = wtaLeft;
  return v;
}

bool InsertTableAtCursor(TWPEditorCore& core, const TWPTableValues& requested) {
  if (!core.EditingAllowed()) return false;
  const TWPTableValues v = CorrectTable(requested);
  TWPRTFDataCursor& cursor = core.Cursor();
  TParagraph* active = cursor.ActiveParagraph();
  // A request to nest is ignored outside a cell, and the table is then inserted the ordinary way.
  const bool nested = v.Nested && active != nullptr && active->IsCell();
  core.UndoStack().SetBreak();
  {
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    const int options = kAddTableCursorInside | kAddTableNewTable | (v.Borders ? kAddTableBorders : 0);
    const bool inserted = nested ? AddTable(cursor, v.Columns, v.Rows, nullptr, nullptr, options) != nullptr
                                 : InsertTable(cursor, v.Columns, v.Rows, v.Borders);
    if (!inserted) return false;
    // The cursor is inside the new table by now, so its cell leads to the table that gets the
    // width.
    TParagraph* cell = cursor.ActiveParagraph();
    TParagraph* table = cell != nullptr ? cell->Table() : nullptr;
    if (table != nullptr && v.WidthPercent < 100) {
      // The attribute counts hundredths of a percent: 40 % is stored as 4000.
      table->SetAttr(WPAT_BoxWidth_PC, v.WidthPercent * 100);
      // The table is placed in the space left beside it: half of it when centred, all of it at the right.
      const TWPRTFSectionProps* section = core.Document().ParagraphSection(table);
      const int textWidth = section->PageWidth() - section->LeftMargin() - section->RightMargin();
      // For a text width of 9000 at 40 %, 5400 is free: the left margin is 2700 when centred and
      // 5400 at the right. Left alignment sets no margin.
      const int free = textWidth - textWidth * v.WidthPercent / 100;
      if (v.Alignment == wtaCenter) table->SetAttr(WPAT_BoxMarginLeft, free / 2);
      if (v.Alignment == wtaRight) table->SetAttr(WPAT_BoxMarginLeft, free);
    }
  }
  core.ReformatAll();
  core.EditDone(cursor.ActiveParagraph());
  return true;
}

TWPTableSelectLogic::TWPTableSelectLogic(int cellSide, int columns, int rows)
    : m_cell(std::max(4, cellSide)), m_columns(std::max(1, columns)), m_rows(std::max(1, rows)) {}

// Adding half a cell rounds to the nearest boundary: with cells of 16, x = 23 marks one column and
// x = 24 marks two. A negative x or y clears both counts, not just its own.
void TWPTableSelectLogic::MouseAt(int x, int y) {
  m_markedColumns = std::clamp((x + m_cell / 2) / m_cell, 0, m_columns);
  m_markedRows = std::clamp((y + m_cell / 2) / m_cell, 0, m_rows);
  if (x < 0 || y < 0) m_markedColumns = m_markedRows = 0;
}

// Each call adds at most one column and one row. The grid grows before MouseAt, whose clamp would
// otherwise stop the mark at the old edge. With five columns of 16, x = 88 gives a sixth column
// and marks it.
bool TWPTableSelectLogic::DragAt(int x, int y) {
  bool grown = false;
  if (x > m_columns * m_cell) ++m_columns, grown = true;
  if (y > m_rows * m_cell) ++m_rows, grown = true;
  MouseAt(x, y);
  return grown;
}

std::string TWPTableSelectLogic::StatusText() const {
  return std::to_string(m_markedColumns) + " X" + std::to_string(m_markedRows);
}

}  // namespace zant
