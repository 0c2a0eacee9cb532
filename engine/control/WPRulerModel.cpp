// Ruler markers from the cursor paragraph and the page setup, and the changes dragging and clicking make.
#include "WPRulerModel.h"

#include <algorithm>
#include <cmath>

#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPEditRecorder.h"
#include "WPEditorCore.h"

namespace zant {

namespace {

// Keeps a list of ruler markers in twips from the page's left edge and writes their changes back
// to the document. Update must run first: it caches the page measures and text edges that the
// other methods calculate with. A drag runs through BeginDrag, DragTo and EndDrag, and the
// document changes only in the last. Margin moves and clicks write directly, and changes other
// than column moves end in Changed, which notifies and rebuilds the markers.
constexpr int kMarginGap = 720;       // a margin keeps this far from the opposite one
constexpr int kMinIndentGap = 140;    // the right indent keeps this far right of the left indent
constexpr double kTwipsPerCm = 566.929;
constexpr double kSnapTolerance = 8;   // twips
constexpr int kMinCellWidth = 180;    // a column boundary leaves both cells this wide

// When GetParValue fails the value is 0 and uniform is false, so the marker stands at its zero
// place in the colour for mixed values.
int ParValue(TWPSelectedTextAttrInterface& attributes, int code, bool& uniform) {
  int value = 0;
  uniform = attributes.GetParValue(code, value);
  return uniform ? value : 0;
}

// A cell without a width in twips counts as 0 wide.
int CellWidth(TParagraph& cell) {
  int width = 0;
  return cell.GetAttrFromStyle(WPAT_COLWIDTH, width) ? width : 0;
}

}  // namespace

void TWPRulerModel::Update(TWPEditorCore& core) {
  m_markers.clear();
  // m_drag indexes the list just cleared, so a rebuild has to end any drag in progress.
  m_drag = -1;
  const TTextHeader& header = core.Document().Header();
  m_pageWidth = header.PageWidth();
  m_leftMargin = header.LeftMargin();
  m_rightMargin = header.RightMargin();
  m_pageHeight = header.PageHeight();
  m_topMargin = header.TopMargin();
  m_bottomMargin = header.BottomMargin();
  // Indents and tabs are measured from these edges. They start as the page margins and are
  // narrowed to the cursor's cell below, so the table part must come before the indent and tab
  // markers.
  m_textLeft = m_leftMargin;
  m_textRight = m_pageWidth - m_rightMargin;
  m_inTable = false;
  TParagraph* paragraph = core.Cursor().ActiveParagraph();
  TParagraph* cell = paragraph != nullptr ? paragraph->Cell() : nullptr;
  if (cell != nullptr && cell->Row() != nullptr && cell->Table() != nullptr) {
    m_inTable = true;
    TParagraph* table = cell->Table();
    int boxLeft = 0;
    if (table->GetAttrFromStyle(WPAT_BoxMarginLeft, boxLeft)) boxLeft = std::max(0, boxLeft);
    int x = m_leftMargin + boxLeft;
    m_markers.push_back({TWPMarkerKind::TableEdge, tkLeft, x, x, x, true, false});
    int index = 0;
    // x runs along the row's cell borders. index is the cell left of each border and is stored in
    // the marker for MoveColumn; the last cell ends in a fixed table edge instead.
    for (TParagraph* c = cell->Row()->ChildPar(); c != nullptr; c = c->NextPar(), ++index) {
      const int width = CellWidth(*c);
      if (c == cell) {
        m_textLeft = x;
        m_textRight = x + width;
      }
      x += width;
      if (c->NextPar() == nullptr) {
        m_markers.push_back({TWPMarkerKind::TableEdge, tkLeft, x, x, x, true, false});
        break;
      }
      const int next = CellWidth(*c->NextPar());
      // Both neighbours keep 180 twips: a border at 3000 between widths 2000 and 1000 may move
      // from 1180 to 3820. The max with 0 pins the border on the side of a narrower cell and keeps
      // Min <= Max for the clamp.
      m_markers.push_back({TWPMarkerKind::Column, tkLeft, x, x - std::max(0, width - kMinCellWidth),
                           x + std::max(0, next - kMinCellWidth), true, false, index});
    }
  }
  TWPSelectedTextAttrInterface attributes(core.Cursor());
  if (ShowIndents) {
    bool leftUniform = true, firstUniform = true, rightUniform = true;
    const int left = ParValue(attributes, WPAT_IndentLeft, leftUniform);
    const int first = ParValue(attributes, WPAT_IndentFirst, firstUniform);
    const int right = ParValue(attributes, WPAT_IndentRight, rightUniform);
    m_markers.push_back({TWPMarkerKind::LeftIndent, tkLeft, m_textLeft + left, 0, m_pageWidth, leftUniform, false});
    // The first line is stored relative to the left indent: text edge 1440, left 720 and first
    // -360 put it at 1800. It is uniform only if both values are.
    m_markers.push_back({TWPMarkerKind::FirstIndent, tkLeft, m_textLeft + left + first, 0, m_pageWidth,
                         leftUniform && firstUniform, false});
    m_markers.push_back({TWPMarkerKind::RightIndent, tkLeft, m_textRight - right, 0, m_pageWidth, rightUniform, false});
  }
  if (ShowTabStops) {
    for (int i = 0; i < attributes.TabCount(); ++i) {
      int position = 0, kind = 0, fill = 0, color = 0;
      if (!attributes.GetTab(i, position, kind, fill, color)) continue;
      m_markers.push_back({TWPMarkerKind::Tab, static_cast<TTabKind>(std::clamp(kind, 0, 4)), m_textLeft + position,
                           m_textLeft, m_textRight, true, false});
    }
  }
}

// Rounds down to a quarter centimetre or an eighth of an inch (180 twips). In inches with the text
// edge at 1440, 1975 gives (535 + 8) / 180, floored to 3, so 1980; 1970 falls back to 1800.
int TWPRulerModel::Snap(int twips, bool exact) const {
  if (!UseIntervals || exact) return twips;
  // Steps are counted from the text's left edge, as the scale is.
  const double step = Units == wrCentimeter ? kTwipsPerCm / 4 : 1440.0 / 8;
  const double relative = twips - m_textLeft;
  // A position less than a screen pixel short of a step counts as on it: pixels round to twips.
  const double snapped = std::floor((relative + kSnapTolerance) / step) * step;
  return m_textLeft + static_cast<int>(std::lround(snapped));
}

int TWPRulerModel::FindMarker(TWPMarkerKind kind) const {
  for (size_t i = 0; i < m_markers.size(); ++i)
    if (m_markers[i].Kind == kind) return static_cast<int>(i);
  return -1;
}

// A bad index or a table edge starts nothing, so callers check Dragging() afterwards.
void TWPRulerModel::BeginDrag(int marker, bool lower, bool shift) {
  if (marker < 0 || marker >= static_cast<int>(m_markers.size())) return;
  const TWPMarkerKind kind = m_markers[marker].Kind;
  if (kind == TWPMarkerKind::TableEdge) return;
  m_drag = marker;
  m_dragStart = m_markers[marker].Position;
  m_moveFirstToo = kind == TWPMarkerKind::LeftIndent && lower && !shift;
  const int first = FindMarker(TWPMarkerKind::FirstIndent);
  // Both start equal: m_dragFirst is then moved by DragTo, while m_dragFirstStart keeps the place
  // for a left indent moved alone.
  m_dragFirstStart = m_dragFirst = first >= 0 ? m_markers[first].Position : 0;
}

void TWPRulerModel::DragTo(int twips, bool exact, bool below) {
  if (m_drag < 0) return;
  TWPRulerMarker& marker = m_markers[m_drag];
  int position = std::clamp(Snap(twips, exact), 0, m_pageWidth - m_rightMargin);
  const int left = FindMarker(TWPMarkerKind::LeftIndent), right = FindMarker(TWPMarkerKind::RightIndent);
  switch (marker.Kind) {
    case TWPMarkerKind::LeftIndent:
      // With the right indent at 10800, the left one stops at 10660.
      if (right >= 0) position = std::min(position, m_markers[right].Position - kMinIndentGap);
      break;
    case TWPMarkerKind::RightIndent:
      if (left >= 0) position = std::max(position, m_markers[left].Position + kMinIndentGap);
      break;
    case TWPMarkerKind::Tab:
      position = std::clamp(position, marker.Min, marker.Max);
      // Set anew on each move, so dragging the tab back up cancels the deletion.
      marker.Delete = below;
      break;
    case TWPMarkerKind::Column:
      // Starts again from the raw position, because the page limit applied above would cut off
      // borders that lie beyond the right margin.
      position = std::clamp(Snap(twips, exact), marker.Min, marker.Max);
      break;
    default:
      break;
  }
  marker.Position = position;
  if (m_moveFirstToo) m_dragFirst = m_dragFirstStart + (position - m_dragStart);
}

// The marker stays where it was dragged until the next Update.
void TWPRulerModel::CancelDrag() { m_drag = -1; }

// The comparison relies on the margin values following the indent and tab values in
// TWPRulerChange; keep that order when adding one.
void TWPRulerModel::Changed(TWPEditorCore& core, TWPRulerChange change) {
  // Indents and tabs re-lay out only the paragraphs they changed (the attribute change marks them); a page
  // margin changes every line.
  if (change >= wrcLeftMargin) core.ReformatAll();
  core.EditDone(core.Cursor().ActiveParagraph());
  // The callback is optional. It runs with the document already changed but the markers not yet
  // rebuilt.
  if (OnChanged) OnChanged(change);
  Update(core);
}

bool TWPRulerModel::EndDrag(TWPEditorCore& core) {
  if (m_drag < 0) return false;
  // A copy, because Update clears the list while the marker is still needed.
  const TWPRulerMarker marker = m_markers[m_drag];
  m_drag = -1;
  if (!core.EditingAllowed()) return false;
  if (marker.Kind == TWPMarkerKind::Column) {
    if (marker.Position != m_dragStart) MoveColumn(core, marker.Cell, marker.Position - m_dragStart);
    Update(core);
    return marker.Position != m_dragStart;
  }
  TWPRulerChange change = wrcTabs;
  switch (marker.Kind) {
    case TWPMarkerKind::LeftIndent: change = wrcLeftIndent; break;
    case TWPMarkerKind::FirstIndent: change = wrcFirstIndent; break;
    case TWPMarkerKind::RightIndent: change = wrcRightIndent; break;
    default: break;
  }
  if (!Allowed(change)) {
    // The document is untouched, so rebuilding moves the marker back.
    Update(core);
    return false;
  }
  core.UndoStack().SetBreak();
  {
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    TWPSelectedTextAttrInterface attributes(core.Cursor());
    attributes.BeginUpdate();
    const int left = FindMarker(TWPMarkerKind::LeftIndent);
    const int leftPosition = left >= 0 ? m_markers[left].Position : m_textLeft;
    switch (marker.Kind) {
      // The tab is found by its offset at the start of the drag, since the document still holds it
      // there.
      case TWPMarkerKind::Tab:
        if (marker.Delete)
          attributes.DeleteTab(m_dragStart - m_textLeft);
        else
          attributes.MoveTab(m_dragStart - m_textLeft, marker.Position - m_textLeft);
        break;
      case TWPMarkerKind::FirstIndent:
        attributes.SetParValue(WPAT_IndentFirst, marker.Position - leftPosition);
        break;
      case TWPMarkerKind::RightIndent:
        attributes.SetParValue(WPAT_IndentRight, m_textRight - marker.Position);
        break;
      case TWPMarkerKind::LeftIndent:
        // Both indents are written, as the first line depends on the left one. With the left
        // indent dragged from 1800 to 2160 and the first line at 2160, moving alone stores 0;
        // moving together puts the first line at 2520 and stores 360.
        attributes.SetParValue(WPAT_IndentLeft, marker.Position - m_textLeft);
        // Moved alone, the first line keeps its place on the page.
        attributes.SetParValue(WPAT_IndentFirst,
                               (m_moveFirstToo ? m_dragFirst : m_dragFirstStart) - marker.Position);
        break;
      default:
        break;
    }
    attributes.EndUpdate();
  }
  // Called after the block, when the update guard and the undo group have ended.
  Changed(core, change);
  return true;
}

// As dragging the border between two cells does: the two cells' widths change by delta in opposite directions,
// in the whole columns, each only where it stays above 0; percentage widths give way to the twips.
void TWPRulerModel::MoveColumn(TWPEditorCore& core, int cell, int delta) {
  TParagraph* current = core.Cursor().ActiveParagraph();
  TParagraph* currentCell = current != nullptr ? current->Cell() : nullptr;
  if (currentCell == nullptr || currentCell->Row() == nullptr || currentCell->Table() == nullptr) return;
  const auto cellsOf = [](TParagraph* row) {
    std::vector<TParagraph*> cells;
    for (TParagraph* c = row->ChildPar(); c != nullptr; c = c->NextPar()) cells.push_back(c);
    return cells;
  };
  const size_t count = cellsOf(currentCell->Row()).size();
  // The cell needs a right neighbour to exchange width with.
  if (cell < 0 || static_cast<size_t>(cell) + 1 >= count) return;
  core.UndoStack().SetBreak();
  {
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    for (TParagraph* row = currentCell->Table()->ChildPar(); row != nullptr; row = row->NextPar()) {
      std::vector<TParagraph*> cells = cellsOf(row);
      // Rows with a different number of cells are left alone, because the same index need not mean
      // the same column there.
      if (!row->IsRow() || cells.size() != count) continue;
      // Widths 2000 and 1000 with delta 300 become 2300 and 700, keeping the row's total.
      for (const auto& [target, change] : {std::pair{cells[cell], delta}, std::pair{cells[cell + 1], -delta}}) {
        const int width = CellWidth(*target) + change;
        if (width <= 0) continue;
        // Must come before SetAttr, so that undo holds the old width.
        RecordUndoFor(target, wpuParAttrs);
        target->SetAttr(WPAT_COLWIDTH, width);
        target->DeleteAttr(WPAT_COLWIDTH_PC);
      }
    }
  }
  core.ReformatAll();
  core.EditDone(core.Cursor().ActiveParagraph());
  // Listeners get a column move as wrcTabs. The markers are rebuilt by EndDrag, not here.
  if (OnChanged) OnChanged(wrcTabs);
}

// twips is a position on the page, not a margin width, so right and bottom are subtracted from the
// page size: on a 12240 wide page, position 11000 gives a right margin of 1240. With a right
// margin of 1440, the left margin stops at 10080.
bool TWPRulerModel::MoveMargin(TWPEditorCore& core, TWPRulerChange which, int twips) {
  if (!core.EditingAllowed() || m_inTable || !Allowed(which)) return false;
  TTextHeader& header = core.Document().Header();
  twips = std::max(0, twips);
  switch (which) {
    case wrcLeftMargin:
      header.SetLeftMargin(std::min(twips, m_pageWidth - m_rightMargin - kMarginGap));
      break;
    case wrcRightMargin:
      header.SetRightMargin(m_pageWidth - std::max(twips, m_leftMargin + kMarginGap));
      break;
    case wrcTopMargin:
      header.SetTopMargin(std::min(twips, m_pageHeight - m_bottomMargin - kMarginGap));
      break;
    case wrcBottomMargin:
      header.SetBottomMargin(m_pageHeight - std::max(twips, m_topMargin + kMarginGap));
      break;
    default:
      return false;
  }
  Changed(core, which);
  return true;
}

// The position is used without snapping. It must lie at least 1 twip right of the text edge and
// left of the right margin; otherwise nothing changes and the result is false.
bool TWPRulerModel::ClickAt(TWPEditorCore& core, int twips) {
  const int relative = twips - m_textLeft;
  if (!core.EditingAllowed() || relative < 1 || relative >= m_pageWidth - m_rightMargin - m_textLeft) return false;
  if (!Allowed(wrcTabs)) return false;
  core.UndoStack().SetBreak();
  {
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    TWPSelectedTextAttrInterface attributes(core.Cursor());
    attributes.AddTab(relative, TabKind, 0, 0);
  }
  Changed(core, wrcTabs);
  return true;
}

// Runs left, right, centre, decimal and back to left. The bar kind is not offered, and if it was
// set elsewhere the next click returns to left.
void TWPRulerModel::CycleTabKind() {
  switch (TabKind) {
    case tkLeft: TabKind = tkRight; break;
    case tkRight: TabKind = tkCenter; break;
    case tkCenter: TabKind = tkDecimal; break;
    default: TabKind = tkLeft; break;
  }
}

}  // namespace zant
