// The document: its text blocks (body, headers, footers, footnotes), their paragraph trees, the attribute
// table set it refers to, display attributes, and the listeners it notifies about changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "WPCharacterAttr.h"
#include "WPParagraph.h"
#include "WPRTEDefs.h"
#include "WPRTFProps.h"
#include "WPRTFSection.h"
#include "WPTextObj.h"
#include "WPVariables.h"

namespace zant {

class TWPRTFDataCollection;
class TWPRTFDataCursor;
class TWPOwnedCharAttrInterface;

// Extra data that comes with a notification; most carry none.
struct TWPNotifyArgs {
  TWPRTFDataBlock* Block = nullptr;
  TParagraph* Paragraph = nullptr;
  int First = 0;  // window of layout positions for a partial re-layout
  int Last = 0;
  TWPTextObj* Object = nullptr;  // the text object concerned (deselected object)
};

// Receives the document's numbered notifications, synchronously.
class IWPDocumentListener {
 public:
  virtual ~IWPDocumentListener() = default;
  virtual void DocumentNotification(TWPRTFDataCollection& document, int code, const TWPNotifyArgs& args) = 0;
};

// Why paragraphs leave the tree.
enum class TWPLeaveReason {
  Unlinked,       // taken out of the tree, still alive
  ChildrenFreed,  // children freed; references move to the parent
  Destroyed,      // the paragraph is being freed
  DocumentCleared,
};

// Anything that keeps references into the paragraph tree (cursor, saved positions, layout lists, undo).
class IWPParagraphRefHolder {
 public:
  virtual ~IWPParagraphRefHolder() = default;
  // The subtree rooted at root is leaving: drop references into it, or move them to moveTo at moveToPos
  // when moveTo is given.
  virtual void ParagraphLeaving(TParagraph& root, TWPLeaveReason reason, TParagraph* moveTo, int moveToPos) = 0;
  // A block is cleared; newFirst is its new empty paragraph, or null.
  virtual void BlockCleared(TWPRTFDataBlock& block, TParagraph* newFirst) = 0;
  // The whole document is being emptied: saved positions, search state and history go.
  virtual void DocumentClearing() {}
  // Text was inserted into or deleted from a paragraph; saved positions follow the text.
  virtual void CharsInserted(TParagraph& /*paragraph*/, int /*index*/, int /*count*/) {}
  virtual void CharsDeleted(TParagraph& /*paragraph*/, int /*start*/, int /*count*/) {}
  // The text of `from` from fromIndex on now lives in `to`, shifted by delta (split and join).
  virtual void TextMoved(TParagraph& /*from*/, int /*fromIndex*/, TParagraph& /*to*/, int /*delta*/) {}
};

// Records edits for undo, when a recorder is active.
class IWPEditRecorder {
 public:
  virtual ~IWPEditRecorder() = default;
  virtual bool RecordsBlock(const TWPRTFDataBlock& block) const = 0;
  virtual void ParagraphChanged(TParagraph& paragraph) = 0;
  virtual void ParagraphRemoved(TParagraph& paragraph) = 0;
  // The document is being destroyed; a recorder that outlives it lets go of it here.
  virtual void DocumentDestroying() {}
};

// One text block: the body, a header or footer variant, footnotes or a special block.
class TWPRTFDataBlock {
 public:
  TWPRTFDataBlock(TWPRTFDataCollection* owner, TWPRTFProps* props);
  ~TWPRTFDataBlock();
  TWPRTFDataBlock(const TWPRTFDataBlock&) = delete;
  TWPRTFDataBlock& operator=(const TWPRTFDataBlock&) = delete;

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  int UsedForSectionID() const { return m_usedForSectionId; }
  void SetUsedForSectionID(int id) { m_usedForSectionId = id; }
  TWPPagePropertyRange Range() const { return m_range; }
  void SetRange(TWPPagePropertyRange range) { m_range = range; }
  TWPPagePropertyKind Kind() const { return m_kind; }
  void SetKind(TWPPagePropertyKind kind) { m_kind = kind; }
  bool Readonly() const { return m_readonly; }
  void SetReadonly(bool readonly) { m_readonly = readonly; }

  TWPRTFDataCollection* Owner() const { return m_owner; }
  TWPRTFProps* Props() const { return m_props; }
  uint32_t SerialNumber() const { return m_serial; }
  bool MustReformat() const { return m_mustReformat; }
  void SetMustReformat(bool v) { m_mustReformat = v; }

