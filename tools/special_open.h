// "Otevřít s parametry": a document opened through the open dialog and shown in a chosen font.
#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QFontComboBox;

namespace zant {

class TWPEditorCore;

class TfOpen : public QDialog {
  Q_OBJECT
 public:
  // openDocument runs the program's open command and gives the file it opened, or an empty string when
  // the dialog was cancelled or the file could not be read (then nothing changes).
  TfOpen(TWPEditorCore& core, std::function<QString()> openDocument, QWidget* parent = nullptr);
  QFontComboBox* FontBox() const { return m_font; }
  bool Open();  // "OK"

 private:
  TWPEditorCore& m_core;
  std::function<QString()> m_openDocument;
  QComboBox* m_colour = nullptr;
  QFontComboBox* m_font = nullptr;
};

}  // namespace zant
