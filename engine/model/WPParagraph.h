// Paragraphs: one node of a block's paragraph tree, holding UTF-16 text with per-character attribute values.
// Tables, rows and cells are paragraphs too. The tree owns its nodes: a block owns its first top-level
// paragraph and the sibling chain after it, a paragraph owns its children. Destroying a paragraph first
// clears every document reference to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "WPRTEDefs.h"
#include "WPTextObj.h"
#include "WPTextStyle.h"

namespace zant {

class TWPRTFDataBlock;
class TWPRTFDataCollection;
class TWPTableRowStyle;
struct CharAttrRecord;

// Base of the layout data a paragraph carries for the layout engine; owned and freed with the paragraph.
class TWPParagraphLayoutData {
 public:
  virtual ~TWPParagraphLayoutData() = default;
};

class TParagraph : public TWPTextStyle {
 public:
  // capacity: room for that many characters (at least one position).
  TParagraph(TWPRTFProps* props, TWPRTFDataBlock* block, int capacity = 1);
  ~TParagraph() override;

  // A new detached empty paragraph of type "div"; linking it into a tree hands it to the tree.
  static TParagraph* CreateParagraph(TWPRTFProps* props, TWPRTFDataBlock* block, int capacity = 1);
  // Unlinks (when linked) and frees the paragraph with its children.
  static void Destroy(TParagraph* paragraph);
  // Frees a sibling chain whose document references were already dropped, without telling anyone.
  static void FreeChainQuietly(TParagraph* first);

  // Type and states.
  TWPParagraphType ParagraphType() const { return m_type; }
  void SetParagraphType(TWPParagraphType type);
  uint64_t ParStates() const { return m_parStates; }
  void SetParStates(uint64_t states) { m_parStates = states & kParStateMask; }
  bool Has(TParagraphState state) const { return (m_parStates & ParStateBit(state)) != 0; }
  void Include(TParagraphState state) { m_parStates |= ParStateBit(state); }
  void Exclude(TParagraphState state) { m_parStates &= ~ParStateBit(state); }
  void SetState(TParagraphState state, bool on) { on ? Include(state) : Exclude(state); }

  // Tree links.
  TParagraph* NextPar() const { return m_next; }
  TParagraph* PrevPar() const { return m_prev; }
  TParagraph* ChildPar() const { return ExtraIfAny() ? ExtraIfAny()->FirstChild : nullptr; }
  TParagraph* ParentPar() const { return (m_up & kUpIsBlock) ? nullptr : reinterpret_cast<TParagraph*>(m_up); }
  // A paragraph with a parent belongs to its parent's block.
  TWPRTFDataBlock* Block() const;
  TWPRTFDataCollection* Document() const;
  bool IsLinked() const;

  void InsertAfter(TParagraph* p);
  void InsertBefore(TParagraph* p);
  void InsertFirstChild(TParagraph* p);
  TParagraph* AppendChild(TParagraph* p);
  void Unlink();
  void DetachRest();

  // Navigation in document order (pre-order).
  TParagraph* NextInDocument() const;
  TParagraph* NextInDocumentAcrossBlocks() const;
  TParagraph* PrevInDocument() const;
  TParagraph* LastSibling();
  TParagraph* FirstSibling();
  TParagraph* ChildAt(int n) const;
  int ChildCount() const;
  int IndexInSiblings() const;
  TParagraph* LastDescendant();
  bool IsDescendant(const TParagraph* p) const;
  bool HasChildren() const { return ChildPar() != nullptr; }
  bool IsEmpty() const { return CharCount() == 0 && ChildPar() == nullptr; }

  // Tables.
  TParagraph* Cell();
  TParagraph* Row();
  TParagraph* Table();
  int RowCount();
  int ColSpan();
  int RowSpan();
  TParagraph* CellBelow();
  TParagraph* CellAbove();
  TParagraph* NextCellInTable();
  TParagraph* FirstCell();
  int CellCount();
  TParagraph* CellAt(int n);
  TParagraph* RowAt(int n);
  bool IsTable() const { return m_type == wpPtTable; }
  bool IsRow() const { return m_type == wpPtTr; }
  bool IsCell() const { return Has(psIsCell); }

