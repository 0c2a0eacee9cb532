// Pairing of footnote marks and footnote texts.
#include "WPFootnotes.h"

#include <vector>

#include "WPParagraph.h"
#include "WPTextObj.h"

namespace zant {

// Pairs footnote marks with footnote texts purely by position: Collect gathers the footnote blocks
// in document order, walks the body, and gives the next block to each opening footnote object it
// meets. The other methods look up what Collect stored, so they answer 0, null or an empty list
// until it has run. Surplus marks or texts stay unpaired.
void TWPFootnotes::Collect(TWPRTFDataCollection& document, const TWPRTFDataBlock& body) {
  m_marks.clear();
  m_blocks.clear();
  m_endnotes.clear();
  std::vector<TWPRTFDataBlock*> texts;
  for (int b = 0; b < document.BlockCount(); ++b) {
    if (document.BlockAt(b)->Kind() == wpIsFootnote) texts.push_back(document.BlockAt(b));
  }
  if (texts.empty()) return;
  size_t next = 0;
  // Footnotes and endnotes are numbered each in their own sequence.
  int footnotes = 0;
  // Texts in the order footnote, endnote, footnote are numbered 1, 1, 2.
  int endnotes = 0;
  for (TParagraph* p = body.FirstPar(); p != nullptr && next < texts.size(); p = p->NextInDocument()) {
    if (p->ObjectList().empty()) continue;
    for (const auto& entry : p->ObjectsInOrder()) {
      if (entry.second->ObjType() != wpobjFootnote || entry.second->IsClosing()) continue;
      // The outer loop tests this once a paragraph, while a paragraph can hold more marks than
      // texts remain.
      if (next >= texts.size()) break;
      TWPRTFDataBlock* text = texts[next];
      const int number = IsEndnote(*text) ? ++endnotes : ++footnotes;
      m_marks[entry.second] = {number, text};
      m_blocks[text] = number;
      if (IsEndnote(*text)) m_endnotes.push_back(text);
      ++next;
    }
  }
}

bool TWPFootnotes::IsEndnote(const TWPRTFDataBlock& block) { return block.Name() == kEndnoteBlockName; }

int TWPFootnotes::Number(const TWPTextObj* mark) const {
  auto found = m_marks.find(mark);
  if (found != m_marks.end()) return found->second.first;
  return 0;
}

TWPRTFDataBlock* TWPFootnotes::Block(const TWPTextObj* mark) const {
  auto found = m_marks.find(mark);
  return found != m_marks.end() ? found->second.second : nullptr;
}

int TWPFootnotes::BlockNumber(const TWPRTFDataBlock* block) const {
  auto found = m_blocks.find(block);
  return found != m_blocks.end() ? found->second : 0;
}

}  // namespace zant
