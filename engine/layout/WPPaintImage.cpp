// Painting of image objects through the platform canvas.
#include "WPPaintImage.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include "WPMetafile.h"
#include "WPOBJ_Image.h"
#include "WPParagraph.h"
#include "WPTextObj.h"

namespace zant {

namespace {

// A cheap fingerprint of a picture: kind, size and a sample of its bytes.
uint64_t Fingerprint(const TWPOImage& image, const TWPBitmap* bitmap) {
  // Kind and pixel size go in first, so pictures whose sampled bytes agree still get different
  // keys when those differ. Each value is mixed by xor and multiply, which makes the result depend
  // on the order of the calls.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(static_cast<uint64_t>(image.Kind()));
  mix(static_cast<uint64_t>(image.PixelWidth()));
  mix(static_cast<uint64_t>(image.PixelHeight()));
  // A picture without stored data is sampled from its bitmap's pixels instead.
  const std::vector<uint8_t>& bytes = bitmap != nullptr && image.Data().empty() ? bitmap->Pixels : image.Data();
  mix(bytes.size());
  // Below 512 bytes the step is 1 and every byte counts. Longer data is sampled evenly: 100,000
  // bytes give step 390 and 257 samples, so the cost stays bounded however large the picture is.
  const size_t step = std::max<size_t>(1, bytes.size() / 256);
  for (size_t i = 0; i < bytes.size(); i += step) mix(bytes[i]);
  return h;
}

}  // namespace

// Tries three sources in order: the object's own size, the size set on the embedded object, then
// its natural size. Width and height are taken as a pair, so an object of 1440 x 0 holding one of
// 2880 x 1440 yields 2880 x 1440, not a mix. Without an embedded object the outputs keep the
// object's own values, which may be zero.
void ObjectDisplaySize(TWPTextObj& object, int& widthTwips, int& heightTwips) {
  widthTwips = object.Width();
  heightTwips = object.Height();
  if (widthTwips > 0 && heightTwips > 0) return;
  TWPObject* embedded = object.Embedded();
  if (embedded == nullptr) return;
  if (embedded->WidthTW() > 0 && embedded->HeightTW() > 0) {
    widthTwips = embedded->WidthTW();
    heightTwips = embedded->HeightTW();
    return;
  }
  widthTwips = embedded->NaturalWidth();
  heightTwips = embedded->NaturalHeight();
}

// Works for raster images with a non-empty bitmap. On false the three outputs are left as they
// were.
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
      // Red and blue swap places, green stays, and alpha is set to opaque: pure red, 0x0000FF,
      // becomes 0xFFFF0000.
      argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
  }
  return true;
}

// Computes where the uncropped picture must be drawn so that its visible part exactly fills
// target; the caller clips to target. Negative crop values add room instead, which makes full
// smaller than target. False means the picture should not be drawn.
bool CroppedPictureRect(const TWPImageCrop& crop, int naturalWidth, int naturalHeight, const TWPRect& target,
                        TWPRect& full) {
  full = target;
  if (crop.IsNone()) return true;
  // Crop offsets are measured against the crop's own base size when it has one, otherwise against
  // the natural size, which must then be in the same unit.
  const double baseWidth = crop.BaseWidth > 0 ? crop.BaseWidth : naturalWidth;
  const double baseHeight = crop.BaseHeight > 0 ? crop.BaseHeight : naturalHeight;
  if (baseWidth <= 0 || baseHeight <= 0) return true;
  const double left = crop.Left / baseWidth, right = crop.Right / baseWidth;
  const double top = crop.Top / baseHeight, bottom = crop.Bottom / baseHeight;
  const double shownX = 1.0 - left - right;
  const double shownY = 1.0 - top - bottom;
  // Less than a hundredth of the picture left, or room added beyond a hundred times its size: nothing sensible.
  if (shownX < 0.01 || shownY < 0.01 || shownX > 100 || shownY > 100) return false;
  // With a quarter cropped on the left and on the right, half is shown: a target from 0 to 100
  // gives a full width of 200, running from -50 to 150.
  const double fullWidth = target.Width() / shownX;
  const double fullHeight = target.Height() / shownY;
  full.Left = static_cast<int>(std::lround(target.Left - left * fullWidth));
  full.Top = static_cast<int>(std::lround(target.Top - top * fullHeight));
  // Added to the already rounded left edge, so the drawn width does not vary with how that edge
  // was rounded.
  full.Right = static_cast<int>(std::lround(full.Left + fullWidth));
  full.Bottom = static_cast<int>(std::lround(full.Top + fullHeight));
  return true;
}

