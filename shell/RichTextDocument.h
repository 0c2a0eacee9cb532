// The main window's document: the editor component richedit1, seen through the window's document interface,
// with the quick preview WPPreview1 bound to it.
#pragma once

#include "EditorDocument.h"

namespace zant {

class IWPEditorDialogs;
class TWPPreview;
class TWPRichText;

class TRichTextDocument : public IEditorDocument {
  Q_OBJECT

 public:
  explicit TRichTextDocument(QObject* parent = nullptr);
  ~TRichTextDocument() override;

  TWPRichText& RichText() const { return *m_editor; }
  // The quick preview of the assistant pane (owned by whoever takes the widget).
  TWPPreview* Preview() const { return m_preview; }

  QWidget* Widget() override;
  QWidget* PreviewWidget() override;
  bool LoadFromFile(const QString& path, QString& error) override;
  bool LoadUntitled(const QByteArray& bytes, const std::string& format, QString& error) override;
  bool SaveToFile(const QString& path, QString& error) override;
  bool SaveSelectionToFile(const QString& path, QString& error) override;
  void Clear() override;
  void InsertText(const QString& text) override;
  bool Modified() const override;
  void SetModified(bool modified) override;
  QString LastFileName() const override;
  bool Readonly() const override;
  void SetReadonly(bool readonly) override;
  bool HasSelection() const override;
  QString SelectedText() const override;
  std::unique_ptr<IParagraphWalker> WalkParagraphs() const override;

 private:
  void ResetTypingAttributes();

  TWPRichText* m_editor;
  TWPPreview* m_preview;
  std::unique_ptr<IWPEditorDialogs> m_dialogs;
};

// Why a file cannot be opened before anything is cleared: empty when it is a readable regular file.
QString UnreadableReason(const QString& path);

}  // namespace zant
