// The main window driven through its actions, with file dialogs and message boxes answered by the test.
#include <QAction>
#include <QListWidget>
#include <QWidgetAction>
#include <QMenu>
#include <QMouseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>

#include <set>

#include "Commands.h"
#include "IniFile.h"
#include "EditorDocument.h"
#include "RichTextDocument.h"
#include "WPPreview.h"
#include "WPRichText.h"
#include <QTest>
#include "ShellTestSupport.h"
#include "mainForm.h"

using namespace zant;
using namespace zant::test;

namespace {

// The two hex escapes decode to one character each, so the text is "Dobrý den, světe": 16
// characters, 2 spaces and 3 words. Tests below depend on these numbers and on the first five
// characters, so a change here has to be carried into them.
const QByteArray kLetter = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0 Dobr\\'fd den, sv\\'ecte\\par}";

// The tests use four members of the base class in pairs. Answers queued in m_services.Answers are
// handed to file dialogs, which are logged in m_services.Asked; answers queued in m_answers go to
// message boxes, which are logged in m_boxes. Queue the answers before the action runs, because
// the dialogs are answered while it runs.
class MainWindow : public TShellTest {
 protected:
  // Lets the counts and deferred work of the window run.
  static void Settle(TForm1& window) {
    // The limit of 1000 passes turns a count that never finishes into a failed expectation in the
    // calling test instead of an endless loop.
    for (int i = 0; i < 1000 && window.CountsBusy(); ++i) QCoreApplication::processEvents();
    // One more pass runs whatever was posted while the last count was finishing, and also serves
    // windows that were not counting at all.
    QCoreApplication::processEvents();
  }
  // Runs a command by its object name, as a menu or button would. A failed ASSERT leaves just this
  // helper: the test is marked as failed but carries on after the call.
  static void Trigger(TForm1& window, const char* name) {
    QAction* action = window.Action(name);
    ASSERT_NE(action, nullptr) << name;
    // QAction::trigger() does nothing on a disabled action, so without this check a disabled
    // command would show up later as a puzzling state mismatch.
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
};

}  // namespace