  TParagraph* FirstPar() const { return m_firstPar; }
  TParagraph* LastPar() const;
  // Appends a paragraph (and its following siblings) at the end of the top level.
  TParagraph* AppendParagraph(TParagraph* p = nullptr);
  bool IsEmpty() const { return m_firstPar == nullptr; }
  int ParagraphCount() const;  // all paragraphs in document order

  IWPEditRecorder* Recorder() const;

 private:
  friend class TParagraph;
  friend class TWPRTFDataCollection;

  TWPRTFDataCollection* m_owner;
  TWPRTFProps* m_props;
  std::string m_name;
  int m_usedForSectionId = 0;
  TWPPagePropertyRange m_range = wpraIgnored;
  TWPPagePropertyKind m_kind = wpIsBody;
  bool m_readonly = false;
  TParagraph* m_firstPar = nullptr;
  uint32_t m_serial;
  bool m_mustReformat = true;
};

class TWPRTFDataCollection {
 public:
  // Uses the given tables, or owns a fresh set when none is given. The body is created at once.
  explicit TWPRTFDataCollection(TWPRTFProps* props = nullptr);
  ~TWPRTFDataCollection();
  TWPRTFDataCollection(const TWPRTFDataCollection&) = delete;
  TWPRTFDataCollection& operator=(const TWPRTFDataCollection&) = delete;

  TWPRTFProps* Props() const { return m_props; }
  // Refers to another table set; fails unless the document is empty of paragraphs.
  void SetProps(TWPRTFProps* props);
  uint32_t DocumentBit() const;

  // Blocks.
  TWPRTFDataBlock* AddBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range, const std::string& name);
  int BlockCount() const { return static_cast<int>(m_blocks.size()); }
  TWPRTFDataBlock* BlockAt(int index) const;
  int IndexOfBlock(const TWPRTFDataBlock* block) const;
  void DeleteBlock(TWPRTFDataBlock* block);
  void ClearBlock(TWPRTFDataBlock* block, bool keepNoParagraph);
  TWPRTFDataBlock* Body() const;
  // Makes sure a body with at least one paragraph exists and returns it.
  TWPRTFDataBlock* CheckHasBody();
  // The block being edited; raises when there is none.
  TWPRTFDataBlock* ActiveText() const;
  bool HasActiveText() const { return m_activeText != nullptr; }
  void SetActiveText(TWPRTFDataBlock* block);
  TParagraph* ActiveParagraph() const { return m_activeParagraph; }
  void SetActiveParagraph(TParagraph* paragraph) { m_activeParagraph = paragraph; }

  void ClearDocument(bool clearTables, bool resetPageSetup, bool newTables);

  // Notifications.
  void AddListener(IWPDocumentListener* listener);
  void RemoveListener(IWPDocumentListener* listener);
  void Notify(int code, const TWPNotifyArgs& args = {});

  // Holders of references into the tree, and the undo recorder.
  void AddRefHolder(IWPParagraphRefHolder* holder);
  void RemoveRefHolder(IWPParagraphRefHolder* holder);
  void ParagraphLeaving(TParagraph& root, TWPLeaveReason reason, TParagraph* moveTo, int moveToPos);
  void CharsInserted(TParagraph& paragraph, int index, int count);
  void CharsDeleted(TParagraph& paragraph, int start, int count);
  void TextMoved(TParagraph& from, int fromIndex, TParagraph& to, int delta);
  // The one cursor of the document (created with it).
  TWPRTFDataCursor& Cursor() const { return *m_cursor; }
  IWPEditRecorder* EditRecorder() const { return m_recorder; }
  void SetEditRecorder(IWPEditRecorder* recorder) { m_recorder = recorder; }

  int NextSectionID() const { return m_nextSectionId; }
  int NewSectionID() { return ++m_nextSectionId; }

