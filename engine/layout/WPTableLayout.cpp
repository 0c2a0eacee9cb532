// Table layout: the table frame, automatic sizing of columns from their content, distribution of the
// space left over or missing, row layout and vertical alignment inside cells.
#include <algorithm>
#include <limits>

#include "WPLayoutAttrs.h"
#include "WPRTEPaint.h"

namespace zant {

using namespace layoutattr;

namespace {

// Column merge flags of a grid position, 0 for a cell outside any run. A run reads start,
// continue, last, and a run of two cells is start and last alone. The fixed bit is added later to
// a cell sized by its own width attribute.
constexpr uint16_t kMergeStart = 1;
constexpr uint16_t kMergeContinue = 2;
constexpr uint16_t kMergeLast = 4;
constexpr uint16_t kFixedCell = 256;

// One place in the grid SizeTable builds. The edges are running totals from the table's left side,
// not widths, so a column's minimum width is its MinEdge less that of the column before. Cell
// stays null where a row is shorter than the longest one.
struct TGridPos {
  TParagraph* Cell = nullptr;
  uint16_t Flags = 0;
  int MinEdge = 0;
  int MaxEdge = 0;
};

// Starts at the parent, so a cell does not count as being inside itself.
bool InsideCell(const TParagraph& paragraph) {
  for (const TParagraph* p = paragraph.ParentPar(); p != nullptr; p = p->ParentPar()) {
    if (p->IsCell()) return true;
  }
  return false;
}

// The mark lives in the paragraph's states and so outlasts a layout. While it is set, TableFrame
// skips the automatic sizing and LayoutTable takes the widths from the cell attributes through
// CellWidthsFallback.
bool HasFixedMark(const TParagraph& table) {
  return (table.ParStates() & (uint64_t{1} << kStateFixedWidths)) != 0;
}

void SetFixedMark(TParagraph& table, bool on) {
  const uint64_t bit = uint64_t{1} << kStateFixedWidths;
  table.SetParStates(on ? (table.ParStates() | bit) : (table.ParStates() & ~bit));
}

// Whether every cell still has a width of its own; the fixed-widths mark is only kept while it does.
bool EveryCellHasAWidth(const TParagraph& table) {
  const bool nested = InsideCell(table);
  for (const TParagraph* row = table.ChildPar(); row != nullptr; row = row->NextPar()) {
    if (!row->IsRow()) continue;
    for (const TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
      if (cell->GetAttr(WPAT_COLWIDTH, 0) > 0) continue;
      // A percentage counts only outside other cells, the same rule SizeTable uses when it decides
      // whether a cell is fixed.
      if (!nested && cell->GetAttr(WPAT_COLWIDTH_PC, 0) > 0) continue;
      return false;
    }
  }
  return true;
}

}  // namespace

// Rounds up in practice: 96 per inch gives 1, 120 gives 1.25 and so 2.
int TWPRTFEngineBasis::Gap() const {
  // One screen pixel at 96 per inch, in layout units.
  return static_cast<int>(static_cast<double>(m_resX) / 96.0 + 0.49 + 0.5);
}

// Recursive over cells and nested tables. With fixed false it reports the narrowest and the
// natural width; with fixed true it also stores final widths in the paragraphs. Even a measuring
// call can change a table, since the fixed-widths mark and a too large box width are updated in
// both modes. A row returns zeros because its table handles it.
TWPSizeResult TWPRTFEngineBasis::SizeTable(TParagraph& paragraph, int available, bool fixed) {
  TWPSizeResult result;
  if (paragraph.IsRow()) return result;

  if (!paragraph.IsTable()) {
    // Content widths of a cell or paragraph, extended over its children and nested tables.
    TWPParLayout& layout = EnsureLayout(paragraph);
    if (paragraph.Has(psMustReformat) || !layout.Measured || layout.MeasureKey != MeasureKey()) {
      MeasureParagraph(paragraph, 0, paragraph.CharCount() - 1);
    }
    if (fixed) paragraph.SetLaidOutWidth(available);
    // The paragraph's own insets and indents belong to its widths, so that its widest word fits.
    const TWPInsets insets = ParagraphInsets(paragraph);
    const int extra = insets.Left + insets.Right +
                      TwipsToX(std::max(0, ParAttrDef(paragraph, WPAT_IndentLeft, 0)) +
                               std::max(0, ParAttrDef(paragraph, WPAT_IndentRight, 0)));
    result.MinWidth = layout.MinWidth + extra;
    result.MaxWidth = layout.NaturalWidth + extra;
    // Children of a cell get the space inside its insets, and the insets are added back to what
    // they report. With 100 available and insets of 5 and 5, a nested table is offered 90, and its
    // minimum of 60 counts as 70.
    const int inner = std::max(0, available - (paragraph.IsCell() ? insets.Left + insets.Right : 0));
    const int childExtra = paragraph.IsCell() ? insets.Left + insets.Right : 0;
    for (TParagraph* child = paragraph.ChildPar(); child != nullptr; child = child->NextPar()) {
      const TWPSizeResult sub = SizeTable(*child, inner, fixed);
      result.MinWidth = std::max(result.MinWidth, sub.MinWidth + childExtra);
      result.MaxWidth = std::max(result.MaxWidth, sub.MaxWidth + childExtra);
    }
    return result;
  }

  TParagraph& table = paragraph;
  int A = available;
  int frameWidth = 0;
  int boxWidth = 0;
  int boxPC = 0;
  // A is the space the columns may share, frameWidth the width the table itself reports. A box
  // width of 600 in 500 available leaves A at 500 and frameWidth at 600. A percentage, in
  // hundredths of a percent, matters only in the fixed pass.
  if (table.HasAttr(WPAT_BoxWidth, boxWidth) && boxWidth > 0) {
    A = std::min(A, TwipsToX(boxWidth));
    frameWidth = TwipsToX(boxWidth);
  } else if (fixed && table.HasAttr(WPAT_BoxWidth_PC, boxPC) && boxPC > 0) {
    A = std::min(A, MulDivRound(A, std::min(boxPC, 10000), 10000));
    frameWidth = A;
  } else {
    frameWidth = fixed ? A : 0;
  }
  A = std::max(A, 0);

  // The cell grid.
  std::vector<TParagraph*> rows;
  for (TParagraph* row = table.ChildPar(); row != nullptr; row = row->NextPar()) {
    if (row->IsRow()) rows.push_back(row);
  }
  size_t columns = 0;
  std::vector<std::vector<TGridPos>> grid(rows.size());
  for (size_t j = 0; j < rows.size(); ++j) {
    for (TParagraph* cell = rows[j]->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
      TGridPos position;
      position.Cell = cell;
      grid[j].push_back(position);
    }
    columns = std::max(columns, grid[j].size());
  }
  // Without a single cell there is nothing to divide, and the code below relies on a first row and
  // a last column.
  if (columns == 0 || rows.empty()) {
    if (fixed) table.SetLaidOutWidth(frameWidth);
    return result;
  }
  for (auto& row : grid) {
    const size_t used = row.size();
    row.resize(columns);
    // Merges continue the nearest unmerged cell to their left; a merge with nothing before it is none.
    for (size_t i = 0; i < used; ++i) {
      // A plain cell followed by two merged ones gets start, continue, continue here. A merged
      // cell at the row's beginning has no start, so it and the merged cells right after it stay
      // ordinary cells.
      if (!row[i].Cell->Has(psColMerged)) continue;
      if (i == 0) continue;
      const bool previousInRun = row[i - 1].Flags != 0 || !row[i - 1].Cell->Has(psColMerged);
      if (!previousInRun) continue;
      if (row[i - 1].Flags == 0) row[i - 1].Flags = kMergeStart;
      row[i].Flags = kMergeContinue;
    }
    // Turns the final continue of each run into last. Going forward matters: the neighbour to the
    // right must still carry its original flag when it is looked at, or the cell before the last
    // would be taken for the end too.
    for (size_t i = 0; i < used; ++i) {
      const bool nextContinues = i + 1 < used && row[i + 1].Flags == kMergeContinue;
      if (row[i].Flags == kMergeContinue && !nextContinues) row[i].Flags = kMergeLast;
    }
  }

  // Percentages are shares of the first row's sum, not of 10000. Two cells of 3000 each in 800
  // units get 400 each.
  int sumPC = 0;
  for (const TGridPos& position : grid[0]) {
    if (position.Cell != nullptr) sumPC += std::max(0, position.Cell->GetAttr(WPAT_COLWIDTH_PC, 0));
  }
  if (sumPC == 0) sumPC = 10000;
  const bool nested = InsideCell(table);

  std::vector<int> colMin(columns, 0);
  std::vector<int> colMax(columns, 0);
  bool allFixed = true;
  // Columns form the outer loop because a cell starts from the edges of the column to its left,
  // which must be settled for every row first.
  for (size_t i = 0; i < columns; ++i) {
    for (size_t j = 0; j < rows.size(); ++j) {
      TGridPos& position = grid[j][i];
      const int prevMin = i > 0 ? grid[j][i - 1].MinEdge : 0;
      const int prevMax = i > 0 ? grid[j][i - 1].MaxEdge : 0;
      if (position.Cell == nullptr) {
        position.MinEdge = prevMin;
        position.MaxEdge = prevMax;
        continue;
      }
      int m = 0;
      int M = 0;
      int cellAvailable = A;
      bool cellFixed = false;
      int baseMin = prevMin;
      int baseMax = prevMax;
      if ((position.Flags & (kMergeStart | kMergeContinue | kMergeLast)) == 0) {
        int colWidth = 0;
        int colPC = 0;
        if (position.Cell->HasAttr(WPAT_COLWIDTH, colWidth) && colWidth > 0) {
          cellAvailable = std::min(TwipsToX(colWidth), A);
          cellFixed = true;
          // The given width is only a lower bound: a widest word that needs more still widens the
          // column below.
          m = cellAvailable;
        } else if (!nested && position.Cell->HasAttr(WPAT_COLWIDTH_PC, colPC) && colPC > 0) {
          const int p = MulDivRound(A, colPC, sumPC);
          if (p <= A) {
            cellFixed = true;
            cellAvailable = p;
            m = p;
          }
        }
        const TWPSizeResult content = SizeTable(*position.Cell, cellAvailable, false);
        m = std::max(m, content.MinWidth);
        M = std::max(M, content.MaxWidth);
        if (cellFixed) M = std::max(M, m);
      } else if (position.Flags & kMergeLast) {
        size_t runStart = i;
        while (runStart > 0 && (grid[j][runStart].Flags & (kMergeContinue | kMergeLast)) != 0) --runStart;
        const int before = runStart > 0 ? grid[j][runStart - 1].MinEdge : 0;
        const int beforeMax = runStart > 0 ? grid[j][runStart - 1].MaxEdge : 0;
        const TWPSizeResult content = SizeTable(*grid[j][runStart].Cell, std::max(0, A - before), false);
        m = content.MinWidth;
        M = content.MaxWidth;
        // The run's width counts from the column before its start.
        baseMin = before;
        baseMax = beforeMax;
      }
      position.MinEdge = baseMin + m;
      position.MaxEdge = baseMax + M;
      colMin[i] = std::max(colMin[i], m);
      colMax[i] = std::max(colMax[i], M);
      if (cellFixed) {
        position.Flags |= kFixedCell;
      } else {
        allFixed = false;
      }
    }
    // Columns line up: every row ends column i at the largest minimum edge.
    int aligned = 0;
    // If two rows need 40 and 70 for the first column, both end it at 70 and the second column
    // starts there. Maximum edges are not aligned; the widest row decides the table's natural
    // width.
    for (size_t j = 0; j < rows.size(); ++j) aligned = std::max(aligned, grid[j][i].MinEdge);
    for (size_t j = 0; j < rows.size(); ++j) grid[j][i].MinEdge = aligned;
  }

  const int tableMin = grid[0][columns - 1].MinEdge;
  int tableMax = 0;
  for (size_t j = 0; j < rows.size(); ++j) tableMax = std::max(tableMax, grid[j][columns - 1].MaxEdge);
  result.MinWidth = tableMin;
  result.MaxWidth = tableMax;

  if (allFixed) {
    SetFixedMark(table, true);
    // Fixed columns adding up to 300 in a frame of 500 shrink the table to 300, and the box width
    // attribute follows. The must-reformat flag is kept as it was, so that storing this result
    // does not by itself request another layout. The cells get no width here; LayoutTable reads
    // their attributes.
    if (frameWidth > tableMin) {
      frameWidth = tableMin;
      const bool wasMarked = table.Has(psMustReformat);
      table.SetAttr(WPAT_BoxWidth, XToTwips(tableMin));
      if (!wasMarked) table.Exclude(psMustReformat);
    }
    if (fixed) table.SetLaidOutWidth(frameWidth);
    return result;
  }
  SetFixedMark(table, false);
  if (!fixed) return result;

  // Distribute the space left over, or take away what is missing.
  std::vector<int> edges(columns);
  for (size_t i = 0; i < columns; ++i) edges[i] = grid[0][i].MinEdge;
  const int n = static_cast<int>(columns);
  const int d = A - tableMin;
  // Moving an edge together with all edges to its right changes the width of that one column only.
  auto shiftFrom = [&](size_t column, int amount) {
    for (size_t k = column; k < columns; ++k) edges[k] += amount;
  };
  // With fewer units than columns the edges just count up: three columns in 2 units get the edges
  // 0, 1, 2.
  if (A < n) {
    for (size_t i = 0; i < columns; ++i) edges[i] = static_cast<int>(i);
  } else if (d >= 1) {
    // Columns whose content would like more room share the surplus in proportion to their natural
    // width. Minimums 50 and 100, maximums 100 and 300, A 400: the surplus is 250, the first
    // column's share of 62 is capped at 50, and the last takes the other 200, giving 100 and 300.
    std::vector<int> weight(columns, 0);
    int W = 0;
    for (size_t i = 0; i < columns; ++i) {
      if (colMax[i] > colMin[i]) {
        weight[i] = colMax[i];
        W += weight[i];
      }
    }
    // No column wants to grow, so the rightmost one with any content takes the whole surplus.
    if (W == 0) {
      size_t chosen = 0;
      for (size_t i = columns; i-- > 0;) {
        if (colMax[i] != 0) {
          chosen = i;
          break;
        }
      }
      weight[chosen] = 1;
      W = 1;
    }
    size_t lastWeighted = 0;
    for (size_t i = 0; i < columns; ++i) {
      if (weight[i] > 0) lastWeighted = i;
    }
    int remaining = d;
    for (size_t i = 0; i < columns; ++i) {
      int take = 0;
      // The last weighted column has no cap. It absorbs rounding losses and whatever the caps left
      // over, so that the final edge lands exactly on A.
      if (i + 1 == columns || (weight[i] > 0 && i == lastWeighted)) {
        take = remaining;
      } else if (weight[i] > 0) {
        take = std::min(static_cast<int>(int64_t{d} * weight[i] / W), colMax[i] - colMin[i]);
      }
      take = std::clamp(take, 0, remaining);
      remaining -= take;
      if (take != 0) shiftFrom(i, take);
    }
  } else if (d < 0) {
    // Two thirds of the average minimum width. Narrower columns, and those whose content cannot
    // wrap any further, are spared if possible.
    const int average = MulDivRound(tableMin, 2, 3 * n);
    std::vector<int> weight(columns, 0);
    int W = 0;
    for (size_t i = 0; i < columns; ++i) {
      if (n == 1 || (colMin[i] >= average && colMax[i] != colMin[i])) {
        weight[i] = n == 1 ? 1 : colMax[i];
        W += weight[i];
      }
    }
    size_t lastWeighted = columns;
    for (size_t i = 0; i < columns; ++i) {
      if (weight[i] > 0) lastWeighted = i;
    }
    // Minimums 100, 40, 160 with maximums 200, 40, 400 in 240 units: 60 are missing and the
    // threshold is 67, so the first column loses 20 and the third 40. The columns end at 80, 40
    // and 120, below their widest words.
    int missing = -d;
    for (size_t i = 0; i < columns && missing > 0; ++i) {
      int cut = 0;
      if (i + 1 == columns || i == lastWeighted) {
        cut = missing;
      } else if (W > 0 && weight[i] > 0) {
        cut = static_cast<int>(int64_t{-d} * weight[i] / W);
      }
      // A cut larger than the column is dropped, not reduced, and the amount stays in missing for
      // the columns after it.
      if (cut > colMin[i]) cut = 0;
      cut = std::min(cut, missing);
      missing -= cut;
      if (cut != 0) shiftFrom(i, -cut);
    }
  }

  // Every cell takes the width between its right edge and the one before it.
  for (size_t j = 0; j < rows.size(); ++j) {
    size_t used = 0;
    for (size_t i = 0; i < columns; ++i) {
      if (grid[j][i].Cell != nullptr) used = i + 1;
    }
    for (size_t i = 0; i < used; ++i) {
      TGridPos& position = grid[j][i];
      if (position.Cell == nullptr) continue;
      if (position.Flags & (kMergeContinue | kMergeLast)) {
        // A merged cell is given width 0, since its start cell covers the space.
        SizeTable(*position.Cell, 0, true);
        continue;
      }
      size_t last = i;
      if (position.Flags & kMergeStart) {
        while (last + 1 < used && (grid[j][last + 1].Flags & (kMergeContinue | kMergeLast)) != 0) ++last;
      }
      if (i + 1 == used) last = columns - 1;  // the last cell of a short row reaches the right edge
      const int left = i > 0 ? edges[i - 1] : 0;
      // This call also gives tables nested in the cell their final column widths, which is why
      // TableFrame does not size a table inside a cell.
      SizeTable(*position.Cell, std::max(0, edges[last] - left), true);
    }
  }
  result.MinWidth = std::max(result.MinWidth, A);
  result.MaxWidth = std::max(result.MaxWidth, A);
  table.SetLaidOutWidth(frameWidth);
  return result;
}

// Finds the table's width and its offset from the frame's left edge. The caller adds frameLeft to
// the offset. The order matters: wished width, margins, automatic sizing within what remains, then
// the limits and the alignment.
void TWPRTFEngineBasis::TableFrame(TParagraph& table, int frameLeft, int available, bool insideCell, int rightLimit,
                                   int& left, int& width) {
  (void)frameLeft;
  const int g = Gap();
  int avail = available - g;
  int x = 0;
  int w = avail;
  // A width barely over the space is pulled back to it. With a gap of 1 and 599 available, 601
  // becomes 599 while 602 stays.
  auto snap = [&] {
    if (w > avail && w - avail < 3 * g) w = avail;
  };
  int value = 0;
  const bool hasBoxWidth = table.HasAttr(WPAT_BoxWidth, value) && value > 0;
  if (hasBoxWidth) {
    w = TwipsToX(value);
  } else if (table.HasAttr(WPAT_BoxWidth_PC, value) && value > 0) {
    if (value > 10000) {
      value = 10000;
      table.SetAttr(WPAT_BoxWidth_PC, value);
    }
    w = MulDivRound(avail, value, 10000);
  }
  snap();
  if (table.HasAttr(WPAT_BoxMinWidth, value) && value > 0) {
    w = TwipsToX(value);
  } else if (table.HasAttr(WPAT_BoxMaxWidth, value) && value > 0) {
    w = TwipsToX(value);
  }
  snap();
  if (table.HasAttr(WPAT_BoxMarginLeft, value) && value != 0) {
    // The cap keeps 10 units of space for the table. A negative margin moves the table left and
    // adds to the space.
    const int margin = std::min(TwipsToX(value), avail - 10);
    x += margin;
    avail -= margin;
    w -= margin;
  }
  if (table.HasAttr(WPAT_BoxMarginRight, value) && value != 0) {
    const int margin = std::min(TwipsToX(value), avail - 10);
    avail -= margin;
    w -= margin;
  }
  if (!HasOption(wpDisableAutosizeTables) && !insideCell && !HasFixedMark(table)) {
    SizeTable(table, w, true);
    w = table.LaidOutWidth();
  }
  // Read again because SizeTable may have lowered the attribute to the sum of the fixed columns.
  if (table.HasAttr(WPAT_BoxWidth, value) && value > 0) {
    w = TwipsToX(value);
  } else if (w > avail) {
    avail = w;
  }
  if (w > 0 && (!HasOptionEx(wpfKeepTablesInTextArea) || w < avail)) {
    width = std::min(w, std::max(0, rightLimit - x));
  } else {
    width = avail;
  }
  const int align = table.GetAttr(WPAT_Box_Align, 0);
  // Bit 8 centres the table, bit 16 puts it at the right, both within the space left between the
  // margins.
  if ((align & 8) != 0 && avail > width) x += (avail - width) / 2;
  if ((align & 16) != 0 && avail > width) x += avail - width;
  left = x;
  table.SetLaidOutWidth(width);
}

// Widths from the attributes alone. In a row of 600 with one cell of 200, two unsized cells get
// 200 each; if the sized cells already fill the row, the others get 0.
void TWPRTFEngineBasis::CellWidthsFallback(TParagraph& row, int rowWidth, std::vector<int>& widths) {
  widths.clear();
  std::vector<TParagraph*> cells;
  for (TParagraph* cell = row.ChildPar(); cell != nullptr; cell = cell->NextPar()) cells.push_back(cell);
  // -1 marks a cell without a width of its own until the remaining space is shared out.
  widths.assign(cells.size(), -1);
  int sized = 0;
  int remaining = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    int value = 0;
    if (cells[i]->HasAttr(WPAT_COLWIDTH, value) && value > 0) {
      widths[i] = TwipsToX(value);
    } else if (cells[i]->HasAttr(WPAT_COLWIDTH_PC, value) && value > 0) {
      widths[i] = MulDivRound(rowWidth, value, 10000);
    } else if (cells.size() == 1) {
      widths[i] = rowWidth;
    }
    if (widths[i] >= 0) {
      sized += widths[i];
    } else {
      ++remaining;
    }
  }
  if (remaining > 0) {
    const int share = std::max(0, rowWidth - sized) / remaining;
    for (int& width : widths) {
      if (width < 0) width = share;
    }
  }
  // A merge start takes the widths of the cells merged into it.
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i]->Has(psColMerged) || i + 1 >= cells.size()) continue;
    for (size_t k = i + 1; k < cells.size() && cells[k]->Has(psColMerged); ++k) {
      widths[i] += widths[k];
      widths[k] = 0;
    }
  }
}

