// Hit testing, caret places, word-wise movement and the cursor's line provider over the layout results.
#include "WPTextPositions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "WPParagraph.h"
#include "WPTextObj.h"

namespace zant {

namespace {

// Turns a point on a laid-out page into a text position, turns a position back into a caret
// rectangle, and moves positions word by word. A page holds line records that name a paragraph and
// a line number; hit testing resolves them through LineOfRecord and passes over records whose
// paragraph, layout or line is missing, so the paragraphs must be laid out first. PositionAtPoint
// tries picture handles, then pictures, then table borders together with text. CaretPlace goes the
// other way, from a character index to its line and then to the page record showing that line. It
// remembers the page of the last caret as the start of its next search.
const TWPLine* LineOfRecord(const TWPVirtLine& record) {
  if (record.Paragraph == nullptr) return nullptr;
  const TWPParLayout* layout = ParLayout(*record.Paragraph);
  if (layout == nullptr || record.Line < 0 || record.Line >= static_cast<int>(layout->Lines.size())) return nullptr;
  return &layout->Lines[static_cast<size_t>(record.Line)];
}

// The search starts at the paragraph itself, so a cell returns itself, and in nested tables the
// innermost cell is found. Null means the paragraph is in no cell.
TParagraph* EnclosingCell(TParagraph* p) {
  for (TParagraph* up = p; up != nullptr; up = up->ParentPar()) {
    if (up->IsCell()) return up;
  }
  return nullptr;
}

// Right and bottom are excluded, so two rectangles sharing an edge do not both claim it, and one
// of zero width or height contains no point.
bool Contains(const TWPRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

}  // namespace

// ------------------------------------------------------------------ hit testing

std::vector<TWPRect> TWPTextPositions::SizingHandles(const TWPRect& r) const {
  // The resolution is in units per inch, so a handle is a twentieth of an inch but at least 3
  // units: at 1440 units it is 72 wide and starts 36 before its centre. Adding the full size to
  // the start keeps odd sizes whole.
  const int size = std::max(3, m_engine.ResolutionX() / 20);
  const int h = size / 2;
  const int cx = (r.Left + r.Right) / 2;
  const int cy = (r.Top + r.Bottom) / 2;
  auto at = [&](int x, int y) { return TWPRect{x - h, y - h, x - h + size, y - h + size}; };
  // PositionAtPoint reports the place in this list as SizingHandle, so the order is part of the
  // contract.
  return {at(r.Left, r.Top),     at(cx, r.Top),     at(r.Right, r.Top), at(r.Right, cy),
          at(r.Right, r.Bottom), at(cx, r.Bottom), at(r.Left, r.Bottom), at(r.Left, cy)};
}

bool TWPTextPositions::TableBorderAt(const TWPVirtPage& page, int x, int y, TWPPointPosition& result) const {
  const int nearX = std::max(2, m_engine.ResolutionX() / 20);
  const int nearY = std::max(2, m_engine.ResolutionY() / 20);
  const TParagraph* lastRow = nullptr;
  for (const TWPVirtLine& record : page.Lines) {
    TParagraph* cell = EnclosingCell(record.Paragraph);
    const TWPLine* line = LineOfRecord(record);
    // A row normally supplies many line records. Remembering the last row tested lets a run of
    // records from the same row be examined once.
    if (cell == nullptr || line == nullptr || cell->ParentPar() == nullptr || cell->ParentPar() == lastRow) continue;
    TParagraph* row = cell->ParentPar();
    lastRow = row;
    const TWPParLayout* layout = ParLayout(*record.Paragraph);
    const TWPParLayout* rowLayout = ParLayout(*row);
    if (rowLayout == nullptr) continue;
    // The same geometry the cell boxes are painted with.
    const int delta = record.Y - (layout->Top + line->Top);
    // The record gives the line's place on the page and the layout its place in the text; their
    // difference moves any layout coordinate onto the page. With record.Y 500, layout Top 120 and
    // line Top 30 the shift is 350, so a row at layout Top 100 starts at 450.
    const int lineLeft = record.X - (layout->Frame.Left + layout->Frame.Insets.Left + line->X);
    const int rowTop = rowLayout->Top + delta;
    const int rowBottom = rowTop + rowLayout->Height;
    if (y < rowTop || y >= rowBottom + nearY) continue;
    int rowLeft = 0;
    int rowRight = 0;
    bool first = true;
    for (TParagraph* c = row->ChildPar(); c != nullptr; c = c->NextPar()) {
      const TWPParLayout* cl = ParLayout(*c);
      if (cl == nullptr) continue;
      const int left = lineLeft + cl->Frame.Left;
      const int right = left + cl->Frame.Width;
      if (first) rowLeft = left;
      first = false;
      rowRight = right;
      const auto hit = [&](int kind) {
        result.TableBorder = kind;
        result.BorderCell = c;
        return true;
      };
      // At or below the row's bottom no column can match, but the loop still runs on to gather
      // rowLeft and rowRight for the row border test.
      if (y >= rowBottom) continue;
      // The order and the open or closed ends keep neighbouring strips apart. With a shared cell
      // edge at 1000 and nearX 72, x from 928 to 1000 is the column border of the left cell and
      // 1001 to 1072 the select zone of the right one.
      if (c == row->ChildPar() && x >= left - nearX && x <= left) return hit(wpLeftTableBorder);
      if (x >= right - nearX && x <= right) return hit(wpColumnBorder);
      if (x > left && x <= left + nearX) return hit(wpCellSelectZone);
    }
    if (!first && x >= rowLeft && x < rowRight && y >= rowBottom - nearY && y <= rowBottom) {
      result.TableBorder = wpRowBorder;
      result.BorderCell = row;
      return true;
    }
  }
  return false;
}

bool TWPTextPositions::CharacterAt(const std::vector<TWPVirtLine>& lines, int x, int y,
                                   TWPPointPosition& result) const {
  const TWPVirtLine* found = nullptr;
  bool exact = true;
  auto inBand = [&](const TWPVirtLine& r) { return y >= r.Y && y < r.Y + r.Height; };
  // Searching backwards lets the later of two overlapping records win. The first pass needs the
  // point inside the record, the second accepts any x at the line's height; both count as exact.
  for (auto it = lines.rbegin(); it != lines.rend() && found == nullptr; ++it) {
    if (LineOfRecord(*it) != nullptr && inBand(*it) && x >= it->X && x < it->X + it->Width) found = &*it;
  }
  for (auto it = lines.rbegin(); it != lines.rend() && found == nullptr; ++it) {
    if (LineOfRecord(*it) != nullptr && inBand(*it)) found = &*it;
  }
  if (found == nullptr) {
    const int near = m_engine.ResolutionY() / 25;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (LineOfRecord(*it) == nullptr) continue;
      // Measured to the record's nearest unit row: a record at Y 100 with Height 20 covers 100 to
      // 119, so y 125 is 6 away.
      const int distance = y < it->Y ? it->Y - y : y - (it->Y + it->Height - 1);
      if (distance <= near) found = &*it;
    }
    exact = false;
  }
  if (found == nullptr) return false;
  const TWPLine& line = *LineOfRecord(*found);
  const TParagraph& p = *found->Paragraph;
  const TWPParLayout& layout = *ParLayout(p);
  const int maxThird = std::max(1, m_engine.ResolutionX() / 10);
  const int end = std::min(line.First + line.Count, static_cast<int>(layout.Chars.size()));
  int cx = found->X;
  int previous = 0;
  int index = line.First;
  bool taken = false;
  for (int k = line.First; k < end; ++k) {
    const TWPCharMetric& m = layout.Chars[static_cast<size_t>(k)];
    cx += m.Lead;
    const int w = m.Width;
    const int c = std::min(previous / 3, maxThird);
    // The last third of a character, at most a tenth of an inch, already belongs to the position
    // after it. For a character 90 wide starting at 1000, x up to 1059 gives the place before it
    // and 1060 the place after. An object keeps all but its last unit, so a click on it stays with
    // it.
    const int e = p.HasObjectAt(k) ? 1 : std::min(w / 3, maxThird);
    // Left of the line's first character counts as before it.
    if (x < cx + w - e && (x >= cx - c || k == line.First)) {
      index = k;
      taken = true;
      break;
    }
    cx += w;
    previous = w;
    // When x lies beyond the last character this leaves the index one past it; a line without
    // characters keeps line.First.
    index = k + 1;
  }
  // A line ending in a soft break or a blank keeps the caret before that character.
  if (!taken && index > line.First && index == end && end < p.CharCount() && p.CharItem(end - 1) == 10) --index;
  result.Block = p.Block();
  // The cast only removes the const added by the local reference; the record itself holds a plain
  // pointer.
  result.Paragraph = const_cast<TParagraph*>(&p);
  result.CharIndex = index;
  result.Exact = exact;
  return true;
}

bool TWPTextPositions::PositionAtPoint(const TWPVirtPage& page, int x, int y, TWPPointPosition& result,
                                       bool inHeaderFooter, const TWPTextObj* selectedObject) {
  result = TWPPointPosition();
  if (inHeaderFooter) {
    TWPRTFDataBlock* block = nullptr;
    int top = 0;
    if (page.HeaderBlock != nullptr && y >= page.HeaderTop && y < page.HeaderTop + page.HeaderHeight) {
      block = page.HeaderBlock;
      top = page.HeaderTop;
    } else if (page.FooterBlock != nullptr && y >= page.FooterTop && y < page.FooterTop + page.FooterHeight) {
      block = page.FooterBlock;
      top = page.FooterTop;
    }
    // In header and footer mode a point outside both areas fails at once; body text and pictures
    // are not considered.
    if (block == nullptr) return false;
    return CharacterAt(BlockLines(*block, page.Left, top), x, y, result);
  }
  for (const TWPPageImage& image : page.Images) {
    // Handles reach half their size outside the picture and may lie under another one, so they are
    // tested before any picture.
    if (selectedObject == nullptr || image.Object != selectedObject) continue;
    const std::vector<TWPRect> handles =
        SizingHandles(TWPRect{image.X, image.Y, image.X + image.Width, image.Y + image.Height});
    for (size_t k = 0; k < handles.size(); ++k) {
      if (Contains(handles[k], x, y)) {
        result.Object = image.Object;
        result.SizingHandle = static_cast<int>(k);
        result.Paragraph = image.Paragraph;
        result.CharIndex = image.CharIndex;
        result.Block = image.Paragraph != nullptr ? image.Paragraph->Block() : nullptr;
        result.Exact = true;
        return true;
      }
    }
  }
  // Pictures in front of the text are met first.
  for (auto it = page.Images.rbegin(); it != page.Images.rend(); ++it) {
    if (it->Object == nullptr || !Contains(TWPRect{it->X, it->Y, it->X + it->Width, it->Y + it->Height}, x, y)) continue;
    result.Object = it->Object;
    result.Paragraph = it->Paragraph;
    result.CharIndex = it->CharIndex;
    result.Block = it->Paragraph != nullptr ? it->Paragraph->Block() : nullptr;
    result.Exact = true;
    return true;
  }
  // Both tests run before the results are combined, because a border hit should also carry the
  // text position. When only the border matches, Paragraph stays null although the result is true.
  const bool border = TableBorderAt(page, x, y, result);
  const bool text = CharacterAt(page.Lines, x, y, result);
  return border || text;
}

bool TWPTextPositions::PositionAtDisplayPoint(const TWPDisplayPage& page, int desktopX, int desktopY, double zoom,
                                              int displayResolution, TWPPointPosition& result, bool inHeaderFooter,
                                              const TWPTextObj* selectedObject) {
  result = TWPPointPosition();
  if (page.Source == nullptr || zoom <= 0 || displayResolution <= 0) return false;
  // Desktop pixels from the page's text origin, back to layout units of the page.
  const double scaleX = m_engine.ResolutionX() / (zoom * displayResolution);
  const double scaleY = m_engine.ResolutionY() / (zoom * displayResolution);
  // With 1440 layout units, a 96 pixel display and zoom 1.5, one pixel is 1440 / 144 = 10 units,
  // so a point 30 pixels right of the text origin becomes x 300.
  const int x = static_cast<int>(std::lround((desktopX - page.TextOffsetX) * scaleX));
  const int y = static_cast<int>(std::lround((desktopY - page.TextOffsetY) * scaleY));
  return PositionAtPoint(*page.Source, x, y, result, inHeaderFooter, selectedObject);
}

bool TWPTextPositions::CaretPlace(TWPRTFDataBlock& block, const TParagraph& paragraph, int index,
                                  TWPCaretPlace& place, bool atLineEnd) {
  const TWPParLayout* layout = ParLayout(paragraph);
  if (layout == nullptr || layout->Lines.empty()) return false;
  // The line that holds the position; at a line end the earlier line when asked for.
  int lineIndex = static_cast<int>(layout->Lines.size()) - 1;
  for (size_t k = 0; k < layout->Lines.size(); ++k) {
    const TWPLine& line = layout->Lines[k];
    const int end = line.First + line.Count;
    // With lines of 10 and 8 characters, index 10 belongs to the second line, or to the first when
    // atLineEnd is set. An index at or past the paragraph's end keeps the last line chosen above.
    if (index < end || (atLineEnd && index == end)) {
      lineIndex = static_cast<int>(k);
      break;
    }
  }
  auto placeOn = [&](const TWPVirtLine& record, int pageIndex) {
    const TWPLine& line = layout->Lines[static_cast<size_t>(lineIndex)];
    int x = record.X;
    const int to = std::min(index, static_cast<int>(layout->Chars.size()));
    for (int k = line.First; k < to; ++k) {
      x += layout->Chars[static_cast<size_t>(k)].Lead + layout->Chars[static_cast<size_t>(k)].Width;
    }
    // The gap before the character at index is added so the caret stands right at that character.
    // At a line end that character is on the next line, and its gap must not count.
    if (index < static_cast<int>(layout->Chars.size()) && index < line.First + line.Count) {
      x += layout->Chars[static_cast<size_t>(index)].Lead;
    }
    place.PageIndex = pageIndex;
    place.Rect = TWPRect{x, record.Y, x + 1, record.Y + record.Height};
    place.Base = record.Y + record.Base;
  };
  if (block.Kind() != wpIsBody) {
    for (const TWPVirtLine& record : BlockLines(block, 0, 0)) {
      if (record.Paragraph == &paragraph && record.Line == lineIndex) {
        placeOn(record, -1);
        return true;
      }
    }
    return false;
  }
  TWPVirtPageList& pages = m_paginator.Pages(block);
  const auto onPage = [&](int i) {
    for (const TWPVirtLine& record : pages.Page(i).Lines) {
      // A repeated row shows the same paragraph and line again, so its records are passed over.
      if (record.Paragraph == &paragraph && record.Line == lineIndex && (record.Flags & wpvRepeatedRow) == 0) {
        placeOn(record, i);
        m_lastCaretPage = i;
        return true;
      }
    }
    return false;
  };
  // The caret mostly stays on the page it was on or moves to a neighbour: those are looked at first.
  const int count = pages.Count();
  // The remembered page may be gone after the text shrank: 7 with 3 pages left becomes 2. With no
  // pages the upper bound stays 0, which keeps clamp valid, and nearLast is -1, so neither loop
  // runs.
  const int near = std::clamp(m_lastCaretPage, 0, std::max(count - 1, 0));
  const int nearFirst = std::max(near - 1, 0);
  const int nearLast = std::min(near + 1, count - 1);
  for (int i = nearFirst; i <= nearLast; ++i) {
    if (onPage(i)) return true;
  }
  for (int i = 0; i < count; ++i) {
    if ((i < nearFirst || i > nearLast) && onPage(i)) return true;
  }
  return false;
}

// ------------------------------------------------------------------ words

bool IsLayoutWordSeparator(char16_t ch) {
  // Below 65 all but the digits separate, including blanks, hyphen and apostrophe. From 65 to 255
  // only the listed characters do, so an underscore or a no-break space belongs to the word.
  if (ch < 256) {
    if (ch < 65) return !(ch >= u'0' && ch <= u'9');
    return ch == u'[' || ch == u'\\' || ch == u']' || ch == u'{' || ch == u'}' || ch == 128;
  }
  return ch == 0x2DD || ch == 0x201C || ch == 0x201D || ch == 0x201E;
}

bool IsWordStop(const TParagraph& paragraph, int index) {
  if (index <= 0 || index >= paragraph.CharCount()) return false;
  switch (paragraph.CharItem(index)) {
    case u'!': case u'(': case u')': case u',': case u'.': case u':': case u';': case u'?':
    case u'[': case u']': case u'{': case u'}':
      return true;
    default:
      return false;
  }
}

namespace {

bool WordCharAt(const TParagraph& p, int index) {
  return index >= 0 && index < p.CharCount() && !IsLayoutWordSeparator(p.CharItem(index));
}

// An index outside the paragraph counts as a separator, so loops using this need their own bounds
// check.
bool SeparatorAt(const TParagraph& p, int index) { return !WordCharAt(p, index); }

}  // namespace

// In "foo bar, baz" repeated calls from index 9 give 7 (the comma, a stop), 4 and 0. At a
// paragraph's start the step is left to the cursor's StepBack.
bool WordLeft(TWPPosition& position) {
  if (position.Paragraph == nullptr) return false;
  const TParagraph& p = *position.Paragraph;
  int i = std::min(position.Index, p.CharCount());
  if (i <= 0) return TWPRTFDataCursor::StepBack(position);
  --i;
  if (!IsWordStop(p, i)) {
    while (i > 0 && SeparatorAt(p, i) && !IsWordStop(p, i)) --i;
    if (!IsWordStop(p, i)) {
      while (i > 0 && WordCharAt(p, i)) --i;
      // Reached the separator before the word: the word starts one further right.
      if (SeparatorAt(p, i) && WordCharAt(p, i + 1)) ++i;
    }
  }
  position.Index = i;
  return true;
}

// In "foo bar, baz" repeated calls from 0 give 4, 7, 8 and 9: a stop is halted at, then passed
// alone.
bool WordRight(TWPPosition& position) {
  if (position.Paragraph == nullptr) return false;
  const TParagraph& p = *position.Paragraph;
  const int length = p.CharCount();
  int i = std::max(0, position.Index);
  if (i >= length) return TWPRTFDataCursor::StepForward(position);
  if (IsWordStop(p, i)) {
    position.Index = i + 1;
    return true;
  }
  // Through the word (when on one), then over the separators up to the next word or a stop.
  while (i < length && WordCharAt(p, i)) ++i;
  if (!(i < length && IsWordStop(p, i))) {
    if (i == position.Index) ++i;  // on a separator: pass it first
    while (i < length && SeparatorAt(p, i) && !IsWordStop(p, i)) ++i;
  }
  position.Index = i;
  return true;
}

// ------------------------------------------------------------------ cursor lines

std::vector<TWPLineSpan> TWPLayoutCursorLines::LinesOf(TParagraph& paragraph) {
  std::vector<TWPLineSpan> spans;
  const TWPParLayout* layout = ParLayout(paragraph);
  if (layout == nullptr) return spans;
  spans.reserve(layout->Lines.size());
  for (const TWPLine& line : layout->Lines) spans.push_back(TWPLineSpan{line.First, line.Count});
  return spans;
}

// Includes the gap before the character, as the sums in CaretPlace do. An index outside the
// layout, such as the paragraph's end, has width 0.
int TWPLayoutCursorLines::CharWidth(TParagraph& paragraph, int index) {
  const TWPParLayout* layout = ParLayout(paragraph);
  if (layout == nullptr || index < 0 || index >= static_cast<int>(layout->Chars.size())) return 0;
  const TWPCharMetric& m = layout->Chars[static_cast<size_t>(index)];
  return m.Lead + m.Width;
}

}  // namespace zant
