// The dialog "Poeet znaku": characters, lines, blanks, words and selected characters of the document.
#pragma once

#include <QDialog>

class QLabel;

namespace zant {

class IToolEditor;

class TZnaky : public QDialog {
  Q_OBJECT
 public:
  explicit TZnaky(IToolEditor& editor, QWidget* parent = nullptr);

  // Recounts from the editor; done on every showing.
  void Recount();
  QString Value(const char* labelName) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  IToolEditor& m_editor;
};

}  // namespace zant
