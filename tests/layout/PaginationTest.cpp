// Pagination with the fake font on small pages: header and footer choice and geometry, mirrored margins, page
// breaks, keep rules, tables kept and split with repeated header rows, and re-pagination after edits.
#include "LayoutTestSupport.h"

#include "WPAttrCodes.h"
#include "WPPagination.h"

namespace zant {
namespace {

using testing_support::LayoutTest;

// Pages 4000 x 6000 twips with margins 500, 500, 1000, 1000: a body of 3000 x 4000 holds four lines of 1000.
class Pagination : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    UseSmallPages();
  }

  // A paragraph of the given number of full lines (30 characters each).
  TParagraph* AddLines(int count) {
    // A line is 29 letters and a blank. At the fake font's 100 twips a character that is 3000,
    // exactly the body width, and the blank gives the place to break. A count of 3 therefore gives
    // three lines, 3000 twips high.
    std::u16string text;
    for (int i = 0; i < count; ++i) text += u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa ";
    return Add(text);
  }

  // The block's first paragraph is reused when there is one, so the block is exactly the given
  // number of lines high, 1000 twips each. The block is returned because a caller may still have
  // to tie it to a section.
  TWPRTFDataBlock* AddHeaderFooter(TWPPagePropertyKind kind, TWPPagePropertyRange range, const std::string& name,
                                   int lines = 1) {
    TWPRTFDataBlock* block = doc.AddBlock(kind, range, name);
    TParagraph* p = block->FirstPar() != nullptr ? block->FirstPar() : block->AppendParagraph();
    std::u16string text;
    for (int i = 0; i < lines; ++i) text += u"hhhhhhhhhhhhhhhhhhhhhhhhhhhhh ";
    p->SetText(text, 0);
    return block;
  }

  // Lays out the whole body afresh and returns the dump. Tests that look at single pages ignore
  // the text and read the pages the paginator keeps until its next run.
  std::string Paginate() {
    paginator.Paginate(*body);
    return DumpPages(paginator, *body);
  }

  // Paginates from scratch first, so it cannot check the result of an incremental run. Use
  // ExpectText with a dump for that.
  void ExpectPages(const std::string& name) {
    const std::string actual = Paginate();
    ExpectText(name, actual);
  }

  // With ZANT_UPDATE_EXPECTED set the dump is written over the expected file and nothing is
  // compared, so such a run says nothing about correctness. Binary mode keeps the line ends as
  // they are in the dump on every platform.
  void ExpectText(const std::string& name, const std::string& actual) {
    const std::string path = std::string(ZANT_LAYOUT_EXPECTED_DIR) + "/" + name + ".txt";
    if (std::getenv("ZANT_UPDATE_EXPECTED") != nullptr) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    // A difference does not end the test, so the checks after it still run and help to explain it.
    EXPECT_EQ(testing_support::ReadFile(path), actual) << "page dump differs from " << path;
  }

  // Which page (1-based) the first line of the paragraph stands on; 0 when none.
  int PageOf(const TParagraph* p, int line = 0) {
    // Reads the pages of the last pagination, so Paginate or Repaginate has to come first. The
    // line argument counts from zero within the paragraph.
    TWPVirtPageList& list = paginator.Pages(*body);
    for (int i = 0; i < list.Count(); ++i) {
      for (const TWPVirtLine& record : list.Page(i).Lines) {
        // Repeated rows are passed over because a copy can stand on a page before the row itself:
        // a footer row of a table on two pages is repeated on page 1 but has its own place on page
        // 2.
        if (record.Paragraph == p && record.Line == line && (record.Flags & wpvRepeatedRow) == 0) return i + 1;
      }
    }
    return 0;
  }

  // Options set here last for the rest of the test, across all its Paginate calls, but not beyond,
  // since every test gets a new fixture. The engine belongs to the base class and so outlives the
  // paginator.
  TWPPaginator paginator{engine};
};

TEST_F(Pagination, HeaderChoiceByRange) {
  AddHeaderFooter(wpIsHeader, wpraOnFirstPage, "first");
  AddHeaderFooter(wpIsHeader, wpraOnAllPages, "all");
  // The one-line header ends at 300 + 1000 = 1300, which leaves 3700 down to 5000: three lines a
  // page. Five lines thus take two pages, one for each of the two headers.
  for (int i = 0; i < 5; ++i) AddLines(1);
  ExpectPages("pages_header_by_range");
  TWPVirtPageList& list = paginator.Pages(*body);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Page(0).HeaderBlock->Name(), "first");
  EXPECT_EQ(list.Page(1).HeaderBlock->Name(), "all");
}

TEST_F(Pagination, SectionBringsItsPageSetupAndHeadersFromTheNextPage) {
  TWPRTFSectionProps* section = doc.NewSection();
  // The selection names the groups of values that the section replaces, here the page size and the
  // margins set below.
  section->SetSelect(wpsoPageSize | wpsoMargins);
  section->SetPageWidth(5000);
  section->SetPageHeight(4000);
  section->SetTopMargin(500);
  section->SetBottomMargin(500);
  AddHeaderFooter(wpIsHeader, wpraOnAllPages, "document");
  // Without the section ID this block would count for section 0, and as a first-page block it
  // would win over the document header on page 1.
  AddHeaderFooter(wpIsHeader, wpraOnFirstPage, "section first")->SetUsedForSectionID(section->SectionID());
  AddLines(1);
  AddLines(1);
  // The document header leaves room for three lines on page 1, so this third paragraph still
  // stands there. A page that already has lines keeps its set-up, and the section's size shows
  // from page 2.
  TParagraph* start = AddLines(1);
  start->Include(psNewSection);
  start->SetSectionID(section->SectionID());
  // The section's pages are 4000 high with margins of 500, and the one-line header reaches below
  // the top margin. Fewer than three lines fit, so the last of these paragraphs makes the third
  // page that the checks need.
  for (int i = 0; i < 3; ++i) AddLines(1);
  ExpectPages("pages_section_headers");
  TWPVirtPageList& list = paginator.Pages(*body);
  ASSERT_GE(list.Count(), 3);
  EXPECT_EQ(PageOf(start), 1) << "the section starts on a page that already has lines";
  EXPECT_EQ(list.Page(0).HeaderBlock->Name(), "document");
  EXPECT_EQ(list.Page(1).WidthTwips, 5000);
  // The page's place in its section counts from zero. That is why the second page of the document
  // takes the section's first-page header.
  EXPECT_EQ(list.Page(1).PageInSection, 0);
  EXPECT_EQ(list.Page(1).HeaderBlock->Name(), "section first");
  EXPECT_EQ(list.Page(2).HeaderBlock->Name(), "document") << "other pages of the section fall back to section 0";
}

