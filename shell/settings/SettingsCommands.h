// "Nástroje" → "Možnosti" on the main window: the settings window, made once and kept with the window, and the
// stored settings applied when the window starts.
#pragma once

class QObject;

namespace zant {

class TForm1;
class TWPPreviewDlg;

// Reads the settings (asking about damaged files), applies them to the window and binds "mMoznosti".
QObject* InstallSettingsCommands(TForm1& window);

// The print preview's centring and edit mode as the settings window last applied them.
void ApplySettingsToPreview(TWPPreviewDlg& preview);

}  // namespace zant
