// The PDF layer: QPdfWriter for the pages, PoDoFo for what QPdfWriter cannot write.
#include "ZPDFDocument.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRandomGenerator>
#include <QString>

#include <podofo/podofo.h>

#include <algorithm>
#include <map>

#include "WPRTEDefs.h"

namespace zant {

namespace {

using namespace PoDoFo;

// The cast selects the library's UTF-8 constructor; a plain char pointer would not be read as
// UTF-8. The text ends at its first zero character.
PdfString Utf8String(const std::string& text) { return PdfString(reinterpret_cast<const pdf_utf8*>(text.c_str())); }

PdfString Utf16String(const std::u16string& text) {
  return Utf8String(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString());
}

// PDF keeps its origin at the bottom left corner.
double PdfY(const PdfPage& page, double topDown) { return page.GetMediaBox().GetHeight() - topDown; }

void SetInfo(PdfMemDocument& doc, const TZPDFDocumentSettings& s) {
  PdfInfo* info = doc.GetInfo();
  info->SetAuthor(Utf8String(s.Author));
  info->SetProducer(Utf8String(s.Producer));
  info->SetCreator(Utf8String(s.Producer));
  info->SetTitle(Utf8String(s.Title));
  info->SetSubject(Utf8String(s.Subject));
  info->SetKeywords(Utf8String(s.Keywords));
  PdfDictionary& dict = info->GetObject()->GetDictionary();
  // Dates go in unconverted, so the caller must supply the PDF form, D:YYYYMMDDHHmmSS. An empty
  // one leaves the key as it was in the loaded file.
  if (!s.CreationDate.empty()) dict.AddKey(PdfName("CreationDate"), PdfString(s.CreationDate));
  if (!s.ModDate.empty()) dict.AddKey(PdfName("ModDate"), PdfString(s.ModDate));
  for (const std::string& entry : s.Strings) {
    const size_t equals = entry.find('=');
    // Entries have the form name=value, split at the first equals sign; one without a name or
    // without the sign is skipped. "My Key=a=b" becomes the key MyKey with the value "a=b".
    if (equals == 0 || equals == std::string::npos) continue;
    std::string name;
    // A PDF name of plain letters and digits; anything else in a name would need escaping.
    for (char c : entry.substr(0, equals)) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += c;
    }
    if (!name.empty()) info->SetCustomKey(PdfName(name), Utf8String(entry.substr(equals + 1)));
  }
}

void SetViewer(PdfMemDocument& doc, const TZPDFDocumentSettings& s) {
  switch (s.PageMode) {
    case wpUseOutlines: doc.SetPageMode(ePdfPageModeUseBookmarks); break;
    case wpUseThumbs: doc.SetPageMode(ePdfPageModeUseThumbs); break;
    case wpFullScreen: doc.SetPageMode(ePdfPageModeFullScreen); break;
    case pwUseNone: break;
  }
  // With the default zoom no open action is written and the viewer decides; without pages there is
  // nothing to point at.
  if (s.ZoomMode == pwZoomDefault || doc.GetPageCount() == 0) return;
  PdfPage* first = doc.GetPage(0);
  PdfArray open;
  // The action is a destination array: the page, the kind of fit, then the coordinate that kind
  // needs. FitV takes the left edge, 0, and FitH the top edge, which is the page height because
  // PDF counts upwards; Fit takes none.
  open.push_back(first->GetObject()->Reference());
  if (s.ZoomMode == pwZoomFitPage) {
    open.push_back(PdfName("Fit"));
  } else if (s.ZoomMode == pwZoomFitVertical) {
    open.push_back(PdfName("FitV"));
    open.push_back(PdfVariant(0.0));
  } else {
    open.push_back(PdfName("FitH"));
    open.push_back(PdfVariant(first->GetMediaBox().GetHeight()));
  }
  doc.GetCatalog()->GetDictionary().AddKey(PdfName("OpenAction"), open);
}

// Re-encodes every page content stream with the filters the settings ask for (none leaves them readable).
void EncodeContentStreams(PdfMemDocument& doc, const TZPDFDocumentSettings& s) {
  TVecFilters filters;
  // The list is in decoding order, as in a PDF Filter entry. The ASCII filter is the outermost
  // layer and so comes first: ASCII85 with flate is written as ASCII85Decode, FlateDecode, and the
  // data is compressed before it is turned into text.
  if (s.EncodeStreamMethod == wpASCII85Encode) filters.push_back(ePdfFilter_ASCII85Decode);
  if (s.EncodeStreamMethod == wpASCIIHexEncode) filters.push_back(ePdfFilter_ASCIIHexDecode);
  if (s.CompressStreamMethod == wpCompressRunlength) filters.push_back(ePdfFilter_RunLengthDecode);
  const bool flate = s.CompressStreamMethod == wpCompressFlate || s.CompressStreamMethod == wpCompressFastFlate;
  if (flate) filters.push_back(ePdfFilter_FlateDecode);
  // Qt already writes flate-compressed content: only other choices need work.
  if (flate && filters.size() == 1) return;
  // Run-length encoding is not implemented by the library for writing; flate stands in for it.
  std::replace(filters.begin(), filters.end(), ePdfFilter_RunLengthDecode, ePdfFilter_FlateDecode);
  for (int i = 0; i < doc.GetPageCount(); ++i) {
    PdfObject* contents = doc.GetPage(i)->GetContents();
    std::vector<PdfObject*> streams;
    // A page's contents may be one stream or an array of references to several; each part is
    // decoded and encoded on its own.
    if (contents != nullptr && contents->IsArray()) {
      for (const PdfObject& ref : contents->GetArray()) {
        if (ref.IsReference()) streams.push_back(doc.GetObjects().GetObject(ref.GetReference()));
      }
    } else if (contents != nullptr) {
      streams.push_back(contents);
    }
    for (PdfObject* object : streams) {
      if (object == nullptr || !object->HasStream()) continue;
      char* buffer = nullptr;
      pdf_long length = 0;
      // The library decodes the stream into a buffer it allocates itself, which therefore has to
      // go back through podofo_free once Set has taken the data.
      object->GetStream()->GetFilteredCopy(&buffer, &length);
      object->GetStream()->Set(buffer, length, filters);
      podofo_free(buffer);
    }
  }
}

void SetEncryption(PdfMemDocument& doc, const TZPDFDocumentSettings& s) {
  // Encryption is a set of bits, with each enum member giving a bit position. Without
  // wpEncryptFile the passwords and all other members are ignored.
  if (((s.Encryption >> wpEncryptFile) & 1u) == 0) return;
  auto has = [&](TZPDFEncryption member) { return ((s.Encryption >> member) & 1u) != 0; };
  int permissions = PdfEncrypt::ePdfPermissions_Accessible;
  if (has(wpEnablePrinting)) {
    permissions |= PdfEncrypt::ePdfPermissions_Print;
    // High quality printing is an addition to the plain print permission, so wpLowQualityPrintOnly
    // has no effect unless printing is enabled.
    if (!has(wpLowQualityPrintOnly)) permissions |= PdfEncrypt::ePdfPermissions_HighPrint;
  }
  if (has(wpEnableChanging)) permissions |= PdfEncrypt::ePdfPermissions_Edit | PdfEncrypt::ePdfPermissions_DocAssembly;
  if (has(wpEnableCopying)) permissions |= PdfEncrypt::ePdfPermissions_Copy;
  if (has(wpEnableForms)) {
    permissions |= PdfEncrypt::ePdfPermissions_FillAndSign | PdfEncrypt::ePdfPermissions_EditNotes;
  }
  // Without an owner password anyone could lift the restrictions with the user password; a random one is
  // used then, never stored anywhere.
  std::string owner = s.OwnerPassword;
  if (owner.empty()) {
    QByteArray random(16, '\0');
    // The 16 bytes are filled as four 32-bit words from the system's generator. Their hex form, 32
    // characters, keeps the password free of zero bytes and non-ASCII characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    owner = random.toHex().toStdString();
  }
  // RC4, which the 40- and 128-bit handlers need even for AES-128 keys, is broken and no longer offered by
  // the system's crypto library: both security levels encrypt with AES and a 256-bit key.
  doc.SetEncrypted(s.UserPassword, owner, permissions, PdfEncrypt::ePdfEncryptAlgorithm_AESV3R6,
                   PdfEncrypt::ePdfKeyLength_256);
}

}  // namespace

