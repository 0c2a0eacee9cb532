// What printing, the print preview and PDF export work on: a document with its layout engine, paginator and
// field results. The editor hands its own over; TWPLaidOutDocument builds them for a document alone.
#pragma once

#include <memory>

#include "WPDocument.h"
#include "WPFieldResults.h"
#include "WPPagePaint.h"
#include "WPPagination.h"
#include "WPQtPlatform.h"
#include "WPRTEPaint.h"

namespace zant {

// Not owning: every member outlives the users of the source.
struct TWPPrintSource {
  TWPRTFEngineBasis* Engine = nullptr;
  TWPPaginator* Paginator = nullptr;
  TWPFieldResults* Fields = nullptr;  // may be null: fields then show no results

  TWPRTFDataCollection& Document() const { return Engine->Document(); }
  TWPRTFDataBlock& Body() const { return *Engine->Document().CheckHasBody(); }
  TWPVirtPageList& Pages() const { return Paginator->Pages(Body()); }
  int PageCount() const { return Paginator->PageCount(Body()); }
  // Lays the body out and paginates it (with field results when there are any).
  void LayOut() const;
  // Lays out when nothing is paginated yet.
  void EnsureLaidOut() const;
  // Paints page index (0-based) through the page painter with its top left corner at the painter's current
  // origin, scaled from layout units to deviceResX x deviceResY units per inch. Text stays text.
  // printOptions (TWPPrintOption bits) may leave out borders, shading, text, pictures and watermarks;
  // printPageNumber (1-based place in the print job) is what page numbers show with wpUsePrintPageNumber.
  void PaintPage(QPainter& painter, int index, double deviceResX, double deviceResY,
                 const TWPPagePaintOptions& options, uint16_t printOptions = 0, int printPageNumber = 0) const;
};

// The paint modes that print options (TWPPrintOption bits) add to a printout.
uint32_t PaintModesForPrintOptions(uint16_t printOptions);

// A document laid out on its own with the Qt platform, for the command line, tests and selection printing.
class TWPLaidOutDocument {
 public:
  // Takes the document; resolution is the layout's in units per inch.
  explicit TWPLaidOutDocument(std::unique_ptr<TWPRTFDataCollection> document, int resolution = 1440);
  // Works on a document owned elsewhere.
  explicit TWPLaidOutDocument(TWPRTFDataCollection& document, int resolution = 1440);
  TWPLaidOutDocument(const TWPLaidOutDocument&) = delete;
  TWPLaidOutDocument& operator=(const TWPLaidOutDocument&) = delete;
  ~TWPLaidOutDocument();

  const TWPPrintSource& Source() const { return m_source; }
  TWPRTFDataCollection& Document() const { return m_source.Document(); }

 private:
  void Build(TWPRTFDataCollection& document, int resolution);

  std::unique_ptr<TWPRTFDataCollection> m_owned;
  TWPQtPlatform m_platform;
  std::unique_ptr<TWPRTFEngineBasis> m_engine;
  std::unique_ptr<TWPPaginator> m_paginator;
  std::unique_ptr<TWPFieldResults> m_fields;
  TWPPrintSource m_source;
};

}  // namespace zant
