// Unicode case folding and word separators for search: simple one-to-one folds, independent of the C locale.
#pragma once

namespace zant {

// The lower-case partner of c, or c itself when it has none.
char16_t FoldCase(char16_t c);
// Whether c ends a word (blank, control, punctuation or symbol).
bool IsWordSeparator(char16_t c);

}  // namespace zant
