// Search and replace in the active block: forward and backward, case folding, whole words, a wildcard,
// an attribute filter, and replacement that keeps the formatting of the replaced text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WPCursor.h"

namespace zant {

class TWPFoundTextAttrInterface;

class TWPTextFinder {
 public:
  explicit TWPTextFinder(TWPRTFDataCursor& cursor);
  ~TWPTextFinder();
  TWPTextFinder(const TWPTextFinder&) = delete;
  TWPTextFinder& operator=(const TWPTextFinder&) = delete;

  char16_t Wildcard = u'*';
  bool WholeWord = false;
  bool CaseSensitive = false;
  bool WildcardStopsAtWordEnd = false;
  bool WildcardStopsAtAttrChange = false;

  // Attributes a match must carry (an empty record means no filter).
  CharAttrRecord& AttrFilter() { return m_filter; }
  TWPFoundTextAttrInterface& FoundAttr();
  const std::u16string& SearchText() const { return m_text; }
  void SetSearchText(std::u16string_view text) { m_text = text; }
  // A forward search ends without a match when it reaches this position (no paragraph: no limit).
  void SetEndLimit(TParagraph* paragraph, int index) { m_limit = {paragraph, index}; }

  bool Found() const { return m_found; }
  bool Backward() const { return m_backward; }
  bool Protected() const { return m_protected; }
  TWPPosition FoundStart() const { return m_start; }
  TWPPosition FoundEnd() const { return m_end; }

  void ToStart();
  void ToEnd();
  void SetFoundPos(int absolutePosition);
  void SetFoundRange(int absolutePosition);
  int FoundPos() const;
  bool Next(std::u16string_view text = {});
  bool Prev(std::u16string_view text = {});
  int FoundLength() const;
  // The found text as UTF-8 (paragraph ends as carriage returns).
  std::string FoundText() const;
  std::u16string FoundWideText() const;
  void SelectFound();
  bool Replace(std::u16string_view text);
  int ReplaceAll(std::u16string_view find, std::u16string_view replacement);

  // Reference bookkeeping, called by the cursor.
  void ParagraphLeaving(TParagraph& root);
  void BlockCleared(TWPRTFDataBlock& block);

 private:
  bool SameChar(char16_t a, char16_t b) const;
  void MatchEnds(const TParagraph& p, std::vector<int>& ends) const;
  bool Accept(const TParagraph& p, int start, int end) const;
  bool PassesFilter(const TParagraph& p, int start, int end) const;
  TWPPosition Locate(int absolutePosition) const;
  int AbsoluteOf(const TWPPosition& position) const;

  TWPRTFDataCursor& m_cursor;
  CharAttrRecord m_filter;
  std::unique_ptr<TWPFoundTextAttrInterface> m_foundAttr;
  std::u16string m_text;
  TWPPosition m_start;
  TWPPosition m_end;
  bool m_found = false;
  bool m_backward = false;
  TWPPosition m_limit;
  bool m_protected = false;
  // Work arrays of the matcher, kept between searches.
  mutable std::vector<int> m_endsScratch;
  mutable std::vector<int> m_stopScratch;
  mutable std::vector<int> m_nextScratch;
};

}  // namespace zant
