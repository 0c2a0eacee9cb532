// Helpers for editing tests.
#include "EditSupport.h"

#include <sstream>
#include <unordered_set>

#include "WPTextFinder.h"
#include "WPTextObj.h"

namespace zant::testing {

namespace {

// DumpPar masks these state bits out, so two dumps compare equal even if selection, modified or
// reformat marks differ.
constexpr uint64_t kWorkingMarks = ParStateBit(psMustReformat) | ParStateBit(psModified) |
                                   ParStateBit(psSelected) | ParStateBit(psFullySelected) |
                                   ParStateBit(psHasMarkers);

// Cells and bands count as text here. TextPar relies on this, so its numbering includes table
// cells.
bool IsText(const TParagraph* p) { return !p->IsTable() && !p->IsRow(); }

// Recurses through children and separates siblings with '|', rows included, whereas cells stand
// side by side. A table of two rows and one column gives {([r0c0])|([r1c0])}.
void TextOf(const TParagraph* p, std::string& out) {
  for (const TParagraph* first = p; p != nullptr; p = p->NextPar()) {
    if (p != first) out += '|';
    if (p->IsTable()) {
      out += '{';
      TextOf(p->ChildPar(), out);
      out += '}';
    } else if (p->IsRow()) {
      out += '(';
      for (TParagraph* c = p->ChildPar(); c != nullptr; c = c->NextPar()) {
        out += '[';
        out += A(c->Text());
        // Further paragraphs of a cell are its children and follow its own text after a bar, as in
        // [a|b].
        if (c->ChildPar() != nullptr) {
          out += '|';
          TextOf(c->ChildPar(), out);
        }
        out += ']';
      }
      out += ')';
    } else {
      out += A(p->Text());
      // Children of other paragraphs go in angle brackets. A band with one empty line reads
      // "group<>", which keeps it distinct from a band without children.
      if (p->ChildPar() != nullptr) {
        out += '<';
        TextOf(p->ChildPar(), out);
        out += '>';
      }
    }
  }
}

void DumpPar(const TParagraph* p, int depth, std::ostringstream& out) {
  for (; p != nullptr; p = p->NextPar()) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << ParagraphTypeName(p->ParagraphType()) << " st="
        << std::hex << (p->ParStates() & ~kWorkingMarks) << std::dec << " sty=" << p->StyleID()
        << " sec=" << p->SectionID() << " tag=" << p->SplitTag() << " def=" << p->DefaultCharAttr() << " slots=";
    for (uint32_t s : p->AttrSlots()) out << AttrSlotCode(s) << ':' << AttrSlotValue(s) << ',';
    out << " tabs=";
    for (uint32_t t : p->TabSlots()) out << t << ',';
    out << " text=";
    for (int i = 0; i < p->CharCount(); ++i) {
      // The cast prints the character code as a number, so control characters and object positions
      // stay visible in the dump.
      out << static_cast<unsigned>(p->CharItem(i)) << '/' << p->CharAttr(i);
      if (p->ObjectRef(i) != 0) out << "#" << p->ObjectRef(i);
      out << ' ';
    }
    out << " objects=";
    for (size_t k = 0; k < p->ObjectList().size(); ++k) {
      // Object numbers start at 1 because a reference of 0 means "no object". Empty slots are
      // skipped, but the later ones keep their numbers.
      if (const TWPTextObj* object = p->ObjectList()[k].get()) out << '[' << (k + 1) << ' ' << object->ToText() << ']';
    }
    out << '\n';
    DumpPar(p->ChildPar(), depth + 1, out);
  }
}

}  // namespace

