// Clipboard fragments and the encoding of HTML bytes.
#include "WPIOHTMLEncoding.h"

#include <algorithm>
#include <cstring>

#include "WPCodePages.h"
#include "WPHTMLTag.h"
#include "WPUtf8.h"

namespace zant {

namespace {

// How far declarations are looked for.
constexpr size_t kDeclarationScan = 64 * 1024;

// Indexed by the byte minus 0xA0, so the 96 entries answer for 0xA0 to 0xFF. HTMLBytesToUtf8
// passes lower bytes through unchanged and has to keep that bound.
constexpr char16_t kISO88592High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "…; charset=NAME" in a content value.
std::string CharsetOfContent(std::string_view content) {
  const std::string lower = Lower(content);
  const size_t at = lower.find("charset");
  if (at == std::string::npos) return std::string();
  // Skips the seven letters of "charset", then the loop takes any mix of blanks, equals signs and
  // quotes. For text/html; charset="UTF-8" the name starts at the u and ends before the closing
  // quote, which gives "utf-8".
  size_t i = at + 7;
  while (i < lower.size() && (lower[i] == ' ' || lower[i] == '=' || lower[i] == '"' || lower[i] == '\'')) ++i;
  size_t end = i;
  while (end < lower.size() && lower[end] != ';' && lower[end] != '"' && lower[end] != '\'' && lower[end] != ' ') ++end;
  return lower.substr(i, end - i);
}

// Returns the position of the key, or npos when the key is missing or no digit follows it
// directly. Once the key is found, value is overwritten even if the call then fails.
size_t FindNumberAfter(std::string_view text, std::string_view key, size_t& value) {
  const size_t at = text.find(key);
  if (at == std::string_view::npos) return std::string_view::npos;
  size_t i = at + key.size();
  value = 0;
  bool digits = false;
  // The bound ends the loop before a long row of digits can overflow value. A number that large
  // then fails the comparison with the input size in HTMLClipboardFragment.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < (size_t{1} << 40)) {
    value = value * 10 + static_cast<size_t>(text[i++] - '0');
    digits = true;
  }
  return digits ? at : std::string_view::npos;
}

// The units are collected first and converted together, so that both halves of a surrogate pair
// reach NarrowUtf8 side by side. An odd last byte is dropped. In little-endian order the bytes
// 0x41 0x00 become 0x0041.
void AppendUtf16Units(std::string& out, std::string_view bytes, bool bigEndian) {
  std::u16string wide;
  wide.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint8_t a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    wide.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  out += NarrowUtf8(wide);
}

}  // namespace

// The result is a view into the caller's bytes and lives no longer than they do. Header offsets
// win over the comments; they count from the start of the data, header included, and are used only
// when they are in order and inside the input.
std::string_view HTMLClipboardFragment(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 400);
  size_t start = 0, end = 0;
  if (head.compare(0, 8, "Version:") == 0 && FindNumberAfter(head, "StartFragment:", start) != std::string_view::npos &&
      FindNumberAfter(head, "EndFragment:", end) != std::string_view::npos && start <= end && end <= bytes.size()) {
    return bytes.substr(start, end - start);
  }
  static constexpr std::string_view kStart = "<!--StartFragment-->";
  static constexpr std::string_view kEnd = "<!--EndFragment-->";
  const size_t open = bytes.find(kStart);
  if (open == std::string_view::npos) return bytes;
  // The search begins at the start marker, so an end marker before it cannot match and the length
  // below cannot wrap around.
  const size_t close = bytes.find(kEnd, open);
  if (close == std::string_view::npos) return bytes;
  return bytes.substr(open + kStart.size(), close - open - kStart.size());
}

int HTMLCharsetCodePage(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "utf-8" || n == "utf8" || n == "unicode-1-1-utf-8") return kCodePageUTF8;
  if (n.compare(0, 8, "windows-") == 0 || n.compare(0, 2, "cp") == 0 || n.compare(0, 2, "x-cp") == 0) {
    // "windows-1250" gives 1250 and is accepted. "windows-31j" gives 31, fails the range and goes
    // on to the test for 932 further down.
    const size_t digits = n.find_first_of("0123456789");
    if (digits != std::string::npos) {
      const int value = std::atoi(n.c_str() + digits);
      if ((value >= 1250 && value <= 1258) || value == 874) return value;
    }
  }
  // Code page 1252 agrees with ISO 8859-1 from 0xA0 up and has printable characters between 0x80
  // and 0x9F, which is how browsers read these names too.
  if (n == "iso-8859-1" || n == "latin1" || n == "iso8859-1" || n == "us-ascii" || n == "ascii" || n == "l1" ||
      n == "iso_8859-1")
    return 1252;
  if (n == "iso-8859-2" || n == "latin2" || n == "iso8859-2" || n == "l2" || n == "iso_8859-2") return kCodePageISO88592;
  if (n == "shift_jis" || n == "sjis" || n == "windows-31j" || n == "x-sjis") return 932;
  if (n == "gb2312" || n == "gbk" || n == "gb18030") return 936;
  if (n == "euc-kr" || n == "ks_c_5601-1987") return 949;
  if (n == "big5") return 950;
  if (n == "tis-620" || n == "iso-8859-11") return 874;
  if (n == "iso-8859-9" || n == "latin5") return 1254;
  if (n == "utf-16le" || n == "utf-16") return kCodePageUTF16LE;
  if (n == "utf-16be") return kCodePageUTF16BE;
  return 0;
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    // ASCII eight bytes at a time.
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      // The mask picks the top bit of each of the eight bytes, so the test does not depend on byte
      // order. A word with any other byte in it is taken one byte at a time below.
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int need = 0;
    // These limits hold for the second byte only. They shut out overlong forms after 0xE0 and
    // 0xF0, surrogates after 0xED and values above U+10FFFF after 0xF4.
    uint8_t low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The last byte of the sequence sits at i + need, so a sequence cut off by the end of the
    // input is refused before it is read.
    if (i + static_cast<size_t>(need) >= n) return false;
    for (int k = 1; k <= need; ++k) {
      const uint8_t d = static_cast<uint8_t>(bytes[i + static_cast<size_t>(k)]);
      if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF)) return false;
    }
    i += static_cast<size_t>(need) + 1;
  }
  return true;
}

