// The editor's key table in the window: line and page breaks, word deletion, Tab in tables, overwrite,
// typed addresses becoming hyperlinks, page steps, dead keys, the typed-ahead buffer and pre-edit text.
#include <QInputMethodEvent>

#include "InputTestSupport.h"
#include "WPKeyboard.h"
#include "WPTableEdit.h"
#include "WPTextObj.h"

namespace zant::test {
namespace {

// Sends key events to a shown editor and checks the text, cursor, selection and layout counts they
// leave behind. Every test gets a fresh editor from the fixture, and Key and Type run the event
// loop before they return, so results can be read on the next line. Text() joins the paragraphs
// with "|", which makes a paragraph break visible in the expected strings. Paragraph and table
// pointers taken before an edit are used again after it and after undo, so the tests also rely on
// these objects staying in place.
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

class EditorKeys : public EditorInput {
 protected:
  TParagraph* First() { return editor.Document().Body()->FirstPar(); }
  // The member is a bit number, not a mask: 3 switches the bit with value 8. The other options
  // keep their state.
  void SetOption(int member, bool on) {
    uint32_t options = editor.Core().EditOptions();
    options = on ? (options | (1u << member)) : (options & ~(1u << member));
    editor.Core().SetEditOptions(options);
  }
  // A paragraph "before", a table of columns x rows with cell texts "r<row>c<column>", a paragraph "after".
  TParagraph* MakeTable(int columns, int rows) {
    editor.InsertText("before");
    Key(Qt::Key_Return);
    editor.InsertText("after");
    editor.Cursor().GotoPosition(First()->NextPar(), 0);
    // The cursor stands at the start of "after", so the table goes in ahead of it and becomes the
    // second paragraph.
    EXPECT_TRUE(editor.Core().TableEdit([&] { return InsertTable(editor.Cursor(), columns, rows, true); }));
    TParagraph* table = First()->NextPar();
    EXPECT_TRUE(table->IsTable());
    int n = 0;
    for (TParagraph* cell = table->FirstCell(); cell != nullptr; cell = cell->NextCellInTable(), ++n) {
      // Cells are visited row by row. With 2 columns the third cell has n = 2, so 2 / 2 + 1 and 2
      // % 2 + 1 give "r2c1".
      const std::string text = "r" + std::to_string(n / columns + 1) + "c" + std::to_string(n % columns + 1);
      editor.Cursor().GotoPosition(cell, 0);
      editor.Cursor().TypeText(std::u16string(text.begin(), text.end()));
    }
    editor.Core().ReformatAll();
    editor.Cursor().GotoPosition(table->FirstCell(), 0);
    Settle();
    return table;
  }
};

TEST_F(EditorKeys, EnterVariants) {
  struct TCase {
    Qt::KeyboardModifiers Modifiers;
    int Paragraphs;
    char16_t Break;  // the character between the halves, 0 none
  };
  // Plain Ctrl has to stay last: the page check behind the loop reads the document this case
  // leaves. Left puts the cursor between "a" and "b", so a break inside the paragraph is character
  // 1.
  const TCase cases[] = {{Qt::NoModifier, 2, 0}, {kShift, 1, u'\n'}, {kCtrl | kShift, 1, u'\n'}, {kCtrl, 2, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Modifiers));
    editor.Core().Clear();
    editor.InsertText("ab");
    Key(Qt::Key_Left);
    Key(Qt::Key_Return, c.Modifiers);
    EXPECT_EQ(editor.TextLines().size(), c.Paragraphs);
    if (c.Break != 0) EXPECT_EQ(First()->CharItem(1), c.Break);
  }
  // Ctrl+Enter starts a new page.
  EXPECT_TRUE(First()->NextPar()->Has(psNewPage));
}

TEST_F(EditorKeys, WordDeletion) {
  struct TCase {
    const char* Text;
    int Cursor;
    Qt::Key Key;
    const char* Expected;
  };
  // Backspace at 10 takes the three blanks and then "two", leaving "one ". Delete at a word's
  // start also takes the blank behind the word, but from inside it takes just the rest: at 1 "ne"
  // goes and the blank stays. At the end of the text nothing happens.
  const TCase cases[] = {
      {"one two   ", 10, Qt::Key_Backspace, "one "},
      {"one two", 4, Qt::Key_Backspace, "two"},  // blanks first, then the word
      {"one two", 0, Qt::Key_Delete, "two"},
      {"one two", 1, Qt::Key_Delete, "o two"},
      {"one two", 3, Qt::Key_Delete, "one"},  // at a word's end: the blanks and the next word
      {"one two", 7, Qt::Key_Delete, "one two"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " at " + std::to_string(c.Cursor));
    editor.Core().Clear();
    editor.InsertText(c.Text);
    editor.SetSelectionStart(c.Cursor);
    Key(c.Key, kCtrl);
    EXPECT_EQ(Text(), c.Expected);
  }
  // At a paragraph's start Ctrl+Backspace joins it with the one before.
  editor.Core().Clear();
  editor.InsertText("one\rtwo");
  editor.Cursor().GotoPosition(First()->NextPar(), 0);
  Key(Qt::Key_Backspace, kCtrl);
  EXPECT_EQ(Text(), "onetwo");
  // A single undo splits the paragraphs again.
  Key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(Text(), "one|two");
}

TEST_F(EditorKeys, SpreadsheetTabMovesThroughCellsAndAddsARow) {
  TParagraph* table = MakeTable(2, 2);
  Key(Qt::Key_Tab);
  EXPECT_EQ(editor.SelectedText(), "r1c2") << "the next cell's text is selected";
  Key(Qt::Key_Tab);
  EXPECT_EQ(editor.SelectedText(), "r2c1");
  Key(Qt::Key_Tab, kShift);
  EXPECT_EQ(editor.SelectedText(), "r1c2");
  // From r1c2 the two Tabs pass r2c1 and stop in r2c2, the last cell, with no row added yet.
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  ASSERT_EQ(table->RowCount(), 2);
  const int layouts = editor.Core().LayoutCount();
  Key(Qt::Key_Tab);
  EXPECT_EQ(table->RowCount(), 3) << "Tab in the last cell adds a row";
  // Rows and cells count from 0, so RowAt(2) is the new third row.
  EXPECT_EQ(editor.Cursor().ActiveParagraph(), table->RowAt(2)->FirstCell());
  EXPECT_EQ(editor.Cursor().ActiveParagraph()->CharCount(), 0);
  // The new row may cost one layout at most, however many changes build it.
  EXPECT_LE(editor.Core().LayoutCount(), layouts + 1);
  Key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(table->RowCount(), 2) << "one undo step";
  // Without row insertion Tab leaves the table; with editing kept inside it stays.
  SetOption(TWPEditOption::wpAutoInsertRow, false);
  editor.Cursor().GotoPosition(table->RowAt(1)->CellAt(1), 0);
  Key(Qt::Key_Tab);
  EXPECT_EQ(editor.Cursor().ActiveParagraph(), table->NextPar());
  editor.Cursor().GotoPosition(table->FirstCell(), 0);
  Key(Qt::Key_Tab, kShift);
  EXPECT_EQ(editor.Cursor().ActiveParagraph(), First()) << "Shift+Tab in the first cell";
  // Row insertion is still off here, so Tab in the last cell can neither add a row nor leave the
  // table.
  editor.Cursor().Options().NoEditOutsideTable = true;
  editor.Cursor().GotoPosition(table->RowAt(1)->CellAt(1), 0);
  Key(Qt::Key_Tab);
  EXPECT_EQ(editor.Cursor().ActiveParagraph(), table->RowAt(1)->CellAt(1));
  editor.Cursor().Options().NoEditOutsideTable = false;
  // Ctrl+Tab types a tab in the cell.
  editor.Cursor().GotoPosition(table->FirstCell(), 0);
  Key(Qt::Key_Tab, kCtrl);
  EXPECT_EQ(table->FirstCell()->CharItem(0), u'\t');
}

TEST_F(EditorKeys, TableEditsLayOutOnlyTheirTable) {
  TParagraph* table = MakeTable(2, 2);
  {
    TWPCoreUpdateGuard guard(editor.Core());
    // "after" has five characters, so position 5 is its end and the 300 paragraphs follow the
    // table.
    editor.Cursor().GotoPosition(editor.Document().Body()->LastPar(), 5);
    std::u16string text;
    for (int i = 0; i < 300; ++i) text += u"\rfollowing text";
    editor.Cursor().TypeText(text);
  }
  editor.Cursor().GotoPosition(table->FirstCell(), 4);
  Settle();
  // The readings are compared with 30 directly, with no earlier value subtracted. This relies on
  // the engine counting the paragraphs of the latest layout, not a running total. A layout that
  // ran through the 300 following paragraphs would be far over the limit.
  const auto formatted = [&] { return editor.Core().Engine().ParagraphsFormatted(); };
  Key(Qt::Key_Return);
  EXPECT_EQ(table->FirstCell()->Cell()->ChildCount() + (table->FirstCell()->NextPar() != nullptr ? 1 : 0) > 0, true);
  EXPECT_LT(formatted(), 30) << "Enter in a cell";
  ASSERT_TRUE(editor.Core().TableEdit([&] { return InsertRowBelow(editor.Cursor()); }));
  Settle();
  EXPECT_EQ(table->RowCount(), 3);
  EXPECT_LT(formatted(), 30) << "a new row";
  ASSERT_TRUE(editor.Core().TableEdit([&] { return DeleteColumn(editor.Cursor()); }));
  Settle();
  EXPECT_LT(formatted(), 30) << "a column deleted";
  // One undo for each of the three edits, newest first: the column, the row, then the Enter.
  Key(Qt::Key_Z, kCtrl);
  Key(Qt::Key_Z, kCtrl);
  Key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(table->RowCount(), 2);
  // Deleting the table lays out the block again and leaves the text around it.
  ASSERT_TRUE(editor.Core().TableEdit([&] { return DeleteTable(editor.Cursor()); }));
  Settle();
  EXPECT_FALSE(First()->NextPar()->IsTable());
}

TEST_F(EditorKeys, TypedAddressesBecomeHyperlinks) {
  Type("see www.zant.cz now");
  TParagraph* p = First();
  // The 19 typed characters gain an opening and a closing object. "see " fills 0 to 3, the opening
  // is 4, the address 5 to 15 and the closing 16, which makes 21.
  ASSERT_EQ(p->CharCount(), 21);
  EXPECT_EQ(p->CharItem(4), kObjCharOpening);
  EXPECT_EQ(p->CharItem(16), kObjCharClosing);
  EXPECT_EQ(p->ObjectAt(4)->ObjType(), wpobjHyperlink);
  EXPECT_EQ(Text(), QString::fromUtf8("see \x02www.zant.cz\x03 now"));
  EXPECT_FALSE(editor.Keyboard().HyperlinkOpen());
  // Typing only the full stop behind an existing "www" opens nothing.
  editor.Core().Clear();
  Type("www");
  // Moving away and back interrupts the typing, so "www" now counts as existing text. The result
  // has 3 + 4 characters and no link objects.
  Key(Qt::Key_Left);
  Key(Qt::Key_Right);
  Type(".cz ");
  EXPECT_EQ(First()->CharCount(), 7);
  // An address closed at once with nothing in it leaves no link; Enter closes one too.
  editor.Core().Clear();
  Type("mailto:x");
  Key(Qt::Key_Return);
  // Eight typed characters and the two link objects. The opening is at 0, so the closing is at 9.
  EXPECT_EQ(First()->CharCount(), 10);
  EXPECT_EQ(First()->CharItem(9), kObjCharClosing);
  SetOption(TWPEditOption::wpAutoDetectHyperlinks, false);
  // Clear empties the document but leaves the option switched off. Six characters afterwards mean
  // that no objects were added.
  editor.Core().Clear();
  Type("www.x ");
  EXPECT_EQ(First()->CharCount(), 6);
}

TEST_F(EditorKeys, InsertSwitchesToOverwrite) {
  editor.InsertText("abcdef");
  editor.SetSelectionStart(1);
  Key(Qt::Key_Insert);
  EXPECT_TRUE(editor.Keyboard().Overwrite());
  // With the cursor at 1 the two keys replace "b" and "c", so the length stays six.
  Type("XY");
  EXPECT_EQ(Text(), "aXYdef");
  Key(Qt::Key_End);
  Type("ZZ");
  EXPECT_EQ(Text(), "aXYdefZZ") << "at the paragraph's end overwriting appends";
  // The End key split the typing into two undo steps: the first undo removes "ZZ", the second
  // brings "bc" back.
  Key(Qt::Key_Z, kCtrl);
  Key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(Text(), "abcdef");
  Key(Qt::Key_Insert);
  EXPECT_FALSE(editor.Keyboard().Overwrite());
  SetOption(TWPEditOption::wpAlwaysInsert, true);
  Key(Qt::Key_Insert);
  EXPECT_FALSE(editor.Keyboard().Overwrite()) << "always insert";
}

TEST_F(EditorKeys, CtrlMinusSwitchesAnOptionalHyphen) {
  editor.InsertText("slovo a");
  TParagraph* p = editor.Document().Body()->FirstPar();
  // The optional hyphen is a bit in the attributes of the character right after the cursor, not a
  // character of its own. At cursor 2 it sits on the first "o" of "slovo".
  const auto marked = [&](int i) { return (p->CharAttr(i) & kCharHyphenationPoint) != 0; };
  editor.SetSelectionStart(2);
  Key(Qt::Key_Minus, kCtrl);
  EXPECT_FALSE(marked(2)) << "only with hyphenation on";
  // This is an option of the layout engine, separate from the edit options that SetOption changes.
  editor.Core().Engine().SetOption(wpUseHyphenation, true);
  Key(Qt::Key_Minus, kCtrl);
  EXPECT_TRUE(marked(2));
  EXPECT_EQ(Text(), "slovo a") << "no character is typed";
  Key(Qt::Key_Minus, kCtrl | Qt::KeypadModifier);
  EXPECT_FALSE(marked(2)) << "the key of the keypad switches it back";
  Key(Qt::Key_Minus, kCtrl);
  Key(Qt::Key_Z, kCtrl);
  EXPECT_FALSE(marked(2)) << "undone";
  // Position 5 lies between "slovo" and the blank, so the character to be marked would be the
  // blank itself.
  editor.SetSelectionStart(5);
  Key(Qt::Key_Minus, kCtrl);
  EXPECT_FALSE(marked(5)) << "not before a blank";
}

TEST_F(EditorKeys, InsertInAGroupParagraphOpensAParagraphInside) {
  editor.InsertText("band\rafter");
  TParagraph* group = editor.Document().Body()->FirstPar()->NextPar();
  group->SetParagraphType(wpPtGroup);
  editor.Cursor().GotoPosition(group, 2);
  // In a group paragraph the key does not switch overwriting: it creates a child paragraph and
  // moves the cursor there.
  Key(Qt::Key_Insert);
  EXPECT_FALSE(editor.Keyboard().Overwrite());
  ASSERT_NE(group->ChildPar(), nullptr);
  EXPECT_EQ(editor.Cursor().ActiveParagraph(), group->ChildPar()) << "the new paragraph has the cursor";
  Key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(group->ChildPar(), nullptr) << "undone";
}

TEST_F(EditorKeys, WordEndingCharactersAreAnnounced) {
  std::vector<std::pair<char16_t, QString>> seen;
  // Text() is read inside the callback, so each entry holds the text as it was before the
  // character went in. The blank after the comma is announced too, although no new word ends
  // there.
  editor.Keyboard().AfterCompleteWord = [&](char16_t c) { seen.emplace_back(c, Text()); };
  Type("ab, cd!");
  // The callback refers to locals of this test, and the editor outlives them.
  editor.Keyboard().AfterCompleteWord = nullptr;
  const std::vector<std::pair<char16_t, QString>> expected = {{u',', "ab"}, {u' ', "ab,"}, {u'!', "ab, cd"}};
  EXPECT_EQ(seen, expected) << "each before the character goes in";
  EXPECT_EQ(Text(), "ab, cd!");
}

TEST_F(EditorKeys, SelectAllShortcutsAndBlanks) {
  editor.InsertText("one\rtwo");
  Key(Qt::Key_Home, kCtrl);
  Key(Qt::Key_End, kCtrl | kShift);
  EXPECT_EQ(editor.SelectedText(), "one\rtwo");
  Key(Qt::Key_End, kCtrl);
  Key(Qt::Key_Home, kCtrl | kShift);
  EXPECT_EQ(editor.SelectedText(), "one\rtwo") << "Ctrl+Shift+Home at the end selects all";
  Key(Qt::Key_End, kCtrl);
  // The three keys add two characters, a plain blank and then a no-break space, so one of the
  // combinations types nothing.
  Key(Qt::Key_Space, kShift, " ");
  Key(Qt::Key_Space, kCtrl | kShift, " ");
  Key(Qt::Key_Space, kCtrl, " ");
  EXPECT_EQ(Text(), QString::fromUtf8("one|two \u00A0"));
  // Shift+Down in the last line selects to its end; Shift+Up in the first to its start.
  Key(Qt::Key_Home, kCtrl);
  Key(Qt::Key_Right);
  Key(Qt::Key_Up, kShift);
  EXPECT_EQ(editor.SelectedText(), "o");
}

TEST_F(EditorKeys, SelectionMarksFollowTheSelection) {
  editor.InsertText("one\rtwo\rthree\rfour\rfive");
  Key(Qt::Key_Home, kCtrl);
  // One digit for each paragraph in document order, 1 where it carries the selection mark.
  const auto marked = [&] {
    std::string marks;
    for (TParagraph* p = First(); p != nullptr; p = p->NextPar()) marks += p->Has(psSelected) ? '1' : '0';
    return marks;
  };
  // Three steps from the start of "one" reach the start of "four". That paragraph is marked
  // although none of its characters is selected yet.
  Key(Qt::Key_Down, kShift);
  Key(Qt::Key_Down, kShift);
  Key(Qt::Key_Down, kShift);
  EXPECT_EQ(marked(), "11110");
  Key(Qt::Key_Up, kShift);
  EXPECT_EQ(marked(), "11100") << "a smaller selection";
  Key(Qt::Key_Down);
  EXPECT_EQ(marked(), "00000") << "no selection";
  // The plain Down left the cursor in "four", so this selection runs up into "three" and marks the
  // third and fourth paragraphs.
  Key(Qt::Key_Up, kShift);
  EXPECT_EQ(marked(), "00110");
  Key(Qt::Key_A, kCtrl);
  EXPECT_EQ(marked(), "11111");
  Key(Qt::Key_End, kCtrl);
  EXPECT_EQ(marked(), "00000");
}

TEST_F(EditorKeys, PageDownKeepsTheCaretsPlace) {
  TypeLines(300, u"line of text");
  editor.Cursor().GotoPosition(First()->NextPar()->NextPar(), 4);
  Settle();
  TWPRect before;
  ASSERT_TRUE(editor.Core().CaretRect(before));
  Key(Qt::Key_PageDown);
  TWPRect after;
  ASSERT_TRUE(editor.Core().CaretRect(after));
  // Integer arithmetic: a viewport 500 high gives a step of 400.
  const int step = editor.Core().ViewportHeight() * 4 / 5;
  // The caret has to land on a line of text, so its move matches the step only roughly. The scroll
  // checks further down are exact because no line is searched for.
  EXPECT_NEAR(after.Top - before.Top, step, 30) << "four fifths of the window down";
  EXPECT_NEAR(after.Left, before.Left, 8) << "the same column";
  Key(Qt::Key_PageUp);
  ASSERT_TRUE(editor.Core().CaretRect(after));
  EXPECT_NEAR(after.Top, before.Top, 30);
  // Without the option only the view moves.
  SetOption(TWPEditOption::wpMoveCPOnPageUpDown, false);
  const TWPPosition at = editor.Cursor().Position();
  const int scroll = editor.Core().ScrollY();
  Key(Qt::Key_PageDown);
  EXPECT_EQ(editor.Cursor().Position(), at);
  EXPECT_EQ(editor.Core().ScrollY(), scroll + step);
  // Ctrl+Page Down scrolls by a whole window, the cursor stays.
  Key(Qt::Key_PageDown, kCtrl);
  EXPECT_EQ(editor.Core().ScrollY(), scroll + step + editor.Core().ViewportHeight());
  EXPECT_EQ(editor.Cursor().Position(), at);
  // At the end of the text Page Down goes to its last position.
  SetOption(TWPEditOption::wpMoveCPOnPageUpDown, true);
  // More presses than the text should need. Once the end is reached, further ones leave the cursor
  // in the last paragraph.
  for (int i = 0; i < 40; ++i) Key(Qt::Key_PageDown);
  TParagraph* last = editor.Document().Body()->LastPar();
  EXPECT_EQ(editor.Cursor().ActiveParagraph(), last);
}

TEST_F(EditorKeys, TabGoesFromEditFieldToEditField) {
  editor.InsertText("ab cd ef");
  TParagraph* p = First();
  // Merge fields around "cd" and "ef": ab [cd] [ef]
  p->CreateObjectAt(8, wpobjMergeField, true, true);
  p->CreateObjectAt(6, wpobjMergeField, true, false)->SetName("second");
  p->CreateObjectAt(5, wpobjMergeField, true, true);
  p->CreateObjectAt(3, wpobjMergeField, true, false)->SetName("first");
  // The objects were put straight into the paragraph, past the editor's own commands, so the
  // layout is renewed by hand.
  editor.Core().ReformatAll();
  SetOption(TWPEditOption::wpTABMovesToNextEditField, true);
  editor.SetSelectionStart(0);
  Key(Qt::Key_Tab);
  EXPECT_EQ(editor.Cursor().ActivePos(), 4) << "inside the first field";
  Key(Qt::Key_Tab);
  EXPECT_EQ(editor.Cursor().ActivePos(), 9) << "inside the second field";
  Key(Qt::Key_Tab);
  EXPECT_EQ(editor.Cursor().ActivePos(), 9) << "no field after it: the cursor stays";
  Key(Qt::Key_Tab, kCtrl);
  EXPECT_EQ(editor.Cursor().ActivePos(), 4) << "back to the first";
  // There is no field before the first one, so the cursor stays.
  Key(Qt::Key_Tab, kCtrl);
  EXPECT_EQ(editor.Cursor().ActivePos(), 4);
  EXPECT_EQ(p->CharCount(), 12) << "no tab was typed";
}

TEST_F(EditorKeys, DeadKeysCompose) {
  struct TCase {
    int Dead;
    const char* Typed;
    const char* Expected;
  };
  // The accent joins the next letter and keeps its case. Before a blank the accent is typed alone,
  // and before a letter it does not fit, such as "q", it is dropped.
  const TCase cases[] = {{Qt::Key_Dead_Caron, "c", "č"}, {Qt::Key_Dead_Caron, "Z", "Ž"},
                         {Qt::Key_Dead_Acute, "a", "á"}, {Qt::Key_Dead_Abovering, "u", "ů"},
                         {Qt::Key_Dead_Caron, " ", "ˇ"}, {Qt::Key_Dead_Acute, "q", "q"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    editor.Core().Clear();
    Key(c.Dead);
    EXPECT_EQ(Text(), "") << "the dead key types nothing yet";
    Type(QString::fromUtf8(c.Typed));
    EXPECT_EQ(Text(), QString::fromUtf8(c.Expected));
  }
}

TEST_F(EditorKeys, BurstOfKeysIsLaidOutOnce) {
  editor.InsertText("x");
  // Finishes the layout of "x" first, so it does not count among those measured below.
  Settle();
  const int layouts = editor.Core().LayoutCount();
  for (QChar c : QStringLiteral("abcdefghij")) {
    // Posted, not sent: the ten keys wait in the event queue together and run in one pass of the
    // loop. Qt takes ownership of a posted event and deletes it, so it must come from new.
    QCoreApplication::postEvent(&editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c)));
  }
  Settle();
  EXPECT_EQ(Text(), "xabcdefghij");
  EXPECT_EQ(editor.Core().LayoutCount(), layouts + 1);
  EXPECT_TRUE(editor.Keyboard().TypeAhead().isEmpty());
}

TEST_F(EditorKeys, PreeditShowsUntilTheCommit) {
  editor.InsertText("a");
  Settle();
  // This event carries a composition string and no commit string, so the document must not change.
  QInputMethodEvent composing(QStringLiteral("ka"), {});
  QApplication::sendEvent(&editor, &composing);
  Settle();
  EXPECT_EQ(Text(), "a") << "the composition is not text yet";
  EXPECT_EQ(editor.PreeditText(), "ka");
  // The default event has an empty composition string, so it ends the composition while its commit
  // string becomes text.
  QInputMethodEvent done;
  done.setCommitString(QString::fromUtf8("ká"));
  QApplication::sendEvent(&editor, &done);
  Settle();
  EXPECT_EQ(Text(), QString::fromUtf8("aká"));
  EXPECT_TRUE(editor.PreeditText().isEmpty());
}

}  // namespace
}  // namespace zant::test
