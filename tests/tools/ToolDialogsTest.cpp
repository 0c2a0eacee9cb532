// The calculator and number-words dialogs driven through their controls (offscreen).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "QtTestApp.h"

#include <QListWidget>

#include "FormatyCasu.h"
#include "PoceZnaku.h"
#include "ToolEditor.h"
#include "cislo1.h"
#include "schranka.h"

#include <QClipboard>
#include <QMimeData>
#include <QImage>
#include "kalkul.h"

namespace zant {
namespace {

// Drives the dialogs with clicks, keystrokes and direct calls, then checks what they show and what
// they hand back. Dialogs that work on an editor get a TFakeEditor, whose text and counts the test
// sets and whose vectors record what was inserted; others get lambdas that collect strings. App
// runs first in each test because widgets need the application object. KeepPicture saves an image
// of a dialog and asserts nothing.
QApplication& App() { return testing::TestApp(); }

// Keeps a picture of a dialog among the test artefacts, to be looked at.
void KeepPicture(QWidget& dialog, const QString& name) {
  QDir().mkpath(ZANT_ARTEFACT_DIR);
  dialog.adjustSize();
  dialog.grab().save(QString(ZANT_ARTEFACT_DIR) + "/" + name + ".png");
}

// The editor as the tools see it: a text, a line count, a selection, and a record of insertions.
struct TFakeEditor : IToolEditor {
  std::u16string text;
  int lines = 1, selected = 0;
  std::vector<std::u16string> inserted, replaced;
  std::u16string PlainText() override { return text; }
  int TextLines() override { return lines; }
  int SelectionLength() override { return selected; }
  // Insertions and replacements are recorded apart and leave the text unchanged, so a test can
  // tell which of the two a dialog used.
  void InsertText(const std::u16string& t) override { inserted.push_back(t); }
  void ReplaceSelection(const std::u16string& t) override { replaced.push_back(t); }
};

TEST(CharacterCountDialog, RecountsOnEveryShowing) {
  App();
  TFakeEditor editor;
  editor.text = u"ab\r\nc\r\n";
  editor.lines = 2;
  TZnaky dialog(editor);
  dialog.show();
  // Both characters of a line end count: 2 + 2 + 1 + 2 = 7.
  EXPECT_EQ(dialog.Value("lZnaky"), "7");
  EXPECT_EQ(dialog.Value("lSlova"), "2");
  EXPECT_EQ(dialog.Value("lRadky"), "2");
  dialog.hide();
  editor.text = u"a - b jedno-dvě pod_čára č\r\n";
  editor.selected = 3;
  dialog.show();
  // The lone hyphen is a word too: a, -, b, jedno-dvě, pod_čára and č make six, with five blanks
  // between them.
  EXPECT_EQ(dialog.Value("lSlova"), "6");
  EXPECT_EQ(dialog.Value("lMezery"), "5");
  EXPECT_EQ(dialog.Value("lOznaceno"), "3");
  KeepPicture(dialog, "PoceZnaku");
}

TEST(DateTimeDialog, FillsForNowInsertsAndWarns) {
  App();
  TFakeEditor editor;
  QStringList warnings;
  TDateTimeValue moment{2026, 3, 5, 14, 7, 9, 4};
  // The clock lambda captures the moment by reference, so a later change to it reaches the dialog
  // when it next asks for the time.
  TDatumCas dialog(editor, [&](const QString& w) { warnings << w; }, [&] { return moment; });
  // No row has been chosen yet, so this must warn and leave the editor alone.
  dialog.Insert();
  EXPECT_EQ(warnings, QStringList{QString::fromUtf8("Vyberte prosím formát. Tato funkce jinak nemá smysl ")});
  EXPECT_TRUE(editor.inserted.empty());
  // Shown an hour later: the list is of the new moment.
  moment.hour = 15;
  dialog.show();
  ASSERT_EQ(dialog.List()->count(), 13);
  // Row 8 is the picture "yyyy-mm-dd h:n:s a/p". Hour 15 becomes 3 with "p", and the single
  // letters h, n and s give 3:7:9 without leading zeros.
  dialog.List()->setCurrentRow(8);
  EXPECT_EQ(dialog.Preview(), "2026-03-05 3:7:9 p");
  dialog.Insert();
  ASSERT_EQ(editor.inserted.size(), 1u);
  EXPECT_EQ(editor.inserted[0], u"2026-03-05 3:7:9 p");
  dialog.show();
  dialog.ReplaceWithItem(0);
  ASSERT_EQ(editor.replaced.size(), 1u);
  EXPECT_EQ(editor.replaced[0], u"2026-03-05");
  dialog.show();
  KeepPicture(dialog, "FormatyCasu");
}

TEST(ClipboardViewer, FollowsTheClipboardLive) {
  App();
  QClipboard* clipboard = QApplication::clipboard();
  // The clipboard is shared by the whole process, so it is emptied first in case an earlier test
  // left something there.
  clipboard->clear();
  Tobsah dialog(clipboard);
  dialog.show();
  EXPECT_EQ(dialog.ShownText(), "Clipboard is empty");
  clipboard->setText(QString::fromUtf8("<b>Příliš</b> žluťoučký"));
  // The tags must appear as plain characters, not be rendered as bold text.
  EXPECT_EQ(dialog.ShownText(), QString::fromUtf8("<b>Příliš</b> žluťoučký"));
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::red);
  clipboard->setImage(image);
  EXPECT_TRUE(dialog.ShowsPicture());
  auto* unknown = new QMimeData;
  unknown->setData("application/x-something", "bytes");
  clipboard->setMimeData(unknown);
  EXPECT_EQ(dialog.ShownText(), "Cannot display. Data in Clipboard is in an unknown format.");
  clipboard->clear();
}

TEST(NumberWordsDialog, TypesDigitsOnlyAndInsertsTheWords) {
  App();
  QStringList inserted;
  TfCisla dialog([&](const QString& text) { inserted << text; });
  dialog.show();
  // The letter, the hyphen and the blank are dropped on the way in, which leaves 123.
  QTest::keyClicks(dialog.Edit(), "1a2-3 ");
  EXPECT_EQ(dialog.Edit()->text(), "123");
  EXPECT_EQ(dialog.Result(), QString::fromUtf8("jednostodvacettři"));
  QTest::keyClick(dialog.Edit(), Qt::Key_Backspace);
  EXPECT_EQ(dialog.Result(), QString::fromUtf8("dvanáct"));
  dialog.Insert();
  EXPECT_EQ(inserted, QStringList{QString::fromUtf8("dvanáct")});
  // A sixth digit wipes the input; "Vložit" with no words inserts nothing.
  dialog.Edit()->setText("99999");
  // This key would make 999999, beyond the 99 999 that still has words.
  QTest::keyClicks(dialog.Edit(), "9");
  EXPECT_EQ(dialog.Edit()->text(), "");
  EXPECT_EQ(dialog.Result(), "");
  dialog.Insert();
  EXPECT_EQ(inserted.size(), 1);
  dialog.Edit()->setText("21000");
  QTest::keyClick(dialog.Edit(), Qt::Key_End);
  KeepPicture(dialog, "cislo1");
}

TEST(CalculatorDialog, KeysAndExpressionShareTheDisplay) {
  App();
  QStringList messages;
  Tkalku dialog([&](const QString& m) { messages << m; });
  dialog.show();
  // The result shows operator precedence: 2 + 3 * 4 gives 14, while working strictly from left to
  // right would give 20.
  for (const char* key : {"2", "+", "3", "*", "4", "="}) {
    QPushButton* button = dialog.Button(QString::fromUtf8(key));
    ASSERT_NE(button, nullptr) << key;
    button->click();
  }
  EXPECT_EQ(dialog.DisplayText(), "14");
  dialog.ExpressionEdit()->setText("(1+2");
  dialog.Button(QString::fromUtf8("Výpočet"))->click();
  // The unclosed bracket yields two messages in this order, and the display keeps the earlier 14.
  EXPECT_EQ(messages, (QStringList{"Chyba \")\"", "Nespravny aritmeticky vyraz"}));
  EXPECT_EQ(dialog.DisplayText(), "14");
  KeepPicture(dialog, "kalkul");
}

}  // namespace
}  // namespace zant
