/*
 * Chooses the filter row a save dialog starts with, and settles the file name and format string a
 * document is saved under. The filter string and the two tables indexed by filter row share one
 * order (RTF, HTML, text, native format), so a row added or moved in one must be changed in the
 * others as well. Neither function touches the file system or keeps state between calls.
 */
#include "WPSaveDialogRules.h"

#include <cctype>
#include <vector>

namespace zant {

const char* const kDefaultSaveFilter =
    "RTF files (*.rtf)|*.RTF|HTML files (*.htm,*.html)|*.HTM;*.HTML|Text files (*.txt)|*.TXT|"
    "ZANT files (*.wpt)|*.WPT|All files (*.*)|*.*|";

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The extension with its dot, or empty.
std::string ExtensionOf(const std::string& name) {
  // A dot before the last slash belongs to a folder, so "/notes.v2/letter" has no extension.
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return name.substr(dot);
}

// The pattern lists of the filter rows.
std::vector<std::string> PatternLists() {
  std::vector<std::string> parts;
  std::string current;
  for (const char* p = kDefaultSaveFilter; *p != 0; ++p) {
    if (*p == '|') {
      parts.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  std::vector<std::string> patterns;
  // Odd parts hold the patterns. Text after the last bar is never pushed, so the filter string has
  // to end with one.
  for (size_t i = 1; i < parts.size(); i += 2) patterns.push_back(Upper(parts[i]));
  return patterns;
}

}  // namespace

int InitialSaveFilter(const std::string& defaultFormat, const std::string& currentName) {
  const std::string format = Upper(defaultFormat);
  std::string extension;
  if (format.rfind("HTML", 0) == 0) {
    extension = ".HTM";
  } else if (format.rfind("ANSI", 0) == 0) {
    extension = ".TXT";
  } else if (format.rfind("WPT", 0) == 0) {
    extension = ".WPT";
  } else if (format.rfind("RTF", 0) == 0) {
    extension = ".RTF";
  } else {
    extension = Upper(ExtensionOf(currentName));
  }
  if (extension.empty()) return 0;
  const std::vector<std::string> patterns = PatternLists();
  for (size_t i = 0; i < patterns.size(); ++i) {
    // A substring match, so ".HTM" also fits a row that lists only "*.HTML". "*.*" does not
    // contain "*.DOC", so a .doc name ends at 0.
    if (patterns[i].find("*" + extension) != std::string::npos) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string CompleteSaveName(const std::string& chosen, int filterIndex, const std::string& defaultFormat,
                             std::string& format) {
  std::string name = chosen;
  std::string extension = ExtensionOf(name);
  bool onlyDotsAndDigits = true;
  // An ending of digits counts as part of the title: "Report 1.2" with row 3 becomes "Report
  // 1.2.TXT", and without a usable row "Report 1.2.RTF".
  for (char c : extension) {
    if (c != '.' && !std::isdigit(static_cast<unsigned char>(c))) onlyDotsAndDigits = false;
  }
  if (extension.empty() || onlyDotsAndDigits) {
    static const char* const kByFilter[] = {".RTF", ".RTF", ".HTM", ".TXT", ".WPT"};
    name += (filterIndex >= 1 && filterIndex <= 4) ? kByFilter[filterIndex] : ".RTF";
    extension = ExtensionOf(name);
  }
  static const char* const kKnown[] = {".HTM", ".HTML", ".WPT", ".RTF", ".DOC", ".TXT", ".XML"};
  bool known = false;
  for (const char* k : kKnown) known |= Upper(extension) == k;
  // An extension added above is in the known list, so the prefix is reached only by a foreign one
  // the user typed: "notes.abc" with row 2 and "AUTO" gives "HTML-__AUTO".
  if (known) {
    format = defaultFormat;
  } else {
    static const char* const kFormats[] = {"RTF-__", "RTF-__", "HTML-__", "ANSI-__", "WPT-__"};
    format = std::string((filterIndex >= 1 && filterIndex <= 4) ? kFormats[filterIndex] : "RTF-__") + defaultFormat;
  }
  return name;
}

}  // namespace zant
