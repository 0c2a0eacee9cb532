// Creating a large document in the text store: time, and bytes of store per character.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "WPDocument.h"

using namespace zant;

namespace {

// Builds a document of 6,000,000 characters paragraph by paragraph and compares the heap in use
// before and after. The growth covers the paragraphs, their attributes and the document object
// itself, so the figure is the full cost per character.
constexpr int kParagraphs = 100000;
constexpr int kCharsPerParagraph = 60;
constexpr int kDistinctAttrs = 20;

// Large blocks that malloc maps directly are counted in hblkhd and not in uordblks, so both are
// added.
size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BuildDocument(TWPRTFDataCollection& doc) {
  TWPRTFProps& props = *doc.Props();
  TWPRTFDataBlock* body = doc.Body();
  uint32_t attrs[kDistinctAttrs];
  for (int i = 0; i < kDistinctAttrs; ++i) {
    CharAttrRecord r;
    // Sizes from 800 to 2700 make all 20 records different, although the styles repeat every four.
    r.Set(WPAT_CharFontSize, 800 + 100 * i);
    r.Set(WPAT_CharStyleON, i % 4);
    attrs[i] = props.AttrCache().FindOrAddCharAttr(r);
  }
  std::u16string text;
  for (int i = 0; i < kCharsPerParagraph; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
  TParagraph* p = body->FirstPar();
  for (int n = 0; n < kParagraphs; ++n) {
    // The body already has its first paragraph, which takes the text for n = 0.
    if (n > 0) {
      TParagraph* next = TParagraph::CreateParagraph(&props, body);
      p->InsertAfter(next);
      p = next;
    }
    // Paragraph 15 gets attribute 15, then attribute 2 (22 % 20) for characters 20 to 39, which
    // makes three runs of 20.
    p->SetText(text, attrs[n % kDistinctAttrs]);
    // Runs of formatting inside the paragraph, as a loaded document has them.
    for (int c = 20; c < 40; ++c) p->SetCharAttrIndex(c, attrs[(n + 7) % kDistinctAttrs]);
  }
}

void BM_CreateDocument(benchmark::State& state) {
  double bytesPerChar = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto doc = std::make_unique<TWPRTFDataCollection>();
    BuildDocument(*doc);
    const size_t after = HeapInUse();
    bytesPerChar = static_cast<double>(after - before) / (static_cast<double>(kParagraphs) * kCharsPerParagraph);
    // Freeing is not timed, but must happen before the next pass takes its starting figure.
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_char"] = bytesPerChar;
  state.counters["chars"] = static_cast<double>(kParagraphs) * kCharsPerParagraph;
}
BENCHMARK(BM_CreateDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
