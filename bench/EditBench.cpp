// Typing benchmark: characters typed one at a time into the middle of a long document, with undo on.
#include <benchmark/benchmark.h>

#include <string>

#include "WPCursor.h"
#include "WPUndo.h"

namespace {

using namespace zant;

// Types 10,000 characters one at a time into the middle paragraph of a document of the given size
// (paragraph 5,000 of 10,000); the time per iteration is the time of one key.
void BM_TypeIntoMiddleParagraph(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  TWPRTFDataCollection doc;
  TWPRTFDataBlock* body = doc.Body();
  body->FirstPar()->SetText(u"The first paragraph of the document", 0);
  TParagraph* last = body->FirstPar();
  for (int i = 1; i < paragraphs; ++i) {
    TParagraph* p = TParagraph::CreateParagraph(doc.Props(), body);
    p->SetText(u"Some text in a paragraph of its own.", 0);
    last->InsertAfter(p);
    last = p;
  }
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  TWPRTFDataCursor& cursor = doc.Cursor();
  TParagraph* middle = body->FirstPar();
  for (int i = 0; i < paragraphs / 2; ++i) middle = middle->NextPar();
  cursor.GotoPosition(middle, 10);
  // The first key takes the paragraph's undo snapshot and locates it in the tree (one walk); the keys
  // after it are what typing costs.
  cursor.TypeText(u"-");
  const std::u16string letters = u"abcdefghij";
  int typed = 0;
  for (auto _ : state) {
    if (typed == 10000) {
      state.PauseTiming();
      middle->DeleteChars(10, middle->CharCount());
      stack.Clear();
      cursor.GotoPosition(middle, 10);
      typed = 0;
      state.ResumeTiming();
    }
    cursor.TypeText(letters.substr(static_cast<size_t>(typed % 10), 1));
    ++typed;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeIntoMiddleParagraph)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
