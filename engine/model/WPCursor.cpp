// Cursor positions, movement, selection, saved positions and the bookkeeping that keeps them valid.
#include "WPCursor.h"

#include <algorithm>

#include "WPAttrInterfaces.h"
#include "WPTextFinder.h"
#include "WPTextObj.h"

namespace zant {

namespace {

// Keeps a document's cursor, selection, drag range and saved positions, and keeps them pointing at
// existing paragraphs while the text changes. Moves by character, line or absolute offset end in
// GotoPosition, which resolves the target, commits it, extends a running selection and sends the
// notifications. Selections are held twice, as an anchor and an end, and as marks on the
// paragraphs, so the old marks have to be cleared before the ends are replaced or dropped. The
// cursor registers with the document as a reference holder, and the handlers at the end of the
// file shift or redirect its stored references when characters are inserted, deleted or moved, or
// when paragraphs leave.
constexpr int kSavedGrowStep = 10;
constexpr int kCursorMovedAlternate = 1025;

// Depends on the numeric order of the paragraph types: whatever lies from wpPtGroup to wpPtFooter
// counts as a band. Null is not a band.
bool IsBand(const TParagraph* p) {
  return p != nullptr && p->ParagraphType() >= wpPtGroup && p->ParagraphType() <= wpPtFooter;
}

// The root counts as part of its own subtree; null does not.
bool InSubtree(const TParagraph& root, const TParagraph* p) {
  return p != nullptr && (p == &root || root.IsDescendant(p));
}

// The first paragraph that can hold the cursor at or after p in document order.
TParagraph* TextParFrom(TParagraph* p) {
  while (p != nullptr && !IsTextPar(p)) p = p->NextInDocument();
  // Null when nothing from p onwards can hold the cursor, or when p was null; callers have to
  // check.
  return p;
}

// Searches strictly after p. A cell merged into its left neighbour is left out with its whole
// subtree, so paragraphs nested in it are not visited either.
TParagraph* NextTextPar(const TParagraph* p) {
  TParagraph* q = p->NextInDocument();
  while (q != nullptr && (!IsTextPar(q) || q->Has(psColMerged))) {
    q = q->Has(psColMerged) ? q->LastDescendant()->NextInDocument() : q->NextInDocument();
  }
  return q;
}

// Merged cells are not filtered here as they are in NextTextPar; when the result goes to
// GotoPosition, that sends it on to the first cell of the merge.
TParagraph* PrevTextPar(const TParagraph* p) {
  TParagraph* q = p->PrevInDocument();
  while (q != nullptr && !IsTextPar(q)) q = q->PrevInDocument();
  return q;
}

// The paragraph a move down from the last line of p reaches. Inside p's own subtree that is its first
// child; else leaving the last paragraph of a cell goes to the cell below in the same column (skipping
// cells merged into the one above), and leaving the last row of a table goes on after the table, which
// may in turn end a cell of an outer table. From a row position the move goes to the next row. After the
// last paragraph of a report group (and of the groups it closes) comes the band after that group.
TParagraph* ParagraphBelow(TParagraph* p) {
  // A row position stands for the whole row, so the move passes over the row's contents.
  if (p->IsRow()) return NextTextPar(p->LastDescendant());
  if (p->HasChildren()) return NextTextPar(p);
  TParagraph* node = p;
  while (true) {
    TParagraph* cell = node->Cell();
    // Stops climbing as soon as node is not the last thing in its cell; then the next paragraph is
    // still in that cell.
    if (cell == nullptr || cell->LastDescendant() != node->LastDescendant()) break;
    TParagraph* below = cell->CellBelow();
    while (below != nullptr && below->Has(psRowMerged)) below = below->CellBelow();
    if (below != nullptr) return below;
    // No cell below, so the table as a whole takes the place of the paragraph. If that table ends
    // a cell of an outer table, the next round looks below the outer cell.
    node = cell->Table();
  }
  return NextTextPar(node->LastDescendant());
}

// Path of sibling positions from the top level down; document order is the order of these paths.
void PathOf(const TParagraph* p, std::vector<int>& path) {
  // Collected from the paragraph upwards and then reversed. A paragraph at position 2 whose child
  // is at position 0 gives {2} and {2, 0}; the shorter path compares as less, which puts a parent
  // before its children.
  path.clear();
  for (; p != nullptr; p = p->ParentPar()) path.push_back(p->IndexInSiblings());
  std::reverse(path.begin(), path.end());
}

// Returns -1, 0 or 1, and 0 only for the same paragraph and index. The paths carry no block, so
// both positions must lie in the same block for the order to mean anything. Each comparison of
// different paragraphs walks up both ancestor chains.
int ComparePositions(const TWPPosition& a, const TWPPosition& b) {
  if (a.Paragraph == b.Paragraph) return (a.Index > b.Index) - (a.Index < b.Index);
  std::vector<int> pa, pb;
  PathOf(a.Paragraph, pa);
  PathOf(b.Paragraph, pb);
  if (pa < pb) return -1;
  return 1;
}

// The result has at least one line: without a layout, or when the layout knows no lines, the whole
// paragraph counts as one. LineOf and its callers index into the list without checking for an
// empty one.
std::vector<TWPLineSpan> LinesFor(IWPCursorLayout* layout, TParagraph& p) {
  std::vector<TWPLineSpan> lines;
  if (layout != nullptr) lines = layout->LinesOf(p);
  if (lines.empty()) lines.push_back({0, p.CharCount()});
  return lines;
}

// The line that holds index; at a line end that is also the next line's start the at-line-end flag picks.
int LineOf(const std::vector<TWPLineSpan>& lines, int index, bool atLineEnd) {
  // With lines {0,10} and {10,5}, index 10 is the start of the second line, or the end of the
  // first when atLineEnd is set. The last line also takes its own end index.
  for (size_t i = 0; i < lines.size(); ++i) {
    const int end = lines[i].Start + lines[i].Length;
    if (index < end || (index == end && (atLineEnd || i + 1 == lines.size()))) return static_cast<int>(i);
  }
  // An index past the end of the text counts as on the last line.
  return static_cast<int>(lines.size()) - 1;
}

// The characters of bytes 0x80..0x9F in code page 1252; 0 where the page assigns none.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Codes below 0x80 and from 0xA0 to 0xFF keep their value. The table position gives the rest, so
// U+20AC at entry 0 becomes 0x80; a character without an entry becomes '?'.
char ToSingleByte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == c && c != 0) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::u16string DecodeCodePage1252(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (char b : bytes) {
    // char may be signed; without the cast a byte of 0x80 or more could turn negative and miss the
    // range test.
    const auto byte = static_cast<uint8_t>(b);
    // An unassigned byte of 0x80..0x9F stays the code of the same value.
    const char16_t high = byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : 0;
    // Byte 0x80 gives U+20AC; byte 0x81 has a 0 in the table and gives U+0081.
    text.push_back(high != 0 ? high : static_cast<char16_t>(byte));
  }
  return text;
}

// Works on single UTF-16 units, so a character stored as a surrogate pair comes out as two
// question marks.
std::string EncodeCodePage1252(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t c : text) bytes.push_back(ToSingleByte(c));
  return bytes;
}

// Code page 0 is treated as 1252 and gives 0; a page that is not listed gives 1. For example, 1251
// gives 204.
int CodePageCharset(int codePage) {
  switch (codePage) {
    case 0:
    case 1252: return 0;
    case 874: return 222;
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1258: return 163;
    default: return 1;
  }
}

// Registering as a reference holder is what lets the document report leaving paragraphs and text
// changes to this cursor. The document is kept by reference and has to outlive the cursor. Without
// an active text the cursor starts with no paragraph.
TWPRTFDataCursor::TWPRTFDataCursor(TWPRTFDataCollection& document) : m_document(document) {
  m_saved.reserve(kSavedGrowStep);
  m_document.AddRefHolder(this);
  if (m_document.HasActiveText()) {
    m_paragraph = TextParFrom(m_document.ActiveText()->FirstPar());
    m_document.SetActiveParagraph(m_paragraph);
  }
}

