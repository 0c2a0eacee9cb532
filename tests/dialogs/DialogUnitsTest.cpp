// Value fields' units: twips shown with the decimal comma and read back into exact twips.
#include <gtest/gtest.h>

#include "WPDialogUnits.h"

namespace zant {
namespace {

// Checks both directions between twips and the text of a value field, with one table of cases for
// each. FormatValue writes centimetres and inches with two decimals and a comma, and gives an
// empty text for an undefined value. ParseValue goes back to whole twips, rounding to the nearest.
TEST(DialogUnits, FormatsAndReadsTwips) {
  struct Case {
    const char* name;
    TWPValueUnit unit;
    std::optional<int> twips;
    std::string shown;
  } cases[] = {
      {"centimetres", TWPValueUnit::Cm, 1417, "2,50 cm"}, {"inches", TWPValueUnit::Inch, 1440, "1,00 in"},
      {"points", TWPValueUnit::Point, 240, "12 pt"},      {"twips", TWPValueUnit::Twips, 240, "240 tw"},
      {"multiple", TWPValueUnit::Multiple, 360, "1,5"},   {"percent", TWPValueUnit::Percent, 50, "50 %"},
      {"undefined", TWPValueUnit::Cm, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatValue(c.twips, c.unit), c.shown);
  }
}

// Empty or blank text means undefined, whereas text without a number reads as 0. A multiple counts
// 240 twips to the line, so 0,5 would be 120 and is raised to 240. Numbers too large are held at
// 1000000000.
TEST(DialogUnits, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    TWPValueUnit unit;
    bool negative;
    std::optional<int> twips;
  } cases[] = {
      {"2,5", TWPValueUnit::Cm, false, 1417},      // 2.5 * 566.929 = 1417.32
      {"2,50 cm", TWPValueUnit::Cm, false, 1417},  // the unit text is ignored
      {"1.25", TWPValueUnit::Cm, false, 709},      // 708.66
      {"0,01", TWPValueUnit::Cm, false, 6},
      {"12", TWPValueUnit::Point, false, 240},
      {"1", TWPValueUnit::Inch, false, 1440},
      {"0,5", TWPValueUnit::Multiple, false, 240},  // at least one line
      {"-1", TWPValueUnit::Cm, true, -567},
      {"-1", TWPValueUnit::Cm, false, 0},  // the minus is not read
      {"abc", TWPValueUnit::Cm, false, 0},
      {"", TWPValueUnit::Cm, false, std::nullopt},
      {"   ", TWPValueUnit::Cm, false, std::nullopt},
      {"99999999999999999999", TWPValueUnit::Cm, false, 1000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseValue(c.text, c.unit, c.negative), c.twips);
  }
}

}  // namespace
}  // namespace zant
