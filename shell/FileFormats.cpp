// File name to format.
#include "FileFormats.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>

#include "IniFile.h"
#include "WPWordConv.h"

namespace zant {

// Decides from a file name's extension how the file is saved, whether one of the program's readers
// takes it, and whether a converter must open it. The dialog filters are pairs of description and
// pattern separated by bars, and converter rows are appended to them in the same form. The
// converter list is built once and shared by the filters and by NeedsConverter.
const char* const kFilterOpen =
    "ZANT Editor (*.zant)|*.zant|Rich Text Format (*.rtf)|*.rtf|Poznámkový blok (*.txt)|*.txt|"
    "Informaení (*.ini)|*.ini|Všechny (*.*)|*.*|doc|*.doc";
// The rows of the open filter without its last one, so .doc is offered for opening but not for
// saving.
const char* const kFilterSave =
    "ZANT Editor (*.zant)|*.zant|Rich Text Format (*.rtf)|*.rtf|Poznámkový blok (*.txt)|*.txt|"
    "Informaení (*.ini)|*.ini|Všechny (*.*)|*.*";
const char* const kFilterHtml = "Soubory (*.html)|*.html";
const char* const kFilterPdf = "Soubory (*.PDF)|*.pdf";

std::string ExtensionOfPath(const QString& path) { return QFileInfo(path).suffix().toStdString(); }

std::string SaveFormatForPath(const QString& path) {
  // Only the part after the last dot counts, in any case: "a.b.rtf" gives "RTF" and "x.Zant" gives
  // "WPT".
  const QString extension = QFileInfo(path).suffix().toUpper();
  if (extension == u"ZANT") return "WPT";
  if (extension == u"INI") return "ANSI";
  return extension.toStdString();
}

TWPWordConverter& InstalledConverters() {
  // Listed on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static TWPWordConverter* converters = [] {
    auto* listed = new TWPWordConverter;
    listed->ListConverters(SettingsFilePath(QStringLiteral("konvertory.ini")));
    return listed;
  }();
  return *converters;
}

QString FilterWithConverters(const char* filter) {
  QString result = QString::fromUtf8(filter);
  const QString rows = InstalledConverters().FilterText();
  // The bar is added only when there are rows, since a trailing one would break the pairing of
  // descriptions and patterns.
  if (!rows.isEmpty()) result += u'|' + rows;
  return result;
}

bool HasOwnReader(const QString& path) {
  static const QStringList ownExtensions = {QStringLiteral("rtf"),  QStringLiteral("txt"), QStringLiteral("htm"),
                                            QStringLiteral("html"), QStringLiteral("zant"), QStringLiteral("wpt"),
                                            QStringLiteral("ini"),  QStringLiteral("uni")};
  return ownExtensions.contains(QFileInfo(path).suffix().toLower());
}

bool NeedsConverter(const QString& path) {
  const QString extension = QFileInfo(path).suffix().toLower();
  // Tested before the converters are asked for, so opening a .txt file does not cause them to be
  // listed.
  if (extension.isEmpty() || HasOwnReader(path)) return false;
  const std::vector<TWPConverterEntry>& entries = InstalledConverters().Entries();
  const bool listed = std::any_of(entries.begin(), entries.end(),
                                  [&](const TWPConverterEntry& entry) { return entry.extensions.contains(extension); });
  if (!listed) return false;
  // Old programs saved RTF under other extensions; our own reader reads it better than a round trip.
  QFile file(path);
  // A file that cannot be opened also gives true, as its content cannot show it to be RTF.
  return !(file.open(QIODevice::ReadOnly) && file.read(5) == "{\\rtf");
}

}  // namespace zant
