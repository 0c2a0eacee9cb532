/*
 * Builds the options window and moves values between its controls and a TSettingsLogic. Load fills
 * the controls from the logic and Collect writes them back; m_loading keeps signals raised by Load
 * from being taken for user input. Colours and the autosave interval go into the logic as soon as
 * they change, the other settings when Collect runs. OK and Pouzit collect, let the host apply and
 * take a new snapshot, while leaving without OK makes done() cancel back to the last snapshot.
 * THost functions may be empty, so they are tested before a call.
 */
#include "nastav.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "FileTypeRegistration.h"
#include "ToolHeading.h"
#include "WPDialogHook.h"
#include "registrace.h"

namespace zant {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The box has no parent yet. It gets one when Page() installs the layout, or at once when the
// layout already belongs to a widget, as in MakePreviewPage.
QCheckBox* AddCheck(QVBoxLayout* layout, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(QString::fromLatin1(name));
  layout->addWidget(box);
  return box;
}

// With autoDefault off, a focused button on a page does not take Enter over from Button1, the
// dialog's default button.
QPushButton* MakeButton(const char* name, const QString& caption) {
  auto* button = new QPushButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

// setLayout makes the page the parent of the widgets in the layout, nested layouts included. That
// is why the Make functions can create them without a parent and still have them deleted with the
// page.
QWidget* Page(QLayout* layout) {
  auto* page = new QWidget;
  page->setLayout(layout);
  return page;
}

// Changes the Window role alone. The colour shows because MakeColourPage turns on
// autoFillBackground for the panels; without that the frame would not paint it.
void SetPanel(QFrame* panel, const QColor& colour) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  panel->setPalette(palette);
}

// One button of the registration page. Open is handed to TFileTypeRegistration::Register, true to
// open the extension in the editor and false to cancel that; Message is shown when the call
// succeeds. Caption and Message are read as UTF-8, Extension as Latin-1.
struct TRegistrationRow {
  const char* Caption;
  const char* Extension;
  bool Open;
  const char* Message;
};

// The order is part of the page's layout: five rows that register, then five that cancel, with the
// extensions in the same sequence. MakeRegistrationPage puts five buttons in a column, so another
// extension needs a row in both halves and a larger column height there.
const TRegistrationRow kRegistrationRows[] = {
    {"Otevírat soubory typu *.txt", ".TXT", true, "Automaticky otevírám soubory typu *.TXT"},
    {"Otevírat soubory typu *.zant", ".zant", true, "Automaticky otevírám soubory typu *.ZANT"},
    {"Otevírat soubory typu *.ini", ".INI", true, "Automaticky otevírám soubory typu *.INI"},
    {"Otevírat soubory typu *.log", ".LOG", true, "Automaticky otevírám soubory typu *.LOG"},
    {"Otevírat soubory typu *.rtf", ".rtf", true, "Automaticky otevírám soubory typu *.RTF"},
    {"Zrušit otevírání soubory typu *.txt", ".TXT", false, "Zrušeno automaticky otevírání souborů typu *.TXT"},
    {"Zrušit otevírání soubory typu *.zant", ".zant", false, "Zrušeno automaticky otevírání souborů typu *.zant"},
    {"Zrušit otevírání soubory typu *.ini", ".ini", false, "Zrušeno automaticky otevírání souborů typu *.ini"},
    {"Zrušit otevírání soubory typu *.log", ".log", false, "Zrušeno automaticky otevírání souborů typu *.LOG"},
    {"Zrušit otevírání soubory typu *.rtf", ".rtf", false, "Zrušeno automaticky otevírání souborů typu *.rtf"},
};

// Shared by the registration buttons and the two shortcut buttons.
const char kFailed[] = "Registraci se nepodařilo zapsat do složek uživatele.";

}  // namespace

