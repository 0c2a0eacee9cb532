// Undo stack: snapshots of typing, merging, groups, checkpoints, MaxCount, redo and dropped actions.
#include <gtest/gtest.h>

#include <algorithm>

#include "EditSupport.h"
#include "WPNumberStyles.h"
#include "WPStyleSheet.h"
#include "WPTextFinder.h"
#include "WPUndo.h"

namespace zant {
namespace {

using testing::BodyText;
using testing::SetBody;
using testing::TextPar;

// A plain action that remembers its number; applying it appends the number to a log.
std::unique_ptr<TWPUndoObject> Numbered(int value, std::vector<int>& log, int operation = wpuopChange) {
  auto action = std::make_unique<TWPUndoObject>();
  action->SetValue(value);
  action->SetOperation(operation);
  // The callback holds log by reference, so the log has to exist whenever the action is applied.
  // The tests read it to see which actions ran and in what order.
  action->SetApplyCallback([&log](TWPUndoObject& a) { log.push_back(a.Value()); });
  return action;
}

// Index 0 is the oldest action still on the undo list, so the result reads from oldest to newest.
std::vector<int> UndoValues(const TWPUndoStack& stack) {
  std::vector<int> values;
  for (int i = 0; i < stack.UndoCount(); ++i) values.push_back(stack.UndoAt(i)->Value());
  return values;
}

TEST(Undo, TypingInOneParagraphIsOneSnapshot) {
  TWPRTFDataCollection doc;
  SetBody(doc, "start|next");
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(TextPar(doc, 0), 5);
  // The letters go in one call at a time, as keystrokes would, so the single step checked below
  // comes from merging and not from one large insert.
  for (char16_t c : std::u16string(u"abcde")) cursor.TypeText(std::u16string(1, c));
  EXPECT_EQ(BodyText(doc), "startabcde|next");
  EXPECT_EQ(stack.StepCount(), 1);
  // Undo returns whether another step is left afterwards. Here the only step has been used, so it
  // is false; at the end of the test the "abcde" step still lies below the "X" step, so it is
  // true.
  EXPECT_FALSE(stack.Undo());
  EXPECT_EQ(BodyText(doc), "start|next");
  // Undo also puts the cursor back where the typing began: offset 5, just after "start".
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 0), 5}));
  ASSERT_TRUE(stack.CanRedo());
  stack.Redo();
  EXPECT_EQ(BodyText(doc), "startabcde|next");
  // A break starts a new snapshot in the same paragraph.
  UndoRecorderOf(&doc)->UndoBreak();
  cursor.TypeText(u"X");
  EXPECT_TRUE(stack.Undo());
  EXPECT_EQ(BodyText(doc), "startabcde|next");
}

TEST(Undo, EnterBackspaceAndDeletionsUndoStepByStep) {
  TWPRTFDataCollection doc;
  SetBody(doc, "one|two|three");
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  TWPRTFDataCursor& cursor = doc.Cursor();
  // states[i] is the text after i edits. Typing gives "onex", Enter at offset 2 splits it into
  // "on" and "ex", Backspace at the start of "two" joins it to "ex", and the last deletion leaves
  // "exree".
  const std::vector<std::string> states = {"one|two|three", "onex|two|three", "on|ex|two|three",
                                           "on|extwo|three", "on|exree"};
  cursor.GotoPosition(TextPar(doc, 0), 3);
  cursor.TypeText(u"x");
  cursor.GotoPosition(TextPar(doc, 0), 2);
  cursor.Enter();
  cursor.GotoPosition(TextPar(doc, 2), 0);
  cursor.Backspace();
  // The arguments are start paragraph, start offset, end offset, end paragraph. From offset 2 of
  // "extwo" to offset 2 of "three", this keeps "ex" and "ree", which end up in one paragraph.
  cursor.SetSelection(TextPar(doc, 1), 2, 2, TextPar(doc, 2));
  cursor.DeleteSelection();
  EXPECT_EQ(BodyText(doc), states.back());
  // The text already matches the last state, so the walk back starts one before it: 5 states give
  // a first i of 3. The index is signed because the loop ends by going below 0.
  for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
    stack.Undo();
    EXPECT_EQ(BodyText(doc), states[static_cast<size_t>(i)]) << i;
  }
  EXPECT_FALSE(stack.CanUndo());
  for (size_t i = 1; i < states.size(); ++i) {
    stack.Redo();
    EXPECT_EQ(BodyText(doc), states[i]) << i;
  }
}

