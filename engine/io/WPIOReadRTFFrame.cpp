// RTF reader: positioned paragraphs (frames), kept in the paragraph's box attributes.
#include "WPFrameAttrs.h"
#include "WPIOReadRTFImpl.h"

namespace zant {

// Turns one frame keyword into box slots in the current group's paragraph attributes. SetParAttr
// overwrites a slot already present, so the last of several conflicting keywords wins.
void TWPRTFReader::TImpl::FrameProperty(uint32_t which, int32_t param) {
  TGroupState& state = State();
  // Limits both directions before anything is stored; the sign survives, so each case below
  // decides whether a negative value is acceptable.
  const int value = std::clamp(param, -kFrameMaxTwips, kFrameMaxTwips);
  // Any frame word makes the paragraph positioned: column and paragraph until the file says otherwise.
  if (!HasSlot(state.ParAttrs, WPAT_Box_HPositionMode)) SetParAttr(WPAT_Box_HPositionMode, kFrameHorzColumn);
  // Tested separately from the horizontal mode, so an earlier choice survives: after frVertPage, a
  // later frPosY finds the slot and stays relative to the page.
  if (!HasSlot(state.ParAttrs, WPAT_Box_VPositionMode)) SetParAttr(WPAT_Box_VPositionMode, kFrameVertParagraph);
  switch (which) {
    // A explicit offset cancels an earlier alignment: frAlignRight followed by frPosX leaves 0 in
    // the align slot.
    case frPosX: SetParAttr(WPAT_Box_XPos, value); SetParAttr(WPAT_Box_Align, 0); return;
    case frPosY: SetParAttr(WPAT_Box_YPos, value); return;
    case frWidth: SetParAttr(WPAT_BoxWidth, std::max(value, 0)); return;
    // Unlike the width, a negative height is stored with its sign.
    case frHeight: SetParAttr(WPAT_BoxHeight, value); return;
    case frHorzColumn: SetParAttr(WPAT_Box_HPositionMode, kFrameHorzColumn); return;
    case frHorzMargin: SetParAttr(WPAT_Box_HPositionMode, kFrameHorzMargin); return;
    case frHorzPage: SetParAttr(WPAT_Box_HPositionMode, kFrameHorzPage); return;
    case frVertParagraph: SetParAttr(WPAT_Box_VPositionMode, kFrameVertParagraph); return;
    case frVertMargin: SetParAttr(WPAT_Box_VPositionMode, kFrameVertMargin); return;
    case frVertPage: SetParAttr(WPAT_Box_VPositionMode, kFrameVertPage); return;
    case frAlignLeft: SetParAttr(WPAT_Box_Align, kFrameAlignLeft); return;
    case frAlignCenter: SetParAttr(WPAT_Box_Align, kFrameAlignCenter); return;
    case frAlignRight: SetParAttr(WPAT_Box_Align, kFrameAlignRight); return;
    case frNoWrap: SetParAttr(WPAT_Box_NoWrapMode, kFrameNoTextBeside); return;
    case frTextThrough: SetParAttr(WPAT_Box_NoWrapMode, kFrameTextThrough); return;
    // Negative distances become 0, so -120 is stored as 0.
    case frDistance: SetParAttr(WPAT_Box_TextDistanceX, std::max(value, 0)); return;
    default: return;
  }
}

}  // namespace zant
