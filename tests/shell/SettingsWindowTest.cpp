// The settings window "Možnosti" offscreen: its pages and controls, Storno cancelling everything changed in
// it, OK and Pouzit applying to the main window, and pictures of every page (this test also runs at 150 %).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include "FileTypeRegistration.h"
#include "WPPreviewDlg.h"
#include "IniFile.h"
#include "SettingsCommands.h"
#include "SettingsStore.h"
#include "ShellTestSupport.h"
#include "ToolCommands.h"
#include "WPDialogHook.h"
#include "WPRichText.h"
#include "WPRuler.h"
#include "mainForm.h"
#include "nastav.h"
#include "registrace.h"

namespace zant {
namespace {

using test::TShellTest;

// Drives the settings window Tnastaveni, first alone with a host that records its calls, then
// opened from a real TForm1. The window edits m_logic in place, while the host callbacks collect
// what it applies, stores and announces, and the tests compare the two. Execute hands the dialog
// to the function given to SetDialogHook, which clicks in place of a user, so the hook must be set
// before Execute or before the menu action is triggered. The derived fixture closes and reopens
// the main window over the same files to check what the next start reads.
class SettingsWindow : public TShellTest {
 protected:
  void SetUp() override {
    TShellTest::SetUp();
    // The main window reads stored settings when it starts, so files left by an earlier test would
    // change its first state.
    for (const char* name : {"nastav.dat", "nastaveni.dat", "editor.dat"}) QFile::remove(SettingsFilePath(name));
    // All the registration paths lie in the test's own folder, which keeps the user's real desktop
    // entries out of it.
    m_paths.DataHome = PathOf("data");
    m_paths.ConfigHome = PathOf("config");
    m_paths.Desktop = PathOf("Plocha");
    m_paths.Program = PathOf("ZANTEditor");
    m_paths.StateFile = PathOf("registrace.dat");
    m_registration = std::make_unique<TFileTypeRegistration>(m_paths);
    // No outside tool is started and each call reports failure, so the registration tests pass
    // without such tools.
    m_registration->RunTool = [](const QString&, const QStringList&) { return false; };
    Tnastaveni::THost host;
    // Values is copied at the moment of the call, so a later Storno cannot alter the record.
    host.Apply = [this](const TSettingsLogic& logic) { m_applied.push_back(logic.Values); };
    host.SetAutosave = [this](int ms) { m_intervals.push_back(ms); };
    host.ChooseColour = [](const QColor&) { return QColor(255, 0, 0); };
    host.ChooseTemplate = [] { return QStringLiteral("/tmp/šablona.rtf"); };
    host.Inform = [this](const QString& text) { m_informed << text; };
    // The "!" tells warnings from plain messages in the shared list.
    host.Warn = [this](const QString& text) { m_informed << "!" + text; };
    host.Store = [this](const TSettingsLogic& logic) { m_stored.push_back(logic.Values); };
    m_dialog = std::make_unique<Tnastaveni>(m_logic, *m_registration, host);
  }
  void TearDown() override {
    // The hooks set by the tests can capture the fixture and must not outlive it.
    SetDialogHook({});
    // The window goes while the fake services and the message hook are still installed; the base
    // TearDown removes them.
    m_dialog.reset();
    TShellTest::TearDown();
  }

  // Changes every control of every page.
  void ChangeEverything() {
    Tnastaveni& d = *m_dialog;
    // A click toggles, so each box ends up opposite to its starting state; cbclose, for example,
    // goes from on to off.
    for (QCheckBox* box : {d.cbkontrola, d.cbHraniceTextu, d.cbclose, d.cbstred, d.cbChranene, d.cbskryte, d.CheckBox1,
                           d.CheckBox2, d.cbNahledStred, d.cbEditaceTextu})
      box->click();
    // These clicks depend on the boxes above: CheckBox2 enables Button5 and BitBtn1, and click()
    // on a disabled button does nothing. Button5 then fetches a template path and BitBtn1 adds it
    // to the list, so their order matters too.
    for (QPushButton* b : {d.bpStatusbar, d.bPPozadi, d.bPPravitko, d.Button5, d.BitBtn1}) b->click();
    d.seUlozit->setValue(1);
    d.htikona->setKeySequence(QKeySequence("Ctrl+F9"));
    d.cbdatum->setCurrentIndex(3);
  }

