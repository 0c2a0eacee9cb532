// Attribute tables: the character attribute cache, font, colour and string tables, document slots.
#include "WPRTFProps.h"

#include <algorithm>
#include <atomic>

#include "WPDocument.h"
#include "WPNumberStyles.h"
#include "WPStyleSheet.h"

namespace zant {

namespace {

// Maps fonts, colours, strings and whole sets of character attributes to small integer indices, so
// that equal values share one entry. Lookups search first and add only on a miss; index 0 is the
// first font, black, the empty string or the empty attribute set. Style sheets and cached records
// refer to the other tables by index, so InitTables and Assign replace everything together: they
// carry the styles over, empty the attribute cache and take a new serial number from this counter.
// Documents register for one of a fixed number of slots and are told of changes and of the end of
// the tables.
std::atomic<uint32_t> g_nextPropsSerial{1};

constexpr uint32_t kDefaultColors[16] = {
    0x000000,  // black
    0x0000FF,  // red
    0x008000,  // green
    0xFF0000,  // blue
    0x00FFFF,  // yellow
    0xFF00FF,  // fuchsia
    0x800080,  // purple
    0x000080,  // maroon
    0x00FF00,  // lime
    0xFFFF00,  // aqua
    0x808000,  // teal
    0x800000,  // navy
    0xFFFFFF,  // white
    0xC0C0C0,  // silver
    0x808080,  // gray
    0x000000,  // black, so that an explicit black differs from the default colour
};

// Folds A to Z only. Bytes of multi-byte UTF-8 characters pass through unchanged, so accented
// letters that differ in case do not match.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Set mask in the high half, value hash in the low half: mask 0x0005 with hash 0x1234 gives
// 0x00051234. Different records can share a key, so a hit still needs SameValues.
uint32_t HashKey(const CharAttrRecord& record) {
  return (static_cast<uint32_t>(record.SetMask) << 16) | record.ValueHash;
}

}  // namespace

bool SameTextIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Cuts spaces and control characters at both ends; text made up only of these becomes empty. The
// unsigned casts keep UTF-8 bytes above 0x7F from comparing as negative and being cut off.
std::string TrimBlanks(std::string_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && static_cast<unsigned char>(text[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(start, end - start));
}

// ---------------------------------------------------------------- CharAttrRecord

void CharAttrRecord::Set(int k, int value) {
  if (k < 1 || k > kCharAttrValueCount) throw EWPRangeError("Range check error");
  const uint16_t bit = static_cast<uint16_t>(1u << (k - 1));
  if (value < 0) {
    // An undefined value must hold 0. SameValues and ComputeHash look at the whole array, so a
    // leftover number would split equal records into two cache entries.
    Values[k - 1] = 0;
    SetMask &= static_cast<uint16_t>(~bit);
    return;
  }
  if (value > 0xFFFF) throw EWPRangeError("Range check error");
  Values[k - 1] = static_cast<uint16_t>(value);
  SetMask |= bit;
}

// Covers the values but not SetMask, so a value defined as 0 and an undefined one hash alike;
// HashKey tells them apart by adding the mask.
uint16_t CharAttrRecord::ComputeHash() const {
  // FNV-1a over the sixteen values, folded to 16 bits.
  uint32_t h = 2166136261u;
  for (uint16_t v : Values) {
    h = (h ^ (v & 0xFF)) * 16777619u;
    h = (h ^ (v >> 8)) * 16777619u;
  }
  return static_cast<uint16_t>(h ^ (h >> 16));
}

// ---------------------------------------------------------------- TWPAttrCache

TWPAttrCache::TWPAttrCache() { ClearCache(); }

// Every attribute index handed out before this call, apart from 0, loses its meaning. The count
// restarts at 1 because entry 0 is the empty record.
void TWPAttrCache::ClearCache() {
  m_capacity = kGrowStep;
  m_entries.assign(static_cast<size_t>(m_capacity) + 1, CharAttrRecord{});
  m_count = 1;
  // The remembered hit has to go as well, or the next equal record would get an index into the
  // emptied table.
  m_lastValid = false;
  m_lastIndex = 0;
  m_byHash.clear();
}

// Tries the last hit, then the entries under the same key, and appends only when both fail. The
// returned index carries no mark bits.
uint32_t TWPAttrCache::FindOrAddCharAttr(const CharAttrRecord& record) {
  if (record.SetMask == 0) return 0;
  if (m_lastValid && m_last.SameValues(record)) return m_lastIndex;
  // The copy is needed because the argument may refer into m_entries, which the resize below can
  // move. The hash is filled in here, so callers need not set it.
  CharAttrRecord entry = record;
  entry.ValueHash = entry.ComputeHash();
  auto [first, last] = m_byHash.equal_range(HashKey(entry));
  for (auto it = first; it != last; ++it) {
    if (m_entries[it->second].SameValues(entry)) {
      m_last = m_entries[it->second];
      m_lastIndex = it->second;
      m_lastValid = true;
      return it->second;
    }
  }
  // Grows by a fixed step: with a capacity of 1000 the table is enlarged once m_count reaches
  // 1000. Growth can move the records, so a reference from GetCharAttr must not be held across an
  // add.
  if (m_count + 1 > m_capacity) {
    m_capacity += kGrowStep;
    m_entries.resize(static_cast<size_t>(m_capacity) + 1);
  }
  const uint32_t index = static_cast<uint32_t>(m_count);
  m_entries[index] = entry;
  m_byHash.emplace(HashKey(entry), index);
  ++m_count;
  m_last = entry;
  m_lastIndex = index;
  m_lastValid = true;
  return index;
}

const CharAttrRecord& TWPAttrCache::GetCharAttr(uint32_t index) const {
  // The index may carry mark bits; they are masked off before the lookup. An index past the last
  // entry reads as the empty record rather than failing.
  const uint32_t i = index & kCharAttrIndexMask;
  if (i == 0 || i >= static_cast<uint32_t>(m_count)) return m_entries[0];
  return m_entries[i];
}

// Cached records are shared, so a change works on a copy and yields the index of another record.
// Mark bits of the old index are put back, even when removing the last value leaves record 0.
uint32_t TWPAttrCache::SetCharAttrValue(uint32_t index, int k, int value) {
  CharAttrRecord record = GetCharAttr(index);
  record.Set(k, value);
  return FindOrAddCharAttr(record) | (index & kCharMarkMask);
}

// Values defined in the overlay win and the rest of base stays. The two style words are left out
// of the loop because they combine bit by bit.
CharAttrRecord TWPAttrCache::MergeCharAttr(const CharAttrRecord& base, uint32_t overlayIndex) const {
  const CharAttrRecord& overlay = GetCharAttr(overlayIndex);
  CharAttrRecord result = base;
  for (int k = 1; k <= kCharAttrValueCount; ++k) {
    if (k == WPAT_CharStyleMask || k == WPAT_CharStyleON) continue;
    if (overlay.Has(k)) result.Set(k, overlay.Value(k));
  }
  const bool onDefined = overlay.Has(WPAT_CharStyleON);
  uint16_t mask = overlay.Has(WPAT_CharStyleMask) ? overlay.Value(WPAT_CharStyleMask) : 0;
  // A mask without an ON word switches all its styles on; an ON word without a mask acts as its
  // own mask.
  const uint16_t on = onDefined ? overlay.Value(WPAT_CharStyleON) : 0xFFFF;
  if (onDefined && on > 0 && mask == 0) mask = on;
  if (mask != 0) {
    const uint16_t resultMask = static_cast<uint16_t>(result.Value(WPAT_CharStyleMask) | mask);
    uint16_t resultOn = result.Value(WPAT_CharStyleON);
    // Clears the bits the overlay switches off, then sets those it switches on. With base ON 3
    // (bold, italic) and overlay mask 1, ON 0, the result is 2: bold goes, italic stays.
    resultOn = static_cast<uint16_t>((resultOn & ~(mask & ~on)) | (mask & on));
    result.Set(WPAT_CharStyleMask, resultMask);
    result.Set(WPAT_CharStyleON, resultOn);
  }
  return result;
}

// Narrows the accumulator to what it shares with the record. A removed value never comes back, so
// start from the first record of a range; an empty accumulator stays empty.
void TWPAttrCache::IntersectCharAttr(CharAttrRecord& accumulator, uint32_t index) const {
  const CharAttrRecord& record = GetCharAttr(index);
  for (int k = 1; k <= kCharAttrValueCount; ++k) {
    if (k == WPAT_CharStyleMask || k == WPAT_CharStyleON) continue;
    // Has is compared too, because an undefined value and one defined as 0 both read as 0.
    if (accumulator.Value(k) != record.Value(k) || accumulator.Has(k) != record.Has(k)) {
      accumulator.Set(k, -1);
    }
  }
  uint16_t mask = static_cast<uint16_t>(accumulator.Value(WPAT_CharStyleMask) & record.Value(WPAT_CharStyleMask));
  // Keeps a style bit only where both define it and agree on its state. Mask 3 on both sides with
  // ON 1 and ON 3 leaves mask 1, ON 1: bold is common, italic is mixed. Both words are worked out
  // before either is stored.
  mask &= static_cast<uint16_t>(~(accumulator.Value(WPAT_CharStyleON) ^ record.Value(WPAT_CharStyleON)));
  const uint16_t on = static_cast<uint16_t>(accumulator.Value(WPAT_CharStyleON) & mask);
  if (accumulator.Has(WPAT_CharStyleMask) && record.Has(WPAT_CharStyleMask)) {
    accumulator.Set(WPAT_CharStyleMask, mask);
  } else {
    accumulator.Set(WPAT_CharStyleMask, -1);
  }
  if (accumulator.Has(WPAT_CharStyleON) && record.Has(WPAT_CharStyleON)) {
    accumulator.Set(WPAT_CharStyleON, on);
  } else {
    accumulator.Set(WPAT_CharStyleON, -1);
  }
}

// ---------------------------------------------------------------- TWPRTFProps

TWPRTFProps::TWPRTFProps(std::string_view defaultFontName)
    : m_parStyles(std::make_unique<TWPRTFStyleCollection>(this)),
      m_numberStyles(std::make_unique<TWPRTFNumberStyleCollection>(this)) {
  // Both style sheets must exist by now, since InitTables walks them before it fills any table.
  InitTables(defaultFontName);
}

// The loop walks m_documents itself, so TablesDestroyed must not unregister the document from
// here.
TWPRTFProps::~TWPRTFProps() {
  // Documents still registered lose their link to these tables.
  for (TWPRTFDataCollection* document : m_documents) document->TablesDestroyed(this);
}

void TWPRTFProps::ResetFonts(std::string_view defaultFontName) {
  m_fonts.clear();
  TWPRTFFont font;
  font.Name = defaultFontName.empty() ? std::string("Arial") : std::string(defaultFontName);
  m_fonts.push_back(font);
}

// Both vectors hold one element more than m_colorCount, as indices run from 0 to the count
// inclusive. Slots past the first sixteen are free and hold kNoColor, so the first new colour
// lands at 16.
void TWPRTFProps::ResetColors() {
  m_colorCount = kInitialColorCount;
  m_colors.assign(static_cast<size_t>(m_colorCount) + 1, kNoColor);
  m_colorInUse.assign(static_cast<size_t>(m_colorCount) + 1, 0);
  for (int i = 0; i < 16; ++i) {
    m_colors[i] = kDefaultColors[i];
    m_colorInUse[i] = 1;
  }
}

// Works in a fixed order: save the styles as text and names, empty all tables, then read the
// styles back so that they pick up indices from the new tables.
void TWPRTFProps::InitTables(std::string_view defaultFontName) {
  // Styles that survive (locked ones) refer to fonts, colours and strings by index: keep them by value.
  struct TKept {
    // Points into the sheet, so no style may be added or removed until the restore loop has run.
    TWPTextStyle* Style;
    std::string Attrs, Next, BaseName;
  };
  std::vector<TKept> kept;
  for (TWPRTFStyleCollection* sheet : {m_parStyles.get(), static_cast<TWPRTFStyleCollection*>(m_numberStyles.get())}) {
    for (int i = 0; i < sheet->Count(); ++i) {
      TWPTextStyle& style = sheet->Items(i)->TextStyle();
      kept.push_back({&style, style.AttrsToText(false, true, false, true), style.NextStyleName(),
                      style.GetStringAttr(WPAT_BasedOnStyleName)});
    }
  }
  m_serial = g_nextPropsSerial++;
  ResetFonts(defaultFontName);
  ResetColors();
  m_strings.assign(1, std::string());
  m_cache.ClearCache();
  for (const TKept& k : kept) {
    k.Style->AttrsFromText(k.Attrs, false, false);
    k.Style->SetNextStyleName(k.Next);
    // The name gets a fresh index here; the one the style held before belongs to the old string
    // table.
    if (!k.BaseName.empty()) k.Style->SetAttr(WPAT_BasedOnStyleName, AddString(k.BaseName));
  }
  m_numberStyles->CreateDefaultNumberStyles(false);
}

void TWPRTFProps::SetResolutions(int screen, int printer) {
  if (screen > 0) m_screenRes = screen;
  if (printer > 0) m_printerRes = printer;
}

// Takes over fonts, colours, strings and styles. Registered documents, resolutions and the undo
// document stay those of this object.
void TWPRTFProps::Assign(const TWPRTFProps& other) {
  if (&other == this) return;
  m_fonts = other.m_fonts;
  m_colorCount = other.m_colorCount;
  m_colors.assign(static_cast<size_t>(m_colorCount) + 1, kNoColor);
  m_colorInUse.assign(static_cast<size_t>(m_colorCount) + 1, 0);
  m_colors[0] = kDefaultColors[0];
  m_colorInUse[0] = 1;
  // Free slots are copied along with used ones, so each colour keeps its index.
  for (int i = 1; i <= m_colorCount; ++i) {
    m_colors[i] = other.m_colors[i];
    m_colorInUse[i] = other.m_colorInUse[i];
  }
  m_strings = other.m_strings;
  // Fonts, colours and strings now index alike, so styles copy slot for slot.
  m_numberStyles->AssignFrom(*other.m_numberStyles);
  m_parStyles->AssignFrom(*other.m_parStyles);
  // The other object's records are not copied, so its attribute indices cannot be used here.
  m_cache.ClearCache();
  m_serial = g_nextPropsSerial++;
}

int TWPRTFProps::FindOrAddFont(std::string_view name) {
  // Only the first name of a list counts: "Arial, Helvetica" is looked up as "Arial". Without a
  // comma the whole text is taken.
  std::string_view cut = name.substr(0, name.find(','));
  const std::string wanted = TrimBlanks(cut);
  int firstEmpty = -1;
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    if (SameTextIgnoreCase(m_fonts[i].Name, wanted)) return static_cast<int>(i);
    if (firstEmpty < 0 && m_fonts[i].Name.empty()) firstEmpty = static_cast<int>(i);
  }
  TWPRTFFont font;
  font.Name = wanted;
  // Reusing a nameless entry replaces it completely, so its family, charsets and symbol state
  // start afresh.
  if (firstEmpty >= 0) {
    m_fonts[firstEmpty] = font;
    return firstEmpty;
  }
  m_fonts.push_back(font);
  return static_cast<int>(m_fonts.size()) - 1;
}

// The pointer holds only until a font is added or the tables are replaced, as either can move the
// entries.
const TWPRTFFont* TWPRTFProps::FontAt(int index) const {
  if (index < 0 || index >= FontCount()) return nullptr;
  return &m_fonts[index];
}

std::string TWPRTFProps::FontName(int index) const {
  const TWPRTFFont* font = FontAt(index);
  return font ? font->Name : std::string();
}

void TWPRTFProps::SetFontFamily(int index, int family) {
  if (index >= 0 && index < FontCount()) m_fonts[index].Family = family;
}

// Decides by name on the first call and remembers the answer in SymbolState, hence not const.
// "Wingdings 3" matches through its first nine letters.
bool TWPRTFProps::IsSymbolFont(int index) {
  if (index < 0 || index >= FontCount()) return false;
  TWPRTFFont& font = m_fonts[index];
  if (font.SymbolState == 0) {
    const std::string& n = font.Name;
    const bool symbol = SameTextIgnoreCase(n, "Symbol") || SameTextIgnoreCase(n, "Webdings") ||
                        (n.size() >= 9 && SameTextIgnoreCase(std::string_view(n).substr(0, 9), "Wingdings"));
    font.SymbolState = symbol ? 1 : 2;
  }
  return font.SymbolState == 1;
}

// Stores the low byte, with negative numbers taken as 0. Duplicates are skipped, and once all
// eleven places are taken further charsets are dropped silently.
void TWPRTFProps::AddFontCharset(int index, int charset) {
  if (index < 0 || index >= FontCount()) return;
  TWPRTFFont& font = m_fonts[index];
  const uint8_t value = static_cast<uint8_t>(charset < 0 ? 0 : (charset & 0xFF));
  for (int i = 0; i < font.CharsetCount; ++i) {
    if (font.Charsets[i] == value) return;
  }
  if (font.CharsetCount >= font.Charsets.size()) return;
  font.Charsets[font.CharsetCount++] = value;
}

// Searches all used slots before taking a free one, so a colour is not entered twice. With 255
// slots full, the next colour gets index 256 and the count becomes 355.
int TWPRTFProps::FindOrAddColor(uint32_t color) {
  if (color == 0 || color == m_defaultColor) return 0;
  for (int i = 1; i <= m_colorCount; ++i) {
    if (m_colorInUse[i] && m_colors[i] == color) return i;
  }
  for (int i = 1; i <= m_colorCount; ++i) {
    if (!m_colorInUse[i]) {
      m_colors[i] = color;
      m_colorInUse[i] = 1;
      return i;
    }
  }
  const int index = m_colorCount + 1;
  m_colorCount += kColorGrowStep;
  m_colors.resize(static_cast<size_t>(m_colorCount) + 1, kNoColor);
  m_colorInUse.resize(static_cast<size_t>(m_colorCount) + 1, 0);
  m_colors[index] = color;
  m_colorInUse[index] = 1;
  return index;
}

uint32_t TWPRTFProps::ColorAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_colors.size())) return kNoColor;
  return m_colors[index];
}

