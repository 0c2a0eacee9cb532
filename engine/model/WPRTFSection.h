// Page setup and sections: the document's page setup (TTextHeader), sections that override parts of it from
// a paragraph on, the paper table, and the print parameters. All lengths are twips.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace zant {

class TWPRTFDataCollection;

enum TWPPageSettings : uint8_t {
  wp_Custom,
  wp_Letter,
  wp_Legal,
  wp_Executive,
  wp_DinA1,
  wp_DinA2,
  wp_DinA3,
  wp_DinA4,
  wp_DinA5,
  wp_DinA6,
};
constexpr int kPageSettingsCount = 10;

struct TWPPaperInfo {
  std::string_view Name;
  double Width;   // in centimetres or inches, as the table gives it
  double Height;
  bool Inches;
  int PaperNumber;  // platform paper number, 0 when there is none
};
const TWPPaperInfo& PaperInfo(TWPPageSettings paper);
// The paper's size in twips (centimetres x 566.929, inches x 1440, rounded).
void PaperSizeTwips(TWPPageSettings paper, int& width, int& height);

// Groups of values a section overrides.
constexpr uint32_t wpsoPageSize = 1u << 0;       // page size and orientation
constexpr uint32_t wpsoMargins = 1u << 1;        // margins, header and footer distances
constexpr uint32_t wpsoDefTabstop = 1u << 2;
constexpr uint32_t wpsoMarginMirror = 1u << 3;
constexpr uint32_t wpsoPageNumbering = 1u << 4;
constexpr uint32_t wpsoNewHeaders = 1u << 5;     // the section starts new headers and footers
constexpr uint32_t wpsoResetOutline = 1u << 6;   // the section restarts outline numbering

constexpr int kMaxPageLength = 14400000;
constexpr int kMinDeviceHeaderDistance = 254;

enum TWPUnit : uint8_t { UnitCm, UnitIn, UnitPt, UnitPix };

class TWPRTFSectionProps {
 public:
  // A section of the document falling back to the page setup; the page setup passes itself (null).
  TWPRTFSectionProps(TWPRTFDataCollection* document, TWPRTFSectionProps* fallback, int sectionId);
  virtual ~TWPRTFSectionProps() = default;
  TWPRTFSectionProps(const TWPRTFSectionProps&) = delete;
  TWPRTFSectionProps& operator=(const TWPRTFSectionProps&) = delete;

  int SectionID() const { return m_sectionId; }
  uint32_t Select() const { return m_select; }
  void SetSelect(uint32_t select) { m_select = select; }
  bool Overrides(uint32_t group) const { return (m_select & group) != 0; }
  bool IsPageSetup() const { return m_fallback == this; }
  TWPRTFSectionProps* Fallback() const { return m_fallback; }
  TWPRTFDataCollection* Document() const { return m_document; }
  bool ReadThrough() const { return m_readThrough; }
  void SetReadThrough(bool on) { m_readThrough = on; }
  bool IsChanged() const { return m_changed; }
  void SetChanged(bool on) { m_changed = on; }

  // Changes inside an update are applied (device values, re-layout) when the outermost update ends.
  void BeginUpdate() { ++m_updateNesting; }
  void EndUpdate();

  // Getters answer from the section when it overrides the group, else from the page setup; setters
  // store likewise (always into the page setup when reading through).
  int PageWidth() const;
  void SetPageWidth(int v);
  int PageHeight() const;
  void SetPageHeight(int v);
  bool Landscape() const;
  void SetLandscape(bool v);
  int LeftMargin() const { return Src(wpsoMargins).m_v.left; }
  void SetLeftMargin(int v);
  int RightMargin() const { return Src(wpsoMargins).m_v.right; }
  void SetRightMargin(int v);
  int TopMargin() const { return Src(wpsoMargins).m_v.top; }
  void SetTopMargin(int v);
  int BottomMargin() const { return Src(wpsoMargins).m_v.bottom; }
  void SetBottomMargin(int v);
  int MarginHeader() const { return Src(wpsoMargins).m_v.header; }
  void SetMarginHeader(int v);
  int MarginFooter() const { return Src(wpsoMargins).m_v.footer; }
  void SetMarginFooter(int v);
  int DefTabstop() const { return Src(wpsoDefTabstop).m_v.tabstop; }
  void SetDefTabstop(int v);
  bool MarginMirror() const { return Src(wpsoMarginMirror).m_v.mirror; }
  void SetMarginMirror(bool v);
  int PageNumberingMode() const { return Src(wpsoPageNumbering).m_v.numbering; }
  void SetPageNumberingMode(int v);
  // The stored first and second page dimensions (portrait width and height).
  int FirstDimension() const { return Src(wpsoPageSize).m_v.dim1; }
  int SecondDimension() const { return Src(wpsoPageSize).m_v.dim2; }

