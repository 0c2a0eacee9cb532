// The editor component: TWPCustomRichText adds the file, print and dialog operations and the command
// dispatcher to the editor window; TWPRichText is the component with the configured values the main window
// uses.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include <functional>
#include <memory>

#include "WPDialogService.h"
#include "WPDispatcher.h"
#include "WPFindReplace.h"
#include "WPPaperDefinitions.h"
#include "WPRtfEdit.h"

namespace zant {

class TWPPreview;

class TWPCustomRichText : public TWPCustomRtfEdit {
  Q_OBJECT
 public:
  explicit TWPCustomRichText(QWidget* parent = nullptr);
  ~TWPCustomRichText() override;

  // State.
  bool Modified() const { return m_core->Modified(); }
  void SetModified(bool modified) { m_core->SetModified(modified); }
  bool Readonly() const { return m_core->Readonly(); }
  void SetReadonly(bool readonly) { m_core->SetReadonly(readonly); }
  QString LastFileName() const { return QString::fromStdString(m_core->LastFileName()); }

  // Transfers. LoadFromFile raises EWPFileError when the file cannot be opened.
  bool LoadFromFile(const QString& fileName, bool clearFirst = true, const QString& format = QString());
  bool SaveToFile(const QString& fileName, bool selectionOnly = false, const QString& format = QString());
  std::string SaveToString(const std::string& format, bool selectionOnly = false);
  std::string PlainText() { return m_core->PlainText(); }
  QStringList TextLines();
  void Clear() { m_core->Clear(); }
  void ClearAll() { m_core->ClearAll(); }
  bool LoadWithDialog(const QString& folder = QString(), const QString& filter = QString());
  bool SaveWithDialog(const QString& folder = QString());

  // Text and selection (Unicode).
  QString SelectedText();
  void SetSelectedText(const QString& text);
  void InsertText(const QString& text);
  int SelectionStart() { return m_core->SelectionStart(); }
  void SetSelectionStart(int position) { m_core->SetSelectionStart(position); }
  int SelectionLength() { return m_core->SelectionLength(); }
  void SetSelectionLength(int length) { m_core->SetSelectionLength(length); }
  void SelectAll() { m_core->SelectAll(); }
  bool SelectLine() { return m_core->SelectLine(); }
  bool Undo() { return m_core->Undo(); }
  bool Redo() { return m_core->Redo(); }
  int PushCursor() { return m_core->PushCursor(); }
  void PopCursor(int index) { m_core->PopCursor(index); }
  TWPTextObj* InsertField(int index) { return m_core->InsertField(index); }
  TWPTextObj* InsertTextObject(TWPTextObjType kind) { return m_core->InsertTextObject(kind); }
  TWPRTFDataBlock* FindOrAddBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range, const std::string& name = {}) {
    return m_core->FindOrAddBlock(kind, range, name);
  }
  TWPRTFDataBlock& ActiveText() { return m_core->ActiveText(); }
  void SetActiveText(TWPRTFDataBlock* block) { m_core->SetActiveText(block); }
  void BackToBody() { m_core->BackToBody(); }
  double FontSize();
  void SetFontSize(double points);

  // Commands.
  TWPCommandDispatcher& Dispatcher() { return m_core->Dispatcher(); }
  bool Command(int group, int number, int state = kCommandDown) { return Dispatcher().Execute(group, number, state); }

  // Dialogs (through the installed service; nothing happens without one).
  void SetDialogs(IWPEditorDialogs* dialogs);
  IWPEditorDialogs* Dialogs() const { return m_dialogs; }
  bool ShowFontDialog();
  void ShowFindDialog();
  void ShowReplaceDialog();
  bool ShowInsertPictureDialog();
  QString LastPictureFolder;
  static constexpr const char* kPictureFilter =
      "Graphic Files (*.BMP,*.WMF,*.JPG)|*.BMP;*.WMF;*.EMF;*.JPG;*.JPEG";

  // The find and replace steps the dialogs' buttons run.
  TWPFindReplace& FindReplace() { return *m_find; }

  // Prints the pages of a list such as "3-1, 5" (all, odd or even pages without one) in one job through
  // OnPrintPages, the printing layer. A bad list raises EWPConvertError after the settings are restored.
  bool PrintPages(const QString& pageList = QString(), int pageSides = 0);
  std::function<bool(TWPCustomRichText& editor, const std::vector<int>& pages)> OnPrintPages;
  bool HideFieldMarkersWhenPrinting = false;
  TWPPaperDefinitionCollection PaperDefinitions;

  // The page preview bound to this editor, if any.
  TWPPreview* Preview() const { return m_preview; }

 signals:
  void Changed();
  void ModifiedChanged(bool modified);
  void LastFileNameChanged(const QString& fileName);
  void ReadonlyChanged(bool readonly);
  void CursorPositionChanged();
  void SelectionChanged();
  void CharacterAttrChanged();
  void UndoStateChanged();
  void ViewModeChanged();
  void ZoomingChanged(double zoom);
  void Cleared();
  void StatesChanged();

 private:
  friend class TWPPreview;
  void BindPreview(TWPPreview* preview) { m_preview = preview; }

  IWPEditorDialogs* m_dialogs = nullptr;
  TWPPreview* m_preview = nullptr;
  std::unique_ptr<TWPFindReplace> m_find;
  bool m_printing = false;
};

class TWPRichText : public TWPCustomRichText {
  Q_OBJECT
 public:
  explicit TWPRichText(QWidget* parent = nullptr);
};

}  // namespace zant
