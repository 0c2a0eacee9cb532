// The editor component on the generated 20 MB document (offscreen): from LoadFromFile to the first page
// painted, repainting one visible page at 100 % and 200 %, scrolling page by page, a zoom step, typing keys
// and bursts of keys through the window, and a mouse drag selecting across pages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BigRtf.h"
#include "WPKeyboard.h"
#include "WPMouse.h"
#include "WPRichText.h"

namespace {

using namespace zant;

QApplication& App() {
  static int argc = 1;
  static char name[] = "zant-bench-editor";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never destroyed: the input devices Qt makes for the key events must not outlive it at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Paints what the window shows into a picture of its size (what a paint event does).
void PaintView(TWPRichText& editor, QImage& target) {
  QPainter painter(&target);
  editor.PaintDesktopRegion(painter, QRect(editor.Core().ScrollX(), editor.Core().ScrollY(), target.width(),
                                           target.height()));
}

// Paints what the window was told to repaint since its last paint, as its paint event does (the bounds of
// the region, clipped to them).
void PaintInvalidated(TWPRichText& editor, QImage& target) {
  const QRect dirty = editor.TakeInvalidated().boundingRect();
  if (dirty.isEmpty()) return;
  QPainter painter(&target);
  painter.setClipRect(dirty);
  painter.translate(dirty.topLeft());
  editor.PaintDesktopRegion(painter, dirty.translated(editor.Core().ScrollX(), editor.Core().ScrollY()));
}

struct TLoaded {
  std::unique_ptr<TWPRichText> Editor;
  QImage Target{900, 1200, QImage::Format_RGB32};
};

// One editor with the big document, shared by the benchmarks that do not load.
TLoaded* Shared() {
  static std::unique_ptr<TLoaded> loaded = [] {
    App();
    auto result = std::make_unique<TLoaded>();
    const std::string file = BigRtfFile();
    if (file.empty()) return std::unique_ptr<TLoaded>();
    result->Editor = std::make_unique<TWPRichText>();
    result->Editor->resize(900, 1200);
    result->Editor->Core().SetViewportSize(900, 1200);
    result->Editor->LoadFromFile(QString::fromStdString(file));
    result->Editor->ReformatNow();
    return result;
  }();
  return loaded.get();
}

// The shared editor, or a skipped benchmark.
TLoaded* SharedOrSkip(benchmark::State& state) {
  TLoaded* loaded = Shared();
  if (loaded == nullptr) state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
  return loaded;
}

// The cursor in the first text paragraph of page 1, after its fifth character; false when there is none.
bool PlaceCursorOnPageOne(TWPRichText& editor) {
  editor.SetPageNumber(0);
  TParagraph* first = editor.Document().Body()->FirstPar();
  while (first != nullptr && (first->IsTable() || first->CharCount() < 10)) first = first->NextPar();
  if (first == nullptr) return false;
  editor.Cursor().GotoPosition(first, 5);
  return true;
}

// The cursor in a text paragraph half way through the document.
bool PlaceCursorInTheMiddle(TWPRichText& editor) {
  int count = 0;
  for (TParagraph* p = editor.Document().Body()->FirstPar(); p != nullptr; p = p->NextPar()) ++count;
  TParagraph* middle = editor.Document().Body()->FirstPar();
  for (int i = 0; i < count / 2 && middle != nullptr; ++i) middle = middle->NextPar();
  while (middle != nullptr && (middle->IsTable() || middle->CharCount() < 10)) middle = middle->NextPar();
  if (middle == nullptr) return false;
  editor.Cursor().GotoPosition(middle, 5);
  editor.ReformatNow();
  return true;
}

// The shared editor with the cursor placed (on page 1 unless said otherwise), or a skipped benchmark.
TLoaded* OnPageOneOrSkip(benchmark::State& state, bool (*place)(TWPRichText&) = PlaceCursorOnPageOne) {
  TLoaded* loaded = SharedOrSkip(state);
  if (loaded == nullptr) return nullptr;
  if (!place(*loaded->Editor)) {
    state.SkipWithError("no paragraph to type into");
    return nullptr;
  }
  return loaded;
}

// The median and the 99th percentile of per-step times, in milliseconds, as counters.
void ReportSteps(benchmark::State& state, std::vector<double> milliseconds) {
  if (milliseconds.empty()) return;
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["p99 ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadToFirstPagePainted(benchmark::State& state) {
  App();
  const std::string file = BigRtfFile();
  if (file.empty()) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  QImage target(900, 1200, QImage::Format_RGB32);
  int pages = 0;
  for (auto _ : state) {
    TWPRichText editor;
    editor.resize(900, 1200);
    editor.Core().SetViewportSize(900, 1200);
    editor.LoadFromFile(QString::fromStdString(file));
    editor.ReformatNow();
    PaintView(editor, target);
    pages = editor.PageCount();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_LoadToFirstPagePainted)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RepaintVisiblePage(benchmark::State& state) {
  TLoaded* loaded = SharedOrSkip(state);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  editor.SetZooming(static_cast<int>(state.range(0)));
  editor.ReformatNow();
  editor.SetPageNumber(10);
  const int layouts = editor.Core().LayoutCount();
  for (auto _ : state) PaintView(editor, loaded->Target);
  state.counters["layouts"] = editor.Core().LayoutCount() - layouts;
  editor.SetZooming(100);
  editor.ReformatNow();
}
BENCHMARK(BM_RepaintVisiblePage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePageDown(benchmark::State& state) {
  TLoaded* loaded = SharedOrSkip(state);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  int page = 0;
  for (auto _ : state) {
    editor.SetPageNumber(page = (page + 1) % 100);
    PaintView(editor, loaded->Target);
  }
}
BENCHMARK(BM_ScrollOnePageDown)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ZoomStep(benchmark::State& state) {
  TLoaded* loaded = SharedOrSkip(state);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  const int layouts = editor.Core().LayoutCount();
  bool in = true;
  for (auto _ : state) {
    in ? editor.ZoomIn() : editor.ZoomOut();
    in = !in;
    editor.ReformatNow();
    PaintView(editor, loaded->Target);
  }
  // No zoom step lays the document out again.
  state.counters["layouts"] = editor.Core().LayoutCount() - layouts;
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

void BM_TypeOnPageOne(benchmark::State& state) {
  TLoaded* loaded = OnPageOneOrSkip(state);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  TWPRTFDataCursor& cursor = editor.Cursor();
  for (auto _ : state) {
    editor.InsertText("x");
    editor.ReformatNow();
    PaintView(editor, loaded->Target);
    cursor.Backspace();
    editor.ReformatNow();
    PaintView(editor, loaded->Target);
  }
}
BENCHMARK(BM_TypeOnPageOne)->Unit(benchmark::kMillisecond)->Iterations(20);

// Enter on page 1: the paragraph is split and only the two halves are laid out again.
void BM_EnterOnPageOne(benchmark::State& state) {
  TLoaded* loaded = OnPageOneOrSkip(state);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  const int layouts = editor.Core().LayoutCount();
  for (auto _ : state) {
    editor.Core().BreakParagraph();
    editor.ReformatNow();
    PaintView(editor, loaded->Target);
  }
  state.counters["layouts"] = editor.Core().LayoutCount() - layouts;
}
BENCHMARK(BM_EnterOnPageOne)->Unit(benchmark::kMillisecond)->Iterations(10);

// Typing one character on page 1 and undoing it: the undo lays out only what it put back.
void BM_TypeAndUndoOnPageOne(benchmark::State& state) {
  TLoaded* loaded = OnPageOneOrSkip(state);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  const int layouts = editor.Core().LayoutCount();
  for (auto _ : state) {
    editor.Core().UndoBreak();
    editor.InsertText("x");
    editor.ReformatNow();
    editor.Undo();
    editor.ReformatNow();
    PaintView(editor, loaded->Target);
  }
  state.counters["layouts per step"] =
      static_cast<double>(editor.Core().LayoutCount() - layouts) / std::max<int64_t>(state.iterations(), 1);
}
BENCHMARK(BM_TypeAndUndoOnPageOne)->Unit(benchmark::kMillisecond)->Iterations(10);

// A thousand characters typed in the middle of the document through the window's key handling, one key at
// a time as a person types: each key with its layout and the repaint of what it invalidated.
void BM_TypeKeysInTheMiddle(benchmark::State& state) {
  TLoaded* loaded = OnPageOneOrSkip(state, PlaceCursorInTheMiddle);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  std::vector<double> times;
  double layout = 0;
  int typed = 0;
  PaintInvalidated(editor, loaded->Target);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(u'a' + typed++ % 26)));
    QCoreApplication::sendEvent(&editor, &key);
    editor.Keyboard().FlushTypeAhead();
    editor.ReformatNow();
    layout += MillisecondsSince(start);
    PaintInvalidated(editor, loaded->Target);
    times.push_back(MillisecondsSince(start));
  }
  ReportSteps(state, times);
  state.counters["layout ms"] = layout / std::max<double>(1, static_cast<double>(times.size()));
}
BENCHMARK(BM_TypeKeysInTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(1000);

// The same keys in the shown window: the event loop runs the layout, the caret and the paint of what the
// edit made dirty, as between two real key strokes.
void BM_TypeKeysInTheShownWindow(benchmark::State& state) {
  TLoaded* loaded = OnPageOneOrSkip(state, PlaceCursorInTheMiddle);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  editor.show();
  editor.setFocus();
  QCoreApplication::processEvents();
  const int paints = editor.PaintCount();
  std::vector<double> times;
  int typed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(u'a' + typed++ % 26)));
    QCoreApplication::sendEvent(&editor, &key);
    QCoreApplication::processEvents();
    times.push_back(MillisecondsSince(start));
  }
  ReportSteps(state, times);
  state.counters["paints"] = editor.PaintCount() - paints;
  editor.hide();
}
BENCHMARK(BM_TypeKeysInTheShownWindow)->Unit(benchmark::kMillisecond)->Iterations(1000);

// A burst of 1,000 keys queued at once: they go in by the typed-ahead buffer, a layout per buffer.
void BM_TypeBurstInTheMiddle(benchmark::State& state) {
  TLoaded* loaded = OnPageOneOrSkip(state, PlaceCursorInTheMiddle);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  constexpr int kKeys = 1000;
  int layouts = 0;
  for (auto _ : state) {
    const int before = editor.Core().LayoutCount();
    for (int i = 0; i < kKeys; ++i) {
      QCoreApplication::postEvent(&editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                                         QString(QChar(u'a' + i % 26))));
    }
    QCoreApplication::processEvents();
    editor.ReformatNow();
    PaintView(editor, loaded->Target);
    layouts = editor.Core().LayoutCount() - before;
  }
  state.counters["ms per key"] = benchmark::Counter(kKeys * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["layouts"] = layouts;
}
BENCHMARK(BM_TypeBurstInTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(3);

// Dragging the mouse from page 1 across 100 pages: each move scrolls to the next page, extends the
// selection to the point and repaints the window.
void BM_DragSelectAcrossPages(benchmark::State& state) {
  TLoaded* loaded = OnPageOneOrSkip(state);
  if (loaded == nullptr) return;
  TWPRichText& editor = *loaded->Editor;
  constexpr int kPages = 100;
  if (editor.PageCount() < kPages + 1) {
    state.SkipWithError("fewer pages than the drag covers");
    return;
  }
  TWPEditorCore& core = editor.Core();
  std::vector<double> times;
  double selecting = 0;
  for (auto _ : state) {
    core.SetPageNumber(0);
    TWPRect caret;
    if (!core.CaretRect(caret)) break;
    editor.Mouse().Press(caret.Left, (caret.Top + caret.Bottom) / 2, false);
    for (int page = 1; page <= kPages; ++page) {
      const auto start = std::chrono::steady_clock::now();
      core.SetPageNumber(page);
      editor.Mouse().Move(caret.Left + 40, core.ScrollY() + 300);
      core.ReformatNow();
      selecting += MillisecondsSince(start);
      PaintView(editor, loaded->Target);
      times.push_back(MillisecondsSince(start));
    }
    editor.Mouse().Release(caret.Left + 40, core.ScrollY() + 300);
  }
  ReportSteps(state, times);
  state.counters["selecting ms"] = selecting / std::max<double>(1, static_cast<double>(times.size()));
  editor.Cursor().HideSelection();
}
BENCHMARK(BM_DragSelectAcrossPages)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
