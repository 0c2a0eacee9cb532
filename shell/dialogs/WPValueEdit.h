// The value field of the format dialogs: twips shown in a unit, undefined when empty, digits and the decimal
// separator only, Up and Down (and the wheel) step by the unit, a right click offers the length units.
#pragma once

#include <QLineEdit>

#include <initializer_list>
#include <optional>

#include "WPDialogUnits.h"

namespace zant {

class TWPValueEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TWPValueEdit(QWidget* parent = nullptr, bool allowNegative = false);
  std::optional<int> Value() const;
  void SetValue(std::optional<int> twips);
  TWPValueUnit Unit() const { return m_unit; }
  // Keeps the value in twips and shows it in the new unit.
  void SetUnit(TWPValueUnit unit);
  // The largest value; a larger entry is corrected when the field is left.
  void SetMaximum(int maximum) { m_maximum = maximum; }
  bool AllowsNegative() const { return m_allowNegative; }
  // A field that may be undefined offers "<empty>" in its unit menu: marked, it is emptied (and the
  // attribute it shows is removed on applying); chosen again, the mark goes.
  void SetMayBeEmpty(bool on) { m_mayBeEmpty = on; }
  void MarkEmpty(bool on);
  bool MarkedEmpty() const { return m_emptied; }

 signals:
  // The user chose another length unit from the field's menu.
  void UnitChosen(TWPValueUnit unit);
  // The value changed by typing, stepping or leaving the field.
  void ValueEdited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Step(int direction);
  void Reformat();

  TWPValueUnit m_unit;
  bool m_allowNegative;
  int m_maximum = 1000000;
  bool m_mayBeEmpty = false;
  bool m_emptied = false;
  std::optional<int> m_value;  // the twips behind the text shown
  QString m_shown;
};

// Changes the unit of every value field below the widget that shows a length, and the program-wide unit.
void ChangeDialogUnit(QWidget& dialog, TWPValueUnit unit);
// Connects every length field of the dialog so that a unit chosen in one changes them all.
void ShareDialogUnit(QWidget& dialog);
// Sets the tab order of the widgets as listed.
void SetTabChain(std::initializer_list<QWidget*> widgets);

}  // namespace zant
