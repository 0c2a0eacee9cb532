// Metafile playback over the platform canvas.
#include "WPMetafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "WPImageBitmap.h"
#include "WPImageMeta.h"
#include "WPRTEPaint.h"
#include "WPUtf8.h"

namespace zant {

namespace {

// Bounds-checked little-endian reads from one record; a read past the end gives 0 and marks the reader bad.
class TRecordBytes {
 public:
  explicit TRecordBytes(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  size_t Size() const { return m_bytes.size(); }
  // Subtracting from the size instead of adding at and count keeps huge offsets from wrapping
  // round. In a 10-byte record, at 8 with count 4 fails because 4 is more than the 2 bytes left;
  // at 10 with count 0 passes.
  bool Has(size_t at, size_t count) const { return at <= m_bytes.size() && count <= m_bytes.size() - at; }
  uint16_t U16(size_t at) {
    if (!Has(at, 2)) return Bad<uint16_t>();
    return static_cast<uint16_t>(m_bytes[at] | (m_bytes[at + 1] << 8));
  }
  // Reading unsigned and casting keeps the bounds check in one place; the bytes FF FF become -1.
  int16_t I16(size_t at) { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) {
    if (!Has(at, 4)) return Bad<uint32_t>();
    // Each upper byte is widened before its shift, since a byte promoted to int and shifted by 24
    // could run into the sign bit.
    return m_bytes[at] | (uint32_t{m_bytes[at + 1]} << 8) | (uint32_t{m_bytes[at + 2]} << 16) |
           (uint32_t{m_bytes[at + 3]} << 24);
  }
  int32_t I32(size_t at) { return static_cast<int32_t>(U32(at)); }
  // The bits are copied rather than cast through a pointer, which would break the aliasing rules.
  // Infinities and NaN come back as 0 without marking the reader bad, so they do not reach the
  // world transform.
  float F32(size_t at) {
    const uint32_t bits = U32(at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
  }
  uint8_t U8(size_t at) {
    if (!Has(at, 1)) return Bad<uint8_t>();
    return m_bytes[at];
  }
  // Gives a view into the record, not a copy, so it lives no longer than the record's bytes.
  std::span<const uint8_t> Sub(size_t at, size_t count) {
    if (!Has(at, count)) return Bad<std::span<const uint8_t>>();
    return m_bytes.subspan(at, count);
  }
  // Once false it stays false, so a caller can read several fields in a row and test once before
  // using any of them.
  bool Ok() const { return m_ok; }

 private:
  template <typename T>
  T Bad() {
    m_ok = false;
    return T{};
  }
  std::span<const uint8_t> m_bytes;
  bool m_ok = true;
};

// Color keeps the byte order of the records, red in the lowest byte, and goes to the canvas in
// that form; ArgbOf is applied to bitmap pixels alone.
struct TPen {
  uint32_t Color = 0;
  double Width = 0;  // logical units; 0 is one device unit
  int Style = 0;     // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside frame
};

// With Null set, Style turns filling off whatever Color holds.
struct TBrush {
  bool Null = false;
  uint32_t Color = 0xFFFFFF;
};

// The default values double as the stock font: SelectStock assigns a fresh TFont. A Height of 0 is
// drawn as 12 logical units by Text.
struct TFont {
  int Height = 0;  // logical units; negative: character height, positive: cell height
  int Weight = 400;
  int Escapement = 0;  // tenths of a degree, counter-clockwise from the x axis of the device
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::string Face = "Arial";
};

// Free marks a slot that AddWmfObject may take. Other holds a slot for objects the player does not
// draw with, so that the indexes of objects created later still agree with the records.
enum class TObjectKind : uint8_t { Free, Pen, Brush, Font, Other };

// Kind tells which one of the three members counts; the others keep their defaults.
struct TObject {
  TObjectKind Kind = TObjectKind::Free;
  TPen Pen;
  TBrush Brush;
  TFont Font;
};

// 2 x 3 affine transform: x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy.
struct TXForm {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  // Gives the transform that applies this one first and b second, and the order matters. Scaling
  // by 2 and then shifting by 10 takes x = 3 to 16; shifting first and scaling second takes it to
  // 26.
  TXForm Then(const TXForm& b) const {
    TXForm r;
    r.M11 = M11 * b.M11 + M12 * b.M21;
    r.M12 = M11 * b.M12 + M12 * b.M22;
    r.M21 = M21 * b.M11 + M22 * b.M21;
    r.M22 = M21 * b.M12 + M22 * b.M22;
    r.Dx = Dx * b.M11 + Dy * b.M21 + b.Dx;
    r.Dy = Dx * b.M12 + Dy * b.M22 + b.Dy;
    return r;
  }
};

// Everything that Save copies and Restore brings back. The object table, the open path and
// m_windowSet belong to the player instead and are not undone by a restore.
struct TState {
  TPen Pen;
  TBrush Brush;
  TFont Font;
  uint32_t TextColor = 0;
  uint32_t BkColor = 0xFFFFFF;
  int TextAlign = 0;
  bool Winding = false;
  int MapMode = 1;
  // Extents start at 1 so that the divisions in Map are defined before a record sets them.
  double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
  double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
  double CurX = 0, CurY = 0;
  TXForm World;
  bool Clockwise = false;  // direction of arcs, pies and chords (enhanced metafiles only)
};

// Points are already in target units: they were mapped when recorded, so a later change of window
// or world transform does not move them.
struct TPathFigure {
  std::vector<TWPPoint> Points;
  bool Closed = false;
};

// The wider values contain the narrower ones: 6 includes the bit of 2, and 24 includes that of 8.
// Text therefore masks with the wide value and compares for equality; testing single bits would
// take centred text for right-aligned.
constexpr int kTaUpdateCp = 1;
constexpr int kTaRight = 2;
constexpr int kTaCenter = 6;
constexpr int kTaBottom = 8;
constexpr int kTaBaseline = 24;

// Swaps red and blue and makes the colour opaque: 0x0000FF, red in the records' order, becomes
// 0xFFFF0000.
uint32_t ArgbOf(uint32_t color) {
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

// The common player of both formats: drawing state, object table, mapping and the figures drawn.
class TPlayer {
 public:
  // The canvas is held by reference and must outlive the player. The platform pointer may be null,
  // in which case Text still fills opaque rectangles but draws no letters.
  TPlayer(IWPCanvas& canvas, IWPPlatform* platform, const TWPRect& target, const TWPMetafileLimits& limits,
          bool enhanced)
      : m_canvas(canvas), m_platform(platform), m_target(target), m_limits(limits), m_enhanced(enhanced) {}

  // The frame of the picture in the space the window maps to (WMF: logical, EMF: reference device units).
  void SetFrame(double left, double top, double right, double bottom) {
    // Only differences are kept, so a frame whose right lies left of its left gets a negative
    // width. Map divides by it and mirrors the picture; FrameValid turns down just a width or
    // height of 0.
    m_frameLeft = left;
    m_frameTop = top;
    m_frameWidth = right - left;
    m_frameHeight = bottom - top;
  }
  // Replaces the default of 96 units per inch. Map uses these factors in the metric and English
  // modes alone.
  void SetDeviceUnitsPerMillimetre(double x, double y) {
    m_pxPerMmX = x;
    m_pxPerMmY = y;
  }
  void SetObjectCount(int count) { m_objects.resize(static_cast<size_t>(std::clamp(count, 0, m_limits.MaxObjects))); }
  bool FrameValid() const { return m_frameWidth != 0 && m_frameHeight != 0; }

  // Both players return false on the end record and once a limit has set m_stopped; an unknown
  // record is passed over and returns true.
  bool PlayWmf(uint16_t function, std::span<const uint8_t> params);
  bool PlayEmf(uint32_t type, std::span<const uint8_t> record);

  TWPMetafilePlayResult Result() const { return m_result; }
  bool Stopped() const { return m_stopped; }

 private:
  // Logical point to target units.
  TWPPoint Map(double x, double y) const {
    // The world transform comes first, then the window, then the frame, and last the target
    // rectangle. Each stage works on the result of the one before.
    const TXForm& w = m_state.World;
    const double wx = w.M11 * x + w.M21 * y + w.Dx;
    const double wy = w.M12 * x + w.M22 * y + w.Dy;
    double dx = wx;
    double dy = wy;
    // Window and target are related directly, without a viewport. With window origin 0, extent
    // 1000, and a target at 100 that is 200 wide, x = 500 is 0.5 of the window and lands on 200.
    if (!m_enhanced) {
      // Old metafiles: the window is the frame unless no window was ever set.
      dx = m_state.WinExtX != 0 ? (wx - m_state.WinOrgX) / m_state.WinExtX : 0;
      dy = m_state.WinExtY != 0 ? (wy - m_state.WinOrgY) / m_state.WinExtY : 0;
      if (!m_windowSet) {
        dx = m_frameWidth != 0 ? (wx - m_frameLeft) / m_frameWidth : 0;
        dy = m_frameHeight != 0 ? (wy - m_frameTop) / m_frameHeight : 0;
      }
      return TWPPoint{Clip(m_target.Left + dx * m_target.Width()), Clip(m_target.Top + dy * m_target.Height())};
    }
    switch (m_state.MapMode) {
      case 1: break;  // text: logical units are device units
      case 7:
      case 8:
        // Window coordinates are scaled to the viewport: with both origins 0, a window extent of
        // 1000 and a viewport extent of 500, 200 becomes 100. A zero extent gives 0 instead of a
        // division by zero.
        dx = m_state.WinExtX != 0 ? (wx - m_state.WinOrgX) * m_state.VpExtX / m_state.WinExtX + m_state.VpOrgX : 0;
        dy = m_state.WinExtY != 0 ? (wy - m_state.WinOrgY) * m_state.VpExtY / m_state.WinExtY + m_state.VpOrgY : 0;
        break;
      default: {
        // Metric and English modes: fixed units per millimetre, y growing upwards.
        const double mm = FixedUnitMillimetres(m_state.MapMode);
        // In mode 2 a unit is 0.1 mm, so y = 100 is 10 mm. At the default 96 units per inch that
        // is 37.8 device units, negated because the device's y grows downwards.
        dx = (wx - m_state.WinOrgX) * mm * m_pxPerMmX + m_state.VpOrgX;
        dy = -(wy - m_state.WinOrgY) * mm * m_pxPerMmY + m_state.VpOrgY;
        break;
      }
    }
    // Device units become a fraction of the frame, and the fraction is laid over the target, so
    // the picture fills the target whatever its own size was.
    const double fx = m_frameWidth != 0 ? (dx - m_frameLeft) / m_frameWidth : 0;
    const double fy = m_frameHeight != 0 ? (dy - m_frameTop) / m_frameHeight : 0;
    return TWPPoint{Clip(m_target.Left + fx * m_target.Width()), Clip(m_target.Top + fy * m_target.Height())};
  }
  static double FixedUnitMillimetres(int mode) {
    switch (mode) {
      case 2: return 0.1;
      case 3: return 0.01;
      case 4: return 0.254;
      case 5: return 0.0254;
      // A twentieth of a point: 1440 of these units make an inch of 25.4 mm.
      case 6: return 25.4 / 1440;
      default: return 1;
    }
  }
  // Clamping before rounding keeps the result inside int, and at 1e8 the difference of two clipped
  // coordinates still fits as well.
  static int Clip(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8))); }
  // The largest size a letter or a pen may have: what the picture's frame shows, and a size every font
  // engine can realise.
  int MaxFigureExtent() const {
    constexpr int kMaxFontPixels = 32000;
    // The lower bound of 1 keeps the limit usable as a clamp bound for very small targets.
    return std::clamp(std::max(m_target.Width(), m_target.Height()), 1, kMaxFontPixels);
  }
  // Length of a logical distance along x and y in target units.
  double ScaleX() const {
    // Map rounds to whole units, so a distance of 1 would lose its fraction. At a scale of 0.3 one
    // unit maps to 0, while 1000 units map to 300 and give 0.3. The hypotenuse keeps the length
    // right when the world transform rotates.
    const TWPPoint a = Map(0, 0), b = Map(1000, 0);
    return std::hypot(b.X - a.X, b.Y - a.Y) / 1000.0;
  }
  double ScaleY() const {
    const TWPPoint a = Map(0, 0), b = Map(0, 1000);
    return std::hypot(b.X - a.X, b.Y - a.Y) / 1000.0;
  }
  TWPRect MapRect(double l, double t, double r, double b) const {
    const TWPPoint p1 = Map(l, t), p2 = Map(r, b);
    // The corners are sorted because a mapping may mirror: with y growing upwards the logical top
    // ends up below the bottom.
    return TWPRect{std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X), std::max(p1.Y, p2.Y)};
  }
  // One budget covers the whole picture, not a single record. Going over it sets m_stopped, so the
  // current record gives up its figure and the player returns false afterwards.
  bool TakePoints(int64_t count) {
    if (count < 0 || m_points + count > m_limits.MaxPoints) {
      m_stopped = true;
      return false;
    }
    m_points += count;
    return true;
  }
  TWPShapeStyle Style(bool fill) const {
    TWPShapeStyle style;
    style.PenColor = m_state.Pen.Color;
    // A width of 0 stays 0, the thinnest line, and a wide pen is cut to what the frame can show.
    style.PenWidth = std::clamp(Clip(m_state.Pen.Width * ScaleX()), 0, MaxFigureExtent());
    // Only the low four bits name the dash pattern; higher bits of the style word are ignored.
    // Style 6 and unknown values are drawn solid.
    switch (m_state.Pen.Style & 0x0F) {
      case 1: style.PenStyle = TWPPenStyle::Dash; break;
      case 2: style.PenStyle = TWPPenStyle::Dot; break;
      case 3: style.PenStyle = TWPPenStyle::DashDot; break;
      case 4: style.PenStyle = TWPPenStyle::DashDotDot; break;
      case 5: style.PenStyle = TWPPenStyle::None; break;
      default: style.PenStyle = TWPPenStyle::Solid; break;
    }
    // Open figures ask for no fill, and a null brush overrides a figure that does.
    style.Fill = fill && !m_state.Brush.Null;
    style.FillColor = m_state.Brush.Color;
    style.Winding = m_state.Winding;
    return style;
  }
  // PlayMetafile reports success when this count is above 0, so code that draws directly on the
  // canvas has to call it.
  void Drew() { ++m_result.DrawingRecords; }
  // A bitmap stretched far beyond the frame is cut to the part the frame shows, with the source rows and
  // columns that fall there, so the platform never scales it to more than the frame. False when nothing
  // of it shows.
  bool VisiblePart(TWPRect& rect, int& sx, int& sy, int& sw, int& sh) const {
    const TWPRect shown{std::max(rect.Left, m_target.Left), std::max(rect.Top, m_target.Top),
                        std::min(rect.Right, m_target.Right), std::min(rect.Bottom, m_target.Bottom)};
    if (shown.Width() <= 0 || shown.Height() <= 0) return false;
    // A bitmap wholly inside the target keeps its rectangle and source untouched, which avoids
    // rounding it through the steps below.
    if (shown == rect) return true;
    const double perX = static_cast<double>(sw) / rect.Width();
    const double perY = static_cast<double>(sh) / rect.Height();
    const int fromX = std::clamp(static_cast<int>(std::floor((shown.Left - rect.Left) * perX)), 0, sw - 1);
    // The start is rounded down and the end up, so partly visible pixels are kept. With 100
    // columns over 0 to 1000 and a target from 255 to 345, columns 25 to 35 remain and the
    // rectangle becomes 250 to 350. The clamps leave at least one column.
    const int toX = std::clamp(static_cast<int>(std::ceil((shown.Right - rect.Left) * perX)), fromX + 1, sw);
    const int fromY = std::clamp(static_cast<int>(std::floor((shown.Top - rect.Top) * perY)), 0, sh - 1);
    const int toY = std::clamp(static_cast<int>(std::ceil((shown.Bottom - rect.Top) * perY)), fromY + 1, sh);
    // The destination of exactly the source pixels kept.
    rect = TWPRect{Clip(rect.Left + fromX / perX), Clip(rect.Top + fromY / perY), Clip(rect.Left + toX / perX),
                   Clip(rect.Top + toY / perY)};
    sx += fromX;
    sy += fromY;
    sw = toX - fromX;
    sh = toY - fromY;
    // Rounding can shrink a thin strip to nothing, so the size is tested again.
    return rect.Width() > 0 && rect.Height() > 0;
  }

