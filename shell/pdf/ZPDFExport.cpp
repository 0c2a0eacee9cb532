// The exporter's document states, its page loop, the outline built from outline paragraphs and the link
// annotations of hyperlinks.
#include "ZPDFExport.h"

#include <QDesktopServices>
#include <QImage>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "WPAttrCodes.h"
#include "WPRTEDefs.h"
#include "WPTextPositions.h"

namespace zant {

// Turns the laid-out pages of a print source into one PDF, which EndDoc writes to a file, keeps in
// memory, or both. Print opens a document when none is open and then calls itself for the page
// loop. Each page is painted between StartPage and EndPage, and its outline entries, links and
// thumbnail are added in that span because the PDF layer attaches them to the current page. The
// fields gathered by Settings are copied once in BeginDoc, so later changes to them miss the open
// document.
const char* const kZPDFProducer = "ZANT Editor PDF (Qt PDF writer and PoDoFo)";

namespace {

// Levels run from 1 to 10 and index m_outlineHandles, which has 11 slots because slot 0 stands for
// the root. Raising this limit means enlarging that array too.
constexpr int kMaxPdfOutlineLevel = 10;
constexpr size_t kMaxOutlineText = 255;
constexpr int kThumbnailWidth = 106;
constexpr int kPdfLayerError = 1;  // the number OnError reports for failures of the PDF layer

// The text of a paragraph as a reader sees it: object placeholders left out, tabs as blanks.
std::u16string PlainText(const TParagraph& paragraph, size_t limit) {
  std::u16string text;
  for (char16_t c : paragraph.Text()) {
    if (text.size() >= limit) break;
    // The tab is replaced before the test for control characters, which would otherwise drop it
    // and join the words on either side.
    if (c == u'\t') c = u' ';
    if (c >= 32) text.push_back(c);
  }
  return text;
}

// 12240 units at 1440 per inch give 612 points. A resolution of zero or less gives 0 instead of a
// division by zero.
double ToPoints(int units, int resolution) { return resolution > 0 ? units * 72.0 / resolution : 0.0; }

}  // namespace

std::string PdfDate(std::chrono::system_clock::time_point moment) {
  const std::time_t t = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions; "%.2d" pads to two digits. 5
  // March 2024, 07:08:09 becomes "D:20240305070809".
  std::snprintf(text, sizeof(text), "D:%d%.2d%.2d%.2d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

TZCustomPDFExport::TZCustomPDFExport() {
  Info.Producer = kZPDFProducer;
  // Both dates hold the moment the exporter was constructed, not the moment of the export, unless
  // the caller sets them.
  Info.CreationDate = Info.ModDate = std::chrono::system_clock::now();
  LaunchFile = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };
}

TZCustomPDFExport::~TZCustomPDFExport() {
  // The canvas points to the painter handed out by m_pdf, so it is dropped before the document
  // goes.
  m_canvas = nullptr;
  m_pdf.reset();
  std::fill(UserPassword.begin(), UserPassword.end(), '\0');
  std::fill(OwnerPassword.begin(), OwnerPassword.end(), '\0');
}

void TZCustomPDFExport::SetModes(uint32_t modes) {
  // Compared with the old set, because the winner depends on what is new. From {always} to
  // {always, never} the "never" is new and "always" is cleared; from {never} to {always, never} it
  // is not new, so "never" is cleared.
  const bool neverAdded = (modes & SetOf(wpNeverHighResPDF)) && !(m_modes & SetOf(wpNeverHighResPDF));
  if ((modes & SetOf(wpAlwaysHighResPDF)) && (modes & SetOf(wpNeverHighResPDF))) {
    modes &= neverAdded ? ~SetOf(wpAlwaysHighResPDF) : ~SetOf(wpNeverHighResPDF);
  }
  m_modes = modes;
}

TZPDFDocumentSettings TZCustomPDFExport::Settings() const {
  TZPDFDocumentSettings s;
  s.EncodeStreamMethod = EncodeStreamMethod;
  s.CompressStreamMethod = CompressStreamMethod;
  s.PageMode = PageMode;
  s.ZoomMode = ZoomMode;
  s.Encryption = Encryption;
  s.Security = Security;
  s.UserPassword = UserPassword;
  s.OwnerPassword = OwnerPassword;
  s.Author = Info.Author;
  s.Producer = Info.Producer;
  s.Title = Info.Title;
  s.Subject = Info.Subject;
  s.Keywords = Info.Keywords;
  s.CreationDate = PdfDate(Info.CreationDate);
  s.ModDate = PdfDate(Info.ModDate);
  s.Strings = Info.Strings;
  return s;
}

void TZCustomPDFExport::BeginDoc() {
  if (Filename.empty() && !InMemoryMode && PDFReadMode == zpdfStandard) {
    throw EWPEngineError("No filename or InMemoryMode was specified!");
  }
  // A second call while a document is open changes nothing, so pages already produced are kept.
  if (m_inDocument) return;
  m_pdf = std::make_unique<TZPDFDocument>();
  m_pageCounter = 0;
  m_output.clear();
  if (OnUpdateGauge) OnUpdateGauge(*this, 0);
  // Runs before the settings are copied, so a handler can still change passwords, title or
  // compression for this document.
  if (BeforeBeginDoc) BeforeBeginDoc(*this);
  m_pdf->Settings = Settings();
  m_aborted = false;
  m_inDocument = true;
  if (AfterBeginDoc) AfterBeginDoc(*this);
}

void TZCustomPDFExport::StartPage(int width, int height, int resolutionX, int resolutionY, int /*pageValue*/) {
  if (!m_inDocument) throw EWPEngineError("StartPage is only allowed within StartDoc and EndDoc!");
  // The resolution says how many units of width and height make an inch; 0 is read as 72, which
  // makes one unit one point. The painter works at kDeviceResolution whatever is passed here.
  m_resX = resolutionX == 0 ? 72 : resolutionX;
  m_resY = resolutionY == 0 ? 72 : resolutionY;
  m_canvas = &m_pdf->StartPage(ToPoints(width, m_resX), ToPoints(height, m_resY), kDeviceResolution);
  ++m_pageCounter;
}

void TZCustomPDFExport::EndPage() {
  if (m_pdf) m_pdf->EndPage();
  m_canvas = nullptr;
}

void TZCustomPDFExport::EndDoc() {
  if (!m_inDocument || !m_pdf) return;
  if (BeforeEndDoc) BeforeEndDoc(*this);
  // The document is closed on every path; a failure to finish or write is raised after that.
  std::unique_ptr<TZPDFDocument> pdf = std::move(m_pdf);
  m_inDocument = false;
  m_canvas = nullptr;
  m_resX = m_resY = 72;
  try {
    const QByteArray bytes = pdf->Finish();
    pdf.reset();
    if (InMemoryMode) m_output = bytes;
    if (!Filename.empty() && PDFReadMode == zpdfStandard) WriteFile(bytes);
  } catch (const EWPEngineError& error) {
    // The handler is told first, then the error goes on to the caller; AfterEndDoc and the launch
    // are skipped.
    if (OnError) OnError(*this, kPdfLayerError, error.what());
    throw;
  }
  if (AfterEndDoc) AfterEndDoc(*this);
  if (AutoLaunch && !Filename.empty() && LaunchFile) LaunchFile(Filename);
}

void TZCustomPDFExport::AbandonDoc() {
  m_canvas = nullptr;
  m_pdf.reset();
  // Must be cleared, since BeginDoc returns early while it is set. None of the document events is
  // called on this path.
  m_inDocument = false;
  m_resX = m_resY = 72;
}

// Written beside the target and renamed over it only when complete: a failure leaves the old file.
void TZCustomPDFExport::WriteFile(const QByteArray& bytes) {
  const QString path = QString::fromStdString(Filename);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw EWPEngineError("Cannot write the PDF file \"" + Filename + "\": " + file.errorString().toStdString());
  }
  // The target is replaced only by commit, so a short write must not reach it. The reason is read
  // before cancelWriting so that it describes the step that failed.
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    throw EWPEngineError("Cannot write the PDF file \"" + Filename + "\": " + reason);
  }
}

