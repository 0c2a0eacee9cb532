// CSS: the rule scanner, declarations and atoms, colours and lengths, and their application.
#include "WPIOCSS.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "WPParagraph.h"
#include "WPTextStyle.h"

namespace zant {

namespace {

// Turns CSS text into typed data in layers: a sheet is scanned into selectors and blocks, a block
// is split into declarations, and a declaration's value is split into atoms holding a number with
// its unit, or text. TWPCSSParser drives this through ScanRules, whose callback hands AddRule
// views of the sheet that it copies into a rule. Malformed input mostly clears a well-formed flag
// or gives an unknown atom, and reading goes on. A property's code is its position in the list
// below plus one, so the list must keep step with TWPCSSProperty: an entry inserted in the middle
// shifts the codes after it.
constexpr std::array<std::string_view, kCSSPropertyCount> kPropertyNames = {
    "direction", "font", "font-family", "font-size", "font-style", "font-variant", "font-weight", "ime-mode",
    "layout-grid", "layout-grid-char", "layout-grid-line", "layout-grid-mode", "layout-grid-type", "letter-spacing",
    "line-break", "line-height", "min-height", "ruby-align", "ruby-overhang", "ruby-position", "text-align",
    "text-autospace", "text-decoration", "text-indent", "text-justify", "text-kashida-space", "text-overflow",
    "text-transform", "text-underline-position", "unicode-bidi", "vertical-align", "white-space", "word-break",
    "word-spacing", "word-wrap", "writing-mode", "background-attachment", "background-color", "background-image",
    "background-position", "background-position-x", "background-position-y", "background-repeat", "color",
    "border", "border-bottom", "border-bottom-color", "border-bottom-style", "border-bottom-width",
    "border-collapse", "border-color", "border-left", "border-left-color", "border-left-style", "border-left-width",
    "border-right", "border-right-color", "border-right-style", "border-right-width", "border-style", "border-top",
    "border-top-color", "border-top-style", "border-top-width", "border-width", "clear", "float", "layout-flow",
    "margin", "margin-bottom", "margin-left", "margin-right", "margin-top", "padding", "padding-bottom",
    "padding-left", "padding-right", "padding-top", "scrollbar-3dlight-color", "scrollbar-arrow-color",
    "scrollbar-base-color", "scrollbar-darkshadow-color", "scrollbar-face-color", "scrollbar-highlight-color",
    "scrollbar-shadow-color", "table-layout", "zoom", "list-style", "list-style-image", "list-style-position",
    "list-style-type", "clip", "height", "left", "overflow", "overflow-x", "overflow-y", "position", "right", "top",
    "visibility", "width", "z-index", "pageBreakAfter", "pageBreakBefore", "tabstop", "tabstop-left",
    "tabstop-right", "tabstop-center", "tabstop-decimal", "page-break-before", "page-rotate", "mso-style-next",
    "mso-style-parent", "background", "display", "text-decoration-line"};

// Rgb has red in the high byte, the reverse of the colour values this code returns, so an entry
// has to pass through FromRgb before use.
struct TNamedColor {
  std::string_view Name;
  uint32_t Rgb;  // 0xRRGGBB
};
// The sixteen HTML colour names first, then further names real pages use.
constexpr TNamedColor kColorNames[] = {
    {"aqua", 0x00FFFF},   {"navy", 0x000080},   {"black", 0x000000},   {"blue", 0x0000FF},
    {"olive", 0x808000},  {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"red", 0xFF0000},
    {"gray", 0x808080},   {"silver", 0xC0C0C0}, {"green", 0x008000},   {"teal", 0x008080},
    {"lime", 0x00FF00},   {"white", 0xFFFFFF},  {"maroon", 0x800000},  {"yellow", 0xFFFF00},
    {"grey", 0x808080},   {"orange", 0xFFA500}, {"magenta", 0xFF00FF}, {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B}, {"darkred", 0x8B0000}, {"darkgreen", 0x006400}, {"lightgrey", 0xD3D3D3},
    {"lightgray", 0xD3D3D3}, {"darkgray", 0xA9A9A9}, {"darkgrey", 0xA9A9A9}, {"pink", 0xFFC0CB},
    {"brown", 0xA52A2A}, {"gold", 0xFFD700}, {"violet", 0xEE82EE}, {"indigo", 0x4B0082}};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Compares byte by byte. The casts to unsigned char are needed because std::tolower is undefined
// for negative values, which bytes above 127 would give where char is signed.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameNoCase(s.substr(0, prefix.size()), prefix);
}

// Gives -1 for a character that is no hexadecimal digit, so callers must test the sign before
// using the value.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the whole run or fails; on failure value holds a partial result. Eight digits fill the 32
// bits, so callers check the length first. An empty run succeeds with 0.
bool HexRun(std::string_view s, uint32_t& value) {
  value = 0;
  for (char c : s) {
    const int h = Hex(c);
    if (h < 0) return false;
    value = value * 16 + static_cast<uint32_t>(h);
  }
  return true;
}

// Packs red into the low byte and blue into the third. The masks let callers pass shifted values
// with higher bits still set: 0xFFA500 given as value >> 16, value >> 8 and value becomes
// 0x00A5FF.
uint32_t FromRgb(uint32_t r, uint32_t g, uint32_t b) { return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16); }

