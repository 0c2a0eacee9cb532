// The RTF writer: fonts, colours and page data first, then the paragraphs with only the formatting that changes.
#include "WPIOWriteRTF.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "WPAttrCodes.h"
#include "WPCursor.h"
#include "WPNumberStyles.h"
#include "WPObjectRecord.h"
#include "WPStyleSheet.h"
#include "WPOBJ_Image.h"

namespace zant {

namespace {

// The store keeps an underline colour as colour index + 1, with 0 for the text colour.
int UnderlineColorIndex(int value) { return value > 0 ? value - 1 : 0; }

// The index is the stored border type, so the order is part of the document format: 0 writes
// "brdrs" and 23 writes "brdrwavy". WriteBorderSide checks the type against the table's size and
// leaves the word out for a type beyond it.
constexpr std::string_view kBorderTypeWords[] = {
    "brdrs",      "brdrnil",    "brdrth",       "brdrsh",      "brdrdb",      "brdrdot",      "brdrdash",
    "brdrhair",   "brdrinset",  "brdrdashsm",   "brdrdashd",   "brdrdashdd",  "brdroutset",   "brdrtriple",
    "brdrtnthsg", "brdrthtnsg", "brdrtnthtnsg", "brdrtnthmg",  "brdrthtnmg",  "brdrtnthtnmg", "brdrtnthlg",
    "brdrthtnlg", "brdrtnthtnlg", "brdrwavy",   "brdrwavydb",  "brdrdashdotstr", "brdremboss", "brdrengrave",
    "brdrframe"};

// Shading pattern words by pattern number (1 and 2 have none).
constexpr std::string_view kShadingWords[] = {"bgbnil",   "",         "",         "bgbdiag",   "bgcross",
                                              "bgdcross", "bgdkbdiag", "bgdkcross", "bgdkdcross", "bgdkfdiag",
                                              "bgdkhor",  "bgdkvert", "bgfdiag",  "bghoriz",   "bgvert"};

// Indexed by underline mode. Modes 0 and 1 are blank because WriteCharAttrs writes them with "ul";
// it looks up modes 2 to 18 here, so the range in its test has to grow together with this table.
constexpr std::string_view kUnderlineWords[] = {"",        "",         "uld",      "uldash",    "uldashd",
                                                "uldashdd", "uldb",     "ulhwave",  "ulldash",   "ulth",
                                                "ulthd",   "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                                                "ululdbwave", "ulw",    "ulwave",   "ulcurly"};

// Style bits and the words that switch them.
struct TStyleWord {
  // A bit position and not a mask: users shift by it, as in 1 << Bit.
  int Bit;
  std::string_view Word;
};
// WriteCharAttrs walks this table in order and writes each word with 1 or 0. Underline is absent
// since its word depends on the mode as well as on the bit.
constexpr TStyleWord kStyleWords[] = {{afsBold, "b"},           {afsItalic, "i"},       {afsStrikeOut, "strike"},
                                      {afsDoubleStrikeOut, "striked"}, {afsSuper, "super"}, {afsSub, "sub"},
                                      {afsHidden, "v"},          {afsUppercaseStyle, "caps"},
                                      {afsSmallCaps, "scaps"},   {afsLowercaseStyle, "lower"},
                                      {afsButton, "wpbut"},      {afsProtected, "wpprot"},
                                      {afsUserdefined, "wpuser"}};

// Codes a cell definition carries; a cell paragraph's own attribute list leaves them out.
bool IsCellDefinitionCode(int code) {
  // The range tests rely on the left to bottom codes of each group being consecutive. ParSignature
  // and WriteParAttrs both use this test, so a code added here disappears from the signature and
  // from the cell paragraph's keywords alike; WriteRowDefinition then has to write it.
  return (code >= WPAT_PaddingLeft && code <= WPAT_PaddingBottom) || code == WPAT_VertAlignment ||
         (code >= WPAT_BGColor && code <= WPAT_ShadingType) || (code >= WPAT_BorderTypeL && code <= WPAT_BorderTypeB) ||
         (code >= WPAT_BorderWidthL && code <= WPAT_BorderWidthB) ||
         (code >= WPAT_BorderColorL && code <= WPAT_BorderColorB) || code == WPAT_BorderFlags ||
         code == WPAT_BorderTypeDiaTLBR || code == WPAT_BorderTypeDiaTRBL || code == WPAT_BorderWidthDiaTLBR ||
         code == WPAT_BorderWidthDiaTRBL || code == WPAT_BorderColorDiaTLBR || code == WPAT_BorderColorDiaTRBL ||
         code == WPAT_CELLFlags || code == WPAT_COLWIDTH_PC || code == WPAT_COLWIDTH;
}

// For these kinds OpenParagraph writes "wpmergestart" ahead of the paragraph.
bool IsGroupKind(TWPParagraphType type) {
  return type == wpPtALevel || type == wpPtBLevel || type == wpPtCLevel || type == wpPtGroup;
}

bool SlotValue(const TWPTextStyle& style, int code, int& value) { return style.HasAttr(code, value); }

// Decimal digits of a value into the buffer (at least 12 bytes); returns their count.
size_t FormatInteger(int value, char* out) {
  // A 32-bit value has at most ten digits. They are produced from the last to the first and copied
  // out in reverse.
  char digits[12];
  size_t count = 0;
  // The negation is done in unsigned arithmetic, because the smallest int has no positive
  // counterpart: -2147483648 gives the magnitude 2147483648 without overflow.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  // The body runs once even for zero, so that 0 is written as "0" and not as an empty number.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

// Only the low eight bits count, and the result has exactly two digits as the \' escape requires:
// 10 gives "0A" and 255 gives "FF".
std::string Hex2(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out += kDigits[(value >> 4) & 15];
  out += kDigits[value & 15];
  return out;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Unicode -> byte of a single-byte code page (0: not in the page), made once per page, so that text
// runs look their letters up without building strings.
const uint8_t* ReverseCodePage(int codePage) {
  using TTable = std::array<uint8_t, 65536>;
  // The tables are shared by all writers, so finding and filling one happens under the lock.
  // Entries are not removed and each table is held by pointer, so the returned address stays valid
  // when another page is added to the map.
  static std::mutex guard;
  static std::map<int, std::unique_ptr<TTable>> tables;
  const std::lock_guard<std::mutex> lock(guard);
  std::unique_ptr<TTable>& table = tables[codePage];
  if (!table) {
    table = std::make_unique<TTable>();
    table->fill(0);
    for (int b = 0x80; b < 0x100; ++b) {
      const char16_t u = SingleByteToUnicode(codePage, static_cast<uint8_t>(b));
      std::string bytes;
      // A letter is entered only if the page can decode the byte and encode the letter again as
      // one byte. Everything else stays 0, which WriteCharRun takes as "not in this page" by
      // testing for 128 and up.
      if (u >= 0x80 && TWPTextEncoder::EncodeOne(codePage, u, bytes) && bytes.size() == 1) {
        (*table)[u] = static_cast<uint8_t>(bytes[0]);
      }
    }
  }
  return table->data();
}

}  // namespace

// Hands out a reference to one shared string, so a change made through it shows up in every later
// header. An empty text makes WriteHeader leave the generator group out.
std::string& TWPRTFWriter::GeneratorText() {
  static std::string text = "WPT_5.202";
  return text;
}

TWPRTFWriter::TWPRTFWriter(TWPRTFDataCollection* document) : TWPCustomTextWriter(document) {
  SetLineBreakAfterParagraph(true);
}

bool TWPRTFWriter::UseForFormat(std::string_view name) {
  return SameTextIgnoreCase(name, "RTF") || SameTextIgnoreCase(name, "DOC");
}

void TWPRTFWriter::SetOptions(std::string_view formatString) {
  TWPCustomTextWriter::SetOptions(formatString);
  const std::string words = FormatOptionPart(formatString);
  auto has = [&](std::string_view word) { return words.find(word) != std::string::npos; };
  // The flags are only ever switched on here: a second call with other options keeps what an
  // earlier one set. The comma belongs to the searched word, so that a longer option with the same
  // beginning does not match.
  m_noNumberProps = m_noNumberProps || has("-nonumberprops,");
  m_onlyStandardHeadFoot = m_onlyStandardHeadFoot || has("-onlystandardheadfoot,");
  m_noCharStyles = m_noCharStyles || has("-nocharstyles,");
  m_noSpanStyles = m_noSpanStyles || has("-nospanstyles,");
  m_ignoreTableSeTags = m_ignoreTableSeTags || has("-ignoretablesetags,");
}

// ---------------------------------------------------------------- preparation

void TWPRTFWriter::CollectColor(int paletteIndex) {
  // Palette index 0 stands for no colour of its own and indexes outside the palette are dropped;
  // ColorNumber later answers 0 for both. The stored 0 is a placeholder until the end of Prepare
  // hands out the real numbers.
  if (paletteIndex <= 0 || paletteIndex >= Props().ColorCount()) return;
  m_colorNumbers.emplace(paletteIndex, 0);
}

void TWPRTFWriter::CollectAttr(uint32_t index) {
  // Index 0 is unformatted text and needs no font or colour. Other indexes are examined once per
  // document, however many characters carry them.
  if (index == 0) return;
  // The table grows with some slack, so that a series of rising indexes does not resize it each
  // time.
  if (index >= m_attrSeen.size()) m_attrSeen.resize(index + 1024, false);
  if (m_attrSeen[index]) return;
  m_attrSeen[index] = true;
  const CharAttrRecord& record = Props().AttrCache().GetCharAttr(index);
  TFontKey key;
  // The map serves as a set at this point. Font numbers are given after the whole walk, when the
  // default font has been put first.
  if (FontKeyOf(record, key)) m_fontNumbers.emplace(key, 0);
  if (record.Has(WPAT_CharColor)) CollectColor(record.Value(WPAT_CharColor));
  // Character styles of the text join the style sheet, so that their numbers mean something to readers.
  if (!m_noCharStyles && record.Has(WPAT_CharStyleSheet)) {
    const TWPRTFStyleElement* element = Props().ParStyles().StyleElementById(record.Value(WPAT_CharStyleSheet));
    if (element != nullptr && !element->Name().empty()) m_charStyleIds.insert(element->ID());
  }
  // This is set even if the colour itself is 0, so that a colour table exists for the "cf0" such a
  // run writes.
  if (record.Has(WPAT_CharColor) || record.Has(WPAT_CharBGColor) || record.Has(WPAT_UnderlineColor)) m_anyColor = true;
  if (record.Has(WPAT_CharBGColor)) CollectColor(record.Value(WPAT_CharBGColor));
  // The underline colour has to be decoded before it is collected: a stored 4 means palette index
  // 3, and a stored 0 collects nothing.
  if (record.Has(WPAT_UnderlineColor)) CollectColor(UnderlineColorIndex(record.Value(WPAT_UnderlineColor)));
}

void TWPRTFWriter::CollectSlots(const TWPTextStyle& style) {
  for (uint32_t slot : style.AttrSlots()) {
    const int code = AttrSlotCode(slot);
    // Character codes are left to CollectAttr and CollectStyleRecord, which also need the font and
    // charset together.
    if (code >= WPAT_FirstCharAttr && code <= WPAT_LastCharAttr) {
      continue;
    }
    if (AttrCodeKind(code) == wpakColor) {
      CollectColor(AttrSlotValue(slot));
      m_anyColor = true;
    }
  }
}

// Resets everything an earlier write left behind and then collects what the header must declare.
// It has to run before any output, because the keywords for fonts, colours, styles and lists carry
// numbers that are settled only at its end.
void TWPRTFWriter::Prepare() {
  m_openFieldPairs.clear();
  m_fonts.clear();
  m_fontNumbers.clear();
  m_colors.clear();
  m_colorNumbers.clear();
  m_attrSeen.assign(static_cast<size_t>(Props().AttrCache().Count()) + 1, false);
  m_charStyleIds.clear();
  m_anyColor = false;
  m_firstParagraph = true;
  m_blank = false;
  m_charGroupOpen = false;
  m_pendingAttr = 0;
  m_parValid = false;
  m_lastSectionId = -1;
  m_sectionId = 0;
  m_lastParStyle = 0;
  m_rightToLeft = false;
  m_footnoteBlocks.clear();
  m_numberTexts.clear();
  m_footnoteIndex = 0;
  m_footnotesWritten.clear();
  // The cached keyword texts contain font, colour and style numbers, which may differ from one
  // write to the next, so the caches for runs, paragraphs and rows are all emptied here.
  m_attrTexts.assign(static_cast<size_t>(Props().AttrCache().Count()) + 1, TAttrText());
  m_parTexts.clear();
  m_rowTexts.clear();
  m_reverse = nullptr;
  for (int b = 0; b < Document().BlockCount(); ++b) {
    TWPRTFDataBlock* block = Document().BlockAt(b);
    // The order of the blocks matters: WriteTextObject gives the first footnote object of the text
    // the first of these blocks, the second object the second, and so on.
    if (block != nullptr && block->Kind() == wpIsFootnote) m_footnoteBlocks.push_back(block);
  }
  m_lists.clear();
  m_groupLists.clear();
  m_styleLists.clear();
  // One walk over the paragraphs collects the used styles, lists, colours and fonts: long documents
  // cost a walk in memory more than the work done per paragraph.
  const bool usedStyles = StylesWanted() && !SaveHas(kSaveAllStyles);
  const bool lists = NumberingWanted();
  std::set<int> wantedStyles;
  // The body's numbers are counted in the same walk; they are written only for paragraphs of lists.
  TWPNumberCounter counter(Props().NumberStyles());
  const bool count = lists && Props().NumberStyles().Count() > 0;
  for (int b = 0; b < Document().BlockCount(); ++b) {
    TWPRTFDataBlock* block = Document().BlockAt(b);
    if (block == nullptr || block->Kind() == wpIsDeleted) continue;
    if (block->Kind() == wpIsBody && block->FirstPar() != nullptr) m_sectionId = block->FirstPar()->SectionID();
    // Only the body takes part in the count; paragraphs of headers, footers and notes do not
    // advance it.
    const bool countBlock = count && block == Document().Body();
    const std::vector<uint32_t>* lastSlots = nullptr;
    int lastStyle = 0;
    for (TParagraph* p = block->FirstPar(), *next = nullptr; p != nullptr; p = next) {
      next = p->NextInDocument();
      // The next paragraph's attributes are fetched while this one is looked at.
      if (next != nullptr && next->CharAttrs() != nullptr) {
        // Sixteen 32-bit attributes fill a cache line of 64 bytes, so four steps cover the first
        // 64 characters of the next paragraph.
        for (int line = 0; line < 4; ++line) __builtin_prefetch(next->CharAttrs() + 16 * line);
      }
      if (countBlock) counter.Count(*p);
      // Neighbours mostly share their style and attributes, which are collected already then.
      if (usedStyles && p->StyleID() != lastStyle) {
        // The comparison starts with style 0, which means no style, so paragraphs without one cost
        // nothing here.
        lastStyle = p->StyleID();
        MarkStyleChain(lastStyle, wantedStyles);
      }
      // The attribute lists are compared by content through a pointer to the neighbour's list. No
      // copy is made, which relies on the paragraphs staying unchanged during the walk.
      const bool sameSlots = lastSlots != nullptr && *lastSlots == p->AttrSlots();
      if (lists && !sameSlots) CollectList(*p);
      if (!sameSlots) CollectSlots(*p);
      lastSlots = &p->AttrSlots();
      for (int tab = 0; tab < p->TabCount(); ++tab) CollectColor(p->TabAt(tab).Color);
      const uint32_t* attrs = p->CharAttrs();
      uint32_t last = UINT32_MAX;
      for (int i = 0, n = p->CharCount(); i < n; ++i) {
#if defined(__SSE2__)
        // Runs of one value are skipped four at a time.
        const __m128i same = _mm_set1_epi32(static_cast<int>(last));
        // All 16 mask bits are set when four attributes equal the last one seen. The loop leaves
        // at the first block with a difference, and the plain comparison below finds the exact
        // character.
        while (i + 4 <= n &&
               _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(attrs + i)), same)) ==
                   0xFFFF) {
          i += 4;
        }
        if (i >= n) break;
#endif
        if (attrs[i] == last) continue;
        last = attrs[i];
        // The upper bits of a character's attribute are not part of the index and are masked off.
        // Two runs that differ in those bits alone reach CollectAttr twice, where the second call
        // returns at once.
        CollectAttr(last & kCharAttrIndexMask);
      }
    }
  }
  // Styles are numbered before fonts and colours because NumberStyles adds the fonts and colours
  // the styles use. Done later, those would have no number when the style sheet is written.
  NumberStyles(wantedStyles);
  // The default font is always font 0.
  const TFontKey defaultKey{Props().FontCount() > 0 ? 0 : -1, -1};
  // A document without fonts has the key -1 here and gets no default entry.
  if (defaultKey.Index >= 0) {
    m_fonts.push_back(defaultKey);
  }
  for (auto& [key, number] : m_fontNumbers) {
    // The default font already stands at the front; a second entry for the same font and charset
    // would take over its number in the map below.
    if (key.Index == defaultKey.Index && key.Charset == defaultKey.Charset) continue;
    m_fonts.push_back(key);
  }
  m_fontNumbers.clear();
  // A font's number is its place in m_fonts, and WriteHeader writes the font table in that same
  // order.
  for (size_t i = 0; i < m_fonts.size(); ++i) m_fontNumbers[m_fonts[i]] = static_cast<int>(i);
  for (auto& [palette, number] : m_colorNumbers) {
    m_colors.push_back(palette);
    // The number is taken after the push, so colours count from 1. Entry 0 of the written table is
    // the automatic colour: two collected colours become entries 1 and 2.
    number = static_cast<int>(m_colors.size());
  }
}

int TWPRTFWriter::ColorNumber(int paletteIndex) const {
  // An unknown colour yields 0, the automatic entry, so a caller can write the result without a
  // test of its own.
  auto it = m_colorNumbers.find(paletteIndex);
  return it == m_colorNumbers.end() ? 0 : it->second;
}

bool TWPRTFWriter::FontKeyOf(const CharAttrRecord& record, TFontKey& key) const {
  // A font table entry is a pair of font and charset, so one font used with two charsets takes two
  // entries. The charset -1 means that the record names none.
  const int charset = record.Has(WPAT_CharCharset) ? record.Value(WPAT_CharCharset) : -1;
  if (record.Has(WPAT_CharFont)) {
    key = TFontKey{record.Value(WPAT_CharFont), charset};
    return true;
  }
  // A charset without a font still needs an entry and is attached to font 0. With neither of the
  // two the record says nothing about fonts, and false keeps the "f" keyword out.
  if (charset < 0) return false;
  key = TFontKey{Props().FontCount() > 0 ? 0 : -1, charset};
  return true;
}

int TWPRTFWriter::FontNumber(const CharAttrRecord& record) const {
  TFontKey key;
  if (!FontKeyOf(record, key)) return -1;
  auto it = m_fontNumbers.find(key);
  // Callers take -1 as "write no font word".
  return it == m_fontNumbers.end() ? -1 : it->second;
}

// ---------------------------------------------------------------- style sheet and lists

void TWPRTFWriter::CollectStyleRecord(const TWPTextStyle& style) {
  // Turns the style's character slots into the same kind of record that text runs have, so that
  // FontKeyOf treats both alike. WriteStyleSheet, WriteListLevel and WriteNumbering build their
  // records the same way and therefore find the fonts collected here.
  CharAttrRecord record;
  for (uint32_t slot : style.AttrSlots()) {
    const int code = AttrSlotCode(slot);
    if (code >= WPAT_FirstCharAttr && code <= WPAT_LastCharAttr) record.Set(code, AttrSlotValue(slot) & 0xFFFF);
  }
  TFontKey key;
  if (FontKeyOf(record, key)) m_fontNumbers.emplace(key, 0);
  for (int code : {int(WPAT_CharColor), int(WPAT_CharBGColor), int(WPAT_UnderlineColor)}) {
    if (record.Has(code)) {
      CollectColor(code == WPAT_UnderlineColor ? UnderlineColorIndex(record.Value(code)) : record.Value(code));
      m_anyColor = true;
    }
  }
  CollectSlots(style);
  for (int tab = 0; tab < style.TabCount(); ++tab) CollectColor(style.TabAt(tab).Color);
}

bool TWPRTFWriter::StylesWanted() const { return !SaveHas(kSaveNoStyles) && !Options().NoStyles; }

void TWPRTFWriter::MarkStyleChain(int id, std::set<int>& wanted) {
  // A style can be written in full only with its parents, so the whole based-on chain is marked.
  // The walk ends at a missing or unnamed style, and at one that is already marked, because its
  // parents were marked along with it.
  TWPRTFStyleCollection& sheet = Props().ParStyles();
  // The based-on chain is bounded so that a damaged sheet cannot loop.
  for (int depth = 0; id != 0 && depth <= TWPRTFStyleCollection::kMaxStyleChain; ++depth) {
    const TWPRTFStyleElement* element = sheet.StyleElementById(id);
    if (element == nullptr || element->Name().empty() || !wanted.insert(id).second) break;
    id = element->BasedOn();
  }
}

// Gives the wanted styles their numbers in the order of the sheet, starting at 1, so that 0 can
// mean "no style". Fonts and colours of each numbered style are collected on the way.
void TWPRTFWriter::NumberStyles(std::set<int>& wanted) {
  m_styleIds.clear();
  m_styleNumbers.clear();
  if (!StylesWanted()) return;
  TWPRTFStyleCollection& sheet = Props().ParStyles();
  // Character styles are added at this point, since CollectAttr found them while the text was
  // walked.
  wanted.insert(m_charStyleIds.begin(), m_charStyleIds.end());
  if (SaveHas(kSaveAllStyles)) {
    for (int i = 0; i < sheet.Count(); ++i) {
      const TWPRTFStyleElement* element = sheet.Items(i);
      if (element != nullptr && !element->Name().empty()) wanted.insert(element->ID());
    }
  }
  for (int i = 0; i < sheet.Count(); ++i) {
    const TWPRTFStyleElement* element = sheet.Items(i);
    // Going through the sheet and not through the wanted set gives the numbers the sheet's order,
    // and ids that no longer exist there drop out.
    if (element == nullptr || wanted.count(element->ID()) == 0) continue;
    m_styleIds.push_back(element->ID());
    m_styleNumbers[element->ID()] = static_cast<int>(m_styleIds.size());
    CollectStyleRecord(element->TextStyle());
  }
}

int TWPRTFWriter::StyleNumber(int styleId) const {
  auto it = m_styleNumbers.find(styleId);
  return it == m_styleNumbers.end() ? 0 : it->second;
}

bool TWPRTFWriter::NumberingWanted() const {
  // Any one of the three switches is enough to turn lists off.
  return !m_noNumberProps && !Options().NoNumStyles && !SaveHas(kSaveNoListRefs);
}

void TWPRTFWriter::CollectList(const TParagraph& p) {
  // Enters the list a paragraph belongs to, once per list. All levels of one group form a single
  // list, while a style outside any group is a list of its own. The list number is the position in
  // m_lists counted from 1, the same number the list table writes.
  int id = 0;
  if (!p.HasAttr(WPAT_NumberStyle, id) || id == 0) return;
  const TWPRTFNumberingStyle* style = Props().NumberStyles().FindNumberStyle(id, p.GetAttr(WPAT_NumberLevel, 0));
  if (style == nullptr) return;
  if (style->Group() > 0) {
    if (m_groupLists.count(style->Group()) != 0) return;
    m_lists.push_back({style->Group(), 0});
    m_groupLists[style->Group()] = static_cast<int>(m_lists.size());
    TWPRTFNumberStyleCollection& sheet = Props().NumberStyles();
    // WriteListTable writes every level of the group, used by a paragraph or not, so the fonts and
    // colours of all of them are needed.
    for (int i = 0; i < sheet.Count(); ++i) {
      const TWPRTFNumberingStyle* level = sheet.NumberStyleAt(i);
      if (level->Group() == style->Group()) CollectStyleRecord(level->TextStyle());
    }
  } else {
    if (m_styleLists.count(style->ID()) != 0) return;
    m_lists.push_back({0, style->ID()});
    m_styleLists[style->ID()] = static_cast<int>(m_lists.size());
    CollectStyleRecord(style->TextStyle());
  }
}

const TWPRTFNumberingStyle* TWPRTFWriter::ParagraphList(const TParagraph& par, int& list, int& level) const {
  // The results are reset first, so that every early return leaves list 0 and level 0. A style can
  // also come back with list 0 when Prepare has entered no list for it; WriteNumbering then writes
  // no list reference.
  list = 0;
  level = 0;
  int id = 0;
  if (!par.HasAttr(WPAT_NumberStyle, id) || id == 0) return nullptr;
  const TWPRTFNumberingStyle* style =
      Props().NumberStyles().FindNumberStyle(id, par.GetAttr(WPAT_NumberLevel, 0));
  if (style == nullptr) return nullptr;
  if (style->Group() > 0) {
    auto it = m_groupLists.find(style->Group());
    if (it != m_groupLists.end()) list = it->second;
    // Levels count from 1 here and WriteNumbering subtracts one. The clamp keeps the reference
    // within the levels that WriteListTable writes.
    level = std::clamp(style->Level(), 1, kMaxOutlineLevel);
  } else {
    auto it = m_styleLists.find(style->ID());
    if (it != m_styleLists.end()) list = it->second;
  }
  return style;
}

bool TWPRTFWriter::WriteLevelChars(std::u16string_view text) {
  bool ok = true;
  for (char16_t ch : text) {
    // Codes below 32 are level placeholders and must be written as hex escapes, zero included:
    // level 1 goes out as \'00. The ordinary text path would drop a zero.
    if (ch < 32) {
      ok = Raw("\\'" + Hex2(ch)) && ok;
    } else if (ch >= 256) {
      // The replacement byte is a "?" so that no code can close the group early.
      ok = WriteUnicode(ch) && ok;
    } else if (ch >= 128) {
      // Codes from 128 to 255 go out as the byte of the same value.
      ok = Raw("\\'" + Hex2(ch)) && ok;
    } else {
      ok = Escaped(std::string(1, static_cast<char>(ch))) && ok;
    }
  }
  m_blank = false;
  return ok;
}

// Writes one level group: alignment, number format and indents, then the level text with the
// positions of its placeholders, then the character look of the number. The level parameter counts
// from 1 and decides which placeholders the text gets.
bool TWPRTFWriter::WriteListLevel(const TWPRTFNumberingStyle& style, int level) {
  const TWPTextStyle& text = style.TextStyle();
  bool ok = Raw("{\\listlevel");
  m_blank = true;
  const int flags = text.GetAttr(WPAT_NumberFLAGS, 0);
  ok = Keyword("leveljc", text.GetAttr(38, 0)) && ok;
  // Bit 16 wins over bit 8: with both set the value is 2, with bit 8 alone 1, and with neither 0.
  ok = Keyword("levelfollow", (flags & 16) != 0 ? 2 : ((flags & 8) != 0 ? 1 : 0)) && ok;
  // One start value: the style's own when set, else 1.
  const int start = text.GetAttr(WPAT_Number_STARTAT, 0);
  ok = Keyword("levelstartat", start > 0 ? start : 1) && ok;
  ok = Keyword("levelspace", text.GetAttr(39, 0)) && ok;
  ok = Keyword("levelindent", style.Indent()) && ok;
  // The level's number format is its mode less one; bullets, characters and levels without a mode are bullets.
  int nfc = 23;
  const int mode = text.GetAttr(WPAT_NumberMode, 0);
  // For example mode 1 becomes format 0 and mode 5 becomes format 4. A mode outside 1 to 255 keeps
  // the bullet format set above.
  if (mode >= 1 && mode <= 255 && mode != wp_unicode && mode != wp_char) nfc = mode - 1;
  ok = Keyword("levelnfc", nfc) && ok;
  int value = 0;
  if (text.HasAttr(WPAT_IndentFirst, value)) ok = Keyword("fi", value) && ok;
  if (text.HasAttr(WPAT_IndentLeft, value)) ok = Keyword("li", value) && ok;
  // The level text: a length, the texts around the number and the placeholders of the levels shown.
  std::u16string chars;
  // A stored pattern is complete and wins over the separate texts before and after the number.
  const std::string pattern = text.GetStringAttr(WPAT_NumberTEXT);
  if (!pattern.empty()) {
    // The store numbers the levels of its placeholders from 1, the level text from 0.
    chars = DecodeText(kCodePageUTF8, pattern);
    for (char16_t& ch : chars) {
      // Only codes 1 to 9 are placeholders and move down by one, so the store's level 1 becomes
      // code 0. All other characters stay as they are.
      if (ch >= 1 && ch <= 9) --ch;
    }
  } else {
    std::string before, after;
    bool hasNumber = true;
    style.NumberTexts(before, after, hasNumber);
    chars = DecodeText(kCodePageUTF8, before);
    // A bullet shows its text alone, so it gets no placeholder even if the style reports a number.
    if (hasNumber && nfc != 23) {
      if (style.Group() > 0 && style.UsePrev()) {
        // The enclosing levels' numbers, each followed by its own level's text after the number.
        for (int l = 1; l < level; ++l) {
          chars += static_cast<char16_t>(l - 1);
          std::string outerBefore, outerAfter;
          bool outerNumber = true;
          if (const TWPRTFNumberingStyle* outer = Props().NumberStyles().GroupLevelStyle(style.Group(), l)) {
            outer->NumberTexts(outerBefore, outerAfter, outerNumber);
          } else {
            outerAfter = ".";
          }
          chars += DecodeText(kCodePageUTF8, outerAfter);
        }
      }
      // Lists without levels pass 1 and get code 0, the first and only level.
      chars += static_cast<char16_t>(std::max(level, 1) - 1);
    }
    chars += DecodeText(kCodePageUTF8, after);
  }
  // The length stands in front as a single byte of two hex digits, which cannot express more than
  // 255.
  if (chars.size() > 255) chars.resize(255);
  // The count covers placeholders and text alike: a number followed by a full stop has length 2
  // and is written as \'02\'00 and the stop.
  ok = Raw("{\\leveltext\\'" + Hex2(static_cast<int>(chars.size()))) && ok;
  ok = WriteLevelChars(chars) && Raw(";}{\\levelnumbers") && ok;
  bool any = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    // The positions count from 1 within the level text. For code 0, ".", code 1, "." the
    // placeholders stand at positions 1 and 3.
    if (chars[i] < 10) {
      ok = Raw(any ? "\\'" : " \\'") && Raw(Hex2(static_cast<int>(i + 1))) && ok;
      any = true;
    }
  }
  ok = Raw(";}") && ok;
  m_blank = false;
  CharAttrRecord record;
  for (uint32_t slot : text.AttrSlots()) {
    const int code = AttrSlotCode(slot);
    if (code >= WPAT_FirstCharAttr && code <= WPAT_LastCharAttr) record.Set(code, AttrSlotValue(slot) & 0xFFFF);
  }
  const int font = FontNumber(record);
  if (font >= 0) ok = Keyword("f", font) && ok;
  // Sizes are stored in hundredths of a point and written in half points, so 1200 becomes 24 for
  // 12 point text. The same division stands wherever a font size is written.
  if (record.Has(WPAT_CharFontSize)) ok = Keyword("fs", record.Value(WPAT_CharFontSize) / 50) && ok;
  if (record.Has(WPAT_CharColor)) ok = Keyword("cf", ColorNumber(record.Value(WPAT_CharColor))) && ok;
  if (record.Has(WPAT_CharBGColor)) ok = Keyword("cb", ColorNumber(record.Value(WPAT_CharBGColor))) && ok;
  if (style.UsePrev()) ok = Keyword("levelprev", 1) && ok;
  m_blank = false;
  return Raw("}") && ok;
}