// Without this the document would go on calling a cursor that no longer exists.
TWPRTFDataCursor::~TWPRTFDataCursor() { m_document.RemoveRefHolder(this); }

// The record belongs to the document's typing attributes, so cursors on the same document share
// it.
CharAttrRecord& TWPRTFDataCursor::PendingAttr() { return m_document.TypingAttributes().StoredRecord(); }

TWPRTFDataBlock* TWPRTFDataCursor::ActiveBlock() const {
  return m_document.HasActiveText() ? m_document.ActiveText() : nullptr;
}

namespace {

// The cursor's finder and attribute interfaces are made when first asked for.
template <class T>
T& MadeOnFirstUse(std::unique_ptr<T>& slot, TWPRTFDataCursor& cursor) {
  if (!slot) slot = std::make_unique<T>(cursor);
  return *slot;
}

}  // namespace

TWPTextFinder& TWPRTFDataCursor::Finder() { return MadeOnFirstUse(m_finder, *this); }

TWPCursorCharAttrInterface& TWPRTFDataCursor::CursorAttr() { return MadeOnFirstUse(m_cursorAttr, *this); }

TWPSelectedTextAttrInterface& TWPRTFDataCursor::SelectedTextAttr() { return MadeOnFirstUse(m_selectedAttr, *this); }

TWPCurrentWritingmodeAttrInterface& TWPRTFDataCursor::WritingAttr() { return MadeOnFirstUse(m_writingAttr, *this); }

// ---------------------------------------------------------------- position

void TWPRTFDataCursor::NotifyMoved() {
  // The alternate number replaces the usual move notification; the caret notification follows in
  // both cases.
  m_document.Notify(m_alternateNotify ? kCursorMovedAlternate : wpnCursorMoved);
  m_document.Notify(wpnShowCaret);
}

// The central move. The target is first resolved (merged cell, other block, table or row, index
// range, edit field) in local variables, and the cursor's own fields are set only after the checks
// have passed. Returns false when the move is refused, and true when the cursor is already there.
// Callers that move in several steps pass notify as false and send one notification themselves.
bool TWPRTFDataCursor::GotoPosition(TParagraph* paragraph, int index, bool keepSelecting, bool notify) {
  if (m_locked || m_suppressMoving || paragraph == nullptr) return false;
  // Staying in place sends nothing and keeps the pending typing attributes. A row position is left
  // out of the shortcut because asking for it may mean leaving the row.
  if (paragraph == m_paragraph && index == m_index && !m_rowPosition) return true;
  // Kept for the catch block below.
  TParagraph* const oldParagraph = m_paragraph;
  const int oldIndex = m_index;
  try {
    // A cell merged into its left neighbour is not a position: its merge's first cell is.
    if (TParagraph* cell = paragraph->Cell(); cell != nullptr && cell->Has(psColMerged)) {
      TParagraph* first = cell;
      while (first->PrevPar() != nullptr && first->Has(psColMerged)) first = first->PrevPar();
      // With cells A, B and C, where B and C are merged into A, a target in B or C ends up at the
      // end of the last paragraph in A.
      paragraph = first->LastDescendant();
      index = paragraph->CharCount();
    }
    // A selection lies in one block, so it is dropped before the block changes. The activation
    // callback can refuse the change, hence the second comparison.
    if (paragraph->Block() != ActiveBlock()) {
      HideSelection();
      EndSelecting();
      SetActiveBlock(paragraph->Block());
      if (ActiveBlock() != paragraph->Block()) return false;
    }
    bool rowPosition = false;
    if (paragraph->IsTable()) {
      paragraph = TextParFrom(paragraph);
      index = 0;
    } else if (paragraph->IsRow()) {
      // A row is kept as the position only if the cursor is already in row mode; otherwise the
      // move goes to the first text paragraph from the row on. MoveRight enters row mode by
      // setting the fields itself.
      if (m_options.AllowCursorInRow && m_rowPosition) {
        rowPosition = true;
      } else {
        paragraph = TextParFrom(paragraph);
        index = 0;
      }
    }
    if (paragraph == nullptr) return false;
    // Index 50 in a paragraph of 10 characters becomes 10, the place after the last character.
    index = std::clamp(index, 0, paragraph->CharCount());
    // Asked before the fields are set, so a refusal leaves the cursor's paragraph and index as
    // they were.
    if (m_options.CaretOnlyInEditFields && !NearestEditFieldPosition(paragraph, index)) return false;
    // Has to be read before m_paragraph is replaced; it is compared further down to see whether
    // the move enters or leaves a band.
    const bool wasBand = IsBand(m_paragraph);
    m_paragraph = paragraph;
    m_index = index;
    m_rowPosition = rowPosition;
    m_document.SetActiveParagraph(paragraph);
    m_moved = true;
    // Typing attributes belong to the place where they were chosen.
    m_usePendingAttr = false;
    // While selecting is on, the move takes the open end of the selection with it, unless
    // selecting is suppressed.
    if (m_selecting != 0 && !m_suppressSelecting && (keepSelecting || m_selecting != 0)) {
      ExtendSelectionDragging(paragraph, index);
    }
    if (notify) NotifyMoved();
    // The flag stays set only where it still has a meaning, at the end of one of the lines. With
    // lines {0,10} and {10,5}, index 10 keeps it and index 12 clears it.
    if (m_atLineEnd) {
      bool atEnd = false;
      for (const TWPLineSpan& line : LinesFor(m_layout, *paragraph)) {
        if (line.Start + line.Length == index) atEnd = true;
      }
      m_atLineEnd = atEnd;
    }
    if (wasBand != IsBand(paragraph)) {
      m_document.Notify(wpnRepaint);
      m_document.Notify(wpnSelectionChanged);
    }
  } catch (...) {
    // A listener may throw during the notifications; paragraph and index then go back and the
    // document is told the old paragraph again before the exception goes on.
    m_paragraph = oldParagraph;
    m_index = oldIndex;
    m_document.SetActiveParagraph(oldParagraph);
    throw;
  }
  return true;
}

// Activating the block that is active already does nothing. Null leaves the cursor without a
// paragraph. A block outside the document raises an error, and the callback can refuse the change,
// in which case the old block stays active; callers check ActiveBlock afterwards.
void TWPRTFDataCursor::SetActiveBlock(TWPRTFDataBlock* block) {
  if (block == ActiveBlock()) return;
  if (block == nullptr) {
    HideSelection();
    m_document.SetActiveText(nullptr);
    m_paragraph = nullptr;
    m_index = 0;
    m_document.SetActiveParagraph(nullptr);
    return;
  }
  if (m_document.IndexOfBlock(block) < 0) throw EWPEngineError("Text buffer currupted!");
  if (m_document.OnBeforeActivateBlock && !m_document.OnBeforeActivateBlock(*block)) return;
  // Must come before the switch: clearing the marks works on the active block, so afterwards the
  // old block's marks would no longer be reached.
  HideSelection();
  m_document.SetActiveText(block);
  // A cursor that already stands in the new block keeps its place; otherwise it goes to the first
  // text paragraph.
  if (m_paragraph == nullptr || m_paragraph->Block() != block) {
    m_paragraph = TextParFrom(block->FirstPar());
    m_index = 0;
    m_rowPosition = false;
    m_document.SetActiveParagraph(m_paragraph);
  }
}

TWPTextObj* TWPRTFDataCursor::ObjectAtCursor() const {
  return m_paragraph != nullptr ? m_paragraph->ObjectAt(m_index) : nullptr;
}

TWPTextObj* TWPRTFDataCursor::ObjectBeforeCursor() const {
  return m_paragraph != nullptr && m_index > 0 ? m_paragraph->ObjectAt(m_index - 1) : nullptr;
}

// Leaving the object's position gives null without forgetting it, so the object is active again
// when the cursor returns to it.
TWPTextObj* TWPRTFDataCursor::ActiveObject() const {
  // Compared by identity only: an object that went is never touched.
  if (m_activeObject == nullptr || m_paragraph == nullptr) return nullptr;
  return m_paragraph->ObjectAt(m_index) == m_activeObject ? m_activeObject : nullptr;
}

