/*
 * Keeps a list of paper sizes in twips, filled from the printer's papers or a built-in table, and
 * finds entries by size. Rebuild replaces what is not locked and turns to the table only when the
 * list would stay empty, so one locked item is enough to keep the table out. The lookup allows a
 * small difference because the sizes are rounded when they are converted.
 */
#include "WPPaperDefinitions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zant {

namespace {

constexpr size_t kPrinterNameLength = 64;

struct TBuiltIn {
  const char* Name;
  int Code;
  double Width;
  double Height;
  bool Inches;
};

constexpr TBuiltIn kBuiltIn[] = {
    {"Custom", -1, 21, 29, false},
    {"Letter 8 1/2 x 11 in", 1, 8.5, 11, true},
    {"Legal 8 1/2 x 14 in", 5, 8.5, 14, true},
    {"Executive 7.25 x 10.5 in", 7, 7.25, 10.5, true},
    {"DIN A1 594 x 840 mm", -1, 59.4, 84, false},
    {"DIN A2 420 x 594 mm", -1, 42, 59.4, false},
    {"DIN A3 297 x 420 mm", 8, 29.7, 42, false},
    {"DIN A4 210 x 297 mm", 9, 21, 29.7, false},
    {"DIN A5 148 x 210 mm", 11, 14.8, 21, false},
    {"DIN A6 105 x 148 mm", 70, 10.5, 14.8, false},
};

bool RealCode(int code) { return code != 0 && code != 256; }

}  // namespace

// 21 cm gives 11905.5 and so 11906 twips.
int CmToTwips(double cm) { return static_cast<int>(std::lround(cm * TWPPaperDefinitionCollection::kTwipsPerCm)); }
int InchToTwips(double inches) { return static_cast<int>(std::lround(inches * 1440)); }

std::string TWPPaperDefinition::DisplayText() const {
  return Name + "=" + DisplayName + ": " + std::to_string(Width) + " X " + std::to_string(Height);
}

void TWPPaperDefinitionCollection::Rebuild(const std::vector<TWPPrinterPaper>& printerPapers) {
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [](const TWPPaperDefinition& d) { return !d.Locked; }),
                m_items.end());
  bool added = false;
  for (const TWPPrinterPaper& paper : printerPapers) {
    if (paper.WidthTenthMM <= 0 || paper.HeightTenthMM <= 0 || paper.Code == 0) continue;
    TWPPaperDefinition item;
    item.Name = paper.Name.substr(0, kPrinterNameLength);
    item.DisplayName = item.Name;
    // Tenths of a millimetre divided by 100 are centimetres: 2100 is 21 cm.
    item.Width = CmToTwips(paper.WidthTenthMM / 100.0);
    item.Height = CmToTwips(paper.HeightTenthMM / 100.0);
    item.DEFCode = paper.Code;
    m_items.push_back(item);
    added = true;
  }
  if (!added && m_items.empty()) AddBuiltIn();
}

void TWPPaperDefinitionCollection::AddBuiltIn() {
  for (const TBuiltIn& paper : kBuiltIn) {
    // Names decide, so a second call adds nothing and an item of the same name keeps its own size.
    const bool present = std::any_of(m_items.begin(), m_items.end(),
                                     [&](const TWPPaperDefinition& d) { return d.Name == paper.Name; });
    if (present) continue;
    TWPPaperDefinition item;
    item.Name = paper.Name;
    item.DisplayName = paper.Name;
    item.Width = paper.Inches ? InchToTwips(paper.Width) : CmToTwips(paper.Width);
    item.Height = paper.Inches ? InchToTwips(paper.Height) : CmToTwips(paper.Height);
    item.DEFCode = paper.Code;
    m_items.push_back(item);
  }
}

int TWPPaperDefinitionCollection::IndexOfSize(int width, int height) const {
  const auto matches = [&](const TWPPaperDefinition& d) {
    // The comparison is strict: a difference of 13 twips matches, 14 does not.
    return std::abs(d.Width - width) < kSizeTolerance && std::abs(d.Height - height) < kSizeTolerance;
  };
  // Going backwards lets the printer's papers, appended last, win over the locked items before
  // them. The second pass takes custom codes too.
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    if (matches(m_items[static_cast<size_t>(i)]) && RealCode(m_items[static_cast<size_t>(i)].DEFCode)) return i;
  }
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
    if (matches(m_items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

}  // namespace zant
