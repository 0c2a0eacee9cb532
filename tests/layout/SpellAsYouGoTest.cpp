// Spell-as-you-go with a recording hook: word cutting, marks, skipping, hyphens, replacement, objects,
// the word being typed, switching off, and the wave under misspelled words.
#include <gtest/gtest.h>

#include <algorithm>

#include "WPDocument.h"
#include "WPParagraph.h"
#include "WPRTEDefs.h"
#include "WPSpellAsYouGo.h"

namespace zant {
namespace {

struct TSpellFixture : ::testing::Test {
  TWPRTFDataCollection document;
  TWPSpellAsYouGo spell;
  std::vector<std::u16string> seen;
  std::u16string misspelled = u"chyba";

  void SetUp() override {
    spell.FirstHook = [this](TWPWordCheck& check) {
      seen.push_back(check.Word);
      if (check.Word == misspelled) check.Flags |= wpspMisspelled;
    };
  }
  TParagraph& Paragraph(std::u16string_view text) {
    TWPRTFDataBlock* body = document.CheckHasBody();
    TParagraph* p = body->FirstPar();
    p->SetText(text, 0);
    return *p;
  }
  static std::string Marks(const TParagraph& p, uint32_t mark) {
    std::string out;
    for (int i = 0; i < p.CharCount(); ++i) out += (p.CharAttr(i) & mark) ? '^' : '.';
    return out;
  }
};

TEST_F(TSpellFixture, WordsAreCutAtTheSeparatorTable) {
  TParagraph& p = Paragraph(u"don't e-mail x2y \u00FCber_alles a\u2019b \u201Eq\u201C 1,5");
  spell.SpellCheckParagraph(p, false);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"don", u"t", u"e", u"mail", u"x2y", u"\u00FCber_alles", u"a\u2019b",
                                                u"q", u"1", u"5"}));
}

TEST_F(TSpellFixture, MarksAndSkippingCheckedWords) {
  TParagraph& p = Paragraph(u"ok chyba ok");
  spell.SpellCheckParagraph(p, false);
  EXPECT_EQ(Marks(p, kCharSpellChecked), "^^.^^^^^.^^");
  EXPECT_EQ(Marks(p, kCharMisspelled), "...^^^^^...");
  seen.clear();
  spell.SpellCheckParagraph(p, false);
  EXPECT_TRUE(seen.empty());  // every word was checked already
  // Typing one letter into a word clears its marks (as editing does): only that word is checked again.
  p.ChangeCharMarks(4, 0, kCharSpellChecked | kCharMisspelled);
  spell.SpellCheckParagraph(p, false);
  EXPECT_EQ(seen, std::vector<std::u16string>{u"chyba"});
  // Without a hook nothing is checked and a pending bit stays.
  TWPSpellAsYouGo none;
  p.SetParStates(p.ParStates() | ParStateBit(psSpellCheckPending));
  none.ParagraphPainting(p);
  EXPECT_NE(p.ParStates() & ParStateBit(psSpellCheckPending), 0u);
}

TEST_F(TSpellFixture, HyphenPositionsSetAndClearTheHyphenMark) {
  spell.SecondHook = [](TWPWordCheck& check) {
    if (check.Word == u"abcdef") {
      check.Hyphens[0] = 3;
      check.Hyphens[1] = 5;
      check.Flags |= wpspHyphens;
    }
  };
  TParagraph& p = Paragraph(u"abcdef");
  p.ChangeCharMarks(1, kCharHyphenationPoint, 0);
  spell.SpellCheckParagraph(p, false);
  EXPECT_EQ(Marks(p, kCharHyphenationPoint), "..^.^.");
}

TEST_F(TSpellFixture, ReplacementOnlyWhenMeasuring) {
  spell.SecondHook = [](TWPWordCheck& check) {
    if (check.Word == u"teh") {
      check.Word = u"the";
      check.Flags |= wpspReplaced;
    }
  };
  TParagraph& p = Paragraph(u"teh end");
  spell.SpellCheckParagraph(p, true);  // painting: the text stays
  EXPECT_EQ(p.Text(), u"teh end");
  p.ChangeCharMarks(0, 0, kCharSpellChecked);
  spell.ParagraphMeasured(p);  // measuring in the default strategy: replaced
  EXPECT_EQ(p.Text(), u"the end");
  EXPECT_EQ(Marks(p, kCharSpellChecked), "^^^.^^^");
}

TEST_F(TSpellFixture, HyperlinkTextIsNeverMarked) {
  TParagraph& p = Paragraph(u"a ");
  auto opening = TWPTextObj::Create(wpobjHyperlink);
  opening->SetObjFlags(wpobjfPaired | wpobjfOpening);
  opening->SetPairId(7);
  auto closing = TWPTextObj::Create(wpobjHyperlink);
  closing->SetObjFlags(wpobjfPaired | wpobjfClosing);
  closing->SetPairId(7);
  p.InsertTextAt(2, u"chyba", 0);
  p.InsertObjectAt(7, std::move(closing), kObjCharClosing, 0);
  p.InsertObjectAt(2, std::move(opening), kObjCharOpening, 0);
  p.InsertTextAt(p.CharCount(), u" chyba", 0);
  for (int i = 3; i < 8; ++i) p.ChangeCharMarks(i, kCharMisspelled, 0);
  spell.SpellCheckParagraph(p, false);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"a", u"chyba"}));
  EXPECT_EQ(Marks(p, kCharMisspelled), "..........^^^^^");  // the link's old marks are gone too
}

