// Print jobs, the page loop and the printer adaptation.
#include "WPPrintJob.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "WPRTEDefs.h"

namespace zant {

namespace {

// Clears a flag on every way out of a scope.
struct TFlagGuard {
  bool& Flag;
  ~TFlagGuard() { Flag = false; }
};

// A4 as a printer reports it, 2100 x 2970 tenths of a millimetre, becomes 11906 x 16838 twips.
// Rounding can move a size by a twip, which is why paper sizes are compared with a tolerance.
int TenthMMToTwips(int tenthMM) { return static_cast<int>(std::lround(tenthMM / 100.0 * kTwipsPerCentimetre)); }
int TwipsToTenthMM(int twips) { return static_cast<int>(std::lround(twips / kTwipsPerCentimetre * 100.0)); }
bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

}  // namespace

// A handler in OnSetupPrinterEvent turns the adaptation on even when wpDoNotChangePrinterDefaults
// is set.
bool TWPPrintJob::PerPageAdaptation() const {
  return !HasPrintOption(PrintParameter(), wpDoNotChangePrinterDefaults) || OnSetupPrinterEvent != nullptr;
}

// A nested call returns false but still raises the nesting count, so it needs its own EndPrintJob
// just as the outermost call does. Without a printer the count stays untouched here and in
// EndPrintJob, which keeps such pairs balanced. If BeginDoc fails, the count is reset before the
// throw, so the caller must not end that job.
bool TWPPrintJob::BeginPrintJob(const std::string& title, int pageIndex) {
  if (!m_printer.HasPrinters()) return false;
  if (m_nesting++ > 0) return false;
  // The options are copied once for the whole job; PrintRange paints with this copy, so later
  // changes to PrintOptions do not reach pages of a running job.
  m_jobOptions = PrintParameter().PrintOptions;
  m_source.EnsureLaidOut();
  const std::string wanted = title.empty() ? PrintParameter().PrintTitle : title;
  if (!wanted.empty()) {
    m_printer.SetTitle(wanted);
  } else if (m_printer.Title().empty()) {
    const std::string now = CurrentTimeText ? CurrentTimeText()
                                            : QDateTime::currentDateTime().toString("HH:mm:ss").toStdString();
    m_printer.SetTitle("Printing " + now);
  }
  if (PerPageAdaptation()) AdaptPrinter(pageIndex);
  if (!m_printer.BeginDoc()) {
    m_nesting = 0;
    throw EWPEngineError("The printer could not start the print job");
  }
  m_firstPagePending = true;
  m_pageOpen = false;
  m_pageCounter = 0;
  return true;
}

// Undoes one BeginPrintJob and closes the platform job only when the count reaches zero. A surplus
// call is clamped back to zero and does not touch the printer.
bool TWPPrintJob::EndPrintJob() {
  if (!m_printer.HasPrinters()) return false;
  if (--m_nesting < 0) {
    m_nesting = 0;
    return true;
  }
  if (m_nesting > 0) return false;
  m_pageOpen = false;
  m_printer.EndDoc();
  if (OnPrintProgress) OnPrintProgress(0, 0);
  return true;
}

bool TWPPrintJob::PrintPages(int from, int to) {
  if (!m_printer.HasPrinters()) return false;
  if (m_inPrintPages) throw EWPEngineError("Illegal Recursion in PrintPages()!");
  m_inPrintPages = true;
  // The guard is created after the recursion check, so a refused inner call, for instance from a
  // progress handler, leaves the flag set for the outer call still running.
  TFlagGuard guard{m_inPrintPages};
  return PrintRange(from, to);
}

bool TWPPrintJob::PrintRange(int from, int to) {
  if (m_source.PageCount() == 0) m_source.LayOut();
  const int count = m_source.PageCount();
  const bool adapt = PerPageAdaptation();
  if (to < from) {
    from = std::min(from, count);
    if (to == 0) to = 1;
  } else {
    to = std::min(to, count);
    if (from == 0) from = 1;
  }
  if (m_pageOpen) m_pageOpen = false;  // the device page of an earlier range ends with the next one
  if (adapt) AdaptPrinter(from - 1);
  const bool started = BeginPrintJob(std::string(), 0);
  // The page that BeginDoc opens serves the first page printed, so NewPage is called only from the
  // second page on. For "1-3,5" the outer job leaves m_firstPagePending set, page 1 clears it, and
  // the later range starts with NewPage for page 5. That page has m_pageCounter 4, since the
  // counter runs on across ranges.
  bool newPage = !started && !m_firstPagePending;
  bool allValid = true;
  try {
    const int step = to < from ? -1 : 1;
    for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
      ++m_pageCounter;
      // The next page's setup is applied before NewPage opens that page.
      if (adapt && i != from) AdaptPrinter(i - 1);
      if (newPage) {
        if (!m_printer.NewPage(i)) throw EWPEngineError("The printer could not start a new page");
        m_pageOpen = true;
      }
      m_printer.PageStarting(i);
      if (OnPrintProgress) OnPrintProgress(i, count);
      // The painter's origin is the corner of the printable area; moving back by the physical
      // offset puts the document's corner on the paper's edge. With an offset of 100 pixels the
      // page is painted at -100.
      const int x = -m_printer.PhysicalOffsetX(), y = -m_printer.PhysicalOffsetY();
      if (!PrintPage(i, x, y, m_jobOptions, m_pageCounter)) allValid = false;
      m_firstPagePending = false;
      m_pageOpen = !(adapt && i != to);
      newPage = true;
    }
  } catch (...) {
    // Balances this function's own BeginPrintJob. When a page list is printing, the platform job
    // ends only in the outer handler.
    EndPrintJob();
    throw;
  }
  EndPrintJob();
  return allValid;
}

