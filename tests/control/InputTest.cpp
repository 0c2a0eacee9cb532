// Keys and mouse of the editor window: typed text (including composed and AltGr characters), the editing
// and movement keys with Shift selection, Ctrl shortcuts, clicks and drags, the wheel, and the caret.
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "InputTestSupport.h"
#include "WPAttrCodes.h"
#include "WPPageList.h"
#include "WPRichText.h"
#include <QClipboard>

namespace zant::test {
namespace {

TEST_F(EditorInput, TypesTextOfKeysAndInputMethods) {
  Key(Qt::Key_P, Qt::NoModifier, "P");
  Key(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ř"));
  // AltGr arrives as Ctrl+Alt and still types its character.
  Key(Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@");
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("íšě"));
  QApplication::sendEvent(&editor, &composed);
  Settle();
  EXPECT_EQ(Text(), QString::fromUtf8("Př@íšě"));
  // Ctrl with a letter is a shortcut, not text.
  Key(Qt::Key_B, Qt::ControlModifier, "\x02");
  EXPECT_EQ(Text(), QString::fromUtf8("Př@íšě"));
  EXPECT_TRUE(editor.Modified());
}

TEST_F(EditorInput, EditingKeysAndShiftSelection) {
  editor.InsertText("abcdef");
  Settle();
  Key(Qt::Key_Left);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(editor.SelectedText(), "de");
  Key(Qt::Key_Delete);
  EXPECT_EQ(Text(), "abcf");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Text(), "abf");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(), "ab|f");
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editor.SelectedText(), "ab\rf");
  Key(Qt::Key_Right);
  EXPECT_EQ(editor.SelectedText(), "");
  Key(Qt::Key_Up);
  Key(Qt::Key_End, Qt::ShiftModifier);
  Key(Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(editor.SelectionStart(), 0);
}

TEST_F(EditorInput, ControlShortcuts) {
  editor.InsertText("undo me");
  Settle();
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(editor.SelectedText(), "undo me");
  Key(Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_EQ(Text(), "x");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "undo me");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(), "x");
  editor.SetReadonly(true);
  Key(Qt::Key_Q, Qt::NoModifier, "q");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Text(), "x") << "read-only: keys move but do not edit";
}

TEST_F(EditorInput, ClickPlacesTheCaretAndDragSelects) {
  editor.InsertText("click into this text");
  Settle();
  editor.Core().SetSelectionStart(6);
  Settle();
  const QPoint at6 = CaretPoint();
  editor.Core().SetSelectionStart(15);
  Settle();
  const QPoint at15 = CaretPoint();
  Mouse(QEvent::MouseButtonPress, at6 + QPoint(1, 0));
  Mouse(QEvent::MouseButtonRelease, at6 + QPoint(1, 0));
  EXPECT_EQ(editor.SelectionStart(), 6);
  EXPECT_EQ(editor.SelectedText(), "");
  Mouse(QEvent::MouseButtonPress, at6 + QPoint(1, 0));
  Mouse(QEvent::MouseMove, at15 + QPoint(1, 0));
  Mouse(QEvent::MouseButtonRelease, at15 + QPoint(1, 0));
  EXPECT_EQ(editor.SelectedText(), "into this");
}

TEST_F(EditorInput, WheelAndPageDownScroll) {
  TypeLines(300, u"line");
  editor.Cursor().GotoPosition(editor.Document().Body()->FirstPar(), 0);
  editor.Core().SetScrollY(0);
  Settle();
  QWheelEvent wheel(QPointF(100, 100), editor.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(editor.viewport(), &wheel);
  EXPECT_EQ(editor.Core().ScrollY(), 3 * kScrollLineStepY);
  const int before = editor.Core().ScrollY();
  Key(Qt::Key_PageDown);
  EXPECT_GT(editor.Core().ScrollY(), before + 300);
  EXPECT_NE(editor.Cursor().ActiveParagraph(), editor.Document().Body()->FirstPar());
}

TEST_F(EditorInput, CaretIsDrawnOnlyWhileFocused) {
  editor.InsertText("caret");
  Settle();
  ASSERT_TRUE(editor.hasFocus());
  const QImage focused = editor.viewport()->grab().toImage();
  editor.clearFocus();
  Settle();
  const QImage unfocused = editor.viewport()->grab().toImage();
  TWPRect caret;
  ASSERT_TRUE(editor.Core().CaretRect(caret));
  const QPoint p(caret.Left - editor.Core().ScrollX(), (caret.Top + caret.Bottom) / 2 - editor.Core().ScrollY());
  EXPECT_NE(focused.pixel(p), unfocused.pixel(p)) << "the caret shows only in the focused editor";
}

}  // namespace
}  // namespace zant::test

