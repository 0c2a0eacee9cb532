// Document variables: items, lookups of text and binary variables, and the clearing rules.
#include "WPVariables.h"

#include <cstring>

#include "WPRTFProps.h"

namespace zant {

namespace {

// Keeps a document's variables in one ordered list, where an item is found by its mode and its
// name without regard to case. Setting, appending and loading all look the item up first and add
// one only when none matches, so a text and a binary variable may share a name. Loading from a
// file also respects the item's options, and so does clearing the document. Binary values sit in a
// memory stream with one position shared by reading and writing.
constexpr std::string_view kInfoNames[] = {"Title",     "Subject", "Author",  "Keywords", "Operator", "DocComm",
                                           "Generator", "Manager", "Company", "Category", "HLinkBase"};

}  // namespace

void TWPVariableBytes::Write(const void* data, size_t count) {
  // Leaves early so that a null data pointer with count 0 never reaches memcpy.
  if (count == 0) return;
  // Grows only when the write passes the end: 4 bytes at position 2 of a 5-byte stream overwrite
  // three and extend it to 6.
  if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
  std::memcpy(m_bytes.data() + m_position, data, count);
  m_position += count;
}

size_t TWPVariableBytes::Read(void* data, size_t count) {
  // The subtraction is unsigned, so the position must not lie beyond the end. A request for more
  // than is left is cut down, and the return value tells how much was copied.
  const size_t available = m_bytes.size() - m_position;
  if (count > available) count = available;
  if (count > 0) std::memcpy(data, m_bytes.data() + m_position, count);
  m_position += count;
  return count;
}

bool IsInfoVariableName(std::string_view name) {
  for (std::string_view info : kInfoNames) {
    if (SameTextIgnoreCase(info, name)) return true;
  }
  return false;
}

void TWPRTFExtraDataItem::ClearItem() {
  m_text.clear();
  m_data.Clear();
}

void TWPRTFExtraDataItem::Assign(const TWPRTFExtraDataItem& source) {
  // Without this check, clearing m_data below would empty the source before its bytes are copied.
  if (&source == this) return;
  m_name = source.m_name;
  m_text = source.m_text;
  m_mode = source.m_mode;
  m_options = source.m_options;
  m_subType = source.m_subType;
  m_data.Clear();
  if (m_mode == wpxBinaryVariable) {
    m_data.Write(source.m_data.Bytes().data(), source.m_data.Size());
    // Writing leaves the position at the end; the copy is rewound so that a reader starts at the
    // first byte.
    m_data.SetPosition(0);
  }
}

bool TWPRTFExtraDataItem::IsInfoName() const { return IsInfoVariableName(m_name); }

std::string TWPRTFExtraDataItem::DisplayName() const {
  if (m_mode == wpxTextVariable && !m_text.empty()) return m_name + "= \"" + m_text + "\"";
  if (m_mode == wpxBinaryVariable && m_data.Size() > 0) {
    return m_name + " (" + std::to_string(m_data.Size()) + " Bytes)";
  }
  return m_name + " <empty>";
}

TWPRTFExtraDataItem* TWPRTFExtraDataCollection::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return m_items[static_cast<size_t>(index)].get();
}

TWPRTFExtraDataItem* TWPRTFExtraDataCollection::Add() {
  m_items.push_back(std::make_unique<TWPRTFExtraDataItem>());
  // The list holds pointers to the items, so this one stays valid while the list grows, until the
  // item itself is deleted.
  return m_items.back().get();
}

void TWPRTFExtraDataCollection::Delete(int index) {
  if (index >= 0 && index < Count()) m_items.erase(m_items.begin() + index);
}

TWPRTFExtraDataItem* TWPRTFExtraDataCollection::FindVariable(std::string_view name, TWPRTFExtraDataMode mode) const {
  for (const auto& item : m_items) {
    if (item->Mode() == mode && SameTextIgnoreCase(item->Name(), name)) return item.get();
  }
  return nullptr;
}

std::string TWPRTFExtraDataCollection::GetVariable(std::string_view name) const {
  const TWPRTFExtraDataItem* item = FindVariable(name, wpxTextVariable);
  return item ? item->Text() : std::string();
}

