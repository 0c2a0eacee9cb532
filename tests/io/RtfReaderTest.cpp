// Tests of the RTF reader: text and destinations, code pages, formatting, tables, fields, pictures and limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "WPIOReadRTF.h"
#include "WPIORTFKeywords.h"
#include "WPIo.h"
#include "WPNumberStyles.h"
#include "WPOBJ_Image.h"
#include "WPObjectRecord.h"
#include "WPRTFSection.h"
#include "WPStyleSheet.h"
#include "WPVariables.h"
#include "RtfReaderSupport.h"

using namespace zant;

namespace {

// UTF-8 of paragraph text; object placeholders are shown only when asked for.
std::string Utf8(std::u16string_view text, bool showObjects = false) { return rtftest::Utf8(text, showObjects); }

// A document loaded through the framework with a reader the test keeps.
struct TLoaded : rtftest::TReadDocument {
  // Paragraph texts of the body in document order, tables, rows and text boxes left out, joined by "|".
  std::string Text() const {
    // Hides the base struct's Text(), which stays on the top level of the body; this one walks
    // into table cells too. Empty paragraphs still get their separator, so a row of two empty
    // cells followed by the closing empty paragraph reads "||".
    std::string out;
    // A flag is needed because testing whether the result is still empty would lose separators
    // after leading empty paragraphs: "||" would come out as "".
    bool first = true;
    for (const TParagraph* p = Body().FirstPar(); p != nullptr; p = p->NextInDocument()) {
      // Table and row nodes are containers in the same paragraph chain. A cell passes this filter
      // because it is a paragraph that carries text itself.
      if (p->IsTable() || p->IsRow() || (p->GetAttr(WPAT_ParFlags, 0) & kParFlagTextBox) != 0) continue;
      if (!first) out += '|';
      first = false;
      // The local Utf8 drops object placeholders, so comparisons of Text() say nothing about
      // images, fields or footnote marks. Tests that care about those call Utf8 with true on a
      // single paragraph.
      out += Utf8(p->Text());
    }
    return out;
  }
  // When the document begins with a table this is its first cell, not the paragraph after the
  // table. Text boxes are not filtered here, unlike in Text().
  TParagraph* First() const {
    for (TParagraph* p = Body().FirstPar(); p != nullptr; p = p->NextInDocument()) {
      if (!p->IsTable() && !p->IsRow()) return p;
    }
    return nullptr;
  }
  // Returns the first block of the kind in index order, so a second header of the same kind would
  // go unnoticed. Null means there is none, which the tests use to show that headers were skipped.
  TWPRTFDataBlock* BlockOfKind(TWPPagePropertyKind kind) const {
    for (int i = 0; i < Document->BlockCount(); ++i) {
      if (Document->BlockAt(i)->Kind() == kind) return Document->BlockAt(i);
    }
    return nullptr;
  }
};

// The options are appended to "RTF" to form the format string, so they are written like
// "-onlybody,". A failed load is recorded by ReadRtf but does not stop the test; the document is
// returned as it then is.
TLoaded Load(const std::string& rtf, const std::string& options = std::string(), uint32_t loadOptions = 0) {
  TLoaded loaded;
  // Moves both pointers out of the temporary into the base part. TLoaded has no fields of its own,
  // so nothing is lost. The reader was given the address of the document, and that address stays
  // valid because only the owning pointer moves.
  static_cast<rtftest::TReadDocument&>(loaded) = rtftest::ReadRtf(rtf, options, loadOptions);
  return loaded;
}

// One input and the text expected from TLoaded::Text(). Name appears in the failure trace. Rtf is
// a std::string so that cases can be glued together from shared parts such as a font table.
struct TTextCase {
  const char* Name;
  std::string Rtf;
  std::string Expected;
};

}  // namespace

TEST(RtfKeywords, TableIsSortedAndFindsEveryEntry) {
  const TWPRTFKeywordTable& table = TWPRTFKeywordTable::Instance();
  const auto& entries = table.Entries();
  ASSERT_GT(entries.size(), 573u);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      // The strict comparison checks two things at once: the order of the words and that no word
      // occurs twice, since equal neighbours fail as well.
      EXPECT_LT(entries[i - 1].Word, entries[i].Word) << "duplicate or unsorted: " << entries[i].Word;
    }
    // Compares addresses, so Find has to return the element of the table itself and not merely an
    // entry with the same word. That is also why the entries are held by reference above.
    EXPECT_EQ(table.Find(entries[i].Word), &entries[i]) << entries[i].Word;
  }
  // A word that is absent and an empty word both have to give null rather than the nearest entry.
  EXPECT_EQ(table.Find("nosuchword"), nullptr);
  EXPECT_EQ(table.Find(""), nullptr);
  // Words the engine's own writer emits are all known.
  for (const char* word : {"bkmksingle", "brdrnil", "manager", "company", "category", "hlinkbase", "charscalex", "shad",
                           "embo", "impr", "outl", "wpcustcs", "animtext", "wphigh", "wpbut", "wpuser", "lang",
                           "fldtitle", "wpelementname", "expnd", "expndtw"}) {
    EXPECT_NE(table.Find(word), nullptr) << word;
  }
}

TEST(RtfKeywords, EveryActingKeywordHasTheHandlerOfItsGroup) {
  // A keyword outside every group would be read as if it were not there.
  for (const TWPRTFTagParams& entry : TWPRTFKeywordTable::Instance().Entries()) {
    // Entries of this kind are exempt: the rule that an action needs a group applies to the other
    // kinds.
    if (entry.Kind == wprtfChar) continue;
    // Only the low 16 bits are compared and passed to GroupOf; what an entry holds above them
    // plays no part in choosing the group.
    const uint32_t action = entry.Action & 0xFFFF;
    // These two actions may belong to no group, so kgNone would be no error for them.
    if (action == raSkipGroup || action == raIgnore) continue;
    EXPECT_NE(TWPRTFKeywordTable::GroupOf(action), kgNone) << entry.Word;
  }
  // The loop would also pass if GroupOf gave one and the same group for everything. These three
  // fixed pairs show that it tells the groups apart.
  EXPECT_EQ(TWPRTFKeywordTable::GroupOf(raFontSize), kgCharacter);
  EXPECT_EQ(TWPRTFKeywordTable::GroupOf(raCellRight), kgTable);
  EXPECT_EQ(TWPRTFKeywordTable::GroupOf(raLandscape), kgPage);
}

