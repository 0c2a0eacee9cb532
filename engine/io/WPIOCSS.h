// The CSS parser of the HTML reader: style sheets into rules, declaration lists into declarations with
// property codes, values into typed atoms, and the two routines that apply declarations to paragraph
// attribute slots or to a character attribute record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WPRTFProps.h"

namespace zant {

class TWPTextStyle;
class TParagraph;

// Value types of an atom.
enum TWPCSSAtomType : int {
  wpcssUnknown = 0,  // a number with a unit not understood: ignored everywhere
  wpcssPt = 1,
  wpcssPx = 2,
  wpcssIn = 3,
  wpcssMm = 4,
  wpcssCm = 5,
  wpcssPercent = 6,
  wpcssInteger = 7,
  wpcssNumber = 8,
  wpcssWord = 9,
  wpcssQuoted = 10,
  wpcssUrl = 11,
};

// Property codes: the position (from 1) of the name in the property list; 0 for unknown names.
enum TWPCSSProperty : int {
  wpcssFont = 2,
  wpcssFontFamily = 3,
  wpcssFontSize = 4,
  wpcssFontStyle = 5,
  wpcssFontVariant = 6,
  wpcssFontWeight = 7,
  wpcssLineHeight = 16,
  wpcssTextAlign = 21,
  wpcssTextDecoration = 23,
  wpcssTextIndent = 24,
  wpcssTextTransform = 28,
  wpcssVerticalAlign = 31,
  wpcssBackgroundColor = 38,
  wpcssColor = 44,
  wpcssBorder = 45,
  wpcssBorderBottom = 46,
  wpcssBorderBottomColor = 47,
  wpcssBorderBottomStyle = 48,
  wpcssBorderBottomWidth = 49,
  wpcssBorderColor = 51,
  wpcssBorderLeft = 52,
  wpcssBorderLeftColor = 53,
  wpcssBorderLeftStyle = 54,
  wpcssBorderLeftWidth = 55,
  wpcssBorderRight = 56,
  wpcssBorderRightColor = 57,
  wpcssBorderRightStyle = 58,
  wpcssBorderRightWidth = 59,
  wpcssBorderStyle = 60,
  wpcssBorderTop = 61,
  wpcssBorderTopColor = 62,
  wpcssBorderTopStyle = 63,
  wpcssBorderTopWidth = 64,
  wpcssBorderWidth = 65,
  wpcssMargin = 69,
  wpcssMarginBottom = 70,
  wpcssMarginLeft = 71,
  wpcssMarginRight = 72,
  wpcssMarginTop = 73,
  wpcssPadding = 74,
  wpcssPaddingBottom = 75,
  wpcssPaddingLeft = 76,
  wpcssPaddingRight = 77,
  wpcssPaddingTop = 78,
  wpcssListStyle = 88,
  wpcssListStyleType = 91,
  wpcssHeight = 93,
  wpcssVisibility = 101,
  wpcssWidth = 102,
  wpcssTabstop = 106,
  wpcssTabstopLeft = 107,
  wpcssTabstopRight = 108,
  wpcssTabstopCenter = 109,
  wpcssTabstopDecimal = 110,
  wpcssPageBreakBefore = 111,
  wpcssPageRotate = 112,
  wpcssMsoStyleNext = 113,
  wpcssMsoStyleParent = 114,
  // Beyond the list: the shorthand and the display switch real pages use.
  wpcssBackgroundShorthand = 115,
  wpcssDisplay = 116,
  wpcssTextDecorationLine = 117,
};
constexpr int kCSSPropertyCount = 117;

// The code of a property name (without regard to case); a name with a "." is tried again with its first
// "." read as "-". 0 when unknown.
int CSSPropertyCode(std::string_view name);
std::string_view CSSPropertyName(int code);

// Colour of a CSS colour text: the sixteen HTML names (and the other common names), "#rgb", "#rrggbb",
// "rgb(r,g,b)", "$00bbggrr", "transparent"; kNoColor when it is none.
uint32_t CSSColorFromText(std::string_view text);

class TWPCSSParserAtom {
 public:
  void ParseAtom(std::string_view text);
  bool IsLength() const { return Type >= wpcssPt && Type <= wpcssCm; }
  bool IsNumber() const { return Type == wpcssInteger || Type == wpcssNumber; }
  bool IsWord() const { return Type == wpcssWord || Type == wpcssQuoted; }
  // Lengths and plain numbers (as inches) in twips, rounded; 0 for other types.
  int ToTwips(int pixelsPerInch = 96) const;
  // The whole-number value; raises "Wrong value type N" for an atom that is no number or length.
  int64_t ToInteger() const;
  uint32_t ToColor() const;
  std::string AsText() const;

