// What the rulers show and change, without a window: margins, indents, tab stops and table columns of the
// cursor paragraph in twips, the rules of dragging them, and the changes applied to the document.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "WPTextStyle.h"

namespace zant {

class TWPEditorCore;

enum TWPRulerUnit : uint8_t { wrCentimeter, wrInch };
enum TWPRulerChange : uint8_t {
  wrcLeftIndent = 0, wrcFirstIndent = 1, wrcRightIndent = 2, wrcTabs = 3,
  wrcLeftMargin = 4, wrcRightMargin = 5, wrcTopMargin = 6, wrcBottomMargin = 7,
};
enum class TWPMarkerKind : uint8_t { LeftIndent, FirstIndent, RightIndent, Tab, Column, TableEdge };

struct TWPRulerMarker {
  TWPMarkerKind Kind = TWPMarkerKind::Tab;
  TTabKind TabKind = tkLeft;
  int Position = 0;  // twips from the page's left edge
  int Min = 0, Max = 0;
  bool Uniform = true;  // the same value for the whole selection
  bool Delete = false;  // a tab dragged off the ruler
  int Cell = -1;        // a column boundary: the index of the cell left of it in the cursor's row
};

class TWPRulerModel {
 public:
  TWPRulerUnit Units = wrCentimeter;
  bool UseIntervals = true;   // snap to 2.5 mm or 1/8 inch
  bool ShowIndents = true;
  bool ShowTabStops = true;
  TTabKind TabKind = tkLeft;  // the kind a click adds
  // Asked before a change is applied; false vetoes it. Told after.
  std::function<bool(TWPRulerChange)> OnChanging;
  std::function<void(TWPRulerChange)> OnChanged;

  // Reads the page setup and the cursor paragraph (or the selection) of the editor.
  void Update(TWPEditorCore& core);
  const std::vector<TWPRulerMarker>& Markers() const { return m_markers; }
  int PageWidth() const { return m_pageWidth; }
  int LeftMargin() const { return m_leftMargin; }
  int RightMargin() const { return m_rightMargin; }
  int PageHeight() const { return m_pageHeight; }
  int TopMargin() const { return m_topMargin; }
  int BottomMargin() const { return m_bottomMargin; }
  bool InTable() const { return m_inTable; }
  // The text's left and right edges in twips from the page edge (the cell's in a table).
  int TextLeft() const { return m_textLeft; }
  int TextRight() const { return m_textRight; }

  // A position rounded down to the unit's step unless exact is asked (Alt held).
  int Snap(int twips, bool exact) const;

  // Dragging a marker (a column boundary too, between the widths that leave both cells their minimum):
  // lower tells that the left indent was grabbed in the ruler's lower part (the first-line
  // marker then moves with it unless shift is held); below marks a tab dragged off the ruler.
  void BeginDrag(int marker, bool lower, bool shift);
  void DragTo(int twips, bool exact, bool below);
  bool Dragging() const { return m_drag >= 0; }
  const TWPRulerMarker* DraggedMarker() const { return m_drag >= 0 ? &m_markers[m_drag] : nullptr; }
  int DraggedFirstLine() const { return m_dragFirst; }
  bool EndDrag(TWPEditorCore& core);
  void CancelDrag();

  // Dragging a page margin (4 left, 5 right, 6 top, 7 bottom) to a position in twips from the page edge.
  bool MoveMargin(TWPEditorCore& core, TWPRulerChange which, int twips);
  // A click on the ruler at twips from the page's left edge adds a tab of TabKind.
  bool ClickAt(TWPEditorCore& core, int twips);
  void CycleTabKind();

 private:
  bool Allowed(TWPRulerChange change) const { return !OnChanging || OnChanging(change); }
  // The boundary after the cell at index moved by delta twips in every row with as many cells.
  void MoveColumn(TWPEditorCore& core, int cell, int delta);
  void Changed(TWPEditorCore& core, TWPRulerChange change);
  int FindMarker(TWPMarkerKind kind) const;

  std::vector<TWPRulerMarker> m_markers;
  int m_pageWidth = 12240, m_leftMargin = 1800, m_rightMargin = 1800;
  int m_pageHeight = 15840, m_topMargin = 1440, m_bottomMargin = 1440;
  int m_textLeft = 1800, m_textRight = 10440;
  bool m_inTable = false;
  int m_drag = -1;
  int m_dragStart = 0;
  int m_dragFirst = 0;
  int m_dragFirstStart = 0;
  bool m_moveFirstToo = false;
};

}  // namespace zant
