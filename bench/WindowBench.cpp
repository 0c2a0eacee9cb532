// The main window with the large generated document: how long a typed key waits while the status-bar counts
// are brought up to date, and how long a whole recount takes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "BigRtf.h"
#include "EditorDocument.h"
#include "TextCounts.h"
#include "mainForm.h"

namespace {

struct TBigWindow {
  QTemporaryDir folder;
  std::unique_ptr<zant::TForm1> window;
  double loadSeconds = 0;
};

TBigWindow* BigWindow() {
  static TBigWindow* big = [] {
    auto* result = new TBigWindow();
    const std::string& data = zant::BigRtfDocument();
    if (data.empty() || !result->folder.isValid()) return result;
    qputenv("ZANT_CONFIG_DIR", result->folder.filePath(QStringLiteral("config")).toUtf8());
    const QString path = result->folder.filePath(QStringLiteral("big.rtf"));
    std::ofstream(path.toStdString(), std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    QElapsedTimer clock;
    clock.start();
    result->window = std::make_unique<zant::TForm1>(path);
    result->window->show();
    QCoreApplication::processEvents();
    result->loadSeconds = clock.elapsed() / 1000.0;
    return result;
  }();
  return big;
}

// A key posted while the counts run: the time from posting it until the editor has handled it.
void BM_KeyWhileCounting(benchmark::State& state) {
  TBigWindow* big = BigWindow();
  if (big->window == nullptr) {
    state.SkipWithError("the large document could not be generated");
    return;
  }
  zant::TForm1& window = *big->window;
  QWidget* editor = window.Editor().Widget();
  double worst = 0;
  for (auto _ : state) {
    window.Editor().InsertText(QStringLiteral("x"));  // a change: the counts start over
    QCoreApplication::processEvents();                // the first slice runs
    if (!window.CountsBusy()) state.SkipWithError("the counts finished in one slice");
    bool handled = false;
    auto connection = QObject::connect(&window.Editor(), &zant::IEditorDocument::Changed, [&] { handled = true; });
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    while (!handled) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = clock.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
  state.counters["paragraphs"] = static_cast<double>(window.Counts().Paragraphs);
  state.counters["load_s"] = big->loadSeconds;
}
BENCHMARK(BM_KeyWhileCounting)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A whole recount of the document, in slices from the event loop.
void BM_RecountInSlices(benchmark::State& state) {
  TBigWindow* big = BigWindow();
  if (big->window == nullptr) {
    state.SkipWithError("the large document could not be generated");
    return;
  }
  zant::TForm1& window = *big->window;
  for (auto _ : state) {
    window.Editor().InsertText(QStringLiteral("y"));
    while (window.CountsBusy()) QCoreApplication::processEvents();
  }
  state.counters["characters"] = static_cast<double>(window.Counts().Characters);
}
BENCHMARK(BM_RecountInSlices)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
