// Decoding of 8-bit RTF text into Unicode: font charsets to code pages, single- and double-byte code pages.
#pragma once

#include <cstdint>

namespace zant {

// The Windows code page a font character set stands for; 0 for the charsets that need no conversion (1, 2).
int RtfCharsetToCodePage(int charset);

// True for the double-byte code pages (932, 936, 949, 950) whose characters may take a lead and a trail byte.
bool RtfIsDoubleByteCodePage(int codePage);
// True when the byte starts a two-byte character in the double-byte code page.
bool RtfIsLeadByte(int codePage, uint8_t byte);

// The Unicode character of one byte in a single-byte code page (1252 when the page is unknown).
char16_t RtfDecodeByte(int codePage, uint8_t byte);
// The Unicode character of a lead and trail byte pair in a double-byte code page; U+FFFD when invalid.
char16_t RtfDecodePair(int codePage, uint8_t lead, uint8_t trail);

}  // namespace zant
