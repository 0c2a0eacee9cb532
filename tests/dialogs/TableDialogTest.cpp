// The insert-table dialog and the table size picker: sizes corrected, width and alignment of the new table,
// nesting, one undo step, and the picker's marked size and status text.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "DialogSupport.h"
#include "WPAttrCodes.h"
#include "WPRTFSection.h"
#include "WPTableDlg.h"

namespace zant {
namespace {

// Checks how the insert-table dialog and the size picker turn a choice of columns and rows into a
// table at the cursor. The dialog tests load a page, run the dialog through a callback and then
// inspect the table around the cursor, which an insertion leaves inside the new table. The
// correction rule and the picker's arithmetic are also tested directly, without a window. kUnset
// is what TableAttr returns when the table lacks an attribute.
constexpr int kUnset = -99999;
// Page 12240 wide with margins of 1440: a text width of 9360 twips.
constexpr const char* kPage = "{\\rtf1\\paperw12240\\margl1440\\margr1440 a\\par}";

struct TableDialog : test::TDialogFixture {
  bool Run(const std::function<void(TWPTableDlg&)>& fill) {
    return test::RunAs<TWPTableDlg>(fill, [&] { return ExecuteTableDialog(core); });
  }
  // Returns the table whose cell holds the cursor, or null when the cursor is outside a table.
  // With nested tables this is the inner one.
  TParagraph* Table() {
    TParagraph* cell = core.Cursor().ActiveParagraph();
    return cell != nullptr && cell->IsCell() ? cell->Table() : nullptr;
  }
  // Dereferences Table() unchecked, so a test must first assert that the cursor is in a table.
  int TableAttr(int code) {
    int v = 0;
    return Table()->HasAttr(code, v) ? v : kUnset;
  }
  // Counts direct children only: rows when given a table, cells when given a row. The argument
  // must not be null.
  static int CountChildren(TParagraph* p) {
    int n = 0;
    for (TParagraph* c = p->ChildPar(); c != nullptr; c = c->NextPar()) ++n;
    return n;
  }
};

TEST_F(TableDialog, CorrectsSizesAndWidth) {
  // The values begin with columns, then rows. Counts below one are raised to one and a width above
  // 100 is cut to 100, while the other fields pass through unchanged.
  struct Case {
    const char* name;
    TWPTableValues typed, corrected;
  } cases[] = {
      {"defaults", {}, {}},
      {"no rows", {3, 0, wtaLeft, true, 100, false}, {3, 1, wtaLeft, true, 100, false}},
      {"negative columns", {-2, 4, wtaLeft, true, 100, false}, {1, 4, wtaLeft, true, 100, false}},
      {"too wide", {2, 2, wtaRight, false, 150, false}, {2, 2, wtaRight, false, 100, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CorrectTable(c.typed), c.corrected);
  }
}

TEST_F(TableDialog, InsertsAHalfWidthCentredTable) {
  // boxWidth is in hundredths of a percent, so 50 becomes 5000. The margin is the free part of the
  // 9360 twips: all of it for right alignment (50 % leaves 4680), half when centred (75 % leaves
  // 2340, so 1170). Left alignment needs no margin, and full width writes neither attribute.
  struct Case {
    const char* name;
    int alignment, width, boxWidth, marginLeft;
  } cases[] = {
      {"50 % centred", wtaCenter, 50, 5000, 2340},  // a quarter of the text width
      {"50 % right", wtaRight, 50, 5000, 4680},
      {"75 % centred", wtaCenter, 75, 7500, 1170},  // centred in the space beside it
      {"50 % left", wtaLeft, 50, 5000, kUnset},
      {"full width", wtaCenter, 100, kUnset, kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading again for each case puts the cursor back outside a table; otherwise the nesting box
    // would be offered from the second case on.
    Load(kPage);
    EXPECT_TRUE(Run([&](TWPTableDlg& d) {
      EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Vložit tabulku"));
      // isHidden reports the box's own state, whereas isVisible would also be false whenever the
      // dialog itself is not shown.
      EXPECT_TRUE(d.Nested->isHidden());
      d.Columns->setValue(3);
      d.Rows->setValue(4);
      d.Alignment->setCurrentIndex(c.alignment);
      d.Width->setValue(c.width);
      d.btnInsert->click();
    }));
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(CountChildren(Table()), 4);
    EXPECT_EQ(CountChildren(Table()->ChildPar()), 3);
    EXPECT_EQ(TableAttr(WPAT_BoxWidth_PC), c.boxWidth);
    EXPECT_EQ(TableAttr(WPAT_BoxMarginLeft), c.marginLeft);
  }
}

TEST_F(TableDialog, FieldsStartAtTheDefaultsAndRowsStayAtLeastOne) {
  Load(kPage);
  EXPECT_FALSE(Run([](TWPTableDlg& d) {
    d.Rows->setValue(0);
    // The spin box raises the 0 to its minimum at once, so this does not depend on the later size
    // correction.
    EXPECT_EQ(d.Rows->value(), 1);
    EXPECT_EQ(d.Columns->value(), 2);
    EXPECT_EQ(d.Alignment->currentText(), "Left");
    EXPECT_EQ(d.Borders->currentText(), "Yes");
    EXPECT_EQ(d.Width->value(), 100);
    test::KeepPicture(d, "TableDialog");
    d.btnClose->click();
  }));
  EXPECT_EQ(Table(), nullptr);
  EXPECT_FALSE(core.Modified());
}

TEST_F(TableDialog, NestsInTheCurrentTableAndUndoesInOneStep) {
  Load(kPage);
  EXPECT_TRUE(Run([](TWPTableDlg& d) { d.btnInsert->click(); }));
  // Kept for comparison: the second insertion must leave the cursor in a different table.
  TParagraph* outer = Table();
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(Run([](TWPTableDlg& d) {
    EXPECT_FALSE(d.Nested->isHidden());
    d.Nested->setChecked(true);
    d.Columns->setValue(2);
    d.Rows->setValue(1);
    d.btnInsert->click();
  }));
  ASSERT_NE(Table(), nullptr);
  EXPECT_NE(Table(), outer);
  EXPECT_EQ(CountChildren(Table()), 1);
  // Two insertions, two undo steps: the first takes back the nested table, the second the outer
  // one.
  ASSERT_TRUE(core.Undo());
  ASSERT_TRUE(core.Undo());
  EXPECT_FALSE(core.ActiveText().FirstPar()->IsTable());
}

TEST_F(TableDialog, PickerMarksToTheNearestBoundary) {
  // Cells of 10 pixels in a grid of 5 columns and 4 rows.
  TWPTableSelectLogic logic(10, 5, 4);
  struct Case {
    int x, y;
    // Positions round to the nearest cell boundary: 26 gives 3 columns, 24 gives 2. Beyond the
    // grid the size is capped at 5 by 4. A position left of the grid marks nothing, so its 20
    // pixels of height do not count as 2 rows.
    std::string status;
  } cases[] = {{0, 0, "0 X0"},   {26, 14, "3 X1"},   {24, 16, "2 X2"},
               {49, 39, "5 X4"}, {200, 200, "5 X4"}, {-5, 20, "0 X0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    logic.MouseAt(c.x, c.y);
    EXPECT_EQ(logic.StatusText(), c.status);
  }
  // Dragging past the edge grows the grid by one cell.
  EXPECT_TRUE(logic.DragAt(55, 20));
  // 55 pixels round to 6 columns, one more than the grid had; a plain move would have stopped at
  // 5.
  EXPECT_EQ(logic.GridColumns(), 6);
  EXPECT_EQ(logic.StatusText(), "6 X2");
}

TEST_F(TableDialog, PickerInsertsTheMarkedTable) {
  Load(kPage);
  SetDialogHook([](QDialog& dialog) {
    auto& picker = static_cast<TWPTableSelect&>(dialog);
    EXPECT_EQ(picker.btnGridLines->toolTip(), "Toggles Grid Lines On/Off");
    EXPECT_EQ(picker.btnForget->toolTip(), "Forget It");
    const int c = picker.Logic().CellSide();
    // Lies just short of the third column's and second row's far boundary, so it rounds to 3 by 2
    // whatever the actual cell size.
    const QPoint at(1 + 3 * c - 2, 1 + 2 * c - 2);
    // No button is held: hovering alone must mark the size before the click accepts it.
    QMouseEvent move(QEvent::MouseMove, at, picker.Grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picker.Grid, &move);
    EXPECT_EQ(picker.Status->text(), "3 X2");
    test::KeepPicture(picker, "TableSelect");
    QTest::mouseClick(picker.Grid, Qt::LeftButton, {}, at);
    // The hook stands in for running the dialog, so it has to report the outcome itself; the click
    // has already closed the picker by now.
    return picker.result() == QDialog::Accepted;
  });
  EXPECT_TRUE(ExecuteTableSelect(core, QRect(10, 10, 20, 20)));
  ASSERT_NE(Table(), nullptr);
  EXPECT_EQ(CountChildren(Table()), 2);
  EXPECT_EQ(CountChildren(Table()->ChildPar()), 3);
  // Esc cancels.
  SetDialogHook([](QDialog& dialog) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    return dialog.result() == QDialog::Accepted;
  });
  EXPECT_FALSE(ExecuteTableSelect(core, QRect(10, 10, 20, 20)));
}

}  // namespace
}  // namespace zant
