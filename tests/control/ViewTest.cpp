// The editor's view: zoom steps and fits, zoom that never re-breaks lines, layout modes and word wrap with
// their side effects, scroll bars scaled for long documents, PageNumber, and the preview's delayed repaint.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include "EditorTestSupport.h"
#include "WPPreview.h"
#include "WPRichText.h"

namespace zant::test {
namespace {

// A document of the given number of pages, one short paragraph each.
void MakePages(TWPEditorCore& core, int pages) {
  TWPCoreUpdateGuard guard(core);
  std::u16string text;
  for (int i = 0; i < pages; ++i) text += (i > 0 ? u"\fPage " : u"Page ") + std::u16string(1, u'A' + i % 26);
  core.Cursor().TypeText(text);
}

TEST(EditorZoom, StepsUpAndDown) {
  struct TCase {
    int Zoom;
    int In;
    int Out;
  };
  const TCase cases[] = {{95, 100, 80}, {100, 120, 80}, {210, 250, 150}, {10, 20, 10},
                         {200, 220, 180}, {990, 1000, 900}, {1000, 1000, 950}, {15, 20, 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Zoom);
    EXPECT_EQ(ZoomInStep(c.Zoom), c.In);
    EXPECT_EQ(ZoomOutStep(c.Zoom), c.Out);
  }
}

TEST(EditorZoom, FitsToWidthAndWholePage) {
  TWPQtPlatform platform;
  TWPEditorCore core(platform);
  core.InsertText(u"Fit");
  core.SetViewportSize(1000, 700);
  core.SetAutoZoom(wpAutoZoomWidth);
  core.ArrangeNow();
  const TWPPageArrangement& a = core.Arrangement();
  const double w = a.Pages().front().Width;
  const double h = a.Pages().front().Height;
  const int xo = a.Px(a.XOffset);
  const int xb = a.Px(a.XBetween);
  const int yo = a.Px(a.YOffset);
  EXPECT_NEAR(core.ZoomFactor(), (1000.0 - 3 * xo) / (xb + w), 1e-9);
  core.SetAutoZoom(wpAutoZoomFullPage);
  core.ArrangeNow();
  EXPECT_NEAR(core.ZoomFactor(), std::min((1000.0 - 2 * xo) / w, (700.0 - 2 * yo) / h), 1e-9);
  // Zooming switches the fit off.
  core.ZoomIn();
  core.ArrangeNow();
  EXPECT_EQ(core.AutoZoom(), wpAutoZoomOff);
  EXPECT_NEAR(core.ZoomFactor(), 1.2, 1e-9);
}

TEST(EditorZoom, ZoomNeverBreaksLinesAgain) {
  TWPQtPlatform platform;
  TWPEditorCore core(platform);
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"word" + std::u16string(1, u'a' + i % 26) + u" ";
  core.InsertText(text);
  core.ReformatNow();
  const TWPVirtPage& page = core.Paginator().Pages(*core.Document().Body()).Page(0);
  std::vector<std::pair<int, int>> lines;
  for (const TWPVirtLine& line : page.Lines) lines.emplace_back(line.Line, line.Y);
  const int layouts = core.LayoutCount();
  for (int zoom : {200, 50, 370, 100}) {
    core.SetZooming(zoom);
    core.ReformatNow();
    core.ArrangeNow();
  }
  EXPECT_EQ(core.LayoutCount(), layouts);
  std::vector<std::pair<int, int>> after;
  for (const TWPVirtLine& line : core.Paginator().Pages(*core.Document().Body()).Page(0).Lines) {
    after.emplace_back(line.Line, line.Y);
  }
  EXPECT_EQ(after, lines);
}

TEST(EditorView, LayoutModeAndWordWrapSideEffects) {
  TWPQtPlatform platform;
  TWPEditorCore core(platform);
  int viewChanges = 0;
  core.OnChangeViewMode = [&] { ++viewChanges; };
  ASSERT_EQ(core.LayoutMode(), wplayFullLayout);
  core.SetWordWrap(true);
  EXPECT_EQ(core.LayoutMode(), wplayNormal);
  EXPECT_TRUE(core.WordWrap());
  core.SetViewportSize(400, 300);
  core.ReformatNow();
  core.ArrangeNow();
  EXPECT_FALSE(core.SetScrollX(50)) << "no horizontal scrolling with word wrap";
  EXPECT_EQ(core.HorizontalBar().Maximum, 0);
  core.SetLayoutMode(wplayLayout);
  EXPECT_FALSE(core.WordWrap());
  EXPECT_GE(viewChanges, 2);
  core.SetAutoZoom(wpAutoZoomAdjustColumnCount);
  core.SetPageColumns(3);
  core.SetAutoZoom(wpAutoZoomOff);
  EXPECT_EQ(core.PageColumns(), 1);
}

TEST(EditorView, WordWrapBreaksLinesAtTheWindowEdge) {
  TWPQtPlatform platform;
  TWPEditorCore core(platform);
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"wrap ";
  core.InsertText(text);
  core.SetViewportSize(300, 400);
  core.SetWordWrap(true);
  core.ReformatNow();
  core.ArrangeNow();
  const TWPDisplayPage& page = core.Arrangement().Pages().front();
  for (const TWPVirtLine& line : page.Source->Lines) {
    EXPECT_LE(line.Width * core.DisplayResolution() / core.LayoutResolution(), 300);
  }
  EXPECT_GT(page.Source->Lines.size(), 3u);
}

TEST(EditorScroll, BarsStayWithinTwentyThousandSteps) {
  const TWPScrollBarValues bar = ScaleScrollBar(100000, 700, 50000);
  EXPECT_EQ(bar.Maximum, 20000);
  EXPECT_EQ(bar.Position, 10000);
  EXPECT_EQ(bar.Page, 140);
  const TWPScrollBarValues small = ScaleScrollBar(500, 700, 0);
  EXPECT_EQ(small.Maximum, 0) << "nothing to scroll";
  EXPECT_EQ(small.Page, 0);

  TWPRichText editor;
  editor.resize(800, 600);
  editor.show();
  int externMaximum = -1;
  editor.Core().OnUpdateExternScrollbar = [&](int kind, int, int, int maximum) {
    if (kind == 2) externMaximum = maximum;
  };
  MakePages(editor.Core(), 120);
  editor.ReformatNow();
  ProcessEventsFor(50);
  EXPECT_EQ(externMaximum, 20000) << "hosts drawing their own bars get the scaled values";
  ASSERT_GT(editor.Core().DesktopHeight(), 32767 * 3);
  QScrollBar* vertical = editor.verticalScrollBar();
  EXPECT_LE(vertical->maximum() + vertical->pageStep(), 20000);
  vertical->setValue(vertical->maximum());
  EXPECT_EQ(editor.Core().ScrollY(), editor.Core().DesktopHeight() - editor.Core().ViewportHeight());
  vertical->setValue(vertical->maximum() / 2);
  EXPECT_NEAR(editor.Core().ScrollY(), editor.Core().DesktopHeight() / 2.0, editor.Core().DesktopHeight() * 0.02);
  bool clamped = false;
  editor.Core().SetScrollY(-40, &clamped);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(editor.Core().ScrollY(), 0);
}

TEST(EditorScroll, PageNumberIsClampedAndScrollsThePageToTheTop) {
  TWPQtPlatform platform;
  TWPEditorCore core(platform);
  MakePages(core, 12);
  core.SetViewportSize(900, 600);
  core.ReformatNow();
  core.ArrangeNow();
  ASSERT_EQ(core.PageCount(), 12);
  core.SetScrollY(0);
  EXPECT_EQ(core.PageNumber(), 0);
  core.SetPageNumber(5);
  EXPECT_EQ(core.PageNumber(), 5);
  EXPECT_EQ(core.ScrollY(), core.Arrangement().Pages()[5].Rect.Top);
  core.SetPageNumber(400);
  EXPECT_EQ(core.PageNumber(), 11);
  core.SetPageNumber(-3);
  EXPECT_EQ(core.PageNumber(), 0);
  EXPECT_EQ(core.ScrollY(), core.Arrangement().Pages()[0].Rect.Top);
}

TEST(EditorPreview, RepaintsOnceAfterTheTypingPause) {
  TWPRichText editor;
  editor.resize(700, 500);
  editor.show();
  TWPPreview preview;
  preview.resize(300, 400);
  preview.SetWPRichText(&editor);
  preview.show();
  editor.setFocus();
  ProcessEventsFor(100);
  ASSERT_EQ(preview.WPRichText(), &editor);
  EXPECT_GE(preview.PageCount(), 1);
  const int paints = preview.PaintCount();
  editor.InsertText("a");
  ProcessEventsFor(400);
  EXPECT_EQ(preview.PaintCount(), paints);
  EXPECT_TRUE(preview.RefreshPending());
  editor.InsertText("b");  // restarts the delay
  ProcessEventsFor(550);
  EXPECT_EQ(preview.PaintCount(), paints) << "the second change restarted the 800 ms";
  ProcessEventsFor(450);
  EXPECT_EQ(preview.PaintCount(), paints + 1);
  EXPECT_FALSE(preview.RefreshPending());
}

TEST(EditorPreview, EditorGoingAwayUnbindsThePreview) {
  TWPPreview preview;
  {
    TWPRichText editor;
    preview.SetWPRichText(&editor);
    EXPECT_EQ(editor.Preview(), &preview);
  }
  EXPECT_EQ(preview.WPRichText(), nullptr);
  preview.ReformatNow();
  EXPECT_EQ(preview.PageCount(), 1) << "an unbound preview shows its own empty body";
}

}  // namespace
}  // namespace zant::test

