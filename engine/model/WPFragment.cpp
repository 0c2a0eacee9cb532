// Merging fragments into a document, copying paragraphs between blocks and documents, and mail merge.
#include "WPFragment.h"

#include <algorithm>
#include <unordered_map>

#include "WPEditRecorder.h"
#include "WPStyleSheet.h"
#include "WPTableEdit.h"
#include "WPUndo.h"

namespace zant {

namespace {

constexpr int kLastParagraphAttrCode = 94;
constexpr int kLastCellAttrCode = 59;
constexpr int kPlaceholderSectionCode = 159;
constexpr int kBorderTopBit = 2;
constexpr int kBorderBottomBit = 8;

bool IsReportBand(const TParagraph* p) {
  for (; p != nullptr; p = p->ParentPar()) {
    const TWPParagraphType t = p->ParagraphType();
    if (t == wpPtGroup || t == wpPtHeader || t == wpPtData || t == wpPtFooter) return true;
  }
  return false;
}

bool IsBlank(const TParagraph* a) { return a->CharCount() == 0 && !a->IsCell(); }

// Holds nothing but bookmark, protection and span objects (or nothing at all).
bool IsBare(const TParagraph* a) {
  if (IsBlank(a)) return true;
  for (int i = 0; i < a->CharCount(); ++i) {
    const TWPTextObj* object = a->ObjectAt(i);
    if (object == nullptr) return false;
    const TWPTextObjType t = object->ObjType();
    if (t != wpobjBookmark && t != wpobjTextProtection && t != wpobjSPANStyle) return false;
  }
  return true;
}

// Inserts the characters of source (attributes and objects with them) into a at index.
void InsertContentAt(TParagraph* a, int index, TParagraph* source) {
  index = std::clamp(index, 0, a->CharCount());
  int i = 0;
  const int count = source->CharCount();
  while (i < count) {
    if (source->ObjectRef(i) != 0) {
      TWPTextObj* object = source->ObjectAt(i);
      const char16_t code = source->CharItem(i);
      const uint32_t attr = source->CharAttr(i);
      std::unique_ptr<TWPTextObj> owned = object->Detach();
      a->InsertObjectAt(index++, std::move(owned), code, attr);
      ++i;
      continue;
    }
    int end = i + 1;
    while (end < count && source->ObjectRef(end) == 0 && source->CharAttr(end) == source->CharAttr(i)) ++end;
    a->InsertTextAt(index, source->Text().substr(static_cast<size_t>(i), static_cast<size_t>(end - i)),
                    source->CharAttr(i));
    index += end - i;
    i = end;
  }
}

void RecordInserted(TParagraph* p) {
  if (IWPUndoRecorder* recorder = UndoRecorderFor(p->Block())) recorder->ParagraphInserted(*p);
}

// The inserted siblings are one undo action, however many they are.
void RecordChainInserted(const std::vector<TParagraph*>& chain) {
  if (chain.empty()) return;
  if (IWPUndoRecorder* recorder = UndoRecorderFor(chain.front()->Block())) {
    recorder->ChainInserted(*chain.front(), static_cast<int>(chain.size()));
  }
}

TParagraph* LastInDocument(TParagraph* first) {
  TParagraph* last = first->LastSibling();
  return last->LastDescendant();
}

// A table alone, or followed by one empty paragraph.
bool IsTableFragment(TParagraph* f) {
  if (f == nullptr || !f->IsTable()) return false;
  TParagraph* next = f->NextPar();
  return next == nullptr || (next->NextPar() == nullptr && next->IsEmpty() && !next->IsTable());
}

// Step of InsertFragment for one paragraph that becomes a new paragraph at the insertion point.
std::optional<TWPPosition> InsertAsNewParagraph(TParagraph* f, TParagraph* a, int n) {
  f->DetachRest();
  if (n < a->CharCount()) {
    TParagraph* second = a->SplitParagraph(n);
    second->InsertBefore(f);
    RecordInserted(f);
    return TWPPosition{second, 0};
  }
  InsertChainAfter(a, f);
  RecordInserted(f);
  return TWPPosition{f, 0};
}

// A table fragment goes before the insertion point (inside a cell it stays in the cell).
void InsertTableFragment(TParagraph* table, TParagraph* a, int n) {
  table->DetachRest();
  if (a->IsCell()) {
    if (a->CharCount() > 0) {
      TParagraph* second = a->SplitParagraph(n);
      second->InsertBefore(table);
    } else {
      a->InsertFirstChild(table);
    }
  } else if (n > 0) {
    TParagraph* second = a->SplitParagraph(n);
    second->InsertBefore(table);
  } else {
    a->InsertBefore(table);
  }
  RecordInserted(table);
}

// Several paragraphs into an empty paragraph: they take its place.
TWPPosition InsertIntoEmpty(TParagraph* f, TParagraph* a, TParagraph* last, int lastLength) {
  TWPRTFDataBlock* block = a->Block();
  std::vector<TParagraph*> chain;
  for (TParagraph* p = f; p != nullptr; p = p->NextPar()) chain.push_back(p);
  if (a->IsCell()) {
    InsertChainAfter(a, f);
    RecordChainInserted(chain);
    if (!f->IsTable()) {
      const bool lastIsFirst = last == f;
      a->JoinWithNext();
      if (lastIsFirst) last = a;
    }
    return {last, std::min(lastLength, last->CharCount())};
  }
  InsertChainAfter(a, f);
  RecordChainInserted(chain);
  // The page and section start stay with the place.
  if (a->Has(psNewPage)) f->Include(psNewPage);
  if (a->Has(psNewSection)) {
    f->Include(psNewSection);
    f->SetSectionID(a->SectionID());
  }
  if (!IsReportBand(a) && a->IsEmpty()) RemoveParagraph(a);
  if (block->IsEmpty()) block->AppendParagraph();
  return {last, std::min(lastLength, last->CharCount())};
}

// Several paragraphs into a paragraph with text: a's head continues with the first, the last with a's tail.
TWPPosition InsertIntoText(TParagraph* f, TParagraph* a, int n, TParagraph* last, int lastLength) {
  const bool blank = IsBlank(a);
  if (IsBare(a) && !f->IsTable()) {
    a->AssignAttrRange(*f, 1, a->IsCell() ? kLastCellAttrCode : kLastParagraphAttrCode);
    a->SetStyleID(f->StyleID());
  }
  std::vector<TParagraph*> chain;
  for (TParagraph* p = f; p != nullptr; p = p->NextPar()) chain.push_back(p);
  TParagraph* tail = a->SplitParagraph(n);
  tail->InsertBefore(f);
  RecordChainInserted(chain);
  if (!f->IsTable()) {
    const int offset = a->CharCount();
    const bool lastIsFirst = last == f;
    if (a->JoinWithNext() && lastIsFirst) {
      last = a;
      lastLength += offset;
    }
  }
  TWPPosition position{last, std::min(lastLength, last->CharCount())};
  if (!blank && last->NextPar() == tail && !last->IsTable() && !last->IsRow() && !last->HasChildren() &&
      !last->IsCell()) {
    last->JoinWithNext();
  }
  return position;
}

// ---- copies across table sets

// Translates character attribute values between table sets, remembering what it found.
class TCharAttrTranslator {
 public:
  TCharAttrTranslator(TWPRTFProps& from, TWPRTFProps& to) : m_from(from), m_to(to) {}

