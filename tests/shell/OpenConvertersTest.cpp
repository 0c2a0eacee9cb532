// Files of other word processors opened through outside converters from the window's open commands: the
// converters' rows in the dialogs, the converted document untitled and saved only under a name the user gives,
// failures reported with the document left as it was, and LibreOffice for real.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>

#include "RichTextDocument.h"
#include "ShellTestSupport.h"
#include "FileFormats.h"
#include "OfficeCopies.h"
#include "TextSimilarity.h"
#include "WPRichText.h"
#include "WPWordConv.h"
#include "mainForm.h"

using namespace zant;
using namespace zant::test;

namespace {

const QByteArray kLetter = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0 Dobr\\'fd den\\par}";

class OpenConverters : public TShellTest {
 protected:
  void TearDown() override {
    InstalledConverters().SetConverters({});
    TShellTest::TearDown();
  }
  // A converter program: a shell script called with the input file and the output folder.
  QString Script(const QString& name, const QByteArray& body) const {
    const QString path = WriteFile(name, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  void UseConverter(const QString& program, int timeoutMs = 10000) {
    InstalledConverters().SetConverters(
        {{QStringLiteral("Zkušební"), {QStringLiteral("xyz")}, program, {"{input}", "{outdir}"}, timeoutMs}});
  }
  static void Trigger(TForm1& window, const char* name) {
    QAction* action = window.Action(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }
  static std::string Text(TForm1& window) {
    auto& editor = static_cast<TRichTextDocument&>(window.Editor()).RichText();
    const std::u16string text = editor.Core().TextLinesText();
    return QString::fromStdU16String(text).toStdString();
  }
};

}  // namespace

// The converter's rows follow the program's own in both open dialogs; the converted document shows the
// original's name but stays untitled, so that Uložit asks for a name and proposes the original's as RTF.
TEST_F(OpenConverters, ConvertedDocumentIsUntitledAndSavedUnderANewName) {
  UseConverter(Script(QStringLiteral("conv"), "printf '{\\\\rtf1 P\\\\u345?evedeno\\\\par}' > \"$2/out.rtf\""));
  const QString foreign = WriteFile(QStringLiteral("dopis.xyz"), "foreign bytes");
  struct TCase {
    const char* Command;
    const char* Dialog;
    QString Caption;
  } cases[] = {
      {"mOtevrit", "OpenDialog1", QStringLiteral("ZANT Editor - ( ") + foreign + QStringLiteral(" )")},
      {"Otevtskonvertorem1", "LoadWithDialog", QStringLiteral("ZANT Editor - (") + foreign + u')'},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    TForm1 window;
    m_services.Asked.clear();
    m_services.Answers = {foreign};
    Trigger(window, c.Command);
    ASSERT_EQ(m_services.Asked.size(), 1u);
    EXPECT_EQ(m_services.Asked[0].Name, QString::fromLatin1(c.Dialog));
    EXPECT_TRUE(m_services.Asked[0].Filter.endsWith(QStringLiteral("|Zkušební|*.xyz")));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Text(window), "Převedeno");
    EXPECT_EQ(window.windowTitle(), c.Caption);
    EXPECT_TRUE(window.DocumentPath().isEmpty());
    EXPECT_FALSE(window.Editor().Modified());

    // Uložit asks; cancelled, nothing is written anywhere.
    window.Editor().InsertText(QStringLiteral("x"));
    m_services.Asked.clear();
    Trigger(window, "mUlozit");
    ASSERT_EQ(m_services.Asked.size(), 1u);
    EXPECT_EQ(m_services.Asked[0].Name, QStringLiteral("sdUlozit"));
    EXPECT_EQ(m_services.Asked[0].FileName, PathOf(QStringLiteral("dopis.rtf")));
    EXPECT_TRUE(window.Editor().Modified());
    EXPECT_EQ(ReadFile(foreign), "foreign bytes");
    // Autosave never writes an untitled document.
    window.tUkladaniTimer();
    EXPECT_EQ(ReadFile(foreign), "foreign bytes");
    // Saved as RTF under the proposed name, which then names the document.
    m_services.Answers = {PathOf(QStringLiteral("dopis.rtf"))};
    Trigger(window, "mUlozit");
    EXPECT_EQ(window.DocumentPath(), PathOf(QStringLiteral("dopis.rtf")));
    EXPECT_TRUE(ReadFile(window.DocumentPath()).startsWith("{\\rtf"));
    EXPECT_EQ(ReadFile(foreign), "foreign bytes");
    QFile::remove(window.DocumentPath());
  }
}

// A converter that fails, hangs past its time limit, writes nothing or is missing is reported with its
// message, and the document, caption and path stay as they were.
TEST_F(OpenConverters, FailuresAreReportedAndLeaveTheDocument) {
  const QString foreign = WriteFile(QStringLiteral("zprava.xyz"), "foreign bytes");
  struct TCase {
    const char* Name;
    const char* Script;  // null: the program does not exist
    int TimeoutMs;
    int Code;
  } cases[] = {
      {"fails", "exit 3", 10000, wpcvErrorDuringRead},
      {"hangs", "sleep 30", 500, wpcvInternalError},
      {"writes nothing", "exit 0", 10000, wpcvErrorDuringWrite},
      {"missing", nullptr, 10000, wpcvErrorOpeningConversionFile},
  };
  const QString original = WriteFile(QStringLiteral("puvodni.rtf"), kLetter);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString program = c.Script != nullptr ? Script(QString::fromLatin1(c.Name).replace(' ', '-'), c.Script)
                                                : PathOf(QStringLiteral("no-such-converter"));
    UseConverter(program, c.TimeoutMs);
    TForm1 window;
    m_services.Answers = {original};
    Trigger(window, "mOtevrit");
    const QString caption = window.windowTitle();
    const std::string text = Text(window);
    m_boxes.clear();
    m_services.Answers = {foreign};
    Trigger(window, "mOtevrit");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].Text.endsWith(program + u':' + ConverterErrorText(c.Code))) << m_boxes[0].Text.toStdString();
    EXPECT_TRUE(m_boxes[0].Text.contains(foreign));
    EXPECT_EQ(Text(window), text);
    EXPECT_EQ(window.windowTitle(), caption);
    EXPECT_EQ(window.DocumentPath(), original);
  }
}

