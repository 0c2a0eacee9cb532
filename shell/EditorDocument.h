// What the main window needs of its editor: the document behind it, as one narrow interface. The window holds
// the editor only through it, so the file commands, counts and captions do not depend on how the editor
// widget is built.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace zant {

// Walks the text paragraphs of the active text in document order (table, row and other container paragraphs
// are left out). Valid until the document next changes.
class IParagraphWalker {
 public:
  virtual ~IParagraphWalker() = default;
  // The next paragraph's text and its number of laid-out lines; false after the last one.
  virtual bool Next(std::u16string_view& text, int& lines) = 0;
};

class IEditorDocument : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual QWidget* Widget() = 0;
  // The quick preview of the document's pages, or null when it has none.
  virtual QWidget* PreviewWidget() { return nullptr; }

  // Replaces the whole document by the file (headers and footers included) and names it after the file; on
  // failure the document is unchanged and error says why.
  virtual bool LoadFromFile(const QString& path, QString& error) = 0;
  // Replaces the whole document by bytes that came from elsewhere (a converter's RTF, a download), read in the
  // format ("AUTO": recognised by content) without a folder, so no file of this machine is read on their behalf;
  // the document stays untitled. On failure error says why.
  virtual bool LoadUntitled(const QByteArray& bytes, const std::string& format, QString& error) = 0;
  // Writes the whole document in the format its extension names, through a temporary file renamed over the
  // target only when everything was written.
  virtual bool SaveToFile(const QString& path, QString& error) = 0;
  // Writes only the selected text, in the format the extension names.
  virtual bool SaveSelectionToFile(const QString& path, QString& error) = 0;
  // Empties the body; headers, footers, styles and page setup stay.
  virtual void Clear() = 0;
  // Inserts plain text at the cursor (replacing the selection).
  virtual void InsertText(const QString& text) = 0;

  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
  virtual QString LastFileName() const = 0;
  virtual bool Readonly() const = 0;
  virtual void SetReadonly(bool readonly) = 0;
  virtual bool HasSelection() const = 0;
  virtual QString SelectedText() const = 0;

  virtual std::unique_ptr<IParagraphWalker> WalkParagraphs() const = 0;

 signals:
  // The text changed (edit, load, clear).
  void Changed();
  void SelectionChanged();
  void ModifiedChanged(bool modified);
};

}  // namespace zant
