// Reader choice and the plain and Unicode text readers on arbitrary bytes: no input may crash, hang or
// leave the document without a body paragraph; what is read writes back and reads again to the same text,
// and the 8-bit writer's block conversion writes what character-by-character conversion writes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "WPIOANSI.h"
#include "WPIo.h"

using namespace zant;

namespace {

class TBufferedOnlyStream : public TWPMemoryStream {
 public:
  using TWPMemoryStream::TWPMemoryStream;
  const uint8_t* Memory() const override { return nullptr; }
};

constexpr const char* kFormats[] = {
    "",  "ANSI", "ANSI-codepage1250,", "ANSI-codepage932,", "ANSI-codepage936,", "ANSI-codepage949,",
    "ANSI-codepage950,", "ANSI-codepage65001,", "ANSI-codepage874,", "UNICODE", "AUTO", "XYZ-codepage1258,",
};
constexpr const char* kExtensions[] = {"", "txt", "rtf", "htm", "xml", ".uni"};

// The plain-text writer converting each character on its own, which the block conversion must match.
class TCharByCharTextWriter : public TWPTextWriter {
 public:
  using TWPTextWriter::TWPTextWriter;
  bool WriteCharRun(const char16_t* chars, int count) override {
    return TWPCustomTextWriter::WriteCharRun(chars, count);
  }
};

std::u16string Texts(const TWPRTFDataCollection& document) {
  std::u16string out;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    out += p->Text();
    out += u'\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t selector = size > 0 ? data[0] : 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  const char* format = kFormats[selector % std::size(kFormats)];
  const char* extension = kExtensions[(selector / 16) % std::size(kExtensions)];
  const bool buffered = (selector & 0x80) != 0;

  TWPRTFDataCollection document;
  TWPLoadParams load;
  load.FormatString = format;
  load.Extension = extension;
  load.LoadOptions = (selector & 0x40) ? kLoadFormFeedIsPageBreak : 0;
  if (buffered) {
    TBufferedOnlyStream stream(bytes);
    if (!LoadFromStream(document, stream, load)) __builtin_trap();
  } else {
    TWPMemoryStream stream(bytes);
    if (!LoadFromStream(document, stream, load)) __builtin_trap();
  }
  if (document.Body() == nullptr || document.Body()->IsEmpty()) __builtin_trap();

  // Unicode text holds every character except line ends, so it must read back unchanged.
  TWPMemoryStream saved;
  TWPSaveParams save;
  save.FormatString = "UNICODE";
  if (!SaveToStream(document, saved, save)) __builtin_trap();
  const std::u16string before = Texts(document);
  bool hasLatinControls = false;
  for (char16_t c : before) hasLatinControls |= (c >= 0x80 && c < 0x100) || c == 0x0C;
  saved.Seek(0);
  TWPRTFDataCollection again;
  TWPLoadParams reload;
  reload.FormatString = "UNICODE";
  LoadFromStream(again, saved, reload);
  // Characters 128..255 are written as their Windows-1252 meaning, so only other texts compare exactly.
  if (!hasLatinControls && Texts(again) != before) __builtin_trap();

  // The 8-bit writer in the same code page never fails on what was read.
  TWPMemoryStream text;
  TWPSaveParams plain;
  plain.FormatString = std::string("ANSI") + FormatOptionPart(format);
  if (!SaveToStream(document, text, plain)) __builtin_trap();
  // Object placeholder codes are the one place where a run and single characters may differ.
  bool hasPlaceholders = false;
  for (char16_t c : before) hasPlaceholders |= c >= 1 && c <= 3;
  if (!hasPlaceholders) {
    TWPMemoryStream reference;
    TCharByCharTextWriter writer(&document);
    writer.SetOptions(plain.FormatString);
    if (!writer.WriteToStream(reference, document.Body()) || reference.Data() != text.Data()) __builtin_trap();
  }
  return 0;
}