namespace zant::test {
namespace {

int YellowPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < 40 && y < image.height(); ++y) {
    for (int x = image.width() - 200; x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 0)) ++count;
    }
  }
  return count;
}

TEST(EditorScroll, PageHintShowsWhileTheThumbIsDragged) {
  TWPRichText editor;
  editor.resize(800, 600);
  editor.show();
  MakePages(editor.Core(), 3);
  ProcessEventsFor(50);
  EXPECT_EQ(YellowPixels(editor.viewport()->grab().toImage()), 0);
  editor.SetThumbTracking(true);
  QString shown;
  editor.OnPaintPageHint = [&](QPainter&, bool&, QString& text, int, int) { shown = text; };
  EXPECT_GT(YellowPixels(editor.viewport()->grab().toImage()), 100);
  EXPECT_EQ(shown, QString(" %1 / 3 ").arg(editor.PageNumber() + 1));
  editor.SetViewOptions(editor.ViewOptions() | ViewBit(TWPViewOption::wpDontDisplayScrollPageHint));
  ProcessEventsFor(20);
  EXPECT_EQ(YellowPixels(editor.viewport()->grab().toImage()), 0);
  editor.SetThumbTracking(false);
}

}  // namespace
}  // namespace zant::test

namespace zant::test {
namespace {

TEST(EditorPreview, SinglePageModeScrollsByPages) {
  TWPRichText editor;
  MakePages(editor.Core(), 4);
  TWPPreview preview;
  preview.resize(300, 400);
  preview.show();
  preview.SetWPRichText(&editor);
  preview.SetLayoutMode(wplayLayout);
  preview.SetSinglePageMode(true);
  ProcessEventsFor(50);
  ASSERT_TRUE(preview.ScrollsByPages());
  QScrollBar* bar = preview.verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 3);
  bar->setValue(2);
  EXPECT_EQ(preview.PageNumber(), 2);
  ASSERT_EQ(preview.Core().Arrangement().Pages().size(), 1u);
  EXPECT_EQ(preview.Core().Arrangement().Pages().front().PageIndex, 3);
  preview.SetPageNumber(99);
  EXPECT_EQ(preview.PageNumber(), 3) << "clamped to the last page";
}

TEST(EditorScroll, InfiniteTextAreaRepeatsThePages) {
  TWPRichText editor;
  editor.resize(800, 600);
  editor.show();
  MakePages(editor.Core(), 2);
  editor.SetViewOptions(editor.ViewOptions() | ViewBit(TWPViewOption::wpInfiniteTextArea));
  ProcessEventsFor(50);
  const int height = editor.Core().DesktopHeight();
  EXPECT_TRUE(editor.Core().SetScrollY(height * 3));
  EXPECT_EQ(editor.Core().ScrollY(), height * 3) << "not limited by the desktop";
  const QImage repeated = editor.viewport()->grab().toImage();
  editor.Core().SetScrollY((height * 3) % (height + 2));
  const QImage original = editor.viewport()->grab().toImage();
  EXPECT_EQ(repeated, original) << "past the end the first pages show again";
}

}  // namespace
}  // namespace zant::test