TEST_F(Pagination, SectionAtTheTopOfAPageAppliesToIt) {
  TWPRTFSectionProps* section = doc.NewSection();
  section->SetSelect(wpsoPageSize);
  section->SetPageWidth(5000);
  AddLines(1);
  TParagraph* start = AddLines(1);
  // The break puts the paragraph at the top of page 2. In contrast to a section that begins
  // further down a page, this one gives its size to the page it starts on.
  start->Include(psNewPage);
  start->Include(psNewSection);
  start->SetSectionID(section->SectionID());
  Paginate();
  TWPVirtPageList& list = paginator.Pages(*body);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Page(0).WidthTwips, 4000);
  EXPECT_EQ(list.Page(1).WidthTwips, 5000);
  EXPECT_EQ(list.Page(1).SectionID, section->SectionID());
}

TEST_F(Pagination, OutlineParagraphStaysWithTheNextOne) {
  for (int i = 0; i < 3; ++i) AddLines(1);
  // Three lines and the heading fill page 1 exactly, so the text after it starts on page 2 and the
  // heading would be left alone at the foot.
  TParagraph* heading = AddLines(1);
  heading->SetAttr(WPAT_ParIsOutline, 1);
  AddLines(3);
  Paginate();
  EXPECT_EQ(PageOf(heading), 1) << "without the option";
  // With the option the outline attribute is enough to hold the heading to the next paragraph. The
  // keep-with-next attribute is not set here.
  paginator.SetOption(wpfKeepOutlineWithNext, true);
  Paginate();
  EXPECT_EQ(PageOf(heading), 2);
}

