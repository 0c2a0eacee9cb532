// Values of a positioned paragraph (a frame): kept in the paragraph's box attributes.
#pragma once

namespace zant {

// WPAT_Box_HPositionMode: what WPAT_Box_XPos counts from. A paragraph with a horizontal or vertical mode
// is positioned; without one it flows with the text.
constexpr int kFrameHorzColumn = 1;
constexpr int kFrameHorzMargin = 2;
constexpr int kFrameHorzPage = 3;
// WPAT_Box_VPositionMode: what WPAT_Box_YPos counts from.
constexpr int kFrameVertParagraph = 1;
constexpr int kFrameVertMargin = 2;
constexpr int kFrameVertPage = 3;
// WPAT_Box_Align: horizontal alignment in the reference area instead of the offset.
constexpr int kFrameAlignLeft = 1;
constexpr int kFrameAlignCenter = 2;
constexpr int kFrameAlignRight = 3;
// WPAT_Box_NoWrapMode: no text beside the frame, only above and below it.
constexpr int kFrameNoTextBeside = 1;
// WPAT_Box_NoWrapMode: the text runs on through the frame (a box in front of or behind it).
constexpr int kFrameTextThrough = 2;
// WPAT_ParFlags bit: the paragraph is the text of a text box (a shape), not of the body's flow.
constexpr int kParFlagTextBox = 1024;
// Largest offset or size kept (twips, about 5.6 m: the signed 24 bits of an attribute slot).
constexpr int kFrameMaxTwips = 8000000;

}  // namespace zant
