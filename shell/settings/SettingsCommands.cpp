/*
 * Loads the stored settings at start, applies them to the main window and its editor, and opens
 * the settings window on demand. One TSettingsCommands object holds the values and lends the
 * dialog a set of callbacks, through which it reaches the main window, the file dialogs and the
 * settings files. Apply puts the user's choices into effect and saves changed colours. The
 * preview's options go through a file-level variable, which ApplySettingsToPreview copies into a
 * preview when called.
 */
#include "SettingsCommands.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QTimer>
#include <QStatusBar>

#include "FileTypeRegistration.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"
#include "ShellServices.h"
#include "WPPreviewDlg.h"
#include "WPRichText.h"
#include "WPRuler.h"
#include "mainForm.h"
#include "nastav.h"

namespace zant {

namespace {

// Filled by ApplyOptions; until that has run, a preview gets these defaults.
struct TPreviewSettings {
  bool Centre = true;
  bool EditMode = false;
} g_preview;

// When set, it replaces the system colour dialog; an empty hook means QColorDialog.
TColourDialogHook g_colourHook;

QString Q(const std::string& text) { return QString::fromStdString(text); }

void SetBit(uint32_t& set, uint32_t bit, bool on) { set = on ? (set | bit) : (set & ~bit); }

// The settings window and what it changes on the main window.
class TSettingsCommands : public QObject {
 public:
  explicit TSettingsCommands(TForm1& window) : QObject(&window), m_window(window) {}

  // Null when the editor's widget is of another class, so callers have to check.
  TWPRichText* RichText() const { return qobject_cast<TWPRichText*>(m_window.Editor().Widget()); }

  // The values are loaded first because every later step reads them. The template comes after the
  // options, so it is opened in an editor that is already set up.
  void Start() {
    m_logic.Values = LoadSettingsAsking(&m_window);
    ApplyOptions();
    // Colours stored by an earlier run.
    const TSettingValues& v = m_logic.Values;
    // An empty text means that no colour was stored, and the window keeps the one it has. Stored
    // colours are decimal numbers, as Apply writes them.
    if (!v.Text(setting::kStatusColor).empty()) SetStatusColour(ColourOf(std::stoul(v.Text(setting::kStatusColor))));
    if (!v.Text(setting::kDesktopColor).empty()) SetDesktopColour(std::stoul(v.Text(setting::kDesktopColor)));
    if (!v.Text(setting::kRulerColor).empty()) SetRulerColour(ColourOf(std::stoul(v.Text(setting::kRulerColor))));
    m_window.SetAutosaveMinutes(v.Int(setting::kUkladaniCas));
    OpenTemplate();
    // The check for a newer version, once, when the window has started.
    if (v.Bool(setting::kKontrolaVerze)) {
      // A zero timer fires once control is back in the event loop, so the check does not hold up
      // the start. With this as its context, it is dropped if the object is destroyed first.
      QTimer::singleShot(0, this, [this] {
        if (QAction* check = m_window.Action("Nejnovjverze1"); check != nullptr && check->isEnabled()) check->trigger();
      });
    }
    if (QAction* action = m_window.Action("mMoznosti")) {
      action->setEnabled(true);
      action->setToolTip(action->text());
      action->setStatusTip(action->text());
      connect(action, &QAction::triggered, this, [this] { Window().Execute(); });
    }
  }

  // The window is made at the first request and then kept, so later calls return the same one.
  Tnastaveni& Window() {
    if (!m_dialog) {
      Tnastaveni::THost host;
      host.Apply = [this](const TSettingsLogic&) { Apply(); };
      // The dialog gives milliseconds and the main window takes whole minutes: 300000 becomes 5,
      // and anything under 60000 becomes 0.
      host.SetAutosave = [this](int ms) { m_window.SetAutosaveMinutes(ms / 60000); };
      host.ChooseColour = [this](const QColor& start) {
        return g_colourHook ? g_colourHook(start, m_dialog.get()) : QColorDialog::getColor(start, m_dialog.get());
      };
      host.ChooseTemplate = [this] {
        TFileDialogRequest request;
        request.Name = QStringLiteral("OpenDialog2");
        request.Filter = QStringLiteral("Dokumenty (*.rtf;*.zant;*.htm;*.html;*.txt)|*.rtf;*.zant;*.htm;*.html;*.txt|Všechny soubory (*.*)|*.*|");
        return Services().OpenFileName(m_dialog.get(), request);
      };
      host.Inform = [](const QString& text) { MessageDlg(text, TMsgDlgType::mtInformation, mbOK); };
      host.Warn = [](const QString& text) { MessageDlg(text, TMsgDlgType::mtWarning, mbOK); };
      // The colours' file is not among these two; Apply saves it.
      host.Store = [](const TSettingsLogic& logic) {
        TIniSettingsFiles files;
        logic.Values.Save(files, TSettingFile::Nastav);
        logic.Values.Save(files, TSettingFile::Nastaveni);
      };
      m_dialog = std::make_unique<Tnastaveni>(m_logic, m_registration, std::move(host), &m_window);
      // The dialog flag makes it a window of its own although it is given the main window.
      m_dialog->setWindowFlags(m_dialog->windowFlags() | Qt::Dialog);
    }
    return *m_dialog;
  }

