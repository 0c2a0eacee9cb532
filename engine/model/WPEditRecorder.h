// The undo recording interface the editing primitives use, and helpers that suspend recording.
#pragma once

#include "WPDocument.h"

namespace zant {

class TWPRTFStyleElement;

// Snapshot kinds of the text engine's undo actions.
enum TWPUndoKind : int {
  wpuCursor = 1,          // input starts: cursor checkpoint
  wpuParChanged = 2,      // text of a paragraph
  wpuBlock = 3,           // the whole block
  wpuParWithChildren = 4, // a paragraph with its children, type and states
  wpuParAttrs = 5,        // slots, tabs, states, style id
  wpuParStates = 6,       // the state set
  wpuStyleId = 7,         // the style id
  wpuStyleSheet = 8,      // a style sheet element (never recorded)
  wpuParInserted = 9,     // a paragraph was inserted
  wpuParRemoved = 10,     // a paragraph is removed
  wpuTextObject = 11,     // a text object changes
  wpuParMovedDown = 12,   // a paragraph is moved down
  wpuChainInserted = 13,  // a run of siblings was inserted (their number is the action's value)
  wpuChainRemoved = 14,   // a run of siblings is removed
};

// What the undo stack offers the editing code beyond the store's own hooks.
class IWPUndoRecorder : public IWPEditRecorder {
 public:
  // Records an action of the given kind for the paragraph (for kind 3: its block; kind 1: the cursor).
  virtual void RecordUndo(TParagraph* paragraph, int kind) = 0;
  virtual void ParagraphInserted(TParagraph& paragraph) = 0;
  // A run of count siblings from first on was inserted; one action for all of them.
  virtual void ChainInserted(TParagraph& first, int count) {
    TParagraph* p = &first;
    for (int i = 0; i < count && p != nullptr; ++i, p = p->NextPar()) ParagraphInserted(*p);
  }
  // Snapshots taken before a text object's properties or a style sheet element change.
  virtual void RecordTextObjectUndo(TWPTextObj& object) = 0;
  virtual void RecordStyleSheetUndo(TWPRTFStyleElement& element) = 0;
  virtual void BeginUndoGroup() = 0;
  virtual void EndUndoGroup() = 0;
  virtual void UndoBreak() = 0;
  // Nested; while suspended nothing is recorded.
  virtual void SuspendRecording() = 0;
  virtual void ResumeRecording() = 0;
};

// The recorder that records changes of this block now, if any.
IWPUndoRecorder* UndoRecorderFor(const TWPRTFDataBlock* block);
// The document's recorder whether it records at the moment or not.
IWPUndoRecorder* UndoRecorderOf(const TWPRTFDataCollection* document);

// Suspends recording for a scope; resumes even when an error is raised.
class TWPUndoSuspender {
 public:
  explicit TWPUndoSuspender(const TWPRTFDataCollection* document) : m_recorder(UndoRecorderOf(document)) {
    if (m_recorder != nullptr) m_recorder->SuspendRecording();
  }
  ~TWPUndoSuspender() {
    if (m_recorder != nullptr) m_recorder->ResumeRecording();
  }
  TWPUndoSuspender(const TWPUndoSuspender&) = delete;
  TWPUndoSuspender& operator=(const TWPUndoSuspender&) = delete;

 private:
  IWPUndoRecorder* m_recorder;
};

// An undo group for a scope.
class TWPUndoGroup {
 public:
  explicit TWPUndoGroup(const TWPRTFDataCollection* document) : m_recorder(UndoRecorderOf(document)) {
    if (m_recorder != nullptr) m_recorder->BeginUndoGroup();
  }
  ~TWPUndoGroup() {
    if (m_recorder != nullptr) m_recorder->EndUndoGroup();
  }
  TWPUndoGroup(const TWPUndoGroup&) = delete;
  TWPUndoGroup& operator=(const TWPUndoGroup&) = delete;

 private:
  IWPUndoRecorder* m_recorder;
};

// Records an action when the paragraph's block records undo.
void RecordUndoFor(TParagraph* paragraph, int kind);
// Records the removal (when recording) and frees the paragraph with its children.
void RemoveParagraph(TParagraph* paragraph);

}  // namespace zant
