// The editor's mouse in the window: the drag threshold and the click guard, double and triple clicks,
// clicks below the text, the wheel at its ends, automatic scrolling, table border drags with their exact
// widths and heights, and resizing a picture on its handles.
#include "InputTestSupport.h"
#include "WPAttrCodes.h"
#include "WPLayoutTypes.h"
#include "WPMouse.h"
#include "WPTableEdit.h"

#include <QWheelEvent>

#include <functional>
#include <optional>

namespace zant::test {
namespace {

// At 100 % a screen pixel of 96 per inch is 15 twips.
constexpr int kTwipsPerPixel = 15;

// Shared helpers for the mouse tests. They work in window pixels, while the hit test and
// HoverCursor() take desktop pixels, so the scroll offset is added before each such call. Sizes in
// the document are twips, which is why expected values are pixel distances times kTwipsPerPixel.
class EditorMouse : public EditorInput {
 protected:
  TParagraph* First() { return editor.Document().Body()->FirstPar(); }
  // The window point of the caret at a position.
  QPoint PointAt(TParagraph* p, int index) {
    // This really moves the caret; it is not a mere query. Tests that need a certain selection
    // therefore take their points first and select afterwards.
    editor.Cursor().GotoPosition(p, index);
    Settle();
    return CaretPoint();
  }
  // The first window point on a line of points for which the hit test says yes.
  std::optional<QPoint> Find(QPoint from, QPoint step, int count, const std::function<bool(const TWPPointPosition&)>& wanted,
                             const TWPTextObj* selected = nullptr) {
    // Walks from the start point one step at a time and stops at the first match. A point where
    // the hit test itself fails is passed over, and no match within count steps gives nullopt.
    for (int i = 0; i < count; ++i) {
      const QPoint p = from + step * i;
      TWPPointPosition hit;
      if (editor.Core().PositionAtDesktop(p.x() + editor.Core().ScrollX(), p.y() + editor.Core().ScrollY(), hit, selected) &&
          wanted(hit))
        return p;
    }
    return std::nullopt;
  }
  int CaretRectHeight() {
    TWPRect caret;
    return editor.Core().CaretRect(caret) ? caret.Bottom - caret.Top : 0;
  }
  // The move goes to the end point in one jump, with the same modifiers held for all three events.
  // Nothing waits in between, so a test dragging a picture it has just clicked must first let the
  // click guard run out.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, from, modifiers);
    Mouse(QEvent::MouseMove, to, modifiers);
    Mouse(QEvent::MouseButtonRelease, to, modifiers);
  }
  // The text with a picture at index, shown at 200 x 100 pixels.
  TWPTextObj* InsertPicture(const char* text, int index) {
    // The dialogs object lives only in this function, so the editor is given nullptr again before
    // returning; otherwise it would be left with a pointer to a dead local.
    TRecordingDialogs dialogs;
    editor.SetDialogs(&dialogs);
    editor.InsertText(text);
    editor.SetSelectionStart(index);
    // The picture dialog answers with a file from the source tree, two levels above the test data
    // directory, so no window has to open.
    dialogs.PictureAnswer =
        (std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path().parent_path() / "data" / "image" / "rgb24.bmp").string();
    const bool inserted = editor.ShowInsertPictureDialog();
    editor.SetDialogs(nullptr);
    Settle();
    // The picture counts as one character, so it is found at the index where the caret stood. A
    // refused dialog or a missing object gives nullptr, which the callers check.
    TWPTextObj* picture = inserted ? First()->ObjectAt(index) : nullptr;
    if (picture == nullptr) return nullptr;
    // 3000 twips / 15 = 200 pixels and 1500 / 15 = 100 pixels. The size is set directly on the
    // object, so the text must be laid out again before points in it are taken.
    picture->SetWidth(3000);
    picture->SetHeight(1500);
    editor.Core().ReformatAll();
    Settle();
    return picture;
  }
  // Expects an empty document: the table is taken to be the paragraph right after the first one,
  // which holds "before". Callers that loop over cases call Clear() first.
  TParagraph* MakeTable(int columns, int rows, int width) {
    editor.InsertText("before");
    editor.Core().TableEdit([&] { return InsertTable(editor.Cursor(), columns, rows, true); });
    TParagraph* table = First()->NextPar();
    // A table is a tree of paragraphs: its children are the rows, and their children are the
    // cells. Giving every cell the same explicit width makes the results of the border drags
    // predictable.
    for (TParagraph* r = table->ChildPar(); r != nullptr; r = r->NextPar()) {
      for (TParagraph* c = r->ChildPar(); c != nullptr; c = c->NextPar()) c->SetAttr(WPAT_COLWIDTH, width);
    }
    editor.Core().ReformatAll();
    Settle();
    return table;
  }
};

TEST_F(EditorMouse, DragThresholdAndClickGuard) {
  editor.InsertText("a few words of text");
  Settle();
  const QPoint at = PointAt(First(), 6) + QPoint(1, 0);
  Mouse(QEvent::MouseButtonPress, at);
  // The next move, to (2, 0), is again only one pixel each way from this point. That it starts the
  // selection shows that the distance counts from the press, not from the last move.
  Mouse(QEvent::MouseMove, at + QPoint(1, 1));
  EXPECT_FALSE(editor.Mouse().Selecting()) << "one pixel each way is no move";
  Mouse(QEvent::MouseMove, at + QPoint(2, 0));
  EXPECT_TRUE(editor.Mouse().Selecting()) << "two pixels start the selection";
  Mouse(QEvent::MouseButtonRelease, at + QPoint(2, 0));
  EXPECT_FALSE(editor.Mouse().Selecting());
}

TEST_F(EditorMouse, DoubleAndTripleClicksSelectWordAndParagraph) {
  editor.InsertText("first words here\rsecond paragraph");
  Settle();
  // Position 8 of "first words here" lies between the "o" and the "r" of "words", so the click is
  // well inside the word.
  const QPoint word = PointAt(First(), 8) + QPoint(1, 0);
  Mouse(QEvent::MouseButtonPress, word);
  Mouse(QEvent::MouseButtonRelease, word);
  Mouse(QEvent::MouseButtonDblClick, word);
  Mouse(QEvent::MouseButtonRelease, word);
  // Trimmed, so that it does not matter whether the blank after the word is selected with it.
  EXPECT_EQ(editor.SelectedText().trimmed(), "words");
  // The third click arrives as an ordinary press, not as a second double click event. It counts as
  // a triple click only because it follows at once at the same point.
  Mouse(QEvent::MouseButtonPress, word);
  Mouse(QEvent::MouseButtonRelease, word);
  EXPECT_EQ(editor.SelectedText().trimmed(), "first words here") << "the third click";
  // A double click beside a line (left of it) selects its paragraph.
  const QPoint second = PointAt(First()->NextPar(), 0) - QPoint(30, 0);
  Mouse(QEvent::MouseButtonDblClick, second);
  Mouse(QEvent::MouseButtonRelease, second);
  EXPECT_EQ(editor.SelectedText().trimmed(), "second paragraph");
}

TEST_F(EditorMouse, ClickBelowTheTextGoesToItsEnd) {
  editor.SetLayoutMode(wplayNormal);
  editor.InsertText("short\rtext");
  editor.SetSelectionStart(0);
  Settle();
  // Makes sure that the click at y = 570 really falls below the text; with a taller desktop the
  // test would prove nothing.
  ASSERT_LT(editor.Core().DesktopHeight(), 550);
  Mouse(QEvent::MouseButtonPress, QPoint(200, 570));
  Mouse(QEvent::MouseButtonRelease, QPoint(200, 570));
  EXPECT_EQ(editor.Cursor().ActiveParagraph(), First()->NextPar());
  // 4 is the length of "text", so the caret stands behind the last character although the click
  // was at x = 200.
  EXPECT_EQ(editor.Cursor().ActivePos(), 4);
}

TEST_F(EditorMouse, WheelAtTheEndsOfTheRange) {
  std::vector<int> ends;
  // The handler gets -1 when the wheel is turned up at the top and 1 when it is turned down at the
  // bottom.
  editor.Mouse().OnWheelAtEnd = [&](int direction) { ends.push_back(direction); };
  const auto wheel = [&](int delta) {
    // The pixel delta stays empty and only the angle delta is set, as with a plain mouse wheel;
    // 120 is one notch, positive when turned away from the user.
    QWheelEvent event(QPointF(100, 100), editor.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor.viewport(), &event);
  };
  editor.Core().SetScrollY(0);
  wheel(120);
  EXPECT_EQ(editor.Core().ScrollY(), 0);
  ASSERT_EQ(ends, std::vector<int>{-1}) << "up at the top";
  // Asks for more than can be scrolled and reads back the value that was really set, so the test
  // need not know how the largest position is worked out.
  editor.Core().SetScrollY(editor.Core().DesktopHeight());
  const int bottom = editor.Core().ScrollY();
  wheel(-120);
  EXPECT_EQ(editor.Core().ScrollY(), bottom);
  EXPECT_EQ(ends, (std::vector<int>{-1, 1}));
}

TEST_F(EditorMouse, DraggingBelowTheWindowScrollsFasterAndFaster) {
  TypeLines(400, u"line");
  editor.Core().SetScrollY(0);
  const QPoint start = PointAt(First(), 1);
  Mouse(QEvent::MouseButtonPress, start);
  // 30 pixels below the lower edge. The pointer stays there without further events, so whatever
  // scrolls from here on comes from the editor's own timing while events are processed.
  const QPoint below(start.x(), editor.viewport()->height() + 30);
  Mouse(QEvent::MouseMove, below);
  ProcessEventsFor(150);
  const int first = editor.Core().ScrollY();
  const int steps = editor.Mouse().AutoScrollCount();
  ProcessEventsFor(150);
  EXPECT_GT(first, 0);
  EXPECT_GT(editor.Core().ScrollY() - first, 0);
  EXPECT_GT(editor.Mouse().AutoScrollCount(), steps) << "the step keeps growing";
  EXPECT_TRUE(editor.Cursor().SelectionExists(true)) << "the selection follows";
  // Back inside the window the scrolling stops.
  Mouse(QEvent::MouseMove, start + QPoint(0, 40));
  // Read right after the move back inside, before events are processed again, so that a step still
  // to come would show as a difference below.
  const int stopped = editor.Core().ScrollY();
  ProcessEventsFor(100);
  EXPECT_EQ(editor.Core().ScrollY(), stopped);
  Mouse(QEvent::MouseButtonRelease, start + QPoint(0, 40));
}

TEST_F(EditorMouse, ColumnBorderDragGivesExactWidths) {
  struct TCase {
    const char* Name;
    int Pixels;
    Qt::KeyboardModifiers Modifiers;
    int Left;   // the new widths of row 1, and of row 2's first cell
    int Right;
    int SecondRowLeft;
  };
  // 20 pixels are 300 twips, and what the left cell gains the right one loses: 2300 + 1700 = 4000.
  // Without Ctrl the second row follows with 2300; with Ctrl it keeps its 2000.
  const TCase cases[] = {
      {"whole column", 20, Qt::NoModifier, 2000 + 300, 2000 - 300, 2300},
      {"two cells with Ctrl", 20, Qt::ControlModifier, 2300, 1700, 2000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    editor.Core().Clear();
    TParagraph* table = MakeTable(2, 2, 2000);
    TParagraph* cell = table->FirstCell();
    // Confirms that the layout uses the set width unchanged, so that attribute and frame can be
    // compared with the same numbers later on.
    ASSERT_EQ(ParLayout(*cell)->Frame.Width, 2000);
    const QPoint inCell = PointAt(cell, 0);
    // The line between two cells belongs to the cell on its left. The search covers 400 pixels,
    // while the cell is only about 133 pixels (2000 twips) wide, so the border lies within reach.
    const std::optional<QPoint> border = Find(inCell, QPoint(1, 0), 400, [&](const TWPPointPosition& hit) {
      return hit.TableBorder == wpColumnBorder && hit.BorderCell == cell;
    });
    ASSERT_TRUE(border.has_value());
    Drag(*border, *border + QPoint(c.Pixels, 0), c.Modifiers);
    EXPECT_EQ(cell->GetAttr(WPAT_COLWIDTH, 0), c.Left);
    EXPECT_EQ(cell->NextPar()->GetAttr(WPAT_COLWIDTH, 0), c.Right);
    EXPECT_EQ(table->RowAt(1)->FirstCell()->GetAttr(WPAT_COLWIDTH, 0), c.SecondRowLeft);
    EXPECT_EQ(ParLayout(*cell)->Frame.Width, c.Left) << "laid out again";
    // A single undo must restore both rows, although the drag without Ctrl changed cells in each
    // of them.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell->GetAttr(WPAT_COLWIDTH, 0), 2000) << "one undo step";
    EXPECT_EQ(table->RowAt(1)->FirstCell()->GetAttr(WPAT_COLWIDTH, 0), 2000);
  }
  // Far to the left: the cell keeps its smallest width (up to the pixel the limit falls in).
  editor.Core().Clear();
  TParagraph* table = MakeTable(2, 1, 2000);
  TParagraph* cell = table->FirstCell();
  const std::optional<QPoint> border = Find(PointAt(cell, 0), QPoint(1, 0), 400, [&](const TWPPointPosition& hit) {
    return hit.TableBorder == wpColumnBorder && hit.BorderCell == cell;
  });
  ASSERT_TRUE(border.has_value());
  // 400 pixels are 6000 twips, three times the width of the cell, so the drag must run into the
  // lower limit.
  Drag(*border, *border - QPoint(400, 0));
  EXPECT_GE(cell->GetAttr(WPAT_COLWIDTH, 0), TWPMouse::kMinimumCellWidth);
  EXPECT_LT(cell->GetAttr(WPAT_COLWIDTH, 0), TWPMouse::kMinimumCellWidth + kTwipsPerPixel);
  // The right cell takes up exactly what the left one gave, also when the limit cuts the drag
  // short.
  EXPECT_EQ(cell->GetAttr(WPAT_COLWIDTH, 0) + cell->NextPar()->GetAttr(WPAT_COLWIDTH, 0), 4000);
}

TEST_F(EditorMouse, OuterBordersMoveTheTableAndChangeItsWidth) {
  struct TCase {
    const char* Name;
    bool LeftEdge;
    Qt::KeyboardModifiers Modifiers;
    int Margin;  // the table's left margin afterwards
    int First;   // the widths of the two cells in every row
    int Last;
  };
  // The drag is always 20 pixels to the right, or 300 twips. The left edge with Ctrl leaves 4000 -
  // 300 = 3700 for two cells, 1850 each. The right edge with Ctrl makes 4000 + 300 = 4300, 2150
  // each. Without Ctrl either the margin or the last cell takes the whole 300.
  const TCase cases[] = {
      {"left edge moves the table", true, Qt::NoModifier, 300, 2000, 2000},
      {"left edge with Ctrl keeps the right edge", true, Qt::ControlModifier, 300, 1850, 1850},
      {"right edge widens the last cell", false, Qt::NoModifier, 0, 2000, 2300},
      {"right edge with Ctrl scales the cells", false, Qt::ControlModifier, 0, 2150, 2150},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    editor.Core().Clear();
    TParagraph* table = MakeTable(2, 2, 2000);
    TParagraph* first = table->FirstCell();
    TParagraph* last = first->NextPar();
    TParagraph* cell = c.LeftEdge ? first : last;
    // Kept from before the drag, to be compared with the position of the same text afterwards.
    const int textX = PointAt(first, 0).x();
    const std::optional<QPoint> border =
        Find(PointAt(cell, 0), QPoint(c.LeftEdge ? -1 : 1, 0), 400, [&](const TWPPointPosition& hit) {
          // Only the left edge has a border kind of its own; the right edge is reported as the
          // column border of the last cell.
          return hit.BorderCell == cell && hit.TableBorder == (c.LeftEdge ? wpLeftTableBorder : wpColumnBorder);
        });
    ASSERT_TRUE(border.has_value());
    EXPECT_EQ(editor.Mouse().HoverCursor(border->x() + editor.Core().ScrollX(), border->y() + editor.Core().ScrollY()),
              Qt::SizeHorCursor);
    Drag(*border, *border + QPoint(20, 0), c.Modifiers);
    EXPECT_EQ(table->GetAttr(WPAT_BoxMarginLeft, 0), c.Margin);
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(table->RowAt(r)->FirstCell()->GetAttr(WPAT_COLWIDTH, 0), c.First) << r;
      EXPECT_EQ(table->RowAt(r)->FirstCell()->NextPar()->GetAttr(WPAT_COLWIDTH, 0), c.Last) << r;
    }
    EXPECT_EQ(ParLayout(*last)->Frame.Width, c.Last) << "laid out again";
    // A margin of 300 twips shifts the text by 300 / 15 = 20 pixels; in the right edge cases the
    // margin is 0 and the text must not move.
    EXPECT_EQ(PointAt(first, 0).x(), textX + c.Margin / kTwipsPerPixel) << "the text moved with the edge";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table->GetAttr(WPAT_BoxMarginLeft, 0), 0) << "one undo step";
    EXPECT_EQ(table->RowAt(1)->FirstCell()->GetAttr(WPAT_COLWIDTH, 0), 2000);
    EXPECT_EQ(table->RowAt(1)->FirstCell()->NextPar()->GetAttr(WPAT_COLWIDTH, 0), 2000);
  }
}

