// RTF reader: the keywords and groups of the list tables, list references, old-style numbering and the
// style sheet.
#include "WPIOReadRTFImpl.h"

namespace zant {

// Reads nested list groups into m_lists, m_overrides and m_pnLevels, and notes list and style
// references in the group state. ListDestination sets the group's Dest or buffers its text, the
// property methods act by that Dest, and FinishListGroup stores the result when the group ends.
// Level groups always add to the last entry of m_lists, so a list must be opened before its
// levels. Old numbering and section levels share m_pn, which is reset whenever either group opens.
void TWPRTFReader::TImpl::ListProperty(uint32_t action, uint32_t extra, int32_t param) {
  TGroupState& state = State();
  const uint8_t dest = state.Dest;
  if (action == raPnContinue && IsTextDest(dest)) {
    // In a paragraph: it continues its list without a number of its own.
    int flags = 0;
    // The flags already set are kept and only the hidden bit is added; without a flags slot the
    // start value is 0.
    for (uint32_t slot : state.ParAttrs) {
      if (AttrSlotCode(slot) == WPAT_NumberFLAGS) flags = AttrSlotValue(slot);
    }
    SetParAttr(WPAT_NumberFLAGS, flags | kNumberFlagHidden);
    return;
  }
  FlushText();
  switch (action) {
    // Inside a list this is the list's own id, inside an override the id of the list it refers to;
    // elsewhere it is dropped.
    case raListID:
      if (dest == dList && !m_lists.empty()) m_lists.back().Id = param;
      else if (dest == dListOverride) m_overrideId = param;
      return;
    // In an override group the number is the key under which FinishListGroup stores the id.
    // Elsewhere it picks the list for the paragraph, with negative numbers taken as 0, the value
    // "pard" also sets.
    case raListOverrideRef:
      if (dest == dListOverride) {
        m_overrideNumber = param;
      } else if (!m_opt.NoNumStyles && !m_opt.LoadHas(kLoadNoLists)) {
        state.ListOverride = std::max(param, 0);
      }
      return;
    // Levels count from 0, so 0 to 8 covers the nine levels ListDestination accepts for a list.
    case raListLevelRef: state.ListLevel = std::clamp(param, 0, 8); return;
    case raLevelStartAt: case raLevelNfc: case raLevelJc: case raLevelFlag: case raLevelIndent: case raLevelSpace:
    case raLevelFollow:
      // Level keywords count only directly in a level group; with no current level they are
      // dropped.
      if (TReadLevel* level = dest == dListLevel ? CurrentLevel() : nullptr) ListLevelProperty(*level, action, extra, param);
      return;
    case raPnLevel: case raPnFormat: case raPnIndent: case raPnFont: case raPnFontSize: case raPnFlags:
    case raPnStart: case raPnContinue:
      SetOldNumbering(action, param);
      return;
    default:
      return;
  }
}

// A keyword of a list level definition.
void TWPRTFReader::TImpl::ListLevelProperty(TReadLevel& level, uint32_t action, uint32_t extra, int32_t param) {
  // Reads the present flags, so that a change to one bit keeps the others; 0 when none are set
  // yet.
  auto flags = [&level]() {
    for (uint32_t slot : level.Slots) {
      if (AttrSlotCode(slot) == WPAT_NumberFLAGS) return AttrSlotValue(slot);
    }
    return 0;
  };
  switch (action) {
    case raLevelStartAt: SetSlot(level.Slots, WPAT_Number_STARTAT, std::clamp(param, 0, 100000)); return;
    case raLevelNfc:
      // The mode slot holds the keyword's number plus one, while Nfc keeps it unshifted: 0 is
      // stored as mode 1, 23 as mode 24.
      level.Nfc = std::clamp(param, 0, 255);
      SetSlot(level.Slots, WPAT_NumberMode, level.Nfc + 1);
      return;
    case raLevelJc: SetSlot(level.Slots, 38, std::clamp(param, 0, 2)); return;
    case raLevelIndent: SetSlot(level.Slots, WPAT_NumberINDENT, std::clamp(param, -31680, 31680)); return;
    case raLevelSpace: SetSlot(level.Slots, 39, std::clamp(param, 0, 31680)); return;
    case raLevelFlag: {
      const int bit = static_cast<int>(extra);
      // With flags 24 and bit 8, a param of 0 leaves 16; any other param sets the bit again and
      // gives 24.
      SetSlot(level.Slots, WPAT_NumberFLAGS, param != 0 ? (flags() | bit) : (flags() & ~bit));
      return;
    }
    default:
      // "levelfollow": 1 a blank, 2 nothing after the number (a tab otherwise).
      if (param == 1) SetSlot(level.Slots, WPAT_NumberFLAGS, flags() | 8);
      else if (param == 2) SetSlot(level.Slots, WPAT_NumberFLAGS, flags() | 16);
      return;
  }
}

void TWPRTFReader::TImpl::ListDestination(const TWPRTFTagParams& tag, int32_t param) {
  TGroupState& state = State();
  const uint8_t current = state.Dest;
  const bool noLists = m_opt.NoNumStyles || m_opt.LoadHas(kLoadNoLists);
  const bool noOldNumbering = m_opt.LoadHas(kLoadNoOldNumbering);
  switch (tag.Action) {
    case raListTable: case raListOverrideTable:
      if (noLists) return SkipGroup();
      state.Dest = tag.Action == raListTable ? dListTable : dListOverrideTable;
      return;
    case raList:
      if (current != dListTable || m_lists.size() >= 1000) return SkipGroup();
      state.Dest = dList;
      m_lists.emplace_back();
      return;
    case raListOverride:
      if (current != dListOverrideTable) return SkipGroup();
      state.Dest = dListOverride;
      // Both start at 0 so that an override lacking its number cannot take over the one before;
      // FinishListGroup stores only numbers above 0.
      m_overrideId = m_overrideNumber = 0;
      return;
    case raListLevel:
      // The size is tested before the new level is added, so a tenth level is skipped as a whole.
      if (current != dList || m_lists.empty() || m_lists.back().Levels.size() >= 9) return SkipGroup();
      state.Dest = dListLevel;
      m_lists.back().Levels.emplace_back();
      return;
    case raListName: case raListStyleName: return BufferGroup(dListName);
    case raLevelText: return BufferGroup(dLevelText);
    case raLevelNumbers: return BufferGroup(dLevelNumbers);
    case raListText:
      // The visible number is text only when the numbering is not taken from the lists.
      if (m_opt.LoadHas(kLoadListTextAsText) || noLists) return;
      return SkipGroup();
    case raPnText:
      // Returning without a new Dest lets the written number be read as ordinary text. Here
      // switching off old numbering counts, while kLoadNoLists alone does not.
      if (m_opt.LoadHas(kLoadListTextAsText) || noOldNumbering || m_opt.NoNumStyles) return;
      return SkipGroup();
    case raPn:
      if (noOldNumbering) return SkipGroup();
      state.Dest = dPn;
      m_pn = TOldNumbering();
      return;
    case raPnTextAfter: case raPnTextBefore:
      if (noOldNumbering) return SkipGroup();
      return BufferGroup(tag.Action == raPnTextAfter ? dPnTextAfter : dPnTextBefore);
    case raPnSecLvl:
      if (m_opt.LoadHas(kLoadNoOldNumberingLevels)) return SkipGroup();
      state.Dest = dPnLevel;
      m_pn = TOldNumbering();
      // The clamp keeps the index used in FinishListGroup within 0 to 8: a param of 12 becomes
      // level 9 and is stored at index 8.
      m_pnSecLevel = std::clamp(param, 1, 9);
      return;
    default:
      return SkipGroup();
  }
}

// Gets the destination of the group that has ended and moves what was collected there to its
// owner.
void TWPRTFReader::TImpl::FinishListGroup(uint8_t oldDest) {
  switch (oldDest) {
    case dPnTextBefore: case dPnTextAfter:
      (oldDest == dPnTextBefore ? m_pn.Before : m_pn.After) = m_buffer;
      (oldDest == dPnTextBefore ? m_pn.HasBefore : m_pn.HasAfter) = true;
      m_buffer.clear();
      return;
    case dPn: ApplyOldNumbering(); return;
    case dPnLevel:
      m_pnLevels[static_cast<size_t>(m_pnSecLevel - 1)] = m_pn;
      m_pnLevelSet[static_cast<size_t>(m_pnSecLevel - 1)] = true;
      return;
    case dLevelText:
      // Stored untrimmed, because the places in Numbers count from the start of this text.
      if (TReadLevel* level = CurrentLevel()) level->Text = m_buffer;
      m_buffer.clear();
      return;
    case dLevelNumbers:
      // The places of the level placeholders in the level text, one byte each.
      if (TReadLevel* level = CurrentLevel()) {
        level->Numbers.clear();
        for (char c : m_buffer) {
          // Zero bytes and the closing semicolon are no places: the bytes 1, 3 and ';' give
          // Numbers 1 and 3.
          if (c > 0 && c != ';') level->Numbers.push_back(static_cast<unsigned char>(c));
        }
      }
      m_buffer.clear();
      return;
    case dListOverride:
      // A repeated number takes the later id, but once 10000 entries are held nothing more is
      // stored.
      if (m_overrideNumber > 0 && m_overrides.size() < 10000) m_overrides[m_overrideNumber] = m_overrideId;
      return;
    default:
      return;
  }
}

void TWPRTFReader::TImpl::StyleProperty(uint32_t action, int32_t param) {
  TGroupState& state = State();
  FlushText();
  switch (action) {
    case raStyle:
      // The same keyword numbers the style being defined in the style sheet and selects a style
      // for the text elsewhere.
      if (state.StyleDefinition || state.Dest == dStyleSheet) {
        m_style.Number = param;
        m_style.CharacterStyle = false;
      } else {
        state.StyleNumber = param;
      }
      return;
    case raBasedOn: m_style.BasedOn = param; return;
    case raNextStyle: m_style.Next = param; return;
    case raDefaultStyle: m_style.Default = true; return;
    default: return;
  }
}

// When styles are switched off the whole sheet is skipped, though StyleProperty still records the
// style numbers used in the text.
void TWPRTFReader::TImpl::StyleDestination() {
  if (m_opt.NoStyles || m_opt.LoadHas(kLoadNoStyles)) return SkipGroup();
  State().Dest = dStyleSheet;
}

}  // namespace zant
