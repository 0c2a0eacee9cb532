/*
 * Offers two ways to size a new table: a form with numbers, and a popup grid marked with the
 * mouse. Both end in InsertTableAtCursor with a TWPTableValues. In the popup, TWPTableGrid turns
 * mouse events into calls on the owner's TWPTableSelectLogic and then calls Marked, which
 * refreshes the status text and the painting. Confirm accepts or rejects the popup according to
 * what is marked.
 */
#include "WPTableDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPDialogHook.h"
#include "WPDialogParts.h"
#include "WPEditorCore.h"
#include "WPParagraph.h"

namespace zant {
namespace {

constexpr int kMaxTableColumns = 9999;
constexpr int kMaxTableRows = 99999;

// Hands the field back, so one expression can create it, label it and store it.
template <class T>
T* Row(QFormLayout* form, const QString& caption, T* field) {
  AddLabeledRow(form, caption, field);
  return field;
}

QSpinBox* Spin(QWidget* parent, int minimum, int maximum, const QString& suffix = {}) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(minimum, maximum);
  spin->setSuffix(suffix);
  return spin;
}

}  // namespace

TWPTableDlg::TWPTableDlg(bool inTable, QWidget* parent) : QDialog(parent) {
  setObjectName("tabulka");
  setWindowTitle(QString::fromUtf8("Vložit tabulku"));
  auto* main = new QVBoxLayout(this);
  main->addWidget(MakeToolHeading("Tabulka..", this));
  auto* form = new QFormLayout;
  main->addLayout(form);
  Columns = Row(form, QString::fromUtf8("Počet &sloupců:"), Spin(this, 1, kMaxTableColumns));
  Rows = Row(form, QString::fromUtf8("Počet &řádků:"), Spin(this, 1, kMaxTableRows));
  Alignment = Row(form, QString::fromUtf8("&Zarovnání"), new QComboBox(this));
  // The order must match TWPTableAlign, since the list index is used as the alignment value.
  Alignment->addItems({"Center", "Left", "Right"});
  Borders = Row(form, QString::fromUtf8("&Ohraničení:"), new QComboBox(this));
  Borders->addItems({"Yes", "No"});
  Width = Row(form, QString::fromUtf8("Šíř&ka:"), Spin(this, 1, 100, " %"));
  Nested = new QCheckBox(QString::fromUtf8("Vložená &tabulka  "), this);
  Nested->setVisible(inTable);
  form->addRow(Nested);
  const auto buttons = AddButtonRow(main, this, {QString::fromUtf8("&Vložit"), QString::fromUtf8("Zavřít")});
  btnInsert = buttons[0];
  btnClose = buttons[1];
  ConnectOkCancel(*this, btnInsert, btnClose, {});
  Reset();
}

void TWPTableDlg::Reset() {
  const TWPTableValues defaults;
  Columns->setValue(defaults.Columns);
  Rows->setValue(defaults.Rows);
  Alignment->setCurrentIndex(defaults.Alignment);
  Borders->setCurrentIndex(defaults.Borders ? 0 : 1);
  Width->setValue(defaults.WidthPercent);
  Nested->setChecked(false);
}

// Turns the list indexes back into values, with index 0 of Borders meaning "Yes", and passes the
// result through CorrectTable.
TWPTableValues TWPTableDlg::Values() const {
  TWPTableValues v;
  v.Columns = Columns->value();
  v.Rows = Rows->value();
  v.Alignment = Alignment->currentIndex();
  v.Borders = Borders->currentIndex() == 0;
  v.WidthPercent = Width->value();
  // isHidden tells whether the box itself was hidden by the constructor. isVisible would be false
  // after the dialog has closed, when ExecuteTableDialog reads the values, and the tick would be
  // lost.
  v.Nested = !Nested->isHidden() && Nested->isChecked();
  return CorrectTable(v);
}

bool ExecuteTableDialog(TWPEditorCore& core, QWidget* parent) {
  if (!core.EditingAllowed()) return false;
  TParagraph* p = core.Cursor().ActiveParagraph();
  // The nesting box is offered only when the cursor stands in a table cell.
  TWPTableDlg dialog(p != nullptr && p->IsCell(), parent);
  if (!RunDialog(dialog)) return false;
  return InsertTableAtCursor(core, dialog.Values());
}

// ---------------------------------------------------------------- picker

