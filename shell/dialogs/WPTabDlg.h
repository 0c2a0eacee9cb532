// The tab dialog ("Tabulátory"): the list of stops, the position field with its buttons, kind and fill.
#pragma once

#include <QDialog>

#include "WPTabLogic.h"

class QButtonGroup;
class QListWidget;
class QPushButton;

namespace zant {

class TWPValueEdit;

class TWPTabDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TWPTabDlg(TWPTabLogic& logic, QWidget* parent = nullptr);

  TWPValueEdit* DefaultTab;
  QListWidget* TabList;
  TWPValueEdit* Position;
  QPushButton* btnInsert;
  QPushButton* btnDelete;
  QPushButton* btnDeleteAll;
  QButtonGroup* Kinds;
  QButtonGroup* Fills;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  void Rebuild(int select);
  void Selected(int row);
  void KindOrFillChanged();
  void UpdateButtons();

  TWPTabLogic& m_logic;
  bool m_loading = false;
};

// Opens the tab dialog on the selected paragraphs and applies it; false when cancelled or read-only.
bool ExecuteTabDialog(TWPEditorCore& core, QWidget* parent = nullptr);

}  // namespace zant