// Red sits in the lowest byte, unlike in QRgb, where blue does. Red 255, green 128 and blue 0 give
// 0x0080FF, which is 33023. Alpha is dropped.
uint32_t ColourValue(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

// Undoes ColourValue: 33023 gives red 33023 & 0xFF = 255, green 33023 >> 8 = 128 and blue 0. Bits
// above the lowest 24 are ignored and the result is opaque.
QColor ColourOf(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The application palette is read at the call, so the reset buttons give the colour of the current
// palette even if it changed after the window was built.
QColor Tnastaveni::ButtonFace() { return QApplication::palette().color(QPalette::Button); }
QColor Tnastaveni::ButtonShadow() { return QApplication::palette().color(QPalette::Dark); }

// The logic and the registration are held by reference and must outlive the window. Load has to
// come last, because it writes to controls whose pointers are set by the Make functions.
Tnastaveni::Tnastaveni(TSettingsLogic& logic, TFileTypeRegistration& registration, THost host, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_registration(registration), m_host(std::move(host)) {
  // The panels start every run with their first colours.
  m_logic.Colours = {ColourValue(ButtonFace()), ColourValue(ButtonShadow()), ColourValue(Qt::white)};
  setObjectName(QStringLiteral("nastaveni"));
  setWindowTitle(QStringLiteral("Možnosti"));
  auto* main = new QVBoxLayout(this);
  main->addWidget(MakeToolHeading(QStringLiteral("Kompletní nastavení editoru"), this));
  auto* middle = new QHBoxLayout;
  main->addLayout(middle, 1);

  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->header()->hide();
  TreeView1->setRootIsDecorated(false);
  // An entry's position is its page number, since TreeView1Click uses the index directly on
  // PageControl1. These captions, the list of pages below and TPage must stay in the same order.
  for (const char* entry : {"Základní", "Barvy", "Šablony", "Rozšíření", "Registrace přípon", "Tisk"})
    TreeView1->addTopLevelItem(new QTreeWidgetItem({QString::fromUtf8(entry)}));
  int widest = 0;
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
    widest = std::max(widest, TreeView1->fontMetrics().horizontalAdvance(TreeView1->topLevelItem(i)->text(0)));
  // Room for the longest caption plus margins. A caption of 100 pixels, a frame of 1 and an
  // indentation of 20 give 100 + 4 + 40 + 8 = 152.
  TreeView1->setFixedWidth(widest + 4 * TreeView1->frameWidth() + 2 * TreeView1->indentation() + 8);
  middle->addWidget(TreeView1);

  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // A braced list is evaluated from left to right and added in that order, so MakeBasicPage
  // becomes page 0 and MakePreviewPage page 5, as in TPage.
  for (QWidget* page : {MakeBasicPage(), MakeColourPage(), MakeTemplatePage(), MakeExtensionPage(),
                        MakeRegistrationPage(), MakePreviewPage()})
    PageControl1->addWidget(page);
  middle->addWidget(PageControl1, 1);
  // The window opens on the templates until an entry is clicked.
  PageControl1->setCurrentIndex(pgSablony);

  // The buttons are taken from the result by position, so the indexes below have to follow the
  // captions given here.
  const auto buttons = AddButtonRow(main, this, {QStringLiteral("OK"), QStringLiteral("Pouzit"), QStringLiteral("Storno")});
  Button1 = buttons[0];
  tpouzit = buttons[1];
  bstorno = buttons[2];
  Button1->setObjectName(QStringLiteral("Button1"));
  tpouzit->setObjectName(QStringLiteral("tpouzit"));
  bstorno->setObjectName(QStringLiteral("bstorno"));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &Tnastaveni::Button1Click);
  connect(tpouzit, &QPushButton::clicked, this, &Tnastaveni::tpouzitClick);
  connect(bstorno, &QPushButton::clicked, this, &Tnastaveni::bstornoClick);
  // Needed beside currentItemChanged, because a click on the entry that is already current does
  // not change the current item.
  connect(TreeView1, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { TreeView1Click(TreeView1->indexOfTopLevelItem(item)); });
  // Follows moves made with the keyboard. The item is null when the tree loses its current entry,
  // and m_loading is set while TreeView1Click moves the current entry itself.
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr && !m_loading) TreeView1Click(TreeView1->indexOfTopLevelItem(item));
  });
  Load();
}

