// What the tool dialogs need of the main editor: its text, counts and the insertion of text.
#pragma once

#include <string>

namespace zant {

// Implemented by the shell over the editor component; tests give a plain implementation.
class IToolEditor {
 public:
  virtual ~IToolEditor() = default;
  // The active text block as the Unicode plain-text export writes it (paragraphs end with CR LF).
  virtual std::u16string PlainText() = 0;
  // Top-level paragraphs of the active text block (a table counts as one).
  virtual int TextLines() = 0;
  virtual int SelectionLength() = 0;
  // Typed in at the insertion point (nothing happens when the editor takes no input).
  virtual void InsertText(const std::u16string& text) = 0;
  // Replaces the selection by the text and leaves it selected.
  virtual void ReplaceSelection(const std::u16string& text) = 0;
};

}  // namespace zant
