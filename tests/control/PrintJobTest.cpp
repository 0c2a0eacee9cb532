// Print jobs over the fake printer: page order and ranges, nesting and recursion, paper matching,
// orientation, duplex and trays, the job title, and no printer installed.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "IoTestSupport.h"
#include "PrintTestSupport.h"
#include "PrintFakeBackend.h"
#include "WPPrintDialog.h"
#include "WPPrintJob.h"
#include "WPPrintSource.h"
#include "WPRTEDefs.h"

namespace zant {
namespace {

// Stands for an open upper end. The "all pages" case asks for 1 to kMax of a five-page document
// and expects exactly pages 1 to 5, so the job has to clip the range rather than count up to it.
constexpr int kMax = std::numeric_limits<int>::max();

// A document of pages with the given page size in twips (A4 portrait unless told otherwise); a page wider
// than high is a landscape page.
std::string PagesRtf(int pages, int width = 11906, int height = 16838) {
  // The closing brace of the RTF comes from the loop below, in the "\\par}" after the last page,
  // so pages must be at least 1. The sizes are in twips, 1440 to the inch: 11906 x 16838 is 210 x
  // 297 mm.
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\paperw" + std::to_string(width) + "\\paperh" +
                    std::to_string(height) + "\\f0\\fs24 ";
  for (int i = 1; i <= pages; ++i) rtf += "Page " + std::to_string(i) + (i < pages ? "\\page " : "\\par}");
  return rtf;
}

// Each test opens a document, sets up the job and reads the outcome from the fake's counters and
// records. The job is bound to Printer itself, so a test may reset or reconfigure the fake by
// assigning to it in place. Members go in reverse order, so the job is destroyed before the
// document and the printer.
class PrintJobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  // Replaces the document and the job together, so print parameters and handlers set on the former
  // job are gone and must be set after this call. Printer is not touched: its counters and
  // settings carry over until a test assigns a new fake. The return type is void because
  // ASSERT_TRUE needs it.
  void Open(const std::string& rtf) {
    auto document = std::make_unique<TWPRTFDataCollection>();
    ASSERT_TRUE(testing_io::Load(*document, rtf, "RTF"));
    m_doc = std::make_unique<TWPLaidOutDocument>(std::move(document), 600);
    // The pages have to exist before a test asks for PageCount() or prints.
    m_doc->Source().LayOut();
    m_job = std::make_unique<TWPPrintJob>(m_doc->Source(), Printer);
    // A fixed clock makes the fallback job title predictable: "Printing 12:00:00" in the title
    // test.
    m_job->CurrentTimeText = [] { return std::string("12:00:00"); };
  }