  // Figures: drawn at once, or collected while a path is open.
  void Figures(std::vector<std::vector<TWPPoint>> figures, bool closed, bool fill) {
    if (figures.empty()) return;
    if (m_inPath) {
      for (auto& figure : figures) m_path.push_back(TPathFigure{std::move(figure), closed});
      return;
    }
    m_canvas.DrawPolygons(figures, closed, Style(fill && closed));
    Drew();
  }
  void LineTo(double x, double y) {
    // The start has to be mapped before the current position is overwritten at the end.
    const TWPPoint from = Map(m_state.CurX, m_state.CurY);
    const TWPPoint to = Map(x, y);
    if (m_inPath) {
      // After a closed figure, or with no figure yet, the line opens a new one at the current
      // position; otherwise the figure's last point serves as the start.
      if (m_path.empty() || m_path.back().Closed) m_path.push_back(TPathFigure{{from}, false});
      m_path.back().Points.push_back(to);
    } else {
      m_canvas.DrawPolygons({{from, to}}, false, Style(false));
      Drew();
    }
    m_state.CurX = x;
    m_state.CurY = y;
  }
  void MoveTo(double x, double y) {
    m_state.CurX = x;
    m_state.CurY = y;
    // Opens a figure with a single point. If no line follows, PaintPath drops it for having fewer
    // than two points, so repeated moves leave no trace.
    if (m_inPath) m_path.push_back(TPathFigure{{Map(x, y)}, false});
  }
  void Rectangle(double l, double t, double r, double b) {
    // All four corners are mapped one by one, in order round the rectangle, so a rotating or
    // shearing transform yields the right quadrilateral.
    const TWPPoint a = Map(l, t), c = Map(r, b), p2 = Map(r, t), p4 = Map(l, b);
    Figures({{a, p2, c, p4}}, true, true);
  }
  void Ellipse(double l, double t, double r, double b) {
    // The canvas can draw an ellipse itself, but a path stores points, so here the outline is
    // turned into a polygon first.
    if (m_inPath) {
      Figures({EllipsePoints(MapRect(l, t, r, b))}, true, true);
      return;
    }
    m_canvas.DrawEllipse(MapRect(l, t, r, b), Style(true));
    Drew();
  }
  void RoundRect(double l, double t, double r, double b, double cw, double ch) {
    // Corners as quarter ellipses, in logical units so that any mapping applies.
    if (l > r) std::swap(l, r);
    // With the sides in order, the radii below are limited to half of each side, so opposite
    // corners meet at most and never overlap.
    if (t > b) std::swap(t, b);
    const double rx = std::min(std::fabs(cw) / 2, (r - l) / 2);
    const double ry = std::min(std::fabs(ch) / 2, (b - t) / 2);
    std::vector<TWPPoint> points;
    // The centres run top right, top left, bottom left, bottom right, matching the quarter turns
    // that start at 0, 90, 180 and 270 degrees. Changing the order would make the outline cross
    // itself.
    const double centres[4][2] = {{r - rx, t + ry}, {l + rx, t + ry}, {l + rx, b - ry}, {r - rx, b - ry}};
    constexpr int kSteps = 8;
    for (int corner = 0; corner < 4; ++corner) {
      // Nine points a corner make 36 in all. The straight sides come from joining the last point
      // of one corner to the first of the next.
      for (int i = 0; i <= kSteps; ++i) {
        const double a = (corner * 90.0 + i * 90.0 / kSteps) * 3.14159265358979323846 / 180.0;
        points.push_back(Map(centres[corner][0] + rx * std::cos(a), centres[corner][1] - ry * std::sin(a)));
      }
    }
    Figures({points}, true, true);
  }
  // Cubic Bezier segments after the start point p[0], flattened.
  void AppendBezier(std::vector<TWPPoint>& out, const std::vector<std::pair<double, double>>& p) {
    constexpr int kSteps = 12;
    // The start point itself is not added: callers put it into out beforehand. Each segment uses
    // three more points and shares its start with the end of the one before. Seven points give two
    // segments and 24 output points; with six, the last two are left over and ignored.
    for (size_t i = 1; i + 3 <= p.size(); i += 3) {
      const auto& p0 = p[i - 1];
      const auto& p1 = p[i];
      const auto& p2 = p[i + 1];
      const auto& p3 = p[i + 2];
      for (int s = 1; s <= kSteps; ++s) {
        // The curve is evaluated in logical units and mapped afterwards, so the window and world
        // transform apply to the points of the curve.
        const double t = static_cast<double>(s) / kSteps, u = 1 - t;
        const double x = u * u * u * p0.first + 3 * u * u * t * p1.first + 3 * u * t * t * p2.first + t * t * t * p3.first;
        const double y =
            u * u * u * p0.second + 3 * u * u * t * p1.second + 3 * u * t * t * p2.second + t * t * t * p3.second;
        out.push_back(Map(x, y));
      }
    }
  }
  // Points of the elliptic arc inside a rectangle from the ray through the start point to the ray through the
  // end point, counter-clockwise unless the direction says otherwise; the same rays give the whole ellipse.
  // Logical units; empty when the points would pass the limit.
  std::vector<std::pair<double, double>> ArcPoints(double l, double t, double r, double b, double xs, double ys,
                                                   double xe, double ye, bool clockwise) {
    constexpr double kPi = 3.14159265358979323846;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const double rx = (r - l) / 2, ry = (b - t) / 2;
    std::vector<std::pair<double, double>> out;
    // A flat rectangle has no arc, and the divisions by rx and ry below depend on this test.
    if (rx <= 0 || ry <= 0) return out;
    // Angles on the circle the ellipse is stretched from, y growing downwards.
    const double start = std::atan2(-(ys - cy) / ry, (xs - cx) / rx);
    const double end = std::atan2(-(ye - cy) / ry, (xe - cx) / rx);
    // The loop below lifts the sweep into the range above 0 up to a full turn. A start of 170 and
    // an end of -170 degrees give -340, then 20. Equal angles give 0, which becomes the whole
    // ellipse.
    double sweep = clockwise ? start - end : end - start;
    while (sweep <= 0) sweep += 2 * kPi;
    // A full turn gets 64 steps and a quarter turn 16. At least two steps keep a tiny arc from
    // collapsing to fewer than three points.
    const int steps = std::clamp(static_cast<int>(std::ceil(sweep / (2 * kPi) * 64)), 2, 64);
    if (!TakePoints(steps + 1)) return out;
    out.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
      // Interpolating from the start with a signed sweep makes the last point fall on the end ray
      // in both directions.
      const double a = start + (clockwise ? -sweep : sweep) * i / steps;
      out.emplace_back(cx + rx * std::cos(a), cy - ry * std::sin(a));
    }
    return out;
  }
  std::vector<TWPPoint> MapAll(const std::vector<std::pair<double, double>>& in) const {
    std::vector<TWPPoint> out;
    out.reserve(in.size());
    for (const auto& [x, y] : in) out.push_back(Map(x, y));
    return out;
  }
  // kind 0 arc, 1 chord (closed by its chord), 2 pie (closed through the centre), 3 arc to (from the current
  // position, which moves to the arc's end).
  void Arc(int kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye) {
    // The flag is set by enhanced records alone; old metafiles always run counter-clockwise here.
    const bool clockwise = m_enhanced && m_state.Clockwise;
    std::vector<std::pair<double, double>> points = ArcPoints(l, t, r, b, xs, ys, xe, ye, clockwise);
    if (points.empty()) return;
    // The centre is added as the last point, so closing the figure draws both straight edges of
    // the pie.
    if (kind == 2) points.emplace_back((l + r) / 2, (t + b) / 2);
    if (kind == 3) {
      // The current position goes in front, so the straight line up to the arc is part of the same
      // figure.
      points.insert(points.begin(), std::make_pair(m_state.CurX, m_state.CurY));
      LineFromCurrent(points);
      return;
    }
    Figures({MapAll(points)}, kind == 1 || kind == 2, kind == 1 || kind == 2);
  }
  // Lines that start at the current position, which moves to their end: added to the path being recorded, or
  // drawn as an open figure.
  void LineFromCurrent(const std::vector<std::pair<double, double>>& points) {
    m_state.CurX = points.back().first;
    m_state.CurY = points.back().second;
    const std::vector<TWPPoint> mapped = MapAll(points);
    if (m_inPath) {
      // The first point is stored only when a new figure begins. A figure already open ends at the
      // current position, so just the points after the first are appended and no point is doubled.
      if (m_path.empty() || m_path.back().Closed) m_path.push_back(TPathFigure{{mapped[0]}, false});
      m_path.back().Points.insert(m_path.back().Points.end(), mapped.begin() + 1, mapped.end());
      return;
    }
    Figures({mapped}, false, false);
  }
  // A line from the current position to the circle's point at the start angle, then the arc over the sweep
  // (degrees, counter-clockwise when positive, whatever the arc direction); the current position moves to its end.
  void AngleArc(double cx, double cy, double radius, double startDegrees, double sweepDegrees) {
    constexpr double kPi = 3.14159265358979323846;
    // More than one full turn would retrace the same circle, so the sweep is cut to 360 degrees
    // either way. The start angle is reduced with fmod to keep sine and cosine exact for large
    // values.
    const double sweep = std::clamp(sweepDegrees, -360.0, 360.0) * kPi / 180;
    const double start = std::fmod(startDegrees, 360.0) * kPi / 180;
    const int steps = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / (2 * kPi) * 64)), 2, 64);
    // The two extra points are the current position and the arc's first point, as steps intervals
    // need steps + 1 points.
    if (!TakePoints(steps + 2)) return;
    std::vector<std::pair<double, double>> points{{m_state.CurX, m_state.CurY}};
    for (int i = 0; i <= steps; ++i) {
      const double a = start + sweep * i / steps;
      points.emplace_back(cx + radius * std::cos(a), cy - radius * std::sin(a));
    }
    LineFromCurrent(points);
  }
  // Lines and Bezier segments of a poly-draw record: move to (6), line to (2), Bezier to (4, three points),
  // each possibly closing its figure (1).
  void PolyDraw(const std::vector<std::pair<double, double>>& points, std::span<const uint8_t> types) {
    // Two lists run side by side: figure holds logical end points, for the current position and
    // the start of the next Bezier, and mapped holds the flattened target points that are drawn.
    std::vector<std::pair<double, double>> figure{{m_state.CurX, m_state.CurY}};
    std::vector<TWPPoint> mapped{Map(m_state.CurX, m_state.CurY)};
    // Both lists are reset to their last point, so the next segment goes on from there. A lone
    // point is not worth a figure and is dropped.
    auto flush = [&](bool closed) {
      if (mapped.size() >= 2) Figures({mapped}, closed, false);
      mapped = {mapped.back()};
      figure = {figure.back()};
    };
    for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
      // The mask removes the closing bit, so a line that closes its figure, 3, is still recognised
      // as 2.
      const uint8_t type = types[i] & 0x06;
      if (type == 6) {
        flush(false);
        figure = {points[i]};
        mapped = {Map(points[i].first, points[i].second)};
      } else if (type == 4) {
        // A Bezier entry needs its own point and the two after it; a cut-off one ends the loop and
        // what was gathered is still drawn below.
        if (i + 2 >= points.size()) break;
        const std::vector<std::pair<double, double>> bezier{figure.back(), points[i], points[i + 1], points[i + 2]};
        AppendBezier(mapped, bezier);
        figure.push_back(points[i + 2]);
        // Steps to the last of the three points, so the closing bit tested below is that point's.
        // PlayEmf passes as many types as points, which keeps this index in range.
        i += 2;
      } else if (type == 2) {
        figure.push_back(points[i]);
        mapped.push_back(Map(points[i].first, points[i].second));
      } else {
        continue;
      }
      m_state.CurX = figure.back().first;
      m_state.CurY = figure.back().second;
      if ((types[i] & 1) != 0) {
        flush(true);
      }
    }
    // Draws the figure left open at the end of the record.
    flush(false);
  }
  void Text(double x, double y, const std::u16string& text, const std::vector<double>& dx, bool hasRect,
            double rl, double rt, double rr, double rb, int options);
  // Text whose base line is turned by the font's escapement: each character stands upright at its place on
  // the turned base line (canvases draw no turned glyphs); underline and strike-out follow the base line.
  void RotatedText(const IWPFont& font, TWPPoint at, const std::u16string& text, const std::vector<int>& advances,
                   int64_t width, const TWPFontMetrics& metrics, int pixelHeight, bool clip, const TWPRect& clipRect);
  void StretchDib(double xDest, double yDest, double wDest, double hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  std::span<const uint8_t> dib);
  void SelectStock(uint32_t index);
  // The object is copied into the state, so freeing or replacing its slot later does not change
  // what is selected. Free and Other slots change nothing.
  void Select(const TObject& object) {
    switch (object.Kind) {
      case TObjectKind::Pen: m_state.Pen = object.Pen; break;
      case TObjectKind::Brush: m_state.Brush = object.Brush; break;
      case TObjectKind::Font: m_state.Font = object.Font; break;
      default: break;
    }
  }
  // Old metafiles put a new object in the lowest free slot.
  void AddWmfObject(const TObject& object) {
    for (TObject& slot : m_objects) {
      if (slot.Kind == TObjectKind::Free) {
        slot = object;
        return;
      }
    }
    if (static_cast<int>(m_objects.size()) < m_limits.MaxObjects) m_objects.push_back(object);
  }
  void SetEmfObject(uint32_t index, const TObject& object) {
    // Enhanced records name their slot themselves. Index 0 is not available for objects in this
    // format, and the upper bound keeps a wild index from growing the table.
    if (index == 0 || index >= static_cast<uint32_t>(m_limits.MaxObjects)) return;
    if (m_objects.size() <= index) m_objects.resize(index + 1);
    m_objects[index] = object;
  }
  void Save() {
    // Saves beyond MaxSavedStates are dropped.
    if (static_cast<int>(m_saved.size()) < m_limits.MaxSavedStates) m_saved.push_back(m_state);
  }
  // With three states saved, -1 gives index 2, the newest, and 1 gives index 0, the first. The
  // state restored and all those saved after it leave the stack. An argument of 0 or one out of
  // range changes nothing.
  void Restore(int relative) {
    // Negative: that many levels back; positive: that saved level (1 the first saved).
    int keep = relative < 0 ? static_cast<int>(m_saved.size()) + relative : relative - 1;
    if (keep < 0 || keep >= static_cast<int>(m_saved.size())) return;
    m_state = m_saved[static_cast<size_t>(keep)];
    m_saved.resize(static_cast<size_t>(keep));
  }
  // Filling treats every figure as closed, while stroking alone keeps open figures open. The
  // closed ones go to the canvas in a single call, so the winding rule works across them and inner
  // figures can form holes. The path is used up afterwards.
  void PaintPath(bool fill, bool stroke) {
    if (m_path.empty()) return;
    std::vector<std::vector<TWPPoint>> closed, open;
    for (TPathFigure& figure : m_path) {
      if (figure.Points.size() < 2) continue;
      (figure.Closed || fill ? closed : open).push_back(std::move(figure.Points));
    }
    TWPShapeStyle style = Style(fill);
    if (!stroke) style.PenStyle = TWPPenStyle::None;
    if (!closed.empty()) m_canvas.DrawPolygons(closed, true, style);
    // Open figures reach this list only when nothing is to be filled, so they are drawn as
    // outlines.
    if (!open.empty() && stroke) m_canvas.DrawPolygons(open, false, Style(false));
    m_path.clear();
    Drew();
  }

  std::u16string Decode8Bit(std::span<const uint8_t> bytes) const {
    std::u16string text;
    for (const uint8_t b : bytes) {
      // Stops at the first zero byte. As each byte gives one character at most, the text can be
      // shorter than the record's count but not longer.
      if (b == 0) break;
      text.push_back(Cp1252Display(static_cast<char16_t>(b)));
    }
    return text;
  }

  IWPCanvas& m_canvas;
  IWPPlatform* m_platform;
  TWPRect m_target;
  TWPMetafileLimits m_limits;
  bool m_enhanced;
  double m_frameLeft = 0, m_frameTop = 0, m_frameWidth = 0, m_frameHeight = 0;
  double m_pxPerMmX = 96 / 25.4, m_pxPerMmY = 96 / 25.4;
  // Set by the first window origin or extent of an old metafile; until then Map uses the frame as
  // the window.
  bool m_windowSet = false;
  TState m_state;
  std::vector<TState> m_saved;
  std::vector<TObject> m_objects;
  // True between the begin and end path records. Ending the path keeps m_path, which the later
  // fill or stroke record needs.
  bool m_inPath = false;
  std::vector<TPathFigure> m_path;
  // Oldest first and at most 16 entries; Text looks here before asking the platform for a font.
  std::vector<std::pair<TWPFontRequest, std::shared_ptr<IWPFont>>> m_fonts;
  int64_t m_points = 0;
  // Not reset during the playback: after a limit is passed, both players return false.
  bool m_stopped = false;
  TWPMetafilePlayResult m_result;
};