TZPDFDocument::TZPDFDocument() : m_buffer(&m_bytes) {}

TZPDFDocument::~TZPDFDocument() {
  // For a document abandoned before Finish: the open page's save() is balanced and the painter
  // ended while its writer still exists, as QPainter requires of its device.
  if (m_pageOpen) m_painter.restore();
  if (m_painter.isActive()) m_painter.end();
}

// Starts a page and lends out the one painter that all pages share. The size is in points, and the
// resolution of the first call holds for the whole document.
QPainter& TZPDFDocument::StartPage(double widthPoints, double heightPoints, int resolution) {
  if (m_pageOpen) EndPage();
  const QPageSize size(QSizeF(widthPoints, heightPoints), QPageSize::Point, QString(), QPageSize::ExactMatch);
  if (!m_writer) {
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setResolution(resolution);
    // Beginning the painter opens the first page, so its layout must be set before that, and
    // newPage() is needed only from the second page on.
    m_writer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    m_writer->setCreator(QString::fromStdString(Settings.Producer));
    if (!m_painter.begin(m_writer.get())) throw EWPEngineError("Cannot start the PDF page output");
  } else {
    // The new layout applies to the page that newPage() starts, so this order lets pages differ in
    // size.
    m_writer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    if (!m_writer->newPage()) throw EWPEngineError("Cannot start a new PDF page");
  }
  m_pages.emplace_back(widthPoints, heightPoints);
  m_pageOpen = true;
  // Paired with the restore in EndPage, so pens, transforms and clipping set on one page do not
  // carry over to the next.
  m_painter.save();
  return m_painter;
}

