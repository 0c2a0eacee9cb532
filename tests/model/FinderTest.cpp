// Search and replace: wildcards, whole words, Unicode case folding, backward search, attribute filter.
#include <gtest/gtest.h>

#include "EditSupport.h"
#include "WPAttrInterfaces.h"
#include "WPCaseFold.h"
#include "WPTextFinder.h"

namespace zant {
namespace {

using testing::A;
using testing::BodyText;
using testing::SetBody;
using testing::TextPar;

// Index of the record that says "bold" and nothing else. Equal records share one index, so the
// tests can compare a character's index directly with this result.
uint32_t BoldIndex(TWPRTFDataCollection& doc) {
  CharAttrRecord record;
  record.Set(WPAT_CharStyleMask, StyleBit(afsBold));
  record.Set(WPAT_CharStyleON, StyleBit(afsBold));
  return doc.Props()->AttrCache().FindOrAddCharAttr(record);
}

TEST(Finder, FindsForwardAndReportsTheRange) {
  TWPRTFDataCollection doc;
  SetBody(doc, "xaby|ab");
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  ASSERT_TRUE(finder.Next(u"ab"));
  EXPECT_EQ(finder.FoundStart(), (TWPPosition{TextPar(doc, 0), 1}));
  EXPECT_EQ(finder.FoundEnd(), (TWPPosition{TextPar(doc, 0), 3}));
  // Found positions count through the whole document, with one position for each paragraph mark.
  // The second match is at 4 + 1 = 5, although its index in the paragraph is 0.
  EXPECT_EQ(finder.FoundPos(), 1);
  EXPECT_EQ(finder.FoundLength(), 2);
  EXPECT_EQ(finder.FoundText(), "ab");
  ASSERT_TRUE(finder.Next());
  EXPECT_EQ(finder.FoundPos(), 5);
  EXPECT_FALSE(finder.Next());
  EXPECT_FALSE(finder.Found());
  finder.ToStart();
  finder.Next(u"ab");
  finder.SelectFound();
  EXPECT_EQ(doc.Cursor().SelectionAsText(), "ab");
  // Selecting the found text puts the cursor at its start and not behind it.
  EXPECT_EQ(doc.Cursor().ActivePos(), 1);
}

TEST(Finder, MatchesNeverSpanParagraphsAndEmptyTextFindsNothing) {
  TWPRTFDataCollection doc;
  SetBody(doc, "xa|by");
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  EXPECT_FALSE(finder.Next(u"ab"));
  finder.ToStart();
  finder.SetSearchText(u"");
  EXPECT_FALSE(finder.Next());
  // An empty search text would match at every position, so it has to count as not found; a
  // replacement would otherwise find no end.
  EXPECT_EQ(finder.ReplaceAll(u"", u"zz"), 0);
  EXPECT_EQ(BodyText(doc), "xa|by");
}

struct TWildcardCase {
  const char* name;
  const char* text;
  const char* pattern;
  bool stopsAtWordEnd;
  bool stopsAtAttrChange;
  const char* expected;  // nullptr: not found
};

// In every text the characters 2 and 3 are bold, so an attribute change lies between 1 and 2. It
// limits only what a wildcard absorbs: "b*c" still matches "bc", since the "c" is matched as a
// literal, while "a*d" fails because the wildcard would have to take the bold "c".
TEST(Finder, Wildcards) {
  const TWildcardCase cases[] = {
      {"trailing wildcard stops at the word end", "abc def", "a*", true, false, "abc"},
      {"trailing wildcard runs to the paragraph end", "abc def", "a*", false, false, "abc def"},
      {"wildcard inside", "xabxxcd", "ab*cd", false, false, "abxxcd"},
      {"wildcard may absorb nothing", "abcd", "ab*cd", false, false, "abcd"},
      {"wildcard may not cross a word end", "abc def", "a*f", true, false, nullptr},
      {"wildcard crosses blanks otherwise", "abc def", "a*f", false, false, "abc def"},
      {"the search goes on after a refused start", "a b acf", "a*f", true, false, "acf"},
      {"trailing wildcard stops at an attribute change", "abcd", "a*", false, true, "ab"},
      {"two wildcards", "one two three", "o*t*e", false, false, "one two thre"},
      {"a wildcard inside may not take an attribute change", "abcd", "a*d", false, true, nullptr},
      {"a wildcard takes nothing before an attribute change", "abcd", "b*c", false, true, "bc"},
      {"a wildcard inside the bold run", "abcd", "c*d", false, true, "cd"},
  };
  for (const TWildcardCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    SetBody(doc, c.text);
    TextPar(doc, 0)->SetCharAttrIndex(2, BoldIndex(doc));
    TextPar(doc, 0)->SetCharAttrIndex(3, BoldIndex(doc));
    TWPTextFinder& finder = doc.Cursor().Finder();
    finder.ToStart();
    finder.WildcardStopsAtWordEnd = c.stopsAtWordEnd;
    finder.WildcardStopsAtAttrChange = c.stopsAtAttrChange;
    const bool found = finder.Next(testing::U(c.pattern));
    EXPECT_EQ(found, c.expected != nullptr);
    if (found && c.expected != nullptr) {
      EXPECT_EQ(finder.FoundText(), c.expected);
    }
  }
}

// What a backtracking matcher gives: the first start and, for it, the end with the shortest inner
// wildcards and the longest final one. Word separators here are only blanks.
int ReferenceEnd(const std::u16string& text, int index, const std::u16string& pattern, size_t q, bool stopAtBlank) {
  const int count = static_cast<int>(text.size());
  // The whole pattern is used up, so the match ends here. This also makes an empty match a
  // success, as its end is its start and not -1.
  if (q == pattern.size()) return index;
  if (pattern[q] != u'*') {
    return index < count && text[static_cast<size_t>(index)] == pattern[q]
               ? ReferenceEnd(text, index + 1, pattern, q + 1, stopAtBlank)
               : -1;
  }
  auto absorbs = [&](int i) { return !(stopAtBlank && text[static_cast<size_t>(i)] == u' '); };
  // A wildcard at the end of the pattern takes as much as it may and needs no retry, since nothing
  // has to match after it.
  if (q + 1 == pattern.size()) {
    while (index < count && absorbs(index)) ++index;
    return index;
  }
  // An inner wildcard tries to absorb nothing first and then one character more each time, so the
  // first success is the shortest. For "ab*cd" in "abxxcd" it tries 2 and 3 and succeeds at 4,
  // giving the end 6.
  for (int j = index; j <= count; ++j) {
    const int end = ReferenceEnd(text, j, pattern, q + 1, stopAtBlank);
    if (end >= 0) return end;
    // Checked only after the rest was tried at j: a character that can't be absorbed may still
    // match the next literal.
    if (j == count || !absorbs(j)) break;
  }
  return -1;
}

// Compares the finder with the reference matcher on 3000 generated cases. The texts have up to 11
// characters and the patterns 1 to 6, from so small an alphabet that partial matches and repeated
// wildcards are common.
TEST(Finder, WildcardsMatchAsBacktrackingWouldOnEveryShortText) {
  uint32_t seed = 12345;
  auto random = [&](uint32_t n) {
    // The fixed seed makes each run generate the same cases. Unsigned overflow wraps by
    // definition, and the upper bits are used because the low bits of such a generator repeat
    // after a short period.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    for (uint32_t k = random(12); k > 0; --k) text.push_back(u"ab "[random(3)]);
    std::u16string pattern;
    for (uint32_t k = 1 + random(6); k > 0; --k) pattern.push_back(u"ab*"[random(3)]);
    const bool stopAtBlank = random(2) == 1;
    SCOPED_TRACE("text '" + testing::A(text) + "' pattern '" + testing::A(pattern) + "'");
    int start = -1;
    int end = -1;
    // The start may also be the position behind the last character: "*" in an empty text matches
    // from 0 to 0. The loop ends at the first start that has a match, which is the one the finder
    // must report.
    for (int i = 0; i <= static_cast<int>(text.size()) && end < 0; ++i) {
      end = ReferenceEnd(text, i, pattern, 0, stopAtBlank);
      start = i;
    }
    TWPRTFDataCollection doc;
    SetBody(doc, "x");
    TextPar(doc, 0)->SetText(text, 0);
    TWPTextFinder& finder = doc.Cursor().Finder();
    finder.ToStart();
    finder.WildcardStopsAtWordEnd = stopAtBlank;
    ASSERT_EQ(finder.Next(pattern), end >= 0);
    if (end < 0) continue;
    EXPECT_EQ(finder.FoundStart().Index, start);
    EXPECT_EQ(finder.FoundEnd().Index, end);
  }
}

// A matcher that retries every split among the five wildcards would need a number of steps that
// grows with a high power of the length. No time is measured; such a matcher would simply not
// finish in reasonable time.
TEST(Finder, ManyWildcardsInALongParagraphFinishQuickly) {
  TWPRTFDataCollection doc;
  SetBody(doc, "x");
  TextPar(doc, 0)->SetText(std::u16string(20000, u'a'), 0);
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  EXPECT_FALSE(finder.Next(u"a*a*a*a*a*b"));
  TextPar(doc, 0)->SetText(std::u16string(20000, u'a') + u"b", 0);
  finder.ToStart();
  ASSERT_TRUE(finder.Next(u"a*a*a*a*a*b"));
  EXPECT_EQ(finder.FoundStart().Index, 0);
  EXPECT_EQ(finder.FoundEnd().Index, 20001);
}

TEST(Finder, WildcardStopsAtAnObjectWithTheAttributeStop) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abcdef");
  TextPar(doc, 0)->CreateObjectAt(3, wpobjBookmark, false, false);
  // Copied after the object was inserted, so the length includes the object's own character and is
  // 7.
  const std::u16string text(TextPar(doc, 0)->Text());
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  ASSERT_TRUE(finder.Next(u"a*"));
  EXPECT_EQ(finder.FoundEnd().Index, static_cast<int>(text.size()));
  finder.ToStart();
  finder.WildcardStopsAtAttrChange = true;
  ASSERT_TRUE(finder.Next(u"a*"));
  EXPECT_EQ(finder.FoundEnd().Index, 3);
  finder.ToStart();
  // The attribute stop is still on after ToStart. Without it the wildcard could pass the object,
  // as in the first search, and reach the "f".
  EXPECT_FALSE(finder.Next(u"a*f"));
}

TEST(Finder, FoundTextIsUtf8AndMultiParagraphReplaceTakesTheFoundAttributes) {
  TWPRTFDataCollection doc;
  SetBody(doc, "x|y");
  TextPar(doc, 0)->SetText(u"x\u010D\u20AC", 0);
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  ASSERT_TRUE(finder.Next(u"\u010D\u20AC"));
  EXPECT_EQ(finder.FoundText(), "\xC4\x8D\xE2\x82\xAC");

  // "xab|cdy" with "ab" and "cd" bold, "a" italic too: the replacement of "ab|cd" is bold only.
  SetBody(doc, "xab|cdy");
  // A copy of the cached record. The italic bit is added to the copy and gets its own index, so
  // the characters that use the bold record are not affected.
  CharAttrRecord boldItalic = doc.Props()->AttrCache().GetCharAttr(BoldIndex(doc));
  boldItalic.Set(WPAT_CharStyleMask, StyleBit(afsBold) | StyleBit(afsItalic));
  boldItalic.Set(WPAT_CharStyleON, StyleBit(afsBold) | StyleBit(afsItalic));
  const uint32_t boldItalicIndex = doc.Props()->AttrCache().FindOrAddCharAttr(boldItalic);
  TextPar(doc, 0)->SetCharAttrIndex(1, boldItalicIndex);
  TextPar(doc, 0)->SetCharAttrIndex(2, BoldIndex(doc));
  TextPar(doc, 1)->SetCharAttrIndex(0, BoldIndex(doc));
  TextPar(doc, 1)->SetCharAttrIndex(1, BoldIndex(doc));
  finder.ToStart();
  ASSERT_TRUE(finder.Next(u"d"));
  // Moves only the start of the found range. It began at "d" and now reaches from "a" at 1 across
  // the paragraph mark to behind "d", so the replacement also joins the two paragraphs.
  finder.SetFoundPos(1);
  ASSERT_TRUE(finder.Replace(u"Z"));
  EXPECT_EQ(BodyText(doc), "xZy");
  const CharAttrRecord& result = doc.Props()->AttrCache().GetCharAttr(TextPar(doc, 0)->CharAttr(1) & kCharAttrIndexMask);
  EXPECT_EQ(result.Value(WPAT_CharStyleON) & StyleBit(afsBold), StyleBit(afsBold));
  // Bold is shared by the whole range and is kept; italic belongs to the "a" alone and is dropped.
  EXPECT_EQ(result.Value(WPAT_CharStyleON) & StyleBit(afsItalic), 0);
}

TEST(Finder, WholeWords) {
  TWPRTFDataCollection doc;
  SetBody(doc, "abc|x ab c");
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  finder.WholeWord = true;
  ASSERT_TRUE(finder.Next(u"ab"));
  // The "ab" in "abc" is skipped because a letter follows it, and the search goes on into the next
  // paragraph.
  EXPECT_EQ(finder.FoundStart(), (TWPPosition{TextPar(doc, 1), 2}));
  // Punctuation separates words too.
  SetBody(doc, "(ab), ab_c");
  finder.ToStart();
  finder.WholeWord = true;
  ASSERT_TRUE(finder.Next(u"ab"));
  EXPECT_EQ(finder.FoundPos(), 1);
  // The underscore counts as part of a word, so "ab_c" is one word and gives no second match.
  EXPECT_FALSE(finder.Next());
}

TEST(Finder, CaseFoldingIsUnicode) {
  struct TCase {
    std::u16string text;
    std::u16string pattern;
  };
  const TCase cases[] = {
      {u"ŽLUŤOUČKÝ KŮŇ", u"žluťoučký kůň"},
      {u"\u010C", u"\u010D"},                    // C and c with caron
      {u"ΣΟΦΊΑ", u"σοφία"},                      // Greek with tonos
      {u"МОСКВА", u"москва"},                    // Cyrillic
      {u"ŁÓDŹ", u"łódź"},
      {u"ǄEMAL", u"ǆemal"},
      {u"ＡＢＣ", u"ａｂｃ"},                    // full width
  };
  for (const TCase& c : cases) {
    TWPRTFDataCollection doc;
    SetBody(doc, "x");
    TextPar(doc, 0)->SetText(c.text, 0);
    TWPTextFinder& finder = doc.Cursor().Finder();
    finder.ToStart();
    EXPECT_TRUE(finder.Next(c.pattern)) << A(c.pattern);
    finder.ToStart();
    finder.CaseSensitive = true;
    EXPECT_FALSE(finder.Next(c.pattern));
  }
  // Folding maps one character to one character, so the sharp s stays as it is and does not become
  // "ss"; positions in the folded and the original text stay the same.
  EXPECT_EQ(FoldCase(u'ß'), u'ß');
  EXPECT_EQ(FoldCase(u'\u0178'), u'\u00FF');
  // The final sigma and the capital sigma must fold to the same character, or a word ending in
  // sigma would not be found by its capital form.
  EXPECT_EQ(FoldCase(u'\u03C2'), FoldCase(u'\u03A3'));
}

TEST(Finder, BackwardSearch) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab x ab|y ab");
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToEnd();
  // The search for "AB" finds "ab" because case is ignored unless CaseSensitive is set. Repeated
  // calls without a text go on from the last match towards the start of the document.
  ASSERT_TRUE(finder.Prev(u"AB"));
  EXPECT_EQ(finder.FoundStart(), (TWPPosition{TextPar(doc, 1), 2}));
  ASSERT_TRUE(finder.Prev());
  EXPECT_EQ(finder.FoundStart(), (TWPPosition{TextPar(doc, 0), 5}));
  ASSERT_TRUE(finder.Prev());
  EXPECT_EQ(finder.FoundPos(), 0);
  EXPECT_FALSE(finder.Prev());
  EXPECT_TRUE(finder.Backward());
}

