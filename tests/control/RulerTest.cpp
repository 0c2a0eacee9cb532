// Rulers: markers from the cursor paragraph, dragging indents, tabs and margins with the exact twips at 100 %
// and 150 %, snapping, tabs added, moved and removed, and a picture of the ruler to look at.
#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPEditorCore.h"
#include "WPFakePlatform.h"
#include "WPRichText.h"
#include "WPRuler.h"

namespace zant {
namespace {

struct TRulerFixture : ::testing::Test {
  TWPFakePlatform platform;
  TWPEditorCore core{platform};
  TWPRuler ruler;
  void SetUp() override {
    core.Updates().SetSynchronous(true);
    // Page 8.5 in wide, margins 1 in; a paragraph with a left indent of 1 cm and a tab at 3 cm.
    ASSERT_TRUE(core.LoadFromString("{\\rtf1\\paperw12240\\margl1440\\margr1440 \\li567\\tx1701 text\\par}", true, "RTF"));
    core.Cursor().GotoPosition(core.ActiveText().FirstPar(), 0, false, false);
    ruler.resize(900, 26);
  }
  void Show(double zoom) {
    ruler.Model().Update(core);
    ruler.SetMapping(20, 96.0 / 1440 * zoom);
  }
  int Par(int code) {
    int value = 0;
    core.ActiveText().FirstPar()->GetAttrFromStyle(code, value);
    return value;
  }
  int Tab(int index) {
    TWPSelectedTextAttrInterface attributes(core.Cursor());
    int position = 0, kind = 0, fill = 0, color = 0;
    return attributes.GetTab(index, position, kind, fill, color) ? position : -1;
  }
  int TabCount() {
    TWPSelectedTextAttrInterface attributes(core.Cursor());
    return attributes.TabCount();
  }
  // A drag in the ruler from one pixel to another (without an attached editor the ruler changes the core
  // through its model; the widget only maps).
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    const TWPRulerMarker* before = nullptr;
    (void)before;
    QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&ruler, &press);
    QApplication::sendEvent(&ruler, &move);
    ASSERT_TRUE(ruler.Model().Dragging());
    ruler.Model().EndDrag(core);
  }
  int Px(int twips) { return static_cast<int>(std::lround(ruler.ToPixels(twips))); }
};

TEST_F(TRulerFixture, MarkersOfTheCursorParagraph) {
  Show(1.0);
  std::vector<std::pair<TWPMarkerKind, int>> got;
  for (const TWPRulerMarker& m : ruler.Model().Markers()) got.emplace_back(m.Kind, m.Position);
  EXPECT_EQ(got, (std::vector<std::pair<TWPMarkerKind, int>>{{TWPMarkerKind::LeftIndent, 1440 + 567},
                                                             {TWPMarkerKind::FirstIndent, 1440 + 567},
                                                             {TWPMarkerKind::RightIndent, 12240 - 1440},
                                                             {TWPMarkerKind::Tab, 1440 + 1701}}));
}

TEST_F(TRulerFixture, SnappingToQuarterCentimetres) {
  Show(1.0);
  // 3.1 cm from the text edge snaps down to 3.0 cm; with Alt it stays at 3.1 cm.
  EXPECT_EQ(ruler.Model().Snap(1440 + 1757, false), 1440 + 1701);
  EXPECT_EQ(ruler.Model().Snap(1440 + 1757, true), 1440 + 1757);
  ruler.Model().Units = wrInch;
  EXPECT_EQ(ruler.Model().Snap(1440 + 200, false), 1440 + 180);
}

TEST_F(TRulerFixture, DraggingIndentsAtTwoZooms) {
  for (double zoom : {1.0, 1.5}) {
    SCOPED_TRACE(zoom);
    SetUp();
    Show(zoom);
    // The left indent grabbed low moves the first line with it: 1 cm -> 2 cm, first line follows.
    Drag({Px(1440 + 567), 23}, {Px(1440 + 1134), 23});
    EXPECT_EQ(Par(WPAT_IndentLeft), 1134);
    EXPECT_EQ(Par(WPAT_IndentFirst), 0);
    // Grabbed high (or with Shift) only the left indent moves: a hanging indent, the first line stays.
    Show(zoom);
    Drag({Px(1440 + 1134), 23}, {Px(1440 + 1701), 23}, Qt::ShiftModifier);
    EXPECT_EQ(Par(WPAT_IndentLeft), 1701);
    EXPECT_EQ(Par(WPAT_IndentFirst), -567);
    // The right indent: 2.5 cm in from the right edge.
    Show(zoom);
    Drag({Px(12240 - 1440), 23}, {Px(12240 - 1440 - 1417), 23});
    EXPECT_EQ(Par(WPAT_IndentRight), 12240 - 1440 - ruler.Model().Snap(12240 - 1440 - 1417, false));
  }
}