bool TWPPrintJob::PrintPages(const std::string& pageList) {
  if (!m_printer.HasPrinters()) return false;
  std::vector<std::pair<int, int>> ranges;
  if (!pageList.empty()) {
    if (!ParsePageList(pageList, ranges)) return false;
  } else if (PrintParameter().PageSides == wpsAll) {
    // The open upper end is cut to the page count in PrintRange, after the layout exists.
    ranges.emplace_back(1, std::numeric_limits<int>::max());
  } else {
    m_source.EnsureLaidOut();
    const int first = PrintParameter().PageSides == wpsOdd ? 1 : 2;
    for (int page = first; page <= m_source.PageCount(); page += 2) ranges.emplace_back(page, page);
  }
  // This outer job makes the BeginPrintJob of each range a nested one, so all ranges land in a
  // single platform job.
  BeginPrintJob(std::string(), 0);
  bool ok = true;
  try {
    // The call stands before "&& ok" so that an invalid page in one range does not keep later
    // ranges from printing.
    for (const auto& [from, to] : ranges) ok = PrintPages(from, to) && ok;
  } catch (...) {
    EndPrintJob();
    throw;
  }
  EndPrintJob();
  return ok;
}

bool TWPPrintJob::PrintPage(int pageNumber, int x, int y, uint16_t options, int printPageNumber) {
  QPainter* painter = m_printer.Painter();
  // A missing painter is an error and throws, while a page number out of range only returns false,
  // before the painter's state is changed.
  if (painter == nullptr) throw EWPEngineError("Canvas may not be nil!");
  if (pageNumber < 1 || pageNumber > m_source.PageCount()) return false;
  TWPPagePaintOptions paint;
  paint.Printing = true;
  painter->save();
  painter->translate(x, y);
  m_source.PaintPage(*painter, pageNumber - 1, m_printer.ResolutionX(), m_printer.ResolutionY(), paint, options,
                     printPageNumber);
  painter->restore();
  return true;
}

