// What comes before HTML parsing: the clipboard's fragment markers and the encoding of the bytes.
#pragma once

#include <string>
#include <string_view>

namespace zant {

// Code page numbers the HTML reader uses beyond the Windows ones.
constexpr int kCodePageISO88592 = 28592;
constexpr int kCodePageUTF16LE = 1200;
constexpr int kCodePageUTF16BE = 1201;

// The part of clipboard "HTML Format" data between its fragment markers (the "StartFragment:" and
// "EndFragment:" offsets of the header, else the "<!--StartFragment-->" and "<!--EndFragment-->"
// comments); the whole text when it has none.
std::string_view HTMLClipboardFragment(std::string_view bytes);

// The code page of a character set name ("utf-8", "windows-1250", "iso-8859-2" …); 0 when not known.
int HTMLCharsetCodePage(std::string_view name);

// The encoding of HTML bytes: a byte-order mark, then a declaration (meta charset, http-equiv, XML
// declaration), then UTF-8 when the bytes are valid UTF-8, else `fallback`. `bomLength` gets the length
// of the byte-order mark.
int DetectHTMLEncoding(std::string_view bytes, int fallback, size_t& bomLength);

// Whether the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The bytes (without byte-order mark) as UTF-8 text.
std::string HTMLBytesToUtf8(std::string_view bytes, int codePage);

}  // namespace zant