// Widens byte by byte without decoding, so it is correct for ASCII input only.
std::u16string U(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Writes one byte per UTF-16 unit, '?' for non-ASCII, so positions in the result match those in
// the paragraph.
std::string A(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

// Relies on ClearBlock leaving one paragraph, which takes the first piece; the others are
// appended. There is one paragraph more than there are bars, so empty text gives a single empty
// paragraph.
void SetBody(TWPRTFDataCollection& doc, std::string_view text) {
  TWPRTFDataBlock* body = doc.Body();
  doc.ClearBlock(body, false);
  TParagraph* p = body->FirstPar();
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    p->SetText(U(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)), 0);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
    p = body->AppendParagraph();
  }
  // Clearing the block may have removed paragraphs the cursor referred to, so its positions are
  // put in order before it moves to the start.
  doc.Cursor().ValidatePositions();
  doc.Cursor().GotoPosition(body->FirstPar(), 0, false, false);
}

// Rows are built one at a time, each linked after the previous one. Both counts must be at least
// 1, since CheckInvariants reports a table without rows and a row without cells.
TParagraph* AddTable(TWPRTFDataCollection& doc, TParagraph* after, int rows, int cols) {
  TWPRTFDataBlock* body = doc.Body();
  if (after == nullptr) after = body->LastPar();
  TParagraph* table = after->CreateTable();
  TParagraph* previous = nullptr;
  for (int r = 0; r < rows; ++r) {
    auto row = table->BeginRow(previous, true);
    for (int c = 0; c < cols; ++c) {
      TParagraph* cell = row->AddCell();
      cell->SetText(U("r" + std::to_string(r) + "c" + std::to_string(c)), 0);
    }
    // EndRow takes over the row builder and returns the finished row, which the next BeginRow
    // needs as its predecessor. The builder must not be used after the move.
    previous = TParagraph::EndRow(std::move(row));
  }
  return table;
}

std::string BodyText(const TWPRTFDataCollection& doc) {
  std::string out;
  TextOf(doc.Body()->FirstPar(), out);
  return out;
}

std::string DumpModel(const TWPRTFDataCollection& doc) {
  std::ostringstream out;
  for (int i = 0; i < doc.BlockCount(); ++i) {
    TWPRTFDataBlock* block = doc.BlockAt(i);
    out << "block " << PagePropertyKindName(block->Kind()) << '\n';
    DumpPar(block->FirstPar(), 1, out);
  }
  return out.str();
}

TParagraph* TextPar(const TWPRTFDataCollection& doc, int n) {
  for (TParagraph* p = doc.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    // The count goes down for text paragraphs only, because && skips the decrement for tables and
    // rows. If n is too large the walk ends and null is returned.
    if (IsText(p) && n-- == 0) return p;
  }
  return nullptr;
}

