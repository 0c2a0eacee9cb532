/*
 * Turns a typed page list into page numbers, or builds one from a page count for all, odd or even
 * pages. Entries are cut at commas, trimmed, split at a dash and converted; one bad number throws
 * and ends the whole parse. Order and duplicates are kept, and pages are not checked against the
 * document's length.
 */
#include "WPPageList.h"

#include <algorithm>
#include <cctype>

namespace zant {

namespace {

constexpr int kMaxListedPages = 100000;

std::string Trim(const std::string& text) {
  size_t a = 0;
  size_t b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

int ToNumber(const std::string& text) {
  const std::string t = Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  // At most ten characters, sign included, so std::stoll below cannot overflow.
  if (i >= t.size() || t.size() > 10) throw EWPConvertError("'" + t + "' is not a valid integer value");
  for (size_t k = i; k < t.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) throw EWPConvertError("'" + t + "' is not a valid integer value");
  }
  const long long value = std::stoll(t);
  return static_cast<int>(std::clamp<long long>(value, -kMaxListedPages, kMaxListedPages));
}

}  // namespace

std::vector<int> ParsePageList(const std::string& list) {
  std::vector<int> pages;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string entry = Trim(list.substr(start, comma - start));
    start = comma + 1;
    if (entry.empty()) {
      // A trailing comma ends here; empty entries in the middle are skipped.
      if (comma >= list.size()) break;
      continue;
    }
    // The search starts at the second character so that a leading minus is a sign: "-3" is one
    // number, "3-1" a range, and "-3-5" gives pages 1 to 5.
    const size_t dash = entry.find('-', 1);
    if (dash == std::string::npos) {
      const int page = ToNumber(entry);
      if (page > 0) pages.push_back(page);
    } else {
      int a = ToNumber(entry.substr(0, dash));
      int b = ToNumber(entry.substr(dash + 1));
      if (a > 0 || b > 0) {
        if (a > b) std::swap(a, b);
        for (int p = std::max(a, 1); p <= b && static_cast<int>(pages.size()) < kMaxListedPages; ++p) pages.push_back(p);
      }
    }
    if (comma >= list.size()) break;
  }
  return pages;
}

std::vector<int> PagesBySides(int pageCount, int sides) {
  std::vector<int> pages;
  if (sides == 2 && pageCount < 2) return pages;
  for (int p = 1; p <= pageCount; ++p) {
    if (sides == 1 && p % 2 == 0) continue;
    if (sides == 2 && p % 2 == 1) continue;
    pages.push_back(p);
  }
  return pages;
}

}  // namespace zant