TEST_F(EditorMouse, ClickLeftInACellSelectsTheCell) {
  TParagraph* table = MakeTable(2, 2, 2000);
  // The zone lies near the left side of the cell, so the search starts 20 pixels left of the text
  // and runs to 19 pixels right of it.
  const auto zone = [&](TParagraph* cell) {
    return Find(PointAt(cell, 0) - QPoint(20, 0), QPoint(1, 0), 40, [&](const TWPPointPosition& hit) {
      return hit.TableBorder == wpCellSelectZone && hit.BorderCell == cell;
    });
  };
  const auto click = [&](TParagraph* cell, Qt::KeyboardModifiers modifiers) {
    const std::optional<QPoint> at = zone(cell);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(editor.Mouse().HoverCursor(at->x() + editor.Core().ScrollX(), at->y() + editor.Core().ScrollY()),
              Qt::UpArrowCursor);
    Mouse(QEvent::MouseButtonPress, *at, modifiers);
    Mouse(QEvent::MouseButtonRelease, *at, modifiers);
  };
  // The cells differ in both row and column: a is the second cell of the first row, b the first
  // cell of the second row.
  TParagraph* a = table->RowAt(0)->FirstCell()->NextPar();
  TParagraph* b = table->RowAt(1)->FirstCell();
  click(a, Qt::NoModifier);
  EXPECT_TRUE(editor.Cursor().SelectionExists());
  EXPECT_TRUE(a->Has(psSelected));
  EXPECT_FALSE(b->Has(psSelected));
  // Looking for the zone of b moves the caret through PointAt() before the click, so the mark on a
  // has to outlast that as well.
  click(b, Qt::ControlModifier);
  EXPECT_TRUE(a->Has(psSelected)) << "Ctrl adds the cell";
  EXPECT_TRUE(b->Has(psSelected));
  click(a, Qt::ControlModifier);
  EXPECT_FALSE(a->Has(psSelected)) << "Ctrl on a marked cell takes it out";
  EXPECT_TRUE(b->Has(psSelected));
  EXPECT_TRUE(editor.Cursor().SelectionExists());
  click(a, Qt::ControlModifier);
  EXPECT_TRUE(a->Has(psSelected));
  click(a, Qt::NoModifier);
  EXPECT_TRUE(a->Has(psSelected));
  EXPECT_FALSE(b->Has(psSelected)) << "a plain click starts anew";
  // Dragging from the zone into another row selects the cells between.
  TParagraph* first = table->FirstCell();
  // Both end points are worked out before the press, because finding them moves the caret and
  // would disturb a drag under way.
  const QPoint end = PointAt(b, 0) + QPoint(2, 0);
  const std::optional<QPoint> start = zone(first);
  ASSERT_TRUE(start.has_value());
  // Start and end are both in the first column, yet a in the second column is selected too: the
  // cells are taken in text order, not as a rectangle.
  Drag(*start, end);
  EXPECT_TRUE(first->Has(psSelected));
  EXPECT_TRUE(a->Has(psSelected));
  EXPECT_TRUE(b->Has(psSelected));
}

