// Undo stack, actions and the text engine's snapshots with their structural addresses.
#include "WPUndo.h"

#include <algorithm>

#include "WPCursor.h"
#include "WPNumberStyles.h"
#include "WPStyleSheet.h"

namespace zant {

namespace {

// Indexed directly by the operation number, so the order must match the wpuop constants and the
// entry count must match the bound 7 in UndoOperationName. Operation 3 gives "Deletion"; -1 or 8
// gives an empty string there instead of reading outside the table.
constexpr const char* kOperationNames[] = {"Change", "Checkpoint", "Change", "Deletion",
                                           "Input",  "Text Change", "Data Change", "Data Change"};

TParagraph* TopAncestor(const TParagraph& p) {
  const TParagraph* q = &p;
  while (q->ParentPar() != nullptr) q = q->ParentPar();
  return const_cast<TParagraph*>(q);
}

bool InSubtree(const TParagraph& root, const TParagraph* p) {
  return p != nullptr && (p == &root || root.IsDescendant(p));
}

void DestroyDetached(TParagraph* p) { TParagraph::Destroy(p); }

// Whether p is root or one of its descendants, comparing identities only (p may be freed already).
bool SubtreeHolds(const TParagraph& root, const TParagraph* p) {
  if (p == nullptr) return false;
  const TParagraph* last = const_cast<TParagraph&>(root).LastDescendant();
  for (const TParagraph* q = &root; q != nullptr; q = q->NextInDocument()) {
    if (q == p) return true;
    // Without this stop the walk would go on into the paragraphs that follow the root in the
    // document and report them as part of the subtree.
    if (q == last) break;
  }
  return false;
}

// The element of a sheet whose text style is the given one (an element keeps its text style for life).
TWPRTFStyleElement* ElementWithStyle(TWPRTFStyleCollection& sheet, const TWPTextStyle* style, int id) {
  // Pointer and id must both match. The saved pointer serves only as an identity, since its
  // element may have been deleted and a new one may have been allocated at the same place; the
  // differing id then tells them apart.
  for (int i = 0; i < sheet.Count(); ++i) {
    TWPRTFStyleElement* element = sheet.Items(i);
    if (element != nullptr && &element->TextStyle() == style && element->ID() == id) return element;
  }
  return nullptr;
}

// Puts an object's properties back to those of a fresh object, so that a text form sets all of them.
void ResetObjectProperties(TWPTextObj& object) {
  object.SetName({});
  object.SetSource({});
  object.SetClass({});
  object.SetParams({});
  object.SetIParam(0);
  object.SetCParam(0);
  object.ClearExtra();
  object.ClearStyle();
  object.SetWidth(0);
  object.SetHeight(0);
  object.SetRelX(0);
  object.SetRelY(0);
  object.SetWrap(0);
  object.SetFrameFlags(0);
}

}  // namespace

const char* UndoOperationName(int operation) {
  return (operation >= 0 && operation <= 7) ? kOperationNames[operation] : "";
}

// ---------------------------------------------------------------- addresses

TWPStructAddress StructAddressOf(const TParagraph& paragraph) {
  // An address is made of positions, not pointers, so it still works after a paragraph was freed
  // and replaced by a copy. Top and Second count from 1, and Second stays 0 for a top-level
  // paragraph. For the first child of the second row of a table that is the third top-level
  // paragraph, the result is Top 3, Second 2, Steps 1: one step in document order from the row.
  TWPStructAddress address;
  TParagraph* top = TopAncestor(paragraph);
  address.Top = top->IndexInSiblings() + 1;
  if (top == &paragraph) return address;
  const TParagraph* second = &paragraph;
  while (second->ParentPar() != top) second = second->ParentPar();
  address.Second = second->IndexInSiblings() + 1;
  int steps = 0;
  for (const TParagraph* p = second; p != &paragraph; p = p->NextInDocument()) ++steps;
  address.Steps = steps;
  return address;
}

TParagraph* ResolveStructAddress(const TWPRTFDataBlock& block, const TWPStructAddress& address) {
  // This is the reverse of StructAddressOf and gives the right paragraph only while the block has
  // the structure it had at capture time. A Top below 1, such as in an address that was not
  // filled, or a position past the end gives null, which the callers take as "nothing to do".
  if (address.Top < 1) return nullptr;
  TParagraph* p = block.FirstPar();
  for (int i = 1; p != nullptr && i < address.Top; ++i) p = p->NextPar();
  if (p == nullptr || address.Second == 0) return address.Steps == 0 ? p : nullptr;
  TParagraph* second = p->ChildAt(address.Second - 1);
  if (second == nullptr) return nullptr;
  TParagraph* q = second;
  for (int i = 0; q != nullptr && i < address.Steps; ++i) {
    q = q->NextInDocument();
    // A walk that leaves the second-level paragraph has run past the saved place. Giving null here
    // keeps an undo from changing an unrelated neighbour.
    if (!InSubtree(*second, q)) return nullptr;
  }
  return q;
}

// ---------------------------------------------------------------- TWPUndoObject

void TWPUndoObject::Apply() {
  // The typed handlers need an owning stack, while m_apply runs with or without one. Both run when
  // both are set, the handler first.
  if (m_owner != nullptr) {
    if (m_operation == wpuopTextChange && m_owner->OnUndoStringAction) m_owner->OnUndoStringAction(*this, m_text);
    if (m_operation == wpuopDataChange && m_owner->OnUndoIntegerAction) m_owner->OnUndoIntegerAction(*this, m_value);
    if (m_operation == wpuopStreamChange && m_owner->OnUndoStreamAction) m_owner->OnUndoStreamAction(*this, m_stream);
  }
  if (m_apply) m_apply(*this);
}

bool TWPUndoObject::Covers(const TWPUndoObject& other) const {
  // The types must be exactly the same, and the value counts too: two data changes that differ
  // only in their values, 5 and 7, do not cover each other. The text is not compared.
  return typeid(*this) == typeid(other) && m_operation == other.m_operation && m_element == other.m_element &&
         m_document == other.m_document && m_value == other.m_value;
}

// ---------------------------------------------------------------- TWPTextUndoObject

TWPTextUndoObject::TWPTextUndoObject(TWPRTFDataCollection* document, TWPRTFDataBlock* block, int kind)
    : m_textDocument(document), m_block(block), m_blockSerial(block ? block->SerialNumber() : 0), m_kind(kind) {
  SetSourceDocument(document);
  SetElement(kind);
  // The operation yields the name of the step; what Apply does is decided by m_kind. Kinds other
  // than removal and paragraph change are reported as a plain change.
  SetOperation(kind == wpuParRemoved ? wpuopDeletion : (kind == wpuParChanged ? wpuopInput : wpuopChange));
}

TWPTextUndoObject::~TWPTextUndoObject() {
  // The copies belong to no document. They are released from the smart pointers first, so that
  // they are freed through TParagraph::Destroy and not by the pointers' own deleter.
  if (m_copy) DestroyDetached(m_copy.release());
  for (auto& p : m_chain) DestroyDetached(p.release());
}

// Which members are filled depends on m_kind. Kinds that save old content must be captured before
// the change, while the inserted kinds need the paragraph already in its place, because its
// address is read from the tree. Only wpuCursor and wpuBlock do without a paragraph argument.
void TWPTextUndoObject::Capture(TParagraph* paragraph) {
  m_paragraph = paragraph;
  TWPRTFDataCursor& cursor = m_textDocument->Cursor();
  switch (m_kind) {
    case wpuCursor:
      if (cursor.ActiveParagraph() != nullptr) {
        m_address = StructAddressOf(*cursor.ActiveParagraph());
        m_cursorIndex = cursor.ActivePos();
      }
      // Remembering the active paragraph lets RecordAction drop a second cursor snapshot for the
      // same paragraph.
      m_paragraph = cursor.ActiveParagraph();
      return;
    case wpuBlock:
      for (TParagraph* p = m_block->FirstPar(); p != nullptr; p = p->NextPar()) {
        m_chain.emplace_back(p->CreateCopy(true));
      }
      // With no paragraph set, a block snapshot is neither merged with a later one nor covers one.
      m_paragraph = nullptr;
      return;
    case wpuChainInserted:
      m_address = StructAddressOf(*paragraph);
      return;
    case wpuChainRemoved:
    case wpuParRemoved:
      if (m_kind == wpuChainRemoved) {
        TParagraph* p = paragraph;
        // Value() is the length of the run and must be set before Capture. The loop ends early
        // when fewer siblings follow.
        for (int i = 0; i < Value() && p != nullptr; ++i, p = p->NextPar()) m_chain.emplace_back(p->CreateCopy(true));
      } else {
        m_copy.reset(paragraph->CreateCopy(true));
      }
      // The address names a neighbour, because after the removal the paragraph's own address would
      // lead to whatever moved up into its place. Removing the third top-level paragraph saves the
      // address of the second with AfterSibling; a first child saves its parent, and the first
      // paragraph of the block needs no address at all.
      if (TParagraph* prev = paragraph->PrevPar()) {
        m_address = StructAddressOf(*prev);
        m_reinsert = TReinsert::AfterSibling;
      } else if (TParagraph* parent = paragraph->ParentPar()) {
        m_address = StructAddressOf(*parent);
        m_reinsert = TReinsert::FirstChild;
      } else {
        m_reinsert = TReinsert::BlockStart;
      }
      return;
    default:
      break;
  }
  m_address = StructAddressOf(*paragraph);
  m_styleId = paragraph->StyleID();
  m_sectionId = paragraph->SectionID();
  m_states = paragraph->ParStates();
  // Only these kinds restore content and so pay for a copy, and only wpuParWithChildren copies the
  // subtree. State, style and move actions get by with the address and the numbers saved above.
  if (m_kind == wpuParChanged || m_kind == wpuParWithChildren || m_kind == wpuParAttrs) {
    m_copy.reset(paragraph->CreateCopy(m_kind == wpuParWithChildren));
  }
  // The cursor position is kept only if the cursor stands in this paragraph. Apply leaves the
  // cursor alone when the index is negative.
  if (cursor.ActiveParagraph() == paragraph) m_cursorIndex = cursor.ActivePos();
}

void TWPTextUndoObject::CaptureObject(TWPTextObj& object) {
  TParagraph* paragraph = object.Paragraph();
  // Text object snapshots name no paragraph, so each change of an object stays an action of its
  // own and is not merged. The object is found again by its address, position and type.
  m_paragraph = nullptr;
  if (paragraph == nullptr) return;
  m_address = StructAddressOf(*paragraph);
  m_objectPosition = object.Position();
  m_objectType = object.ObjType();
  m_objectText = object.ToText(false);
}

void TWPTextUndoObject::CaptureStyle(TWPRTFStyleElement& element) {
  m_paragraph = nullptr;
  // Kept for comparison by ElementWithStyle, which looks for the element whose text style has this
  // address and whose id also matches.
  m_styleTarget = &element.TextStyle();
  m_styleElementId = element.ID();
  // The copy uses the element's own property tables, so slot values that are indices into them
  // keep their meaning. The style id and the name are not among the slots and tabs and are saved
  // separately.
  m_styleCopy = std::make_unique<TWPTextStyle>(element.TextStyle().Props());
  m_styleCopy->AssignAttrs(element.TextStyle());
  m_styleCopy->SetStyleID(element.TextStyle().StyleID());
  m_styleCopy->SetStyleText(element.Name());
}

// The address is resolved afresh on each use. This relies on the actions being applied newest
// first, so that the structure is again the one the address was taken from.
TParagraph* TWPTextUndoObject::Target() const { return ResolveStructAddress(*m_block, m_address); }

bool TWPTextUndoObject::Covers(const TWPUndoObject& other) const {
  const auto* text = dynamic_cast<const TWPTextUndoObject*>(&other);
  // The null test matters: after ForgetParagraph two actions without a paragraph would otherwise
  // compare as equal.
  return text != nullptr && text->m_kind == m_kind && text->m_paragraph == m_paragraph && m_paragraph != nullptr &&
         text->m_textDocument == m_textDocument;
}

void TWPTextUndoObject::Apply() {
  // The handlers of the base class run first, even if the checks below then find that the document
  // or block is gone.
  TWPUndoObject::Apply();
  TWPRTFDataCollection* document = m_textDocument;
  // Style actions carry no block, so they must branch off before the block checks.
  if (document != nullptr && m_kind == wpuStyleSheet) {
    ApplyStyle();
    return;
  }
  if (document == nullptr || m_block == nullptr) return;
  // The index lookup comes first, so that SerialNumber() is called only on a block the document
  // still holds. The serial number then tells a new block at the same address from the one that
  // was saved.
  if (document->IndexOfBlock(m_block) < 0 || m_block->SerialNumber() != m_blockSerial) return;
  TWPUndoManagerLink* link = Owner() ? Owner()->LinkOf(document) : nullptr;
  if (link == nullptr) return;
  // The inverse goes to the opposite list: an action taken from the undo list records to redo, and
  // one from the redo list records to undo.
  const bool toRedo = !InRedo();
  TWPRTFDataCursor& cursor = document->Cursor();
  // These bits describe the present selection and markers, not the content. They are taken from
  // the paragraph as it is now, so a paragraph that was selected at capture but is not selected
  // now stays unselected.
  const uint64_t kKeep = ParStateBit(psSelected) | ParStateBit(psFullySelected) | ParStateBit(psHasMarkers);

  // While this is set RecordUndo refuses everything, so edits made below do not add actions
  // through the recorder. The inverse is recorded by direct calls of RecordAction and its
  // relatives, which do not test the flag. The guard resets it on each way out, exceptions
  // included.
  link->m_applying = true;
  struct TReset {
    TWPUndoManagerLink* link;
    ~TReset() { link->m_applying = false; }
  } reset{link};

  // The inverse must be recorded before the change, because the snapshot reads the present state.
  // Reinserting is the exception: its inverse needs the address the paragraph has once it is back
  // in the tree.
  switch (m_kind) {
    // Cursor actions record no inverse, so undoing one leaves nothing for redo.
    case wpuCursor: {
      if (TParagraph* p = Target()) {
        if (cursor.ActiveBlock() != m_block) cursor.SetActiveBlock(m_block);
        cursor.HideSelection();
        cursor.GotoPosition(p, m_cursorIndex, false, true);
      }
      break;
    }
    case wpuBlock: {
      link->RecordAction(nullptr, wpuBlock, toRedo);
      cursor.HideSelection();
      document->ClearBlock(m_block, true);
      // Each release hands the copy over to the block. The emptied pointers are cleared right
      // after, so the destructor has nothing left to free.
      for (auto& copy : m_chain) m_block->AppendParagraph(copy.release());
      m_chain.clear();
      if (m_block->IsEmpty()) m_block->AppendParagraph();
      if (cursor.ActiveBlock() == m_block || cursor.ActiveParagraph() == nullptr) {
        cursor.GotoPosition(m_block->FirstPar(), 0, false, false);
      }
      break;
    }
    case wpuParChanged:
    case wpuParWithChildren:
    case wpuParAttrs: {
      TParagraph* p = Target();
      if (p == nullptr || !m_copy) break;
      link->RecordAction(p, m_kind, toRedo);
      if (m_kind == wpuParAttrs) {
        // AssignAttrRange drops all own slots first, so attributes set after the snapshot
        // disappear as well. The range 1 to 255 spans the codes a slot's 8-bit code field can hold
        // above 0; tab stops lie outside the slots and are copied separately.
        p->AssignAttrRange(*m_copy, 1, 255);
        p->CopyTabsFrom(*m_copy);
        p->SetParStates((m_states & ~kKeep) | (p->ParStates() & kKeep));
        p->SetStyleID(m_styleId);
      } else {
        p->Assign(*m_copy, m_kind == wpuParWithChildren);
        p->SetStyleID(m_styleId);
        p->SetSectionID(m_sectionId);
      }
      p->Include(psMustReformat);
      if (m_cursorIndex >= 0) cursor.GotoPosition(p, m_cursorIndex, false, true);
      break;
    }
    case wpuParStates: {
      TParagraph* p = Target();
      if (p == nullptr) break;
      link->RecordAction(p, m_kind, toRedo);
      p->SetParStates((m_states & ~kKeep) | (p->ParStates() & kKeep));
      p->Include(psMustReformat);
      break;
    }
    case wpuStyleId: {
      TParagraph* p = Target();
      if (p == nullptr) break;
      link->RecordAction(p, m_kind, toRedo);
      p->SetStyleID(m_styleId);
      p->Include(psMustReformat);
      break;
    }
    case wpuParInserted: {
      TParagraph* p = Target();
      if (p == nullptr) break;
      // Recorded as a removal while the paragraph is still in place, since Capture needs its
      // content for the copy and its neighbour for the address.
      link->RecordAction(p, wpuParRemoved, toRedo);
      RemoveInserted({p});
      break;
    }
    case wpuParRemoved: {
      if (!m_copy) break;
      // Reinsert takes over the copy whether or not it succeeds, so it must not be touched after a
      // false result. With m_copy empty the action is used up.
      TParagraph* copy = m_copy.release();
      if (!Reinsert(copy)) break;
      copy->Include(psMustReformat);
      link->RecordAction(copy, wpuParInserted, toRedo);
      break;
    }
    case wpuChainInserted:
      ApplyChainInserted(*link, toRedo);
      break;
    case wpuChainRemoved:
      ApplyChainRemoved(*link, toRedo);
      break;
    case wpuTextObject: {
      TParagraph* p = Target();
      TWPTextObj* object = p != nullptr && m_objectPosition >= 0 ? p->ObjectAt(m_objectPosition) : nullptr;
      // Another object standing there now is not the one that was saved.
      if (object == nullptr || object->ObjType() != m_objectType) break;
      // Saves the present properties before they are reset, so that redo can bring them back.
      link->RecordObjectAction(*object, toRedo);
      ResetObjectProperties(*object);
      object->FromText(m_objectText);
      p->Include(psMustReformat);
      break;
    }
    case wpuParMovedDown: {
      // A move is its own inverse when told by position. If A, B became B, A, the address of place
      // 1 now leads to B; moving B down gives A, B again. The action recorded here saves place 1
      // once more, so redo finds A there and moves it down.
      TParagraph* p = Target();
      if (p == nullptr || p->NextPar() == nullptr) break;
      link->RecordAction(p, wpuParMovedDown, toRedo);
      {
        TWPUndoSuspender suspend(document);
        p->MoveDown();
      }
      break;
    }
    default:
      break;
  }
  // Reached from each case above, also when the target was not found, so the block is laid out
  // again and the cursor checked in either event.
  m_block->SetMustReformat(true);
  cursor.ValidatePositions();
}

void TWPTextUndoObject::ApplyChainInserted(TWPUndoManagerLink& link, bool toRedo) {
  TParagraph* first = Target();
  if (first == nullptr) return;
  std::vector<TParagraph*> run;
  // The run may be shorter than Value() when fewer siblings follow. The number actually found is
  // recorded, so 3 inserted paragraphs of which 2 are left give a removal of 2.
  for (TParagraph* p = first; p != nullptr && static_cast<int>(run.size()) < Value(); p = p->NextPar()) run.push_back(p);
  link.RecordChainAction(*first, static_cast<int>(run.size()), wpuChainRemoved, toRedo);
  RemoveInserted(run);
}

// Frees inserted paragraphs (siblings, first first); a cursor inside them goes to the text before them.
void TWPTextUndoObject::RemoveInserted(const std::vector<TParagraph*>& run) {
  if (run.empty()) return;
  TWPRTFDataCursor& cursor = m_textDocument->Cursor();
  // Must be fetched before anything is freed, as it is reached through the first paragraph of the
  // run.
  TParagraph* previous = run.front()->PrevInDocument();
  bool cursorInside = cursor.ActiveParagraph() == nullptr;
  // Tested before the paragraphs are destroyed, because IsDescendant needs them alive. A missing
  // active paragraph has already set the flag, so the test is then skipped.
  for (TParagraph* p : run) cursorInside = cursorInside || cursor.ActiveParagraph() == p || p->IsDescendant(cursor.ActiveParagraph());
  for (TParagraph* p : run) TParagraph::Destroy(p);
  // A block must keep at least one paragraph, and the cursor fallback below relies on FirstPar()
  // giving one.
  if (m_block->IsEmpty()) m_block->AppendParagraph();
  if (cursorInside || cursor.ActiveParagraph() == nullptr) {
    while (previous != nullptr && (previous->IsTable() || previous->IsRow())) previous = previous->PrevInDocument();
    // Tables and rows were skipped above, so the cursor lands at the end of the nearest earlier
    // paragraph that is neither. If there is none, it goes to the start of the block.
    if (previous != nullptr) {
      cursor.GotoPosition(previous, previous->CharCount(), false, false);
    } else {
      cursor.GotoPosition(m_block->FirstPar(), 0, false, false);
    }
  }
}

// Links a removed paragraph (or chain) back where it stood; false (and freed) when that place is gone.
bool TWPTextUndoObject::Reinsert(TParagraph* first) {
  // Takes ownership of the paragraph in every case. A block start needs no anchor: the paragraph
  // goes before the present first one, or is appended when the block is empty.
  if (m_reinsert == TReinsert::BlockStart) {
    if (TParagraph* head = m_block->FirstPar()) {
      head->InsertBefore(first);
    } else {
      m_block->AppendParagraph(first);
    }
    return true;
  }
  TParagraph* anchor = Target();
  if (anchor == nullptr) {
    DestroyDetached(first);
    return false;
  }
  if (m_reinsert == TReinsert::AfterSibling) {
    anchor->InsertAfter(first);
  } else {
    anchor->InsertFirstChild(first);
  }
  return true;
}

void TWPTextUndoObject::ApplyChainRemoved(TWPUndoManagerLink& link, bool toRedo) {
  if (m_chain.empty()) return;
  // The copies are linked into one chain, which goes back where the run stood.
  TParagraph* first = m_chain.front().release();
  TParagraph* last = first;
  for (size_t i = 1; i < m_chain.size(); ++i) {
    TParagraph* next = m_chain[i].release();
    last->InsertAfter(next);
    last = next;
  }
  const int count = static_cast<int>(m_chain.size());
  m_chain.clear();
  if (!Reinsert(first)) return;
  // The walk ends at the sibling that follows the run, so only the reinserted paragraphs are
  // marked here and not those that stood there before.
  for (TParagraph* p = first; p != nullptr && p != last->NextPar(); p = p->NextPar()) p->Include(psMustReformat);
  link.RecordChainAction(*first, count, wpuChainInserted, toRedo);
}

void TWPUndoManagerLink::ChainInserted(TParagraph& first, int count) {
  // Meant to be called after the insertion: the first paragraph must already belong to a block of
  // this document, as its address is taken right away.
  if (count <= 0 || !Recording() || first.Block() == nullptr || first.Document() != &m_document) return;
  RecordChainAction(first, count, wpuChainInserted, m_stack.m_undoInProgress);
}

void TWPUndoManagerLink::RecordChainAction(TParagraph& first, int count, int kind, bool toRedo) {
  auto action = std::make_unique<TWPTextUndoObject>(&m_document, first.Block(), kind);
  // The count must be set before Capture, which reads it to know how many siblings to copy for
  // wpuChainRemoved.
  action->SetValue(count);
  action->Capture(&first);
  m_stack.TakeSnapshot(std::move(action), toRedo);
}

void TWPTextUndoObject::ApplyStyle() {
  TWPRTFProps* props = m_textDocument->Props();
  TWPUndoManagerLink* link = Owner() ? Owner()->LinkOf(m_textDocument) : nullptr;
  if (props == nullptr || link == nullptr || !m_styleCopy) return;
  // The paragraph style sheet first, then the numbering style sheet.
  TWPRTFStyleElement* element = ElementWithStyle(props->ParStyles(), m_styleTarget, m_styleElementId);
  if (element == nullptr) element = ElementWithStyle(props->NumberStyles(), m_styleTarget, m_styleElementId);
  // An element deleted since the snapshot is not recreated; the action then does nothing and
  // records no inverse.
  if (element == nullptr) return;
  link->m_applying = true;
  struct TReset {
    TWPUndoManagerLink* link;
    ~TReset() { link->m_applying = false; }
  } reset{link};
  link->RecordStyleAction(*element, !InRedo());
  // AssignAttrs brings back slots and tab stops; the based-on style and the name need calls of
  // their own.
  element->TextStyle().AssignAttrs(*m_styleCopy);
  element->TextStyle().SetStyleID(m_styleCopy->StyleID());
  element->SetName(m_styleCopy->StyleText());
  element->Collection()->Invalidate();
  // Every paragraph may take values from the style.
  for (int i = 0; i < m_textDocument->BlockCount(); ++i) {
    if (TWPRTFDataBlock* block = m_textDocument->BlockAt(i)) {
      block->SetMustReformat(true);
      for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) p->Include(psMustReformat);
    }
  }
}

