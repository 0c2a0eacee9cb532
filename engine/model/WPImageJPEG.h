// JPEG pictures through libjpeg: size from the header, decoding to a bitmap, encoding bitmaps.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "WPImageBitmap.h"

namespace zant {

struct TWPJpegInfo {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 greyscale, 3 colour, 4 CMYK
};

// Reads only the header; false for data that is not a readable JPEG header.
bool JpegReadHeader(std::span<const uint8_t> data, TWPJpegInfo& info);
// Decodes to a 24-bit bitmap; false on any decoding error (the bitmap is then empty). Data that ends early
// decodes as far as it goes, as viewers show it.
bool JpegDecode(std::span<const uint8_t> data, TWPBitmap& bitmap);
// Encodes a bitmap of any supported depth; quality 1..100.
bool JpegEncode(const TWPBitmap& bitmap, int quality, std::vector<uint8_t>& out);

}  // namespace zant
