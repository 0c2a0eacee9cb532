// Paragraph tree operations, table navigation and construction, and character storage.
#include "WPParagraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "WPDocument.h"

namespace zant {

namespace {

constexpr int kCharGrowSpare = 6;

bool IsContainerType(TWPParagraphType type) {
  return type == wpPtALevel || type == wpPtBLevel || type == wpPtGroup;
}

}  // namespace

TParagraph::TParagraph(TWPRTFProps* props, TWPRTFDataBlock* block, int capacity)
    : TWPTextStyle(props), m_block(block) {
  Reallocate(std::max(1, capacity));
}

TParagraph::~TParagraph() {
  if (TWPRTFDataCollection* document = Document()) {
    // References into this subtree are dropped; saved positions move to the paragraph after it.
    TParagraph* next = IsLinked() ? LastDescendant()->NextInDocument() : nullptr;
    document->ParagraphLeaving(*this, TWPLeaveReason::Destroyed, next, 0);
    TParagraph* active = document->ActiveParagraph();
    if (active != nullptr && (active == this || IsDescendant(active))) document->SetActiveParagraph(nullptr);
  }
  if (IsLinked()) UnlinkAlone();
  FreeObjects();
  FreeChildren();
}

TParagraph* TParagraph::CreateParagraph(TWPRTFProps* props, TWPRTFDataBlock* block, int capacity) {
  return new TParagraph(props, block, capacity);
}

void TParagraph::Destroy(TParagraph* paragraph) { delete paragraph; }

TWPRTFDataCollection* TParagraph::Document() const { return m_block ? m_block->Owner() : nullptr; }

bool TParagraph::IsLinked() const { return m_prev != nullptr || m_parent != nullptr || IsFirstOfBlock(); }

bool TParagraph::IsFirstOfBlock() const { return m_block != nullptr && m_block->m_firstPar == this; }

void TParagraph::SetParagraphType(TWPParagraphType type) {
  if (m_type == type) return;
  m_type = type;
  Include(psMustReformat);
}

// ---------------------------------------------------------------- tree links

void TParagraph::FreeChildren() {
  TWPTextObj::ObjectOrderChanged();
  TParagraph* child = m_firstChild;
  m_firstChild = nullptr;
  FreeChainQuietly(child);
}

void TParagraph::FreeChainQuietly(TParagraph* child) {
  TWPTextObj::ObjectOrderChanged();
  ++s_treeGeneration;
  if (child != nullptr && child->m_prev != nullptr) child->m_prev->m_next = nullptr;
  while (child != nullptr) {
    TParagraph* next = child->m_next;
    child->m_prev = nullptr;
    child->m_next = nullptr;
    child->m_parent = nullptr;
    if (next != nullptr) next->m_prev = nullptr;
    // The caller has already told the document that the whole subtree goes.
    if (child->m_block != nullptr && child->m_block->m_firstPar == child) child->m_block->m_firstPar = nullptr;
    child->m_block = nullptr;
    delete child;
    child = next;
  }
}

void TParagraph::UnlinkAlone() {
  TWPTextObj::ObjectOrderChanged();
  ++s_treeGeneration;
  if (m_prev != nullptr) {
    m_prev->m_next = m_next;
  } else if (m_parent != nullptr) {
    if (m_parent->m_firstChild == this) m_parent->m_firstChild = m_next;
  } else if (IsFirstOfBlock()) {
    m_block->m_firstPar = m_next;
  }
  if (m_next != nullptr) m_next->m_prev = m_prev;
  m_prev = nullptr;
  m_next = nullptr;
  m_parent = nullptr;
}

void TParagraph::SetBlockRecursive(TWPRTFDataBlock* block) {
  m_block = block;
  for (TParagraph* child = m_firstChild; child != nullptr; child = child->m_next) child->SetBlockRecursive(block);
}

void TParagraph::AttachChain(TParagraph* parent, TWPRTFDataBlock* block) {
  TWPTextObj::ObjectOrderChanged();
  ++s_treeGeneration;
  for (TParagraph* p = this; p != nullptr; p = p->m_next) {
    p->m_parent = parent;
    if (p->m_block != block) p->SetBlockRecursive(block);
  }
}

// A chain may not contain this paragraph or one of its ancestors.
void TParagraph::CheckCanLinkChain(const TParagraph* p) const {
  for (const TParagraph* q = p; q != nullptr; q = q->m_next) {
    if (q == this || q->IsDescendant(this)) throw EWPEngineError("Circular reference!");
  }
}

// A linked paragraph moves alone; a detached one brings its following siblings. Returns the chain's end.
TParagraph* TParagraph::PrepareChain(TParagraph* p) {
  if (p->IsLinked()) {
    p->Unlink();
  } else {
    CheckCanLinkChain(p);
  }
  TParagraph* last = p;
  while (last->m_next != nullptr) last = last->m_next;
  return last;
}

void TParagraph::InsertAfter(TParagraph* p) {
  if (p == nullptr) throw EWPEngineError("Cannot assign <nil>!");
  if (p == this) throw EWPEngineError("Circular reference!");
  if (p->Props() != Props()) throw EWPEngineError("The paragraphs must not use different RTFDataProps!");
  if (m_next == p) return;
  if (p->IsDescendant(this)) throw EWPEngineError("Circular reference!");
  TParagraph* last = PrepareChain(p);
  p->AttachChain(m_parent, m_block);
  last->m_next = m_next;
  if (m_next != nullptr) m_next->m_prev = last;
  m_next = p;
  p->m_prev = this;
}

void TParagraph::InsertBefore(TParagraph* p) {
  if (p == nullptr || p->Props() != Props()) throw EWPEngineError("wrong operation for prevpar");
  if (p == this || p->IsDescendant(this)) throw EWPEngineError("Circular reference!");
  if (m_prev == p) return;
  TParagraph* last = PrepareChain(p);
  p->AttachChain(m_parent, m_block);
  p->m_prev = m_prev;
  if (m_prev != nullptr) {
    m_prev->m_next = p;
  } else if (m_parent != nullptr) {
    m_parent->m_firstChild = p;
  } else if (IsFirstOfBlock()) {
    m_block->m_firstPar = p;
  }
  last->m_next = this;
  m_prev = last;
}

void TParagraph::InsertFirstChild(TParagraph* p) {
  if (p == nullptr) {
    if (m_firstChild == nullptr) return;
    if (TWPRTFDataCollection* document = Document()) {
      for (TParagraph* child = m_firstChild; child != nullptr; child = child->m_next) {
        document->ParagraphLeaving(*child, TWPLeaveReason::ChildrenFreed, this, m_charCount);
      }
    }
    FreeChildren();
    Include(psMustReformat);
    return;
  }
  if (p == this) throw EWPEngineError("Circular reference!");
  if (p->Props() != Props()) throw EWPEngineError("The paragraphs must not use different RTFDataProps!");
  if (p->IsDescendant(this)) throw EWPEngineError("Circular reference!");
  if (m_firstChild == p) return;
  TParagraph* last = PrepareChain(p);
  p->AttachChain(this, m_block);
  last->m_next = m_firstChild;
  if (m_firstChild != nullptr) m_firstChild->m_prev = last;
  m_firstChild = p;
  p->m_prev = nullptr;
}

TParagraph* TParagraph::AppendChild(TParagraph* p) {
  if (p == nullptr) p = CreateParagraph(Props(), m_block);
  if (m_firstChild == nullptr) {
    InsertFirstChild(p);
  } else {
    TParagraph* last = m_firstChild;
    while (last->m_next != nullptr) last = last->m_next;
    if (last != p) last->InsertAfter(p);
  }
  return p;
}

void TParagraph::Unlink() {
  TWPTextObj::ObjectOrderChanged();
  if (TWPRTFDataCollection* document = Document()) {
    document->ParagraphLeaving(*this, TWPLeaveReason::Unlinked, nullptr, 0);
    TParagraph* active = document->ActiveParagraph();
    if (active != nullptr && (active == this || IsDescendant(active))) document->SetActiveParagraph(nullptr);
  }
  if (m_block != nullptr && IsLinked()) {
    if (IWPEditRecorder* recorder = m_block->Recorder()) recorder->ParagraphRemoved(*this);
  }
  UnlinkAlone();
}

void TParagraph::DetachRest() {
  TWPTextObj::ObjectOrderChanged();
  ++s_treeGeneration;
  if (m_prev != nullptr) {
    m_prev->m_next = nullptr;
  } else if (m_parent != nullptr) {
    if (m_parent->m_firstChild == this) m_parent->m_firstChild = nullptr;
  } else if (IsFirstOfBlock()) {
    m_block->m_firstPar = nullptr;
  }
  m_prev = nullptr;
  for (TParagraph* p = this; p != nullptr; p = p->m_next) p->m_parent = nullptr;
}

// ---------------------------------------------------------------- navigation

TParagraph* TParagraph::NextInDocument() const {
  if (m_firstChild != nullptr) return m_firstChild;
  for (const TParagraph* p = this; p != nullptr; p = p->m_parent) {
    if (p->m_next != nullptr) return p->m_next;
  }
  return nullptr;
}

TParagraph* TParagraph::NextInDocumentAcrossBlocks() const {
  if (TParagraph* next = NextInDocument()) return next;
  TWPRTFDataCollection* document = Document();
  if (document == nullptr) return nullptr;
  for (int i = document->IndexOfBlock(m_block) + 1; i > 0 && i < document->BlockCount(); ++i) {
    if (TParagraph* first = document->BlockAt(i)->FirstPar()) return first;
  }
  return nullptr;
}

TParagraph* TParagraph::PrevInDocument() const {
  if (m_prev != nullptr) return m_prev->LastDescendant();
  return m_parent;
}

TParagraph* TParagraph::LastSibling() {
  TParagraph* p = this;
  while (p->m_next != nullptr) p = p->m_next;
  return p;
}

TParagraph* TParagraph::FirstSibling() {
  TParagraph* p = this;
  while (p->m_prev != nullptr) p = p->m_prev;
  return p;
}

TParagraph* TParagraph::ChildAt(int n) const {
  if (n < 0) return nullptr;
  TParagraph* p = m_firstChild;
  while (p != nullptr && n-- > 0) p = p->m_next;
  return p;
}

int TParagraph::ChildCount() const {
  int count = 0;
  for (TParagraph* p = m_firstChild; p != nullptr; p = p->m_next) ++count;
  return count;
}

int TParagraph::IndexInSiblings() const {
  int index = 0;
  for (const TParagraph* p = m_prev; p != nullptr; p = p->m_prev) ++index;
  return index;
}

TParagraph* TParagraph::LastDescendant() {
  TParagraph* p = this;
  while (p->m_firstChild != nullptr) p = p->m_firstChild->LastSibling();
  return p;
}

bool TParagraph::IsDescendant(const TParagraph* p) const {
  if (p == nullptr) return false;
  for (const TParagraph* q = p->m_parent; q != nullptr; q = q->m_parent) {
    if (q == this) return true;
  }
  return false;
}

// ---------------------------------------------------------------- tables

TParagraph* TParagraph::Cell() {
  for (TParagraph* p = this; p != nullptr; p = p->m_parent) {
    if (p->Has(psIsCell) && p->m_parent != nullptr && p->m_parent->IsRow()) return p;
  }
  return nullptr;
}

TParagraph* TParagraph::Row() {
  for (TParagraph* p = this; p != nullptr; p = p->m_parent) {
    if (p->IsRow()) return p;
  }
  return nullptr;
}

TParagraph* TParagraph::Table() {
  for (TParagraph* p = this; p != nullptr; p = p->m_parent) {
    if (p->IsTable()) return p;
  }
  return nullptr;
}

int TParagraph::RowCount() {
  TParagraph* table = Table();
  if (table == nullptr) return 0;
  int count = 0;
  for (TParagraph* p = table->m_firstChild; p != nullptr; p = p->m_next) {
    if (p->IsRow()) ++count;
  }
  return count;
}

int TParagraph::ColSpan() {
  TParagraph* cell = Cell();
  if (cell == nullptr) return 0;
  if (cell->Has(psColMerged)) return -1;
  int span = 0;
  for (TParagraph* p = cell->m_next; p != nullptr && p->Has(psColMerged); p = p->m_next) ++span;
  return span;
}

int TParagraph::RowSpan() {
  int span = 0;
  for (TParagraph* below = Cell() ? Cell()->CellBelow() : nullptr; below != nullptr && below->Has(psRowMerged);
       below = below->CellBelow()) {
    ++span;
  }
  return span;
}

// The cell in the same column of the nearest row above or below.
static TParagraph* CellInNeighbourRow(TParagraph* cell, bool below) {
  if (cell == nullptr) return nullptr;
  const int column = cell->IndexInSiblings();
  for (TParagraph* row = below ? cell->ParentPar()->NextPar() : cell->ParentPar()->PrevPar(); row != nullptr;
       row = below ? row->NextPar() : row->PrevPar()) {
    if (row->IsRow()) return row->ChildAt(column);
  }
  return nullptr;
}

TParagraph* TParagraph::CellBelow() { return CellInNeighbourRow(Cell(), true); }

TParagraph* TParagraph::CellAbove() { return CellInNeighbourRow(Cell(), false); }

TParagraph* TParagraph::NextCellInTable() {
  TParagraph* cell = Cell();
  if (cell == nullptr) return nullptr;
  TParagraph* row = cell->m_parent;
  TParagraph* candidate = cell->m_next;
  while (true) {
    while (candidate != nullptr && (candidate->Has(psColMerged) || candidate->Has(psRowMerged))) {
      candidate = candidate->m_next;
    }
    if (candidate != nullptr) return candidate;
    do {
      row = row->m_next;
    } while (row != nullptr && !row->IsRow());
    if (row == nullptr) return nullptr;
    candidate = row->m_firstChild;
  }
}

TParagraph* TParagraph::FirstCell() {
  if (IsRow()) return m_firstChild;
  if (IsTable()) {
    for (TParagraph* row = m_firstChild; row != nullptr; row = row->m_next) {
      if (row->IsRow()) return row->m_firstChild;
    }
    return nullptr;
  }
  TParagraph* cell = Cell();
  return cell ? cell->m_parent->m_firstChild : nullptr;
}

int TParagraph::CellCount() {
  if (IsTable()) {
    int most = 0;
    for (TParagraph* row = m_firstChild; row != nullptr; row = row->m_next) {
      if (row->IsRow()) most = std::max(most, row->ChildCount());
    }
    return most;
  }
  if (IsRow()) return ChildCount();
  TParagraph* cell = Cell();
  return cell ? cell->m_parent->ChildCount() : 0;
}

TParagraph* TParagraph::CellAt(int n) {
  TParagraph* cell = FirstCell();
  while (cell != nullptr && n-- > 0) cell = cell->m_next;
  return n < 0 ? cell : nullptr;
}

TParagraph* TParagraph::RowAt(int n) {
  TParagraph* table = Table();
  if (table == nullptr || n < 0) return nullptr;
  for (TParagraph* row = table->m_firstChild; row != nullptr; row = row->m_next) {
    if (row->IsRow() && n-- == 0) return row;
  }
  return nullptr;
}

TParagraph* TParagraph::CreateTable() {
  if (IsRow()) return nullptr;
  TParagraph* table = CreateParagraph(Props(), m_block);
  table->m_type = wpPtTable;
  if (IsCell() || IsContainerType(m_type)) {
    InsertFirstChild(table);
  } else {
    InsertAfter(table);
  }
  return table;
}

std::unique_ptr<TWPTableRowStyle> TParagraph::BeginRow(TParagraph* previousRow, bool asLastChild) {
  if (!IsTable()) throw EWPEngineError("Execute BeginRow only for paragraphs created by CreateTable");
  TParagraph* row = CreateParagraph(Props(), m_block);
  row->m_type = wpPtTr;
  if (asLastChild) {
    AppendChild(row);
  } else if (previousRow != nullptr && previousRow->IsRow() && previousRow->m_parent == this) {
    previousRow->InsertAfter(row);
  } else {
    InsertFirstChild(row);
  }
  return std::make_unique<TWPTableRowStyle>(Props(), row);
}

TParagraph* TParagraph::EndRow(std::unique_ptr<TWPTableRowStyle> builder) {
  if (!builder) return nullptr;
  TParagraph* row = builder->RowPar();
  builder.reset();
  if (row == nullptr) return nullptr;
  int64_t sum = 0;
  for (TParagraph* cell = row->m_firstChild; cell != nullptr; cell = cell->m_next) {
    int value = 0;
    if (cell->HasAttr(WPAT_COLWIDTH)) {
      cell->DeleteAttr(WPAT_COLWIDTH_PC);
    } else if (cell->HasAttr(WPAT_COLWIDTH_PC, value)) {
      sum += value;
    }
  }
  if (sum > 0) {
    int64_t sumLeft = sum;
    int64_t givenLeft = 10000;
    for (TParagraph* cell = row->m_firstChild; cell != nullptr; cell = cell->m_next) {
      int value = 0;
      if (!cell->HasAttr(WPAT_COLWIDTH_PC, value)) continue;
      int64_t scaled;
      if (value == sumLeft) {
        scaled = givenLeft;
      } else {
        scaled = static_cast<int64_t>(std::nearbyint(10000.0 / static_cast<double>(sum) * value));
      }
      cell->SetAttr(WPAT_COLWIDTH_PC, static_cast<int>(scaled));
      sumLeft -= value;
      givenLeft -= scaled;
    }
  }
  return row;
}

void TParagraph::MarkRowCells() {
  for (TParagraph* cell = m_firstChild; cell != nullptr; cell = cell->m_next) cell->Include(psIsCell);
}

TParagraph* TWPTableRowStyle::AddCell() {
  TParagraph* cell = TParagraph::CreateParagraph(Props(), m_row->Block());
  cell->AssignAttrRange(*this, 1, 255);
  cell->CopyTabsFrom(*this);
  cell->Include(psIsCell);
  m_row->AppendChild(cell);
  return cell;
}

// ---------------------------------------------------------------- characters

void TParagraph::Reallocate(int capacity) {
  // One block: `capacity` attribute values, then `capacity` characters.
  // A paragraph of one position (an empty one) keeps it inside itself, without an allocation.
  const size_t slots = static_cast<size_t>(capacity);
  std::unique_ptr<std::byte[]> store;
  uint32_t* attrs = &m_inlineAttr;
  char16_t* items = &m_inlineItem;
  if (capacity > 1) {
    store.reset(new std::byte[slots * (sizeof(uint32_t) + sizeof(char16_t))]);
    attrs = reinterpret_cast<uint32_t*>(store.get());
    items = reinterpret_cast<char16_t*>(store.get() + slots * sizeof(uint32_t));
  }
  const int keep = std::clamp(m_charCount, 0, capacity);
  if (keep > 0) {
    std::memmove(items, m_charItems.get(), sizeof(char16_t) * static_cast<size_t>(keep));
    std::memmove(attrs, m_charAttrs.get(), sizeof(uint32_t) * static_cast<size_t>(keep));
  }
  // Positions past the text start out zero, as callers may read them before writing.
  const size_t rest = static_cast<size_t>(capacity - keep);
  std::memset(items + keep, 0, sizeof(char16_t) * rest);
  std::memset(attrs + keep, 0, sizeof(uint32_t) * rest);
  m_charStore = std::move(store);
  m_charItems.Data = items;
  m_charAttrs.Data = attrs;
  if (m_objectRefs) {
    auto refs = std::make_unique<uint16_t[]>(static_cast<size_t>(capacity));
    if (keep > 0) std::memcpy(refs.get(), m_objectRefs.get(), sizeof(uint16_t) * static_cast<size_t>(keep));
    m_objectRefs = std::move(refs);
  }
  m_capacity = capacity;
}

void TParagraph::RecordChanged() {
  if (m_block != nullptr) {
    if (IWPEditRecorder* recorder = m_block->Recorder()) recorder->ParagraphChanged(*this);
  }
}

void TParagraph::SetCharAttrIndex(int index, uint32_t attrIndex) {
  m_charAttrs[index] = (m_charAttrs[index] & kCharMarkMask) | (attrIndex & kCharAttrIndexMask);
  Include(psMustReformat);
}

void TParagraph::ChangeCharMarks(int index, uint32_t set, uint32_t clear) {
  m_charAttrs[index] = (m_charAttrs[index] | (set & kCharMarkMask)) & ~(clear & kCharMarkMask);
}

void TParagraph::SetText(std::u16string_view text, uint32_t attrIndex) {
  TWPTextObj::ObjectOrderChanged();
  const int length = static_cast<int>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c != 13; }));
  // The new text holds no objects: the old ones go with the characters that placed them.
  FreeObjects();
  m_objectRefs.reset();
  m_charCount = 0;
  Reallocate(length + 1);
  for (char16_t c : text) {
    if (c == 13) continue;
    m_charItems[m_charCount] = c;
    m_charAttrs[m_charCount] = attrIndex;
    ++m_charCount;
  }
  m_layout.reset();
  Include(psMustReformat);
}

