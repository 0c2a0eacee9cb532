// Page arrangement on the editor's desktop: the display list of pages, the zoom factor, the page rectangles
// for every layout mode, the painting order of a page with its frame and shadow, and page-number texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform.h"
#include "WPDocument.h"

namespace zant {

class TWPPaginator;
class TWPVirtPage;

enum TWPLayoutMode : uint8_t {
  wplayNormal,
  wpWordWrapView,
  wplayShowManualPageBreaks,
  wplayPageGap,
  wplayExtendedPageGap,
  wplayShrunkenLayout,
  wplayLayout,
  wplayFullLayout,
  wpDualPageView,
  wpThumbNailView,
};

enum TWPAutoZoom : uint8_t {
  wpAutoZoomOff,
  wpAutoZoomWidth,
  wpAutoZoomFullPage,
  wpAutoZoomAdjustColumnCount,
  wpAutoZoomAsManyAsPossibleInRow,
};

// The members of the editor's view options that page arrangement reads (bit n is member n).
enum TWPArrangeViewOption : uint8_t {
  wpShowPageNRinGap = 0,
  wpCenterPaintPages = 1,
  wpHideSelection = 2,
  wpTraditionalMisspellMarkers = 3,
};

// One displayed page. Sizes are twips and pixels at zoom 1; the rectangle is on the desktop.
struct TWPDisplayPage {
  int PageIndex = 0;  // 1-based; 0 for a page an event inserts
  int WidthTwips = 0, HeightTwips = 0, LeftTwips = 0, RightTwips = 0, TopTwips = 0, BottomTwips = 0;
  int Width = 0, Height = 0, Left = 0, Right = 0, Top = 0, Bottom = 0;
  int TextHeight = 0;  // pixels from the body top to the lowest line
  bool HideLeftRight = false;
  bool HideTopBottom = false;
  bool HeightFromText = false;
  uint32_t PaperColor = 0xFFFFFF;
  TWPRect Rect;
  int TextOffsetX = 0;  // desktop position of the page's top left corner before hidden margins
  int TextOffsetY = 0;
  // The laid-out page shown, with its lines, pictures, header and footer; null for entries given directly.
  const TWPVirtPage* Source = nullptr;
};

class TWPPageArrangement {
 public:
  // What draws a page's content, stage by stage, with the page's top left corner and zoom factor.
  enum class TPaintStage : uint8_t { HeaderFooter, PicturesBehind, BeforeLines, Lines, AfterLines, Pictures };
  using TPaintContent = std::function<void(IWPCanvas& canvas, const TWPDisplayPage& page, TPaintStage stage,
                                           int originX, int originY, double zoom)>;

  // Settings; lengths in twips, converted with the display resolution.
  TWPLayoutMode LayoutMode = wplayFullLayout;
  TWPAutoZoom AutoZoom = wpAutoZoomOff;
  int Zooming = 100;
  int XOffset = 72, YOffset = 72, XBetween = 72, YBetween = 72;
  int PageColumns = 1;
  int PageGapHeight = 200;
  int ThumbnailWidth = 1440, ThumbnailHeight = 2000;
  uint32_t ViewOptions = 0;
  bool DualPageStartsLeft = false;
  bool SinglePageDisplay = false;
  int CurrentPage = 0;  // 1-based page given a selection frame; 0 none
  int Resolution = 96;
  int WindowWidth = 800, WindowHeight = 600;
  uint32_t DesktopColor = 0x808080;
  uint32_t PageColor = 0xFFFFFF;
  uint32_t ButtonShadowColor = 0xA0A0A0;
  std::function<void(double zoom)> OnChangeZooming;
  std::function<bool(int pageNumber, std::string& text)> OnGetPageGapText;

  bool HasViewOption(TWPArrangeViewOption option) const { return (ViewOptions >> option) & 1u; }
  void SetViewOption(TWPArrangeViewOption option, bool on);

  // One entry per page of the body's page list (only the current page for a single-page display).
  int BuildDisplayList(TWPPaginator& paginator, TWPRTFDataBlock& body);
  // Entries given directly, for callers that have no page list.
  void SetDisplayList(std::vector<TWPDisplayPage> pages) { m_pages = std::move(pages); }
  // Computes the zoom factor and every page's rectangle; returns the desktop height.
  int ArrangePages();
  // Paints the part of the desktop that starts at scrollX, scrollY and is width x height pixels large.
  void PaintDesktop(IWPCanvas& canvas, IWPPlatform& platform, int width, int height, int scrollX, int scrollY,
                    const TPaintContent& content = {});

  double Zoom() const { return m_zoom; }
  int DesktopWidth() const { return m_desktopWidth; }
  int DesktopHeight() const { return m_desktopHeight; }
  int ColumnCount() const { return m_columns; }
  const std::vector<TWPDisplayPage>& Pages() const { return m_pages; }

  int Px(int twips) const;

 private:
  std::vector<TWPDisplayPage> m_pages;
  double m_zoom = 1.0;
  int m_columns = 1;
  int m_desktopWidth = 0;
  int m_desktopHeight = 0;
};

// A page number as a numbering mode shows it: 2 lower-case Roman, 3 upper-case Roman, 0 by the field's command,
// anything else decimal.
std::string FormatPageNumber(int number, int numberingMode, std::string_view command);
// The text a page-number field shows on a page of the given section; the page-count field ("NumPages") always
// takes its form from the document's own page setup.
std::string PageNumberText(TWPRTFDataCollection& document, int number, std::string_view fieldName,
                           std::string_view command, int sectionId);

}  // namespace zant
