// Spelling: the Hunspell service with the system's Czech dictionary, the word walk and the dialog.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtTestApp.h"

#include "JvSpellCheckerForm.h"
#include "SpellSession.h"
#include "WPSpellHunspell.h"
#include "WPDocument.h"
#include "WPParagraph.h"
#include "WPRTEDefs.h"

namespace zant {
namespace {

QApplication& App() { return testing::TestApp(); }

bool CzechInstalled() { return QFile::exists("/usr/share/hunspell/cs_CZ.dic"); }

std::u16string U(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

TEST(SpellWords, CuttingAndIgnoreRules) {
  auto words = SpellCutWords(u"\u201EAhoj,\u201C \u0159ekl (http://x.cz/a) &amp; <b> konec.");
  std::vector<std::u16string> texts;
  std::u16string text = u"\u201EAhoj,\u201C \u0159ekl (http://x.cz/a) &amp; <b> konec.";
  for (auto [start, length] : words) texts.push_back(text.substr(start, length));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Ahoj", u"\u0159ekl", u"http://x.cz/a", u"&amp;", u"<b>", u"konec"}));

  const struct { const char* word; TSpellIgnoreRules rules; bool ignored; } cases[] = {
      {"kůň", {}, true},  // three characters or fewer
      {"ABCD", {}, false}, {"ABCD", {true, false, false, false}, true},
      {"Win98", {}, false}, {"Win98", {false, true, false, false}, true}, {"100%", {false, true, false, false}, true},
      {"http://x", {false, false, true, false}, true}, {"C:\\dir", {false, false, true, false}, true},
      {"<html>", {false, false, false, true}, true}, {"&nbsp;", {false, false, false, true}, true},
      {"slovo", {true, true, true, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(SpellCanIgnore(U(c.word), c.rules), c.ignored);
  }
}

TEST(Hunspell, CzechSentenceAndUserList) {
  if (!CzechInstalled()) GTEST_SKIP() << "no Czech Hunspell dictionary installed";
  QTemporaryDir folder;
  std::string userList = (folder.path() + "/ZANTEditor.dic").toStdString();
  {
    TWPHunspellChecker checker;
    ASSERT_GE(checker.LoadDictionaries(), 1);
    checker.LoadUserWordList(userList);
    TSpellSession session([&](std::u16string_view w) { return checker.Check(w); });
    session.Start({U("Příliš žluťoučký kůň úpěl ďábelské ódy.")});
    EXPECT_FALSE(session.NextUnknown().has_value());
    session.Start({U("Prilis zlutoucky kun upel dabelske ody.")});
    int unknown = 0;
    while (session.NextUnknown()) ++unknown;
    EXPECT_EQ(unknown, 4);  // "kun" and "ody" are too short to be checked
    EXPECT_FALSE(checker.Check(u"Zantovina"));
    EXPECT_FALSE(checker.Suggest(U("zlutoucky")).empty());
    EXPECT_EQ(checker.Suggest(U("zlutoucky"))[0], U("žluťoučký"));
    EXPECT_TRUE(checker.AddToUserWordList(u"Zantovina"));
  }
  // A word added to the user's list is known after a restart.
  TWPHunspellChecker again;
  again.LoadDictionaries();
  again.LoadUserWordList(userList);
  EXPECT_TRUE(again.Check(u"Zantovina"));
}

TEST(Hunspell, CzechHyphenationPoints) {
  TWPHunspellChecker checker;
  if (!checker.LoadHyphenation()) GTEST_SKIP() << "no Czech hyphenation patterns installed";
  // The points the system's Czech patterns give (they are cautious around long vowels and soft consonants).
  std::u16string word = U("nejneobhospodařovávatelnějšími");
  std::vector<int> positions = checker.HyphenPositions(word);
  std::u16string marked;
  size_t next = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    if (next < positions.size() && positions[next] == static_cast<int>(i) + 1) {
      marked += u'-';
      ++next;
    }
    marked += word[i];
  }
  EXPECT_EQ(QString::fromStdU16String(marked).toStdString(), "nejne-ob-hos-po-da-řováva-telnější-mi");
  EXPECT_EQ(checker.HyphenPositions(U("Kůň")).size(), 0u);
}

// The main window's side of a check: the document as paragraphs, selections and replacements recorded.
struct TFakeSpellHost : ISpellHost {
  std::vector<std::u16string> document;
  std::vector<std::u16string> selected;
  void SelectWord(const TSpellWord& w) override { selected.push_back(w.word); }
  bool ReplaceWord(const TSpellWord& w, const std::u16string& replacement) override {
    std::u16string& p = document[w.paragraph];
    if (p.compare(w.position, w.length, w.word) != 0) return false;
    p.replace(w.position, w.length, replacement);
    return true;
  }
};

TEST(SpellDialog, WalksReplacesIgnoresAndEnds) {
  if (!CzechInstalled()) GTEST_SKIP() << "no Czech Hunspell dictionary installed";
  App();
  QTemporaryDir folder;
  TWPHunspellChecker checker;
  checker.LoadDictionaries();
  checker.LoadUserWordList((folder.path() + "/ZANTEditor.dic").toStdString());
  QStringList messages;
  TfrmSpellChecker dialog(checker, [&](const QString& m) { messages << m; });
  TFakeSpellHost host;
  host.document = {U("Dobrý den, zlutoucky pes Xyzzyk běží."), U("Xyzzyk spí, Qwertzu taky, zlutoucky.")};
  dialog.StartCheck(host, host.document);
  ASSERT_EQ(dialog.BadWord()->text(), "zlutoucky");
  EXPECT_EQ(dialog.NewWord()->text(), QString::fromUtf8("žluťoučký"));
  dialog.Change();
  ASSERT_EQ(dialog.BadWord()->text(), "Xyzzyk");
  dialog.IgnoreAll();  // also the second Xyzzyk
  ASSERT_EQ(dialog.BadWord()->text(), "Qwertzu");
  dialog.Add();
  EXPECT_TRUE(checker.IsUserWord(u"Qwertzu"));
  ASSERT_EQ(dialog.BadWord()->text(), "zlutoucky");
  dialog.NewWord()->setText("Zlutoucky");  // differs only in case: no change
  EXPECT_FALSE(dialog.ChangeButton()->isEnabled());
  dialog.IgnoreOnce();
  EXPECT_EQ(messages, QStringList{QString::fromUtf8("Kontrola provopisu byla úspěštně dokončena!")});
  EXPECT_EQ(host.document[0], U("Dobrý den, žluťoučký pes Xyzzyk běží."));
  EXPECT_EQ(host.document[1], U("Xyzzyk spí, Qwertzu taky, zlutoucky."));
  EXPECT_EQ(host.selected.size(), 4u);

  // A document without unknown words ends at once, without the exclamation mark.
  QApplication::processEvents();
  messages.clear();
  TFakeSpellHost clean;
  clean.document = {U("Kůň a pes.")};
  dialog.StartCheck(clean, clean.document);
  EXPECT_EQ(messages, QStringList{QString::fromUtf8("Kontrola provopisu byla úspěštně dokončena")});
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

TEST(Hunspell, HookMarksCzechWords) {
  if (!CzechInstalled()) GTEST_SKIP() << "no Czech Hunspell dictionary installed";
  TWPHunspellChecker checker;
  checker.LoadDictionaries();
  checker.LoadHyphenation();
  TWPSpellAsYouGo spell;
  spell.FirstHook = MakeHunspellHook(checker);
  TWPRTFDataCollection document;
  TParagraph* good = document.CheckHasBody()->FirstPar();
  good->SetText(U("Příliš žluťoučký kůň úpěl ďábelské ódy"), 0);
  spell.SpellCheckParagraph(*good, false);
  int marked = 0;
  for (int i = 0; i < good->CharCount(); ++i) marked += (good->CharAttr(i) & kCharMisspelled) ? 1 : 0;
  EXPECT_EQ(marked, 0);
  good->SetText(U("Prilis zlutoucky kun"), 0);
  spell.SpellCheckParagraph(*good, false);
  int words = 0;
  for (int i = 0; i < good->CharCount(); ++i)
    if ((good->CharAttr(i) & kCharMisspelled) && (i == 0 || !(good->CharAttr(i - 1) & kCharMisspelled))) ++words;
  // "kun" is a Czech word too (the genitive plural of "kuna"), so only two words are marked.
  EXPECT_EQ(words, 2);
}

// The patterns' points reach line breaking, never the text: a hyphen mark in the text is an optional hyphen
// the writers save as the author's.
TEST(Hunspell, HyphenationPointsStayOutOfTheText) {
  TWPHunspellChecker checker;
  checker.LoadDictionaries();
  if (!checker.LoadHyphenation()) GTEST_SKIP() << "no Czech hyphenation patterns installed";
  TWPSpellAsYouGo spell;
  spell.FirstHook = MakeHunspellHook(checker);
  TWPRTFDataCollection document;
  TParagraph* p = document.CheckHasBody()->FirstPar();
  p->SetText(U("obhospodařovávat, nejneobhospodařovávatelnějšími."), 0);
  spell.SpellCheckParagraph(*p, false);
  for (int i = 0; i < p->CharCount(); ++i) EXPECT_EQ(p->CharAttr(i) & kCharHyphenationPoint, 0u) << i;
  // Cuts after that many characters of the word, its punctuation left out.
  const auto hyphenation = MakeHunspellHyphenation(checker);
  const std::vector<int> cuts = hyphenation(nullptr, *p, 18, 31);
  std::vector<int> expected;
  for (int place : checker.HyphenPositions(U("nejneobhospodařovávatelnějšími"))) expected.push_back(place - 1);
  EXPECT_EQ(cuts, expected);
  EXPECT_FALSE(cuts.empty());
  EXPECT_TRUE(hyphenation(nullptr, *p, 40, 100).empty());  // a range past the paragraph's end
}

}  // namespace
}  // namespace zant