// "rgb(r, g, b)" (also "rgba" and percentages) as "#rrggbb".
bool ParseRgbFunction(std::string_view text, uint32_t& color) {
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return false;
  std::array<double, 3> parts{};
  size_t count = 0;
  size_t i = open + 1;
  // Stops after three parts, so the alpha of "rgba" is never read.
  while (i < text.size() && count < 3) {
    while (i < text.size() && (IsSpace(text[i]) || text[i] == ',')) ++i;
    double value = 0;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // The cap keeps a very long digit run finite; the part is clamped to 255 further down in any
      // case.
      value = std::min(value * 10 + (text[i++] - '0'), 1e6);
      digits = true;
    }
    // Decimals are skipped, not rounded: "12.9" counts as 12.
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
    // A sign, a letter or an early ")" leaves no digits and rejects the whole colour. "rgb(1,2)"
    // fails here on its third part.
    if (!digits) return false;
    if (i < text.size() && text[i] == '%') {
      // A percentage is scaled to 0..255; 50% gives 127.5, which the later cast cuts to 127.
      value = value * 255 / 100;
      ++i;
    }
    parts[count++] = std::clamp(value, 0.0, 255.0);
  }
  // Reached when the text ends before the third part, as in "rgb(1,2".
  if (count < 3) return false;
  color = FromRgb(static_cast<uint32_t>(parts[0]), static_cast<uint32_t>(parts[1]), static_cast<uint32_t>(parts[2]));
  return true;
}

}  // namespace

int CSSPropertyCode(std::string_view name) {
  name = Trim(name);
  // The first pass tries the name as given, the second with its first dot replaced:
  // "page.break-before" is found as "page-break-before".
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < kPropertyNames.size(); ++i) {
      if (SameNoCase(kPropertyNames[i], name)) return static_cast<int>(i) + 1;
    }
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos || pass == 1) break;
    // The string must outlive this block because name views it during the second pass. Being per
    // thread, it needs no lock.
    static thread_local std::string dashed;
    dashed.assign(name);
    dashed[dot] = '-';
    name = dashed;
  }
  return 0;
}

// The inverse of CSSPropertyCode; a code outside the list, 0 included, gives an empty view.
std::string_view CSSPropertyName(int code) {
  return code >= 1 && code <= kCSSPropertyCount ? kPropertyNames[static_cast<size_t>(code - 1)] : std::string_view();
}

