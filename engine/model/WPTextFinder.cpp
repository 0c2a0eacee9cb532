// The text finder: matching with a wildcard, whole words and folded case; replacing found text.
#include "WPTextFinder.h"

#include <algorithm>

#include "WPAttrInterfaces.h"
#include "WPCaseFold.h"
#include "WPEditRecorder.h"

namespace zant {

namespace {

bool IsTextPar(const TParagraph* p) { return p != nullptr && !p->IsTable() && !p->IsRow(); }

TParagraph* NextText(TParagraph* p) {
  for (p = p->NextInDocument(); p != nullptr && !IsTextPar(p);) p = p->NextInDocument();
  return p;
}

TParagraph* PrevText(TParagraph* p) {
  for (p = p->PrevInDocument(); p != nullptr && !IsTextPar(p);) p = p->PrevInDocument();
  return p;
}

TParagraph* FirstText(TWPRTFDataBlock* block) {
  TParagraph* p = block ? block->FirstPar() : nullptr;
  while (p != nullptr && !IsTextPar(p)) p = p->NextInDocument();
  return p;
}

TParagraph* LastText(TWPRTFDataBlock* block) {
  if (block == nullptr || block->IsEmpty()) return nullptr;
  TParagraph* p = block->LastPar()->LastDescendant();
  while (p != nullptr && !IsTextPar(p)) p = p->PrevInDocument();
  return p;
}

}  // namespace

TWPTextFinder::TWPTextFinder(TWPRTFDataCursor& cursor) : m_cursor(cursor) {}
TWPTextFinder::~TWPTextFinder() = default;

TWPFoundTextAttrInterface& TWPTextFinder::FoundAttr() {
  if (!m_foundAttr) {
    m_foundAttr = std::make_unique<TWPFoundTextAttrInterface>(m_cursor, *this);
    m_foundAttr->Refresh(true);
  }
  return *m_foundAttr;
}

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

void TWPTextFinder::ToEnd() {
  TParagraph* last = LastText(m_cursor.ActiveBlock());
  m_start = {last, last ? last->CharCount() : 0};
  m_end = m_start;
  m_backward = true;
}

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

int TWPTextFinder::AbsoluteOf(const TWPPosition& position) const {
  int result = 0;
  for (TParagraph* p = FirstText(m_cursor.ActiveBlock()); p != nullptr; p = NextText(p)) {
    if (p == position.Paragraph) return result + position.Index;
    result += p->CharCount() + 1;
  }
  return 0;
}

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

int TWPTextFinder::FoundPos() const {
  if (m_cursor.ActiveBlock() == nullptr) return -1;
  if (m_start.Paragraph == nullptr) return 0;
  return AbsoluteOf(m_start);
}

bool TWPTextFinder::SameChar(char16_t a, char16_t b) const {
  if (a == b) return true;
  return !CaseSensitive && FoldCase(a) == FoldCase(b);
}

// The end of a match of the pattern from patternPos on, starting at index; -1 when there is none.
int TWPTextFinder::MatchAt(const TParagraph& p, int index, size_t patternPos) const {
  const int count = p.CharCount();
  while (patternPos < m_text.size()) {
    const char16_t want = m_text[patternPos];
    if (want == Wildcard) {
      auto mayAbsorb = [&](int i) {
        if (WildcardStopsAtWordEnd && IsWordSeparator(p.CharItem(i))) return false;
        if (WildcardStopsAtAttrChange && i > index &&
            (p.CharAttr(i) & kCharAttrIndexMask) != (p.CharAttr(index) & kCharAttrIndexMask)) {
          return false;
        }
        return true;
      };
      if (patternPos + 1 == m_text.size()) {
        int end = index;
        while (end < count && mayAbsorb(end)) ++end;
        return end;
      }
      for (int j = index; j <= count; ++j) {
        const int end = MatchAt(p, j, patternPos + 1);
        if (end >= 0) return end;
        if (j == count || !mayAbsorb(j)) break;
      }
      return -1;
    }
    if (index >= count || !SameChar(p.CharItem(index), want)) return -1;
    ++index;
    ++patternPos;
  }
  return index;
}

bool TWPTextFinder::PassesFilter(const TParagraph& p, int start, int end) const {
  if (m_filter.SetMask == 0 || p.Props() == nullptr) return true;
  const TWPAttrCache& cache = p.Props()->AttrCache();
  for (int i = start; i < end; ++i) {
    const CharAttrRecord& record = cache.GetCharAttr(p.CharAttr(i) & kCharAttrIndexMask);
    for (int k = 1; k <= kCharAttrValueCount; ++k) {
      if (!m_filter.Has(k)) continue;
      if (!record.Has(k)) return false;
      if (k == WPAT_CharStyleON || k == WPAT_CharStyleMask) {
        if ((record.Value(k) & m_filter.Value(k)) != m_filter.Value(k)) return false;
      } else if (record.Value(k) != m_filter.Value(k)) {
        return false;
      }
    }
  }
  return true;
}

bool TWPTextFinder::Accept(const TParagraph& p, int start, int end) const {
  if (WholeWord) {
    if (start > 0 && !IsWordSeparator(p.CharItem(start - 1))) return false;
    if (end < p.CharCount() && !IsWordSeparator(p.CharItem(end))) return false;
  }
  return PassesFilter(p, start, end);
}

bool TWPTextFinder::Next(std::u16string_view text) {
  if (!text.empty()) m_text = text;
  m_backward = false;
  if (m_text.empty()) {
    m_found = false;
    return false;
  }
  TWPRTFDataBlock* block = m_cursor.ActiveBlock();
  if (block == nullptr) return m_found = false;
  TWPPosition from = m_end.Paragraph != nullptr ? m_end : m_start;
  if (from.Paragraph == nullptr || from.Paragraph->Block() != block) from = {FirstText(block), 0};
  // An empty match is not found again at the same place.
  const bool stepOver = m_found && m_start == m_end && from == m_start;
  for (TParagraph* p = from.Paragraph; p != nullptr; p = NextText(p)) {
    int i = p == from.Paragraph ? std::min(from.Index, p->CharCount()) : 0;
    if (p == from.Paragraph && stepOver) ++i;
    for (; i <= p->CharCount(); ++i) {
      if (m_limit.Paragraph == p && i >= m_limit.Index) return m_found = false;
      const int end = MatchAt(*p, i, 0);
      if (end < 0 || !Accept(*p, i, end)) continue;
      if (m_limit.Paragraph == p && end > m_limit.Index) return m_found = false;
      m_start = {p, i};
      m_end = {p, end};
      m_found = true;
      if (m_foundAttr) m_foundAttr->Refresh(true);
      return true;
    }
    if (m_limit.Paragraph == p) return m_found = false;
  }
  return m_found = false;
}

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

std::string TWPTextFinder::FoundText() const {
  std::string text;
  for (char16_t c : FoundWideText()) text.push_back(c < 256 ? static_cast<char>(c) : '?');
  return text;
}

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
    for (int i = start; i < end; ++i) {
      if (m_cursor.ProtectionAt(p, i, true) & kProtNoDelete) {
        m_protected = true;
        return false;
      }
    }
    const uint32_t attr = start < p->CharCount() ? p->CharAttr(start) & kCharAttrIndexMask
                                                 : p->CharAttrIndexForInput(start);
    RecordUndoFor(p, wpuParChanged);
    p->DeleteChars(start, end - start);
    p->InsertTextAt(start, text, attr);
  } else {
    const uint32_t attr = start < p->CharCount() ? p->CharAttr(start) & kCharAttrIndexMask : p->DefaultCharAttr();
    m_cursor.SetSelection(m_start.Paragraph, m_start.Index, m_end.Index, m_end.Paragraph);
    if (!m_cursor.DeleteSelection(false, true)) {
      m_protected = m_cursor.ProtectionStopped();
      if (m_protected) return false;
    }
    p = m_cursor.ActiveParagraph();
    start = m_cursor.ActivePos();
    if (p == nullptr) return false;
    p->InsertTextAt(start, text, attr);
    m_start = {p, start};
  }
  p->Include(psModified);
  p->Include(psMustReformat);
  if (!m_backward) m_end = {p, start + static_cast<int>(text.size())};
  return true;
}

int TWPTextFinder::ReplaceAll(std::u16string_view find, std::u16string_view replacement) {
  if (find.empty()) return 0;
  const bool wasFound = m_found;
  int count = 0;
  TWPUndoGroup group(&m_cursor.Document());
  m_text = find;
  while (Next(find)) {
    if (Replace(replacement)) {
      ++count;
    } else if (!m_protected) {
      break;
    }
  }
  m_found = wasFound;
  return count;
}

void TWPTextFinder::ParagraphLeaving(TParagraph& root) {
  auto inside = [&](const TParagraph* p) { return p != nullptr && (p == &root || root.IsDescendant(p)); };
  if (inside(m_start.Paragraph) || inside(m_end.Paragraph)) {
    m_start = {};
    m_end = {};
    m_found = false;
  }
  if (inside(m_limit.Paragraph)) m_limit = {};
}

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
