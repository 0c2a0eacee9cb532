// Loading a large RTF document: throughput of the RTF reader in MB/s of input.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WPIOReadRTF.h"

using namespace zant;

// Times the RTF reader alone: the document is generated by a Python script if needed, read into
// memory once, and then parsed again and again from a memory stream. Disk access and generation
// therefore stay outside the measured loop.
extern char** environ;

namespace {

// The test document is generated into the build folder on first use, never kept in the repository.
std::string BigDocument() {
  // Kept for later calls in the same process. After a failure it stays empty, so the next call
  // tries again.
  static std::string data;
  if (!data.empty()) return data;
  // A file left by an earlier run is used as it is; delete it to have a changed generator script
  // take effect.
  const std::filesystem::path file = std::filesystem::path(ZANT_BENCH_OUT_DIR) / "big.rtf";
  if (!std::filesystem::exists(file)) {
    const std::string script = std::string(ZANT_SHARED_DIR) + "/tools/gen_big_rtf.py";
    const std::string target = file.string();
    char* args[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), const_cast<char*>("9000"),
                    const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, args, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        status != 0) {
      return data;
    }
  }
  std::ifstream in(file, std::ios::binary);
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return data;
}

void BM_RtfLoadBigDocument(benchmark::State& state) {
  const std::string data = BigDocument();
  if (data.empty()) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  TWPMemoryStream stream(data);
  for (auto _ : state) {
    // The previous pass left the stream at its end, so it must be rewound before loading.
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
  // The library multiplies this value by the iterations and divides by the time: 20 MB read 10
  // times in 4 s gives 50 MB/s.
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(data.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RtfLoadBigDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