// The forms are told apart by first character and length, then by prefix, then by name. Bare
// hexadecimal digits come last, so a colour name takes precedence over them.
uint32_t CSSColorFromText(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return kNoColor;
  uint32_t value = 0;
  if (text[0] == '#' && (text.size() == 7 || text.size() == 4)) {
    if (!HexRun(text.substr(1), value)) return kNoColor;
    if (text.size() == 4) {
      const uint32_t r = (value >> 8) & 15, g = (value >> 4) & 15, b = value & 15;
      // Multiplying by 17 doubles a hexadecimal digit: 0xA becomes 0xAA, so "#fa0" equals
      // "#ffaa00".
      return FromRgb(r * 17, g * 17, b * 17);
    }
    return FromRgb(value >> 16, value >> 8, value);
  }
  if ((text[0] == '#' || text[0] == '$') && text.size() == 9) {
    // Platform byte order: 00, blue, green, red.
    if (!HexRun(text.substr(1), value)) return kNoColor;
    // These digits already have the byte order of the result, so only the top byte is dropped and
    // FromRgb must not be applied.
    return value & 0xFFFFFF;
  }
  if (StartsNoCase(text, "rgb")) {
    return ParseRgbFunction(text, value) ? value : kNoColor;
  }
  // "transparent" has no entry, so it falls through to kNoColor like an unknown name.
  for (const TNamedColor& named : kColorNames) {
    if (SameNoCase(named.Name, text)) return FromRgb(named.Rgb >> 16, named.Rgb >> 8, named.Rgb);
  }
  // Six hexadecimal digits without "#", as old pages write them.
  if (text.size() == 6 && HexRun(text, value)) return FromRgb(value >> 16, value >> 8, value);
  return kNoColor;
}

// ---- Atoms ----

void TWPCSSParserAtom::ParseAtom(std::string_view text) {
  *this = TWPCSSParserAtom();
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  if (text.empty()) return;
  const char first = text[0];
  if (first == '"' || first == '\'') {
    // Searches for the same kind of quote that opened the text, so an apostrophe inside double
    // quotes is kept. Without a closing quote the rest is taken.
    const size_t close = text.find(first, 1);
    Type = wpcssQuoted;
    Text.assign(close == std::string_view::npos ? text.substr(1) : text.substr(1, close - 1));
    return;
  }
  if (StartsNoCase(text, "url(")) {
    std::string_view inner = text.substr(4);
    // The last ")" ends the address, so parentheses within it survive.
    const size_t close = inner.rfind(')');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    inner = Trim(inner);
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') && inner.back() == inner.front())
      inner = inner.substr(1, inner.size() - 2);
    Type = wpcssUrl;
    Text.assign(inner);
    return;
  }
  // A readable colour function is rewritten as "#rrggbb", so it behaves as an ordinary word from
  // here on. "rgb(255,0,128)" gives the value 0x8000FF and, taken from the low byte up, the text
  // "#ff0080". An unreadable one keeps its text, and ToColor then yields kNoColor.
  if (StartsNoCase(text, "rgb")) {
    uint32_t color = 0;
    Type = wpcssWord;
    if (ParseRgbFunction(text, color)) {
      static constexpr char kDigits[] = "0123456789abcdef";
      Text = "#";
      for (uint32_t part : {color & 255, (color >> 8) & 255, (color >> 16) & 255}) {
        Text += kDigits[part >> 4];
        Text += kDigits[part & 15];
      }
    } else {
      Text.assign(text);
    }
    return;
  }
  if (std::isalpha(static_cast<unsigned char>(first)) || first == '#') {
    Type = wpcssWord;
    Text.assign(Trim(text));
    return;
  }
  // A number: "." or "," as decimal separator, each "-" toggles the sign.
  double value = 0;
  // Zero means the digits still belong to the whole part; after the separator it is the weight of
  // the next decimal. For "1.25", 2 is added times 0.1 and 5 times 0.01.
  double scale = 0;
  bool negative = false;
  bool separator = false;
  bool digits = false;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        // The cap stops a long digit run from growing without bound.
        value = std::min(value * 10 + (c - '0'), 1e12);
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
      scale = 0.1;
    } else if (c == '-') {
      negative = !negative;
    } else if (c == '+') {
    } else {
      // The first other character starts the unit. A second separator also ends up here, so
      // "1.2.3" has the unit ".3" and becomes unknown.
      break;
    }
  }
  Number = negative ? -value : value;
  const std::string_view unit = Trim(text.substr(i));
  if (!digits) {
    Type = wpcssUnknown;
  } else if (unit.empty()) {
    // The separator decides the type, not the value: "2.0" is wpcssNumber while "2" is
    // wpcssInteger.
    Type = separator ? wpcssNumber : wpcssInteger;
  } else if (unit == "%") {
    Type = wpcssPercent;
  } else if (SameNoCase(unit, "in")) {
    Type = wpcssIn;
  } else if (SameNoCase(unit, "pt")) {
    Type = wpcssPt;
  } else if (SameNoCase(unit, "px")) {
    Type = wpcssPx;
  } else if (SameNoCase(unit, "mm")) {
    Type = wpcssMm;
  } else if (SameNoCase(unit, "cm")) {
    Type = wpcssCm;
  } else if (SameNoCase(unit, "pc")) {
    // Picas: twelve points.
    Type = wpcssPt;
    Number *= 12;
  } else if (SameNoCase(unit, "em") || SameNoCase(unit, "rem")) {
    // Relative to an 12-point font, the common default.
    Type = wpcssPt;
    // The relation to the font size is lost here: "1.5em" is stored as 18 points, and AsText gives
    // it back as "18pt".
    Number *= 12;
  } else {
    Type = wpcssUnknown;
  }
}