// Deleting across paragraphs records the paragraphs it touches, not the block: in a long document twenty
// such deletions keep a few paragraphs each, and undoing them all gives the document back.
TEST(Undo, MultiParagraphDeletionRecordsOnlyTheTouchedParagraphs) {
  TWPRTFDataCollection doc;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += (i == 0 ? "" : "|") + std::string("paragraph ") + std::to_string(i);
  SetBody(doc, text);
  const std::string before = BodyText(doc);
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  int snapshots = 0;
  int blockSnapshots = 0;
  // The handler just counts and leaves the keep flag alone, so it does not affect what is
  // recorded.
  stack.OnTakeSnapshot = [&](TWPUndoStack&, TWPTextUndoObject& object, bool, bool&) {
    ++snapshots;
    if (object.Kind() == wpuBlock) ++blockSnapshots;
  };
  TWPRTFDataCursor& cursor = doc.Cursor();
  for (int i = 0; i < 20; ++i) {
    const int at = 1000 * i + 10;
    // Every deletion runs from offset 3 of one paragraph to offset 2 of the third one after it, so
    // four paragraphs become one. The starting points are 1000 apart, which keeps the deletions
    // from touching one another's paragraphs.
    cursor.SetSelection(TextPar(doc, at), 3, 2, TextPar(doc, at + 3));
    ASSERT_TRUE(cursor.DeleteSelection());
  }
  EXPECT_EQ(blockSnapshots, 0);
  // The limit is 8 snapshots per deletion, 160 in all, against 20000 paragraphs in the document.
  // Cost must follow the number of paragraphs touched and not the length of the text.
  EXPECT_LE(snapshots, 20 * 8);
  while (stack.CanUndo()) stack.Undo();
  EXPECT_EQ(BodyText(doc), before);
}

TEST(Undo, GroupsAreUndoneTogether) {
  TWPRTFDataCollection doc;
  SetBody(doc, "aa|bb");
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  IWPUndoRecorder* recorder = UndoRecorderOf(&doc);
  recorder->BeginUndoGroup();
  TextPar(doc, 0)->InsertTextAt(0, u"1", 0);
  recorder->BeginUndoGroup();  // nested
  TextPar(doc, 1)->InsertTextAt(0, u"2", 0);
  recorder->EndUndoGroup();
  recorder->EndUndoGroup();
  // This goes into the paragraph that the group already changed. It must still not be merged into
  // the closed group, which is why two steps are expected.
  TextPar(doc, 0)->InsertTextAt(0, u"3", 0);
  EXPECT_EQ(stack.StepCount(), 2);
  stack.Undo();
  EXPECT_EQ(BodyText(doc), "1aa|2bb");  // the change after the group was a step of its own
  stack.Undo();
  EXPECT_EQ(BodyText(doc), "aa|bb");
}

TEST(Undo, ReplaceAllIsOneStep) {
  TWPRTFDataCollection doc;
  SetBody(doc, "a b|a|c a");
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  // The return value is the number of replacements, one in each of the three paragraphs here. A
  // single Undo must then take back all three.
  EXPECT_EQ(doc.Cursor().Finder().ReplaceAll(u"a", u"xyz"), 3);
  EXPECT_EQ(BodyText(doc), "xyz b|xyz|c xyz");
  stack.Undo();
  EXPECT_EQ(BodyText(doc), "a b|a|c a");
}

// The first paragraph is changed twice, by the typing and by the join. Undoing the join has to
// return "cd" to its own paragraph and also take it out of the first one; restoring just the
// paragraph would give "abxcd|cd".
TEST(Undo, UndoingAJoinAloneDoesNotBringTextBackTwice) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab|cd");
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(TextPar(doc, 0), 2);
  cursor.TypeText(u"x");
  cursor.GotoPosition(TextPar(doc, 1), 0);
  cursor.Backspace();
  EXPECT_EQ(BodyText(doc), "abxcd");
  stack.Undo();
  EXPECT_EQ(BodyText(doc), "abx|cd");
  stack.Undo();
  EXPECT_EQ(BodyText(doc), "ab|cd");
}

// One row of the table below: a limit, the actions to add in order, and the values that should
// remain, oldest first.
struct TMaxCountCase {
  const char* name;
  int maxCount;
  // Values of actions; equal positive group keys go into one group, 0 is ungrouped.
  std::vector<std::pair<int, int>> actions;
  std::vector<int> expected;
};

TEST(Undo, MaxCountDropsWholeOldestSteps) {
  // The limit counts steps, not actions. With a limit of 2, the group {1, 2} and the single
  // actions 3, 4 and 5 make four steps, so the group and 3 go. In the last case the group {2, 3}
  // is one step, so both of its actions stay under a limit of 1. A limit of -1 drops nothing.
  const TMaxCountCase cases[] = {
      {"a fourth step drops the oldest", 3, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {2, 3, 4}},
      {"a group goes together", 2, {{1, 7}, {2, 7}, {3, 0}, {4, 0}, {5, 0}}, {4, 5}},
      {"unlimited", -1, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {1, 2, 3, 4}},
      {"one step", 1, {{1, 0}, {2, 5}, {3, 5}}, {2, 3}},
  };
  for (const TMaxCountCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPUndoStack stack;
    stack.SetMaxCount(c.maxCount);
    std::vector<int> log;
    int openGroup = 0;
    for (const auto& [value, group] : c.actions) {
      // A change of key closes the open group and opens a new one if the new key is not 0. For the
      // keys 7, 7, 0 the group opens before action 1 and closes before action 3, so members of a
      // group must be neighbours in the list.
      if (group != openGroup) {
        if (openGroup != 0) stack.EndGroup();
        if (group != 0) stack.BeginGroup();
        openGroup = group;
      }
      stack.AddAction(Numbered(value, log), false);
    }
    // The last case ends inside a group, which has to be closed before the result is read.
    if (openGroup != 0) stack.EndGroup();
    EXPECT_EQ(UndoValues(stack), c.expected);
  }
  // Lowering MaxCount trims at once.
  TWPUndoStack stack;
  std::vector<int> log;
  for (int i = 1; i <= 5; ++i) stack.AddAction(Numbered(i, log), false);
  stack.SetMaxCount(2);
  EXPECT_EQ(UndoValues(stack), (std::vector<int>{4, 5}));
}

