// The tools bound to the main window: each command a small function over the editor and the dialogs,
// which are made once, on first use, and live with the window.
#include "ToolCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <future>
#include <thread>
#include <map>
#include <memory>

#include "CislaSlovy.h"
#include "Commands.h"
#include "EditorDocument.h"
#include "FormatCommands.h"
#include "FormatyCasu.h"
#include "IniFile.h"
#include "JvSpellCheckerForm.h"
#include "MaleDialogy.h"
#include "MessageBoxes.h"
#include "Odeslat.h"
#include "OtevritNet.h"
#include "PoceZnaku.h"
#include "Radek.h"
#include "SettingsCommands.h"
#include "SettingsStore.h"
#include "ShellServices.h"
#include "ToolEditor.h"
#include "Unit2.h"
#include "WPClipboard.h"
#include "WPRichText.h"
#include "WPBulletDlg.h"
#include "WPPagePropDlg.h"
#include "WPParagraphBorderDlg.h"
#include "WPParagraphPropDlg.h"
#include "WPPreviewDlg.h"
#include "WPPrintBackend.h"
#include "WPIo.h"
#include "WPPrintDialog.h"
#include "WPStreams.h"
#include "WPPrintJob.h"
#include "WPPrintSource.h"
#include "WPSymbolDlg.h"
#include "WPTabDlg.h"
#include "WPTableDlg.h"
#include "WPTableEdit.h"
#include "WPDispatcher.h"
#include "ZPDFExport.h"
#include "WPSpellBackground.h"
#include "WPSpellHunspell.h"
#include "WPTextCodec.h"
#include "aktualizace.h"
#include "cislo1.h"
#include "hyperText.h"
#include "kalkul.h"
#include "mainForm.h"
#include "najit_special.h"
#include "schranka.h"
#include "special_open.h"
#include "zoom.h"

namespace zant {

namespace {

// Connects the window's named actions to the editor core, the tool dialogs, printing, mail and
// spelling. InstallToolCommands makes one command object owned by the window and, if the window
// holds the expected editor, binds each group of actions through BindCommand. A triggered action
// runs a lambda that fetches the core and either edits directly or opens a dialog kept in its
// slot. The spelling dictionaries are read on a second thread, and one checker then serves both
// the marking while typing and the interactive check. Small adapters show the core to dialogs that
// know just an interface.
const char kProductSite[] = "https://zant-editor.example";
const char kSupportMail[] = "podpora@zant-editor.example";

// Stored settings with the defaults of the settings table; keys outside it fall back as given.
QString SettingText(const char* key, const char* fallback) {
  // For a key in the settings table the passed fallback is ignored, so changing it at a call has
  // an effect just for keys outside the table.
  if (FindSettingKey(key) != nullptr) return StoredSetting(key);
  TIniFile settings(SettingsFilePath(QStringLiteral("nastav.dat")));
  return settings.ReadString(QStringLiteral("nastaveni"), QString::fromUtf8(key), QString::fromUtf8(fallback));
}

bool SettingBool(const char* key, bool fallback) {
  if (FindSettingKey(key) != nullptr) return StoredBool(key);
  TIniFile settings(SettingsFilePath(QStringLiteral("nastav.dat")));
  return settings.ReadBool(QStringLiteral("nastaveni"), QString::fromUtf8(key), fallback);
}

void Warn(const QString& text) { MessageDlg(text, TMsgDlgType::mtWarning, mbOK); }
void Error(const QString& text) { MessageDlg(text, TMsgDlgType::mtError, mbOK); }
void Inform(const QString& text) { MessageDlg(text, TMsgDlgType::mtInformation, mbOK); }

// The editor as the tools see it.
class TCoreToolEditor : public IToolEditor {
 public:
  explicit TCoreToolEditor(TWPEditorCore& core) : m_core(core) {}
  std::u16string PlainText() override {
    // The last line gets its line end too: the lines "ab" and "c" make a string of seven
    // characters, four of them line ends.
    std::u16string text;
    for (const std::u16string& line : m_core.TextLines()) {
      text += line;
      text += u"\r\n";
    }
    // Object places are no characters of the text.
    std::erase_if(text, [](char16_t c) { return c >= 1 && c <= 3; });
    return text;
  }
  int TextLines() override {
    int lines = 0;
    for (TParagraph* p = m_core.ActiveText().FirstPar(); p != nullptr; p = p->NextPar()) ++lines;
    // A text without paragraphs still reports one line.
    return std::max(1, lines);
  }
  int SelectionLength() override { return m_core.SelectionLength(); }
  void InsertText(const std::u16string& text) override { m_core.InsertText(text); }
  void ReplaceSelection(const std::u16string& text) override { m_core.SetSelectedText(text); }

 private:
  TWPEditorCore& m_core;
};

// The spell-check dialog's view of the editor: paragraphs are the text paragraphs of the active text.
class TCoreSpellHost : public ISpellHost {
 public:
  explicit TCoreSpellHost(TWPEditorCore& core) : m_core(core) {}
  // The index is the sole link between the spelling session and the document, so this walk must
  // pass over the same nodes as StartSpellCheck does when it collects the texts. Table and row
  // nodes use up no index. Null means the document now has fewer text paragraphs than when the
  // check began.
  TParagraph* ParagraphAt(size_t index) {
    size_t n = 0;
    for (TParagraph* p = m_core.ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument()) {
      if (p->IsTable() || p->IsRow()) continue;
      if (n++ == index) return p;
    }
    return nullptr;
  }
  void SelectWord(const TSpellWord& word) override {
    TParagraph* p = ParagraphAt(word.paragraph);
    if (p == nullptr) return;
    const int start = static_cast<int>(word.position), end = static_cast<int>(word.position + word.length);
    // The paragraph may have become shorter since its text was copied. The selection is then left
    // as it is, since an end past the last character would point at nothing.
    if (end > p->CharCount()) return;
    m_core.Cursor().SetSelection(p, start, end, p);
    m_core.ScrollCursorIntoView();
    m_core.EditDone();
  }
  bool ReplaceWord(const TSpellWord& word, const std::u16string& replacement) override {
    TParagraph* p = ParagraphAt(word.paragraph);
    if (p == nullptr || !m_core.EditingAllowed()) return false;
    // The text there must still be the word: the user may have edited the document meanwhile.
    if (word.position + word.length > static_cast<size_t>(p->CharCount()) ||
        p->Text().substr(word.position, word.length) != word.word)
      return false;
    // SetSelectedText works on whatever is selected, so the word has to be selected first.
    m_core.Cursor().SetSelection(p, static_cast<int>(word.position), static_cast<int>(word.position + word.length), p);
    m_core.SetSelectedText(replacement);
    return true;
  }

