// Code pages of 8-bit text: decoding bytes to UTF-16, encoding characters back, and font charsets.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace zant {

constexpr int kCodePageDefault = 1252;
constexpr int kCodePageUTF8 = 65001;
// The non-breaking hyphen; pages without it write "-".
constexpr char16_t kNonBreakingHyphen = 0x2011;

// The code page of a font character set number; 0 and unknown sets give 1252.
int CharsetToCodePage(int charset);
// The code page that decodes a font character set; 0 for sets without one (default, symbol, unknown).
int CharsetCodePage(int charset);
// The page that decodes text declared in a code page (the Macintosh double-byte pages map to their Windows
// forms); 0 when the page is not known.
int DecodingCodePage(int codePage);

// 0 (the system code page) and unsupported pages are read and written as 1252.
bool IsSingleByteCodePage(int codePage);
bool IsDoubleByteCodePage(int codePage);  // 932, 936, 949, 950, 1361
// Whether a byte starts a two-byte character in a double-byte code page.
bool IsDBCSLeadByte(int codePage, uint8_t byte);

// One byte of a single-byte code page; an unassigned byte gives U+FFFD, or its own value in 0x80..0x9F.
char16_t SingleByteToUnicode(int codePage, uint8_t byte);
// The byte of each UTF-16 unit in a single-byte code page (65536 entries; 0 = not in the page, and for
// U+0000). Built once per page.
const uint8_t* SingleByteEncodeTable(int codePage);
// One byte (not a lead byte) of a double-byte code page; U+FFFD when the page does not assign it.
char16_t DoubleByteSingleToUnicode(int codePage, uint8_t byte);
// A lead and a trail byte of a double-byte code page; 0 when the pair is not a character.
char16_t DoubleBytePairToUnicode(int codePage, uint8_t lead, uint8_t trail);

// Canonical composition of a base character and a combining mark; 0 when they do not compose.
char16_t ComposePair(char16_t first, char16_t second);
bool IsCombiningMark(char16_t ch);
// Per UTF-16 unit, whether it is the second part of some canonical composition: only such a character can
// change how the one before it is written.
const std::bitset<65536>& CompositionSeconds();

// Turns UTF-16 text into the bytes of one code page, a character at a time. Base characters followed by
// combining marks are composed into their precomposed forms; what the page cannot hold becomes "?", and
// combining marks that fit nowhere are dropped. 65001 writes UTF-8.
class TWPTextEncoder {
 public:
  explicit TWPTextEncoder(int codePage = kCodePageDefault);
  int CodePage() const { return m_codePage; }
  void SetCodePage(int codePage);

  // Appends the bytes that are complete after this character; a character may be held back until the
  // next one shows whether it composes.
  void Put(char16_t ch, std::string& out);
  // Writes what is held back.
  void Finish(std::string& out);
  bool HasPending() const { return m_pending != 0; }

  // Encodes one character alone (no composition); returns false when the page cannot hold it.
  static bool EncodeOne(int codePage, char16_t ch, std::string& out);

 private:
  void Emit(char16_t ch, std::string& out);

  int m_codePage;
  char16_t m_pending = 0;
};

// Streaming UTF-8 decoder: rejects overlong forms, surrogates and values above U+10FFFF.
class TWPUtf8Decoder {
 public:
  // Feeds one byte; writes 0, 1 or 2 code points to out. A broken sequence gives U+FFFD and the byte
  // that broke it is decoded afresh.
  int Put(uint8_t byte, char32_t out[2]);
  bool Pending() const { return m_need > 0; }
  void Reset();

 private:
  int m_need = 0;
  char32_t m_value = 0;
  uint8_t m_low = 0x80;
  uint8_t m_high = 0xBF;
};

void AppendUtf16(char32_t codePoint, std::u16string& out);

// Whole strings, for callers that do not stream.
std::string EncodeText(int codePage, std::u16string_view text);
std::u16string DecodeText(int codePage, std::string_view bytes);

}  // namespace zant
