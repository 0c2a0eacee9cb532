// Paragraph primitives, edit commands at the cursor, deleting selections, protection and formatting commands.
#include <gtest/gtest.h>

#include "EditSupport.h"
#include "WPAttrInterfaces.h"
#include "WPNumberStyles.h"
#include "WPStyleSheet.h"
#include "WPTextObj.h"
#include "WPUndo.h"

namespace zant {
namespace {

using testing::AddTable;
using testing::BodyText;
using testing::CheckInvariants;
using testing::SetBody;
using testing::TextPar;
using testing::U;

// Listener that keeps each notification's code with a copy of its arguments in arrival order, so a
// test can ask after the edit whether a code was sent and read the arguments it came with.
struct TCodes : IWPDocumentListener {
  std::vector<std::pair<int, TWPNotifyArgs>> seen;
  void DocumentNotification(TWPRTFDataCollection&, int code, const TWPNotifyArgs& args) override {
    seen.emplace_back(code, args);
  }
  // Scans everything recorded since the listener was added. The tests don't empty the list in
  // between, so a code sent by an earlier step counts as well.
  bool Has(int code) const {
    return std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == code; });
  }
};

// Returns the cache index of a record that holds nothing but character styles. The mask names the
// style bits the record decides and the ON value gives their state, so setting both to the same
// bits means "explicitly on". A mask bit without its ON bit would mean "explicitly off".
uint32_t StyleIndex(TWPRTFDataCollection& doc, uint16_t bits) {
  CharAttrRecord record;
  record.Set(WPAT_CharStyleMask, bits);
  record.Set(WPAT_CharStyleON, bits);
  return doc.Props()->AttrCache().FindOrAddCharAttr(record);
}

// True only if all the given bits are on. The character's attribute word carries spell marks
// beside the index, so it is masked before the cache lookup; a marked character would otherwise
// look up a wrong index. A record without an ON value gives false before that value is read.
bool HasBits(TWPRTFDataCollection& doc, TParagraph* p, int index, uint16_t bits) {
  const CharAttrRecord& r = doc.Props()->AttrCache().GetCharAttr(p->CharAttr(index) & kCharAttrIndexMask);
  return r.Has(WPAT_CharStyleON) && (r.Value(WPAT_CharStyleON) & bits) == bits;
}

TEST(ParagraphEdit, InsertAndDeleteKeepArraysAndClearSpellMarks) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcd");
  TParagraph* p = TextPar(doc, 0);
  for (int i = 0; i < 4; ++i) p->SetCharAttrIndex(i, 0);
  // One attribute word holds both the index, here 7, and the misspelled flag, and the insertion
  // stores the word as given.
  const uint32_t marked = kCharMisspelled | 7;
  p->InsertTextAt(4, u"ef", marked);
  // Position 99 lies behind the six characters, so the text is appended. The result 7 is the
  // position after the inserted character, which here is also the new length.
  EXPECT_EQ(p->InsertTextAt(99, u"g", 3), 7);
  EXPECT_EQ(testing::A(p->Text()), "abcdefg");
  EXPECT_EQ(p->CharAttr(4), marked);
  EXPECT_EQ(p->CharAttr(5), 7u);  // the neighbour of the second insertion lost its spell marks
  EXPECT_TRUE(p->DeleteChars(1, 2));
  EXPECT_EQ(testing::A(p->Text()), "adefg");
  // The paragraph now has five characters, 0 to 4, so position 5 has nothing to delete and the
  // call reports false.
  EXPECT_FALSE(p->DeleteChars(5, 1));
  // A count that is too large is cut to what is there: from position 3 only "f" and "g" go.
  EXPECT_TRUE(p->DeleteChars(3, 100));
  EXPECT_EQ(testing::A(p->Text()), "ade");
  EXPECT_FALSE(p->DeleteCharAt(-1));
  // The capacity stays at least one element larger than the number of characters, also after
  // deletions.
  EXPECT_GE(p->Capacity(), p->CharCount() + 1);
}

TEST(ParagraphEdit, SplitAtTheEndAndAtTheStart) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abc|xyz");
  TParagraph* p = TextPar(doc, 0);
  // Only the last character gets 42, so the empty tail can have its default attribute only from
  // the character just before the split.
  p->SetCharAttrIndex(2, 42);
  TParagraph* tail = p->SplitParagraph(3);
  EXPECT_EQ(tail->CharCount(), 0);
  EXPECT_EQ(tail->DefaultCharAttr(), 42u);
  EXPECT_EQ(p->NextPar(), tail);

  TParagraph* q = TextPar(doc, 2);
  // The two attributes part ways when the paragraph is split at 0: the emptied front paragraph
  // loses 93, while the paragraph that takes the text has 17 with its value 300.
  q->SetAttr(93, 1);  // ParKeep
  q->SetAttr(17, 300);
  TParagraph* moved = q->SplitParagraph(0);
  EXPECT_EQ(q->CharCount(), 0);
  EXPECT_EQ(testing::A(moved->Text()), "xyz");
  EXPECT_FALSE(q->HasAttr(93));
  EXPECT_EQ(moved->GetAttr(17, 0), 300);
  // Four paragraphs: "abc", its empty tail, the emptied front of the second split, and "xyz". Two
  // empty paragraphs in a row show up as three bars.
  EXPECT_EQ(BodyText(doc), "abc|||xyz");
  // Splitting a cell puts the rest into the cell's first child.
  AddTable(doc, nullptr, 1, 1);
  // TextPar counts only paragraphs that carry text. The table and its row are skipped, so the
  // single cell is number 4, right after "xyz".
  TParagraph* cell = TextPar(doc, 4);
  TParagraph* child = cell->SplitParagraph(2);
  EXPECT_EQ(child->ParentPar(), cell);
  EXPECT_EQ(BodyText(doc), "abc|||xyz|{([r0|c0])}");
  // The only cell of the row has no sibling to join with, so the join takes back its first child
  // and reverses the split.
  EXPECT_TRUE(cell->JoinWithNext());
  EXPECT_EQ(BodyText(doc), "abc|||xyz|{([r0c0])}");
  EXPECT_TRUE(CheckInvariants(doc).empty());
}