TEST_F(EditorMouse, RightClickOffersTheWordUnderTheMouse) {
  editor.InsertText("hello wrold here");
  Settle();
  TParagraph* p = First();
  // Position 8 of "hello wrold here" is inside "wrold", which covers 6 to 10. The point is taken
  // before "hello" is selected, since PointAt() would move the caret away from it.
  const QPoint onWord = PointAt(p, 8) + QPoint(1, 0);
  editor.SetSelectionStart(0);
  editor.SetSelectionLength(5);
  std::u16string offered;
  uint32_t offeredAttr = 0;
  // Word and attribute are passed by reference. With a return value of true the editor writes both
  // back into the text, so the handler can correct the word and mark it in one go.
  editor.Mouse().OnMouseDownWord = [&](std::u16string& word, uint32_t& attr) {
    offered = word;
    offeredAttr = attr;
    word = u"world";
    attr |= kCharMisspelled;
    return true;
  };
  const auto rightPress = [&](QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, at, editor.viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &event);
    Settle();
  };
  rightPress(onWord);
  EXPECT_EQ(offered, u"wrold");
  // Only the index part is compared: the handler has added a mark to the text's attribute by now,
  // but the index must be the one that was offered.
  EXPECT_EQ(offeredAttr & kCharAttrIndexMask, p->CharAttr(6) & kCharAttrIndexMask);
  EXPECT_EQ(p->Text(), u"hello world here");
  EXPECT_NE(p->CharAttr(8) & kCharMisspelled, 0u) << "the word's marks changed";
  EXPECT_EQ(p->CharAttr(5) & kCharMisspelled, 0u) << "the blank's did not";
  EXPECT_EQ(editor.SelectedText(), "hello") << "the selection stays";
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(p->Text(), u"hello wrold here") << "one undo step";
  // A handler that leaves the word alone changes nothing.
  editor.Mouse().OnMouseDownWord = [&](std::u16string& word, uint32_t&) {
    offered = word;
    return false;
  };
  rightPress(PointAt(p, 13) + QPoint(1, 0));
  EXPECT_EQ(offered, u"here");
  EXPECT_EQ(p->Text(), u"hello wrold here");
}

