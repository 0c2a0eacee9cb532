// The editor core's text operations: selection, inserting text, undo and redo, saved cursors, blocks, fields
// and text objects.
#include "WPEditorCore.h"

#include <functional>

namespace zant {

namespace {

// Plain text with CR LF, LF or CR line ends as the cursor types it (CR breaks a paragraph).
std::u16string ParagraphBreaksAsCR(std::u16string_view text) {
  // CR LF counts as one break, so "a\r\nb\nc" becomes "a\rb\rc". The result can't outgrow the
  // input, which is why reserving the input's length is enough.
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      result += u'\r';
      // The bound is tested before the next unit is read, so a CR at the very end stands as a
      // break by itself. LF CR, the other way round, gives two breaks.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      result += u'\r';
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

void TWPEditorCore::SetActiveText(TWPRTFDataBlock* block) {
  if (block == nullptr) return;
  Cursor().SetActiveBlock(block);
  m_document.Notify(wpnActiveBlockChanged);
}

void TWPEditorCore::BackToBody() { SetActiveText(m_document.CheckHasBody()); }

std::u16string TWPEditorCore::SelectedText() {
  if (!Cursor().SelectionExists(true)) return std::u16string();
  return Cursor().SelectionAsWideText();
}

// Replaces the selection and leaves the new text selected. The length comes from the cursor's
// position before and after typing, not from the argument, since CR LF shrinks to one break. An
// empty text deletes the selection and selects nothing.
void TWPEditorCore::SetSelectedText(std::u16string_view text) {
  if (!EditingAllowed()) return;
  TWPCoreUpdateGuard guard(*this);
  if (Cursor().SelectionExists(true)) Cursor().DeleteSelection();
  const int start = Cursor().AbsolutePos();
  const std::u16string typed = ParagraphBreaksAsCR(text);
  if (!typed.empty()) Cursor().TypeText(typed);
  const int end = Cursor().AbsolutePos();
  if (end > start) Cursor().SelectRange(start, end - start);
  EditDone();
}

bool TWPEditorCore::InsertText(std::u16string_view text) {
  if (!EditingAllowed() || text.empty()) return false;
  EnsureCursor();
  const bool changed = Cursor().TypeText(ParagraphBreaksAsCR(text));
  if (changed) {
    SetModified(true);
    if (OnChange) OnChange();
    // Typing moves the cursor without telling: the caret follows after the layout.
    m_updates.Request(wpurCursor);
  }
  return changed;
}

// With a selection, the cursor is moved to its start for a moment because AbsolutePos reads the
// cursor's own place. The pushed position has to be popped before returning, or the caret would
// stay there.
int TWPEditorCore::SelectionStart() {
  if (Cursor().SelectionExists(true)) {
    const TWPPosition start = Cursor().SelStart();
    const int save = Cursor().PushPosition();
    Cursor().GotoPosition(start.Paragraph, start.Index, true, false);
    const int position = Cursor().AbsolutePos();
    Cursor().PopPosition(save);
    return position;
  }
  return Cursor().AbsolutePos();
}

// Drops the selection, so a caller that sets both start and length sets the start first. Negative
// positions count as 0.
void TWPEditorCore::SetSelectionStart(int position) {
  UndoBreak();
  Cursor().HideSelection();
  Cursor().GotoAbsolutePos(std::max(position, 0));
}

int TWPEditorCore::SelectionLength() { return Cursor().SelectionExists(true) ? Cursor().SelLength() : 0; }

void TWPEditorCore::SetSelectionLength(int length) {
  UndoBreak();
  // Read before the selection is hidden: afterwards SelectionStart would give the caret, which may
  // stand at the other end.
  const int start = SelectionStart();
  if (length <= 0) {
    Cursor().HideSelection();
    Cursor().GotoAbsolutePos(start);
    return;
  }
  Cursor().SelectRange(start, length);
}

void TWPEditorCore::SelectAll() {
  UndoBreak();
  Cursor().SelectAll();
}

void TWPEditorCore::UndoBreak() { m_undoStack.SetBreak(); }

// The cursor's present place becomes the moving end of the selection; back at the anchor, the
// selection is hidden instead of left empty.
void TWPEditorCore::SelectFromAnchor(const TWPPosition& anchor) {
  TWPRTFDataCursor& cursor = Cursor();
  const TWPPosition now = cursor.Position();
  if (now == anchor) {
    cursor.HideSelection();
  } else {
    cursor.SetAnchor(anchor.Paragraph, anchor.Index);
    cursor.ExtendSelection(now.Paragraph, now.Index);
  }
  m_document.Notify(wpnSelectionChanged);
}

bool TWPEditorCore::SelectLine() { return Cursor().SelectLine(); }

bool TWPEditorCore::UndoStep(bool redo) {
  if (!EditingAllowed() || !(redo ? CanRedo() : CanUndo())) return false;
  // The stack's own result tells whether more steps remain; a step was taken when one was there.
  std::vector<TParagraph*> restored;
  // Notifications are held back here, so the code below has to mark what the step changed, either
  // unit by unit or as a whole.
  WithoutNotifications([&] { redo ? m_undoLink->Redo() : m_undoLink->Undo(); });
  if (!RestoredBodyUnits(restored)) {
    MarkAllForLayout();
  } else {
    for (TParagraph* p : restored) EditDone(p);
  }
  m_updates.Request(wpurSelection);
  m_updates.Request(wpurCursor);
  SetModified(true);
  m_updates.Request(wpurUndoStates);
  return true;
}

// False tells the caller to lay out everything; the list may then be partly filled and must not be
// used. With a layout already pending, marks could come from earlier edits as well, so the scan
// isn't tried.
bool TWPEditorCore::RestoredBodyUnits(std::vector<TParagraph*>& units) {
  constexpr size_t kMostUnitsLaidOutAlone = 32;
  TWPRTFDataBlock* body = m_document.Body();
  if (body == nullptr || !m_document.HasActiveText() || m_document.ActiveText() != body || ReformatPending()) {
    return false;
  }
  // The undo marked what it put back; those top-level units are laid out again, unless there are many.
  for (TParagraph* top = body->FirstPar(); top != nullptr; top = top->NextPar()) {
    bool marked = top->Has(psMustReformat);
    // NextInDocument can run on past this unit, so IsDescendant ends the walk. A mark on a nested
    // paragraph counts for the whole unit.
    for (TParagraph* p = top->ChildPar(); p != nullptr && !marked && top->IsDescendant(p); p = p->NextInDocument()) {
      marked = p->Has(psMustReformat);
    }
    if (!marked) continue;
    units.push_back(top);
    // The 33rd marked unit ends the scan.
    if (units.size() > kMostUnitsLaidOutAlone) return false;
  }
  // Finding no mark doesn't prove that nothing changed, so the caller then lays out the whole
  // text.
  return !units.empty();
}

bool TWPEditorCore::Undo() { return UndoStep(false); }

bool TWPEditorCore::Redo() { return UndoStep(true); }

int TWPEditorCore::PushCursor() { return Cursor().PushPosition(); }

void TWPEditorCore::PopCursor(int index) {
  Cursor().PopPosition(index);
  m_updates.Request(wpurCursor);
}

// An empty name matches a block of any name, and the first match wins. A found block is returned
// as it is; a new one gets a paragraph if it has none and asks for a layout.
TWPRTFDataBlock* TWPEditorCore::FindOrAddBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range,
                                               const std::string& name) {
  for (int b = 0; b < m_document.BlockCount(); ++b) {
    TWPRTFDataBlock* block = m_document.BlockAt(b);
    if (block->Kind() == kind && block->Range() == range && (name.empty() || block->Name() == name)) return block;
  }
  TWPRTFDataBlock* block = m_document.AddBlock(kind, range, name);
  if (block->IsEmpty()) block->AppendParagraph();
  m_mustReformat = true;
  m_document.Notify(wpnReformat);
  return block;
}

TWPTextObj* TWPEditorCore::InsertField(int index) {
  const std::string_view name = FieldNameOf(index);
  if (name.empty() || !EditingAllowed()) return nullptr;
  TWPTextObj* object = InsertTextObject(wpobjTextObject);
  if (object != nullptr) object->SetName(std::string(name));
  return object;
}

TWPTextObj* TWPEditorCore::InsertTextObject(TWPTextObjType kind) {
  if (!EditingAllowed()) return nullptr;
  EnsureCursor();
  TParagraph* paragraph = Cursor().ActiveParagraph();
  if (paragraph == nullptr) return nullptr;
  if (Cursor().SelectionExists(true)) Cursor().DeleteSelection();
  // Asked again, since deleting the selection can leave the cursor in another paragraph.
  paragraph = Cursor().ActiveParagraph();
  const int index = Cursor().ActivePos();
  TWPTextObj* placed = paragraph->InsertObjectAt(index, TWPTextObj::Create(kind), kObjCharSingle,
                                                 paragraph->CharAttrIndexForInput(index));
  if (placed == nullptr) return nullptr;
  paragraph->Include(psModified);
  // The object takes one character position, so the caret goes to index + 1, right behind it.
  Cursor().GotoPosition(paragraph, index + 1, false, false);
  EditDone(paragraph);
  return placed;
}

// Runs the edit quietly and marks one paragraph, provided that it and both neighbours are
// top-level text without children, since an edit may join or split them. In other cases the edit
// runs with its notifications on and its result is passed back unchanged.
bool TWPEditorCore::LocalParagraphEdit(const std::function<bool()>& edit) {
  if (!EditingAllowed()) return false;
  TWPRTFDataCursor& cursor = Cursor();
  TParagraph* at = cursor.ActiveParagraph();
  const auto topLevelText = [&](const TParagraph* p) {
    return p == nullptr || (p->ParentPar() == nullptr && !p->IsTable() && !p->HasChildren());
  };
  const bool local = at != nullptr && at->Block() == m_document.Body() && topLevelText(at) &&
                     topLevelText(at->PrevPar()) && topLevelText(at->NextPar()) && !ReformatPending() &&
                     !cursor.SelectionExists();
  if (!local) return edit();
  bool done = false;
  WithoutNotifications([&] { done = edit(); });
  // Taken after the edit, which may have moved the cursor to another paragraph, as Enter does.
  TParagraph* now = cursor.ActiveParagraph();
  if (!done) return false;
  if (now == nullptr || now->ParentPar() != nullptr) {
    MarkAllForLayout();
    SetModified(true);
  } else {
    // The engine lays out the changed unit with its neighbours and moves what follows; the layout repaints
    // what the edit changed on the screen.
    MarkEdited(now);
  }
  m_updates.Request(wpurCursor);
  return true;
}

bool TWPEditorCore::BreakParagraph() {
  TParagraph* at = Cursor().ActiveParagraph();
  if (at != nullptr && at->Cell() != nullptr) return TableEdit([this] { return Cursor().Enter(); });
  return LocalParagraphEdit([this] { return Cursor().Enter(); });
}

namespace {

TParagraph* TopLevelUnit(TParagraph* p) {
  while (p != nullptr && p->ParentPar() != nullptr) p = p->ParentPar();
  return p;
}

}  // namespace

// Keeps the layout work to one table when the cursor stands in a table of the body and no layout
// is pending; otherwise a successful edit marks the whole text. A failed edit marks nothing on
// either path.
bool TWPEditorCore::TableEdit(const std::function<bool()>& edit) {
  if (!EditingAllowed()) return false;
  TParagraph* top = TopLevelUnit(Cursor().ActiveParagraph());
  const bool local = top != nullptr && top->IsTable() && top->Block() == m_document.Body() &&
                     m_document.ActiveText() == m_document.Body() && !ReformatPending();
  bool done = false;
  if (!local) {
    done = edit();
    if (done) {
      MarkAllForLayout();
      EditDone();
      m_updates.Request(wpurCursor);
    }
    return done;
  }
  WithoutNotifications([&] { done = edit(); });
  if (!done) return false;
  // The pointer comparison has to come first: if the cursor now stands in another unit, the old
  // table may be gone, and the tests after it would read it.
  if (TopLevelUnit(Cursor().ActiveParagraph()) != top || !top->IsTable() || top->Block() != m_document.Body()) {
    // The table was split or removed: the block is laid out again.
    MarkAllForLayout();
    EditDone();
  } else {
    // Marks the table and everything nested in it, not just the cell edited, because one cell's
    // change can alter its row and the rows below.
    for (TParagraph* p = top; p != nullptr && (p == top || top->IsDescendant(p)); p = p->NextInDocument())
      p->Include(psMustReformat);
    EditDone(top);
  }
  m_updates.Request(wpurCursor);
  return true;
}

void TWPEditorCore::EditDone(TParagraph* changed) {
  MarkEdited(changed);
  m_updates.Request(wpurRepaint);
}

// Without a paragraph this reports the change but marks nothing, so the caller must see to the
// layout. The raised m_quiet keeps the core's own notification from counting as a further
// modification.
void TWPEditorCore::MarkEdited(TParagraph* changed) {
  SetModified(true);
  if (OnChange) OnChange();
  if (changed != nullptr) {
    changed->Include(psMustReformat);
    TWPNotifyArgs args;
    args.Block = changed->Block();
    args.Paragraph = changed;
    ++m_quiet;
    m_document.Notify(wpnReformatWindow, args);
    --m_quiet;
  }
}

}  // namespace zant
