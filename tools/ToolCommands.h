// The main window's commands that open the tools and dialogs of this folder, and the insert, clipboard,
// view, print, PDF, mail and help commands built on them: installed onto the window's actions by name.
#pragma once

#include <functional>
#include <memory>

class QAction;
class QObject;

namespace zant {

class TForm1;
class TWPEditorCore;
class TWPRTFDataCollection;

// Binds every command of the tools to its action of the window and enables it; the tools live as long as
// the window.
QObject* InstallToolCommands(TForm1& window);

// Enables the window's action of that name, takes the "not yet available" note off its hint and runs the
// command on every trigger while context lives; null when the window has no such action.
QAction* BindCommand(TForm1& window, const char* name, QObject* context, std::function<void()> command);

// The editor's selected text as a document of its own, for printing the selection; null without one.
std::unique_ptr<TWPRTFDataCollection> SelectedTextAsDocument(TWPEditorCore& core);

}  // namespace zant
