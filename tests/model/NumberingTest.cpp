// Numbering styles: number texts, default styles and outline groups, paragraph number texts and counting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WPDocument.h"
#include "WPNumberStyles.h"

using namespace zant;

// Runs one number through each mode and compares the bare text, without the punctuation a style
// would add around it.
TEST(NumberText, EveryMode) {
  struct Case {
    int number, mode;
    const char* expected;
  };
  // Letters run a to z, then aa to zz, which gives 26 + 26 * 26 = 702 texts. After that they start
  // over, so 703 is "a" again and 1405 = 2 * 702 + 1 is "A". Roman numbers have no sign above M,
  // so 4000 simply repeats it, and zero or less gives an empty text. Decimal keeps the minus sign,
  // and wp_01 pads to two digits but never cuts longer numbers.
  const Case cases[] = {
      {1994, wp_lg_i, "MCMXCIV"}, {4, wp_i, "iv"},      {0, wp_lg_i, ""},       {3999, wp_lg_i, "MMMCMXCIX"},
      {4000, wp_lg_i, "MMMM"},    {-3, wp_i, ""},       {26, wp_a, "z"},        {27, wp_a, "aa"},
      {52, wp_a, "az"},           {702, wp_a, "zz"},    {703, wp_a, "a"},       {1405, wp_lg_a, "A"},
      {28, wp_lg_a, "AB"},        {0, wp_a, ""},        {7, wp_01, "07"},       {0, wp_01, "00"},
      {10, wp_01, "10"},          {123, wp_01, "123"},  {12, wp_1, "12"},       {-2, wp_1, "-2"},
      {5, wp_bullet, ""},         {5, wp_1st, ""},      {5, wp_circle, ""},     {5, wp_none, ""},
      {5, 9, ""},                 {5, 22, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(NumberText(c.number, c.mode), c.expected);
  }
  // Mode numbers are mapped to styles, not cast: 13 ends up as wp_none, while 23 is accepted as
  // wp_01.
  EXPECT_EQ(NumberStyleOfMode(13), wp_none);
  EXPECT_EQ(NumberStyleOfMode(23), wp_01);
}

// The styles are there as soon as the collection is first asked for; no call to create them is
// needed.
TEST(NumberStyles, DefaultStylesOfAFreshTableSet) {
  TWPRTFProps props;
  TWPRTFNumberStyleCollection& sheet = props.NumberStyles();
  ASSERT_EQ(sheet.Count(), 25);
  struct Case {
    int id;
    TWPNumberStyle style;
    const char *before, *after, *font;
    int group, level;
  };
  // The last two columns are group and level. Ids 1 to 116 in this table stand alone with 0 and 0,
  // while 117 to 125 form outline group 1, where the level is the id minus 116.
  const Case cases[] = {
      {1, wp_bullet, "l", "", "Wingdings", 0, 0}, {2, wp_circle, "", "", "", 0, 0},
      {3, wp_1, "", ".", "", 0, 0},               {4, wp_lg_i, "", ".", "", 0, 0},
      {7, wp_a, "", ")", "", 0, 0},               {13, wp_01, "", "", "", 0, 0},
      {114, wp_bullet, "p", "", "Wingdings", 0, 0}, {116, wp_bullet, "v", "", "Wingdings", 0, 0},
      {117, wp_lg_i, "", ".", "", 1, 1},          {120, wp_a, "", ")", "", 1, 4},
      {121, wp_i, "(", ")", "", 1, 5},            {125, wp_1, "(", ")", "", 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TWPRTFNumberingStyle* s = sheet.NumberStyleById(c.id);
    // ASSERT rather than EXPECT, because the lines below dereference the pointer. A missing id
    // therefore ends the whole test, not just this case.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Style(), c.style);
    EXPECT_EQ(s->TextB(), c.before);
    EXPECT_EQ(s->TextA(), c.after);
    EXPECT_EQ(s->Font(), c.font);
    EXPECT_EQ(s->Indent(), 360);
    EXPECT_EQ(s->Group(), c.group);
    EXPECT_EQ(s->LevelInGroup(), c.level);
  }
  // LoadGroup returns the number of levels it found. The cache is then indexed by the level
  // itself, counting from 1, so entry 3 is style 119 and not 120.
  EXPECT_EQ(sheet.LoadGroup(1), 9);
  EXPECT_EQ(sheet.GroupCache(3)->ID(), 119);
}

TEST(NumberStyles, ClearKeepsLockedStylesAndDefaultsComeBack) {
  TWPRTFProps props;
  TWPRTFNumberStyleCollection& sheet = props.NumberStyles();
  sheet.NumberStyleById(3)->SetTextA("]");
  sheet.NumberStyleById(3)->SetLocked(wpClearDoesNotDelete);
  // Style 3 now ends in "]", and no other style matches a decimal with ":", so this adds an
  // unlocked style that the clear must remove.
  const int extra = sheet.FindOrAddNumberStyle(wp_1, "", 0, 0, false, 0, 0, "", ":");
  sheet.ClearNumberStyles();
  EXPECT_EQ(sheet.Count(), 1);
  EXPECT_EQ(sheet.NumberStyleById(extra), nullptr);
  sheet.CreateDefaultNumberStyles(true);  // the sheet is not empty: nothing happens
  EXPECT_EQ(sheet.Count(), 1);
  // With false the defaults are filled in around what is left. Id 3 is already taken by the locked
  // style, so it keeps its "]" and the total returns to 25 instead of 26.
  sheet.CreateDefaultNumberStyles(false);
  EXPECT_EQ(sheet.Count(), 25);
  EXPECT_EQ(sheet.NumberStyleById(3)->TextA(), "]");
  EXPECT_NE(sheet.NumberStyleById(114), nullptr);
}

TEST(NumberStyles, FindOrAddAndGroupLevels) {
  TWPRTFProps props;
  TWPRTFNumberStyleCollection& sheet = props.NumberStyles();
  // Passing 0 as indent does not prevent a match: style 3 has an indent of 360 and is still found.
  EXPECT_EQ(sheet.FindOrAddNumberStyle(wp_1, "", 0, 0, false, 0, 0, "", "."), 3);
  // The font name is compared without regard to case; the style itself stores "Wingdings".
  EXPECT_EQ(sheet.FindOrAddNumberStyle(wp_bullet, "l", 0, 0, false, 0, 360, "wingdings", ""), 1);
  // The level comes before the group in this call: 2, 1 means level 2 of group 1, which is style
  // 118. Swapping them would ask for level 1 of group 2.
  EXPECT_EQ(sheet.FindOrAddNumberStyle(wp_lg_a, "", 2, 1, false, 0, 0, "", "."), 118);
  // No style has ".)" after the number, so a new one is added with the id following the highest
  // one in use, 125 + 1.
  const int created = sheet.FindOrAddNumberStyle(wp_1, "", 0, 0, false, 0, 0, "", ".)");
  EXPECT_EQ(created, 126);
  EXPECT_EQ(sheet.FindOrAddNumberStyle(wp_1, "", 0, 0, false, 12, 0, "", ".)"), 127);  // size must match
  EXPECT_EQ(sheet.FindOrAddNumberStyle(wp_1, "", 0, 0, false, 12, 0, "", ".)"), 127);

  EXPECT_EQ(sheet.GroupLevelStyle(1, 2)->ID(), 118);
  EXPECT_EQ(sheet.GroupLevelStyle(1, 12)->ID(), 125);  // outside 1..9 counts as 9
  // Group 5 does not exist yet, so asking for one of its levels creates the style instead of
  // returning null.
  TWPRTFNumberingStyle* made = sheet.GroupLevelStyle(5, 3);
  EXPECT_EQ(made->Group(), 5);
  EXPECT_EQ(made->TextStyle().GetAttr(WPAT_NumberLevel, 0), 3);

  EXPECT_EQ(sheet.FindNumberStyle(117, 4)->ID(), 120);  // the group of 117 at level 4
  EXPECT_EQ(sheet.FindNumberStyle(-1, 2)->ID(), 118);   // below 0: group 1
  EXPECT_EQ(sheet.FindNumberStyle(3, 2)->ID(), 3);      // no group: the style itself
  EXPECT_EQ(sheet.FindNumberStyle(999, 0), nullptr);
}

namespace {

// A document with helpers to append numbered paragraphs and count them. The styles reference is
// initialised from doc, so doc must stay declared before it.
struct NumberedDoc {
  TWPRTFDataCollection doc;
  TWPRTFNumberStyleCollection& styles = doc.Props()->NumberStyles();

  // A style or level of 0 leaves the attribute unset, which is how the tests get an unnumbered
  // paragraph or one without its own level.
  TParagraph* Add(int style, int level = 0) {
    TParagraph* p = doc.Body()->AppendParagraph();
    if (style != 0) p->SetAttr(WPAT_NumberStyle, style);
    if (level != 0) p->SetAttr(WPAT_NumberLevel, level);
    return p;
  }
  // Each call uses a new counter, so no count carries over from an earlier call. The results are
  // stored in the paragraphs, where ParagraphNumberText later reads them. Counting starts at the
  // second paragraph because the body already has one before Add appends any.
  std::vector<int> Count(TWPNumberCountOptions options = {}) {
    TWPNumberCounter counter(styles, options);
    counter.CountAll(doc.Body()->FirstPar()->NextPar());
    std::vector<int> numbers;
    for (TParagraph* p = doc.Body()->FirstPar()->NextPar(); p != nullptr; p = p->NextPar()) {
      numbers.push_back(p->NumberValue());
    }
    return numbers;
  }
};

}  // namespace

TEST(NumberCounting, SimpleNumbering) {
  struct Para {
    int style, start;
  };
  struct Case {
    const char* name;
    std::vector<Para> paragraphs;
    TWPNumberCountOptions options;
    std::vector<int> expected;
  };
  // The two options are, in order, restart after an unnumbered paragraph and continue an older
  // count. In the last two cases style 4 interrupts style 3 after 2; the return to style 3 gives 1
  // without continue and 3 with it.
  const Case cases[] = {
      {"runs on", {{3, 0}, {3, 0}, {3, 0}}, {}, {1, 2, 3}},
      {"another style restarts", {{3, 0}, {3, 0}, {4, 0}}, {}, {1, 2, 1}},
      {"bullets get 1 and do not break the count", {{3, 0}, {1, 0}, {3, 0}}, {}, {1, 1, 2}},
      {"unnumbered keeps the count", {{3, 0}, {0, 0}, {3, 0}}, {}, {1, 0, 2}},
      {"option restarts after unnumbered", {{3, 0}, {0, 0}, {3, 0}}, {true, false}, {1, 0, 1}},
      {"NumberStart sets the counter", {{3, 0}, {3, 10}, {3, 0}}, {}, {1, 10, 11}},
      {"without continue a return restarts", {{3, 0}, {3, 0}, {4, 0}, {3, 0}}, {}, {1, 2, 1, 1}},
      {"continue returns to the older count", {{3, 0}, {3, 0}, {4, 0}, {3, 0}}, {false, true}, {1, 2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberedDoc d;
    for (const Para& p : c.paragraphs) {
      TParagraph* par = d.Add(p.style);
      if (p.start != 0) par->SetAttr(WPAT_NumberStart, p.start);
    }
    EXPECT_EQ(d.Count(c.options), c.expected);
  }
}

TEST(NumberCounting, OutlineLevels) {
  NumberedDoc d;
  // All paragraphs name style 117 and only their level differs. Returning to a higher level
  // resumes its count and restarts the deeper ones: the second level 1 gets 2, and the level 2
  // after it begins at 1 again.
  for (int level : {1, 2, 2, 3, 1, 2, 3, 3}) d.Add(117, level);
  EXPECT_EQ(d.Count(), (std::vector<int>{1, 1, 2, 1, 2, 1, 1, 2}));

  NumberedDoc startAt;
  // The start value belongs to the level's style, so it applies at every restart of that level: 5,
  // 6, then 5 again after the next level 1. WPAT_NumberStart on a paragraph sets the counter at
  // that one place.
  startAt.styles.NumberStyleById(118)->TextStyle().SetAttr(WPAT_Number_STARTAT, 5);
  for (int level : {1, 2, 2, 1, 2}) startAt.Add(117, level);
  EXPECT_EQ(startAt.Count(), (std::vector<int>{1, 5, 6, 2, 5}));
}

TEST(ParagraphNumberText, TextsTemplatesAndHidden) {
  NumberedDoc d;
  TParagraph* decimal = d.Add(3);
  decimal->SetNumberValue(2);
  EXPECT_EQ(d.styles.ParagraphNumberText(*decimal), "2.");

  const int templ = d.styles.FindOrAddNumberStyle(wp_lg_i, "x", 0, 0, false, 0, 0, "", "y");
  // A template replaces the texts before and after, so neither "x" nor "y" shows up. \x01 becomes
  // the number IV, and \x02 adds nothing for this paragraph. A hex escape swallows any hex digits
  // that follow it, so the character after \x01 or \x02 must not be one.
  d.styles.NumberStyleById(templ)->TextStyle().SetStringAttr(WPAT_NumberTEXT, "(\x01)\x02!");
  TParagraph* withTemplate = d.Add(templ);
  withTemplate->SetNumberValue(4);
  EXPECT_EQ(d.styles.ParagraphNumberText(*withTemplate), "(IV)!");

  TParagraph* bullet = d.Add(1);
  bullet->SetNumberValue(1);
  EXPECT_EQ(d.styles.ParagraphNumberText(*bullet), "l");
  // The flag is set on the paragraph and suppresses the text even though its number style is still
  // assigned.
  bullet->SetAttr(WPAT_NumberFLAGS, kNumberFlagHidden);
  EXPECT_EQ(d.styles.ParagraphNumberText(*bullet), "");
  EXPECT_EQ(d.styles.ParagraphNumberText(*d.Add(0)), "");

  // A style without mode takes the paragraph's own.
  const int noMode = d.styles.FindOrAddNumberStyle(wp_none, "", 0, 0, false, 0, 0, "", "-");
  // Removing the attribute leaves the style with no mode at all, so wp_a from the paragraph is
  // used: 3 gives "c", and the style still adds its "-".
  d.styles.NumberStyleById(noMode)->TextStyle().DeleteAttr(WPAT_NumberMode);
  TParagraph* own = d.Add(noMode);
  own->SetAttr(WPAT_NumberMode, wp_a);
  own->SetNumberValue(3);
  EXPECT_EQ(d.styles.ParagraphNumberText(*own), "c-");
  EXPECT_EQ(d.styles.NumberStringOf(*d.styles.NumberStyleById(6), 28), "AB)");
}

// Count must run before the texts are read, since they are built from the stored numbers of this
// and earlier paragraphs.
TEST(ParagraphNumberText, UsePrevPrependsEnclosingLevels) {
  NumberedDoc d;
  for (int id = 117; id <= 125; ++id) d.styles.NumberStyleById(id)->SetUsePrev(true);
  std::vector<TParagraph*> paragraphs;
  for (int level : {1, 2, 2, 3, 1, 3}) paragraphs.push_back(d.Add(117, level));
  d.Count();
  std::vector<std::string> texts;
  for (TParagraph* p : paragraphs) texts.push_back(d.styles.ParagraphNumberText(*p));
  // The last paragraph jumps from level 1 to level 3. No level 2 has occurred since "II.", so that
  // part is left out and the earlier "B." is not reused.
  EXPECT_EQ(texts, (std::vector<std::string>{"I.", "I.A.", "I.B.", "I.B.1.", "II.", "II.1."}));

  // The flag is read from the style of the paragraph's own level when the text is built, so
  // switching it off works without counting again.
  d.styles.NumberStyleById(119)->SetUsePrev(false);
  EXPECT_EQ(d.styles.ParagraphNumberText(*paragraphs[3]), "1.");
}

// The paragraph asks for style 3 itself, but the numbering of its paragraph style takes
// precedence: 117 at level 2 resolves to 118.
TEST(ParagraphNumberText, ParagraphStyleNumberingWins) {
  NumberedDoc d;
  TWPRTFStyleElement* listStyle = d.doc.Props()->ParStyles().AddStyle("List", kAllDocuments);
  listStyle->TextStyle().SetAttr(WPAT_NumberStyle, 117);
  listStyle->TextStyle().SetAttr(WPAT_NumberLevel, 2);
  TParagraph* p = d.Add(3);
  p->SetStyleID(listStyle->ID());
  // Both outputs start with values that differ from the expected ones, so the checks fail if the
  // call does not write them.
  int level = 0;
  bool hidden = true;
  EXPECT_EQ(d.styles.ParagraphNumberStyle(*p, level, hidden)->ID(), 118);
  EXPECT_EQ(level, 2);
  EXPECT_FALSE(hidden);
  // Style and level are resolved separately: the number style still comes from the paragraph
  // style, while level 3 from the paragraph moves the result to 119.
  p->SetAttr(WPAT_NumberLevel, 3);  // the paragraph's own level comes first
  EXPECT_EQ(d.styles.ParagraphNumberStyle(*p, level, hidden)->ID(), 119);
}
