// Edit commands at the cursor: typing, Backspace and Delete, paragraph and page breaks, deleting the
// selection, applying formatting commands, and the protection test they all consult.
#include <algorithm>

#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPCursor.h"
#include "WPEditRecorder.h"
#include "WPStyleSheet.h"
#include "WPTextObj.h"
#include "WPUndo.h"
#include "WPUndoRun.h"

namespace zant {

namespace {

// Bit with value 8 in the paragraph states. DeleteKey tests it at the end of a paragraph, and
// clearing it is then the key's whole effect: nothing is joined or removed by that press.
constexpr uint64_t kWorkingBit3 = uint64_t{1} << 3;

// Skips everything nested under p, where NextInDocument alone would step into its children. The
// walks that use it treat null as the end.
TParagraph* AfterSubtree(TParagraph* p) { return p->LastDescendant()->NextInDocument(); }

// Tests a range of the type enumeration, so it depends on the order of the values: any type placed
// between wpPtGroup and wpPtFooter counts as a band. Null gives false.
bool IsBandPar(const TParagraph* p) {
  return p != nullptr && p->ParagraphType() >= wpPtGroup && p->ParagraphType() <= wpPtFooter;
}

bool IsGroupBand(const TParagraph* p) { return p != nullptr && p->ParagraphType() == wpPtGroup; }

// A neighbour of a table that leaves no room for typing next to it.
bool BlocksTableEdge(const TParagraph* neighbour) {
  // A missing neighbour counts as blocking too. A table that stands first or last among its
  // siblings therefore gets a paragraph beside it when EnterOrPageBreak runs at its outer edge.
  return neighbour == nullptr || neighbour->IsTable() || IsBandPar(neighbour);
}

// Empty text passes as well, since all_of holds for an empty range. The plain space is the one
// character accepted; a tab or a no-break space makes the paragraph count as content.
bool OnlyBlanks(const TParagraph& p) {
  const std::u16string_view text = p.Text();
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' '; });
}

// The root counts as part of its own subtree. Null on either side gives false, so callers can pass
// the result of a failed lookup without testing it first.
bool InSubtree(const TParagraph* root, const TParagraph* p) {
  return root != nullptr && p != nullptr && (p == root || root->IsDescendant(p));
}

// The outermost table holding p but not other.
TParagraph* OutermostTableWithout(TParagraph* p, const TParagraph* other) {
  TParagraph* result = nullptr;
  for (TParagraph* q = p->ParentPar(); q != nullptr; q = q->ParentPar()) {
    // Each match further up replaces the one before, so the outermost table wins. With p in table
    // B nested in table A: if other also lies in A but not in B the result is B, and if other lies
    // outside both it is A.
    if (q->IsTable() && !InSubtree(q, other)) result = q;
  }
  return result;
}

// The paragraph JoinWithNext would join with.
TParagraph* JoinPartner(TParagraph* p) { return (p->IsCell() || p->HasChildren()) ? p->ChildPar() : p->NextPar(); }

bool HasStyleBit(const TParagraph& p, int index, TOneWrtStyle bit) {
  // An index of -1 is a legal question here, because ProtectionAt asks about the character before
  // index 0. An index equal to the character count also gives false, so the paragraph end never
  // carries a style bit.
  if (p.Props() == nullptr || index < 0 || index >= p.CharCount()) return false;
  // The stored value may hold more than the index, so it is masked before the attribute cache is
  // asked.
  const CharAttrRecord& r = p.Props()->AttrCache().GetCharAttr(p.CharAttr(index) & kCharAttrIndexMask);
  return r.Has(WPAT_CharStyleON) && (r.Value(WPAT_CharStyleON) & StyleBit(bit)) != 0;
}

// Deletes characters after recording the paragraph for undo (when its block records now), so that a
// range deletion records only the paragraphs it touches.
void DeleteCharsRecorded(TParagraph* p, int start, int count) {
  // Callers pass differences such as CharCount() - Index, which are 0 at a paragraph end. Leaving
  // here keeps such empty ranges from recording an undo step for a paragraph that does not change.
  if (count <= 0) return;
  RecordUndoFor(p, wpuParChanged);
  p->DeleteChars(start, count);
}

// Whether the paragraphs from first to last are plain text paragraphs side by side, outside any table.
bool IsPlainRange(TParagraph* first, const TParagraph* last) {
  const TParagraph* parent = first->ParentPar();
  for (TParagraph* p = first; p != nullptr; p = p->NextPar()) {
    if (!IsTextPar(p) || p->IsCell() || p->HasChildren() || p->ParentPar() != parent) return false;
    if (p == last) return true;
  }
  // The siblings ran out before last was met, so the two ends do not stand side by side in this
  // order. DeleteSelection then records the whole stretch instead of single paragraphs.
  return false;
}

// How one end of a StructuralDelete range treats its paragraph. At cuts inside its text. A start
// marked Before goes with its whole subtree, while an end marked Before stays. A start marked
// After keeps its subtree and removal begins behind it; an end marked After is removed too.
enum class TEndMode { At, Before, After };

// Index has a meaning with the mode At only; the other modes concern the paragraph as a whole.
struct TRangeEnd {
  TParagraph* Paragraph = nullptr;
  int Index = 0;
  TEndMode Mode = TEndMode::At;
};

// Removes everything between the two ends in document order: whole subtrees in between, the tail of an
// At start and the head of an At end; joins the two when they are partners. Structure inside is removed
// whole, so callers keep table structure out of the way.
void StructuralDelete(TRangeEnd start, TRangeEnd end) {
  // Paragraphs to remove are collected first and removed after the walk, because the walk needs
  // their links to find its next step.
  std::vector<TParagraph*> doomed;
  TParagraph* q = nullptr;
  switch (start.Mode) {
    case TEndMode::At:
      q = start.Paragraph->NextInDocument();
      break;
    case TEndMode::Before:
      q = start.Paragraph;
      break;
    case TEndMode::After:
      q = AfterSubtree(start.Paragraph);
      break;
  }
  TParagraph* const stop = end.Paragraph;
  while (q != nullptr && q != stop) {
    // An ancestor of the stop paragraph cannot go without taking the end of the range along. It
    // loses its own text and the walk goes down into its children; everything else is removed as a
    // whole subtree.
    if (q->IsDescendant(stop)) {
      if (IsTextPar(q)) DeleteCharsRecorded(q, 0, q->CharCount());
      q = q->ChildPar();
    } else {
      doomed.push_back(q);
      q = AfterSubtree(q);
    }
  }
  if (start.Mode == TEndMode::At) {
    DeleteCharsRecorded(start.Paragraph, start.Index, start.Paragraph->CharCount() - start.Index);
  }
  if (end.Mode == TEndMode::At && end.Index > 0) DeleteCharsRecorded(end.Paragraph, 0, end.Index);
  if (end.Mode == TEndMode::After) doomed.push_back(end.Paragraph);
  for (TParagraph* p : doomed) RemoveParagraph(p);
  // The partner test must come after the removals, since the two ends become neighbours only then.
  // Example: a start in "abcd" at index 2 and an end in "wxyz" at index 3, with two paragraphs
  // between them. The two go, "ab" and "z" remain, and the join gives "abz".
  if (start.Mode == TEndMode::At && end.Mode == TEndMode::At && JoinPartner(start.Paragraph) == end.Paragraph &&
      IsTextPar(end.Paragraph)) {
    start.Paragraph->JoinWithNext();
  }
}

// The cell of the table that holds p.
TParagraph* CellUnder(const TParagraph* table, TParagraph* p) {
  while (p != nullptr && !(p->ParentPar() != nullptr && p->ParentPar()->ParentPar() == table)) p = p->ParentPar();
  // The climb stops where the grandparent is the table, that is at table, row, cell. For a
  // paragraph in a nested table this gives the cell of the given table, not the inner one, and
  // null when p is not inside the table.
  return p;
}

