// The calculator and number-words dialogs driven through their controls (offscreen).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "cislo1.h"
#include "kalkul.h"

namespace zant {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// Keeps a picture of a dialog among the test artefacts, to be looked at.
void KeepPicture(QWidget& dialog, const QString& name) {
  QDir().mkpath(ZANT_ARTEFACT_DIR);
  dialog.adjustSize();
  dialog.grab().save(QString(ZANT_ARTEFACT_DIR) + "/" + name + ".png");
}

TEST(NumberWordsDialog, TypesDigitsOnlyAndInsertsTheWords) {
  App();
  QStringList inserted;
  TfCisla dialog([&](const QString& text) { inserted << text; });
  dialog.show();
  QTest::keyClicks(dialog.Edit(), "1a2-3 ");
  EXPECT_EQ(dialog.Edit()->text(), "123");
  EXPECT_EQ(dialog.Result(), QString::fromUtf8("jednostodvacettři"));
  QTest::keyClick(dialog.Edit(), Qt::Key_Backspace);
  EXPECT_EQ(dialog.Result(), QString::fromUtf8("dvanáct"));
  dialog.Insert();
  EXPECT_EQ(inserted, QStringList{QString::fromUtf8("dvanáct")});
  // A sixth digit wipes the input; "Vložit" with no words inserts nothing.
  dialog.Edit()->setText("99999");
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
  for (const char* key : {"2", "+", "3", "*", "4", "="}) {
    QPushButton* button = dialog.Button(QString::fromUtf8(key));
    ASSERT_NE(button, nullptr) << key;
    button->click();
  }
  EXPECT_EQ(dialog.DisplayText(), "14");
  dialog.ExpressionEdit()->setText("(1+2");
  dialog.Button(QString::fromUtf8("Výpočet"))->click();
  EXPECT_EQ(messages, (QStringList{"Chyba \")\"", "Nespravny aritmeticky vyraz"}));
  EXPECT_EQ(dialog.DisplayText(), "14");
  KeepPicture(dialog, "kalkul");
}

}  // namespace
}  // namespace zant
