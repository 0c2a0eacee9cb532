// One bounded download over http or https: a time limit, a size cap and checked redirects.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QNetworkReply>

class QNetworkAccessManager;


namespace zant {

struct TDownloadLimits {
  qint64 maxBytes = 32 * 1024 * 1024;
  int timeoutMs = 20000;
  int maxRedirects = 5;
  // Only https, except for the machine's own loopback addresses.
  bool httpsOnly = false;
};

// Whether an address may be fetched: http or https with a host, never a file or another scheme;
// with httpsOnly, plain http only to the loopback interface.
bool DownloadAllowed(const QUrl& url, bool httpsOnly);

// Fetches one address into memory and reports once through Finished; nothing is written to disk.
class TDownloader : public QObject {
  Q_OBJECT
 public:
  explicit TDownloader(QObject* parent = nullptr);
  ~TDownloader() override;

  void Start(const QUrl& url, const TDownloadLimits& limits = {});
  void Abort();
  bool Running() const { return m_reply != nullptr; }

 signals:
  // ok with the bytes, or not ok with a short reason (English, for the log of a message box).
  void Finished(bool ok, const QByteArray& data, const QString& reason);

 private:
  void Fail(const QString& reason);
  void Done();

  QNetworkAccessManager* m_network;
  QPointer<QNetworkReply> m_reply;
  TDownloadLimits m_limits;
  QByteArray m_data;
  QString m_failure;
};

}  // namespace zant