TEST_F(MainWindow, StartsWithoutDocument) {
  TForm1 window;
  Settle(window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor"));
  EXPECT_FALSE(window.Editor().Modified());
  EXPECT_TRUE(window.DocumentPath().isEmpty());
  EXPECT_EQ(window.PanelText(0), QStringLiteral("Počet znaků: 0"));
  EXPECT_EQ(window.PanelText(1), QStringLiteral("Počet řádku: 1"));
  EXPECT_EQ(window.PanelText(2), QStringLiteral("Počet mezer: 0"));
  EXPECT_EQ(window.PanelText(3), QStringLiteral("Počet slov : 0"));
  // The timer interval is in milliseconds, hence 60000 for each minute.
  EXPECT_EQ(window.AutosaveTimer().interval(), kDefaultAutosaveMinutes * 60000);
  EXPECT_TRUE(window.AutosaveTimer().isActive());
}

TEST_F(MainWindow, StartsWithADocumentNamedOnTheCommandLine) {
  const QString path = WriteFile(QStringLiteral("dopis.rtf"), kLetter);
  TForm1 window(path);
  Settle(window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - ( ") + path + u')');
  EXPECT_FALSE(window.Editor().Modified());
  EXPECT_EQ(window.DocumentPath(), path);
  // "Dobrý" (5), a space, "den," (4), a space and "světe" (5) make 16. The closing \par adds
  // nothing to the count.
  EXPECT_EQ(window.PanelText(0), QStringLiteral("Počet znaků: 16"));
  EXPECT_EQ(window.PanelText(2), QStringLiteral("Počet mezer: 2"));
  EXPECT_EQ(window.PanelText(3), QStringLiteral("Počet slov : 3"));
  // Uložit writes back to that file without a dialog.
  window.Editor().InsertText(QStringLiteral(" Ahoj"));
  Trigger(window, "mUlozit");
  EXPECT_TRUE(m_services.Asked.empty());
  EXPECT_TRUE(ReadFile(path).contains("Ahoj"));
}

TEST_F(MainWindow, UnreadableStartDocumentLeavesAnEmptyUntitledWindow) {
  // The test never writes a file at this path, so the load in the constructor has to fail.
  const QString path = PathOf(QStringLiteral("chybí.rtf"));
  TForm1 window(path);
  Settle(window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor"));
  EXPECT_TRUE(window.DocumentPath().isEmpty());
  // ASSERT rather than EXPECT, because the next lines index the list and must not run when it is
  // empty.
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].Type, TMsgDlgType::mtError);
  EXPECT_TRUE(m_boxes[0].Text.contains(path));
}

// Every caption the file commands set, letter for letter.
TEST_F(MainWindow, CaptionsOfTheFileCommands) {
  const QString a = WriteFile(QStringLiteral("a.rtf"), kLetter);
  const QString b = WriteFile(QStringLiteral("b.rtf"), kLetter);
  const QString saved = PathOf(QStringLiteral("c.rtf"));
  // The blanks inside the brackets differ between commands: opening gives "( path )", an edit
  // "(path*)", saving "(path)" and saving under a new name "( path)". They are part of what is
  // checked here, so do not even them out.
  TForm1 window;
  m_services.Answers = {a};
  Trigger(window, "mOtevrit");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - ( ") + a + QStringLiteral(" )"));

  window.Editor().InsertText(QStringLiteral("x"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - (") + a + QStringLiteral("*)"));
  Trigger(window, "mUlozit");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - (") + a + u')');

  m_services.Answers = {saved};
  Trigger(window, "mUlozitJako");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - ( ") + saved + u')');
  EXPECT_EQ(window.DocumentPath(), saved);

  window.Editor().InsertText(QStringLiteral("y"));
  // The inserted "y" makes the document modified, so opening first asks about saving. Without an
  // answer queued here the command could not be followed through to the file dialog.
  m_answers = {mbNo};
  m_services.Answers = {b};
  Trigger(window, "mOtevrit");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - ( ") + b + u')');

  // The document was just opened and not edited, so no message box answer is queued for this
  // command or for the two after it.
  m_services.Answers = {a};
  Trigger(window, "Otevtskonvertorem1");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - (") + a + u')');

  m_services.Answers = {b};
  Trigger(window, "JenProCteni");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - ( ") + b + QStringLiteral(") [Jen pro čtení]"));
  EXPECT_TRUE(window.Editor().Readonly());

  Trigger(window, "mNovy");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor"));
  EXPECT_TRUE(window.DocumentPath().isEmpty());

  // A caption with empty brackets is replaced by the one for a nameless document. The mNovy
  // command above does not end in that form; it sets the bare program name.
  window.SetCaption(QStringLiteral("ZANT Editor - ()"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - Bez Názvu"));
}

TEST_F(MainWindow, ClosePrompt) {
  // One way through the prompt shown on closing: the message box answers, the save dialog answers,
  // whether the window starts with a file, and whether it should end up closed.
  struct Case {
    const char* name;
    std::deque<TMsgDlgBtn> answers;
    std::deque<QString> dialog;  // answers of the save dialog
    bool named;
    bool closes;
  };
  const QString target = PathOf(QStringLiteral("ulozeno.rtf"));
  const std::vector<Case> cases = {
      {"Storno keeps the window", {mbCancel}, {}, true, false},
      {"Ne closes without saving", {mbNo}, {}, true, true},
      {"Ano saves and closes", {mbYes}, {}, true, true},
      {"Ano on an untitled document asks for a name", {mbYes}, {target}, false, true},
      {"Ano with the save dialog cancelled keeps the window", {mbYes}, {QString()}, false, false},
      {"Ano with a failing save keeps the window", {mbYes}, {PathOf(QStringLiteral("x.neznamy"))}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = WriteFile(QStringLiteral("zavrit.rtf"), kLetter);
    // Cases share this file name, so a file saved by an earlier case would otherwise make a later
    // one look as if it had saved. The source document is rewritten for the same reason.
    QFile::remove(target);
    TForm1 window(c.named ? path : QString());
    window.show();
    window.Editor().InsertText(QStringLiteral(" změna"));
    // The log of boxes runs on across the cases, and the checks below look at its first entry.
    m_boxes.clear();
    m_answers = c.answers;
    m_services.Answers = c.dialog;
    // QWidget::close() returns false when the close event is refused, which is how a kept window
    // shows itself here.
    EXPECT_EQ(window.close(), c.closes);
    EXPECT_EQ(window.isVisible(), !c.closes);
    ASSERT_FALSE(m_boxes.empty());
    // The prompt ends with the document's path, or with nothing after the line breaks when the
    // document is untitled.
    EXPECT_EQ(m_boxes[0].Text, QStringLiteral("Přejte si uložit změny v daném souboru \r\r") + (c.named ? path : QString()));
    EXPECT_EQ(m_boxes[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(m_boxes[0].Buttons, kYesNoCancel);
    // Ano alone does not prove a save: the last two cases answer Ano, but the save dialog is
    // cancelled or the save fails, and the window stays. Ne closes the window without saving. A
    // save took place just when Ano was answered and the window closed.
    const bool saved = c.answers.front() == mbYes && c.closes;
    // Searches for "zm", the start of the inserted "změna", because the letter after it is not
    // ASCII and its bytes depend on the file format. The letter in kLetter does not contain "zm".
    EXPECT_EQ(ReadFile(c.named ? path : target).contains("zm"), saved);
    // After Ne the window is closed but the document still counts as modified; the flag is cleared
    // by a save, not by closing.
    EXPECT_EQ(window.Editor().Modified(), !saved);
  }
}

TEST_F(MainWindow, NoPromptWhenNothingChanged) {
  TForm1 window;
  window.show();
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(MainWindow, NewOpenSaveAndSaveAsThroughDialogs) {
  const QString source = WriteFile(QStringLiteral("zdroj.rtf"), kLetter);
  const QString copy = PathOf(QStringLiteral("kopie.rtf"));
  const QString text = PathOf(QStringLiteral("prosty.txt"));
  TForm1 window;
  // Uložit on an untitled document: the dialog names it; cancelling changes nothing.
  window.Editor().InsertText(QStringLiteral("Nový text"));
  // An empty file name stands for a cancelled dialog.
  m_services.Answers = {QString()};
  Trigger(window, "mUlozit");
  EXPECT_TRUE(window.Editor().Modified());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor"));
  m_services.Answers = {text};
  Trigger(window, "mUlozit");
  // The cancelled dialog is logged too, so the accepted one is the second entry, at index 1.
  ASSERT_EQ(m_services.Asked.size(), 2u);
  EXPECT_EQ(m_services.Asked[1].Name, QStringLiteral("sdUlozit"));
  EXPECT_EQ(m_services.Asked[1].DefaultExt, QStringLiteral("1"));
  EXPECT_FALSE(window.Editor().Modified());
  // The .txt name gives plain text with one byte per character, here 0xFD for "ý". trimmed()
  // leaves a line end added by the export out of the comparison.
  EXPECT_EQ(ReadFile(text).trimmed(), QByteArray("Nov\xfd text"));

  // Nový on a modified document: Ano saves first, then the document is empty and untitled.
  window.Editor().InsertText(QStringLiteral(" dále"));
  // The document already has a name from the save above, so Ano needs no answer for a save dialog.
  m_answers = {mbYes};
  Trigger(window, "mNovy");
  ASSERT_EQ(m_boxes.size(), 1u);
  // This prompt has a question mark before the line breaks, while the one shown on closing has
  // none. The two texts are checked separately and are not interchangeable.
  EXPECT_EQ(m_boxes[0].Text, QStringLiteral("Přejte si uložit změny v daném souboru ?\r\r") + text);
  EXPECT_TRUE(ReadFile(text).contains("d\xe1le"));
  EXPECT_TRUE(window.DocumentPath().isEmpty());
  // The counts are brought up to date through the event loop, so the panel may still show the old
  // number until it has run.
  Settle(window);
  EXPECT_EQ(window.PanelText(0), QStringLiteral("Počet znaků: 0"));

  // Otevřít, then Uložit jako writes a second file and names the document after it.
  m_services.Answers = {source};
  Trigger(window, "mOtevrit");
  EXPECT_EQ(m_services.Asked.back().Name, QStringLiteral("OpenDialog1"));
  EXPECT_EQ(window.DocumentPath(), source);
  m_services.Answers = {copy};
  Trigger(window, "mUlozitJako");
  // The save dialog is offered the current path as its starting name.
  EXPECT_EQ(m_services.Asked.back().FileName, source);
  EXPECT_TRUE(ReadFile(copy).startsWith("{\\rtf"));
  EXPECT_EQ(window.DocumentPath(), copy);

  // Otevřít cancelled: nothing changes.
  m_services.Answers = {QString()};
  Trigger(window, "mOtevrit");
  EXPECT_EQ(window.DocumentPath(), copy);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - ( ") + copy + u')');
}

TEST_F(MainWindow, StornoInTheSavePromptStopsNewAndOpen) {
  const QString source = WriteFile(QStringLiteral("zdroj.rtf"), kLetter);
  TForm1 window;
  window.Editor().InsertText(QStringLiteral("rozepsáno"));
  // These three commands replace the document, so each has to stop at the prompt before it touches
  // the text.
  for (const char* command : {"mNovy", "mOtevrit", "JenProCteni"}) {
    SCOPED_TRACE(command);
    m_answers = {mbCancel};
    // This answer should stay unused. It is queued so that a command which ignored Storno would
    // really open the file and give the document a path, which the check below would catch.
    m_services.Answers = {source};
    Trigger(window, command);
    EXPECT_TRUE(window.Editor().Modified());
    EXPECT_TRUE(window.DocumentPath().isEmpty());
  }
  // Ano whose save is cancelled stops as well.
  m_answers = {mbYes};
  // The empty name cancels the save dialog. The second answer would serve the open dialog, which
  // must not be reached; if it were, the document would take the path of the source file.
  m_services.Answers = {QString(), source};
  Trigger(window, "mOtevrit");
  EXPECT_TRUE(window.Editor().Modified());
  EXPECT_TRUE(window.DocumentPath().isEmpty());
}

TEST_F(MainWindow, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  const QByteArray old = "stary obsah";
  const QString path = WriteFile(QStringLiteral("stary.neznamy"), old);
  const QString folderTarget = PathOf(QStringLiteral("chybi/slozka/a.rtf"));
  TForm1 window;
  window.Editor().InsertText(QStringLiteral("nový"));
  // Two different failures: a file that exists but whose extension cannot be saved to, and a path
  // inside a folder that does not exist.
  for (const QString& target : {path, folderTarget}) {
    SCOPED_TRACE(target.toStdString());
    m_boxes.clear();
    m_services.Answers = {target};
    Trigger(window, "mUlozitJako");
    EXPECT_TRUE(window.Editor().Modified());
    EXPECT_TRUE(window.DocumentPath().isEmpty());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(m_boxes[0].Text.contains(target));
  }
  // The old bytes have to survive, so a save must not empty the target before it is known to work.
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_FALSE(QFile::exists(folderTarget));
  // The listing also catches leftovers, such as a partly written or temporary file beside the
  // target.
  EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("stary.neznamy")}));
}

TEST_F(MainWindow, UnreadableFileLeavesTheWindowAsItWas) {
  const QString good = WriteFile(QStringLiteral("dobry.rtf"), kLetter);
  TForm1 window(good);
  window.Editor().InsertText(QStringLiteral(" a"));
  const QString caption = window.windowTitle();
  m_answers = {mbNo};
  m_services.Answers = {PathOf(QStringLiteral("neni.rtf"))};
  Trigger(window, "mOtevrit");
  // The first box is the question about saving, answered with Ne, and the second reports the
  // failed load.
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].Type, TMsgDlgType::mtError);
  EXPECT_TRUE(m_boxes[1].Text.contains(QStringLiteral("neni.rtf")));
  EXPECT_EQ(window.windowTitle(), caption);
  EXPECT_EQ(window.DocumentPath(), good);
  // Answering Ne does not give up the edits by itself: they are dropped once another document has
  // loaded, so a failed load leaves text, path, caption and flag as they were.
  EXPECT_TRUE(window.Editor().Modified());
}

TEST_F(MainWindow, FavouritesAreKeptAcrossARestart) {
  const QString a = WriteFile(QStringLiteral("oblibeny.rtf"), kLetter);
  const QString b = WriteFile(QStringLiteral("druhy.rtf"), kLetter);
  {
    TForm1 window;
    window.show();
    // The same file is added twice on purpose: the list keeps duplicates and the order in which
    // entries were added.
    m_services.Answers = {a, a, b};
    Trigger(window, "Button3");
    Trigger(window, "Button3");
    Trigger(window, "Button3");
    EXPECT_EQ(window.Favourites(), QStringList({a, a, b}));
    // With no row selected, removing and opening both leave the list and the document alone.
    Trigger(window, "bsmazat");  // nothing selected
    Trigger(window, "Button4");
    EXPECT_EQ(window.Favourites().size(), 3);
    EXPECT_TRUE(window.DocumentPath().isEmpty());
    EXPECT_TRUE(window.close());
  }
  // The first window has been closed and destroyed at the end of the block above, so this one can
  // know the list only from what was stored.
  TForm1 again;
  EXPECT_EQ(again.Favourites(), QStringList({a, a, b}));
  auto* list = again.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  ASSERT_NE(list, nullptr);
  list->setCurrentRow(2);
  Trigger(again, "Button4");
  EXPECT_EQ(again.windowTitle(), QStringLiteral("ZANT Editor - ( ") + b + QStringLiteral(" )"));
  EXPECT_EQ(again.DocumentPath(), b);
  // Removal goes by row, not by path: taking row 0 out of {a, a, b} leaves {a, b}, with the second
  // copy of the same path still there.
  list->setCurrentRow(0);
  Trigger(again, "bsmazat");
  EXPECT_EQ(again.Favourites(), QStringList({a, b}));
}

TEST_F(MainWindow, FavouriteThatCannotBeOpenedAfterChanges) {
  TForm1 window;
  auto* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  // Nothing exists at this path. Adding a favourite does not check the file; the failure shows
  // when the entry is opened.
  m_services.Answers = {PathOf(QStringLiteral("zmizel.rtf"))};
  Trigger(window, "Button3");
  list->setCurrentRow(0);
  window.Editor().InsertText(QStringLiteral("text"));
  m_answers = {mbNo};
  Trigger(window, "Button4");
  // The question about saving comes first, then the warning. A favourite that fails to open has
  // its own fixed text and a warning type, unlike the error box with the path that mOtevrit shows.
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].Text, QStringLiteral("Nepodařilo se otevřít zvolený dokument"));
  EXPECT_EQ(m_boxes[1].Type, TMsgDlgType::mtWarning);
  EXPECT_TRUE(window.Editor().Modified());
}

TEST_F(MainWindow, AutosaveSavesOnlyANamedModifiedDocument) {
  const QString path = WriteFile(QStringLiteral("auto.txt"), "puvodni");
  {
    TForm1 untitled;
    untitled.Editor().InsertText(QStringLiteral("nepojmenovaný"));
    // Calls the timer's handler directly, so the test does not have to wait for the interval to
    // run out.
    untitled.tUkladaniTimer();
    EXPECT_TRUE(m_services.Asked.empty());
    EXPECT_TRUE(untitled.Editor().Modified());
    untitled.Editor().SetModified(false);
  }
  TForm1 window(path);
  // With the file gone, a write is easy to see: it must still be missing after the first call and
  // be back after the second.
  QFile::remove(path);
  window.tUkladaniTimer();  // not modified: nothing written
  EXPECT_FALSE(QFile::exists(path));
  window.Editor().InsertText(QStringLiteral(" a nový"));
  window.tUkladaniTimer();
  EXPECT_TRUE(ReadFile(path).contains("puvodni"));
  // The search stops before "ý", whose byte depends on the encoding of the text file.
  EXPECT_TRUE(ReadFile(path).contains(" a nov"));
  EXPECT_FALSE(window.Editor().Modified());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - (") + path + u')');
  // Zero minutes switches autosave off rather than making the timer fire without pause.
  window.SetAutosaveMinutes(0);
  EXPECT_FALSE(window.AutosaveTimer().isActive());
}

TEST_F(MainWindow, GeometryAndPanesAreRestoredOnTheNextStart) {
  {
    TForm1 window;
    // A first start is maximized, and the size set below would not be kept as the normal size in
    // that state.
    window.setWindowState(Qt::WindowNoState);
    window.show();
    window.resize(700, 500);
    Trigger(window, "mpomocnik");  // hides the assistant pane
    Trigger(window, "Skrt1");      // hides the status bar
    // Hidden directly rather than through a command, so this checks that the toolbar's own state
    // is stored.
    window.findChild<QToolBar*>(QStringLiteral("ohrani"))->hide();
    EXPECT_TRUE(window.close());
  }
  TForm1 again;
  EXPECT_EQ(again.size(), QSize(700, 500));
  EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);
  EXPECT_FALSE(again.Action("mpomocnik")->isChecked());
  // This window is never shown, so isVisible() would be false for all its children. isHidden()
  // tells apart those that were hidden themselves.
  EXPECT_TRUE(again.findChild<QTabWidget*>(QStringLiteral("pcpomocnik"))->isHidden());
  EXPECT_FALSE(again.Action("mStatusBar")->isChecked());
  EXPECT_TRUE(again.statusBar()->isHidden());
  EXPECT_TRUE(again.findChild<QToolBar*>(QStringLiteral("ohrani"))->isHidden());
  // A toolbar left alone in the first window, to show that the restore does not simply hide them
  // all.
  EXPECT_FALSE(again.findChild<QToolBar*>(QStringLiteral("tbtabulka"))->isHidden());
}

TEST_F(MainWindow, FirstStartIsMaximized) {
  TForm1 window;
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindow, TrayOrMinimise) {
  TForm1 window;
  window.show();
  // The flag is looked at when the command runs, not when the window is built: the same window
  // minimises without a tray and hides with one.
  m_services.Tray = false;
  Trigger(window, "mikona");
  EXPECT_TRUE(window.isMinimized());
  window.showNormal();
  m_services.Tray = true;
  Trigger(window, "mikona");
  EXPECT_FALSE(window.isVisible());
  Trigger(window, "kjhg1");
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindow, HintGoesToTheLastPanel) {
  TForm1 window;
  // A hint may hold a short and a long text divided by "|". The panel takes the part after the
  // bar, and the whole text when there is no bar, as in the second event.
  QStatusTipEvent tip(QStringLiteral("krátká|Dlouhá nápověda"));
  QCoreApplication::sendEvent(&window, &tip);
  EXPECT_EQ(window.PanelText(4), QStringLiteral("Dlouhá nápověda"));
  QStatusTipEvent plain(QStringLiteral("Uložit"));
  QCoreApplication::sendEvent(&window, &plain);
  EXPECT_EQ(window.PanelText(4), QStringLiteral("Uložit"));
  // Moving the mouse over the status bar empties the hint.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // Sent straight to the status bar, because Qt delivers real moves without a pressed button just
  // to widgets that track the mouse.
  QCoreApplication::sendEvent(window.statusBar(), &move);
  EXPECT_TRUE(window.PanelText(4).isEmpty());
}

// The command table: names, captions and shortcuts as the window shows them, no ambiguous shortcut, and
// commands that are not there yet disabled with a hint that says so.
TEST_F(MainWindow, CommandTable) {
  TForm1 window;
  std::set<QString> shortcuts;
  for (const TCommandRow& row : CommandTable()) {
    SCOPED_TRACE(row.Name);
    QAction* action = window.Action(row.Name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8(row.Caption));
    if (row.Shortcut != nullptr) {
      // insert() reports false in its second member when the shortcut is already in the set, which
      // would make it ambiguous in the window.
      EXPECT_TRUE(shortcuts.insert(action->shortcut().toString()).second) << "shortcut used twice";
    }
    if (row.Flags & kLater) {
      EXPECT_FALSE(action->isEnabled());
      EXPECT_TRUE(action->toolTip().endsWith(QString::fromUtf8(kLaterHint)));
    }
  }
  // The loop above compares the window with the table, so a slip in the table itself would pass.
  // These values are written out a second time to catch that, including the blank after "Tisk",
  // the double blank in "S určitými  parametry" and the spelling "Kurizíva". An empty shortcut
  // means the command has none.
  const struct {
    const char* name;
    const char* caption;
    const char* shortcut;
  } expected[] = {
      {"mNovy", "Nový", "Ctrl+N"},         {"mOtevrit", "Otevřít", "Ctrl+O"},
      {"mUlozit", "Uložit", "Ctrl+S"},     {"mTisk", "Tisk ", "Ctrl+P"},
      {"mKonec", "Zavřít", "Esc"},         {"mikona", "Minimalizace do ikony", "F10"},
      {"Tucne", "Tučně", "Ctrl+B"},        {"Kurziva", "Kurizíva", "Ctrl+I"},
      {"mpomocnik", "Pomocník", "Ctrl+F1"}, {"mDatumCas", "Datum a čas", "Ctrl+Alt+D"},
      {"Suritmiparametry1", "S určitými  parametry", ""}, {"kjhg1", "Pokračovat s ZANT Editorem", "F11"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(window.Action(e.name)->text(), QString::fromUtf8(e.caption));
    EXPECT_EQ(window.Action(e.name)->shortcut().toString(), QString::fromLatin1(e.shortcut));
  }
  EXPECT_EQ(window.Action("Kurziva")->toolTip().left(7), QStringLiteral("kurzíva"));
  // "Uložit označený text" waits for a selection.
  EXPECT_FALSE(window.Action("mOznacenyText")->isEnabled());
}

// The horizontal ruler stands over the whole row of the vertical ruler, the editor and the assistant pane; the
// ruler command shows and hides the horizontal one.
TEST_F(MainWindow, RulersAroundTheEditorRow) {
  TForm1 window;
  window.resize(1000, 700);
  window.show();
  // The widgets get their final places when the layout events have run, so measuring before this
  // would give wrong rectangles.
  QCoreApplication::processEvents();
  auto* ruler = window.findChild<QWidget*>(QStringLiteral("WPRuler1"));
  auto* vertical = window.findChild<QWidget*>(QStringLiteral("WPVertRuler1"));
  auto* editor = window.findChild<QWidget*>(QStringLiteral("richedit1"));
  auto* pane = window.findChild<QWidget*>(QStringLiteral("pcpomocnik"));
  ASSERT_TRUE(ruler != nullptr && vertical != nullptr && editor != nullptr && pane != nullptr);
  // The widgets may have different parents, so their positions are brought into the window's
  // coordinates before they are compared. QRect::bottom() and right() name the last pixel inside:
  // a ruler 26 high starting at 60 ends at 85, and a neighbour directly below starts at 86.
  const auto rect = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
  EXPECT_LE(rect(ruler).bottom(), rect(vertical).top());
  EXPECT_LE(rect(ruler).bottom(), rect(pane).top());
  EXPECT_LE(rect(ruler).left(), rect(vertical).left());
  EXPECT_GE(rect(ruler).right(), rect(pane).right());
  EXPECT_LE(rect(vertical).right(), rect(editor).left());
  EXPECT_EQ(ruler->height(), 26);
  window.Action("mPravitko")->setChecked(false);
  EXPECT_TRUE(ruler->isHidden());
  EXPECT_TRUE(vertical->isVisible());
  window.Action("mPravitko")->setChecked(true);
  EXPECT_TRUE(ruler->isVisible());
}

TEST_F(MainWindow, MenusToolbarsAndPanes) {
  TForm1 window;
  QStringList menus;
  for (QAction* action : window.menuBar()->actions()) menus << action->text();
  EXPECT_EQ(menus, QStringList({"Soubor", "Úpravy", "Hledat", "Zobrazení", "Vložit", "Formát", "Tabulka", "Nástroje"}));
  // The help menu is not among the menus above; it has a menu bar of its own in the right corner.
  auto* help = qobject_cast<QMenuBar*>(window.menuBar()->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->actions().value(0)->text(), QStringLiteral("Nápověda"));

  QStringList bars;
  for (QToolBar* bar : window.findChildren<QToolBar*>()) bars << bar->objectName() + u'=' + bar->windowTitle();
  // findChildren() gives no order worth relying on. The sort puts capitals before small letters,
  // which is why ToolBarStandart comes first.
  bars.sort();
  EXPECT_EQ(bars, QStringList({"ToolBarStandart=Standartní", "mToolBarFormat=Formát", "ohrani=Ohraničení",
                               "tbtabulka=Tabulka"}));
  // Every button has a picture, from the theme or our own.
  for (QToolBar* bar : window.findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      // Separators and embedded widgets are not buttons and need no icon.
      if (action->isSeparator() || qobject_cast<QWidgetAction*>(action) != nullptr) continue;
      SCOPED_TRACE(action->objectName().toStdString());
      EXPECT_FALSE(action->icon().pixmap(22, 22).isNull());
    }
  }
  auto* pane = window.findChild<QTabWidget*>(QStringLiteral("pcpomocnik"));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->tabText(0), QStringLiteral("Oblíbené"));
  EXPECT_EQ(pane->tabText(1), QStringLiteral("Rychlý náhled"));
  EXPECT_EQ(pane->currentIndex(), 1);
  EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("richedit1")), nullptr);
  EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("WPPreview1")), nullptr);
  // The status bar menu hides the bar and unticks its view command.
  window.show();
  Trigger(window, "Skrt1");
  EXPECT_TRUE(window.statusBar()->isHidden());
  EXPECT_FALSE(window.Action("mStatusBar")->isChecked());
  Trigger(window, "mStatusBar");
  EXPECT_TRUE(window.statusBar()->isVisible());
}

// "Uložit označený text" waits for a selection and writes only the selected text through a save dialog.
TEST_F(MainWindow, SaveSelectedText) {
  const QString source = WriteFile(QStringLiteral("vyber.rtf"), kLetter);
  const QString part = PathOf(QStringLiteral("cast.txt"));
  TForm1 window(source);
  EXPECT_FALSE(window.Action("mOznacenyText")->isEnabled());
  // The selection calls belong to the rich text control, not to the general document interface.
  // The cast is not checked at run time and relies on the window holding a TRichTextDocument.
  auto& editor = static_cast<TRichTextDocument&>(window.Editor()).RichText();
  editor.SetSelectionStart(0);
  editor.SetSelectionLength(5);
  // The command is enabled in response to the selection change by way of the event loop, not
  // within the call that sets the selection.
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.Action("mOznacenyText")->isEnabled());
  m_services.Answers = {part};
  Trigger(window, "mOznacenyText");
  EXPECT_EQ(m_services.Asked.back().Name, QStringLiteral("odOznaceny"));
  EXPECT_EQ(ReadFile(part).trimmed(), QByteArray("Dobr\xfd"));
  // Writing out a part is an export: the document keeps its own path and its unmodified state.
  EXPECT_EQ(window.DocumentPath(), source);
  EXPECT_FALSE(window.Editor().Modified());
}

// The autosave interval comes from the settings file when the settings window has stored one.
TEST_F(MainWindow, AutosaveIntervalFromTheSettings) {
  const QString settings = SettingsFilePath(QStringLiteral("nastav.dat"));
  struct Case {
    const char* name;
    const char* stored;  // null: no file
    int interval;        // 0: autosave off
  };
  // The default is written as ten minutes here instead of using kDefaultAutosaveMinutes, so a
  // change of that constant shows up as a failure.
  const Case cases[] = {{"no settings file", nullptr, 10 * 60000}, {"one minute", "1", 60000}, {"switched off", "0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(settings);
    if (c.stored != nullptr) {
      TIniFile ini(settings);
      ini.WriteString(QStringLiteral("nastaveni"), QStringLiteral("UkladaniCas"), QString::fromLatin1(c.stored));
      ASSERT_TRUE(ini.UpdateFile());
    }
    // Built after the file is written, because the interval is checked straight after
    // construction.
    TForm1 window;
    EXPECT_EQ(window.AutosaveTimer().isActive(), c.interval > 0);
    if (c.interval > 0) {
      EXPECT_EQ(window.AutosaveTimer().interval(), c.interval);
    }
  }
  QFile::remove(settings);
}

// Closing from the tray menu while the window is hidden still asks about unsaved changes.
TEST_F(MainWindow, TrayKonecAsksBeforeClosingAHiddenWindow) {
  TForm1 window;
  window.show();
  window.Editor().InsertText(QStringLiteral("neuloženo"));
  m_services.Tray = true;
  Trigger(window, "mikona");
  // The rest makes sense only for a hidden window, so the test stops here if hiding did not work.
  ASSERT_FALSE(window.isVisible());
  m_answers = {mbCancel};
  Trigger(window, "Ukonit1");
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].Text.startsWith(QStringLiteral("Přejte si uložit změny v daném souboru")));
  EXPECT_TRUE(window.Editor().Modified());
  // Bringing the window back shows that the refused close left it alive with its text.
  Trigger(window, "kjhg1");
  EXPECT_TRUE(window.isVisible());
}

// A click on a page of the quick preview shows that page in the editor.
TEST_F(MainWindow, PreviewClickShowsThePage) {
  QByteArray pages = "{\\rtf1\\ansi ";
  // Each text is followed by a page break, so an empty page may come after the third. That is why
  // the checks ask for at least three pages.
  for (int i = 1; i <= 3; ++i) pages += "Strana " + QByteArray::number(i) + "\\page ";
  pages += "}";
  TForm1 window(WriteFile(QStringLiteral("strany.rtf"), pages));
  window.setWindowState(Qt::WindowNoState);
  window.resize(1000, 800);
  window.show();
  auto* preview = window.findChild<TWPPreview*>(QStringLiteral("WPPreview1"));
  ASSERT_NE(preview, nullptr);
  auto& editor = static_cast<TRichTextDocument&>(window.Editor()).RichText();
  // Waits for the pages and also for a pending refresh, since a later refresh could move the pages
  // between working out the point and clicking it. At most 200 passes are made; the ASSERT after
  // the loop reports a preview that never got ready.
  for (int i = 0; i < 200 && (preview->Core().Arrangement().Pages().size() < 3 || preview->RefreshPending()); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  const auto& shown = preview->Core().Arrangement().Pages();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(editor.Core().PageNumber(), 0);
  const TWPRect& third = shown[2].Rect;
  // Scrolls so that the third page starts ten pixels below the upper edge. Page rectangles are in
  // document coordinates, so the scroll position is subtracted to get a point in the viewport.
  // With a page from 900 to 1300 the scroll is 890 and the click lands at 1100 - 890 = 210. The
  // positions are read back, in case the request was limited.
  preview->Core().SetScrollY(std::max(0, third.Top - 10));
  const QPoint at((third.Left + third.Right) / 2 - preview->Core().ScrollX(),
                  (third.Top + third.Bottom) / 2 - preview->Core().ScrollY());
  ASSERT_TRUE(preview->viewport()->rect().contains(at));
  // The click goes to the viewport, which is the widget that receives mouse events in a scroll
  // area.
  QTest::mouseClick(preview->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QCoreApplication::processEvents();
  // Page numbers start at 0, so the third page is 2.
  EXPECT_EQ(editor.Core().PageNumber(), 2);
}

// A document opened for reading only takes no typing and is never autosaved.
TEST_F(MainWindow, ReadOnlyDocumentIsNotChangedOrAutosaved) {
  const QString path = WriteFile(QStringLiteral("cteni.rtf"), kLetter);
  const QByteArray before = ReadFile(path);
  TForm1 window;
  m_services.Answers = {path};
  Trigger(window, "JenProCteni");
  window.Editor().InsertText(QStringLiteral("zásah"));
  EXPECT_FALSE(window.Editor().Modified());
  // Sets the flag by force: the document now has a name and counts as modified, so being read-only
  // is the one thing left to keep autosave from writing.
  window.Editor().SetModified(true);
  window.tUkladaniTimer();
  EXPECT_EQ(ReadFile(path), before);
  // A new document can be written in again.
  m_answers = {mbNo};
  Trigger(window, "mNovy");
  EXPECT_FALSE(window.Editor().Readonly());
  window.Editor().InsertText(QStringLiteral("nový"));
  EXPECT_TRUE(window.Editor().Modified());
}

// The editor's own dialogs and messages go through the shell's services and the program's message box.
TEST_F(MainWindow, EditorDialogsGoThroughTheShell) {
  const QString path = WriteFile(QStringLiteral("editor.rtf"), kLetter);
  TForm1 window;
  auto& editor = static_cast<TRichTextDocument&>(window.Editor()).RichText();
  ASSERT_NE(editor.Dialogs(), nullptr);
  m_services.Answers = {path};
  // Called on the editor itself, not through a window command, so the answer can reach it just
  // through the dialog object the shell has installed.
  EXPECT_TRUE(editor.LoadWithDialog());
  ASSERT_FALSE(m_services.Asked.empty());
  EXPECT_EQ(m_services.Asked.back().Name, QStringLiteral("LoadWithDialog"));
  EXPECT_EQ(editor.LastFileName(), path);
  editor.Dialogs()->ShowMessage(u"", u"Text not found");
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(m_boxes[0].Buttons, unsigned(mbOK));
}

// The character count is the length of the document's Unicode text export, for every corpus document.
TEST_F(MainWindow, CharacterCountIsTheLengthOfTheUnicodeExport) {
  const QDir corpus(QDir(QStringLiteral(ZANT_SHARED_DIR)).filePath(QStringLiteral("corpus/lo-rtf")));
  const QStringList files = corpus.entryList({QStringLiteral("*.rtf")}, QDir::Files);
  // Without files the loop would check nothing and pass, so the test is reported as skipped
  // instead.
  if (files.isEmpty()) GTEST_SKIP() << "no corpus beside the repository";
  TForm1 window;
  auto& editor = static_cast<TRichTextDocument&>(window.Editor()).RichText();
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    m_services.Answers = {corpus.filePath(name)};
    Trigger(window, "mOtevrit");
    // The count for the file just opened has to finish first, or the number of the previous
    // document could be compared.
    Settle(window);
    const std::string unicode = editor.SaveToString("UNICODE");
    // The export uses two bytes per unit, so a count of 16 corresponds to 32 bytes.
    EXPECT_EQ(window.Counts().Characters, static_cast<int64_t>(unicode.size() / 2));
  }
}
