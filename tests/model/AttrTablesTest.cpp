// Attribute cache, font, colour and string tables, document registration.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WPDocument.h"
#include "WPRTFProps.h"

using namespace zant;

namespace {

// Values go in through Set, so a listed 0 still counts as present. Several tests below depend on
// "set to 0" and "not set" being different records.
CharAttrRecord Record(std::initializer_list<std::pair<int, int>> values) {
  CharAttrRecord r;
  for (auto [k, v] : values) r.Set(k, v);
  return r;
}

}  // namespace

TEST(AttrCache, EmptyRecordIsIndexZeroAndNotStored) {
  TWPAttrCache cache;
  // The empty record owns index 0 and is already included in the count of 1, so the first record
  // with a value gets index 1.
  EXPECT_EQ(cache.FindOrAddCharAttr(CharAttrRecord{}), 0u);
  EXPECT_EQ(cache.Count(), 1);
}

TEST(AttrCache, EqualRecordsShareOneIndexAndIndicesStayStableAcrossGrowth) {
  TWPAttrCache cache;
  const uint32_t bold = cache.FindOrAddCharAttr(Record({{WPAT_CharStyleON, StyleBit(afsBold)}}));
  EXPECT_EQ(bold, 1u);
  std::vector<uint32_t> indices;
  // With the empty record and the bold one in place, 2500 distinct sizes bring the count to 2502.
  // The capacity of 3000 shows that room is added in larger steps than one entry.
  for (int size = 1; size <= 2500; ++size) indices.push_back(cache.FindOrAddCharAttr(Record({{WPAT_CharFontSize, size}})));
  EXPECT_EQ(cache.Count(), 2502);
  EXPECT_EQ(cache.Capacity(), 3000);
  // Re-finding every record, in another order, gives the same indices and adds nothing.
  for (int size = 2500; size >= 1; --size) {
    // Size 1 was pushed first, so the index for a size sits at position size - 1. An index that
    // changed while the cache grew would show up here, and characters holding it would take on
    // another format.
    EXPECT_EQ(cache.FindOrAddCharAttr(Record({{WPAT_CharFontSize, size}})), indices[size - 1]);
  }
  EXPECT_EQ(cache.FindOrAddCharAttr(Record({{WPAT_CharStyleON, StyleBit(afsBold)}})), bold);
  EXPECT_EQ(cache.Count(), 2502);
  EXPECT_EQ(cache.GetCharAttr(indices[99]).Value(WPAT_CharFontSize), 100);
}

TEST(AttrCache, SameValuesWithDifferentMaskAreDifferentEntries) {
  TWPAttrCache cache;
  // Both records hold nothing but a zero, so the mask alone tells them apart. If equality looked
  // at values only, "font 0" and "colour 0" would share one entry.
  const uint32_t a = cache.FindOrAddCharAttr(Record({{WPAT_CharFont, 0}}));
  const uint32_t b = cache.FindOrAddCharAttr(Record({{WPAT_CharColor, 0}}));
  EXPECT_NE(a, b);
}

TEST(AttrCache, GetCharAttrUsesLow24BitsAndYieldsEmptyOutOfRange) {
  TWPAttrCache cache;
  const uint32_t index = cache.FindOrAddCharAttr(Record({{WPAT_CharFontSize, 1200}}));
  // A character attribute carries mark bits above its low 24 bits. The lookup strips them, so a
  // marked character finds the same record as an unmarked one.
  EXPECT_EQ(cache.GetCharAttr(index | kCharHyphenationPoint).Value(WPAT_CharFontSize), 1200);
  // The cache holds two entries here, so 5000 lies far out of range. The result is an empty record
  // rather than an exception.
  EXPECT_EQ(cache.GetCharAttr(5000).SetMask, 0);
  EXPECT_EQ(cache.GetCharAttr(0).SetMask, 0);
}

TEST(AttrCache, SetCharAttrValueKeepsMarkBitsAndRemovesWithNegative) {
  TWPAttrCache cache;
  // The starting attribute is a mark with index 0, so the size is added to the empty record and
  // the mark is put back on the new index.
  const uint32_t marked = cache.SetCharAttrValue(kCharMisspelled, WPAT_CharFontSize, 1400);
  EXPECT_EQ(marked & kCharMarkMask, kCharMisspelled);
  EXPECT_EQ(cache.GetCharAttr(marked).Value(WPAT_CharFontSize), 1400);
  const uint32_t cleared = cache.SetCharAttrValue(marked, WPAT_CharFontSize, -1);
  EXPECT_EQ(cleared, kCharMisspelled);  // nothing left: index 0, marks kept
}

