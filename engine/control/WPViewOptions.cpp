/*
 * Translates the editor's view option bits into the set page arrangement reads: four options are
 * carried over, each to the bit its target enum gives it, and the others are dropped.
 */
#include "WPViewOptions.h"

#include "WPPageArrange.h"

namespace zant {

uint32_t ArrangeViewBits(uint32_t viewOptions) {
  uint32_t bits = 0;
  const auto map = [&](int member, TWPArrangeViewOption option) {
    if ((viewOptions & ViewBit(member)) != 0) bits |= uint32_t{1} << option;
  };
  map(TWPViewOption::wpShowPageNRinGap, wpShowPageNRinGap);
  map(TWPViewOption::wpCenterPaintPages, wpCenterPaintPages);
  map(TWPViewOption::wpHideSelection, wpHideSelection);
  map(TWPViewOption::wpTraditionalMisspellMarkers, wpTraditionalMisspellMarkers);
  return bits;
}

}  // namespace zant
