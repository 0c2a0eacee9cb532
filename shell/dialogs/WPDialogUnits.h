// Units of the format dialogs' value fields: twips shown in the program-wide unit (centimetres at first)
// with the Czech decimal comma, and text read back into exact twips. Qt-free, shared by the logic classes.
#pragma once

#include <optional>
#include <string>

namespace zant {

enum class TWPValueUnit { Twips, Inch, Cm, Point, Percent, Multiple, Standard };

constexpr double kDialogTwipsPerCm = 566.929;
constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerLine = 240;  // one line of the "multiple" line spacing

// The unit every later length field starts in, until the program ends.
TWPValueUnit ProgramUnit();
void SetProgramUnit(TWPValueUnit unit);

// "2,50 cm", "1,00 in", "12 pt", "240 tw", "1,0" (multiple), "100 %"; an empty string for an undefined value.
std::string FormatValue(std::optional<int> twips, TWPValueUnit unit);
// The leading number of the text (digits, ',' or '.', '-' when negatives are allowed) converted to twips
// and rounded; an empty text is undefined, other text reads as 0. Negatives become 0 unless allowed.
std::optional<int> ParseValue(const std::string& text, TWPValueUnit unit, bool allowNegative = false);
// One step of the spin keys in the unit.
int UnitStep(TWPValueUnit unit);

}  // namespace zant
