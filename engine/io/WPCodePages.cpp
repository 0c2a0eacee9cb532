// Code page conversion: generated tables for the single-byte pages, iconv-built tables for the
// double-byte pages, canonical composition for writing.
#include "WPCodePages.h"


#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "WPCodePageTables.h"
#include "WPUtf8.h"

namespace zant {

namespace {

using namespace codepage_tables;

constexpr char16_t kUnassigned = 0xFFFF;
constexpr char16_t kReplacement = 0xFFFD;

// Must follow the order of the generated table, because TableIndex falls back to this index for
// pages the table lacks.
constexpr int kIndex1252 = 3;

int TableIndex(int codePage) {
  const int index = SingleBytePageIndex(codePage);
  return index < 0 ? kIndex1252 : index;
}

const char16_t* UpperHalf(int codePage) { return kSingleBytePages[TableIndex(codePage)].Upper; }

// Unicode -> byte for one single-byte page; 0 means "not in the page" (U+0000 is handled before).
using TReverseTable = std::array<uint8_t, 65536>;

// Builds the table on first use, under a once_flag so that concurrent callers wait for one build.
// Unknown pages share the slot and the contents of 1252, since TableIndex and SingleByteToUnicode
// fall back alike. The vectors keep their size, so the returned reference stays valid.
const TReverseTable& SingleByteReverse(int codePage) {
  static std::vector<std::unique_ptr<TReverseTable>> tables(kSingleBytePageCount);
  static std::vector<std::once_flag> once(kSingleBytePageCount);
  const int index = TableIndex(codePage);
  std::call_once(once[index], [index, codePage] {
    auto table = std::make_unique<TReverseTable>();
    table->fill(0);
    for (int b = 1; b < 0x80; ++b) (*table)[b] = static_cast<uint8_t>(b);
    for (int b = 0x80; b < 0x100; ++b) {
      const char16_t u = SingleByteToUnicode(codePage, static_cast<uint8_t>(b));
      // When two bytes decode to the same character, the lower byte wins. U+FFFD is left out, so
      // unassigned bytes from 0xA0 up get no reverse entry.
      if (u != kReplacement && (*table)[u] == 0) (*table)[u] = static_cast<uint8_t>(b);
    }
    // A non-breaking hyphen no page holds is written as the hyphen it shows.
    if ((*table)[kNonBreakingHyphen] == 0) (*table)[kNonBreakingHyphen] = '-';
    tables[index] = std::move(table);
  });
  return *tables[index];
}

// A double-byte page decoded once through iconv: singles, pairs and the reverse direction.
struct TDoubleBytePage {
  // Lead bytes stay 0 here too, as they mean nothing alone.
  std::array<char16_t, 256> Singles{};           // 0 = unassigned
  std::vector<char16_t> Pairs;                    // lead * 256 + trail; 0 = not a character
  std::vector<uint16_t> Reverse;                  // Unicode -> byte or pair (0 = none)
};

const char* IconvName(int codePage) {
  switch (codePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 1361: return "CP1361";
    default: return "CP950";
  }
}

// Decodes bytes to exactly one UTF-16 unit, or 0.
char16_t IconvOne(iconv_t cd, const char* bytes, size_t length) {
  // Resets the conversion state, so that a sequence that failed before cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
  char out[8];
  char* inPtr = in;
  size_t inLeft = length;
  char* outPtr = out;
  size_t outLeft = sizeof(out);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
  // The buffer has room for more than one unit, so a surrogate pair is converted without an error
  // and then rejected here by its length.
  if (sizeof(out) - outLeft != 2) return 0;  // nothing, or a character outside the BMP
  // The bytes are joined low byte first to match UTF-16LE, whatever the byte order of the machine.
  const char16_t u = static_cast<char16_t>(static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8));
  return u == kReplacement ? 0 : u;
}

// Decodes a whole page on first use and keeps it, so later lookups are plain array reads. If iconv
// does not know the page, just the ASCII entries and the hyphen fallback are filled, and other
// characters count as not in the page.
const TDoubleBytePage& DoubleBytePage(int codePage) {
  static std::array<std::unique_ptr<TDoubleBytePage>, 5> pages;
  static std::once_flag once[5];
  // Slot 3 serves 950 and any other number, matching the default of IconvName; the two must change
  // together.
  const int index = codePage == 932 ? 0 : codePage == 936 ? 1 : codePage == 949 ? 2 : codePage == 1361 ? 4 : 3;
  std::call_once(once[index], [index, codePage] {
    auto page = std::make_unique<TDoubleBytePage>();
    page->Pairs.assign(65536, 0);
    page->Reverse.assign(65536, 0);
    for (int b = 1; b < 0x80; ++b) page->Singles[b] = static_cast<char16_t>(b);
    iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage));
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (int b = 0x80; b < 0x100; ++b) {
        // IsDBCSLeadByte splits the bytes between the two loops, so a change to its ranges also
        // changes what these tables hold.
        if (IsDBCSLeadByte(codePage, static_cast<uint8_t>(b))) continue;
        const char byte = static_cast<char>(b);
        page->Singles[b] = IconvOne(cd, &byte, 1);
      }
      for (int lead = 0x81; lead < 0x100; ++lead) {
        if (!IsDBCSLeadByte(codePage, static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x21; trail < 0x100; ++trail) {
          const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
          page->Pairs[lead * 256 + trail] = IconvOne(cd, pair, 2);
        }
      }
      iconv_close(cd);
    }
    // Singles go in before pairs, so a character that has both forms is written as one byte. Among
    // several pairs for one character the lowest code wins.
    for (int b = 1; b < 0x100; ++b) {
      const char16_t u = page->Singles[b];
      if (u != 0 && page->Reverse[u] == 0) page->Reverse[u] = static_cast<uint16_t>(b);
    }
    for (int code = 0; code < 65536; ++code) {
      const char16_t u = page->Pairs[code];
      if (u != 0 && page->Reverse[u] == 0) page->Reverse[u] = static_cast<uint16_t>(code);
    }
    if (page->Reverse[kNonBreakingHyphen] == 0) page->Reverse[kNonBreakingHyphen] = '-';
    pages[index] = std::move(page);
  });
  return *pages[index];
}

