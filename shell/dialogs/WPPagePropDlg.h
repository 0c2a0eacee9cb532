// The page setup dialog ("Page Layout"): paper list and size, orientation, margins, header and footer
// distances, and a drawn preview of the page.
#pragma once

#include <QDialog>

#include "WPPagePropLogic.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace zant {

class TWPValueEdit;
class TWPPagePreview;

class TWPPagePropDlg : public QDialog {
  Q_OBJECT
 public:
  TWPPagePropDlg(TWPPagePropLogic& logic, bool headerFooterMargins, QWidget* parent = nullptr);
  // Reads the fields into the logic, corrects the margins and shows the corrected values.
  void Collect();

  QComboBox* PaperList;
  TWPValueEdit* PW;
  TWPValueEdit* PH;
  QRadioButton* Portrait;
  QRadioButton* Landscape;
  TWPValueEdit* MarginTop;
  TWPValueEdit* MarginBottom;
  TWPValueEdit* MarginLeft;
  TWPValueEdit* MarginRight;
  TWPValueEdit* MarginHeader;
  TWPValueEdit* MarginFooter;
  QComboBox* ApplyTo;  // shown when the cursor's section has its own page setup
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnPrinter;

 private:
  void Fill();
  void PaperChosen(int row);

  TWPPagePropLogic& m_logic;
  TWPPagePreview* m_preview;
  bool m_filling = false;
};

// Opens the page setup on the document (or the cursor's section) and applies it; false when cancelled.
bool ExecutePageDialog(TWPEditorCore& core, QWidget* parent = nullptr);

}  // namespace zant