void TParagraph::AppendChar(char16_t ch, uint32_t attrValue) {
  RecordChanged();
  // Geometric growth keeps long appends (readers) linear; the spare room is never less than six.
  if (m_capacity < m_charCount + kCharGrowSpare) {
    Reallocate(std::max(m_charCount + kCharGrowSpare + 1, m_capacity + m_capacity / 2));
  }
  m_charAttrs[m_charCount] = attrValue;
  m_charItems[m_charCount] = ch;
  ++m_charCount;
  Include(psMustReformat);
  Include(psModified);
}

void TParagraph::AppendChars(const char16_t* chars, int count, uint32_t attrValue, int reserve) {
  if (count <= 0) return;
  RecordChanged();
  const int needed = m_charCount + count;
  if (m_capacity < needed + 1) {
    // An empty paragraph gets exactly its run (or what the caller reserves); a growing one grows geometrically.
    Reallocate(m_charCount == 0 ? std::max(needed, reserve) + 1
                                : std::max({needed + kCharGrowSpare + 1, m_capacity + m_capacity / 2, reserve + 1}));
  }
  std::memcpy(m_charItems.get() + m_charCount, chars, sizeof(char16_t) * static_cast<size_t>(count));
  std::fill_n(m_charAttrs.get() + m_charCount, count, attrValue);
  m_charCount = needed;
  Include(psMustReformat);
  Include(psModified);
}

