// "Lupa": the editor's zoom chosen from fixed steps or typed.
#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace zant {

class TWPEditorCore;

class Tflupa : public QDialog {
  Q_OBJECT
 public:
  explicit Tflupa(TWPEditorCore& core, QWidget* parent = nullptr);
  QRadioButton* Choice(int index) const { return m_choices[index]; }  // 200, 100, 75, 50, own
  QLineEdit* OwnValue() const { return m_own; }
  int ChosenPercent() const;
  void Apply();  // "OK"

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  TWPEditorCore& m_core;
  QRadioButton* m_choices[5] = {};
  QLineEdit* m_own = nullptr;
};

}  // namespace zant
