// Paragraph editing primitives: inserting and deleting text, splitting and joining, copying and moving.
#include <algorithm>
#include <cstring>

#include "WPAttrCodes.h"
#include "WPEditRecorder.h"
#include "WPParagraph.h"
#include "WPRTFProps.h"
#include "WPStyleSheet.h"
#include "WPTextObj.h"

namespace zant {

namespace {

// Added to the needed size when a text buffer is reallocated, so the next few inserted characters
// fit without another reallocation.
constexpr int kSpareChars = 6;
// Upper end of the attribute codes SplitParagraph copies when the new paragraph also takes the
// border settings; with kLastParagraphAttr, codes 60 to 94 are left out of that range copy.
constexpr int kLastBorderAttr = 94;
constexpr int kLastParagraphAttr = 59;

bool IsBandType(TWPParagraphType type) {
  return type == wpPtGroup || type == wpPtHeader || type == wpPtData || type == wpPtFooter;
}

// An edit at index can change the words on both sides of it, so the spelling results of the
// neighbouring characters no longer hold. Positions outside the text are skipped: with index 0 and
// count 5, characters 0 and 1 are cleared.
void ClearSpellMarks(uint32_t* attrs, int count, int index) {
  for (int i = index - 1; i <= index + 1; ++i) {
    if (i >= 0 && i < count) attrs[i] &= ~kCharSpellMarks;
  }
}

}  // namespace

// Yields null without a block, and also when the block's recorder does not implement the undo
// interface, so callers need a single null test.
IWPUndoRecorder* UndoRecorderFor(const TWPRTFDataBlock* block) {
  if (block == nullptr) return nullptr;
  return dynamic_cast<IWPUndoRecorder*>(block->Recorder());
}

// Asks the document instead of the block. SplitParagraph uses this to reach a recorder when the
// paragraph's own block has none.
IWPUndoRecorder* UndoRecorderOf(const TWPRTFDataCollection* document) {
  if (document == nullptr) return nullptr;
  return dynamic_cast<IWPUndoRecorder*>(document->EditRecorder());
}

// Has to run before the change, because the recorder must see the old state. Without a paragraph,
// block or undo recorder it does nothing.
void RecordUndoFor(TParagraph* paragraph, int kind) {
  if (paragraph == nullptr) return;
  if (IWPUndoRecorder* recorder = UndoRecorderFor(paragraph->Block())) recorder->RecordUndo(paragraph, kind);
}

// The recorder is told while the paragraph is still linked and alive; after Destroy its place in
// the tree could not be read. An unlinked paragraph is destroyed without a record. The pointer is
// invalid on return.
void RemoveParagraph(TParagraph* paragraph) {
  if (paragraph == nullptr) return;
  if (paragraph->IsLinked()) {
    if (IWPEditRecorder* recorder = paragraph->Block() ? paragraph->Block()->Recorder() : nullptr) {
      recorder->ParagraphRemoved(*paragraph);
    }
    if (TParagraph* parent = paragraph->ParentPar()) parent->Include(psMustReformat);
  }
  TParagraph::Destroy(paragraph);
}

// ---------------------------------------------------------------- text

int TParagraph::InsertTextAt(int index, std::u16string_view text, uint32_t attrValue) {
  // Out-of-range positions are pulled to the nearest end, so a large index appends. Empty text
  // returns here before anything is recorded or marked modified.
  index = std::clamp(index, 0, CharCount());
  if (text.empty()) return index;
  RecordChanged();
  const int length = static_cast<int>(text.size());
  // One slot beyond the text is kept. Growth takes the larger of the exact need plus spare room
  // and one and a half times the capacity: with capacity 40, 38 characters and 5 to insert, 44 are
  // needed and max(50, 60) gives 60.
  if (Capacity() < CharCount() + length + 1) {
    Reallocate(std::max(CharCount() + length + kSpareChars + 1, Capacity() + Capacity() / 2));
  }
  // Done before the tail moves, while index still names the characters that were neighbours of the
  // insertion point.
  ClearSpellMarks(AttrsData(), CharCount(), index);
  // Characters, attributes and object references are parallel arrays and must shift by the same
  // distance. The ranges can overlap, hence memmove. Inserting two characters at 2 into a text of
  // 4 moves a tail of 2 from position 2 to 4.
  const size_t tail = static_cast<size_t>(CharCount() - index);
  std::memmove(ItemsData() + index + length, ItemsData() + index, tail * sizeof(char16_t));
  std::memmove(AttrsData() + index + length, AttrsData() + index, tail * sizeof(uint32_t));
  std::memcpy(ItemsData() + index, text.data(), text.size() * sizeof(char16_t));
  std::fill_n(AttrsData() + index, length, attrValue);
  // Reference 0 means no object. Without the fill, the inserted characters would keep the
  // references of the characters that stood there before.
  if (RefsData()) {
    std::memmove(RefsData() + index + length, RefsData() + index, tail * sizeof(uint16_t));
    std::fill_n(RefsData() + index, length, uint16_t{0});
  }
  SetCharCount(CharCount() + length);
  if (Has(psHasMarkers)) {
    if (TWPRTFDataCollection* document = Document()) document->CharsInserted(*this, index, length);
  }
  Include(psMustReformat);
  Include(psModified);
  // The position just behind the new text, so a caller can pass it on as the next insertion point.
  return index + length;
}

// Masks off the per-character marks in bits 24 to 31; InsertTextAt stores its attribute value
// exactly as given.
int TParagraph::InsertTextWithIndex(int index, std::u16string_view text, uint32_t attrIndex) {
  return InsertTextAt(index, text, attrIndex & kCharAttrIndexMask);
}

// Without shared properties there is no attribute cache to search, and index 0 is used.
int TParagraph::InsertTextWithAttrs(int index, std::u16string_view text, const CharAttrRecord& record) {
  const uint32_t attrIndex = Props() ? Props()->AttrCache().FindOrAddCharAttr(record) : 0;
  return InsertTextAt(index, text, attrIndex);
}

bool TParagraph::DeleteCharAt(int index) {
  if (index < 0 || index >= CharCount()) return false;
  return DeleteChars(index, 1);
}

bool TParagraph::DeleteChars(int start, int count) {
  TWPTextObj::ObjectOrderChanged();
  // A range that begins before the text loses the part in front: start -2 with count 5 becomes
  // start 0 with count 3. The far end is cut below, after the test for an empty range.
  if (start < 0) {
    count += start;
    start = 0;
  }
  if (start >= CharCount() || count <= 0) return false;
  count = std::min(count, CharCount() - start);
  RecordChanged();
  const size_t tail = static_cast<size_t>(CharCount() - start - count);
  std::memmove(ItemsData() + start, ItemsData() + start + count, tail * sizeof(char16_t));
  std::memmove(AttrsData() + start, AttrsData() + start + count, tail * sizeof(uint32_t));
  // The references must be collected before the tail is moved over them.
  std::vector<uint16_t> gone;
  if (RefsData()) {
    for (int i = start; i < start + count; ++i) {
      if (RefsData()[i] != 0) gone.push_back(RefsData()[i]);
    }
    std::memmove(RefsData() + start, RefsData() + start + count, tail * sizeof(uint16_t));
    // Clears the slots that fall free at the end: deleting 3 of 10 characters zeroes slots 7 to 9.
    std::fill_n(RefsData() + CharCount() - count, count, uint16_t{0});
  }
  SetCharCount(CharCount() - (count));
  // Objects no character refers to any more are freed.
  for (uint16_t k : gone) {
    // The count is already reduced, so the search covers just the surviving characters; an object
    // still referenced by one of them stays.
    if (std::find(RefsData(), RefsData() + CharCount(), k) != RefsData() + CharCount()) continue;
    // References count from 1, so k names slot k - 1. If several deleted characters shared one
    // object, k occurs repeatedly in the list, and later passes find the slot empty and stop here.
    if (k > ObjectListMut().size() || !ObjectListMut()[k - 1u]) continue;
    std::unique_ptr<TWPTextObj> object = std::move(ObjectListMut()[k - 1u]);
    object->m_paragraph = nullptr;
    ObjectSlotEmptied(k);
  }
  // After the deletion, start is the seam where two formerly separate characters meet.
  ClearSpellMarks(AttrsData(), CharCount(), start);
  if (TWPRTFDataCollection* document = Document()) document->CharsDeleted(*this, start, count);
  Include(psMustReformat);
  Include(psModified);
  return true;
}

// ---------------------------------------------------------------- split and join

TParagraph* TParagraph::SplitParagraph(int index, bool forceUndo) {
  // Text before index stays here and the rest goes to a new paragraph, which becomes the first
  // child of a cell or of a paragraph with children, and the next sibling otherwise. Tables and
  // rows are refused with null.
  TWPTextObj::ObjectOrderChanged();
  if (IsTable() || IsRow()) return nullptr;
  index = std::clamp(index, 0, CharCount());
  // A split gets a snapshot of its own: merged into an older one, undoing the split alone would
  // bring back the moved text twice.
  if (IWPUndoRecorder* recorder = UndoRecorderFor(Block())) {
    recorder->UndoBreak();
    recorder->RecordUndo(this, wpuParChanged);
  } else if (forceUndo) {
    // forceUndo matters only when the block has no undo recorder of its own; the document's
    // recorder then takes the snapshot.
    if (IWPUndoRecorder* any = UndoRecorderOf(Document())) any->RecordUndo(this, wpuParChanged);
  }
  // The snapshot above already covers this paragraph, so the single steps below must not add
  // records of their own.
  TWPUndoSuspender suspend(Document());

  TParagraph* created = CreateParagraph(Props(), Block());
  Include(psMustReformat);
  created->Include(psMustReformat);
  if (Has(psRightToLeft)) created->Include(psRightToLeft);
  const bool insideText = index > 0 && index < CharCount();

  // A container's own text precedes its children, so the moved text must become the first child to
  // keep the reading order. The paragraph type is not copied in this branch.
  if (IsCell() || HasChildren()) {
    created->AssignAttrRange(*this, 1, kLastBorderAttr);
    created->CopyTabsFrom(*this);
    created->SetSplitTag(SplitTag());
    created->SetDisplayAttrSlots(DisplayAttrSlots());
    InsertFirstChild(created);
  } else {
    int lastCode = kLastParagraphAttr;
    if (IsBandType(m_type)) {
      lastCode = WPAT_LastCharAttr;
    } else {
      // Borders are passed on for a split inside the text, or when the next paragraph has equal
      // border flags, so the new one sits between matching neighbours. If this paragraph has flags
      // and the next has none, a split at the end uses the shorter range.
      int flags = 0;
      const bool hasFlags = HasAttr(WPAT_BorderFlags, flags);
      int nextFlags = 0;
      const bool nextHas = m_next != nullptr && m_next->HasAttr(WPAT_BorderFlags, nextFlags);
      if (insideText || (m_next != nullptr && hasFlags == nextHas && flags == nextFlags)) lastCode = kLastBorderAttr;
    }
    created->AssignAttrRange(*this, 1, lastCode);
    // Copied one by one, so they arrive whichever range was chosen above.
    for (int code : {WPAT_USERPROPA, WPAT_USERPROPB, WPAT_ParID, WPAT_ParFlags}) {
      int value = 0;
      if (HasAttr(code, value)) created->SetAttr(code, value);
    }
    created->CopyTabsFrom(*this);
    created->SetSplitTag(SplitTag());
    created->SetDisplayAttrSlots(DisplayAttrSlots());
    created->m_type = m_type;
    created->SetSectionID(0);
    // All text moves on and this paragraph is left empty in front of it. These attributes are
    // deleted after the copying, so the new paragraph is not affected.
    if (index == 0) {
      DeleteAttr(WPAT_ParProtected);
      DeleteAttr(WPAT_ParKeep);
      DeleteAttr(WPAT_ParKeepN);
    }
    InsertAfter(created);
  }
  // A split inside the text keeps the style; after the end the style's next style follows, else the
  // sheet's default style.
  int styleId = StyleID();
  // An empty paragraph counts as split at its end. No next style, or a name that is not found,
  // leaves 0, which the default style replaces below.
  if (Props() != nullptr && index >= CharCount()) {
    TWPRTFStyleCollection& styles = Props()->ParStyles();
    styleId = 0;
    if (TWPRTFStyleElement* element = StyleID() > 0 ? styles.StyleElementById(StyleID()) : nullptr) {
      const std::string next = element->NextStyleName();
      if (!next.empty()) styleId = std::max(styles.StyleIdByName(next), 0);
    }
  }
  if (styleId <= 0 && Props() != nullptr) styleId = std::max(Props()->ParStyles().DefaultStyleID(), 0);
  created->SetStyleID(styleId);

  created->m_defaultCharAttr = m_defaultCharAttr;
  // Must run before the count is cut, since it reads the last character. It also applies when just
  // that one character moves.
  if (CharCount() > 0 && index >= CharCount() - 1) {
    created->m_defaultCharAttr = AttrsData()[CharCount() - 1] & kCharAttrIndexMask;
  }
  const int moving = CharCount() - index;
  if (moving > 0) {
    created->Reallocate(moving + kSpareChars + 1);
    std::memcpy(created->ItemsData(), ItemsData() + index, sizeof(char16_t) * static_cast<size_t>(moving));
    std::memcpy(created->AttrsData(), AttrsData() + index, sizeof(uint32_t) * static_cast<size_t>(moving));
    created->SetCharCount(moving);
    // The table maps old reference numbers to new ones. If two moved characters refer to object 3
    // and the new list is empty, the first moves the object to slot 1 and notes 3 as 1; the second
    // then finds the note and also gets 1.
    if (RefsData()) {
      // The objects of the moved characters go with them, renumbered in their new list.
      std::vector<uint16_t> renumbered(ObjectListMut().size() + 1, 0);
      created->EnsureObjectRefs();
      for (int i = 0; i < moving; ++i) {
        const uint16_t k = RefsData()[index + i];
        RefsData()[index + i] = 0;
        if (k == 0 || k > ObjectListMut().size()) continue;
        if (renumbered[k] == 0 && ObjectListMut()[k - 1u]) {
          created->ObjectListMut().push_back(std::move(ObjectListMut()[k - 1u]));
          ObjectSlotEmptied(k);
          created->ObjectListMut().back()->m_paragraph = created;
          renumbered[k] = static_cast<uint16_t>(created->ObjectListMut().size());
        }
        created->RefsData()[i] = renumbered[k];
      }
    }
    SetCharCount(index);
  }
  // Positions from index onwards now belong to the new paragraph and shift by -index: index + 3
  // becomes 3.
  if (TWPRTFDataCollection* document = Document()) document->TextMoved(*this, index, *created, -index);
  Include(psModified);
  created->Include(psModified);
  if (Capacity() > CharCount() + 64) TrimCapacity();
  // Recording is still suspended here, so it is resumed just long enough to report the finished
  // paragraph, then suspended again for the suspender to end.
  if (IWPUndoRecorder* recorder = UndoRecorderOf(Document())) {
    recorder->ResumeRecording();
    if (UndoRecorderFor(Block()) != nullptr) recorder->ParagraphInserted(*created);
    recorder->SuspendRecording();
  }
  return created;
}

bool TParagraph::JoinWithNext() {
  TWPTextObj::ObjectOrderChanged();
  // The reverse of the two split cases: a container takes in its first child, another paragraph
  // its next sibling.
  const bool intoChild = IsCell() || HasChildren();
  TParagraph* partner = intoChild ? ChildPar() : m_next;
  if (partner == nullptr || partner->IsTable() || partner->IsRow()) return false;
  // Like a split, a join is never merged into an older snapshot.
  if (IWPUndoRecorder* recorder = UndoRecorderFor(Block())) recorder->UndoBreak();
  // Joining into a container or with a partner that has children also changes child lists, so the
  // snapshot must include them.
  if (intoChild || partner->HasChildren()) {
    RecordUndoFor(this, wpuParWithChildren);
  } else {
    RecordUndoFor(this, wpuParChanged);
  }
  // A join into the first child is covered by the snapshot with children; a sibling is recorded as removed.
  if (!intoChild) {
    if (IWPEditRecorder* recorder = Block() ? Block()->Recorder() : nullptr) recorder->ParagraphRemoved(*partner);
  }
  TWPUndoSuspender suspend(Document());

  const int offset = CharCount();
  // Uses the length before the join as the shift: with 10 characters here, position 2 of the
  // partner becomes 12.
  if (TWPRTFDataCollection* document = Document()) document->TextMoved(*partner, 0, *this, offset);
  if (CharCount() == 0) m_defaultCharAttr = partner->m_defaultCharAttr;
  if (partner->CharCount() > 0) {
    if (Capacity() < CharCount() + partner->CharCount() + 1) {
      Reallocate(CharCount() + partner->CharCount() + kSpareChars + 1);
    }
    std::memcpy(ItemsData() + CharCount(), partner->ItemsData(),
                sizeof(char16_t) * static_cast<size_t>(partner->CharCount()));
    std::memcpy(AttrsData() + CharCount(), partner->AttrsData(),
                sizeof(uint32_t) * static_cast<size_t>(partner->CharCount()));
    if (partner->RefsData()) {
      // Object references are renumbered by the number of objects already here.
      const size_t base = ObjectListMut().size();
      EnsureObjectRefs();
      for (auto& object : partner->ObjectListMut()) {
        if (object) object->m_paragraph = this;
        ObjectListMut().push_back(std::move(object));
      }
      partner->ObjectListMut().clear();
      for (int i = 0; i < partner->CharCount(); ++i) {
        const uint16_t k = partner->RefsData()[i];
        RefsData()[CharCount() + i] = k == 0 ? uint16_t{0} : static_cast<uint16_t>(base + k);
      }
    } else if (RefsData()) {
      std::fill_n(RefsData() + CharCount(), partner->CharCount(), uint16_t{0});
    }
    SetCharCount(CharCount() + partner->CharCount());
  }
  // The partner's children keep their place in document order.
  if (TParagraph* children = partner->ChildPar()) {
    // The children are detached before the partner is destroyed. Going into a container they
    // follow the partner as its siblings; otherwise they become children of this paragraph. The
    // partner is the anchor for the first case, so it must live until then.
    partner->SetFirstChild(nullptr);
    for (TParagraph* c = children; c != nullptr; c = c->m_next) c->SetParent(nullptr);
    children->m_prev = nullptr;
    ++s_treeGeneration;
    if (intoChild) {
      partner->InsertAfter(children);
    } else {
      InsertFirstChild(children);
    }
  }
  partner->Exclude(psHasMarkers);
  TParagraph::Destroy(partner);
  Include(psMustReformat);
  Include(psModified);
  return true;
}

// ---------------------------------------------------------------- copies

void TParagraph::Assign(const TParagraph& source, bool withChildren) {
  TWPTextObj::ObjectOrderChanged();
  // Without this test, a self-assignment would free the objects it is about to clone.
  if (&source == this) return;
  m_type = source.m_type;
  // Selection marks and saved-position marks belong to this paragraph, not to the copied content.
  constexpr uint64_t kOwnMarks = ParStateBit(psSelected) | ParStateBit(psFullySelected) | ParStateBit(psHasMarkers);
  // Everything else in the state set comes from the source; these three bits keep their present
  // value.
  m_parStates = (source.m_parStates & ~kOwnMarks) | (m_parStates & kOwnMarks);
  AssignAttrRange(source, 1, 255);
  if (!TabsShared()) MutableTabs() = source.TabSlots();
  SetStyleID(source.StyleID());
  SetStyleText(source.StyleText());
  SetLaidOutWidth(source.LaidOutWidth());
  m_defaultCharAttr = source.m_defaultCharAttr;
  SetSectionID(source.SectionID());
  SetSplitTag(source.SplitTag());
  SetDisplayAttrSlots(source.DisplayAttrSlots());
  FreeObjects();
  ResetRefs();
  Reallocate(source.CharCount() + 1);
  if (source.CharCount() > 0) {
    std::memcpy(ItemsData(), source.ItemsData(), sizeof(char16_t) * static_cast<size_t>(source.CharCount()));
    std::memcpy(AttrsData(), source.AttrsData(), sizeof(uint32_t) * static_cast<size_t>(source.CharCount()));
  }
  SetCharCount(source.CharCount());
  m_layout.reset();
  // Objects are cloned slot by slot, so references keep their numbers.
  if (source.RefsData()) {
    EnsureObjectRefs();
    std::memcpy(RefsData(), source.RefsData(), sizeof(uint16_t) * static_cast<size_t>(CharCount()));
    ObjectListMut().resize(source.ObjectList().size());
    for (size_t i = 0; i < source.ObjectList().size(); ++i) {
      if (!source.ObjectList()[i]) continue;
      ObjectListMut()[i] = source.ObjectList()[i]->Clone(this);
      // The clone must point to the paragraph that now holds it.
      ObjectListMut()[i]->m_paragraph = this;
    }
  }
  if (withChildren) {
    InsertFirstChild(nullptr);
    // Remembers the last copy so that each further child is appended behind it in source order.
    TParagraph* last = nullptr;
    for (const TParagraph* child = source.ChildPar(); child != nullptr; child = child->m_next) {
      TParagraph* copy = child->CreateCopy(true);
      if (last == nullptr) {
        InsertFirstChild(copy);
      } else {
        last->InsertAfter(copy);
      }
      last = copy;
    }
  }
  Include(psMustReformat);
  Include(psModified);
}

// The copy belongs to no block and is not linked in; the caller has to insert or destroy it.
TParagraph* TParagraph::CreateCopy(bool withChildren) const {
  TParagraph* copy = CreateParagraph(Props(), nullptr);
  copy->Assign(*this, withChildren);
  return copy;
}

TParagraph* TParagraph::DuplicateParagraph(bool withText, bool withChildren) {
  TParagraph* copy = CreateParagraph(Props(), Block());
  copy->Assign(*this, false);
  if (!withText) {
    copy->FreeObjects();
    copy->ResetRefs();
    copy->SetCharCount(0);
    // A copy without text takes its default formatting from the first character that is not an
    // object; if there is none, the value copied by Assign stays.
    for (int i = 0; i < CharCount(); ++i) {
      if (ObjectRef(i) != 0) continue;
      copy->m_defaultCharAttr = AttrsData()[i] & kCharAttrIndexMask;
      break;
    }
  }
  // A row gets its cells even when withChildren is false; the contents inside the cells are copied
  // only if both flags are set.
  if (IsRow()) {
    TParagraph* last = nullptr;
    for (TParagraph* cell = ChildPar(); cell != nullptr; cell = cell->m_next) {
      TParagraph* cellCopy = CreateParagraph(Props(), nullptr);
      cellCopy->Assign(*cell, withChildren && withText);
      if (!withText) {
        cellCopy->m_defaultCharAttr = cell->CharCount() > 0 ? cell->AttrsData()[0] & kCharAttrIndexMask
                                                            : cell->m_defaultCharAttr;
        cellCopy->FreeObjects();
        cellCopy->ResetRefs();
        cellCopy->SetCharCount(0);
      }
      if (last == nullptr) {
        copy->InsertFirstChild(cellCopy);
      } else {
        last->InsertAfter(cellCopy);
      }
      last = cellCopy;
    }
  } else if (withChildren) {
    TParagraph* last = nullptr;
    for (TParagraph* child = ChildPar(); child != nullptr; child = child->m_next) {
      TParagraph* childCopy = child->CreateCopy(true);
      if (last == nullptr) {
        copy->InsertFirstChild(childCopy);
      } else {
        last->InsertAfter(childCopy);
      }
      last = childCopy;
    }
  }
  // Linked in once it is filled, and reported to the recorder after that, so the record sees the
  // complete copy.
  InsertAfter(copy);
  if (ParentPar() != nullptr) ParentPar()->Include(psMustReformat);
  if (IWPUndoRecorder* recorder = UndoRecorderFor(Block())) recorder->ParagraphInserted(*copy);
  return copy;
}

bool TParagraph::MoveDown() {
  // Kept in a local because unlinking this paragraph changes its own links. The last sibling
  // cannot move and returns false.
  TParagraph* next = m_next;
  if (next == nullptr) return false;
  RecordUndoFor(this, wpuParMovedDown);
  TWPUndoSuspender suspend(Document());
  // Relinking without the unlink hooks: both paragraphs stay in the tree.
  UnlinkAlone();
  next->InsertAfter(this);
  Include(psMustReformat);
  next->Include(psMustReformat);
  return true;
}

}  // namespace zant
