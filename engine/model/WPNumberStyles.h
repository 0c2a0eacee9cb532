// Numbering and bullets: numbering styles, outline groups, number texts and the counting rules of layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "WPStyleSheet.h"

namespace zant {

class TParagraph;

// How a number is shown (values of the NumberMode slot).
enum TWPNumberStyle : uint8_t {
  wp_none = 0,
  wp_1 = 1,
  wp_lg_i = 2,
  wp_i = 3,
  wp_lg_a = 4,
  wp_a = 5,
  wp_1st = 6,
  wp_One = 7,
  wp_First = 8,
  wp_unicode = 15,
  wp_char = 16,
  wp_circle = 19,
  wp_01 = 23,
  wp_bullet = 24,
};
// A mode value read back as a TWPNumberStyle; unknown modes read as wp_none.
TWPNumberStyle NumberStyleOfMode(int mode);
// Modes 7..19 and 24 show texts or bullets instead of counting.
bool IsTextOrBulletMode(int mode);
// The number in the given mode: decimal, roman, letters (a..zz, repeating after 702), "0" + digit for wp_01.
std::string NumberText(int number, int mode);

// Bit of NumberFLAGS: prepend the numbers of the enclosing outline levels.
constexpr int kNumberFlagUsePrev = 1 << 1;
// Bit of NumberFLAGS on a paragraph: it shows no number.
constexpr int kNumberFlagHidden = 1 << 11;
// Process-wide defaults of new numbering styles.
constexpr std::string_view kDefaultBulletChar = "l";
constexpr std::string_view kDefaultBulletFont = "Wingdings";
constexpr int kDefaultNumberIndent = 360;
constexpr int kMaxOutlineLevel = 9;

// A numbering style; its settings are slots of its text style.
class TWPRTFNumberingStyle : public TWPRTFStyleElement {
 public:
  TWPRTFNumberingStyle(TWPRTFStyleCollection* collection, int id) : TWPRTFStyleElement(collection, id) { SetKind(1); }

  std::string TextB() const { return TextStyle().GetStringAttr(WPAT_NumberTEXTB); }
  void SetTextB(std::string_view text);
  std::string TextA() const { return TextStyle().GetStringAttr(WPAT_NumberTEXTA); }
  void SetTextA(std::string_view text);
  std::string Font() const { return TextStyle().FontName(); }
  void SetFont(std::string_view name) { TextStyle().SetFontName(name); }
  int Size() const { return TextStyle().GetAttr(WPAT_CharFontSize, 0) / 100; }
  void SetSize(int points);
  TWPNumberStyle Style() const { return NumberStyleOfMode(TextStyle().GetAttr(WPAT_NumberMode, 0)); }
  void SetStyle(TWPNumberStyle style) { TextStyle().SetAttr(WPAT_NumberMode, style); }
  int Indent() const { return TextStyle().GetAttr(WPAT_NumberINDENT, 0); }
  void SetIndent(int twips) { TextStyle().SetAttr(WPAT_NumberINDENT, twips); }
  int IndentLeft() const { return TextStyle().GetAttr(WPAT_IndentLeft, 0); }
  void SetIndentLeft(int twips) { TextStyle().SetAttr(WPAT_IndentLeft, twips); }
  int IndentFirst() const { return TextStyle().GetAttr(WPAT_IndentFirst, 0); }
  void SetIndentFirst(int twips) { TextStyle().SetAttr(WPAT_IndentFirst, twips); }
  bool UsePrev() const { return (TextStyle().GetAttr(WPAT_NumberFLAGS, 0) & kNumberFlagUsePrev) != 0; }
  void SetUsePrev(bool usePrev);
  int Number() const { return ID(); }
  int LevelInGroup() const { return Level(); }
  void SetLevelInGroup(int level) { SetLevel(level); }

  // Text before and after the number: split from the NumberTEXT template when set, else TextB and TextA.
  // hasNumber is false for a template without placeholder (the template is then the whole text).
  void NumberTexts(std::string& before, std::string& after, bool& hasNumber) const;
};

// The numbering style sheet; ids 1..13 are the fixed default styles, others count on from 100.
class TWPRTFNumberStyleCollection : public TWPRTFStyleCollection {
 public:
  explicit TWPRTFNumberStyleCollection(TWPRTFProps* props) : TWPRTFStyleCollection(props) {}

  TWPRTFNumberingStyle* NumberStyleById(int id);
  TWPRTFNumberingStyle* NumberStyleAt(int index) const;

  TWPRTFNumberingStyle* FindNumberStyle(int id, int level);
  // The numbering style of a paragraph (null when none), its level, and whether its number is hidden.
  TWPRTFNumberingStyle* ParagraphNumberStyle(const TParagraph& paragraph, int& level, bool& hidden);
  int FindOrAddNumberStyle(TWPNumberStyle style, std::string_view textBefore, int level, int group, bool usePrev,
                           int size, int indent, std::string_view font, std::string_view textAfter);
  TWPRTFNumberingStyle* GroupLevelStyle(int group, int level);
  int LoadGroup(int group);
  TWPRTFNumberingStyle* GroupCache(int level);
  void ClearNumberStyles();
  void CreateDefaultNumberStyles(bool keepExisting);

  // The paragraph's number as shown, from its counted number (TParagraph::NumberValue).
  std::string ParagraphNumberText(const TParagraph& paragraph);
 private:
  std::string TemplateNumberText(const TParagraph& paragraph, TWPRTFNumberingStyle& style, int level,
                                 const std::string& templ);
 public:
  std::string NumberStringOf(const TWPRTFNumberingStyle& style, int number) const;

 protected:
  std::unique_ptr<TWPRTFStyleElement> NewElement(int id) override;

 private:
  TWPRTFNumberingStyle* AddNumberStyle(TWPNumberStyle style, std::string_view before, std::string_view after,
                                       std::string_view font, int indent, int fixedId);
  std::string PlainNumberText(const TParagraph& paragraph, TWPRTFNumberingStyle& style);

  // Ids of the styles of the loaded group by level; ids stay meaningful when styles are freed.
  std::array<int, kMaxOutlineLevel + 1> m_groupCache{};
};

// Layout options that change counting.
struct TWPNumberCountOptions {
  bool RestartAfterUnnumbered = false;  // an unnumbered paragraph restarts simple numbering
  bool ContinueNumbering = false;       // returning to the style before the previous one continues its count
};

// Counts paragraphs in document order, as layout does, and stores each paragraph's number.
class TWPNumberCounter {
 public:
  TWPNumberCounter(TWPRTFNumberStyleCollection& styles, TWPNumberCountOptions options = {})
      : m_styles(styles), m_options(options) {}

  void Reset();
  // Counts one paragraph and stores the result with SetNumberValue; returns it.
  int Count(TParagraph& paragraph);
  // Counts every paragraph of the chain starting at first, in document order.
  void CountAll(TParagraph* first);

 private:
  TWPRTFNumberStyleCollection& m_styles;
  TWPNumberCountOptions m_options;
  std::array<int, kMaxOutlineLevel + 1> m_levelCounters{};
  int m_prevOutlineLevel = 0;
  int m_prevOutlineStyle = 0;
  int m_simpleCounter = 0;
  int m_prevSimpleStyle = 0;
  int m_prevSimpleMode = -1;
  int m_olderSimpleStyle = 0;
  int m_olderSimpleCounter = 0;
};

}  // namespace zant
