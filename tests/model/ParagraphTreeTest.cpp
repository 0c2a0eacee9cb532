// Paragraph tree operations, traversal, tables and character storage.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WPDocument.h"

using namespace zant;

namespace {

// Each test gets its own document, since gtest builds a new fixture object per test. The helpers
// create paragraphs, build tables and turn a walk through the tree into a list of strings, so one
// comparison checks links, order and nesting.
class ParagraphTree : public ::testing::Test {
 protected:
  TWPRTFDataCollection doc;
  TWPRTFDataBlock* body = doc.Body();

  // Returns a detached paragraph that shares the document's attribute tables, which InsertAfter
  // and InsertBefore demand. The test must then link it into the tree or hand it to
  // TParagraph::Destroy.
  TParagraph* Par(const std::u16string& text) {
    TParagraph* p = TParagraph::CreateParagraph(doc.Props(), body);
    p->SetText(text, 0);
    return p;
  }

  // Texts of the block in document order, "[table]" and "[tr]" for the containers.
  std::vector<std::string> Walk(TParagraph* from) {
    std::vector<std::string> out;
    for (TParagraph* p = from; p != nullptr; p = p->NextInDocument()) out.push_back(Label(p));
    return out;
  }
  std::vector<std::string> WalkBack(TParagraph* from) {
    std::vector<std::string> out;
    for (TParagraph* p = from; p != nullptr; p = p->PrevInDocument()) out.push_back(Label(p));
    return out;
  }
  // Narrows each UTF-16 unit to one char, so it suits only ASCII texts like those used here. An
  // empty paragraph yields an empty string, which still takes its place in the list.
  static std::string Label(TParagraph* p) {
    if (p->IsTable()) return "[table]";
    if (p->IsRow()) return "[tr]";
    std::string s;
    for (char16_t c : p->Text()) s.push_back(static_cast<char>(c));
    return s;
  }

  // A table of rows x cols cells with texts "r,c" after `after`.
  TParagraph* MakeTable(TParagraph* after, int rows, int cols, const std::string& prefix = "") {
    // `previous` is null for the first row and afterwards the row just finished, so the rows come
    // out in ascending order. EndRow takes over the builder and returns the finished row; the
    // builder can't be used after the move.
    TParagraph* table = after->CreateTable();
    TParagraph* previous = nullptr;
    for (int r = 0; r < rows; ++r) {
      auto builder = table->BeginRow(previous, true);
      for (int c = 0; c < cols; ++c) {
        TParagraph* cell = builder->AddCell();
        const std::string text = prefix + std::to_string(r) + "," + std::to_string(c);
        cell->SetText(std::u16string(text.begin(), text.end()), 0);
      }
      previous = TParagraph::EndRow(std::move(builder));
    }
    return table;
  }
};

}  // namespace

TEST_F(ParagraphTree, NewDocumentHasOneEmptyDivParagraph) {
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Kind(), wpIsBody);
  TParagraph* first = body->FirstPar();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->NextPar(), nullptr);
  EXPECT_EQ(first->ParagraphType(), wpPtDiv);
  EXPECT_EQ(first->CharCount(), 0);
  EXPECT_GE(first->Capacity(), 1);
  EXPECT_TRUE(first->Has(psMustReformat));
  EXPECT_TRUE(first->Has(psModified));
}

// Runs all bad calls on the same tree. The links are compared after each one, so a call that
// changed something before it threw is reported under its own case name.
TEST_F(ParagraphTree, InsertErrorsChangeNothing) {
  TParagraph* first = body->FirstPar();
  TWPRTFDataCollection other;  // its own attribute tables
  TParagraph* foreign = other.Body()->FirstPar();
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"nil", [&] { first->InsertAfter(nullptr); }, "Cannot assign <nil>!"},
      {"self", [&] { first->InsertAfter(first); }, "Circular reference!"},
      {"other tables", [&] { first->InsertAfter(foreign); }, "The paragraphs must not use different RTFDataProps!"},
      {"before nil", [&] { first->InsertBefore(nullptr); }, "wrong operation for prevpar"},
      {"before other tables", [&] { first->InsertBefore(foreign); }, "wrong operation for prevpar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const EWPEngineError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(body->FirstPar(), first);
    EXPECT_EQ(first->NextPar(), nullptr);
    EXPECT_EQ(other.Body()->FirstPar(), foreign);
  }
}