TEST(Undo, CheckpointsRedoAndErrors) {
  TWPUndoStack stack;
  std::vector<int> log;
  stack.AddAction(Numbered(1, log), false);
  // A checkpoint takes a place in the undo list but is not a step of its own: two actions are
  // stored here and StepCount is 1.
  stack.AddAction(Numbered(2, log, wpuopCheckpoint), false);
  EXPECT_TRUE(stack.HasUndoableAction());
  EXPECT_EQ(stack.StepCount(), 1);
  // One call passes the checkpoint and applies action 1 beneath it, so the user never spends an
  // Undo on a step that changes nothing.
  EXPECT_FALSE(stack.Undo());
  EXPECT_EQ(log, std::vector<int>{1});  // the checkpoint was freed without being applied
  EXPECT_EQ(stack.UndoCount(), 0);

  // New actions empty the redo list.
  stack.AddAction(Numbered(3, log), true);
  EXPECT_TRUE(stack.CanRedo());
  stack.AddAction(Numbered(4, log), false);
  EXPECT_FALSE(stack.CanRedo());
  // Merging: an action covered by the last one is not kept.
  EXPECT_FALSE(stack.AddOrMerge(Numbered(4, log)));
  EXPECT_TRUE(stack.AddOrMerge(Numbered(5, log)));
  EXPECT_EQ(stack.UndoCount(), 2);

  // This action was never given to the stack, and freeing an action the stack does not hold must
  // throw. FAIL is reached just when no exception comes.
  TWPUndoObject stray;
  try {
    stack.FreeAction(&stray);
    FAIL();
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "Error - Undostack");
  }
  EXPECT_STREQ(UndoOperationName(wpuopDeletion), "Deletion");
  EXPECT_STREQ(UndoOperationName(wpuopCheckpoint), "Checkpoint");

  std::string seen;
  stack.OnUndoStringAction = [&](TWPUndoObject&, const std::string& text) { seen = text; };
  // For the text-change operation the text is data: undoing the action hands it to
  // OnUndoStringAction.
  auto textAction = Numbered(6, log, wpuopTextChange);
  textAction->SetText("old text");
  stack.AddAction(std::move(textAction), false);
  stack.Undo();
  EXPECT_EQ(seen, "old text");
}

TEST(Undo, AnActionWhoseParagraphIsGoneIsDropped) {
  TWPRTFDataCollection doc;
  SetBody(doc, "a|b|c");
  TWPUndoStack stack;
  TWPUndoManagerLink& link = stack.LinkDocument(doc);
  TextPar(doc, 2)->InsertTextAt(1, u"x", 0);
  // Recording is off while the paragraphs are destroyed, so the stack learns of no deletion and
  // keeps an action whose paragraph no longer exists.
  link.SetEnabled(false);
  // The last paragraph goes first, so that number 1 still means "b" in the next call.
  TParagraph::Destroy(TextPar(doc, 2));
  TParagraph::Destroy(TextPar(doc, 1));
  link.SetEnabled(true);
  // The action cannot be applied, so it is removed without changing the text, and no inverse
  // reaches the redo list.
  EXPECT_FALSE(stack.Undo());
  EXPECT_EQ(BodyText(doc), "a");
  EXPECT_FALSE(stack.CanRedo());
}

// Text paragraphs in order: 0 "p0", 1 "p1", 2-5 and 10-11 the outer table's cells r0c0..r2c1 with the
// nested table's cells (6-9) inside the outer cell r1c1 (5), then 12 "p2", 13 "p3", 14 "p4".
void BuildTablesDocument(TWPRTFDataCollection& doc) {
  SetBody(doc, "p0|p1|p2|p3|p4");
  TParagraph* outer = testing::AddTable(doc, TextPar(doc, 1), 3, 2);
  // Rows and cells count from 0, so this is the cell r1c1, text paragraph 5. Its four nested cells
  // take the numbers 6 to 9 and push the rest of the outer table to 10 and 11.
  testing::AddTable(doc, outer->RowAt(1)->CellAt(1), 2, 2);
}

