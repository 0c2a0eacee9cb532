// What the window repaints after a typed key: a paragraph that keeps its lines repaints only them, one
// that wraps to a new line repaints down the page; either way the window then shows what a full repaint
// shows, pixel for pixel.
#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>

#include "EditorTestSupport.h"
#include "WPRichText.h"

namespace zant::test {
namespace {

// Collects the regions the viewport paints.
class TPaintRecorder : public QObject {
 public:
  QRegion Painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

constexpr char16_t kWords[] = u"Slova jednoho odstavce se zalamují do několika řádků, jak je píše člověk u stolu. ";

struct TShownEditor {
  TWPRichText Editor;
  TPaintRecorder Recorder;
  std::vector<TParagraph*> Paragraphs;

  TShownEditor() {
    Editor.resize(820, 1000);
    Editor.show();
    std::u16string text;
    // Enough paragraphs that an edit in the middle is laid out with its neighbours only.
    for (int p = 0; p < 16; ++p) {
      if (p > 0) text += u'\r';
      for (int i = 0; i < 2; ++i) text += kWords;
      text += u"konec";
    }
    Editor.Core().Cursor().TypeText(text);
    Editor.Core().ReformatNow();
    for (TParagraph* p = Editor.Document().Body()->FirstPar(); p != nullptr; p = p->NextPar()) Paragraphs.push_back(p);
    Editor.SetPageNumber(0);
    ProcessEventsFor(100);
    Editor.viewport()->installEventFilter(&Recorder);
  }
  ~TShownEditor() { Editor.viewport()->removeEventFilter(&Recorder); }

  // A point of a paragraph's line in viewport pixels.
  QPoint PointOf(TParagraph* paragraph, int index) {
    TWPRect caret;
    EXPECT_TRUE(Editor.Core().CaretRectAt(paragraph, index, caret));
    return QPoint(caret.Left - Editor.Core().ScrollX() + 1,
                  (caret.Top + caret.Bottom) / 2 - Editor.Core().ScrollY());
  }
  // What the window shows now (its backing store), without painting it again.
  QImage Shown() {
    const QPoint at = Editor.viewport()->mapTo(&Editor, QPoint(0, 0));
    return Editor.screen()
        ->grabWindow(Editor.winId(), at.x(), at.y(), Editor.viewport()->width(), Editor.viewport()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage FullRepaint() {
    Editor.viewport()->repaint();
    return Shown();
  }
  // The picture holds text: dark pixels on the paper.
  static bool HasText(const QImage& image) {
    for (int y = 0; y < image.height(); y += 2) {
      for (int x = 0; x < image.width(); x += 2) {
        if (qGray(image.pixel(x, y)) < 80) return true;
      }
    }
    return false;
  }
  int LineCount(TParagraph* paragraph) { return static_cast<int>(ParLayout(*paragraph)->Lines.size()); }
  void TypeKey(QChar key) {
    Recorder.Painted = QRegion();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(&Editor, &press);
    ProcessEventsFor(60);
  }
};

TEST(EditRepaint, KeyInAParagraphThatKeepsItsLinesRepaintsOnlyThem) {
  TShownEditor shown;
  TParagraph* edited = shown.Paragraphs[5];
  TParagraph* below = shown.Paragraphs[9];
  const int lines = shown.LineCount(edited);
  ASSERT_GE(lines, 2);
  shown.Editor.Cursor().GotoPosition(edited, 20);
  ProcessEventsFor(60);
  shown.TypeKey(u'x');
  ASSERT_EQ(shown.LineCount(edited), lines) << "the key must not wrap the paragraph";
  const QRegion& painted = shown.Recorder.Painted;
  EXPECT_TRUE(painted.contains(shown.PointOf(edited, 0))) << "first line of the edited paragraph";
  EXPECT_TRUE(painted.contains(shown.PointOf(edited, edited->CharCount()))) << "its last line";
  EXPECT_FALSE(painted.contains(shown.PointOf(below, 0))) << "the page below it stays";
  EXPECT_FALSE(painted.contains(shown.PointOf(shown.Paragraphs[0], 0))) << "the page above it stays";
  const QImage narrowed = shown.Shown();
  ASSERT_TRUE(TShownEditor::HasText(narrowed));
  EXPECT_TRUE(narrowed == shown.FullRepaint()) << "the narrowed repaint shows what a full repaint shows";
}

TEST(EditRepaint, KeyThatWrapsToANewLineRepaintsDownThePage) {
  TShownEditor shown;
  TParagraph* edited = shown.Paragraphs[5];
  TParagraph* below = shown.Paragraphs[9];
  shown.Editor.Cursor().GotoPosition(edited, edited->CharCount());
  ProcessEventsFor(60);
  const int lines = shown.LineCount(edited);
  bool wrapped = false;
  for (int i = 0; i < 200 && !wrapped; ++i) {
    shown.TypeKey(u'w');
    wrapped = shown.LineCount(edited) != lines;
  }
  ASSERT_TRUE(wrapped);
  const QRegion& painted = shown.Recorder.Painted;
  EXPECT_TRUE(painted.contains(shown.PointOf(edited, 0)));
  EXPECT_TRUE(painted.contains(shown.PointOf(below, 0))) << "what follows moved down: repainted";
  const QImage wide = shown.Shown();
  ASSERT_TRUE(TShownEditor::HasText(wide));
  EXPECT_TRUE(wide == shown.FullRepaint());
}

}  // namespace
}  // namespace zant::test
