// Page content painting through the platform canvas.
#include "WPPagePaint.h"
#include "WPSpellAsYouGo.h"

#include <algorithm>
#include <memory>
#include <string>

#include "WPPaintImage.h"
#include "WPCursor.h"
#include "WPTextObj.h"
#include "WPUtf8.h"

namespace zant {

namespace {

// Shadowed text: the shadow's offset (twips) and colour.
constexpr int kShadowOffset = 15;
constexpr uint32_t kShadowColor = 0x808080;
// Bit of CharEffect for shadowed text.
constexpr int kCharEffectShadow = 1 << 6;

// Length of the line that separates footnotes from the body text (twips).
constexpr int kFootnoteSeparatorWidth = 2880;

// Upper bound of one drawn run. PaintLine tests it before adding a character, so a run holds at
// most 201; a longer stretch of the same look goes on in a new run that begins with the next
// character.
constexpr int kMaxRun = 201;
// Takes the place of text, underline, strike-out and border colours while m_greyed is set.
constexpr uint32_t kGreyText = 0x808080;
// Lies above the twelve slot bits masked by 0x0FFF in AppearanceOf, so the hot bit alone changes
// nothing: it only selects the hot variant of slots that are set as well.
constexpr uint16_t kHotBit = 1u << 15;
// Base colour for shading without a background colour. At 25 percent Tint gives 255 - 255 * 25 /
// 100 = 192 in each channel, a light grey.
constexpr uint32_t kShadingBlack = 0;

// A colour mixed from white towards colour by percent.
uint32_t Tint(uint32_t color, int percent) {
  // A percentage outside 0..100 would push a channel out of 0..255, and its bits would run into
  // the neighbouring channels.
  percent = std::clamp(percent, 0, 100);
  // Works on one eight-bit channel and puts it back in place. A channel of 64 at 50 percent
  // becomes 255 - 191 * 50 / 100 = 160; 0 percent gives white, 100 the colour itself.
  auto mix = [&](int shift) {
    const int c = static_cast<int>((color >> shift) & 0xFFu);
    return static_cast<uint32_t>(255 - (255 - c) * percent / 100) << shift;
  };
  return mix(0) | mix(8) | mix(16);
}

// Keeps widths visible after integer division: a third of a 2 pixel border would otherwise be 0
// pixels wide and vanish.
int AtLeastOne(int v) { return v < 1 ? 1 : v; }

// A strike-out through x1..x2 at y; a double one adds a line gap higher.
void DrawStrikeOut(IWPCanvas& canvas, int strike, int x1, int x2, int y, uint32_t color, int pen, int gap) {
  // An empty or reversed stretch draws nothing, so callers may pass a run without width.
  if (strike <= 0 || x2 <= x1) return;
  canvas.DrawLine(x1, y, x2, y, color, pen, TWPPenStyle::Solid);
  if (strike == 2) canvas.DrawLine(x1, y - gap, x2, y - gap, color, pen, TWPPenStyle::Solid);
}

// Vertical offsets of one wave period in twelve steps, negative being upwards. PaintUnderline
// multiplies them by Unit() and an amplitude, so the shape grows with the resolution.
const int kWaveA[12] = {0, -1, -2, -2, -2, -1, 0, 1, 2, 2, 2, 1};
// A flatter wave that moves between the base height and one unit above it.
const int kWaveB[12] = {0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0};

// The walk starts at the paragraph itself, so a cell yields itself, and inside nested tables the
// innermost cell is found.
const TParagraph* EnclosingCellOf(const TParagraph& paragraph) {
  for (const TParagraph* up = &paragraph; up != nullptr; up = up->ParentPar()) {
    if (up->IsCell()) return up;
  }
  return nullptr;
}

// Each row that has lines on the page once: every cell of it with its box on the page, from the row's top
// there to the row's bottom, offset by (ox, oy).
template <typename F>
void ForEachCellBox(const std::vector<TWPVirtLine>& lines, int ox, int oy, F&& visit) {
  const TParagraph* lastRow = nullptr;
  for (const TWPVirtLine& record : lines) {
    const TParagraph* cell = record.Paragraph != nullptr ? EnclosingCellOf(*record.Paragraph) : nullptr;
    // Drops lines outside tables and further lines of the row just visited. The row is found
    // through the cell's parent, so a cell without one is passed over too.
    if (cell == nullptr || cell->ParentPar() == nullptr || cell->ParentPar() == lastRow) continue;
    TParagraph* row = cell->ParentPar();
    lastRow = row;
    const TWPParLayout* layout = ParLayout(*record.Paragraph);
    const TWPParLayout* rowLayout = ParLayout(*row);
    if (layout == nullptr || rowLayout == nullptr) continue;
    const TWPLine& line = layout->Lines.at(static_cast<size_t>(record.Line));
    // Distance from the block position of the line to its place on the page.
    const int delta = record.Y - (layout->Top + line.Top);
    // Undoes the offsets that placed the line, leaving the horizontal origin that cell frames are
    // measured from. Adding a cell's own Frame.Left below then gives its place on the page.
    const int lineLeft = record.X - (layout->Frame.Left + layout->Frame.Insets.Left + line.X);
    // The row moves by the same distance as the line. With layout->Top 300, line.Top 40 and
    // record.Y 100, delta is -240, and a row whose Top is 280 starts at oy + 40.
    const int rowTop = oy + rowLayout->Top + delta;
    // Walks the cells of the row rather than the lines, so a cell without a line in the list still
    // gets its box.
    for (TParagraph* c = row->ChildPar(); c != nullptr; c = c->NextPar()) {
      const TWPParLayout* cl = ParLayout(*c);
      if (cl == nullptr) continue;
      const int left = ox + lineLeft + cl->Frame.Left;
      visit(*c, TWPRect{left, rowTop, left + cl->Frame.Width, rowTop + rowLayout->Height});
    }
  }
}

}  // namespace

// Maps one UTF-16 unit to one unit by code ranges, so the text keeps its length and the advances
// of a run still fit. Letters without a single-unit capital in these ranges, such as 0xDF, come
// back unchanged; PaintLine compares result and input to tell small letters.
char16_t ToUpperDisplay(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  // Latin-1 capitals lie 32 below their small letters, 0xE9 giving 0xC9. 0xF7 is the division sign
  // and has no case.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  // The capital of 0xFF lies outside Latin-1, so the fixed distance of 32 does not apply.
  if (c == 0xFF) return 0x178;
  // The dotless i (0x131) and 0x138 do not fit the pairing of neighbours used here and stay as
  // they are.
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138) {
    // In most of this block capitals have even codes and the small letter follows. In these two
    // stretches the capitals are odd: 0x13A goes to 0x139, while elsewhere 0x101 goes to 0x100.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
    if (c == 0x17F) return u'S';
    return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
  }
  // The final sigma 0x3C2 is left out because 0x3A2, 32 below it, is not a letter.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  // These Cyrillic letters lie 80 above their capitals, not 32: 0x451 gives 0x401.
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  return c;
}