TEST(RtfReader, TextAndDestinations) {
  // "par" ends a paragraph rather than starting one, so "a\par" gives one paragraph while two in a
  // row leave an empty one between. In the "bin3" case the three braces after the space are data
  // and the fourth closes the group, so "b" is text again. Text after a surplus closing brace is
  // still read: "a}}b" gives "ab".
  const TTextCase cases[] = {
      {"header word and three letters", "{\\rtf1 abc}", "abc"},
      {"final par leaves no empty paragraph", "{\\rtf1 a\\par}", "a"},
      {"paragraphs", "{\\rtf1 a\\par b\\par\\par c}", "a|b||c"},
      {"line ends are not text, tab bytes are tabs", "{\\rtf1 a\r\nb\tc}", "ab\tc"},
      {"control symbols", "{\\rtf1 \\\\\\{\\}\\~\\_x}", "\\{}\xC2\xA0\xE2\x80\x91x"},
      {"tab and line", "{\\rtf1 a\\tab b\\line c}", "a\tb\nc"},
      {"quotes", "{\\rtf1 \\lquote\\rquote\\ldblquote\\rdblquote}", "\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D"},
      {"starred unknown group is dropped", "{\\rtf1 a{\\*\\unknownword hidden}b}", "ab"},
      {"unstarred unknown group keeps its text", "{\\rtf1 a{\\unknownword shown}b}", "ashownb"},
      {"starred known property skips the group", "{\\rtf1 a{\\*\\b x}b}", "ab"},
      {"font, colour and style tables give no text",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s1 Heading;}}x}", "x"},
      {"info gives no text", "{\\rtf1{\\info{\\title T}{\\author A}}x}", "x"},
      {"list text and number text are skipped", "{\\rtf1{\\listtext 1.\\tab}a\\par{\\pntext 2.}b}", "a|b"},
      {"unmatched closing brace is ignored", "{\\rtf1 a}}b}", "ab"},
      {"bin data in a skipped group is consumed", "{\\rtf1 a{\\*\\foo\\bin3 }}}}b}", "ab"},
      {"bin count larger than the input", "{\\rtf1 a{\\*\\foo\\bin999999 x", "a"},
      {"missing closing braces", "{\\rtf1 a{\\b b", "ab"},
      {"hex escape without digits is an apostrophe", "{\\rtf1 a\\'zz}", "a'zz"},
      {"index entries are not text", "{\\rtf1 a{\\xe b}c}", "ac"},
      {"page number fields drop their result", "{\\rtf1 a{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}b}", "ab"},
      {"hyperlink keeps its result",
       "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x.cz\"}{\\fldrslt click}}}", "click"},
      {"footnote text is not in the body", "{\\rtf1 a{\\footnote note}b}", "ab"},
      {"header and footer text are not in the body", "{\\rtf1{\\header H\\par}{\\footerl F}body}", "body"},
      {"shape text is not in the body", "{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt boxed}}}b}", "ab"},
      {"control word case is folded", "{\\rtf1 a\\PAR b}", "a|b"},
      {"en dash, em dash, bullet", "{\\rtf1 \\endash\\emdash\\bullet}", "\xE2\x80\x93\xE2\x80\x94\xE2\x80\xA2"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case loads into a new document with a new reader, so fonts, groups or formatting from
    // one case cannot influence the next.
    EXPECT_EQ(Load(c.Rtf).Text(), c.Expected);
  }
}

TEST(RtfReader, UnicodeAndCodePages) {
  // One font for each way of choosing a code page. The same byte e8 becomes U+010D in the charset
  // 238 font and U+00E8 in the charset 0 font. Font 5 names no charset and therefore follows
  // "ansicpg".
  const std::string fonts =
      "{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset238 Arial CE;}{\\f2\\fcharset2 Symbol;}"
      "{\\f3\\fcharset128 MS Mincho;}{\\f4\\fcharset204 Arial Cyr;}{\\f5 Plain;}}";
  // "u" takes a signed 16-bit number: -3913 + 65536 = 61623, which is U+F0B7, or EF 82 B7 in
  // UTF-8. After it as many fallback characters are skipped as "uc" says, one by default, and a
  // closing brace ends the skipping early. In Shift-JIS the second byte may be 5c or 7b, so the
  // pair has to be put together before a backslash or brace is taken as RTF syntax.
  const TTextCase cases[] = {
      {"u with skip count 1", "{\\rtf1\\uc1 \\u269?x}", "\xC4\x8Dx"},
      {"negative u", "{\\rtf1 \\u-3913?}", "\xEF\x82\xB7"},
      {"uc without number is 2", "{\\rtf1\\uc \\u269??x}", "\xC4\x8Dx"},
      {"skip counts an escaped byte as one", "{\\rtf1\\uc1 \\u269\\'e8x}", "\xC4\x8Dx"},
      {"a brace stops the skipping", "{\\rtf1\\uc2 {\\u269}x}", "\xC4\x8Dx"},
      {"uc is scoped to its group", "{\\rtf1 {\\uc2 \\u269 ab}\\u269 ?c}", "\xC4\x8D\xC4\x8D" "c"},
      {"e8 in a charset 238 font", "{\\rtf1" + fonts + "\\f1 \\'e8}", "\xC4\x8D"},
      {"e8 in a charset 0 font", "{\\rtf1" + fonts + "\\f0 \\'e8}", "\xC3\xA8"},
      {"80 in a charset 0 font is the euro", "{\\rtf1" + fonts + "\\f0 \\'80}", "\xE2\x82\xAC"},
      {"raw byte in a cyrillic font", "{\\rtf1" + fonts + "\\f4 \xC4}", "\xD0\x94"},
      {"symbol font keeps the byte", "{\\rtf1" + fonts + "\\f2 \\'b7}", "\xC2\xB7"},
      {"ansicpg for fonts without charset", "{\\rtf1\\ansi\\ansicpg1250" + fonts + "\\f5 \\'e8}", "\xC4\x8D"},
      {"mac character set", "{\\rtf1\\mac \\'f1}", "\xC3\x92"},
      {"shift-jis raw pair with a backslash trail", "{\\rtf1" + fonts + "\\f3 \x95\\}", "\xE8\xA1\xA8"},
      {"shift-jis raw pair with a brace trail", "{\\rtf1" + fonts + "\\f3 \x83{\x83|}", "\xE3\x83\x9C\xE3\x83\x9D"},
      {"shift-jis escaped pair", "{\\rtf1" + fonts + "\\f3 \\'95\\'5c}", "\xE8\xA1\xA8"},
      {"font name in its own charset", "{\\rtf1{\\fonttbl{\\f0\\fcharset238 \\'8aablona;}}\\f0 x}", "x"},
      {"an entry without a name still gives its charset", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 ;}}\\f0 \\'c4}", "\xD0\x94"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Load(c.Rtf).Text(), c.Expected);
  }
  // The cases above look only at body text, so a badly converted font name would pass there. Here
  // byte 8a in the name has to become U+0160 through the entry's own charset 238.
  const TLoaded named = Load("{\\rtf1{\\fonttbl{\\f0\\fcharset238 \\'8aablona CE;}}\\f0 x}");
  // The attribute holds the number under which the document knows the font, which need not be the
  // "f" number of the file, so the name is looked up through the document's properties.
  const int font = named.AttrAt(named.First(), 0).Value(WPAT_CharFont);
  // The literal is split because a hex escape takes in as many hex digits as follow; the "ab" of
  // "ablona" would otherwise become part of it.
  EXPECT_EQ(named.Document->Props()->FontName(font), "\xC5\xA0" "ablona CE");
}