TEST_F(EditorMouse, DoubleClickAboveAndBelowTheBodyEntersHeaderAndFooter) {
  editor.Core().SetLayoutMode(wplayFullLayout);
  editor.InsertText("body");
  Settle();
  TWPRTFDataCollection& document = editor.Document();
  const auto margin = [&](bool bottom) {
    // The pages are fetched again on every call, because a new header or footer changes the
    // layout. The point is in the middle of the page's width, 8 pixels inside its upper or lower
    // edge.
    const TWPDisplayPage& page = editor.Core().Arrangement().Pages().front();
    const QPoint desktop((page.Rect.Left + page.Rect.Right) / 2, bottom ? page.Rect.Bottom - 8 : page.Rect.Top + 8);
    return desktop - QPoint(editor.Core().ScrollX(), editor.Core().ScrollY());
  };
  const auto doubleClick = [&](QPoint at) {
    Mouse(QEvent::MouseButtonPress, at);
    Mouse(QEvent::MouseButtonRelease, at);
    Mouse(QEvent::MouseButtonDblClick, at);
    Mouse(QEvent::MouseButtonRelease, at);
  };
  const TWPDisplayPage& page = editor.Core().Arrangement().Pages().front();
  EXPECT_EQ(editor.Mouse().HoverCursor(page.Rect.Left - 5, page.Rect.Top + 20), Qt::ArrowCursor) << "beside the page";
  EXPECT_EQ(editor.Mouse().HoverCursor(page.Rect.Left + 5, page.Rect.Top + 20), Qt::IBeamCursor);
  // The starting count for the checks below: a header and a footer each add one block to the
  // document.
  const int blocks = document.BlockCount();
  doubleClick(margin(false));
  EXPECT_EQ(document.BlockCount(), blocks) << "nothing is created unasked";
  EXPECT_EQ(&editor.Core().ActiveText(), document.Body());
  int asked = 0;
  // Returning true lets the editor create the header. The handler also fails the test if it is
  // ever asked about a footer, which guards the later double click at the bottom while the
  // property is still off.
  editor.Mouse().OnClickCreateHeaderFooter = [&](bool footer, TWPPagePropertyRange& range) {
    ++asked;
    EXPECT_FALSE(footer);
    EXPECT_EQ(range, wpraOnAllPages);
    return true;
  };
  doubleClick(margin(false));
  ASSERT_EQ(asked, 1);
  ASSERT_EQ(document.BlockCount(), blocks + 1);
  EXPECT_EQ(editor.Core().ActiveText().Kind(), wpIsHeader);
  Type("Head");
  EXPECT_EQ(editor.Core().ActiveText().FirstPar()->Text(), u"Head");
  // The double click must start from the body again, otherwise it would not show that the existing
  // header is entered.
  editor.Core().BackToBody();
  Settle();
  doubleClick(margin(false));
  EXPECT_EQ(asked, 1) << "an existing header is entered";
  EXPECT_EQ(document.BlockCount(), blocks + 1);
  EXPECT_EQ(editor.Core().ActiveText().Kind(), wpIsHeader);
  editor.Core().BackToBody();
  Settle();
  doubleClick(margin(true));
  EXPECT_EQ(&editor.Core().ActiveText(), document.Body()) << "a footer only with the property on";
  // With the handler gone, the property alone must be enough to create the footer.
  editor.Mouse().OnClickCreateHeaderFooter = nullptr;
  editor.Mouse().CreateHeaderFooterOnDoubleClick = true;
  doubleClick(margin(true));
  EXPECT_EQ(editor.Core().ActiveText().Kind(), wpIsFooter);
  EXPECT_EQ(document.BlockCount(), blocks + 2);
}