// The counterpart of ToUpperDisplay, again one unit for one unit and by the same code ranges, so
// advances measured for the run keep their places.
char16_t ToLowerDisplay(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  // Must come before the block test below: 0x178 is even, and the pairing rule would turn it into
  // 0x179.
  if (c == 0x178) return 0xFF;
  // The dotted capital I (0x130) is kept, since its neighbour 0x131 is the dotless i and not its
  // small form.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138) {
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
    if (c == 0x17F) return c;
    return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

// Everything needed to draw a run of characters. AppearanceOf fills it from the character
// attributes and then lays the display slots over it; PaintLine extends a run for as long as
// SameLook holds.
struct TWPPagePainter::TAppearance {
  std::shared_ptr<IWPFont> Font;
  bool Hidden = false;
  bool MapSymbols = false;
  uint32_t Color = 0;
  // kNoColor means that no background is filled, so whatever was painted under the text stays
  // visible.
  uint32_t Background = kNoColor;
  int Underline = 0;  // 0 none, else the underline mode
  bool WordsOnly = false;
  uint32_t UnderlineColor = 0;
  int Strike = 0;     // 0 none, 1 single, 2 double
  int Raise = 0;      // 1 raised, -1 lowered
  int Case = 0;       // 1 upper, 2 lower, 3 small capitals
  uint32_t StrikeColor = 0;
  // PaintLine turns the outline effect into a frame around the stretch and the popup effect into a
  // displaced copy of the text below it.
  TWPTextEffect Effect = wpeffNone;  // of hot text
  uint32_t EffectColor = 0;
  int Shift = 0;        // raised (positive) or lowered by this many twips
  bool Shadow = false;

  // Decides whether neighbouring characters with different attributes may share one run. Fonts are
  // compared by pointer, so equal fonts held in two objects still split it. A field added to the
  // struct belongs here too, or the characters that differ in it are drawn with the look of the
  // first one.
  bool SameLook(const TAppearance& o) const {
    return Font == o.Font && Hidden == o.Hidden && MapSymbols == o.MapSymbols && Color == o.Color &&
           Background == o.Background && Underline == o.Underline && WordsOnly == o.WordsOnly &&
           UnderlineColor == o.UnderlineColor && Strike == o.Strike && Raise == o.Raise && Case == o.Case &&
           StrikeColor == o.StrikeColor && Effect == o.Effect && EffectColor == o.EffectColor && Shift == o.Shift &&
           Shadow == o.Shadow;
  }
};

// Falls back both for a negative index and for an entry holding kNoColor. Callers pass kNoColor as
// the fallback to find out whether there is a colour at all.
uint32_t TWPPagePainter::ColorValue(int index, uint32_t fallback) const {
  if (index < 0) return fallback;
  const uint32_t c = m_engine.Document().Props()->ColorAt(index);
  return c == kNoColor ? fallback : c;
}

// Without a known clip nothing counts as outside. A stretch that just touches the clip edge is
// still painted.
bool TWPPagePainter::OutsideClip(int top, int bottom) const {
  return m_clipKnown && (bottom < m_clip.Top || top > m_clip.Bottom);
}

// One pixel at 96 dpi, scaled to the device: 3 at 300 dpi. Below 96 dpi the division gives 0,
// hence the lower limit of 1.
int TWPPagePainter::Unit() const { return std::max(1, m_engine.ResolutionY() / 96); }

// Resolves the character attributes alone. The overload with slots calls this first and then adds
// the display attributes and the greying, so a caller that needs those must use the other one.
TWPPagePainter::TAppearance TWPPagePainter::AppearanceOf(const TParagraph& paragraph, uint32_t attr) {
  TAppearance a;
  a.Font = m_engine.PaintFont(paragraph, attr, a.Hidden, a.MapSymbols);
  int on = 0;
  int mask = 0;
  const bool hasOn = m_engine.CharAttrValue(paragraph, attr, WPAT_CharStyleON, on);
  // The mask tells which style bits are defined. Where only the ON value exists all 16 low bits
  // count; where neither exists none do.
  if (!m_engine.CharAttrValue(paragraph, attr, WPAT_CharStyleMask, mask)) mask = hasOn ? 0xFFFF : 0;
  const int bits = on & mask;
  auto bit = [&](int style) { return (bits & (1 << style)) != 0; };
  int value = -1;
  // The attribute holds a colour index. A missing attribute and an index without a usable colour
  // both end at the default text colour.
  a.Color = m_engine.CharAttrValue(paragraph, attr, WPAT_CharColor, value) ? ColorValue(value, Options.DefaultTextColor)
                                                                           : Options.DefaultTextColor;
  value = -1;
  if (m_engine.CharAttrValue(paragraph, attr, WPAT_CharBGColor, value)) a.Background = ColorValue(value, kNoColor);
  int mode = 0;
  const bool hasMode = m_engine.CharAttrValue(paragraph, attr, WPAT_UnderlineMode, mode) && mode != 0;
  if (bit(afsUnderline) || hasMode) {
    // An explicit mode wins over the plain underline style, which stands for mode 1.
    a.Underline = hasMode ? mode : 1;
    // Mode 16 underlines words only: blanks are left out, the line is solid.
    a.WordsOnly = mode == 16;
  }
  // The underline colour is stored as colour index + 1; 0 is the text colour.
  value = 0;
  m_engine.CharAttrValue(paragraph, attr, WPAT_UnderlineColor, value);
  // Stored value 3 means colour index 2. ColorValue falls back to the text colour when that entry
  // has none.
  a.UnderlineColor = value > 0 ? ColorValue(value - 1, a.Color) : a.Color;
  // A double strike-out wins when both style bits are set.
  if (bit(afsDoubleStrikeOut)) a.Strike = 2;
  else if (bit(afsStrikeOut)) a.Strike = 1;
  // Raised wins when both are set.
  if (bit(afsSuper)) a.Raise = 1;
  else if (bit(afsSub)) a.Raise = -1;
  // Raised or lowered text: half points, the top bit lowering.
  value = 0;
  // A half point is 10 twips: 0x0006 raises by 60 twips and 0x8006 lowers by 60. A level of zero
  // leaves Shift at 0 whatever the top bit says.
  if (m_engine.CharAttrValue(paragraph, attr, WPAT_CharLevel, value) && (value & 0x7FFF) != 0) {
    a.Shift = (value & 0x7FFF) * 10 * ((value & 0x8000) != 0 ? -1 : 1);
  }
  value = 0;
  a.Shadow = m_engine.CharAttrValue(paragraph, attr, WPAT_CharEffect, value) && (value & kCharEffectShadow) != 0;
  // The order settles conflicting bits: small capitals before upper case, upper case before lower
  // case.
  if (bit(afsSmallCaps)) a.Case = 3;
  else if (bit(afsUppercaseStyle)) a.Case = 1;
  else if (bit(afsLowercaseStyle)) a.Case = 2;
  // Starts as the text colour; a display slot may replace it later.
  a.StrikeColor = a.Color;
  return a;
}

// Null when the object embeds nothing and also when what it embeds does not implement the painting
// interface, so one test by the caller covers both cases.
IWPObjectPaint* ObjectPaintOf(const TWPTextObj& object) {
  return dynamic_cast<IWPObjectPaint*>(object.Embedded());
}

// Sets up the state the other methods read (m_fieldPage, m_clip, m_greyed) and then paints from
// back to front. Later steps cover or invert earlier ones, so shading comes before text and
// inversion after it.
void TWPPagePainter::PaintPage(IWPCanvas& canvas, const TWPVirtPage& page, int originX, int originY) {
  // Fields show the results of this page.
  m_fieldPage = TWPFieldPage{};
  // Fields are asked for what to show, not for the room to reserve.
  m_fieldPage.Measuring = false;
  m_fieldPage.Page = page.PageNr;
  // A printout may number its pages by their place in the job instead of their place in the document.
  if (Options.HasMode(wppUsePrintPageNumberFromEnviroment) && Options.PrintPageNumber > 0) {
    // The job counts from 1 and the field page from 0: a PrintPageNumber of 1 gives page 0.
    m_fieldPage.Page = Options.PrintPageNumber - 1;
  }
  m_fieldPage.PageIndex = page.PageNumber;
  m_fieldPage.SectionId = page.SectionID;
  m_fieldPage.PaintPageNr = m_paintPageNr;
  if (m_fields != nullptr) m_fields->InvalidateBookmarks();
  auto greyed = [&](const TWPRTFDataBlock* block) {
    // Only on the screen, with the focus and with a block being edited, are the other blocks
    // greyed. Printing therefore keeps the real colours.
    return !Options.Printing && Options.HasFocus && !Options.HasView(TWPViewOptions::wpDontGrayHeaderFooterInLayout) &&
           Options.EditedBlock != nullptr && block != Options.EditedBlock;
  };
  m_images.SetResolution(m_engine.ResolutionY());
  // Asked once for each page. When the canvas reports no clip, OutsideClip lets everything
  // through.
  m_clipKnown = canvas.ClipBounds(m_clip);
  // Pictures behind the text first, then headers and footers, the body, and the pictures in front.
  auto paintImages = [&](bool behind) {
    for (const TWPPageImage& image : page.Images) {
      // The lowest bit of WrapFlags marks a picture behind the text. Comparing it with the pass
      // makes each picture appear in just one of the two passes.
      if (image.Object == nullptr || ((image.WrapFlags & 1) != 0) != behind) continue;
      if (OutsideClip(originY + image.Y, originY + image.Y + image.Height)) continue;
      m_images.Paint(canvas, *image.Object,
                     TWPRect{originX + image.X, originY + image.Y, originX + image.X + image.Width,
                             originY + image.Y + image.Height});
    }
  };
  paintImages(true);
  // AppearanceOf and PaintBorderSide read m_greyed while a block is painted, so it has to be set
  // again before each block that may have another owner.
  m_greyed = greyed(page.HeaderBlock);
  if (page.HeaderBlock != nullptr) PaintBlockAt(canvas, *page.HeaderBlock, originX + page.Left, originY + page.HeaderTop);
  m_greyed = greyed(page.FooterBlock);
  if (page.FooterBlock != nullptr) PaintBlockAt(canvas, *page.FooterBlock, originX + page.Left, originY + page.FooterTop);
  // Holds for the footnotes as well as the body, so both are greyed together according to the
  // block that owns the page.
  m_greyed = greyed(page.Owner);
  PaintFootnotes(canvas, page, originX, originY);
  PaintColumnLines(canvas, page, originX, originY);
  // Cell shading fills whole boxes and would hide the text if it came after PaintLines.
  PaintCellBoxes(canvas, page.Lines, originX, originY);
  PaintLines(canvas, page.Lines, originX, originY);
  // Inverts finished pixels, so it has to follow both the boxes and the lines.
  PaintCellSelection(canvas, page.Lines, originX, originY);
  // Ends the state of the body, so that a later call does not start out greyed.
  m_greyed = false;
  PaintPageMarks(canvas, page, originX, originY);
  paintImages(false);
}

// Lines in the middle of the gaps between the page's columns, as high as the body.
void TWPPagePainter::PaintColumnLines(IWPCanvas& canvas, const TWPVirtPage& page, int originX, int originY) {
  // 10 twips are half a point. Coarse devices could round that to 0, so one pixel is the least.
  const int penWidth = std::max(1, m_engine.TwipsToX(10));
  // Lines whose end points were already stored with the page are drawn as they are, even when the
  // columns tested below give no line.
  for (const TWPRect& line : page.EndedColumnLines) {
    canvas.DrawLine(originX + line.Left, originY + line.Top, originX + line.Right, originY + line.Bottom,
                    ColorValue(0, 0), penWidth, TWPPenStyle::Solid);
  }
  // A non-negative ColumnsSectionID names the section the page's columns belong to; otherwise the
  // section of the page decides.
  const int section = page.ColumnsSectionID >= 0 ? page.ColumnsSectionID : page.SectionID;
  if (page.Columns.size() < 2 || !m_paginator.ColumnLinesBetween(section)) return;
  for (size_t c = 1; c < page.Columns.size(); ++c) {
    const TWPColumnArea& before = page.Columns[c - 1];
    const TWPColumnArea& after = page.Columns[c];
    // Halfway between the right edge of one column and the left edge of the next: a column at 100
    // with width 200 followed by one at 340 gives (300 + 340) / 2 = 320.
    const int x = originX + (before.Left + before.Width + after.Left) / 2;
    canvas.DrawLine(x, originY + after.Top, x, originY + page.BodyBottom, ColorValue(0, 0), penWidth,
                    TWPPenStyle::Solid);
  }
}

// The footnote texts of the page below a short separator line, one after the other.
void TWPPagePainter::PaintFootnotes(IWPCanvas& canvas, const TWPVirtPage& page, int originX, int originY) {
  const int left = originX + page.Left;
  auto separator = [&](int lineY) {
    const int lineWidth = m_engine.TwipsToX(kFootnoteSeparatorWidth);
    canvas.DrawLine(left, lineY, left + lineWidth, lineY, ColorValue(0, 0), std::max(1, m_engine.TwipsToY(10)),
                    TWPPenStyle::Solid);
  };
  // Endnotes follow the text: their lines are the page's own, only the line above them is drawn here.
  if (page.EndnoteSeparatorY >= 0) separator(originY + page.EndnoteSeparatorY);
  if (page.Footnotes.empty()) return;
  // FootnoteTop is where the first note begins, and the line goes halfway up into the space kept
  // above it.
  separator(originY + page.FootnoteTop - m_paginator.FootnoteSeparatorSpace() / 2);
  // Moves down by the height of each part, so the order of page.Footnotes is the order on the
  // page.
  int top = originY + page.FootnoteTop;
  for (size_t i = 0; i < page.Footnotes.size(); ++i) {
    TWPRTFDataBlock& note = *page.Footnotes[i];
    // A note without an entry of its own uses the default part.
    const TWPVirtPage::TNotePart part =
        i < page.FootnoteParts.size() ? page.FootnoteParts[i] : TWPVirtPage::TNotePart{};
    // A negative To means up to the end of the note, so its full height stands in.
    const int to = part.To < 0 ? m_paginator.BlockHeight(note, false) : part.To;
    // Only the lines of the part shown on this page, its first one at the part's top.
    std::vector<TWPVirtLine> lines;
    for (const TWPVirtLine& line : BlockLines(note, 0, 0)) {
      // The range is half open: a line at exactly To is not shown, which leaves it to a part that
      // begins there.
      if (line.Y >= part.From && line.Y < to) lines.push_back(line);
    }
    // Line positions count from the top of the whole note. Subtracting From moves the part up:
    // with From 600 and top 9000, a line at 600 lands at 9000.
    PaintCellBoxes(canvas, lines, left, top - part.From);
    PaintLines(canvas, lines, left, top - part.From);
    // A part that begins further down continues a note, so the number is not repeated there.
    if (part.From == 0) PaintFootnoteNumber(canvas, note, left, top);
    top += to - part.From;
  }
}

// A footnote text without a mark of its own gets its number just left of its first line.
void TWPPagePainter::PaintFootnoteNumber(IWPCanvas& canvas, TWPRTFDataBlock& note, int left, int top) {
  TParagraph* first = note.FirstPar();
  const TWPParLayout* layout = first != nullptr ? ParLayout(*first) : nullptr;
  // The first line carries the number; without a laid-out line there is no baseline to put it on.
  if (layout == nullptr || layout->Lines.empty()) return;
  // Looks through the whole note, not just its first paragraph. One footnote object anywhere means
  // that the note shows its own mark.
  for (TParagraph* p = first; p != nullptr; p = p->NextInDocument()) {
    for (const auto& entry : p->ObjectList()) {
      if (entry->ObjType() == wpobjFootnote) return;
    }
  }
  const int number = m_paginator.Footnotes().BlockNumber(&note);
  // The note has no number to show.
  if (number <= 0) return;
  // The number looks like the first character of the note. An empty first paragraph uses attribute
  // 0.
  const TAppearance look = AppearanceOf(*first, first->CharCount() > 0 ? first->CharAttr(0) : 0);
  if (!look.Font) return;
  const std::u16string text = WidenUtf8(std::to_string(number));
  std::vector<int> advances(text.size(), 0);
  if (!look.Font->MeasureRun(text.data(), static_cast<int>(text.size()), advances.data())) return;
  int width = 0;
  for (int a : advances) width += a;
  const TWPLine& line = layout->Lines.front();
  // Right-aligned: the number ends one Unit() before the first line's text, however many digits it
  // has, and shares that line's baseline.
  canvas.DrawTextRun(*look.Font, left + layout->Frame.Insets.Left + line.X - width - Unit(),
                     top + layout->Top + line.Top + line.Base, text.data(), static_cast<int>(text.size()),
                     advances.data(), look.Color);
}

// Used for headers and footers. BlockLines delivers the lines relative to the block, and left and
// top move them onto the page; boxes, text and selection follow in the same order as for the body.
void TWPPagePainter::PaintBlockAt(IWPCanvas& canvas, TWPRTFDataBlock& block, int left, int top) {
  const std::vector<TWPVirtLine> lines = BlockLines(block, 0, 0);
  PaintCellBoxes(canvas, lines, left, top);
  PaintLines(canvas, lines, left, top);
  PaintCellSelection(canvas, lines, left, top);
}

void TWPPagePainter::PaintLines(IWPCanvas& canvas, const std::vector<TWPVirtLine>& lines, int ox, int oy) {
  for (const TWPVirtLine& record : lines) {
    // PaintParagraphBox and PaintLine dereference the layout without asking again, so lines
    // without a paragraph or layout must stop here.
    if (record.Paragraph == nullptr || ParLayout(*record.Paragraph) == nullptr) continue;
    // Glyphs, marks and borders may stand out of their line by up to a line's height.
    const int top = oy + record.Y;
    if (OutsideClip(top - record.Height, top + 2 * record.Height)) continue;
    // The paragraph's fill would cover the glyphs if it came after them.
    PaintParagraphBox(canvas, record, ox, oy);
    PaintLine(canvas, record, ox, oy);
  }
}

void TWPPagePainter::PaintCellBoxes(IWPCanvas& canvas, const std::vector<TWPVirtLine>& lines, int ox, int oy) {
  // Shading and borders of the cells of each row on the page.
  ForEachCellBox(lines, ox, oy, [&](TParagraph& cell, const TWPRect& box) {
    // Leaves four units of room above and below, so that a border standing slightly outside the
    // box is not cut off.
    if (OutsideClip(box.Top - Unit() * 4, box.Bottom + Unit() * 4)) return;
    // The background index falls back to the foreground index, and -1 means that neither attribute
    // is set.
    const int bg = TWPRTFEngineBasis::BoxAttr(cell, WPAT_BGColor, TWPRTFEngineBasis::BoxAttr(cell, WPAT_FGColor, -1));
    const int shading = TWPRTFEngineBasis::BoxAttr(cell, WPAT_ShadingValue, 0);
    if (Options.HasMode(wppNoParShading)) {
      // left out of this printout
    } else if (bg >= 0 && ColorValue(bg, kNoColor) != kNoColor) {
      // Shading of 1..99 percent lightens the colour; 0 and 100 fill it at full strength.
      canvas.FillRect(box, shading > 0 && shading < 100 ? Tint(ColorValue(bg, 0), shading) : ColorValue(bg, 0));
    } else if (shading > 0) {
      // Shading alone gives a grey mixed from black.
      canvas.FillRect(box, Tint(kShadingBlack, shading));
    }
    // With borders switched off for the printout the flags count as empty, which drops the sides
    // and the diagonals together.
    const int flags = Options.HasMode(wppNoParLines) ? 0 : TWPRTFEngineBasis::BoxAttr(cell, WPAT_BorderFlags, 0);
    for (int side = 0; side < 4; ++side) {
      // Sides 0 to 3 are left, top, right and bottom, so their flags are 1, 2, 4 and 8.
      if ((flags & (1 << side)) != 0) {
        // Asks the neighbours first, so that a shared edge is not drawn on top of itself.
        if (!CellSideHidden(cell, side)) PaintBorderSide(canvas, cell, side, box);
      } else if (!Options.Printing && Options.HasView(TWPViewOptions::wpShowGridlines)) {
        // Borderless sides show a thin grid line on screen.
        const uint32_t grid = Options.ButtonFaceColor;
        switch (side) {
          case 0: canvas.DrawLine(box.Left, box.Top, box.Left, box.Bottom, grid, 1, TWPPenStyle::Solid); break;
          case 1: canvas.DrawLine(box.Left, box.Top, box.Right, box.Top, grid, 1, TWPPenStyle::Solid); break;
          // Right and bottom are exclusive edges of the box; one pixel less keeps the line inside
          // it.
          case 2: canvas.DrawLine(box.Right - 1, box.Top, box.Right - 1, box.Bottom, grid, 1, TWPPenStyle::Solid); break;
          default: canvas.DrawLine(box.Left, box.Bottom - 1, box.Right, box.Bottom - 1, grid, 1, TWPPenStyle::Solid); break;
        }
      }
    }
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
      // The diagonals use the two bits after the sides, 16 and 32.
      if ((flags & (16 << diagonal)) != 0) PaintCellDiagonal(canvas, cell, diagonal, box);
    }
  });
}