bool CanEncode(int codePage, char16_t ch) {
  // Also answers for U+0000, which the reverse tables cannot tell from a missing character.
  if (ch < 0x80) return true;
  if (IsDoubleByteCodePage(codePage)) return DoubleBytePage(codePage).Reverse[ch] != 0;
  return SingleByteReverse(codePage)[ch] != 0;
}

// Canonical decomposition of a precomposed character into two parts (reverse of the composition table).
bool Decompose(char16_t ch, char16_t& first, char16_t& second) {
  // The generated table is sorted by its parts, so a copy sorted by the composed character is made
  // once to allow a binary search in this direction.
  static const std::vector<TComposition> byComposed = [] {
    std::vector<TComposition> v(kCompositions, kCompositions + kCompositionCount);
    std::sort(v.begin(), v.end(), [](const TComposition& a, const TComposition& b) { return a.Composed < b.Composed; });
    return v;
  }();
  auto it = std::lower_bound(byComposed.begin(), byComposed.end(), ch,
                             [](const TComposition& c, char16_t value) { return c.Composed < value; });
  // lower_bound stops at the first entry not below ch, which may be a different character.
  if (it == byComposed.end() || it->Composed != ch) return false;
  first = it->First;
  second = it->Second;
  return true;
}

// Writes the decomposed parts of ch when every one of them fits the page.
bool EncodeDecomposed(int codePage, char16_t ch, std::string& out, int depth) {
  char16_t first = 0;
  char16_t second = 0;
  // The mark is checked before anything is written, and depth limits the recursion to five levels.
  if (depth > 4 || !Decompose(ch, first, second) || !CanEncode(codePage, second)) return false;
  std::string head;
  // The first part may itself be precomposed and need splitting again. Its bytes gather in head,
  // so a failure at any level leaves out unchanged. On page 1258, U+1EA4 splits into U+00C2 and
  // U+0301 and is written as the bytes C2 EC.
  if (!TWPTextEncoder::EncodeOne(codePage, first, head) && !EncodeDecomposed(codePage, first, head, depth + 1)) return false;
  out += head;
  TWPTextEncoder::EncodeOne(codePage, second, out);
  return true;
}

bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

}  // namespace

int CharsetCodePage(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 78: return 932;  // the Macintosh Japanese, Chinese and Korean sets are read as their Windows pages
    case 79: return 949;
    case 80: return 936;
    case 81: return 950;
    case 83: return 1255;  // Macintosh Hebrew and Thai place their letters as the Windows pages do
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 874;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;  // Johab
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
  }
}

// Unlike CharsetCodePage, this hides whether the set was known; callers that must tell the
// difference need the other function.
int CharsetToCodePage(int charset) {
  const int codePage = CharsetCodePage(charset);
  return codePage != 0 ? codePage : 1252;
}

int DecodingCodePage(int codePage) {
  switch (codePage) {
    case 10001: return 932;
    case 10002: return 950;
    case 10003: return 949;
    case 10008: return 936;
    default: break;
  }
  // Asks SingleBytePageIndex directly, because TableIndex would turn an unknown page into 1252 and
  // the caller could not see it.
  if (IsDoubleByteCodePage(codePage) || codePage == kCodePageUTF8 || SingleBytePageIndex(codePage) >= 0) return codePage;
  return 0;
}

bool IsSingleByteCodePage(int codePage) { return !IsDoubleByteCodePage(codePage) && codePage != kCodePageUTF8; }

bool IsDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

bool IsDBCSLeadByte(int codePage, uint8_t byte) {
  switch (codePage) {
    // The gap from 160 to 223 holds single bytes, among them the half-width katakana; 0xB1 is a
    // whole character, not the start of a pair.
    case 932: return (byte >= 129 && byte <= 159) || byte > 223;
    case 936: return byte >= 128;
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    // Johab: Hangul syllables and letters from 0x84, symbols and Hanja from 0xD8 (0xDF holds no pairs).
    case 1361: return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) || (byte >= 0xE0 && byte <= 0xF9);
    default: return false;
  }
}

char16_t SingleByteToUnicode(int codePage, uint8_t byte) {
  if (byte < 0x80) return byte;
  const char16_t u = UpperHalf(codePage)[byte - 0x80];
  if (u != kUnassigned) return u;
  // An unassigned byte below 0xA0 keeps its value, so it survives a round trip: 0x81 in page 1252
  // becomes U+0081, and the reverse table, built through this function, gives 0x81 again.
  return byte < 0xA0 ? static_cast<char16_t>(byte) : kReplacement;
}

const uint8_t* SingleByteEncodeTable(int codePage) { return SingleByteReverse(codePage).data(); }

char16_t DoubleByteSingleToUnicode(int codePage, uint8_t byte) {
  if (byte < 0x80) return byte;
  const char16_t u = DoubleBytePage(codePage).Singles[byte];
  return u != 0 ? u : kReplacement;
}

char16_t DoubleBytePairToUnicode(int codePage, uint8_t lead, uint8_t trail) {
  // The lead byte needs no check, since rows of bytes that start no pair hold zeros; the largest
  // index, 255 * 256 + 255, is the last entry.
  return DoubleBytePage(codePage).Pairs[lead * 256 + trail];
}

char16_t ComposePair(char16_t first, char16_t second) {
  if (second < 0x300) return 0;  // every second part of a composition is a mark at U+0300 or above
  const TComposition* end = kCompositions + kCompositionCount;
  // Relies on the table's order by first and then second part; the comparison must use the same
  // order. For example, U+0065 with U+0301 finds U+00E9.
  const TComposition* it = std::lower_bound(kCompositions, end, std::make_pair(first, second),
                                            [](const TComposition& c, const std::pair<char16_t, char16_t>& key) {
                                              return c.First != key.first ? c.First < key.first : c.Second < key.second;
                                            });
  return it != end && it->First == first && it->Second == second ? it->Composed : 0;
}

