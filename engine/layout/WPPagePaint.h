// Page content painting: headers, footers, body lines, paragraph and cell boxes, tab leaders and pictures
// of one paginated page, drawn through the platform canvas in the layout units of the page.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform.h"
#include "WPFieldResults.h"
#include "WPPagination.h"
#include "WPPaintImage.h"
#include "WPRTEPaint.h"

namespace zant {

class TWPRTFDataCursor;

// The editor's view options (bit n is member n); page content painting reads some of them.
struct TWPViewOptions {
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

// What output to a printer may leave out or number differently (bit n is member n of PaintModes).
enum TWPPaintMode : uint8_t {
  wppNoParLines = 0,                        // no paragraph or cell borders
  wppNoParShading = 1,                      // no paragraph or cell shading
  wppNoTextAtAll = 2,                       // no text
  wppNoImages = 3,                          // no pictures
  wppUsePrintPageNumberFromEnviroment = 4,  // page numbers count the pages of the print job
  wppNoWatermarks = 5,                      // no watermarks (documents carry none yet)
};

struct TWPPagePaintOptions {
  uint32_t DefaultTextColor = 0;         // text without a colour of its own
  uint32_t ButtonShadowColor = 0xA0A0A0;  // outer strip of shadow borders
  uint32_t ButtonFaceColor = 0xF0F0F0;    // grid lines of borderless cells
  uint32_t ViewOptions = 0;               // TWPViewOptions members
  bool Printing = false;   // painted for print, preview or export: no screen marks, slots as for printout
  bool Exporting = false;  // recorded for export: a hyphen at a line end is the character "-"
  bool HasFocus = false;   // the editor has the input focus
  const TWPRTFDataBlock* EditedBlock = nullptr;  // the block being edited; others are greyed while focused
  const TWPRTFDataCursor* Selection = nullptr;   // whose selection is shown; none when null
  const TWPTextObj* HotObject = nullptr;         // the text object under the mouse pointer
  uint32_t SelectionColor = 0xD77800;            // fill of selected edit-field boxes (system highlight)
  uint32_t PaintModes = 0;                       // TWPPaintMode members
  int PrintPageNumber = 0;                       // 1-based place of the page in its print job; 0: none

  bool HasView(int member) const { return (ViewOptions >> member) & 1u; }
  bool HasMode(TWPPaintMode mode) const { return (PaintModes >> mode) & 1u; }
};

// An embedded object that paints its own box on a line (form controls and the like): the box is filled
// with the background first, the object paints into it, then its display text is drawn right-aligned.
class IWPObjectPaint {
 public:
  virtual ~IWPObjectPaint() = default;
  // box and base in the canvas units; selected when the object lies in the shown selection.
  virtual void PaintObjectBox(IWPCanvas& canvas, TWPTextObj& object, const TWPRect& box, int base, bool selected) = 0;
};

// The paint callback an object carries through its embedded object; null when it has none.
IWPObjectPaint* ObjectPaintOf(const TWPTextObj& object);

// Paints pages of a document that is laid out and paginated. Painting only reads the document and its
// layout: it never changes the text, marks the document modified or starts a layout.
class TWPPagePainter {
 public:
  TWPPagePainter(TWPRTFEngineBasis& engine, TWPPaginator& paginator) : m_engine(engine), m_paginator(paginator) {}

  TWPPagePaintOptions Options;

  // Paints the page content with the page's top left corner at originX, originY.
  void PaintPage(IWPCanvas& canvas, const TWPVirtPage& page, int originX = 0, int originY = 0);

  // The text object display that gives fields their results on each page; not owned.
  void SetFieldResults(TWPFieldResults* fields) { m_fields = fields; }
  // Index of the page in the display list, handed to page-number events.
  void SetPaintPageNr(int index) { m_paintPageNr = index; }

 private:
  struct TAppearance;