namespace {

// The cell at the same place in the row before (up) or after (down) the cell's row, or null.
const TParagraph* CellBeside(const TParagraph& cell, bool up) {
  const TParagraph* row = cell.ParentPar();
  if (row == nullptr) return nullptr;
  const TParagraph* other = up ? row->PrevPar() : row->NextPar();
  // The neighbour must be a row under the same parent; otherwise the edge of the table is reached
  // and there is no cell beside.
  if (other == nullptr || !other->IsRow() || other->ParentPar() != row->ParentPar()) return nullptr;
  // Matches by position in the row's cell list, not by horizontal place. The third cell has index
  // 2, and a neighbouring row of only two cells yields null.
  int index = 0;
  for (const TParagraph* c = row->ChildPar(); c != nullptr && c != &cell; c = c->NextPar()) ++index;
  const TParagraph* found = other->ChildPar();
  for (; found != nullptr && index > 0; found = found->NextPar()) --index;
  return found;
}

}  // namespace

// A border two cells share is drawn once, by the cell left of or above it; merged cells draw none inside.
bool TWPPagePainter::CellSideHidden(const TParagraph& cell, int side) const {
  // A missing neighbour counts as having no borders, so cells at the edge of the table draw their
  // own.
  auto flagsOf = [](const TParagraph* c) { return c != nullptr ? TWPRTFEngineBasis::BoxAttr(*c, WPAT_BorderFlags, 0) : 0; };
  switch (side) {
    case 0: {
      const TParagraph* left = cell.PrevPar();
      // Flag 4 is the right border of the cell to the left. When it is set, that cell draws the
      // common edge and this one leaves it out.
      return left != nullptr && left->ParentPar() == cell.ParentPar() && (flagsOf(left) & 4) != 0;
    }
    // The upper edge is left out inside a vertical merge, or when the cell above has a bottom
    // border (flag 8).
    case 1: return cell.Has(psRowMerged) || (flagsOf(CellBeside(cell, true)) & 8) != 0;
    case 3: {
      const TParagraph* below = CellBeside(cell, false);
      // The cell below continues this one, so a line here would cut through the merged area.
      return below != nullptr && below->Has(psRowMerged);
    }
    // Right sides are not hidden: it is the next cell that gives up its left side.
    default: return false;
  }
}

void TWPPagePainter::PaintParagraphBox(IWPCanvas& canvas, const TWPVirtLine& record, int ox, int oy) {
  const TParagraph& p = *record.Paragraph;
  if (p.IsCell() || p.IsRow() || p.IsTable()) return;  // cell boxes are painted with their row
  // Painting relies on PaintLines having checked that this layout exists.
  const TWPParLayout& layout = *ParLayout(p);
  const TWPLine& line = layout.Lines.at(static_cast<size_t>(record.Line));
  const int flags = Options.HasMode(wppNoParLines) ? 0 : TWPRTFEngineBasis::BoxAttr(p, WPAT_BorderFlags, 0);
  const int bg = TWPRTFEngineBasis::BoxAttr(p, WPAT_BGColor, TWPRTFEngineBasis::BoxAttr(p, WPAT_FGColor, -1));
  const int shading = TWPRTFEngineBasis::BoxAttr(p, WPAT_ShadingValue, 0);
  const bool hasBg =
      !Options.HasMode(wppNoParShading) && ((bg >= 0 && ColorValue(bg, kNoColor) != kNoColor) || shading > 0);
  // Spares the box computation for paragraphs that have neither border nor fill.
  if (flags == 0 && !hasBg) return;
  // The box spans the paragraph's frame less its indents; the insets lie inside it.
  const int frameLeft = record.X - line.X - layout.Frame.Insets.Left;
  // Built for this one line only. Each line paints its own slice, which is how the box of a
  // paragraph split over pages or columns appears in every place its lines stand.
  TWPRect box;
  box.Left = ox + frameLeft + layout.Frame.IndentLeft;
  box.Right = ox + frameLeft + layout.Frame.Width - layout.Frame.IndentRight;
  box.Top = oy + record.Y;
  box.Bottom = oy + record.Y + record.Height;
  const bool first = (line.Flags & wplFirstLine) != 0 || record.Line == 0;
  const bool last = (line.Flags & wplLastLine) != 0 || record.Line + 1 == static_cast<int>(layout.Lines.size());
  // Only the end lines are widened by the insets. Inner slices keep the line height, so fills of
  // neighbouring lines do not reach over each other.
  if (first) box.Top -= layout.Frame.Insets.Top;
  if (last) box.Bottom += layout.Frame.Insets.Bottom;
  if (hasBg) {
    // Black stands in when there is only a shading value, as for cells.
    const uint32_t color = bg >= 0 && ColorValue(bg, kNoColor) != kNoColor ? ColorValue(bg, 0) : kShadingBlack;
    canvas.FillRect(box, shading > 0 && shading < 100 ? Tint(color, shading) : color);
  }
  if (flags == 0) return;
  // Consecutive paragraphs with equal borders show one box.
  bool drawTop = first && (flags & 2) != 0;
  // Top and bottom borders belong to the first and last line; on a line in between, both stay off.
  bool drawBottom = last && (flags & 8) != 0;
  // Flag 512 takes a paragraph out of the joining, so it keeps its own top and bottom.
  if ((flags & 512) == 0) {
    const TParagraph* previous = p.PrevPar();
    if (drawTop && previous != nullptr) {
      const int prevFlags = TWPRTFEngineBasis::BoxAttr(*previous, WPAT_BorderFlags, 0);
      // Flag 1024 is masked out of the comparison because it controls only the line between the
      // paragraphs, not their look. A previous paragraph that has it draws its own bottom border,
      // so leaving out this top still gives one line.
      if ((prevFlags & 512) == 0 && (prevFlags & ~1024) == (flags & ~1024)) drawTop = false;
    }
    const TParagraph* next = p.NextPar();
    // With flag 1024 set, the bottom border stays even before a paragraph with equal borders, as a
    // line between the two.
    if (drawBottom && (flags & 1024) == 0 && next != nullptr &&
        (TWPRTFEngineBasis::BoxAttr(*next, WPAT_BorderFlags, 0) & ~1024) == flags) {
      drawBottom = false;
    }
  }
  // The left and right sides are drawn for each line slice, and the slices join into one long
  // border.
  if (flags & 1) PaintBorderSide(canvas, p, 0, box);
  if (drawTop) PaintBorderSide(canvas, p, 1, box);
  if (flags & 4) PaintBorderSide(canvas, p, 2, box);
  if (drawBottom) PaintBorderSide(canvas, p, 3, box);
}