// Deleting through tables, into nested tables and across table boundaries is one step; undo gives the
// document back exactly, redo the edited one, and only the stretch the deletion reached is kept.
TEST(Undo, DeletionsThroughTablesComeBackExactly) {
  // Both ends of the selection are a text paragraph number, as listed above BuildTablesDocument,
  // and a character offset inside it. Changing the layout built there means renumbering these
  // cases.
  struct TCase {
    const char* name;
    int from, fromIndex, to, toIndex;
  };
  const TCase cases[] = {
      {"text into a table", 0, 1, 3, 2},
      {"a table into the text after it", 4, 1, 13, 1},
      {"over a whole table", 1, 1, 12, 1},
      {"a table exactly", 2, 0, 11, 4},
      {"across rows", 2, 1, 4, 2},
      {"inside the nested table", 6, 1, 9, 2},
      {"a cell into its nested table", 5, 1, 7, 2},
      {"the nested table out of the outer one", 7, 1, 13, 1},
      {"the nested table into the next row", 8, 2, 10, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    BuildTablesDocument(doc);
    // This checks the numbering that the cases depend on: 5 plain paragraphs, 6 outer cells and 4
    // nested cells make 15, so the last one is number 14.
    ASSERT_EQ(testing::A(TextPar(doc, 14)->Text()), "p4");
    TWPUndoStack stack;
    stack.LinkDocument(doc);
    int blockSnapshots = 0;
    stack.OnTakeSnapshot = [&](TWPUndoStack&, TWPTextUndoObject& object, bool, bool&) {
      if (object.Kind() == wpuBlock) ++blockSnapshots;
    };
    const std::string before = testing::DumpModel(doc);
    TWPRTFDataCursor& cursor = doc.Cursor();
    cursor.SetSelection(TextPar(doc, c.from), c.fromIndex, c.toIndex, TextPar(doc, c.to));
    ASSERT_TRUE(cursor.DeleteSelection());
    const std::string after = testing::DumpModel(doc);
    // A deletion that changed nothing would let the comparisons below pass without testing
    // anything.
    ASSERT_NE(after, before);
    EXPECT_EQ(stack.StepCount(), 1);
    // The second round matters: it runs on the snapshots that the first Undo and Redo recorded as
    // each other's inverse, not on those of the deletion itself.
    for (int round = 0; round < 2; ++round) {
      stack.Undo();
      EXPECT_EQ(testing::DumpModel(doc), before);
      EXPECT_EQ(testing::CheckInvariants(doc), "");
      stack.Redo();
      EXPECT_EQ(testing::DumpModel(doc), after);
      EXPECT_EQ(testing::CheckInvariants(doc), "");
    }
    EXPECT_EQ(blockSnapshots, 0);
  }
}

// Twenty deletions through tables in a long document keep copies of the paragraphs they reached, not
// twenty copies of the document; undoing them all gives it back.
TEST(Undo, DeletionsThroughTablesKeepOnlyWhatTheyReached) {
  TWPRTFDataCollection doc;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += (i == 0 ? "" : "|") + std::string("paragraph ") + std::to_string(i);
  SetBody(doc, text);
  std::vector<TParagraph*> anchors;
  // The anchors are collected before any table exists, because the cells of a new table count as
  // text paragraphs and would shift the later numbers. The pointers stay usable while tables are
  // added.
  for (int i = 0; i < 20; ++i) anchors.push_back(TextPar(doc, 1000 * i + 10));
  for (TParagraph* anchor : anchors) testing::AddTable(doc, anchor, 2, 2);
  const std::string before = testing::DumpModel(doc);
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  int blockSnapshots = 0;
  int keptParagraphs = 0;
  stack.OnTakeSnapshot = [&](TWPUndoStack&, TWPTextUndoObject& object, bool, bool&) {
    if (object.Kind() == wpuBlock) ++blockSnapshots;
    // For this kind of snapshot the action's value is the number of paragraphs it keeps, so the
    // sum measures how much of the document the stack holds.
    if (object.Kind() == wpuChainRemoved) keptParagraphs += object.Value();
  };
  TWPRTFDataCursor& cursor = doc.Cursor();
  for (TParagraph* anchor : anchors) {
    // From inside the anchor paragraph into the second cell of the table after it.
    TParagraph* cell = anchor->NextPar()->FirstCell()->NextPar();
    cursor.SetSelection(anchor, 3, 2, cell);
    ASSERT_TRUE(cursor.DeleteSelection());
  }
  EXPECT_EQ(blockSnapshots, 0);
  // At most 3 kept paragraphs are allowed per deletion, 60 in all. The check comes before the undo
  // loop, whose own snapshots would add to the sum.
  EXPECT_LE(keptParagraphs, 20 * 3);
  EXPECT_EQ(stack.StepCount(), 20);
  while (stack.CanUndo()) stack.Undo();
  EXPECT_EQ(testing::DumpModel(doc), before);
}

TEST(Undo, MovingDownAndDuplicatingRowsAreUndone) {
  TWPRTFDataCollection doc;
  SetBody(doc, "one|two|three");
  testing::AddTable(doc, TextPar(doc, 2), 1, 2);
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  ASSERT_TRUE(TextPar(doc, 0)->MoveDown());
  // In this notation braces enclose a table, parentheses a row and square brackets a cell.
  EXPECT_EQ(BodyText(doc), "two|one|three|{([r0c0][r0c1])}");
  TParagraph* row = TextPar(doc, 3)->Row();
  // With both flags false the copy lands after the original row with the same number of cells, but
  // empty ones.
  TParagraph* copy = row->DuplicateParagraph(false, false);
  EXPECT_EQ(BodyText(doc), "two|one|three|{([r0c0][r0c1])|([][])}");
  EXPECT_EQ(copy->CellCount(), 2);
  EXPECT_TRUE(copy->FirstCell()->IsCell());
  stack.Undo();
  EXPECT_EQ(BodyText(doc), "two|one|three|{([r0c0][r0c1])}");
  stack.Undo();
  EXPECT_EQ(BodyText(doc), "one|two|three|{([r0c0][r0c1])}");
  stack.Redo();
  EXPECT_EQ(BodyText(doc), "two|one|three|{([r0c0][r0c1])}");
}

TEST(Undo, LockedDocumentsRecordNothing) {
  TWPRTFDataCollection doc;
  SetBody(doc, "a");
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  // While the document is locked the insert still changes the text, but no action is recorded.
  // After Unlock the next insert is recorded again.
  stack.Lock(&doc);
  TextPar(doc, 0)->InsertTextAt(0, u"x", 0);
  EXPECT_FALSE(stack.CanUndo());
  stack.Unlock(&doc);
  TextPar(doc, 0)->InsertTextAt(0, u"y", 0);
  EXPECT_TRUE(stack.CanUndo());
  // Clearing the document also discards its recorded actions, since the paragraphs they refer to
  // are gone.
  doc.ClearDocument(false, false, false);
  EXPECT_FALSE(stack.CanUndo());
}


TEST(Undo, TextObjectPropertiesComeBackAndGoAgain) {
  TWPRTFDataCollection doc;
  testing::SetBody(doc, "ab|cd");
  TParagraph* p = testing::TextPar(doc, 1);
  TWPTextObj* link = p->CreateObjectAt(1, wpobjHyperlink, true, false);
  link->SetSource("http://example.org/");
  link->SetName("first");
  TWPUndoStack stack;
  TWPUndoManagerLink& recorder = stack.LinkDocument(doc);
  // The property setters record nothing themselves: the state must be recorded before the first
  // change. One call covers the three changes below, so with the typing the count is 2.
  recorder.RecordTextObjectUndo(*link);
  link->SetSource("http://example.com/other");
  link->SetName({});
  link->SetParams("target=_blank");
  // Paragraphs in front change the object's address only by text, not by structure.
  testing::TextPar(doc, 0)->InsertTextAt(0, u"x", 0);
  ASSERT_EQ(stack.UndoCount(), 2);
  stack.Undo();  // the typing
  stack.Undo();  // the object
  EXPECT_EQ(link->Source(), "http://example.org/");
  EXPECT_EQ(link->Name(), "first");
  // The parameters were still empty when the object was recorded, so undo has to clear the new
  // value and not just restore the properties that had one.
  EXPECT_EQ(link->Params(), "");
  ASSERT_TRUE(stack.CanRedo());
  stack.Redo();
  EXPECT_EQ(link->Source(), "http://example.com/other");
  EXPECT_EQ(link->Params(), "target=_blank");
  EXPECT_EQ(link->Name(), "");
  // An object that is gone: the action is dropped.
  stack.Undo();
  recorder.RecordTextObjectUndo(*link);
  // With recording off, the object is removed behind the stack's back. The action recorded just
  // before then has no object to restore and must not bring it back.
  recorder.SetEnabled(false);
  p->DeleteCharAt(1);
  recorder.SetEnabled(true);
  stack.Undo();
  EXPECT_EQ(p->ObjectAt(1), nullptr);
  EXPECT_EQ(testing::CheckInvariants(doc), "");
}

TEST(Undo, StyleSheetElementsComeBackFromEitherSheet) {
  TWPRTFDataCollection doc;
  testing::SetBody(doc, "ab");
  TWPRTFStyleElement* heading = doc.Props()->ParStyles().AddStyle("Heading", kAllDocuments);
  heading->TextStyle().SetAttr(WPAT_IndentLeft, 300);
  TWPRTFStyleElement* numbering = doc.Props()->NumberStyles().AddStyle("", kAllDocuments);
  numbering->TextStyle().SetAttr(WPAT_NumberINDENT, 360);
  TWPUndoStack stack;
  TWPUndoManagerLink& recorder = stack.LinkDocument(doc);
  // Requests through the paragraph-kind entry stay ignored.
  recorder.RecordUndo(testing::TextPar(doc, 0), wpuStyleSheet);
  EXPECT_EQ(stack.UndoCount(), 0);
  {
    // The group covers both sheets, so one Undo restores the heading and the numbering together.
    // It closes at the end of this block, before Undo is called.
    TWPUndoGroup group(&doc);
    // As with text objects, the element is recorded before it is edited; the snapshot holds its
    // attributes, tabs and name.
    recorder.RecordStyleSheetUndo(*heading);
    heading->TextStyle().SetAttr(WPAT_IndentLeft, 900);
    heading->TextStyle().AddTab(1000);
    heading->SetName("Title");
    recorder.RecordStyleSheetUndo(*numbering);
    numbering->TextStyle().DeleteAttr(WPAT_NumberINDENT);
  }
  // The flag is cleared here so that finding it set after Undo proves that restoring a style marks
  // the paragraphs for new formatting.
  testing::TextPar(doc, 0)->Exclude(psMustReformat);
  stack.Undo();
  EXPECT_EQ(heading->TextStyle().GetAttr(WPAT_IndentLeft, 0), 300);
  EXPECT_EQ(heading->TextStyle().TabCount(), 0);
  EXPECT_EQ(heading->Name(), "Heading");
  // The lookup by name has to follow the restored name as well, not just the element's own field.
  EXPECT_EQ(doc.Props()->ParStyles().StyleIdByName("Heading"), heading->ID());
  EXPECT_EQ(numbering->TextStyle().GetAttr(WPAT_NumberINDENT, 0), 360);
  EXPECT_TRUE(testing::TextPar(doc, 0)->Has(psMustReformat));
  stack.Redo();
  EXPECT_EQ(heading->TextStyle().GetAttr(WPAT_IndentLeft, 0), 900);
  EXPECT_EQ(heading->Name(), "Title");
  EXPECT_FALSE(numbering->TextStyle().HasAttr(WPAT_NumberINDENT));
  // A deleted element: nothing to restore, the action goes.
  stack.Undo();
  stack.Redo();
  // After Undo and Redo the actions are back on the undo list. Deleting the elements now leaves
  // those actions without a target, so Undo drops them and records no inverse.
  doc.Props()->ParStyles().DeleteStyle(heading->ID());
  doc.Props()->NumberStyles().DeleteStyle(numbering->ID());
  EXPECT_FALSE(stack.Undo());
  EXPECT_FALSE(stack.CanRedo());
}

// Counts its living instances in a variable of the test. That variable must outlive the stack that
// owns the objects, so the test declares it first.
struct TTracked : TWPUndoOwnedObject {
  explicit TTracked(int& alive) : alive(alive) { ++alive; }
  ~TTracked() override { --alive; }
  int& alive;
};

TEST(Undo, OwnedObjectsLiveWhileAnActionRefersToThem) {
  int alive = 0;
  std::vector<int> log;
  TWPUndoStack stack;
  auto first = Numbered(1, log);
  first->SetOwnedObject(std::make_unique<TTracked>(alive));
  // The pointer is taken before the action is moved into the stack. Moving the unique_ptr does not
  // move the object, so the address stays valid for OwnsObject and ShareOwnedObject.
  TWPUndoOwnedObject* shared = first->OwnedObject();
  stack.AddAction(std::move(first), false);
  EXPECT_TRUE(stack.OwnsObject(shared));
  auto second = Numbered(2, log);
  // The second action refers to the object of the first instead of owning another, so three
  // actions go with two owned objects.
  second->ShareOwnedObject(shared);
  stack.AddAction(std::move(second), false);
  auto third = Numbered(3, log);
  third->SetOwnedObject(std::make_unique<TTracked>(alive));
  stack.AddAction(std::move(third), false);
  EXPECT_EQ(stack.OwnedObjectCount(), 2);
  EXPECT_EQ(alive, 2);
  // Undoing the newest frees its object; the shared one stays for the action that still refers to it.
  stack.Undo();
  EXPECT_EQ(alive, 1);
  // The limit drops action 1, which brought the shared object in. Action 2 still refers to it, so
  // the object must survive until that one is undone.
  stack.SetMaxCount(1);
  EXPECT_EQ(stack.UndoCount(), 1);
  EXPECT_EQ(alive, 1);
  stack.Undo();
  EXPECT_EQ(alive, 0);
  auto fourth = Numbered(4, log);
  fourth->SetOwnedObject(std::make_unique<TTracked>(alive));
  stack.AddAction(std::move(fourth), false);
  stack.Clear();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(stack.OwnedObjectCount(), 0);
}

TEST(UndoEvents, TakeSnapshotNamesTagsOrDropsSnapshots) {
  TWPRTFDataCollection doc;
  SetBody(doc, "start|next");
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  std::vector<std::pair<int, bool>> taken;
  bool dropTyping = false;
  stack.OnTakeSnapshot = [&](TWPUndoStack& s, TWPTextUndoObject& action, bool toRedo, bool& keep) {
    EXPECT_EQ(&s, &stack);
    EXPECT_EQ(action.SourceDocument(), &doc);
    taken.emplace_back(action.Kind(), toRedo);
    // Other kinds, such as the cursor checkpoint taken before typing, are noted in the list but
    // not renamed or dropped.
    if (action.Kind() != wpuParChanged) return;
    action.SetText("Psaní");
    action.SetValue(42);
    action.SetOperation(wpuopCheckpoint);  // not the handler's to change
    if (dropTyping) keep = false;
  };
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(TextPar(doc, 0), 5);
  for (char16_t c : std::u16string(u"abc")) cursor.TypeText(std::u16string(1, c));
  // A run of typing takes one snapshot of the paragraph, so the event fires once for it.
  EXPECT_EQ(std::count(taken.begin(), taken.end(), std::make_pair(int{wpuParChanged}, false)), 1);
  const TWPUndoObject* last = stack.LastUndo();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Value(), 42);
  // The handler's text and value are kept, but its change of the operation is not: the action
  // still counts as input.
  EXPECT_EQ(last->Operation(), wpuopInput);
  EXPECT_EQ(stack.UndoName(), "Psaní");

  // The inverse snapshot taken while undoing goes to the redo list and is offered too.
  taken.clear();
  stack.Undo();
  EXPECT_EQ(BodyText(doc), "start|next");
  EXPECT_NE(std::find(taken.begin(), taken.end(), std::make_pair(int{wpuParChanged}, true)), taken.end());
  // The handler also ran for the inverse snapshot, so the redo step carries the same name.
  EXPECT_EQ(stack.RedoName(), "Psaní");
  stack.Redo();
  EXPECT_EQ(BodyText(doc), "startabc|next");

  // A dropped snapshot is not kept: that change cannot be undone, the earlier ones still can.
  dropTyping = true;
  const int before = stack.UndoCount();
  cursor.GotoPosition(TextPar(doc, 1), 0);
  cursor.TypeText(u"X");
  EXPECT_EQ(BodyText(doc), "startabc|Xnext");
  EXPECT_EQ(stack.UndoCount(), before + 1);  // only the cursor checkpoint of the new input
  while (stack.CanUndo()) stack.Undo();
  EXPECT_EQ(BodyText(doc), "start|Xnext");
}