// These boxes have no handlers: Load sets them and Collect reads them, so a new box must be added
// to both.
QWidget* Tnastaveni::MakeBasicPage() {
  auto* layout = new QVBoxLayout;
  cbkontrola = AddCheck(layout, "cbkontrola", QStringLiteral("Kontrola nové verze při spuštění"));
  cbHraniceTextu = AddCheck(layout, "cbHraniceTextu", QStringLiteral("Hranice textu"));
  cbclose = AddCheck(layout, "cbclose", QStringLiteral("Zavřít program na \"ESC\""));
  cbstred = AddCheck(layout, "cbstred", QStringLiteral("Vykreslení stránky na střed"));
  cbChranene = AddCheck(layout, "cbChranene", QStringLiteral("Povolit chráněné pismo"));
  cbskryte = AddCheck(layout, "cbskryte", QStringLiteral("Povolit skryté písmo"));
  CheckBox1 = AddCheck(layout, "CheckBox1", QStringLiteral("Uvodní okno"));
  layout->addStretch(1);
  return Page(layout);
}

QWidget* Tnastaveni::MakeColourPage() {
  auto* grid = new QGridLayout;
  // Button, Panel and Reset point to the window's member pointers, so the loop below can create
  // the widgets and store them in the members in one pass.
  struct TRow {
    QPushButton** Button;
    const char* Name;
    const char* Caption;
    QFrame** Panel;
    const char* PanelName;
    QPushButton** Reset;
    const char* ResetName;
  } rows[] = {{&bpStatusbar, "bpStatusbar", "Stavový řádek", &pStatusBar, "pStatusBar", &Button42, "Button42"},
              {&bPPozadi, "bPPozadi", "Pozadí", &pPozadi, "pPozadi", &Button43, "Button43"},
              {&bPPravitko, "bPPravitko", "Pravítko", &pPravitko, "pPravitko", &Button44, "Button44"}};
  int row = 0;
  for (const TRow& r : rows) {
    *r.Button = MakeButton(r.Name, QString::fromUtf8(r.Caption));
    *r.Panel = new QFrame;
    (*r.Panel)->setObjectName(QString::fromLatin1(r.PanelName));
    (*r.Panel)->setFrameShape(QFrame::Panel);
    (*r.Panel)->setFrameShadow(QFrame::Sunken);
    (*r.Panel)->setAutoFillBackground(true);
    (*r.Panel)->setMinimumSize(60, (*r.Button)->sizeHint().height());
    *r.Reset = MakeButton(r.ResetName, QStringLiteral("Puvodní"));
    grid->addWidget(*r.Button, row, 0);
    grid->addWidget(*r.Panel, row, 1);
    grid->addWidget(*r.Reset, row, 2);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  // After the loop row is 3, the first free row; stretching it keeps the three rows at the top.
  grid->setRowStretch(row, 1);
  // The handlers change m_logic.Colours itself, without waiting for Collect. A touched flag marks
  // a colour that the user has set.
  TSettingColours& c = m_logic.Colours;
  connect(bpStatusbar, &QPushButton::clicked, this, [this, &c] { PickColour(pStatusBar, c.StatusBar, c.StatusTouched); });
  connect(bPPozadi, &QPushButton::clicked, this, [this, &c] { PickColour(pPozadi, c.Desktop, c.DesktopTouched); });
  connect(bPPravitko, &QPushButton::clicked, this, [this, &c] { PickColour(pPravitko, c.Ruler, c.RulerTouched); });
  // Each "Puvodní" gives its own panel its first colour back.
  connect(Button42, &QPushButton::clicked, this, [this, &c] {
    // The reset buttons use the same three colours as the constructor. A reset also sets the
    // touched flag, so it counts as a change like a picked colour.
    c.StatusBar = ColourValue(ButtonFace());
    c.StatusTouched = true;
    ShowColours();
  });
  connect(Button43, &QPushButton::clicked, this, [this, &c] {
    c.Desktop = ColourValue(ButtonShadow());
    c.DesktopTouched = true;
    ShowColours();
  });
  connect(Button44, &QPushButton::clicked, this, [this, &c] {
    c.Ruler = ColourValue(Qt::white);
    c.RulerTouched = true;
    ShowColours();
  });
  return Page(grid);
}

// The state of this page lives in the logic. The handlers first collect what the user typed, then
// let the logic change its values, and then show the result.
QWidget* Tnastaveni::MakeTemplatePage() {
  auto* layout = new QVBoxLayout;
  Label24 = new QLabel(QStringLiteral("&Vyberte šablonu"));
  Label24->setObjectName(QStringLiteral("Label24"));
  ComboBox1 = new QComboBox;
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  // Text typed into the edit does not join the list on Enter; a new entry comes through
  // AddTemplate and the Load after it.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setMinimumContentsLength(30);
  Label24->setBuddy(ComboBox1);
  layout->addWidget(Label24);
  layout->addWidget(ComboBox1);
  auto* buttons = new QHBoxLayout;
  Button5 = MakeButton("Button5", QStringLiteral("Procházej"));
  BitBtn1 = MakeButton("BitBtn1", QStringLiteral("Přidej"));
  BitBtn2 = MakeButton("BitBtn2", QStringLiteral("Smaž"));
  for (QPushButton* b : {Button5, BitBtn1, BitBtn2}) buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  CheckBox2 = AddCheck(layout, "CheckBox2", QStringLiteral("Při spuštění otevřít šablonu"));
  auto* note = new QLabel(QStringLiteral("Poznámka : nevkládejte dokument s příponou doc jako šablonu. Šablony se\n"
                                         " neotevírají s konvektorem"));
  note->setObjectName(QStringLiteral("Label25"));
  layout->addWidget(note);
  layout->addStretch(1);

  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
    // Load ticks this box too. Without the guard Collect would run in the middle of Load and
    // overwrite the logic with controls that are not filled yet.
    if (m_loading) return;
    // Collect must come first: it writes kPridejEnabled from the button's present state and would
    // otherwise overwrite what SetTemplateActive sets for that key.
    Collect();
    m_logic.SetTemplateActive(on);
    EnableTemplates();
  });
  connect(Button5, &QPushButton::clicked, this, [this] {
    // An empty result, from a cancelled dialog or a missing host function, leaves the edit text as
    // it was.
    const QString file = m_host.ChooseTemplate ? m_host.ChooseTemplate() : QString();
    if (!file.isEmpty()) ComboBox1->setEditText(file);
    BitBtn1->setEnabled(true);
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    // Load refills the controls of all the settings, so without this Collect unsaved edits on the
    // other pages would be lost when a template is added.
    Collect();
    m_logic.AddTemplate();
    Load();
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    // The index is -1 while no list entry has been picked since the last Load, which clears the
    // selection.
    const int index = ComboBox1->currentIndex();
    Collect();
    m_logic.DeleteTemplate(index);
    Load();
  });
  return Page(layout);
}

