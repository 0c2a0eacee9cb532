// The main window's document commands: new, open, save, favourites, autosave, and the close sequence.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

#include "EditorDocument.h"
#include "FileFormats.h"
#include "MessageBoxes.h"
#include "ShellServices.h"
#include "WPWordConv.h"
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
bool TForm1::OpenFile(const QString& path, QString& error, bool throughConverter) {
  if (!(throughConverter ? OpenConverted(path, error) : m_editor->LoadFromFile(path, error))) return false;
  m_editor->SetReadonly(false);
  m_readOnlySuffix.clear();
  m_editor->SetModified(false);
  return true;
}

// A file of another word processor, read through its outside converter. The document it gives stays untitled:
// a save asks for a name, so the original file is never written over with RTF.
bool TForm1::OpenConverted(const QString& path, QString& error) {
  TWPWordConverter& converters = InstalledConverters();
  converters.Format = -1;
  QByteArray rtf;
  QString message;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int result = converters.Convert(path, rtf, message);
  QApplication::restoreOverrideCursor();
  if (result != wpcvOK) {
    error = message.isEmpty() ? ConverterErrorText(result) : message.mid(message.startsWith(u'\r') ? 1 : 0);
    return false;
  }
  return m_editor->LoadUntitled(rtf, "RTF", error);
}

// Opens a chosen file through our readers or its converter and names the document after it (a converted one
// stays untitled).
bool TForm1::OpenChosen(const QString& path, QString& error) {
  if (NeedsConverter(path)) {
    if (!OpenFile(path, error, true)) return false;
    m_documentPath.clear();
    m_convertedFrom = path;
    return true;
  }
  if (!OpenFile(path, error)) return false;
  m_documentPath = m_editor->LastFileName();
  m_convertedFrom.clear();
  return true;
}

QString TForm1::OpenDialog(const char* name, const QString& filter) {
  TFileDialogRequest request{QString::fromLatin1(name), filter, QString(), m_openDialogFile};
  const QString chosen = Services().OpenFileName(this, request);
  if (!chosen.isEmpty()) m_openDialogFile = chosen;
  return chosen;
}

// The save dialog sdUlozit: its file name is the document path; a converted document proposes its original's
// name as RTF.
bool TForm1::SaveWithDialog() {
  QString proposed = m_documentPath;
  if (proposed.isEmpty() && !m_convertedFrom.isEmpty()) {
    const QFileInfo original(m_convertedFrom);
    proposed = QDir(original.path()).filePath(original.completeBaseName() + QStringLiteral(".rtf"));
  }
  TFileDialogRequest request{QStringLiteral("sdUlozit"), QString::fromUtf8(kFilterSave), QStringLiteral("1"),
                             proposed};
  const QString chosen = Services().SaveFileName(this, request);
  if (chosen.isEmpty() || !SaveDocumentTo(chosen)) return false;
  m_documentPath = chosen;
  m_convertedFrom.clear();
  return true;
}

void TForm1::mNovyClick() {
  if (AskToSave(kSavePrompt + m_editor->LastFileName(), false) == TSaveAnswer::Stop) return;
  m_editor->SetReadonly(false);
  m_editor->Clear();
  SetCaption(kTitle);
  m_documentPath.clear();
  m_convertedFrom.clear();
  m_editor->SetModified(false);
}

// The shared road of the open commands: the save prompt, the open dialog (with the converters' rows), the load.
// True when a file was opened; name is the file the caption names. A file that cannot be read or converted is
// reported and leaves everything as it was.
bool TForm1::AskAndOpen(bool saveAs, const char* dialog, const char* filter, QString& name) {
  if (AskToSave(kSavePrompt + m_editor->LastFileName(), saveAs) == TSaveAnswer::Stop) return false;
  const QString chosen = OpenDialog(dialog, FilterWithConverters(filter));
  if (chosen.isEmpty()) return false;
  QString error;
  if (!OpenChosen(chosen, error)) {
    ReportOpenFailure(chosen, error);
    return false;
  }
  name = m_convertedFrom.isEmpty() ? m_documentPath : m_convertedFrom;
  return true;
}

void TForm1::mOtevritClick() {
  const bool wasModified = m_editor->Modified();
  QString name;
  if (!AskAndOpen(true, "OpenDialog1", kFilterOpen, name)) return;
  SetCaption(Caption(QStringLiteral(" "), name, wasModified ? QString() : QStringLiteral(" ")));
}

void TForm1::JenProCteniClick() {
  QString name;
  if (!AskAndOpen(false, "LoadWithDialog", kFilterEditorOpen, name)) return;
  m_readOnlySuffix = kReadOnlySuffix;
  SetCaption(Caption(QStringLiteral(" "), name, QString()) + kReadOnlySuffix);
  m_editor->SetReadonly(true);
}

void TForm1::Otevtskonvertorem1Click() {
  QString name;
  if (!AskAndOpen(false, "LoadWithDialog", kFilterEditorOpen, name)) return;
  SetCaption(Caption(QString(), name, QString()));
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
  const QString chosen = OpenDialog("OpenDialog1", FilterWithConverters(kFilterOpen));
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
  if (!OpenChosen(entry, error)) {
    if (wasModified) MessageDlg(kFavouriteFailed, TMsgDlgType::mtWarning, mbOK, this);
    else ReportOpenFailure(entry, error);
    return;
  }
  SetCaption(Caption(QStringLiteral(" "), entry, QStringLiteral(" ")));
  if (m_convertedFrom.isEmpty()) m_documentPath = entry;
}

// The selected favourite through its converter; one of our own formats is read directly, and a file that no
// converter is for is not opened. After the save prompt, as every open.
void TForm1::Otevtskonvertorem2Click() {
  QListWidgetItem* item = m_favourites->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  const QString entry = item->text();
  if (!NeedsConverter(entry) && !HasOwnReader(entry)) return;
  if (AskToSave(kSavePrompt + m_editor->LastFileName(), false) == TSaveAnswer::Stop) return;
  QString error;
  if (!OpenChosen(entry, error)) {
    ReportOpenFailure(entry, error);
    return;
  }
  SetCaption(Caption(QString(), entry, QString()));
}

bool TForm1::OpenDownloaded(const QByteArray& bytes, QString& error) {
  if (!m_editor->LoadUntitled(bytes, "AUTO", error)) return false;
  m_editor->SetReadonly(false);
  m_readOnlySuffix.clear();
  m_documentPath.clear();
  m_convertedFrom.clear();
  SetCaption(kTitle);
  m_editor->SetModified(false);
  return true;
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
