// The native WPT format: a tag language whose elements mirror the paragraph tree one to one and whose
// attribute values carry the attribute text forms, so that a document written and read back loses nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "WPIo.h"
#include "WPIOOptionBits.h"

namespace zant {

// The magic line every WPT document starts with; readers find it in the first 500 bytes.
inline constexpr std::string_view kWPTMagic = "<!WPT_Format";
inline constexpr std::string_view kWPTMagicLine = "<!WPT_Format V=518/>";
inline constexpr int kWPTVersion = 518;


class TWPTWriter : public TWPCustomTextWriter {
 public:
  explicit TWPTWriter(TWPRTFDataCollection* document);
  static bool UseForFormat(std::string_view name);
  void SetOptions(std::string_view formatString) override;
  bool WriteToStream(TWPStream& stream, TWPRTFDataBlock* block, int fromPos = 0, int toPos = -1,
                     TParagraph* firstPar = nullptr, TParagraph* lastPar = nullptr) override;

 private:
  bool WriteDocumentHeader();
  void WriteVariables();
  void WriteNumberStyles();
  void WriteStyleSheet();
  int DeclareStyle(int styleId);
  void WriteBlock(TWPRTFDataBlock& block, TParagraph* first, TParagraph* last, int fromPos, int toPos);
  void WriteParagraph(TParagraph& par, int fromPos, int toPos);
  void WriteText(TParagraph& par, int from, int to);
  void WriteObject(TWPTextObj& object, char16_t code);
  void WritePairMember(std::string_view opening, int pairTag, std::string_view text, char16_t code, int objectTag);
  int DeclareCharStyle(uint32_t index);
  void WriteAttrText(std::string_view name, std::string_view text);
  void WriteQuoted(std::string_view name, std::string_view text);
  void WriteNumber(std::string_view name, int64_t value);

  bool m_abbreviated = false;
  bool m_noSectionData = false;
  std::unordered_map<uint32_t, int> m_charStyles;
  std::unordered_map<int, int> m_styleNumbers;
  int m_styleCount = 0;
  std::unordered_map<const TWPTextObj*, int> m_openPairs;
  int m_nextPairTag = 0;
};

class TWPTReader : public TWPCustomTextReader {
 public:
  explicit TWPTReader(TWPRTFDataCollection* document);
  ~TWPTReader() override;
  static bool UseForContents(std::span<const uint8_t> firstBytes);
  static bool UseForFormat(std::string_view name);
  TWPRTFDataBlock* Parse(TWPStream& stream) override;

  // Status texts of repaired structure, in the order met.
  const std::vector<std::string>& Messages() const { return m_messages; }

  // Caps on what a file may make the reader build.
  static constexpr int kMaxDepth = 200;
  static constexpr int kMaxDeclarations = 1 << 20;
  static constexpr size_t kMaxObjectData = size_t{256} << 20;

 private:
  class TImpl;
  std::unique_ptr<TImpl> m_impl;
  std::vector<std::string> m_messages;
};

}  // namespace zant