TEST(ParagraphEdit, JoinRefusesTablesAndMovesChildren) {
  TWPRTFDataCollection doc;
  SetBody(doc, "a|b");
  TParagraph* a = TextPar(doc, 0);
  AddTable(doc, a, 1, 1);
  // The paragraph after "a" is the table, so the join is refused and the tree stays as it is.
  EXPECT_FALSE(a->JoinWithNext());
  TParagraph* b = doc.Body()->LastPar();
  b->AppendChild(nullptr)->SetText(u"kid", 0);
  TParagraph* before = TParagraph::CreateParagraph(doc.Props(), doc.Body());
  before->SetText(u"front", 0);
  // The new paragraph has to be linked directly in front of "b", since JoinWithNext works on the
  // following sibling.
  b->InsertBefore(before);
  ASSERT_TRUE(before->JoinWithNext());
  EXPECT_EQ(testing::A(before->Text()), "frontb");
  // The child that hung under "b" now hangs under the paragraph that survives the join, so joining
  // loses no subtree.
  ASSERT_NE(before->ChildPar(), nullptr);
  EXPECT_EQ(testing::A(before->ChildPar()->Text()), "kid");
}

// One deletion: the document, the selection and the state expected afterwards. In the expected
// text a bar separates paragraphs or rows, braces enclose a table, parentheses a row and square
// brackets a cell.
struct TDeleteCase {
  const char* name;
  const char* body;
  bool table;           // a 2 x 2 table after the second paragraph
  // Paragraphs are numbered as TextPar counts them. The end index is exclusive: 1 to 4 in "hello"
  // removes "ell" and leaves "ho". An end index of the character count plus one takes the
  // paragraph mark too, as 3 does for "bb".
  int startPar, startIndex, endPar, endIndex;
  const char* expected;
  const char* cursorText;
  int cursorIndex;
};

// Runs each selection with an undo stack linked, then checks the text, the cursor, the tree's
// invariants and that undoing brings back the starting model. A table goes as a whole when the
// selection spans it from outside or covers all its cells. If the selection starts or ends inside
// it, or joins only some of its cells, the cells stay and only their selected text goes.
TEST(DeleteSelection, TreeShapes) {
  // Text paragraphs in order; with a table: 0 "one", 1 "two", 2-5 cells, 6 "three", 7 "four".
  const TDeleteCase cases[] = {
      {"inside one paragraph", "hello|world", false, 0, 1, 0, 4, "ho|world", "ho", 1},
      {"across two paragraphs", "hello|world", false, 0, 2, 1, 3, "held", "held", 2},
      {"middle paragraphs go", "aa|bb|cc|dd", false, 0, 1, 3, 1, "ad", "ad", 1},
      {"whole block leaves one empty paragraph", "aa|bb|cc", false, 0, 0, 2, 2, "", "", 0},
      {"paragraph mark included", "aa|bb|cc", false, 1, 0, 1, 3, "aa|cc", "cc", 0},
      {"a table in between goes whole", "one|two|three|four", true, 1, 1, 6, 2, "one|tree|four", "tree", 1},
      {"from the first cell to after the table", "one|two|three|four", true, 2, 0, 6, 1, "one|two|hree|four",
       "hree", 0},
      {"from the first cell to the end of the last", "one|two|three|four", true, 2, 0, 5, 4, "one|two|three|four",
       "three", 0},
      {"into a table keeps its cells", "one|two|three|four", true, 1, 1, 3, 2, "one|t|{([][c1])|([r1c0][r1c1])}|three|four",
       "t", 1},
      {"out of a table keeps its cells", "one|two|three|four", true, 4, 2, 6, 2, "one|two|{([r0c0][r0c1])|([r1][])}|ree|four",
       "r1", 2},
      {"across cells of one table", "one|two|three|four", true, 2, 2, 5, 2,
       "one|two|{([r0][])|([][c1])}|three|four", "r0", 2},
  };
  for (const TDeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    TWPUndoStack stack;
    SetBody(doc, c.body);
    if (c.table) AddTable(doc, TextPar(doc, 1), 2, 2);
    const std::string before = testing::DumpModel(doc);
    // Linked only once the text and the table are in place. The loop at the end undoes everything
    // there is, so recorded set-up steps would be taken back along with the deletion.
    stack.LinkDocument(doc);
    TWPRTFDataCursor& cursor = doc.Cursor();
    TParagraph* endPar = TextPar(doc, c.endPar);
    // The character count plus one is a valid end, as it stands for the paragraph mark. Anything
    // larger falls back to the character count, which leaves the mark out.
    const int endIndex = c.endIndex > endPar->CharCount() + 1 ? endPar->CharCount() : c.endIndex;
    // The arguments are not in paragraph and index pairs at the end: the end index comes before
    // the end paragraph.
    cursor.SetSelection(TextPar(doc, c.startPar), c.startIndex, endIndex, endPar);
    EXPECT_TRUE(cursor.DeleteSelection(false, true));
    EXPECT_EQ(BodyText(doc), c.expected);
    // The cursor ends where the remaining pieces meet: "he" and "ld" give "held" with the cursor
    // at 2. If the start paragraph itself goes, the cursor stands at 0 of what follows, as in
    // "hree" after the table was deleted.
    EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), c.cursorText);
    EXPECT_EQ(cursor.ActivePos(), c.cursorIndex);
    EXPECT_FALSE(cursor.SelectionExists());
    EXPECT_EQ(CheckInvariants(doc), "");
    while (stack.CanUndo()) stack.Undo();
    EXPECT_EQ(testing::DumpModel(doc), before);
  }
}

// Deletes a row, a cell and the table one after the other in one document. Each selection starts
// from where the previous deletion left the cursor, so the order of the steps matters.
TEST(DeleteSelection, CellSelections) {
  TWPRTFDataCollection doc;
  SetBody(doc, "one|two");
  AddTable(doc, TextPar(doc, 0), 3, 2);
  TWPRTFDataCursor& cursor = doc.Cursor();
  // Counting "one" as 0 and the cells of the first row as 1 and 2, number 3 is the first cell of
  // the middle row.
  cursor.GotoPosition(TextPar(doc, 3), 0);  // r1c0
  cursor.SelectRow();
  ASSERT_TRUE(cursor.DeleteSelection());
  EXPECT_EQ(BodyText(doc), "one|{([r0c0][r0c1])|([r2c0][r2c1])}|two");
  // After a row is deleted the cursor is in the first cell of the row that moved up into its
  // place.
  EXPECT_EQ(testing::A(cursor.ActiveParagraph()->Text()), "r2c0");
  cursor.SelectCell();
  ASSERT_TRUE(cursor.DeleteSelection());
  // Deleting a selected cell empties it but leaves it in the row, so the row still has two cells.
  // Only the row and table selections remove structure.
  EXPECT_EQ(BodyText(doc), "one|{([r0c0][r0c1])|([][r2c1])}|two");
  cursor.SelectTable();
  ASSERT_TRUE(cursor.DeleteSelection());
  EXPECT_EQ(BodyText(doc), "one|two");
  // With the table gone the cursor goes back to the end of the paragraph in front of it, position
  // 3 of "one", and not on to "two".
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 0), 3}));
  EXPECT_EQ(cursor.SelectedCellCount(), 0);
  EXPECT_EQ(CheckInvariants(doc), "");
}

