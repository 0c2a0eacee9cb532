// Paragraph tree operations, table navigation and construction, and character storage.
#include "WPParagraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "WPDocument.h"

namespace zant {

namespace {

// Maintains paragraphs as sibling chains that hang from a parent or a block, finds tables, rows
// and cells among them, and keeps each paragraph's characters and attribute values in one store.
// The insert methods check first, let PrepareChain take the paragraphs out of their old place, let
// AttachChain give them the new parent or block, and then join the sibling pointers. Text edits
// make room through Reallocate, write both arrays and then raise the count. Link changes advance
// s_treeGeneration and call TWPTextObj::ObjectOrderChanged, so orders and positions worked out
// earlier can be recognised as stale.
constexpr int kCharGrowSpare = 6;

// CreateTable puts a table inside paragraphs of these types, as it does for cells; other
// paragraphs get the table as their next sibling.
bool IsContainerType(TWPParagraphType type) {
  return type == wpPtALevel || type == wpPtBLevel || type == wpPtGroup;
}

}  // namespace

// Here, where text objects are complete.
TWPStyleExtra::TWPStyleExtra() = default;
TWPStyleExtra::~TWPStyleExtra() = default;

TParagraph::TParagraph(TWPRTFProps* props, TWPRTFDataBlock* block, int capacity)
    : TWPTextStyle(props) {
  // Knowing its block does not link the paragraph: it stays detached until an insert call places
  // it in a chain.
  SetOwnBlock(block);
  Reallocate(std::max(1, capacity));
}

// The document is told while the links still stand, because both the document and the paragraph
// that follows are found through them. Objects, children and character store go only after that.
TParagraph::~TParagraph() {
  if (TWPRTFDataCollection* document = Document()) {
    // References into this subtree are dropped; saved positions move to the paragraph after it.
    TParagraph* next = IsLinked() ? LastDescendant()->NextInDocument() : nullptr;
    document->ParagraphLeaving(*this, TWPLeaveReason::Destroyed, next, 0);
    TParagraph* active = document->ActiveParagraph();
    if (active != nullptr && (active == this || IsDescendant(active))) document->SetActiveParagraph(nullptr);
  }
  // UnlinkAlone is used instead of Unlink because the document has just been told, and a second
  // report and an undo record are not wanted here.
  if (IsLinked()) UnlinkAlone();
  FreeObjects();
  FreeChildren();
  FreeStore();
}

TParagraph* TParagraph::CreateParagraph(TWPRTFProps* props, TWPRTFDataBlock* block, int capacity) {
  return new TParagraph(props, block, capacity);
}

void TParagraph::Destroy(TParagraph* paragraph) { delete paragraph; }

TWPRTFDataCollection* TParagraph::Document() const { return Block() ? Block()->Owner() : nullptr; }

// The first paragraph of a block has neither a previous sibling nor a parent, so only the block's
// own pointer shows that it is linked. The head of a detached chain counts as not linked even when
// siblings follow it, and PrepareChain relies on this.
bool TParagraph::IsLinked() const { return m_prev != nullptr || ParentPar() != nullptr || IsFirstOfBlock(); }

bool TParagraph::IsFirstOfBlock() const { return Block() != nullptr && Block()->m_firstPar == this; }

void TParagraph::SetParagraphType(TWPParagraphType type) {
  if (m_type == type) return;
  m_type = type;
  Include(psMustReformat);
}

// ---------------------------------------------------------------- tree links

void TParagraph::FreeChildren() {
  TWPTextObj::ObjectOrderChanged();
  TParagraph* child = ChildPar();
  // The link is cleared before the chain is freed, so this paragraph never points to a deleted
  // child.
  SetFirstChild(nullptr);
  FreeChainQuietly(child);
}

// Frees the paragraph given and all siblings after it. If it is the first child of a parent, the
// caller must clear that parent's link itself, as FreeChildren does; the link from a previous
// sibling or from the block is cleared here.
void TParagraph::FreeChainQuietly(TParagraph* child) {
  TWPTextObj::ObjectOrderChanged();
  ++s_treeGeneration;
  if (child != nullptr && child->m_prev != nullptr) child->m_prev->m_next = nullptr;
  while (child != nullptr) {
    TParagraph* next = child->m_next;
    child->m_prev = nullptr;
    child->m_next = nullptr;
    // This has to come before SetOwnBlock, which ignores a paragraph that still has a parent. The
    // block stays known for the test of its first paragraph in between.
    child->SetParent(nullptr);
    if (next != nullptr) next->m_prev = nullptr;
    // The caller has already told the document that the whole subtree goes.
    if (child->Block() != nullptr && child->Block()->m_firstPar == child) child->Block()->m_firstPar = nullptr;
    // Without a block the destructor finds no document and reports nothing. Its own children are
    // then freed in the same quiet way through FreeChildren.
    child->SetOwnBlock(nullptr);
    delete child;
    child = next;
  }
}

// Takes out this one paragraph with its children and joins its neighbours to each other. It
// reports and records nothing, so callers do that beforehand.
void TParagraph::UnlinkAlone() {
  TWPTextObj::ObjectOrderChanged();
  ++s_treeGeneration;
  if (m_prev != nullptr) {
    m_prev->m_next = m_next;
  } else if (ParentPar() != nullptr) {
    if (ParentPar()->ChildPar() == this) ParentPar()->SetFirstChild(m_next);
  } else if (IsFirstOfBlock()) {
    Block()->m_firstPar = m_next;
  }
  if (m_next != nullptr) m_next->m_prev = m_prev;
  m_prev = nullptr;
  m_next = nullptr;
  SetParent(nullptr);
}

void TParagraph::SetBlockRecursive(TWPRTFDataBlock* block) {
  // Children belong to the block through their parent.
  SetOwnBlock(block);
}

// Sets parent and block from this paragraph to the end of its chain. The sibling pointers at both
// ends are left to the caller.
void TParagraph::AttachChain(TParagraph* parent, TWPRTFDataBlock* block) {
  TWPTextObj::ObjectOrderChanged();
  ++s_treeGeneration;
  for (TParagraph* p = this; p != nullptr; p = p->m_next) {
    p->SetParent(parent);
    // Under a parent, Block already answers with the parent's block, so this applies to top-level
    // chains that come from elsewhere.
    if (p->Block() != block) p->SetBlockRecursive(block);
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
  // Unlink has cleared the next pointer of a paragraph that was linked, so that one is its own
  // end; only a detached chain is really walked.
  TParagraph* last = p;
  while (last->m_next != nullptr) last = last->m_next;
  return last;
}

// Every check runs before p leaves its old place, so a refused call leaves the tree as it was.
// With siblings a, b and a detached chain x, y, inserting x after a makes y the last of the chain
// and gives a, x, y, b.
void TParagraph::InsertAfter(TParagraph* p) {
  if (p == nullptr) throw EWPEngineError("Cannot assign <nil>!");
  if (p == this) throw EWPEngineError("Circular reference!");
  if (p->Props() != Props()) throw EWPEngineError("The paragraphs must not use different RTFDataProps!");
  if (m_next == p) return;
  if (p->IsDescendant(this)) throw EWPEngineError("Circular reference!");
  TParagraph* last = PrepareChain(p);
  p->AttachChain(ParentPar(), Block());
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
  p->AttachChain(ParentPar(), Block());
  p->m_prev = m_prev;
  if (m_prev != nullptr) {
    m_prev->m_next = p;
  } else if (ParentPar() != nullptr) {
    // This paragraph was the first child, so the parent must now start at p, or the inserted chain
    // could not be reached from above. The next branch does the same for a block.
    ParentPar()->SetFirstChild(p);
  } else if (IsFirstOfBlock()) {
    Block()->m_firstPar = p;
  }
  last->m_next = this;
  m_prev = last;
}

// Puts p, or the detached chain it heads, in front of the existing children. Null has a meaning of
// its own: it frees all children.
void TParagraph::InsertFirstChild(TParagraph* p) {
  if (p == nullptr) {
    if (ChildPar() == nullptr) return;
    if (TWPRTFDataCollection* document = Document()) {
      // FreeChildren reports nothing, so each child is reported while it is still linked. The end
      // of this paragraph's own text is passed as the place that replaces positions in the
      // children.
      for (TParagraph* child = ChildPar(); child != nullptr; child = child->m_next) {
        document->ParagraphLeaving(*child, TWPLeaveReason::ChildrenFreed, this, CharCount());
      }
    }
    FreeChildren();
    Include(psMustReformat);
    return;
  }
  if (p == this) throw EWPEngineError("Circular reference!");
  if (p->Props() != Props()) throw EWPEngineError("The paragraphs must not use different RTFDataProps!");
  if (p->IsDescendant(this)) throw EWPEngineError("Circular reference!");
  if (ChildPar() == p) return;
  TParagraph* last = PrepareChain(p);
  p->AttachChain(this, Block());
  last->m_next = ChildPar();
  if (ChildPar() != nullptr) ChildPar()->m_prev = last;
  SetFirstChild(p);
  p->m_prev = nullptr;
}

// Null appends a new empty paragraph, and the appended paragraph is returned in either case. A
// child from the middle of the list moves to its end.
TParagraph* TParagraph::AppendChild(TParagraph* p) {
  if (p == nullptr) p = CreateParagraph(Props(), Block());
  if (ChildPar() == nullptr) {
    InsertFirstChild(p);
  } else {
    TParagraph* last = ChildPar();
    while (last->m_next != nullptr) last = last->m_next;
    // p may already be the last child, and InsertAfter throws when asked to link a paragraph to
    // itself.
    if (last != p) last->InsertAfter(p);
  }
  return p;
}

void TParagraph::Unlink() {
  TWPTextObj::ObjectOrderChanged();
  if (TWPRTFDataCollection* document = Document()) {
    document->ParagraphLeaving(*this, TWPLeaveReason::Unlinked, nullptr, 0);
    TParagraph* active = document->ActiveParagraph();
    // The children leave together with this paragraph, so an active paragraph anywhere below it
    // has to be given up too.
    if (active != nullptr && (active == this || IsDescendant(active))) document->SetActiveParagraph(nullptr);
  }
  // The recorder is called before the links are cut, while the paragraph can still be located in
  // the tree. A detached paragraph has no place to record.
  if (Block() != nullptr && IsLinked()) {
    if (IWPEditRecorder* recorder = Block()->Recorder()) recorder->ParagraphRemoved(*this);
  }
  UnlinkAlone();
}

// Cuts off this paragraph together with all siblings after it, as one detached chain that keeps
// its block. Inserting the head later moves them all. Neither the document nor the undo recorder
// is told.
void TParagraph::DetachRest() {
  TWPTextObj::ObjectOrderChanged();
  ++s_treeGeneration;
  if (m_prev != nullptr) {
    m_prev->m_next = nullptr;
  } else if (ParentPar() != nullptr) {
    if (ParentPar()->ChildPar() == this) ParentPar()->SetFirstChild(nullptr);
  } else if (IsFirstOfBlock()) {
    Block()->m_firstPar = nullptr;
  }
  m_prev = nullptr;
  for (TParagraph* p = this; p != nullptr; p = p->m_next) p->SetParent(nullptr);
}

// ---------------------------------------------------------------- navigation

TParagraph* TParagraph::NextInDocument() const {
  if (ChildPar() != nullptr) return ChildPar();
  // Without children the walk climbs until some level has a next sibling. From the last cell of a
  // table it passes the row and the table and arrives at the paragraph after the table.
  for (const TParagraph* p = this; p != nullptr; p = p->ParentPar()) {
    if (p->m_next != nullptr) return p->m_next;
  }
  return nullptr;
}

TParagraph* TParagraph::NextInDocumentAcrossBlocks() const {
  if (TParagraph* next = NextInDocument()) return next;
  TWPRTFDataCollection* document = Document();
  if (document == nullptr) return nullptr;
  // An index of -1 would make i start at 0, and the test i > 0 then ends the loop at once. Blocks
  // without paragraphs are passed over.
  for (int i = document->IndexOfBlock(Block()) + 1; i > 0 && i < document->BlockCount(); ++i) {
    if (TParagraph* first = document->BlockAt(i)->FirstPar()) return first;
  }
  return nullptr;
}

TParagraph* TParagraph::PrevInDocument() const {
  // In pre-order the paragraph just before this one is the deepest last one under the previous
  // sibling, not that sibling itself.
  if (m_prev != nullptr) return m_prev->LastDescendant();
  return ParentPar();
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
  TParagraph* p = ChildPar();
  while (p != nullptr && n-- > 0) p = p->m_next;
  return p;
}

int TParagraph::ChildCount() const {
  int count = 0;
  for (TParagraph* p = ChildPar(); p != nullptr; p = p->m_next) ++count;
  return count;
}

int TParagraph::IndexInSiblings() const {
  int index = 0;
  for (const TParagraph* p = m_prev; p != nullptr; p = p->m_prev) ++index;
  return index;
}

TParagraph* TParagraph::LastDescendant() {
  TParagraph* p = this;
  while (p->ChildPar() != nullptr) p = p->ChildPar()->LastSibling();
  return p;
}

// True when p lies at any depth below this paragraph. A paragraph is not its own descendant, so
// callers test for equality separately.
bool TParagraph::IsDescendant(const TParagraph* p) const {
  if (p == nullptr) return false;
  for (const TParagraph* q = p->ParentPar(); q != nullptr; q = q->ParentPar()) {
    if (q == this) return true;
  }
  return false;
}

// ---------------------------------------------------------------- tables

TParagraph* TParagraph::Cell() {
  for (TParagraph* p = this; p != nullptr; p = p->ParentPar()) {
    // The flag alone is not enough: the parent must be a row as well. Callers therefore use the
    // cell's parent without a null test. In nested tables the innermost cell is found.
    if (p->Has(psIsCell) && p->ParentPar() != nullptr && p->ParentPar()->IsRow()) return p;
  }
  return nullptr;
}

TParagraph* TParagraph::Row() {
  for (TParagraph* p = this; p != nullptr; p = p->ParentPar()) {
    if (p->IsRow()) return p;
  }
  return nullptr;
}

TParagraph* TParagraph::Table() {
  for (TParagraph* p = this; p != nullptr; p = p->ParentPar()) {
    if (p->IsTable()) return p;
  }
  return nullptr;
}

int TParagraph::RowCount() {
  TParagraph* table = Table();
  if (table == nullptr) return 0;
  int count = 0;
  for (TParagraph* p = table->ChildPar(); p != nullptr; p = p->m_next) {
    if (p->IsRow()) ++count;
  }
  return count;
}

// Counts the further cells merged into this one from the right, not the cell itself. In a row A,
// B, C, D with B and C merged, A gives 2, B gives -1 and D gives 0. Outside a cell the result is 0
// too.
int TParagraph::ColSpan() {
  TParagraph* cell = Cell();
  if (cell == nullptr) return 0;
  if (cell->Has(psColMerged)) return -1;
  int span = 0;
  for (TParagraph* p = cell->m_next; p != nullptr && p->Has(psColMerged); p = p->m_next) ++span;
  return span;
}

// Counts the merged cells directly below, again without the cell itself. Unlike ColSpan it has no
// -1 for a cell that is merged away.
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
  // The column is the plain sibling index, so merged cells must stay in their rows as paragraphs
  // or the columns no longer line up. A nearest row that is too short gives null; rows beyond it
  // are not tried.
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
  TParagraph* row = cell->ParentPar();
  TParagraph* candidate = cell->m_next;
  // Merged cells are passed over because their area belongs to another cell. When a row has
  // nothing left, the search goes on in the next one, also past empty rows, and ends with null
  // after the last.
  while (true) {
    while (candidate != nullptr && (candidate->Has(psColMerged) || candidate->Has(psRowMerged))) {
      candidate = candidate->m_next;
    }
    if (candidate != nullptr) return candidate;
    do {
      row = row->m_next;
    } while (row != nullptr && !row->IsRow());
    if (row == nullptr) return nullptr;
    candidate = row->ChildPar();
  }
}

TParagraph* TParagraph::FirstCell() {
  if (IsRow()) return ChildPar();
  if (IsTable()) {
    for (TParagraph* row = ChildPar(); row != nullptr; row = row->m_next) {
      if (row->IsRow()) return row->ChildPar();
    }
    return nullptr;
  }
  TParagraph* cell = Cell();
  return cell ? cell->ParentPar()->ChildPar() : nullptr;
}

int TParagraph::CellCount() {
  if (IsTable()) {
    // Rows may differ in length, so a table answers with its longest row.
    int most = 0;
    for (TParagraph* row = ChildPar(); row != nullptr; row = row->m_next) {
      if (row->IsRow()) most = std::max(most, row->ChildCount());
    }
    return most;
  }
  if (IsRow()) return ChildCount();
  TParagraph* cell = Cell();
  return cell ? cell->ParentPar()->ChildCount() : 0;
}

TParagraph* TParagraph::CellAt(int n) {
  TParagraph* cell = FirstCell();
  while (cell != nullptr && n-- > 0) cell = cell->m_next;
  return n < 0 ? cell : nullptr;
}

TParagraph* TParagraph::RowAt(int n) {
  TParagraph* table = Table();
  if (table == nullptr || n < 0) return nullptr;
  for (TParagraph* row = table->ChildPar(); row != nullptr; row = row->m_next) {
    // The counter goes down only for rows, because the type is tested first; other children of the
    // table do not shift the numbering.
    if (row->IsRow() && n-- == 0) return row;
  }
  return nullptr;
}

TParagraph* TParagraph::CreateTable() {
  if (IsRow()) return nullptr;
  TParagraph* table = CreateParagraph(Props(), Block());
  // A new paragraph already carries psMustReformat, so the type can be set without
  // SetParagraphType.
  table->m_type = wpPtTable;
  if (IsCell() || IsContainerType(m_type)) {
    InsertFirstChild(table);
  } else {
    InsertAfter(table);
  }
  return table;
}

// The row is linked into the table at once, and the builder returned merely points to it. Call
// AddCell on the builder for each cell, then pass it to EndRow.
std::unique_ptr<TWPTableRowStyle> TParagraph::BeginRow(TParagraph* previousRow, bool asLastChild) {
  if (!IsTable()) throw EWPEngineError("Execute BeginRow only for paragraphs created by CreateTable");
  TParagraph* row = CreateParagraph(Props(), Block());
  row->m_type = wpPtTr;
  if (asLastChild) {
    AppendChild(row);
  } else if (previousRow != nullptr && previousRow->IsRow() && previousRow->ParentPar() == this) {
    // A previous row from another table is not used as the anchor; the new row then becomes the
    // first child of this table.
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
  for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->m_next) {
    int value = 0;
    // A cell with a fixed width loses its percentage width and takes no part in the sum.
    if (cell->HasAttr(WPAT_COLWIDTH)) {
      cell->DeleteAttr(WPAT_COLWIDTH_PC);
    } else if (cell->HasAttr(WPAT_COLWIDTH_PC, value)) {
      sum += value;
    }
  }
  if (sum > 0) {
    // The percentages are scaled to add up to exactly 10000, and the cell that uses up the
    // remaining sum takes whatever is left, rounding included. Three cells with 1 each get 3333,
    // 3333 and 10000 - 6666 = 3334.
    int64_t sumLeft = sum;
    int64_t givenLeft = 10000;
    for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->m_next) {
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
  for (TParagraph* cell = ChildPar(); cell != nullptr; cell = cell->m_next) cell->Include(psIsCell);
}

TParagraph* TWPTableRowStyle::AddCell() {
  TParagraph* cell = TParagraph::CreateParagraph(Props(), m_row->Block());
  cell->AssignAttrRange(*this, 1, 255);
  cell->CopyTabsFrom(*this);
  // Cell recognises only children of a row that carry this flag.
  cell->Include(psIsCell);
  m_row->AppendChild(cell);
  return cell;
}

// ---------------------------------------------------------------- characters

void TParagraph::Reallocate(int capacity) {
  capacity = std::max(1, capacity);
  const size_t slots = static_cast<size_t>(capacity);
  // Capacity 1 means the position inside the paragraph, which cannot hold text, so nothing is
  // kept. A capacity below the count cuts the text off.
  const int keep = capacity > 1 ? std::clamp(CharCount(), 0, capacity) : 0;
  TStore fresh{};
  uint32_t* attrs = &fresh.Inline.Attr;
  char16_t* items = &fresh.Inline.Item;
  if (capacity > 1) {
    // Attributes stand before characters so that the 32-bit values stay aligned. With capacity 7
    // the block has 8 + 7 * 6 = 50 bytes, attributes from byte 8 and characters from byte 36.
    fresh.Heap = new std::byte[kStoreHeader + slots * (sizeof(uint32_t) + sizeof(char16_t))];
    *reinterpret_cast<TStoreHeader*>(fresh.Heap) = TStoreHeader{keep, capacity};
    attrs = reinterpret_cast<uint32_t*>(fresh.Heap + kStoreHeader);
    items = reinterpret_cast<char16_t*>(fresh.Heap + kStoreHeader + slots * sizeof(uint32_t));
  }
  if (keep > 0) {
    std::memmove(items, ItemsData(), sizeof(char16_t) * static_cast<size_t>(keep));
    std::memmove(attrs, AttrsData(), sizeof(uint32_t) * static_cast<size_t>(keep));
  }
  // Positions past the text start out zero, as callers may read them before writing.
  const size_t rest = static_cast<size_t>(capacity - keep);
  std::memset(items + keep, 0, sizeof(char16_t) * rest);
  std::memset(attrs + keep, 0, sizeof(uint32_t) * rest);
  // The object references must stay as long as the character arrays. The new array starts out
  // zero, so added positions refer to no object.
  if (uint16_t* old = RefsData()) {
    auto refs = std::make_unique<uint16_t[]>(slots);
    if (keep > 0) std::memcpy(refs.get(), old, sizeof(uint16_t) * static_cast<size_t>(keep));
    Extra().ObjectRefs = std::move(refs);
  }
  // ItemsData and AttrsData read the old store up to here, so it can be freed only after the
  // copying.
  FreeStore();
  m_store = fresh;
  m_onHeap = capacity > 1;
}

void TParagraph::FreeStore() {
  if (m_onHeap) delete[] m_store.Heap;
  m_onHeap = false;
  m_store = TStore{};
}

TWPRTFDataBlock* TParagraph::Block() const {
  const TParagraph* p = this;
  // The lowest bit of m_up tells a block from a parent; aligned addresses leave it free. Only the
  // topmost paragraph stores the block, so the loop climbs to it, and a zero there means no block.
  while ((p->m_up & kUpIsBlock) == 0) {
    if (p->m_up == 0) return nullptr;
    p = reinterpret_cast<const TParagraph*>(p->m_up);
  }
  return reinterpret_cast<TWPRTFDataBlock*>(p->m_up & ~kUpIsBlock);
}

// Null turns a child into a top-level paragraph. For one without a parent it changes nothing, so
// its block link is not lost.
void TParagraph::SetParent(TParagraph* parent) {
  if (parent != nullptr) {
    m_up = reinterpret_cast<uintptr_t>(parent);
  } else if (ParentPar() != nullptr) {
    // Leaving the parent, the paragraph stays with the block it was in.
    TWPRTFDataBlock* block = Block();
    m_up = block != nullptr ? reinterpret_cast<uintptr_t>(block) | kUpIsBlock : 0;
  }
}

void TParagraph::SetOwnBlock(TWPRTFDataBlock* block) {
  // Under a parent m_up holds that parent, and writing a block here would cut the connection.
  if (ParentPar() != nullptr) return;
  m_up = block != nullptr ? reinterpret_cast<uintptr_t>(block) | kUpIsBlock : 0;
}

const std::vector<std::unique_ptr<TWPTextObj>>& TParagraph::ObjectList() const {
  static const std::vector<std::unique_ptr<TWPTextObj>> none;
  return ExtraIfAny() ? ExtraIfAny()->ObjectList : none;
}

void TParagraph::ResetRefs() {
  if (TWPStyleExtra* extra = ExtraIfAny()) extra->ObjectRefs.reset();
}

// Call this before the first write, while the recorder can still read the old content.
void TParagraph::RecordChanged() {
  if (Block() != nullptr) {
    if (IWPEditRecorder* recorder = Block()->Recorder()) recorder->ParagraphChanged(*this);
  }
}

void TParagraph::SetCharAttrIndex(int index, uint32_t attrIndex) {
  // A value of 0x05000003 with the new index 9 becomes 0x05000009.
  AttrsData()[index] = (AttrsData()[index] & kCharMarkMask) | (attrIndex & kCharAttrIndexMask);
  Include(psMustReformat);
}

void TParagraph::ChangeCharMarks(int index, uint32_t set, uint32_t clear) {
  // Clearing comes last, so a mark named in both sets ends up cleared. The paragraph is not marked
  // for layout.
  AttrsData()[index] = (AttrsData()[index] | (set & kCharMarkMask)) & ~(clear & kCharMarkMask);
}

void TParagraph::SetText(std::u16string_view text, uint32_t attrIndex) {
  TWPTextObj::ObjectOrderChanged();
  const int length = static_cast<int>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c != 13; }));
  // The new text holds no objects: the old ones go with the characters that placed them.
  FreeObjects();
  ResetRefs();
  SetCharCount(0);
  // With the count already 0 nothing is copied over. The text passed in must not lie in this
  // paragraph's own store, which is released here before the characters are read.
  Reallocate(length + 1);
  for (char16_t c : text) {
    if (c == 13) continue;
    ItemsData()[CharCount()] = c;
    AttrsData()[CharCount()] = attrIndex;
    SetCharCount(CharCount() + 1);
  }
  m_layout.reset();
  Include(psMustReformat);
}