int DetectHTMLEncoding(std::string_view bytes, int fallback, size_t& bomLength) {
  bomLength = 0;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bomLength = 3;
    return kCodePageUTF8;
  }
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
    bomLength = 2;
    return kCodePageUTF16LE;
  }
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0) {
    bomLength = 2;
    return kCodePageUTF16BE;
  }
  // Declarations: the first one that names a known character set.
  const std::string_view head = bytes.substr(0, kDeclarationScan);
  size_t pos = 0;
  while ((pos = head.find('<', pos)) != std::string_view::npos) {
    ++pos;
    const size_t tagStart = pos;
    auto tag = TWPCustomHTMLTag::ReadTag(head, pos);
    // When ReadTag consumed nothing, pos already stands behind the "<", so the search still moves
    // forward.
    if (pos == tagStart) continue;
    std::string charset;
    if (tag->IsTag("meta")) {
      charset = Lower(tag->GetAttribute("charset"));
      if (charset.empty()) charset = CharsetOfContent(tag->GetAttribute("content"));
    } else if (tag->Kind() == wptagProcessing && tag->IsTag("xml")) {
      charset = Lower(tag->GetAttribute("encoding"));
    } else if (tag->IsTag("body")) {
      break;
    }
    if (charset.empty()) continue;
    int codePage = HTMLCharsetCodePage(charset);
    // A page declared as UTF-16 but read as bytes is ASCII-compatible: HTML takes it as UTF-8.
    if (codePage == kCodePageUTF16LE || codePage == kCodePageUTF16BE) codePage = kCodePageUTF8;
    // A name that is not known gives 0, and the search goes on with the next declaration.
    if (codePage != 0) return codePage;
  }
  // The whole input is checked here, not just the part scanned for declarations, because a single
  // stray byte further on rules out UTF-8.
  if (IsValidUtf8(bytes)) return kCodePageUTF8;
  return fallback;
}

std::string HTMLBytesToUtf8(std::string_view bytes, int codePage) {
  std::string out;
  switch (codePage) {
    case kCodePageUTF8: {
      if (IsValidUtf8(bytes)) return std::string(bytes);
      // Broken sequences become U+FFFD.
      TWPUtf8Decoder decoder;
      out.reserve(bytes.size());
      char32_t cps[2];
      for (char c : bytes) {
        // One byte can complete up to two code points, hence the array of two.
        const int n = decoder.Put(static_cast<uint8_t>(c), cps);
        for (int k = 0; k < n; ++k) AppendUtf8(out, cps[k]);
      }
      // Input that ends inside a sequence still gets its replacement character.
      if (decoder.Pending()) AppendUtf8(out, 0xFFFD);
      return out;
    }
    case kCodePageUTF16LE: AppendUtf16Units(out, bytes, false); return out;
    case kCodePageUTF16BE: AppendUtf16Units(out, bytes, true); return out;
    case kCodePageISO88592:
      out.reserve(bytes.size() + bytes.size() / 8);
      for (char c : bytes) {
        const uint8_t b = static_cast<uint8_t>(c);
        AppendUtf8(out, b >= 0xA0 ? kISO88592High[b - 0xA0] : b);
      }
      return out;
    default:
      if (IsSingleByteCodePage(codePage)) {
        // A table per byte: most of a page is ASCII.
        std::string table[256];
        for (int b = 0; b < 256; ++b) {
          char16_t ch = SingleByteToUnicode(codePage, static_cast<uint8_t>(b));
          // A byte without a character in the code page keeps its own value as code point instead
          // of being lost.
          if (ch == 0xFFFF) ch = static_cast<char16_t>(b);
          AppendUtf8(table[b], ch);
        }
        out.reserve(bytes.size() + bytes.size() / 8);
        for (char c : bytes) {
          const uint8_t b = static_cast<uint8_t>(c);
          if (b < 0x80) {
            out.push_back(c);
          } else {
            out += table[b];
          }
        }
        return out;
      }
      return NarrowUtf8(DecodeText(codePage, bytes));
  }
}

}  // namespace zant
