// Plain 8-bit text in one code page: reader and writer.
#pragma once

#include <array>
#include <string>
#include <vector>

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
  TParagraph* StartParagraph(int capacity);
  void ParseSingleByte(int codePage);
};

class TWPTextWriter : public TWPCustomTextWriter {
 public:
  explicit TWPTextWriter(TWPRTFDataCollection* document) : TWPCustomTextWriter(document) {}
  static bool UseForFormat(std::string_view name);
  void Prepare() override;
  bool OpenParagraph(TParagraph& par, TWPParagraphType kind, int style) override;
  bool WriteParagraph(TParagraph& par) override;
  bool CloseParagraph(TParagraph& par, TWPParagraphType kind, bool notLast) override;
  bool WriteChar(char16_t ch) override;
  bool WriteCharRun(const char16_t* chars, int count) override;
  bool WriteFooter() override;

 private:
  // UTF-8 output of a run, written straight into the output buffer.
  bool WriteUtf8Run(const char16_t* chars, int count);
  bool FlushEncoder();
  bool ReleaseHeld(char16_t next);
  // The byte a character is written as when no mark that composes with it follows; 0 when the encoder
  // has to write it.
  uint8_t DirectByte(char16_t ch);

  TWPTextEncoder m_encoder;
  std::string m_bytes;
  // Per UTF-16 unit, the byte it is written as when no mark that composes with it follows: 1..255, or
  // kUseEncoder when it takes more or less than one byte or may compose itself, or kNotKnown until first met.
  static constexpr uint16_t kUseEncoder = 0x100;
  static constexpr uint16_t kNotKnown = 0x200;
  std::vector<uint16_t> m_byteOf;
  // A character that is its own byte, held until the next one shows it takes no combining mark.
  char16_t m_held = 0;
};

}  // namespace zant