const std::bitset<65536>& CompositionSeconds() {
  static const std::bitset<65536> seconds = [] {
    std::bitset<65536> bits;
    for (int i = 0; i < kCompositionCount; ++i) bits.set(kCompositions[i].Second);
    return bits;
  }();
  return seconds;
}

bool IsCombiningMark(char16_t ch) {
  return (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0x1AB0 && ch <= 0x1AFF) || (ch >= 0x1DC0 && ch <= 0x1DFF) ||
         (ch >= 0x20D0 && ch <= 0x20FF) || (ch >= 0xFE20 && ch <= 0xFE2F) || (ch >= 0x3099 && ch <= 0x309A);
}

TWPTextEncoder::TWPTextEncoder(int codePage) : m_codePage(codePage) {}

// A held character stays held and would be written in the new page, so call Finish first when it
// belongs to the old one.
void TWPTextEncoder::SetCodePage(int codePage) { m_codePage = codePage; }

// Leaves out unchanged when it returns false, which lets Emit and EncodeDecomposed try another
// form afterwards.
bool TWPTextEncoder::EncodeOne(int codePage, char16_t ch, std::string& out) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
    return true;
  }
  if (IsDoubleByteCodePage(codePage)) {
    const uint16_t code = DoubleBytePage(codePage).Reverse[ch];
    if (code == 0) return false;
    // Codes above 0xFF are pairs and go out lead byte first: U+3042 in page 932 is 0x82A0, written
    // as 82 A0.
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    return true;
  }
  const uint8_t byte = SingleByteReverse(codePage)[ch];
  if (byte == 0) return false;
  out += static_cast<char>(byte);
  return true;
}

// Tries the character itself, then its decomposed parts, then "?". There is no fallback to the
// bare base letter: U+011B in page 1252 becomes "?", because the page has no U+030C for the second
// part.
void TWPTextEncoder::Emit(char16_t ch, std::string& out) {
  if (EncodeOne(m_codePage, ch, out)) return;
  if (IsCombiningMark(ch)) return;  // a mark that fits nowhere only loses its accent
  if (EncodeDecomposed(m_codePage, ch, out, 0)) return;
  out += '?';
}

// The held character has two roles: for UTF-8 it is a high surrogate waiting for its low half, for
// other pages it is the last character, waiting for a possible mark. 0 means that nothing is held.
void TWPTextEncoder::Put(char16_t ch, std::string& out) {
  if (m_codePage == kCodePageUTF8) {
    if (m_pending != 0) {
      const char16_t high = m_pending;
      m_pending = 0;
      if (IsLowSurrogate(ch)) {
        // Joins the two halves: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (ch - 0xDC00));
        return;
      }
      // The high half had no partner; ch is still to be written and goes on below, where it may
      // itself be a high surrogate.
      AppendUtf8(out, kReplacement);
    }
    if (IsHighSurrogate(ch)) {
      m_pending = ch;
    } else {
      AppendUtf8(out, IsLowSurrogate(ch) ? kReplacement : ch);
    }
    return;
  }
  if (m_pending != 0) {
    const char16_t composed = ComposePair(m_pending, ch);
    // The two stay apart only when the page lacks the composed form but holds both parts. In page
    // 1258, U+00C2 and U+0301 would compose to U+1EA4, which the page lacks, so they are written
    // as two bytes.
    if (composed != 0 && (CanEncode(m_codePage, composed) || !CanEncode(m_codePage, m_pending) ||
                          !CanEncode(m_codePage, ch))) {
      // The composed character is held in turn, so a second mark can still join it: U+0061, U+0302
      // and U+0301 end as U+1EA5.
      m_pending = composed;
      return;
    }
    Emit(m_pending, out);
    m_pending = 0;
  }
  // Every character waits for the next one, which may be a combining mark that composes with it.
  m_pending = ch;
}

// Clears the held character before writing, so a second call adds nothing and the encoder can go
// on with new text.
void TWPTextEncoder::Finish(std::string& out) {
  if (m_pending == 0) return;
  const char16_t ch = m_pending;
  m_pending = 0;
  if (m_codePage == kCodePageUTF8) {
    // What UTF-8 holds back is a high surrogate, and at the end of the text its low half can no
    // longer come.
    AppendUtf8(out, kReplacement);
    return;
  }
  Emit(ch, out);
}