 private:
  // What the stored options do to the editor and the preview (at start and on OK).
  void ApplyOptions() {
    const TSettingValues& v = m_logic.Values;
    SetCurrentDateFormat(Q(m_logic.DateFormat));
    g_preview = {m_logic.NahledStred, v.Bool(setting::kPsaniNahled)};
    if (QAction* margins = m_window.Action("mHranice")) margins->setChecked(v.Bool(setting::kHraniceTextu));
    TWPRichText* editor = RichText();
    if (editor == nullptr) return;
    TWPEditorCore& core = editor->Core();
    // The current set is read and written back with two bits changed, so the other view options
    // stay as they are.
    uint32_t options = core.ViewOptions();
    SetBit(options, ViewBit(TWPViewOption::wpCenterPaintPages), v.Bool(setting::kStred));
    SetBit(options, ViewBit(TWPViewOption::wpDrawPageMarginLines), v.Bool(setting::kHraniceTextu));
    core.SetViewOptions(options);
    // This is a reference to the cursor's own set, so the changes need no call to store them.
    TProtectPropSet& protect = core.Cursor().ProtectProps();
    SetBit(protect, ProtectBit(ppHidden), v.Bool(setting::kSkryte));
    SetBit(protect, ProtectBit(ppParProtected), v.Bool(setting::kChranene));
    core.ReformatAll();
    editor->viewport()->update();
  }

  // "Při spuštění otevřít šablonu": the template goes into the empty document the program starts with (not
  // when a document was named on the command line); the document stays untitled and unchanged.
  void OpenTemplate() {
    const TSettingValues& v = m_logic.Values;
    const QString path = Q(v.Text(setting::kSablonaCesta));
    TWPRichText* editor = RichText();
    if (!v.Bool(setting::kSablonaAktivace) || path.isEmpty() || editor == nullptr || !m_window.DocumentPath().isEmpty())
      return;
    TWPEditorCore& core = editor->Core();
    bool loaded = false;
    try {
      // A missing file is caught before the loader sees it. An exception counts as a failed load
      // too, so both end in the same warning and the program goes on starting.
      loaded = QFileInfo(path).isFile() && core.LoadFromFile(path.toStdString(), false, std::string());
    } catch (const std::exception&) {
      loaded = false;
    }
    if (!loaded) {
      MessageDlg(QStringLiteral("Šablonu \"%1\" se nepodařilo otevřít.").arg(path), TMsgDlgType::mtWarning, mbOK, &m_window);
      return;
    }
    core.SetLastFileName(std::string());
    core.SetModified(false);
    core.ReformatAll();
  }

  void Apply() {
    ApplyOptions();
    TSettingColours& c = m_logic.Colours;
    TSettingValues& v = m_logic.Values;
    // Just the colours the user touched are set and stored, so an untouched one does not overwrite
    // its stored value with the dialog's.
    if (c.StatusTouched) {
      SetStatusColour(ColourOf(c.StatusBar));
      v.SetText(setting::kStatusColor, std::to_string(c.StatusBar));
    }
    if (c.DesktopTouched) {
      SetDesktopColour(c.Desktop);
      v.SetText(setting::kDesktopColor, std::to_string(c.Desktop));
    }
    if (c.RulerTouched) {
      SetRulerColour(ColourOf(c.Ruler));
      v.SetText(setting::kRulerColor, std::to_string(c.Ruler));
    }
    if (c.StatusTouched || c.DesktopTouched || c.RulerTouched) {
      TIniSettingsFiles files;
      v.Save(files, TSettingFile::Editor);
    }
    if (QAction* icon = m_window.Action("mikona"))
      icon->setShortcut(QKeySequence(Q(v.Text(setting::kIkona)), QKeySequence::PortableText));
    if (QAction* close = m_window.Action("mKonec"))
      close->setShortcut(QKeySequence(Q(m_logic.CloseShortcut()), QKeySequence::PortableText));
    // The window "Otevřít z internetu" closes.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == u"OtevritNet" && widget->isVisible()) widget->close();
  }

  // The palette is copied, changed and set again. Without auto-fill, the bar might not paint the
  // new window colour.
  void SetStatusColour(const QColor& colour) {
    QStatusBar* bar = m_window.statusBar();
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colour);
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
  }

  void SetDesktopColour(uint32_t colour) {
    if (TWPRichText* editor = RichText()) {
      // SetColors takes both colours, so the current page colour is passed back unchanged.
      editor->Core().SetColors(editor->Core().Arrangement().PageColor, colour);
      editor->viewport()->update();
    }
  }

  void SetRulerColour(const QColor& colour) {
    for (TWPCustomRuler* ruler : m_window.findChildren<TWPCustomRuler*>()) {
      ruler->ColorPaper = colour;
      ruler->update();
    }
  }

  TForm1& m_window;
  TSettingsLogic m_logic;
  TFileTypeRegistration m_registration;
  // Declared last and so destroyed first, before the logic and the registration it was built with.
  std::unique_ptr<Tnastaveni> m_dialog;
};

}  // namespace

// The window is the parent of the returned object and deletes it, so callers must not.
QObject* InstallSettingsCommands(TForm1& window) {
  auto* commands = new TSettingsCommands(window);
  commands->Start();
  return commands;
}

void SetColourDialogHook(TColourDialogHook hook) { g_colourHook = std::move(hook); }

// Copies the options at the moment of the call; a preview already open does not follow later
// changes until this is called for it again.
void ApplySettingsToPreview(TWPPreviewDlg& preview) {
  SetBit(preview.ViewOptions, kPvCenterPaintPages, g_preview.Centre);
  preview.AllowEditMode = g_preview.EditMode;
}

}  // namespace zant
