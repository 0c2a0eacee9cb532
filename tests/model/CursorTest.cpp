// Cursor positions, movement, selection and saved positions.
#include <gtest/gtest.h>

#include "EditSupport.h"
#include "WPTextObj.h"
#include "WPUndo.h"

namespace zant {
namespace {

using testing::AddTable;
using testing::SetBody;
using testing::TextPar;
using testing::U;

// Keeps the codes in the order they arrive and ignores the arguments, which is enough to prove
// that a failed move reports nothing.
struct TCodes : IWPDocumentListener {
  std::vector<int> codes;
  void DocumentNotification(TWPRTFDataCollection&, int code, const TWPNotifyArgs&) override { codes.push_back(code); }
};

// Lines of a fixed number of characters; every character is 100 wide except 'i' (50).
struct TFakeLines : IWPCursorLayout {
  // Must stay above 0, because LinesOf advances by this amount.
  int lineLength = 5;
  std::vector<TWPLineSpan> LinesOf(TParagraph& p) override {
    std::vector<TWPLineSpan> lines;
    // The test for start == 0 gives an empty paragraph its one line, {0, 0}. With 12 characters
    // and a length of 5 the lines are {0, 5}, {5, 5} and {10, 2}.
    for (int start = 0; start < p.CharCount() || start == 0; start += lineLength) {
      lines.push_back({start, std::min(lineLength, p.CharCount() - start)});
      // Stops once the text is covered, so 10 characters make two full lines with no empty third
      // one.
      if (start + lineLength >= p.CharCount()) break;
    }
    return lines;
  }
  // The narrow 'i' makes the x position differ from the character column, so a test can tell which
  // of the two a line move follows.
  int CharWidth(TParagraph& p, int index) override { return p.CharItem(index) == u'i' ? 50 : 100; }
};

TEST(Cursor, MoveRightAtTheEndOfTheBlockFailsSilently) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab|cd");
  TWPRTFDataCursor& cursor = doc.Cursor();
  // The cursor is placed before the listener is added, so the codes of this move cannot be
  // mistaken for those of the failed one.
  cursor.GotoPosition(TextPar(doc, 1), 2);
  TCodes listener;
  doc.AddListener(&listener);
  EXPECT_FALSE(cursor.MoveRight());
  EXPECT_TRUE(listener.codes.empty());
  // From the end of "cd" two steps pass the letters and the third crosses the paragraph end, which
  // gives position 2 of "ab".
  EXPECT_TRUE(cursor.MoveLeft(3));  // a paragraph end is one step
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 0), 2}));
}

TEST(Cursor, MovesAcrossTablesSkipTablesAndRows) {
  TWPRTFDataCollection doc;
  SetBody(doc, "before|after");
  // The text paragraphs are now "before" at 0, the four cells at 1 to 4 and "after" at 5. The
  // table and its rows are not counted.
  AddTable(doc, TextPar(doc, 0), 2, 2);
  TWPRTFDataCursor& cursor = doc.Cursor();
  TParagraph* firstCell = TextPar(doc, 1);
  ASSERT_EQ(testing::A(firstCell->Text()), "r0c0");
  cursor.GotoPosition(firstCell, 0);
  EXPECT_TRUE(cursor.MoveLeft());
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 0), 6}));
  EXPECT_TRUE(cursor.MoveRight());
  EXPECT_EQ(cursor.ActiveParagraph(), firstCell);
  // A table or row as target becomes its first cell.
  cursor.GotoPosition(firstCell->Table(), 3);
  EXPECT_EQ(cursor.Position(), (TWPPosition{firstCell, 0}));
  cursor.GotoPosition(TextPar(doc, 4), 4);
  EXPECT_TRUE(cursor.MoveRight());
  EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), "after");
}

