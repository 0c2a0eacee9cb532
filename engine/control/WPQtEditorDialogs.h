// The Qt dialogs behind the editor's dialog service: plain message boxes, the font dialog, file dialogs and
// one shared find and replace dialog whose buttons run the editor's find and replace steps.
#pragma once

#include <QDialog>
#include <QPointer>

#include "WPDialogService.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zant {

class TWPCustomRichText;

// The find dialog (and, with the replace row, the replace dialog) of one editor.
class TWPFindDialog : public QDialog {
  Q_OBJECT
 public:
  TWPFindDialog(TWPCustomRichText& editor, bool replace, QWidget* parent = nullptr);
  void SetReplaceMode(bool replace);
  TWPFindRequest Request() const;

 private:
  void Find();
  void Replace(bool all);

  TWPCustomRichText& m_editor;
  QLineEdit* m_find = nullptr;
  QLineEdit* m_replace = nullptr;
  QCheckBox* m_matchCase = nullptr;
  QCheckBox* m_wholeWord = nullptr;
  QRadioButton* m_down = nullptr;
  QPushButton* m_replaceButton = nullptr;
  QPushButton* m_replaceAllButton = nullptr;
};

class TWPQtEditorDialogs : public IWPEditorDialogs {
 public:
  explicit TWPQtEditorDialogs(TWPCustomRichText& editor) : m_editor(editor) {}
  void ShowMessage(const std::u16string& title, const std::u16string& text) override;
  bool ChooseFont(TWPFontChoice& choice) override;
  bool ChoosePicture(const std::string& folder, const std::string& filter, std::string& fileName) override;
  bool ChooseSaveFile(const std::string& folder, const std::string& proposedName, const std::string& filter,
                      int& filterIndex, std::string& fileName) override;
  bool ChooseOpenFile(const std::string& folder, const std::string& filter, std::string& fileName) override;
  void ShowFindDialog(bool replace) override;

 private:
  TWPCustomRichText& m_editor;
  QPointer<TWPFindDialog> m_find;
};

// "desc|patterns|…" as Qt's "desc (patterns);;…", each pattern in both cases.
QString QtFileFilter(const std::string& filter);

}  // namespace zant
