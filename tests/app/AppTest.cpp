// The executable's command line and its main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>

#include "AppInfo.h"
#include "mainForm.h"

using namespace zant;

// Table test for ParseCommandLine: a new case is one more row. The path is checked for Run and the
// error text for Error, so the other actions leave those fields open.
TEST(CommandLine, Parsing) {
  using A = TCommandLine::TAction;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    A action;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, A::Run, ""},
      {"document", {"letter.rtf"}, A::Run, "letter.rtf"},
      {"version", {"--version"}, A::ShowVersion, ""},
      {"help wins over document", {"a.rtf", "--help"}, A::ShowHelp, ""},
      {"dash file after --", {"--", "-odd.rtf"}, A::Run, "-odd.rtf"},
      {"unknown option", {"--frobnicate"}, A::Error, ""},
      {"two documents", {"a.rtf", "b.rtf"}, A::Error, ""},
  };
  for (const Case& c : cases) {
    // Puts the name of the row into a failure message, which would otherwise show just the line in
    // the loop.
    SCOPED_TRACE(c.name);
    const TCommandLine parsed = ParseCommandLine(c.args);
    EXPECT_EQ(parsed.Action, c.action);
    if (c.action == A::Run) {
      EXPECT_EQ(parsed.DocumentPath, c.path);
    }
    if (c.action == A::Error) {
      EXPECT_FALSE(parsed.Error.empty());
    }
  }
}

// One QProcess runs three times, so a run must have finished and its output must be read before
// the next start. The version output must match VersionText() exactly, the help has to mention
// --version, and an unknown option must exit with 2.
TEST(Executable, VersionAndHelp) {
  QProcess process;
  process.start(QStringLiteral(ZANT_EDITOR_EXE), {QStringLiteral("--version")});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), VersionText());
  process.start(QStringLiteral(ZANT_EDITOR_EXE), {QStringLiteral("--help")});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_NE(process.readAllStandardOutput().indexOf("--version"), -1);
  process.start(QStringLiteral(ZANT_EDITOR_EXE), {QStringLiteral("--bogus")});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 2);
}

TEST(Executable, StartsAndKeepsItsWindowOpen) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the program open its window on a machine without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(ZANT_EDITOR_EXE), {});
  ASSERT_TRUE(process.waitForStarted(10000));
  // waitForFinished returns false on a timeout, so false is the good result: the program is still
  // running after 1.5 seconds. If it ended early, its error output is shown.
  EXPECT_FALSE(process.waitForFinished(1500)) << process.readAllStandardError().toStdString();
  process.kill();
  // Waits for the killed process, so that QProcess is not destroyed while it still runs.
  process.waitForFinished(5000);
}

TEST(MainWindow, TitleAndVisibility) {
  // QApplication keeps references to argc and argv, so they are declared before it and outlive it.
  // The application in turn must exist before the window, as widgets need it.
  int argc = 1;
  char name[] = "zant_test_app";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  TForm1 window;
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor"));
  EXPECT_TRUE(window.isVisible());
}