void TParagraph::AppendChar(char16_t ch, uint32_t attrValue) {
  RecordChanged();
  // Geometric growth keeps long appends (readers) linear; the spare room is never less than six.
  if (Capacity() < CharCount() + kCharGrowSpare) {
    Reallocate(std::max(CharCount() + kCharGrowSpare + 1, Capacity() + Capacity() / 2));
  }
  AttrsData()[CharCount()] = attrValue;
  ItemsData()[CharCount()] = ch;
  SetCharCount(CharCount() + 1);
  Include(psMustReformat);
  Include(psModified);
}

void TParagraph::AppendChars(const char16_t* chars, int count, uint32_t attrValue, int reserve) {
  if (count <= 0) return;
  RecordChanged();
  const int needed = CharCount() + count;
  // One position beyond the text is always left free. Five characters in an empty paragraph give
  // capacity 6; three more need 8, and the store grows to max(8 + 7, 9, 1) = 15.
  if (Capacity() < needed + 1) {
    // An empty paragraph gets exactly its run (or what the caller reserves); a growing one grows geometrically.
    Reallocate(CharCount() == 0 ? std::max(needed, reserve) + 1
                                : std::max({needed + kCharGrowSpare + 1, Capacity() + Capacity() / 2, reserve + 1}));
  }
  std::memcpy(ItemsData() + CharCount(), chars, sizeof(char16_t) * static_cast<size_t>(count));
  std::fill_n(AttrsData() + CharCount(), count, attrValue);
  SetCharCount(needed);
  Include(psMustReformat);
  Include(psModified);
}