bool TWPRTFEngineBasis::SubtreeChanged(TParagraph& paragraph) {
  // Each paragraph is asked about the frame width it was last formatted for, or -1 if it has no
  // layout yet. A new width for the table itself is detected by LayoutTable.
  if (NeedsFormat(paragraph, ParLayout(paragraph) ? ParLayout(paragraph)->FrameWidthFormatted : -1)) return true;
  for (TParagraph* child = paragraph.ChildPar(); child != nullptr; child = child->NextPar()) {
    if (SubtreeChanged(*child)) return true;
  }
  return false;
}

void TWPRTFEngineBasis::VerticalAlignCell(TParagraph& cell, int rowHeight) {
  TWPParLayout* layout = ParLayout(cell);
  if (layout == nullptr || HasOptionEx(wpfIgnoreVertAlignment)) return;
  int align = 0;
  // A cell without its own alignment takes that of its row.
  if (!cell.HasAttr(WPAT_VertAlignment, align) && cell.ParentPar() != nullptr) {
    align = cell.ParentPar()->GetAttr(WPAT_VertAlignment, 0);
  }
  const int free = rowHeight - layout->ContentHeight;
  int offset = 0;
  if (free > 0 && align == 1) offset = free / 2;
  if (free > 0 && align == 2) offset = free;
  // Only the difference from the offset already applied is shifted, so repeated calls do not add
  // up. Content of 40 centred in 100 moves down 30, and a second call moves it by 0. Content
  // taller than the row stays at the top.
  const int delta = offset - layout->VertOffset;
  if (delta != 0) ShiftLayoutTops(cell, delta);
  layout->VertOffset = offset;
}