void TZPDFExport::Print(int from, int to) {
  if (Source == nullptr) throw EWPEngineError("No text source was specified!");
  // A caller that has called BeginDoc itself skips this branch, so several Print calls can add
  // pages to one document, and the caller then ends it with EndDoc.
  if (!InDocument()) {
    BeginDoc();
    // Handles belong to a single document; ones left from an earlier export would point at entries
    // the new document doesn't have.
    m_outlineHandles.fill(0);
    m_outlineLevel = 0;
    try {
      // The document is open now, so this inner call goes straight to the page loop. Any exception
      // from it, also one thrown by a handler, abandons the document. EndDoc stays outside the try
      // because it closes the document by itself.
      Print(from, to);
    } catch (...) {
      AbandonDoc();
      throw;
    }
    EndDoc();
    return;
  }
  Source->EnsureLaidOut();
  const int count = Source->PageCount();
  m_totalPages = count;
  from = std::max(from, 0);
  // The default upper bound, the largest int, becomes the last page. With no pages both bounds end
  // up 0, which is why the count is tested as well; from 5 with three pages gives 5..2 and prints
  // nothing.
  to = std::max(std::min(to, count - 1), 0);
  if (to < from || count == 0) return;
  // Abort is noticed between pages. The loop then ends normally, and the document is finished with
  // the pages done so far.
  for (int i = from; i <= to && !Aborted(); ++i) PrintPage(i);
}