TEST(AttrCache, RangeErrors) {
  TWPAttrCache cache;
  // Codes 0 and 17 are refused, and so is the value 65536. 65535, the largest number that fits in
  // 16 bits, is still accepted.
  EXPECT_THROW(cache.SetCharAttrValue(0, 0, 1), EWPRangeError);
  EXPECT_THROW(cache.SetCharAttrValue(0, 17, 1), EWPRangeError);
  EXPECT_THROW(cache.SetCharAttrValue(0, 3, 65536), EWPRangeError);
  EXPECT_NO_THROW(cache.SetCharAttrValue(0, 3, 65535));
}

TEST(AttrCache, MergeStyleBitRules) {
  TWPAttrCache cache;
  // The mask says which styles are decided and ON says which of those are on. Here italic is
  // decided and on, while underline is decided and off.
  const CharAttrRecord base = Record({{WPAT_CharFontSize, 1100},
                                      {WPAT_CharStyleMask, StyleBit(afsItalic) | StyleBit(afsUnderline)},
                                      {WPAT_CharStyleON, StyleBit(afsItalic)}});
  struct Case {
    const char* name;
    CharAttrRecord overlay;
    uint16_t expectedMask;
    uint16_t expectedOn;
  };
  const uint16_t B = StyleBit(afsBold), I = StyleBit(afsItalic), U = StyleBit(afsUnderline);
  // An overlay without a mask uses its ON bits as the mask, so bold joins both values. A mask with
  // ON set to 0 switches its styles off, but a mask with ON not set switches them on: underline
  // goes from off to on in the third case. ON set to 0 without a mask decides nothing.
  const std::vector<Case> cases = {
      {"only CharStyleON bold switches bold on", Record({{WPAT_CharStyleON, B}}), uint16_t(I | U | B), uint16_t(I | B)},
      {"mask italic with ON empty switches italic off", Record({{WPAT_CharStyleMask, I}, {WPAT_CharStyleON, 0}}),
       uint16_t(I | U), 0},
      {"mask without ON means all on", Record({{WPAT_CharStyleMask, U}}), uint16_t(I | U), uint16_t(I | U)},
      {"ON zero without mask changes nothing", Record({{WPAT_CharStyleON, 0}}), uint16_t(I | U), I},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The base is passed as a record but the overlay as a cache index, so the overlay has to be
    // entered first.
    const uint32_t overlay = cache.FindOrAddCharAttr(c.overlay);
    const CharAttrRecord merged = cache.MergeCharAttr(base, overlay);
    // One case expects ON to be 0. Has is checked as well, because the value must be present in
    // the merged record and not merely read as zero.
    EXPECT_TRUE(merged.Has(WPAT_CharStyleMask));
    EXPECT_TRUE(merged.Has(WPAT_CharStyleON));
    EXPECT_EQ(merged.Value(WPAT_CharStyleMask), c.expectedMask);
    EXPECT_EQ(merged.Value(WPAT_CharStyleON), c.expectedOn);
    EXPECT_EQ(merged.Value(WPAT_CharFontSize), 1100);
  }
  // Bold alone over an empty base marks values 6 and 7 as defined.
  const CharAttrRecord fromEmpty = cache.MergeCharAttr(CharAttrRecord{}, cache.FindOrAddCharAttr(Record({{WPAT_CharStyleON, B}})));
  // Value n uses bit n - 1 of the mask, so values 6 and 7 give bits 5 and 6. Comparing the whole
  // mask also proves that no other value was marked.
  EXPECT_EQ(fromEmpty.SetMask, (1u << 5) | (1u << 6));
  EXPECT_EQ(fromEmpty.Value(WPAT_CharStyleON), B);
  // Other values of the overlay replace the base.
  const CharAttrRecord sized = cache.MergeCharAttr(base, cache.FindOrAddCharAttr(Record({{WPAT_CharFontSize, 2000}})));
  EXPECT_EQ(sized.Value(WPAT_CharFontSize), 2000);
}

