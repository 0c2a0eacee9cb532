// The tool commands on the real main window: basic characters, fields, zoom, clipboard, mail and the
// spelling dialog reached through the window's actions.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Commands.h"
#include "MessageBoxes.h"
#include "QtTestApp.h"
#include "ToolCommands.h"
#include "WPRichText.h"
#include "mainForm.h"
#include "EditorDocument.h"

namespace zant {
namespace {

// Triggers the tool commands by action name on a real window and checks their effect on the
// editor's text, RTF output, ticks and the clipboard. SetUp installs a message-box hook that
// records the call and answers mbOK, then builds the window and installs the commands on it. Tests
// run commands through Trigger, and use Core and Text to prepare or read the document directly.
struct TWindowFixture : ::testing::Test {
  std::vector<TMessageCall> boxes;
  std::unique_ptr<TForm1> window;
  void SetUp() override {
    SetMessageBoxHook([this](const TMessageCall& call) {
      boxes.push_back(call);
      return mbOK;
    });
    window = std::make_unique<TForm1>();
    InstallToolCommands(*window);
  }
  void TearDown() override {
    // The window goes before the hook is cleared, so a message box raised while it closes still
    // reaches the hook. The hook captures this fixture and must not outlive it.
    window.reset();
    SetMessageBoxHook({});
  }
  TWPEditorCore& Core() { return qobject_cast<TWPRichText*>(window->Editor().Widget())->Core(); }
  void Trigger(const char* name) {
    QAction* action = window->Action(name);
    // A failed ASSERT returns from Trigger only; the calling test goes on with its next step.
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
  std::u16string Text() { return Core().TextLinesText(); }
};

TEST_F(TWindowFixture, InsertCommandsTypeAtTheCursor) {
  Trigger("mZnak1");
  Trigger("mZnak13");
  EXPECT_EQ(Text(), u"{ }-");
  Trigger("dfsd1");  // a page-number field
  bool field = false;
  for (int i = 0; i < Core().ActiveText().FirstPar()->CharCount(); ++i)
    field = field || Core().ActiveText().FirstPar()->ObjectAt(i) != nullptr;
  EXPECT_TRUE(field);
  Trigger("mDatum");
  // Only the last ten characters are compared, the length of dd.MM.yyyy, because the earlier
  // insertions stand before the date.
  EXPECT_EQ(QString::fromStdU16String(Text()).right(10), QDate::currentDate().toString("dd.MM.yyyy"));
  EXPECT_FALSE(window->Action("mKalkulacka")->toolTip().contains(QString::fromUtf8(kLaterHint).trimmed()));
}

TEST_F(TWindowFixture, ZoomCopyAndPaste) {
  Trigger("mZoom150");
  EXPECT_EQ(Core().Zooming(), 150);
  Core().InsertText(u"kůň a pes");
  Core().SelectAll();
  QApplication::processEvents();  // copy waits for the selection the editor reports
  Trigger("akopirovat");
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("kůň a pes"));
  Core().Cursor().HideSelection();
  Trigger("avlozit");
  EXPECT_EQ(Text(), QString::fromUtf8("kůň a peskůň a pes").toStdU16String());
  // A single undo has to take back the whole paste.
  EXPECT_TRUE(Core().Undo());
  EXPECT_EQ(Text(), QString::fromUtf8("kůň a pes").toStdU16String());
}

TEST_F(TWindowFixture, FormattingButtonsRunTheEditorsCommandsAndFollowTheSelection) {
  Core().InsertText(u"tučný text");
  Core().SelectAll();
  Trigger("Tucne");
  EXPECT_NE(Core().SaveToString("RTF").find("\\b"), std::string::npos);
  EXPECT_TRUE(window->Action("Tucne")->isChecked());
  Trigger("Stred");
  EXPECT_NE(Core().SaveToString("RTF").find("\\qc"), std::string::npos);
  // Pressed again, bold goes; moving into plain text clears the tick.
  Trigger("Tucne");
  // The trailing blank makes this match the bare bold word only, not longer control words that
  // begin with \b.
  EXPECT_EQ(Core().SaveToString("RTF").find("\\b "), std::string::npos);
  EXPECT_FALSE(window->Action("Tucne")->isChecked());
  EXPECT_TRUE(Core().Undo());
  EXPECT_NE(Core().SaveToString("RTF").find("\\b"), std::string::npos);
  Core().SelectAll();
  QApplication::processEvents();
  emit qobject_cast<TWPRichText*>(window->Editor().Widget())->SelectionChanged();
  EXPECT_TRUE(window->Action("Tucne")->isChecked());
}

TEST_F(TWindowFixture, MailWithoutAMailProgramSaysSo) {
  QByteArray path = qgetenv("PATH");
  QTemporaryDir empty;
  // With PATH naming an empty directory, a lookup through it finds no program. The old value
  // returns before the assertions, since a failing ASSERT would leave the test early and later
  // tests would inherit the empty path.
  qputenv("PATH", empty.path().toLocal8Bit());
  Trigger("mObsahTextu");
  qputenv("PATH", path);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, QString::fromUtf8("Nebyl nalezen žádný emailový klient"));
}

}  // namespace
}  // namespace zant