// Whether a position is the end of the table's last cell.
bool EndsTable(TParagraph* table, const TWPPosition& end) {
  TParagraph* lastRow = nullptr;
  for (TParagraph* r = table->ChildPar(); r != nullptr; r = r->NextPar()) {
    // Children of the table that are not rows are passed over, so the last real row is found even
    // when something else follows it.
    if (r->IsRow()) lastRow = r;
  }
  TParagraph* lastCell = lastRow != nullptr ? lastRow->ChildPar() : nullptr;
  while (lastCell != nullptr && lastCell->NextPar() != nullptr) lastCell = lastCell->NextPar();
  // The last cell may hold paragraphs or a nested table of its own, so its last descendant is
  // compared rather than the cell itself.
  return lastCell != nullptr && end.Paragraph == lastCell->LastDescendant() && end.Index >= end.Paragraph->CharCount();
}

// The paragraph after a table that takes its place when it goes; an empty one is made when none fits.
TParagraph* FollowingParagraph(TParagraph* table) {
  TParagraph* after = table->NextPar();
  // The following sibling is used only if it is a text paragraph without children, so that the
  // cursor can stand in it. A table or a missing sibling leads to a new paragraph behind the
  // table.
  if (after == nullptr || !IsTextPar(after) || after->HasChildren()) {
    after = TParagraph::CreateParagraph(table->Props(), table->Block());
    table->InsertAfter(after);
  }
  return after;
}

// Inside a table only text goes; rows and cells stay.
void ClearTableText(TParagraph* table, TParagraph* from, int fromIndex, TParagraph* to, int toIndex) {
  // A null from means clearing starts at the table's beginning, and a null to means it runs to the
  // table's end. DeleteRange uses these forms when only one end of the range lies in the table.
  bool inside = from == nullptr;
  for (TParagraph* p = table; p != nullptr && InSubtree(table, p); p = p->NextInDocument()) {
    if (!IsTextPar(p)) continue;
    if (p == from) {
      inside = true;
      // With both ends in one paragraph the part between the indexes goes and the walk ends.
      // Without this case the next branch would clear everything behind fromIndex and go on
      // through the table.
      if (p == to) {
        DeleteCharsRecorded(p, fromIndex, toIndex - fromIndex);
        return;
      }
      DeleteCharsRecorded(p, fromIndex, p->CharCount() - fromIndex);
      continue;
    }
    if (p == to) {
      DeleteCharsRecorded(p, 0, toIndex);
      return;
    }
    if (inside) DeleteCharsRecorded(p, 0, p->CharCount());
  }
}

bool IsFieldType(TWPTextObjType type) { return type == wpobjMergeField; }

bool IsProtectablePairType(TWPTextObjType type) {
  return type == wpobjCustom || type == wpobjHyperlink || type == wpobjBookmark || type == wpobjTextProtection ||
         type == wpobjSPANStyle || type == wpobjCode;
}

