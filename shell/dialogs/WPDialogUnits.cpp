/*
 * Converts between twips and the text of value fields. FormatValue and ParseValue use the same
 * factors, but the text is rounded to a few decimals, so reading it back can differ slightly from
 * the original twips.
 */
#include "WPDialogUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zant {
namespace {

TWPValueUnit g_programUnit = TWPValueUnit::Cm;

// A fixed number with the decimal comma.
std::string Decimal(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
  std::string text(buffer);
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace

TWPValueUnit ProgramUnit() { return g_programUnit; }
void SetProgramUnit(TWPValueUnit unit) { g_programUnit = unit; }

std::string FormatValue(std::optional<int> twips, TWPValueUnit unit) {
  if (!twips) return {};
  const int v = *twips;
  switch (unit) {
    case TWPValueUnit::Twips:
      return std::to_string(v) + " tw";
    case TWPValueUnit::Inch:
      return Decimal(v / double(kTwipsPerInch), 2) + " in";
    case TWPValueUnit::Cm:
      return Decimal(v / kDialogTwipsPerCm, 2) + " cm";
    case TWPValueUnit::Point:
      // Whole points get no decimals: 240 twips show as "12 pt" and 250 as "12,5 pt".
      return Decimal(v / 20.0, v % 20 == 0 ? 0 : 1) + " pt";
    case TWPValueUnit::Percent:
      return std::to_string(v) + " %";
    case TWPValueUnit::Multiple:
      // Values under one line show as "1,0", matching the lower limit in ParseValue; 360 gives
      // "1,5".
      return Decimal(std::max(v, kTwipsPerLine) / double(kTwipsPerLine), 1);
    case TWPValueUnit::Standard:
      return std::to_string(v);
  }
  return {};
}

// Reads up to the first character that cannot belong to the number and ignores a typed unit: in
// centimetres "2,50 cm" becomes 2.50 * 566.929 = 1417.3, so 1417 twips. Text of spaces alone
// counts as empty.
std::optional<int> ParseValue(const std::string& text, TWPValueUnit unit, bool allowNegative) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  std::string number;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9')
      number += c;
    else if (c == ',' || c == '.')
      number += '.';
    else if (c == '-' && allowNegative && number.empty())
      number += c;
    else
      break;
  }
  char* end = nullptr;
  double value = number.empty() ? 0.0 : std::strtod(number.c_str(), &end);
  // A very long row of digits overflows to infinity and is read as 0.
  if (!std::isfinite(value)) value = 0;
  switch (unit) {
    case TWPValueUnit::Inch:
      value *= kTwipsPerInch;
      break;
    case TWPValueUnit::Cm:
      value *= kDialogTwipsPerCm;
      break;
    case TWPValueUnit::Point:
      value *= 20;
      break;
    case TWPValueUnit::Multiple:
      value = std::max(value * kTwipsPerLine, double(kTwipsPerLine));
      break;
    default:
      break;
  }
  // Limits the value before the cast, so that it fits into an int.
  value = std::clamp(value, -1e9, 1e9);
  int twips = static_cast<int>(std::lround(value));
  if (twips < 0 && !allowNegative) twips = 0;
  return twips;
}

// In twips: a tenth of an inch, about a tenth of a centimetre, one point, or half a line.
int UnitStep(TWPValueUnit unit) {
  switch (unit) {
    case TWPValueUnit::Inch:
      return 144;
    case TWPValueUnit::Cm:
      return 56;
    case TWPValueUnit::Point:
      return 20;
    case TWPValueUnit::Multiple:
      return 120;
    default:
      return 1;
  }
}

}  // namespace zant
