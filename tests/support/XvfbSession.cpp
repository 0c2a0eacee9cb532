// The virtual display of the end-to-end tests.
#include "XvfbSession.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace zant::test {

namespace {

constexpr int kStartTimeoutMs = 10000;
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
  // Xvfb picks a free display and writes its number to the descriptor it is given: here its standard output.
  m_server.setProgram(QStringLiteral("Xvfb"));
  m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  m_server.start();
  QString number;
  while (m_server.waitForReadyRead(kStartTimeoutMs)) {
    number += QString::fromLatin1(m_server.readAllStandardOutput());
    if (number.contains(u'\n')) break;
  }
  number = number.trimmed();
  if (number.isEmpty()) {
    m_unavailable = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
    return false;
  }
  m_display = u':' + number;
  m_windowManager.setProcessEnvironment(Environment(QDir::tempPath()));
  m_windowManager.start(QStringLiteral("openbox"), {});
  if (!m_windowManager.waitForStarted(kStartTimeoutMs)) {
    m_unavailable = QStringLiteral("the window manager did not start");
    return false;
  }
  const TToolResult layout = Run(QStringLiteral("setxkbmap"), {QStringLiteral("cz")});
  if (layout.ExitCode != 0) {
    m_unavailable = QStringLiteral("the Czech keyboard layout cannot be set: ") + layout.Output;
    return false;
  }
  QThread::msleep(300);  // the window manager takes over the screen
  return true;
}

TXvfbSession::~TXvfbSession() {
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
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("ZANT_CONFIG_DIR"), configFolder);
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  return environment;
}

TToolResult TXvfbSession::Run(const QString& program, const QStringList& arguments, int timeoutMs) const {
  QProcess process;
  process.setProcessEnvironment(Environment(QDir::tempPath()));
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  TToolResult result;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(2000);
    result.Output = program + QStringLiteral(" did not finish");
    return result;
  }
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
