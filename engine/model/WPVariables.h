// Document variables: named text values and binary blocks kept with a document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WPStreams.h"

namespace zant {

enum TWPRTFExtraSubType : uint8_t { wpxDefault = 0, wpxString = 1, wpxNumber = 2, wpxBoolean = 3, wpxDate = 4 };

// Option bits of a variable.
enum TWPRTFExtraDataOption : uint8_t {
  wpxSaveToRTF = 1 << 0,
  wpxLoadFromRTF = 1 << 1,
  wpxDoNotClear = 1 << 2,
  wpxDoNotRemoveOnClear = 1 << 3,
  wpxInvisible = 1 << 4,
  wpxDocVariable = 1 << 5,  // a document variable of the file ("docvar"), written back as one
};
constexpr uint8_t kDefaultExtraDataOptions = wpxSaveToRTF | wpxLoadFromRTF;

// Kinds of variables: the two live in one list but are looked up separately.
enum TWPRTFExtraDataMode : uint8_t { wpxTextVariable = 0, wpxBinaryVariable = 1 };

class TWPRTFExtraDataItem {
 public:
  TWPRTFExtraDataItem() = default;

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::string& Text() const { return m_text; }
  void SetText(std::string text) { m_text = std::move(text); }
  TWPRTFExtraDataMode Mode() const { return m_mode; }
  void SetMode(TWPRTFExtraDataMode mode) { m_mode = mode; }
  TWPRTFExtraSubType SubType() const { return m_subType; }
  void SetSubType(TWPRTFExtraSubType subType) { m_subType = subType; }
  uint8_t Options() const { return m_options; }
  void SetOptions(uint8_t options) { m_options = options; }
  bool HasOption(TWPRTFExtraDataOption option) const { return (m_options & option) != 0; }
  TWPMemoryStream& Data() { return m_data; }
  const TWPMemoryStream& Data() const { return m_data; }

  // Empties text and data; name, mode, sub-type and options stay.
  void ClearItem();
  // Copies name, text, mode, options and sub-type, and the data of a binary variable.
  void Assign(const TWPRTFExtraDataItem& source);
  bool IsInfoName() const;
  // What a list editor shows for the item.
  std::string DisplayName() const;

 private:
  std::string m_name;
  std::string m_text;
  TWPRTFExtraDataMode m_mode = wpxTextVariable;
  TWPRTFExtraSubType m_subType = wpxDefault;
  uint8_t m_options = kDefaultExtraDataOptions;
  TWPMemoryStream m_data;
};

// The document information names ("Title", "Subject", ...), compared without regard to case.
bool IsInfoVariableName(std::string_view name);

class TWPRTFExtraDataCollection {
 public:
  TWPRTFExtraDataCollection() = default;
  TWPRTFExtraDataCollection(const TWPRTFExtraDataCollection&) = delete;
  TWPRTFExtraDataCollection& operator=(const TWPRTFExtraDataCollection&) = delete;

  int Count() const { return static_cast<int>(m_items.size()); }
  TWPRTFExtraDataItem* Items(int index) const;
  TWPRTFExtraDataItem* Add();
  void Delete(int index);
  void Clear() { m_items.clear(); }

  bool Locked() const { return m_locked; }
  void SetLocked(bool locked) { m_locked = locked; }

  TWPRTFExtraDataItem* FindVariable(std::string_view name, TWPRTFExtraDataMode mode) const;
  std::string GetVariable(std::string_view name) const;
  void SetVariable(std::string_view name, std::string_view text);
  void AppendVariable(std::string_view name, std::string_view text, bool append);
  TWPRTFExtraDataItem* DataVariable(std::string_view name);
  void Assign(const TWPRTFExtraDataCollection& other);

  // Reading a text variable from a file: an existing text variable is replaced only when it allows loading;
  // a missing one is added unless mayAdd is false. The item gets mode text and wpxSaveToRTF; its sub-type
  // follows the file's property type (3 number, 11 boolean, 30 string, 64 date). Returns the item or null.
  TWPRTFExtraDataItem* LoadTextVariable(std::string_view name, std::string_view text, int propertyType, bool mayAdd);
  // Reading a binary variable: the bytes replace those of the binary variable of that name (when it allows
  // loading, else nothing changes), the stream position returns to 0. Returns the item or null.
  TWPRTFExtraDataItem* LoadDataVariable(std::string_view name, const void* data, size_t size);

  // What clearing a document with its tables does: from the last item to the first, items marked
  // "do not clear" stay, items marked "do not remove" are emptied, all others go. Nothing while locked.
  void ClearForDocument();

 private:
  std::vector<std::unique_ptr<TWPRTFExtraDataItem>> m_items;
  bool m_locked = false;
};

}  // namespace zant
