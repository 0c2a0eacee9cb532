// Bounded downloads with QNetworkAccessManager.
#include "Download.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zant {

// Fetches one address at a time into memory, within limits on size, time and redirects, and
// reports the outcome through Finished. An https address with a host passes the check; http passes
// when httpsOnly is off or the host is localhost or a loopback address. The same check is applied
// to the first address and to every redirect. Fail stores a reason and aborts the reply, whose
// finished signal leads to Done, while Abort disconnects first and so ends a transfer without a
// report.
bool DownloadAllowed(const QUrl& url, bool httpsOnly) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  QString scheme = url.scheme().toLower();
  if (scheme == "https") return true;
  if (scheme != "http") return false;
  if (!httpsOnly) return true;
  QHostAddress address(url.host());
  return url.host().compare("localhost", Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback());
}

TDownloader::TDownloader(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

TDownloader::~TDownloader() { Abort(); }

void TDownloader::Start(const QUrl& url, const TDownloadLimits& limits) {
  Abort();
  m_limits = limits;
  m_data.clear();
  m_failure.clear();
  if (!DownloadAllowed(url, limits.httpsOnly)) {
    // Reported from the event loop, as every other outcome is.
    QMetaObject::invokeMethod(
        this, [this] { emit Finished(false, {}, QStringLiteral("address not allowed")); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest request(url);
  // With this policy Qt follows a redirect only after redirectAllowed is emitted, which gives the
  // handler below its chance to refuse.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(limits.maxRedirects);
  request.setTransferTimeout(limits.timeoutMs);
  m_reply = m_network->get(request);
  QNetworkReply* reply = m_reply;
  connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
    if (DownloadAllowed(target, m_limits.httpsOnly)) {
      emit reply->redirectAllowed();
    } else {
      Fail(QStringLiteral("redirect to an address that is not allowed"));
    }
  });
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
    bool known = false;
    qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // Stops early when the server declares its length; without that header the count in readyRead
    // sets the limit.
    if (known && length > m_limits.maxBytes) Fail(QStringLiteral("answer too large"));
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    m_data += reply->readAll();
    if (m_data.size() > m_limits.maxBytes) Fail(QStringLiteral("answer too large"));
  });
  connect(reply, &QNetworkReply::finished, this, &TDownloader::Done);
}

void TDownloader::Fail(const QString& reason) {
  // The first reason wins. It is stored before abort, because abort emits finished and Done reads
  // it.
  if (!m_reply || !m_failure.isEmpty()) return;
  m_failure = reason;
  m_reply->abort();
}

void TDownloader::Done() {
  QNetworkReply* reply = m_reply;
  if (!reply) return;
  // Cleared before Finished is emitted, so a receiver can call Start at once without Abort
  // touching this reply.
  m_reply = nullptr;
  reply->deleteLater();
  if (!m_failure.isEmpty()) {
    m_data.clear();
    emit Finished(false, {}, m_failure);
    return;
  }
  int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || status >= 400) {
    // Fail's aborts were handled above and Abort disconnects, which leaves the transfer timeout as
    // the source of a cancelled reply here.
    QString reason = reply->error() == QNetworkReply::OperationCanceledError
                         ? QStringLiteral("time limit reached")
                         : (status >= 400 ? QStringLiteral("server answered %1").arg(status) : reply->errorString());
    m_data.clear();
    emit Finished(false, {}, reason);
    return;
  }
  m_data += reply->readAll();
  if (m_data.size() > m_limits.maxBytes) {
    m_data.clear();
    emit Finished(false, {}, QStringLiteral("answer too large"));
    return;
  }
  QByteArray data = std::move(m_data);
  m_data.clear();
  emit Finished(true, data, {});
}

void TDownloader::Abort() {
  if (!m_reply) return;
  QNetworkReply* reply = m_reply;
  m_reply = nullptr;
  // Must precede abort, whose finished signal would otherwise run Done.
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

}  // namespace zant