std::string EncodeText(int codePage, std::u16string_view text) {
  TWPTextEncoder encoder(codePage);
  std::string out;
  out.reserve(text.size());
  for (char16_t ch : text) encoder.Put(ch, out);
  // Without this call the last character would be lost, because Put holds it back: "A" alone would
  // give an empty result.
  encoder.Finish(out);
  return out;
}

std::u16string DecodeText(int codePage, std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const size_t n = bytes.size();
  TWPUtf8Decoder utf8;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (codePage == kCodePageUTF8) {
      char32_t cps[2];
      const int count = utf8.Put(b, cps);
      for (int k = 0; k < count; ++k) AppendUtf16(cps[k], out);
    } else if (IsDoubleByteCodePage(codePage)) {
      // A lead byte at the very end has no trail byte to read and falls through to U+FFFD below.
      if (IsDBCSLeadByte(codePage, b) && i + 1 < n) {
        const char16_t u = DoubleBytePairToUnicode(codePage, b, static_cast<uint8_t>(bytes[i + 1]));
        if (u != 0) {
          out += u;
          ++i;
          continue;
        }
      }
      // Only the lead byte of an invalid pair is replaced; the next byte is read again by itself.
      // In page 932 the bytes 81 20 give U+FFFD and a space.
      out += IsDBCSLeadByte(codePage, b) ? kReplacement : DoubleByteSingleToUnicode(codePage, b);
    } else {
      out += SingleByteToUnicode(codePage, b);
    }
  }
  if (codePage == kCodePageUTF8 && utf8.Pending()) out += kReplacement;
  return out;
}

// Does not check its input: cp must not exceed 0x10FFFF, or the halves leave the surrogate ranges.
// 0x1F600 gives D83D and DE00.
void AppendUtf16(char32_t cp, std::u16string& out) {
  if (cp >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

// Keeps the number of continuation bytes still missing, the bits gathered so far and the range
// allowed for the next byte. E2 82 AC runs through the values 0x02, 0x82 and 0x20AC, which comes
// out with the third byte.
int TWPUtf8Decoder::Put(uint8_t byte, char32_t out[2]) {
  int produced = 0;
  if (m_need > 0) {
    if ((byte & 0xC0) == 0x80 && byte >= m_low && byte <= m_high) {
      m_value = (m_value << 6) | (byte & 0x3F);
      // The narrowed range applies just to the byte after the lead byte; later ones may be
      // anything from 0x80 to 0xBF.
      m_low = 0x80;
      m_high = 0xBF;
      if (--m_need == 0) out[produced++] = m_value;
      return produced;
    }
    // The sequence broke off: it stands for one replacement character, and this byte starts afresh.
    m_need = 0;
    // This is why out needs room for two: E2 followed by 41 gives U+FFFD and "A" in one call.
    out[produced++] = kReplacement;
  }
  m_low = 0x80;
  m_high = 0xBF;
  if (byte < 0x80) {
    out[produced++] = byte;
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    m_need = 1;
    m_value = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    m_need = 2;
    m_value = byte & 0x0F;
    if (byte == 0xE0) m_low = 0xA0;   // no overlong forms
    if (byte == 0xED) m_high = 0x9F;  // no surrogates
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    m_need = 3;
    m_value = byte & 0x07;
    // After F0 a byte below 0x90 would be an overlong form; after F4 a byte above 0x8F would pass
    // U+10FFFF.
    if (byte == 0xF0) m_low = 0x90;
    if (byte == 0xF4) m_high = 0x8F;
  } else {
    // Reached by stray continuation bytes, by C0 and C1, which could start only overlong forms,
    // and by F5 and above.
    out[produced++] = kReplacement;
  }
  return produced;
}

// Clearing the count is enough, because Put sets the range and the value again at the next lead
// byte.
void TWPUtf8Decoder::Reset() { m_need = 0; }

}  // namespace zant