  uint32_t Translate(uint32_t value) {
    const uint32_t index = value & kCharAttrIndexMask;
    if (&m_from == &m_to || index == 0) return value;
    auto found = m_map.find(index);
    if (found != m_map.end()) return (value & kCharMarkMask) | found->second;
    const CharAttrRecord& source = m_from.AttrCache().GetCharAttr(index);
    CharAttrRecord record;
    for (int k = 1; k <= kCharAttrValueCount; ++k) {
      if (!source.Has(k)) continue;
      int v = source.Value(k);
      if (k == WPAT_CharFont) {
        v = m_to.FindOrAddFont(m_from.FontName(v));
      } else if ((k == WPAT_CharColor || k == WPAT_CharBGColor) && v != 0) {
        v = m_to.FindOrAddColor(m_from.ColorAt(v));
      } else if (k == WPAT_UnderlineColor && v != 0) {
        v = m_to.FindOrAddColor(m_from.ColorAt(v - 1)) + 1;
      } else if (k == WPAT_CharStyleSheet && v != 0) {
        v = TranslateStyle(v);
      }
      record.Set(k, v);
    }
    const uint32_t translated = m_to.AttrCache().FindOrAddCharAttr(record);
    m_map.emplace(index, translated);
    return (value & kCharMarkMask) | translated;
  }