// Without a converter for the extension, and for RTF saved under a foreign extension, our own readers open the
// file and it is named after it.
TEST_F(OpenConverters, OwnFormatsNeverGoThroughAConverter) {
  UseConverter(Script(QStringLiteral("conv"), "exit 7"));
  const QString rtfAsForeign = WriteFile(QStringLiteral("stary.xyz"), kLetter);
  const QString other = WriteFile(QStringLiteral("jiny.abc"), "plain words");
  for (const QString& path : {rtfAsForeign, other}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(NeedsConverter(path));
    TForm1 window;
    m_services.Answers = {path};
    Trigger(window, "mOtevrit");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(window.DocumentPath(), path);
  }
  EXPECT_TRUE(NeedsConverter(WriteFile(QStringLiteral("novy.xyz"), "PK")));
}

// "Otevřít s konvertorem" of the favourites: the selected entry through its converter, untitled; an entry no
// converter is for opens nothing; a cancelled save prompt stops it.
TEST_F(OpenConverters, FavouriteOpensThroughItsConverter) {
  UseConverter(Script(QStringLiteral("conv"), "printf '{\\\\rtf1 Z obl\\\\u237?ben\\\\u253?ch\\\\par}' > \"$2/out.rtf\""));
  const QString foreign = WriteFile(QStringLiteral("oblibeny.xyz"), "foreign bytes");
  const QString unknown = WriteFile(QStringLiteral("neznamy.abc"), "other bytes");
  TForm1 window;
  auto* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  ASSERT_NE(list, nullptr);
  m_services.Answers = {foreign};
  Trigger(window, "Button3");
  m_services.Answers = {unknown};
  Trigger(window, "Button3");
  ASSERT_EQ(list->count(), 2);
  QAction* open = window.Action("Otevtskonvertorem2");
  ASSERT_TRUE(open->isEnabled());

  list->setCurrentRow(1);
  open->trigger();
  EXPECT_EQ(Text(window), "");
  EXPECT_TRUE(m_boxes.empty());

  window.Editor().InsertText(QStringLiteral("rozepsáno"));
  list->setCurrentRow(0);
  m_answers = {mbCancel};
  open->trigger();
  EXPECT_EQ(Text(window), "rozepsáno");

  m_answers = {mbNo};
  open->trigger();
  EXPECT_EQ(Text(window), "Z oblíbených");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZANT Editor - (") + foreign + u')');
  EXPECT_TRUE(window.DocumentPath().isEmpty());
  EXPECT_FALSE(window.Editor().Modified());
}

// A .docx that LibreOffice made of a corpus document opens through the open command with the original's text.
TEST_F(OpenConverters, DocxFromLibreOfficeOpensWithTheOriginalsText) {
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  const QString source = QString(ZANT_SHARED_DIR) + "/corpus/lo-rtf/fdo79599.rtf";
  if (!QFileInfo::exists(source)) GTEST_SKIP() << "no shared corpus";
  const QString docx = zant::testing::OfficeCopies({source}, QStringLiteral("docx")).value(0);
  ASSERT_TRUE(QFileInfo::exists(docx));
  InstalledConverters().SetConverters(TWPWordConverter::DefaultConverters());
  TForm1 window;
  m_services.Answers = {source};
  Trigger(window, "mOtevrit");
  const std::string expected = Text(window);
  m_services.Answers = {docx};
  Trigger(window, "mOtevrit");
  ASSERT_TRUE(m_boxes.empty()) << m_boxes[0].Text.toStdString();
  EXPECT_TRUE(window.DocumentPath().isEmpty());
  EXPECT_GE(zant::testing::TextSimilarity(expected, Text(window)), 0.98);
}
