// Fields whose names, commands and stored texts come from the input are measured, paginated and painted;
// date pictures and field commands are read from it too. No input may crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "WPDocument.h"
#include "WPFakePlatform.h"
#include "WPFieldResults.h"
#include "WPPagePaint.h"
#include "WPPagination.h"
#include "WPTextPositions.h"

using namespace zant;

namespace {

// Turns the input into a document full of fields and other objects and sends it through layout,
// painting and hit testing. The whole input is first tried as a date picture and as a field
// command. It is then read again as records, each adding one object and one character, with single
// bits choosing type, text and paragraph breaks. The input's size sets the display options, so
// equal input takes the same path.
constexpr const char* kNames[] = {"PAGE",   "NUMPAGES", "NEXTPAGE", "PRIORPAGE",    "SECTIONPAGES", "PARNUM",
                                  "DATE",   "TIME",     "CALC",     "FORMCHECKBOX", "SYMBOL",       "UNICODEC",
                                  "AUTHOR", "PAINT_CALC"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string picture;
  FormatDatePicture(text, TWPDateTime{}, TWPDateNames::Czech(), picture);
  TWPWordCommands::Parse(text).Picture(picture);

  TWPRTFDataCollection doc;
  TWPFakePlatform platform;
  TWPRTFEngineBasis engine(doc, platform);
  engine.SetResolution(600, 600);
  TWPPaginator paginator(engine);
  TWPFieldResults fields(engine, &paginator);
  // A fixed clock keeps date and time fields from depending on when the run happens.
  fields.Clock = [] { return TWPDateTime{}; };
  engine.SetObjectDisplay(&fields);
  TWPRTFDataBlock* body = doc.CheckHasBody();
  TParagraph* paragraph = body->FirstPar();
  paragraph->SetText(u"x", 0);
  // Each record: a name selector, a type selector and a text up to the next newline.
  size_t i = 0;
  int objects = 0;
  TWPTextObj* hot = nullptr;
  // A record needs its two selector bytes; the limit of 64 objects bounds the layout work.
  while (i + 2 <= size && objects < 64) {
    const uint8_t selector = data[i];
    const uint8_t kind = data[i + 1];
    i += 2;
    const size_t end = text.find('\n', i);
    const std::string_view part = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    // Steps over the newline, or to the end when there is none, which ends the loop.
    i = end == std::string_view::npos ? size : end + 1;
    TWPTextObjType type = wpobjTextObject;
    if (kind % 5 == 1) type = wpobjReference;
    if (kind % 5 == 2) type = wpobjBookmark;
    if (kind % 5 == 3) type = wpobjMergeField;
    if (kind % 5 == 4) type = wpobjHorizontalLine;
    TWPTextObj* object = paragraph->CreateObjectAt(paragraph->CharCount(), type, false, false);
    // Selectors below 200 pick a listed name (15 gives 15 % 14 = 1, NUMPAGES); the rest use the
    // record's text as the name.
    object->SetName(selector < 200 ? kNames[selector % 14] : std::string(part));
    if (kind & 8) object->SetSource(std::string(part));
    else object->SetParams(std::string(part));
    object->SetCParam(static_cast<int>(selector) * 131);
    object->SetIParam((kind & 16) ? static_cast<int>(selector) * 7 : 0);
    // Display slots of the paragraph's own, and the object under the mouse pointer.
    if (kind & 128) paragraph->SetDisplayAttrSlots(static_cast<uint16_t>(selector * 257u));
    if (hot == nullptr && (selector & 1) != 0) hot = object;
    // Done before the character is appended, so the object ends the old paragraph and the y starts
    // the new one.
    if (kind & 32) paragraph = body->AppendParagraph();
    if (kind & 64) paragraph->Include(psNewPage);
    paragraph->AppendChar(u'y', 0);
    ++objects;
  }
  fields.ShowBookmarkCodes = (size & 1) != 0;
  paginator.Paginate(*body);
  engine.InvalidateBlock(*body);
  // The second pass lays out again after the block is invalidated, on a paginator that already
  // holds pages.
  paginator.Paginate(*body);
  TWPPagePainter painter(engine, paginator);
  painter.SetFieldResults(&fields);
  painter.Options.ViewOptions = ~0u & ~(1u << TWPViewOptions::wpDisableHotStyles);
  painter.Options.HotObject = hot;
  for (int slot = 0; slot < kDisplayAttrCount; ++slot) {
    // Size 10 gives slots 0, 1 and 2 the effects 1, 2 and 0.
    doc.DisplayAttr(slot).SetHotEffect(static_cast<TWPTextEffect>((size + static_cast<size_t>(slot)) % 3));
    if ((size >> (slot % 8)) & 1u) doc.DisplayAttr(slot).SetStrikeOut(tsTRUE);
  }
  TWPTextPositions positions(engine, paginator);
  TWPVirtPageList& pages = paginator.Pages(*body);
  for (int p = 0; p < pages.Count() && p < 8; ++p) {
    TWPRecordingCanvas canvas;
    painter.PaintPage(canvas, pages.Page(p));
    TWPPointPosition hit;
    positions.PositionAtPoint(pages.Page(p), 300, 700, hit);
  }
  // Locals are destroyed in reverse order, fields before engine, so the engine must let go of it
  // first.
  engine.SetObjectDisplay(nullptr);
  return 0;
}