// ---------------------------------------------------------------- TWPUndoManagerLink

TWPUndoManagerLink::TWPUndoManagerLink(TWPUndoStack& stack, TWPRTFDataCollection& document)
    : m_stack(stack), m_document(document) {
  // A stack linked later takes precedence; the one it hides records again once it is unlinked.
  m_hidden = dynamic_cast<TWPUndoManagerLink*>(m_document.EditRecorder());
  m_document.SetEditRecorder(this);
  m_document.AddRefHolder(this);
}

TWPUndoManagerLink::~TWPUndoManagerLink() {
  // The links of one document form a chain, newest first, through m_hidden. With stacks A, B and C
  // linked in that order the document records to C. Destroying C makes B the recorder again;
  // destroying B instead only makes C point to A.
  if (m_document.EditRecorder() == this) {
    m_document.SetEditRecorder(m_hidden);
  } else {
    for (auto* link = dynamic_cast<TWPUndoManagerLink*>(m_document.EditRecorder()); link != nullptr;
         link = link->m_hidden) {
      if (link->m_hidden == this) {
        link->m_hidden = m_hidden;
        break;
      }
    }
  }
  m_document.RemoveRefHolder(this);
}

bool TWPUndoManagerLink::RecordsBlock(const TWPRTFDataBlock& block) const {
  // Has the same conditions as Recording(), and the block must also belong to the linked document.
  return m_enabled && m_suspended <= 0 && !m_applying && block.Owner() == &m_document &&
         !m_stack.IsLocked(&m_document);
}