bool TWPRTFWriter::WriteListTable() {
  // Old-style numbering describes each list at its paragraphs, so it needs no table.
  if (m_lists.empty() || SaveHas(kSaveOldNumbering)) return true;
  TWPRTFNumberStyleCollection& sheet = Props().NumberStyles();
  bool ok = Raw("{\\*\\listtable");
  for (size_t n = 0; n < m_lists.size(); ++n) {
    const TListEntry& entry = m_lists[n];
    // List id, template id and override number are all the position counted from 1. This is the
    // number WriteNumbering writes after "ls", so the order of m_lists must not change after
    // Prepare.
    const std::string number = std::to_string(n + 1);
    ok = Raw("{\\list\\listtemplateid") && Raw(number) && ok;
    if (entry.Group > 0) {
      ok = Raw("\r\n") && ok;
      // A paragraph refers to its level by position, so all levels are written in ascending order.
      // If the group holds two styles for one level, the first in the collection is used.
      for (int level = 1; level <= kMaxOutlineLevel; ++level) {
        const TWPRTFNumberingStyle* found = nullptr;
        for (int i = 0; i < sheet.Count() && found == nullptr; ++i) {
          const TWPRTFNumberingStyle* s = sheet.NumberStyleAt(i);
          if (s->Group() == entry.Group && s->Level() == level) found = s;
        }
        if (found != nullptr) {
          ok = WriteListLevel(*found, level) && ok;
        } else {
          // A level the group does not define still takes its place.
          ok = Raw("{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'00;}{\\levelnumbers;}}") && ok;
        }
      }
    } else if (const TWPRTFNumberingStyle* style = sheet.NumberStyleById(entry.StyleId)) {
      ok = Raw("\\listsimple") && WriteListLevel(*style, 1) && ok;
    }
    ok = Raw("\\listid") && Raw(number) && Raw("}\r\n") && ok;
  }
  // Paragraphs refer to overrides and not to lists directly, so each list gets one override that
  // changes nothing and has the same number.
  ok = Raw("}{\\*\\listoverridetable") && ok;
  for (size_t n = 0; n < m_lists.size(); ++n) {
    const std::string number = std::to_string(n + 1);
    ok = Raw("{\\listoverride\\listid") && Raw(number) && Raw("\\listoverridecount0\\ls") && Raw(number) && Raw("}") && ok;
  }
  m_blank = false;
  return Raw("}\r\n") && ok;
}

bool TWPRTFWriter::WriteStyleSheet() {
  // Without numbered styles the whole group is left out; StyleNumber then answers 0 everywhere and
  // no paragraph refers to a style.
  if (m_styleIds.empty()) return true;
  TWPRTFStyleCollection& sheet = Props().ParStyles();
  bool ok = Raw("{\\stylesheet");
  for (int id : m_styleIds) {
    const TWPRTFStyleElement* element = sheet.StyleElementById(id);
    if (element == nullptr) continue;
    const TWPTextStyle& style = element->TextStyle();
    // Ids collected from text runs are character styles. They are marked as optional groups and
    // carry no paragraph attributes.
    if (m_charStyleIds.count(id) != 0) {
      ok = Raw("\r\n{\\*") && Keyword("cs", StyleNumber(id)) && ok;
    } else {
      ok = Raw("\r\n{") && Keyword("s", StyleNumber(id)) && ok;
      ok = WriteParAttrs(style, false) && ok;
    }
    CharAttrRecord record;
    for (uint32_t slot : style.AttrSlots()) {
      const int code = AttrSlotCode(slot);
      // The style's own reference to a character style stays out of its definition, because
      // WriteCharAttrs would turn it into a "cs" word inside the entry.
      if (code >= WPAT_FirstCharAttr && code <= WPAT_LastCharAttr && code != WPAT_CharStyleSheet) {
        record.Set(code, AttrSlotValue(slot) & 0xFFFF);
      }
    }
    ok = WriteCharAttrs(record) && ok;
    if (element->IsDefault()) ok = Keyword("sdefault", 1) && ok;
    // Parent and following style are named only if they are in the written sheet; a number of 0
    // would point to no entry.
    if (StyleNumber(element->BasedOn()) > 0) ok = Keyword("sbasedon", StyleNumber(element->BasedOn())) && ok;
    const std::string next = element->NextStyleName();
    if (!next.empty()) {
      const int nextId = sheet.StyleIdByName(next);
      if (StyleNumber(nextId) > 0) ok = Keyword("snext", StyleNumber(nextId)) && ok;
    }
    // The semicolon ends the style's name, and the blank before the name ends the last keyword.
    ok = Raw(" ") && EscapedText(element->Name()) && Raw(";}") && ok;
  }
  m_blank = false;
  return Raw("}\r\n") && ok;
}

