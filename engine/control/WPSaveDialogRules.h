// The save dialog's rules, without Qt: the filter list, which filter is selected first for a default format,
// and the extension and format a chosen name is saved with.
#pragma once

#include <string>

namespace zant {

// "description|patterns|" rows: RTF, HTML, text, the native format, all files.
extern const char* const kDefaultSaveFilter;

// The 1-based filter row first selected for a default save format ("AUTO" follows the current file name);
// 0 when none fits.
int InitialSaveFilter(const std::string& defaultFormat, const std::string& currentName);
// The name saved under (an extension added from the filter row where the name has none) and the format
// string it is saved with.
std::string CompleteSaveName(const std::string& chosen, int filterIndex, const std::string& defaultFormat,
                             std::string& format);

}  // namespace zant
