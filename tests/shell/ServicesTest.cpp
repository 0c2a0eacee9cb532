// The message box, the settings files and the file dialog filters.
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "FileFormats.h"
#include "IniFile.h"
#include "ShellTestSupport.h"

using namespace zant;
using namespace zant::test;

// Checks message boxes, settings files and file dialogs, partly through their plain functions and
// partly by driving real Qt windows. The message box hook and the services are set globally, so
// the tests that need a real window clear them first. Such a window blocks its caller, so a timer
// started beforehand works inside the window's event loop and leaves what it saw in local
// variables, which are checked after the call returns. The settings are written through one
// TIniFile and read back through another.
TEST(MessageBox, CzechTitlesAndButtons) {
  // Has to come before the checks, which compare with the Czech texts.
  LocalizeResStrings(kLocalizeTable, 7);
  EXPECT_EQ(MessageTitle(TMsgDlgType::mtWarning), QStringLiteral("Varování"));
  EXPECT_EQ(MessageTitle(TMsgDlgType::mtError), QStringLiteral("Chyba"));
  EXPECT_EQ(MessageTitle(TMsgDlgType::mtInformation), QStringLiteral("Upozornění"));
  EXPECT_EQ(MessageTitle(TMsgDlgType::mtConfirmation), QStringLiteral("Potvrzení"));
  EXPECT_EQ(ButtonText(mbYes), QStringLiteral("Ano"));
  EXPECT_EQ(ButtonText(mbNo), QStringLiteral("Ne"));
  EXPECT_EQ(ButtonText(mbCancel), QStringLiteral("Storno"));
  EXPECT_EQ(ButtonText(mbAll), QStringLiteral("Vše"));
  EXPECT_EQ(ButtonText(mbOK), QStringLiteral("OK"));
}

// The real box: plain text, the Czech title, exactly the asked buttons, and the pressed one answered.
TEST(MessageBox, RealBoxShowsPlainTextAndAnswersThePressedButton) {
  App();
  // With a hook set, the hook would answer and no box would open.
  SetMessageBoxHook({});
  QString title;
  QStringList buttons;
  Qt::TextFormat format = Qt::AutoText;
  QString text;
  // Must be started before MessageDlg, which returns only when the box is closed; the timer fires
  // once the box runs its event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    format = box->textFormat();
    text = box->text();
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    // A second pass, so that the box is closed only after all its texts have been read.
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == QStringLiteral("Ne")) button->click();
    }
  });
  const TMsgDlgBtn answer = MessageDlg(QStringLiteral("<b>pozor</b>\r\rdruhý"), TMsgDlgType::mtWarning, kYesNoCancel);
  EXPECT_EQ(answer, mbNo);
  EXPECT_EQ(title, QStringLiteral("Varování"));
  EXPECT_EQ(format, Qt::PlainText);
  // The tags stay as written, being plain text, and each carriage return becomes a line feed:
  // "\r\r" turns into "\n\n".
  EXPECT_EQ(text, QStringLiteral("<b>pozor</b>\n\ndruhý"));
  // The order of the buttons depends on the platform's style, so only the set is compared.
  buttons.sort();
  EXPECT_EQ(buttons, QStringList({QStringLiteral("Ano"), QStringLiteral("Ne"), QStringLiteral("Storno")}));
}

TEST(MessageBox, HookRecordsAndAnswers) {
  std::vector<TMessageCall> calls;
  SetMessageBoxHook([&](const TMessageCall& call) {
    calls.push_back(call);
    return mbCancel;
  });
  EXPECT_EQ(MessageDlg(QStringLiteral("x"), TMsgDlgType::mtError, mbOK | mbCancel), mbCancel);
  // The hook holds a reference to calls, so it must be gone before the test ends.
  SetMessageBoxHook({});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Text, QStringLiteral("x"));
  EXPECT_EQ(calls[0].Type, TMsgDlgType::mtError);
  // Buttons is a set of bits, handed to the hook as the caller combined them.
  EXPECT_EQ(calls[0].Buttons, unsigned(mbOK | mbCancel));
}