bool TWPRTFProps::ColorInUse(int index) const {
  return index >= 0 && index < static_cast<int>(m_colorInUse.size()) && m_colorInUse[index];
}

int TWPRTFProps::LastUsedColorIndex() const {
  for (int i = static_cast<int>(m_colorInUse.size()) - 1; i >= 0; --i) {
    if (m_colorInUse[i]) return i + 1;
  }
  return 0;
}

// Strings compare exactly, so "A)" and "a)" are two entries.
int TWPRTFProps::AddString(std::string_view text) {
  // Index 0 is the empty string, which is why the scan starts at 1. Entries are not removed
  // singly, so an index holds until InitTables or Assign.
  if (text.empty()) return 0;
  for (size_t i = 1; i < m_strings.size(); ++i) {
    if (m_strings[i] == text) return static_cast<int>(i);
  }
  m_strings.emplace_back(text);
  return static_cast<int>(m_strings.size()) - 1;
}

std::string TWPRTFProps::StringAt(int index) const {
  if (index <= 0 || index >= static_cast<int>(m_strings.size())) return std::string();
  return m_strings[index];
}

// Wide strings share the table as their UTF-16 code units, low byte first.
int TWPRTFProps::AddWideString(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    // U+0041 becomes the bytes 41 00. Zero bytes are normal in such entries, so they must not be
    // handled as C strings.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return AddString(bytes);
}

