// Pixels of an image object for painting, kept apart from the model's bitmap type.
#pragma once

#include <cstdint>
#include <vector>

namespace zant {

class TWPTextObj;

// The decoded picture of an image object (bitmap or JPEG) as 32-bit ARGB rows; false when there is none.
bool ImageObjectPixels(TWPTextObj& object, int& width, int& height, std::vector<uint32_t>& argb);

}  // namespace zant
