// The page setup dialog's logic: paper list, portrait size, orientation, margins and header and footer
// distances of the page setup or of the cursor's section, the margin limits, and applying in one update.
// Qt-free.
#pragma once

#include <string>
#include <vector>

#include "WPPaperDefinitions.h"

namespace zant {

class TWPEditorCore;
class TWPRTFSectionProps;
class IWPPrinterBackend;

struct TWPPageValues {
  int Width = 0, Height = 0;  // the paper's portrait size, twips
  bool Landscape = false;
  int Top = 0, Bottom = 0, Left = 0, Right = 0, Header = 0, Footer = 0;
  bool operator==(const TWPPageValues&) const = default;
};

class TWPPagePropLogic {
 public:
  static constexpr int kCustomSize = -1;

  // Reads the page setup; the cursor's own section, when it has one, can be chosen instead. With a printer the
  // paper list is the printer's (the built-in one when it offers none).
  void Load(TWPEditorCore& core, IWPPrinterBackend* printer = nullptr);
  TWPPageValues Values;
  // The chosen paper's index in Papers(), kCustomSize for "Custom Size".
  int Paper = kCustomSize;
  const TWPPaperDefinitionCollection& Papers() const { return m_papers; }
  // "Custom Size" and the papers' display names.
  std::vector<std::string> PaperNames() const;

  // Whether the cursor is in a section of its own, and whether the values go to it.
  bool HasSection() const { return m_section != nullptr; }
  bool ToSection = false;
  // Switches between the page setup and the section, reloading the values.
  void SetToSection(bool on);

  // A paper fills the size; custom keeps it. A typed size selects the paper of that size.
  void SelectPaper(int index);
  void SizeEntered(int width, int height);
  bool SizeEditable() const { return Paper == kCustomSize; }
  // No margin below zero, left + right within the width and top + bottom within the height.
  void CorrectMargins();
  // Writes the values to the target within one update of it and re-lays out, as one undo step that gives the
  // old page setup back. False when not allowed.
  bool Apply(TWPEditorCore& core) const;

  // Before the printer setup: the printer takes the entered paper and orientation.
  void AdaptPrinter(IWPPrinterBackend& printer) const;
  // After it: the paper list read again when the printer changed, the printer's physical paper size, its paper
  // (custom for a user-defined one), its orientation, and margins at least its unprintable offsets.
  void TakeFromPrinter(IWPPrinterBackend& printer, const std::string& printerBefore);

 private:
  void LoadFrom(const TWPRTFSectionProps& props);
  void RebuildPapers(IWPPrinterBackend* printer);
  TWPPaperDefinitionCollection m_papers;
  TWPRTFSectionProps* m_header = nullptr;
  TWPRTFSectionProps* m_section = nullptr;
};

}  // namespace zant
