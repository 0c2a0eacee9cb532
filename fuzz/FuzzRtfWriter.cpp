// The RTF writer on whatever the RTF reader makes of arbitrary bytes: writing never fails or crashes, what it
// writes reads back, and the texts of the non-empty paragraphs survive the trip with the fields and links
// around them (an empty last paragraph of a table cell is not kept by the reader; character 0 is not text).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "WPIo.h"
#include "WPTextObj.h"
#include "WPUtf8.h"

using namespace zant;

namespace {

std::u16string Texts(const TWPRTFDataCollection& document) {
  std::u16string out;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    // Character 0 marks an object position and is never written as text: without an object it is nothing.
    std::u16string text;
    for (char16_t c : p->Text()) {
      if (c != 0) text += c;
    }
    if (text.empty() && p->ObjectList().empty()) continue;
    out += text;
    // The openings and closings of fields and links, in their order.
    for (const auto& [position, object] : p->ObjectsInOrder()) {
      if (object == nullptr || !object->IsPaired()) continue;
      const TWPTextObjType kind = object->ObjType();
      if (kind != wpobjHyperlink && kind != wpobjMergeField && kind != wpobjTextObject) continue;
      out += object->IsOpening() ? u'<' : u'>';
    }
    out += u'\n';
  }
  return out;
}

std::string Write(TWPRTFDataCollection& document) {
  TWPMemoryStream out;
  TWPSaveParams save;
  save.FormatString = "RTF";
  if (!SaveToStream(document, out, save)) std::abort();
  return out.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWPRTFDataCollection original;
  TWPMemoryStream input(std::string_view(reinterpret_cast<const char*>(data), size));
  TWPLoadParams load;
  load.FormatString = "RTF";
  try {
    LoadFromStream(original, input, load);
  } catch (...) {
    return 0;  // nothing was loaded; there is nothing to write
  }
  const std::string first = Write(original);
  TWPRTFDataCollection again;
  TWPMemoryStream written(first);
  LoadFromStream(again, written, load);
  if (Texts(again) != Texts(original)) {
    if (std::getenv("ZANT_FUZZ_DEBUG") != nullptr) {
      std::fprintf(stderr, "%s\n=====\n%s\n=====\n%s\n", first.c_str(), NarrowUtf8(Texts(original)).c_str(),
                   NarrowUtf8(Texts(again)).c_str());
    }
    std::abort();
  }
  return 0;
}
