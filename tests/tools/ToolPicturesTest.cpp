// Pictures of every tool dialog, kept among the test artefacts to be looked at (this test also runs at a
// 150 % scale factor); each picture must show the whole dialog at its preferred size, nothing cut off.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLayout>

#include <gtest/gtest.h>

#include "FormatyCasu.h"
#include "JvSpellCheckerForm.h"
#include "MaleDialogy.h"
#include "OtevritNet.h"
#include "PoceZnaku.h"
#include "QtTestApp.h"
#include "Radek.h"
#include "ToolEditor.h"
#include "Unit2.h"
#include "WPEditorCore.h"
#include "WPFakePlatform.h"
#include "WPSpellHunspell.h"
#include "cislo1.h"
#include "hyperText.h"
#include "kalkul.h"
#include "najit_special.h"
#include "schranka.h"
#include "special_open.h"
#include "zoom.h"

namespace zant {
namespace {

struct TNoEditor : IToolEditor {
  std::u16string PlainText() override { return u"Příliš žluťoučký kůň\r\n"; }
  int TextLines() override { return 1; }
  int SelectionLength() override { return 0; }
  void InsertText(const std::u16string&) override {}
  void ReplaceSelection(const std::u16string&) override {}
};

void Keep(QDialog& dialog, const char* name) {
  SCOPED_TRACE(name);
  dialog.adjustSize();
  // Laid out by layouts: the dialog is at least as large as its layout asks, so nothing is cut off.
  if (dialog.layout() != nullptr) {
    EXPECT_GE(dialog.width(), dialog.layout()->minimumSize().width());
    EXPECT_GE(dialog.height(), dialog.layout()->minimumSize().height());
  }
  QDir().mkpath(ZANT_ARTEFACT_DIR);
  const QString suffix = qEnvironmentVariable("ZANT_PICTURE_SUFFIX");
  EXPECT_TRUE(dialog.grab().save(QString(ZANT_ARTEFACT_DIR) + "/tool-" + name + suffix + ".png"));
}

TEST(ToolPictures, EveryToolDialog) {
  testing::TestApp();
  TWPFakePlatform platform;
  TWPEditorCore core(platform);
  core.Updates().SetSynchronous(true);
  TNoEditor editor;
  TToolContext context;
  TWPHunspellChecker checker;
  auto message = [](const QString&) {};
  { Tkalku d(message); Keep(d, "kalkul"); }
  { TfCisla d({}); Keep(d, "cislo1"); }
  { TZnaky d(editor); Keep(d, "PoceZnaku"); }
  { Tobsah d(QApplication::clipboard()); Keep(d, "schranka"); }
  { TDatumCas d(editor, message); Keep(d, "FormatyCasu"); }
  { TJdiRadek d(core); Keep(d, "Radek"); }
  { Tfhledat d(core); Keep(d, "najit_special"); }
  { TfOpen d(core, {}); Keep(d, "special_open"); }
  { Tflupa d(core); Keep(d, "zoom"); }
  { Tkonec d(core); Keep(d, "konec"); }
  { THyperLink d(core, message); Keep(d, "hyperText"); }
  { Tfvlozit d({}); Keep(d, "vlozit"); }
  { TTextSouboru d(core, context); Keep(d, "TextSouboru"); }
  { Tdisketa d(core, context, QString()); Keep(d, "disketa"); }
  { TCesta d(core, context); Keep(d, "Cesta"); }
  { Tfstranka d(core); Keep(d, "stranka"); }
  { Tfvlastnosti d(core); Keep(d, "vlastnosti"); }
  { Taplikace d(context, "https://zant-editor.example", "podpora@zant-editor.example"); Keep(d, "aplikace"); }
  { Tfnovinky d; Keep(d, "novinky"); }
  { TOtevritNet d({}, "https://zant-editor.example/"); Keep(d, "OtevritNet"); }
  { TfrmSpellChecker d(checker, message); Keep(d, "JvSpellCheckerForm"); }
}

}  // namespace
}  // namespace zant
