/*
 * Edits a measure kept in twips but shown and typed in a chosen unit. The field remembers the
 * exact value with the text made from it and parses only text that differs, so showing a rounded
 * number does not change the value. Steps come from the arrow keys, the wheel and TWPSpinButton,
 * and all of them go through Step. A unit picked in the context menu is only announced by
 * UnitChosen; ShareDialogUnit connects that signal so that all length fields of a dialog change
 * together.
 */
#include "WPValueEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

namespace zant {
namespace {

// Only these units can be exchanged for one another; a field in another unit gets no unit menu and
// is passed over by ChangeDialogUnit.
bool IsLength(TWPValueUnit unit) {
  return unit == TWPValueUnit::Cm || unit == TWPValueUnit::Inch || unit == TWPValueUnit::Point ||
         unit == TWPValueUnit::Twips;
}

}  // namespace

TWPValueEdit::TWPValueEdit(QWidget* parent, bool allowNegative)
    : QLineEdit(parent), m_unit(ProgramUnit()), m_allowNegative(allowNegative) {
  // Digits and a decimal separator; a unit text after the number is tolerated when shown by the field.
  setValidator(
      new QRegularExpressionValidator(QRegularExpression(allowNegative ? "-?[0-9]*[,.]?[0-9]*( ?(cm|in|pt|tw|%))?"
                                                                       : "[0-9]*[,.]?[0-9]*( ?(cm|in|pt|tw|%))?"),
                                      this));
  // textEdited is emitted for the user's edits but not for setText, so SetValue alone does not
  // raise ValueEdited.
  connect(this, &QLineEdit::textEdited, this, [this] { emit ValueEdited(); });
}

std::optional<int> TWPValueEdit::Value() const {
  // The exact twips while the text is the one shown for them; typed text is read anew.
  std::optional<int> v = text() == m_shown ? m_value : ParseValue(text().toStdString(), m_unit, m_allowNegative);
  if (v && *v > m_maximum) v = m_maximum;
  return v;
}

// The value and its text are stored before setText, because slots of textChanged may call Value at
// once and must find the pair matching.
void TWPValueEdit::SetValue(std::optional<int> twips) {
  if (twips && *twips > m_maximum) twips = m_maximum;
  m_value = twips;
  m_shown = QString::fromStdString(FormatValue(twips, m_unit));
  setText(m_shown);
}

void TWPValueEdit::SetUnit(TWPValueUnit unit) {
  // Read in the old unit first. After the switch, a typed "2" meant as centimetres would be parsed
  // as 2 of the new unit.
  const std::optional<int> v = Value();
  m_unit = unit;
  SetValue(v);
}

// Switching the mark off only clears the flag; the text stays empty until a value is entered or
// set.
void TWPValueEdit::MarkEmpty(bool on) {
  m_emptied = on;
  if (on) SetValue(std::nullopt);
  emit ValueEdited();
}

void TWPValueEdit::Reformat() { SetValue(Value()); }

void TWPValueEdit::Step(int direction) {
  if (isReadOnly() || !isEnabled()) {
    QApplication::beep();
    return;
  }
  // An empty field counts as 0. Stepping below 0 stops at 0 unless negative values are allowed;
  // the upper limit is applied by SetValue.
  int v = Value().value_or(0) + direction * UnitStep(m_unit);
  if (v < 0 && !m_allowNegative) v = 0;
  SetValue(v);
  emit ValueEdited();
}

void TWPValueEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    Step(event->key() == Qt::Key_Up ? 1 : -1);
    return;
  }
  const QString before = text();
  QLineEdit::keyPressEvent(event);
  // A printable key that left the text unchanged was refused, for example by the validator, and
  // the beep says so.
  if (!event->text().isEmpty() && event->text()[0].isPrint() && text() == before) QApplication::beep();
}

void TWPValueEdit::wheelEvent(QWheelEvent* event) {
  Step(event->angleDelta().y() > 0 ? 1 : -1);
  // Accepting the event keeps it from also scrolling a parent widget.
  event->accept();
}

void TWPValueEdit::focusOutEvent(QFocusEvent* event) {
  // Typed text is brought into the standard form on leaving the field; an empty field stays empty
  // and does not turn into a number.
  if (!text().isEmpty()) Reformat();
  emit ValueEdited();
  QLineEdit::focusOutEvent(event);
}

void TWPValueEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (!IsLength(m_unit)) return QLineEdit::contextMenuEvent(event);
  QMenu menu(this);
  const std::pair<const char*, TWPValueUnit> units[] = {{"Inch", TWPValueUnit::Inch},
                                                        {"Cm", TWPValueUnit::Cm},
                                                        {"Pt", TWPValueUnit::Point},
                                                        {"Twips", TWPValueUnit::Twips}};
  for (const auto& [caption, unit] : units) {
    QAction* action = menu.addAction(caption);
    action->setCheckable(true);
    action->setChecked(unit == m_unit);
    // The field keeps its unit here. It changes only when a receiver of the signal calls SetUnit.
    connect(action, &QAction::triggered, this, [this, unit = unit] { emit UnitChosen(unit); });
  }
  if (m_mayBeEmpty) {
    menu.addSeparator();
    QAction* empty = menu.addAction("<empty>");
    empty->setCheckable(true);
    empty->setChecked(m_emptied);
    connect(empty, &QAction::triggered, this, [this] { MarkEmpty(!m_emptied); });
  }
  menu.exec(event->globalPos());
}

TWPSpinButton::TWPSpinButton(TWPValueEdit& field, QWidget* parent)
    : QWidget(parent), m_field(field), m_timer(new QTimer(this)) {
  setObjectName(field.objectName() + "Spin");
  // Clicking the arrows must not take the focus from the field, which would run its focusOutEvent.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  connect(m_timer, &QTimer::timeout, this, [this] {
    m_field.Step(m_direction);
    // The pause is chosen anew after each step, so the repetition speeds up while the button is
    // held.
    m_timer->setInterval(RepeatInterval(static_cast<int>(m_held.elapsed())));
  });
}

// Both numbers are milliseconds: after 2500 held, the next step follows in 100.
int TWPSpinButton::RepeatInterval(int held) {
  if (held < 1000) return 300;
  if (held < 2000) return 200;
  if (held < 3000) return 100;
  if (held < 4000) return 66;
  return 50;
}

QSize TWPSpinButton::sizeHint() const { return {fontMetrics().height(), m_field.sizeHint().height()}; }

void TWPSpinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool active = m_field.isEnabled() && !m_field.isReadOnly();
  const QColor face = palette().color(active ? QPalette::ButtonText : QPalette::Mid);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawLine(0, height() / 2, width(), height() / 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(face);
  // Here h is the height of one half and a is half the width of an arrow. A button of 16 by 24
  // gives h = 12 and a = 3, so the upper arrow runs from x = 5 to 11 with its tip at y = 4.5.
  const double w = width(), h = height() / 2.0, a = std::min(w, h) / 4;
  painter.drawPolygon(
      QPolygonF({QPointF(w / 2 - a, h / 2 + a / 2), QPointF(w / 2 + a, h / 2 + a / 2), QPointF(w / 2, h / 2 - a / 2)}));
  painter.drawPolygon(QPolygonF({QPointF(w / 2 - a, h + h / 2 - a / 2), QPointF(w / 2 + a, h + h / 2 - a / 2),
                                 QPointF(w / 2, h + h / 2 + a / 2)}));
}

// The upper half steps up, the lower half down. The first step comes at once, and the timer adds
// more until the release.
void TWPSpinButton::mousePressEvent(QMouseEvent* event) {
  m_direction = event->position().y() < height() / 2.0 ? 1 : -1;
  m_field.Step(m_direction);
  m_held.start();
  m_timer->start(RepeatInterval(0));
}

void TWPSpinButton::mouseReleaseEvent(QMouseEvent*) { m_timer->stop(); }

// Moves the field into a new box that takes its place under the old parent; the caller lays out
// the box, not the field. The field's object name must be set beforehand, since the spin button
// derives its own name from it.
QWidget* WithSpinButton(TWPValueEdit* field) {
  auto* box = new QWidget(field->parentWidget());
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  field->setParent(box);
  row->addWidget(field, 1);
  row->addWidget(new TWPSpinButton(*field, box));
  return box;
}

// Fields in other units, such as percent, keep theirs. Setting the program unit last makes fields
// created later start in the new unit.
void ChangeDialogUnit(QWidget& dialog, TWPValueUnit unit) {
  for (TWPValueEdit* field : dialog.findChildren<TWPValueEdit*>()) {
    if (IsLength(field->Unit())) field->SetUnit(unit);
  }
  SetProgramUnit(unit);
}

// Call it once, after the fields exist: later fields are not connected, and a second call would
// connect the same ones again.
void ShareDialogUnit(QWidget& dialog) {
  for (TWPValueEdit* field : dialog.findChildren<TWPValueEdit*>()) {
    QObject::connect(field, &TWPValueEdit::UnitChosen, &dialog,
                     [&dialog](TWPValueUnit unit) { ChangeDialogUnit(dialog, unit); });
  }
}

// setTabOrder links two widgets at a time, so the pairs must be set from front to back: A, B, C
// becomes A to B, then B to C.
void SetTabChain(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* w : widgets) {
    if (previous != nullptr) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

}  // namespace zant