bool TWPRTFWriter::WriteOldNumbering(const TWPRTFNumberingStyle& style) {
  // Two groups are opened here, an outer one and the numbering destination inside it, and the last
  // line closes both.
  bool ok = Raw("{{\\*\\pn\\pnlvlbody");
  m_blank = true;
  // A missing, zero or negative start value becomes 1.
  const int start = std::max(style.TextStyle().GetAttr(WPAT_Number_STARTAT, 1), 1);
  switch (style.Style()) {
    case wp_lg_i: ok = Keyword("pnucrm") && Keyword("pnstart", start) && ok; break;
    case wp_i: ok = Keyword("pnlcrm") && Keyword("pnstart", start) && ok; break;
    case wp_lg_a: ok = Keyword("pnucltr") && Keyword("pnstart", start) && ok; break;
    case wp_a: ok = Keyword("pnlcltr") && Keyword("pnstart", start) && ok; break;
    case wp_1: ok = Keyword("pndec") && Keyword("pnstart", start) && ok; break;
    // Styles that are none of the five counted kinds become bullets, which have no start value.
    default: ok = Keyword("pnlvlblt") && ok; break;
  }
  CharAttrRecord record;
  for (uint32_t slot : style.TextStyle().AttrSlots()) {
    const int code = AttrSlotCode(slot);
    if (code >= WPAT_FirstCharAttr && code <= WPAT_LastCharAttr) record.Set(code, AttrSlotValue(slot) & 0xFFFF);
  }
  const int font = FontNumber(record);
  if (font >= 0) ok = Keyword("pnf", font) && ok;
  if (record.Has(WPAT_CharFontSize)) ok = Keyword("pnfs", record.Value(WPAT_CharFontSize) / 50) && ok;
  if (style.UsePrev()) ok = Keyword("pnprev") && ok;
  if (style.Indent() != 0) ok = Keyword("pnhang") && Keyword("pnindent", style.Indent()) && ok;
  std::string before, after;
  bool hasNumber = true;
  style.NumberTexts(before, after, hasNumber);
  if (!before.empty()) ok = Raw("{\\pntxtb{") && WriteLevelChars(DecodeText(kCodePageUTF8, before)) && Raw("}}") && ok;
  if (!after.empty()) ok = Raw("{\\pntxta{") && WriteLevelChars(DecodeText(kCodePageUTF8, after)) && Raw("}}") && ok;
  m_blank = false;
  return Raw("}}") && ok;
}

bool TWPRTFWriter::WriteNumbering(const TParagraph& par, bool labelOnly) {
  // Old-style numbering is still written when list references alone are switched off, since it
  // does not use them. The two general switches against numbering hold for both forms.
  if (!NumberingWanted() && !(SaveHas(kSaveOldNumbering) && !m_noNumberProps && !Options().NoNumStyles)) return true;
  int list = 0, level = 0;
  const TWPRTFNumberingStyle* style = ParagraphList(par, list, level);
  if (style == nullptr) return true;
  // The old form repeats the complete description at the paragraph, so nothing below applies to
  // it.
  if (SaveHas(kSaveOldNumbering)) return WriteOldNumbering(*style);
  if (list == 0) return true;
  // A paragraph that goes on with its list without a number of its own.
  const bool hidden = (par.GetAttr(WPAT_NumberFLAGS, 0) & kNumberFlagHidden) != 0;
  bool ok = true;
  if (!labelOnly) {
    // List levels count from 0 in the file: level 3 becomes 2, and a list without levels, which
    // has level 0 here, stays at 0.
    ok = Keyword("ls", list) && Keyword("ilvl", level > 0 ? level - 1 : 0);
    if (hidden) ok = Keyword("pnlvlcont") && ok;
  }
  // The number as shown, for readers that do not count lists themselves.
  // Texts of simple numbers depend only on the style and the count, so they are made once.
  const bool cacheable = style->Group() == 0 || !style->UsePrev();
  // The key holds the style id in the upper half and the count in the lower, so style 3 with
  // number 7 has the key 0x300000007. A grouped style that shows its enclosing levels also depends
  // on their counts, which the key lacks, so it bypasses the cache.
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(style->ID())) << 32) |
                       static_cast<uint32_t>(par.NumberValue());
  auto cached = cacheable ? m_numberTexts.find(key) : m_numberTexts.end();
  if (cached == m_numberTexts.end() && (par.GetAttr(WPAT_NumberFLAGS, 0) & kNumberFlagHidden) == 0) {
    std::string text = Props().NumberStyles().ParagraphNumberText(par);
    if (!cacheable) {
      m_numberText = std::move(text);
    } else {
      cached = m_numberTexts.emplace(key, std::move(text)).first;
    }
  } else if (cached == m_numberTexts.end()) {
    m_numberText.clear();
  }
  const std::string& number = cached != m_numberTexts.end() ? cached->second : m_numberText;
  // A paragraph without a visible number keeps its list reference but gets no label group.
  if (number.empty()) return ok;
  // The label has a group of its own, so its font and size do not carry over to the paragraph's
  // text. The "tab" at its end separates number and text.
  ok = Raw("{\\listtext") && ok;
  m_blank = true;
  CharAttrRecord record;
  for (uint32_t slot : style->TextStyle().AttrSlots()) {
    const int code = AttrSlotCode(slot);
    if (code >= WPAT_FirstCharAttr && code <= WPAT_LastCharAttr) record.Set(code, AttrSlotValue(slot) & 0xFFFF);
  }
  const int font = FontNumber(record);
  if (font >= 0) ok = Keyword("f", font) && ok;
  if (record.Has(WPAT_CharFontSize)) ok = Keyword("fs", record.Value(WPAT_CharFontSize) / 50) && ok;
  ok = Raw(" ") && WriteLevelChars(DecodeText(kCodePageUTF8, number)) && Raw("\\tab}") && ok;
  m_blank = false;
  return ok;
}

bool TWPRTFWriter::WriteParStyle(const TParagraph& par) {
  // After a paragraph with a style, one without any writes "s0" once to cancel it; further ones
  // write nothing, because m_lastParStyle is 0 by then. WriteFootnoteText resets that field, as
  // the note has written styles of its own.
  const int number = StyleNumber(par.StyleID());
  bool ok = true;
  // No "plain" before it: readers take that as the default font, which the runs do not have.
  if (number > 0) ok = Keyword("s", number);
  else if (m_lastParStyle > 0) ok = Keyword("s", 0);
  m_lastParStyle = number;
  return ok;
}

// ---------------------------------------------------------------- primitives

bool TWPRTFWriter::Raw(std::string_view text) {
  // While m_capture is set, output is diverted into that string and cannot fail. The caches rely
  // on this to record the same keywords that would otherwise go to the file, so code that runs
  // during a capture has to write through this method or Keyword.
  if (m_capture != nullptr) {
    m_capture->append(text);
    return true;
  }
  return TWPCustomTextWriter::WriteString(text);
}

bool TWPRTFWriter::Keyword(std::string_view word) {
  // After a control word the next plain character needs a blank in front, or it would be read as
  // part of the word. m_blank carries that debt until text, an escape or a closing brace settles
  // it.
  m_blank = true;
  if (m_capture != nullptr || word.size() > 64) return Raw("\\") && Raw(word);
  // One byte more than the word, for the backslash.
  uint8_t* out = Room(static_cast<int>(word.size()) + 1);
  if (out == nullptr) return false;
  *out++ = '\\';
  std::memcpy(out, word.data(), word.size());
  CommitRoom(out + word.size());
  return true;
}

bool TWPRTFWriter::Keyword(std::string_view word, int value) {
  m_blank = true;
  if (m_capture != nullptr || word.size() > 64) {
    char buffer[80];
    size_t length = 0;
    buffer[length++] = '\\';
    // Cutting the word at 64 bytes leaves 16 in the buffer, enough for the backslash and the
    // eleven characters of the longest number.
    const size_t wordLength = std::min(word.size(), sizeof buffer - 16);
    std::memcpy(buffer + length, word.data(), wordLength);
    length += wordLength;
    length += FormatInteger(value, buffer + length);
    return Raw(std::string_view(buffer, length));
  }
  // Straight into the output buffer: keywords are written for every formatted run.
  uint8_t* out = Room(static_cast<int>(word.size()) + 16);
  if (out == nullptr) return false;
  *out++ = '\\';
  std::memcpy(out, word.data(), word.size());
  out += word.size();
  out += FormatInteger(value, reinterpret_cast<char*>(out));
  CommitRoom(out);
  return true;
}

bool TWPRTFWriter::WriteString(std::string_view text) {
  // Stretches without special characters are passed on in one piece. start marks the first byte
  // not yet written, and each escape moves it past the escaped character.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    // Bytes from 128 up pass unchanged, so callers with UTF-8 text use EscapedText instead.
    if (c != '\\' && c != '{' && c != '}' && c >= 32) continue;
    if (i > start && !Raw(text.substr(start, i - start))) return false;
    const bool ok = c >= 32 ? (Raw("\\") && WriteByte(c)) : Raw("\\'" + Hex2(c));
    if (!ok) return false;
    start = i + 1;
  }
  return start >= text.size() || Raw(text.substr(start));
}

bool TWPRTFWriter::EscapedText(std::string_view utf8) {
  bool plain = true;
  for (char c : utf8) plain = plain && static_cast<uint8_t>(c) < 128;
  // Pure ASCII needs no decoding and takes the short way.
  if (plain) return Escaped(utf8);
  // Letters beyond ASCII as unicode escapes, so that every reader gets them back whatever its code page.
  bool ok = true;
  std::string ascii;
  for (char16_t ch : DecodeText(kCodePageUTF8, utf8)) {
    if (ch < 128) {
      ascii += static_cast<char>(ch);
      continue;
    }
    // The letters gathered so far must go out before the escape, or the text would change its
    // order.
    ok = Escaped(ascii) && WriteUnicode(ch) && ok;
    ascii.clear();
  }
  return Escaped(ascii) && ok;
}

bool TWPRTFWriter::WriteUnicode(char16_t ch) {
  // The keyword takes a signed 16-bit number, so codes above 32767 are written as negative:
  // U+FFFD, 65533, becomes -3.
  const int value = ch > 32767 ? static_cast<int>(ch) - 65536 : static_cast<int>(ch);
  m_blank = false;
  char buffer[16] = {'\\', 'u'};
  size_t length = 2 + FormatInteger(value, buffer + 2);
  // The blank ends the number and belongs to the keyword. The "?" is the one replacement character
  // that "uc1" in the header announces; readers that understand the code skip it. The longest
  // result, for -32768, is ten bytes.
  buffer[length++] = ' ';
  buffer[length++] = '?';
  return Raw(std::string_view(buffer, length));
}

// ---------------------------------------------------------------- header

bool TWPRTFWriter::WritePageData() {
  // Sizes and margins are written without comparing them to a default, so a reader does not fall
  // back on its own values.
  const TTextHeader& header = Document().Header();
  bool ok = true;
  if (header.Landscape()) ok = Keyword("landscape") && ok;
  if (header.MarginMirror()) ok = Keyword("margmirror") && ok;
  ok = Keyword("paperw", header.PageWidth()) && Keyword("paperh", header.PageHeight()) && ok;
  ok = Keyword("margl", header.LeftMargin()) && Keyword("margr", header.RightMargin()) && ok;
  ok = Keyword("margt", header.TopMargin()) && Keyword("margb", header.BottomMargin()) && ok;
  ok = Keyword("headery", header.MarginHeader()) && Keyword("footery", header.MarginFooter()) && ok;
  return ok;
}

