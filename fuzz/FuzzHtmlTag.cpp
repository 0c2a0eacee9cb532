// The tag scanner on arbitrary bytes, from memory and through a reader: it must not crash or hang, must
// move past what it read (or give everything back), and both ways must see the same tag.
#include <cstddef>
#include <cstdint>
#include <string>

#include "WPHTMLEntities.h"
#include "WPHTMLTag.h"
#include "WPIo.h"

using namespace zant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  TWPRTFDataCollection document;
  TWPCustomTextReader reader(&document);
  TWPMemoryStream stream(text);
  reader.Parse(stream);
  while (pos < text.size()) {
    const size_t start = pos;
    auto tag = TWPCustomHTMLTag::ReadTag(text, pos);
    while (reader.InputPosition() < static_cast<int64_t>(start)) reader.ReadByte();
    auto same = TWPCustomHTMLTag::ReadTag(reader);
    if (tag->Kind() != same->Kind() || tag->LowerName() != same->LowerName() ||
        tag->AttributeCount() != same->AttributeCount())
      __builtin_trap();
    if (tag->Kind() == wptagNone ? pos != start : pos <= start) __builtin_trap();
    for (size_t i = 0; i < tag->AttributeCount(); ++i) {
      tag->GetAttributeDecoded(tag->AttributeName(i));
      tag->AttributeIntAt(i, 0);
    }
    if (pos == start) ++pos;
  }
  DecodeHTMLText(text, (size & 1) != 0);
  LookupEntity(text.substr(0, 64));
  return 0;
}
