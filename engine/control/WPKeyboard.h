// Keys of the editor from a table: a row is key, modifiers, condition and operation. Every cursor movement
// is (movement, extend selection) followed by one shared tail: move the cursor, keep the selection, scroll
// the caret into view. Text comes from key texts and input-method commit strings, so composed and AltGr
// characters type as they are.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QKeyEvent;

namespace zant {

class TWPEditorCore;

enum class TWPMovement : uint8_t {
  Left, Right, Up, Down, LineStart, LineEnd, WordLeft, WordRight, PageUp, PageDown, TextStart, TextEnd,
};

enum class TWPKeyOperation : uint8_t {
  Move, Enter, SoftBreak, PageBreak, Backspace, Delete, SelectAll, Undo, Redo, Tab, Command,
};

enum TWPKeyCondition : uint8_t { wpkcAlways = 0, wpkcEditing = 1 };

struct TWPKeyRow {
  int Key = 0;
  uint32_t Modifiers = 0;  // Qt::KeyboardModifiers without the keypad bit
  TWPKeyCondition Condition = wpkcAlways;
  TWPKeyOperation Operation = TWPKeyOperation::Move;
  TWPMovement Movement = TWPMovement::Left;
  bool Extend = false;
  int Group = 0;  // a dispatcher command (Operation Command)
  int Number = 0;
};

class TWPKeyboard {
 public:
  explicit TWPKeyboard(TWPEditorCore& core);

  // Handles a key; false when neither the table nor the text of the key applies.
  bool KeyPress(const QKeyEvent& event);
  // Types text (a key's text or an input-method commit string).
  bool TypeText(const QString& text);
  // Runs a movement with the shared tail.
  bool Move(TWPMovement movement, bool extend);

  const std::vector<TWPKeyRow>& Rows() const { return m_rows; }

 private:
  bool MoveCursor(TWPMovement movement);
  bool Run(const TWPKeyRow& row);

  TWPEditorCore& m_core;
  std::vector<TWPKeyRow> m_rows;
};

}  // namespace zant
