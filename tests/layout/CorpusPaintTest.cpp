// Every corpus document is laid out with its field results, painted page by page and hit tested, and
// painting leaves it exactly as it was: no paragraph marked, no notification sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WPFakePlatform.h"
#include "WPFieldResults.h"
#include "IoTestSupport.h"
#include "WPIo.h"
#include "WPPagePaint.h"
#include "WPPagination.h"
#include "WPStreams.h"
#include "WPTextPositions.h"

namespace zant {
namespace {

// Two tests drive the same chain: RTF text is loaded into a document, TLaidOut paginates its body,
// and a TWPPagePainter draws the pages onto a recording canvas. The corpus test judges by side
// effects, comparing listener calls and paragraph flags after painting. The page number test reads
// the recorded text calls instead. The constant caps the pages taken from each document in the
// corpus test.
constexpr int kPagesPainted = 40;

struct TNotificationCounter : IWPDocumentListener {
  int Count = 0;
  void DocumentNotification(TWPRTFDataCollection&, int, const TWPNotifyArgs&) override { ++Count; }
};

// Walks each block's paragraph chain; a paragraph with both flags counts once.
int MarkedParagraphs(TWPRTFDataCollection& document) {
  int marked = 0;
  for (int b = 0; b < document.BlockCount(); ++b) {
    for (TParagraph* p = document.BlockAt(b)->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      if (p->Has(psMustReformat) || p->Has(psModified)) ++marked;
    }
  }
  return marked;
}

// A document laid out with its field results at 600 dpi with the fake font.
struct TLaidOut {
  explicit TLaidOut(TWPRTFDataCollection& document) : Engine(document, Platform), Body(*document.CheckHasBody()) {
    Engine.SetResolution(600, 600);
    Fields.Paginate(Body);
  }
  // The body runs before any member is destroyed, so the engine drops its object display while
  // Fields and Paginator still exist.
  ~TLaidOut() { Engine.SetObjectDisplay(nullptr); }
  // Declaration order is construction order: Engine takes Platform, Paginator takes Engine, and
  // Fields takes both, so these members can't be reordered freely.
  TWPFakePlatform Platform;
  TWPRTFEngineBasis Engine;
  TWPPaginator Paginator{Engine};
  TWPFieldResults Fields{Engine, &Paginator};
  TWPRTFDataBlock& Body;
};

void ClearMarks(TWPRTFDataCollection& document) {
  for (int b = 0; b < document.BlockCount(); ++b) {
    for (TParagraph* p = document.BlockAt(b)->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      p->Exclude(psMustReformat);
      p->Exclude(psModified);
    }
  }
}

TEST(CorpusPaint, EveryDocumentPaintsAndHitTestsWithoutChangingIt) {
  const std::filesystem::path folder = std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  // An absent folder skips the test, while a folder without .rtf files fails at the document count
  // below.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  int documents = 0;
  int pagesPainted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TWPRTFDataCollection document;
    ASSERT_TRUE(testing_io::Load(document, data, "RTF"));
    TLaidOut laid(document);
    TWPPaginator& paginator = laid.Paginator;
    // Flags left by loading and layout are cleared, and the listener is added only afterwards, so
    // whatever is counted comes from painting or hit testing.
    ClearMarks(document);
    TNotificationCounter counter;
    document.AddListener(&counter);
    TWPPagePainter painter(laid.Engine, paginator);
    painter.SetFieldResults(&laid.Fields);
    painter.Options.ViewOptions = ~0u;
    painter.Options.Selection = &document.Cursor();
    TWPTextPositions positions(laid.Engine, paginator);
    TWPVirtPageList& pages = paginator.Pages(laid.Body);
    for (int i = 0; i < pages.Count() && i < kPagesPainted; ++i) {
      TWPRecordingCanvas canvas;
      painter.PaintPage(canvas, pages.Page(i));
      if (!canvas.Calls().empty()) ++pagesPainted;
      const TWPVirtPage& page = pages.Page(i);
      TWPPointPosition hit;
      // Probes seven points down the page's diagonal: a width of 800 gives x from 100 to 700. The
      // hits themselves are not checked.
      for (int k = 1; k < 8; ++k) {
        positions.PositionAtPoint(page, page.Width * k / 8, page.Height * k / 8, hit);
        positions.PositionAtPoint(page, page.Width * k / 8, page.Height * k / 8, hit, true);
      }
    }
    // The counter is destroyed before the document, so it has to be unregistered first.
    document.RemoveListener(&counter);
    EXPECT_EQ(0, counter.Count);
    EXPECT_EQ(0, MarkedParagraphs(document));
    ++documents;
  }
  EXPECT_GT(documents, 0);
  // Integer division rounds down: 15 documents require 13 painted pages. Pages are counted, not
  // documents, so a long document can make up for a blank one.
  EXPECT_GE(pagesPainted, documents * 9 / 10);
}

TEST(RtfPageNumbers, ContinuousSectionRestartsNumberingOnTheNextPage) {
  // The section begins below "two" on page 2; page 3 is the first of its numbering.
  const std::string data =
      "{\\rtf1\\ansi one\\page two\\sect\\sectd\\sbknone\\pgnrestart three\\page four {\\field{\\*\\fldinst PAGE}{\\fldrslt 9}}"
      "\\par}";
  TWPRTFDataCollection document;
  ASSERT_TRUE(testing_io::Load(document, data, "RTF"));
  TLaidOut laid(document);
  TWPPaginator& paginator = laid.Paginator;
  ASSERT_TRUE(laid.Fields.PageNumbersSeen());
  TWPVirtPageList& pages = paginator.Pages(laid.Body);
  std::vector<int> numbers;
  // PageNr counts from zero, so the expected 1, 2, 1 is stored as 0, 1, 0.
  for (int i = 0; i < pages.Count(); ++i) numbers.push_back(pages.Page(i).PageNr + 1);
  EXPECT_EQ((std::vector<int>{1, 2, 1}), numbers) << DumpPages(paginator, laid.Body);
  // Page(2) below needs three pages, so a wrong count stops the test here.
  ASSERT_EQ(3, pages.Count());
  TWPPagePainter painter(laid.Engine, paginator);
  painter.SetFieldResults(&laid.Fields);
  TWPRecordingCanvas canvas;
  painter.PaintPage(canvas, pages.Page(2));
  std::string texts;
  for (const std::string& call : canvas.Calls()) {
    if (call.rfind("text ", 0) == 0) texts += call + "\n";
  }
  // The quotes match a whole painted text. A '1' shows the restarted number, where '3' would be
  // the page's place in the document.
  EXPECT_NE(std::string::npos, texts.find("'1'")) << texts;
  EXPECT_EQ(std::string::npos, texts.find("'3'")) << texts;
}

}  // namespace
}  // namespace zant
