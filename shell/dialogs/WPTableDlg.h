// The insert-table dialog ("Vložit tabulku") and the table size picker of the table toolbar ("New Table").
#pragma once

#include <QDialog>

#include "WPTableLogic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace zant {

class TWPTableDlg : public QDialog {
  Q_OBJECT
 public:
  // inTable shows "Vložená tabulka" (tables may be nested in this program).
  explicit TWPTableDlg(bool inTable, QWidget* parent = nullptr);
  TWPTableValues Values() const;
  void Reset();

  QSpinBox* Columns;
  QSpinBox* Rows;
  QComboBox* Alignment;
  QComboBox* Borders;
  QSpinBox* Width;
  QCheckBox* Nested;
  QPushButton* btnInsert;
  QPushButton* btnClose;
};

bool ExecuteTableDialog(TWPEditorCore& core, QWidget* parent = nullptr);

class TWPTableGrid;

// A borderless window of square cells: the mouse marks the size, a click or Enter confirms, Esc cancels.
class TWPTableSelect : public QDialog {
  Q_OBJECT
 public:
  explicit TWPTableSelect(QWidget* parent = nullptr);
  TWPTableSelectLogic& Logic() { return m_logic; }
  bool GridLines() const;
  // Places the window below the anchor rectangle (global pixels), moved back onto the screen.
  void PlaceBelow(const QRect& anchor);

  QWidget* Grid;  // the cells
  QLabel* Status;
  QToolButton* btnGridLines;
  QToolButton* btnForget;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class TWPTableGrid;
  void Marked();
  void Confirm();

  TWPTableSelectLogic m_logic;
};

// Opens the picker below the anchor and inserts the marked table; false when cancelled.
bool ExecuteTableSelect(TWPEditorCore& core, const QRect& anchor, QWidget* parent = nullptr);

}  // namespace zant