// Passing null only deselects the present object and returns false. The earlier object is told to
// give up its active flag before the new one is looked at.
bool TWPRTFDataCursor::SelectObject(TWPTextObj* object) {
  if (TWPTextObj* previous = ActiveObject(); previous != nullptr && previous != object) {
    previous->SetFlag(wpobjfActive, false);
    m_activeObject = nullptr;
    m_document.Notify(wpnObjectDeselected);
  }
  if (object == nullptr || object->Paragraph() == nullptr) return false;
  const int position = object->Position();
  // A negative position means the object is not found in its paragraph, so there is nothing to
  // select.
  if (position < 0) return false;
  TParagraph* p = object->Paragraph();
  // Also ends selecting, so the move that follows does not extend the old selection.
  HideSelection();
  GotoPosition(p, position, false, true);
  // An object takes one character, so the range is one wide, with the cursor at its start.
  SetSelection(p, position, position + 1, p);
  object->SetFlag(wpobjfActive, true);
  m_activeObject = object;
  return true;
}

// Counts a text paragraph as its characters plus one for the paragraph end; others add nothing.
// With paragraphs of 5 and 3 characters, index 2 in the second is 6 + 2 = 8. GotoAbsolutePos and
// SelectRange count the same way and have to stay in step.
int TWPRTFDataCursor::AbsolutePos() const {
  TWPRTFDataBlock* block = ActiveBlock();
  if (block == nullptr || m_paragraph == nullptr) return 0;
  int position = 0;
  for (TParagraph* p = block->FirstPar(); p != nullptr && p != m_paragraph; p = p->NextInDocument()) {
    if (IsTextPar(p)) position += p->CharCount() + 1;
  }
  return position + m_index;
}

bool TWPRTFDataCursor::GotoAbsolutePos(int position) {
  TWPRTFDataBlock* block = ActiveBlock();
  if (block == nullptr) return false;
  TParagraph* last = nullptr;
  for (TParagraph* p = TextParFrom(block->FirstPar()); p != nullptr; p = TextParFrom(p->NextInDocument())) {
    last = p;
    // Offset 5 after a paragraph of 5 characters is still its end; 6 is the start of the next.
    // Offset 8 goes on with 8 - 6 = 2. A negative offset goes to the start of the first paragraph.
    if (position <= p->CharCount()) return GotoPosition(p, std::max(position, 0));
    position -= p->CharCount() + 1;
  }
  // An offset beyond the text ends up after its last character.
  return last != nullptr && GotoPosition(last, last->CharCount());
}

// Brings stored positions back into range after the text was changed underneath them. An empty
// active block is given a paragraph first, so that the searches below have something to find.
void TWPRTFDataCursor::ValidatePositions() {
  TWPRTFDataBlock* block = ActiveBlock();
  if (block != nullptr && block->IsEmpty()) block->AppendParagraph();
  if (m_paragraph == nullptr || (block != nullptr && m_paragraph->Block() != block)) {
    m_paragraph = block ? TextParFrom(block->FirstPar()) : nullptr;
    m_index = 0;
    m_rowPosition = false;
  }
  if (m_paragraph != nullptr && !IsTextPar(m_paragraph) && !(m_rowPosition && m_paragraph->IsRow())) {
    m_paragraph = TextParFrom(m_paragraph);
    m_index = 0;
    // Nothing usable follows the old paragraph, so the search starts again from the top of the
    // block.
    if (m_paragraph == nullptr && block != nullptr) m_paragraph = TextParFrom(block->FirstPar());
  }
  if (m_paragraph != nullptr) m_index = std::clamp(m_index, 0, m_rowPosition ? 0 : m_paragraph->CharCount());
  m_document.SetActiveParagraph(m_paragraph);
  for (TWPPosition* end : {&m_anchor, &m_selEnd}) {
    // A selection end may lie one past the text, which means that the paragraph end is selected
    // too. Drag anchors and saved positions stop at the last character position.
    if (end->Paragraph != nullptr) end->Index = std::clamp(end->Index, 0, end->Paragraph->CharCount() + 1);
  }
  for (TWPPosition* end : {&m_dragStart, &m_dragEnd}) {
    if (end->Paragraph != nullptr) end->Index = std::clamp(end->Index, 0, end->Paragraph->CharCount());
  }
  for (int i = 0; i < m_savedCount; ++i) {
    TWPSavedPosition& saved = m_saved[static_cast<size_t>(i)];
    if (saved.Paragraph != nullptr) saved.Index = std::clamp(saved.Index, 0, saved.Paragraph->CharCount());
  }
}

// ---------------------------------------------------------------- movement

bool TWPRTFDataCursor::MoveLeft(int count) {
  bool moved = false;
  // A sideways move ends a run of up and down moves; -1 makes the next vertical move take its
  // column from where the cursor then stands.
  m_rememberedColumn = -1;
  m_rememberedX = -1;
  for (int step = 0; step < count && m_paragraph != nullptr; ++step) {
    TParagraph* target = m_paragraph;
    int index = m_index;
    // From a row position, left goes to the end of the last paragraph in that row. The flag is
    // cleared first so that GotoPosition treats the target as an ordinary one.
    if (m_rowPosition && m_paragraph->IsRow()) {
      target = m_paragraph->LastDescendant();
      index = target->CharCount();
      m_rowPosition = false;
    } else if (m_index > 0) {
      --index;
    } else {
      target = PrevTextPar(m_paragraph);
      if (target == nullptr) break;
      index = target->CharCount();
    }
    // The single steps are silent; one notification follows after the loop. A refused step ends
    // the run, and the steps made before it stand.
    if (!GotoPosition(target, index, true, false)) break;
    moved = true;
  }
  m_lastDirection = -count;
  m_document.Notify(wpnCursorMoved);
  return moved;
}

bool TWPRTFDataCursor::MoveRight(int count) {
  bool moved = false;
  m_rememberedColumn = -1;
  m_rememberedX = -1;
  for (int step = 0; step < count && m_paragraph != nullptr; ++step) {
    TParagraph* target = m_paragraph;
    int index = m_index;
    // The counterpart of MoveLeft: right from a row position goes on after the row's last
    // descendant and not back into its cells.
    if (m_rowPosition && m_paragraph->IsRow()) {
      m_rowPosition = false;
      target = NextTextPar(m_paragraph->LastDescendant());
      if (target == nullptr) break;
      index = 0;
    } else if (m_index < m_paragraph->CharCount()) {
      ++index;
    } else {
      TParagraph* row = m_paragraph->Row();
      // At the end of the last paragraph in a row the cursor stops on the row itself, when the
      // option allows it, before it goes on to the next row.
      if (m_options.AllowCursorInRow && row != nullptr && row->LastDescendant() == m_paragraph) {
        // Set directly, because GotoPosition accepts a row only when m_rowPosition is already
        // true.
        m_paragraph = row;
        m_index = 0;
        m_rowPosition = true;
        m_document.SetActiveParagraph(row);
        moved = true;
        continue;
      }
      target = NextTextPar(m_paragraph);
      if (target == nullptr) break;
      index = 0;
    }
    if (!GotoPosition(target, index, true, false)) break;
    moved = true;
  }
  m_lastDirection = count;
  if (moved) m_document.Notify(wpnCursorMoved);
  return moved;
}

bool TWPRTFDataCursor::MoveToLineStart() {
  if (m_paragraph == nullptr) return false;
  const auto lines = LinesFor(m_layout, *m_paragraph);
  // The line is looked up before the flag is cleared. At index 10 between lines {0,10} and {10,5}
  // a set flag means the first line, so the move goes to 0.
  const int line = LineOf(lines, m_index, m_atLineEnd);
  m_atLineEnd = false;
  const int old = m_index;
  GotoPosition(m_paragraph, lines[static_cast<size_t>(line)].Start, true, true);
  return old != m_index;
}

