// Drives paragraph tree and table operations from fuzz input; no sequence may crash or corrupt the tree.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "WPDocument.h"

using namespace zant;

namespace {

// The cap ends the walk even if damaged links form a loop, which would otherwise never finish.
std::vector<TParagraph*> AllParagraphs(TWPRTFDataBlock* block) {
  std::vector<TParagraph*> out;
  for (TParagraph* p = block->FirstPar(); p != nullptr && out.size() < 4096; p = p->NextInDocument()) out.push_back(p);
  return out;
}

// Cuts the chain one paragraph at a time: for A, B, C it splits B off, frees A, then goes on with
// B. The successor must be fetched and split off first, since it cannot be read from a destroyed
// paragraph.
void FreeDetached(TParagraph* chain) {
  while (chain != nullptr) {
    TParagraph* next = chain->NextPar();
    if (next != nullptr) next->DetachRest();
    TParagraph::Destroy(chain);
    chain = next;
  }
}

// Every link must be mirrored by its partner.
void CheckTree(TWPRTFDataBlock* block) {
  for (TParagraph* p : AllParagraphs(block)) {
    if (p->NextPar() && p->NextPar()->PrevPar() != p) __builtin_trap();
    if (p->ChildPar() && p->ChildPar()->ParentPar() != p) __builtin_trap();
    if (p->ChildPar() && p->ChildPar()->PrevPar() != nullptr) __builtin_trap();
    if (p->Block() != block) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWPRTFDataCollection doc;
  size_t i = 0;
  // Past the end this gives 0, so the last operation may run on zero arguments.
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    TWPRTFDataBlock* body = doc.CheckHasBody();
    // Collected anew each round, because the operation before may have destroyed or moved
    // paragraphs and left old pointers dangling.
    std::vector<TParagraph*> pars = AllParagraphs(body);
    const uint8_t op = next();
    TParagraph* a = pars.empty() ? nullptr : pars[next() % pars.size()];
    TParagraph* b = pars.empty() ? nullptr : pars[next() % pars.size()];
    if (a == nullptr) continue;
    try {
      // Bit 16 of the same byte serves as a switch within some operations: 9 and 23 both build a
      // row, but only 23 passes true.
      switch (op % 14) {
        case 0: a->InsertAfter(TParagraph::CreateParagraph(doc.Props(), body)); break;
        case 1: a->InsertBefore(TParagraph::CreateParagraph(doc.Props(), body)); break;
        case 2: a->AppendChild(nullptr); break;
        // Both paragraphs are drawn from one list, so they can be the same one, or one can lie
        // inside the other.
        case 3: a->InsertAfter(b); break;
        case 4: a->InsertBefore(b); break;
        case 5: a->InsertFirstChild(b); break;
        case 6: TParagraph::Destroy(a); break;
        case 7: a->InsertFirstChild(nullptr); break;
        case 8: a->CreateTable(); break;
        case 9: {
          TParagraph* table = a->Table();
          if (table == nullptr) break;
          auto builder = table->BeginRow(b && b->IsRow() ? b : nullptr, (op & 16) != 0);
          // Adds zero to three cells, so a row may also be finished empty.
          for (int c = next() % 4; c > 0; --c) builder->AddCell()->SetAttr(WPAT_COLWIDTH_PC, next());
          TParagraph::EndRow(std::move(builder));
          break;
        }
        case 10: a->AppendChar(static_cast<char16_t>(next()), next()); break;
        case 11: {
          a->DetachRest();
          FreeDetached(a);
          break;
        }
        case 12: doc.ClearBlock(body, (op & 16) != 0); break;
        case 13: {
          (void)a->NextCellInTable();
          (void)a->CellBelow();
          (void)a->ColSpan();
          (void)a->RowSpan();
          (void)a->CellAt(next());
          (void)a->NextInDocumentAcrossBlocks();
          break;
        }
      }
    } catch (const EWPEngineError&) {
      // Refused operations are part of the contract.
    }
    // Runs after refused operations too: an exception must leave the links intact.
    CheckTree(doc.CheckHasBody());
  }
  return 0;
}
