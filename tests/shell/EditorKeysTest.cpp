// The editor's keys inside the main window: the window's shortcuts do not take the keys the editor handles
// itself, and characters typed with AltGr (Ctrl+Alt) are text.
#include <QAction>
#include <QTest>

#include "RichTextDocument.h"
#include "ShellTestSupport.h"
#include "WPKeyboard.h"
#include "WPRichText.h"
#include "mainForm.h"

using namespace zant;
using namespace zant::test;

namespace {

class MainWindowKeys : public TShellTest {};

TEST_F(MainWindowKeys, EditorKeysAreNotTakenByShortcuts) {
  TForm1 window(WriteFile(QStringLiteral("klavesy.rtf"), "{\\rtf1\\ansi \\par}"));
  window.show();
  QApplication::setActiveWindow(&window);
  auto& editor = static_cast<TRichTextDocument&>(window.Editor()).RichText();
  editor.setFocus();
  QCoreApplication::processEvents();
  std::map<std::string, int> fired;
  for (const char* name : {"mVybratVse", "azpet", "mpomocnik", "mZmensit"}) {
    QAction* action = window.Action(name);
    ASSERT_NE(action, nullptr) << name;
    QObject::connect(action, &QAction::triggered, [&fired, name] { ++fired[name]; });
  }
  QTest::keyClicks(&editor, QStringLiteral("ab"));
  // AltGr arrives as Ctrl+Alt with the character's text: typed, not the Ctrl+Alt shortcut.
  QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key_Y, QStringLiteral("{"), Qt::ControlModifier | Qt::AltModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.TextLines().join("|"), QStringLiteral("ab{"));
  QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.TextLines().join("|"), QString()) << "the editor's own undo of the typing";
  QTest::keyClicks(&editor, QStringLiteral("ab"));
  QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.SelectedText(), QStringLiteral("ab"));
  EXPECT_EQ(fired["mVybratVse"], 0);
  EXPECT_EQ(fired["azpet"], 0);
  EXPECT_EQ(fired["mZmensit"], 0);
  // A key the editor has no use for goes to the window's command.
  ASSERT_TRUE(window.Action("mpomocnik")->isEnabled());
  QTest::keyClick(&editor, Qt::Key_F1, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(fired["mpomocnik"], 1);
}

}  // namespace
