// File-type registration in temporary XDG folders: the desktop entry, the mime package, the default
// application in mimeapps.list, and unregistering that leaves every file exactly as it was before.
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <iostream>

#include <map>

#include "FileTypeRegistration.h"
#include "IniFile.h"
#include "ShellTestSupport.h"
#include "registrace.h"

namespace zant {
namespace {

using test::TShellTest;

// Every file and folder below a folder, with the files' bytes.
std::map<QString, QByteArray> Tree(const QString& root) {
  std::map<QString, QByteArray> tree;
  // Hidden is needed because the registration works below .local and .config: without it the walk
  // would pass over both, and two snapshots would agree whatever was left there.
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    // Keys are paths relative to the root. A folder gets a marker in place of bytes, so an empty
    // folder left behind also makes two trees differ.
    tree[QDir(root).relativeFilePath(path)] =
        it.fileInfo().isDir() ? QByteArray("<folder>") : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
  }
  return tree;
}

// Points every path of the registration into the test's temporary folder, so that a test can take
// Everything() before and after and compare the two whole, the state file included.
class Registration : public TShellTest {
 protected:
  void SetUp() override {
    TShellTest::SetUp();
    m_paths.DataHome = PathOf("home/.local/share");
    m_paths.ConfigHome = PathOf("home/.config");
    m_paths.Desktop = PathOf("home/Plocha");
    // The quote, the space and the dollar sign are there on purpose: the Exec line has to escape
    // the quote and the dollar sign, and the register test checks the escaped form.
    m_paths.Program = PathOf("bin/ZAN\"T $Editor");
    m_paths.StateFile = PathOf("nastaveni/registrace.dat");
    // Made before any snapshot is taken, so the folder of the state file belongs to both the
    // before and the after tree.
    QDir().mkpath(PathOf("nastaveni"));
  }
  QString MimeApps() const { return PathOf("home/.config/mimeapps.list"); }
  // One entry serves all registered types. The menu shortcut is a file of its own,
  // zant-editor-zastupce.desktop.
  QString Entry() const { return PathOf("home/.local/share/applications/zant-editor-typy.desktop"); }
  QString Package() const { return PathOf("home/.local/share/mime/packages/zant-editor.xml"); }
  std::map<QString, QByteArray> Everything() const { return Tree(m_folder.path()); }