 private:
  TWPEditorCore& m_core;
};

// The services as the window's open command uses them, noting the file its open dialog chose.
class TChosenFileServices : public IShellServices {
 public:
  // The wrapped services are held by reference and must outlive this object; the other calls pass
  // straight through to them.
  explicit TChosenFileServices(IShellServices& inner) : m_inner(inner) {}
  QString OpenFileName(QWidget* parent, const TFileDialogRequest& request) override {
    // A cancelled dialog leaves this empty, which OpenThroughWindow reads as nothing chosen.
    Chosen = m_inner.OpenFileName(parent, request);
    return Chosen;
  }
  QString SaveFileName(QWidget* parent, const TFileDialogRequest& request) override {
    return m_inner.SaveFileName(parent, request);
  }
  bool OpenUrl(const QUrl& url) override { return m_inner.OpenUrl(url); }
  bool TrayAvailable() override { return m_inner.TrayAvailable(); }
  QString Chosen;

 private:
  IShellServices& m_inner;
};

// Runs the window's open command: the file it opened, or an empty string when its dialog was cancelled, the
// save it asked for did not happen or the file could not be read. The same file opened again counts.
QString OpenThroughWindow(TForm1& window) {
  QAction* open = window.Action("mOtevrit");
  if (open == nullptr) return QString();
  IShellServices& inner = Services();
  TChosenFileServices noting(inner);
  // The noting services live on this stack frame, so the former ones have to be put back before
  // the function returns. The trigger runs the open command synchronously, which is why the choice
  // can be read right after it.
  SetServices(&noting);
  open->trigger();
  SetServices(&inner);
  if (noting.Chosen.isEmpty()) return QString();
  const QString opened = window.Editor().LastFileName();
  // Comparing file infos instead of strings lets two spellings of one path match. A mismatch means
  // that a file was chosen but the editor still holds another one.
  if (opened.isEmpty() || QFileInfo(opened) != QFileInfo(noting.Chosen)) return QString();
  return opened;
}

QString Now(const char* picture) {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  QDateTime now = QDateTime::currentDateTime();
  // Qt numbers the days from Monday as 1 to Sunday as 7; the remainder by 7 turns Sunday into 0
  // and leaves Monday at 1 and Saturday at 6.
  TDateTimeValue v{now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                   now.time().minute(), now.time().second(), now.date().dayOfWeek() % 7};
  return QString::fromStdString(FormatDateTime(picture, v));
}

class TToolCommands : public QObject {
 public:
  // The window is the QObject parent and so owns this object, which lets the bound lambdas keep a
  // plain this and a reference to the window.
  explicit TToolCommands(TForm1& window) : QObject(&window), m_window(window) {}

  // Null when the window's editor widget is of another class. Core dereferences the result without
  // a test, so InstallToolCommands checks it before anything is bound.
  TWPRichText* RichText() const { return qobject_cast<TWPRichText*>(m_window.Editor().Widget()); }
  TWPEditorCore& Core() const { return RichText()->Core(); }
  IToolEditor& ToolEditor() {
    if (!m_toolEditor) m_toolEditor = std::make_unique<TCoreToolEditor>(Core());
    return *m_toolEditor;
  }
  TToolContext Context() {
    TToolContext context;
    // The services are asked for at the moment of the call, not when the context is built, so a
    // set exchanged in between is the one used.
    context.openFileName = [this](const QString& filter) {
      TFileDialogRequest request;
      request.Name = QStringLiteral("odTextSoubor");
      request.Filter = filter;
      return Services().OpenFileName(&m_window, request);
    };
    context.showError = [](const QString& text) { Error(text); };
    context.openUrl = [](const QUrl& url) { return Services().OpenUrl(url); };
    return context;
  }

  // A dialog made on first use and kept.
  template <typename T, typename Make>
  T& Dialog(std::unique_ptr<T>& slot, Make make) {
    // The factory runs just once for a slot. Whatever it reads, such as a setting, stays as it was
    // at the first opening until the program ends.
    if (!slot) slot = make();
    return *slot;
  }

  void Bind(const char* name, std::function<void()> command) { BindCommand(m_window, name, this, std::move(command)); }

  void Install();

 private:
  void ShowModal(QDialog& dialog) {
    // The dialog flag has to be passed along with the parent, because a child widget without a
    // window flag would be embedded in the main window. The call is repeated on each opening and
    // changes nothing after the first.
    dialog.setParent(&m_window, dialog.windowFlags() | Qt::Dialog);
    // Closing the dialog ends exec but does not delete it; the slot keeps it with its contents for
    // the next opening.
    dialog.exec();
  }
  QString TemporaryFolder() {
    // The folder and its files are removed when this member is destroyed, so an attachment stays
    // readable after Send has returned, for as long as the command object lives.
    if (!m_private) m_private = std::make_unique<QTemporaryDir>();
    return m_private->path();
  }
  TWPHunspellChecker& Checker();
  void StartSpellCheck();
  void Send(bool attachment);
  void CheckVersion();
  void InsertBasic(const char* text) { Core().InsertText(QString::fromUtf8(text).toStdU16String()); }
  void InsertPageLine(bool header, int kind);

