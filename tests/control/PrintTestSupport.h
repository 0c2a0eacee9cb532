// Shared helpers of the printing and PDF tests: one application for the process, and outside programs run
// with an argument list.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <string>

namespace zant {

// Kept to the end of the process: input devices that test events create must not outlive it.
inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
}

inline bool HasTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

struct TToolResult {
  int ExitCode = -1;
  std::string Out, Err;
};

// Runs a program with an argument list (no shell) and returns what it wrote; exit code -1 when it did not
// finish in time or crashed.
inline TToolResult RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000) {
  QProcess process;
  process.start(program, arguments);
  TToolResult result;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    result.Err = "timed out";
    return result;
  }
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = process.readAllStandardOutput().toStdString();
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

}  // namespace zant
