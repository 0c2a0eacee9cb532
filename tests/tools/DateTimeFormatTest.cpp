// The date and time pictures of the dialog, with a fixed moment and the Czech names.
#include "DateTimeFormat.h"

#include <gtest/gtest.h>

namespace zant {
namespace {

TDateTimeValue Moment(int hour, int minute, int second) {
  TDateTimeValue v;
  v.year = 2026;
  v.month = 3;
  v.day = 5;
  v.hour = hour;
  v.minute = minute;
  v.second = second;
  v.dayOfWeek = DayOfWeek(2026, 3, 5);
  return v;
}

TEST(DateTimeFormat, TheDialogsThirteenFormats) {
  const std::vector<std::string> expected = {
      "2026-03-05",
      "2026-3-5",
      "2026 rok 03 měsíc 05 den",
      "2026 rok 03 měsíc 05 den čt",
      "2026 rok 03 měsíc 05 den čtvrtek",
      "2026, bře, 05, čt",
      "14-07-09",
      "2026, bře, 05, čtvrtek",
      "2026-03-05 2:7:9 p",
      "03-05-2026",
      "3-5-2026",
      "bře, 05, 2026",
      "březen, 5, 2026",
  };
  EXPECT_EQ(DateTimeDialogTexts(Moment(14, 7, 9)), expected);
}

TEST(DateTimeFormat, PictureCodes) {
  const struct { const char* picture; int hour; const char* text; } cases[] = {
      {"h:mm", 9, "9:07"},        // mm right after an hour is minutes
      {"hh:nn:ss", 9, "09:07:09"},
      {"h a/p", 0, "12 a"},       // midnight on the 12-hour clock
      {"h a/p", 12, "12 p"},
      {"h am/pm", 23, "11 pm"},
      {"yy/mm", 0, "26/03"},
      {"'mm' mm", 0, "mm 03"},
      {"dddd d. mmmm", 0, "čtvrtek 5. březen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(FormatDateTime(c.picture, Moment(c.hour, 7, 9)), c.text);
  }
}

TEST(DateTimeFormat, DayOfWeekIsSundayFirst) {
  EXPECT_EQ(DayOfWeek(2026, 3, 5), 4);    // Thursday
  EXPECT_EQ(DayOfWeek(2026, 12, 20), 0);  // Sunday
  EXPECT_EQ(DayOfWeek(2000, 2, 29), 2);   // Tuesday
}

}  // namespace
}  // namespace zant
