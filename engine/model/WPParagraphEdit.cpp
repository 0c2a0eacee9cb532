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

constexpr int kSpareChars = 6;
constexpr int kLastBorderAttr = 94;
constexpr int kLastParagraphAttr = 59;

bool IsBandType(TWPParagraphType type) {
  return type == wpPtGroup || type == wpPtHeader || type == wpPtData || type == wpPtFooter;
}

void ClearSpellMarks(uint32_t* attrs, int count, int index) {
  for (int i = index - 1; i <= index + 1; ++i) {
    if (i >= 0 && i < count) attrs[i] &= ~kCharSpellMarks;
  }
}

}  // namespace

IWPUndoRecorder* UndoRecorderFor(const TWPRTFDataBlock* block) {
  if (block == nullptr) return nullptr;
  return dynamic_cast<IWPUndoRecorder*>(block->Recorder());
}

IWPUndoRecorder* UndoRecorderOf(const TWPRTFDataCollection* document) {
  if (document == nullptr) return nullptr;
  return dynamic_cast<IWPUndoRecorder*>(document->EditRecorder());
}

void RecordUndoFor(TParagraph* paragraph, int kind) {
  if (paragraph == nullptr) return;
  if (IWPUndoRecorder* recorder = UndoRecorderFor(paragraph->Block())) recorder->RecordUndo(paragraph, kind);
}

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
  index = std::clamp(index, 0, m_charCount);
  if (text.empty()) return index;
  RecordChanged();
  const int length = static_cast<int>(text.size());
  if (m_capacity < m_charCount + length + 1) {
    Reallocate(std::max(m_charCount + length + kSpareChars + 1, m_capacity + m_capacity / 2));
  }
  ClearSpellMarks(m_charAttrs.get(), m_charCount, index);
  const size_t tail = static_cast<size_t>(m_charCount - index);
  std::memmove(m_charItems.get() + index + length, m_charItems.get() + index, tail * sizeof(char16_t));
  std::memmove(m_charAttrs.get() + index + length, m_charAttrs.get() + index, tail * sizeof(uint32_t));
  std::memcpy(m_charItems.get() + index, text.data(), text.size() * sizeof(char16_t));
  std::fill_n(m_charAttrs.get() + index, length, attrValue);
  if (m_objectRefs) {
    std::memmove(m_objectRefs.get() + index + length, m_objectRefs.get() + index, tail * sizeof(uint16_t));
    std::fill_n(m_objectRefs.get() + index, length, uint16_t{0});
  }
  m_charCount += length;
  if (Has(psHasMarkers)) {
    if (TWPRTFDataCollection* document = Document()) document->CharsInserted(*this, index, length);
  }
  Include(psMustReformat);
  Include(psModified);
  return index + length;
}

int TParagraph::InsertTextWithIndex(int index, std::u16string_view text, uint32_t attrIndex) {
  return InsertTextAt(index, text, attrIndex & kCharAttrIndexMask);
}

int TParagraph::InsertTextWithAttrs(int index, std::u16string_view text, const CharAttrRecord& record) {
  const uint32_t attrIndex = Props() ? Props()->AttrCache().FindOrAddCharAttr(record) : 0;
  return InsertTextAt(index, text, attrIndex);
}

bool TParagraph::DeleteCharAt(int index) {
  if (index < 0 || index >= m_charCount) return false;
  return DeleteChars(index, 1);
}