void TWPPagePainter::PaintBorderSide(IWPCanvas& canvas, const TParagraph& paragraph, int side, const TWPRect& box) {
  // The value of the single side comes first, then the one common to all sides, then the default.
  // Colour and width below are looked up in the same way.
  const int type = TWPRTFEngineBasis::BoxAttr(paragraph, WPAT_BorderTypeL + side,
                                              TWPRTFEngineBasis::BoxAttr(paragraph, WPAT_BorderType, 0));
  // Type 1 is an explicit "no border" and draws nothing even though the side's flag is set.
  if (type == 1) return;
  const int colorIndex = TWPRTFEngineBasis::BoxAttr(paragraph, WPAT_BorderColorL + side,
                                                    TWPRTFEngineBasis::BoxAttr(paragraph, WPAT_BorderColor, -1));
  const uint32_t color = m_greyed ? kGreyText : ColorValue(colorIndex, 0);
  const int rawWidth = TWPRTFEngineBasis::BoxAttr(paragraph, WPAT_BorderWidthL + side,
                                                  TWPRTFEngineBasis::BoxAttr(paragraph, WPAT_BorderWidth, 0));
  const bool vertical = side == 0 || side == 2;
  const int twips = m_engine.BorderSideWidth(paragraph, side);
  // Width of the whole border in pixels across the edge, so vertical sides use the horizontal
  // resolution and horizontal sides the vertical one.
  const int l = AtLeastOne(vertical ? m_engine.TwipsToX(twips) : m_engine.TwipsToY(twips));
  // The band along the edge, inside the box; first and second stripe offsets are measured from the band's
  // top or left edge.
  auto band = [&](int from, int thickness) {
    thickness = AtLeastOne(thickness);
    switch (side) {
      case 0: return TWPRect{box.Left + from, box.Top, box.Left + from + thickness, box.Bottom};
      case 2: return TWPRect{box.Right - l + from, box.Top, box.Right - l + from + thickness, box.Bottom};
      case 1: return TWPRect{box.Left, box.Top + from, box.Right, box.Top + from + thickness};
      default: return TWPRect{box.Left, box.Bottom - l + from, box.Right, box.Bottom - l + from + thickness};
    }
  };
  // The first stripe begins at the band's top or left, the second ends at its other edge, and the
  // space between stays open. With l = 9 and two stripes of 3, pixels 0..2 and 6..8 are filled.
  auto stripes = [&](int first, int second) {
    first = AtLeastOne(first);
    second = AtLeastOne(second);
    canvas.FillRect(band(0, first), color);
    canvas.FillRect(band(l - second, second), color);
  };
  // Thin single and dotted borders are drawn with a one pixel pen, whatever width the band would
  // have.
  if ((type == 0 || type == 5) && rawWidth <= 15) {
    const TWPPenStyle style = type == 5 ? TWPPenStyle::Dot : TWPPenStyle::Solid;
    switch (side) {
      case 0: canvas.DrawLine(box.Left, box.Top, box.Left, box.Bottom, color, 1, style); break;
      case 1: canvas.DrawLine(box.Left, box.Top, box.Right, box.Top, color, 1, style); break;
      case 2: canvas.DrawLine(box.Right - 1, box.Top, box.Right - 1, box.Bottom, color, 1, style); break;
      default: canvas.DrawLine(box.Left, box.Bottom - 1, box.Right, box.Bottom - 1, color, 1, style); break;
    }
    return;
  }
  switch (type) {
    case 2: stripes(l / 3, l / 3); return;
    case 4: case 13: case 16: case 19: case 22: stripes(l / 5, l / 5); return;
    // Unequal stripes, the one nearer the top or left being the thicker: l = 15 gives 5 and 3 with
    // 7 between. The group below is the reverse.
    case 14: case 20: stripes(l / 3, l / 5); return;
    case 15: case 17: case 18: case 21: stripes(l / 5, l / 3); return;
    case 3: {
      // The border fills half of its band, and the same thickness is used for the shadow.
      const int half = AtLeastOne(l / 2);
      canvas.FillRect(band(0, half), color);
      if (side == 2) {
        // The shadow lies outside the box, moved by half. Only the right and bottom sides have
        // one, which gives the look of light from the upper left.
        canvas.FillRect(TWPRect{box.Right, box.Top + half, box.Right + half, box.Bottom + half},
                        Options.ButtonShadowColor);
      } else if (side == 3) {
        canvas.FillRect(TWPRect{box.Left + half, box.Bottom, box.Right + half, box.Bottom + half},
                        Options.ButtonShadowColor);
      }
      return;
    }
    default: canvas.FillRect(band(0, l), color); return;
  }
}

void TWPPagePainter::PaintCellDiagonal(IWPCanvas& canvas, const TParagraph& cell, int diagonal, const TWPRect& box) {
  // Switched on by BorderFlags bit 4 or 5, with the type, width and colour of that diagonal.
  const int type = TWPRTFEngineBasis::BoxAttr(cell, WPAT_BorderTypeDiaTLBR + diagonal,
                                              TWPRTFEngineBasis::BoxAttr(cell, WPAT_BorderType, 0));
  // A box of one pixel or less in either direction has no room for a diagonal.
  if (type == 1 || box.Width() <= 1 || box.Height() <= 1) return;
  const int colorIndex = TWPRTFEngineBasis::BoxAttr(cell, WPAT_BorderColorDiaTLBR + diagonal,
                                                    TWPRTFEngineBasis::BoxAttr(cell, WPAT_BorderColor, -1));
  // BorderSideWidth counts the diagonals as sides 4 and 5, after the four edges.
  const int twips = m_engine.BorderSideWidth(cell, 4 + diagonal);
  const int width = AtLeastOne(m_engine.TwipsToX(twips));
  const TWPPenStyle style = type == 5 ? TWPPenStyle::Dot : TWPPenStyle::Solid;
  // Diagonal 0 runs from the top left to the bottom right, the other from the top right to the
  // bottom left. The exclusive right and bottom edges are reduced by one.
  if (diagonal == 0) {
    canvas.DrawLine(box.Left, box.Top, box.Right - 1, box.Bottom - 1, ColorValue(colorIndex, 0), width, style);
  } else {
    canvas.DrawLine(box.Right - 1, box.Top, box.Left, box.Bottom - 1, ColorValue(colorIndex, 0), width, style);
  }
}

// Draws the underline from x1 to x2 for the given mode. Heights are counted in Unit() below the
// baseline, so the pattern keeps its proportions at higher resolutions; modes without a case of
// their own get the solid line.
void TWPPagePainter::PaintUnderline(IWPCanvas& canvas, int mode, int x1, int x2, int base, uint32_t color,
                                    int fontSize) {
  if (x2 <= x1) return;
  const int u = Unit();
  auto line = [&](int y, int width, TWPPenStyle style) { canvas.DrawLine(x1, y, x2, y, color, width, style); };
  // Joins points of the table by short segments. The first step is two units wide and the others
  // one; the wave stops before x2, so it does not reach under the following text.
  auto wave = [&](int y0, const int* table, int amplitude) {
    int px = x1;
    int py = y0 + table[0] * u * amplitude;
    for (int j = 1;; ++j) {
      const int x = x1 + 2 * u + (j - 1) * u;
      if (x >= x2) break;
      // The index wraps after twelve entries, so the wave repeats for any length.
      const int y = y0 + table[j % 12] * u * amplitude;
      canvas.DrawLine(px, py, x, y, color, 0, TWPPenStyle::Solid);
      px = x;
      py = y;
    }
  };
  switch (mode) {
    case 2: line(base + u, u, TWPPenStyle::Dot); return;
    case 3: line(base + u, u, TWPPenStyle::Dash); return;
    case 4: line(base + u, u, TWPPenStyle::DashDot); return;
    case 5: line(base + u, u, TWPPenStyle::DashDotDot); return;
    case 6:
      line(base + u, u, TWPPenStyle::Solid);
      line(base + 3 * u, u, TWPPenStyle::Solid);
      return;
    // At double amplitude the crest rises 4 units, so the middle lies 5 units down and the crest
    // stays one unit below the baseline. The single waves reach the same height from 3 units down.
    case 7: wave(base + 5 * u, kWaveA, 2); return;
    case 8: line(base + u, u, TWPPenStyle::Dash); return;
    case 9: line(base + 2 * u, 2 * u, TWPPenStyle::Solid); return;
    case 10: line(base + 2 * u, 2 * u, TWPPenStyle::Dot); return;
    case 11: case 14: line(base + 2 * u, 2 * u, TWPPenStyle::Dash); return;
    case 12: line(base + 2 * u, 2 * u, TWPPenStyle::DashDot); return;
    case 13: line(base + 2 * u, 2 * u, TWPPenStyle::DashDotDot); return;
    case 15:
      wave(base + 3 * u, kWaveA, 1);
      wave(base + 5 * u, kWaveA, 1);
      return;
    case 17: wave(base + 3 * u, kWaveA, 1); return;
    case 18: wave(base + 3 * u, kWaveB, 1); return;
    default: {
      // The solid underline: the thinnest pen when asked for, thicker for fonts of 15 points and more.
      int pen = u;
      // fontSize is in hundredths of a point, so the pen becomes a twelfth of the font's pixel
      // height: 2400 at 600 dpi gives 2400 * 600 / 86400 = 16.
      if (Options.HasView(TWPViewOptions::wpDrawFineUnderlines)) pen = 0;
      else if (fontSize >= 1500) pen = std::max(1, fontSize * m_engine.ResolutionY() / 86400);
      // The pen width is part of the distance, so a thicker line moves down instead of growing
      // into the letters.
      line(base + pen + u, pen, TWPPenStyle::Solid);
      return;
    }
  }
}