  bool Deleted = false;
  TWPCSSAtomType Type = wpcssUnknown;
  double Number = 0;
  std::string Text;
};

// One declaration ("name: value"), or a comment.
class TWPCSSParserStyleElement {
 public:
  enum TKind : int { kDeclaration = 0, kComment = 1, kLineComment = 2 };

  void ParseDeclaration(std::string_view text);
  size_t AtomCount() const { return Atoms.size(); }
  const TWPCSSParserAtom& AtomAt(size_t index) const { return Atoms[index]; }
  // Twips of the length (or plain number) at index; the default otherwise.
  int LengthAt(size_t index, int defaultValue, int pixelsPerInch = 96) const;
  // The colour of the first atom (any atom for shorthands when `anyAtom`).
  uint32_t ColorOf(uint32_t defaultValue, bool anyAtom = false) const;
  std::string WordOf(std::string_view defaultValue) const;
  bool FirstWordIs(std::string_view word) const;
  bool HasWord(std::string_view word) const;
  std::string AsText() const;

  TKind Kind = kDeclaration;
  std::string Comment;
  std::string Name;
  int Code = 0;
  bool Deleted = false;
  bool Important = false;
  std::vector<TWPCSSParserAtom> Atoms;
};

// One rule, or one declaration list of a "style" attribute.
class TWPCSSParserStyle {
 public:
  // Declarations beyond this count are read over.
  static constexpr size_t kMaxDeclarations = 1000;

  // Returns the well-formed flag.
  bool ParseDeclarations(std::string_view text);
  size_t DeclarationCount() const { return Declarations.size(); }
  const TWPCSSParserStyleElement& DeclarationAt(size_t index) const { return Declarations[index]; }
  // The last declaration of this property that is not deleted; null when none.
  const TWPCSSParserStyleElement* Find(int code) const;

  std::string Selector;
  std::string Prefix, Element, Class, Id;
  bool Simple = false;
  bool IsComment = false;
  bool WellFormed = true;
  // Declarations of "span" and "font" tags: "background-color" is the character background.
  bool CharLevel = false;
  int StyleId = 0;  // the paragraph style the reader linked to the rule
  std::vector<TWPCSSParserStyleElement> Declarations;
};
using TWPCSSParserStyleWP = TWPCSSParserStyle;

class TWPCSSParser {
 public:
  // Rules beyond this count are read over.
  static constexpr size_t kMaxRules = 20000;

  // Clears the rules and reads a style sheet; the well-formed flag.
  bool ParseStyleSheet(std::string_view text);
  size_t RuleCount() const { return m_rules.size(); }
  const TWPCSSParserStyle& RuleAt(size_t index) const { return *m_rules[index]; }
  void AddRule(std::string_view selector, std::string_view declarations, bool isComment);

 private:
  std::vector<std::unique_ptr<TWPCSSParserStyle>> m_rules;
};

namespace WPCSS {
// Calls back once per rule part (a selector list gives one call per selector) and per comment; returns the
// well-formed flag. "@media" blocks give their inner rules; other at-rules are read over, "@page" is a rule.
bool ScanRules(std::string_view text,
               const std::function<void(std::string_view selector, std::string_view declarations, bool isComment)>& rule);
// Splits a selector into prefix (before ":"), element, class and id; true when it is a simple one.
bool SplitSelector(std::string_view selector, std::string& prefix, std::string& element, std::string& className,
                   std::string& id);
}  // namespace WPCSS

// Applies a declaration list to a paragraph or style. `par` (may be null) receives a page break directly;
// on a style it is stored as ParFlags bit 256. A numberLevel above 0 becomes NumberLevel.
void ApplyParagraphCSS(const TWPCSSParserStyle& declarations, TWPRTFProps& props, TWPTextStyle& style,
                       int numberLevel, TParagraph* par = nullptr, int pixelsPerInch = 96);
// Applies the character properties of a declaration list to a record (colours as table indices).
void ApplyCharCSS(const TWPCSSParserStyle& declarations, TWPRTFProps& props, CharAttrRecord& record,
                  int pixelsPerInch = 96);

// Paragraph flag set for "page-break-before: always" on a style.
constexpr int kParFlagPageBreakBefore = 256;

}  // namespace zant