QWidget* Tnastaveni::MakeExtensionPage() {
  auto* form = new QFormLayout;
  seUlozit = new QSpinBox;
  seUlozit->setObjectName(QStringLiteral("seUlozit"));
  // The limits come from the setting's own entry, so the box and the key agree on the range. The
  // key must be known to FindSettingKey, because the result is used without a test.
  const TSettingKey* minutes = FindSettingKey(setting::kUkladaniCas);
  seUlozit->setRange(minutes->Min, minutes->Max);
  auto* autosave = new QHBoxLayout;
  autosave->addWidget(seUlozit);
  autosave->addWidget(new QLabel(QStringLiteral("(Minuty)")));
  autosave->addStretch(1);
  auto* autosaveLabel = new QLabel(QStringLiteral("&Automatické ukládání : "));
  autosaveLabel->setBuddy(seUlozit);
  form->addRow(autosaveLabel, autosave);
  htikona = new QKeySequenceEdit;
  htikona->setObjectName(QStringLiteral("htikona"));
  auto* keyLabel = new QLabel(QStringLiteral("&Klávesová zkratka na minimalizaci do ikony"));
  keyLabel->setBuddy(htikona);
  form->addRow(keyLabel, htikona);
  cbdatum = new QComboBox;
  cbdatum->setObjectName(QStringLiteral("cbdatum"));
  cbdatum->setEditable(true);
  cbdatum->setInsertPolicy(QComboBox::NoInsert);
  // The formats are suggestions. The box is editable, and Collect takes its text as it stands.
  for (const std::string& format : TSettingsLogic::DateFormats()) cbdatum->addItem(Q(format));
  auto* dateLabel = new QLabel(QStringLiteral("&Zvolit formát"));
  dateLabel->setBuddy(cbdatum);
  form->addRow(dateLabel, cbdatum);
  // A new interval applies at once (and Storno puts the old one back).
  connect(seUlozit, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
    if (m_loading) return;
    // The value is stored first because the host gets the interval back from the logic, in
    // milliseconds.
    m_logic.Values.SetInt(setting::kUkladaniCas, value);
    if (m_host.SetAutosave) m_host.SetAutosave(m_logic.AutosaveIntervalMs());
  });
  return Page(form);
}