  void PaintBlockAt(IWPCanvas& canvas, TWPRTFDataBlock& block, int left, int top);
  void PaintLines(IWPCanvas& canvas, const std::vector<TWPVirtLine>& lines, int ox, int oy);
  void PaintCellBoxes(IWPCanvas& canvas, const std::vector<TWPVirtLine>& lines, int ox, int oy);
  void PaintParagraphBox(IWPCanvas& canvas, const TWPVirtLine& record, int ox, int oy);
  void PaintLine(IWPCanvas& canvas, const TWPVirtLine& record, int ox, int oy);
  void PaintBorderSide(IWPCanvas& canvas, const TParagraph& paragraph, int side, const TWPRect& box);
  // fontSize (1/100 pt) makes the solid underline of large fonts thicker.
  void PaintUnderline(IWPCanvas& canvas, int mode, int x1, int x2, int base, uint32_t color, int fontSize = 0);
  // Diagonal 0 runs from the top left to the bottom right corner of a cell, diagonal 1 from the top right.
  void PaintCellDiagonal(IWPCanvas& canvas, const TParagraph& cell, int diagonal, const TWPRect& box);
  void PaintTabLeader(IWPCanvas& canvas, const TParagraph& paragraph, int tabIndex, const IWPFont& font, int x1,
                      int x2, int base, uint32_t textColor);
  TAppearance AppearanceOf(const TParagraph& paragraph, uint32_t attr);
  uint32_t ColorValue(int index, uint32_t fallback) const;
  int Unit() const;
  // Whether a band from top to bottom (canvas units) lies wholly outside what the canvas can still change.
  bool OutsideClip(int top, int bottom) const;

  // Display slots (bits 0..11) and hot text (bit 15) of the characters from..to of a paragraph.
  std::vector<uint16_t> DisplaySlots(const TParagraph& paragraph, int from, int to) const;
  TAppearance AppearanceOf(const TParagraph& paragraph, uint32_t attr, uint16_t slots);
  bool SelectionShown() const;
  bool CharSelected(const TParagraph& paragraph, int index) const;
  void PaintSelection(IWPCanvas& canvas, const TWPVirtLine& record, int ox, int oy);
  void PaintCellSelection(IWPCanvas& canvas, const std::vector<TWPVirtLine>& lines, int ox, int oy);
  void PaintLineMarks(IWPCanvas& canvas, const TWPVirtLine& record, int x, int top, int base, int ox);
  void PaintMisspellMarks(IWPCanvas& canvas, const TParagraph& paragraph, int from, int count, const int* advances,
                          int x, int base);
  void PaintBlankMarks(IWPCanvas& canvas, const TParagraph& paragraph, int from, int count, const int* advances,
                       int x, int base, const TAppearance& look);
  void PaintTabMark(IWPCanvas& canvas, int x1, int x2, int base, uint32_t color);
  void PaintPageMarks(IWPCanvas& canvas, const TWPVirtPage& page, int ox, int oy);
  // Whether the object at index paints its own box (an edit field or an object with a paint callback).
  bool PaintsOwnBox(const TParagraph& paragraph, int index) const;
  // Draws what a text object shows on its line; returns the end of its box (page numbers may widen it).
  bool CellSideHidden(const TParagraph& cell, int side) const;
  void PaintColumnLines(IWPCanvas& canvas, const TWPVirtPage& page, int originX, int originY);
  void PaintFootnotes(IWPCanvas& canvas, const TWPVirtPage& page, int originX, int originY);
  void PaintFootnoteNumber(IWPCanvas& canvas, TWPRTFDataBlock& note, int left, int top);
  void PaintNumberLabel(IWPCanvas& canvas, const TParagraph& paragraph, const TWPParLayout& layout, int boxLeft,
                        int base);
  int PaintObjectText(IWPCanvas& canvas, TParagraph& paragraph, int index, const TAppearance& look, int x,
                      int right, int top, int bottom, int base);

  TWPRTFEngineBasis& m_engine;
  TWPPaginator& m_paginator;
  TWPFieldResults* m_fields = nullptr;
  TWPFieldPage m_fieldPage;
  int m_paintPageNr = -1;
  bool m_greyed = false;  // painting a block that is not being edited
  bool m_clipKnown = false;  // the page is painted into part of the canvas only: m_clip
  TWPRect m_clip;
  TWPImagePainter m_images{&m_engine.Platform()};
};

// The character shown for a code in upper or lower case (0 keeps it): Latin, Greek and Cyrillic letters.

}  // namespace zant
