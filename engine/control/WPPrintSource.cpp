// Laying out a print source.
#include "WPPrintSource.h"

namespace zant {

void TWPPrintSource::LayOut() const {
  if (Fields != nullptr) {
    Fields->Paginate(Body());
  } else {
    Paginator->Paginate(Body());
  }
}

void TWPPrintSource::EnsureLaidOut() const {
  if (PageCount() == 0) LayOut();
}

void TWPPrintSource::PaintPage(QPainter& painter, int index, double deviceResX, double deviceResY,
                               const TWPPagePaintOptions& options) const {
  TWPVirtPageList& pages = Pages();
  if (index < 0 || index >= pages.Count()) return;
  TWPPagePainter pagePainter(*Engine, *Paginator);
  pagePainter.SetFieldResults(Fields);
  pagePainter.SetPaintPageNr(index);
  pagePainter.Options = options;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.scale(deviceResX / Engine->ResolutionX(), deviceResY / Engine->ResolutionY());
  TWPQtCanvas canvas(painter);
  pagePainter.PaintPage(canvas, pages.Page(index));
  painter.restore();
}

TWPLaidOutDocument::TWPLaidOutDocument(std::unique_ptr<TWPRTFDataCollection> document, int resolution)
    : m_owned(std::move(document)) {
  Build(*m_owned, resolution);
}

TWPLaidOutDocument::TWPLaidOutDocument(TWPRTFDataCollection& document, int resolution) { Build(document, resolution); }

// The field results and the paginator refer to the engine: they go first.
TWPLaidOutDocument::~TWPLaidOutDocument() {
  if (m_engine) m_engine->SetObjectDisplay(nullptr);
  m_fields.reset();
  m_paginator.reset();
  m_engine.reset();
}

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
