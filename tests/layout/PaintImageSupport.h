// Test helper: puts an image object holding a small solid bitmap into a paragraph (kept out of the tests that
// include the platform interface).
#pragma once

#include <cstdint>

namespace zant {
class TParagraph;
namespace testing_support {
// Appends an inline image of pixelWidth x pixelHeight pixels, shown widthTwips x heightTwips large.
void AppendTestImage(TParagraph& paragraph, int pixelWidth, int pixelHeight, int widthTwips, int heightTwips);
}  // namespace testing_support
}  // namespace zant
