// A printer for tests: a paper list, duplex support and offsets as set up, a small picture as its canvas,
// and a record of the jobs and of the settings each printed page came out with.
#pragma once

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WPPrintBackend.h"

namespace zant {

class TFakePrinterBackend : public IWPPrinterBackend {
 public:
  struct TPrintedPage {
    int Page = 0;
    TWPPrinterDevMode Mode;
  };

  bool Installed = true;
  bool Duplex = true;
  bool PapersReadable = true;
  std::string Name = "Fake";
  std::vector<TWPPrinterPaper> Papers{{1, "A4", 2100, 2970}, {2, "Letter", 2159, 2794}, {3, "A3", 2970, 4200}};
  TWPPrinterDevMode Mode{1, 2100, 2970};
  int Resolution = 600;
  int OffsetX = 0, OffsetY = 0;
  std::string JobTitle;

  int Begins = 0, Ends = 0, NewPages = 0, PaperReads = 0;
  std::vector<TPrintedPage> Printed;
  std::vector<TWPPrinterDevMode> DevModesSet;

  bool HasPrinters() const override { return Installed; }
  std::string PrinterName() const override { return Name; }
  bool ReadPapers(std::vector<TWPPrinterPaper>& papers) override {
    ++PaperReads;
    if (!PapersReadable) return false;
    papers = Papers;
    return true;
  }
  bool DuplexSupported() const override { return Duplex; }
  TWPPrinterDevMode DevMode() const override { return Mode; }
  void SetDevMode(const TWPPrinterDevMode& mode) override {
    Mode = mode;
    DevModesSet.push_back(mode);
  }
  // The paper turned as the orientation says, like a driver reports it.
  int PhysicalWidth() const override { return Pixels(Mode.Orientation == wpoLandscape ? LongSide() : ShortSide()); }
  int PhysicalHeight() const override { return Pixels(Mode.Orientation == wpoLandscape ? ShortSide() : LongSide()); }
  int ResolutionX() const override { return Resolution; }
  int ResolutionY() const override { return Resolution; }
  int PhysicalOffsetX() const override { return OffsetX; }
  int PhysicalOffsetY() const override { return OffsetY; }
  std::string Title() const override { return JobTitle; }
  void SetTitle(const std::string& title) override { JobTitle = title; }
  bool Printing() const override { return m_painter != nullptr; }
  bool BeginDoc() override {
    ++Begins;
    // A small picture: what is painted beyond it is clipped, only the calls matter here.
    m_image = QImage(200, 280, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&m_image);
    return true;
  }
  bool NewPage(int) override {
    ++NewPages;
    return true;
  }
  void PageStarting(int page) override { Printed.push_back({page, Mode}); }
  bool EndDoc() override {
    ++Ends;
    m_painter.reset();
    return true;
  }
  QPainter* Painter() override { return m_painter.get(); }

  std::vector<int> PrintedPages() const {
    std::vector<int> pages;
    for (const TPrintedPage& p : Printed) pages.push_back(p.Page);
    return pages;
  }

 private:
  int ShortSide() const { return std::min(Mode.PaperWidthTenthMM, Mode.PaperHeightTenthMM); }
  int LongSide() const { return std::max(Mode.PaperWidthTenthMM, Mode.PaperHeightTenthMM); }
  int Pixels(int tenthMM) const { return static_cast<int>(tenthMM * static_cast<int64_t>(Resolution) / 254); }

  QImage m_image;
  std::unique_ptr<QPainter> m_painter;
};

}  // namespace zant
