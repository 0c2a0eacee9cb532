// Shared helpers of the PDF tests: the Qt application, documents from RTF text, and running outside tools.
#pragma once

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "IoTestSupport.h"
#include "WPPrintSource.h"

namespace zant {

inline void EnsureGuiApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance() == nullptr) static QGuiApplication app(argc, argv);
}

inline bool HasTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

struct TToolResult {
  int ExitCode = -1;
  std::string Out, Err;
};

// Runs a program with an argument list (no shell) and returns what it wrote.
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

// A document read from RTF text and laid out at the resolution.
inline std::unique_ptr<TWPLaidOutDocument> LaidOutRtf(const std::string& rtf, int resolution = 1440) {
  auto document = std::make_unique<TWPRTFDataCollection>();
  if (!testing_io::Load(*document, rtf, "RTF")) return nullptr;
  auto laidOut = std::make_unique<TWPLaidOutDocument>(std::move(document), resolution);
  laidOut->Source().LayOut();
  return laidOut;
}

}  // namespace zant