void TWPPrintJob::ReadPaperList() {
  m_papers.clear();
  m_paperTwips.clear();
  m_papersPrinter = m_printer.PrinterName();
  // Set before the read, so a printer that gives no list is not asked again until its name
  // changes.
  m_papersRead = true;
  std::vector<TWPPrinterPaper> read;
  if (!m_printer.ReadPapers(read)) return;
  for (const TWPPrinterPaper& paper : read) {
    if (paper.WidthTenthMM <= 0 || paper.HeightTenthMM < 1) continue;
    m_papers.push_back(paper);
    m_paperTwips.push_back({paper.Code, TenthMMToTwips(paper.WidthTenthMM), TenthMMToTwips(paper.HeightTenthMM)});
  }
}

// The first paper within 1 twip of both sizes, else the last within 89 twips, else a paper of the page's own
// size; sizes are compared short side first.
void TWPPrintJob::ChoosePaper(int width, int height, TWPPrinterDevMode& mode) const {
  const int shortSide = std::min(width, height), longSide = std::max(width, height);
  // Zero stands for no match. An exact match ends the search; a near one is kept while the loop
  // looks on for an exact one.
  int found = 0;
  for (const TPaperTwips& paper : m_paperTwips) {
    const int paperShort = std::min(paper.Width, paper.Height), paperLong = std::max(paper.Width, paper.Height);
    if (Near(paperShort, shortSide, kPaperExactTolerance) && Near(paperLong, longSide, kPaperExactTolerance)) {
      found = paper.Code;
      break;
    }
    if (Near(paperShort, shortSide, kPaperNearTolerance) && Near(paperLong, longSide, kPaperNearTolerance)) {
      found = paper.Code;
    }
  }
  if (found != 0) {
    mode.PaperCode = found;
    for (const TWPPrinterPaper& paper : m_papers) {
      if (paper.Code == found) {
        mode.PaperWidthTenthMM = paper.WidthTenthMM;
        mode.PaperHeightTenthMM = paper.HeightTenthMM;
      }
    }
    return;
  }
  // The custom size is stored short side first, as for a portrait sheet; AdaptPrinter sets the
  // orientation separately afterwards.
  mode.PaperCode = kWPUserDefinedPaper;
  mode.PaperWidthTenthMM = TwipsToTenthMM(shortSide);
  mode.PaperHeightTenthMM = TwipsToTenthMM(longSide);
}