TEST_F(TRulerFixture, TabsAddedMovedAndRemoved) {
  Show(1.5);
  // Move the tab from 3 cm to 5 cm.
  Drag({Px(1440 + 1701), 23}, {Px(1440 + 2835), 23});
  ASSERT_EQ(TabCount(), 1);
  EXPECT_EQ(Tab(0), 2835);
  // A click adds a tab of the selected kind; the selector cycles the kinds.
  Show(1.5);
  QTest::mouseClick(&ruler, Qt::LeftButton, {}, ruler.TabSelectorRect().center());
  EXPECT_EQ(ruler.Model().TabKind, tkRight);
  EXPECT_TRUE(ruler.Model().ClickAt(core, 1440 + 1134));
  EXPECT_EQ(TabCount(), 2);
  // Dragged below the ruler and let go, a tab goes.
  Show(1.5);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(Px(1440 + 2835), 23), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent move(QEvent::MouseMove, QPointF(Px(1440 + 2835), 60), QPointF(), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(&ruler, &press);
  QApplication::sendEvent(&ruler, &move);
  ASSERT_TRUE(ruler.Model().Dragging());
  EXPECT_TRUE(ruler.Model().DraggedMarker()->Delete);
  ruler.Model().EndDrag(core);
  EXPECT_EQ(TabCount(), 1);
  EXPECT_TRUE(core.Undo());
  EXPECT_EQ(TabCount(), 2);
}

// Every kind of tab: added by a click, moved by a drag with its kind kept, removed by dragging it off.
TEST_F(TRulerFixture, EachTabKindAddedMovedAndRemoved) {
  for (TTabKind kind : {tkLeft, tkRight, tkCenter, tkDecimal, tkBarTab}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ASSERT_TRUE(core.LoadFromString("{\\rtf1\\paperw12240\\margl1440\\margr1440 text\\par}", true, "RTF"));
    core.Cursor().GotoPosition(core.ActiveText().FirstPar(), 0, false, false);
    Show(1.0);
    ruler.Model().TabKind = kind;
    ASSERT_TRUE(ruler.Model().ClickAt(core, 1440 + 1134));
    const auto tabKind = [&] {
      TWPSelectedTextAttrInterface attributes(core.Cursor());
      int position = 0, tabKind = -1, fill = 0, color = 0;
      attributes.GetTab(0, position, tabKind, fill, color);
      return tabKind;
    };
    ASSERT_EQ(TabCount(), 1);
    EXPECT_EQ(Tab(0), 1134);
    EXPECT_EQ(tabKind(), kind);
    Show(1.0);
    Drag({Px(1440 + 1134), 23}, {Px(1440 + 2268), 23});
    EXPECT_EQ(Tab(0), 2268);
    EXPECT_EQ(tabKind(), kind);
    Show(1.0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(Px(1440 + 2268), 23), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent off(QEvent::MouseMove, QPointF(Px(1440 + 2268), 60), QPointF(), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&ruler, &press);
    QApplication::sendEvent(&ruler, &off);
    ASSERT_TRUE(ruler.Model().Dragging());
    ruler.Model().EndDrag(core);
    EXPECT_EQ(TabCount(), 0);
  }
}

TEST_F(TRulerFixture, MarginsKeepTheirDistance) {
  Show(1.0);
  EXPECT_TRUE(ruler.Model().MoveMargin(core, wrcLeftMargin, 2880));
  EXPECT_EQ(core.Document().Header().LeftMargin(), 2880);
  // Not closer than half an inch to the right margin.
  EXPECT_TRUE(ruler.Model().MoveMargin(core, wrcLeftMargin, 12000));
  EXPECT_EQ(core.Document().Header().LeftMargin(), 12240 - 1440 - 720);
  EXPECT_TRUE(ruler.Model().MoveMargin(core, wrcRightMargin, 12240 - 720));
  EXPECT_EQ(core.Document().Header().RightMargin(), 720);
  ruler.Model().OnChanging = [](TWPRulerChange change) { return change != wrcTopMargin; };
  EXPECT_FALSE(ruler.Model().MoveMargin(core, wrcTopMargin, 2000));
  EXPECT_EQ(core.Document().Header().TopMargin(), 1440);
}

// Column boundaries change the widths of the two cells beside them in every row, as the table border drag
// does, keep both cells 180 twips wide, and are undone as one step.
TEST_F(TRulerFixture, ColumnMarkersChangeCellWidths) {
  const std::string row = "\\trowd\\cellx2000\\cellx4000\\cellx7000 a\\cell b\\cell c\\cell\\row ";
  ASSERT_TRUE(core.LoadFromString("{\\rtf1\\paperw12240\\margl1440\\margr1440 " + row + row + "\\pard x\\par}", true, "RTF"));
  TParagraph* table = core.ActiveText().FirstPar();
  ASSERT_TRUE(table->IsTable());
  core.Cursor().GotoPosition(table->ChildPar()->ChildPar(), 0, false, false);
  const auto widths = [&] {
    std::vector<int> all;
    for (TParagraph* r = table->ChildPar(); r != nullptr; r = r->NextPar())
      for (TParagraph* c = r->ChildPar(); c != nullptr; c = c->NextPar()) all.push_back(c->GetAttrFromStyleDef(WPAT_COLWIDTH, 0));
    return all;
  };
  ASSERT_EQ(widths(), (std::vector<int>{2000, 2000, 3000, 2000, 2000, 3000}));
  const auto column = [&](int cell) {
    ruler.Model().Update(core);
    const auto& markers = ruler.Model().Markers();
    for (size_t i = 0; i < markers.size(); ++i)
      if (markers[i].Kind == TWPMarkerKind::Column && markers[i].Cell == cell) return static_cast<int>(i);
    return -1;
  };
  const int second = column(1);
  ASSERT_GE(second, 0);
  EXPECT_EQ(ruler.Model().Markers()[second].Position, 1440 + 4000);
  core.UndoStack().SetBreak();
  ruler.Model().BeginDrag(second, false, false);
  ruler.Model().DragTo(1440 + 4000 + 567, true, false);
  EXPECT_TRUE(ruler.Model().EndDrag(core));
  EXPECT_EQ(widths(), (std::vector<int>{2000, 2567, 2433, 2000, 2567, 2433}));
  // Dragged far past the next cell, it stops where that cell keeps its minimum.
  ruler.Model().BeginDrag(column(0), false, false);
  ruler.Model().DragTo(1440 + 9000, true, false);
  EXPECT_TRUE(ruler.Model().EndDrag(core));
  EXPECT_EQ(widths(), (std::vector<int>{4387, 180, 2433, 4387, 180, 2433}));
  ASSERT_TRUE(core.Undo());
  ASSERT_TRUE(core.Undo());
  EXPECT_EQ(widths(), (std::vector<int>{2000, 2000, 3000, 2000, 2000, 3000}));
}

TEST_F(TRulerFixture, PictureOfTheRuler) {
  core.SetZooming(100);
  TWPSelectedTextAttrInterface attributes(core.Cursor());
  attributes.AddTab(3402, tkCenter, 0, 0);
  attributes.AddTab(5103, tkDecimal, 0, 0);
  attributes.SetParValue(WPAT_IndentFirst, 567);
  Show(1.0);
  QDir().mkpath(ZANT_ARTEFACT_DIR);
  ruler.grab().save(QString(ZANT_ARTEFACT_DIR) + "/ruler.png");
}

// A double click on the ruler raises its event and adds no second tab: the presses that follow it at once are
// part of it. The ruler is attached to an editor so that a click reaches the document.
TEST(RulerWindow, DoubleClickRaisesItsEventAndAddsOneTab) {
  testing::TestApp();
  TWPRichText editor;
  editor.resize(800, 400);
  editor.SetSynchronous(true);
  ASSERT_TRUE(editor.Core().LoadFromString("{\\rtf1\\paperw12240\\margl1440\\margr1440 text\\par}", true, "RTF"));
  editor.ReformatNow();
  TWPRuler ruler;
  ruler.resize(900, 26);
  ruler.Attach(&editor);
  ruler.SetMapping(20, 96.0 / 1440);
  int doubleClicks = 0;
  QObject::connect(&ruler, &TWPCustomRuler::DoubleClicked, [&] { ++doubleClicks; });
  const auto tabs = [&] {
    TWPSelectedTextAttrInterface attributes(editor.Cursor());
    return attributes.TabCount();
  };
  const QPoint at(static_cast<int>(ruler.ToPixels(1440 + 1134)), 13);
  auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, at, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&ruler, &event);
    ruler.SetMapping(20, 96.0 / 1440);  // the attached editor maps again after each change
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_EQ(tabs(), 1);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  send(QEvent::MouseButtonPress, Qt::LeftButton);  // within the guard after the double click
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(tabs(), 1);
}

}  // namespace
}  // namespace zant
