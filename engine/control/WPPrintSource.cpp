// Laying out a print source.
#include "WPPrintSource.h"

#include <utility>

namespace zant {

// Const because only the objects behind the pointers change, not the source itself.
void TWPPrintSource::LayOut() const {
  if (Fields != nullptr) {
    Fields->Paginate(Body());
  } else {
    Paginator->Paginate(Body());
  }
}

// Looks at the page count alone: pages that already exist are kept, so a caller wanting a fresh
// layout calls LayOut itself.
void TWPPrintSource::EnsureLaidOut() const {
  if (PageCount() == 0) LayOut();
}

namespace {

// A canvas that leaves out the text or the pictures when the paint modes say so and passes everything else on.
class TWPPrintOptionCanvas : public IWPCanvas {
 public:
  // Both flags are copied here, so the paint modes must be complete before the canvas is built.
  // The target is only referenced and must outlive it.
  TWPPrintOptionCanvas(IWPCanvas& target, const TWPPagePaintOptions& options)
      : m_target(target), m_noText(options.HasMode(wppNoTextAtAll)), m_noImages(options.HasMode(wppNoImages)) {}

  void DrawTextRun(const IWPFont& font, int x, int y, const char16_t* text, int count, const int* advances,
                   uint32_t color) override {
    if (!m_noText) m_target.DrawTextRun(font, x, y, text, count, advances, color);
  }
  void DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width, TWPPenStyle style) override {
    m_target.DrawLine(x1, y1, x2, y2, color, width, style);
  }
  // Lines, rectangles and fills stay visible when pictures are left out, since only the image,
  // picture, polygon and ellipse calls test m_noImages.
  void DrawRect(const TWPRect& rect, uint32_t color, int width, TWPPenStyle style) override {
    m_target.DrawRect(rect, color, width, style);
  }
  void FillRect(const TWPRect& rect, uint32_t color) override { m_target.FillRect(rect, color); }
  void DrawImage(const TWPRect& target, const TWPCanvasBitmap& image) override {
    if (!m_noImages) m_target.DrawImage(target, image);
  }
  void DrawPicture(const TWPRect& target, const IWPRecordedPicture& picture) override {
    if (!m_noImages) m_target.DrawPicture(target, picture);
  }
  void InvertRect(const TWPRect& rect) override { m_target.InvertRect(rect); }
  // Clipping is passed on even when drawing is suppressed, so SetClip and RestoreClip stay paired
  // on the target.
  void SetClip(const TWPRect& rect) override { m_target.SetClip(rect); }
  void RestoreClip() override { m_target.RestoreClip(); }
  void DrawPolygons(const std::vector<std::vector<TWPPoint>>& figures, bool closed,
                    const TWPShapeStyle& style) override {
    if (!m_noImages) m_target.DrawPolygons(figures, closed, style);
  }
  void DrawEllipse(const TWPRect& rect, const TWPShapeStyle& style) override {
    if (!m_noImages) m_target.DrawEllipse(rect, style);
  }

 private:
  IWPCanvas& m_target;
  bool m_noText, m_noImages;
};

}  // namespace

// An option is already a bit mask, while a paint mode is a bit number and has to be shifted.
// Options without a row in the table add nothing.
uint32_t PaintModesForPrintOptions(uint16_t printOptions) {
  static constexpr std::pair<TWPPrintOption, TWPPaintMode> kModes[] = {
      {wpIgnoreBorders, wppNoParLines},   {wpIgnoreShading, wppNoParShading},
      {wpIgnoreText, wppNoTextAtAll},     {wpIgnoreGraphics, wppNoImages},
      {wpUsePrintPageNumber, wppUsePrintPageNumberFromEnviroment}, {wpDontPrintWatermark, wppNoWatermarks}};
  uint32_t modes = 0;
  for (const auto& [option, mode] : kModes) {
    if ((printOptions & option) != 0) modes |= 1u << mode;
  }
  return modes;
}

// Combines the caller's options with those of the print job, scales the painter and paints through
// the filtering canvas. An index out of range returns before the painter is touched.
void TWPPrintSource::PaintPage(QPainter& painter, int index, double deviceResX, double deviceResY,
                               const TWPPagePaintOptions& options, uint16_t printOptions, int printPageNumber) const {
  TWPVirtPageList& pages = Pages();
  if (index < 0 || index >= pages.Count()) return;
  TWPPagePainter pagePainter(*Engine, *Paginator);
  pagePainter.SetFieldResults(Fields);
  pagePainter.SetPaintPageNr(index);
  pagePainter.Options = options;
  // Added with OR, so modes the caller has set remain in force.
  pagePainter.Options.PaintModes |= PaintModesForPrintOptions(printOptions);
  // Zero means no place in a job, and the number already in the options stays.
  if (printPageNumber > 0) pagePainter.Options.PrintPageNumber = printPageNumber;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Painting continues in layout units. With a layout at 1440 units per inch and a printer at 600,
  // the factor is 0.4167, so 1440 units cover 600 pixels.
  painter.scale(deviceResX / Engine->ResolutionX(), deviceResY / Engine->ResolutionY());
  TWPQtCanvas canvas(painter);
  TWPPrintOptionCanvas filtered(canvas, pagePainter.Options);
  pagePainter.PaintPage(filtered, pages.Page(index));
  painter.restore();
}

// The document must not be null, as it is dereferenced at once. m_owned is released after the
// destructor body has taken down the engine that works on it.
TWPLaidOutDocument::TWPLaidOutDocument(std::unique_ptr<TWPRTFDataCollection> document, int resolution)
    : m_owned(std::move(document)) {
  Build(*m_owned, resolution);
}

// m_owned stays empty here, so the caller must keep the document alive longer than this object.
TWPLaidOutDocument::TWPLaidOutDocument(TWPRTFDataCollection& document, int resolution) { Build(document, resolution); }

// The field results and the paginator refer to the engine: they go first.
TWPLaidOutDocument::~TWPLaidOutDocument() {
  if (m_engine) m_engine->SetObjectDisplay(nullptr);
  m_fields.reset();
  m_paginator.reset();
  m_engine.reset();
}

// Each object takes a reference or pointer to the ones before it, which fixes the order of
// creation. The resolution is set before anything can be paginated. m_source receives plain
// pointers and is valid only as long as this object lives.
void TWPLaidOutDocument::Build(TWPRTFDataCollection& document, int resolution) {
  m_engine = std::make_unique<TWPRTFEngineBasis>(document, m_platform);
  m_engine->SetResolution(resolution, resolution);
  m_paginator = std::make_unique<TWPPaginator>(*m_engine);
  m_fields = std::make_unique<TWPFieldResults>(*m_engine, m_paginator.get());
  m_source.Engine = m_engine.get();
  m_source.Paginator = m_paginator.get();
  m_source.Fields = m_fields.get();
}

}  // namespace zant
