// Reads fuzz input as the native WPT format (after its magic line); no input may crash, hang or build a
// broken tree, and what was read writes, reads and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "WPIONative.h"

using namespace zant;

namespace {

std::string Write(TWPRTFDataCollection& document) {
  TWPMemoryStream out;
  TWPSaveParams save;
  save.FormatString = "WPT";
  if (!SaveToStream(document, out, save)) std::abort();
  return out.Text();
}

void Read(TWPRTFDataCollection& document, const std::string& bytes, const std::string& format) {
  TWPMemoryStream stream(bytes);
  TWPLoadParams params;
  params.FormatString = format;
  LoadFromStream(document, stream, params);
}

void CheckTree(TWPRTFDataCollection& document) {
  for (int b = 0; b < document.BlockCount(); ++b) {
    TWPRTFDataBlock* block = document.BlockAt(b);
    if (block->FirstPar() == nullptr) std::abort();
    for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      if (p->IsRow() && (p->ParentPar() == nullptr || !p->ParentPar()->IsTable() || p->ChildPar() == nullptr)) std::abort();
      if (p->IsTable() && p->ChildPar() == nullptr) std::abort();
      if (p->IsCell() && (p->ParentPar() == nullptr || !p->ParentPar()->IsRow())) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(kWPTMagicLine);
  input.append(reinterpret_cast<const char*>(data), size);
  // The last byte picks reader options, so that their paths are walked too.
  std::string format = "WPT";
  if (size > 1) {
    const uint8_t pick = data[size - 1];
    if (pick & 1) format += "-onlybody,";
    if (pick & 2) format += "-nostyles,";
    if (pick & 4) format += "-ignorefonts,-ignorefontsize,";
    if (pick & 8) format += "-noimages,";
  }
  TWPRTFDataCollection document;
  Read(document, input, format);
  CheckTree(document);
  const std::string first = Write(document);
  TWPRTFDataCollection again;
  Read(again, first, "WPT");
  CheckTree(again);
  const std::string second = Write(again);
  if (second != first) {
    std::fprintf(stderr, "first write:\n%s\nsecond write:\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  return 0;
}
