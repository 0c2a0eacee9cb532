// Undo and redo: the undo stack component, its actions, and the text engine's snapshot actions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WPDocument.h"
#include "WPEditRecorder.h"
#include "WPTextStyle.h"

namespace zant {

class TWPUndoStack;
class TWPUndoManagerLink;

// Operation numbers of undo actions.
enum TWPUndoOperation : int {
  wpuopChange = 0,
  wpuopCheckpoint = 1,
  wpuopChange2 = 2,
  wpuopDeletion = 3,
  wpuopInput = 4,
  wpuopTextChange = 5,
  wpuopDataChange = 6,
  wpuopStreamChange = 7,
};
const char* UndoOperationName(int operation);

// Something undo actions refer to that the stack keeps alive while an action still needs it.
class TWPUndoOwnedObject {
 public:
  virtual ~TWPUndoOwnedObject() = default;
};

// Base of every undo action; lives in exactly one of the stack's two lists.
class TWPUndoObject {
 public:
  TWPUndoObject() = default;
  virtual ~TWPUndoObject() = default;
  TWPUndoObject(const TWPUndoObject&) = delete;
  TWPUndoObject& operator=(const TWPUndoObject&) = delete;

  TWPUndoStack* Owner() const { return m_owner; }
  int Group() const { return m_group; }
  void SetGroup(int group) { m_group = group; }
  bool InRedo() const { return m_redo; }
  TWPRTFDataCollection* SourceDocument() const { return m_document; }
  void SetSourceDocument(TWPRTFDataCollection* document) { m_document = document; }
  int Element() const { return m_element; }
  void SetElement(int element) { m_element = element; }
  int Operation() const { return m_operation; }
  void SetOperation(int operation) { m_operation = operation; }
  const std::string& Text() const { return m_text; }
  void SetText(std::string text) { m_text = std::move(text); }
  int Value() const { return m_value; }
  void SetValue(int value) { m_value = value; }
  std::string& Stream() { return m_stream; }
  bool IsCheckpoint() const { return m_operation == wpuopCheckpoint; }
  void SetApplyCallback(std::function<void(TWPUndoObject&)> callback) { m_apply = std::move(callback); }
  // The object this action refers to. A new object is handed over with the action and joins the
  // stack's owned-object list; an object the stack already owns may be shared by several actions.
  TWPUndoOwnedObject* OwnedObject() const { return m_object; }
  void SetOwnedObject(std::unique_ptr<TWPUndoOwnedObject> object) {
    m_newObject = std::move(object);
    m_object = m_newObject.get();
  }
  void ShareOwnedObject(TWPUndoOwnedObject* object) {
    m_newObject.reset();
    m_object = object;
  }

  // Puts the saved state back (recording the inverse action through the document's link).
  virtual void Apply();
  // Whether this action already covers the new one, so that the new one need not be kept.
  virtual bool Covers(const TWPUndoObject& other) const;

 private:
  friend class TWPUndoStack;
  TWPUndoStack* m_owner = nullptr;
  int m_group = 0;
  bool m_redo = false;
  TWPRTFDataCollection* m_document = nullptr;
  int m_element = 0;
  int m_operation = wpuopChange;
  std::string m_text;
  int m_value = 0;
  std::string m_stream;
  std::function<void(TWPUndoObject&)> m_apply;
  TWPUndoOwnedObject* m_object = nullptr;
  std::unique_ptr<TWPUndoOwnedObject> m_newObject;  // until the stack takes it
};

// Where a paragraph sits: top-level position (from 1), position of the second-level ancestor among the
// children of the top-level one (from 1, 0 when top-level), pre-order steps from that ancestor.
struct TWPStructAddress {
  int Top = 0;
  int Second = 0;
  int Steps = 0;
  bool operator==(const TWPStructAddress&) const = default;
};
TWPStructAddress StructAddressOf(const TParagraph& paragraph);
TParagraph* ResolveStructAddress(const TWPRTFDataBlock& block, const TWPStructAddress& address);

// The text engine's action: a snapshot of one paragraph, a block, or a structural change.
class TWPTextUndoObject : public TWPUndoObject {
 public:
  // How a removed paragraph goes back: after its predecessor, as first child of it, or first in the block.
  enum class TReinsert { AfterSibling, FirstChild, BlockStart };

  TWPTextUndoObject(TWPRTFDataCollection* document, TWPRTFDataBlock* block, int kind);
  ~TWPTextUndoObject() override;

  int Kind() const { return m_kind; }
  TParagraph* Paragraph() const { return m_paragraph; }
  void ForgetParagraph() { m_paragraph = nullptr; }
  const TWPRTFDataBlock* Block() const { return m_block; }

  // Takes the snapshot of the given paragraph (or the block for kind 3, the cursor for kind 1).
  void Capture(TParagraph* paragraph);
  // Kind 11: the object's text form and where it stands.
  void CaptureObject(TWPTextObj& object);
  // Kind 8: the element's text style (slots, tabs, name, based-on style).
  void CaptureStyle(TWPRTFStyleElement& element);
  void Apply() override;
  bool Covers(const TWPUndoObject& other) const override;

