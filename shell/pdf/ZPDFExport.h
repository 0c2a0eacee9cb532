// The PDF exporter: TZCustomPDFExport holds the settings and runs a document from BeginDoc to EndDoc over the
// PDF layer; TZPDFExport exports the laid-out pages of a print source with their outline and links.
#pragma once

#include <QByteArray>
#include <QPainter>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "WPPrintParameter.h"
#include "WPPrintSource.h"
#include "ZPDFDocument.h"

namespace zant {

enum TZPDFFontMode : uint8_t {
  wpUseTrueTypeFonts,
  wpEmbedTrueTypeFonts,
  wpEmbedSymbolTrueTypeFonts,
  wpUseBase14Type1Fonts,
  wpEmbedSubsetTrueType_Charsets,
  wpEmbedSubsetTrueType_UsedChar,
};
enum TWPJPEGQuality : uint8_t { wpNoJPEG, wpJPEG_10, wpJPEG_25, wpJPEG_50, wpJPEG_75, wpJPEG_100 };
enum TZPDFCanvasReference : uint8_t { wprefScreen, wprefPrinter };
enum TZPDFInputfileMode : uint8_t { pwIgnoreInput, pwAppendToInput, wpConvertInputToWatermark, wpUseInputAsWatermark };
enum TZPDFReadMode : uint8_t { zpdfStandard, zpdfRetrieveASCII, zpdfRetrieveEMF, zpdfRetrieveBMP };

// Members of the Modes set (bit n is member n).
enum TWPDevMode : uint8_t {
  wpNoBITBLTFillRect = 0,
  wpNeverFill = 1,
  wpWhiteBrushIsTransparent = 2,
  wpExactTextPositioning = 3,
  wpNoTextRectClipping = 4,
  wpClipRectSupport = 5,
  wpDontStackWorldModifications = 6,
  wpDontAdjustTextSpacing = 7,
  wpDontCropBitmaps = 8,
  wpAllowTransparentBit = 9,
  wpAlwaysHighResPDF = 10,
  wpNeverHighResPDF = 11,
  wpUseFontWidthArgument = 12,
  wpNoTextScaling = 13,
};
// Members of Options and of ExtraMessages.
enum TZPDFOption : uint8_t { wpCreateAutoLinks = 0 };
enum TWPExtraMessage : uint8_t { wpOnEmbedFonts = 0 };

struct TZPDFExportInfo {
  std::string Author, Producer, Title, Subject, Keywords;  // UTF-8
  std::vector<std::string> Strings;                        // further entries "Name=Value"
  std::chrono::system_clock::time_point CreationDate, ModDate;
};

// The fixed producer entry of every exporter.
extern const char* const kZPDFProducer;

class TZCustomPDFExport {
 public:
  TZCustomPDFExport();
  virtual ~TZCustomPDFExport();
  TZCustomPDFExport(const TZCustomPDFExport&) = delete;
  TZCustomPDFExport& operator=(const TZCustomPDFExport&) = delete;

  std::string Filename;
  bool AutoLaunch = false;
  bool InMemoryMode = false;
  TWPEncodeStreamMethod EncodeStreamMethod = wpEncodeNone;
  TWPCompressStreamMethod CompressStreamMethod = wpCompressNone;
  TZPDFPageModes PageMode = pwUseNone;
  TZPDFZoomModes ZoomMode = pwZoomDefault;
  TZPDFFontMode FontMode = wpUseTrueTypeFonts;
  uint32_t Encryption = 0;  // TZPDFEncryption members
  TZPDFSecurity Security = wpp40bit;
  std::string UserPassword, OwnerPassword;
  TWPJPEGQuality JPEGQuality = wpNoJPEG;
  bool ConvertJPEGData = false, CreateThumbnails = false, CreateOutlines = false;
  uint32_t Options = 0;        // TZPDFOption members
  uint32_t ExtraMessages = 0;  // TWPExtraMessage members
  std::vector<std::string> ExcludedFonts;
  TZPDFCanvasReference CanvasReference = wprefScreen;
  std::string InputFile;
  TZPDFInputfileMode InputfileMode = pwIgnoreInput;
  TZPDFReadMode PDFReadMode = zpdfStandard;
  std::string MergeStart;
  uint32_t HeaderFooterColor = 0xA0A0A0;  // the system's button-shadow colour
  TZPDFExportInfo Info;

