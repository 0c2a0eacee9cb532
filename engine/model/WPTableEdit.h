// Table editing at the cursor: building tables, inserting and deleting rows, columns and tables, splitting
// tables and cells, combining cells, and the editor's table command group. Every operation returns
// whether it changed something and records undo (one step per command) when the document records undo.
#pragma once

#include <functional>
#include <vector>

#include "WPCursor.h"

namespace zant {

// The combined-cell counter of a cell: how many cells combining has absorbed into it.
constexpr int WPAT_CellCombinedCount = 215;

// Option bits of AddTable.
constexpr int kAddTableBorders = 1;       // frame the cells
constexpr int kAddTableHeaderRow = 2;     // an extra header row first
constexpr int kAddTableFooterRow = 4;     // an extra footer row last
constexpr int kAddTableNewTable = 8;      // a new table even inside a table (a nested table in a cell)
constexpr int kAddTableCursorInside = 16; // the cursor goes into the table afterwards
constexpr int kAddTableAppend = 32;       // append the table at the end of the active block
constexpr int kAddTableKeepCharAttr = 64; // leave the cells' default character attribute alone

// Row numbers handed to the cell callback for the extra rows.
constexpr int kHeaderRowNumber = -1;
constexpr int kFooterRowNumber = -2;

// Editor options the table commands consult.
struct TWPTableEditOptions {
  bool AllowSplitOfCombinedCellsOnly = false;  // wpAllowSplitOfCombinedCellsOnly
  bool KeepCellsWhenCombiningCells = false;    // wpKeepCellsWhenCombiningCells
};

// Called for every new cell with its row number and column (from 1); setting stop ends the build after
// the current row (a footer row is still built).
using TWPTableCellCallback = std::function<void(int row, int column, TParagraph& cell, bool& stop)>;

// The general table builder. Raises when the document has no active block. The first cell built, or the
// table paragraph with kAddTableAppend; null when rows <= 0.
TParagraph* AddTable(TWPRTFDataCursor& cursor, int columns, int rows, const TWPTableCellCallback& callback,
                     const TWPTextStyle* cellStyle, int options);
// A table at the cursor whose cells take the active paragraph's attributes (indents limited).
bool InsertTable(TWPRTFDataCursor& cursor, int columns, int rows, bool borders);

bool InsertRowBelow(TWPRTFDataCursor& cursor);
bool InsertRowAbove(TWPRTFDataCursor& cursor);
bool DeleteRow(TWPRTFDataCursor& cursor);
bool DeleteColumn(TWPRTFDataCursor& cursor);
bool InsertColumn(TWPRTFDataCursor& cursor, const TWPTableEditOptions& options = {});
bool DeleteTable(TWPRTFDataCursor& cursor);
// Cuts the table below the cursor's row; the rows after it form a new table right after this one.
bool SplitTable(TWPRTFDataCursor& cursor);
// Splits the selected cells (or the cursor's cell) in two.
bool SplitCells(TWPRTFDataCursor& cursor, const TWPTableEditOptions& options = {});
// Combines each run of selected cells of a row into its first cell.
bool CombineCells(TWPRTFDataCursor& cursor, const TWPTableEditOptions& options = {});

// Splits the cell of the paragraph: the characters from position on move into the new cell, which is
// returned (null when nothing changed). A cell starting a horizontal merge splits its merge in two.
TParagraph* SplitCell(TWPRTFDataCursor& cursor, TParagraph* paragraph, int position, bool onlyCombined);
// Combines the cell of the paragraph with the cell after it.
bool CombineCellWithNext(TWPRTFDataCursor& cursor, TParagraph* paragraph, bool keepCells);

// The selected cells: tableWise, those of the selection start's row and the rows after it in its table;
// otherwise all fully selected paragraphs of the selection in document order. skipMerged leaves out cells
// merged into their left neighbour.
std::vector<TParagraph*> SelectedCells(TWPRTFDataCursor& cursor, bool tableWise, bool skipMerged);
// Whether protected text in the row's cells (only the selected ones with selectedOnly) forbids removing it.
bool RowProtected(TWPRTFDataCursor& cursor, TParagraph* row, bool selectedOnly);
// Removes rows without cells (and the table when none is left); whether anything was removed.
bool TidyTable(TWPRTFDataCursor& cursor, TParagraph* table);

// The editor's table command group.
constexpr int kTableCommandGroup = 2048;
enum TWPTableCommand : int {
  wptcInsertTable = 1,
  wptcSelectRow = 7,
  wptcInsertRow = 8,
  wptcDeleteRow = 9,
  wptcDeleteColumn = 10,
  wptcInsertColumn = 11,
  wptcSelectColumn = 12,
  wptcSplitCells = 13,
  wptcCombineCells = 14,
};
struct TWPTableCommandArgs {
  bool Ctrl = false;     // command 8 inserts above
  int Columns = 2;       // command 1
  int Rows = 2;
  bool Borders = true;
  TWPTableEditOptions Options;
};
// Runs one command of the group; false when it is unknown or changed nothing.
bool ExecTableCommand(TWPRTFDataCursor& cursor, int number, const TWPTableCommandArgs& args = {});

}  // namespace zant
