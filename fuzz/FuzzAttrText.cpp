// Reads fuzz input as an attribute text and as a style sheet text; no input may crash, and what was read
// must write back to a text that reads back to the same text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "WPDocument.h"
#include "WPStyleSheet.h"

using namespace zant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TWPRTFDataCollection doc;
  TParagraph* paragraph = doc.Body()->FirstPar();
  paragraph->AttrsFromText(text, false);
  const std::string once = paragraph->AttrsToText(true, true, false, true);
  TParagraph* copy = doc.Body()->AppendParagraph();
  copy->AttrsFromText(once, false, false);
  const std::string twice = copy->AttrsToText(true, true, false, true);
  copy->AttrsFromText(twice, false, false);
  if (copy->AttrsToText(true, true, false, true) != twice) __builtin_trap();

  TWPRTFStyleCollection& sheet = doc.Props()->ParStyles();
  sheet.SetWPCSS(text, false, doc.DocumentBit());
  const std::string css = sheet.GetWPCSS();
  sheet.SetWPCSS(css, false, doc.DocumentBit());
  sheet.SetWPCSS(text, true, doc.DocumentBit());
  for (int i = 0; i < sheet.Count(); ++i) {
    int value = 0;
    paragraph->SetStyleID(sheet.Items(i)->ID());
    paragraph->GetAttrFromStyle(WPAT_IndentLeft, value);
  }
  return 0;
}
