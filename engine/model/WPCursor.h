// The document's cursor: insertion point, selection and cell selection, saved positions, movement, and the
// edit commands that act at the cursor (typing, deleting, paragraph breaks, formatting commands).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WPDocument.h"
#include "WPRTFProps.h"

namespace zant {

class TWPTextFinder;
class TWPTextObj;
class TWPCursorCharAttrInterface;
class TWPSelectedTextAttrInterface;
class TWPCurrentWritingmodeAttrInterface;
struct TWPAttrCommand;

// One laid-out line of a paragraph.
struct TWPLineSpan {
  int Start = 0;
  int Length = 0;
};

// What the cursor needs from layout for line-wise movement; layout implements it.
class IWPCursorLayout {
 public:
  virtual ~IWPCursorLayout() = default;
  // The laid-out lines of the paragraph in order; none when it is not laid out.
  virtual std::vector<TWPLineSpan> LinesOf(TParagraph& paragraph) = 0;
  // Width of one character in layout units.
  virtual int CharWidth(TParagraph& paragraph, int index) = 0;
};

// Converts 8-bit text of a code page to UTF-16 and back. The model knows only code page 1252 itself; the
// format layer's code page tables implement this for the others, and the editor hands them to the cursor.
class IWPTextCodec {
 public:
  virtual ~IWPTextCodec() = default;
  virtual std::u16string Decode(int codePage, std::string_view bytes) const = 0;
  virtual std::string Encode(int codePage, std::u16string_view text) const = 0;
};

// Code page 1252 without tables: bytes 0x80..0x9F are the Windows characters of those codes.
std::u16string DecodeCodePage1252(std::string_view bytes);
std::string EncodeCodePage1252(std::u16string_view text);
// The font character set of a code page (1252 gives 0, the default set; unknown pages give 1).
int CodePageCharset(int codePage);

// A logical position.
struct TWPPosition {
  TParagraph* Paragraph = nullptr;
  int Index = 0;
  bool operator==(const TWPPosition&) const = default;
};

// One saved position.
struct TWPSavedPosition {
  TWPRTFDataBlock* Block = nullptr;
  int Index = 0;
  TParagraph* Paragraph = nullptr;
};

// Protection options.
enum TProtectProps : int {
  ppParProtected,
  ppCheckAllText,
  ppAllExceptForEditFields,
  ppNoNewParagraphsInEditFields,
  ppProtected,
  ppHidden,
  ppIsInsertpoint,
  ppIsMergedText,
  ppIsBookmark,
  ppIsTextObject,
  ppIsImageObject,
  ppProtectionTextObjects,
  ppIsInvisible,
  ppAllowEditAtTextEnd,
  ppProtectSelectedTextToo,
  ppDontProtectAttributes,
  ppDontUseAttrOfProtected,
  ppNoEditAfterProtection,
  ppInsertBetweenProtectedPar,
};
using TProtectPropSet = uint32_t;
constexpr TProtectPropSet ProtectBit(TProtectProps p) { return TProtectPropSet{1} << p; }

// Bits of a protection result.
constexpr int kProtNoOverwrite = 1;
constexpr int kProtNoParBreak = 2;
constexpr int kProtNoInsert = 4;
constexpr int kProtNoJoin = 8;
constexpr int kProtNoDelete = 16;
constexpr int kProtAll = 31;

// Editor options the engine consults.
struct TWPEditOptions {
  bool AllowCursorInRow = false;        // wpAllowCursorInRow
  bool DisableSelection = false;        // wpDisableSelection
  bool NoEditOutsideTable = false;      // wpNoEditOutsideTable
  bool BreakTableOnReturnInRow = false; // wpBreakTableOnReturnInRow
  bool ObjectDeletion = true;           // wpObjectDeletion
  bool NoXTracking = false;
  bool KeepSelectionMarks = false;
  bool JoinOnlySameStyle = false;
  bool FullReformatOnTyping = false;
  bool CaretOnlyInEditFields = false;   // the caret stays inside editable merge fields
  bool ReformatWholeParagraph = false;
};

// Bits of SelectionKind.
enum TWPSelectionKindBit : int {
  wpskMultiPar = 1,
  wpskWalked = 2,
  wpskCells = 4,
  wpskWholeTableOrOutside = 8,
  wpskWholeRows = 16,
  wpskWholeBlock = 32,
  wpskColMerged = 64,
  wpskRowMerged = 128,
};

class TWPRTFDataCursor : public IWPParagraphRefHolder {
 public:
  explicit TWPRTFDataCursor(TWPRTFDataCollection& document);
  ~TWPRTFDataCursor() override;
  TWPRTFDataCursor(const TWPRTFDataCursor&) = delete;
  TWPRTFDataCursor& operator=(const TWPRTFDataCursor&) = delete;

