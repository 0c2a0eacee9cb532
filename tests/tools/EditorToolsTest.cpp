// Tool dialogs that act on the editor core: go to line, find special, magnifier, break.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "QtTestApp.h"

#include "IniFile.h"
#include "Radek.h"
#include "Unit2.h"
#include "WPEditorCore.h"
#include "WPFakePlatform.h"
#include "WPTextFinder.h"
#include "najit_special.h"
#include "zoom.h"

namespace zant {
namespace {

QApplication& App() { return testing::TestApp(); }

struct TCoreFixture : ::testing::Test {
  TWPFakePlatform platform;
  TWPEditorCore core{platform};
  void SetUp() override {
    App();
    core.Updates().SetSynchronous(true);
  }
  void Load(const std::string& rtf) { ASSERT_TRUE(core.LoadFromString(rtf, true, "RTF")); }
  int CursorParagraphIndex() {
    int n = 0;
    for (TParagraph* p = core.ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument(), ++n)
      if (p == core.Cursor().ActiveParagraph()) return n;
    return -1;
  }
};

TEST_F(TCoreFixture, GoToLineIsCappedAtTheLineCount) {
  Load("{\\rtf1 one\\par two\\par three\\par four}");
  TJdiRadek dialog(core);
  dialog.show();
  EXPECT_EQ(dialog.LineBox()->maximum(), 4);
  dialog.LineBox()->setValue(3);
  dialog.Go();
  EXPECT_EQ(CursorParagraphIndex(), 2);
  EXPECT_EQ(core.Cursor().ActivePos(), 0);
  dialog.LineBox()->setValue(99);
  EXPECT_EQ(dialog.LineBox()->value(), 4);
  EXPECT_TRUE(GoToLine(core, 99));
  EXPECT_EQ(CursorParagraphIndex(), 3);
}

TEST_F(TCoreFixture, FindSpecialColoursEveryMatchInOneUndoStep) {
  Load("{\\rtf1 pes a pes\\par kocka pes\\par}");
  std::string before = core.SaveToString("RTF");
  Tfhledat dialog(core);
  dialog.TextEdit()->setText("pes");
  dialog.ColourBox()->setCurrentIndex(0);  // red
  dialog.SizeBox()->setCurrentText("20");
  EXPECT_EQ(dialog.Search(), 3);
  std::string after = core.SaveToString("RTF");
  EXPECT_NE(after.find("\\fs40"), std::string::npos);
  EXPECT_NE(after.find("\\red255\\green0\\blue0"), std::string::npos);
  EXPECT_TRUE(core.Undo());
  EXPECT_EQ(core.SaveToString("RTF"), before);
  // Nothing to look for, or only wildcards: no endless search.
  EXPECT_EQ(ColourAllMatches(core, u"", Qt::red, 12), 0);
  EXPECT_EQ(ColourAllMatches(core, u"**", Qt::red, 12), 0);
}

TEST_F(TCoreFixture, MagnifierSetsTheZoom) {
  Tflupa dialog(core);
  EXPECT_FALSE(dialog.OwnValue()->isEnabled());
  dialog.Choice(4)->setChecked(true);
  EXPECT_TRUE(dialog.OwnValue()->isEnabled());
  dialog.OwnValue()->setText("140");
  dialog.Apply();
  EXPECT_EQ(core.Zooming(), 140);
  dialog.Choice(3)->setChecked(true);
  EXPECT_FALSE(dialog.OwnValue()->isEnabled());
  dialog.move(123, 45);
  dialog.Apply();
  EXPECT_EQ(core.Zooming(), 50);
  // Its place is kept for the next run.
  TIniFile settings(SettingsFilePath(QStringLiteral("editor.dat")));
  EXPECT_EQ(settings.ReadInteger("zoom", "Left", -1), 123);
}

TEST_F(TCoreFixture, BreakDialogInsertsAPageBreak) {
  Load("{\\rtf1 ab\\par}");
  core.Cursor().GotoPosition(core.ActiveText().FirstPar(), 1, false, false);
  Tkonec dialog(core);
  dialog.Apply();  // nothing chosen: nothing happens
  EXPECT_EQ(core.TextLines().size(), 1u);
  dialog.PageBreak()->setChecked(true);
  dialog.Apply();
  EXPECT_EQ(core.TextLines(), (std::vector<std::u16string>{u"a", u"b"}));
  core.ReformatNow();
  EXPECT_EQ(core.PageCount(), 2);
}

}  // namespace
}  // namespace zant

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "MaleDialogy.h"
#include "hyperText.h"

