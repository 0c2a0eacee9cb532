// The editor's view options (bit n is member n), the edit box modes, and the bits of them that page
// arrangement reads.
#pragma once

#include <cstdint>

#include "WPPagePaint.h"

namespace zant {

// The members are those page content painting reads.
using TWPViewOption = TWPViewOptions;

constexpr uint32_t ViewBit(int member) { return uint32_t{1} << member; }

// Edit box modes (bit n is member n).
struct TWPEditBoxMode {
  enum : uint8_t { wpemLimitTextWidth = 0, wpemLimitTextHeight = 1, wpemAutoSizeWidth = 2, wpemAutoSizeHeight = 3 };
};

// Edit options of the editor (bit n is member n); those this editor acts on are named in the comments.
struct TWPEditOption {
  enum : uint8_t {
    wpTableResizing = 0,
    wpTableColumnResizing = 1,
    wpTableRowResizing = 2,
    wpObjectMoving = 3,
    wpObjectResizingWidth = 4,
    wpObjectResizingHeight = 5,
    wpObjectResizingKeepRatio = 6,
    wpObjectSelecting = 7,
    wpObjectDeletion = 8,           // the cursor may delete objects
    wpSpreadsheetCursorMovement = 9,
    wpActivateUndo = 10,            // undo is possible at all
    wpActivateUndoHotkey = 11,      // Ctrl+Z undoes
    wpActivateRedo = 12,            // redo is possible at all
    wpActivateRedoHotkey = 13,      // Ctrl+Y redoes
    wpMoveCPOnPageUpDown = 14,      // Page Up and Page Down move the cursor with the view
    wpAutoDetectHyperlinks = 15,
    wpNoVertScrolling = 16,         // the view does not scroll vertically
    wpNoHorzScrolling = 17,         // nor horizontally
    wpAutoInsertRow = 18,           // Tab in a table's last cell appends a row
    wpAlwaysInsert = 19,            // the Insert key never switches to overwrite
    wpNoAutoScroll = 20,            // dragging past the window's edge does not scroll
    wpTableOneCellResizing = 21,    // a dragged column border changes the two cells of its row only
    wpTABMovesToNextEditField = 22, // Tab and Ctrl+Tab go to the next and previous merge field
  };
};

// The edit options the main window's editor is configured with.
constexpr uint32_t kConfiguredEditOptions =
    (1u << TWPEditOption::wpTableResizing) | (1u << TWPEditOption::wpTableColumnResizing) |
    (1u << TWPEditOption::wpTableRowResizing) | (1u << TWPEditOption::wpObjectMoving) |
    (1u << TWPEditOption::wpObjectResizingWidth) | (1u << TWPEditOption::wpObjectResizingHeight) |
    (1u << TWPEditOption::wpObjectResizingKeepRatio) | (1u << TWPEditOption::wpObjectSelecting) |
    (1u << TWPEditOption::wpObjectDeletion) | (1u << TWPEditOption::wpSpreadsheetCursorMovement) |
    (1u << TWPEditOption::wpActivateUndo) | (1u << TWPEditOption::wpActivateUndoHotkey) |
    (1u << TWPEditOption::wpActivateRedo) | (1u << TWPEditOption::wpActivateRedoHotkey) |
    (1u << TWPEditOption::wpMoveCPOnPageUpDown) | (1u << TWPEditOption::wpAutoDetectHyperlinks) |
    (1u << TWPEditOption::wpAutoInsertRow);

// Which scroll bars are shown.
enum class TWPScrollBars : uint8_t { None, Horizontal, Vertical, Both };

// The editor's view options as page arrangement reads them.
uint32_t ArrangeViewBits(uint32_t viewOptions);

}  // namespace zant