  TWPRTFDataCollection& Document() const { return m_document; }
  TWPRTFDataBlock* ActiveBlock() const;
  TParagraph* ActiveParagraph() const { return m_paragraph; }
  int ActivePos() const { return m_index; }
  TWPPosition Position() const { return {m_paragraph, m_index}; }

  // Options and the layout consulted for line-wise movement.
  TWPEditOptions& Options() { return m_options; }
  void SetLayout(IWPCursorLayout* layout) { m_layout = layout; }
  IWPCursorLayout* Layout() const { return m_layout; }
  void SetLocked(bool locked) { m_locked = locked; }
  bool Locked() const { return m_locked; }
  bool AtLineEnd() const { return m_atLineEnd; }
  void SetAtLineEnd(bool v) { m_atLineEnd = v; }
  bool RowPosition() const { return m_rowPosition; }
  void SetAlternateNotify(bool v) { m_alternateNotify = v; }

  // Position.
  bool GotoPosition(TParagraph* paragraph, int index, bool keepSelecting = false, bool notify = true);
  void SetActiveBlock(TWPRTFDataBlock* block);
  // The text object at the insertion point, or on the character before it.
  TWPTextObj* ObjectAtCursor() const;
  TWPTextObj* ObjectBeforeCursor() const;
  // Makes the object the active one and selects exactly its character; the earlier one loses its mark.
  bool SelectObject(TWPTextObj* object);
  // The active object while it still stands where it was selected (the cursor is on its character).
  TWPTextObj* ActiveObject() const;
  int AbsolutePos() const;
  bool GotoAbsolutePos(int position);
  // Clamps every position the cursor holds to its paragraph and fixes an empty insertion point.
  void ValidatePositions();

  // Movement.
  bool MoveLeft(int count = 1);
  bool MoveRight(int count = 1);
  bool MoveToLineStart();
  bool MoveToLineEnd();
  bool MoveLineDown();
  bool MoveLineUp();
  // Single steps of a position without notifications; false at the block's ends.
  static bool StepForward(TWPPosition& position);
  static bool StepBack(TWPPosition& position);

  // Selection.
  bool SelectionExists(bool nonEmpty = false) const;
  TWPPosition SelStart() const;
  TWPPosition SelEnd() const;
  TWPPosition Anchor() const { return m_anchor; }
  TWPPosition SelectionEnd() const { return m_selEnd; }
  bool Reversed() const { return m_reversed; }
  int SelectedCellCount() const { return m_cellCount; }
  void BeginSelecting();
  void EndSelecting() { m_selecting = 0; }
  bool Selecting() const { return m_selecting != 0; }
  bool SetAnchor(TParagraph* paragraph, int index);
  void SetSelection(TParagraph* startParagraph, int startIndex, int endIndex, TParagraph* endParagraph);
  void ExtendSelection(TParagraph* paragraph, int index);
  // Dragging anchors: the range a drag started from (a word or line picked by a double or triple click)
  // stays selected whichever way the selection is then extended. They follow edits like saved positions.
  void SetDragAnchors(TParagraph* startParagraph, int startIndex, TParagraph* endParagraph, int endIndex);
  void ClearDragAnchors();
  bool HasDragAnchors() const { return m_dragStart.Paragraph != nullptr && m_dragEnd.Paragraph != nullptr; }
  TWPPosition DragAnchorStart() const { return m_dragStart; }
  TWPPosition DragAnchorEnd() const { return m_dragEnd; }
  // ExtendSelection that keeps the drag range inside the selection.
  void ExtendSelectionDragging(TParagraph* paragraph, int index);
  bool HideSelection();
  void SelectAll();
  void SelectRange(int start, int length);
  bool SelectParagraph(TParagraph* paragraph = nullptr);
  bool SelectLine();
  bool SelectCell(bool add = false);
  bool SelectRow(bool add = false);
  bool SelectColumn(bool add = false);
  bool SelectTable();
  // A cell split off a selected cell joins the cell selection, and ends it when its origin did.
  void SelectSplitCell(TParagraph* origin, TParagraph* cell);
  int SelectionKind() const;
  int SelLength() const;
  // The selected text as 8-bit text of a code page; paragraph ends become carriage returns. 1252 and 0
  // need nothing else; other pages go through the text codec (1252 is used without one).
  std::string SelectionAsText(int codePage = 1252) const;
  // The converter for code pages other than 1252; not owned.
  void SetTextCodec(const IWPTextCodec* codec) { m_codec = codec; }
  const IWPTextCodec* TextCodec() const { return m_codec; }
  std::u16string SelectionAsWideText() const;
  bool SelectionProtected();