TEST(Finder, AttributeFilter) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab ab ab");
  TParagraph* p = TextPar(doc, 0);
  p->SetCharAttrIndex(3, BoldIndex(doc));
  p->SetCharAttrIndex(4, BoldIndex(doc));
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  // The filter is a condition on top of the text: the "ab" at 0 and the one at 6 match as text but
  // are not bold, so only the one at 3 is reported.
  finder.AttrFilter().Set(WPAT_CharStyleON, StyleBit(afsBold));
  ASSERT_TRUE(finder.Next(u"ab"));
  EXPECT_EQ(finder.FoundPos(), 3);
  EXPECT_FALSE(finder.Next());
  EXPECT_TRUE(finder.FoundAttr().FoundRecord().Has(WPAT_CharStyleON));
  finder.ToStart();  // clears the filter
  ASSERT_TRUE(finder.Next(u"ab"));
  EXPECT_EQ(finder.FoundPos(), 0);
}

TEST(Finder, ReplaceKeepsTheFormattingAndContinuesAfterTheInsertedText) {
  TWPRTFDataCollection doc;
  SetBody(doc, "aaa|xa");
  TextPar(doc, 1)->SetCharAttrIndex(1, BoldIndex(doc));
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  EXPECT_EQ(finder.ReplaceAll(u"a", u"bb"), 4);
  EXPECT_EQ(BodyText(doc), "bbbbbb|xbb");
  // Both inserted characters take the attributes of the bold "a" they replace, and the "x" in
  // front keeps its own.
  EXPECT_EQ(TextPar(doc, 1)->CharAttr(2), BoldIndex(doc));
  EXPECT_EQ(TextPar(doc, 1)->CharAttr(0), 0u);
  EXPECT_FALSE(finder.Found());
}

