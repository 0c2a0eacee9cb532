// Attribute lookup of paragraphs: what a paragraph inherits from the paragraphs that contain it.
#include "WPDocument.h"
#include "WPParagraph.h"

namespace zant {

namespace {

// Layout values a cell always decides for itself.
bool CellNeverInherits(int code) {
  switch (code) {
    case WPAT_IndentLeft: case WPAT_IndentRight: case WPAT_IndentFirst: case WPAT_SpaceBefore:
    case WPAT_SpaceAfter: case WPAT_LineHeight: case WPAT_SpaceBetween: case WPAT_Alignment:
    case WPAT_VertAlignment:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TParagraph::GetAttrFromStyle(int code, int& value) const {
  if (GetAttrFromStyleChain(code, value)) return true;
  // Own shading settings decide the shading type too.
  if (code == WPAT_ShadingType && (HasAttr(WPAT_BGColor) || HasAttr(WPAT_FGColor) || HasAttr(WPAT_ShadingValue))) {
    return false;
  }
  const TWPRTFDataCollection* document = Document();
  const bool dontInheritCellAttr = document != nullptr && document->DontInheritCellAttr();
  const TParagraph* child = this;
  for (const TParagraph* parent = ParentPar(); parent != nullptr; child = parent, parent = parent->ParentPar()) {
    if (child->IsCell() && parent->IsRow() && (dontInheritCellAttr || CellNeverInherits(code))) return false;
    if (child->IsTable() && (code == WPAT_Alignment || code == WPAT_VertAlignment)) return false;
    if (parent->m_type == wpPtGroup) continue;
    if (parent->GetAttrFromStyleChain(code, value)) return true;
  }
  return false;
}

void TParagraph::AttrsChanging() {
  if (Props() != nullptr && Props()->UndoDocument() != nullptr) RecordChanged();
}

bool TParagraph::InTableCell() const {
  for (const TParagraph* p = this; p != nullptr; p = p->ParentPar()) {
    if (p->IsCell()) return true;
  }
  return false;
}

}  // namespace zant
