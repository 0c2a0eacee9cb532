// Numbering styles, default styles and outline groups, number texts and paragraph counting.
#include "WPNumberStyles.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "WPParagraph.h"
#include "WPRTFProps.h"

namespace zant {

namespace {

// Stores numbering styles, finds the style that applies to a paragraph, counts paragraphs and
// builds the number texts. ParagraphNumberStyle is the shared entry: the counter and the text
// functions both call it, so they agree on style and level. A level above 0 means outline
// numbering with one counter per level; level 0 means simple numbering with a single running
// counter. TWPNumberCounter must go over the paragraphs in document order first, because
// ParagraphNumberText reads the values it stored in them.
constexpr int kMaxLetterNumber = 702;  // a..z, then aa..zz

// Takes the largest value that still fits, again and again. The pairs such as CM and IV stand in
// the table in falling order, so 1994 becomes M, CM, XC, IV. Zero and negative numbers give an
// empty text.
std::string RomanText(int number, bool upper) {
  static constexpr int kValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
  static constexpr const char* kLetters[] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"};
  std::string text;
  for (int i = 0; i < 13 && number > 0; ++i) {
    while (number >= kValues[i]) {
      text += kLetters[i];
      number -= kValues[i];
    }
  }
  if (!upper) {
    for (char& c : text) c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string LetterText(int number, bool upper) {
  if (number <= 0) return std::string();
  // Wraps to 1..702, so 703 shows "a" again. 702 is 26 single letters plus 26 * 26 pairs.
  number = (number - 1) % kMaxLetterNumber + 1;
  const char base = upper ? 'A' : 'a';
  if (number <= 26) return std::string(1, static_cast<char>(base + number - 1));
  // Pairs start at 27, which becomes 0 and gives "aa"; 28 gives "ab", and 702 becomes 675, that is
  // 25 and 25, "zz".
  number -= 27;
  return std::string{static_cast<char>(base + number / 26), static_cast<char>(base + number % 26)};
}

// Placeholders are the byte values 1 to 9, not the digits '1' to '9'; the value is the outline
// level whose number goes there.
bool IsPlaceholder(char c) { return c >= 1 && c <= 9; }

}  // namespace

TWPNumberStyle NumberStyleOfMode(int mode) {
  // Slots hold plain integers, so only values named in the enum are cast.
  switch (mode) {
    case wp_1: case wp_lg_i: case wp_i: case wp_lg_a: case wp_a: case wp_1st: case wp_One: case wp_First:
    case wp_unicode: case wp_char: case wp_circle: case wp_01: case wp_bullet:
      return static_cast<TWPNumberStyle>(mode);
    default:
      return wp_none;
  }
}

bool IsTextOrBulletMode(int mode) { return (mode >= 7 && mode <= 19) || mode == wp_bullet; }

std::string NumberText(int number, int mode) {
  switch (mode) {
    case wp_1: return std::to_string(number);
    case wp_lg_i: return RomanText(number, true);
    case wp_i: return RomanText(number, false);
    case wp_lg_a: return LetterText(number, true);
    case wp_a: return LetterText(number, false);
    case wp_01: return (number >= 0 && number <= 9 ? "0" : "") + std::to_string(number);
    // Modes without a case give no text, so a bullet shows only the text before and after the
    // number.
    default: return std::string();
  }
}

// ---------------------------------------------------------------- TWPRTFNumberingStyle

void TWPRTFNumberingStyle::SetTextB(std::string_view text) {
  // An empty text deletes the slot instead of storing an empty string.
  if (text.empty()) {
    TextStyle().DeleteAttr(WPAT_NumberTEXTB);
  } else {
    TextStyle().SetStringAttr(WPAT_NumberTEXTB, text);
  }
}

void TWPRTFNumberingStyle::SetTextA(std::string_view text) {
  if (text.empty()) {
    TextStyle().DeleteAttr(WPAT_NumberTEXTA);
  } else {
    TextStyle().SetStringAttr(WPAT_NumberTEXTA, text);
  }
}

void TWPRTFNumberingStyle::SetSize(int points) {
  if (points <= 0) {
    TextStyle().DeleteAttr(WPAT_CharFontSize);
  } else {
    // The slot holds hundredths of a point and Size() divides again. With the slot deleted Size()
    // reads 0, meaning no size of its own.
    TextStyle().SetAttr(WPAT_CharFontSize, points * 100);
  }
}

void TWPRTFNumberingStyle::SetUsePrev(bool usePrev) {
  // Changes one bit and keeps the other flags in the slot.
  int flags = TextStyle().GetAttr(WPAT_NumberFLAGS, 0);
  flags = usePrev ? (flags | kNumberFlagUsePrev) : (flags & ~kNumberFlagUsePrev);
  TextStyle().SetAttr(WPAT_NumberFLAGS, flags);
}

void TWPRTFNumberingStyle::NumberTexts(std::string& before, std::string& after, bool& hasNumber) const {
  hasNumber = true;
  const std::string templ = TextStyle().GetStringAttr(WPAT_NumberTEXT);
  // A NumberTEXT template takes precedence; TextB and TextA count only when it is empty.
  if (templ.empty()) {
    before = TextB();
    after = TextA();
    return;
  }
  const auto placeholder = std::find_if(templ.begin(), templ.end(), IsPlaceholder);
  if (placeholder == templ.end()) {
    before = templ;
    after.clear();
    hasNumber = false;
    return;
  }
  before.assign(templ.begin(), placeholder);
  after.clear();
  // Only the first placeholder marks the number here, and further ones are left out of the text
  // after it. Templates with several placeholders in an outline group go through
  // TemplateNumberText instead.
  for (auto it = placeholder + 1; it != templ.end(); ++it) {
    if (!IsPlaceholder(*it)) after += *it;
  }
}

// ---------------------------------------------------------------- TWPRTFNumberStyleCollection

std::unique_ptr<TWPRTFStyleElement> TWPRTFNumberStyleCollection::NewElement(int id) {
  // The static_casts in this class depend on elements being of this type.
  return std::make_unique<TWPRTFNumberingStyle>(this, id);
}

TWPRTFNumberingStyle* TWPRTFNumberStyleCollection::NumberStyleById(int id) {
  return static_cast<TWPRTFNumberingStyle*>(StyleElementById(id));
}

TWPRTFNumberingStyle* TWPRTFNumberStyleCollection::NumberStyleAt(int index) const {
  return static_cast<TWPRTFNumberingStyle*>(Items(index));
}

TWPRTFNumberingStyle* TWPRTFNumberStyleCollection::FindNumberStyle(int id, int level) {
  // With a level, the id only names a group: the result is the first style of that group at that
  // level. A negative id means group 1. If the group lacks the level, a positive id falls back to
  // its own style and a negative one gives null.
  if (level > 0) {
    int group = 0;
    if (id < 0) {
      group = 1;
    } else if (TWPRTFNumberingStyle* style = NumberStyleById(id)) {
      group = style->Group();
    }
    if (group > 0) {
      for (int i = 0; i < Count(); ++i) {
        TWPRTFNumberingStyle* style = NumberStyleAt(i);
        if (style->Group() == group && style->Level() == level) return style;
      }
    }
  }
  return id > 0 ? NumberStyleById(id) : nullptr;
}

TWPRTFNumberingStyle* TWPRTFNumberStyleCollection::ParagraphNumberStyle(const TParagraph& paragraph, int& level,
                                                                        bool& hidden) {
  hidden = (paragraph.GetAttr(WPAT_NumberFLAGS, 0) & kNumberFlagHidden) != 0;
  level = 0;
  int id = 0;
  const TWPTextStyle* parStyle = nullptr;
  if (paragraph.StyleID() != 0 && Props() != nullptr) parStyle = Props()->ParStyles().StyleById(paragraph.StyleID());
  // A numbering style found through the paragraph style's chain wins over the paragraph's own one,
  // even if it is 0, which means no numbering. The paragraph's own level still wins over the level
  // from the chain.
  if (parStyle != nullptr && parStyle->GetAttrFromStyleChain(WPAT_NumberStyle, id)) {
    if (!paragraph.HasAttr(WPAT_NumberLevel, level)) parStyle->GetAttrFromStyleChain(WPAT_NumberLevel, level);
  } else {
    id = paragraph.GetAttr(WPAT_NumberStyle, 0);
    level = paragraph.GetAttr(WPAT_NumberLevel, 0);
  }
  TWPRTFNumberingStyle* style = id != 0 ? FindNumberStyle(id, level) : nullptr;
  // Only a style of an outline group makes the paragraph an outline paragraph.
  level = (style != nullptr && style->Group() > 0) ? style->Level() : 0;
  return style;
}

TWPRTFNumberingStyle* TWPRTFNumberStyleCollection::AddNumberStyle(TWPNumberStyle style, std::string_view before,
                                                                  std::string_view after, std::string_view font,
                                                                  int indent, int fixedId) {
  // Callers without a wish for a particular id pass 0 as fixedId. The indent is stored even when
  // it is 0.
  auto* created = static_cast<TWPRTFNumberingStyle*>(AddStyle({}, kAllDocuments, fixedId));
  created->SetStyle(style);
  created->SetTextB(before);
  created->SetTextA(after);
  if (!font.empty()) created->SetFont(font);
  created->SetIndent(indent);
  return created;
}

int TWPRTFNumberStyleCollection::FindOrAddNumberStyle(TWPNumberStyle style, std::string_view textBefore, int level,
                                                      int group, bool usePrev, int size, int indent,
                                                      std::string_view font, std::string_view textAfter) {
  // Returns the first style that matches. An indent or size of 0 or less matches any value, so
  // asking with indent 0 may return a style with indent 360. Font names are compared without
  // regard to case.
  for (int i = 0; i < Count(); ++i) {
    TWPRTFNumberingStyle* s = NumberStyleAt(i);
    if (s->Style() != style || s->UsePrev() != usePrev || s->Group() != group || s->Level() != level) continue;
    if (indent > 0 && s->Indent() != indent) continue;
    if (size > 0 && s->Size() != size) continue;
    if (s->TextB() != textBefore || s->TextA() != textAfter) continue;
    if (!SameTextIgnoreCase(s->Font(), TrimBlanks(font))) continue;
    return s->ID();
  }
  TWPRTFNumberingStyle* created = AddNumberStyle(style, textBefore, textAfter, font, indent > 0 ? indent : 0, 0);
  // AddNumberStyle has stored an indent of 0; deleting the slot leaves the indent unset, as the
  // caller gave none.
  if (indent <= 0) created->TextStyle().DeleteAttr(WPAT_NumberINDENT);
  created->SetSize(size);
  created->SetGroup(group);
  created->SetLevel(level);
  // The level is kept twice, in the element and as a slot of its text style.
  if (level > 0) created->TextStyle().SetAttr(WPAT_NumberLevel, level);
  if (usePrev) created->SetUsePrev(true);
  return created->ID();
}

TWPRTFNumberingStyle* TWPRTFNumberStyleCollection::GroupLevelStyle(int group, int level) {
  // A level outside 1..9 is taken as 9, including 0.
  if (level < 1 || level > kMaxOutlineLevel) level = kMaxOutlineLevel;
  for (int i = 0; i < Count(); ++i) {
    TWPRTFNumberingStyle* s = NumberStyleAt(i);
    if (s->Group() == group && s->Level() == level) return s;
  }
  // The new style has only group and level; the caller has to set its mode and texts.
  auto* created = static_cast<TWPRTFNumberingStyle*>(AddStyle({}, kAllDocuments));
  created->SetGroup(group);
  created->SetLevel(level);
  created->TextStyle().SetAttr(WPAT_NumberLevel, level);
  return created;
}

int TWPRTFNumberStyleCollection::LoadGroup(int group) {
  // Fills the cache that GroupCache reads, so it has to run first and again after styles of the
  // group change. If two styles share a level the first one is kept and counted. Index 0 stays
  // unused.
  m_groupCache.fill(0);
  int count = 0;
  for (int i = 0; i < Count(); ++i) {
    TWPRTFNumberingStyle* s = NumberStyleAt(i);
    const int level = s->Level();
    if (s->Group() != group || level < 1 || level > kMaxOutlineLevel || m_groupCache[level] != 0) continue;
    m_groupCache[level] = s->ID();
    ++count;
  }
  return count;
}

TWPRTFNumberingStyle* TWPRTFNumberStyleCollection::GroupCache(int level) {
  if (level < 1 || level > kMaxOutlineLevel || m_groupCache[level] == 0) return nullptr;
  return NumberStyleById(m_groupCache[level]);
}

void TWPRTFNumberStyleCollection::ClearNumberStyles() {
  m_groupCache.fill(0);
  int highest = kFirstIdCounter;
  // Runs backwards because removing an element moves the later ones down. Styles locked with
  // wpClearDoesNotDelete stay.
  for (int i = Count() - 1; i >= 0; --i) {
    if (NumberStyleAt(i)->Locked() & wpClearDoesNotDelete) {
      highest = std::max(highest, NumberStyleAt(i)->ID());
    } else {
      RemoveAt(i);
    }
  }
  // Ids of new styles start again after the ones kept.
  m_nextId = highest;
}

void TWPRTFNumberStyleCollection::CreateDefaultNumberStyles(bool keepExisting) {
  if (keepExisting && Count() > 0) return;
  ClearNumberStyles();
  const int indent = kDefaultNumberIndent;
  struct TDefault {
    TWPNumberStyle Style;
    std::string_view Before, After, Font;
  };
  static constexpr TDefault kFixed[] = {
      {wp_bullet, kDefaultBulletChar, "", kDefaultBulletFont},
      {wp_circle, "", "", ""}, {wp_1, "", ".", ""}, {wp_lg_i, "", ".", ""}, {wp_i, "", ".", ""},
      {wp_lg_a, "", ")", ""}, {wp_a, "", ")", ""}, {wp_1st, "", "", ""}, {wp_One, "", "", ""},
      {wp_First, "", "", ""}, {wp_unicode, "", "", ""}, {wp_char, "", "", ""}, {wp_01, "", "", ""},
  };
  for (int i = 0; i < 13; ++i) {
    // The position in kFixed sets the id: wp_bullet gets 1 and wp_1 gets 3. Reordering the table
    // would change what stored ids refer to.
    const int id = i + 1;
    if (NumberStyleById(id) != nullptr) {
      ++m_nextId;  // a kept style holds this id
      continue;
    }
    AddNumberStyle(kFixed[i].Style, kFixed[i].Before, kFixed[i].After, kFixed[i].Font, indent, id);
  }
  for (std::string_view bullet : {"p", "n", "v"}) {
    AddNumberStyle(wp_bullet, bullet, "", kDefaultBulletFont, std::abs(indent), 0);
  }
  bool hasGroup1 = false;
  // Locked styles that survived the clearing may already form group 1; a second set would only
  // duplicate its levels.
  for (int i = 0; i < Count(); ++i) hasGroup1 = hasGroup1 || NumberStyleAt(i)->Group() == 1;
  if (!hasGroup1) {
    static constexpr TDefault kOutline[kMaxOutlineLevel] = {
        {wp_lg_i, "", ".", ""}, {wp_lg_a, "", ".", ""}, {wp_1, "", ".", ""}, {wp_a, "", ")", ""},
        {wp_i, "(", ")", ""},  {wp_a, "(", ")", ""},   {wp_1, "(", ")", ""}, {wp_1, "(", ")", ""},
        {wp_1, "(", ")", ""},
    };
    // Group 1 is the group FindNumberStyle uses for negative ids. Row 0 of kOutline is level 1, so
    // the levels run I., A., 1., a), (i), (a) and then (1) three times.
    for (int level = 1; level <= kMaxOutlineLevel; ++level) {
      const TDefault& d = kOutline[level - 1];
      TWPRTFNumberingStyle* s = AddNumberStyle(d.Style, d.Before, d.After, d.Font, indent, 0);
      s->SetGroup(1);
      s->SetLevel(level);
      s->TextStyle().SetAttr(WPAT_NumberLevel, level);
    }
  }
}

std::string TWPRTFNumberStyleCollection::NumberStringOf(const TWPRTFNumberingStyle& style, int number) const {
  std::string before, after;
  bool hasNumber = true;
  style.NumberTexts(before, after, hasNumber);
  // There is no paragraph to ask here, so the mode comes from the style alone. Number 3 in wp_lg_a
  // with ")" after it gives "C)".
  const int mode = style.TextStyle().GetAttr(WPAT_NumberMode, 0);
  return before + (hasNumber ? NumberText(number, mode) : std::string()) + after;
}

std::string TWPRTFNumberStyleCollection::PlainNumberText(const TParagraph& paragraph, TWPRTFNumberingStyle& style) {
  std::string before, after;
  bool hasNumber = true;
  style.NumberTexts(before, after, hasNumber);
  int mode = 0;
  // A style without a mode takes the one set on the paragraph, by the same rule as in
  // TWPNumberCounter::Count.
  if (!style.TextStyle().HasAttr(WPAT_NumberMode, mode)) mode = paragraph.GetAttr(WPAT_NumberMode, 0);
  return before + (hasNumber ? NumberText(paragraph.NumberValue(), mode) : std::string()) + after;
}

// A level text that shows the numbers of several levels ("1.1.1", "1-1-1"): each placeholder takes the number of
// its level, from the nearest paragraph of that level before this one.
std::string TWPRTFNumberStyleCollection::TemplateNumberText(const TParagraph& paragraph, TWPRTFNumberingStyle& style,
                                                            int level, const std::string& templ) {
  std::array<std::string, 10> numbers;
  int mode = 0;
  if (!style.TextStyle().HasAttr(WPAT_NumberMode, mode)) mode = paragraph.GetAttr(WPAT_NumberMode, 0);
  // Slots are indexed by level, and min keeps the index inside the array.
  numbers[static_cast<size_t>(std::min(level, 9))] = NumberText(paragraph.NumberValue(), mode);
  // Walks back toward level 1, with wanted as the deepest level still open. Paragraphs of other
  // groups or of deeper levels are passed over; hidden ones still supply their number. If a level
  // 3 paragraph is preceded by level 1 without a level 2 between, the slot for level 2 stays
  // empty.
  int wanted = level - 1;
  for (const TParagraph* q = paragraph.PrevInDocument(); q != nullptr && wanted > 0; q = q->PrevInDocument()) {
    int qLevel = 0;
    bool qHidden = false;
    TWPRTFNumberingStyle* qStyle = ParagraphNumberStyle(*q, qLevel, qHidden);
    if (qStyle == nullptr || qStyle->Group() != style.Group() || qLevel <= 0 || qLevel > wanted) continue;
    int qMode = 0;
    if (!qStyle->TextStyle().HasAttr(WPAT_NumberMode, qMode)) qMode = q->GetAttr(WPAT_NumberMode, 0);
    numbers[static_cast<size_t>(qLevel)] = NumberText(q->NumberValue(), qMode);
    wanted = qLevel - 1;
  }
  std::string text;
  for (char c : templ) {
    // With the template \1.\2.\3 and the numbers 2, 1 and 4 the text is "2.1.4".
    if (IsPlaceholder(c)) text += numbers[static_cast<size_t>(c)];
    else text += c;
  }
  return text;
}

std::string TWPRTFNumberStyleCollection::ParagraphNumberText(const TParagraph& paragraph) {
  int level = 0;
  bool hidden = false;
  TWPRTFNumberingStyle* style = ParagraphNumberStyle(paragraph, level, hidden);
  if (style == nullptr || hidden) return std::string();
  const std::string templ = style->TextStyle().GetStringAttr(WPAT_NumberTEXT);
  // One placeholder is handled by PlainNumberText; two or more already name the enclosing levels,
  // so such a text returns here and does not get the UsePrev prefix as well.
  if (style->Group() > 0 && level > 0 && std::count_if(templ.begin(), templ.end(), IsPlaceholder) > 1) {
    return TemplateNumberText(paragraph, *style, level, templ);
  }
  std::string text = PlainNumberText(paragraph, *style);
  if (style->Group() > 0 && style->UsePrev() && level > 1) {
    // Walk back once, taking the nearest paragraph of each enclosing level of the same group.
    int wanted = level - 1;
    for (const TParagraph* q = paragraph.PrevInDocument(); q != nullptr && wanted > 0; q = q->PrevInDocument()) {
      int qLevel = 0;
      bool qHidden = false;
      TWPRTFNumberingStyle* qStyle = ParagraphNumberStyle(*q, qLevel, qHidden);
      if (qStyle == nullptr || qStyle->Group() != style->Group() || qLevel <= 0 || qLevel > wanted) continue;
      // Each step puts a higher level in front, with that level's own texts: for numbers 1, 2 and
      // 3 with "." after each, "3." becomes "2.3." and then "1.2.3.".
      text = PlainNumberText(*q, *qStyle) + text;
      wanted = qLevel - 1;
    }
  }
  return text;
}

// ---------------------------------------------------------------- TWPNumberCounter

void TWPNumberCounter::Reset() {
  // CountAll does not call this, so a counter used for a second pass goes on from the old values
  // unless it is reset. The mode -1 means no simple numbering has been seen yet.
  m_levelCounters.fill(0);
  m_prevOutlineLevel = 0;
  m_prevOutlineStyle = 0;
  m_simpleCounter = 0;
  m_prevSimpleStyle = 0;
  m_prevSimpleMode = -1;
  m_olderSimpleStyle = 0;
  m_olderSimpleCounter = 0;
}

int TWPNumberCounter::Count(TParagraph& paragraph) {
  int level = 0;
  bool hidden = false;
  TWPRTFNumberingStyle* style = m_styles.ParagraphNumberStyle(paragraph, level, hidden);
  int mode = 0;
  if (style != nullptr && !style->TextStyle().HasAttr(WPAT_NumberMode, mode)) {
    mode = paragraph.GetAttr(WPAT_NumberMode, 0);
  }
  int number = 0;
  if (style == nullptr || mode == 0) {
    // Unnumbered paragraphs get 0 and leave the outline counters alone, so outline numbering goes
    // on after them.
    if (m_options.RestartAfterUnnumbered && level == 0) m_simpleCounter = 0;
  } else if (level >= 1 && level <= kMaxOutlineLevel) {
    const int id = style->ID();
    // Counters are kept per level and not per group, so a different style at the same level right
    // after the last one starts a new count.
    if (m_prevOutlineLevel == level && m_prevOutlineStyle != id) m_levelCounters[level] = 0;
    // Going back up clears the deeper levels. Paragraphs of levels 1, 2, 2, 1, 2 get the numbers
    // 1, 1, 2, 2, 1.
    if (m_prevOutlineLevel > 0 && level < m_prevOutlineLevel) {
      for (int below = level + 1; below <= kMaxOutlineLevel; ++below) m_levelCounters[below] = 0;
    }
    int start = 0;
    const int startAt = style->TextStyle().GetAttr(WPAT_Number_STARTAT, 0);
    // A start value on the paragraph sets the counter at any point. The style's start value
    // applies only while the level's counter is 0: with 5 the level counts 5, 6, 7.
    if (paragraph.HasAttr(WPAT_NumberStart, start)) {
      m_levelCounters[level] = start;
    } else if (m_levelCounters[level] == 0 && startAt >= 1) {
      m_levelCounters[level] = startAt;
    } else {
      ++m_levelCounters[level];
    }
    number = m_levelCounters[level];
    m_prevOutlineLevel = level;
    m_prevOutlineStyle = id;
  } else {
    const int id = style->ID();
    const bool textMode = IsTextOrBulletMode(mode);
    // Reached only when two counting paragraphs with a different style or mode meet. A bullet or
    // text mode on either side leaves the counter as it is, so 1, 2, bullet, 3 counts on.
    if (m_prevSimpleMode >= 0 && (id != m_prevSimpleStyle || mode != m_prevSimpleMode) &&
        !IsTextOrBulletMode(m_prevSimpleMode) && !textMode) {
      if (id != m_prevSimpleStyle) {
        // The older pair is read before it is overwritten with the style being left. With
        // ContinueNumbering, style A at 1, 2, then B at 1, then A again goes on with 3. Only one
        // older style is remembered, so A, B, C, A starts again at 1.
        const int olderStyle = m_olderSimpleStyle;
        const int olderCounter = m_olderSimpleCounter;
        m_olderSimpleStyle = m_prevSimpleStyle;
        m_olderSimpleCounter = m_simpleCounter;
        m_simpleCounter = (m_options.ContinueNumbering && id == olderStyle) ? olderCounter : 0;
      } else {
        // Same style but another mode, which can come from the paragraphs when the style sets
        // none: the count restarts and nothing is remembered.
        m_simpleCounter = 0;
      }
    }
    int start = 0;
    if (textMode) {
      // Bullets and text modes get a fixed 1, which sets them apart from the 0 of unnumbered
      // paragraphs, and do not use up a number.
      number = 1;
    } else {
      if (paragraph.HasAttr(WPAT_NumberStart, start)) {
        m_simpleCounter = start;
      } else {
        ++m_simpleCounter;
      }
      number = m_simpleCounter;
    }
    // Also recorded for bullets, since the check above needs the mode of the paragraph just
    // before.
    m_prevSimpleStyle = id;
    m_prevSimpleMode = mode;
  }
  paragraph.SetNumberValue(number);
  return number;
}

void TWPNumberCounter::CountAll(TParagraph* first) {
  // The order matters, as each number depends on the paragraphs counted before it. Starting in the
  // middle of a document is right only if the counter already holds the state up to there.
  for (TParagraph* p = first; p != nullptr; p = p->NextInDocument()) Count(*p);
}

}  // namespace zant
