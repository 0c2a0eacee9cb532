// The main window of the program: menus, toolbars, the editor, the assistant pane, the status bar and the tray
// icon, and the document lifecycle around them (new, open, save, close, autosave, favourites).
#pragma once

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>

#include "TextCounts.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;

namespace zant {

class IEditorDocument;
class TIniFile;

// Minutes between autosaves until the settings window sets another value.
constexpr int kDefaultAutosaveMinutes = 10;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // documentPath: the document named on the command line, or empty. editor: the document behind the window
  // (null: the built-in one).
  explicit TForm1(const QString& documentPath = QString(), std::unique_ptr<IEditorDocument> editor = nullptr,
                  QWidget* parent = nullptr);
  ~TForm1() override;

  IEditorDocument& Editor() const { return *m_editor; }
  QAction* Action(const char* name) const;
  const QString& DocumentPath() const { return m_documentPath; }
  QStringList Favourites() const;
  const TTextCounts& Counts() const { return m_counts.Counts(); }
  bool CountsBusy() const { return m_counts.Busy(); }
  // Autosave interval in minutes; 0 switches autosave off.
  void SetAutosaveMinutes(int minutes);
  QTimer& AutosaveTimer() { return m_autosave; }
  // Sets the caption; "ZANT Editor - ()" never stays: it becomes "ZANT Editor - Bez Názvu".
  void SetCaption(const QString& caption);
  // Replaces the document by downloaded bytes, read by our own readers without a folder; the document is
  // untitled afterwards, so no save or autosave writes it over the file that was open before.
  bool OpenDownloaded(const QByteArray& bytes, QString& error);
  // Panel 0..4 of the status bar.
  QString PanelText(int index) const;

  // Commands (one per row of the command table).
  void mNovyClick();
  void mOtevritClick();
  void JenProCteniClick();
  void Otevtskonvertorem1Click();
  void mUlozitClick();
  void mUlozitJakoClick();
  void jakoHTML1Click();
  void mOznacenyTextClick();
  void Button3Click();   // favourites: Přidat
  void bsmazatClick();   // favourites: Smazat
  void Button4Click();   // favourites: Otevřít
  void Otevtskonvertorem2Click();  // favourites: Otevřít s konvertorem
  void mikonaClick();
  void kjhg1Click();
  void Ukonit1Click();
  void mKonecClick();
  void Skrt1Click();
  void mStatusBarClick();
  void mpomocnikClick();
  void tUkladaniTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(const QString& documentPath);
  static int StoredAutosaveMinutes();
  bool FormCloseQuery();
  void FormClose();
  void CreateActions();
  void CreateMenus();
  QMenu* AddMenu(QMenu* parent, const char* objectName, const char* caption);
  void AddItems(QMenu* menu, std::initializer_list<const char*> names);
  void CreateToolBars();
  QToolBar* AddToolBar(const char* objectName, const char* caption, std::initializer_list<const char*> names);
  void AddDropDown(QToolBar* bar, const char* buttonAction, const char* menuName,
                   std::initializer_list<const char*> names);
  void CreateFormatBoxes(QToolBar* bar);
  void CreateContextMenus();
  void CreateCentralArea();
  QWidget* CreateFavouritesPage();
  QWidget* CreatePreviewPage();
  void CreateStatusBar();
  void CreateTray();

  // Document state.
  void UpdateSelectionCommands();
  void DocumentChanged();
  void ModifiedChanged(bool modified);
  void ShowCounts(const TTextCounts& counts);
  void ShowHint(const QString& hint);

  // The file commands' shared steps.
  enum class TSaveAnswer { Continue, Stop };
  TSaveAnswer AskToSave(const QString& prompt, bool saveAs);
  bool SaveDocumentTo(const QString& path);
  bool SaveWithDialog();
  bool OpenFile(const QString& path, QString& error, bool throughConverter = false);
  bool OpenConverted(const QString& path, QString& error);
  bool OpenChosen(const QString& path, QString& error);
  bool AskAndOpen(bool saveAs, const char* dialog, const char* filter, QString& name);
  QString OpenDialog(const char* name, const QString& filter);
  void ReportOpenFailure(const QString& path, const QString& error);
  void ReportSaveFailure(const QString& path, const QString& error);

  // Stored window values.
  void RestoreState();
  void StoreState();

  std::unique_ptr<IEditorDocument> m_editor;
  std::map<QString, QAction*> m_actions;
  QString m_documentPath;     // the save dialog's file name: target of Uložit and autosave
  QString m_openDialogFile;   // the last file chosen in the open dialog
  QString m_convertedFrom;    // the file an untitled converted document was made of; empty for others
  QString m_readOnlySuffix;
  bool m_closing = false;

  QSplitter* m_splitter = nullptr;
  QTabWidget* m_assistant = nullptr;
  QListWidget* m_favourites = nullptr;
  QLabel* m_panels[5] = {};
  QMenu* m_statusMenu = nullptr;
  QMenu* m_toolBarMenu = nullptr;
  QMenu* m_editorMenu = nullptr;
  QMenu* m_pictureMenu = nullptr;
  QSystemTrayIcon* m_tray = nullptr;
  std::map<QString, QToolBar*> m_toolBars;

  TCountsUpdater m_counts;
  QTimer m_autosave;
};

}  // namespace zant