  // Table construction.
  TParagraph* CreateTable();
  std::unique_ptr<TWPTableRowStyle> BeginRow(TParagraph* previousRow, bool asLastChild);
  static TParagraph* EndRow(std::unique_ptr<TWPTableRowStyle> builder);
  void MarkRowCells();

  // Characters.
  int CharCount() const { return m_onHeap ? Header()->Count : 0; }
  int Capacity() const { return m_onHeap ? Header()->Capacity : 1; }
  char16_t CharItem(int index) const { return ItemsData()[index]; }
  uint32_t CharAttr(int index) const { return AttrsData()[index]; }
  const char16_t* CharItems() const { return ItemsData(); }
  const uint32_t* CharAttrs() const { return AttrsData(); }
  // Sets a character's attribute index, keeping its mark bits 24-31.
  void SetCharAttrIndex(int index, uint32_t attrIndex);
  // Sets and clears mark bits 24-31 of a character (spelling and hyphenation marks); the index stays.
  void ChangeCharMarks(int index, uint32_t set, uint32_t clear);
  std::u16string_view Text() const { return std::u16string_view(ItemsData(), static_cast<size_t>(CharCount())); }

  void SetText(std::u16string_view text, uint32_t attrIndex);
  void AppendChar(char16_t ch, uint32_t attrValue);
  // Appends a run of characters with one attribute value (readers); grows the arrays geometrically, and
  // to at least `reserve` characters when they must grow.
  void AppendChars(const char16_t* chars, int count, uint32_t attrValue, int reserve = 0);
  void EnsureCapacity(int n);
  void TrimCapacity();
  uint32_t CharAttrIndexForInput(int pos) const;
  void ClearCharAttrs(bool alsoParagraph);
  bool IsDigitAt(int pos) const;

  uint32_t DefaultCharAttr() const { return m_defaultCharAttr; }
  void SetDefaultCharAttr(uint32_t index) { m_defaultCharAttr = index & kCharAttrIndexMask; }

  int LaidOutWidth() const { return ExtraIfAny() ? ExtraIfAny()->LaidOutWidth : 0; }
  void SetLaidOutWidth(int width) { SetRare(&TWPStyleExtra::LaidOutWidth, width); }
  int SectionID() const { return ExtraIfAny() ? ExtraIfAny()->SectionId : 0; }
  void SetSectionID(int id) { SetRare(&TWPStyleExtra::SectionId, id); }
  // A value that splitting carries over to the new paragraph.
  int SplitTag() const { return ExtraIfAny() ? ExtraIfAny()->SplitTag : 0; }
  void SetSplitTag(int tag) { SetRare(&TWPStyleExtra::SplitTag, tag); }

