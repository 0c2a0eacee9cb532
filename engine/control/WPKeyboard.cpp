/*
 * Turns Qt key events into cursor moves, edits and commands of the editor core by way of a table
 * of key rows. The constructor fills the table; KeyPress looks up the row for an event and passes
 * it to Run, which moves the caret, edits, scrolls or calls the dispatcher. Printable keys without
 * a row become typed text. Some state lasts from one key to the next: the accent of a dead key,
 * the overwrite mode, and the distance of page steps that have not reached text yet.
 */
#include "WPKeyboard.h"

#include <QKeyEvent>

#include "WPDispatcher.h"
#include "WPEditorCore.h"
#include "WPQtPlatform.h"

namespace zant {

namespace {

constexpr uint32_t kShift = Qt::ShiftModifier;
constexpr uint32_t kCtrl = Qt::ControlModifier;
constexpr uint32_t kAlt = Qt::AltModifier;
// Other modifier bits, such as Qt's keypad flag, are masked out, so the keypad's arrows fit the
// same rows as the main ones. Meta stays in the mask although no row uses it, which keeps Meta
// combinations from matching the table.
constexpr uint32_t kModifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// Down at the last line, the views of pages that run on scroll by this much.
constexpr int kScrollAtTextEnd = 100;

TWPKeyRow MoveRow(int key, uint32_t modifiers, TWPMovement movement) {
  TWPKeyRow row;
  row.Key = key;
  row.Modifiers = modifiers;
  row.Movement = movement;
  // Shift alone decides whether a move extends the selection, so the movement itself needs no
  // second value for it.
  row.Extend = (modifiers & kShift) != 0;
  return row;
}

TWPKeyRow OperationRow(int key, uint32_t modifiers, TWPKeyOperation operation, TWPKeyCondition condition) {
  TWPKeyRow row;
  row.Key = key;
  row.Modifiers = modifiers;
  row.Operation = operation;
  row.Condition = condition;
  return row;
}

bool IsDeadKey(int key) { return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay; }

}  // namespace

TWPKeyboard::TWPKeyboard(TWPEditorCore& core) : m_core(core) {
  struct TMove {
    int Key;
    uint32_t Ctrl;
    TWPMovement Movement;
  };
  const TMove moves[] = {
      {Qt::Key_Left, 0, TWPMovement::Left},          {Qt::Key_Right, 0, TWPMovement::Right},
      {Qt::Key_Up, 0, TWPMovement::Up},              {Qt::Key_Down, 0, TWPMovement::Down},
      {Qt::Key_Up, kCtrl, TWPMovement::Up},          {Qt::Key_Down, kCtrl, TWPMovement::Down},
      {Qt::Key_Home, 0, TWPMovement::LineStart},     {Qt::Key_End, 0, TWPMovement::LineEnd},
      {Qt::Key_PageUp, 0, TWPMovement::PageUp},      {Qt::Key_PageDown, 0, TWPMovement::PageDown},
      {Qt::Key_Left, kCtrl, TWPMovement::WordLeft},  {Qt::Key_Right, kCtrl, TWPMovement::WordRight},
      {Qt::Key_Home, kCtrl, TWPMovement::TextStart}, {Qt::Key_End, kCtrl, TWPMovement::TextEnd},
  };
  // Every movement gets a plain row and one with Shift added, which makes 28 rows out of the 14
  // entries.
  for (const TMove& move : moves) {
    m_rows.push_back(MoveRow(move.Key, move.Ctrl, move.Movement));
    m_rows.push_back(MoveRow(move.Key, move.Ctrl | kShift, move.Movement));
  }
  struct TOperationKey {
    int Key;
    uint32_t Modifiers;
    TWPKeyOperation Operation;
    TWPKeyCondition Condition;
  };
  // Return is the main key and Enter the one on the keypad, so an operation meant for both needs
  // two entries. Rows marked wpkcEditing are consumed but not run while editing is not allowed.
  const TOperationKey operations[] = {
      {Qt::Key_Return, 0, TWPKeyOperation::Enter, wpkcEditing},
      {Qt::Key_Enter, 0, TWPKeyOperation::Enter, wpkcEditing},
      {Qt::Key_Return, kShift, TWPKeyOperation::SoftBreak, wpkcEditing},
      {Qt::Key_Return, kShift | kCtrl, TWPKeyOperation::SoftBreak, wpkcEditing},
      {Qt::Key_Enter, kShift, TWPKeyOperation::SoftBreak, wpkcEditing},
      {Qt::Key_Return, kCtrl, TWPKeyOperation::PageBreak, wpkcEditing},
      {Qt::Key_Enter, kCtrl, TWPKeyOperation::PageBreak, wpkcEditing},
      {Qt::Key_Backspace, 0, TWPKeyOperation::Backspace, wpkcEditing},
      {Qt::Key_Backspace, kShift, TWPKeyOperation::Backspace, wpkcEditing},
      {Qt::Key_Backspace, kCtrl, TWPKeyOperation::WordBackspace, wpkcEditing},
      {Qt::Key_Backspace, kAlt, TWPKeyOperation::AltUndo, wpkcEditing},
      {Qt::Key_Backspace, kAlt | kShift, TWPKeyOperation::AltRedo, wpkcEditing},
      {Qt::Key_Delete, 0, TWPKeyOperation::Delete, wpkcEditing},
      {Qt::Key_Delete, kCtrl, TWPKeyOperation::CutOrWordDelete, wpkcEditing},
      {Qt::Key_Insert, 0, TWPKeyOperation::InsertToggle, wpkcAlways},
      {Qt::Key_Escape, 0, TWPKeyOperation::Escape, wpkcAlways},
      {Qt::Key_Space, kShift, TWPKeyOperation::Blank, wpkcEditing},
      {Qt::Key_Space, kCtrl | kShift, TWPKeyOperation::FixedBlank, wpkcEditing},
      {Qt::Key_Space, kCtrl, TWPKeyOperation::Ignore, wpkcAlways},
      {Qt::Key_PageUp, kCtrl, TWPKeyOperation::ScrollPage, wpkcAlways},
      {Qt::Key_PageDown, kCtrl, TWPKeyOperation::ScrollPage, wpkcAlways},
      {Qt::Key_PageUp, kAlt, TWPKeyOperation::Ignore, wpkcAlways},
      {Qt::Key_PageDown, kAlt, TWPKeyOperation::Ignore, wpkcAlways},
      {Qt::Key_PageUp, kCtrl | kShift, TWPKeyOperation::Ignore, wpkcAlways},
      {Qt::Key_PageDown, kCtrl | kShift, TWPKeyOperation::Ignore, wpkcAlways},
      {Qt::Key_Minus, kCtrl, TWPKeyOperation::OptionalHyphen, wpkcEditing},
      {Qt::Key_A, kCtrl, TWPKeyOperation::SelectAll, wpkcAlways},
      {Qt::Key_Z, kCtrl, TWPKeyOperation::Undo, wpkcEditing},
      {Qt::Key_Y, kCtrl, TWPKeyOperation::Redo, wpkcEditing},
      {Qt::Key_Z, kCtrl | kShift, TWPKeyOperation::Redo, wpkcEditing},
  };
  for (const TOperationKey& op : operations) m_rows.push_back(OperationRow(op.Key, op.Modifiers, op.Operation, op.Condition));
  for (uint32_t modifiers : {0u, kShift, kCtrl, kCtrl | kShift}) {
    m_rows.push_back(OperationRow(Qt::Key_Tab, modifiers, TWPKeyOperation::Tab, wpkcAlways));
  }
  // Qt usually reports Shift+Tab as Key_Backtab with Shift still set, so both key codes lead to
  // RunTab, which gets the modifiers of the row.
  m_rows.push_back(OperationRow(Qt::Key_Backtab, kShift, TWPKeyOperation::Tab, wpkcAlways));
  m_rows.push_back(OperationRow(Qt::Key_Backtab, kCtrl | kShift, TWPKeyOperation::Tab, wpkcAlways));
  // Clipboard keys run the edit commands of the dispatcher.
  struct TCommandKey {
    int Key;
    uint32_t Modifiers;
    int Number;
  };
  const TCommandKey commands[] = {{Qt::Key_C, kCtrl, 1},       {Qt::Key_Insert, kCtrl, 1}, {Qt::Key_X, kCtrl, 2},
                                  {Qt::Key_Delete, kShift, 2}, {Qt::Key_V, kCtrl, 3},      {Qt::Key_Insert, kShift, 3}};
  for (const TCommandKey& command : commands) {
    // With wpkcAlways these keys reach the dispatcher even when editing is not allowed, as copying
    // must; KeyPress makes no check of its own for the commands that change text.
    TWPKeyRow row = OperationRow(command.Key, command.Modifiers, TWPKeyOperation::Command, wpkcAlways);
    row.Group = wpcgEdit;
    row.Number = command.Number;
    m_rows.push_back(row);
  }
}

const TWPKeyRow* TWPKeyboard::RowFor(const QKeyEvent& event) const {
  const uint32_t modifiers = static_cast<uint32_t>(event.modifiers()) & kModifierMask;
  // Modifiers must match exactly, and the first fitting row wins, so a second row for the same key
  // and modifiers would never be reached. The returned pointer leads into m_rows and would dangle
  // if rows were added while it is in use.
  for (const TWPKeyRow& row : m_rows) {
    if (row.Key == event.key() && row.Modifiers == modifiers) return &row;
  }
  return nullptr;
}

// Answers without changing anything, and KeyPress relies on the same test before typing, so both
// agree on which keys belong to the editor.
bool TWPKeyboard::WantsKey(const QKeyEvent& event) const {
  if (RowFor(event) != nullptr || IsDeadKey(event.key())) return true;
  const uint32_t modifiers = static_cast<uint32_t>(event.modifiers()) & kModifierMask;
  const QString text = event.text();
  // Ctrl or Alt alone make a shortcut (Alt+D is the window's); both together are AltGr.
  if (text.isEmpty() || ((modifiers & kCtrl) != 0) != ((modifiers & kAlt) != 0)) return false;
  // One control character refuses the whole text: 0x1F and 0x7F are turned down, while 0x20, the
  // blank, passes.
  for (QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  return true;
}

bool TWPKeyboard::KeyPress(const QKeyEvent& event) {
  if (IsDeadKey(event.key())) {
    static const std::pair<int, char16_t> marks[] = {
        {Qt::Key_Dead_Caron, u'\u030C'},     {Qt::Key_Dead_Acute, u'\u0301'},    {Qt::Key_Dead_Abovering, u'\u030A'},
        {Qt::Key_Dead_Grave, u'\u0300'},     {Qt::Key_Dead_Circumflex, u'\u0302'}, {Qt::Key_Dead_Diaeresis, u'\u0308'},
        {Qt::Key_Dead_Tilde, u'\u0303'},     {Qt::Key_Dead_Cedilla, u'\u0327'},  {Qt::Key_Dead_Ogonek, u'\u0328'},
        {Qt::Key_Dead_Doubleacute, u'\u030B'}, {Qt::Key_Dead_Abovedot, u'\u0307'}, {Qt::Key_Dead_Breve, u'\u0306'}};
    // The mark is only stored here and no text changes yet. A dead key that is not in the list is
    // consumed all the same.
    for (const auto& [key, mark] : marks) {
      if (key == event.key()) m_deadMark = mark;
    }
    return true;
  }
  if (const TWPKeyRow* row = RowFor(event)) {
    // The flush must come before Run, so that typing still held back reaches the text ahead of the
    // key's own action. Dropping the mark keeps a dead key followed by, say, Left from putting its
    // accent on a letter typed later.
    FlushTypeAhead();
    m_deadMark = 0;
    // A key of the table is the editor's even where it changes nothing.
    if (row->Condition != wpkcEditing || m_core.EditingAllowed()) Run(*row);
    return true;
  }
  if (!WantsKey(event)) return false;
  return TypeText(event.text());
}

bool TWPKeyboard::Run(const TWPKeyRow& row) {
  switch (row.Operation) {
    case TWPKeyOperation::Move:
      // Tried first because Ctrl+Shift+Home and Ctrl+Shift+End also have ordinary rows; false
      // means the key is a plain move after all.
      if (SpecialHomeEnd(row)) return true;
      RememberKey(0);
      return Move(row.Movement, row.Extend);
    case TWPKeyOperation::SelectAll:
      m_core.SelectAll();
      return true;
    case TWPKeyOperation::Undo:
    case TWPKeyOperation::AltUndo:
      RememberKey(0);
      return m_core.HasEditOption(TWPEditOption::wpActivateUndoHotkey) && m_core.Undo();
    case TWPKeyOperation::Redo:
      return m_core.HasEditOption(TWPEditOption::wpActivateRedoHotkey) && m_core.Redo();
    case TWPKeyOperation::AltRedo:
      // With the redo hotkey switched off, Alt+Shift+Backspace falls back to undo, provided the
      // undo hotkey is on.
      if (m_core.HasEditOption(TWPEditOption::wpActivateRedoHotkey)) return m_core.Redo();
      return m_core.HasEditOption(TWPEditOption::wpActivateUndoHotkey) && m_core.Undo();
    case TWPKeyOperation::Command:
      m_core.Dispatcher().Execute(row.Group, row.Number);
      return true;
    case TWPKeyOperation::InsertToggle:
      // In a group paragraph (a report band) Insert opens a new paragraph inside the group.
      if (TParagraph* p = m_core.Cursor().ActiveParagraph();
          p != nullptr && p->ParagraphType() == wpPtGroup && m_core.EditingAllowed()) {
        AfterEdit(m_core.BreakParagraph(), false);
        return true;
      }
      // Overwrite can always be switched off, but it can be switched on only without
      // wpAlwaysInsert.
      m_overwrite = !m_overwrite && !m_core.HasEditOption(TWPEditOption::wpAlwaysInsert);
      return true;
    case TWPKeyOperation::Escape:
      CloseHyperlink();
      if (m_core.Cursor().ActiveBlock() != m_core.Document().Body()) m_core.BackToBody();
      return true;
    case TWPKeyOperation::ScrollPage: {
      const int height = m_core.ViewportHeight();
      // Ctrl with a page key scrolls by the full window height and leaves the caret alone, unlike
      // PageMove, which steps by four fifths and may take the caret along.
      m_core.SetScrollY(m_core.ScrollY() + (row.Key == Qt::Key_PageDown ? height : -height));
      return true;
    }
    case TWPKeyOperation::Ignore:
      return true;
    case TWPKeyOperation::Tab:
      return RunTab(row.Modifiers);
    default:
      return RunEdit(row);
  }
}

// Does not ask EditingAllowed itself: the rows that lead here carry wpkcEditing and KeyPress has
// checked it, so any new caller must do the same. Cases that break out of the switch report
// through AfterEdit; those that return early leave that to the function they call.
bool TWPKeyboard::RunEdit(const TWPKeyRow& row) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  bool changed = false;
  switch (row.Operation) {
    case TWPKeyOperation::Enter:
      CloseHyperlink();
      changed = m_core.BreakParagraph();
      RememberKey(13);
      break;
    case TWPKeyOperation::SoftBreak:
      CloseHyperlink();
      changed = cursor.TypeText(u"\n");
      break;
    case TWPKeyOperation::PageBreak:
      CloseHyperlink();
      changed = cursor.PageBreak();
      break;
    case TWPKeyOperation::Backspace:
      changed = cursor.SelectionExists(true) ? cursor.DeleteSelection()
                                             : m_core.LocalParagraphEdit([&] { return cursor.Backspace(); });
      if (m_ringCount > 0) {
        // Takes the newest entry off the ring. Adding kRingSize - 1 steps back by one without
        // going negative, so index 0 wraps to kRingSize - 1.
        m_ringNewest = (m_ringNewest + kRingSize - 1) % kRingSize;
        --m_ringCount;
      }
      break;
    case TWPKeyOperation::Delete:
      changed = cursor.SelectionExists(true) ? cursor.DeleteSelection()
                                             : m_core.LocalParagraphEdit([&] { return cursor.DeleteKey(); });
      break;
    case TWPKeyOperation::WordBackspace:
      changed = DeleteWordBackward();
      break;
    case TWPKeyOperation::CutOrWordDelete:
      // With a selection this runs the same command as Ctrl+X; without one it deletes a word.
      if (cursor.SelectionExists(true)) {
        m_core.Dispatcher().Execute(wpcgEdit, 2);
        return true;
      }
      changed = DeleteWordForward();
      break;
    case TWPKeyOperation::Blank:
      return TypeNow(QStringLiteral(" "));
    case TWPKeyOperation::FixedBlank:
      return TypeNow(QString(QChar(0xA0)));
    case TWPKeyOperation::OptionalHyphen:
      changed = ToggleHyphenationPoint();
      break;
    default:
      return false;
  }
  AfterEdit(changed, row.Operation != TWPKeyOperation::Enter);
  return true;
}

// Nothing happens when changed is false, so a key that found nothing to delete neither marks the
// document as modified nor raises OnChange.
void TWPKeyboard::AfterEdit(bool changed, bool spellCheck) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  // A deletion at the caret checks its paragraph again at once.
  if (changed && spellCheck && cursor.ActiveParagraph() != nullptr && m_core.SpellAsYouGo().HasHooks())
    m_core.SpellAsYouGo().SpellCheckParagraph(*cursor.ActiveParagraph(), false);
  if (changed) {
    m_core.SetModified(true);
    if (m_core.OnChange) m_core.OnChange();
    m_core.Updates().Request(wpurCursor);
  }
}