TEST(DeleteSelection, ProtectedTextStopsTheWholeDeletion) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcd|efgh");
  TParagraph* p = TextPar(doc, 0);
  // Only the "c" is protected, while the selection runs from "b" to "f". One protected character
  // inside the range is enough to stop the deletion.
  p->SetCharAttrIndex(2, StyleIndex(doc, StyleBit(afsProtected)));
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.ProtectProps() = ProtectBit(ppProtected) | ProtectBit(ppProtectSelectedTextToo);
  TCodes listener;
  doc.AddListener(&listener);
  cursor.SetSelection(p, 1, 2, TextPar(doc, 1));
  EXPECT_FALSE(cursor.DeleteSelection());
  EXPECT_TRUE(cursor.ProtectionStopped());
  // The unprotected "b", "d" and "ef" are still there as well: the check comes before any change,
  // so a refusal leaves no half-deleted range.
  EXPECT_EQ(BodyText(doc), "abcd|efgh");
  // The closing notification is sent for a refused deletion too, so a listener can't take it as
  // proof that text was removed.
  EXPECT_TRUE(listener.Has(wpnAfterDeleteSelection));
  // Passing true deletes in spite of the protection. The same selection is used again, which shows
  // that the refusal left it in place.
  EXPECT_TRUE(cursor.DeleteSelection(true));
  EXPECT_EQ(BodyText(doc), "agh");
}

// One query of ProtectionAt. The expected value is a set of bits, with 0 meaning that nothing is
// forbidden; 17 is 16 + 1, and 23 has 4 and 2 in addition. The index -1 asks about the paragraph
// as a whole instead of a character.
struct TProtectionCase {
  const char* name;
  TProtectPropSet options;
  int index;
  int expected;
};

// The result depends on the neighbour as well as on the character. In "abcde" both "b" and "c" are
// protected: "b" follows plain text and gives 17, "c" follows a protected character and gives 23,
// and the plain "d" behind them gives 0.
TEST(Protection, ResultsForCharacterStylesAndParagraphs) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcde|last");
  TParagraph* p = TextPar(doc, 0);
  p->SetCharAttrIndex(1, StyleIndex(doc, StyleBit(afsProtected)));
  p->SetCharAttrIndex(2, StyleIndex(doc, StyleBit(afsProtected)));
  p->SetCharAttrIndex(4, StyleIndex(doc, StyleBit(afsHidden)));
  const TProtectionCase cases[] = {
      {"first protected character", ProtectBit(ppProtected), 1, 17},
      {"protected after protected", ProtectBit(ppProtected), 2, 23},
      {"plain after a protected run", ProtectBit(ppProtected), 3, 0},
      {"plain before", ProtectBit(ppProtected), 0, 0},
      {"hidden is free without ppHidden", ProtectBit(ppProtected), 4, 0},
      {"hidden with ppHidden", ProtectBit(ppHidden), 4, 17},
      {"no options", 0, 1, 0},
      {"the paragraph as a whole", ProtectBit(ppProtected), -1, 0},
  };
  TWPRTFDataCursor& cursor = doc.Cursor();
  for (const TProtectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cursor is shared by all cases, so the options are assigned and not added; otherwise
    // those of earlier cases would pile up.
    cursor.ProtectProps() = c.options;
    EXPECT_EQ(cursor.ProtectionAt(p, c.index), c.expected);
  }
  cursor.ProtectProps() = ProtectBit(ppProtected);
  // Suspends the checks without clearing the options: after ProtectionOn the same options apply
  // again.
  cursor.ProtectionOff();
  EXPECT_EQ(cursor.ProtectionAt(p, 1), 0);
  cursor.ProtectionOn();
  // The callback receives the computed result and its return value is what counts. Here 17 without
  // the bit 1 becomes 16.
  cursor.OnCheckProtection = [](TParagraph*, int, bool, int result) { return result & ~1; };
  EXPECT_EQ(cursor.ProtectionAt(p, 1), 16);
}

// Looks up paragraph protection through the ancestors and the paragraph style. All of these give
// 31, whatever the protection of the character itself.
TEST(Protection, ParagraphProtectionClimbsThroughTablesAndIsFinal) {
  TWPRTFDataCollection doc;
  SetBody(doc, "plain|last");
  TParagraph* table = AddTable(doc, TextPar(doc, 0), 1, 2);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.ProtectProps() = ProtectBit(ppParProtected) | ProtectBit(ppProtected);
  EXPECT_EQ(cursor.ProtectionAt(TextPar(doc, 1), 0), 0);
  // Set on the table only. Its cells report 31 because the lookup climbs from the cell to its
  // parents, while the paragraph next to the table stays at 0.
  table->SetAttr(92, 1);
  EXPECT_EQ(cursor.ProtectionAt(TextPar(doc, 1), 0), 31);
  EXPECT_EQ(cursor.ProtectionAt(TextPar(doc, 2), -1), 31);
  EXPECT_EQ(cursor.ProtectionAt(TextPar(doc, 0), 0), 0);
  // The paragraph's style can protect it too.
  TWPRTFStyleElement* locked = doc.Props()->ParStyles().AddStyle("locked", kAllDocuments);
  locked->TextStyle().SetAttr(92, 1);
  // A second style value, which the paragraph doesn't set itself. It is there for the query with
  // style below.
  locked->TextStyle().SetAttr(29, 2);
  TextPar(doc, 0)->SetStyleID(locked->ID());
  EXPECT_EQ(cursor.ProtectionAt(TextPar(doc, 0), 0), 31);
  int value = 0;
  cursor.SetSelection(TextPar(doc, 0), 0, 2, TextPar(doc, 0));
  // The result is false because no selected paragraph has the value itself, yet the variable is
  // filled with the 2 that the style supplies. Callers have to look at both.
  EXPECT_FALSE(cursor.SelectedTextAttr().GetParValueWithStyle(29, value));
  EXPECT_EQ(value, 2);
  cursor.HideSelection();
  // Typing, Enter and Delete refuse protected places.
  cursor.GotoPosition(TextPar(doc, 1), 1);
  EXPECT_FALSE(cursor.TypeText(u"x"));
  EXPECT_FALSE(cursor.Enter());
  EXPECT_FALSE(cursor.DeleteKey());
  EXPECT_EQ(testing::A(TextPar(doc, 1)->Text()), "r0c0");
  // At the end of the text, ppAllowEditAtTextEnd lifts the break and insert bits.
  cursor.ProtectProps() = ProtectBit(ppProtected) | ProtectBit(ppAllowEditAtTextEnd);
  TParagraph* last = TextPar(doc, 3);
  last->SetCharAttrIndex(3, StyleIndex(doc, StyleBit(afsProtected)));
  last->SetCharAttrIndex(2, StyleIndex(doc, StyleBit(afsProtected)));
  // Position 3 is the last character and not yet the end of the text, so the protected "t" after
  // the protected "s" gives the usual 23.
  EXPECT_EQ(cursor.ProtectionAt(last, 3), 23);
  cursor.OnCheckProtection = [](TParagraph*, int, bool, int) { return 6; };
  cursor.ProtectProps() |= ProtectBit(ppCheckAllText);
  // Position 4 lies behind the last character of "last". The callback is asked there too, and its
  // 6 is the result.
  EXPECT_EQ(cursor.ProtectionAt(last, 4), 6);
}

