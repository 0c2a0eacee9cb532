// Attribute codes read by layout, by their code numbers in the attribute code table.
#pragma once

namespace zant::layoutattr {

constexpr int kCharFont = 1;
constexpr int kCharCharset = 2;
constexpr int kCharFontSize = 3;
constexpr int kCharStyleMask = 6;
constexpr int kCharStyleON = 7;
constexpr int kCharSpacing = 10;
constexpr int kIndentLeft = 17;
constexpr int kIndentRight = 18;
constexpr int kIndentFirst = 19;
constexpr int kSpaceBefore = 20;
constexpr int kSpaceAfter = 21;
constexpr int kLineHeight = 22;
constexpr int kSpaceBetween = 23;
constexpr int kPaddingLeft = 24;
constexpr int kPaddingRight = 25;
constexpr int kPaddingTop = 26;
constexpr int kPaddingBottom = 27;
constexpr int kAlignment = 29;
constexpr int kVertAlignment = 30;
constexpr int kNumberStyle = 31;
constexpr int kNumberINDENT = 44;
constexpr int kBGColor = 50;
constexpr int kFGColor = 51;
constexpr int kShadingValue = 52;
constexpr int kShadingType = 53;
constexpr int kBorderTypeL = 60;
constexpr int kBorderWidthL = 66;
constexpr int kBorderType = 87;
constexpr int kBorderWidth = 88;
constexpr int kBorderFlags = 90;
constexpr int kPaddingAll = 91;
constexpr int kBoxWidth = 104;
constexpr int kBoxMinWidth = 106;
constexpr int kBoxMinHeight = 107;
constexpr int kBoxMaxWidth = 108;
constexpr int kBoxMaxHeight = 109;
constexpr int kBoxAlign = 118;
constexpr int kBoxWidthPC = 119;
constexpr int kBoxMarginLeft = 120;
constexpr int kBoxMarginRight = 121;
constexpr int kNoWrap = 125;
constexpr int kCOLWIDTH_PC = 175;
constexpr int kCOLWIDTH = 176;

// Working marks of layout in the paragraph state set.
constexpr int kStateNoHyphenation = 22;
constexpr int kStateFixedWidths = 20;

}  // namespace zant::layoutattr