TEST_F(EditorMouse, RowBorderDragGivesExactHeights) {
  TParagraph* table = MakeTable(2, 2, 2000);
  TParagraph* row = table->ChildPar();
  const int height = ParLayout(*row)->Height;
  const QPoint inCell = PointAt(row->FirstCell(), 0) + QPoint(10, 0);
  // Keeps the last matching point on the way down, unlike Find(), which stops at the first one. It
  // is run again before every drag, because each drag or undo moves the border.
  const auto rowBorder = [&] {
    std::optional<QPoint> last;
    for (int dy = 0; dy < 100; ++dy) {
      TWPPointPosition hit;
      const QPoint p = inCell + QPoint(0, dy);
      if (editor.Core().PositionAtDesktop(p.x() + editor.Core().ScrollX(), p.y() + editor.Core().ScrollY(), hit) &&
          hit.TableBorder == wpRowBorder && hit.BorderCell == row)
        last = p;
    }
    return last;
  };
  std::optional<QPoint> border = rowBorder();
  ASSERT_TRUE(border.has_value());
  Drag(*border, *border + QPoint(0, 20));
  // The drag adds to the height as laid out, not to an earlier setting: 20 pixels give 300 twips
  // more. The row may still grow with its text, so no maximum is set.
  EXPECT_EQ(row->GetAttr(WPAT_BoxMinHeight, 0), height + 20 * kTwipsPerPixel);
  EXPECT_EQ(row->GetAttr(WPAT_BoxMaxHeight, -1), -1);
  // The second argument of GetAttr() is what comes back for an attribute that is not set, so -1
  // shows that the undo removed the setting rather than storing a 0.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(row->GetAttr(WPAT_BoxMinHeight, -1), -1);
  // With Ctrl the height is fixed; dragged above the row's top the settings go.
  border = rowBorder();
  ASSERT_TRUE(border.has_value());
  Drag(*border, *border + QPoint(0, 10), Qt::ControlModifier);
  EXPECT_EQ(row->GetAttr(WPAT_BoxMaxHeight, 0), height + 10 * kTwipsPerPixel);
  border = rowBorder();
  ASSERT_TRUE(border.has_value());
  // The drag with Ctrl was not undone, so there is a fixed height here for this drag to remove.
  Drag(*border, *border - QPoint(0, 200));
  EXPECT_EQ(row->GetAttr(WPAT_BoxMinHeight, -1), -1);
  EXPECT_EQ(row->GetAttr(WPAT_BoxMaxHeight, -1), -1);
}

