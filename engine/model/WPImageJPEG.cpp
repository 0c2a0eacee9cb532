// libjpeg calls for image objects. libjpeg reports fatal errors through error_exit, which here jumps back to
// the calling function (never exits the process); only plain C data lives between setjmp and the jump.
#include "WPImageJPEG.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace zant {

namespace {

// Decodes JPEG data to 24-bit bitmaps and encodes bitmaps through libjpeg, turning its fatal
// errors into a return value. JpegReadHeader and JpegDecode share DecodeInto; JpegEncode prepares
// a row buffer for EncodeInto. Vectors belong to these outer functions, so the jump out of libjpeg
// skips none of their destructors. The manager must stay the first member here, because ErrorExit
// casts libjpeg's pointer to it back to the whole struct.
struct TJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Control returns to the setjmp of DecodeInto or EncodeInto with the value 1; that branch releases
// the libjpeg object and reports failure.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<TJpegError*>(cinfo->err);
  std::longjmp(error->jump, 1);
}

// Warnings and traces are not printed.
void OutputMessage(j_common_ptr) {}

// jpeg_std_error fills in all the handlers, so our own two must be set after it.
void InitError(TJpegError& error) {
  jpeg_std_error(&error.manager);
  error.manager.error_exit = ErrorExit;
  error.manager.output_message = OutputMessage;
}

// The decoded 24-bit bitmap must stay within the bitmap size cap.
constexpr int64_t kMaxPixels = TWPBitmap::kMaxBytes / 3;

// Decodes into a caller-owned buffer; returns 0 on success. All C++ objects live in the caller.
int DecodeInto(const uint8_t* data, unsigned long size, bool headerOnly, TWPJpegInfo* info, uint8_t** pixels,
               size_t* stride, void* (*allocate)(void*, size_t), void* allocContext) {
  jpeg_decompress_struct cinfo;
  TJpegError error;
  std::memset(&cinfo, 0, sizeof cinfo);
  InitError(error);
  cinfo.err = &error.manager;
  // Must come before the first libjpeg call, as an error there would otherwise jump to a buffer
  // that was never filled.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  info->Width = static_cast<int>(cinfo.image_width);
  info->Height = static_cast<int>(cinfo.image_height);
  info->Components = cinfo.num_components;
  // Checked before any pixel memory is requested. The product is taken in 64 bits: 9000 by 9000
  // passes, 10000 by 9000 is over the cap of 89478485 pixels.
  if (info->Width <= 0 || info->Height <= 0 || info->Width > TWPBitmap::kMaxSide ||
      info->Height > TWPBitmap::kMaxSide || int64_t{info->Width} * info->Height > kMaxPixels) {
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  // Nothing has been allocated for pixels yet, so a header-only caller may pass a null allocate.
  if (headerOnly) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  // libjpeg converts YCCK to CMYK but not to RGB, so both four-channel kinds are taken as CMYK and
  // turned into RGB in the loop below.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int components = cinfo.output_components;
  // The same formula as TWPBitmap::Stride() at 24 bits, so the rows fit once JpegDecode has set
  // the width and depth.
  const size_t rowBytes = static_cast<size_t>(TWPBitmap::StrideFor(static_cast<int>(cinfo.output_width), 24));
  *stride = rowBytes;
  uint8_t* out = static_cast<uint8_t*>(allocate(allocContext, rowBytes * cinfo.output_height));
  *pixels = out;
  // The row comes from libjpeg's own pool, so destroying cinfo frees it, also after an error jump.
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * static_cast<JDIMENSION>(components), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, which advances output_scanline.
    const JDIMENSION y = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
    uint8_t* target = out + static_cast<size_t>(y) * rowBytes;
    const JSAMPLE* source = row[0];
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
      uint8_t r, g, b;
      if (components == 4) {
        // Adobe CMYK JPEGs store inverted values; multiplying gives the RGB colour.
        const int c = source[x * 4], m = source[x * 4 + 1], yy = source[x * 4 + 2], k = source[x * 4 + 3];
        // For example, c = 100 and k = 200 give 20000 / 255 = 78.
        r = static_cast<uint8_t>(c * k / 255);
        g = static_cast<uint8_t>(m * k / 255);
        b = static_cast<uint8_t>(yy * k / 255);
      } else {
        r = source[x * 3];
        g = source[x * 3 + 1];
        b = source[x * 3 + 2];
      }
      // Bitmap rows hold blue first, so the order is swapped. The padding at the row end keeps the
      // zeros from the allocation.
      target[x * 3] = b;
      target[x * 3 + 1] = g;
      target[x * 3 + 2] = r;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

// The allocate callback of DecodeInto, with the target bitmap as its context. The pointer stays
// valid only while Pixels is not resized.
void* AllocateBitmapPixels(void* context, size_t bytes) {
  auto* bitmap = static_cast<TWPBitmap*>(context);
  bitmap->Pixels.assign(bytes, 0);
  return bitmap->Pixels.data();
}

// Borrowed pointers only; rowBuffer must hold Width * 3 bytes.
struct TEncodeInput {
  const TWPBitmap* bitmap;
  int quality;
  uint8_t* rowBuffer;
};

int EncodeInto(const TEncodeInput& input, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo;
  TJpegError error;
  std::memset(&cinfo, 0, sizeof cinfo);
  InitError(error);
  cinfo.err = &error.manager;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return 1;
  }
  jpeg_create_compress(&cinfo);
  // With a null buffer and a size of 0, libjpeg allocates the memory itself; the caller has to
  // free it.
  jpeg_mem_dest(&cinfo, buffer, size);
  const TWPBitmap& bitmap = *input.bitmap;
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width);
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; the quality follows because the
  // defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, input.quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < bitmap.Width; ++x) {
      // PixelColor resolves palette indexes, so one loop serves all depths. Red is in the lowest
      // byte of the colour.
      const uint32_t c = bitmap.PixelColor(x, y);
      input.rowBuffer[x * 3] = static_cast<uint8_t>(c);
      input.rowBuffer[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      input.rowBuffer[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
    }
    JSAMPROW row = input.rowBuffer;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 0;
}

}  // namespace

