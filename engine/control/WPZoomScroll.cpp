/*
 * Computes the next zoom percentages and converts between desktop positions and scaled scroll bar
 * values, as plain arithmetic that keeps no state between calls.
 */
#include "WPZoomScroll.h"

#include <algorithm>
#include <cmath>

namespace zant {

namespace {

// 10 below 100 %, 20 up to 200 %, 50 above.
int ZoomStep(int zoom) {
  if (zoom < 100) return 10;
  if (zoom <= 200) return 20;
  return 50;
}

}  // namespace

int ZoomInStep(int zoom) {
  const int step = ZoomStep(zoom);
  // Takes the next multiple of the step; the extra 1 skips a multiple just one above, so 119 gives
  // 20 * (140 / 20) = 140, not 120.
  int result = step * ((step + zoom + 1) / step);
  if (result > 998) result = kMaxZoomPercent;
  return std::min(result, kMaxZoomPercent);
}

int ZoomOutStep(int zoom) {
  const int step = ZoomStep(zoom);
  int result = step * ((zoom - step) / step);
  if (result < 11) result = kMinZoomPercent;
  return result;
}

TWPScrollBarValues ScaleScrollBar(int extent, int visible, int position) {
  TWPScrollBarValues bar;
  bar.Scale = extent < 1 ? 1.0 : std::min(1.0, static_cast<double>(kScrollBarSteps) / extent);
  bar.Maximum = static_cast<int>(std::lround(extent * bar.Scale));
  bar.Page = static_cast<int>(visible * bar.Scale);
  bar.Position = static_cast<int>(position * bar.Scale);
  if (bar.Maximum < bar.Page) {
    bar.Maximum = 0;
    bar.Page = 0;
  }
  return bar;
}

int ScrollBarToPosition(const TWPScrollBarValues& bar, int value) {
  return bar.Scale > 0 ? static_cast<int>(std::lround(value / bar.Scale)) : value;
}

int ClampScroll(int requested, int extent, int visible, bool& clamped) {
  // The floor of 0 covers a view larger than the extent: std::clamp needs a lower bound that is
  // not above the upper one.
  const int limit = std::max(0, extent - visible);
  const int result = std::clamp(requested, 0, limit);
  clamped = result != requested;
  return result;
}

}  // namespace zant
