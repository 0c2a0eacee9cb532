// Pagination of a long document through the Qt platform (offscreen), and re-pagination after typing on page 1.
// The document is the generated 20 MB RTF document, read by the RTF reader.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BigRtf.h"
#include "WPDocument.h"
#include "WPFieldResults.h"
#include "WPIo.h"
#include "WPPagination.h"
#include "WPQtPlatform.h"
#include "WPRTEPaint.h"

namespace {

using namespace zant;

struct TBench {
  TWPRTFDataCollection Document;
  TWPQtPlatform Platform;
  std::unique_ptr<TWPRTFEngineBasis> Engine;
  std::unique_ptr<TWPPaginator> Paginator;
  TParagraph* FirstPageParagraph = nullptr;
};

// The generated 20 MB RTF document as the RTF reader loads it, laid out once.
std::unique_ptr<TBench> Build() {
  auto bench = std::make_unique<TBench>();
  const std::string& data = BigRtfDocument();
  if (data.empty()) return nullptr;
  TWPMemoryStream stream(data);
  TWPLoadParams params;
  params.FormatString = "RTF";
  if (!LoadFromStream(bench->Document, stream, params)) return nullptr;
  TWPRTFDataBlock* body = bench->Document.Body();
  for (TParagraph* p = body->FirstPar(); p != nullptr; p = p->NextPar()) {
    if (!p->IsTable() && p->CharCount() > 0) {
      bench->FirstPageParagraph = p;
      break;
    }
  }
  bench->Engine = std::make_unique<TWPRTFEngineBasis>(bench->Document, bench->Platform);
  bench->Engine->SetResolution(96, 96);
  bench->Paginator = std::make_unique<TWPPaginator>(*bench->Engine);
  bench->Engine->ReformatBlock(*body);
  return bench;
}

TBench* Shared() {
  static std::unique_ptr<TBench> bench = Build();
  return bench.get();
}

void BM_PaginateWholeDocument(benchmark::State& state) {
  if (Shared() == nullptr || Shared()->FirstPageParagraph == nullptr) {
    state.SkipWithError("cannot generate or load big.rtf (python3 and the shared tools are needed)");
    return;
  }
  TBench& bench = *Shared();
  TWPRTFDataBlock& body = *bench.Document.Body();
  for (auto _ : state) bench.Paginator->Paginate(body);
  state.counters["pages"] = bench.Paginator->PageCount(body);
  state.counters["paragraphs"] = body.ParagraphCount();
}
BENCHMARK(BM_PaginateWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// One character typed on page 1 and taken away again, with the re-layout and re-pagination the editor does.
void BM_RepaginateAfterTypingOnPageOne(benchmark::State& state) {
  if (Shared() == nullptr || Shared()->FirstPageParagraph == nullptr) {
    state.SkipWithError("cannot generate or load big.rtf (python3 and the shared tools are needed)");
    return;
  }
  TBench& bench = *Shared();
  TWPRTFDataBlock& body = *bench.Document.Body();
  bench.Paginator->Paginate(body);
  TParagraph* p = bench.FirstPageParagraph;
  const std::u16string original(p->Text());
  const uint32_t attr = p->CharAttr(0);
  const int pagesBefore = bench.Paginator->PageCount(body);
  bool longer = false;
  int laidOut = 0;
  for (auto _ : state) {
    longer = !longer;
    p->SetText(longer ? original + u"x" : original, attr);
    p->Include(psMustReformat);
    bench.Engine->ReformatParagraph(*p);
    bench.Paginator->Repaginate(body, *p);
    laidOut = std::max(laidOut, bench.Paginator->PagesLaidOut());
  }
  state.counters["pages"] = bench.Paginator->PageCount(body);
  state.counters["page count kept"] = bench.Paginator->PageCount(body) == pagesBefore ? 1 : 0;
  state.counters["most pages redone"] = laidOut;
}
BENCHMARK(BM_RepaginateAfterTypingOnPageOne)->Unit(benchmark::kMicrosecond);

// Pagination with field results, as the converter and the editor run it. The generated document shows the
// page number in its header; with Arg 1 a paragraph in the middle of the body shows it too, and is measured
// again once the page count is known (with Arg 0 nothing is done a second time).
void BM_PaginateWithPageNumbers(benchmark::State& state) {
  if (Shared() == nullptr || Shared()->FirstPageParagraph == nullptr) {
    state.SkipWithError("cannot generate or load big.rtf (python3 and the shared tools are needed)");
    return;
  }
  TBench& bench = *Shared();
  TWPRTFDataBlock& body = *bench.Document.Body();
  TWPFieldResults fields(*bench.Engine, bench.Paginator.get());
  TParagraph* middle = body.FirstPar();
  for (int i = 0, n = body.ParagraphCount() / 2; i < n && middle->NextPar() != nullptr; ++i) middle = middle->NextPar();
  while (!IsTextPar(middle) && middle->NextPar() != nullptr) middle = middle->NextPar();
  TWPTextObj* field = nullptr;
  if (state.range(0) != 0) {
    field = middle->CreateObjectAt(middle->CharCount(), wpobjTextObject, false, false);
    field->SetName("PAGE");
  }
  for (auto _ : state) {
    state.PauseTiming();
    bench.Engine->InvalidateBlock(body);
    state.ResumeTiming();
    fields.Paginate(body);
  }
  state.counters["pages"] = bench.Paginator->PageCount(body);
  state.counters["pages laid out by the last pass"] = bench.Paginator->PagesLaidOut();
  if (field != nullptr) middle->DeleteCharAt(middle->CharCount() - 1);
  bench.Engine->SetObjectDisplay(nullptr);
}
BENCHMARK(BM_PaginateWithPageNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