TEST(Cursor, RowStopOptionRestsOnTheRowAfterItsLastCell) {
  TWPRTFDataCollection doc;
  SetBody(doc, "x|y");
  AddTable(doc, TextPar(doc, 0), 2, 2);
  TWPRTFDataCursor& cursor = doc.Cursor();
  // With this option the end of a row is a stop of its own. Going from the last cell of the first
  // row to the next row takes two steps instead of one.
  cursor.Options().AllowCursorInRow = true;
  TParagraph* lastOfRow = TextPar(doc, 2);
  cursor.GotoPosition(lastOfRow, lastOfRow->CharCount());
  EXPECT_TRUE(cursor.MoveRight());
  EXPECT_TRUE(cursor.RowPosition());
  EXPECT_TRUE(cursor.ActiveParagraph()->IsRow());
  EXPECT_TRUE(cursor.MoveRight());
  EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), "r1c0");
}

TEST(Cursor, SelectionLengthCountsParagraphEnds) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcde|fgh|");
  TWPRTFDataCursor& cursor = doc.Cursor();
  // The arguments are the start paragraph, start position, end position and end paragraph. "cde",
  // one paragraph end and "f" make a length of 5.
  cursor.SetSelection(TextPar(doc, 0), 2, 1, TextPar(doc, 1));
  EXPECT_EQ(cursor.SelLength(), 5);
  EXPECT_EQ(cursor.SelectionAsText(), "cde\rf");
  // Reversed: the end lies before the anchor.
  cursor.SetSelection(TextPar(doc, 1), 1, 2, TextPar(doc, 0));
  EXPECT_TRUE(cursor.Reversed());
  // SelStart is the earlier end in the document whichever way the selection was made, so code
  // using it need not ask for the direction.
  EXPECT_EQ(cursor.SelStart(), (TWPPosition{TextPar(doc, 0), 2}));
  EXPECT_EQ(cursor.SelLength(), 5);
  // The third paragraph is empty. Selecting a paragraph takes in its end, so the selection still
  // runs from 0 to 1 and has length 1.
  ASSERT_TRUE(cursor.SelectParagraph(TextPar(doc, 2)));
  EXPECT_EQ(cursor.SelStart(), (TWPPosition{TextPar(doc, 2), 0}));
  EXPECT_EQ(cursor.SelEnd(), (TWPPosition{TextPar(doc, 2), 1}));
  EXPECT_EQ(cursor.SelLength(), 1);
  EXPECT_TRUE(cursor.HideSelection());
  EXPECT_FALSE(cursor.SelectionExists());
}

TEST(Cursor, SelectionAsTextUsesCodePage1252) {
  TWPRTFDataCollection doc;
  SetBody(doc, "x");
  TextPar(doc, 0)->SetText(u"\u0160\u20AC\u4E00", 0);
  doc.Cursor().SelectAll();
  // The first two characters have the codes 8A and 80 in code page 1252. The third has no place
  // there and becomes a question mark.
  EXPECT_EQ(doc.Cursor().SelectionAsText(1252), "\x8A\x80?");
}

TEST(Cursor, SelectRowSelectsEveryCell) {
  TWPRTFDataCollection doc;
  SetBody(doc, "x");
  AddTable(doc, nullptr, 2, 3);
  TWPRTFDataCursor& cursor = doc.Cursor();
  // The cursor starts in the middle cell of the first row, so the selection has to grow in both
  // directions, to cells 1 and 3. The end position 4 is the length of the cell text.
  cursor.GotoPosition(TextPar(doc, 2), 1);
  ASSERT_TRUE(cursor.SelectRow());
  EXPECT_EQ(cursor.SelectedCellCount(), 3);
  EXPECT_EQ(cursor.Anchor(), (TWPPosition{TextPar(doc, 1), 0}));
  EXPECT_EQ(cursor.SelectionEnd(), (TWPPosition{TextPar(doc, 3), 4}));
  // A single row sets the bits for cells and whole rows but not the one for the whole table.
  // SelectTable then adds that bit and raises the count to 2 * 3 = 6.
  EXPECT_EQ(cursor.SelectionKind() & (wpskCells | wpskWholeRows | wpskWholeTableOrOutside), wpskCells | wpskWholeRows);
  ASSERT_TRUE(cursor.SelectTable());
  EXPECT_EQ(cursor.SelectedCellCount(), 6);
  EXPECT_EQ(cursor.SelectionKind(), wpskCells | wpskWholeRows | wpskWholeTableOrOutside);
  // Once selection is disabled the select calls report failure.
  cursor.Options().DisableSelection = true;
  EXPECT_FALSE(cursor.SelectCell());
}

