// The page setup: the paper found for the stored size, custom sizes, orientation, margins and header and
// footer distances in centimetres, the margin limits, and Cancel.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "DialogSupport.h"
#include "WPPagePropDlg.h"
#include "WPRTFSection.h"
#include "WPValueEdit.h"

namespace zant {
namespace {

// Checks the page setup dialog by opening it on a loaded document, typing into its fields and
// reading the twips back from the document header or from a section. The margin limits are also
// tested on TWPPagePropLogic without a dialog. Later tests cover undo, where one confirmed dialog
// is one step, and the printer button, for which a fake printer and a setup callback take the
// place of the real ones. Lengths are typed in centimetres at about 566.93 twips each, so the
// margins 1417 and 1134 here show as 2,50 and 2,00 cm.
constexpr const char* kA4 = "{\\rtf1\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1134\\margb1134 a\\par}";

struct PageDialog : test::TDialogFixture {
  bool Run(const std::function<void(TWPPagePropDlg&)>& fill) {
    return test::RunAs<TWPPagePropDlg>(fill, [&] { return ExecutePageDialog(core); });
  }
  // Two paragraphs; the second starts a section of its own with a left margin of 2000 twips and has the cursor.
  TWPRTFSectionProps* OwnSection() {
    Load("{\\rtf1\\paperw11906\\paperh16838\\margl1417 a\\par b\\par}");
    TWPRTFSectionProps* own = core.Document().NewSection();
    own->InitFromPageSetup();
    own->SetSelect(wpsoMargins);
    // Differs from the document's 1417 on purpose of the checks: the value shows whether the
    // dialog works on the section or on the document.
    own->SetLeftMargin(2000);
    Par(1)->Include(psNewSection);
    Par(1)->SetSectionID(own->SectionID());
    // Load leaves the cursor in the first paragraph, so it has to be moved for the dialog to find
    // this section.
    core.Cursor().GotoPosition(Par(1), 0, false, false);
    return own;
  }
  // Looks the row up by part of the paper's name, so the tests do not depend on the order of the
  // list. It gives -1 when no name matches, and row 0 is "Custom Size", which is why the caller
  // asks for a row above 0.
  int PaperRow(const std::string& name) {
    TWPPagePropLogic logic;
    logic.Load(core);
    const auto names = logic.PaperNames();
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i].find(name) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
};

// Types into the field and leaves it.
void Type(TWPValueEdit* field, const QString& text) {
  // The qualifier is needed: a plain Type would call this function again without end.
  test::Type(field, text);
  // Typing by key clicks does not end the editing, so the signal that leaving the field would send
  // is emitted here. Corrections and the search for a matching paper depend on it.
  emit field->editingFinished();
}

TEST_F(PageDialog, A4SelectsItsPaperAndGreysTheSize) {
  Load(kA4);
  const int a4 = PaperRow("A4");
  ASSERT_GT(a4, 0);
  EXPECT_FALSE(Run([&](TWPPagePropDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Page Layout");
    EXPECT_EQ(d.PaperList->itemText(0), "Custom Size");
    EXPECT_EQ(d.PaperList->currentIndex(), a4);
    EXPECT_EQ(d.PW->text(), "21,00 cm");
    EXPECT_FALSE(d.PW->isEnabled());
    EXPECT_FALSE(d.PH->isEnabled());
    EXPECT_EQ(d.MarginLeft->text(), "2,50 cm");
    d.PaperList->setCurrentIndex(0);
    EXPECT_TRUE(d.PW->isEnabled());
    EXPECT_TRUE(d.PH->isEnabled());
    // A typed size of a paper selects that paper again.
    Type(d.PW, "20");
    EXPECT_EQ(d.PaperList->currentIndex(), 0);
    // 21 cm is 11905.5 twips, rounded to 11906, which together with the untouched height is A4
    // again. The 20 cm before gave 11339, which matches no paper.
    Type(d.PW, "21");
    EXPECT_EQ(d.PaperList->currentIndex(), a4);
    EXPECT_EQ(d.PH->text(), "29,70 cm");
    test::KeepPicture(d, "PageDialog");
    d.btnCancel->click();
  }));
  EXPECT_EQ(core.Document().Header().LeftMargin(), 1417);
  EXPECT_FALSE(core.Modified());
}

TEST_F(PageDialog, MarginsStayWithinThePage) {
  struct Case {
    const char* name;
    // The values stand in the order width, height, landscape, top, bottom, left, right, header,
    // footer. A margin too large is cut to what its opposite leaves: left 9000 becomes 10000 -
    // 2000 = 8000, and top 16000 becomes 15000 - 1000 = 14000. In landscape the height counts as
    // the width, so left 14000 becomes 15000 - 2000 = 13000. Negative values become 0.
    TWPPageValues typed, corrected;
  } cases[] = {
      {"fits",
       {10000, 15000, false, 1000, 1000, 2000, 2000, 700, 700},
       {10000, 15000, false, 1000, 1000, 2000, 2000, 700, 700}},
      {"left too large",
       {10000, 15000, false, 1000, 1000, 9000, 2000, 0, 0},
       {10000, 15000, false, 1000, 1000, 8000, 2000, 0, 0}},
      {"top too large", {10000, 15000, false, 16000, 1000, 0, 0, 0, 0}, {10000, 15000, false, 14000, 1000, 0, 0, 0, 0}},
      {"landscape width", {10000, 15000, true, 0, 0, 14000, 2000, 0, 0}, {10000, 15000, true, 0, 0, 13000, 2000, 0, 0}},
      {"negative", {10000, 15000, false, -5, 0, -1, 0, -3, 0}, {10000, 15000, false, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPPagePropLogic logic;
    logic.Values = c.typed;
    logic.CorrectMargins();
    EXPECT_EQ(logic.Values, c.corrected);
  }
}

TEST_F(PageDialog, CustomSizeLandscapeAndMarginsInCentimetres) {
  Load(kA4);
  EXPECT_TRUE(Run([&](TWPPagePropDlg& d) {
    d.PaperList->setCurrentIndex(0);
    Type(d.PW, "20");
    Type(d.PH, "25,5");
    // Has to come before the margins, because the limit for left and right depends on the
    // orientation.
    d.Landscape->setChecked(true);
    Type(d.MarginLeft, "3,25");
    Type(d.MarginRight, "1,5");
    Type(d.MarginTop, "2");
    Type(d.MarginBottom, "2,2");
    Type(d.MarginHeader, "1,25");
    Type(d.MarginFooter, "0,8");
    // A left margin beyond width minus right is corrected on leaving the field (landscape: 25,5 cm wide).
    Type(d.MarginLeft, "30");
    // The limit is 14457 - 850 = 13607 twips, which is 24,00 cm.
    EXPECT_EQ(d.MarginLeft->text(), "24,00 cm");
    Type(d.MarginLeft, "3,25");
    d.btnOk->click();
  }));
  const TTextHeader& header = core.Document().Header();
  // The two dimensions keep the typed order, 20 cm as 11339 and 25,5 cm as 14457; landscape is a
  // separate flag, and only PageWidth below answers with the longer side.
  EXPECT_EQ(header.FirstDimension(), 11339);
  EXPECT_EQ(header.SecondDimension(), 14457);
  EXPECT_TRUE(header.Landscape());
  EXPECT_EQ(header.PageWidth(), 14457);
  EXPECT_EQ(header.LeftMargin(), 1843);
  EXPECT_EQ(header.RightMargin(), 850);
  EXPECT_EQ(header.TopMargin(), 1134);
  EXPECT_EQ(header.BottomMargin(), 1247);
  EXPECT_EQ(header.MarginHeader(), 709);
  EXPECT_EQ(header.MarginFooter(), 454);
  EXPECT_TRUE(core.Modified());
}

TEST_F(PageDialog, HeaderAndFooterFieldsFollowThePrintParameters) {
  Load(kA4);
  core.Document().PrintParameter().PrintHeaderFooter = wprNever;
  EXPECT_FALSE(Run([&](TWPPagePropDlg& d) {
    // isHidden reports an explicit hide, so the check does not depend on whether the dialog itself
    // is on the screen.
    EXPECT_TRUE(d.MarginHeader->isHidden());
    EXPECT_FALSE(d.MarginTop->isHidden());
    d.btnCancel->click();
  }));
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

TEST_F(PageDialog, AppliesToTheCursorsSection) {
  OwnSection();
  TWPRTFSectionProps* section = core.Document().ParagraphSection(Par(1));
  ASSERT_NE(section, nullptr);
  // Makes sure the paragraph really has a section of its own, since otherwise the checks below
  // would be reading the document's page setup.
  ASSERT_FALSE(section->IsPageSetup());
  EXPECT_TRUE(Run([&](TWPPagePropDlg& d) {
    EXPECT_FALSE(d.ApplyTo->isHidden());
    // The dialog starts with the document's values even though the cursor is in the section. Entry
    // 1 of ApplyTo loads the section's, and 2000 twips show as 3,53 cm.
    EXPECT_EQ(d.MarginLeft->text(), "2,50 cm");
    d.ApplyTo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the user's choice is signalled by hand.
    emit d.ApplyTo->activated(1);
    EXPECT_EQ(d.MarginLeft->text(), "3,53 cm");
    Type(d.MarginLeft, "4");
    d.btnOk->click();
  }));
  EXPECT_EQ(section->LeftMargin(), 2268);
  EXPECT_EQ(core.Document().Header().LeftMargin(), 1417);
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

TEST_F(PageDialog, UntouchedFieldsKeepTheirExactTwips) {
  // 1000 twips show as 1,76 cm, which would read back as 998.
  Load("{\\rtf1\\paperw12240\\paperh15840\\margl1000\\margr1001\\margt999\\margb1003 a\\par}");
  EXPECT_TRUE(Run([](TWPPagePropDlg& d) {
    EXPECT_EQ(d.MarginLeft->text(), "1,76 cm");
    // The one field typed into, and so the only one converted: 2 cm gives 1134 twips, while the
    // others must come back exactly as loaded.
    Type(d.MarginTop, "2");
    d.btnOk->click();
  }));
  const TTextHeader& header = core.Document().Header();
  EXPECT_EQ(header.LeftMargin(), 1000);
  EXPECT_EQ(header.RightMargin(), 1001);
  EXPECT_EQ(header.TopMargin(), 1134);
  EXPECT_EQ(header.BottomMargin(), 1003);
  EXPECT_EQ(header.FirstDimension(), 12240);
}

}  // namespace
}  // namespace zant

#include "../control/PrintFakeBackend.h"

namespace zant {
namespace {

TEST_F(PageDialog, OneUndoStepGivesTheOldPageSetupBack) {
  Load(kA4);
  core.InsertText(u"x");  // an edit before: undo takes back only the page setup
  EXPECT_TRUE(Run([&](TWPPagePropDlg& d) {
    d.Landscape->setChecked(true);
    Type(d.MarginLeft, "4");
    Type(d.MarginTop, "1");
    d.btnOk->click();
  }));
  // A reference to the document's own header, read again after each undo and redo below, so these
  // must restore the values in place.
  const TTextHeader& header = core.Document().Header();
  EXPECT_TRUE(header.Landscape());
  EXPECT_EQ(header.LeftMargin(), 2268);
  ASSERT_TRUE(core.CanUndo());
  // A single undo has to bring back orientation, left margin and top margin together.
  ASSERT_TRUE(core.Undo());
  EXPECT_FALSE(header.Landscape());
  EXPECT_EQ(header.LeftMargin(), 1417);
  EXPECT_EQ(header.TopMargin(), 1134);
  EXPECT_EQ(header.FirstDimension(), 11906);
  EXPECT_EQ(core.TextLinesText(), u"xa");  // the typing stays
  ASSERT_TRUE(core.Redo());
  EXPECT_TRUE(header.Landscape());
  EXPECT_EQ(header.LeftMargin(), 2268);
  // The first undo takes back the page setup that was redone, the second the typed letter.
  ASSERT_TRUE(core.Undo());
  ASSERT_TRUE(core.Undo());
  EXPECT_EQ(core.TextLinesText(), u"a");
  EXPECT_EQ(header.LeftMargin(), 1417);
}

TEST_F(PageDialog, UndoOfASectionsPageSetup) {
  TWPRTFSectionProps* own = OwnSection();
  EXPECT_TRUE(Run([&](TWPPagePropDlg& d) {
    d.ApplyTo->setCurrentIndex(1);
    emit d.ApplyTo->activated(1);
    Type(d.MarginLeft, "4");
    d.btnOk->click();
  }));
  EXPECT_EQ(own->LeftMargin(), 2268);
  ASSERT_TRUE(core.Undo());
  // Back to the section's own 2000, not to the document's 1417; the pointer taken before the
  // dialog must still be valid here.
  EXPECT_EQ(own->LeftMargin(), 2000);
  EXPECT_EQ(core.Document().Header().LeftMargin(), 1417);
}

TEST_F(PageDialog, CancelAndUnchangedValuesLeaveNoUndoStep) {
  Load(kA4);
  EXPECT_FALSE(Run([](TWPPagePropDlg& d) { d.btnCancel->click(); }));
  EXPECT_FALSE(core.CanUndo());
  // OK answers true even with nothing changed, so the result says that the dialog was confirmed,
  // not that an undo step exists.
  EXPECT_TRUE(Run([](TWPPagePropDlg& d) { d.btnOk->click(); }));
  EXPECT_FALSE(core.CanUndo());
}

// Adds a fake printer to the page tests and replaces the printer setup by a callback. The callback
// counts its calls, then lets choose alter the printer and reports acceptance; an empty choose
// stands for a user who cancels.
struct PrinterButton : PageDialog {
  TFakePrinterBackend printer;
  int setups = 0;
  std::function<void(TFakePrinterBackend&)> choose;  // what the user picks in the printer setup
  bool RunWithPrinter(const std::function<void(TWPPagePropDlg&)>& fill) {
    return test::RunAs<TWPPagePropDlg>(fill, [&] {
      return ExecutePageDialog(core, printer, [this](IWPPrinterBackend&, QWidget*) {
        ++setups;
        if (!choose) return false;
        choose(printer);
        return true;
      });
    });
  }
};

TEST_F(PrinterButton, DisabledWithoutAPrinter) {
  Load(kA4);
  // Set before the dialog opens, as the button's state is checked without further input.
  printer.Installed = false;
  EXPECT_FALSE(RunWithPrinter([](TWPPagePropDlg& d) {
    EXPECT_FALSE(d.btnPrinter->isEnabled());
    d.btnCancel->click();
  }));
}

TEST_F(PrinterButton, ThePrinterTakesThePaperAndGivesBackItsChoice) {
  Load(kA4);
  printer.OffsetX = 100;  // 240 twips at 600 dpi
  printer.OffsetY = 50;   // 120 twips
  struct TCase {
    const char* Name;
    // Paper code, width and length in tenths of a millimetre, then orientation: 2159 is 215,9 mm
    // or 12240 twips, and 1000 is 100 mm or 5669.
    TWPPrinterDevMode Chosen;
    const char* Paper;  // the paper list's entry afterwards
    int Width, Height;
    bool Landscape;
  } cases[] = {
      {"Letter, landscape", {2, 2159, 2794, wpoLandscape}, "Letter", 12240, 15840, true},
      {"user-defined size", {kWPUserDefinedPaper, 1000, 2000, wpoPortrait}, "Custom Size", 5669, 11339, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    setups = 0;
    // The cases share one fixture, so the counter, the printer's mode and the recorded modes are
    // put back for each; the document is loaded anew at the end of the loop.
    printer.Mode = {1, 2100, 2970};
    printer.DevModesSet.clear();
    choose = [&](TFakePrinterBackend& p) { p.Mode = c.Chosen; };
    EXPECT_TRUE(RunWithPrinter([&](TWPPagePropDlg& d) {
      ASSERT_TRUE(d.btnPrinter->isEnabled());
      Type(d.MarginTop, "0,1");  // below the printer's offset
      d.btnPrinter->click();
      // Position 0 means that the entry begins with the name; more text may follow it.
      EXPECT_EQ(d.PaperList->currentText().toStdString().find(c.Paper), 0u) << d.PaperList->currentText().toStdString();
      d.btnOk->click();
    }));
    EXPECT_EQ(setups, 1);
    // Before the setup the printer was given the document's A4 paper, portrait.
    ASSERT_FALSE(printer.DevModesSet.empty());
    EXPECT_EQ(printer.DevModesSet.front().PaperCode, 1);
    EXPECT_EQ(printer.DevModesSet.front().Orientation, wpoPortrait);
    const TTextHeader& header = core.Document().Header();
    // A tenth of a millimetre is about 5.7 twips, so rounding to it can shift a size by nearly 3.
    EXPECT_NEAR(header.FirstDimension(), c.Width, 3);
    EXPECT_NEAR(header.SecondDimension(), c.Height, 3);
    EXPECT_EQ(header.Landscape(), c.Landscape);
    // The typed 0,1 cm is 57 twips and is raised to the printer's vertical offset of 120. The left
    // margin of 1417 is already beyond the horizontal 240 and stays.
    EXPECT_EQ(header.TopMargin(), 120);
    EXPECT_EQ(header.LeftMargin(), 1417);
    Load(kA4);
  }
}

TEST_F(PrinterButton, AnotherPrinterBringsItsOwnPapers) {
  Load(kA4);
  choose = [](TFakePrinterBackend& p) {
    p.Name = "Other";
    p.Papers = {{5, "Legal", 2159, 3556}};
    p.Mode = {5, 2159, 3556, wpoPortrait};
  };
  EXPECT_TRUE(RunWithPrinter([&](TWPPagePropDlg& d) {
    EXPECT_EQ(d.PaperList->findText("Legal"), -1);
    d.btnPrinter->click();
    // The new printer's papers replace the old list, leaving "Custom Size" and "Legal". The size
    // fields are greyed because a listed paper is selected.
    EXPECT_EQ(d.PaperList->count(), 2);
    EXPECT_EQ(d.PaperList->currentText(), "Legal");
    EXPECT_FALSE(d.PW->isEnabled());
    d.btnOk->click();
  }));
  EXPECT_NEAR(core.Document().Header().SecondDimension(), 20160, 3);
}

TEST_F(PrinterButton, ACancelledSetupKeepsTheFields) {
  Load(kA4);
  // choose is left empty here, so the callback answers false and the typed 3 cm, 1701 twips, must
  // survive.
  EXPECT_TRUE(RunWithPrinter([&](TWPPagePropDlg& d) {
    Type(d.MarginLeft, "3");
    d.btnPrinter->click();
    EXPECT_EQ(d.MarginLeft->Value().value_or(0), 1701);
    d.btnOk->click();
  }));
  // Shows that the setup was really opened, without which the unchanged margin would prove
  // nothing.
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(core.Document().Header().LeftMargin(), 1701);
}

}  // namespace
}  // namespace zant