void TParagraph::EnsureCapacity(int n) {
  if (m_capacity >= n + 1) return;
  const int oldCapacity = m_capacity;
  Reallocate(n + 1);
  const uint32_t fill = m_charCount > 0 ? m_charAttrs[m_charCount - 1] : 0;
  for (int i = std::max(m_charCount, 0); i < m_capacity; ++i) {
    if (i >= oldCapacity || i >= m_charCount) m_charAttrs[i] = fill;
  }
}

void TParagraph::TrimCapacity() {
  if (m_capacity != m_charCount + 1) Reallocate(m_charCount + 1);
}

uint32_t TParagraph::CharAttrIndexForInput(int pos) const {
  if (m_charCount == 0) {
    for (const TParagraph* p = PrevInDocument(); p != nullptr; p = p->PrevInDocument()) {
      if (p->m_charCount > 0) return p->m_charAttrs[p->m_charCount - 1] & kCharAttrIndexMask;
    }
    for (const TParagraph* p = NextInDocument(); p != nullptr; p = p->NextInDocument()) {
      if (p->m_charCount > 0) return p->m_charAttrs[0] & kCharAttrIndexMask;
    }
    return 0;
  }
  pos = std::clamp(pos, 0, m_charCount - 1);
  if (m_charItems[pos] <= 32 && pos > 0 && m_charItems[pos - 1] > 32) {
    return m_charAttrs[pos - 1] & kCharAttrIndexMask;
  }
  return m_charAttrs[pos] & kCharAttrIndexMask;
}

