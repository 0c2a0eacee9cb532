// Lookup and decoding of HTML character references.
#include "WPHTMLEntities.h"

#include <algorithm>
#include <cstring>

namespace zant {

namespace {

// The longest name that is accepted without a semicolon ("frac34", "middot" …).
constexpr size_t kLongestLegacyName = 6;
// The longest name of the table ("CounterClockwiseContourIntegral").
constexpr size_t kLongestName = 40;
// Limits how many characters after "#" LookupEntity reads; the rest is ignored.
constexpr size_t kLongestDecimalName = 20;

// Windows-1252 characters of the codes 128..159 (the codes it leaves free stand for themselves).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds ASCII letters only; other bytes must be equal.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// "#123;" or "#x7B;" after the "&"; 0 when no digit follows.
size_t DecodeNumeric(std::string_view text, char32_t out[2], int& count) {
  size_t i = 1;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const size_t digitsStart = i;
  // The cap applied at each digit keeps the 64-bit product from overflowing however long the
  // number is, and a capped value later becomes U+FFFD.
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) break;
    // Beyond Unicode is one value; more digits are still taken.
    value = std::min<uint64_t>(value * (hex ? 16 : 10) + static_cast<uint64_t>(digit), 0x7FFFFFFFull);
  }
  // With no digits, as in "#x;", nothing is consumed and the "&" stays in the text.
  if (i == digitsStart) return 0;
  if (i < text.size() && text[i] == ';') ++i;
  out[0] = HTMLNumericCharacter(value);
  count = 1;
  return i;
}

}  // namespace

// The binary search needs kHTMLEntities sorted by the bytes of the names. Case counts, and name
// comes without "&" and ";".
const TWPHTMLEntity* FindHTMLEntity(std::string_view name) {
  const TWPHTMLEntity* begin = kHTMLEntities;
  const TWPHTMLEntity* end = kHTMLEntities + kHTMLEntityCount;
  const TWPHTMLEntity* it = std::lower_bound(
      begin, end, name, [](const TWPHTMLEntity& e, std::string_view n) { return std::string_view(e.Name) < n; });
  if (it != end && std::string_view(it->Name) == name) return it;
  return nullptr;
}

// Returns -1 for an unknown name but 0 for "#" followed by anything except decimal digits, so
// "#x41" gives 0. Numbers are returned as they are, without the mapping of HTMLNumericCharacter:
// "#150" gives 150.
int32_t LookupEntity(std::string_view name) {
  if (!name.empty() && name[0] == '#') {
    const std::string_view digits = name.substr(1, kLongestDecimalName);
    int64_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      value = std::min<int64_t>(value * 10 + (c - '0'), 0x7FFFFFFF);
    }
    return static_cast<int32_t>(value);
  }
  // The exact spelling goes first because names can differ in case alone, such as "Eacute" and
  // "eacute". The slower scan then takes the first match in table order.
  if (const TWPHTMLEntity* e = FindHTMLEntity(name)) return static_cast<int32_t>(e->First);
  for (size_t i = 0; i < kHTMLEntityCount; ++i) {
    if (SameIgnoringCase(kHTMLEntities[i].Name, name)) return static_cast<int32_t>(kHTMLEntities[i].First);
  }
  return -1;
}

char32_t HTMLNumericCharacter(uint64_t value) {
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  // Pages often use these codes in their Windows-1252 meaning: 150 reads entry 22 and gives
  // U+2013, the en dash.
  if (value >= 128 && value <= 159) return kWindows1252High[value - 128];
  return static_cast<char32_t>(value);
}

// text starts after the "&". The result is the number of characters used, including a semicolon,
// and 0 with count 0 means that it is no reference.
size_t DecodeHTMLReference(std::string_view text, bool inAttribute, char32_t out[2], int& count) {
  count = 0;
  if (text.empty()) return 0;
  if (text[0] == '#') return DecodeNumeric(text, out, count);
  size_t length = 0;
  while (length < text.size() && length <= kLongestName && IsAsciiAlnum(text[length])) ++length;
  if (length == 0) return 0;
  // With the semicolon the whole name must match.
  if (length < text.size() && text[length] == ';') {
    // A name that is not found still goes on to the prefix search: outside attributes "notit;"
    // gives the sign for "not" and leaves "it;" as text.
    if (const TWPHTMLEntity* e = FindHTMLEntity(text.substr(0, length))) {
      out[0] = e->First;
      out[1] = e->Second;
      count = e->Second != 0 ? 2 : 1;
      return length + 1;
    }
  }
  // Without it, the longest name the standard accepts without one.
  for (size_t n = std::min(length, kLongestLegacyName); n >= 2; --n) {
    const TWPHTMLEntity* e = FindHTMLEntity(text.substr(0, n));
    if (e == nullptr || !e->SemicolonOptional) continue;
    // Keeps addresses in attributes whole: in "?a=1&copy=2" the "&copy" stays as written. Shorter
    // names need no try, since a letter or digit would follow them too.
    if (inAttribute && n < text.size() && (text[n] == '=' || IsAsciiAlnum(text[n]))) return 0;
    out[0] = e->First;
    count = 1;
    return n;
  }
  return 0;
}

// Works in one pass and does not read its output again, so "&amp;lt;" becomes "&lt;" and not "<".
std::string DecodeHTMLText(std::string_view text, bool inAttribute) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    char32_t chars[2];
    int count = 0;
    const size_t used = DecodeHTMLReference(text.substr(amp + 1), inAttribute, chars, count);
    if (used == 0) {
      out.push_back('&');
      // Steps over the "&" alone, so a reference right after it is still found: "&&lt;" gives
      // "&<".
      i = amp + 1;
      continue;
    }
    for (int k = 0; k < count; ++k) AppendUtf8(out, chars[k]);
    i = amp + 1 + used;
  }
  return out;
}

}  // namespace zant