class TWPTableGrid : public QWidget {
 public:
  TWPTableGrid(TWPTableSelect& owner) : QWidget(&owner), m_owner(owner) {
    // Without tracking, Qt sends move events only while a button is held, and the size could not
    // be marked by hovering.
    setMouseTracking(true);
    setObjectName("grid");
  }
  // The 2 extra pixels hold the one-pixel offset and the closing line. Five columns of 16 pixels
  // need 82, with the last line at x = 81.
  QSize sizeHint() const override {
    const TWPTableSelectLogic& l = m_owner.Logic();
    return {l.GridColumns() * l.CellSide() + 2, l.GridRows() * l.CellSide() + 2};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const TWPTableSelectLogic& l = m_owner.Logic();
    const int c = l.CellSide();
    painter.fillRect(QRect(1, 1, l.GridColumns() * c, l.GridRows() * c), Qt::white);
    // Painted over the white cells but before the lines, so that the grid stays visible inside the
    // marked area.
    painter.fillRect(QRect(1, 1, l.MarkedColumns() * c, l.MarkedRows() * c), palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::Mid));
    for (int i = 0; i <= l.GridColumns(); ++i) painter.drawLine(1 + i * c, 1, 1 + i * c, 1 + l.GridRows() * c);
    for (int j = 0; j <= l.GridRows(); ++j) painter.drawLine(1, 1 + j * c, 1 + l.GridColumns() * c, 1 + j * c);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Takes off the one-pixel offset used in painting, so the logic gets coordinates from the
    // corner of the first cell.
    const QPoint p = event->position().toPoint() - QPoint(1, 1);
    if (event->buttons() & Qt::LeftButton) {
      m_dragged = true;
      if (m_owner.Logic().DragAt(p.x(), p.y())) {
        // The grid has a new size hint; the layout must be told before the popup is fitted to it.
        updateGeometry();
        m_owner.adjustSize();
      }
    } else {
      m_owner.Logic().MouseAt(p.x(), p.y());
    }
    m_owner.Marked();
  }
  // A press starts as a click, and any move with the left button held turns it into a drag.
  // Releasing after a drag keeps the window open with its mark; a plain click confirms.
  void mousePressEvent(QMouseEvent*) override { m_dragged = false; }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (!m_dragged) m_owner.Confirm();
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { m_owner.Confirm(); }

 private:
  TWPTableSelect& m_owner;
  bool m_dragged = false;
};

TWPTableSelect::TWPTableSelect(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_logic(QFontMetrics(font()).height()) {
  setObjectName("TWPTableSelect");
  setWindowTitle("New Table");
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(3, 3, 3, 3);
  Grid = new TWPTableGrid(*this);
  main->addWidget(Grid);
  auto* status = new QHBoxLayout;
  main->addLayout(status);
  Status = new QLabel(this);
  btnGridLines = new QToolButton(this);
  btnGridLines->setCheckable(true);
  btnGridLines->setChecked(true);
  btnGridLines->setText("#");
  btnGridLines->setToolTip("Toggles Grid Lines On/Off");
  btnForget = new QToolButton(this);
  btnForget->setText("X");
  btnForget->setToolTip("Forget It");
  status->addWidget(Status, 1);
  status->addWidget(btnGridLines);
  status->addWidget(btnForget);
  connect(btnForget, &QToolButton::clicked, this, &QDialog::reject);
  // Shows the status text for the initial, empty mark.
  Marked();
}

bool TWPTableSelect::GridLines() const { return btnGridLines->isChecked(); }

void TWPTableSelect::Marked() {
  Status->setText(QString::fromStdString(m_logic.StatusText()));
  Grid->update();
}

// With no column or no row marked, confirming closes the popup as a cancel.
void TWPTableSelect::Confirm() {
  if (m_logic.CanConfirm())
    accept();
  else
    reject();
}

// Enter is handled here because QDialog would look for a default push button, and the popup has
// only tool buttons. Other keys, Esc among them, go on to QDialog.
void TWPTableSelect::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return Confirm();
  QDialog::keyPressEvent(event);
}

void TWPTableSelect::PlaceBelow(const QRect& anchor) {
  // The size must be settled first, as the placing below uses width and height.
  adjustSize();
  QPoint at = anchor.bottomLeft() + QPoint(0, 1);
  if (const QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
    const QRect area = screen->availableGeometry();
    // With the usable area ending at x = 1919 and a popup 100 wide, an anchor at 1900 moves it to
    // 1819.
    at.setX(std::min(at.x(), area.right() - width()));
    // If it would pass the bottom of the screen, the popup goes above the anchor instead of
    // covering it.
    if (at.y() + height() > area.bottom()) at.setY(anchor.top() - height());
  }
  move(at);
}

bool ExecuteTableSelect(TWPEditorCore& core, const QRect& anchor, QWidget* parent) {
  if (!core.EditingAllowed()) return false;
  TWPTableSelect picker(parent);
  picker.PlaceBelow(anchor);
  if (!RunDialog(picker) || !picker.Logic().CanConfirm()) return false;
  // Alignment, width and nesting keep their defaults: left, 100 % and not nested.
  TWPTableValues values;
  values.Columns = picker.Logic().MarkedColumns();
  values.Rows = picker.Logic().MarkedRows();
  values.Borders = picker.GridLines();
  return InsertTableAtCursor(core, values);
}

}  // namespace zant
