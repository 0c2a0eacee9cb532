// Qt implementation of the layout platform.
#include "WPQtPlatform.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QPaintEngine>
#include <QImageReader>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace zant {

namespace {

QColor ToQColor(uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

Qt::PenStyle ToQtPen(TWPPenStyle style) {
  switch (style) {
    case TWPPenStyle::Dash: return Qt::DashLine;
    case TWPPenStyle::Dot: return Qt::DotLine;
    case TWPPenStyle::DashDot: return Qt::DashDotLine;
    case TWPPenStyle::DashDotDot: return Qt::DashDotDotLine;
    case TWPPenStyle::None: return Qt::NoPen;
    case TWPPenStyle::Solid: break;
  }
  return Qt::SolidLine;
}

// Glyphs larger than this on the device are filled as outlines: Qt's glyph cache would hold a bitmap of
// the whole glyph, however little of it shows.
constexpr qreal kMaxCachedGlyphPixels = 512;

// The em size of a font on the painter's device.
qreal DeviceEmPixels(const QPainter& painter, const QRawFont& raw, qreal stretchX) {
  const QTransform transform = painter.combinedTransform();
  const qreal scale = std::sqrt(std::fabs(transform.determinant()) * std::max<qreal>(stretchX, 1.0));
  return raw.pixelSize() * scale;
}

QRect ToQRect(const TWPRect& rect) { return QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)); }

class TQtRecorder : public IWPPictureRecorder {
 public:
  TQtRecorder(int width, int height) : m_width(width), m_height(height), m_painter(&m_picture), m_canvas(m_painter) {}
  IWPCanvas& Canvas() override { return m_canvas; }
  std::shared_ptr<IWPRecordedPicture> Finish() override {
    if (m_painter.isActive()) m_painter.end();
    return std::make_shared<TWPQtPicture>(m_picture, m_width, m_height);
  }

 private:
  int m_width;
  int m_height;
  QPicture m_picture;
  QPainter m_painter;
  TWPQtCanvas m_canvas;
};

}  // namespace

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

