// The main window's commands that open the tools and dialogs of this folder, and the insert, clipboard,
// view, print, PDF, mail and help commands built on them: installed onto the window's actions by name.
#pragma once

class QObject;

namespace zant {

class TForm1;

// Binds every command of the tools to its action of the window and enables it; the tools live as long as
// the window.
QObject* InstallToolCommands(TForm1& window);

}  // namespace zant