 private:
  TParagraph* Target() const;
  void ApplyStyle();
  void ApplyChainInserted(TWPUndoManagerLink& link, bool toRedo);
  void ApplyChainRemoved(TWPUndoManagerLink& link, bool toRedo);
  void RemoveInserted(const std::vector<TParagraph*>& run);
  bool Reinsert(TParagraph* first);

  TWPRTFDataCollection* m_textDocument;
  TWPRTFDataBlock* m_block;
  uint32_t m_blockSerial;
  int m_kind;
  std::unique_ptr<TParagraph> m_copy;
  std::vector<std::unique_ptr<TParagraph>> m_chain;
  int m_styleId = 0;
  int m_sectionId = 0;
  TParagraph* m_paragraph = nullptr;
  int m_cursorIndex = -1;
  TWPStructAddress m_address;
  TReinsert m_reinsert = TReinsert::AfterSibling;
  uint64_t m_states = 0;
  // Kind 11: position of the object in its paragraph and its saved text form.
  int m_objectPosition = -1;
  TWPTextObjType m_objectType = wpobjCustom;
  std::string m_objectText;
  // Kind 8: the element's text style by identity and id, and the saved copy.
  const TWPTextStyle* m_styleTarget = nullptr;
  int m_styleElementId = 0;
  std::unique_ptr<TWPTextStyle> m_styleCopy;
};

// One document using a stack: records its edits and takes part in applying. A document linked to a second
// stack (an assigned one beside its own) records into the newest link until that one goes.
class TWPUndoManagerLink : public IWPUndoRecorder, public IWPParagraphRefHolder {
 public:
  TWPUndoManagerLink(TWPUndoStack& stack, TWPRTFDataCollection& document);
  ~TWPUndoManagerLink() override;

  TWPRTFDataCollection& Document() const { return m_document; }
  std::function<void(TWPUndoManagerLink&)> BeforeApply;
  std::function<void(TWPUndoManagerLink&)> AfterApply;
  bool Applying() const { return m_applying; }

  // IWPEditRecorder / IWPUndoRecorder
  bool RecordsBlock(const TWPRTFDataBlock& block) const override;
  // Whether a request would be recorded now.
  bool Recording() const;
  void ParagraphChanged(TParagraph& paragraph) override { RecordUndo(&paragraph, wpuParChanged); }
  void ParagraphRemoved(TParagraph& paragraph) override { RecordUndo(&paragraph, wpuParRemoved); }
  void ParagraphInserted(TParagraph& paragraph) override { RecordUndo(&paragraph, wpuParInserted); }
  void ChainInserted(TParagraph& first, int count) override;
  void RecordTextObjectUndo(TWPTextObj& object) override;
  void RecordStyleSheetUndo(TWPRTFStyleElement& element) override;
  void RecordUndo(TParagraph* paragraph, int kind) override;
  void BeginUndoGroup() override;
  void EndUndoGroup() override;
  void UndoBreak() override;
  void DocumentDestroying() override;
  void SuspendRecording() override { ++m_suspended; }
  void ResumeRecording() override { --m_suspended; }

  // Records regardless of suspension; toRedo sends it to the redo list, skipping the merge test.
  void RecordAction(TParagraph* paragraph, int kind, bool toRedo);
  // Records a run of count siblings from first on as inserted (kind 13) or about to be removed (kind 14).
  void RecordChainAction(TParagraph& first, int count, int kind, bool toRedo);
  void RecordObjectAction(TWPTextObj& object, bool toRedo);
  void RecordStyleAction(TWPRTFStyleElement& element, bool toRedo);
  // Records the whole active block (kind 3) after a break.
  void SaveBlockState();
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  // The document's history: ClearUndo removes this document's actions (or everything when the stack
  // serves this document alone) and unlocks the document; the rest forward to the stack.
  void ClearUndo();
  bool Undo();
  bool Redo();
  bool CanUndo() const;
  bool CanRedo() const;

  // IWPParagraphRefHolder
  void ParagraphLeaving(TParagraph& root, TWPLeaveReason reason, TParagraph* moveTo, int moveToPos) override;
  void BlockCleared(TWPRTFDataBlock& block, TParagraph* newFirst) override;
  void DocumentClearing() override;

 private:
  friend class TWPUndoStack;
  friend class TWPTextUndoObject;
  TWPUndoStack& m_stack;
  TWPRTFDataCollection& m_document;
  // The link of another stack this one hides while it records for the document.
  TWPUndoManagerLink* m_hidden = nullptr;
  int m_suspended = 0;
  bool m_enabled = true;
  bool m_applying = false;
  bool m_involved = false;
};

class TWPUndoStack {
 public:
  TWPUndoStack();
  ~TWPUndoStack();
  TWPUndoStack(const TWPUndoStack&) = delete;
  TWPUndoStack& operator=(const TWPUndoStack&) = delete;

