// The main window's state: start-up, caption, counts and hints in the status bar, the tray, and the values kept
// between runs in "editor.dat".
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>

#include "Commands.h"
#include "EditorDocument.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "SettingsLogic.h"
#include "ShellServices.h"
#include "mainForm.h"

namespace zant {

namespace {

const QString kStoreFile = QStringLiteral("editor.dat");
const QString kSection = QStringLiteral("Hlavni");
const QString kFavouritesSection = QStringLiteral("Hlavni\\ListBox1.Items");
const QString kEmptyCaption = QStringLiteral("ZANT Editor - ()");
const QString kUntitledCaption = QStringLiteral("ZANT Editor - Bez Názvu");

// The order must match the values array in ShowCounts: label i and value i go together into panel
// i.
const char* const kCountLabels[4] = {"Počet znaků: ", "Počet řádku: ", "Počet mezer: ", "Počet slov : "};

}  // namespace

// The settings window keeps the autosave interval, in minutes, in "nastav.dat"; 10 until it is set.
int TForm1::StoredAutosaveMinutes() {
  const TIniFile settings(SettingsFilePath(QStringLiteral("nastav.dat")));
  const int minutes = settings.ReadInteger(QStringLiteral("nastaveni"), QStringLiteral("UkladaniCas"),
                                           SettingDefaultInt(setting::kUkladaniCas));
  // A stored negative number falls back to the default, but zero is kept, since SetAutosaveMinutes
  // stops the timer on it.
  return minutes >= 0 ? minutes : kDefaultAutosaveMinutes;
}

void TForm1::FormCreate(const QString& documentPath) {
  LocalizeResStrings(kLocalizeTable, 7);
  SetCaption(QStringLiteral("ZANT Editor"));
  if (!documentPath.isEmpty()) {
    // The failure report runs later from the event loop, so its lambda copies the path and this
    // text, which are gone by then.
    QString error;
    if (OpenFile(documentPath, error)) {
      SetCaption(QStringLiteral("ZANT Editor - ( ") + documentPath + u')');
      m_openDialogFile = documentPath;
      // The path is taken over only after a successful load. After a failed one the document stays
      // untitled, so a save asks for a name instead of writing over the file that could not be
      // read.
      m_documentPath = documentPath;
    } else {
      // The window still opens, with its empty untitled document.
      QTimer::singleShot(0, this, [this, documentPath, error] { ReportOpenFailure(documentPath, error); });
    }
  }
  m_counts.Restart();
  UpdateSelectionCommands();
  m_editor->Widget()->setFocus();
}

void TForm1::SetCaption(const QString& caption) {
  // Only the exact text with nothing between the brackets is replaced; a caption with blanks there
  // passes unchanged.
  setWindowTitle(caption == kEmptyCaption ? kUntitledCaption : caption);
}

// Panels 0 to 3 hold the counts and panel 4 the hint; an index outside 0 to 4 gives an empty
// string.
QString TForm1::PanelText(int index) const { return index >= 0 && index < 5 ? m_panels[index]->text() : QString(); }

void TForm1::UpdateSelectionCommands() {
  const bool selection = m_editor->HasSelection();
  for (const TCommandRow& row : CommandTable()) {
    // Rows flagged kLater are passed over, so their actions are neither looked up nor changed
    // here.
    if ((row.Flags & kNeedsSelection) && !(row.Flags & kLater)) Action(row.Name)->setEnabled(selection);
  }
}

void TForm1::DocumentChanged() {
  m_counts.Restart();
  UpdateSelectionCommands();
}

// A named document shows its unsaved changes with a star after its name.
void TForm1::ModifiedChanged(bool modified) {
  // Going back to unmodified changes nothing here: the star stays until the save or open command
  // sets its own caption. With changes, a.rtf opened for reading only shows as "(a.rtf*)" followed
  // by the suffix.
  if (modified && !m_documentPath.isEmpty()) {
    SetCaption(QStringLiteral("ZANT Editor - (") + m_documentPath + QStringLiteral("*)") + m_readOnlySuffix);
  }
}

void TForm1::ShowCounts(const TTextCounts& counts) {
  const int64_t values[4] = {counts.Characters, counts.Lines, counts.Blanks, counts.Words};
  for (int i = 0; i < 4; ++i) m_panels[i]->setText(QString::fromUtf8(kCountLabels[i]) + QString::number(values[i]));
}

// Panel 4 shows the long part of a hint: the text after the first "|", or the whole hint.
void TForm1::ShowHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  // "Open|Opens a file" shows "Opens a file", and a hint that ends in the bar clears the panel.
  m_panels[4]->setText(bar >= 0 ? hint.mid(bar + 1) : hint);
}