TEST_F(EditorMouse, PictureIsSelectedByAClickAndResizedOnItsHandles) {
  TWPTextObj* picture = InsertPicture("ab", 1);
  ASSERT_NE(picture, nullptr);
  const int width = picture->Width();
  const int height = picture->Height();
  ASSERT_GT(width, 600);
  ASSERT_GT(height, 300);
  // The middle of the picture.
  const QPoint left = PointAt(First(), 1);
  // For 3000 x 1500 twips this is 100 pixels to the right and 25 pixels up from the caret in front
  // of the picture, well away from the handles on its edges.
  const QPoint middle = left + QPoint(width / kTwipsPerPixel / 2, -height / kTwipsPerPixel / 4);
  Mouse(QEvent::MouseButtonPress, middle);
  EXPECT_EQ(editor.Cursor().ActiveObject(), picture);
  // 5 pixels are more than the two that start a selection in text, so only the guard after the
  // press can hold it back here.
  Mouse(QEvent::MouseMove, middle + QPoint(5, 0));
  EXPECT_FALSE(editor.Mouse().Selecting()) << "the click guard keeps the picture selected";
  Mouse(QEvent::MouseButtonRelease, middle + QPoint(5, 0));
  EXPECT_EQ(editor.Cursor().ActiveObject(), picture);
  struct TCase {
    int Handle;
    QPoint Move;
    int Width;
    int Height;
  };
  // A corner keeps the proportions: handle 4 gives 3000 + 450 = 3450 wide and 3450 * 1500 / 3000 =
  // 1725 high. The side handles change one direction only: 3000 - 300 = 2700 wide, or 1500 + 150 =
  // 1650 high.
  const TCase cases[] = {
      {4, QPoint(30, 0), width + 450, static_cast<int>(std::lround((width + 450.0) * height / width))},
      {3, QPoint(-20, 0), width - 300, height},
      {5, QPoint(0, 10), width, height + 150},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Handle);
    Mouse(QEvent::MouseButtonPress, middle);
    Mouse(QEvent::MouseButtonRelease, middle);
    ASSERT_EQ(editor.Cursor().ActiveObject(), picture);
    // Waits until the guard of the click has run out; a drag started earlier would be ignored like
    // the move above.
    ProcessEventsFor(TWPMouse::kClickGuardMs + 50);
    // The handle shows as the size cursor of its side.
    const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                      Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int w = width / kTwipsPerPixel;
    const int h = height / kTwipsPerPixel;
    // The handles count clockwise from the top left corner: 0 to 2 along the top, 3 on the right,
    // 4 to 6 along the bottom from right to left, 7 on the left. Offsets are taken from the bottom
    // left corner, so upward is negative.
    const int hx[] = {0, w / 2, w, w, w, w / 2, 0, 0};
    const int hy[] = {-h, -h, -h, -h / 2, 0, 0, 0, -h / 2};
    // Half the caret's height, rounded up, leads from the caret point down to the lower edge of
    // the picture, which stands on the line.
    const QPoint bottomLeft(left.x(), PointAt(First(), 1).y() + (CaretRectHeight() + 1) / 2);
    const std::optional<QPoint> found = bottomLeft + QPoint(hx[c.Handle], hy[c.Handle]);
    EXPECT_EQ(editor.Mouse().HoverCursor(found->x() + editor.Core().ScrollX(), found->y() + editor.Core().ScrollY()),
              shapes[c.Handle]);
    ASSERT_TRUE(found.has_value());
    Drag(*found, *found + c.Move);
    EXPECT_EQ(picture->Width(), c.Width);
    EXPECT_EQ(picture->Height(), c.Height);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(picture->Width(), width) << "one undo step";
    EXPECT_EQ(picture->Height(), height);
    // Fetched from the text again, so that the next round works with the object that stands there
    // after the undo.
    picture = First()->ObjectAt(1);
    ASSERT_NE(picture, nullptr);
  }
}