void TWPRTFExtraDataCollection::SetVariable(std::string_view name, std::string_view text) {
  if (TWPRTFExtraDataItem* item = FindVariable(name, wpxTextVariable)) {
    item->SetText(std::string(text));
    return;
  }
  // Empty text creates no item, though it does empty an existing one above without removing it.
  if (text.empty()) return;
  TWPRTFExtraDataItem* item = Add();
  item->SetOptions(kDefaultExtraDataOptions);
  item->SetName(std::string(name));
  item->SetText(std::string(text));
}

void TWPRTFExtraDataCollection::AppendVariable(std::string_view name, std::string_view text, bool append) {
  if (TWPRTFExtraDataItem* item = FindVariable(name, wpxTextVariable)) {
    item->SetText(append ? item->Text() + std::string(text) : std::string(text));
    return;
  }
  // Unlike SetVariable, this adds the item even for empty text.
  TWPRTFExtraDataItem* item = Add();
  item->SetName(std::string(name));
  item->SetText(std::string(text));
}

TWPRTFExtraDataItem* TWPRTFExtraDataCollection::DataVariable(std::string_view name) {
  if (TWPRTFExtraDataItem* item = FindVariable(name, wpxBinaryVariable)) return item;
  TWPRTFExtraDataItem* item = Add();
  item->SetName(std::string(name));
  // New items start as text; without the binary mode the next lookup would miss this one and add a
  // duplicate.
  item->SetMode(wpxBinaryVariable);
  return item;
}

void TWPRTFExtraDataCollection::Assign(const TWPRTFExtraDataCollection& other) {
  if (&other == this) return;
  m_items.clear();
  for (const auto& source : other.m_items) Add()->Assign(*source);
}

TWPRTFExtraDataItem* TWPRTFExtraDataCollection::LoadTextVariable(std::string_view name, std::string_view text,
                                                                 int propertyType, bool mayAdd) {
  TWPRTFExtraDataItem* item = FindVariable(name, wpxTextVariable);
  if (item != nullptr) {
    // Variables the application set keep their value unless they allow loading.
    if (!item->HasOption(wpxLoadFromRTF)) return nullptr;
  } else {
    if (!mayAdd) return nullptr;
    item = Add();
    item->SetName(std::string(name));
  }
  item->SetText(std::string(text));
  item->SetMode(wpxTextVariable);
  // Adds the save bit and leaves the others alone, so an item with only wpxLoadFromRTF (2) ends
  // with 3.
  item->SetOptions(item->Options() | wpxSaveToRTF);
  switch (propertyType) {
    case 3: item->SetSubType(wpxNumber); break;
    case 11: item->SetSubType(wpxBoolean); break;
    case 30: item->SetSubType(wpxString); break;
    case 64: item->SetSubType(wpxDate); break;
    default: item->SetSubType(wpxDefault); break;
  }
  return item;
}

TWPRTFExtraDataItem* TWPRTFExtraDataCollection::LoadDataVariable(std::string_view name, const void* data, size_t size) {
  TWPRTFExtraDataItem* item = FindVariable(name, wpxBinaryVariable);
  if (item != nullptr && !item->HasOption(wpxLoadFromRTF)) return nullptr;
  if (item == nullptr) item = DataVariable(name);
  // Clearing first keeps the tail of a longer old block from surviving behind a shorter new one.
  item->Data().Clear();
  item->Data().Write(data, size);
  item->Data().SetPosition(0);
  return item;
}

void TWPRTFExtraDataCollection::ClearForDocument() {
  if (m_locked) return;
  // Going backwards, an erase shifts only items already visited. wpxDoNotClear is tested first and
  // so wins when both protecting options are set.
  for (int i = Count() - 1; i >= 0; --i) {
    TWPRTFExtraDataItem& item = *m_items[static_cast<size_t>(i)];
    if (item.HasOption(wpxDoNotClear)) continue;
    if (item.HasOption(wpxDoNotRemoveOnClear)) {
      item.ClearItem();
    } else {
      Delete(i);
    }
  }
}

}  // namespace zant
