// Paper definitions of the page setup: named paper sizes in twips with the printer's paper code, rebuilt
// from the printer or from the built-in list, and looked up by size.
#pragma once

#include "WPPrintBackend.h"

#include <string>
#include <vector>

namespace zant {

struct TWPPaperDefinition {
  std::string Name;
  std::string DisplayName;
  int Width = 0;   // twips
  int Height = 0;  // twips
  int DEFCode = 0;  // the printer's paper code; 256 and 0 are custom
  bool Locked = false;
  // "name=display name: width X height"
  std::string DisplayText() const;
};


class TWPPaperDefinitionCollection {
 public:
  static constexpr double kTwipsPerCm = 566.929;
  static constexpr int kSizeTolerance = 14;  // twips

  std::vector<TWPPaperDefinition>& Items() { return m_items; }
  const std::vector<TWPPaperDefinition>& Items() const { return m_items; }
  // Drops the unlocked items, adds the printer's papers and, when there are none, the built-in ones.
  void Rebuild(const std::vector<TWPPrinterPaper>& printerPapers);
  // The index of the paper of that size (a real paper code preferred, searched from the end); -1 none.
  int IndexOfSize(int width, int height) const;
  void AddBuiltIn();

 private:
  std::vector<TWPPaperDefinition> m_items;
};

int CmToTwips(double cm);
int InchToTwips(double inches);

}  // namespace zant