bool TWPKeyboard::SpecialHomeEnd(const TWPKeyRow& row) {
  // Ctrl+Shift+Home at the text's end and Ctrl+Shift+End at its start select the whole text.
  if (row.Modifiers != (kCtrl | kShift) || (row.Key != Qt::Key_Home && row.Key != Qt::Key_End)) return false;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  TWPRTFDataBlock* block = cursor.ActiveBlock();
  TParagraph* at = cursor.ActiveParagraph();
  if (block == nullptr || at == nullptr || block->FirstPar() == nullptr) return false;
  TParagraph* first = block->FirstPar();
  while (first->ChildPar() != nullptr) first = first->ChildPar();
  TParagraph* last = block->LastPar()->LastDescendant();
  const int index = cursor.ActivePos();
  // The place before the last character counts as the end too: with 5 characters, index 4 and
  // index 5 both qualify, and in an empty paragraph index 0 does.
  const bool atEnd = at == last && index >= last->CharCount() - 1;
  const bool atStart = at == first && index == 0;
  if (row.Key == Qt::Key_Home ? !atEnd : !atStart) return false;
  m_core.UndoBreak();
  if (row.Key == Qt::Key_Home) {
    // The anchor goes to the end where the caret already stands and the caret to the opposite one,
    // so the selection runs in the direction of the key.
    cursor.SetAnchor(last, last->CharCount());
    cursor.GotoPosition(first, 0);
    cursor.ExtendSelection(first, 0);
  } else {
    cursor.SetAnchor(first, 0);
    cursor.GotoPosition(last, last->CharCount());
    cursor.ExtendSelection(last, last->CharCount());
  }
  m_core.Document().Notify(wpnSelectionChanged);
  m_core.Updates().Request(wpurCursor);
  return true;
}

