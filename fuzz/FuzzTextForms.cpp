// Reads arbitrary text as object and section text forms; reading must not crash, and once written the
// form must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "WPDocument.h"
#include "WPItemText.h"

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
  // A text holding both quote characters and unbalanced brackets has no exact form; nor has a protection
  // object whose protect flag was cleared (reading its type sets the flag again).
  auto hard = [](const std::string& s) {
    return s.find('"') != std::string::npos && s.find('\'') != std::string::npos &&
           s.find_first_of("[]") != std::string::npos;
  };
  const std::string extra = object->Extra() != nullptr ? ToCommaText(*object->Extra()) : std::string();
  const std::string style = object->Style() != nullptr ? object->Style()->AttrsToText(true, true, false, true) : "";
  const bool representable = !hard(object->Name()) && !hard(object->Class()) && !hard(object->Source()) &&
                             !hard(object->Params()) && !hard(extra) && !hard(style);
  const bool protectionCleared = object->ObjType() == wpobjTextProtection && !object->HasFlag(wpobjfProtect);
  if (representable && !protectionCleared && again->ToText() != written) __builtin_trap();
  TWPRTFSectionProps* section = doc.NewSection();
  section->FromText(text);
  const std::string sectionText = section->ToText();
  TWPRTFSectionProps* copy = doc.NewSection();
  copy->FromText(sectionText);
  if (copy->ToText() != sectionText) __builtin_trap();
  return 0;
}