// Collects the needed changes as bits, lets the event handler see them and edit the mode, then
// fills in the mode for each bit.
void TWPPrintJob::AdaptPrinter(int pageIndex) {
  m_source.EnsureLaidOut();
  if (pageIndex < 0 || pageIndex >= m_source.PageCount()) return;
  const TWPVirtPage& page = m_source.Pages().Page(pageIndex);
  const TWPRTFEngineBasis& engine = *m_source.Engine;
  const int width = page.WidthTwips > 0 ? page.WidthTwips : engine.XToTwips(page.Width);
  const int height = page.HeightTwips > 0 ? page.HeightTwips : engine.YToTwips(page.Height);
  const bool pageLandscape = height < width;

  const int resX = std::max(m_printer.ResolutionX(), 1), resY = std::max(m_printer.ResolutionY(), 1);
  // Device pixels become twips, widened to 64 bits so the product cannot overflow. At 600 dpi,
  // 4960 pixels give 11904 twips, which is within kOrientationTolerance of an A4 width of 11906.
  const int physicalWidth = static_cast<int>(int64_t{m_printer.PhysicalWidth()} * 1440 / resX);
  const int physicalHeight = static_cast<int>(int64_t{m_printer.PhysicalHeight()} * 1440 / resY);
  // The list is read only between jobs and kept until another printer is chosen.
  if (!m_printer.Printing() && (!m_papersRead || m_printer.PrinterName() != m_papersPrinter)) ReadPaperList();

  TWPPrinterDevMode mode = m_printer.DevMode();
  const TWPPrinterDevMode before = mode;
  uint32_t changes = 0;
  if (PrintParameter().FirstPagePaperSource != 0 || PrintParameter().AllPagePaperSource != 0) changes |= SetOf(wpcTray);
  const bool printerLandscape = mode.Orientation == wpoLandscape;
  if (printerLandscape == pageLandscape) {
    if (!Near(physicalWidth, width, kOrientationTolerance) || !Near(physicalHeight, height, kOrientationTolerance)) {
      changes |= SetOf(wpcPaper);
    }
  } else {
    changes |= SetOf(wpcOrientation);
    // The printer is turned against the page, so its width is compared with the page's height. A
    // portrait A4 printer and a landscape A4 page therefore need only a new orientation, not new
    // paper.
    if (!Near(physicalWidth, height, kOrientationTolerance) || !Near(physicalHeight, width, kOrientationTolerance)) {
      changes |= SetOf(wpcPaper);
    }
  }
  if (PrintParameter().DuplexMode != wpdDontChangeDuplex && m_printer.DuplexSupported()) changes |= SetOf(wpcDuplex);
  const bool idle = !m_printer.Printing();
  if (OnSetupPrinterEvent) {
    // The handler gets the change bits by value, so it can influence only the mode. Fields whose
    // bit is set may be overwritten by the steps below.
    OnSetupPrinterEvent(*this, PrintParameter(), changes, page, pageIndex, mode, idle, m_printer);
  }

  if (changes & SetOf(wpcPaper)) ChoosePaper(width, height, mode);
  if (changes & (SetOf(wpcPaper) | SetOf(wpcOrientation))) {
    mode.Orientation = pageLandscape ? wpoLandscape : wpoPortrait;
  }
  if (changes & SetOf(wpcDuplex)) {
    mode.Duplex = PrintParameter().DuplexMode == wpdHorizontal ? wpdxHorizontal
                  : PrintParameter().DuplexMode == wpdVertical ? wpdxVertical
                                                             : wpdxSimplex;
  }
  if (changes & SetOf(wpcTray)) {
    // Read after the duplex step so that a mode just switched on counts. In duplex, page indexes 0
    // and 1 share the first sheet and so the first-page tray; index 2 starts the next sheet.
    const bool duplex = mode.Duplex != wpdxSimplex;
    const bool firstSheet = pageIndex == 0 || (duplex && pageIndex == 1);
    int tray = PrintParameter().AllPagePaperSource;
    if (firstSheet && PrintParameter().FirstPagePaperSource != 0) tray = PrintParameter().FirstPagePaperSource;
    if (tray != 0) mode.Tray = tray;
  }
  if (!(mode == before)) m_printer.SetDevMode(mode);
}

// "1-3,5;8-6" gives (1,3), (5,5) and (8,6); a descending pair is kept as it is and prints
// backwards. A trailing separator is accepted, but an empty entry as in "1,,2" fails, as does an
// empty list. On failure the ranges read so far stay in the output.
bool ParsePageList(const std::string& list, std::vector<std::pair<int, int>>& ranges) {
  ranges.clear();
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < list.size() && list[i] == ' ') ++i;
  };
  auto number = [&](int& out) {
    skipBlanks();
    const size_t start = i;
    int64_t value = 0;
    // Stops after nine significant digits, so the value fits an int. A tenth digit is left unread
    // and makes the list fail as an unexpected character.
    while (i < list.size() && list[i] >= '0' && list[i] <= '9' && value < 100000000) {
      value = value * 10 + (list[i++] - '0');
    }
    out = static_cast<int>(value);
    return i > start;
  };
  while (true) {
    skipBlanks();
    if (i >= list.size()) break;
    int from = 0, to = 0;
    if (!number(from)) return false;
    to = from;
    skipBlanks();
    if (i < list.size() && list[i] == '-') {
      ++i;
      // An open end such as "4-" runs to the last page.
      if (!number(to)) to = std::numeric_limits<int>::max();
    }
    ranges.emplace_back(from, to);
    skipBlanks();
    if (i < list.size() && (list[i] == ',' || list[i] == ';')) ++i;
    else if (i < list.size()) return false;
  }
  return !ranges.empty();
}

}  // namespace zant