TEST_F(EditorMouse, SelectedPictureIsDraggedToANewPlaceInTheText) {
  TWPTextObj* picture = InsertPicture("abcd\refgh", 1);
  ASSERT_NE(picture, nullptr);
  TParagraph* second = First()->NextPar();
  const QPoint middle = PointAt(First(), 1) + QPoint(100, -25);
  // Between "f" and "g" of the second paragraph. Like the point in the picture it is taken before
  // the press, as PointAt() moves the caret.
  const QPoint target = PointAt(second, 2) + QPoint(1, 0);
  Mouse(QEvent::MouseButtonPress, middle);
  Mouse(QEvent::MouseButtonRelease, middle);
  ASSERT_EQ(editor.Cursor().ActiveObject(), picture);
  ProcessEventsFor(TWPMouse::kClickGuardMs + 50);
  EXPECT_EQ(editor.Mouse().HoverCursor(middle.x() + editor.Core().ScrollX(), middle.y() + editor.Core().ScrollY()),
            Qt::SizeAllCursor);
  Drag(middle, target);
  EXPECT_EQ(First()->Text(), u"abcd");
  // The four letters and the picture, which counts as one character. It is looked up by its place
  // and not by the old pointer, since the move may put another object there.
  ASSERT_EQ(second->CharCount(), 5);
  TWPTextObj* moved = second->ObjectAt(2);
  ASSERT_NE(moved, nullptr) << "the picture stands where it was dropped";
  EXPECT_EQ(moved->ObjType(), wpobjImage);
  EXPECT_EQ(moved->Width(), 3000);
  EXPECT_EQ(editor.Cursor().ActiveObject(), moved) << "and stays selected";
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(second->Text(), u"efgh") << "one undo step";
  ASSERT_EQ(First()->CharCount(), 5);
  ASSERT_NE(First()->ObjectAt(1), nullptr);
  EXPECT_EQ(First()->ObjectAt(1)->ObjType(), wpobjImage);
}