bool TWPRTFWriter::WriteVariables() {
  // Variables fall into four kinds, tested in a fixed order: binary data, document variables, info
  // names, and user properties for the rest. The filters further down repeat these tests, so an
  // item is written in exactly one group.
  TWPRTFExtraDataCollection& variables = Document().RTFVariables();
  bool ok = true;
  std::string info, userProps, binary;
  bool anyInfo = false, anyProps = false, anyBinary = false, anyDocVars = false;
  // Collected first so that each group is written once, in the order of the collection.
  for (int i = 0; i < variables.Count(); ++i) {
    TWPRTFExtraDataItem* item = variables.Items(i);
    if (item == nullptr || !item->HasOption(wpxSaveToRTF) || item->Name().empty()) continue;
    std::string name = item->Name();
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    // The generator has its own group, which WriteHeader writes; a variable of that name would
    // give a second one.
    if (name == "generator") continue;
    if (item->Mode() == wpxBinaryVariable) anyBinary = true;
    else if (item->HasOption(wpxDocVariable)) anyDocVars = true;
    else if (item->IsInfoName()) anyInfo = true;
    else anyProps = true;
  }
  // Applies the same conditions as the pass above, which has to stay so: otherwise a group could
  // be opened with nothing in it, or an item left out.
  auto each = [&](auto&& body) {
    for (int i = 0; i < variables.Count(); ++i) {
      TWPRTFExtraDataItem* item = variables.Items(i);
      if (item == nullptr || !item->HasOption(wpxSaveToRTF) || item->Name().empty()) continue;
      std::string name = item->Name();
      std::transform(name.begin(), name.end(), name.begin(),
                     [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
      if (name == "generator") continue;
      body(*item, name);
    }
  };
  if (anyInfo) {
    ok = Raw("{\\info") && ok;
    each([&](TWPRTFExtraDataItem& item, const std::string& name) {
      if (item.Mode() == wpxBinaryVariable || !item.IsInfoName() || item.HasOption(wpxDocVariable)) return;
      // These four names go out as plain groups. The others get the \* prefix, which lets a reader
      // pass over a group it does not know.
      const bool plain = name == "manager" || name == "company" || name == "category" || name == "hlinkbase";
      ok = Raw(plain ? "{\\" : "{\\*\\") && Raw(name) && Raw(" ") && EscapedText(item.Text()) && Raw("}\r\n") && ok;
    });
    ok = Raw("}") && ok;
  }
  if (anyProps) {
    ok = Raw("{\\*\\userprops ") && ok;
    each([&](TWPRTFExtraDataItem& item, const std::string&) {
      if (item.Mode() == wpxBinaryVariable || item.IsInfoName() || item.HasOption(wpxDocVariable)) return;
      // The name as it was given, and the type of the value.
      int type = 30;
      switch (item.SubType()) {
        // A number is written as type 3, a boolean as 11 and a date as 64; anything else stays
        // text, type 30.
        case wpxNumber: type = 3; break;
        case wpxBoolean: type = 11; break;
        case wpxDate: type = 64; break;
        default: break;
      }
      ok = Raw("{\\propname ") && EscapedText(item.Name()) && Raw("}") && Keyword("proptype", type) &&
           Raw("{\\staticval ") && EscapedText(item.Text()) && Raw("}") && ok;
    });
    ok = Raw("}") && ok;
  }
  if (anyDocVars) {
    each([&](TWPRTFExtraDataItem& item, const std::string&) {
      if (item.Mode() == wpxBinaryVariable || !item.HasOption(wpxDocVariable)) return;
      ok = Raw("{\\*\\docvar {") && EscapedText(item.Name()) && Raw("}{") && EscapedText(item.Text()) && Raw("}}\r\n") && ok;
    });
  }
  if (anyBinary) {
    ok = Raw("{\\*\\wpbininfo") && ok;
    each([&](TWPRTFExtraDataItem& item, const std::string& name) {
      if (item.Mode() != wpxBinaryVariable) return;
      const TWPMemoryStream& data = item.Data();
      // Binary data is written in hex, two digits a byte, and under the lower-case form of the
      // name, unlike user properties, which keep theirs.
      ok = Raw("{\\wpbinname ") && Escaped(name) && Raw("}\\proptype30{\\wpbindata ") &&
           WriteHex(std::span<const uint8_t>(data.Memory(), static_cast<size_t>(data.Size()))) && Raw("}") && ok;
    });
    ok = Raw("}") && ok;
  }
  return ok;
}

bool TWPRTFWriter::WriteHeader() {
  bool ok = true;
  // This choice decides whether the outermost group is opened. WriteFooter tests the same two
  // switches before it closes that group, so the conditions must stay equal.
  const bool startTags = !SaveHas(kSaveNoStartTags) && !Options().NoStartTags;
  if (startTags) {
    ok = Raw("{\\rtf1\\ansi\\deff0") && ok;
    // One replacement character follows each unicode escape, as WriteUnicode writes them.
    if (!SaveHas(kSaveNoCodePage)) ok = Keyword("uc1") && Keyword("ansicpg", CodePage()) && ok;
    ok = Keyword("deftab", std::max(Document().Header().DefaultTabstop(), 1)) && ok;
    if (Document().Header().DefaultLanguage() > 0) ok = Keyword("deflang", Document().Header().DefaultLanguage()) && ok;
  }
  if (!SaveHas(kSaveNoFontTable) && !m_fonts.empty()) {
    ok = Raw("{\\fonttbl") && ok;
    for (size_t i = 0; i < m_fonts.size(); ++i) {
      const TFontKey& key = m_fonts[i];
      std::string name = Props().FontName(key.Index);
      // The part of a stored name from the first "$" on is not written: "Name$1" becomes "Name".
      const size_t cut = name.find('$');
      if (cut != std::string::npos) name.resize(cut);
      name = TrimBlanks(name);
      ok = Raw("{\\f") && Raw(std::to_string(i)) && Raw("\\fnil") && ok;
      if (key.Charset >= 0) ok = Raw("\\fcharset") && Raw(std::to_string(key.Charset)) && ok;
      // Font names are UTF-8 in the store; bytes above 127 go out in the font's code page.
      const int codePage = key.Charset >= 0 ? CharsetToCodePage(key.Charset) : CodePage();
      std::u16string wide = DecodeText(kCodePageUTF8, name);
      ok = Raw(" ") && ok;
      for (char16_t ch : wide) {
        std::string bytes;
        // ASCII is escaped as usual. A letter the code page holds as one byte becomes a hex
        // escape, with 1252 standing in for multi-byte pages, and whatever remains becomes a
        // unicode escape.
        if (ch < 128) {
          bytes = std::string(1, static_cast<char>(ch));
          ok = Escaped(bytes) && ok;
        } else if (TWPTextEncoder::EncodeOne(IsSingleByteCodePage(codePage) ? codePage : 1252, ch, bytes) &&
                   bytes.size() == 1) {
          ok = Raw("\\'" + Hex2(static_cast<uint8_t>(bytes[0]))) && ok;
        } else {
          ok = WriteUnicode(ch) && ok;
        }
      }
      ok = Raw(";}") && ok;
    }
    ok = Raw("}") && ok;
  }
  if (!SaveHas(kSaveNoColorTable) && (m_anyColor || !m_colors.empty())) {
    // The semicolon right after the word is entry 0, the automatic colour, which is why collected
    // colours count from 1.
    ok = Raw("{\\colortbl;") && ok;
    for (int palette : m_colors) {
      const uint32_t rgb = Props().ColorAt(palette);
      // Red is the lowest byte of the stored value and blue the third: 0x0000FF is pure red.
      ok = Raw("\\red" + std::to_string(rgb & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
               std::to_string((rgb >> 16) & 0xFF) + ";") &&
           ok;
    }
    ok = Raw("}") && ok;
  }
  if (!SaveHas(kSaveNoPageData) && !Options().NoPageInfo) ok = WritePageData() && ok;
  if (!Options().OnlyBody && !SaveHas(kSaveNoHeaders)) {
    // The ranges of all header and footer blocks decide which page kinds the document must
    // announce, since the blocks themselves follow later.
    bool special = false, title = false, facing = false;
    for (int b = 0; b < Document().BlockCount(); ++b) {
      const TWPRTFDataBlock* block = Document().BlockAt(b);
      if (block->Kind() != wpIsHeader && block->Kind() != wpIsFooter) continue;
      const TWPPagePropertyRange range = block->Range();
      if (range == wpraOnLastPage || range == wpraNotOnFirstAndLastPages) special = true;
      if (range == wpraOnFirstPage || range == wpraNotOnFirstPage) title = true;
      if (range == wpraOnOddPages || range == wpraOnEvenPages) facing = true;
    }
    ok = Raw("\\endnhere\\sectdefaultcl") && ok;
    m_blank = true;
    if (special || facing) ok = Keyword("wpspecialhf") && ok;
    // A title page the document states wins over the headers it has.
    const TTextHeader::TTitlePage titlePage = Document().Header().TitlePage();
    if (titlePage != TTextHeader::wptpUnknown) title = titlePage == TTextHeader::wptpOn;
    if (title) ok = Keyword("titlepg") && ok;
    if (facing) ok = Keyword("facingp") && ok;
  }
  if (!GeneratorText().empty()) ok = Raw("{\\*\\generator ") && Escaped(GeneratorText()) && Raw(";}") && ok;
  if (!SaveHas(kSaveNoVariables) && !Options().NoVariables) ok = WriteVariables() && ok;
  // Lists and styles come after fonts and colours because their entries refer to both by number.
  ok = WriteListTable() && ok;
  ok = WriteStyleSheet() && ok;
  // The body is not put in a group of its own: the last paragraph keeps its attributes when the reader
  // reaches the end of the input.
  ok = Raw("\r\n") && ok;
  m_blank = false;
  return ok;
}

// ---------------------------------------------------------------- blocks

bool TWPRTFWriter::BeginBlock(TWPRTFDataBlock& block) {
  // Returning false means that the block is not written at all. On true a group is left open,
  // which EndBlock closes.
  if (Options().OnlyBody) return false;
  if (block.Kind() == wpIsFootnote) {
    // Footnote texts without footnote object follow the body, each in its own footnote group.
    if (!AfterBody() || m_footnotesWritten.count(&block) != 0) return false;
    bool ok = CloseCharGroup();
    ok = CloseOpenFields() && ok;
    // The group starts with a clean paragraph state, so the first paragraph inside must write its
    // attributes in full whatever stood before the group.
    m_parValid = false;
    m_firstParagraph = true;
    ok = Raw("{\\*\\footnote") && ok;
    m_blank = true;
    return ok;
  }
  const bool header = block.Kind() == wpIsHeader;
  if (!header && block.Kind() != wpIsFooter) return false;
  // A later section's headers and footers are written where the section starts.
  if (block.UsedForSectionID() != 0 && !m_writingSectionBlocks) return false;
  // Headers and footers have separate switches.
  if (header ? SaveHas(kSaveNoHeaders) : SaveHas(kSaveNoFooters)) return false;
  const std::string_view base = header ? "header" : "footer";
  const TWPPagePropertyRange range = block.Range();
  std::string group;
  if (SaveHas(kSaveStandardHeadFoot) || m_onlyStandardHeadFoot) {
    switch (range) {
      case wpraOnFirstPage: group = "f"; break;
      case wpraOnAllPages: group = ""; break;
      case wpraOnOddPages: group = "r"; break;
      case wpraOnEvenPages: group = "l"; break;
      // Ranges without a standard word are left out when only standard headers and footers are
      // wanted.
      default: return false;
    }
  }
  bool ok = CloseCharGroup();
  ok = Raw("\r\n") && ok;
  if (!block.Name().empty() && !(SaveHas(kSaveStandardHeadFoot) || m_onlyStandardHeadFoot)) {
    ok = Raw("{\\*\\wpelementname{") && Escaped(block.Name()) && Raw("}}") && ok;
  }
  switch (range) {
    case wpraOnFirstPage: ok = Raw("{\\") && Raw(base) && Raw("f ") && ok; break;
    case wpraOnAllPages: ok = Raw("{\\") && Raw(base) && Raw(" ") && ok; break;
    case wpraOnEvenPages: ok = Raw("{\\") && Raw(base) && Raw("l ") && ok; break;
    case wpraOnOddPages: ok = Raw("{\\") && Raw(base) && Raw("r ") && ok; break;
    default:
      // Other ranges get a word of the engine's own with the range number in it. The \* prefix
      // lets other readers skip the group and its text.
      ok = Raw("{\\*\\wp") && Raw(base) && Raw(std::to_string(static_cast<int>(range))) && Raw(" ") && ok;
      break;
  }
  m_blank = false;
  if (block.Readonly()) ok = Keyword("wpreadonly", 1) && ok;
  // As with footnotes, nothing written before the group may be taken as the current paragraph
  // state.
  m_parValid = false;
  m_firstParagraph = true;
  return ok;
}

bool TWPRTFWriter::EndBlock(TWPRTFDataBlock&) {
  // The groups are closed from the inside out: the run, then fields still open, then the block's
  // own group.
  bool ok = CloseCharGroup();
  ok = CloseOpenFields() && ok;
  m_parValid = false;
  m_blank = false;
  return Raw("}\r\n") && ok;
}

// ---------------------------------------------------------------- characters

bool TWPRTFWriter::CloseCharGroup() {
  if (!m_charGroupOpen) return true;
  // Text outside a run group is written in code page 1252, so the page and the reverse table
  // return to that together with the flag. Without an open group the call changes nothing and may
  // be repeated freely.
  m_charGroupOpen = false;
  m_blank = false;
  m_codePageCurrent = 1252;
  m_reverse = nullptr;
  return Raw("}");
}

bool TWPRTFWriter::WriteCharAttrs(const CharAttrRecord& record) {
  // Writes the keywords of one set of character attributes and is shared by text runs and the
  // style sheet. It refers to fonts, colours and styles by the numbers from Prepare and writes
  // nothing for attributes the record does not have.
  bool ok = true;
  if (m_noCharStyles == false && record.Has(WPAT_CharStyleSheet) && StyleNumber(record.Value(WPAT_CharStyleSheet)) > 0) {
    ok = Keyword("cs", StyleNumber(record.Value(WPAT_CharStyleSheet))) && ok;
  }
  const int font = FontNumber(record);
  if (font >= 0) ok = Keyword("f", font) && ok;
  if (record.Has(WPAT_CharFontSize)) ok = Keyword("fs", record.Value(WPAT_CharFontSize) / 50) && ok;
  if (record.Has(WPAT_CharColor)) ok = Keyword("cf", ColorNumber(record.Value(WPAT_CharColor))) && ok;
  if (record.Has(WPAT_CharBGColor) && ColorNumber(record.Value(WPAT_CharBGColor)) > 0) {
    // Other programs show a text background as highlight; "cb" alone they drop.
    ok = Keyword("highlight", ColorNumber(record.Value(WPAT_CharBGColor))) && ok;
  }
  if (record.Has(WPAT_CharWidth)) ok = Keyword("charscalex", record.Value(WPAT_CharWidth)) && ok;
  if (record.Has(WPAT_CharLevel)) {
    const int level = record.Value(WPAT_CharLevel);
    // Bit 15 marks lowered text and the rest is the distance: 6 writes "up6" and 0x8006 writes
    // "dn6".
    ok = ((level & 0x8000) != 0 ? Keyword("dn", level & 0x7FFF) : Keyword("up", level)) && ok;
  }
  if (record.Has(WPAT_CharSpacing)) {
    const int spacing = record.Value(WPAT_CharSpacing);
    // Values from 32768 up stand for condensed text: 32788 is written as -20, while 20 stays 20.
    ok = Keyword("expndtw", spacing >= 32768 ? -(spacing - 32768) : spacing) && ok;
  }
  if (record.Has(WPAT_CharEffect)) {
    const int effect = record.Value(WPAT_CharEffect);
    // The low six bits are written as one number. Bits 6 to 9 each have a word of their own, and
    // bits 11 to 13 hold a small number for "animtext".
    if ((effect & 0x3F) != 0) ok = Keyword("wpcustcs", effect & 0x3F) && ok;
    if ((effect & (1 << 6)) != 0) ok = Keyword("shad", 1) && ok;
    if ((effect & (1 << 7)) != 0) ok = Keyword("embo", 1) && ok;
    if ((effect & (1 << 8)) != 0) ok = Keyword("impr", 1) && ok;
    if ((effect & (1 << 9)) != 0) ok = Keyword("outl", 1) && ok;
    if (((effect >> 11) & 7) != 0) ok = Keyword("animtext", (effect >> 11) & 7) && ok;
    // An effect value set to none is kept as such.
    if (effect == 0) ok = Keyword("shad", 0) && ok;
  }
  if (record.Has(WPAT_CharStyleMask)) {
    const int mask = record.Value(WPAT_CharStyleMask);
    // The mask tells which styles the record decides and the other value which of them are on. A
    // style in the mask alone is written with 0, as in "b0", which switches off what a paragraph
    // style may have set.
    const int on = record.Has(WPAT_CharStyleON) ? record.Value(WPAT_CharStyleON) : 0;
    for (const TStyleWord& style : kStyleWords) {
      if ((mask & (1 << style.Bit)) == 0) continue;
      if (style.Bit == afsProtected && Options().NoAfsProtected) continue;
      ok = Keyword(style.Word, (on >> style.Bit) & 1) && ok;
    }
    if ((mask & StyleBit(afsUnderline)) != 0) {
      const bool underline = (on & StyleBit(afsUnderline)) != 0;
      const int mode = record.Has(WPAT_UnderlineMode) ? record.Value(WPAT_UnderlineMode) : 0;
      // Modes 2 to 18 have their own words, which also switch underlining on. Every other case
      // goes out as "ul" with 1 or 0.
      if (underline && mode >= 2 && mode <= 18) {
        ok = Keyword(kUnderlineWords[mode]) && ok;
      } else {
        ok = Keyword("ul", underline ? 1 : 0) && ok;
        // A solid underline set as a mode is told apart from the plain underline bit.
        if (underline && mode == 1) ok = Keyword("wpulmode", 1) && ok;
      }
    }
  }
  if (record.Has(WPAT_CharHighlight)) ok = Keyword("wphigh", record.Value(WPAT_CharHighlight)) && ok;
  if (record.Has(WPAT_UnderlineColor)) {
    ok = Keyword("ulc", ColorNumber(UnderlineColorIndex(record.Value(WPAT_UnderlineColor)))) && ok;
  }
  if (record.Has(WPAT_TextLanguage)) ok = Keyword("lang", record.Value(WPAT_TextLanguage)) && ok;
  return ok;
}

bool TWPRTFWriter::SetCharAttr(uint32_t index) {
  // Formatted runs are groups of their own, so nothing needs resetting when the formatting ends.
  m_pendingAttr = SaveHas(kSaveNoCharFormat) ? 0 : index;
  return CloseCharGroup();
}

// Builds the opening text of a run group once for each attribute index. The reference returned
// points into a vector that may grow, so it should be used before this method is called again.
const TWPRTFWriter::TAttrText& TWPRTFWriter::AttrText(uint32_t index) {
  if (index >= m_attrTexts.size()) m_attrTexts.resize(index + 256);
  TAttrText& text = m_attrTexts[index];
  if (text.Ready) return text;
  text.Ready = true;
  const CharAttrRecord& record = Props().AttrCache().GetCharAttr(index);
  // A record without any attribute needs no group, and its text stays plain.
  text.Open = record.SetMask != 0;
  if (!text.Open) return text;
  // The keywords of an attribute index do not change during one write, so they are made once.
  const bool blank = m_blank;
  text.Text = "{";
  // WriteCharAttrs is recorded into the cache and not written. It changes m_blank on the way,
  // which is put back afterwards because nothing has reached the file yet.
  m_capture = &text.Text;
  WriteCharAttrs(record);
  m_capture = nullptr;
  m_blank = blank;
  text.CodePage = 1252;
  if (record.Has(WPAT_CharCharset)) {
    const int cp = CharsetToCodePage(record.Value(WPAT_CharCharset));
    // Charsets with a single-byte page let letters go out as bytes. Any other charset except 0
    // sets page 0, for which WriteCharRun has no byte form, so its letters become unicode escapes.
    if (cp > 0 && IsSingleByteCodePage(cp)) text.CodePage = cp;
    else if (record.Value(WPAT_CharCharset) != 0) text.CodePage = 0;
  }
  if (text.CodePage != 1252 && text.CodePage > 0) text.Reverse = ReverseCodePage(text.CodePage);
  return text;
}

bool TWPRTFWriter::OpenCharGroup() {
  // Called ahead of each piece of text. An open group already belongs to the pending attribute,
  // because SetCharAttr closes the old one whenever the attribute is set.
  if (m_charGroupOpen || m_pendingAttr == 0) return true;
  const TAttrText& text = AttrText(m_pendingAttr);
  if (!text.Open) return true;
  m_charGroupOpen = true;
  // A text longer than its brace ends in a control word, and the first character after it then
  // needs a blank.
  m_blank = text.Text.size() > 1;
  m_codePageCurrent = text.CodePage;
  m_reverse = text.Reverse;
  return Raw(text.Text);
}

bool TWPRTFWriter::WriteOptionalHyphen() {
  bool ok = OpenCharGroup();
  // This is a control symbol and not a word: it ends by itself, so no blank is due before or after
  // it.
  m_blank = false;
  return Raw("\\-") && ok;
}

bool TWPRTFWriter::WriteChar(char16_t ch) { return WriteCharRun(&ch, 1); }

bool TWPRTFWriter::WriteCharRun(const char16_t* chars, int count) {
  if (!OpenCharGroup()) return false;
  // Written straight into the output buffer, a chunk at a time; a character takes at most 10 bytes.
  constexpr int kChunk = 512;
  const int codePage = m_codePageCurrent;
  // The reverse table is used for single-byte pages other than 1252, which has a rule of its own
  // further down.
  const uint8_t* reverse = codePage != 1252 && codePage > 0 ? m_reverse : nullptr;
  // The flag is held in a local variable during the loop and stored back at the end, so that the
  // inner loop does not touch the object.
  bool blank = m_blank;
  int i = 0;
  while (i < count) {
    const int end = std::min(count, i + kChunk);
    uint8_t* out = Room(kChunk * 10 + 16);
    if (out == nullptr) return false;
    for (; i < end; ++i) {
#if defined(__SSE2__)
      // Eight plain ASCII characters at a time: no escapes, so they are packed to bytes as they are.
      if (!blank) {
        // Signed compares: code units from 0x8000 up count as below 32.
        const __m128i low = _mm_set1_epi16(32);
        const __m128i high = _mm_set1_epi16(127);
        while (i + 8 <= end) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
          __m128i bad = _mm_or_si128(_mm_cmplt_epi16(v, low), _mm_cmpgt_epi16(v, high));
          bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
          bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16('{')));
          bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16('}')));
          // One unsuitable character among the eight stops the block loop. The code below handles
          // the next character singly, and then blocks are tried again.
          if (_mm_movemask_epi8(bad) != 0) break;
          _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
          out += 8;
          i += 8;
        }
        if (i >= end) break;
      }
#endif
      const char16_t ch = chars[i];
      if (ch >= 32 && ch < 128 && ch != '\\' && ch != '{' && ch != '}') {
        if (blank) {
          *out++ = ' ';
          blank = false;
        }
        *out++ = static_cast<uint8_t>(ch);
        continue;
      }
      switch (ch) {
        case 9:
          std::memcpy(out, "\\tab", 4);
          out += 4;
          // The control word needs a separating blank before following text, just as keywords
          // written through Keyword do.
          blank = true;
          break;
        case 10:
          std::memcpy(out, "\\line", 5);
          out += 5;
          blank = true;
          break;
        case '\\':
        case '{':
        case '}':
          *out++ = '\\';
          *out++ = static_cast<uint8_t>(ch);
          blank = false;
          break;
        // A zero unit has no text form and is dropped.
        case 0: break;
        case kNonBreakingHyphen:
          std::memcpy(out, "\\_", 2);
          out += 2;
          blank = false;
          break;
        default: {
          uint8_t byte = 0;
          if (ch < 32) {
            // Control codes other than tab, line feed and zero are kept as hex escapes: 12 becomes
            // \'0C.
            byte = static_cast<uint8_t>(ch);
          } else if (codePage == 1252 && ch >= 160 && ch < 256) {
            // Latin-1 letters of code page 1252 runs go out as their byte.
            if (blank) *out++ = ' ';
            // From 160 to 255 the code and the byte of page 1252 are the same. Between 128 and 159
            // they differ, so those codes do not come here and end up as unicode escapes.
            blank = false;
            *out++ = static_cast<uint8_t>(ch);
            break;
          } else if (reverse != nullptr && reverse[ch] >= 128) {
            // Zero in the table means that the page lacks the letter, and the letter then becomes
            // a unicode escape.
            byte = reverse[ch];
          }
          if (byte != 0) {
            *out++ = '\\';
            *out++ = '\'';
            *out++ = static_cast<uint8_t>(kHexDigits[byte >> 4]);
            *out++ = static_cast<uint8_t>(kHexDigits[byte & 15]);
            blank = false;
            break;
          }
          const int value = ch > 32767 ? static_cast<int>(ch) - 65536 : static_cast<int>(ch);
          *out++ = '\\';
          *out++ = 'u';
          out += FormatInteger(value, reinterpret_cast<char*>(out));
          *out++ = ' ';
          *out++ = '?';
          blank = false;
          break;
        }
      }
    }
    CommitRoom(out);
  }
  // Only now does the object learn whether the last thing written was a control word, as after a
  // tab at the end of a run.
  m_blank = blank;
  return true;
}

