// Text dumps of layout results: one line per paragraph and per laid-out line, for golden tests and debugging.
#pragma once

#include <string>

#include "WPDocument.h"

namespace zant {

// Every paragraph of the block in document order with its frame and lines; leads are listed where not 0.
std::string DumpBlockLayout(const TWPRTFDataBlock& block);

}  // namespace zant