void TZPDFExport::PrintPage(int index) {
  TWPVirtPage& page = Source->Pages().Page(index);
  const TWPRTFEngineBasis& engine = *Source->Engine;
  StartPage(page.Width, page.Height, engine.ResolutionX(), engine.ResolutionY(), 0);
  // The page is already open, so a handler can draw on Canvas beneath the content;
  // OnAfterPrintPage draws above it. Both receive page numbers from 1.
  if (OnBeforePrintPage) OnBeforePrintPage(*this, index + 1);
  AddOutlines(page);
  TWPPagePaintOptions options;
  options.Printing = true;
  options.Exporting = true;
  // The resolution must match the one given to the PDF layer in StartPage, or the content would
  // not fit the page size.
  Source->PaintPage(*Canvas(), index, kDeviceResolution, kDeviceResolution, options);
  AddLinks(page, index);
  if (CreateThumbnails) AddThumbnail(index);
  if (OnAfterPrintPage) OnAfterPrintPage(*this, index + 1);
  if (OnUpdateGauge && m_totalPages > 0) OnUpdateGauge(*this, PageCounter() * 100 / m_totalPages);
  EndPage();
}

// A small picture of the page, painted by the same painter.
void TZPDFExport::AddThumbnail(int index) {
  const TWPVirtPage& page = Source->Pages().Page(index);
  // A page 12240 by 15840 units gives a scale of about 0.00866 and a picture of 106 by 137 pixels,
  // painted at about 12.5 pixels per inch for a 1440 layout. The lower bounds keep a page without
  // width or height from dividing by zero or making a null image.
  const double scale = static_cast<double>(kThumbnailWidth) / std::max(page.Width, 1);
  QImage image(kThumbnailWidth, std::max(1, static_cast<int>(page.Height * scale)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TWPPagePaintOptions options;
  options.Printing = true;
  Source->PaintPage(painter, index, Source->Engine->ResolutionX() * scale, Source->Engine->ResolutionY() * scale,
                    options);
  painter.end();
  Pdf()->SetThumbnail(image);
}

// Outline entries for the outline paragraphs that start on the page, nested by level; levels skipped on the
// way down get entries without text.
void TZPDFExport::AddOutlines(const TWPVirtPage& page) {
  const TWPRTFEngineBasis& engine = *Source->Engine;
  const double x = page.LeftTwips / 20.0;
  const TParagraph* last = nullptr;
  for (const TWPVirtLine& line : page.Lines) {
    // Only a paragraph's opening line makes an entry, so a paragraph carried over from the
    // previous page isn't listed again.
    if (line.Paragraph == nullptr || line.Paragraph == last || line.Line != 0 || (line.Flags & wpvContinued)) continue;
    last = line.Paragraph;
    int level = 0;
    if (!line.Paragraph->GetAttrFromStyle(WPAT_ParIsOutline, level) || level == 0) continue;
    int numberLevel = 0;
    // The numbering level refines a plain outline mark only: outline 1 with numbering level 3
    // gives level 3, while outline 2 stays 2.
    if (level < 2 && line.Paragraph->GetAttrFromStyle(WPAT_NumberLevel, numberLevel) && numberLevel > 0) {
      level = numberLevel;
    }
    std::u16string text = PlainText(*line.Paragraph, kMaxOutlineText);
    if (OnPrintOutline) OnPrintOutline(*this, *line.Paragraph, text, level);
    // Comes after the handler, which may set any level, because the level indexes m_outlineHandles
    // below.
    level = std::clamp(level, 1, kMaxPdfOutlineLevel);
    const double y = ToPoints(line.Y, engine.ResolutionY());
    // Slots 1 to m_outlineLevel each hold the latest entry of their level. Going from level 1 to 3
    // adds an empty entry at 2 and puts the text beneath it; a following level 2 paragraph is
    // placed after that empty entry. Deeper slots may be stale but are rewritten on the way down
    // before being read.
    if (level > m_outlineLevel) {
      int parent = m_outlineHandles[static_cast<size_t>(m_outlineLevel)];
      for (int missing = m_outlineLevel + 1; missing < level; ++missing) {
        parent = Pdf()->AddOutline(zpdfChildOf, parent, std::u16string(), x, y);
        m_outlineHandles[static_cast<size_t>(missing)] = parent;
      }
      m_outlineLevel = level;
      m_outlineHandles[static_cast<size_t>(level)] = Pdf()->AddOutline(zpdfChildOf, parent, text, x, y);
    } else {
      m_outlineLevel = level;
      const int previous = m_outlineHandles[static_cast<size_t>(level)];
      m_outlineHandles[static_cast<size_t>(level)] = Pdf()->AddOutline(zpdfNextAfter, previous, text, x, y);
    }
  }
}

// Link annotations over the hyperlinks of the page's paragraphs (and, with wpCreateAutoLinks, over
// addresses written as plain text); bookmarks become places that "#name" links lead to.
void TZPDFExport::AddLinks(const TWPVirtPage& page, int index) {
  const TParagraph* last = nullptr;
  for (const TWPVirtLine& line : page.Lines) {
    if (line.Paragraph == nullptr || line.Paragraph == last) continue;
    last = line.Paragraph;
    std::vector<std::pair<int, int>> linked;
    // Runs before AddAutoLinks and fills linked, so that an address already inside a hyperlink
    // doesn't get a second annotation.
    if (line.Paragraph->HasObjectRefs()) AddObjectLinks(page, index, *line.Paragraph, linked);
    if (Options & SetOf(wpCreateAutoLinks)) AddAutoLinks(page, index, *line.Paragraph, linked);
  }
}

void TZPDFExport::AddObjectLinks(const TWPVirtPage& page, int index, TParagraph& paragraph,
                                 std::vector<std::pair<int, int>>& linked) {
  const auto objects = paragraph.ObjectsInOrder();
  for (size_t k = 0; k < objects.size(); ++k) {
    const auto [at, object] = objects[k];
    if (paragraph.CharItem(at) == kObjCharClosing) continue;
    if (object->ObjType() == wpobjBookmark) {
      TWPCaretPlace place;
      TWPTextPositions positions(*Source->Engine, *Source->Paginator);
      // A paragraph can span pages and is then visited on each; the page test registers the
      // bookmark only where it stands.
      if (positions.CaretPlace(Source->Body(), paragraph, at, place) && place.PageIndex == index) {
        Pdf()->AddNamedPlace(object->Name(), index, ToPoints(place.Rect.Left, Source->Engine->ResolutionX()),
                             ToPoints(place.Rect.Top, Source->Engine->ResolutionY()));
      }
      continue;
    }
    if (object->ObjType() != wpobjHyperlink || object->Source().empty()) continue;
    // Without a closing mark the link runs to the paragraph's end. Otherwise the first closing
    // hyperlink mark after the opening one ends it.
    int end = paragraph.CharCount();
    for (size_t j = k + 1; j < objects.size(); ++j) {
      if (objects[j].second->ObjType() == wpobjHyperlink && paragraph.CharItem(objects[j].first) == kObjCharClosing) {
        end = objects[j].first;
        break;
      }
    }
    linked.emplace_back(at, end);
    AddLinkSpan(page, index, paragraph, at, end, object->Source());
  }
}

// Addresses in the text: "http://", "https://", "mailto:" and "www." up to the next blank.
void TZPDFExport::AddAutoLinks(const TWPVirtPage& page, int index, TParagraph& paragraph,
                               const std::vector<std::pair<int, int>>& linked) {
  const std::u16string_view text = paragraph.Text();
  static const std::u16string_view kStarts[] = {u"http://", u"https://", u"mailto:", u"www."};
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i - 1] > u' ') continue;
    for (std::u16string_view start : kStarts) {
      if (text.substr(i, start.size()) != start) continue;
      size_t end = i;
      while (end < text.size() && text[end] > u' ') ++end;
      while (end > i && (text[end - 1] == u'.' || text[end - 1] == u',' || text[end - 1] == u')')) --end;
      const bool inLink = std::any_of(linked.begin(), linked.end(), [&](const std::pair<int, int>& range) {
        return static_cast<int>(i) >= range.first && static_cast<int>(i) <= range.second;
      });
      if (end > i + start.size() && !inLink) {
        std::string target = QString::fromUtf16(text.data() + i, static_cast<qsizetype>(end - i)).toStdString();
        if (start == u"www.") target = "http://" + target;
        AddLinkSpan(page, index, paragraph, static_cast<int>(i), static_cast<int>(end), target);
      }
      i = end;
      break;
    }
  }
}