TEST(RtfReader, CharacterFormatting) {
  struct TCase {
    const char* Name;
    std::string Rtf;  // the character checked is "x"
    int Code;
    // A second marker, -2, means that the value is a colour number to be looked up and compared
    // with pure red, because the number itself is up to the document.
    int Expected;  // -1: value not set
  };
  // The leading semicolon is entry 0, the automatic colour, so "cf1" is red and "cf2" is black.
  const std::string colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}";
  const int bold = StyleBit(afsBold), italic = StyleBit(afsItalic), underline = StyleBit(afsUnderline);
  // "fs" counts half points and the attribute hundredths of a point, so 23 becomes 11.5 pt, stored
  // as 1150. Lowering and condensing are stored as an amount plus bit 15: "dn4" gives 0x8004 and
  // "expndtw-20" gives 32768 + 20. Two attributes describe a style bit: the mask says it was set
  // at all, the other whether it is on. After "b0" bold is therefore in the mask but off, which
  // differs from never having been mentioned.
  const TCase cases[] = {
      {"bold", "{\\rtf1 \\b x}", WPAT_CharStyleON, bold},
      {"bold off", "{\\rtf1 \\b\\b0 x}", WPAT_CharStyleON, 0},
      {"bold off is still a set bit", "{\\rtf1 \\b\\b0 x}", WPAT_CharStyleMask, bold},
      {"italic in a group ends with it", "{\\rtf1 {\\i a}x}", WPAT_CharStyleON, -1},
      {"underline then ulnone", "{\\rtf1 \\ul\\ulnone x}", WPAT_CharStyleON, 0},
      {"double underline mode", "{\\rtf1 \\uldb x}", WPAT_UnderlineMode, 6},
      {"ulnone clears the mode", "{\\rtf1 \\uldb\\ulnone x}", WPAT_UnderlineMode, -1},
      {"strike and super", "{\\rtf1 \\strike\\super x}", WPAT_CharStyleON, StyleBit(afsStrikeOut) | StyleBit(afsSuper)},
      {"nosupersub", "{\\rtf1 \\super\\nosupersub x}", WPAT_CharStyleON, 0},
      {"hidden, caps, protected", "{\\rtf1 \\v\\caps\\wpprot x}", WPAT_CharStyleON,
       StyleBit(afsHidden) | StyleBit(afsUppercaseStyle) | StyleBit(afsProtected)},
      {"fs without number is 12 pt, as in the RTF specification", "{\\rtf1 \\fs x}", WPAT_CharFontSize, 1200},
      {"fs in half points", "{\\rtf1 \\fs23 x}", WPAT_CharFontSize, 1150},
      {"fs from 2000 is ignored", "{\\rtf1 \\fs24\\fs2000 x}", WPAT_CharFontSize, 1200},
      {"plain resets", "{\\rtf1 \\b\\i\\fs40\\plain x}", WPAT_CharStyleON, -1},
      {"up", "{\\rtf1 \\up6 x}", WPAT_CharLevel, 6},
      {"dn sets bit 15", "{\\rtf1 \\dn4 x}", WPAT_CharLevel, 0x8004},
      {"character spacing", "{\\rtf1 \\expndtw-20 x}", WPAT_CharSpacing, 32768 + 20},
      {"shadow effect", "{\\rtf1 \\shad x}", WPAT_CharEffect, 64},
      {"scale", "{\\rtf1 \\charscalex80 x}", WPAT_CharWidth, 80},
      {"language", "{\\rtf1 \\lang1029 x}", WPAT_TextLanguage, 1029},
      {"text colour", "{\\rtf1" + colors + "\\cf1 x}", WPAT_CharColor, -2},
      {"black entry that is not the first maps to 15", "{\\rtf1" + colors + "\\cf2 x}", WPAT_CharColor, 15},
      {"cb 0 is no colour", "{\\rtf1" + colors + "\\cb1\\cb0 x}", WPAT_CharBGColor, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TLoaded loaded = Load(c.Rtf);
    const TParagraph* p = loaded.First();
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->CharCount(), 0);
    // The last character is checked because some inputs put other text first, as in "{\i a}x",
    // where the formatting of "a" must not reach "x".
    const int last = p->CharCount() - 1;
    ASSERT_EQ(p->CharItem(last), u'x');
    // The record is a reference into the attribute cache of the document, so "loaded" has to stay
    // alive while it is used.
    const CharAttrRecord& record = loaded.AttrAt(p, last);
    if (c.Expected == -1) {
      // Accepts a missing value as well as a stored zero; for these cases it matters only that
      // nothing is switched on.
      EXPECT_FALSE(record.Has(c.Code) && record.Value(c.Code) != 0);
    } else if (c.Expected == -2) {
      ASSERT_TRUE(record.Has(c.Code));
      // Red is the lowest byte of the colour value, so red 255, green 0, blue 0 reads as 255.
      EXPECT_EQ(loaded.Document->Props()->ColorAt(record.Value(c.Code)), 255u);
    } else {
      // The value has to be present even when zero is expected. This separates "bold off", which
      // stores 0, from text whose style was not touched.
      ASSERT_TRUE(record.Has(c.Code));
      EXPECT_EQ(record.Value(c.Code), c.Expected);
    }
  }
  // Bold, italic and underline toggled on and off within one paragraph give runs of their own.
  const TLoaded runs = Load("{\\rtf1 a\\b b\\i c\\b0\\ul d}");
  const TParagraph* p = runs.First();
  EXPECT_EQ(runs.AttrAt(p, 1).Value(WPAT_CharStyleON), bold);
  EXPECT_EQ(runs.AttrAt(p, 2).Value(WPAT_CharStyleON), bold | italic);
  EXPECT_EQ(runs.AttrAt(p, 3).Value(WPAT_CharStyleON), italic | underline);
  // Text without formatting keeps attribute index 0; flags above the index are masked off before
  // comparing.
  EXPECT_EQ(p->CharAttr(0) & kCharAttrIndexMask, 0u);
}

TEST(RtfReader, ParagraphAttributes) {
  struct TCase {
    const char* Name;
    std::string Rtf;
    int Code;
    // Zero or -1 could not mark an absent value, since attributes can hold negative numbers, such
    // as -360 for a hanging first line.
    int Expected;  // value of the first paragraph; INT32_MIN: absent
  };
  // With "slmult1" the line spacing is a multiple of 240, so 360 / 240 = 1.5 is stored as 150
  // percent; without it, -240 is kept as an exact height. Paragraph words take effect on the
  // paragraph as it stands when "par" comes, so "qr" after the text still aligns it, and they last
  // until "pard".
  const TCase cases[] = {
      {"left indent", "{\\rtf1 \\li720 a\\par}", 17, 720},
      {"first line hanging", "{\\rtf1 \\fi-360 a\\par}", 19, -360},
      {"centred", "{\\rtf1 \\qc a\\par}", 29, 1},
      {"justified", "{\\rtf1 \\qj a\\par}", 29, 3},
      {"space before and after", "{\\rtf1 \\sb120\\sa240 a\\par}", 21, 240},
      {"exact line spacing", "{\\rtf1 \\sl-240 a\\par}", 23, -240},
      {"multiple line spacing is percent", "{\\rtf1 \\sl360\\slmult1 a\\par}", 22, 150},
      {"automatic line spacing", "{\\rtf1 \\sl1000 a\\par}", 23, INT32_MIN},
      {"keep with next", "{\\rtf1 \\keepn a\\par}", 94, 1},
      {"pard resets", "{\\rtf1 \\li720\\pard a\\par}", 17, INT32_MIN},
      {"attributes set after the text count", "{\\rtf1 a\\qr\\par}", 29, 2},
      {"attributes stay for the next paragraph", "{\\rtf1 \\li100 b\\par a\\par}", 17, 100},
      {"bottom border", "{\\rtf1 \\brdrb\\brdrs\\brdrw10 a\\par}", 69, 10},
      {"border width is capped", "{\\rtf1 \\brdrt\\brdrs\\brdrw300 a\\par}", 67, 75},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TLoaded loaded = Load(c.Rtf);
    int value = 0;
    const bool has = loaded.First()->HasAttr(c.Code, value);
    // Absence is tested separately from the value, so a default written out by the reader would
    // fail here even if it had no visible effect.
    if (c.Expected == INT32_MIN) {
      EXPECT_FALSE(has);
    } else {
      EXPECT_TRUE(has);
      EXPECT_EQ(value, c.Expected);
    }
  }
  // "tqr" and "tldot" describe the next tab stop only: 5000 is right aligned with a fill, and 1000
  // is a plain left tab again. The stops keep the order of the file, not of their positions. The
  // second paragraph shows that "pard" clears them.
  const TLoaded tabs = Load("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\tqr\\tldot\\tx5000\\tx1000\\tbxcolor1\\tb3000 a\\par"
                            "\\pard b\\par}");
  const TParagraph* tabbed = tabs.First();
  ASSERT_EQ(tabbed->TabCount(), 3);
  EXPECT_EQ(tabbed->TabAt(0).Position, 5000);
  EXPECT_EQ(tabbed->TabAt(0).Kind, tkRight);
  EXPECT_EQ(tabbed->TabAt(0).Fill, 1);
  EXPECT_EQ(tabbed->TabAt(1).Kind, tkLeft);
  EXPECT_EQ(tabbed->TabAt(2).Kind, tkBarTab);
  EXPECT_NE(tabbed->TabAt(2).Color, 0);
  EXPECT_EQ(tabbed->NextPar()->TabCount(), 0);
  // Page and section breaks leave no character in the text. They end the paragraph and set a flag
  // on the one that follows, so "b" carries the page break and "c" the section.
  const TLoaded breaks = Load("{\\rtf1 a\\page b\\sect c\\par}");
  TParagraph* b = breaks.First()->NextPar();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Has(psNewPage));
  TParagraph* c = b->NextPar();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Has(psNewSection));
  EXPECT_GT(c->SectionID(), 0);
  // The section number on the paragraph must lead to stored properties in the document, not just
  // be above zero.
  EXPECT_NE(breaks.Document->GetSectionProps(c->SectionID()), nullptr);
  // A section starts a new page unless its break kind says it continues (none, column).
  struct TBreakCase {
    const char* Words;
    bool NewPage;
  };
  for (const TBreakCase& k : std::vector<TBreakCase>{{"", true}, {"\\sbkpage", true}, {"\\sbkodd", true},
                                          {"\\sbknone", false}, {"\\sbkcol", false}}) {
    SCOPED_TRACE(k.Words);
    // "sectd" comes before the tested word so that the break kind starts from its default. The
    // word stands after "sect" and governs how the section now beginning, the one with "b",
    // starts.
    const TLoaded sections = Load(std::string("{\\rtf1 a\\sect\\sectd") + k.Words + " b\\par}");
    const TParagraph* second = sections.First()->NextPar();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Has(psNewSection));
    EXPECT_EQ(second->Has(psNewPage), k.NewPage);
  }
  // The kind carries over to later sections until "sectd".
  const TLoaded carried = Load("{\\rtf1\\sbknone a\\sect b\\sect\\sectd c\\par}");
  const TParagraph* second = carried.First()->NextPar();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->NextPar(), nullptr);
  EXPECT_FALSE(second->Has(psNewPage));
  EXPECT_TRUE(second->NextPar()->Has(psNewPage));
}

