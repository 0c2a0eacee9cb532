// Text flow on pages: multiple columns and column widths per section, and lines shortened or moved below
// floating pictures by their wrap mode (fake font, small pages).
#include "LayoutTestSupport.h"

#include "WPAttrCodes.h"
#include "WPOBJ_Image.h"
#include "WPPagination.h"

namespace zant {
namespace {

using testing_support::LayoutTest;

// Pages 4000 x 6000 twips, margins 500, 500, 1000, 1000: a body 3000 wide holding four lines of 1000 in
// height; every character is 100 wide.
class TextFlow : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    UseSmallPages();
    engine.ClearColumnWidth();
  }

  std::vector<TWPVirtLine> LinesOf(const TParagraph* p) {
    std::vector<TWPVirtLine> out;
    TWPVirtPageList& list = paginator.Pages(*body);
    for (int i = 0; i < list.Count(); ++i) {
      for (const TWPVirtLine& record : list.Page(i).Lines) {
        if (record.Paragraph == p) out.push_back(record);
      }
    }
    return out;
  }
  int PageOf(const TParagraph* p) {
    TWPVirtPageList& list = paginator.Pages(*body);
    for (int i = 0; i < list.Count(); ++i) {
      for (const TWPVirtLine& record : list.Page(i).Lines) {
        if (record.Paragraph == p) return i + 1;
      }
    }
    return 0;
  }
  // A picture floating at a page position, held by its own short paragraph.
  TWPTextObj* AddPicture(int x, int y, int width, int height, int wrap, uint32_t flags = wpobjfRelativeToPage) {
    TParagraph* holder = Add(u"x");
    TWPTextObj* object = holder->AppendNewObject(wpobjImage, false, false);
    object->SetObjFlags(flags);
    object->SetRelX(x);
    object->SetRelY(y);
    object->SetWidth(width);
    object->SetHeight(height);
    object->SetWrap(wrap);
    return object;
  }
  std::u16string Words(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) text += u"aaaa ";
    return text;
  }

  TWPPaginator paginator{engine};
};

TEST_F(TextFlow, LinesFillTheColumnsOfAPageInTurn) {
  // Two columns 200 apart: each (3000 - 200) / 2 = 1400 wide, the second starting at 500 + 1400 + 200.
  TParagraph* first = Add(u"one");
  first->SetAttr(WPAT_COLUMNS, 2);
  first->SetAttr(WPAT_COLUMN_X, 200);
  std::vector<TParagraph*> rest;
  for (int i = 0; i < 9; ++i) rest.push_back(Add(u"line"));
  paginator.Paginate(*body);
  TWPVirtPageList& pages = paginator.Pages(*body);
  ASSERT_EQ(pages.Count(), 2);
  EXPECT_EQ(ParLayout(*first)->FrameWidthFormatted, 1400);
  ASSERT_EQ(pages.Page(0).Columns.size(), 2u);
  EXPECT_EQ(pages.Page(0).Columns[1].Left, 2100);
  EXPECT_EQ(pages.Page(0).Columns[1].Width, 1400);
  const struct {
    int paragraph;
    int page, x, y;
  } places[] = {{2, 1, 500, 4000}, {3, 1, 2100, 1000}, {6, 1, 2100, 4000}, {7, 2, 500, 1000}, {8, 2, 500, 2000}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.paragraph);
    const TParagraph* p = rest[static_cast<size_t>(place.paragraph)];
    ASSERT_EQ(LinesOf(p).size(), 1u);
    EXPECT_EQ(PageOf(p), place.page);
    EXPECT_EQ(LinesOf(p)[0].X, place.x);
    EXPECT_EQ(LinesOf(p)[0].Y, place.y);
  }
  EXPECT_NE(DumpPages(paginator, *body).find("columns=2"), std::string::npos);
}