// A twip is 1/1440 inch or 1/20 point. At 96 pixels per inch, 10px gives 150 and 12pt gives 240.
int TWPCSSParserAtom::ToTwips(int pixelsPerInch) const {
  double twips = 0;
  switch (Type) {
    case wpcssPt: twips = Number * 20; break;
    // The lower bound of 1 avoids a division by zero.
    case wpcssPx: twips = Number * 1440 / std::max(pixelsPerInch, 1); break;
    case wpcssIn: twips = Number * 1440; break;
    case wpcssMm: twips = Number * 1440 / 25.4; break;
    case wpcssCm: twips = Number * 1440 / 2.54; break;
    case wpcssInteger:
    case wpcssNumber: twips = Number * 1440; break;
    // Percentages also give 0 here; callers that need a fallback for them use LengthAt.
    default: return 0;
  }
  // Clamping comes before rounding so that the result fits an int.
  return static_cast<int>(std::lround(std::clamp(twips, -1e9, 1e9)));
}

// The unit is not converted: "12pt" and "12px" both give 12. Halves round away from zero.
int64_t TWPCSSParserAtom::ToInteger() const {
  if (!IsNumber() && !IsLength() && Type != wpcssPercent) {
    throw EWPEngineError("Wrong value type " + std::to_string(static_cast<int>(Type)));
  }
  return static_cast<int64_t>(std::llround(std::clamp(Number, -1e15, 1e15)));
}

uint32_t TWPCSSParserAtom::ToColor() const {
  // A plain number is taken as an already packed colour with red in the low byte, limited to 24
  // bits; a negative one becomes 0.
  if (Type == wpcssInteger || Type == wpcssNumber) return static_cast<uint32_t>(std::clamp(Number, 0.0, 16777215.0));
  if (!IsWord()) return kNoColor;
  return CSSColorFromText(Text);
}

// Writes the stored form, not the source text: picas come out as points and an unknown atom as an
// empty string.
std::string TWPCSSParserAtom::AsText() const {
  auto number = [this]() {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", Number);
    return std::string(buffer);
  };
  switch (Type) {
    case wpcssPt: return number() + "pt";
    case wpcssPx: return number() + "px";
    case wpcssIn: return number() + "in";
    case wpcssMm: return number() + "mm";
    case wpcssCm: return number() + "cm";
    case wpcssPercent: return number() + "%";
    case wpcssInteger:
    case wpcssNumber: return number();
    case wpcssQuoted: return "\"" + Text + "\"";
    case wpcssUrl: return "url(\"" + Text + "\")";
    case wpcssWord: return Text;
    default: return std::string();
  }
}

// ---- Declarations ----