void TPlayer::SelectStock(uint32_t index) {
  // The top bit merely marks a stock object and is masked off. Brush 5 and pen 8 are the null
  // ones, which switch off filling and outline. Numbers 10 to 17 select the default font, and
  // other numbers leave the state as it is.
  switch (index & 0x7FFFFFFFu) {
    case 0: m_state.Brush = TBrush{false, 0xFFFFFF}; break;
    case 1: m_state.Brush = TBrush{false, 0xC0C0C0}; break;
    case 2: m_state.Brush = TBrush{false, 0x808080}; break;
    case 3: m_state.Brush = TBrush{false, 0x404040}; break;
    case 4: m_state.Brush = TBrush{false, 0}; break;
    case 5: m_state.Brush = TBrush{true, 0}; break;
    case 6: m_state.Pen = TPen{0xFFFFFF, 0, 0}; break;
    case 7: m_state.Pen = TPen{0, 0, 0}; break;
    case 8: m_state.Pen = TPen{0, 0, 5}; break;
    default:
      if ((index & 0x7FFFFFFFu) >= 10 && (index & 0x7FFFFFFFu) <= 17) m_state.Font = TFont{};
      break;
  }
}

void TPlayer::Text(double x, double y, const std::u16string& input, const std::vector<double>& dx, bool hasRect,
                   double rl, double rt, double rr, double rb, int options) {
  // Done before the test for empty text, because a text record without characters can still serve
  // to fill a rectangle.
  if (hasRect && (options & 2) != 0) {
    // Opaque: the rectangle is filled with the background colour first.
    m_canvas.FillRect(MapRect(rl, rt, rr, rb), m_state.BkColor);
    Drew();
  }
  std::u16string text = input.substr(0, static_cast<size_t>(m_limits.MaxTextLength));
  if (text.empty() || m_platform == nullptr) return;
  // With this bit the record's own position is ignored and the text starts at the current
  // position.
  if ((m_state.TextAlign & kTaUpdateCp) != 0) {
    x = m_state.CurX;
    y = m_state.CurY;
  }
  const double heightUnits = std::fabs(static_cast<double>(m_state.Font.Height));
  double emHeight = (heightUnits > 0 ? heightUnits : 12) * ScaleY();
  // A positive height is that of the character cell; the em is somewhat smaller.
  if (m_state.Font.Height > 0) emHeight = emHeight * 7 / 8;
  // No letter is taller than the picture's frame can show.
  emHeight = std::min(emHeight, static_cast<double>(MaxFigureExtent()));
  // Written as a negated comparison so that NaN is turned away as well as letters under half a
  // unit.
  if (!(emHeight >= 0.5)) return;
  const int pixelHeight = static_cast<int>(std::lround(emHeight));
  TWPFontRequest request;
  request.Name = m_state.Font.Face.empty() ? std::string("Arial") : m_state.Font.Face;
  // Pixel height and point size must describe the same font. At 1440 pixels an inch, a height of
  // 240 pixels is 240 * 7200 / 1440 = 1200 hundredths, or 12 points.
  constexpr int kResolution = 1440;
  request.ResolutionX = request.ResolutionY = kResolution;
  request.PixelHeight = pixelHeight;
  request.SizeHundredths = static_cast<int>(std::min<int64_t>(int64_t{pixelHeight} * 7200 / kResolution, 1000000));
  if (request.SizeHundredths < 1) return;
  if (m_state.Font.Weight >= 600) request.Style |= wpfsBold;
  if (m_state.Font.Italic) request.Style |= wpfsItalic;
  std::shared_ptr<IWPFont> font;
  for (const auto& [made, cached] : m_fonts) {
    // The whole request is compared, so the same face in another size or style counts as a
    // different font.
    if (made == request) font = cached;
  }
  if (!font) {
    font = m_platform->CreateFont(request);
    if (!font) return;
    // A few fonts per picture are kept: text records mostly repeat the same one.
    if (m_fonts.size() >= 16) m_fonts.erase(m_fonts.begin());
    m_fonts.emplace_back(request, font);
  }
  std::vector<int> advances(text.size(), 0);
  // The record's spacing is used only if it covers every character; it is in logical units and has
  // to be scaled. Otherwise the font measures the text, and its advances are in target units
  // already.
  if (dx.size() >= text.size()) {
    for (size_t i = 0; i < text.size(); ++i) advances[i] = Clip(dx[i] * ScaleX());
  } else if (!font->MeasureRun(text.data(), static_cast<int>(text.size()), advances.data())) {
    return;
  }
  // Summed in 64 bits, since a single clipped advance can reach 1e8 and a few dozen of them would
  // overflow an int.
  int64_t width = 0;
  for (const int a : advances) width += a;
  TWPPoint at = Map(x, y);
  const TWPFontMetrics metrics = font->Metrics();
  // The angle is in tenths of a degree, so multiples of 3600 are full turns and take the plain
  // path below.
  if (m_state.Font.Escapement % 3600 != 0) {
    RotatedText(*font, at, text, advances, width, metrics, pixelHeight, hasRect && (options & 4) != 0,
                MapRect(rl, rt, rr, rb));
    return;
  }
  // DrawTextRun is given the base line. Baseline text stays where it is, bottom-aligned text moves
  // up by the descent, and top-aligned text moves down by the ascent.
  const int vertical = m_state.TextAlign & kTaBaseline;
  if (vertical == kTaBaseline) {
  } else if (vertical == kTaBottom) {
    at.Y -= metrics.Descent;
  } else {
    at.Y += metrics.Ascent;
  }
  const int horizontal = m_state.TextAlign & kTaCenter;
  if (horizontal == kTaCenter) at.X = Clip(at.X - static_cast<double>(width) / 2);
  else if (horizontal == kTaRight) at.X = Clip(at.X - static_cast<double>(width));
  // No return stands between this and the matching RestoreClip; one added there would leave the
  // clip set for the records that follow.
  if (hasRect && (options & 4) != 0) m_canvas.SetClip(MapRect(rl, rt, rr, rb));
  m_canvas.DrawTextRun(*font, at.X, at.Y, text.data(), static_cast<int>(text.size()), advances.data(),
                       m_state.TextColor);
  // Lines get a fourteenth of the letter height: 2 units at 28 pixels, and never less than 1.
  const int line = std::max(1, pixelHeight / 14);
  const int endX = Clip(at.X + static_cast<double>(width));
  if (m_state.Font.Underline) {
    m_canvas.DrawLine(at.X, at.Y + line, endX, at.Y + line, m_state.TextColor, line, TWPPenStyle::Solid);
  }
  if (m_state.Font.StrikeOut) {
    const int sy = at.Y - metrics.Ascent / 3;
    m_canvas.DrawLine(at.X, sy, endX, sy, m_state.TextColor, line, TWPPenStyle::Solid);
  }
  if (hasRect && (options & 4) != 0) m_canvas.RestoreClip();
  Drew();
}