// Walks every block first and collects the paragraphs it reaches, then looks up the cursor's
// references in that set. Problems are gathered rather than stopping at the first, so one failed
// test can show several.
std::string CheckInvariants(TWPRTFDataCollection& doc) {
  std::ostringstream problems;
  std::unordered_set<const TParagraph*> all;
  for (int b = 0; b < doc.BlockCount(); ++b) {
    TWPRTFDataBlock* block = doc.BlockAt(b);
    if (block->IsEmpty()) problems << "empty block\n";
    if (block->FirstPar() != nullptr && (block->FirstPar()->PrevPar() || block->FirstPar()->ParentPar())) {
      problems << "first paragraph has links before it\n";
    }
    for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      all.insert(p);
      if (p->Block() != block) problems << "wrong block\n";
      if (p->NextPar() && p->NextPar()->PrevPar() != p) problems << "broken sibling link\n";
      if (p->NextPar() && p->NextPar()->ParentPar() != p->ParentPar()) problems << "sibling with other parent\n";
      if (p->ChildPar() && (p->ChildPar()->ParentPar() != p || p->ChildPar()->PrevPar())) problems << "child link\n";
      // Capacity must exceed the character count by at least one: 5 characters need room for 6.
      if (p->CharCount() < 0 || p->CharCount() + 1 > p->Capacity()) problems << "capacity\n";
      if (p->IsTable()) {
        if (p->ChildPar() == nullptr) problems << "table without rows\n";
        for (TParagraph* r = p->ChildPar(); r; r = r->NextPar()) {
          if (!r->IsRow()) problems << "table child is not a row\n";
        }
      }
      if (p->IsRow()) {
        if (p->ParentPar() == nullptr || !p->ParentPar()->IsTable()) problems << "row outside table\n";
        if (p->ChildPar() == nullptr) problems << "row without cells\n";
        for (TParagraph* c = p->ChildPar(); c; c = c->NextPar()) {
          if (!c->IsCell()) problems << "row child is not a cell\n";
        }
      }
      // The row loop above checks from parent to child; this checks from child to parent, so a
      // cell placed elsewhere in the tree is found too.
      if (p->IsCell() && (p->ParentPar() == nullptr || !p->ParentPar()->IsRow())) problems << "cell outside row\n";
      // Object references point at live objects of this paragraph, each object at one character.
      std::vector<int> uses(p->ObjectList().size() + 1, 0);
      for (int i = 0; i < p->CharCount(); ++i) {
        const uint16_t k = p->ObjectRef(i);
        if (k == 0) continue;
        // The range test comes first, so a number beyond the list is never used as an index. The
        // number is 1-based, hence k - 1.
        if (k > p->ObjectList().size() || !p->ObjectList()[k - 1u]) {
          problems << "reference to a missing object\n";
        } else {
          ++uses[k];
        }
      }
      for (size_t k = 0; k < p->ObjectList().size(); ++k) {
        const TWPTextObj* object = p->ObjectList()[k].get();
        if (object == nullptr) continue;
        if (object->Paragraph() != p) problems << "object with a wrong paragraph\n";
        // A count of 0 means an object that no character refers to, and 2 or more means one shared
        // by several characters.
        if (uses[k + 1] != 1) problems << "object referred to " << uses[k + 1] << " times\n";
      }
    }
  }
  TWPRTFDataCursor& cursor = doc.Cursor();
  TParagraph* active = cursor.ActiveParagraph();
  if (active == nullptr || !all.count(active)) {
    problems << "cursor paragraph not in the document\n";
  } else {
    if (active->Block() != cursor.ActiveBlock()) problems << "cursor outside active block\n";
    // The cursor may stand on a table or row only while it reports a row position.
    if (!IsText(active) && !cursor.RowPosition()) problems << "cursor on table or row\n";
    if (cursor.ActivePos() < 0 || cursor.ActivePos() > active->CharCount()) problems << "cursor index out of range\n";
  }
  // A selection end may be one past CharCount, which takes in the paragraph break; the drag
  // anchors below must stop at CharCount.
  for (TWPPosition end : {cursor.Anchor(), cursor.SelectionEnd()}) {
    if (end.Paragraph != nullptr && !all.count(end.Paragraph)) problems << "selection end not in the document\n";
    if (end.Paragraph != nullptr && end.Index > end.Paragraph->CharCount() + 1) problems << "selection index\n";
  }
  for (TWPPosition end : {cursor.DragAnchorStart(), cursor.DragAnchorEnd()}) {
    if (end.Paragraph == nullptr) continue;
    if (!all.count(end.Paragraph)) {
      problems << "drag anchor not in the document\n";
    } else if (end.Index < 0 || end.Index > end.Paragraph->CharCount()) {
      problems << "drag anchor index out of range\n";
    }
  }
  for (int i = 0; i < cursor.SavedPositionCount(); ++i) {
    const TWPSavedPosition& saved = cursor.SavedPosition(i);
    if (saved.Paragraph == nullptr) continue;
    if (!all.count(saved.Paragraph)) {
      problems << "saved position not in the document\n";
      continue;
    }
    if (saved.Index < 0 || saved.Index > saved.Paragraph->CharCount()) problems << "saved index out of range\n";
    // A paragraph that holds a saved position must carry psHasMarkers, so code that adds or moves
    // such positions has to keep the mark in step.
    if (!saved.Paragraph->Has(psHasMarkers)) problems << "saved position without marker\n";
  }
  TWPTextFinder& finder = cursor.Finder();
  for (TWPPosition end : {finder.FoundStart(), finder.FoundEnd()}) {
    if (end.Paragraph != nullptr && !all.count(end.Paragraph)) problems << "finder position not in the document\n";
  }
  return problems.str();
}

}  // namespace zant::testing
