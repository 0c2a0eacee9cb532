// Page content painting with the fake font and the recording canvas: runs with explicit advances and their
// looks, underline modes, paragraph and cell boxes, tab leaders, pictures, headers, and that painting leaves
// the document alone.
#include "LayoutTestSupport.h"

#include <algorithm>

#include "PaintImageSupport.h"
#include "WPAttrCodes.h"
#include "WPPagePaint.h"
#include "WPPagination.h"

namespace zant {
namespace {

using testing_support::PaintedPageTest;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kYellow = 0x00FFFF;

// Pages 4000 x 6000 twips, margins 500 left and right, 1000 top and bottom; 1440 units per inch, so one
// pixel unit u is 15 and the fake font's characters are 100 wide with the base line 800 below a line's top.
class PagePaint : public PaintedPageTest {
 protected:
 public:
  uint32_t Attr(std::initializer_list<std::pair<int, int>> values) {
    CharAttrRecord record;
    for (const auto& [k, v] : values) record.Set(k, v);
    return doc.Props()->AttrCache().FindOrAddCharAttr(record);
  }
  uint32_t Styled(int styleBit) { return Attr({{WPAT_CharStyleON, 1 << styleBit}, {WPAT_CharStyleMask, 1 << styleBit}}); }
  int Color(uint32_t value) { return doc.Props()->FindOrAddColor(value); }

 protected:
  void SetAttrs(TParagraph* p, int from, int count, uint32_t attr) {
    for (int i = from; i < from + count; ++i) p->SetCharAttrIndex(i, attr);
  }

