// Attribute slot carrier: the base of paragraphs, style elements and numbering styles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WPAttrCodes.h"
#include "WPRTFProps.h"

namespace zant {

class TParagraph;
class TWPRTFStyleCollection;
class TWPRTFStyleElement;
class TWPTextObj;

// What a text style or paragraph holds only now and then, allocated when first set: tab stops, the name and
// style element of style sheet entries, and the paragraph's children, objects and rarely set numbers.
struct TWPStyleExtra {
  TWPStyleExtra();
  ~TWPStyleExtra();
  std::vector<uint32_t> Tabs;
  std::string Name;
  TWPRTFStyleElement* Element = nullptr;
  TParagraph* FirstChild = nullptr;
  int LaidOutWidth = 0;
  int SectionId = 0;
  int SplitTag = 0;
  int NumberValue = 0;
  uint16_t DisplayAttrSlots = 0;
  // No empty slot of the object list lies before this index (where a slot is emptied it is lowered).
  uint16_t ObjectSlotHint = 0;
  std::vector<std::unique_ptr<TWPTextObj>> ObjectList;
  std::unique_ptr<uint16_t[]> ObjectRefs;  // as many entries as the paragraph's capacity when present
};

// A slot holds the code in bits 24-31 and a signed 24-bit value in bits 0-23.
constexpr uint32_t MakeAttrSlot(int code, int value) {
  return (static_cast<uint32_t>(code & 0xFF) << 24) | (static_cast<uint32_t>(value) & 0x00FFFFFF);
}
constexpr int AttrSlotCode(uint32_t slot) { return static_cast<int>(slot >> 24); }
constexpr int AttrSlotValue(uint32_t slot) {
  const int32_t raw = static_cast<int32_t>(slot & 0x00FFFFFF);
  return (raw & 0x00800000) ? raw - 0x01000000 : raw;
}

// Kinds of tab stops.
enum TTabKind : uint8_t { tkLeft = 0, tkRight = 1, tkCenter = 2, tkDecimal = 3, tkBarTab = 4 };

// A tab entry: kind in bits 0-2, fill in bits 3-5, fill colour index in bits 6-13, position + 14400 above.
constexpr int kTabPositionOffset = 14400;
constexpr int kTabMinPosition = -kTabPositionOffset;
constexpr int kTabMaxPosition = (1 << 18) - 1 - kTabPositionOffset;
struct TWPTabStop {
  int Position = 0;
  TTabKind Kind = tkLeft;
  int Fill = 0;
  int Color = 0;
};
uint32_t MakeTabEntry(int position, TTabKind kind, int fill, int color);
TWPTabStop TabEntryToStop(uint32_t entry);

// Colour value that a colour text uses for the default colour (colour index 0).
constexpr uint32_t kDefaultColorValue = 0x20000000;
// Colour text to colour value; unknown texts give no colour (kNoColor).
uint32_t ColorFromText(std::string_view text);
// Colour value to text: platform colour names where one exists, else "$00BBGGRR".
std::string ColorToText(uint32_t color);

// Attribute slots (each code at most once, in the order codes were first set) and tab stops of a paragraph,
// style element or numbering style. A code that is absent is taken from the style chain; a slot holding 0
// is a value of its own.
class TWPTextStyle {
 public:
  explicit TWPTextStyle(TWPRTFProps* props) : m_props(props) {}
  virtual ~TWPTextStyle();
  TWPTextStyle(const TWPTextStyle&) = delete;
  TWPTextStyle& operator=(const TWPTextStyle&) = delete;

  TWPRTFProps* Props() const { return m_props; }

  // The paragraph style of a paragraph, or the based-on style of a style element (0 = none).
  int StyleID() const { return m_styleId; }
  void SetStyleID(int id) { m_styleId = id; }
  const std::string& StyleText() const;
  void SetStyleText(std::string name);
  // The style element whose text style this is, or null.
  TWPRTFStyleElement* StyleElement() const { return m_extra ? m_extra->Element : nullptr; }

  // Own slots only (no style fallback).
  int GetAttr(int code, int defaultValue) const;
  bool HasAttr(int code, int& value) const;
  bool HasAttr(int code) const;
  // Own slot, then the style chain (at most 10 styles); paragraphs continue with their parents.
  virtual bool GetAttrFromStyle(int code, int& value) const;
  int GetAttrFromStyleDef(int code, int defaultValue) const;
  // Own slot and style chain, without any parent lookup.
  bool GetAttrFromStyleChain(int code, int& value) const;