  TForm1& m_window;
  std::unique_ptr<IToolEditor> m_toolEditor;
  std::unique_ptr<QTemporaryDir> m_private;
  std::unique_ptr<Tkalku> m_kalkulacka;
  std::unique_ptr<TfCisla> m_cisla;
  std::unique_ptr<TZnaky> m_znaky;
  std::unique_ptr<Tobsah> m_schranka;
  std::unique_ptr<TDatumCas> m_datumCas;
  std::unique_ptr<TJdiRadek> m_radek;
  std::unique_ptr<Tfhledat> m_hledat;
  std::unique_ptr<TfOpen> m_open;
  std::unique_ptr<Tflupa> m_lupa;
  std::unique_ptr<Tkonec> m_konec;
  std::unique_ptr<THyperLink> m_hyperlink;
  std::unique_ptr<TTextSouboru> m_textSouboru;
  std::unique_ptr<TCesta> m_cesta;
  std::unique_ptr<Tfvlastnosti> m_vlastnosti;
  std::unique_ptr<Tfstranka> m_stranka;
  std::unique_ptr<Taplikace> m_aplikace;
  std::unique_ptr<Tfnovinky> m_novinky;
  std::unique_ptr<Tdisketa> m_disketa;
  std::unique_ptr<Tfvlozit> m_vlozit;
  std::unique_ptr<TOtevritNet> m_internet;
  // Declared before the spelling dialog, which is constructed with it. Members are destroyed in
  // reverse order, so the dialog goes first.
  std::unique_ptr<TWPHunspellChecker> m_checker;
  std::unique_ptr<TfrmSpellChecker> m_spell;
  std::unique_ptr<TCoreSpellHost> m_spellHost;
  TVersionCheck m_version;
  // Holds a result while the dictionaries are being read and until Checker takes it. Destroying it
  // earlier waits for the reading thread, as a future from std::async does.
  std::future<std::unique_ptr<TWPHunspellChecker>> m_loading;

 public:
  void StartSpellAsYouGo();
  void InstallRulers();
  void InstallPrinting();
  void Print(bool selectionFirst);
  void InstallFormatDialogs();
  void InstallDispatcherCommands();

