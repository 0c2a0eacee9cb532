#include "WPUndoRun.h"

#include "WPDocument.h"
#include "WPParagraph.h"
#include "WPUndo.h"

namespace zant {

namespace {

TParagraph* TopLevel(TParagraph* p) {
  while (p->ParentPar() != nullptr) p = p->ParentPar();
  return p;
}

}  // namespace

TWPRunUndo::TWPRunUndo(TParagraph* first, TParagraph* last) {
  TWPRTFDataBlock* block = first != nullptr ? first->Block() : nullptr;
  if (block == nullptr || last == nullptr) return;
  auto* link = dynamic_cast<TWPUndoManagerLink*>(UndoRecorderFor(block));
  TWPRTFDataCollection* document = block->Owner();
  if (link == nullptr || !link->Recording()) {
    m_suspend.emplace(document);
    return;
  }
  TParagraph* head = TopLevel(first);
  TParagraph* tail = TopLevel(last);
  // A table's end may run into the plain paragraph after it (it takes the rest of the text).
  if (TParagraph* next = tail->NextPar(); next != nullptr && IsTextPar(next) && !next->HasChildren()) tail = next;
  int count = 1;
  for (TParagraph* p = head; p != tail && p != nullptr; p = p->NextPar()) ++count;
  m_before = head->PrevPar();
  m_after = tail->NextPar();
  if (m_before == nullptr && m_after == nullptr) {
    // The edit reaches the whole block: it is recorded whole (a block is never left empty in between).
    link->SaveBlockState();
  } else {
    m_link = link;
    m_block = block;
    link->UndoBreak();
    link->RecordChainAction(*head, count, wpuChainRemoved, false);
  }
  m_suspend.emplace(document);
}

TWPRunUndo::~TWPRunUndo() { Finish(); }

void TWPRunUndo::Finish() {
  m_suspend.reset();
  if (m_link == nullptr) return;
  TWPUndoManagerLink* link = m_link;
  m_link = nullptr;
  TParagraph* first = m_before != nullptr ? m_before->NextPar() : m_block->FirstPar();
  int count = 0;
  for (TParagraph* p = first; p != nullptr && p != m_after; p = p->NextPar()) ++count;
  if (count > 0) link->RecordChainAction(*first, count, wpuChainInserted, false);
}

}  // namespace zant