void TWPPagePainter::PaintTabLeader(IWPCanvas& canvas, const TParagraph& paragraph, int tabIndex,
                                    const IWPFont& font, int x1, int x2, int base, uint32_t textColor) {
  const TWPParLayout& layout = *ParLayout(paragraph);
  const TWPTabPlacement* tab = nullptr;
  // Placements are tied to a tab by its character index in the paragraph.
  for (const TWPTabPlacement& t : layout.Tabs) {
    if (t.CharIndex == tabIndex) tab = &t;
  }
  // A tab without a fill, or one with hardly any width, stays blank.
  if (tab == nullptr || tab->Fill == 0 || x2 - x1 <= 1) return;
  // Zero means that no leader colour was set, and the text colour is used.
  const uint32_t color = tab->FillColor != 0 ? ColorValue(tab->FillColor, textColor) : textColor;
  // This fill is drawn as an arrow pointing right: a shaft and two strokes back from its tip.
  if (tab->Fill == 7) {
    const int d = AtLeastOne(m_engine.ResolutionY() / 20);
    const int dx = AtLeastOne(m_engine.ResolutionX() / 20);
    const int y = base - d;
    canvas.DrawLine(x1, y, x2, y, color, 1, TWPPenStyle::Solid);
    canvas.DrawLine(x2, y, x2 - dx, y - d, color, 1, TWPPenStyle::Solid);
    canvas.DrawLine(x2, y, x2 - dx, y + d, color, 1, TWPPenStyle::Solid);
    return;
  }
  const char16_t ch = tab->Fill == 3 || tab->Fill == 5 ? u'-' : tab->Fill == 4 ? u'_' : tab->Fill == 6 ? u'=' : u'.';
  // The thick line is the hyphen of the current font made 1.3 times as high.
  std::shared_ptr<IWPFont> thick;
  if (tab->Fill == 5) {
    TWPFontRequest request = font.Request();
    // The pixel height and the nominal size are raised together, so the request stays consistent.
    // If no font can be created, the current one is used below.
    request.PixelHeight = std::max(1, request.PixelHeight * 13 / 10);
    request.SizeHundredths = request.SizeHundredths * 13 / 10;
    thick = m_engine.Platform().CreateFont(request);
  }
  const IWPFont& leaderFont = thick ? *thick : font;
  int w = 0;
  // A width of zero would divide by zero in the next step.
  if (!leaderFont.MeasureRun(&ch, 1, &w) || w <= 0) return;
  // Only whole characters are set, counted back from the right end. From 100 to 200 with w = 7
  // there are 14, starting at 199 - 98 = 101. Leaders that end at the same place therefore stand
  // under each other from line to line.
  const int count = (x2 - x1) / w;
  if (count <= 0) return;
  int y = base;
  if (tab->Fill == 2) y -= font.Metrics().Ascent / 6;  // a third of the height of a lower-case letter
  const std::u16string text(static_cast<size_t>(count), ch);
  const std::vector<int> advances(static_cast<size_t>(count), w);
  // Ends one pixel before the tab's end.
  canvas.DrawTextRun(leaderFont, x2 - 1 - count * w, y, text.data(), count, advances.data(), color);
}

// Walks the line's characters from left to right with x as the running position, and draws tabs,
// objects and text runs in turn. Marks follow, and the selection comes last because it inverts
// what has been painted. The caller must have checked that the paragraph has a layout.
void TWPPagePainter::PaintLine(IWPCanvas& canvas, const TWPVirtLine& record, int ox, int oy) {
  const TParagraph& p = *record.Paragraph;
  // A paragraph put off for spell-as-you-go is checked when it is first shown on the screen.
  if (TWPSpellAsYouGo* spell = m_engine.SpellAsYouGo(); spell != nullptr && !Options.Printing)
    spell->ParagraphPainting(const_cast<TParagraph&>(p));
  const TWPParLayout& layout = *ParLayout(p);
  // The record may name a line the layout no longer has; nothing is drawn then.
  if (record.Line < 0 || record.Line >= static_cast<int>(layout.Lines.size())) return;
  const TWPLine& line = layout.Lines[static_cast<size_t>(record.Line)];
  const int base = oy + record.Y + record.Base;
  const int top = oy + record.Y;
  const int bottom = top + record.Height;
  // Takes the least of the line's end, the text length and the number of metrics, so that the
  // indexes below stay inside both the text and layout.Chars.
  const int end = std::min(line.First + line.Count, std::min(p.CharCount(), static_cast<int>(layout.Chars.size())));

  int x = ox + record.X;
  int i = line.First;
  // line.X is taken off again because the label is placed from the left of the text box, not from
  // the start of the line's text.
  if (record.Line == 0) PaintNumberLabel(canvas, p, layout, x - line.X, base);
  // One entry per character, counted from the line's start. An empty result stands for no slots
  // anywhere on the line.
  const std::vector<uint16_t> slots = DisplaySlots(p, line.First, end);
  auto slotsAt = [&](int k) { return slots.empty() ? uint16_t{0} : slots[static_cast<size_t>(k - line.First)]; };
  // Hot text with the outline effect gets one frame around each stretch of it on the line.
  int outlineLeft = -1;
  int outlineRight = 0;
  uint32_t outlineColor = 0;
  auto flushOutline = [&] {
    if (outlineLeft >= 0 && outlineRight > outlineLeft) {
      // A cosmetic pen: one device pixel at any zoom.
      canvas.DrawRect(TWPRect{outlineLeft, top, outlineRight, bottom}, outlineColor, 0, TWPPenStyle::Solid);
    }
    outlineLeft = -1;
  };
  auto noteOutline = [&](const TAppearance& look, int from, int to) {
    // Hidden text has no width, so it neither extends nor ends a frame.
    if (look.Hidden) return;
    if (look.Effect != wpeffOutline) {
      flushOutline();
      return;
    }
    // A change of colour closes the frame, and the next one opens at the new stretch.
    if (outlineLeft >= 0 && outlineColor != look.EffectColor) flushOutline();
    if (outlineLeft < 0) {
      outlineLeft = from;
      outlineColor = look.EffectColor;
    }
    // Runs and tabs with the same effect widen the open frame, so several of them share one
    // rectangle.
    outlineRight = std::max(outlineRight, to);
  };
  while (i < end) {
    const uint32_t attr = p.CharAttr(i);
    TAppearance look = AppearanceOf(p, attr, slotsAt(i));
    // One run: characters of the same look, up to the next tab, object or control code.
    std::u16string text;
    std::vector<int> advances;
    if (p.CharItem(i) == u'\t') {
      // A tab's room on the line is its lead alone; the leader fills it.
      const int lead = layout.Chars[static_cast<size_t>(i)].Lead;
      if (!look.Hidden) PaintTabLeader(canvas, p, i, *look.Font, x, x + lead, base, look.Color);
      // With words-only underlining a tab counts as a blank and gets no line.
      if (!look.Hidden && look.Underline != 0 && !look.WordsOnly) {
        PaintUnderline(canvas, look.Underline, x, x + lead, base, look.UnderlineColor,
                       look.Font->Request().SizeHundredths);
      }
      if (!look.Hidden && !Options.Printing && Options.HasView(TWPViewOptions::wpShowTAB)) {
        PaintTabMark(canvas, x, x + lead, base, look.Color);
      }
      noteOutline(look, x, x + lead);
      x += lead;
      ++i;
      continue;
    }
    // Lead is the space before a character. For the first one it moves the start of the run, so
    // background and underline do not cover it.
    const int runX = x + layout.Chars[static_cast<size_t>(i)].Lead;
    int cx = runX;
    int j = i;
    // Small capitals: the small letters of a run are drawn as capitals of the smaller font.
    auto smallLetter = [&](int k) { return look.Case == 3 && ToUpperDisplay(p.CharItem(k)) != p.CharItem(k); };
    const bool smallRun = smallLetter(i);
    for (; j < end && static_cast<int>(text.size()) < kMaxRun; ++j) {
      const TWPCharMetric& m = layout.Chars[static_cast<size_t>(j)];
      const char16_t c = p.CharItem(j);
      if (j > i) {
        // Tabs, control codes and objects stand alone, so the run ends before one and also right
        // after one.
        if (c < 32 || p.HasObjectAt(j) || p.HasObjectAt(j - 1) || p.CharItem(j - 1) < 32) break;
        // Small letters and others need different fonts, so they cannot share a run.
        if (smallLetter(j) != smallRun) break;
        if (slotsAt(j) != slotsAt(i)) break;
        // The attribute values are compared first because resolving a look costs more. Different
        // attributes that come out looking the same stay in one run.
        if (p.CharAttr(j) != attr && !AppearanceOf(p, p.CharAttr(j), slotsAt(j)).SameLook(look)) break;
        // Space before a later character is handed to the one before it: two characters of width
        // 10 with a lead of 3 between them give advances 13 and 10.
        advances.back() += m.Lead;
        cx += m.Lead;
      }
      char16_t shown = Cp1252Display(c);
      // Symbol fonts are mapped from the stored character, not from the one converted in the line
      // above.
      if (look.MapSymbols) shown = SymbolToUnicode(look.Font->Request().Name, c);
      // Only the displayed character changes; the paragraph keeps its own text.
      if (look.Case == 1 || look.Case == 3) shown = ToUpperDisplay(shown);
      else if (look.Case == 2) shown = ToLowerDisplay(shown);
      text.push_back(shown);
      advances.push_back(m.Width);
      cx += m.Width;
      // Reached for the first character only, since the test above stops later ones. The object or
      // control code becomes a run of its own.
      if (c < 32 || p.HasObjectAt(j)) {
        ++j;
        break;
      }
    }
    const int runEnd = cx;
    const char16_t first = p.CharItem(i);
    TWPTextObj* object = p.ObjectAt(i);
    if (look.Hidden) {
      // Hidden text takes no room and is not drawn.
    } else if (object != nullptr && m_fields != nullptr && object->ObjType() != wpobjImage) {
      // The field may need more or less room than the layout gave it. The returned position
      // becomes the new x, so the rest of the line follows its real end.
      x = PaintObjectText(canvas, const_cast<TParagraph&>(p), i, look, runX, runEnd, top, bottom, base);
      noteOutline(look, runX, x);
      i = j;
      continue;
    } else if (object != nullptr) {
      // Only a picture without any position flag stands in the line like a character.
      if (object->ObjType() == wpobjImage && (object->ObjFlags() & wpobjfPositionMask) == 0) {
        int widthTwips = 0;
        int heightTwips = 0;
        ObjectDisplaySize(*object, widthTwips, heightTwips);
        const int height = m_engine.TwipsToY(heightTwips);
        const int width = m_engine.TwipsToX(widthTwips);
        // The picture stands on the baseline. If its width comes out as 0, the room of its
        // character in the line is used.
        m_images.Paint(canvas, *object, TWPRect{runX, base - height, runX + (width > 0 ? width : runEnd - runX), base});
      }
    } else {
      // Exchanged only after the run is complete, because the comparison of looks above relies on
      // the font AppearanceOf gave.
      if (smallRun) look.Font = m_engine.SmallCapsFont(*look.Font);
      const TWPFontMetrics metrics = look.Font->Metrics();
      if (look.Background != kNoColor) canvas.FillRect(TWPRect{runX, top, runEnd, bottom}, look.Background);
      int y = base;
      // Raised text goes up by half the pixel height and lowered text down by a third: 8 up or 5
      // down at 16 pixels. Shift is added on top, positive values going up.
      if (look.Raise > 0) y -= look.Font->Request().PixelHeight / 2;
      if (look.Raise < 0) y += look.Font->Request().PixelHeight / 3;
      y -= m_engine.TwipsToY(look.Shift);
      // Runs of control codes have no glyphs to draw, so only characters from 32 on get shadow,
      // text and lines.
      if (first >= 32 && look.Shadow) {
        // A shadow a little below and to the right, in grey.
        const int d = std::max(Unit(), m_engine.TwipsToY(kShadowOffset));
        canvas.DrawTextRun(*look.Font, runX + d, y + d, text.data(), static_cast<int>(text.size()), advances.data(),
                           kShadowColor);
      }
      if (first >= 32) {
        if (look.Effect == wpeffPopup) {
          // Hot text pops up: its shadow lies a pixel below and to the right in the effect colour.
          const int d = Unit();
          canvas.DrawTextRun(*look.Font, runX + d, y + d, text.data(), static_cast<int>(text.size()),
                             advances.data(), look.EffectColor);
        }
        canvas.DrawTextRun(*look.Font, runX, y, text.data(), static_cast<int>(text.size()), advances.data(),
                           look.Color);
        // Marks blanks and misspellings with the same advances the text was drawn with, so they
        // sit exactly under or between the glyphs.
        PaintBlankMarks(canvas, p, i, static_cast<int>(text.size()), advances.data(), runX, y, look);
        PaintMisspellMarks(canvas, p, i, static_cast<int>(text.size()), advances.data(), runX, base);
      }
      if (first >= 32) {
        if (look.Underline != 0) {
          if (look.WordsOnly) {
            int sx = runX;
            int wordStart = -1;
            // Goes one step past the text, so that the end counts as a blank and closes the last
            // word.
            for (size_t k = 0; k <= text.size(); ++k) {
              const bool blank = k == text.size() || text[k] == u' ' || text[k] == u'\t' || text[k] == 0xA0;
              if (!blank && wordStart < 0) wordStart = sx;
              if (blank && wordStart >= 0) {
                // Each word gets a solid line of its own; sx is the left edge of the blank that
                // ends it.
                PaintUnderline(canvas, 1, wordStart, sx, y, look.UnderlineColor, look.Font->Request().SizeHundredths);
                wordStart = -1;
              }
              if (k < text.size()) sx += advances[k];
            }
          } else {
            PaintUnderline(canvas, look.Underline, runX, runEnd, y, look.UnderlineColor,
                           look.Font->Request().SizeHundredths);
          }
        }
        // Strikes at a third of the ascent above the baseline. It uses y, so the line moves with
        // raised or lowered text.
        DrawStrikeOut(canvas, look.Strike, runX, runEnd, y - metrics.Ascent / 3, look.StrikeColor, Unit(),
                      std::max(1, m_engine.ResolutionY() / 30));
      }
    }
    noteOutline(look, runX, runEnd);
    x = runEnd;
    i = j;
  }
  // A frame that reaches the end of the line is still open and would be lost without this.
  flushOutline();
  // Hyphen at a line end broken at a hyphenation point.
  if ((line.Flags & wplHyphenated) != 0 && end > line.First) {
    // The hyphen is not part of the text and takes the look of the last character before the
    // break.
    const TAppearance look = AppearanceOf(p, p.CharAttr(end - 1), slotsAt(end - 1));
    const int size = look.Font->Request().SizeHundredths;
    // Half the font size in pixels: 1200 hundredths at 96 dpi give 1200 * 96 / 14400 = 8.
    const int width = std::max(1, size * m_engine.ResolutionX() / 14400);
    const int height = look.Font->Request().PixelHeight;
    const int y = base - height / 3;
    // An export gets a real hyphen character, while other canvases get a short line in its place.
    if (Options.Exporting) {
      const char16_t hyphen = u'-';
      int advance = width;
      look.Font->MeasureRun(&hyphen, 1, &advance);
      canvas.DrawTextRun(*look.Font, x, base, &hyphen, 1, &advance, look.Color);
    } else {
      canvas.DrawLine(x, y, x + width, y, look.Color, std::max(1, height / 10), TWPPenStyle::Solid);
    }
  }
  PaintLineMarks(canvas, record, x, top, base, ox);
  PaintSelection(canvas, record, ox, oy);
}

