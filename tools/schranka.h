// The dialog "Obsah schránky": what the clipboard holds, text as plain text or a picture, kept live.
#pragma once

#include <QDialog>

class QClipboard;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

namespace zant {

class Tobsah : public QDialog {
  Q_OBJECT
 public:
  explicit Tobsah(QClipboard* clipboard, QWidget* parent = nullptr);

  // What is shown now: the text box's text (or a message), or whether a picture is shown.
  QString ShownText() const;
  bool ShowsPicture() const;
  // Reads the clipboard again; called whenever it changes while the dialog is open.
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QClipboard* m_clipboard;
  QStackedWidget* m_pages = nullptr;
  QPlainTextEdit* m_text = nullptr;
  QScrollArea* m_pictureArea = nullptr;
  QLabel* m_picture = nullptr;
};

}  // namespace zant
