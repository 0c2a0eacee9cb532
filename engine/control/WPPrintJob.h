// Printing of a print source: print jobs that nest, the page loop of PrintPages with its ranges and order,
// one page through the page painter at the printer's resolution, and the printer set up for each page
// (paper, orientation, duplex, tray).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "WPPrintBackend.h"
#include "WPPrintParameter.h"
#include "WPPrintSource.h"

namespace zant {

// What the printer adaptation decided to change (bit n is member n).
enum TWPPrinterChange : uint8_t { wpcPaper = 0, wpcOrientation = 1, wpcDuplex = 2, wpcTray = 3 };

// Paper matching tolerances in twips.
constexpr int kPaperExactTolerance = 1;
constexpr int kPaperNearTolerance = 89;
constexpr int kOrientationTolerance = 10;
constexpr double kTwipsPerCentimetre = 566.929;

class TWPPrintJob {
 public:
  TWPPrintJob(const TWPPrintSource& source, IWPPrinterBackend& printer) : m_source(source), m_printer(printer) {}

  // The document's print parameters.
  TWPPrintParameter& PrintParameter() const { return m_source.Document().PrintParameter(); }
  // Raised by the printer adaptation; may change the device mode before it is applied.
  using TSetupPrinterEvent =
      std::function<void(TWPPrintJob& job, const TWPPrintParameter& parameter, uint32_t changes,
                         const TWPVirtPage& page, int pageIndex, TWPPrinterDevMode& mode, bool idle,
                         IWPPrinterBackend& printer)>;
  TSetupPrinterEvent OnSetupPrinterEvent;
  // Told before each page goes to the printer (its number and the document's page count), and with (0, 0) when
  // the outermost job has ended, so that a status display can follow the job.
  std::function<void(int pageNumber, int pageCount)> OnPrintProgress;
  // The current time for the default job title; replaceable for tests.
  std::function<std::string()> CurrentTimeText;

  // Jobs nest: true only when this call started the platform job.
  bool BeginPrintJob(const std::string& title, int pageIndex);
  // True when the job was ended (the outermost end, or an end without a begin).
  bool EndPrintJob();
  // Pages from..to (1-based) in one job; to < from prints backwards. True when every page number was valid.
  bool PrintPages(int from, int to);
  // The pages of a list such as "1-3,5;8-6" in one job; an empty list prints the pages PageSides selects.
  bool PrintPages(const std::string& pageList);
  // Paints page pageNumber (1-based) on the printer canvas at (x, y) printer pixels; page numbers show
  // printPageNumber (its place in the job) when the options say so.
  bool PrintPage(int pageNumber, int x, int y, uint16_t options, int printPageNumber = 0);
  // Sets the printer up for page index (0-based).
  void AdaptPrinter(int pageIndex);

  const TWPPrintSource& Source() const { return m_source; }
  int Nesting() const { return m_nesting; }
  int PageCounter() const { return m_pageCounter; }
  bool PageOpen() const { return m_pageOpen; }
  const std::vector<TWPPrinterPaper>& PaperList() const { return m_papers; }  // sizes in tenths of mm

 private:
  struct TPaperTwips {
    int Code, Width, Height;
  };
  bool PerPageAdaptation() const;
  void ReadPaperList();
  void ChoosePaper(int width, int height, TWPPrinterDevMode& mode) const;
  bool PrintRange(int from, int to);

  const TWPPrintSource& m_source;
  IWPPrinterBackend& m_printer;
  int m_nesting = 0;
  bool m_pageOpen = false;
  bool m_firstPagePending = false;
  uint16_t m_jobOptions = 0;
  bool m_inPrintPages = false;
  int m_pageCounter = 0;
  std::vector<TWPPrinterPaper> m_papers;
  std::vector<TPaperTwips> m_paperTwips;
  std::string m_papersPrinter;
  bool m_papersRead = false;
};

// The page numbers of a page list ("1-3,5;8-6", blanks ignored) as ranges (from, to); false for a list that
// cannot be read.
bool ParsePageList(const std::string& list, std::vector<std::pair<int, int>>& ranges);

}  // namespace zant
