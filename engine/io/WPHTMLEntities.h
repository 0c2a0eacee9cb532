// The character references of HTML: every named reference of the standard, decimal and hexadecimal
// references, and the names the standard accepts without the final semicolon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "WPUtf8.h"

namespace zant {

struct TWPHTMLEntity {
  const char* Name;       // without "&" and ";"
  char32_t First;         // the character it stands for
  char32_t Second;        // a second character for the few names that stand for two, else 0
  bool SemicolonOptional; // the standard also accepts the name without ";"
};

// The table, sorted by name in byte order.
extern const TWPHTMLEntity kHTMLEntities[];
extern const size_t kHTMLEntityCount;

// The entity of exactly this name (case matters); null when none.
const TWPHTMLEntity* FindHTMLEntity(std::string_view name);

// The character of a reference name: "#" and a decimal number (at most 20 characters; 0 when not a number)
// gives that number; otherwise the first character of the exactly matching name, then of a name matching
// without regard to case; -1 when none.
int32_t LookupEntity(std::string_view name);

// The character a numeric reference stands for, as HTML defines it: 128..159 are the Windows-1252
// characters of those codes, 0, surrogates and values beyond Unicode give U+FFFD.
char32_t HTMLNumericCharacter(uint64_t value);

// Decodes the reference at the start of `text`, which begins just after an "&". Fills one or two
// characters and returns how many bytes after the "&" it takes (a final ";" included); 0 when the bytes
// are no reference and the "&" stays text. In attribute values a name without ";" followed by "=" or a
// letter or digit stays text, as HTML says.
size_t DecodeHTMLReference(std::string_view text, bool inAttribute, char32_t out[2], int& count);

// Text with every reference decoded, as UTF-8 (the input is taken as UTF-8 as well).
std::string DecodeHTMLText(std::string_view text, bool inAttribute);

}  // namespace zant
