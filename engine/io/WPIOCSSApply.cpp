// Applying CSS declarations to paragraph attribute slots and to character attribute records.
#include <algorithm>

#include "WPIOCSS.h"
#include "WPParagraph.h"
#include "WPTextStyle.h"

namespace zant {

namespace {

// Lowest value in twips that BoxSides lets through: "margin: -3pt" is -60 twips and comes out as
// -36. The single-side properties go through SetLength and have no such floor.
constexpr int kMinShorthandMargin = -36;
// Exclusive upper bound in twips for BorderWidthOf: 359 is kept, 360 is passed over and the search
// goes on with the next atom.
constexpr int kMaxBorderWidth = 360;
constexpr int kDefaultFontSize = 1100;  // 1/100 pt when "font-size" gives no length
// Side bits of BorderFlags.
constexpr int kSideLeft = 1, kSideTop = 2, kSideRight = 4, kSideBottom = 8, kAllSides = 15;

// Border type of the words of a value; -1 for "inherit" (leave as it is).
int BorderTypeOf(const TWPCSSParserStyleElement& d) {
  // The first matching word decides; colour names and other words are stepped over. A value
  // without a style word, such as "1pt red", gives 0, the same type as "solid". ApplyBorder
  // therefore calls this only for properties that carry a type; otherwise a plain "border-width"
  // would reset the type.
  for (const TWPCSSParserAtom& atom : d.Atoms) {
    if (!atom.IsWord()) continue;
    const std::string& w = atom.Text;
    if (w == "none" || w == "hidden") return 1;
    if (w == "solid") return 0;
    if (w == "dotted") return 5;
    if (w == "dashed") return 6;
    if (w == "double") return 4;
    if (w == "groove" || w == "grooved" || w == "inset") return 8;
    if (w == "ridge" || w == "outset") return 12;
    if (w == "inherit") return -1;
  }
  return 0;
}

// The first length of a border value that is a usable width; -1 when none.
int BorderWidthOf(const TWPCSSParserStyleElement& d, int ppi) {
  // Words other than the three width keywords are skipped, and so are lengths out of range: in
  // "solid red 1pt" the third atom gives 20 twips.
  for (size_t i = 0; i < d.AtomCount(); ++i) {
    const TWPCSSParserAtom& atom = d.AtomAt(i);
    if (atom.IsWord()) {
      // Keyword widths are in twips: 15 is 0.75pt, 45 is 2.25pt and 75 is 3.75pt.
      if (atom.Text == "thin") return 15;
      if (atom.Text == "medium") return 45;
      if (atom.Text == "thick") return 75;
      continue;
    }
    if (!atom.IsLength() && !atom.IsNumber()) continue;
    const int twips = atom.Type == wpcssInteger ? atom.ToTwips(ppi) / 1440 * 15 : atom.ToTwips(ppi);
    if (twips >= 0 && twips < kMaxBorderWidth) return twips;
  }
  return -1;
}

// Attribute codes and flag bit of one side, so that ApplyBorder can serve the four sides with the
// same statements.
struct TBorderCodes {
  int Type, Width, Color, Side;
};
// The order left, top, right, bottom must match the results 0 to 3 of SideOf and the array of
// shorthand codes in ApplyBorder, because one index serves them all.
constexpr TBorderCodes kSides[] = {
    {WPAT_BorderTypeL, WPAT_BorderWidthL, WPAT_BorderColorL, kSideLeft},
    {WPAT_BorderTypeT, WPAT_BorderWidthT, WPAT_BorderColorT, kSideTop},
    {WPAT_BorderTypeR, WPAT_BorderWidthR, WPAT_BorderColorR, kSideRight},
    {WPAT_BorderTypeB, WPAT_BorderWidthB, WPAT_BorderColorB, kSideBottom},
};

// Index into kSides of a side property ("border-left…" 0, "…top…" 1, "…right…" 2, "…bottom…" 3).
int SideOf(int code) {
  // Relies on the numeric order of the property codes: those of a side must lie between its
  // shorthand and its width code. A code outside the four ranges gives -1.
  if (code >= wpcssBorderLeft && code <= wpcssBorderLeftWidth) return 0;
  if (code >= wpcssBorderTop && code <= wpcssBorderTopWidth) return 1;
  if (code >= wpcssBorderRight && code <= wpcssBorderRightWidth) return 2;
  if (code >= wpcssBorderBottom && code <= wpcssBorderBottomWidth) return 3;
  return -1;
}

// Two attributes describe the styles: the mask holds the bits that have been decided, the ON value
// holds their state. Switching a bit off still adds it to the mask, so "font-weight: normal" is
// kept as an explicit choice and differs from a weight that was not mentioned. Both values are
// read first so that the other bits survive.
void SetStyleBit(TWPTextStyle& style, TOneWrtStyle bit, bool on) {
  const int mask = style.GetAttr(WPAT_CharStyleMask, 0) | StyleBit(bit);
  int value = style.GetAttr(WPAT_CharStyleON, 0);
  value = on ? (value | StyleBit(bit)) : (value & ~StyleBit(bit));
  style.SetAttr(WPAT_CharStyleMask, mask);
  style.SetAttr(WPAT_CharStyleON, value);
}

// Same mask and state scheme as SetStyleBit, for a character record. An attribute the record lacks
// counts as 0, so the first style set creates both.
void SetRecordBit(CharAttrRecord& record, TOneWrtStyle bit, bool on) {
  const int mask = (record.Has(WPAT_CharStyleMask) ? record.Value(WPAT_CharStyleMask) : 0) | StyleBit(bit);
  int value = record.Has(WPAT_CharStyleON) ? record.Value(WPAT_CharStyleON) : 0;
  value = on ? (value | StyleBit(bit)) : (value & ~StyleBit(bit));
  record.Set(WPAT_CharStyleMask, mask);
  record.Set(WPAT_CharStyleON, value);
}

// The style bits of "font-style", "font-variant", "font-weight" and "text-decoration" words.
template <class TSetBit>
void ApplyStyleWords(const TWPCSSParserStyleElement& d, TSetBit setBit) {
  // The caller supplies the setter, SetStyleBit or SetRecordBit, so paragraphs and character
  // records read the words alike. Words not tested here call no setter and leave the bits as they
  // were, for example "font-style: inherit".
  switch (d.Code) {
    case wpcssFontStyle:
      if (d.FirstWordIs("normal")) setBit(afsItalic, false);
      if (d.FirstWordIs("italic") || d.FirstWordIs("oblique")) setBit(afsItalic, true);
      break;
    case wpcssFontVariant:
      if (d.FirstWordIs("normal")) setBit(afsSmallCaps, false);
      if (d.FirstWordIs("small-caps")) setBit(afsSmallCaps, true);
      break;
    case wpcssFontWeight: {
      const TWPCSSParserAtom& atom = d.AtomAt(0);
      // Numeric weights split at 600: 500 switches bold off, 600 and 700 switch it on. "bolder"
      // counts as plain bold, without regard to the weight around it.
      if (d.FirstWordIs("normal") || (atom.IsNumber() && atom.Number < 600)) setBit(afsBold, false);
      if (d.FirstWordIs("bold") || d.FirstWordIs("bolder") || (atom.IsNumber() && atom.Number >= 600)) setBit(afsBold, true);
      break;
    }
    default:  // text-decoration
      // "none" is handled before the line words, so "none underline" ends with underline on. A
      // lone "underline" leaves strike-out unchanged.
      if (d.HasWord("none")) {
        setBit(afsUnderline, false);
        setBit(afsStrikeOut, false);
      }
      if (d.HasWord("underline")) setBit(afsUnderline, true);
      if (d.HasWord("line-through")) setBit(afsStrikeOut, true);
      break;
  }
}

// The font name of a "font-family" value: the first quoted name, else the first word.
std::string FamilyName(const TWPCSSParserStyleElement& d) {
  // The whole value is searched for a quoted name first, so it wins even when unquoted words stand
  // before it.
  for (const TWPCSSParserAtom& atom : d.Atoms) {
    if (atom.Type == wpcssQuoted) return atom.Text;
  }
  std::string name;
  // Joins consecutive words with spaces, so that an unquoted Times New Roman becomes one name
  // again, and stops at the first atom of another type. The result is empty when the value starts
  // with such an atom; the callers then set no font.
  for (const TWPCSSParserAtom& atom : d.Atoms) {
    if (atom.Type != wpcssWord) break;
    // Unquoted names of several words come as several atoms.
    if (!name.empty()) name += ' ';
    name += atom.Text;
    if (&atom != &d.Atoms.back()) {
      // A comma ends the name; the parser keeps no separators, so stop at a generic family.
    }
  }
  // If the text of a word itself holds a comma, the name ends there: "Arial,Verdana" is cut to
  // "Arial".
  const size_t comma = name.find(',');
  if (comma != std::string::npos) name.resize(comma);
  return name;
}

// Font size (1/100 pt) of a length or keyword; -1 when the value gives none.
int FontSizeOf(const TWPCSSParserStyleElement& d, int ppi) {
  // The callers test for size > 0, so -1 leaves the stored size alone.
  if (d.AtomCount() == 0) return -1;
  const TWPCSSParserAtom& atom = d.AtomAt(0);
  // Twips become hundredths of a point by a factor of 5: 12pt is 240 twips and gives 1200. The
  // clamp keeps the result from 1pt to 1000pt, so a zero or negative length becomes 100.
  if (atom.IsLength() || atom.IsNumber()) return std::clamp(atom.ToTwips(ppi) * 100 / 20, 100, 100000);
  struct TKeyword {
    const char* Word;
    int Size;
  };
  static constexpr TKeyword kKeywords[] = {{"xx-small", 700},  {"x-small", 750},  {"small", 1000}, {"medium", 1200},
                                           {"large", 1350},    {"x-large", 1800}, {"xx-large", 2400}};
  for (const TKeyword& k : kKeywords) {
    if (d.FirstWordIs(k.Word)) return k.Size;
  }
  // Reached by a word outside the table, such as "smaller", which gets 11pt.
  return kDefaultFontSize;
}

// The four sides of a "margin" or "padding" shorthand: top, right, bottom, left (-1 for "leave").
std::array<int, 4> BoxSides(const TWPCSSParserStyleElement& d, int ppi, bool& any) {
  std::array<int, 4> v{};
  std::array<bool, 4> set{};
  // Fails without touching out when the index is past the end or the atom is not a length or
  // number, as with "auto".
  auto length = [&](size_t i, int& out) {
    if (i >= d.AtomCount()) return false;
    const TWPCSSParserAtom& atom = d.AtomAt(i);
    if (!atom.IsLength() && !atom.IsNumber()) return false;
    out = std::max(atom.ToTwips(ppi), kMinShorthandMargin);
    return true;
  };
  const size_t n = d.AtomCount();
  // Which atom gives top, right, bottom, left.
  std::array<size_t, 4> source{0, 0, 0, 0};
  // The usual CSS box rule: two values mean vertical and horizontal, three mean top, horizontal
  // and bottom, and a single value serves the four sides. "margin: 10pt 20pt" takes atoms 0, 1, 0,
  // 1 and gives 200, 400, 200, 400 twips.
  if (n == 2) source = {0, 1, 0, 1};
  if (n == 3) source = {0, 1, 2, 1};
  if (n >= 4) source = {0, 1, 2, 3};
  any = false;
  for (size_t side = 0; side < 4; ++side) {
    set[side] = n > 0 && length(source[side], v[side]);
    // INT32_MIN marks a side to leave alone, because -1 is a possible margin. "margin: 0 auto"
    // thus sets top and bottom to 0 and keeps the left and right values.
    if (!set[side]) v[side] = INT32_MIN;
    any = any || set[side];
  }
  return v;
}

void SetLength(TWPTextStyle& style, int code, const TWPCSSParserStyleElement& d, int ppi) {
  // INT32_MIN as the default tells a missing length from a real one, since negative lengths are
  // valid, for example a "text-indent" of a hanging first line. Without a length the attribute
  // keeps its former value.
  const int twips = d.LengthAt(0, INT32_MIN, ppi);
  if (twips != INT32_MIN) style.SetAttr(code, twips);
}

// Writes type, width and colour straight into the style but collects the visible sides in sides,
// which the caller stores after its loop. "border: 1pt solid" gives 15; a following "border-left:
// none" clears bit 1 and leaves 14, so the order of declarations matters.
void ApplyBorder(const TWPCSSParserStyleElement& d, TWPRTFProps& props, TWPTextStyle& style, int ppi, int& sides) {
  (void)props;
  const int code = d.Code;
  const int side = SideOf(code);
  const bool whole = code == wpcssBorder || code == wpcssBorderStyle || code == wpcssBorderWidth ||
                     code == wpcssBorderColor;
  // The test side >= 0 must come before the lookup, because the -1 of SideOf would index outside
  // the array.
  const bool shorthand = code == wpcssBorder || (side >= 0 && code == std::array<int, 4>{
      wpcssBorderLeft, wpcssBorderTop, wpcssBorderRight, wpcssBorderBottom}[static_cast<size_t>(side)]);
  // The longhands of a side are told apart by the property name, for example "border-left-style"
  // by "style". Parts that a property does not carry stay at -1 or kNoColor below and are not
  // written.
  const bool typePart = shorthand || code == wpcssBorderStyle || (side >= 0 && !shorthand && d.Name.find("style") != std::string::npos);
  const bool widthPart = shorthand || code == wpcssBorderWidth || (side >= 0 && !shorthand && d.Name.find("width") != std::string::npos);
  const bool colorPart = shorthand || code == wpcssBorderColor || (side >= 0 && !shorthand && d.Name.find("color") != std::string::npos);
  const int type = typePart ? BorderTypeOf(d) : -1;
  const int width = widthPart ? BorderWidthOf(d, ppi) : -1;
  const uint32_t color = colorPart ? d.ColorOf(kNoColor, shorthand) : kNoColor;
  if (whole) {
    if (type >= 0) style.SetAttr(WPAT_BorderType, type);
    if (width >= 0) style.SetAttr(WPAT_BorderWidth, width);
    if (color != kNoColor) style.SetColorAttr(WPAT_BorderColor, color);
    // "none" switches the sides off.
    if (type == 1) {
      // The caller writes sides back after its loop, so it must be zeroed here as well; deleting
      // the attribute alone would be undone there.
      sides = 0;
      style.DeleteAttr(WPAT_BorderFlags);
    } else if (typePart || widthPart) {
      // A type or width for the whole box shows the four sides. "border-color" alone changes the
      // colour and switches no side on.
      sides |= kAllSides;
    }
    return;
  }
  const TBorderCodes& c = kSides[static_cast<size_t>(side)];
  if (type >= 0) style.SetAttr(c.Type, type);
  if (width >= 0) style.SetAttr(c.Width, width);
  if (color != kNoColor) style.SetColorAttr(c.Color, color);
  // For a single side, zero width hides it just as "none" does, though the 0 is still stored as
  // its width. With "border-left-color" neither branch applies and the bits stay.
  if (type == 1 || width == 0) {
    sides &= ~c.Side;
  } else if (typePart || widthPart) {
    sides |= c.Side;
  }
}

void AddTabs(const TWPCSSParserStyleElement& d, TWPTextStyle& style, TTabKind kind, int ppi) {
  // Looks at no more than the first 64 atoms, which bounds the tab stops one declaration can add.
  for (size_t i = 0; i < d.AtomCount() && i < 64; ++i) {
    // The default of -1 drops words and negative positions with one test; position 0 is accepted.
    const int position = d.LengthAt(i, -1, ppi);
    if (position >= 0) style.AddTab(position, kind);
  }
}

int ListModeOf(const TWPCSSParserStyleElement& d) {
  struct TKeyword {
    const char* Word;
    int Mode;
  };
  static constexpr TKeyword kModes[] = {{"none", 0},        {"circle", 19},      {"disc", 24},
                                        {"square", 15},     {"upper-roman", 2},  {"lower-roman", 3},
                                        {"upper-alpha", 4}, {"lower-alpha", 5},  {"upper-latin", 4},
                                        {"lower-latin", 5}, {"decimal", 1},      {"decimal-leading-zero", 23}};
  // The order of the table decides, not the order of the words: "square none" gives 0 because
  // "none" is tested first. HasWord is used because "list-style" may also carry words such as
  // "inside". A result of -1 leaves the numbering mode as it is.
  for (const TKeyword& k : kModes) {
    if (d.HasWord(k.Word)) return k.Mode;
  }
  return -1;
}

}  // namespace

// Takes the declarations in order, so a later one overwrites an earlier one for the same
// attribute, and attributes not mentioned keep what style already holds. par may be null; it
// matters only for page breaks.
void ApplyParagraphCSS(const TWPCSSParserStyle& list, TWPRTFProps& props, TWPTextStyle& style, int numberLevel,
                       TParagraph* par, int ppi) {
  // Starts from the stored flags so that "border-left" adds a side to those already visible
  // instead of replacing them.
  int sides = style.GetAttr(WPAT_BorderFlags, 0);
  bool bordersTouched = false;
  for (const TWPCSSParserStyleElement& d : list.Declarations) {
    // Skipping declarations without atoms is what allows the cases below to use AtomAt(0) without
    // a check of their own.
    if (d.Kind != TWPCSSParserStyleElement::kDeclaration || d.Deleted || d.Code == 0 || d.Atoms.empty()) continue;
    switch (d.Code) {
      case wpcssFont:
        // Atoms are taken by kind, whatever their position: in "bold 12pt 'Arial'" 12pt is 240
        // twips and gives size 1200. Only a quoted font name is accepted here, and bold and italic
        // are switched on but not off.
        for (const TWPCSSParserAtom& atom : d.Atoms) {
          if (atom.IsLength()) style.SetAttr(WPAT_CharFontSize, std::clamp(atom.ToTwips(ppi) * 5, 100, 100000));
          if (atom.Type == wpcssQuoted) style.SetAttr(WPAT_CharFont, props.FindOrAddFont(atom.Text));
          if (atom.Type == wpcssWord && (atom.Text == "bold" || atom.Text == "bolder")) SetStyleBit(style, afsBold, true);
          if (atom.Type == wpcssWord && atom.Text == "italic") SetStyleBit(style, afsItalic, true);
        }
        break;
      case wpcssFontFamily: {
        std::string name = FamilyName(d);
        // A leading '@' marks the vertical variant of a font on Windows; the plain name is stored.
        // If nothing else remains, the test below sets no font.
        if (!name.empty() && name[0] == '@') name.erase(0, 1);
        if (SameTextIgnoreCase(name, "ms sans serif")) name = "Arial";
        if (!name.empty()) style.SetAttr(WPAT_CharFont, props.FindOrAddFont(name));
        break;
      }
      case wpcssFontSize: {
        const int size = FontSizeOf(d, ppi);
        if (size > 0) style.SetAttr(WPAT_CharFontSize, size);
        break;
      }
      case wpcssFontStyle:
      case wpcssFontVariant:
      case wpcssFontWeight:
      case wpcssTextDecoration:
      case wpcssTextDecorationLine:
        ApplyStyleWords(d, [&style](TOneWrtStyle bit, bool on) { SetStyleBit(style, bit, on); });
        break;
      case wpcssLineHeight: {
        const TWPCSSParserAtom& atom = d.AtomAt(0);
        if (atom.Type == wpcssPercent) {
          // WPAT_LineHeight is a percentage and WPAT_SpaceBetween a length in twips. Each branch
          // deletes the other attribute, because HTMLStyleCSS looks at the length first and a
          // leftover one would hide a newer percentage.
          style.SetAttr(WPAT_LineHeight, static_cast<int>(std::clamp(atom.Number, 1.0, 1000.0)));
          style.DeleteAttr(WPAT_SpaceBetween);
        } else if (atom.IsLength()) {
          style.SetAttr(WPAT_SpaceBetween, atom.ToTwips(ppi));
          style.DeleteAttr(WPAT_LineHeight);
        } else if (atom.Type == wpcssNumber || atom.Type == wpcssInteger) {
          // A plain factor of the font size.
          style.SetAttr(WPAT_LineHeight, static_cast<int>(std::clamp(atom.Number * 100, 1.0, 1000.0)));
          style.DeleteAttr(WPAT_SpaceBetween);
        }
        break;
      }
      case wpcssTextAlign:
        // The codes 0 to 3 are also the index into the alignment names in HTMLStyleCSS. "start"
        // and "end" map to left and right regardless of text direction.
        if (d.FirstWordIs("left") || d.FirstWordIs("start")) style.SetAttr(WPAT_Alignment, 0);
        if (d.FirstWordIs("center")) style.SetAttr(WPAT_Alignment, 1);
        if (d.FirstWordIs("right") || d.FirstWordIs("end")) style.SetAttr(WPAT_Alignment, 2);
        if (d.FirstWordIs("justify")) style.SetAttr(WPAT_Alignment, 3);
        break;
      case wpcssTextIndent: SetLength(style, WPAT_IndentFirst, d, ppi); break;
      case wpcssVerticalAlign:
        // Other words, such as "super" and "sub", change nothing here; ApplyCharCSS turns those
        // into character styles.
        if (d.FirstWordIs("top")) style.SetAttr(WPAT_VertAlignment, 0);
        if (d.FirstWordIs("middle")) style.SetAttr(WPAT_VertAlignment, 1);
        if (d.FirstWordIs("bottom")) style.SetAttr(WPAT_VertAlignment, 2);
        break;
      case wpcssBackgroundColor:
      case wpcssBackgroundShorthand: {
        const uint32_t color = d.ColorOf(kNoColor, d.Code == wpcssBackgroundShorthand);
        if (color == kNoColor) break;
        // A character-level list colours the text background, any other list the paragraph
        // background. Shading 100 means full strength: Mix in the HTML writer then returns the
        // colour unchanged.
        if (list.CharLevel) {
          style.SetColorAttr(WPAT_CharBGColor, color);
        } else {
          style.SetColorAttr(WPAT_BGColor, color);
          style.SetAttr(WPAT_ShadingValue, 100);
        }
        break;
      }
      case wpcssColor: {
        const uint32_t color = d.ColorOf(kNoColor);
        if (color != kNoColor) style.SetColorAttr(WPAT_CharColor, color);
        break;
      }
      case wpcssMargin:
      case wpcssPadding: {
        bool any = false;
        const std::array<int, 4> v = BoxSides(d, ppi, any);
        const bool margin = d.Code == wpcssMargin;
        // Must keep the order top, right, bottom, left of BoxSides. Vertical margins become
        // spacing and horizontal ones indents, while padding has attributes of its own.
        const int codes[4] = {margin ? WPAT_SpaceBefore : WPAT_PaddingTop, margin ? WPAT_IndentRight : WPAT_PaddingRight,
                              margin ? WPAT_SpaceAfter : WPAT_PaddingBottom, margin ? WPAT_IndentLeft : WPAT_PaddingLeft};
        for (size_t side = 0; side < 4; ++side) {
          if (v[side] != INT32_MIN) style.SetAttr(codes[side], v[side]);
        }
        break;
      }
      case wpcssMarginTop: SetLength(style, WPAT_SpaceBefore, d, ppi); break;
      case wpcssMarginBottom: SetLength(style, WPAT_SpaceAfter, d, ppi); break;
      case wpcssMarginLeft: SetLength(style, WPAT_IndentLeft, d, ppi); break;
      case wpcssMarginRight: SetLength(style, WPAT_IndentRight, d, ppi); break;
      case wpcssPaddingTop: SetLength(style, WPAT_PaddingTop, d, ppi); break;
      case wpcssPaddingBottom: SetLength(style, WPAT_PaddingBottom, d, ppi); break;
      case wpcssPaddingLeft: SetLength(style, WPAT_PaddingLeft, d, ppi); break;
      case wpcssPaddingRight: SetLength(style, WPAT_PaddingRight, d, ppi); break;
      case wpcssListStyle:
      case wpcssListStyleType: {
        const int mode = ListModeOf(d);
        if (mode >= 0) style.SetAttr(WPAT_NumberMode, mode);
        break;
      }
      case wpcssWidth: {
        const TWPCSSParserAtom& atom = d.AtomAt(0);
        if (atom.Type == wpcssPercent) {
          // Stored in hundredths of a percent: 50% becomes 5000, and values above 100% are held at
          // 10000.
          style.SetAttr(WPAT_COLWIDTH_PC, static_cast<int>(std::clamp(atom.Number, 0.0, 100.0) * 100));
        } else if (atom.IsLength() || atom.IsNumber()) {
          style.SetAttr(WPAT_COLWIDTH, std::clamp(atom.ToTwips(ppi), 0, 1000000));
        }
        break;
      }
      case wpcssTabstop:
      case wpcssTabstopLeft: AddTabs(d, style, tkLeft, ppi); break;
      case wpcssTabstopRight: AddTabs(d, style, tkRight, ppi); break;
      case wpcssTabstopCenter: AddTabs(d, style, tkCenter, ppi); break;
      case wpcssTabstopDecimal: AddTabs(d, style, tkDecimal, ppi); break;
      case wpcssPageBreakBefore:
        if (d.HasWord("always") || d.HasWord("page")) {
          // With a paragraph at hand the break is set on it directly. Without one it is kept in
          // the style's flags, joined by OR so that the other flags stay.
          if (par != nullptr) {
            par->Include(psNewPage);
          } else {
            style.SetAttr(WPAT_ParFlags, style.GetAttr(WPAT_ParFlags, 0) | kParFlagPageBreakBefore);
          }
        }
        break;
      case wpcssMsoStyleNext:
        if (d.AtomCount() == 1 && d.AtomAt(0).IsWord()) style.SetNextStyleName(d.AtomAt(0).Text);
        break;
      case wpcssMsoStyleParent:
        if (d.AtomCount() == 1 && d.AtomAt(0).IsWord()) style.SetParStyleByName(d.AtomAt(0).Text);
        break;
      default:
        if ((d.Code >= wpcssBorder && d.Code <= wpcssBorderWidth && d.Code != 50)) {
          ApplyBorder(d, props, style, ppi, sides);
          bordersTouched = true;
        }
        break;
    }
  }
  // Flags are written only if a border property was seen. No visible side removes the attribute
  // instead of storing 0; readers here take a missing attribute as 0.
  if (bordersTouched) {
    if (sides != 0) {
      style.SetAttr(WPAT_BorderFlags, sides);
    } else {
      style.DeleteAttr(WPAT_BorderFlags);
    }
  }
  // Runs after the loop; a level of 0 or below leaves the stored level untouched.
  if (numberLevel > 0) style.SetAttr(WPAT_NumberLevel, numberLevel);
}

// Character counterpart of ApplyParagraphCSS. Fonts and colours are stored as indexes that props
// hands out, so the record has meaning only together with the same props.
void ApplyCharCSS(const TWPCSSParserStyle& list, TWPRTFProps& props, CharAttrRecord& record, int ppi) {
  for (const TWPCSSParserStyleElement& d : list.Declarations) {
    if (d.Kind != TWPCSSParserStyleElement::kDeclaration || d.Deleted || d.Code == 0 || d.Atoms.empty()) continue;
    switch (d.Code) {
      case wpcssFont:
        for (const TWPCSSParserAtom& atom : d.Atoms) {
          // Same conversion as for paragraphs, but character sizes are capped at 60000, or 600pt;
          // the "font-size" case applies this cap with std::min.
          if (atom.IsLength()) record.Set(WPAT_CharFontSize, std::clamp(atom.ToTwips(ppi) * 5, 100, 60000));
          if (atom.Type == wpcssQuoted) record.Set(WPAT_CharFont, props.FindOrAddFont(atom.Text));
        }
        break;
      case wpcssFontFamily: {
        const std::string name = FamilyName(d);
        if (!name.empty()) record.Set(WPAT_CharFont, props.FindOrAddFont(name));
        break;
      }
      case wpcssFontSize: {
        const int size = FontSizeOf(d, ppi);
        if (size > 0) record.Set(WPAT_CharFontSize, std::min(size, 60000));
        break;
      }
      case wpcssFontStyle:
      case wpcssFontVariant:
      case wpcssFontWeight:
      case wpcssTextDecoration:
      case wpcssTextDecorationLine:
        ApplyStyleWords(d, [&record](TOneWrtStyle bit, bool on) { SetRecordBit(record, bit, on); });
        break;
      case wpcssTextTransform:
        // "none" must clear both bits, since either of them may have been set before.
        if (d.FirstWordIs("none")) {
          SetRecordBit(record, afsUppercaseStyle, false);
          SetRecordBit(record, afsLowercaseStyle, false);
        }
        if (d.FirstWordIs("uppercase")) SetRecordBit(record, afsUppercaseStyle, true);
        if (d.FirstWordIs("lowercase")) SetRecordBit(record, afsLowercaseStyle, true);
        break;
      case wpcssVerticalAlign:
        if (d.FirstWordIs("super")) SetRecordBit(record, afsSuper, true);
        if (d.FirstWordIs("sub")) SetRecordBit(record, afsSub, true);
        break;
      case wpcssBackgroundColor:
      case wpcssBackgroundShorthand:
        // Without CharLevel the background belongs to the paragraph, where ApplyParagraphCSS
        // stores it, so it is passed over here.
        if (list.CharLevel) {
          const uint32_t color = d.ColorOf(kNoColor, d.Code == wpcssBackgroundShorthand);
          if (color != kNoColor) record.Set(WPAT_CharBGColor, props.FindOrAddColor(color));
        }
        break;
      case wpcssColor: {
        const uint32_t color = d.ColorOf(kNoColor);
        // A value that yields no colour is stored as 0, which is black.
        record.Set(WPAT_CharColor, props.FindOrAddColor(color == kNoColor ? 0 : color));
        break;
      }
      default: break;
    }
  }
}

}  // namespace zant
