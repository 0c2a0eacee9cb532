// Tool dialogs that act on the editor core: go to line, find special, magnifier, break.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "Radek.h"
#include "Unit2.h"
#include "WPEditorCore.h"
#include "WPFakePlatform.h"
#include "WPTextFinder.h"
#include "najit_special.h"
#include "zoom.h"

namespace zant {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

struct TCoreFixture : ::testing::Test {
  TWPFakePlatform platform;
  TWPEditorCore core{platform};
  void SetUp() override {
    App();
    core.Updates().SetSynchronous(true);
  }
  void Load(const std::string& rtf) { ASSERT_TRUE(core.LoadFromString(rtf, true, "RTF")); }
  int CursorParagraphIndex() {
    int n = 0;
    for (TParagraph* p = core.ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument(), ++n)
      if (p == core.Cursor().ActiveParagraph()) return n;
    return -1;
  }
};

TEST_F(TCoreFixture, GoToLineIsCappedAtTheLineCount) {
  Load("{\\rtf1 one\\par two\\par three\\par four}");
  TJdiRadek dialog(core);
  dialog.show();
  EXPECT_EQ(dialog.LineBox()->maximum(), 4);
  dialog.LineBox()->setValue(3);
  dialog.Go();
  EXPECT_EQ(CursorParagraphIndex(), 2);
  EXPECT_EQ(core.Cursor().ActivePos(), 0);
  dialog.LineBox()->setValue(99);
  EXPECT_EQ(dialog.LineBox()->value(), 4);
  EXPECT_TRUE(GoToLine(core, 99));
  EXPECT_EQ(CursorParagraphIndex(), 3);
}

TEST_F(TCoreFixture, FindSpecialColoursEveryMatchInOneUndoStep) {
  Load("{\\rtf1 pes a pes\\par kocka pes\\par}");
  std::string before = core.SaveToString("RTF");
  Tfhledat dialog(core);
  dialog.TextEdit()->setText("pes");
  dialog.ColourBox()->setCurrentIndex(0);  // red
  dialog.SizeBox()->setCurrentText("20");
  EXPECT_EQ(dialog.Search(), 3);
  std::string after = core.SaveToString("RTF");
  EXPECT_NE(after.find("\\fs40"), std::string::npos);
  EXPECT_NE(after.find("\\red255\\green0\\blue0"), std::string::npos);
  EXPECT_TRUE(core.Undo());
  EXPECT_EQ(core.SaveToString("RTF"), before);
  // Nothing to look for, or only wildcards: no endless search.
  EXPECT_EQ(ColourAllMatches(core, u"", Qt::red, 12), 0);
  EXPECT_EQ(ColourAllMatches(core, u"**", Qt::red, 12), 0);
}

TEST_F(TCoreFixture, MagnifierSetsTheZoom) {
  Tflupa dialog(core);
  EXPECT_FALSE(dialog.OwnValue()->isEnabled());
  dialog.Choice(4)->setChecked(true);
  EXPECT_TRUE(dialog.OwnValue()->isEnabled());
  dialog.OwnValue()->setText("140");
  dialog.Apply();
  EXPECT_EQ(core.Zooming(), 140);
  dialog.Choice(3)->setChecked(true);
  EXPECT_FALSE(dialog.OwnValue()->isEnabled());
  dialog.Apply();
  EXPECT_EQ(core.Zooming(), 50);
}

TEST_F(TCoreFixture, BreakDialogInsertsAPageBreak) {
  Load("{\\rtf1 ab\\par}");
  core.Cursor().GotoPosition(core.ActiveText().FirstPar(), 1, false, false);
  Tkonec dialog(core);
  dialog.Apply();  // nothing chosen: nothing happens
  EXPECT_EQ(core.TextLines().size(), 1u);
  dialog.PageBreak()->setChecked(true);
  dialog.Apply();
  EXPECT_EQ(core.TextLines(), (std::vector<std::u16string>{u"a", u"b"}));
  core.ReformatNow();
  EXPECT_EQ(core.PageCount(), 2);
}

}  // namespace
}  // namespace zant
