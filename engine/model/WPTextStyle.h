// Attribute slot carrier: the base of paragraphs, style elements and numbering styles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zant {

class TWPRTFProps;

// Attribute codes used by the store itself (the full table lives with the attribute text form).
enum TWPAttrCode : uint8_t {
  WPAT_FirstCharAttr = 1,
  WPAT_LastCharAttr = 16,
  WPAT_COLWIDTH_PC = 175,
  WPAT_COLWIDTH = 176,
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

class TWPTextStyle {
 public:
  explicit TWPTextStyle(TWPRTFProps* props) : m_props(props) {}
  virtual ~TWPTextStyle() = default;
  TWPTextStyle(const TWPTextStyle&) = delete;
  TWPTextStyle& operator=(const TWPTextStyle&) = delete;

  TWPRTFProps* Props() const { return m_props; }

  int StyleID() const { return m_styleId; }
  void SetStyleID(int id) { m_styleId = id; }
  const std::string& StyleText() const { return m_name; }
  void SetStyleText(std::string name) { m_name = std::move(name); }

  // Own slots only (no style fallback).
  int GetAttr(int code, int defaultValue) const;
  bool HasAttr(int code, int& value) const;
  bool HasAttr(int code) const;
  // Replaces or appends a slot; returns the previous value (or the new one when absent before).
  int SetAttr(int code, int value);
  void DeleteAttr(int code);
  void DeleteAttrRange(int first, int last);
  // Replaces all own slots by the source's slots with codes in first..last.
  void AssignAttrRange(const TWPTextStyle& source, int first, int last);
  void ClearAttrs();
  // Copies the source's tab stops unless this list is shared.
  void CopyTabsFrom(const TWPTextStyle& source);

  const std::vector<uint32_t>& AttrSlots() const { return m_attrs; }
  const std::vector<uint32_t>& TabSlots() const { return m_tabs; }
  bool TabsShared() const { return m_tabsShared; }
  void SetTabsShared(bool shared) { m_tabsShared = shared; }

  bool BorderKeyOutOfDate() const { return (m_flags & kHashOutOfDate) != 0; }

 protected:
  // Called after any slot change; paragraphs mark themselves for reformatting.
  virtual void AttrsChanged() {}
  void SetPropsInternal(TWPRTFProps* props) { m_props = props; }
  std::vector<uint32_t>& MutableTabs() { return m_tabs; }

  static constexpr uint8_t kHashOutOfDate = 8;

 private:
  void Changed();

  TWPRTFProps* m_props = nullptr;
  int m_styleId = 0;
  uint16_t m_hash = 0;
  uint8_t m_flags = kHashOutOfDate;
  bool m_tabsShared = false;
  std::vector<uint32_t> m_attrs;
  std::vector<uint32_t> m_tabs;
  std::string m_name;
};

}  // namespace zant
