// The whole-document spelling check from the event loop: a long document is marked in slices while the loop
// goes on, the view repaints as marks arrive, and nothing runs while spell-as-you-go is off.
#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "WPRichText.h"
#include "WPSpellBackground.h"

namespace zant {
namespace {

struct TSpellBackground : ::testing::Test {
  std::unique_ptr<TWPRichText> editor;
  int checkedWords = 0;
  void SetUp() override {
    testing::TestApp();
    editor = std::make_unique<TWPRichText>();
    std::string text;
    for (int n = 0; n < 400; ++n) text += n % 50 == 7 ? "slovo chyba slovo\\par " : "slovo slovo slovo\\par ";
    ASSERT_TRUE(editor->Core().LoadFromString("{\\rtf1\\ansi " + text + "}", true, "RTF"));
    TWPSpellAsYouGo& spell = editor->Core().SpellAsYouGo();
    spell.Strategie = wpspCheckInInitAndPaint;
    spell.FirstHook = [this](TWPWordCheck& check) {
      ++checkedWords;
      if (check.Word == u"chyba") check.Flags |= wpspMisspelled;
    };
  }
  int Misspelled() {
    int count = 0;
    for (TParagraph* p = editor->Document().Body()->FirstPar(); p != nullptr; p = p->NextInDocument())
      count += p->CharCount() > 6 && (p->CharAttr(6) & kCharMisspelled) != 0 ? 1 : 0;
    return count;
  }
};

TEST_F(TSpellBackground, MarksTheWholeDocumentFromTheEventLoop) {
  editor->Core().SetSpellAsYouGo(true);
  auto* background = new TWPSpellBackground(*editor);
  background->Restart();
  EXPECT_TRUE(background->Running());
  EXPECT_EQ(checkedWords, 0);  // nothing before the loop turns
  QElapsedTimer waited;
  waited.start();
  while (background->Running() && waited.elapsed() < 10000) QCoreApplication::processEvents();
  EXPECT_FALSE(background->Running());
  EXPECT_EQ(Misspelled(), 8);
  EXPECT_EQ(checkedWords, 1200);
  // A change starts it again once typing rests; the words already checked are not asked again.
  editor->InsertText(QStringLiteral("x"));
  QCoreApplication::processEvents();
  EXPECT_FALSE(background->Running());
  while (!background->Running() && waited.elapsed() < 10000) QCoreApplication::processEvents();
  while (background->Running() && waited.elapsed() < 10000) QCoreApplication::processEvents();
  EXPECT_FALSE(background->Running());
  EXPECT_LT(checkedWords, 1205);
}

TEST_F(TSpellBackground, NothingRunsWhileSpellAsYouGoIsOff) {
  auto* background = new TWPSpellBackground(*editor);
  background->Restart();
  EXPECT_FALSE(background->Running());
  QCoreApplication::processEvents();
  EXPECT_EQ(checkedWords, 0);
}

}  // namespace
}  // namespace zant