  TRegistrationPaths m_paths;
  std::unique_ptr<TFileTypeRegistration> m_registration;
  TSettingsLogic m_logic;
  std::unique_ptr<Tnastaveni> m_dialog;
  std::vector<TSettingValues> m_applied, m_stored;
  std::vector<int> m_intervals;
  QStringList m_informed;
};

TEST_F(SettingsWindow, StartsWithTheDefaultsOfThePagesOnTheTemplatePage) {
  Tnastaveni& d = *m_dialog;
  EXPECT_EQ(d.windowTitle(), "Možnosti");
  EXPECT_EQ(d.PageControl1->currentIndex(), Tnastaveni::pgSablony);
  EXPECT_FALSE(d.cbkontrola->isChecked());
  EXPECT_FALSE(d.cbHraniceTextu->isChecked());
  EXPECT_TRUE(d.cbclose->isChecked() && d.cbstred->isChecked() && d.cbChranene->isChecked() && d.cbskryte->isChecked());
  EXPECT_FALSE(d.CheckBox1->isChecked());
  EXPECT_EQ(d.cbclose->text(), "Zavřít program na \"ESC\"");
  // The template controls stay disabled until CheckBox2 switches templates on.
  for (QWidget* w : std::initializer_list<QWidget*>{d.Label24, d.ComboBox1, d.Button5, d.BitBtn1, d.BitBtn2})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(d.seUlozit->value(), 10);
  EXPECT_EQ(d.htikona->keySequence(), QKeySequence(Qt::Key_F10));
  EXPECT_EQ(d.cbdatum->currentText(), "yyyy-mm-dd hh:nn:ss");
  ASSERT_EQ(d.cbdatum->count(), 12);
  EXPECT_EQ(d.cbdatum->itemText(2), "yyyy \"year\" mm \"month\" dd \"day\"");
  EXPECT_EQ(d.cbdatum->itemText(11), "mmmm, d, yyyy");
  EXPECT_TRUE(d.cbNahledStred->isChecked());
  EXPECT_FALSE(d.cbEditaceTextu->isChecked());
  // Selecting a row of the tree is what turns the page.
  d.TreeView1->setCurrentItem(d.TreeView1->topLevelItem(1));
  EXPECT_EQ(d.PageControl1->currentIndex(), Tnastaveni::pgBarvy);
  EXPECT_EQ(d.TreeView1->topLevelItem(4)->text(0), "Registrace přípon");
}

TEST_F(SettingsWindow, StornoCancelsEverythingChangedInTheWindow) {
  // A full copy is needed because the window changes m_logic directly.
  const TSettingsLogic before = m_logic;
  SetDialogHook([this](QDialog&) {
    ChangeEverything();
    // Shows that the clicks reached the logic; without this, the test would also pass if nothing
    // had been changed.
    EXPECT_TRUE(m_logic.Colours.StatusTouched);
    m_dialog->bstorno->click();
    return false;
  });
  m_dialog->Execute();
  EXPECT_TRUE(m_applied.empty());
  EXPECT_EQ(m_logic.Values, before.Values);
  EXPECT_EQ(m_logic.Colours, before.Colours);
  EXPECT_EQ(m_logic.DateFormat, before.DateFormat);
  EXPECT_EQ(m_logic.NahledStred, before.NahledStred);
  // The autosave interval changed at once and went back.
  ASSERT_FALSE(m_intervals.empty());
  // Setting the spin box to 1 minute reports 60000 ms at once, and Storno reports the old 10
  // minutes as 600000 ms.
  EXPECT_EQ(m_intervals.front(), 60000);
  EXPECT_EQ(m_intervals.back(), 600000);
  // Closing wrote the values as they were; the controls show them again.
  ASSERT_EQ(m_stored.size(), 1u);
  // Closing stores the values after a cancel as well, so there is one record and it must equal the
  // state before the changes.
  EXPECT_EQ(m_stored[0], before.Values);
  EXPECT_TRUE(m_dialog->cbstred->isChecked());
  EXPECT_EQ(m_dialog->seUlozit->value(), 10);
}

TEST_F(SettingsWindow, EscCancelsAndEnterConfirms) {
  SetDialogHook([this](QDialog&) {
    m_dialog->cbstred->click();
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    return false;
  });
  m_dialog->Execute();
  EXPECT_TRUE(m_applied.empty());
  EXPECT_TRUE(m_logic.Values.Bool(setting::kStred));
  // The same dialog runs a second time. The cancel has put cbstred back on, so this click switches
  // it off again.
  SetDialogHook([this](QDialog&) {
    m_dialog->cbstred->click();
    // Enter is sent to a check box, not to the OK button, so it has to confirm from wherever the
    // focus is.
    QTest::keyClick(m_dialog->cbstred, Qt::Key_Return);
    // The result is read from the dialog, so it is true only if the key press really accepted it.
    return m_dialog->result() == QDialog::Accepted;
  });
  m_dialog->Execute();
  ASSERT_EQ(m_applied.size(), 1u);
  EXPECT_FALSE(m_logic.Values.Bool(setting::kStred));
}

// Pouzit moves the point that Storno returns to: cbstred, changed before it, stays off, while
// cbskryte, changed after it, goes back on.
TEST_F(SettingsWindow, PouzitAppliesAndStornoThenKeepsWhatWasApplied) {
  SetDialogHook([this](QDialog&) {
    m_dialog->cbstred->click();
    m_dialog->tpouzit->click();
    m_dialog->cbskryte->click();
    m_dialog->bstorno->click();
    return false;
  });
  m_dialog->Execute();
  // One record means that Storno did not apply a second time.
  ASSERT_EQ(m_applied.size(), 1u);
  EXPECT_FALSE(m_applied[0].Bool(setting::kStred));
  EXPECT_FALSE(m_logic.Values.Bool(setting::kStred));
  EXPECT_TRUE(m_logic.Values.Bool(setting::kSkryte));
}

TEST_F(SettingsWindow, OkAppliesOnceAndCloses) {
  SetDialogHook([this](QDialog&) {
    ChangeEverything();
    m_dialog->Button1->click();
    EXPECT_FALSE(m_dialog->isVisible());
    return true;
  });
  m_dialog->Execute();
  ASSERT_EQ(m_applied.size(), 1u);
  const TSettingValues& v = m_logic.Values;
  EXPECT_TRUE(v.Bool(setting::kKontrolaVerze));
  EXPECT_FALSE(v.Bool(setting::kClose));
  EXPECT_TRUE(v.Bool(setting::kUvod));
  EXPECT_EQ(v.Int(setting::kUkladaniCas), 1);
  EXPECT_EQ(v.Text(setting::kIkona), "Ctrl+F9");
  // The path went from ChooseTemplate into the text and from there, through BitBtn1, into the
  // list.
  EXPECT_EQ(v.List(setting::kSablony), std::vector<std::string>{"/tmp/šablona.rtf"});
  EXPECT_EQ(m_logic.DateFormat, "yyyy \"year\" mm \"month\" dd \"day\" ddd");
  EXPECT_EQ(m_logic.Colours.Desktop, ColourValue(Qt::red));
  ASSERT_EQ(m_stored.size(), 1u);
  EXPECT_EQ(m_stored[0], v);
}

// Works on the controls directly, without Execute, since nothing here depends on closing the
// window.
TEST_F(SettingsWindow, TemplatesAndColourResets) {
  Tnastaveni& d = *m_dialog;
  d.CheckBox2->click();
  for (QWidget* w : std::initializer_list<QWidget*>{d.Label24, d.ComboBox1, d.Button5, d.BitBtn1, d.BitBtn2})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  // Button5 only fills in the text of the combo box. BitBtn1 turns that text into an entry and
  // clears it, which gives a count of 1 beside an empty text.
  d.Button5->click();
  EXPECT_EQ(d.ComboBox1->currentText(), "/tmp/šablona.rtf");
  d.BitBtn1->click();
  EXPECT_EQ(d.ComboBox1->count(), 1);
  EXPECT_EQ(d.ComboBox1->currentText(), "");
  // BitBtn2 deletes the selected entry, so one has to be selected first.
  d.ComboBox1->setCurrentIndex(0);
  d.BitBtn2->click();
  EXPECT_EQ(d.ComboBox1->count(), 0);
  d.CheckBox2->click();
  EXPECT_FALSE(d.ComboBox1->isEnabled());

  d.bpStatusbar->click();
  EXPECT_EQ(d.pStatusBar->palette().color(QPalette::Window), QColor(Qt::red));
  d.Button42->click();
  // Compared as colour numbers, because == on QColor also compares the colour model and alpha.
  EXPECT_EQ(ColourValue(d.pStatusBar->palette().color(QPalette::Window)), ColourValue(Tnastaveni::ButtonFace()));
  d.Button43->click();
  EXPECT_EQ(ColourValue(d.pPozadi->palette().color(QPalette::Window)), ColourValue(Tnastaveni::ButtonShadow()));
  // The ruler is made red first, so that the reset to white is a visible change.
  d.bPPravitko->click();
  d.Button44->click();
  EXPECT_EQ(d.pPravitko->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(SettingsWindow, RegistrationButtonsRegisterAndTell) {
  Tnastaveni& d = *m_dialog;
  ASSERT_EQ(d.RegistrationButtons.size(), 13u);
  EXPECT_EQ(d.RegistrationButtons[1]->text(), "Otevírat soubory typu *.zant");
  d.RegistrationButtons[1]->click();
  EXPECT_TRUE(m_registration->Registered(".zant"));
  // Button 6 undoes what button 1 did for the same file type.
  d.RegistrationButtons[6]->click();
  EXPECT_FALSE(m_registration->Registered(".zant"));
  EXPECT_EQ(m_informed, QStringList({"Automaticky otevírám soubory typu *.ZANT",
                                     "Zrušeno automaticky otevírání souborů typu *.zant"}));
  // Cancelling the only registration must leave no list file behind, not even an empty one.
  EXPECT_FALSE(QFile::exists(PathOf("config/mimeapps.list")));
  d.RegistrationButtons[10]->click();
  EXPECT_EQ(m_informed.back(), "Zástupce na Ploše byl úspěšně vytvořen");
}

// Checks that a window at its natural size cuts nothing off, then saves a picture of it. The
// checks are EXPECTs, so the picture is still saved when one of them fails.
void Keep(QWidget& widget, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  widget.adjustSize();
  if (widget.layout() != nullptr) {
    EXPECT_GE(widget.width(), widget.layout()->minimumSize().width());
    EXPECT_GE(widget.height(), widget.layout()->minimumSize().height());
  }
  // Every visible button shows its whole caption.
  for (QPushButton* button : widget.findChildren<QPushButton*>()) {
    // Buttons on the pages not shown are skipped, since their size says nothing about this
    // picture.
    if (!button->isVisibleTo(&widget)) continue;
    EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
  }
  QDir().mkpath(ZANT_ARTEFACT_DIR);
  // The suffix lets a run at another scale save its pictures beside the normal ones; it is empty
  // when the variable is not set.
  const QString suffix = qEnvironmentVariable("ZANT_PICTURE_SUFFIX");
  EXPECT_TRUE(widget.grab().save(QString(ZANT_ARTEFACT_DIR) + "/" + name + suffix + ".png"));
}

TEST_F(SettingsWindow, PicturesOfEveryPage) {
  const char* const names[] = {"zakladni", "barvy", "sablony", "rozsireni", "registrace", "tisk"};
  m_dialog->show();
  // The page number also indexes names, so a new page needs a new name and a higher bound.
  for (int page = 0; page < 6; ++page) {
    m_dialog->TreeView1Click(page);
    Keep(*m_dialog, QStringLiteral("nastaveni-%1-%2").arg(page).arg(names[page]));
  }
  m_dialog->hide();
  Treg reg(*m_registration, {});
  reg.eTyp->setText("PDF");
  reg.show();
  Keep(reg, "registrace-vlastni");
}

// The window's own settings on the real main window.
class SettingsOnTheMainWindow : public SettingsWindow {
 protected:
  void TearDown() override {
    m_window.reset();
    SettingsWindow::TearDown();
  }
  // Called by each test and not by SetUp, so that settings files can be written first. After
  // m_window.reset() a second call stands for the next run of the program.
  void Start() {
    m_window = std::make_unique<TForm1>();
    InstallToolCommands(*m_window);
  }
  // Valid only between Start and the reset of m_window.
  TWPEditorCore& Core() { return qobject_cast<TWPRichText*>(m_window->Editor().Widget())->Core(); }
  std::unique_ptr<TForm1> m_window;
};

TEST_F(SettingsOnTheMainWindow, OkChangesTheEditorAndTheWindowAndIsStored) {
  // A colour stored by an earlier run.
  TIniFile editor(SettingsFilePath("editor.dat"));
  // Red is the lowest byte of a stored colour, so 255 means QColor(255, 0, 0).
  editor.WriteString("Hlavni", "StatusBar1.Color", "255");
  ASSERT_TRUE(editor.UpdateFile());
  Start();
  EXPECT_TRUE(Core().HasViewOption(TWPViewOption::wpCenterPaintPages));
  EXPECT_TRUE(Core().Cursor().HasProtect(ppHidden));
  EXPECT_EQ(m_window->statusBar()->palette().color(QPalette::Window), QColor(255, 0, 0));

  SetDialogHook([](QDialog& dialog) {
    // The hook receives a plain QDialog, so the cast makes sure it is the settings window before
    // its controls are touched.
    auto* d = dynamic_cast<Tnastaveni*>(&dialog);
    EXPECT_NE(d, nullptr);
    if (d == nullptr) return false;
    d->cbstred->click();
    d->cbHraniceTextu->click();
    d->cbskryte->click();
    d->cbChranene->click();
    d->cbclose->click();
    d->seUlozit->setValue(1);
    d->htikona->setKeySequence(QKeySequence("Ctrl+F11"));
    d->Button1->click();
    return true;
  });
  // The dialog, its hook and OK have all finished when trigger returns, so the effects can be
  // checked at once.
  m_window->Action("mMoznosti")->trigger();
  EXPECT_FALSE(Core().HasViewOption(TWPViewOption::wpCenterPaintPages));
  EXPECT_TRUE(Core().HasViewOption(TWPViewOption::wpDrawPageMarginLines));
  EXPECT_TRUE(m_window->Action("mHranice")->isChecked());
  EXPECT_FALSE(Core().Cursor().HasProtect(ppHidden));
  EXPECT_FALSE(Core().Cursor().HasProtect(ppParProtected));
  // With cbclose off, the closing action takes the second shortcut, Alt+F4, in place of Esc.
  EXPECT_EQ(m_window->Action("mKonec")->shortcut(), QKeySequence("Alt+F4"));
  EXPECT_EQ(m_window->Action("mikona")->shortcut(), QKeySequence("Ctrl+F11"));
  EXPECT_EQ(m_window->AutosaveTimer().interval(), 60000);
  EXPECT_TRUE(m_window->AutosaveTimer().isActive());
  // The colour nobody touched stays.
  EXPECT_EQ(m_window->statusBar()->palette().color(QPalette::Window), QColor(255, 0, 0));
  const TIniFile stored(SettingsFilePath("nastav.dat"));
  // Read from disk while the window is still open, so the values were stored by OK and not by
  // closing the program.
  EXPECT_EQ(stored.ReadString("nastaveni", "UkladaniCas", ""), "1");
  EXPECT_EQ(TIniFile(SettingsFilePath("nastaveni.dat")).ReadString("Nastaveni", "cbstred.Checked", ""), "0");

  // The next start begins with what was applied.
  m_window.reset();
  SetDialogHook({});
  Start();
  EXPECT_FALSE(Core().HasViewOption(TWPViewOption::wpCenterPaintPages));
  EXPECT_FALSE(Core().Cursor().HasProtect(ppHidden));
  EXPECT_EQ(m_window->AutosaveTimer().interval(), 60000);
}

// Two colours are chosen and the status bar is left alone, to tell a chosen colour from an
// untouched one after a restart.
TEST_F(SettingsOnTheMainWindow, ChosenColoursApplyAndAreKeptForTheNextStart) {
  Start();
  SetColourDialogHook([](const QColor&, QWidget*) { return QColor(0, 128, 255); });
  SetDialogHook([](QDialog& dialog) {
    auto* d = dynamic_cast<Tnastaveni*>(&dialog);
    if (d == nullptr) return false;
    d->bPPozadi->click();
    d->bPPravitko->click();
    d->Button1->click();
    return true;
  });
  m_window->Action("mMoznosti")->trigger();
  SetColourDialogHook({});
  // The number is built as red + green * 256 + blue * 65536: 0 + 32768 + 16711680 = 16744448.
  const uint32_t chosen = 0 + 128 * 256 + 255 * 65536;
  EXPECT_EQ(Core().Arrangement().DesktopColor, chosen);
  const auto rulers = m_window->findChildren<TWPCustomRuler*>();
  ASSERT_FALSE(rulers.isEmpty());
  for (TWPCustomRuler* ruler : rulers) EXPECT_EQ(ruler->ColorPaper, QColor(0, 128, 255));
  // The status bar was not touched: its colour is not stored.
  const TIniFile stored(SettingsFilePath("editor.dat"));
  EXPECT_EQ(stored.ReadString("Hlavni", "WPRuler1.ColorPaper", ""), QString::number(chosen));
  // The fallback "x" tells a missing key from an empty one: the key is there, but without a value.
  EXPECT_EQ(stored.ReadString("Hlavni", "StatusBar1.Color", "x"), "");

  m_window.reset();
  SetDialogHook({});
  Start();
  EXPECT_EQ(Core().Arrangement().DesktopColor, chosen);
  for (TWPCustomRuler* ruler : m_window->findChildren<TWPCustomRuler*>()) EXPECT_EQ(ruler->ColorPaper, QColor(0, 128, 255));
}

TEST_F(SettingsOnTheMainWindow, ZeroMinutesSwitchesAutosaveOff) {
  Start();
  // Nothing is stored yet, so the default of 10 minutes gives 600000 ms.
  EXPECT_EQ(m_window->AutosaveTimer().interval(), 600000);
  SetDialogHook([](QDialog& dialog) {
    auto* d = dynamic_cast<Tnastaveni*>(&dialog);
    if (d == nullptr) return false;
    d->seUlozit->setValue(0);
    d->Button1->click();
    return true;
  });
  m_window->Action("mMoznosti")->trigger();
  // Zero has to stop the timer; a running timer with interval 0 would fire without pause.
  EXPECT_FALSE(m_window->AutosaveTimer().isActive());
}

TEST_F(SettingsOnTheMainWindow, TheDateFormatAndThePreviewFollowOk) {
  Start();
  SetDialogHook([](QDialog& dialog) {
    auto* d = dynamic_cast<Tnastaveni*>(&dialog);
    if (d == nullptr) return false;
    d->cbdatum->setCurrentIndex(0);  // "yyyy-mm-dd"
    d->cbNahledStred->click();
    d->cbEditaceTextu->click();
    d->Button1->click();
    return true;
  });
  m_window->Action("mMoznosti")->trigger();
  m_window->Action("mDatumCas")->trigger();
  // The setting writes months as mm, while Qt uses MM for months and mm for minutes, hence the
  // different pattern.
  EXPECT_EQ(QString::fromStdU16String(Core().TextLinesText()), QDate::currentDate().toString("yyyy-MM-dd"));
  TWPPreviewDlg preview;
  // The option is switched on first, so that ApplySettingsToPreview has something to clear.
  preview.ViewOptions |= kPvCenterPaintPages;
  ApplySettingsToPreview(preview);
  EXPECT_FALSE(preview.ViewOptions & kPvCenterPaintPages);
  EXPECT_TRUE(preview.AllowEditMode);
  EXPECT_EQ(TIniFile(SettingsFilePath("nastav.dat")).ReadString("nastaveni", "psaninahled", ""), "1");
}

TEST_F(SettingsOnTheMainWindow, TheTemplateOpensAtStartUntitled) {
  // \'9een is the byte 9e, the letter ž, followed by the plain letters "en".
  const QString path = WriteFile("šablona.rtf", "{\\rtf1\\ansi V\\'e1\\'9een\\'fd pane,\\par}");
  TIniFile settings(SettingsFilePath("nastav.dat"));
  // Written before Start, because the template is opened while the program starts.
  settings.WriteBool("nastaveni", "SablonaAktivace", true);
  settings.WriteString("nastaveni", "SablonaCesta", path);
  ASSERT_TRUE(settings.UpdateFile());
  Start();
  EXPECT_EQ(QString::fromStdU16String(Core().TextLinesText()).trimmed(), "Vážený pane,");
  // The template supplies only the text. With no file name and no modified mark, the document
  // counts as new and is not tied to the template's path.
  EXPECT_TRUE(Core().LastFileName().empty());
  EXPECT_FALSE(Core().Modified());
  EXPECT_TRUE(m_boxes.empty());

  m_window.reset();
  // The settings still name the template, so the second start must report the missing file in one
  // message that contains its path.
  QFile::remove(path);
  Start();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].Text.contains(path));
}

}  // namespace
}  // namespace zant