  int TranslateStyle(int id) {
    if (&m_from == &m_to || id == 0) return id;
    TWPRTFStyleElement* element = m_from.ParStyles().StyleElementById(id);
    if (element == nullptr) return 0;
    const int existing = m_to.ParStyles().StyleIdByName(element->Name());
    if (existing > 0) return existing;
    return m_to.ParStyles().ImportStyle(*element);
  }

 private:
  TWPRTFProps& m_from;
  TWPRTFProps& m_to;
  std::unordered_map<uint32_t, uint32_t> m_map;
};

TParagraph* CopyWith(const TParagraph& source, TWPRTFDataBlock& target, bool withText, TCharAttrTranslator& tr) {
  TParagraph* copy = TParagraph::CreateParagraph(target.Props(), &target);
  copy->SetParagraphType(source.ParagraphType());
  copy->SetParStates(source.ParStates());
  copy->AssignAttrs(source);
  copy->SetStyleID(tr.TranslateStyle(source.StyleID()));
  copy->SetSectionID(source.SectionID());
  copy->SetDefaultCharAttr(tr.Translate(source.DefaultCharAttr()));
  copy->SetDisplayAttrSlots(source.DisplayAttrSlots());
  if (withText) {
    const bool sameDocument = source.Document() == target.Owner();
    const int count = source.CharCount();
    copy->EnsureCapacity(count + 1);
    int i = 0;
    while (i < count) {
      const uint32_t attr = tr.Translate(source.CharAttr(i));
      if (const TWPTextObj* object = source.ObjectAt(i)) {
        std::unique_ptr<TWPTextObj> clone = object->Clone(copy);
        if (!sameDocument && object->Embedded() != nullptr) clone->SetEmbedded(object->Embedded()->CloneObject());
        copy->AppendObject(std::move(clone), source.CharItem(i), attr);
        ++i;
        continue;
      }
      int end = i + 1;
      while (end < count && source.ObjectRef(end) == 0 && source.CharAttr(end) == source.CharAttr(i)) ++end;
      copy->AppendChars(source.CharItems() + i, end - i, attr);
      i = end;
    }
  }
  for (const TParagraph* child = source.ChildPar(); child != nullptr; child = child->NextPar()) {
    copy->AppendChild(CopyWith(*child, target, withText, tr));
  }
  return copy;
}

}  // namespace

// ---------------------------------------------------------------- chains and copies

void InsertChainAfter(TParagraph* self, TParagraph* chain) {
  if (self == nullptr || chain == nullptr) return;
  chain->DetachRest();
  if (self->IsCell()) {
    TParagraph* first = self->ChildPar();
    if (first != nullptr && first->IsEmpty() && !first->IsTable()) TParagraph::Destroy(first);
    self->InsertFirstChild(chain);
  } else {
    self->InsertAfter(chain);
  }
}

TParagraph* CopyParagraphTo(const TParagraph& source, TWPRTFDataBlock& target, bool withText) {
  TCharAttrTranslator translator(*source.Props(), *target.Props());
  return CopyWith(source, target, withText, translator);
}

TParagraph* AppendParagraphTo(TWPRTFDataBlock& block, TParagraph* paragraph, TParagraph* after) {
  if (paragraph == nullptr) return nullptr;
  if (after == nullptr) after = block.LastPar();
  if (after == nullptr) return block.AppendParagraph(paragraph);
  if (after->IsEmpty() && after->Has(psPlaceholder)) {
    if (after->Has(psNewPage)) paragraph->Include(psNewPage);
    if (after->Has(psNewSection)) {
      paragraph->Include(psNewSection);
      paragraph->SetSectionID(after->SectionID());
    }
    int value = 0;
    if (after->HasAttr(kPlaceholderSectionCode, value)) paragraph->SetAttr(kPlaceholderSectionCode, value);
    after->InsertAfter(paragraph);
    TParagraph::Destroy(after);
    return paragraph;
  }
  after->InsertAfter(paragraph);
  return paragraph;
}

TParagraph* AppendCopyOf(TWPRTFDataBlock& block, const TParagraph*& source, bool withText) {
  if (source == nullptr) return nullptr;
  TParagraph* copy = CopyParagraphTo(*source, block, withText);
  for (TParagraph* p = copy; p != nullptr; p = p->NextInDocument()) {
    p->Exclude(psSelected);
    p->Exclude(psFullySelected);
    if (p == copy->LastDescendant()) break;
  }
  if (copy->IsRow()) {
    TParagraph* last = block.LastPar();
    if (last == nullptr || !last->IsTable()) {
      TParagraph* table = TParagraph::CreateParagraph(block.Props(), &block);
      table->SetParagraphType(wpPtTable);
      if (const TParagraph* sourceTable = source->ParentPar()) table->AssignAttrs(*sourceTable);
      AppendParagraphTo(block, table);
      last = table;
    }
    last->AppendChild(copy);
  } else {
    AppendParagraphTo(block, copy);
  }
  source = source->NextPar();
  return copy;
}

void CopyBlockTo(const TWPRTFDataBlock& source, TWPRTFDataBlock& target) {
  TCharAttrTranslator translator(*source.Props(), *target.Props());
  for (const TParagraph* p = source.FirstPar(); p != nullptr; p = p->NextPar()) {
    AppendParagraphTo(target, CopyWith(*p, target, true, translator));
  }
}

// ---------------------------------------------------------------- InsertFragment

std::optional<TWPPosition> InsertFragment(TWPRTFDataBlock& fragment, TWPRTFDataBlock* target, bool asNewParagraphs,
                                          TParagraph* paragraph, int index) {
  if (target == nullptr || fragment.FirstPar() == nullptr) return std::nullopt;
  TParagraph* a = paragraph;
  if (a == nullptr) {
    a = target->LastPar();
    while (a != nullptr && (a->IsTable() || a->IsRow())) a = a->LastDescendant();
    if (a == nullptr) a = target->AppendParagraph();
    index = a->CharCount();
  }
  const int n = std::clamp(index, 0, a->CharCount());
  TWPRTFDataCollection* document = target->Owner();
  TWPUndoGroup group(document);
  // A report band is saved whole; a cell is saved with its children, which holds all the change.
  std::unique_ptr<TWPUndoSuspender> suspend;
  if (IWPUndoRecorder* recorder = UndoRecorderFor(target)) {
    if (IsReportBand(a)) {
      if (auto* link = dynamic_cast<TWPUndoManagerLink*>(recorder)) link->SaveBlockState();
      suspend = std::make_unique<TWPUndoSuspender>(document);
    } else if (a->IsCell()) {
      recorder->RecordUndo(a, wpuParWithChildren);
      suspend = std::make_unique<TWPUndoSuspender>(document);
    }
  }
  TParagraph* f = fragment.FirstPar();
  const bool single = f->NextPar() == nullptr && !f->HasChildren() && !f->IsTable();
  if (asNewParagraphs && single) return InsertAsNewParagraph(f, a, n);
  if (f->IsTable() && f->NextPar() == nullptr) {
    InsertTableFragment(f, a, n);
    return std::nullopt;
  }
  if (single) {
    const int length = f->CharCount();
    RecordUndoFor(a, wpuParChanged);
    TWPUndoSuspender inner(document);
    if (IsBlank(a)) {
      a->AssignAttrRange(*f, 1, kLastParagraphAttrCode);
      a->SetStyleID(f->StyleID());
    }
    InsertContentAt(a, n, f);
    TParagraph::Destroy(f);
    return TWPPosition{a, n + length};
  }
  TParagraph* last = LastInDocument(f);
  while (last != nullptr && (last->IsTable() || last->IsRow())) last = last->PrevInDocument();
  const int lastLength = last != nullptr ? last->CharCount() : 0;
  f->DetachRest();
  if (last == nullptr) last = f;
  if (a->IsEmpty()) return InsertIntoEmpty(f, a, last, lastLength);
  return InsertIntoText(f, a, n, last, lastLength);
}

// ---------------------------------------------------------------- placing a loaded fragment

namespace {

// Merges a table fragment into the cursor's table cell by cell, or inserts its rows before the row.
void MergeTableFragment(TWPRTFDataCursor& cursor, TParagraph* fragmentTable, TParagraph* p) {
  TParagraph* cell = p->Cell();
  TParagraph* table = cell->Table();
  TParagraph* row = cell->ParentPar();
  RecordUndoFor(table, wpuParWithChildren);
  TWPUndoSuspender suspend(&cursor.Document());
  const std::vector<TParagraph*> selected = cursor.SelectedCellCount() > 0 ? SelectedCells(cursor, false, false)
                                                                           : std::vector<TParagraph*>{};
  const int column = cell->IndexInSiblings();
  TParagraph* firstRow = fragmentTable->ChildPar();
  if (column == 0 && selected.empty() && firstRow != nullptr && firstRow->ChildCount() == row->ChildCount()) {
    firstRow->DetachRest();
    row->InsertBefore(firstRow);
    cursor.GotoPosition(firstRow->FirstCell(), 0, false, false);
    return;
  }
  int rowIndex = 0;
  for (TParagraph* r = table->ChildPar(); r != row; r = r->NextPar()) ++rowIndex;
  int offset = 0;
  for (TParagraph* sourceRow = firstRow; sourceRow != nullptr; sourceRow = sourceRow->NextPar(), ++offset) {
    TParagraph* targetRow = table->ChildAt(rowIndex + offset);
    if (targetRow == nullptr) {
      if (!selected.empty()) break;
      TParagraph* lastRow = table->ChildPar()->LastSibling();
      targetRow = lastRow->DuplicateParagraph(false, false);
    }
    int c = 0;
    for (TParagraph* sourceCell = sourceRow->ChildPar(); sourceCell != nullptr; sourceCell = sourceCell->NextPar(), ++c) {
      TParagraph* targetCell = targetRow->ChildAt(column + c);
      if (targetCell == nullptr) continue;
      if (!selected.empty() && std::find(selected.begin(), selected.end(), targetCell) == selected.end()) continue;
      targetCell->DeleteChars(0, targetCell->CharCount());
      targetCell->DeleteAttrRange(1, kLastCellAttrCode);
      targetCell->MergeAttrs(*sourceCell, 1, kLastCellAttrCode, false);
      targetCell->SetDefaultCharAttr(sourceCell->DefaultCharAttr());
      InsertContentAt(targetCell, 0, sourceCell);
      if (TParagraph* children = sourceCell->ChildPar()) {
        children->DetachRest();
        targetCell->InsertFirstChild(children);
      }
    }
  }
  cursor.HideSelection();
  cursor.GotoPosition(cell, 0, false, false);
}

}  // namespace

bool PlaceFragmentAtCursor(TWPRTFDataCursor& cursor, TWPRTFDataBlock& fragment, const TWPPlaceFragmentOptions& options) {
  TParagraph* f = fragment.FirstPar();
  TParagraph* p = cursor.ActiveParagraph();
  if (f == nullptr || p == nullptr) return false;
  TWPRTFDataCollection& document = cursor.Document();
  TWPUndoGroup group(&document);
  if (IWPUndoRecorder* recorder = UndoRecorderFor(cursor.ActiveBlock())) recorder->RecordUndo(p, wpuCursor);
  const bool tableFragment = IsTableFragment(f);
  TParagraph* cell = p->Cell();
  if (tableFragment) {
    // The empty paragraph a table fragment ends with is not inserted.
    if (TParagraph* after = f->NextPar()) TParagraph::Destroy(after);
  }
  if (!options.NestingSwitch && tableFragment && cell != nullptr && cell->IsEmpty() && f->ChildCount() == 1 &&
      f->ChildPar()->ChildCount() == 1) {
    // A one-cell table into an empty cell: only the cell's content goes in.
    TParagraph* content = f->FirstCell();
    content->Unlink();
    content->SetParStates(ParStateBit(psMustReformat));
    content->DeleteAttr(WPAT_COLWIDTH);
    content->DeleteAttr(WPAT_COLWIDTH_PC);
    TParagraph::Destroy(f);
    fragment.AppendParagraph(content);
    InsertFragment(fragment, p->Block(), false, p, cursor.ActivePos());
    TParagraph* end = cell->LastDescendant();
    while (end != cell && (end->IsTable() || end->IsRow())) end = end->PrevInDocument();
    cursor.GotoPosition(end, end->CharCount(), false, false);
  } else if (tableFragment && cell != nullptr && options.DontNestTable) {
    MergeTableFragment(cursor, f, p);
  } else {
    if (f->IsTable()) {
      // The last row is closed at the bottom where it is framed at the top.
      if (TParagraph* lastRow = f->ChildPar() ? f->ChildPar()->LastSibling() : nullptr) {
        for (TParagraph* c = lastRow->ChildPar(); c != nullptr; c = c->NextPar()) {
          int flags = 0;
          if (c->HasAttr(WPAT_BorderFlags, flags) && (flags & kBorderTopBit)) {
            c->SetAttr(WPAT_BorderFlags, flags | kBorderBottomBit);
          }
        }
      }
    }
    const bool asNew = options.AsNewParagraphs && p->CharCount() > 0;
    cursor.HideSelection();
    if (std::optional<TWPPosition> to = InsertFragment(fragment, p->Block(), asNew, p, cursor.ActivePos())) {
      cursor.GotoPosition(to->Paragraph, to->Index, false, false);
    }
  }
  cursor.ValidatePositions();
  document.Notify(wpnReformat);
  document.Notify(wpnRepaint);
  return true;
}

// ---------------------------------------------------------------- merge fields

TWPMMInsertTextContents::TWPMMInsertTextContents(TWPRTFDataCollection& document)
    : m_document(&document), m_attr(document.Props()) {}

void TWPMMInsertTextContents::SetText(std::string_view text) {
  Mode = mmText;
  Text = std::string(text);
  Changed = true;
}

void TWPMMInsertTextContents::SetWideText(std::u16string_view text) {
  Mode = mmWideText;
  WideText = std::u16string(text);
  Changed = true;
}

void TWPMMInsertTextContents::SetObject(std::shared_ptr<TWPObject> object) {
  Mode = object ? mmObject : mmNothing;
  Object = std::move(object);
  Changed = true;
}

void TWPMMInsertTextContents::Clear() {
  Mode = mmNothing;
  Object.reset();
  Text.clear();
  WideText.clear();
  CurrentText.clear();
  FieldName.clear();
  Command.clear();
  Opening = nullptr;
  Closing = nullptr;
  FoundObject = nullptr;
  FirstInnerObject = nullptr;
  Options = 0;
  CodePage = 0;
  Uniform = true;
  Changed = false;
  DisplayChar = 0;
  PairId = 0;
}

namespace {

bool SameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

struct TFieldEnd {
  TParagraph* Paragraph = nullptr;
  int Index = 0;
};

// Finds the closing object of the field and gathers what lies between.
TFieldEnd FindClosing(TParagraph* p, int index, TWPTextObj& opening, TWPMMInsertTextContents& contents,
                      TParagraph* stop) {
  TWPPosition at{p, index + 1};
  while (at.Paragraph != nullptr) {
    TParagraph* q = at.Paragraph;
    for (int i = at.Index; i < q->CharCount(); ++i) {
      if (TWPTextObj* object = q->ObjectAt(i)) {
        if (object->ObjType() == wpobjMergeField && object->IsClosing() && object->PairId() == opening.PairId()) {
          return {q, i};
        }
        if (contents.FirstInnerObject == nullptr) contents.FirstInnerObject = object;
        if (contents.FoundObject == nullptr && object->Embedded() != nullptr) contents.FoundObject = object->Embedded();
      }
      if ((q->CharAttr(i) & kCharAttrIndexMask) != contents.FirstAttr) contents.Uniform = false;
      contents.CurrentText.push_back(q->CharItem(i));
    }
    if (q == stop) break;
    TParagraph* next = q->NextInDocument();
    while (next != nullptr && (next->IsTable() || next->IsRow())) next = next->NextInDocument();
    if (next != nullptr) contents.CurrentText.push_back(u'\r');
    at = {next, 0};
  }
  return {};
}

// Removes the field's current text and puts the cursor right after the opening object.
void EmptyField(TWPRTFDataCursor& cursor, TWPTextObj& opening) {
  cursor.DeleteSelection(true);
  cursor.HideSelection();
  if (TParagraph* p = opening.Paragraph()) cursor.GotoPosition(p, opening.Position() + 1, false, false);
}

// Puts what the handler chose between the field's objects; whether something was inserted.
bool FillField(TWPRTFDataCursor& cursor, TWPMMInsertTextContents& contents, const TWPMergeTextParams& params) {
  if (contents.Mode != TWPMMInsertTextContents::mmNothing && contents.Opening != nullptr) {
    if (contents.Mode != TWPMMInsertTextContents::mmObject || (contents.Object && contents.Object.get() != contents.FoundObject)) {
      EmptyField(cursor, *contents.Opening);
    }
  }
  switch (contents.Mode) {
    case TWPMMInsertTextContents::mmObject: {
      if (!contents.Object || contents.Object.get() == contents.FoundObject) return false;
      cursor.Document().ObjectEnv().InsertEmbedded(contents.Object, cursor.ActiveParagraph(), cursor.ActivePos());
      contents.Object.reset();
      return true;
    }
    case TWPMMInsertTextContents::mmText: {
      const std::string& text = contents.Text;
      const bool formatted = (contents.Options & (kMMTextIsRTF | kMMTextIsHTML | kMMTextIsNative)) != 0 ||
                             text.rfind("{\\rtf", 0) == 0 || text.rfind("<!WPT_Format", 0) == 0;
      if (formatted && params.Loader) {
        std::string format = "AUTO";
        if (contents.Options & kMMTextIsRTF) format = "RTF";
        else if (contents.Options & kMMTextIsHTML) format = "HTML";
        else if (contents.Options & kMMTextIsNative) format = "WPT";
        if (contents.Options & kMMIgnoreFonts) format += "-ignorefonts,";
        if (contents.Options & kMMIgnoreFontSize) format += "-ignorefontsize,";
        return params.Loader(cursor, text, format, contents.Attr().GetIndex());
      }
      std::u16string wide;
      if (contents.CodePage > 0 && cursor.TextCodec() != nullptr) {
        wide = cursor.TextCodec()->Decode(contents.CodePage, text);
      } else {
        wide = DecodeCodePage1252(text);
      }
      TParagraph* p = cursor.ActiveParagraph();
      p->InsertTextWithIndex(cursor.ActivePos(), wide, contents.Attr().GetIndex());
      return true;
    }
    case TWPMMInsertTextContents::mmWideText: {
      TParagraph* p = cursor.ActiveParagraph();
      p->InsertTextWithIndex(cursor.ActivePos(), contents.WideText, contents.Attr().GetIndex());
      return true;
    }
    default:
      return false;
  }
}

// Deletes a field object and an empty non-cell paragraph it leaves.
void RemoveFieldObject(TWPTextObj* object) {
  TParagraph* p = object != nullptr ? object->Paragraph() : nullptr;
  if (p == nullptr) return;
  p->DeleteCharAt(object->Position());
  if (p->IsEmpty() && !p->IsCell() && (p->NextPar() != nullptr || p->PrevPar() != nullptr)) {
    if (p->Has(psNewPage) && p->NextPar() != nullptr) p->NextPar()->Include(psNewPage);
    RemoveParagraph(p);
  }
}

}  // namespace

bool MergeText(TWPRTFDataCursor& cursor, TWPRTFDataBlock& block, const TWPMergeTextParams& params) {
  if (!params.OnMailMergeGetText && !params.Callback) return false;
  TWPRTFDataCollection& document = cursor.Document();
  TWPMMInsertTextContents contents(document);
  cursor.HideSelection();
  TWPUndoGroup group(&document);
  bool any = false;
  TParagraph* p = params.FromParagraph != nullptr ? params.FromParagraph : block.FirstPar();
  while (p != nullptr) {
    for (int i = 0; i < p->CharCount(); ++i) {
      TWPTextObj* opening = p->ObjectAt(i);
      if (opening == nullptr || opening->ObjType() != wpobjMergeField || !opening->IsOpening()) continue;
      if (!params.NameFilter.empty() && !SameTextNoCase(TrimRight(opening->Name()), params.NameFilter)) continue;
      if (!params.CommandFilter.empty() && !SameTextNoCase(opening->Source(), params.CommandFilter)) continue;
      contents.Clear();
      contents.Block = &block;
      contents.FirstAttr = p->CharAttr(i) & kCharAttrIndexMask;
      contents.Attr().SetIndex(contents.FirstAttr);
      contents.StartIndex = i;
      const TFieldEnd end = FindClosing(p, i, *opening, contents, params.ToParagraph);
      if (end.Paragraph == nullptr) continue;
      cursor.SetSelection(p, i + 1, end.Index, end.Paragraph);
      contents.Opening = opening;
      contents.Closing = end.Paragraph->ObjectAt(end.Index);
      contents.FieldName = TrimRight(opening->Name());
      contents.Command = opening->Source();
      contents.PairId = opening->PairId();
      contents.Tag = opening->Tag();
      const std::u16string display = opening->SourceText();
      if (display.size() == 1) contents.DisplayChar = display[0];
      if (params.OnMailMergeGetText) params.OnMailMergeGetText(params.Sender, opening->Name(), contents);
      if (params.Callback) params.Callback(params.Sender, opening->Name(), contents);
      const uint32_t options = contents.Options;
      TWPTextObj* closing = contents.Closing;
      if (contents.Mode != TWPMMInsertTextContents::mmNothing) any = true;
      if (!params.ReadOnly && FillField(cursor, contents, params)) {
        p->Include(psMustReformat);
      }
      cursor.HideSelection();
      if (!params.ReadOnly && (options & kMMRemoveFieldObjects)) {
        // The cursor stands after what was filled in and follows the removals; the walk goes on there.
        cursor.GotoPosition(closing->Paragraph(), closing->Position(), false, false);
        RemoveFieldObject(closing);
        RemoveFieldObject(opening);
        p = cursor.ActiveParagraph();
        i = cursor.ActivePos() - 1;
      } else if (closing != nullptr && closing->Paragraph() != nullptr) {
        // Go on after the closing object.
        p = closing->Paragraph();
        i = closing->Position();
      }
      if (p == nullptr) break;
    }
    if (p == params.ToParagraph) break;
    p = p->NextInDocument();
  }
  if (any) {
    document.Notify(wpnReformat);
    document.Notify(wpnRepaint);
  }
  return any;
}

// ---------------------------------------------------------------- records

const std::string* TWPMergeRecord::Find(std::string_view name) const {
  for (const auto& [key, value] : Values) {
    if (SameTextNoCase(key, name)) return &value;
  }
  return nullptr;
}

std::vector<std::string> MergeDatabases(const TWPRTFDataCollection& document) {
  std::vector<std::string> names;
  const std::string list = document.RTFVariables().GetVariable("Databases");
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    std::string name = TrimRight(list.substr(start, comma - start));
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    if (!name.empty()) names.push_back(name);
    start = comma + 1;
  }
  return names;
}

TWPMailMergeGetTextEvent RecordMergeHandler(const TWPRTFDataCollection& document, const TWPMergeRecord& record) {
  std::vector<std::string> databases = MergeDatabases(document);
  return [databases, &record](void*, const std::string& stored, TWPMMInsertTextContents& contents) {
    std::string name = TrimRight(stored);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
      const std::string prefix = name.substr(0, dot);
      const bool known = std::any_of(databases.begin(), databases.end(),
                                     [&](const std::string& db) { return SameTextNoCase(db, prefix); });
      // A field of a database the document does not list is left as it is.
      if (!known) return;
      name = name.substr(dot + 1);
    }
    if (const std::string* value = record.Find(name)) contents.SetText(*value);
  };
}

}  // namespace zant
