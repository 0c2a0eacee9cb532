// The similarity of two texts by the shared corpus tool (textsim.py): 0 when it cannot run.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace zant::testing {

inline double TextSimilarity(const std::string& a, const std::string& b) {
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("a.txt")), second = dir.filePath(QStringLiteral("b.txt"));
  for (const auto& [path, text] : {std::pair{first, &a}, std::pair{second, &b}}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(text->data(), static_cast<qint64>(text->size()));
  }
  QProcess process;
  process.start(QStringLiteral("python3"), {QString(ZANT_SHARED_DIR) + "/tools/textsim.py", first, second});
  if (!process.waitForFinished(60000)) return 0;
  return process.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace zant::testing