  // Editing primitives; each records undo when the block records it and marks the paragraph for layout.
  int InsertTextAt(int index, std::u16string_view text, uint32_t attrValue);
  int InsertTextWithIndex(int index, std::u16string_view text, uint32_t attrIndex);
  int InsertTextWithAttrs(int index, std::u16string_view text, const CharAttrRecord& record);
  bool DeleteCharAt(int index);
  // Replaces one character in place: its attributes, marks and object stay.
  void ReplaceCharItem(int index, char16_t ch);
  bool DeleteChars(int start, int count);
  TParagraph* SplitParagraph(int index, bool forceUndo = false);
  bool JoinWithNext();
  // Copies type, states, slots, tabs, style, section, text and attributes of source (children with withChildren).
  void Assign(const TParagraph& source, bool withChildren);
  // A detached deep copy (with children); it belongs to no block.
  TParagraph* CreateCopy(bool withChildren) const;
  TParagraph* DuplicateParagraph(bool withText, bool withChildren);
  bool MoveDown();
  // The own tab stop list for editing commands (empty and untouched while it is shared).
  std::vector<uint32_t>& EditTabs() { return MutableTabs(); }
  // Changes on every link or unlink anywhere; lets callers cache tree positions.
  static uint64_t TreeGeneration() { return s_treeGeneration; }
  // Own slot, style chain, then the parents' (with the inheritance exceptions of cells, tables and groups).
  bool GetAttrFromStyle(int code, int& value) const override;
  // The number counted for this paragraph (0 when unnumbered), as shown by its numbering style.
  int NumberValue() const { return ExtraIfAny() ? ExtraIfAny()->NumberValue : 0; }
  void SetNumberValue(int number) { SetRare(&TWPStyleExtra::NumberValue, number); }
  // Display attribute slots (bit n is slot n, 0..11) that apply to all of the paragraph's text besides
  // those its characters and ranges bring; a change may hide text, so the paragraph is laid out again.
  uint16_t DisplayAttrSlots() const { return ExtraIfAny() ? ExtraIfAny()->DisplayAttrSlots : 0; }
  void SetDisplayAttrSlots(uint16_t bits) {
    if (bits == DisplayAttrSlots()) return;
    Extra().DisplayAttrSlots = bits;
    Include(psMustReformat);
  }

  TWPParagraphLayoutData* LayoutData() const { return m_layout.get(); }
  void SetLayoutData(std::unique_ptr<TWPParagraphLayoutData> data) { m_layout = std::move(data); }

  // Text objects. ObjectList slots may be empty; ObjectRefs holds per character the 1-based list index of
  // the object it carries (0 = none) and, once created, is as long as the character arrays.
  const std::vector<std::unique_ptr<TWPTextObj>>& ObjectList() const;
  bool HasObjectRefs() const { return RefsData() != nullptr; }
  // Slot k (1-based) of the object list was emptied and may be used again.
  void ObjectSlotEmptied(int k) {
    TWPStyleExtra* extra = ExtraIfAny();
    if (extra != nullptr && k >= 1 && k - 1 < extra->ObjectSlotHint) extra->ObjectSlotHint = static_cast<uint16_t>(k - 1);
  }
  const uint16_t* ObjectRefs() const { return RefsData(); }
  uint16_t ObjectRef(int index) const;
  void SetObjectRef(int index, uint16_t k);
  TWPTextObj* ObjectAt(int index) const;
  bool HasObjectAt(int index) const { return ObjectAt(index) != nullptr; }
  // Takes the object into the first empty slot of the list (or appends it); the 1-based index.
  int AttachObject(std::unique_ptr<TWPTextObj> object);
  // Inserts the placeholder character with the attribute value, attaches the object and refers to it.
  TWPTextObj* InsertObjectAt(int index, std::unique_ptr<TWPTextObj> object, char16_t code, uint32_t attrValue);
  TWPTextObj* AppendObject(std::unique_ptr<TWPTextObj> object, char16_t code, uint32_t attrValue);
  TWPTextObj* CreateObjectAt(int index, TWPTextObjType type, bool paired, bool closing);
  TWPTextObj* AppendNewObject(TWPTextObjType type, bool paired, bool closing);
  // Objects in text order, with their positions.
  std::vector<std::pair<int, TWPTextObj*>> ObjectsInOrder() const;
  // Frees every text object of the paragraph (their paragraph links are cleared first).
  void FreeObjects();

 protected:
  void AttrsChanged() override { Include(psMustReformat); }
  bool InTableCell() const override;
  // Slot and tab changes are recorded for undo while the tables have an undo-recording document.
  void AttrsChanging() override;

 private:
  friend class TWPRTFDataBlock;
  friend class TWPRTFDataCollection;
  friend class TWPTextObj;

  void Reallocate(int capacity);
  void AttachChain(TParagraph* parent, TWPRTFDataBlock* block);
  void SetBlockRecursive(TWPRTFDataBlock* block);
  void UnlinkAlone();
  void CheckCanLinkChain(const TParagraph* p) const;
  TParagraph* PrepareChain(TParagraph* p);
  void FreeChildren();
  bool IsFirstOfBlock() const;
  void RecordChanged();
  void InsertCharAt(int index, char16_t ch, uint32_t attrValue);
  void EnsureObjectRefs();