TEST_F(TextFlow, LongParagraphContinuesInTheNextColumn) {
  TParagraph* p = Add(Words(30));  // 14 characters a line: three words, 10 lines
  p->SetAttr(WPAT_COLUMNS, 2);
  p->SetAttr(WPAT_COLUMN_X, 200);
  paginator.Paginate(*body);
  const std::vector<TWPVirtLine> lines = LinesOf(p);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[3].X, 500);
  EXPECT_EQ(lines[4].X, 2100);
  EXPECT_EQ(lines[4].Y, 1000);
  EXPECT_EQ(lines[4].Flags & wpvContinued, wpvContinued);
  EXPECT_EQ(paginator.PageCount(*body), 2);
}

TEST_F(TextFlow, EachSectionHasItsOwnColumnWidth) {
  // Page setup: one column of 3000. Section: margins 1000 each side and three columns 300 apart.
  TWPRTFSectionProps* section = doc.NewSection();
  section->SetSelect(wpsoMargins);
  section->SetLeftMargin(1000);
  section->SetRightMargin(1000);
  section->SetTopMargin(1000);
  section->SetBottomMargin(1000);
  TParagraph* before = Add(u"before");
  TParagraph* start = Add(u"start");
  start->Include(psNewSection);
  start->SetSectionID(section->SectionID());
  start->SetAttr(WPAT_COLUMNS, 3);
  start->SetAttr(WPAT_COLUMN_X, 300);
  TParagraph* after = Add(u"after");
  paginator.Paginate(*body);
  EXPECT_EQ(ParLayout(*before)->FrameWidthFormatted, 3000);
  EXPECT_EQ(ParLayout(*start)->FrameWidthFormatted, 466);  // (2000 - 2 * 300) / 3
  EXPECT_EQ(ParLayout(*after)->FrameWidthFormatted, 466);
  // The section's columns begin on the next page, since the first one already holds a line.
  EXPECT_EQ(PageOf(start), 1);
  const TWPVirtPage& second = paginator.Pages(*body).Page(paginator.PageCount(*body) - 1);
  EXPECT_EQ(second.ColumnCount, 3);
  // Editing inside the section keeps its width.
  after->SetText(u"after all", 0);
  after->Include(psMustReformat);
  engine.ReformatParagraph(*after);
  EXPECT_EQ(ParLayout(*after)->FrameWidthFormatted, 466);
}

TEST_F(TextFlow, LinesBesidePicturesFollowTheWrapMode) {
  // A picture 1000 x 1500 at a page position; the paragraph below it starts at 2000, in the picture's band
  // (1000 to 2500) with its first line only. The gap to the picture is 1440 / 25 = 57.
  const struct {
    const char* name;
    int x, wrap;
    uint32_t flags;
    int firstX, firstWidth, firstY;
  } cases[] = {
      {"text on the right", 500, 2, wpobjfRelativeToPage, 1557, 1943, 2000},
      {"text on the left", 2500, 1, wpobjfRelativeToPage, 500, 1943, 2000},
      {"both sides, picture at the left", 500, 4, wpobjfRelativeToPage, 1557, 1943, 2000},
      {"side with more room: the right", 500, 0, wpobjfRelativeToPage, 1557, 1943, 2000},
      {"no text beside: below it in steps of 1/16 inch", 500, 6, wpobjfRelativeToPage, 500, 3000, 2540},
      {"text across it", 500, 3, wpobjfRelativeToPage, 500, 3000, 2000},
      {"behind text, across", 500, 3, wpobjfRelativeToPage | wpobjfBehindText, 500, 3000, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A document of its own for each case.
    TWPRTFDataCollection document;
    document.Header().SetPageWidth(4000);
    document.Header().SetPageHeight(6000);
    document.Header().SetLeftMargin(500);
    document.Header().SetRightMargin(500);
    document.Header().SetTopMargin(1000);
    document.Header().SetBottomMargin(1000);
    TWPRTFEnginePaint layout(document, platform);
    layout.SetResolution(1440, 1440);
    TWPPaginator pages(layout);
    TWPRTFDataBlock* block = document.CheckHasBody();
    TParagraph* holder = block->FirstPar();
    holder->SetText(u"x", 0);
    TWPTextObj* object = holder->AppendNewObject(wpobjImage, false, false);
    object->SetObjFlags(c.flags);
    object->SetRelX(c.x);
    object->SetRelY(1000);
    object->SetWidth(1000);
    object->SetHeight(1500);
    object->SetWrap(c.wrap);
    TParagraph* text = block->AppendParagraph();
    text->SetText(Words(10), 0);
    pages.Paginate(*block);
    std::vector<TWPVirtLine> lines;
    for (int i = 0; i < pages.PageCount(*block); ++i) {
      for (const TWPVirtLine& record : pages.Pages(*block).Page(i).Lines) {
        if (record.Paragraph == text) lines.push_back(record);
      }
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].X, c.firstX);
    EXPECT_EQ(lines[0].Width, c.firstWidth);
    EXPECT_EQ(lines[0].Y, c.firstY);
    // The next line lies below the picture and has the whole column.
    EXPECT_EQ(lines[1].X, 500);
    EXPECT_EQ(lines[1].Width, 3000);
    EXPECT_EQ(ParLayout(*text)->OverlapsFloating, c.firstWidth != 3000 || c.firstY != 2000);
  }
}