  // Replaces or appends a slot; returns the previous value (or the new one when absent before).
  int SetAttr(int code, int value);
  void DeleteAttr(int code);
  void DeleteAttrRange(int first, int last);
  // Replaces all own slots by the source's slots with codes in first..last.
  void AssignAttrRange(const TWPTextStyle& source, int first, int last);
  // Copies the source's slots in first..last over the own ones; with onlyMissing only codes not set here.
  void MergeAttrs(const TWPTextStyle& source, int first, int last, bool onlyMissing);
  void ClearAttrs();
  // Copies slots and tabs; across table sets through the attribute text so fonts, colours and strings re-index.
  void AssignAttrs(const TWPTextStyle& source);
  // Copies the source's tab stops unless this list is shared.
  void CopyTabsFrom(const TWPTextStyle& source);

  // String slots (indices in the string table).
  void SetStringAttr(int code, std::string_view text);
  std::string GetStringAttr(int code) const;
  // CharFont by name; an empty name deletes the slot.
  void SetFontName(std::string_view name);
  std::string FontName() const;
  // Colour slots: no colour deletes, black is index 15, the default colour value is index 0.
  void SetColorAttr(int code, uint32_t color);
  uint32_t GetColorAttr(int code) const;

  // Style links.
  TWPTextStyle* BaseStyle();
  void SetParStyleByName(std::string_view name);
  std::string NextStyleName() const;
  void SetNextStyleName(std::string_view name);

  // Tab stops.
  void AddTab(int position, TTabKind kind = tkLeft, int fill = 0, int color = 0);
  void DeleteTab(int position);
  void MoveTab(int oldPosition, int newPosition);
  void ClearTabs();
  int TabCount() const { return static_cast<int>(TabSlots().size()); }
  TWPTabStop TabAt(int index) const;
  bool SameTabs(const TWPTextStyle& other) const;

  // Border frames.
  uint16_t BorderKey();
  bool SameBorderGroup(TWPTextStyle& other, int switches);

  // The attribute text form.
  // withOwnName false leaves the object's own name out of withNames (the style sheet lines name it).
  std::string AttrsToText(bool withNames, bool withCharAttrs, bool shortNames, bool withTabs,
                          bool withOwnName = true) const;
  void AttrsFromText(std::string_view text, bool merge, bool shortNames = true);

  const std::vector<uint32_t>& AttrSlots() const { return m_attrs ? *m_attrs : NoSlots(); }
  const std::vector<uint32_t>& TabSlots() const { return m_extra ? m_extra->Tabs : NoSlots(); }
  bool TabsShared() const { return (m_flags & kTabsSharedFlag) != 0; }
  void SetTabsShared(bool shared) { m_flags = shared ? (m_flags | kTabsSharedFlag) : (m_flags & ~kTabsSharedFlag); }

  bool BorderKeyOutOfDate() const { return (m_flags & kHashOutOfDate) != 0; }

 protected:
  // Called after any slot change; paragraphs mark themselves for reformatting.
  virtual void AttrsChanged() {}
  // Called before any slot or tab change, so an undo recorder can take a snapshot.
  virtual void AttrsChanging() {}
  // Whether the object is (inside) a table cell; style lookups by name then use the tag "td".
  virtual bool InTableCell() const { return false; }
  void SetPropsInternal(TWPRTFProps* props) { m_props = props; }
  std::vector<uint32_t>& MutableTabs() { return Extra().Tabs; }
  // The rarely used part, created on first use.
  TWPStyleExtra& Extra();
  TWPStyleExtra* ExtraIfAny() const { return m_extra.get(); }
  // The sheet in which the style id is looked up.
  TWPRTFStyleCollection* StyleSheet() const;

  static constexpr uint8_t kHashOutOfDate = 8;
  static constexpr uint8_t kTabsSharedFlag = 1;

 private:
  friend class TWPRTFStyleElement;

  void Changed();
  int SetStyleName(std::string_view name);
  static const std::vector<uint32_t>& NoSlots();
  std::vector<uint32_t>& MutableAttrs();
  void CopySlots(const TWPTextStyle& source, bool withTabs);

  TWPRTFProps* m_props = nullptr;
  // Slots live apart so that an object without any costs one pointer; empty lists may stay allocated.
  std::unique_ptr<std::vector<uint32_t>> m_attrs;
  std::unique_ptr<TWPStyleExtra> m_extra;
  int m_styleId = 0;
  uint16_t m_hash = 0;
  uint8_t m_flags = kHashOutOfDate;
  // The last byte stays free: a derived class may place a small member there.
};

}  // namespace zant