// The cache is searched by content, so objects holding the same picture share one decoded copy.
// Entries are ordered from least to most recently used. The shared pointer keeps the pixels alive
// for a caller even after their entry is evicted.
std::shared_ptr<const TWPCanvasBitmap> TWPImagePainter::PixelsOf(TWPOImage& image) {
  const bool raster = image.IsRaster();
  const TWPBitmap* bitmap = raster ? image.Bitmap() : nullptr;
  if (raster && (bitmap == nullptr || bitmap->IsEmpty())) return nullptr;
  const uint64_t key = Fingerprint(image, bitmap);
  for (size_t i = 0; i < m_cache.size(); ++i) {
    if (m_cache[i].Key != key) continue;
    // Copied before the erase, which would invalidate a reference into the vector; appending it
    // marks it as most recently used.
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
    // A missing platform does not mark the image broken, so it can still be decoded once there is
    // one.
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
  // The total already includes the new picture. One that exceeds the pixel limit alone empties the
  // cache, ends the loop there and is still stored.
  while (!m_cache.empty() && (m_cache.size() >= kCacheEntries || total > kCachePixels)) {
    total -= int64_t{m_cache.front().Pixels->Width} * m_cache.front().Pixels->Height;
    m_cache.erase(m_cache.begin());
  }
  m_cache.push_back(TEntry{key, pixels});
  return pixels;
}

// Draws back to front: background, figure, caption. Once the figure is drawn the result is true,
// even when the caption has to be left out.
bool TWPImagePainter::PaintShape(IWPCanvas& canvas, const TWPOCustomShape& shape, const TWPRect& target) {
  if (target.Width() <= 0 || target.Height() <= 0) return false;
  if (!shape.Transparent()) canvas.FillRect(target, shape.Color());
  const TWPShapeGeometry g = shape.Geometry(target.Left, target.Top, target.Width(), target.Height());
  TWPShapeStyle style;
  style.PenColor = shape.Pen().Color;
  style.PenWidth = std::max(0, shape.Pen().Width);
  // Pen style 5 draws no outline; every other style is drawn solid.
  style.PenStyle = shape.Pen().Style == 5 ? TWPPenStyle::None : TWPPenStyle::Solid;
  style.Fill = shape.Brush().Style == 0;
  style.FillColor = shape.Brush().Color;
  const TWPRect figure{g.X, g.Y, g.X + g.Width, g.Y + g.Height};
  if (g.Ellipse) {
    canvas.DrawEllipse(figure, style);
  } else if (g.CornerSize > 0) {
    // Rounded corners as quarter circles of the corner size.
    std::vector<TWPPoint> points;
    const double r = g.CornerSize / 2.0;
    // Ordered top right, top left, bottom left, bottom right, to match angles that grow
    // counterclockwise from the right.
    const double centres[4][2] = {{figure.Right - r, figure.Top + r}, {figure.Left + r, figure.Top + r},
                                  {figure.Left + r, figure.Bottom - r}, {figure.Right - r, figure.Bottom - r}};
    for (int corner = 0; corner < 4; ++corner) {
      // Seven points per corner, 15 degrees apart. The straight sides arise by joining corners:
      // the first ends at (Right - r, Top) and the second starts at (Left + r, Top). The sine is
      // subtracted because y grows downwards.
      for (int i = 0; i <= 6; ++i) {
        const double a = (corner * 90.0 + i * 15.0) * 3.14159265358979323846 / 180.0;
        points.push_back(TWPPoint{static_cast<int>(std::lround(centres[corner][0] + r * std::cos(a))),
                                  static_cast<int>(std::lround(centres[corner][1] - r * std::sin(a)))});
      }
    }
    canvas.DrawPolygons({points}, true, style);
  } else {
    canvas.DrawPolygons({{TWPPoint{figure.Left, figure.Top}, TWPPoint{figure.Right, figure.Top},
                          TWPPoint{figure.Right, figure.Bottom}, TWPPoint{figure.Left, figure.Bottom}}},
                        true, style);
  }
  if (shape.Caption().empty() || m_platform == nullptr) return true;
  // The caption: one line, centred, cut with an ellipsis to the width less half a letter A on each side.
  TWPFontRequest request;
  request.Name = "Arial";
  request.SizeHundredths = 1000;
  request.ResolutionX = request.ResolutionY = m_resolution;
  // Ten points in pixels: at a resolution of 96 this gives 13.
  request.PixelHeight = std::max(1, 1000 * m_resolution / 7200);
  const std::shared_ptr<IWPFont> font = m_platform->CreateFont(request);
  if (!font) return true;
  std::u16string text;
  for (size_t i = 0; i < shape.Caption().size(); ++i) {
    // The caption is UTF-8; characters beyond the basic plane are left out.
    const unsigned char c = static_cast<unsigned char>(shape.Caption()[i]);
    // Continuation bytes and four-byte lead bytes match no branch, so each is skipped singly.
    if (c < 0x80) {
      text.push_back(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < shape.Caption().size()) {
      text.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (shape.Caption()[i + 1] & 0x3F)));
      i += 1;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < shape.Caption().size()) {
      text.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | ((shape.Caption()[i + 1] & 0x3F) << 6) |
                                           (shape.Caption()[i + 2] & 0x3F)));
      i += 2;
    }
  }
  int letterA = 0;
  const char16_t a = u'A';
  font->MeasureRun(&a, 1, &letterA);
  const int room = target.Width() - letterA;
  std::vector<int> advances(text.size() + 1, 0);
  // Also refills advances, which the drawing call uses later, so the text must be measured again
  // after every change. A failed measurement counts as width 0 and ends the shortening.
  auto width = [&](const std::u16string& t) {
    advances.assign(t.size(), 0);
    if (!t.empty() && !font->MeasureRun(t.data(), static_cast<int>(t.size()), advances.data())) return 0;
    int sum = 0;
    for (const int v : advances) sum += v;
    return sum;
  };
  int shown = width(text);
  // Each round drops one letter: "Hello" becomes "Hell…", then "Hel…". An ellipsis that is itself
  // too wide is removed, leaving the text empty, so the loop ends.
  while (shown > room && !text.empty()) {
    if (text.back() == u'\u2026') text.pop_back();
    if (!text.empty()) text.back() = u'\u2026';
    shown = width(text);
  }
  if (text.empty() || room <= 0) return true;
  const TWPFontMetrics metrics = font->Metrics();
  const int x = target.Left + (target.Width() - shown) / 2;
  // Centres the height from ascent to descent and gives the baseline: height 40, ascent 12 and
  // descent 4 put it at 24, with the text reaching from 12 to 28.
  const int y = target.Top + (target.Height() + metrics.Ascent - metrics.Descent) / 2;
  canvas.SetClip(target);
  canvas.DrawTextRun(*font, x, y, text.data(), static_cast<int>(text.size()), advances.data(), 0);
  canvas.RestoreClip();
  return true;
}

