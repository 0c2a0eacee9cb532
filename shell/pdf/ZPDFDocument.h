// The PDF layer under the exporter: pages are painted with QPainter onto a QPdfWriter (fonts embedded as
// subsets, text as text); the outline, link annotations, document information, viewer settings, stream
// compression and encryption are added to the finished file with PoDoFo.
#pragma once

#include <QByteArray>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zant {

enum TWPEncodeStreamMethod : uint8_t { wpEncodeNone, wpASCII85Encode, wpASCIIHexEncode };
enum TWPCompressStreamMethod : uint8_t { wpCompressNone, wpCompressFlate, wpCompressRunlength, wpCompressFastFlate };
enum TZPDFPageModes : uint8_t { pwUseNone, wpUseOutlines, wpUseThumbs, wpFullScreen };
enum TZPDFZoomModes : uint8_t { pwZoomDefault, pwZoomFitPage, pwZoomFitVertical, pwZoomFitHorizontal };
enum TZPDFSecurity : uint8_t { wpp40bit, wpp128bit };

// Members of the encryption set (bit n is member n).
enum TZPDFEncryption : uint8_t {
  wpEncryptFile = 0,
  wpEnablePrinting = 1,
  wpEnableChanging = 2,
  wpEnableCopying = 3,
  wpEnableForms = 4,
  wpLowQualityPrintOnly = 5,
};

// A rectangle in points, measured from the page's top left corner.
struct TZPDFRect {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// Everything the finished file receives besides the pages. Passwords live only here, in memory.
struct TZPDFDocumentSettings {
  TWPEncodeStreamMethod EncodeStreamMethod = wpEncodeNone;
  TWPCompressStreamMethod CompressStreamMethod = wpCompressNone;
  TZPDFPageModes PageMode = pwUseNone;
  TZPDFZoomModes ZoomMode = pwZoomDefault;
  uint32_t Encryption = 0;  // TZPDFEncryption members
  TZPDFSecurity Security = wpp40bit;
  std::string UserPassword, OwnerPassword;
  // Document information (UTF-8); dates in the "D:YYYYMMDDHHmmSS" form.
  std::string Author, Producer, Title, Subject, Keywords, CreationDate, ModDate;
  std::vector<std::string> Strings;  // further entries "Name=Value"
};

// How a new outline entry relates to the handle given with it.
enum TZPDFOutlineLink : int { zpdfChildOf = 4, zpdfNextAfter = 5 };

// One PDF being produced, from Begin to Finish. Failures raise EWPEngineError with the reason.
class TZPDFDocument {
 public:
  TZPDFDocument();
  ~TZPDFDocument();
  TZPDFDocument(const TZPDFDocument&) = delete;
  TZPDFDocument& operator=(const TZPDFDocument&) = delete;

  TZPDFDocumentSettings Settings;

  // Starts a page of the size in points; the painter draws at resolution units per inch from the page's top
  // left corner. The previous page, if any, ends.
  QPainter& StartPage(double widthPoints, double heightPoints, int resolution);
  void EndPage();
  bool PageOpen() const { return m_pageOpen; }
  int PageCount() const { return static_cast<int>(m_pages.size()); }

  // Adds an entry pointing at (x, y) points of the current page; handle 0 with zpdfChildOf is the root.
  // Returns the new entry's handle (from 1).
  int AddOutline(TZPDFOutlineLink link, int handle, const std::u16string& text, double x, double y);
  // A link annotation on the current page: a URI, or "#name" for a place in the document given by
  // AddNamedPlace.
  void AddLink(const TZPDFRect& rect, const std::string& target);
  void AddNamedPlace(const std::string& name, int pageIndex, double x, double y);
  // A thumbnail picture of the current page, shown by viewers in their page panel.
  void SetThumbnail(const QImage& image);

  // Ends the content and returns the finished file's bytes.
  QByteArray Finish();

 private:
  struct TOutline {
    TZPDFOutlineLink Link;
    int Handle;
    std::u16string Text;
    int Page;
    double X, Y;
  };
  struct TLink {
    int Page;
    TZPDFRect Rect;
    std::string Target;
  };
  struct TPlace {
    std::string Name;
    int Page;
    double X, Y;
  };

  QByteArray PostProcess(const QByteArray& pages) const;

  QByteArray m_bytes;
  QBuffer m_buffer;
  std::unique_ptr<QPdfWriter> m_writer;
  QPainter m_painter;
  bool m_pageOpen = false;
  std::vector<std::pair<double, double>> m_pages;  // sizes in points
  std::vector<TOutline> m_outlines;
  std::vector<TLink> m_links;
  std::vector<TPlace> m_places;
  std::vector<std::pair<int, QImage>> m_thumbnails;
};

}  // namespace zant
