// The version check of the help menu: one download of the version page, shown beside our own version.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

#include "Download.h"

namespace zant {

// The message a box shows after a check, and whether it is an error.
struct TVersionMessage {
  bool error = false;
  QString text;
};

// The version page's address on the maker's site (the host is a setting).
QUrl VersionPageUrl(const QString& siteAddress);
// The page's text as the box shows it: its lines joined with CR LF, markup included, as plain text.
QString VersionPageText(const QByteArray& page);
TVersionMessage VersionMessage(bool ok, const QByteArray& page, const QString& currentVersion);

// Runs one check at a time; the answer is never run or interpreted, only shown as plain text.
class TVersionCheck : public QObject {
  Q_OBJECT
 public:
  explicit TVersionCheck(QObject* parent = nullptr);

  // Starts a check unless one is running or checking is switched off; show gets the outcome.
  bool Start(const QUrl& page, const QString& currentVersion, std::function<void(const TVersionMessage&)> show,
             bool enabled = true, TDownloadLimits limits = DefaultLimits());
  void Cancel() { m_download.Abort(); }
  static TDownloadLimits DefaultLimits();

 private:
  TDownloader m_download;
};

}  // namespace zant