TEST(IniFile, KeepsKeySpellingBooleansAndUtf8AcrossAWrite) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("nastav.dat"));
  {
    TIniFile ini(path);
    ini.WriteBool(QStringLiteral("nastaveni"), QStringLiteral("kontrola nové verze"), true);
    ini.WriteBool(QStringLiteral("nastaveni"), QStringLiteral("uvod"), false);
    ini.WriteString(QStringLiteral("nastaveni"), QStringLiteral("SablonaCesta"), QStringLiteral("/tmp/šablona\\x.rtf"));
    ini.WriteString(QStringLiteral("nastaveni"), QStringLiteral("UkladaniCas"), QStringLiteral("10"));
    // The first item contains a line break and must come back as one item, not as two.
    ini.WriteList(QStringLiteral("Hlavni\\ListBox1.Items"), {QStringLiteral("a\nb"), QStringLiteral("č")});
    ASSERT_TRUE(ini.UpdateFile());
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Read without TIniFile, which would hide a key stored in some escaped spelling.
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("kontrola nové verze=1\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("uvod=0\n")));
  const TIniFile again(path);
  EXPECT_TRUE(again.ReadBool(QStringLiteral("nastaveni"), QStringLiteral("kontrola nové verze"), false));
  // The section is found in upper case too. The default is true, so false can only come from the
  // file.
  EXPECT_FALSE(again.ReadBool(QStringLiteral("NASTAVENI"), QStringLiteral("uvod"), true));
  EXPECT_EQ(again.ReadString(QStringLiteral("nastaveni"), QStringLiteral("SablonaCesta"), QString()),
            QStringLiteral("/tmp/šablona\\x.rtf"));
  EXPECT_EQ(again.ReadInteger(QStringLiteral("nastaveni"), QStringLiteral("UkladaniCas"), 0), 10);
  EXPECT_EQ(again.ReadList(QStringLiteral("Hlavni\\ListBox1.Items")), QStringList({QStringLiteral("a\nb"), QStringLiteral("č")}));
  EXPECT_EQ(again.ReadSection(QStringLiteral("nastaveni")).first(), QStringLiteral("kontrola nové verze"));
}

TEST(IniFile, MissingFileAndBadValuesGiveDefaults) {
  // The folder does not exist: reading gives the caller's defaults, and UpdateFile reports that
  // nothing was written.
  const TIniFile ini(QStringLiteral("/nonexistent/folder/editor.dat"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("b"), 7), 7);
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("a"), QStringLiteral("b"), true));
  EXPECT_FALSE(ini.UpdateFile());
}

TEST(IniFile, SettingsFolderIsTheConfiguredOne) {
  EXPECT_EQ(SettingsFolder(), qEnvironmentVariable("ZANT_CONFIG_DIR"));
  EXPECT_EQ(SettingsFilePath(QStringLiteral("editor.dat")), QDir(SettingsFolder()).filePath(QStringLiteral("editor.dat")));
}

TEST(FileDialogs, FiltersInQtFormWithBothCases) {
  const QStringList open = QtFilters(QString::fromUtf8(kFilterOpen));
  ASSERT_EQ(open.size(), 6);
  // The label keeps its own brackets; Qt takes the patterns from the last pair, which lists both
  // cases because file names are case-sensitive on Linux.
  EXPECT_EQ(open[0], QStringLiteral("ZANT Editor (*.zant) (*.zant *.ZANT)"));
  EXPECT_EQ(open[4], QStringLiteral("Všechny (*.*) (*.*)"));
  EXPECT_EQ(open[5], QStringLiteral("doc (*.doc *.DOC)"));
  EXPECT_EQ(QtFilters(QString::fromUtf8(kFilterPdf)), QStringList({QStringLiteral("Soubory (*.PDF) (*.pdf *.PDF)")}));
  EXPECT_EQ(ExtensionForFilter(open[1]), QStringLiteral("rtf"));
  // "*.*" names no extension, so the result is empty.
  EXPECT_EQ(ExtensionForFilter(open[4]), QString());
}

TEST(FileFormats, SaveFormatFromExtension) {
  EXPECT_EQ(SaveFormatForPath(QStringLiteral("/a/b.zant")), "WPT");
  EXPECT_EQ(SaveFormatForPath(QStringLiteral("/a/b.ini")), "ANSI");
  EXPECT_EQ(SaveFormatForPath(QStringLiteral("/a/b.Rtf")), "RTF");
  // The dot belongs to the folder's name, so the file has no extension and no format.
  EXPECT_EQ(SaveFormatForPath(QStringLiteral("/a.d/b")), "");
}

// The desktop's own save dialog: the filter rows in Qt's form, and a name typed without an extension gets the
// extension of the selected row.
TEST(FileDialogs, RealSaveDialogAppendsTheExtensionOfTheSelectedFilter) {
  App();
  // Without services set by a test, Services() opens the real dialogs.
  SetServices(nullptr);
  QTemporaryDir folder;
  QStringList offered;
  QString objectName;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    objectName = dialog->objectName();
    offered = dialog->nameFilters();
    // Row 1 is the RTF filter, so the typed "dopis" has to come back as "dopis.rtf".
    dialog->selectNameFilter(offered.value(1));
    dialog->selectFile(folder.filePath(QStringLiteral("dopis")));
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const TFileDialogRequest request{QStringLiteral("sdUlozit"), QString::fromUtf8(kFilterSave), QStringLiteral("1"),
                                   QString()};
  const QString chosen = Services().SaveFileName(nullptr, request);
  EXPECT_EQ(objectName, QStringLiteral("sdUlozit"));
  EXPECT_EQ(offered, QtFilters(QString::fromUtf8(kFilterSave)));
  EXPECT_EQ(chosen, folder.filePath(QStringLiteral("dopis.rtf")));
}