  // Character storage: a header, `Capacity` attribute values, then `Capacity` characters. The one position
  // of an empty paragraph lives inside the paragraph itself, without an allocation.
  struct TStoreHeader {
    int32_t Count;
    int32_t Capacity;
  };
  static constexpr size_t kStoreHeader = sizeof(TStoreHeader);
  const TStoreHeader* Header() const { return reinterpret_cast<const TStoreHeader*>(m_store.Heap); }
  TStoreHeader* Header() { return reinterpret_cast<TStoreHeader*>(m_store.Heap); }
  uint32_t* AttrsData() const {
    return m_onHeap ? reinterpret_cast<uint32_t*>(m_store.Heap + kStoreHeader) : &m_store.Inline.Attr;
  }
  char16_t* ItemsData() const {
    return m_onHeap ? reinterpret_cast<char16_t*>(m_store.Heap + kStoreHeader +
                                                  sizeof(uint32_t) * static_cast<size_t>(Header()->Capacity))
                    : &m_store.Inline.Item;
  }
  // Only a stored (allocated) array can hold characters.
  void SetCharCount(int count) {
    if (m_onHeap) Header()->Count = count;
  }
  uint16_t* RefsData() const { return ExtraIfAny() ? ExtraIfAny()->ObjectRefs.get() : nullptr; }
  std::vector<std::unique_ptr<TWPTextObj>>& ObjectListMut() { return Extra().ObjectList; }
  void SetParent(TParagraph* parent);
  void SetOwnBlock(TWPRTFDataBlock* block);
  void SetFirstChild(TParagraph* child) {
    if (child != nullptr || ExtraIfAny() != nullptr) Extra().FirstChild = child;
  }
  // A rarely set number: zero needs no allocation.
  void SetRare(int TWPStyleExtra::*member, int value) {
    if (value != 0 || ExtraIfAny() != nullptr) Extra().*member = value;
  }
  void FreeStore();
  void ResetRefs();

  static constexpr uintptr_t kUpIsBlock = 1;

  // Placed in the free last byte of the base class.
  TWPParagraphType m_type : 7 = wpPtDiv;
  bool m_onHeap : 1 = false;
  TParagraph* m_next = nullptr;
  TParagraph* m_prev = nullptr;
  // The parent paragraph; without a parent, the block (kUpIsBlock set) or nothing.
  uintptr_t m_up = 0;
  union TStore {
    std::byte* Heap;
    struct {
      uint32_t Attr;
      char16_t Item;
    } Inline;
  };
  mutable TStore m_store{};
  uint64_t m_parStates : kParStateBits = ParStateBit(psMustReformat) | ParStateBit(psModified);
  uint64_t m_defaultCharAttr : 64 - kParStateBits = 0;
  std::unique_ptr<TWPParagraphLayoutData> m_layout;
  static inline uint64_t s_treeGeneration = 0;
};

// Whether a paragraph holds text of its own (tables and rows hold only rows and cells).
inline bool IsTextPar(const TParagraph* p) { return p != nullptr && !p->IsTable() && !p->IsRow(); }
// The text paragraph after or before p in document order; null past the end.
TParagraph* NextText(const TParagraph* p);
TParagraph* PrevText(const TParagraph* p);

// Temporary builder of one table row: holds the row and, as a text style, the attributes its cells receive.
class TWPTableRowStyle : public TWPTextStyle {
 public:
  TWPTableRowStyle(TWPRTFProps* props, TParagraph* row) : TWPTextStyle(props), m_row(row) {}
  TParagraph* RowPar() const { return m_row; }
  // Appends a cell to the row; it takes the builder's attributes and tab stops.
  TParagraph* AddCell();

 private:
  TParagraph* m_row;
};

}  // namespace zant