 private:
  // Actions that run a command of the editor's dispatcher, with their group and number.
  struct TDispatched {
    QAction* Action;
    int Group;
    int Number;
  };
  // Filled at installation; RefreshDispatched walks it to set ticks and availability from the same
  // group and number that the command executes.
  std::vector<TDispatched> m_dispatched;
  void RefreshDispatched();
};

// The formatting buttons run the editor's commands; a ticked button pressed again switches its effect off.
void TToolCommands::InstallDispatcherCommands() {
  const struct { const char* name; int group; int number; } rows[] = {
      {"Tucne", wpcgCharacter, 2},      {"Kurziva", wpcgCharacter, 3},    {"Podtrzene", wpcgCharacter, 4},
      {"Preskrtnute", wpcgCharacter, 6}, {"HorniIndex", wpcgCharacter, 7}, {"DolniIndex", wpcgCharacter, 8},
      {"NevyditelnyText", wpcgCharacter, 9}, {"ChranenyText", wpcgCharacter, 11},
      {"Vlevo", wpcgAlignment, 1},      {"Vpravo", wpcgAlignment, 2},     {"DoBLoku", wpcgAlignment, 3},
      {"Stred", wpcgAlignment, 4},      {"Orazky", wpcgParagraph, 1},     {"cislene", wpcgParagraph, 2},
      {"ahledat", wpcgEdit, 6},         {"anahradit", wpcgEdit, 7},
      {"LevyOznaceni", wpcgTable, 3},   {"HorniOznaceni", wpcgTable, 4},  {"DolniOznaceni", wpcgTable, 5},
      {"PravyOznaceni", wpcgTable, 6},
  };
  for (const auto& row : rows) {
    QAction* action = m_window.Action(row.name);
    // An action the window lacks is left out of the list as well, so RefreshDispatched meets no
    // null pointer.
    if (action == nullptr) continue;
    m_dispatched.push_back({action, row.group, row.number});
    const int group = row.group, number = row.number;
    Bind(row.name, [this, action, group, number] {
      // Qt has already switched a checkable action when this runs, so its tick is the state
      // wanted. Pressing unticked bold gives true and sends kCommandDown; pressing it again gives
      // false and sends kCommandUp. An action without a tick sends kCommandDown each time.
      const bool on = !action->isCheckable() || action->isChecked();
      // Each formatting command is an undo step of its own.
      Core().UndoBreak();
      Core().Dispatcher().Execute(group, number, on ? kCommandDown : kCommandUp);
      // The tick is read back from the dispatcher, since the click has switched it whether or not
      // the command took effect.
      RefreshDispatched();
    });
  }
  TWPRichText* editor = RichText();
  // The braced list deduces a single pointer type, so a signal added here needs the same signature
  // as the others.
  for (auto signal : {&TWPRichText::CursorPositionChanged, &TWPRichText::SelectionChanged,
                      &TWPRichText::CharacterAttrChanged, &TWPRichText::Changed})
    connect(editor, signal, this, &TToolCommands::RefreshDispatched);
  RefreshDispatched();
}

// The ticks follow what the cursor or the selection holds.
void TToolCommands::RefreshDispatched() {
  TWPCommandDispatcher& dispatcher = Core().Dispatcher();
  for (const TDispatched& d : m_dispatched) {
    if (d.Action->isCheckable()) {
      // Without the block, a tick that follows the cursor would reach listeners of the toggled
      // signal as if the user had pressed the button.
      const QSignalBlocker block(d.Action);
      d.Action->setChecked(dispatcher.Down(d.Group, d.Number));
    }
    d.Action->setEnabled(!dispatcher.Disabled(d.Group, d.Number));
  }
}

// The document as printing and PDF export see it: the editor's own layout, so pages are as on the screen.
TWPPrintSource SourceOf(TWPEditorCore& core) {
  // Just pointers into the core are stored, so the source must not outlive it. Callers run
  // ReformatNow first, because the paginator is read as it stands.
  TWPPrintSource source;
  source.Engine = &core.Engine();
  source.Paginator = &core.Paginator();
  source.Fields = &core.Fields();
  return source;
}

TWPSelectionCopy SelectionCopy(TWPEditorCore& core) {
  // The selection is copied when this function is called, not here, so a job that does not ask for
  // it costs nothing. The core is captured by reference and must still exist then.
  return [&core] { return SelectedTextAsDocument(core); };
}

// Prints the document, or with selectionFirst the print dialog opens on the selected text.
void TToolCommands::Print(bool selectionFirst) {
  TWPEditorCore& core = Core();
  // Pending layout work is finished before the source is taken; otherwise recent edits could be
  // missing from the pages.
  core.ReformatNow();
  const TWPPrintSource source = SourceOf(core);
  // Every failure of printing is this warning; a failing job adds its reason below it.
  const QString failed = QString::fromUtf8("V sytému není nainstalovaná žádná tiskárna");
  TWPQtPrinterBackend printer;
  // Tested before a job is built, so that a machine without printers gets the plain warning and no
  // print dialog.
  if (!printer.HasPrinters()) {
    Warn(failed);
    return;
  }
  TWPPrintJob job(source, printer);
  // The last panel of the status bar follows the job, page by page, and is emptied when it ends.
  if (auto* panel = m_window.findChild<QLabel*>(QStringLiteral("StatusBar1Panel4"))) {
    // A page number of zero or less empties the panel, while page 2 of 5 fills both places of the
    // text. The callback is left unset when the window has no such panel.
    job.OnPrintProgress = [panel](int page, int count) {
      panel->setText(page > 0 ? QString::fromUtf8("Tisk strany %1 z %2").arg(page).arg(count) : QString());
      // Setting the text just schedules a paint, and printing keeps the event loop busy, so the
      // panel is painted at once.
      panel->repaint();
    };
  }
  try {
    ExecutePrintDialog(job, printer, QtPrintDialog(printer, &m_window, selectionFirst), SelectionCopy(core));
  } catch (const std::exception& e) {
    Warn(failed + QStringLiteral("\r\r") + QString::fromUtf8(e.what()));
  }
}

void TToolCommands::InstallPrinting() {
  Bind("mTisk", [this] { Print(false); });
  Bind("mTiskOznaceny", [this] { Print(true); });
  Bind("Nhledpedtiskem1", [this] {
    TWPEditorCore& core = Core();
    core.ReformatNow();
    const TWPPrintSource source = SourceOf(core);
    TWPPreviewDlg preview;
    preview.EditBox = &source;
    preview.Parent = &m_window;
    ApplyShellPreviewSettings(preview);
    // The settings window decides centring and whether the preview types into the document.
    preview.EditCore = &core;
    ApplySettingsToPreview(preview);
    preview.Execute();
  });
  Bind("mTiskarna", [this] { ExecutePageDialog(Core(), &m_window); });
  Bind("JakoPDF1", [this] {
    TFileDialogRequest request;
    request.Name = QStringLiteral("sdPDF");
    request.Filter = QStringLiteral("PDF (*.pdf)|*.pdf|");
    request.DefaultExt = QStringLiteral("pdf");
    const QString path = Services().SaveFileName(&m_window, request);
    // An empty path means the save dialog was cancelled, and nothing is laid out or written.
    if (path.isEmpty()) return;
    TWPEditorCore& core = Core();
    core.ReformatNow();
    // The export reports failure by exception. It has to be caught here, because Qt does not
    // support exceptions that leave a slot.
    try {
      ExportSourceAsPdf(SourceOf(core), path.toStdString(), false);
    } catch (const std::exception& e) {
      Error(QString::fromUtf8(e.what()));
    }
  });
}

void TToolCommands::InstallFormatDialogs() {
  Bind("mOdstavec", [this] { ExecuteParagraphDialog(Core(), &m_window); });
  Bind("mOdrazky", [this] { ExecuteBulletDialog(Core(), &m_window); });
  Bind("pmCislovani", [this] { ExecuteBulletDialog(Core(), &m_window); });
  Bind("mTabulatory", [this] { ExecuteTabDialog(Core(), &m_window); });
  Bind("mOhraniceni", [this] { ExecuteBorderDialog(Core(), &m_window); });
  Bind("mStranka", [this] { ShowModal(Dialog(m_stranka, [this] { return std::make_unique<Tfstranka>(Core()); })); });
  Bind("mSymboly", [this] { ExecuteSymbolDialog(Core(), &m_window); });
  Bind("mVlozitTabulku", [this] { ExecuteTableDialog(Core(), &m_window); });
  Bind("VytvoritTabulku", [this] {
    // A one-pixel anchor at the middle of the window's width and 80 pixels down, in screen
    // coordinates: in a window 1000 wide it is the point 500, 80 before mapping.
    QRect anchor(m_window.mapToGlobal(QPoint(m_window.width() / 2, 80)), QSize(1, 1));
    ExecuteTableSelect(Core(), anchor, &m_window);
  });
  // The table commands, one undo step each, on the cursor's table.
  const std::pair<const char*, int> tableCommands[] = {
      {"PridatRadek", wptcInsertRow}, {"SmazatRadek", wptcDeleteRow}, {"SmazatSloupec", wptcDeleteColumn},
      {"PridatCloupec", wptcInsertColumn}, {"RozdelitRadek", wptcSplitCells}, {"SloucitBunky", wptcCombineCells},
      {"mOznacitSloupec", wptcSelectColumn}};
  for (auto [name, number] : tableCommands) {
    // The number is copied into the lambda, since the loop variable is gone by the time the
    // command runs.
    Bind(name, [this, number = number] {
      TWPEditorCore& core = Core();
      // Selecting a column changes no content, so it runs directly on the cursor and stays outside
      // TableEdit, which wraps the commands that alter the table.
      if (number == wptcSelectColumn) {
        ExecTableCommand(core.Cursor(), number);
        return;
      }
      core.TableEdit([&] { return ExecTableCommand(core.Cursor(), number); });
    });
  }
  Bind("mSmazatTabulku", [this] {
    TWPEditorCore& core = Core();
    core.TableEdit([&] { return DeleteTable(core.Cursor()); });
  });
}

// The rulers stand around the editor's row from the window's start and follow the tick of "Pravítko";
// binding it makes the command available.
void TToolCommands::InstallRulers() {
  Bind("mPravitko", [] {});
}

// The dictionaries take a moment to read: they are read beside the window from its start, and waited for
// only when a check needs them before they are there.
std::unique_ptr<TWPHunspellChecker> LoadChecker() {
  // On the usual path this runs on a second thread, so it must not touch widgets or the editor.
  // The checker is built here whole and is seen by nobody else until it is returned.
  auto checker = std::make_unique<TWPHunspellChecker>();
  checker->LoadDictionaries();
  // The program's own word lists live in the settings folder, beside the program or in its dictionary folder.
  const QString beside = QCoreApplication::applicationDirPath();
  // All three places are tried, not just the first that has a list, and no result is tested, so a
  // missing file does not stop the loading.
  for (const QString& list : {SettingsFilePath(QStringLiteral("ZANTEditor.exe.dic")), beside + "/ZANTEditor.exe.dic",
                              beside + "/../slovnik/ZANTEditor.exe.dic"})
    checker->LoadWordList(list.toStdString());
  checker->LoadUserWordList(SettingsFilePath(QStringLiteral("ZANTEditor.dic")).toStdString());
  checker->LoadHyphenation();
  return checker;
}

TWPHunspellChecker& TToolCommands::Checker() {
  if (!m_checker) {
    // A valid future means that the background reading was started and not yet collected; get
    // waits for it if need be and leaves the future empty. When spell-as-you-go is switched off no
    // reading was started, and the dictionaries are read here while the caller waits.
    m_checker = m_loading.valid() ? m_loading.get() : LoadChecker();
    // The checker is kept even without a dictionary, so this message appears on the first request
    // and not on later ones.
    if (!m_checker->HasDictionary())
      Error(QString::fromUtf8("Slovník nebyl nalezen: Slonik by se měl nacházen ve stejném adresáří s ZANT Editorem!"));
  }
  return *m_checker;
}

// Spell-as-you-go over the checker once its dictionaries are read, unless the settings switch it off.
void TToolCommands::StartSpellAsYouGo() {
  if (!SettingBool("kontrola pravopisu", true)) return;
  // The async policy is needed: the default one may put the work off until get is called, and the
  // reading would then block the window.
  m_loading = std::async(std::launch::async, LoadChecker);
  auto* timer = new QTimer(this);
  timer->setInterval(50);
  connect(timer, &QTimer::timeout, this, [this, timer] {
    // Looks without waiting, so the window stays responsive between ticks. The future is no longer
    // valid if an interactive check has collected it meanwhile; the timer then goes straight on
    // with the checker already made.
    if (m_loading.valid() && m_loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // Deletion is left to the event loop, because the timer is still inside its own signal here.
    timer->deleteLater();
    TWPHunspellChecker& checker = Checker();
    // With no dictionary the hooks stay unset and the marking stays off.
    if (!checker.HasDictionary()) return;
    TWPEditorCore& core = Core();
    // Paragraphs are checked as they are shown and typed into; the whole document only in slices.
    core.SpellAsYouGo().Strategie = wpspCheckInInitAndPaint;
    // Both hooks are made over the shared checker and are set before the marking is switched on,
    // so the first check finds them in place.
    core.SpellAsYouGo().FirstHook = MakeHunspellHook(checker);
    core.Engine().SetHyphenationCallback(MakeHunspellHyphenation(checker));
    core.SetSpellAsYouGo(true);
    // The rest of the document is marked in slices from the event loop, the shown pages first by painting.
    (new TWPSpellBackground(*RichText()))->Restart();
    // Shown paragraphs are checked as they are painted, so a repaint is requested instead of
    // waiting for the next edit or scroll.
    RichText()->viewport()->update();
  });
  timer->start();
}

void TToolCommands::StartSpellCheck() {
  TfrmSpellChecker& dialog = Dialog(m_spell, [this] {
    return std::make_unique<TfrmSpellChecker>(Checker(), [](const QString& m) { Inform(m); }, &m_window);
  });
  // A check in progress goes on undisturbed. Replacing the host below while the dialog is open
  // would destroy the one it was given.
  if (dialog.isVisible()) return;
  m_spellHost = std::make_unique<TCoreSpellHost>(Core());
  // The texts are copies taken now, in the order that ParagraphAt counts. The document can change
  // while the check runs, which is why ReplaceWord compares the text again.
  std::vector<std::u16string> paragraphs;
  for (TParagraph* p = Core().ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument())
    if (!p->IsTable() && !p->IsRow()) paragraphs.emplace_back(p->Text());
  dialog.StartCheck(*m_spellHost, std::move(paragraphs));
}

void TToolCommands::Send(bool attachment) {
  TMailSender sender;
  // Stays false if the file cannot be opened or written, so those failures and a refused sending
  // end in the same message.
  bool sent = false;
  if (attachment) {
    // The current document once, as RTF, from the program's private folder.
    const QString path = TemporaryFolder() + QStringLiteral("/bez_nazvu.rtf");
    const std::string rtf = Core().SaveToString("RTF");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(rtf.data(), static_cast<qint64>(rtf.size())) >= 0) {
      // Closed before the path is handed over, so that buffered bytes are on disk when another
      // program opens the file.
      file.close();
      sent = sender.SendAsAttachment(path);
    }
  } else {
    QString body = QString::fromStdU16String(Core().TextLinesText());
    // Characters 1 to 3 mark object places in the text, as in PlainText, and would mean nothing in
    // a mail.
    body.remove(QChar(1)).remove(QChar(2)).remove(QChar(3));
    sent = sender.SendAsBody(body);
  }
  if (!sent) Error(TMailSender::FailureMessage());
}

void TToolCommands::CheckVersion() {
  const QUrl page = VersionPageUrl(SettingText("WebovaStranka", kProductSite));
  // The answer comes through the callback, which picks the error or the information box by the
  // message's flag.
  m_version.Start(page, Taplikace::Version(), [](const TVersionMessage& message) {
    if (message.error)
      Error(message.text);
    else
      Inform(message.text);
  });
}

void TToolCommands::InsertPageLine(bool header, int kind) {
  TWPEditorCore& core = Core();
  // Asked before the block is looked up, since that call may add one and a document closed to
  // editing must stay unchanged.
  if (!core.EditingAllowed()) return;
  TWPRTFDataBlock* block = core.FindOrAddBlock(header ? wpIsHeader : wpIsFooter, wpraOnAllPages);
  if (block == nullptr) return;
  // The header or footer gets one line: what was there before goes.
  TWPCoreUpdateGuard guard(core);
  // Insertions go to the active text, so the header or footer takes that role until BackToBody.
  // Leaving out that last step would send the user's next typing into the header.
  core.SetActiveText(block);
  core.SelectAll();
  core.SetSelectedText(u"");
  // Kind 1 writes words around two fields and kind 2 a fixed text; another kind would leave the
  // line empty, as the old content is already gone.
  if (kind == 1) {
    core.InsertText(u"Stránka ");
    core.InsertField(0);
    core.InsertText(u" z ");
    core.InsertField(3);
  } else if (kind == 2) {
    core.InsertText(QString::fromUtf8("Vytvořeno ZANT Editorem ").toStdU16String());
  }
  core.BackToBody();
  core.ReformatAll();
}

// The names have to match the window's action names exactly. Bind does nothing for a name it
// cannot find, so a misspelt one shows up just as a command that stays unbound.
void TToolCommands::Install() {
  Bind("mKalkulacka", [this] {
    ShowModal(Dialog(m_kalkulacka, [] { return std::make_unique<Tkalku>([](const QString& m) { Warn(m); }); }));
  });
  Bind("mCislaSlovy", [this] {
    ShowModal(Dialog(m_cisla, [this] {
      return std::make_unique<TfCisla>([this](const QString& words) {
        // Runs from the dialog's callback, so the words go in at the insertion point of that
        // moment, and the layout is brought up to date at once.
        Core().InsertText(words.toStdU16String());
        Core().ReformatNow();
      });
    }));
  });
  Bind("mPocetZnaku", [this] { ShowModal(Dialog(m_znaky, [this] { return std::make_unique<TZnaky>(ToolEditor()); })); });
  Bind("mObsahSchranky", [this] {
    // The clipboard is looked at on each use, before the dialog is made. Its data can be null, so
    // that is tested ahead of the formats.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || (!data->hasText() && !data->hasImage())) {
      Warn(QString::fromUtf8("Ve schránce není žádný obrázek a nebo text"));
      return;
    }
    // This dialog is shown without blocking the window. It does not pass through ShowModal, so it
    // gets its parent and dialog flag when it is made.
    Tobsah& dialog = Dialog(m_schranka, [this] {
      auto d = std::make_unique<Tobsah>(QApplication::clipboard());
      d->setParent(&m_window, d->windowFlags() | Qt::Dialog);
      return d;
    });
    dialog.show();
    // The dialog may already be open behind others, where show alone would not bring it forward.
    dialog.raise();
  });
  Bind("mDatumcasDialog", [this] {
    ShowModal(Dialog(m_datumCas, [this] { return std::make_unique<TDatumCas>(ToolEditor(), [](const QString& w) { Warn(w); }); }));
  });
  Bind("mCas", [this] { Core().InsertText(Now("hh:nn:ss").toStdU16String()); });
  Bind("mDatum", [this] { Core().InsertText(Now("dd.mm.yyyy").toStdU16String()); });
  Bind("mDatumCas", [this] {
    // The pointer leads into a temporary byte array, which lives until the end of this statement
    // and so through the call.
    Core().InsertText(Now(CurrentDateFormat().toUtf8().constData()).toStdU16String());
  });
  Bind("mJdiNaRadek", [this] { ShowModal(Dialog(m_radek, [this] { return std::make_unique<TJdiRadek>(Core()); })); });
  Bind("mNajitSpecial", [this] { ShowModal(Dialog(m_hledat, [this] { return std::make_unique<Tfhledat>(Core()); })); });
  // Open with parameters: the window's own open command, then the chosen font on the document it opened.
  for (const char* name : {"Suritmiparametry1", "Suritmiparametry2"}) {
    // Both actions share one slot, so they open the same dialog with whatever it held before.
    Bind(name, [this] {
      ShowModal(Dialog(m_open, [this] {
        return std::make_unique<TfOpen>(Core(), [this] { return OpenThroughWindow(m_window); });
      }));
    });
  }
  Bind("mLupa", [this] { ShowModal(Dialog(m_lupa, [this] { return std::make_unique<Tflupa>(Core()); })); });
  const std::pair<const char*, int> zooms[] = {{"mZoom25", 25},  {"mZoom50", 50},   {"mZoom75", 75},
                                               {"mZoom100", 100}, {"mZoom150", 150}, {"mZoom200", 200}};
  for (auto [name, percent] : zooms) Bind(name, [this, percent = percent] { Core().SetZooming(percent); });
  Bind("Konec1", [this] { ShowModal(Dialog(m_konec, [this] { return std::make_unique<Tkonec>(Core()); })); });
  Bind("mVlozitStranku", [this] {
    // The form feed starts a new page, and the text after it moves, so the whole layout is made
    // again.
    Core().InsertText(u"\f");
    Core().ReformatAll();
  });
  Bind("mHyperLink", [this] {
    ShowModal(Dialog(m_hyperlink, [this] { return std::make_unique<THyperLink>(Core(), [](const QString& m) { Warn(m); }); }));
  });
  Bind("Text1", [this] {
    ShowModal(Dialog(m_textSouboru, [this] { return std::make_unique<TTextSouboru>(Core(), Context()); }));
  });
  Bind("mCestaKSouboru", [this] { ShowModal(Dialog(m_cesta, [this] { return std::make_unique<TCesta>(Core(), Context()); })); });
  Bind("Vlastnosti1", [this] { ShowModal(Dialog(m_vlastnosti, [this] { return std::make_unique<Tfvlastnosti>(Core()); })); });
  Bind("mOAplikaci", [this] {
    ShowModal(Dialog(m_aplikace, [this] {
      // Both addresses are read when the dialog is first opened; a later change of the settings
      // does not reach it. The web and mail commands below read them on each use.
      return std::make_unique<Taplikace>(Context(), SettingText("WebovaStranka", kProductSite),
                                         SettingText("EmailPodpory", kSupportMail));
    }));
  });
  Bind("mNovinky", [this] { ShowModal(Dialog(m_novinky, [] { return std::make_unique<Tfnovinky>(); })); });
  Bind("DisketaA", [this] {
    ShowModal(Dialog(m_disketa, [this] {
      return std::make_unique<Tdisketa>(Core(), Context(), SettingText("CilDiskety", Tdisketa::DefaultTargetFolder().toUtf8().constData()));
    }));
  });
  Bind("mVlozitSpecial", [this] {
    ShowModal(Dialog(m_vlozit, [this] {
      return std::make_unique<Tfvlozit>([this] {
        PasteFromClipboard(Core(), *QApplication::clipboard(),
                           ClipboardBit(wpcoDontPasteWPT) | ClipboardBit(wpcoDontPasteRTF));
      });
    }));
  });
  Bind("mNenaformatovany", [this] {
    // Barring the native format and RTF leaves the plainer forms on the clipboard to choose from.
    // The special paste dialog above passes the same two bits, while avlozit passes none and so
    // leaves those formats open.
    PasteFromClipboard(Core(), *QApplication::clipboard(), ClipboardBit(wpcoDontPasteWPT) | ClipboardBit(wpcoDontPasteRTF));
  });
  // One set of options, copied into each lambda, so that copying, cutting and copying a line put
  // pictures on the clipboard in the same way.
  const uint32_t copyOptions = ClipboardBit(wpcoAlwaysCopyImagesEmbedded);
  Bind("akopirovat", [this, copyOptions] { CopyToClipboard(Core(), *QApplication::clipboard(), false, copyOptions); });
  Bind("avyjmout", [this, copyOptions] { CutToClipboard(Core(), *QApplication::clipboard(), copyOptions); });
  Bind("avlozit", [this] { PasteFromClipboard(Core(), *QApplication::clipboard(), 0); });
  Bind("mVybratVse", [this] { Core().SelectAll(); Core().EditDone(); });
  Bind("mVybratRadek", [this] { Core().SelectLine(); Core().EditDone(); });
  Bind("mVybratKopirovat", [this, copyOptions] {
    Core().SelectLine();
    CopyToClipboard(Core(), *QApplication::clipboard(), false, copyOptions);
  });
  Bind("azpet", [this] { Core().Undo(); });
  Bind("avpred", [this] { Core().Redo(); });
  const std::pair<const char*, const char*> basics[] = {
      {"mZnak1", "{ }"}, {"mZnak2", "[ ]"}, {"mZnak3", "( )"}, {"mZnak4", "< >"}, {"mZnak5", "\\"}, {"mZnak6", "/"},
      {"mZnak7", "@"}, {"mZnak8", "\""}, {"mZnak9", ";"}, {"mZnak10", "|"}, {"mZnak11", "_"}, {"mZnak12", "+"},
      {"mZnak13", "-"}, {"mZnak14", "#"}, {"mZnak15", "$"}, {"mZnak16", "^"}};
  // The table goes away with this function, but its pointers lead to string literals, so the
  // captured copies stay valid.
  for (auto [name, text] : basics) Bind(name, [this, text = text] { InsertBasic(text); });
  // The field numbers are passed to the core as they are; InsertPageLine uses 0 and 3 for its
  // pair.
  Bind("dfsd1", [this] { Core().InsertField(0); });
  Bind("Dalstrnka1", [this] { Core().InsertField(1); });
  Bind("Pedchozstrnka1", [this] { Core().InsertField(2); });
  Bind("Celkovpoet1", [this] { Core().InsertField(3); });
  // The empty command has one effect: binding enables the action. The same holds for Vchoz2.
  Bind("Vchoz1", [] {});
  Bind("Poetstrnek1", [this] { InsertPageLine(true, 1); });
  Bind("VytvoenoZANTEditorem1", [this] { InsertPageLine(true, 2); });
  Bind("Vchoz2", [] {});
  Bind("Poetstrnek2", [this] { InsertPageLine(false, 1); });
  Bind("VytvoenoZANTEditorem2", [this] { InsertPageLine(false, 2); });
  Bind("mPravopis", [this] { StartSpellCheck(); });
  Bind("mObsahTextu", [this] { Send(false); });
  Bind("PrilohaEmal", [this] { Send(true); });
  Bind("WWWZANTEditoru1", [] { Services().OpenUrl(QUrl(SettingText("WebovaStranka", kProductSite))); });
  auto mail = [](const char* subject) {
    // The subject joins the link unescaped, and the tolerant mode encodes characters such as
    // spaces. A subject must not hold an ampersand or a hash, which would end it early.
    QString link = QStringLiteral("mailto:") + SettingText("EmailPodpory", kSupportMail) + QStringLiteral("?subject=") +
                   QString::fromUtf8(subject);
    Services().OpenUrl(QUrl(link, QUrl::TolerantMode));
  };
  Bind("mPodporte", [mail] { mail("Nabízím_pomoc _s ZANT_editorem "); });
  // The subject is built from a temporary that lives until mail returns, and mail has copied it
  // into the link by then.
  Bind("mZadost", [mail] { mail(("Informace.o.verzi.ZANT.Editoru." + Taplikace::Version()).toUtf8().constData()); });
  Bind("mNalezenaChyba", [mail] { mail(("Nalezena.chyba.ve.verzi.ZANT.Editoru" + Taplikace::Version()).toUtf8().constData()); });
  Bind("Nejnovjverze1", [this] { CheckVersion(); });
  Bind("mOtevritInternet", [this] {
    TOtevritNet& dialog = Dialog(m_internet, [this] {
      TOtevritNet::THost host;
      host.confirmDiscard = [this] {
        // An unmodified document is given up without a question.
        if (!Core().Modified()) return true;
        TMsgDlgBtn answer = MessageDlg(QString::fromUtf8("Dokument byl změněn. Uložit změny?"),
                                       TMsgDlgType::mtConfirmation, kYesNoCancel);
        if (answer == mbCancel) return false;
        if (answer == mbYes) {
          QAction* save = m_window.Action("mUlozit");
          if (save != nullptr) save->trigger();
          // The save can be cancelled or fail, and its action returns no result, so the modified
          // flag decides: if it is still set, the open is stopped. A missing save action ends the
          // same way.
          return !Core().Modified();
        }
        // Declining to save reaches this line and lets the download replace the document, changes
        // included.
        return true;
      };
      // A downloaded document is read by the program's own readers, without a folder (so no file of this
      // machine is read on its behalf), and stays untitled.
      host.openBytes = [this](const QByteArray& bytes, const QUrl&, QString& reason) {
        return m_window.OpenDownloaded(bytes, reason);
      };
      host.showError = [](const QString& m) { Error(m); };
      return std::make_unique<TOtevritNet>(host, QString::fromUtf8(kProductSite));
    });
    ShowModal(dialog);
  });
}

}  // namespace

