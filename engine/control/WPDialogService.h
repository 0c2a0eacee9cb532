// The dialogs the editor component shows itself, behind an interface: the shell installs the Qt dialogs,
// tests answer them. Texts are Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace zant {

// The font dialog's values, preset from the current attributes.
struct TWPFontChoice {
  std::string Name;
  double SizePoints = 11;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint32_t Color = 0;  // RGB as 0xBBGGRR
};

// Answers of the find and replace dialogs.
struct TWPFindRequest {
  std::u16string FindText;
  std::u16string ReplaceText;
  bool MatchCase = false;
  bool WholeWord = false;
  bool Down = true;
};

class IWPEditorDialogs {
 public:
  virtual ~IWPEditorDialogs() = default;
  // A plain message box with an OK button (empty title).
  virtual void ShowMessage(const std::u16string& title, const std::u16string& text) = 0;
  virtual bool ChooseFont(TWPFontChoice& choice) = 0;
  // A picture file from the folder with the filter ("desc|patterns|…"); false when cancelled.
  virtual bool ChoosePicture(const std::string& folder, const std::string& filter, std::string& fileName) = 0;
  // Save and open file dialogs; filterIndex is 1-based in the filter list and updated with the choice.
  virtual bool ChooseSaveFile(const std::string& folder, const std::string& proposedName, const std::string& filter,
                              int& filterIndex, std::string& fileName) = 0;
  virtual bool ChooseOpenFile(const std::string& folder, const std::string& filter, std::string& fileName) = 0;
  // Shows the shared find or replace dialog; its buttons call back into the editor.
  virtual void ShowFindDialog(bool replace) = 0;
};

}  // namespace zant