// The nearest unmatched opening object of an accepted type before the position, walking back through
// the previous paragraphs and skipping nested pairs of that type.
TWPTextObj* EnclosingOpening(TParagraph* paragraph, int index, bool (*accepts)(TWPTextObjType)) {
  // One counter per object type, so a closed bookmark pair cannot hide an open hyperlink around
  // it. The modulo below keeps the counter index within the 32 slots.
  std::vector<int> depth(32, 0);
  for (TParagraph* p = paragraph; p != nullptr; p = PrevText(p)) {
    if (p->HasObjectRefs()) {
      // The start paragraph is searched from index - 1 down, so an object standing exactly at the
      // position does not enclose it. Earlier paragraphs are searched from their last character.
      for (int i = (p == paragraph ? std::min(index, p->CharCount()) : p->CharCount()) - 1; i >= 0; --i) {
        TWPTextObj* object = p->ObjectAt(i);
        if (object == nullptr || !object->IsPaired() || !accepts(object->ObjType())) continue;
        int& nested = depth[static_cast<size_t>(object->ObjType()) % depth.size()];
        // Walking backwards meets the closing object of a finished pair first. It raises the
        // counter and its opening object lowers it again; an opening object met at 0 has no
        // closing one before the position and is the answer. For open, open, close, position: 1,
        // then 0, then the first opening is returned.
        if (object->IsClosing()) {
          ++nested;
        } else if (object->IsOpening()) {
          if (nested == 0) return object;
          --nested;
        }
      }
    }
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- edit fields

bool TWPRTFDataCursor::InEditField(TParagraph* paragraph, int index) const {
  // The innermost open merge field decides. A field without the edit flag nested in an edit field
  // therefore makes the position count as outside.
  TWPTextObj* field = EnclosingOpening(paragraph, index, IsFieldType);
  return field != nullptr && field->HasFlag(wpobjfEditField);
}

bool TWPRTFDataCursor::NearestEditFieldPosition(TParagraph*& paragraph, int& index) const {
  // The parameters carry the position in and the result out. They stay unchanged when the position
  // is already inside an edit field, and also when no field is found and the result is false.
  if (InEditField(paragraph, index)) return true;
  auto isEditMarker = [](TWPTextObj* object, bool opening) {
    return object != nullptr && object->ObjType() == wpobjMergeField && object->HasFlag(wpobjfEditField) &&
           (opening ? object->IsOpening() : object->IsClosing());
  };
  // Forward to the first field start, else back to the last field end (its closing marker is inside).
  for (TParagraph* p = paragraph; p != nullptr; p = NextText(p)) {
    for (int i = p == paragraph ? index : 0; i < p->CharCount(); ++i) {
      if (isEditMarker(p->ObjectAt(i), true)) {
        paragraph = p;
        // The position behind the opening marker is the first one that EnclosingOpening sees as
        // enclosed, so the index goes one past it. With the marker at 4 the result is 5.
        index = i + 1;
        return true;
      }
    }
  }
  for (TParagraph* p = paragraph; p != nullptr; p = PrevText(p)) {
    for (int i = (p == paragraph ? std::min(index, p->CharCount()) : p->CharCount()) - 1; i >= 0; --i) {
      if (isEditMarker(p->ObjectAt(i), false)) {
        paragraph = p;
        // The index of the closing marker itself is still inside the field, because only objects
        // before a position count. Text inserted there lands in front of the marker.
        index = i;
        return true;
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------- protection

int TWPRTFDataCursor::ProtectionAt(TParagraph* paragraph, int index, bool forDeletion) {
  // Combines the kProt bits that forbid actions at a position; 0 allows everything. With
  // protection switched off by the counter, no options set or no paragraph, the handler is not
  // asked either.
  if (m_protectionOff > 0 || m_protect == 0 || paragraph == nullptr) return 0;
  int result = 0;
  if (HasProtect(ppParProtected)) {
    for (TParagraph* p = paragraph; p != nullptr; p = p->ParentPar()) {
      int value = 0;
      // The paragraph's own value comes first, and its style is asked only when there is none. A
      // value found ends the search even when it is 0, so a row with an explicit 0 is not
      // protected by its table.
      bool has = p->HasAttr(WPAT_ParProtected, value);
      if (!has && p->StyleID() > 0 && p->Props() != nullptr) {
        if (TWPRTFStyleElement* style = p->Props()->ParStyles().StyleElementById(p->StyleID())) {
          has = style->TextStyle().HasAttr(WPAT_ParProtected, value);
        }
      }
      if (has) {
        // Paragraph protection returns at once, so none of the character tests or the text end
        // exception below can loosen it. The handler may still change the result, and it receives
        // the paragraph first asked about, not the ancestor holding the value.
        if (value != 0) return OnCheckProtection ? OnCheckProtection(paragraph, index, forDeletion, kProtAll) : kProtAll;
        break;
      }
      // The search goes on upwards only from a div or a row, and only to a div, a table or a row.
      // Any other paragraph without a value of its own or from its style, a cell included, does
      // not take protection from above.
      const bool climbs = p->ParagraphType() == wpPtDiv || p->IsRow();
      TParagraph* parent = p->ParentPar();
      if (!climbs || parent == nullptr ||
          !(parent->ParagraphType() == wpPtDiv || parent->IsTable() || parent->IsRow())) {
        break;
      }
    }
  }
  // A negative index asks about the paragraph as a whole, which is settled by now. The tests below
  // read characters.
  if (index < 0) return result;
  if (HasProtect(ppProtected) || HasProtect(ppHidden)) {
    auto isProtected = [&](int i) {
      return (HasProtect(ppProtected) && HasStyleBit(*paragraph, i, afsProtected)) ||
             (HasProtect(ppHidden) && HasStyleBit(*paragraph, i, afsHidden));
    };
    // The first protected character may not be overwritten or deleted, but text can go in front of
    // it; between two protected characters insertion and breaks are refused too. With characters 3
    // to 5 protected, index 3 gives 1+16 = 17, index 4 gives 17+2+4 = 23, and index 6 gives 0.
    if (isProtected(index)) {
      result |= kProtNoOverwrite | kProtNoDelete;
      if (isProtected(index - 1)) result |= kProtNoParBreak | kProtNoInsert;
    }
  }
  bool fieldFinal = false;
  const bool editFieldsOnly = HasProtect(ppAllExceptForEditFields);
  if (editFieldsOnly || HasProtect(ppNoNewParagraphsInEditFields) || HasProtect(ppIsMergedText)) {
    TWPTextObj* field = EnclosingOpening(paragraph, index, IsFieldType);
    if (editFieldsOnly) {
      // When only edit fields may be edited, every position outside one is fully protected.
      // Inside, the closing marker cannot be overwritten, joined or deleted, but its insert bit
      // stays clear so the field can still grow at its end.
      if (field == nullptr || !field->HasFlag(wpobjfEditField)) {
        result = kProtAll;
      } else if (TWPTextObj* here = index < paragraph->CharCount() ? paragraph->ObjectAt(index) : nullptr;
                 here != nullptr && here->ObjType() == wpobjMergeField && here->HasFlag(wpobjfEditField) &&
                 here->IsClosing()) {
        result |= kProtNoOverwrite | kProtNoJoin | kProtNoDelete;
      }
    }
    if (field != nullptr && HasProtect(ppNoNewParagraphsInEditFields)) result |= kProtNoParBreak | kProtNoJoin;
    if (field != nullptr && !editFieldsOnly && !HasProtect(ppNoNewParagraphsInEditFields) &&
        HasProtect(ppIsMergedText)) {
      result = kProtAll;
    }
    // A result of exactly 25 (1+8+16) or of kProtAll settles the matter, and the tests for
    // protecting objects below are skipped. Any other combination still goes through them.
    fieldFinal = result == (kProtNoOverwrite | kProtNoJoin | kProtNoDelete) || result == kProtAll;
  }
  if (!fieldFinal && HasProtect(ppProtectionTextObjects)) {
    TWPTextObj* pair = EnclosingOpening(paragraph, index, IsProtectablePairType);
    // The nearest open pair of the accepted types decides. A pair with the protect flag closes the
    // whole stretch between its two objects, not just the objects themselves.
    if (pair != nullptr && pair->HasFlag(wpobjfProtect)) {
      result = kProtAll;
      fieldFinal = true;
    }
  }
  if (!fieldFinal && index < paragraph->CharCount()) {
    if (TWPTextObj* object = paragraph->ObjectAt(index)) {
      const TWPTextObjType type = object->ObjType();
      const bool protects = (HasProtect(ppProtectionTextObjects) && object->HasFlag(wpobjfProtect)) ||
                            (HasProtect(ppIsInsertpoint) && type == wpobjMergeField) ||
                            (HasProtect(ppIsBookmark) && type == wpobjBookmark) ||
                            (HasProtect(ppIsTextObject) && type == wpobjTextObject) ||
                            (HasProtect(ppIsImageObject) && type == wpobjImage);
      if (protects) result |= kProtNoOverwrite | kProtNoDelete;
    }
  }
  // Characters of width zero count as invisible. Widths come from layout, so without one this
  // option has no effect.
  if (HasProtect(ppIsInvisible) && m_layout != nullptr && index < paragraph->CharCount() &&
      m_layout->CharWidth(*paragraph, index) == 0) {
    result |= kProtNoOverwrite | kProtNoDelete;
  }
  // At the end of the last text paragraph insertion and breaks are opened again, even where the
  // tests above refused them: kProtAll becomes 31 - 2 - 4 = 25.
  if (HasProtect(ppAllowEditAtTextEnd) && index >= paragraph->CharCount() && NextText(paragraph) == nullptr) {
    result &= ~(kProtNoParBreak | kProtNoInsert);
  }
  // The handler has the last word and may raise or lower the result. It is asked when something is
  // protected; ppCheckAllText has it asked at unprotected positions as well.
  if ((HasProtect(ppCheckAllText) || result != 0) && OnCheckProtection) {
    result = OnCheckProtection(paragraph, index, forDeletion, result);
  }
  return result;
}

bool TWPRTFDataCursor::SelectionProtected() {
  if (!SelectionExists()) return false;
  const TWPPosition start = m_reversed ? m_selEnd : m_anchor;
  const TWPPosition end = m_reversed ? m_anchor : m_selEnd;
  for (TParagraph* p = start.Paragraph; p != nullptr; p = NextText(p)) {
    const int from = p == start.Paragraph ? start.Index : 0;
    const int to = p == end.Paragraph ? std::min(end.Index, p->CharCount()) : p->CharCount();
    // An empty paragraph has no characters for the loop below, so its position 0 is tested
    // instead. Otherwise a selection of protected empty paragraphs would pass as free.
    if (p->CharCount() == 0 && ProtectionAt(p, 0, true) != 0) return true;
    for (int i = from; i < to; ++i) {
      if (ProtectionAt(p, i, true) != 0) return true;
    }
    if (p == end.Paragraph) break;
  }
  return false;
}

uint32_t TWPRTFDataCursor::InsertPointAttrIndex() const {
  TParagraph* p = m_paragraph;
  if (p == nullptr) return 0;
  // An empty paragraph has no character to copy from. Its default attribute is used when it is not
  // 0, and otherwise the paragraph's own answer for input at position 0.
  if (p->CharCount() == 0) return p->DefaultCharAttr() != 0 ? p->DefaultCharAttr() : p->CharAttrIndexForInput(0);
  // Typed text continues the character before the cursor: at index 4 it takes the attributes of
  // character 3. At the paragraph start the first character serves instead.
  return p->CharAttr(m_index > 0 ? m_index - 1 : 0) & kCharAttrIndexMask;
}

uint32_t TWPRTFDataCursor::TypingAttrIndex() {
  const uint32_t index = InsertPointAttrIndex();
  TParagraph* p = m_paragraph;
  if (!HasProtect(ppDontUseAttrOfProtected) || p == nullptr || p->CharCount() == 0) return index;
  const int source = m_index > 0 ? m_index - 1 : 0;
  if (!(ProtectionAt(p, source, false) & kProtNoOverwrite)) return index;
  // New text looks like its protected neighbour but does not take its protection along.
  TWPRTFProps* props = m_document.Props();
  // The record is a copy. Changing the cached one would change every character that shares its
  // index, so the edited copy is looked up or added at the end and gives an index of its own.
  CharAttrRecord record = props->AttrCache().GetCharAttr(index);
  // The hidden bit is taken off only when hidden text counts as protected. Otherwise text typed
  // behind hidden text stays hidden.
  uint16_t bits = StyleBit(afsProtected);
  if (HasProtect(ppHidden)) bits |= StyleBit(afsHidden);
  for (int code : {static_cast<int>(WPAT_CharStyleON), static_cast<int>(WPAT_CharStyleMask)}) {
    if (!record.Has(code)) continue;
    const int value = record.Value(code) & ~bits;
    record.Set(code, value == 0 ? -1 : value);
  }
  return props->AttrCache().FindOrAddCharAttr(record);
}

bool TWPRTFDataCursor::AttributesProtected(TParagraph* paragraph, int index) {
  if (m_protectionOff > 0 || m_protect == 0 || HasProtect(ppDontProtectAttributes)) return false;
  // For the paragraph's own attributes any protection bit is enough, while for a character only
  // the overwrite bit counts. Text that merely refuses insertion can still be formatted.
  if (index < 0) return ProtectionAt(paragraph, -1, false) != 0;
  return (ProtectionAt(paragraph, index, false) & kProtNoOverwrite) != 0;
}

// ---------------------------------------------------------------- re-layout requests

int TWPRTFDataCursor::TopLevelPosition(TParagraph* top) {
  const uint64_t generation = TParagraph::TreeGeneration();
  // Counting siblings on each keystroke would get slower with the length of the document. The
  // value is kept until the tree generation changes or another top paragraph is asked for; typing
  // within one paragraph can then reuse it.
  if (generation != m_posGeneration || top != m_posParagraph) {
    m_posGeneration = generation;
    m_posParagraph = top;
    m_posValue = top->IndexInSiblings();
  }
  return m_posValue;
}

int TWPRTFDataCursor::TopLevelCount() {
  const uint64_t generation = TParagraph::TreeGeneration();
  if (generation != m_countGeneration) {
    m_countGeneration = generation;
    m_countValue = 0;
    if (TWPRTFDataBlock* block = ActiveBlock()) {
      for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextPar()) ++m_countValue;
    }
  }
  return m_countValue;
}

// Asks layout to redo either everything or a window of top-level paragraphs around the change.
// forceFull is for changes of structure, after which a window around one paragraph may not be
// enough.
void TWPRTFDataCursor::RequestWindowReformat(TParagraph* paragraph, bool forceFull) {
  if (paragraph == nullptr) return;
  TWPNotifyArgs args;
  args.Block = paragraph->Block();
  if (forceFull || m_options.FullReformatOnTyping) {
    m_document.Notify(wpnReformat, args);
    return;
  }
  TParagraph* top = paragraph;
  while (top->ParentPar() != nullptr) top = top->ParentPar();
  const int position = TopLevelPosition(top);
  const int count = TopLevelCount();
  args.Paragraph = paragraph;
  args.First = position - 1;
  if (paragraph->Table() != nullptr) {
    // A changed table reaches one paragraph further than plain text, position + 4 instead of
    // position + 3. When nothing follows the table, -1 leaves the window open to the end.
    args.Last = top->NextPar() != nullptr ? position + 1 + 3 : -1;
  } else {
    args.Last = position + 3;
  }
  // A window that covers nearly everything becomes a full request. With 6 top-level paragraphs and
  // position 1 the window is 0 to 4, and 4 >= 3 makes it full. With 20 and position 10 it is 9 to
  // 13 and stays a window.
  if (args.First <= 1 && (args.Last < 0 || args.Last >= count - 1 - 2)) {
    args.First = args.Last = 0;
    m_document.Notify(wpnReformat, args);
    return;
  }
  m_document.Notify(wpnReformatWindow, args);
}

void TWPRTFDataCursor::EnsureBlockHasParagraph() {
  TWPRTFDataBlock* block = ActiveBlock();
  // The paragraph is added before the positions are validated, so that a cursor whose paragraph
  // was removed has one to land on.
  if (block != nullptr && block->IsEmpty()) block->AppendParagraph();
  ValidatePositions();
}

// ---------------------------------------------------------------- typing

int TWPRTFDataCursor::TypeProtection() {
  TParagraph* p = m_paragraph;
  if (HasProtect(ppNoEditAfterProtection) && m_index >= p->CharCount() && p->CharCount() > 0) {
    int prot = ProtectionAt(p, p->CharCount() - 1, false);
    // Typing behind a protected last character counts as inserting into it. The overwrite bit is
    // extended by the insert bit, 17 becoming 21, because typeRun tests a different bit depending
    // on whether typing attributes are in use.
    if (prot & kProtNoOverwrite) prot |= kProtNoInsert;
    return prot;
  }
  return ProtectionAt(p, m_index, false);
}

bool TWPRTFDataCursor::TypeText(std::u16string_view text, bool reformat) {
  if (m_paragraph == nullptr || text.empty()) return false;
  TWPUndoGroup group(&m_document);
  // The cursor is recorded before anything moves it, so that undo has the position where typing
  // began.
  if (IWPUndoRecorder* recorder = UndoRecorderFor(ActiveBlock())) recorder->RecordUndo(m_paragraph, wpuCursor);
  bool changed = false;
  bool fullReformat = false;
  size_t runStart = 0;
  // The typing attributes hold for all of this text, across the breaks and deletions it contains.
  const bool usePending = m_usePendingAttr;
  const CharAttrRecord pending = PendingAttr();
  auto typeRun = [&](std::u16string_view run) {
    if (run.empty()) return;
    // The selection is deleted with the first run that has text. Text that starts with a control
    // character leaves it to that command, each of which handles a selection itself.
    if (SelectionExists(true)) changed |= DeleteSelection(false, true);
    m_usePendingAttr = usePending;
    PendingAttr() = pending;
    if (m_paragraph == nullptr || !IsTextPar(m_paragraph) || m_rowPosition) return;
    if (m_index >= m_paragraph->CharCount()) m_atLineEnd = true;
    const int protection = TypeProtection();
    TParagraph* p = m_paragraph;
    const bool wasEmpty = p->CharCount() == 0;
    // With typing attributes set the insert bit decides, without them the overwrite bit. In front
    // of a protected run, where ProtectionAt gives 17, text with its own attributes goes in and
    // text that would take its neighbour's is refused.
    if (m_usePendingAttr) {
      if (protection & kProtNoInsert) return;
      const uint32_t attr = m_document.Props()->AttrCache().FindOrAddCharAttr(PendingAttr());
      p->InsertTextAt(m_index, run, attr);
    } else {
      if (protection & kProtNoOverwrite) return;
      p->InsertTextAt(m_index, run, TypingAttrIndex());
    }
    // A line feed is not among the control characters handled below. It stays in the run, is
    // stored as a character of the paragraph and only forces a full reformat.
    if (std::find(run.begin(), run.end(), u'\n') != run.end()) fullReformat = true;
    // The index counts UTF-16 units, so a character outside the basic plane moves the cursor by
    // two.
    m_index += static_cast<int>(run.size());
    changed = true;
    if (reformat && (m_options.ReformatWholeParagraph || wasEmpty || p->NextPar() == nullptr)) p->Include(psMustReformat);
  };
  // The loop runs one step past the end so that the last run is typed as well. For "ab", return,
  // "c": at i = 2 "ab" is typed and Enter runs, then at i = 4 "c" is typed and the loop ends.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char16_t c = i < text.size() ? text[i] : 0;
    const bool control = i < text.size() && (c == 13 || c == 12 || c == 8 || c == 127);
    if (i < text.size() && !control) continue;
    typeRun(text.substr(runStart, i - runStart));
    runStart = i + 1;
    if (!control) break;
    switch (c) {
      case 13:
        changed |= Enter();
        break;
      case 12:
        changed |= PageBreak();
        break;
      case 8:
        changed |= Backspace();
        break;
      default:
        changed |= DeleteKey();
        break;
    }
    fullReformat = true;
  }
  if (changed && reformat) RequestWindowReformat(m_paragraph, fullReformat);
  return changed;
}

bool TWPRTFDataCursor::TypeText(std::string_view text, bool reformat, int codePage) {
  if (codePage >= 0) m_inputCodePage = codePage;
  if (m_inputCodePage > 0 && m_paragraph != nullptr) {
    // The typing attributes take the character set of the input code page; the default set is no value.
    const int charset = CodePageCharset(m_inputCodePage);
    int current = 0;
    const bool has = WritingAttr().GetValue(WPAT_CharCharset, current);
    // Character sets 0 and 1 are expressed by having no value, so one left from an earlier code
    // page is removed. Otherwise the value is written only when it differs from the current one.
    if (charset == 0 || charset == 1) {
      if (has) WritingAttr().DeleteValue(WPAT_CharCharset);
    } else if (!has || current != charset) {
      WritingAttr().SetValue(WPAT_CharCharset, charset);
    }
  }
  std::u16string wide;
  if (m_inputCodePage > 0 && m_inputCodePage != 1252 && m_codec != nullptr) {
    wide = m_codec->Decode(m_inputCodePage, text);
  }
  // Code page 1252 serves as the default page and also as the fallback when there is no codec or
  // the codec returns nothing.
  if (wide.empty()) wide = DecodeCodePage1252(text);
  return TypeText(wide, reformat);
}

// ---------------------------------------------------------------- deleting

bool TWPRTFDataCursor::MayRemoveParagraph(TParagraph& paragraph) {
  // Without a handler every removal is allowed. Callers ask before they change anything, so a
  // refusal leaves the document as it was.
  return !m_document.OnBeforeDeleteParagraph || m_document.OnBeforeDeleteParagraph(paragraph);
}

bool TWPRTFDataCursor::Backspace() {
  // One command is one undo step, however many actions it records.
  TWPUndoGroup group(&m_document);
  if (SelectionExists(true)) return DeleteSelection(false, true);
  if (m_paragraph == nullptr) return false;
  bool changed = false;
  // At the start of a paragraph its page break goes first. DeleteKey would stop after clearing
  // that flag on the following paragraph; with the flag already gone, the call below can go on to
  // join.
  if (m_index == 0 && m_paragraph->Has(psNewPage)) {
    RecordUndoFor(m_paragraph, wpuParStates);
    m_paragraph->Exclude(psNewPage);
    m_paragraph->Include(psMustReformat);
    changed = true;
  }
  // Backspace is a step to the left followed by Delete, so joins, object pairs and empty
  // paragraphs follow the same rules for both keys. The cursor has already moved when protection
  // then refuses the deletion.
  if (MoveLeft(1) && !(ProtectionAt(m_paragraph, m_index, true) & kProtNoDelete)) changed |= DeleteKey();
  return changed;
}

bool TWPRTFDataCursor::DeleteKey() {
  // One command is one undo step, however many actions it records.
  TWPUndoGroup group(&m_document);
  if (SelectionExists(true)) return DeleteSelection(false, true);
  TParagraph* p = m_paragraph;
  if (p == nullptr || !IsTextPar(p) || m_rowPosition) return false;
  bool changed = false;
  if (m_index >= p->CharCount() && (p->ParStates() & kWorkingBit3) != 0) {
    RecordUndoFor(p, wpuParStates);
    p->SetParStates(p->ParStates() & ~kWorkingBit3);
    return true;
  }
  if (m_index >= p->CharCount() && NextText(p) == nullptr) {
    // At the very end of the text a group band, or an empty paragraph inside one, goes.
    TParagraph* doomed = nullptr;
    if (IsGroupBand(p)) {
      doomed = p;
    } else if (p->CharCount() == 0 && !p->HasChildren() && IsGroupBand(p->ParentPar())) {
      doomed = p;
    }
    if (doomed != nullptr) {
      if ((ProtectionAt(doomed, m_index, true) & kProtNoDelete) || !MayRemoveParagraph(*doomed)) return false;
      // The place to go is found before the removal, while the paragraph is still linked to its
      // neighbours.
      TParagraph* previous = PrevText(doomed);
      RemoveParagraph(doomed);
      EnsureBlockHasParagraph();
      if (previous != nullptr) {
        GotoPosition(previous, previous->CharCount(), false, false);
      } else {
        GotoPosition(ActiveBlock()->FirstPar(), 0, false, false);
      }
      RequestWindowReformat(m_paragraph, true);
      return true;
    }
  }
  // An empty paragraph is removed instead of joined, and the cursor goes to the start of the next
  // text. Cells and paragraphs with children are left out, since removing them would change a
  // table or take their content along.
  if (p->CharCount() == 0 && !p->IsCell() && !p->HasChildren()) {
    if (IsBandPar(p)) {
      // A band keeps its place; a following paragraph of nothing but blanks goes instead.
      TParagraph* following = p->NextInDocument();
      if (following != nullptr && IsTextPar(following) && !following->IsCell() && !following->HasChildren() &&
          OnlyBlanks(*following)) {
        if ((ProtectionAt(following, 0, true) & kProtNoJoin) || !MayRemoveParagraph(*following)) return false;
        RemoveParagraph(following);
        GotoPosition(p, 0, false, false);
        RequestWindowReformat(p, true);
        return true;
      }
    }
    TParagraph* next = NextText(p);
    // Inside a cell the paragraph taking its place must be in the same cell.
    if (next == nullptr || (p->Cell() != nullptr && next->Cell() != p->Cell())) return false;
    // The next sibling takes over page and section breaks in preference to the next text
    // paragraph. If a table follows, the break lands on the table and not on a paragraph inside
    // its first cell.
    TParagraph* heir = p->NextPar() != nullptr ? p->NextPar() : next;
    if ((ProtectionAt(p, 0, true) & kProtNoJoin) || !MayRemoveParagraph(*p)) return false;
    // The states and the section number are read and passed on before the removal. Without this,
    // deleting an empty line would also delete the page or section break it carries.
    const uint64_t passOn = p->ParStates() & (ParStateBit(psNewPage) | ParStateBit(psNewSection));
    const int section = p->SectionID();
    if (passOn != 0) {
      RecordUndoFor(heir, wpuParChanged);
      heir->SetParStates(heir->ParStates() | passOn);
      if (passOn & ParStateBit(psNewSection)) heir->SetSectionID(section);
    }
    RemoveParagraph(p);
    GotoPosition(next, 0, false, false);
    EnsureBlockHasParagraph();
    RequestWindowReformat(m_paragraph, true);
    return true;
  }
  if (m_index >= p->CharCount()) {
    TParagraph* partner = JoinPartner(p);
    if (partner == nullptr || !IsTextPar(partner)) return false;
    // A page break between the two paragraphs takes one key press by itself; the join needs a
    // second one.
    if (partner->Has(psNewPage)) {
      RecordUndoFor(partner, wpuParStates);
      partner->Exclude(psNewPage);
      partner->Include(psMustReformat);
      return true;
    }
    int protection = ProtectionAt(partner, 0, true);
    // Joining would attach text to a protected last character. With this option the overwrite bit
    // of that character, or of the first one behind the break, is enough to refuse the join.
    if (HasProtect(ppNoEditAfterProtection) && p->CharCount() > 0) {
      protection |= ProtectionAt(p, p->CharCount() - 1, true);
      if (protection & kProtNoOverwrite) protection |= kProtNoJoin;
    }
    if (protection & kProtNoJoin) return false;
    if (m_options.JoinOnlySameStyle && partner->StyleID() != p->StyleID()) return false;
    // The index is kept from before the join so that the cursor stays at the seam between the two
    // texts.
    const int index = m_index;
    changed = p->JoinWithNext();
    if (changed) {
      GotoPosition(p, index, false, false);
      RequestWindowReformat(p, true);
    }
    return changed;
  }
  if (ProtectionAt(p, m_index, true) & kProtNoDelete) return false;
  changed = DeleteCharWithPartner(p, m_index);
  if (changed) RequestWindowReformat(p, false);
  return changed;
}

bool TWPRTFDataCursor::DeleteCharWithPartner(TParagraph* p, int index) {
  TWPTextObj* object = p->ObjectAt(index);
  if (object == nullptr) return p->DeleteCharAt(index);
  // The tests that can refuse come before the first deletion, so a pair is never left with one
  // half.
  if (object->Embedded() != nullptr && !m_options.ObjectDeletion) return false;
  if (m_document.OnBeforeDeleteObject && !m_document.OnBeforeDeleteObject(*object)) return false;
  TParagraph* partnerParagraph = nullptr;
  int partnerPosition = -1;
  TWPTextObj* partner = object->Partner(&partnerParagraph, &partnerPosition);
  if (partner == nullptr || partnerParagraph == nullptr || partnerPosition < 0) return p->DeleteCharAt(index);
  if (partnerParagraph == p && partnerPosition < index) {
    // The partner stands before: deleting it first moves this character one to the left.
    // The cursor index follows the deletion in front of it (saved positions do the same).
    p->DeleteCharAt(partnerPosition);
    p->DeleteCharAt(index - 1);
    return true;
  }
  p->DeleteCharAt(index);
  // The opposite order: object at 2 and partner at 5. Deleting the object moves the partner to 4.
  // A partner in another paragraph keeps its index.
  if (partnerParagraph == p && partnerPosition > index) --partnerPosition;
  partnerParagraph->DeleteCharAt(partnerPosition);
  return true;
}

bool TWPRTFDataCursor::DeleteRange(TWPPosition start, TWPPosition end) {
  if (start.Paragraph == end.Paragraph) {
    const int from = std::min(start.Index, start.Paragraph->CharCount());
    return start.Paragraph->DeleteChars(from, end.Index - from);
  }
  // Ends in different cells of one table: a table covered whole goes, otherwise only its text.
  TParagraph* common = start.Paragraph->Table();
  // Starts from the innermost table around the start and climbs until one also holds the end. For
  // ends in two cells of a nested table this is the nested table, so the outer one is left alone.
  while (common != nullptr && !InSubtree(common, end.Paragraph)) {
    common = common->ParentPar() != nullptr ? common->ParentPar()->Table() : nullptr;
  }
  if (common != nullptr && CellUnder(common, start.Paragraph) != CellUnder(common, end.Paragraph)) {
    // The range must reach from the first position of the first cell to the end of the last cell
    // for the table to go. One character less at either side and only the text is cleared.
    if (start.Index == 0 && start.Paragraph == common->FirstCell() && EndsTable(common, end)) {
      TParagraph* after = FollowingParagraph(common);
      StructuralDelete({common, 0, TEndMode::Before}, {after, 0, TEndMode::At});
      GotoPosition(after, 0, false, false);
    } else {
      ClearTableText(common, start.Paragraph, start.Index, end.Paragraph, end.Index);
      GotoPosition(start.Paragraph, start.Index, false, false);
    }
    return true;
  }
  // From here on a table matters only if it holds just one of the two ends. Tables lying
  // completely between them are removed by StructuralDelete like any other subtree.
  TParagraph* tableStart = OutermostTableWithout(start.Paragraph, end.Paragraph);
  TParagraph* tableEnd = OutermostTableWithout(end.Paragraph, start.Paragraph);
  const bool startWhole = tableStart == nullptr ||
                          (start.Index == 0 && start.Paragraph == tableStart->FirstCell());
  const bool endWhole = tableEnd == nullptr || EndsTable(tableEnd, end);
  if (startWhole && endWhole) {
    TRangeEnd a{start.Paragraph, start.Index, TEndMode::At};
    // A start table covered from its first position goes as a whole, so removal begins before it.
    // For a covered end table the range is extended to the paragraph behind it, which makes the
    // table part of what lies between.
    if (tableStart != nullptr) a = {tableStart, 0, TEndMode::Before};
    TRangeEnd b{end.Paragraph, end.Index, TEndMode::At};
    if (tableEnd != nullptr) b = {FollowingParagraph(tableEnd), 0, TEndMode::At};
    StructuralDelete(a, b);
    // When the start table has gone, its paragraph is no place for the cursor, and the start of
    // the end paragraph is used. Otherwise the start position still exists.
    if (a.Mode == TEndMode::Before) {
      GotoPosition(b.Paragraph, 0, false, false);
    } else {
      GotoPosition(a.Paragraph, a.Index, false, false);
    }
    return true;
  }
  // The table parts lose only text; what lies between them is removed whole.
  TRangeEnd a{start.Paragraph, start.Index, TEndMode::At};
  TRangeEnd b{end.Paragraph, end.Index, TEndMode::At};
  if (tableStart != nullptr) {
    // Example: a start in the second row and an end in a paragraph below the table. The cells lose
    // their text from the start on, the paragraphs between go, and the end paragraph loses its
    // head but is not joined to the table.
    ClearTableText(tableStart, start.Paragraph, start.Index, nullptr, 0);
    a = {tableStart, 0, TEndMode::After};
  }
  if (tableEnd != nullptr) {
    ClearTableText(tableEnd, nullptr, 0, end.Paragraph, end.Index);
    b = {tableEnd, 0, TEndMode::Before};
  }
  StructuralDelete(a, b);
  GotoPosition(start.Paragraph, std::min(start.Index, start.Paragraph->CharCount()), false, false);
  return true;
}

bool TWPRTFDataCursor::DeleteSelection(bool ignoreProtection, bool cursorToStart) {
  // One command is one undo step, however many actions it records.
  TWPUndoGroup group(&m_document);
  // Tells callers through ProtectionStopped whether a false result came from protection or from
  // having nothing to delete, so it is reset at each start.
  m_protectionStopped = false;
  if (!SelectionExists() && m_cellCount == 0) {
    // This notification is sent on every way out, also when nothing was deleted, so listeners can
    // rely on it to close the command.
    m_document.Notify(wpnAfterDeleteSelection);
    return false;
  }
  bool changed = false;
  if (m_cellCount > 0) {
    changed = DeleteCellSelection(ignoreProtection);
  } else {
    TWPPosition start = m_reversed ? m_selEnd : m_anchor;
    TWPPosition end = m_reversed ? m_anchor : m_selEnd;
    // An end behind the paragraph mark stands for the start of the next paragraph.
    if (end.Index > end.Paragraph->CharCount()) {
      if (TParagraph* next = NextText(end.Paragraph)) {
        end = {next, 0};
      } else {
        end.Index = end.Paragraph->CharCount();
      }
    }
    start.Index = std::min(start.Index, start.Paragraph->CharCount());
    bool refused = false;
    // Without this option protected characters in a selection are deleted with the rest. With it
    // one protected character refuses the whole deletion; nothing is deleted in part.
    if (!ignoreProtection && HasProtect(ppProtectSelectedTextToo)) {
      for (TParagraph* p = start.Paragraph; p != nullptr && !refused; p = NextText(p)) {
        const int from = p == start.Paragraph ? start.Index : 0;
        const int to = p == end.Paragraph ? end.Index : p->CharCount();
        for (int i = from; i < to && !refused; ++i) {
          refused = (ProtectionAt(p, i, true) & (kProtNoOverwrite | kProtNoJoin | kProtNoDelete)) != 0;
        }
        if (p == end.Paragraph) break;
      }
    }
    if (refused) {
      m_protectionStopped = true;
    } else if (!(start == end)) {
      TWPRTFDataBlock* block = start.Paragraph->Block();
      // The selection ends before the text goes. The range lives on in the local start and end,
      // which the code below uses.
      HideSelection();
      if (cursorToStart) GotoPosition(start.Paragraph, start.Index, false, false);
      // A selection of one character takes the same way as the Delete key, so that an object of a
      // pair takes its partner along and the handlers for objects are asked.
      if (start.Paragraph == end.Paragraph && end.Index - start.Index == 1) {
        changed = DeleteCharWithPartner(start.Paragraph, start.Index);
        GotoPosition(start.Paragraph, std::min(start.Index, start.Paragraph->CharCount()), false, false);
      } else if (start.Paragraph == end.Paragraph) {
        changed = start.Paragraph->DeleteChars(start.Index, end.Index - start.Index);
        GotoPosition(start.Paragraph, start.Index, false, false);
      } else {
        // The first and last text paragraphs may lie inside a table or a band, so the search goes
        // in document order through all levels and not just along the top one.
        TParagraph* first = block->FirstPar();
        while (first != nullptr && !IsTextPar(first)) first = first->NextInDocument();
        TParagraph* last = block->LastPar()->LastDescendant();
        while (last != nullptr && !IsTextPar(last)) last = last->PrevInDocument();
        if (start.Paragraph == first && start.Index == 0 && end.Paragraph == last && end.Index >= last->CharCount()) {
          // Everything goes: the block is recorded whole.
          if (TWPUndoManagerLink* link = dynamic_cast<TWPUndoManagerLink*>(UndoRecorderFor(block))) {
            link->SaveBlockState();
          }
          // The block has been saved whole, so the single removals during clearing must not be
          // recorded on top of it.
          TWPUndoSuspender suspend(&m_document);
          m_document.ClearBlock(block, false);
          // The old paragraph is gone with the block. The pointer is dropped before
          // ValidatePositions can look at it.
          m_paragraph = nullptr;
          ValidatePositions();
          GotoPosition(block->FirstPar(), 0, false, false);
          changed = true;
        } else if (IsPlainRange(start.Paragraph, end.Paragraph)) {
          // Only the paragraphs the range touches are recorded, each as it changes or goes.
          changed = DeleteRange(start, end);
        } else {
          // Ranges through tables change structure: the stretch of the block they reach is recorded.
          TWPRunUndo run(start.Paragraph, end.Paragraph);
          changed = DeleteRange(start, end);
          // Runs before Finish so that a paragraph added to an empty block still falls within the
          // recorded stretch.
          EnsureBlockHasParagraph();
          run.Finish();
        }
      }
      EnsureBlockHasParagraph();
    }
  }
  if (changed) {
    m_document.Notify(wpnReformat);
    m_document.Notify(wpnRepaint);
  }
  m_document.Notify(wpnAfterDeleteSelection);
  return changed;
}

bool TWPRTFDataCursor::DeleteCellSelection(bool ignoreProtection) {
  TParagraph* table = (m_reversed ? m_selEnd : m_anchor).Paragraph;
  table = table != nullptr ? table->Table() : nullptr;
  if (table == nullptr) {
    HideSelection();
    return false;
  }
  const bool guard = !ignoreProtection && m_protectionOff == 0 && HasProtect(ppProtectSelectedTextToo);
  if (guard) {
    for (TParagraph* row = table->ChildPar(); row != nullptr; row = row->NextPar()) {
      // Rows are asked with index -1, which tests paragraph protection of the row or its table. A
      // single protected row anywhere in the table stops the command, whether or not it has
      // selected cells.
      if (row->IsRow() && ProtectionAt(row, -1, true) != 0) {
        m_protectionStopped = true;
        return false;
      }
    }
  }
  TWPRunUndo run(table, table);
  bool all = true;
  for (TParagraph* row = table->ChildPar(); row != nullptr; row = row->NextPar()) {
    for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
      if (!cell->Has(psFullySelected)) all = false;
    }
  }
  std::vector<TParagraph*> rows;
  std::vector<TParagraph*> cells;
  for (TParagraph* row = table->ChildPar(); row != nullptr; row = row->NextPar()) {
    // A row without cells never counts as whole and is kept. Example: the second row and one cell
    // of the third are selected. The second row is removed, the single cell is only emptied, and
    // the third row keeps its number of cells.
    bool whole = row->ChildPar() != nullptr;
    for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
      if (cell->Has(psFullySelected)) {
        cells.push_back(cell);
      } else {
        whole = false;
      }
    }
    if (whole) rows.push_back(row);
  }
  // The marks have been read into the two lists by now, so the selection can end before rows
  // disappear.
  HideSelection();
  if (all) {
    // The cursor goes to the end of the text before the table, or else to the first text behind
    // it. Both are looked up while the table is still in place.
    TParagraph* target = PrevText(table);
    int index = target != nullptr ? target->CharCount() : 0;
    if (target == nullptr) {
      target = NextText(table->LastDescendant());
      while (target != nullptr && InSubtree(table, target)) target = NextText(target);
      index = 0;
    }
    RemoveParagraph(table);
    EnsureBlockHasParagraph();
    if (target != nullptr) GotoPosition(target, index, false, false);
    return true;
  }
  // Cells of rows that go are not emptied separately.
  cells.erase(std::remove_if(cells.begin(), cells.end(),
                             [&](TParagraph* cell) {
                               return std::find(rows.begin(), rows.end(), cell->ParentPar()) != rows.end();
                             }),
              cells.end());
  for (TParagraph* row : rows) {
    // The cursor leaves a row before it is removed, to the next row or, from the last one, to the
    // row before.
    if (InSubtree(row, m_paragraph)) {
      TParagraph* other = row->NextPar() != nullptr ? row->NextPar() : row->PrevPar();
      if (other != nullptr) GotoPosition(other->FirstCell() ? other->FirstCell() : other, 0, false, false);
    }
    RemoveParagraph(row);
  }
  TParagraph* firstEmptied = nullptr;
  for (TParagraph* cell : cells) {
    // A protected cell is passed over while the others are still emptied, unlike a protected row,
    // which stopped the command earlier.
    if (guard && (ProtectionAt(cell, 0, true) & kProtNoJoin)) continue;
    if (cell->HasChildren()) cell->InsertFirstChild(nullptr);
    cell->DeleteChars(0, cell->CharCount());
    if (firstEmptied == nullptr) firstEmptied = cell;
  }
  for (TParagraph* p = table; p != nullptr && InSubtree(table, p); p = p->NextInDocument()) {
    p->Exclude(psSelected);
    p->Exclude(psFullySelected);
  }
  EnsureBlockHasParagraph();
  if (firstEmptied != nullptr) GotoPosition(firstEmptied, 0, false, false);
  return true;
}

// ---------------------------------------------------------------- paragraph breaks

bool TWPRTFDataCursor::EnterOrPageBreak(bool pageBreak) {
  // One command is one undo step, however many actions it records.
  TWPUndoGroup group(&m_document);
  TParagraph* p = m_paragraph;
  if (p == nullptr) return false;
  bool changed = false;
  // Enter in an empty list item takes it out of the list. The command then carries on with the
  // break below.
  if (p->CharCount() == 0 && p->HasAttr(WPAT_NumberStyle)) {
    RecordUndoFor(p, wpuParAttrs);
    p->DeleteAttr(WPAT_NumberStyle);
    p->DeleteAttr(WPAT_NumberLevel);
    int left = 0;
    if (p->HasAttr(WPAT_IndentLeft, left)) {
      const int first = p->GetAttr(WPAT_IndentFirst, 0);
      // The hanging number's indent is folded into the left one so that the text starts where the
      // first line stood: left 720 and first -360 give left 360. When both values are equal they
      // are simply removed.
      if (first == left) {
        p->DeleteAttr(WPAT_IndentLeft);
        p->DeleteAttr(WPAT_IndentFirst);
      } else {
        p->SetAttr(WPAT_IndentLeft, left + first);
        p->DeleteAttr(WPAT_IndentFirst);
      }
    }
    changed = true;
  }
  if (SelectionExists(true)) changed |= DeleteSelection(false, true);
  // Read again because deleting the selection may have removed the paragraph or moved the cursor.
  p = m_paragraph;
  if (p == nullptr) return changed;
  int protection = 0;
  const bool atEnd = m_index >= p->CharCount();
  if (HasProtect(ppNoEditAfterProtection) && atEnd && p->CharCount() > 0) {
    protection = ProtectionAt(p, p->CharCount() - 1, false);
    if (protection & kProtNoOverwrite) protection |= kProtNoParBreak;
  } else if (HasProtect(ppInsertBetweenProtectedPar) && atEnd) {
    protection = 0;
  } else {
    protection = ProtectionAt(p, m_index, false);
  }
  if (protection & kProtNoParBreak) return changed;

  TParagraph* created = nullptr;
  TParagraph* cell = p->Cell();
  TParagraph* table = cell != nullptr ? cell->Table() : nullptr;
  if (m_rowPosition && p->IsRow() && m_options.BreakTableOnReturnInRow && p->NextPar() != nullptr) {
    // The rows after this one move into a new table right after this table.
    TParagraph* table = p->ParentPar();
    if (TWPUndoManagerLink* link = dynamic_cast<TWPUndoManagerLink*>(UndoRecorderFor(table->Block()))) {
      link->SaveBlockState();
    }
    // The block state saved above covers the whole rebuilding of the two tables, so the steps
    // record nothing themselves.
    TWPUndoSuspender suspend(&m_document);
    TParagraph* newTable = TParagraph::CreateParagraph(table->Props(), table->Block());
    newTable->SetParagraphType(wpPtTable);
    newTable->AssignAttrRange(*table, 1, 255);
    TParagraph* rest = p->NextPar();
    rest->DetachRest();
    newTable->InsertFirstChild(rest);
    table->InsertAfter(newTable);
    if (pageBreak) newTable->Include(psNewPage);
    m_rowPosition = false;
    GotoPosition(newTable->FirstCell(), 0, false, false);
    RequestWindowReformat(m_paragraph, true);
    return true;
  }
  // Also reached with the option on when this is the last row and nothing could move into a new
  // table. A new row is then made from this one, and the row position ends because the cursor
  // enters a cell.
  if (m_rowPosition && p->IsRow()) {
    created = p->DuplicateParagraph(false, false);
    if (pageBreak) created->Include(psNewPage);
    m_rowPosition = false;
    GotoPosition(created->FirstCell() ? created->FirstCell() : created, 0, false, false);
    m_atLineEnd = true;
    RequestWindowReformat(m_paragraph, true);
    return true;
  }
  if (IsGroupBand(p)) {
    // A group band gets its new line as first child, or in front of it when the band opens the block.
    created = TParagraph::CreateParagraph(p->Props(), p->Block());
    if (p->ParentPar() == nullptr && p->PrevPar() == nullptr) {
      p->InsertBefore(created);
    } else {
      p->InsertFirstChild(created);
    }
    if (IWPUndoRecorder* recorder = UndoRecorderFor(p->Block())) recorder->ParagraphInserted(*created);
    if (pageBreak) created->Include(psNewPage);
    GotoPosition(created, 0, false, false);
    m_atLineEnd = true;
    RequestWindowReformat(created, true);
    return true;
  }
  // Without this case nothing could be typed in front of a table that opens the text or follows
  // another table. Enter at the first position of the first cell makes a paragraph there and
  // leaves the cell as it is.
  if (!m_options.NoEditOutsideTable && table != nullptr && m_index == 0 && p == table->FirstCell() &&
      BlocksTableEdge(table->PrevPar())) {
    created = TParagraph::CreateParagraph(table->Props(), table->Block());
    table->InsertBefore(created);
    if (IWPUndoRecorder* recorder = UndoRecorderFor(table->Block())) recorder->ParagraphInserted(*created);
    GotoPosition(created, 0, false, false);
    RequestWindowReformat(created, true);
    return true;
  }
  // The same at the other end. The cursor must be at the end of the last paragraph of the table,
  // counting nested content, and there must be no room behind it.
  if (!m_options.NoEditOutsideTable && table != nullptr && atEnd && table->LastDescendant() == p &&
      BlocksTableEdge(table->NextPar())) {
    created = TParagraph::CreateParagraph(table->Props(), table->Block());
    table->InsertAfter(created);
    if (IWPUndoRecorder* recorder = UndoRecorderFor(table->Block())) recorder->ParagraphInserted(*created);
    GotoPosition(created, 0, false, false);
    RequestWindowReformat(created, true);
    return true;
  }
  // A page cannot break in the middle of a cell's text here, so the mark goes to the row and the
  // paragraph is not split.
  if (pageBreak && table != nullptr) {
    TParagraph* row = p->Row();
    RecordUndoFor(row, wpuParStates);
    row->Include(psNewPage);
    RequestWindowReformat(p, true);
    return true;
  }
  created = p->SplitParagraph(m_index);
  if (created == nullptr) return changed;
  if (pageBreak) {
    RecordUndoFor(created, wpuParStates);
    created->Include(psNewPage);
  }
  GotoPosition(created, 0, false, false);
  m_atLineEnd = true;
  RequestWindowReformat(created, true);
  return true;
}

// ---------------------------------------------------------------- formatting commands

bool TWPRTFDataCursor::ApplyCommands(const std::vector<TWPAttrCommand>& commands, bool wholeParagraphs) {
  if (commands.empty() || m_paragraph == nullptr) return false;
  TWPRTFProps* props = m_document.Props();
  bool hasChar = false;
  bool hasPar = false;
  // The choice yields one of the two flags and sets it, so a mixed list ends up with both. They
  // decide below which records are made for undo.
  for (const TWPAttrCommand& c : commands) (IsCharCommand(c.Op) ? hasChar : hasPar) = true;

  // Remembers the last conversion. Neighbouring characters mostly share an attribute index, so 500
  // characters of one look need one conversion and one cache lookup. The start value ~0u stands
  // for no index yet.
  uint32_t lastIn = ~0u;
  uint32_t lastOut = 0;
  const TWPTextStyle* style = nullptr;
  auto convert = [&](uint32_t index) {
    if (index == lastIn) return lastOut;
    CharAttrRecord record = props->AttrCache().GetCharAttr(index);
    for (const TWPAttrCommand& c : commands) ApplyCharCommand(record, c, style);
    lastIn = index;
    lastOut = props->AttrCache().FindOrAddCharAttr(record);
    return lastOut;
  };
  // Protected text keeps its formatting unless attributes are exempt from protection.
  const bool guarded = m_protectionOff == 0 && m_protect != 0 && !HasProtect(ppDontProtectAttributes);
  auto apply = [&](TParagraph* p, int from, int to) {
    if (guarded && AttributesProtected(p, -1)) return;
    if (hasPar) {
      RecordUndoFor(p, wpuParAttrs);
      for (const TWPAttrCommand& c : commands) {
        if (!IsCharCommand(c.Op)) ApplyParCommand(*p, c, this);
      }
    }
    if (hasChar && props != nullptr) {
      // The reset-to-style command depends on the paragraph's style, so the remembered result cannot cross.
      const TWPTextStyle* paragraphStyle = ParagraphStyleOf(*p);
      if (paragraphStyle != style) lastIn = ~0u;
      // Must be set before convert runs, which reads this variable by reference.
      style = paragraphStyle;
      if (to > from) RecordUndoFor(p, wpuParChanged);
      for (int i = from; i < to; ++i) {
        if (guarded && AttributesProtected(p, i)) continue;
        p->SetCharAttrIndex(i, convert(p->CharAttr(i) & kCharAttrIndexMask));
      }
      // When the whole paragraph is covered its default attribute changes too, so text typed after
      // it has been emptied keeps the new look. An empty paragraph gets its undo record here,
      // because the one above is made only for a range with characters.
      if (from == 0 && to >= p->CharCount()) {
        if (p->CharCount() == 0) RecordUndoFor(p, wpuParChanged);
        p->SetDefaultCharAttr(convert(p->DefaultCharAttr()));
      }
    }
    p->Include(psMustReformat);
  };

  if (m_cellCount > 0) {
    TParagraph* table = m_anchor.Paragraph != nullptr ? m_anchor.Paragraph->Table() : nullptr;
    for (TParagraph* p = table; p != nullptr && InSubtree(table, p); p = p->NextInDocument()) {
      TParagraph* cell = p->Cell();
      // Each paragraph is judged by its own nearest cell, so several paragraphs in a marked cell
      // are all formatted.
      if (IsTextPar(p) && cell != nullptr && cell->Has(psFullySelected)) apply(p, 0, p->CharCount());
    }
  } else if (SelectionExists()) {
    const TWPPosition start = m_reversed ? m_selEnd : m_anchor;
    const TWPPosition end = m_reversed ? m_anchor : m_selEnd;
    for (TParagraph* p = start.Paragraph; p != nullptr; p = NextText(p)) {
      int from = p == start.Paragraph ? std::min(start.Index, p->CharCount()) : 0;
      int to = p == end.Paragraph ? std::min(end.Index, p->CharCount()) : p->CharCount();
      if (wholeParagraphs) {
        from = 0;
        to = p->CharCount();
      }
      apply(p, from, to);
      if (p == end.Paragraph) break;
    }
  } else {
    // Without a selection, paragraph commands reach the cursor's paragraph, but a character
    // command gets the range 0 to 0. In a paragraph of 10 characters it changes no text; in an
    // empty one 0 covers everything and the default attribute changes.
    apply(m_paragraph, 0, wholeParagraphs || !hasChar ? m_paragraph->CharCount() : 0);
  }
  m_document.Notify(wpnReformat);
  return true;
}

}  // namespace zant
