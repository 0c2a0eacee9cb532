// Conversion of an image object's decoded picture into opaque ARGB pixels.
#include "WPPaintImage.h"

#include "WPOBJ_Image.h"
#include "WPTextObj.h"

namespace zant {

bool ImageObjectPixels(TWPTextObj& object, int& width, int& height, std::vector<uint32_t>& argb) {
  auto* image = dynamic_cast<TWPOImage*>(object.Embedded());
  if (image == nullptr || !image->IsRaster()) return false;
  const TWPBitmap* bitmap = image->Bitmap();
  if (bitmap == nullptr || bitmap->IsEmpty()) return false;
  width = bitmap->Width;
  height = bitmap->Height;
  argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = bitmap->PixelColor(x, y);  // red + green * 256 + blue * 65536
      argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
  }
  return true;
}

}  // namespace zant
