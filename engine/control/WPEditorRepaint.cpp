// What the window repaints after an edit: a paragraph that kept its laid-out lines on the same pages, with
// the pages starting where they did, repaints only its own lines; any other edit repaints from the top of
// the caret's page down to the bottom of the view.
#include <algorithm>
#include <cmath>

#include "WPEditorCore.h"

namespace zant {

namespace {

// Glyphs and marks may stand a little out of their lines (desktop pixels at 100 %).
constexpr int kEditedLinesMargin = 6;
// A paragraph over more pages than this is repainted the wide way.
constexpr int kMaxEditedPages = 3;

// A paragraph whose lines alone show its content: top-level text of the body, without borders, shading or
// objects (fields, pictures and the like may show results or stand beyond its lines).
bool PlainBodyParagraph(const TParagraph& p, const TWPRTFDataBlock* body) {
  if (p.Block() != body || p.ParentPar() != nullptr || p.IsTable() || p.HasChildren() || p.IsCell()) return false;
  if (!p.ObjectList().empty()) return false;
  if (TWPRTFEngineBasis::BoxAttr(p, WPAT_BorderFlags, 0) != 0) return false;
  if (TWPRTFEngineBasis::BoxAttr(p, WPAT_BGColor, -1) >= 0 || TWPRTFEngineBasis::BoxAttr(p, WPAT_FGColor, -1) >= 0)
    return false;
  return TWPRTFEngineBasis::BoxAttr(p, WPAT_ShadingValue, 0) == 0;
}

}  // namespace

bool TWPEditorCore::TEditShape::operator==(const TEditShape& other) const {
  return Paragraph == other.Paragraph && PageCount == other.PageCount && FirstPage == other.FirstPage &&
         LineCount == other.LineCount && PageStarts == other.PageStarts && Lines == other.Lines;
}

bool TWPEditorCore::CaptureEditShape(TParagraph* paragraph, TEditShape& shape) {
  shape = TEditShape{};
  TWPRTFDataBlock* body = m_document.Body();
  if (paragraph == nullptr || body == nullptr || m_pageSource != nullptr || !PlainBodyParagraph(*paragraph, body))
    return false;
  const TWPParLayout* layout = ParLayout(*paragraph);
  if (layout == nullptr || layout->Lines.empty()) return false;
  TWPCaretPlace place;
  if (!m_positions->CaretPlace(*body, *paragraph, 0, place) || place.PageIndex < 0) return false;
  TWPVirtPageList& pages = m_paginator->Pages(*body);
  shape.Paragraph = paragraph;
  shape.PageCount = pages.Count();
  shape.FirstPage = place.PageIndex;
  shape.LineCount = static_cast<int>(layout->Lines.size());
  int last = shape.FirstPage;
  for (int i = shape.FirstPage; i < pages.Count() && i < shape.FirstPage + kMaxEditedPages; ++i) {
    bool found = false;
    for (const TWPVirtLine& record : pages.Page(i).Lines) {
      if (record.Paragraph != paragraph) continue;
      shape.Lines.push_back({i, static_cast<int>(record.Line), static_cast<int>(record.Flags), record.Y, record.Height,
                             record.Base});
      found = true;
    }
    if (!found) break;
    last = i;
  }
  if (static_cast<int>(shape.Lines.size()) != shape.LineCount) return false;
  // The starts of the pages around it: a keep rule or a moved break shows here.
  for (int i = std::max(shape.FirstPage - 1, 0); i <= std::min(last + 1, pages.Count() - 1); ++i) {
    const TWPVirtPage& page = pages.Page(i);
    shape.PageStarts.push_back({page.FirstParagraph, page.FirstSub, page.FirstOffset});
  }
  return true;
}

void TWPEditorCore::NoteEditedParagraph(TParagraph* paragraph) {
  switch (m_editShapeState) {
    case TEditShapeState::Mixed:
      return;
    case TEditShapeState::Known:
      // A second paragraph before the layout ran: the wide repaint.
      if (paragraph != m_editShape.Paragraph) m_editShapeState = TEditShapeState::Mixed;
      return;
    case TEditShapeState::None:
      // Taken while the lines and pages are still those painted last.
      m_editShapeState = !m_mustReformat && CaptureEditShape(paragraph, m_editShape) ? TEditShapeState::Known
                                                                                      : TEditShapeState::Mixed;
      return;
  }
}

void TWPEditorCore::ForgetEditedParagraph() {
  m_editShapeState = TEditShapeState::None;
  m_editShape = TEditShape{};
}

bool TWPEditorCore::InvalidateEditedLines(bool allowed) {
  const bool known = allowed && m_editShapeState == TEditShapeState::Known;
  const TEditShape before = known ? m_editShape : TEditShape{};
  ForgetEditedParagraph();
  if (!known || m_view == nullptr || Cursor().SelectionExists()) return false;
  // The paragraph still stands on its page (only pointers are compared: it may have gone).
  TWPVirtPageList& list = m_paginator->Pages(*m_document.Body());
  if (before.FirstPage >= list.Count()) return false;
  const std::vector<TWPVirtLine>& onPage = list.Page(before.FirstPage).Lines;
  if (std::none_of(onPage.begin(), onPage.end(),
                   [&](const TWPVirtLine& record) { return record.Paragraph == before.Paragraph; })) {
    return false;
  }
  TEditShape after;
  if (!CaptureEditShape(before.Paragraph, after) || !(after == before)) return false;
  const double scale = m_arrangement.Zoom() * m_arrangement.Resolution / std::max(m_engine->ResolutionX(), 1);
  const int margin = static_cast<int>(std::ceil(kEditedLinesMargin * std::max(m_arrangement.Zoom(), 1.0)));
  const std::vector<TWPDisplayPage>& pages = m_arrangement.Pages();
  for (const TEditShape::TShapeLine& line : after.Lines) {
    const int pageIndex = line.Page;
    const auto page = std::find_if(pages.begin(), pages.end(),
                                   [&](const TWPDisplayPage& shown) { return shown.PageIndex - 1 == pageIndex; });
    if (page == pages.end()) return false;
    const int top = page->TextOffsetY + static_cast<int>(std::floor(line.Y * scale)) - margin;
    const int bottom = page->TextOffsetY + static_cast<int>(std::ceil((line.Y + line.Height) * scale)) + margin;
    m_view->InvalidateDesktop(TWPRect{page->Rect.Left, std::max(top, page->Rect.Top), page->Rect.Right,
                                      std::min(bottom, page->Rect.Bottom)});
  }
  return true;
}

void TWPEditorCore::InvalidateFromEdit() {
  if (m_view == nullptr) return;
  // An edit re-lays out its paragraph and moves what follows: from the top of its page down.
  int top = -1;
  TWPRect caret;
  if (CaretRect(caret)) {
    for (const TWPDisplayPage& page : m_arrangement.Pages()) {
      if (page.Rect.Top <= caret.Top && caret.Top < page.Rect.Bottom) {
        top = page.Rect.Top;
        break;
      }
    }
  }
  if (top < 0 || Cursor().SelectionExists()) {
    m_view->InvalidateView();
    return;
  }
  m_view->InvalidateDesktop(TWPRect{0, std::max(top - 4, m_scrollY), std::max(DesktopWidth(), m_scrollX + m_viewWidth),
                                    std::max(m_scrollY + m_viewHeight, top)});
}

}  // namespace zant
