// The symbol dialog ("Symbol"): a font, a Unicode block shown as a grid of 32 columns, the recent symbols,
// an enlarged view with the code; a double click inserts at once, OK inserts and closes.
#pragma once

#include <QDialog>
#include <functional>

#include "WPSymbolLogic.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zant {

class TWPSymbolDlg : public QDialog {
  Q_OBJECT
 public:
  // insert is called for every insertion (empty when not bound to an editor).
  using TInsert = std::function<void(const std::string& font, char32_t character)>;
  TWPSymbolDlg(TWPSymbolLogic& logic, TInsert insert, QWidget* parent = nullptr);
  // The character at a grid cell, 0 for an empty cell.
  char32_t CharacterAt(int row, int column) const;
  void SelectCharacter(char32_t character);
  void InsertCurrent();
  int Insertions() const { return m_insertions; }

  QComboBox* FontList;
  QComboBox* BlockList;
  QTableWidget* Grid;
  QTableWidget* RecentList;
  QLabel* Enlarged;
  QLabel* Code;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  void FillGrid();
  void FillRecent();
  void ShowCurrent();

  TWPSymbolLogic& m_logic;
  TInsert m_insert;
  int m_insertions = 0;
};

// Bound to the editor: inserts at the cursor; Cancel takes back the last insertion.
bool ExecuteSymbolDialog(TWPEditorCore& core, QWidget* parent = nullptr);
// Not bound: the chosen font and character on OK (the bullets dialog's new bullet).
bool ChooseSymbol(std::string& font, char32_t& character, QWidget* parent = nullptr);

}  // namespace zant
