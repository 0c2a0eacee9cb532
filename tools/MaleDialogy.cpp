// The small dialogs.
#include "MaleDialogy.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "CharacterCount.h"
#include "IniFile.h"
#include "ToolHeading.h"
#include "WPEditorCore.h"
#include "WPIo.h"
#include "WPTextCodec.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShowEvent>

namespace zant {

// Builds the editor's small dialogs in code and ties their buttons to the document core or to the
// callbacks of TToolContext. The constructors connect each button row by index, so the order of
// the captions decides what a button does. Text flows out of the core as lines, joined with CR LF
// for saving and counting, or into it as a file's text or a path. The diskette and path dialogs
// keep their lists between runs by overriding done, which accept and reject both pass through.
// Callbacks may be empty, so they are tested before a call.
QString ToolFileFilter() {
  // Captions and patterns alternate, separated by bars, so a new type must be added as a pair. The
  // string goes unchanged to the context's openFileName, which has to understand this form; it is
  // not Qt's own ";;" filter syntax.
  return QString::fromUtf8(
      "Rich text format ( *.rtf)|*.rtf|Poznámkový blok (*.txt)|*.txt|ZANT Editor (*.zant)|*.zant|Informaení "
      "(*.ini)|*.ini|Všechny (*.*)|*.*");
}

// ---------------------------------------------------------------- paste special

Tfvlozit::Tfvlozit(std::function<void()> pasteUnformatted, QWidget* parent)
    : QDialog(parent), m_paste(std::move(pasteUnformatted)) {
  setObjectName("fvlozit");
  setWindowTitle(QString::fromUtf8("Vložit speciál"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Vložte obsah schránky bez formátování"), this));
  m_list = new QListWidget(this);
  m_list->addItem(QString::fromUtf8("Nenaformátovaný text"));
  layout->addWidget(m_list);
  auto buttons = AddButtonRow(layout, this,
                              {QString::fromUtf8("Vložit"), QStringLiteral("Storno"),
                               QString::fromUtf8("Vymazat schránku Windows")});
  connect(buttons[0], &QPushButton::clicked, this, &Tfvlozit::Insert);
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
  // Empties the clipboard of the whole desktop, not only what this program copied. The dialog
  // stays open.
  connect(buttons[2], &QPushButton::clicked, this, [] {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
  });
}

// Row 0 is the single entry the constructor adds. With no row selected currentRow is -1 and
// nothing is pasted.
void Tfvlozit::Insert() {
  // The dialog stays open after pasting.
  if (m_list->currentRow() == 0 && m_paste) m_paste();
}

// ---------------------------------------------------------------- text of a file

TTextSouboru::TTextSouboru(TWPEditorCore& core, TToolContext context, QWidget* parent)
    : QDialog(parent), m_core(core), m_context(std::move(context)) {
  setObjectName("TextSouboru");
  setWindowTitle(QStringLiteral("Text souboru"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Vložte do dokumentu text jiného souboru"), this));
  auto* tools = new QToolBar(this);
  QAction* open = tools->addAction(QString::fromUtf8("Otevře soubor"));
  QAction* insert = tools->addAction(QString::fromUtf8("Vložit text"));
  QAction* close = tools->addAction(QString::fromUtf8("Zavřít"));
  layout->addWidget(tools);
  m_insert = nullptr;
  m_preview = new QPlainTextEdit(this);
  m_preview->setReadOnly(true);
  layout->addWidget(m_preview, 1);
  insert->setEnabled(false);
  // Inserting becomes possible after the first file that loads. A later file that fails does not
  // disable it again, because OpenFile then leaves the earlier preview in place and that text can
  // still be inserted.
  connect(open, &QAction::triggered, this, [this, insert] {
    if (!m_context.openFileName) return;
    QString path = m_context.openFileName(ToolFileFilter());
    if (!path.isEmpty() && OpenFile(path)) insert->setEnabled(true);
  });
  connect(insert, &QAction::triggered, this, &TTextSouboru::InsertText);
  connect(close, &QAction::triggered, this, &QDialog::reject);
  resize(520, 400);
}

// Returns false before touching the preview or the title if the file can't be opened or parsed, so
// a failed attempt keeps what was shown. No message is raised here; the caller sees only the
// result.
bool TTextSouboru::OpenFile(const QString& path) {
  // The file is read through the engine's readers, so RTF shows its text and other files their lines.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Reads at most 64 MiB (67,108,864 bytes), which bounds the memory a huge file can take.
  QByteArray bytes = file.read(64 * 1024 * 1024);
  TWPRTFDataCollection document;
  // The stream is built on a view of bytes, so bytes must stay alive and unchanged until loading
  // ends.
  TWPMemoryStream stream(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  TWPLoadParams params;
  params.FormatString = "AUTO";
  // The suffix is what follows the last dot, without the dot: "dopis.v2.rtf" gives "rtf". It
  // accompanies the AUTO format as a hint about the file's type.
  params.Extension = QFileInfo(path).suffix().toStdString();
  if (!LoadFromStream(document, stream, params)) return false;
  QStringList lines;
  // Walks the paragraphs in document order and skips the nodes that stand for a table or a row, so
  // only the remaining paragraphs give a line in the preview.
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument())
    if (!p->IsTable() && !p->IsRow()) lines << QString::fromStdU16String(std::u16string(p->Text()));
  m_preview->setPlainText(lines.join('\n'));
  setWindowTitle(QFileInfo(path).fileName());
  return true;
}

QString TTextSouboru::PreviewText() const { return m_preview->toPlainText(); }

// Takes the text from the preview rather than from the file, so what goes into the document is
// exactly what was shown, without formatting. Closes the dialog afterwards.
void TTextSouboru::InsertText() {
  QString text = m_preview->toPlainText();
  // The preview separates lines with LF, while the core is given CR: "a\nb" is passed on as
  // "a\rb".
  text.replace('\n', '\r');
  m_core.SetSelectedText(text.toStdU16String());
  accept();
}

// ---------------------------------------------------------------- diskette

namespace {

constexpr int kDisketteCodePage = 1250;
const char kDisketteError[] = "Při ukládání souboru na jednotku došlo k chybě!!!!!";

QString DisketteListFile() { return SettingsFilePath(QString::fromUtf8("Uložit na disketu.INI")); }

// A name the user typed for the target: one plain file name, no folders.
bool IsPlainFileName(const QString& name) {
  // Both kinds of slash are refused on every platform, since Save joins the name to a folder
  // twice. "dopis.txt" passes, while "../dopis.txt" and ".." would lead out of that folder and are
  // rejected.
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
         !name.contains(QChar(0));
}

}  // namespace

Tdisketa::Tdisketa(TWPEditorCore& core, TToolContext context, QString targetFolder, QWidget* parent)
    : QDialog(parent), m_core(core), m_context(std::move(context)), m_target(std::move(targetFolder)) {
  setObjectName("disketa");
  setWindowTitle(QString::fromUtf8("Odeslání na disketu "));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Uložte text dokumentu na výměnný disk"), this));
  auto* label = new QLabel(QString::fromUtf8("Zadejte název souboru (i s příponou) : "), this);
  m_name = new QComboBox(this);
  m_name->setEditable(true);
  label->setBuddy(m_name);
  layout->addWidget(label);
  layout->addWidget(m_name);
  QFile list(DisketteListFile());
  if (list.open(QIODevice::ReadOnly)) {
    // The list holds one name per line in UTF-8. Trimming also removes a CR left by CR LF line
    // ends, and blank lines add no entry. If the file is missing, the box simply starts empty.
    for (const QString& line : QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts))
      if (!line.trimmed().isEmpty()) m_name->addItem(line.trimmed());
  }
  auto buttons = AddButtonRow(layout, this, {QString::fromUtf8("Uložit"), QStringLiteral("Storno")});
  // The dialog closes only after a successful save; otherwise the typed name stays for another
  // try.
  connect(buttons[0], &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
}

// Recognises removable disks by their mount point, so "/run/media/x/USB" qualifies and "/mnt/usb"
// does not. The first match in Qt's order wins. On systems without these folders the result is
// empty, and Save then fails until a target folder is set.
QString Tdisketa::DefaultTargetFolder() {
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    QString root = volume.rootPath();
    bool removable = root.startsWith("/media/") || root.startsWith("/run/media/");
    if (removable && volume.isValid() && volume.isReady() && !volume.isReadOnly()) return root;
  }
  return {};
}

// Checks the name and the folder, encodes the text, writes it to a private local copy and then
// copies that to the target. Each failing step leaves through fail, so the user gets one message
// whatever the cause, and the name is not added to the list.
bool Tdisketa::Save() {
  QString name = m_name->currentText().trimmed();
  auto fail = [this] {
    if (m_context.showError) m_context.showError(QString::fromUtf8(kDisketteError));
    return false;
  };
  if (!IsPlainFileName(name) || m_target.isEmpty() || !QFileInfo(m_target).isDir()) return fail();
  // The text goes first to a file of the program's own private folder, then onto the target.
  QTemporaryDir privateFolder;
  // The folder and its contents are deleted when privateFolder goes out of scope, so the early
  // returns below need no cleanup of their own.
  if (!privateFolder.isValid()) return fail();
  QString local = privateFolder.filePath(name);
  // Every line ends with CR LF, the last one too; the text is 8-bit in the Czech code page.
  std::u16string text;
  for (const std::u16string& line : m_core.TextLines()) {
    // Lines "a" and "b" become "a\r\nb\r\n", six bytes once encoded. The line ends are added
    // before encoding, so the codec handles one complete text.
    text += line;
    text += u"\r\n";
  }
  const std::string bytes = CodePageCodec().Encode(kDisketteCodePage, text);
  {
    // The inner block closes the file, which flushes its buffer, before the same path is opened
    // again for reading. Without it the copy could miss the end of the text.
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) return fail();
  }
  QFile source(local);
  if (!source.open(QIODevice::ReadOnly)) return fail();
  // QSaveFile writes to a temporary file and replaces the target only in commit. If opening,
  // writing or committing fails, an existing file of that name keeps its old contents.
  QSaveFile target(QDir(m_target).filePath(name));
  if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit()) return fail();
  // Closed before removal because Windows does not delete a file that is still open.
  source.close();
  QFile::remove(local);
  // Only a name that was saved is remembered, and only once; done writes the list to disk.
  if (m_name->findText(name) < 0) m_name->addItem(name);
  return true;
}

// Runs for Uložit and Storno alike, so the names are stored even when the dialog is cancelled. If
// the list can't be opened for writing, it is skipped silently and the dialog still closes.
void Tdisketa::done(int result) {
  QSaveFile list(DisketteListFile());
  if (list.open(QIODevice::WriteOnly)) {
    for (int i = 0; i < m_name->count(); ++i) list.write((m_name->itemText(i) + "\n").toUtf8());
    list.commit();
  }
  QDialog::done(result);
}

// ---------------------------------------------------------------- path to file

namespace {
const char kPathSection[] = "cesta k souboru";
}

TCesta::TCesta(TWPEditorCore& core, TToolContext context, QWidget* parent)
    : QDialog(parent), m_core(core), m_context(std::move(context)) {
  setObjectName("Cesta");
  setWindowTitle(QStringLiteral("Cesta k souboru"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Vložte do textu úplnou cestu k souboru"), this));
  auto* label = new QLabel(QStringLiteral("Cesta k souboru : "), this);
  m_path = new QComboBox(this);
  m_path->setEditable(true);
  m_path->setMinimumContentsLength(40);
  label->setBuddy(m_path);
  layout->addWidget(label);
  layout->addWidget(m_path);
  TIniFile settings(SettingsFilePath("editor.dat"));
  m_path->addItems(settings.ReadList(QString::fromUtf8(kPathSection)));
  // With no stored index the default -1 selects nothing, so the box starts blank although the
  // earlier paths are in its list. The items must be added first, or the index would have nothing
  // to point to.
  m_path->setCurrentIndex(settings.ReadInteger(QString::fromUtf8(kPathSection), "ItemIndex", -1));
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("Vybrat"), QString::fromUtf8("Vložit"), QStringLiteral("Storno")});
  buttons[0]->setDefault(false);
  // Enter inserts the path; without this it could open the file picker instead.
  buttons[1]->setDefault(true);
  connect(buttons[0], &QPushButton::clicked, this, &TCesta::Choose);
  connect(buttons[1], &QPushButton::clicked, this, &TCesta::Insert);
  connect(buttons[2], &QPushButton::clicked, this, &QDialog::reject);
}

// Only fills the edit line, with the platform's own separators. The path joins the list when
// Insert runs, and a cancelled picker leaves the line as it was.
void TCesta::Choose() {
  if (!m_context.openFileName) return;
  QString path = m_context.openFileName(ToolFileFilter());
  if (!path.isEmpty()) m_path->setEditText(QDir::toNativeSeparators(path));
}

// An empty line inserts nothing but still closes the dialog. Otherwise the path goes into the
// document and is added to the list if it is new.
void TCesta::Insert() {
  QString path = m_path->currentText();
  if (!path.isEmpty()) {
    m_core.InsertText(path.toStdU16String());
    if (m_path->findText(path) < 0) m_path->addItem(path);
    // Selects the path just used so that done stores its position. If it is the third item,
    // ItemIndex is saved as 2 and the next dialog opens with it.
    m_path->setCurrentIndex(m_path->findText(path));
  }
  accept();
}

// Stores the list and the selected index together, after Storno too. The base call comes last
// because it closes the dialog and reports the result.
void TCesta::done(int result) {
  TIniFile settings(SettingsFilePath("editor.dat"));
  QStringList items;
  for (int i = 0; i < m_path->count(); ++i) items << m_path->itemText(i);
  settings.WriteList(QString::fromUtf8(kPathSection), items);
  settings.WriteInteger(QString::fromUtf8(kPathSection), "ItemIndex", m_path->currentIndex());
  settings.UpdateFile();
  QDialog::done(result);
}

// ---------------------------------------------------------------- page colour

Tfstranka::Tfstranka(TWPEditorCore& core, QWidget* parent) : QDialog(parent), m_core(core) {
  setObjectName("fstranka");
  setWindowTitle(QString::fromUtf8("Stránka"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Zvolte barvu stránky dokumentu"), this));
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  auto* pageLayout = new QVBoxLayout(page);
  auto* group = new QGroupBox(QString::fromUtf8("Nastavení barvy stránky"), page);
  auto* groupLayout = new QVBoxLayout(group);
  m_swatch = new QPushButton(group);
  m_swatch->setMinimumHeight(40);
  groupLayout->addWidget(m_swatch);
  pageLayout->addWidget(group);
  tabs->addTab(page, QStringLiteral("Barva"));
  layout->addWidget(tabs);
  connect(m_swatch, &QPushButton::clicked, this, [this] {
    QColor chosen = QColorDialog::getColor(m_colour, this);
    // A cancelled colour picker returns an invalid colour, and the swatch then keeps its present
    // one.
    if (chosen.isValid()) SetColour(chosen);
  });
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("OK"), QStringLiteral("Storno"), QString::fromUtf8("Použít")});
  connect(buttons[0], &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
  connect(buttons[2], &QPushButton::clicked, this, &Tfstranka::Apply);
  // Goes through SetColour so that the swatch and m_colour agree from the start. It needs
  // m_swatch, so it must follow the creation of the button.
  SetColour(Qt::white);
}

// The one place that changes m_colour, which keeps the swatch in step with what Apply will send.
// Nothing reaches the document until then.
void Tfstranka::SetColour(const QColor& colour) {
  m_colour = colour;
  m_swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
}

// Packs the colour with red in the lowest byte, then green, then blue. Red 255, green 128, blue 0
// gives 255 + 128 * 256 = 33023, or 0x0080FF, the reverse of the usual RRGGBB order.
void Tfstranka::Apply() {
  uint32_t rgb = static_cast<uint32_t>(m_colour.red()) | (static_cast<uint32_t>(m_colour.green()) << 8) |
                 (static_cast<uint32_t>(m_colour.blue()) << 16);
  // SetColors takes both colours at once, so the current desktop colour is passed back to keep it
  // unchanged.
  m_core.SetColors(rgb, m_core.Arrangement().DesktopColor);
}

// ---------------------------------------------------------------- properties

Tfvlastnosti::Tfvlastnosti(TWPEditorCore& core, QWidget* parent) : QDialog(parent), m_core(core) {
  setObjectName("fvlastnosti");
  setWindowTitle(QStringLiteral("Vlastnosti"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Vlastnosti otevřeného dokumentu"), this));
  const struct { const char* group; std::vector<std::pair<const char*, const char*>> rows; } groups[] = {
      {"Obecné", {{"Název", "lNazev"}, {"Cesta", "lCesta"}}},
      {"Rozšířené",
       {{"Datum vytvoření", "lDatum"}, {"Počet slov", "lSlova"}, {"Počet řáků", "lRadky"},
        {"Počet mezer", "lMezery"}, {"Počet znaků", "lZnaky"}}},
  };
  for (const auto& g : groups) {
    auto* box = new QGroupBox(QString::fromUtf8(g.group), this);
    auto* form = new QFormLayout(box);
    for (const auto& [caption, name] : g.rows) {
      auto* value = new QLabel(box);
      // The object name is the key by which Fill and Value find the label. A name changed in the
      // table must be changed there too, otherwise the field just stays empty.
      value->setObjectName(name);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse);
      form->addRow(QString::fromUtf8(caption), value);
    }
    layout->addWidget(box);
  }
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("OK")});
  connect(buttons[0], &QPushButton::clicked, this, &QDialog::accept);
}

// Fills the labels at each showing, before the base class handles the event, so a dialog that is
// reused shows the document's present state.
void Tfvlastnosti::showEvent(QShowEvent* event) {
  Fill();
  QDialog::showEvent(event);
}

void Tfvlastnosti::Fill() {
  // An unknown name is ignored without a message.
  auto set = [this](const char* name, const QString& text) {
    if (auto* label = findChild<QLabel*>(name)) label->setText(text);
  };
  // The document's own file: empty while it is untitled.
  QString file = QString::fromStdString(m_core.LastFileName());
  QFileInfo info(file);
  set("lNazev", file.isEmpty() ? QString() : info.fileName());
  set("lCesta", file.isEmpty() ? QString() : QDir::toNativeSeparators(info.absolutePath()));
  set("lDatum", file.isEmpty() || !info.exists() ? QString()
                                                 : QLocale(QLocale::Czech).toString(info.birthTime().isValid()
                                                                                       ? info.birthTime()
                                                                                       : info.lastModified(),
                                                                                   QLocale::ShortFormat));
  // The counts are taken from the lines joined as Save joins them, so CountCharacters also
  // receives the CR LF pairs. The line count comes from the loop itself: "a b" and "c" give two
  // lines.
  std::u16string text;
  int lines = 0;
  for (const std::u16string& line : m_core.TextLines()) {
    text += line;
    text += u"\r\n";
    ++lines;
  }
  TCharacterCounts counts = CountCharacters(text);
  set("lSlova", QString::number(counts.words));
  set("lRadky", QString::number(lines));
  set("lMezery", QString::number(counts.blanks));
  set("lZnaky", QString::number(counts.characters));
}

// An empty string can mean either an unknown name or a field without a value.
QString Tfvlastnosti::Value(const char* name) const {
  auto* label = findChild<QLabel*>(name);
  return label ? label->text() : QString();
}

// ---------------------------------------------------------------- about

Taplikace::Taplikace(TToolContext context, QString webAddress, QString mailAddress, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_web(std::move(webAddress)), m_mail(std::move(mailAddress)) {
  setObjectName("aplikace");
  setWindowTitle(QStringLiteral("O Aplikaci ZANT Editor"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Textový editor s českým prostředím"), this));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Autor :"), new QLabel(QString::fromUtf8("Tým ZANT Editoru"), this));
  auto* web = new QPushButton(m_web, this);
  web->setFlat(true);
  web->setCursor(Qt::PointingHandCursor);
  auto* mail = new QPushButton(m_mail, this);
  mail->setFlat(true);
  mail->setCursor(Qt::PointingHandCursor);
  form->addRow(QString::fromUtf8("Web :"), web);
  form->addRow(QString::fromUtf8("E-mail :"), mail);
  auto* version = new QLabel(Version(), this);
  version->setObjectName("lVerze");
  form->addRow(QStringLiteral("Verze :"), version);
  form->addRow(QString::fromUtf8("Datum vydání :"), new QLabel(QStringLiteral("19. 12. 2026"), this));
  layout->addLayout(form);
  layout->addWidget(new QLabel(QString::fromUtf8("Děkujeme všem, kteří program zkoušejí a posílají připomínky."), this));
  connect(web, &QPushButton::clicked, this, &Taplikace::OpenWeb);
  connect(mail, &QPushButton::clicked, this, &Taplikace::OpenMail);
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("&OK")});
  connect(buttons[0], &QPushButton::clicked, this, &QDialog::accept);
}

// Without an openUrl callback opened is false, so a missing callback and a failed start show the
// same message.
void Taplikace::OpenWeb() {
  bool opened = m_context.openUrl && m_context.openUrl(QUrl(m_web));
  if (!opened && m_context.showError) m_context.showError(QStringLiteral("Nepodarilo se spustit prohlizec"));
}

// Builds a mail link with the subject filled in. Spaces are encoded by hand over the whole link,
// so the subject reads "ZANT%20Editor%20verze%202.0.0" and follows Version when that changes.
QUrl Taplikace::MailUrl() const {
  QString link = QStringLiteral("mailto:") + m_mail + QStringLiteral("?subject=ZANT Editor verze ") + Version();
  link.replace(' ', QStringLiteral("%20"));
  return QUrl(link, QUrl::TolerantMode);
}

// Unlike OpenWeb, it ignores the result and reports no failure.
void Taplikace::OpenMail() {
  if (m_context.openUrl) m_context.openUrl(MailUrl());
}

// ---------------------------------------------------------------- what's new

Tfnovinky::Tfnovinky(QWidget* parent) : QDialog(parent) {
  setObjectName("fnovinky");
  setWindowTitle(QString::fromUtf8("Co je nového"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Novinky této verze"), this));
  auto* tabs = new QTabWidget(this);
  const struct { const char* title; const char* text; } pages[] = {
      {"Přidáno",
       "Vlastní jádro dokumentu pro RTF, HTML, text a formát WPT\nTisk, náhled a export do PDF\nKontrola pravopisu "
       "podle slovníků Hunspell\nKalkulačka, čísla slovy, datum a čas"},
      {"Opraveno", "Ukládání nikdy nepřepíše původní soubor, dokud není nový celý zapsán\nČeská písmena se neztrácejí "
                   "mezi dialogy a dokumentem"},
      {"Odebráno", "Ukládání na disketu nahrazuje ukládání na výměnný disk"},
  };
  // One read-only tab is made for each row of the table, in table order, so a new page needs only
  // a new row. The line breaks inside the texts separate the points.
  for (const auto& page : pages) {
    auto* text = new QPlainTextEdit(QString::fromUtf8(page.text), tabs);
    text->setReadOnly(true);
    tabs->addTab(text, QString::fromUtf8(page.title));
  }
  layout->addWidget(tabs, 1);
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("OK")});
  connect(buttons[0], &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zant