void TPlayer::RotatedText(const IWPFont& font, TWPPoint at, const std::u16string& text,
                          const std::vector<int>& advances, int64_t width, const TWPFontMetrics& metrics,
                          int pixelHeight, bool clip, const TWPRect& clipRect) {
  constexpr double kPi = 3.14159265358979323846;
  // An escapement of 900 is 90 degrees: the base line direction becomes (0, -1), so the text runs
  // up the page, and the direction across it becomes (1, 0), to the right.
  const double angle = (m_state.Font.Escapement % 3600) / 10.0 * kPi / 180.0;
  // Along the base line, and down across it; device y grows downwards.
  const double ux = std::cos(angle), uy = -std::sin(angle);
  const double nx = -uy, ny = ux;
  double along = 0;
  double across = 0;
  // The same alignment rules as for level text, but as offsets along and across the base line,
  // since moving x and y directly would be wrong once it is turned.
  const int vertical = m_state.TextAlign & kTaBaseline;
  if (vertical == kTaBottom) across = -metrics.Descent;
  else if (vertical != kTaBaseline) across = metrics.Ascent;
  const int horizontal = m_state.TextAlign & kTaCenter;
  if (horizontal == kTaCenter) along = -static_cast<double>(width) / 2;
  else if (horizontal == kTaRight) along = -static_cast<double>(width);
  // Turns a distance along and one across the base line into a target point, rounding only at the
  // end.
  auto point = [&](double a, double c) {
    return TWPPoint{Clip(at.X + ux * a + nx * c), Clip(at.Y + uy * a + ny * c)};
  };
  if (clip) m_canvas.SetClip(clipRect);
  // The pen position stays in floating point and each character is placed from it, so rounding
  // errors do not add up along the text.
  double pen = along;
  for (size_t i = 0; i < text.size(); ++i) {
    const TWPPoint p = point(pen, across);
    const int advance = advances[i];
    m_canvas.DrawTextRun(font, p.X, p.Y, &text[i], 1, &advance, m_state.TextColor);
    pen += advances[i];
  }
  const int line = std::max(1, pixelHeight / 14);
  // A positive offset lies below the base line and a negative one above it, measured across the
  // turned text.
  auto stroke = [&](double offset) {
    const TWPPoint a = point(along, across + offset), b = point(along + static_cast<double>(width), across + offset);
    m_canvas.DrawLine(a.X, a.Y, b.X, b.Y, m_state.TextColor, line, TWPPenStyle::Solid);
  };
  if (m_state.Font.Underline) stroke(line);
  if (m_state.Font.StrikeOut) stroke(-metrics.Ascent / 3.0);
  if (clip) m_canvas.RestoreClip();
  Drew();
}

