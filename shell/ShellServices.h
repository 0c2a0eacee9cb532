// Everything the main window asks of the desktop — file dialogs, opening addresses, the notification area —
// goes through this interface, so that tests answer it and record what was asked.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace zant {

// A file dialog as the window sets it up: filter in the "description|pattern|..." form, default extension
// appended to a name typed without one ("1": the extension of the selected filter), proposed file.
struct TFileDialogRequest {
  QString Name;  // the dialog's component name ("OpenDialog1", "sdUlozit", ...)
  QString Filter;
  QString DefaultExt;
  QString FileName;
};

class IShellServices {
 public:
  virtual ~IShellServices() = default;
  // The chosen file, or an empty string when the dialog was cancelled.
  virtual QString OpenFileName(QWidget* parent, const TFileDialogRequest& request) = 0;
  virtual QString SaveFileName(QWidget* parent, const TFileDialogRequest& request) = 0;
  virtual bool OpenUrl(const QUrl& url) = 0;
  virtual bool TrayAvailable() = 0;
};

// The services in use: the desktop's own unless a test installed others.
IShellServices& Services();
// Installs services (not owned); null returns to the desktop's own.
void SetServices(IShellServices* services);

// "desc|pattern|desc|pattern" to Qt's "desc (patterns);;..." form, every pattern offered in both letter cases.
QStringList QtFilters(const QString& filter);
// The extension a name typed without one gets from the selected filter ("*.rtf" gives "rtf"; "*.*" none).
QString ExtensionForFilter(const QString& qtFilter);

}  // namespace zant
