// Text positions: the hit test from a page point to a character, caret places, word-wise movement and the
// cursor's line-wise movement over the real line layout.
#include "LayoutTestSupport.h"

#include "WPCursor.h"
#include "WPPagination.h"
#include "WPTextPositions.h"

namespace zant {
namespace {

using testing_support::LayoutTest;

class TextPositions : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    UseSmallPages();
  }

  // Gives a reference into the paginator's own list, not a copy, so a test paginates before
  // calling it.
  const TWPVirtPage& FirstPage() { return paginator.Pages(*body).Page(0); }

  // Members are built in the order they are declared, and positions is built from paginator, so
  // paginator has to stand first.
  TWPPaginator paginator{engine};
  TWPTextPositions positions{engine, paginator};
};

TEST_F(TextPositions, HitTestAt600DpiTakesTheFirstTwoThirdsOfACharacterAsBeforeIt) {
  engine.SetResolution(600, 600);
  TParagraph* p = Add(u"abcd");
  paginator.Paginate(*body);
  // Every character 30 units wide: a third is 10, below the 60 units of a tenth of an inch.
  for (TWPCharMetric& m : ParLayout(*p)->Chars) m.Width = 30;
  const TWPVirtLine& line = FirstPage().Lines.at(0);
  // Left edge of the character with index 1; the points below are measured from it.
  const int second = line.X + 30;
  const int y = line.Y + 5;
  struct TCase {
    const char* Name;
    int X;
    int Expected;
  };
  // Two thirds of 30 is 20, so 19 units into the second character still gives 1 and 21 gives 2.
  // The point 9 units before its edge is 21 units into the first character and therefore also
  // gives 1. Beyond the text, 4 * 30 = 120 wide, the result is the text length 4.
  const TCase cases[] = {
      {"10 units into the character: before it", second + 10, 1},
      {"19 units into it: still before it", second + 19, 1},
      {"21 units into it: after it", second + 21, 2},
      {"in the previous character's last third: before it", second - 9, 1},
      {"at the line's left edge", line.X, 0},
      {"right of the last character", line.X + 200, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPPointPosition hit;
    ASSERT_TRUE(positions.PositionAtPoint(FirstPage(), c.X, y, hit));
    EXPECT_EQ(p, hit.Paragraph);
    EXPECT_EQ(c.Expected, hit.CharIndex);
    EXPECT_TRUE(hit.Exact);
  }
}

TEST_F(TextPositions, PointsNearALineAreNotExactAndFarPointsFindNothing) {
  Add(u"first");
  TParagraph* second = Add(u"second");
  paginator.Paginate(*body);
  // The last line on the page has nothing below it, so a point under it cannot fall into another
  // line's band.
  const TWPVirtLine& last = FirstPage().Lines.back();
  TWPPointPosition hit;
  // Within 1/25 inch below the last line.
  ASSERT_TRUE(positions.PositionAtPoint(FirstPage(), last.X + 150, last.Y + last.Height + 50, hit));
  EXPECT_EQ(second, hit.Paragraph);
  // 150 is 50 units into the second character, which is 100 wide: short of two thirds, so the
  // position is before it.
  EXPECT_EQ(1, hit.CharIndex);
  EXPECT_FALSE(hit.Exact);
  // 1/25 inch is about 57 units at 1440 per inch: 50 below the line was still within reach, 100 is
  // not.
  EXPECT_FALSE(positions.PositionAtPoint(FirstPage(), last.X, last.Y + last.Height + 100, hit));
  // Left of the text, in a line's band: that line without the horizontal test.
  ASSERT_TRUE(positions.PositionAtPoint(FirstPage(), 10, last.Y + 10, hit));
  EXPECT_EQ(second, hit.Paragraph);
  EXPECT_EQ(0, hit.CharIndex);
  // Exact depends here on the vertical position: the point lies in the line's band, though it is
  // left of the text. The point below the line was not exact.
  EXPECT_TRUE(hit.Exact);
}

TEST_F(TextPositions, HeadersAreSearchedWhenAskedFor) {
  TWPRTFDataBlock* header = doc.AddBlock(wpIsHeader, wpraOnAllPages, "header");
  // Works whether or not the new block already holds a paragraph; a second one would put the text
  // on another line.
  TParagraph* h = header->FirstPar() != nullptr ? header->FirstPar() : header->AppendParagraph();
  h->SetText(u"head", 0);
  Add(u"body");
  // The header has to exist by now, because the page takes its HeaderBlock while paginating.
  paginator.Paginate(*body);
  const TWPVirtPage& page = FirstPage();
  ASSERT_EQ(header, page.HeaderBlock);
  TWPPointPosition hit;
  // The last argument turns the search to the header. 210 is 10 units into the third character,
  // hence index 2.
  ASSERT_TRUE(positions.PositionAtPoint(page, page.Left + 210, page.HeaderTop + 100, hit, true));
  EXPECT_EQ(header, hit.Block);
  EXPECT_EQ(h, hit.Paragraph);
  EXPECT_EQ(2, hit.CharIndex);
  // The same distance from the left would meet a character of the body text, but with the header
  // asked for the body is not searched.
  EXPECT_FALSE(positions.PositionAtPoint(page, page.Left + 210, page.BodyTop + 100, hit, true));
}

TEST_F(TextPositions, TableBordersAreReportedNearCellEdges) {
  TParagraph* table = AddTable({{u"aaaaaaaa", u"b"}, {u"c", u"d"}});
  paginator.Paginate(*body);
  // The table's first child is its row, and the row's first child is the cell.
  TParagraph* firstCell = table->ChildPar()->ChildPar();
  const TWPParLayout& cell = *ParLayout(*firstCell);
  const TWPParLayout& row = *ParLayout(*table->ChildPar());
  const TWPVirtPage& page = FirstPage();
  // The cell's right edge on the page: its frame, moved as the page places the row.
  const TWPVirtLine* record = nullptr;
  for (const TWPVirtLine& r : page.Lines) {
    if (r.Paragraph == firstCell) record = &r;
  }
  ASSERT_NE(nullptr, record);
  const TWPLine& line = cell.Lines.at(0);
  // The record has the line's place on the page, the layout has its place in the table. Taking the
  // line's offset within the layout from the record leaves the page position of the layout's zero
  // point, from which the cell's right edge is then measured.
  const int lineLeft = record->X - (cell.Frame.Left + cell.Frame.Insets.Left + line.X);
  const int right = lineLeft + cell.Frame.Left + cell.Frame.Width;
  // The same step vertically: the line's offset is made of the cell's top, the line's top and the
  // alignment offset. Adding the row's top gives the row's place on the page.
  const int rowTop = record->Y - (cell.Top + line.Top + cell.VertOffset) + row.Top;
  TWPPointPosition hit;
  ASSERT_TRUE(positions.PositionAtPoint(page, right - 10, rowTop + 100, hit));
  EXPECT_EQ(wpColumnBorder, hit.TableBorder);
  EXPECT_EQ(firstCell, hit.BorderCell);
  // 200 units away from the right edge the column border is out of reach, so only the row's lower
  // edge, 10 units below, can be reported.
  ASSERT_TRUE(positions.PositionAtPoint(page, right - 200, rowTop + row.Height - 10, hit));
  EXPECT_EQ(wpRowBorder, hit.TableBorder);
  ASSERT_TRUE(positions.PositionAtPoint(page, right - 200, rowTop + 100, hit));
  EXPECT_EQ(wpNoBorder, hit.TableBorder);
}

TEST_F(TextPositions, PicturesAndTheirHandlesComeBeforeText) {
  TParagraph* p = Add(u"text");
  paginator.Paginate(*body);
  TWPVirtPage& page = paginator.Pages(*body).Page(0);
  // The picture is not part of the document. It is entered in the page's image list by hand, after
  // pagination, so the test fixes its exact place.
  TWPTextObj picture(wpobjImage);
  TWPPageImage image;
  image.X = 1000;
  image.Y = 1000;
  image.Width = 400;
  image.Height = 400;
  image.Object = &picture;
  image.Paragraph = p;
  page.Images.push_back(image);
  TWPPointPosition hit;
  ASSERT_TRUE(positions.PositionAtPoint(page, 1200, 1200, hit));
  EXPECT_EQ(&picture, hit.Object);
  EXPECT_EQ(-1, hit.SizingHandle);
  // The point is the lower right corner, 1000 + 400 both ways. The handle is looked for with the
  // picture passed as the last argument; the call before it, without one, gives -1.
  ASSERT_TRUE(positions.PositionAtPoint(page, 1400, 1400, hit, false, &picture));
  EXPECT_EQ(4, hit.SizingHandle);
  // The list holds the address of a local object, which ends with this test while the paginator
  // lives on in the fixture.
  page.Images.clear();
}

TEST_F(TextPositions, CaretPlaceStandsBeforeTheCharacter) {
  TParagraph* p = Add(u"abcdefghij klm");
  paginator.Paginate(*body);
  TWPCaretPlace place;
  ASSERT_TRUE(positions.CaretPlace(*body, *p, 3, place));
  const TWPVirtLine& line = FirstPage().Lines.at(0);
  EXPECT_EQ(0, place.PageIndex);
  // Three characters of 100 stand before the position, so the caret is at 300. Its rectangle is
  // one unit wide and as high as the line.
  EXPECT_EQ((TWPRect{line.X + 300, line.Y, line.X + 301, line.Y + line.Height}), place.Rect);
  EXPECT_EQ(line.Y + line.Base, place.Base);
  // The hit test of that place gives the position back.
  TWPPointPosition hit;
  // One unit inside the rectangle is one unit into the character with index 3, well within its
  // first two thirds.
  ASSERT_TRUE(positions.PositionAtPoint(FirstPage(), place.Rect.Left + 1, place.Rect.Top + 1, hit));
  EXPECT_EQ(3, hit.CharIndex);
}

TEST_F(TextPositions, DisplayPointsMapBackToLayoutUnitsOfThePage) {
  TParagraph* p = Add(u"abcd");
  paginator.Paginate(*body);
  TWPDisplayPage shown;
  shown.Source = &FirstPage();
  shown.TextOffsetX = 100;
  shown.TextOffsetY = 50;
  // At zoom 0.5 on a 96 dpi desktop one pixel is 30 layout units: layout point (720, 1110).
  TWPPointPosition hit;
  // The offsets come off before scaling: (124 - 100) * 30 = 720 and (87 - 50) * 30 = 1110. With
  // the text starting at 500, 720 is 20 units into the third character, which gives index 2.
  ASSERT_TRUE(positions.PositionAtDisplayPoint(shown, 124, 87, 0.5, 96, hit));
  EXPECT_EQ(p, hit.Paragraph);
  EXPECT_EQ(2, hit.CharIndex);
  shown.Source = nullptr;
  // A display page without a source page finds nothing and returns false.
  EXPECT_FALSE(positions.PositionAtDisplayPoint(shown, 124, 87, 0.5, 96, hit));
}

// Needs no engine or fixture, since these movements work on the text and the paragraph chain
// alone.
TEST(WordMovement, StopsAtWordStartsAndBeforeStops) {
  TWPRTFDataCollection doc;
  TParagraph* previous = doc.CheckHasBody()->FirstPar();
  previous->SetText(u"first", 0);
  TParagraph* p = doc.Body()->AppendParagraph();
  p->SetText(u"bar foo, baz", 0);
  TParagraph* next = doc.Body()->AppendParagraph();
  next->SetText(u"next", 0);
  struct TCase {
    const char* Name;
    bool Left;
    int From;
    TParagraph* ExpectedParagraph;
    int Expected;
  };
  // In the text bar starts at 0, foo at 4, the comma is at 7, the blank at 8, baz starts at 9 and
  // the length is 12. The two directions are not mirror images: from 9 left stops at 7, but from 7
  // right stops at 8.
  const std::vector<TCase> cases = {
      {"left from the start of baz stops before the comma", true, 9, p, 7},
      {"left again goes to the start of foo", true, 7, p, 4},
      {"left from inside a word goes to its start", true, 6, p, 4},
      {"left from foo goes to bar", true, 4, p, 0},
      {"left at the start goes to the previous paragraph's end", true, 0, previous, 5},
      {"right from bar goes to foo", false, 0, p, 4},
      {"right from foo stays before the comma", false, 4, p, 7},
      {"right on a stop moves over it", false, 7, p, 8},
      {"right from a blank goes to the next word", false, 8, p, 9},
      {"right from the last word goes to the end", false, 9, p, 12},
      {"right at the end goes to the next paragraph", false, 12, next, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPPosition position{p, c.From};
    // The position is changed in place, and moving into a neighbouring paragraph also counts as
    // success.
    EXPECT_TRUE(c.Left ? WordLeft(position) : WordRight(position));
    EXPECT_EQ(c.ExpectedParagraph, position.Paragraph);
    EXPECT_EQ(c.Expected, position.Index);
  }
  EXPECT_TRUE(IsLayoutWordSeparator(u'\''));
  EXPECT_TRUE(IsLayoutWordSeparator(0x201E));
  EXPECT_FALSE(IsLayoutWordSeparator(u'_'));
  // The straight apostrophe separates words and the typographic one does not.
  EXPECT_FALSE(IsLayoutWordSeparator(0x2019));
  EXPECT_FALSE(IsLayoutWordSeparator(u'7'));
}

TEST_F(TextPositions, CursorMovesLineWiseOverTheLaidOutLines) {
  engine.SetColumnWidthTwips(1000);
  TParagraph* p = Add(u"aaaa bbbb cccc dddd");  // ten characters per line
  TParagraph* q = Add(u"ee");
  // Moving by lines needs only the line layout, so the block is formatted without building pages.
  engine.ReformatBlock(*body);
  ASSERT_EQ(2u, ParLayout(*p)->Lines.size());
  TWPLayoutCursorLines lines;
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetLayout(&lines);
  cursor.GotoPosition(p, 3);
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(p, cursor.ActiveParagraph());
  // The second line starts at index 10, and the cursor keeps its place three characters in: 10 + 3
  // = 13.
  EXPECT_EQ(13, cursor.ActivePos());
  ASSERT_TRUE(cursor.MoveLineDown());
  EXPECT_EQ(q, cursor.ActiveParagraph());
  // The short line has only two characters, so the cursor stops at its end.
  EXPECT_EQ(2, cursor.ActivePos());
  ASSERT_TRUE(cursor.MoveLineUp());
  EXPECT_EQ(p, cursor.ActiveParagraph());
  // Back at 13 and not 12: the cursor returns to the place it started from, not to the one the
  // short line forced on it.
  EXPECT_EQ(13, cursor.ActivePos());
  // The cursor belongs to the document and outlives the local lines object, so it has to let go of
  // it here.
  cursor.SetLayout(nullptr);
}

}  // namespace
}  // namespace zant
