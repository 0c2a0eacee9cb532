// "Konec...": a page break or a column break typed at the insertion point.
#pragma once

#include <QDialog>

class QRadioButton;

namespace zant {

class TWPEditorCore;

class Tkonec : public QDialog {
  Q_OBJECT
 public:
  explicit Tkonec(TWPEditorCore& core, QWidget* parent = nullptr);
  QRadioButton* PageBreak() const { return m_page; }
  QRadioButton* ColumnBreak() const { return m_column; }
  void Apply();  // "OK"

 private:
  TWPEditorCore& m_core;
  QRadioButton* m_page = nullptr;
  QRadioButton* m_column = nullptr;
};

}  // namespace zant
