// The document behind the main window until the editor widget takes its place: the engine's document, loaded
// and saved with the engine's readers and writers, shown as a plain panel. Typing is not possible in it.
#pragma once

#include <memory>

#include "EditorDocument.h"

class QLabel;

namespace zant {

class TWPRTFDataCollection;

class TDocumentPlaceholder : public IEditorDocument {
  Q_OBJECT

 public:
  explicit TDocumentPlaceholder(QObject* parent = nullptr);
  ~TDocumentPlaceholder() override;

  QWidget* Widget() override;
  bool LoadFromFile(const QString& path, QString& error) override;
  bool SaveToFile(const QString& path, QString& error) override;
  bool SaveSelectionToFile(const QString& path, QString& error) override;
  void Clear() override;
  void InsertText(const QString& text) override;
  bool Modified() const override { return m_modified; }
  void SetModified(bool modified) override;
  QString LastFileName() const override { return m_lastFileName; }
  bool Readonly() const override { return m_readonly; }
  void SetReadonly(bool readonly) override { m_readonly = readonly; }
  bool HasSelection() const override { return false; }
  QString SelectedText() const override { return QString(); }
  std::unique_ptr<IParagraphWalker> WalkParagraphs() const override;

 private:
  void ShowSummary();

  std::unique_ptr<TWPRTFDataCollection> m_document;
  QLabel* m_widget = nullptr;
  QString m_lastFileName;
  bool m_modified = false;
  bool m_readonly = false;
};

}  // namespace zant