// Adds ten buttons from kRegistrationRows, then the two shortcuts and the user's own list.
// RegistrationButtons keeps that order: 0 to 9 for the table, then 10, 11 and 12.
QWidget* Tnastaveni::MakeRegistrationPage() {
  auto* grid = new QGridLayout;
  int index = 0;
  for (const TRegistrationRow& row : kRegistrationRows) {
    auto* button = MakeButton("", QString::fromUtf8(row.Caption));
    button->setObjectName(QStringLiteral("bRegistrace%1").arg(index));
    // Fills column by column. Index 7, cancelling *.ini, lands in row 7 % 5 = 2 and column 7 / 5 =
    // 1, beside index 2, which registers it.
    grid->addWidget(button, index % 5, index / 5);
    const QString extension = QString::fromLatin1(row.Extension);
    const bool open = row.Open;
    const QString message = QString::fromUtf8(row.Message);
    // The row's values are captured as copies, so the handler does not depend on the loop's
    // variables.
    connect(button, &QPushButton::clicked, this, [this, extension, open, message] { Register(extension, open, message); });
    RegistrationButtons.push_back(button);
    ++index;
  }
  auto* desktop = MakeButton("bPlocha", QStringLiteral("&Vytvooit zástupce na Ploše"));
  auto* menu = MakeButton("bStart", QStringLiteral("&Vytvooit zástupce v nabítce Start"));
  auto* own = MakeButton("bVlastni", QStringLiteral("Vlastní registrace"));
  // Rows 0 to 4 are taken by the table, so the fixed rows start at 5.
  grid->addWidget(desktop, 5, 0);
  grid->addWidget(menu, 5, 1);
  grid->addWidget(own, 6, 0);
  grid->setRowStretch(7, 1);
  RegistrationButtons.insert(RegistrationButtons.end(), {desktop, menu, own});
  // Shows the given message on success and kFailed otherwise. It is copied into both shortcut
  // handlers, since the local variable is gone when they run.
  auto report = [this](bool done, const char* message) {
    if (done) {
      if (m_host.Inform) m_host.Inform(QString::fromUtf8(message));
    } else if (m_host.Warn) {
      m_host.Warn(QString::fromUtf8(kFailed));
    }
  };
  connect(desktop, &QPushButton::clicked, this, [this, report] {
    report(m_registration.CreateDesktopShortcut(), "Zástupce na Ploše byl úspěšně vytvořen");
  });
  connect(menu, &QPushButton::clicked, this, [this, report] {
    report(m_registration.CreateMenuShortcut(), "Zástupce v nabídce start byl úspěšně vytvořen");
  });
  connect(own, &QPushButton::clicked, this, [this] {
    // A new window for each click, so its list is read from the file again. It gets a copy of the
    // host's Warn function.
    Treg dialog(m_registration, {m_host.Warn}, this);
    dialog.Execute();
  });
  return Page(grid);
}

