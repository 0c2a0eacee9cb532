// Painting of image objects: raster pictures stretched into their rectangle, PNG and GIF decoded through
// the platform, metafiles played by the record player, and the crop of the picture applied.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform.h"
#include "WPRTEPaint.h"

namespace zant {

class TWPTextObj;
class TWPOImage;
class TWPOCustomShape;
struct TWPImageCrop;

// The display size of an object in twips: the text object's own size, else the size its embedded object
// carries, else the embedded object's natural size.
void ObjectDisplaySize(TWPTextObj& object, int& widthTwips, int& heightTwips);

// The decoded picture of an image object (bitmap or JPEG) as 32-bit ARGB rows; false when there is none.
bool ImageObjectPixels(TWPTextObj& object, int& width, int& height, std::vector<uint32_t>& argb);

// The rectangle the whole picture fills so that its part left by the crop covers target exactly. False
// when the crop leaves nothing to show. naturalWidth and naturalHeight (twips) stand in for a crop base of 0.
bool CroppedPictureRect(const TWPImageCrop& crop, int naturalWidth, int naturalHeight, const TWPRect& target,
                        TWPRect& full);

// Paints image objects; keeps the pixels of the pictures it decoded last, so that repainting a page does not
// decode its pictures again. Holds no reference into the document between calls.
class TWPImagePainter {
 public:
  static constexpr size_t kCacheEntries = 16;
  static constexpr int64_t kCachePixels = int64_t{48} * 1024 * 1024;

  explicit TWPImagePainter(IWPPlatform* platform = nullptr) : m_platform(platform) {}

  // Paints the picture of an image object into target (device units), or the figure of a shape object. A metafile that cannot be played
  // shows the red placeholder; a picture that fails to decode is marked broken and not tried again. False
  // when nothing was painted.
  bool Paint(IWPCanvas& canvas, TWPTextObj& object, const TWPRect& target);
  int Decodes() const { return m_decodes; }
  // Resolution of the canvas in dots per inch, for the captions of shapes.
  void SetResolution(int dpi) { m_resolution = dpi > 0 ? dpi : 96; }

 private:
  struct TEntry {
    uint64_t Key = 0;
    std::shared_ptr<const TWPCanvasBitmap> Pixels;
  };
  std::shared_ptr<const TWPCanvasBitmap> PixelsOf(TWPOImage& image);
  bool PaintShape(IWPCanvas& canvas, const TWPOCustomShape& shape, const TWPRect& target);

  IWPPlatform* m_platform;
  std::vector<TEntry> m_cache;  // most recently used last
  int m_decodes = 0;
  int m_resolution = 96;
};

}  // namespace zant
