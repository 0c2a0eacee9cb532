// Drives the editing commands, selections and undo from fuzz input: no sequence may crash, leave the
// cursor outside the text, or keep undo from restoring the starting document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WPAttrInterfaces.h"
#include "WPCursor.h"
#include "WPTextFinder.h"
#include "WPTextObj.h"
#include "WPUndo.h"

using namespace zant;

namespace {

// Builds a small document with text and a two-row table, then lets the input choose editing
// commands, target paragraphs and positions. After each command the tree and the cursor are
// checked. At the end everything is undone, and a text dump of the body must equal the one taken
// before the first command. The undo stack is linked only after the document is built, so the
// building itself is not among the steps undone.
std::vector<TParagraph*> TextParagraphs(TWPRTFDataBlock* block) {
  std::vector<TParagraph*> out;
  for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (!p->IsTable() && !p->IsRow()) out.push_back(p);
  }
  return out;
}

// Writes type, states, characters with their attributes and object references, and attribute slots
// of each paragraph in document order. The state bits in 0x1F0 are masked out, so a difference in
// them alone does not count as a failed undo.
std::string Dump(TWPRTFDataBlock* block) {
  std::string out;
  for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    out += std::to_string(p->ParagraphType()) + ':' + std::to_string(p->ParStates() & ~uint64_t{0x1F0}) + ':';
    for (int i = 0; i < p->CharCount(); ++i) {
      out += std::to_string(p->CharItem(i)) + '/' + std::to_string(p->CharAttr(i)) + '/' +
             std::to_string(p->ObjectRef(i)) + ' ';
    }
    for (uint32_t slot : p->AttrSlots()) out += std::to_string(slot) + ',';
    out += '\n';
  }
  return out;
}

// Traps when the body is empty, a next sibling does not point back, or a table or row has no
// child. The cursor's paragraph must be met on the walk, which is why it is compared by pointer
// before its position is tested; a position equal to CharCount, behind the last character, is
// valid.
void Check(TWPRTFDataCollection& doc) {
  TWPRTFDataCursor& cursor = doc.Cursor();
  TWPRTFDataBlock* body = doc.Body();
  if (body->IsEmpty()) __builtin_trap();
  bool found = false;
  for (TParagraph* p = body->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (p->NextPar() && p->NextPar()->PrevPar() != p) __builtin_trap();
    if (p->IsRow() && p->ChildPar() == nullptr) __builtin_trap();
    if (p->IsTable() && p->ChildPar() == nullptr) __builtin_trap();
    if (p == cursor.ActiveParagraph()) found = true;
  }
  if (!found || cursor.ActivePos() < 0 || cursor.ActivePos() > cursor.ActiveParagraph()->CharCount()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  TWPRTFDataCollection doc;
  TWPRTFDataBlock* body = doc.Body();
  body->FirstPar()->SetText(u"first line of text", 0);
  body->AppendParagraph()->SetText(u"second", 0);
  TParagraph* table = body->LastPar()->CreateTable();
  for (int r = 0; r < 2; ++r) {
    auto row = table->BeginRow(nullptr, true);
    row->AddCell()->SetText(u"cell", 0);
    row->AddCell()->SetText(u"two", 0);
    TParagraph::EndRow(std::move(row));
  }
  body->AppendParagraph()->SetText(u"last", 0);
  doc.Cursor().ValidatePositions();
  const std::string original = Dump(body);
  TWPUndoStack stack;
  stack.LinkDocument(doc);
  TWPRTFDataCursor& cursor = doc.Cursor();
  size_t i = 0;
  // Gives 0 once the input is used up, so a command whose operands are cut off still runs.
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  while (i < size) {
    const int op = next() % 16;
    // Collected anew for each command, since the one before may have added or deleted paragraphs
    // and left old pointers dangling.
    const auto pars = TextParagraphs(body);
    TParagraph* p = pars[static_cast<size_t>(next()) % pars.size()];
    // The + 1 lets the position behind the last character be chosen and avoids a division by zero
    // in an empty paragraph.
    const int index = next() % (p->CharCount() + 1);
    switch (op) {
      case 0:
        cursor.GotoPosition(p, index);
        break;
      case 1:
        cursor.TypeText(std::u16string(1, static_cast<char16_t>(u'a' + index % 26)));
        break;
      case 2:
        cursor.TypeText(u"\r");
        break;
      case 3:
        cursor.Backspace();
        break;
      case 4:
        cursor.DeleteKey();
        break;
      case 5: {
        TWPPosition a = cursor.Position();
        // Selects from the cursor to p, which may lie before or after it and in or out of the
        // table.
        cursor.SetSelection(a.Paragraph, a.Index, index, p);
        cursor.DeleteSelection();
        break;
      }
      case 6:
        stack.Undo();
        break;
      case 7:
        stack.Redo();
        break;
      case 8:
        cursor.SetSelection(p, 0, index, p);
        cursor.SelectedTextAttr().ToggleStyle(StyleBit(afsBold));
        cursor.HideSelection();
        break;
      case 9:
        p->CreateObjectAt(index, wpobjHyperlink, true, true);
        p->CreateObjectAt(index, wpobjHyperlink, true, false);
        break;
      case 10:
        cursor.PageBreak();
        break;
      case 11:
        if (cursor.ActiveParagraph()->Cell() != nullptr) {
          (index & 1) ? cursor.SelectRow() : cursor.SelectCell();
          cursor.DeleteSelection();
        }
        break;
      case 12:
        cursor.ApplyCommands({{21 + (index & 1), (index & 2) ? -1 : 0, 0, 0}});
        break;
      case 13: {
        // 8-bit input in a code page; the character set goes into the typing attributes.
        const char bytes[2] = {static_cast<char>(0x80 + index % 0x80), '\r'};
        // Index 3, for example, types byte 0x83 and a carriage return in code page 1250; index 4
        // types 0x84 alone in 1252.
        cursor.TypeText(std::string_view(bytes, (index & 1) ? 2 : 1), true, (index & 2) ? 1250 : 1252);
        break;
      }
      case 14: {
        // A drag that started on a range and goes on to p.
        const TWPPosition a = cursor.Position();
        cursor.SetDragAnchors(a.Paragraph, a.Index, p, index);
        cursor.ExtendSelectionDragging(pars[static_cast<size_t>(next()) % pars.size()], next());
        cursor.HideSelection();
        // For an even index the anchors stay set, so later commands run with them in place.
        if (index & 1) cursor.ClearDragAnchors();
        break;
      }
      default:
        // Case-sensitive and length-keeping, so the text cannot grow without bound.
        cursor.Finder().ToStart();
        cursor.Finder().CaseSensitive = true;
        cursor.Finder().ReplaceAll((index & 1) ? u"e" : u"E", (index & 1) ? u"E" : u"e");
        break;
    }
    Check(doc);
  }
  // Checks after each single step too, so a tree broken halfway is caught even if further undoing
  // would mend it.
  while (stack.CanUndo()) {
    stack.Undo();
    Check(doc);
  }
  if (Dump(body) != original) __builtin_trap();
  return 0;
}
