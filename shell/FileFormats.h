// Which format a file name stands for when the window loads or saves it, and the filters of its file dialogs.
#pragma once

#include <QString>

namespace zant {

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

}  // namespace zant