TEST(Protection, FieldsAndProtectedPairs) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab cd ef gh");
  TParagraph* p = TextPar(doc, 0);
  // "ab [field cd] ef {link gh}": an editable merge field and a protected hyperlink.
  p->CreateObjectAt(11, wpobjHyperlink, true, true);
  // The markers are inserted from right to left, closing before opening, so that an insertion
  // doesn't shift the positions still to be used. The last two arguments say that the object
  // belongs to a pair and whether it is the closing marker.
  p->CreateObjectAt(9, wpobjHyperlink, true, false)->SetFlag(wpobjfProtect, true);
  p->CreateObjectAt(5, wpobjMergeField, true, true)->SetFlag(wpobjfEditField, true);
  p->CreateObjectAt(3, wpobjMergeField, true, false)->SetFlag(wpobjfEditField, true);
  ASSERT_EQ(p->CharCount(), 15);
  // The indices count the markers, which take one character each: 3 and 6 enclose "cd" at 4 and 5,
  // and 11 and 14 enclose "gh" at 12 and 13. Of the protected pair, the opening marker gives 17
  // and the text inside gives 31.
  const TProtectionCase cases[] = {
      {"outside the field is protected", ProtectBit(ppAllExceptForEditFields), 1, 31},
      {"the opening marker is outside", ProtectBit(ppAllExceptForEditFields), 3, 31},
      {"inside the field is free", ProtectBit(ppAllExceptForEditFields), 5, 0},
      {"the closing marker is protected", ProtectBit(ppAllExceptForEditFields), 6, 25},
      {"no paragraphs in fields", ProtectBit(ppNoNewParagraphsInEditFields), 5, 10},
      {"merged text", ProtectBit(ppIsMergedText), 4, 31},
      {"text after the field", ProtectBit(ppIsMergedText), 8, 0},
      {"inside a protected pair", ProtectBit(ppProtectionTextObjects), 12, 31},
      {"the opening marker of a protected pair", ProtectBit(ppProtectionTextObjects), 11, 17},
      {"a merge field object", ProtectBit(ppIsInsertpoint), 3, 17},
  };
  TWPRTFDataCursor& cursor = doc.Cursor();
  for (const TProtectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    cursor.ProtectProps() = c.options;
    EXPECT_EQ(cursor.ProtectionAt(p, c.index), c.expected);
  }
}

// The style is removed only if every selected character has it; in any other case it is switched
// on for all. With bold, plain, bold the result is therefore three bold characters, not an
// inverted pattern.
TEST(Formatting, ToggleStyleSwitchesAllOrNothing) {
  struct TCase {
    const char* name;
    std::vector<bool> bold;
    bool expected;
  };
  const TCase cases[] = {
      {"some bold makes all bold", {true, false, true}, true},
      {"all bold removes bold", {true, true, true}, false},
      {"none bold makes all bold", {false, false, false}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    SetBody(doc, "abc|x");
    TParagraph* p = TextPar(doc, 0);
    // The literal 1 has to be the same bit as StyleBit(afsBold), since the toggle uses that name
    // while the set-up and the checks use the number.
    for (int i = 0; i < 3; ++i) p->SetCharAttrIndex(i, c.bold[static_cast<size_t>(i)] ? StyleIndex(doc, 1) : 0);
    TWPRTFDataCursor& cursor = doc.Cursor();
    cursor.SetSelection(p, 0, 3, p);
    cursor.SelectedTextAttr().ToggleStyle(StyleBit(afsBold));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(HasBits(doc, p, i, 1), c.expected) << i;
    EXPECT_FALSE(HasBits(doc, TextPar(doc, 1), 0, 1));
  }
}

TEST(Formatting, UnderlineOffRemovesModeAndColourAndInterfacesAgree) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcd");
  TParagraph* p = TextPar(doc, 0);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetSelection(p, 1, 3, p);
  TWPSelectedTextAttrInterface& selected = cursor.SelectedTextAttr();
  selected.BeginUpdate();
  selected.StyleOn(afsUnderline);
  selected.SetUnderlineMode(2);
  selected.SetFontSize(12.5);
  selected.EndUpdate();
  int value = 0;
  ASSERT_TRUE(selected.GetValue(WPAT_UnderlineMode, value));
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(selected.GetValue(WPAT_CharFontSize, value));
  // Font sizes are stored in hundredths, so 12.5 becomes 1250.
  EXPECT_EQ(value, 1250);
  EXPECT_FALSE(HasBits(doc, p, 0, StyleBit(afsUnderline)));
  // Both selected characters are underlined, so the toggle switches underlining off. The underline
  // mode has to go with it, or a later query would still find the 2.
  selected.ToggleStyle(StyleBit(afsUnderline));
  EXPECT_FALSE(selected.GetValue(WPAT_UnderlineMode, value));
  const CharAttrRecord& r = doc.Props()->AttrCache().GetCharAttr(p->CharAttr(1));
  EXPECT_TRUE(r.Has(WPAT_CharStyleMask));  // an explicit switch-off
  // The mask value is still present while the ON bit is clear. That differs from a record that
  // says nothing about the style.
  EXPECT_EQ(r.Value(WPAT_CharStyleON) & StyleBit(afsUnderline), 0);

  // Typing attributes: the next typed text gets them.
  cursor.HideSelection();
  // The cursor must be placed before the typing attributes are set, because moving it drops them.
  cursor.GotoPosition(p, 4);
  cursor.WritingAttr().StyleOn(afsItalic);
  cursor.TypeText(u"ef");
  EXPECT_TRUE(HasBits(doc, p, 4, StyleBit(afsItalic)));
  EXPECT_TRUE(HasBits(doc, p, 5, StyleBit(afsItalic)));
  EXPECT_FALSE(HasBits(doc, p, 3, StyleBit(afsItalic)));
  cursor.TypeText(u"\rg");  // across a paragraph break
  // The carriage return splits the paragraph, and the typing attributes survive the split, so the
  // "g" in the new paragraph is italic as well.
  EXPECT_TRUE(HasBits(doc, TextPar(doc, 1), 0, StyleBit(afsItalic)));
  // Moving away drops them: text typed elsewhere takes its neighbour's attributes.
  cursor.GotoPosition(p, 1);
  cursor.TypeText(u"z");
  EXPECT_FALSE(HasBits(doc, p, 1, StyleBit(afsItalic)));

  // A free-standing record builds indices.
  TWPStoredCharAttrInterface stored(doc.Props());
  // The interface accepts a font name and a size in points. The record keeps a font number, which
  // only the document's properties can turn back into the name, and the size times 100.
  stored.SetFont("Courier New", StyleBit(afsBold), 10);
  const CharAttrRecord& built = doc.Props()->AttrCache().GetCharAttr(stored.GetIndex());
  EXPECT_EQ(built.Value(WPAT_CharFontSize), 1000);
  EXPECT_EQ(doc.Props()->FontName(built.Value(WPAT_CharFont)), "Courier New");
  int calls = 0;
  TWPOwnedCharAttrInterface owned(doc.Props());
  owned.OnChange = [&](TWPOwnedCharAttrInterface&) { ++calls; };
  owned.PushIndex();
  owned.StyleOn(afsBold);
  EXPECT_TRUE(owned.PopIndex());
  EXPECT_EQ(owned.GetIndex(), 0u);
  // The index changes twice, once when bold is switched on and once when PopIndex returns to the
  // pushed index 0. This matches the two calls.
  EXPECT_EQ(calls, 2);
}