bool JpegReadHeader(std::span<const uint8_t> data, TWPJpegInfo& info) {
  info = TWPJpegInfo();
  // The start-of-image marker is tested first, so other data never reaches libjpeg.
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  uint8_t* pixels = nullptr;
  size_t stride = 0;
  return DecodeInto(data.data(), static_cast<unsigned long>(data.size()), true, &info, &pixels, &stride, nullptr,
                    nullptr) == 0;
}

bool JpegDecode(std::span<const uint8_t> data, TWPBitmap& bitmap) {
  bitmap = TWPBitmap();
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  TWPJpegInfo info;
  uint8_t* pixels = nullptr;
  size_t stride = 0;
  if (DecodeInto(data.data(), static_cast<unsigned long>(data.size()), false, &info, &pixels, &stride,
                 AllocateBitmapPixels, &bitmap) != 0 ||
      pixels == nullptr) {
    // Drops pixels that were already allocated when the error came.
    bitmap = TWPBitmap();
    return false;
  }
  bitmap.Width = info.Width;
  bitmap.Height = info.Height;
  bitmap.BitsPerPixel = 24;
  return true;
}

bool JpegEncode(const TWPBitmap& bitmap, int quality, std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty()) return false;
  std::vector<uint8_t> row(static_cast<size_t>(bitmap.Width) * 3);
  // Quality outside the range is pulled in: 0 becomes 1, 250 becomes 100.
  TEncodeInput input{&bitmap, std::clamp(quality, 1, 100), row.data()};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int result = EncodeInto(input, &buffer, &size);
  // Replaces the contents of out; after a failed encoding they stay as they were.
  if (result == 0 && buffer != nullptr) out.assign(buffer, buffer + size);
  // Runs on failure too, since libjpeg may have allocated before the error; free accepts null.
  std::free(buffer);
  return result == 0 && !out.empty();
}

}  // namespace zant