  int MaxCount() const { return m_maxCount; }
  void SetMaxCount(int n);
  std::function<void(TWPUndoStack&)> OnChange;
  // The text engine has taken a snapshot (for the undo list, or for the redo list while an action is
  // applied) and is about to hand it over. The handler may name the action (Text, shown as the step's
  // name) and tag it (Value), or drop it by clearing keep; kind, paragraph and saved state stay as taken.
  // Changes covered by an earlier snapshot take none, so they do not fire it.
  std::function<void(TWPUndoStack&, TWPTextUndoObject&, bool toRedo, bool& keep)> OnTakeSnapshot;
  std::function<void(TWPUndoObject&)> OnApplyUndoAction;
  std::function<void(TWPUndoObject&, const std::string&)> OnUndoStringAction;
  std::function<void(TWPUndoObject&, int)> OnUndoIntegerAction;
  std::function<void(TWPUndoObject&, std::string&)> OnUndoStreamAction;
  // Around an undo or redo step, once per document taking part: before its first action is applied, and
  // after the whole step (after the link's own callbacks of the same name).
  std::function<void(TWPUndoStack&, TWPUndoManagerLink&)> BeforeApply;
  std::function<void(TWPUndoStack&, TWPUndoManagerLink&)> AfterApply;

  // Links a document (replacing an earlier link of it): the document then records into this stack.
  TWPUndoManagerLink& LinkDocument(TWPRTFDataCollection& document);
  void UnlinkDocument(TWPRTFDataCollection& document);
  TWPUndoManagerLink* LinkOf(const TWPRTFDataCollection* document) const;
  // Removes the links of a document that is going away, with its actions.
  void UnlinkComponent(TWPRTFDataCollection& document) { UnlinkDocument(document); }
  int LinkCount() const { return static_cast<int>(m_links.size()); }

  bool AddAction(std::unique_ptr<TWPUndoObject> action, bool toRedo);
  bool AddOrMerge(std::unique_ptr<TWPUndoObject> action);
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  bool HasUndoableAction() const;
  // Display names of the next undo and redo step: the newest action's own text, else its operation's
  // name; empty when there is none.
  std::string UndoName() const;
  std::string RedoName() const;
  void Clear();
  // Removes every action of one document from both lists.
  void ClearDocument(const TWPRTFDataCollection* document);

  void Lock(TWPRTFDataCollection* document);
  void Unlock(TWPRTFDataCollection* document);
  bool IsLocked(const TWPRTFDataCollection* document) const;
  void LockAll() { ++m_lockCount; }
  void UnlockAll() { if (m_lockCount > 0) --m_lockCount; }
  int LockCount() const { return m_lockCount; }
  const std::vector<TWPRTFDataCollection*>& LockedDocuments() const { return m_locked; }

  void BeginGroup();
  void EndGroup();
  void SetBreak() { m_break = true; }
  bool BreakPending() const { return m_break; }

  int StepCount() const;
  int UndoCount() const { return static_cast<int>(m_undo.size()); }
  int RedoCount() const { return static_cast<int>(m_redo.size()); }
  const TWPUndoObject* LastUndo() const { return m_undo.empty() ? nullptr : m_undo.back().get(); }
  const TWPUndoObject* LastRedo() const { return m_redo.empty() ? nullptr : m_redo.back().get(); }
  const TWPUndoObject* UndoAt(int i) const { return m_undo.at(static_cast<size_t>(i)).get(); }
  bool UndoInProgress() const { return m_undoInProgress; }
  bool RedoInProgress() const { return m_redoInProgress; }
  int GroupNumber() const { return m_groupNumber; }

  // Unlinks an action from its list and frees it; raises when it is missing from its list.
  void FreeAction(TWPUndoObject* action);
  // The objects actions refer to; those no action refers to any more are freed.
  int OwnedObjectCount() const { return static_cast<int>(m_owned.size()); }
  bool OwnsObject(const TWPUndoOwnedObject* object) const;
  // An action about to be added counts as referring already.
  void FreeUnreferencedObjects(const TWPUndoObject* pending = nullptr);

 private:
  friend class TWPUndoManagerLink;
  // Offers a new text snapshot to OnTakeSnapshot and adds it unless the handler drops it.
  bool TakeSnapshot(std::unique_ptr<TWPTextUndoObject> action, bool toRedo);
  bool Step(bool redo);
  void RemoveOldestStep();
  void Changed() {
    if (OnChange) OnChange(*this);
  }

  int m_maxCount = -1;
  std::vector<std::unique_ptr<TWPUndoOwnedObject>> m_owned;
  std::vector<TWPRTFDataCollection*> m_locked;
  int m_lockCount = 0;
  std::vector<std::unique_ptr<TWPUndoObject>> m_undo;
  std::vector<std::unique_ptr<TWPUndoObject>> m_redo;
  std::vector<std::unique_ptr<TWPUndoManagerLink>> m_links;
  int m_groupNumber = 1;
  bool m_grouping = false;
  int m_groupNesting = 0;
  bool m_undoInProgress = false;
  bool m_redoInProgress = false;
  bool m_break = false;
  int m_checkpoints = 0;
};

}  // namespace zant