// One indent command on one paragraph. The left and first values go into attributes 17 and 19,
// where first is relative to left, so a negative number gives a hanging first line. For op 21 the
// value is the direction, 1 or -1; for op 22 it is the step, with 0 selecting the default of 720.
struct TIndentCase {
  const char* name;
  int left;
  int first;
  int tab;  // 0: no tab stop
  int op;
  int value;
  int expectedLeft;
  int expectedFirst;
  int numbered = 0;  // 0 unnumbered, -1 numbered at a level without left indent, else the level's left indent
};

// Op 21 moves the left indent to the next multiple of 720, so 100 becomes 720. A tab stop at 2000
// is taken instead of 1440, but one at 5000 is too far away. Op 22 puts the first line at the
// previous step: with 300 and a left indent of 1000 that is 900, so first becomes 900 - 1000 =
// -100.
TEST(Formatting, IndentCommands) {
  const TIndentCase cases[] = {
      {"increase from 0", 0, 0, 0, 21, 1, 720, 0},
      {"increase to the next multiple", 100, 0, 0, 21, 1, 720, 0},
      {"increase from a stop", 720, 0, 0, 21, 1, 1440, 0},
      {"increase to a tab stop", 720, 0, 2000, 21, 1, 2000, 0},
      {"increase by a step when the tab is far", 720, 0, 5000, 21, 1, 1440, 0},
      {"decrease to the previous multiple", 1440, 0, 0, 21, -1, 720, 0},
      {"decrease below one removes", 700, 0, 0, 21, -1, 0, 0},
      {"decrease keeps a hanging first line", 720, -720, 0, 21, -1, 720, -720},
      {"hanging at 0 moves to the next stop", 0, 0, 0, 22, 0, 720, -720},
      {"hanging puts the first line at the previous stop", 1440, 0, 0, 22, 0, 1440, -720},
      {"hanging with its own step", 1000, 0, 0, 22, 300, 1000, -100},
      {"no room left at the right edge", 8640, 0, 0, 21, 1, 8640, 0},
      {"numbered: decrease stops at the level indent", 1440, 0, 0, 21, -1, 1440, -1440, 1440},
      {"numbered: increase reaches at least the level indent", 0, 0, 0, 21, 1, 1440, -1440, 1440},
      {"numbered: above the level indent nothing more", 2880, 0, 0, 21, 1, 3600, 0, 1440},
      {"numbered: a level without indent counts one step", 720, 0, 0, 21, -1, 720, -720, -1},
  };
  for (const TIndentCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    SetBody(doc, "text");
    TParagraph* p = TextPar(doc, 0);
    TWPRTFDataCursor& cursor = doc.Cursor();
    // The width limits the increase: from 8640 the next step would be 9360, beyond 9000, so the
    // indent stays.
    cursor.SetTextWidth(9000);
    // A zero in the table leaves the attribute unset instead of storing a 0, so the command meets
    // a paragraph without its own indent.
    if (c.left != 0) p->SetAttr(17, c.left);
    if (c.first != 0) p->SetAttr(19, c.first);
    if (c.tab != 0) p->EditTabs().push_back(MakeTabEntry(c.tab, 0, 0, 0));
    if (c.numbered != 0) {
      TWPRTFStyleElement* level = doc.Props()->NumberStyles().AddStyle("level", kAllDocuments);
      // For -1 the level exists but has no left indent of its own, and the command then reckons
      // with one step of 720.
      if (c.numbered > 0) level->TextStyle().SetAttr(17, c.numbered);
      p->SetAttr(31, level->ID());  // NumberStyle
    }
    cursor.ApplyCommands({{c.op, c.value, 0, 0}});
    EXPECT_EQ(p->GetAttr(17, 0), c.expectedLeft);
    EXPECT_EQ(p->GetAttr(19, 0), c.expectedFirst);
    // An indent of 0 has to be removed and not stored: decreasing 700 leaves the paragraph without
    // attribute 17.
    EXPECT_EQ(p->HasAttr(17), c.expectedLeft != 0);
  }
}