bool TWPUndoManagerLink::Recording() const {
  return m_enabled && m_suspended <= 0 && !m_applying && !m_stack.IsLocked(&m_document);
}

void TWPUndoManagerLink::RecordTextObjectUndo(TWPTextObj& object) {
  if (!Recording() || object.Paragraph() == nullptr || object.Document() != &m_document) return;
  RecordObjectAction(object, m_stack.m_undoInProgress);
}

void TWPUndoManagerLink::RecordStyleSheetUndo(TWPRTFStyleElement& element) {
  // A style element that uses other property tables than this document's is not recorded, as
  // ApplyStyle searches only the sheets of the document's own tables.
  if (!Recording() || element.TextStyle().Props() != m_document.Props()) return;
  RecordStyleAction(element, m_stack.m_undoInProgress);
}

void TWPUndoManagerLink::RecordObjectAction(TWPTextObj& object, bool toRedo) {
  TParagraph* paragraph = object.Paragraph();
  if (paragraph == nullptr || paragraph->Block() == nullptr) return;
  auto action = std::make_unique<TWPTextUndoObject>(&m_document, paragraph->Block(), wpuTextObject);
  action->CaptureObject(object);
  m_stack.TakeSnapshot(std::move(action), toRedo);
}

void TWPUndoManagerLink::RecordStyleAction(TWPRTFStyleElement& element, bool toRedo) {
  auto action = std::make_unique<TWPTextUndoObject>(&m_document, nullptr, wpuStyleSheet);
  action->CaptureStyle(element);
  m_stack.TakeSnapshot(std::move(action), toRedo);
}

