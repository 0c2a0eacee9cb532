// Slot storage of attribute carriers.
#include "WPTextStyle.h"

#include <algorithm>

namespace zant {

int TWPTextStyle::GetAttr(int code, int defaultValue) const {
  int value = 0;
  return HasAttr(code, value) ? value : defaultValue;
}

bool TWPTextStyle::HasAttr(int code, int& value) const {
  for (auto it = m_attrs.rbegin(); it != m_attrs.rend(); ++it) {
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

int TWPTextStyle::SetAttr(int code, int value) {
  const uint32_t slot = MakeAttrSlot(code, value);
  for (uint32_t& existing : m_attrs) {
    if (AttrSlotCode(existing) == (code & 0xFF)) {
      const int previous = AttrSlotValue(existing);
      if (existing != slot) {
        existing = slot;
        Changed();
      }
      return previous;
    }
  }
  m_attrs.push_back(slot);
  Changed();
  return AttrSlotValue(slot);
}

void TWPTextStyle::DeleteAttr(int code) {
  auto it = std::find_if(m_attrs.begin(), m_attrs.end(), [code](uint32_t s) { return AttrSlotCode(s) == code; });
  if (it == m_attrs.end()) return;
  m_attrs.erase(it);
  Changed();
}

void TWPTextStyle::DeleteAttrRange(int first, int last) {
  const size_t before = m_attrs.size();
  m_attrs.erase(std::remove_if(m_attrs.begin(), m_attrs.end(),
                               [first, last](uint32_t s) {
                                 const int code = AttrSlotCode(s);
                                 return code >= first && code <= last;
                               }),
                m_attrs.end());
  if (m_attrs.size() != before) Changed();
}

void TWPTextStyle::AssignAttrRange(const TWPTextStyle& source, int first, int last) {
  if (first < 1) first = 1;
  std::vector<uint32_t> copied;
  for (uint32_t s : source.m_attrs) {
    const int code = AttrSlotCode(s);
    if (code >= first && code <= last && copied.size() < 256) copied.push_back(s);
  }
  if (&source == this) {
    m_attrs = copied;
  } else {
    m_attrs = std::move(copied);
  }
  Changed();
}

void TWPTextStyle::ClearAttrs() {
  m_attrs.clear();
  if (!m_tabsShared) m_tabs.clear();
  Changed();
}

void TWPTextStyle::CopyTabsFrom(const TWPTextStyle& source) {
  if (m_tabsShared || &source == this) return;
  m_tabs = source.m_tabs;
  Changed();
}

void TWPTextStyle::Changed() {
  m_flags |= kHashOutOfDate;
  AttrsChanged();
}

}  // namespace zant
