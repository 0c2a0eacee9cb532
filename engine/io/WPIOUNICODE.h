// Unicode text (UTF-16): reader (either byte order, after a byte order mark) and writer (little-endian, no
// byte order mark).
#pragma once

#include "WPIo.h"

namespace zant {

class TWPUNITextReader : public TWPCustomTextReader {
 public:
  explicit TWPUNITextReader(TWPRTFDataCollection* document) : TWPCustomTextReader(document) {}
  static bool UseForFormat(std::string_view name);
  // A UTF-16 byte order mark marks Unicode text.
  static bool UseForContents(std::span<const uint8_t> firstBytes);
  TWPRTFDataBlock* Parse(TWPStream& stream) override;
};

class TWPUNITextWriter : public TWPCustomTextWriter {
 public:
  explicit TWPUNITextWriter(TWPRTFDataCollection* document) : TWPCustomTextWriter(document) {}
  static bool UseForFormat(std::string_view name);
  bool WriteHeader() override;
  bool CloseParagraph(TParagraph& par, TWPParagraphType kind, bool notLast) override;
  bool WriteChar(char16_t ch) override;
  bool WriteCharRun(const char16_t* chars, int count) override;

 private:
  bool StartText(char16_t first);
  bool m_textStarted = false;
};

}  // namespace zant