void TPlayer::StretchDib(double xDest, double yDest, double wDest, double hDest, int xSrc, int ySrc, int wSrc,
                         int hSrc, std::span<const uint8_t> dib) {
  // Size and dimensions are checked before ReadDib, so an oversized bitmap is refused before it is
  // decoded. The product is formed in 64 bits, and the height may be negative, which marks rows
  // stored from the top down.
  TRecordBytes head(dib);
  const int64_t dibWidth = head.I32(4);
  const int64_t dibHeight = head.I32(8);
  if (!head.Ok() || head.U32(0) < 12) return;
  if (dibWidth <= 0 || dibHeight == 0 || dibWidth * std::llabs(dibHeight) > m_limits.MaxBitmapPixels) return;
  TWPBitmap bitmap;
  if (!ReadDib(dib, bitmap) || bitmap.IsEmpty()) return;
  // Source rectangle in the bitmap's top-down rows; bottom-up bitmaps count source rows from the bottom.
  int sx = xSrc, sw = wSrc, sh = hSrc;
  // For a bottom-up bitmap 100 rows high, a source of 20 rows starting at 10 becomes row 70 from
  // the top.
  int sy = dibHeight > 0 ? bitmap.Height - ySrc - hSrc : ySrc;
  // A source rectangle that is empty or reaches outside the bitmap is replaced by the whole
  // bitmap.
  if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx + sw > bitmap.Width || sy + sh > bitmap.Height) {
    sx = 0;
    sy = 0;
    sw = bitmap.Width;
    sh = bitmap.Height;
  }
  TWPRect rect = MapRect(xDest, yDest, xDest + wDest, yDest + hDest);
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // Cuts rectangle and source together, so the pixel copy below holds no more than the visible
  // part.
  if (!VisiblePart(rect, sx, sy, sw, sh)) return;
  TWPCanvasBitmap pixels;
  pixels.Width = sw;
  pixels.Height = sh;
  pixels.Pixels.resize(static_cast<size_t>(sw) * static_cast<size_t>(sh));
  for (int row = 0; row < sh; ++row) {
    for (int col = 0; col < sw; ++col) {
      pixels.Pixels[static_cast<size_t>(row) * static_cast<size_t>(sw) + static_cast<size_t>(col)] =
          ArgbOf(bitmap.PixelColor(sx + col, sy + row));
    }
  }
  m_canvas.DrawImage(rect, pixels);
  Drew();
}

