// Character, blank and word counts over UTF-16 text with Unicode letters and digits.
#include "CharacterCount.h"

#include <QChar>

namespace zant {

namespace {

bool IsWordCharacter(char32_t cp) {
  return cp == U'-' || cp == U'_' || QChar::isLetterOrNumber(cp);
}

}  // namespace

TCharacterCounts CountCharacters(std::u16string_view text) {
  TCharacterCounts counts;
  bool inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1]))
      cp = QChar::surrogateToUcs4(text[i], text[++i]);
    ++counts.characters;
    if (cp == U' ' || cp == U'\t') ++counts.blanks;
    bool word = IsWordCharacter(cp);
    if (word && !inWord) ++counts.words;
    inWord = word;
  }
  return counts;
}

}  // namespace zant
