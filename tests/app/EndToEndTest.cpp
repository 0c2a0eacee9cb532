// The real program on a virtual display: a corpus document named on the command line, Czech text typed on the
// Czech keyboard layout, saved with Ctrl+S and the window closed by the window manager; then the close prompt
// answered by keys. Skipped where the display or its tools are missing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "XvfbSession.h"

using namespace zant::test;

namespace {

// Czech letters of the Czech layout's own keys. Where the display's key map lacks a letter, xdotool binds a
// spare key to it for the time of one key stroke; the generous delay between strokes gives the program time to
// read each stroke before that binding goes away.
const QString kTyped = QStringLiteral(" Příliš žluté koně úpěly čárky");
const QString kTypeDelayMs = QStringLiteral("150");
const char* const kCorpusDocument = "corpus/lo-rtf/fdo46662.rtf";

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const TXvfbSession& x = TXvfbSession::Instance();
    if (!x.Unavailable().isEmpty()) GTEST_SKIP() << "end-to-end window tests skipped: " << x.Unavailable().toStdString();
    const QString corpus = QDir(QStringLiteral(ZANT_SHARED_DIR)).filePath(QString::fromLatin1(kCorpusDocument));
    if (!QFile::exists(corpus)) GTEST_SKIP() << "end-to-end window tests skipped: no corpus beside the repository";
    ASSERT_TRUE(m_folder.isValid());
    m_document = m_folder.filePath(QStringLiteral("cislovani.rtf"));
    ASSERT_TRUE(QFile::copy(corpus, m_document));
  }

  void TearDown() override {
    if (m_editor.state() != QProcess::NotRunning) {
      m_editor.kill();
      m_editor.waitForFinished(5000);
    }
  }

  const TXvfbSession& X() const { return TXvfbSession::Instance(); }

  // Starts the program with the document and waits for its window; returns the window id.
  QString StartEditor() {
    m_editor.setProcessEnvironment(X().Environment(m_folder.filePath(QStringLiteral("config"))));
    m_editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_editor.start(QStringLiteral(ZANT_EDITOR_EXE), {m_document});
    EXPECT_TRUE(m_editor.waitForStarted(10000));
    const TToolResult found = X().Run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QStringLiteral("^ZANT Editor - ")}, 20000);
    const QString window = found.Output.split(u'\n', Qt::SkipEmptyParts).value(0).trimmed();
    EXPECT_EQ(found.ExitCode, 0) << found.Output.toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(700);  // the first layout and paint
    return window;
  }

  void Xdotool(const QStringList& arguments) const {
    const TToolResult result = X().Run(QStringLiteral("xdotool"), arguments);
    EXPECT_EQ(result.ExitCode, 0) << arguments.join(u' ').toStdString() << ": " << result.Output.toStdString();
  }
  void Keys(const QString& keys) const { Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }

  bool WaitForExit(int ms) { return m_editor.waitForFinished(ms); }

  // The document's text as the converter reads it back, white space runs made one blank.
  QString TextOf(const QString& path) const {
    const QString out = m_folder.filePath(QStringLiteral("text.txt"));
    QFile::remove(out);
    QProcess convert;
    convert.start(QStringLiteral(ZANT_CONVERT_EXE), {QStringLiteral("--options"), QStringLiteral("codepage65001"), path, out});
    EXPECT_TRUE(convert.waitForFinished(20000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
  }

  bool WindowExists(const QString& title) const {
    return X().Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), title}).ExitCode == 0;
  }

  QTemporaryDir m_folder;
  QString m_document;
  QProcess m_editor;
};

}  // namespace

TEST_F(EndToEnd, TypeCzechTextSaveAndClose) {
  const QString before = TextOf(m_document);
  ASSERT_FALSE(before.isEmpty());
  StartEditor();
  Keys(QStringLiteral("ctrl+End"));
  Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), kTypeDelayMs, kTyped});
  QThread::msleep(800);
  EXPECT_TRUE(X().Screenshot(QDir(TestArtefactsFolder()).filePath(QStringLiteral("main-window-typed.png"))));
  Keys(QStringLiteral("ctrl+s"));
  QThread::msleep(500);
  Keys(QStringLiteral("alt+F4"));  // the window manager's close
  const bool closed = WaitForExit(15000);
  if (!closed) X().Screenshot(QDir(TestArtefactsFolder()).filePath(QStringLiteral("main-window-not-closed.png")));
  ASSERT_TRUE(closed) << "the window did not close (a prompt after saving?)";
  EXPECT_EQ(m_editor.exitCode(), 0);
  const QString after = TextOf(m_document);
  EXPECT_TRUE(after.endsWith(kTyped.trimmed())) << after.toStdString();
  EXPECT_EQ(after.left(after.size() - kTyped.size()).trimmed() + kTyped, before + kTyped) << after.toStdString();
}

TEST_F(EndToEnd, ClosePromptAnsweredByKeys) {
  StartEditor();
  Keys(QStringLiteral("ctrl+End"));
  Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), kTypeDelayMs, QStringLiteral(" konec")});
  QThread::msleep(300);
  Keys(QStringLiteral("alt+F4"));
  ASSERT_EQ(X().Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), QStringLiteral("^Varování$")}, 10000).ExitCode, 0);
  EXPECT_TRUE(X().Screenshot(QDir(TestArtefactsFolder()).filePath(QStringLiteral("close-prompt.png"))));
  Keys(QStringLiteral("Escape"));  // Storno: the window stays
  QThread::msleep(500);
  EXPECT_FALSE(WaitForExit(500));
  EXPECT_FALSE(WindowExists(QStringLiteral("^Varování$")));
  EXPECT_FALSE(TextOf(m_document).contains(QStringLiteral("konec")));
  Keys(QStringLiteral("alt+F4"));
  ASSERT_EQ(X().Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), QStringLiteral("^Varování$")}, 10000).ExitCode, 0);
  Keys(QStringLiteral("Return"));  // Ano, the default button: saves, then the window closes
  ASSERT_TRUE(WaitForExit(15000));
  EXPECT_TRUE(TextOf(m_document).endsWith(QStringLiteral("konec")));
}

// The whole Czech pangram with its ť, ď and ů, then editing keys: two letters too many are taken back with
// Backspace, Left and Delete.
TEST_F(EndToEnd, CzechPangramAndEditingKeys) {
  const QString pangram = QStringLiteral(" Příliš žluťoučký kůň úpěl ďábelské ódy");
  const QString before = TextOf(m_document);
  StartEditor();
  Keys(QStringLiteral("ctrl+End"));
  Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), kTypeDelayMs, pangram + QStringLiteral("xy")});
  Keys(QStringLiteral("BackSpace"));
  Keys(QStringLiteral("Left"));
  Keys(QStringLiteral("Delete"));
  QThread::msleep(500);
  Keys(QStringLiteral("ctrl+s"));
  QThread::msleep(500);
  Keys(QStringLiteral("alt+F4"));
  ASSERT_TRUE(WaitForExit(15000)) << "the window did not close";
  const QString after = TextOf(m_document);
  EXPECT_TRUE(after.endsWith(pangram.trimmed())) << after.toStdString();
  EXPECT_EQ(after.size(), before.size() + pangram.size()) << after.toStdString();
}