TEST(Formatting, ParagraphCommandsOnTheSelection) {
  TWPRTFDataCollection doc;
  SetBody(doc, "a|b|c");
  TWPRTFDataCursor& cursor = doc.Cursor();
  // The selection ends inside "b", which is enough for the whole paragraph to get the paragraph
  // attributes. "c" lies outside and must stay untouched.
  cursor.SetSelection(TextPar(doc, 0), 0, 1, TextPar(doc, 1));
  TWPSelectedTextAttrInterface& selected = cursor.SelectedTextAttr();
  selected.SetParValue(29, 2);
  selected.AddTab(1000, 1, 0, 0);
  int value = 0;
  ASSERT_TRUE(selected.GetParValue(29, value));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(TextPar(doc, 2)->HasAttr(29));
  EXPECT_EQ(selected.TabCount(), 1);
  // Only the second paragraph gets this tab. The common tabs and those found in just some of the
  // selected paragraphs are counted separately, so the one at 3000 is partial and the one at 1000
  // is not.
  TextPar(doc, 1)->EditTabs().push_back(MakeTabEntry(3000, 0, 0, 0));
  EXPECT_EQ(selected.PartialTabCount(), 1);
  int position = 0, kind = 0, fill = 0, color = 0;
  ASSERT_TRUE(selected.GetPartialTab(0, position, kind, fill, color));
  EXPECT_EQ(position, 3000);
  selected.AddValue(20, 100, 0);
  // 100 - 500 would be -400, but the value stops at 0.
  selected.AddValue(20, -500, 0);
  ASSERT_TRUE(selected.GetParValue(20, value));
  EXPECT_EQ(value, 0);
  selected.SetStyleId(101);
  int id = 0;
  ASSERT_TRUE(selected.GetStyleId(id));
  EXPECT_EQ(id, 101);
  // Once the selected paragraphs have different styles there is no common ID to return, so the
  // query reports false.
  TextPar(doc, 1)->SetStyleID(5);
  EXPECT_FALSE(selected.GetStyleId(id));
}

TEST(Formatting, StyleCommandsUseTheStyleSheet) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abc");
  TParagraph* p = TextPar(doc, 0);
  TWPRTFStyleElement* style = doc.Props()->ParStyles().AddStyle("quote", kAllDocuments);
  style->TextStyle().SetAttr(17, 500);                 // IndentLeft
  style->TextStyle().SetAttr(WPAT_CharFontSize, 1400);
  p->SetAttr(17, 100);
  p->SetAttr(18, 200);
  p->SetAttr(WPAT_CharFontSize, 900);
  // One character gets a size, which the style defines too, and a colour, which it doesn't. Op 26
  // has to tell the two apart.
  CharAttrRecord big;
  big.Set(WPAT_CharFontSize, 2000);
  big.Set(WPAT_CharColor, 3);
  p->SetCharAttrIndex(1, doc.Props()->AttrCache().FindOrAddCharAttr(big));
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetSelection(p, 0, 3, p);
  // Op 18 with both bits: the own slots the style defines give way.
  cursor.ApplyCommands({{18, style->ID(), 3, 0}});
  // This has to come first: the two commands that follow carry no style ID and work with the style
  // the paragraph has by now.
  EXPECT_EQ(p->StyleID(), style->ID());
  EXPECT_FALSE(p->HasAttr(17));
  EXPECT_FALSE(p->HasAttr(WPAT_CharFontSize));
  EXPECT_EQ(p->GetAttr(18, 0), 200);
  // Op 26: character values the style defines are reset, others stay.
  cursor.ApplyCommands({{26, 0, 0, 0}});
  const CharAttrRecord& after = doc.Props()->AttrCache().GetCharAttr(p->CharAttr(1));
  EXPECT_FALSE(after.Has(WPAT_CharFontSize));
  EXPECT_TRUE(after.Has(WPAT_CharColor));
  // Op 25 copies the style's slots onto the paragraph.
  cursor.ApplyCommands({{25, 0, 0, 0}});
  EXPECT_EQ(p->GetAttr(17, 0), 500);
  EXPECT_EQ(p->GetAttr(WPAT_CharFontSize, 0), 1400);
}

TEST(EditCommands, BackspaceAtAPageBreakRemovesItAndJoins) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab|cd");
  TWPRTFDataCursor& cursor = doc.Cursor();
  TextPar(doc, 1)->Include(psNewPage);
  cursor.GotoPosition(TextPar(doc, 1), 0);
  // A single keystroke both clears the page break and joins the paragraphs; it takes the second
  // one to delete the "b".
  EXPECT_TRUE(cursor.Backspace());
  EXPECT_EQ(BodyText(doc), "abcd");
  EXPECT_FALSE(TextPar(doc, 0)->Has(psNewPage));
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 0), 2}));
  EXPECT_TRUE(cursor.Backspace());
  EXPECT_EQ(BodyText(doc), "acd");
}

TEST(EditCommands, DeleteDoesNothingAtTheEndOrBeforeATable) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab|cd");
  AddTable(doc, TextPar(doc, 0), 1, 1);
  TWPRTFDataCursor& cursor = doc.Cursor();
  // Three places where Delete has nothing it may join: the end of the last paragraph, the end of a
  // paragraph in front of a table, and the end of a table's only cell.
  cursor.GotoPosition(TextPar(doc, 2), 2);
  EXPECT_FALSE(cursor.DeleteKey());
  cursor.GotoPosition(TextPar(doc, 0), 2);
  EXPECT_FALSE(cursor.DeleteKey());
  cursor.GotoPosition(TextPar(doc, 1), 4);  // the only cell
  EXPECT_FALSE(cursor.DeleteKey());
  EXPECT_EQ(BodyText(doc), "ab|{([r0c0])}|cd");
  // An empty paragraph is removed and hands on its page break.
  TParagraph* empty = TextPar(doc, 0)->SplitParagraph(2);
  empty->Include(psNewPage);
  cursor.GotoPosition(TextPar(doc, 0), 2);
  // The end of "ab" and the start of the empty paragraph are different positions. Delete has to
  // run in the empty paragraph, as at the end of "ab" it would work on the join instead.
  cursor.MoveRight();
  EXPECT_TRUE(cursor.DeleteKey());
  EXPECT_EQ(BodyText(doc), "ab|{([r0c0])}|cd");
  // What follows the removed paragraph is the table, so the flag moves to the table itself and not
  // to the cell in which the cursor ends up.
  EXPECT_TRUE(TextPar(doc, 1)->Table()->Has(psNewPage));
  EXPECT_EQ(cursor.ActiveParagraph(), TextPar(doc, 1));
}