bool TParagraph::DeleteChars(int start, int count) {
  TWPTextObj::ObjectOrderChanged();
  if (start < 0) {
    count += start;
    start = 0;
  }
  if (start >= m_charCount || count <= 0) return false;
  count = std::min(count, m_charCount - start);
  RecordChanged();
  const size_t tail = static_cast<size_t>(m_charCount - start - count);
  std::memmove(m_charItems.get() + start, m_charItems.get() + start + count, tail * sizeof(char16_t));
  std::memmove(m_charAttrs.get() + start, m_charAttrs.get() + start + count, tail * sizeof(uint32_t));
  std::vector<uint16_t> gone;
  if (m_objectRefs) {
    for (int i = start; i < start + count; ++i) {
      if (m_objectRefs[i] != 0) gone.push_back(m_objectRefs[i]);
    }
    std::memmove(m_objectRefs.get() + start, m_objectRefs.get() + start + count, tail * sizeof(uint16_t));
    std::fill_n(m_objectRefs.get() + m_charCount - count, count, uint16_t{0});
  }
  m_charCount -= count;
  // Objects no character refers to any more are freed.
  for (uint16_t k : gone) {
    if (std::find(m_objectRefs.get(), m_objectRefs.get() + m_charCount, k) != m_objectRefs.get() + m_charCount) continue;
    if (k > m_objectList.size() || !m_objectList[k - 1u]) continue;
    std::unique_ptr<TWPTextObj> object = std::move(m_objectList[k - 1u]);
    object->m_paragraph = nullptr;
    ObjectSlotEmptied(k);
  }
  ClearSpellMarks(m_charAttrs.get(), m_charCount, start);
  if (TWPRTFDataCollection* document = Document()) document->CharsDeleted(*this, start, count);
  Include(psMustReformat);
  Include(psModified);
  return true;
}

// ---------------------------------------------------------------- split and join