TEST(Cursor, SavedPositionsFollowSplitsJoinsAndRemovals) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcdef|ghi|jkl");
  TWPRTFDataCursor& cursor = doc.Cursor();
  TParagraph* first = TextPar(doc, 0);
  cursor.GotoPosition(first, 4);
  // The saved position is before 'e'. Its paragraph carries the psHasMarkers flag for as long as a
  // saved position lies in it.
  const int id = cursor.PushPosition();
  EXPECT_TRUE(first->Has(psHasMarkers));
  // The text splits into "ab" and "cdef", so the saved position 4 becomes 2 in the new paragraph.
  // The flag moves along with it.
  TParagraph* second = first->SplitParagraph(2);
  EXPECT_FALSE(first->Has(psHasMarkers));
  EXPECT_TRUE(second->Has(psHasMarkers));
  // Moves the cursor away first, so that finding it before 'e' again can be due only to the
  // restored position.
  cursor.GotoPosition(TextPar(doc, 3), 0);
  // False leaves the position on the stack, and the later steps go on using the same one.
  ASSERT_TRUE(cursor.PopPosition(id, false));
  EXPECT_EQ(cursor.ActiveParagraph(), second);
  EXPECT_EQ(second->CharItem(cursor.ActivePos()), u'e');

  // Joining moves them by the length of the paragraph before.
  first->JoinWithNext();
  ASSERT_TRUE(cursor.PopPosition(-1, false));
  EXPECT_EQ(cursor.Position(), (TWPPosition{first, 4}));
  // Inserting text in front shifts them.
  first->InsertTextAt(0, u"XY", 0);
  ASSERT_TRUE(cursor.PopPosition(-1, false));
  EXPECT_EQ(cursor.Position(), (TWPPosition{first, 6}));
  // A destroyed paragraph hands them to the next at 0.
  TParagraph::Destroy(first);
  // True takes the position off the stack, which is why the next call finds nothing and fails.
  ASSERT_TRUE(cursor.PopPosition(-1, true));
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 0), 0}));
  EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), "ghi");
  EXPECT_EQ(cursor.SavedPositionCount(), 0);
  EXPECT_FALSE(cursor.PopPosition(-1));
}

TEST(Cursor, FreeingATablesRowsMovesTheCursorOutOfTheTable) {
  // Each row is told in turn; the cursor and a saved position in the last row must not land in an earlier row.
  TWPRTFDataCollection doc;
  SetBody(doc, "before|after");
  TParagraph* table = AddTable(doc, TextPar(doc, 0), 2, 1);
  TWPRTFDataCursor& cursor = doc.Cursor();
  TParagraph* lastCell = table->RowAt(1)->FirstCell();
  cursor.GotoPosition(lastCell, 1);
  cursor.PushPosition();
  // Passing null frees the rows already in the table and puts nothing in their place.
  table->InsertFirstChild(nullptr);
  EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), "after");
  ASSERT_TRUE(cursor.PopPosition(-1, false));
  EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), "after");
}