TEST(AttrCache, IntersectKeepsOnlyCommonValuesAndAgreeingStyleBits) {
  TWPAttrCache cache;
  const uint16_t B = StyleBit(afsBold), I = StyleBit(afsItalic);
  // The font is 2 in both records and stays, while sizes 1100 and 1400 differ and drop out. Bold
  // is on in both. Italic is on in the first and decided as off in the second, so it leaves the
  // mask and ON together.
  const uint32_t first = cache.FindOrAddCharAttr(
      Record({{WPAT_CharFont, 2}, {WPAT_CharFontSize, 1100}, {WPAT_CharStyleMask, B | I}, {WPAT_CharStyleON, B | I}}));
  const uint32_t second = cache.FindOrAddCharAttr(
      Record({{WPAT_CharFont, 2}, {WPAT_CharFontSize, 1400}, {WPAT_CharStyleMask, B | I}, {WPAT_CharStyleON, B}}));
  CharAttrRecord acc = cache.GetCharAttr(first);
  // The record is narrowed in place, so the same one can be run over the attributes of further
  // characters in turn.
  cache.IntersectCharAttr(acc, second);
  EXPECT_TRUE(acc.Has(WPAT_CharFont));
  EXPECT_EQ(acc.Value(WPAT_CharFont), 2);
  EXPECT_FALSE(acc.Has(WPAT_CharFontSize));
  EXPECT_EQ(acc.Value(WPAT_CharStyleMask), B);  // italic differs: undecided
  EXPECT_EQ(acc.Value(WPAT_CharStyleON), B);
}

TEST(Fonts, LookupByNormalisedNameAndReuseOfEmptyEntries) {
  TWPRTFProps props;
  EXPECT_EQ(props.FontName(0), "Arial");
  const int fontsBefore = props.FontCount();
  // The part from the comma on is cut off before the name is stored. Later lookups also ignore
  // outer blanks and letter case, which is why the next spelling finds the same entry.
  const int times = props.FindOrAddFont("Times New Roman,Bold");
  EXPECT_EQ(times, fontsBefore);
  EXPECT_EQ(props.FontName(times), "Times New Roman");
  EXPECT_EQ(props.FindOrAddFont("  times new roman "), times);
  EXPECT_EQ(props.FindOrAddFont("ARIAL"), 0);
  EXPECT_EQ(props.FontName(99), "");
  // The repeated 238 is stored once and -5 is stored as 0, which makes two charsets.
  props.AddFontCharset(times, 238);
  props.AddFontCharset(times, 238);
  props.AddFontCharset(times, -5);
  EXPECT_EQ(props.FontAt(times)->CharsetCount, 2);
  EXPECT_EQ(props.FontAt(times)->Charsets[1], 0);
  // Nineteen new charsets are offered but the list stops at 11, so nine are taken and the rest are
  // dropped without an error.
  for (int cs = 1; cs < 20; ++cs) props.AddFontCharset(times, cs);
  EXPECT_EQ(props.FontAt(times)->CharsetCount, 11);
}

