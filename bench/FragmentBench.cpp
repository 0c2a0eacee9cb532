// Inserting a fragment of about 1 MB of text into the middle of the large generated document, with undo on.
#include <benchmark/benchmark.h>

#include <string>

#include "BigRtf.h"
#include "WPFragment.h"
#include "WPIOReadRTF.h"
#include "WPUndo.h"

using namespace zant;

namespace {

// Measures the cost of placing a large fragment into the middle of a big document while an undo
// stack is linked to it. The document is loaded once, and each iteration builds a fresh fragment,
// pastes it, then undoes the paste so that the next iteration meets the same text. Only the paste
// itself is timed.
constexpr int64_t kFragmentChars = 1000000;

// A fragment block holding copies of the document's paragraphs from `from` on, about 1 MB of text.
TWPRTFDataBlock* MakeFragment(TWPRTFDataCollection& document, const TParagraph* from) {
  TWPRTFDataBlock* fragment = document.AddBlock(wpIsLoadedBody, wpraIgnored, "");
  // Held until the function returns, so the copying below is not recorded as undoable work.
  TWPUndoSuspender suspend(&document);
  int64_t chars = 0;
  for (const TParagraph* p = from; p != nullptr && chars < kFragmentChars; p = p->NextPar()) {
    TParagraph* copy = CopyParagraphTo(*p, *fragment);
    fragment->AppendParagraph(copy);
    // Starting at the newest copy avoids counting earlier ones again. Whole paragraphs are copied,
    // so the total can pass kFragmentChars by part of the last one.
    for (const TParagraph* q = copy; q != nullptr; q = q->NextInDocument()) chars += q->CharCount();
  }
  return fragment;
}

void BM_InsertFragmentIntoBigDocument(benchmark::State& state) {
  const std::string& data = BigRtfDocument();
  if (data.empty()) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  TWPRTFDataCollection document;
  TWPMemoryStream stream(data);
  TWPRTFReader reader(&document);
  TWPLoadParams params;
  params.FormatString = "RTF";
  params.Reader = &reader;
  LoadFromStream(document, stream, params);
  TWPUndoStack stack;
  stack.LinkDocument(document);
  int count = 0;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextPar()) ++count;
  TParagraph* middle = document.Body()->FirstPar();
  for (int i = 0; i < count / 2; ++i) middle = middle->NextPar();
  while (middle->IsTable()) middle = middle->NextPar();
  TWPRTFDataCursor& cursor = document.Cursor();
  for (auto _ : state) {
    state.PauseTiming();
    TWPRTFDataBlock* fragment = MakeFragment(document, document.Body()->FirstPar());
    // Set again in every iteration, because the previous paste and its undo may have moved the
    // cursor.
    cursor.GotoPosition(middle, middle->CharCount() / 2, false, false);
    state.ResumeTiming();
    PlaceFragmentAtCursor(cursor, *fragment, {});
    state.PauseTiming();
    document.DeleteBlock(fragment);
    stack.Undo();
    // Drops what the stack still holds after the undo, so that iterations do not build up history.
    stack.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertFragmentIntoBigDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