bool TWPKeyboard::MoveCursor(TWPMovement movement) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  // The offset only has meaning across page steps in a row; any other movement starts the count
  // afresh.
  if (movement != TWPMovement::PageUp && movement != TWPMovement::PageDown) m_pageOffset = 0;
  switch (movement) {
    case TWPMovement::Left:
      return cursor.MoveLeft();
    case TWPMovement::Right:
      return cursor.MoveRight();
    case TWPMovement::Up:
      return cursor.MoveLineUp();
    case TWPMovement::Down: {
      if (cursor.MoveLineDown()) return true;
      // The comparison relies on the order of the layout modes in their enum. Scrolling still
      // returns false because the caret stayed, and with Shift held Move then extends to the
      // line's end.
      if (m_core.LayoutMode() <= wplayShowManualPageBreaks) m_core.SetScrollY(m_core.ScrollY() + kScrollAtTextEnd);
      return false;
    }
    case TWPMovement::LineStart:
      return cursor.MoveToLineStart();
    case TWPMovement::LineEnd:
      return cursor.MoveToLineEnd();
    case TWPMovement::WordLeft:
    case TWPMovement::WordRight: {
      TWPPosition position = cursor.Position();
      // The word functions work on a local copy, so the cursor stays put when they find no word to
      // go to.
      const bool moved = movement == TWPMovement::WordLeft ? WordLeft(position) : WordRight(position);
      return moved && cursor.GotoPosition(position.Paragraph, position.Index);
    }
    case TWPMovement::TextStart:
    case TWPMovement::TextEnd: {
      TWPRTFDataBlock* block = cursor.ActiveBlock();
      if (block == nullptr || block->FirstPar() == nullptr) return false;
      if (movement == TWPMovement::TextStart) {
        // A position lies in an innermost paragraph, so the walk goes down through the first
        // children before placing the caret.
        TParagraph* first = block->FirstPar();
        while (first->ChildPar() != nullptr) first = first->ChildPar();
        return cursor.GotoPosition(first, 0);
      }
      TParagraph* last = block->LastPar()->LastDescendant();
      return cursor.GotoPosition(last, last->CharCount());
    }
    case TWPMovement::SelectionEnd:
    case TWPMovement::SelectionStart: {
      if (!cursor.SelectionExists()) return false;
      const TWPPosition to = movement == TWPMovement::SelectionEnd ? cursor.SelEnd() : cursor.SelStart();
      return cursor.GotoPosition(to.Paragraph, to.Index, true);
    }
    case TWPMovement::PairOpenBack:
    case TWPMovement::PairCloseForward: {
      const bool back = movement == TWPMovement::PairOpenBack;
      TWPPosition at = cursor.Position();
      while (back ? TWPRTFDataCursor::StepBack(at) : TWPRTFDataCursor::StepForward(at)) {
        TWPTextObj* object = at.Paragraph->ObjectAt(at.Index);
        if (object == nullptr) continue;
        const uint32_t wanted = back ? wpobjfOpening : wpobjfClosing;
        // Both directions stop on the inner side of the object: an opening one at index 3 puts the
        // caret at 4, behind it, and a closing one at index 9 puts it at 9, in front of it.
        if ((object->ObjFlags() & wanted) != 0) return cursor.GotoPosition(at.Paragraph, at.Index + (back ? 1 : 0));
      }
      return false;
    }
    case TWPMovement::PageUp:
    case TWPMovement::PageDown:
      return PageMove(movement == TWPMovement::PageDown);
  }
  return false;
}