TEST_F(TSpellFixture, TheWordBeingTypedWaitsForTheCaret) {
  TParagraph& p = Paragraph(u"ok chyba");
  spell.Typed(&p, 7);  // the caret stands before the last letter typed: the word ends at caret + 1
  spell.SpellCheckParagraph(p, false);
  EXPECT_EQ(seen, std::vector<std::u16string>{u"ok"});
  EXPECT_TRUE(spell.Deferred());
  spell.FlushDeferred();  // an arrow key moves the caret away
  EXPECT_EQ(seen.back(), u"chyba");
  EXPECT_EQ(Marks(p, kCharMisspelled), "...^^^^^");
  // A word marked misspelled is checked again at once while it is corrected.
  p.ChangeCharMarks(7, 0, kCharSpellChecked | kCharMisspelled);
  spell.Typed(&p, 7);
  seen.clear();
  spell.SpellCheckParagraph(p, false);
  EXPECT_EQ(seen, std::vector<std::u16string>{u"chyba"});
}

TEST_F(TSpellFixture, SwitchingOffRemovesCheckMarksAndKeepsHyphens) {
  TParagraph& p = Paragraph(u"chyba");
  spell.SpellCheckParagraph(p, false);
  p.ChangeCharMarks(2, kCharHyphenationPoint, 0);
  p.SetParStates(p.ParStates() | ParStateBit(psSpellCheckPending));
  TWPSpellAsYouGo::RemoveMarks(document);
  EXPECT_EQ(Marks(p, kCharSpellChecked | kCharMisspelled), ".....");
  EXPECT_EQ(Marks(p, kCharHyphenationPoint), "..^..");
  EXPECT_EQ(p.ParStates() & ParStateBit(psSpellCheckPending), 0u);
}

TEST_F(TSpellFixture, ParagraphsMarkedNotToCheckAreSkipped) {
  TParagraph& p = Paragraph(u"chyba");
  p.SetAttr(WPAT_ParFlags, kParFlagNoSpellCheck);
  spell.SpellCheckParagraph(p, false);
  EXPECT_TRUE(seen.empty());
}

// The whole document in slices: every word is seen once however small the slices, paragraphs removed
// between slices do not stop it, and a second run asks the hooks nothing.
TEST_F(TSpellFixture, WholeDocumentInSlices) {
  TWPRTFDataBlock* body = document.CheckHasBody();
  body->FirstPar()->SetText(u"chyba 0", 0);
  for (int n = 1; n < 40; ++n) body->AppendParagraph()->SetText(u"slovo " + std::u16string(1, u'a' + n % 26), 0);
  TWPRTFDataBlock* header = document.AddBlock(wpIsHeader, wpraOnAllPages, "");
  header->AppendParagraph()->SetText(u"hlava", 0);
  TWPSpellDocumentCheck check(spell, document);
  int steps = 0;
  bool marked = false;
  while (!check.Step(std::chrono::microseconds(0))) {
    marked = marked || check.MarksChanged();
    if (++steps == 10) TParagraph::Destroy(body->LastPar());  // an edit between two slices
    ASSERT_LT(steps, 100);
  }
  EXPECT_GT(steps, 5);  // a slice without time still checks a paragraph and goes on
  EXPECT_TRUE(marked);
  EXPECT_EQ(Marks(*body->FirstPar(), kCharMisspelled), "^^^^^..");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), u"slovo"), 38);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), u"hlava"), 1);
  seen.clear();
  check.Restart();
  EXPECT_TRUE(check.Step(std::chrono::seconds(1)));
  EXPECT_TRUE(seen.empty());
}

TEST(MisspellWave, ShownInTheKindOfBlockBeingEdited) {
  TWPRTFDataCollection document;
  TWPRTFDataBlock* body = document.CheckHasBody();
  TWPRTFDataBlock* header = document.AddBlock(wpIsHeader, wpraOnAllPages, "");
  TWPRTFDataBlock* footer = document.AddBlock(wpIsFooter, wpraOnAllPages, "");
  TWPRTFDataBlock* note = document.AddBlock(wpIsFootnote, wpraOnAllPages, "");
  struct TCase {
    const char* Name;
    TWPRTFDataBlock* Edited;
    std::vector<bool> Shown;  // body, header, footer, footnote
  };
  const TCase cases[] = {
      {"nothing edited", nullptr, {true, false, false, false}},
      {"body", body, {true, false, false, false}},
      {"header", header, {false, true, true, false}},
      {"footer", footer, {false, true, true, false}},
      {"footnote", note, {false, false, false, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<bool> shown;
    for (TWPRTFDataBlock* block : {body, header, footer, note}) shown.push_back(MisspellMarksShownIn(block, c.Edited));
    EXPECT_EQ(shown, c.Shown);
  }
}

TEST(MisspellWave, GeometryAt96DpiInBothStyles) {
  std::vector<TWPWavePoint> a = MisspellWave(10, 20, 100, 96, false);
  std::vector<std::pair<int, int>> got;
  for (auto p : a) got.emplace_back(p.X, p.Y);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{10, 102}, {12, 101}, {13, 100}, {14, 100}, {15, 100},
                                                    {16, 101}, {17, 102}, {18, 103}, {19, 104}}));
  std::vector<TWPWavePoint> b = MisspellWave(10, 16, 100, 96, true);
  got.clear();
  for (auto p : b) got.emplace_back(p.X, p.Y);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{10, 102}, {12, 101}, {13, 101}, {14, 102}, {15, 102}}));
  // At 192 dpi every step is two pixels.
  EXPECT_EQ(MisspellWave(0, 10, 0, 192, false)[1].X, 4);
}

}  // namespace
}  // namespace zant