bool TWPRTFDataCursor::MoveToLineEnd() {
  if (m_paragraph == nullptr) return false;
  const auto lines = LinesFor(m_layout, *m_paragraph);
  const int line = LineOf(lines, m_index, m_atLineEnd);
  const TWPLineSpan span = lines[static_cast<size_t>(line)];
  int end = span.Start + span.Length;
  // A line that closes with character 10 ends in front of it: a line starting at 0 with length 3,
  // the break included, gives index 2. Behind the break the cursor would already be on the next
  // line.
  if (span.Length > 0 && end <= m_paragraph->CharCount() && m_paragraph->CharItem(end - 1) == 10) --end;
  const int old = m_index;
  GotoPosition(m_paragraph, end, true, true);
  // Set after the move, as GotoPosition looks at the flag itself. It marks the cursor as on this
  // line although the next line may start at the same index; the last line has no such doubt.
  m_atLineEnd = static_cast<size_t>(line) + 1 < lines.size();
  return old != m_index;
}

bool TWPRTFDataCursor::MoveLineDown() {
  if (m_paragraph == nullptr) return false;
  auto lines = LinesFor(m_layout, *m_paragraph);
  const int line = LineOf(lines, m_index, m_atLineEnd);
  // Measured on the line the cursor is leaving, before lines is replaced by those of the target.
  RememberColumn(lines[static_cast<size_t>(line)]);
  TParagraph* target = m_paragraph;
  int targetLine = line + 1;
  // Below the last line comes the first line of the paragraph that ParagraphBelow finds; null
  // there means the end of the text.
  if (static_cast<size_t>(targetLine) >= lines.size()) {
    target = ParagraphBelow(m_paragraph);
    targetLine = 0;
    if (target == nullptr) return false;
    lines = LinesFor(m_layout, *target);
  }
  return GotoRememberedColumn(target, lines[static_cast<size_t>(targetLine)]);
}

// Remembers the cursor's column and x position on its line, for a move to the line above or below.
void TWPRTFDataCursor::RememberColumn(const TWPLineSpan& span) {
  const int column = m_index - span.Start;
  int x = 0;
  if (m_layout != nullptr && !m_options.NoXTracking) {
    // The x position is the sum of the character widths from the line start up to the cursor.
    for (int i = span.Start; i < m_index; ++i) x += m_layout->CharWidth(*m_paragraph, i);
  }
  // Taking the larger value keeps the column across short lines: from column 20 through a line of
  // 5 characters, 20 is still remembered for the next longer line. With -1 stored, the present
  // column wins.
  m_rememberedColumn = std::max(m_rememberedColumn, column);
  m_rememberedX = std::max(m_rememberedX, x);
}

// Goes to the remembered column (or x position) on a line, keeping what is remembered for the next move.
bool TWPRTFDataCursor::GotoRememberedColumn(TParagraph* target, const TWPLineSpan& span) {
  // This is the plain column form, used without a layout or with NoXTracking; a shorter line gives
  // its end.
  int index = span.Start + std::min(m_rememberedColumn, span.Length);
  if (m_layout != nullptr && !m_options.NoXTracking) {
    int width = 0;
    index = span.Start;
    // Goes as far as whole characters fit within the remembered x. With widths of 10 and x at 25
    // it stops after two characters, as a third would reach 30.
    while (index < span.Start + span.Length && width + m_layout->CharWidth(*target, index) <= m_rememberedX) {
      width += m_layout->CharWidth(*target, index);
      ++index;
    }
  }
  // Copied before the move and put back after it, so that whatever the move sets off cannot
  // disturb the run of vertical moves.
  const int column = m_rememberedColumn;
  const int x = m_rememberedX;
  const bool moved = GotoPosition(target, index, true, true);
  m_rememberedColumn = column;
  m_rememberedX = x;
  return moved;
}

bool TWPRTFDataCursor::MoveLineUp() {
  if (m_paragraph == nullptr) return false;
  auto lines = LinesFor(m_layout, *m_paragraph);
  const int line = LineOf(lines, m_index, m_atLineEnd);
  RememberColumn(lines[static_cast<size_t>(line)]);
  TParagraph* target = m_paragraph;
  int targetLine = line - 1;
  if (targetLine < 0) {
    target = nullptr;
    TParagraph* cell = m_paragraph->Cell();
    // Going up leaves the cell only from the cell paragraph itself, the first in the cell. It goes
    // to the last paragraph of the cell above, passing over row-merged cells, or from the top row
    // to the text before the table.
    if (cell != nullptr && cell == m_paragraph) {
      TParagraph* above = cell->CellAbove();
      while (above != nullptr && above->Has(psRowMerged)) above = above->CellAbove();
      target = above != nullptr ? above->LastDescendant() : PrevTextPar(cell->Table());
    } else {
      target = PrevTextPar(m_paragraph);
    }
    if (target == nullptr) return false;
    lines = LinesFor(m_layout, *target);
    // Coming from below, the move enters the target paragraph on its last line.
    targetLine = static_cast<int>(lines.size()) - 1;
  }
  return GotoRememberedColumn(target, lines[static_cast<size_t>(targetLine)]);
}

// Walks a position through the text without moving the cursor. A paragraph of 3 characters has the
// positions 0 to 3, and after 3 comes index 0 of the next text paragraph. At the end of the text
// the position stays as it was and the result is false.
bool TWPRTFDataCursor::StepForward(TWPPosition& position) {
  if (position.Paragraph == nullptr) return false;
  if (position.Index < position.Paragraph->CharCount()) {
    ++position.Index;
    return true;
  }
  TParagraph* next = NextTextPar(position.Paragraph);
  if (next == nullptr) return false;
  position = {next, 0};
  return true;
}

// The reverse walk: from index 0 it goes to the end position of the text paragraph before.
bool TWPRTFDataCursor::StepBack(TWPPosition& position) {
  if (position.Paragraph == nullptr) return false;
  if (position.Index > 0) {
    --position.Index;
    return true;
  }
  TParagraph* prev = PrevTextPar(position.Paragraph);
  if (prev == nullptr) return false;
  position = {prev, prev->CharCount()};
  return true;
}

// ---------------------------------------------------------------- selection

bool TWPRTFDataCursor::SelectionExists(bool nonEmpty) const {
  if (m_anchor.Paragraph == nullptr || m_selEnd.Paragraph == nullptr) return false;
  // A collapsed selection, with both ends equal, exists but is not counted when nonEmpty is asked
  // for.
  return !nonEmpty || !(m_anchor == m_selEnd);
}

// Gives the earlier end whichever way the selection was made. If it starts at index 0 of the first
// cell of a row and ends in another paragraph, the row is returned as the start paragraph in place
// of the cell. Selections made of whole cells are excepted.
TWPPosition TWPRTFDataCursor::SelStart() const {
  TWPPosition start = m_reversed ? m_selEnd : m_anchor;
  const TWPPosition end = m_reversed ? m_anchor : m_selEnd;
  if (start.Paragraph != nullptr && start.Index == 0 && m_cellCount == 0 && start.Paragraph->IsCell() &&
      start.Paragraph->PrevPar() == nullptr && end.Paragraph != start.Paragraph) {
    start.Paragraph = start.Paragraph->ParentPar();
  }
  return start;
}

TWPPosition TWPRTFDataCursor::SelEnd() const { return m_reversed ? m_anchor : m_selEnd; }

// Sets the anchor but leaves the end empty, so SelectionExists stays false until a move extends
// the selection. From here on GotoPosition does that.
void TWPRTFDataCursor::BeginSelecting() {
  m_anchor = {m_paragraph, m_index};
  m_selEnd = {};
  m_reversed = false;
  m_selecting = 1;
}

// Makes a collapsed selection at the given place and returns whether there was one before, which
// is why that is read before HideSelection. Selecting mode is off afterwards.
bool TWPRTFDataCursor::SetAnchor(TParagraph* paragraph, int index) {
  if (m_suppressMoving || m_locked) return false;
  ClearDragAnchors();
  const bool existed = SelectionExists();
  HideSelection();
  m_anchor = {paragraph, std::max(index, 0)};
  m_selEnd = m_anchor;
  m_reversed = false;
  return existed;
}