void TWPUndoManagerLink::RecordUndo(TParagraph* paragraph, int kind) {
  if (!m_enabled || m_suspended > 0 || m_applying || m_stack.IsLocked(&m_document)) return;
  // A style change has an element and no paragraph, so it is recorded through
  // RecordStyleSheetUndo.
  if (kind == wpuStyleSheet) return;
  if (kind != wpuCursor && kind != wpuBlock && (paragraph == nullptr || paragraph->Block() == nullptr)) return;
  if (paragraph != nullptr && paragraph->Document() != &m_document) return;
  // Changes made by handlers while an undo runs go to the redo list, next to the inverse of that
  // step. At other times, a redo included, they go to the undo list.
  RecordAction(paragraph, kind, m_stack.m_undoInProgress);
}

void TWPUndoManagerLink::RecordAction(TParagraph* paragraph, int kind, bool toRedo) {
  if (kind == wpuParRemoved && paragraph != nullptr && paragraph->IsRow()) {
    TParagraph* table = paragraph->ParentPar();
    // The only row of a table is recorded as the removal of the table itself, so the copy and the
    // saved neighbour are those of the table.
    if (table != nullptr && table->IsTable() && table->RowCount() == 1) paragraph = table;
  }
  TWPRTFDataBlock* block = nullptr;
  if (paragraph != nullptr) {
    block = paragraph->Block();
  } else if (m_document.HasActiveText()) {
    block = m_document.ActiveText();
  }
  if (block == nullptr) return;
  // Only new changes for the undo list are merged, and only with the newest action when no break
  // was set. Three wpuParChanged calls in a row for one paragraph leave one snapshot with the
  // state before the first, so a single undo takes back all three.
  if (!toRedo && !m_applying && !m_stack.m_break && !m_stack.m_undo.empty()) {
    const auto* last = dynamic_cast<const TWPTextUndoObject*>(m_stack.m_undo.back().get());
    // A cursor position is not worth an action when the newest one already concerns the paragraph
    // the cursor is in.
    if (kind == wpuCursor) {
      if (last != nullptr && last->Paragraph() != nullptr &&
          last->Paragraph() == m_document.Cursor().ActiveParagraph()) {
        return;
      }
    } else if (last != nullptr && last->Kind() == kind && last->Paragraph() == paragraph && paragraph != nullptr &&
               (kind == wpuParChanged || (kind >= wpuParWithChildren && kind <= wpuStyleId) ||
                kind == wpuParInserted || kind == wpuParRemoved)) {
      // Attribute and state changes of paragraphs inside a cell are each kept as separate actions,
      // even for the same paragraph.
      const bool cellAttr = (kind == wpuParAttrs || kind == wpuParStates) && paragraph->Cell() != nullptr;
      if (!cellAttr) {
        // The change is covered by the older snapshot, but it is a new change all the same.
        m_stack.m_redo.clear();
        return;
      }
    }
  }
  auto action = std::make_unique<TWPTextUndoObject>(&m_document, block, kind);
  action->Capture(paragraph);
  m_stack.TakeSnapshot(std::move(action), toRedo);
}