  // Sets the page size from the paper table (nothing for wp_Custom) and stores the member.
  void SetPageSize(TWPPageSettings paper);
  TWPPageSettings PageSize() const { return m_pageSize; }

  // Clears the override set and copies the page setup's current values.
  void InitFromPageSetup();

  // Device values at the given resolutions (dots per inch); the table set's when not set.
  void SetDeviceResolution(int horizontal, int vertical);
  void ComputeDeviceValues();
  int PageWidthPx() const { return m_px.pageWidth; }
  int PageHeightPx() const { return m_px.pageHeight; }
  int LeftMarginPx() const { return m_px.left; }
  int RightMarginPx() const { return m_px.right; }
  int TopMarginPx() const { return m_px.top; }
  int BottomMarginPx() const { return m_px.bottom; }
  int MarginHeaderPx() const { return m_px.header; }
  int MarginFooterPx() const { return m_px.footer; }
  int PrintableWidthPx() const { return m_printableWidth; }
  int PrintableHeightPx() const { return m_printableHeight; }

  // Whether the section's first page shows first-page headers and footers (a "title page"), as a file
  // said. A section that never said follows the page setup; documents that never said use them whenever
  // they have some.
  enum TTitlePage : uint8_t { wptpUnknown = 0, wptpOff = 1, wptpOn = 2 };
  TTitlePage TitlePage() const;
  TTitlePage OwnTitlePage() const { return m_titlePage; }
  void SetTitlePage(TTitlePage mode) { m_titlePage = mode; }

  // The section text form: "name:value;" entries of the groups the section overrides (the page setup
  // writes them all). Reading sets each value and its group's override bit.
  std::string ToText() const;
  void FromText(std::string_view text);

 protected:
  struct TValues {
    int dim1 = 12240;
    int dim2 = 15840;
    int left = 1880;
    int right = 1880;
    int top = 1440;
    int bottom = 1440;
    int tabstop = 720;
    int header = 720;
    int footer = 720;
    bool landscape = false;
    bool mirror = false;
    uint8_t numbering = 0;
  };

  const TWPRTFSectionProps& Src(uint32_t group) const;
  TWPRTFSectionProps& Dst(uint32_t group);
  void Changed();
  static int CapLength(int v);

  TValues m_v;
  TWPPageSettings m_pageSize = wp_Custom;
  TTitlePage m_titlePage = wptpUnknown;

 private:
  struct TDevice {
    int pageWidth = 0, pageHeight = 0, left = 0, right = 0, top = 0, bottom = 0, header = 0, footer = 0;
  };

  int m_sectionId;
  uint32_t m_select = 0;
  int m_updateNesting = 0;
  bool m_pending = false;
  TWPRTFSectionProps* m_fallback;
  TWPRTFDataCollection* m_document;
  bool m_readThrough = false;
  bool m_changed = false;
  int m_resX = 0;
  int m_resY = 0;
  TDevice m_px;
  int m_printableWidth = 0;
  int m_printableHeight = 0;
};

// The document's page setup with its defaults.
class TTextHeader : public TWPRTFSectionProps {
 public:
  explicit TTextHeader(TWPRTFDataCollection* document = nullptr);

  TWPUnit UsedUnit() const { return m_usedUnit; }
  void SetUsedUnit(TWPUnit unit) { m_usedUnit = unit; }
  char16_t DecimalTabChar() const { return m_decimalTabChar; }  // 0 = none
  void SetDecimalTabChar(char16_t c) { m_decimalTabChar = c; }
  // The document's language number as a file gave it (0: none given).
  int DefaultLanguage() const { return m_defaultLanguage; }
  void SetDefaultLanguage(int language) { m_defaultLanguage = language; }
  bool PrintHeaderFooterInPageMargins() const { return m_printHeaderFooterInMargins; }
  void SetPrintHeaderFooterInPageMargins(bool on) { m_printHeaderFooterInMargins = on; }