void TWPRTFDataCursor::SetSelection(TParagraph* startParagraph, int startIndex, int endIndex,
                                    TParagraph* endParagraph) {
  // Clearing comes first because it consults the present ends and the cell count, both of which
  // are replaced below.
  ClearSelectionMarks();
  m_cellCount = 0;
  m_anchor = {startParagraph, std::max(startIndex, 0)};
  m_selEnd = {endParagraph, std::max(endIndex, 0)};
  // The anchor keeps the caller's start even if it lies later in the text; the flag records that
  // the two are the wrong way round. An anchor at 5 with an end at 2 in the same paragraph is
  // reversed.
  m_reversed = startParagraph != nullptr && endParagraph != nullptr && ComparePositions(m_selEnd, m_anchor) < 0;
  MarkSelection();
  m_document.Notify(wpnSelectionChanged);
}

void TWPRTFDataCursor::ExtendSelection(TParagraph* paragraph, int index) {
  // Without an anchor the selection grows from the cursor's present position.
  if (m_anchor.Paragraph == nullptr) m_anchor = {m_paragraph, m_index};
  ClearSelectionMarks();
  m_selEnd = {paragraph, index};
  m_reversed = ComparePositions(m_selEnd, m_anchor) < 0;
  MarkSelection();
}

void TWPRTFDataCursor::SetDragAnchors(TParagraph* startParagraph, int startIndex, TParagraph* endParagraph,
                                      int endIndex) {
  if (startParagraph == nullptr || endParagraph == nullptr) {
    ClearDragAnchors();
    return;
  }
  // Clearing first takes the marker flag off the paragraphs of the old range that nothing else
  // needs.
  ClearDragAnchors();
  m_dragStart = {startParagraph, std::clamp(startIndex, 0, startParagraph->CharCount())};
  m_dragEnd = {endParagraph, std::clamp(endIndex, 0, endParagraph->CharCount())};
  // Kept in document order, which the comparisons in ExtendSelectionDragging rely on.
  if (ComparePositions(m_dragEnd, m_dragStart) < 0) std::swap(m_dragStart, m_dragEnd);
  // Marked paragraphs report insertions, so the anchors follow the text like saved positions.
  startParagraph->Include(psHasMarkers);
  endParagraph->Include(psHasMarkers);
}

void TWPRTFDataCursor::ClearDragAnchors() {
  // The copies are needed because UpdateMarkers keeps the flag while a drag anchor still names the
  // paragraph; the anchors have to be gone before it runs.
  const TWPPosition start = m_dragStart;
  const TWPPosition end = m_dragEnd;
  DropDragAnchors();
  UpdateMarkers(start.Paragraph);
  UpdateMarkers(end.Paragraph);
}

// Empties the fields without touching the paragraphs, for the cases where these are being removed.
void TWPRTFDataCursor::DropDragAnchors() {
  m_dragStart = {};
  m_dragEnd = {};
}

void TWPRTFDataCursor::ExtendSelectionDragging(TParagraph* paragraph, int index) {
  if (!HasDragAnchors() || paragraph == nullptr) {
    ExtendSelection(paragraph, index);
    return;
  }
  // The range the drag started from stays selected; the selection grows away from it on either side.
  index = std::clamp(index, 0, paragraph->CharCount() + 1);
  const TWPPosition target{paragraph, index};
  // With a drag range from 5 to 9 in one paragraph, a target at 2 selects 9 back to 2, a target at
  // 12 selects 5 to 12, and a target at 7 leaves 5 to 9. The anchor changes sides so that the
  // starting range stays covered.
  if (ComparePositions(target, m_dragStart) < 0) {
    m_anchor = m_dragEnd;
    ExtendSelection(paragraph, index);
  } else if (ComparePositions(target, m_dragEnd) > 0) {
    m_anchor = m_dragStart;
    ExtendSelection(paragraph, index);
  } else {
    m_anchor = m_dragStart;
    ExtendSelection(m_dragEnd.Paragraph, m_dragEnd.Index);
  }
}

// Needs the old ends or cell count still in place: with neither a selection nor selected cells it
// returns early. That is why callers clear the marks first and change the ends afterwards.
void TWPRTFDataCursor::ClearSelectionMarks() {
  if (m_options.KeepSelectionMarks) return;
  TWPRTFDataBlock* block = ActiveBlock();
  if (block == nullptr || !SelectionExists()) {
    if (m_cellCount == 0) return;
  }
  if (block == nullptr) return;
  // Marks made by MarkSelection alone lie between the paragraphs it marked: only those are cleared (none
  // when it marked nothing since the last clearing).
  if (!m_marksWide && m_marksFirst == nullptr) return;
  // Wide marks were set without a recorded range, so the whole block is swept for them.
  const bool ranged = !m_marksWide;
  TParagraph* p = ranged ? m_marksFirst : block->FirstPar();
  for (; p != nullptr; p = p->NextInDocument()) {
    p->Exclude(psSelected);
    p->Exclude(psFullySelected);
    if (ranged && p == m_marksLast) break;
  }
  m_marksFirst = m_marksLast = nullptr;
  m_marksWide = false;
}

void TWPRTFDataCursor::MarkSelection() {
  if (!SelectionExists()) return;
  // Takes the stored ends and not SelStart, which may name the row in place of the cell.
  const TWPPosition start = m_reversed ? m_selEnd : m_anchor;
  const TWPPosition end = m_reversed ? m_anchor : m_selEnd;
  // Marks of an earlier range that were not cleared go now (the range is known, so this is cheap).
  if (m_marksFirst != nullptr && !m_marksWide) {
    for (TParagraph* p = m_marksFirst; p != nullptr; p = p->NextInDocument()) {
      // A fully selected cell keeps its mark; it belongs to a cell selection and not to the
      // earlier range.
      if (!p->Has(psFullySelected)) p->Exclude(psSelected);
      if (p == m_marksLast) break;
    }
  }
  for (TParagraph* p = start.Paragraph; p != nullptr; p = p->NextInDocument()) {
    p->Include(psSelected);
    if (p == end.Paragraph) break;
  }
  // Recorded so that the next clearing walks just this stretch and not the whole block.
  m_marksFirst = start.Paragraph;
  m_marksLast = end.Paragraph;
}

bool TWPRTFDataCursor::HideSelection() {
  const bool existed = SelectionExists() || m_cellCount > 0;
  if (existed) {
    // Has to run before the ends are emptied, or ClearSelectionMarks finds no selection and leaves
    // the marks standing.
    ClearSelectionMarks();
    m_anchor = {};
    m_selEnd = {};
    m_reversed = false;
    m_cellCount = 0;
    m_document.Notify(wpnRepaint);
    m_document.Notify(wpnSelectionChanged);
  }
  // Selecting mode ends even when there was no selection, and without a notification.
  m_selecting = 0;
  return existed;
}

void TWPRTFDataCursor::SelectAll() {
  TWPRTFDataBlock* block = ActiveBlock();
  if (block == nullptr) return;
  HideSelection();
  TParagraph* first = TextParFrom(block->FirstPar());
  TParagraph* last = block->LastPar()->LastDescendant();
  while (last != nullptr && !IsTextPar(last)) last = last->PrevInDocument();
  if (first == nullptr || last == nullptr) return;
  m_anchor = {first, 0};
  m_selEnd = {last, last->CharCount()};
  m_reversed = false;
  // Tables, rows and cells are marked as well, including what comes before the first text
  // paragraph, so the marks count as wide.
  for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) p->Include(psSelected);
  m_marksWide = true;
  m_document.Notify(wpnSelectionChanged);
}