TEST(UndoEvents, StepNamesFollowTheNewestAction) {
  TWPUndoStack stack;
  std::vector<int> log;
  EXPECT_EQ(stack.UndoName(), "");
  stack.AddAction(Numbered(1, log, wpuopDeletion), false);
  EXPECT_EQ(stack.UndoName(), "Deletion");
  auto data = Numbered(2, log, wpuopTextChange);
  data->SetText("saved text");  // data of the string event, not a name
  stack.AddAction(std::move(data), false);
  stack.AddAction(Numbered(3, log, wpuopCheckpoint), false);
  // The checkpoint on top is passed over, and the text of a text change is data, so the name comes
  // from the operation.
  EXPECT_EQ(stack.UndoName(), "Text Change");
  auto named = Numbered(4, log);
  named->SetText("Vložit tabulku");
  stack.AddAction(std::move(named), false);
  EXPECT_EQ(stack.UndoName(), "Vložit tabulku");
  stack.Undo();
  EXPECT_EQ(stack.UndoName(), "Text Change");
  EXPECT_EQ(stack.RedoName(), "");  // plain actions record no inverse
}

TEST(UndoEvents, BeforeAndAfterApplyComeOncePerDocumentAndStep) {
  TWPRTFDataCollection first;
  TWPRTFDataCollection second;
  SetBody(first, "one");
  SetBody(second, "two");
  TWPUndoStack stack;
  TWPUndoManagerLink& firstLink = stack.LinkDocument(first);
  TWPUndoManagerLink& secondLink = stack.LinkDocument(second);
  std::vector<std::string> events;
  auto name = [&](TWPUndoManagerLink& link) { return &link.Document() == &first ? std::string("1") : std::string("2"); };
  stack.BeforeApply = [&](TWPUndoStack&, TWPUndoManagerLink& link) { events.push_back("before " + name(link)); };
  stack.AfterApply = [&](TWPUndoStack&, TWPUndoManagerLink& link) { events.push_back("after " + name(link)); };
  // One link has just the "before" handler and the other just the "after" handler, which shows the
  // order in the expected list: the stack's handler runs before the link's on the way in, and
  // after it on the way out.
  firstLink.BeforeApply = [&](TWPUndoManagerLink&) { events.push_back("link before 1"); };
  secondLink.AfterApply = [&](TWPUndoManagerLink&) { events.push_back("link after 2"); };
  stack.OnApplyUndoAction = [&](TWPUndoObject& action) {
    events.push_back(action.SourceDocument() == &first ? "apply 1" : "apply 2");
  };

  // A group may span documents that share a stack. The insert into the second document separates
  // the two into the first, so three actions are stored and one Undo applies them as c, b, a.
  stack.BeginGroup();
  TextPar(first, 0)->InsertTextAt(0, u"a", 0);
  TextPar(second, 0)->InsertTextAt(0, u"b", 0);
  TextPar(first, 0)->InsertTextAt(0, u"c", 0);
  stack.EndGroup();
  stack.Undo();
  EXPECT_EQ(BodyText(first), "one");
  EXPECT_EQ(BodyText(second), "two");
  // Newest first; the first document's older action needs no second "before".
  const std::vector<std::string> expected = {"before 1", "link before 1", "apply 1",      "before 2", "apply 2",
                                             "apply 1",  "after 1",       "link after 2", "after 2"};
  EXPECT_EQ(events, expected);
}

