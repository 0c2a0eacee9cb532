// The pass after page-number fields were met: only the paragraphs that show a page number or count are
// measured again, and pagination restarts at the first page holding one of them.
#include "WPFieldResults.h"
#include "WPPagination.h"

namespace zant {

namespace {

bool ShowsPageNumber(const TParagraph& paragraph) {
  for (const auto& object : paragraph.ObjectList()) {
    if (object && object->ObjType() == wpobjTextObject && IsPageNumberField(object->Name())) return true;
  }
  return false;
}

TParagraph* TopLevelUnit(TParagraph* paragraph) {
  while (paragraph->ParentPar() != nullptr) paragraph = paragraph->ParentPar();
  return paragraph;
}

}  // namespace

bool TWPPaginator::RepaginatePageNumbers(TWPRTFDataBlock& block) {
  TParagraph* firstUnit = nullptr;
  TParagraph* lastUnit = nullptr;
  for (TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (p->ObjectList().empty() || !ShowsPageNumber(*p)) continue;
    p->Include(psMustReformat);
    lastUnit = TopLevelUnit(p);
    if (firstUnit == nullptr) firstUnit = lastUnit;
  }
  if (firstUnit == nullptr) return false;
  TWPVirtPageList& list = Pages(block);
  if (m_fullNeeded || list.Count() == 0) {
    Paginate(block);
    return true;
  }
  m_pagesLaidOut = 0;
  m_engine.ReformatBlock(block);
  const int before = list.Count();
  // Pages before the first such paragraph stay; past the last one the pass stops once page starts match.
  PaginateFrom(block, RestartPage(list, *firstUnit), lastUnit);
  if (Pages(block).Count() != before && HasLastPageDependentBlocks()) PaginateFrom(block, 0, nullptr);
  m_previousCount[&block] = Pages(block).Count();
  return true;
}

}  // namespace zant
