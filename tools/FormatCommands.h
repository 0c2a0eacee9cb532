// The main window's editing, formatting, view and picture commands that act on the editor directly: colours
// and the font boxes of the format toolbar, case conversion, line spacing, protection of the whole text,
// control characters, word wrap, picture styles, borders, the horizontal line, pictures and whole files.
#pragma once

#include <QColor>

#include <functional>

class QObject;
class QWidget;

namespace zant {

class TForm1;

// Installs the commands onto the window's actions; they live as long as owner.
void InstallFormatCommands(TForm1& window, QObject* owner);

// The colour dialog the commands show: true with the chosen colour, false when cancelled. Tests answer it;
// an empty hook goes back to the platform dialog.
using TColorDialogHook = std::function<bool(QWidget* parent, QColor& colour)>;
void SetColorDialogHook(TColorDialogHook hook);

// The filter of the picture dialog: every picture format the image objects read.
extern const char* const kPictureFileFilter;

}  // namespace zant