namespace {

// Windows names one family once per character set ("Arial CE", "Times New Roman Cyr"); the base family
// is meant.
QString WithoutCharsetSuffix(const QString& family) {
  static const char* const kSuffixes[] = {" CE", " Cyr", " Greek", " Tur", " Baltic", " (Hebrew)", " (Arabic)",
                                          " (Vietnamese)", " CYR"};
  for (const char* suffix : kSuffixes) {
    const QString tail = QString::fromLatin1(suffix);
    if (family.size() > tail.size() && family.endsWith(tail, Qt::CaseInsensitive)) {
      return family.left(family.size() - tail.size());
    }
  }
  return family;
}

// Families with the same advance widths as the common Windows fonts, so lines break where the author's did.
QString MetricCompatible(const QString& family) {
  struct TPair {
    const char* Windows;
    const char* Free;
  };
  static const TPair kPairs[] = {
      {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
      {"Arial Narrow", "Liberation Sans Narrow"}, {"Times New Roman", "Liberation Serif"},
      {"Times", "Liberation Serif"},         {"Courier New", "Liberation Mono"},
      {"Courier", "Liberation Mono"},        {"Calibri", "Carlito"},
      {"Cambria", "Caladea"},
  };
  for (const TPair& pair : kPairs) {
    if (family.compare(QLatin1String(pair.Windows), Qt::CaseInsensitive) == 0) return QString::fromLatin1(pair.Free);
  }
  return QString();
}

}  // namespace

// The installed family a document's font name is shown with: the name itself when installed, else its base
// family without a character set suffix, else a metric-compatible family.
QString ResolveFontFamily(const std::string& name) {
  const QString wanted = QString::fromUtf8(name.c_str());
  if (wanted.isEmpty() || QFontDatabase::hasFamily(wanted)) return wanted;
  const QString base = WithoutCharsetSuffix(wanted.trimmed());
  if (base != wanted && QFontDatabase::hasFamily(base)) return base;
  const QString compatible = MetricCompatible(base);
  if (!compatible.isEmpty() && QFontDatabase::hasFamily(compatible)) return compatible;
  return base;
}

TWPQtFont::TWPQtFont(const TWPFontRequest& request) : m_request(request) {
  m_font = QFont(ResolveFontFamily(request.Name));
  // Unhinted outlines at the exact em size: advances then scale linearly with the resolution.
  m_font.setHintingPreference(QFont::PreferNoHinting);
  m_font.setStyleStrategy(QFont::PreferOutline);
  const qreal pixelSize = std::max<qreal>(1.0, request.SizeHundredths * qreal(request.ResolutionY) / 7200.0);
  m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  m_font.setBold((request.Style & wpfsBold) != 0);
  m_font.setItalic((request.Style & wpfsItalic) != 0);
  m_font.setUnderline((request.Style & wpfsUnderline) != 0);
  m_font.setStrikeOut((request.Style & wpfsStrikeOut) != 0);
  m_raw = QRawFont::fromFont(m_font);
  if (m_raw.isValid()) m_raw.setPixelSize(pixelSize);
  m_stretchX = request.ResolutionY > 0 ? qreal(request.ResolutionX) / qreal(request.ResolutionY) : 1.0;
  if (request.WidthPercent > 0) m_stretchX *= qreal(request.WidthPercent) / 100.0;
  if (m_raw.isValid()) {
    // A single-spaced line is the font's ascent, descent and line gap; the gap goes above the text.
    m_metrics.Ascent = static_cast<int>(std::lround(m_raw.ascent() + m_raw.leading()));
    m_metrics.Descent = static_cast<int>(std::lround(m_raw.descent()));
  } else {
    QFontMetricsF metrics(m_font);
    m_metrics.Ascent = static_cast<int>(std::lround(metrics.ascent()));
    m_metrics.Descent = static_cast<int>(std::lround(metrics.descent()));
  }
  m_metrics.Height = m_metrics.Ascent + m_metrics.Descent;
}

bool TWPQtFont::MeasureRun(const char16_t* text, int count, int* advances) const {
  if (count <= 0) return true;
  if (!m_raw.isValid()) return false;
  const QString string = ToQString(std::u16string_view(text, static_cast<size_t>(count)));
  QList<quint32> glyphs = m_raw.glyphIndexesForString(string);
  if (glyphs.size() != count) {
    // Surrogate pairs give one glyph for two code units; measure unit by unit instead.
    glyphs.clear();
    for (int i = 0; i < count; ++i) {
      const QList<quint32> one = m_raw.glyphIndexesForString(QString(QChar(text[i])));
      glyphs.append(one.isEmpty() ? 0u : one.front());
    }
  }
  const QList<QPointF> positions = m_raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
  std::unique_ptr<QFontMetricsF> fallback;
  for (int i = 0; i < count; ++i) {
    qreal advance = i < positions.size() ? positions[i].x() : 0.0;
    if (glyphs[i] == 0 && text[i] > 32) {
      // Not in this font: the advance of the font Qt falls back to.
      if (!fallback) fallback = std::make_unique<QFontMetricsF>(m_font);
      advance = fallback->horizontalAdvance(QChar(text[i]));
    }
    advances[i] = static_cast<int>(std::lround(advance * m_stretchX));
  }
  return true;
}

bool TWPQtFont::HasGlyph(char16_t ch) const { return m_raw.isValid() && m_raw.supportsCharacter(QChar(ch)); }

std::shared_ptr<IWPFont> TWPQtPlatform::CreateFont(const TWPFontRequest& request) {
  return std::make_shared<TWPQtFont>(request);
}

bool TWPQtPlatform::FontExists(const std::string& name) {
  const QString wanted = QString::fromUtf8(name.c_str());
  const QStringList families = QFontDatabase::families();
  return std::any_of(families.begin(), families.end(),
                     [&](const QString& family) { return family.compare(wanted, Qt::CaseInsensitive) == 0; });
}

std::unique_ptr<IWPPictureRecorder> TWPQtPlatform::BeginPicture(int width, int height) {
  return std::make_unique<TQtRecorder>(width, height);
}

int TWPQtPlatform::ScreenResolution() const {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    return std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchY())));
  }
  return 96;
}

