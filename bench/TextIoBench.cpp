// Loading and saving a 50 MB text file (English in 1252, Czech in 1250) as plain 8-bit and as Unicode text;
// bytes/s is the figure to watch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "WPIo.h"

using namespace zant;

namespace {

// Measures text import and export with two generated samples, each tied to the 8-bit format it is
// read in. The load benchmarks parse a sample from memory or from a temporary file; the save
// benchmarks load it once, untimed, and then write it repeatedly. Helpers abort the program on
// failure, so a failed load cannot pass for a fast one.
constexpr size_t kTextSize = 50u * 1024 * 1024;

// Lines of 20 to 120 characters built from the given words, as an ordinary long text has.
std::string MakeText(const std::string (&words)[16]) {
  // The 256 spare bytes hold the last word and its separator, which may go past kTextSize, so the
  // string never has to grow.
  std::string out;
  out.reserve(kTextSize + 256);
  uint32_t seed = 12345;
  size_t lineLength = 0;
  size_t target = 60;
  while (out.size() < kTextSize) {
    // A linear congruential generator with a fixed seed, wrapping at 32 bits, gives the same text
    // on every run. The word is picked from the higher bits because the lowest bits of such a
    // generator repeat after a few steps.
    seed = seed * 1103515245 + 12345;
    out += words[(seed >> 16) % 16];
    // Each word counts as 6 characters whatever its real length, so the first target of 60 ends
    // the line after 10 words, and a target of 20 after 4.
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
}

// Mostly English with some Windows-1252 letters.
const std::string& SampleText() {
  static const std::string words[16] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "caf\xE9",
                                        "na\xEFve", "\x80uro", "\x8Akoda", "paragraph", "text", "editor", "document"};
  static const std::string text = MakeText(words);
  return text;
}

// Czech in Windows-1250, with accented letters in most words.
const std::string& CzechText() {
  // Some literals are split because a hex escape takes in every hex digit that follows: without
  // the split, the b and e of the next letters would become part of the escape.
  static const std::string words[16] = {"p\xF8\xEDli\x9A", "\x9Elu\x9Dou\xE8k\xFD", "k\xF9\xF2",
                                        "\xFAp\xECl",       "\xEF\xE1" "belsk\xE9",  "\xF3" "dy",
                                        "v\xEC" "ta",        "\xF8" "eka",             "dokument",
                                        "odstavec",          "text",                  "editor",
                                        "a",                 "se",                    "\xC8" "esk\xE1",
                                        "\x8Akoda"};
  static const std::string text = MakeText(words);
  return text;
}

constexpr const char* kCzechFormat = "ANSI-codepage1250,";

void LoadDocument(TWPRTFDataCollection& document, TWPStream& stream, const char* format) {
  TWPLoadParams params;
  params.FormatString = format;
  if (!LoadFromStream(document, stream, params)) std::abort();
}

// Each text with the format it is read and written in.
struct TSample {
  // A function and not the text itself, so the 50 MB are built only when a benchmark first asks
  // for them.
  const std::string& (*Text)();
  const char* Format;
};
const TSample kEnglish1252{&SampleText, "ANSI"};
const TSample kCzech1250{&CzechText, kCzechFormat};

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
}