TEST_F(Pagination, HeaderChoiceFollowsThePrintSetting) {
  // Header and footer that take no more room than the margins, so that every mode gives three pages.
  doc.Header().SetMarginHeader(0);
  doc.Header().SetMarginFooter(0);
  // This option takes away the 57 twips otherwise kept between text and footer. With both
  // distances at 0, header and footer are each 1000 high like the margins, so the body runs from
  // 1000 to 5000 in every mode, and twelve lines make three pages.
  paginator.SetOption(wpFooterMinimumDistanceToText, true);
  AddHeaderFooter(wpIsHeader, wpraOnAllPages, "all");
  AddHeaderFooter(wpIsFooter, wpraOnAllPages, "foot");
  for (int i = 0; i < 12; ++i) AddLines(1);
  struct Case {
    const char* Name;
    TWPPrintHeaderFooter Mode;
    // One entry for each page, so the length is also the expected number of pages.
    std::vector<bool> Shown;
  };
  const std::vector<Case> cases = {
      {"never", wprNever, {false, false, false}},
      {"all pages", wprOnAllPages, {true, true, true}},
      {"not on first", wprNotOnFirstPage, {false, true, true}},
      {"only first", wprOnlyOnFirstPage, {true, false, false}},
      {"not first and last", wprNotOnFirstAndLastPages, {false, true, false}},
      {"not last", wprNotOnLastPage, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The print setting belongs to the document and not to the paginator. It takes effect with the
    // next pagination, so each case paginates again.
    doc.PrintParameter().PrintHeaderFooter = c.Mode;
    Paginate();
    TWPVirtPageList& list = paginator.Pages(*body);
    // Has to be fatal: the loop below indexes Shown by page and would run past its end if there
    // were more pages.
    ASSERT_EQ(list.Count(), static_cast<int>(c.Shown.size()));
    for (int i = 0; i < list.Count(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(list.Page(i).HeaderBlock != nullptr, c.Shown[static_cast<size_t>(i)]);
      EXPECT_EQ(list.Page(i).FooterBlock != nullptr, c.Shown[static_cast<size_t>(i)]);
      if (!c.Shown[static_cast<size_t>(i)]) {
        EXPECT_EQ(list.Page(i).BodyTop, 1000) << "body starts at the top margin";
      }
    }
  }
}

// Asks the search directly, without any layout. Page is an index from zero, so page 1 is the
// second page and counts as even. There the middle block still wins over the even one, and on the
// last page the last-page block wins over both the odd and the even one.
TEST_F(Pagination, SearchOrderPrefersFirstOddEvenAndSection) {
  AddHeaderFooter(wpIsHeader, wpraOnAllPages, "all");
  AddHeaderFooter(wpIsHeader, wpraOnEvenPages, "even");
  AddHeaderFooter(wpIsHeader, wpraOnOddPages, "odd");
  TWPRTFDataBlock* section = AddHeaderFooter(wpIsHeader, wpraOnAllPages, "section 7");
  // Takes this block out of the search for section 0, where only the plain all-pages block is left
  // beside the more special ones.
  section->SetUsedForSectionID(7);
  AddHeaderFooter(wpIsHeader, wpraNotOnFirstAndLastPages, "middle");
  AddHeaderFooter(wpIsHeader, wpraOnLastPage, "last");
  struct Case {
    const char* Name;
    int Section;
    int Page;
    bool Last;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"first page without a first-page block is odd", 0, 0, false, "odd"},
      {"single page document takes the last-page block", 0, 0, true, "last"},
      {"middle pages", 0, 1, false, "middle"},
      {"last page", 0, 3, true, "last"},
      {"own section", 7, 0, false, "section 7"},
      {"section without blocks falls back to section 0", 3, 0, false, "odd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPRTFDataBlock* found = paginator.FindHeaderFooter(wpIsHeader, c.Section, c.Page, c.Last);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name(), c.Expected);
  }
  // Without any footer block the search gives null instead of falling back to a header.
  EXPECT_EQ(paginator.FindHeaderFooter(wpIsFooter, 0, 0, false), nullptr);
}

TEST_F(Pagination, HeaderAndFooterGeometry) {
  AddHeaderFooter(wpIsHeader, wpraOnAllPages, "head", 2);
  AddHeaderFooter(wpIsFooter, wpraOnAllPages, "foot", 1);
  // The body runs from 2300 to 4643, which is 2343 high and holds two lines. The third paragraph
  // goes to a second page, so the dump shows the same geometry twice.
  for (int i = 0; i < 3; ++i) AddLines(1);
  ExpectPages("pages_header_footer_geometry");
  const TWPVirtPage& page = paginator.Pages(*body).Page(0);
  EXPECT_EQ(page.HeaderTop, 300);
  EXPECT_EQ(page.BodyTop, 2300) << "header distance plus the header's two lines";
  EXPECT_EQ(page.FooterTop, 6000 - (1000 + 300 + 57)) << "footer, its distance and 57 twips";
  EXPECT_EQ(page.BodyBottom, page.FooterTop);

  // The option drops only the 57 twips. The footer's height of 1000 and its distance of 300 from
  // the page's edge remain.
  paginator.SetOption(wpFooterMinimumDistanceToText, true);
  Paginate();
  EXPECT_EQ(paginator.Pages(*body).Page(0).FooterTop, 6000 - 1300);
}

TEST_F(Pagination, TallHeaderCountsAsHalfAPage) {
  // Five lines would be 5000 high. The height counted is 3000, half of the page's 6000, so the
  // body starts at 300 + 3000 and one line still fits above the bottom margin.
  AddHeaderFooter(wpIsHeader, wpraOnAllPages, "tall", 5);
  AddLines(1);
  Paginate();
  const TWPVirtPage& page = paginator.Pages(*body).Page(0);
  EXPECT_EQ(page.HeaderHeight, 3000);
  EXPECT_EQ(page.BodyTop, 3300);
}

TEST_F(Pagination, NoRoomForTheBodyDropsHeaderAndFooter) {
  AddHeaderFooter(wpIsHeader, wpraOnAllPages, "head", 4);
  // Three footer lines would begin at 6000 - 3357 = 2643. The header alone reaches down to at
  // least 3300, even when it is counted as half a page, so nothing would be left between them.
  AddHeaderFooter(wpIsFooter, wpraOnAllPages, "foot", 3);
  AddLines(1);
  Paginate();
  const TWPVirtPage& page = paginator.Pages(*body).Page(0);
  EXPECT_EQ(page.HeaderBlock, nullptr);
  EXPECT_EQ(page.FooterBlock, nullptr);
  // The body then takes the full height of the page, from edge to edge, and not the area between
  // the margins.
  EXPECT_EQ(page.BodyTop, 0);
  EXPECT_EQ(page.BodyBottom, 6000);
}

TEST_F(Pagination, MirroredMarginsSwapOnOddPages) {
  doc.Header().SetLeftMargin(1000);
  doc.Header().SetRightMargin(2000);
  doc.Header().SetMarginMirror(true);
  // The engine's column width is set by hand and does not follow the margins here: 4000 - 1000 -
  // 2000 leaves 1000.
  engine.SetColumnWidthTwips(1000);
  for (int i = 0; i < 5; ++i) Add(u"a");
  ExpectPages("pages_mirrored_margins");
  TWPVirtPageList& list = paginator.Pages(*body);
  ASSERT_EQ(list.Count(), 2);
  // Index 0 is page 1, an odd page, whose left side takes the right margin of 2000. Page 2 has the
  // margins as they were set.
  EXPECT_EQ(list.Page(0).LeftTwips, 2000);
  EXPECT_EQ(list.Page(1).LeftTwips, 1000);
  // The lines have to move with the margin of their page, although the paragraphs are laid out
  // alike on both.
  EXPECT_EQ(list.Page(0).Lines[0].X, 2000);
  EXPECT_EQ(list.Page(1).Lines[0].X, 1000);
}

TEST_F(Pagination, PageBreaksStartNewPagesButNotAnEmptyFirstPage) {
  TParagraph* first = AddLines(1);
  // The break stands before the very first line. Obeying it would leave a blank page in front, so
  // it has no effect and the four paragraphs make two pages of two lines.
  first->Include(psNewPage);
  AddLines(1);
  TParagraph* third = AddLines(1);
  third->Include(psNewPage);
  AddLines(1);
  ExpectPages("pages_page_breaks");
  EXPECT_EQ(paginator.PageCount(*body), 2);
  EXPECT_EQ(PageOf(first), 1);
  EXPECT_EQ(PageOf(third), 2);
}

TEST_F(Pagination, SpaceBeforeIsDroppedAtTheTopOfAPage) {
  for (int i = 0; i < 4; ++i) AddLines(1);
  // Four lines fill page 1, so this paragraph starts page 2. Its text then stands at the body top
  // of 1000, and only with the option does the space of 500 come before it.
  TParagraph* spaced = AddLines(1);
  spaced->SetAttr(WPAT_SpaceBefore, 500);
  Paginate();
  ASSERT_EQ(PageOf(spaced), 2);
  EXPECT_EQ(paginator.Pages(*body).Page(1).Lines[0].Y, 1000);

  // This option is one of the engine's, unlike the keep rules, which are set on the paginator.
  engine.SetOption(wpDontIgnoreSpacebeforeOnTopOfPage, true);
  Paginate();
  EXPECT_EQ(paginator.Pages(*body).Page(1).Lines[0].Y, 1500);
}

TEST_F(Pagination, KeepWithNextMovesThePairToTheNextPage) {
  for (int i = 0; i < 3; ++i) AddLines(1);
  TParagraph* heading = AddLines(1);
  heading->SetAttr(WPAT_ParKeepN, 1);
  // The three lines begin on page 2, and the heading is drawn after them from the foot of page 1.
  // Heading and text then fill page 2 exactly, with 1 + 3 lines.
  TParagraph* text = AddLines(3);
  ExpectPages("pages_keep_with_next");
  EXPECT_EQ(PageOf(heading), 2);
  EXPECT_EQ(PageOf(text), 2);

  // Ignores the attribute without removing it, so the heading goes back to the fourth line of page
  // 1.
  paginator.SetOption(wpfIgnoreKeepN, true);
  Paginate();
  EXPECT_EQ(PageOf(heading), 1);
}

// Works without the fixture: every case builds its own document, engine and paginator, so neither
// an option nor the keep attribute can carry over into the next case.
TEST(PaginationRules, KeepWidowAndOrphanRules) {
  struct Case {
    const char* Name;
    int Option;  // -1 none
    bool Keep;
    int Before;  // one-line paragraphs before the last one
    std::vector<int> Pages;  // page of each of the last paragraph's three lines
  };
  // Four lines fit on a page. With three paragraphs before it, the last one has a single line on
  // page 1, which is what the widow rule forbids here, so all of it moves. With two before it, two
  // lines would fit and the third would stand alone on page 2. The orphan rule forbids that and
  // sends the second line along.
  const std::vector<Case> cases = {
      {"split freely", -1, false, 3, {1, 2, 2}},
      {"kept together", -1, true, 3, {2, 2, 2}},
      {"no widow", wpfAvoidWidows, false, 3, {2, 2, 2}},
      {"no orphan", wpfAvoidOrphans, false, 2, {1, 2, 2}},
      {"orphan rule leaves a widow-free split alone", wpfAvoidOrphans, false, 3, {1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPRTFDataCollection document;
    TWPFakePlatform fonts;
    TWPRTFEngineBasis layout(document, fonts);
    // At 1440 units to the inch a device unit is one twip, so no rounding gets into the line
    // widths and heights.
    layout.SetResolution(1440, 1440);
    layout.SetColumnWidthTwips(3000);
    document.Header().SetPageHeight(6000);
    document.Header().SetTopMargin(1000);
    document.Header().SetBottomMargin(1000);
    TWPPaginator pages(layout);
    if (c.Option >= 0) pages.SetOption(static_cast<TWPPageFormatOptions>(c.Option), true);
    TWPRTFDataBlock* block = document.CheckHasBody();
    block->FirstPar()->SetText(u"x", 0);
    // Starts at 1 because the body's first paragraph, filled above, is the first of the paragraphs
    // counted by Before.
    for (int i = 1; i < c.Before; ++i) block->AppendParagraph()->SetText(u"x", 0);
    TParagraph* last = block->AppendParagraph();
    last->SetText(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaaaaaaaaaaa ", 0);
    if (c.Keep) last->SetAttr(WPAT_ParKeep, 1);
    pages.Paginate(*block);
    std::vector<int> actual;
    TWPVirtPageList& list = pages.Pages(*block);
    // Collects the pages in the order of the lines. A line that was lost makes the list shorter,
    // and one placed twice makes it longer, so both show up in the comparison.
    for (int line = 0; line < 3; ++line) {
      for (int i = 0; i < list.Count(); ++i) {
        for (const TWPVirtLine& record : list.Page(i).Lines) {
          if (record.Paragraph == last && record.Line == line) actual.push_back(i + 1);
        }
      }
    }
    EXPECT_EQ(actual, c.Pages);
  }
}

TEST_F(Pagination, LineTallerThanAPageStandsAloneOnAFreshPage) {
  AddLines(1);
  TParagraph* tall = AddLines(1);
  // Taller than the 4000 of the body and even than the whole page, so no page can ever hold the
  // line. It has to be placed all the same once it has a page to itself, or pagination would not
  // get past it.
  tall->SetAttr(WPAT_SpaceBetween, 7000);
  TParagraph* after = AddLines(1);
  Paginate();
  EXPECT_EQ(paginator.PageCount(*body), 3);
  EXPECT_EQ(PageOf(tall), 2);
  EXPECT_EQ(PageOf(after), 3);
}

TEST_F(Pagination, TableIsKeptOnOnePageWhenItFits) {
  engine.SetOption(wpfDontBreakTables, true);
  // Two lines and three rows make five, one more than page 1 holds. The table alone fits on a
  // page, so it moves as a whole. Without the option rows one and two stay on page 1.
  for (int i = 0; i < 2; ++i) AddLines(1);
  TParagraph* table = AddTable({{u"r1"}, {u"r2"}, {u"r3"}});
  ExpectPages("pages_table_kept");
  EXPECT_EQ(PageOf(table->RowAt(0)->FirstCell()), 2);
  EXPECT_EQ(PageOf(table->RowAt(2)->FirstCell()), 2);

  engine.SetOption(wpfDontBreakTables, false);
  Paginate();
  EXPECT_EQ(PageOf(table->RowAt(0)->FirstCell()), 1) << "without the option the table is split";
  EXPECT_EQ(PageOf(table->RowAt(2)->FirstCell()), 2);
}

TEST_F(Pagination, SplitTableRepeatsItsHeaderRows) {
  // The body's empty first paragraph stands above the table. Page 1 holds it with the header row,
  // r1 and r2, page 2 the repeated header with r3 to r5, and page 3 the header again with r6.
  TParagraph* table = AddTable({{u"head"}, {u"r1"}, {u"r2"}, {u"r3"}, {u"r4"}, {u"r5"}, {u"r6"}});
  table->RowAt(0)->Include(psHeaderRow);
  ExpectPages("pages_table_header_rows");
  TWPVirtPageList& list = paginator.Pages(*body);
  ASSERT_EQ(list.Count(), 3);
  ASSERT_FALSE(list.Page(1).Lines.empty());
  // The copy of a header row refers to the same paragraph as the row itself. Only the flag tells
  // the two apart.
  EXPECT_EQ(list.Page(1).Lines[0].Paragraph, table->RowAt(0)->FirstCell());
  EXPECT_TRUE(list.Page(1).Lines[0].Flags & wpvRepeatedRow);

  paginator.SetOption(wpfNoTableHeaderRows, true);
  Paginate();
  // Without repetition page 2 begins with the next row in turn, which is r3 at index 3.
  EXPECT_EQ(paginator.Pages(*body).Page(1).Lines[0].Paragraph, table->RowAt(3)->FirstCell());
}

TEST_F(Pagination, FooterRowsRepeatAtTheFootOfEveryPageOfTheTable) {
  // The repeated footer needs its room on page 1 before the page is full: the empty paragraph, r1,
  // r2 and the footer make four lines. Page 2 takes r3 to r5 and the footer row itself.
  TParagraph* table = AddTable({{u"r1"}, {u"r2"}, {u"r3"}, {u"r4"}, {u"r5"}, {u"foot"}});
  table->RowAt(5)->Include(psFooterRow);
  table->RowAt(2)->Include(psHeaderRow);  // not at the start: an ordinary row
  Paginate();
  TWPVirtPageList& list = paginator.Pages(*body);
  ASSERT_EQ(list.Count(), 2);
  const TWPVirtPage& first = list.Page(0);
  ASSERT_EQ(first.Lines.size(), 4u) << "the empty paragraph, two rows and the repeated footer";
  EXPECT_EQ(first.Lines[3].Paragraph, table->RowAt(5)->FirstCell());
  EXPECT_TRUE(first.Lines[3].Flags & wpvRepeatedRow);
  const TWPVirtPage& second = list.Page(1);
  EXPECT_EQ(second.Lines[0].Paragraph, table->RowAt(2)->FirstCell()) << "the marked middle row is not repeated";
  EXPECT_EQ(second.Lines.back().Paragraph, table->RowAt(5)->FirstCell());
  EXPECT_FALSE(second.Lines.back().Flags & wpvRepeatedRow) << "the footer row in its own place";
}

TEST_F(Pagination, RowsSplitAcrossPagesUnlessRowsAreKept) {
  AddLines(1);
  std::u16string three;
  for (int i = 0; i < 3; ++i) three += u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa ";
  // Page 1 holds the paragraph, the header row, r1 and the first line of the three-line row. Page
  // 2 holds the repeated header, the other two lines and the last row.
  TParagraph* table = AddTable({{u"head"}, {u"r1"}, {three}, {u"after"}});
  table->RowAt(0)->Include(psHeaderRow);
  TParagraph* cell = table->RowAt(2)->FirstCell();
  ExpectPages("pages_table_row_split");
  EXPECT_EQ(PageOf(cell, 0), 1);
  EXPECT_EQ(PageOf(cell, 1), 2);
  EXPECT_EQ(PageOf(cell, 2), 2);
  const TWPVirtPage& second = paginator.Pages(*body).Page(1);
  EXPECT_TRUE(second.Lines[0].Flags & wpvRepeatedRow) << "the header row is repeated above the rest of the row";
  EXPECT_TRUE(second.Lines[1].Flags & wpvCellSplit);

  // The row no longer splits and goes to page 2 as one piece, where it fills the page together
  // with the repeated header: 1 + 3 lines.
  paginator.SetOption(wpfDontBreakTableRows, true);
  Paginate();
  EXPECT_EQ(PageOf(cell, 0), 2);
}

TEST_F(Pagination, FloatingPicturesArePlacedOnTheirPage) {
  struct Case {
    const char* Name;
    uint32_t Flags;
    int RelX, RelY, Width, Height, Wrap;
    TWPRect Expected;  // x, y, right, bottom on the page
    int WrapFlags;
  };
  // The holder is the second line, with its top at 2000. Paragraph-relative pictures count y from
  // there but x from the page's edge, so an offset of 600, 100 gives 600, 2100. The third case
  // would reach 4300 and 6900 and is pushed back to end at 4000 and 6000. The narrow one leaves
  // 100 twips on either side between the margins at 500 and 3500.
  const std::vector<Case> cases = {
      {"page relative", wpobjfRelativeToPage, 200, 300, 500, 400, 3, {200, 300, 700, 700}, 0},
      {"paragraph relative below its line", wpobjfRelativeToParagraph, 600, 100, 500, 400, 1, {600, 2100, 1100, 2500}, 2},
      {"moved back inside the page", wpobjfRelativeToParagraph, 3800, 4500, 500, 400, 2, {3500, 5600, 4000, 6000}, 4},
      {"more room on the left takes text on the left", wpobjfRelativeToParagraph, 2500, 0, 800, 400, 0,
       {2500, 2000, 3300, 2400}, 2},
      {"narrow on both sides", wpobjfRelativeToParagraph, 600, 0, 2800, 400, 0, {600, 2000, 3400, 2400}, 16},
      {"behind text", wpobjfRelativeToPage | wpobjfBehindText, 0, 0, 100, 100, 4, {0, 0, 100, 100}, 7},
  };
  AddLines(1);
  TParagraph* holder = Add(u"x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Setting the text anew drops the picture of the case before, so the page has exactly one
    // image each time.
    holder->SetText(u"x", 0);
    TWPTextObj* object = holder->AppendNewObject(wpobjImage, false, false);
    object->SetObjFlags(c.Flags);
    object->SetRelX(c.RelX);
    object->SetRelY(c.RelY);
    object->SetWidth(c.Width);
    object->SetHeight(c.Height);
    object->SetWrap(c.Wrap);
    // Marks the paragraph for a new layout, so that the pagination below works with the new
    // picture.
    holder->Include(psMustReformat);
    Paginate();
    const TWPVirtPage& page = paginator.Pages(*body).Page(0);
    ASSERT_EQ(page.Images.size(), 1u);
    const TWPPageImage& image = page.Images[0];
    EXPECT_EQ((TWPRect{image.X, image.Y, image.X + image.Width, image.Y + image.Height}), c.Expected);
    EXPECT_EQ(image.WrapFlags, c.WrapFlags);
    EXPECT_EQ(image.Object, object);
  }
}

TEST_F(Pagination, FloatingPictureInATableCellIsPlacedWithItsLine) {
  // Rows of one line each: the third row's cell holds a picture 300 twips below its line, on page 2 after the
  // table is split; the row keeps its height.
  TParagraph* table = AddTable({{u"r1"}, {u"r2"}, {u"r3"}, {u"r4"}, {u"r5"}, {u"r6"}});
  // The empty paragraph and r1 to r3 fill page 1. This is r5, the second line of page 2, with its
  // top at 2000, so the picture is expected from 2300 to 2700.
  TParagraph* cell = table->RowAt(4)->FirstCell();
  TWPTextObj* object = cell->AppendNewObject(wpobjImage, false, false);
  object->SetObjFlags(wpobjfRelativeToParagraph);
  object->SetRelX(700);
  object->SetRelY(300);
  object->SetWidth(500);
  object->SetHeight(400);
  object->SetWrap(6);
  Paginate();
  TWPVirtPageList& list = paginator.Pages(*body);
  const int page = PageOf(cell);
  // Page 0 would mean that the cell was not found, and the index below would then be -1.
  ASSERT_GT(page, 0);
  const TWPVirtPage& holder = list.Page(page - 1);
  ASSERT_EQ(1u, holder.Images.size());
  int lineTop = 0;
  for (const TWPVirtLine& record : holder.Lines) {
    if (record.Paragraph == cell) lineTop = record.Y;
  }
  EXPECT_EQ(object, holder.Images[0].Object);
  EXPECT_EQ((TWPRect{700, lineTop + 300, 1200, lineTop + 700}),
            (TWPRect{holder.Images[0].X, holder.Images[0].Y, holder.Images[0].X + holder.Images[0].Width,
                     holder.Images[0].Y + holder.Images[0].Height}));
  // The picture hangs below its line into the next row's space. That row staying on the page shows
  // that the picture has not pushed it away.
  EXPECT_EQ(PageOf(table->RowAt(5)->FirstCell()), page);
  for (int i = 0; i < list.Count(); ++i) {
    if (i != page - 1) {
      EXPECT_TRUE(list.Page(i).Images.empty());
    }
  }
}

TEST_F(Pagination, PictureWithoutTextBesideItPushesTheTextDown) {
  TParagraph* holder = Add(u"x");
  TWPTextObj* object = holder->AppendNewObject(wpobjImage, false, false);
  object->SetObjFlags(wpobjfRelativeToParagraph);
  object->SetRelY(200);
  object->SetWidth(1000);
  object->SetHeight(1500);
  object->SetWrap(6);
  TParagraph* after = AddLines(1);
  ExpectPages("pages_floating_wrap_below");
  // The body top of 1000, the holder's own line of 1000 and then 1700 for the picture, which is
  // its offset of 200 and its height of 1500. The line ends at 4700 and so still fits above 5000.
  EXPECT_EQ(paginator.Pages(*body).Page(0).Lines.back().Y, 1000 + 1000 + 1700);
  EXPECT_EQ(PageOf(after), 1);
}

TEST_F(Pagination, VerticalCentring) {
  AddLines(2);
  paginator.SetOption(wpfCenterOnPageVert, true);
  Paginate();
  // Two lines use 2000 of the 4000, and half of the rest goes above them, so the first line starts
  // at 2000.
  EXPECT_EQ(paginator.Pages(*body).Page(0).Lines[0].Y, 1000 + (4000 - 2000) / 2);
}

TEST_F(Pagination, TypingOnPageOneStopsWhenPageStartsMatch) {
  std::vector<TParagraph*> pars;
  // Line counts go 1, 2, 3 in turn, 79 lines in all and so about twenty pages. Page starts fall in
  // the middle of paragraphs as well as between them.
  for (int i = 0; i < 40; ++i) pars.push_back(AddLines(1 + i % 3));
  Paginate();
  const int pages = paginator.PageCount(*body);
  // Makes sure that the small number of pages checked below is really a saving against the whole
  // document.
  ASSERT_GT(pages, 10);

  // A character more that keeps the line count.
  pars[0]->SetText(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 0);
  pars[0]->Include(psMustReformat);
  // The incremental way has a fixed order: change the text, mark the paragraph, lay it out again,
  // then call Repaginate with it. Repaginate compares page starts and needs the new lines for
  // that.
  engine.ReformatParagraph(*pars[0]);
  paginator.Repaginate(*body, *pars[0]);
  // The line count is the same, so a page soon starts where it did before, and the rest of the old
  // pages can be kept.
  EXPECT_LE(paginator.PagesLaidOut(), 2);
  const std::string incremental = DumpPages(paginator, *body);
  // A second paginator over the same engine gives the result of a full run without touching the
  // pages that the first one built step by step.
  TWPPaginator fresh(engine);
  fresh.Paginate(*body);
  EXPECT_EQ(incremental, DumpPages(fresh, *body));

  // A line more moves every page start after it.
  pars[1]->SetText(std::u16string(pars[1]->Text()) + u"bbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 0);
  pars[1]->Include(psMustReformat);
  engine.ReformatParagraph(*pars[1]);
  paginator.Repaginate(*body, *pars[1]);
  TWPPaginator again(engine);
  again.Paginate(*body);
  EXPECT_EQ(DumpPages(paginator, *body), DumpPages(again, *body));
}

TEST_F(Pagination, LastPageFooterFollowsAnEdit) {
  AddHeaderFooter(wpIsFooter, wpraOnAllPages, "all");
  AddHeaderFooter(wpIsFooter, wpraOnLastPage, "last");
  std::vector<TParagraph*> pars;
  // The footer leaves the body 1000 to 4643, three lines a page, so the fourth paragraph is alone
  // on page 2.
  for (int i = 0; i < 4; ++i) pars.push_back(AddLines(1));
  Paginate();
  ASSERT_EQ(paginator.PageCount(*body), 2);
  EXPECT_EQ(paginator.Pages(*body).Page(1).FooterBlock->Name(), "last");

  std::u16string longer;
  for (int i = 0; i < 4; ++i) longer += u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa ";
  // Four lines instead of one make seven in all: 3, 3 and 1. Page 2 still starts at the same line,
  // but it is no longer the last, so its footer has to be chosen again.
  pars[3]->SetText(longer, 0);
  pars[3]->Include(psMustReformat);
  engine.ReformatParagraph(*pars[3]);
  paginator.Repaginate(*body, *pars[3]);
  // Checks the incremental result against the file. ExpectPages would paginate from scratch and
  // hide a mistake made by Repaginate.
  ExpectText("pages_last_page_footer_after_edit", DumpPages(paginator, *body));
  TWPVirtPageList& list = paginator.Pages(*body);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Page(1).FooterBlock->Name(), "all");
  EXPECT_EQ(list.Page(2).FooterBlock->Name(), "last");
}

TEST_F(Pagination, BookmarksKnowTheirPage) {
  for (int i = 0; i < 5; ++i) AddLines(1);
  TParagraph* marked = Add(u"mark");
  // The last two arguments say that the object is one of a pair and whether it is the closing one.
  // The pair gives one entry in the result, under the name that both share.
  TWPTextObj* opening = marked->CreateObjectAt(0, wpobjBookmark, true, false);
  opening->SetName("chapter");
  TWPTextObj* closing = marked->AppendNewObject(wpobjBookmark, true, true);
  closing->SetName("chapter");
  TParagraph* first = body->FirstPar();
  // A bookmark without a partner, which has to be found as well.
  first->CreateObjectAt(0, wpobjBookmark, false, false)->SetName("start");
  Paginate();
  const std::map<std::string, int> pages = paginator.BookmarkPages(*body);
  // Four lines fill page 1, so the sixth paragraph is on page 2. The pages in the result count
  // from 1.
  EXPECT_EQ(pages, (std::map<std::string, int>{{"chapter", 2}, {"start", 1}}));
}

TEST_F(Pagination, TheEditorsEngineRepaginatesAfterEachRelayout) {
  std::vector<TParagraph*> pars;
  for (int i = 0; i < 6; ++i) pars.push_back(AddLines(1));
  // From here on ReformatAll also paginates, so the test never calls the paginator itself.
  engine.SetPaginator(&paginator);
  engine.ReformatAll();
  EXPECT_EQ(paginator.PageCount(*body), 2);

  // The editor names the paragraph it changed.
  std::u16string four;
  for (int i = 0; i < 4; ++i) four += u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa ";
  pars[0]->SetText(four, 0);
  TWPNotifyArgs args;
  args.Block = body;
  args.Paragraph = pars[0];
  // Tells the engine through the document which paragraph changed. The next ReformatAll then finds
  // 4 + 5 = 9 lines, which need three pages.
  doc.Notify(wpnReformatWindow, args);
  engine.ReformatAll();
  EXPECT_EQ(paginator.PageCount(*body), 3);
  // The engine belongs to the base class and is destroyed after the paginator, so it must not keep
  // a pointer to it.
  engine.SetPaginator(nullptr);
}

TEST_F(Pagination, GetPageCreatesMissingPages) {
  AddLines(1);
  Paginate();
  // The argument is an index from zero. Asking for 4 with one page present makes the four pages
  // missing up to it, and they have the usual geometry.
  TWPVirtPage& page = paginator.GetPage(*body, 4);
  EXPECT_EQ(page.PageNumber, 4);
  EXPECT_EQ(paginator.PageCount(*body), 5);
  EXPECT_EQ(page.BodyTop, 1000);
}

// Page numbers shown per page (1-based) for the pages of the body.
std::vector<int> ShownNumbers(TWPPaginator& paginator, TWPRTFDataBlock& body) {
  std::vector<int> numbers;
  TWPVirtPageList& list = paginator.Pages(body);
  // PageNr counts from zero and can start again within the document, so it may differ from the
  // page's place in the list.
  for (int i = 0; i < list.Count(); ++i) numbers.push_back(list.Page(i).PageNr + 1);
  return numbers;
}

TEST_F(Pagination, PageNumbersRestartWithTheirSection) {
  // Four lines per page. A continuous section below the top of page 2 restarts the numbering on page 3; a section
  // that starts page 4 counts it as the first.
  auto restart = [&](TParagraph* p, bool pageBreak) {
    TWPRTFSectionProps* section = doc.NewSection();
    p->Include(psNewSection);
    p->Include(psRestartPageNr);
    if (pageBreak) p->Include(psNewPage);
    p->SetSectionID(section->SectionID());
  };
  // Paragraph 6 is the second line of page 2, so its restart waits for page 3, which holds only
  // paragraph 9. Paragraph 10 breaks to page 4 and restarts there at once. With the five after it,
  // pages 4 and 5 hold four lines and two.
  for (int i = 0; i < 5; ++i) AddLines(1);
  restart(AddLines(1), false);
  for (int i = 0; i < 3; ++i) AddLines(1);
  TParagraph* second = AddLines(1);
  restart(second, true);
  for (int i = 0; i < 5; ++i) AddLines(1);
  Paginate();
  EXPECT_EQ((std::vector<int>{1, 2, 1, 1, 2}), ShownNumbers(paginator, *body));
  EXPECT_EQ(4, PageOf(second));
  // Every line's entry in its paragraph's line table carries the number of the page it stands on.
  TWPVirtPageList& list = paginator.Pages(*body);
  for (int i = 0; i < list.Count(); ++i) {
    for (const TWPVirtLine& record : list.Page(i).Lines) {
      EXPECT_EQ(list.Page(i).PageNr, ParLayout(*record.Paragraph)->Lines[static_cast<size_t>(record.Line)].Page);
    }
  }
  // Pages made on demand go on counting.
  EXPECT_EQ(2, paginator.GetPage(*body, 5).PageNr);
}

TEST_F(Pagination, RepaginationKeepsRestartedPageNumbers) {
  std::vector<TParagraph*> pars;
  for (int i = 0; i < 40; ++i) {
    TParagraph* p = AddLines(1 + i % 3);
    // Two kinds of restart: paragraph 12 begins its section without a page break, paragraph 25 at
    // the top of a new page.
    if (i == 12 || i == 25) {
      TWPRTFSectionProps* section = doc.NewSection();
      p->Include(psNewSection);
      p->Include(psRestartPageNr);
      if (i == 25) p->Include(psNewPage);
      p->SetSectionID(section->SectionID());
    }
    pars.push_back(p);
  }
  Paginate();
  ASSERT_NE(std::string::npos, DumpPages(paginator, *body).find(" number=1"));

  struct TEdit {
    const char* Name;
    int Paragraph;
    std::u16string Text;
    bool RemoveRestart;
  };
  // The edits add up, since each works on the document and pages left by the one before. The third
  // takes paragraph 14 from three lines to one. The last leaves every page start where it is and
  // changes only the numbers, so matching page starts alone must not end the repagination.
  const TEdit edits[] = {
      {"a character more on page one", 0, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", false},
      {"a line more before the first restart", 1, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbb "
                                                  u"ccccccccccccccccccccccccccccc ",
       false},
      {"a line less inside the first restarted section", 14, u"a", false},
      {"the first restart dropped", 12, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa ", true},
  };
  for (const TEdit& e : edits) {
    SCOPED_TRACE(e.Name);
    TParagraph* p = pars[static_cast<size_t>(e.Paragraph)];
    p->SetText(e.Text, 0);
    if (e.RemoveRestart) p->Exclude(psRestartPageNr);
    p->Include(psMustReformat);
    engine.ReformatParagraph(*p);
    paginator.Repaginate(*body, *p);
    TWPPaginator fresh(engine);
    fresh.Paginate(*body);
    EXPECT_EQ(DumpPages(fresh, *body), DumpPages(paginator, *body));
  }
}

TEST_F(Pagination, RepaginationStartsBeforeParagraphsKeptWithTheChangedOne) {
  // A one-line paragraph, four one-line paragraphs kept with the next one, a two-line paragraph and one on a new
  // page. The chains from the first two kept paragraphs are too tall to move, the one from the third moves to
  // page 2. When the last one shrinks to one line, the chain from the second moves instead: page 1 changes
  // although the edit is on page 2.
  AddLines(1);
  std::vector<TParagraph*> chain;
  for (int i = 0; i < 4; ++i) {
    chain.push_back(AddLines(1));
    chain.back()->SetAttr(WPAT_ParKeepN, 1);
  }
  TParagraph* last = AddLines(2);
  // The page break closes off the group, so the last paragraph of the body cannot influence how
  // the chain is placed.
  AddLines(1)->Include(psNewPage);
  Paginate();
  // In lines, the chains from the four kept paragraphs up to the last one need 6, 5, 4 and 3, and
  // a page holds four. The third is the first that fits, so the break comes before it.
  ASSERT_EQ(1, PageOf(chain[1]));
  ASSERT_EQ(2, PageOf(chain[2]));
  last->SetText(u"a", 0);
  last->Include(psMustReformat);
  engine.ReformatParagraph(*last);
  paginator.Repaginate(*body, *last);
  // With one line less the chain from the second kept paragraph needs 3 + 1 = 4 lines and fits.
  // Page 1 keeps just two lines, so Repaginate has to begin earlier than the page of the edit.
  EXPECT_EQ(2, PageOf(chain[1]));
  TWPPaginator fresh(engine);
  fresh.Paginate(*body);
  EXPECT_EQ(DumpPages(fresh, *body), DumpPages(paginator, *body));
}

}  // namespace
}  // namespace zant
