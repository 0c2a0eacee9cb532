// Table editing operations on the paragraph tree at the cursor, with their undo records.
#include "WPTableEdit.h"

#include <algorithm>
#include <climits>

#include "WPEditRecorder.h"
#include "WPUndo.h"

namespace zant {

namespace {

constexpr int kBorderLeft = 1;
constexpr int kBorderTop = 2;
constexpr int kBorderRight = 4;
constexpr int kBorderBottom = 8;
constexpr int kTableBorderWidth = 10;
// Widths stored in WPAT_COLWIDTH_PC are shares of this total. BuildRow hands out exactly 10000
// over the cells of a row, so 100 units are one percent.
constexpr int kFullRowPercent = 10000;
constexpr int kCellIndentLimit = 360;

// The nearest text paragraph before p in document order that lies outside p.
TParagraph* TextBefore(TParagraph* p) {
  TParagraph* q = p->PrevInDocument();
  while (q != nullptr && !IsTextPar(q)) q = q->PrevInDocument();
  return q;
}

// The nearest text paragraph after the subtree of p.
TParagraph* TextAfter(TParagraph* p) {
  // Starting at the last descendant skips everything inside p, so for a table that is about to be
  // removed the result does not lie in one of its own cells.
  TParagraph* q = p->LastDescendant()->NextInDocument();
  while (q != nullptr && !IsTextPar(q)) q = q->NextInDocument();
  return q;
}

// Goes down through first children and otherwise on in document order. The walk does not stop at
// the end of p, so a p without any text yields the next text paragraph behind it, or null at the
// end of the document.
TParagraph* FirstTextIn(TParagraph* p) {
  while (p != nullptr && !IsTextPar(p)) p = p->ChildPar() != nullptr ? p->ChildPar() : p->NextInDocument();
  return p;
}

// One command is one undo step that starts with the cursor's place.
class TCommandUndo {
 public:
  explicit TCommandUndo(TWPRTFDataCursor& cursor) : m_group(&cursor.Document()) {
    // The group member is initialised before this body runs, so the cursor record already falls
    // inside the group. The group ends with the lifetime of the command's local variable, on early
    // returns and exceptions too, which is why commands declare it before they touch the tree.
    if (IWPUndoRecorder* recorder = UndoRecorderFor(cursor.ActiveBlock())) {
      recorder->RecordUndo(cursor.ActiveParagraph(), wpuCursor);
    }
  }