void TZPDFDocument::EndPage() {
  if (!m_pageOpen) return;
  m_painter.restore();
  m_pageOpen = false;
}

// The returned handle is the entry's position counted from 1, so 0 can stand for no entry. Passing
// it to a later call places that entry below or after this one. The entry points to the page
// started last.
int TZPDFDocument::AddOutline(TZPDFOutlineLink link, int handle, const std::u16string& text, double x, double y) {
  m_outlines.push_back({link, handle, text, PageCount() - 1, x, y});
  return static_cast<int>(m_outlines.size());
}

void TZPDFDocument::AddLink(const TZPDFRect& rect, const std::string& target) {
  // PostProcess reads the target's first character, so an empty target must not get into the list.
  if (PageCount() == 0 || target.empty()) return;
  m_links.push_back({PageCount() - 1, rect, target});
}

// Links find places by name only in PostProcess, so a link may be added before the place it leads
// to.
void TZPDFDocument::AddNamedPlace(const std::string& name, int pageIndex, double x, double y) {
  m_places.push_back({name, pageIndex, x, y});
}

void TZPDFDocument::SetThumbnail(const QImage& image) {
  if (PageCount() > 0 && !image.isNull()) {
    // RGB888 is what PostProcess expects when it copies three bytes for each pixel.
    m_thumbnails.emplace_back(PageCount() - 1, image.convertToFormat(QImage::Format_RGB888));
  }
}

QByteArray TZPDFDocument::Finish() {
  EndPage();
  if (!m_writer) StartPage(595.28, 841.89, 72);  // a PDF needs a page; an empty document gives a blank one
  EndPage();
  // The order matters: ending the painter completes the PDF, the writer goes before the buffer it
  // writes to, and only then are the bytes read.
  m_painter.end();
  m_writer.reset();
  m_buffer.close();
  return PostProcess(m_bytes);
}

