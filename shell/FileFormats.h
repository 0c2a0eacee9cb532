// Which format a file name stands for when the window loads or saves it, and the filters of its file dialogs.
#pragma once

#include <QString>

namespace zant {

class TWPWordConverter;

// Filters of the open and save dialogs ("description|pattern|...").
extern const char* const kFilterOpen;   // the open dialog and favourites
extern const char* const kFilterSave;   // save, save as, saving the selection
extern const char* const kFilterHtml;
extern const char* const kFilterPdf;

// The engine's format name for saving to this file: ".zant" is the native format, ".ini" plain text, any other
// extension names its own format. Empty for a name without extension.
std::string SaveFormatForPath(const QString& path);
// The extension of a file name without the dot, as the engine's format choice expects it.
std::string ExtensionOfPath(const QString& path);

// The outside converters the open dialogs offer: those of the converter settings file "konvertory.ini" in the
// settings folder when it exists, else the converter programs found on PATH. Listed on first use.
TWPWordConverter& InstalledConverters();
// The filter with a row for each installed converter after its own rows.
QString FilterWithConverters(const char* filter);
// Whether the extension is one of the formats our own readers are for.
bool HasOwnReader(const QString& path);
// Whether a file is opened through an outside converter: its extension is one that no reader of ours is for
// and that a converter lists, and its content is not RTF.
bool NeedsConverter(const QString& path);

}  // namespace zant
