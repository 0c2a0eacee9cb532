// Outside converters run through QProcess with an argument list, a time limit and a private folder.
#include "WPWordConv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zant {

namespace {

// RTF larger than this is not read back from a converter.
constexpr qint64 kMaxConvertedBytes = 512LL * 1024 * 1024;

QStringList SplitList(const QString& text) { return text.split(' ', Qt::SkipEmptyParts); }

}  // namespace

QString ConverterErrorText(int code) {
  static const char* const texts[] = {"",
                                      "Could not open user file",
                                      "Error during read",
                                      "Error opening conversion file",
                                      "Error during write",
                                      "Invalid data in conversion file",
                                      "Error opening exception file",
                                      "Error writing exception file",
                                      "Out of memory",
                                      "Invalid document",
                                      "Out of space on output",
                                      "Conversion file too large for target",
                                      "Internal Error",
                                      "Conversion canceled by user",
                                      "Unknown Fileformat"};
  // Negative codes share the texts of the positive ones, so -5 and 5 read the same. Zero and codes
  // above 14 give an empty string; a text added to the table needs this bound raised.
  code = code < 0 ? -code : code;
  return code >= 1 && code <= 14 ? QString::fromLatin1(texts[code]) : QString();
}

TWPWordConverter::TWPWordConverter() = default;
TWPWordConverter::~TWPWordConverter() = default;

// A converter's own settings folder, made once per converter object so that later runs start faster.
QString TWPWordConverter::ProfileFolder() const {
  // The folder is made on first use and is removed with the converter object. If it cannot be
  // created, the common temporary folder stands in.
  if (!m_profile) m_profile = std::make_unique<QTemporaryDir>();
  return m_profile->isValid() ? m_profile->path() : QDir::tempPath();
}

// Only programs found on the search path are listed. The order matters, because Convert tries
// entries from the front: docx and odt are in both lists, so pandoc gets them only when
// LibreOffice is absent or fails.
std::vector<TWPConverterEntry> TWPWordConverter::DefaultConverters() {
  std::vector<TWPConverterEntry> entries;
  QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (!soffice.isEmpty())
    entries.push_back({QStringLiteral("LibreOffice"),
                       {"doc", "docx", "docm", "dot", "dotx", "odt", "ott", "fodt", "sxw", "wpd", "wps", "wri", "abw",
                        "pages", "lwp"},
                       soffice,
                       {"--headless", "--norestore", "-env:UserInstallation=file://{profile}", "--convert-to",
                        "rtf", "--outdir", "{outdir}", "{input}"},
                       120000});
  QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (!pandoc.isEmpty())
    entries.push_back({QStringLiteral("pandoc"),
                       {"md", "markdown", "rst", "tex", "epub", "org", "textile", "docx", "odt"},
                       pandoc,
                       {"--standalone", "--to", "rtf", "--output", "{outdir}/converted.rtf", "{input}"},
                       60000});
  return entries;
}

// The settings file: one group per converter with Name, Extensions, Program, Arguments and Timeout.
std::vector<TWPConverterEntry> TWPWordConverter::ReadSettings(const QString& settingsFile) {
  std::vector<TWPConverterEntry> entries;
  QFile file(settingsFile);
  if (!file.open(QIODevice::ReadOnly)) return entries;
  TWPConverterEntry current;
  bool inGroup = false;
  auto finish = [&] {
    // A group without a name, extensions or program is dropped. The reset also discards keys that
    // stood before the first group header.
    if (inGroup && !current.name.isEmpty() && !current.extensions.isEmpty() && !current.program.isEmpty())
      entries.push_back(current);
    current = TWPConverterEntry{};
  };
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      finish();
      inGroup = true;
      continue;
    }
    qsizetype eq = line.indexOf('=');
    // Only the first equals sign separates key and value, so an argument may contain further ones.
    // Lines without a key are passed over.
    if (eq <= 0) continue;
    QString key = line.left(eq).trimmed().toLower(), value = line.mid(eq + 1).trimmed();
    // Extensions are lowered because Convert looks them up by a lower-case suffix. Arguments may
    // be quoted to keep spaces. The timeout is held between one second and one hour, so
    // "Timeout=500" or an unreadable number becomes 1000 ms.
    if (key == "name") current.name = value;
    else if (key == "extensions") current.extensions = SplitList(value.toLower());
    else if (key == "program") current.program = value;
    else if (key == "arguments") current.arguments = QProcess::splitCommand(value);
    else if (key == "timeout") current.timeoutMs = qBound(1000, value.toInt(), 3600000);
  }
  // No header follows the last group, so it has to be closed here.
  finish();
  return entries;
}

void TWPWordConverter::ListConverters(const QString& settingsFile) {
  // An existing settings file replaces the built-in converters entirely, even when it yields no
  // usable group.
  m_entries = !settingsFile.isEmpty() && QFileInfo::exists(settingsFile) ? ReadSettings(settingsFile)
                                                                         : DefaultConverters();
}

