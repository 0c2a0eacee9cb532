// One virtual X display for the end-to-end tests of a test program: Xvfb with a window manager and the Czech
// keyboard layout, started on first use and stopped when the program ends. Tests that need it skip with the
// reason it gives when it cannot run.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zant::test {

struct TToolResult {
  int ExitCode = -1;
  QString Output;
};

class TXvfbSession {
 public:
  // The session of this test program; started on the first call.
  static TXvfbSession& Instance();

  // Empty when the display runs; else why it cannot (a missing program, a display that would not start).
  const QString& Unavailable() const { return m_unavailable; }
  const QString& Display() const { return m_display; }
  // The environment for programs on the display: DISPLAY set, settings in configFolder.
  QProcessEnvironment Environment(const QString& configFolder) const;
  // Runs a tool on the display and waits for it.
  TToolResult Run(const QString& program, const QStringList& arguments, int timeoutMs = 20000) const;
  // Starts a program on the display and waits until a window whose title matches titlePattern shows;
  // returns the window's id, empty when it did not show.
  QString StartWindow(QProcess& process, const QString& program, const QStringList& arguments,
                      const QString& configFolder, const QString& titlePattern) const;
  // The whole screen as PNG.
  bool Screenshot(const QString& path) const;

  ~TXvfbSession();

 private:
  TXvfbSession();
  bool Start();
  bool StartWindowManager();

  QString m_unavailable;
  QString m_display;
  QProcess m_server;
  QProcess m_windowManager;
};

// The build folder's place for pictures and files the end-to-end tests keep.
QString TestArtefactsFolder();

}  // namespace zant::test
