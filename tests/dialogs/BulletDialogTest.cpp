// The bullets and numbering dialog: tiles per page, the cursor paragraph's tile, the attributes each kind of
// tile sets, a new bullet through the symbol dialog and a new numbering through the style editor.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

#include "DialogSupport.h"
#include "WPAttrCodes.h"
#include "WPBulletDlg.h"
#include "WPNumberStyles.h"
#include "WPRTFProps.h"
#include "WPSymbolDlg.h"

namespace zant {
namespace {

// Checks the bullet dialog from its tile lists to the attributes a chosen tile writes, first on
// TWPBulletLogic alone and then through the dialog. Styles are put into the document's collection
// beforehand, and their ids link a tile, the Selected value and the NumberStyle attribute. Run
// installs one hook for all dialogs opened during the call, because adding or editing a style
// opens a further dialog inside the first. kUnset equals the number Own gives for a missing
// attribute.
constexpr int kUnset = -99999;

struct BulletDialog : test::TDialogFixture {
  TWPRTFNumberStyleCollection& Styles() { return core.Document().Props()->NumberStyles(); }
  // Takes group before level, while FindOrAddNumberStyle wants level before group, so the two are
  // swapped in the call. A bullet gets the Symbol font and no text after it; a numbering gets no
  // font and a full stop. The 360 is the indent that the expected changes below show.
  int AddStyle(TWPNumberStyle mode, const char* before, int group, int level) {
    return Styles().FindOrAddNumberStyle(mode, before, level, group, false, 0, 360, mode == wp_bullet ? "Symbol" : "",
                                         mode == wp_bullet ? "" : ".");
  }
  bool Run(const std::function<bool(QDialog&)>& answer) {
    SetDialogHook(answer);
    return ExecuteBulletDialog(core);
  }
};

TEST_F(BulletDialog, TilesAndTheAttributesTheySet) {
  Load("{\\rtf1 a\\par b\\par}");
  const int bullet = AddStyle(wp_bullet, "o", 0, 0);
  const int numbers = AddStyle(wp_1, "", 0, 0);
  int outline[3] = {};
  // Three levels of one group, 1, make up the outline; the styles above use group 0 and level 0.
  // The array starts at 0, so outline[1] is level 2.
  for (int level = 1; level <= 3; ++level) outline[level - 1] = AddStyle(wp_1, "", 1, level);
  TWPBulletLogic logic;
  logic.Load(core);
  EXPECT_EQ(logic.Tiles(wbpBullets).front().StyleId, 0);  // "none" first
  EXPECT_TRUE(logic.HasOutline());
  const auto& levels = logic.Tiles(wbpOutline);
  EXPECT_TRUE(std::any_of(levels.begin(), levels.end(),
                          [&](const TWPBulletTile& t) { return t.StyleId == outline[1] && t.Level == 2; }));
  // The first tile is left out of the order check; the others must not fall in level.
  EXPECT_TRUE(std::is_sorted(levels.begin() + 1, levels.end(), [](auto& a, auto& b) { return a.Level < b.Level; }));
  // Choosing "none" writes explicit zeros, and a plain bullet or numbering carries no value for
  // the level. The left indent grows with the outline level, 2 * 360 = 720 for level 2, while the
  // first line hangs back by 360 in each numbered case.
  struct Case {
    const char* name;
    int style;
    TWPParChanges expected;
  } cases[] = {
      {"none", 0, {{WPAT_NumberStyle, 0}, {WPAT_NumberLevel, 0}}},
      {"bullet",
       bullet,
       {{WPAT_NumberStyle, bullet},
        {WPAT_NumberLevel, std::nullopt},
        {WPAT_IndentLeft, 360},
        {WPAT_IndentFirst, -360}}},
      {"numbers",
       numbers,
       {{WPAT_NumberStyle, numbers},
        {WPAT_NumberLevel, std::nullopt},
        {WPAT_IndentLeft, 360},
        {WPAT_IndentFirst, -360}}},
      {"outline level 2",
       outline[1],
       {{WPAT_NumberStyle, outline[1]}, {WPAT_NumberLevel, 2}, {WPAT_IndentLeft, 720}, {WPAT_IndentFirst, -360}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logic.Selected = c.style;
    EXPECT_EQ(logic.Changes(), c.expected);
  }
  // Through the dialog: the numbering tile on the selected paragraphs.
  SelectParagraphs(0, 1);
  EXPECT_TRUE(Run([&](QDialog& dialog) {
    auto& d = static_cast<TWPBulletDlg&>(dialog);
    EXPECT_EQ(d.Pages->count(), 3);
    EXPECT_EQ(d.Pages->tabText(1), QString::fromUtf8("Číslené"));
    d.Pages->setCurrentIndex(1);
    d.Tile(wbpNumbered, numbers)->click();
    // Choosing a tile on one page has to release the "none" tile on another, as the pages share
    // one choice.
    EXPECT_FALSE(d.Tile(wbpBullets, 0)->isChecked());
    test::KeepPicture(d, "BulletDialog");
    d.btnOk->click();
    return true;
  }));
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Own(i, WPAT_NumberStyle), numbers);
    EXPECT_EQ(Own(i, WPAT_IndentLeft), 360);
    EXPECT_EQ(Own(i, WPAT_IndentFirst), -360);
  }
  // Opening again shows the paragraph's tile on its page; clicking it off chooses "none".
  EXPECT_TRUE(Run([&](QDialog& dialog) {
    auto& d = static_cast<TWPBulletDlg&>(dialog);
    EXPECT_EQ(d.Pages->currentIndex(), wbpNumbered);
    EXPECT_TRUE(d.Tile(wbpNumbered, numbers)->isChecked());
    d.Tile(wbpNumbered, numbers)->click();
    EXPECT_TRUE(d.Tile(wbpBullets, 0)->isChecked());
    d.btnOk->click();
    return true;
  }));
  // Zero and not kUnset: "none" is stored as a value on the paragraph.
  EXPECT_EQ(Own(0, WPAT_NumberStyle), 0);
  EXPECT_EQ(Own(0, WPAT_NumberLevel), 0);
}

TEST_F(BulletDialog, NewBulletAndNumberingAndStorno) {
  Load("{\\rtf1 a\\par}");
  EXPECT_TRUE(Run([&](QDialog& dialog) {
    // The hook runs again for the symbol dialog and the style editor, so their types are tested
    // first; only what remains may be cast to TWPBulletDlg. Returning true accepts the inner
    // dialog without a click on its button.
    if (auto* symbol = dynamic_cast<TWPSymbolDlg*>(&dialog)) {
      EXPECT_EQ(symbol->FontList->currentText(), "Wingdings");
      symbol->SelectCharacter(U'v');
      return true;
    }
    if (auto* editor = dynamic_cast<TWPNumberStyleDlg*>(&dialog)) {
      EXPECT_EQ(editor->TextAfter->text(), ".)");
      editor->TypeList->setCurrentIndex(6);  // A B C
      return true;
    }
    auto& d = static_cast<TWPBulletDlg&>(dialog);
    d.AddBullet();
    d.AddNumbering();
    d.btnOk->click();
    return true;
  }));
  int id = 0;
  // The numbering was added after the bullet, so its style is the one the paragraph ends up with.
  ASSERT_TRUE(Par(0)->HasAttr(WPAT_NumberStyle, id));
  TWPRTFNumberingStyle* numbering = Styles().NumberStyleById(id);
  ASSERT_NE(numbering, nullptr);
  EXPECT_EQ(numbering->Style(), wp_lg_a);
  EXPECT_EQ(numbering->TextA(), ".)");
  const int bullet = Styles().FindOrAddNumberStyle(wp_bullet, "v", 0, 0, false, 0, 360, "Wingdings", "");
  EXPECT_EQ(Styles().NumberStyleById(bullet)->Font(), "Wingdings");
  // "Editovat" changes the style through the editor.
  EXPECT_TRUE(Run([&](QDialog& dialog) {
    if (auto* editor = dynamic_cast<TWPNumberStyleDlg*>(&dialog)) {
      EXPECT_EQ(editor->TypeList->currentIndex(), 6);
      EXPECT_FALSE(editor->Legal->isEnabled());  // ungrouped
      editor->SizeList->setCurrentText("15");
      editor->TextBefore->setText("(");
      editor->TextAfter->setText(")");
      test::KeepPicture(*editor, "NumberStyleEditor");
      return true;
    }
    auto& d = static_cast<TWPBulletDlg&>(dialog);
    d.EditStyle(id);
    d.btnOk->click();
    return true;
  }));
  // The pointer fetched before the edit shows the new values, so the editor changes the existing
  // style object and the id stays the same. Size 15 also reaches the text style as 1500, in
  // hundredths of a point.
  EXPECT_EQ(numbering->Size(), 15);
  EXPECT_EQ(numbering->TextStyle().GetAttr(WPAT_CharFontSize, 0), 1500);
  EXPECT_EQ(numbering->TextB(), "(");
  EXPECT_EQ(numbering->TextA(), ")");
  // Storno leaves the paragraph alone.
  EXPECT_FALSE(Run([&](QDialog& dialog) {
    auto& d = static_cast<TWPBulletDlg&>(dialog);
    d.Tile(wbpBullets, 0)->click();
    d.btnCancel->click();
    return false;
  }));
  // The "none" tile was clicked before Cancel, so a written choice would show here as 0.
  EXPECT_EQ(Own(0, WPAT_NumberStyle), id);
}

}  // namespace
}  // namespace zant
