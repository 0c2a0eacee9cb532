// Page arrangement: zoom for each automatic zoom and layout mode, dual pages, columns, gaps, centring, the
// painting order of a page, and page-number texts.
#include <gtest/gtest.h>

#include "WPDocument.h"
#include "WPFakePlatform.h"
#include "WPPageArrange.h"
#include "WPPagination.h"

namespace zant {
namespace {

// Letter pages at 96 pixels per inch: 816 x 1056 pixels with one-inch margins.
TWPDisplayPage LetterPage(int index) {
  // The pixel fields are filled in by hand and must agree with the twips: 12240 * 96 / 1440 = 816.
  // The text height of 500 is kept well below the page height, so that modes which cut a page down
  // to its text give visibly different rectangles.
  TWPDisplayPage page;
  page.PageIndex = index;
  page.WidthTwips = 12240;
  page.HeightTwips = 15840;
  page.Width = 816;
  page.Height = 1056;
  page.Left = page.Right = page.Top = page.Bottom = 96;
  page.TextHeight = 500;
  return page;
}

// Only sets the inputs, with page indexes counted from 1 and the window in pixels. Callers may
// still change fields afterwards, and must call ArrangePages before they read the zoom or the page
// rectangles.
TWPPageArrangement Arrangement(int pages, TWPLayoutMode mode, TWPAutoZoom zoom, int width, int height) {
  TWPPageArrangement arrangement;
  std::vector<TWPDisplayPage> list;
  for (int i = 1; i <= pages; ++i) list.push_back(LetterPage(i));
  arrangement.SetDisplayList(list);
  arrangement.LayoutMode = mode;
  arrangement.AutoZoom = zoom;
  arrangement.WindowWidth = width;
  arrangement.WindowHeight = height;
  return arrangement;
}

TEST(PageArrangement, ZoomFactorPerModeAndAutomaticZoom) {
  // Offsets and spacing of 72 twips are 5 pixels.
  struct Case {
    const char* Name;
    TWPLayoutMode Mode;
    TWPAutoZoom Zoom;
    int Zooming;
    int Width;
    int Height;
    double Expected;
  };
  // The expected factors take the 5 pixel offsets off the window first, as these do not scale:
  // page width gives 985 / 821, about 1.2. Dual page and thumbnail views compute a factor of their
  // own even with automatic zoom off, so their Zooming of 100 has no effect. For the dual page
  // limited by height, 490 / 1056 = 0.464 is below the 0.604 that the width allows. In the last
  // case the width left is negative, and the factor stops at 0.001.
  const std::vector<Case> cases = {
      {"page width", wplayFullLayout, wpAutoZoomWidth, 100, 1000, 800, (1000.0 - 15) / 821},
      {"full page in full layout", wplayFullLayout, wpAutoZoomFullPage, 100, 1000, 800, (800.0 - 10) / 1056},
      {"full page in page layout", wplayLayout, wpAutoZoomFullPage, 100, 1000, 800, (800.0 - 5) / (5 + 1056)},
      {"no automatic zoom", wplayLayout, wpAutoZoomOff, 150, 1000, 800, 1.5},
      {"zooming not positive", wplayLayout, wpAutoZoomOff, 0, 1000, 800, 1.0},
      {"dual page", wpDualPageView, wpAutoZoomOff, 100, 1000, 800, (1000.0 - 10 - 5) / 1632},
      {"dual page limited by height", wpDualPageView, wpAutoZoomFullPage, 100, 1000, 500, (500.0 - 10) / 1056},
      {"thumbnails", wpThumbNailView, wpAutoZoomOff, 100, 1000, 800, 96.0 / 816},
      {"thumbnails that do not fit", wpThumbNailView, wpAutoZoomOff, 100, 90, 800,
       std::min((90.0 - 5) / (5 + 816), (800.0 - 5) / (5 + 1056))},
      {"no room", wplayLayout, wpAutoZoomWidth, 100, 10, 800, 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPPageArrangement arrangement = Arrangement(2, c.Mode, c.Zoom, c.Width, c.Height);
    arrangement.Zooming = c.Zooming;
    arrangement.ArrangePages();
    EXPECT_NEAR(arrangement.Zoom(), c.Expected, 1e-9);
  }
}

TEST(PageArrangement, ZoomingOnlyMattersWithoutAutomaticZoom) {
  TWPPageArrangement arrangement = Arrangement(1, wplayLayout, wpAutoZoomOff, 1000, 800);
  int changes = 0;
  // Counts how often the factor really changes, not how often pages are arranged: four
  // ArrangePages calls below raise it twice.
  arrangement.OnChangeZooming = [&](double) { ++changes; };
  arrangement.Zooming = 50;
  arrangement.ArrangePages();
  EXPECT_EQ(arrangement.Pages()[0].Rect.Width(), 408);
  EXPECT_EQ(changes, 1);
  arrangement.AutoZoom = wpAutoZoomFullPage;
  arrangement.ArrangePages();
  const double zoom = arrangement.Zoom();
  // With a full-page fit the factor stays at 795 / 1061, so this 200 must change neither the zoom
  // nor the event count.
  arrangement.Zooming = 200;
  arrangement.ArrangePages();
  EXPECT_EQ(arrangement.Zoom(), zoom);
  EXPECT_EQ(changes, 2) << "the event is raised only when the factor changes";
}

TEST(PageArrangement, DualPagesStartOnTheRightAndPairUp) {
  TWPPageArrangement arrangement = Arrangement(4, wpDualPageView, wpAutoZoomOff, 1000, 800);
  arrangement.ArrangePages();
  const double z = arrangement.Zoom();
  // The page width is cut to whole pixels only after the offset is added: the zoom is 985 / 1632,
  // so 5 + 492.5 = 497.5 becomes 497, and the right-hand page starts at 502.
  const int step = static_cast<int>(5 + z * 816);
  const auto& pages = arrangement.Pages();
  EXPECT_EQ(pages[0].Rect.Left, 5 + step) << "the first page is a right-hand page";
  EXPECT_EQ(pages[1].Rect.Left, 5);
  EXPECT_EQ(pages[2].Rect.Left, 5 + step);
  EXPECT_EQ(pages[1].Rect.Top, pages[2].Rect.Top);
  EXPECT_GT(pages[1].Rect.Top, pages[0].Rect.Top);
  EXPECT_EQ(pages[3].Rect.Left, 5);

  // Without the empty left-hand place the first two pages share a row; before, page one stood
  // alone and pages two and three were the first pair.
  arrangement.DualPageStartsLeft = true;
  arrangement.ArrangePages();
  EXPECT_EQ(arrangement.Pages()[0].Rect.Left, 5);
  EXPECT_EQ(arrangement.Pages()[1].Rect.Top, arrangement.Pages()[0].Rect.Top);
}

TEST(PageArrangement, ColumnsOfPages) {
  TWPPageArrangement arrangement = Arrangement(3, wplayFullLayout, wpAutoZoomOff, 2000, 800);
  // At zoom 1 each column takes 816 + 5 pixels, so the second starts at 5 + 821 = 826. The third
  // page wraps to a new row at 1061 + 5 = 1066, and the desktop ends 5 pixels beyond the last
  // edges: 2122 + 5 and 1642 + 5.
  arrangement.PageColumns = 2;
  const int height = arrangement.ArrangePages();
  const auto& pages = arrangement.Pages();
  EXPECT_EQ(pages[0].Rect, (TWPRect{5, 5, 821, 1061}));
  EXPECT_EQ(pages[1].Rect, (TWPRect{826, 5, 1642, 1061}));
  EXPECT_EQ(pages[2].Rect, (TWPRect{5, 1066, 821, 2122}));
  EXPECT_EQ(height, 2127);
  EXPECT_EQ(arrangement.DesktopWidth(), 1647);

  // The column count now comes from the window width and overrides the PageColumns of 2 set above:
  // 2495 / 821 is 3 in whole columns.
  arrangement.AutoZoom = wpAutoZoomAdjustColumnCount;
  arrangement.WindowWidth = 2500;
  arrangement.ArrangePages();
  EXPECT_EQ(arrangement.ColumnCount(), 3) << "(2500 - 5) div (5 + 816)";

  arrangement.AutoZoom = wpAutoZoomAsManyAsPossibleInRow;
  // Two pages end at 1642, inside 1700, while a third would end at 2463.
  arrangement.WindowWidth = 1700;
  arrangement.ArrangePages();
  EXPECT_EQ(arrangement.Pages()[1].Rect.Top, 5);
  EXPECT_EQ(arrangement.Pages()[2].Rect.Left, 5) << "a third page does not fit in the row";
}

TEST(PageArrangement, GapsAndPageNumberRoom) {
  struct Case {
    const char* Name;
    TWPLayoutMode Mode;
    int YBetween;  // twips
    bool NumbersInGap;
    int Gap;  // pixels between the first two pages
  };
  // In page layout the gap follows YBetween: 72 twips are 4.8 pixels, rounded to 5, and 720 twips
  // are 48. In page gap mode the same 72 twips give 13, or 19 with numbers shown, so the two modes
  // cannot share an expected value.
  const std::vector<Case> cases = {
      {"page layout", wplayLayout, 72, false, 5},
      {"page number needs room", wplayLayout, 375, true, 22},
      {"large gap kept", wplayLayout, 720, true, 48},
      {"page gap mode", wplayPageGap, 72, false, 13},
      {"page gap with numbers", wplayPageGap, 72, true, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPPageArrangement arrangement = Arrangement(2, c.Mode, wpAutoZoomOff, 1000, 800);
    arrangement.YBetween = c.YBetween;
    arrangement.SetViewOption(wpShowPageNRinGap, c.NumbersInGap);
    arrangement.ArrangePages();
    const auto& pages = arrangement.Pages();
    // Measured from edge to edge, so the offset above the first page plays no part.
    EXPECT_EQ(pages[1].Rect.Top - pages[0].Rect.Bottom, c.Gap);
  }
}

TEST(PageArrangement, ExtentsAndOffsetsPerMode) {
  struct Case {
    const char* Name;
    TWPLayoutMode Mode;
    TWPRect First;
    TWPRect Second;
    int DesktopHeight;
  };
  // The first two modes drop the side margins (816 - 192 = 624 wide), and the first three use the
  // text height of 500 as the page height. Shrunken layout keeps the full width but drops the top
  // and bottom margins: 1056 - 192 = 864. Below the last page, normal and manual page breaks add
  // 40 and 45 pixels, the others 5.
  const std::vector<Case> cases = {
      {"normal", wplayNormal, {5, 0, 629, 500}, {5, 500, 629, 1000}, 1040},
      {"manual page breaks", wplayShowManualPageBreaks, {5, 5, 629, 505}, {5, 506, 629, 1006}, 1051},
      {"extended page gap", wplayExtendedPageGap, {5, 5, 821, 505}, {5, 518, 821, 1018}, 1023},
      {"shrunken", wplayShrunkenLayout, {5, 5, 821, 869}, {5, 874, 821, 1738}, 1743},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPPageArrangement arrangement = Arrangement(2, c.Mode, wpAutoZoomOff, 1000, 800);
    // This call has to come first, as it computes the rectangles compared below as well as
    // returning the desktop height.
    EXPECT_EQ(arrangement.ArrangePages(), c.DesktopHeight);
    EXPECT_EQ(arrangement.Pages()[0].Rect, c.First);
    EXPECT_EQ(arrangement.Pages()[1].Rect, c.Second);
  }
}

TEST(PageArrangement, CentredPages) {
  TWPPageArrangement arrangement = Arrangement(1, wplayLayout, wpAutoZoomOff, 1000, 800);
  // The width centred is the page plus its left offset, 816 + 5 = 821, so the page starts at 90;
  // centring the bare page would give 92.
  arrangement.SetViewOption(wpCenterPaintPages, true);
  arrangement.ArrangePages();
  EXPECT_EQ(arrangement.Pages()[0].Rect.Left, (1000 - 821) / 2 + 1) << "(1000 - 821) / 2 rounded";
}

TEST(PageArrangement, PaintsPagesInOrderWithFrameShadowAndLabel) {
  TWPPageArrangement arrangement = Arrangement(2, wplayLayout, wpAutoZoomOff, 1000, 800);
  arrangement.SetViewOption(wpShowPageNRinGap, true);
  arrangement.ArrangePages();
  TWPRecordingCanvas canvas;
  TWPFakePlatform platform;
  std::vector<std::string> stages;
  // With no scrolling, page one covers 5 to 1061 and runs past the 800 pixel window, so only its
  // stages are reported. Each entry reads page:stage@x,y.
  arrangement.PaintDesktop(canvas, platform, 1000, 800, 0, 0,
                           [&](IWPCanvas&, const TWPDisplayPage& page, TWPPageArrangement::TPaintStage stage, int x,
                               int y, double) {
                             stages.push_back(std::to_string(page.PageIndex) + ":" +
                                              std::to_string(static_cast<int>(stage)) + "@" + std::to_string(x) +
                                              "," + std::to_string(y));
                           });
  EXPECT_EQ(stages, (std::vector<std::string>{"1:0@5,5", "1:1@5,5", "1:2@5,5", "1:3@5,5", "1:4@5,5", "1:5@5,5"}))
      << "the second page lies below the visible area";
  const std::vector<std::string>& calls = canvas.Calls();
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(calls[0], "fill 0,0,1000,800 color 8421504");
  EXPECT_EQ(calls[1], "fill 5,5,821,1061 color 16777215");
  // The frame below is one pixel outside the page on every side, so it can only be drawn in full
  // once this clip has been restored.
  EXPECT_EQ(calls[2], "clip 5,5,821,1061");
  EXPECT_EQ(calls[3], "restore clip");
  EXPECT_EQ(calls[4], "rect 4,4,822,1062 color 0 width 1 style 0");

  TWPRecordingCanvas scrolled;
  // Scrolled by 700, the lower edge of page one moves to 361 and the gap beneath it comes into the
  // window, which brings its number label into view. No content callback is passed here.
  arrangement.PaintDesktop(scrolled, platform, 1000, 800, 0, 700);
  bool labelled = false;
  for (const std::string& call : scrolled.Calls()) labelled = labelled || call.find("'1' Tahoma") != std::string::npos;
  EXPECT_TRUE(labelled);
}

TEST(PageArrangement, DisplayListFromPagination) {
  TWPRTFDataCollection doc;
  TWPFakePlatform platform;
  TWPRTFEngineBasis engine(doc, platform);
  // At 1440 units per inch one layout unit is one twip, while the display list is in pixels at 96
  // per inch. This makes the conversions below easy to follow: 1880 / 15 = 125.3 gives 125, and
  // 1000 / 15 = 66.7 gives 67.
  engine.SetResolution(1440, 1440);
  TWPPaginator paginator(engine);
  doc.CheckHasBody()->FirstPar()->SetText(u"text", 0);
  paginator.Paginate(*doc.Body());
  TWPPageArrangement arrangement;
  // Needs the finished pagination. The entries point into the paginator's own pages, as the check
  // on Source shows, so the paginator has to outlive their use.
  EXPECT_EQ(arrangement.BuildDisplayList(paginator, *doc.Body()), 1);
  const TWPDisplayPage& page = arrangement.Pages()[0];
  EXPECT_EQ(page.Width, 816);
  EXPECT_EQ(page.Height, 1056);
  EXPECT_EQ(page.Left, 125) << "1880 twips";
  EXPECT_EQ(page.TextHeight, 67) << "one line of the fake font, 1000 twips";
  EXPECT_EQ(page.Source, &paginator.Pages(*doc.Body()).Page(0));
}

TEST(PageNumberText, FormsOfPageNumbers) {
  struct Case {
    const char* Name;
    int Number;
    int Mode;
    const char* Command;
    const char* Expected;
  };
  // Mode 0 leaves the form to the command, whose own spelling picks upper or lower case; modes 1
  // to 3 win over the command, as in the last three cases. Letters run a to z, then aa to zz,
  // which ends at 26 + 26 * 26 = 702, so 703 starts again at a.
  const std::vector<Case> cases = {
      {"upper roman command", 4, 0, "PAGE \\* ROMAN", "IV"},
      {"lower roman command", 1994, 0, "PAGE \\* roman", "mcmxciv"},
      {"arabic dash", 4, 0, "PAGE \\* ArabicDash", "- 4 -"},
      {"letters", 27, 0, "PAGE \\* alphabetic", "aa"},
      {"letters to az", 52, 0, "PAGE \\* alphabetic", "az"},
      {"letters to zz", 702, 0, "PAGE \\* alphabetic", "zz"},
      {"letters start again", 703, 0, "PAGE \\* alphabetic", "a"},
      {"upper letters", 28, 0, "PAGE \\* ALPHABETIC", "AB"},
      {"decimal", 12, 0, "PAGE", "12"},
      {"section lower roman", 9, 2, "PAGE \\* ArabicDash", "ix"},
      {"section upper roman", 14, 3, "PAGE", "XIV"},
      {"section decimal", 5, 1, "PAGE \\* ROMAN", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FormatPageNumber(c.Number, c.Mode, c.Command), c.Expected);
  }
}

TEST(PageNumberText, SectionModeAndPageCountField) {
  TWPRTFDataCollection doc;
  TWPRTFSectionProps* section = doc.NewSection();
  section->SetSelect(wpsoPageNumbering);
  section->SetPageNumberingMode(2);
  EXPECT_EQ(PageNumberText(doc, 4, "PAGE", "PAGE", section->SectionID()), "iv");
  EXPECT_EQ(PageNumberText(doc, 4, "numpages", "NUMPAGES", section->SectionID()), "4")
      << "the page count takes the document's own form";
  // Taken before the lookup with the unknown id 999, which must fall back to plain decimal without
  // adding a section to the document.
  const int sections = doc.SectionCount();
  EXPECT_EQ(PageNumberText(doc, 4, "PAGE", "PAGE", 999), "4");
  EXPECT_EQ(doc.SectionCount(), sections) << "an unknown section is not created";
}

}  // namespace
}  // namespace zant