TEST(UndoEvents, ClearUndoAndTheLocks) {
  TWPRTFDataCollection first;
  TWPRTFDataCollection second;
  SetBody(first, "one");
  SetBody(second, "two");
  TWPUndoStack stack;
  TWPUndoManagerLink& firstLink = stack.LinkDocument(first);
  TWPUndoManagerLink& secondLink = stack.LinkDocument(second);
  int changes = 0;
  stack.OnChange = [&](TWPUndoStack&) { ++changes; };
  TextPar(first, 0)->InsertTextAt(0, u"a", 0);
  TextPar(second, 0)->InsertTextAt(0, u"b", 0);
  stack.Lock(&first);
  EXPECT_EQ(stack.LockedDocuments(), std::vector<TWPRTFDataCollection*>{&first});
  changes = 0;
  // A shared stack keeps the other document's actions.
  firstLink.ClearUndo();
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(stack.LockedDocuments().empty());
  EXPECT_EQ(stack.UndoCount(), 1);
  EXPECT_TRUE(secondLink.CanUndo());
  EXPECT_FALSE(secondLink.Undo());
  EXPECT_EQ(BodyText(second), "two");
  EXPECT_EQ(BodyText(first), "aone");
  EXPECT_TRUE(secondLink.CanRedo());

  // The lock counter stops every document; it never goes below zero.
  stack.LockAll();
  stack.LockAll();
  EXPECT_EQ(stack.LockCount(), 2);
  TextPar(first, 0)->InsertTextAt(0, u"x", 0);
  // One of two locks is released, so the count is 1 and the next insert still goes unrecorded.
  stack.UnlockAll();
  TextPar(second, 0)->InsertTextAt(0, u"y", 0);
  EXPECT_EQ(stack.UndoCount(), 0);
  stack.UnlockAll();
  // The surplus call leaves the count at 0. If it went to -1, the next LockAll would not lock
  // anything.
  stack.UnlockAll();
  EXPECT_EQ(stack.LockCount(), 0);
  TextPar(second, 0)->InsertTextAt(0, u"z", 0);
  EXPECT_EQ(stack.UndoCount(), 1);

  // A stack serving one document alone is emptied altogether.
  stack.UnlinkDocument(first);
  secondLink.ClearUndo();
  EXPECT_FALSE(stack.CanUndo());
  EXPECT_FALSE(stack.CanRedo());
  EXPECT_EQ(stack.GroupNumber(), 1);
}