void TWPUndoManagerLink::BeginUndoGroup() { m_stack.BeginGroup(); }
void TWPUndoManagerLink::EndUndoGroup() { m_stack.EndGroup(); }
void TWPUndoManagerLink::UndoBreak() { m_stack.SetBreak(); }

void TWPUndoManagerLink::SaveBlockState() {
  if (!m_enabled || m_suspended > 0 || m_applying || m_stack.IsLocked(&m_document)) return;
  m_stack.SetBreak();
  RecordAction(nullptr, wpuBlock, m_stack.m_undoInProgress);
}

// Merging compares paragraphs by identity, and only with the newest action (older ones are never
// compared: an undo step sets the break flag), so a freed paragraph must not stay in the newest one.
void TWPUndoManagerLink::ParagraphLeaving(TParagraph& root, TWPLeaveReason, TParagraph*, int) {
  if (m_stack.m_undo.empty()) return;
  auto* text = dynamic_cast<TWPTextUndoObject*>(m_stack.m_undo.back().get());
  if (text != nullptr && SubtreeHolds(root, text->Paragraph())) text->ForgetParagraph();
}

void TWPUndoManagerLink::BlockCleared(TWPRTFDataBlock&, TParagraph*) {
  if (m_stack.m_undo.empty()) return;
  auto* text = dynamic_cast<TWPTextUndoObject*>(m_stack.m_undo.back().get());
  // Done without checking which block was cleared. Apply works from the address and not from this
  // pointer, so forgetting it costs at most one merge.
  if (text != nullptr) text->ForgetParagraph();
}

