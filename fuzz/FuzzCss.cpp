// The CSS parser on arbitrary text: style sheets, declaration lists and both application routines must
// not crash or hang on any input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "WPDocument.h"
#include "WPIOCSS.h"
#include "WPTextStyle.h"

using namespace zant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TWPCSSParser parser;
  parser.ParseStyleSheet(text);
  TWPRTFDataCollection document;
  for (size_t i = 0; i < parser.RuleCount() && i < 200; ++i) {
    TWPTextStyle style(document.Props());
    ApplyParagraphCSS(parser.RuleAt(i), *document.Props(), style, static_cast<int>(i % 3));
  }
  TWPCSSParserStyle list;
  list.CharLevel = (size & 1) != 0;
  list.ParseDeclarations(text);
  TWPTextStyle style(document.Props());
  ApplyParagraphCSS(list, *document.Props(), style, 1);
  CharAttrRecord record;
  ApplyCharCSS(list, *document.Props(), record);
  for (const TWPCSSParserStyleElement& d : list.Declarations) {
    d.AsText();
    d.ColorOf(kNoColor, true);
  }
  return 0;
}
