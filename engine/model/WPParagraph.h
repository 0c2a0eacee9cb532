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
  TParagraph* ChildPar() const { return m_firstChild; }
  TParagraph* ParentPar() const { return m_parent; }
  TWPRTFDataBlock* Block() const { return m_block; }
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
  bool HasChildren() const { return m_firstChild != nullptr; }
  bool IsEmpty() const { return m_charCount == 0 && m_firstChild == nullptr; }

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
  int CharCount() const { return m_charCount; }
  int Capacity() const { return m_capacity; }
  char16_t CharItem(int index) const { return m_charItems[index]; }
  uint32_t CharAttr(int index) const { return m_charAttrs[index]; }
  const char16_t* CharItems() const { return m_charItems.get(); }
  const uint32_t* CharAttrs() const { return m_charAttrs.get(); }
  // Sets a character's attribute index, keeping its mark bits 24-31.
  void SetCharAttrIndex(int index, uint32_t attrIndex);
  // Sets and clears mark bits 24-31 of a character (spelling and hyphenation marks); the index stays.
  void ChangeCharMarks(int index, uint32_t set, uint32_t clear);
  std::u16string_view Text() const { return std::u16string_view(m_charItems.get(), static_cast<size_t>(m_charCount)); }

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

  int LaidOutWidth() const { return m_laidOutWidth; }
  void SetLaidOutWidth(int width) { m_laidOutWidth = width; }
  int SectionID() const { return m_sectionId; }
  void SetSectionID(int id) { m_sectionId = id; }
  // A value that splitting carries over to the new paragraph.
  int SplitTag() const { return m_splitTag; }
  void SetSplitTag(int tag) { m_splitTag = tag; }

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
  int NumberValue() const { return m_numberValue; }
  void SetNumberValue(int number) { m_numberValue = number; }
  // Display attribute slots (bit n is slot n, 0..11) that apply to all of the paragraph's text besides
  // those its characters and ranges bring; a change may hide text, so the paragraph is laid out again.
  uint16_t DisplayAttrSlots() const { return m_displayAttrSlots; }
  void SetDisplayAttrSlots(uint16_t bits) {
    if (bits == m_displayAttrSlots) return;
    m_displayAttrSlots = bits;
    Include(psMustReformat);
  }

  TWPParagraphLayoutData* LayoutData() const { return m_layout.get(); }
  void SetLayoutData(std::unique_ptr<TWPParagraphLayoutData> data) { m_layout = std::move(data); }

  // Text objects. ObjectList slots may be empty; ObjectRefs holds per character the 1-based list index of
  // the object it carries (0 = none) and, once created, is as long as the character arrays.
  const std::vector<std::unique_ptr<TWPTextObj>>& ObjectList() const { return m_objectList; }
  bool HasObjectRefs() const { return m_objectRefs != nullptr; }
  // Slot k (1-based) of the object list was emptied and may be used again.
  void ObjectSlotEmptied(int k) {
    if (k >= 1 && k - 1 < m_objectSlotHint) m_objectSlotHint = static_cast<uint16_t>(k - 1);
  }
  const uint16_t* ObjectRefs() const { return m_objectRefs.get(); }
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

  TWPParagraphType m_type = wpPtDiv;
  TParagraph* m_next = nullptr;
  TParagraph* m_prev = nullptr;
  TParagraph* m_firstChild = nullptr;
  TParagraph* m_parent = nullptr;
  TWPRTFDataBlock* m_block = nullptr;
  int m_laidOutWidth = 0;
  std::unique_ptr<TWPParagraphLayoutData> m_layout;
  uint32_t m_defaultCharAttr = 0;
  uint64_t m_parStates = ParStateBit(psMustReformat) | ParStateBit(psModified);
  int m_sectionId = 0;
  int m_splitTag = 0;
  int m_numberValue = 0;
  uint16_t m_displayAttrSlots = 0;
  // No empty slot of the object list lies before this index (where a slot is emptied it is lowered).
  uint16_t m_objectSlotHint = 0;
  // A view into the character storage, used like the array it points into.
  template <class T>
  struct TStorageView {
    T* Data = nullptr;
    T* get() const { return Data; }
    T& operator[](std::ptrdiff_t index) const { return Data[index]; }
  };
  // Attribute values and characters share one allocation (attributes first), which halves the allocations
  // a paragraph needs.
  std::unique_ptr<std::byte[]> m_charStore;  // null while the one position of an empty paragraph is inline
  uint32_t m_inlineAttr = 0;
  char16_t m_inlineItem = 0;
  TStorageView<char16_t> m_charItems;
  TStorageView<uint32_t> m_charAttrs;
  int m_charCount = 0;
  int m_capacity = 0;
  static inline uint64_t s_treeGeneration = 0;
  std::vector<std::unique_ptr<TWPTextObj>> m_objectList;
  std::unique_ptr<uint16_t[]> m_objectRefs;  // m_capacity entries when present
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
