// Results of line layout kept inside each paragraph (per-character metrics, line table, content widths),
// and the layout options of a document.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "WPCompactArray.h"
#include "WPParagraph.h"

namespace zant {

class IWPFont;

// Members of the document's FormatOptions that change line and table layout (bit n is member n).
enum TWPFormatOptions : uint8_t {
  wpUseHyphenation = 0,
  wpJustifySoftLinebreaks = 1,
  wpJustifyHardLinebreaks = 2,
  wpfDontTabToIndentFirst = 3,
  wpShowInvisibleText = 4,
  wpfAlwaysFormatWithScreenRes = 5,
  wpfXMLOutlineMode = 6,
  wpDisableAutosizeTables = 7,
  wpfDontBreakTables = 8,
  wpDontIgnoreSpacebeforeOnTopOfPage = 9,
};

// Members of FormatOptionsEx.
enum TWPFormatOptionsEx : uint8_t {
  wpfDisableJustifiedText = 0,
  wpfNoAutoDecTabInTable = 1,
  wpAllow_WPAT_NoWrap = 2,
  wpfIgnoreMinimumRowheight = 3,
  wpfIgnoreMaximumRowheight = 4,
  wpDontUseTablePadding = 5,
  wpDontUseRowPadding = 6,
  wpDontUseBorderPadding = 7,
  wpfKeepTablesInTextArea = 8,
  wpfIgnoreVertAlignment = 9,
};

// Measured metrics of one character, in layout units. A tab's advance on its line is its Lead alone.
struct TWPCharMetric {
  uint16_t Height = 0;  // height of the character's font, or of the object it carries
  uint16_t Width = 0;   // advance width
  uint16_t Ascent = 0;  // top of the character cell to the base line
  uint16_t Lead = 0;    // space placed before the character: tab gap, justification, alignment offset
};

enum TWPLineFlag : uint16_t {
  wplFirstLine = 1,
  wplLastLine = 2,
  wplSoftBreak = 4,   // ends in a soft line break (code 10)
  wplHyphenated = 8,  // broken at a hyphenation point: a hyphen is shown at its end
  wplJustified = 16,
  wplEmpty = 32,      // holds no character (empty paragraph, or after a final soft break)
  wplHasObject = 64,
};

// One laid-out line. First, Count, Page, Width, Height and Flags form the line table; the rest says where
// the line sits inside its paragraph, for pagination and painting.
struct TWPLine {
  int32_t First = 0;
  int32_t Count = 0;
  int16_t Page = 0;     // set by pagination: page number, 0-based from the last restart of numbering
  uint16_t Width = 0;   // usable width: from the line's start x to the right edge
  uint16_t Height = 0;  // after the line height rules
  uint16_t Flags = 0;
  int32_t X = 0;          // start of the line relative to the paragraph's text box (indents included)
  int32_t Base = 0;       // base line below the line's top
  int32_t TextWidth = 0;  // advance of the characters up to the last one above code 32
  int32_t Top = 0;        // top relative to the paragraph's top (space before and top inset included)
};

struct TWPInsets {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// A tab on a line: where it stops and how its gap is filled.
struct TWPTabPlacement {
  int32_t CharIndex = 0;
  int32_t StopX = 0;  // relative to the paragraph's text box
  uint8_t Kind = 0;   // 0 left, 1 right, 2 centre, 3 decimal; 255 no stop (own width)
  uint8_t Fill = 0;
  uint8_t FillColor = 0;
};

// The horizontal frame and vertical spacing of a paragraph, in layout units.
struct TWPParFrame {
  int Left = 0;   // left edge of the column or cell, in block coordinates
  int Width = 0;  // width of the column or cell
  int IndentLeft = 0;
  int IndentRight = 0;
  int IndentFirst = 0;
  int SpaceBefore = 0;
  int SpaceAfter = 0;
  int LineHeightPC = 0;  // percent; 0 when not set
  int SpaceBetween = 0;  // negative: exact line height; positive: minimum
  int Alignment = 0;
  bool InCell = false;
  bool Numbered = false;
  TWPInsets Insets;
};

// Room of a line beside floating pictures, in the paragraph's text box coordinates: the line starts at or
// right of Left, ends at or left of Right, and stands Down lower than it would otherwise.
struct TWPLineRoom {
  int Left = std::numeric_limits<int>::min();
  int Right = std::numeric_limits<int>::max();
  int Down = 0;
  bool IsFree() const { return Left == std::numeric_limits<int>::min() && Right == std::numeric_limits<int>::max() && Down == 0; }
  bool operator==(const TWPLineRoom&) const = default;
};

// The room a line was broken with, and what it was asked for: the line's top without Down (relative to the
// paragraph), the height and first-word width it needed, its own start and right edge.
struct TWPLineRoomUse {
  TWPLineRoom Room;
  int QueryHeight = 0;
  int Needed = 0;
  int LineX = 0;
  int LineRight = 0;
};

// The number or bullet in front of a numbered paragraph's first line, in layout units.
struct TWPNumberLabel {
  std::u16string Text;          // as shown (symbol codes already mapped)
  std::vector<int> Advances;
  std::shared_ptr<IWPFont> Font;
  int Width = 0;
  int X = 0;                    // start relative to the paragraph's text box
  int ColorIndex = -1;          // the numbering style's colour, -1 for the text's
};

// Everything layout keeps inside one paragraph. Created by the first measuring pass.
class TWPParLayout : public TWPParagraphLayoutData {
 public:
  // Members are ordered so that they pack without gaps; the arrays cost a pointer while empty.
  TWPCompactArray<TWPCharMetric> Chars;
  TWPCompactArray<TWPLine> Lines;
  TWPCompactArray<TWPTabPlacement> Tabs;
  // One entry per line when the lines were broken around floating pictures; empty otherwise.
  TWPCompactArray<TWPLineRoomUse> Rooms;
  std::unique_ptr<TWPNumberLabel> Number;  // null: no label
  uint64_t MeasureKey = 0;  // resolution and options the measurement was made with
  uint16_t EmptyHeight = 0;
  uint16_t EmptyAscent = 0;
  // One bit each, so that the flags fill the gap before the next int instead of a word of their own.
  bool LineHyphenated : 1 = false;
  bool OverlapsFloating : 1 = false;
  bool HasSuperSub : 1 = false;
  bool Measured : 1 = false;
  bool Positioned : 1 = false;  // a positioned paragraph (frame), as its last layout pass found
  int MinWidth = 0;      // widest unbreakable piece
  int NaturalWidth = 0;  // widest stretch between soft line breaks
  TWPParFrame Frame;
  int FrameWidthFormatted = -1;  // frame width the lines were made for
  int ColumnLeft = 0;            // tables: left edge of the column or cell they stand in
  int Top = 0;     // top of the paragraph in block coordinates
  int Height = 0;  // spaces, insets and lines of the paragraph itself (not its children)
  int VertOffset = 0;  // cells: how far the content was moved down by vertical alignment
  int ContentHeight = 0;  // cells and tables: height of the whole content
  // The paragraph as broken without pictures beside it: its height, line count and the bottom of its second
  // line, so that decisions made before placing it do not depend on where it stood last time.
  int NaturalHeight = 0;
  int NaturalLines = 0;
  int NaturalSecondBottom = 0;
};

static_assert(sizeof(TWPParLayout) <= 168, "every paragraph holds one: keep it packed");

inline TWPParLayout* ParLayout(const TParagraph& paragraph) {
  return static_cast<TWPParLayout*>(paragraph.LayoutData());
}

// Moves a laid-out paragraph and everything inside it down (or up) by delta.
inline void ShiftLayoutTops(TParagraph& paragraph, int delta) {
  if (TWPParLayout* layout = ParLayout(paragraph)) layout->Top += delta;
  for (TParagraph* child = paragraph.ChildPar(); child != nullptr; child = child->NextPar()) {
    ShiftLayoutTops(*child, delta);
  }
}

}  // namespace zant
