// Drives text object operations (insert, pair, detach, re-attach, clone, free paragraphs) from fuzz input;
// the object lists and per-character references must always agree.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "WPDocument.h"

using namespace zant;

namespace {

// The cap bounds the cost of each round and ends the walk if the links form a loop.
std::vector<TParagraph*> AllParagraphs(TWPRTFDataBlock* block) {
  std::vector<TParagraph*> out;
  for (TParagraph* p = block->FirstPar(); p != nullptr && out.size() < 256; p = p->NextInDocument()) out.push_back(p);
  return out;
}

// Every reference names a live object of this paragraph, and every object is referred to at most once.
void CheckObjects(TWPRTFDataBlock* block) {
  // References count from 1: 0 means the character has no object, and k names entry k - 1 of the
  // list. With two entries, 1 and 2 are valid and 3 traps.
  for (TParagraph* p : AllParagraphs(block)) {
    std::vector<int> seen(p->ObjectList().size(), 0);
    for (int i = 0; i < p->CharCount(); ++i) {
      const uint16_t k = p->ObjectRef(i);
      if (k == 0) continue;
      if (k > p->ObjectList().size()) __builtin_trap();
      TWPTextObj* object = p->ObjectList()[k - 1u].get();
      if (object == nullptr || object->Paragraph() != p) __builtin_trap();
      if (++seen[k - 1u] > 1) __builtin_trap();
    }
    // Entries may be empty. An object that no character refers to is missed by the loop above, but
    // must still name this paragraph as its owner.
    for (const auto& object : p->ObjectList()) {
      if (object && object->Paragraph() != p) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWPRTFDataCollection doc;
  // A second document, so that clones can also be made across documents.
  TWPRTFDataCollection other;
  // Owns the objects between detaching and reinserting. Being declared after both documents, it is
  // destroyed before them, so leftover objects are freed while the documents still exist.
  std::vector<std::unique_ptr<TWPTextObj>> detached;
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    TWPRTFDataBlock* body = doc.CheckHasBody();
    std::vector<TParagraph*> pars = AllParagraphs(body);
    const uint8_t op = next();
    // The remainder needs a body with at least one paragraph; an empty list would divide by zero.
    TParagraph* a = pars[next() % pars.size()];
    TParagraph* b = pars[next() % pars.size()];
    // May equal the character count, the position just after the last character, where lookups
    // must find no character to read.
    const int pos = a->CharCount() > 0 ? next() % (a->CharCount() + 1) : 0;
    try {
      switch (op % 12) {
        case 0: a->AppendChar(static_cast<char16_t>('a' + next() % 26), 0); break;
        // Bits 16 and 32 give the two flags: 1 sets neither, 49 sets both, and each selects this
        // operation.
        case 1: a->CreateObjectAt(pos, static_cast<TWPTextObjType>(next() % kTextObjTypeCount), (op & 16) != 0, (op & 32) != 0); break;
        case 2: doc.ObjectEnv().InsertObject((op & 16) ? "TWPTextObj" : "TWPOHorzLine", 10, 10, a, pos, next() % 3); break;
        case 3:
          if (TWPTextObj* object = a->ObjectAt(pos)) detached.push_back(object->Detach());
          // Detach hands over ownership, so the object lives on in the list even if its paragraph
          // is destroyed later.
          break;
        case 4:
          if (!detached.empty()) {
            std::unique_ptr<TWPTextObj> object = std::move(detached.back());
            detached.pop_back();
            // The position was chosen for the other paragraph and is folded into this one: 7 with
            // four characters here gives 7 % 5 = 2.
            if (object) b->InsertObjectAt(b->CharCount() > 0 ? pos % (b->CharCount() + 1) : 0, std::move(object), kObjCharSingle, 0);
          }
          break;
        case 5:
          if (TWPTextObj* object = a->ObjectAt(pos)) {
            (void)object->Partner();
            (void)object->EnclosedText();
            (void)object->SourceText();
          }
          break;
        case 6:
          if (TWPTextObj* object = a->ObjectAt(pos)) {
            TParagraph* target = (op & 16) ? other.Body()->FirstPar() : b;
            target->AppendObject(object->Clone(target), kObjCharSingle, 0);
          }
          break;
        case 7: a->InsertAfter(TParagraph::CreateParagraph(doc.Props(), body)); break;
        case 8:
          // The last paragraph is kept, so that the next round has one to choose.
          if (pars.size() > 1) TParagraph::Destroy(a);
          break;
        case 9: (void)doc.ObjectEnv().FindObject(static_cast<TWPTextObjType>(next() % kTextObjTypeCount), a, pos); break;
        case 10:
          if (TWPTextObj* object = a->ObjectAt(pos)) object->Attach(b);
          break;
        case 11: doc.ClearBlock(body, false); break;
      }
    } catch (const EWPEngineError&) {
      // Refused operations are part of the contract.
    }
    // The second document is not checked here; only the body that the operations draw their
    // paragraphs from is.
    CheckObjects(doc.CheckHasBody());
  }
  return 0;
}