bool TForm1::event(QEvent* event) {
  // The tip must not reach QMainWindow, which would show it as a temporary status bar message and
  // cover the panels. The empty tip Qt sends when the pointer leaves an item clears panel 4.
  if (event->type() == QEvent::StatusTip) {
    ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Moving over the status bar or one of its direct children clears the hint; the event itself
  // still goes on to its target.
  if (event->type() == QEvent::MouseMove && (watched == statusBar() || watched->parent() == statusBar())) {
    m_panels[4]->clear();
  }
  return QMainWindow::eventFilter(watched, event);
}

QStringList TForm1::Favourites() const {
  QStringList items;
  for (int i = 0; i < m_favourites->count(); ++i) items << m_favourites->item(i)->text();
  return items;
}

void TForm1::mikonaClick() {
  // Without a tray there would be no icon to bring a hidden window back, so it is only minimized.
  if (!Services().TrayAvailable()) {
    showMinimized();
    return;
  }
  m_tray->show();
  hide();
}

void TForm1::kjhg1Click() {
  m_tray->hide();
  show();
  // Showing alone can leave the window behind others, so it is also raised and given the focus.
  raise();
  activateWindow();
}

void TForm1::Ukonit1Click() {
  // This has to be read before close(), which hides the window itself. Closing a window already
  // hidden in the tray does not by itself end the application, hence the explicit quit; if the
  // save prompt is cancelled, close() returns false and the program stays.
  const bool hidden = !isVisible();
  if (close() && hidden) QApplication::quit();
}

void TForm1::Skrt1Click() {
  statusBar()->hide();
  // The menu mark has to follow, because mStatusBarClick takes the bar's visibility from it.
  Action("mStatusBar")->setChecked(false);
}

void TForm1::mStatusBarClick() { statusBar()->setVisible(Action("mStatusBar")->isChecked()); }

void TForm1::mpomocnikClick() { m_assistant->setVisible(Action("mpomocnik")->isChecked()); }

// closeEvent calls this once the save prompt has agreed and before the event is accepted, so the
// widgets still have the sizes and states to be stored.
void TForm1::FormClose() {
  StoreState();
  m_tray->hide();
}

void TForm1::RestoreState() {
  const TIniFile store(SettingsFilePath(kStoreFile));
  const int width = store.ReadInteger(kSection, QStringLiteral("Width"), SettingDefaultInt(setting::kMainWidth));
  const int height = store.ReadInteger(kSection, QStringLiteral("Height"), SettingDefaultInt(setting::kMainHeight));
  // The size is set before maximizing, so it becomes the one the window returns to when restored.
  if (width > 0 && height > 0) resize(width, height);
  const QByteArray state = QByteArray::fromBase64(store.ReadString(kSection, QStringLiteral("State"), QString()).toLatin1());
  // The saved layout also carries tool bar visibility, so it goes first and the separate Visible
  // keys below have the last word.
  if (!state.isEmpty()) restoreState(state);
  // The window starts maximized unless it was left in another state.
  if (store.ReadBool(kSection, QStringLiteral("Maximized"), SettingDefaultBool(setting::kMainMaximized)))
    setWindowState(windowState() | Qt::WindowMaximized);

  const bool assistant =
      store.ReadBool(kSection, QStringLiteral("pcpomocnik.Visible"), SettingDefaultBool(setting::kAssistantVisible));
  m_assistant->setVisible(assistant);
  // Without a stored mark, the menu item follows the panel's visibility.
  Action("mpomocnik")->setChecked(store.ReadBool(kSection, QStringLiteral("mpomocnik.Checked"), assistant));
  const int assistantWidth = store.ReadInteger(kSection, QStringLiteral("pcpomocnik.Width"), 0);
  // The editor side gets the rest, but at least 100: a 1000 wide window with a 300 wide assistant
  // gives 700 and 300, a 350 wide one gives 100 and 300.
  if (assistantWidth > 0) m_splitter->setSizes({std::max(100, this->width() - assistantWidth), assistantWidth});
  const bool status =
      store.ReadBool(kSection, QStringLiteral("StatusBar1.Visible"), SettingDefaultBool(setting::kStatusVisible));
  statusBar()->setVisible(status);
  Action("mStatusBar")->setChecked(store.ReadBool(kSection, QStringLiteral("mStatusBar.Checked"), status));
  for (const auto& [name, bar] : m_toolBars) {
    const QString key = name + QStringLiteral(".Visible");
    // A tool bar that has no entry among the known settings starts visible.
    bar->setVisible(store.ReadBool(kSection, key, FindSettingKey(key.toStdString()) == nullptr ||
                                                      SettingDefaultBool(key.toStdString())));
  }
  for (const char* name : {"mKonec", "mikona"}) {
    const QString key = QString::fromLatin1(name) + QStringLiteral(".ShortCut");
    // The key's existence is tested, not its text: a stored empty shortcut removes the action's
    // shortcut, while a missing key keeps the built-in one.
    if (store.ValueExists(kSection, key)) Action(name)->setShortcut(QKeySequence(store.ReadString(kSection, key, QString())));
  }
  // This appends, so a second call would double the list.
  m_favourites->addItems(store.ReadList(kFavouritesSection));
}

void TForm1::StoreState() {
  TIniFile store(SettingsFilePath(kStoreFile));
  const bool maximized = isMaximized();
  // For a maximized window the normal size is stored, otherwise the next run would restore to the
  // full screen size.
  const QSize size = maximized ? normalGeometry().size() : this->size();
  store.WriteInteger(kSection, QStringLiteral("Width"), size.width());
  store.WriteInteger(kSection, QStringLiteral("Height"), size.height());
  store.WriteBool(kSection, QStringLiteral("Maximized"), maximized);
  store.WriteString(kSection, QStringLiteral("State"), QString::fromLatin1(saveState().toBase64()));
  // isHidden() tells whether the panel itself was hidden; isVisible() would also be false whenever
  // the main window sits in the tray.
  store.WriteBool(kSection, QStringLiteral("pcpomocnik.Visible"), !m_assistant->isHidden());
  store.WriteBool(kSection, QStringLiteral("mpomocnik.Checked"), Action("mpomocnik")->isChecked());
  if (!m_assistant->isHidden()) store.WriteInteger(kSection, QStringLiteral("pcpomocnik.Width"), m_assistant->width());
  store.WriteBool(kSection, QStringLiteral("StatusBar1.Visible"), !statusBar()->isHidden());
  store.WriteBool(kSection, QStringLiteral("mStatusBar.Checked"), Action("mStatusBar")->isChecked());
  for (const auto& [name, bar] : m_toolBars) store.WriteBool(kSection, name + QStringLiteral(".Visible"), !bar->isHidden());
  store.WriteString(kSection, QStringLiteral("mKonec.ShortCut"), Action("mKonec")->shortcut().toString());
  store.WriteString(kSection, QStringLiteral("mikona.ShortCut"), Action("mikona")->shortcut().toString());
  store.WriteList(kFavouritesSection, Favourites());
  store.UpdateFile();
}

}  // namespace zant
