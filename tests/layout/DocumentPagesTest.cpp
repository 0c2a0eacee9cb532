// Small RTF documents of ordinary office content, read, laid out with the fake font and painted: their
// pages come out as the documents were written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IoTestSupport.h"
#include "WPFakePlatform.h"
#include "WPFieldResults.h"
#include "WPPagePaint.h"
#include "WPPagination.h"

namespace zant {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZANT_RTF_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fixture read and laid out with its field results at the given resolution.
struct TDocumentPages {
  explicit TDocumentPages(const std::string& fixture, int resolution = 1440) {
    const std::string data = Fixture(fixture);
    EXPECT_FALSE(data.empty()) << "missing fixture " << fixture;
    EXPECT_TRUE(testing_io::Load(Document, data, "RTF"));
    Engine.SetResolution(resolution, resolution);
    Body = Document.CheckHasBody();
    Fields.Paginate(*Body);
  }
  ~TDocumentPages() { Engine.SetObjectDisplay(nullptr); }

  TWPVirtPageList& Pages() { return Paginator.Pages(*Body); }
  std::vector<std::string> Paint(int page) {
    TWPPagePainter painter(Engine, Paginator);
    painter.SetFieldResults(&Fields);
    painter.Options.Printing = true;
    TWPRecordingCanvas canvas;
    painter.PaintPage(canvas, Pages().Page(page));
    return canvas.Calls();
  }

  TWPRTFDataCollection Document;
  TWPFakePlatform Platform;
  TWPRTFEngineBasis Engine{Document, Platform};
  TWPPaginator Paginator{Engine};
  TWPFieldResults Fields{Engine, &Paginator};
  TWPRTFDataBlock* Body = nullptr;
};

struct TPageSize {
  int Width;
  int Height;
};

TEST(DocumentPages, LandscapePagesAreWiderThanHighHoweverTheFileStatesThem) {
  struct TCase {
    const char* Fixture;
    std::vector<TPageSize> Sizes;
  };
  const TCase cases[] = {
      {"landscape-turned.rtf", {{16838, 11906}}},
      // Portrait, then a landscape section stated with portrait sizes, then document page words after a
      // section break that opens with a table: each section starts its own page.
      {"landscape-sections.rtf", {{11906, 16838}, {16838, 11906}, {16838, 11906}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TDocumentPages laid(c.Fixture);
    ASSERT_EQ(static_cast<int>(c.Sizes.size()), laid.Pages().Count());
    for (int i = 0; i < laid.Pages().Count(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      EXPECT_EQ(c.Sizes[static_cast<size_t>(i)].Width, laid.Pages().Page(i).WidthTwips);
      EXPECT_EQ(c.Sizes[static_cast<size_t>(i)].Height, laid.Pages().Page(i).HeightTwips);
    }
  }
}

// The texts painted on a page, in painting order.
std::vector<std::string> PaintedTexts(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    if (c.rfind("text ", 0) != 0) continue;
    const size_t open = c.find('\'');
    const size_t close = c.find('\'', open + 1);
    if (open != std::string::npos && close != std::string::npos) out.push_back(c.substr(open + 1, close - open - 1));
  }
  return out;
}

TEST(DocumentPages, ListNumbersBulletsAndOldNumberingArePainted) {
  TDocumentPages laid("numbering.rtf");
  const std::vector<std::string> texts = PaintedTexts(laid.Paint(0));
  std::vector<std::string> labels;
  for (size_t i = 0; i + 1 < texts.size(); i += 2) labels.push_back(texts[i]);
  // Level 2 and 3 count within their parents; Word's bullet code of the Symbol font shows as a bullet.
  const std::vector<std::string> expected = {"1.", "1.", "1.", "2.", "2.", "2.", "\u2022", "\u2022", "1)", "2)"};
  ASSERT_EQ(expected.size(), labels.size()) << ::testing::PrintToString(texts);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i], labels[i]);
  }
}

}  // namespace
}  // namespace zant