void TWPUndoManagerLink::DocumentClearing() { m_stack.ClearDocument(&m_document); }

void TWPUndoManagerLink::DocumentDestroying() {
  // This link and the links it hides go; unlinking frees them, so their stacks are collected first.
  std::vector<TWPUndoStack*> stacks;
  for (TWPUndoManagerLink* link = this; link != nullptr; link = link->m_hidden) stacks.push_back(&link->m_stack);
  // The first unlinking destroys this link, after which its members may not be read. The loop
  // therefore uses a local reference and the collected list.
  TWPRTFDataCollection& document = m_document;
  for (TWPUndoStack* stack : stacks) stack->UnlinkComponent(document);
}

void TWPUndoManagerLink::ClearUndo() {
  // If this is the stack's only link, everything can go, including locks and the group counter.
  // Otherwise the actions of the other documents must survive, and Changed() is called here
  // because ClearDocument does not do it.
  const bool alone = m_stack.m_links.size() == 1 && m_stack.m_links.front().get() == this;
  if (alone) {
    m_stack.Clear();
  } else {
    m_stack.ClearDocument(&m_document);
    m_stack.Changed();
  }
}

bool TWPUndoManagerLink::Undo() { return m_stack.Undo(); }
bool TWPUndoManagerLink::Redo() { return m_stack.Redo(); }
bool TWPUndoManagerLink::CanUndo() const { return m_stack.CanUndo(); }
bool TWPUndoManagerLink::CanRedo() const { return m_stack.CanRedo(); }

// ---------------------------------------------------------------- TWPUndoStack

TWPUndoStack::TWPUndoStack() = default;

TWPUndoStack::~TWPUndoStack() {
  m_undo.clear();
  m_redo.clear();
  m_links.clear();
}

TWPUndoManagerLink& TWPUndoStack::LinkDocument(TWPRTFDataCollection& document) {
  // Removes an existing link first, so a stack has at most one link per document. Linking a
  // document again therefore discards its recorded actions. The returned reference stays valid
  // when more documents are linked, as the vector holds pointers.
  UnlinkDocument(document);
  m_links.push_back(std::make_unique<TWPUndoManagerLink>(*this, document));
  return *m_links.back();
}

void TWPUndoStack::UnlinkDocument(TWPRTFDataCollection& document) {
  ClearDocument(&document);
  m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                               [&](const auto& link) { return &link->Document() == &document; }),
                m_links.end());
}

TWPUndoManagerLink* TWPUndoStack::LinkOf(const TWPRTFDataCollection* document) const {
  for (const auto& link : m_links) {
    if (&link->Document() == document) return link.get();
  }
  return nullptr;
}

