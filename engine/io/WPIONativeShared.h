// What the native format's reader and writer share: format names, escaping, the packing of paragraph
// states into the "mode" value, and the character attribute text form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "WPDocument.h"

namespace zant {

bool IsWPTFormatName(std::string_view name);
// An attribute value between double quotes: "&", the quote and the angle brackets as references.
std::string EscapeWPTAttribute(std::string_view text);
// The text of a quoted attribute value as written by EscapeWPTAttribute (quotes removed): the named
// references of markup characters and numeric references of single bytes; other references stay text.
std::string DecodeWPTAttribute(std::string_view value);
// Whether "[[" text "]]" reads back as exactly the text.
bool BracketsHold(std::string_view text);
// One character of text: markup characters, controls, 128..159 and characters above 255 as references.
std::string EscapeWPTChar(char16_t ch);

// The "mode" value of a paragraph's states, the states it stands for, and the states it leaves out that
// the writer keeps in a value of its own (working marks, the cell bit and the section start excluded).
int ModeFromStates(uint64_t states);
uint64_t StatesFromMode(int mode);
uint64_t ExtraStates(uint64_t states);

// The character attribute text of a cache entry (fonts by name, colours by value); empty for entry 0.
std::string CharAttrText(TWPRTFProps& props, uint32_t index);
// The same without the protected style bit.
std::string WithoutProtectedBit(TWPRTFProps& props, uint32_t index);
// The cache entry of a character attribute text, found or added.
uint32_t CharAttrFromText(TWPRTFProps& props, std::string_view text, bool ignoreFont, bool ignoreSize);

}  // namespace zant
