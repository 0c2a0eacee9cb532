// The command table and the find and replace steps: states of the toolbar commands, numbering with its
// hanging indent, read-only documents, find and replace messages, page lists and paper sizes.
#include "EditorTestSupport.h"
#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPDispatcher.h"
#include "WPFindReplace.h"
#include "WPNumberStyles.h"
#include "WPPageList.h"
#include "WPPaperDefinitions.h"

namespace zant::test {
namespace {

// Drives an editor core without a window through its command dispatcher and compares the toolbar
// states with the document, then checks the find steps, the page list parser and the paper
// collection. Commands are addressed by a group and a number: Execute acts on the document, while
// Down and Disabled report states, which the tests refresh with UpdateStates after changes made
// past the dispatcher. Each editor test builds its own TCore, so no text, selection or option
// carries over. Platform is declared before Core because Core is constructed from it and must be
// destroyed first.
struct TCore {
  TWPQtPlatform Platform;
  TWPEditorCore Core{Platform};
  TWPCommandDispatcher& D() { return Core.Dispatcher(); }
};

TEST(EditorCommands, BoldTogglesOnTheSelectionAndShowsDown) {
  TCore t;
  t.Core.InsertText(u"Some words");
  t.Core.SelectAll();
  t.D().UpdateStates();
  EXPECT_FALSE(t.D().Down(wpcgCharacter, 2));
  ASSERT_TRUE(t.D().Execute(wpcgCharacter, 2, kCommandDown));
  EXPECT_TRUE(t.D().Down(wpcgCharacter, 2));
  TParagraph* p = t.Core.Document().Body()->FirstPar();
  int on = 0;
  // Position 3 lies inside "Some", so the selection covered it. The engine fills a mask of style
  // bits, and only the bold bit is tested.
  t.Core.Engine().CharAttrValue(*p, p->CharAttr(3), WPAT_CharStyleON, on);
  EXPECT_TRUE(on & StyleBit(afsBold));
  ASSERT_TRUE(t.D().Execute(wpcgCharacter, 2, kCommandUp));
  // No UpdateStates stands between the command and this check, so Execute itself has to leave the
  // states current.
  EXPECT_FALSE(t.D().Down(wpcgCharacter, 2));
  EXPECT_TRUE(t.Core.Modified());
}

TEST(EditorCommands, UnderlineIsDownForUnderlineModes) {
  TCore t;
  t.Core.InsertText(u"underlined");
  t.Core.SelectAll();
  t.D().Execute(wpcgCharacter, 4);
  EXPECT_TRUE(t.D().Down(wpcgCharacter, 4));
  t.D().Execute(wpcgCharacter, 4, kCommandUp);
  EXPECT_FALSE(t.D().Down(wpcgCharacter, 4));
  // The mode is set on the selection's attributes, past the dispatcher, so Down would still give
  // the released state without the UpdateStates that follows.
  t.Core.Cursor().SelectedTextAttr().SetUnderlineMode(3);
  t.D().UpdateStates();
  EXPECT_TRUE(t.D().Down(wpcgCharacter, 4)) << "an underline mode from 1 to 199 counts as underlined";
}

TEST(EditorCommands, CopyNeedsASelectionAndUndoAHistory) {
  TCore t;
  t.D().UpdateStates();
  EXPECT_TRUE(t.D().Disabled(wpcgEdit, 1));
  EXPECT_TRUE(t.D().Disabled(wpcgEdit, 2));
  EXPECT_TRUE(t.D().Disabled(wpcgEdit, 9));
  t.Core.InsertText(u"text");
  t.Core.SelectAll();
  t.D().UpdateStates();
  EXPECT_FALSE(t.D().Disabled(wpcgEdit, 1));
  EXPECT_FALSE(t.D().Disabled(wpcgEdit, 9));
  EXPECT_TRUE(t.D().Down(wpcgEdit, 4)) << "select all is down while everything is selected";
  // Number 5 takes the selection away again: number 1 was enabled just above and is disabled right
  // after this call.
  t.D().Execute(wpcgEdit, 5);
  EXPECT_TRUE(t.D().Disabled(wpcgEdit, 1));
}

TEST(EditorCommands, ReadOnlyRefusesEditingCommands) {
  TCore t;
  t.Core.InsertText(u"fixed");
  t.Core.SelectAll();
  // Text and selection exist before the switch, so the refusals below do not come from an empty
  // selection.
  t.Core.SetReadonly(true);
  t.D().UpdateStates();
  EXPECT_FALSE(t.D().Execute(wpcgCharacter, 2));
  EXPECT_FALSE(t.D().Execute(wpcgParagraph, 2));
  EXPECT_FALSE(t.D().Execute(wpcgEdit, 11));
  EXPECT_TRUE(t.D().Disabled(wpcgCharacter, 2));
  EXPECT_FALSE(t.D().Disabled(wpcgEdit, 4)) << "select all stays possible";
  EXPECT_TRUE(t.D().Execute(wpcgEdit, 4));
  EXPECT_EQ(t.Core.SelectedText(), u"fixed");
}

TEST(EditorCommands, NumberingMakesAHangingIndentAndSwitchesOff) {
  TCore t;
  t.Core.InsertText(u"first item");
  // The same paragraph is kept through all four commands, so the attributes are read where the
  // cursor stood at the start.
  TParagraph* p = t.Core.Cursor().ActiveParagraph();
  ASSERT_TRUE(t.D().Execute(wpcgParagraph, 2));
  int style = 0;
  EXPECT_TRUE(p->HasAttr(WPAT_NumberStyle, style));
  EXPECT_GT(style, 0);
  // The two indents cancel out on the first line: 360 - 360 = 0 for the number, while the
  // following lines start at 360 twips, a quarter of an inch.
  EXPECT_EQ(p->GetAttr(WPAT_IndentFirst, 0), -360);
  EXPECT_EQ(p->GetAttr(WPAT_IndentLeft, 0), 360);
  EXPECT_TRUE(t.D().Down(wpcgParagraph, 2));
  EXPECT_FALSE(t.D().Down(wpcgParagraph, 1));
  // Pressed again while numbered: numbering goes off.
  ASSERT_TRUE(t.D().Execute(wpcgParagraph, 2));
  EXPECT_FALSE(t.D().Down(wpcgParagraph, 2));
  // The ticked button released: the hanging indent folds back and the numbering attributes go.
  t.D().Execute(wpcgParagraph, 1);
  EXPECT_TRUE(t.D().Down(wpcgParagraph, 1));
  t.D().Execute(wpcgParagraph, 1, kCommandUp);
  // The attribute must be gone, not merely 0. The indents below are read with 0 as the fallback,
  // so removed and zero both pass.
  EXPECT_FALSE(p->HasAttr(WPAT_NumberStyle));
  EXPECT_EQ(p->GetAttr(WPAT_IndentFirst, 0), 0);
  EXPECT_EQ(p->GetAttr(WPAT_IndentLeft, 0), 0);
}

TEST(EditorCommands, AlignmentCommandsAndTheirDownStates) {
  // Entry 0 is never read, as the loop starts at 1. Number and stored value differ: command 1
  // stores 0 and command 4 stores 1.
  const int values[] = {0, 0, 2, 3, 1};  // by command number
  for (int number = 1; number <= 4; ++number) {
    SCOPED_TRACE(number);
    TCore t;
    t.Core.InsertText(u"aligned");
    ASSERT_TRUE(t.D().Execute(wpcgAlignment, number));
    // The fallback -1 is no valid expectation, so a paragraph without the attribute fails even for
    // command 1, which expects 0.
    EXPECT_EQ(t.Core.Cursor().ActiveParagraph()->GetAttr(WPAT_Alignment, -1), values[number]);
    for (int other = 1; other <= 4; ++other) EXPECT_EQ(t.D().Down(wpcgAlignment, other), other == number);
  }
}

TEST(EditorCommands, ZoomCommands) {
  TCore t;
  t.D().Execute(wpcgPrintView, 5);
  EXPECT_EQ(t.Core.Zooming(), 120);
  // Automatic zoom has to be on first, otherwise the later zoom command would have nothing to
  // switch off.
  t.D().Execute(wpcgPrintView, 3);
  EXPECT_TRUE(t.D().Down(wpcgPrintView, 3));
  EXPECT_EQ(t.Core.AutoZoom(), wpAutoZoomWidth);
  t.D().Execute(wpcgPrintView, 6);
  EXPECT_EQ(t.Core.AutoZoom(), wpAutoZoomOff) << "zooming switches automatic zoom off";
  EXPECT_FALSE(t.D().Down(wpcgPrintView, 3));
}

TEST(FindReplace, MessagesOfFindAndReplace) {
  TCore t;
  TRecordingDialogs dialogs;
  TWPFindReplace find(t.Core, &dialogs);
  t.Core.InsertText(u"alpha beta alpha gamma alpha");
  t.Core.SetSelectionStart(0);
  TWPFindRequest request;
  request.FindText = u"alpha";
  request.ReplaceText = u"omega";
  EXPECT_TRUE(find.FindStep(request));
  EXPECT_EQ(t.Core.SelectedText(), u"alpha");
  EXPECT_EQ(t.Core.SelectionStart(), 0);
  request.FindText = u"delta";
  EXPECT_FALSE(find.FindStep(request));
  // Exactly one message: the successful search before it must not have reported anything.
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages.back(), u"Text not found");
  // The host may ask to search again from the start.
  request.FindText = u"beta";
  // The only "beta" spans 6 to 10, so a search from 20 misses it and must go through the callback
  // before it can end at 6.
  t.Core.SetSelectionStart(20);
  bool asked = false;
  find.OnTextNotFound = [&](bool& tryFromStart) {
    asked = true;
    tryFromStart = true;
  };
  EXPECT_TRUE(find.FindStep(request));
  EXPECT_TRUE(asked);
  EXPECT_EQ(t.Core.SelectionStart(), 6);
  find.OnTextNotFound = nullptr;
  // Replace All counts and reports.
  request.FindText = u"alpha";
  t.Core.SetSelectionStart(0);
  EXPECT_EQ(find.ReplaceStep(request, true), 3);
  EXPECT_EQ(dialogs.Messages.back(), u"Found and replaced text 3 times!");
  EXPECT_EQ(t.Core.TextLines().front(), u"omega beta omega gamma omega");
  // All matches became "omega" in the first pass, so the second returns 0 and reports a miss
  // instead of a count of 0.
  EXPECT_EQ(find.ReplaceStep(request, true), 0);
  EXPECT_EQ(dialogs.Messages.back(), u"Text not found");
}

TEST(FindReplace, ReplaceReplacesAndFindsTheNext) {
  TCore t;
  TRecordingDialogs dialogs;
  TWPFindReplace find(t.Core, &dialogs);
  t.Core.InsertText(u"one two one two");
  t.Core.SetSelectionStart(0);
  TWPFindRequest request;
  request.FindText = u"two";
  request.ReplaceText = u"2";
  EXPECT_TRUE(find.FindStep(request));
  EXPECT_EQ(find.ReplaceStep(request, false), 1);
  EXPECT_EQ(t.Core.TextLines().front(), u"one 2 one two");
  EXPECT_EQ(t.Core.SelectedText(), u"two") << "the next match is selected";
  // The last replacement still returns 1; the message checked below comes from the search for a
  // further match after it.
  EXPECT_EQ(find.ReplaceStep(request, false), 1);
  EXPECT_EQ(t.Core.TextLines().front(), u"one 2 one 2");
  EXPECT_EQ(dialogs.Messages.back(), u"Text not found");
}

TEST(PrintPageList, EntriesRangesAndErrors) {
  struct TCase {
    const char* List;
    std::vector<int> Pages;
  };
  // Reversed bounds are put in order, so "3-1" gives 1, 2, 3. Page 0 is dropped, alone or as the
  // start of "0-2", and blanks and empty entries are skipped.
  const TCase cases[] = {
      {"3-1, 5", {1, 2, 3, 5}}, {"0", {}}, {" 2 , 4-4 ,", {2, 4}}, {"0-2", {1, 2}}, {"-1, 7", {7}}, {"", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.List);
    EXPECT_EQ(ParsePageList(c.List), c.Pages);
  }
  EXPECT_THROW(ParsePageList("1, x"), EWPConvertError);
  EXPECT_THROW(ParsePageList("2-b"), EWPConvertError);
  // The second argument picks the pages: 1 the odd ones, 2 the even ones, 0 both. A single page
  // has no even side, hence the empty list.
  EXPECT_EQ(PagesBySides(5, 1), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(PagesBySides(5, 2), (std::vector<int>{2, 4}));
  EXPECT_EQ(PagesBySides(1, 2), std::vector<int>{});
  EXPECT_EQ(PagesBySides(3, 0), (std::vector<int>{1, 2, 3}));
}

TEST(PaperDefinitions, BuiltInSizesAndLookup) {
  TWPPaperDefinitionCollection papers;
  papers.Rebuild({});
  ASSERT_EQ(papers.Items().size(), 10u);
  // 21 cm / 2.54 * 1440 is 11905.5, rounded up to the 11906 expected below.
  const int a4 = papers.IndexOfSize(CmToTwips(21), CmToTwips(29.7));
  ASSERT_GE(a4, 0);
  EXPECT_EQ(papers.Items()[static_cast<size_t>(a4)].Name, "DIN A4 210 x 297 mm");
  EXPECT_EQ(papers.Items()[static_cast<size_t>(a4)].Width, 11906);
  // A difference of 13 passes in either direction and 14 in the width alone fails, so the limit is
  // exclusive.
  EXPECT_EQ(papers.IndexOfSize(12240 + 13, 15840 - 13), 1) << "within 14 twips: Letter";
  EXPECT_EQ(papers.IndexOfSize(12240 + 14, 15840), -1);
  EXPECT_EQ(papers.Items()[1].DisplayText(), "Letter 8 1/2 x 11 in=Letter 8 1/2 x 11 in: 12240 X 15840");
  // A locked custom item with a real code beats an earlier one of the same size.
  papers.Items().push_back({"Mine", "Mine", 11906, 16838, 256, true});
  EXPECT_EQ(papers.IndexOfSize(11906, 16838), a4) << "a real paper code is preferred";
  // The printer's size is in tenths of a millimetre, 2100 for 210 mm. The unlocked built-in items
  // go, so the locked one moves to index 0.
  papers.Rebuild({{9, "A4 from the printer", 2100, 2970}});
  ASSERT_EQ(papers.Items().size(), 2u) << "the locked item stays, the printer's paper is added";
  EXPECT_EQ(papers.Items()[1].Name, "A4 from the printer");
}

}  // namespace
}  // namespace zant::test

