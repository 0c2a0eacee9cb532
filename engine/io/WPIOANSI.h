// Plain 8-bit text in one code page: reader and writer.
#pragma once

#include "WPIo.h"

namespace zant {

class TWPTextReader : public TWPCustomTextReader {
 public:
  explicit TWPTextReader(TWPRTFDataCollection* document) : TWPCustomTextReader(document) {}
  static bool UseForFormat(std::string_view name);
  using TWPReaderWriter::UseForContents;
  TWPRTFDataBlock* Parse(TWPStream& stream) override;

 protected:
  // A backslash is text as it stands, without code page conversion.
  virtual void AppendBackslash();

 private:
  TParagraph* StartParagraph();
  void ParseSingleByte(int codePage);
};

class TWPTextWriter : public TWPCustomTextWriter {
 public:
  explicit TWPTextWriter(TWPRTFDataCollection* document) : TWPCustomTextWriter(document) {}
  static bool UseForFormat(std::string_view name);
  void Prepare() override;
  bool OpenParagraph(TParagraph& par, TWPParagraphType kind, int style) override;
  bool CloseParagraph(TParagraph& par, TWPParagraphType kind, bool notLast) override;
  bool WriteChar(char16_t ch) override;
  bool WriteFooter() override;

 private:
  bool FlushEncoder();

  TWPTextEncoder m_encoder;
  std::string m_bytes;
};

}  // namespace zant
