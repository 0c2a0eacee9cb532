// The virtual display of the end-to-end tests.
#include "XvfbSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace zant::test {

namespace {

// Starts a private X server with a Czech keyboard layout and a window manager, and runs programs
// on it. The first call of Instance() does the whole start; when it fails, the reason stays in
// m_unavailable. Run and StartWindow give their processes the variables built by Environment,
// which takes the display from m_display, so that must be set before a tool is called. The order
// is server, keyboard layout, window manager, and the destructor stops the window manager before
// the server.
constexpr int kStartTimeoutMs = 10000;
constexpr int kFirstDisplay = 120;
constexpr int kDisplaySpread = 600;
constexpr int kDisplayAttempts = 6;
constexpr int kWindowManagerAttempts = 3;
const char* const kNeededTools[] = {"Xvfb", "xdotool", "setxkbmap", "import", "openbox"};

}  // namespace

TXvfbSession& TXvfbSession::Instance() {
  static TXvfbSession session;
  return session;
}

TXvfbSession::TXvfbSession() {
  for (const char* tool : kNeededTools) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      m_unavailable = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
      return;
    }
  }
  if (!Start()) {
    m_server.kill();
    m_server.waitForFinished(2000);
  }
}

bool TXvfbSession::Start() {
  // A display number of our own, away from the low numbers desktops and other test runs take; a number
  // that another server holds makes ours exit at once, and the next one is tried.
  const int first = kFirstDisplay + static_cast<int>(QCoreApplication::applicationPid() % kDisplaySpread);
  // Process 12345 gives 120 + 345 = 465, then tries 465, 472 and so on up to 500, until a display
  // is set.
  for (int attempt = 0; attempt < kDisplayAttempts && m_display.isEmpty(); ++attempt) {
    const QString display = QStringLiteral(":%1").arg(first + attempt * 7);
    m_server.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    // When the program itself cannot be started, another display number would not help.
    if (!m_server.waitForStarted(kStartTimeoutMs)) break;
    // Set before the server is known to be usable, because Run hands it to xdotool as DISPLAY.
    m_display = display;
    bool ready = false;
    bool exited = false;
    for (int waited = 0; waited < kStartTimeoutMs && !exited; waited += 100) {
      if (Run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}).ExitCode == 0) {
        ready = true;
        break;
      }
      // This is both the 100 ms pause between questions and the check that the server has ended.
      exited = m_server.waitForFinished(100);
    }
    // The server answering must be ours: it is still running a moment after it answered.
    if (!exited) exited = m_server.waitForFinished(300);
    if (!ready || exited) {
      m_server.kill();
      m_server.waitForFinished(2000);
      // An empty name lets the loop try the next number.
      m_display.clear();
    }
  }
  if (m_display.isEmpty()) {
    m_unavailable = QStringLiteral("Xvfb did not start on a free display");
    return false;
  }
  // The keyboard layout first: a window manager that is starting up does not always survive a new key map.
  const TToolResult layout = Run(QStringLiteral("setxkbmap"), {QStringLiteral("cz")});
  if (layout.ExitCode != 0) {
    m_unavailable = QStringLiteral("the Czech keyboard layout cannot be set: ") + layout.Output;
    return false;
  }
  for (int attempt = 0; attempt < kWindowManagerAttempts; ++attempt) {
    if (StartWindowManager()) return true;
  }
  m_unavailable = QStringLiteral("the window manager did not take over display %1: ").arg(m_display) +
                  QString::fromLocal8Bit(m_windowManager.readAllStandardError());
  return false;
}

// The window manager is ready once it answers for the desktops it manages.
bool TXvfbSession::StartWindowManager() {
  m_windowManager.setProcessEnvironment(Environment(QDir::tempPath()));
  m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  if (!m_windowManager.waitForStarted(kStartTimeoutMs)) return false;
  for (int waited = 0; waited < kStartTimeoutMs; waited += 100) {
    if (Run(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")}).ExitCode == 0) return true;
    if (m_windowManager.waitForFinished(100)) return false;
  }
  // Stopped here so that the next attempt can start the same QProcess again.
  m_windowManager.kill();
  m_windowManager.waitForFinished(2000);
  return false;
}

TXvfbSession::~TXvfbSession() {
  // The window manager goes first, while the display it is connected to still exists.
  for (QProcess* process : {&m_windowManager, &m_server}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(3000)) {
      process->kill();
      process->waitForFinished(3000);
    }
  }
}

QProcessEnvironment TXvfbSession::Environment(const QString& configFolder) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), m_display);
  // An inherited value such as offscreen would keep a Qt program from opening a window on this
  // display.
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("ZANT_CONFIG_DIR"), configFolder);
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  return environment;
}

QString TXvfbSession::StartWindow(QProcess& process, const QString& program, const QStringList& arguments,
                                  const QString& configFolder, const QString& titlePattern) const {
  process.setProcessEnvironment(Environment(configFolder));
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) return QString();
  // With --sync the search waits until a matching window is visible; the 20 second limit given to
  // Run ends it if none comes. The process is left running for the caller in that case.
  const TToolResult found = Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                            QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                            titlePattern}, 20000);
  if (found.ExitCode != 0) return QString();
  // Several windows may match, one id to a line; the first is taken.
  const QString window = found.Output.split(u'\n', Qt::SkipEmptyParts).value(0).trimmed();
  Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  return window;
}

TToolResult TXvfbSession::Run(const QString& program, const QStringList& arguments, int timeoutMs) const {
  QProcess process;
  process.setProcessEnvironment(Environment(QDir::tempPath()));
  // Error text is merged into Output, which Start puts into its message when the layout fails.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  TToolResult result;
  // A program that could not be started ends up here too, and ExitCode keeps its initial value.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(2000);
    result.Output = program + QStringLiteral(" did not finish");
    return result;
  }
  // A crash has no exit code of its own, so it counts as -1 and not as the 0 of success.
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Output = QString::fromLocal8Bit(process.readAll());
  return result;
}

bool TXvfbSession::Screenshot(const QString& path) const {
  return Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}).ExitCode == 0;
}

QString TestArtefactsFolder() {
  const QString folder = QStringLiteral(ZANT_TEST_ARTEFACTS_DIR);
  QDir().mkpath(folder);
  return folder;
}

}  // namespace zant::test
