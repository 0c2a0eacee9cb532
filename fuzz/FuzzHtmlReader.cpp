// Reads fuzz input as HTML; no input may crash, hang, grow without bound or leave a body without
// paragraphs, and what was read must write as HTML and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "WPIOHTMLReader.h"

using namespace zant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWPRTFDataCollection document;
  TWPHTMLReader reader(&document);
  TWPMemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
  TWPLoadParams params;
  params.FormatString = "HTML";
  params.Reader = &reader;
  // The last byte picks reader options, so that their paths are walked too.
  if (size > 1) {
    const uint8_t pick = data[size - 1];
    if (pick & 1) params.FormatString += "-usebbcodes,";
    if (pick & 2) params.FormatString += "-usecr,";
    if (pick & 4) params.FormatString += "-nospanobjects,";
    if (pick & 8) params.FormatString += "-codepage1252,";
    if (pick & 16) params.ExtraOptions = static_cast<uint16_t>(pick);
  }
  LoadFromStream(document, stream, params);
  TWPRTFDataBlock* body = document.Body();
  if (body == nullptr || body->FirstPar() == nullptr) std::abort();
  size_t chars = 0;
  for (TParagraph* p = body->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (p->ParentPar() != nullptr && !p->ParentPar()->IsDescendant(p)) std::abort();
    chars += static_cast<size_t>(p->CharCount());
  }
  if (chars > size + 16) std::abort();  // no more characters than input bytes
  TWPMemoryStream html;
  TWPSaveParams save;
  save.FormatString = "HTML";
  if (!SaveToStream(document, html, save)) std::abort();
  html.Seek(0);
  TWPRTFDataCollection again;
  TWPLoadParams reload;
  reload.FormatString = "HTML";
  LoadFromStream(again, html, reload);
  if (again.Body() == nullptr || again.Body()->FirstPar() == nullptr) std::abort();
  return 0;
}