void TParagraph::ClearCharAttrs(bool alsoParagraph) {
  for (int i = 0; i < m_charCount; ++i) m_charAttrs[i] &= kCharMarkMask;
  m_defaultCharAttr = 0;
  Include(psMustReformat);
  if (alsoParagraph) DeleteAttrRange(WPAT_FirstCharAttr, WPAT_LastCharAttr);
}

bool TParagraph::IsDigitAt(int pos) const {
  return pos >= 0 && pos < m_charCount && m_charItems[pos] >= u'0' && m_charItems[pos] <= u'9';
}

// ---------------------------------------------------------------- text objects

void TParagraph::EnsureObjectRefs() {
  if (!m_objectRefs) m_objectRefs = std::make_unique<uint16_t[]>(static_cast<size_t>(m_capacity));
}

uint16_t TParagraph::ObjectRef(int index) const {
  if (!m_objectRefs || index < 0 || index >= m_capacity) return 0;
  return m_objectRefs[index];
}

void TParagraph::SetObjectRef(int index, uint16_t k) {
  TWPTextObj::ObjectOrderChanged();
  if (index < 0 || index >= m_capacity) return;
  EnsureObjectRefs();
  m_objectRefs[index] = k;
  Include(psMustReformat);
}

TWPTextObj* TParagraph::ObjectAt(int index) const {
  const uint16_t k = ObjectRef(index);
  if (k == 0 || k > m_objectList.size()) return nullptr;
  return m_objectList[k - 1u].get();
}

