/*
 * Carries out one press of a find or replace button on the editor's cursor. Searches for a single
 * match go through SearchFrom, which loads the request into the cursor's finder, places it at an
 * absolute position and has SelectMatch select the hit. SelectMatch also records the match's
 * start, and ReplaceStep compares the selection with that record to choose between replacing the
 * match found last and searching first. Replace All leaves this path and lets the finder change
 * the text itself.
 */
#include "WPFindReplace.h"

#include <string>

#include "WPEditorCore.h"

namespace zant {

namespace {

// The end of the active text as an absolute position.
int TextEnd(TWPRTFDataCursor& cursor) {
  // AbsolutePos reads the cursor's own place, so the end is measured by going there and then
  // restoring the saved position. A block without paragraphs gives 0.
  const int save = cursor.PushPosition();
  TWPRTFDataBlock* block = cursor.ActiveBlock();
  int end = 0;
  if (block != nullptr && block->LastPar() != nullptr) {
    TParagraph* last = block->LastPar()->LastDescendant();
    cursor.GotoPosition(last, last->CharCount(), false, false);
    end = cursor.AbsolutePos();
  }
  cursor.PopPosition(save);
  return end;
}

}  // namespace

void TWPFindReplace::SetUp(TWPTextFinder& finder, const TWPFindRequest& request) const {
  finder.CaseSensitive = request.MatchCase;
  finder.WholeWord = request.WholeWord;
  finder.Wildcard = u'*';
  finder.SetSearchText(request.FindText);
}

void TWPFindReplace::NotFound() {
  if (m_dialogs != nullptr) m_dialogs->ShowMessage(std::u16string(), kTextNotFound);
}

void TWPFindReplace::SelectMatch(TWPTextFinder& finder, bool down) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  const TWPPosition start = finder.FoundStart();
  const TWPPosition end = finder.FoundEnd();
  cursor.HideSelection();
  if (down) {
    cursor.SetAnchor(start.Paragraph, start.Index);
    cursor.GotoPosition(end.Paragraph, end.Index);
    cursor.ExtendSelection(end.Paragraph, end.Index);
  } else {
    cursor.SetAnchor(end.Paragraph, end.Index);
    cursor.GotoPosition(start.Paragraph, start.Index);
    cursor.ExtendSelection(start.Paragraph, start.Index);
  }
  m_core.Document().Notify(wpnSelectionChanged);
  m_lastFound = true;
  m_lastStart = m_core.SelectionStart();
}

bool TWPFindReplace::SearchFrom(int position, const TWPFindRequest& request) {
  TWPTextFinder& finder = m_core.Cursor().Finder();
  SetUp(finder, request);
  finder.ToStart();
  finder.SetFoundRange(position);
  const bool found = request.Down ? finder.Next(request.FindText) : finder.Prev(request.FindText);
  if (found) SelectMatch(finder, request.Down);
  return found;
}

bool TWPFindReplace::FindStep(const TWPFindRequest& request) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  // Going on from a match must not find it again: down starts at the caret, which SelectMatch left
  // at the match's end, and up starts at the selection's start. For a match from 10 to 14 that is
  // 14 going down and 10 going up.
  const int from = cursor.SelectionExists(true) && !request.Down ? m_core.SelectionStart() : cursor.AbsolutePos();
  if (SearchFrom(from, request)) return true;
  m_lastFound = false;
  // A downward search from 0 has already covered the whole text, so no second search is offered.
  const bool fromVeryStart = request.Down && from == 0;
  if (OnTextNotFound && !fromVeryStart) {
    bool tryFromStart = false;
    OnTextNotFound(tryFromStart);
    // The handler told the user itself and ended the search.
    if (!tryFromStart) return false;
    if (SearchFrom(request.Down ? 0 : TextEnd(cursor), request)) return true;
  }
  NotFound();
  return false;
}

int TWPFindReplace::ReplaceSelection(const TWPFindRequest& request) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  const int start = m_core.SelectionStart();
  cursor.DeleteSelection();
  if (!request.ReplaceText.empty()) cursor.TypeText(request.ReplaceText);
  const int end = cursor.AbsolutePos();
  if (end > start) cursor.SelectRange(start, end - start);
  m_core.SetModified(true);
  if (m_core.OnChange) m_core.OnChange();
  return 1;
}

int TWPFindReplace::ReplaceStep(const TWPFindRequest& request, bool all) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  if (!m_core.EditingAllowed() || request.FindText.empty()) return 0;
  const bool selection = cursor.SelectionExists(true);
  if (!all && selection && m_lastFound && m_core.SelectionStart() == m_lastStart) {
    // Replace the match found last, then find the next one.
    ReplaceSelection(request);
    const int behind = cursor.AbsolutePos();
    cursor.HideSelection();
    cursor.GotoAbsolutePos(behind);
    // Going up, the search resumes at the replaced match's start, a position the new text behind
    // it does not shift.
    if (!SearchFrom(request.Down ? behind : m_lastStart, request)) {
      m_lastFound = false;
      NotFound();
    }
    return 1;
  }
  if (all) {
    int count = 0;
    {
      // The inner braces end this guard before the message below is shown.
      TWPCoreUpdateGuard guard(m_core);
      TWPTextFinder& finder = cursor.Finder();
      SetUp(finder, request);
      finder.AttrFilter() = CharAttrRecord();
      finder.WildcardStopsAtWordEnd = false;
      finder.WildcardStopsAtAttrChange = false;
      finder.ToStart();
      finder.SetFoundRange(selection ? m_core.SelectionStart() : 0);
      count = finder.ReplaceAll(request.FindText, request.ReplaceText);
      if (count > 0) {
        m_core.SetModified(true);
        m_core.ReformatAll();
        if (m_core.OnChange) m_core.OnChange();
      }
    }
    if (m_dialogs != nullptr) {
      if (count > 0) {
        std::u16string text = kReplacedTimes;
        // The message must keep its %d: without it find gives npos and replace throws. The digits
        // are plain ASCII, so widening them one by one is enough.
        const size_t at = text.find(u"%d");
        const std::string number = std::to_string(count);
        text.replace(at, 2, std::u16string(number.begin(), number.end()));
        m_dialogs->ShowMessage(std::u16string(), text);
      } else {
        NotFound();
      }
    }
    m_lastFound = false;
    return count;
  }
  // Starting at the selection's start lets a downward search hit selected text that itself
  // matches.
  const int from = selection ? m_core.SelectionStart() : cursor.AbsolutePos();
  if (!SearchFrom(from, request)) {
    m_lastFound = false;
    NotFound();
    return 0;
  }
  ReplaceSelection(request);
  m_lastFound = false;
  return 1;
}

}  // namespace zant