void TParagraph::EnsureCapacity(int n) {
  if (Capacity() >= n + 1) return;
  const int oldCapacity = Capacity();
  Reallocate(n + 1);
  // Positions past the text take over the whole value of the last character, marks included, or
  // zero when there is no text.
  const uint32_t fill = CharCount() > 0 ? AttrsData()[CharCount() - 1] : 0;
  for (int i = std::max(CharCount(), 0); i < Capacity(); ++i) {
    if (i >= oldCapacity || i >= CharCount()) AttrsData()[i] = fill;
  }
}

void TParagraph::TrimCapacity() {
  // For an empty paragraph this means capacity 1, which gives up the allocation.
  if (Capacity() != CharCount() + 1) Reallocate(CharCount() + 1);
}

uint32_t TParagraph::CharAttrIndexForInput(int pos) const {
  // An empty paragraph borrows from the last character of the nearest text before it, then from
  // the first character after it, and otherwise uses index 0.
  if (CharCount() == 0) {
    for (const TParagraph* p = PrevInDocument(); p != nullptr; p = p->PrevInDocument()) {
      if (p->CharCount() > 0) return p->AttrsData()[p->CharCount() - 1] & kCharAttrIndexMask;
    }
    for (const TParagraph* p = NextInDocument(); p != nullptr; p = p->NextInDocument()) {
      if (p->CharCount() > 0) return p->AttrsData()[0] & kCharAttrIndexMask;
    }
    return 0;
  }
  pos = std::clamp(pos, 0, CharCount() - 1);
  // On a blank right after a word, input continues with the word's attributes. In "ab c", position
  // 2 is the blank, so the index of "b" is returned.
  if (ItemsData()[pos] <= 32 && pos > 0 && ItemsData()[pos - 1] > 32) {
    return AttrsData()[pos - 1] & kCharAttrIndexMask;
  }
  return AttrsData()[pos] & kCharAttrIndexMask;
}

