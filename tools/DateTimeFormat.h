// Dates and times written by picture strings (yyyy, mm, dddd, h:n:s, a/p, quoted text …) with Czech names.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zant {

struct TDateTimeValue {
  int year = 2000, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int dayOfWeek = 0;  // 0 = Sunday … 6 = Saturday
};

// Names as the locale gives them, indexed from January and from Sunday.
struct TDateNames {
  std::array<std::string, 12> shortMonths, longMonths;
  std::array<std::string, 7> shortDays, longDays;
};
const TDateNames& CzechDateNames();

// Formats one picture: yyyy/yy year; m/mm month (minutes right after an hour); mmm/mmmm month names;
// d/dd day; ddd/dddd day names; h/hh hour; n/nn minute; s/ss second; a/p and am/pm switch to the
// 12-hour clock; text in double or single quotes is copied; any other character stands for itself.
std::string FormatDateTime(std::string_view picture, const TDateTimeValue& value,
                           const TDateNames& names = CzechDateNames());

// The thirteen pictures of the date and time dialog, in list order.
const std::vector<std::string>& DateTimeDialogPictures();
// The dialog's list: every picture formatted for one moment.
std::vector<std::string> DateTimeDialogTexts(const TDateTimeValue& value, const TDateNames& names = CzechDateNames());

// Day of the week of a date in the Gregorian calendar (0 = Sunday).
int DayOfWeek(int year, int month, int day);

}  // namespace zant