// The number or bullet of a numbered paragraph, in front of its first line (boxLeft is the text box's left).
void TWPPagePainter::PaintNumberLabel(IWPCanvas& canvas, const TParagraph& paragraph, const TWPParLayout& layout,
                                      int boxLeft, int base) {
  // Paragraphs without a number, and labels without text or font, draw nothing.
  if (!layout.Number || layout.Number->Text.empty() || !layout.Number->Font) return;
  const TWPNumberLabel& label = *layout.Number;
  // The label follows the colour of the first character unless it has a colour index of its own
  // above 0.
  uint32_t color = AppearanceOf(paragraph, paragraph.CharCount() > 0 ? paragraph.CharAttr(0) : 0).Color;
  if (label.ColorIndex > 0) color = ColorValue(label.ColorIndex, color);
  canvas.DrawTextRun(*label.Font, boxLeft + label.X, base, label.Text.data(), static_cast<int>(label.Text.size()),
                     label.Advances.data(), color);
}

// Draws a field, marker or other object in the line between x and right. It returns where the
// following text starts, which differs from right only when a page number is shown at its natural
// width.
int TWPPagePainter::PaintObjectText(IWPCanvas& canvas, TParagraph& paragraph, int index, const TAppearance& look,
                                    int x, int right, int top, int bottom, int base) {
  TWPDisplayText shown;
  // With nothing to show, the room laid out for the object is still skipped.
  if (!m_fields->ObjectDisplayText(paragraph, index, m_fieldPage, shown, &canvas) || shown.Hidden) return right;
  TWPTextObj& object = *paragraph.ObjectAt(index);
  const IWPFont& font = shown.Font ? *shown.Font : *look.Font;
  std::u16string text = shown.Text;
  if (shown.MapSymbols) {
    // Symbol characters may be stored at 0xF000 and up; 0xF0B7 is looked up as 0xB7.
    for (char16_t& c : text) c = SymbolToUnicode(font.Request().Name, c >= 0xF000 ? c - 0xF000 : c);
  } else {
    for (char16_t& c : text) c = Cp1252Display(c);
  }
  std::vector<int> advances(text.size(), 0);
  if (!text.empty()) font.MeasureRun(text.data(), static_cast<int>(text.size()), advances.data());
  int textWidth = 0;
  for (int a : advances) textWidth += a;
  const bool textField = object.ObjType() == wpobjTextObject;
  // The page number shown takes the room it needs on this page.
  if (textField && (object.Name() == "PAGE" || object.Name() == "PAINT_CALC") && !text.empty()) {
    // If 10 pixels were laid out and the number needs 14, the object now ends at x + 14 and the
    // rest of the line moves by 4. The fitting below then finds no difference to spread.
    right = x + textWidth;
  }
  uint32_t color = shown.Marker && shown.MarkerColor != kNoColor ? shown.MarkerColor : look.Color;
  // Greying comes last and overrides the marker colours too.
  if (m_greyed) color = kGreyText;

  if (shown.PaintObject != nullptr) {
    if (object.ObjType() == wpobjHorizontalLine) {
      int fill = 0;
      uint32_t lineColor = 0;
      // The colour comes from the object's style if that has one, then from a non-zero IParam, and
      // is black otherwise.
      if (object.Style() != nullptr && object.Style()->GetAttrFromStyle(WPAT_FGColor, fill)) {
        lineColor = ColorValue(fill, 0);
      } else if (object.IParam() != 0) {
        lineColor = static_cast<uint32_t>(object.IParam());
      }
      // The rule is at least one pixel high and no higher than its line; the next step centres it,
      // so 4 pixels in a line of 20 start 8 below the top.
      const int height = std::max(1, std::min(shown.Height, bottom - top));
      const int y = top + (bottom - top - height) / 2;
      canvas.FillRect(TWPRect{x, y, right, y + height}, lineColor);
    }
    return right;
  }
  IWPObjectPaint* painter = ObjectPaintOf(object);
  if (shown.EditField || painter != nullptr) {
    // An edit field's end, or an object painting itself, fills its box (in the selection colour while
    // selected), lets the object paint into it and shows its text right-aligned.
    const bool selected = SelectionShown() && CharSelected(paragraph, index);
    const TWPRect box{x, top, right, bottom};
    // The selection is shown by the fill itself. PaintSelection leaves these characters out, since
    // inverting them as well would change the colours again.
    canvas.FillRect(box, selected ? Options.SelectionColor : look.Background != kNoColor ? look.Background : 0xFFFFFF);
    if (painter != nullptr) painter->PaintObjectBox(canvas, object, box, base, selected);
    if (!text.empty()) {
      canvas.DrawTextRun(font, right - textWidth, base, text.data(), static_cast<int>(text.size()), advances.data(),
                         color);
    }
    return right;
  }
  // Also keeps count from being zero in the division below.
  if (text.empty()) return right;
  if (look.Background != kNoColor && !shown.Marker) canvas.FillRect(TWPRect{x, top, right, bottom}, look.Background);
  int y = base;
  if (look.Raise > 0) y -= font.Request().PixelHeight / 2;
  if (look.Raise < 0) y += font.Request().PixelHeight / 3;
  if (textField && object.Name() == "UNICODEC" && (object.CParam() == 2013 || object.CParam() == 2014)) {
    // Dashes read from documents are drawn as a line as long as the letter n or m.
    const char16_t letter = object.CParam() == 2013 ? u'n' : u'm';
    int length = 0;
    font.MeasureRun(&letter, 1, &length);
    // The line is raised by a sixth of the ascent to stand at the height of a dash.
    const int ly = y - font.Metrics().Ascent / 6;
    canvas.DrawLine(x, ly, x + length, ly, color, 1, TWPPenStyle::Solid);
    return right;
  }
  // Longer texts are drawn with their measured advances, without fitting.
  if (text.size() <= 199) {
    // The text is fitted exactly into the object's room: the difference is spread over the characters.
    const int count = static_cast<int>(text.size());
    const int difference = (right - x) - textWidth;
    // The division rounds towards zero and the remainder goes to the first characters one pixel
    // each. A difference of -5 over 3 characters gives -1 each and a rest of -2, so they change by
    // -2, -2 and -1.
    const int each = difference / count;
    int rest = difference - each * count;
    for (int k = 0; k < count; ++k) {
      advances[static_cast<size_t>(k)] += each;
      if (rest > 0) {
        ++advances[static_cast<size_t>(k)];
        --rest;
      } else if (rest < 0) {
        --advances[static_cast<size_t>(k)];
        ++rest;
      }
    }
  }
  if (look.Effect == wpeffPopup && !shown.Marker) {
    // A hot field result pops up like hot text.
    canvas.DrawTextRun(font, x + Unit(), y + Unit(), text.data(), static_cast<int>(text.size()), advances.data(),
                       look.EffectColor);
  }
  // The advances now add up to the object's room, so the underline drawn to right ends with the
  // text.
  canvas.DrawTextRun(font, x, y, text.data(), static_cast<int>(text.size()), advances.data(), color);
  if (!shown.Marker && look.Underline != 0) {
    PaintUnderline(canvas, look.Underline, x, right, y, look.UnderlineColor, font.Request().SizeHundredths);
  }
  // A field result is struck out like the text around it; markers never are.
  if (!shown.Marker) {
    DrawStrikeOut(canvas, look.Strike, x, right, y - font.Metrics().Ascent / 3, look.StrikeColor, Unit(),
                  std::max(1, m_engine.ResolutionY() / 30));
  }
  return right;
}