// The two boxes are kept in different places: cbEditaceTextu under a key in m_logic.Values,
// cbNahledStred in the logic's member NahledStred.
QWidget* Tnastaveni::MakePreviewPage() {
  auto* group = new QGroupBox(QStringLiteral("Náhled před tiskem"));
  auto* inner = new QVBoxLayout(group);
  cbNahledStred = AddCheck(inner, "cbNahledStred", QStringLiteral("Zarovnání na střed"));
  cbEditaceTextu = AddCheck(inner, "cbEditaceTextu", QStringLiteral("Povolit editaci textu"));
  auto* layout = new QVBoxLayout;
  layout->addWidget(group);
  layout->addStretch(1);
  return Page(layout);
}

// Acts at once and does not touch m_logic, so Storno has nothing to take back here.
void Tnastaveni::Register(const QString& extension, bool open, const QString& message) {
  if (!m_registration.Register(extension, open)) {
    if (m_host.Warn) m_host.Warn(QString::fromUtf8(kFailed));
    return;
  }
  if (m_host.Inform) m_host.Inform(message);
}

// value and touched refer into m_logic.Colours. An invalid colour means cancelled, and a missing
// ChooseColour counts as the same; both leave the value, the flag and the panel unchanged.
void Tnastaveni::PickColour(QFrame* panel, uint32_t& value, bool& touched) {
  const QColor chosen = m_host.ChooseColour ? m_host.ChooseColour(ColourOf(value)) : QColor();
  if (!chosen.isValid()) return;
  value = ColourValue(chosen);
  touched = true;
  SetPanel(panel, chosen);
}

void Tnastaveni::ShowColours() {
  SetPanel(pStatusBar, ColourOf(m_logic.Colours.StatusBar));
  SetPanel(pPozadi, ColourOf(m_logic.Colours.Desktop));
  SetPanel(pPravitko, ColourOf(m_logic.Colours.Ruler));
}

// The enabled states are read from five separate keys and not worked out from CheckBox2. A change
// of the box gets here by way of SetTemplateActive.
void Tnastaveni::EnableTemplates() {
  const TSettingValues& v = m_logic.Values;
  Label24->setEnabled(v.Bool(setting::kLabel24));
  ComboBox1->setEnabled(v.Bool(setting::kComboEnabled));
  Button5->setEnabled(v.Bool(setting::kProchazejEnabled));
  BitBtn1->setEnabled(v.Bool(setting::kPridejEnabled));
  BitBtn2->setEnabled(v.Bool(setting::kSmazEnabled));
}

// Setting the controls raises their signals, so m_loading is on from the first line to the last.
// Without it the template box would call Collect and the minutes would restart the host's
// autosave.
void Tnastaveni::Load() {
  m_loading = true;
  const TSettingValues& v = m_logic.Values;
  const std::pair<QCheckBox*, const char*> checks[] = {
      {cbkontrola, setting::kKontrolaVerze}, {cbHraniceTextu, setting::kHraniceTextu}, {cbclose, setting::kClose},
      {cbstred, setting::kStred},           {cbChranene, setting::kChranene},          {cbskryte, setting::kSkryte},
      {CheckBox1, setting::kUvod},           {CheckBox2, setting::kSablonaAktivace},   {cbEditaceTextu, setting::kPsaniNahled}};
  for (auto [box, key] : checks) box->setChecked(v.Bool(key));
  cbNahledStred->setChecked(m_logic.NahledStred);
  ComboBox1->clear();
  for (const std::string& item : v.List(setting::kSablony)) ComboBox1->addItem(Q(item));
  // Adding to an empty combo box makes the first entry current and puts its text in the edit.
  // Clearing the index empties the edit again, so the stored path has to be set after it.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(Q(v.Text(setting::kSablonaCesta)));
  EnableTemplates();
  seUlozit->setValue(v.Int(setting::kUkladaniCas));
  // PortableText is used here and in Collect, so the stored shortcut does not depend on the
  // language of the system.
  htikona->setKeySequence(QKeySequence(Q(v.Text(setting::kIkona)), QKeySequence::PortableText));
  cbdatum->setEditText(Q(m_logic.DateFormat));
  ShowColours();
  m_loading = false;
}