bool TPlayer::PlayWmf(uint16_t function, std::span<const uint8_t> params) {
  // Every record counts against the limit, including those that are ignored.
  if (++m_result.Records > m_limits.MaxRecords) {
    m_stopped = true;
    return false;
  }
  TRecordBytes r(params);
  // Gives an empty list for a bad count, missing bytes or a used-up point budget, so callers
  // compare the size with what they asked for. Here x comes before y, unlike the single
  // coordinates of most other records.
  auto points = [&](size_t at, int count) {
    std::vector<TWPPoint> out;
    if (count <= 0 || !r.Has(at, static_cast<size_t>(count) * 4) || !TakePoints(count)) return out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(Map(r.I16(at + 4 * i), r.I16(at + 4 * i + 2)));
    return out;
  };
  switch (function) {
    case 0x0000: return false;  // end
    case 0x001E: Save(); break;
    case 0x0127: Restore(r.I16(0)); break;
    case 0x0103: m_state.MapMode = r.I16(0); break;
    case 0x020B:
      m_state.WinOrgY = r.I16(0);
      m_state.WinOrgX = r.I16(2);
      // If the origin comes first, the extent is taken from the frame, or from the target if there
      // is none. Otherwise Map would divide by the initial extent of 1 and throw everything far
      // outside.
      if (!m_windowSet) {
        m_state.WinExtX = m_frameWidth != 0 ? m_frameWidth : m_target.Width();
        m_state.WinExtY = m_frameHeight != 0 ? m_frameHeight : m_target.Height();
      }
      m_windowSet = true;
      break;
    case 0x020C:
      // A zero extent is ignored, which keeps the previous window. If no origin was set yet, the
      // frame's corner takes its place.
      if (r.Has(0, 4) && r.I16(0) != 0 && r.I16(2) != 0) {
        m_state.WinExtY = r.I16(0);
        m_state.WinExtX = r.I16(2);
        if (!m_windowSet) {
          m_state.WinOrgX = m_frameWidth != 0 ? m_frameLeft : 0;
          m_state.WinOrgY = m_frameHeight != 0 ? m_frameTop : 0;
        }
        m_windowSet = true;
      }
      break;
    case 0x020D:
    case 0x020E: break;  // the viewport is the target rectangle
    case 0x0201: m_state.BkColor = r.U32(0) & 0xFFFFFF; break;
    case 0x0209: m_state.TextColor = r.U32(0) & 0xFFFFFF; break;
    case 0x012E: m_state.TextAlign = r.U16(0); break;
    case 0x0106: m_state.Winding = r.U16(0) == 2; break;
    case 0x02FA: {
      TObject object;
      object.Kind = TObjectKind::Pen;
      object.Pen.Style = r.U16(0);
      object.Pen.Width = r.I16(2);
      object.Pen.Color = r.U32(6) & 0xFFFFFF;
      AddWmfObject(object);
      break;
    }
    case 0x02FC: {
      TObject object;
      object.Kind = TObjectKind::Brush;
      object.Brush.Null = r.U16(0) == 1;
      object.Brush.Color = r.U32(2) & 0xFFFFFF;
      AddWmfObject(object);
      break;
    }
    case 0x02FB: {
      TObject object;
      object.Kind = TObjectKind::Font;
      object.Font.Height = r.I16(0);
      object.Font.Escapement = r.I16(4);
      object.Font.Weight = r.I16(8);
      object.Font.Italic = r.U8(10) != 0;
      object.Font.Underline = r.U8(11) != 0;
      object.Font.StrikeOut = r.U8(12) != 0;
      std::string face;
      // The face name starts at byte 18 and ends at a zero, after 32 bytes, or at the end of the
      // record, whichever comes first.
      for (size_t i = 18; i < params.size() && i < 18 + 32 && params[i] != 0; ++i) face += static_cast<char>(params[i]);
      object.Font.Face = NarrowUtf8(Decode8Bit(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(face.data()), face.size())));
      AddWmfObject(object);
      break;
    }
    case 0x0142:  // DIB pattern brush: shown as a grey brush
    case 0x01F9: {
      TObject object;
      object.Kind = TObjectKind::Brush;
      object.Brush.Color = 0x808080;
      AddWmfObject(object);
      break;
    }
    case 0x00F7:
    // These objects are not drawn with, but they have to occupy a slot or every later index would
    // be off by one.
    case 0x06FF: {
      TObject object;
      object.Kind = TObjectKind::Other;
      AddWmfObject(object);
      break;
    }
    case 0x012D: {
      const uint16_t index = r.U16(0);
      if (r.Ok() && index < m_objects.size()) Select(m_objects[index]);
      break;
    }
    // The slot becomes Free and goes to the next object created. A pen or brush still selected
    // remains in use, as the state has its own copy.
    case 0x01F0: {
      const uint16_t index = r.U16(0);
      if (r.Ok() && index < m_objects.size()) m_objects[index] = TObject{};
      break;
    }
    case 0x0214: MoveTo(r.I16(2), r.I16(0)); break;
    case 0x0213:
      if (r.Has(0, 4)) LineTo(r.I16(2), r.I16(0));
      break;
    case 0x0325:
    case 0x0324: {
      const int count = r.I16(0);
      std::vector<TWPPoint> figure = points(2, count);
      if (figure.size() >= 2) Figures({std::move(figure)}, function == 0x0324, true);
      break;
    }
    case 0x0538: {
      const int polygons = r.U16(0);
      if (!r.Has(2, static_cast<size_t>(polygons) * 2)) break;
      std::vector<std::vector<TWPPoint>> figures;
      // The point data starts after the table of counts: with three polygons that is 2 + 3 * 2 =
      // byte 8.
      size_t at = 2 + static_cast<size_t>(polygons) * 2;
      for (int i = 0; i < polygons; ++i) {
        const int count = r.U16(2 + static_cast<size_t>(i) * 2);
        std::vector<TWPPoint> figure = points(at, count);
        // A failed read ends the list, as the start of the next polygon is then unknown; the
        // polygons read so far are still drawn. They go out together so that the fill rule sees
        // them all.
        if (static_cast<int>(figure.size()) != count) break;
        at += static_cast<size_t>(count) * 4;
        if (count >= 2) figures.push_back(std::move(figure));
      }
      Figures(std::move(figures), true, true);
      break;
    }
    case 0x0817:
    case 0x0830:
    case 0x081A:
      // Arc, chord and pie: end point, start point, then the rectangle, each y before x, in reverse.
      if (r.Has(0, 16)) {
        const int kind = function == 0x0817 ? 0 : function == 0x0830 ? 1 : 2;
        Arc(kind, r.I16(14), r.I16(12), r.I16(10), r.I16(8), r.I16(6), r.I16(4), r.I16(2), r.I16(0));
      }
      break;
    case 0x041B:
      // Parameters are stored in reverse: bottom, right, top, left. They are handed on as left,
      // top, right, bottom.
      if (r.Has(0, 8)) Rectangle(r.I16(6), r.I16(4), r.I16(2), r.I16(0));
      break;
    case 0x0418:
      if (r.Has(0, 8)) Ellipse(r.I16(6), r.I16(4), r.I16(2), r.I16(0));
      break;
    case 0x061C:
      if (r.Has(0, 12)) RoundRect(r.I16(10), r.I16(8), r.I16(6), r.I16(4), r.I16(2), r.I16(0));
      break;
    case 0x061D: {
      // Pattern fill of a rectangle with the brush.
      if (!r.Has(0, 12) || m_state.Brush.Null) break;
      const double h = r.I16(4), w = r.I16(6), y = r.I16(8), x = r.I16(10);
      m_canvas.FillRect(MapRect(x, y, x + w, y + h), m_state.Brush.Color);
      Drew();
      break;
    }
    case 0x0521: {
      const int count = r.I16(0);
      if (count <= 0 || !r.Has(2, static_cast<size_t>(count))) break;
      // The string is padded to an even length, and the position follows it. Five characters take
      // 6 bytes, so y stands at byte 8 and x at byte 10.
      const size_t padded = (static_cast<size_t>(count) + 1) & ~size_t{1};
      const std::u16string text = Decode8Bit(r.Sub(2, static_cast<size_t>(count)));
      const double y = r.I16(2 + padded), x = r.I16(4 + padded);
      if (r.Ok()) Text(x, y, text, {}, false, 0, 0, 0, 0, 0);
      break;
    }
    case 0x0A32: {
      const double y = r.I16(0), x = r.I16(2);
      const int count = r.I16(4);
      const int options = r.U16(6);
      if (!r.Ok() || count < 0) break;
      size_t at = 8;
      bool hasRect = false;
      double rl = 0, rt = 0, rr = 0, rb = 0;
      // The rectangle is there only if one of the two options asks for it; without it the string
      // begins at byte 8 instead of 16.
      if ((options & 6) != 0 && r.Has(8, 8)) {
        hasRect = true;
        rl = r.I16(8);
        rt = r.I16(10);
        rr = r.I16(12);
        rb = r.I16(14);
        at = 16;
      }
      if (!r.Has(at, static_cast<size_t>(count))) break;
      const std::u16string text = Decode8Bit(r.Sub(at, static_cast<size_t>(count)));
      at += (static_cast<size_t>(count) + 1) & ~size_t{1};
      std::vector<double> dx;
      // The spacing array is optional. When it is missing, dx stays empty and Text measures the
      // characters itself.
      if (r.Has(at, static_cast<size_t>(count) * 2)) {
        for (int i = 0; i < count; ++i) dx.push_back(r.I16(at + 2 * static_cast<size_t>(i)));
      }
      Text(x, y, text, dx, hasRect, rl, rt, rr, rb, options);
      break;
    }
    case 0x0F43: {
      if (params.size() <= 22) break;
      StretchDib(r.I16(20), r.I16(18), r.I16(16), r.I16(14), r.I16(12), r.I16(10), r.I16(8), r.I16(6),
                 params.subspan(22));
      break;
    }
    case 0x0B41: {
      // Requires more than the 12 bytes that StretchDib demands of a bitmap header behind the
      // parameters.
      if (params.size() <= 20 + 12) break;
      StretchDib(r.I16(18), r.I16(16), r.I16(14), r.I16(12), r.I16(10), r.I16(8), r.I16(6), r.I16(4),
                 params.subspan(20));
      break;
    }
    case 0x0940: {
      if (params.size() <= 16 + 12) break;
      const int h = r.I16(8), w = r.I16(10);
      // This record has one size for source and destination, so w and h are passed twice.
      StretchDib(r.I16(14), r.I16(12), w, h, r.I16(6), r.I16(4), w, h, params.subspan(16));
      break;
    }
    default: break;
  }
  return !m_stopped;
}

