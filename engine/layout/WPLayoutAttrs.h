// Working marks of layout in the paragraph state set.
#pragma once

namespace zant::layoutattr {

constexpr int kStateFixedWidths = 20;    // tables: every cell has a fixed width
constexpr int kStateNoHyphenation = 22;  // the paragraph is not hyphenated

}  // namespace zant::layoutattr