void TParagraph::ClearCharAttrs(bool alsoParagraph) {
  // Each index becomes 0 while the marks stay.
  for (int i = 0; i < CharCount(); ++i) AttrsData()[i] &= kCharMarkMask;
  m_defaultCharAttr = 0;
  Include(psMustReformat);
  if (alsoParagraph) DeleteAttrRange(WPAT_FirstCharAttr, WPAT_LastCharAttr);
}

bool TParagraph::IsDigitAt(int pos) const {
  return pos >= 0 && pos < CharCount() && ItemsData()[pos] >= u'0' && ItemsData()[pos] <= u'9';
}

// ---------------------------------------------------------------- text objects

void TParagraph::EnsureObjectRefs() {
  if (!RefsData()) Extra().ObjectRefs = std::make_unique<uint16_t[]>(static_cast<size_t>(Capacity()));
}

uint16_t TParagraph::ObjectRef(int index) const {
  if (!RefsData() || index < 0 || index >= Capacity()) return 0;
  return RefsData()[index];
}

void TParagraph::SetObjectRef(int index, uint16_t k) {
  TWPTextObj::ObjectOrderChanged();
  if (index < 0 || index >= Capacity()) return;
  EnsureObjectRefs();
  RefsData()[index] = k;
  Include(psMustReformat);
}