// ------------------------------------------------------------------ display slots, marks and selection

std::vector<uint16_t> TWPPagePainter::DisplaySlots(const TParagraph& paragraph, int from, int to) const {
  // Printed pages show no text under the mouse pointer.
  const bool hotEnabled = Options.HotObject != nullptr && !Options.Printing &&
                          !Options.HasView(TWPViewOptions::wpDisableHotStyles);
  // Passing null instead of the hot object turns hot text off at the source, so no character gets
  // kHotBit.
  return m_engine.DisplaySlotBits(paragraph, from, to, hotEnabled ? Options.HotObject : nullptr, kHotBit);
}

// Lays the display slots over the look given by the attributes. Slots are applied from the lowest
// bit up, so a later slot overrides an earlier one; greying comes at the end and overrides their
// text and line colours.
TWPPagePainter::TAppearance TWPPagePainter::AppearanceOf(const TParagraph& paragraph, uint32_t attr, uint16_t slots) {
  TAppearance a = AppearanceOf(paragraph, attr);
  if ((slots & 0x0FFF) != 0) {
    // Slots that make text bold, italic, raised or lowered draw it in the font it was measured in.
    if ((slots & m_engine.MetricSlots()) != 0) {
      // Takes the flag the font call reports and drops it, so whether the text is hidden remains
      // as found from the attributes or as set by a slot below.
      bool hidden = false;
      a.Font = m_engine.PaintFont(paragraph, attr, slots, hidden, a.MapSymbols);
    }
    TWPRTFDataCollection& document = m_engine.Document();
    const bool hot = (slots & kHotBit) != 0 && !Options.HasView(TWPViewOptions::wpDisableHotStyles);
    // Held apart until all slots are applied, because one slot may switch raising off while
    // another switches lowering on.
    bool raised = a.Raise > 0;
    bool lowered = a.Raise < 0;
    bool strikeColorSet = false;
    for (int slot = 0; slot < kDisplayAttrCount; ++slot) {
      if ((slots & (1u << slot)) == 0) continue;
      const TCharacterAttr& d = document.DisplayAttr(slot);
      // A slot may be meant for the screen only and is then left out on paper.
      if (Options.Printing && !d.AlsoUseForPrintout()) continue;
      // The hot colour is preferred while the text is hot; a slot without one still gives its
      // normal colour.
      if (hot && d.UseHotTextColor()) a.Color = d.HotTextColor();
      else if (d.UseTextColor()) a.Color = d.TextColor();
      if (hot && d.UseHotBackgroundColor()) a.Background = d.HotBackgroundColor();
      else if (d.UseBackgroundColor()) a.Background = d.BackgroundColor();
      // The attribute has three states: off removes an underline from the text, on replaces its
      // mode, and anything else leaves it alone.
      const TThreeState underline = hot ? d.HotUnderline() : d.Underline();
      if (underline == tsFALSE) {
        a.Underline = 0;
        a.WordsOnly = false;
      } else if (underline == tsTRUE) {
        // Mode 6 is the one PaintUnderline draws as two solid lines.
        a.Underline = d.DoubleUnderline() ? 6 : 1;
        a.WordsOnly = false;
        if (hot && d.UseHotUnderlineColor()) a.UnderlineColor = d.HotUnderlineColor();
        else if (!hot && d.UseUnderlineColor()) a.UnderlineColor = d.UnderlineColor();
        else a.UnderlineColor = a.Color;
      }
      if (hot && d.HotEffect() != wpeffNone) {
        a.Effect = d.HotEffect();
        a.EffectColor = d.HotEffectColor();
      }
      // Sets a single line only where there is none, so a double strike-out of the text survives.
      if (d.StrikeOut() == tsTRUE && a.Strike == 0) a.Strike = 1;
      if (d.StrikeOut() == tsFALSE) a.Strike = 0;
      if (d.UseStrikeOutColor()) {
        a.StrikeColor = d.StrikeOutColor();
        strikeColorSet = true;
      }
      if (d.SuperScript() == tsTRUE) raised = true;
      if (d.SuperScript() == tsFALSE) raised = false;
      if (d.SubScript() == tsTRUE) lowered = true;
      if (d.SubScript() == tsFALSE) lowered = false;
      // Hidden text shown on purpose stays visible.
      if (d.Hidden() && !m_engine.HasOption(wpShowInvisibleText)) a.Hidden = true;
    }
    // Raised wins here too, as it does for the character styles.
    if (raised && lowered) lowered = false;
    a.Raise = raised ? 1 : lowered ? -1 : 0;
    // The slots may have changed the text colour. A strike-out without a colour of its own has to
    // follow the final one.
    if (!strikeColorSet) a.StrikeColor = a.Color;
    // Hidden text shown on purpose is marked with a dotted underline.
    if ((slots & (1u << wpdaHiddenText)) != 0 && m_engine.HasOption(wpShowInvisibleText) && a.Underline == 0) {
      a.Underline = 2;
      a.UnderlineColor = a.Color;
    }
  }
  // Must stay after the slots, or their colours would show through in a greyed block. The
  // background is kept.
  if (m_greyed) {
    a.Color = kGreyText;
    a.UnderlineColor = kGreyText;
    a.StrikeColor = kGreyText;
  }
  return a;
}

// Gate for the selection painters: CharSelected and PaintCellSelection dereference
// Options.Selection and rely on this having returned true.
bool TWPPagePainter::SelectionShown() const {
  return Options.Selection != nullptr && !Options.Printing && !Options.HasView(TWPViewOptions::wpHideSelection) &&
         !(!Options.HasFocus && Options.HasView(TWPViewOptions::wpHideSelectionNonFocussed));
}

bool TWPPagePainter::CharSelected(const TParagraph& paragraph, int index) const {
  const TWPRTFDataCursor& cursor = *Options.Selection;
  // A selection of whole cells is left to PaintCellSelection. Paragraphs between the two ends are
  // recognised by psSelected alone.
  if (cursor.SelectedCellCount() > 0 || !cursor.SelectionExists(true) || !paragraph.Has(psSelected)) return false;
  const TWPPosition start = cursor.SelStart();
  const TWPPosition end = cursor.SelEnd();
  // The start is included and the end is not: from 3 to 6 selects the characters 3, 4 and 5.
  if (&paragraph == start.Paragraph && index < start.Index) return false;
  if (&paragraph == end.Paragraph && index >= end.Index) return false;
  return true;
}

void TWPPagePainter::PaintSelection(IWPCanvas& canvas, const TWPVirtLine& record, int ox, int oy) {
  if (!SelectionShown() || !record.Paragraph->Has(psSelected)) return;
  const TParagraph& p = *record.Paragraph;
  const TWPParLayout& layout = *ParLayout(p);
  const TWPLine& line = layout.Lines[static_cast<size_t>(record.Line)];
  const int end = std::min(line.First + line.Count, static_cast<int>(layout.Chars.size()));
  const int top = oy + record.Y;
  const int bottom = top + record.Height;
  // Selected cells are inverted together: each run of selected characters once.
  int x = ox + record.X;
  int runStart = -1;
  // Adds up the widths from the layout again, and neighbouring selected characters are gathered
  // into one rectangle.
  for (int k = line.First; k < end; ++k) {
    const TWPCharMetric& m = layout.Chars[static_cast<size_t>(k)];
    // Boxes painted by their objects already show the selection colour.
    const bool selected = CharSelected(p, k) && !PaintsOwnBox(p, k);
    if (selected && runStart < 0) runStart = x;
    // At this point x is the left edge of the first character that is not selected, and so the
    // right end of the run.
    if (!selected && runStart >= 0) {
      canvas.InvertRect(TWPRect{runStart, top, x, bottom});
      runStart = -1;
    }
    // Counting the lead lets the selection cover the room of tabs and the space between words in
    // justified lines.
    x += m.Lead + m.Width;
  }
  // Closes a run that goes on to the end of the line.
  if (runStart >= 0 && x > runStart) canvas.InvertRect(TWPRect{runStart, top, x, bottom});
}

// Must agree with the cases where PaintObjectText fills a box. An object missing here would be
// coloured and inverted, one wrongly included would show no selection.
bool TWPPagePainter::PaintsOwnBox(const TParagraph& paragraph, int index) const {
  const TWPTextObj* object = paragraph.ObjectAt(index);
  if (object == nullptr || m_fields == nullptr || object->ObjType() == wpobjImage) return false;
  return object->HasFlag(wpobjfEditFieldSized) || ObjectPaintOf(*object) != nullptr;
}

void TWPPagePainter::PaintCellSelection(IWPCanvas& canvas, const std::vector<TWPVirtLine>& lines, int ox, int oy) {
  if (!SelectionShown() || Options.Selection->SelectedCellCount() == 0) return;
  ForEachCellBox(lines, ox, oy, [&](const TParagraph& cell, const TWPRect& box) {
    // Only cells selected as a whole are inverted, each with its full box and not line by line.
    if (cell.Has(psFullySelected)) canvas.InvertRect(box);
  });
}