// ---------------------------------------------------------------- paragraphs

void TWPRTFWriter::ParSignature(const TParagraph& par, std::string& key) const {
  // Collects everything the paragraph's keywords depend on into one byte string. Equal strings let
  // OpenParagraph skip "pard" and its attributes, so a new paragraph keyword that depends on
  // anything not listed here would be lost on the second of two paragraphs.
  key.clear();
  const bool inCell = par.IsCell();
  auto add = [&](uint32_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  add(static_cast<uint32_t>(par.StyleID()));
  add(static_cast<uint32_t>(TableLevel()));
  add(inCell ? 1u : 0u);
  add(par.Has(psHiddenParagraph) ? 1u : 0u);
  add(par.Has(psNewPage) ? 1u : 0u);
  add(par.Has(psRightToLeft) ? 1u : 0u);
  for (uint32_t slot : par.AttrSlots()) {
    // Cell definition codes are written with the row and not with the paragraph, so they must not
    // make two cell paragraphs differ.
    if (inCell && IsCellDefinitionCode(AttrSlotCode(slot))) continue;
    add(slot);
  }
  // A divider between attributes and tabs, so that a tab slot cannot pass for an attribute slot of
  // another paragraph.
  add(0xFFFFFFFFu);
  for (uint32_t tab : par.TabSlots()) add(tab);
}

bool TWPRTFWriter::WriteBorderSide(std::string_view sideWord, const TWPTextStyle& style, int typeCode,
                                   int widthCode, int colorCode, bool always) {
  int type = 0, width = 0, color = 0;
  const bool hasType = SlotValue(style, typeCode, type);
  const bool hasWidth = SlotValue(style, widthCode, width);
  const bool hasColor = SlotValue(style, colorCode, color);
  // A side without type, width or colour is left out altogether unless the caller insists on it.
  if (!hasType && !hasWidth && !hasColor && !always) return true;
  // The side word comes first, because the type, width and colour words after it apply to the side
  // named last.
  bool ok = Keyword(sideWord);
  // An unknown type drops its word only; width and colour are still written.
  if (hasType && type >= 0 && type < static_cast<int>(std::size(kBorderTypeWords))) ok = Keyword(kBorderTypeWords[type]) && ok;
  if (hasWidth) ok = Keyword("brdrw", width) && ok;
  if (hasColor) ok = Keyword("brdrcf", ColorNumber(color)) && ok;
  return ok;
}

bool TWPRTFWriter::WriteParAttrs(const TWPTextStyle& par, bool inCell) {
  // Writes paragraph attributes for body text, styles and footnotes, and for cells with inCell
  // set. In a cell the codes of the cell definition are passed over, since WriteRowDefinition
  // writes them.
  bool ok = true;
  auto skip = [&](int code) { return inCell && IsCellDefinitionCode(code); };
  int value = 0;
  // A successful test also leaves the attribute in value, which the statement after it uses. Each
  // test therefore has to stand directly before its keyword.
  auto has = [&](int code) { return !skip(code) && par.HasAttr(code, value); };
  if (has(WPAT_IndentLeft)) ok = Keyword("li", value) && ok;
  if (has(WPAT_IndentFirst)) ok = Keyword("fi", value) && ok;
  if (has(WPAT_IndentRight)) ok = Keyword("ri", value) && ok;
  if (has(WPAT_SpaceBefore)) ok = Keyword("sb", value) && ok;
  if (has(WPAT_SpaceAfter)) ok = Keyword("sa", value) && ok;
  if (has(WPAT_ParProtected) && !Options().NoAfsProtected && value == 2) ok = Keyword("wpparprot", 1) && ok;
  // The store holds percent and the file 240ths of a line: 150 percent becomes 360. The line
  // height wins over the absolute spacing, which is written only when there is none.
  if (has(WPAT_LineHeight)) ok = Keyword("sl", value * 240 / 100) && Keyword("slmult", 1) && ok;
  else if (has(WPAT_SpaceBetween)) ok = Keyword("slmult", 0) && Keyword("sl", value) && ok;
  for (int t = 0; t < par.TabCount(); ++t) {
    // The words for kind, leader and colour describe the tab that follows, so the position,
    // written last, completes each tab.
    const TWPTabStop tab = par.TabAt(t);
    switch (tab.Kind) {
      case tkRight: ok = Keyword("tqr") && ok; break;
      case tkCenter: ok = Keyword("tqc") && ok; break;
      case tkDecimal: ok = Keyword("tqdec") && ok; break;
      default: break;
    }
    static constexpr std::string_view kLeaders[] = {"", "tldot", "tlmdot", "tlhyph", "tlul", "tlth", "tleq", "tlarrow"};
    // The test also protects the lookup: the table has eight entries, and number 0, no leader, has
    // no word.
    if (tab.Fill > 0 && tab.Fill < 8) ok = Keyword(kLeaders[tab.Fill]) && ok;
    if (tab.Color > 0) ok = Keyword("tbxcolor", ColorNumber(tab.Color)) && ok;
    ok = Keyword(tab.Kind == tkBarTab ? "tb" : "tx", tab.Position) && ok;
  }
  if (has(WPAT_Alignment) && value >= 0 && value <= 3) {
    static constexpr std::string_view kAlign[] = {"ql", "qc", "qr", "qj"};
    ok = Keyword(kAlign[value]) && ok;
  }
  if (has(WPAT_VertAlignment) && value >= 0 && value <= 3) {
    static constexpr std::string_view kVert[] = {"vertalt", "vertalc", "vertalb", "vertalj"};
    ok = Keyword(kVert[value]) && ok;
  }
  if (has(WPAT_ParID)) ok = Keyword("wpparid", value) && ok;
  if (has(WPAT_ParFlags)) ok = Keyword("wpparflg", value) && ok;
  if (has(WPAT_ParKeepN) && !Options().IgnoreKeepN) ok = Keyword("keepn") && ok;
  if (has(WPAT_ParKeep)) ok = Keyword("keep") && ok;
  if (has(WPAT_NoWrap)) ok = Keyword("nowwrap", 1) && ok;
  // Frames belong to paragraphs in the text; a cell is placed by its row.
  if (!inCell) ok = WriteFrameAttrs(par) && ok;
  if (has(WPAT_paresK)) ok = Keyword("wpmaxpar", value) && ok;
  if (has(WPAT_PAR_FORMAT)) ok = Keyword("wpcellfrm", value) && ok;
  if (has(WPAT_ParIsOutline) && value != 0) {
    int level = 0;
    par.HasAttr(WPAT_NumberLevel, level);
    ok = Keyword("toc", level) && ok;
  }
  // Borders and shading of paragraphs outside the cell definition.
  if (!inCell) {
    // Each side's border, and the space between it and the text.
    struct TSide {
      const char* Word;
      int Type, Width, Color, Padding;
    };
    static constexpr TSide kSides[] = {
        {"brdrl", WPAT_BorderTypeL, WPAT_BorderWidthL, WPAT_BorderColorL, WPAT_PaddingLeft},
        {"brdrt", WPAT_BorderTypeT, WPAT_BorderWidthT, WPAT_BorderColorT, WPAT_PaddingTop},
        {"brdrr", WPAT_BorderTypeR, WPAT_BorderWidthR, WPAT_BorderColorR, WPAT_PaddingRight},
        {"brdrb", WPAT_BorderTypeB, WPAT_BorderWidthB, WPAT_BorderColorB, WPAT_PaddingBottom}};
    for (const TSide& side : kSides) {
      int type = 0, space = 0;
      ok = WriteBorderSide(side.Word, par, side.Type, side.Width, side.Color, false) && ok;
      // The space is written only for a side that has a border type, right after that side's
      // border words, to which it belongs.
      if (SlotValue(par, side.Type, type) && SlotValue(par, side.Padding, space)) ok = Keyword("brsp", space) && ok;
    }
    ok = WriteBorderSide("brdrbar", par, WPAT_BorderTypeBar, WPAT_BorderWidthBar, WPAT_BorderColorBar, false) && ok;
    // Stored in percent and written in hundredths of a percent, so 25 becomes 2500; the reader
    // divides by 100 again.
    if (par.HasAttr(WPAT_ShadingValue, value)) ok = Keyword("shading", value * 100) && ok;
    if (par.HasAttr(WPAT_ShadingType, value) && value >= 0 && value < 15 && !kShadingWords[value].empty()) {
      ok = Keyword(kShadingWords[value]) && ok;
    }
    if (par.HasAttr(WPAT_FGColor, value)) ok = Keyword("cfpat", ColorNumber(value)) && ok;
    if (par.HasAttr(WPAT_BGColor, value)) ok = Keyword("cbpat", ColorNumber(value)) && ok;
  }
  return ok;
}

// The attributes of paragraphs with the same signature are the same keywords, so they are made once.
bool TWPRTFWriter::WriteCachedParAttrs(const TParagraph& par) {
  // The key is the signature OpenParagraph has just built. It must not be swapped away before this
  // call, or the text would be filed under another paragraph's signature.
  auto found = m_parTexts.find(m_parSignature);
  if (found == m_parTexts.end()) {
    std::string text;
    const bool blank = m_blank;
    // The keywords are recorded into a string, and m_blank is put back because nothing has been
    // written at that point.
    m_capture = &text;
    WriteParAttrs(par, false);
    m_capture = nullptr;
    m_blank = blank;
    found = m_parTexts.emplace(m_parSignature, std::move(text)).first;
  }
  if (found->second.empty()) return true;
  // The cached text ends in a control word, so following text needs its blank.
  m_blank = true;
  return Raw(found->second);
}

bool TWPRTFWriter::WriteSectionBreak(TParagraph& par) {
  // Ends the old section and states the new one. "sectd" comes first as it resets the section
  // values; page setup and columns follow, and the section's headers and footers come last.
  bool ok = Raw("\\sect\\sectd");
  m_blank = true;
  ok = Keyword(par.Has(psNewPage) ? "sbkpage" : "sbknone") && ok;
  // Recording the section stops the break from being written twice: CloseParagraph usually writes
  // it in place of "par", and OpenParagraph then finds the number already equal.
  m_lastSectionId = par.SectionID();
  ok = WriteSectionPage(par.SectionID()) && ok;
  ok = WriteSectionColumns(par) && ok;
  return WriteSectionBlocks(par.SectionID()) && ok;
}

// The page setup a section overrides; "sectd" has reset every section value before it.
bool TWPRTFWriter::WriteSectionPage(int sectionId) {
  const TWPRTFSectionProps* section = sectionId != 0 ? Document().GetSectionProps(sectionId) : nullptr;
  // A section that follows the page setup of the document adds nothing to it, so no words are
  // needed.
  if (section == nullptr || section->IsPageSetup()) return true;
  bool ok = true;
  if (section->Overrides(wpsoPageSize)) {
    if (section->Landscape()) ok = Keyword("lndscpsxn") && ok;
    ok = Keyword("pgwsxn", section->PageWidth()) && Keyword("pghsxn", section->PageHeight()) && ok;
  }
  if (section->Overrides(wpsoMargins)) {
    ok = Keyword("marglsxn", section->LeftMargin()) && Keyword("margrsxn", section->RightMargin()) && ok;
    ok = Keyword("margtsxn", section->TopMargin()) && Keyword("margbsxn", section->BottomMargin()) && ok;
    ok = Keyword("headery", section->MarginHeader()) && Keyword("footery", section->MarginFooter()) && ok;
  }
  // A title page the section states (or takes from the page setup) wins over the headers it has.
  bool title = false;
  const TWPRTFSectionProps::TTitlePage titlePage = section->TitlePage();
  if (titlePage != TWPRTFSectionProps::wptpUnknown) {
    title = titlePage == TWPRTFSectionProps::wptpOn;
  } else {
    // Without a stated title page, a header or footer of this section with a first-page range is
    // enough to ask for one.
    for (int b = 0; b < Document().BlockCount() && !title; ++b) {
      const TWPRTFDataBlock* block = Document().BlockAt(b);
      title = (block->Kind() == wpIsHeader || block->Kind() == wpIsFooter) && block->UsedForSectionID() == sectionId &&
              (block->Range() == wpraOnFirstPage || block->Range() == wpraNotOnFirstPage);
    }
  }
  if (title) ok = Keyword("titlepg") && ok;
  return ok;
}

// The section's own headers and footers, each in its group right after the section's values.
bool TWPRTFWriter::WriteSectionBlocks(int sectionId) {
  // Section 0 has the document's general headers and footers, which are written in the ordinary
  // course.
  if (sectionId == 0 || Options().OnlyBody || WritingSelection()) return true;
  std::vector<TWPRTFDataBlock*> blocks;
  for (int b = 0; b < Document().BlockCount(); ++b) {
    TWPRTFDataBlock* block = Document().BlockAt(b);
    if ((block->Kind() != wpIsHeader && block->Kind() != wpIsFooter) || block->UsedForSectionID() != sectionId) continue;
    blocks.push_back(block);
  }
  if (blocks.empty()) return true;
  bool ok = true;
  // BeginBlock refuses blocks of a section unless this flag is set, so they cannot appear a second
  // time among the general ones.
  m_writingSectionBlocks = true;
  std::vector<int> bodyFields;
  // The body's open fields are put aside, because EndBlock closes all fields on the list and would
  // otherwise close the body's inside the header group.
  bodyFields.swap(m_openFieldPairs);
  for (TWPRTFDataBlock* block : blocks) {
    // A false result can also mean that the block was left out on purpose; only a failed output
    // counts as an error.
    if (!WriteBlockHere(*block) && Failed()) ok = false;
  }
  m_openFieldPairs.swap(bodyFields);
  m_writingSectionBlocks = false;
  // The body's paragraph goes on with its own attributes.
  m_parValid = false;
  m_firstParagraph = false;
  return ok;
}

bool TWPRTFWriter::WriteSectionColumns(const TParagraph& par) {
  // Columns are a matter of the body's top-level paragraphs. For paragraphs in tables, headers or
  // notes nothing is written and the call succeeds.
  if (par.ParentPar() != nullptr || par.Block() == nullptr || par.Block()->Kind() != wpIsBody) return true;
  int value = 0;
  bool ok = true;
  if (par.Has(psRestartPageNr)) ok = Keyword("pgnrestart") && ok;
  if (par.HasAttr(WPAT_COLUMNS, value)) ok = Keyword("cols", value) && ok;
  if (par.HasAttr(WPAT_COLUMN_X, value)) ok = Keyword("colsx", value) && ok;
  if ((par.GetAttr(WPAT_COLFLAGS, 0) & kColumnFlagLineBetween) != 0) ok = Keyword("linebetcol") && ok;
  return ok;
}

bool TWPRTFWriter::OpenParagraph(TParagraph& par, TWPParagraphType kind, int) {
  // The next paragraph's text is fetched while this one is written.
  if (const TParagraph* next = par.NextInDocument()) {
    if (next->CharItems() != nullptr) __builtin_prefetch(next->CharItems());
    if (next->CharAttrs() != nullptr) __builtin_prefetch(next->CharAttrs());
  }
  bool ok = CloseCharGroup();
  const bool inCell = par.IsCell();
  // The first paragraph has no section before it to end, so it states its columns without a break.
  // Later ones write the break unless CloseParagraph has already done so.
  if (!m_firstParagraph && !inCell) {
    if (par.Has(psNewSection) && !SaveHas(kSaveNoPageData) && !SaveHas(kSaveNoSectionBreaks) && !Options().NoPageInfo &&
        par.SectionID() != m_lastSectionId) {
      ok = WriteSectionBreak(par) && ok;
    }
  } else if (m_firstParagraph && !inCell) {
    ok = WriteSectionColumns(par) && ok;
  }
  m_firstParagraph = false;
  // The flag asks for a column break before the paragraph, which has meaning outside tables only.
  if (!inCell && TableLevel() == 0 && (par.GetAttr(WPAT_COLFLAGS, 0) & kColumnFlagBreakBefore) != 0) {
    ok = Keyword("column") && ok;
  }
  if (IsGroupKind(kind)) {
    const std::string name = par.GetStringAttr(WPAT_PAR_NAME);
    if (!name.empty()) ok = Raw("{\\*\\wpmergepar{") && Escaped(name) && Raw("}}") && ok;
    ok = Keyword("wpmergestart") && ok;
  }
  // Cells write their paragraph attributes in WriteCell.
  if (inCell) return WriteSelectionMarks(par) && ok;
  ParSignature(par, m_parSignature);
  // "pard" and all attributes are written only when something differs from the paragraph before,
  // since a reader carries them over. Clearing m_parValid forces them out even for an equal
  // signature.
  if (!m_parValid || m_parSignature != m_lastParSignature) {
    ok = Keyword("pard") && ok;
    // This follows "pard" directly, because "pard" also ends the table membership it states again.
    if (TableLevel() > 0) ok = Keyword("intbl") && Keyword("itap", TableLevel()) && ok;
    if (par.Has(psHiddenParagraph)) ok = Keyword("wpparhide", 1) && ok;
    ok = WriteDirection(par) && ok;
    ok = WriteParStyle(par) && ok;
    ok = WriteNumbering(par) && ok;
    ok = WriteCachedParAttrs(par) && ok;
    // The swap keeps the signature for the next comparison and reuses the older string's memory
    // for the next paragraph. It has to come after WriteCachedParAttrs, which still looks up
    // m_parSignature.
    std::swap(m_lastParSignature, m_parSignature);
    m_parValid = true;
  } else {
    // The same list goes on: its number as shown still belongs to this paragraph.
    ok = WriteNumbering(par, true) && ok;
  }
  ok = WriteSelectionMarks(par) && ok;
  // A page break belongs to this paragraph only; "pagebb" keeps it there for every reader.
  if (par.Has(psNewPage) && TableLevel() == 0) ok = Keyword("pagebb") && ok;
  return ok;
}

// With save bit 10 the ends of the cursor's selection in this paragraph, start first.
bool TWPRTFWriter::WriteSelectionMarks(const TParagraph& par) {
  if (!SaveHas(kSaveSelection)) return true;
  const TWPRTFDataCursor& cursor = Document().Cursor();
  // Both ends use the same word with a character index. In a paragraph that holds both, the order
  // tells them apart, start first.
  if (!cursor.SelectionExists()) return true;
  const TWPPosition start = cursor.SelStart();
  const TWPPosition end = cursor.SelEnd();
  bool ok = true;
  if (start.Paragraph == &par) ok = Keyword("wpparsel", start.Index) && ok;
  if (end.Paragraph == &par) ok = Keyword("wpparsel", end.Index) && ok;
  return ok;
}

// Right-to-left paragraphs say so after every "pard"; the first one after them says left-to-right.
bool TWPRTFWriter::WriteDirection(const TParagraph& par) {
  const bool rightToLeft = par.Has(psRightToLeft);
  bool ok = true;
  if (rightToLeft) ok = Keyword("rtlpar");
  else if (m_rightToLeft) ok = Keyword("ltrpar");
  // Remembered so that a later left-to-right paragraph knows whether it has something to cancel.
  m_rightToLeft = rightToLeft;
  return ok;
}

bool TWPRTFWriter::IsLastInCell(const TParagraph& par) const {
  // Climbs from the paragraph to its cell; a following sibling at any step means that more text
  // comes. Reaching the top without meeting a cell gives false. CloseParagraph uses the answer to
  // omit "par", as the cell's end word also ends the paragraph.
  if (par.HasChildren()) return false;
  const TParagraph* p = &par;
  while (p != nullptr && !p->IsCell()) {
    if (p->NextPar() != nullptr) return false;
    p = p->ParentPar();
  }
  return p != nullptr;
}

bool TWPRTFWriter::CloseParagraph(TParagraph& par, TWPParagraphType, bool notLast) {
  bool ok = CloseCharGroup();
  // The last paragraph of a block normally gets no end mark, because the end of the group or file
  // ends it.
  if (!notLast) {
    // The reader drops an empty paragraph at the end of a block, so an empty last one is ended explicitly.
    if (par.IsEmpty() && TableLevel() == 0 && par.PrevInDocument() != nullptr) {
      m_blank = false;
      return Raw("\\par\r\n") && ok;
    }
    return ok;
  }
  // The line break here is only for the layout of the file; WriteCell writes the word that ends
  // the paragraph.
  if (TableLevel() > 0 && IsLastInCell(par)) return Raw("\r\n") && ok;
  // The last paragraph of a note ends with the note's group, and a "par" would add an empty line
  // to it.
  if (par.Block() != nullptr && par.Block()->Kind() == wpIsFootnote && par.NextInDocument() == nullptr) {
    return Raw("\r\n") && ok;
  }
  m_blank = false;
  // A section break ends the paragraph itself, so it takes the place of "par".
  TParagraph* next = par.NextPar();
  // The same conditions as in OpenParagraph, tested one paragraph earlier. They have to agree, or
  // a break would be written twice or not at all.
  if (TableLevel() == 0 && par.ParentPar() == nullptr && next != nullptr && next->Has(psNewSection) &&
      next->SectionID() != m_lastSectionId && !SaveHas(kSaveNoPageData) && !SaveHas(kSaveNoSectionBreaks) && !Options().NoPageInfo) {
    ok = WriteSectionBreak(*next) && Raw("\r\n") && ok;
    m_blank = false;
    return ok;
  }
  return Raw("\\par\r\n") && ok;
}

bool TWPRTFWriter::AfterChildren(TParagraph& par) {
  // Ends a paragraph group that OpenParagraph began with "wpmergestart". The name is repeated at
  // the end, and the "pard" written here invalidates the remembered paragraph state.
  bool ok = CloseCharGroup();
  const std::string name = par.GetStringAttr(WPAT_PAR_NAME);
  if (!name.empty()) ok = Raw("{\\*\\wpmergepar{") && Escaped(name) && Raw("}}") && ok;
  m_parValid = false;
  return Raw("\\wpmergeend\\pard\\par\r\n") && ok;
}

// Fields around text whose end never came are closed where their text ends.
bool TWPRTFWriter::CloseOpenFields() {
  bool ok = true;
  // The list is emptied on the way, so a repeated call writes nothing. Every entry stands for the
  // three groups that a field around text leaves open.
  for (; !m_openFieldPairs.empty(); m_openFieldPairs.pop_back()) ok = CloseField() && ok;
  return ok;
}

bool TWPRTFWriter::WriteFooter() {
  bool ok = CloseCharGroup();
  ok = CloseOpenFields() && ok;
  // Closes the group that WriteHeader opened, under the same two switches.
  if (!SaveHas(kSaveNoStartTags) && !Options().NoStartTags) ok = Raw("}") && ok;
  return ok;
}

// ---------------------------------------------------------------- tables

bool TWPRTFWriter::WriteRowProps(TParagraph& row) {
  TParagraph* table = row.ParentPar();
  bool ok = true;
  int value = 0;
  // For a nested table the origin is the left edge of the enclosing cell, and the table's own
  // margin is added to it. In the outermost table the origin is 0.
  const int origin = TableOrigin(row);
  if (table != nullptr && table->HasAttr(WPAT_BoxMarginLeft, value)) ok = Keyword("trleft", value + origin) && ok;
  else if (origin != 0) ok = Keyword("trleft", origin) && ok;
  int minHeight = 0, maxHeight = 0;
  const bool hasMin = row.HasAttr(WPAT_BoxMinHeight, minHeight);
  const bool hasMax = row.HasAttr(WPAT_BoxMaxHeight, maxHeight);
  // A negative height means exactly this height. Equal limits of 400 therefore give -400, while a
  // minimum alone gives 400, a height the row may exceed.
  if (hasMin && hasMax && minHeight == maxHeight) ok = Keyword("trrh", -minHeight) && ok;
  else if (hasMin) ok = Keyword("trrh", minHeight) && ok;
  if (row.Has(psHeaderRow)) ok = Keyword("trhdr") && ok;
  if (row.Has(psFooterRow)) ok = Keyword("trfooter") && ok;
  if (row.Has(psHiddenRow)) ok = Keyword("trhidden") && ok;
  if (row.Has(psRightToLeft)) ok = Keyword("rtlrow") && ok;
  if (row.HasAttr(WPAT_ParKeep)) ok = Keyword("trkeep") && ok;
  if (row.HasAttr(WPAT_ParKeepN)) ok = Keyword("trkeepfollow") && ok;
  return ok;
}

bool TWPRTFWriter::WriteRowDefinition(TParagraph& row) {
  // Writes the row's own padding, spacing, borders and width, then one definition for each cell.
  // WriteRowProps comes before it after "trowd", which starts a fresh definition.
  bool ok = true;
  int value = 0;
  static constexpr std::string_view kSides = "ltrb";
  static constexpr int kPadding[4] = {WPAT_PaddingLeft, WPAT_PaddingTop, WPAT_PaddingRight, WPAT_PaddingBottom};
  static constexpr int kSpacing[4] = {WPAT_CellSpaceL, WPAT_CellSpaceT, WPAT_CellSpaceR, WPAT_CellSpaceB};
  for (int side = 0; side < 4; ++side) {
    const std::string s(1, kSides[side]);
    // Unit 3 says that the number is in twips. The letter picks the side, as in "trpaddl" for the
    // left.
    if (row.HasAttr(kPadding[side], value)) ok = Keyword("trpaddf" + s, 3) && Keyword("trpadd" + s, value) && ok;
  }
  for (int side = 0; side < 4; ++side) {
    const std::string s(1, kSides[side]);
    if (row.HasAttr(kSpacing[side], value)) ok = Keyword("trspdf" + s, 3) && Keyword("trspd" + s, value) && ok;
  }
  ok = WriteBorderSide("trbrdrl", row, WPAT_BorderTypeL, WPAT_BorderWidthL, WPAT_BorderColorL, false) && ok;
  ok = WriteBorderSide("trbrdrt", row, WPAT_BorderTypeT, WPAT_BorderWidthT, WPAT_BorderColorT, false) && ok;
  ok = WriteBorderSide("trbrdrr", row, WPAT_BorderTypeR, WPAT_BorderWidthR, WPAT_BorderColorR, false) && ok;
  ok = WriteBorderSide("trbrdrb", row, WPAT_BorderTypeB, WPAT_BorderWidthB, WPAT_BorderColorB, false) && ok;
  ok = WriteBorderSide("trbrdrv", row, WPAT_BorderTypeV, WPAT_BorderWidthV, WPAT_BorderColorV, false) && ok;
  ok = WriteBorderSide("trbrdrh", row, WPAT_BorderTypeH, WPAT_BorderWidthH, WPAT_BorderColorH, false) && ok;
  TParagraph* table = row.ParentPar();
  // A row of its own width says so; else the table's width holds for every row.
  int rowPercent = 10000;
  // The row's width is looked up first and the table's only when it has none; value then holds
  // whichever was found.
  if (row.HasAttr(WPAT_BoxWidth_PC, value) || (table != nullptr && table->HasAttr(WPAT_BoxWidth_PC, value))) {
    // The store counts hundredths of a percent and the file fiftieths: 5000, half the width, is
    // written as 2500. Unit 2 marks the value as such a share.
    ok = Keyword("trftsWidth", 2) && Keyword("trwWidth", value / 2) && ok;
    rowPercent = std::clamp(value, 1, 10000);
  }
  // Cell edges are measured from the page margin, for nested tables too: from the enclosing cell's edge on.
  int left = 0;
  if (table != nullptr) table->HasAttr(WPAT_BoxMarginLeft, left);
  // The edge runs on from cell to cell. It starts at the same position that WriteRowProps gives as
  // the row's left edge.
  int edge = left + TableOrigin(row);
  const int rowWidth = RowWidth(row);
  for (TParagraph* cell = row.ChildPar(); cell != nullptr; cell = cell->NextPar()) {
    // All words from here on describe the cell being built. The "cellx" at the end of the loop
    // completes it, so it must remain the last word for each cell.
    ok = WriteBorderSide("clbrdrb", *cell, WPAT_BorderTypeB, WPAT_BorderWidthB, WPAT_BorderColorB, false) && ok;
    ok = WriteBorderSide("clbrdrr", *cell, WPAT_BorderTypeR, WPAT_BorderWidthR, WPAT_BorderColorR, false) && ok;
    ok = WriteBorderSide("clbrdrt", *cell, WPAT_BorderTypeT, WPAT_BorderWidthT, WPAT_BorderColorT, false) && ok;
    ok = WriteBorderSide("clbrdrl", *cell, WPAT_BorderTypeL, WPAT_BorderWidthL, WPAT_BorderColorL, false) && ok;
    ok = WriteBorderSide("cldgll", *cell, WPAT_BorderTypeDiaTLBR, WPAT_BorderWidthDiaTLBR, WPAT_BorderColorDiaTLBR,
                         false) && ok;
    ok = WriteBorderSide("cldglu", *cell, WPAT_BorderTypeDiaTRBL, WPAT_BorderWidthDiaTRBL, WPAT_BorderColorDiaTRBL,
                         false) && ok;
    if (cell->HasAttr(WPAT_ShadingValue, value)) ok = Keyword("clshdng", value * 100) && ok;
    if (cell->HasAttr(WPAT_ShadingType, value) && value >= 0 && value < 15 && !kShadingWords[value].empty()) {
      // Cell patterns are the paragraph words with "cl" in front, "bgvert" becoming "clbgvert".
      // Pattern 0 is the exception and has the word "clshdnil".
      ok = Keyword(value == 0 ? std::string("clshdnil") : "cl" + std::string(kShadingWords[value])) && ok;
    }
    if (cell->HasAttr(WPAT_FGColor, value)) ok = Keyword("clcfpat", ColorNumber(value)) && ok;
    if (cell->HasAttr(WPAT_BGColor, value)) ok = Keyword("clcbpat", ColorNumber(value)) && ok;
    for (int side = 0; side < 4; ++side) {
      const std::string s(1, kSides[side]);
      if (cell->HasAttr(kPadding[side], value)) ok = Keyword("clpadf" + s, 3) && Keyword("clpad" + s, value) && ok;
    }
    int percent = 0;
    const bool hasPercent = cell->HasAttr(WPAT_COLWIDTH_PC, percent);
    const int width = CellWidth(*cell, rowWidth);
    // The store keeps a cell's share of its row; the file, its share of the space the table is in.
    if (hasPercent) {
      // A cell with 5000 of a row that itself has 5000 takes a quarter of the space: 5000 * 5000 /
      // 10000 / 2 is 1250 fiftieths, or 25 percent. The product is taken in 64 bits to keep it
      // from overflowing.
      ok = Keyword("clftsWidth", 2) &&
           Keyword("clwWidth", static_cast<int>(static_cast<int64_t>(percent) * rowPercent / 10000 / 2)) && ok;
    }
    int flags = 0;
    const bool hasFlags = cell->HasAttr(WPAT_CELLFlags, flags);
    // A stored flag value wins; only without one are the bits put together from the cell's states.
    if (!hasFlags) {
      if (cell->Has(psColMergeStart)) flags |= 1;
      if (cell->Has(psColMerged)) flags |= 2;
      if (cell->Has(psRowMerged)) flags |= 8;
    }
    // Bits 1 and 2 are the start and continuation of a merge across columns, bits 4 and 8 the same
    // across rows.
    if ((flags & 4) != 0) ok = Keyword("clvmgf") && ok;
    if ((flags & 8) != 0) ok = Keyword("clvmrg") && ok;
    if ((flags & 1) != 0) ok = Keyword("clmgf") && ok;
    if ((flags & 2) != 0) ok = Keyword("clmrg") && ok;
    if (cell->HasAttr(WPAT_VertAlignment, value) && value >= 0 && value <= 3) {
      static constexpr std::string_view kVert[] = {"clvertalt", "clvertalc", "clvertalb", "clvertalj"};
      ok = Keyword(kVert[value]) && ok;
    }
    // The file wants right edges and not widths: cells of 2000 and 3000 in a row starting at 100
    // give 2100 and 5100.
    edge += width;
    ok = Keyword("cellx", edge) && ok;
  }
  return ok;
}

// The width percentages of a row's cells refer to: the table's width, else the part of the page or of the
// enclosing cell the table has.
int TWPRTFWriter::RowWidth(const TParagraph& row) const {
  const TParagraph* table = row.ParentPar();
  int value = 0;
  // A fixed table width wins over everything else, the row's own percentage included.
  if (table != nullptr && table->HasAttr(WPAT_BoxWidth, value) && value > 0) return value;
  const TTextHeader& header = Document().Header();
  // For an outermost table the space is the page width less both margins.
  int space = header.PageWidth() - header.LeftMargin() - header.RightMargin();
  const TParagraph* cell = table != nullptr ? table->ParentPar() : nullptr;
  if (cell != nullptr && cell->IsCell() && cell->ParentPar() != nullptr) {
    // A nested table has the width of its enclosing cell, which in turn depends on that cell's
    // row. The recursion climbs one table at a time and ends at the outermost.
    space = CellWidth(*cell, RowWidth(*cell->ParentPar()));
  }
  // Page margins wider than the page would give a negative space; 1 keeps the widths derived from
  // it positive.
  space = std::max(space, 1);
  if (row.HasAttr(WPAT_BoxWidth_PC, value) || (table != nullptr && table->HasAttr(WPAT_BoxWidth_PC, value))) {
    // The share is in hundredths of a percent: 5000 of a space of 9000 twips gives 4500.
    return static_cast<int>(static_cast<int64_t>(space) * std::clamp(value, 1, 10000) / 10000);
  }
  return space;
}

// A cell's width in twips: its own, else its share of the row's width.
int TWPRTFWriter::CellWidth(const TParagraph& cell, int rowWidth) const {
  int width = 0;
  // Zero and negative widths count as not set.
  if (cell.HasAttr(WPAT_COLWIDTH, width) && width > 0) return width;
  int percent = 0;
  if (cell.HasAttr(WPAT_COLWIDTH_PC, percent) && percent > 0) {
    // A share of 2500 in a row of 9000 twips gives 2250. Shares are capped at the full row, and
    // the result is at least 1, so that the cell edges keep rising.
    return std::max(1, static_cast<int>(static_cast<int64_t>(rowWidth) * std::min(percent, 10000) / 10000));
  }
  // With neither width nor share a cell gets 720 twips, half an inch.
  return 720;
}

// Where a nested table's cells are measured from: the left edge of the cell that holds it; 0 at the top.
int TWPRTFWriter::TableOrigin(const TParagraph& row) const {
  const TParagraph* table = row.ParentPar();
  const TParagraph* cell = table != nullptr ? table->ParentPar() : nullptr;
  // The recursion ends here, at a table that does not stand in a cell.
  if (cell == nullptr || !cell->IsCell() || cell->ParentPar() == nullptr) return 0;
  const TParagraph& outerRow = *cell->ParentPar();
  // Adds the outer table's own origin, its left margin and the widths of the cells before the
  // enclosing one. With a margin of 100 and cells of 2000 and 3000, a table in the second cell
  // starts at 2100.
  int edge = TableOrigin(outerRow);
  int value = 0;
  if (outerRow.ParentPar() != nullptr && outerRow.ParentPar()->HasAttr(WPAT_BoxMarginLeft, value)) edge += value;
  const int outerWidth = RowWidth(outerRow);
  for (const TParagraph* before = outerRow.ChildPar(); before != nullptr && before != cell; before = before->NextPar()) {
    edge += CellWidth(*before, outerWidth);
  }
  return edge;
}

// Rows of one table mostly look alike: the keywords of a row with the same values are made once.
bool TWPRTFWriter::WriteCachedRowDefinition(TParagraph& row) {
  // The key is made of states and attributes of the row, its table and each cell, which are what
  // the definition is built from. An input added to WriteRowProps or WriteRowDefinition has to
  // enter the key too, or rows would take over each other's text.
  std::string& key = m_rowKey;
  key.clear();
  auto add = [&key](uint64_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  auto addSlots = [&](const TParagraph& p) {
    add(p.ParStates());
    for (uint32_t slot : p.AttrSlots()) add(slot);
    // Ends one list, so that a slot moved from one cell to the next gives a different key.
    add(~uint64_t{0});
  };
  addSlots(row);
  if (row.ParentPar() != nullptr) addSlots(*row.ParentPar());
  // Nested rows are placed by their enclosing cell.
  if (TableLevel() > 1) add(static_cast<uint64_t>(static_cast<uint32_t>(TableOrigin(row))));
  for (const TParagraph* cell = row.ChildPar(); cell != nullptr; cell = cell->NextPar()) addSlots(*cell);
  auto found = m_rowTexts.find(key);
  if (found == m_rowTexts.end()) {
    std::string text;
    // Nothing reaches the file while the text is made; it is written below in the same way for a
    // new and for a known row.
    m_capture = &text;
    WriteRowProps(row);
    WriteRowDefinition(row);
    m_capture = nullptr;
    found = m_rowTexts.emplace(key, std::move(text)).first;
  }
  m_blank = true;
  return Raw(found->second);
}

bool TWPRTFWriter::WriteTable(TParagraph& par, int, bool open) {
  bool ok = CloseCharGroup();
  // Called once before and once after the rows. At the start it writes whatever must stand before
  // the table, a section break or page break, and then the table's name.
  if (open) {
    if (!m_firstParagraph && TableLevel() == 1) {
      if (par.Has(psNewSection) && par.SectionID() != m_lastSectionId && !SaveHas(kSaveNoSectionBreaks) && !Options().NoPageInfo) {
        ok = WriteSectionBreak(par) && ok;
      } else if (par.Has(psNewPage)) {
        // A table row cannot carry the page break itself, so a paragraph of its own does. The
        // first word marks that paragraph for readers that know it.
        ok = Raw("\\wpignpar\\page\\par") && ok;
        m_blank = false;
      }
    } else if (m_firstParagraph && TableLevel() == 1) {
      ok = WriteSectionColumns(par) && ok;
    }
    m_firstParagraph = false;
    const std::string name = par.GetStringAttr(WPAT_PAR_NAME);
    if (!name.empty()) ok = Raw("{\\*\\wptable{") && Escaped(name) && Raw("}}") && ok;
    // The rows write paragraph words of their own, so the text after the table cannot build on the
    // paragraph before it.
    m_parValid = false;
    return ok;
  }
  m_parValid = false;
  // Only the outermost table is marked, and only if the option against such marks is not set.
  if (!m_ignoreTableSeTags && TableLevel() == 1) ok = Keyword("tblend", 0) && ok;
  return ok;
}

bool TWPRTFWriter::WriteRow(TParagraph& par, int, int, bool open) {
  bool ok = CloseCharGroup();
  m_parValid = false;
  // An outermost row states its definition before its cells. A nested row opens a bare group and
  // gives the definition after its cells, in the destination that readers expect for nested
  // tables.
  if (TableLevel() <= 1) {
    if (open) {
      ok = Raw("{\\trowd") && ok;
      m_blank = true;
      ok = WriteCachedRowDefinition(par) && ok;
      return Raw("\r\n") && ok;
    }
    m_blank = false;
    // The brace closes the row's group opened ahead of "trowd".
    return Raw("\\row}\r\n") && ok;
  }
  if (open) {
    m_blank = false;
    return Raw("{") && ok;
  }
  // This inner group holds the row definition; the two braces after "nestrow" close it and the
  // row's own group.
  ok = Raw("{\\*\\nesttableprops\\trowd") && ok;
  m_blank = true;
  ok = WriteRowProps(par) && WriteRowDefinition(par) && ok;
  m_blank = false;
  return Raw("\\nestrow}}\r\n") && ok;
}

bool TWPRTFWriter::WriteCell(TParagraph& par, int, bool open) {
  bool ok = CloseCharGroup();
  if (open) {
    // A cell is also the first paragraph of its text, so its paragraph attributes are always
    // written in full. WriteParAttrs leaves out what belongs to the cell definition.
    ok = Keyword("pard") && Keyword("intbl") && Keyword("itap", TableLevel()) && ok;
    if (par.Has(psHiddenParagraph)) ok = Keyword("wpparhide", 1) && ok;
    ok = WriteDirection(par) && ok;
    ok = WriteParStyle(par) && ok;
    ok = WriteNumbering(par) && ok;
    ok = WriteParAttrs(par, true) && ok;
    if (SaveHas(kSaveSelection) && par.Has(psSelected) && Document().Cursor().SelectedCellCount() > 0) {
      ok = Keyword("wpcellsel", 1) && ok;
    }
    // Child paragraphs have other attributes than the cell, and no signature was taken for it, so
    // the next one must start with "pard".
    m_parValid = false;
    return ok;
  }
  m_parValid = false;
  m_blank = true;
  // The word depends on the depth, as a plain "cell" would end a cell of the outermost row.
  return Raw(TableLevel() <= 1 ? "\\cell" : "\\nestcell") && ok;
}

// ---------------------------------------------------------------- objects

bool TWPRTFWriter::CloseObject(TWPTextObj& object) {
  bool ok = CloseCharGroup();
  if (object.ObjType() == wpobjMergeField || object.ObjType() == wpobjHyperlink) ok = Raw("}}}") && ok;
  return ok;
}

// The goal size is the picture before cropping and scaling; crop and scale give back the shown size.
bool TWPRTFWriter::WritePictureSize(const TWPOImage& image, int width, int height) {
  const TWPImageCrop& crop = image.Crop();
  // A missing scale counts as 100 percent, which also keeps the division by the scale below from
  // meeting a zero.
  int scaleX = image.ScaleX() > 0 ? image.ScaleX() : 100;
  int scaleY = image.ScaleY() > 0 ? image.ScaleY() : 100;
  // Without crop and scale the goal size is simply the shown size.
  if (crop.IsNone() && scaleX == 100 && scaleY == 100) {
    return Raw("\\picwgoal" + std::to_string(width) + "\\pichgoal" + std::to_string(height));
  }
  // One axis: its goal size, and the scale that keeps the shown size the object has now (it may have
  // been resized since the crop and scale were read).
  auto axis = [](int shown, int base, int cropA, int cropB, int& scale) {
    // Without a stored base size it is worked back from what is shown: 1000 twips at 50 percent
    // with 100 cropped on each side gives 1000 * 100 / 50 + 200, or 2200.
    if (base <= 0) base = static_cast<int>(static_cast<int64_t>(shown) * 100 / scale + cropA + cropB);
    const int64_t visible = std::max<int64_t>(static_cast<int64_t>(base) - cropA - cropB, 1);
    if (shown > 0 && visible * scale / 100 != shown) {
      // The scale is changed only if it no longer gives the shown size. With 2000 visible and 1500
      // shown it becomes 75, rounded to the nearest percent and held between 1 and 10000.
      scale = static_cast<int>(std::clamp<int64_t>((static_cast<int64_t>(shown) * 100 + visible / 2) / visible, 1, 10000));
    }
    return std::max(base, 0);
  };
  const int goalWidth = axis(width, crop.BaseWidth, crop.Left, crop.Right, scaleX);
  const int goalHeight = axis(height, crop.BaseHeight, crop.Top, crop.Bottom, scaleY);
  bool ok = Raw("\\picwgoal" + std::to_string(goalWidth) + "\\pichgoal" + std::to_string(goalHeight));
  // Words are written only for values that differ from a reader's defaults, 100 percent and no
  // crop.
  if (scaleX != 100) ok = Raw("\\picscalex" + std::to_string(scaleX)) && ok;
  if (scaleY != 100) ok = Raw("\\picscaley" + std::to_string(scaleY)) && ok;
  if (crop.Left != 0) ok = Raw("\\piccropl" + std::to_string(crop.Left)) && ok;
  if (crop.Top != 0) ok = Raw("\\piccropt" + std::to_string(crop.Top)) && ok;
  if (crop.Right != 0) ok = Raw("\\piccropr" + std::to_string(crop.Right)) && ok;
  if (crop.Bottom != 0) ok = Raw("\\piccropb" + std::to_string(crop.Bottom)) && ok;
  return ok;
}

bool TWPRTFWriter::WriteRTFPicture(TWPTextObj& object, TWPOImage& image, bool binaryAllowed) {
  // A picture with a known source is written as a link unless embedding is asked for; otherwise
  // its data goes into a picture group, inside a shape if the picture floats.
  std::string source = object.Source();
  if (source.empty()) source = image.StreamName();
  // Without a source the link branch below cannot be taken.
  if (Options().AlwaysEmbed) source.clear();
  // The size set on the object wins over the picture's natural size, in each direction separately.
  const int width = object.Width() > 0 ? object.Width() : image.WidthTW();
  const int height = object.Height() > 0 ? object.Height() : image.HeightTW();
  if (!source.empty() && !SaveHas(kSaveEmbedLinkedPictures)) {
    // The path is escaped so that braces, quotes and non-ASCII letters cannot break the field.
    // Letters beyond ASCII go out in the document's code page, or as unicode escapes where it has none.
    std::string path;
    for (char16_t c : DecodeText(kCodePageUTF8, source)) {
      std::string byte;
      if (c == '\\') path += "\\\\\\\\";
      else if (c == '"') path += "\\'22";
      else if (c == '{' || c == '}') path += std::string("\\") + static_cast<char>(c);
      else if (c < 32) path += "\\'" + Hex2(c);
      else if (c < 128) path += static_cast<char>(c);
      else if (TWPTextEncoder::EncodeOne(CodePage(), c, byte) && byte.size() == 1) path += "\\'" + Hex2(static_cast<uint8_t>(byte[0]));
      else path += "\\u" + std::to_string(c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c)) + "?";
    }
    // The field leaves its instruction open until the size and position switches are added. The
    // three braces at the end close the instruction's two groups and the field.
    m_blank = false;
    bool ok = Raw("\r\n{\\field{\\*\\fldinst{INCLUDEPICTURE \"") && Raw(path) && Raw("\" MERGEFORMAT \\\\d \\\\w") &&
              Raw(std::to_string(width)) && Raw(" \\\\h") && Raw(std::to_string(height));
    // Position mode, offsets and wrap are added as further switches, since a link has no shape to
    // hold them.
    if ((object.ObjFlags() & wpobjfPositionMask) != 0) {
      ok = Raw(" \\\\pm" + std::to_string(object.PositionMode()) + " \\\\px" + std::to_string(object.RelX()) +
               " \\\\py" + std::to_string(object.RelY()) + " \\\\pw" + std::to_string(object.Wrap())) &&
           ok;
    }
    return Raw("}}}") && ok;
  }
  std::string_view blip;
  switch (image.Kind()) {
    case TWPGraphicKind::Jpeg: blip = "jpegblip"; break;
    case TWPGraphicKind::Png: blip = "pngblip"; break;
    // RTF has no GIF word; readers, this one too, recognise GIF bytes under the PNG word.
    case TWPGraphicKind::Gif: blip = "pngblip"; break;
    default: break;
  }
  std::vector<uint8_t> data;
  std::string head;
  if (!blip.empty()) {
    // Compressed pictures are embedded as they are, without encoding them anew.
    data = image.Data();
    // Pixels are converted at 96 to the inch, 15 twips each, so 100 pixels give 1500.
    head = "\\" + std::string(blip) + "\\picw" + std::to_string(image.PixelWidth() * 1440 / 96) + "\\pich" +
           std::to_string(image.PixelHeight() * 1440 / 96);
  } else if (image.Kind() == TWPGraphicKind::Bitmap) {
    // The first 54 bytes are the file header of 14 and the info header of 40; data no longer than
    // that has no pixels, and the picture is left out without an error.
    if (!image.SaveToData(data) || data.size() <= 54) return true;
    const uint8_t* info = data.data() + 14;
    // Reads two bytes, low byte first, whatever the byte order of the machine. Offsets count from
    // the info header, where the planes stand at 12 and the bits per pixel at 14.
    auto u16 = [&](int at) { return static_cast<int>(info[at] | (info[at + 1] << 8)); };
    const int bits = u16(14);
    head = "\\dibitmap0\\wbmbitspixel" + std::to_string(bits) + "\\wbmplanes" + std::to_string(u16(12)) +
           "\\wbmwidthbytes" + std::to_string((image.PixelWidth() * bits + 7) / 8) + "\\picw" +
           std::to_string(image.PixelWidth()) + "\\pich" + std::to_string(image.PixelHeight());
    // The picture group holds the bitmap from its info header on, so the 14 bytes of the file
    // header go.
    data.erase(data.begin(), data.begin() + 14);
  } else if (image.Kind() == TWPGraphicKind::Metafile) {
    // Whatever was read is written, however short; only the placeable header, which RTF does not hold, goes.
    if (!image.SaveToData(data)) return true;
    // Metafile sizes are in hundredths of a millimetre: 1440 twips, one inch, become 2540.
    head = "\\wmetafile8\\picw" + std::to_string(width * 254 / 144) + "\\pich" + std::to_string(height * 254 / 144);
    constexpr size_t kPlaceableHeader = 22;
    const bool placeable = data.size() > kPlaceableHeader && data[0] == 0xD7 && data[1] == 0xCD && data[2] == 0xC6 &&
                           data[3] == 0x9A;
    if (placeable) data.erase(data.begin(), data.begin() + kPlaceableHeader);
  }
  // An unknown kind of picture has no data at this point and leaves nothing in the file, not even
  // an empty group.
  if (data.empty()) return true;
  // A floating picture sits in a shape that places it on the page or beside its paragraph.
  const bool byParagraph = object.HasFlag(wpobjfRelativeToParagraph);
  const bool byPage = !byParagraph && object.HasFlag(wpobjfRelativeToPage);
  bool ok = true;
  if (byParagraph || byPage) {
    ok = WriteShapeStart(object, width, height, byParagraph) && ok;
  }
  // In a shape the picture's group has already been opened by WriteShapeStart, so that its wrap
  // words could go first. Only a picture in the text opens its own.
  ok = Raw(byParagraph || byPage ? "\\pict" : "{\\pict") && Raw(head) && WritePictureSize(image, width, height) &&
       Raw("\r\n") && ok;
  if (binaryAllowed) {
    // The count must match the bytes exactly, because a reader takes that many after the single
    // blank without looking for braces.
    ok = Raw("\\bin" + std::to_string(data.size()) + " ") &&
         Raw(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())) && ok;
  } else {
    ok = WriteHex(data) && ok;
  }
  m_blank = false;
  ok = Raw("}") && ok;
  // These close the property value, the property, the shape's instructions and the shape. The
  // brace before them closed the picture, so all five groups from WriteShapeStart are accounted
  // for.
  if (byParagraph || byPage) ok = Raw("}}}}") && ok;
  return ok;
}

