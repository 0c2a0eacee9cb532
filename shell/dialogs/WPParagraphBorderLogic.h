// The border and shading dialog's logic: the cursor paragraph's borders read into check states (grey =
// unchanged), width, distance, colours and shading, and the attribute changes for what was set. Qt-free.
#pragma once

#include <array>
#include <optional>

#include "WPParagraphPropLogic.h"

namespace zant {

// A check box that can be left grey.
enum TWPCheckState { wcsGrey = -1, wcsOff = 0, wcsOn = 1 };

// Sides in the order of the flag bits.
enum TWPBorderSide { wbsLeft = 0, wbsTop = 1, wbsRight = 2, wbsBottom = 3 };
constexpr int kBorderSides = 4;
constexpr int kBorderAroundBit = 1 << 9;  // "Ohraničit"
constexpr int kBorderTypeDouble = 4;
constexpr int kBorderTypeDotted = 5;
constexpr int kDottedMaxWidth = 20;  // one point
constexpr int kPaletteEntries = 16;

struct TWPBorderValues {
  std::array<int, kBorderSides> Sides{wcsGrey, wcsGrey, wcsGrey, wcsGrey};
  int Around = wcsGrey;
  int Double = wcsGrey;
  int Dotted = wcsGrey;
  std::array<std::optional<int>, kBorderSides> Colors;  // palette indexes
  std::optional<int> Width;                             // twips
  std::optional<int> Distance;                          // twips
  std::optional<int> Shading;                           // palette entry, 0 none
  std::optional<int> ShadingPercent;
  bool operator==(const TWPBorderValues&) const = default;
};

class TWPParagraphBorderLogic {
 public:
  void Load(TWPEditorCore& core);
  TWPBorderValues Values;
  bool InTable() const { return m_inTable; }
  // Dotted clears and greys double and limits the width to one point; double clears dotted.
  void SetDotted(bool on);
  void SetDouble(bool on);
  void SetAllColors(int index);
  // Side toggling: all four on, or all off when all were on.
  void ToggleAllSides();
  TWPParChanges Changes() const;
  void Applied() { m_loaded = Values; }

 private:
  TWPBorderValues m_loaded;
  bool m_inTable = false;
};

}  // namespace zant
