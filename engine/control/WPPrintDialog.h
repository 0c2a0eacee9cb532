// The editor's print dialog run on a print source: which pages (all, from..to, or the selection), copies and
// collation, then printing through a print job.
#pragma once

#include <functional>
#include <memory>

#include "WPPrintJob.h"

namespace zant {

// What the dialog offers.
struct TWPPrintDialogRequest {
  int MinPage = 1;
  int MaxPage = 1;
  bool SelectionOffered = false;
};

// What the user chose.
struct TWPPrintDialogChoice {
  enum TRange : uint8_t { AllPages, PageRange, Selection };
  TRange Range = AllPages;
  int From = 1, To = 1;
  int Copies = 1;
  bool Collate = true;
};

// Shows a print dialog; false when it was cancelled.
using TWPPrintDialogHook = std::function<bool(const TWPPrintDialogRequest&, TWPPrintDialogChoice&)>;
// The selected text as a document of its own (the editor copies it in its native format); null when nothing
// is selected.
using TWPSelectionCopy = std::function<std::unique_ptr<TWPRTFDataCollection>()>;

// The document takes the printer's paper when its page is that paper already up to a twip (so that rounding
// costs no line), or the printer's orientation and paper when the printer was turned in the dialog; it is laid
// out again. True when the page changed.
bool FitDocumentToPrinterPaper(const TWPPrintSource& source, IWPPrinterBackend& printer);

// Runs the dialog and prints what it chose; false with no printer, on cancel or when printing failed.
bool ExecutePrintDialog(TWPPrintJob& job, IWPPrinterBackend& printer, const TWPPrintDialogHook& dialog,
                        const TWPSelectionCopy& selection = {});

// The platform's print dialog over the QPrinter of the backend; selectionFirst opens it with the selection
// chosen when the selection is offered.
TWPPrintDialogHook QtPrintDialog(TWPQtPrinterBackend& printer, QWidget* parent = nullptr, bool selectionFirst = false);

}  // namespace zant
