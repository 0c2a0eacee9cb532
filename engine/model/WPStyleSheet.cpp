// Style elements and the style sheet: lookup orders, based-on checks, import, deletion and the sheet text.
#include "WPStyleSheet.h"

#include <algorithm>
#include <map>

#include "WPDocument.h"
#include "WPParagraph.h"
#include "WPRTFProps.h"

namespace zant {

namespace {

// Only the ASCII letters A to Z change; other bytes, such as those of UTF-8 characters, pass
// through, and the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------- TWPRTFStyleElement

TWPRTFStyleElement::TWPRTFStyleElement(TWPRTFStyleCollection* collection, int id)
    : m_collection(collection), m_id(id), m_textStyle(collection->Props()) {
  // The text style points back to its element, so an element must keep its address. The collection
  // holds its elements through unique_ptr, so growth of the list does not move them.
  m_textStyle.Extra().Element = this;
}

// Remembered failed lookups are kept per usedBy mask, so a changed mask can turn one into a hit
// and the memory has to go.
void TWPRTFStyleElement::SetUsedBy(uint32_t usedBy) {
  m_usedBy = usedBy;
  m_collection->Invalidate();
}

bool TWPRTFStyleElement::IsDefault() const { return m_collection->DefaultStyleID() == m_id; }

// Switching off acts only on the element that is the default now; on another element it leaves the
// sheet's default alone. An id of -1 stands for no default.
void TWPRTFStyleElement::SetIsDefault(bool isDefault) {
  if (isDefault) {
    m_collection->SetDefaultStyleID(m_id);
  } else if (IsDefault()) {
    m_collection->SetDefaultStyleID(-1);
  }
}

// Splits the name at its first blank into the two keys FindStyle compares: "H1 Note" gives lookup
// name "h1" and class "NOTE", while "p.Note" has no blank and gives "p.note" with an empty class.
// The text style keeps the full name as written.
void TWPRTFStyleElement::SetName(std::string_view name) {
  const std::string full(name);
  const size_t blank = full.find(' ');
  if (blank == std::string::npos) {
    m_lookupName = Lower(full);
    m_className.clear();
  } else {
    m_lookupName = Lower(full.substr(0, blank));
    m_className = Upper(TrimBlanks(full.substr(blank + 1)));
  }
  m_textStyle.SetStyleText(full);
  m_collection->Invalidate();
}

// Copies everything but the element's own id. With sameIndices the attribute slots are taken over
// as they stand, so their indices must mean the same on both sides; otherwise AssignAttrs
// transfers the attributes.
void TWPRTFStyleElement::AssignFrom(const TWPRTFStyleElement& source, bool sameIndices) {
  if (&source == this) return;
  SetName(source.Name());
  if (sameIndices) {
    m_textStyle.CopySlots(source.m_textStyle, true);
    m_textStyle.Changed();
  } else {
    m_textStyle.AssignAttrs(source.m_textStyle);
  }
  m_locked = source.m_locked;
  m_used = source.m_used;
  m_usedBy = source.m_usedBy;
  m_kind = source.m_kind;
  m_group = source.m_group;
  m_level = source.m_level;
  // The base is a number of the source's sheet. It is copied only within one sheet or into a copy
  // that keeps the ids, as elsewhere it could name another style.
  if (sameIndices || source.m_collection == m_collection) m_textStyle.SetStyleID(source.m_textStyle.StyleID());
}

// ---------------------------------------------------------------- TWPRTFStyleCollection

TWPRTFStyleCollection::TWPRTFStyleCollection(TWPRTFProps* props) : m_props(props) {}

TWPRTFStyleCollection::~TWPRTFStyleCollection() = default;

std::unique_ptr<TWPRTFStyleElement> TWPRTFStyleCollection::NewElement(int id) {
  return std::make_unique<TWPRTFStyleElement>(this, id);
}

TWPRTFStyleElement* TWPRTFStyleCollection::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return m_items[static_cast<size_t>(index)].get();
}

// Has to follow each change of names, usedBy masks or positions, because both the remembered
// misses and the last index found depend on them. It does not touch m_lastElement, which RemoveAt
// and Clear look after.
void TWPRTFStyleCollection::Invalidate() {
  m_missing.clear();
  m_lastId = 0;
  m_lastIndex = -1;
}

void TWPRTFStyleCollection::SetMissingLookupMemory(bool on) {
  m_missingMemoryOn = on;
  m_missing.clear();
}

TWPRTFStyleElement* TWPRTFStyleCollection::AddStyle(std::string_view name, uint32_t usedBy, int fixedId) {
  // Every creation advances the counter, also one with a fixed id.
  ++m_nextId;
  int id = fixedId;
  // Id 0 means no style, so it asks for a fresh id, as does a fixed id already taken. With the
  // counter at 4, a free fixed id 9 is used and the counter becomes 5; when the counter later
  // reaches 9, the loop moves it on to 10.
  if (id == 0 || IndexOfId(id) >= 0) {
    while (IndexOfId(m_nextId) >= 0) ++m_nextId;
    id = m_nextId;
  }
  m_items.push_back(NewElement(id));
  TWPRTFStyleElement* element = m_items.back().get();
  element->SetUsedBy(usedBy);
  element->SetName(TrimBlanks(name));
  m_lastElement = element;
  Invalidate();
  return element;
}

TWPRTFStyleElement* TWPRTFStyleCollection::FindOrAddStyle(std::string_view name, uint32_t usedBy) {
  const std::string trimmed = TrimBlanks(name);
  TWPRTFStyleElement* element = FindStyle(trimmed, {}, usedBy);
  if (element == nullptr) element = AddStyle(trimmed, usedBy);
  m_lastElement = element;
  return element;
}

// A name with a blank is compared whole and className is ignored. For a single word,
// FindStyle("P", "Note") tries the lookup names "note.p", "p.note" and then "p", where an element
// "p NOTE" wins over a plain "p". An element must share a bit with usedBy, so a mask of 0 finds
// nothing.
TWPRTFStyleElement* TWPRTFStyleCollection::FindStyle(std::string_view name, std::string_view className,
                                                     uint32_t usedBy) {
  // The mask belongs to the key because a name missing for one group of users may exist for
  // another.
  const std::string key = std::string(name) + "&" + std::string(className);
  if (m_missingMemoryOn && m_missing.count({key, usedBy}) != 0) return nullptr;
  auto usable = [usedBy](const TWPRTFStyleElement& e) { return (e.UsedBy() & usedBy) != 0; };
  TWPRTFStyleElement* found = nullptr;
  if (name.find(' ') != std::string_view::npos) {
    for (const auto& e : m_items) {
      if (usable(*e) && SameTextIgnoreCase(e->Name(), name)) {
        found = e.get();
        break;
      }
    }
  } else {
    std::string bare(name);
    if (!bare.empty() && bare[0] == '.') bare.erase(0, 1);
    bare = Lower(bare);
    const std::string cls = Lower(className);
    // An element whose class equals the given class wins; one without class is the fallback.
    auto pick = [&](const std::string& lookup) -> TWPRTFStyleElement* {
      TWPRTFStyleElement* fallback = nullptr;
      for (const auto& e : m_items) {
        if (!usable(*e) || e->LookupName() != lookup) continue;
        // With no class asked for, this matches only elements without a class, so a search for "p"
        // never returns "p NOTE".
        if (SameTextIgnoreCase(e->ClassName(), cls)) return e.get();
        if (fallback == nullptr && e->ClassName().empty()) fallback = e.get();
      }
      return fallback;
    };
    if (!cls.empty()) {
      found = pick(cls + "." + bare);
      if (found == nullptr) found = pick(bare + "." + cls);
    }
    if (found == nullptr && !bare.empty()) found = pick(bare);
  }
  // A miss leaves m_lastElement at the element found or added before.
  if (found != nullptr) {
    m_lastElement = found;
  } else if (m_missingMemoryOn) {
    m_missing.insert({key, usedBy});
  }
  return found;
}

int TWPRTFStyleCollection::IndexOfId(int id) {
  // The remembered position is checked against the element's real id, so an outdated one only
  // costs a scan.
  if (m_lastIndex >= 0 && m_lastIndex < Count() && m_lastId == id && m_items[m_lastIndex]->ID() == id) {
    return m_lastIndex;
  }
  for (int i = 0; i < Count(); ++i) {
    if (m_items[static_cast<size_t>(i)]->ID() == id) {
      m_lastId = id;
      m_lastIndex = i;
      return i;
    }
  }
  return -1;
}

TWPRTFStyleElement* TWPRTFStyleCollection::StyleElementById(int id) {
  if (id == 0) return nullptr;
  const int index = IndexOfId(id);
  return index >= 0 ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

TWPTextStyle* TWPRTFStyleCollection::StyleById(int id) {
  TWPRTFStyleElement* element = StyleElementById(id);
  return element ? &element->TextStyle() : nullptr;
}

std::string TWPRTFStyleCollection::StyleName(int id) {
  TWPRTFStyleElement* element = StyleElementById(id);
  return element ? element->Name() : std::string();
}

// Unlike FindStyle, this compares whole names and ignores usedBy. The first of several equal names
// wins, and 0 means none.
int TWPRTFStyleCollection::StyleIdByName(std::string_view name) const {
  const std::string trimmed = TrimBlanks(name);
  if (trimmed.empty()) return 0;
  for (const auto& e : m_items) {
    if (SameTextIgnoreCase(e->Name(), trimmed)) return e->ID();
  }
  return 0;
}

int TWPRTFStyleCollection::StyleIdOf(const TWPTextStyle* textStyle) const {
  if (textStyle == nullptr) return 0;
  for (const auto& e : m_items) {
    if (&e->TextStyle() == textStyle) return e->ID();
  }
  return 0;
}

// Returns 0 when the base is usable, 1 when the id is unknown and 2 for a cycle. If style 3 is
// based on 2 and 2 on 1, proposing 3 as the base of 1 walks 3, 2, 1 and returns 2.
int TWPRTFStyleCollection::CheckBaseStyle(const TWPTextStyle* style, int id) {
  if (id == 0) return 0;
  TWPRTFStyleElement* base = StyleElementById(id);
  if (base == nullptr) return 1;
  // Walk up from the proposed base; meeting the style itself means a cycle.
  const TWPRTFStyleElement* current = base;
  // The step limit ends the walk when the chain runs into an older loop that does not contain the
  // style.
  for (int steps = 0; current != nullptr && steps <= Count(); ++steps) {
    if (&current->TextStyle() == style) return 2;
    const int next = current->TextStyle().StyleID();
    if (next == 0 || next == current->ID()) break;
    current = StyleElementById(next);
  }
  return 0;
}

// An unusable base is stored as 0, and the id actually stored is returned, so callers can tell a
// refusal from success.
int TWPRTFStyleCollection::SetBasedOn(TWPRTFStyleElement& element, int id) {
  if (CheckBaseStyle(&element.TextStyle(), id) != 0) id = 0;
  element.TextStyle().SetStyleID(id);
  return id;
}

// The index must be valid. The last element and the default id are compared before the erase,
// which destroys the element.
void TWPRTFStyleCollection::RemoveAt(int index) {
  if (m_items[static_cast<size_t>(index)].get() == m_lastElement) m_lastElement = nullptr;
  if (m_items[static_cast<size_t>(index)]->ID() == m_defaultId) m_defaultId = -1;
  m_items.erase(m_items.begin() + index);
  Invalidate();
}

void TWPRTFStyleCollection::DeleteStyle(int id) {
  const int index = IndexOfId(id);
  if (index >= 0) RemoveAt(index);
}

void TWPRTFStyleCollection::DeleteStyles(uint32_t usedBy) {
  // Runs backwards because RemoveAt shifts the later elements down.
  for (int i = Count() - 1; i >= 0; --i) {
    const TWPRTFStyleElement& e = *m_items[static_cast<size_t>(i)];
    if (e.Locked() & wpClearDoesNotDelete) continue;
    // "All documents" also takes elements that no document claims.
    if ((e.UsedBy() & usedBy) != 0 || usedBy == kAllDocuments) RemoveAt(i);
  }
}

// Takes locked elements too. The id counter is not reset, so it goes on from where it was.
void TWPRTFStyleCollection::Clear() {
  m_items.clear();
  m_lastElement = nullptr;
  m_defaultId = -1;
  Invalidate();
}

// Styles are matched by name: one that exists here stays as it is and serves as the base for the
// next in the chain. For "Note" on "Body" on "Base", the chain is collected in that order and
// imported as "Base", "Body", "Note".
int TWPRTFStyleCollection::ImportStyle(const TWPRTFStyleElement& element, uint32_t usedBy) {
  // The chain up to its root; an element met twice (a cycle in the other sheet) ends it.
  std::vector<const TWPRTFStyleElement*> chain;
  const TWPRTFStyleElement* e = &element;
  while (e != nullptr && std::find(chain.begin(), chain.end(), e) == chain.end()) {
    chain.push_back(e);
    const int baseId = e->BasedOn();
    e = (baseId != 0 && baseId != e->ID()) ? e->Collection()->StyleElementById(baseId) : nullptr;
  }
  // Import from the root of the chain down, so each base exists before its users.
  int baseId = 0;
  int id = 0;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TWPRTFStyleElement& source = **it;
    id = StyleIdByName(source.Name());
    if (id == 0 || source.Name().empty()) {
      TWPRTFStyleElement* created = AddStyle(source.Name(), usedBy);
      created->TextStyle().AssignAttrs(source.TextStyle());
      created->SetLocked(source.Locked());
      created->SetKind(source.Kind());
      created->SetGroup(source.Group());
      created->SetLevel(source.Level());
      // The base id comes from the previous round and belongs to this sheet; the source's own
      // number counts only in its sheet.
      SetBasedOn(*created, baseId);
      id = created->ID();
    }
    if (source.IsDefault()) m_defaultId = id;
    baseId = id;
  }
  return id;
}

// A style may name a base that appears later in the text, so this runs once all lines are read. A
// name still unknown, or refused as a cycle, stays stored for a later call.
void TWPRTFStyleCollection::ResolvePendingBaseNames() {
  for (const auto& e : m_items) {
    TWPTextStyle& style = e->TextStyle();
    int index = 0;
    if (style.StyleID() != 0 || !style.HasAttr(WPAT_BasedOnStyleName, index)) continue;
    const int id = StyleIdByName(m_props->StringAt(index));
    if (id != 0 && SetBasedOn(*e, id) != 0) style.DeleteAttr(WPAT_BasedOnStyleName);
  }
}

std::string TWPRTFStyleCollection::GetWPCSS() const {
  std::string out;
  for (const auto& e : m_items) {
    // A line without a name would be skipped by SetWPCSS, so such elements are left out.
    if (e->Name().empty()) continue;
    if (!out.empty()) out += "\r\n";
    out += e->Name() + "=";
    if (e->IsDefault()) out += "Default:1;";
    if (e->Locked() & wpClearDoesNotDelete) out += "NoClear:1;";
    if (e->Locked() & wpLoadDoesNotOverride) out += "NoOverride:1;";
    // Names are written by the line itself, so the text style's own name is left out.
    const std::string attrs = e->TextStyle().AttrsToText(true, true, false, true, false);
    out += attrs;
  }
  return out;
}

void TWPRTFStyleCollection::SetWPCSS(std::string_view text, bool merge, uint32_t usedBy) {
  if (m_props == nullptr || &m_props->ParStyles() != this) {
    throw EWPEngineError("SetWPCSS may only be used with \"ParStyles\"");
  }
  // Paragraphs hold ids, which mean nothing after Clear, so the old names are noted first.
  std::map<int, std::string> oldNames;
  if (!merge) {
    for (const auto& e : m_items) oldNames[e->ID()] = e->Name();
    Clear();
  }
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    // The empty piece between CR and LF ends up here, as do blank lines. An empty text ends the
    // loop at once, which leaves an empty sheet when not merging.
    if (equals == std::string_view::npos) {
      if (end >= text.size()) break;
      continue;
    }
    const std::string name = TrimBlanks(line.substr(0, equals));
    if (name.empty()) continue;
    TWPRTFStyleElement* element = nullptr;
    if (merge) {
      element = StyleElementById(StyleIdByName(name));
      if (element != nullptr) element->SetUsedBy(element->UsedBy() | usedBy);
    }
    if (element == nullptr) element = AddStyle(name, usedBy);
    // ResolvePendingBaseNames skips styles that have a base, so an old one must go for the line's
    // base name to count.
    element->TextStyle().SetStyleID(0);
    element->TextStyle().AttrsFromText(line.substr(equals + 1), false, false);
    // Matching ignores case, so on a merge the element also takes the spelling of the line.
    element->SetName(name);
    if (end >= text.size()) break;
  }
  ResolvePendingBaseNames();
  if (!merge) {
    // Paragraphs keep their style by name; a name that is gone leaves them without style.
    for (TWPRTFDataCollection* document : m_props->RegisteredDocuments()) {
      for (int b = 0; b < document->BlockCount(); ++b) {
        for (TParagraph* p = document->BlockAt(b)->FirstPar(); p != nullptr; p = p->NextInDocument()) {
          if (p->StyleID() == 0) continue;
          // If old id 4 was "Note" and the new "Note" has id 9, the paragraph moves from 4 to 9.
          auto it = oldNames.find(p->StyleID());
          p->SetStyleID(it == oldNames.end() ? 0 : StyleIdByName(it->second));
        }
      }
    }
  }
  m_props->NotifyAllDocuments();
}

void TWPRTFStyleCollection::AssignFrom(const TWPRTFStyleCollection& other) {
  if (&other == this) return;
  Clear();
  for (const auto& source : other.m_items) {
    // The elements are created with the source's ids, not through AddStyle, so base numbers and
    // the default id copied below stay valid.
    m_items.push_back(NewElement(source->ID()));
    m_items.back()->AssignFrom(*source, true);
  }
  m_nextId = other.m_nextId;
  m_defaultId = other.m_defaultId;
  Invalidate();
}

}  // namespace zant
