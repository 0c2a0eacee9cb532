// The editor's view options (bit n is member n), the edit box modes, and the bits of them that page
// arrangement reads. Page content painting reads the same bit numbers (TWPViewOptions).
#pragma once

#include <cstdint>

namespace zant {

struct TWPViewOption {
  enum : uint8_t {
    wpShowGridlines = 0,
    wpDisableHotStyles = 1,
    wpShowCR = 2,
    wpShowCRButNotInCells = 3,
    wpShowFF = 4,
    wpShowNL = 5,
    wpShowSPC = 6,
    wpShowHardSPC = 7,
    wpShowTAB = 8,
    wpShowParCalcNames = 9,
    wpShowParCalcCommands = 10,
    wpShowParNames = 11,
    wpNoEndOfDocumentLine = 12,
    wpHideSelection = 13,
    wpHideSelectionNonFocussed = 14,
    wpHideSelectionNonFocussedAndInactive = 15,
    wpTraditionalMisspellMarkers = 16,
    wpDisableMisspellMarkers = 17,
    wpShowPageNRinGap = 18,
    wpDrawFineUnderlines = 19,
    wpDontGrayHeaderFooterInLayout = 20,
    wpInfiniteTextArea = 21,
    wpDontPaintPageFrame = 22,
    wpCenterPaintPages = 23,
    wpUseOwnDoubleBuffer = 24,
    wpDrawPageMarginLines = 25,
    wpDontDrawSectionMarker = 26,
    wpDrawHeaderFooterLines = 27,
    wpDontDisplayScrollPageHint = 28,
    wpDontDrawObjectAnchors = 29,
  };
};

constexpr uint32_t ViewBit(int member) { return uint32_t{1} << member; }

// Edit box modes (bit n is member n).
struct TWPEditBoxMode {
  enum : uint8_t { wpemLimitTextWidth = 0, wpemLimitTextHeight = 1, wpemAutoSizeWidth = 2, wpemAutoSizeHeight = 3 };
};

// Which scroll bars are shown.
enum class TWPScrollBars : uint8_t { None, Horizontal, Vertical, Both };

// The editor's view options as page arrangement reads them.
uint32_t ArrangeViewBits(uint32_t viewOptions);

}  // namespace zant