void BM_LoadPlainTextFromMemory(benchmark::State& state, const TSample& sample) {
  const std::string& text = sample.Text();
  TWPMemoryStream stream(text);
  for (auto _ : state) {
    // One stream serves all passes and has to be rewound before each.
    stream.Seek(0);
    auto document = std::make_unique<TWPRTFDataCollection>();
    LoadDocument(*document, stream, sample.Format);
    benchmark::DoNotOptimize(document->Body()->FirstPar());
    // The document is destroyed with the clock stopped, so that the figure covers loading only.
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_LoadPlainTextFromFile(benchmark::State& state, const TSample& sample) {
  const std::string path = TempPath("zant-bench-text.txt");
  // The file is written before the loop; opening and reading it are timed.
  WriteFile(path, sample.Text());
  for (auto _ : state) {
    TWPFileStream stream;
    if (!stream.OpenRead(path)) std::abort();
    auto document = std::make_unique<TWPRTFDataCollection>();
    LoadDocument(*document, stream, sample.Format);
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.Text().size()));
}

// The sample is loaded in its own format but saved in the given one, so a 1250 text can be written
// as UTF-8, for example.
void BM_SaveText(benchmark::State& state, const TSample& sample, const char* format) {
  TWPMemoryStream source(sample.Text());
  TWPRTFDataCollection document;
  LoadDocument(document, source, sample.Format);
  int64_t bytes = 0;
  for (auto _ : state) {
    TWPMemoryStream stream;
    // UNICODE output takes two bytes for each single-byte character of the sample. Reserving that
    // much up front keeps the buffer from being reallocated while it is filled.
    stream.Reserve(2 * kTextSize + 4096);
    TWPSaveParams params;
    params.FormatString = format;
    if (!SaveToStream(document, stream, params)) std::abort();
    // Counts the bytes written, so the UNICODE rate refers to about twice as many bytes as the
    // 8-bit one for the same text.
    bytes += stream.Size();
  }
  state.SetBytesProcessed(bytes);
}

void BM_SaveTextToFile(benchmark::State& state, const TSample& sample) {
  TWPMemoryStream source(sample.Text());
  TWPRTFDataCollection document;
  LoadDocument(document, source, sample.Format);
  const std::string path = TempPath("zant-bench-saved.txt");
  int64_t bytes = 0;
  for (auto _ : state) {
    TWPFileStream stream;
    if (!stream.OpenWrite(path)) std::abort();
    TWPSaveParams params;
    params.FormatString = sample.Format;
    // Closing belongs to the timed save, and its result is checked because a write error may show
    // only then.
    if (!SaveToStream(document, stream, params) || !stream.Close()) std::abort();
    // The sample's size stands for the output here, since the text is saved in the format it was
    // loaded from.
    bytes += static_cast<int64_t>(sample.Text().size());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(bytes);
}

// The Czech sample is first converted to UNICODE in memory, outside the loop; only loading that
// result is timed.
void BM_LoadUnicodeText(benchmark::State& state) {
  TWPMemoryStream source(CzechText());
  TWPRTFDataCollection document;
  LoadDocument(document, source, kCzechFormat);
  TWPMemoryStream unicode;
  TWPSaveParams params;
  params.FormatString = "UNICODE";
  SaveToStream(document, unicode, params);
  for (auto _ : state) {
    // Needed on the first pass too, as the save has just written to this stream.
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

// Three runs each: a run loads or writes 50 MB, and the figure is a rate.
#define ZANT_TEXT_BENCH(...) __VA_ARGS__->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
// The second argument becomes part of the reported name, as in BM_LoadPlainTextFromMemory/ansi.
// Rates use wall-clock time, so waiting for the disk counts in the file benchmarks.
ZANT_TEXT_BENCH(BENCHMARK_CAPTURE(BM_LoadPlainTextFromMemory, ansi, kEnglish1252));
ZANT_TEXT_BENCH(BENCHMARK_CAPTURE(BM_LoadPlainTextFromMemory, czech_1250, kCzech1250));
ZANT_TEXT_BENCH(BENCHMARK_CAPTURE(BM_LoadPlainTextFromFile, czech_1250, kCzech1250));
ZANT_TEXT_BENCH(BENCHMARK_CAPTURE(BM_SaveText, ansi, kEnglish1252, "ANSI"));
ZANT_TEXT_BENCH(BENCHMARK_CAPTURE(BM_SaveText, czech_1250, kCzech1250, kCzechFormat));
ZANT_TEXT_BENCH(BENCHMARK_CAPTURE(BM_SaveTextToFile, czech_1250, kCzech1250));
// Code page 65001 is UTF-8, so accented letters grow from one byte to two on saving.
ZANT_TEXT_BENCH(BENCHMARK_CAPTURE(BM_SaveText, utf8, kCzech1250, "ANSI-codepage65001,"));
ZANT_TEXT_BENCH(BENCHMARK_CAPTURE(BM_SaveText, unicode, kCzech1250, "UNICODE"));
ZANT_TEXT_BENCH(BENCHMARK(BM_LoadUnicodeText));

BENCHMARK_MAIN();
