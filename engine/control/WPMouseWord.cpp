// The context request of the mouse (right button or the menu key): a picture under the mouse is selected
// so that its menu acts on it, and the word under the mouse is offered to the host, which may replace its
// text or its attributes.
#include "WPCaseFold.h"
#include "WPEditRecorder.h"
#include "WPEditorCore.h"
#include "WPMouse.h"

namespace zant {

namespace {

bool InWord(const TParagraph& p, int i) {
  return i >= 0 && i < p.CharCount() && !p.HasObjectAt(i) && !IsWordSeparator(p.Text()[static_cast<size_t>(i)]);
}

}  // namespace

TWPContextTarget TWPMouse::ContextMenu(int x, int y) {
  m_core.ReformatNow();
  TWPPointPosition hit;
  if (!PictureAt(x, y, hit) || hit.Paragraph == nullptr) return TWPContextTarget::None;
  if (hit.Object != nullptr && hit.Object->ObjType() == wpobjImage) {
    if (m_core.Cursor().ActiveObject() != hit.Object && m_core.HasEditOption(TWPEditOption::wpObjectSelecting)) {
      m_core.UndoBreak();
      m_core.Cursor().SelectObject(hit.Object);
      m_core.Document().Notify(wpnSelectionChanged);
      m_core.Updates().Request(wpurRepaint);
    }
    return TWPContextTarget::Picture;
  }
  TParagraph& p = *hit.Paragraph;
  int index = hit.CharIndex;
  if (!InWord(p, index) && InWord(p, index - 1)) --index;
  if (!InWord(p, index)) return TWPContextTarget::Text;
  int start = index;
  int end = index + 1;
  while (InWord(p, start - 1)) --start;
  while (InWord(p, end)) ++end;
  return OfferWord(p, start, end) ? TWPContextTarget::WordHandled : TWPContextTarget::Text;
}

bool TWPMouse::OfferWord(TParagraph& p, int start, int end) {
  if (!OnMouseDownWord) return false;
  const std::u16string word(p.Text().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  const uint32_t attr = p.CharAttr(start);
  std::u16string text = word;
  uint32_t newAttr = attr;
  const bool handled = OnMouseDownWord(text, newAttr);
  if ((text == word && newAttr == attr) || !m_core.EditingAllowed()) return handled;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  const bool caretAtEnd = cursor.ActiveParagraph() == &p && cursor.ActivePos() == end;
  m_core.UndoBreak();
  {
    TWPUndoGroup group(&m_core.Document());
    RecordUndoFor(&p, wpuParChanged);
    if (text != word) {
      p.DeleteChars(start, end - start);
      p.InsertTextAt(start, text, attr);
      end = start + static_cast<int>(text.size());
    }
    // Only the marks differ: only the marks change.
    for (int i = start; i < end && newAttr != attr; ++i) {
      if ((newAttr & kCharAttrIndexMask) != (attr & kCharAttrIndexMask))
        p.SetCharAttrIndex(i, newAttr & kCharAttrIndexMask);
      p.ChangeCharMarks(i, newAttr & kCharMarkMask, ~newAttr & kCharMarkMask);
    }
  }
  m_core.UndoBreak();
  if (caretAtEnd || (cursor.ActiveParagraph() == &p && cursor.ActivePos() > end)) {
    cursor.HideSelection();
    cursor.GotoPosition(&p, std::min(end, p.CharCount()));
  }
  p.Include(psMustReformat);
  m_core.EditDone(&p);
  return handled;
}

}  // namespace zant
