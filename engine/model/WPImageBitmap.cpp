// Bitmap storage and our own BMP reader and writer.
#include "WPImageBitmap.h"

#include <algorithm>
#include <cstring>

namespace zant {

namespace {

// Converts between BMP bytes and TWPBitmap, and gives access to single pixels whatever the depth.
// ReadBmpFile strips the file header and ReadDib takes the data as it is; both end in ParseDib,
// which checks sizes, sets up the bitmap through Allocate and copies the rows. Stored rows run
// bottom-up unless the height is negative, while rows in memory run top-down, so reader and writer
// both flip them. A failed read leaves the bitmap empty.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kInfoHeaderSize = 40;

// Little-endian reads without a bounds check: the caller must have made sure that the bytes are
// there.
uint16_t U16(std::span<const uint8_t> d, size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> d, size_t at) {
  // The bytes are widened to unsigned before shifting, so a top byte of 0x80 or more does not
  // reach the sign bit of an int.
  return d[at] | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) | (uint32_t{d[at + 3]} << 24);
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool SupportedDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

// Parses the info header and palette at the start of data; pixelOffset 0 means "right after the palette".
bool ParseDib(std::span<const uint8_t> data, size_t pixelOffset, TWPBitmap& bitmap) {
  // Cleared first, so each early return below hands back an empty bitmap.
  bitmap = TWPBitmap();
  if (data.size() < 4) return false;
  const uint32_t headerSize = U32(data, 0);
  if (headerSize < kCoreHeaderSize || headerSize > data.size()) return false;
  int64_t width = 0;
  int64_t height = 0;
  int bpp = 0;
  uint32_t compression = kBiRgb;
  uint32_t colorsUsed = 0;
  size_t paletteEntrySize = 4;
  size_t afterHeader = headerSize;
  // The header size tells the two forms apart. The 12-byte form has unsigned 16-bit sides, so it
  // cannot be top-down, and its palette entries have three bytes instead of four.
  if (headerSize == kCoreHeaderSize) {
    width = U16(data, 4);
    height = U16(data, 6);
    bpp = U16(data, 10);
    paletteEntrySize = 3;
  } else {
    if (headerSize < kInfoHeaderSize) return false;
    width = static_cast<int32_t>(U32(data, 4));
    height = static_cast<int32_t>(U32(data, 8));
    bpp = U16(data, 14);
    compression = U32(data, 16);
    colorsUsed = U32(data, 32);
    if (compression == kBiBitfields) {
      // Only the plain 8-8-8 layout of 32-bit pixels is taken; the masks follow a 40-byte header.
      if (bpp != 32) return false;
      const size_t masksAt = kInfoHeaderSize;
      if (data.size() < masksAt + 12) return false;
      // A 40-byte header leaves the masks outside itself, so the palette or pixels start 12 bytes
      // later, at 52. Longer headers hold the masks at the same offset within their own size.
      if (headerSize == kInfoHeaderSize) afterHeader += 12;
      if (U32(data, masksAt) != 0x00FF0000 || U32(data, masksAt + 4) != 0x0000FF00 || U32(data, masksAt + 8) != 0x000000FF) {
        return false;
      }
    } else if (compression != kBiRgb) {
      return false;
    }
  }
  if (!SupportedDepth(bpp)) return false;
  const bool topDown = height < 0;
  // The sides are held in 64 bits, so even the lowest 32-bit height can be negated without
  // overflow.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > TWPBitmap::kMaxSide || height > TWPBitmap::kMaxSide) return false;

  size_t paletteCount = 0;
  if (bpp <= 8) {
    const size_t full = size_t{1} << bpp;
    // Zero colours means a full palette, and a larger count is cut to it: at 4 bits per pixel both
    // 0 and 300 give 16 entries.
    paletteCount = (colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
    // Old-style headers say nothing of the palette length; the pixel offset of the file tells it.
    if (headerSize == kCoreHeaderSize && pixelOffset > afterHeader) {
      // With the pixels at 18 and the header ending at 12, the 6 bytes between make 2 entries of 3
      // bytes.
      paletteCount = std::min(full, (pixelOffset - afterHeader) / paletteEntrySize);
    }
  } else if (colorsUsed > 0 && colorsUsed <= 256 && headerSize != kCoreHeaderSize) {
    // An optional palette before true-colour pixels is skipped.
    afterHeader += size_t{colorsUsed} * 4;
  }
  const size_t paletteBytes = paletteCount * paletteEntrySize;
  // Subtracting from the data size, after checking that the header fits, keeps the comparison from
  // wrapping around.
  if (afterHeader > data.size() || paletteBytes > data.size() - afterHeader) return false;
  // The pixel rows must all be there before any memory is taken for them.
  const size_t start = pixelOffset != 0 ? pixelOffset : afterHeader + paletteBytes;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, rounded up to 96, so 12 bytes.
  const size_t rowBytes = static_cast<size_t>(TWPBitmap::StrideFor(static_cast<int>(width), bpp));
  if (start > data.size() || rowBytes * static_cast<size_t>(height) > data.size() - start) return false;
  if (!bitmap.Allocate(static_cast<int>(width), static_cast<int>(height), bpp)) return false;
  bitmap.Palette.resize(paletteCount);
  for (size_t i = 0; i < paletteCount; ++i) {
    const size_t at = afterHeader + i * paletteEntrySize;
    // Palette entries are stored blue first, hence the reversed indexes.
    bitmap.Palette[i] = MakeColor(data[at + 2], data[at + 1], data[at]);
  }
  const size_t stride = static_cast<size_t>(bitmap.Stride());
  const size_t needed = stride * static_cast<size_t>(height);
  if (start > data.size() || needed > data.size() - start) {
    bitmap = TWPBitmap();
    return false;
  }
  for (int64_t row = 0; row < height; ++row) {
    // Bottom-up data is flipped here: with 3 rows, row 0 of the bitmap comes from stored row 2.
    const int64_t sourceRow = topDown ? row : height - 1 - row;
    std::memcpy(bitmap.Pixels.data() + static_cast<size_t>(row) * stride,
                data.data() + start + static_cast<size_t>(sourceRow) * stride, stride);
  }
  return true;
}

}  // namespace

bool TWPBitmap::Allocate(int width, int height, int bitsPerPixel) {
  *this = TWPBitmap();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !SupportedDepth(bitsPerPixel)) return false;
  // Computed in 64 bits because sides within the limit can still exceed 32 bits: 32768 by 32768 at
  // 24 bits needs 3221225472 bytes, which the cap then refuses.
  const int64_t bytes = int64_t{StrideFor(width, bitsPerPixel)} * height;
  if (bytes > kMaxBytes) return false;
  Width = width;
  Height = height;
  BitsPerPixel = bitsPerPixel;
  Pixels.assign(static_cast<size_t>(bytes), 0);
  return true;
}

// Points outside the bitmap and indexes beyond the palette give 0, which is black.
uint32_t TWPBitmap::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height || Pixels.empty()) return 0;
  const uint8_t* row = Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride());
  switch (BitsPerPixel) {
    case 24:
    case 32: {
      const uint8_t* p = row + static_cast<size_t>(x) * (BitsPerPixel / 8);
      return MakeColor(p[2], p[1], p[0]);
    }
    default: {
      const int bit = x * BitsPerPixel;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8 and shifts
      // byte 1 by 4 (high half); x = 3 starts at bit 12 and shifts it by 0 (low half).
      const int shift = 8 - BitsPerPixel - (bit % 8);
      const size_t index = (row[bit / 8] >> shift) & ((1u << BitsPerPixel) - 1);
      return index < Palette.size() ? Palette[index] : 0;
    }
  }
}