  int DefaultTabstop() const { return m_d.tabstop; }
  void SetDefaultTabstop(int v) { m_d.tabstop = CapLength(v); }
  int DefaultPageWidth() const { return m_d.dim1; }
  void SetDefaultPageWidth(int v) { m_d.dim1 = std::max(0, CapLength(v)); }
  int DefaultPageHeight() const { return m_d.dim2; }
  void SetDefaultPageHeight(int v) { m_d.dim2 = std::max(0, CapLength(v)); }
  int DefaultTopMargin() const { return m_d.top; }
  void SetDefaultTopMargin(int v) { m_d.top = CapLength(v); }
  int DefaultBottomMargin() const { return m_d.bottom; }
  void SetDefaultBottomMargin(int v) { m_d.bottom = CapLength(v); }
  int DefaultLeftMargin() const { return m_d.left; }
  void SetDefaultLeftMargin(int v) { m_d.left = CapLength(v); }
  int DefaultRightMargin() const { return m_d.right; }
  void SetDefaultRightMargin(int v) { m_d.right = CapLength(v); }
  int DefaultMarginHeader() const { return m_d.header; }
  void SetDefaultMarginHeader(int v) { m_d.header = CapLength(v); }
  int DefaultMarginFooter() const { return m_d.footer; }
  void SetDefaultMarginFooter(int v) { m_d.footer = CapLength(v); }
  bool DefaultLandscape() const { return m_d.landscape; }
  void SetDefaultLandscape(bool v) { m_d.landscape = v; }
  TWPPageSettings DefaultPageSize() const { return m_defaultPageSize; }
  // Sets the default page size from the paper table (nothing for wp_Custom) and stores the member.
  void SetDefaultPageSize(TWPPageSettings paper);

  // The defaults become the current values; the page is made large enough for the default margins.
  // Clearing a document resets without asking for a re-layout (notify false).
  void ResetToDefaults(bool notify = true);
  void Assign(const TTextHeader& other);

 private:
  TWPUnit m_usedUnit = UnitCm;
  char16_t m_decimalTabChar = 0;
  int m_defaultLanguage = 0;
  bool m_printHeaderFooterInMargins = true;
  TValues m_d;
  TWPPageSettings m_defaultPageSize = wp_Custom;
};

enum TWPPageRange : uint8_t { wprAllPages, wprPageList };
enum TWPPageSides : uint8_t { wpsAll, wpsEven, wpsOdd };
enum TWPPrintHeaderFooter : uint8_t {
  wprNever,
  wprOnAllPages,
  wprNotOnFirstPage,
  wprOnlyOnFirstPage,
  wprUseOnlyALLPAGEStext,
  wprNotOnFirstAndLastPages,
  wprNotOnLastPage,
};
// Sets of header and footer parts.
constexpr uint8_t wprHeader = 1u << 0;
constexpr uint8_t wprFooter = 1u << 1;
// Print options, as bits of a set.
enum TWPPrintOption : uint16_t {
  wpIgnoreBorders = 1u << 0,
  wpIgnoreShading = 1u << 1,
  wpIgnoreText = 1u << 2,
  wpIgnoreGraphics = 1u << 3,
  wpUsePrintPageNumber = 1u << 4,
  wpDoNotChangePrinterDefaults = 1u << 5,
  wpDontPrintWatermark = 1u << 6,
  wpDontReadPapernamesFromPrinter = 1u << 7,
  wpAlwaysHideFieldmarkers = 1u << 8,
  wpDontAllowSelectionPrinting = 1u << 9,
};
enum TWPDuplexMode : uint8_t { wpdDontChangeDuplex, wpdNone, wpdHorizontal, wpdVertical };

// How the document is printed.
struct TWPPrintParameter {
  std::string PrintTitle;
  std::string PageList;
  TWPPageRange PageRange = wprAllPages;
  TWPPageSides PageSides = wpsAll;
  TWPPrintHeaderFooter PrintHeaderFooter = wprOnAllPages;
  uint8_t PrintHeaderLastPage = wprHeader | wprFooter;
  uint8_t PrintHeaderFirstPage = wprHeader | wprFooter;
  uint8_t PrintHeaderAllPages = wprHeader | wprFooter;
  uint8_t PrintFooterLastPage = wprHeader | wprFooter;
  uint8_t PrintFooterFirstPage = wprHeader | wprFooter;
  uint8_t PrintFooterAllPages = wprHeader | wprFooter;
  bool RespectPhysicalMargins = true;
  uint16_t PrintOptions = 0;
  TWPDuplexMode DuplexMode = wpdDontChangeDuplex;
  int FirstPagePaperSource = 0;
  int AllPagePaperSource = 0;
};

}  // namespace zant
