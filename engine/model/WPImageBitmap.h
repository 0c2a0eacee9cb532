// Decoded bitmaps and the BMP format (file and device-independent bitmap forms) of image objects.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zant {

// A bitmap in memory: rows top-down, each Stride() bytes, laid out as in a BMP file
// (1, 4 and 8 bits per pixel index the palette; 24 bits are blue, green, red; 32 bits add a fourth byte).
struct TWPBitmap {
  static constexpr int kMaxSide = 32768;
  static constexpr int64_t kMaxBytes = int64_t{256} << 20;

  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 24;
  std::vector<uint32_t> Palette;  // colour values: red + green * 256 + blue * 65536
  std::vector<uint8_t> Pixels;

  static int StrideFor(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }
  int Stride() const { return StrideFor(Width, BitsPerPixel); }
  bool IsEmpty() const { return Width <= 0 || Height <= 0 || Pixels.empty(); }
  // False (and an empty bitmap) for sizes or depths not supported.
  bool Allocate(int width, int height, int bitsPerPixel);
  // The colour value of a pixel.
  uint32_t PixelColor(int x, int y) const;
  void SetPixelColor(int x, int y, uint32_t color);  // 24 and 32 bits per pixel only
  bool operator==(const TWPBitmap& other) const = default;
};

constexpr uint32_t MakeColor(uint8_t red, uint8_t green, uint8_t blue) {
  return red | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}

// Reads a BMP file ("BM" header). Every length and offset is checked against the data.
bool ReadBmpFile(std::span<const uint8_t> data, TWPBitmap& bitmap);
// Reads a device-independent bitmap: an info header, the palette and the pixels right after it.
bool ReadDib(std::span<const uint8_t> data, TWPBitmap& bitmap);
// Writes a BMP file with a 40-byte info header; false for an empty bitmap.
bool WriteBmpFile(const TWPBitmap& bitmap, std::vector<uint8_t>& out);

}  // namespace zant
