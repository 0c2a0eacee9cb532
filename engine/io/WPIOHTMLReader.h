// The HTML reader: block tags become paragraphs, tables become table, row and cell paragraphs, inline tags
// change the character attributes, links, bookmarks, pictures and fields become text objects, and style
// sheets become paragraph styles. Forgiving: unclosed and misnested tags are repaired, nothing stops it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "WPHTMLTag.h"
#include "WPIOCSS.h"
#include "WPIo.h"

namespace zant {

// Reading switches: bits of the extra 16-bit value given with the load options.
constexpr uint16_t kHTMLReadNoStyleElements = 1 << 0;  // "style" element content is not parsed
constexpr uint16_t kHTMLReadNoLinkedSheets = 1 << 1;   // linked style sheets are not loaded
constexpr uint16_t kHTMLReadIgnoreSpans = 1 << 2;      // "span" tags are ignored altogether
constexpr uint16_t kHTMLReadSpansAsFont = 1 << 3;      // "span" tags format like "font"
constexpr uint16_t kHTMLReadNoStyleAttrs = 1 << 4;     // "style" attributes are ignored
constexpr uint16_t kHTMLReadNoAlign = 1 << 5;          // "align" and "bgcolor" of block tags are ignored
constexpr uint16_t kHTMLReadNoBgColor = 1 << 6;        // "bgcolor" attributes are ignored
constexpr uint16_t kHTMLReadOnlyInHtml = 1 << 7;       // text before "<html>"... is ignored, and after "</html>"
constexpr uint16_t kHTMLReadOnlyInBody = 1 << 8;       // text outside "<body>" … "</body>" is ignored

class TWPHTMLReader : public TWPCustomTextReader {
 public:
  // Caps that keep any input within bounds.
  static constexpr int kMaxNesting = 200;       // open elements, inline formats, lists and tables
  static constexpr int kMaxTableDepth = 32;
  static constexpr int kMaxColumns = 1000;
  static constexpr int kMaxSpan = 1000;
  static constexpr size_t kMaxParagraphChars = 16u << 20;
  static constexpr size_t kMaxCollected = 16u << 20;  // title, script and style text kept

  explicit TWPHTMLReader(TWPRTFDataCollection* document);
  ~TWPHTMLReader() override;

  static bool UseForFormat(std::string_view name);
  static bool UseForContents(std::span<const uint8_t> firstBytes);
  void SetOptions(std::string_view formatString) override;
  TWPRTFDataBlock* Parse(TWPStream& stream) override;

  // A bulletin-board code ("b", "/b", "url=x" …) as the tag it stands for; false when it is no code.
  // Codes that only switch a style do so and give an empty tag.
  bool TranslateBBCode(std::string_view code, std::unique_ptr<TWPCustomHTMLTag>& tag);
  // Continues reading in the block a "textbox" tag names (owner-selected blocks, by the "name" attribute).
  TWPRTFDataBlock* SelectBlockFromTag(const TWPCustomHTMLTag& tag);
  // The text objects the last load created, in text order.
  const std::vector<TWPTextObj*>& CreatedObjects() const { return m_createdObjects; }
  // The encoding the last load used (a code page number).
  int UsedCodePage() const { return m_usedCodePage; }

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m_impl;
  friend struct TImpl;
  bool m_useBBCodes = false;
  bool m_useCR = false;
  bool m_ignoreHTML = false;
  bool m_noSpanObjects = false;
  bool m_codePageGiven = false;
  int m_usedCodePage = 0;
  std::vector<TWPTextObj*> m_createdObjects;
};

}  // namespace zant