TEST(Fonts, SymbolFonts) {
  TWPRTFProps props;
  struct Case {
    const char* name;
    bool symbol;
  };
  // Letter case does not matter. A longer name beginning with Wingdings counts as a symbol font,
  // but one beginning with Symbol does not, and "Wing" is too short to match.
  for (const Case& c : {Case{"Wingdings 2", true}, Case{"wingdings", true}, Case{"Wing", false}, Case{"SYMBOL", true},
                        Case{"Webdings", true}, Case{"Symbola", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(props.IsSymbolFont(props.FindOrAddFont(c.name)), c.symbol);
  }
  EXPECT_FALSE(props.IsSymbolFont(-1));
  EXPECT_FALSE(props.IsSymbolFont(1000));
}

TEST(Colors, DefaultTableAndGrowth) {
  TWPRTFProps props;
  EXPECT_EQ(props.ColorCount(), 255);
  // Red is in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
  EXPECT_EQ(props.ColorAt(1), 0x0000FFu);
  EXPECT_EQ(props.ColorAt(3), 0xFF0000u);
  EXPECT_EQ(props.ColorAt(15), 0u);
  EXPECT_EQ(props.ColorAt(16), kNoColor);
  EXPECT_EQ(props.ColorAt(-1), kNoColor);
  EXPECT_EQ(props.ColorAt(100000), kNoColor);
  // Entry 15 holds 0 as well, yet the search returns index 0, so the same colour does not end up
  // under two numbers.
  EXPECT_EQ(props.FindOrAddColor(0), 0);
  EXPECT_EQ(props.FindOrAddColor(0x0000FF), 1);
  EXPECT_EQ(props.FindOrAddColor(0x123456), 16);
  EXPECT_EQ(props.FindOrAddColor(0x123456), 16);
  // After index 16 has been filled this reads 17, one past the entry just used.
  EXPECT_EQ(props.LastUsedColorIndex(), 17);
  // These colours are all new, so they fill the slots in order. By index 256 the first 255 entries
  // are used up, and one growth by 100 gives 355, which also has room for 257.
  for (uint32_t c = 17; c <= 255; ++c) EXPECT_EQ(props.FindOrAddColor(0x100000 + c), static_cast<int>(c));
  EXPECT_EQ(props.FindOrAddColor(0xABCDEF), 256);
  EXPECT_EQ(props.ColorCount(), 355);
  EXPECT_EQ(props.FindOrAddColor(0xABCDEE), 257);
  EXPECT_EQ(props.ColorAt(256), 0xABCDEFu);
}

TEST(Strings, ExactComparisonAndWideStrings) {
  TWPRTFProps props;
  EXPECT_EQ(props.AddString(""), 0);
  const int stringsBefore = props.StringCount();
  const int lower = props.AddString("a)");
  EXPECT_EQ(lower, stringsBefore);
  EXPECT_EQ(props.AddString("a)"), lower);
  // Letter case is kept: "A)" is another entry.
  const int upper = props.AddString("A)");
  EXPECT_NE(upper, lower);
  EXPECT_EQ(props.StringAt(upper), "A)");
  EXPECT_EQ(props.StringAt(0), "");
  EXPECT_EQ(props.StringAt(42), "");
  // The last character lies outside the 16-bit range and takes two code units, so the comparison
  // also covers surrogate pairs.
  const std::u16string wide = u"P\u0159\u00EDli\u0161 \U0001F600";
  const int w = props.AddWideString(wide);
  EXPECT_EQ(props.WideStringAt(w), wide);
  EXPECT_EQ(props.AddWideString(wide), w);
}

TEST(Registration, ThirtyOneSlotsAndReuse) {
  TWPRTFProps props;
  // The documents are declared after the tables and so are destroyed before them. That order
  // matters because a document gives back its slot in the tables when it goes.
  std::vector<std::unique_ptr<TWPRTFDataCollection>> documents;
  // The constructor registers the document with the shared tables. Document i receives bit 1 << i,
  // and the 32nd finds no slot and gets 0.
  for (int i = 0; i < 32; ++i) documents.push_back(std::make_unique<TWPRTFDataCollection>(&props));
  for (int i = 0; i < 31; ++i) EXPECT_EQ(documents[i]->DocumentBit(), 1u << i) << i;
  EXPECT_EQ(documents[31]->DocumentBit(), 0u);
  EXPECT_EQ(props.RegisterDocument(documents[31].get()), 0u);
  // Registering a document again returns the bit it already has instead of using up another slot.
  EXPECT_EQ(props.RegisterDocument(documents[5].get()), 1u << 5);
  // Destroying the document frees slot 5, and the document that had none can then take it.
  documents[5].reset();
  EXPECT_EQ(props.RegisterDocument(documents[31].get()), 1u << 5);
  EXPECT_EQ(props.RegisteredDocuments().size(), 31u);
}

TEST(Tables, InitAndAssign) {
  TWPRTFProps source;
  const int courier = source.FindOrAddFont("Courier New");
  source.FindOrAddColor(0x123456);
  source.AddString("x");
  source.AttrCache().FindOrAddCharAttr(Record({{WPAT_CharFont, 1}}));
  TWPRTFProps target("Times New Roman");
  EXPECT_EQ(target.FontName(0), "Times New Roman");
  const uint32_t serial = target.SerialNumber();
  target.Assign(source);
  // Assign changes the serial number, so a holder of the old number can tell that the tables were
  // replaced.
  EXPECT_NE(target.SerialNumber(), serial);
  EXPECT_EQ(target.FontName(courier), "Courier New");
  EXPECT_EQ(target.ColorAt(16), 0x123456u);
  // The string is already in the source, so AddString just returns its index there. That index
  // must lead to the same text in the target.
  EXPECT_EQ(target.StringAt(source.AddString("x")), "x");
  // Attribute records are not copied by Assign: the count of 1 is the empty record alone, although
  // the source had stored one.
  EXPECT_EQ(target.AttrCache().Count(), 1);
  target.InitTables();
  EXPECT_EQ(target.FontName(0), "Arial");
  // The default font and the bullet font of the default numbering styles.
  EXPECT_EQ(target.FontCount(), 2);
  EXPECT_EQ(target.FontName(1), "Wingdings");
  EXPECT_EQ(target.ColorAt(16), kNoColor);
}
