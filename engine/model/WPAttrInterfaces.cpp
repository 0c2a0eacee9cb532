// Attribute change commands and the attribute interfaces built on them.
#include "WPAttrInterfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "WPAttrCodes.h"
#include "WPEditRecorder.h"
#include "WPNumberStyles.h"
#include "WPStyleSheet.h"
#include "WPTextFinder.h"

namespace zant {

namespace {

// An indent increase is refused when less than this width would remain for the text.
constexpr int kMinTextRoom = 360;
constexpr int kFallbackStep = 360;
// Internal operation: remove one style bit from CharStyleMask and CharStyleON.
constexpr int kOpResetStyleBit = 100;

// Reads an absent value as 0, so that the bit and sum operations can start from a record in which
// nothing is set.
int Get(const CharAttrRecord& r, int k) { return r.Has(k) ? r.Value(k) : 0; }

// Gives null for a paragraph without a style id or without props, so callers must test the result
// before they use it.
const TWPRTFStyleElement* StyleOf(const TParagraph& p) {
  if (p.StyleID() <= 0 || p.Props() == nullptr) return nullptr;
  return p.Props()->ParStyles().StyleElementById(p.StyleID());
}

// Only op 22 may bring its own step in Value. For op 21 Value is a direction, so the step comes
// from the cursor's default tab stop, or from the fallback when there is no cursor or its tab stop
// is not positive.
int IndentStep(const TWPAttrCommand& command, const TWPRTFDataCursor* cursor) {
  if (command.Op == 22 && command.Value > 0) return command.Value;
  const int step = cursor != nullptr ? cursor->DefaultTabstop() : 0;
  return step > 0 ? step : kFallbackStep;
}

// The left indent of the paragraph's numbering level (one step when the level sets none); 0 when unnumbered.
int NumberLevelIndent(const TParagraph& p, int step) {
  if (p.Props() == nullptr) return 0;
  int level = 0;
  bool hidden = false;
  TWPRTFNumberingStyle* style = p.Props()->NumberStyles().ParagraphNumberStyle(p, level, hidden);
  if (style == nullptr) return 0;
  int left = 0;
  return style->TextStyle().HasAttr(WPAT_IndentLeft, left) ? left : step;
}

// Op 22 makes a hanging indent; op 21 moves the left indent right for Value >= 0 and left for a
// negative Value. Both work on local copies of the two indents, which are corrected against each
// other further down and only then written to the paragraph.
void Indent(TParagraph& p, const TWPAttrCommand& command, const TWPRTFDataCursor* cursor) {
  const int step = IndentStep(command, cursor);
  int left = p.GetAttr(WPAT_IndentLeft, 0);
  int first = p.GetAttr(WPAT_IndentFirst, 0);
  if (command.Op == 22) {
    // With left 720, step 360 and no tabs the previous stop is 360, so first becomes -360 and left
    // stays 720. With left 0 there is no stop to go back to, so left moves to 360 and first
    // becomes -360.
    const int previous = PrevIndentStop(p, left, step);
    if (previous > 0) {
      // The first line goes back to the previous stop, the rest stays.
      first = previous - left;
    } else {
      int next = NextIndentStop(p, left, step);
      // A tab stop far to the right would make a huge hang, so beyond four steps the tab is
      // ignored and the indent grows by one step.
      if (next - left > 4 * step) next = left + step;
      first = -(next - left);
      left = next;
    }
  } else if (command.Value >= 0) {
    int next = NextIndentStop(p, left, step);
    if (next - left > 3 * step) next = left + step;
    int width = cursor != nullptr ? cursor->TextWidth() : 0;
    // Inside a table cell the room is the column's width, if it is set, and not the width of the
    // page text.
    if (TParagraph* cell = p.Cell()) width = cell->GetAttr(WPAT_COLWIDTH, width);
    width -= p.GetAttr(WPAT_IndentRight, 0);
    // With width 1000, left 360 and step 360 the next stop is 720, which would leave 280. That is
    // below the minimum, so left keeps its value.
    if (width - next >= kMinTextRoom) left = next;
  } else {
    int previous = PrevIndentStop(p, left, step);
    if (left - previous > 3 * step) previous = left - step;
    left = previous;
  }
  // A hanging first line needs a left indent at least as wide as the hang. Moving left 360 with
  // first -360 one step back gives left 0, which is put back to 360 here, so the hang survives.
  if (first < 0 && left == 0) {
    left = -first;
  } else if (const int levelLeft = NumberLevelIndent(p, step); levelLeft > 0 && left < levelLeft) {
    // A numbered paragraph never moves left of its level: the number hangs at the level's indent.
    left = levelLeft;
    first = -levelLeft;
  }
  // From here on left >= 0 and left + first >= 0, so the first line cannot start before the
  // paragraph's origin.
  if (left < 0) left = 0;
  if (first < -left) first = -left;
  // A zero indent is kept as a missing attribute and not as a stored 0; the first line indent
  // below follows the same rule.
  if (left < 1) {
    p.DeleteAttr(WPAT_IndentLeft);
  } else {
    p.SetAttr(WPAT_IndentLeft, left);
  }
  if (first == 0) {
    p.DeleteAttr(WPAT_IndentFirst);
  } else {
    p.SetAttr(WPAT_IndentFirst, first);
  }
}

// An entry holds the tab's properties in its low 14 bits and the position above them. The offset
// of 14400 keeps positions down to -14400 from turning negative before the shift: position 720 is
// stored as 15120 << 14. An entry already at that position is overwritten, so setting a tab twice
// does not double it.
bool SetTab(std::vector<uint32_t>& tabs, int position, uint32_t lowBits) {
  const uint32_t entry = (lowBits & 0x3FFFu) | (static_cast<uint32_t>(position + 14400) << 14);
  for (uint32_t& t : tabs) {
    if (TabPosition(t) == position) {
      t = entry;
      return true;
    }
  }
  tabs.push_back(entry);
  return true;
}

}  // namespace

// The nearest tab strictly right of x wins, even if a multiple of step lies closer; callers limit
// the distance themselves. Without such a tab the next multiple is used: with step 360, x 700
// gives 720 and x 720 gives 1080. The step must not be 0, since it is a divisor.
int NextIndentStop(const TWPTextStyle& style, int x, int step) {
  int best = -1;
  for (uint32_t t : style.TabSlots()) {
    const int pos = TabPosition(t);
    if (pos > x && (best < 0 || pos < best)) best = pos;
  }
  if (best >= 0) return best;
  return step * (x / step + 1);
}

int PrevIndentStop(const TWPTextStyle& style, int x, int step) {
  if (x <= 0) return 0;
  // The x - 1 makes the result strictly smaller than x: with step 360, x 720 gives 360 and not
  // 720.
  const int multiple = step * ((x - 1) / step);
  if (style.TabSlots().empty()) return multiple;
  int best = 0;
  for (uint32_t t : style.TabSlots()) {
    const int pos = TabPosition(t);
    if (pos > 0 && pos < x && pos > best) best = pos;
  }
  // When tabs are set but none lies between 0 and x, the result is 0. Otherwise the nearer of tab
  // and multiple is taken: a tab at 500 with x 1200 and step 360 gives 1080.
  if (best == 0) return 0;
  return std::max(best, multiple);
}

// Decides which commands work on a character record; ApplyCharCommand refuses the rest, which
// leaves mixed command lists harmless to the record.
bool IsCharCommand(int op) { return (op >= 7 && op <= 13) || op == 26 || op == kOpResetStyleBit; }

// Only op 26 needs the paragraph's style, so everything else is passed to the overload without it.
// Without a style op 26 changes nothing and reports false.
bool ApplyCharCommand(CharAttrRecord& r, const TWPAttrCommand& c, const TWPTextStyle* paragraphStyle) {
  if (c.Op != 26) return ApplyCharCommand(r, c);
  if (paragraphStyle == nullptr) return false;
  // Back to the style: values 1..15 the style defines are removed (the character style sheet stays).
  for (int k = 1; k <= 15; ++k) {
    if (paragraphStyle->HasAttr(k)) r.Set(k, -1);
  }
  return true;
}

// The result points into the style's own data, so it must not be kept beyond the life of that
// style element.
const TWPTextStyle* ParagraphStyleOf(const TParagraph& paragraph) {
  const TWPRTFStyleElement* style = StyleOf(paragraph);
  return style != nullptr ? &style->TextStyle() : nullptr;
}

// Changes the record in place and returns true, or returns false and leaves it as it was. All
// checks stand before the switch, so a refused command cannot leave half a change behind.
bool ApplyCharCommand(CharAttrRecord& r, const TWPAttrCommand& c) {
  if (!IsCharCommand(c.Op)) return false;
  if (c.Op == 26) return false;  // resetting to the paragraph style needs the paragraph's style
  // Ops 7 and 12 are exempt because they do not use Code as a value number: op 7 ignores it and op
  // 12 carries the on/off states in it.
  if (c.Op != 7 && c.Op != 12 && (c.Code < 1 || c.Code > kCharAttrValueCount)) return false;
  // Values are kept within 16 bits. Ops 12 and 13 are let through because they mask or clamp their
  // result themselves.
  if (c.Op != 13 && c.Op != 12 && (c.Value > 0xFFFF)) return false;
  switch (c.Op) {
    case 7:
      r = CharAttrRecord{};
      break;
    case 8:
      // Negative values are raised to 0 here, because a negative number given to Set means
      // removal, which is the task of op 11.
      r.Set(c.Code, std::max(c.Value, 0));
      break;
    case 9: {
      const uint16_t bits = static_cast<uint16_t>(c.Second);
      r.Set(c.Code, Get(r, c.Code) | bits);
      // WPAT_CharStyleMask tells which style bits the record decides and WPAT_CharStyleON their
      // state, so switching a bit on must also enter it in the mask. From mask 1 and ON 1,
      // switching on bit 4 gives mask 5 and ON 5.
      if (c.Code == WPAT_CharStyleON) r.Set(WPAT_CharStyleMask, Get(r, WPAT_CharStyleMask) | bits);
      break;
    }
    case 10: {
      const uint16_t bits = static_cast<uint16_t>(c.Second);
      r.Set(c.Code, Get(r, c.Code) & ~bits & 0xFFFF);
      // Switching off also sets the mask, which makes the bit explicitly off and not undefined:
      // from mask 5 and ON 5, switching off bit 1 gives mask 5 and ON 4.
      if (c.Code == WPAT_CharStyleON) r.Set(WPAT_CharStyleMask, Get(r, WPAT_CharStyleMask) | bits);
      break;
    }
    case 11:
      r.Set(c.Code, -1);
      break;
    case 12: {
      // Value selects the bits to decide and Code holds their new states; bits outside Value keep
      // theirs. With mask 3, ON 1, Value 6 and Code 4 the result is mask 7 and ON 5: bit 4 comes
      // on, bit 2 is off, bit 1 is untouched.
      const int mask = (Get(r, WPAT_CharStyleMask) | c.Value) & 0xFFFF;
      const int on = ((Get(r, WPAT_CharStyleON) & ~c.Value) | (c.Code & c.Value)) & 0xFFFF;
      if (mask == 0) {
        r.Set(WPAT_CharStyleMask, -1);
        r.Set(WPAT_CharStyleON, -1);
      } else {
        r.Set(WPAT_CharStyleMask, mask);
        r.Set(WPAT_CharStyleON, on);
      }
      break;
    }
    case 13:
      // A missing value counts as 0, and the sum stops at the limits instead of wrapping: 1200
      // with -200 gives 1000, and 100 with -200 gives 0.
      r.Set(c.Code, std::clamp(Get(r, c.Code) + c.Value, 0, 0xFFFF));
      break;
    case kOpResetStyleBit: {
      // Value is a bit number here, not a bit pattern, so it has to be in the range 0 to 15, which
      // ResetStyleBit checks.
      const int bit = 1 << c.Value;
      const int mask = Get(r, WPAT_CharStyleMask) & ~bit;
      const int on = Get(r, WPAT_CharStyleON) & ~bit;
      // Values left without bits are removed, so a record with nothing decided equals one in which
      // styles were never set. With mask 3 and ON 1, resetting bit number 0 leaves mask 2 and no
      // ON value, which still reads as "off" for the other bit.
      r.Set(WPAT_CharStyleMask, mask == 0 ? -1 : mask);
      r.Set(WPAT_CharStyleON, on == 0 ? -1 : on);
      break;
    }
    default:
      return false;
  }
  return true;
}

// Changes the paragraph directly. Undo, protection and notification are left to the caller, and
// undo has to be recorded before the call. The cursor is used only for the indent ops and may be
// null.
void ApplyParCommand(TParagraph& p, const TWPAttrCommand& c, const TWPRTFDataCursor* cursor) {
  switch (c.Op) {
    case 0:
      p.ClearAttrs();
      break;
    case 1:
      p.SetStyleID(c.Value);
      break;
    case 2:
      p.SetAttr(c.Code, c.Value);
      break;
    case 3:
      p.DeleteAttr(c.Code);
      break;
    case 4:
      p.SetAttr(c.Code, p.GetAttr(c.Code, 0) | c.Second);
      break;
    case 5: {
      int value = 0;
      // Clears bits only where the attribute is set, so clearing never creates an attribute with
      // value 0.
      if (p.HasAttr(c.Code, value)) p.SetAttr(c.Code, value & ~c.Second);
      break;
    }
    case 6:
      // The fields have other roles in this op: Second names the attribute and Code is the lower
      // limit. A value of 100 with delta -300 and limit 0 ends at 0.
      p.SetAttr(c.Second, std::max(p.GetAttr(c.Second, 0) + c.Value, c.Code));
      break;
    case 14:
      p.EditTabs().clear();
      break;
    case 15:
      SetTab(p.EditTabs(), c.Value, static_cast<uint32_t>(c.Second));
      break;
    case 16: {
      auto& tabs = p.EditTabs();
      for (uint32_t& t : tabs) {
        if (TabPosition(t) == c.Value) {
          // The low bits are copied first because the erase below may shift the entries, after
          // which the reference t no longer stands for this tab. For the same reason the outer
          // loop has to end after the move.
          const uint32_t low = t & 0x3FFFu;
          tabs.erase(std::remove_if(tabs.begin(), tabs.end(), [&](uint32_t e) { return TabPosition(e) == c.Code; }),
                     tabs.end());
          for (uint32_t& u : tabs) {
            if (TabPosition(u) == c.Value) u = low | (static_cast<uint32_t>(c.Code + 14400) << 14);
          }
          break;
        }
      }
      break;
    }
    case 17: {
      auto& tabs = p.EditTabs();
      tabs.erase(std::remove_if(tabs.begin(), tabs.end(), [&](uint32_t t) { return TabPosition(t) == c.Value; }),
                 tabs.end());
      break;
    }
    case 18: {
      // The new style must be set before StyleOf looks it up. Bit 1 of Second clears own
      // attributes with codes from 16 up, bit 2 those with codes 1 to 15, and in both cases only
      // where the new style has a slot for them.
      p.SetStyleID(c.Value > 0 ? c.Value : 0);
      // Own slots that the new style defines as well give way to it.
      const TWPRTFStyleElement* style = StyleOf(p);
      if (style != nullptr && (c.Second & 3) != 0) {
        for (uint32_t slot : style->TextStyle().AttrSlots()) {
          const int code = AttrSlotCode(slot);
          if (((c.Second & 1) && code >= 16) || ((c.Second & 2) && code >= 1 && code <= 15)) p.DeleteAttr(code);
        }
      }
      break;
    }
    case 25:
      // Turns the style's attributes into the paragraph's own ones, overwriting own values with
      // the same code. The style id stays.
      if (const TWPRTFStyleElement* style = StyleOf(p)) {
        for (uint32_t slot : style->TextStyle().AttrSlots()) p.SetAttr(AttrSlotCode(slot), AttrSlotValue(slot));
      }
      break;
    case 21:
    case 22:
      Indent(p, c, cursor);
      break;
    case 23:
      p.DeleteAttrRange(17, 59);
      break;
    case 24:
      p.DeleteAttrRange(1, 16);
      break;
    default:
      break;
  }
  // The flag is set for each op, also when the command changed nothing.
  p.Include(psMustReformat);
}

// ---------------------------------------------------------------- TWPAbstractCharAttrInterface

uint32_t TWPAbstractCharAttrInterface::GetIndex() { return 0; }
// The base class has no place to store an index: it reads as 0 and drops writes. Derived classes
// with a real target supply both methods.
void TWPAbstractCharAttrInterface::SetIndex(uint32_t) {}

CharAttrRecord TWPAbstractCharAttrInterface::Record() {
  if (m_props == nullptr) return {};
  return m_props->AttrCache().GetCharAttr(GetIndex());
}

// Works on a copy of the record and stores the index of the result. A cached record must not be
// changed in place, because other text can share its index. Derived classes that batch or redirect
// commands override this.
void TWPAbstractCharAttrInterface::Execute(const TWPAttrCommand& command) {
  if (m_props == nullptr) return;
  CharAttrRecord record = Record();
  if (ApplyCharCommand(record, command)) SetIndex(m_props->AttrCache().FindOrAddCharAttr(record));
}

// On false, value is left untouched, so callers can preset a default.
bool TWPAbstractCharAttrInterface::GetValue(int code, int& value) {
  if (code < 1 || code > kCharAttrValueCount) return false;
  const CharAttrRecord record = Record();
  if (!record.Has(code)) return false;
  value = record.Value(code);
  return true;
}

void TWPAbstractCharAttrInterface::SetValue(int code, int value) {
  // A negative value means "not set", so it becomes a removal before op 8 could raise it to 0.
  if (value < 0) {
    DeleteValue(code);
    return;
  }
  Execute({8, value, 0, code});
}

void TWPAbstractCharAttrInterface::DeleteValue(int code) { Execute({11, 0, 0, code}); }

void TWPAbstractCharAttrInterface::SetValueText(int code, std::string_view text) {
  if (text.empty() || m_props == nullptr) {
    DeleteValue(code);
    return;
  }
  uint32_t rgb = 0;
  // The text form has red first, while the number used here has red in the lowest byte, so the
  // outer bytes are swapped: "#FF8000" becomes 0x0080FF. Other text is read as a decimal number in
  // the internal order.
  if (text[0] == '#' && text.size() == 7) {
    const uint32_t v = static_cast<uint32_t>(std::strtoul(std::string(text.substr(1)).c_str(), nullptr, 16));
    rgb = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
  } else {
    rgb = static_cast<uint32_t>(std::strtoul(std::string(text).c_str(), nullptr, 10));
  }
  // The record holds an index into the props' colour table, not the colour itself.
  SetValue(code, m_props->FindOrAddColor(rgb));
}

void TWPAbstractCharAttrInterface::Clear() { Execute({7, 0, 0, 0}); }

void TWPAbstractCharAttrInterface::SetFont(std::string_view name, uint16_t styleBits, double sizePoints) {
  BeginUpdate();
  // Clear must come first, since it drops everything the record holds. A size or style of 0 is
  // therefore left unset, not stored as 0. The update bracket lets derived classes apply the whole
  // sequence as one change.
  Clear();
  SetFontName(name);
  if (sizePoints != 0) SetFontSize(sizePoints);
  if (styleBits != 0) StylesOn(styleBits);
  EndUpdate();
}

void TWPAbstractCharAttrInterface::EndUpdate() {
  // Updates can be nested. The test keeps the counter at 0 when EndUpdate comes without a
  // BeginUpdate, which the cursor interface relies on.
  if (m_updating > 0) --m_updating;
}

// Takes over only what the style defines and does not clear first, so other values stay; Assign,
// in contrast, replaces everything.
void TWPAbstractCharAttrInterface::AssignFromStyle(const TWPTextStyle& style) {
  BeginUpdate();
  for (int k = 1; k <= kCharAttrValueCount; ++k) {
    int value = 0;
    if (style.HasAttr(k, value)) SetValue(k, value);
  }
  EndUpdate();
}

void TWPAbstractCharAttrInterface::Assign(TWPAbstractCharAttrInterface& other) {
  // The source record is copied before Clear, so the assignment still works when both interfaces
  // refer to the same text.
  const CharAttrRecord record = other.Record();
  BeginUpdate();
  Clear();
  for (int k = 1; k <= kCharAttrValueCount; ++k) {
    if (record.Has(k)) SetValue(k, record.Value(k));
  }
  EndUpdate();
}

// The states travel in the Code field, as op 12 expects.
void TWPAbstractCharAttrInterface::SetStyleBits(uint16_t bits, uint16_t states) { Execute({12, bits, 0, states}); }

void TWPAbstractCharAttrInterface::ResetStyleBit(int bit) {
  // WPAT_CharStyleON is passed only to satisfy the range check on Code; the op itself changes mask
  // and ON together.
  if (bit >= 0 && bit < 16) Execute({kOpResetStyleBit, bit, 0, WPAT_CharStyleON});
}

void TWPAbstractCharAttrInterface::StylesOn(uint16_t bits) { Execute({9, 0, bits, WPAT_CharStyleON}); }

void TWPAbstractCharAttrInterface::StylesOff(uint16_t bits) {
  BeginUpdate();
  Execute({10, 0, bits, WPAT_CharStyleON});
  // Underline mode and colour mean nothing without the underline, so they are removed with it.
  // Left behind, they would come back the next time underline is switched on.
  if (bits & StyleBit(afsUnderline)) {
    Execute({11, 0, 0, WPAT_UnderlineMode});
    Execute({11, 0, 0, WPAT_UnderlineColor});
  }
  EndUpdate();
}

void TWPAbstractCharAttrInterface::SetFontName(std::string_view name) {
  if (m_props != nullptr) SetValue(WPAT_CharFont, m_props->FindOrAddFont(name));
}

void TWPAbstractCharAttrInterface::SetFontSize(double points) {
  // Sizes are stored in hundredths of a point and rounded: 10.5 points become 1050.
  SetValue(WPAT_CharFontSize, static_cast<int>(std::lround(points * 100)));
}

void TWPAbstractCharAttrInterface::SetColor(uint32_t rgb) {
  // kNoColor removes the value, which is different from storing a colour; the background and
  // underline setters do the same.
  if (rgb == kNoColor || m_props == nullptr) {
    DeleteValue(WPAT_CharColor);
  } else {
    SetValue(WPAT_CharColor, m_props->FindOrAddColor(rgb));
  }
}

void TWPAbstractCharAttrInterface::SetBKColor(uint32_t rgb) {
  if (rgb == kNoColor || m_props == nullptr) {
    DeleteValue(WPAT_CharBGColor);
  } else {
    SetValue(WPAT_CharBGColor, m_props->FindOrAddColor(rgb));
  }
}

void TWPAbstractCharAttrInterface::SetUnderlineColor(uint32_t rgb) {
  if (rgb == kNoColor || m_props == nullptr) {
    DeleteValue(WPAT_UnderlineColor);
  } else {
    SetValue(WPAT_UnderlineColor, m_props->FindOrAddColor(rgb));
  }
}

void TWPAbstractCharAttrInterface::SetUnderlineMode(int mode) { SetValue(WPAT_UnderlineMode, mode); }
void TWPAbstractCharAttrInterface::SetCharStyleSheet(int id) { SetValue(WPAT_CharStyleSheet, id); }

// ---------------------------------------------------------------- TWPAbstractCharParAttrInterface

void TWPAbstractCharParAttrInterface::SetParValue(int code, int value) {
  // The code alone chooses the target: 1 to kCharAttrValueCount belong to the character record,
  // all others to the paragraph. The other methods of this class that read, add or delete by code
  // split in the same way.
  if (code >= 1 && code <= kCharAttrValueCount) {
    SetValue(code, value);
  } else {
    ExecutePar({2, value, 0, code});
  }
}

bool TWPAbstractCharParAttrInterface::GetParValue(int code, int& value) {
  if (code >= 1 && code <= kCharAttrValueCount) return GetValue(code, value);
  TParagraph* p = ParTarget();
  return p != nullptr && p->HasAttr(code, value);
}

bool TWPAbstractCharParAttrInterface::GetStyleId(int& id) {
  TParagraph* p = ParTarget();
  if (p == nullptr) return false;
  id = p->StyleID();
  return true;
}

void TWPAbstractCharParAttrInterface::SetStyleId(int id) { ExecutePar({1, id, 0, 0}); }

void TWPAbstractCharParAttrInterface::AddValue(int code, int delta, int minimum) {
  if (code >= 1 && code <= kCharAttrValueCount) {
    // The minimum is not passed on for character values, because op 13 always stops at 0.
    Execute({13, delta, 0, code});
  } else {
    // Attribute and minimum sit in Second and Code, the exchanged order that op 6 reads.
    ExecutePar({6, delta, code, minimum});
  }
}

void TWPAbstractCharParAttrInterface::SetColorValue(int code, uint32_t rgb) {
  if (rgb == kNoColor || Props() == nullptr) {
    DeleteParValue(code);
  } else {
    SetParValue(code, Props()->FindOrAddColor(rgb));
  }
}

void TWPAbstractCharParAttrInterface::SetParBits(int code, int bits) { ExecutePar({4, 0, bits, code}); }
void TWPAbstractCharParAttrInterface::ClearParBits(int code, int bits) { ExecutePar({5, 0, bits, code}); }

void TWPAbstractCharParAttrInterface::SetParValueOrDelete(int code, int value) {
  // Zero is treated as "no attribute", so use SetParValue where an explicit 0 has to be stored.
  if (value == 0) {
    DeleteParValue(code);
  } else {
    SetParValue(code, value);
  }
}

void TWPAbstractCharParAttrInterface::DeleteParValue(int code) {
  if (code >= 1 && code <= kCharAttrValueCount) {
    DeleteValue(code);
  } else {
    ExecutePar({3, 0, 0, code});
  }
}

int TWPAbstractCharParAttrInterface::TabCount() {
  TParagraph* p = ParTarget();
  return p != nullptr ? static_cast<int>(p->TabSlots().size()) : 0;
}

bool TWPAbstractCharParAttrInterface::GetTab(int index, int& position, int& kind, int& fill, int& color) {
  TParagraph* p = ParTarget();
  if (p == nullptr || index < 0 || index >= static_cast<int>(p->TabSlots().size())) return false;
  const uint32_t t = p->TabSlots()[static_cast<size_t>(index)];
  position = TabPosition(t);
  // From bit 0 upward an entry holds 3 bits of kind, 3 bits of fill and 8 bits of colour, then the
  // position. Low bits of 74 mean kind 2, fill 1 and colour 1.
  kind = static_cast<int>(t & 7u);
  fill = static_cast<int>((t >> 3) & 7u);
  color = static_cast<int>((t >> 6) & 0xFFu);
  return true;
}

void TWPAbstractCharParAttrInterface::AddTab(int position, int kind, int color, int fill) {
  // The entry is built with position 0 and cut to its low 14 bits, since op 15 adds the position
  // from Value itself.
  ExecutePar({15, position, static_cast<int>(MakeTabEntry(0, kind, fill, color) & 0x3FFFu), 0});
}

void TWPAbstractCharParAttrInterface::DeleteTab(int position) { ExecutePar({17, position, 0, 0}); }
void TWPAbstractCharParAttrInterface::MoveTab(int from, int to) { ExecutePar({16, from, 0, to}); }
void TWPAbstractCharParAttrInterface::ClearTabs() { ExecutePar({14, 0, 0, 0}); }

void TWPAbstractCharParAttrInterface::SetStyle(int id, bool removeParagraphSlots, bool removeCharacterSlots) {
  ExecutePar({18, id, (removeParagraphSlots ? 1 : 0) | (removeCharacterSlots ? 2 : 0), 0});
}

int TWPAbstractCharParAttrInterface::StyleId() {
  int id = 0;
  // 0 stands both for "no style" and for "no single id available"; call GetStyleId to tell them
  // apart.
  return GetStyleId(id) ? id : 0;
}

// ---------------------------------------------------------------- TWPCursorCharAttrInterface

TWPCursorCharAttrInterface::TWPCursorCharAttrInterface(TWPRTFDataCursor& cursor)
    : TWPAbstractCharParAttrInterface(cursor.Document().Props()), m_cursor(cursor) {}

uint32_t TWPCursorCharAttrInterface::GetIndex() { return m_cursor.InsertPointAttrIndex(); }

void TWPCursorCharAttrInterface::SetIndex(uint32_t index) {
  TParagraph* p = m_cursor.ActiveParagraph();
  // An empty paragraph has no characters to carry the attribute, so it goes into the paragraph's
  // default, with undo recorded before the change. Otherwise existing text stays as it is and the
  // attribute waits in the cursor as pending.
  if (p != nullptr && p->CharCount() == 0) {
    RecordUndoFor(p, wpuParChanged);
    p->SetDefaultCharAttr(index);
    p->Include(psMustReformat);
    return;
  }
  if (Props() == nullptr) return;
  m_cursor.PendingAttr() = Props()->AttrCache().GetCharAttr(index);
  m_cursor.SetUsePendingAttr(true);
}

void TWPCursorCharAttrInterface::Execute(const TWPAttrCommand& command) {
  m_pending.push_back(command);
  // Outside an update the queue is flushed at once. The call is harmless for the counter, because
  // the base EndUpdate does not go below 0.
  if (!Updating()) EndUpdate();
}

void TWPCursorCharAttrInterface::EndUpdate() {
  TWPAbstractCharAttrInterface::EndUpdate();
  if (Updating() || m_pending.empty() || Props() == nullptr) return;
  CharAttrRecord record = Props()->AttrCache().GetCharAttr(GetIndex());
  // A pending attribute overrides the one at the insertion point. Without this a second change,
  // such as italic after bold, would start from the old text and lose the first.
  if (m_cursor.UsePendingAttr()) record = m_cursor.PendingAttr();
  for (const TWPAttrCommand& command : m_pending) ApplyCharCommand(record, command);
  m_pending.clear();
  // All queued commands were applied to one record, so the target is written once for the whole
  // batch.
  SetIndex(Props()->AttrCache().FindOrAddCharAttr(record));
}

// Paragraph commands are not queued here: they act at once, even inside an update. Undo is
// recorded after the protection test, so refused commands leave no undo step, and before the
// change, so that the old state is kept.
void TWPCursorCharAttrInterface::ExecutePar(const TWPAttrCommand& command) {
  TParagraph* p = m_cursor.ActiveParagraph();
  if (p == nullptr || m_cursor.AttributesProtected(p, -1)) return;
  RecordUndoFor(p, wpuParAttrs);
  ApplyParCommand(*p, command, &m_cursor);
  m_cursor.Document().Notify(wpnReformat);
}

// ---------------------------------------------------------------- TWPSelectedTextAttrInterface

TWPSelectedTextAttrInterface::TWPSelectedTextAttrInterface(TWPRTFDataCursor& cursor)
    : TWPAbstractCharParAttrInterface(cursor.Document().Props()), m_cursor(cursor) {}

bool TWPSelectedTextAttrInterface::Range(TWPPosition& start, TWPPosition& end) {
  if (!m_cursor.SelectionExists()) return false;
  // A selection made backwards has its anchor at the end, so the two are exchanged to give callers
  // start before end.
  start = m_cursor.Reversed() ? m_cursor.SelectionEnd() : m_cursor.Anchor();
  end = m_cursor.Reversed() ? m_cursor.Anchor() : m_cursor.SelectionEnd();
  return start.Paragraph != nullptr && end.Paragraph != nullptr;
}

// Builds the record of values shared by the selected text: the first character's record is the
// starting point and each differing one is intersected with it. Without a selection the attribute
// at the insertion point is used.
CharAttrRecord TWPSelectedTextAttrInterface::CommonRecord() {
  TWPRTFProps* props = Props();
  if (props == nullptr) return {};
  TWPPosition start, end;
  if (!Range(start, end)) return props->AttrCache().GetCharAttr(m_cursor.InsertPointAttrIndex());
  const TWPAttrCache& cache = props->AttrCache();
  CharAttrRecord common;
  bool first = true;
  uint32_t lastIndex = ~0u;
  for (TParagraph* p = start.Paragraph; p != nullptr; p = NextText(p)) {
    const int from = p == start.Paragraph ? start.Index : 0;
    const int to = p == end.Paragraph ? std::min(end.Index, p->CharCount()) : p->CharCount();
    for (int i = from; i < to; ++i) {
      // The index is masked out of the character's attribute word, whose other bits would make
      // equal attributes look different. Neighbours with the same index are then skipped, so a
      // long uniform run costs one lookup.
      const uint32_t index = p->CharAttr(i) & kCharAttrIndexMask;
      if (index == lastIndex) continue;
      lastIndex = index;
      if (first) {
        common = cache.GetCharAttr(index);
        first = false;
      } else {
        cache.IntersectCharAttr(common, index);
      }
    }
    if (p == end.Paragraph) break;
  }
  // The selection covered no character, for example only an empty paragraph, so the attribute that
  // new input would get at its start is taken.
  if (first) return cache.GetCharAttr(start.Paragraph->CharAttrIndexForInput(start.Index));
  return common;
}

uint32_t TWPSelectedTextAttrInterface::GetIndex() {
  return Props() ? Props()->AttrCache().FindOrAddCharAttr(CommonRecord()) : 0;
}

// The selection may span many different records, so the index cannot simply be stored. It is
// turned into a clear followed by single values, queued in one update and applied together.
void TWPSelectedTextAttrInterface::SetIndex(uint32_t index) {
  if (Props() == nullptr) return;
  const CharAttrRecord record = Props()->AttrCache().GetCharAttr(index);
  BeginUpdate();
  Clear();
  for (int k = 1; k <= kCharAttrValueCount; ++k) {
    if (record.Has(k)) SetValue(k, record.Value(k));
  }
  EndUpdate();
}

bool TWPSelectedTextAttrInterface::GetValue(int code, int& value) {
  if (code < 1 || code > kCharAttrValueCount) return false;
  // Reads the common record directly; going through GetIndex would add a record to the cache just
  // for a query.
  const CharAttrRecord record = CommonRecord();
  if (!record.Has(code)) return false;
  value = record.Value(code);
  return true;
}

TParagraph* TWPSelectedTextAttrInterface::ParTarget() {
  TWPPosition start, end;
  return Range(start, end) ? start.Paragraph : m_cursor.ActiveParagraph();
}

// Succeeds only if every paragraph in the range has the attribute with the same value. Values 360,
// 360 and 720, or one paragraph without it, give false and leave value untouched.
bool TWPSelectedTextAttrInterface::GetParValue(int code, int& value) {
  if (code >= 1 && code <= kCharAttrValueCount) return GetValue(code, value);
  TWPPosition start, end;
  if (!Range(start, end)) {
    TParagraph* p = m_cursor.ActiveParagraph();
    return p != nullptr && p->HasAttr(code, value);
  }
  bool found = false;
  int common = 0;
  for (TParagraph* p = start.Paragraph; p != nullptr; p = NextText(p)) {
    int v = 0;
    if (!p->HasAttr(code, v)) return false;
    if (found && v != common) return false;
    common = v;
    found = true;
    if (p == end.Paragraph) break;
  }
  if (found) value = common;
  return found;
}

// True means the selection itself shares the value. On false, value is still filled with a
// fallback for display, or with 0 if none is found, so the result must be tested to know where the
// value came from.
bool TWPSelectedTextAttrInterface::GetParValueWithStyle(int code, int& value) {
  if (GetParValue(code, value)) return true;
  // The common style's value, else the effective value at the cursor's paragraph.
  int id = 0;
  if (GetStyleId(id) && id > 0 && Props() != nullptr) {
    if (TWPRTFStyleElement* style = Props()->ParStyles().StyleElementById(id)) {
      if (style->TextStyle().HasAttr(code, value)) return false;
    }
  }
  TParagraph* p = m_cursor.ActiveParagraph();
  value = 0;
  if (p != nullptr && !p->GetAttrFromStyle(code, value)) value = 0;
  return false;
}

bool TWPSelectedTextAttrInterface::GetStyleId(int& id) {
  TWPPosition start, end;
  if (!Range(start, end)) return TWPAbstractCharParAttrInterface::GetStyleId(id);
  bool found = false;
  int common = 0;
  for (TParagraph* p = start.Paragraph; p != nullptr; p = NextText(p)) {
    if (found && p->StyleID() != common) return false;
    common = p->StyleID();
    found = true;
    if (p == end.Paragraph) break;
  }
  if (found) id = common;
  return found;
}

// Splits the tabs of the range into those every paragraph has and those only some have. Whole
// entries are compared, so tabs at one position with different kinds count as different.
// Paragraphs with tabs A, B and B, C give B as common and A, C as partial.
void TWPSelectedTextAttrInterface::CollectTabs() {
  m_commonTabs.clear();
  m_partialTabs.clear();
  TWPPosition start, end;
  if (!Range(start, end)) {
    if (TParagraph* p = m_cursor.ActiveParagraph()) m_commonTabs = p->TabSlots();
    return;
  }
  bool first = true;
  std::vector<uint32_t> all;
  for (TParagraph* p = start.Paragraph; p != nullptr; p = NextText(p)) {
    const auto& tabs = p->TabSlots();
    if (first) {
      m_commonTabs = tabs;
      first = false;
    } else {
      m_commonTabs.erase(std::remove_if(m_commonTabs.begin(), m_commonTabs.end(),
                                        [&](uint32_t t) { return std::find(tabs.begin(), tabs.end(), t) == tabs.end(); }),
                         m_commonTabs.end());
    }
    for (uint32_t t : tabs) {
      if (std::find(all.begin(), all.end(), t) == all.end()) all.push_back(t);
    }
    if (p == end.Paragraph) break;
  }
  for (uint32_t t : all) {
    if (std::find(m_commonTabs.begin(), m_commonTabs.end(), t) == m_commonTabs.end()) m_partialTabs.push_back(t);
  }
}

// The lists are rebuilt on each query, so an index is good only until the tabs or the selection
// change.
int TWPSelectedTextAttrInterface::TabCount() {
  CollectTabs();
  return static_cast<int>(m_commonTabs.size());
}

bool TWPSelectedTextAttrInterface::GetTab(int index, int& position, int& kind, int& fill, int& color) {
  CollectTabs();
  if (index < 0 || index >= static_cast<int>(m_commonTabs.size())) return false;
  const uint32_t t = m_commonTabs[static_cast<size_t>(index)];
  position = TabPosition(t);
  kind = static_cast<int>(t & 7u);
  fill = static_cast<int>((t >> 3) & 7u);
  color = static_cast<int>((t >> 6) & 0xFFu);
  return true;
}

int TWPSelectedTextAttrInterface::PartialTabCount() {
  CollectTabs();
  return static_cast<int>(m_partialTabs.size());
}

bool TWPSelectedTextAttrInterface::GetPartialTab(int index, int& position, int& kind, int& fill, int& color) {
  CollectTabs();
  if (index < 0 || index >= static_cast<int>(m_partialTabs.size())) return false;
  const uint32_t t = m_partialTabs[static_cast<size_t>(index)];
  position = TabPosition(t);
  kind = static_cast<int>(t & 7u);
  fill = static_cast<int>((t >> 3) & 7u);
  color = static_cast<int>((t >> 6) & 0xFFu);
  return true;
}

void TWPSelectedTextAttrInterface::Refresh(bool) {}

void TWPSelectedTextAttrInterface::Execute(const TWPAttrCommand& command) {
  // Character and paragraph commands share one queue, which keeps the order in which they were
  // issued.
  m_queue.push_back(command);
  if (!Updating()) ApplyChanges();
}

void TWPSelectedTextAttrInterface::ExecutePar(const TWPAttrCommand& command) {
  m_queue.push_back(command);
  if (!Updating()) ApplyChanges();
}

void TWPSelectedTextAttrInterface::EndUpdate() {
  TWPAbstractCharAttrInterface::EndUpdate();
  if (!Updating()) ApplyChanges();
}

void TWPSelectedTextAttrInterface::ApplyChanges() {
  if (m_queue.empty()) return;
  std::vector<TWPAttrCommand> commands;
  // The swap empties the member queue before anything is applied, so a call that comes back here
  // from ApplyCommands or a notification does not apply the same commands again.
  commands.swap(m_queue);
  TWPPosition start, end;
  if (Range(start, end)) {
    m_cursor.ApplyCommands(commands, false);
  } else {
    m_cursor.ApplyCommands(commands, true);
  }
  m_cursor.Document().Notify(wpnReformat);
  m_cursor.Document().Notify(wpnRepaint);
}

void TWPSelectedTextAttrInterface::ToggleStyle(uint16_t bits) {
  const CharAttrRecord common = CommonRecord();
  // One of the given bits in the common record is enough to switch all of them off: bits 3 with
  // common ON 1 ends with both off.
  const bool anyOn = common.Has(WPAT_CharStyleON) && (common.Value(WPAT_CharStyleON) & bits) != 0;
  if (anyOn) {
    StylesOff(bits);
  } else {
    StylesOn(bits);
  }
}

// ---------------------------------------------------------------- TWPFoundTextAttrInterface

TWPFoundTextAttrInterface::TWPFoundTextAttrInterface(TWPRTFDataCursor& cursor, TWPTextFinder& finder)
    : TWPSelectedTextAttrInterface(cursor), m_finder(finder) {}

// Replacing the range is enough to make the inherited queries work on the found text instead of
// the selection.
bool TWPFoundTextAttrInterface::Range(TWPPosition& start, TWPPosition& end) {
  start = m_finder.FoundStart();
  end = m_finder.FoundEnd();
  return start.Paragraph != nullptr && end.Paragraph != nullptr;
}

void TWPFoundTextAttrInterface::Refresh(bool) { m_found = CommonRecord(); }

void TWPFoundTextAttrInterface::ApplyChanges() {
  TWPPosition start, end;
  if (!Range(start, end)) return TWPSelectedTextAttrInterface::ApplyChanges();
  const bool hadSelection = m_cursor.SelectionExists();
  // The selection is copied before SetSelection below overwrites it.
  const TWPPosition selStart = m_cursor.SelStart(), selEnd = m_cursor.SelEnd();
  const int saved = m_cursor.PushPosition();
  // The inherited ApplyChanges hands its commands to the cursor, which works on its own selection,
  // so the found text has to be selected for that time. Afterwards the position is restored before
  // the user's selection, if there was one.
  m_cursor.SetSelection(start.Paragraph, start.Index, end.Index, end.Paragraph);
  TWPSelectedTextAttrInterface::ApplyChanges();
  m_cursor.HideSelection();
  m_cursor.PopPosition(saved);
  if (hadSelection) m_cursor.SetSelection(selStart.Paragraph, selStart.Index, selEnd.Index, selEnd.Paragraph);
}

// ---------------------------------------------------------------- TWPCurrentWritingmodeAttrInterface

TWPCurrentWritingmodeAttrInterface::TWPCurrentWritingmodeAttrInterface(TWPRTFDataCursor& cursor)
    : TWPSelectedTextAttrInterface(cursor) {}

// Always reports "no range", which sends the inherited methods down their path for the cursor's
// paragraph, even while text is selected.
bool TWPCurrentWritingmodeAttrInterface::Range(TWPPosition& start, TWPPosition& end) {
  start = end = m_cursor.Position();
  return false;
}

uint32_t TWPCurrentWritingmodeAttrInterface::GetIndex() {
  if (Props() == nullptr) return 0;
  // Pending attributes come first, so that reads show what was just set and further changes build
  // on it.
  if (m_cursor.UsePendingAttr()) return Props()->AttrCache().FindOrAddCharAttr(m_cursor.PendingAttr());
  return m_cursor.InsertPointAttrIndex();
}

void TWPCurrentWritingmodeAttrInterface::SetIndex(uint32_t index) {
  if (Props() == nullptr) return;
  m_cursor.PendingAttr() = Props()->AttrCache().GetCharAttr(index);
  m_cursor.SetUsePendingAttr(true);
}

bool TWPCurrentWritingmodeAttrInterface::GetValue(int code, int& value) {
  // Skips the parent's version on purpose: that one reads the common record, which does not know
  // the pending attribute.
  return TWPAbstractCharAttrInterface::GetValue(code, value);
}

void TWPCurrentWritingmodeAttrInterface::Execute(const TWPAttrCommand& command) {
  if (Props() == nullptr) return;
  CharAttrRecord record = Props()->AttrCache().GetCharAttr(GetIndex());
  // The result goes straight into the pending attribute, without a queue. A refused command does
  // not switch the pending attribute on.
  if (ApplyCharCommand(record, command)) {
    m_cursor.PendingAttr() = record;
    m_cursor.SetUsePendingAttr(true);
  }
}

void TWPCurrentWritingmodeAttrInterface::ExecutePar(const TWPAttrCommand& command) {
  TParagraph* p = m_cursor.ActiveParagraph();
  if (p == nullptr || m_cursor.AttributesProtected(p, -1)) return;
  RecordUndoFor(p, wpuParAttrs);
  ApplyParCommand(*p, command, &m_cursor);
  m_cursor.Document().Notify(wpnReformat);
}

// Nothing is queued in this class, so the call made by the inherited EndUpdate has nothing to do.
void TWPCurrentWritingmodeAttrInterface::ApplyChanges() {}

void TWPCurrentWritingmodeAttrInterface::ToggleStyle(uint16_t bits) {
  // Record goes through GetIndex and so includes pending attributes; toggling twice therefore
  // returns to "off" without any text being entered.
  const CharAttrRecord record = Record();
  const bool anyOn = record.Has(WPAT_CharStyleON) && (record.Value(WPAT_CharStyleON) & bits) != 0;
  if (anyOn) {
    StylesOff(bits);
  } else {
    StylesOn(bits);
  }
}

// ---------------------------------------------------------------- stored and owned records

uint32_t TWPStoredCharAttrInterface::GetIndex() {
  return Props() ? Props()->AttrCache().FindOrAddCharAttr(m_record) : 0;
}

bool TWPStoredCharAttrInterface::GetValue(int code, int& value) {
  // Read straight from the record: reading must not add records to the cache.
  if (code < 1 || code > kCharAttrValueCount || !m_record.Has(code)) return false;
  value = m_record.Value(code);
  return true;
}

void TWPStoredCharAttrInterface::SetIndex(uint32_t index) {
  if (Props() != nullptr) m_record = Props()->AttrCache().GetCharAttr(index);
}

// Works on the record itself, so single values can be changed without props; these are needed only
// where an index, font or colour has to be looked up.
void TWPStoredCharAttrInterface::Execute(const TWPAttrCommand& command) { ApplyCharCommand(m_record, command); }

void TWPOwnedCharAttrInterface::Execute(const TWPAttrCommand& command) {
  TWPStoredCharAttrInterface::Execute(command);
  // Inside an update the report is held back, so listeners hear once, from the outermost
  // EndUpdate, and not for each value.
  if (!Updating()) Changed();
}

void TWPOwnedCharAttrInterface::EndUpdate() {
  TWPStoredCharAttrInterface::EndUpdate();
  if (!Updating()) Changed();
}

bool TWPOwnedCharAttrInterface::PopIndex() {
  if (m_stack.empty()) return false;
  SetIndex(m_stack.back());
  m_stack.pop_back();
  // SetIndex only replaces the record and reports nothing, so the change has to be announced here.
  Changed();
  return true;
}

void TWPOwnedCharAttrInterface::Changed() {
  if (OnChange) OnChange(*this);
}

namespace {
constexpr int kKeptColorCodes[3] = {WPAT_CharColor, WPAT_CharBGColor, WPAT_UnderlineColor};
}  // namespace

// Font and colours are indices that have meaning only in the current props' tables. They are saved
// here as a name and as colour values, so that Restore can find or add them in other tables, where
// font 3 may well be font 0. The cast only allows the record to be copied.
TWPOwnedCharAttrInterface::TKept TWPOwnedCharAttrInterface::Keep() const {
  TKept kept;
  kept.Record = const_cast<TWPOwnedCharAttrInterface*>(this)->StoredRecord();
  const TWPRTFProps* props = Props();
  if (props == nullptr) {
    // Without tables the indices mean nothing any more.
    kept.Record.Set(WPAT_CharFont, -1);
    for (int code : kKeptColorCodes) kept.Record.Set(code, -1);
    return kept;
  }
  if (kept.Record.Has(WPAT_CharFont)) kept.Font = props->FontName(kept.Record.Value(WPAT_CharFont));
  for (size_t i = 0; i < 3; ++i) {
    const int code = kKeptColorCodes[i];
    if (kept.Record.Has(code)) kept.Colors[i] = props->ColorAt(kept.Record.Value(code));
  }
  return kept;
}

void TWPOwnedCharAttrInterface::Restore(const TKept& kept, TWPRTFProps* props) {
  // The new tables are set first, then the record is taken over whole, and last its indices are
  // replaced by those of the new tables.
  TableSet(props);
  CharAttrRecord& record = StoredRecord();
  record = kept.Record;
  if (props == nullptr) return;
  if (record.Has(WPAT_CharFont)) {
    // The old index had no name, so it cannot be translated; the font is removed, since the old
    // number could mean another font in the new table.
    if (kept.Font.empty()) {
      record.Set(WPAT_CharFont, -1);
    } else {
      record.Set(WPAT_CharFont, props->FindOrAddFont(kept.Font));
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    const int code = kKeptColorCodes[i];
    if (record.Has(code)) record.Set(code, props->FindOrAddColor(kept.Colors[i]));
  }
}

// ---------------------------------------------------------------- TWPFont

std::string TWPFont::Name() const {
  // With a target the font is a view of its record, and the own fields serve as fallback for
  // values the record does not set. Without one the own fields are the font. The other getters
  // follow the same pattern.
  const TWPRTFProps* props = m_target != nullptr ? m_target->Props() : nullptr;
  if (props == nullptr) return m_name;
  int index = 0;
  if (!m_target->GetValue(WPAT_CharFont, index)) return m_name;
  std::string name = props->FontName(index);
  return name.empty() ? m_name : name;
}

int TWPFont::Size() const {
  int size = 0;
  // A stored size of 0 counts as unset and gives the own size.
  return m_target != nullptr && m_target->GetValue(WPAT_CharFontSize, size) && size > 0 ? size : m_size;
}

uint32_t TWPFont::Color() const {
  int index = 0;
  if (m_target == nullptr || m_target->Props() == nullptr) return m_color;
  return m_target->GetValue(WPAT_CharColor, index) ? m_target->Props()->ColorAt(index) : m_color;
}

uint32_t TWPFont::BKColor() const {
  int index = 0;
  if (m_target == nullptr || m_target->Props() == nullptr) return m_bkColor;
  return m_target->GetValue(WPAT_CharBGColor, index) ? m_target->Props()->ColorAt(index) : m_bkColor;
}

uint16_t TWPFont::Style() const {
  int bits = 0;
  if (m_target == nullptr) return m_style;
  return m_target->GetValue(WPAT_CharStyleON, bits) ? static_cast<uint16_t>(bits) : m_style;
}

void TWPFont::SetName(std::string name) {
  if (m_target == nullptr) {
    m_name = std::move(name);
  } else if (name.empty()) {
    // With a target an empty name removes the font value and leaves m_name as it is, so Name()
    // then falls back to m_name.
    m_target->DeleteValue(WPAT_CharFont);
  } else {
    m_target->SetFontName(name);
  }
  Changed();
}

void TWPFont::SetSize(int size) {
  if (m_target == nullptr) {
    m_size = size;
  } else if (size <= 0) {
    m_target->DeleteValue(WPAT_CharFontSize);
  } else {
    // The size is in the record's own unit, so 1050 means 10.5 points. It is capped because
    // ApplyCharCommand refuses larger values, and the old size would stay.
    m_target->SetValue(WPAT_CharFontSize, std::min(size, 0xFFFF));
  }
  Changed();
}

void TWPFont::SetColor(uint32_t color) {
  if (m_target == nullptr) {
    m_color = color;
  } else {
    m_target->SetColor(color);
  }
  Changed();
}

void TWPFont::SetBKColor(uint32_t color) {
  if (m_target == nullptr) {
    m_bkColor = color;
  } else {
    m_target->SetBKColor(color);
  }
  Changed();
}

void TWPFont::SetStyle(uint16_t style) {
  if (m_target == nullptr) {
    m_style = style;
  } else {
    // The font's style is exactly these bits: the others are switched off.
    m_target->BeginUpdate();
    // Plain SetValue does not keep mask and ON in step, so both are written or removed as a pair.
    // Style 0 removes them, which leaves the bits undecided and not explicitly off.
    if (style == 0) {
      m_target->DeleteValue(WPAT_CharStyleON);
      m_target->DeleteValue(WPAT_CharStyleMask);
    } else {
      m_target->SetValue(WPAT_CharStyleON, style);
      m_target->SetValue(WPAT_CharStyleMask, style);
    }
    m_target->EndUpdate();
  }
  Changed();
}

}  // namespace zant