// One rectangle per line the characters from..to of the paragraph cover on the page.
void TZPDFExport::AddLinkSpan(const TWPVirtPage& page, int index, TParagraph& paragraph, int from, int to,
                              const std::string& target) {
  const TWPRTFEngineBasis& engine = *Source->Engine;
  TWPTextPositions positions(*Source->Engine, *Source->Paginator);
  TWPCaretPlace start, stop;
  if (!positions.CaretPlace(Source->Body(), paragraph, from, start) || start.PageIndex != index) return;
  if (!positions.CaretPlace(Source->Body(), paragraph, to, stop, true)) return;
  const double ppx = 72.0 / engine.ResolutionX(), ppy = 72.0 / engine.ResolutionY();
  const int right = page.Width - page.Right, left = page.Left;
  // A span within one line needs one rectangle ending at its last character. A longer one takes up
  // to three: with line tops at 100, 120, 140 and 160 and heights of 20, they cover 100 to 120 up
  // to the right margin, 120 to 160 at full width, and 160 to 180 up to the end.
  const bool sameLine = stop.PageIndex == index && stop.Rect.Top == start.Rect.Top;
  const int firstRight = sameLine ? stop.Rect.Left : right;
  Pdf()->AddLink({start.Rect.Left * ppx, start.Rect.Top * ppy, (firstRight - start.Rect.Left) * ppx,
                  start.Rect.Height() * ppy},
                 target);
  if (sameLine || stop.PageIndex != index || stop.Rect.Top <= start.Rect.Top) return;
  const int top = start.Rect.Bottom;
  if (stop.Rect.Top > top) {
    Pdf()->AddLink({left * ppx, top * ppy, (right - left) * ppx, (stop.Rect.Top - top) * ppy}, target);
  }
  Pdf()->AddLink({left * ppx, stop.Rect.Top * ppy, (stop.Rect.Left - left) * ppx, stop.Rect.Height() * ppy}, target);
}

void ExportSourceAsPdf(const TWPPrintSource& source, const std::string& fileName, bool autoLaunch) {
  TZPDFExport exporter;
  exporter.Source = &source;
  exporter.AutoLaunch = autoLaunch;
  exporter.Filename = fileName;
  exporter.Print();
}

void ExportDocumentToPdf(TWPRTFDataCollection& document, const std::string& path) {
  // Declared before the exporter, which keeps a pointer into it and so must be destroyed first.
  TWPLaidOutDocument laidOut(document);
  laidOut.Source().LayOut();
  TZPDFExport exporter;
  exporter.Source = &laidOut.Source();
  exporter.Filename = path;
  exporter.CompressStreamMethod = wpCompressFlate;
  exporter.CreateOutlines = true;
  exporter.Print();
}

}  // namespace zant
