// The print dialog's choices turned into print jobs.
#include "WPPrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

#include <cstdlib>
#include <limits>

namespace zant {

namespace {

// Prints from..to of the job with copies: collated as whole passes in one job, else by the printer.
bool PrintCopies(TWPPrintJob& job, IWPPrinterBackend& printer, int from, int to, int copies, bool collate) {
  // Starts from the current mode so that paper, orientation, duplex and tray survive; only copies
  // and collation change.
  TWPPrinterDevMode mode = printer.DevMode();
  // Collated copies come from the loop below, so the device must make one of each page; leaving 3
  // here as well would give 9.
  mode.Copies = collate ? 1 : std::max(copies, 1);
  mode.Collate = collate;
  printer.SetDevMode(mode);
  if (!collate || copies <= 1) return job.PrintPages(from, to);
  bool ok = true;
  // One job spans all passes: 2 collated copies of pages 3 to 4 come out as 3, 4, 3, 4.
  job.BeginPrintJob(std::string(), from - 1);
  try {
    // The call stands left of the &&, so a failed pass does not skip the later ones, yet the
    // result stays false.
    for (int copy = 0; copy < copies; ++copy) ok = job.PrintPages(from, to) && ok;
  } catch (...) {
    // The job is closed on an exception too, before it travels on to the caller.
    job.EndPrintJob();
    throw;
  }
  job.EndPrintJob();
  return ok;
}

}  // namespace

// Gives the document the printer's paper and lays it out again; true only when something changed.
bool FitDocumentToPrinterPaper(const TWPPrintSource& source, IWPPrinterBackend& printer) {
  TTextHeader& header = source.Document().Header();
  const int resX = std::max(printer.ResolutionX(), 1), resY = std::max(printer.ResolutionY(), 1);
  // Device pixels to units of 1440 per inch: 5100 pixels at 600 per inch give 12240. The product
  // is formed in 64 bits so it cannot overflow.
  const int paperWidth = static_cast<int>(int64_t{printer.PhysicalWidth()} * 1440 / resX);
  const int paperHeight = static_cast<int>(int64_t{printer.PhysicalHeight()} * 1440 / resY);
  const bool printerLandscape = printer.DevMode().Orientation == wpoLandscape;
  const bool sameOrientation = printerLandscape == header.Landscape();
  const bool nearlyThePaper = std::abs(header.PageWidth() - paperWidth) <= kPaperExactTolerance &&
                              std::abs(header.PageHeight() - paperHeight) <= kPaperExactTolerance;
  // In the same orientation only a deviation within the tolerance is evened out; a clearly
  // different page size is left alone. A differing orientation takes the printer's paper whatever
  // the sizes.
  if (paperWidth <= 0 || paperHeight <= 0 || (sameOrientation && !nearlyThePaper)) return false;
  if (sameOrientation && header.PageWidth() == paperWidth && header.PageHeight() == paperHeight) return false;
  header.SetLandscape(printerLandscape);
  header.SetPageWidth(paperWidth);
  header.SetPageHeight(paperHeight);
  source.Engine->InvalidateBlock(source.Body());
  source.LayOut();
  return true;
}

bool ExecutePrintDialog(TWPPrintJob& job, IWPPrinterBackend& printer, const TWPPrintDialogHook& dialog,
                        const TWPSelectionCopy& selection) {
  if (!printer.HasPrinters() || !dialog) return false;
  const TWPPrintSource& source = job.Source();
  source.EnsureLaidOut();
  TWPPrintDialogRequest request;
  // At least 1, so the dialog's page range is never empty.
  request.MaxPage = std::max(source.PageCount(), 1);
  request.SelectionOffered =
      selection != nullptr && !HasPrintOption(job.PrintParameter(), wpDontAllowSelectionPrinting);
  job.AdaptPrinter(0);
  TWPPrintDialogChoice choice;
  // Preset to the last page, for a hook that leaves the range untouched.
  choice.To = request.MaxPage;
  if (!dialog(request, choice)) return false;
  // Comes after the dialog because the user may have changed paper or orientation there.
  FitDocumentToPrinterPaper(source, printer);
  if (choice.Range == TWPPrintDialogChoice::Selection && request.SelectionOffered) {
    std::unique_ptr<TWPRTFDataCollection> copy = selection();
    if (!copy) return false;
    // Must precede the move below, which leaves copy null.
    copy->PrintParameter() = job.PrintParameter();
    // Owns the copied selection and has to outlive the job that prints from it.
    TWPLaidOutDocument laidOut(std::move(copy), source.Engine->ResolutionX());
    laidOut.Source().LayOut();
    TWPPrintJob selected(laidOut.Source(), printer);
    return PrintCopies(selected, printer, 1, std::numeric_limits<int>::max(), choice.Copies, choice.Collate);
  }
  const bool range = choice.Range == TWPPrintDialogChoice::PageRange;
  // The page count is asked again instead of using request.MaxPage, since the fitting above may
  // have changed it.
  return PrintCopies(job, printer, range ? choice.From : 1, range ? choice.To : source.PageCount(), choice.Copies,
                     choice.Collate);
}

// The hook keeps a reference to the printer and the bare parent pointer, so both must outlive it.
TWPPrintDialogHook QtPrintDialog(TWPQtPrinterBackend& printer, QWidget* parent, bool selectionFirst) {
  return [&printer, parent, selectionFirst](const TWPPrintDialogRequest& request, TWPPrintDialogChoice& choice) {
    QPrinter& qt = printer.Printer();
    // PrintCopies leaves its count in the printer, so without this reset the dialog would open
    // with the copies of the previous job.
    qt.setCopyCount(1);
    qt.setCollateCopies(true);
    qt.setPrintRange(selectionFirst && request.SelectionOffered ? QPrinter::Selection : QPrinter::AllPages);
    QPrintDialog dialog(&qt, parent);
    dialog.setMinMax(request.MinPage, request.MaxPage);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, request.SelectionOffered);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // Cancelling leaves choice as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    switch (dialog.printRange()) {
      case QAbstractPrintDialog::Selection: choice.Range = TWPPrintDialogChoice::Selection; break;
      case QAbstractPrintDialog::PageRange: choice.Range = TWPPrintDialogChoice::PageRange; break;
      default: choice.Range = TWPPrintDialogChoice::AllPages; break;
    }
    choice.From = dialog.fromPage();
    choice.To = dialog.toPage();
    // Copies and collation are read from the QPrinter, which the dialog writes its settings to.
    choice.Copies = qt.copyCount();
    choice.Collate = qt.collateCopies();
    return true;
  };
}

}  // namespace zant
