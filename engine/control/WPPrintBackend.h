// The printer behind printing: a small interface over the platform's printing system, and its implementation
// over QPrinter and QPrinterInfo (CUPS). Tests put a fake in its place.
#pragma once

#include <QPainter>

#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace zant {

// A paper the printer offers: its code and size in tenths of millimetres.
struct TWPPrinterPaper {
  int Code = 0;
  std::string Name;
  int WidthTenthMM = 0;
  int HeightTenthMM = 0;
};

constexpr int kWPUserDefinedPaper = 256;
enum TWPPrinterOrientation : int { wpoPortrait = 1, wpoLandscape = 2 };
enum TWPPrinterDuplex : int { wpdxSimplex = 1, wpdxVertical = 2, wpdxHorizontal = 3 };

// The printer's settings for the next pages, as a device mode holds them.
struct TWPPrinterDevMode {
  int PaperCode = 0;  // a code of the paper list, or kWPUserDefinedPaper with the size below
  int PaperWidthTenthMM = 0;
  int PaperHeightTenthMM = 0;
  int Orientation = wpoPortrait;
  int Duplex = wpdxSimplex;
  int Tray = 0;  // 0 = the printer's default
  int Copies = 1;
  bool Collate = true;
  bool operator==(const TWPPrinterDevMode&) const = default;
};

class IWPPrinterBackend {
 public:
  virtual ~IWPPrinterBackend() = default;

  // Whether any printer is installed; read when the backend was made.
  virtual bool HasPrinters() const = 0;
  // Identifies the current printer; a change means its paper list must be read again.
  virtual std::string PrinterName() const = 0;
  // Reads the driver's paper list; false when it cannot be read.
  virtual bool ReadPapers(std::vector<TWPPrinterPaper>& papers) = 0;
  virtual bool DuplexSupported() const = 0;
  virtual TWPPrinterDevMode DevMode() const = 0;
  // Takes new settings; while printing they apply from the next page on.
  virtual void SetDevMode(const TWPPrinterDevMode& mode) = 0;
  // The physical paper of the current settings in device pixels, the device's pixels per inch and the
  // offsets of the printable area from the paper's edge in device pixels.
  virtual int PhysicalWidth() const = 0;
  virtual int PhysicalHeight() const = 0;
  virtual int ResolutionX() const = 0;
  virtual int ResolutionY() const = 0;
  virtual int PhysicalOffsetX() const = 0;
  virtual int PhysicalOffsetY() const = 0;

  virtual std::string Title() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual bool Printing() const = 0;
  // The print job: begin, a new device page before every page but the first, end. pageNumber is the
  // document page about to be painted (1-based), for the record of fakes.
  virtual bool BeginDoc() = 0;
  virtual bool NewPage(int pageNumber) = 0;
  virtual void PageStarting(int pageNumber) = 0;
  virtual bool EndDoc() = 0;
  // The canvas of the running job; null outside it.
  virtual QPainter* Painter() = 0;
};

// The current printer of the platform through QPrinter: the default printer unless one is named.
class TWPQtPrinterBackend : public IWPPrinterBackend {
 public:
  explicit TWPQtPrinterBackend(const std::string& printerName = std::string());
  ~TWPQtPrinterBackend() override;

  bool HasPrinters() const override { return m_hasPrinters; }
  std::string PrinterName() const override;
  bool ReadPapers(std::vector<TWPPrinterPaper>& papers) override;
  bool DuplexSupported() const override;
  TWPPrinterDevMode DevMode() const override;
  void SetDevMode(const TWPPrinterDevMode& mode) override;
  int PhysicalWidth() const override;
  int PhysicalHeight() const override;
  int ResolutionX() const override;
  int ResolutionY() const override;
  int PhysicalOffsetX() const override;
  int PhysicalOffsetY() const override;
  std::string Title() const override;
  void SetTitle(const std::string& title) override;
  bool Printing() const override { return m_painter.isActive(); }
  bool BeginDoc() override;
  bool NewPage(int pageNumber) override;
  void PageStarting(int) override {}
  bool EndDoc() override;
  QPainter* Painter() override { return m_painter.isActive() ? &m_painter : nullptr; }

  QPrinter& Printer() { return *m_printer; }

 private:
  std::unique_ptr<QPrinter> m_printer;
  QPainter m_painter;
  bool m_hasPrinters = false;
};

}  // namespace zant