bool TWPRTFWriter::WriteShapeStart(const TWPTextObj& object, int width, int height, bool byParagraph) {
  const int x = object.RelX();
  const int y = object.RelY();
  // The shape is given by its edges, so width and height are added to the offsets: 300 wide at
  // offset 100 ends at 400.
  bool ok = Raw("{\\shp{\\*\\shpinst") && Keyword("shpleft", x) && Keyword("shptop", y) &&
            Keyword("shpright", x + width) && Keyword("shpbottom", y + height);
  ok = Raw(byParagraph ? "\\shpbypara\\shpbxpage" : "\\shpbxpage\\shpbypage") && ok;
  m_blank = false;
  if (object.FrameFlags() == 0) ok = Raw("{\\sp{\\sn shapeType}{\\sv 75}}") && ok;
  // The picture group itself opens here, so the wrap words stand before its "pict".
  ok = Raw("{\\sp{\\sn pib}{\\sv{") && ok;
  static constexpr std::string_view kWrapWords[] = {"\\shpwr2\\shpwrk3", "\\shpwr2\\shpwrk1", "\\shpwr2\\shpwrk2",
                                                    "\\shpwr3",           "\\shpwr2\\shpwrk0", "",
                                                    "\\shpwr1"};
  const int wrap = object.Wrap();
  // The wrap value is an index into the words above. Value 5 has an empty entry, and values
  // outside the table write nothing.
  if (wrap >= 0 && wrap < static_cast<int>(std::size(kWrapWords))) ok = Raw(kWrapWords[wrap]) && ok;
  if ((object.ObjFlags() & wpobjfAlignInMargin) != 0) ok = Keyword("wpshppos", 1) && ok;
  else if ((object.ObjFlags() & wpobjfAlignCenter) != 0) ok = Keyword("wpshppos", 2) && ok;
  else if ((object.ObjFlags() & wpobjfAlignRight) != 0) ok = Keyword("wpshppos", 3) && ok;
  m_blank = false;
  return ok;
}

