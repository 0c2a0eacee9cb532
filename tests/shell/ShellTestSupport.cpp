// Shared pieces of the shell tests.
#include "ShellTestSupport.h"

#include "IniFile.h"

namespace zant::test {

// Sets up and takes down the surroundings of each shell test: SetUp installs the fake services and
// a message hook that records boxes and answers them from a queue, and TearDown removes both. App
// creates nothing, so a QApplication must already exist.
QApplication& App() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

void TShellTest::SetUp() {
  App();
  ASSERT_TRUE(m_folder.isValid());
  // Every test starts without stored window values.
  QFile::remove(SettingsFilePath(QStringLiteral("editor.dat")));
  SetServices(&m_services);
  SetMessageBoxHook([this](const TMessageCall& call) {
    m_boxes.push_back(call);
    if (m_answers.empty()) return mbOK;
    const TMsgDlgBtn answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  });
}

void TShellTest::TearDown() {
  // The hook captures this and must not outlive the fixture.
  SetMessageBoxHook({});
  SetServices(nullptr);
}

QString TShellTest::WriteFile(const QString& name, const QByteArray& bytes) const {
  const QString path = PathOf(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

QByteArray TShellTest::ReadFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives the same empty result as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace zant::test