TEST(RtfReader, Tables) {
  // Two rows of two cells with widths from the cell edges.
  const std::string row = "\\trowd\\trleft100\\trgaph108\\cellx1100\\cellx3100 ";
  // The row definition is written out before both rows, as RTF requires no table element around
  // them. The reader has to join adjacent rows into one table of two rows instead of making two
  // tables.
  const TLoaded simple = Load("{\\rtf1 before\\par" + row + "\\intbl a\\cell b\\cell\\row" + row +
                              "\\intbl c\\cell d\\cell\\row\\pard after\\par}");
  EXPECT_EQ(simple.Text(), "before|a|b|c|d|after");
  // NextPar stays on one level, so the table is a single step after "before" and its rows and
  // cells are passed over. The text after it is reached from the table in the same way.
  TParagraph* table = simple.Body().FirstPar()->NextPar();
  ASSERT_TRUE(table != nullptr && table->IsTable());
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->CellCount(), 2);
  EXPECT_EQ(table->GetAttr(120, 0), 100);   // left margin
  EXPECT_EQ(table->GetAttr(104, 0), 3000);  // width up to the last cell edge
  TParagraph* first = table->FirstCell();
  EXPECT_EQ(first->GetAttr(WPAT_COLWIDTH, 0), 1000);
  EXPECT_EQ(first->NextPar()->GetAttr(WPAT_COLWIDTH, 0), 2000);
  // The child of a table is its row, and the gap given by "trgaph" is expected there and not on
  // the table.
  EXPECT_EQ(table->ChildPar()->GetAttr(24, 0), 108);
  EXPECT_EQ(Utf8(table->NextPar()->Text()), "after");

  struct TCase {
    const char* Name;
    std::string Rtf;
    std::string Text;
  };
  // A table that ends the document is followed by an empty paragraph, which is the last "|" in
  // these texts. When other text follows, as "c" does in the case without a row end, no extra
  // paragraph appears.
  const TCase cases[] = {
      {"table at the end gets a paragraph after it", "{\\rtf1 " + row + "\\intbl a\\cell b\\cell\\row}", "a|b|"},
      {"two paragraphs in one cell", "{\\rtf1 " + row + "\\intbl a\\par a2\\cell b\\cell\\row}", "a|a2|b|"},
      {"empty cells are kept", "{\\rtf1 " + row + "\\intbl \\cell\\cell\\row}", "||"},
      {"a footnote keeps its mark in the cell", "{\\rtf1 " + row + "\\intbl a{\\footnote\\pard note}z\\cell b\\cell\\row}",
       "az|b|"},
      {"missing row end closes at the next paragraph", "{\\rtf1 " + row + "\\intbl a\\cell b\\cell\\pard c}", "a|b|c"},
      {"nested table", "{\\rtf1 \\trowd\\cellx5000 \\intbl o1\\par\\itap2 i1\\nestcell i2\\nestcell"
                       "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}\\itap1 \\cell\\row}",
       "o1|i1|i2|"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Load(c.Rtf).Text(), c.Text);
  }

  const TLoaded nested = Load("{\\rtf1 \\trowd\\cellx5000 \\intbl o1\\par\\itap2 i1\\nestcell i2\\nestcell"
                              "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}\\itap1 \\cell\\row}");
  TParagraph* outer = nested.Body().FirstPar();
  ASSERT_TRUE(outer->IsTable());
  TParagraph* outerCell = outer->FirstCell();
  ASSERT_NE(outerCell->ChildPar(), nullptr);
  // The nested table has to be the last child of the outer cell, so "cell" right after it must not
  // add an empty paragraph there.
  TParagraph* inner = outerCell->ChildPar()->LastSibling();
  ASSERT_TRUE(inner->IsTable());
  EXPECT_EQ(inner->CellCount(), 2);
  // The inner width comes from the definition in "nesttableprops", which arrives after the inner
  // cells. The 5000 of the outer row must not be used for it.
  EXPECT_EQ(inner->FirstCell()->GetAttr(WPAT_COLWIDTH, 0), 1000);

  // Percent widths and merged cells.
  const TLoaded merged = Load("{\\rtf1 \\trowd\\trftswidth2\\trwwidth5000\\clmgf\\clftswidth2\\clwwidth2500\\cellx2000"
                              "\\clmrg\\clftswidth2\\clwwidth2500\\cellx4000\\clvmrg\\cellx6000 \\intbl a\\cell\\cell c\\cell\\row}");
  TParagraph* mt = merged.Body().FirstPar();
  ASSERT_TRUE(mt->IsTable());
  EXPECT_EQ(mt->GetAttr(119, 0), 10000);
  // Merged cells remain in the row as cells with a flag, so all three are found side by side and
  // the cell count does not shrink.
  TParagraph* c1 = mt->FirstCell();
  TParagraph* c2 = c1->NextPar();
  TParagraph* c3 = c2->NextPar();
  EXPECT_TRUE(c1->Has(psColMergeStart));
  EXPECT_TRUE(c2->Has(psColMerged));
  EXPECT_TRUE(c3->Has(psRowMerged));
  EXPECT_EQ(c1->GetAttr(WPAT_COLWIDTH_PC, 0), 5000);
  EXPECT_EQ(c3->GetAttr(WPAT_COLWIDTH, 0), 2000);
  const TLoaded noMerge = Load("{\\rtf1 \\trowd\\clvmrg\\cellx6000 \\intbl a\\cell\\row}", "-ignorerowmerge,");
  EXPECT_FALSE(noMerge.Body().FirstPar()->FirstCell()->Has(psRowMerged));

  // Row heights, exact and minimum, and the option that ignores them.
  const TLoaded exact = Load("{\\rtf1 \\trowd\\trrh-400\\trhdr\\cellx1000 \\intbl a\\cell\\row}");
  TParagraph* exactRow = exact.Body().FirstPar()->ChildPar();
  EXPECT_EQ(exactRow->GetAttr(109, 0), 400);
  EXPECT_EQ(exactRow->GetAttr(107, 0), 400);
  EXPECT_TRUE(exactRow->Has(psHeaderRow));
  // A padding or spacing value counts only together with its unit word, where 3 stands for twips.
  // "trpaddl100" has one and is stored, "trpaddr70" has none and is dropped. The cell's own
  // padding goes to the cell, not to the row.
  const TLoaded padded = Load("{\\rtf1 \\trowd\\trpaddl100\\trpaddfl3\\trpaddr70\\trspdt20\\trspdft3"
                              "\\clpadt50\\clpadft3\\clpadb9\\cellx1000 \\intbl a\\cell\\row}");
  TParagraph* paddedRow = padded.Body().FirstPar()->ChildPar();
  EXPECT_EQ(paddedRow->GetAttr(24, 0), 100);
  EXPECT_FALSE(paddedRow->HasAttr(25));  // without the twips unit the value has no effect
  EXPECT_EQ(paddedRow->GetAttr(172, 0), 20);
  EXPECT_EQ(paddedRow->ChildPar()->GetAttr(26, 0), 50);
  EXPECT_FALSE(paddedRow->ChildPar()->HasAttr(27));
  const TLoaded ignored = Load("{\\rtf1 \\trowd\\trrh400\\cellx1000 \\intbl a\\cell\\row}", "-ignorerowheight,");
  EXPECT_FALSE(ignored.Body().FirstPar()->ChildPar()->HasAttr(107));
}