TEST(EditCommands, EnterAndPageBreak) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcd");
  TWPRTFDataCursor& cursor = doc.Cursor();
  TParagraph* p = TextPar(doc, 0);
  cursor.GotoPosition(p, 2);
  EXPECT_TRUE(cursor.Enter());
  EXPECT_EQ(BodyText(doc), "ab|cd");
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 1), 0}));
  EXPECT_TRUE(cursor.AtLineEnd());
  EXPECT_TRUE(cursor.PageBreak());
  // The break splits at the start of "cd": an empty paragraph stays at number 1, and the text, now
  // number 2, carries the flag.
  EXPECT_TRUE(TextPar(doc, 2)->Has(psNewPage));
  // An empty numbered paragraph loses its numbering and keeps its first-line position.
  TParagraph* numbered = TextPar(doc, 1);
  // Enter ends the numbering only in an empty paragraph, so any text is removed first. The large
  // count is cut to the actual length.
  numbered->DeleteChars(0, 100);
  numbered->SetAttr(31, 3);
  numbered->SetAttr(32, 1);
  numbered->SetAttr(17, 720);
  numbered->SetAttr(19, -360);
  cursor.GotoPosition(numbered, 0);
  EXPECT_TRUE(cursor.Enter());
  EXPECT_FALSE(numbered->HasAttr(31));
  EXPECT_FALSE(numbered->HasAttr(32));
  // The first line stood at 720 - 360 = 360. This becomes the left indent and the separate
  // first-line value is removed, so the cursor doesn't jump sideways.
  EXPECT_EQ(numbered->GetAttr(17, 0), 360);
  EXPECT_FALSE(numbered->HasAttr(19));
}

TEST(EditCommands, EnterAtTheEndGivesTheNextStyle) {
  TWPRTFDataCollection doc;
  SetBody(doc, "Heading|body");
  TWPRTFStyleCollection& styles = doc.Props()->ParStyles();
  TWPRTFStyleElement* heading = styles.AddStyle("h1", kAllDocuments);
  TWPRTFStyleElement* normal = styles.AddStyle("p", kAllDocuments);
  // The following style is referred to by name and resolved to the ID of "p" when Enter is pressed
  // at the end of the heading.
  heading->SetNextStyleName("p");
  TParagraph* p = TextPar(doc, 0);
  p->SetStyleID(heading->ID());
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(p, 7);
  ASSERT_TRUE(cursor.Enter());
  EXPECT_EQ(TextPar(doc, 1)->StyleID(), normal->ID());
  // This split puts "ding" at number 1 and moves the paragraph from the first Enter on to number
  // 2.
  cursor.GotoPosition(p, 3);
  ASSERT_TRUE(cursor.Enter());
  EXPECT_EQ(TextPar(doc, 1)->StyleID(), heading->ID());  // a split inside the text keeps the style
}

TEST(EditCommands, EnterAtATableEdgeAddsAParagraphOutsideIt) {
  TWPRTFDataCollection doc;
  SetBody(doc, "x");
  TParagraph* table = AddTable(doc, TextPar(doc, 0), 1, 2);
  // Without "x" the body starts with the table, which leaves no text position in front of it.
  // Enter at the very start of the first cell then adds a paragraph before the table instead of
  // splitting the cell.
  TParagraph::Destroy(TextPar(doc, 0));
  ASSERT_EQ(doc.Body()->FirstPar(), table);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(table->FirstCell(), 0);
  EXPECT_TRUE(cursor.Enter());
  EXPECT_EQ(BodyText(doc), "|{([r0c0][r0c1])}");
  // Number 2 is the last cell, as the new paragraph is 0 and the first cell 1. At its end, with
  // nothing after the table, Enter adds a paragraph behind it.
  TParagraph* last = TextPar(doc, 2);
  cursor.GotoPosition(last, last->CharCount());
  EXPECT_TRUE(cursor.Enter());
  EXPECT_EQ(BodyText(doc), "|{([r0c0][r0c1])}|");
  // Inside the cell's text Enter is an ordinary split, and the rest becomes a child paragraph of
  // the cell.
  cursor.GotoPosition(table->FirstCell(), 2);
  EXPECT_TRUE(cursor.Enter());
  EXPECT_EQ(BodyText(doc), "|{([r0|c0][r0c1])}|");
  cursor.GotoPosition(table->FirstCell(), 1);
  EXPECT_TRUE(cursor.PageBreak());
  // In a table the page break is set on the row, the first child of the table, and not on a
  // paragraph in the cell.
  EXPECT_TRUE(table->ChildPar()->Has(psNewPage));
}