TEST(UndoEvents, ADocumentDestroyedFirstLeavesTheStack) {
  TWPUndoStack stack;
  TWPUndoStack hidden;  // linked first, so the other stack hides it
  {
    TWPRTFDataCollection doc;
    SetBody(doc, "one");
    hidden.LinkDocument(doc);
    // This insert is recorded by the hidden stack and the later one by the other, so both hold an
    // action when the document is destroyed at the end of the block.
    TextPar(doc, 0)->InsertTextAt(0, u"b", 0);
    stack.LinkDocument(doc);
    TextPar(doc, 0)->InsertTextAt(0, u"a", 0);
    EXPECT_EQ(stack.LinkCount(), 1);
  }
  for (TWPUndoStack* s : {&stack, &hidden}) {
    EXPECT_EQ(s->LinkCount(), 0);
    EXPECT_FALSE(s->CanUndo());
    // Undo on the emptied stack must simply return false and not reach for the destroyed document.
    EXPECT_FALSE(s->Undo());
  }
  // And the other way round: a document outliving its stack records nothing any more.
  TWPRTFDataCollection doc;
  SetBody(doc, "two");
  {
    TWPUndoStack shortLived;
    shortLived.LinkDocument(doc);
  }
  // The stack took its link along, so the document has no recorder left and edits go on without
  // one.
  EXPECT_EQ(UndoRecorderOf(&doc), nullptr);
  TextPar(doc, 0)->InsertTextAt(0, u"b", 0);
  EXPECT_EQ(BodyText(doc), "btwo");
}