void TWPRTFDataCursor::SelectRange(int start, int length) {
  TWPRTFDataBlock* block = ActiveBlock();
  if (block == nullptr) return;
  // This pair of values is the request for the whole text.
  if (start == 0 && length == INT32_MAX) {
    SelectAll();
    return;
  }
  auto locate = [&](int position) {
    TWPPosition result;
    for (TParagraph* p = TextParFrom(block->FirstPar()); p != nullptr; p = TextParFrom(p->NextInDocument())) {
      // Keeps the end of the latest paragraph as a fallback, so an offset beyond the text selects
      // up to the end.
      result = {p, p->CharCount()};
      if (position <= p->CharCount()) {
        result.Index = std::max(position, 0);
        return result;
      }
      position -= p->CharCount() + 1;
    }
    return result;
  };
  // With paragraphs of 5 and 3 characters, start 4 and length 3 run from index 4 of the first to
  // offset 7, which is index 7 - 6 = 1 of the second: one character, the paragraph end and one
  // more character.
  const TWPPosition a = locate(start);
  // Added in 64 bits, since a start of 10 with a length near INT32_MAX would overflow an int.
  const TWPPosition b = locate(static_cast<int>(std::min<int64_t>(int64_t{start} + length, INT32_MAX)));
  SetSelection(a.Paragraph, a.Index, b.Index, b.Paragraph);
}

bool TWPRTFDataCursor::SelectParagraph(TParagraph* paragraph) {
  if (m_options.DisableSelection) return false;
  HideSelection();
  if (paragraph == nullptr) paragraph = m_paragraph;
  if (paragraph == nullptr) return false;
  m_anchor = {paragraph, 0};
  // One past the last character, so the paragraph end belongs to the selection.
  m_selEnd = {paragraph, paragraph->CharCount() + 1};
  m_reversed = false;
  paragraph->Include(psSelected);
  // The mark was set by hand and no range was recorded; without the wide flag ClearSelectionMarks
  // would take it that there is nothing to clear.
  m_marksWide = true;
  m_document.Notify(wpnSelectionChanged);
  return true;
}

bool TWPRTFDataCursor::SelectLine() {
  if (m_paragraph == nullptr) return false;
  const auto lines = LinesFor(m_layout, *m_paragraph);
  // The span is taken as the layout gives it, so unlike in MoveToLineEnd a closing line break is
  // included.
  const TWPLineSpan span = lines[static_cast<size_t>(LineOf(lines, m_index, m_atLineEnd))];
  SetSelection(m_paragraph, span.Start, span.Start + span.Length, m_paragraph);
  return true;
}

bool TWPRTFDataCursor::SelectCell(bool add) {
  if (m_options.DisableSelection || m_paragraph == nullptr) return false;
  TParagraph* cell = m_paragraph->Cell();
  if (cell == nullptr) return false;
  // Adding works only on top of a cell selection; a text selection is dropped first. The first
  // cell becomes the anchor, and later ones move the end.
  if (!add || m_cellCount == 0) HideSelection();
  if (m_cellCount == 0) m_anchor = {cell, 0};
  TParagraph* last = cell->LastDescendant();
  m_selEnd = {last, last->CharCount()};
  m_reversed = false;
  cell->Include(psSelected);
  // The psFullySelected marks say which cells are chosen. The two ends cannot, as added cells need
  // not lie next to each other.
  cell->Include(psFullySelected);
  m_marksWide = true;
  ++m_cellCount;
  m_document.Notify(wpnSelectionChanged);
  return true;
}

// Adds a whole cell to the cell selection; the first one becomes the anchor.
void TWPRTFDataCursor::AddSelectedCell(TParagraph* cell) {
  // Sends no notification; the callers loop over the cells and notify once at the end.
  if (m_cellCount == 0) m_anchor = {cell, 0};
  TParagraph* last = cell->LastDescendant();
  m_selEnd = {last, last->CharCount()};
  cell->Include(psSelected);
  cell->Include(psFullySelected);
  m_marksWide = true;
  ++m_cellCount;
}

// Takes a further cell into an existing cell selection after origin was split. When the selection
// ended in origin or in something inside it, the end moves to the last paragraph of the new cell;
// otherwise just the marks and the count change.
void TWPRTFDataCursor::SelectSplitCell(TParagraph* origin, TParagraph* cell) {
  if (origin == nullptr || cell == nullptr) return;
  cell->Include(psSelected);
  cell->Include(psFullySelected);
  m_marksWide = true;
  ++m_cellCount;
  TParagraph* end = m_selEnd.Paragraph;
  if (end != nullptr && (end == origin || origin->IsDescendant(end))) {
    TParagraph* last = cell->LastDescendant();
    m_selEnd = {last, last->CharCount()};
  }
}

bool TWPRTFDataCursor::SelectRow(bool add) {
  if (m_options.DisableSelection || m_paragraph == nullptr) return false;
  TParagraph* row = m_paragraph->Row();
  if (row == nullptr) return false;
  if (!add || m_cellCount == 0) HideSelection();
  for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
    AddSelectedCell(cell);
  }
  m_reversed = false;
  m_document.Notify(wpnSelectionChanged);
  return true;
}

bool TWPRTFDataCursor::SelectColumn(bool add) {
  if (m_options.DisableSelection || m_paragraph == nullptr) return false;
  TParagraph* cell = m_paragraph->Cell();
  if (cell == nullptr) return false;
  // A column is the cell's position among its siblings. Rows that have no cell at that position
  // are passed over.
  const int column = cell->IndexInSiblings();
  TParagraph* table = cell->Table();
  if (!add || m_cellCount == 0) HideSelection();
  for (TParagraph* row = table->ChildPar(); row != nullptr; row = row->NextPar()) {
    if (!row->IsRow()) continue;
    TParagraph* c = row->ChildAt(column);
    if (c == nullptr) continue;
    AddSelectedCell(c);
  }
  m_reversed = false;
  m_document.Notify(wpnSelectionChanged);
  return true;
}

bool TWPRTFDataCursor::SelectTable() {
  if (m_options.DisableSelection || m_paragraph == nullptr) return false;
  TParagraph* table = m_paragraph->Table();
  if (table == nullptr) return false;
  HideSelection();
  for (TParagraph* row = table->ChildPar(); row != nullptr; row = row->NextPar()) {
    if (!row->IsRow()) continue;
    for (TParagraph* c = row->ChildPar(); c != nullptr; c = c->NextPar()) {
      AddSelectedCell(c);
    }
  }
  m_reversed = false;
  m_document.Notify(wpnSelectionChanged);
  return true;
}

int TWPRTFDataCursor::SelectionKind() const {
  if (!SelectionExists()) return 0;
  const TWPPosition start = m_reversed ? m_selEnd : m_anchor;
  const TWPPosition end = m_reversed ? m_anchor : m_selEnd;
  if (m_cellCount > 0 && start.Paragraph->Table() != nullptr) {
    // Starts from both flags set and takes them away on contrary evidence. An unselected cell
    // clears the whole-table flag, and a row that is only partly selected clears the whole-rows
    // flag. In a table of two rows with one fully selected, the rows flag stays and the table flag
    // goes.
    int kind = wpskWholeTableOrOutside | wpskWholeRows;
    bool anySelected = false;
    TParagraph* table = start.Paragraph->Table();
    for (TParagraph* row = table->ChildPar(); row != nullptr; row = row->NextPar()) {
      if (!row->IsRow()) continue;
      bool some = false;
      bool all = true;
      for (TParagraph* c = row->ChildPar(); c != nullptr; c = c->NextPar()) {
        if (c->Has(psFullySelected)) {
          some = true;
          anySelected = true;
          if (c->Has(psColMerged)) kind |= wpskColMerged;
          if (c->Has(psRowMerged)) kind |= wpskRowMerged;
        } else {
          all = false;
          kind &= ~wpskWholeTableOrOutside;
        }
      }
      if (some && !all) kind &= ~wpskWholeRows;
    }
    if (anySelected) kind |= wpskCells;
    return kind;
  }
  int kind = 0;
  if (start.Paragraph != end.Paragraph) kind |= wpskMultiPar;
  int walked = 0;
  for (TParagraph* p = start.Paragraph; p != nullptr; p = p->NextInDocument()) {
    ++walked;
    if (p->Cell() != nullptr) {
      kind |= wpskCells;
      if (p->Cell()->Has(psColMerged) || p->Cell()->Has(psColMergeStart)) kind |= wpskColMerged;
      if (p->Cell()->Has(psRowMerged)) kind |= wpskRowMerged;
    } else if (IsTextPar(p)) {
      kind |= wpskWholeTableOrOutside;
    }
    // The rows in which the selection starts and ends may be covered in part, so only other rows
    // met on the walk count as whole.
    if (p->IsRow() && p != start.Paragraph->Row() && p != end.Paragraph->Row()) kind |= wpskWholeRows;
    if (p == end.Paragraph) break;
  }
  if (walked > 2) kind |= wpskWalked;
  TWPRTFDataBlock* block = ActiveBlock();
  // The whole block is selected when the range starts at index 0 of the first text paragraph and
  // reaches at least the last character of the block's last paragraph.
  if (block != nullptr && start.Index == 0 && start.Paragraph == TextParFrom(block->FirstPar())) {
    TParagraph* last = block->LastPar()->LastDescendant();
    if (end.Paragraph == last && end.Index >= last->CharCount()) kind |= wpskWholeBlock;
  }
  return kind;
}

