// The fake font and the recording canvas used by layout tests.
#include "WPFakePlatform.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "WPOBJ_Image.h"
#include "WPUtf8.h"

namespace zant {

namespace {

// Scales a value given for 11 pt at 1440 units per inch, rounding to nearest.
int Scaled(int base, int sizeHundredths, int resolution) {
  // The product is built in 64 bits: 800 at 11 pt and 1440 units is 1,267,200,000, and at 20 pt it
  // already exceeds a 32-bit int.
  const int64_t numerator = int64_t{base} * sizeHundredths * resolution;
  const int64_t denominator = int64_t{1100} * 1440;
  // Adding half the denominator does the rounding. Base 100 at 11 pt and 96 units per inch is
  // 6.67, so 7; base 800 is 53.33, so 53.
  return static_cast<int>((numerator + denominator / 2) / denominator);
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters, because std::tolower is undefined for negative values
  // other than EOF, which bytes of UTF-8 names can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Computes its metrics and one advance in the constructor and repeats that advance for each code
// unit. Name, style, character set and PixelHeight of the request do not influence the numbers.
class TFakeFont : public IWPFont {
 public:
  TFakeFont(const TWPFontRequest& request, char16_t unmeasurable) : m_request(request), m_unmeasurable(unmeasurable) {
    // A request without a usable size is treated as 11 pt.
    const int size = request.SizeHundredths > 0 ? request.SizeHundredths : 1100;
    m_metrics.Ascent = Scaled(800, size, request.ResolutionY);
    m_metrics.Descent = Scaled(200, size, request.ResolutionY);
    // The height is the sum of the rounded parts, so Ascent + Descent holds exactly: at 11 pt and
    // 96 units per inch 53 + 13 = 66, where scaling 1000 directly would give 67.
    m_metrics.Height = m_metrics.Ascent + m_metrics.Descent;
    m_advance = Scaled(100, size, request.ResolutionX);
    // Integer division cuts the fraction: an advance of 7 at 150 percent becomes 10.
    if (request.WidthPercent > 0 && request.WidthPercent != 100) m_advance = m_advance * request.WidthPercent / 100;
  }
  const TWPFontRequest& Request() const override { return m_request; }
  TWPFontMetrics Metrics() const override { return m_metrics; }
  bool MeasureRun(const char16_t* text, int count, int* advances) const override {
    for (int i = 0; i < count; ++i) {
      // A value of 0 switches the refusal off. On failure, the advances before the refused
      // character have already been written.
      if (m_unmeasurable != 0 && text[i] == m_unmeasurable) return false;
      advances[i] = m_advance;
    }
    return true;
  }
  bool HasGlyph(char16_t) const override { return true; }

 private:
  TWPFontRequest m_request;
  TWPFontMetrics m_metrics;
  int m_advance = 0;
  char16_t m_unmeasurable;
};

// Keeps the size alone; the drawing calls themselves are not carried into the picture.
class TFakePicture : public IWPRecordedPicture {
 public:
  TFakePicture(int width, int height) : m_width(width), m_height(height) {}
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }

 private:
  int m_width, m_height;
};

class TFakeRecorder : public IWPPictureRecorder {
 public:
  TFakeRecorder(int width, int height) : m_width(width), m_height(height) {}
  IWPCanvas& Canvas() override { return m_canvas; }
  // The calls recorded on m_canvas stay with the recorder, and each call of Finish makes a new
  // picture from the size.
  std::shared_ptr<IWPRecordedPicture> Finish() override { return std::make_shared<TFakePicture>(m_width, m_height); }

