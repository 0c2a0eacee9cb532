// File name to format.
#include "FileFormats.h"

#include <QFileInfo>

#include <string>

namespace zant {

const char* const kFilterOpen =
    "ZANT Editor (*.zant)|*.zant|Rich Text Format (*.rtf)|*.rtf|Poznámkový blok (*.txt)|*.txt|"
    "Informaení (*.ini)|*.ini|Všechny (*.*)|*.*|doc|*.doc";
const char* const kFilterSave =
    "ZANT Editor (*.zant)|*.zant|Rich Text Format (*.rtf)|*.rtf|Poznámkový blok (*.txt)|*.txt|"
    "Informaení (*.ini)|*.ini|Všechny (*.*)|*.*";
const char* const kFilterHtml = "Soubory (*.html)|*.html";
const char* const kFilterPdf = "Soubory (*.PDF)|*.pdf";

std::string ExtensionOfPath(const QString& path) { return QFileInfo(path).suffix().toStdString(); }

std::string SaveFormatForPath(const QString& path) {
  const QString extension = QFileInfo(path).suffix().toUpper();
  if (extension == u"ZANT") return "WPT";
  if (extension == u"INI") return "ANSI";
  return extension.toStdString();
}

}  // namespace zant
