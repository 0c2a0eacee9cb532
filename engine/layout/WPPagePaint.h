// Page content painting: headers, footers, body lines, paragraph and cell boxes, tab leaders and pictures
// of one paginated page, drawn through the platform canvas in the layout units of the page.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform.h"
#include "WPPagination.h"
#include "WPPaintImage.h"
#include "WPRTEPaint.h"

namespace zant {

struct TWPPagePaintOptions {
  uint32_t DefaultTextColor = 0;         // text without a colour of its own
  uint32_t ButtonShadowColor = 0xA0A0A0;  // outer strip of shadow borders
};

// Paints pages of a document that is laid out and paginated. Painting only reads the document and its
// layout: it never changes the text, marks the document modified or starts a layout.
class TWPPagePainter {
 public:
  TWPPagePainter(TWPRTFEngineBasis& engine, TWPPaginator& paginator) : m_engine(engine), m_paginator(paginator) {}

  TWPPagePaintOptions Options;

  // Paints the page content with the page's top left corner at originX, originY.
  void PaintPage(IWPCanvas& canvas, const TWPVirtPage& page, int originX = 0, int originY = 0);

 private:
  struct TAppearance;

  void PaintBlockAt(IWPCanvas& canvas, TWPRTFDataBlock& block, int left, int top);
  void PaintLines(IWPCanvas& canvas, const std::vector<TWPVirtLine>& lines, int ox, int oy);
  void PaintCellBoxes(IWPCanvas& canvas, const std::vector<TWPVirtLine>& lines, int ox, int oy);
  void PaintParagraphBox(IWPCanvas& canvas, const TWPVirtLine& record, int ox, int oy);
  void PaintLine(IWPCanvas& canvas, const TWPVirtLine& record, int ox, int oy);
  void PaintBorderSide(IWPCanvas& canvas, const TParagraph& paragraph, int side, const TWPRect& box);
  // Diagonal 0 runs from the top left to the bottom right corner of a cell, diagonal 1 from the top right.
  void PaintCellDiagonal(IWPCanvas& canvas, const TParagraph& cell, int diagonal, const TWPRect& box);
  void PaintUnderline(IWPCanvas& canvas, int mode, int x1, int x2, int base, uint32_t color);
  void PaintTabLeader(IWPCanvas& canvas, const TParagraph& paragraph, int tabIndex, const IWPFont& font, int x1,
                      int x2, int base, uint32_t textColor);
  TAppearance AppearanceOf(const TParagraph& paragraph, uint32_t attr);
  uint32_t ColorValue(int index, uint32_t fallback) const;
  int Unit() const;

  TWPRTFEngineBasis& m_engine;
  TWPPaginator& m_paginator;
  TWPImagePainter m_images{&m_engine.Platform()};
};

// The character shown for a code in upper or lower case (0 keeps it): Latin, Greek and Cyrillic letters.
char16_t ToUpperDisplay(char16_t ch);
char16_t ToLowerDisplay(char16_t ch);

}  // namespace zant
