// Paragraph walk for the counts.
#include "ParagraphWalker.h"

#include "WPDocument.h"
#include "WPParagraph.h"

namespace zant {

// Hands out a block's paragraphs one at a time, passing over those that are mere containers. The
// walker holds a bare pointer to the next paragraph, so it must be dropped before that paragraph
// is deleted.
bool IsContainerParagraph(const TParagraph& paragraph) {
  switch (paragraph.ParagraphType()) {
    case wpPtTable:
    case wpPtTr:
    case wpPtGroup:
    case wpPtHeader:
    case wpPtData:
    case wpPtFooter:
      return true;
    default:
      return false;
  }
}

TBlockParagraphWalker::TBlockParagraphWalker(const TWPRTFDataBlock* block, std::function<int(const TParagraph&)> lines)
    : m_next(block != nullptr ? block->FirstPar() : nullptr), m_lines(std::move(lines)) {}

bool TBlockParagraphWalker::Next(std::u16string_view& text, int& lines) {
  while (m_next != nullptr) {
    const TParagraph* current = m_next;
    // Advanced before the container test, so that skipping can't revisit the same paragraph.
    m_next = current->NextInDocument();
    if (IsContainerParagraph(*current)) continue;
    text = current->Text();
    lines = m_lines ? m_lines(*current) : 1;
    return true;
  }
  return false;
}

}  // namespace zant
