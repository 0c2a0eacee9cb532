// Spell-as-you-go with the Czech dictionary on a generated 100-page Czech document (offscreen): marking the
// pages shown, a key typed with marking on (median and slowest keystroke), and the whole document checked in
// slices from the event loop (total time and the longest slice).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WPRichText.h"
#include "WPSpellBackground.h"
#include "WPSpellHunspell.h"

namespace {

using namespace zant;
using TClock = std::chrono::steady_clock;

constexpr unsigned kSeed = 20261219;
constexpr int kWordsPerParagraph = 80;
constexpr int kParagraphs = 560;  // about 100 pages of Letter paper in the default font

QApplication& App() {
  static int argc = 1;
  static char name[] = "zant-bench-spell";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

// Words of the Czech dictionary (their stems, which the dictionary knows), a fixed seed picking them.
std::u16string CzechDocumentText() {
  QFile file(QStringLiteral("/usr/share/hunspell/cs_CZ.dic"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::vector<QString> words;
  file.readLine();  // the count
  while (!file.atEnd()) {
    QString word = QString::fromUtf8(file.readLine()).trimmed();
    word = word.left(word.indexOf(u'/') < 0 ? word.size() : word.indexOf(u'/'));
    if (word.size() >= 2 && word.at(0).isLower()) words.push_back(word);
  }
  if (words.empty()) return {};
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
  QString text;
  for (int p = 0; p < kParagraphs; ++p) {
    for (int w = 0; w < kWordsPerParagraph; ++w) {
      if (w > 0) text += u' ';
      text += words[pick(random)];
    }
    text += u'\r';
  }
  return text.toStdU16String();
}

struct TSpellEditor {
  TWPHunspellChecker Checker;
  std::unique_ptr<TWPRichText> Editor;
  QImage Target{900, 1200, QImage::Format_RGB32};
  int Pages = 0;
};

// The editor with the document laid out and the checker attached as the program attaches it.
TSpellEditor* Shared() {
  static std::unique_ptr<TSpellEditor> shared = [] {
    App();
    auto result = std::make_unique<TSpellEditor>();
    if (result->Checker.LoadDictionaries({"cs_CZ"}) == 0) return std::unique_ptr<TSpellEditor>();
    result->Checker.LoadHyphenation();
    const std::u16string text = CzechDocumentText();
    if (text.empty()) return std::unique_ptr<TSpellEditor>();
    result->Editor = std::make_unique<TWPRichText>();
    TWPRichText& editor = *result->Editor;
    editor.resize(900, 1200);
    editor.Core().SetViewportSize(900, 1200);
    const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    editor.Core().LoadFromString(bytes, true, "UNICODE");
    editor.ReformatNow();
    result->Pages = editor.PageCount();
    TWPSpellAsYouGo& spell = editor.Core().SpellAsYouGo();
    spell.Strategie = wpspCheckInInitAndPaint;
    spell.FirstHook = MakeHunspellHook(result->Checker);
    editor.Core().SetSpellAsYouGo(true);
    return result;
  }();
  return shared.get();
}

TSpellEditor* SharedOrSkip(benchmark::State& state) {
  TSpellEditor* shared = Shared();
  if (shared == nullptr) state.SkipWithError("the Czech Hunspell dictionary (hunspell-cs) is not installed");
  return shared;
}

void PaintView(TSpellEditor& shared) {
  QPainter painter(&shared.Target);
  TWPRichText& editor = *shared.Editor;
  editor.PaintDesktopRegion(painter, QRect(editor.Core().ScrollX(), editor.Core().ScrollY(), shared.Target.width(),
                                           shared.Target.height()));
}

// What the window repaints after a typed key: the band of the caret's line across the view.
void PaintCaretLine(TSpellEditor& shared) {
  TWPRichText& editor = *shared.Editor;
  TWPRect caret;
  if (!editor.Core().CaretRect(caret)) return PaintView(shared);
  QPainter painter(&shared.Target);
  constexpr int kBand = 8;
  editor.PaintDesktopRegion(painter, QRect(editor.Core().ScrollX(), caret.Top - kBand, shared.Target.width(),
                                           caret.Bottom - caret.Top + 2 * kBand));
}

// Every mark gone: the pages shown are checked afresh when painted.
void Unmark(TWPRichText& editor) {
  TWPSpellAsYouGo::RemoveMarks(editor.Document());
  TWPSpellAsYouGo::MarkAllPending(editor.Document());
}

double Milliseconds(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_MarkShownPages(benchmark::State& state) {
  TSpellEditor* shared = SharedOrSkip(state);
  if (shared == nullptr) return;
  TWPRichText& editor = *shared->Editor;
  editor.SetPageNumber(40);
  for (auto _ : state) {
    state.PauseTiming();
    Unmark(editor);
    state.ResumeTiming();
    PaintView(*shared);
  }
  state.counters["pages"] = shared->Pages;
}
BENCHMARK(BM_MarkShownPages)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TypeWithMarking(benchmark::State& state) {
  TSpellEditor* shared = SharedOrSkip(state);
  if (shared == nullptr) return;
  TWPRichText& editor = *shared->Editor;
  // Marking off gives the cost of the keystroke itself, for comparison.
  const bool marking = state.range(0) != 0;
  editor.Core().SetSpellAsYouGo(marking);
  editor.SetPageNumber(0);
  editor.Cursor().GotoPosition(editor.Document().Body()->FirstPar()->NextPar(), 12);
  PaintView(*shared);
  const QString typed = QStringLiteral("příliš žluťoučký kůň ");
  std::vector<double> keystrokes;
  std::vector<double> withoutPaint;
  int next = 0;
  for (auto _ : state) {
    const QString key = typed.mid(next++ % typed.size(), 1);
    QKeyEvent press(QEvent::KeyPress, key == u" " ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, key);
    const TClock::time_point start = TClock::now();
    QApplication::sendEvent(&editor, &press);
    editor.ReformatNow();
    withoutPaint.push_back(Milliseconds(TClock::now() - start));
    PaintCaretLine(*shared);
    keystrokes.push_back(Milliseconds(TClock::now() - start));
  }
  std::sort(keystrokes.begin(), keystrokes.end());
  std::sort(withoutPaint.begin(), withoutPaint.end());
  if (!keystrokes.empty()) {
    state.counters["median_ms"] = keystrokes[keystrokes.size() / 2];
    state.counters["slowest_ms"] = keystrokes.back();
    // The key and its layout (and checking) alone, before the view is painted.
    state.counters["median_unpainted_ms"] = withoutPaint[withoutPaint.size() / 2];
  }
  editor.Core().SetSpellAsYouGo(true);
}
BENCHMARK(BM_TypeWithMarking)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(105);

void BM_WholeDocumentInSlices(benchmark::State& state) {
  TSpellEditor* shared = SharedOrSkip(state);
  if (shared == nullptr) return;
  TWPRichText& editor = *shared->Editor;
  double longest = 0;
  int slices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TWPSpellAsYouGo::RemoveMarks(editor.Document());
    state.ResumeTiming();
    TWPSpellDocumentCheck check(editor.Core().SpellAsYouGo(), editor.Document());
    slices = 0;
    bool done = false;
    while (!done) {
      const TClock::time_point start = TClock::now();
      done = check.Step(TWPSpellBackground::kSlice);
      longest = std::max(longest, Milliseconds(TClock::now() - start));
      ++slices;
    }
  }
  state.counters["slices"] = slices;
  state.counters["longest_slice_ms"] = longest;
  state.counters["pages"] = shared->Pages;
}
BENCHMARK(BM_WholeDocumentInSlices)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same over a document already marked: what a restart after an edit costs.
void BM_RecheckMarkedDocument(benchmark::State& state) {
  TSpellEditor* shared = SharedOrSkip(state);
  if (shared == nullptr) return;
  TWPRichText& editor = *shared->Editor;
  TWPSpellDocumentCheck check(editor.Core().SpellAsYouGo(), editor.Document());
  while (!check.Step(std::chrono::seconds(10))) {
  }
  for (auto _ : state) {
    check.Restart();
    while (!check.Step(TWPSpellBackground::kSlice)) {
    }
  }
}
BENCHMARK(BM_RecheckMarkedDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
