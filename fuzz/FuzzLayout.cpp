// Lays out paragraphs and a table built from fuzz input with the fake font; no input may crash layout,
// and every paragraph's lines must cover its text exactly, in order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "WPDocument.h"
#include "WPFakePlatform.h"
#include "WPRTEPaint.h"

using namespace zant;

namespace {

using TReader = TFuzzInput;

// Fourteen characters: letters, a space, a hyphen, a tab, a line break, punctuation, one letter
// beyond Latin-1, a no-break space and two control characters.
const char16_t kAlphabet[] = u"ab -+\t\n.,\u010D\u0080\u00A0\x01x";

// The lines must tile the text from 0 without gap or overlap: counts 3 and 2 need First values 0
// and 3 and a text of 5 characters. A line of zero characters is allowed, and a paragraph without
// a layout is passed over.
void CheckLines(const TParagraph& p) {
  const TWPParLayout* layout = ParLayout(p);
  if (layout == nullptr) return;
  int next = 0;
  for (const TWPLine& line : layout->Lines) {
    if (line.First != next || line.Count < 0) __builtin_trap();
    next += line.Count;
  }
  if (next != p.CharCount()) __builtin_trap();
}

// Reads bytes in a fixed order, so one input gives the same paragraph each time. Once the input
// has run out the reads give 0, which leaves an empty text, no extra attributes and no tabs.
void ShapeParagraph(TReader& in, TParagraph* p, TWPRTFProps& props) {
  std::u16string text;
  const int length = in.Byte() % 64;
  // The divisor leaves out the terminating zero of the literal, so it is never picked as text.
  for (int i = 0; i < length; ++i) text += kAlphabet[in.Byte() % (sizeof(kAlphabet) / sizeof(char16_t) - 1)];
  CharAttrRecord record;
  record.Set(WPAT_CharFontSize, 200 + in.Byte() * 20);
  record.Set(WPAT_CharSpacing, in.Byte() * 200);
  record.Set(WPAT_CharStyleMask, in.Byte());
  record.Set(WPAT_CharStyleON, in.Byte());
  p->SetText(text, props.AttrCache().FindOrAddCharAttr(record));
  const int slots = in.Byte() % 8;
  // Attribute numbers run from 17 to 176 and values may be negative. A later pick of the same
  // number may come in the same paragraph.
  for (int k = 0; k < slots; ++k) p->SetAttr(17 + in.Byte() % 160, in.Signed16());
  const int tabs = in.Byte() % 4;
  for (int k = 0; k < tabs; ++k) p->AddTab(in.Signed16(), static_cast<TTabKind>(in.Byte() % 5), in.Byte() % 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReader in(data, size);
  TWPRTFDataCollection doc;
  TWPFakePlatform platform;
  TWPRTFEnginePaint engine(doc, platform);
  // The added 1 keeps both resolutions above zero: they range from 1 to 2041.
  engine.SetResolution(1 + in.Byte() * 8, 1 + in.Byte() * 8);
  engine.SetColumnWidthTwips(1 + (in.Byte() << 6));
  for (int option = 0; option < 10; ++option) engine.SetOption(static_cast<TWPFormatOptions>(option), in.Byte() & 1);
  engine.SetOptionEx(static_cast<TWPFormatOptionsEx>(in.Byte() % 10), true);
  // Some of the returned positions fall outside the range: a length of 6 gives -1, 0, 1, 3, 6 and
  // 11, so layout has to cope with bad break positions.
  engine.SetHyphenationCallback([](TWPRTFDataBlock*, TParagraph&, int, int length) {
    return std::vector<int>{-1, 0, 1, length / 2, length, length + 5};
  });
  TWPRTFDataBlock* body = doc.CheckHasBody();
  TWPRTFProps& props = *doc.Props();
  TParagraph* last = body->FirstPar();
  ShapeParagraph(in, last, props);
  int count = 0;
  // Ends after twelve rounds or when the input is used up; a round in which no table was made
  // counts too.
  while (in.More() && count++ < 12) {
    if (in.Byte() % 4 == 0) {
      TParagraph* table = last->CreateTable();
      if (table == nullptr) continue;
      TParagraph* previous = nullptr;
      const int rows = 1 + in.Byte() % 3;
      for (int r = 0; r < rows; ++r) {
        auto builder = table->BeginRow(previous, true);
        const int cells = 1 + in.Byte() % 4;
        for (int c = 0; c < cells; ++c) {
          TParagraph* cell = builder->AddCell();
          ShapeParagraph(in, cell, props);
          if (in.Byte() % 5 == 0) cell->Include(psColMerged);
        }
        // EndRow takes over the builder and returns the finished row, which the next BeginRow
        // needs as its predecessor. The first row has none.
        previous = TParagraph::EndRow(std::move(builder));
      }
      table->SetAttr(104 + in.Byte() % 18, in.Signed16());
      last = table;
    } else {
      TParagraph* p = TParagraph::CreateParagraph(&props, body);
      last->InsertAfter(p);
      ShapeParagraph(in, p, props);
      last = p;
    }
  }
  // A refusal ends only the formatting; the lines of whatever was laid out are still checked
  // below.
  try {
    engine.ReformatBlock(*body);
    engine.ReformatParagraph(*last);
  } catch (const EWPEngineError&) {
  }
  // Table and row nodes are left out of the line check; cells pass the filter and are checked like
  // plain paragraphs.
  for (TParagraph* p = body->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (!p->IsTable() && !p->IsRow()) CheckLines(*p);
  }
  return 0;
}