 private:
  TWPUndoGroup m_group;
};

void Changed(TWPRTFDataCursor& cursor) {
  cursor.Document().Notify(wpnReformat);
  cursor.Document().Notify(wpnRepaint);
}

// Removes a table and puts the cursor on target (at its end, or at index 0 with atStart). A block keeps a
// paragraph: a table that is all the block holds becomes its empty paragraph.
void RemoveTable(TWPRTFDataCursor& cursor, TParagraph* table, TParagraph* target, bool atStart) {
  // The block is fetched first because table may no longer be usable after RemoveParagraph, while
  // the fallback search for a target still needs it.
  TWPRTFDataBlock* block = table->Block();
  if (table->ParentPar() == nullptr && table->PrevPar() == nullptr && table->NextPar() == nullptr) {
    // The whole table is recorded before undo is suspended. The single steps that turn it into an
    // empty paragraph are then covered by this one record and must not add their own.
    RecordUndoFor(table, wpuParWithChildren);
    TWPUndoSuspender suspend(&cursor.Document());
    cursor.HideSelection();
    table->InsertFirstChild(nullptr);
    table->SetParagraphType(wpPtDiv);
    table->ClearAttrs();
    // This replaces the complete state set, so marks the table carried, such as a selection mark,
    // do not survive on the paragraph it becomes.
    table->SetParStates(ParStateBit(psMustReformat) | ParStateBit(psModified));
    cursor.GotoPosition(table, 0, false, false);
    return;
  }
  if (TParagraph* parent = table->ParentPar()) parent->Include(psMustReformat);
  RemoveParagraph(table);
  // Callers work out target before the removal, while the table's neighbours can still be found
  // from it. A null target means they found none, and the first text of the block is taken
  // instead.
  if (target == nullptr) target = FirstTextIn(block->FirstPar());
  if (target == nullptr) return;
  cursor.GotoPosition(target, atStart ? 0 : target->CharCount(), false, false);
}

// Moves the characters of `from` from index on to the start of `to` (which must be empty), objects and
// saved positions with them.
void MoveTextInto(TParagraph* from, int index, TParagraph* to) {
  // Nothing to move when index is at or past the end. Otherwise a copy of the paragraph is cut
  // down to the tail, linked directly behind `to` and joined with it, so character attributes and
  // objects travel by the normal join instead of being copied one by one.
  if (index >= from->CharCount()) return;
  TWPUndoSuspender suspend(from->Document());
  TParagraph* tail = from->CreateCopy(false);
  tail->SetParStates(0);
  tail->SetParagraphType(wpPtDiv);
  tail->DeleteChars(0, index);
  // JoinWithNext needs the tail to be the paragraph that follows `to`. For a cell, or a paragraph
  // with children, that place is its first child; a sibling put after a cell would become part of
  // the row instead.
  const bool intoChild = to->IsCell() || to->HasChildren();
  if (intoChild) {
    to->InsertFirstChild(tail);
  } else {
    to->InsertAfter(tail);
  }
  to->JoinWithNext();
  if (TWPRTFDataCollection* document = from->Document()) {
    // Saved positions move by -index: with index 3, a position at 5 in `from` becomes 2 in `to`.
    // This has to happen before the characters are deleted from the source below, while the old
    // positions still mean something.
    document->TextMoved(*from, index, *to, -index);
  }
  from->DeleteChars(index, from->CharCount() - index);
}

// The cell style of InsertTable: the active paragraph's attributes without widths, indents limited.
void PrepareCellStyle(TWPTextStyle& style) {
  // Both width forms go because the cells get their own share of the new row; a width inherited
  // from the active paragraph would compete with it.
  style.DeleteAttr(WPAT_COLWIDTH);
  style.DeleteAttr(WPAT_COLWIDTH_PC);
  int left = 0;
  if (style.HasAttr(WPAT_IndentLeft, left) && left > kCellIndentLimit) {
    left = kCellIndentLimit;
    style.SetAttr(WPAT_IndentLeft, left);
  }
  int first = 0;
  if (style.HasAttr(WPAT_IndentFirst, first)) {
    // The first line may hang out to the left by at most the left indent, so text cannot start
    // before the cell edge. With left 720 and first -500, left is cut to 360 and first becomes
    // -360.
    style.SetAttr(WPAT_IndentFirst, std::clamp(first, -left, kCellIndentLimit));
  }
  int right = 0;
  // The right indent is held to the already limited left indent: left 360 and right 500 give right
  // 360.
  if (style.HasAttr(WPAT_IndentRight, right) && right > left) style.SetAttr(WPAT_IndentRight, left);
}

// Where AddTable puts its rows: the table, the row to insert after and whether rows follow it.
struct TTablePlace {
  TParagraph* Table = nullptr;
  TParagraph* AfterRow = nullptr;
  bool RowsFollow = false;
};

// Finds or creates the table for AddTable and makes the undo record for it, which is why it must
// run before AddTable suspends undo. A result with a null Table means there is no suitable place,
// and AddTable then gives up.
TTablePlace PlaceNewTable(TWPRTFDataCursor& cursor, TWPRTFDataBlock* block, int options) {
  TTablePlace place;
  TParagraph* p = cursor.ActiveParagraph();
  if (options & kAddTableAppend) {
    place.Table = TParagraph::CreateParagraph(block->Props(), block);
    block->AppendParagraph(place.Table);
    place.Table->SetParagraphType(wpPtTable);
    if (IWPUndoRecorder* recorder = UndoRecorderFor(block)) recorder->ParagraphInserted(*place.Table);
    return place;
  }
  if (p == nullptr) p = FirstTextIn(block->FirstPar());
  // Without kAddTableNewTable, a cursor inside a table makes the call extend that table. The new
  // rows go below the cursor's row instead of forming a nested table.
  if (!(options & kAddTableNewTable) && p != nullptr && p->Table() != nullptr && p->Row() != nullptr) {
    place.Table = p->Table();
    place.AfterRow = p->Row();
    while (place.AfterRow->ParentPar() != place.Table) place.AfterRow = place.AfterRow->ParentPar()->Row();
    // Remembered so that AddTable leaves out the bottom border on its last row when older rows
    // come after it.
    place.RowsFollow = place.AfterRow->NextPar() != nullptr;
    RecordUndoFor(place.Table, wpuParWithChildren);
    return place;
  }
  if (p == nullptr || p->IsRow() || p->IsTable()) return place;
  // Text behind the cursor is split off first, so the table ends up between the two halves of the
  // paragraph.
  if (cursor.ActivePos() < p->CharCount()) p->SplitParagraph(cursor.ActivePos());
  // An empty plain paragraph is turned into the table itself, which avoids leaving a blank line
  // above it. A cell cannot be converted, since its row would lose it, so there the table is
  // created by CreateTable.
  if (p->IsEmpty() && p->ParagraphType() == wpPtDiv && !p->IsCell()) {
    RecordUndoFor(p, wpuParWithChildren);
    p->SetParagraphType(wpPtTable);
    place.Table = p;
  } else {
    place.Table = p->CreateTable();
    if (place.Table == nullptr) return place;
    if (IWPUndoRecorder* recorder = UndoRecorderFor(block)) recorder->ParagraphInserted(*place.Table);
  }
  place.Table->DeleteAttrRange(1, 94);
  return place;
}

// Builds one row of AddTable after previous; the first cell made.
TParagraph* BuildRow(TWPRTFDataCursor& cursor, TParagraph* table, TParagraph*& previous, int columns,
                     const TWPTextStyle* cellStyle, int options, int borderFlags, int rowNumber,
                     const TWPTableCellCallback& callback, bool& stop, TParagraph*& lastCell) {
  // A null previous asks for the row without a predecessor. On return previous is the finished
  // row, so AddTable can pass the same variable again and the rows are chained in order.
  auto builder = table->BeginRow(previous, previous == nullptr);
  if (cellStyle != nullptr) {
    builder->AssignAttrs(*cellStyle);
  }
  if (options & kAddTableBorders) {
    builder->SetAttr(WPAT_BorderFlags, borderFlags);
    builder->SetAttr(WPAT_BorderWidth, kTableBorderWidth);
  }
  // The row pointer is kept because builder is moved into EndRow, and the header or footer mark is
  // set after that.
  TParagraph* row = builder->RowPar();
  TParagraph* first = nullptr;
  // Read once before the callback can run, so cells of this row start with the same writing
  // attributes even if the callback moves the cursor or changes them.
  const uint32_t writing = cursor.InsertPointAttrIndex();
  try {
    int given = 0;
    for (int column = 1; column <= columns; ++column) {
      TParagraph* cell = builder->AddCell();
      cell->DeleteAttr(WPAT_COLWIDTH);
      // The last cell takes what integer division leaves over, so the shares add up to 10000:
      // three columns get 3333, 3333 and 3334.
      const int width = column == columns ? kFullRowPercent - given : kFullRowPercent / columns;
      given += width;
      cell->SetAttr(WPAT_COLWIDTH_PC, width);
      if (!(options & kAddTableKeepCharAttr)) cell->SetDefaultCharAttr(writing);
      // The row carries the left and top borders, plus the bottom one on the last row; cells add
      // the right border.
      if (options & kAddTableBorders) cell->SetAttr(WPAT_BorderFlags, borderFlags | kBorderRight);
      if (first == nullptr) first = cell;
      lastCell = cell;
      // Setting stop does not cut the row short: the remaining columns are still built, and
      // AddTable looks at the flag once the row is complete.
      if (callback) callback(rowNumber, column, *cell, stop);
    }
  } catch (...) {
    // A callback that throws must not leave a half-open row in the tree. The row is ended and
    // marked just as on the normal path before the exception goes on to the caller.
    TParagraph::EndRow(std::move(builder));
    if (rowNumber == kHeaderRowNumber) row->Include(psHeaderRow);
    if (rowNumber == kFooterRowNumber) row->Include(psFooterRow);
    throw;
  }
  previous = TParagraph::EndRow(std::move(builder));
  if (rowNumber == kHeaderRowNumber) row->Include(psHeaderRow);
  if (rowNumber == kFooterRowNumber) row->Include(psFooterRow);
  return first;
}

// The cells of a horizontal merge starting at c (c first).
std::vector<TParagraph*> MergeGroup(TParagraph* c) {
  // A horizontal merge is one leading cell followed by siblings that carry psColMerged; the first
  // sibling without the mark ends it. A cell that is not merged with anything gives a group of
  // one.
  std::vector<TParagraph*> group{c};
  for (TParagraph* q = c->NextPar(); q != nullptr && q->Has(psColMerged); q = q->NextPar()) group.push_back(q);
  return group;
}

// Splits a plain cell: a new cell after it shares its widths.
TParagraph* SplitPlainCell(TWPRTFDataCursor& cursor, TParagraph* c) {
  TParagraph* k = TParagraph::CreateParagraph(c->Props(), c->Block());
  k->Include(psIsCell);
  k->Include(psMustReformat);
  c->Include(psMustReformat);
  // When c is itself a placeholder of a merge, the new cell must be one too, or it would cut the
  // merge in two.
  if (c->Has(psColMerged)) k->Include(psColMerged);
  c->InsertAfter(k);
  k->AssignAttrRange(*c, 1, 255);
  int w = 0;
  if (c->HasAttr(WPAT_COLWIDTH_PC, w)) {
    // The two halves add up to the old width, with the odd unit going to the new cell: 101 becomes
    // 50 and 51. A percentage takes precedence over an absolute width. The laid-out width below is
    // shared the same way, but there c gets the odd unit.
    c->SetAttr(WPAT_COLWIDTH_PC, w / 2);
    k->SetAttr(WPAT_COLWIDTH_PC, w - w / 2);
  } else if (c->HasAttr(WPAT_COLWIDTH, w)) {
    c->SetAttr(WPAT_COLWIDTH, w / 2);
    k->SetAttr(WPAT_COLWIDTH, w - w / 2);
  }
  const int laidOut = c->LaidOutWidth();
  k->SetLaidOutWidth(laidOut / 2);
  c->SetLaidOutWidth(laidOut - laidOut / 2);
  k->CopyTabsFrom(*c);
  if (c->Has(psFullySelected)) cursor.SelectSplitCell(c, k);
  return k;
}

// Splits the horizontal merge that starts at c in two merges (or two independent cells).
TParagraph* SplitMergedCell(TParagraph* c, const std::vector<TParagraph*>& group) {
  // The group must hold at least two cells, which SplitCell ensures by checking that the next
  // sibling is merged; group[1] is used below without a test.
  const int g = static_cast<int>(group.size());
  int64_t percentSum = 0;
  int64_t widthSum = 0;
  for (TParagraph* q : group) {
    percentSum += q->GetAttr(WPAT_COLWIDTH_PC, 0);
    widthSum += q->GetAttr(WPAT_COLWIDTH, 0);
  }
  const int W = static_cast<int>(widthSum);
  const int P = static_cast<int>(percentSum);
  // Absolute widths win over percentages, and the other form is deleted so that a cell does not
  // carry both. The first cell takes the remainder: W 1000 over 3 cells gives 334, 333 and 333.
  // When both sums are 0, the width attributes are left to the copying below.
  if (W > 0) {
    c->SetAttr(WPAT_COLWIDTH, W - (W / g) * (g - 1));
    c->DeleteAttr(WPAT_COLWIDTH_PC);
  } else if (P > 0) {
    c->SetAttr(WPAT_COLWIDTH_PC, P - (P / g) * (g - 1));
    c->DeleteAttr(WPAT_COLWIDTH);
  }
  // CombineKeepingCells puts the whole laid-out width on the first cell and 0 on the placeholders,
  // so the value of c is what has to be shared out again here.
  const int laidOut = c->LaidOutWidth();
  for (int i = 1; i < g; ++i) {
    TParagraph* q = group[static_cast<size_t>(i)];
    q->AssignAttrRange(*c, 1, 255);
    if (W > 0) {
      q->SetAttr(WPAT_COLWIDTH, W / g);
      q->DeleteAttr(WPAT_COLWIDTH_PC);
    } else if (P > 0) {
      q->SetAttr(WPAT_COLWIDTH_PC, P / g);
      q->DeleteAttr(WPAT_COLWIDTH);
    }
    q->SetLaidOutWidth(laidOut / g);
    q->CopyTabsFrom(*c);
    q->Exclude(psColMerged);
    q->Exclude(psColMergeStart);
    q->Include(psMustReformat);
  }
  c->SetLaidOutWidth(laidOut - (g - 1) * (laidOut / g));
  c->Include(psMustReformat);
  TParagraph* k = group[1];
  if (g >= 3) {
    // The cells before this place stay with c and the rest go with k. With 3 cells c stands alone
    // and k spans two; with 5 cells c spans two and k spans three. With 2 cells both become
    // independent and this block is skipped.
    const int second = g / 2;  // 0-based place of the cell that starts the second merge
    k = group[static_cast<size_t>(second)];
    for (int i = 1; i < g; ++i) {
      if (i != second) group[static_cast<size_t>(i)]->Include(psColMerged);
    }
  }
  // Every cell that starts a merge is marked as such; a cell left alone is not.
  c->SetState(psColMergeStart, g >= 3 && g / 2 >= 2);
  k->SetState(psColMergeStart, g >= 3);
  return k;
}

// Combines c with n keeping n as a placeholder merged into c.
void CombineKeepingCells(TParagraph* paragraph, TParagraph* c, TParagraph* n) {
  // The first cell shows the full width and the placeholder shows none. SplitMergedCell relies on
  // this when it divides the merge again.
  c->SetLaidOutWidth(c->LaidOutWidth() + n->LaidOutWidth());
  n->SetLaidOutWidth(0);
  c->Include(psColMergeStart);
  c->Include(psMustReformat);
  n->Include(psColMerged);
  n->Exclude(psColMergeStart);
  if (n->IsEmpty()) return;
  TParagraph* kept = n->ChildPar();
  // The children are taken off n before its text is moved or copied, so they can be appended to c
  // afterwards and stay behind the text in reading order.
  if (kept != nullptr) kept->DetachRest();
  if (n->CharCount() > 0) {
    // Text of n flows into paragraph if that is empty; otherwise it becomes a paragraph of its own
    // at the end of c. The copy must lose its cell marks, or it would count as a cell nested
    // directly in a cell.
    if (paragraph->IsEmpty()) {
      MoveTextInto(n, 0, paragraph);
    } else {
      TParagraph* copy = n->CreateCopy(false);
      copy->Exclude(psIsCell);
      copy->Exclude(psColMerged);
      copy->Exclude(psColMergeStart);
      c->AppendChild(copy);
      n->DeleteChars(0, n->CharCount());
    }
  }
  if (kept != nullptr) c->AppendChild(kept);
}

// An explicit absolute width is used as it is; otherwise the laid-out width is converted at 1440
// twips to the inch. At a resolution of 300, 600 units give 2880. The product is formed in 64 bits
// so that wide cells do not overflow.
int WidthInTwips(const TParagraph* cell) {
  int width = 0;
  if (cell->HasAttr(WPAT_COLWIDTH, width)) return width;
  const TWPRTFProps* props = cell->Props();
  // Layout measures in units of the table set's device resolution.
  const int resolution = props != nullptr && props->PrinterResolution() > 0 ? props->PrinterResolution() : 1440;
  return static_cast<int>(int64_t{cell->LaidOutWidth()} * 1440 / resolution);
}

// Combines c with n into one cell whose width is the sum of both.
void CombineIntoOne(TParagraph* paragraph, TParagraph* c, TParagraph* n) {
  // Everything needed from n is read up front, because most paths below destroy it or strip its
  // attributes.
  const int a = WidthInTwips(c);
  const int b = WidthInTwips(n);
  const int p = n->GetAttr(WPAT_COLWIDTH_PC, 0);
  const int s = c->GetAttr(WPAT_CellCombinedCount, 0);
  const int t = n->GetAttr(WPAT_CellCombinedCount, 0);
  const int f = c->LaidOutWidth();
  const int g = n->LaidOutWidth();
  // An empty n just disappears. Otherwise its text either joins an empty paragraph or n itself is
  // turned into a normal paragraph inside c, followed by the children it had. The simple text move
  // at the end serves the case where paragraph is empty and n has no children.
  if (n->IsEmpty()) {
    TParagraph::Destroy(n);
  } else if (!paragraph->IsEmpty() || n->HasChildren()) {
    TParagraph* kept = n->ChildPar();
    if (kept != nullptr) kept->DetachRest();
    if (n->CharCount() == 0) {
      TParagraph::Destroy(n);
    } else if (paragraph->IsEmpty()) {
      MoveTextInto(n, 0, paragraph);
      TParagraph::Destroy(n);
    } else {
      n->Unlink();
      n->DeleteAttr(WPAT_COLWIDTH);
      n->DeleteAttr(WPAT_COLWIDTH_PC);
      n->DeleteAttr(WPAT_CellCombinedCount);
      // Once inside c, n is ordinary content. Leaving any cell or merge mark on it would make
      // walks over the table take it for a cell.
      n->SetParStates(n->ParStates() & ~(ParStateBit(psIsCell) | ParStateBit(psColMerged) |
                                         ParStateBit(psColMergeStart) | ParStateBit(psRowMerged)));
      n->SetLaidOutWidth(f + g);
      c->AppendChild(n);
    }
    for (TParagraph* q = kept; q != nullptr;) {
      TParagraph* next = q->NextPar();
      q->SetLaidOutWidth(f + g);
      q = next;
    }
    if (kept != nullptr) c->AppendChild(kept);
  } else {
    MoveTextInto(n, 0, paragraph);
    TParagraph::Destroy(n);
  }
  int own = 0;
  // Percentages are added only if neither cell has a known absolute width and c has a percentage.
  // In the other cases the sum is stored in twips and the percentage is dropped, so the two forms
  // cannot contradict each other.
  if (a != 0 || b != 0 || !c->HasAttr(WPAT_COLWIDTH_PC, own)) {
    c->DeleteAttr(WPAT_COLWIDTH_PC);
    c->SetAttr(WPAT_COLWIDTH, a + b);
  } else {
    c->SetAttr(WPAT_COLWIDTH_PC, own + p);
  }
  // Counts the joins made so far: two plain cells give 0 + 0 + 1 = 1, and joining that result with
  // a third plain cell gives 1 + 0 + 1 = 2.
  c->SetAttr(WPAT_CellCombinedCount, s + t + 1);
  c->SetLaidOutWidth(f + g);
  c->Include(psMustReformat);
}

}  // namespace

// ---------------------------------------------------------------- building

TParagraph* AddTable(TWPRTFDataCursor& cursor, int columns, int rows, const TWPTableCellCallback& callback,
                     const TWPTextStyle* cellStyle, int options) {
  // Throws without an active text and returns null for no rows or no usable place. On success it
  // returns the table for kAddTableAppend and otherwise the first cell of the first new row. In
  // append mode the cursor stays where it is, even with kAddTableCursorInside.
  TWPRTFDataCollection& document = cursor.Document();
  if (!document.HasActiveText()) throw EWPEngineError("Undefined ActiveText - please use CheckHasBody()");
  if (rows <= 0) return nullptr;
  columns = std::max(columns, 1);
  TCommandUndo undo(cursor);
  TWPRTFDataBlock* block = document.ActiveText();
  cursor.HideSelection();
  const TTablePlace place = PlaceNewTable(cursor, block, options);
  if (place.Table == nullptr) return nullptr;
  // Suspended only now, because PlaceNewTable has made the record that covers the table; the rows
  // built below belong to that record.
  TWPUndoSuspender suspend(&document);

  const bool header = (options & kAddTableHeaderRow) != 0;
  const bool footer = (options & kAddTableFooterRow) != 0;
  const int n = rows + (header ? 1 : 0) + (footer ? 1 : 0);
  TParagraph* previous = place.AfterRow;
  TParagraph* firstCell = nullptr;
  TParagraph* lastCell = nullptr;
  bool stop = false;
  for (int i = 1; i <= n; ++i) {
    int flags = kBorderLeft | kBorderTop;
    if (i == n && !place.RowsFollow) flags |= kBorderBottom;
    // Body rows are numbered from 1 for the callback whether or not there is a header. With a
    // header and 3 rows the numbers are kHeaderRowNumber, 1, 2, 3.
    int number = header ? i - 1 : i;
    if (header && i == 1) number = kHeaderRowNumber;
    if (footer && i == n) number = kFooterRowNumber;
    TParagraph* first = BuildRow(cursor, place.Table, previous, columns, cellStyle, options, flags, number, callback,
                                 stop, lastCell);
    if (firstCell == nullptr) firstCell = first;
    if (stop && i < n) {
      if (!footer) break;
      // A stop skips the remaining body rows but not the footer. With 5 rows and a footer n is 6;
      // a stop in row 2 sets i to 5, and the loop's increment makes the next row number 6, the
      // footer.
      i = n - 1;
    }
  }
  place.Table->Include(psMustReformat);
  if (options & kAddTableAppend) {
    Changed(cursor);
    return place.Table;
  }
  if ((options & kAddTableCursorInside) && lastCell != nullptr) cursor.GotoPosition(lastCell, 0, false, false);
  Changed(cursor);
  return firstCell;
}

bool InsertTable(TWPRTFDataCursor& cursor, int columns, int rows, bool borders) {
  TParagraph* active = cursor.ActiveParagraph();
  TWPTextStyle style(cursor.Document().Props());
  // The cells inherit the look of the paragraph at the cursor. The attributes must be copied
  // before AddTable, which can turn that very paragraph into the table.
  if (active != nullptr) style.AssignAttrs(*active);
  PrepareCellStyle(style);
  return AddTable(cursor, columns, rows, nullptr, &style, kAddTableCursorInside | (borders ? kAddTableBorders : 0)) !=
         nullptr;
}

// ---------------------------------------------------------------- rows

namespace {

TParagraph* InsertEmptyRow(TWPRTFDataCursor& cursor, bool above) {
  TParagraph* p = cursor.ActiveParagraph();
  TParagraph* r = p != nullptr ? p->Row() : nullptr;
  if (r == nullptr) return nullptr;
  cursor.HideSelection();
  // Taken before the duplicate is made, since afterwards the next sibling of r may be the copy
  // itself.
  TParagraph* following = r->NextPar();
  TParagraph* copy = r->DuplicateParagraph(false, false);
  int column = 0;
  for (TParagraph* cell = copy->ChildPar(); cell != nullptr; cell = cell->NextPar(), ++column) {
    TParagraph* below = following != nullptr ? following->ChildAt(column) : nullptr;
    // The copy takes over the vertical merge marks of r. A mark is kept only if the cell at the
    // same position in the following row has one too; next to an unmerged cell or the table's end
    // it is removed.
    if (below == nullptr || !below->Has(psRowMerged)) cell->Exclude(psRowMerged);
  }
  // The copy is made below r in both cases; for a row above, r changes places with it.
  if (above) r->MoveDown();
  TParagraph* target = copy->FirstCell() != nullptr ? copy->FirstCell() : copy;
  cursor.GotoPosition(target, 0, false, false);
  return copy;
}

}  // namespace

bool InsertRowBelow(TWPRTFDataCursor& cursor) {
  TCommandUndo undo(cursor);
  if (InsertEmptyRow(cursor, false) == nullptr) return false;
  Changed(cursor);
  return true;
}

bool InsertRowAbove(TWPRTFDataCursor& cursor) {
  TCommandUndo undo(cursor);
  if (InsertEmptyRow(cursor, true) == nullptr) return false;
  Changed(cursor);
  return true;
}

bool DeleteRow(TWPRTFDataCursor& cursor) {
  TParagraph* p = cursor.ActiveParagraph();
  TParagraph* r = p != nullptr ? p->Row() : nullptr;
  if (r == nullptr) return false;
  TCommandUndo undo(cursor);
  cursor.HideSelection();
  TParagraph* table = r->ParentPar();
  // The row below is preferred for the cursor, then the one above. With neither, this is the
  // table's only row and the table goes as a whole, since a table without rows must not remain.
  TParagraph* other = r->NextPar() != nullptr ? r->NextPar() : r->PrevPar();
  if (other == nullptr) {
    RemoveTable(cursor, table, TextBefore(table), false);
  } else {
    RemoveParagraph(r);
    TParagraph* target = FirstTextIn(other);
    // The offset is limited to the length of the target text, which can be shorter than the
    // deleted one.
    if (target != nullptr) cursor.GotoPosition(target, std::min(cursor.ActivePos(), target->CharCount()), false, false);
  }
  Changed(cursor);
  return true;
}

bool TidyTable(TWPRTFDataCursor& cursor, TParagraph* table) {
  if (table == nullptr || !table->IsTable()) return false;
  bool removed = false;
  // Runs from the last row to the first and fetches the predecessor before a removal, because the
  // row cannot be asked for its siblings afterwards.
  for (TParagraph* row = table->ChildPar() ? table->ChildPar()->LastSibling() : nullptr; row != nullptr;) {
    TParagraph* before = row->PrevPar();
    if (row->ChildPar() == nullptr) {
      RemoveParagraph(row);
      removed = true;
    }
    row = before;
  }
  // If no row is left the table goes too, with the cursor at the end of the text before it or,
  // failing that, at the start of the text after it. Callers must not rely on the table still
  // being one after a true result unless they know a cell has survived.
  if (table->ChildPar() == nullptr) {
    TParagraph* target = TextBefore(table);
    const bool atStart = target == nullptr;
    if (target == nullptr) target = TextAfter(table);
    RemoveTable(cursor, table, target, atStart);
    removed = true;
  }
  return removed;
}

// ---------------------------------------------------------------- columns and tables

bool DeleteColumn(TWPRTFDataCursor& cursor) {
  TParagraph* p = cursor.ActiveParagraph();
  TParagraph* cell = p != nullptr ? p->Cell() : nullptr;
  if (cell == nullptr) return false;
  TCommandUndo undo(cursor);
  TParagraph* table = cell->Table();
  if (!cursor.SelectColumn()) return false;
  // Collected while the selection stands, because SelectedCells returns nothing without one.
  // Merged placeholders are included so that they go together with their column.
  std::vector<TParagraph*> cells = SelectedCells(cursor, true, false);
  cursor.HideSelection();
  bool wholeTable = true;
  for (TParagraph* row = table->ChildPar(); row != nullptr && wholeTable; row = row->NextPar()) {
    for (TParagraph* c = row->ChildPar(); c != nullptr && wholeTable; c = c->NextPar()) {
      wholeTable = std::find(cells.begin(), cells.end(), c) != cells.end();
    }
  }
  // When every cell belongs to the column, deleting them singly would leave an empty shell, so the
  // table is removed directly. Past this point at least one cell survives, and TidyTable therefore
  // cannot remove the table that is still used below.
  if (wholeTable) {
    TParagraph* target = TextBefore(table);
    const bool atStart = target == nullptr;
    if (target == nullptr) target = TextAfter(table);
    RemoveTable(cursor, table, target, atStart);
    Changed(cursor);
    return true;
  }
  RecordUndoFor(table, wpuParWithChildren);
  TWPUndoSuspender suspend(&cursor.Document());
  TParagraph* target = cell->NextPar() != nullptr ? cell->NextPar() : cell->PrevPar();
  // The cursor leaves the cell before it is destroyed. It is checked again after the cells are
  // gone and put on the first text if it is no longer in this table.
  if (target != nullptr) cursor.GotoPosition(target, 0, false, false);
  for (TParagraph* c : cells) TParagraph::Destroy(c);
  table->Include(psMustReformat);
  TidyTable(cursor, table);
  if (cursor.ActiveParagraph() == nullptr || cursor.ActiveParagraph()->Table() != table) {
    if (TParagraph* first = FirstTextIn(table)) cursor.GotoPosition(first, 0, false, false);
  }
  Changed(cursor);
  return true;
}

bool InsertColumn(TWPRTFDataCursor& cursor, const TWPTableEditOptions& options) {
  TParagraph* p = cursor.ActiveParagraph();
  if (p == nullptr || p->Cell() == nullptr) return false;
  TCommandUndo undo(cursor);
  if (!cursor.SelectColumn()) return false;
  // A new column comes from splitting each selected cell, so it shares the width of the old one
  // and the table does not grow. The options apply here too: with AllowSplitOfCombinedCellsOnly,
  // plain cells are not split.
  const bool changed = SplitCells(cursor, options);
  cursor.HideSelection();
  return changed;
}

bool DeleteTable(TWPRTFDataCursor& cursor) {
  TParagraph* p = cursor.ActiveParagraph();
  TParagraph* table = p != nullptr ? p->Table() : nullptr;
  if (table == nullptr) return false;
  TCommandUndo undo(cursor);
  cursor.HideSelection();
  // Prefers the start of what follows the table, then the end of the text before it. If neither
  // exists, RemoveTable chooses.
  TParagraph* target = table->NextPar() != nullptr ? FirstTextIn(table->NextPar()) : nullptr;
  bool atStart = true;
  if (target == nullptr && table->PrevPar() != nullptr) {
    target = TextBefore(table);
    atStart = false;
  }
  RemoveTable(cursor, table, target, atStart);
  Changed(cursor);
  return true;
}

bool SplitTable(TWPRTFDataCursor& cursor) {
  TParagraph* p = cursor.ActiveParagraph();
  TParagraph* r = p != nullptr ? p->Row() : nullptr;
  if (r == nullptr || r->NextPar() == nullptr) return false;
  TCommandUndo undo(cursor);
  TParagraph* table = r->ParentPar();
  // Two records make up this step: the old table as it was, and the new one reported after it is
  // linked in. The moves in between are suspended because these two already describe them.
  RecordUndoFor(table, wpuParWithChildren);
  TParagraph* created = nullptr;
  {
    TWPUndoSuspender suspend(&cursor.Document());
    created = TParagraph::CreateParagraph(table->Props(), table->Block());
    created->SetParagraphType(wpPtTable);
    created->AssignAttrRange(*table, 1, 255);
    TParagraph* rest = r->NextPar();
    // The cursor's row stays in the old table, and all rows after it are taken off as one chain
    // and moved. Hence the refusal above when the cursor is in the last row, which would leave the
    // new table empty.
    rest->DetachRest();
    created->InsertFirstChild(rest);
    table->InsertAfter(created);
    table->Include(psMustReformat);
  }
  if (IWPUndoRecorder* recorder = UndoRecorderFor(table->Block())) recorder->ParagraphInserted(*created);
  if (TParagraph* first = FirstTextIn(created)) cursor.GotoPosition(first, 0, false, false);
  Changed(cursor);
  return true;
}

// ---------------------------------------------------------------- cells

std::vector<TParagraph*> SelectedCells(TWPRTFDataCursor& cursor, bool tableWise, bool skipMerged) {
  std::vector<TParagraph*> cells;
  if (!cursor.SelectionExists()) return cells;
  const TWPPosition start = cursor.SelStart();
  const TWPPosition end = cursor.SelEnd();
  auto take = [&](TParagraph* p) {
    if (p->Has(psFullySelected) && !(skipMerged && p->Has(psColMerged))) cells.push_back(p);
  };
  // Table-wise collection goes from the row where the selection starts to the last row and relies
  // on psFullySelected alone, not on the selection's end. The other mode walks in document order
  // up to the end paragraph and can return any fully selected paragraph, not just cells.
  if (tableWise) {
    TParagraph* row = start.Paragraph != nullptr ? start.Paragraph->Row() : nullptr;
    for (; row != nullptr; row = row->NextPar()) {
      if (!row->IsRow()) continue;
      for (TParagraph* c = row->ChildPar(); c != nullptr; c = c->NextPar()) take(c);
    }
    return cells;
  }
  for (TParagraph* p = start.Paragraph; p != nullptr; p = p->NextInDocument()) {
    take(p);
    if (p == end.Paragraph) break;
  }
  return cells;
}

bool RowProtected(TWPRTFDataCursor& cursor, TParagraph* row, bool selectedOnly) {
  if (row == nullptr) return false;
  auto protectedPar = [&](TParagraph* p) {
    if (cursor.ProtectionAt(p, 0) & kProtNoJoin) return true;
    // The position behind the last character is tested too, so an empty paragraph still gets one
    // check.
    for (int i = 0; i <= p->CharCount(); ++i) {
      if (cursor.ProtectionAt(p, i) & kProtNoDelete) return true;
    }
    return false;
  };
  for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
    if (selectedOnly && !cell->Has(psFullySelected)) continue;
    if (protectedPar(cell)) return true;
    for (TParagraph* child = cell->ChildPar(); child != nullptr; child = child->NextPar()) {
      if (protectedPar(child)) return true;
    }
  }
  return false;
}

