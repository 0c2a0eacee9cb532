// Keys of the editor from a table: a row is key, modifiers, condition and operation. Every cursor movement
// is (movement, extend selection) followed by one shared tail: move the cursor, keep the selection, scroll
// the caret into view. Text comes from key texts and input-method commit strings, so composed and AltGr
// characters type as they are; dead keys compose with the next character; a burst of typed keys waits in a
// short buffer and goes in at once; typed addresses become hyperlinks.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;

namespace zant {

class TWPEditorCore;
class TParagraph;

// The movements, numbered as the cursor-movement codes of the editor.
enum class TWPMovement : uint8_t {
  LineStart = 0,
  LineEnd = 1,
  PageUp = 2,
  PageDown = 3,
  TextStart = 4,
  TextEnd = 5,
  Left = 6,
  Right = 7,
  Up = 8,
  Down = 9,
  WordLeft = 10,
  WordRight = 11,
  SelectionEnd = 12,
  SelectionStart = 13,
  PairOpenBack = 14,
  PairCloseForward = 15,
};

enum class TWPKeyOperation : uint8_t {
  Move, Enter, SoftBreak, PageBreak, Backspace, Delete, SelectAll, Undo, Redo, Tab, Command,
  WordBackspace, WordDelete, CutOrWordDelete, AltUndo, AltRedo, InsertToggle, Escape, Blank, FixedBlank,
  ScrollPage, Ignore, OptionalHyphen,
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
  // Whether KeyPress would take the key (the window keeps such keys from the main window's shortcuts).
  bool WantsKey(const QKeyEvent& event) const;
  // Types text (a key's text or an input-method commit string).
  bool TypeText(const QString& text);
  // Runs a movement with the shared tail.
  bool Move(TWPMovement movement, bool extend);

  // Insert and overwrite.
  bool Overwrite() const { return m_overwrite; }
  void SetOverwrite(bool on) { m_overwrite = on; }

  // The typed-ahead buffer: while on, plain characters wait (up to kTypeAheadSize) until FlushTypeAhead,
  // which the window calls once the keys queued up have been read. Called when the first character waits.
  void SetBuffering(bool on) { m_buffering = on; }
  std::function<void()> OnBufferStarted;
  bool FlushTypeAhead();
  const QString& TypeAhead() const { return m_typeAhead; }
  static constexpr int kTypeAheadSize = 10;

  // The recent keys: typed characters, Enter (13) and 0 for cursor moves, undo and mouse placement.
  void RememberKey(char16_t key);
  // The last n keys, empty when fewer were typed since the last 0.
  std::u16string LastKeys(int n) const;
  // Called before a character that ends a word (blank, punctuation, closing quote) is typed.
  std::function<void(char16_t ending)> AfterCompleteWord;
  bool HyperlinkOpen() const { return m_hyperlinkOpen; }
  // Ends an open hyperlink at the cursor: an empty one is removed, otherwise the cursor steps past its end.
  void CloseHyperlink();

  const std::vector<TWPKeyRow>& Rows() const { return m_rows; }

 private:
  const TWPKeyRow* RowFor(const QKeyEvent& event) const;
  bool MoveCursor(TWPMovement movement);
  bool PageMove(bool down);
  bool Run(const TWPKeyRow& row);
  bool RunEdit(const TWPKeyRow& row);
  bool RunTab(uint32_t modifiers);
  bool SpreadsheetTab(bool back);
  bool NextEditField(bool back);
  bool SpecialHomeEnd(const TWPKeyRow& row);
  bool DeleteWordBackward();
  bool DeleteWordForward();
  // Ctrl+Minus: switches the hyphenation point before the word character at the cursor.
  bool ToggleHyphenationPoint();
  bool TypeNow(const QString& text, bool remember = true);
  bool TypeOne(const QString& text);
  bool DetectHyperlink(char16_t typed);
  QString ComposeDead(const QString& text);
  void AfterEdit(bool changed, bool spellCheck);

  TWPEditorCore& m_core;
  std::vector<TWPKeyRow> m_rows;
  bool m_overwrite = false;
  bool m_buffering = false;
  QString m_typeAhead;
  char16_t m_deadMark = 0;  // the combining mark of a pending dead key
  bool m_hyperlinkOpen = false;
  int m_pageOffset = 0;  // desktop pixels of page steps that found no text
  static constexpr int kRingSize = 40;
  std::array<char16_t, kRingSize> m_ring{};
  int m_ringNewest = -1;
  int m_ringCount = 0;
};

}  // namespace zant