int TParagraph::AttachObject(std::unique_ptr<TWPTextObj> object) {
  if (!object) return 0;
  return object.release()->Attach(this);
}

void TParagraph::ReplaceCharItem(int index, char16_t ch) {
  if (index < 0 || index >= m_charCount || m_charItems[index] == ch) return;
  RecordChanged();
  m_charItems[index] = ch;
  Include(psMustReformat);
  Include(psModified);
}

void TParagraph::InsertCharAt(int index, char16_t ch, uint32_t attrValue) {
  RecordChanged();
  index = std::clamp(index, 0, m_charCount);
  if (m_capacity < m_charCount + 2) Reallocate(std::max(m_charCount + kCharGrowSpare + 1, m_capacity + m_capacity / 2));
  const size_t tail = static_cast<size_t>(m_charCount - index);
  std::memmove(m_charItems.get() + index + 1, m_charItems.get() + index, sizeof(char16_t) * tail);
  std::memmove(m_charAttrs.get() + index + 1, m_charAttrs.get() + index, sizeof(uint32_t) * tail);
  if (m_objectRefs) std::memmove(m_objectRefs.get() + index + 1, m_objectRefs.get() + index, sizeof(uint16_t) * tail);
  m_charItems[index] = ch;
  m_charAttrs[index] = attrValue;
  if (m_objectRefs) m_objectRefs[index] = 0;
  ++m_charCount;
  Include(psMustReformat);
  Include(psModified);
}