namespace zant {
namespace {

std::u16string U8(const char* s) { return QString::fromUtf8(s).toStdU16String(); }

TEST(Addresses, FormsFoundInText) {
  const struct { const char* text; std::vector<std::pair<std::string, std::string>> found; } cases[] = {
      {"viz http://example.org/a.html.", {{"http://example.org/a.html", "http://example.org/a.html"}}},
      {"(www.příklad.cz/stránka)", {{"www.příklad.cz/stránka", "http://www.příklad.cz/stránka"}}},
      {"https://x.cz/wiki/A_(b) a dál", {{"https://x.cz/wiki/A_(b)", "https://x.cz/wiki/A_(b)"}}},
      {"konec: https://x.cz", {{"https://x.cz", "https://x.cz"}}},
      {"dvě: http://a.cz, www.b.cz!", {{"http://a.cz", "http://a.cz"}, {"www.b.cz", "http://www.b.cz"}}},
      {"nic: xhttp://a.cz http:// www.", {}},
      {"<a href=\"http://q.cz/?a=1&b=2\">", {{"http://q.cz/?a=1&b=2", "http://q.cz/?a=1&b=2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::u16string text = U8(c.text);
    std::vector<std::pair<std::string, std::string>> found;
    for (const TFoundAddress& a : FindAddresses(text))
      found.emplace_back(QString::fromStdU16String(text.substr(a.start, a.length)).toStdString(),
                         QString::fromStdU16String(a.target).toStdString());
    EXPECT_EQ(found, c.found);
  }
}

TEST(Addresses, HistoryFilter) {
  EXPECT_TRUE(HistoryAccepts("http://a.cz/"));
  EXPECT_TRUE(HistoryAccepts("https://a.cz/b/index.html"));
  EXPECT_FALSE(HistoryAccepts("http://a.cz/b.asp"));
  EXPECT_FALSE(HistoryAccepts("http://a.cz/b?x=1"));
  EXPECT_FALSE(HistoryAccepts("http://a.cz"));  // the host's last part counts as an extension
  EXPECT_FALSE(HistoryAccepts("ftp://a.cz/"));
  EXPECT_FALSE(HistoryAccepts("https://jan:heslo@a.cz/"));
}

struct THyperlinkFixture : TCoreFixture {
  QTemporaryDir config;
  QStringList messages;
  void SetUp() override {
    TCoreFixture::SetUp();
    qputenv("ZANT_CONFIG_DIR", config.path().toUtf8());
  }
  std::vector<std::string> Links() {
    std::vector<std::string> links;
    for (TParagraph* p = core.ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument())
      for (int i = 0; i < p->CharCount(); ++i)
        if (TWPTextObj* o = p->ObjectAt(i); o != nullptr && o->ObjType() == wpobjHyperlink && o->IsOpening())
          links.push_back(o->Source() + "=" + QString::fromStdU16String(o->EnclosedText()).toStdString());
    return links;
  }
};

TEST_F(THyperlinkFixture, InsertLinksEveryAddressAndUndoes) {
  Load("{\\rtf1 Viz http://a.cz/x. a (www.b.cz)\\par {\\field{\\*\\fldinst HYPERLINK \"http://old.cz\"}{\\fldrslt http://new.cz}}\\par}");
  std::string before = core.SaveToString("RTF");
  THyperLink dialog(core, [&](const QString& m) { messages << m; });
  // An empty box: the message, and the addresses of the document are linked all the same.
  EXPECT_FALSE(dialog.Insert(true));
  EXPECT_EQ(messages, QStringList{QString::fromUtf8("Zadejte nějakou stránku")});
  EXPECT_EQ(Links(), (std::vector<std::string>{"http://a.cz/x=http://a.cz/x", "http://www.b.cz=www.b.cz",
                                                 "http://new.cz=http://new.cz"}));
  EXPECT_TRUE(core.Undo());
  EXPECT_EQ(core.SaveToString("RTF"), before);
  core.Cursor().GotoPosition(core.ActiveText().FirstPar(), 0, false, false);
  dialog.AddressBox()->setEditText("https://zant.example/");
  EXPECT_TRUE(dialog.Insert(true));
  std::u16string first = core.TextLines()[0];
  std::erase_if(first, [](char16_t c) { return c >= 1 && c <= 3; });  // the hyperlink's object places
  EXPECT_EQ(first.substr(0, 22), U8(" https://zant.example/"));
  EXPECT_EQ(Links().size(), 4u);
}

TEST_F(THyperlinkFixture, HistoryIsKeptAcrossARestart) {
  {
    THyperLink dialog(core, {});
    dialog.AddressBox()->setEditText("https://zant.example/stranka.html");
    dialog.Insert(false);
    dialog.AddressBox()->setEditText("https://zant.example/hledat?q=1");
    dialog.Insert(false);
  }
  THyperLink again(core, {});
  ASSERT_EQ(again.History()->count(), 1);
  EXPECT_EQ(again.History()->item(0)->text(), "https://zant.example/stranka.html");
  // Storno changes nothing.
  std::string before = core.SaveToString("RTF");
  again.reject();
  EXPECT_EQ(core.SaveToString("RTF"), before);
}

TEST_F(THyperlinkFixture, SmallDialogs) {
  Load("{\\rtf1\\ansi\\ansicpg1250 P\\u345?\\u237?li\\u353? \\u382?lu\\u357?ou\\u269?k\\u253?\\par k\\u367?\\u328?\\par}");
  // Properties of an untitled document: no name, no folder; counts of the text.
  Tfvlastnosti properties(core);
  properties.Fill();
  EXPECT_EQ(properties.Value("lNazev"), "");
  EXPECT_EQ(properties.Value("lSlova"), "3");
  EXPECT_EQ(properties.Value("lRadky"), "2");

  // Diskette: refused without a target, saved as CR LF lines into the target folder, name remembered.
  QStringList errors;
  TToolContext context;
  context.showError = [&](const QString& e) { errors << e; };
  QTemporaryDir target;
  Tdisketa diskette(core, context, QString());
  diskette.NameBox()->setEditText("dopis.txt");
  EXPECT_FALSE(diskette.Save());
  EXPECT_EQ(errors, QStringList{QString::fromUtf8("Při ukládání souboru na jednotku došlo k chybě!!!!!")});
  EXPECT_EQ(diskette.NameBox()->count(), 0);
  diskette.SetTargetFolder(target.path());
  diskette.NameBox()->setEditText("../mimo.txt");
  EXPECT_FALSE(diskette.Save());
  diskette.NameBox()->setEditText("dopis.txt");
  ASSERT_TRUE(diskette.Save());
  QFile saved(target.path() + "/dopis.txt");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD\r\nk\xF9\xF2\r\n"));
  diskette.accept();
  Tdisketa reopened(core, context, target.path());
  EXPECT_EQ(reopened.NameBox()->count(), 1);

  // About: the mail link with its subject.
  std::vector<QUrl> opened;
  context.openUrl = [&](const QUrl& url) {
    opened.push_back(url);
    return false;
  };
  Taplikace about(context, "https://zant.example", "podpora@zant.example");
  about.OpenMail();
  about.OpenWeb();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), "mailto:podpora@zant.example?subject=ZANT%20Editor%20verze%202.0.0");
  EXPECT_EQ(errors.back(), "Nepodarilo se spustit prohlizec");

  // Path to file: typed into the document and kept in the list across showings.
  TCesta path(core, context);
  path.PathBox()->setEditText("/tmp/a b.txt");
  core.Cursor().GotoPosition(core.ActiveText().FirstPar(), 0, false, false);
  path.Insert();
  EXPECT_EQ(core.TextLines()[0].substr(0, 13), u"/tmp/a b.txtP");
  TCesta again(core, context);
  EXPECT_EQ(again.PathBox()->count(), 1);
}

}  // namespace
}  // namespace zant

#include <QFontComboBox>

#include "special_open.h"

namespace zant {
namespace {

TEST_F(TCoreFixture, OpenWithParametersShowsTheOpenedDocumentInTheChosenFont) {
  Load("{\\rtf1 one\\par}");
  const std::string before = core.SaveToString("RTF");
  QString answer;
  TfOpen dialog(core, [&] {
    if (!answer.isEmpty()) core.LoadFromString("{\\rtf1 opened\\par}", true, "RTF");
    return answer;
  });
  dialog.FontBox()->setCurrentFont(QFont("Liberation Mono"));
  // A cancelled open changes nothing.
  EXPECT_FALSE(dialog.Open());
  EXPECT_EQ(core.SaveToString("RTF"), before);
  answer = "/tmp/opened.rtf";
  core.SetModified(false);
  EXPECT_TRUE(dialog.Open());
  const std::string after = core.SaveToString("RTF");
  EXPECT_NE(after.find("Liberation Mono"), std::string::npos);
  EXPECT_NE(after.find("opened"), std::string::npos);
  EXPECT_FALSE(core.Modified());
}

}  // namespace
}  // namespace zant
