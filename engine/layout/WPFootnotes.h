// Footnotes of a document: the reference marks in the body in document order, each with its number and
// the block that holds its text.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "WPDocument.h"

namespace zant {

class TWPFootnotes {
 public:
  // Pairs the body's footnote marks, in document order, with the document's footnote blocks in order.
  void Collect(TWPRTFDataCollection& document, const TWPRTFDataBlock& body);
  // 1-based number of a mark in the body, or of the footnote whose text holds the mark; 0 for none.
  int Number(const TWPTextObj* mark) const;
  // The text block of a mark in the body, or null.
  TWPRTFDataBlock* Block(const TWPTextObj* mark) const;
  bool Empty() const { return m_marks.empty(); }
  // The number of the footnote a block holds the text of; 0 for none.
  int BlockNumber(const TWPRTFDataBlock* block) const;
  // The endnote texts in the order of their marks: shown after the body's text, not at a page's foot.
  const std::vector<TWPRTFDataBlock*>& Endnotes() const { return m_endnotes; }
  static bool IsEndnote(const TWPRTFDataBlock& block);

 private:
  std::unordered_map<const TWPTextObj*, std::pair<int, TWPRTFDataBlock*>> m_marks;
  std::unordered_map<const TWPRTFDataBlock*, int> m_blocks;
  std::vector<TWPRTFDataBlock*> m_endnotes;
};

}  // namespace zant
