// Zoom steps and scroll arithmetic of the editor view, without Qt: the steps of zoom in and out, scroll
// positions clamped to the desktop, and scroll bars scaled so that a document of thousands of pages never
// needs more than a fixed number of steps.
#pragma once

namespace zant {

constexpr int kMinZoomPercent = 10;
constexpr int kMaxZoomPercent = 1000;
constexpr int kScrollBarSteps = 20000;
constexpr int kScrollLineStepY = 18;
constexpr int kScrollLineStepX = 72;

// The next zoom step up and down from a percentage.
int ZoomInStep(int zoom);
int ZoomOutStep(int zoom);

// One scroll bar's values after scaling.
struct TWPScrollBarValues {
  double Scale = 1.0;  // bar steps per desktop pixel
  int Maximum = 0;
  int Page = 0;
  int Position = 0;
};

// Scales the extent, the visible size and the position of a scroll bar to at most kScrollBarSteps steps.
TWPScrollBarValues ScaleScrollBar(int extent, int visible, int position);
// The desktop position a bar value stands for.
int ScrollBarToPosition(const TWPScrollBarValues& bar, int value);

// A scroll position limited to 0 .. extent - visible; clamped tells whether the request went past a limit.
int ClampScroll(int requested, int extent, int visible, bool& clamped);

}  // namespace zant