TEST(RtfReader, StyleSheetMapsToDocumentStyles) {
  const TLoaded loaded = Load("{\\rtf1{\\stylesheet{\\s0\\fs24 Normal;}{\\s1\\qc\\b\\fs32\\sbasedon0 Nadpis;}"
                              "{\\*\\cs10\\i Zvyrazneni;}}\\pard\\s1 a\\par\\pard b\\par}");
  // The entries keep the order of the style sheet, so index 2 is the character style although its
  // number is 10.
  ASSERT_EQ(loaded.Reader->Styles().size(), 3u);
  EXPECT_TRUE(loaded.Reader->Styles()[2].CharacterStyle);
  EXPECT_EQ(loaded.Reader->Styles()[1].BasedOn, 0);
  TWPRTFStyleCollection& sheet = loaded.Document->Props()->ParStyles();
  // FindOrAddStyle can create the style it is asked for, so a result alone proves nothing. The
  // attributes checked below show that it is the one read from the file.
  TWPRTFStyleElement* heading = sheet.FindOrAddStyle("Nadpis", loaded.Document->DocumentBit());
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->TextStyle().GetAttr(29, -1), 1);
  // "fs32" is 16 pt, stored as 1600. The default of -1 makes a missing attribute show up as such.
  EXPECT_EQ(heading->TextStyle().GetAttr(WPAT_CharFontSize, -1), 1600);
  EXPECT_EQ(loaded.First()->StyleID(), heading->ID());
  // "pard" also takes the style away, so the second paragraph must not keep the heading.
  EXPECT_NE(loaded.First()->NextPar()->StyleID(), heading->ID());
  EXPECT_EQ(loaded.Text(), "a|b");
}

TEST(RtfReader, ListsBecomeNumberingStyles) {
  // The first byte of "leveltext" is its length, and a byte such as 00 or 01 marks where the
  // number of that level goes. Length 2 with 00 and "." puts "." after the number; length 3 with
  // "(", 01 and ")" puts text on both sides. Paragraphs refer to "ls", which the override table
  // turns into a list id: ls1 is list 7 and ls2 is list 8.
  const std::string lists =
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat3\\levelindent360"
      "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid7}"
      "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}{\\listlevel\\levelnfc4"
      "{\\leveltext\\'03(\\'01);}}\\listid8}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid8\\listoverridecount0\\ls2}}";
  // The "3." in "listtext" is a copy of the number for other readers and must not enter the text.
  // "pard" before the second "ls2" resets the level, so "c" uses the first level of list 8 and "b"
  // the second.
  const TLoaded loaded = Load("{\\rtf1" + lists +
                              "{\\listtext 3.\\tab}\\ls1 a\\par\\ls2\\ilvl1 b\\par\\pard\\ls2 c\\par\\pard d\\par}");
  EXPECT_EQ(loaded.Text(), "a|b|c|d");
  TWPRTFNumberStyleCollection& sheet = loaded.Document->Props()->NumberStyles();
  const TParagraph* a = loaded.First();
  TWPRTFNumberingStyle* simple = sheet.NumberStyleById(a->GetAttr(WPAT_NumberStyle, 0));
  ASSERT_NE(simple, nullptr);
  // A list with one level becomes a style on its own with group 0. The two levels of the other
  // list become two styles held together by a common group number above or below zero, but not
  // zero.
  EXPECT_EQ(simple->Group(), 0);
  EXPECT_EQ(simple->TextA(), ".");
  EXPECT_EQ(simple->TextStyle().GetAttr(WPAT_Number_STARTAT, 0), 3);
  EXPECT_EQ(simple->Indent(), 360);
  const TParagraph* b = a->NextPar();
  const TParagraph* c = b->NextPar();
  TWPRTFNumberingStyle* letter = sheet.NumberStyleById(b->GetAttr(WPAT_NumberStyle, 0));
  TWPRTFNumberingStyle* bullet = sheet.NumberStyleById(c->GetAttr(WPAT_NumberStyle, 0));
  ASSERT_NE(letter, nullptr);
  ASSERT_NE(bullet, nullptr);
  EXPECT_NE(letter->Group(), 0);
  EXPECT_EQ(letter->Group(), bullet->Group());
  EXPECT_EQ(letter->TextB(), "(");
  EXPECT_EQ(letter->TextA(), ")");
  // "ilvl" counts from 0 and the stored level from 1, so "ilvl1" becomes 2.
  EXPECT_EQ(b->GetAttr(WPAT_NumberLevel, 0), 2);
  EXPECT_EQ(bullet->TextB(), "\xEF\x82\xB7");
  // Numbering ends with "pard", as the other paragraph attributes do.
  EXPECT_FALSE(c->NextPar()->HasAttr(WPAT_NumberStyle));
  // Without number styles the list references have no effect.
  EXPECT_FALSE(Load("{\\rtf1" + lists + "\\ls1 a\\par}", "-nonumstyles,").First()->HasAttr(WPAT_NumberStyle));
}