// Only replacements that were made are counted. A refused match is left alone and the search
// continues behind it, and one protected character, such as the "b" at 7, is enough to keep its
// whole match.
TEST(Finder, ReplaceAllCountsOnlyUnprotectedMatches) {
  struct TCase {
    const char* name;
    std::vector<int> protectedChars;
    int expectedCount;
    const char* expectedText;
  };
  const TCase cases[] = {
      {"nothing protected", {}, 3, "X-X-X"},
      {"middle match protected", {3}, 2, "X-ab-X"},
      {"one character of a match protected", {7}, 2, "X-X-ab"},
      {"all protected", {0, 3, 6}, 0, "ab-ab-ab"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    SetBody(doc, "ab-ab-ab");
    CharAttrRecord record;
    record.Set(WPAT_CharStyleMask, StyleBit(afsProtected));
    record.Set(WPAT_CharStyleON, StyleBit(afsProtected));
    const uint32_t index = doc.Props()->AttrCache().FindOrAddCharAttr(record);
    for (int i : c.protectedChars) TextPar(doc, 0)->SetCharAttrIndex(i, index);
    doc.Cursor().ProtectProps() = ProtectBit(ppProtected);
    TWPTextFinder& finder = doc.Cursor().Finder();
    finder.ToStart();
    EXPECT_EQ(finder.ReplaceAll(u"ab", u"X"), c.expectedCount);
    EXPECT_EQ(BodyText(doc), c.expectedText);
  }
}

TEST(Finder, ReplacingAMultiParagraphRange) {
  TWPRTFDataCollection doc;
  SetBody(doc, "one two|three four");
  TWPTextFinder& finder = doc.Cursor().Finder();
  // Places the search by hand at the start of "two", and the next forward search still finds the
  // word there. The null paragraph means that no end limit applies.
  finder.SetFoundPos(4);
  finder.SetEndLimit(nullptr, 0);
  finder.SetFoundRange(4);
  ASSERT_TRUE(finder.Next(u"two"));
  EXPECT_TRUE(finder.Replace(u"2"));
  EXPECT_EQ(BodyText(doc), "one 2|three four");
  // An end limit stops a forward search.
  finder.ToStart();
  // The limit lies in the middle of "three", so "four", which starts at 6 in the same paragraph,
  // is out of reach.
  finder.SetEndLimit(TextPar(doc, 1), 3);
  EXPECT_FALSE(finder.Next(u"four"));
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

// The selection covers "x" while the found range is 1 to 3. The attribute command has to work on
// the found range and leave the user's selection with the same ends as before.
TEST(Finder, FoundTextAttributesChangeTheFoundTextAndKeepTheSelection) {
  TWPRTFDataCollection doc;
  SetBody(doc, "xaby|ab");
  TParagraph* first = TextPar(doc, 0);
  doc.Cursor().SetSelection(first, 0, 1, first);  // "x"
  TWPTextFinder& finder = doc.Cursor().Finder();
  finder.ToStart();
  ASSERT_TRUE(finder.Next(u"ab"));
  finder.FoundAttr().StyleOn(afsBold);
  // The found characters had no attributes of their own, so switching bold on must lead to exactly
  // the bold-only record and its index.
  const uint32_t bold = BoldIndex(doc);
  EXPECT_EQ(first->CharAttr(0) & kCharAttrIndexMask, 0u);
  EXPECT_EQ(first->CharAttr(1) & kCharAttrIndexMask, bold);
  EXPECT_EQ(first->CharAttr(2) & kCharAttrIndexMask, bold);
  EXPECT_EQ(first->CharAttr(3) & kCharAttrIndexMask, 0u);
  EXPECT_EQ(doc.Cursor().SelStart(), (TWPPosition{first, 0}));
  EXPECT_EQ(doc.Cursor().SelEnd(), (TWPPosition{first, 1}));
}

}  // namespace
}  // namespace zant
