// Copies of documents in another format made by LibreOffice, kept in the build folder between runs so that
// soffice runs only for the copies that are missing, all of them in one call.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace zant::testing {

// The copies of the sources (same base names) in the format; an empty list when soffice could not make them.
inline QStringList OfficeCopies(const QStringList& sources, const QString& format) {
  const QDir cache(QStringLiteral(ZANT_OFFICE_CACHE));
  cache.mkpath(QStringLiteral("."));
  QStringList copies, missing;
  for (const QString& source : sources) {
    copies << cache.filePath(QFileInfo(source).completeBaseName() + u'.' + format);
    if (!QFileInfo::exists(copies.back())) missing << source;
  }
  if (missing.isEmpty()) return copies;
  // Written into a private folder and renamed into the cache, so that a test running beside never reads half a
  // file.
  QTemporaryDir work(cache.filePath(QStringLiteral("work-XXXXXX")));
  QProcess soffice;
  soffice.start(QStringLiteral("soffice"), QStringList{"--headless", "--norestore",
                                                       "-env:UserInstallation=file://" + work.path() + "/profile",
                                                       "--convert-to", format, "--outdir", work.path()} + missing);
  if (!soffice.waitForFinished(300000)) return {};
  for (const QString& source : missing) {
    const QString name = QFileInfo(source).completeBaseName() + u'.' + format;
    if (!QFile::rename(work.filePath(name), cache.filePath(name)) && !QFileInfo::exists(cache.filePath(name))) return {};
  }
  return copies;
}

}  // namespace zant::testing