// y enters as the table's top and leaves as its bottom. Rows are placed one after another, and a
// row's height is known only after its cells are laid out, so vertical alignment follows as a
// separate step.
void TWPRTFEngineBasis::LayoutTable(TParagraph& table, int frameLeft, int frameWidth, bool insideCell, int& y,
                                    bool& changed) {
  TWPParLayout& tableLayout = EnsureLayout(table);
  const bool redo = !tableLayout.Measured || tableLayout.FrameWidthFormatted != frameWidth ||
                    tableLayout.ColumnLeft != frameLeft || SubtreeChanged(table);
  if (!redo) {
    // Nothing inside changed: the table only moves.
    const int delta = y - tableLayout.Top;
    if (delta != 0) ShiftLayoutTops(table, delta);
    y += tableLayout.ContentHeight;
    return;
  }
  changed = true;
  tableLayout.Measured = true;
  tableLayout.MeasureKey = MeasureKey();
  // Stores the width offered, not the one the table ends up with, because the test above compares
  // it with the next offer.
  tableLayout.FrameWidthFormatted = frameWidth;
  tableLayout.Frame = TWPParFrame{};
  tableLayout.ColumnLeft = frameLeft;
  tableLayout.Lines.clear();

  // Tables on the page may reach the page's right edge; nested tables stay inside their cell.
  const int rightLimit = insideCell ? frameWidth : PageRightLimit() - frameLeft;
  // Must come before TableFrame, which would otherwise skip the sizing although a cell has lost
  // its width.
  if (HasFixedMark(table) && !EveryCellHasAWidth(table)) SetFixedMark(table, false);
  int offset = 0;
  int width = 0;
  TableFrame(table, frameLeft, frameWidth, insideCell, rightLimit, offset, width);
  const int tableLeft = frameLeft + offset;
  tableLayout.Frame.Left = tableLeft;
  tableLayout.Frame.Width = width;
  // Decided after TableFrame, since the sizing done there can set or clear the mark.
  const bool computed = !HasOption(wpDisableAutosizeTables) && !HasFixedMark(table);

  const int top = y;
  tableLayout.Top = top;
  std::vector<int> widths;
  // Cells merged over the rows below them: their content counts where the merge ends.
  struct TRowSpan {
    TParagraph* Cell;
    int StartTop;
    int EndRow;
  };
  std::vector<TRowSpan> spans;
  int rowIndex = -1;
  for (TParagraph* row = table.ChildPar(); row != nullptr; row = row->NextPar()) {
    if (!row->IsRow()) {
      LayoutParagraph(*row, tableLeft, width, y, changed);
      continue;
    }
    // Hidden rows are counted as well, so the end row of a merge refers to the rows as stored.
    ++rowIndex;
    TWPParLayout& rowLayout = EnsureLayout(*row);
    rowLayout.Measured = true;
    rowLayout.MeasureKey = MeasureKey();
    rowLayout.FrameWidthFormatted = width;
    rowLayout.Frame.Left = tableLeft;
    rowLayout.Frame.Width = width;
    row->Exclude(psMustReformat);
    rowLayout.Top = y;
    if (row->Has(psHiddenRow)) {
      rowLayout.Height = 0;
      rowLayout.ContentHeight = 0;
      continue;
    }
    CellWidthsFallback(*row, width, widths);
    int x = tableLeft;
    int rowHeight = 0;
    size_t index = 0;
    for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar(), ++index) {
      int cellWidth = widths[index];
      if (computed && cell->LaidOutWidth() > 0) cellWidth = cell->LaidOutWidth();
      if (computed && cell->Has(psColMerged) && index > 0) cellWidth = 0;
      // A cell is clipped to its row.
      cellWidth = std::max(0, std::min(cellWidth, tableLeft + width - x));
      // A width computed by SizeTable is kept even when the cell was clipped just now.
      if (!computed || cell->LaidOutWidth() <= 0) cell->SetLaidOutWidth(cellWidth);
      int cellY = y;
      LayoutParagraph(*cell, x, cellWidth, cellY, changed);
      TWPParLayout& cellLayout = EnsureLayout(*cell);
      cellLayout.VertOffset = 0;
      const TWPInsets& insets = cellLayout.Frame.Insets;
      // The cell's own text comes first and its children continue below it, between the insets.
      // cellY runs through both, so the content height covers the two together.
      LayoutChain(cell->ChildPar(), x + insets.Left, std::max(0, cellWidth - insets.Left - insets.Right), cellY,
                  changed);
      cellLayout.ContentHeight = cellY - y;
      // RowSpan counts the additional rows: a cell in row 1 with a span of 2 ends in row 3. Its
      // height is left out of its first row.
      const int span = cell->Has(psRowMerged) ? 0 : cell->RowSpan();
      if (span > 0) {
        spans.push_back(TRowSpan{cell, y, rowIndex + span});
      } else {
        rowHeight = std::max(rowHeight, cellLayout.ContentHeight);
      }
      x += cellWidth;
    }
    for (const TRowSpan& span : spans) {
      if (span.EndRow == rowIndex) {
        // The rows above have already contributed their part: content of 100 that started 60
        // higher needs only 40 from this row.
        rowHeight = std::max(rowHeight, ParLayout(*span.Cell)->ContentHeight - (y - span.StartTop));
      }
    }
    int value = 0;
    if (!HasOptionEx(wpfIgnoreMinimumRowheight) && row->HasAttr(WPAT_BoxMinHeight, value) && value > 0) {
      rowHeight = std::max(rowHeight, TwipsToY(value));
    }
    // Applied after the minimum, so the maximum wins if they conflict, and a row may become lower
    // than its content.
    if (!HasOptionEx(wpfIgnoreMaximumRowheight) && row->HasAttr(WPAT_BoxMaxHeight, value) && value > 0) {
      rowHeight = std::min(rowHeight, TwipsToY(value));
    }
    for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
      if (!cell->Has(psRowMerged) && cell->RowSpan() == 0) VerticalAlignCell(*cell, rowHeight);
    }
    rowLayout.Height = rowHeight;
    rowLayout.ContentHeight = rowHeight;
    y += rowHeight;
    // Runs after y has passed this row, so the difference is the full height of all rows the cell
    // covers.
    for (const TRowSpan& span : spans) {
      if (span.EndRow == rowIndex) VerticalAlignCell(*span.Cell, y - span.StartTop);
    }
  }
  // A merge that runs past the last row is aligned within the rows there are.
  for (const TRowSpan& span : spans) {
    if (span.EndRow > rowIndex) VerticalAlignCell(*span.Cell, y - span.StartTop);
  }
  table.Exclude(psMustReformat);
  tableLayout.Height = 0;
  // The total that an unchanged table adds to y on the next pass without visiting its rows.
  tableLayout.ContentHeight = y - top;
}

}  // namespace zant