// The counterpart of Load, apart from the colours, which the handlers have already written.
void Tnastaveni::Collect() {
  TSettingValues& v = m_logic.Values;
  v.SetBool(setting::kKontrolaVerze, cbkontrola->isChecked());
  v.SetBool(setting::kHraniceTextu, cbHraniceTextu->isChecked());
  v.SetBool(setting::kClose, cbclose->isChecked());
  v.SetBool(setting::kStred, cbstred->isChecked());
  v.SetBool(setting::kChranene, cbChranene->isChecked());
  v.SetBool(setting::kSkryte, cbskryte->isChecked());
  // One box is written to two keys; Load shows it from kUvod.
  v.SetBool(setting::kUvodniOkno, CheckBox1->isChecked());
  v.SetBool(setting::kUvod, CheckBox1->isChecked());
  v.SetBool(setting::kSablonaAktivace, CheckBox2->isChecked());
  v.SetBool(setting::kPsaniNahled, cbEditaceTextu->isChecked());
  m_logic.NahledStred = cbNahledStred->isChecked();
  // The list and the edit text are stored apart, so a typed path can be the chosen template
  // without being in the list.
  std::vector<std::string> items;
  for (int i = 0; i < ComboBox1->count(); ++i) items.push_back(ComboBox1->itemText(i).toStdString());
  v.SetList(setting::kSablony, std::move(items));
  v.SetText(setting::kSablonaCesta, ComboBox1->currentText().toStdString());
  // "Přidej" stays enabled once "Procházej" chose a file.
  v.SetBool(setting::kPridejEnabled, BitBtn1->isEnabled());
  v.SetInt(setting::kUkladaniCas, seUlozit->value());
  const QString keys = htikona->keySequence().toString(QKeySequence::PortableText);
  // An emptied field leaves the stored shortcut as it was, and the next Load shows that one again.
  if (!keys.isEmpty()) v.SetText(setting::kIkona, keys.toStdString());
  m_logic.DateFormat = cbdatum->currentText().toStdString();
}

// The snapshot is taken before the window is shown, so Cancel has the state at opening to go back
// to. Load runs again because the logic may have changed since the window was built.
void Tnastaveni::Execute() {
  m_applied = false;
  m_logic.TakeSnapshot();
  Load();
  RunDialog(*this);
}

// Collect comes first so that the host applies what the controls show. The snapshot comes last;
// taken before Collect, it would make Storno undo applied values as well.
void Tnastaveni::tpouzitClick() {
  Collect();
  if (m_host.Apply) m_host.Apply(m_logic);
  // Storno now goes back to what was applied.
  m_logic.TakeSnapshot();
}

void Tnastaveni::Button1Click() {
  tpouzitClick();
  // Must be set before accept(), which calls done(), where the flag decides whether the changes
  // are cancelled. Pouzit leaves it false, so a later Storno still drops what was changed after
  // it.
  m_applied = true;
  accept();
}

// The cancelling is done in done(), which Esc and the close box reach as well.
void Tnastaveni::bstornoClick() { reject(); }

void Tnastaveni::TreeView1Click(int page) {
  // indexOfTopLevelItem gives -1 for an item that is not at the top level, and that is ignored
  // here.
  if (page < 0 || page >= PageControl1->count()) return;
  PageControl1->setCurrentIndex(page);
  // The old value is put back instead of false, so a call made while m_loading is already set does
  // not switch it off early.
  const bool loading = m_loading;
  m_loading = true;
  TreeView1->setCurrentItem(TreeView1->topLevelItem(page));
  m_loading = loading;
}

// OK, Storno, Esc and the close box all end here. The base class hides the window, so this work
// has to come before QDialog::done.
void Tnastaveni::done(int result) {
  // A call while the window is hidden neither cancels nor stores.
  if (isVisible()) {
    if (!m_applied) {
      // Storno, Esc or the close box: what was changed in the window is cancelled, the interval too.
      m_logic.Cancel();
      Load();
      if (m_host.SetAutosave) m_host.SetAutosave(m_logic.AutosaveIntervalMs());
    }
    // Runs after Storno too. By then the logic is back at the last snapshot, so values applied
    // with Pouzit are still stored.
    if (m_host.Store) m_host.Store(m_logic);
  }
  m_applied = false;
  QDialog::done(result);
}

}  // namespace zant
