// Loading a large RTF document: throughput of the RTF reader in MB/s of input.
#include <benchmark/benchmark.h>

#include <string>

#include "BigRtf.h"
#include "WPIOReadRTF.h"

using namespace zant;

namespace {

void BM_RtfLoadBigDocument(benchmark::State& state) {
  const std::string& data = BigRtfDocument();
  if (data.empty()) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  TWPMemoryStream stream(data);
  for (auto _ : state) {
    stream.Seek(0);
    TWPRTFDataCollection document;
    TWPRTFReader reader(&document);
    TWPLoadParams params;
    params.FormatString = "RTF";
    params.Reader = &reader;
    LoadFromStream(document, stream, params);
    benchmark::DoNotOptimize(document.Body()->FirstPar());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(data.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RtfLoadBigDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
