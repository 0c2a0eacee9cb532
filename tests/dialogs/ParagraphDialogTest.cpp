// The paragraph dialog: values loaded from the selected paragraphs (undefined where they differ), the fields
// filled offscreen in centimetres with a decimal comma, and the exact attributes applied; "Použij", Storno
// and one undo step.
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QPushButton>
#include <QTest>

#include "DialogSupport.h"
#include "WPAttrCodes.h"
#include "WPParagraphPropDlg.h"
#include "WPValueEdit.h"

namespace zant {
namespace {

using test::TDialogFixture;
using test::Type;
// Drives the paragraph dialog against documents loaded from RTF and reads the resulting attributes
// back in twips. A test loads text, may select paragraphs, and hands Run a callback that types
// into the open dialog and presses a button. Own then reads what a paragraph itself carries, and
// kUnset is the value expected for an attribute it does not have. The length unit is program-wide
// state that outlives a dialog, so the fixture sets it back after a test. The spin button test at
// the end runs without the fixture and sets the unit itself.
constexpr int kUnset = -99999;

struct ParagraphDialog : TDialogFixture {
  // Puts centimetres back because ChangeDialogUnit changes the unit for the whole program. Without
  // this, the test that ends in inches would make a later test's "2,5" mean 2.5 inches.
  void TearDown() override {
    TDialogFixture::TearDown();
    SetProgramUnit(TWPValueUnit::Cm);
  }
  // Opens the dialog through the hook, lets fill() change it and answers with the button pressed.
  bool Run(const std::function<void(TWPParagraphPropDlg&)>& fill) {
    // The result is true after OK and false after Storno, even when "Použij" has already written
    // attributes.
    return test::RunAs<TWPParagraphPropDlg>(fill, [&] { return ExecuteParagraphDialog(core); });
  }
};

// Leaving a field (offscreen windows get no real focus changes).
void Leave(TWPValueEdit* field) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // sendEvent delivers the event before it returns, so the reformatted text can be checked on the
  // next line.
  QApplication::sendEvent(field, &out);
}

// Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
// hand; otherwise code listening to it would never see the selection.
void Choose(QComboBox* list, int index) {
  list->setCurrentIndex(index);
  emit list->activated(index);
}

TEST_F(ParagraphDialog, LoadsTheCommonValues) {
  // In the "same indents" case b inherits \li567 because no \pard resets it; the differing case
  // needs \pard before its own \li1134. A negative \sl loads as exact spacing with the sign
  // removed (-300 gives 300), a positive one as "at least".
  struct Case {
    const char* name;
    const char* rtf;
    bool selectBoth;
    TWPParagraphValues expected;
  } cases[] = {
      {"cursor paragraph",
       "{\\rtf1 \\li567\\ri283\\fi-283\\sb120\\sa240\\qc a\\par b\\par}",
       false,
       {-283, 567, 283, 120, 240, wstMultiple, 240, 2, -1}},
      {"exact line spacing", "{\\rtf1 \\sl-300\\slmult0 a\\par}", false, {0, 0, 0, 0, 0, wstExactly, 300, 1, -1}},
      {"at least", "{\\rtf1 \\sl280\\slmult0 a\\par}", false, {0, 0, 0, 0, 0, wstAtLeast, 280, 1, -1}},
      {"differing indents",
       "{\\rtf1 \\li567 a\\par\\pard\\li1134 b\\par}",
       true,
       {0, std::nullopt, 0, 0, 0, wstMultiple, 240, 1, -1}},
      {"same indents", "{\\rtf1 \\li567 a\\par b\\par}", true, {0, 567, 0, 0, 0, wstMultiple, 240, 1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.rtf);
    // Without a selection the values come from the cursor's paragraph alone, so the first case is
    // not affected by what b holds.
    if (c.selectBoth) SelectParagraphs(0, 1);
    TWPParagraphPropLogic logic;
    logic.Load(core);
    EXPECT_EQ(logic.Values.FirstIndent, c.expected.FirstIndent);
    EXPECT_EQ(logic.Values.LeftIndent, c.expected.LeftIndent);
    EXPECT_EQ(logic.Values.RightIndent, c.expected.RightIndent);
    EXPECT_EQ(logic.Values.SpaceBefore, c.expected.SpaceBefore);
    EXPECT_EQ(logic.Values.SpaceAfter, c.expected.SpaceAfter);
    EXPECT_EQ(logic.Values.SpacingType, c.expected.SpacingType);
    EXPECT_EQ(logic.Values.Spacing, c.expected.Spacing);
    EXPECT_EQ(logic.Values.Alignment, c.expected.Alignment);
    // Loading sets the baseline: nothing counts as a change until a value is edited, not even a
    // field left undefined by differing paragraphs.
    EXPECT_TRUE(logic.Changes().empty());
  }
}

// The two attributes exclude each other. Fixed spacing goes to WPAT_SpaceBetween in twips,
// negative for "exactly": 12 pt * 20 = 240, stored as -240. A multiple goes to WPAT_LineHeight in
// percent, so 1,5 becomes 150.
TEST_F(ParagraphDialog, LineSpacingChangesTheTwoAttributes) {
  struct Case {
    const char* name;
    int type;
    const char* text;
    TWPValueUnit unit;
    int spaceBetween, lineHeight;
  } cases[] = {
      {"exactly 12 pt", wstExactly, "12", TWPValueUnit::Point, -240, kUnset},
      {"at least 12 pt", wstAtLeast, "12", TWPValueUnit::Point, 240, kUnset},
      {"exactly 0,5 cm", wstExactly, "0,5", TWPValueUnit::Cm, -283, kUnset},
      {"one and a half lines", wstMultiple, "1,5", TWPValueUnit::Cm, kUnset, 150},
      {"empty type", wstEmpty, "", TWPValueUnit::Cm, kUnset, kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from exact spacing of 300, so kUnset in the last two cases proves that the old
    // WPAT_SpaceBetween was removed and not merely left unwritten.
    Load("{\\rtf1 \\sl-300\\slmult0 a\\par}");
    EXPECT_TRUE(Run([&](TWPParagraphPropDlg& d) {
      // The unit is switched before typing because a bare number is read in the current unit: "12"
      // must mean points here.
      ChangeDialogUnit(d, c.unit);
      Choose(d.cbxSpacingType, c.type);
      if (c.type != wstEmpty) Type(d.SpacingBetween, c.text);
      d.btnOk->click();
    }));
    EXPECT_EQ(Own(0, WPAT_SpaceBetween), c.spaceBetween);
    EXPECT_EQ(Own(0, WPAT_LineHeight), c.lineHeight);
  }
}

TEST_F(ParagraphDialog, FieldsInCentimetresGiveExactTwips) {
  Load("{\\rtf1 a\\par b\\par c\\par}");
  // Leaves the third paragraph outside the selection, as the control that must stay unchanged.
  SelectParagraphs(0, 1);
  EXPECT_TRUE(Run([&](TWPParagraphPropDlg& d) {
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Odstavec"));
    Type(d.LeftIndent, "2,5");
    Type(d.RightIndent, "1,25");
    Type(d.FirstIndent, "-0,5");
    Type(d.SpacingBefore, "0,2");
    // The list index is one above the stored alignment, so 4 is written as 3. The outline level
    // below is stored with the same number as its index.
    Choose(d.cbxAlignment, 4);
    Choose(d.cbxOutlineLevel, 3);
    EXPECT_EQ(d.LeftIndent->text(), "2,5");
    Leave(d.LeftIndent);
    EXPECT_EQ(d.LeftIndent->text(), "2,50 cm");  // shown in the field's format on leaving it
    test::KeepPicture(d, "ParagraphDialog");
    d.btnOk->click();
  }));
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    // A centimetre is 1440 / 2.54 = 566.93 twips, and the result is rounded: 2.5 cm is 1417.3,
    // stored as 1417, and 1.25 cm is 708.7, stored as 709. Multiplying by a rounded 567 would put
    // 2.5 cm at 1417.5, on the edge of 1418.
    EXPECT_EQ(Own(i, WPAT_IndentLeft), 1417);
    EXPECT_EQ(Own(i, WPAT_IndentRight), 709);
    EXPECT_EQ(Own(i, WPAT_IndentFirst), -283);
    EXPECT_EQ(Own(i, WPAT_SpaceBefore), 113);
    EXPECT_EQ(Own(i, WPAT_Alignment), 3);
    EXPECT_EQ(Own(i, WPAT_NumberLevel), 3);
    EXPECT_EQ(Own(i, WPAT_SpaceAfter), kUnset);  // untouched fields are not written
  }
  EXPECT_EQ(Own(2, WPAT_IndentLeft), kUnset);
  EXPECT_TRUE(core.Modified());
  // One undo step takes it all back.
  ASSERT_TRUE(core.Undo());
  EXPECT_EQ(Own(0, WPAT_IndentLeft), kUnset);
  EXPECT_EQ(Own(1, WPAT_Alignment), kUnset);
}

// An undefined field shows as empty, and leaving it so must not be taken for a deletion. Both
// indents survive although OK writes the new spacing to the same two paragraphs.
TEST_F(ParagraphDialog, DifferingValuesStayWhenLeftEmpty) {
  Load("{\\rtf1 \\li567 a\\par\\pard\\li1134 b\\par}");
  SelectParagraphs(0, 1);
  EXPECT_TRUE(Run([&](TWPParagraphPropDlg& d) {
    EXPECT_TRUE(d.LeftIndent->text().isEmpty());
    Type(d.SpacingAfter, "1");
    d.btnOk->click();
  }));
  EXPECT_EQ(Own(0, WPAT_IndentLeft), 567);
  EXPECT_EQ(Own(1, WPAT_IndentLeft), 1134);
  EXPECT_EQ(Own(1, WPAT_SpaceAfter), 567);
}

TEST_F(ParagraphDialog, StornoChangesNothingAndApplyStays) {
  Load("{\\rtf1 a\\par}");
  EXPECT_FALSE(Run([&](TWPParagraphPropDlg& d) {
    Type(d.LeftIndent, "3");
    d.btnCancel->click();
  }));
  // The second run below relies on this clean state: its modified flag can then come from "Použij"
  // alone.
  EXPECT_EQ(Own(0, WPAT_IndentLeft), kUnset);
  EXPECT_FALSE(core.Modified());
  // "Použij" applies at once; Storno afterwards keeps it and the modified flag.
  EXPECT_FALSE(Run([&](TWPParagraphPropDlg& d) {
    Type(d.LeftIndent, "3");
    d.btnApply->click();
    // Read while the dialog is still open, which shows that the value reached the document before
    // any closing button was pressed.
    EXPECT_EQ(Own(0, WPAT_IndentLeft), 1701);
    // Typed after "Použij" and never applied, so Storno has to drop it while the left indent
    // stays.
    Type(d.RightIndent, "1");
    d.btnCancel->click();
  }));
  EXPECT_EQ(Own(0, WPAT_IndentLeft), 1701);
  EXPECT_EQ(Own(0, WPAT_IndentRight), kUnset);
  EXPECT_TRUE(core.Modified());
}

// The counterpart of the differing values: here the fields held a value, so emptying them is a
// change that removes the attribute. Both ways count, the explicit empty mark and plainly clearing
// the text.
TEST_F(ParagraphDialog, EmptiedFieldRemovesTheAttribute) {
  Load("{\\rtf1 \\li567\\ri283 a\\par}");
  EXPECT_TRUE(Run([&](TWPParagraphPropDlg& d) {
    d.LeftIndent->MarkEmpty(true);  // "<empty>" of the unit menu
    EXPECT_TRUE(d.LeftIndent->text().isEmpty());
    d.RightIndent->clear();
    d.btnOk->click();
  }));
  EXPECT_EQ(Own(0, WPAT_IndentLeft), kUnset);
  EXPECT_EQ(Own(0, WPAT_IndentRight), kUnset);
}

TEST_F(ParagraphDialog, ReadOnlyDocumentDoesNotOpen) {
  Load("{\\rtf1 a\\par}");
  core.SetReadonly(true);
  bool opened = false;
  // Storno also makes the call return false, so the flag is needed to tell a dialog that never
  // opened from one that was cancelled.
  SetDialogHook([&](QDialog&) { return opened = true; });
  EXPECT_FALSE(ExecuteParagraphDialog(core));
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

TEST_F(ParagraphDialog, KeysStepAndTheUnitCarriesToLaterDialogs) {
  Load("{\\rtf1 \\li567 a\\par}");
  EXPECT_FALSE(Run([&](TWPParagraphPropDlg& d) {
    // Up steps by 56 twips in centimetres, Down below zero stops at 0; letters are refused.
    QTest::keyClick(d.LeftIndent, Qt::Key_Up);
    EXPECT_EQ(d.LeftIndent->Value(), 623);
    d.RightIndent->SetValue(20);
    QTest::keyClick(d.RightIndent, Qt::Key_Down);
    // 20 - 56 would be -36; this field stops at zero, unlike the first-line indent further down.
    EXPECT_EQ(d.RightIndent->Value(), 0);
    d.SpacingAfter->clear();
    QTest::keyClicks(d.SpacingAfter, "1x2");
    EXPECT_EQ(d.SpacingAfter->text(), "12");
    // The first line may be negative and steps below zero.
    d.FirstIndent->SetValue(0);
    QTest::keyClick(d.FirstIndent, Qt::Key_Down);
    EXPECT_EQ(d.FirstIndent->Value(), -56);
    ChangeDialogUnit(d, TWPValueUnit::Inch);
    EXPECT_EQ(d.SpacingBefore->text(), "0,00 in");
    d.btnCancel->click();
  }));
  // The unit is kept although the dialog was cancelled; Storno discards paragraph values but not
  // this choice.
  EXPECT_EQ(ProgramUnit(), TWPValueUnit::Inch);
  // A later dialog starts in inches.
  EXPECT_FALSE(Run([&](TWPParagraphPropDlg& d) {
    // 567 / 1440 = 0.394, shown as 0,39. The stepped value of 623 would show as 0,43, so this also
    // proves that the cancelled step was not kept.
    EXPECT_EQ(d.LeftIndent->text(), "0,39 in");
    d.btnCancel->click();
  }));
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

TEST(SpinButton, StepsByHalvesAndRepeatsFaster) {
  // Comes first because Qt needs its application object before a widget is created.
  testing::TestApp();
  SetProgramUnit(TWPValueUnit::Cm);
  QWidget form;
  auto* field = new TWPValueEdit(&form);
  field->SetValue(567);
  QWidget* row = WithSpinButton(field);
  row->resize(120, 24);
  auto* spin = row->findChild<TWPSpinButton*>();
  ASSERT_NE(spin, nullptr);
  spin->resize(12, 24);
  form.show();
  // Sends a press and a release at height y of the button: near the top it steps up, near the
  // bottom down. The release reports no button as still held, as Qt does for a real click.
  const auto click = [&](int y) {
    const QPoint at(spin->width() / 2, y);
    QMouseEvent press(QEvent::MouseButtonPress, at, spin->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, spin->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(spin, &press);
    QApplication::sendEvent(spin, &release);
  };
  click(2);
  EXPECT_EQ(field->Value(), 623);
  click(spin->height() - 2);
  EXPECT_EQ(field->Value(), 567);
  // The expected intervals fit 300 ms during the first second, then 200 divided by the whole
  // seconds held, with 50 as the floor: 3999 ms counts as 3 seconds and gives 200 / 3 = 66.
  struct Case {
    int held, interval;
  } cases[] = {{0, 300}, {999, 300}, {1000, 200}, {2500, 100}, {3999, 66}, {4000, 50}, {60000, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    EXPECT_EQ(TWPSpinButton::RepeatInterval(c.held), c.interval);
  }
}

}  // namespace
}  // namespace zant