QStringList TWPWordConverter::Converters() const {
  // Each row starts with a space, as in " MD RST=/usr/bin/pandoc".
  QStringList list;
  for (const TWPConverterEntry& entry : m_entries)
    list << QStringLiteral(" ") + entry.extensions.join(' ').toUpper() + QStringLiteral("=") + entry.program;
  return list;
}

QString TWPWordConverter::FilterText() const {
  QStringList rows;
  for (const TWPConverterEntry& entry : m_entries)
    rows << entry.name + QStringLiteral("|*.") + entry.extensions.join(QStringLiteral(";*."));
  return rows.join('|');
}

// Runs one converter in a temporary folder of its own and reads back the RTF it leaves there. The
// folder vanishes on return, so the result is copied into rtf first. Each failure returns a code
// and adds a line to message.
int TWPWordConverter::RunOne(const TWPConverterEntry& entry, const QString& fileName, QByteArray& rtf,
                             QString& message) const {
  auto fail = [&](int code) {
    // Appended rather than assigned, since Convert may try several converters and the caller
    // should see why each one failed.
    message += QStringLiteral("\r") + entry.program + QStringLiteral(":") + ConverterErrorText(code);
    return code;
  };
  QTemporaryDir outDir;
  if (!outDir.isValid()) return fail(wpcvErrorOpeningConversionFile);
  QStringList arguments;
  // The process runs in the output folder, where a relative input path would no longer lead to the
  // file.
  QString input = QFileInfo(fileName).absoluteFilePath();
  // Placeholders are replaced inside each argument, and the list goes to the program without a
  // shell, so a file name with spaces stays one argument.
  for (QString argument : entry.arguments) {
    argument.replace(QStringLiteral("{outdir}"), outDir.path());
    argument.replace(QStringLiteral("{input}"), input);
    argument.replace(QStringLiteral("{profile}"), ProfileFolder());
    arguments << argument;
  }
  QProcess process;
  process.setProgram(entry.program);
  process.setArguments(arguments);
  process.setWorkingDirectory(outDir.path());
  // A converter that asks a question reads end of file instead of waiting for an answer until the
  // time limit.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  if (!process.waitForStarted(10000)) return fail(wpcvErrorOpeningConversionFile);
  if (!process.waitForFinished(entry.timeoutMs)) {
    // The wait after the kill lets the process end before its working folder is removed.
    process.kill();
    process.waitForFinished(5000);
    return fail(wpcvInternalError);
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return fail(wpcvErrorDuringRead);
  // The result is the one RTF file the converter wrote into its private folder.
  QFileInfoList written = QDir(outDir.path()).entryInfoList({QStringLiteral("*.rtf")}, QDir::Files);
  // An exit code of 0 does not prove that anything was written, so a missing or empty file counts
  // as a failure too.
  if (written.isEmpty() || written.front().size() == 0) return fail(wpcvErrorDuringWrite);
  // The size is checked before readAll brings the whole file into memory.
  if (written.front().size() > kMaxConvertedBytes) return fail(wpcvInvalidData);
  QFile result(written.front().absoluteFilePath());
  if (!result.open(QIODevice::ReadOnly)) return fail(wpcvErrorDuringWrite);
  rtf = result.readAll();
  if (!rtf.startsWith("{\\rtf")) {
    // Cleared so that a failed run leaves no foreign bytes in the caller's buffer.
    rtf.clear();
    return fail(wpcvInvalidData);
  }
  return wpcvOK;
}

int TWPWordConverter::Convert(const QString& fileName, QByteArray& rtf, QString& message) const {
  rtf.clear();
  message.clear();
  if (!QFileInfo(fileName).isFile()) {
    message = QStringLiteral("\r") + fileName + QStringLiteral(":") + ConverterErrorText(wpcvCouldNotOpenUserFile);
    return wpcvCouldNotOpenUserFile;
  }
  // A Format of zero or more picks that entry by index, whatever the file's extension. A negative
  // one lets the extension choose below.
  if (Format >= 0) {
    if (Format >= static_cast<int>(m_entries.size())) return wpcvUnknownFileformat;
    return RunOne(m_entries[Format], fileName, rtf, message);
  }
  QString extension = QFileInfo(fileName).suffix().toLower();
  // This stays the result, with an empty message, when no entry lists the extension.
  int result = wpcvUnknownFileformat;
  for (const TWPConverterEntry& entry : m_entries) {
    if (!entry.extensions.contains(extension)) continue;
    // A failure moves on to the next entry with the same extension. If all fail, the code of the
    // last one is returned along with the messages of all that were tried.
    result = RunOne(entry, fileName, rtf, message);
    if (result == wpcvOK) {
      // Drops the complaints of converters that failed before this one succeeded.
      message.clear();
      return result;
    }
  }
  return result;
}

}  // namespace zant
