// The border and shading dialog: borders read into check states, the style rules, and the attributes set
// for sides, width, distance, colours and shading; "Aktualizovat" and Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "DialogSupport.h"
#include "WPAttrCodes.h"
#include "WPParagraphBorderDlg.h"
#include "WPValueEdit.h"

namespace zant {
namespace {

// Drives the border dialog, and the logic behind it, against an editor core loaded from a small
// RTF text, then compares the attributes left on the paragraphs. Run opens the dialog through
// RunAs, whose hook plays the user by setting fields and clicking a button, and answers whether
// the dialog was confirmed. Own then reads an attribute back. It answers -99999 for one the
// paragraph lacks, so kUnset has to stay equal to that number.
constexpr int kUnset = -99999;
using test::Type;

struct BorderDialog : test::TDialogFixture {
  bool Run(const std::function<void(TWPParagraphBorderDlg&)>& fill) {
    return test::RunAs<TWPParagraphBorderDlg>(fill, [&] { return ExecuteBorderDialog(core); });
  }
};

TEST_F(BorderDialog, ReadsTheCursorParagraphsBorders) {
  Load("{\\rtf1 a\\par}");
  TWPParagraphBorderLogic logic;
  logic.Load(core);
  EXPECT_EQ(logic.Values, TWPBorderValues{});  // all grey and undefined
  TParagraph* p = Par(0);
  // The side bits run left 1, top 2, right 4, bottom 8, so 1 | 8 reads back as on, off, off, on in
  // Sides.
  p->SetAttr(WPAT_BorderFlags, 1 | 8);
  p->SetAttr(WPAT_BorderType, kBorderTypeDouble);
  for (int code : {WPAT_BorderWidthL, WPAT_BorderWidthT, WPAT_BorderWidthR, WPAT_BorderWidthB}) p->SetAttr(code, 40);
  p->SetAttr(WPAT_PaddingAll, 100);
  p->SetAttr(WPAT_BGColor, 3);
  p->SetAttr(WPAT_ShadingValue, 50);
  logic.Load(core);
  const TWPBorderValues& v = logic.Values;
  EXPECT_EQ(v.Sides, (std::array<int, 4>{wcsOn, wcsOff, wcsOff, wcsOn}));
  EXPECT_EQ(v.Double, wcsOn);
  EXPECT_EQ(v.Dotted, wcsOff);
  EXPECT_EQ(v.Width, 40);
  EXPECT_EQ(v.Distance, 100);
  EXPECT_EQ(v.Shading, 3);
  EXPECT_EQ(v.ShadingPercent, 50);
  // Dotted limits a 3-point width to one point and clears double.
  logic.Values.Width = 60;
  logic.SetDotted(true);
  EXPECT_EQ(logic.Values.Width, 20);
  EXPECT_EQ(logic.Values.Double, wcsOff);
}

TEST_F(BorderDialog, AppliesSidesWidthDistanceColoursAndShading) {
  Load("{\\rtf1 a\\par b\\par}");
  EXPECT_TRUE(Run([](TWPParagraphBorderDlg& d) {
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Ohraničení a stínování"));
    d.btnAllSides->click();
    d.Sides[wbsRight]->setCheckState(Qt::Unchecked);
    Type(d.BorderWidth, "1,5");
    Type(d.Distance, "4");
    d.DoubleStyle->setCheckState(Qt::Checked);
    // setCheckState does not emit clicked, so the signal of a real click is sent by hand; the same
    // goes for activated after setCurrentIndex below.
    emit d.DoubleStyle->clicked(true);
    d.ChooseColor(-1, 2);
    d.ChooseColor(wbsTop, 6);
    d.Shading->setCurrentIndex(4);
    emit d.Shading->activated(4);
    Type(d.ShadingPercent, "30");
    test::KeepPicture(d, "BorderDialog");
    d.btnOk->click();
  }));
  // Points become twips at 20 to the point: 1,5 gives 30 and 4 gives 80. The distance is written
  // per side and PaddingAll stays absent. Left and top differ in colour, 2 against 6, so the sides
  // carry their own and no common BorderColor is set.
  struct Case {
    int code, value;
  } cases[] = {
      {WPAT_BorderFlags, 1 | 2 | 8},
      {WPAT_BorderWidth, 30},
      {WPAT_BorderType, kBorderTypeDouble},
      {WPAT_PaddingLeft, 80},
      {WPAT_PaddingBottom, 80},
      {WPAT_PaddingAll, kUnset},
      {WPAT_BorderColorL, 2},
      {WPAT_BorderColorT, 6},
      {WPAT_BorderColor, kUnset},
      {WPAT_BGColor, 4},
      {WPAT_FGColor, 4},
      {WPAT_ShadingValue, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Own(0, c.code), c.value);
  }
  // The cursor stands in the first paragraph, so the second must not change.
  EXPECT_EQ(Own(1, WPAT_BorderFlags), kUnset);
}

TEST_F(BorderDialog, EqualColoursBecomeOneAndShadingZeroRemoves) {
  Load("{\\rtf1 a\\par}");
  Par(0)->SetAttr(WPAT_BGColor, 3);
  Par(0)->SetAttr(WPAT_FGColor, 3);
  Par(0)->SetAttr(WPAT_ShadingValue, 40);
  EXPECT_TRUE(Run([](TWPParagraphBorderDlg& d) {
    d.ChooseColor(-1, 5);
    d.Shading->setCurrentIndex(0);
    emit d.Shading->activated(0);
    d.btnOk->click();
  }));
  // One colour for all sides is stored as the common BorderColor alone, with no colour on the left
  // side.
  EXPECT_EQ(Own(0, WPAT_BorderColor), 5);
  EXPECT_EQ(Own(0, WPAT_BorderColorL), kUnset);
  EXPECT_EQ(Own(0, WPAT_BGColor), kUnset);
  EXPECT_EQ(Own(0, WPAT_FGColor), kUnset);
  EXPECT_EQ(Own(0, WPAT_ShadingValue), kUnset);
}

TEST_F(BorderDialog, UpdateAppliesAndCancelKeepsIt) {
  Load("{\\rtf1 a\\par}");
  EXPECT_FALSE(Run([&](TWPParagraphBorderDlg& d) {
    d.Sides[wbsTop]->setCheckState(Qt::Checked);
    d.btnUpdate->click();
    EXPECT_EQ(Own(0, WPAT_BorderFlags), 2);
    d.Sides[wbsLeft]->setCheckState(Qt::Checked);
    d.btnCancel->click();
  }));
  // Still 2, the top bit written by the update: the left side checked afterwards would have made
  // it 3, but Cancel drops it.
  EXPECT_EQ(Own(0, WPAT_BorderFlags), 2);
  EXPECT_TRUE(core.Modified());
  Load("{\\rtf1 a\\par}");
  EXPECT_FALSE(Run([](TWPParagraphBorderDlg& d) {
    d.btnAllSides->click();
    d.btnCancel->click();
  }));
  EXPECT_EQ(Own(0, WPAT_BorderFlags), kUnset);
  EXPECT_FALSE(core.Modified());
}

}  // namespace
}  // namespace zant
