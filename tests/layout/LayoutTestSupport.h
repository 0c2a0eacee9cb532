// Shared fixture of the layout tests: a document, the fake platform at 1440 units per inch, the engine,
// builders for paragraphs, tabs and tables, and comparison of layout dumps with expected files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WPDocument.h"
#include "WPFakePlatform.h"
#include "WPLayoutDump.h"
#include "WPPagePaint.h"
#include "WPPagination.h"
#include "WPRTEPaint.h"

namespace zant::testing_support {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetResolution(1440, 1440);
    engine.SetColumnWidthTwips(1000);
    body = doc.CheckHasBody();
  }

  // Pages of 4000 x 6000 twips with margins 500 left and right, 1000 top and bottom, header and footer at
  // 300: a body 3000 wide and 4000 high.
  void UseSmallPages() {
    TTextHeader& header = doc.Header();
    header.SetPageWidth(4000);
    header.SetPageHeight(6000);
    header.SetLeftMargin(500);
    header.SetRightMargin(500);
    header.SetTopMargin(1000);
    header.SetBottomMargin(1000);
    header.SetMarginHeader(300);
    header.SetMarginFooter(300);
    engine.SetColumnWidthTwips(3000);
  }

  // The first call fills the block's empty paragraph, later calls append paragraphs.
  TParagraph* Add(std::u16string_view text, uint32_t attr = 0) {
    TParagraph* p = nullptr;
    if (!m_usedFirst) {
      p = body->FirstPar();
      m_usedFirst = true;
    } else {
      p = body->AppendParagraph();
    }
    p->SetText(text, attr);
    return p;
  }

  // A table after the last top-level paragraph; rows given as cell texts.
  TParagraph* AddTable(const std::vector<std::vector<std::u16string>>& rows) {
    if (!m_usedFirst) Add(u"");
    TParagraph* table = body->LastPar()->CreateTable();
    TParagraph* previous = nullptr;
    for (const auto& cells : rows) {
      auto builder = table->BeginRow(previous, true);
      for (const std::u16string& text : cells) builder->AddCell()->SetText(text, 0);
      previous = TParagraph::EndRow(std::move(builder));
    }
    return table;
  }

  void SetTabs(TParagraph* p, const std::vector<std::tuple<int, int, int>>& tabs) {
    for (const auto& [position, kind, fill] : tabs) p->AddTab(position, static_cast<TTabKind>(kind), fill);
  }

  std::string Layout() {
    engine.ReformatBlock(*body);
    return DumpBlockLayout(*body);
  }

  // Compares the dump with tests/layout/expected/<name>.txt; ZANT_UPDATE_EXPECTED=1 rewrites the file.
  void ExpectDump(const std::string& name) {
    const std::string actual = Layout();
    const std::string path = std::string(ZANT_LAYOUT_EXPECTED_DIR) + "/" + name + ".txt";
    if (std::getenv("ZANT_UPDATE_EXPECTED") != nullptr) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    EXPECT_EQ(ReadFile(path), actual) << "layout dump differs from " << path;
  }

  const TWPLine& LineOf(TParagraph* p, size_t index) { return ParLayout(*p)->Lines.at(index); }
  int LeadOf(TParagraph* p, int index) { return ParLayout(*p)->Chars.at(static_cast<size_t>(index)).Lead; }

  TWPRTFDataCollection doc;
  TWPFakePlatform platform;
  TWPRTFEnginePaint engine{doc, platform};
  TWPRTFDataBlock* body = nullptr;

 private:
  bool m_usedFirst = false;
};

// Painting tests: the small pages, pagination, a painter and the calls it makes on a recording canvas.
class PaintedPageTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    UseSmallPages();
  }

  std::vector<std::string> Paint(int page = 0) {
    paginator.Paginate(*body);
    TWPRecordingCanvas canvas;
    painter.PaintPage(canvas, paginator.Pages(*body).Page(page));
    return canvas.Calls();
  }

  static std::vector<std::string> Matching(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    }
    return out;
  }

  static std::string Joined(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls) out += c + "\n";
    return out;
  }

  TWPPaginator paginator{engine};
  TWPPagePainter painter{engine, paginator};
};

}  // namespace zant::testing_support
