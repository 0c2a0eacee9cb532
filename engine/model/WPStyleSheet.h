// The paragraph style sheet of a table set: named style elements with based-on chains, lookup and text form.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "WPTextStyle.h"

namespace zant {

class TWPRTFProps;

// Lock bits of a style element.
enum TWPStyleLock : uint8_t {
  wpClearDoesNotDelete = 1,
  wpLoadDoesNotOverride = 2,
  wpAlwaysSaveInWPT = 4,
};

// Every document slot of a table set.
constexpr uint32_t kAllDocuments = 0xFFFFFFFF;

// One named style; owns its text style (slots, tabs, name and based-on id).
class TWPRTFStyleElement {
 public:
  TWPRTFStyleElement(TWPRTFStyleCollection* collection, int id);
  virtual ~TWPRTFStyleElement() = default;
  TWPRTFStyleElement(const TWPRTFStyleElement&) = delete;
  TWPRTFStyleElement& operator=(const TWPRTFStyleElement&) = delete;

  int ID() const { return m_id; }
  TWPRTFStyleCollection* Collection() const { return m_collection; }
  TWPTextStyle& TextStyle() { return m_textStyle; }
  const TWPTextStyle& TextStyle() const { return m_textStyle; }

  uint8_t Locked() const { return m_locked; }
  void SetLocked(uint8_t locked) { m_locked = locked; }
  bool Used() const { return m_used; }
  void SetUsed(bool used) { m_used = used; }
  uint32_t UsedBy() const { return m_usedBy; }
  void SetUsedBy(uint32_t usedBy);
  bool IsDefault() const;
  void SetIsDefault(bool isDefault);

  // The full name; setting it splits it at the first blank into lookup (tag) name and class name.
  const std::string& Name() const { return m_textStyle.StyleText(); }
  void SetName(std::string_view name);
  const std::string& LookupName() const { return m_lookupName; }
  const std::string& ClassName() const { return m_className; }
  std::string NextStyleName() const { return m_textStyle.NextStyleName(); }
  void SetNextStyleName(std::string_view name) { m_textStyle.SetNextStyleName(name); }
  // The based-on style id (kept in the text style).
  int BasedOn() const { return m_textStyle.StyleID(); }

  // 0 paragraph style, 1 numbering style.
  int Kind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  int Group() const { return m_group; }
  void SetGroup(int group) { m_group = group; }
  int Level() const { return m_level; }
  void SetLevel(int level) { m_level = level; }

  // Copies everything but the id; unless the two sheets' tables index alike, slots go through the text form.
  void AssignFrom(const TWPRTFStyleElement& source, bool sameIndices);

 private:
  TWPRTFStyleCollection* m_collection;
  int m_id;
  TWPTextStyle m_textStyle;
  uint8_t m_locked = 0;
  bool m_used = false;
  uint32_t m_usedBy = 0;
  int m_kind = 0;
  int m_group = 0;
  int m_level = 0;
  std::string m_lookupName;
  std::string m_className;
};

class TWPRTFStyleCollection {
 public:
  static constexpr int kFirstIdCounter = 100;
  static constexpr int kMaxStyleChain = 10;

  explicit TWPRTFStyleCollection(TWPRTFProps* props);
  virtual ~TWPRTFStyleCollection();
  TWPRTFStyleCollection(const TWPRTFStyleCollection&) = delete;
  TWPRTFStyleCollection& operator=(const TWPRTFStyleCollection&) = delete;

  TWPRTFProps* Props() const { return m_props; }
  int Count() const { return static_cast<int>(m_items.size()); }
  TWPRTFStyleElement* Items(int index) const;
  int NextIdCounter() const { return m_nextId; }

  // Creates an element with the next id (or a given id, which must be free) and adds it.
  TWPRTFStyleElement* AddStyle(std::string_view name, uint32_t usedBy, int fixedId = 0);
  TWPRTFStyleElement* FindOrAddStyle(std::string_view name, uint32_t usedBy);
  TWPRTFStyleElement* FindStyle(std::string_view name, std::string_view className, uint32_t usedBy);
  TWPRTFStyleElement* LastElement() const { return m_lastElement; }

  // Remembering lookups that found nothing; any change to the sheet forgets them.
  bool MissingLookupMemory() const { return m_missingMemoryOn; }
  void SetMissingLookupMemory(bool on);
  int MissingLookupCount() const { return static_cast<int>(m_missing.size()); }

  TWPTextStyle* StyleById(int id);
  TWPRTFStyleElement* StyleElementById(int id);
  std::string StyleName(int id);
  int StyleIdByName(std::string_view name) const;
  int StyleIdOf(const TWPTextStyle* textStyle) const;

  int DefaultStyleID() const { return m_defaultId; }
  void SetDefaultStyleID(int id) { m_defaultId = id; }

  int ImportStyle(const TWPRTFStyleElement& element, uint32_t usedBy = kAllDocuments);
  void DeleteStyles(uint32_t usedBy);
  void DeleteStyle(int id);
  // Removes every element, locked ones included.
  void Clear();
  // 0 acceptable, 1 the id does not exist, 2 the style would become its own ancestor.
  int CheckBaseStyle(const TWPTextStyle* style, int id);
  // Sets the based-on style of an element unless that would make a cycle (then 0); returns the id set.
  int SetBasedOn(TWPRTFStyleElement& element, int id);

  std::string GetWPCSS() const;
  void SetWPCSS(std::string_view text, bool merge, uint32_t usedBy);

  // Copies all elements with their ids from a sheet whose tables index the same fonts, colours, strings.
  void AssignFrom(const TWPRTFStyleCollection& other);
  // Tells the sheet that element names or usage changed, so remembered misses are stale.
  void Invalidate();

 protected:
  virtual std::unique_ptr<TWPRTFStyleElement> NewElement(int id);
  void RemoveAt(int index);
  // Resolves based-on names (code 182) left by reading texts before their base existed.
  void ResolvePendingBaseNames();

  std::vector<std::unique_ptr<TWPRTFStyleElement>> m_items;
  int m_nextId = kFirstIdCounter;

 private:
  int IndexOfId(int id);

  TWPRTFProps* m_props;
  int m_lastId = 0;
  int m_lastIndex = -1;
  int m_defaultId = -1;
  TWPRTFStyleElement* m_lastElement = nullptr;
  bool m_missingMemoryOn = false;
  std::set<std::pair<std::string, uint32_t>> m_missing;
};

}  // namespace zant
