// The string builder: appending in its code page, bracketed values, word scanners and NextItem.
#include <gtest/gtest.h>

#include "WPIo.h"

using namespace zant;

// Feeds text into a fresh builder and reads it back one item at a time; NextItem keeps its place
// between calls, and its return value tells which outputs count: text for wpitText and wpitColor,
// number for wpitNumber, color for wpitColor. The later tests check that AddBracketed writes
// values NextItem can read, and that the word scanners consume the same text in turn. Once the
// items are used up, NextItem returns wpitNone.
TEST(StringBuilder, NextItemReadsNamedValues) {
  struct TItem {
    int Kind;
    std::string Name;
    std::string Text;
    int Number;
    // Red sits in the low byte: "#102030" is expected as 0x302010 and navy as 0x800000. Items
    // without a colour expect kNoColor.
    uint32_t Color;
  };
  struct TCase {
    const char* Name;
    std::string Input;
    std::vector<TItem> Expected;
  };
  using B = TWPStringBuilder;
  // For "[[a]]]];" the first "]]" is followed by another bracket and so stays text; the last two
  // brackets, followed by the semicolon, close the value and leave "a]]".
  const TCase cases[] = {
      {"number and text", "IndentLeft:360;Name:\"Body Text\";",
       {{B::wpitNumber, "IndentLeft", "", 360, kNoColor}, {B::wpitText, "Name", "Body Text", 0, kNoColor}}},
      {"negative number after blanks and control bytes", " \r\n Indent: -720 ;",
       {{B::wpitNumber, "Indent", "", -720, kNoColor}}},
      {"not a number gives 0", "Size:12pt;", {{B::wpitNumber, "Size", "", 0, kNoColor}}},
      {"apostrophes", "CharFont:'Times New Roman';", {{B::wpitText, "CharFont", "Times New Roman", 0, kNoColor}}},
      {"brackets nest", "Source:[[a [[b]] c]];X:1;",
       {{B::wpitText, "Source", "a [[b]] c", 0, kNoColor}, {B::wpitNumber, "X", "", 1, kNoColor}}},
      {"closing bracket followed by bracket does not close", "S:[[a]]]];", {{B::wpitText, "S", "a]]", 0, kNoColor}}},
      {"colour names", "CharColor:clRed;BG:navy;Hex:#102030;Plat:$00302010;",
       {{B::wpitColor, "CharColor", "clRed", 0, 0x0000FF},
        {B::wpitColor, "BG", "navy", 0, 0x800000},
        {B::wpitColor, "Hex", "#102030", 0, 0x302010},
        {B::wpitColor, "Plat", "$00302010", 0, 0x302010}}},
      {"transparent and unknown are no colour", "A:transparent;B:plaid;",
       {{B::wpitColor, "A", "transparent", 0, kNoColor}, {B::wpitColor, "B", "plaid", 0, kNoColor}}},
      {"last item without semicolon", "A:5", {{B::wpitNumber, "A", "", 5, kNoColor}}},
      {"empty", "", {}},
      {"no colon", "garbage", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPStringBuilder builder;
    builder.AddString(c.Input);
    std::string name;
    std::string text;
    int number = 0;
    uint32_t color = 0;
    for (const TItem& item : c.Expected) {
      ASSERT_EQ(builder.NextItem(name, text, number, color), item.Kind);
      EXPECT_EQ(name, item.Name);
      if (item.Kind == B::wpitText || item.Kind == B::wpitColor) {
        EXPECT_EQ(text, item.Text);
      }
      if (item.Kind == B::wpitNumber) {
        EXPECT_EQ(number, item.Number);
      }
      if (item.Kind == B::wpitColor) {
        EXPECT_EQ(color, item.Color);
      }
    }
    EXPECT_EQ(builder.NextItem(name, text, number, color), B::wpitNone);
  }
}

TEST(StringBuilder, BracketedValuesReadBackThroughNextItem) {
  for (const std::string value : {"plain", "a]", "[x", "[[x]]", "]]]", "a [[b]] c", ""}) {
    SCOPED_TRACE(value);
    TWPStringBuilder builder;
    builder.AddString("V:");
    builder.AddBracketed(value);
    builder.AddByte(';');
    std::string name;
    std::string text;
    int number = 0;
    uint32_t color = 0;
    ASSERT_EQ(builder.NextItem(name, text, number, color), TWPStringBuilder::wpitText);
    // The blanks that keep inner brackets apart are the only change.
    std::string squeezed;
    // Blanks are removed from both sides, so "a [[b]] c" compares as "a[[b]]c". Where the blanks
    // go is checked by the exact case below.
    for (char c : text) {
      if (c != ' ') squeezed += c;
    }
    std::string expected;
    for (char c : value) {
      if (c != ' ') expected += c;
    }
    EXPECT_EQ(squeezed, expected);
    EXPECT_EQ(builder.NextItem(name, text, number, color), TWPStringBuilder::wpitNone);
  }
  TWPStringBuilder exact;
  exact.AddBracketed("[a]]");
  // A blank separates the opening pair from "[a]", the two adjacent closing brackets from each
  // other, and the last one from the closing pair.
  EXPECT_EQ(exact.GetText(), "[[ [a] ] ]]");
}

TEST(StringBuilder, AppendingAndScanning) {
  TWPStringBuilder builder(0, 1250);
  EXPECT_EQ(builder.Capacity(), 255);
  builder.AddWideChar(0x010D);
  // Code page 1250 has no Cyrillic, so this becomes "?", while U+010D before it becomes the single
  // byte E8.
  builder.AddWideChar(0x0416);
  builder.AddItem("Width", -25);
  builder.AddStringWithoutQuotes("\"q\"");
  builder.AddStringWithoutApostrophes("'a'");
  builder.AddInteger(7);
  EXPECT_EQ(builder.GetText(), "\xE8?Width:-25;qa7");
  // Clear without an argument keeps code page 1250; passing 65001 switches it, and U+010D then
  // takes two bytes.
  builder.Clear();
  EXPECT_EQ(builder.CodePage(), 1250);
  builder.Clear(65001);
  builder.AddWideChar(0x010D);
  EXPECT_EQ(builder.GetText(), "\xC4\x8D");

  TWPStringBuilder big(10);
  big.AddString(std::string(20, 'x'));
  // Growth adds the 20 bytes needed and 255 spare to the old capacity: 285.
  EXPECT_EQ(big.Capacity(), 10 + 20 + 255);

  TWPStringBuilder quoted;
  quoted.AddString(" \t\"some text\"");
  EXPECT_EQ(quoted.GetTrimmedUnquoted(), "some text");

  TWPStringBuilder words;
  words.AddString("  first \"a phrase\" second  the rest ");
  std::string word;
  ASSERT_TRUE(words.NextWord(word));
  EXPECT_EQ(word, "first");
  ASSERT_TRUE(words.NextWordOrPhrase(word));
  EXPECT_EQ(word, "a phrase");
  ASSERT_TRUE(words.NextWordOrPhrase(word));
  EXPECT_EQ(word, "second");
  // Blanks before the rest are skipped but the trailing one is kept. The call also uses up the
  // text, so the next NextWord fails.
  EXPECT_EQ(words.RestOfText(), "the rest ");
  EXPECT_FALSE(words.NextWord(word));
}
