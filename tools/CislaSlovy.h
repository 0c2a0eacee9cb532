// Whole numbers written out in Czech words, run together in lower case as on payment documents.
#pragma once

#include <string>
#include <string_view>

namespace zant {

// The words for 1..99 999 (UTF-8); empty for zero, negative values and 100 000 or more.
std::string NumberInCzechWords(long long value);

// The dialog's reading of its edit text: digits only, at most what fits in 32 bits; anything else
// (an empty text included) gives no words. A value of 100 000 or more empties the edit as well.
struct TNumberWordsResult {
  std::string words;
  bool clearEdit = false;
};
TNumberWordsResult NumberWordsForEdit(std::string_view editText);

// Whether the edit lets a typed character through: the digits and Backspace only.
bool NumberEditAccepts(char16_t typed);

}  // namespace zant
