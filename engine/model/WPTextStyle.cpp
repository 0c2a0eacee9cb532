// Slot storage of attribute carriers: slot operations, style chain lookup, tabs, border keys, text form.
#include "WPTextStyle.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "WPRTFProps.h"
#include "WPStyleSheet.h"

namespace zant {

namespace {

// Keeps formatting attributes as packed 32-bit slots, one code and value each, in a vector
// allocated on the first write. Edits to slots and tabs call AttrsChanging before touching the
// data and Changed afterwards, which marks the cached border key stale. Plain reads look at an
// object's own slots, while the style chain functions go on through the styles linked by
// m_styleId. Strings, fonts and colours are stored as indices into the tables of m_props, so a
// slot value of that kind has meaning only together with its owner. AttrsToText and AttrsFromText
// form a pair: what one writes, the other parses, and AssignAttrs uses them to copy between
// different owners.
constexpr int kExplicitBlackIndex = 15;
// Upper bound on the slots AssignAttrRange takes over; matching slots beyond it are dropped.
constexpr int kMaxAssignedSlots = 256;

// Value holds red in the lowest byte, then green, then blue, so pure red is 0x0000FF and pure blue
// 0xFF0000.
struct TNamedColor {
  std::string_view Name;
  uint32_t Value;
};

// Platform colour names; the first name of a value is the one written.
constexpr TNamedColor kPlatformColors[] = {
    {"clBlack", 0x000000},    {"clMaroon", 0x000080},     {"clGreen", 0x008000},     {"clOlive", 0x008080},
    {"clNavy", 0x800000},     {"clPurple", 0x800080},     {"clTeal", 0x808000},      {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},   {"clRed", 0x0000FF},        {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},     {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},      {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},  {"clCream", 0xF0FBFF},     {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},   {"clDkGray", 0x808080},     {"clWindow", 0xFFFFFF},    {"clWindowText", 0x000000},
    {"clBtnFace", 0xF0F0F0},  {"clNone", kNoColor},       {"clDefault", kDefaultColorValue},
};

// The sixteen plain names accepted on input.
constexpr TNamedColor kPlainColors[] = {
    {"aqua", 0xFFFF00},  {"navy", 0x800000},   {"black", 0x000000}, {"blue", 0xFF0000},
    {"olive", 0x008080}, {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"red", 0x0000FF},
    {"gray", 0x808080},  {"silver", 0xC0C0C0}, {"green", 0x008000}, {"teal", 0x808000},
    {"lime", 0x00FF00},  {"white", 0xFFFFFF},  {"maroon", 0x000080}, {"yellow", 0x00FFFF},
};

// The whole text must be hex digits that fit 32 bits; there is no prefix handling. On false, value
// may still have been written, for instance by "12G", so callers must go by the result.
bool ParseHex(std::string_view digits, uint32_t& value) {
  if (digits.empty()) return false;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return ec == std::errc() && ptr == digits.data() + digits.size();
}

// Accepts blanks around the number but nothing else: "12px" and "+5" both fail. Parsing goes
// through long long so that a number beyond 32 bits is rejected by the range check, and value
// stays untouched on failure.
bool ParseInt(std::string_view text, int& value) {
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return false;
  long long parsed = 0;
  auto [ptr, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
  if (ec != std::errc() || ptr != trimmed.data() + trimmed.size()) return false;
  if (parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Quotes a text so that it reads back exactly: the quote character not in the text, else doubled quotes.
std::string QuoteText(std::string_view text) {
  const bool hasSingle = text.find('\'') != std::string_view::npos;
  const bool hasDouble = text.find('"') != std::string_view::npos;
  if (!hasSingle) return "'" + std::string(text) + "'";
  if (!hasDouble) return "\"" + std::string(text) + "\"";
  // Both quote kinds occur, so single quotes enclose the text and each inner one is doubled: a'b"c
  // becomes 'a''b"c'.
  std::string result = "'";
  for (char c : text) {
    if (c == '\'') result += '\'';
    result += c;
  }
  result += '\'';
  return result;
}

// UnderlineColor holds the colour index + 1 (0 is the text colour).
bool IsIndexPlusOneColor(int code) { return code == WPAT_UnderlineColor; }

// These names are the keys AttrsFromText compares against when it reads tabs, so both places have
// to change together. A kind without its own case is written as a left tab.
const char* TabKindName(TTabKind kind) {
  switch (kind) {
    case tkRight: return "TabR";
    case tkCenter: return "TabC";
    case tkDecimal: return "TabD";
    case tkBarTab: return "TabBar";
    default: return "TabL";
  }
}

}  // namespace

// ---------------------------------------------------------------- tabs and colours

uint32_t MakeTabEntry(int position, TTabKind kind, int fill, int color) {
  // Clamping comes first because the position fills the bits from 14 upwards as an unsigned
  // number; the offset added below lets negative positions be stored too.
  position = std::clamp(position, kTabMinPosition, kTabMaxPosition);
  // A colour index has eight bits; a larger one would spill into the position, so it falls back to
  // 0.
  if (color < 0 || color > 0xFF) color = 0;
  // Layout from the low end: three bits of kind, three of fill, eight of colour, then the shifted
  // position. Fill 2 and colour 3 contribute 2 << 3 = 16 and 3 << 6 = 192. Fill is masked, so 9 is
  // stored as 1.
  return static_cast<uint32_t>(kind & 7) | (static_cast<uint32_t>(fill & 7) << 3) |
         (static_cast<uint32_t>(color) << 6) | (static_cast<uint32_t>(position + kTabPositionOffset) << 14);
}

// Exact inverse of MakeTabEntry. The position returned is the clamped one, which is why AddTab and
// MoveTab compare decoded positions instead of the caller's argument.
TWPTabStop TabEntryToStop(uint32_t entry) {
  TWPTabStop stop;
  stop.Kind = static_cast<TTabKind>(entry & 7);
  stop.Fill = static_cast<int>((entry >> 3) & 7);
  stop.Color = static_cast<int>((entry >> 6) & 0xFF);
  stop.Position = static_cast<int>(entry >> 14) - kTabPositionOffset;
  return stop;
}

// Tries the forms in turn: empty or "transparent", platform name, plain name, "#" with six digits,
// "$" with eight digits. Text that fits none of them gives kNoColor, so a caller can't tell an
// unreadable colour from a deliberate "no colour".
uint32_t ColorFromText(std::string_view text) {
  const std::string t = TrimBlanks(text);
  if (t.empty() || SameTextIgnoreCase(t, "transparent")) return kNoColor;
  // A "cl" prefix commits to the platform table; an unknown name there ends the search at once.
  if (t.size() > 2 && (t[0] == 'c' || t[0] == 'C') && (t[1] == 'l' || t[1] == 'L')) {
    for (const TNamedColor& c : kPlatformColors) {
      if (SameTextIgnoreCase(c.Name, t)) return c.Value;
    }
    return kNoColor;
  }
  for (const TNamedColor& c : kPlainColors) {
    if (SameTextIgnoreCase(c.Name, t)) return c.Value;
  }
  uint32_t value = 0;
  if (t.size() == 7 && t[0] == '#' && ParseHex(std::string_view(t).substr(1), value)) {
    // The "#" form has red first, whereas the stored value has red in the low byte, so the outer
    // bytes swap: "#FF8000" becomes 0x0080FF.
    const uint32_t red = (value >> 16) & 0xFF, green = (value >> 8) & 0xFF, blue = value & 0xFF;
    return red | (green << 8) | (blue << 16);
  }
  // The "$" form is already in stored byte order and needs no swap. Its top byte is dropped, so
  // "$FF0000FF" gives 0x0000FF.
  if (t.size() == 9 && t[0] == '$' && ParseHex(std::string_view(t).substr(1), value)) return value & 0xFFFFFF;
  return kNoColor;
}

// The table is searched in order, so 0x808080 is written as "clGray" although "clDkGray" has the
// same value.
std::string ColorToText(uint32_t color) {
  for (const TNamedColor& c : kPlatformColors) {
    if (c.Value == color) return std::string(c.Name);
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "$";
  // Emits eight digits, highest first, because ColorFromText accepts the "$" form only at that
  // length: 0x123456 becomes "$00123456".
  for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(color >> shift) & 0xF];
  return text;
}

// ---------------------------------------------------------------- slots



TWPTextStyle::~TWPTextStyle() = default;

// One shared empty vector, so a reference can be returned for an object that has no slots
// allocated.
const std::vector<uint32_t>& TWPTextStyle::NoSlots() {
  static const std::vector<uint32_t> none;
  return none;
}

std::vector<uint32_t>& TWPTextStyle::MutableAttrs() {
  if (!m_attrs) m_attrs = std::make_unique<std::vector<uint32_t>>();
  return *m_attrs;
}

// Allocates the holder of the style name and tabs on first use; objects with neither go without
// it.
TWPStyleExtra& TWPTextStyle::Extra() {
  if (!m_extra) m_extra = std::make_unique<TWPStyleExtra>();
  return *m_extra;
}

const std::string& TWPTextStyle::StyleText() const {
  static const std::string none;
  return m_extra ? m_extra->Name : none;
}

void TWPTextStyle::SetStyleText(std::string name) {
  // Clearing a name that was never set must not allocate the extra block.
  if (name.empty() && !m_extra) return;
  Extra().Name = std::move(name);
}

// Slots (and tabs with withTabs) become copies of the source's.
void TWPTextStyle::CopySlots(const TWPTextStyle& source, bool withTabs) {
  // An empty source frees the vector instead of leaving an empty one behind. No change
  // notification is sent from here, so the caller has to bracket the call with AttrsChanging and
  // Changed.
  if (source.AttrSlots().empty()) {
    m_attrs.reset();
  } else {
    MutableAttrs() = source.AttrSlots();
  }
  // With an extra block present the tabs are overwritten even by an empty list, which removes old
  // stops; without one, the block is created only if there are tabs to hold.
  if (withTabs && (m_extra || !source.TabSlots().empty())) Extra().Tabs = source.TabSlots();
}

int TWPTextStyle::GetAttr(int code, int defaultValue) const {
  int value = 0;
  return HasAttr(code, value) ? value : defaultValue;
}

bool TWPTextStyle::HasAttr(int code, int& value) const {
  const std::vector<uint32_t>& slots = AttrSlots();
  // Searching from the end lets the last slot win if a code occurs twice. On a miss, value keeps
  // what the caller put in, and BorderKey relies on that for its default of 0.
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    if (AttrSlotCode(*it) == code) {
      value = AttrSlotValue(*it);
      return true;
    }
  }
  return false;
}

bool TWPTextStyle::HasAttr(int code) const {
  int value = 0;
  return HasAttr(code, value);
}

// A style element resolves ids in the collection it belongs to; other carriers use the paragraph
// styles of m_props. The result is null when there is neither.
TWPRTFStyleCollection* TWPTextStyle::StyleSheet() const {
  if (StyleElement() != nullptr) return StyleElement()->Collection();
  return m_props != nullptr ? &m_props->ParStyles() : nullptr;
}

// The object's own slots win, then the nearest linked style that has the code. value is set only
// when true is returned.
bool TWPTextStyle::GetAttrFromStyleChain(int code, int& value) const {
  if (HasAttr(code, value)) return true;
  TWPRTFStyleCollection* sheet = StyleSheet();
  if (sheet == nullptr) return false;
  const TWPTextStyle* current = this;
  int id = m_styleId;
  // The limit ends loops that the self-reference checks don't catch: if style 3 is based on 5 and
  // 5 on 3, each step reaches a different object, and only the count stops the walk.
  for (int consulted = 0; id != 0 && consulted < TWPRTFStyleCollection::kMaxStyleChain; ++consulted) {
    const TWPTextStyle* style = sheet->StyleById(id);
    // A style that refers to itself ends the search.
    if (style == nullptr || style == current) return false;
    if (style->HasAttr(code, value)) return true;
    if (style->m_styleId == id) return false;
    current = style;
    id = style->m_styleId;
  }
  return false;
}

bool TWPTextStyle::GetAttrFromStyle(int code, int& value) const { return GetAttrFromStyleChain(code, value); }

int TWPTextStyle::GetAttrFromStyleDef(int code, int defaultValue) const {
  int value = 0;
  return GetAttrFromStyle(code, value) ? value : defaultValue;
}

// Returns the previous value if the code was present, otherwise the value just stored, so the
// result alone does not tell whether a slot was added.
int TWPTextStyle::SetAttr(int code, int value) {
  const uint32_t slot = MakeAttrSlot(code, value);
  for (uint32_t& existing : MutableAttrs()) {
    if (AttrSlotCode(existing) == (code & 0xFF)) {
      const int previous = AttrSlotValue(existing);
      // Writing an identical slot sends no notifications and leaves the cached border key valid.
      if (existing != slot) {
        AttrsChanging();
        existing = slot;
        Changed();
      }
      return previous;
    }
  }
  AttrsChanging();
  MutableAttrs().push_back(slot);
  Changed();
  return AttrSlotValue(slot);
}

void TWPTextStyle::DeleteAttr(int code) {
  if (!m_attrs) return;
  auto it = std::find_if(m_attrs->begin(), m_attrs->end(), [code](uint32_t s) { return AttrSlotCode(s) == code; });
  // A missing code returns before any notification. After the last slot is erased the vector stays
  // allocated but empty, so test for emptiness and not for a null m_attrs.
  if (it == m_attrs->end()) return;
  AttrsChanging();
  m_attrs->erase(it);
  Changed();
}

void TWPTextStyle::DeleteAttrRange(int first, int last) {
  auto inRange = [first, last](uint32_t s) {
    const int code = AttrSlotCode(s);
    return code >= first && code <= last;
  };
  // Checked up front so that AttrsChanging and Changed fire only when something is really removed.
  // Both ends of the range are inclusive.
  if (!m_attrs || std::none_of(m_attrs->begin(), m_attrs->end(), inRange)) return;
  AttrsChanging();
  m_attrs->erase(std::remove_if(m_attrs->begin(), m_attrs->end(), inRange), m_attrs->end());
  Changed();
}

// Replaces the whole slot list: the object's own slots outside first to last are lost as well.
// MergeAttrs is the one that keeps them.
void TWPTextStyle::AssignAttrRange(const TWPTextStyle& source, int first, int last) {
  if (first < 1) first = 1;
  // Collected into a separate vector before the own slots are touched, so the source may be this
  // same object.
  std::vector<uint32_t> copied;
  for (uint32_t s : source.AttrSlots()) {
    const int code = AttrSlotCode(s);
    if (code >= first && code <= last && copied.size() < kMaxAssignedSlots) copied.push_back(s);
  }
  AttrsChanging();
  if (copied.empty()) {
    m_attrs.reset();
  } else {
    MutableAttrs() = std::move(copied);
  }
  Changed();
}

void TWPTextStyle::MergeAttrs(const TWPTextStyle& source, int first, int last, bool onlyMissing) {
  if (&source == this) return;
  if (first < 1) first = 1;
  AttrsChanging();
  // With no own slots and the full code range there is nothing to conflict with, so onlyMissing
  // makes no difference and a straight copy will do.
  if (AttrSlots().empty() && first <= 1 && last >= 255) {
    CopySlots(source, false);
  } else {
    for (uint32_t s : source.AttrSlots()) {
      const int code = AttrSlotCode(s);
      if (code < first || code > last) continue;
      std::vector<uint32_t>& own = MutableAttrs();
      auto it = std::find_if(own.begin(), own.end(), [code](uint32_t slot) { return AttrSlotCode(slot) == code; });
      // A code not yet present is appended in both modes. For one already present, onlyMissing
      // keeps the own value; otherwise the source's slot replaces it in place.
      if (it == own.end()) {
        own.push_back(s);
      } else if (!onlyMissing) {
        *it = s;
      }
    }
  }
  Changed();
}

void TWPTextStyle::ClearAttrs() {
  AttrsChanging();
  m_attrs.reset();
  // Tabs marked as shared are left alone. The style name and the m_styleId link also survive a
  // clear.
  if (!TabsShared() && m_extra) m_extra->Tabs.clear();
  Changed();
}

void TWPTextStyle::AssignAttrs(const TWPTextStyle& source) {
  if (&source == this) return;
  // If either owner is null, or both are the same, the slots are copied as plain numbers. In both
  // routes the style text and the m_styleId link of the target stay as they were.
  if (source.m_props != m_props && source.m_props != nullptr && m_props != nullptr) {
    // Fonts, colours and strings are indices into the source's tables: go through names and values.
    AttrsFromText(source.AttrsToText(false, true, false, true), false, false);
    // AttrsFromText has already cleared the target and sent the notifications for each change, so
    // nothing is left to bracket here.
    return;
  }
  AttrsChanging();
  CopySlots(source, !TabsShared());
  Changed();
}

void TWPTextStyle::CopyTabsFrom(const TWPTextStyle& source) {
  if (TabsShared() || &source == this) return;
  AttrsChanging();
  if (m_extra || !source.TabSlots().empty()) Extra().Tabs = source.TabSlots();
  Changed();
}

void TWPTextStyle::Changed() {
  // The flag is set before AttrsChanged runs, so a BorderKey call made from that hook computes a
  // fresh key.
  m_flags |= kHashOutOfDate;
  AttrsChanged();
}

// ---------------------------------------------------------------- strings, fonts, colours

void TWPTextStyle::SetStringAttr(int code, std::string_view text) {
  // Only codes below kAttrCodeCount are checked for being strings; higher ones pass as they are.
  if (code < kAttrCodeCount && AttrCodeKind(code) != wpakString) {
    throw EWPEngineError(std::to_string(code) + " is is not a string property number!");
  }
  // Without an owner there is no string table to index, so the call leaves the slots unchanged.
  if (m_props == nullptr) return;
  SetAttr(code, m_props->AddString(text));
}

std::string TWPTextStyle::GetStringAttr(int code) const {
  int index = 0;
  if (m_props == nullptr || !HasAttr(code, index)) return std::string();
  return m_props->StringAt(index);
}

void TWPTextStyle::SetFontName(std::string_view name) {
  // The font table keeps the name up to a comma (a list of alternatives): nothing before one is no font.
  if (TrimBlanks(name.substr(0, name.find(','))).empty() || m_props == nullptr) {
    DeleteAttr(WPAT_CharFont);
    return;
  }
  // The complete text is handed over, including alternatives after a comma.
  SetAttr(WPAT_CharFont, m_props->FindOrAddFont(name));
}

std::string TWPTextStyle::FontName() const {
  int index = 0;
  if (m_props == nullptr || !HasAttr(WPAT_CharFont, index)) return std::string();
  return m_props->FontName(index);
}

// Maps a colour to a table index: default is 0, black is kExplicitBlackIndex, others are looked up
// or added. kNoColor removes the attribute instead of storing a value.
void TWPTextStyle::SetColorAttr(int code, uint32_t color) {
  if (color == kNoColor || m_props == nullptr) {
    DeleteAttr(code);
    return;
  }
  int index = 0;
  // Compared as a full 32-bit value before the next test masks the colour down to 24 bits.
  if (color == kDefaultColorValue) {
    index = 0;
  } else if ((color & 0xFFFFFF) == 0) {
    // Index 0 already means the default colour, so black that was asked for explicitly needs an
    // index of its own.
    index = kExplicitBlackIndex;
  } else {
    index = m_props->FindOrAddColor(color & 0xFFFFFF);
  }
  // For the underline, black is stored as 15 + 1 = 16 while default remains 0; GetColorAttr takes
  // the 1 off again.
  if (IsIndexPlusOneColor(code) && color != kDefaultColorValue) ++index;
  SetAttr(code, index);
}

uint32_t TWPTextStyle::GetColorAttr(int code) const {
  int index = 0;
  if (m_props == nullptr || !HasAttr(code, index)) return kNoColor;
  if (IsIndexPlusOneColor(code)) {
    // Stored 0 must be handled before the decrement, which would turn it into -1.
    if (index == 0) return m_props->ColorAt(0);
    --index;
  }
  return m_props->ColorAt(index);
}

// ---------------------------------------------------------------- style links

TWPTextStyle* TWPTextStyle::BaseStyle() {
  if (m_styleId == 0) return nullptr;
  TWPRTFStyleCollection* sheet = StyleSheet();
  TWPTextStyle* style = sheet ? sheet->StyleById(m_styleId) : nullptr;
  // A style linked to itself has the link cut here, so this lookup can modify the object. An id
  // that no style answers to returns null and keeps the link.
  if (style == this) {
    m_styleId = 0;
    return nullptr;
  }
  return style;
}

void TWPTextStyle::SetParStyleByName(std::string_view name) {
  int id = 0;
  if (m_props != nullptr) {
    // The tag narrows the search: a paragraph inside a table cell looks for "td" styles, others
    // for "p".
    TWPRTFStyleElement* element = m_props->ParStyles().FindStyle(name, InTableCell() ? "td" : "p", kAllDocuments);
    if (element != nullptr) id = element->ID();
  }
  // A non-zero answer from CheckBaseStyle refuses the link. Refused and unknown names both end
  // with id 0, which clears any earlier link; unlike SetStyleName, the name is not kept.
  if (id != 0 && m_props != nullptr && m_props->ParStyles().CheckBaseStyle(this, id) != 0) id = 0;
  m_styleId = id;
  Changed();
}

std::string TWPTextStyle::NextStyleName() const { return GetStringAttr(WPAT_NextStyleName); }

void TWPTextStyle::SetNextStyleName(std::string_view name) {
  if (name.empty()) {
    DeleteAttr(WPAT_NextStyleName);
  } else {
    SetStringAttr(WPAT_NextStyleName, name);
  }
}

// Sets the based-on (or paragraph) style by name; an unknown name is kept for later resolution.
int TWPTextStyle::SetStyleName(std::string_view name) {
  TWPRTFStyleCollection* sheet = StyleSheet();
  const int id = sheet ? sheet->StyleIdByName(name) : 0;
  if (id == 0) {
    m_styleId = 0;
    // AttrsToText writes this stored name as "Style:" as long as m_styleId is 0, so an unresolved
    // name survives a round trip through text.
    if (!name.empty() && m_props != nullptr) SetAttr(WPAT_BasedOnStyleName, m_props->AddString(name));
    return 0;
  }
  // The name has resolved to an id, so the stored text is dropped and the link takes over.
  DeleteAttr(WPAT_BasedOnStyleName);
  if (sheet->CheckBaseStyle(this, id) != 0) {
    m_styleId = 0;
    return 0;
  }
  m_styleId = id;
  Changed();
  return id;
}

// ---------------------------------------------------------------- tabs

void TWPTextStyle::AddTab(int position, TTabKind kind, int fill, int color) {
  const uint32_t entry = MakeTabEntry(position, kind, fill, color);
  // Comparison uses the position after clamping: two requests beyond kTabMaxPosition land on the
  // same stop, and the second replaces the first.
  const int stored = TabEntryToStop(entry).Position;
  AttrsChanging();
  for (uint32_t& existing : MutableTabs()) {
    if (TabEntryToStop(existing).Position == stored) {
      existing = entry;
      Changed();
      return;
    }
  }
  MutableTabs().push_back(entry);
  Changed();
}

// The position is compared unclamped, so a value outside the storable range matches no entry built
// by MakeTabEntry.
void TWPTextStyle::DeleteTab(int position) {
  if (TabSlots().empty()) return;
  std::vector<uint32_t>& tabs = MutableTabs();
  auto it = std::find_if(tabs.begin(), tabs.end(),
                         [position](uint32_t e) { return TabEntryToStop(e).Position == position; });
  if (it == tabs.end()) return;
  AttrsChanging();
  tabs.erase(it);
  Changed();
}

void TWPTextStyle::MoveTab(int oldPosition, int newPosition) {
  if (TabSlots().empty()) return;
  std::vector<uint32_t>& tabs = MutableTabs();
  auto it = std::find_if(tabs.begin(), tabs.end(),
                         [oldPosition](uint32_t e) { return TabEntryToStop(e).Position == oldPosition; });
  if (it == tabs.end() || oldPosition == newPosition) return;
  const TWPTabStop stop = TabEntryToStop(*it);
  AttrsChanging();
  *it = MakeTabEntry(newPosition, stop.Kind, stop.Fill, stop.Color);
  // A stop already at the new position gives way, so a position stays unique.
  const uint32_t moved = *it;
  // Decoded again because the new position may have been clamped onto another stop.
  const int stored = TabEntryToStop(moved).Position;
  for (auto other = tabs.begin(); other != tabs.end(); ++other) {
    if (other != it && TabEntryToStop(*other).Position == stored) {
      // Erasing invalidates both iterators, so the loop has to end here. One removal is enough,
      // since positions were unique before the move.
      tabs.erase(other);
      break;
    }
  }
  Changed();
}

void TWPTextStyle::ClearTabs() {
  // Returning on empty tabs also protects the m_extra access below, because unshared stops live
  // there.
  if (TabsShared() || TabSlots().empty()) return;
  AttrsChanging();
  m_extra->Tabs.clear();
  Changed();
}

TWPTabStop TWPTextStyle::TabAt(int index) const {
  // An index out of range yields a default-constructed stop instead of failing.
  if (index < 0 || index >= TabCount()) return TWPTabStop{};
  return TabEntryToStop(TabSlots()[static_cast<size_t>(index)]);
}

// Order counts: the same stops added in a different sequence compare as unequal.
bool TWPTextStyle::SameTabs(const TWPTextStyle& other) const { return TabSlots() == other.TabSlots(); }

// ---------------------------------------------------------------- borders

uint16_t TWPTextStyle::BorderKey() {
  // The key is recomputed only after Changed has marked it stale. It is built from the object's
  // own slots, so borders inherited from a style don't contribute, in contrast to SameBorderGroup.
  if (m_flags & kHashOutOfDate) {
    int flags = 0;
    HasAttr(WPAT_BorderFlags, flags);
    // Only the low seven flag bits make a frame; higher bits alone still give key 0.
    if ((flags & 0x7F) == 0) {
      m_hash = 0;
    } else {
      // FNV-1a hash over the border flags and the three indents, four bytes each, lowest byte
      // first.
      uint32_t h = 2166136261u;
      for (int code : {static_cast<int>(WPAT_BorderFlags), static_cast<int>(WPAT_IndentLeft),
                       static_cast<int>(WPAT_IndentRight), static_cast<int>(WPAT_IndentFirst)}) {
        int value = 0;
        // Missing and negative values both count as 0, so an indent of -100 gives the same key as
        // no indent.
        if (!HasAttr(code, value) || value < 0) value = 0;
        for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((static_cast<uint32_t>(value) >> shift) & 0xFF)) * 16777619u;
      }
      // Folds 32 bits into 16: 0x12345678 becomes 0x5678 ^ 0x1234 = 0x444C. Different borders can
      // therefore share a key.
      m_hash = static_cast<uint16_t>(h ^ (h >> 16));
      // 0 means "no frame", so a bordered paragraph never gets it.
      if (m_hash == 0) m_hash = 1;
    }
    m_flags &= static_cast<uint8_t>(~kHashOutOfDate);
  }
  return m_hash;
}

bool TWPTextStyle::SameBorderGroup(TWPTextStyle& other, int switches) {
  const int flags = GetAttrFromStyleDef(WPAT_BorderFlags, 0);
  // Both must have identical flags, and those flags must include every bit of switches. Inherited
  // values count, with 0 for what is set nowhere.
  if (other.GetAttrFromStyleDef(WPAT_BorderFlags, 0) != flags || (flags & switches) != switches) return false;
  const int top = GetAttrFromStyleDef(WPAT_BorderWidthT, 0);
  const int bottom = GetAttrFromStyleDef(WPAT_BorderWidthB, 0);
  const int otherTop = other.GetAttrFromStyleDef(WPAT_BorderWidthT, 0);
  const int otherBottom = other.GetAttrFromStyleDef(WPAT_BorderWidthB, 0);
  // Together these tests demand that all four widths are equal. Top 20 and bottom 10 against top
  // 10 and bottom 20 match crosswise but still fail on top != bottom.
  if (top != otherBottom || otherTop != bottom || top != bottom) return false;
  return GetAttrFromStyleDef(WPAT_BorderWidth, 0) == other.GetAttrFromStyleDef(WPAT_BorderWidth, 0) &&
         GetAttrFromStyleDef(WPAT_BorderColor, 0) == other.GetAttrFromStyleDef(WPAT_BorderColor, 0);
}

// ---------------------------------------------------------------- attribute text form

std::string TWPTextStyle::AttrsToText(bool withNames, bool withCharAttrs, bool shortNames, bool withTabs,
                                      bool withOwnName) const {
  // Builds "name:value;" entries, the grammar AttrsFromText reads. The colour helper falls back to
  // a bare index when there is no owner or the table entry is not in use.
  std::string out;
  auto colorText = [this](int code, int index) -> std::string {
    if (m_props == nullptr) return std::to_string(index);
    if (IsIndexPlusOneColor(code)) {
      if (index == 0) return ColorToText(kDefaultColorValue);
      // Index 0 explicitly (value 1) has no colour text of its own: the number reads back exactly.
      if (index == 1) return std::string("1");
      --index;
    }
    if (index == 0) return ColorToText(kDefaultColorValue);
    // The helper took 1 off for the underline, so it is added back; the number written must equal
    // the slot value.
    if (!m_props->ColorInUse(index)) return std::to_string(IsIndexPlusOneColor(code) ? index + 1 : index);
    return ColorToText(m_props->ColorAt(index));
  };
  if (withNames) {
    if (withOwnName && !StyleText().empty()) out += "Name:" + QuoteText(StyleText()) + ";";
    // A resolved link takes precedence; the stored based-on name is written only when there is no
    // link.
    if (m_styleId != 0) {
      TWPRTFStyleCollection* sheet = StyleSheet();
      const std::string base = sheet ? sheet->StyleName(m_styleId) : std::string();
      if (!base.empty()) out += "Style:" + QuoteText(base) + ";";
    } else if (HasAttr(WPAT_BasedOnStyleName)) {
      out += "Style:" + QuoteText(GetStringAttr(WPAT_BasedOnStyleName)) + ";";
    }
    if (HasAttr(WPAT_NextStyleName)) out += "Next:" + QuoteText(NextStyleName()) + ";";
  }
  for (uint32_t slot : AttrSlots()) {
    const int code = AttrSlotCode(slot);
    const int value = AttrSlotValue(slot);
    // These two are written above as "Style" and "Next", or left out on purpose when names are not
    // wanted.
    if (code == WPAT_NextStyleName || code == WPAT_BasedOnStyleName) continue;
    const TWPAttrCodeInfo* info = AttrCodeInfo(code);
    // Character attributes are not dropped when withCharAttrs is false; like codes without an info
    // entry, they come out in numeric form, such as "P7:12;" for code 7 with value 12.
    if (info == nullptr || (code <= WPAT_LastCharAttr && !withCharAttrs)) {
      out += "P" + std::to_string(code) + ":" + std::to_string(value) + ";";
      continue;
    }
    if (code == WPAT_NumberTEXT) {
      out += "NumberTextW:" + QuoteText(m_props ? m_props->StringAt(value) : std::string()) + ";";
      continue;
    }
    // Codes without a short name keep their long name, which short-name reading also accepts.
    out += std::string(shortNames && !info->ShortName.empty() ? info->ShortName : info->LongName) + ":";
    // A font index the table doesn't know falls through to the branches below.
    if (code == WPAT_CharFont && m_props != nullptr && m_props->FontAt(value) != nullptr) {
      out += QuoteText(m_props->FontName(value));
    } else if (info->Kind == wpakString && m_props != nullptr) {
      out += QuoteText(m_props->StringAt(value));
    } else if (info->Kind == wpakColor) {
      out += colorText(code, value);
    } else {
      out += std::to_string(value);
    }
    out += ";";
  }
  if (withTabs) {
    // Fill and colour are running values, written only when they differ from the preceding stop.
    // Fills 0, 2, 2 give a single "TabFill:2;" ahead of the second stop, so the order of entries
    // matters.
    int fill = 0;
    int color = 0;
    for (uint32_t entry : TabSlots()) {
      const TWPTabStop stop = TabEntryToStop(entry);
      if (stop.Fill != fill) {
        out += "TabFill:" + std::to_string(stop.Fill) + ";";
        fill = stop.Fill;
      }
      if (stop.Color != color) {
        out += "TabFillColor:" + colorText(0, stop.Color) + ";";
        color = stop.Color;
      }
      out += std::string(TabKindName(stop.Kind)) + ":" + std::to_string(stop.Position) + ";";
    }
  }
  return out;
}

void TWPTextStyle::AttrsFromText(std::string_view text, bool merge, bool shortNames) {
  // Without merge, existing slots and unshared tabs go first; with it, entries replace only the
  // codes they name.
  if (!merge) ClearAttrs();
  int tabFill = 0;
  int tabColor = 0;
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  while (i < n) {
    while (i < n && static_cast<unsigned char>(text[i]) < '!') ++i;
    if (i >= n) break;
    const size_t colon = text.find(':', i);
    // Text without a further colon holds no complete entry, and the rest is ignored.
    if (colon == std::string_view::npos) break;
    const std::string_view written = text.substr(i, colon - i);
    const std::string name = TrimBlanks(written);
    i = colon + 1;
    skipBlanks();
    // A name stored with a trailing blank is found as it was written.
    int code = FindAttrCode(name, shortNames);
    if (code == 0 && name.size() < written.size()) code = FindAttrCode(written, shortNames);
    if (i < n && (text[i] == '\'' || text[i] == '"')) {
      // A quoted text; the quote character written twice stands for itself.
      const char quote = text[i++];
      std::string value;
      // Inside quotes, semicolons and colons are ordinary characters. A missing closing quote
      // makes the value run to the end of the text.
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      if (SameTextIgnoreCase(name, "name")) {
        if (StyleElement() != nullptr) {
          StyleElement()->SetName(value);
        } else {
          SetStyleText(value);
        }
      } else if (SameTextIgnoreCase(name, "Style")) {
        SetStyleName(value);
      } else if (SameTextIgnoreCase(name, "Next")) {
        SetNextStyleName(value);
      } else if (name == "CharFont" || name == "cF") {
        // These two spellings are matched with exact case, unlike the neighbouring keys.
        SetFontName(value);
      } else if (SameTextIgnoreCase(name, "NumberTextW")) {
        if (m_props != nullptr) SetAttr(WPAT_NumberTEXT, m_props->AddString(value));
      } else if (code != 0 && m_props != nullptr) {
        SetAttr(code, m_props->AddString(value));
      }
    } else {
      // The last entry may lack its semicolon; it then ends with the text.
      const size_t semicolon = std::min(text.find(';', i), n);
      const std::string_view raw = text.substr(i, semicolon - i);
      i = semicolon;
      const std::string value = TrimBlanks(raw);
      // A value starting with neither a digit nor a minus sign is taken as a colour, which covers
      // names as well as "#" and "$" forms. An empty value goes to the number branch and is
      // dropped by ParseInt.
      if (!value.empty() && !(value[0] >= '0' && value[0] <= '9') && value[0] != '-') {
        const uint32_t color = ColorFromText(value);
        if (SameTextIgnoreCase(name, "TabFillColor")) {
          // Follows the same index rules as SetColorAttr, but a tab has no way to lack a colour,
          // so an unreadable one becomes 0.
          if (color == kNoColor || color == kDefaultColorValue || m_props == nullptr) {
            tabColor = 0;
          } else if ((color & 0xFFFFFF) == 0) {
            tabColor = kExplicitBlackIndex;
          } else {
            tabColor = m_props->FindOrAddColor(color);
          }
        } else if (code != 0) {
          // An unreadable colour arrives as kNoColor, which removes the attribute.
          SetColorAttr(code, color);
        }
      } else {
        int number = 0;
        if (ParseInt(value, number)) {
          if (name.size() >= 2 && name[0] == 'P' && name[1] >= '1' && name[1] <= '9' &&
              std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // The length test keeps atoi to at most three digits; "P1234" yields 0 and is skipped,
            // as is a code above 255.
            const int pcode = name.size() <= 4 ? std::atoi(name.c_str() + 1) : 0;
            if (pcode >= 1 && pcode <= 255) SetAttr(pcode, number);
          } else if (SameTextIgnoreCase(name, "TabFill")) {
            // Stays in force for the tabs that follow until another TabFill entry changes it,
            // mirroring how AttrsToText writes it.
            tabFill = number;
          } else if (SameTextIgnoreCase(name, "TabFillColor")) {
            tabColor = number;
          } else if (SameTextIgnoreCase(name, "TabL")) {
            AddTab(number, tkLeft, tabFill, tabColor);
          } else if (SameTextIgnoreCase(name, "TabR")) {
            AddTab(number, tkRight, tabFill, tabColor);
          } else if (SameTextIgnoreCase(name, "TabC")) {
            AddTab(number, tkCenter, tabFill, tabColor);
          } else if (SameTextIgnoreCase(name, "TabD")) {
            AddTab(number, tkDecimal, tabFill, tabColor);
          } else if (SameTextIgnoreCase(name, "TabBar")) {
            AddTab(number, tkBarTab, tabFill, tabColor);
          } else if (code != 0) {
            SetAttr(code, number);
          } else if (StyleElement() != nullptr && number > 0) {
            // These switches can only be turned on: "Default:0" is ignored and doesn't reset the
            // flag.
            if (SameTextIgnoreCase(name, "Default")) {
              StyleElement()->SetIsDefault(true);
            } else if (SameTextIgnoreCase(name, "NoClear")) {
              // Combined with the existing bits so that NoClear and NoOverride can both be in
              // effect.
              StyleElement()->SetLocked(StyleElement()->Locked() | wpClearDoesNotDelete);
            } else if (SameTextIgnoreCase(name, "NoOverride")) {
              StyleElement()->SetLocked(StyleElement()->Locked() | wpLoadDoesNotOverride);
            }
          }
        }
      }
    }
    skipBlanks();
    if (i < n && text[i] == ';') ++i;
  }
}

}  // namespace zant
