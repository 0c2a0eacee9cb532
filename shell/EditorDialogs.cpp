// The editor's dialogs through the shell's services.
#include "EditorDialogs.h"

#include <QDir>

#include "MessageBoxes.h"
#include "ShellServices.h"

namespace zant {

namespace {

// Carries the editor's requests, made with standard strings, over to the program's message box and
// file dialog service, which use QString. A chosen path is converted back on the way out. An empty
// answer from the service means that nothing was chosen: the method returns false and leaves the
// caller's file name untouched.
QString FromUtf16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void TShellEditorDialogs::ShowMessage(const std::u16string&, const std::u16string& text) {
  MessageDlg(FromUtf16(text), TMsgDlgType::mtInformation, mbOK);
}

bool TShellEditorDialogs::ChooseSaveFile(const std::string& folder, const std::string& proposedName,
                                         const std::string& filter, int&, std::string& fileName) {
  // Folder and name become one starting path: "/a" and "b.rtf" give "/a/b.rtf". An absolute
  // proposed name is used without the folder.
  const QString proposed = QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(proposedName));
  const TFileDialogRequest request{QStringLiteral("SaveWithDialog"), QString::fromStdString(filter),
                                   QStringLiteral("1"), proposed};
  const QString chosen = Services().SaveFileName(nullptr, request);
  if (chosen.isEmpty()) return false;
  fileName = chosen.toStdString();
  return true;
}

bool TShellEditorDialogs::ChooseOpenFile(const std::string& folder, const std::string& filter, std::string& fileName) {
  const TFileDialogRequest request{QStringLiteral("LoadWithDialog"), QString::fromStdString(filter), QString(),
                                   QString::fromStdString(folder)};
  const QString chosen = Services().OpenFileName(nullptr, request);
  if (chosen.isEmpty()) return false;
  fileName = chosen.toStdString();
  return true;
}

}  // namespace zant
