// Memory an empty paragraph takes in the model and once laid out, and wildcard search in a long paragraph.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

#include "WPDocument.h"
#include "WPFakePlatform.h"
#include "WPIo.h"
#include "WPPagination.h"
#include "WPTextFinder.h"

namespace {

using namespace zant;

size_t AllocatedBytes() { return mallinfo2().uordblks; }

constexpr int kEmptyLines = 200000;

// Empty lines read as plain text, as a user opening such a file gets them; the counters give the bytes
// per paragraph the document holds, and the bytes per paragraph its layout adds.
void BM_EmptyParagraphMemory(benchmark::State& state) {
  const std::string lines = [] {
    std::string text;
    for (int i = 0; i < kEmptyLines; ++i) text += "\r\n";
    return text;
  }();
  double modelBytes = 0;
  double layoutBytes = 0;
  double lineBytes = 0;
  for (auto _ : state) {
    const size_t before = AllocatedBytes();
    auto document = std::make_unique<TWPRTFDataCollection>();
    TWPMemoryStream stream(lines);
    TWPLoadParams params;
    params.FormatString = "ANSI";
    LoadFromStream(*document, stream, params);
    const size_t loaded = AllocatedBytes();
    TWPFakePlatform platform;
    TWPRTFEngineBasis engine(*document, platform);
    engine.SetResolution(1440, 1440);
    engine.ReformatBlock(*document->Body());
    const size_t formatted = AllocatedBytes();
    TWPPaginator paginator(engine);
    paginator.Paginate(*document->Body());
    const size_t laidOut = AllocatedBytes();
    const double paragraphs = document->Body()->ParagraphCount();
    modelBytes = (static_cast<double>(loaded) - static_cast<double>(before)) / paragraphs;
    layoutBytes = (static_cast<double>(laidOut) - static_cast<double>(loaded)) / paragraphs;
    lineBytes = (static_cast<double>(formatted) - static_cast<double>(loaded)) / paragraphs;
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["model bytes per empty paragraph"] = modelBytes;
  state.counters["layout bytes per empty paragraph"] = layoutBytes;
  // Of these, what line layout keeps in the paragraph; the rest are the pages' line records.
  state.counters["line layout bytes per empty paragraph"] = lineBytes;
  state.counters["laid-out bytes per empty paragraph"] = modelBytes + layoutBytes;
}
BENCHMARK(BM_EmptyParagraphMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// A pattern with four wildcards over a paragraph of 10,000 characters: where it is not found (every start
// is tried) and where it is found at the end.
void BM_WildcardSearch(benchmark::State& state) {
  const bool found = state.range(0) != 0;
  TWPRTFDataCollection document;
  TParagraph* paragraph = document.Body()->FirstPar();
  paragraph->SetText(std::u16string(found ? 9999 : 10000, u'a') + (found ? u"b" : u""), 0);
  TWPTextFinder& finder = document.Cursor().Finder();
  bool result = false;
  for (auto _ : state) {
    finder.ToStart();
    result = finder.Next(u"a*a*a*a*b");
    benchmark::DoNotOptimize(result);
  }
  state.counters["found"] = result ? 1 : 0;
  state.counters["paragraph length"] = paragraph->CharCount();
}
BENCHMARK(BM_WildcardSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