bool TPlayer::PlayEmf(uint32_t type, std::span<const uint8_t> record) {
  if (++m_result.Records > m_limits.MaxRecords) {
    m_stopped = true;
    return false;
  }
  // Unlike the old format, the span includes the record's type and size, so the first field stands
  // at byte 8 and offsets in the record count from its start.
  TRecordBytes r(record);
  // Points of a poly record: count at 24 (after the bounds), then 32- or 16-bit pairs.
  auto readPoints = [&](size_t at, uint32_t count, bool small, std::vector<std::pair<double, double>>& out) {
    const size_t each = small ? 4 : 8;
    // The division bounds the count before any multiplication. The budget is charged last, so a
    // malformed record does not use it up.
    if (count == 0 || count > record.size() / each || !r.Has(at, size_t{count} * each) || !TakePoints(count)) {
      return false;
    }
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t p = at + i * each;
      out.emplace_back(small ? r.I16(p) : r.I32(p), small ? r.I16(p + 2) : r.I32(p + 4));
    }
    return true;
  };
  auto mapAll = [&](const std::vector<std::pair<double, double>>& in) {
    std::vector<TWPPoint> out;
    out.reserve(in.size());
    for (const auto& [x, y] : in) out.push_back(Map(x, y));
    return out;
  };
  switch (type) {
    case 14: return false;  // end
    case 2: case 85: case 3: case 86: case 4: case 87: case 5: case 88: case 6: case 89: {
      const bool small = type >= 85;
      // The 16-bit records follow the same order 83 higher: 88 becomes 5, the Bezier that starts
      // at the current position.
      const uint32_t base = small ? type - 83 : type;  // 2 Bezier, 3 polygon, 4 polyline, 5 Bezier to, 6 line to
      std::vector<std::pair<double, double>> pts;
      if (!readPoints(28, r.U32(24), small, pts)) break;
      if (base == 3 || base == 4) {
        Figures({mapAll(pts)}, base == 3, true);
      } else if (base == 6) {
        // LineTo moves the current position with each point, which the polygon and polyline above
        // do not do.
        for (const auto& [x, y] : pts) LineTo(x, y);
      } else {
        std::vector<std::pair<double, double>> all;
        // A plain Bezier brings its own start point, while this form starts at the current
        // position, which has to be put in front.
        if (base == 5) all.emplace_back(m_state.CurX, m_state.CurY);
        all.insert(all.end(), pts.begin(), pts.end());
        std::vector<TWPPoint> figure{Map(all[0].first, all[0].second)};
        AppendBezier(figure, all);
        if (base == 5) {
          m_state.CurX = all.back().first;
          m_state.CurY = all.back().second;
          if (m_inPath) {
            // Continues the open figure without repeating its last point; going through Figures
            // would start a separate one and split the outline.
            if (m_path.empty() || m_path.back().Closed) m_path.push_back(TPathFigure{{figure[0]}, false});
            m_path.back().Points.insert(m_path.back().Points.end(), figure.begin() + 1, figure.end());
            break;
          }
        }
        Figures({figure}, false, false);
      }
      break;
    }
    case 7: case 90: case 8: case 91: {
      const bool small = type >= 90;
      const uint32_t polygons = r.U32(24);
      const uint32_t total = r.U32(28);
      // The table of counts is checked before the points, since their position depends on how many
      // polygons there are.
      if (!r.Ok() || polygons == 0 || polygons > record.size() / 4 || !r.Has(32, size_t{polygons} * 4)) break;
      std::vector<std::pair<double, double>> pts;
      if (!readPoints(32 + size_t{polygons} * 4, total, small, pts)) break;
      std::vector<std::vector<TWPPoint>> figures;
      size_t next = 0;
      for (uint32_t i = 0; i < polygons; ++i) {
        const uint32_t count = r.U32(32 + size_t{i} * 4);
        // Compared with what remains rather than adding to next, so that a huge count cannot wrap
        // round.
        if (count > pts.size() - next) break;
        std::vector<TWPPoint> figure;
        for (uint32_t k = 0; k < count; ++k) figure.push_back(Map(pts[next + k].first, pts[next + k].second));
        next += count;
        if (figure.size() >= 2) figures.push_back(std::move(figure));
      }
      Figures(std::move(figures), type == 8 || type == 91, true);
      break;
    }
    case 9:
      // A zero extent would flatten the picture, so the previous one is kept.
      if (r.I32(8) != 0 && r.I32(12) != 0) {
        m_state.WinExtX = r.I32(8);
        m_state.WinExtY = r.I32(12);
      }
      break;
    case 10: m_state.WinOrgX = r.I32(8); m_state.WinOrgY = r.I32(12); break;
    case 11:
      if (r.I32(8) != 0 && r.I32(12) != 0) {
        m_state.VpExtX = r.I32(8);
        m_state.VpExtY = r.I32(12);
      }
      break;
    case 12: m_state.VpOrgX = r.I32(8); m_state.VpOrgY = r.I32(12); break;
    case 17: m_state.MapMode = static_cast<int>(r.U32(8)); break;
    case 19: m_state.Winding = r.U32(8) == 2; break;
    case 22: m_state.TextAlign = static_cast<int>(r.U32(8)); break;
    case 24: m_state.TextColor = r.U32(8) & 0xFFFFFF; break;
    case 25: m_state.BkColor = r.U32(8) & 0xFFFFFF; break;
    case 27: MoveTo(r.I32(8), r.I32(12)); break;
    case 54:
      if (r.Has(8, 8)) LineTo(r.I32(8), r.I32(12));
      break;
    case 33: Save(); break;
    case 34: Restore(r.I32(8)); break;
    case 35:
    case 36: {
      TXForm x;
      x.M11 = r.F32(8);
      x.M12 = r.F32(12);
      x.M21 = r.F32(16);
      x.M22 = r.F32(20);
      x.Dx = r.F32(24);
      x.Dy = r.F32(28);
      // A short record leaves the world transform as it was instead of applying one half filled
      // with zeros.
      if (!r.Ok()) break;
      if (type == 35) {
        m_state.World = x;
        break;
      }
      switch (r.U32(32)) {
        case 1: m_state.World = TXForm{}; break;
        // Mode 2 applies the new transform before the existing one, mode 3 after it. Exchanging
        // them would, for instance, scale a shift that should stay as it is.
        case 2: m_state.World = x.Then(m_state.World); break;
        case 3: m_state.World = m_state.World.Then(x); break;
        case 4: m_state.World = x; break;
        default: break;
      }
      break;
    }
    case 37: {
      const uint32_t index = r.U32(8);
      if (!r.Ok()) break;
      // The top bit separates stock objects from the picture's own table, so it must be tested
      // before the index is used.
      if ((index & 0x80000000u) != 0) SelectStock(index);
      else if (index < m_objects.size()) Select(m_objects[index]);
      break;
    }
    case 38: {
      TObject object;
      object.Kind = TObjectKind::Pen;
      object.Pen.Style = static_cast<int>(r.U32(12));
      object.Pen.Width = r.I32(16);
      object.Pen.Color = r.U32(24) & 0xFFFFFF;
      if (r.Ok()) SetEmfObject(r.U32(8), object);
      break;
    }
    case 95: {
      TObject object;
      object.Kind = TObjectKind::Pen;
      // Only the dash pattern is kept from the style word, and the width is limited to its low 16
      // bits.
      object.Pen.Style = static_cast<int>(r.U32(28) & 0x0F);
      object.Pen.Width = r.U32(32) & 0xFFFF;
      object.Pen.Color = r.U32(40) & 0xFFFFFF;
      if (r.U32(36) == 1) object.Pen.Style = 5;  // hollow brush: no outline
      if (r.Ok()) SetEmfObject(r.U32(8), object);
      break;
    }
    case 39: {
      TObject object;
      object.Kind = TObjectKind::Brush;
      object.Brush.Null = r.U32(12) == 1;
      object.Brush.Color = r.U32(16) & 0xFFFFFF;
      if (r.Ok()) SetEmfObject(r.U32(8), object);
      break;
    }
    case 93:
    case 94: {
      TObject object;
      object.Kind = TObjectKind::Brush;
      object.Brush.Color = 0x808080;
      if (r.Ok()) SetEmfObject(r.U32(8), object);
      break;
    }
    case 49: {
      TObject object;
      object.Kind = TObjectKind::Other;
      // Keeps the slot taken, and selecting it changes nothing in the state.
      SetEmfObject(r.U32(8), object);
      break;
    }
    case 82: {
      TObject object;
      object.Kind = TObjectKind::Font;
      object.Font.Height = r.I32(12);
      object.Font.Escapement = r.I32(20);
      object.Font.Weight = r.I32(28);
      object.Font.Italic = r.U8(32) != 0;
      object.Font.Underline = r.U8(33) != 0;
      object.Font.StrikeOut = r.U8(34) != 0;
      std::u16string face;
      // The face name follows the five sizes and eight bytes of the logical font.
      for (size_t i = 0; i < 32 && r.Has(40 + 2 * i, 2); ++i) {
        const char16_t c = r.U16(40 + 2 * i);
        if (c == 0) break;
        face.push_back(c);
      }
      object.Font.Face = NarrowUtf8(face);
      if (r.Ok()) SetEmfObject(r.U32(8), object);
      break;
    }
    case 40: {
      const uint32_t index = r.U32(8);
      if (r.Ok() && index < m_objects.size()) m_objects[index] = TObject{};
      break;
    }
    case 42:
      if (r.Has(8, 16)) Ellipse(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
      break;
    case 43:
      if (r.Has(8, 16)) Rectangle(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
      break;
    case 44:
      if (r.Has(8, 24)) RoundRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28));
      break;
    case 45:
    case 46:
    case 47:
    case 55:
      // Arc, chord, pie, arc to: the rectangle, the start point, the end point.
      if (r.Has(8, 32)) {
        const int kind = type == 45 ? 0 : type == 46 ? 1 : type == 47 ? 2 : 3;
        Arc(kind, r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28), r.I32(32), r.I32(36));
      }
      break;
    case 41:
      // Angle arc: centre, radius, start and sweep angles.
      if (r.Has(8, 20)) AngleArc(r.I32(8), r.I32(12), r.U32(16), r.F32(20), r.F32(24));
      break;
    case 57: m_state.Clockwise = r.U32(8) == 2; break;
    case 56:
    case 92: {
      const bool small = type == 92;
      const uint32_t count = r.U32(24);
      std::vector<std::pair<double, double>> pts;
      if (!readPoints(28, count, small, pts)) break;
      // The type bytes follow the points directly: ten 16-bit points take 40 bytes, so the types
      // begin at byte 68.
      const size_t typesAt = 28 + size_t{count} * (small ? 4 : 8);
      if (!r.Has(typesAt, count)) break;
      PolyDraw(pts, r.Sub(typesAt, count));
      break;
    }
    // Beginning a path discards one that was recorded but not painted.
    case 59: m_inPath = true; m_path.clear(); break;
    case 60: m_inPath = false; break;
    case 61:
      // The closed mark makes the next line open a new figure, starting from the current position.
      if (!m_path.empty()) m_path.back().Closed = true;
      break;
    case 62: PaintPath(true, false); break;
    case 63: PaintPath(true, true); break;
    case 64: PaintPath(false, true); break;
    case 83:
    case 84: {
      const double x = r.I32(36), y = r.I32(40);
      const uint32_t count = r.U32(44);
      const uint32_t offString = r.U32(48);
      const int options = static_cast<int>(r.U32(52));
      const double rl = r.I32(56), rt = r.I32(60), rr = r.I32(64), rb = r.I32(68);
      const uint32_t offDx = r.U32(72);
      // The count is tested before any character is read, so an overlong text is left out
      // altogether rather than cut.
      if (!r.Ok() || count > static_cast<uint32_t>(m_limits.MaxTextLength)) break;
      std::u16string text;
      if (type == 84) {
        if (!r.Has(offString, size_t{count} * 2)) break;
        for (uint32_t i = 0; i < count; ++i) text.push_back(r.U16(offString + 2 * i));
      } else {
        if (!r.Has(offString, count)) break;
        text = Decode8Bit(r.Sub(offString, count));
      }
      std::vector<double> dx;
      // The offset counts from the start of the record, and 0 means there is no spacing array.
      if (offDx != 0 && r.Has(offDx, size_t{count} * 4)) {
        for (uint32_t i = 0; i < count; ++i) dx.push_back(r.I32(offDx + 4 * i));
      }
      // An empty or reversed rectangle counts as none, so it neither fills nor clips the text
      // away.
      const bool hasRect = (options & 6) != 0 && rr > rl && rb > rt;
      Text(x, y, text, dx, hasRect, rl, rt, rr, rb, options);
      break;
    }
    case 76:
    case 77: {
      // Block transfers: with a source bitmap it is drawn like a DIB; without one the raster operation
      // fills the destination (pattern: the brush; whiteness; blackness).
      const double xDest = r.I32(24), yDest = r.I32(28), wDest = r.I32(32), hDest = r.I32(36);
      const uint32_t rop = r.U32(40);
      const int xSrc = r.I32(44), ySrc = r.I32(48);
      const uint32_t offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
      // Record 76 has no source size of its own, so the destination's is used and the bitmap is
      // taken to be unscaled.
      const int wSrc = type == 77 ? r.I32(100) : static_cast<int>(wDest);
      const int hSrc = type == 77 ? r.I32(104) : static_cast<int>(hDest);
      if (!r.Ok()) break;
      if (cbBmi == 0) {
        uint32_t color = 0;
        // With a null brush the pattern case falls through to the last test and leaves, so nothing
        // is painted. Black needs no assignment, being the initial colour.
        if (rop == 0x00F00021 && !m_state.Brush.Null) color = m_state.Brush.Color;
        else if (rop == 0x00FF0062) color = 0xFFFFFF;
        else if (rop != 0x00000042) break;
        m_canvas.FillRect(MapRect(xDest, yDest, xDest + wDest, yDest + hDest), color);
        Drew();
        break;
      }
      if (cbBmi < 12 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) break;
      // Header and pixel data may lie anywhere in the record and are joined here, since ReadDib
      // takes one continuous block.
      std::vector<uint8_t> dib(record.begin() + offBmi, record.begin() + offBmi + cbBmi);
      dib.insert(dib.end(), record.begin() + offBits, record.begin() + offBits + cbBits);
      StretchDib(xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, dib);
      break;
    }
    case 81: {
      const double xDest = r.I32(24), yDest = r.I32(28);
      const int xSrc = r.I32(32), ySrc = r.I32(36), wSrc = r.I32(40), hSrc = r.I32(44);
      const uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
      const double wDest = r.I32(72), hDest = r.I32(76);
      if (!r.Ok() || cbBmi < 12 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) break;
      // Header and pixels stand apart in the record; the bitmap reader wants them together.
      std::vector<uint8_t> dib(record.begin() + offBmi, record.begin() + offBmi + cbBmi);
      dib.insert(dib.end(), record.begin() + offBits, record.begin() + offBits + cbBits);
      StretchDib(xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, dib);
      break;
    }
    default: break;
  }
  return !m_stopped;
}

}  // namespace

