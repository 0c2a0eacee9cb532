// HTML throughput on the content of the large generated document: the writer in MB/s of HTML written,
// the reader in MB/s of HTML read, and LibreOffice's HTML import of the same file beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BigRtf.h"
#include "WPIOHTMLReader.h"
#include "WPIOHTMLWriter.h"
#include "WPIOReadRTF.h"

using namespace zant;

namespace {

// The big document, read once.
TWPRTFDataCollection* BigDocument() {
  // The lambda runs on the first call only, so loading is paid once and both the writer benchmark
  // and BigHtml use the same document. A null result is kept as well and tells callers that there
  // is no RTF to work on. The document stays allocated until the process ends.
  static TWPRTFDataCollection* document = [] {
    const std::string& rtf = BigRtfDocument();
    if (rtf.empty()) return static_cast<TWPRTFDataCollection*>(nullptr);
    auto* loaded = new TWPRTFDataCollection();
    TWPMemoryStream stream(rtf);
    TWPLoadParams params;
    params.FormatString = "RTF";
    LoadFromStream(*loaded, stream, params);
    return loaded;
  }();
  return document;
}

// Writes the shared document to HTML once and keeps the text as input for the two import
// benchmarks. An empty string means that the document could not be loaded, so callers test for
// that first.
const std::string& BigHtml() {
  static const std::string html = [] {
    TWPRTFDataCollection* document = BigDocument();
    if (document == nullptr) return std::string();
    TWPMemoryStream stream;
    TWPHTMLWriter writer(document);
    writer.SetOptions("HTML");
    writer.WriteToStream(stream, document->Body());
    return stream.Text();
  }();
  return html;
}

void BM_HtmlWriteBigDocument(benchmark::State& state) {
  TWPRTFDataCollection* document = BigDocument();
  if (document == nullptr) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  // Keeps the size from the latest pass. The rates below multiply it by the iteration count, which
  // holds because each pass writes the same document with the same options.
  size_t written = 0;
  for (auto _ : state) {
    TWPMemoryStream stream;
    TWPHTMLWriter writer(document);
    writer.SetOptions("HTML");
    writer.WriteToStream(stream, document->Body());
    written = static_cast<size_t>(stream.Size());
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(written));
  // The library multiplies this value by the iterations and divides by the elapsed time: 20 MB
  // written 10 times in 4 seconds shows as 50 MB/s. A megabyte here is 1,000,000 bytes.
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(written) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HtmlWriteBigDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HtmlReadBigDocument(benchmark::State& state) {
  const std::string& html = BigHtml();
  if (html.empty()) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  TWPMemoryStream stream(html);
  for (auto _ : state) {
    // The stream is shared by all iterations and the previous load has moved its position, so it
    // must be rewound before each read.
    stream.Seek(0);
    // A new document per iteration keeps loads from piling up in one document. Its construction
    // and destruction are part of the measured time.
    TWPRTFDataCollection document;
    TWPHTMLReader reader(&document);
    TWPLoadParams params;
    params.FormatString = "HTML";
    params.Reader = &reader;
    LoadFromStream(document, stream, params);
    benchmark::DoNotOptimize(document.Body()->FirstPar());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(html.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HtmlReadBigDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// LibreOffice's HTML import of the same file (its conversion to plain text, start-up included), for
// the side-by-side comparison with the reader above.
void BM_LibreOfficeHtmlImportBigDocument(benchmark::State& state) {
  const std::string& html = BigHtml();
  if (html.empty() || std::system("command -v soffice > /dev/null 2>&1") != 0) {
    state.SkipWithError("soffice or the big document is missing");
    return;
  }
  const std::filesystem::path folder = std::filesystem::path(ZANT_BENCH_OUT_DIR) / "html-bench";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "big.html";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before soffice opens it.
  std::ofstream(file, std::ios::binary).write(html.data(), static_cast<std::streamsize>(html.size()));
  // Pointing HOME at the bench folder keeps the soffice profile away from the user's own.
  const std::string command = "HOME=" + folder.string() + " soffice --headless --infilter='HTML (StarWriter)' --convert-to txt:Text --outdir " +
                              folder.string() + " " + file.string() + " > /dev/null 2>&1";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0) {
      state.SkipWithError("soffice failed");
      return;
    }
    // Passes on the wall time of the child process, which UseManualTime in the registration makes
    // the reported time.
    state.SetIterationTime(seconds);
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(html.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LibreOfficeHtmlImportBigDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