TEST(RtfReader, InformationPageDataAndHeaders) {
  // The escaped bytes rely on "ansicpg1250", in the document information as well as in header and
  // footer: e1 is U+00E1, e8 is U+010D and ed is U+00ED. For user properties "propname" supplies
  // the key and "staticval" the value.
  const TLoaded loaded = Load(
      "{\\rtf1\\ansi\\ansicpg1250{\\info{\\title Nadpis}{\\author Jan}{\\company Firma}{\\*\\manager Boss}"
      "{\\doccomm Pozn\\'e1mka}}{\\*\\userprops{\\propname Klient}\\proptype30{\\staticval ACME}}"
      "{\\*\\generator Writer WPT_5;}\\paperw11906\\paperh\\margl1000\\landscape"
      "{\\header Hlavi\\'e8ka\\par}{\\footerf Prvn\\'ed\\par}body}");
  const auto& vars = loaded.Reader->Variables();
  EXPECT_EQ(vars.at("Title"), "Nadpis");
  EXPECT_EQ(vars.at("Author"), "Jan");
  EXPECT_EQ(vars.at("Company"), "Firma");
  EXPECT_EQ(vars.at("Manager"), "Boss");
  EXPECT_EQ(vars.at("DocComm"), "Pozn\xC3\xA1mka");
  EXPECT_EQ(vars.at("Klient"), "ACME");
  EXPECT_EQ(vars.at("Generator"), "Writer WPT_5;");
  // The version is taken from the "WPT_5" inside the generator text.
  EXPECT_EQ(loaded.Reader->CompatVersion(), 5);
  // The information exists twice, in the reader's own map and as text variables of the document.
  // The document has to keep it for use without the reader.
  const TWPRTFExtraDataItem* title = loaded.Document->RTFVariables().FindVariable("Title", wpxTextVariable);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Text(), "Nadpis");
  // The margin, too, goes both to the document and to the reader's page data.
  EXPECT_EQ(loaded.Document->Header().LeftMargin(), 1000);
  const TWPRTFPageData& page = loaded.Reader->PageData();
  EXPECT_EQ(page.PageWidth, 11906);
  EXPECT_EQ(page.PageHeight, 15480);  // "paperh" without a number
  EXPECT_EQ(page.MarginLeft, 1000);
  EXPECT_TRUE(page.Landscape);
  // Headers and footers become blocks beside the body, and the control word decides the range:
  // "header" applies to all pages, "footerf" to the first page.
  TWPRTFDataBlock* header = loaded.BlockOfKind(wpIsHeader);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->Range(), wpraOnAllPages);
  EXPECT_EQ(Utf8(header->FirstPar()->Text()), "Hlavi\xC4\x8Dka");
  EXPECT_EQ(header->FirstPar()->NextPar(), nullptr);  // the final "par" leaves no empty paragraph
  TWPRTFDataBlock* footer = loaded.BlockOfKind(wpIsFooter);
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->Range(), wpraOnFirstPage);
  EXPECT_EQ(Utf8(footer->FirstPar()->Text()), "Prvn\xC3\xAD");

  // Load option bits: 1 keeps the page data out, 2 skips headers and footers.
  const TLoaded noPage = Load("{\\rtf1\\paperw5000{\\header H}x}", "", kLoadNoPageData | kLoadNoHeadersFooters);
  // 12240 is the width the page data starts with, so the 5000 of the file was not taken over.
  EXPECT_EQ(noPage.Reader->PageData().PageWidth, 12240);
  EXPECT_EQ(noPage.BlockOfKind(wpIsHeader), nullptr);
  // The same effect as the load option bit, asked for through the format string instead.
  EXPECT_EQ(Load("{\\rtf1{\\header H}x}", "-onlybody,").BlockOfKind(wpIsHeader), nullptr);
  // Without a generator text the version can come from "wpformatted", which gives 4, or from the
  // format string, where "-wpt3," gives 3.
  EXPECT_EQ(Load("{\\rtf1\\wpformatted x}").Reader->CompatVersion(), 4);
  EXPECT_EQ(Load("{\\rtf1 x}", "-wpt3,").Reader->CompatVersion(), 3);
}

TEST(RtfReader, FieldsBookmarksAndFootnotes) {
  const TLoaded loaded = Load(
      "{\\rtf1 a{\\*\\bkmkstart here}b{\\*\\bkmkend here}"
      "{\\field{\\*\\fldinst{HYPERLINK \\\\l \"here\"}}{\\fldrslt odkaz}}"
      "{\\field{\\*\\fldinst { MERGEFIELD Jmeno \\\\* MERGEFORMAT }}{\\fldrslt \\'abJmeno\\'bb}}"
      "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 3}}{\\footnote\\chftn pozn}\\chdate}");
  // The result "3" of the page count field and the footnote text are missing here, while the
  // results of the hyperlink and the merge field stay.
  EXPECT_EQ(loaded.Text(), "abodkaz\xC2\xABJmeno\xC2\xBB");
  const auto& markers = loaded.Reader->Markers();
  // Markers are kept in the order of the file. A bookmark gives two, one for each end, but a field
  // gives one, so there are 7 markers for the 9 objects checked below.
  ASSERT_EQ(markers.size(), 7u);
  EXPECT_EQ(markers[0].Kind, TWPRTFReadMarker::Bookmark);
  EXPECT_EQ(markers[0].Name, "here");
  EXPECT_EQ(markers[1].Kind, TWPRTFReadMarker::BookmarkEnd);
  EXPECT_EQ(markers[2].Kind, TWPRTFReadMarker::Hyperlink);
  // A target given with the "\l" switch lies within the document and is stored with a leading "#".
  EXPECT_EQ(markers[2].Name, "#here");
  EXPECT_EQ(markers[3].Kind, TWPRTFReadMarker::MergeField);
  EXPECT_EQ(markers[3].Name, "Jmeno");
  // What follows the field name is kept as the command, with the doubled backslash of the file
  // reduced to one.
  EXPECT_EQ(markers[3].Command, "\\* MERGEFORMAT");
  EXPECT_EQ(markers[4].Name, "NUMPAGES");
  EXPECT_EQ(markers[5].Kind, TWPRTFReadMarker::Footnote);
  EXPECT_EQ(markers[6].Name, "DATE");
  // The objects in the text: paired bookmark, hyperlink and merge field, single field, footnote and date objects.
  const TParagraph* p = loaded.First();
  // Placeholder 2 opens a pair, 3 closes it and 1 is an object that stands alone. The result text
  // of a field lies between its 2 and 3.
  EXPECT_EQ(Utf8(p->Text(), true), "a<2>b<3><2>odkaz<3><2>\xC2\xABJmeno\xC2\xBB<3><1><1><1>");
  const auto objects = p->ObjectsInOrder();
  ASSERT_EQ(objects.size(), 9u);
  EXPECT_EQ(objects[0].second->ObjType(), wpobjBookmark);
  EXPECT_EQ(objects[0].second->Name(), "here");
  EXPECT_EQ(objects[1].second->ObjType(), wpobjBookmark);
  EXPECT_TRUE(objects[1].second->IsClosing());
  // The two ends of a pair are separate objects; only the equal pair id connects them.
  EXPECT_EQ(objects[0].second->PairId(), objects[1].second->PairId());
  EXPECT_EQ(objects[2].second->ObjType(), wpobjHyperlink);
  EXPECT_EQ(objects[2].second->Source(), "#here");
  EXPECT_EQ(objects[2].second->PairId(), objects[3].second->PairId());
  EXPECT_EQ(objects[4].second->ObjType(), wpobjMergeField);
  EXPECT_EQ(objects[4].second->Name(), "Jmeno");
  EXPECT_EQ(objects[4].second->Params(), "\\* MERGEFORMAT");
  EXPECT_EQ(objects[6].second->ObjType(), wpobjTextObject);
  EXPECT_EQ(objects[6].second->Name(), "NUMPAGES");
  EXPECT_EQ(objects[7].second->ObjType(), wpobjFootnote);
  EXPECT_EQ(objects[8].second->Name(), "DATE");
  // The footnote object in the body marks the place, and the text is in a block of its own.
  TWPRTFDataBlock* notes = loaded.BlockOfKind(wpIsFootnote);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(Utf8(notes->FirstPar()->Text()), "pozn");
}

