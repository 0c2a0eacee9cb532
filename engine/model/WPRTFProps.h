// The attribute tables shared by documents: fonts, colours, strings and the character attribute cache.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "WPRTEDefs.h"

namespace zant {

class TWPRTFDataCollection;
class TWPRTFStyleCollection;
class TWPRTFNumberStyleCollection;

// Character attribute value numbers 1..16, in code order.
enum TWPCharAttrValue : uint8_t {
  WPAT_CharFont = 1,
  WPAT_CharCharset = 2,
  WPAT_CharFontSize = 3,
  WPAT_CharWidth = 4,
  WPAT_CharEffect = 5,
  WPAT_CharStyleMask = 6,
  WPAT_CharStyleON = 7,
  WPAT_CharColor = 8,
  WPAT_CharBGColor = 9,
  WPAT_CharSpacing = 10,
  WPAT_CharLevel = 11,
  WPAT_CharHighlight = 12,
  WPAT_UnderlineMode = 13,
  WPAT_UnderlineColor = 14,
  WPAT_TextLanguage = 15,
  WPAT_CharStyleSheet = 16,
};
constexpr int kCharAttrValueCount = 16;

// Style bits of CharStyleMask and CharStyleON (bit n is member n).
enum TOneWrtStyle : uint8_t {
  afsBold = 0,
  afsItalic = 1,
  afsUnderline = 2,
  afsStrikeOut = 3,
  afsSuper = 4,
  afsSub = 5,
  afsHidden = 6,
  afsUppercaseStyle = 7,
  afsSmallCaps = 8,
  afsLowercaseStyle = 9,
  afsNoProof = 10,
  afsDoubleStrikeOut = 11,
  afsButton = 12,
  afsProtected = 13,
  afsUserdefined = 14,
};
constexpr uint16_t StyleBit(TOneWrtStyle style) { return static_cast<uint16_t>(1u << style); }

// One distinct set of character attributes; stored once in the cache and shared by index.
struct CharAttrRecord {
  uint16_t SetMask = 0;    // bit k-1 set when value k is defined
  uint16_t ValueHash = 0;  // filled in when the record enters the cache
  std::array<uint16_t, kCharAttrValueCount> Values{};

  bool Has(int k) const { return (SetMask >> (k - 1)) & 1u; }
  uint16_t Value(int k) const { return Values[k - 1]; }
  // Sets value k (1..16) and its mask bit; a negative value removes it. Raises a range error otherwise.
  void Set(int k, int value);
  bool SameValues(const CharAttrRecord& other) const {
    return SetMask == other.SetMask && Values == other.Values;
  }
  uint16_t ComputeHash() const;
};

// The character attribute cache: entry 0 is the empty record, entries are never removed singly.
class TWPAttrCache {
 public:
  static constexpr int kGrowStep = 1000;

  TWPAttrCache();

  uint32_t FindOrAddCharAttr(const CharAttrRecord& record);
  const CharAttrRecord& GetCharAttr(uint32_t index) const;
  uint32_t SetCharAttrValue(uint32_t index, int k, int value);
  CharAttrRecord MergeCharAttr(const CharAttrRecord& base, uint32_t overlayIndex) const;
  void IntersectCharAttr(CharAttrRecord& accumulator, uint32_t index) const;
  void ClearCache();

  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }

 private:
  std::vector<CharAttrRecord> m_entries;  // length m_capacity + 1
  int m_count = 1;
  int m_capacity = kGrowStep;
  // Remembered last hit: makes runs of equal formatting cost one comparison.
  CharAttrRecord m_last;
  uint32_t m_lastIndex = 0;
  bool m_lastValid = false;
  // Index over (mask, hash): entries are unique, so it gives the same result as the linear scan.
  std::unordered_multimap<uint32_t, uint32_t> m_byHash;
};

// One entry of the font table.
struct TWPRTFFont {
  uint8_t SymbolState = 0;  // 0 not yet determined, 1 symbol font, 2 ordinary font
  std::string Name;         // UTF-8
  int Family = 0;
  uint8_t CharsetCount = 0;
  std::array<uint8_t, 11> Charsets{};
};

