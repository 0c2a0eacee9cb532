// RTF reader: table keywords (row definitions, cell definitions, cell and row ends, nesting).
#include "WPIOReadRTFImpl.h"

namespace zant {

// Each keyword acts on the nesting level held in the current group's state, so one switch serves
// outer and nested rows. Actions without a case here fall through to CellDefinitionProperty.
void TWPRTFReader::TImpl::TableProperty(uint32_t action, uint32_t extra, int32_t param) {
  TGroupState& state = State();
  const uint8_t dest = state.Dest;
  // Pending text goes out first, while the table state it was read under still holds.
  FlushText();
  switch (action) {
    case raInTable: state.InTable = true; return;
    case raNestLevel:
      state.InTable = param > 0;
      // The keyword counts levels from 1 and the state from 0: 1 gives level 0 and 3 gives level
      // 2. Zero or less leaves the table, and deeper nesting shares the last level.
      state.TableLevel = param <= 0 ? 0 : std::min(param - 1, kMaxTableLevels - 1);
      return;
    case raRowDefault: {
      Level(state.TableLevel).ResetRowDef();
      state.BorderSide = -1;
      // A row definition starts a table row even when its cells' paragraphs lack "intbl".
      if (dest == dBody && !state.InTable && (m_par == nullptr || m_par->CharCount() == 0)) state.InTable = true;
      return;
    }
    case raRowLeft: Level(state.TableLevel).RowLeft = param; return;
    case raRowGap: Level(state.TableLevel).Gap = param; return;
    case raRowHeight: Level(state.TableLevel).RowHeight = param; return;
    case raRowWidth: Level(state.TableLevel).RowWidth = param; return;
    case raRowWidthUnit: Level(state.TableLevel).RowWidthUnit = param; return;
    case raRowFlag: {
      TTableLevel& level = Level(state.TableLevel);
      // The value 1000 is a command to clear bit 32; other values are bits to add.
      if (param == 1000) level.RowFlags &= ~32;
      else level.RowFlags |= param;
      return;
    }
    // Row sides are kept from 100 up and cell sides from 200 up, so one field tells which
    // definition a later border keyword belongs to.
    case raRowBorderSide: state.BorderSide = 100 + param; return;
    case raRowPadding: case raRowPaddingUnit: case raRowSpacing: case raRowSpacingUnit: {
      // The side rides in the action's extra bits: the number is the value.
      TTableLevel& level = Level(state.TableLevel);
      const int side = static_cast<int>(extra) & 3;
      if (action == raRowPadding) level.Padding[side] = param;
      else if (action == raRowPaddingUnit) level.PaddingUnit[side] = param;
      else if (action == raRowSpacing) level.Spacing[side] = param;
      else level.SpacingUnit[side] = param;
      return;
    }
    case raCell: case raNestCell:
      if (!IsTextDest(dest)) return;
      // A plain cell end outside a table counts for the outermost level.
      EndCell(action == raCell && !state.InTable ? 0 : state.TableLevel);
      return;
    case raRow: case raNestRow:
      if (!IsTextDest(dest) && dest != dNestTableProps) return;
      // A plain row end closes level 0 whatever level the state holds; the nested form closes the
      // state's own level.
      EndRow(action == raRow ? std::min(state.TableLevel, 0) : state.TableLevel);
      return;
    case raTableStart: case raTableEnd:
      if (m_opt.IgnoreTableSeTags) return;
      if (action == raTableEnd) CloseTablesFrom(0);
      return;
    default:
      CellDefinitionProperty(action, extra, param);
      return;
  }
}

// The cell definition the keyword belongs to: the open one, or a new one after a completed "cellx";
// null past the cap.
TCellDef* TWPRTFReader::TImpl::OpenCellDef() {
  TTableLevel& level = Level(State().TableLevel);
  // A nonzero Right marks a definition as completed, so the next cell keyword starts a new one.
  if (level.Defs.empty() || level.Defs.back().Right != 0) {
    if (static_cast<int>(level.Defs.size()) >= kMaxCellDefs) return nullptr;
    level.Defs.emplace_back();
  }
  return &level.Defs.back();
}

// Keywords of one cell of the row definition; "cellx" completes the cell.
void TWPRTFReader::TImpl::CellDefinitionProperty(uint32_t action, uint32_t extra, int32_t param) {
  TGroupState& state = State();
  TTableLevel& level = Level(state.TableLevel);
  if (action == raCellBorderSide) {
    state.BorderSide = 200 + param;
    OpenCellDef();
    return;
  }
  if (action == raCellVertAlign || action == raCellShading || action == raCellBGColor ||
      action == raCellFGColor || action == raCellShadingType) {
    // Past the cap these go to the last definition.
    OpenCellDef();
    std::vector<uint32_t>& attrs = level.Defs.back().Attrs;
    // Shading arrives in hundredths of a percent and is stored in percent: 2500 becomes 25.
    if (action == raCellVertAlign) SetSlot(attrs, kAttrVertAlignment, param);
    else if (action == raCellShading) SetSlot(attrs, kAttrShadingValue, param / 100);
    else if (action == raCellShadingType) SetSlot(attrs, kAttrShadingType, param);
    else if (param >= 0 && param < static_cast<int>(m_colors.size()))
      SetSlot(attrs, action == raCellBGColor ? kAttrBGColor : kAttrFGColor, m_colors[param]);
    return;
  }
  if (action == raCellRight) {
    TCellDef* def = OpenCellDef();
    if (def == nullptr) return;
    // The open definition is the last entry, so the edge before it is one further back, or the
    // row's left edge for the first cell. An edge of 1500 after 2000 runs backwards and becomes
    // 2030.
    const int previous = level.Defs.size() >= 2 ? level.Defs[level.Defs.size() - 2].Right : level.RowLeft;
    const int right = param < previous ? previous + 30 : param;
    // Zero would make the finished cell look open to OpenCellDef, hence the minimum of 1.
    def->Right = std::max(right, 1);
    return;
  }
  TCellDef* def = OpenCellDef();
  if (def == nullptr) return;
  switch (action) {
    case raCellPadding: def->Padding[extra & 3] = param; return;
    case raCellPaddingUnit: def->PaddingUnit[extra & 3] = param; return;
    case raCellMergeFirst: def->MergeFirst = true; return;
    case raCellMerge: def->Merged = true; return;
    case raCellVMergeFirst: def->VMergeFirst = true; return;
    case raCellVMerge: def->VMerged = !m_opt.IgnoreRowMerge; return;
    case raCellWidth: def->PreferredWidth = param; return;
    case raCellWidthUnit: def->WidthUnit = param; return;
    default: return;
  }
}

void TWPRTFReader::TImpl::TableDestination(const TWPRTFTagParams& tag) {
  switch (tag.Action) {
    // Returning without buffering or skipping lets the group's own keywords be read as usual.
    case raNestTableProps: return;
    case raTableName: return BufferGroup(dTableName);
    case raCellName: return BufferGroup(dCellName);
    case raCellCommand: return BufferGroup(dCellCommand);
    default: return SkipGroup();
  }
}

}  // namespace zant