  uint32_t Modes() const { return m_modes; }
  // wpAlwaysHighResPDF and wpNeverHighResPDF exclude each other: a newly added "never" wins, else "always".
  void SetModes(uint32_t modes);

  // Events (none assigned).
  std::function<void(TZCustomPDFExport&)> BeforeBeginDoc, AfterBeginDoc, BeforeEndDoc, AfterEndDoc;
  std::function<void(TZCustomPDFExport&, int number, const std::string& text)> OnError;
  std::function<void(TZCustomPDFExport&, std::string& text)> OnMergeText;
  std::function<void(TZCustomPDFExport&, int position)> OnUpdateGauge;
  // Opens the finished file in the desktop's viewer when AutoLaunch is on; replaceable for tests.
  std::function<void(const std::string& path)> LaunchFile;

  void BeginDoc();
  void StartPage(int width, int height, int resolutionX, int resolutionY, int pageValue);
  void EndPage();
  void EndDoc();
  // Closes an open document without writing anything (after a failure).
  void AbandonDoc();
  void Abort() { m_aborted = true; }

  bool InDocument() const { return m_inDocument; }
  bool Aborted() const { return m_aborted; }
  int PageCounter() const { return m_pageCounter; }
  int ResolutionX() const { return m_resX; }
  int ResolutionY() const { return m_resY; }
  // The painter of the open page, drawing at DeviceResolution units per inch from its top left corner.
  QPainter* Canvas() { return m_canvas; }
  static constexpr int kDeviceResolution = 1440;
  // The produced file when InMemoryMode is on.
  const QByteArray& Output() const { return m_output; }

 protected:
  TZPDFDocument* Pdf() { return m_pdf.get(); }
  int m_totalPages = 0;

 private:
  TZPDFDocumentSettings Settings() const;
  void WriteFile(const QByteArray& bytes);

  uint32_t m_modes = SetOf(wpClipRectSupport);
  std::unique_ptr<TZPDFDocument> m_pdf;
  bool m_inDocument = false;
  bool m_aborted = false;
  int m_pageCounter = 0;
  int m_resX = 72, m_resY = 72;
  QPainter* m_canvas = nullptr;
  QByteArray m_output;
};

class TZPDFExport : public TZCustomPDFExport {
 public:
  const TWPPrintSource* Source = nullptr;
  bool ReplaceBullets = false;
  bool ConvertMetafileToBitmaps = false;
  std::function<void(TZPDFExport&, int pageNumber)> OnBeforePrintPage, OnAfterPrintPage;
  std::function<void(TZPDFExport&, TWPTextObj& object)> OnPrintObject;
  // May change the text or level of an outline entry before it is added.
  std::function<void(TZPDFExport&, TParagraph& paragraph, std::u16string& text, int& level)> OnPrintOutline;

  // Exports every page.
  void Print() { Print(0, std::numeric_limits<int>::max()); }
  // Exports pages from..to (0-based).
  void Print(int from, int to);

 private:
  void PrintPage(int index);
  void AddOutlines(const TWPVirtPage& page);
  void AddLinks(const TWPVirtPage& page, int index);
  void AddObjectLinks(const TWPVirtPage& page, int index, TParagraph& paragraph,
                      std::vector<std::pair<int, int>>& linked);
  void AddAutoLinks(const TWPVirtPage& page, int index, TParagraph& paragraph,
                    const std::vector<std::pair<int, int>>& linked);
  void AddLinkSpan(const TWPVirtPage& page, int index, TParagraph& paragraph, int from, int to,
                   const std::string& target);
  void AddThumbnail(int index);

  std::array<int, 11> m_outlineHandles{};
  int m_outlineLevel = 0;
};

// The main window's "Jako PDF": exports every page of the source with the exporter's initial settings and
// opens the file in the desktop's viewer afterwards (autoLaunch). Raises EWPEngineError on failure.
void ExportSourceAsPdf(const TWPPrintSource& source, const std::string& fileName, bool autoLaunch = true);

// Lays the document out on its own and exports every page to path with flate-compressed streams, the
// outline of its outline paragraphs and its links; raises EWPEngineError with the reason on failure.
void ExportDocumentToPdf(TWPRTFDataCollection& document, const std::string& path);

// Formats a moment as a PDF date, "D:YYYYMMDDHHmmSS" in local time.
std::string PdfDate(std::chrono::system_clock::time_point moment);

}  // namespace zant
