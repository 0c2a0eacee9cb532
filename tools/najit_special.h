// "Hledat speciál": gives every occurrence of a text a chosen colour and size, as one undo step.
#pragma once

#include <QColor>
#include <QDialog>

class QComboBox;
class QLineEdit;

namespace zant {

class TWPEditorCore;

// Colours and sizes every match of text from the start of the document; returns the number of matches.
// An empty text, or one of wildcards only, matches nothing.
int ColourAllMatches(TWPEditorCore& core, const std::u16string& text, QColor colour, int sizePoints);

class Tfhledat : public QDialog {
  Q_OBJECT
 public:
  explicit Tfhledat(TWPEditorCore& core, QWidget* parent = nullptr);
  QLineEdit* TextEdit() const { return m_text; }
  QComboBox* ColourBox() const { return m_colour; }
  QComboBox* SizeBox() const { return m_size; }
  int Search();  // "Hledej"

 private:
  TWPEditorCore& m_core;
  QLineEdit* m_text = nullptr;
  QComboBox* m_colour = nullptr;
  QComboBox* m_size = nullptr;
};

}  // namespace zant
