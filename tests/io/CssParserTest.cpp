// The CSS parser: rules, declarations, atoms, colours and their application to styles and records.
#include <gtest/gtest.h>

#include "WPDocument.h"
#include "WPIOCSS.h"
#include "WPTextStyle.h"

namespace zant {
namespace {

// Parses bare declarations, without selector or braces, into a style that the application tests
// hand to ApplyParagraphCSS or ApplyCharCSS. charLevel marks the list as belonging to characters
// instead of a paragraph, which decides whether a background colour reaches the character record.
TWPCSSParserStyle Declarations(std::string_view text, bool charLevel = false) {
  TWPCSSParserStyle list;
  list.CharLevel = charLevel;
  list.ParseDeclarations(text);
  return list;
}

TEST(CssParser, RulesSelectorsAndRecovery) {
  TWPCSSParser parser;
  EXPECT_TRUE(parser.ParseStyleSheet("<!-- h1, h2 {color:red} /* note */ a:hover { color: blue } -->"));
  // The HTML comment marks are read over. "h1, h2" gives two rules with the same declaration, the
  // CSS comment is kept as a rule of its own, and a:hover is the fourth.
  ASSERT_EQ(parser.RuleCount(), 4u);
  EXPECT_EQ(parser.RuleAt(0).Selector, "h1");
  EXPECT_EQ(parser.RuleAt(1).Selector, "h2");
  EXPECT_EQ(parser.RuleAt(1).DeclarationCount(), 1u);
  EXPECT_TRUE(parser.RuleAt(2).IsComment);
  // The selector is split at the colon, so "hover" lands in Element and "a" in Prefix.
  EXPECT_EQ(parser.RuleAt(3).Prefix, "a");
  EXPECT_EQ(parser.RuleAt(3).Element, "hover");

  // At-rules: "@media" gives its inner rules, "@import" is read over; a broken declaration loses only itself.
  EXPECT_TRUE(parser.ParseStyleSheet("@import url(x.css); @media screen { .doc { font-size: 130% } } "
                                     "p.MsoNormal { color: ; foo: bar; margin-left: 1in; font-weight bold; "
                                     "text-align: center }"));
  // Parsing again replaces the earlier rules: only .doc from inside @media and p.MsoNormal remain.
  ASSERT_EQ(parser.RuleCount(), 2u);
  EXPECT_EQ(parser.RuleAt(0).Class, "doc");
  const TWPCSSParserStyle& p = parser.RuleAt(1);
  EXPECT_EQ(p.Element, "p");
  EXPECT_EQ(p.Class, "MsoNormal");
  ASSERT_NE(p.Find(wpcssMarginLeft), nullptr);
  EXPECT_EQ(p.Find(wpcssMarginLeft)->LengthAt(0, 0), 1440);
  // Stands after "font-weight bold", which lacks its colon, so finding it shows that reading goes
  // on at the next semicolon.
  ASSERT_NE(p.Find(wpcssTextAlign), nullptr);
  EXPECT_EQ(p.Find(wpcssFontWeight), nullptr);

  // A "{" inside a rule clears the well-formed flag; the following rule still reads.
  EXPECT_FALSE(parser.ParseStyleSheet("p { color: red { x } } div { color: blue }"));
  // Looks at the last rule, so the test does not fix how many rules the broken part yields.
  EXPECT_EQ(parser.RuleAt(parser.RuleCount() - 1).Selector, "div");
  // Unterminated input ends.
  parser.ParseStyleSheet("p { color: 'red");
  parser.ParseStyleSheet("/* open");
}

TEST(CssParser, Atoms) {
  struct Case {
    const char* text;
    TWPCSSAtomType type;
    double number;
    int twips;
  };
  // The last column is in twips at 96 pixels per inch: 12pt * 20 = 240, 16px * 15 = 240, 10mm =
  // 566.9, rounded to 567. A number without a unit counts as inches, so 700 gives 1008000, and a
  // comma works as decimal point. Percentages and unknown units keep their number but have no
  // length.
  const Case cases[] = {
      {"12pt", wpcssPt, 12, 240},   {"16px", wpcssPx, 16, 240},   {"0.5in", wpcssIn, 0.5, 720},
      {"10mm", wpcssMm, 10, 567},   {"1cm", wpcssCm, 1, 567},     {"150%", wpcssPercent, 150, 0},
      {"700", wpcssInteger, 700, 1008000}, {"2,5", wpcssNumber, 2.5, 3600}, {"-1.5pt", wpcssPt, -1.5, -30},
      {"3furlongs", wpcssUnknown, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TWPCSSParserAtom atom;
    atom.ParseAtom(c.text);
    EXPECT_EQ(atom.Type, c.type);
    EXPECT_DOUBLE_EQ(atom.Number, c.number);
    EXPECT_EQ(atom.ToTwips(96), c.twips);
  }
  TWPCSSParserAtom word;
  word.ParseAtom("auto");
  // A word has no numeric value, and asking for one raises an error instead of giving 0.
  EXPECT_THROW(word.ToInteger(), EWPEngineError);
  TWPCSSParserAtom url;
  url.ParseAtom("url('a b.png')");
  EXPECT_EQ(url.Type, wpcssUrl);
  // The quotes are removed while the space inside them stays.
  EXPECT_EQ(url.Text, "a b.png");
}

TEST(CssParser, Colours) {
  for (const char* text : {"#ff0000", "rgb(255,0,0)", "red", "RED", "$000000FF", "#f00", "rgb(100%, 0%, 0%)"}) {
    SCOPED_TRACE(text);
    // Red sits in the lowest byte, the reverse of the CSS order. The "$" form is already written
    // that way, and "#f00" doubles each digit.
    EXPECT_EQ(CSSColorFromText(text), 0x0000FFu);
  }
  // Three different channels show the swap: green FF stays in the middle and blue 80 moves to the
  // top.
  EXPECT_EQ(CSSColorFromText("#00ff80"), 0x80FF00u);
  EXPECT_EQ(CSSColorFromText("nonsense"), kNoColor);
  EXPECT_EQ(CSSColorFromText("#12"), kNoColor);
  EXPECT_EQ(CSSPropertyCode("MARGIN-left"), wpcssMarginLeft);
  EXPECT_EQ(CSSPropertyCode("margin.left"), wpcssMarginLeft);
  EXPECT_EQ(CSSPropertyCode("mso-style-parent"), 114);
  EXPECT_EQ(CSSPropertyCode("no-such-thing"), 0);
}

TEST(CssParser, ParagraphApplication) {
  TWPRTFDataCollection document;
  TWPTextStyle style(document.Props());
  ApplyParagraphCSS(Declarations("margin: 0.5in 1cm; line-height: 150%; text-align: justify; text-indent: -0.25in;"
                                 "border-left: 1px dotted blue; font-size: 16px; font-weight: bold; color: red"),
                    *document.Props(), style, 2);
  // Two margin values mean top and bottom, then left and right: 0.5in is 720 twips and 1cm is 567.
  EXPECT_EQ(style.GetAttr(WPAT_SpaceBefore, 0), 720);
  EXPECT_EQ(style.GetAttr(WPAT_SpaceAfter, 0), 720);
  EXPECT_EQ(style.GetAttr(WPAT_IndentLeft, 0), 567);
  EXPECT_EQ(style.GetAttr(WPAT_IndentRight, 0), 567);
  EXPECT_EQ(style.GetAttr(WPAT_LineHeight, 0), 150);
  EXPECT_EQ(style.GetAttr(WPAT_Alignment, 0), 3);
  EXPECT_EQ(style.GetAttr(WPAT_IndentFirst, 0), -360);
  EXPECT_EQ(style.GetAttr(WPAT_BorderTypeL, 0), 5);
  // 1px is 15 twips at 96 pixels per inch; only the left side was given, so only its flag is set.
  EXPECT_EQ(style.GetAttr(WPAT_BorderWidthL, 0), 15);
  EXPECT_EQ(style.GetAttr(WPAT_BorderFlags, 0), 1);
  // Font sizes are stored in hundredths of a point: 16px is 12 points, hence 1200.
  EXPECT_EQ(style.GetAttr(WPAT_CharFontSize, 0), 1200);
  EXPECT_EQ(style.GetAttr(WPAT_CharStyleON, 0) & StyleBit(afsBold), StyleBit(afsBold));
  EXPECT_EQ(style.GetColorAttr(WPAT_CharColor), 0x0000FFu);
  // Comes from the last argument of ApplyParagraphCSS, not from the CSS text.
  EXPECT_EQ(style.GetAttr(WPAT_NumberLevel, 0), 2);

  TWPTextStyle other(document.Props());
  // Set beforehand to show that "auto" leaves an existing indent alone.
  other.SetAttr(WPAT_IndentLeft, 99);
  ApplyParagraphCSS(Declarations("margin: 1in auto 2in; line-height: 0.25in; font-size: large; margin-right: 2"),
                    *document.Props(), other, 0);
  EXPECT_EQ(other.GetAttr(WPAT_SpaceBefore, 0), 1440);
  EXPECT_EQ(other.GetAttr(WPAT_SpaceAfter, 0), 2880);
  EXPECT_EQ(other.GetAttr(WPAT_IndentLeft, 0), 99);
  // The later margin-right wins over the "auto" of the shorthand, and its bare 2 counts as inches:
  // 2 * 1440 = 2880.
  EXPECT_EQ(other.GetAttr(WPAT_IndentRight, 0), 2880);
  // A line height given as a length goes to the line spacing in twips, while the percentage above
  // went to WPAT_LineHeight.
  EXPECT_EQ(other.GetAttr(WPAT_SpaceBetween, 0), 360);
  EXPECT_EQ(other.GetAttr(WPAT_CharFontSize, 0), 1350);
}

TEST(CssParser, CharacterApplication) {
  TWPRTFDataCollection document;
  CharAttrRecord record;
  ApplyCharCSS(Declarations("font-family: 'Times New Roman', serif; font-size: 14pt; font-style: italic;"
                            "text-decoration: underline line-through; background-color: yellow",
                            true),
               *document.Props(), record);
  // The record holds a number for the font, which the document's properties turn back into a name.
  // The first family of the list is taken, without its quotes.
  EXPECT_EQ(document.Props()->FontName(record.Value(WPAT_CharFont)), "Times New Roman");
  EXPECT_EQ(record.Value(WPAT_CharFontSize), 1400);
  const int on = record.Value(WPAT_CharStyleON);
  // Both words of text-decoration count, so underline and strike-out are set together with italic.
  EXPECT_TRUE(on & StyleBit(afsItalic));
  EXPECT_TRUE(on & StyleBit(afsUnderline));
  EXPECT_TRUE(on & StyleBit(afsStrikeOut));
  ASSERT_TRUE(record.Has(WPAT_CharBGColor));
  EXPECT_EQ(document.Props()->ColorAt(record.Value(WPAT_CharBGColor)), 0x00FFFFu);

  // The same declaration without the character flag must not colour the background of the text.
  CharAttrRecord paragraphLevel;
  ApplyCharCSS(Declarations("background-color: yellow"), *document.Props(), paragraphLevel);
  EXPECT_FALSE(paragraphLevel.Has(WPAT_CharBGColor));
}

}  // namespace
}  // namespace zant