  TCharacterAttr& DisplayAttr(int slot) { return *m_displayAttrs.at(static_cast<size_t>(slot)); }
  TCharacterAttr& HiddenTextAttr() { return DisplayAttr(wpdaHiddenText); }
  TCharacterAttr& InsertPointAttr() { return DisplayAttr(wpdaInsertPoint); }
  TCharacterAttr& HyperlinkTextAttr() { return DisplayAttr(wpdaHyperlink); }
  TCharacterAttr& SPANObjectTextAttr() { return DisplayAttr(wpdaSPANObject); }
  TCharacterAttr& AutomaticTextAttr() { return DisplayAttr(wpdaAutomatic); }
  TCharacterAttr& ProtectedTextAttr() { return DisplayAttr(wpdaProtected); }
  TCharacterAttr& BookmarkTextAttr() { return DisplayAttr(wpdaBookmark); }
  TCharacterAttr& FieldObjectTextAttr() { return DisplayAttr(wpdaFieldObject); }
  TWPFont& DefaultFont() { return m_defaultFont; }
  // The two attribute records the document owns: the typing attributes (what text typed with the pending
  // insert-point attributes receives; the default font forwards to it) and the document's default
  // character attributes (laid under the characters' own values). Both survive clearing the document.
  TWPOwnedCharAttrInterface& TypingAttributes() const { return *m_typingAttrs; }
  TWPOwnedCharAttrInterface& DefaultAttributes() const { return *m_defaultAttrs; }

  // Page setup, sections, print parameters and the object environment.
  TTextHeader& Header() { return *m_header; }
  const TTextHeader& Header() const { return *m_header; }
  TWPPrintParameter& PrintParameter() { return m_printParameter; }
  TWPObjectEnv& ObjectEnv() { return *m_objectEnv; }
  // The page setup for an id <= 0, else the section of that id (created from the page setup when missing).
  TWPRTFSectionProps* GetSectionProps(int id);
  TWPRTFSectionProps* NewSection();
  TWPRTFSectionProps* GetSectionProperty(int index);
  int SectionCount() const { return static_cast<int>(m_sections.size()); }
  // The section in force at the paragraph.
  TWPRTFSectionProps* ParagraphSection(const TParagraph* paragraph);
  // The document variables.
  TWPRTFExtraDataCollection& RTFVariables() { return m_variables; }
  const TWPRTFExtraDataCollection& RTFVariables() const { return m_variables; }
  // Layout option: cells take no attributes from their rows.
  bool DontInheritCellAttr() const { return m_dontInheritCellAttr; }
  void SetDontInheritCellAttr(bool on) { m_dontInheritCellAttr = on; }
  // How images are written to RTF.
  TWPObjectWriteRTFModeGlobal WriteObjectMode() const { return m_writeObjectMode; }
  void SetWriteObjectMode(TWPObjectWriteRTFModeGlobal mode) { m_writeObjectMode = mode; }

  // Handlers that may refuse removing a paragraph or a text object at the user's request (true allows).
  std::function<bool(TParagraph&)> OnBeforeDeleteParagraph;
  std::function<bool(TWPTextObj&)> OnBeforeDeleteObject;
  // Asked before the cursor makes another block the active one; false keeps the current block.
  std::function<bool(TWPRTFDataBlock&)> OnBeforeActivateBlock;

  // Called by a table set that is freed while this document still refers to it.
  void TablesDestroyed(TWPRTFProps* props);

 private:
  void DestroyBlockContent(TWPRTFDataBlock& block);
  void OwnedAttrChanged(TWPOwnedCharAttrInterface& which);

  TWPRTFProps* m_props = nullptr;
  std::unique_ptr<TWPRTFProps> m_ownedProps;
  std::vector<std::unique_ptr<TWPRTFDataBlock>> m_blocks;
  TWPRTFDataBlock* m_activeText = nullptr;
  TParagraph* m_activeParagraph = nullptr;
  std::vector<IWPDocumentListener*> m_listeners;
  std::vector<IWPParagraphRefHolder*> m_refHolders;
  IWPEditRecorder* m_recorder = nullptr;
  int m_nextSectionId = 0;
  TWPFont m_defaultFont;
  std::unique_ptr<TWPOwnedCharAttrInterface> m_typingAttrs;
  std::unique_ptr<TWPOwnedCharAttrInterface> m_defaultAttrs;
  std::array<std::unique_ptr<TCharacterAttr>, kDisplayAttrCount> m_displayAttrs;
  TWPPrintParameter m_printParameter;
  std::vector<std::unique_ptr<TWPRTFSectionProps>> m_sections;
  std::unordered_map<int, size_t> m_sectionIndex;  // section id to its place in m_sections
  std::unique_ptr<TWPObjectEnv> m_objectEnv = std::make_unique<TWPObjectEnv>(this);
  std::unique_ptr<TTextHeader> m_header = std::make_unique<TTextHeader>(this);
  TWPRTFExtraDataCollection m_variables;
  bool m_dontInheritCellAttr = false;
  TWPObjectWriteRTFModeGlobal m_writeObjectMode = wobRTF;
  std::unique_ptr<TWPRTFDataCursor> m_cursor;
};

}  // namespace zant
