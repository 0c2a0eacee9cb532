// Formatting in the real program on the virtual display: text typed into an empty document, selected, made
// bold with its shortcut, larger and centred through the editor's context menu, the date inserted with its
// shortcut, saved, and read back.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "XvfbSession.h"

using namespace zant::test;

namespace {

// Drives the editor by keyboard alone through a chain of formatting steps, then judges the result
// from the saved file and not from the screen. SetUp writes an almost empty RTF document, and the
// single test opens it, types, formats, saves and closes. The converter then turns the file into
// the native tagged format, where a character style number in the text leads to the style's
// attributes. The menu steps count arrow keys, so they depend on the order of the menu's entries.
class FormattingEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!X().Unavailable().isEmpty())
      GTEST_SKIP() << "end-to-end window tests skipped: " << X().Unavailable().toStdString();
    ASSERT_TRUE(m_folder.isValid());
    m_document = m_folder.filePath(QStringLiteral("novy.rtf"));
    QFile file(m_document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // No text and no paragraph mark, so what is later found in the file came from the keys. The
    // file closes when SetUp returns, before the editor opens it.
    file.write("{\\rtf1\\ansi }");
  }
  void TearDown() override {
    if (m_editor.state() != QProcess::NotRunning) {
      m_editor.kill();
      m_editor.waitForFinished(5000);
    }
  }
  static const TXvfbSession& X() { return TXvfbSession::Instance(); }
  void Xdotool(const QStringList& arguments) const {
    const TToolResult result = X().Run(QStringLiteral("xdotool"), arguments);
    EXPECT_EQ(result.ExitCode, 0) << arguments.join(u' ').toStdString() << ": " << result.Output.toStdString();
  }
  void Keys(const QString& keys) const {
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"), QStringLiteral("120"), keys});
  }
  // The keys go out in one xdotool call, 150 ms apart, so the menu can open and move its mark
  // between strokes.
  void KeyList(const QStringList& keys) const {
    QStringList arguments = {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                             QStringLiteral("150")};
    Xdotool(arguments + keys);
  }

  QTemporaryDir m_folder;
  QString m_document;
  QProcess m_editor;
};

}  // namespace

TEST_F(FormattingEndToEnd, BoldAndLargerTextIsSavedWithItsAttributes) {
  const QString window = X().StartWindow(m_editor, QStringLiteral(ZANT_EDITOR_EXE), {m_document},
                                         m_folder.filePath(QStringLiteral("config")), QStringLiteral("^ZANT Editor - "));
  ASSERT_FALSE(window.isEmpty()) << "the window did not show";
  QThread::msleep(700);
  Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Velky tucny text")});
  // This selection has to last through the shortcut and both menu commands, as each of them
  // formats what is selected.
  Keys(QStringLiteral("ctrl+a"));
  Keys(QStringLiteral("ctrl+b"));
  // The context menu: "Písmo", then "Velikost" with 10, 12, 14, 15 … points.
  Keys(QStringLiteral("Menu"));
  QThread::msleep(300);
  // Right opens the submenu with its first size, 10, marked; three more Down pass 12 and 14 and
  // reach 15. An entry added above would shift the choice.
  KeyList({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"),
           QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
  // "Zarovnání" → "Střed", then the date at the end of the text with its shortcut.
  Keys(QStringLiteral("Menu"));
  QThread::msleep(300);
  // One Down after opening the submenu goes to its second entry, which the Alignment:1 check below
  // confirms.
  KeyList({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
           QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
  // Drops the selection, so the date is added after the text and does not replace it.
  Keys(QStringLiteral("ctrl+End"));
  Keys(QStringLiteral("alt+d"));
  QThread::msleep(500);
  EXPECT_TRUE(X().Screenshot(QDir(TestArtefactsFolder()).filePath(QStringLiteral("formatting-bold-15pt.png"))));
  Keys(QStringLiteral("ctrl+s"));
  QThread::msleep(500);
  Keys(QStringLiteral("alt+F4"));
  ASSERT_TRUE(m_editor.waitForFinished(15000)) << "the window did not close";

  // Read back by the converter: the text, bold and 15 points (30 half points) on all of it.
  const QString native = m_folder.filePath(QStringLiteral("zpet.zant"));
  QProcess convert;
  convert.start(QStringLiteral(ZANT_CONVERT_EXE), {m_document, native});
  ASSERT_TRUE(convert.waitForFinished(20000));
  ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
  QFile file(native);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Hyphenation points are marks between the letters.
  const QString text = QString::fromUtf8(file.readAll()).remove(QStringLiteral("<hy/>"));
  // The style mark must stand directly before the whole text, so a change of style inside it would
  // break the match. From "<c nr=3/>Velky tucny text" the number 3 is kept.
  const QRegularExpressionMatch used = QRegularExpression(QStringLiteral("<c nr=(\\d+)/>Velky tucny text")).match(text);
  ASSERT_TRUE(used.hasMatch()) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("<div[^>]*wpsty=\\[\\[[^\\]]*Alignment:1;"))))
      << "centred: " << text.toStdString();
  EXPECT_TRUE(text.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))) << text.toStdString();
  // The captured number picks the matching style definition, and the pattern stops at the first
  // closing bracket, so the attributes of another style cannot slip in.
  const QRegularExpressionMatch style =
      QRegularExpression(QStringLiteral("<cs nr=%1 wpsty=\\[\\[([^\\]]*)\\]\\]").arg(used.captured(1))).match(text);
  ASSERT_TRUE(style.hasMatch()) << text.toStdString();
  const QString attributes = style.captured(1);
  // The size is stored in hundredths of a point: 15 points give 1500.
  EXPECT_TRUE(attributes.contains(QStringLiteral("CharFontSize:1500;"))) << attributes.toStdString();
  const QRegularExpressionMatch on = QRegularExpression(QStringLiteral("CharStyleON:(\\d+);")).match(attributes);
  ASSERT_TRUE(on.hasMatch()) << attributes.toStdString();
  // The value is a set of bits and bold is the lowest, so 1 and 3 both pass while 2 does not.
  EXPECT_EQ(on.captured(1).toInt() & 1, 1) << "bold";
}
