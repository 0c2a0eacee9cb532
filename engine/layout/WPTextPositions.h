// Text positions on laid-out pages: the hit test from a point to a text position, the caret rectangle of a
// position, word-wise caret movement, and the line provider the cursor uses for line-wise movement.
#pragma once

#include <vector>

#include "Platform.h"
#include "WPCursor.h"
#include "WPPageArrange.h"
#include "WPPagination.h"
#include "WPRTEPaint.h"

namespace zant {

// Table border under a point, for dragging borders.
// wpLeftTableBorder is the table's outer left edge (BorderCell its row's first cell); wpCellSelectZone the
// strip just inside a cell's left edge, where a click selects the cell.
enum TWPTableBorderHit : int {
  wpNoBorder = 0,
  wpColumnBorder = 1,
  wpRowBorder = 2,
  wpLeftTableBorder = 3,
  wpCellSelectZone = 4
};

// What lies under a point of a page.
struct TWPPointPosition {
  TWPRTFDataBlock* Block = nullptr;
  TParagraph* Paragraph = nullptr;
  int CharIndex = 0;
  TWPTextObj* Object = nullptr;  // a placed picture under the point, or the selected object of a handle
  int SizingHandle = -1;         // 0 top left, then clockwise to 7 left; -1 none
  int TableBorder = wpNoBorder;
  TParagraph* BorderCell = nullptr;  // the cell whose right (left) edge or the row whose bottom edge is meant
  bool Exact = false;                // false when the point was only near a line
};

// The caret's place: the page and a rectangle in layout units relative to the page's top left corner.
struct TWPCaretPlace {
  int PageIndex = -1;
  TWPRect Rect;
  int Base = 0;  // base line
};

class TWPTextPositions {
 public:
  TWPTextPositions(TWPRTFEngineBasis& engine, TWPPaginator& paginator) : m_engine(engine), m_paginator(paginator) {}

  // The position under the point (layout units of the page, relative to its top left corner). Headers and
  // footers are searched instead of the body when inHeaderFooter is set; handles of selectedObject are
  // tested first. False when nothing on the page is near the point.
  bool PositionAtPoint(const TWPVirtPage& page, int x, int y, TWPPointPosition& result, bool inHeaderFooter = false,
                       const TWPTextObj* selectedObject = nullptr);
  // The same for a desktop point of a displayed page, shown at zoom with displayResolution pixels per inch.
  bool PositionAtDisplayPoint(const TWPDisplayPage& page, int desktopX, int desktopY, double zoom,
                              int displayResolution, TWPPointPosition& result, bool inHeaderFooter = false,
                              const TWPTextObj* selectedObject = nullptr);
  // Where the caret stands before the character at index; the line that ends there when atLineEnd is set.
  bool CaretPlace(TWPRTFDataBlock& block, const TParagraph& paragraph, int index, TWPCaretPlace& place,
                  bool atLineEnd = false);
  // The eight sizing handles of a rectangle.
  std::vector<TWPRect> SizingHandles(const TWPRect& rect) const;

 private:
  bool CharacterAt(const std::vector<TWPVirtLine>& lines, int x, int y, TWPPointPosition& result) const;
  bool TableBorderAt(const TWPVirtPage& page, int x, int y, TWPPointPosition& result) const;

  TWPRTFEngineBasis& m_engine;
  TWPPaginator& m_paginator;
  int m_lastCaretPage = 0;  // where the last caret was found
};

// Word boundaries shared with spelling: separators, and the separators that stop word-wise movement.
bool IsLayoutWordSeparator(char16_t ch);
bool IsWordStop(const TParagraph& paragraph, int index);
// Ctrl+Left and Ctrl+Right: move a position word-wise; false at the start or end of the text.
bool WordLeft(TWPPosition& position);
bool WordRight(TWPPosition& position);

// The cursor's view of the line layout: the lines of a paragraph and the advance of each character.
class TWPLayoutCursorLines : public IWPCursorLayout {
 public:
  std::vector<TWPLineSpan> LinesOf(TParagraph& paragraph) override;
  int CharWidth(TParagraph& paragraph, int index) override;
};

}  // namespace zant