void TWPCSSParserStyleElement::ParseDeclaration(std::string_view text) {
  Atoms.clear();
  Kind = kDeclaration;
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    Name.assign(Trim(text));
    Code = 0;
    Deleted = true;  // no value: read over
    return;
  }
  Name.assign(Trim(text.substr(0, colon)));
  Code = CSSPropertyCode(Name);
  std::string_view value = Trim(text.substr(colon + 1));
  // Searching from the end finds the last "!". Unless "important" follows, it stays part of the
  // value.
  const size_t bang = value.rfind('!');
  if (bang != std::string_view::npos && SameNoCase(Trim(value.substr(bang + 1)), "important")) {
    Important = true;
    value = Trim(value.substr(0, bang));
  }
  constexpr size_t kMaxAtoms = 64;
  size_t i = 0;
  while (i < value.size() && Atoms.size() < kMaxAtoms) {
    while (i < value.size() && (IsSpace(value[i]) || value[i] == ',')) ++i;
    if (i >= value.size()) break;
    size_t end = i;
    const char c = value[i];
    if (c == '"' || c == '\'') {
      // A quoted part is one atom including its spaces and commas, so a font name such as "Times
      // New Roman" stays whole.
      end = value.find(c, i + 1);
      end = end == std::string_view::npos ? value.size() : end + 1;
    } else {
      // A function ("rgb(…)", "url(…)") runs to its closing parenthesis.
      int depth = 0;
      // Spaces and commas split only at depth 0. An unclosed "(" therefore takes the rest of the
      // value into this atom.
      while (end < value.size()) {
        const char d = value[end];
        if (d == '(') ++depth;
        if (d == ')' && depth > 0) --depth;
        if (depth == 0 && (IsSpace(d) || d == ',')) break;
        ++end;
      }
    }
    TWPCSSParserAtom atom;
    atom.ParseAtom(Trim(value.substr(i, end - i)));
    Atoms.push_back(std::move(atom));
    i = end;
  }
}

// Unlike ToTwips, this tells an unusable value from a real zero: "50%" or "auto" gives the
// default, while "0" gives 0.
int TWPCSSParserStyleElement::LengthAt(size_t index, int defaultValue, int pixelsPerInch) const {
  if (index >= Atoms.size()) return defaultValue;
  const TWPCSSParserAtom& atom = Atoms[index];
  if (!atom.IsLength() && !atom.IsNumber()) return defaultValue;
  return atom.ToTwips(pixelsPerInch);
}

uint32_t TWPCSSParserStyleElement::ColorOf(uint32_t defaultValue, bool anyAtom) const {
  for (const TWPCSSParserAtom& atom : Atoms) {
    const uint32_t color = atom.ToColor();
    // In a shorthand only words can be colours; otherwise the 1 in "1 solid red" would be taken as
    // a packed colour before "red" is reached.
    if (color != kNoColor && (atom.IsWord() || !anyAtom)) return color;
    if (!anyAtom) break;
  }
  return defaultValue;
}

std::string TWPCSSParserStyleElement::WordOf(std::string_view defaultValue) const {
  if (!Atoms.empty() && Atoms[0].IsWord()) return Atoms[0].Text;
  return std::string(defaultValue);
}

bool TWPCSSParserStyleElement::FirstWordIs(std::string_view word) const {
  return !Atoms.empty() && Atoms[0].IsWord() && SameNoCase(Atoms[0].Text, word);
}

// Looks through all atoms, for properties that combine words, such as "underline line-through".
bool TWPCSSParserStyleElement::HasWord(std::string_view word) const {
  for (const TWPCSSParserAtom& atom : Atoms) {
    if (atom.IsWord() && SameNoCase(atom.Text, word)) return true;
  }
  return false;
}

// Only the value is written, without the name or the "!important" mark.
std::string TWPCSSParserStyleElement::AsText() const {
  if (Kind != kDeclaration) return "/* " + Comment + " */";
  std::string out;
  for (const TWPCSSParserAtom& atom : Atoms) {
    if (!out.empty()) out += ",";
    out += atom.AsText();
  }
  return out;
}