TEST(EditCommands, EnterOnARowPosition) {
  struct TCase {
    const char* name;
    bool breakTable;
    const char* expected;
  };
  const TCase cases[] = {
      {"a new empty row", false, "x|{([r0c0][r0c1])|([][])|([r1c0][r1c1])}"},
      {"the table breaks in two", true, "x|{([r0c0][r0c1])}|{([r1c0][r1c1])}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    TWPUndoStack stack;
    SetBody(doc, "x");
    AddTable(doc, nullptr, 2, 2);
    const std::string before = BodyText(doc);
    stack.LinkDocument(doc);
    TWPRTFDataCursor& cursor = doc.Cursor();
    // The option must be on before the move. MoveRight from the end of the last cell then stops
    // behind the row, where Enter works on rows rather than on text.
    cursor.Options().AllowCursorInRow = true;
    cursor.Options().BreakTableOnReturnInRow = c.breakTable;
    TParagraph* lastOfRow = TextPar(doc, 2);
    cursor.GotoPosition(lastOfRow, lastOfRow->CharCount());
    ASSERT_TRUE(cursor.MoveRight());
    ASSERT_TRUE(cursor.RowPosition());
    EXPECT_TRUE(cursor.Enter());
    EXPECT_EQ(BodyText(doc), c.expected);
    EXPECT_EQ(CheckInvariants(doc), "");
    // One undo step has to restore the table, so inserting the row or breaking the table must be
    // recorded as a single step.
    stack.Undo();
    EXPECT_EQ(BodyText(doc), before);
  }
}

TEST(EditCommands, TypingAsksForAWindowOfReLayout) {
  TWPRTFDataCollection doc;
  SetBody(doc, "p0|p1|p2|p3|p4|p5|p6|p7|p8|p9|p10|p11|p12|p13|p14|p15|p16|p17|p18|p19");
  TCodes listener;
  doc.AddListener(&listener);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(TextPar(doc, 10), 1);
  ASSERT_TRUE(cursor.TypeText(u"abc"));
  ASSERT_TRUE(listener.Has(wpnReformatWindow));
  // Refers to the arguments inside the recorded list. Further typing appends to that list and may
  // move its elements, so they are checked before the next command.
  const auto& window = std::find_if(listener.seen.begin(), listener.seen.end(),
                                    [](const auto& s) { return s.first == wpnReformatWindow; })->second;
  // Typing in paragraph 10 asks for the paragraphs from one before it to three after it, 9 to 13,
  // and leaves the rest of the layout alone.
  EXPECT_EQ(window.First, 9);
  EXPECT_EQ(window.Last, 13);
  EXPECT_EQ(cursor.ActivePos(), 4);
  EXPECT_EQ(testing::A(TextPar(doc, 10)->Text()), "pabc10");
  // Control characters run the commands.
  cursor.GotoPosition(TextPar(doc, 1), 0);
  // Traced: "z1" is typed, the return splits, "2" is typed, the first backspace removes it, the
  // second joins the paragraphs again, and "3" follows "z1". The literal is in two parts because a
  // "3" directly after \x08 would be read as another hexadecimal digit.
  cursor.TypeText(u"z1\r2\x08\x08" u"3");
  EXPECT_EQ(testing::A(TextPar(doc, 1)->Text()), "z13p1");
  // A window reaching both ends of a short document is a full re-layout.
  TWPRTFDataCollection small;
  SetBody(small, "a|b|c|d");
  TCodes smallListener;
  small.AddListener(&smallListener);
  // For paragraph 1 the window would run from 0 to 4, which covers all four paragraphs, so the
  // full re-layout is requested instead.
  small.Cursor().GotoPosition(TextPar(small, 1), 0);
  small.Cursor().TypeText(u"z");
  EXPECT_FALSE(smallListener.Has(wpnReformatWindow));
  EXPECT_TRUE(smallListener.Has(wpnReformat));
}

TEST(EditCommands, TypingReplacesTheSelection) {
  TWPRTFDataCollection doc;
  SetBody(doc, "hello|world");
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetSelection(TextPar(doc, 0), 2, 3, TextPar(doc, 1));
  // Moving to the end of the selection leaves the selection in place. The typed text still
  // replaces it and lands at the join: "he", "X", "ld".
  cursor.GotoPosition(TextPar(doc, 1), 3);
  EXPECT_TRUE(cursor.TypeText(u"X"));
  EXPECT_EQ(BodyText(doc), "heXld");
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

TEST(ObjectEdit, SplitJoinAndCopiesKeepObjectsWithTheirCharacters) {
  TWPRTFDataCollection doc;
  testing::SetBody(doc, "abcdef|gh");
  TParagraph* p = testing::TextPar(doc, 0);
  p->CreateObjectAt(4, wpobjHyperlink, true, true);
  p->CreateObjectAt(1, wpobjHyperlink, true, false)->SetSource("http://x/");
  p->CreateObjectAt(0, wpobjMergeField, false, false)->SetName("first");
  ASSERT_EQ(p->CharCount(), 9);
  // With its three objects the text is nine characters long, the merge field at 0 and the pair at
  // 2 and 6. The split at 3 separates the pair, and the closing marker lands at 6 - 3 = 3 in the
  // tail.
  TParagraph* tail = p->SplitParagraph(3);
  EXPECT_EQ(p->CharCount(), 3);
  ASSERT_NE(tail->ObjectAt(3), nullptr);
  EXPECT_TRUE(tail->ObjectAt(3)->IsClosing());
  // An object knows the paragraph it is in, so a split has to update that link along with the
  // character.
  EXPECT_EQ(tail->ObjectAt(3)->Paragraph(), tail);
  EXPECT_EQ(p->ObjectAt(2)->Source(), "http://x/");
  EXPECT_EQ(testing::CheckInvariants(doc), "");
  ASSERT_TRUE(p->JoinWithNext());
  EXPECT_EQ(p->ObjectAt(0)->Name(), "first");
  EXPECT_TRUE(p->ObjectAt(6)->IsClosing());
  EXPECT_EQ(p->ObjectAt(2)->Partner(), p->ObjectAt(6));
  // The copy is not linked into the document, so the test owns it and has to free it.
  std::unique_ptr<TParagraph> copy(p->CreateCopy(false));
  EXPECT_EQ(copy->ObjectAt(0)->Name(), "first");
  EXPECT_EQ(copy->ObjectRef(6), p->ObjectRef(6));
  // The copied object belongs to the copy. If the objects were shared, it would still name the
  // original paragraph.
  EXPECT_EQ(copy->ObjectAt(0)->Paragraph(), copy.get());
  // Deleting characters frees their objects.
  p->DeleteChars(0, 1);
  EXPECT_EQ(p->ObjectList()[0], nullptr);
  EXPECT_EQ(testing::CheckInvariants(doc), "");
}

TEST(ObjectEdit, DeletingOneMarkerOfAPairDeletesBoth) {
  TWPRTFDataCollection doc;
  testing::SetBody(doc, "abcd");
  TParagraph* p = testing::TextPar(doc, 0);
  p->CreateObjectAt(3, wpobjBookmark, true, true);
  p->CreateObjectAt(1, wpobjBookmark, true, false);
  ASSERT_EQ(p->CharCount(), 6);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(p, 4);  // the closing marker
  ASSERT_TRUE(cursor.DeleteKey());
  EXPECT_EQ(testing::A(p->Text()), "abcd");
  // The cursor stood at 4 on the closing marker. The opening marker at 1 went as well, so the
  // position moves back by one.
  EXPECT_EQ(cursor.ActivePos(), 3);
  // Selecting exactly the opening marker and deleting takes the closing one too.
  p->CreateObjectAt(2, wpobjHyperlink, true, true);
  p->CreateObjectAt(0, wpobjHyperlink, true, false);
  // The selection covers the opening marker alone; its partner lies outside the range and still
  // has to go, or half a pair would remain.
  cursor.SetSelection(p, 0, 1, p);
  ASSERT_TRUE(cursor.DeleteSelection());
  EXPECT_EQ(testing::A(p->Text()), "abcd");
  EXPECT_EQ(testing::CheckInvariants(doc), "");
  // Selecting an object makes it active and selects its one character.
  TWPTextObj* field = p->CreateObjectAt(2, wpobjTextObject, false, false);
  ASSERT_TRUE(cursor.SelectObject(field));
  EXPECT_EQ(cursor.ActiveObject(), field);
  EXPECT_TRUE(field->HasFlag(wpobjfActive));
  EXPECT_EQ(cursor.SelLength(), 1);
  EXPECT_EQ(cursor.ObjectAtCursor(), field);
  cursor.GotoPosition(p, 3);
  EXPECT_EQ(cursor.ObjectBeforeCursor(), field);
  // Moving the cursor away ends the object's active state, even though the cursor stands right
  // behind it.
  EXPECT_EQ(cursor.ActiveObject(), nullptr);
  // Frees the object, so the pointer to it must not be used from here on.
  p->DeleteCharAt(2);
  // Objects of the given kinds are protected.
  p->CreateObjectAt(1, wpobjImage, false, false);
  cursor.ProtectProps() = ProtectBit(ppIsImageObject);
  EXPECT_EQ(cursor.ProtectionAt(p, 1), 17);
  cursor.GotoPosition(p, 1);
  EXPECT_FALSE(cursor.DeleteKey());
}

}  // namespace
}  // namespace zant
