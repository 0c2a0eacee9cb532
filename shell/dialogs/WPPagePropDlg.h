// The page setup dialog ("Page Layout"): paper list and size, orientation, margins, header and footer
// distances, and a drawn preview of the page.
#pragma once

#include <QDialog>

#include <functional>

#include "WPPagePropLogic.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace zant {

class TWPValueEdit;
class TWPPagePreview;
class IWPPrinterBackend;

// The platform's printer setup over a printer; false when it was cancelled.
using TWPPrinterSetupHook = std::function<bool(IWPPrinterBackend& printer, QWidget* parent)>;
// The printer setup of the platform over the Qt printer backend (other backends are left as they are).
bool QtPrinterSetup(IWPPrinterBackend& printer, QWidget* parent);

class TWPPagePropDlg : public QDialog {
  Q_OBJECT
 public:
  // "&Printer..." is enabled with an installed printer and a setup to run on it.
  TWPPagePropDlg(TWPPagePropLogic& logic, bool headerFooterMargins, QWidget* parent = nullptr,
                 IWPPrinterBackend* printer = nullptr, TWPPrinterSetupHook setup = {});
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
  void FillPaperList();
  void PaperChosen(int row);
  void PrinterClick();

  TWPPagePropLogic& m_logic;
  IWPPrinterBackend* m_printer;
  TWPPrinterSetupHook m_setup;
  TWPPagePreview* m_preview;
  bool m_filling = false;
};

// Opens the page setup on the document (or the cursor's section) and applies it as one undo step; false when
// cancelled. The papers and "&Printer..." are the current printer's.
bool ExecutePageDialog(TWPEditorCore& core, QWidget* parent = nullptr);
bool ExecutePageDialog(TWPEditorCore& core, IWPPrinterBackend& printer, const TWPPrinterSetupHook& setup,
                       QWidget* parent = nullptr);

}  // namespace zant