// Screen-only signs that are not part of the text: end marks, calculation names and commands, and
// the section mark. x is the end of the drawn text, so the marks stand behind it.
void TWPPagePainter::PaintLineMarks(IWPCanvas& canvas, const TWPVirtLine& record, int x, int top, int base, int ox) {
  if (Options.Printing) return;
  const TParagraph& p = *record.Paragraph;
  const TWPParLayout& layout = *ParLayout(p);
  const TWPLine& line = layout.Lines[static_cast<size_t>(record.Line)];
  const bool last = (line.Flags & wplLastLine) != 0 || record.Line + 1 == static_cast<int>(layout.Lines.size());
  const bool inCell = EnclosingCellOf(p) != nullptr;
  const TParagraph* next = p.NextInDocument();
  std::u16string mark;
  bool lineBreak = false;
  // The last line of a paragraph gets one of the end marks below instead. Their order matters: in
  // a cell the cell mark comes before those for page breaks and paragraphs.
  if (Options.HasView(TWPViewOptions::wpShowNL) && (line.Flags & wplSoftBreak) != 0 && !last) {
    mark = u"\u00C3";
    lineBreak = true;
  } else if (last && Options.HasView(TWPViewOptions::wpShowCR) && inCell) {
    mark = u"\u00A4";
  } else if (last && Options.HasView(TWPViewOptions::wpShowFF) && next != nullptr && next->Has(psNewPage)) {
    mark = u"\u00B6\u00AC";
  } else if (last && Options.HasView(TWPViewOptions::wpShowCR)) {
    mark = u"\u00B6";
  } else if (last && Options.HasView(TWPViewOptions::wpShowCRButNotInCells) && !inCell) {
    mark = u"\u00B6";
  }
  if (!mark.empty()) {
    const int end = line.First + line.Count;
    // The mark takes size and colour from the last character of the line; an empty line uses the
    // paragraph's default attribute.
    const uint32_t attr = end > line.First && end <= p.CharCount() ? p.CharAttr(end - 1) : p.DefaultCharAttr();
    const TAppearance look = AppearanceOf(p, attr, 0);
    TWPFontRequest request = look.Font->Request();
    // Bold, italic and the font's own character set are dropped, so the mark looks the same in any
    // text.
    request.Style = 0;
    request.Charset = 0;
    request.Name = "Arial";
    if (lineBreak) {
      request.Name = "Wingdings";
      request.Charset = kSymbolCharset;
      request.PixelHeight = request.PixelHeight * 2 / 3;
      request.SizeHundredths = request.SizeHundredths * 2 / 3;
    }
    std::shared_ptr<IWPFont> font = m_engine.Platform().CreateFont(request);
    if (font) {
      // The code chosen above is meant for the symbol font. Without that font it would show as a
      // letter, so it is replaced by the Unicode arrow.
      if (lineBreak && !m_engine.Platform().FontExists("Wingdings")) mark[0] = 0x21B5;  // a return arrow
      std::vector<int> advances(mark.size(), 0);
      font->MeasureRun(mark.data(), static_cast<int>(mark.size()), advances.data());
      canvas.DrawTextRun(*font, x, base, mark.data(), static_cast<int>(mark.size()), advances.data(), look.Color);
    }
  }
  // Calculation names and commands of the paragraph on its first line, red or blue on yellow.
  if (record.Line == 0) {
    for (int which = 0; which < 2; ++which) {
      const int member = which == 0 ? TWPViewOptions::wpShowParCalcNames : TWPViewOptions::wpShowParCalcCommands;
      int index = 0;
      // The attribute holds an index into the document's strings, and only values above 0 name
      // one.
      if (!Options.HasView(member) || !m_engine.ParAttr(p, which == 0 ? WPAT_PAR_NAME : WPAT_PAR_COMMAND, index) ||
          index <= 0) {
        continue;
      }
      const std::u16string text = WidenUtf8(m_engine.Document().Props()->StringAt(index));
      if (text.empty()) continue;
      TWPFontRequest request;
      request.Name = "Tahoma";
      request.SizeHundredths = 500;
      // Five points, the same size as the 500 hundredths above: 96 * 5 / 72 gives 6 pixels.
      request.PixelHeight = std::max(1, m_engine.ResolutionY() * 5 / 72);
      request.ResolutionX = m_engine.ResolutionX();
      request.ResolutionY = m_engine.ResolutionY();
      std::shared_ptr<IWPFont> font = m_engine.Platform().CreateFont(request);
      if (!font) continue;
      std::vector<int> advances(text.size(), 0);
      font->MeasureRun(text.data(), static_cast<int>(text.size()), advances.data());
      int width = 0;
      for (int a : advances) width += a;
      const TWPFontMetrics metrics = font->Metrics();
      const int left = ox + record.X + m_engine.ResolutionX() / 15;
      // The name sits at the top of the line and the command at its bottom, so both can be shown
      // together.
      const int boxTop = which == 0 ? top : top + record.Height - metrics.Height;
      // Red is the lowest byte of a colour: 0x00FFFF is yellow, 0x0000FF red and 0xFF0000 blue.
      canvas.FillRect(TWPRect{left, boxTop, left + width, boxTop + metrics.Height}, 0x00FFFF);
      canvas.DrawTextRun(*font, left, boxTop + metrics.Ascent, text.data(), static_cast<int>(text.size()),
                         advances.data(), which == 0 ? 0x0000FF : 0xFF0000);
    }
  }
  // The section mark: an arrow down at 1/10 inch from the page's left edge and a line to the right.
  if (record.Line == 0 && p.Has(psNewSection) && p.Block() != nullptr && p.Block()->Kind() == wpIsBody &&
      !Options.HasView(TWPViewOptions::wpDontDrawSectionMarker) && !Options.HasView(TWPViewOptions::wpHideSelection) &&
      !(!Options.HasFocus && Options.HasView(TWPViewOptions::wpHideSelectionNonFocussed))) {
    // At least 2, so that the halves used for the arrow head do not become 0.
    const int d = std::max(2, m_engine.ResolutionX() / 10);
    const uint32_t black = 0;
    canvas.DrawLine(ox + d, top, ox + d, top + d, black, 1, TWPPenStyle::Solid);
    canvas.DrawLine(ox + d, top + d, ox + d / 2, top + d / 2, black, 1, TWPPenStyle::Solid);
    canvas.DrawLine(ox + d, top + d, ox + 3 * d / 2, top + d / 2, black, 1, TWPPenStyle::Solid);
    canvas.DrawLine(ox + d, top, ox + 2 * d, top, black, 1, TWPPenStyle::Solid);
    canvas.DrawLine(ox + 2 * d, top, ox + 4 * d, top, black, 1, TWPPenStyle::Dot);
  }
}

// Wavy lines under the characters spell-as-you-go marked: red for misspelled, green for the second marker.
// Only on the screen; a blank does not start a wave, and the wave ends at the last marked letter's edge.
void TWPPagePainter::PaintMisspellMarks(IWPCanvas& canvas, const TParagraph& paragraph, int from, int count,
                                        const int* advances, int x, int base) {
  if (Options.Printing || Options.HasView(TWPViewOptions::wpDisableMisspellMarkers)) return;
  // Whether marks appear also depends on how this paragraph's block relates to the one being
  // edited.
  if (!MisspellMarksShownIn(paragraph.Block(), Options.EditedBlock)) return;
  const bool traditional = Options.HasView(TWPViewOptions::wpTraditionalMisspellMarkers);
  auto kindAt = [&](int k) {
    const uint32_t attr = paragraph.CharAttr(from + k);
    // The misspelled mark wins when a character carries both.
    return (attr & kCharMisspelled) != 0 ? 1 : (attr & kCharSpellSecondMark) != 0 ? 2 : 0;
  };
  int runKind = 0, runStart = 0, runEnd = 0;
  // Ends the open wave, if there is one, and draws it as a single figure.
  auto flush = [&] {
    if (runKind == 0) return;
    const std::vector<TWPWavePoint> wave = MisspellWave(runStart, runEnd, base, m_engine.ResolutionY(), traditional);
    // One polyline per run: a segment per pixel drawn one by one made painting a marked line slow.
    std::vector<std::vector<TWPPoint>> figure(1);
    figure[0].reserve(wave.size());
    for (const TWPWavePoint& point : wave) figure[0].push_back(TWPPoint{point.X, point.Y});
    TWPShapeStyle pen;
    pen.PenColor = runKind == 1 ? 0x0000FFu : 0x008000u;
    pen.PenWidth = 0;
    // One point makes no line. The figure is left open, so its end is not joined back to its
    // start.
    if (wave.size() > 1) canvas.DrawPolygons(figure, false, pen);
    runKind = 0;
  };
  int cx = x;
  for (int k = 0; k < count; ++k) {
    const int kind = kindAt(k);
    if (kind != runKind) {
      flush();
      // After a skipped blank runKind stays 0, so the next marked letter is seen as a change again
      // and starts the wave there.
      if (kind != 0 && paragraph.CharItem(from + k) != u' ') {
        runKind = kind;
        runStart = cx;
      }
    }
    cx += advances[k];
    if (runKind != 0) runEnd = cx;
  }
  // The last wave has no following character to end it.
  flush();
}

void TWPPagePainter::PaintBlankMarks(IWPCanvas& canvas, const TParagraph& paragraph, int from, int count,
                                     const int* advances, int x, int base, const TAppearance& look) {
  if (Options.Printing) return;
  const bool blanks = Options.HasView(TWPViewOptions::wpShowSPC);
  const bool hard = Options.HasView(TWPViewOptions::wpShowHardSPC);
  if (!blanks && !hard) return;
  // A third of the font height above the baseline, so the dot stands in the middle of the small
  // letters.
  const int y = base - look.Font->Metrics().Height / 3;
  for (int k = 0; k < count; ++k) {
    // Reads the paragraph rather than the displayed text. PaintLine puts one advance in the run
    // for each character, so from + k and advances[k] belong together.
    const char16_t c = paragraph.CharItem(from + k);
    if ((c == u' ' && blanks) || (c == 0xA0 && hard)) {
      // A blank of width 9 at x = 100 gets its dot of one pixel at 104.
      const int mid = x + advances[k] / 2;
      canvas.FillRect(TWPRect{mid, y, mid + 1, y + 1}, look.Color);
    }
    x += advances[k];
  }
}

void TWPPagePainter::PaintTabMark(IWPCanvas& canvas, int x1, int x2, int base, uint32_t color) {
  const int head = std::max(1, m_engine.ResolutionX() / 30);
  const int y = base - std::max(1, m_engine.ResolutionY() / 20);
  // The tip stays one head length short of the tab's end, so the arrow does not touch the next
  // character.
  const int tip = x2 - head;
  // A tab too narrow for the arrow shows no mark.
  if (tip <= x1) return;
  canvas.DrawLine(x1, y, tip, y, color, 1, TWPPenStyle::Solid);
  canvas.DrawLine(tip, y, tip - head * 7 / 10, y - head * 7 / 10, color, 1, TWPPenStyle::Solid);
  canvas.DrawLine(tip, y, tip - head * 7 / 10, y + head * 7 / 10, color, 1, TWPPenStyle::Solid);
}

void TWPPagePainter::PaintPageMarks(IWPCanvas& canvas, const TWPVirtPage& page, int ox, int oy) {
  if (Options.Printing || !Options.HasView(TWPViewOptions::wpDrawPageMarginLines)) return;
  const uint32_t color = Options.ButtonShadowColor;
  // A margin of 0 would put its line on the page's edge, so each side is drawn only when it has a
  // margin.
  if (page.Left > 0) canvas.DrawLine(ox + page.Left, oy, ox + page.Left, oy + page.Height, color, 1, TWPPenStyle::Dot);
  if (page.Right > 0) {
    // The right and bottom margins are distances from the far edge and are taken off the page
    // size.
    const int x = ox + page.Width - page.Right;
    canvas.DrawLine(x, oy, x, oy + page.Height, color, 1, TWPPenStyle::Dot);
  }
  if (page.Top > 0) canvas.DrawLine(ox, oy + page.Top, ox + page.Width, oy + page.Top, color, 1, TWPPenStyle::Dot);
  if (page.Bottom > 0) {
    const int y = oy + page.Height - page.Bottom;
    canvas.DrawLine(ox, y, ox + page.Width, y, color, 1, TWPPenStyle::Dot);
  }
}

}  // namespace zant