bool TWPKeyboard::PageMove(bool down) {
  // A step is four fifths of the window; with the cursor following, it goes to the text at the caret's place
  // one step further, and steps that find no text add up until one does or the view ends.
  TWPRTFDataCursor& cursor = m_core.Cursor();
  const int step = m_core.ViewportHeight() * 4 / 5;
  const int sign = down ? 1 : -1;
  TWPRect caret;
  if (!m_core.HasEditOption(TWPEditOption::wpMoveCPOnPageUpDown) || !m_core.CaretRect(caret)) {
    m_core.SetScrollY(m_core.ScrollY() + sign * step);
    return false;
  }
  // Aims from the middle of the caret. In a window 500 high the step is 400: with the caret's
  // middle at 1000, the first Page Down tries 1400; if no text is there, the offset becomes 400
  // and the next press tries 1800.
  const int y = (caret.Top + caret.Bottom) / 2 + m_pageOffset + sign * step;
  TWPPointPosition hit;
  const bool onPage = y >= 0 && y < m_core.DesktopHeight();
  if (onPage && m_core.PositionAtDesktop(caret.Left, y, hit) && hit.Paragraph != nullptr) {
    m_pageOffset = 0;
    m_core.SetScrollY(m_core.ScrollY() + sign * step);
    // Hitting the caret's present place would leave it stuck there on every press, so it goes on
    // by one line instead.
    if (hit.Paragraph == cursor.ActiveParagraph() && hit.CharIndex == cursor.ActivePos())
      return down ? cursor.MoveLineDown() : cursor.MoveLineUp();
    return cursor.GotoPosition(hit.Paragraph, hit.CharIndex);
  }
  m_pageOffset += sign * step;
  bool clamped = false;
  m_core.SetScrollY(m_core.ScrollY() + sign * step, &clamped);
  // While the view could still scroll and the target was on the desktop, the offset is kept for
  // the next press. Otherwise there is nothing further to reach, and the caret goes to the end or
  // start of the text.
  if (!clamped && onPage) return false;
  m_pageOffset = 0;
  return MoveCursor(down ? TWPMovement::TextEnd : TWPMovement::TextStart);
}

