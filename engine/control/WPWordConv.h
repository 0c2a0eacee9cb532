// Outside text converters: command-line programs that turn other word processors' files into RTF.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTemporaryDir;

namespace zant {

// One converter: a program with its arguments, where "{input}" stands for the file to convert,
// "{outdir}" for a private folder (the RTF file written there is the result) and "{profile}" for a
// private settings folder kept while the converter object lives.
struct TWPConverterEntry {
  QString name;         // shown in the open dialog
  QStringList extensions;  // lower case, without dots
  QString program;
  QStringList arguments;
  int timeoutMs = 120000;
};

// The result codes and their texts; 0 is success.
enum TWPConverterResult {
  wpcvOK = 0,
  wpcvCouldNotOpenUserFile = 1,
  wpcvErrorDuringRead = 2,
  wpcvErrorOpeningConversionFile = 3,
  wpcvErrorDuringWrite = 4,
  wpcvInvalidData = 5,
  wpcvInternalError = 12,
  wpcvUnknownFileformat = 14,
};
QString ConverterErrorText(int code);

class TWPWordConverter {
 public:
  TWPWordConverter();
  ~TWPWordConverter();

  // The converters of the settings file when it exists, else the programs found on PATH
  // (LibreOffice, then pandoc).
  void ListConverters(const QString& settingsFile = QString());
  void SetConverters(std::vector<TWPConverterEntry> entries) { m_entries = std::move(entries); }
  const std::vector<TWPConverterEntry>& Entries() const { return m_entries; }
  static std::vector<TWPConverterEntry> DefaultConverters();
  static std::vector<TWPConverterEntry> ReadSettings(const QString& settingsFile);

  // The entries in their listed form: a blank, the extensions in upper case separated by blanks,
  // "=", and the program.
  QStringList Converters() const;
  // The open dialog's rows of the converters, "name|*.ext1;*.ext2", joined by "|".
  QString FilterText() const;

  // -1 chooses the converter by the file's extension.
  int Format = -1;

  // Converts a file to RTF bytes; returns a result code, and with an error the collected message.
  int Convert(const QString& fileName, QByteArray& rtf, QString& message) const;

 private:
  int RunOne(const TWPConverterEntry& entry, const QString& fileName, QByteArray& rtf, QString& message) const;
  QString ProfileFolder() const;
  std::vector<TWPConverterEntry> m_entries;
  mutable std::unique_ptr<QTemporaryDir> m_profile;
};

}  // namespace zant
