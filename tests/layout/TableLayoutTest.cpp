// Table layout with the fake font: frame width, column sizing from content, space left over or missing,
// fixed and percentage widths, merges, short rows and vertical alignment in cells.
#include "LayoutTestSupport.h"

#include "WPLayoutAttrs.h"

namespace zant {
namespace {

using namespace layoutattr;
using testing_support::LayoutTest;

// Tables are built with AddTable, and the widths read back are those of the last sizing or layout
// pass, so a test has to run one after changing a cell or an attribute.
class TableLayout : public LayoutTest {
 protected:
  // A cell merged away stays in the row's chain and reports width 0, so an index here is the
  // cell's place in the row and not its visual column.
  std::vector<int> CellWidths(TParagraph* table, int row = 0) {
    std::vector<int> widths;
    for (TParagraph* cell = table->RowAt(row)->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
      widths.push_back(cell->LaidOutWidth());
    }
    return widths;
  }
  // At 1440 units per inch the gap is 15 units: a column of w + 15 gives the table w.
  void SetAvailable(int width) { engine.SetColumnWidthTwips(width + 15); }
};

const std::u16string kShort = u"aaaaa";                            // 500 wide
const std::u16string kLong = u"bbbbbbbbbbbbbb bbbbbbbbbbbbbbb";    // widest word 1500, natural 3000

// The natural widths are 500 + 3000 = 3500, which leaves 2500 of the 6000. All of it goes to the
// last column: 3000 + 2500 = 5500.
TEST_F(TableLayout, SpaceLeftOverGoesToTheWeightedLastColumn) {
  SetAvailable(6000);
  TParagraph* table = AddTable({{kShort, kLong}});
  ExpectDump("table_space_left_over");
  EXPECT_EQ(CellWidths(table), (std::vector<int>{500, 5500}));
  EXPECT_EQ(table->LaidOutWidth(), 6000);
}

// The widest words need 500 + 1500 = 2000, which is 500 too many. The wide column gives up all of
// it and ends at 1000, narrower than its widest word, while the narrow one keeps 500.
TEST_F(TableLayout, MissingSpaceIsCutFromWideColumns) {
  SetAvailable(1500);
  TParagraph* table = AddTable({{kShort, kLong}});
  ExpectDump("table_space_missing");
  EXPECT_EQ(CellWidths(table), (std::vector<int>{500, 1000}));
}

TEST_F(TableLayout, SizingReportsContentWidths) {
  TParagraph* table = AddTable({{kShort, kLong}});
  // The minimum adds up the widest words, 500 + 1500, and the maximum the unwrapped texts, 500 +
  // 3000. Tests that go on to read widths or attributes from the table pass true as the last
  // argument; here only the returned result is read.
  const TWPSizeResult sized = engine.SizeTable(*table, 6000, false);
  EXPECT_EQ(sized.MinWidth, 2000);
  EXPECT_EQ(sized.MaxWidth, 3500);
}

TEST_F(TableLayout, AllFixedWidthsShrinkTheFrameAndWriteBoxWidth) {
  engine.SetResolution(96, 96);
  engine.SetColumnWidthTwips(9000);
  TParagraph* table = AddTable({{u"a", u"b"}});
  for (TParagraph* cell = table->FirstCell(); cell != nullptr; cell = cell->NextPar()) cell->SetAttr(WPAT_COLWIDTH, 1440);
  // The 500 units offered are more than the 2 * 96 = 192 the cells ask for, so the result shows
  // that the frame shrinks to its cells.
  const TWPSizeResult sized = engine.SizeTable(*table, 500, true);
  EXPECT_EQ(sized.MinWidth, 192) << "1440 twips are 96 units at 96 dpi";
  // Attributes stay in twips whatever the resolution: 2 * 1440 = 2880, where the returned width is
  // in units.
  EXPECT_EQ(table->GetAttr(WPAT_BoxWidth, 0), 2880);
  EXPECT_TRUE(table->ParStates() & (uint64_t{1} << kStateFixedWidths));
  ExpectDump("table_all_fixed");
  EXPECT_EQ(CellWidths(table), (std::vector<int>{96, 96}));

  // Once a cell loses its width the table is sized from its content again.
  table->FirstCell()->DeleteAttr(WPAT_COLWIDTH);
  // This width was written by the sizing above, not set by the test. Left in place, it would still
  // hold the table at 2880 twips.
  table->DeleteAttr(WPAT_BoxWidth);
  Layout();
  EXPECT_FALSE(table->ParStates() & (uint64_t{1} << kStateFixedWidths));
  const std::vector<int> widths = CellWidths(table);
  // A character is 100 wide at 1440 units per inch, so at 96 it is 100 * 96 / 1440 = 6.67, rounded
  // to 7.
  EXPECT_EQ(widths[0], 7) << "the automatic column keeps its content width";
  // The second cell still has its width of 96, yet it takes the rest: 599 - 7 = 592.
  EXPECT_EQ(widths[0] + widths[1], 599) << "and the table fills its column again (600 less the gap)";
}

TEST_F(TableLayout, PercentWidthsApplyToTopLevelTablesOnly) {
  SetAvailable(4000);
  TParagraph* table = AddTable({{u"a", u"b"}});
  // Percentages are in hundredths, so 10000 is the full width: 2500 of 4000 gives 1000 and 7500
  // gives 3000.
  table->FirstCell()->SetAttr(WPAT_COLWIDTH_PC, 2500);
  table->FirstCell()->NextPar()->SetAttr(WPAT_COLWIDTH_PC, 7500);
  ExpectDump("table_percent");
  EXPECT_EQ(CellWidths(table), (std::vector<int>{1000, 3000}));

  // The same table nested in a cell of an outer table ignores the percentages.
  TParagraph* outer = AddTable({{u""}});
  TParagraph* nested = outer->FirstCell()->CreateTable();
  // The row is built apart from the table and handed over by EndRow, which takes the builder by
  // move; it must not be used after that.
  auto builder = nested->BeginRow(nullptr, true);
  builder->AddCell()->SetText(u"a", 0);
  builder->AddCell()->SetText(u"bbb", 0);
  TParagraph::EndRow(std::move(builder));
  nested->FirstCell()->SetAttr(WPAT_COLWIDTH_PC, 2500);
  nested->FirstCell()->NextPar()->SetAttr(WPAT_COLWIDTH_PC, 7500);
  const TWPSizeResult sized = engine.SizeTable(*nested, 4000, false);
  // One character and three make 100 + 300; applied percentages would have given 1000 + 3000.
  EXPECT_EQ(sized.MinWidth, 400) << "content widths, not a quarter and three quarters of 4000";
}

TEST_F(TableLayout, BoxWidthPercentAboveFullIsWrittenBack) {
  SetAvailable(3000);
  TParagraph* table = AddTable({{u"a"}});
  // This asks for 120 percent. Layout limits it to 100 and stores the limit in the attribute, so
  // laying out changes the document's own value.
  table->SetAttr(WPAT_BoxWidth_PC, 12000);
  Layout();
  EXPECT_EQ(table->GetAttr(WPAT_BoxWidth_PC, 0), 10000);
  EXPECT_EQ(table->LaidOutWidth(), 3000);
}

TEST_F(TableLayout, ShortRowsAndMerges) {
  SetAvailable(3000);
  TParagraph* table = AddTable({{u"aaa", u"bbb", u"ccc"}, {u"dd", u"ee"}, {u"ffffffff", u"", u"g"}});
  // The flag goes on the cell that is swallowed, and the cell before it takes over its width.
  table->RowAt(2)->ChildAt(1)->Include(psColMerged);
  ExpectDump("table_short_rows_and_merges");
  const std::vector<int> shortRow = CellWidths(table, 1);
  const std::vector<int> firstRow = CellWidths(table, 0);
  EXPECT_EQ(shortRow[1], firstRow[1] + firstRow[2]) << "the last cell of a short row reaches the right edge";
  const std::vector<int> merged = CellWidths(table, 2);
  EXPECT_EQ(merged[0], firstRow[0] + firstRow[1]) << "a merge takes the widths of its run";
  EXPECT_EQ(merged[1], 0);
}

TEST_F(TableLayout, TooLittleRoomForEveryColumnPutsColumnKAtUnitK) {
  TParagraph* table = AddTable({{u"a", u"b", u"c"}});
  // With 2 units for three columns the right edges fall at 0, 1 and 2, so the first column is left
  // with no width and the total still fits.
  engine.SizeTable(*table, 2, true);
  EXPECT_EQ(CellWidths(table), (std::vector<int>{0, 1, 1}));
}

TEST_F(TableLayout, VerticalAlignmentMovesCellContentDown) {
  struct Case {
    const char* name;
    int alignment;
    bool ignore;
    int offset;
  };
  // A line is 1000 high, so a row of 1101 leaves 101 free. The odd number shows the rounding:
  // centred gives 101 / 2 = 50, bottom the full 101.
  const Case cases[] = {{"top", 0, false, 0}, {"centre", 1, false, 50}, {"bottom", 2, false, 101},
                        {"ignored", 2, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAvailable(3000);
    // The cases share one body, so each starts by emptying the first paragraph and destroying
    // whatever follows it, including the previous case's table.
    body->FirstPar()->SetText(u"", 0);
    while (body->FirstPar()->NextPar() != nullptr) TParagraph::Destroy(body->FirstPar()->NextPar());
    TParagraph* table = AddTable({{u"x", u"y"}});
    table->RowAt(0)->SetAttr(WPAT_BoxMinHeight, 1101);
    table->FirstCell()->SetAttr(WPAT_VertAlignment, c.alignment);
    // Set in every case, also to false, so that no case depends on the order of the list.
    engine.SetOptionEx(wpfIgnoreVertAlignment, c.ignore);
    Layout();
    EXPECT_EQ(ParLayout(*table->FirstCell())->VertOffset, c.offset);
    // The offset is already contained in the cell's Top; adding VertOffset to it again would count
    // it twice.
    EXPECT_EQ(ParLayout(*table->FirstCell())->Top - ParLayout(*table->RowAt(0))->Top, c.offset);
  }
}

TEST_F(TableLayout, RowAlignmentAppliesToCellsWithoutTheirOwn) {
  SetAvailable(3000);
  TParagraph* table = AddTable({{u"x", u"y"}});
  table->RowAt(0)->SetAttr(WPAT_BoxMinHeight, 2000);
  // The value 2 is the bottom alignment of the cases above, here set on the row alone. The result
  // is checked through the dump only.
  table->RowAt(0)->SetAttr(WPAT_VertAlignment, 2);
  ExpectDump("table_vertical_alignment");
}

TEST_F(TableLayout, CellPaddingIsPartOfTheContentWidth) {
  SetAvailable(6000);
  TParagraph* table = AddTable({{kShort, kLong}});
  table->FirstCell()->SetAttr(WPAT_PaddingAll, 100);
  const TWPSizeResult sized = engine.SizeTable(*table, 6000, false);
  // The padding counts on both sides: 500 + 2 * 100 for the first cell and 1500 for the second.
  EXPECT_EQ(sized.MinWidth, 2200) << "the widest word of a padded cell still fits inside it";
}

TEST_F(TableLayout, DisabledAutosizeUsesTheFallbackWidths) {
  engine.SetOption(wpDisableAutosizeTables, true);
  SetAvailable(3000);
  TParagraph* table = AddTable({{u"a", u"b", u"c"}});
  table->FirstCell()->SetAttr(WPAT_COLWIDTH, 600);
  Layout();
  // The fixed 600 is taken off first, and the two columns without a width share the rest: (3000 -
  // 600) / 2 = 1200.
  EXPECT_EQ(CellWidths(table), (std::vector<int>{600, 1200, 1200}));
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

using testing_support::LayoutTest;

TEST_F(LayoutTest, CellMergedOverRowsIsAlignedWithinAllOfThem) {
  // A table width of 3000 plus the gap of 15.
  engine.SetColumnWidthTwips(3015);
  TParagraph* table = AddTable({{u"tall", u"r1"}, {u"", u"r2"}, {u"", u"r3"}});
  TParagraph* start = table->FirstCell();
  // The covered cells stay in their rows and carry the flag; the cell that starts the merge has
  // none.
  table->RowAt(1)->FirstCell()->Include(psRowMerged);
  table->RowAt(2)->FirstCell()->Include(psRowMerged);
  start->SetAttr(WPAT_VertAlignment, 1);
  // The merged cell needs four lines: the rows it covers grow to hold it.
  start->SetText(u"a\nb\nc\nd", 0);
  ExpectDump("table_row_merge");
  const int covered = ParLayout(*table->RowAt(0))->Height + ParLayout(*table->RowAt(1))->Height +
                      ParLayout(*table->RowAt(2))->Height;
  // Four lines of 1000 need 1000 more than three rows of one line each. The rows below the first
  // supply it.
  EXPECT_EQ(covered, 4000);
  EXPECT_EQ(ParLayout(*table->RowAt(0))->Height, 1000) << "the first row keeps its own height";

  start->SetText(u"a", 0);
  ExpectDump("table_row_merge_centred");
  // The rows have to shrink back to 3000 in total for this: (3000 - 1000) / 2 = 1000. With the
  // earlier 4000 it would be 1500.
  EXPECT_EQ(ParLayout(*start)->VertOffset, 1000) << "one line centred in three";
}

}  // namespace
}  // namespace zant