TParagraph* SplitCell(TWPRTFDataCursor& cursor, TParagraph* paragraph, int position, bool onlyCombined) {
  TParagraph* c = paragraph != nullptr ? paragraph->Cell() : nullptr;
  if (c == nullptr) return nullptr;
  // Only the leading cell of a merge is split along the merge's cells; a placeholder inside one is
  // treated like a plain cell.
  const bool startsMerge = !c->Has(psColMerged) && c->NextPar() != nullptr && c->NextPar()->Has(psColMerged);
  if (!startsMerge && onlyCombined) return nullptr;
  // The whole row is recorded, because a split adds a sibling or changes several cells of a merge
  // at once.
  RecordUndoFor(c->ParentPar(), wpuParWithChildren);
  TWPUndoSuspender suspend(&cursor.Document());
  TParagraph* k = startsMerge ? SplitMergedCell(c, MergeGroup(c)) : SplitPlainCell(cursor, c);
  position = std::max(position, 0);
  // Text from position on moves to the new cell if that is empty. INT_MAX, as SplitCells passes,
  // leaves all text in the first cell; a negative position counts as 0 and moves everything.
  if (position < c->CharCount()) {
    if (k->CharCount() == 0 && !k->HasChildren()) MoveTextInto(c, position, k);
  }
  c->Include(psMustReformat);
  k->Include(psMustReformat);
  c->ParentPar()->Include(psMustReformat);
  return k;
}