TWPTextObj* TParagraph::ObjectAt(int index) const {
  const uint16_t k = ObjectRef(index);
  // References count from 1, so k refers to entry k - 1. An emptied slot also gives null.
  if (k == 0 || k > ObjectList().size()) return nullptr;
  return ObjectList()[k - 1u].get();
}

int TParagraph::AttachObject(std::unique_ptr<TWPTextObj> object) {
  if (!object) return 0;
  return object.release()->Attach(this);
}

void TParagraph::ReplaceCharItem(int index, char16_t ch) {
  // An unchanged character returns before RecordChanged, so no undo step arises for it.
  if (index < 0 || index >= CharCount() || ItemsData()[index] == ch) return;
  RecordChanged();
  ItemsData()[index] = ch;
  Include(psMustReformat);
  Include(psModified);
}

void TParagraph::InsertCharAt(int index, char16_t ch, uint32_t attrValue) {
  RecordChanged();
  index = std::clamp(index, 0, CharCount());
  if (Capacity() < CharCount() + 2) Reallocate(std::max(CharCount() + kCharGrowSpare + 1, Capacity() + Capacity() / 2));
  const size_t tail = static_cast<size_t>(CharCount() - index);
  std::memmove(ItemsData() + index + 1, ItemsData() + index, sizeof(char16_t) * tail);
  std::memmove(AttrsData() + index + 1, AttrsData() + index, sizeof(uint32_t) * tail);
  if (RefsData()) std::memmove(RefsData() + index + 1, RefsData() + index, sizeof(uint16_t) * tail);
  ItemsData()[index] = ch;
  AttrsData()[index] = attrValue;
  // The move leaves the old reference at this position as well. References 0 3 0 with an insertion
  // at 1 become 0 3 3 0, and clearing gives 0 0 3 0, so the object keeps one position.
  if (RefsData()) RefsData()[index] = 0;
  SetCharCount(CharCount() + 1);
  Include(psMustReformat);
  Include(psModified);
}

