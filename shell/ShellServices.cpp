// The desktop's services through Qt.
#include "ShellServices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSystemTrayIcon>

namespace zant {

namespace {

// Serves the window's desktop requests with Qt, unless a substitute object is installed. Opening
// and saving share Run, which converts the request's filter for Qt and, when saving, completes a
// name typed without an extension. Services checks the installed pointer on each call, so a change
// takes effect at the next one; the substitute must stay alive while installed.
class TDesktopServices : public IShellServices {
 public:
  QString OpenFileName(QWidget* parent, const TFileDialogRequest& request) override {
    return Run(parent, request, QFileDialog::AcceptOpen);
  }
  QString SaveFileName(QWidget* parent, const TFileDialogRequest& request) override {
    return Run(parent, request, QFileDialog::AcceptSave);
  }
  bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
  bool TrayAvailable() override { return QSystemTrayIcon::isSystemTrayAvailable(); }

 private:
  static QString Run(QWidget* parent, const TFileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setObjectName(request.Name);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(QtFilters(request.Filter));
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    QString chosen = dialog.selectedFiles().constFirst();
    // DefaultExt only switches this on; the extension comes from the selected filter. With "RTF
    // (*.rtf *.RTF)", "dopis" becomes "dopis.rtf", while "dopis.txt" stays.
    if (mode == QFileDialog::AcceptSave && !request.DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) {
      const QString extension = ExtensionForFilter(dialog.selectedNameFilter());
      if (!extension.isEmpty()) chosen += u'.' + extension;
    }
    return chosen;
  }
};

IShellServices*& Installed() {
  static IShellServices* installed = nullptr;
  return installed;
}

}  // namespace

IShellServices& Services() {
  static TDesktopServices desktop;
  return Installed() != nullptr ? *Installed() : desktop;
}

void SetServices(IShellServices* services) { Installed() = services; }

QStringList QtFilters(const QString& filter) {
  QStringList result;
  const QStringList parts = filter.split(u'|');
  // Takes description and pattern in pairs; a last description without a pattern is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      patterns << pattern;
      // Covers file systems that distinguish case: "*.rtf" becomes "*.rtf *.RTF", and a mixed
      // "*.Rtf" yields three forms.
      if (pattern.toUpper() != pattern) patterns << pattern.toUpper();
      if (pattern.toLower() != pattern) patterns << pattern.toLower();
    }
    patterns.removeDuplicates();
    QString description = parts[i];
    // Descriptions that show their pattern already ("Soubory (*.html)") are kept; Qt reads the last
    // parenthesis as the pattern list, so the list goes there.
    result << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return result;
}

QString ExtensionForFilter(const QString& qtFilter) {
  static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
  // Searching from the last parenthesis skips patterns quoted in the description: "Web (*.html)
  // (*.htm *.HTM)" gives "htm". The first pattern with a literal extension wins.
  const QRegularExpressionMatch match = pattern.match(qtFilter.mid(qtFilter.lastIndexOf(u'(')));
  return match.hasMatch() ? match.captured(1).toLower() : QString();
}

}  // namespace zant
