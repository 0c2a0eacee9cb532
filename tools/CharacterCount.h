// Counts of a document's text: characters, blanks and words of the Unicode export.
#pragma once

#include <string_view>

namespace zant {

struct TCharacterCounts {
  long long characters = 0;  // code points, line ends included
  long long blanks = 0;      // spaces and tabs
  long long words = 0;       // maximal runs of letters, digits, '-' and '_'
};

TCharacterCounts CountCharacters(std::u16string_view text);

}  // namespace zant