  void ExpectGolden(const std::string& name, const std::vector<std::string>& calls) {
    const std::string actual = Joined(calls);
    const std::string path = std::string(ZANT_LAYOUT_EXPECTED_DIR) + "/" + name + ".txt";
    if (std::getenv("ZANT_UPDATE_EXPECTED") != nullptr) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    EXPECT_EQ(testing_support::ReadFile(path), actual) << "painting differs from " << path;
  }

};

TEST_F(PagePaint, RunsKeepLayoutPositionsAndTheirLooks) {
  doc.HiddenTextAttr().SetHidden(true);
  TParagraph* p = Add(u"ab cdefghij");
  SetAttrs(p, 3, 2, Attr({{WPAT_CharColor, Color(kRed)}, {WPAT_CharBGColor, Color(kYellow)}}));
  SetAttrs(p, 5, 2, Styled(afsHidden));
  SetAttrs(p, 7, 2, Styled(afsUppercaseStyle));
  SetAttrs(p, 9, 1, Attr({{WPAT_CharStyleON, (1 << afsSuper) | (1 << afsSub)},
                          {WPAT_CharStyleMask, (1 << afsSuper) | (1 << afsSub)}}));
  SetAttrs(p, 10, 1, Styled(afsSub));
  const std::vector<std::string> calls = Paint();
  const std::vector<std::string> texts = Matching(calls, "text ");
  ASSERT_EQ(5u, texts.size()) << Joined(calls);
  EXPECT_EQ("text 500,1800 'ab ' Arial color 0 adv 100 100 100", texts[0]);
  EXPECT_EQ("text 800,1800 'cd' Arial color 255 adv 100 100", texts[1]);
  // The hidden "ef" is not drawn and takes no room; the upper-case style shows "GH" for "gh".
  EXPECT_EQ("text 1000,1800 'GH' Arial color 0 adv 100 100", texts[2]);
  // Super- and subscript both set: raised only, by half the smaller font's height; lowered by a third of it.
  EXPECT_EQ(0u, texts[3].find("text 1200,1727 'i'")) << texts[3];
  EXPECT_EQ(0u, texts[4].find("text 1267,1849 'j'")) << texts[4];
  EXPECT_EQ(1u, Matching(calls, "fill 800,1000,1000,2000 color 65535").size()) << Joined(calls);
  EXPECT_EQ(u"ab cdefghij", p->Text());
}

TEST_F(PagePaint, UnderlineModesAndStrikeOuts) {
  struct TCase {
    const char* Name;
    uint32_t (*Make)(PagePaint&);
    std::vector<std::string> Lines;  // expected line calls for the run "ab" at x 500..700, base line 1800
  };
  const std::vector<TCase> cases = {
      {"single", [](PagePaint& t) { return t.Styled(afsUnderline); },
       {"line 500,1830-700,1830 color 0 width 15 style 0"}},
      {"dotted", [](PagePaint& t) { return t.Attr({{WPAT_UnderlineMode, 2}}); },
       {"line 500,1815-700,1815 color 0 width 15 style 2"}},
      {"dashed", [](PagePaint& t) { return t.Attr({{WPAT_UnderlineMode, 3}}); },
       {"line 500,1815-700,1815 color 0 width 15 style 1"}},
      {"double, 2u apart", [](PagePaint& t) { return t.Attr({{WPAT_UnderlineMode, 6}}); },
       {"line 500,1815-700,1815 color 0 width 15 style 0", "line 500,1845-700,1845 color 0 width 15 style 0"}},
      {"thick, twice as wide", [](PagePaint& t) { return t.Attr({{WPAT_UnderlineMode, 9}}); },
       {"line 500,1830-700,1830 color 0 width 30 style 0"}},
      {"coloured", [](PagePaint& t) { return t.Attr({{WPAT_UnderlineMode, 1}, {WPAT_UnderlineColor, t.Color(kRed) + 1}}); },
       {"line 500,1830-700,1830 color 255 width 15 style 0"}},
      {"colour 0 is the text colour",
       [](PagePaint& t) {
         return t.Attr({{WPAT_UnderlineMode, 1}, {WPAT_UnderlineColor, 0}, {WPAT_CharColor, t.Color(kRed)}});
       },
       {"line 500,1830-700,1830 color 255 width 15 style 0"}},
      {"strike-out", [](PagePaint& t) { return t.Styled(afsStrikeOut); },
       {"line 500,1534-700,1534 color 0 width 15 style 0"}},
      {"double strike-out, 1/30 inch higher", [](PagePaint& t) { return t.Styled(afsDoubleStrikeOut); },
       {"line 500,1534-700,1534 color 0 width 15 style 0", "line 500,1486-700,1486 color 0 width 15 style 0"}},
  };
  TParagraph* p = Add(u"ab");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    p->SetText(u"ab", c.Make(*this));
    EXPECT_EQ(c.Lines, Matching(Paint(), "line ")) << c.Name;
  }
}

TEST_F(PagePaint, WavesFollowTheWaveTablesAndWordsOnlySkipsBlanks) {
  TParagraph* p = Add(u"abcd");
  p->SetText(u"abcd", Attr({{WPAT_UnderlineMode, 17}}));  // wave at y + 3u, one step per u from x + 2u
  std::vector<std::string> lines = Matching(Paint(), "line ");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("line 500,1845-530,1830 color 0 width 0 style 0", lines[0]);
  EXPECT_EQ("line 530,1830-545,1815 color 0 width 0 style 0", lines[1]);
  EXPECT_EQ(static_cast<size_t>((400 - 30) / 15 + 1), lines.size());

  p->SetText(u"abcd", Attr({{WPAT_UnderlineMode, 7}}));  // heavy wave: twice the amplitude at y + 5u
  lines = Matching(Paint(), "line ");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ("line 500,1875-530,1845 color 0 width 0 style 0", lines[0]);

  p->SetText(u"ab cd", Attr({{WPAT_UnderlineMode, 16}}));
  EXPECT_EQ((std::vector<std::string>{"line 500,1830-700,1830 color 0 width 15 style 0",
                                      "line 800,1830-1000,1830 color 0 width 15 style 0"}),
            Matching(Paint(), "line "));
}

TEST_F(PagePaint, ConsecutiveBorderedParagraphsShowOneBox) {
  for (int i = 0; i < 3; ++i) {
    TParagraph* p = Add(u"ab");
    p->SetAttr(WPAT_BorderFlags, 15);
    p->SetAttr(WPAT_BorderType, 0);
    p->SetAttr(WPAT_BorderWidth, 15);
  }
  const std::vector<std::string> lines = Matching(Paint(), "line ");
  auto count = [&](auto predicate) { return std::count_if(lines.begin(), lines.end(), predicate); };
  // Left and right on each of the three lines; one top (first paragraph) and one bottom (last paragraph).
  const auto horizontal = [](const std::string& l) {
    int x1, y1, x2, y2;
    return std::sscanf(l.c_str(), "line %d,%d-%d,%d", &x1, &y1, &x2, &y2) == 4 && y1 == y2;
  };
  EXPECT_EQ(6, count([&](const std::string& l) { return !horizontal(l); })) << Joined(lines);
  EXPECT_EQ(2, count(horizontal)) << Joined(lines);

  // Bit 512 keeps each paragraph's own box.
  for (TParagraph* p = body->FirstPar(); p != nullptr; p = p->NextPar()) p->SetAttr(WPAT_BorderFlags, 15 | 512);
  const std::vector<std::string> own = Matching(Paint(), "line ");
  EXPECT_EQ(12u, own.size()) << Joined(own);
}

TEST_F(PagePaint, BorderTypesDrawTheirStripes) {
  struct TCase {
    const char* Name;
    int Type;
    std::vector<int> TopBandHeights;  // heights of the fills along the top side
  };
  // Width 75 twips (75 units at 1440 per inch), raised to the type's least width: double keeps 75 (stripes of
  // 15), thick becomes 120 (stripes of 40), type 15 becomes 80 (a fifth and a third of it).
  const std::vector<TCase> cases = {
      {"double", 4, {15, 15}}, {"thick", 2, {40, 40}}, {"solid wide", 0, {75}}, {"thin-thick", 15, {16, 26}}};
  TParagraph* p = Add(u"ab");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    p->SetAttr(WPAT_BorderFlags, 2);
    p->SetAttr(WPAT_BorderTypeT, c.Type);
    p->SetAttr(WPAT_BorderWidthT, 75);
    std::vector<int> heights;
    for (const std::string& f : Matching(Paint(), "fill ")) {
      int l, t, r, b;
      if (std::sscanf(f.c_str(), "fill %d,%d,%d,%d", &l, &t, &r, &b) == 4) heights.push_back(b - t);
    }
    EXPECT_EQ(c.TopBandHeights, heights);
  }
}

