// The QPrinter backend: papers from the printer's supported page sizes, settings through QPageLayout.
#include "WPPrintBackend.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace zant {

namespace {

// Paper codes are QPageSize ids counted from 1 (0 means "none" in device modes).
int CodeOf(QPageSize::PageSizeId id) { return static_cast<int>(id) + 1; }

// Rounds to the nearest tenth, so 215.9 mm gives 2159 even when the floating-point product lands
// just under it.
int TenthMM(qreal millimetres) { return static_cast<int>(std::lround(millimetres * 10)); }

}  // namespace

TWPQtPrinterBackend::TWPQtPrinterBackend(const std::string& printerName) {
  m_hasPrinters = !QPrinterInfo::availablePrinterNames().isEmpty();
  // An empty name selects the default printer; a name that no printer bears gives a null info.
  const QPrinterInfo info = printerName.empty() ? QPrinterInfo::defaultPrinter()
                                                : QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  // A null info cannot describe a device, so the printer is then made without one and Qt chooses
  // its target.
  m_printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                            : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  // Page coordinates count from the paper's edge.
  m_printer->setFullPage(true);
}

TWPQtPrinterBackend::~TWPQtPrinterBackend() {
  // Ends a job that is still running while the printer it paints on still exists.
  if (m_painter.isActive()) m_painter.end();
}

std::string TWPQtPrinterBackend::PrinterName() const { return m_printer->printerName().toStdString(); }

// The list is cleared first, so a false result leaves it empty and never holding the papers of
// another printer.
bool TWPQtPrinterBackend::ReadPapers(std::vector<TWPPrinterPaper>& papers) {
  papers.clear();
  const QPrinterInfo info(*m_printer);
  if (info.isNull()) return false;
  for (const QPageSize& size : info.supportedPageSizes()) {
    // A custom size has no entry of its own; DevMode and SetDevMode carry it as
    // kWPUserDefinedPaper with its measures.
    if (size.id() == QPageSize::Custom) continue;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    papers.push_back({CodeOf(size.id()), size.name().toStdString(), TenthMM(mm.width()), TenthMM(mm.height())});
  }
  return true;
}

// Only a mode that names the binding side counts; a printer listing just the automatic or the
// one-sided mode gives false.
bool TWPQtPrinterBackend::DuplexSupported() const {
  const QPrinterInfo info(*m_printer);
  for (QPrinter::DuplexMode mode : info.supportedDuplexModes()) {
    if (mode == QPrinter::DuplexLongSide || mode == QPrinter::DuplexShortSide) return true;
  }
  return false;
}

// Read afresh from the QPrinter on each call, so changes that a print dialog makes to it show up
// here. The paper's width and height are those of the page size itself and stay unswapped in
// landscape, unlike PhysicalWidth and PhysicalHeight.
TWPPrinterDevMode TWPQtPrinterBackend::DevMode() const {
  TWPPrinterDevMode mode;
  const QPageLayout layout = m_printer->pageLayout();
  const QPageSize size = layout.pageSize();
  mode.PaperCode = size.id() == QPageSize::Custom ? kWPUserDefinedPaper : CodeOf(size.id());
  const QSizeF mm = size.size(QPageSize::Millimeter);
  mode.PaperWidthTenthMM = TenthMM(mm.width());
  mode.PaperHeightTenthMM = TenthMM(mm.height());
  mode.Orientation = layout.orientation() == QPageLayout::Landscape ? wpoLandscape : wpoPortrait;
  switch (m_printer->duplex()) {
    case QPrinter::DuplexLongSide: mode.Duplex = wpdxVertical; break;
    case QPrinter::DuplexShortSide: mode.Duplex = wpdxHorizontal; break;
    // The automatic mode also ends up here and is reported as simplex.
    default: mode.Duplex = wpdxSimplex; break;
  }
  mode.Tray = m_printer->paperSource() == QPrinter::Auto ? 0 : static_cast<int>(m_printer->paperSource());
  mode.Copies = m_printer->copyCount();
  mode.Collate = m_printer->collateCopies();
  return mode;
}

void TWPQtPrinterBackend::SetDevMode(const TWPPrinterDevMode& mode) {
  QPageSize size;
  if (mode.PaperCode > 0 && mode.PaperCode != kWPUserDefinedPaper) {
    // Takes back the 1 that CodeOf added: code 1 is page size id 0.
    size = QPageSize(static_cast<QPageSize::PageSizeId>(mode.PaperCode - 1));
  } else {
    // Tenths go back to millimetres, 2100 to 210.0. With ExactMatch a standard size is taken only
    // when the measures equal it, so a near miss keeps its own measures.
    size = QPageSize(QSizeF(mode.PaperWidthTenthMM / 10.0, mode.PaperHeightTenthMM / 10.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
  }
  // An invalid size leaves the present paper in place, while the settings below still apply.
  if (size.isValid()) m_printer->setPageSize(size);
  m_printer->setPageOrientation(mode.Orientation == wpoLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  m_printer->setDuplex(mode.Duplex == wpdxVertical     ? QPrinter::DuplexLongSide
                       : mode.Duplex == wpdxHorizontal ? QPrinter::DuplexShortSide
                                                       : QPrinter::DuplexNone);
  if (mode.Tray > 0) m_printer->setPaperSource(static_cast<QPrinter::PaperSource>(mode.Tray));
  // A count of 0 or less becomes one copy.
  m_printer->setCopyCount(std::max(mode.Copies, 1));
  m_printer->setCollateCopies(mode.Collate);
}

// The whole sheet with its margins, turned by the orientation: landscape swaps width and height.
int TWPQtPrinterBackend::PhysicalWidth() const {
  return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).width();
}

int TWPQtPrinterBackend::PhysicalHeight() const {
  return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).height();
}

// QPrinter has one resolution for both axes, so X and Y give the same value.
int TWPQtPrinterBackend::ResolutionX() const { return m_printer->resolution(); }
int TWPQtPrinterBackend::ResolutionY() const { return m_printer->resolution(); }

// In full-page mode the painter's origin already is the paper's corner.
int TWPQtPrinterBackend::PhysicalOffsetX() const { return 0; }
int TWPQtPrinterBackend::PhysicalOffsetY() const { return 0; }

std::string TWPQtPrinterBackend::Title() const { return m_printer->docName().toStdString(); }
void TWPQtPrinterBackend::SetTitle(const std::string& title) { m_printer->setDocName(QString::fromStdString(title)); }

// With a job already running this succeeds without starting another.
bool TWPQtPrinterBackend::BeginDoc() { return m_painter.isActive() || m_painter.begin(m_printer.get()); }

bool TWPQtPrinterBackend::NewPage(int) { return m_printer->newPage(); }

// Ending without a running job counts as success, so a repeated call does no harm.
bool TWPQtPrinterBackend::EndDoc() { return !m_painter.isActive() || m_painter.end(); }

}  // namespace zant
