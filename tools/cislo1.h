// The dialog "Čísla slovy": a number typed in digits, its Czech words shown and inserted into the document.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace zant {

class TfCisla : public QDialog {
  Q_OBJECT
 public:
  // insertText puts the words into the document at the insertion point, as typed text.
  explicit TfCisla(std::function<void(const QString&)> insertText, QWidget* parent = nullptr);

  QLineEdit* Edit() const { return m_edit; }
  QString Result() const;
  void Insert();  // "Vložit"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Convert();

  std::function<void(const QString&)> m_insertText;
  QLineEdit* m_edit = nullptr;
  QLabel* m_result = nullptr;
};

}  // namespace zant
