// Layout of a long document through the Qt platform (offscreen), and re-layout after one keystroke in its
// middle. The document follows the structure of the big generated RTF document: per page a heading, three
// justified paragraphs with mixed formatting and Czech words, a bulleted or numbered list or a 4 x 3 table,
// and a closing paragraph. ZANT_BENCH_PAGES sets the number of pages (default 9000).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WPDocument.h"
#include "WPLayoutAttrs.h"
#include "BigRtf.h"
#include "WPIo.h"
#include "WPQtPlatform.h"
#include "WPRTEPaint.h"

namespace {

using namespace zant;

// Builds a synthetic document, or loads the generated RTF one, and times how long the paint engine
// takes to lay it out in full or after a single typed character. BuildDocument creates the
// paragraphs with a fixed random seed, and SharedDocument keeps the result for the first two
// benchmarks, so text typed by one run stays in it for later runs. Each benchmark makes its own
// platform and engine over the shared document. The keystroke runs lay out the body once before
// timing, so that the loop measures only the follow-up work. The Qt application object in main
// must exist before any of them starts.
const char16_t* const kWords[] = {
    u"Lorem", u"ipsum", u"dolor", u"sit", u"amet", u"consectetur", u"adipiscing", u"elit", u"sed", u"do",
    u"eiusmod", u"tempor", u"incididunt", u"ut", u"labore", u"et", u"dolore", u"magna", u"aliqua", u"Ut",
    u"enim", u"ad", u"minim", u"veniam", u"quis", u"nostrud", u"exercitation", u"ullamco", u"laboris",
    u"nisi", u"aliquip", u"ex", u"ea", u"commodo", u"consequat"};
const char16_t* const kCzech[] = {u"příliš žluťoučký kůň", u"český text", u"Česká republika", u"měsíc a den"};

// Holds the document together with shortcuts into it. TopLevel lists body paragraphs and tables in
// order, without the table cells, so the middle can be found by index. The numbers are character
// attribute indexes from this document's own cache and mean nothing in another document.
struct TBenchDocument {
  TWPRTFDataCollection Document;
  std::vector<TParagraph*> TopLevel;
  uint32_t Plain = 0, Bold = 0, Italic = 0, Underline = 0, Red = 0, Heading = 0, Small = 0;
};

// Turns a list of key and value pairs into one attribute index. Equal records are looked up in the
// cache before one is added, so callers can store the index and reuse it for many characters.
uint32_t AttrOf(TWPRTFProps& props, std::initializer_list<std::pair<int, int>> values) {
  CharAttrRecord record;
  for (const auto& [k, v] : values) record.Set(k, v);
  return props.AttrCache().FindOrAddCharAttr(record);
}

// Composes the whole text first and notes where formatting starts and ends, then sets the text in
// Plain and recolours the noted ranges. With mixed on, about 5% of words are bold, 3% italic, 2%
// underlined, 1% red and 1% come from kCzech.
void FillParagraph(TBenchDocument& doc, TParagraph* p, std::mt19937& rng, int minWords, int maxWords, bool mixed) {
  std::u16string text;
  std::vector<std::pair<size_t, uint32_t>> runs;
  const int words = std::uniform_int_distribution<int>(minWords, maxWords)(rng);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (int w = 0; w < words; ++w) {
    if (w > 0) text += u' ';
    // The value 1.0 lies above every threshold below, so unmixed paragraphs get plain words from
    // kWords only.
    const double r = mixed ? chance(rng) : 1.0;
    const size_t start = text.size();
    uint32_t attr = doc.Plain;
    if (r < 0.05) attr = doc.Bold;
    else if (r < 0.08) attr = doc.Italic;
    else if (r < 0.10) attr = doc.Underline;
    else if (r < 0.11) attr = doc.Red;
    if (r >= 0.11 && r < 0.12) {
      text += kCzech[rng() % 4];
    } else {
      text += kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
    }
    // Each formatted word adds two entries, its start and its end. A bold "Lorem" at the beginning
    // gives (0, Bold) and (5, Plain), and the loop below steps by two and formats characters 0 to
    // 4. The separating space stays plain because start is taken after it.
    if (attr != doc.Plain) runs.emplace_back(start, attr);
    if (attr != doc.Plain) runs.emplace_back(text.size(), doc.Plain);
  }
  p->SetText(text, doc.Plain);
  for (size_t k = 0; k < runs.size(); k += 2) {
    for (size_t i = runs[k].first; i < runs[k + 1].first; ++i) p->SetCharAttrIndex(static_cast<int>(i), runs[k].second);
  }
}

std::unique_ptr<TBenchDocument> BuildDocument(int pages) {
  using namespace layoutattr;
  auto doc = std::make_unique<TBenchDocument>();
  TWPRTFProps& props = *doc->Document.Props();
  const int times = props.FindOrAddFont("Times New Roman");
  const int arial = props.FindOrAddFont("Arial");
  const int red = props.FindOrAddColor(0x0000C8);
  doc->Plain = AttrOf(props, {{WPAT_CharFont, times}, {WPAT_CharFontSize, 1200}});
  doc->Bold = AttrOf(props, {{WPAT_CharFont, times}, {WPAT_CharFontSize, 1200}, {WPAT_CharStyleMask, 1}, {WPAT_CharStyleON, 1}});
  doc->Italic = AttrOf(props, {{WPAT_CharFont, times}, {WPAT_CharFontSize, 1200}, {WPAT_CharStyleMask, 2}, {WPAT_CharStyleON, 2}});
  doc->Underline = AttrOf(props, {{WPAT_CharFont, times}, {WPAT_CharFontSize, 1200}, {WPAT_CharStyleMask, 4}, {WPAT_CharStyleON, 4}});
  doc->Red = AttrOf(props, {{WPAT_CharFont, times}, {WPAT_CharFontSize, 1200}, {WPAT_CharColor, red}});
  doc->Heading = AttrOf(props, {{WPAT_CharFont, times}, {WPAT_CharFontSize, 1600}, {WPAT_CharStyleMask, 1}, {WPAT_CharStyleON, 1}});
  doc->Small = AttrOf(props, {{WPAT_CharFont, arial}, {WPAT_CharFontSize, 1100}});

  // The fixed seed gives the same text on every run of the same build, so timings can be compared.
  std::mt19937 rng(42);
  TWPRTFDataBlock* body = doc->Document.CheckHasBody();
  TParagraph* last = body->FirstPar();
  bool first = true;
  // Returns the next top-level paragraph. The first call reuses the one the body already has, and
  // later calls insert a new one after last. Anything added in another way must update last and
  // TopLevel itself, as the table branch does.
  auto next = [&]() {
    TParagraph* p = body->FirstPar();
    if (!first) {
      p = TParagraph::CreateParagraph(&props, body);
      last->InsertAfter(p);
    }
    first = false;
    doc->TopLevel.push_back(p);
    last = p;
    return p;
  };
  for (int page = 0; page < pages; ++page) {
    TParagraph* heading = next();
    heading->SetText(u"Chapter " + std::u16string(1, u'0' + page % 10), doc->Heading);
    heading->SetAttr(WPAT_SpaceBefore, 240);
    heading->SetAttr(WPAT_SpaceAfter, 120);
    for (int k = 0; k < 3; ++k) {
      TParagraph* p = next();
      FillParagraph(*doc, p, rng, 30, 90, true);
      p->SetAttr(WPAT_SpaceAfter, 120);
      p->SetAttr(WPAT_Alignment, 3);
    }
    // Varies the pages in a cycle of four: 0 adds nothing, 1 a list of four items, 2 a table, 3 a
    // list of three items.
    const int kind = page % 4;
    if (kind == 1 || kind == 3) {
      for (int k = 0; k < (kind == 1 ? 4 : 3); ++k) {
        TParagraph* p = next();
        FillParagraph(*doc, p, rng, kind == 1 ? 8 : 10, kind == 1 ? 8 : 10, false);
        p->SetAttr(WPAT_NumberStyle, kind == 1 ? 1 : 2);
        p->SetAttr(WPAT_IndentLeft, 720);
        p->SetAttr(WPAT_IndentFirst, -360);
      }
    } else if (kind == 2) {
      TParagraph* table = last->CreateTable();
      doc->TopLevel.push_back(table);
      TParagraph* previous = nullptr;
      for (int r = 0; r < 4; ++r) {
        // Rows are chained through previous, which is null for the first row and afterwards the
        // row that EndRow returned.
        auto builder = table->BeginRow(previous, true);
        for (int c = 0; c < 3; ++c) {
          TParagraph* cell = builder->AddCell();
          FillParagraph(*doc, cell, rng, 3, 3, false);
          cell->SetAttr(WPAT_COLWIDTH, 3000);
        }
        previous = TParagraph::EndRow(std::move(builder));
      }
      // Without this the next paragraph would be inserted after the one before the table instead
      // of after the table.
      last = table;
      TParagraph* after = next();
      after->SetText(u"", doc->Plain);
    }
    TParagraph* closing = next();
    FillParagraph(*doc, closing, rng, 30, 90, true);
    // Replaces the mixed formatting that FillParagraph has just applied, so the closing paragraph
    // has a single attribute throughout.
    for (int i = 0; i < closing->CharCount(); ++i) closing->SetCharAttrIndex(i, doc->Small);
    // Marks every tenth closing paragraph, on pages 9, 19, 29 and so on.
    if (page % 10 == 9) closing->Include(psNewPage);
  }
  return doc;
}

int Pages() {
  const char* value = std::getenv("ZANT_BENCH_PAGES");
  // Text that is not a number makes atoi return 0, so it falls back to 9000 just like a missing,
  // zero or negative value.
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 9000;
}

TBenchDocument& SharedDocument() {
  static std::unique_ptr<TBenchDocument> doc = BuildDocument(Pages());
  return *doc;
}

void BM_LayoutWholeDocument(benchmark::State& state) {
  TBenchDocument& doc = SharedDocument();
  TWPQtPlatform platform;
  TWPRTFEnginePaint engine(doc.Document, platform);
  engine.SetResolution(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  // Comes to 9072 twips, or 6.3 inches at 1440 twips to the inch.
  engine.SetColumnWidthTwips(11906 - 2 * 1417);
  TWPRTFDataBlock& body = *doc.Document.Body();
  for (auto _ : state) {
    // Discards the previous layout, so that every iteration does the full work and not just the
    // first.
    engine.InvalidateBlock(body);
    engine.ReformatBlock(body);
  }
  int64_t characters = 0;
  for (TParagraph* p = body.FirstPar(); p != nullptr; p = p->NextInDocument()) characters += p->CharCount();
  state.counters["paragraphs"] = static_cast<double>(body.ParagraphCount());
  state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_LayoutWholeDocument)->Arg(96)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3);

// One character typed into the middle paragraph, then the re-layout the editor asks for.
void BM_KeystrokeRelayout(benchmark::State& state) {
  TBenchDocument& doc = SharedDocument();
  TWPQtPlatform platform;
  TWPRTFEnginePaint engine(doc.Document, platform);
  engine.SetResolution(96, 96);
  engine.SetColumnWidthTwips(11906 - 2 * 1417);
  TWPRTFDataBlock& body = *doc.Document.Body();
  // An untimed full layout, so the loop starts from a finished state.
  engine.InvalidateBlock(body);
  engine.ReformatBlock(body);
  TParagraph* middle = doc.TopLevel[doc.TopLevel.size() / 2];
  while (middle->IsTable() || middle->CharCount() == 0) middle = middle->NextPar();
  // Arg 1 takes the notification route of the editor, and Arg 0 calls ReformatBlock directly on
  // the whole body for comparison.
  const bool targeted = state.range(0) != 0;
  for (auto _ : state) {
    // The character is not removed, so the paragraph grows by one with each iteration.
    middle->AppendChar(u'x', doc.Plain);
    if (targeted) {
      // What the editor does after typing: a re-layout notification naming the cursor paragraph.
      TWPNotifyArgs args;
      args.Block = &body;
      args.Paragraph = middle;
      doc.Document.Notify(wpnReformatWindow, args);
      engine.ReformatAll();
    } else {
      engine.ReformatBlock(body);
    }
  }
  state.counters["formatted"] = engine.ParagraphsFormatted();
}
BENCHMARK(BM_KeystrokeRelayout)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The generated 20 MB RTF document, read by the RTF reader: the whole body, then one keystroke in its middle.
void BM_LayoutGeneratedRtf(benchmark::State& state) {
  const std::string& data = BigRtfDocument();
  if (data.empty()) {
    state.SkipWithError("cannot generate big.rtf (python3 and the shared tools are needed)");
    return;
  }
  // Loaded on the first call and shared by both registrations below, so parsing the RTF stays out
  // of the timings.
  static std::unique_ptr<TWPRTFDataCollection> doc = [&data] {
    auto loaded = std::make_unique<TWPRTFDataCollection>();
    TWPMemoryStream stream(data);
    TWPLoadParams params;
    params.FormatString = "RTF";
    LoadFromStream(*loaded, stream, params);
    return loaded;
  }();
  TWPQtPlatform platform;
  TWPRTFEnginePaint engine(*doc, platform);
  engine.SetResolution(96, 96);
  engine.SetColumnWidthTwips(11906 - 2 * 1417);
  TWPRTFDataBlock& body = *doc->Body();
  const bool keystroke = state.range(0) != 0;
  TParagraph* middle = nullptr;
  if (keystroke) {
    engine.InvalidateBlock(body);
    engine.ReformatBlock(body);
    std::vector<TParagraph*> top;
    for (TParagraph* p = body.FirstPar(); p != nullptr; p = p->NextPar()) top.push_back(p);
    middle = top[top.size() / 2];
    while (middle->NextPar() != nullptr && (middle->IsTable() || middle->CharCount() == 0)) middle = middle->NextPar();
  }
  for (auto _ : state) {
    if (keystroke) {
      // Reuses the attribute of the first character, so typing adds no new formatting; an empty
      // paragraph has none to read and gets index 0.
      middle->AppendChar(u'x', middle->CharCount() > 0 ? middle->CharAttr(0) : 0);
      TWPNotifyArgs args;
      args.Block = &body;
      args.Paragraph = middle;
      doc->Notify(wpnReformatWindow, args);
      engine.ReformatAll();
    } else {
      engine.InvalidateBlock(body);
      engine.ReformatBlock(body);
    }
  }
  state.counters["paragraphs"] = static_cast<double>(body.ParagraphCount());
  state.counters["MB"] = static_cast<double>(data.size()) / 1e6;
}
// Registered twice because a full layout needs few iterations and milliseconds, while a keystroke
// is left to the library's own iteration count and shown in microseconds.
BENCHMARK(BM_LayoutGeneratedRtf)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutGeneratedRtf)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a value the user has already set. It has to come before the
  // application object, which picks the platform plugin when it is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