bool TWPUndoStack::AddAction(std::unique_ptr<TWPUndoObject> action, bool toRedo) {
  if (!action) return false;
  if (action->IsCheckpoint()) ++m_checkpoints;
  action->m_owner = this;
  // The stack takes over the new object, while actions refer to it by plain pointer. It lives
  // until FreeUnreferencedObjects finds no action that names it.
  if (action->m_newObject) m_owned.push_back(std::move(action->m_newObject));
  // Actions with the same number other than 0 form one step. During an undo or redo this joins all
  // inverses of the step, so they can be reversed together.
  if (m_undoInProgress || m_redoInProgress || m_grouping) action->m_group = m_groupNumber;
  if (toRedo) {
    action->m_redo = true;
    m_redo.push_back(std::move(action));
  } else {
    // Only an action that starts a new step makes room; an action joining the open group never cuts
    // that group in half.
    const int group = action->m_group;
    const bool newStep = m_undo.empty() || (group == 0 && !action->IsCheckpoint()) || group != m_undo.back()->m_group;
    // Makes room before adding: with a limit of 10 and 10 steps present, the oldest goes and the
    // new one is the tenth again. The pending action is passed along because it is in neither list
    // yet and its object would otherwise be freed. The redo list has no limit here.
    if (m_maxCount > 0 && newStep) {
      while (!m_undo.empty() && StepCount() >= m_maxCount) RemoveOldestStep();
      FreeUnreferencedObjects(action.get());
    }
    // A new change makes the redo list meaningless. Actions recorded by a running redo must not
    // clear it, since its remaining steps are still to come.
    if (!m_redoInProgress) m_redo.clear();
    action->m_redo = false;
    m_undo.push_back(std::move(action));
    m_break = false;
  }
  Changed();
  return true;
}

bool TWPUndoStack::TakeSnapshot(std::unique_ptr<TWPTextUndoObject> action, bool toRedo) {
  if (!action) return false;
  if (OnTakeSnapshot) {
    // What the action is and where it applies is not the handler's to change.
    const int operation = action->Operation();
    const int element = action->Element();
    TWPRTFDataCollection* document = action->SourceDocument();
    bool keep = true;
    OnTakeSnapshot(*this, *action, toRedo, keep);
    action->SetOperation(operation);
    action->SetElement(element);
    action->SetSourceDocument(document);
    // Returning here frees the action. If this was the inverse recorded during an undo, that
    // change cannot be redone.
    if (!keep) return false;
  }
  return AddAction(std::move(action), toRedo);
}

bool TWPUndoStack::AddOrMerge(std::unique_ptr<TWPUndoObject> action) {
  if (!action) return false;
  auto& list = m_redoInProgress ? m_redo : m_undo;
  if (!m_break && !list.empty() && list.back()->Covers(*action)) return false;
  return AddAction(std::move(action), false);
}

void TWPUndoStack::RemoveOldestStep() {
  if (m_undo.empty()) return;
  // Checkpoints in front do not count as steps and go with the step after them.
  while (!m_undo.empty() && m_undo.front()->IsCheckpoint()) {
    --m_checkpoints;
    m_undo.erase(m_undo.begin());
  }
  if (m_undo.empty()) return;
  const int group = m_undo.front()->m_group;
  if (m_undo.front()->IsCheckpoint()) --m_checkpoints;
  m_undo.erase(m_undo.begin());
  // A group goes as a whole, because the rest of it could not be undone sensibly on its own. With
  // the groups 0, 4, 4, 4, 0 the first call removes one action and the second removes three.
  if (group != 0) {
    while (!m_undo.empty() && m_undo.front()->m_group == group) {
      if (m_undo.front()->IsCheckpoint()) --m_checkpoints;
      m_undo.erase(m_undo.begin());
    }
  }
}

int TWPUndoStack::StepCount() const {
  int steps = 0;
  int previousGroup = 0;
  for (const auto& action : m_undo) {
    const int group = action->m_group;
    // Each ungrouped action is a step, and a group counts once where it begins: the groups 0, 0,
    // 5, 5, 6 make 4 steps. Ungrouped checkpoints do not count.
    if ((group == 0 && !action->IsCheckpoint()) || group != previousGroup) {
      if (!(group == 0 && action->IsCheckpoint())) ++steps;
    }
    previousGroup = group;
  }
  return steps;
}

void TWPUndoStack::SetMaxCount(int n) {
  m_maxCount = n;
  // Trims down to exactly n steps, while AddAction trims to one less because it is about to add
  // one. Zero or a negative number means no limit.
  if (n > 0) {
    while (!m_undo.empty() && StepCount() >= n + 1) RemoveOldestStep();
    FreeUnreferencedObjects();
  }
}

bool TWPUndoStack::OwnsObject(const TWPUndoOwnedObject* object) const {
  return std::any_of(m_owned.begin(), m_owned.end(), [&](const auto& o) { return o.get() == object; });
}

void TWPUndoStack::FreeUnreferencedObjects(const TWPUndoObject* pending) {
  if (m_owned.empty()) return;
  auto referenced = [&](const TWPUndoOwnedObject* object) {
    auto refers = [&](const auto& a) { return a->m_object == object; };
    return (pending != nullptr && pending->m_object == object) || std::any_of(m_undo.begin(), m_undo.end(), refers) ||
           std::any_of(m_redo.begin(), m_redo.end(), refers);
  };
  m_owned.erase(std::remove_if(m_owned.begin(), m_owned.end(), [&](const auto& o) { return !referenced(o.get()); }),
                m_owned.end());
}

bool TWPUndoStack::HasUndoableAction() const {
  return std::any_of(m_undo.begin(), m_undo.end(), [](const auto& a) { return !a->IsCheckpoint(); });
}

namespace {

// The newest action that is not a checkpoint names the step, by its own text if that is a name,
// else by its operation. A list that is empty or holds only checkpoints gives an empty string.
std::string StepName(const std::vector<std::unique_ptr<TWPUndoObject>>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->IsCheckpoint()) continue;
    // The string, integer and stream operations carry their data in the text, not a name.
    const int operation = (*it)->Operation();
    const bool named = !(*it)->Text().empty() && operation != wpuopTextChange && operation != wpuopDataChange &&
                       operation != wpuopStreamChange;
    return named ? (*it)->Text() : UndoOperationName(operation);
  }
  return {};
}

}  // namespace

std::string TWPUndoStack::UndoName() const { return StepName(m_undo); }
std::string TWPUndoStack::RedoName() const { return StepName(m_redo); }

void TWPUndoStack::FreeAction(TWPUndoObject* action) {
  auto& list = action->m_redo ? m_redo : m_undo;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.get() == action; });
  // The action must be in the list that its m_redo flag names. Erasing it destroys it, so the
  // caller's pointer is invalid afterwards.
  if (it == list.end()) throw EWPEngineError(action->m_redo ? "Error - Redostack" : "Error - Undostack");
  if (action->IsCheckpoint()) --m_checkpoints;
  list.erase(it);
}

