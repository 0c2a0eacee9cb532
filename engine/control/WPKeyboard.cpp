#include "WPKeyboard.h"

#include <QKeyEvent>

#include "WPDispatcher.h"
#include "WPEditorCore.h"
#include "WPQtPlatform.h"

namespace zant {

namespace {

constexpr uint32_t kShift = Qt::ShiftModifier;
constexpr uint32_t kCtrl = Qt::ControlModifier;
constexpr uint32_t kModifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

TWPKeyRow MoveRow(int key, uint32_t modifiers, TWPMovement movement) {
  TWPKeyRow row;
  row.Key = key;
  row.Modifiers = modifiers;
  row.Movement = movement;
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
      {Qt::Key_Home, 0, TWPMovement::LineStart},     {Qt::Key_End, 0, TWPMovement::LineEnd},
      {Qt::Key_PageUp, 0, TWPMovement::PageUp},      {Qt::Key_PageDown, 0, TWPMovement::PageDown},
      {Qt::Key_Left, kCtrl, TWPMovement::WordLeft},  {Qt::Key_Right, kCtrl, TWPMovement::WordRight},
      {Qt::Key_Home, kCtrl, TWPMovement::TextStart}, {Qt::Key_End, kCtrl, TWPMovement::TextEnd},
  };
  for (const TMove& move : moves) {
    m_rows.push_back(MoveRow(move.Key, move.Ctrl, move.Movement));
    m_rows.push_back(MoveRow(move.Key, move.Ctrl | kShift, move.Movement));
  }
  m_rows.push_back(OperationRow(Qt::Key_Return, 0, TWPKeyOperation::Enter, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Enter, 0, TWPKeyOperation::Enter, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Return, kShift, TWPKeyOperation::SoftBreak, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Return, kCtrl, TWPKeyOperation::PageBreak, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Backspace, 0, TWPKeyOperation::Backspace, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Backspace, kShift, TWPKeyOperation::Backspace, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Delete, 0, TWPKeyOperation::Delete, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Tab, 0, TWPKeyOperation::Tab, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_A, kCtrl, TWPKeyOperation::SelectAll, wpkcAlways));
  m_rows.push_back(OperationRow(Qt::Key_Z, kCtrl, TWPKeyOperation::Undo, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Y, kCtrl, TWPKeyOperation::Redo, wpkcEditing));
  m_rows.push_back(OperationRow(Qt::Key_Z, kCtrl | kShift, TWPKeyOperation::Redo, wpkcEditing));
  // Clipboard keys run the edit commands of the dispatcher.
  struct TCommandKey {
    int Key;
    uint32_t Modifiers;
    int Number;
  };
  const TCommandKey commands[] = {{Qt::Key_C, kCtrl, 1},          {Qt::Key_Insert, kCtrl, 1}, {Qt::Key_X, kCtrl, 2},
                                  {Qt::Key_Delete, kShift, 2},    {Qt::Key_V, kCtrl, 3},      {Qt::Key_Insert, kShift, 3}};
  for (const TCommandKey& command : commands) {
    TWPKeyRow row = OperationRow(command.Key, command.Modifiers, TWPKeyOperation::Command, wpkcAlways);
    row.Group = wpcgEdit;
    row.Number = command.Number;
    m_rows.push_back(row);
  }
}

bool TWPKeyboard::KeyPress(const QKeyEvent& event) {
  const uint32_t modifiers = static_cast<uint32_t>(event.modifiers()) & kModifierMask;
  for (const TWPKeyRow& row : m_rows) {
    if (row.Key == event.key() && row.Modifiers == modifiers) {
      if (row.Condition == wpkcEditing && !m_core.EditingAllowed()) return true;
      return Run(row);
    }
  }
  // Text: printable characters, including those Ctrl+Alt (AltGr) produces.
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const bool ctrlOnly = (modifiers & kCtrl) != 0 && (modifiers & Qt::AltModifier) == 0;
  if (ctrlOnly) return false;
  for (QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  return TypeText(text);
}

bool TWPKeyboard::TypeText(const QString& text) {
  if (text.isEmpty() || !m_core.EditingAllowed()) return false;
  if (!m_core.InsertText(FromQString(text))) return false;
  // The word being typed is checked once the caret leaves it.
  TWPRTFDataCursor& cursor = m_core.Cursor();
  m_core.SpellAsYouGo().Typed(cursor.ActiveParagraph(), cursor.ActivePos() - 1);
  return true;
}

bool TWPKeyboard::Run(const TWPKeyRow& row) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  bool changed = false;
  switch (row.Operation) {
    case TWPKeyOperation::Move:
      return Move(row.Movement, row.Extend);
    case TWPKeyOperation::Enter:
      changed = m_core.BreakParagraph();
      break;
    case TWPKeyOperation::SoftBreak:
      changed = cursor.TypeText(u"\n");
      break;
    case TWPKeyOperation::PageBreak:
      changed = cursor.PageBreak();
      break;
    case TWPKeyOperation::Backspace:
      changed = cursor.SelectionExists(true) ? cursor.DeleteSelection()
                                             : m_core.LocalParagraphEdit([&] { return cursor.Backspace(); });
      break;
    case TWPKeyOperation::Delete:
      changed = cursor.SelectionExists(true) ? cursor.DeleteSelection()
                                             : m_core.LocalParagraphEdit([&] { return cursor.DeleteKey(); });
      break;
    case TWPKeyOperation::Tab:
      changed = cursor.TypeText(u"\t");
      break;
    case TWPKeyOperation::SelectAll:
      m_core.SelectAll();
      return true;
    case TWPKeyOperation::Undo:
      return m_core.HasEditOption(TWPEditOption::wpActivateUndoHotkey) && m_core.Undo();
    case TWPKeyOperation::Redo:
      return m_core.HasEditOption(TWPEditOption::wpActivateRedoHotkey) && m_core.Redo();
    case TWPKeyOperation::Command:
      m_core.Dispatcher().Execute(row.Group, row.Number);
      return true;
  }
  // A deletion at the caret checks its paragraph again at once.
  if (changed && (row.Operation == TWPKeyOperation::Backspace || row.Operation == TWPKeyOperation::Delete) &&
      cursor.ActiveParagraph() != nullptr && m_core.SpellAsYouGo().HasHooks())
    m_core.SpellAsYouGo().SpellCheckParagraph(*cursor.ActiveParagraph(), false);
  if (changed) {
    m_core.SetModified(true);
    if (m_core.OnChange) m_core.OnChange();
    m_core.Updates().Request(wpurCursor);
  }
  return true;
}

bool TWPKeyboard::MoveCursor(TWPMovement movement) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  switch (movement) {
    case TWPMovement::Left:
      return cursor.MoveLeft();
    case TWPMovement::Right:
      return cursor.MoveRight();
    case TWPMovement::Up:
      return cursor.MoveLineUp();
    case TWPMovement::Down:
      return cursor.MoveLineDown();
    case TWPMovement::LineStart:
      return cursor.MoveToLineStart();
    case TWPMovement::LineEnd:
      return cursor.MoveToLineEnd();
    case TWPMovement::WordLeft:
    case TWPMovement::WordRight: {
      TWPPosition position = cursor.Position();
      const bool moved = movement == TWPMovement::WordLeft ? WordLeft(position) : WordRight(position);
      return moved && cursor.GotoPosition(position.Paragraph, position.Index);
    }
    case TWPMovement::TextStart:
    case TWPMovement::TextEnd: {
      TWPRTFDataBlock* block = cursor.ActiveBlock();
      if (block == nullptr || block->FirstPar() == nullptr) return false;
      if (movement == TWPMovement::TextStart) {
        TParagraph* first = block->FirstPar();
        while (first->ChildPar() != nullptr) first = first->ChildPar();
        return cursor.GotoPosition(first, 0);
      }
      TParagraph* last = block->LastPar()->LastDescendant();
      return cursor.GotoPosition(last, last->CharCount());
    }
    case TWPMovement::PageUp:
    case TWPMovement::PageDown: {
      // The caret keeps its place in the window while the view moves by one window height.
      TWPRect caret;
      const bool hasCaret = m_core.CaretRect(caret);
      const int height = m_core.ViewportHeight();
      const int delta = movement == TWPMovement::PageDown ? height : -height;
      const int before = m_core.ScrollY();
      m_core.SetScrollY(before + delta);
      if (!hasCaret || !m_core.HasEditOption(TWPEditOption::wpMoveCPOnPageUpDown)) return false;
      const int moved = m_core.ScrollY() - before;
      const int y = caret.Top + (moved != 0 ? moved : delta) + (caret.Bottom - caret.Top) / 2;
      TWPPointPosition hit;
      if (!m_core.PositionAtDesktop(caret.Left, y, hit) || hit.Paragraph == nullptr) return false;
      return cursor.GotoPosition(hit.Paragraph, hit.CharIndex);
    }
  }
  return false;
}

bool TWPKeyboard::Move(TWPMovement movement, bool extend) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  if (movement == TWPMovement::Left || movement == TWPMovement::Right || movement == TWPMovement::Up ||
      movement == TWPMovement::Down)
    m_core.SpellAsYouGo().FlushDeferred();
  m_core.UndoBreak();
  const bool hadSelection = cursor.SelectionExists();
  const TWPPosition anchor = hadSelection ? cursor.Anchor() : cursor.Position();
  if (!extend && hadSelection) cursor.HideSelection();
  const bool moved = MoveCursor(movement);
  if (extend) {
    m_core.SelectFromAnchor(anchor);
  } else if (hadSelection) {
    m_core.Document().Notify(wpnSelectionChanged);
  }
  m_core.Updates().Request(wpurCursor);
  return moved;
}

}  // namespace zant