TEST(RtfReader, FieldLeftOpenOutsideEveryGroupIsClosedInItsText) {
  // The leading brace matches nothing, so "field" and "fldrslt" are met outside every group. No
  // brace then ends the field, and the closing object has to be added without one, or the opening
  // object would stay without its partner.
  const char* cases[] = {
      "}\\field{\\*\\fldinst {E}}\\fldrslt x",
      // A stray instruction keyword after the result does not keep the closing object out of the text.
      "}\\field{\\*\\fldinst {E}}\\fldrslt x\\fldinst}",
  };
  for (const char* rtf : cases) {
    SCOPED_TRACE(rtf);
    const TLoaded loaded = Load(rtf);
    EXPECT_EQ(Utf8(loaded.First()->Text(), true), "<2>x<3>");
  }
}

TEST(RtfReader, FormTextFieldIsAnEditField) {
  // The three parts of "formfield" go to different properties of the object: "ffname" to the name,
  // "ffdeftext" to the source and "ffformat" to the parameters. The text in the paragraph is the
  // field result, not the default.
  const TLoaded loaded = Load("{\\rtf1 {\\field{\\*\\fldinst{ FORMTEXT {\\*\\formfield{\\fftype0{\\*\\ffname Jmeno}"
                              "{\\*\\ffdeftext Nikdo}{\\*\\ffformat Upper}}}}}{\\fldrslt Jan}}}");
  EXPECT_EQ(Utf8(loaded.First()->Text(), true), "<2>Jan<3>");
  TWPTextObj* field = loaded.First()->ObjectAt(0);
  ASSERT_NE(field, nullptr);
  // An edit field has the same object type as a merge field, so the flag checked next is what
  // tells the two apart.
  EXPECT_EQ(field->ObjType(), wpobjMergeField);
  EXPECT_TRUE(field->HasFlag(wpobjfEditField));
  EXPECT_EQ(field->Name(), "Jmeno");
  EXPECT_EQ(field->Source(), "Nikdo");
  EXPECT_EQ(field->Params(), "Upper");
}

TEST(RtfReader, PicturesInHexAndBinary) {
  // Line breaks between hex digits are skipped, so the PNG has six bytes. "bin4" takes the next
  // four bytes as they are, here 01, both braces and a backslash, and the brace after them closes
  // the group.
  const TLoaded loaded = Load(
      "{\\rtf1 a{\\pict\\pngblip\\picw10\\pich20\\picwgoal300\\pichgoal600 89504e47\r\n0d0a}"
      "{\\pict\\jpegblip\\bin4 \x01{}\\}b{\\pict\\wmetafile8 0102}{\\pict\\unknownblip 0102}"
      "{\\*\\shppict{\\pict\\emfblip 01}}{\\nonshppict{\\pict\\wmetafile8 02}}}",
      "");
  EXPECT_EQ(loaded.Text(), "ab");
  const auto& pictures = loaded.Reader->Pictures();
  // Four of the six "pict" groups count: the one of unknown type and the "nonshppict" alternative
  // are left out.
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_EQ(pictures[0].TypeName, "PNG");
  EXPECT_EQ(pictures[0].Data, (std::vector<uint8_t>{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a}));
  EXPECT_EQ(pictures[0].GoalWidth, 300);
  EXPECT_EQ(pictures[0].Height, 20);
  // The position is a character index in the paragraph: the picture follows "a" at index 0.
  EXPECT_EQ(pictures[0].Position, 1);
  EXPECT_EQ(pictures[1].TypeName, "JPG");
  EXPECT_EQ(pictures[1].Data, (std::vector<uint8_t>{0x01, '{', '}', '\\'}));
  EXPECT_EQ(pictures[2].TypeName, "WMF");
  EXPECT_EQ(pictures[2].MapMode, 8);
  EXPECT_EQ(pictures[3].TypeName, "EMF");  // the alternative after a taken shape picture is skipped
  EXPECT_TRUE(Load("{\\rtf1{\\pict\\pngblip 0102}x}", "", kLoadNoPictures).Reader->Pictures().empty());
  // A picture that loads becomes an image object with its goal size, scaled.
  const TLoaded image = Load("{\\rtf1 x{\\pict\\pngblip\\picw2\\pich3\\picwgoal400\\pichgoal600\\picscalex50 "
                             "89504e470d0a1a0a0000000d4948445200000002000000030802000000368849d60000000b49444154789c"
                             "6360c0020000150001aa6597c40000000049454e44ae426082}y}");
  EXPECT_EQ(Utf8(image.First()->Text(), true), "x<1>y");
  // An object takes up one character, so the image is at index 1, between "x" and "y".
  TWPTextObj* object = image.First()->ObjectAt(1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ObjType(), wpobjImage);
  ASSERT_NE(object->Embedded(), nullptr);
  EXPECT_EQ(object->Embedded()->WidthTW(), 200);
  EXPECT_EQ(object->Embedded()->HeightTW(), 600);
  // The broken pictures above give no object.
  EXPECT_EQ(loaded.First()->ObjectsInOrder().size(), 0u);
}