// PlayMetafile does not call this; it reports failure through Ok and leaves the canvas to its
// caller.
void PaintMetafilePlaceholder(IWPCanvas& canvas, const TWPRect& target) {
  canvas.DrawRect(target, kMetafilePlaceholderColor, 0, TWPPenStyle::Solid);
}

// Runs in two passes: the first walks all records without drawing and gathers the info, the second
// plays them. A result with Ok false comes back for an empty target, malformed data, no drawing
// records or no usable frame.
TWPMetafilePlayResult PlayMetafile(std::span<const uint8_t> data, IWPCanvas& canvas, IWPPlatform* platform,
                                   const TWPRect& target, const TWPMetafileLimits& limits) {
  TWPMetafilePlayResult failed;
  if (target.Width() <= 0 || target.Height() <= 0) return failed;
  const bool enhanced = IsEmfData(data);
  TWPMetafileInfo info;
  // The whole walk first: malformed data shows the placeholder rather than half a picture.
  if (enhanced ? !EnumerateEmfRecords(data, nullptr, &info) : !EnumerateWmfRecords(data, nullptr, &info)) {
    return failed;
  }
  if (!info.HasDrawingRecords) return failed;
  TPlayer player(canvas, platform, target, limits, enhanced);
  TRecordBytes head(data);
  // From here on each way out has to restore the clip, the early return for a missing frame
  // included.
  canvas.SetClip(target);
  if (enhanced) {
    const double devX = head.I32(72), devY = head.I32(76), mmX = head.I32(80), mmY = head.I32(84);
    const double fl = head.I32(24), ft = head.I32(28), fr = head.I32(32), fb = head.I32(36);
    // With 1000 device units over 250 mm there are 4 a millimetre, so a frame from 0 to 9999
    // hundredths ends at 10000 * 1000 / 25000 = 400. A size of 0 or less skips this and leaves the
    // frame invalid for the next step.
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
      player.SetDeviceUnitsPerMillimetre(devX / mmX, devY / mmY);
      // The frame is in hundredths of a millimetre, inclusive.
      player.SetFrame(fl * devX / (mmX * 100), ft * devY / (mmY * 100), (fr + 1) * devX / (mmX * 100),
                      (fb + 1) * devY / (mmY * 100));
    }
    if (!player.FrameValid()) {
      // The second choice is the bounds in the header, which are in device units already; their
      // right and bottom are inclusive, hence the added 1.
      player.SetFrame(head.I32(8), head.I32(12), head.I32(16) + 1.0, head.I32(20) + 1.0);
    }
    if (!player.FrameValid()) {
      canvas.RestoreClip();
      return failed;
    }
    player.SetObjectCount(head.U16(56));
    EnumerateEmfRecords(data, [&](uint32_t type, std::span<const uint8_t> record) { return player.PlayEmf(type, record); });
  } else {
    size_t headerAt = 0;
    if (IsPlaceableWmf(data)) {
      player.SetFrame(head.I16(6), head.I16(8), head.I16(10), head.I16(12));
      // The placeable header takes 22 bytes in front of the standard one, so the object count is
      // read at byte 32 instead of 10.
      headerAt = 22;
    }
    // Without a frame of its own, one logical unit is one target unit until a window is set.
    if (!player.FrameValid()) player.SetFrame(0, 0, target.Width(), target.Height());
    player.SetObjectCount(head.U16(headerAt + 10));
    EnumerateWmfRecords(data, [&](uint16_t function, std::span<const uint8_t> params) {
      return player.PlayWmf(function, params);
    });
  }
  canvas.RestoreClip();
  TWPMetafilePlayResult result = player.Result();
  // Having drawing records is not enough: if none of them could be drawn, such as text without a
  // platform, the picture counts as failed.
  result.Ok = result.DrawingRecords > 0;
  return result;
}

}  // namespace zant