// The attribute table set; shared by up to 31 documents.
class TWPRTFProps {
 public:
  static constexpr int kDocumentSlots = 31;
  static constexpr int kInitialColorCount = 255;
  static constexpr int kColorGrowStep = 100;

  explicit TWPRTFProps(std::string_view defaultFontName = {});
  ~TWPRTFProps();
  TWPRTFProps(const TWPRTFProps&) = delete;
  TWPRTFProps& operator=(const TWPRTFProps&) = delete;

  bool Locked() const { return m_locked; }
  void SetLocked(bool locked) { m_locked = locked; }
  uint32_t SerialNumber() const { return m_serial; }

  // Fonts.
  int FindOrAddFont(std::string_view name);
  std::string FontName(int index) const;
  bool IsSymbolFont(int index);
  void AddFontCharset(int index, int charset);
  int FontCount() const { return static_cast<int>(m_fonts.size()); }
  const TWPRTFFont* FontAt(int index) const;
  void SetFontFamily(int index, int family);

  // Colours.
  int FindOrAddColor(uint32_t color);
  uint32_t ColorAt(int index) const;
  bool ColorInUse(int index) const;
  int LastUsedColorIndex() const;
  int ColorCount() const { return m_colorCount; }
  uint32_t DefaultColorValue() const { return m_defaultColor; }

  // Strings; 8-bit strings are UTF-8, wide strings keep their UTF-16 code units.
  int AddString(std::string_view text);
  std::string StringAt(int index) const;
  int AddWideString(std::u16string_view text);
  std::u16string WideStringAt(int index) const;
  int StringCount() const { return static_cast<int>(m_strings.size()); }

  // The character attribute cache.
  TWPAttrCache& AttrCache() { return m_cache; }
  const TWPAttrCache& AttrCache() const { return m_cache; }

  // Resolutions of the output devices, in dots per inch.
  int ScreenResolution() const { return m_screenRes; }
  int PrinterResolution() const { return m_printerRes; }
  void SetResolutions(int screen, int printer);

  // The paragraph style sheet and the numbering style sheet.
  TWPRTFStyleCollection& ParStyles() { return *m_parStyles; }
  const TWPRTFStyleCollection& ParStyles() const { return *m_parStyles; }
  TWPRTFNumberStyleCollection& NumberStyles() { return *m_numberStyles; }
  const TWPRTFNumberStyleCollection& NumberStyles() const { return *m_numberStyles; }

  void InitTables(std::string_view defaultFontName = {});
  void Assign(const TWPRTFProps& other);

  // Documents sharing these tables.
  uint32_t RegisterDocument(TWPRTFDataCollection* document);
  void UnregisterDocument(TWPRTFDataCollection* document);
  uint32_t DocumentBit(const TWPRTFDataCollection* document) const;
  const std::vector<TWPRTFDataCollection*>& RegisteredDocuments() const { return m_documents; }
  void NotifyAllDocuments();

  // The document that records undo actions for attribute changes, if any.
  TWPRTFDataCollection* UndoDocument() const { return m_undoDocument; }
  void SetUndoDocument(TWPRTFDataCollection* document) { m_undoDocument = document; }

 private:
  void ResetColors();
  void ResetFonts(std::string_view defaultFontName);

  bool m_locked = false;
  uint32_t m_serial = 0;
  std::vector<TWPRTFFont> m_fonts;
  int m_screenRes = 96;
  int m_printerRes = 600;
  uint32_t m_defaultColor = 0;
  std::vector<std::string> m_strings;
  TWPAttrCache m_cache;
  std::array<TWPRTFDataCollection*, kDocumentSlots> m_slots{};
  std::vector<TWPRTFDataCollection*> m_documents;
  TWPRTFDataCollection* m_undoDocument = nullptr;
  int m_colorCount = kInitialColorCount;
  std::vector<uint32_t> m_colors;
  std::vector<uint8_t> m_colorInUse;
  std::unique_ptr<TWPRTFStyleCollection> m_parStyles;
  std::unique_ptr<TWPRTFNumberStyleCollection> m_numberStyles;
};

// Text helpers shared by the model.
bool SameTextIgnoreCase(std::string_view a, std::string_view b);
std::string TrimBlanks(std::string_view text);

}  // namespace zant