TEST(UndoEvents, AnAssignedStackTakesPrecedenceOverTheOwnOne) {
  TWPRTFDataCollection doc;
  SetBody(doc, "one");
  TWPUndoStack own;
  own.LinkDocument(doc);
  {
    TWPUndoStack assigned;
    // The stack linked last does the recording; the earlier one gets nothing while it is hidden.
    assigned.LinkDocument(doc);
    TextPar(doc, 0)->InsertTextAt(0, u"a", 0);
    EXPECT_TRUE(assigned.CanUndo());
    EXPECT_FALSE(own.CanUndo());
  }
  // With the assigned stack gone, the own stack records again.
  UndoRecorderOf(&doc)->UndoBreak();
  TextPar(doc, 0)->InsertTextAt(0, u"b", 0);
  EXPECT_TRUE(own.CanUndo());
  // The own stack knows just the "b". The "a" was recorded by the assigned stack and can no longer
  // be undone, so it stays in the text.
  own.Undo();
  EXPECT_EQ(BodyText(doc), "aone");

  // The own stack going first leaves the assigned one in charge, and nothing behind it.
  auto first = std::make_unique<TWPUndoStack>();
  auto second = std::make_unique<TWPUndoStack>();
  TWPRTFDataCollection other;
  SetBody(other, "two");
  first->LinkDocument(other);
  second->LinkDocument(other);
  first.reset();
  TextPar(other, 0)->InsertTextAt(0, u"c", 0);
  EXPECT_TRUE(second->CanUndo());
  // The document must not fall back to the first stack here, as that one is already destroyed.
  second.reset();
  EXPECT_EQ(UndoRecorderOf(&other), nullptr);
  TextPar(other, 0)->InsertTextAt(0, u"d", 0);
  EXPECT_EQ(BodyText(other), "dctwo");
}

}  // namespace
}  // namespace zant
