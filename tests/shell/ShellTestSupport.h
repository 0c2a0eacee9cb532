// Shared pieces of the shell tests: one application object, desktop services that answer file dialogs from a
// script, and a message-box hook that records every box and answers it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <ostream>
#include <vector>

#include "MessageBoxes.h"
#include "ShellServices.h"

// Readable strings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zant::test {

QApplication& App();

class TFakeServices : public IShellServices {
 public:
  std::deque<QString> Answers;  // the next dialog's answer; an empty string cancels
  std::vector<TFileDialogRequest> Asked;
  std::vector<QUrl> Opened;
  bool Tray = true;

  QString OpenFileName(QWidget*, const TFileDialogRequest& request) override { return Next(request); }
  QString SaveFileName(QWidget*, const TFileDialogRequest& request) override { return Next(request); }
  bool OpenUrl(const QUrl& url) override {
    Opened.push_back(url);
    return true;
  }
  bool TrayAvailable() override { return Tray; }

 private:
  QString Next(const TFileDialogRequest& request) {
    Asked.push_back(request);
    if (Answers.empty()) return QString();
    QString answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

// Installs the fake services and the message hook for one test, and gives it a folder for its files.
class TShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString PathOf(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
  QString WriteFile(const QString& name, const QByteArray& bytes) const;
  static QByteArray ReadFile(const QString& path);

  TFakeServices m_services;
  std::deque<TMsgDlgBtn> m_answers;  // answers to the next boxes; OK when none is left
  std::vector<TMessageCall> m_boxes;
  QTemporaryDir m_folder;
};

}  // namespace zant::test
