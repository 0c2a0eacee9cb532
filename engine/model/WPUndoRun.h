// Undo of an edit that may reshape a stretch of the tree (deletions through tables): the top-level
// paragraphs the edit can reach are recorded as a removed run before it and the run standing there
// afterwards as inserted, so undo keeps copies of that stretch alone, not of the whole block.
#pragma once

#include <optional>

#include "WPEditRecorder.h"

namespace zant {

class TParagraph;
class TWPRTFDataBlock;
class TWPUndoManagerLink;

class TWPRunUndo {
 public:
  // first and last lie in one block, first not after last; the edit stays within their top-level
  // paragraphs and the plain paragraph after the last of them.
  TWPRunUndo(TParagraph* first, TParagraph* last);
  // Finishes when not finished yet.
  ~TWPRunUndo();
  TWPRunUndo(const TWPRunUndo&) = delete;
  TWPRunUndo& operator=(const TWPRunUndo&) = delete;

  // Records what now stands in the run's place; recording of the edit's own steps resumes.
  void Finish();

 private:
  TWPUndoManagerLink* m_link = nullptr;
  TWPRTFDataBlock* m_block = nullptr;
  TParagraph* m_before = nullptr;  // the sibling before the run (null: the run starts the block)
  TParagraph* m_after = nullptr;   // the sibling after the run (null: the run ends the block)
  std::optional<TWPUndoSuspender> m_suspend;
};

}  // namespace zant