bool TWPCSSParserStyle::ParseDeclarations(std::string_view text) {
  Declarations.clear();
  text = Trim(text);
  // Removes matching quotes around the whole list, repeatedly if nested, since they would
  // otherwise hide its semicolons.
  while (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    text = Trim(text.substr(1, text.size() - 2));
  }
  size_t i = 0;
  std::string current;
  // Closes the declaration collected so far. Blank text adds nothing, so doubled semicolons do no
  // harm. The view t points into current, which is why clearing comes last.
  auto finish = [this, &current]() {
    const std::string_view t = Trim(current);
    if (!t.empty() && Declarations.size() < kMaxDeclarations) {
      TWPCSSParserStyleElement element;
      element.ParseDeclaration(t);
      Declarations.push_back(std::move(element));
    }
    current.clear();
  };
  char quote = 0;
  int colons = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (quote != 0) {
      // A quote does not run past the end of its line, so a missing closing quote cannot swallow
      // the remaining declarations.
      if (c == '\n' || c == '\r') {
        quote = 0;
        WellFormed = false;
      } else if (c == quote) {
        quote = 0;
      }
      current += c;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      TWPCSSParserStyleElement comment;
      comment.Kind = TWPCSSParserStyleElement::kComment;
      comment.Comment.assign(text.substr(i + 2, (end == std::string_view::npos ? text.size() : end) - i - 2));
      if (Trim(current).empty() && Declarations.size() < kMaxDeclarations) Declarations.push_back(std::move(comment));
      i = end == std::string_view::npos ? text.size() : end + 2;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == ';' || c == '}') {
      finish();
      colons = 0;
      ++i;
      continue;
    }
    // A second colon suggests a missing semicolon, as in "color:red width:3px". One after "(" is
    // allowed, for addresses in "url(". The flag is cleared, but the text is still read.
    if (c == ':' && ++colons > 1 && current.find('(') == std::string::npos) WellFormed = false;
    current += c;
    ++i;
  }
  // The last declaration needs no semicolon.
  finish();
  return WellFormed;
}

const TWPCSSParserStyleElement* TWPCSSParserStyle::Find(int code) const {
  // Goes backwards so that a later declaration overrides an earlier one. The pointer refers into
  // Declarations and is invalid once that vector grows or is cleared.
  for (size_t i = Declarations.size(); i-- > 0;) {
    const TWPCSSParserStyleElement& d = Declarations[i];
    if (d.Kind == TWPCSSParserStyleElement::kDeclaration && !d.Deleted && d.Code == code) return &d;
  }
  return nullptr;
}

// ---- Rules ----

namespace WPCSS {

namespace {

using TRuleCallback = std::function<void(std::string_view, std::string_view, bool)>;

// The end of a block whose "{" is just before `i`, with nesting and quotes; text.size() when it never ends.
size_t BlockEnd(std::string_view text, size_t i) {
  int depth = 1;
  char quote = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      // A line end also closes a quote, so one stray quote cannot hide the closing brace of the
      // block.
      if (c == quote || c == '\n') quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return text.size();
      // Moves to the "/" of the comment end; the loop's own increment then steps past it.
      i = end + 1;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i;
    }
  }
  return text.size();
}

// "h1, h2" gives two calls with the same declarations. A block with blank declarations gives none.
void EmitSelectors(std::string_view selectors, std::string_view declarations, const TRuleCallback& rule) {
  if (Trim(declarations).empty()) return;
  while (true) {
    const size_t comma = selectors.find(',');
    const std::string_view part = Trim(selectors.substr(0, comma));
    if (!part.empty()) rule(part.substr(0, 255), declarations, false);
    if (comma == std::string_view::npos) break;
    selectors = selectors.substr(comma + 1);
  }
}