TWPTextObj* TParagraph::InsertObjectAt(int index, std::unique_ptr<TWPTextObj> object, char16_t code,
                                       uint32_t attrValue) {
  if (!object) return nullptr;
  // This is tested before the character goes in, so a refusal leaves the text unchanged; the
  // object is then freed with its pointer.
  if (ObjectListMut().size() >= 0xFFFF) return nullptr;  // the reference array holds 16-bit indices
  // InsertCharAt limits only its own copy of the index, and SetObjectRef below needs the same
  // position.
  index = std::clamp(index, 0, CharCount());
  InsertCharAt(index, code, attrValue);
  TWPTextObj* result = object.get();
  const int k = AttachObject(std::move(object));
  SetObjectRef(index, static_cast<uint16_t>(k));
  return result;
}

TWPTextObj* TParagraph::AppendObject(std::unique_ptr<TWPTextObj> object, char16_t code, uint32_t attrValue) {
  return InsertObjectAt(CharCount(), std::move(object), code, attrValue);
}

TWPTextObj* TParagraph::CreateObjectAt(int index, TWPTextObjType type, bool paired, bool closing) {
  auto object = TWPTextObj::Create(type);
  char16_t code = kObjCharSingle;
  // The closing argument counts only for paired objects; a single object ignores it.
  if (paired) {
    object->SetObjFlags(wpobjfPaired | (closing ? wpobjfClosing : wpobjfOpening));
    code = closing ? kObjCharClosing : kObjCharOpening;
  }
  return InsertObjectAt(index, std::move(object), code, CharAttrIndexForInput(index));
}