bool TWPQtPlatform::DecodePicture(std::span<const uint8_t> data, TWPCanvasBitmap& pixels) {
  if (data.empty()) return false;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Only the formats pictures in documents arrive in; the size is checked before any pixel is decoded.
  const QByteArray format = reader.format().toLower();
  if (format != "png" && format != "gif") return false;
  const QSize size = reader.size();
  const int64_t sourcePixels = int64_t{size.width()} * size.height();
  if (!size.isValid() || size.isEmpty() || sourcePixels > kMaxSourcePixels) return false;
  if (sourcePixels > kMaxShownPixels) {
    // Scaled while decoding, so the full-size picture never needs memory of its own.
    const double factor = std::sqrt(static_cast<double>(kMaxShownPixels) / static_cast<double>(sourcePixels));
    reader.setScaledSize(QSize(std::max(1, static_cast<int>(size.width() * factor)),
                               std::max(1, static_cast<int>(size.height() * factor))));
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) return false;
  // Transparent parts show the white of the page.
  QImage flat(image.size(), QImage::Format_ARGB32);
  flat.fill(Qt::white);
  {
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
  }
  pixels.Width = flat.width();
  pixels.Height = flat.height();
  pixels.Pixels.resize(static_cast<size_t>(pixels.Width) * static_cast<size_t>(pixels.Height));
  for (int y = 0; y < pixels.Height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(flat.constScanLine(y));
    std::copy(row, row + pixels.Width, pixels.Pixels.begin() + static_cast<ptrdiff_t>(y) * pixels.Width);
  }
  return true;
}

void TWPQtCanvas::DrawTextRun(const IWPFont& font, int x, int y, const char16_t* text, int count, const int* advances,
                              uint32_t color) {
  if (count <= 0) return;
  const auto* qtFont = dynamic_cast<const TWPQtFont*>(&font);
  // A font Qt could not size (beyond its largest size) draws nothing rather than something undefined.
  if (qtFont == nullptr || !qtFont->RawFont().isValid() || qtFont->RawFont().pixelSize() <= 0) return;
  const QRawFont& raw = qtFont->RawFont();
  QList<quint32> glyphs;
  QList<QPointF> positions;
  qreal pen = 0;
  m_painter.save();
  m_painter.setPen(ToQColor(color));
  m_painter.translate(x, y);
  if (qtFont->StretchX() != 1.0) m_painter.scale(qtFont->StretchX(), 1.0);
  const bool outlines = DeviceEmPixels(m_painter, raw, qtFont->StretchX()) > kMaxCachedGlyphPixels;
  QPainterPath outlinePath;
  for (int i = 0; i < count; ++i) {
    const char16_t c = text[i];
    const qreal at = pen / qtFont->StretchX();
    pen += advances[i];
    if (c <= 32) continue;
    const QList<quint32> one = raw.glyphIndexesForString(QString(QChar(c)));
    const quint32 glyph = one.isEmpty() ? 0u : one.front();
    if (glyph == 0) {
      // Characters the font lacks are drawn through Qt's font fallback at their place.
      // Underlines and strike-outs are drawn by page painting in their own modes, never by the font.
      QFont plain = qtFont->Font();
      plain.setUnderline(false);
      plain.setStrikeOut(false);
      if (outlines) {
        outlinePath.addText(QPointF(at, 0), plain, QString(QChar(c)));
        continue;
      }
      m_painter.setFont(plain);
      m_painter.drawText(QPointF(at, 0), QString(QChar(c)));
      continue;
    }
    if (outlines) {
      outlinePath.addPath(raw.pathForGlyph(glyph).translated(at, 0));
      continue;
    }
    glyphs.append(glyph);
    positions.append(QPointF(at, 0));
  }
  if (outlines && !outlinePath.isEmpty()) m_painter.fillPath(outlinePath, ToQColor(color));
  if (!glyphs.isEmpty()) {
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    m_painter.drawGlyphRun(QPointF(0, 0), run);
  }
  m_painter.restore();
}

// Pages laid out at a fine resolution are painted scaled down; a line thinner than a device pixel then
// stays one pixel wide instead of fading away.
QPen TWPQtCanvas::Pen(uint32_t color, int width, TWPPenStyle style) const {
  const QTransform& t = m_painter.worldTransform();
  const qreal scale = std::max(std::abs(t.m11()), std::abs(t.m22()));
  const qreal device = std::max(width, 0) * scale;
  return QPen(ToQColor(color), device < 1.0 ? 0.0 : qreal(std::max(width, 0)), ToQtPen(style));
}

void TWPQtCanvas::DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width, TWPPenStyle style) {
  m_painter.setPen(Pen(color, width, style));
  m_painter.drawLine(x1, y1, x2, y2);
}

void TWPQtCanvas::DrawRect(const TWPRect& rect, uint32_t color, int width, TWPPenStyle style) {
  m_painter.setPen(Pen(color, width, style));
  m_painter.setBrush(Qt::NoBrush);
  m_painter.drawRect(ToQRect(rect));
}

