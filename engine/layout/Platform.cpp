// Fallbacks of the platform interface for canvases and platforms that do not draw figures or decode
// pictures themselves.
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zant {

// Supplies base-class drawing for a canvas that overrides nothing: DrawEllipse turns the rectangle
// into one closed polygon, and DrawPolygons turns that into a chain of DrawLine calls on the
// canvas itself. Fill settings have no effect on this path, and a pen style of None draws nothing.
void IWPCanvas::DrawPolygons(const std::vector<std::vector<TWPPoint>>& figures, bool closed,
                             const TWPShapeStyle& style) {
  if (style.PenStyle == TWPPenStyle::None) return;
  for (const std::vector<TWPPoint>& figure : figures) {
    for (size_t i = 1; i < figure.size(); ++i) {
      DrawLine(figure[i - 1].X, figure[i - 1].Y, figure[i].X, figure[i].Y, style.PenColor, style.PenWidth,
               style.PenStyle);
    }
    // Two points need no closing line, as it would retrace the one segment already drawn.
    if (closed && figure.size() > 2) {
      DrawLine(figure.back().X, figure.back().Y, figure.front().X, figure.front().Y, style.PenColor,
               style.PenWidth, style.PenStyle);
    }
  }
}

void IWPCanvas::DrawEllipse(const TWPRect& rect, const TWPShapeStyle& style) {
  DrawPolygons({EllipsePoints(rect)}, true, style);
}

bool IWPPlatform::DecodePicture(std::span<const uint8_t>, TWPCanvasBitmap&) { return false; }

std::vector<TWPPoint> EllipsePoints(const TWPRect& rect) {
  const double rx = rect.Width() / 2.0;
  const double ry = rect.Height() / 2.0;
  const double cx = rect.Left + rx;
  const double cy = rect.Top + ry;
  // About one point per 4 units of the circumference.
  const double around = 2 * std::numbers::pi * std::max(std::fabs(rx), std::fabs(ry));
  // The larger radius sets the count: a 100 by 50 rectangle gives 314 / 4, so 78 points. A radius
  // of 5 gives 7, raised to 8; an empty rectangle yields eight equal points.
  const int count = std::clamp(static_cast<int>(around / 4), 8, 256);
  std::vector<TWPPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    points.push_back(TWPPoint{static_cast<int>(std::lround(cx + rx * std::cos(a))),
                              static_cast<int>(std::lround(cy + ry * std::sin(a)))});
  }
  return points;
}

}  // namespace zant