namespace zant::test {
namespace {

TEST(EditorCommands, EditOptionsSwitchUndoAndScrollingOff) {
  TCore t;
  // The page break and the low viewport make the content taller than the window, so that scrolling
  // to 200 can succeed at the end.
  t.Core.InsertText(u"text\fmore");
  t.Core.SetViewportSize(600, 300);
  t.Core.ReformatNow();
  t.Core.ArrangeNow();
  ASSERT_TRUE(t.Core.CanUndo());
  // Only the undo bit is cleared. The history is kept meanwhile: CanUndo is true again once the
  // configured options return.
  t.Core.SetEditOptions(kConfiguredEditOptions & ~(1u << TWPEditOption::wpActivateUndo));
  t.D().UpdateStates();
  EXPECT_FALSE(t.Core.CanUndo());
  EXPECT_TRUE(t.D().Disabled(wpcgEdit, 9));
  EXPECT_FALSE(t.Core.Undo());
  t.Core.SetEditOptions(kConfiguredEditOptions | (1u << TWPEditOption::wpNoVertScrolling));
  bool clamped = false;
  EXPECT_FALSE(t.Core.SetScrollY(200, &clamped));
  EXPECT_TRUE(clamped);
  EXPECT_EQ(t.Core.ScrollY(), 0);
  t.Core.SetEditOptions(kConfiguredEditOptions);
  EXPECT_TRUE(t.Core.SetScrollY(200));
  EXPECT_TRUE(t.Core.CanUndo());
}

}  // namespace
}  // namespace zant::test