void TWPQtCanvas::FillRect(const TWPRect& rect, uint32_t color) {
  m_painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(color));
}

void TWPQtCanvas::DrawImage(const TWPRect& target, const TWPCanvasBitmap& image) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() < static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) {
    return;
  }
  const QImage view(reinterpret_cast<const uchar*>(image.Pixels.data()), image.Width, image.Height,
                    image.Width * 4, QImage::Format_ARGB32);
  // Stretched smoothly, as a half-tone stretch shows pictures.
  const bool smooth = m_painter.testRenderHint(QPainter::SmoothPixmapTransform);
  m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  m_painter.drawImage(QRect(target.Left, target.Top, target.Width(), target.Height()), view);
  m_painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void TWPQtCanvas::InvertRect(const TWPRect& rect) {
  // Inverting needs raster pixels; other devices (pictures, printers) show no selection anyway.
  if (m_painter.paintEngine() == nullptr || m_painter.paintEngine()->type() != QPaintEngine::Raster) return;
  m_painter.save();
  m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  m_painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), Qt::black);
  m_painter.restore();
}

void TWPQtCanvas::DrawPicture(const TWPRect& target, const IWPRecordedPicture& picture) {
  const auto* qtPicture = dynamic_cast<const TWPQtPicture*>(&picture);
  if (qtPicture == nullptr || picture.Width() <= 0 || picture.Height() <= 0) return;
  m_painter.save();
  m_painter.translate(target.Left, target.Top);
  m_painter.scale(qreal(target.Width()) / picture.Width(), qreal(target.Height()) / picture.Height());
  m_painter.drawPicture(0, 0, qtPicture->Picture());
  m_painter.restore();
}

void TWPQtCanvas::SetShapeStyle(const TWPShapeStyle& style, bool fill) {
  if (style.PenStyle == TWPPenStyle::None) {
    m_painter.setPen(Qt::NoPen);
  } else {
    m_painter.setPen(Pen(style.PenColor, style.PenWidth, style.PenStyle));
  }
  if (fill && style.Fill) m_painter.setBrush(ToQColor(style.FillColor));
  else m_painter.setBrush(Qt::NoBrush);
}

void TWPQtCanvas::DrawPolygons(const std::vector<std::vector<TWPPoint>>& figures, bool closed,
                               const TWPShapeStyle& style) {
  m_painter.save();
  SetShapeStyle(style, closed);
  if (closed) {
    // One path, so that the inner figures of a polygon set cut holes by the fill rule.
    QPainterPath path;
    path.setFillRule(style.Winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const std::vector<TWPPoint>& figure : figures) {
      if (figure.empty()) continue;
      QPolygonF polygon;
      for (const TWPPoint& p : figure) polygon << QPointF(p.X, p.Y);
      path.addPolygon(polygon);
      path.closeSubpath();
    }
    m_painter.drawPath(path);
  } else {
    for (const std::vector<TWPPoint>& figure : figures) {
      QPolygon polyline;
      for (const TWPPoint& p : figure) polyline << QPoint(p.X, p.Y);
      m_painter.drawPolyline(polyline);
    }
  }
  m_painter.restore();
}

void TWPQtCanvas::DrawEllipse(const TWPRect& rect, const TWPShapeStyle& style) {
  m_painter.save();
  SetShapeStyle(style, true);
  m_painter.drawEllipse(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
  m_painter.restore();
}

void TWPQtCanvas::SetClip(const TWPRect& rect) {
  m_painter.save();
  ++m_clipDepth;
  m_painter.setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), Qt::IntersectClip);
}

bool TWPQtCanvas::ClipBounds(TWPRect& bounds) const {
  if (!m_painter.hasClipping()) return false;
  // The clip in the painter's current coordinates, widened to whole units.
  const QRectF clip = m_painter.clipBoundingRect();
  bounds = TWPRect{static_cast<int>(std::floor(clip.left())), static_cast<int>(std::floor(clip.top())),
                   static_cast<int>(std::ceil(clip.right())), static_cast<int>(std::ceil(clip.bottom()))};
  return true;
}

void TWPQtCanvas::RestoreClip() {
  if (m_clipDepth == 0) return;
  --m_clipDepth;
  m_painter.restore();
}

}  // namespace zant