std::u16string TWPRTFProps::WideStringAt(int index) const {
  const std::string bytes = StringAt(index);
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return text;
}

// A document that is already registered gets its old bit back: slot 0 is 1, slot 2 is 4. The
// result is 0 for null or when all slots are taken.
uint32_t TWPRTFProps::RegisterDocument(TWPRTFDataCollection* document) {
  if (document == nullptr) return 0;
  for (int slot = 0; slot < kDocumentSlots; ++slot) {
    if (m_slots[slot] == document) return 1u << slot;
  }
  for (int slot = 0; slot < kDocumentSlots; ++slot) {
    if (m_slots[slot] == nullptr) {
      m_slots[slot] = document;
      if (std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end()) {
        m_documents.push_back(document);
      }
      return 1u << slot;
    }
  }
  return 0;
}

// The freed slot, and with it the bit, goes to a later document, so bits kept from before must not
// be used again.
void TWPRTFProps::UnregisterDocument(TWPRTFDataCollection* document) {
  for (auto& slot : m_slots) {
    if (slot == document) slot = nullptr;
  }
  m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
  if (m_undoDocument == document) m_undoDocument = nullptr;
}

uint32_t TWPRTFProps::DocumentBit(const TWPRTFDataCollection* document) const {
  for (int slot = 0; slot < kDocumentSlots; ++slot) {
    if (m_slots[slot] == document) return 1u << slot;
  }
  return 0;
}

void TWPRTFProps::NotifyAllDocuments() {
  // Works on a copy, because a document that registers or unregisters during Notify would change
  // the list being walked.
  const std::vector<TWPRTFDataCollection*> documents = m_documents;
  for (TWPRTFDataCollection* document : documents) document->Notify(wpnReformat);
}

}  // namespace zant