// Loads the finished pages into the second library and adds what was only collected while drawing.
// Stored positions count from the top of the page, so each is turned over with PdfY using the
// height of its own page.
QByteArray TZPDFDocument::PostProcess(const QByteArray& pages) const {
  try {
    // The library reports to standard error unless told not to.
    PdfError::EnableLogging(false);
    PdfError::EnableDebug(false);
    PdfMemDocument doc;
    doc.LoadFromBuffer(pages.constData(), static_cast<long>(pages.size()));
    const int pageCount = doc.GetPageCount();
    // Page indexes are clamped: with 3 pages, -1 (an outline added before any page) gives the
    // first and 9 the last. This needs at least one page, which Finish provides.
    auto pageAt = [&](int index) { return doc.GetPage(std::clamp(index, 0, pageCount - 1)); };
    if (!m_outlines.empty()) {
      PdfOutlines* root = doc.GetOutlines(true);
      std::vector<PdfOutlineItem*> items;
      for (const TOutline& o : m_outlines) {
        PdfPage* page = pageAt(o.Page);
        const PdfDestination dest(page, o.X, PdfY(*page, o.Y), 0.0);
        // items grows in step with m_outlines, so handle n is items[n - 1], and only earlier
        // entries can be named. Any other handle falls back to the root.
        const bool known = o.Handle > 0 && o.Handle <= static_cast<int>(items.size());
        PdfOutlineItem* anchor = known ? items[static_cast<size_t>(o.Handle - 1)] : root;
        // The root cannot have a sibling, so an entry anchored there becomes its child whatever
        // its link says. After A with handle 1, an entry linked zpdfChildOf to 1 goes under A, and
        // one with another link to 1 follows A on the same level.
        const bool child = o.Link == zpdfChildOf || anchor == root;
        items.push_back(child ? anchor->CreateChild(Utf16String(o.Text), dest)
                              : anchor->CreateNext(Utf16String(o.Text), dest));
      }
    }
    std::map<std::string, const TPlace*> places;
    // emplace keeps the first of two places with the same name.
    for (const TPlace& place : m_places) places.emplace(place.Name, &place);
    for (const TLink& link : m_links) {
      PdfPage* page = pageAt(link.Page);
      // A PDF rectangle starts at its lower edge: on a page 842 high, a link with Top 100 and
      // Height 20 gets its bottom at 722.
      const PdfRect rect(link.Rect.Left, PdfY(*page, link.Rect.Top + link.Rect.Height), link.Rect.Width,
                         link.Rect.Height);
      PdfAnnotation* annotation = page->CreateAnnotation(ePdfAnnotation_Link, rect);
      annotation->SetBorderStyle(0, 0, 0);
      // A leading # means a named place inside the document; any other target is written as a URI.
      if (link.Target.front() == '#') {
        const auto found = places.find(link.Target.substr(1));
        if (found == places.end()) continue;
        PdfPage* to = pageAt(found->second->Page);
        annotation->SetDestination(PdfDestination(to, found->second->X, PdfY(*to, found->second->Y), 0.0));
      } else {
        PdfAction action(ePdfAction_URI, &doc);
        action.SetURI(Utf8String(link.Target));
        annotation->SetAction(action);
      }
    }
    for (const auto& [index, image] : m_thumbnails) {
      QByteArray rgb;
      rgb.reserve(image.width() * image.height() * 3);
      for (int y = 0; y < image.height(); ++y) {
        // QImage pads its rows to a multiple of four bytes, while the PDF image needs them packed.
        // A row 5 pixels wide takes 16 bytes in memory, of which 15 are copied.
        rgb.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 3);
      }
      PdfImage thumbnail(&doc);
      thumbnail.SetImageColorSpace(ePdfColorSpace_DeviceRGB);
      PdfMemoryInputStream stream(rgb.constData(), rgb.size());
      thumbnail.SetImageData(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()), 8, &stream);
      pageAt(index)->GetObject()->GetDictionary().AddKey(PdfName("Thumb"), thumbnail.GetObject()->Reference());
    }
    SetInfo(doc, Settings);
    SetViewer(doc, Settings);
    EncodeContentStreams(doc, Settings);
    // Encryption must be set before Write, which applies it to the objects as they go out.
    SetEncryption(doc, Settings);
    PdfRefCountedBuffer out;
    PdfOutputDevice device(&out);
    doc.Write(&device);
    // The length comes from the device, which counts what was written, and the bytes are copied
    // because the buffer ends with this block.
    return QByteArray(out.GetBuffer(), static_cast<qsizetype>(device.GetLength()));
  } catch (const PdfError& e) {
    throw EWPEngineError(std::string("The PDF file could not be completed: ") + PdfError::ErrorMessage(e.GetError()));
  }
}

}  // namespace zant