TWPTextObj* TParagraph::AppendNewObject(TWPTextObjType type, bool paired, bool closing) {
  return CreateObjectAt(CharCount(), type, paired, closing);
}

std::vector<std::pair<int, TWPTextObj*>> TParagraph::ObjectsInOrder() const {
  std::vector<std::pair<int, TWPTextObj*>> out;
  if (!RefsData()) return out;
  // Only objects that a character refers to are returned; one that merely sits in the list does
  // not appear.
  for (int i = 0; i < CharCount(); ++i) {
    if (TWPTextObj* object = ObjectAt(i)) out.emplace_back(i, object);
  }
  return out;
}

void TParagraph::FreeObjects() {
  TWPTextObj::ObjectOrderChanged();
  if (ExtraIfAny() == nullptr) return;
  // The list is emptied before the objects are destroyed, so none of them can be reached through
  // this paragraph meanwhile.
  std::vector<std::unique_ptr<TWPTextObj>> objects = std::move(ObjectListMut());
  ObjectListMut().clear();
  for (auto& object : objects) {
    if (!object) continue;
    object->m_paragraph = nullptr;
    object.reset();
  }
  // The entries would refer to slots that no longer exist. The array itself stays for later
  // objects.
  if (RefsData()) std::memset(RefsData(), 0, sizeof(uint16_t) * static_cast<size_t>(Capacity()));
}

// Tables and rows are stepped through but not returned, so from the paragraph before a table the
// next one is its first cell. The search stays within the block.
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
