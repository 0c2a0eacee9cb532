// Version check: a small https download whose text is shown in a box.
#include "aktualizace.h"

#include <QStringConverter>
#include <QStringList>

namespace zant {

// A bare host name parses as a path without a scheme, so it is parsed again with https in front. A
// scheme that was given stays, and a path in the setting is replaced.
QUrl VersionPageUrl(const QString& siteAddress) {
  QUrl url(siteAddress.trimmed());
  if (url.scheme().isEmpty()) url = QUrl(QStringLiteral("https://") + siteAddress.trimmed());
  url.setPath(QStringLiteral("/zant_editor/verze.html"));
  return url;
}

QString VersionPageText(const QByteArray& page) {
  auto decoder = QStringDecoder(QStringDecoder::Utf8);
  QString text = decoder(page);
  if (decoder.hasError()) text = QString::fromLatin1(page);
  // CR LF goes first; were lone CRs replaced before it, each CR LF would become two line ends.
  // "a\r\nb\rc\n\n" comes out as "a\r\nb\r\nc".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace('\r', '\n');
  QStringList lines = text.split('\n');
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines.join(QStringLiteral("\r\n"));
}

// A failed download gives one fixed text whatever the reason, and the page bytes are ignored.
TVersionMessage VersionMessage(bool ok, const QByteArray& page, const QString& currentVersion) {
  if (!ok) return {true, QString::fromUtf8("Momentálně nejste připojen k internetu. ")};
  return {false, QString::fromUtf8("Na internetu je nejnovější verze : ") + VersionPageText(page) +
                     QString::fromUtf8("\rVyužíváte verzi : ") + currentVersion};
}

TVersionCheck::TVersionCheck(QObject* parent) : QObject(parent) {}

TDownloadLimits TVersionCheck::DefaultLimits() {
  TDownloadLimits limits;
  limits.maxBytes = 64 * 1024;
  limits.timeoutMs = 15000;
  limits.httpsOnly = true;
  return limits;
}

// When it returns false, show is not called for this request, and a check already running keeps
// its own.
bool TVersionCheck::Start(const QUrl& page, const QString& currentVersion,
                          std::function<void(const TVersionMessage&)> show, bool enabled, TDownloadLimits limits) {
  if (!enabled || m_download.Running()) return false;
  // Drops the connection of the previous check; otherwise its show would be called again with this
  // result.
  m_download.disconnect(this);
  connect(&m_download, &TDownloader::Finished, this,
          [show, currentVersion](bool ok, const QByteArray& data, const QString&) {
            if (show) show(VersionMessage(ok, data, currentVersion));
          });
  m_download.Start(page, limits);
  return true;
}

}  // namespace zant