bool TWPUndoStack::Step(bool redo) {
  auto& list = redo ? m_redo : m_undo;
  if (list.empty()) return false;
  bool& inProgress = redo ? m_redoInProgress : m_undoInProgress;
  // Handlers called below may start another undo or redo. Only the outermost call resets the
  // involved flags and takes a new group number, so all inverses of the whole run end up as one
  // step. Clearing m_grouping keeps later changes from joining that number.
  const bool nested = m_undoInProgress || m_redoInProgress;
  if (!nested) {
    for (auto& link : m_links) link->m_involved = false;
    ++m_groupNumber;
    m_grouping = false;
  }
  const bool wasInProgress = inProgress;
  inProgress = true;
  struct TRestore {
    bool& flag;
    bool value;
    ~TRestore() { flag = value; }
  } restore{inProgress, wasInProgress};

  const int group = list.back()->m_group;
  auto applyLast = [&]() {
    // Taken out of the list before it is applied, because applying it adds actions to the lists.
    // It is freed when the lambda returns.
    std::unique_ptr<TWPUndoObject> action = std::move(list.back());
    list.pop_back();
    // The action now at the end of the undo list is never merged into; its paragraph may be gone.
    if (!m_undo.empty()) {
      if (auto* text = dynamic_cast<TWPTextUndoObject*>(m_undo.back().get())) text->ForgetParagraph();
    }
    if (action->IsCheckpoint()) {
      --m_checkpoints;
      return false;
    }
    if (TWPUndoManagerLink* link = LinkOf(action->m_document)) {
      // The before handlers run once per document and step, however many actions of the step
      // belong to it.
      if (!link->m_involved) {
        link->m_involved = true;
        if (BeforeApply) BeforeApply(*this, *link);
        if (link->BeforeApply) link->BeforeApply(*link);
      }
    }
    if (OnApplyUndoAction) OnApplyUndoAction(*action);
    action->Apply();
    return true;
  };
  if (group != 0) {
    while (!list.empty() && list.back()->m_group == group) applyLast();
  } else {
    // Checkpoints are dropped on the way to the first real action. With X, Y and a checkpoint in
    // the list, one undo removes the checkpoint, applies Y and leaves X.
    while (!list.empty()) {
      if (applyLast()) break;
    }
  }
  // The action now at the end may name a paragraph freed since; it is never merged into.
  m_break = true;
  // Left to the outermost call, because an action being applied is in neither list and a nested
  // step would take its object for unreferenced.
  if (!nested) FreeUnreferencedObjects();
  if (!nested) {
    // Handlers may link or unlink documents; only links still there are told.
    std::vector<TWPUndoManagerLink*> involved;
    for (auto& link : m_links) {
      if (link->m_involved) involved.push_back(link.get());
    }
    auto present = [&](const TWPUndoManagerLink* link) {
      return std::any_of(m_links.begin(), m_links.end(), [&](const auto& l) { return l.get() == link; });
    };
    for (TWPUndoManagerLink* link : involved) {
      // Presence is tested again before the second handler, as the first may have unlinked the
      // document.
      if (present(link) && link->AfterApply) link->AfterApply(*link);
      if (present(link) && AfterApply) AfterApply(*this, *link);
    }
    Changed();
  }
  // Tells whether more is left in this list, not whether something was applied: undoing the last
  // action gives false.
  return !list.empty();
}

bool TWPUndoStack::Undo() { return Step(false); }
bool TWPUndoStack::Redo() { return Step(true); }

void TWPUndoStack::Clear() {
  m_undo.clear();
  m_redo.clear();
  m_owned.clear();
  m_locked.clear();
  m_lockCount = 0;
  // Starts at 1 because 0 marks actions that belong to no group. No action is left that could
  // share a reused number.
  m_groupNumber = 1;
  m_checkpoints = 0;
  Changed();
}

void TWPUndoStack::ClearDocument(const TWPRTFDataCollection* document) {
  auto fromDocument = [&](const auto& a) { return a->m_document == document; };
  m_undo.erase(std::remove_if(m_undo.begin(), m_undo.end(), fromDocument), m_undo.end());
  m_redo.erase(std::remove_if(m_redo.begin(), m_redo.end(), fromDocument), m_redo.end());
  // Counted anew, since the erasing above does not keep track of the checkpoints it removes.
  m_checkpoints = static_cast<int>(std::count_if(m_undo.begin(), m_undo.end(), [](const auto& a) {
    return a->IsCheckpoint();
  }));
  m_locked.erase(std::remove(m_locked.begin(), m_locked.end(), document), m_locked.end());
  FreeUnreferencedObjects();
}

void TWPUndoStack::Lock(TWPRTFDataCollection* document) {
  // Locks per document do not nest: after two calls of Lock a single Unlock is enough.
  if (std::find(m_locked.begin(), m_locked.end(), document) == m_locked.end()) m_locked.push_back(document);
}

void TWPUndoStack::Unlock(TWPRTFDataCollection* document) {
  m_locked.erase(std::remove(m_locked.begin(), m_locked.end(), document), m_locked.end());
}

bool TWPUndoStack::IsLocked(const TWPRTFDataCollection* document) const {
  // A lock count above 0 stops recording for every document of the stack, the list only for those
  // named in it.
  return m_lockCount > 0 || std::find(m_locked.begin(), m_locked.end(), document) != m_locked.end();
}

void TWPUndoStack::BeginGroup() {
  // Only the outermost call opens a group; inner pairs join it. Two nested pairs raise the number
  // once, and grouping ends with the second EndGroup.
  if (m_groupNesting++ == 0) {
    ++m_groupNumber;
    m_grouping = true;
    Changed();
  }
}

void TWPUndoStack::EndGroup() {
  // A surplus call is ignored, so the nesting count cannot drop below 0 and spoil the next group.
  if (m_groupNesting == 0) return;
  if (--m_groupNesting == 0) {
    m_grouping = false;
    Changed();
  }
}

}  // namespace zant
