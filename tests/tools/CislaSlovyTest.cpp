// Numbers in Czech words: the exact results and the edit's input rules.
#include "CislaSlovy.h"

#include <gtest/gtest.h>

namespace zant {
namespace {

TEST(NumberWords, ExactResults) {
  const struct { long long number; const char* words; } cases[] = {
      {0, ""}, {-5, ""}, {1, "jedna"}, {2, "dvě"}, {3, "tři"}, {4, "čtyři"}, {5, "pět"}, {11, "jedenáct"},
      {19, "devatenáct"}, {20, "dvacet"}, {21, "dvacetjedna"}, {100, "jednosto"}, {123, "jednostodvacettři"},
      {200, "dvěstě"}, {300, "třista"}, {400, "čtyřista"}, {500, "pětset"}, {1000, "jedentisíc"},
      {2000, "dvatisíce"}, {3000, "třitisíce"}, {4000, "čtyřitisíce"}, {5000, "pěttisíc"},
      {10500, "desettisícpětset"}, {15000, "patnácttisíc"}, {21000, "dvacetjedentisíc"},
      {22000, "dvacetdvatisíce"}, {40000, "čtyřicettisíc"}, {99999, "devadesátdevěttisícdevětsetdevadesátdevět"},
      {100000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(NumberInCzechWords(c.number), c.words);
  }
}

TEST(NumberWords, EditText) {
  EXPECT_EQ(NumberWordsForEdit("007").words, "sedm");
  EXPECT_EQ(NumberWordsForEdit("0").words, "");
  EXPECT_EQ(NumberWordsForEdit("").words, "");
  EXPECT_FALSE(NumberWordsForEdit("").clearEdit);
  EXPECT_EQ(NumberWordsForEdit("12a").words, "");
  // A sixth digit after 99999 empties the edit and the words.
  auto six = NumberWordsForEdit("999999");
  EXPECT_TRUE(six.clearEdit);
  EXPECT_EQ(six.words, "");
}

TEST(NumberWords, OnlyDigitsAndBackspaceAreTyped) {
  for (char16_t c : std::u16string(u"0123456789\b")) EXPECT_TRUE(NumberEditAccepts(c));
  for (char16_t c : std::u16string(u"a-+ ,.č")) EXPECT_FALSE(NumberEditAccepts(c));
}

}  // namespace
}  // namespace zant
