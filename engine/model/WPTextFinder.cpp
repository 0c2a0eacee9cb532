// The text finder: matching with a wildcard, whole words and folded case; replacing found text.
#include "WPTextFinder.h"

#include <algorithm>

#include "WPAttrInterfaces.h"
#include "WPCaseFold.h"
#include "WPEditRecorder.h"
#include "WPUtf8.h"

namespace zant {

namespace {

// Moves on in document order past paragraphs IsTextPar rejects. Gives null for a null block and
// when nothing accepted follows.
TParagraph* FirstText(TWPRTFDataBlock* block) {
  TParagraph* p = block ? block->FirstPar() : nullptr;
  while (p != nullptr && !IsTextPar(p)) p = p->NextInDocument();
  return p;
}

// The last top-level paragraph may hold nested ones, and its last descendant comes latest in
// document order, so the backward walk starts there. The emptiness test must come first, because
// LastPar() is dereferenced unchecked.
TParagraph* LastText(TWPRTFDataBlock* block) {
  if (block == nullptr || block->IsEmpty()) return nullptr;
  TParagraph* p = block->LastPar()->LastDescendant();
  while (p != nullptr && !IsTextPar(p)) p = p->PrevInDocument();
  return p;
}

}  // namespace

TWPTextFinder::TWPTextFinder(TWPRTFDataCursor& cursor) : m_cursor(cursor) {}
TWPTextFinder::~TWPTextFinder() = default;

// Built on first request only. Next and Prev refresh it when it exists, so searches that never ask
// for the found attributes don't pay for collecting them.
TWPFoundTextAttrInterface& TWPTextFinder::FoundAttr() {
  if (!m_foundAttr) {
    m_foundAttr = std::make_unique<TWPFoundTextAttrInterface>(m_cursor, *this);
    m_foundAttr->Refresh(true);
  }
  return *m_foundAttr;
}

// Clears the attribute filter along with the positions, so a filter has to be set after this call.
// The search text and the end limit stay. The body becomes the active block only when there is
// none yet.
void TWPTextFinder::ToStart() {
  m_start = {};
  m_end = {};
  m_found = false;
  m_backward = false;
  m_filter = CharAttrRecord{};
  if (m_cursor.ActiveBlock() == nullptr) {
    TWPRTFDataCollection& document = m_cursor.Document();
    if (document.Body() != nullptr) m_cursor.SetActiveBlock(document.Body());
  }
}

// Puts both ends behind the last character, where Prev begins looking. Without any text paragraph
// both ends become null, and Prev then works out its own starting point.
void TWPTextFinder::ToEnd() {
  TParagraph* last = LastText(m_cursor.ActiveBlock());
  m_start = {last, last ? last->CharCount() : 0};
  m_end = m_start;
  m_backward = true;
}

// Each text paragraph takes up its characters plus one position for its end. With paragraphs of 5
// and 3 characters, position 5 is the end of the first, and 6 becomes 6 - 6 = 0, the start of the
// second. Negative positions give index 0, positions past the text give the end of the last text
// paragraph, and a block without text gives a null paragraph.
TWPPosition TWPTextFinder::Locate(int position) const {
  TWPPosition result;
  for (TParagraph* p = FirstText(m_cursor.ActiveBlock()); p != nullptr; p = NextText(p)) {
    result = {p, p->CharCount()};
    if (position <= p->CharCount()) {
      result.Index = std::max(position, 0);
      return result;
    }
    position -= p->CharCount() + 1;
  }
  return result;
}

// Inverse of Locate: index 2 in the second paragraph, after one of 5 characters, gives 6 + 2 = 8.
// A paragraph not met on the walk gives 0, the same value as the very start.
int TWPTextFinder::AbsoluteOf(const TWPPosition& position) const {
  int result = 0;
  for (TParagraph* p = FirstText(m_cursor.ActiveBlock()); p != nullptr; p = NextText(p)) {
    if (p == position.Paragraph) return result + position.Index;
    result += p->CharCount() + 1;
  }
  return 0;
}

// Moves the start only. Prev reads m_start, whereas Next prefers m_end whenever that has a
// paragraph; SetFoundRange moves both.
void TWPTextFinder::SetFoundPos(int position) {
  if (position == 0) {
    m_start = {};
    return;
  }
  m_start = Locate(position);
}

void TWPTextFinder::SetFoundRange(int position) {
  m_start = Locate(position);
  m_end = m_start;
}

// -1 tells a missing active block apart from 0, which stands both for no position and for the
// first one.
int TWPTextFinder::FoundPos() const {
  if (m_cursor.ActiveBlock() == nullptr) return -1;
  if (m_start.Paragraph == nullptr) return 0;
  return AbsoluteOf(m_start);
}

bool TWPTextFinder::SameChar(char16_t a, char16_t b) const {
  if (a == b) return true;
  return !CaseSensitive && FoldCase(a) == FoldCase(b);
}

// For every start position of the paragraph, the end of the match of the pattern from there, or -1.
// The wildcard takes the shortest run after which the rest of the pattern matches (a final wildcard the
// longest it may take), as a backtracking matcher would; the ends are computed one pattern position at a
// time from the last, so the work grows with the paragraph length times the pattern length.
void TWPTextFinder::MatchEnds(const TParagraph& p, std::vector<int>& ends) const {
  const int count = p.CharCount();
  const size_t n = static_cast<size_t>(count) + 1;
  // stop[i]: the first position from i on that a wildcard starting at i may not absorb (or the end).
  std::vector<int>& stop = m_stopScratch;
  // Without a stop option the array keeps the paragraph end everywhere, so a wildcard may run to
  // the end but never into the next paragraph.
  stop.assign(n, count);
  // Runs backward because each entry is taken from the one after it. For "ab cd" with the word-end
  // option and the blank as separator, the entries are 2, 2, 2, 5, 5, 5.
  for (int i = count - 1; i >= 0; --i) {
    const bool blocked = (WildcardStopsAtWordEnd && IsWordSeparator(p.CharItem(i))) ||
                         (WildcardStopsAtAttrChange && p.HasObjectAt(i));
    if (blocked) {
      stop[static_cast<size_t>(i)] = i;
      continue;
    }
    const int after = stop[static_cast<size_t>(i) + 1];
    stop[static_cast<size_t>(i)] = after;
    // An attribute change ends what a wildcard starting here may take.
    if (WildcardStopsAtAttrChange && i + 1 < count &&
        (p.CharAttr(i + 1) & kCharAttrIndexMask) != (p.CharAttr(i) & kCharAttrIndexMask)) {
      // The character at i can still be absorbed, the one after it no longer, whatever the later
      // entry said.
      stop[static_cast<size_t>(i)] = i + 1;
    }
  }
  // Past the pattern the match ends where it stands.
  ends.resize(n);
  // This is the result for an empty rest of the pattern. Each round below then puts one more
  // pattern character in front of that rest.
  for (size_t i = 0; i < n; ++i) ends[i] = static_cast<int>(i);
  std::vector<int>& next = m_nextScratch;
  for (size_t q = m_text.size(); q-- > 0;) {
    const char16_t want = m_text[q];
    if (want != Wildcard) {
      // Ascending order matters: ends[i + 1] must still hold the result for the rest of the
      // pattern when ends[i] is overwritten.
      for (int i = 0; i < count; ++i) {
        ends[static_cast<size_t>(i)] = SameChar(p.CharItem(i), want) ? ends[static_cast<size_t>(i) + 1] : -1;
      }
      // No character is left at the paragraph end, so a literal can't match there.
      ends[static_cast<size_t>(count)] = -1;
    } else if (q + 1 == m_text.size()) {
      for (size_t i = 0; i < n; ++i) ends[i] = stop[i];
    } else {
      // next[i]: the first position from i on where the rest of the pattern matches.
      next.assign(n + 1, -1);
      // The extra entry at n stays -1 and ends the lookup. For "a*c" in "abcc" the final c leaves
      // ends as -1, -1, 3, 4, -1, which makes next 2, 2, 2, 3, -1.
      for (size_t i = n; i-- > 0;) next[i] = ends[i] >= 0 ? static_cast<int>(i) : next[i + 1];
      for (size_t i = 0; i < n; ++i) {
        const int at = next[i];
        // The wildcard absorbs the characters from i up to but not including at, so at may equal
        // the stop but not pass it. In the example index 1 gets end 3, and the a at 0 then yields
        // the match "abc" rather than "abcc".
        ends[i] = at >= 0 && at <= stop[i] ? ends[static_cast<size_t>(at)] : -1;
      }
    }
  }
}

// Every character of the match has to satisfy the filter, so one deviating character rejects it.
// An empty match has none to test and passes, as does a paragraph without property tables.
bool TWPTextFinder::PassesFilter(const TParagraph& p, int start, int end) const {
  if (m_filter.SetMask == 0 || p.Props() == nullptr) return true;
  const TWPAttrCache& cache = p.Props()->AttrCache();
  for (int i = start; i < end; ++i) {
    const CharAttrRecord& record = cache.GetCharAttr(p.CharAttr(i) & kCharAttrIndexMask);
    for (int k = 1; k <= kCharAttrValueCount; ++k) {
      if (!m_filter.Has(k)) continue;
      if (!record.Has(k)) return false;
      if (k == WPAT_CharStyleON || k == WPAT_CharStyleMask) {
        // These two values are bit sets: all bits of the filter must be present, and further ones
        // don't matter. A filter of 1 accepts 3, since 3 & 1 is 1; a filter of 3 rejects 1.
        if ((record.Value(k) & m_filter.Value(k)) != m_filter.Value(k)) return false;
      } else if (record.Value(k) != m_filter.Value(k)) {
        return false;
      }
    }
  }
  return true;
}

// The paragraph's start and end count as word boundaries. Only the characters next to the match
// are looked at, so the match itself may contain separators.
bool TWPTextFinder::Accept(const TParagraph& p, int start, int end) const {
  if (WholeWord) {
    if (start > 0 && !IsWordSeparator(p.CharItem(start - 1))) return false;
    if (end < p.CharCount() && !IsWordSeparator(p.CharItem(end))) return false;
  }
  return PassesFilter(p, start, end);
}

// An empty text repeats the last search. A match lies within one paragraph, as MatchEnds sees one
// at a time. When nothing is found the earlier positions stay, and only m_found tells the outcome.
bool TWPTextFinder::Next(std::u16string_view text) {
  if (!text.empty()) m_text = text;
  m_backward = false;
  if (m_text.empty()) {
    m_found = false;
    return false;
  }
  TWPRTFDataBlock* block = m_cursor.ActiveBlock();
  if (block == nullptr) return m_found = false;
  // Going on from the end of the last match keeps matches from overlapping. A position in a block
  // that is no longer active is dropped for the first text paragraph.
  TWPPosition from = m_end.Paragraph != nullptr ? m_end : m_start;
  if (from.Paragraph == nullptr || from.Paragraph->Block() != block) from = {FirstText(block), 0};
  // An empty match is not found again at the same place.
  const bool stepOver = m_found && m_start == m_end && from == m_start;
  for (TParagraph* p = from.Paragraph; p != nullptr; p = NextText(p)) {
    int i = p == from.Paragraph ? std::min(from.Index, p->CharCount()) : 0;
    if (p == from.Paragraph && stepOver) ++i;
    // One call gives the match ends for all start positions, so it belongs outside the loop over
    // i.
    MatchEnds(*p, m_endsScratch);
    for (; i <= p->CharCount(); ++i) {
      if (m_limit.Paragraph == p && i >= m_limit.Index) return m_found = false;
      const int end = m_endsScratch[static_cast<size_t>(i)];
      if (end < 0 || !Accept(*p, i, end)) continue;
      // A match that starts before the limit but reaches past it ends the search as well; later
      // starts aren't tried.
      if (m_limit.Paragraph == p && end > m_limit.Index) return m_found = false;
      m_start = {p, i};
      m_end = {p, end};
      m_found = true;
      if (m_foundAttr) m_foundAttr->Refresh(true);
      return true;
    }
    // Reached when the limit's index lies beyond the characters of this paragraph, so that the
    // loop never met it.
    if (m_limit.Paragraph == p) return m_found = false;
  }
  return m_found = false;
}

// Compares the text literally, so the wildcard character stands for itself here, and the end limit
// isn't consulted. A match must end at or before the old start: after finding "aa" at 1 to 3 in
// "aaa", only one character is left and the search moves to earlier paragraphs.
bool TWPTextFinder::Prev(std::u16string_view text) {
  if (!text.empty()) m_text = text;
  m_backward = true;
  if (m_text.empty()) return m_found = false;
  TWPRTFDataBlock* block = m_cursor.ActiveBlock();
  if (block == nullptr) return m_found = false;
  TWPPosition from = m_start;
  if (from.Paragraph == nullptr || from.Paragraph->Block() != block) {
    TParagraph* last = LastText(block);
    from = {last, last ? last->CharCount() : 0};
  }
  const int length = static_cast<int>(m_text.size());
  for (TParagraph* p = from.Paragraph; p != nullptr; p = PrevText(p)) {
    int end = p == from.Paragraph ? std::min(from.Index, p->CharCount()) : p->CharCount();
    for (; end - length >= 0; --end) {
      bool same = true;
      for (int k = length - 1; k >= 0 && same; --k) {
        same = SameChar(p->CharItem(end - length + k), m_text[static_cast<size_t>(k)]);
      }
      if (!same || !Accept(*p, end - length, end)) continue;
      m_start = {p, end - length};
      m_end = {p, end};
      m_found = true;
      if (m_foundAttr) m_foundAttr->Refresh(true);
      return true;
    }
  }
  return m_found = false;
}

// Each paragraph end within the range counts as one character. From index 3 of a 5-character
// paragraph to index 2 of the next gives 5 - 3 + 1 + 2 = 5, which agrees with the carriage returns
// in FoundWideText.
int TWPTextFinder::FoundLength() const {
  if (m_start.Paragraph == nullptr || m_end.Paragraph == nullptr) return 0;
  if (m_start.Paragraph == m_end.Paragraph) return m_end.Index - m_start.Index;
  int length = m_start.Paragraph->CharCount() - m_start.Index + 1;
  for (TParagraph* p = NextText(m_start.Paragraph); p != nullptr; p = NextText(p)) {
    if (p == m_end.Paragraph) return length + m_end.Index;
    length += p->CharCount() + 1;
  }
  return length;
}

std::u16string TWPTextFinder::FoundWideText() const {
  std::u16string text;
  if (m_start.Paragraph == nullptr || m_end.Paragraph == nullptr) return text;
  for (TParagraph* p = m_start.Paragraph; p != nullptr; p = NextText(p)) {
    const int from = p == m_start.Paragraph ? m_start.Index : 0;
    const int to = p == m_end.Paragraph ? std::min(m_end.Index, p->CharCount()) : p->CharCount();
    if (p != m_start.Paragraph) text.push_back(u'\r');
    if (to > from) text.append(p->Text().substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    if (p == m_end.Paragraph) break;
  }
  return text;
}

std::string TWPTextFinder::FoundText() const { return NarrowUtf8(FoundWideText()); }

void TWPTextFinder::SelectFound() {
  m_cursor.HideSelection();
  if (m_start.Paragraph == nullptr) return;
  if (m_start == m_end || m_end.Paragraph == nullptr) {
    m_cursor.GotoPosition(m_start.Paragraph, m_start.Index);
    return;
  }
  if (m_start.Paragraph == m_end.Paragraph) {
    const int a = std::min(m_start.Index, m_end.Index);
    const int b = std::max(m_start.Index, m_end.Index);
    m_cursor.GotoPosition(m_start.Paragraph, a);
    m_cursor.SetSelection(m_start.Paragraph, a, b, m_start.Paragraph);
  }
}

bool TWPTextFinder::Replace(std::u16string_view text) {
  m_protected = false;
  if (m_start.Paragraph == nullptr || m_end.Paragraph == nullptr) return false;
  TParagraph* p = m_start.Paragraph;
  int start = std::min(m_start.Index, p->CharCount());
  if (m_start.Paragraph == m_end.Paragraph) {
    const int end = std::min(m_end.Index, p->CharCount());
    // The whole range is checked before anything changes, so protected text leaves the paragraph
    // untouched.
    for (int i = start; i < end; ++i) {
      if (m_cursor.ProtectionAt(p, i, true) & kProtNoDelete) {
        m_protected = true;
        return false;
      }
    }
    // Read before the deletion, while the first found character still exists. An empty match at
    // the paragraph end takes what typed text would get there.
    const uint32_t attr = start < p->CharCount() ? p->CharAttr(start) & kCharAttrIndexMask
                                                 : p->CharAttrIndexForInput(start);
    RecordUndoFor(p, wpuParChanged);
    p->DeleteChars(start, end - start);
    p->InsertTextAt(start, text, attr);
  } else {
    // The attributes the found text has in common, read before it goes.
    FoundAttr().Refresh(true);
    const uint32_t attr = p->Props() != nullptr ? p->Props()->AttrCache().FindOrAddCharAttr(FoundAttr().FoundRecord())
                                                : p->DefaultCharAttr();
    m_cursor.SetSelection(m_start.Paragraph, m_start.Index, m_end.Index, m_end.Paragraph);
    if (!m_cursor.DeleteSelection(false, true)) {
      m_protected = m_cursor.ProtectionStopped();
      if (m_protected) return false;
    }
    // The deletion may have joined or removed paragraphs, so the place to insert is read back from
    // the cursor instead of taken from m_start.
    p = m_cursor.ActiveParagraph();
    start = m_cursor.ActivePos();
    if (p == nullptr) return false;
    p->InsertTextAt(start, text, attr);
    m_start = {p, start};
  }
  p->Include(psModified);
  p->Include(psMustReformat);
  // Going forward, the next search begins behind the inserted text, so replacing "a" by "aa"
  // doesn't find its own result again. Going backward, Prev continues from m_start.
  if (!m_backward) m_end = {p, start + static_cast<int>(text.size())};
  return true;
}

// Works from the current position, not from the start of the block, and puts all replacements into
// one undo group. The replacement text itself isn't searched.
int TWPTextFinder::ReplaceAll(std::u16string_view find, std::u16string_view replacement) {
  if (find.empty()) return 0;
  const bool wasFound = m_found;
  int count = 0;
  TWPUndoGroup group(&m_cursor.Document());
  m_text = find;
  while (Next(find)) {
    if (Replace(replacement)) {
      // A protected match is left as it is; its end is still in m_end, so the next round goes on
      // behind it. Any other failure ends the loop.
      ++count;
    } else if (!m_protected) {
      break;
    }
  }
  m_found = wasFound;
  return count;
}

// Must run before the paragraph and its descendants go, since the positions hold plain pointers.
// One affected end clears both, because half a range can't be used.
void TWPTextFinder::ParagraphLeaving(TParagraph& root) {
  auto inside = [&](const TParagraph* p) { return p != nullptr && (p == &root || root.IsDescendant(p)); };
  if (inside(m_start.Paragraph) || inside(m_end.Paragraph)) {
    m_start = {};
    m_end = {};
    m_found = false;
  }
  if (inside(m_limit.Paragraph)) m_limit = {};
}

// Does for a whole block what ParagraphLeaving does for a subtree. The ends ask their paragraph
// for its block, so the paragraphs must still exist.
void TWPTextFinder::BlockCleared(TWPRTFDataBlock& block) {
  if ((m_start.Paragraph != nullptr && m_start.Paragraph->Block() == &block) ||
      (m_end.Paragraph != nullptr && m_end.Paragraph->Block() == &block)) {
    m_start = {};
    m_end = {};
    m_found = false;
  }
  if (m_limit.Paragraph != nullptr && m_limit.Paragraph->Block() == &block) m_limit = {};
}

}  // namespace zant