bool SplitCells(TWPRTFDataCursor& cursor, const TWPTableEditOptions& options) {
  TParagraph* p = cursor.ActiveParagraph();
  TCommandUndo undo(cursor);
  int treated = 0;
  if (cursor.SelectionExists() || p == nullptr || p->Cell() == nullptr) {
    // Placeholders are skipped because splitting the first cell of a merge already deals with
    // them. Without a selection the cell at the cursor is split whatever the options say.
    for (TParagraph* cell : SelectedCells(cursor, true, true)) {
      if (SplitCell(cursor, cell, INT_MAX, options.AllowSplitOfCombinedCellsOnly) != nullptr) ++treated;
    }
  } else if (SplitCell(cursor, p, INT_MAX, false) != nullptr) {
    ++treated;
  }
  if (treated > 0) Changed(cursor);
  return treated > 0;
}

bool CombineCellWithNext(TWPRTFDataCursor& cursor, TParagraph* paragraph, bool keepCells) {
  TParagraph* c = paragraph != nullptr ? paragraph->Cell() : nullptr;
  TParagraph* n = c != nullptr ? c->NextPar() : nullptr;
  TParagraph* r = c != nullptr ? c->ParentPar() : nullptr;
  if (c == nullptr || n == nullptr || r == nullptr || !n->IsCell()) return false;
  RecordUndoFor(r, wpuParWithChildren);
  TWPUndoSuspender suspend(&cursor.Document());
  // The cursor leaves the absorbed cell for the combined one.
  if (cursor.ActiveParagraph() == n || n->IsDescendant(cursor.ActiveParagraph())) {
    // Must come before the merge, which may destroy n and with it the paragraph the cursor stands
    // in.
    cursor.GotoPosition(paragraph, paragraph->CharCount(), false, false);
  }
  if (keepCells) {
    CombineKeepingCells(paragraph, c, n);
  } else {
    CombineIntoOne(paragraph, c, n);
  }
  r->Include(psMustReformat);
  return true;
}