TEST(Cursor, PopPositionCountsBackFromTheTop) {
  TWPRTFDataCollection doc;
  SetBody(doc, "one|two|three");
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.PushPositionOf(TextPar(doc, 0), 1);
  // A position below 0 is accepted and ends up as 0, as the second restore shows.
  cursor.PushPositionOf(TextPar(doc, 1), -5);
  cursor.PushPositionOf(TextPar(doc, 2), 3);
  ASSERT_TRUE(cursor.PopPosition(-1, true));
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 2), 3}));
  ASSERT_TRUE(cursor.PopPosition(-1, false));
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 1), 0}));
  // A positive number names a saved position instead of counting from the top. Two are left at
  // this point, and taking out the first removes the one above it too, so the stack ends up empty.
  ASSERT_TRUE(cursor.PopPosition(1, true));
  EXPECT_EQ(cursor.SavedPositionCount(), 0);
  EXPECT_FALSE(TextPar(doc, 0)->Has(psHasMarkers));
}

TEST(Cursor, ErrorsOfFormsLockAndForeignBlocks) {
  TWPRTFDataCollection doc;
  TWPRTFDataCollection other;
  TWPRTFDataCursor& cursor = doc.Cursor();
  // The first EnableForms matches this call. The second has no partner and must throw.
  cursor.DisableForms();
  cursor.EnableForms();
  try {
    cursor.EnableForms();
    FAIL();
  } catch (const EWPEngineError& e) {
    // The message is compared letter by letter, so a change in its wording breaks this test.
    EXPECT_STREQ(e.what(), "DisableForms/EnableForms calls do not match");
  }
  try {
    // A block may be activated only by a cursor of its own document, so the other document's body
    // makes the call throw.
    cursor.SetActiveBlock(other.Body());
    FAIL();
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "Text buffer currupted!");
  }
  // Another block of the document: the cursor goes to its first paragraph, unless the document refuses.
  TWPRTFDataBlock* header = doc.AddBlock(wpIsHeader, wpraOnAllPages, "");
  header->AppendParagraph()->SetText(u"head", 0);
  const TWPPosition before = cursor.Position();
  int asked = 0;
  doc.OnBeforeActivateBlock = [&](TWPRTFDataBlock& block) {
    EXPECT_EQ(&block, header);
    // Refuses the first two requests and grants the third. The requests come from SetActiveBlock,
    // then GotoPosition, then SetActiveBlock again.
    return ++asked > 2;
  };
  cursor.SetActiveBlock(header);
  EXPECT_EQ(cursor.ActiveBlock(), doc.Body());
  EXPECT_FALSE(cursor.GotoPosition(header->FirstPar(), 1));  // a move into the block is refused with it
  EXPECT_EQ(cursor.Position(), before);
  cursor.SetActiveBlock(header);
  EXPECT_EQ(cursor.Position(), (TWPPosition{header->FirstPar(), 0}));
  // A locked cursor refuses even a valid move inside the block that is already active.
  cursor.SetLocked(true);
  EXPECT_FALSE(cursor.GotoPosition(header->FirstPar(), 2));
}

TEST(Cursor, CaretRestrictedToEditFields) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab cd ef|gh");
  TParagraph* p = TextPar(doc, 0);
  // The closing marker goes in first, because inserting the opening one at 3 shifts everything
  // after it. In this order both numbers refer to the original text, and the closing marker ends
  // up at 6.
  p->CreateObjectAt(5, wpobjMergeField, true, true)->SetFlag(wpobjfEditField, true);
  p->CreateObjectAt(3, wpobjMergeField, true, false)->SetFlag(wpobjfEditField, true);
  // "ab [cd] ef": the field text is at 4 and 5, its closing marker at 6.
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.Options().CaretOnlyInEditFields = true;
  // A target before the field moves forward to its first position, 4. One after it moves back to
  // 6, just before the closing marker, and one inside stays where it is.
  ASSERT_TRUE(cursor.GotoPosition(p, 1));
  EXPECT_EQ(cursor.Position(), (TWPPosition{p, 4}));
  ASSERT_TRUE(cursor.GotoPosition(TextPar(doc, 1), 1));
  EXPECT_EQ(cursor.Position(), (TWPPosition{p, 6}));
  ASSERT_TRUE(cursor.GotoPosition(p, 5));
  EXPECT_EQ(cursor.Position(), (TWPPosition{p, 5}));
  TWPRTFDataCollection plain;
  SetBody(plain, "no fields|here");
  plain.Cursor().Options().CaretOnlyInEditFields = true;
  // Without an edit field there is nowhere allowed to go, so the move fails.
  EXPECT_FALSE(plain.Cursor().GotoPosition(TextPar(plain, 1), 2));
}

