// The dialogs the editor component asks for, as the main window provides them: its messages through the
// program's message box, its file dialogs through the shell's services (so tests answer both), and the
// editor's own font, picture and find dialogs for the rest.
#pragma once

#include "WPQtEditorDialogs.h"

namespace zant {

class TShellEditorDialogs : public IWPEditorDialogs {
 public:
  explicit TShellEditorDialogs(TWPCustomRichText& editor) : m_qt(editor) {}
  void ShowMessage(const std::u16string& title, const std::u16string& text) override;
  bool ChooseFont(TWPFontChoice& choice) override { return m_qt.ChooseFont(choice); }
  bool ChoosePicture(const std::string& folder, const std::string& filter, std::string& fileName) override {
    return m_qt.ChoosePicture(folder, filter, fileName);
  }
  bool ChooseSaveFile(const std::string& folder, const std::string& proposedName, const std::string& filter,
                      int& filterIndex, std::string& fileName) override;
  bool ChooseOpenFile(const std::string& folder, const std::string& filter, std::string& fileName) override;
  void ShowFindDialog(bool replace) override { m_qt.ShowFindDialog(replace); }

 private:
  TWPQtEditorDialogs m_qt;
};

}  // namespace zant