TWPTextObj* TParagraph::InsertObjectAt(int index, std::unique_ptr<TWPTextObj> object, char16_t code,
                                       uint32_t attrValue) {
  if (!object) return nullptr;
  if (m_objectList.size() >= 0xFFFF) return nullptr;  // the reference array holds 16-bit indices
  index = std::clamp(index, 0, m_charCount);
  InsertCharAt(index, code, attrValue);
  TWPTextObj* result = object.get();
  const int k = AttachObject(std::move(object));
  SetObjectRef(index, static_cast<uint16_t>(k));
  return result;
}

TWPTextObj* TParagraph::AppendObject(std::unique_ptr<TWPTextObj> object, char16_t code, uint32_t attrValue) {
  return InsertObjectAt(m_charCount, std::move(object), code, attrValue);
}

TWPTextObj* TParagraph::CreateObjectAt(int index, TWPTextObjType type, bool paired, bool closing) {
  auto object = TWPTextObj::Create(type);
  char16_t code = kObjCharSingle;
  if (paired) {
    object->SetObjFlags(wpobjfPaired | (closing ? wpobjfClosing : wpobjfOpening));
    code = closing ? kObjCharClosing : kObjCharOpening;
  }
  return InsertObjectAt(index, std::move(object), code, CharAttrIndexForInput(index));
}

