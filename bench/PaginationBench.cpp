// Pagination of a long document through the Qt platform (offscreen), and re-pagination after typing on page 1.
// The document follows the big generated RTF document: per page a heading, three justified paragraphs, a list
// or a 4 x 3 table, and a closing paragraph, with a page break every tenth page. ZANT_BENCH_PAGES sets the
// number of pages (default 9000, about the 20 MB document).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WPDocument.h"
#include "WPPagination.h"
#include "WPQtPlatform.h"
#include "WPRTEPaint.h"

namespace {

using namespace zant;

const char16_t* const kWords[] = {u"Lorem", u"ipsum", u"dolor", u"sit", u"amet", u"consectetur", u"adipiscing",
                                  u"elit", u"sed", u"do", u"eiusmod", u"tempor", u"incididunt", u"ut", u"labore",
                                  u"et", u"dolore", u"magna", u"aliqua", u"příliš", u"žluťoučký", u"kůň"};

std::u16string Words(std::mt19937& rng, int count) {
  std::u16string text;
  for (int w = 0; w < count; ++w) {
    if (w > 0) text += u' ';
    text += kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  return text;
}

struct TBench {
  TWPRTFDataCollection Document;
  TWPQtPlatform Platform;
  std::unique_ptr<TWPRTFEngineBasis> Engine;
  std::unique_ptr<TWPPaginator> Paginator;
  TParagraph* FirstPageParagraph = nullptr;
};

std::unique_ptr<TBench> Build(int pages) {
  auto bench = std::make_unique<TBench>();
  TWPRTFDataCollection& doc = bench->Document;
  TWPRTFProps& props = *doc.Props();
  CharAttrRecord record;
  record.Set(WPAT_CharFont, props.FindOrAddFont("Times New Roman"));
  record.Set(WPAT_CharFontSize, 1200);
  const uint32_t plain = props.AttrCache().FindOrAddCharAttr(record);
  TTextHeader& header = doc.Header();
  header.SetPageWidth(11906);
  header.SetPageHeight(16838);
  header.SetLeftMargin(1417);
  header.SetRightMargin(1417);
  header.SetTopMargin(1417);
  header.SetBottomMargin(1417);
  std::mt19937 rng(7);
  TWPRTFDataBlock* body = doc.CheckHasBody();
  TParagraph* last = body->FirstPar();
  bool first = true;
  auto next = [&]() {
    TParagraph* p = body->FirstPar();
    if (!first) {
      p = TParagraph::CreateParagraph(&props, body);
      last->InsertAfter(p);
    }
    first = false;
    last = p;
    return p;
  };
  for (int page = 0; page < pages; ++page) {
    TParagraph* heading = next();
    heading->SetText(u"Kapitola " + std::u16string(1, static_cast<char16_t>(u'0' + page % 10)), plain);
    heading->SetAttr(WPAT_SpaceBefore, 240);
    heading->SetAttr(WPAT_ParKeepN, 1);
    for (int k = 0; k < 3; ++k) {
      TParagraph* p = next();
      p->SetText(Words(rng, 30 + static_cast<int>(rng() % 60)), plain);
      p->SetAttr(WPAT_SpaceAfter, 120);
      p->SetAttr(WPAT_Alignment, 3);
      if (bench->FirstPageParagraph == nullptr) bench->FirstPageParagraph = p;
    }
    if (page % 4 == 2) {
      TParagraph* table = last->CreateTable();
      TParagraph* previous = nullptr;
      for (int r = 0; r < 4; ++r) {
        auto builder = table->BeginRow(previous, true);
        for (int c = 0; c < 3; ++c) builder->AddCell()->SetText(Words(rng, 3), plain);
        previous = TParagraph::EndRow(std::move(builder));
      }
      last = table;
    } else {
      for (int k = 0; k < 3; ++k) next()->SetText(Words(rng, 9), plain);
    }
    TParagraph* closing = next();
    closing->SetText(Words(rng, 30 + static_cast<int>(rng() % 60)), plain);
    if (page % 10 == 9) closing->Include(psNewPage);
  }
  bench->Engine = std::make_unique<TWPRTFEngineBasis>(doc, bench->Platform);
  bench->Engine->SetResolution(96, 96);
  bench->Engine->SetOption(wpfDontBreakTables, true);
  bench->Paginator = std::make_unique<TWPPaginator>(*bench->Engine);
  bench->Engine->ReformatBlock(*body);
  return bench;
}

int Pages() {
  const char* value = std::getenv("ZANT_BENCH_PAGES");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 9000;
}

TBench& Shared() {
  static std::unique_ptr<TBench> bench = Build(Pages());
  return *bench;
}

void BM_PaginateWholeDocument(benchmark::State& state) {
  TBench& bench = Shared();
  TWPRTFDataBlock& body = *bench.Document.Body();
  for (auto _ : state) bench.Paginator->Paginate(body);
  state.counters["pages"] = bench.Paginator->PageCount(body);
  state.counters["paragraphs"] = body.ParagraphCount();
}
BENCHMARK(BM_PaginateWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// One character typed on page 1 and taken away again, with the re-layout and re-pagination the editor does.
void BM_RepaginateAfterTypingOnPageOne(benchmark::State& state) {
  TBench& bench = Shared();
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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
