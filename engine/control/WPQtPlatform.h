// The layout platform implemented with Qt: unhinted fonts whose advances scale with the resolution, and a
// canvas over QPainter that draws glyph runs at the positions layout computed.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPicture>
#include <QRawFont>
#include <QString>

#include <memory>
#include <vector>

#include "Platform.h"

namespace zant {

// Conversions between layout texts and Qt's; the one place where they meet.
QString ToQString(std::u16string_view text);
std::u16string FromQString(const QString& text);
// The installed family a document's font name is shown with (charset suffixes dropped, metric-compatible
// families for the common Windows fonts that are not installed).
QString ResolveFontFamily(const std::string& name);

class TWPQtFont : public IWPFont {
 public:
  explicit TWPQtFont(const TWPFontRequest& request);

  const TWPFontRequest& Request() const override { return m_request; }
  TWPFontMetrics Metrics() const override { return m_metrics; }
  bool MeasureRun(const char16_t* text, int count, int* advances) const override;
  bool HasGlyph(char16_t ch) const override;

  const QRawFont& RawFont() const { return m_raw; }
  const QFont& Font() const { return m_font; }
  // Horizontal stretch when the horizontal resolution differs from the vertical one.
  qreal StretchX() const { return m_stretchX; }

 private:
  TWPFontRequest m_request;
  QFont m_font;
  QRawFont m_raw;
  TWPFontMetrics m_metrics;
  qreal m_stretchX = 1.0;
};

class TWPQtCanvas : public IWPCanvas {
 public:
  explicit TWPQtCanvas(QPainter& painter) : m_painter(painter) {}

  void DrawTextRun(const IWPFont& font, int x, int y, const char16_t* text, int count, const int* advances,
                   uint32_t color) override;
  void DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width, TWPPenStyle style) override;
  void DrawRect(const TWPRect& rect, uint32_t color, int width, TWPPenStyle style) override;
  void FillRect(const TWPRect& rect, uint32_t color) override;
  void DrawImage(const TWPRect& target, const TWPCanvasBitmap& image) override;
  void DrawPicture(const TWPRect& target, const IWPRecordedPicture& picture) override;
  void InvertRect(const TWPRect& rect) override;
  void SetClip(const TWPRect& rect) override;
  void RestoreClip() override;
  bool ClipBounds(TWPRect& bounds) const override;
  void DrawPolygons(const std::vector<std::vector<TWPPoint>>& figures, bool closed,
                    const TWPShapeStyle& style) override;
  void DrawEllipse(const TWPRect& rect, const TWPShapeStyle& style) override;

 private:
  void SetShapeStyle(const TWPShapeStyle& style, bool fill);
  QPen Pen(uint32_t color, int width, TWPPenStyle style) const;

  QPainter& m_painter;
  int m_clipDepth = 0;
};

// A recorded picture: a QPicture of the given size in device units.
class TWPQtPicture : public IWPRecordedPicture {
 public:
  TWPQtPicture(QPicture picture, int width, int height)
      : m_picture(std::move(picture)), m_width(width), m_height(height) {}
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  const QPicture& Picture() const { return m_picture; }

 private:
  QPicture m_picture;
  int m_width;
  int m_height;
};

class TWPQtPlatform : public IWPPlatform {
 public:
  std::shared_ptr<IWPFont> CreateFont(const TWPFontRequest& request) override;
  bool FontExists(const std::string& name) override;
  std::unique_ptr<IWPPictureRecorder> BeginPicture(int width, int height) override;
  int ScreenResolution() const override;
  // PNG and GIF through QImage. Pictures of more than kMaxShownPixels are decoded scaled down to that
  // many (still more than a full page shows at 300 dots per inch); beyond kMaxSourcePixels they are not
  // decoded at all.
  bool DecodePicture(std::span<const uint8_t> data, TWPCanvasBitmap& pixels) override;

  static constexpr int64_t kMaxShownPixels = int64_t{16} * 1024 * 1024;
  static constexpr int64_t kMaxSourcePixels = int64_t{1} << 28;
};

}  // namespace zant