  // Saved positions.
  int PushPosition();
  int PushPositionOf(TParagraph* paragraph, int index);
  bool PopPosition(int id = -1, bool drop = true);
  void DropPositions(int id);
  int SavedPositionCount() const { return m_savedCount; }
  const TWPSavedPosition& SavedPosition(int i) const { return m_saved.at(static_cast<size_t>(i)); }

  // Forms lock.
  void DisableForms() { ++m_formsDisabled; }
  void EnableForms();
  int FormsDisabled() const { return m_formsDisabled; }

  // Protection.
  TProtectPropSet& ProtectProps() { return m_protect; }
  bool HasProtect(TProtectProps p) const { return (m_protect & ProtectBit(p)) != 0; }
  void ProtectionOff() { ++m_protectionOff; }
  void ProtectionOn() { if (m_protectionOff > 0) --m_protectionOff; }
  // A handler that may change a protection result (paragraph, index, forDeletion, result) → result.
  std::function<int(TParagraph*, int, bool, int)> OnCheckProtection;
  int ProtectionAt(TParagraph* paragraph, int index, bool forDeletion = false);
  bool ProtectionStopped() const { return m_protectionStopped; }
  // Whether formatting may not change the character (index < 0: the paragraph's own attributes).
  bool AttributesProtected(TParagraph* paragraph, int index);

  // Edit commands at the cursor; each returns whether something changed.
  bool TypeText(std::u16string_view text, bool reformat = true);
  // 8-bit input: codePage > 0 sets the input code page, 0 returns to the default page (1252), a negative
  // value keeps the one set before. While a page is set, typed text takes its character set.
  bool TypeText(std::string_view text, bool reformat, int codePage);
  int InputCodePage() const { return m_inputCodePage; }
  bool Backspace();
  bool DeleteKey();
  bool Enter() { return EnterOrPageBreak(false); }
  bool PageBreak() { return EnterOrPageBreak(true); }
  bool DeleteSelection(bool ignoreProtection = false, bool cursorToStart = true);
  bool ApplyCommands(const std::vector<TWPAttrCommand>& commands, bool wholeParagraphs = false);
  // The width of the text area used by the indent commands when no layout tells it.
  int DefaultTabstop() const { return m_defaultTabstop; }
  void SetDefaultTabstop(int twips) { m_defaultTabstop = twips; }
  int TextWidth() const { return m_textWidth; }
  void SetTextWidth(int twips) { m_textWidth = twips; }

  // The typing attributes: the insert-point record and whether typed text uses it.
  // The record is the document's typing attributes.
  CharAttrRecord& PendingAttr();
  bool UsePendingAttr() const { return m_usePendingAttr; }
  void SetUsePendingAttr(bool use) { m_usePendingAttr = use; }
  // The attribute index typed text receives at the cursor.
  uint32_t InsertPointAttrIndex() const;

  TWPTextFinder& Finder();
  TWPCursorCharAttrInterface& CursorAttr();
  TWPSelectedTextAttrInterface& SelectedTextAttr();
  TWPCurrentWritingmodeAttrInterface& WritingAttr();

