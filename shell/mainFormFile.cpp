// The main window's document commands: new, open, save, favourites, autosave, and the close sequence.
#include <QCloseEvent>
#include <QListWidget>

#include "EditorDocument.h"
#include "FileFormats.h"
#include "MessageBoxes.h"
#include "ShellServices.h"
#include "mainForm.h"

namespace zant {

namespace {

const QString kTitle = QStringLiteral("ZANT Editor");
const QString kSavePrompt = QStringLiteral("Přejte si uložit změny v daném souboru ?\r\r");
const QString kClosePrompt = QStringLiteral("Přejte si uložit změny v daném souboru \r\r");
const QString kFavouriteFailed = QStringLiteral("Nepodařilo se otevřít zvolený dokument");
const QString kReadOnlySuffix = QStringLiteral(" [Jen pro čtení]");

// The rows the editor's own open dialog offers for the formats it reads itself.
const char* const kFilterEditorOpen =
    "Dokumenty (*.rtf;*.txt;*.zant;*.ini;*.uni)|*.rtf;*.txt;*.zant;*.ini;*.uni|Rich Text Format (*.rtf)|*.rtf|"
    "Text (*.txt)|*.txt|Unicode text (*.uni)|*.uni|Všechny (*.*)|*.*";

// "ZANT Editor - ( file )" and its variants differ only in the blanks around the name.
QString Caption(const QString& before, const QString& name, const QString& after) {
  return kTitle + QStringLiteral(" - (") + before + name + after + u')';
}

}  // namespace

// Asks to save a modified document. Ano saves (through the save dialog when saveAs or when the document has no
// name); the caller goes on only when that save really happened.
TForm1::TSaveAnswer TForm1::AskToSave(const QString& prompt, bool saveAs) {
  if (!m_editor->Modified()) return TSaveAnswer::Continue;
  switch (MessageDlg(prompt, TMsgDlgType::mtWarning, kYesNoCancel, this)) {
    case mbYes:
      if (saveAs) {
        mUlozitJakoClick();
        return m_editor->Modified() || m_documentPath.isEmpty() ? TSaveAnswer::Stop : TSaveAnswer::Continue;
      }
      mUlozitClick();
      return m_editor->Modified() ? TSaveAnswer::Stop : TSaveAnswer::Continue;
    case mbNo:
      return TSaveAnswer::Continue;
    default:
      return TSaveAnswer::Stop;
  }
}

bool TForm1::SaveDocumentTo(const QString& path) {
  QString error;
  if (!m_editor->SaveToFile(path, error)) {
    ReportSaveFailure(path, error);
    return false;
  }
  m_editor->SetModified(false);
  return true;
}

void TForm1::ReportSaveFailure(const QString& path, const QString& error) {
  MessageDlg(QStringLiteral("Dokument se nepodařilo uložit do souboru ") + path + QStringLiteral("\r\r") + error,
             TMsgDlgType::mtError, mbOK, this);
}

void TForm1::ReportOpenFailure(const QString& path, const QString& error) {
  MessageDlg(QStringLiteral("Soubor ") + path + QStringLiteral(" se nepodařilo otevřít.\r\r") + error,
             TMsgDlgType::mtError, mbOK, this);
}

// A document that replaces the current one is editable: reading only is a state of the document opened with
// "Jen pro čtení", and the command that would end it otherwise is not there yet.
bool TForm1::OpenFile(const QString& path, QString& error) {
  if (!m_editor->LoadFromFile(path, error)) return false;
  m_editor->SetReadonly(false);
  m_readOnlySuffix.clear();
  m_editor->SetModified(false);
  return true;
}

QString TForm1::OpenDialog(const char* name, const char* filter) {
  TFileDialogRequest request{QString::fromLatin1(name), QString::fromUtf8(filter), QString(), m_openDialogFile};
  const QString chosen = Services().OpenFileName(this, request);
  if (!chosen.isEmpty()) m_openDialogFile = chosen;
  return chosen;
}

// The save dialog sdUlozit: its file name is the document path.
bool TForm1::SaveWithDialog() {
  TFileDialogRequest request{QStringLiteral("sdUlozit"), QString::fromUtf8(kFilterSave), QStringLiteral("1"),
                             m_documentPath};
  const QString chosen = Services().SaveFileName(this, request);
  if (chosen.isEmpty() || !SaveDocumentTo(chosen)) return false;
  m_documentPath = chosen;
  return true;
}

void TForm1::mNovyClick() {
  if (AskToSave(kSavePrompt + m_editor->LastFileName(), false) == TSaveAnswer::Stop) return;
  m_editor->SetReadonly(false);
  m_editor->Clear();
  SetCaption(kTitle);
  m_documentPath.clear();
  m_editor->SetModified(false);
}

// The shared road of the open commands: the save prompt, the open dialog, the load. True when a file was
// opened; a file that cannot be read is reported and leaves everything as it was.
bool TForm1::AskAndOpen(bool saveAs, const char* dialog, const char* filter) {
  if (AskToSave(kSavePrompt + m_editor->LastFileName(), saveAs) == TSaveAnswer::Stop) return false;
  const QString chosen = OpenDialog(dialog, filter);
  if (chosen.isEmpty()) return false;
  QString error;
  if (!OpenFile(chosen, error)) {
    ReportOpenFailure(chosen, error);
    return false;
  }
  m_documentPath = m_editor->LastFileName();
  return true;
}

void TForm1::mOtevritClick() {
  const bool wasModified = m_editor->Modified();
  if (!AskAndOpen(true, "OpenDialog1", kFilterOpen)) return;
  SetCaption(Caption(QStringLiteral(" "), m_documentPath, wasModified ? QString() : QStringLiteral(" ")));
}

void TForm1::JenProCteniClick() {
  if (!AskAndOpen(false, "LoadWithDialog", kFilterEditorOpen)) return;
  m_readOnlySuffix = kReadOnlySuffix;
  SetCaption(Caption(QStringLiteral(" "), m_documentPath, QString()) + kReadOnlySuffix);
  m_editor->SetReadonly(true);
}

void TForm1::Otevtskonvertorem1Click() {
  if (!AskAndOpen(false, "LoadWithDialog", kFilterEditorOpen)) return;
  SetCaption(Caption(QString(), m_documentPath, QString()));
}

void TForm1::mUlozitClick() {
  if (m_documentPath.isEmpty()) {
    if (!SaveWithDialog()) return;
  } else if (!SaveDocumentTo(m_documentPath)) {
    return;
  }
  m_readOnlySuffix.clear();
  SetCaption(Caption(QString(), m_documentPath, QString()));
}

void TForm1::mUlozitJakoClick() {
  if (!SaveWithDialog()) return;
  m_readOnlySuffix.clear();
  SetCaption(Caption(QStringLiteral(" "), m_documentPath, QString()));
}

// Saves a copy as HTML. The document keeps its name, so Uložit writes to it as before, and it stays modified:
// its changes are not in its own file yet.
void TForm1::jakoHTML1Click() {
  TFileDialogRequest request{QStringLiteral("sdhtml"), QString::fromUtf8(kFilterHtml), QStringLiteral("1"), QString()};
  const QString chosen = Services().SaveFileName(this, request);
  if (chosen.isEmpty()) return;
  QString error;
  if (!m_editor->SaveToFile(chosen, error)) {
    ReportSaveFailure(chosen, error);
    return;
  }
  SetCaption(Caption(QString(), chosen, QString()));
}

void TForm1::mOznacenyTextClick() {
  if (!m_editor->HasSelection()) return;
  TFileDialogRequest request{QStringLiteral("odOznaceny"), QString::fromUtf8(kFilterSave), QStringLiteral("1"),
                             QString()};
  const QString chosen = Services().SaveFileName(this, request);
  if (chosen.isEmpty()) return;
  QString error;
  if (!m_editor->SaveSelectionToFile(chosen, error)) ReportSaveFailure(chosen, error);
}

void TForm1::Button3Click() {
  const QString chosen = OpenDialog("OpenDialog1", kFilterOpen);
  if (!chosen.isEmpty()) m_favourites->addItem(chosen);
}

void TForm1::bsmazatClick() {
  const int row = m_favourites->currentRow();
  if (row < 0 || m_favourites->currentItem() == nullptr || !m_favourites->currentItem()->isSelected()) return;
  delete m_favourites->takeItem(row);
}

void TForm1::Button4Click() {
  QListWidgetItem* item = m_favourites->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  const QString entry = item->text();
  const bool wasModified = m_editor->Modified();
  if (AskToSave(kSavePrompt + m_editor->LastFileName(), false) == TSaveAnswer::Stop) return;
  QString error;
  if (!OpenFile(entry, error)) {
    if (wasModified) MessageDlg(kFavouriteFailed, TMsgDlgType::mtWarning, mbOK, this);
    else ReportOpenFailure(entry, error);
    return;
  }
  SetCaption(Caption(QStringLiteral(" "), entry, QStringLiteral(" ")));
  m_documentPath = entry;
}

void TForm1::SetAutosaveMinutes(int minutes) {
  if (minutes <= 0) {
    m_autosave.stop();
    return;
  }
  m_autosave.start(minutes * 60000);
}

// Only a named document with changes is saved, and never one opened for reading only.
void TForm1::tUkladaniTimer() {
  if (m_documentPath.isEmpty() || !m_editor->Modified() || m_editor->Readonly()) return;
  mUlozitClick();
}

void TForm1::mKonecClick() { close(); }

bool TForm1::FormCloseQuery() {
  if (!m_editor->Modified()) return true;
  switch (MessageDlg(kClosePrompt + m_documentPath, TMsgDlgType::mtWarning, kYesNoCancel, this)) {
    case mbYes:
      mUlozitClick();
      return !m_editor->Modified();
    case mbNo:
      return true;
    default:
      return false;
  }
}

// A close requested again while the prompt is open is refused; the prompt decides.
void TForm1::closeEvent(QCloseEvent* event) {
  if (m_closing) {
    event->ignore();
    return;
  }
  m_closing = true;
  const bool closes = FormCloseQuery();
  m_closing = false;
  if (!closes) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

}  // namespace zant
