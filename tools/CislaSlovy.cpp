// Czech number words: the group-word rule for units, hundreds and thousands, then the conversion.
#include "CislaSlovy.h"

#include <array>
#include <charconv>

namespace zant {

namespace {

// Spells numbers from 1 to 99 999 by peeling off ten-thousands, thousands, hundreds and tens,
// appending a word and keeping the remainder at each step. GroupWord supplies the word for a group
// with its order, and NumberWordsForEdit puts a strict parse in front. This table is indexed by
// the tens digit; entries 0 and 1 are empty because numbers below twenty have words of their own.
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "dvacet", "třicet", "čtyřicet", "padesát", "šedesát", "sedmdesát", "osmdesát", "devadesát"};

// Entries 0 to 4 are empty because those words change with the order and come from the small
// tables.
constexpr std::array<std::string_view, 20> kFiveToNineteen = {
    "", "", "", "", "", "pět", "šest", "sedm", "osm", "devět", "deset",
    "jedenáct", "dvanáct", "třináct", "čtrnáct", "patnáct", "šestnáct", "sedmnáct", "osmnáct", "devatenáct"};

// One to four change form with the order of magnitude (gender and plural agreement).
constexpr std::array<std::string_view, 5> kUnitsSmall = {"", "jedna", "dvě", "tři", "čtyři"};
constexpr std::array<std::string_view, 5> kHundredsSmall = {"", "jednosto", "dvěstě", "třista", "čtyřista"};
constexpr std::array<std::string_view, 5> kThousandsSmall = {"", "jedentisíc", "dvatisíce", "třitisíce",
                                                             "čtyřitisíce"};

std::string GroupWord(int count, int order) {
  if (count >= 1 && count <= 4) {
    if (order == 1000) return std::string(kThousandsSmall[count]);
    if (order == 100) return std::string(kHundredsSmall[count]);
    return std::string(kUnitsSmall[count]);
  }
  std::string word = count >= 5 && count <= 19 ? std::string(kFiveToNineteen[count]) : std::string();
  if (order == 1000) word += "tisíc";
  if (order == 100) word += "set";
  return word;
}

}  // namespace

std::string NumberInCzechWords(long long value) {
  if (value <= 0 || value >= 100000) return {};
  std::string result;
  long long v = value;
  long long tenThousands = v / 10000;
  // A leading 1 is not split off, so 12345 keeps thousands = 12 and gives "dvanácttisíc", then
  // "třista", "čtyřicet" and "pět".
  if (tenThousands >= 2) {
    result += kTens[tenThousands];
    v %= 10000;
  }
  long long thousands = v / 1000;
  if (thousands > 0) {
    result += GroupWord(static_cast<int>(thousands), 1000);
    v %= 1000;
  } else if (tenThousands >= 1) {
    // Reached for round values such as 20000, where "dvacet" is written but no thousands group
    // follows to add the suffix.
    result += "tisíc";
  }
  long long hundreds = v / 100;
  if (hundreds > 0) {
    result += GroupWord(static_cast<int>(hundreds), 100);
    v %= 100;
  }
  if (v / 10 >= 2) {
    result += kTens[v / 10];
    v %= 10;
  }
  if (v > 0) result += GroupWord(static_cast<int>(v), 1);
  return result;
}

TNumberWordsResult NumberWordsForEdit(std::string_view editText) {
  TNumberWordsResult result;
  int value = 0;
  auto [end, error] = std::from_chars(editText.data(), editText.data() + editText.size(), value);
  // The end check rejects "12a", where parsing stops early. A number too large for int gives an
  // error, hence no words and no clearing.
  if (editText.empty() || error != std::errc() || end != editText.data() + editText.size()) return result;
  if (value >= 100000) {
    result.clearEdit = true;
    return result;
  }
  result.words = NumberInCzechWords(value);
  return result;
}

bool NumberEditAccepts(char16_t typed) { return (typed >= u'0' && typed <= u'9') || typed == u'\b'; }

}  // namespace zant
