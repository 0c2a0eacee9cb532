// Line breaking, tabs, line height, alignment and indents with the fake font (100 units a character).
#include "LayoutTestSupport.h"

#include <algorithm>

#include "WPLayoutAttrs.h"
#include "WPNumberStyles.h"
#include "WPRTFSection.h"
#include "WPStyleSheet.h"

namespace zant {
namespace {

using namespace layoutattr;
using testing_support::LayoutTest;

// Lays out short texts and checks where lines break, how wide and high characters and lines
// become, and how far tabs and alignment push the text. Some results are compared as a whole dump
// with a stored file; others are read from ParLayout, where Lead is the room that a tab or
// justification adds at a character and Width is the character's own. The fixture sets 1440 units
// per inch, so a twip is one unit and expected numbers follow from counting characters, unless a
// test changes the resolution.
class LineLayout : public LayoutTest {
 protected:
  // Returns the cache index of a record holding the given attribute pairs, ready for
  // SetCharAttrIndex.
  uint32_t Attr(std::initializer_list<std::pair<int, int>> values) {
    CharAttrRecord record;
    for (const auto& [k, v] : values) record.Set(k, v);
    return doc.Props()->AttrCache().FindOrAddCharAttr(record);
  }
};

TEST_F(LineLayout, BreaksAtBlanksHyphensAndCutsOverlongWords) {
  // Five characters fit in 500 units, so the twelve letters without a break opportunity need lines
  // of 5, 5 and 2.
  engine.SetColumnWidthTwips(500);
  Add(u"aaa bbb ccc");          // breaks after the blanks
  Add(u"abcdefghijkl");         // longer than the line: cut where it overflows
  Add(u"AAA-BBB");              // breaks after the hyphen
  Add(u"AA--BBBB");             // never between two hyphens
  Add(u"ab+cd ef");             // a plus sign is a break opportunity too
  Add(u"aaaa     bbb");         // trailing blanks run past the edge and never force a break
  ExpectDump("breaking");
}

TEST_F(LineLayout, SoftLineBreakEndsTheLineAndIsJustifiedOnlyOnRequest) {
  engine.SetColumnWidthTwips(1000);
  TParagraph* p = Add(u"a b c\nd e f g h i j k l");
  p->SetAttr(WPAT_Alignment, 3);
  ExpectDump("soft_break_plain");
  // The first dump was made with both options off. With both on, the paragraph is marked and the
  // same text is compared with a second file.
  engine.SetOption(wpJustifySoftLinebreaks, true);
  engine.SetOption(wpJustifyHardLinebreaks, true);
  p->Include(psMustReformat);
  ExpectDump("soft_break_justified");
}

TEST_F(LineLayout, BreakingAgainFromTheEmptyLineAfterAFinalSoftBreakKeepsIt) {
  engine.SetColumnWidthTwips(1000);
  TParagraph* p = Add(u"a b c\n");
  Layout();
  const TWPParLayout& layout = *ParLayout(*p);
  ASSERT_EQ(2u, layout.Lines.size());
  // The height is copied, whereas layout refers to the paragraph's own data and so shows the
  // result of the reflow below.
  const int height = layout.Height;
  engine.ReflowParagraph(*p, 1, [](int, int, int, int, int) { return TWPLineRoom{}; });
  ASSERT_EQ(2u, layout.Lines.size());
  EXPECT_EQ(p->CharCount(), layout.Lines[1].First);
  EXPECT_EQ(height, layout.Height);
}

TEST_F(LineLayout, JustificationGivesTheRemainderToTheFirstBlanks) {
  // The first line holds four letters, three inner blanks and a trailing blank that does not
  // count: seven characters take 700 of the 710 units and leave 10.
  engine.SetColumnWidthTwips(710);
  TParagraph* p = Add(u"a b c d eeeeeee");
  p->SetAttr(WPAT_Alignment, 3);
  Layout();
  // Free width 10 over three blanks: 4, 3 and 3.
  EXPECT_EQ(LeadOf(p, 1), 4);
  EXPECT_EQ(LeadOf(p, 3), 3);
  EXPECT_EQ(LeadOf(p, 5), 3);
  EXPECT_EQ(LineOf(p, 1).Flags & wplJustified, 0) << "the last line stays unjustified";
  engine.SetOptionEx(wpfDisableJustifiedText, true);
  p->Include(psMustReformat);
  Layout();
  EXPECT_EQ(LeadOf(p, 1), 0);
}

TEST_F(LineLayout, CentreAndRightAlignmentIgnoreTrailingBlanks) {
  Add(u"ab  ")->SetAttr(WPAT_Alignment, 1);
  Add(u"ab  ")->SetAttr(WPAT_Alignment, 2);
  // The right indent shortens the line to 900, so 300 units of text begin at 600. The paragraph
  // above has the full 1000 and its 200 units begin at 800.
  TParagraph* indented = Add(u"abc");
  indented->SetAttr(WPAT_Alignment, 2);
  indented->SetAttr(WPAT_IndentRight, 100);
  ExpectDump("alignment");
}

TEST_F(LineLayout, TabsOfEveryKind) {
  engine.SetColumnWidthTwips(8000);
  Add(u"\tX");                           // default stop 720
  // The x ends at 619 + 100 = 719, and the stop just one twip further on is passed over.
  TParagraph* at719 = Add(u"x\tY");     // from 719 twips the next default stop is 1440
  at719->SetAttr(WPAT_IndentLeft, 619);
  // Each stop is given as position, kind and fill. At a right stop the text ends there, so this
  // tab takes 3000 - 300 = 2700 units; the centre stop below needs 3000 - 200 = 2800.
  SetTabs(Add(u"\tabc"), {{3000, 1, 1}});            // right tab with a dotted leader
  SetTabs(Add(u"\tabcd"), {{3000, 2, 0}});           // centre tab
  SetTabs(Add(u"\t12,50"), {{3000, 3, 2}});          // decimal tab at the comma
  SetTabs(Add(u"\tabc"), {{9000, 1, 0}});            // right tab beyond the edge: at the edge
  SetTabs(Add(u"a\tb\tc"), {{500, 4, 0}, {1500, 0, 0}});  // bar tabs are not stops
  SetTabs(Add(u"\tabcdefghijklmnopqrstuvwxyz abc"), {{1000, 1, 0}});  // too long: up to the last blank
  ExpectDump("tabs");
}

TEST_F(LineLayout, FirstTabOfAHangingParagraphGoesToTheLeftIndent) {
  engine.SetColumnWidthTwips(4000);
  TParagraph* hanging = Add(u"1.\tText");
  hanging->SetAttr(WPAT_IndentLeft, 360);
  // The first line starts at 360 - 360 = 0. The number and its point end at 200, so the tab to the
  // indent at 360 takes 160 units.
  hanging->SetAttr(WPAT_IndentFirst, -360);
  TParagraph* leading = Add(u"\tText");
  leading->SetAttr(WPAT_IndentLeft, 360);
  leading->SetAttr(WPAT_IndentFirst, -360);
  TParagraph* explicitStop = Add(u"1\tText");  // an explicit stop before the indent wins
  explicitStop->SetAttr(WPAT_IndentLeft, 720);
  explicitStop->SetAttr(WPAT_IndentFirst, -720);
  SetTabs(explicitStop, {{300, 0, 0}});
  ExpectDump("hanging_tab");
  // Turns off the stop at the left indent: the tab then runs from 200 to 720, which is 520.
  engine.SetOption(wpfDontTabToIndentFirst, true);
  hanging->Include(psMustReformat);
  Layout();
  EXPECT_EQ(LeadOf(hanging, 2), 520) << "without the rule the default stop at 720 applies";
}

TEST_F(LineLayout, DecimalTabIsAutomaticInCells) {
  engine.SetColumnWidthTwips(6000);
  TParagraph* table = AddTable({{u"12,5", u"x"}, {u"\t7", u"y"}});
  // The table's child is the row, and the row's child is the cell. This text holds no tab
  // character, so the alignment shows as a lead on character 0: 1000 less the 200 units before the
  // comma.
  TParagraph* cell = table->ChildPar()->ChildPar();
  cell->SetAttr(WPAT_COLWIDTH, 2000);
  SetTabs(cell, {{1000, 3, 0}});
  SetTabs(table->ChildPar()->NextPar()->ChildPar(), {{1000, 3, 0}});
  Layout();
  EXPECT_EQ(LeadOf(cell, 0), 800) << "text aligned at the decimal stop as if a tab preceded it";
  engine.SetOptionEx(wpfNoAutoDecTabInTable, true);
  cell->Include(psMustReformat);
  Layout();
  EXPECT_EQ(LeadOf(cell, 0), 0);
}

TEST_F(LineLayout, LineHeightRules) {
  // The seven-character texts take two lines each at this width. WPAT_LineHeight is a percentage,
  // while WPAT_SpaceBetween is an exact height when negative and a minimum when positive.
  engine.SetColumnWidthTwips(300);
  Add(u"aaa bbb")->SetAttr(WPAT_LineHeight, 200);      // doubles every line
  Add(u"aaa bbb")->SetAttr(WPAT_SpaceBetween, -400);   // exactly 400, base line moved up by 300
  Add(u"aaa bbb")->SetAttr(WPAT_SpaceBetween, 1400);   // raises smaller lines to 1400
  Add(u"aaa")->SetAttr(WPAT_SpaceBetween, 400);        // a minimum below the font height changes nothing
  TParagraph* spaced = Add(u"aaa bbb");
  spaced->SetAttr(WPAT_SpaceBefore, 120);
  spaced->SetAttr(WPAT_SpaceAfter, 240);
  ExpectDump("line_height");
}

TEST_F(LineLayout, MixedFontSizesTakeTheTallestCharacter) {
  engine.SetColumnWidthTwips(5000);
  TParagraph* p = Add(u"small BIG");
  const uint32_t big = Attr({{WPAT_CharFontSize, 2200}});
  // Covers the three capitals only. The small letters stay on the same line, whose height must
  // still suit the large ones.
  for (int i = 6; i < 9; ++i) p->SetCharAttrIndex(i, big);
  const uint32_t raised = Attr({{WPAT_CharStyleMask, StyleBit(afsSuper)}, {WPAT_CharStyleON, StyleBit(afsSuper)}});
  TParagraph* sup = Add(u"x2");
  sup->SetCharAttrIndex(1, raised);
  ExpectDump("font_sizes");
  EXPECT_TRUE(ParLayout(*sup)->HasSuperSub);
}

TEST_F(LineLayout, NumberedParagraphsHangTheirNumber) {
  engine.SetColumnWidthTwips(4000);
  TParagraph* plain = Add(u"numbered");
  plain->SetAttr(WPAT_NumberStyle, 1);
  TParagraph* ownIndent = Add(u"numbered");  // the numbering style's own indent
  doc.Props()->NumberStyles().NumberStyleById(3)->SetIndent(500);
  ownIndent->SetAttr(WPAT_NumberStyle, 3);
  TParagraph* withFirst = Add(u"numbered");  // an own first-line indent is kept
  withFirst->SetAttr(WPAT_NumberStyle, 1);
  withFirst->SetAttr(WPAT_IndentFirst, 200);
  TParagraph* fromLookup = Add(u"numbered");
  fromLookup->SetAttr(WPAT_NumberStyle, 7);
  Add(u"no such style")->SetAttr(WPAT_NumberStyle, 999);
  TParagraph* hidden = Add(u"number hidden");
  hidden->SetAttr(WPAT_NumberStyle, 1);
  hidden->SetAttr(WPAT_NumberFLAGS, kNumberFlagHidden);
  // Set after the paragraphs exist but before the first layout, which is in time because numbers
  // are indented during layout. It answers for style 7 alone and returns false for the others.
  engine.SetNumberIndentLookup([](int style, int& indent) {
    if (style != 7) return false;
    indent = 720;
    return true;
  });
  ExpectDump("numbering");
}

TEST_F(LineLayout, LetterSpacingDoesNotAccumulateRounding) {
  engine.SetResolution(96, 96);
  engine.SetColumnWidthTwips(14400);
  TParagraph* p = Add(u"abcdef");
  // 10 twips are 0.67 units at 96 dpi. The running sums 0.67, 1.33, 2 and 2.67 round to 1, 1, 2
  // and 3, and each character gets the step from the sum before it.
  const uint32_t spaced = Attr({{WPAT_CharSpacing, 10}});
  for (int i = 0; i < 4; ++i) p->SetCharAttrIndex(i, spaced);
  // 32768 marks the spacing as condensed, and the rest is the amount: 15 twips are one unit here,
  // so the last character shrinks from 7 to 6.
  const uint32_t condensed = Attr({{WPAT_CharSpacing, 32768 + 15}});
  p->SetCharAttrIndex(5, condensed);
  ExpectDump("letter_spacing");
  std::vector<int> widths;
  for (const TWPCharMetric& metric : ParLayout(*p)->Chars) widths.push_back(metric.Width);
  // 7 units a character at 96 dpi; 10 twips of spacing gives 1, 0, 1, 1 units; -15 twips gives -1.
  EXPECT_EQ(widths, (std::vector<int>{8, 7, 8, 8, 7, 6}));
  EXPECT_EQ(ParLayout(*p)->NaturalWidth, 42) << "content widths leave letter spacing out";
}

TEST_F(LineLayout, HorizontalScalingWidensOrNarrowsTheLetters) {
  engine.SetColumnWidthTwips(14400);
  TParagraph* p = Add(u"abcd");
  // The values are percentages of the normal 100 units. Character 2 carries none and keeps its
  // width, just as 100 per cent does.
  p->SetCharAttrIndex(0, Attr({{WPAT_CharWidth, 200}}));
  p->SetCharAttrIndex(1, Attr({{WPAT_CharWidth, 50}}));
  p->SetCharAttrIndex(3, Attr({{WPAT_CharWidth, 100}}));
  Layout();
  std::vector<int> widths;
  for (const TWPCharMetric& metric : ParLayout(*p)->Chars) widths.push_back(metric.Width);
  EXPECT_EQ(widths, (std::vector<int>{200, 50, 100, 100}));
}

TEST_F(LineLayout, HyphenationPointsAndCallback) {
  engine.SetColumnWidthTwips(700);
  TParagraph* marked = Add(u"Silbentrennung");
  // Marks: a hyphen may stand before "b" (index 3) and before "t" (index 6). The store has no setter
  // for the mark bits of its own, so the test writes them into the paragraph's array.
  for (int index : {3, 6}) const_cast<uint32_t*>(marked->CharAttrs())[index] |= kCharHyphenationPoint;
  TParagraph* viaCallback = Add(u"Donaudampfschiff");
  std::vector<int> wordLengths;
  // Donau|dampf|schiff, as offsets into whatever part of the word is offered.
  engine.SetHyphenationCallback([&](TWPRTFDataBlock*, TParagraph& paragraph, int start, int length) {
    std::vector<int> cuts;
    // No cuts are offered for the other paragraph, so its hyphens can come from the marks alone.
    if (&paragraph != viaCallback) return cuts;
    wordLengths.push_back(length);
    for (int cut : {5, 10}) {
      // The part offered may begin inside the word. Cuts at or before its start are dropped and
      // the others are counted from it: with start 5, cut 10 becomes 5.
      if (cut > start) cuts.push_back(cut - start);
    }
    return cuts;
  });
  ExpectDump("hyphenation_off");
  // Marks of the text are breaks whatever the option; the hyphen shows only where a line breaks there.
  EXPECT_TRUE(LineOf(marked, 0).Flags & wplHyphenated);
  EXPECT_EQ(LineOf(marked, 0).Count, 3);
  EXPECT_EQ(LineOf(marked, 1).Count, 3) << "ben, then its hyphen";
  EXPECT_FALSE(LineOf(marked, 2).Flags & wplHyphenated) << "trennung has no mark: it is cut";
  EXPECT_EQ(LineOf(viaCallback, 0).Count, 7) << "the callback is asked only with the option: the word is cut";
  engine.SetOption(wpUseHyphenation, true);
  marked->Include(psMustReformat);
  viaCallback->Include(psMustReformat);
  ExpectDump("hyphenation_on");
  EXPECT_TRUE(LineOf(marked, 0).Flags & wplHyphenated);
  EXPECT_EQ(LineOf(marked, 0).Count, 3) << "Silben plus its hyphen is 710 units: only Sil fits";
  // The hyphen takes 110 units, so five letters with it need 610 of the 700, while ten letters
  // would need 1110.
  EXPECT_EQ(LineOf(viaCallback, 0).Count, 5) << "the last candidate that fits with its hyphen wins";
  EXPECT_NE(std::find(wordLengths.begin(), wordLengths.end(), 16), wordLengths.end())
      << "the callback gets the whole word";
}

TEST_F(LineLayout, EmptyParagraphHeights) {
  struct Case {
    const char* name;
    TWPParagraphType type;
    int height;
  };
  const Case cases[] = {{"div uses the font", wpPtDiv, 1000}, {"header", wpPtHeader, 300},
                        {"alevel", wpPtALevel, 250},          {"blevel", wpPtBLevel, 200},
                        {"data", wpPtData, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One paragraph takes each type in turn, with its text cleared, so that the type decides the
    // height.
    TParagraph* p = body->FirstPar();
    p->SetText(u"", 0);
    p->SetParagraphType(c.type);
    Layout();
    EXPECT_EQ(LineOf(p, 0).Height, c.height);
    EXPECT_TRUE(LineOf(p, 0).Flags & wplEmpty);
  }
}

TEST_F(LineLayout, HiddenTextHasNoWidthUnlessInvisibleTextIsShown) {
  TParagraph* p = Add(u"abcd");
  const uint32_t hidden = Attr({{WPAT_CharStyleMask, StyleBit(afsHidden)}, {WPAT_CharStyleON, StyleBit(afsHidden)}});
  // Two of the four characters are now hidden, which leaves 200 units of text until the option
  // shows them.
  p->SetCharAttrIndex(1, hidden);
  p->SetCharAttrIndex(2, hidden);
  Layout();
  EXPECT_EQ(LineOf(p, 0).TextWidth, 200);
  engine.SetOption(wpShowInvisibleText, true);
  Layout();
  EXPECT_EQ(LineOf(p, 0).TextWidth, 400) << "a changed option re-measures without any paragraph being marked";
}

TEST_F(LineLayout, ControlCodesAndC1CharactersAreMeasured) {
  TParagraph* p = Add(std::u16string(u"a") + char16_t(1) + char16_t(0x80) + u"b");
  Layout();
  const auto& chars = ParLayout(*p)->Chars;
  EXPECT_EQ(chars[1].Width, 0) << "codes 0 to 8 take no room";
  EXPECT_EQ(chars[2].Width, 100) << "U+0080 is measured as the euro sign";
}

TEST_F(LineLayout, FailingMeasurementFallsBackToTheWidthOfA) {
  // Makes the fake platform fail for this one character; layout has to go on with a usable width
  // instead of zero.
  platform.SetUnmeasurable(u'\u4E00');
  TParagraph* p = Add(u"a\u4E00b");
  Layout();
  EXPECT_EQ(ParLayout(*p)->Chars[1].Width, 100);
}

TEST_F(LineLayout, MissingSymbolFontShowsUnicodeEquivalents) {
  EXPECT_EQ(SymbolToUnicode("Wingdings", u'l'), u'\u25CF');
  // 0xF06C is 0xF000 plus the code of the letter l, so both forms of a symbol character must give
  // the same result.
  EXPECT_EQ(SymbolToUnicode("Wingdings 2", 0xF06C), u'\u25CF');
  EXPECT_EQ(SymbolToUnicode("Symbol", u'a'), u'\u03B1');
  EXPECT_EQ(SymbolToUnicode("Arial", u'l'), u'l');
  EXPECT_EQ(Cp1252Display(0x80), u'\u20AC');
  EXPECT_EQ(Cp1252Display(0x81), 0x81) << "undefined positions stay as they are";
  EXPECT_EQ(Cp1252Display(0x9F), u'\u0178');
}

TEST_F(LineLayout, NoWrapParagraphContinuesBeyondTheEdgeOnlyWhenAllowed) {
  engine.SetColumnWidthTwips(300);
  TParagraph* p = Add(u"aaa bbb ccc");
  p->SetAttr(WPAT_NoWrap, 1);
  Layout();
  // The attribute alone changes nothing: the three words still take a line each until the option
  // allows the long line.
  EXPECT_EQ(ParLayout(*p)->Lines.size(), 3u);
  engine.SetOptionEx(wpAllow_WPAT_NoWrap, true);
  p->Include(psMustReformat);
  Layout();
  EXPECT_EQ(ParLayout(*p)->Lines.size(), 1u);
}

TEST_F(LineLayout, InsetsFromPaddingAndBorders) {
  engine.SetColumnWidthTwips(2000);
  TParagraph* padded = Add(u"abc");
  padded->SetAttr(WPAT_PaddingAll, 50);
  padded->SetAttr(WPAT_PaddingLeft, 100);
  TParagraph* boxed1 = Add(u"abc");
  TParagraph* boxed2 = Add(u"abc");
  // Both get the same flags and width, so the border type set below is their only difference.
  for (TParagraph* p : {boxed1, boxed2}) {
    p->SetAttr(WPAT_BorderFlags, 15);
    p->SetAttr(WPAT_BorderWidth, 20);
  }
  boxed2->SetAttr(WPAT_BorderType, 3);  // base width 30: at least 60
  ExpectDump("insets");
}

TEST_F(LineLayout, ResolutionConversionRoundsToNearest) {
  engine.SetResolution(96, 600);
  EXPECT_EQ(engine.TwipsToX(1440), 96);
  // One unit is 15 twips at 96 dpi, so 7 twips are 0.47 units and 8 are 0.53. Negative values
  // mirror this, giving -1 for -8.
  EXPECT_EQ(engine.TwipsToX(7), 0);
  EXPECT_EQ(engine.TwipsToX(8), 1);
  EXPECT_EQ(engine.TwipsToX(-8), -1);
  EXPECT_EQ(engine.TwipsToY(1440), 600);
  EXPECT_EQ(engine.XToTwips(1), 15);
  // Follows the horizontal 96 and not the vertical 600: 96 / 96 + 0.49 = 1.49 rounds to 1, where
  // 600 would give 7.
  EXPECT_EQ(engine.Gap(), 1);
  engine.SetResolution(600, 600);
  EXPECT_EQ(engine.Gap(), 7) << "round(600 / 96 + 0.49)";
}

TEST_F(LineLayout, ALineTallerThanAnyPageDoesNotRaise) {
  TParagraph* p = Add(u"x");
  // As a percentage this is a thousand times the 1000 units of the font. The line height stops at
  // 65535, the largest unsigned 16-bit number.
  p->SetAttr(WPAT_LineHeight, 100000);
  EXPECT_NO_THROW(Layout());
  EXPECT_EQ(LineOf(p, 0).Height, 65535);
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

using testing_support::LayoutTest;

TEST_F(LayoutTest, ParagraphStyleGivesIndentsAndTabStops) {
  engine.SetColumnWidthTwips(4000);
  TWPRTFStyleElement* style = doc.Props()->ParStyles().FindOrAddStyle("p Quote", doc.DocumentBit());
  style->TextStyle().SetAttr(WPAT_IndentLeft, 400);
  style->TextStyle().AddTab(2000, tkRight);
  TParagraph* styled = Add(u"\tab");
  styled->SetStyleID(style->ID());
  TParagraph* own = Add(u"\tab");
  own->SetStyleID(style->ID());
  own->SetAttr(WPAT_IndentLeft, 0);  // an own slot holding 0 hides the style's value
  own->AddTab(1000, tkLeft);         // and own tab stops replace the style's
  engine.ReformatBlock(*body);
  EXPECT_EQ(ParLayout(*styled)->Frame.IndentLeft, 400);
  // Stops are measured from the column edge, not from the indent. The line starts at 400 and the
  // two letters end at 2000, so the tab takes 1400.
  EXPECT_EQ(LeadOf(styled, 0), 2000 - 400 - 200);
  EXPECT_EQ(ParLayout(*own)->Frame.IndentLeft, 0);
  EXPECT_EQ(LeadOf(own, 0), 1000);
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

// Works without the fixture, whose SetUp gives the engine a column width of its own; here the
// width has to come from the page setup.
TEST(PageSetupLayout, ColumnTabStepAndDecimalCharacterComeFromThePageSetup) {
  TWPRTFDataCollection doc;
  TWPFakePlatform platform;
  TWPRTFEnginePaint engine(doc, platform);
  engine.SetResolution(1440, 1440);
  doc.Header().SetDefaultTabstop(1000);
  doc.Header().SetDecimalTabChar(u'.');
  TParagraph* p = doc.CheckHasBody()->FirstPar();
  p->SetText(u"\t1,5.25", 0);
  p->AddTab(3000, tkDecimal);
  engine.ReformatBlock(*doc.Body());
  const TTextHeader& header = doc.Header();
  EXPECT_EQ(engine.ColumnWidth(), header.PageWidth() - header.LeftMargin() - header.RightMargin());
  EXPECT_EQ(ParLayout(*p)->Chars[0].Lead, 3000 - 300) << "aligned at the point, not the comma";
  p->SetText(u"a\tb", 0);
  // Otherwise the stop at 3000 would still be the next one. With it gone, the tab runs from the
  // end of the first letter at 100 to the default stop at 1000.
  p->ClearTabs();
  engine.ReformatBlock(*doc.Body());
  EXPECT_EQ(ParLayout(*p)->Chars[1].Lead, 900) << "the default step of the page setup";
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

using testing_support::LayoutTest;

// Shows the character 'O' as an object of a given size and 'H' as a horizontal line.
class TFakeObjects : public IWPObjectDisplay {
 public:
  // Has to agree with ObjectDisplayText: both react to the same two letters.
  bool ParagraphHasObjects(const TParagraph& paragraph) const override {
    return paragraph.Text().find_first_of(u"OH") != std::u16string_view::npos;
  }
  // Returns true once it has filled in the metrics; false leaves the character to be measured as
  // text. An object's ascent equals its height, so all of it stands above the base line. A
  // horizontal line sets no width, because it takes that of the line.
  bool ObjectDisplayText(const TParagraph& paragraph, int index, TWPObjectMetrics& metrics) const override {
    const char16_t c = paragraph.CharItem(index);
    if (c == u'O') {
      metrics.Width = Width;
      metrics.Height = 1500;
      metrics.Ascent = 1500;
      return true;
    }
    if (c == u'H') {
      metrics.HorizontalLine = true;
      metrics.Height = 1;
      return true;
    }
    return false;
  }
  int Width = 300;
};

TEST_F(LayoutTest, ObjectsAreMeasuredThroughTheDisplayHook) {
  TFakeObjects objects;
  // The engine is given a pointer, so the object must stay alive for the layouts below.
  engine.SetObjectDisplay(&objects);
  TParagraph* small = Add(u"aOb");
  TParagraph* line = Add(u"H");
  engine.ReformatBlock(*body);
  EXPECT_EQ(ParLayout(*small)->Chars[1].Width, 300);
  EXPECT_EQ(ParLayout(*small)->Lines[0].Height, 1500);
  EXPECT_TRUE(ParLayout(*small)->Lines[0].Flags & wplHasObject);
  EXPECT_EQ(ParLayout(*line)->Chars[0].Width, 1000) << "a horizontal line takes the whole line";
  EXPECT_EQ(ParLayout(*line)->Lines[0].Height, 3) << "and at least 3 units of height";

  // Wider than the line: scaled down proportionally, less one screen pixel (15 units) on each side.
  objects.Width = 2000;
  // A new object size changes nothing in the document, so the paragraph is marked by hand. The
  // line of 1000 less 2 * 15 leaves 970, and the height becomes 1500 * 970 / 2000 = 727.5, rounded
  // to 728.
  small->Include(psMustReformat);
  engine.ReformatBlock(*body);
  EXPECT_EQ(ParLayout(*small)->Chars[1].Width, 970);
  EXPECT_EQ(ParLayout(*small)->Chars[1].Height, 728);
  EXPECT_EQ(ParLayout(*small)->MinWidth, 2200) << "content widths keep the object's own width in its run";
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

using testing_support::LayoutTest;

TEST_F(LayoutTest, TabsAfterABreakArePlacedOnTheirOwnLine) {
  engine.SetColumnWidthTwips(1000);
  // The first ten characters fill the line exactly, so the tab no longer fits and the second word
  // moves down with it. There must be one tab record, placed from the new line start at character
  // 5.
  TParagraph* p = Add(u"aaaa bbbbb\tc");
  engine.ReformatBlock(*body);
  ASSERT_EQ(ParLayout(*p)->Tabs.size(), 1u);
  EXPECT_EQ(ParLayout(*p)->Tabs[0].CharIndex, 10);
  EXPECT_EQ(ParLayout(*p)->Lines[1].First, 5);
  EXPECT_EQ(ParLayout(*p)->Chars[10].Lead, 720 - 500) << "measured from the start of the second line";
}

TEST_F(LayoutTest, ChangedDefaultFontMeasuresAgain) {
  TParagraph* p = Add(u"abc");
  engine.ReformatBlock(*body);
  EXPECT_EQ(ParLayout(*p)->Chars[0].Width, 100);
  // No paragraph is marked; the changed default font alone has to make the old widths invalid.
  // Double the size gives double the width.
  doc.DefaultFont().SetSize(2200);
  engine.ReformatBlock(*body);
  EXPECT_EQ(ParLayout(*p)->Chars[0].Width, 200);
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

using testing_support::LayoutTest;

TEST_F(LayoutTest, MissingSymbolFontIsMeasuredAsUnicodeInTheDefaultFont) {
  platform.SetMissingFonts({"Wingdings"});
  CharAttrRecord record;
  record.Set(WPAT_CharFont, doc.Props()->FindOrAddFont("Wingdings"));
  const uint32_t symbol = doc.Props()->AttrCache().FindOrAddCharAttr(record);
  // Setting the font again replaces it in the record only; the index already taken for the first
  // font stays as it was.
  record.Set(WPAT_CharFont, doc.Props()->FindOrAddFont("Symbol"));
  const uint32_t installed = doc.Props()->AttrCache().FindOrAddCharAttr(record);
  Add(u"l", symbol);
  Add(u"a", installed);
  engine.ReformatBlock(*body);
  bool mappedToDefault = false;
  bool symbolCharset = false;
  // Collects over all recorded requests, so neither their number nor their order matters.
  for (const TWPFontRequest& request : platform.Requests()) {
    EXPECT_NE(request.Name, "Wingdings") << "a missing symbol font is never asked for";
    mappedToDefault = mappedToDefault || (request.Name == doc.DefaultFont().Name() && request.Charset == 0);
    symbolCharset = symbolCharset || (request.Name == "Symbol" && request.Charset == kSymbolCharset);
  }
  EXPECT_TRUE(mappedToDefault);
  EXPECT_TRUE(symbolCharset) << "an installed symbol font is asked for with the symbol character set";
}

TEST_F(LayoutTest, HiddenParagraphTakesNoRoom) {
  Add(u"one");
  TParagraph* hidden = Add(u"two");
  TParagraph* third = Add(u"three");
  // A state of the whole paragraph, unlike the hidden character style. The third paragraph then
  // starts right below the first, at 1000.
  hidden->Include(psHiddenParagraph);
  engine.ReformatBlock(*body);
  EXPECT_EQ(ParLayout(*third)->Top, 1000);
  engine.SetOption(wpShowInvisibleText, true);
  engine.ReformatBlock(*body);
  EXPECT_EQ(ParLayout(*third)->Top, 2000);
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

using testing_support::LayoutTest;

TEST_F(LayoutTest, CharacterStyleSuppliesWhatTheAttributeLeavesOpen) {
  TWPRTFStyleElement* style = doc.Props()->ParStyles().FindOrAddStyle("span Big", doc.DocumentBit());
  style->TextStyle().SetAttr(WPAT_CharFontSize, 2200);
  CharAttrRecord record;
  record.Set(WPAT_CharStyleSheet, style->ID());
  const uint32_t styled = doc.Props()->AttrCache().FindOrAddCharAttr(record);
  // The record still names the style, so the second attribute holds both a style and a size of its
  // own, and the two compete.
  record.Set(WPAT_CharFontSize, 1100);
  const uint32_t overridden = doc.Props()->AttrCache().FindOrAddCharAttr(record);
  TParagraph* p = Add(u"ab");
  p->SetCharAttrIndex(0, styled);
  p->SetCharAttrIndex(1, overridden);
  engine.ReformatBlock(*body);
  EXPECT_EQ(ParLayout(*p)->Chars[0].Width, 200);
  EXPECT_EQ(ParLayout(*p)->Chars[1].Width, 100) << "the attribute's own size wins";
}

}  // namespace
}  // namespace zant
