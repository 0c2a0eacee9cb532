// Walks the text paragraphs of one block of the engine's document for the status-bar counts.
#pragma once

#include <functional>

#include "EditorDocument.h"

namespace zant {

class TParagraph;
class TWPRTFDataBlock;

class TBlockParagraphWalker : public IParagraphWalker {
 public:
  // lines gives a paragraph's number of laid-out lines; without it every paragraph counts one.
  explicit TBlockParagraphWalker(const TWPRTFDataBlock* block, std::function<int(const TParagraph&)> lines = {});
  bool Next(std::u16string_view& text, int& lines) override;

 private:
  const TParagraph* m_next;
  std::function<int(const TParagraph&)> m_lines;
};

// Paragraphs that only hold others (tables, rows, groups, table header, data and footer parts) are no text.
bool IsContainerParagraph(const TParagraph& paragraph);

}  // namespace zant
