// The symbol dialog: the starting font, the grid of a block, a double click inserting the character in its
// font and keeping the dialog open, Cancel taking the insertion back, OK, recent symbols, the typing font.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "DialogSupport.h"
#include "WPAttrCodes.h"
#include "WPSymbolDlg.h"

namespace zant {
namespace {

constexpr const char* kDoc = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0 ab\\par}";

struct SymbolDialog : test::TDialogFixture {
  void SetUp() override {
    TDialogFixture::SetUp();
    TWPSymbolLogic::ForgetRecent();
    Load(kDoc);
    core.Cursor().GotoPosition(Par(0), 1, false, false);
  }
  std::u16string Text() { return std::u16string(Par(0)->Text()); }
  std::string FontAt(int index) {
    TWPRTFProps* props = core.Document().Props();
    const CharAttrRecord record = props->AttrCache().GetCharAttr(Par(0)->CharAttr(index) & kCharAttrIndexMask);
    return record.Has(WPAT_CharFont) ? props->FontName(record.Value(WPAT_CharFont)) : std::string();
  }
  bool Run(const std::function<void(TWPSymbolDlg&)>& fill) {
    return test::RunAs<TWPSymbolDlg>(fill, [&] { return ExecuteSymbolDialog(core); });
  }
};

// An installed font other than the document's.
QString OtherFont(TWPSymbolDlg& d) {
  for (int i = 0; i < d.FontList->count(); ++i)
    if (d.FontList->itemText(i) != "Arial") return d.FontList->itemText(i);
  return {};
}

// The grid cell of a character of the first block (characters 32 to 255).
std::pair<int, int> Cell(char32_t c) { return {int(c - 32) / kSymbolColumns, int(c - 32) % kSymbolColumns}; }

TEST_F(SymbolDialog, DoubleClickInsertsAndCancelTakesItBack) {
  QString chosen;
  EXPECT_FALSE(Run([&](TWPSymbolDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Symbol");
    EXPECT_EQ(d.FontList->currentText(), "Arial");
    EXPECT_EQ(d.Grid->columnCount(), kSymbolColumns);
    EXPECT_EQ(d.Grid->rowCount(), 7);
    const auto [row, column] = Cell(U'\u00A9');
    EXPECT_EQ(d.CharacterAt(row, column), U'\u00A9');
    chosen = OtherFont(d);
    d.FontList->setCurrentText(chosen);
    emit d.Grid->cellDoubleClicked(row, column);
    EXPECT_TRUE(d.isVisible());  // stays open
    EXPECT_EQ(Text(), u"a\u00A9b");
    EXPECT_EQ(FontAt(1), chosen.toStdString());
    EXPECT_EQ(d.Code->text(), "169");
    test::KeepPicture(d, "SymbolDialog");
    d.btnCancel->click();
  }));
  EXPECT_EQ(Text(), u"ab");
}

TEST_F(SymbolDialog, OkInsertsAndTypingKeepsThePreviousFont) {
  std::string chosen;
  EXPECT_TRUE(Run([&](TWPSymbolDlg& d) {
    chosen = OtherFont(d).toStdString();
    d.FontList->setCurrentText(QString::fromStdString(chosen));
    d.SelectCharacter(U'\u00B6');
    d.btnOk->click();
  }));
  EXPECT_EQ(Text(), u"a\u00B6b");
  EXPECT_EQ(FontAt(1), chosen);
  core.InsertText(u"x");
  EXPECT_EQ(Text(), u"a\u00B6xb");
  EXPECT_EQ(FontAt(2), "Arial");
  ASSERT_EQ(TWPSymbolLogic::Recent().size(), 1u);
  EXPECT_EQ(TWPSymbolLogic::Recent()[0], (TWPSymbol{chosen, U'\u00B6'}));
  // A symbol outside the first block comes with its own block; the recent list offers the last ones.
  EXPECT_TRUE(Run([&](TWPSymbolDlg& d) {
    EXPECT_EQ(d.RecentList->item(0, 0)->text(), QString::fromUtf8("¶"));
    d.SelectCharacter(U'\u2192');
    EXPECT_EQ(d.BlockList->currentText(), "Arrows");
    d.btnOk->click();
  }));
  EXPECT_EQ(Text(), u"a\u00B6x\u2192b");
}

TEST_F(SymbolDialog, UnboundReturnsTheChoiceWithoutInserting) {
  std::string font = "Courier New";
  char32_t character = U'1';
  SetDialogHook([](QDialog& dialog) {
    auto& d = static_cast<TWPSymbolDlg&>(dialog);
    EXPECT_EQ(d.FontList->currentText(), "Courier New");
    d.SelectCharacter(U'\u00A7');
    d.btnOk->click();
    return true;
  });
  EXPECT_TRUE(ChooseSymbol(font, character));
  EXPECT_EQ(character, U'\u00A7');
  EXPECT_EQ(font, "Courier New");
  EXPECT_EQ(Text(), u"ab");
}

}  // namespace
}  // namespace zant