TEST(Cursor, AbsolutePositionsRoundTrip) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abc|de|f");
  TWPRTFDataCursor& cursor = doc.Cursor();
  // "abc" has positions 0 to 3 and so uses up four numbers. Absolute position 5 is then position 1
  // of "de".
  ASSERT_TRUE(cursor.GotoAbsolutePos(5));
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 1), 1}));
  EXPECT_EQ(cursor.AbsolutePos(), 5);
  // A number past the end stops at the end of the last paragraph.
  cursor.GotoAbsolutePos(100);
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 2), 1}));
}

TEST(Cursor, LineMovesUseTheLayoutAndKeepTheColumn) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcdefghijkl|xy|mnopqrs");
  TFakeLines layout;
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetLayout(&layout);
  // With this option line moves keep the character column instead of the x position.
  cursor.Options().NoXTracking = true;
  cursor.GotoPosition(TextPar(doc, 0), 3);
  // The first paragraph has lines starting at 0, 5 and 10. Column 3 of the first line is 0 + 3,
  // and on the second it is 5 + 3 = 8.
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.ActivePos(), 8);
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.ActivePos(), 12);  // the last line is two characters long
  // The column wanted is still 3, but "xy" ends at 2, so the cursor stops there without forgetting
  // the 3.
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 1), 2}));
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 2), 3}));  // the column survived the short line
  ASSERT_TRUE(cursor.MoveLineUp());
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 1), 2}));
  cursor.GotoPosition(TextPar(doc, 0), 7);
  ASSERT_TRUE(cursor.MoveToLineStart());
  EXPECT_EQ(cursor.ActivePos(), 5);
  ASSERT_TRUE(cursor.MoveToLineEnd());
  EXPECT_EQ(cursor.ActivePos(), 10);
  // Position 10 is both the end of the second line and the start of the third. The cursor
  // remembers that it means the line end, so SelectLine takes "fghij" and not "kl".
  EXPECT_TRUE(cursor.AtLineEnd());
  ASSERT_TRUE(cursor.SelectLine());
  EXPECT_EQ(cursor.SelectionAsText(), "fghij");
}

TEST(Cursor, LineDownByXPositionAndOutOfTheLastCell) {
  TWPRTFDataCollection doc;
  SetBody(doc, "iiiiabc|abcdef|after");
  AddTable(doc, TextPar(doc, 1), 1, 1);
  TFakeLines layout;
  // With 10 characters to a line, every paragraph here is a single line and each move down leaves
  // its paragraph.
  layout.lineLength = 10;
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetLayout(&layout);
  // The four narrow letters are 4 * 50 wide. In the next paragraph 200 is reached after two
  // letters of 100, so the cursor lands at 2 and not at 4.
  cursor.GotoPosition(TextPar(doc, 0), 4);  // x = 200
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 1), 2}));
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), "r0c0");
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), "after");
  // "after" is the last line of the document, so the move fails.
  EXPECT_FALSE(cursor.MoveLineDown());
}

// Text of the cursor's paragraph.
std::string Here(const TWPRTFDataCursor& cursor) { return testing::A(cursor.ActiveParagraph()->Text()); }

