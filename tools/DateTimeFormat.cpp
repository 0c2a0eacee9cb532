// The picture language of dates and times: a scanner over the picture, one token at a time.
#include "DateTimeFormat.h"

#include <cctype>

namespace zant {

namespace {

// Writes dates and times from picture strings. FormatDateTime walks the picture once from left to
// right, turning quoted text, noon markers and runs of a letter into output and copying other
// characters. Two facts reach beyond a single token: whether a noon marker occurs anywhere, found
// by a scan beforehand, and whether the last field was an hour. The dialog functions apply this to
// a fixed list of pictures, and DayOfWeek computes the weekday number that picks a day name.
std::string Two(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// Counts the equal letters from pos on, ignoring case, so "YyYy" is a run of four; the letter
// passed in must be lower case.
size_t RunOf(std::string_view picture, size_t pos, char lower) {
  size_t end = pos;
  while (end < picture.size() && std::tolower(static_cast<unsigned char>(picture[end])) == lower) ++end;
  return end - pos;
}

// Only the text is lowered, so the prefix must be given in lower case. pos must not exceed the
// text's size, or the unsigned subtraction wraps round.
bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view prefix) {
  if (text.size() - pos < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[pos + i])) != prefix[i]) return false;
  return true;
}

// Whether the picture holds an a/p or am/pm marker anywhere outside quotes: then hours are 12-hour.
bool UsesTwelveHourClock(std::string_view picture) {
  // Holds the quote character that is open, or 0. Only the same character closes it, so an
  // apostrophe inside double quotes is plain text.
  char quote = 0;
  for (size_t i = 0; i < picture.size(); ++i) {
    char c = picture[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (StartsWithNoCase(picture, i, "a/p") || StartsWithNoCase(picture, i, "am/pm")) {
      return true;
    }
  }
  return false;
}

}  // namespace

const TDateNames& CzechDateNames() {
  // Months start with January and days with Sunday, matching the 0 that DayOfWeek returns for
  // Sunday.
  static const TDateNames names{
      {"led", "úno", "bře", "dub", "kvě", "čvn", "čvc", "srp", "zář", "říj", "lis", "pro"},
      {"leden", "únor", "březen", "duben", "květen", "červen", "červenec", "srpen", "září", "říjen", "listopad",
       "prosinec"},
      {"ne", "po", "út", "st", "čt", "pá", "so"},
      {"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"},
  };
  return names;
}

std::string FormatDateTime(std::string_view picture, const TDateTimeValue& value, const TDateNames& names) {
  std::string out;
  // Has to be known before the first token, because the marker usually follows the hour it
  // changes.
  bool twelveHour = UsesTwelveHourClock(picture);
  // Decides what "m" means: in "hh-mm-ss" it gives minutes, in "yyyy-mm-dd" the month.
  bool afterHour = false;
  size_t pos = 0;
  while (pos < picture.size()) {
    char c = picture[pos];
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"' || c == '\'') {
      size_t end = picture.find(c, pos + 1);
      // A quote that is never closed takes the rest of the picture as literal text.
      if (end == std::string_view::npos) end = picture.size();
      out.append(picture.substr(pos + 1, end - pos - 1));
      pos = end < picture.size() ? end + 1 : end;
      continue;
    }
    // Markers are tested before the letter runs; otherwise the "m" in "am/pm" would be read as a
    // month.
    if (StartsWithNoCase(picture, pos, "am/pm")) {
      out += value.hour < 12 ? "am" : "pm";
      pos += 5;
      continue;
    }
    if (StartsWithNoCase(picture, pos, "a/p")) {
      out += value.hour < 12 ? "a" : "p";
      pos += 3;
      continue;
    }
    size_t run = RunOf(picture, pos, lower);
    switch (lower) {
      case 'y':
        out += run <= 2 ? Two(value.year % 100) : std::to_string(value.year);
        afterHour = false;
        break;
      case 'm':
        // Three or more letters mean a month name even after an hour.
        if (afterHour && run <= 2) {
          out += run == 1 ? std::to_string(value.minute) : Two(value.minute);
        } else if (run == 1) {
          out += std::to_string(value.month);
        } else if (run == 2) {
          out += Two(value.month);
        } else {
          // Maps months 1 to 12 onto 0 to 11: March gives (3 + 11) % 12 = 2. The remainder keeps
          // the index within the table for 0 and 13 too.
          out += (run == 3 ? names.shortMonths : names.longMonths)[(value.month + 11) % 12];
        }
        afterHour = false;
        break;
      // One or two letters give the day number, three the short name and more the long one. The
      // double remainder keeps the name index in 0 to 6 even for negative input: -1 becomes 6.
      case 'd':
        if (run == 1)
          out += std::to_string(value.day);
        else if (run == 2)
          out += Two(value.day);
        else
          out += (run == 3 ? names.shortDays : names.longDays)[((value.dayOfWeek % 7) + 7) % 7];
        afterHour = false;
        break;
      case 'h': {
        int hour = value.hour;
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
        out += run == 1 ? std::to_string(hour) : Two(hour);
        afterHour = true;
        break;
      }
      case 'n':
        out += run == 1 ? std::to_string(value.minute) : Two(value.minute);
        afterHour = false;
        break;
      case 's':
        out += run == 1 ? std::to_string(value.second) : Two(value.second);
        afterHour = false;
        break;
      default:
        out += c;
        // One byte is copied at a time, so UTF-8 text outside quotes passes through unchanged.
        run = 1;
        // Separators between an hour and its minutes keep "mm" meaning minutes.
        if (std::isalnum(static_cast<unsigned char>(c))) afterHour = false;
        break;
    }
    pos += run;
  }
  return out;
}

const std::vector<std::string>& DateTimeDialogPictures() {
  // The order fixes the row numbers of the texts built from it. Words such as "den" are quoted
  // because their letters would otherwise be read as fields.
  static const std::vector<std::string> pictures = {
      "yyyy-mm-dd",
      "yyyy-m-d",
      "yyyy \"rok\" mm \"měsíc\" dd \"den\"",
      "yyyy \"rok\" mm \"měsíc\" dd \"den\" ddd",
      "yyyy \"rok\" mm \"měsíc\" dd \"den\" dddd",
      "yyyy, mmm, dd, ddd",
      "hh-mm-ss",
      "yyyy, mmm, dd, dddd",
      "yyyy-mm-dd h:n:s a/p",
      "mm-dd-yyyy",
      "m-d-yyyy",
      "mmm, dd, yyyy",
      "mmmm, d, yyyy",
  };
  return pictures;
}

std::vector<std::string> DateTimeDialogTexts(const TDateTimeValue& value, const TDateNames& names) {
  std::vector<std::string> texts;
  for (const std::string& picture : DateTimeDialogPictures()) texts.push_back(FormatDateTime(picture, value, names));
  return texts;
}

// January and February count with the previous year, which puts the leap day at the year's end.
// For 2026-03-05 the sum is 2026 + 506 - 20 + 5 + 2 + 5 = 2524, and 2524 % 7 = 4, Thursday.
int DayOfWeek(int year, int month, int day) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + offsets[(month + 11) % 12] + day) % 7;
}

}  // namespace zant