bool Scan(std::string_view text, const TRuleCallback& rule, int depth) {
  bool wellFormed = true;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (IsSpace(text[i]) || text[i] == '}' || text[i] == ';')) ++i;
    if (i >= text.size()) break;
    // Style sheets in HTML may be wrapped in comment marks; only the marks are skipped, and the
    // rules between them are read.
    if (text.compare(i, 4, "<!--") == 0 || text.compare(i, 3, "-->") == 0) {
      while (i < text.size() && (text[i] == '<' || text[i] == '!' || text[i] == '-' || text[i] == '>')) ++i;
      continue;
    }
    if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      // A comment is reported with an empty selector and its text in the place of the
      // declarations.
      rule(std::string_view(), text.substr(i + 2, (end == std::string_view::npos ? text.size() : end) - i - 2), true);
      i = end == std::string_view::npos ? text.size() : end + 2;
      continue;
    }
    // Selector (or at-rule prelude) up to "{" or, for at-rules, ";".
    const size_t start = i;
    const bool atRule = text[i] == '@';
    // Only an at-rule may end at ";". In an ordinary selector it is kept as text, so the search
    // goes on to the next "{".
    while (i < text.size() && text[i] != '{' && !(atRule && text[i] == ';')) {
      if (text[i] == '}') wellFormed = false;
      ++i;
    }
    if (i >= text.size()) {
      if (!Trim(text.substr(start)).empty()) wellFormed = false;
      break;
    }
    const std::string_view prelude = Trim(text.substr(start, i - start));
    if (text[i] == ';') {  // "@import …;", "@charset …;"
      ++i;
      continue;
    }
    const size_t open = i + 1;
    const size_t end = BlockEnd(text, open);
    // A block without its closing brace is still delivered up to the end of the text, but the
    // sheet counts as malformed.
    if (end >= text.size()) wellFormed = false;
    const std::string_view body = text.substr(open, std::min(end, text.size()) - open);
    i = end >= text.size() ? text.size() : end + 1;
    if (atRule) {
      // The depth limit bounds the recursion on nested blocks; one nested deeper is skipped whole.
      if ((StartsNoCase(prelude, "@media") || StartsNoCase(prelude, "@supports")) && depth < 8) {
        // Scan stands first so that the inner rules are read even when the flag is already false.
        wellFormed = Scan(body, rule, depth + 1) && wellFormed;
      } else if (StartsNoCase(prelude, "@page") || StartsNoCase(prelude, "@font-face")) {
        EmitSelectors(prelude, body, rule);
      }
      continue;
    }
    // A "{" inside the declarations is an error: what follows it up to its "}" is dropped.
    if (body.find('{') != std::string_view::npos) wellFormed = false;
    // When there is no brace, find returns npos and substr keeps the whole body.
    EmitSelectors(prelude, body.substr(0, body.find('{')), rule);
  }
  return wellFormed;
}

}  // namespace

bool ScanRules(std::string_view text, const TRuleCallback& rule) { return Scan(text, rule, 0); }

// "p.note#x" gives element "p", class "note" and id "x". With a colon, the part before it becomes
// the prefix: "a:hover" gives prefix "a" and element "hover".
bool SplitSelector(std::string_view selector, std::string& prefix, std::string& element, std::string& className,
                   std::string& id) {
  prefix.clear();
  element.clear();
  className.clear();
  id.clear();
  selector = Trim(selector);
  const size_t colon = selector.find(':');
  if (colon != std::string_view::npos) {
    prefix.assign(selector.substr(0, colon));
    selector = selector.substr(colon + 1);
  }
  std::string* target = &element;
  // A class or id before the colon makes the selector not simple; the prefix is not split further.
  bool simple = prefix.find_first_of("#.") == std::string::npos;
  for (char c : selector) {
    if (c == '.') {
      target = &className;
    } else if (c == '#') {
      target = &id;
    } else {
      // Spaces, ">" and "*" stay in the current part but mark the selector as not simple, so "div
      // p" gives the element "div p" and false.
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') simple = false;
      *target += c;
    }
  }
  return simple;
}

}  // namespace WPCSS

bool TWPCSSParser::ParseStyleSheet(std::string_view text) {
  m_rules.clear();
  // The result covers only the structure of the sheet; faults inside a declaration list are
  // recorded in the WellFormed flag of its rule.
  return WPCSS::ScanRules(text, [this](std::string_view selector, std::string_view declarations, bool isComment) {
    AddRule(selector, declarations, isComment);
  });
}

// Appends without clearing, so rules can be added to those of a parsed sheet. A comment becomes a
// rule of its own with a single comment element, which keeps its place in the order.
void TWPCSSParser::AddRule(std::string_view selector, std::string_view declarations, bool isComment) {
  if (m_rules.size() >= kMaxRules) return;
  auto rule = std::make_unique<TWPCSSParserStyle>();
  if (isComment) {
    rule->IsComment = true;
    TWPCSSParserStyleElement comment;
    comment.Kind = TWPCSSParserStyleElement::kComment;
    comment.Comment.assign(declarations);
    rule->Declarations.push_back(std::move(comment));
  } else {
    rule->Selector.assign(Trim(selector));
    rule->Simple = WPCSS::SplitSelector(rule->Selector, rule->Prefix, rule->Element, rule->Class, rule->Id);
    rule->ParseDeclarations(declarations);
  }
  m_rules.push_back(std::move(rule));
}

}  // namespace zant
