// Feeds arbitrary bytes to every image loader; none may crash, hang or read past the end of its input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "WPImageJPEG.h"
#include "WPOBJ_Image.h"

using namespace zant;

namespace {

// Bigger pictures are only sized, not decoded, so that one input stays fast.
constexpr int64_t kMaxDecodedPixels = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the loader; the rest is the picture data.
  const uint8_t selector = data[0];
  // A copy of exactly the input's length, so that a read past its end is caught by the sanitizer.
  std::vector<uint8_t> bytes(data + 1, data + size);
  const std::span<const uint8_t> input(bytes.data(), bytes.size());
  TWPBitmap bitmap;
  TWPMetafileInfo info;
  int width = 0, height = 0;
  switch (selector % 8) {
    case 0:
      ReadBmpFile(input, bitmap);
      if (!bitmap.IsEmpty()) {
        std::vector<uint8_t> out;
        WriteBmpFile(bitmap, out);
        (void)bitmap.PixelColor(bitmap.Width - 1, bitmap.Height - 1);
      }
      break;
    case 1:
      ReadDib(input, bitmap);
      break;
    case 2: {
      TWPJpegInfo jpeg;
      if (JpegReadHeader(input, jpeg) && int64_t{jpeg.Width} * jpeg.Height <= kMaxDecodedPixels) {
        JpegDecode(input, bitmap);
      }
      break;
    }
    case 3:
      EnumerateWmfRecords(input, [](uint16_t, std::span<const uint8_t> params) {
        volatile uint8_t sink = params.empty() ? 0 : params.back();
        (void)sink;
        return true;
      }, &info);
      break;
    case 4:
      EnumerateEmfRecords(input, [](uint32_t, std::span<const uint8_t> record) {
        volatile uint8_t sink = record.back();
        (void)sink;
        return true;
      }, &info);
      break;
    case 5:
      PngReadSize(input, width, height);
      GifReadSize(input, width, height);
      break;
    default: {
      // Through the image object, by type, as documents hand data to it.
      static const char* const kTypes[] = {"BMP", "WMF", "EMF", "JPG", ""};
      TWPOImage image;
      image.SetTypeString(kTypes[(selector >> 3) % 5]);
      TWPJpegInfo jpeg;
      if (JpegReadHeader(input, jpeg) && int64_t{jpeg.Width} * jpeg.Height > kMaxDecodedPixels) break;
      if (image.LoadFromData(input, 0)) {
        std::vector<uint8_t> out;
        image.SaveToData(out);
        (void)image.NaturalWidth();
      }
      image.CreateFromMetafileData(input, selector, 100, 100);
      image.LoadPictureData(TWPGraphicKind::Png, input);
      image.LoadPictureData(TWPGraphicKind::Gif, input);
      break;
    }
  }
  return 0;
}
