// Table editing operations: their results on plain, merged and nested tables, and their undo and redo.
#include <gtest/gtest.h>

#include <functional>

#include "EditSupport.h"
#include "WPTableEdit.h"
#include "WPUndo.h"

namespace zant {
namespace {

using testing::AddTable;
using testing::BodyText;
using testing::CheckInvariants;
using testing::DumpModel;
using testing::SetBody;
using testing::TextPar;
using testing::U;

// The default of -1 stands for an attribute that is not set, so comparing with -1 checks its
// absence.
int Attr(TParagraph* p, int code) { return p->GetAttr(code, -1); }

// A document with an undo stack; Run checks that one command is one undo step that gives back the
// document exactly, and that redo gives the result back.
struct TTableDoc {
  // The document is declared before the stack, so the stack linked to it is destroyed first, while
  // the document still exists.
  TWPRTFDataCollection doc;
  TWPUndoStack stack;
  TTableDoc() { stack.LinkDocument(doc); }
  TWPRTFDataCursor& Cursor() { return doc.Cursor(); }

  // check runs right after the command, while the paragraphs it made are still the ones undo and redo
  // replace by copies.
  void Run(const std::function<bool()>& command, bool expectChange = true, const std::function<void()>& check = {}) {
    // Steps left by the setup are dropped, so the single Undo below can only take back the command
    // under test.
    stack.Clear();
    const std::string before = DumpModel(doc);
    const int steps = stack.StepCount();
    EXPECT_EQ(command(), expectChange);
    EXPECT_EQ(CheckInvariants(doc), "");
    if (check) check();
    // A command that reports no change must leave the same dump. The function returns here because
    // there is no step to undo.
    if (!expectChange) {
      EXPECT_EQ(DumpModel(doc), before);
      return;
    }
    const std::string after = DumpModel(doc);
    const std::string afterText = BodyText(doc);
    // However many paragraphs the command touches, it must add exactly one step. The dumps before
    // and after are then compared with the states that Undo and Redo produce, and the invariants
    // are checked in each state.
    EXPECT_EQ(stack.StepCount(), steps + 1);
    stack.Undo();
    EXPECT_EQ(DumpModel(doc), before);
    EXPECT_EQ(CheckInvariants(doc), "");
    stack.Redo();
    EXPECT_EQ(DumpModel(doc), after);
    EXPECT_EQ(BodyText(doc), afterText);
    EXPECT_EQ(CheckInvariants(doc), "");
  }
};

TEST(TableEdit, InsertTableInAnEmptyDocumentFramesAndSharesTheRow) {
  TTableDoc t;
  SetBody(t.doc, "");
  // The arguments are three columns and two rows, and the cursor must end at the start of the last
  // cell. This is checked in the callback because redo need not put the cursor back there.
  t.Run([&] { return InsertTable(t.Cursor(), 3, 2, true); }, true, [&] {
    TParagraph* table = t.doc.Body()->FirstPar();
    EXPECT_EQ(t.Cursor().ActiveParagraph(), table->RowAt(1)->ChildAt(2));
    EXPECT_EQ(t.Cursor().ActivePos(), 0);
  });
  // The table is fetched again from the body: after undo and redo, pointers taken during the
  // command may refer to paragraphs that have been replaced. That it has no next paragraph shows
  // that the empty paragraph did not stay behind it.
  TParagraph* table = t.doc.Body()->FirstPar();
  ASSERT_TRUE(table->IsTable());
  EXPECT_EQ(table->NextPar(), nullptr);
  EXPECT_EQ(table->RowCount(), 2);
  // A row is shared out in 10000 parts. 10000 / 3 gives 3333 for each cell, and the last cell
  // takes the remainder, 3334, so the sum stays exact.
  const int expectedWidths[] = {3333, 3333, 3334};
  for (int r = 0; r < 2; ++r) {
    TParagraph* row = table->RowAt(r);
    ASSERT_EQ(row->ChildCount(), 3);
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE("row " + std::to_string(r) + " cell " + std::to_string(c));
      TParagraph* cell = row->ChildAt(c);
      EXPECT_EQ(Attr(cell, WPAT_COLWIDTH_PC), expectedWidths[c]);
      EXPECT_EQ(Attr(cell, WPAT_COLWIDTH), -1);
      // Cells in the last row have all four border bits, 15; those in the row above lack the bit
      // of value 8 and have 7.
      EXPECT_EQ(Attr(cell, WPAT_BorderFlags), r == 1 ? 15 : 7);
      EXPECT_EQ(Attr(cell, WPAT_BorderWidth), 10);
    }
  }
}

TEST(TableEdit, InsertTableInsideTextSplitsTheParagraph) {
  TTableDoc t;
  SetBody(t.doc, "abcd");
  t.Cursor().GotoPosition(TextPar(t.doc, 0), 2);
  t.Run([&] { return InsertTable(t.Cursor(), 2, 1, false); });
  // In this notation bars separate paragraphs and rows, braces enclose a table, parentheses a row
  // and square brackets a cell. The split at position 2 leaves "ab" before the table and "cd"
  // after it.
  EXPECT_EQ(BodyText(t.doc), "ab|{([][])}|cd");
}

TEST(TableEdit, AddTableOptionsHeaderFooterAppendNestedAndStop) {
  TTableDoc t;
  SetBody(t.doc, "x");
  std::vector<std::string> calls;
  // The callback gets rows and columns counted from 1, with row -1 for the header and -2 for the
  // footer. Setting stop ends the body rows, so of the five asked for only one is built.
  auto callback = [&](int row, int column, TParagraph& cell, bool& stop) {
    calls.push_back(std::to_string(row) + "/" + std::to_string(column));
    cell.SetText(U(std::to_string(row)), 0);
    if (row == 1 && column == 2) stop = true;
  };
  TParagraph* table = nullptr;
  t.Run([&] {
    table = AddTable(t.Cursor(), 2, 5, callback, nullptr, kAddTableHeaderRow | kAddTableFooterRow | kAddTableAppend);
    return table != nullptr;
  });
  // Stopping in row 1 still builds the footer row.
  EXPECT_EQ(calls, (std::vector<std::string>{"-1/1", "-1/2", "1/1", "1/2", "-2/1", "-2/2"}));
  // The pointer assigned inside the command is out of date once Run has undone and redone it. The
  // append option put the table at the end of the body, so it is found there.
  table = t.doc.Body()->LastPar();
  ASSERT_TRUE(table->IsTable());
  EXPECT_TRUE(table->RowAt(0)->Has(psHeaderRow));
  EXPECT_TRUE(table->RowAt(2)->Has(psFooterRow));
  EXPECT_EQ(BodyText(t.doc), "x|{([-1][-1])|([1][1])|([-2][-2])}");
  // A cursor whose document has no active text has nowhere to put a table. This raises an error
  // instead of returning null.
  EXPECT_THROW(
      {
        TWPRTFDataCollection empty;
        empty.SetActiveText(nullptr);
        AddTable(empty.Cursor(), 1, 1, nullptr, nullptr, 0);
      },
      EWPEngineError);

  // In a cell without the new-table option rows are added after the cursor's row; with it the cell gets a
  // nested table.
  t.Cursor().GotoPosition(table->RowAt(1)->ChildAt(0), 0);
  t.Run([&] { return AddTable(t.Cursor(), 2, 1, nullptr, nullptr, 0) != nullptr; });
  EXPECT_EQ(BodyText(t.doc), "x|{([-1][-1])|([1][1])|([][])|([-2][-2])}");
  // This cell lies in the row that was just added. A nested table becomes a child of the cell,
  // after the cell's own text, which is empty here: hence the bar directly behind the bracket in
  // the expected text.
  TParagraph* empty = table->RowAt(2)->ChildAt(1);
  t.Cursor().GotoPosition(empty, 0);
  t.Run([&] { return AddTable(t.Cursor(), 1, 1, nullptr, nullptr, kAddTableNewTable | kAddTableCursorInside) != nullptr; },
        true, [&] { EXPECT_EQ(t.Cursor().ActiveParagraph()->Table()->ParentPar(), empty); });
  EXPECT_EQ(BodyText(t.doc), "x|{([-1][-1])|([1][1])|([][|{([])}])|([-2][-2])}");
}

// A table of 3 × 3 whose row 1 has its second cell merged into the cell above.
struct TMergedTable : TTableDoc {
  TParagraph* table;
  TMergedTable() {
    SetBody(doc, "before|after");
    table = AddTable(doc, TextPar(doc, 0), 3, 3);
    // The mark on this cell says that it continues the cell above it. The cell itself stays in the
    // row, so every row still has three children.
    table->RowAt(1)->ChildAt(1)->Include(psRowMerged);
    for (TParagraph* row = table->ChildPar(); row != nullptr; row = row->NextPar()) {
      // The widths are the 10000 parts of a full row: 3333 + 3333 + 3334.
      for (int c = 0; c < 3; ++c) row->ChildAt(c)->SetAttr(WPAT_COLWIDTH_PC, c == 2 ? 3334 : 3333);
    }
  }
};

TEST(TableEdit, InsertedRowsContinueAVerticalMergeOnlyWhereTheNextRowDoes) {
  TMergedTable t;
  // The new row goes between row 1 and row 2. Row 2 does not continue the merge in the middle
  // column, so the merge ends with row 1 and the new cell there must be an ordinary one, although
  // the row it is modelled on has a merged cell.
  t.Cursor().GotoPosition(t.table->RowAt(1)->ChildAt(0), 1);
  t.Run([&] { return InsertRowBelow(t.Cursor()); }, true,
        [&] { EXPECT_EQ(t.Cursor().ActiveParagraph(), t.table->RowAt(2)->ChildAt(0)); });
  TParagraph* copy = t.table->RowAt(2);
  EXPECT_EQ(copy->ChildCount(), 3);
  EXPECT_FALSE(copy->ChildAt(1)->Has(psRowMerged));
  EXPECT_EQ(BodyText(t.doc), "before|{([r0c0][r0c1][r0c2])|([r1c0][r1c1][r1c2])|([][][])|([r2c0][r2c1][r2c2])}|after");

  // Above row 2, whose next row continues the merge of row 1: the copy stays merged.
  t.table->RowAt(2)->ChildAt(1)->Include(psRowMerged);
  t.Cursor().GotoPosition(t.table->RowAt(1)->ChildAt(2), 0);
  t.Run([&] { return InsertRowAbove(t.Cursor()); }, true,
        [&] { EXPECT_EQ(t.Cursor().ActiveParagraph(), t.table->RowAt(1)->ChildAt(0)); });
  EXPECT_EQ(BodyText(t.doc),
            "before|{([r0c0][r0c1][r0c2])|([][][])|([r1c0][r1c1][r1c2])|([][][])|([r2c0][r2c1][r2c2])}|after");
  // The new row now stands between the cell that starts the merge and the row that continues it.
  // Without the mark here the merge would be torn in two.
  EXPECT_TRUE(t.table->RowAt(1)->ChildAt(1)->Has(psRowMerged));
}

TEST(TableEdit, DeletingRowsColumnsAndTables) {
  struct TCase {
    const char* name;
    int rows, cols;
    std::function<bool(TWPRTFDataCursor&)> command;
    const char* text;
    const char* cursorText;  // text of the cursor's paragraph afterwards
  };
  // After a partial deletion the cursor goes to the cell that moved into the deleted place. If the
  // last row or column goes, the table goes with it and the cursor lands in the paragraph before;
  // deleting the table outright puts it in the paragraph after.
  const TCase cases[] = {
      {"delete row", 2, 2, DeleteRow, "before|{([r1c0][r1c1])}|after", "r1c0"},
      {"delete only row", 1, 2, DeleteRow, "before|after", "before"},
      {"delete column", 2, 2, DeleteColumn, "before|{([r0c1])|([r1c1])}|after", "r0c1"},
      {"delete only column", 2, 1, DeleteColumn, "before|after", "before"},
      {"delete table", 2, 2, DeleteTable, "before|after", "after"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTableDoc t;
    SetBody(t.doc, "before|after");
    TParagraph* table = AddTable(t.doc, TextPar(t.doc, 0), c.rows, c.cols);
    // The cursor is in the first cell, so row 0 or column 0 is the one deleted.
    t.Cursor().GotoPosition(table->FirstCell(), 0);
    t.Run([&] { return c.command(t.Cursor()); }, true,
          [&] { EXPECT_EQ(testing::A(t.Cursor().ActiveParagraph()->Text()), c.cursorText); });
    EXPECT_EQ(BodyText(t.doc), c.text);
  }
}

TEST(TableEdit, ABlocksOnlyTableLeavesAnEmptyParagraphWithTheCursor) {
  const std::function<bool(TWPRTFDataCursor&)> commands[] = {DeleteRow, DeleteColumn, DeleteTable};
  for (const auto& command : commands) {
    TTableDoc t;
    SetBody(t.doc, "");
    // In an empty body the table takes the place of the only paragraph, so deleting it would leave
    // the body without any. Each command must put in an empty paragraph that the cursor can stand
    // in.
    InsertTable(t.Cursor(), 1, 1, false);
    t.stack.Clear();
    t.Run([&] { return command(t.Cursor()); }, true, [&] {
      TParagraph* only = t.doc.Body()->FirstPar();
      EXPECT_EQ(only->NextPar(), nullptr);
      EXPECT_FALSE(only->IsTable());
      EXPECT_TRUE(only->IsEmpty());
      EXPECT_EQ(t.Cursor().ActiveParagraph(), only);
    });
  }
}

TEST(TableEdit, CommandsOutsideATableChangeNothing) {
  // CombineCells, for one, can also be called with options. A function stored directly in
  // std::function brings no default arguments and no choice of overload, so the lambdas make the
  // call with the cursor alone.
  const std::function<bool(TWPRTFDataCursor&)> commands[] = {
      InsertRowBelow, InsertRowAbove, DeleteRow, DeleteColumn, DeleteTable, SplitTable,
      [](TWPRTFDataCursor& c) { return InsertColumn(c); }, [](TWPRTFDataCursor& c) { return SplitCells(c); },
      [](TWPRTFDataCursor& c) { return CombineCells(c); }};
  for (const auto& command : commands) {
    TTableDoc t;
    SetBody(t.doc, "one|two");
    t.Cursor().GotoPosition(TextPar(t.doc, 1), 1);
    t.Run([&] { return command(t.Cursor()); }, false);
  }
}

TEST(TableEdit, SplitTableCutsBelowTheRowAndNotOnTheLast) {
  TMergedTable t;
  // On the last row there is nothing below to cut off, so the command must report no change.
  t.Cursor().GotoPosition(t.table->RowAt(2)->ChildAt(0), 0);
  t.Run([&] { return SplitTable(t.Cursor()); }, false);
  t.Cursor().GotoPosition(t.table->RowAt(0)->ChildAt(2), 0);
  t.Run([&] { return SplitTable(t.Cursor()); }, true,
        [&] { EXPECT_EQ(t.Cursor().ActiveParagraph(), t.table->NextPar()->FirstCell()); });
  EXPECT_EQ(BodyText(t.doc), "before|{([r0c0][r0c1][r0c2])}|{([r1c0][r1c1][r1c2])|([r2c0][r2c1][r2c2])}|after");
}

TEST(TableEdit, SplitCellShares) {
  TTableDoc t;
  SetBody(t.doc, "x");
  TParagraph* table = AddTable(t.doc, nullptr, 1, 2);
  TParagraph* cell = table->FirstCell();
  // The width is odd so that halving leaves a remainder: the old cell keeps 5001 / 2 = 2500 and
  // the new one gets 2501. The two together must still be 5001, or the row would shrink with each
  // split.
  cell->SetAttr(WPAT_COLWIDTH_PC, 5001);
  cell->SetLaidOutWidth(101);
  t.Cursor().GotoPosition(cell, 0);
  TParagraph* k = nullptr;
  t.Run([&] { return (k = SplitCell(t.Cursor(), cell, 2, false)) != nullptr; });
  // Undo and redo may have replaced the cells, so both pointers are taken again from the table.
  cell = table->FirstCell();
  k = cell->NextPar();
  EXPECT_EQ(Attr(cell, WPAT_COLWIDTH_PC), 2500);
  EXPECT_EQ(Attr(k, WPAT_COLWIDTH_PC), 2501);
  EXPECT_EQ(BodyText(t.doc), "x|{([r0][c0][r0c1])}");
  // With onlyCombined a plain cell stays as it is.
  t.Run([&] { return SplitCell(t.Cursor(), cell, INT32_MAX, true) != nullptr; }, false);
}

TEST(TableEdit, SplittingAMergeOfFourGivesTwoMarkedPairs) {
  TTableDoc t;
  SetBody(t.doc, "x");
  TParagraph* table = AddTable(t.doc, nullptr, 2, 4);
  TParagraph* row = table->RowAt(0);
  // The row becomes one horizontal merge: the first cell carries the start mark and the other
  // three are marked as merged into it. Fixed widths replace the shares so that each cell can be
  // checked for its own 1000.
  for (TParagraph* c = row->ChildPar(); c != nullptr; c = c->NextPar()) {
    c->DeleteAttr(WPAT_COLWIDTH_PC);
    c->SetAttr(WPAT_COLWIDTH, 1000);
    if (c != row->ChildPar()) c->Include(psColMerged);
  }
  row->ChildPar()->Include(psColMergeStart);
  t.Cursor().GotoPosition(row->ChildPar(), 0);
  t.Run([&] { return SplitCells(t.Cursor()); });
  // Splitting a merge creates no cells and changes no widths; it only moves marks. Cell 2 turns
  // from merged into the start of a second pair, giving 0-1 and 2-3.
  const bool merged[] = {false, true, false, true};
  const bool starts[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TParagraph* c = row->ChildAt(i);
    EXPECT_EQ(Attr(c, WPAT_COLWIDTH), 1000);
    EXPECT_EQ(c->Has(psColMerged), merged[i]);
    EXPECT_EQ(c->Has(psColMergeStart), starts[i]);
  }
  // A merge of three: the first cell alone, the other two a new merge.
  TParagraph* second = table->RowAt(1);
  for (TParagraph* c = second->ChildAt(1); c != nullptr; c = c->NextPar()) {
    if (c != second->ChildAt(1)) c->Include(psColMerged);
  }
  second->ChildAt(1)->Include(psColMergeStart);
  t.Cursor().GotoPosition(second->ChildAt(1), 0);
  // The first part gets half the cells rounded down, 3 / 2 = 1. A single cell is no merge, so it
  // must lose its start mark, while the next cell becomes the start of the remaining two.
  t.Run([&] { return SplitCells(t.Cursor()); });
  EXPECT_FALSE(second->ChildAt(1)->Has(psColMergeStart));
  EXPECT_TRUE(second->ChildAt(2)->Has(psColMergeStart));
  EXPECT_TRUE(second->ChildAt(3)->Has(psColMerged));
}

TEST(TableEdit, CombineCellWithNextJoinsWidthsAndContent) {
  struct TCase {
    const char* name;
    const char* first;
    const char* second;
    const char* text;
  };
  const TCase cases[] = {
      {"two words", "one", "two", "x|{([one|two][r0c2])}"},
      {"empty first", "", "two", "x|{([two][r0c2])}"},
      {"empty second", "one", "", "x|{([one][r0c2])}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTableDoc t;
    SetBody(t.doc, "x");
    TParagraph* table = AddTable(t.doc, nullptr, 1, 3);
    TParagraph* a = table->FirstCell();
    TParagraph* b = a->NextPar();
    // Fixed widths replace the shares, so the joined cell can be checked for the plain sum, 1440 +
    // 1440 = 2880.
    for (TParagraph* cell : {a, b}) {
      cell->DeleteAttr(WPAT_COLWIDTH_PC);
      cell->SetAttr(WPAT_COLWIDTH, 1440);
    }
    a->SetText(U(c.first), 0);
    b->SetText(U(c.second), 0);
    // The cursor is put into the second cell, the one taken out of the row, so the command also
    // has to cope with a cursor in a cell that goes away.
    t.Cursor().GotoPosition(b, 0);
    t.Run([&] { return CombineCellWithNext(t.Cursor(), a, false); });
    // An empty cell on either side adds nothing: the joined cell holds just "one" or "two",
    // without an empty paragraph beside it.
    EXPECT_EQ(BodyText(t.doc), c.text);
    a = table->FirstCell();
    EXPECT_EQ(Attr(a, WPAT_COLWIDTH), 2880);
    // The count is of absorbed cells, not of cells joined: 1 for two cells, and 2 for the three
    // combined in the next test.
    EXPECT_EQ(Attr(a, WPAT_CellCombinedCount), 1);
    EXPECT_EQ(table->FirstCell()->NextPar()->Text(), U("r0c2"));
  }
}

TEST(TableEdit, CombiningSelectedCellsCollapsesEachRunAndSplitsBack) {
  TTableDoc t;
  SetBody(t.doc, "x");
  TParagraph* table = AddTable(t.doc, nullptr, 2, 3);
  t.Cursor().GotoPosition(table->FirstCell(), 0);
  t.Cursor().SelectRow();
  t.Run([&] { return CombineCells(t.Cursor()); });
  EXPECT_EQ(BodyText(t.doc), "x|{([r0c0|r0c1|r0c2])|([r1c0][r1c1][r1c2])}");
  EXPECT_EQ(Attr(table->FirstCell(), WPAT_CellCombinedCount), 2);

  // Keeping the cells: the absorbed ones stay as merged placeholders, emptied.
  TTableDoc k;
  SetBody(k.doc, "x");
  table = AddTable(k.doc, nullptr, 1, 3);
  k.Cursor().GotoPosition(table->FirstCell(), 0);
  k.Cursor().SelectRow();
  TWPTableEditOptions keep;
  // With this option the row keeps its three cells. The contents move into the first, which
  // becomes the start of a merge, and the others stay as empty merged cells.
  keep.KeepCellsWhenCombiningCells = true;
  k.Run([&] { return CombineCells(k.Cursor(), keep); });
  EXPECT_EQ(BodyText(k.doc), "x|{([r0c0|r0c1|r0c2][][])}");
  TParagraph* row = table->RowAt(0);
  EXPECT_TRUE(row->ChildAt(0)->Has(psColMergeStart));
  EXPECT_TRUE(row->ChildAt(1)->Has(psColMerged));
  EXPECT_TRUE(row->ChildAt(2)->Has(psColMerged));
  // Splitting the combined cell again makes independent cells.
  k.Cursor().GotoPosition(row->ChildAt(0), 0);
  k.Run([&] { return SplitCells(k.Cursor()); });
  EXPECT_FALSE(row->ChildAt(1)->Has(psColMerged));
}

TEST(TableEdit, InsertColumnSplitsEveryCellOfTheColumn) {
  TMergedTable t;
  t.Cursor().GotoPosition(t.table->RowAt(0)->ChildAt(1), 0);
  t.Run([&] { return InsertColumn(t.Cursor()); });
  EXPECT_EQ(BodyText(t.doc),
            "before|{([r0c0][r0c1][][r0c2])|([r1c0][r1c1][][r1c2])|([r2c0][r2c1][][r2c2])}|after");
  // Each cell of the column is split in two, the merged one in row 1 included, so the old and the
  // new cell share the former 3333 and the total width of the row does not change.
  EXPECT_EQ(t.table->RowAt(0)->ChildAt(1)->GetAttr(WPAT_COLWIDTH_PC, 0) +
                t.table->RowAt(0)->ChildAt(2)->GetAttr(WPAT_COLWIDTH_PC, 0),
            3333);
  EXPECT_FALSE(t.Cursor().SelectionExists());
}

TEST(TableEdit, OperationsInANestedTableLeaveTheOuterTable) {
  TTableDoc t;
  SetBody(t.doc, "x");
  TParagraph* outer = AddTable(t.doc, nullptr, 2, 2);
  TParagraph* host = outer->RowAt(1)->ChildAt(0);
  TParagraph* inner = AddTable(t.doc, host, 2, 2);
  ASSERT_EQ(inner->ParentPar(), host);
  // The order matters, since each command works on what the last one left. The first three leave
  // one column of two rows, an empty cell above r1c1. SplitTable needs that second row; it makes
  // two tables, and the later commands change and finally delete only the first.
  const std::function<bool(TWPRTFDataCursor&)> commands[] = {
      InsertRowBelow, DeleteRow, DeleteColumn, SplitTable, [](TWPRTFDataCursor& c) { return InsertColumn(c); },
      [](TWPRTFDataCursor& c) { return SplitCells(c); }, DeleteTable};
  for (const auto& command : commands) {
    // The inner table is looked up anew each time, because undo and redo in the previous round may
    // have replaced it.
    TParagraph* innerNow = host->ChildPar();
    ASSERT_NE(innerNow, nullptr);
    ASSERT_TRUE(innerNow->IsTable());
    t.Cursor().GotoPosition(innerNow->FirstCell(), 0);
    t.Run([&] { return command(t.Cursor()); });
    EXPECT_EQ(outer->RowCount(), 2);
    EXPECT_EQ(outer->RowAt(0)->ChildCount(), 2);
  }
  // The inner table was split in two before its first part was deleted.
  EXPECT_EQ(BodyText(t.doc), "x|{([r0c0][r0c1])|([r1c0|{([r1c1])}][r1c1])}");
}

TEST(TableEdit, RowProtectionStopsTheDeleteRowCommand) {
  TTableDoc t;
  SetBody(t.doc, "x");
  TParagraph* table = AddTable(t.doc, nullptr, 2, 2);
  t.Cursor().GotoPosition(table->FirstCell(), 0);
  EXPECT_FALSE(RowProtected(t.Cursor(), table->RowAt(0), false));
  EXPECT_FALSE(RowProtected(t.Cursor(), nullptr, false));
  // Protection takes two things: the cursor must honour this kind of protection, and a cell of the
  // row must carry the attribute. The marked cell is not the cursor's own, so one protected cell
  // anywhere in the row is enough.
  t.Cursor().ProtectProps() |= ProtectBit(ppParProtected);
  table->RowAt(0)->ChildAt(1)->SetAttr(WPAT_ParProtected, 1);
  EXPECT_TRUE(RowProtected(t.Cursor(), table->RowAt(0), false));
  // Only selected cells count with selectedOnly.
  EXPECT_FALSE(RowProtected(t.Cursor(), table->RowAt(0), true));
  t.Run([&] { return ExecTableCommand(t.Cursor(), wptcDeleteRow); }, false);
  // Row 1 has no protected cell, so the same command with the same cursor settings now goes
  // through.
  t.Cursor().GotoPosition(table->RowAt(1)->ChildAt(0), 0);
  t.Run([&] { return ExecTableCommand(t.Cursor(), wptcDeleteRow); });
  EXPECT_EQ(table->RowCount(), 1);
}

TEST(TableEdit, CommandGroupRunsTheOperations) {
  TTableDoc t;
  SetBody(t.doc, "");
  TWPTableCommandArgs args;
  args.Columns = 2;
  args.Rows = 1;
  t.Run([&] { return ExecTableCommand(t.Cursor(), wptcInsertTable, args); });
  // Redo leaves the cursor where its snapshots say; each command starts in the first cell.
  auto step = [&](int number, const TWPTableCommandArgs& a, const char* text) {
    SCOPED_TRACE(number);
    t.Cursor().GotoPosition(t.doc.Body()->FirstPar()->FirstCell(), 0);
    t.Run([&] { return ExecTableCommand(t.Cursor(), number, a); });
    EXPECT_EQ(BodyText(t.doc), text);
  };
  step(wptcInsertRow, {}, "{([][])|([][])}");
  TWPTableCommandArgs above;
  above.Ctrl = true;
  step(wptcInsertRow, above, "{([][])|([][])|([][])}");
  step(wptcInsertColumn, {}, "{([][][])|([][][])|([][][])}");
  step(wptcDeleteColumn, {}, "{([][])|([][])|([][])}");
  t.Cursor().GotoPosition(t.doc.Body()->FirstPar()->FirstCell(), 0);
  // Selecting is called outside Run: it returns true without being an edit, whereas Run takes true
  // to mean a change with one undo step.
  EXPECT_TRUE(ExecTableCommand(t.Cursor(), wptcSelectRow));
  t.Run([&] { return ExecTableCommand(t.Cursor(), wptcCombineCells); });
  EXPECT_EQ(BodyText(t.doc), "{([])|([][])|([][])}");
  step(wptcSplitCells, {}, "{([][])|([][])|([][])}");
  step(wptcDeleteRow, {}, "{([][])|([][])}");
  // A number that stands for no command gives false instead of an error.
  EXPECT_FALSE(ExecTableCommand(t.Cursor(), 99));
}

TEST(TableEdit, TidyTableRemovesRowsWithoutCellsAndThenTheTable) {
  TTableDoc t;
  SetBody(t.doc, "x|y");
  TParagraph* table = AddTable(t.doc, TextPar(t.doc, 0), 2, 1);
  // Destroying the only cell by hand leaves a row without cells. The steps of Run are then written
  // out below, without an invariant check after the undo, because the undo brings exactly this row
  // back.
  TParagraph::Destroy(table->RowAt(1)->ChildPar());
  t.Cursor().GotoPosition(table->FirstCell(), 0);
  const std::string before = DumpModel(t.doc);
  EXPECT_TRUE(TidyTable(t.Cursor(), table));
  EXPECT_EQ(BodyText(t.doc), "x|{([r0c0])}|y");
  EXPECT_EQ(CheckInvariants(t.doc), "");
  t.stack.Undo();
  EXPECT_EQ(DumpModel(t.doc), before);
  t.stack.Redo();
  TParagraph::Destroy(table->RowAt(0)->ChildPar());
  // The cursor may still stand in the cell just destroyed, so it is moved to a paragraph that
  // stays before TidyTable works with it. With no row left holding cells, the table itself is
  // removed.
  t.Cursor().GotoPosition(TextPar(t.doc, 0), 0);
  EXPECT_TRUE(TidyTable(t.Cursor(), table));
  EXPECT_EQ(BodyText(t.doc), "x|y");
  EXPECT_EQ(CheckInvariants(t.doc), "");
}

}  // namespace
}  // namespace zant