bool CombineCells(TWPRTFDataCursor& cursor, const TWPTableEditOptions& options) {
  TCommandUndo undo(cursor);
  std::vector<TParagraph*> cells = SelectedCells(cursor, true, false);
  int combined = 0;
  // Runs backwards so that a cell has absorbed everything to its right before it is absorbed
  // itself. For A, B, C, first B takes C and then A takes B. Forwards, A would destroy B while its
  // pointer is still waiting in the list.
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    TParagraph* cell = *it;
    TParagraph* next = cell->NextPar();
    if (next == nullptr || !next->Has(psFullySelected)) continue;
    if (CombineCellWithNext(cursor, cell, options.KeepCellsWhenCombiningCells)) ++combined;
  }
  if (combined == 0) return false;
  cursor.HideSelection();
  // The first collected cell has no selected cell to its left in its row, so it was never absorbed
  // and its pointer is still valid; later entries may not be.
  cursor.GotoPosition(cells.front(), 0, false, false);
  Changed(cursor);
  return true;
}

// ---------------------------------------------------------------- commands

bool ExecTableCommand(TWPRTFDataCursor& cursor, int number, const TWPTableCommandArgs& args) {
  TParagraph* p = cursor.ActiveParagraph();
  switch (number) {
    case wptcInsertTable:
      return InsertTable(cursor, args.Columns, args.Rows, args.Borders);
    case wptcSelectRow:
      return cursor.SelectRow();
    case wptcInsertRow:
      return args.Ctrl ? InsertRowAbove(cursor) : InsertRowBelow(cursor);
    case wptcDeleteRow:
      // The whole row is checked for protection here, as DeleteRow makes no such check itself.
      if (p == nullptr || RowProtected(cursor, p->Row(), false)) return false;
      return DeleteRow(cursor);
    case wptcDeleteColumn:
      return DeleteColumn(cursor);
    case wptcInsertColumn:
      return InsertColumn(cursor, args.Options);
    case wptcSelectColumn:
      return cursor.SelectColumn();
    case wptcSplitCells:
      return SplitCells(cursor, args.Options);
    case wptcCombineCells:
      return CombineCells(cursor, args.Options);
    default:
      return false;
  }
}

}  // namespace zant