void TWPBitmap::SetPixelColor(int x, int y, uint32_t color) {
  // Indexed depths are ignored, since a colour would first need a palette entry. At 32 bits the
  // fourth byte keeps its value.
  if (x < 0 || y < 0 || x >= Width || y >= Height || (BitsPerPixel != 24 && BitsPerPixel != 32)) return;
  uint8_t* p = Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride()) +
               static_cast<size_t>(x) * (BitsPerPixel / 8);
  p[0] = static_cast<uint8_t>(color >> 16);
  p[1] = static_cast<uint8_t>(color >> 8);
  p[2] = static_cast<uint8_t>(color);
}

bool ReadBmpFile(std::span<const uint8_t> data, TWPBitmap& bitmap) {
  bitmap = TWPBitmap();
  if (data.size() < kFileHeaderSize + kCoreHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t pixelOffset = U32(data, 10);
  const std::span<const uint8_t> dib = data.subspan(kFileHeaderSize);
  if (pixelOffset < kFileHeaderSize + kCoreHeaderSize || pixelOffset > data.size()) {
    // A broken offset: the pixels are taken to follow the palette.
    return ParseDib(dib, 0, bitmap);
  }
  // ParseDib counts from the end of the file header, so a file offset of 54 becomes 40.
  return ParseDib(dib, pixelOffset - kFileHeaderSize, bitmap);
}

bool ReadDib(std::span<const uint8_t> data, TWPBitmap& bitmap) { return ParseDib(data, 0, bitmap); }

// Appends to out without clearing it; the offsets written count from the start of the BMP, not of
// the vector. All checks come before the first byte is written, so a false return leaves out
// unchanged.
bool WriteBmpFile(const TWPBitmap& bitmap, std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty() || !SupportedDepth(bitmap.BitsPerPixel)) return false;
  const size_t stride = static_cast<size_t>(bitmap.Stride());
  if (bitmap.Pixels.size() < stride * static_cast<size_t>(bitmap.Height)) return false;
  // Indexed bitmaps always carry a palette; a missing one is written as black entries.
  size_t paletteCount = 0;
  if (bitmap.BitsPerPixel <= 8) {
    const size_t full = size_t{1} << bitmap.BitsPerPixel;
    paletteCount = bitmap.Palette.empty() ? full : bitmap.Palette.size();
    if (paletteCount > full) return false;
  }
  const size_t offset = kFileHeaderSize + kInfoHeaderSize + paletteCount * 4;
  const size_t imageSize = stride * static_cast<size_t>(bitmap.Height);
  out.reserve(out.size() + offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  // A 2 by 2 bitmap at 24 bits has 8-byte rows: 16 bytes of pixels after an offset of 54 give a
  // file size of 70.
  Put32(out, static_cast<uint32_t>(offset + imageSize));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(offset));
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<uint32_t>(bitmap.Width));
  // The positive height declares bottom-up rows, so it must agree with the order of the last loop.
  Put32(out, static_cast<uint32_t>(bitmap.Height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bitmap.BitsPerPixel));
  Put32(out, kBiRgb);
  Put32(out, static_cast<uint32_t>(imageSize));
  Put32(out, 3780);  // 96 dots per inch, in dots per metre
  Put32(out, 3780);
  Put32(out, static_cast<uint32_t>(paletteCount));
  Put32(out, 0);
  for (size_t i = 0; i < paletteCount; ++i) {
    const uint32_t c = i < bitmap.Palette.size() ? bitmap.Palette[i] : 0;
    out.push_back(static_cast<uint8_t>(c >> 16));
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  // Whole strides are copied, padding included, because rows in memory already have the BMP
  // layout.
  for (int row = bitmap.Height - 1; row >= 0; --row) {
    const uint8_t* p = bitmap.Pixels.data() + static_cast<size_t>(row) * stride;
    out.insert(out.end(), p, p + stride);
  }
  return true;
}

}  // namespace zant
