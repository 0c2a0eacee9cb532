// PDF export of the generated 500-page document (load, layout and export, as zant-convert does it), side by
// side with LibreOffice's PDF export of the same file; and our export of the 9000-page document. The file
// sizes are reported as counters.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BigRtf.h"
#include "WPIo.h"
#include "WPPrintSource.h"
#include "ZPDFExport.h"

// Times the whole way from an RTF file on disk to a PDF, once through the library's own loader and
// exporter and once by running soffice as a child process. The inputs come from GeneratedRtfFile,
// and the PDFs go into one temporary folder per process, which a benchmark removes when it
// finishes and the next one creates again. main sets up Qt before any benchmark runs.
extern char** environ;

namespace {

using namespace zant;
namespace fs = std::filesystem;

// The process id in the name keeps simultaneous runs apart. A folder that already exists is simply
// reused.
fs::path OutFolder() {
  const fs::path folder = fs::temp_directory_path() / ("zant-pdf-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder;
}

void ExportOnce(benchmark::State& state, int pages) {
  const std::string input = GeneratedRtfFile(pages);
  if (input.empty()) {
    state.SkipWithError("the generated document could not be made");
    return;
  }
  const fs::path output = OutFolder() / "ours.pdf";
  // Opening and loading are timed too, since soffice must also read the file on each pass.
  for (auto _ : state) {
    TWPRTFDataCollection document;
    TWPFileStream stream;
    if (!stream.OpenRead(input)) {
      state.SkipWithError("cannot read the generated document");
      return;
    }
    TWPLoadParams params;
    params.FormatString = "RTF";
    LoadFromStream(document, stream, params);
    ExportDocumentToPdf(document, output.string());
  }
  state.counters["pdf_bytes"] = static_cast<double>(fs::file_size(output));
  fs::remove_all(output.parent_path());
}

void BM_PdfExport500(benchmark::State& state) { ExportOnce(state, 500); }
void BM_PdfExport9000(benchmark::State& state) { ExportOnce(state, 9000); }

void BM_LibreOfficePdfExport500(benchmark::State& state) {
  const std::string input = GeneratedRtfFile(500);
  const fs::path folder = OutFolder();
  // A profile of its own keeps soffice apart from the user's settings and from an instance already
  // open.
  const std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
  const std::string outdir = folder.string();
  for (auto _ : state) {
    char* args[] = {const_cast<char*>("soffice"), const_cast<char*>(profile.c_str()), const_cast<char*>("--headless"),
                    const_cast<char*>("--convert-to"), const_cast<char*>("pdf"), const_cast<char*>("--outdir"),
                    const_cast<char*>(outdir.c_str()), const_cast<char*>(input.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    // The order matters: nothing is started without an input, and waitpid needs the pid of a
    // successful spawn. A status of 0 means a normal exit with code 0.
    if (input.empty() || posix_spawnp(&pid, "soffice", nullptr, nullptr, args, environ) != 0 ||
        waitpid(pid, &status, 0) < 0 || status != 0) {
      state.SkipWithError("soffice is not installed or failed");
      break;
    }
  }
  // soffice names its result after the input, so a.rtf becomes a.pdf.
  const fs::path pdf = folder / (fs::path(input).stem().string() + ".pdf");
  if (fs::exists(pdf)) state.counters["pdf_bytes"] = static_cast<double>(fs::file_size(pdf));
  fs::remove_all(folder);
}

BENCHMARK(BM_PdfExport500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibreOfficePdfExport500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PdfExport9000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is chosen only if neither a platform nor an X display is set.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
