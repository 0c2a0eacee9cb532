// Process entry of the word processor.
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "AppInfo.h"
#include "ToolCommands.h"
#include "mainForm.h"

// Settles the command line before any Qt object exists, so version, help and error answers need no
// display. Only a normal run goes on to build the application, then the main window with its tool
// commands, and returns the event loop's exit code.
int main(int argc, char* argv[]) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const zant::TCommandLine commandLine = zant::ParseCommandLine(arguments);
  switch (commandLine.Action) {
    case zant::TCommandLine::TAction::ShowVersion:
      std::fputs(zant::VersionText().c_str(), stdout);
      return 0;
    case zant::TCommandLine::TAction::ShowHelp:
      std::fputs(zant::HelpText("ZANTEditor").c_str(), stdout);
      return 0;
    case zant::TCommandLine::TAction::Error:
      std::fprintf(stderr, "ZANTEditor: %s\n%s", commandLine.Error.c_str(), zant::HelpText("ZANTEditor").c_str());
      return 2;
    case zant::TCommandLine::TAction::Run:
      break;
  }

  // Must precede the window, since no widget can be built without it.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(zant::kProgramTitle));
  QApplication::setApplicationVersion(QString::fromStdString(zant::ProgramVersion()));
  QApplication::setDesktopFileName(QStringLiteral("zant-editor"));
  // The path arrives in the locale's encoding, unlike the UTF-8 title.
  zant::TForm1 mainWindow(QString::fromLocal8Bit(commandLine.DocumentPath.c_str()));
  zant::InstallToolCommands(mainWindow);
  mainWindow.show();
  return QApplication::exec();
}
