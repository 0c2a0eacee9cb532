// The dialog "Datum eas/Dialog": today's date and time in thirteen formats, inserted into the document.
#pragma once

#include <QDialog>

#include <functional>

#include "DateTimeFormat.h"

class QLineEdit;
class QListWidget;

namespace zant {

class IToolEditor;

class TDatumCas : public QDialog {
  Q_OBJECT
 public:
  using Clock = std::function<TDateTimeValue()>;
  TDatumCas(IToolEditor& editor, std::function<void(const QString&)> showWarning, Clock clock = {},
            QWidget* parent = nullptr);

  // Fills the list for the present moment; done every time the dialog is shown.
  void Refill();
  QListWidget* List() const { return m_list; }
  QString Preview() const;
  void Insert();                   // "Vložit"
  void ReplaceWithItem(int row);   // double click

  static TDateTimeValue SystemNow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  IToolEditor& m_editor;
  std::function<void(const QString&)> m_showWarning;
  Clock m_clock;
  QListWidget* m_list = nullptr;
  QLineEdit* m_preview = nullptr;
};

}  // namespace zant