// Shapes, metafiles and decoded pictures take separate routes. False means that nothing was drawn.
bool TWPImagePainter::Paint(IWPCanvas& canvas, TWPTextObj& object, const TWPRect& target) {
  if (const auto* shape = dynamic_cast<const TWPOCustomShape*>(object.Embedded())) return PaintShape(canvas, *shape, target);
  auto* image = dynamic_cast<TWPOImage*>(object.Embedded());
  if (image == nullptr || image->IsEmpty() || image->Broken()) return false;
  if (target.Width() <= 0 || target.Height() <= 0) return false;
  // Twips at the screen resolution, in 64 bits: a picture of 32767 pixels would overflow 32.
  auto twipsOf = [](int pixels) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{pixels} * 1440 / TWPOImage::kScreenDpi, 0, INT32_MAX));
  };
  int naturalWidth = twipsOf(image->PixelWidth());
  int naturalHeight = twipsOf(image->PixelHeight());
  if (image->Kind() == TWPGraphicKind::Metafile) {
    naturalWidth = image->MetafileInfo().WidthTwips;
    naturalHeight = image->MetafileInfo().HeightTwips;
  }
  // The natural size serves only as the fallback base for cropping, so the object's size can stand
  // in for it.
  if (naturalWidth <= 0 || naturalHeight <= 0) {
    naturalWidth = object.Width();
    naturalHeight = object.Height();
  }
  TWPRect full;
  if (!CroppedPictureRect(image->Crop(), naturalWidth, naturalHeight, target, full)) return false;
  const bool cropped = !(full == target);
  if (image->Kind() == TWPGraphicKind::Metafile) {
    if (cropped) canvas.SetClip(target);
    // Metafiles are played into the canvas on every paint and bypass the pixel cache. On failure a
    // placeholder fills in over the uncropped target, and the object still counts as painted.
    const TWPMetafilePlayResult result = PlayMetafile(image->Data(), canvas, m_platform, full);
    if (cropped) canvas.RestoreClip();
    if (!result.Ok) PaintMetafilePlaceholder(canvas, target);
    return true;
  }
  // May mark the image broken, in which case later calls return at the check above without
  // decoding.
  const std::shared_ptr<const TWPCanvasBitmap> pixels = PixelsOf(*image);
  if (!pixels) return false;
  if (cropped) canvas.SetClip(target);
  canvas.DrawImage(full, *pixels);
  if (cropped) canvas.RestoreClip();
  return true;
}

}  // namespace zant
