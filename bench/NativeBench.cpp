// The native WPT format on the large generated document: write and read throughput in MB/s of WPT bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BigRtf.h"
#include "WPIONative.h"
#include "WPIOReadRTF.h"

using namespace zant;

namespace {

// The large document read from its RTF once, and its WPT bytes.
struct TBigWpt {
  // Kept alive beside the bytes because the write benchmark serialises it again in every
  // iteration.
  std::unique_ptr<TWPRTFDataCollection> Document;
  std::string Bytes;
};

// Loads the RTF and writes it as WPT on the first call, outside any timed loop. Returns null when
// there is no RTF, which both benchmarks check before use. The static owns the result, so callers
// must not delete it.
const TBigWpt* BigWpt() {
  static const std::unique_ptr<TBigWpt> big = [] {
    const std::string& rtf = BigRtfDocument();
    if (rtf.empty()) return std::unique_ptr<TBigWpt>();
    auto made = std::make_unique<TBigWpt>();
    made->Document = std::make_unique<TWPRTFDataCollection>();
    TWPMemoryStream stream(rtf);
    TWPLoadParams params;
    params.FormatString = "RTF";
    LoadFromStream(*made->Document, stream, params);
    TWPMemoryStream out;
    TWPTWriter writer(made->Document.get());
    writer.WriteToStream(out, nullptr);
    made->Bytes = out.Text();
    return made;
  }();
  return big.get();
}

// Reports the throughput for a run in which every iteration handled the given number of bytes.
// MB/s is scaled by iterations and time, while MB is the plain size: 5,000,000 bytes shows as 5.
void Rate(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_WptWriteBigDocument(benchmark::State& state) {
  const TBigWpt* big = BigWpt();
  if (big == nullptr) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  for (auto _ : state) {
    TWPMemoryStream out;
    // The output size is known from BigWpt, so reserving it with some room to spare keeps buffer
    // growth out of the measurement.
    out.Reserve(big->Bytes.size() + 4096);
    TWPTWriter writer(big->Document.get());
    writer.WriteToStream(out, nullptr);
    benchmark::DoNotOptimize(out.Size());
  }
  Rate(state, big->Bytes.size());
}
BENCHMARK(BM_WptWriteBigDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WptReadBigDocument(benchmark::State& state) {
  const TBigWpt* big = BigWpt();
  if (big == nullptr) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  TWPMemoryStream stream(big->Bytes);
  for (auto _ : state) {
    // The previous iteration has read the shared stream, so it must go back to the start.
    stream.Seek(0);
    TWPRTFDataCollection document;
    TWPTReader reader(&document);
    TWPLoadParams params;
    params.FormatString = "WPT";
    params.Reader = &reader;
    LoadFromStream(document, stream, params);
    benchmark::DoNotOptimize(document.Body()->FirstPar());
  }
  Rate(state, big->Bytes.size());
}
BENCHMARK(BM_WptReadBigDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