TEST_F(TextFlow, ShortenedLinesTakeTheWholeWidthAgainWhenThePictureGoes) {
  TWPTextObj* picture = AddPicture(500, 1000, 1000, 2500, 2);
  TParagraph* text = Add(Words(12));  // four words beside the picture, six on a full line
  paginator.Paginate(*body);
  const std::vector<TWPVirtLine> beside = LinesOf(text);
  ASSERT_GE(beside.size(), 3u);
  EXPECT_EQ(beside[0].X, 1557);
  EXPECT_EQ(beside[1].X, 1557);
  EXPECT_EQ(beside[2].X, 500);
  const size_t wrappedCount = beside.size();
  // Text across the picture from now on: the paragraph itself did not change, its lines do.
  picture->SetWrap(3);
  paginator.Paginate(*body);
  const std::vector<TWPVirtLine> across = LinesOf(text);
  EXPECT_LT(across.size(), wrappedCount);
  for (const TWPVirtLine& line : across) EXPECT_EQ(line.X, 500);
  EXPECT_FALSE(ParLayout(*text)->OverlapsFloating);
}

TEST_F(TextFlow, PictureFillingTheColumnSendsTheTextToTheNextPage) {
  AddPicture(0, 0, 4000, 6000, 6);
  TParagraph* text = Add(u"text");
  paginator.Paginate(*body);
  EXPECT_EQ(PageOf(text), 2);
  EXPECT_EQ(LinesOf(text).at(0).Y, 1000);
}

TEST_F(TextFlow, ParagraphPicturesAlignInTheTextAreaOrTheMargin) {
  // Text area 500..3500 (the paragraph indented 200 on the left); a picture 1000 wide.
  const struct {
    const char* name;
    uint32_t align;
    int x;
  } cases[] = {
      {"right", wpobjfAlignRight, 2500},
      {"centred", wpobjfAlignCenter, 1600},
      {"in the margin, 0.2 cm from the text", wpobjfAlignInMargin, 0},  // 700 - 113 - 1000 is moved back to 0
      {"as placed", 0, 300},
  };
  TParagraph* holder = Add(u"x");
  holder->SetAttr(WPAT_IndentLeft, 200);
  TWPTextObj* object = holder->AppendNewObject(wpobjImage, false, false);
  object->SetRelX(300);
  object->SetWidth(1000);
  object->SetHeight(500);
  object->SetWrap(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    object->SetObjFlags(wpobjfRelativeToParagraph | c.align);
    holder->Include(psMustReformat);
    paginator.Paginate(*body);
    ASSERT_EQ(paginator.Pages(*body).Page(0).Images.size(), 1u);
    EXPECT_EQ(paginator.Pages(*body).Page(0).Images[0].X, c.x);
  }
}

}  // namespace
}  // namespace zant
