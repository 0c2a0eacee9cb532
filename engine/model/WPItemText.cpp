// Item scanner, quoting, comma text and base64 of the model's text forms.
#include "WPItemText.h"

#include <cctype>
#include <limits>

namespace zant {

namespace {

// Reads and writes the text values of the model: name and value items, comma lists and base64. The
// scanner keeps one position in its text and takes one item per call, leaving the semicolon after
// a value for the next call to skip. The Add functions append to the caller's string. AddTextValue
// runs the scanner over a trial string to choose between brackets and quotes, so a change to the
// scanner's bracket rules also changes what gets written. The list and base64 functions keep no
// state between calls.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kBase64Alphabet, worked out by ranges: 'a' gives 26 and '0' gives 52. "=" gives -1
// like a foreign character, so both decoders test for it before calling this.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// The first character of the value decides its kind: a quote, "[[", a minus or digit, or else a
// word. For a number the text output still holds the value as written.
TWPItemKind TWPItemScanner::Next(std::string& name, std::string& text, long long& number) {
  name.clear();
  text.clear();
  number = 0;
  const size_t n = m_text.size();
  while (m_pos < n && IsBlankOrControl(m_text[m_pos])) ++m_pos;
  if (m_pos < n && m_text[m_pos] == ';') ++m_pos;
  while (m_pos < n && IsBlankOrControl(m_text[m_pos])) ++m_pos;
  if (m_pos >= n) return TWPItemKind::None;
  const size_t colon = m_text.find(':', m_pos);
  // Without a colon there is no further item, so the rest is dropped and the position moves to the
  // end, where later calls also return None.
  if (colon == std::string_view::npos) {
    m_pos = n;
    return TWPItemKind::None;
  }
  name.assign(m_text.substr(m_pos, colon - m_pos));
  m_pos = colon + 1;
  while (m_pos < n && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
  if (m_pos >= n) return TWPItemKind::Word;
  const char first = m_text[m_pos];
  if (first == '"' || first == '\'') {
    const size_t end = m_text.find(first, m_pos + 1);
    // There are no escapes inside quotes: the first matching quote ends the value, and without one
    // the value runs to the end of the text. The other kind of quote is plain content, which
    // AddQuotedValue relies on.
    const size_t stop = end == std::string_view::npos ? n : end;
    text.assign(m_text.substr(m_pos + 1, stop - m_pos - 1));
    m_pos = end == std::string_view::npos ? n : end + 1;
    return TWPItemKind::Text;
  }
  if (first == '[' && m_pos + 1 < n && m_text[m_pos + 1] == '[') {
    // Brackets nest: "[[" not followed by "]" opens a level, "]]" not followed by "]" closes one.
    size_t i = m_pos + 2;
    int depth = 1;
    const size_t start = i;
    size_t end = n;
    while (i < n) {
      // Looking at the third character lets a value end in a bracket. In "[[a]]]" the first "]]"
      // has a "]" after it, so the scan moves on by one character; the next "]]" closes and the
      // text is "a]".
      if (i + 1 < n && m_text[i] == '[' && m_text[i + 1] == '[' && !(i + 2 < n && m_text[i + 2] == ']')) {
        ++depth;
        i += 2;
      } else if (i + 1 < n && m_text[i] == ']' && m_text[i + 1] == ']' && !(i + 2 < n && m_text[i + 2] == ']')) {
        if (--depth == 0) {
          end = i;
          break;
        }
        i += 2;
      } else {
        ++i;
      }
    }
    text.assign(m_text.substr(start, end - start));
    m_pos = end == n ? n : end + 2;
    return TWPItemKind::Text;
  }
  const size_t semi = m_text.find(';', m_pos);
  const size_t stop = semi == std::string_view::npos ? n : semi;
  text.assign(m_text.substr(m_pos, stop - m_pos));
  m_pos = stop;
  // A blank ends the digits, so "12 pt" gives 12. "12px" or a lone "-" is still a Number, with the
  // value 0.
  if (first == '-' || std::isdigit(static_cast<unsigned char>(first))) {
    size_t i = first == '-' ? 1 : 0;
    bool ok = i < text.size();
    long long value = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ' ') break;
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        ok = false;
        break;
      }
      // Tested before the multiplication, so that value * 10 + 9 stays in range; a number that is
      // too long gives 0.
      if (value > (std::numeric_limits<long long>::max() - 9) / 10) {
        ok = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    number = ok ? (first == '-' ? -value : value) : 0;
    return TWPItemKind::Number;
  }
  return TWPItemKind::Word;
}

void AddItem(std::string& out, std::string_view name, long long number) {
  out.append(name);
  out.push_back(':');
  out.append(std::to_string(number));
  out.push_back(';');
}

void AddQuotedValue(std::string& out, std::string_view value) {
  if (value.find('"') == std::string_view::npos) {
    out.push_back('"');
    out.append(value);
    out.push_back('"');
  } else if (value.find('\'') == std::string_view::npos) {
    out.push_back('\'');
    out.append(value);
    out.push_back('\'');
  } else {
    AddBracketedValue(out, value);
  }
}

void AddBracketedValue(std::string& out, std::string_view value) {
  out.append("[[");
  out.append(value);
  out.append("]]");
}

void AddTextValue(std::string& out, std::string_view value) {
  // Writes the value in brackets into a trial item and scans it back. For "a]]b" the scanner stops
  // at "a", so the value is quoted instead. With both kinds of quote inside, quoting cannot work
  // either and brackets are used anyway.
  std::string probe = "x:[[";
  probe.append(value);
  probe.append("]];");
  TWPItemScanner scanner(probe);
  std::string name, text;
  long long number = 0;
  const bool exact = scanner.Next(name, text, number) == TWPItemKind::Text && text == value &&
                     scanner.Next(name, text, number) == TWPItemKind::None;
  if (exact || (value.find('"') != std::string_view::npos && value.find('\'') != std::string_view::npos)) {
    AddBracketedValue(out, value);
  } else {
    AddQuotedValue(out, value);
  }
}

std::string ToCommaText(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    const std::string& item = items[i];
    // An empty item is written as "" so that a list with one empty item differs from an empty
    // list, which gives an empty text.
    bool quote = item.empty();
    for (char c : item) {
      if (IsBlankOrControl(c) || c == ',' || c == '"') quote = true;
    }
    if (!quote) {
      out.append(item);
      continue;
    }
    out.push_back('"');
    for (char c : item) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

std::vector<std::string> FromCommaText(std::string_view text) {
  std::vector<std::string> items;
  size_t i = 0;
  const size_t n = text.size();
  if (n == 0) return items;
  while (true) {
    std::string item;
    if (i < n && text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          // A doubled quote stands for one quote in the item; a single one ends the quoted part,
          // and what follows it up to the comma is dropped.
          if (i + 1 < n && text[i + 1] == '"') {
            item.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item.push_back(text[i++]);
      }
      while (i < n && text[i] != ',') ++i;
    } else {
      while (i < n && text[i] != ',') item.push_back(text[i++]);
    }
    items.push_back(std::move(item));
    if (i >= n) break;
    // After a trailing comma the loop runs once more and adds an empty item: "a," gives "a" and
    // "".
    ++i;  // the comma
  }
  return items;
}

std::string EncodeBase64(const uint8_t* data, size_t size, size_t groupsPerLine) {
  std::string out;
  // An upper bound: breaks go between groups and not after the last one, so the final line needs
  // none.
  out.reserve((size + 2) / 3 * 4 + (groupsPerLine > 0 ? size / (groupsPerLine * 3) * 2 : 0));
  size_t groups = 0;
  for (size_t i = 0; i < size; i += 3) {
    if (groupsPerLine > 0 && groups > 0 && groups % groupsPerLine == 0) out += "\r\n";
    const bool two = i + 1 < size;
    const bool three = i + 2 < size;
    // Missing bytes count as zero bits. The single byte 0x4D gives the 6-bit values 19 and 16,
    // then two pad characters: "TQ==".
    const uint32_t v = (uint32_t{data[i]} << 16) | (two ? uint32_t{data[i + 1]} << 8 : 0) | (three ? data[i + 2] : 0);
    out.push_back(kBase64Alphabet[(v >> 18) & 63]);
    out.push_back(kBase64Alphabet[(v >> 12) & 63]);
    out.push_back(two ? kBase64Alphabet[(v >> 6) & 63] : '=');
    out.push_back(three ? kBase64Alphabet[v & 63] : '=');
    ++groups;
  }
  return out;
}

std::vector<uint8_t> DecodeBase64(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const int v = Base64Value(c);
    if (v < 0) continue;
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // Fewer than 8 bits are pending before each character, so one character completes at most one
    // byte. Bits left at the end are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

bool DecodeBase64Strict(std::string_view text, std::vector<uint8_t>& out) {
  // On failure out keeps the bytes decoded so far, so callers must look at the result first. Four
  // characters leave 0 bits, three leave 2, two leave 4 and a single one leaves 6.
  out.clear();
  uint32_t buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    const int v = Base64Value(c);
    if (v < 0 || padding) return false;
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  // Six bits left over cannot end a valid text.
  return bits != 6;
}

}  // namespace zant
