// Writing a large document as RTF: the 20 MB document of the generator script is loaded once, then saved
// repeatedly; bytes/s (of RTF written) is the figure to watch.
#include <benchmark/benchmark.h>

#include <string>

#include "BigRtf.h"
#include "WPIo.h"

using namespace zant;

namespace {

void BM_WriteBigRtf(benchmark::State& state) {
  const std::string& input = BigRtfDocument();
  if (input.empty()) {
    state.SkipWithError("the generator script could not run");
    return;
  }
  TWPRTFDataCollection document;
  TWPMemoryStream source(input);
  TWPLoadParams load;
  load.FormatString = "RTF";
  LoadFromStream(document, source, load);
  size_t written = 0;
  for (auto _ : state) {
    TWPMemoryStream out;
    out.Reserve(input.size() + input.size() / 2);
    TWPSaveParams save;
    save.FormatString = "RTF";
    if (!SaveToStream(document, out, save)) {
      state.SkipWithError("save failed");
      return;
    }
    written = static_cast<size_t>(out.Size());
    benchmark::DoNotOptimize(out.Memory());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(written));
  state.counters["output_MB"] = static_cast<double>(written) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WriteBigRtf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