TParagraph* TParagraph::SplitParagraph(int index, bool forceUndo) {
  TWPTextObj::ObjectOrderChanged();
  if (IsTable() || IsRow()) return nullptr;
  index = std::clamp(index, 0, m_charCount);
  // A split gets a snapshot of its own: merged into an older one, undoing the split alone would
  // bring back the moved text twice.
  if (IWPUndoRecorder* recorder = UndoRecorderFor(m_block)) {
    recorder->UndoBreak();
    recorder->RecordUndo(this, wpuParChanged);
  } else if (forceUndo) {
    if (IWPUndoRecorder* any = UndoRecorderOf(Document())) any->RecordUndo(this, wpuParChanged);
  }
  TWPUndoSuspender suspend(Document());

  TParagraph* created = CreateParagraph(Props(), m_block);
  Include(psMustReformat);
  created->Include(psMustReformat);
  if (Has(psRightToLeft)) created->Include(psRightToLeft);
  const bool insideText = index > 0 && index < m_charCount;

  if (IsCell() || HasChildren()) {
    created->AssignAttrRange(*this, 1, kLastBorderAttr);
    created->CopyTabsFrom(*this);
    created->m_splitTag = m_splitTag;
    created->m_displayAttrSlots = m_displayAttrSlots;
    InsertFirstChild(created);
  } else {
    int lastCode = kLastParagraphAttr;
    if (IsBandType(m_type)) {
      lastCode = WPAT_LastCharAttr;
    } else {
      int flags = 0;
      const bool hasFlags = HasAttr(WPAT_BorderFlags, flags);
      int nextFlags = 0;
      const bool nextHas = m_next != nullptr && m_next->HasAttr(WPAT_BorderFlags, nextFlags);
      if (insideText || (m_next != nullptr && hasFlags == nextHas && flags == nextFlags)) lastCode = kLastBorderAttr;
    }
    created->AssignAttrRange(*this, 1, lastCode);
    for (int code : {WPAT_USERPROPA, WPAT_USERPROPB, WPAT_ParID, WPAT_ParFlags}) {
      int value = 0;
      if (HasAttr(code, value)) created->SetAttr(code, value);
    }
    created->CopyTabsFrom(*this);
    created->m_splitTag = m_splitTag;
    created->m_displayAttrSlots = m_displayAttrSlots;
    created->m_type = m_type;
    created->m_sectionId = 0;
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
  if (Props() != nullptr && index >= m_charCount) {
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
  if (m_charCount > 0 && index >= m_charCount - 1) {
    created->m_defaultCharAttr = m_charAttrs[m_charCount - 1] & kCharAttrIndexMask;
  }
  const int moving = m_charCount - index;
  if (moving > 0) {
    created->Reallocate(moving + kSpareChars + 1);
    std::memcpy(created->m_charItems.get(), m_charItems.get() + index, sizeof(char16_t) * static_cast<size_t>(moving));
    std::memcpy(created->m_charAttrs.get(), m_charAttrs.get() + index, sizeof(uint32_t) * static_cast<size_t>(moving));
    created->m_charCount = moving;
    if (m_objectRefs) {
      // The objects of the moved characters go with them, renumbered in their new list.
      std::vector<uint16_t> renumbered(m_objectList.size() + 1, 0);
      created->EnsureObjectRefs();
      for (int i = 0; i < moving; ++i) {
        const uint16_t k = m_objectRefs[index + i];
        m_objectRefs[index + i] = 0;
        if (k == 0 || k > m_objectList.size()) continue;
        if (renumbered[k] == 0 && m_objectList[k - 1u]) {
          created->m_objectList.push_back(std::move(m_objectList[k - 1u]));
          ObjectSlotEmptied(k);
          created->m_objectList.back()->m_paragraph = created;
          renumbered[k] = static_cast<uint16_t>(created->m_objectList.size());
        }
        created->m_objectRefs[i] = renumbered[k];
      }
    }
    m_charCount = index;
  }
  if (TWPRTFDataCollection* document = Document()) document->TextMoved(*this, index, *created, -index);
  Include(psModified);
  created->Include(psModified);
  if (m_capacity > m_charCount + 64) TrimCapacity();
  if (IWPUndoRecorder* recorder = UndoRecorderOf(Document())) {
    recorder->ResumeRecording();
    if (UndoRecorderFor(m_block) != nullptr) recorder->ParagraphInserted(*created);
    recorder->SuspendRecording();
  }
  return created;
}

bool TParagraph::JoinWithNext() {
  TWPTextObj::ObjectOrderChanged();
  const bool intoChild = IsCell() || HasChildren();
  TParagraph* partner = intoChild ? m_firstChild : m_next;
  if (partner == nullptr || partner->IsTable() || partner->IsRow()) return false;
  // Like a split, a join is never merged into an older snapshot.
  if (IWPUndoRecorder* recorder = UndoRecorderFor(m_block)) recorder->UndoBreak();
  if (intoChild || partner->HasChildren()) {
    RecordUndoFor(this, wpuParWithChildren);
  } else {
    RecordUndoFor(this, wpuParChanged);
  }
  // A join into the first child is covered by the snapshot with children; a sibling is recorded as removed.
  if (!intoChild) {
    if (IWPEditRecorder* recorder = m_block ? m_block->Recorder() : nullptr) recorder->ParagraphRemoved(*partner);
  }
  TWPUndoSuspender suspend(Document());

  const int offset = m_charCount;
  if (TWPRTFDataCollection* document = Document()) document->TextMoved(*partner, 0, *this, offset);
  if (m_charCount == 0) m_defaultCharAttr = partner->m_defaultCharAttr;
  if (partner->m_charCount > 0) {
    if (m_capacity < m_charCount + partner->m_charCount + 1) {
      Reallocate(m_charCount + partner->m_charCount + kSpareChars + 1);
    }
    std::memcpy(m_charItems.get() + m_charCount, partner->m_charItems.get(),
                sizeof(char16_t) * static_cast<size_t>(partner->m_charCount));
    std::memcpy(m_charAttrs.get() + m_charCount, partner->m_charAttrs.get(),
                sizeof(uint32_t) * static_cast<size_t>(partner->m_charCount));
    if (partner->m_objectRefs) {
      // Object references are renumbered by the number of objects already here.
      const size_t base = m_objectList.size();
      EnsureObjectRefs();
      for (auto& object : partner->m_objectList) {
        if (object) object->m_paragraph = this;
        m_objectList.push_back(std::move(object));
      }
      partner->m_objectList.clear();
      for (int i = 0; i < partner->m_charCount; ++i) {
        const uint16_t k = partner->m_objectRefs[i];
        m_objectRefs[m_charCount + i] = k == 0 ? uint16_t{0} : static_cast<uint16_t>(base + k);
      }
    } else if (m_objectRefs) {
      std::fill_n(m_objectRefs.get() + m_charCount, partner->m_charCount, uint16_t{0});
    }
    m_charCount += partner->m_charCount;
  }
  // The partner's children keep their place in document order.
  if (TParagraph* children = partner->m_firstChild) {
    partner->m_firstChild = nullptr;
    for (TParagraph* c = children; c != nullptr; c = c->m_next) c->m_parent = nullptr;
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
  if (&source == this) return;
  m_type = source.m_type;
  // Selection marks and saved-position marks belong to this paragraph, not to the copied content.
  constexpr uint64_t kOwnMarks = ParStateBit(psSelected) | ParStateBit(psFullySelected) | ParStateBit(psHasMarkers);
  m_parStates = (source.m_parStates & ~kOwnMarks) | (m_parStates & kOwnMarks);
  AssignAttrRange(source, 1, 255);
  if (!TabsShared()) MutableTabs() = source.TabSlots();
  SetStyleID(source.StyleID());
  SetStyleText(source.StyleText());
  m_laidOutWidth = source.m_laidOutWidth;
  m_defaultCharAttr = source.m_defaultCharAttr;
  m_sectionId = source.m_sectionId;
  m_splitTag = source.m_splitTag;
  m_displayAttrSlots = source.m_displayAttrSlots;
  FreeObjects();
  m_objectRefs.reset();
  Reallocate(source.m_charCount + 1);
  if (source.m_charCount > 0) {
    std::memcpy(m_charItems.get(), source.m_charItems.get(), sizeof(char16_t) * static_cast<size_t>(source.m_charCount));
    std::memcpy(m_charAttrs.get(), source.m_charAttrs.get(), sizeof(uint32_t) * static_cast<size_t>(source.m_charCount));
  }
  m_charCount = source.m_charCount;
  m_layout.reset();
  // Objects are cloned slot by slot, so references keep their numbers.
  if (source.m_objectRefs) {
    EnsureObjectRefs();
    std::memcpy(m_objectRefs.get(), source.m_objectRefs.get(), sizeof(uint16_t) * static_cast<size_t>(m_charCount));
    m_objectList.resize(source.m_objectList.size());
    for (size_t i = 0; i < source.m_objectList.size(); ++i) {
      if (!source.m_objectList[i]) continue;
      m_objectList[i] = source.m_objectList[i]->Clone(this);
      m_objectList[i]->m_paragraph = this;
    }
  }
  if (withChildren) {
    InsertFirstChild(nullptr);
    TParagraph* last = nullptr;
    for (const TParagraph* child = source.m_firstChild; child != nullptr; child = child->m_next) {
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

TParagraph* TParagraph::CreateCopy(bool withChildren) const {
  TParagraph* copy = CreateParagraph(Props(), nullptr);
  copy->Assign(*this, withChildren);
  return copy;
}

TParagraph* TParagraph::DuplicateParagraph(bool withText, bool withChildren) {
  TParagraph* copy = CreateParagraph(Props(), m_block);
  copy->Assign(*this, false);
  if (!withText) {
    copy->FreeObjects();
    copy->m_objectRefs.reset();
    copy->m_charCount = 0;
    for (int i = 0; i < m_charCount; ++i) {
      if (ObjectRef(i) != 0) continue;
      copy->m_defaultCharAttr = m_charAttrs[i] & kCharAttrIndexMask;
      break;
    }
  }
  if (IsRow()) {
    TParagraph* last = nullptr;
    for (TParagraph* cell = m_firstChild; cell != nullptr; cell = cell->m_next) {
      TParagraph* cellCopy = CreateParagraph(Props(), nullptr);
      cellCopy->Assign(*cell, withChildren && withText);
      if (!withText) {
        cellCopy->m_defaultCharAttr = cell->m_charCount > 0 ? cell->m_charAttrs[0] & kCharAttrIndexMask
                                                            : cell->m_defaultCharAttr;
        cellCopy->FreeObjects();
        cellCopy->m_objectRefs.reset();
        cellCopy->m_charCount = 0;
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
    for (TParagraph* child = m_firstChild; child != nullptr; child = child->m_next) {
      TParagraph* childCopy = child->CreateCopy(true);
      if (last == nullptr) {
        copy->InsertFirstChild(childCopy);
      } else {
        last->InsertAfter(childCopy);
      }
      last = childCopy;
    }
  }
  InsertAfter(copy);
  if (m_parent != nullptr) m_parent->Include(psMustReformat);
  if (IWPUndoRecorder* recorder = UndoRecorderFor(m_block)) recorder->ParagraphInserted(*copy);
  return copy;
}

bool TParagraph::MoveDown() {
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
