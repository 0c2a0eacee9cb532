// Painting of image objects through the platform canvas.
#include "WPPaintImage.h"

#include <algorithm>
#include <cmath>

#include "WPMetafile.h"
#include "WPOBJ_Image.h"
#include "WPTextObj.h"

namespace zant {

namespace {

// A cheap fingerprint of a picture: kind, size and a sample of its bytes.
uint64_t Fingerprint(const TWPOImage& image, const TWPBitmap* bitmap) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(static_cast<uint64_t>(image.Kind()));
  mix(static_cast<uint64_t>(image.PixelWidth()));
  mix(static_cast<uint64_t>(image.PixelHeight()));
  const std::vector<uint8_t>& bytes = bitmap != nullptr && image.Data().empty() ? bitmap->Pixels : image.Data();
  mix(bytes.size());
  const size_t step = std::max<size_t>(1, bytes.size() / 256);
  for (size_t i = 0; i < bytes.size(); i += step) mix(bytes[i]);
  return h;
}

}  // namespace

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

bool CroppedPictureRect(const TWPImageCrop& crop, int naturalWidth, int naturalHeight, const TWPRect& target,
                        TWPRect& full) {
  full = target;
  if (crop.IsNone()) return true;
  const double baseWidth = crop.BaseWidth > 0 ? crop.BaseWidth : naturalWidth;
  const double baseHeight = crop.BaseHeight > 0 ? crop.BaseHeight : naturalHeight;
  if (baseWidth <= 0 || baseHeight <= 0) return true;
  const double left = crop.Left / baseWidth, right = crop.Right / baseWidth;
  const double top = crop.Top / baseHeight, bottom = crop.Bottom / baseHeight;
  const double shownX = 1.0 - left - right;
  const double shownY = 1.0 - top - bottom;
  // Less than a hundredth of the picture left, or room added beyond a hundred times its size: nothing sensible.
  if (shownX < 0.01 || shownY < 0.01 || shownX > 100 || shownY > 100) return false;
  const double fullWidth = target.Width() / shownX;
  const double fullHeight = target.Height() / shownY;
  full.Left = static_cast<int>(std::lround(target.Left - left * fullWidth));
  full.Top = static_cast<int>(std::lround(target.Top - top * fullHeight));
  full.Right = static_cast<int>(std::lround(full.Left + fullWidth));
  full.Bottom = static_cast<int>(std::lround(full.Top + fullHeight));
  return true;
}

std::shared_ptr<const TWPCanvasBitmap> TWPImagePainter::PixelsOf(TWPOImage& image) {
  const bool raster = image.IsRaster();
  const TWPBitmap* bitmap = raster ? image.Bitmap() : nullptr;
  if (raster && (bitmap == nullptr || bitmap->IsEmpty())) return nullptr;
  const uint64_t key = Fingerprint(image, bitmap);
  for (size_t i = 0; i < m_cache.size(); ++i) {
    if (m_cache[i].Key != key) continue;
    TEntry entry = m_cache[i];
    m_cache.erase(m_cache.begin() + static_cast<ptrdiff_t>(i));
    m_cache.push_back(entry);
    return entry.Pixels;
  }
  auto pixels = std::make_shared<TWPCanvasBitmap>();
  if (raster) {
    pixels->Width = bitmap->Width;
    pixels->Height = bitmap->Height;
    pixels->Pixels.resize(static_cast<size_t>(bitmap->Width) * static_cast<size_t>(bitmap->Height));
    for (int y = 0; y < bitmap->Height; ++y) {
      for (int x = 0; x < bitmap->Width; ++x) {
        const uint32_t c = bitmap->PixelColor(x, y);
        pixels->Pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap->Width) + static_cast<size_t>(x)] =
            0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
      }
    }
  } else {
    if (m_platform == nullptr) return nullptr;
    if (!m_platform->DecodePicture(image.Data(), *pixels) || pixels->Width <= 0 || pixels->Height <= 0 ||
        pixels->Pixels.size() < static_cast<size_t>(pixels->Width) * static_cast<size_t>(pixels->Height)) {
      // Not decodable: not tried again until the picture is loaded again.
      image.SetBroken(true);
      return nullptr;
    }
  }
  ++m_decodes;
  // Room for the new entry: the least recently used go first.
  int64_t total = int64_t{pixels->Width} * pixels->Height;
  for (const TEntry& entry : m_cache) total += int64_t{entry.Pixels->Width} * entry.Pixels->Height;
  while (!m_cache.empty() && (m_cache.size() >= kCacheEntries || total > kCachePixels)) {
    total -= int64_t{m_cache.front().Pixels->Width} * m_cache.front().Pixels->Height;
    m_cache.erase(m_cache.begin());
  }
  m_cache.push_back(TEntry{key, pixels});
  return pixels;
}

bool TWPImagePainter::Paint(IWPCanvas& canvas, TWPTextObj& object, const TWPRect& target) {
  auto* image = dynamic_cast<TWPOImage*>(object.Embedded());
  if (image == nullptr || image->IsEmpty() || image->Broken()) return false;
  if (target.Width() <= 0 || target.Height() <= 0) return false;
  int naturalWidth = image->PixelWidth() * 1440 / TWPOImage::kScreenDpi;
  int naturalHeight = image->PixelHeight() * 1440 / TWPOImage::kScreenDpi;
  if (image->Kind() == TWPGraphicKind::Metafile) {
    naturalWidth = image->MetafileInfo().WidthTwips;
    naturalHeight = image->MetafileInfo().HeightTwips;
  }
  if (naturalWidth <= 0 || naturalHeight <= 0) {
    naturalWidth = object.Width();
    naturalHeight = object.Height();
  }
  TWPRect full;
  if (!CroppedPictureRect(image->Crop(), naturalWidth, naturalHeight, target, full)) return false;
  const bool cropped = !(full == target);
  if (image->Kind() == TWPGraphicKind::Metafile) {
    if (cropped) canvas.SetClip(target);
    const TWPMetafilePlayResult result = PlayMetafile(image->Data(), canvas, m_platform, full);
    if (cropped) canvas.RestoreClip();
    if (!result.Ok) PaintMetafilePlaceholder(canvas, target);
    return true;
  }
  const std::shared_ptr<const TWPCanvasBitmap> pixels = PixelsOf(*image);
  if (!pixels) return false;
  if (cropped) canvas.SetClip(target);
  canvas.DrawImage(full, *pixels);
  if (cropped) canvas.RestoreClip();
  return true;
}

}  // namespace zant
