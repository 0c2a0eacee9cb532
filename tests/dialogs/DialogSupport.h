// Shared pieces of the dialog tests: an editor core loaded from RTF, paragraph attributes read back, and
// pictures of the dialogs kept among the test artefacts.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QString>
#include <QTest>
#include <functional>
#include <string>

#include "QtTestApp.h"
#include "WPAttrInterfaces.h"
#include "WPDialogHook.h"
#include "WPEditorCore.h"
#include "WPFakePlatform.h"
#include "WPParagraph.h"
#include "WPValueEdit.h"

namespace zant::test {

struct TDialogFixture : ::testing::Test {
  TWPFakePlatform platform;
  TWPEditorCore core{platform};
  void SetUp() override {
    testing::TestApp();
    core.Updates().SetSynchronous(true);
  }
  void TearDown() override { SetDialogHook({}); }
  void Load(const std::string& rtf) {
    ASSERT_TRUE(core.LoadFromString(rtf, true, "RTF"));
    core.Cursor().GotoPosition(core.ActiveText().FirstPar(), 0, false, false);
    core.SetModified(false);
  }
  TParagraph* Par(int index) {
    TParagraph* p = core.ActiveText().FirstPar();
    for (int i = 0; i < index && p != nullptr; ++i) p = p->NextPar();
    return p;
  }
  // The paragraph's own attribute, -99999 when not set.
  int Own(int index, int code) {
    int value = 0;
    return Par(index)->HasAttr(code, value) ? value : -99999;
  }
  void SelectParagraphs(int first, int last) {
    TParagraph* a = Par(first);
    TParagraph* b = Par(last);
    core.Cursor().SetSelection(a, 0, b->CharCount(), b);
  }
};

// Opens a dialog through its execute function, the hook filling it as the dialog type; answers whether the
// dialog was confirmed.
template <class TDialog, class TExecute>
bool RunAs(const std::function<void(TDialog&)>& fill, TExecute execute) {
  SetDialogHook([&](QDialog& dialog) {
    fill(static_cast<TDialog&>(dialog));
    return dialog.result() == QDialog::Accepted;
  });
  return execute();
}

// Types the text into an emptied value field.
inline void Type(TWPValueEdit* field, const QString& text) {
  field->clear();
  QTest::keyClicks(field, text);
}

// Keeps a picture of the dialog at its natural size, to be looked at; a run at another scale factor names
// its pictures with ZANT_PICTURE_SUFFIX.
inline void KeepPicture(QWidget& dialog, const QString& name) {
  QDir().mkpath(ZANT_ARTEFACT_DIR);
  dialog.adjustSize();
  const QString suffix = qEnvironmentVariable("ZANT_PICTURE_SUFFIX");
  dialog.grab().save(QString(ZANT_ARTEFACT_DIR) + "/" + name + suffix + ".png");
}

}  // namespace zant::test