int TWPRTFDataCursor::SelLength() const {
  if (!SelectionExists()) return 0;
  const TWPPosition start = m_reversed ? m_selEnd : m_anchor;
  const TWPPosition end = m_reversed ? m_anchor : m_selEnd;
  if (start.Paragraph == end.Paragraph) return end.Index - start.Index;
  // The rest of the first paragraph plus one for its end. From index 4 of 5 characters to index 1
  // of the next that is 5 - 4 + 1 = 2, and the end index makes it 3.
  int length = start.Paragraph->CharCount() - start.Index + 1;
  for (TParagraph* p = NextTextPar(start.Paragraph); p != nullptr; p = NextTextPar(p)) {
    if (p == end.Paragraph) return length + end.Index;
    length += p->CharCount() + 1;
  }
  return length;
}

std::u16string TWPRTFDataCursor::SelectionAsWideText() const {
  std::u16string text;
  if (!SelectionExists()) return text;
  const TWPPosition start = m_reversed ? m_selEnd : m_anchor;
  const TWPPosition end = m_reversed ? m_anchor : m_selEnd;
  // NextTextPar leaves out merged cells, so their text is not in the result.
  for (TParagraph* p = start.Paragraph; p != nullptr; p = NextTextPar(p)) {
    const int from = p == start.Paragraph ? start.Index : 0;
    // The end index may be one past the text; it is cut back for substr, and a closing carriage
    // return stands for the selected paragraph end instead.
    const int to = p == end.Paragraph ? std::min(end.Index, p->CharCount()) : p->CharCount();
    if (p != start.Paragraph) text.push_back(u'\r');
    if (to > from) text.append(p->Text().substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    if (p == end.Paragraph) {
      if (end.Index > p->CharCount()) text.push_back(u'\r');
      break;
    }
  }
  return text;
}

std::string TWPRTFDataCursor::SelectionAsText(int codePage) const {
  const std::u16string text = SelectionAsWideText();
  // Other code pages need the codec; without one the text is encoded as 1252, and characters it
  // lacks become '?'.
  if (codePage != 0 && codePage != 1252 && m_codec != nullptr) return m_codec->Encode(codePage, text);
  return EncodeCodePage1252(text);
}

// ---------------------------------------------------------------- saved positions

int TWPRTFDataCursor::PushPosition() { return PushPositionOf(m_paragraph, m_index); }

// Returns the entry's number counted from 1, which PopPosition and DropPositions take.
// m_savedCount and not the vector's size says how many entries are in use; slots left over from
// dropped ones are filled again.
int TWPRTFDataCursor::PushPositionOf(TParagraph* paragraph, int index) {
  if (static_cast<int>(m_saved.size()) <= m_savedCount) {
    m_saved.reserve(m_saved.size() + kSavedGrowStep);
    m_saved.resize(static_cast<size_t>(m_savedCount) + 1);
  }
  TWPSavedPosition& record = m_saved[static_cast<size_t>(m_savedCount)];
  record.Block = paragraph != nullptr ? paragraph->Block() : ActiveBlock();
  record.Paragraph = paragraph;
  record.Index = std::max(index, 0);
  // The flag makes the paragraph report insertions, so the saved index can follow the text.
  if (paragraph != nullptr) paragraph->Include(psHasMarkers);
  return ++m_savedCount;
}

bool TWPRTFDataCursor::PopPosition(int id, bool drop) {
  // Negative numbers count from the top: with 3 entries, -1 becomes 3 + 1 - 1 = 3, the latest.
  if (id < 0) id = m_savedCount + 1 + id;
  if (id < 1 || id > m_savedCount) return false;
  // Copied, because dropping empties the slot before the position is used.
  const TWPSavedPosition record = m_saved[static_cast<size_t>(id - 1)];
  if (drop) DropPositions(id);
  if (record.Block == nullptr) {
    SetActiveBlock(nullptr);
    return true;
  }
  // The block may have gone since, or the paragraph may have left without a replacement; the
  // cursor then stays where it is.
  if (m_document.IndexOfBlock(record.Block) < 0 || record.Paragraph == nullptr) return false;
  SetActiveBlock(record.Block);
  return GotoPosition(record.Paragraph, record.Index, false, true);
}

// Drops the entry and those saved after it: of 5 entries, id 3 keeps 2. A slot is emptied before
// UpdateMarkers looks, so the flag goes only when the last reference to that paragraph does.
void TWPRTFDataCursor::DropPositions(int id) {
  const int keep = std::clamp(id - 1, 0, m_savedCount);
  for (int i = keep; i < m_savedCount; ++i) {
    TParagraph* p = m_saved[static_cast<size_t>(i)].Paragraph;
    m_saved[static_cast<size_t>(i)] = {};
    UpdateMarkers(p);
  }
  m_savedCount = keep;
}

void TWPRTFDataCursor::UpdateMarkers(TParagraph* paragraph) {
  if (paragraph == nullptr) return;
  for (int i = 0; i < m_savedCount; ++i) {
    if (m_saved[static_cast<size_t>(i)].Paragraph == paragraph) return;
  }
  // A drag anchor needs the flag as much as a saved position does.
  if (m_dragStart.Paragraph == paragraph || m_dragEnd.Paragraph == paragraph) return;
  paragraph->Exclude(psHasMarkers);
}

void TWPRTFDataCursor::EnableForms() {
  // The calls are counted in pairs; one enable too many raises an error and does not let the count
  // go below zero.
  if (m_formsDisabled <= 0) throw EWPEngineError("DisableForms/EnableForms calls do not match");
  --m_formsDisabled;
}

// ---------------------------------------------------------------- keeping references valid

void TWPRTFDataCursor::ParagraphLeaving(TParagraph& root, TWPLeaveReason reason, TParagraph* moveTo, int moveToPos) {
  // The remembered range of marks may name what leaves.
  m_marksWide = true;
  m_marksFirst = m_marksLast = nullptr;
  // What leaves: the subtree; when children are freed, every child of the parent goes (each is told in turn),
  // so no reference may move to a sibling or into the parent's other descendants.
  TParagraph* parent = reason == TWPLeaveReason::ChildrenFreed ? moveTo : nullptr;
  auto leaving = [&](const TParagraph* p) {
    return InSubtree(root, p) || (parent != nullptr && parent->IsDescendant(p));
  };
  // Where references into it go.
  TParagraph* target = moveTo;
  int targetIndex = moveToPos;
  // A destination that is leaving as well is no use; the search below finds another.
  if (target != nullptr && leaving(target)) target = nullptr;
  if (target != nullptr && !IsTextPar(target)) {
    target = TextParFrom(target);
    targetIndex = 0;
    if (leaving(target)) target = nullptr;
  }
  // Takes the next text paragraph after what leaves or, failing that, the end of the one before
  // it. When the whole document is cleared nothing remains to go to.
  if (target == nullptr && reason != TWPLeaveReason::DocumentCleared) {
    TParagraph* end = parent != nullptr ? parent->LastDescendant() : root.LastDescendant();
    TParagraph* after = end->NextInDocument();
    while (after != nullptr && (!IsTextPar(after) || leaving(after))) after = after->NextInDocument();
    if (after != nullptr) {
      target = after;
      targetIndex = 0;
    } else {
      TParagraph* before = root.PrevInDocument();
      while (before != nullptr && (!IsTextPar(before) || leaving(before))) before = before->PrevInDocument();
      target = before;
      targetIndex = before != nullptr ? before->CharCount() : 0;
    }
  }
  for (int i = 0; i < m_savedCount; ++i) {
    TWPSavedPosition& saved = m_saved[static_cast<size_t>(i)];
    if (!InSubtree(root, saved.Paragraph)) continue;
    // Saved positions move along only if the caller named a destination. Otherwise they lose their
    // paragraph, and PopPosition reports false for them, while the cursor does use the fallback
    // target.
    if (moveTo != nullptr && target != nullptr) {
      saved.Paragraph = target;
      saved.Index = targetIndex;
      target->Include(psHasMarkers);
    } else {
      saved.Paragraph = nullptr;
    }
  }
  if (InSubtree(root, m_paragraph)) {
    m_paragraph = target;
    m_index = target != nullptr ? std::min(targetIndex, target->CharCount()) : 0;
    m_rowPosition = false;
  }
  // One end inside is enough to drop the selection, as half a range has no meaning. The marks are
  // not walked here.
  if (InSubtree(root, m_anchor.Paragraph) || InSubtree(root, m_selEnd.Paragraph)) {
    m_anchor = {};
    m_selEnd = {};
    m_reversed = false;
    m_cellCount = 0;
    m_selecting = 0;
  }
  if (InSubtree(root, m_dragStart.Paragraph) || InSubtree(root, m_dragEnd.Paragraph)) DropDragAnchors();
  if (m_finder) m_finder->ParagraphLeaving(root);
}

void TWPRTFDataCursor::BlockCleared(TWPRTFDataBlock& block, TParagraph* newFirst) {
  m_marksWide = true;
  m_marksFirst = m_marksLast = nullptr;
  for (int i = 0; i < m_savedCount; ++i) {
    TWPSavedPosition& saved = m_saved[static_cast<size_t>(i)];
    // Compared by block and not by paragraph, so entries whose paragraph was already lost get the
    // new first paragraph too.
    if (saved.Block != &block) continue;
    saved.Paragraph = newFirst;
    saved.Index = 0;
    if (newFirst != nullptr) newFirst->Include(psHasMarkers);
  }
  if (m_paragraph != nullptr && m_paragraph->Block() == &block) {
    m_paragraph = newFirst;
    m_index = 0;
    m_rowPosition = false;
  }
  if ((m_anchor.Paragraph != nullptr && m_anchor.Paragraph->Block() == &block) ||
      (m_selEnd.Paragraph != nullptr && m_selEnd.Paragraph->Block() == &block)) {
    m_anchor = {};
    m_selEnd = {};
    m_cellCount = 0;
    m_selecting = 0;
  }
  if ((m_dragStart.Paragraph != nullptr && m_dragStart.Paragraph->Block() == &block) ||
      (m_dragEnd.Paragraph != nullptr && m_dragEnd.Paragraph->Block() == &block)) {
    DropDragAnchors();
  }
  // The object went with the block's contents; the pointer must not be compared with later
  // objects.
  m_activeObject = nullptr;
  if (m_finder) m_finder->BlockCleared(block);
}

void TWPRTFDataCursor::DocumentClearing() {
  m_marksWide = true;
  m_marksFirst = m_marksLast = nullptr;
  // Saved positions are forgotten altogether, so numbers handed out earlier no longer find an
  // entry.
  m_saved.clear();
  m_savedCount = 0;
  m_anchor = {};
  m_selEnd = {};
  m_cellCount = 0;
  m_selecting = 0;
  m_paragraph = nullptr;
  m_index = 0;
  m_activeObject = nullptr;
  DropDragAnchors();
  if (m_finder) m_finder->ToStart();
}

void TWPRTFDataCursor::CharsInserted(TParagraph& paragraph, int index, int count) {
  for (int i = 0; i < m_savedCount; ++i) {
    TWPSavedPosition& saved = m_saved[static_cast<size_t>(i)];
    // A position exactly at the insertion point moves behind the new text: saved at 5, with 3
    // characters inserted at 5, it becomes 8.
    if (saved.Paragraph == &paragraph && saved.Index >= index) saved.Index += count;
  }
  // The drag range keeps covering its text: an insertion inside it widens it.
  if (m_dragStart.Paragraph == &paragraph && m_dragStart.Index > index) m_dragStart.Index += count;
  // The start moves only for insertions before it and the end also for those right at it. A range
  // from 4 to 8 becomes 4 to 10 when two characters go in at 4 or at 8.
  if (m_dragEnd.Paragraph == &paragraph && m_dragEnd.Index >= index) m_dragEnd.Index += count;
}

void TWPRTFDataCursor::CharsDeleted(TParagraph& paragraph, int start, int count) {
  auto shift = [&](int& index) {
    // With 3 characters deleted from 4 on, index 9 becomes 6, index 6 falls back to 4, and index 4
    // stays.
    if (index > start + count) {
      index -= count;
    } else if (index > start) {
      index = start;
    }
  };
  for (int i = 0; i < m_savedCount; ++i) {
    TWPSavedPosition& saved = m_saved[static_cast<size_t>(i)];
    if (saved.Paragraph == &paragraph) shift(saved.Index);
  }
  if (m_paragraph == &paragraph) shift(m_index);
  if (m_anchor.Paragraph == &paragraph) shift(m_anchor.Index);
  if (m_selEnd.Paragraph == &paragraph) shift(m_selEnd.Index);
  if (m_dragStart.Paragraph == &paragraph) shift(m_dragStart.Index);
  if (m_dragEnd.Paragraph == &paragraph) shift(m_dragEnd.Index);
}

// Carries references at or after fromIndex over to the other paragraph and adds delta. For text
// cut off at 10 the call is fromIndex 10 with delta -10, and position 13 becomes 3 there.
// References before fromIndex stay.
void TWPRTFDataCursor::TextMoved(TParagraph& from, int fromIndex, TParagraph& to, int delta) {
  bool any = false;
  for (int i = 0; i < m_savedCount; ++i) {
    TWPSavedPosition& saved = m_saved[static_cast<size_t>(i)];
    if (saved.Paragraph == &from && saved.Index >= fromIndex) {
      saved.Paragraph = &to;
      saved.Index = std::max(saved.Index + delta, 0);
      any = true;
    }
  }
  // The marker flag goes with the positions; the old paragraph loses it only if nothing else there
  // needs it.
  if (any) {
    to.Include(psHasMarkers);
    UpdateMarkers(&from);
  }
  auto move = [&](TWPPosition& position) {
    if (position.Paragraph == &from && position.Index >= fromIndex) {
      position.Paragraph = &to;
      position.Index = std::max(position.Index + delta, 0);
    }
  };
  TWPPosition active{m_paragraph, m_index};
  move(active);
  // The document is told only when the cursor's paragraph really changed.
  if (active.Paragraph != m_paragraph) {
    m_paragraph = active.Paragraph;
    m_index = active.Index;
    m_document.SetActiveParagraph(m_paragraph);
  }
  move(m_anchor);
  move(m_selEnd);
  // Read before the anchors move, since afterwards they no longer show that they came from this
  // paragraph.
  const bool dragFrom = m_dragStart.Paragraph == &from || m_dragEnd.Paragraph == &from;
  move(m_dragStart);
  move(m_dragEnd);
  if (dragFrom && (m_dragStart.Paragraph == &to || m_dragEnd.Paragraph == &to)) {
    to.Include(psHasMarkers);
    UpdateMarkers(&from);
  }
}

}  // namespace zant