QAction* BindCommand(TForm1& window, const char* name, QObject* context, std::function<void()> command) {
  QAction* action = window.Action(name);
  // Null tells the caller that the window has no such action; the command is then dropped.
  if (action == nullptr) return nullptr;
  action->setEnabled(true);
  QString hint = action->toolTip();
  // A tool tip may carry a note after its own text. The tip is cut where the note begins and
  // trimmed, so the text in front of it remains. A note at position 0 is left alone, since cutting
  // there would empty the tip.
  qsizetype later = hint.indexOf(QString::fromUtf8(kLaterHint).trimmed());
  if (later > 0) hint = hint.left(later).trimmed();
  action->setToolTip(hint);
  action->setStatusTip(hint);
  // The connection ends when the context object is destroyed, so the command cannot run on a dead
  // object. The wrapper drops the checked argument of the signal. Binding the same name twice adds
  // a second command and does not replace the first.
  QObject::connect(action, &QAction::triggered, context, [command = std::move(command)] { command(); });
  return action;
}

// Through the native format, so pages, styles and pictures come along.
std::unique_ptr<TWPRTFDataCollection> SelectedTextAsDocument(TWPEditorCore& core) {
  // Null stands for no selection, for an empty save and for a failed load alike, so callers have
  // to test for it.
  if (core.SelectionLength() == 0) return nullptr;
  const std::string native = core.SaveToString("WPT", true);
  if (native.empty()) return nullptr;
  auto copy = std::make_unique<TWPRTFDataCollection>();
  TWPMemoryStream stream(native);
  TWPLoadParams params;
  params.FormatString = "WPT";
  // A collection filled in part is freed here by its pointer and does not reach the caller.
  if (!LoadFromStream(*copy, stream, params)) return nullptr;
  return copy;
}

QObject* InstallToolCommands(TForm1& window) {
  // The window owns the object from its constructor on, so the returned pointer is for use, not
  // for deletion.
  auto* commands = new TToolCommands(window);
  if (commands->RichText() == nullptr) return commands;  // a window over another editor has no tools
  commands->Install();
  commands->StartSpellAsYouGo();
  commands->InstallRulers();
  commands->InstallPrinting();
  commands->InstallFormatDialogs();
  commands->InstallDispatcherCommands();
  // The command object is passed along as well, while the settings commands get just the window.
  InstallFormatCommands(window, commands);
  InstallSettingsCommands(window);
  return commands;
}

}  // namespace zant
