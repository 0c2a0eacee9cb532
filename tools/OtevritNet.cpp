// Open from the internet: one bounded download, handed to the program's own readers.
#include "OtevritNet.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "IniFile.h"
#include "ToolHeading.h"

namespace zant {

namespace {

// Where the dialog's size is stored, in the main window's settings file.
const char kSizeSection[] = "Otevrit z internetu";

}  // namespace

TOtevritNet::TOtevritNet(THost host, QString productPage, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)), m_productPage(std::move(productPage)) {
  setObjectName("OtevritNet");
  setWindowTitle(QString::fromUtf8("Otevoít z interentu"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Otevře soubor z libovolné www stránky"), this));
  auto* label = new QLabel(QString::fromUtf8("www stránka"), this);
  m_address = new QComboBox(this);
  m_address->setObjectName("cbOtevrit");
  m_address->setEditable(true);
  m_address->setMinimumContentsLength(40);
  m_address->setEditText(m_productPage);
  label->setBuddy(m_address);
  layout->addWidget(label);
  layout->addWidget(m_address);
  auto buttons = AddButtonRow(layout, this,
                              {QString::fromUtf8("Otevřít"), QStringLiteral("Storno"), QStringLiteral("Odkaz na Editor")});
  buttons[0]->setObjectName("bOtevrit");
  buttons[1]->setObjectName("bStorno");
  buttons[2]->setObjectName("Button1");
  connect(buttons[0], &QPushButton::clicked, this, &TOtevritNet::Open);
  // The transfer is stopped before the dialog closes, so that it does not go on behind a cancelled
  // dialog.
  connect(buttons[1], &QPushButton::clicked, this, [this] {
    m_download.Abort();
    reject();
  });
  connect(buttons[2], &QPushButton::clicked, this, [this] { m_address->setEditText(m_productPage); });
  connect(&m_download, &TDownloader::Finished, this, &TOtevritNet::Downloaded);
  // The limits go to each Start: at most 64 MiB of data and a timeout of 30,000 ms, or 30 seconds.
  m_limits.maxBytes = 64 * 1024 * 1024;
  m_limits.timeoutMs = 30000;
  const TIniFile settings(SettingsFilePath(QStringLiteral("editor.dat")));
  const QString section = QString::fromUtf8(kSizeSection);
  const int width = settings.ReadInteger(section, QStringLiteral("Width"), 0);
  const int height = settings.ReadInteger(section, QStringLiteral("Height"), 0);
  // A missing width or height reads as 0, and the layout's own size is then kept.
  if (width > 0 && height > 0) resize(width, height);
}

// Accepting and cancelling both hide the dialog, so the size is saved either way.
void TOtevritNet::hideEvent(QHideEvent* event) {
  TIniFile settings(SettingsFilePath(QStringLiteral("editor.dat")));
  const QString section = QString::fromUtf8(kSizeSection);
  settings.WriteInteger(section, QStringLiteral("Width"), width());
  settings.WriteInteger(section, QStringLiteral("Height"), height());
  settings.UpdateFile();
  QDialog::hideEvent(event);
}

QString TOtevritNet::FailureMessage(const QString& address) {
  return QString::fromUtf8("Dokument z adresy %1 se nepodařilo otevřít.").arg(address);
}

// True means only that the download has started; its outcome arrives later in Downloaded. An empty
// address or a running download returns false without a message.
bool TOtevritNet::Open() {
  QString text = m_address->currentText().trimmed();
  QUrl url = QUrl::fromUserInput(text);
  if (text.isEmpty() || Busy()) return false;
  if (!DownloadAllowed(url, false)) {
    if (m_host.showError) m_host.showError(FailureMessage(text));
    return false;
  }
  // Asked only once the address has been accepted, so nobody is asked to give up a document for an
  // address that is refused anyway.
  if (m_host.confirmDiscard && !m_host.confirmDiscard()) return false;
  // Set before Start because Downloaded reads it for the address and passes it to the host.
  m_pending = url;
  m_download.Start(url, m_limits);
  return true;
}

// The dialog closes only if the download succeeded and the host could open the data. Either
// failure shows the same message and leaves the dialog open for another try.
void TOtevritNet::Downloaded(bool ok, const QByteArray& data, const QString& reason) {
  QString address = m_pending.toString();
  // The host gets a copy of its own, since reason is const.
  QString why = reason;
  if (ok && m_host.openBytes && m_host.openBytes(data, m_pending, why)) {
    if (m_address->findText(address) < 0) m_address->addItem(address);
    accept();
    return;
  }
  if (m_host.showError) m_host.showError(FailureMessage(address));
}

}  // namespace zant