  TRegistrationPaths m_paths;
};

// One starting state for the round trip of registering all extensions and unregistering them
// again.
struct TSetup {
  const char* Name;
  bool Tools;               // xdg-mime and update-mime-database run when installed
  const char* MimeApps;     // the user's list before, or null for none
  // Each extension has to be undone correctly whether it was registered first or last, so both
  // orders occur among the rows.
  bool ReverseUnregister;   // unregistered in the other order
  bool UserMimePackage = false;  // the user's mime folder holds a package of its own, its caches made
};

const TSetup kSetups[] = {
    {"nothing there, with the desktop's tools", true, nullptr, false},
    {"nothing there, without tools", false, nullptr, true},
    {"a list with other defaults, with tools", true,
     "[Added Associations]\ntext/rtf=other.desktop;\n\n[Default Applications]\ntext/rtf=other.desktop\n"
     "text/html=firefox.desktop\n\n[Removed Associations]\ntext/plain=vim.desktop;\n",
     true},
    {"a list with other defaults, without tools", false,
     "[Default Applications]\ntext/plain=gedit.desktop\n# poznámka\n", false},
    {"a list without the section and without a last line break", false, "[Added Associations]\nimage/png=gimp.desktop;", true},
    {"a mime folder of the user's own, with tools", true, nullptr, false, true},
};

// For each setup: build the start state, take a snapshot, register everything, check the files,
// register one type again, unregister everything, and compare with the snapshot byte for byte.
TEST_F(Registration, UnregisteringLeavesEveryFileAsItWasBefore) {
  // The checks below expect our package to define .zant and .abc but not .rtf. The upper-case .TXT
  // runs through the same steps as the rest.
  const QStringList extensions = {".zant", ".rtf", ".TXT", ".abc"};
  for (const TSetup& setup : kSetups) {
    SCOPED_TRACE(setup.Name);
    // All rows share one temporary folder. Leftovers of the row before would slip into this row's
    // snapshot, and an old state file would make types count as registered already.
    QDir(PathOf("home")).removeRecursively();
    QFile::remove(m_paths.StateFile);
    if (setup.MimeApps != nullptr) {
      QDir().mkpath(m_paths.ConfigHome);
      WriteFile("home/.config/mimeapps.list", setup.MimeApps);
      // Something of the user's own beside ours.
      QDir().mkpath(m_paths.DataHome + "/applications");
      WriteFile("home/.local/share/applications/other.desktop", "[Desktop Entry]\nName=Other\n");
    }
    if (setup.UserMimePackage) {
      if (QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        std::cout << "update-mime-database is not installed: the case with a mime folder of the user's is skipped\n";
        // Goes on with the next row; GTEST_SKIP would leave the whole test.
        continue;
      }
      QDir().mkpath(m_paths.DataHome + "/mime/packages");
      WriteFile("home/.local/share/mime/packages/user.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                "  <mime-type type=\"application/x-user-thing\"><glob pattern=\"*.thing\"/></mime-type>\n"
                "</mime-info>\n");
      // The caches are made before the snapshot, so unregistering has to bring the generated files
      // back to the same bytes, not just remove our package.
      ASSERT_EQ(QProcess::execute("update-mime-database", {m_paths.DataHome + "/mime"}), 0);
    }
    const auto before = Everything();

    TFileTypeRegistration registration(m_paths);
    // Acts like a system without the tools: nothing runs and each call reports failure. Register
    // still has to return true, since a tool that does not run is no failed registration.
    if (!setup.Tools) registration.RunTool = [](const QString&, const QStringList&) { return false; };
    for (const QString& ext : extensions) ASSERT_TRUE(registration.Register(ext, true)) << ext.toStdString();

    // Our entry opens every registered type, the list names it the default of each.
    const QString entry = QString::fromUtf8(ReadFile(Entry()));
    // The file holds two backslashes before the quote and before the dollar sign. One level comes
    // from quoting inside the Exec line, and the second because a backslash in a desktop entry's
    // string value is itself escaped.
    EXPECT_TRUE(entry.contains("Exec=\"" + PathOf("bin/ZAN\\\\\"T \\\\$Editor") + "\" %f")) << entry.toStdString();
    const QString list = QString::fromUtf8(ReadFile(MimeApps()));
    for (const QString& ext : extensions) {
      const QString mime = registration.MimeTypeOf(ext);
      // The semicolon belongs to the check: it ends each item of the entry's type list, so a type
      // that is merely the beginning of a longer one does not match.
      EXPECT_TRUE(entry.contains(mime + ';')) << mime.toStdString();
      EXPECT_TRUE(list.contains(mime + "=zant-editor-typy.desktop")) << list.toStdString();
      EXPECT_TRUE(registration.Registered(ext));
    }
    // The types the system does not know are defined by our package.
    const QString package = QString::fromUtf8(ReadFile(Package()));
    EXPECT_TRUE(package.contains("<mime-type type=\"application/x-zant\">"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.zant\"/>"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.abc\"/>"));
    EXPECT_FALSE(package.contains("*.rtf"));
    if (setup.MimeApps != nullptr) {
      // Compares two yes-or-no answers: the html default must be there after registering exactly
      // when the user's list had it, neither lost nor invented.
      EXPECT_EQ(list.contains("text/html=firefox.desktop"), QByteArray(setup.MimeApps).contains("text/html"));
    }

    // Registering again changes nothing.
    const auto registered = Everything();
    ASSERT_TRUE(registration.Register(".rtf", true));
    // The tree includes the state file, so a second Register that recorded our own entry as the
    // earlier default would show here.
    EXPECT_EQ(Everything(), registered);

    QStringList order = extensions;
    if (setup.ReverseUnregister) std::reverse(order.begin(), order.end());
    for (const QString& ext : order) ASSERT_TRUE(registration.Register(ext, false)) << ext.toStdString();
    const auto after = Everything();
    EXPECT_EQ(after, before);
    // The comparison above already fails on any difference; this loop names the paths that are
    // new, which is easier to read than two printed maps.
    for (const auto& [path, bytes] : after)
      if (!before.count(path)) ADD_FAILURE() << "left behind: " << path.toStdString();
  }
}

TEST_F(Registration, AKnownTypeIsUsedAndUnregisteringWhatIsNotOursChangesNothing) {
  TFileTypeRegistration registration(m_paths);
  registration.RunTool = [](const QString&, const QStringList&) { return false; };
  // An extension the system knows keeps its type (".log" is not made a type of its own).
  const QString log = QMimeDatabase().mimeTypeForFile("x.log", QMimeDatabase::MatchExtension).name();
  // MatchExtension goes by the name alone, so x.log need not exist. The upper-case spelling must
  // lead to the same type.
  EXPECT_EQ(registration.MimeTypeOf(".LOG"), log);
  EXPECT_EQ(registration.MimeTypeOf(".zant"), "application/x-zant");
  // An extension that is no plain name is refused.
  for (const char* bad : {"", ".", "../x", ".a b", ".x\"y", ".<x>"}) {
    SCOPED_TRACE(bad);
    // The extension ends up in the glob pattern of the package, where a quote or an angle bracket
    // would break the XML. A refusal is an empty type name here and false from Register.
    EXPECT_EQ(registration.MimeTypeOf(bad), QString());
    EXPECT_FALSE(registration.Register(bad, true));
  }
  QDir().mkpath(m_paths.ConfigHome);
  // The list names our entry although nothing was registered through the state file. The line
  // therefore counts as the user's: unregistering reports success and leaves it alone.
  WriteFile("home/.config/mimeapps.list", "[Default Applications]\ntext/rtf=zant-editor-typy.desktop\n");
  const auto before = Everything();
  EXPECT_TRUE(registration.Register(".rtf", false));
  EXPECT_EQ(Everything(), before);
}

TEST_F(Registration, ATypeOfTwoExtensionsStaysUntilBothAreUnregistered) {
  TFileTypeRegistration registration(m_paths);
  registration.RunTool = [](const QString&, const QStringList&) { return false; };
  const auto before = Everything();
  // ".zant" and a second extension the system does not know share nothing; two for the same type do.
  const QString text = registration.MimeTypeOf(".txt");
  ASSERT_TRUE(registration.Register(".txt", true));
  ASSERT_TRUE(registration.Register(".zant", true));
  // Another extension of the text type, registered through the state of the first.
  TIniFile state(m_paths.StateFile);
  // The state keeps one section per mime type, "typ " and the type's name, with its extensions in
  // lower case, without dots and separated by commas. The registration object already exists, so
  // it has to take this edit from the file.
  state.WriteString("typ " + text, "Pripony", "txt,text");
  ASSERT_TRUE(state.UpdateFile());
  EXPECT_EQ(registration.MimeTypeOf(".TEXT"), text);
  // Takes only txt off the type; the type stays registered for text until that is unregistered as
  // well.
  ASSERT_TRUE(registration.Register(".txt", false));
  EXPECT_TRUE(registration.Registered(".text"));
  ASSERT_TRUE(registration.Register(".text", false));
  EXPECT_FALSE(registration.Registered(".text"));
  ASSERT_TRUE(registration.Register(".zant", false));
  EXPECT_EQ(Everything(), before);
}

TEST_F(Registration, AChangeOfTheUsersListMeanwhileIsKept) {
  TFileTypeRegistration registration(m_paths);
  registration.RunTool = [](const QString&, const QStringList&) { return false; };
  QDir().mkpath(m_paths.ConfigHome);
  WriteFile("home/.config/mimeapps.list", "[Default Applications]\ntext/rtf=other.desktop\n");
  ASSERT_TRUE(registration.Register(".rtf", true));
  // The user (or another program) adds a default meanwhile.
  QByteArray list = ReadFile(MimeApps());
  // The defaults are the only section, so a line added at the end of the file falls into it.
  list.append("image/png=gimp.desktop\n");
  WriteFile("home/.config/mimeapps.list", list);
  ASSERT_TRUE(registration.Register(".rtf", false));
  // Only the text/rtf line goes back to other.desktop. Putting back a saved copy of the whole file
  // would lose the png line.
  EXPECT_EQ(ReadFile(MimeApps()).toStdString(), "[Default Applications]\ntext/rtf=other.desktop\nimage/png=gimp.desktop\n");
}

TEST_F(Registration, ShortcutsStartTheProgramFromItsFolder) {
  TFileTypeRegistration registration(m_paths);
  ASSERT_TRUE(registration.CreateDesktopShortcut());
  ASSERT_TRUE(registration.CreateMenuShortcut());
  const QString desktop = PathOf("home/Plocha/ZANT Editor.desktop");
  // Many desktops start an entry lying on the desktop only when it is executable.
  EXPECT_TRUE(QFileInfo(desktop).permissions() & QFileDevice::ExeOwner);
  const QString text = QString::fromUtf8(ReadFile(desktop));
  // Path is the working folder the program starts in, here the folder part of m_paths.Program.
  EXPECT_TRUE(text.contains("Path=" + PathOf("bin") + "\n")) << text.toStdString();
  EXPECT_TRUE(QFile::exists(PathOf("home/.local/share/applications/zant-editor-zastupce.desktop")));
}

TEST(RegistrationLists, MimeappsEditsAreLineExact) {
  using namespace mimeapps;
  // After is what SetKey makes of Before for a/b and z.desktop. In the third row the new line goes
  // behind c/d=x but before the blank line, so the gap between the sections stays.
  struct TCase {
    const char* Name;
    const char* Before;
    const char* After;
  } cases[] = {
      {"empty", "", "[Default Applications]\na/b=z.desktop\n"},
      {"in place", "[Default Applications]\na/b=old.desktop\nc/d=x\n", "[Default Applications]\na/b=z.desktop\nc/d=x\n"},
      {"at the end of the section", "[Default Applications]\nc/d=x\n\n[Other]\nk=v\n",
       "[Default Applications]\nc/d=x\na/b=z.desktop\n\n[Other]\nk=v\n"},
      {"a new section", "[Other]\nk=v\n", "[Other]\nk=v\n[Default Applications]\na/b=z.desktop\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray set = SetKey(c.Before, "a/b", "z.desktop");
    EXPECT_EQ(set.toStdString(), c.After);
    bool had = false;
    // Taken from the list as it was before SetKey; had tells a key that was missing from one that
    // had a value.
    const QString old = KeyLine(c.Before, "a/b", had);
    const bool section = QByteArray(c.Before).contains("[Default Applications]");
    // The last argument says that SetKey added the section. For "[Other]\nk=v\n" had is false and
    // the argument true, so both the line and the header go; in the "in place" row a/b=old.desktop
    // comes back on its old line.
    EXPECT_EQ(RestoreKey(set, "a/b", old, had, !section).toStdString(), c.Before);
  }
}

TEST_F(Registration, OwnListAddsOnceAndKeepsTypyIni) {
  const QString types = SettingsFilePath("Typy.INI");
  // A list left from another run would fill lbTyp and spoil the count of 0 below.
  QFile::remove(types);
  TFileTypeRegistration registration(m_paths);
  registration.RunTool = [](const QString&, const QStringList&) { return false; };
  {
    Treg dialog(registration, {});
    EXPECT_EQ(dialog.lbTyp->count(), 0);
    // Only two of these add a row: ".pdf" becomes PDF, "PDF" is then a duplicate, the empty text
    // is ignored, and "dopis.Abc" gives the extension ABC.
    for (const char* typed : {".pdf", "PDF", "", "dopis.Abc"}) {
      dialog.eTyp->setText(typed);
      dialog.bPridej->click();
    }
    // Enter in the edit adds too, and leaves the window open.
    dialog.show();
    // ABC is listed already, so the count stays 2; the emptied edit shows that the key was
    // handled.
    dialog.eTyp->setText("abc");
    QTest::keyClick(dialog.eTyp, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.eTyp->text(), "");
    ASSERT_EQ(dialog.lbTyp->count(), 2);
    EXPECT_EQ(dialog.lbTyp->item(0)->text(), "PDF");
    EXPECT_EQ(dialog.lbTyp->item(1)->text(), "ABC");
    // True before OK: adding registers the type at once, while the list file waits for bOkClick.
    EXPECT_TRUE(registration.Registered(".pdf"));
    dialog.lbTyp->setCurrentRow(0);
    // Called directly, because setCurrentRow selects a row without a click.
    dialog.lbTypClick();
    EXPECT_EQ(dialog.eTyp->text(), "PDF");
    dialog.bZrusit->click();  // closes without writing the list
    EXPECT_FALSE(QFile::exists(types));
    dialog.bOkClick();
    EXPECT_EQ(ReadFile(types).toStdString(), "PDF\nABC\n");
  }
  // A second window reads the list from the file that the first one wrote.
  Treg again(registration, {});
  ASSERT_EQ(again.lbTyp->count(), 2);
  again.lbTyp->setCurrentRow(0);
  // Deleting a row also unregisters its type; the other one stays registered.
  again.bSmazat->click();
  EXPECT_FALSE(registration.Registered(".pdf"));
  EXPECT_EQ(again.lbTyp->count(), 1);
  EXPECT_TRUE(registration.Registered(".abc"));
  QFile::remove(types);
}

}  // namespace
}  // namespace zant
