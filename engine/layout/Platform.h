// The one interface through which layout measures text and draws: fonts, metrics and a drawing canvas.
// Every length here is in device units of the resolution the font or canvas was made for.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zant {

// Font style bits; the low four coincide with the character style bits bold, italic, underline, strike-out.
enum TWPFontStyleBits : uint16_t {
  wpfsBold = 1,
  wpfsItalic = 2,
  wpfsUnderline = 4,
  wpfsStrikeOut = 8,
};

// Symbol character set number of the font tables; a font requested with it is a symbol font.
constexpr int kSymbolCharset = 2;

// What layout asks for: a font by name, size, style and character set at a resolution.
struct TWPFontRequest {
  std::string Name;        // UTF-8
  int SizeHundredths = 0;  // nominal size in 1/100 pt (already scaled for super- and subscript)
  int PixelHeight = 0;     // em height in device units at ResolutionY
  uint16_t Style = 0;      // TWPFontStyleBits
  int Charset = 0;
  int ResolutionX = 96;
  int ResolutionY = 96;
  int WidthPercent = 100;  // horizontal scaling of the letters (100 = as designed)

  bool operator==(const TWPFontRequest&) const = default;
};

struct TWPFontMetrics {
  int Ascent = 0;   // top of the character cell to the base line
  int Descent = 0;  // base line to the bottom of the cell
  int Height = 0;   // Ascent + Descent: the line height of the font
};

// A font realised at one resolution. Advances are measured per character of a whole run in one call.
class IWPFont {
 public:
  virtual ~IWPFont() = default;
  virtual const TWPFontRequest& Request() const = 0;
  virtual TWPFontMetrics Metrics() const = 0;
  // Writes the advance of each of the count code units into advances; returns false when it cannot measure.
  virtual bool MeasureRun(const char16_t* text, int count, int* advances) const = 0;
  // Whether the font has a glyph of its own for the character (no fallback font).
  virtual bool HasGlyph(char16_t ch) const = 0;
};

struct TWPRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TWPRect&) const = default;
};

enum class TWPPenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, None };

// A picture in memory: 32-bit ARGB pixels, row after row.
struct TWPCanvasBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
};

struct TWPPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TWPPoint&) const = default;
};

// Outline and filling of a figure: the pen draws the outline unless its style is None; the inside is filled
// with FillColor when Fill is set, by the winding rule when Winding is set, else by alternation.
struct TWPShapeStyle {
  uint32_t PenColor = 0;
  int PenWidth = 1;
  TWPPenStyle PenStyle = TWPPenStyle::Solid;
  bool Fill = false;
  uint32_t FillColor = 0;
  bool Winding = false;
};

// A recorded sequence of drawing calls, replayed onto any canvas (pages for printing and PDF).
class IWPRecordedPicture {
 public:
  virtual ~IWPRecordedPicture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

// Where layout draws. Colours are platform values: red + green * 256 + blue * 65536.
class IWPCanvas {
 public:
  virtual ~IWPCanvas() = default;
  // Draws a run with its base line at y; advances[i] is the distance from character i to character i + 1.
  virtual void DrawTextRun(const IWPFont& font, int x, int y, const char16_t* text, int count, const int* advances,
                           uint32_t color) = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width, TWPPenStyle style) = 0;
  virtual void DrawRect(const TWPRect& rect, uint32_t color, int width, TWPPenStyle style) = 0;
  virtual void FillRect(const TWPRect& rect, uint32_t color) = 0;
  virtual void DrawImage(const TWPRect& target, const TWPCanvasBitmap& image) = 0;
  virtual void DrawPicture(const TWPRect& target, const IWPRecordedPicture& picture) = 0;
  // Inverts the pixels of the rectangle (selection); canvases that cannot invert leave it alone.
  virtual void InvertRect(const TWPRect& rect) { (void)rect; }
  // Clipping to a rectangle, nested: RestoreClip goes back to the clip before the matching SetClip.
  virtual void SetClip(const TWPRect& rect) = 0;
  virtual void RestoreClip() = 0;
  // The bounds of what drawing can still change, in the canvas's units; false when unknown (all of it).
  virtual bool ClipBounds(TWPRect& bounds) const {
    (void)bounds;
    return false;
  }
  // Polylines (closed = false) or polygons drawn as one figure, so that holes of a polygon set stay open.
  // The default draws outlines only, through DrawLine.
  virtual void DrawPolygons(const std::vector<std::vector<TWPPoint>>& figures, bool closed,
                            const TWPShapeStyle& style);
  // The ellipse inside a rectangle; the default draws it as a polygon.
  virtual void DrawEllipse(const TWPRect& rect, const TWPShapeStyle& style);
};

// Records drawing into a picture: draw on Canvas(), then Finish().
class IWPPictureRecorder {
 public:
  virtual ~IWPPictureRecorder() = default;
  virtual IWPCanvas& Canvas() = 0;
  virtual std::shared_ptr<IWPRecordedPicture> Finish() = 0;
};

// The platform: creates fonts and recorders, and knows which font families are installed.
class IWPPlatform {
 public:
  virtual ~IWPPlatform() = default;
  virtual std::shared_ptr<IWPFont> CreateFont(const TWPFontRequest& request) = 0;
  // Whether a font of that family is installed (substitutes for a missing family do not count).
  virtual bool FontExists(const std::string& name) = 0;
  virtual std::unique_ptr<IWPPictureRecorder> BeginPicture(int width, int height) = 0;
  virtual int ScreenResolution() const = 0;
  // Decodes PNG or GIF picture data into pixels (the first frame of an animation); false when the
  // platform cannot. Engine layers have no decoders of their own for these formats.
  virtual bool DecodePicture(std::span<const uint8_t> data, TWPCanvasBitmap& pixels);
};

// Points of the ellipse inside a rectangle as a closed polygon (at least 8, at most 256 points).
std::vector<TWPPoint> EllipsePoints(const TWPRect& rect);

}  // namespace zant
