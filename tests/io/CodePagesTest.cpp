// Code page conversion: single-byte tables, double-byte pages through iconv, UTF-8, composition.
#include <gtest/gtest.h>

#include "WPCodePages.h"

using namespace zant;

// Runs the code page functions over tables of known values: charset numbers to code pages, bytes
// to UTF-16, text back to bytes, lead bytes and the joining of a letter with its accent. Decoding
// marks what it cannot read with U+FFFD, while encoding writes "?" for a character the page lacks.
// The round-trip test ties the two directions together for the single-byte pages.
TEST(CodePages, CharsetToCodePageTable) {
  const std::pair<int, int> cases[] = {{0, 1252},    {1, 1252},    {2, 1252},    {128, 932},   {129, 949},
                                       {134, 936},   {136, 950},   {161, 1253},  {162, 1254},  {163, 1258},
                                       {177, 1255},  {178, 1256},  {186, 1257},  {204, 1251},  {222, 874},
                                       {238, 1250},  {255, 850},   {77, 10000},  {78, 932},
                                       {88, 10029},  {89, 10007},  {83, 1255},   {87, 874},  {254, 437},   {3, 1252},    {130, 1361}};
  for (const auto& [charset, codePage] : cases) {
    SCOPED_TRACE(charset);
    EXPECT_EQ(CharsetToCodePage(charset), codePage);
  }
}

TEST(CodePages, SingleByteBytesDecodeToRealUnicode) {
  struct TCase {
    int CodePage;
    uint8_t Byte;
    char16_t Expected;
  };
  // Unassigned bytes are not treated alike: 0x81 in 1252 passes through as U+0081, while 0xDB in
  // 874 becomes U+FFFD. Code page 0 decodes 0x80 as 1252 does.
  const TCase cases[] = {
      {1252, 0x80, 0x20AC}, {1252, 0x8A, 0x0160}, {1252, 0xE9, 0x00E9}, {1252, 0x81, 0x0081},
      {0, 0x80, 0x20AC},    {1250, 0x8A, 0x0160}, {1250, 0xE8, 0x010D}, {1250, 0x9E, 0x017E},
      {1251, 0xC0, 0x0410}, {1253, 0xC1, 0x0391}, {1254, 0xD0, 0x011E}, {1255, 0xE0, 0x05D0},
      {1256, 0xC7, 0x0627}, {1257, 0xE8, 0x010D}, {1258, 0xD2, 0x0309}, {874, 0xA1, 0x0E01},
      {874, 0xDB, 0xFFFD},  {1252, 'A', u'A'},    {1250, 0x5C, u'\\'},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.CodePage) + "/" + std::to_string(c.Byte));
    EXPECT_EQ(SingleByteToUnicode(c.CodePage, c.Byte), c.Expected);
  }
}