  // IWPParagraphRefHolder
  void ParagraphLeaving(TParagraph& root, TWPLeaveReason reason, TParagraph* moveTo, int moveToPos) override;
  void BlockCleared(TWPRTFDataBlock& block, TParagraph* newFirst) override;
  void DocumentClearing() override;
  void CharsInserted(TParagraph& paragraph, int index, int count) override;
  void CharsDeleted(TParagraph& paragraph, int start, int count) override;
  void TextMoved(TParagraph& from, int fromIndex, TParagraph& to, int delta) override;

 private:
  bool GotoRememberedColumn(TParagraph* target, const TWPLineSpan& span);
  void RememberColumn(const TWPLineSpan& span);
  void AddSelectedCell(TParagraph* cell);
  void NotifyMoved();
  void ClearSelectionMarks();
  void MarkSelection();
  void UpdateMarkers(TParagraph* paragraph);
  // Forgets the drag anchors without touching their paragraphs (which may be going).
  void DropDragAnchors();
  bool EnterOrPageBreak(bool pageBreak);
  bool DeleteRange(TWPPosition start, TWPPosition end);
  // Whether a position lies inside an editable merge field; the nearest such position otherwise.
  bool InEditField(TParagraph* paragraph, int index) const;
  bool NearestEditFieldPosition(TParagraph*& paragraph, int& index) const;
  // Deletes one character; an object of a pair takes its partner along. False when refused.
  bool DeleteCharWithPartner(TParagraph* paragraph, int index);
  // Whether the document's handler lets the paragraph be removed.
  bool MayRemoveParagraph(TParagraph& paragraph);
  bool DeleteCellSelection(bool ignoreProtection);
  void RequestWindowReformat(TParagraph* paragraph, bool forceFull);
  int TopLevelPosition(TParagraph* top);
  int TopLevelCount();
  void EnsureBlockHasParagraph();
  int TypeProtection();
  // The attribute index typed text receives, without the protection of a protected neighbour when asked.
  uint32_t TypingAttrIndex();

  TWPRTFDataCollection& m_document;
  TWPEditOptions m_options;
  IWPCursorLayout* m_layout = nullptr;
  bool m_moved = false;
  int m_formsDisabled = 0;
  int m_lastDirection = 0;
  int m_rememberedColumn = -1;
  int m_rememberedX = -1;
  int m_selecting = 0;
  bool m_suppressSelecting = false;
  bool m_suppressMoving = false;
  bool m_locked = false;
  std::vector<TWPSavedPosition> m_saved;
  int m_savedCount = 0;
  bool m_rowPosition = false;
  bool m_atLineEnd = false;
  bool m_alternateNotify = false;
  TParagraph* m_paragraph = nullptr;
  int m_index = 0;
  TWPTextObj* m_activeObject = nullptr;
  TWPPosition m_anchor;
  TWPPosition m_selEnd;
  TWPPosition m_dragStart;
  TWPPosition m_dragEnd;
  bool m_reversed = false;
  // The paragraphs MarkSelection marked from and to; wide when marks may stand anywhere in the block.
  TParagraph* m_marksFirst = nullptr;
  TParagraph* m_marksLast = nullptr;
  bool m_marksWide = true;
  int m_cellCount = 0;
  TProtectPropSet m_protect = 0;
  int m_protectionOff = 0;
  bool m_protectionStopped = false;
  int m_defaultTabstop = 720;
  int m_textWidth = 9638;
  const IWPTextCodec* m_codec = nullptr;
  int m_inputCodePage = 0;
  bool m_usePendingAttr = false;
  // Cached top-level position of a paragraph, valid while the tree does not change.
  uint64_t m_posGeneration = ~uint64_t{0};
  TParagraph* m_posParagraph = nullptr;
  int m_posValue = 0;
  uint64_t m_countGeneration = ~uint64_t{0};
  int m_countValue = 0;
  std::unique_ptr<TWPTextFinder> m_finder;
  std::unique_ptr<TWPCursorCharAttrInterface> m_cursorAttr;
  std::unique_ptr<TWPSelectedTextAttrInterface> m_selectedAttr;
  std::unique_ptr<TWPCurrentWritingmodeAttrInterface> m_writingAttr;
};

}  // namespace zant