bool TWPKeyboard::Move(TWPMovement movement, bool extend) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  if (movement == TWPMovement::Left || movement == TWPMovement::Right || movement == TWPMovement::Up ||
      movement == TWPMovement::Down)
    m_core.SpellAsYouGo().FlushDeferred();
  m_core.UndoBreak();
  const bool hadSelection = cursor.SelectionExists();
  // The anchor has to be read before the selection is hidden and the caret moves; without a
  // selection, the caret's old position becomes the anchor.
  const TWPPosition anchor = hadSelection ? cursor.Anchor() : cursor.Position();
  if (!extend && hadSelection && movement != TWPMovement::SelectionEnd && movement != TWPMovement::SelectionStart)
    cursor.HideSelection();
  bool moved = MoveCursor(movement);
  // Shift+Up in the first line and Shift+Down in the last select to the line's start or end.
  if (!moved && extend && (movement == TWPMovement::Up || movement == TWPMovement::Down))
    moved = MoveCursor(movement == TWPMovement::Up ? TWPMovement::LineStart : TWPMovement::LineEnd);
  // These two movements read the selection to find their target, so it was left in place above and
  // is hidden only now. The caret is then set again at the position saved before hiding.
  if (movement == TWPMovement::SelectionEnd || movement == TWPMovement::SelectionStart) {
    if (!extend && hadSelection) {
      const TWPPosition to = cursor.Position();
      cursor.HideSelection();
      cursor.GotoPosition(to.Paragraph, to.Index);
      m_core.Document().Notify(wpnSelectionChanged);
    }
  } else if (extend) {
    // Runs even when the caret did not move, so the selection is rebuilt from the old anchor in
    // either case.
    m_core.SelectFromAnchor(anchor);
  } else if (hadSelection) {
    m_core.Document().Notify(wpnSelectionChanged);
  }
  // A page step that only scrolled leaves the view where it went.
  const bool viewOnly = !moved && (movement == TWPMovement::PageUp || movement == TWPMovement::PageDown);
  m_core.Updates().Request(viewOnly ? wpurCursorAlternate : wpurCursor);
  return moved;
}

}  // namespace zant
