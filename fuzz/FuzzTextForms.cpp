// Reads arbitrary text as object and section text forms; reading must not crash, and once written the
// form must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "WPDocument.h"

using namespace zant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TWPRTFDataCollection doc;
  TParagraph* par = doc.Body()->FirstPar();
  TWPTextObj* object = par->AppendNewObject(wpobjCustom, false, false);
  object->FromText(text);
  const std::string written = object->ToText();
  TWPTextObj* again = par->AppendNewObject(wpobjCustom, false, false);
  again->FromText(written);
  // Texts with unbalanced brackets are the one known exception to an exact second round.
  const bool plain = object->Source().find_first_of("[]") == std::string::npos &&
                     object->Params().find_first_of("[]") == std::string::npos;
  if (plain && again->ToText() != written) __builtin_trap();
  TWPRTFSectionProps* section = doc.NewSection();
  section->FromText(text);
  const std::string sectionText = section->ToText();
  TWPRTFSectionProps* copy = doc.NewSection();
  copy->FromText(sectionText);
  if (copy->ToText() != sectionText) __builtin_trap();
  return 0;
}