 private:
  int m_width, m_height;
  TWPRecordingCanvas m_canvas;
};

std::string RectText(const TWPRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

}  // namespace

std::shared_ptr<IWPFont> TWPFakePlatform::CreateFont(const TWPFontRequest& request) {
  ++m_fontsCreated;
  m_requests.push_back(request);
  // The font copies the unmeasurable character, so a later SetUnmeasurable affects fonts created
  // afterwards, not existing ones.
  return std::make_shared<TFakeFont>(request, m_unmeasurable);
}

bool TWPFakePlatform::FontExists(const std::string& name) {
  const std::string lower = Lower(name);
  for (const std::string& missing : m_missing) {
    // Both names are lowered here because the set itself compares exact bytes. A name that matches
    // no entry counts as installed.
    if (Lower(missing) == lower) return false;
  }
  return true;
}

std::unique_ptr<IWPPictureRecorder> TWPFakePlatform::BeginPicture(int width, int height) {
  return std::make_unique<TFakeRecorder>(width, height);
}

bool TWPFakePlatform::DecodePicture(std::span<const uint8_t> data, TWPCanvasBitmap& pixels) {
  int width = 0;
  int height = 0;
  // PNG is tried first, then GIF. When this or the size check fails, neither the pixels nor the
  // decode counter change.
  if (!PngReadSize(data, width, height) && !GifReadSize(data, width, height)) return false;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  ++m_picturesDecoded;
  pixels.Width = width;
  pixels.Height = height;
  // Each pixel is opaque grey. The factors are widened before multiplying; the limits above cap
  // the picture at 16,777,216 pixels.
  pixels.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF808080u);
  return true;
}

void TWPRecordingCanvas::DrawTextRun(const IWPFont& font, int x, int y, const char16_t* text, int count,
                                     const int* advances, uint32_t color) {
  // The view is built from pointer and count, so the run needs no terminating zero. Colours are
  // written as decimal numbers.
  std::string line = "text " + std::to_string(x) + "," + std::to_string(y) + " '" + NarrowUtf8(std::u16string_view(text, static_cast<size_t>(count))) + "' " +
                     font.Request().Name + " color " + std::to_string(color) + " adv";
  for (int i = 0; i < count; ++i) line += " " + std::to_string(advances[i]);
  m_calls.push_back(line);
}

void TWPRecordingCanvas::DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width, TWPPenStyle style) {
  m_calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
                    std::to_string(y2) + " color " + std::to_string(color) + " width " + std::to_string(width) +
                    " style " + std::to_string(static_cast<int>(style)));
}

void TWPRecordingCanvas::DrawRect(const TWPRect& rect, uint32_t color, int width, TWPPenStyle style) {
  m_calls.push_back("rect " + RectText(rect) + " color " + std::to_string(color) + " width " + std::to_string(width) +
                    " style " + std::to_string(static_cast<int>(style)));
}

void TWPRecordingCanvas::FillRect(const TWPRect& rect, uint32_t color) {
  m_calls.push_back("fill " + RectText(rect) + " color " + std::to_string(color));
}

void TWPRecordingCanvas::InvertRect(const TWPRect& rect) { m_calls.push_back("invert " + RectText(rect)); }

void TWPRecordingCanvas::DrawImage(const TWPRect& target, const TWPCanvasBitmap& image) {
  m_calls.push_back("image " + RectText(target) + " " + std::to_string(image.Width) + "x" +
                    std::to_string(image.Height));
}

void TWPRecordingCanvas::DrawPicture(const TWPRect& target, const IWPRecordedPicture& picture) {
  m_calls.push_back("picture " + RectText(target) + " " + std::to_string(picture.Width()) + "x" +
                    std::to_string(picture.Height()));
}

void TWPRecordingCanvas::SetClip(const TWPRect& rect) { m_calls.push_back("clip " + RectText(rect)); }

void TWPRecordingCanvas::RestoreClip() { m_calls.push_back("restore clip"); }

namespace {

std::string StyleText(const TWPShapeStyle& style, bool closed) {
  std::string out = " pen " + std::to_string(style.PenColor) + " width " + std::to_string(style.PenWidth) +
                    " style " + std::to_string(static_cast<int>(style.PenStyle));
  // The fill is written for closed figures alone, since an open polyline has no inside.
  if (closed && style.Fill) out += " fill " + std::to_string(style.FillColor);
  return out;
}

}  // namespace

// Replaces the base version, which would split the figures into separate lines, so one call stays
// one entry: a triangle reads "polygon [0,0 10,0 10,5] pen 0 width 1 style 0".
void TWPRecordingCanvas::DrawPolygons(const std::vector<std::vector<TWPPoint>>& figures, bool closed,
                                      const TWPShapeStyle& style) {
  std::string line = closed ? "polygon" : "polyline";
  for (const std::vector<TWPPoint>& figure : figures) {
    line += " [";
    for (size_t i = 0; i < figure.size(); ++i) {
      line += (i > 0 ? " " : "") + std::to_string(figure[i].X) + "," + std::to_string(figure[i].Y);
    }
    line += "]";
  }
  m_calls.push_back(line + StyleText(style, closed));
}

void TWPRecordingCanvas::DrawEllipse(const TWPRect& rect, const TWPShapeStyle& style) {
  // Passing true as closed lets the fill colour appear, as for a polygon.
  m_calls.push_back("ellipse " + RectText(rect) + StyleText(style, true));
}

}  // namespace zant
