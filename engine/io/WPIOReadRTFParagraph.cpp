// RTF reader: paragraph formatting keywords (indents, spacing, keeping, tabs, shading and borders).
#include "WPIOReadRTFImpl.h"

namespace zant {

void TWPRTFReader::TImpl::ParagraphProperty(uint32_t action, uint32_t extra, int32_t param) {
  TGroupState& state = State();
  const uint8_t dest = state.Dest;
  // Selection marks and the reading direction leave the text collected so far as it is.
  if (action == raSelection) {
    if (IsTextDest(dest) && m_pendingSelection.size() < 4) m_pendingSelection.emplace_back(extra, std::max(param, 0));
    return;
  }
  if (action == raRightToLeft && IsTextDest(dest)) {
    state.RightToLeft = param != 0;
    return;
  }
  FlushText();
  switch (action) {
    case raPard: ResetParagraph(); return;
    case raIndentLeft: SetParAttr(kAttrIndentLeft, param); return;
    case raIndentRight: SetParAttr(kAttrIndentRight, param); return;
    case raIndentFirst: SetParAttr(kAttrIndentFirst, param); return;
    case raAlign: SetParAttr(kAttrAlignment, param); return;
    case raVertAlign: SetParAttr(kAttrVertAlignment, param); return;
    case raSpaceBefore: SetParAttr(kAttrSpaceBefore, param); return;
    case raSpaceAfter: SetParAttr(kAttrSpaceAfter, param); return;
    case raLineSpacing: case raLineMultiple: LineSpacingProperty(action, param); return;
    case raKeep: SetParAttr(kAttrParKeep, 1); return;
    case raKeepNext: SetParAttr(kAttrParKeepN, 1); return;
    case raParProtect:
      // Merge start and end mark paragraph groups; they outlast "pard", which follows them.
      if (param == 3) m_mergeStart = true;
      else if (param == 4) m_mergeEnd = true;
      else SetParAttr(kAttrParProtected, param);
      return;
    case raTabKind: case raTabLeader: case raTabColor: case raTabPos: case raTabBar: TabProperty(action, param); return;
    case raCellFormat: SetParAttr(kAttrParFormat, param); return;
    case raMaxPar: SetParAttr(kAttrMaxPar, param); return;
    case raNoWrap: SetParAttr(kAttrNoWrap, 1); return;
    case raParID: SetParAttr(kAttrParID, param); return;
    case raParFlags: SetParAttr(kAttrParFlags, param); return;
    case raFrame: FrameProperty(extra, param); return;
    case raParHide:
      if (IsTextDest(dest)) state.ParHidden = param != 0;
      return;
    case raIgnorePar:
      // The writer's carrier of a page break before a table: its paragraph is not kept, the break is.
      if (IsTextDest(dest) && !state.InTable) m_ignoreNextPar = true;
      return;
    case raOutline:
      SetParAttr(kAttrParIsOutline, 1);
      SetParAttr(kAttrNumberLevel, std::clamp(param, 0, 9));
      return;
    case raPar:
      if (!IsTextDest(dest)) return;
      if (m_ignoreNextPar) {
        m_ignoreNextPar = false;
        if (m_par == nullptr && !state.InTable) return;
      }
      EndParagraph(false);
      return;
    default:
      BorderProperty(action, param);
      return;
  }
}

// "pard": the paragraph formatting of the group returns to the defaults.
void TWPRTFReader::TImpl::ResetParagraph() {
  TGroupState& state = State();
  state.RightToLeft = false;
  state.ParHidden = false;
  state.ParAttrs.clear();
  m_pnSlots.clear();
  state.Tabs.clear();
  state.ListOverride = 0;
  state.ListLevel = 0;
  state.StyleNumber = 0;
  state.BorderSide = -1;
  if (state.Dest == dBody || state.Dest == dFieldResult || state.Dest == dFootnote) {
    state.InTable = false;
    state.TableLevel = 0;
  }
}

void TWPRTFReader::TImpl::LineSpacingProperty(uint32_t action, int32_t param) {
  std::vector<uint32_t>& attrs = State().ParAttrs;
  if (action == raLineSpacing) {
    if (param == 1000 || param == 0) {
      DeleteSlot(attrs, kAttrSpaceBetween);
      DeleteSlot(attrs, kAttrLineHeight);
    } else {
      SetParAttr(kAttrSpaceBetween, param);
    }
    return;
  }
  // "slmult1": the spacing given before is a multiple of single lines, kept as a percentage.
  int between = 0;
  bool found = false;
  for (uint32_t slot : attrs) {
    if (AttrSlotCode(slot) == kAttrSpaceBetween) {
      between = AttrSlotValue(slot);
      found = true;
    }
  }
  if (param == 1 && found && between > 0) {
    DeleteSlot(attrs, kAttrSpaceBetween);
    SetParAttr(kAttrLineHeight, static_cast<int>((between * 100 + 120) / 240));
  }
}

// Kind, leader and colour keywords before "tx" or "tb" belong to that tab stop.
void TWPRTFReader::TImpl::TabProperty(uint32_t action, int32_t param) {
  switch (action) {
    case raTabKind: m_tabKind = param; return;
    case raTabLeader: m_tabLeader = param; return;
    case raTabColor: m_tabColor = param >= 0 && param < static_cast<int>(m_colors.size()) ? m_colors[param] : 0; return;
    default: break;
  }
  const int position = std::clamp(param, kTabMinPosition, kTabMaxPosition);
  const TTabKind kind = action == raTabBar ? tkBarTab : static_cast<TTabKind>(std::clamp(m_tabKind, 0, 3));
  std::vector<uint32_t>& tabs = State().Tabs;
  tabs.erase(std::remove_if(tabs.begin(), tabs.end(),
                            [position](uint32_t e) { return TabEntryToStop(e).Position == position; }),
             tabs.end());
  if (tabs.size() < 256) {
    tabs.push_back(MakeTabEntry(position, kind, std::clamp(m_tabLeader, 0, 7), std::clamp(m_tabColor, 0, 255)));
  }
  m_tabKind = 0;
  m_tabLeader = 0;
  m_tabColor = 0;
}

// Shading and borders of the paragraph; the border keywords also serve the row and cell sides chosen before.
void TWPRTFReader::TImpl::BorderProperty(uint32_t action, int32_t param) {
  TGroupState& state = State();
  const bool known = param >= 0 && param < static_cast<int>(m_colors.size());
  switch (action) {
    case raShading: SetParAttr(kAttrShadingValue, param > 0 && param < 100 ? 100 : param / 100); return;
    case raBGColor:
      if (known) SetParAttr(kAttrBGColor, m_colors[param]);
      return;
    case raFGColor:
      if (known) SetParAttr(kAttrFGColor, m_colors[param]);
      return;
    case raShadingType: SetParAttr(kAttrShadingType, param); return;
    case raBox: state.BorderSide = 50; return;
    case raParBorderSide: state.BorderSide = param; return;
    case raTableStyleBorderSide: state.BorderSide = -1; return;
    case raBorderType: SetBorderValue(0, param); return;
    case raBorderWidth: SetBorderValue(1, std::clamp(param, 0, 75)); return;
    case raBorderColor:
      if (known) SetBorderValue(2, m_colors[param]);
      return;
    case raBorderSpace: {
      // The space between a paragraph's border and its text is the paragraph's padding on that side.
      static constexpr int kSidePadding[4] = {kAttrPaddingLeft, kAttrPaddingTop, kAttrPaddingRight, kAttrPaddingBottom};
      const int side = state.BorderSide;
      const int value = std::clamp(param, 0, 31680);
      if (side >= 0 && side <= 3) SetParAttr(kSidePadding[side], value);
      else if (side == 50) for (int code : kSidePadding) SetParAttr(code, value);
      return;
    }
    default:
      return;
  }
}

}  // namespace zant
