// Numbered and bulleted paragraphs show their number texts in front of their first lines, counted in
// document order, with the enclosing levels' numbers where an outline level asks for them.
#include <regex>

#include "LayoutTestSupport.h"
#include "WPNumberStyles.h"

namespace zant::testing_support {
namespace {

// Checks which number labels are painted and where they land, by formatting paragraphs, painting
// them and reading the recorded canvas calls back. Paint() yields the calls as strings, and
// TextCalls reduces them to the x position and text of each text call, in drawing order. A
// numbered one-line paragraph gives two entries, the label and then its text, and the tests index
// by that pairing. Positions are compared as differences, so the place of the text box on the page
// does not matter.
struct TTextCall {
  int X = 0;
  std::string Text;
};

// The y coordinate is matched but dropped, and calls that are not text, such as fills and lines,
// are skipped. The text group ends at the first quote, so a painted text with an apostrophe in it
// would come back cut short.
std::vector<TTextCall> TextCalls(const std::vector<std::string>& calls) {
  std::vector<TTextCall> out;
  const std::regex pattern(R"(^text (-?\d+),(-?\d+) '([^']*)')");
  for (const std::string& c : calls) {
    std::smatch m;
    if (std::regex_search(c, m, pattern)) out.push_back({std::stoi(m[1].str()), m[3].str()});
  }
  return out;
}

class NumberingPaintTest : public PaintedPageTest {
 protected:
  int OutlineStyle(int level, bool usePrev) {
    return doc.Props()->NumberStyles().FindOrAddNumberStyle(wp_1, "", level, 7, usePrev, 0, 360, "", ".");
  }
  // The label starts at the sum of both indents: with left 800 and first -360 that is 440 from the
  // text box.
  TParagraph* AddNumbered(std::u16string_view text, int style, int level, int left) {
    TParagraph* p = Add(text);
    p->SetAttr(WPAT_NumberStyle, style);
    p->SetAttr(WPAT_NumberLevel, level);
    p->SetAttr(WPAT_IndentLeft, left);
    p->SetAttr(WPAT_IndentFirst, -360);
    return p;
  }
};

TEST_F(NumberingPaintTest, OutlineLevelsShowTheEnclosingNumbersAndCountInDocumentOrder) {
  // Tall enough for all seven lines, each 1000 high in the fake font, to share one page.
  doc.Header().SetPageHeight(20000);
  const int one = OutlineStyle(1, false);
  const int two = OutlineStyle(2, true);
  const int three = OutlineStyle(3, true);
  AddNumbered(u"a", one, 1, 400);
  AddNumbered(u"b", two, 2, 800);
  AddNumbered(u"c", three, 3, 1200);
  AddNumbered(u"d", three, 3, 1200);
  AddNumbered(u"e", two, 2, 800);
  AddNumbered(u"f", one, 1, 400);
  AddNumbered(u"g", two, 2, 800);
  const std::vector<TTextCall> texts = TextCalls(Paint());
  std::vector<std::string> shown;
  for (const TTextCall& t : texts) shown.push_back(t.Text);
  // "d" and "e" continue the counts of their own levels (1.1.2, 1.2). "f" raises level one to 2,
  // which restarts level two, so "g" is 2.1 and not 2.3.
  const std::vector<std::string> expected = {"1.", "a", "1.1.", "b", "1.1.1.", "c", "1.1.2.", "d",
                                             "1.2.", "e", "2.", "f", "2.1.", "g"};
  EXPECT_EQ(expected, shown);
}

TEST_F(NumberingPaintTest, NumberHangsInTheIndentAndTheTextStartsAtTheLeftIndent) {
  const int style = doc.Props()->NumberStyles().FindOrAddNumberStyle(wp_1, "", 0, 0, false, 0, 360, "", ".");
  struct TCase {
    const char* Name;
    int Left;
    int First;
    int ExpectedTextOffset;  // from the label's start
  };
  // The fake font is 100 twips a character at this size: "1." is 200 wide.
  const TCase cases[] = {
      {"label fits in the hanging indent", 1000, -500, 500},
      {"label wider than the hanging indent: next default tab stop", 1000, -100, 1440 - 900},
      {"no hanging indent: next default tab stop", 0, 300, 720 - 300},
  };
  doc.Header().SetDefTabstop(720);
  TParagraph* p = Add(u"x");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // One paragraph serves all cases, so it is flagged for formatting again, and each case sets
    // both indents so that none carries over.
    p->Include(psMustReformat);
    p->SetAttr(WPAT_NumberStyle, style);
    p->SetAttr(WPAT_IndentLeft, c.Left);
    p->SetAttr(WPAT_IndentFirst, c.First);
    const std::vector<TTextCall> texts = TextCalls(Paint());
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("1.", texts[0].Text);
    EXPECT_EQ("x", texts[1].Text);
    EXPECT_EQ(c.ExpectedTextOffset, texts[1].X - texts[0].X);
  }
}

TEST_F(NumberingPaintTest, ParagraphsWithoutIndentsOfTheirOwnTakeTheirLevelsIndents) {
  doc.Header().SetPageHeight(20000);
  TWPRTFNumberStyleCollection& styles = doc.Props()->NumberStyles();
  const int outer = styles.FindOrAddNumberStyle(wp_1, "", 1, 8, false, 0, 360, "", ".");
  const int inner = styles.FindOrAddNumberStyle(wp_a, "", 2, 8, false, 0, 360, "", ")");
  styles.NumberStyleById(outer)->SetIndentLeft(720);
  styles.NumberStyleById(outer)->SetIndentFirst(-720);
  styles.NumberStyleById(inner)->SetIndentLeft(1440);
  styles.NumberStyleById(inner)->SetIndentFirst(-720);
  // Only the style is set here; with no indents on the paragraph, the label goes to 720 - 720 = 0
  // for outer and 1440 - 720 = 720 for inner.
  for (int style : {outer, inner}) {
    TParagraph* p = Add(u"x");
    p->SetAttr(WPAT_NumberStyle, style);
  }
  TParagraph* own = Add(u"x");  // its own indent wins
  own->SetAttr(WPAT_NumberStyle, inner);
  own->SetAttr(WPAT_IndentLeft, 2000);
  own->SetAttr(WPAT_IndentFirst, -500);
  const std::vector<TTextCall> texts = TextCalls(Paint());
  ASSERT_EQ(6u, texts.size());
  const int box = texts[0].X;  // the outer label stands at the text box's left edge
  EXPECT_EQ(0, texts[0].X - box);
  EXPECT_EQ(720, texts[1].X - box);
  EXPECT_EQ("a)", texts[2].Text);
  EXPECT_EQ(720, texts[2].X - box);
  EXPECT_EQ(1440, texts[3].X - box);
  EXPECT_EQ(1500, texts[4].X - box);
  EXPECT_EQ(2000, texts[5].X - box);
}

}  // namespace
}  // namespace zant::testing_support
