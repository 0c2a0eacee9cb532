// Sending the document by mail: the message handed to the user's mail program through xdg-email.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zant {

// Runs a program with an argument list (never through a shell) and tells whether it started and
// ended well; the real one uses QProcess, tests record the calls.
using TProgramRunner = std::function<bool(const QString& program, const QStringList& arguments)>;
TProgramRunner DefaultProgramRunner(int timeoutMs = 30000);

// The arguments of xdg-email for a message with a body and attachments (no recipient: the mail
// program asks for one).
QStringList MailArguments(const QString& body, const QStringList& attachments);

class TMailSender {
 public:
  explicit TMailSender(TProgramRunner runner = DefaultProgramRunner()) : m_runner(std::move(runner)) {}

  // "Text emailu": the document's Unicode text as the body, nothing attached.
  bool SendAsBody(const QString& documentText);
  // "Příloha emailu": the current document, saved beforehand to attachmentPath, attached once.
  bool SendAsAttachment(const QString& attachmentPath);

  static QString FailureMessage() { return QString::fromUtf8("Nebyl nalezen žádný emailový klient"); }

 private:
  TProgramRunner m_runner;
};

}  // namespace zant