TWPTextObj* TParagraph::AppendNewObject(TWPTextObjType type, bool paired, bool closing) {
  return CreateObjectAt(m_charCount, type, paired, closing);
}

std::vector<std::pair<int, TWPTextObj*>> TParagraph::ObjectsInOrder() const {
  std::vector<std::pair<int, TWPTextObj*>> out;
  if (!m_objectRefs) return out;
  for (int i = 0; i < m_charCount; ++i) {
    if (TWPTextObj* object = ObjectAt(i)) out.emplace_back(i, object);
  }
  return out;
}

void TParagraph::FreeObjects() {
  TWPTextObj::ObjectOrderChanged();
  std::vector<std::unique_ptr<TWPTextObj>> objects = std::move(m_objectList);
  m_objectList.clear();
  for (auto& object : objects) {
    if (!object) continue;
    object->m_paragraph = nullptr;
    object.reset();
  }
  if (m_objectRefs) std::memset(m_objectRefs.get(), 0, sizeof(uint16_t) * static_cast<size_t>(m_capacity));
}

TParagraph* NextText(const TParagraph* p) {
  TParagraph* q = p->NextInDocument();
  while (q != nullptr && !IsTextPar(q)) q = q->NextInDocument();
  return q;
}

TParagraph* PrevText(const TParagraph* p) {
  TParagraph* q = p->PrevInDocument();
  while (q != nullptr && !IsTextPar(q)) q = q->PrevInDocument();
  return q;
}

}  // namespace zant