TEST_F(PagePaint, TabLeadersFillTheTabAndEndBeforeItsEnd) {
  SetTabs(Add(u"a\tb"), {{1000, 0, 1}});
  SetTabs(Add(u"a\tb"), {{1000, 0, 7}});
  const std::vector<std::string> calls = Paint();
  std::vector<std::string> texts = Matching(calls, "text ");
  ASSERT_EQ(5u, texts.size());
  // The tab runs from 600 to 1500 (the stop at 1000 twips from the text box at 500): 9 dots, ending at 1499.
  EXPECT_EQ("text 599,1800 '.........' Arial color 0 adv 100 100 100 100 100 100 100 100 100", texts[1]);

  // The arrow: 1/20 inch above the base line of the second line, head strokes 1/20 inch back.
  const std::vector<std::string> arrow = Matching(calls, "line ");
  EXPECT_EQ((std::vector<std::string>{"line 600,2728-1500,2728 color 0 width 1 style 0",
                                      "line 1500,2728-1428,2656 color 0 width 1 style 0",
                                      "line 1500,2728-1428,2800 color 0 width 1 style 0"}),
            arrow);
}

TEST_F(PagePaint, TableCellsGetShadingAndBorders) {
  TParagraph* table = AddTable({{u"a", u"b"}});
  TParagraph* first = table->FirstCell();
  first->SetAttr(WPAT_BGColor, Color(kYellow));
  first->SetAttr(WPAT_BorderFlags, 15);
  first->SetAttr(WPAT_BorderWidth, 15);
  const std::vector<std::string> calls = Paint();
  EXPECT_EQ(1u, Matching(calls, "fill ").size()) << Joined(calls);
  EXPECT_EQ(4u, Matching(calls, "line ").size()) << Joined(calls);
  ExpectGolden("paint_table", calls);
}

TEST_F(PagePaint, InlineImagesAreDrawnAsBitmaps) {
  TParagraph* p = Add(u"a");
  testing_support::AppendTestImage(*p, 4, 2, 400, 200);
  const std::vector<std::string> images = Matching(Paint(), "image ");
  ASSERT_EQ(1u, images.size());
  EXPECT_EQ("image 600,1600,1000,1800 4x2", images[0]);
}

TEST_F(PagePaint, HeaderIsPaintedAtItsPlaceAndPaintingLeavesTheDocumentAlone) {
  TWPRTFDataBlock* header = doc.AddBlock(wpIsHeader, wpraOnAllPages, "");
  TParagraph* h = header->FirstPar() != nullptr ? header->FirstPar() : header->AppendParagraph();
  h->SetText(u"head", 0);
  Add(u"body");
  paginator.Paginate(*body);
  auto states = [&] {
    std::vector<uint64_t> out;
    for (TParagraph* q = body->FirstPar(); q != nullptr; q = q->NextInDocument()) out.push_back(q->ParStates());
    out.push_back(h->ParStates());
    return out;
  };
  const std::vector<uint64_t> before = states();
  const int formatted = engine.ParagraphsFormatted();
  TWPRecordingCanvas canvas;
  painter.PaintPage(canvas, paginator.Pages(*body).Page(0), 10, 20);
  const std::vector<std::string> texts = Matching(canvas.Calls(), "text ");
  ASSERT_EQ(2u, texts.size());
  // The header's line starts 300 below the page top and pushes the body down to 1300; the page's corner is at
  // 10, 20.
  EXPECT_EQ(0u, texts[0].find("text 510,1120 'head'")) << texts[0];
  EXPECT_EQ(0u, texts[1].find("text 510,2120 'body'")) << texts[1];
  EXPECT_EQ(before, states());
  EXPECT_EQ(formatted, engine.ParagraphsFormatted());
}

TEST(PaintCase, UpperAndLowerCaseOfCzechAndOtherLetters) {
  const std::u16string lower = u"aáčďéěíňóřšťúůýžäöüßπж";
  const std::u16string upper = u"AÁČĎÉĚÍŇÓŘŠŤÚŮÝŽÄÖÜßΠЖ";
  for (size_t i = 0; i < lower.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(upper[i], ToUpperDisplay(lower[i]));
    if (lower[i] != u'ß') {
      EXPECT_EQ(lower[i], ToLowerDisplay(upper[i]));
    }
  }
  EXPECT_EQ(u'1', ToUpperDisplay(u'1'));
}

}  // namespace
}  // namespace zant
