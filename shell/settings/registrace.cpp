/*
 * Lets the user keep a list of extensions that open in the editor. The constructor fills the list
 * from the file, bPridejClick and bSmazatClick change the registration at once, and bOkClick
 * writes the list back. Closing with bZrusitClick leaves the file as it was.
 */
#include "registrace.h"

#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "FileTypeRegistration.h"
#include "IniFile.h"
#include "ToolHeading.h"
#include "WPDialogHook.h"

namespace zant {

namespace {

// A list file larger than this is no list of ours.
constexpr qint64 kMaxListSize = 1024 * 1024;

QString TypesPath() { return SettingsFilePath(QStringLiteral("Typy.INI")); }

}  // namespace

// "*.txt" gives "TXT", "txt" gives "TXT" and "a.tar.gz" gives "TAR.GZ", since the cut is at the
// first dot. A lone "." gives an empty string, which bPridejClick does not register.
QString TypedExtension(const QString& text) {
  QString extension = text.trimmed().toUpper();
  const qsizetype dot = extension.indexOf(u'.');
  if (dot >= 0) extension = extension.mid(dot + 1);
  return extension;
}

QStringList ReadTypeList(const QString& path) {
  QFile file(path);
  QStringList items;
  // A missing file has size 0 and then fails to open, so it gives an empty list like one that is
  // too large.
  if (file.size() > kMaxListSize || !file.open(QIODevice::ReadOnly)) return items;
  for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    // Trimming also removes the carriage return of files with Windows line ends.
    line = line.trimmed();
    if (!line.isEmpty()) items << line;
  }
  return items;
}

bool WriteTypeList(const QString& path, const QStringList& extensions) {
  QString text;
  for (const QString& extension : extensions) text += extension.toUpper() + u'\n';
  // QSaveFile writes to a temporary file and replaces the old list in commit(), so a failed write
  // leaves the old list in place.
  QSaveFile file(path);
  // The size is compared in bytes, because UTF-8 text can be longer than its number of characters.
  const QByteArray bytes = text.toUtf8();
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

Treg::Treg(TFileTypeRegistration& registration, THost host, QWidget* parent)
    : QDialog(parent), m_registration(registration), m_host(std::move(host)) {
  setObjectName(QStringLiteral("reg"));
  setWindowTitle(QStringLiteral("Vlastní registrace"));
  auto* main = new QVBoxLayout(this);
  main->addWidget(MakeToolHeading(QStringLiteral("Registorovaná přípona se bude otevírat v ZANT Editor"), this));
  auto* grid = new QGridLayout;
  main->addLayout(grid, 1);
  lbTyp = new QListWidget(this);
  lbTyp->setObjectName(QStringLiteral("lbTyp"));
  eTyp = new QLineEdit(this);
  eTyp->setObjectName(QStringLiteral("eTyp"));
  bPridej = new QPushButton(QStringLiteral("&Přidat"), this);
  bPridej->setObjectName(QStringLiteral("bPridej"));
  bSmazat = new QPushButton(QStringLiteral("&Smazat"), this);
  bSmazat->setObjectName(QStringLiteral("bSmazat"));
  grid->addWidget(eTyp, 0, 0);
  grid->addWidget(bPridej, 0, 1);
  grid->addWidget(lbTyp, 1, 0, 2, 1);
  grid->addWidget(bSmazat, 1, 1, Qt::AlignTop);
  const auto buttons = AddButtonRow(main, this, {QStringLiteral("Ok"), QStringLiteral("Zrušit")});
  bOk = buttons[0];
  bZrusit = buttons[1];
  bOk->setObjectName(QStringLiteral("bOk"));
  bZrusit->setObjectName(QStringLiteral("bZrusit"));
  // Enter in the edit adds the extension; it does not close the window.
  for (QPushButton* b : {bPridej, bSmazat, bOk, bZrusit}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(lbTyp, &QListWidget::itemClicked, this, [this] { lbTypClick(); });
  connect(bPridej, &QPushButton::clicked, this, &Treg::bPridejClick);
  connect(eTyp, &QLineEdit::returnPressed, this, &Treg::bPridejClick);
  connect(bSmazat, &QPushButton::clicked, this, &Treg::bSmazatClick);
  connect(bOk, &QPushButton::clicked, this, &Treg::bOkClick);
  connect(bZrusit, &QPushButton::clicked, this, &Treg::bZrusitClick);
  FormCreate();
}

void Treg::Execute() { RunDialog(*this); }

void Treg::FormCreate() {
  lbTyp->clear();
  lbTyp->addItems(ReadTypeList(TypesPath()));
}

void Treg::lbTypClick() {
  if (QListWidgetItem* item = lbTyp->currentItem()) eTyp->setText(item->text());
}

// An extension joins the list after Register has succeeded. One that is already listed is not
// registered again, and the edit is cleared in these cases and after a failure alike.
void Treg::bPridejClick() {
  if (eTyp->text().isEmpty()) return;
  const QString extension = TypedExtension(eTyp->text());
  if (!extension.isEmpty() && lbTyp->findItems(extension, Qt::MatchFixedString | Qt::MatchCaseSensitive).isEmpty()) {
    if (m_registration.Register(u'.' + extension, true)) {
      lbTyp->addItem(extension);
    } else if (m_host.Warn) {
      m_host.Warn(QStringLiteral("Příponu \"%1\" nelze zaregistrovat.").arg(extension));
    }
  }
  eTyp->clear();
  eTyp->setFocus();
}

void Treg::bSmazatClick() {
  QListWidgetItem* item = lbTyp->currentItem();
  // The current item can stay current without being selected, so both are tested before something
  // is removed.
  if (item == nullptr || !item->isSelected()) return;
  m_registration.Register(u'.' + item->text(), false);
  // Deleting the item also takes it out of the list widget. It comes last because the call above
  // still needs its text.
  delete item;
}

// A failed write gives a warning, and the window closes all the same.
void Treg::bOkClick() {
  QStringList items;
  for (int i = 0; i < lbTyp->count(); ++i) items << lbTyp->item(i)->text();
  if (!WriteTypeList(TypesPath(), items) && m_host.Warn)
    m_host.Warn(QStringLiteral("Seznam přípon se nepodařilo uložit."));
  accept();
}

void Treg::bZrusitClick() { reject(); }

}  // namespace zant
