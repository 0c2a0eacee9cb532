// Mail hand-off through xdg-email.
#include "Odeslat.h"

#include <QProcess>

namespace zant {

// The time limit is captured by value, so the returned function can outlive this call. Each run
// has its own QProcess and blocks the calling thread until the program ends or the limit passes.
TProgramRunner DefaultProgramRunner(int timeoutMs) {
  return [timeoutMs](const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(5000)) return false;
    if (!process.waitForFinished(timeoutMs)) {
      // The short wait lets the killed process end before the QProcess object is destroyed.
      process.kill();
      process.waitForFinished(1000);
      return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  };
}

// Every file gets an --attach of its own, and --body is passed even when empty: an empty body with
// a.rtf gives --utf8, --body, "", --attach, a.rtf.
QStringList MailArguments(const QString& body, const QStringList& attachments) {
  QStringList arguments{QStringLiteral("--utf8")};
  arguments << QStringLiteral("--body") << body;
  for (const QString& file : attachments) arguments << QStringLiteral("--attach") << file;
  return arguments;
}

bool TMailSender::SendAsBody(const QString& documentText) {
  return m_runner(QStringLiteral("xdg-email"), MailArguments(documentText, {}));
}

bool TMailSender::SendAsAttachment(const QString& attachmentPath) {
  return m_runner(QStringLiteral("xdg-email"), MailArguments(QString(), {attachmentPath}));
}

}  // namespace zant