bool TWPRTFWriter::WriteTextObject(TWPTextObj& object, TParagraph&, int) {
  // Objects that stand alone are written inside the run's group, so their place keeps its formatting;
  // fields around text cannot be, as their text has runs of its own.
  const bool single = !object.IsPaired() && !object.IsOpening() && !object.IsClosing() &&
                      (object.ObjType() == wpobjTextObject || object.ObjType() == wpobjReference ||
                       object.ObjType() == wpobjBookmark || object.ObjType() == wpobjImage ||
                       object.ObjType() == wpobjFootnote ||
                       (object.ObjType() == wpobjCustom && object.Embedded() != nullptr));
  bool ok = single ? OpenCharGroup() : CloseCharGroup();
  // A field around text is closed only where it was opened in the same text: an end whose start stands
  // elsewhere (another block, or gone) would close groups it does not own.
  const bool fieldPair = (object.IsOpening() || object.IsClosing()) &&
                         (object.ObjType() == wpobjMergeField || object.ObjType() == wpobjHyperlink ||
                          (object.ObjType() == wpobjTextObject &&
                           !(Options().NoImages && object.Name() == "INCLUDEPICTURE")));
  // An end is matched with the most recent start of the same pair. Without one nothing is written,
  // and with one the entry goes, so that CloseOpenFields does not close the field again.
  if (fieldPair && object.IsClosing()) {
    const auto open = std::find(m_openFieldPairs.rbegin(), m_openFieldPairs.rend(), object.PairId());
    if (open == m_openFieldPairs.rend()) return ok;
    // Converts the reverse iterator to a forward one for the same element, which erase requires.
    m_openFieldPairs.erase(std::next(open).base());
  } else if (fieldPair) {
    // Recorded until its end arrives; if that never happens, CloseOpenFields writes the missing
    // braces.
    m_openFieldPairs.push_back(object.PairId());
  }
  switch (object.ObjType()) {
    case wpobjMergeField: {
      if (object.IsClosing()) return CloseField() && ok;
      // A part of a pair that is neither its start nor its end has nothing to write.
      if (!object.IsOpening() && object.IsPaired()) return ok;
      const std::string& name = object.Name();
      ok = Raw(object.HasFlag(wpobjfEditField) ? "{\\formfield" : "{\\field") && ok;
      if (name == "__TOC__") {
        ok = Raw("{\\*\\fldinst{TOC") && Escaped(object.Source()) && Raw(" \\\\h}}") && ok;
      } else {
        // A name with a blank in it would otherwise be read as a name followed by further
        // arguments.
        const bool quote = name.find(' ') != std::string::npos;
        ok = Raw("{\\*\\fldinst{MERGEFIELD ") && Raw(quote ? "\"" : "") && Escaped(name) && Raw(quote ? "\"" : "") && ok;
        if (!object.Source().empty()) ok = Raw(" ") && Escaped(object.Source()) && ok;
        ok = Raw("}}") && ok;
      }
      if (!object.Params().empty()) ok = Raw("{\\*\\wpfldparam{") && Escaped(object.Params()) && Raw("}}") && ok;
      // This leaves three groups open: the field, its result and the group inside the result. The
      // text of the field follows, and CloseField ends all three.
      ok = Raw("{\\fldrslt{") && ok;
      if (!object.IsPaired()) ok = Raw("}}}") && ok;
      m_blank = false;
      return ok;
    }
    case wpobjHyperlink: {
      if (object.IsClosing()) return CloseField() && ok;
      std::string target = object.Source().empty() ? object.Name() : object.Source();
      ok = Raw("{\\field{\\*\\fldinst{HYPERLINK ") && ok;
      // A leading "#" means a place in the document: "#top" is written as the switch for a local
      // target with the name "top".
      if (!target.empty() && target[0] == '#') {
        ok = Raw("\\\\l \"") && Escaped(target.substr(1)) && Raw("\"") && ok;
      } else {
        ok = Raw("\"") && Escaped(target) && Raw("\"") && ok;
      }
      ok = Raw("}}") && ok;
      if (!object.Params().empty()) ok = Raw("{\\*\\fldtitle{") && Escaped(object.Params()) && Raw("}}") && ok;
      ok = Raw("{\\fldrslt{") && ok;
      if (!object.IsPaired()) ok = Raw("}}}") && ok;
      m_blank = false;
      return ok;
    }
    case wpobjBookmark: {
      // A bookmark that is no pair marks a single place and gets a word of its own.
      std::string_view kind = object.IsClosing() ? "bkmkend" : (object.IsPaired() ? "bkmkstart" : "bkmksingle");
      m_blank = false;
      return Raw("{\\*\\") && Raw(kind) && Raw(" ") && Escaped(object.Name()) && Raw("}") && ok;
    }
    case wpobjTextObject: {
      if (object.Name() == "UNICODEC") {
        // This object stands for one character, whose code is in its number. The two dashes have
        // words in RTF; other codes become unicode escapes.
        const char16_t code = static_cast<char16_t>(object.IParam());
        if (code == 0x2013) return Keyword("endash") && ok;
        if (code == 0x2014) return Keyword("emdash") && ok;
        return WriteUnicode(code) && ok;
      }
      // A picture link kept as a field is a picture too.
      if (Options().NoImages && object.Name() == "INCLUDEPICTURE") return ok;
      // A field around its result text closes after it; a single field object holds its current result.
      if (object.IsClosing()) return CloseField() && ok;
      ok = Raw("{\\field{\\*\\fldinst{") && WriteFieldInstruction(object) && Raw("}}") && ok;
      if (object.IsOpening()) {
        // The result stays open for the text that follows, and CloseField ends it together with
        // the field.
        ok = Raw("{\\fldrslt{") && ok;
      } else {
        // The whole instruction is the source of a field read from a file; the result is kept apart. A field
        // without a result has no result group, so that it reads back as the one object it is.
        const bool result = !object.Source().empty() && !object.Params().empty();
        if (result) ok = Raw("{\\fldrslt{") && EscapedText(object.Params()) && Raw("}}") && ok;
        ok = Raw("}") && ok;
      }
      m_blank = false;
      return ok;
    }
    case wpobjReference: {
      ok = Raw("{\\field{\\*\\fldinst{PAGEREF ") && Escaped(object.Name()) && ok;
      // The switch that makes the reference a link is added unless the name already brings it
      // along.
      if (object.Name().find("\\h") == std::string::npos) ok = Raw(" \\\\h") && ok;
      ok = Raw("}}{\\fldrslt{") && Escaped(object.Params()) && Raw("}}}") && ok;
      m_blank = false;
      return ok;
    }
    case wpobjImage: {
      if (Options().NoImages) return ok;
      auto* image = dynamic_cast<TWPOImage*>(object.Embedded());
      if (image == nullptr) {
        // Objects that are no picture have only the engine's own form.
        return (object.Embedded() == nullptr || WriteObjectRecord(object, *object.Embedded())) && ok;
      }
      return WriteImage(object, *image) && ok;
    }
    case wpobjHorizontalLine: {
      int value = object.Height();
      return Keyword("wphzlinetw", value) && ok;
    }
    case wpobjFootnote:
      // The footnote's text goes where its object is; footnotes without object follow the body.
      if (m_footnoteIndex >= m_footnoteBlocks.size() || AfterBody() || CurrentBlock() == nullptr ||
          CurrentBlock()->Kind() == wpIsFootnote) {
        return ok;
      }
      // Objects and notes are matched purely by order: each object takes the next block. An object
      // that writes nothing must therefore not advance the index either.
      return WriteFootnoteText(*m_footnoteBlocks[m_footnoteIndex++]) && ok;
    case wpobjSPANStyle:
      if (m_noSpanStyles) return ok;
      return WriteObjectField(object) && ok;
    case wpobjCustom:
      // Embedded objects of the engine go out as its own object records.
      if (object.Embedded() != nullptr) return WriteObjectRecord(object, *object.Embedded()) && ok;
      return WriteObjectField(object) && ok;
    default:
      return WriteObjectField(object) && ok;
  }
}