TEST(RtfReader, IncludePictureOpensOnlyFilesBelowTheDocumentFolder) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "rtf-includepicture";
  std::filesystem::create_directories(folder / "obr");
  static const char kPng[] =
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03\x08\x02\0\0\0\x36\x88\x49\xd6"
      "\0\0\0\x0bIDATx\x9c\x63\x60\xc0\x02\0\0\x15\0\x01\xaa\x65\x97\xc4\0\0\0\0IEND\xae\x42\x60\x82";
  // The length is given explicitly because the data contains zero bytes, at which a plain
  // conversion from a C string would stop. One is subtracted for the terminating zero of the
  // literal.
  const std::string png(kPng, sizeof(kPng) - 1);
  std::ofstream(folder / "obr" / "a.png", std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
  // This file really exists, so the cases that name it are refused because of the form of the path
  // and not because nothing was found.
  std::ofstream(folder / "outside.png", std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
  struct TCase {
    const char* Name;
    std::string Target;
    bool Loads;
  };
  // The parent folder case leads back into the document's own folder and is still refused, so ".."
  // in itself is enough. The four backslashes in the source are two in the RTF and one in the
  // name, where it has to work as a path separator.
  const TCase cases[] = {
      {"relative file", "obr/a.png", true},
      {"backslashes", "obr\\\\a.png", true},
      {"parent folder", "../rtf-includepicture/outside.png", false},
      {"absolute path", (folder / "outside.png").string(), false},
      {"address", "http://example.com/a.png", false},
      {"missing file", "obr/none.png", false},
      {"folder", "obr", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Set up by hand instead of through Load, because the load parameters need a file name here.
    TWPRTFDataCollection document;
    TWPRTFReader reader(&document);
    TWPMemoryStream stream("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"" + c.Target +
                           "\" \\\\d}{\\fldrslt alt}}}");
    TWPLoadParams params;
    params.FormatString = "RTF";
    params.Reader = &reader;
    // Gives the folder against which relative names are resolved. No "doc.rtf" is written; only
    // its place matters.
    params.FileName = (folder / "doc.rtf").string();
    ASSERT_TRUE(LoadFromStream(document, stream, params));
    const TParagraph* p = document.Body()->FirstPar();
    const auto objects = p->ObjectsInOrder();
    const bool image = !objects.empty() && objects[0].second->ObjType() == wpobjImage;
    EXPECT_EQ(image, c.Loads);
    // Without the file the stored result stays.
    EXPECT_EQ(Utf8(p->Text()), c.Loads ? "" : "alt");
  }
  // Text that comes from no file resolves no names at all.
  const TLoaded unnamed = Load("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"obr/a.png\"}{\\fldrslt alt}}}");
  EXPECT_EQ(unnamed.Text(), "alt");
}

TEST(RtfReader, ObjectRecordsInWptobjGroups) {
  // A record written by the engine comes back with its class, properties and data.
  TWPOImage source;
  static const char kPng[] =
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03\x08\x02\0\0\0\x36\x88\x49\xd6"
      "\0\0\0\x0bIDATx\x9c\x63\x60\xc0\x02\0\0\x15\0\x01\xaa\x65\x97\xc4\0\0\0\0IEND\xae\x42\x60\x82";
  const std::vector<uint8_t> png(kPng, kPng + sizeof(kPng) - 1);
  ASSERT_TRUE(source.LoadPictureData(TWPGraphicKind::Png, png));
  source.SetWidthTW(1440);
  source.SetHeightTW(720);
  source.SetObjName("logo");
  const std::vector<uint8_t> record = TWPObjectRecord::Save(source, false);
  std::string hex;
  // Two digits for each byte with the high half first, the form in which "wptobj" carries its
  // data.
  for (uint8_t b : record) {
    static const char kDigits[] = "0123456789abcdef";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  const TLoaded loaded = Load("{\\rtf1 a{\\*\\wptobj " + hex + "}b}");
  EXPECT_EQ(Utf8(loaded.First()->Text(), true), "a<1>b");
  TWPTextObj* object = loaded.First()->ObjectAt(1);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->Embedded(), nullptr);
  EXPECT_EQ(object->Embedded()->ClassName(), "TWPOImage");
  EXPECT_EQ(object->Embedded()->WidthTW(), 1440);
  EXPECT_EQ(object->Embedded()->ObjName(), "logo");
  // Unknown properties are skipped; a record that breaks off or has the wrong marker gives nothing.
  std::vector<uint8_t> extended = record;
  // Adds up the fields in front of the property count, including the class name. With the nine
  // letters of "TWPOImage" that is offset 15.
  const size_t countAt = 2 + 2 + source.ClassName().size() + 1 + 1;
  // The count has to go up together with the inserted property, or the reader would stop before it
  // and the test would not show that it is skipped.
  extended[countAt] = static_cast<uint8_t>(extended[countAt] + 1);
  const std::vector<uint8_t> extra = {5, 'F', 'u', 't', 'u', 'r', 1, 7, 0, 0, 0};
  // The new property goes in front of the last four bytes of the record, which are not part of the
  // property list.
  extended.insert(extended.end() - 4, extra.begin(), extra.end());
  const auto withExtra = TWPObjectRecord::Load(extended, nullptr);
  ASSERT_NE(withExtra, nullptr);
  EXPECT_EQ(withExtra->ObjName(), "logo");
  // Ten bytes end within the class name, before the property count is reached.
  EXPECT_EQ(TWPObjectRecord::Load(std::span<const uint8_t>(record.data(), 10), nullptr), nullptr);
  std::vector<uint8_t> wrong = record;
  wrong[0] = 0;
  EXPECT_EQ(TWPObjectRecord::Load(wrong, nullptr), nullptr);
  EXPECT_TRUE(Load("{\\rtf1 a{\\*\\wptobj " + hex + "}b}", "", kLoadNoObjects).First()->ObjectsInOrder().empty());
}

TEST(RtfReader, ObjectRecordsKeepPictureCropAndScale) {
  TWPOImage source;
  source.SetCrop(TWPImageCrop{10, 20, 30, 40, 1440, 720});
  source.SetScale(80, 120);
  // The cast gives null both when the record cannot be read and when it yields another class, so
  // the next line covers both. The image holds no picture data; crop and scale have to survive
  // without it.
  const auto loaded = std::dynamic_pointer_cast<TWPOImage>(TWPObjectRecord::Load(TWPObjectRecord::Save(source, false), nullptr));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Crop(), source.Crop());
  EXPECT_EQ(loaded->ScaleX(), 80);
  EXPECT_EQ(loaded->ScaleY(), 120);
  // Without crop and scale the record stays as it was.
  TWPOImage plain;
  const auto again = std::dynamic_pointer_cast<TWPOImage>(TWPObjectRecord::Load(TWPObjectRecord::Save(plain, false), nullptr));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->Crop().IsNone());
  // 100 percent is the scale of an image for which none was stored.
  EXPECT_EQ(again->ScaleX(), 100);
}

TEST(RtfReader, MalformedInputStaysBounded) {
  struct TCase {
    const char* Name;
    std::string Rtf;
  };
  // These inputs are checked for ending with a usable document, not for a certain text. The string
  // with the zero byte is built with its length of 13, since it would otherwise be cut off after
  // "b".
  const TCase cases[] = {
      {"deep nesting", "{\\rtf1 " + std::string(200000, '{') + "x" + std::string(200000, '}') + "}"},
      {"many cells", "{\\rtf1 \\trowd" + [] {
         std::string s;
         // 2000 cell edges from 10 to 20000, followed by 3000 cells in the text, so both the
         // definition and the content go far beyond an ordinary row, and the content also outruns
         // the definition.
         for (int i = 1; i <= 2000; ++i) s += "\\cellx" + std::to_string(i * 10);
         return s;
       }() + " \\intbl " + [] {
         std::string s;
         for (int i = 0; i < 3000; ++i) s += "c\\cell ";
         return s;
       }() + "\\row}"},
      {"deep nesting levels", "{\\rtf1 \\intbl\\itap100000 x\\nestcell\\nestrow}"},
      {"font numbers out of range", "{\\rtf1{\\fonttbl{\\f99999 A;}{\\f-5 B;}}\\f99999\\f-5 x}"},
      {"huge numbers", "{\\rtf1 \\fs999999999999\\li-99999999999\\cellx99999999999 x}"},
      {"colour table overflow", "{\\rtf1{\\colortbl" + std::string(5000, ';') + "}\\cf4999 x}"},
      {"zero byte ends a control word", std::string("{\\rtf1 \\b\0 x}", 13)},
      {"lone lead bytes", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0 \\'82"},
      {"picture never closed", "{\\rtf1{\\pict\\pngblip 0102"},
      {"header never closed", "{\\rtf1{\\header{\\trowd\\cellx100\\intbl x\\cell"},
      {"only braces", "}}}{{{"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TLoaded loaded = Load(c.Rtf);
    // The body needs at least one paragraph even when the input holds no text, as with braces
    // alone.
    EXPECT_NE(loaded.Body().FirstPar(), nullptr);
  }
  // Index 1 is the "many cells" case, so it has to keep its place in the array.
  const TLoaded cells = Load(cases[1].Rtf);
  EXPECT_LE(cells.Body().FirstPar()->CellCount(), TWPRTFReader::kMaxCellsPerRow);
}

TEST(RtfReader, EveryCorpusFileLoads) {
  const std::filesystem::path folder = std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  // The files are not required for a build, so a missing folder skips the test instead of failing
  // it.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration. The stream is binary so that line ends and "bin" data arrive unchanged.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TLoaded loaded = Load(data);
    EXPECT_NE(loaded.Body().FirstPar(), nullptr);
    ++count;
  }
  // A folder without RTF files would otherwise pass without having loaded one.
  EXPECT_GT(count, 0);
}