// A letter and a following mark are joined before the lookup, so e with U+0301 becomes the single
// byte E9. Where the page lacks the composed letter but has its parts, it is split instead: U+1EA0
// in 1258 becomes A and F2. A mark that fits neither way vanishes without a "?", whereas a letter
// that does not fit leaves one.
TEST(CodePages, EncodingComposesAndMarksWhatDoesNotFit) {
  struct TCase {
    const char* Name;
    int CodePage;
    std::u16string Text;
    std::string Expected;
  };
  const TCase cases[] = {
      {"S caron in 1252", 1252, u"\u0160", "\x8A"},
      {"S caron in 1250", 1250, u"\u0160", "\x8A"},
      {"c caron in 1250", 1250, u"\u010D", "\xE8"},
      {"c caron does not fit 1252", 1252, u"\u010D", "?"},
      {"euro", 1252, u"\u20AC", "\x80"},
      {"decomposed e acute composes", 1252, u"e\u0301x", "\xE9x"},
      {"decomposed c caron composes in 1250", 1250, u"c\u030C", "\xE8"},
      {"mark that fits nowhere is dropped", 1252, u"x\u0323", "x"},
      {"vietnamese falls back to base and mark", 1258, u"\u1EA0", "A\xF2"},
      {"cyrillic in 1250", 1250, u"\u0416", "?"},
      {"ascii", 1257, u"a\\b", "a\\b"},
      {"hiragana in 932", 932, u"\u3042", "\x82\xA0"},
      {"yen-less backslash pair in 932", 932, u"\u30BD", "\x83\x5C"},
      {"half-width katakana in 932", 932, u"\uFF71", "\xB1"},
      {"hanzi in 936", 936, u"\u4E2D", "\xD6\xD0"},
      {"hangul in 949", 949, u"\uD55C", "\xC7\xD1"},
      {"hanzi in 950", 950, u"\u4E2D", "\xA4\xA4"},
      {"greek in 932 not held", 932, u"\u00E9", "?"},
      {"utf-8", 65001, u"\u010D\u20AC", "\xC4\x8D\xE2\x82\xAC"},
      {"utf-8 surrogate pair", 65001, u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"utf-8 lone surrogate", 65001, u"\xD800x", "\xEF\xBF\xBDx"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(EncodeText(c.CodePage, c.Text), c.Expected);
  }
}

// The checks sit on the edges of the ranges. In 932 the bytes A0 to DF interrupt the lead bytes,
// since half-width katakana take one byte there. 0x5C is no lead byte although it can be the
// second byte of a pair, so a scanner must consume pairs whole or it will mistake that byte for a
// backslash.
TEST(CodePages, DoubleByteLeadBytes) {
  EXPECT_TRUE(IsDBCSLeadByte(932, 0x81));
  EXPECT_TRUE(IsDBCSLeadByte(932, 0x9F));
  EXPECT_FALSE(IsDBCSLeadByte(932, 0xA0));
  EXPECT_FALSE(IsDBCSLeadByte(932, 0xDF));
  EXPECT_TRUE(IsDBCSLeadByte(932, 0xE0));
  EXPECT_FALSE(IsDBCSLeadByte(932, 0x5C));
  EXPECT_TRUE(IsDBCSLeadByte(936, 0x80));
  EXPECT_FALSE(IsDBCSLeadByte(936, 0x7F));
  EXPECT_TRUE(IsDBCSLeadByte(949, 0x81));
  EXPECT_FALSE(IsDBCSLeadByte(949, 0xFF));
  EXPECT_TRUE(IsDBCSLeadByte(950, 0xA4));
  EXPECT_FALSE(IsDBCSLeadByte(950, 0x80));
  EXPECT_FALSE(IsDBCSLeadByte(1252, 0x81));
}

TEST(CodePages, DecodeTextOfEachKind) {
  struct TCase {
    const char* Name;
    int CodePage;
    std::string Bytes;
    std::u16string Expected;
  };
  // The literal "\x83\x5C" "a" is split because a hex escape takes in all hex digits that follow,
  // so the a would become part of it. A broken 932 pair costs just its first byte: the 0D survives
  // as a carriage return. In UTF-8 a cut-off but valid beginning gives one U+FFFD, while the
  // overlong and surrogate forms give one per byte.
  const TCase cases[] = {
      {"932 pair with backslash trail", 932, "\x83\x5C" "a", u"\u30BDa"},
      {"932 half-width", 932, "\xB1", u"\uFF71"},
      {"932 broken pair keeps the second byte", 932, "\x81\x0D", u"\uFFFD\r"},
      {"936", 936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {"utf-8", 65001, "\xC5\xA0\xE2\x82\xAC", u"\u0160\u20AC"},
      {"utf-8 four bytes", 65001, "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"utf-8 overlong", 65001, "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"utf-8 truncated", 65001, "a\xE2\x82", u"a\uFFFD"},
      {"utf-8 surrogate half", 65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"1250", 1250, "\x8A\xE8", u"\u0160\u010D"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecodeText(c.CodePage, c.Bytes), c.Expected);
  }
}

// Also fails if two bytes of a page decode to the same character, since that character could
// return to only one of them.
TEST(CodePages, EverySingleBytePageRoundTripsItsAssignedBytes) {
  for (int codePage : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    SCOPED_TRACE(codePage);
    for (int b = 1; b < 256; ++b) {
      const char16_t u = SingleByteToUnicode(codePage, static_cast<uint8_t>(b));
      // U+FFFD marks a byte the page does not assign, so there is nothing to encode back.
      if (u == 0xFFFD) continue;
      std::string out;
      // An assertion, not an expectation: after a failed encoding out may be empty, and out[0]
      // would then not be the encoded byte.
      ASSERT_TRUE(TWPTextEncoder::EncodeOne(codePage, u, out)) << b;
      EXPECT_EQ(static_cast<uint8_t>(out[0]), b);
    }
  }
}

TEST(CodePages, CompositionTable) {
  EXPECT_EQ(ComposePair(u'e', 0x0301), 0x00E9);
  EXPECT_EQ(ComposePair(u'S', 0x030C), 0x0160);
  // Zero means that the pair has no composed form, so a caller must test for it before using the
  // result as a character.
  EXPECT_EQ(ComposePair(u'x', 0x0301), 0);
  EXPECT_TRUE(IsCombiningMark(0x0301));
  EXPECT_FALSE(IsCombiningMark(u'a'));
}