namespace zant::test {
namespace {

TEST_F(EditorInput, ClipboardCommandsKeepTextAndFormatting) {
  editor.InsertText(QString::fromUtf8("žlutý kůň"));
  editor.SelectAll();
  ASSERT_TRUE(editor.Command(wpcgCharacter, 2));
  ASSERT_TRUE(editor.Command(wpcgEdit, 1));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("žlutý kůň"));
  editor.Core().SetSelectionStart(1000);
  editor.InsertText(" ");
  Key(Qt::Key_V, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(Text(), QString::fromUtf8("žlutý kůň žlutý kůň"));
  TParagraph* p = editor.Document().Body()->FirstPar();
  int on = 0;
  editor.Core().Engine().CharAttrValue(*p, p->CharAttr(p->CharCount() - 1), WPAT_CharStyleON, on);
  EXPECT_TRUE(on & StyleBit(afsBold)) << "pasted as RTF, with its bold";
  editor.Core().SetSelectionLength(0);
  editor.Dispatcher().UpdateStates();
  EXPECT_TRUE(editor.Dispatcher().Disabled(wpcgEdit, 1));
}

TEST_F(EditorInput, FontDialogAppliesTheChoice) {
  TRecordingDialogs dialogs;
  editor.SetDialogs(&dialogs);
  editor.InsertText("font");
  editor.SelectAll();
  dialogs.FontOk = true;
  dialogs.FontAnswer.Name = "Liberation Serif";
  dialogs.FontAnswer.SizePoints = 20;
  dialogs.FontAnswer.Italic = true;
  ASSERT_TRUE(editor.ShowFontDialog());
  EXPECT_DOUBLE_EQ(editor.FontSize(), 20);
  editor.Dispatcher().UpdateStates();
  EXPECT_TRUE(editor.Dispatcher().Down(wpcgCharacter, 3));
  dialogs.FontOk = false;
  EXPECT_FALSE(editor.ShowFontDialog());
  editor.SetReadonly(true);
  dialogs.FontOk = true;
  EXPECT_FALSE(editor.ShowFontDialog()) << "read-only: no font dialog";
  editor.SetDialogs(nullptr);
}

TEST_F(EditorInput, SaveDialogAddsTheExtensionOfTheFilter) {
  TRecordingDialogs dialogs;
  editor.SetDialogs(&dialogs);
  editor.InsertText("saved through the dialog");
  const std::filesystem::path folder = TestFolder("save-dialog");
  dialogs.SaveAnswer = (folder / "letter").string();
  dialogs.SaveFilterAnswer = 3;
  ASSERT_TRUE(editor.SaveWithDialog());
  EXPECT_EQ(ReadFile(folder / "letter.TXT").substr(0, 5), "saved");
  EXPECT_FALSE(editor.Modified());
  EXPECT_EQ(editor.LastFileName().toStdString(), (folder / "letter.TXT").string());
  dialogs.SaveAnswer.clear();
  EXPECT_FALSE(editor.SaveWithDialog()) << "cancelled";
  // Opened through the dialog: the document is replaced and named after the file.
  WriteFile(folder / "other.rtf", "{\\rtf1\\ansi opened\\par}");
  dialogs.OpenAnswer = (folder / "other.rtf").string();
  ASSERT_TRUE(editor.LoadWithDialog());
  EXPECT_EQ(Text(), "opened");
  EXPECT_EQ(editor.LastFileName().toStdString(), dialogs.OpenAnswer);
  editor.SetReadonly(true);
  EXPECT_FALSE(editor.LoadWithDialog()) << "nothing is loaded into a read-only editor";
  editor.SetDialogs(nullptr);
}

}  // namespace
}  // namespace zant::test

namespace zant::test {
namespace {

TEST_F(EditorInput, InsertPictureDialogLoadsThePicture) {
  TRecordingDialogs dialogs;
  editor.SetDialogs(&dialogs);
  editor.InsertText("ab");
  editor.Core().SetSelectionStart(1);
  const std::filesystem::path picture =
      std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path().parent_path() / "data" / "image" / "rgb24.bmp";
  dialogs.PictureAnswer = picture.string();
  ASSERT_TRUE(editor.ShowInsertPictureDialog());
  TParagraph* p = editor.Document().Body()->FirstPar();
  ASSERT_EQ(p->CharCount(), 3);
  EXPECT_EQ(p->CharItem(1), kObjCharSingle);
  EXPECT_EQ(editor.Cursor().ActivePos(), 2);
  EXPECT_EQ(editor.LastPictureFolder.toStdString(), picture.parent_path().string());
  EXPECT_TRUE(editor.Modified());
  dialogs.PictureAnswer = (picture.parent_path() / "missing.bmp").string();
  EXPECT_FALSE(editor.ShowInsertPictureDialog());
  EXPECT_EQ(dialogs.Messages.size(), 1u) << "a picture that cannot be read is reported";
  EXPECT_EQ(p->CharCount(), 3);
  editor.SetDialogs(nullptr);
}

}  // namespace
}  // namespace zant::test

namespace zant::test {
namespace {

TEST_F(EditorInput, PrintPagesRunsOneJobAndRestoresTheSettings) {
  {
    TWPCoreUpdateGuard guard(editor.Core());
    editor.Cursor().TypeText(u"1\f2\f3\f4\f5");
  }
  editor.SetWordWrap(true);
  std::vector<std::vector<int>> jobs;
  bool wrappedWhilePrinting = true;
  editor.OnPrintPages = [&](TWPCustomRichText& sender, const std::vector<int>& pages) {
    jobs.push_back(pages);
    wrappedWhilePrinting = sender.WordWrap();
    EXPECT_THROW(sender.PrintPages("1"), EWPEngineError) << "printing inside printing";
    return true;
  };
  EXPECT_TRUE(editor.PrintPages("3-1, 5"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], (std::vector<int>{1, 2, 3, 5}));
  EXPECT_FALSE(wrappedWhilePrinting) << "pages are printed as laid out for pages";
  EXPECT_TRUE(editor.WordWrap());
  EXPECT_FALSE(editor.PrintPages("0"));
  EXPECT_EQ(jobs.size(), 1u) << "the list 0 prints nothing";
  EXPECT_THROW(editor.PrintPages("2, x"), EWPConvertError);
  EXPECT_TRUE(editor.WordWrap()) << "restored after the bad list too";
  EXPECT_TRUE(editor.PrintPages(QString(), 2));
  EXPECT_EQ(jobs.back(), (std::vector<int>{2, 4}));
}

}  // namespace
}  // namespace zant::test
