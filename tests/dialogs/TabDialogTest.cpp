// The tab dialog: the common stops of the selection, the 4-twip insert rule, stops inserted in centimetres
// with kind and fill, removed, the default width, and Storno.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "DialogSupport.h"
#include "WPTabDlg.h"
#include "WPValueEdit.h"

namespace zant {
namespace {

struct TabDialog : test::TDialogFixture {
  std::vector<TWPTabEntry> Tabs(int paragraph) {
    std::vector<TWPTabEntry> result;
    for (uint32_t t : Par(paragraph)->TabSlots())
      result.push_back({TabPosition(t), int(t & 7u), int((t >> 3) & 7u), int((t >> 6) & 0xFFu)});
    return result;
  }
  bool Run(const std::function<void(TWPTabDlg&)>& fill) {
    return test::RunAs<TWPTabDlg>(fill, [&] { return ExecuteTabDialog(core); });
  }
};

TEST_F(TabDialog, ListsTheStopsCommonToTheSelection) {
  Load("{\\rtf1 \\tx1701\\tqr\\tldot\\tx3402 a\\par\\pard\\tx1701 b\\par}");
  TWPTabLogic logic;
  logic.Load(core);
  EXPECT_EQ(logic.Tabs, (std::vector<TWPTabEntry>{{1701, 0, 0, 0}, {3402, 1, 1, 0}}));
  EXPECT_EQ(TWPTabLogic::EntryText(logic.Tabs[1], TWPValueUnit::Cm), "R     6,00 cm");
  SelectParagraphs(0, 1);
  logic.Load(core);
  EXPECT_EQ(logic.Tabs, (std::vector<TWPTabEntry>{{1701, 0, 0, 0}}));
}

TEST_F(TabDialog, InsertNeedsFourTwipsFromEveryStop) {
  Load("{\\rtf1 \\tx1701 a\\par}");
  TWPTabLogic logic;
  logic.Load(core);
  struct Case {
    const char* name;
    std::optional<int> position;
    bool allowed;
  } cases[] = {
      {"empty", std::nullopt, false}, {"zero", 0, false},      {"3 twips after", 1704, false},
      {"3 before", 1698, false},      {"4 after", 1705, true}, {"4 before", 1697, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(logic.CanInsert(c.position), c.allowed);
  }
  // The button follows the rule as the position is typed (here in twips).
  TWPTabDlg dialog(logic);
  ChangeDialogUnit(dialog, TWPValueUnit::Twips);
  dialog.Position->setText("1704");
  EXPECT_FALSE(dialog.btnInsert->isEnabled());
  dialog.Position->setText("1705");
  EXPECT_TRUE(dialog.btnInsert->isEnabled());
  SetProgramUnit(TWPValueUnit::Cm);
}

TEST_F(TabDialog, InsertsDeletesAndSetsTheDefaultWidth) {
  Load("{\\rtf1 \\tx1701\\tx2268 a\\par}");
  EXPECT_TRUE(Run([](TWPTabDlg& d) {
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Tabulátory"));
    d.TabList->setCurrentRow(0);
    d.btnDelete->click();
    // With a stop selected the kind and fill buttons change that stop; a new one starts unselected.
    d.TabList->setCurrentRow(-1);
    d.Position->clear();
    QTest::keyClicks(d.Position, "5,5");
    d.Kinds->button(1)->click();
    d.Fills->button(1)->click();
    d.btnInsert->click();
    EXPECT_EQ(d.TabList->count(), 2);
    EXPECT_EQ(d.TabList->currentRow(), 1);
    // Changing the kind of the selected stop changes that stop.
    d.TabList->setCurrentRow(0);
    d.Kinds->button(2)->click();
    d.DefaultTab->setText("1,5");
    test::KeepPicture(d, "TabDialog");
    d.btnOk->click();
  }));
  EXPECT_EQ(Tabs(0), (std::vector<TWPTabEntry>{{2268, 2, 0, 0}, {3118, 1, 1, 0}}));
  EXPECT_EQ(core.Document().Header().DefTabstop(), 850);
  EXPECT_TRUE(core.Modified());
  ASSERT_TRUE(core.Undo());
  EXPECT_EQ(Tabs(0), (std::vector<TWPTabEntry>{{1701, 0, 0, 0}, {2268, 0, 0, 0}}));
}

TEST_F(TabDialog, StornoAndDeleteAll) {
  Load("{\\rtf1 \\tx1701\\tx2268 a\\par}");
  EXPECT_FALSE(Run([](TWPTabDlg& d) {
    d.btnDeleteAll->click();
    EXPECT_EQ(d.TabList->count(), 0);
    d.btnCancel->click();
  }));
  EXPECT_EQ(Tabs(0).size(), 2u);
  EXPECT_FALSE(core.Modified());
  EXPECT_TRUE(Run([](TWPTabDlg& d) {
    d.btnDeleteAll->click();
    d.btnOk->click();
  }));
  EXPECT_TRUE(Tabs(0).empty());
}

}  // namespace
}  // namespace zant
