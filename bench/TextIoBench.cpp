// Loading and saving a 50 MB text file as plain 8-bit and as Unicode text; bytes/s is the figure to watch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "WPIo.h"

using namespace zant;

namespace {

constexpr size_t kTextSize = 50u * 1024 * 1024;

// Lines of 20 to 120 characters with some Windows-1252 letters, as an ordinary long text has.
const std::string& SampleText() {
  static const std::string text = [] {
    std::string out;
    out.reserve(kTextSize + 256);
    const std::string words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "caf\xE9", "na\xEFve",
                                 "\x80uro", "\x8Akoda", "paragraph", "text", "editor", "document"};
    uint32_t seed = 12345;
    size_t lineLength = 0;
    size_t target = 60;
    while (out.size() < kTextSize) {
      seed = seed * 1103515245 + 12345;
      out += words[(seed >> 16) % 16];
      lineLength += 6;
      if (lineLength >= target) {
        out += "\r\n";
        lineLength = 0;
        target = 20 + (seed >> 8) % 100;
      } else {
        out += ' ';
      }
    }
    return out;
  }();
  return text;
}

void LoadDocument(TWPRTFDataCollection& document, TWPStream& stream, const char* format) {
  TWPLoadParams params;
  params.FormatString = format;
  if (!LoadFromStream(document, stream, params)) std::abort();
}

void BM_LoadPlainTextFromMemory(benchmark::State& state) {
  const std::string& text = SampleText();
  TWPMemoryStream stream(text);
  for (auto _ : state) {
    stream.Seek(0);
    auto document = std::make_unique<TWPRTFDataCollection>();
    LoadDocument(*document, stream, "ANSI");
    benchmark::DoNotOptimize(document->Body()->FirstPar());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_LoadPlainTextFromFile(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "zant-bench-text.txt").string();
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(SampleText().data(), 1, SampleText().size(), file);
    std::fclose(file);
  }
  for (auto _ : state) {
    TWPFileStream stream;
    if (!stream.OpenRead(path)) std::abort();
    auto document = std::make_unique<TWPRTFDataCollection>();
    LoadDocument(*document, stream, "ANSI");
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SampleText().size()));
}

void BM_SaveText(benchmark::State& state, const char* format) {
  TWPMemoryStream source(SampleText());
  TWPRTFDataCollection document;
  LoadDocument(document, source, "ANSI");
  int64_t bytes = 0;
  for (auto _ : state) {
    TWPMemoryStream stream;
    stream.Reserve(2 * kTextSize + 4096);
    TWPSaveParams params;
    params.FormatString = format;
    if (!SaveToStream(document, stream, params)) std::abort();
    bytes += stream.Size();
  }
  state.SetBytesProcessed(bytes);
}

void BM_LoadUnicodeText(benchmark::State& state) {
  TWPMemoryStream source(SampleText());
  TWPRTFDataCollection document;
  LoadDocument(document, source, "ANSI");
  TWPMemoryStream unicode;
  TWPSaveParams params;
  params.FormatString = "UNICODE";
  SaveToStream(document, unicode, params);
  for (auto _ : state) {
    unicode.Seek(0);
    auto loaded = std::make_unique<TWPRTFDataCollection>();
    LoadDocument(*loaded, unicode, "UNICODE");
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * unicode.Size());
}

}  // namespace

BENCHMARK(BM_LoadPlainTextFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadPlainTextFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveText, ansi, "ANSI")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveText, ansi_1250, "ANSI-codepage1250,")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveText, unicode, "UNICODE")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadUnicodeText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
