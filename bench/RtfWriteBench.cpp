// Writing a large document as RTF: the 20 MB document of the generator script is loaded once, then saved
// repeatedly; bytes/s (of RTF written) is the figure to watch.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "WPIo.h"

using namespace zant;

namespace {

// The generated document, made at bench time in a private temporary folder (never committed).
const std::string& BigRtf() {
  static const std::string bytes = [] {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zant-bench-rtfw-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path out = folder / "big.rtf";
    const std::string command = std::string("python3 '") + ZANT_SHARED_DIR + "/tools/gen_big_rtf.py' 9000 '" +
                                out.string() + "'";
    std::string data;
    if (std::system(command.c_str()) == 0) {
      std::ifstream in(out, std::ios::binary);
      std::stringstream buffer;
      buffer << in.rdbuf();
      data = buffer.str();
    }
    std::filesystem::remove_all(folder);
    return data;
  }();
  return bytes;
}

void BM_WriteBigRtf(benchmark::State& state) {
  const std::string& input = BigRtf();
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
