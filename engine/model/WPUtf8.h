// UTF-8 conversions of document text: one place for the encoder and decoder every layer uses.
#pragma once

#include <string>
#include <string_view>

namespace zant {

// Appends one code point as UTF-8 (code points above U+FFFF take four bytes).
void AppendUtf8(std::string& out, char32_t cp);
// UTF-16 text as UTF-8; a surrogate pair becomes one code point, a lone surrogate is encoded as it is.
std::string NarrowUtf8(std::u16string_view text);
// UTF-8 text as UTF-16; a byte that is not part of valid UTF-8 is taken as a Latin-1 character.
std::u16string WidenUtf8(std::string_view text);

}  // namespace zant
