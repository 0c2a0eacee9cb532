// Unicode text (UTF-16 little-endian, no byte order mark): reader and writer.
#pragma once

#include "WPIo.h"

namespace zant {

class TWPUNITextReader : public TWPCustomTextReader {
 public:
  explicit TWPUNITextReader(TWPRTFDataCollection* document) : TWPCustomTextReader(document) {}
  static bool UseForFormat(std::string_view name);
  using TWPReaderWriter::UseForContents;
  TWPRTFDataBlock* Parse(TWPStream& stream) override;
};

class TWPUNITextWriter : public TWPCustomTextWriter {
 public:
  explicit TWPUNITextWriter(TWPRTFDataCollection* document) : TWPCustomTextWriter(document) {}
  static bool UseForFormat(std::string_view name);
  bool WriteHeader() override;
  bool CloseParagraph(TParagraph& par, TWPParagraphType kind, bool notLast) override;
  bool WriteChar(char16_t ch) override;
};

}  // namespace zant
