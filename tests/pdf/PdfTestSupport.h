// Shared helpers of the PDF tests: documents from RTF text laid out for export.
#pragma once

#include <memory>
#include <string>

#include "IoTestSupport.h"
#include "PrintTestSupport.h"
#include "WPPrintSource.h"

namespace zant {

// A document read from RTF text and laid out at the resolution.
inline std::unique_ptr<TWPLaidOutDocument> LaidOutRtf(const std::string& rtf, int resolution = 1440) {
  auto document = std::make_unique<TWPRTFDataCollection>();
  if (!testing_io::Load(*document, rtf, "RTF")) return nullptr;
  auto laidOut = std::make_unique<TWPLaidOutDocument>(std::move(document), resolution);
  laidOut->Source().LayOut();
  return laidOut;
}

}  // namespace zant