// The end of a field around text; a word before it needs no blank after it.
bool TWPRTFWriter::CloseField() {
  // Ends the inner result group, the result and the field, in the order in which the opening code
  // nested them.
  m_blank = false;
  return Raw("}}}");
}

// The instruction of a field object: its source when it has one, else its name and command.
bool TWPRTFWriter::WriteFieldInstruction(const TWPTextObj& object) {
  // A stored source is the full instruction, so name and parameters are not added to it.
  if (!object.Source().empty()) return EscapedText(object.Source());
  bool ok = EscapedText(object.Name() == "__TOC__" ? std::string("TOC") : object.Name());
  if (!object.Params().empty()) ok = Raw(" ") && EscapedText(object.Params()) && ok;
  return ok;
}

TWPObjectWriteRTFModeGlobal TWPRTFWriter::ImageMode(const TWPObject& image) const {
  // A setting on the picture itself wins; otherwise the document's general mode decides.
  switch (image.WriteRTFMode()) {
    case wobOnlyStandard: return wobStandard;
    case wobOnlyRTF: return wobRTF;
    case wobBoth: return wobStandardAndRTF;
    default: return Document().WriteObjectMode();
  }
}

bool TWPRTFWriter::WriteImage(TWPTextObj& object, TWPOImage& image) {
  // Raw bytes need both the save bit and the absence of the option against them; else everything
  // goes out in hex.
  const bool binaryWanted = SaveHas(kSaveBinaryObjects) && !Options().NoBinary;
  switch (ImageMode(image)) {
    case wobDontSaveImages: return true;
    case wobStandard: return WriteObjectRecord(object, image, binaryWanted);
    case wobStandardNoBinary: return WriteObjectRecord(object, image, false);
    case wobStandardAndRTF: {
      // Readers that know the engine's record take it and leave the picture that follows for the others.
      bool ok = WriteObjectRecord(object, image, binaryWanted);
      // The group marks the picture as the alternative form for readers that did not take the
      // record before it.
      ok = Raw("{\\nonshppict") && WriteRTFPicture(object, image, binaryWanted) && Raw("}") && ok;
      m_blank = false;
      return ok;
    }
    case wobRTFNoBinary: return WritePictureNames(object, false) && WriteRTFPicture(object, image, false);
    default: return WritePictureNames(object, false) && WriteRTFPicture(object, image, binaryWanted);
  }
}

bool TWPRTFWriter::WritePictureNames(TWPTextObj& object, bool always) {
  bool ok = true;
  // With always set, both groups are written even when empty, as an object record has them in
  // every case. Otherwise only a name or source that exists is written.
  if (always || !object.Name().empty()) {
    ok = Raw("{\\*\\wppicname{") && EscapedText(object.Name()) && Raw("}}") && ok;
  }
  if (always || !object.Source().empty()) {
    ok = Raw("{\\*\\wppicsource{") && EscapedText(object.Source()) && Raw("}}") && ok;
  }
  return ok;
}

bool TWPRTFWriter::WriteObjectRecord(TWPTextObj& object, TWPObject& embedded) {
  return WriteObjectRecord(object, embedded, SaveHas(kSaveBinaryObjects) && !Options().NoBinary);
}

bool TWPRTFWriter::WriteObjectRecord(TWPTextObj& object, TWPObject& embedded, bool binary) {
  const std::vector<uint8_t> record = TWPObjectRecord::Save(embedded, true);
  // An object that gives no record leaves no trace in the file, which is not treated as an error.
  if (record.empty()) return true;
  bool ok = Raw("{\\*\\wptobj");
  m_blank = true;
  // Position mode 0 writes no place at all, so the object stays in the line of text.
  if (object.PositionMode() != 0) {
    ok = Keyword("ppar") && Keyword("wprelx", object.RelX()) && Keyword("rely", object.RelY()) &&
         Keyword("picwrap", object.Wrap()) && ok;
  }
  if (object.PositionMode() != 0) ok = Keyword("wpomode", object.PositionMode()) && ok;
  if (object.FrameFlags() != 0) ok = Keyword("wpoframe", object.FrameFlags()) && ok;
  if (object.Width() > 0) ok = Keyword("picwgoal", object.Width()) && ok;
  if (object.Height() > 0) ok = Keyword("pichgoal", object.Height()) && ok;
  ok = WritePictureNames(object, true) && ok;
  // The record follows the keywords in the group itself, where readers look for it.
  if (binary) {
    // As with pictures, the byte count comes first and one blank separates it from the data. In
    // hex form the blank alone ends the last keyword.
    ok = Raw("\\bin" + std::to_string(record.size()) + " ") &&
         Raw(std::string_view(reinterpret_cast<const char*>(record.data()), record.size())) && ok;
  } else {
    ok = Raw(" ") && WriteHex(record) && ok;
  }
  m_blank = false;
  return Raw("}") && ok;
}

bool TWPRTFWriter::WriteFootnoteText(TWPRTFDataBlock& block) {
  // Marked before anything is written, so that BeginBlock does not write the note again after the
  // body.
  m_footnotesWritten.insert(&block);
  // The run the mark stands in goes on after the note, in its own code page.
  const uint32_t savedAttr = m_pendingAttr;
  const int savedCodePage = m_codePageCurrent;
  const uint8_t* savedReverse = m_reverse;
  // Written inside the reference mark's run group, which stays open around it.
  const bool outerOpen = m_charGroupOpen;
  // The surrounding run's group is hidden from CloseCharGroup; otherwise the first run of the note
  // would close a group that was opened outside it.
  m_charGroupOpen = false;
  // The mark is the note's number; an endnote says so.
  std::vector<int> outerFields;
  // Likewise the fields open in the body are put aside, so that an end inside the note cannot
  // match a start outside it.
  outerFields.swap(m_openFieldPairs);
  // The note's group follows its mark and is closed by the last statement of this method.
  bool ok = Raw("\\chftn{\\footnote");
  if (block.Name() == kEndnoteBlockName) ok = Keyword("ftnalt") && ok;
  m_blank = true;
  int openFields = 0;
  // A table in a note is written as the paragraphs of its cells, so that its text stays.
  bool first = true;
  for (TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextInDocument()) {
    // The walk goes through the whole tree. Tables and rows have no text of their own, while cells
    // do and are written as ordinary paragraphs.
    if (p->IsTable() || p->IsRow()) continue;
    if (!first) ok = Raw("\\par\r\n") && ok;
    first = false;
    // Each paragraph states its attributes in full. There is no comparison with the one before,
    // because the remembered signature belongs to the text around the note.
    ok = Keyword("pard") && WriteParStyle(*p) && WriteParAttrs(*p, false) && ok;
    const int count = p->CharCount();
    int i = 0;
    while (i < count) {
      const uint32_t attr = p->CharAttr(i) & kCharAttrIndexMask;
      if (p->HasObjectAt(i)) {
        // Fields, links, bookmarks and pictures of the note; a note inside a note has no place of its own.
        TWPTextObj* object = p->ObjectAt(i);
        if (object != nullptr && object->ObjType() == wpobjFootnote) {
          // The note's own number where the note shows it.
          ok = SetCharAttr(attr) && OpenCharGroup() && Raw("\\chftn") && ok;
          m_blank = false;
        } else if (object != nullptr && !SkipsObject(*object)) {
          // Fields around text close inside the note, so that its group stays whole.
          const bool field = object->IsPaired() && (object->ObjType() == wpobjHyperlink ||
                                                    object->ObjType() == wpobjMergeField ||
                                                    object->ObjType() == wpobjTextObject);
          // An end without a start in this note is passed over.
          if (field && object->IsClosing() && openFields == 0) {
            ++i;
            continue;
          }
          // Counts the fields still open in the note, so that the missing ends can be written
          // after the last paragraph.
          if (field) openFields += object->IsClosing() ? -1 : (object->IsOpening() ? 1 : 0);
          ok = SetCharAttr(attr) && WriteTextObject(*object, *p, i) && ok;
        }
        ++i;
        continue;
      }
      // A run reaches as far as the attribute stays the same and no object intervenes, so each
      // WriteCharRun call has one formatting.
      int end = i;
      while (end < count && (p->CharAttr(end) & kCharAttrIndexMask) == attr && !p->HasObjectAt(end)) ++end;
      ok = SetCharAttr(attr) && WriteCharRun(p->CharItems() + i, end - i) && ok;
      i = end;
    }
    ok = CloseCharGroup() && ok;
  }
  // Fields whose end does not stand in the note are closed here, three braces each, before the
  // note's own group ends.
  for (; openFields > 0; --openFields) ok = Raw("}}}") && ok;
  // From here on the state of the surrounding run is put back, so that its text goes on in the
  // group that is still open, with the same code page and reverse table.
  m_openFieldPairs.swap(outerFields);
  m_blank = false;
  m_pendingAttr = savedAttr;
  m_codePageCurrent = savedCodePage;
  m_reverse = savedReverse;
  m_charGroupOpen = outerOpen;
  m_lastParStyle = 0;
  // The note has written paragraph words, so the next paragraph of the body states its own again.
  m_parValid = false;
  return Raw("}") && ok;
}

bool TWPRTFWriter::WriteObjectField(TWPTextObj& object) {
  // The number in the file is the value of the object type itself, so renumbering those types
  // would change what existing files mean.
  const int number = static_cast<int>(object.ObjType());
  bool ok = true;
  m_blank = true;
  // The end of a pair carries its type alone; name, source and parameters stand at the start.
  if (object.IsClosing()) {
    ok = Raw("{\\field") && Keyword("wpfclose", number) && ok;
    m_blank = false;
    return Raw("{\\*\\fldinst{WPTOBJ}}}") && ok;
  }
  ok = Raw("{\\field") && Keyword("wpfopen", number) && ok;
  // An object that is no pair both opens and closes.
  if (!object.IsPaired()) ok = Keyword("wpfclose", number) && ok;
  // Values of zero are left out, here and in the two lines below, so a missing word stands for 0.
  if (object.IParam() != 0) ok = Keyword("wpiparam", object.IParam()) && ok;
  if (object.FrameFlags() != 0) ok = Keyword("wpframeparam", object.FrameFlags()) && ok;
  if (object.PositionMode() != 0) ok = Keyword("wpmodeparam", object.PositionMode()) && ok;
  // The description: the object's name and command, as text objects give them; a name that would not
  // read back as the first word is quoted.
  const std::string& name = object.Name();
  // Quotes are also needed for an empty name with a source after it; without them the first word
  // of the source would be read as the name.
  const bool quote = name.find_first_of(" \t\"") != std::string::npos || (name.empty() && !object.Source().empty());
  ok = Raw("{\\*\\fldinst{WPTOBJ ") && Raw(quote ? "\"" : "") && Escaped(name) && Raw(quote ? "\"" : "") && ok;
  if (!object.Source().empty()) ok = Raw(" ") && Escaped(object.Source()) && ok;
  m_blank = false;
  return Raw("}}}") && ok;
}

}  // namespace zant
