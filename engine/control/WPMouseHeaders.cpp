// A double click above a page's body enters the page's header, below it the footer. A page without one
// asks the host which to create (proposed: all pages when CreateHeaderFooterOnDoubleClick is on, else
// none); a footer is created only with that property on.
#include <cmath>

#include "WPEditorCore.h"
#include "WPMouse.h"

namespace zant {

bool TWPMouse::DoubleClickHeaderFooter(int x, int y) {
  if (m_core.LayoutMode() <= wplayShowManualPageBreaks) return false;
  for (const TWPDisplayPage& page : m_core.Arrangement().Pages()) {
    if (page.Source == nullptr || x < page.Rect.Left || x >= page.Rect.Right || y < page.Rect.Top ||
        y >= page.Rect.Bottom)
      continue;
    if (page.HideTopBottom) return false;
    const double perPixel = m_core.Engine().ResolutionY() / (m_core.ZoomFactor() * m_core.DisplayResolution());
    const int at = static_cast<int>(std::lround((y - page.TextOffsetY) * perPixel));
    const bool footer = at >= page.Source->BodyBottom;
    if (!footer && at >= page.Source->BodyTop) return false;
    TWPRTFDataBlock* block = footer ? page.Source->FooterBlock : page.Source->HeaderBlock;
    if (block == nullptr) {
      if (footer && !CreateHeaderFooterOnDoubleClick) return false;
      TWPPagePropertyRange range = wpraOnAllPages;
      bool create = CreateHeaderFooterOnDoubleClick;
      if (OnClickCreateHeaderFooter) create = OnClickCreateHeaderFooter(footer, range);
      if (!create || !m_core.EditingAllowed()) return false;
      block = m_core.Document().AddBlock(footer ? wpIsFooter : wpIsHeader, range, std::string());
      if (block->FirstPar() == nullptr) block->AppendParagraph();
      m_core.SetModified(true);
    }
    m_core.UndoBreak();
    m_core.SetActiveText(block);
    m_core.ReformatAll();
    m_core.Updates().Request(wpurCursor);
    m_core.Updates().Request(wpurRepaint);
    return true;
  }
  return false;
}

}  // namespace zant
