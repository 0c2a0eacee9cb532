// Frame values of positioned paragraphs.
#include "WPFrames.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPRTEPaint.h"

namespace zant {

// Reads the box attributes of a paragraph into a TWPFrame, limiting the measures to
// kFrameMaxTwips. Tables, nested paragraphs and those with both modes 0 come back with all other
// values at their defaults, so such frames compare equal.
TWPFrame FrameOf(const TWPRTFEngineBasis& engine, const TParagraph& paragraph) {
  TWPFrame frame;
  if (paragraph.IsTable() || paragraph.ParentPar() != nullptr) return frame;
  frame.HorzMode = engine.ParAttrDef(paragraph, WPAT_Box_HPositionMode, 0);
  frame.VertMode = engine.ParAttrDef(paragraph, WPAT_Box_VPositionMode, 0);
  if (!frame.Positioned()) return frame;
  frame.X = std::clamp(engine.ParAttrDef(paragraph, WPAT_Box_XPos, 0), -kFrameMaxTwips, kFrameMaxTwips);
  frame.Y = std::clamp(engine.ParAttrDef(paragraph, WPAT_Box_YPos, 0), -kFrameMaxTwips, kFrameMaxTwips);
  frame.Width = std::clamp(engine.ParAttrDef(paragraph, WPAT_BoxWidth, 0), 0, kFrameMaxTwips);
  // The sign is dropped: -600 gives 600. Clamping first keeps abs away from the lowest int, which
  // has no positive counterpart.
  frame.Height = std::abs(std::clamp(engine.ParAttrDef(paragraph, WPAT_BoxHeight, 0), -kFrameMaxTwips, kFrameMaxTwips));
  frame.Align = engine.ParAttrDef(paragraph, WPAT_Box_Align, 0);
  const int wrap = engine.ParAttrDef(paragraph, WPAT_Box_NoWrapMode, 0);
  frame.NoTextBeside = wrap == kFrameNoTextBeside;
  frame.TextThrough = wrap == kFrameTextThrough;
  return frame;
}

}  // namespace zant
