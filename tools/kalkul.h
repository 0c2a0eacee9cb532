// The calculator dialog "Kalkulačka": the expression line and the key pad over one TKalkuCore.
#pragma once

#include <QDialog>

#include <functional>

#include "KalkuCore.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QLineEdit;
class QRadioButton;

namespace zant {

class Tkalku : public QDialog {
  Q_OBJECT
 public:
  // Messages of the calculator go to showMessage (the program's message box); registers live as
  // long as the dialog, so every showing goes on where the last one stopped.
  explicit Tkalku(std::function<void(const QString&)> showMessage, QWidget* parent = nullptr);

  TKalkuCore& Core() { return m_core; }
  QLineEdit* ExpressionEdit() const { return m_expression; }
  // The key pad's button with this caption, for tests and the dialog's own wiring.
  QPushButton* Button(const QString& caption) const;
  QString DisplayText() const;

 private:
  void AddKey(QGridLayout* grid, int row, int column, const QString& caption, std::function<void()> action);
  void Refresh();

  TKalkuCore m_core;
  QLabel* m_display = nullptr;
  QLabel* m_parentheses = nullptr;
  QLabel* m_memory = nullptr;
  QLineEdit* m_expression = nullptr;
  QRadioButton* m_degrees = nullptr;
};

}  // namespace zant