  TFakePrinterBackend Printer;
  std::unique_ptr<TWPLaidOutDocument> m_doc;
  std::unique_ptr<TWPPrintJob> m_job;
};

// BeginDoc gives the first sheet, so NewPage is expected only between pages. From 9 to 3 on five
// pages is clipped to 5, 4, 3: one begin, two new pages, one end, and a page counter of 3.
TEST_F(PrintJobTest, RangesPrintTheirPagesInOrderInOneJob) {
  struct TCase {
    const char* Name;
    int From, To;
    std::vector<int> Pages;
  } cases[] = {
      {"all pages", 1, kMax, {1, 2, 3, 4, 5}},
      {"backwards", 5, 2, {5, 4, 3, 2}},
      {"from 0 is from 1", 0, 2, {1, 2}},
      {"one page", 3, 3, {3}},
      {"backwards from past the end", 9, 3, {5, 4, 3}},
      {"backwards to 0 is to 1", 2, 0, {2, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Assigned in place, since the jobs refer to this object. It sets the counters and the
    // printed-page record back to empty, without which the expected values would add up over the
    // cases.
    Printer = TFakePrinterBackend();
    Open(PagesRtf(5));
    ASSERT_EQ(m_doc->Source().PageCount(), 5);
    EXPECT_TRUE(m_job->PrintPages(c.From, c.To));
    EXPECT_EQ(Printer.PrintedPages(), c.Pages);
    EXPECT_EQ(Printer.Begins, 1);
    EXPECT_EQ(Printer.Ends, 1);
    EXPECT_EQ(Printer.NewPages, static_cast<int>(c.Pages.size()) - 1);
    EXPECT_EQ(m_job->PageCounter(), static_cast<int>(c.Pages.size()));
    EXPECT_EQ(m_job->Nesting(), 0);
  }
}

// A list prints in the order it is written, not sorted: "1-2, 5;4" gives 1, 2, 5, 4, with comma
// and semicolon both separating entries. "4-" runs to the last page, and an empty list means the
// whole document, from which PageSides then picks the odd or even pages.
TEST_F(PrintJobTest, PageListsAndSidesPrintInOneJob) {
  struct TCase {
    const char* Name;
    std::string List;
    TWPPageSides Sides;
    std::vector<int> Pages;
  } cases[] = {
      {"list", "1-2, 5;4", wpsAll, {1, 2, 5, 4}},
      {"open range", "4-", wpsAll, {4, 5}},
      {"odd pages", "", wpsOdd, {1, 3, 5}},
      {"even pages", "", wpsEven, {2, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Printer = TFakePrinterBackend();
    Open(PagesRtf(5));
    // Set after Open(), which makes a new job with parameters of its own.
    m_job->PrintParameter().PageSides = c.Sides;
    EXPECT_TRUE(m_job->PrintPages(c.List));
    EXPECT_EQ(Printer.PrintedPages(), c.Pages);
    EXPECT_EQ(Printer.Begins, 1);
    EXPECT_EQ(Printer.Ends, 1);
    EXPECT_EQ(Printer.NewPages, static_cast<int>(c.Pages.size()) - 1);
  }
  Open(PagesRtf(2));
  EXPECT_FALSE(m_job->PrintPages(std::string("1-x")));
}

// The result of BeginPrintJob says whether this call started the printer job; false for the inner
// call is no failure, and its level still counts. That is why the first EndPrintJob returns false
// and leaves Ends at 0, and the second returns true and ends the job. Each PrintPages in between
// leaves the level as it found it.
TEST_F(PrintJobTest, JobsNestAndOnlyTheOutermostStartsAndEndsThePrinterJob) {
  Open(PagesRtf(3));
  EXPECT_TRUE(m_job->BeginPrintJob("Outer", 0));
  EXPECT_FALSE(m_job->BeginPrintJob("Inner", 0));
  EXPECT_TRUE(m_job->PrintPages(1, 1));
  EXPECT_TRUE(m_job->PrintPages(3, 3));
  EXPECT_FALSE(m_job->EndPrintJob());
  EXPECT_EQ(Printer.Ends, 0);
  EXPECT_TRUE(m_job->EndPrintJob());
  EXPECT_EQ(Printer.Begins, 1);
  EXPECT_EQ(Printer.Ends, 1);
  EXPECT_EQ(Printer.PrintedPages(), (std::vector<int>{1, 3}));
  EXPECT_EQ(Printer.NewPages, 1);  // the second range starts a new sheet, the first did not
  // The inner begin must not rename the job already running.
  EXPECT_EQ(Printer.JobTitle, "Outer");
  // An end without a begin ends nothing and stays at zero.
  EXPECT_TRUE(m_job->EndPrintJob());
  EXPECT_EQ(m_job->Nesting(), 0);
  EXPECT_EQ(Printer.Ends, 1);
}

// Two errors raised as exceptions: printing from inside a print run, and painting a page with no
// job open. After either, the same job object must be usable again, so the test goes on with it
// instead of opening a new one.
TEST_F(PrintJobTest, RecursionAndMissingCanvasRaiseAndEndTheJob) {
  Open(PagesRtf(3));
  // The setup handler runs inside PrintPages, so calling PrintPages from it re-enters the job. It
  // does so only when idle is false.
  m_job->OnSetupPrinterEvent = [](TWPPrintJob& job, const TWPPrintParameter&, uint32_t, const TWPVirtPage&, int,
                                  TWPPrinterDevMode&, bool idle, IWPPrinterBackend&) {
    if (!idle) job.PrintPages(1, 1);
  };
  try {
    m_job->PrintPages(1, 3);
    FAIL() << "no error raised";
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "Illegal Recursion in PrintPages()!");
  }
  // The exception leaves PrintPages midway, yet the nesting level must be back at 0 and a begun
  // printer job must have been ended. Otherwise the next job would count as nested and never start
  // the printer.
  EXPECT_EQ(m_job->Nesting(), 0);
  EXPECT_EQ(Printer.Begins, Printer.Ends);
  // The handler has to go first, or the next print would recurse again and hide whether the flag
  // was cleared.
  m_job->OnSetupPrinterEvent = nullptr;
  EXPECT_TRUE(m_job->PrintPages(1, 3));  // the recursion flag was cleared
  // The canvas is the fake's painter, which exists only between BeginDoc and EndDoc. The
  // PrintPages above has ended its job, so a single PrintPage finds no painter. The same call
  // works further down because a job is opened first.
  try {
    m_job->PrintPage(1, 0, 0, 0);
    FAIL() << "no error raised";
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "Canvas may not be nil!");
  }
  // Invalid page numbers print nothing and make the result false.
  ASSERT_TRUE(m_job->BeginPrintJob("", 0));
  // Page numbers count from 1 here, so 4 lies past the end of three pages and 0 lies before the
  // first. Both are refused by the result, not by an exception, and the job stays open for page 2.
  EXPECT_FALSE(m_job->PrintPage(4, 0, 0, 0));
  EXPECT_FALSE(m_job->PrintPage(0, 0, 0, 0));
  EXPECT_TRUE(m_job->PrintPage(2, 0, 0, 0));
  m_job->EndPrintJob();
}

// The document still loads and lays out; only the print calls refuse. An empty list would
// otherwise mean all pages, and EndPrintJob, which returns true for an end without a begin when a
// printer exists, returns false here.
TEST_F(PrintJobTest, WithoutPrinterEveryOperationReturnsFalse) {
  Printer.Installed = false;
  Open(PagesRtf(2));
  EXPECT_FALSE(m_job->BeginPrintJob("x", 0));
  EXPECT_FALSE(m_job->PrintPages(1, 2));
  EXPECT_FALSE(m_job->PrintPages(std::string()));
  EXPECT_FALSE(m_job->EndPrintJob());
  EXPECT_EQ(Printer.Begins, 0);
  EXPECT_TRUE(Printer.Printed.empty());
}

// Sizes are compared with some slack. A4 is about 11906 x 16838 twips, so 11960 x 16900 is off by
// 54 and 62 and still counts as A4. 12473 is 567 twips too wide, so it becomes a user-defined
// paper: 12473 * 254 / 1440 gives 2200 tenths of a millimetre. 23811 x 16838 is the listed A3 with
// its sides swapped, hence code 3 and landscape.
TEST_F(PrintJobTest, PaperIsMatchedWithinTheTolerances) {
  struct TCase {
    const char* Name;
    int Width, Height;
    int Code;
    int Orientation;
    int CustomWidth, CustomHeight;  // tenths of mm, for a user-defined paper
  } cases[] = {
      {"A4 within 1 twip", 11906, 16838, 1, wpoPortrait, 0, 0},
      {"Letter", 12240, 15840, 2, wpoPortrait, 0, 0},
      {"A4 within 89 twips", 11960, 16900, 1, wpoPortrait, 0, 0},
      {"1 cm wider than A4", 12473, 16838, kWPUserDefinedPaper, wpoPortrait, 2200, 2970},
      {"A3 landscape", 23811, 16838, 3, wpoLandscape, 0, 0},
      {"A4 landscape", 16838, 11906, 1, wpoLandscape, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Printer = TFakePrinterBackend();
    // A3 portrait differs from what each case expects, from "A3 landscape" in the orientation
    // alone, so no case can pass without AdaptPrinter changing something.
    Printer.Mode = {3, 2970, 4200};  // the printer starts on A3 portrait
    Open(PagesRtf(1, c.Width, c.Height));
    m_job->AdaptPrinter(0);
    EXPECT_EQ(Printer.Mode.PaperCode, c.Code);
    EXPECT_EQ(Printer.Mode.Orientation, c.Orientation);
    // A listed paper is known by its code, so the table's zeros for it are not compared. Only a
    // user-defined paper needs its size checked.
    if (c.Code == kWPUserDefinedPaper) {
      EXPECT_EQ(Printer.Mode.PaperWidthTenthMM, c.CustomWidth);
      EXPECT_EQ(Printer.Mode.PaperHeightTenthMM, c.CustomHeight);
    }
  }
}

TEST_F(PrintJobTest, PaperThatAlreadyFitsIsLeftAndUnreadableListsGiveUserPapers) {
  Open(PagesRtf(1));
  m_job->AdaptPrinter(0);
  EXPECT_TRUE(Printer.DevModesSet.empty());  // A4 on A4: nothing to change
  EXPECT_EQ(Printer.PaperReads, 1);
  // The second call has to answer from the list read by the first.
  m_job->AdaptPrinter(0);
  EXPECT_EQ(Printer.PaperReads, 1);  // the list is cached for the printer
  // A different printer name makes the cached list stale and causes a second read. That read
  // fails, and the fake then leaves the caller's list untouched, so the empty PaperList() below
  // shows that the former printer's papers were not kept.
  Printer.Name = "Other";
  Printer.PapersReadable = false;
  // Letter does not fit the A4 page, so the printer has to be changed. With no list to match
  // against, the page's own size, 2100 x 2970, is set as a user-defined paper.
  Printer.Mode = {2, 2159, 2794};
  m_job->AdaptPrinter(0);
  EXPECT_EQ(Printer.PaperReads, 2);
  EXPECT_TRUE(m_job->PaperList().empty());
  EXPECT_EQ(Printer.Mode.PaperCode, kWPUserDefinedPaper);
  EXPECT_EQ(Printer.Mode.PaperWidthTenthMM, 2100);
  EXPECT_EQ(Printer.Mode.PaperHeightTenthMM, 2970);
}

TEST_F(PrintJobTest, EveryPageGetsItsOwnPaperAndOrientation) {
  // Page 1 A4 portrait, page 2 A4 landscape (a section of its own), page 3 portrait again.
  Open("{\\rtf1\\ansi\\paperw11906\\paperh16838 One\\sect\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906 Two"
       "\\sect\\sectd\\pgwsxn11906\\pghsxn16838 Three\\par}");
  ASSERT_EQ(m_doc->Source().PageCount(), 3);
  // The fake copies its mode when a page starts, so each record holds what that page was printed
  // with, not what the printer was left with at the end.
  EXPECT_TRUE(m_job->PrintPages(1, 3));
  ASSERT_EQ(Printer.Printed.size(), 3u);
  EXPECT_EQ(Printer.Printed[0].Mode.Orientation, wpoPortrait);
  EXPECT_EQ(Printer.Printed[1].Mode.Orientation, wpoLandscape);
  EXPECT_EQ(Printer.Printed[2].Mode.Orientation, wpoPortrait);
  // Landscape A4 is the same paper turned, so the code stays 1 on page 2 as well.
  for (const auto& page : Printer.Printed) EXPECT_EQ(page.Mode.PaperCode, 1);
  // Unless the printer's defaults are to be kept.
  Printer = TFakePrinterBackend();
  // A landscape page on a printer set to portrait would normally need a change, so an empty
  // DevModesSet can only come from the option.
  Open(PagesRtf(1, 16838, 11906));
  m_job->PrintParameter().PrintOptions = wpDoNotChangePrinterDefaults;
  EXPECT_TRUE(m_job->PrintPages(1, 1));
  EXPECT_TRUE(Printer.DevModesSet.empty());
}

// The first-page tray serves the whole first sheet. In duplex that sheet carries pages 1 and 2, so
// the trays are 5, 5, 7, 7; on one side it carries page 1 only, giving 5, 7, 7, 7. Duplex asked of
// a printer that lacks it counts as simplex for the trays too. A first tray of 0 means none, and
// all pages come from the other.
TEST_F(PrintJobTest, DuplexAndTraysFollowTheSheets) {
  struct TCase {
    const char* Name;
    bool DuplexSupported;
    TWPDuplexMode Duplex;
    int First, All;
    int ExpectedDuplex;
    std::vector<int> Trays;
  } cases[] = {
      {"horizontal duplex: two pages on the first sheet", true, wpdHorizontal, 5, 7, wpdxHorizontal, {5, 5, 7, 7}},
      {"vertical duplex", true, wpdVertical, 5, 7, wpdxVertical, {5, 5, 7, 7}},
      {"no duplex support: one page on the first sheet", false, wpdHorizontal, 5, 7, wpdxSimplex, {5, 7, 7, 7}},
      {"simplex asked", true, wpdNone, 5, 7, wpdxSimplex, {5, 7, 7, 7}},
      {"no first tray: all pages from the other", true, wpdDontChangeDuplex, 0, 7, wpdxSimplex, {7, 7, 7, 7}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Printer = TFakePrinterBackend();
    Printer.Duplex = c.DuplexSupported;
    Open(PagesRtf(4));
    // A reference into the job's own parameters, so the changes take effect in the next print. It
    // must be taken after Open(), which replaces the job.
    TWPPrintParameter& p = m_job->PrintParameter();
    p.DuplexMode = c.Duplex;
    p.FirstPagePaperSource = c.First;
    p.AllPagePaperSource = c.All;
    EXPECT_TRUE(m_job->PrintPages(1, 4));
    // Fatal on a mismatch, because the loop below indexes Printed by the number of expected trays.
    ASSERT_EQ(Printer.Printed.size(), c.Trays.size());
    for (size_t i = 0; i < c.Trays.size(); ++i) {
      EXPECT_EQ(Printer.Printed[i].Mode.Tray, c.Trays[i]) << "page " << i + 1;
      EXPECT_EQ(Printer.Printed[i].Mode.Duplex, c.ExpectedDuplex) << "page " << i + 1;
    }
  }
}

// The time is the last resort, used when the caller, the parameters and the printer all have no
// title. A title already set on the printer is kept when nothing else is given.
TEST_F(PrintJobTest, JobTitleComesFromTheCallerTheParametersOrTheTime) {
  struct TCase {
    const char* Name;
    std::string Title, PrintTitle, PrinterTitle, Expected;
  } cases[] = {
      {"given title", "Report", "", "", "Report"},
      {"print title", "", "Letter", "", "Letter"},
      {"time", "", "", "", "Printing 12:00:00"},
      {"printer's own title kept", "", "", "Earlier", "Earlier"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Printer = TFakePrinterBackend();
    Printer.JobTitle = c.PrinterTitle;
    Open(PagesRtf(1));
    m_job->PrintParameter().PrintTitle = c.PrintTitle;
    // The title is settled when the job begins, so no page needs to be printed.
    ASSERT_TRUE(m_job->BeginPrintJob(c.Title, 0));
    m_job->EndPrintJob();
    EXPECT_EQ(Printer.JobTitle, c.Expected);
  }
}

// The dialog is a callback that fills in a choice and returns true to print. Collated copies are
// made by the job: two copies of pages 1 to 2 print 1, 2, 1, 2 with the printer's count at 1.
// Uncollated ones are left to the printer: the pages go out once and the count is 3. For all pages
// the From and To of 1 are ignored.
TEST_F(PrintJobTest, PrintDialogPrintsItsRangeCopiesAndSelection) {
  struct TCase {
    const char* Name;
    TWPPrintDialogChoice Choice;
    std::vector<int> Pages;
    int Copies;
    int Begins;
  } cases[] = {
      {"all pages", {TWPPrintDialogChoice::AllPages, 1, 1, 1, true}, {1, 2, 3}, 1, 1},
      {"from..to", {TWPPrintDialogChoice::PageRange, 2, 3, 1, true}, {2, 3}, 1, 1},
      {"collated copies: passes in one job", {TWPPrintDialogChoice::PageRange, 1, 2, 2, true}, {1, 2, 1, 2}, 1, 1},
      {"uncollated copies: the printer's count", {TWPPrintDialogChoice::PageRange, 1, 2, 3, false}, {1, 2}, 3, 1},
      {"selection: its own one-page document", {TWPPrintDialogChoice::Selection, 1, 1, 1, true}, {1}, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Printer = TFakePrinterBackend();
    Open(PagesRtf(3));
    TWPPrintDialogRequest offered;
    auto dialog = [&](const TWPPrintDialogRequest& request, TWPPrintDialogChoice& choice) {
      offered = request;
      choice = c.Choice;
      return true;
    };
    int selectionPages = 0;
    // Builds the document for the selection. The counter shows that it is asked for once when the
    // selection is chosen and not at all for the other ranges.
    auto selection = [&] {
      auto copy = std::make_unique<TWPRTFDataCollection>();
      EXPECT_TRUE(testing_io::Load(*copy, PagesRtf(1), "RTF"));
      ++selectionPages;
      return copy;
    };
    EXPECT_TRUE(ExecutePrintDialog(*m_job, Printer, dialog, selection));
    EXPECT_EQ(offered.MaxPage, 3);
    EXPECT_TRUE(offered.SelectionOffered);
    EXPECT_EQ(Printer.PrintedPages(), c.Pages);
    // For collated copies this must stay 1, or the printer would multiply the passes: two passes
    // of two copies would give four.
    EXPECT_EQ(Printer.Mode.Copies, c.Copies);
    EXPECT_EQ(Printer.Begins, c.Begins);
    EXPECT_EQ(Printer.Ends, c.Begins);
    EXPECT_EQ(selectionPages, c.Choice.Range == TWPPrintDialogChoice::Selection ? 1 : 0);
  }
  // Cancelled: nothing printed. Selection printing switched off: not offered.
  Printer = TFakePrinterBackend();
  Open(PagesRtf(2));
  m_job->PrintParameter().PrintOptions = wpDontAllowSelectionPrinting;
  // Starts as true, so the check below also fails if the dialog is never asked. A selection
  // callback is passed as well, so that the option alone explains why the selection is not
  // offered.
  bool offered = true;
  EXPECT_FALSE(ExecutePrintDialog(*m_job, Printer, [&](const TWPPrintDialogRequest& r, TWPPrintDialogChoice&) {
    offered = r.SelectionOffered;
    return false;
  }, [] { return std::make_unique<TWPRTFDataCollection>(); }));
  EXPECT_FALSE(offered);
  EXPECT_EQ(Printer.Begins, 0);
  Printer.Installed = false;
  // ADD_FAILURE records the failure without returning, which a lambda with a bool result needs;
  // FAIL() would not compile here.
  EXPECT_FALSE(ExecutePrintDialog(*m_job, Printer, [](const TWPPrintDialogRequest&, TWPPrintDialogChoice&) {
    ADD_FAILURE() << "no dialog without a printer";
    return true;
  }));
}

// After the dialog the document takes the printer's paper when it is that paper up to a twip, or when the
// printer was turned in the dialog; another paper of the same orientation is left as it is.
TEST_F(PrintJobTest, PrintDialogGivesTheDocumentThePrintersPaper) {
  struct TCase {
    const char* Name;
    int Width, Height;
    bool TurnPrinter;
    int ExpectedWidth, ExpectedHeight;
    bool ExpectedLandscape;
  } cases[] = {
      // At 1440 dpi the fake A4 paper is 11905 x 16837 twips.
      {"A4 up to a twip", 11906, 16838, false, 11905, 16837, false},
      {"Letter stays Letter", 12240, 15840, false, 12240, 15840, false},
      {"turned in the dialog", 11906, 16838, true, 16837, 11905, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Printer = TFakePrinterBackend();
    // At 1440 dpi a pixel is a twip, so the printer's size can be compared directly. The fake cuts
    // off fractions: 2100 * 1440 / 254 is 11905.5 and gives 11905, one less than the document's
    // 11906.
    Printer.Resolution = 1440;
    Open(PagesRtf(2, c.Width, c.Height));
    auto dialog = [&](const TWPPrintDialogRequest&, TWPPrintDialogChoice&) {
      // Turned while the dialog is open, as a user would do it. The fake then reports its long
      // side as the width, hence 16837 x 11905.
      if (c.TurnPrinter) Printer.Mode.Orientation = wpoLandscape;
      return true;
    };
    EXPECT_TRUE(ExecutePrintDialog(*m_job, Printer, dialog));
    const TTextHeader& header = m_doc->Document().Header();
    EXPECT_EQ(header.PageWidth(), c.ExpectedWidth);
    EXPECT_EQ(header.PageHeight(), c.ExpectedHeight);
    EXPECT_EQ(header.Landscape(), c.ExpectedLandscape);
    // Laid out again: the pages have the new size.
    EXPECT_EQ(m_doc->Source().Pages().Page(0).WidthTwips, c.ExpectedWidth);
  }
}

// Dark pixels of page 1 painted at 72 dpi with the print options.
int InkOfFirstPage(const TWPPrintSource& source, uint16_t options) {
  // Large enough for A4, which is about 595 x 842 pixels at 72 dpi.
  QImage image(600, 850, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TWPPagePaintOptions paint;
  paint.Printing = true;
  source.PaintPage(painter, 0, 72, 72, paint, options);
  // Painting has to be finished before the pixels are read.
  painter.end();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    // White is 255; the limit of 200 leaves out faint smoothed edges.
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
  }
  return ink;
}

TEST_F(PrintJobTest, PrintOptionsLeaveOutWhatTheyName) {
  // Text, a boxed paragraph with no text, and a shaded paragraph with no text.
  Open("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs48 "
       "Some text\\par\\pard\\box\\brdrs\\brdrw60 \\par\\pard\\cbpat1\\shading10000 \\par}");
  const TWPPrintSource& source = m_doc->Source();
  // The ink with nothing left out, against which each option is measured. The box and the shading
  // belong to paragraphs without text, so the three parts do not cover one another and each can
  // vanish on its own.
  const int all = InkOfFirstPage(source, 0);
  struct TCase {
    const char* Name;
    uint16_t Options;
  } cases[] = {{"no text", wpIgnoreText}, {"no borders", wpIgnoreBorders}, {"no shading", wpIgnoreShading}};
  uint16_t every = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_LT(InkOfFirstPage(source, c.Options), all);
    // Each option takes away only its own part: all but this one leaves ink.
    every |= c.Options;
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_GT(InkOfFirstPage(source, every & ~c.Options), 0);
  }
  // With all three left out the page is blank, so these options between them account for all the
  // ink on it.
  EXPECT_EQ(InkOfFirstPage(source, every), 0);
  // Pictures, watermarks and the print page number change nothing on a page without them.
  EXPECT_EQ(InkOfFirstPage(source, wpIgnoreGraphics | wpDontPrintWatermark | wpUsePrintPageNumber), all);
  // Print options and paint modes number their bits differently: a mode is a bit position, so each
  // option becomes 1 shifted by its mode.
  EXPECT_EQ(PaintModesForPrintOptions(wpIgnoreBorders | wpDontPrintWatermark),
            (1u << wppNoParLines) | (1u << wppNoWatermarks));
}

// The page-number field of each page shows its place in the print job with wpUsePrintPageNumber, else the
// page's own number.
TEST_F(PrintJobTest, PrintPageNumbersCountThePagesOfTheJob) {
  // Every field starts with the stored result 1, so a 3 or 4 found later must have come from
  // printing.
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 ";
  for (int i = 1; i <= 4; ++i) {
    rtf += "Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
    rtf += i < 4 ? "\\page " : "\\par}";
  }
  struct TCase {
    const char* Name;
    uint16_t Options;
    std::vector<std::string> Shown;  // by the fields of pages 3 and 4
  } cases[] = {{"the page's own number", 0, {"3", "4"}}, {"the place in the job", wpUsePrintPageNumber, {"1", "2"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Printer = TFakePrinterBackend();
    // The fake's A4 paper is then 165 x 233 pixels, inside its 200 x 280 picture.
    Printer.Resolution = 20;  // the whole page on the fake printer's small canvas
    Open(rtf);
    ASSERT_EQ(m_doc->Source().PageCount(), 4);
    m_job->PrintParameter().PrintOptions = c.Options;
    ASSERT_TRUE(m_job->PrintPages(3, 4));
    std::vector<std::string> shown;
    // Collects the text held by the page fields in document order, so entry i belongs to page i +
    // 1. Pages 1 and 2 were not printed, so only the last two entries are compared.
    for (TParagraph* p = m_doc->Document().Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      for (const auto& object : p->ObjectList()) {
        if (object->Name() == "PAGE") shown.push_back(object->Params());
      }
    }
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 2, shown.end()), c.Shown);
  }
}

// The job tells each page before it is printed and its end, so that a status display can follow it.
TEST_F(PrintJobTest, ProgressFollowsThePagesAndTheEndOfTheJob) {
  Open(PagesRtf(3));
  std::vector<std::pair<int, int>> told;
  m_job->OnPrintProgress = [&](int page, int count) { told.emplace_back(page, count); };
  ASSERT_TRUE(m_job->PrintPages(3, 1));
  // Each call gives the page and the page count, and 0, 0 marks the end. The count is that of the
  // document, not of the job: printing page 1 alone further down still reports 1 of 3.
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 3}, {2, 3}, {1, 3}, {0, 0}}));
  told.clear();
  // Nested jobs: one end.
  m_job->BeginPrintJob("outer", 0);
  m_job->PrintPages(1, 1);
  // No 0, 0 yet: the outer job is still open when PrintPages returns, so the end is told only by
  // the EndPrintJob below.
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 3}}));
  m_job->EndPrintJob();
  EXPECT_EQ(told.back(), std::make_pair(0, 0));
}

// The parser knows no document, so it keeps ranges as typed: 9-7 stays backwards and unclipped,
// and a single 3 becomes 3 to 3. An empty text is refused here, although PrintPages takes an empty
// list as all pages.
TEST(PageList, ReadsRangesAndRejectsOtherText) {
  std::vector<std::pair<int, int>> ranges;
  EXPECT_TRUE(ParsePageList(" 3 , 1-2;9-7", ranges));
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{3, 3}, {1, 2}, {9, 7}}));
  EXPECT_FALSE(ParsePageList("a", ranges));
  EXPECT_FALSE(ParsePageList("1,,x", ranges));
  EXPECT_FALSE(ParsePageList("", ranges));
}

}  // namespace
}  // namespace zant
