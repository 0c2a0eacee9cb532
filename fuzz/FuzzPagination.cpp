// Paginates a document built from fuzz input (page setup, headers and footers, breaks, keep rules, tables with
// header rows, floating pictures) with the fake font. No input may crash pagination, every line must be placed
// exactly once, and re-paginating after an edit (of a paragraph or a table cell) must give the pages a fresh
// pagination gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "FuzzInput.h"
#include "WPDocument.h"
#include "WPFakePlatform.h"
#include "WPPagination.h"
#include "WPRTEPaint.h"

using namespace zant;

namespace {

using TReader = TFuzzInput;

// Repeated characters are picked more often: three of the nine places are 'a' and two are spaces,
// so words and break positions are frequent.
const char16_t kAlphabet[] = u"aaab  -\n.";

// One flag byte decides which properties follow, and further bytes are read only for the bits that
// are set. A flag byte of 9, for example, sets keep-with-next through bit 1 and reads one more
// byte for the space before.
void ShapeParagraph(TReader& in, TParagraph* p) {
  std::u16string text;
  const int length = in.Byte() % 80;
  for (int i = 0; i < length; ++i) text += kAlphabet[in.Byte() % (sizeof(kAlphabet) / sizeof(char16_t) - 1)];
  p->SetText(text, 0);
  const int flags = in.Byte();
  if (flags & 1) p->SetAttr(WPAT_ParKeepN, 1);
  if (flags & 2) p->SetAttr(WPAT_ParKeep, 1);
  if (flags & 4) p->Include(psNewPage);
  if (flags & 8) p->SetAttr(WPAT_SpaceBefore, in.Byte() * 20);
  if (flags & 16) p->SetAttr(WPAT_SpaceBetween, in.Signed16());
  if (flags & 32) p->SetAttr(WPAT_ParIsOutline, 1);
  if (flags & 64) {
    TWPTextObj* object = p->AppendNewObject(wpobjImage, false, false);
    object->SetObjFlags(in.Byte() & 1 ? wpobjfRelativeToPage : wpobjfRelativeToParagraph);
    // The offsets are signed, so the picture may start left of or above its reference point. Width
    // and height range from 0 to 10200, so it may be empty or larger than the page.
    object->SetRelX(in.Signed16());
    object->SetRelY(in.Signed16());
    object->SetWidth(in.Byte() * 40);
    object->SetHeight(in.Byte() * 40);
    object->SetWrap(in.Byte() % 7);
  }
}

// Maps each paragraph and line index to the number of times it stands on a page. A line that
// appears on two pages therefore gets the value 2, which the caller traps on.
std::map<std::pair<const TParagraph*, int>, int> PlacedLines(TWPPaginator& paginator, TWPRTFDataBlock& body) {
  std::map<std::pair<const TParagraph*, int>, int> placed;
  TWPVirtPageList& list = paginator.Pages(body);
  for (int i = 0; i < list.Count(); ++i) {
    for (const TWPVirtLine& line : list.Page(i).Lines) {
      // Rows repeated on a later page are copies by design; counting them would report their lines
      // as placed twice.
      if ((line.Flags & wpvRepeatedRow) == 0) ++placed[{line.Paragraph, line.Line}];
    }
  }
  return placed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReader in(data, size);
  TWPRTFDataCollection doc;
  TWPFakePlatform platform;
  TWPRTFEngineBasis engine(doc, platform);
  // At 1440 dots per inch one device unit is one twip, so layout results need no rounding between
  // the two.
  engine.SetResolution(1440, 1440);
  engine.SetColumnWidthTwips(500 + in.Byte() * 20);
  TTextHeader& header = doc.Header();
  // Height ranges from 0 to 25500 and each margin from 0 to 5100, so the margins together can
  // exceed the page and leave no room for text.
  header.SetPageHeight(in.Byte() * 100);
  header.SetTopMargin(in.Byte() * 20);
  header.SetBottomMargin(in.Byte() * 20);
  header.SetMarginHeader(in.Byte() * 10);
  header.SetMarginFooter(in.Byte() * 10);
  header.SetMarginMirror(in.Byte() & 1);
  engine.SetOption(wpfDontBreakTables, in.Byte() & 1);
  engine.SetOption(wpDontIgnoreSpacebeforeOnTopOfPage, in.Byte() & 1);
  doc.PrintParameter().PrintHeaderFooter = static_cast<TWPPrintHeaderFooter>(in.Byte() % 7);
  // Set when the choice of header or footer depends on which page is last. Such documents are
  // still paginated both ways, but the two results are not compared at the end.
  bool dependsOnLastPage = doc.PrintParameter().PrintHeaderFooter == wprNotOnFirstAndLastPages ||
                           doc.PrintParameter().PrintHeaderFooter == wprNotOnLastPage;
  TWPPaginator paginator(engine);
  const int optionsLow = in.Byte();
  // The bytes are read in separate statements so that the low one comes first. Low 5 and high 8
  // give 0x805, which turns on options 0, 2 and 11. The value is kept because the second paginator
  // must get the same options.
  const int options = optionsLow | (in.Byte() << 8);
  for (int option = 0; option < 12; ++option) {
    paginator.SetOption(static_cast<TWPPageFormatOptions>(option), (options >> option) & 1);
  }
  const int blocks = in.Byte() % 4;
  for (int b = 0; b < blocks; ++b) {
    const TWPPagePropertyKind kind = in.Byte() & 1 ? wpIsHeader : wpIsFooter;
    const auto range = static_cast<TWPPagePropertyRange>(in.Byte() % 10);
    // Blocks chosen by which page is the last make the result depend on the previous pass.
    if (range == wpraOnLastPage || range == wpraNotOnFirstAndLastPages || range == wpraNotOnLastPage) {
      dependsOnLastPage = true;
    }
    TWPRTFDataBlock* block = doc.AddBlock(kind, range, "hf");
    // The block may come back with a paragraph already in it; one is appended only if it is empty.
    TParagraph* p = block->FirstPar() != nullptr ? block->FirstPar() : block->AppendParagraph();
    ShapeParagraph(in, p);
  }
  TWPRTFDataBlock* body = doc.CheckHasBody();
  TWPRTFProps& props = *doc.Props();
  TParagraph* last = body->FirstPar();
  ShapeParagraph(in, last);
  // The first paragraph is edited unless a later one is chosen; the last choice wins.
  TParagraph* edited = last;
  int count = 0;
  while (in.More() && count++ < 16) {
    const int kind = in.Byte();
    // The same byte decides everything about the new item. For 57 the remainder by 4 is 1, so it
    // is a paragraph; 57 % 7 is 1 and bit 8 is set, so it starts a section and restarts page
    // numbers; 57 % 5 is 2, so it is also the one edited.
    if (kind % 4 == 0) {
      TParagraph* table = last->CreateTable();
      if (table == nullptr) continue;
      TParagraph* previous = nullptr;
      const int rows = 1 + in.Byte() % 5;
      for (int r = 0; r < rows; ++r) {
        auto builder = table->BeginRow(previous, true);
        const int cells = 1 + in.Byte() % 3;
        for (int c = 0; c < cells; ++c) ShapeParagraph(in, builder->AddCell());
        previous = TParagraph::EndRow(std::move(builder));
        const int rowFlags = in.Byte();
        // The flags are drawn for each row on its own, so a header row can follow ordinary rows
        // and a row can be header and footer at once.
        if (rowFlags & 1) previous->Include(psHeaderRow);
        if (rowFlags & 2) previous->Include(psFooterRow);
        if (rowFlags & 4) edited = previous->FirstCell();
      }
      last = table;
    } else {
      TParagraph* p = TParagraph::CreateParagraph(&props, body);
      last->InsertAfter(p);
      ShapeParagraph(in, p);
      if (kind % 7 == 1) {
        TWPRTFSectionProps* section = doc.NewSection();
        section->SetSelect(wpsoPageSize | wpsoMargins);
        section->SetPageHeight(in.Byte() * 100);
        p->Include(psNewSection);
        // The paragraph refers to its section by ID, so the section must exist before this call.
        p->SetSectionID(section->SectionID());
        if (kind & 8) p->Include(psRestartPageNr);
      }
      if (kind % 5 == 2) edited = p;
      last = p;
    }
  }
  try {
    // If the first pagination is refused, there are no complete pages to check or to update, and
    // the run ends.
    paginator.Paginate(*body);
  } catch (const EWPEngineError&) {
    return 0;
  }
  for (const auto& [line, times] : PlacedLines(paginator, *body)) {
    if (times != 1) {
      if (std::getenv("ZANT_FUZZ_DEBUG") != nullptr) std::fputs(DumpPages(paginator, *body).c_str(), stderr);
      __builtin_trap();
    }
  }
  // Must be taken before the edit, because Repaginate changes these same pages. It is built only
  // for the debug report.
  const std::string before = std::getenv("ZANT_FUZZ_DEBUG") != nullptr ? DumpPages(paginator, *body) : std::string();
  // An edit, then the incremental pass against a fresh one.
  edited->SetText(std::u16string(edited->Text()) + u"aaaa aaaa", 0);
  // The changed text must be marked and formatted again before Repaginate, which works from the
  // paragraph's new lines.
  edited->Include(psMustReformat);
  try {
    engine.ReformatParagraph(*edited);
    paginator.Repaginate(*body, *edited);
    // The second paginator shares the engine and the edited document, so a difference can come
    // only from state the first one kept from its earlier pass.
    TWPPaginator fresh(engine);
    for (int option = 0; option < 12; ++option) {
      fresh.SetOption(static_cast<TWPPageFormatOptions>(option), (options >> option) & 1);
    }
    fresh.Paginate(*body);
    const std::string incremental = DumpPages(paginator, *body);
    const std::string full = DumpPages(fresh, *body);
    if (incremental != full && !dependsOnLastPage) {
      if (std::getenv("ZANT_FUZZ_DEBUG") != nullptr) {
        int index = 0;
        // Gives the edited paragraph's position in document order, counted from 0, for the report.
        for (const TParagraph* p = body->FirstPar(); p != nullptr && p != edited; p = p->NextInDocument()) ++index;
        std::fprintf(stderr, "before the edit of par %d:\n%s=====\n", index, before.c_str());
        std::fputs(incremental.c_str(), stderr);
        std::fputs("=====\n", stderr);
        std::fputs(full.c_str(), stderr);
      }
      __builtin_trap();
    }
  } catch (const EWPEngineError&) {
  }
  return 0;
}