TEST(Cursor, LineMovesWalkReportBandsAndLeaveTheirGroups) {
  TWPRTFDataCollection doc;
  SetBody(doc, "intro|outer|after");
  TParagraph* outer = TextPar(doc, 1);
  // The outer paragraph becomes a group before the bands are added below it as children.
  outer->SetParagraphType(wpPtGroup);
  auto band = [](TParagraph* parent, const char* text, TWPParagraphType type) {
    TParagraph* p = parent->AppendChild(nullptr);
    p->SetText(testing::U(text), 0);
    p->SetParagraphType(type);
    return p;
  };
  band(outer, "head", wpPtHeader);
  TParagraph* inner = band(outer, "inner", wpPtGroup);
  band(inner, "data", wpPtData);
  TParagraph* foot = band(inner, "foot", wpPtFooter);
  // The inner group closes with a table, so its last line is the table's last row.
  AddTable(doc, foot, 2, 2);
  // No text here is longer than the five characters of a line, so each move goes to another
  // paragraph and the lists below can name one stop per move.
  TFakeLines layout;
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetLayout(&layout);
  cursor.Options().NoXTracking = true;
  cursor.GotoPosition(TextPar(doc, 0), 1);
  // A group's own line comes before its children, and the inner group is walked in full. After the
  // last table row one move leaves the table, the inner group and the outer group together.
  const std::vector<std::string> down = {"outer", "head", "inner", "data", "foot", "r0c0", "r1c0", "after"};
  for (const std::string& expected : down) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(cursor.MoveLineDown());
    EXPECT_EQ(Here(cursor), expected);
    EXPECT_EQ(cursor.ActivePos(), 1);  // the column is kept all the way
  }
  EXPECT_FALSE(cursor.MoveLineDown());
  // The way up enters the table from below, in the last cell of its last row, and stays in that
  // column. The way down went in through the first column.
  const std::vector<std::string> up = {"r1c1", "r0c1", "foot", "data", "inner", "head", "outer", "intro"};
  for (const std::string& expected : up) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(cursor.MoveLineUp());
    EXPECT_EQ(Here(cursor), expected);
  }
  EXPECT_FALSE(cursor.MoveLineUp());
}

TEST(Cursor, LineDownOutOfANestedTableGoesToTheCellBelowItsCell) {
  TWPRTFDataCollection doc;
  SetBody(doc, "before|after");
  TParagraph* table = AddTable(doc, TextPar(doc, 0), 2, 2);
  // The nested table goes into the second cell of the first row, so the cell expected below it is
  // in column 1. Going to the first cell of the next row would fail the test.
  TParagraph* host = table->RowAt(0)->CellAt(1);
  TParagraph* nested = AddTable(doc, host, 1, 2);
  nested->FirstCell()->SetText(testing::U("inner"), 0);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(nested->FirstCell(), 0);
  // The nested table has a single row, so the move must leave it and carry on from the cell that
  // holds it.
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.ActiveParagraph(), table->RowAt(1)->CellAt(1));
  // With a paragraph after the nested table inside the same cell, that paragraph comes first.
  host->AppendChild(nullptr);
  // The cursor starts again from the nested table, because the paragraph just added changes where
  // the same move leads.
  cursor.GotoPosition(nested->FirstCell(), 0);
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.ActiveParagraph(), nested->NextPar());
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.ActiveParagraph(), table->RowAt(1)->CellAt(1));
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(Here(cursor), "after");
  EXPECT_EQ(testing::CheckInvariants(doc), "");
}

TEST(Cursor, LineDownFromARowPositionGoesToTheNextRow) {
  TWPRTFDataCollection doc;
  SetBody(doc, "before|after");
  TParagraph* table = AddTable(doc, TextPar(doc, 0), 2, 2);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.Options().AllowCursorInRow = true;
  cursor.GotoPosition(table->RowAt(0)->CellAt(1), 4);
  ASSERT_TRUE(cursor.MoveRight());
  ASSERT_TRUE(cursor.RowPosition());
  // The cursor rests on the row and not in a cell, so it has no cell column to keep and goes to
  // the first cell of the next row.
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(cursor.ActiveParagraph(), table->RowAt(1)->CellAt(0));
}

}  // namespace
}  // namespace zant
