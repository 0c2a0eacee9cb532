// "Nástroje" → "Možnosti" on the main window: the settings window, made once and kept with the window, and the
// stored settings applied when the window starts.
#pragma once

#include <QColor>

#include <functional>

class QObject;
class QWidget;

namespace zant {

class TForm1;
class TWPPreviewDlg;

// Reads the settings (asking about damaged files), applies them to the window and binds "mMoznosti".
QObject* InstallSettingsCommands(TForm1& window);

// The colour dialog of the colour buttons: the chosen colour, or an invalid one when cancelled. Tests answer
// it; an empty function shows the platform's dialog again.
using TColourDialogHook = std::function<QColor(const QColor& start, QWidget* parent)>;
void SetColourDialogHook(TColourDialogHook hook);

// The print preview's centring and edit mode as the settings window last applied them.
void ApplySettingsToPreview(TWPPreviewDlg& preview);

}  // namespace zant