// `group` is the parent of `child`, so putting it after or below `child` would make it its own
// descendant. Both calls have to refuse before any link changes.
TEST_F(ParagraphTree, AncestorCannotBeInsertedIntoItsOwnSubtree) {
  TParagraph* group = body->FirstPar();
  group->SetParagraphType(wpPtGroup);
  TParagraph* child = group->AppendChild(Par(u"c"));
  EXPECT_THROW(child->InsertAfter(group), EWPEngineError);
  EXPECT_THROW(child->InsertFirstChild(group), EWPEngineError);
  EXPECT_EQ(body->FirstPar(), group);
  EXPECT_EQ(group->ChildPar(), child);
}

TEST_F(ParagraphTree, LinkingMovesChainsOrSingleParagraphs) {
  TParagraph* a = body->FirstPar();
  a->SetText(u"a", 0);
  // A detached chain moves as a whole.
  TParagraph* b = Par(u"b");
  TParagraph* c = Par(u"c");
  b->InsertAfter(c);  // b is detached: b, c form a chain
  a->InsertAfter(b);
  EXPECT_EQ(Walk(a), (std::vector<std::string>{"a", "b", "c"}));
  // A linked paragraph moves alone.
  a->InsertBefore(c);
  EXPECT_EQ(body->FirstPar(), c);
  EXPECT_EQ(Walk(c), (std::vector<std::string>{"c", "a", "b"}));
  // Re-inserting the paragraph that is already next changes nothing.
  c->InsertAfter(a);
  EXPECT_EQ(Walk(c), (std::vector<std::string>{"c", "a", "b"}));
  // Children.
  TParagraph* x = a->AppendChild(Par(u"x"));
  a->InsertFirstChild(Par(u"w"));
  // AppendChild with null creates an empty paragraph and returns it. The children are now w, x and
  // this one, which gives x index 1 and shows up as the empty string in the walk.
  TParagraph* fresh = a->AppendChild(nullptr);
  EXPECT_EQ(fresh->ParentPar(), a);
  EXPECT_EQ(Walk(c), (std::vector<std::string>{"c", "a", "w", "x", "", "b"}));
  EXPECT_EQ(x->ParentPar(), a);
  EXPECT_EQ(a->ChildCount(), 3);
  EXPECT_EQ(a->ChildAt(1), x);
  EXPECT_EQ(x->IndexInSiblings(), 1);
  EXPECT_EQ(a->LastDescendant(), fresh);
  EXPECT_TRUE(a->IsDescendant(x));
  EXPECT_FALSE(x->IsDescendant(a));
  // InsertFirstChild with nothing frees the children.
  a->InsertFirstChild(nullptr);
  EXPECT_FALSE(a->HasChildren());
  EXPECT_EQ(Walk(c), (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(ParagraphTree, UnlinkAndDetachRestRepairLinks) {
  TParagraph* a = body->FirstPar();
  a->SetText(u"a", 0);
  TParagraph* b = Par(u"b");
  TParagraph* c = Par(u"c");
  a->InsertAfter(b);
  b->InsertAfter(c);
  a->Unlink();
  EXPECT_EQ(body->FirstPar(), b);
  EXPECT_EQ(b->PrevPar(), nullptr);
  EXPECT_FALSE(a->IsLinked());
  TParagraph::Destroy(a);
  // DetachRest is called on the first paragraph to go, not on the last one to stay: `c` leaves the
  // block and `b` becomes its end.
  c->DetachRest();
  EXPECT_EQ(b->NextPar(), nullptr);
  EXPECT_EQ(Walk(body->FirstPar()), (std::vector<std::string>{"b"}));
  TParagraph::Destroy(c);
}

TEST_F(ParagraphTree, PreOrderTraversalOverNestedTable) {
  TParagraph* before = body->FirstPar();
  before->SetText(u"before", 0);
  TParagraph* table = MakeTable(before, 2, 2);
  TParagraph* after = Par(u"after");
  table->InsertAfter(after);
  // Nested table inside cell 0,1 after the cell's own text.
  TParagraph* cell01 = table->RowAt(0)->ChildAt(1);
  TParagraph* innerText = cell01->AppendChild(Par(u"more"));
  MakeTable(innerText, 1, 2, "i");

  // Pre-order: a container comes before its children, and a cell's own text before the paragraphs
  // inside the cell. Walking back from the end must give the exact reverse.
  const std::vector<std::string> forward = {"before", "[table]", "[tr]", "0,0", "0,1", "more", "[table]", "[tr]",
                                            "i0,0", "i0,1", "[tr]", "1,0", "1,1", "after"};
  EXPECT_EQ(Walk(before), forward);
  std::vector<std::string> backward(forward.rbegin(), forward.rend());
  EXPECT_EQ(WalkBack(after), backward);
  // From the last cell of the last row the walk continues after the table.
  TParagraph* lastCell = table->RowAt(1)->ChildAt(1);
  EXPECT_EQ(lastCell->NextInDocument(), after);
  // From the last cell of the nested table the walk leaves both the inner table and the outer cell.
  TParagraph* innerLast = cell01->ChildAt(1)->RowAt(0)->ChildAt(1);
  // Neither the inner row, the inner table nor cell 0,1 has a following sibling, so the search
  // climbs to outer row 0 and takes its sibling, row 1.
  EXPECT_EQ(innerLast->NextInDocument(), table->RowAt(1));
}

// The header block gets no paragraph, so the search has to go past it to the footer. Plain
// NextInDocument stops at the end of its own block.
TEST_F(ParagraphTree, TraversalAcrossBlocksSkipsEmptyBlocks) {
  TParagraph* first = body->FirstPar();
  doc.AddBlock(wpIsHeader, wpraOnAllPages, "empty");
  TWPRTFDataBlock* footer = doc.AddBlock(wpIsFooter, wpraOnAllPages, "footer");
  TParagraph* foot = footer->AppendParagraph();
  EXPECT_EQ(first->NextInDocument(), nullptr);
  EXPECT_EQ(first->NextInDocumentAcrossBlocks(), foot);
  EXPECT_EQ(foot->NextInDocumentAcrossBlocks(), nullptr);
}

TEST_F(ParagraphTree, TableNavigation) {
  TParagraph* table = MakeTable(body->FirstPar(), 3, 3);
  TParagraph* r0 = table->RowAt(0);
  TParagraph* r1 = table->RowAt(1);
  // Cell 0,0 spans two columns; cell 0,2 spans three rows.
  r0->ChildAt(1)->Include(psColMerged);
  r0->ChildAt(0)->Include(psColMergeStart);
  r1->ChildAt(2)->Include(psRowMerged);
  table->RowAt(2)->ChildAt(2)->Include(psRowMerged);
  // A short last row.
  auto builder = table->BeginRow(table->RowAt(2), true);
  builder->AddCell();
  TParagraph::EndRow(std::move(builder));

  EXPECT_EQ(table->RowCount(), 4);
  EXPECT_EQ(table->CellCount(), 3);
  EXPECT_EQ(table->RowAt(3)->CellCount(), 1);
  // Spans count the additional cells, not the total: 1 for a cell over two columns, 2 for one over
  // three rows, 0 for a cell on its own. A cell covered from the left returns -1.
  EXPECT_EQ(r0->ChildAt(0)->ColSpan(), 1);
  EXPECT_EQ(r0->ChildAt(1)->ColSpan(), -1);
  EXPECT_EQ(r0->ChildAt(2)->ColSpan(), 0);
  EXPECT_EQ(r0->ChildAt(2)->RowSpan(), 2);
  EXPECT_EQ(r0->ChildAt(0)->RowSpan(), 0);
  EXPECT_EQ(r0->ChildAt(1)->CellBelow(), r1->ChildAt(1));
  EXPECT_EQ(r1->ChildAt(1)->CellAbove(), r0->ChildAt(1));
  EXPECT_EQ(r0->ChildAt(0)->CellAbove(), nullptr);
  EXPECT_EQ(table->RowAt(3)->ChildAt(0)->CellBelow(), nullptr);
  EXPECT_EQ(table->FirstCell(), r0->ChildAt(0));
  EXPECT_EQ(r1->FirstCell(), r1->ChildAt(0));
  EXPECT_EQ(r1->ChildAt(2)->FirstCell(), r1->ChildAt(0));
  EXPECT_EQ(r1->ChildAt(0)->CellAt(2), r1->ChildAt(2));
  EXPECT_EQ(r1->CellAt(3), nullptr);
  EXPECT_EQ(table->RowAt(4), nullptr);
  // NextCellInTable skips merged cells and moves to the next row.
  std::vector<TParagraph*> order;
  // The ten cells less the three merged ones leave seven stops: two in row 0, two each in rows 1
  // and 2, one in row 3.
  for (TParagraph* c = table->FirstCell(); c != nullptr; c = c->NextCellInTable()) order.push_back(c);
  const std::vector<TParagraph*> expected = {r0->ChildAt(0), r0->ChildAt(2), r1->ChildAt(0), r1->ChildAt(1),
                                             table->RowAt(2)->ChildAt(0), table->RowAt(2)->ChildAt(1),
                                             table->RowAt(3)->ChildAt(0)};
  EXPECT_EQ(order, expected);
  // A text paragraph inside a cell finds its cell, row and table.
  TParagraph* inner = r1->ChildAt(1)->AppendChild(Par(u"inner"));
  EXPECT_EQ(inner->Cell(), r1->ChildAt(1));
  EXPECT_EQ(inner->Row(), r1);
  EXPECT_EQ(inner->Table(), table);
  EXPECT_EQ(body->FirstPar()->Cell(), nullptr);
}

TEST_F(ParagraphTree, CreateTablePlacement) {
  TParagraph* first = body->FirstPar();
  TParagraph* table = MakeTable(first, 1, 1);
  EXPECT_EQ(first->NextPar(), table);
  // After a row: nothing is created.
  TParagraph* row = table->RowAt(0);
  EXPECT_EQ(row->CreateTable(), nullptr);
  EXPECT_EQ(row->NextPar(), nullptr);
  EXPECT_EQ(table->ChildCount(), 1);
  // After a cell or a container: the table becomes its first child.
  TParagraph* cell = row->ChildAt(0);
  TParagraph* nested = cell->CreateTable();
  EXPECT_EQ(cell->ChildPar(), nested);
  TParagraph* group = Par(u"");
  group->SetParagraphType(wpPtGroup);
  table->InsertAfter(group);
  EXPECT_EQ(group->CreateTable()->ParentPar(), group);
  EXPECT_THROW(first->BeginRow(nullptr, true), EWPEngineError);
  // EXPECT_THROW above proves that the call throws; this second call checks the text. On its own
  // the try block would pass silently if nothing were thrown.
  try {
    first->BeginRow(nullptr, true);
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "Execute BeginRow only for paragraphs created by CreateTable");
  }
}

TEST_F(ParagraphTree, BeginRowPositions) {
  TParagraph* table = body->FirstPar()->CreateTable();
  TParagraph* r1 = TParagraph::EndRow(table->BeginRow(nullptr, true));
  TParagraph* r0 = TParagraph::EndRow(table->BeginRow(nullptr, false));  // first child
  // A given row decides the place whatever the flag says; the flag matters when the row is null.
  // The rows are created in the order 1, 0, 2 to show that the position doesn't depend on the time
  // of creation.
  TParagraph* r2 = TParagraph::EndRow(table->BeginRow(r1, false));      // after r1
  EXPECT_EQ(table->RowAt(0), r0);
  EXPECT_EQ(table->RowAt(1), r1);
  EXPECT_EQ(table->RowAt(2), r2);
}

// EndRow scales the percent widths of a row to a sum of 10000. Each value but the last is rounded,
// ties to even, and the last takes what is left: for six equal cells 10000 / 6 gives 1667 five
// times, 8335 together, and the sixth gets 1665.
TEST_F(ParagraphTree, EndRowNormalisesPercentWidths) {
  struct Case {
    const char* name;
    std::vector<int> percent;   // -1: no percent width
    std::vector<int> absolute;  // -1: no absolute width
    std::vector<int> expected;  // -1: no percent width after
  };
  // In the tie cases the weights add up to 32: 1 * 10000 / 32 is 312.5 and becomes 312, 3 * 10000
  // / 32 is 937.5 and becomes 938. A cell with an absolute width loses its percent width and is
  // left out of the sum, and a sum of zero must not be used as a divisor.
  const std::vector<Case> cases = {
      {"thirds", {1, 1, 1}, {-1, -1, -1}, {3333, 3333, 3334}},
      {"halves", {1, 1}, {-1, -1}, {5000, 5000}},
      {"already exact", {2500, 7500}, {-1, -1}, {2500, 7500}},
      {"absolute wins", {5000, 5000, 5000}, {1440, -1, -1}, {-1, 5000, 5000}},
      {"tie rounds down to even", {1, 31}, {-1, -1}, {312, 9688}},
      {"tie rounds up to even", {3, 29}, {-1, -1}, {938, 9062}},
      {"sixths", {1, 1, 1, 1, 1, 1}, {-1, -1, -1, -1, -1, -1}, {1667, 1667, 1667, 1667, 1667, 1665}},
      {"zero sum left alone", {0, 0}, {-1, -1}, {0, 0}},
      {"mixed missing", {3, -1, 1}, {-1, -1, -1}, {7500, -1, 2500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TParagraph* table = body->LastPar()->CreateTable();
    auto builder = table->BeginRow(nullptr, true);
    for (size_t i = 0; i < c.percent.size(); ++i) {
      TParagraph* cell = builder->AddCell();
      // A value of -1 leaves the attribute unset instead of storing it. The GetAttr default of -1
      // below then tells a missing width from a stored 0.
      if (c.percent[i] >= 0) cell->SetAttr(WPAT_COLWIDTH_PC, c.percent[i]);
      if (c.absolute[i] >= 0) cell->SetAttr(WPAT_COLWIDTH, c.absolute[i]);
    }
    TParagraph* row = TParagraph::EndRow(std::move(builder));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(row->ChildAt(static_cast<int>(i))->GetAttr(WPAT_COLWIDTH_PC, -1), c.expected[i]) << i;
    }
  }
}

TEST_F(ParagraphTree, SetTextSkipsCarriageReturns) {
  TParagraph* p = body->FirstPar();
  p->SetText(u"a\r\nb", 7);
  EXPECT_EQ(p->CharCount(), 3);
  EXPECT_EQ(p->Text(), u"a\nb");
  EXPECT_EQ(p->Capacity(), 4);
  EXPECT_EQ(p->CharAttr(2), 7u);
}

TEST_F(ParagraphTree, AppendCharGrowsWithSpareRoom) {
  TParagraph* p = body->FirstPar();
  p->Exclude(psMustReformat);
  p->AppendChar(u'x', 3);
  EXPECT_EQ(p->Capacity(), 7);
  EXPECT_TRUE(p->Has(psMustReformat));
  int reallocations = 0;
  for (int i = 0; i < 9999; ++i) {
    const int before = p->Capacity();
    p->AppendChar(u'y', 3);
    if (p->Capacity() != before) ++reallocations;
    ASSERT_GE(p->Capacity(), p->CharCount() + 1);
  }
  EXPECT_LT(reallocations, 30);  // geometric growth: appending stays linear
  p->SetText(u"xyyyyyyyyyy", 3);
  EXPECT_EQ(p->CharCount(), 11);
  p->TrimCapacity();
  EXPECT_EQ(p->Capacity(), 12);
  // The argument is the number of characters to hold; the spare slot comes on top, hence 21. Slot
  // 15 below lies past the 11 characters, so CharAttrs reads the storage itself.
  p->EnsureCapacity(20);
  EXPECT_EQ(p->Capacity(), 21);
  EXPECT_EQ(p->CharAttrs()[15], 3u);  // new slots take the last character's attribute
  EXPECT_EQ(p->Text(), u"xyyyyyyyyyy");
}

TEST_F(ParagraphTree, CharAttrIndexForInput) {
  TParagraph* p = body->FirstPar();
  p->SetText(u"ab cd", 1);
  p->SetCharAttrIndex(2, 2);  // the blank
  p->SetCharAttrIndex(3, 3);
  // The attributes by position are now 1, 1, 2, 3, 1. Index 99 falls back to position 4, the `d`,
  // which still has 1.
  EXPECT_EQ(p->CharAttrIndexForInput(0), 1u);
  EXPECT_EQ(p->CharAttrIndexForInput(2), 1u);   // blank after a letter: the letter's
  EXPECT_EQ(p->CharAttrIndexForInput(3), 3u);
  EXPECT_EQ(p->CharAttrIndexForInput(99), 1u);  // clamped to the last character
  TParagraph* empty = Par(u"");
  p->InsertAfter(empty);
  EXPECT_EQ(empty->CharAttrIndexForInput(0), 1u);  // end of the previous paragraph
  TParagraph* emptyFirst = Par(u"");
  p->InsertBefore(emptyFirst);
  // This paragraph is now first in the block and has no predecessor, so the search turns to `p`
  // behind it.
  EXPECT_EQ(emptyFirst->CharAttrIndexForInput(0), 1u);  // start of the next one
}

TEST_F(ParagraphTree, ClearCharAttrsKeepsMarks) {
  TParagraph* p = body->FirstPar();
  // The attribute value of a character holds the index into the attribute table and mark bits
  // together. Clearing removes index 5 and, with the argument true, keeps the mark.
  p->SetText(u"ab", 5 | kCharHyphenationPoint);
  p->SetDefaultCharAttr(4);
  p->SetAttr(WPAT_CharFontSize, 1200);
  p->SetAttr(17, 360);
  p->ClearCharAttrs(true);
  EXPECT_EQ(p->CharAttr(0), kCharHyphenationPoint);
  EXPECT_EQ(p->DefaultCharAttr(), 0u);
  EXPECT_FALSE(p->HasAttr(WPAT_CharFontSize));
  EXPECT_EQ(p->GetAttr(17, 0), 360);
  EXPECT_TRUE(p->IsDigitAt(-1) == false);
}