TEST_F(EditorMouse, PositionedPictureIsMovedByItsOffsets) {
  editor.Core().SetLayoutMode(wplayFullLayout);
  TWPTextObj* picture = InsertPicture("abcd\refgh", 1);
  ASSERT_NE(picture, nullptr);
  // The picture is placed by offsets from its paragraph and also centred. The alignment is set on
  // purpose, so that the drag has something to clear.
  picture->SetFlag(wpobjfRelativeToParagraph | wpobjfAlignCenter, true);
  picture->SetRelX(600);
  picture->SetRelY(300);
  editor.Core().ReformatAll();
  Settle();
  // The middle of the picture on its page, in window pixels.
  const auto middle = [&]() -> std::optional<QPoint> {
    for (const TWPDisplayPage& page : editor.Core().Arrangement().Pages()) {
      if (page.Source == nullptr) continue;
      for (const TWPPageImage& image : page.Source->Images) {
        if (image.Object != picture) continue;
        // Turns layout units into screen pixels: image positions are in the resolution of the
        // layout engine, the page offsets already in desktop pixels. The caret is no help here,
        // because the picture does not stand at its character's place.
        const double scale = editor.Core().DisplayResolution() * editor.Core().ZoomFactor() / editor.Core().Engine().ResolutionX();
        return QPoint(page.TextOffsetX + static_cast<int>((image.X + image.Width / 2) * scale) - editor.Core().ScrollX(),
                      page.TextOffsetY + static_cast<int>((image.Y + image.Height / 2) * scale) - editor.Core().ScrollY());
      }
    }
    return std::nullopt;
  };
  const std::optional<QPoint> at = middle();
  ASSERT_TRUE(at.has_value());
  Mouse(QEvent::MouseButtonPress, *at);
  Mouse(QEvent::MouseButtonRelease, *at);
  ASSERT_EQ(editor.Cursor().ActiveObject(), picture);
  ProcessEventsFor(TWPMouse::kClickGuardMs + 50);
  Drag(*at, *at + QPoint(20, 10));
  // 20 pixels right make 600 + 300 = 900, and 10 pixels down make 300 + 150 = 450. The drag
  // changes only the offsets; the picture keeps its place among the characters.
  EXPECT_EQ(picture->RelX(), 600 + 20 * kTwipsPerPixel);
  EXPECT_EQ(picture->RelY(), 300 + 10 * kTwipsPerPixel);
  EXPECT_EQ(picture->ObjFlags() & wpobjfAlignCenter, 0u) << "no longer aligned";
  EXPECT_EQ(First()->ObjectAt(1), picture) << "it stays in its paragraph";
  Key(Qt::Key_Z, Qt::ControlModifier);
  // Looked up again instead of using the old pointer, as the undo may have put another object in
  // its place.
  TWPTextObj* back = First()->ObjectAt(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->RelX(), 600) << "one undo step";
  EXPECT_EQ(back->RelY(), 300);
}

}  // namespace
}  // namespace zant::test
