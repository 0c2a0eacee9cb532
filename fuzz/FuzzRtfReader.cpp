// Reads fuzz input as RTF; no input may crash, hang or leave a body without paragraphs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "WPIOReadRTF.h"

using namespace zant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWPRTFDataCollection document;
  TWPRTFReader reader(&document);
  TWPMemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
  TWPLoadParams params;
  params.FormatString = "RTF";
  params.Reader = &reader;
  // The last byte picks reader options and load-option bits, so that their paths are walked too.
  if (size > 1) {
    const uint8_t pick = data[size - 1];
    if (pick & 1) params.FormatString += "-onlyusedstyles,";
    if (pick & 2) params.FormatString += "-dontoverwritestyles,-nocharstyles,";
    if (pick & 4) params.FormatString += "-dontfixattr,";
    if (pick & 8) params.LoadOptions |= kLoadPrintHeadFoot;
    if (pick & 16) params.LoadOptions |= kLoadNoOldNumbering;
    if (pick & 32) params.LoadOptions |= kLoadNoOldNumberingLevels | kLoadListTextAsText;
  }
  LoadFromStream(document, stream, params);
  // Walk the result: every paragraph is reachable and the tree is consistent.
  TWPRTFDataBlock* body = document.Body();
  if (body == nullptr || body->FirstPar() == nullptr) std::abort();
  size_t chars = 0;
  for (int b = 0; b < document.BlockCount(); ++b) {
    for (TParagraph* p = document.BlockAt(b)->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      if (p->ParentPar() != nullptr && !p->ParentPar()->IsDescendant(p)) std::abort();
      chars += static_cast<size_t>(p->CharCount());
    }
  }
  if (chars > size + 16) std::abort();  // no more characters than input bytes
  return 0;
}
