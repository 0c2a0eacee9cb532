// The value field of the format dialogs: twips shown in a unit, undefined when empty, digits and the decimal
// separator only, Up and Down (and the wheel) step by the unit, a right click offers the length units.
#pragma once

#include <QElapsedTimer>
#include <QLineEdit>
#include <initializer_list>
#include <optional>

#include "WPDialogUnits.h"

class QTimer;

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

  // One step of the unit up (1) or down (-1); a read-only field only beeps.
  void Step(int direction);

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
  void Reformat();

  TWPValueUnit m_unit;
  bool m_allowNegative;
  int m_maximum = 1000000;
  bool m_mayBeEmpty = false;
  bool m_emptied = false;
  std::optional<int> m_value;  // the twips behind the text shown
  QString m_shown;
};

// The spin button beside a value field: the upper half steps up, the lower down; held, it repeats faster
// and faster (300 ms in the first second, then 200, 100, 66 and 50 ms).
class TWPSpinButton : public QWidget {
  Q_OBJECT
 public:
  explicit TWPSpinButton(TWPValueEdit& field, QWidget* parent = nullptr);
  // The repeat interval after the button has been held for the time.
  static int RepeatInterval(int heldMilliseconds);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TWPValueEdit& m_field;
  QTimer* m_timer;
  QElapsedTimer m_held;
  int m_direction = 0;
};

// The field with its spin button, for a form row.
QWidget* WithSpinButton(TWPValueEdit* field);

// Changes the unit of every value field below the widget that shows a length, and the program-wide unit.
void ChangeDialogUnit(QWidget& dialog, TWPValueUnit unit);
// Connects every length field of the dialog so that a unit chosen in one changes them all.
void ShareDialogUnit(QWidget& dialog);
// Sets the tab order of the widgets as listed.
void SetTabChain(std::initializer_list<QWidget*> widgets);

}  // namespace zant
