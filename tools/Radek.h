// "Jdi na oádek": jumps to a line (a text paragraph) of the document, capped at the number of lines.
#pragma once

#include <QDialog>

class QSpinBox;
class QTimer;

namespace zant {

class TWPEditorCore;

// Number of lines as the go-to dialog counts them: the text paragraphs of the active text.
int DocumentLineCount(TWPEditorCore& core);
// Moves the insertion point to the start of line (1-based, clamped), removing any selection.
bool GoToLine(TWPEditorCore& core, int line);

class TJdiRadek : public QDialog {
  Q_OBJECT
 public:
  explicit TJdiRadek(TWPEditorCore& core, QWidget* parent = nullptr);
  QSpinBox* LineBox() const { return m_line; }
  void Go();  // "OK"
  void RefreshMaximum();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  TWPEditorCore& m_core;
  QSpinBox* m_line = nullptr;
  QTimer* m_timer = nullptr;
};

}  // namespace zant
