// CSS text the HTML writer puts into style sheets and "style" attributes.
#include <algorithm>
#include <cstdio>

#include "WPIOHTMLWriter.h"
#include "WPStyleSheet.h"
#include "WPTextStyle.h"

namespace zant {

namespace {

struct TColorName {
  const char* Name;
  uint32_t Value;  // red + green * 256 + blue * 65536
};
// Red sits in the low byte, so the constants read in reverse of CSS notation: "navy", #000080 in
// CSS, is 0x800000 here.
constexpr TColorName kColorNames[] = {
    {"black", 0x000000},  {"white", 0xFFFFFF}, {"red", 0x0000FF},   {"lime", 0x00FF00},
    {"blue", 0xFF0000},   {"yellow", 0x00FFFF}, {"aqua", 0xFFFF00}, {"fuchsia", 0xFF00FF},
    {"gray", 0x808080},   {"silver", 0xC0C0C0}, {"maroon", 0x000080}, {"green", 0x008000},
    {"navy", 0x800000},   {"olive", 0x008080}, {"purple", 0x800080}, {"teal", 0x808000}};

// Blends each channel with white: 100 percent keeps the colour, 0 gives white. Pure red, 0x0000FF,
// at 50 percent keeps red at 255 and lifts green and blue to 12750 / 100 = 127, giving 0x7F7FFF.
uint32_t Mix(uint32_t color, int percent) {
  percent = std::clamp(percent, 0, 100);
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t part = (color >> shift) & 255;
    const uint32_t mixed = (part * static_cast<uint32_t>(percent) + 255 * static_cast<uint32_t>(100 - percent)) / 100;
    out |= mixed << shift;
  }
  return out;
}

// Ends with a semicolon so that calls can simply follow one another. The value goes in as it is;
// callers add quotes where a name needs them.
void Item(std::string& css, std::string_view name, std::string_view value) {
  css += name;
  css += ':';
  css += value;
  css += ';';
}

void BorderItems(std::string& css, const TWPTextStyle& style) {
  const int sides = style.GetAttr(WPAT_BorderFlags, 0);
  if (sides == 0) return;
  struct TSide {
    const char* Name;
    int Bit, Type, Width, Color;
  };
  // The bits must equal the side bits that ApplyBorder puts into WPAT_BorderFlags.
  static constexpr TSide kSides[] = {
      {"border-left", 1, WPAT_BorderTypeL, WPAT_BorderWidthL, WPAT_BorderColorL},
      {"border-top", 2, WPAT_BorderTypeT, WPAT_BorderWidthT, WPAT_BorderColorT},
      {"border-right", 4, WPAT_BorderTypeR, WPAT_BorderWidthR, WPAT_BorderColorR},
      {"border-bottom", 8, WPAT_BorderTypeB, WPAT_BorderWidthB, WPAT_BorderColorB}};
  for (const TSide& side : kSides) {
    if ((sides & side.Bit) == 0) continue;
    // A side's own attribute wins, then the one for the whole border, then a default of solid, 15
    // twips and black. With just the left bit set this writes "border-left:0.75pt solid black;".
    const int type = style.GetAttr(side.Type, style.GetAttr(WPAT_BorderType, 0));
    // At least 1 twip is written, so a visible side does not end up with width 0.
    const int width = std::max(style.GetAttr(side.Width, style.GetAttr(WPAT_BorderWidth, 15)), 1);
    uint32_t color = style.GetColorAttr(side.Color);
    if (color == kNoColor) color = style.GetColorAttr(WPAT_BorderColor);
    // Reverses the codes of BorderTypeOf. Several words share a code there, so "groove" is written
    // back as "inset" and "ridge" as "outset"; a code not listed becomes "solid".
    const char* kind = type == 5 ? "dotted" : type == 6 ? "dashed" : type == 4 ? "double" : type == 8 ? "inset"
                       : type == 12 ? "outset" : type == 1 ? "none" : "solid";
    Item(css, side.Name, HTMLLength(width) + " " + kind + " " + HTMLColorText(color == kNoColor ? 0 : color));
  }
}

}  // namespace

std::string HTMLColorText(uint32_t rgb) {
  // Tested before the mask below, which keeps 24 bits and could turn the marker into an ordinary
  // colour.
  if (rgb == kNoColor) return "transparent";
  rgb &= 0xFFFFFF;
  for (const TColorName& c : kColorNames) {
    if (c.Value == rgb) return c.Name;
  }
  char buffer[8];
  // Bytes go out from the lowest up, as red is lowest: 0x0080FF becomes "#ff8000". The buffer
  // holds exactly the seven characters and the closing zero.
  std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x", rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255);
  return buffer;
}

std::string HTMLLength(int twips) {
  // Twentieths of a point: at most two decimals, trailing zeros dropped.
  const bool negative = twips < 0;
  // Widened to 64 bits first, because negating the smallest int would overflow. The sign is
  // written separately, so -7 still shows its minus as "-0.35pt" although 7 / 20 is 0.
  const int64_t magnitude = negative ? -static_cast<int64_t>(twips) : twips;
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / 20);
  // One twip is 0.05pt, so integers give exact decimals: 25 twips leave 5 * 5 = 25 and give
  // "1.25pt", 30 leave 50 and give "1.5pt", 1 leaves 5 and gives "0.05pt".
  const int64_t hundredths = magnitude % 20 * 5;
  if (hundredths != 0) {
    out += '.';
    out += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0) out += static_cast<char>('0' + hundredths % 10);
  }
  return out + "pt";
}

int HTMLFontSize(int points) {
  struct TRange {
    int Low, High, Size;
  };
  static constexpr TRange kRanges[] = {{0, 8, 1}, {9, 10, 2}, {11, 12, 3}, {13, 16, 4}, {17, 22, 5}, {23, 28, 6}, {29, 255, 7}};
  for (const TRange& r : kRanges) {
    if (points > r.Low && points <= r.High) return r.Size;
  }
  return 0;
}

// Writes an item only for attributes the style really has, so whatever is not set is left to the
// surrounding rules. value is refilled by each HasAttr call and is valid only right after one that
// succeeded.
std::string HTMLStyleCSS(const TWPTextStyle& style, TWPRTFProps& props, bool withChar, bool isStyle) {
  std::string css;
  int value = 0;
  uint32_t shade = style.GetColorAttr(WPAT_BGColor);
  // The foreground colour stands in when there is no background colour; the shading percentage
  // then lightens whichever was found.
  if (shade == kNoColor) shade = style.GetColorAttr(WPAT_FGColor);
  if (shade != kNoColor) Item(css, "background-color", HTMLColorText(Mix(shade, style.GetAttr(WPAT_ShadingValue, 100))));
  if (style.HasAttr(WPAT_VertAlignment, value)) {
    Item(css, "vertical-align", value == 1 ? "middle" : value == 2 ? "bottom" : "top");
  }
  if (isStyle) {
    const std::string next = style.NextStyleName();
    if (!next.empty()) Item(css, "mso-style-next", "'" + next + "'");
    // The base style is found by its number, and its text is written as the parent. No item
    // appears when the number is 0, the style is not found or its text is empty.
    if (style.StyleID() != 0) {
      if (const TWPTextStyle* base = props.ParStyles().StyleById(style.StyleID())) {
        if (!base->StyleText().empty()) Item(css, "mso-style-parent", "'" + base->StyleText() + "'");
      }
    }
  }
  if (style.HasAttr(WPAT_Alignment, value)) {
    static constexpr const char* kAlign[] = {"left", "center", "right", "justify"};
    // The clamp keeps an unexpected alignment code inside the array: 7 would be written as
    // "justify".
    Item(css, "text-align", kAlign[std::clamp(value, 0, 3)]);
  }
  // A positive length takes precedence; when it is missing or not positive, the percentage is
  // tried.
  if (style.HasAttr(WPAT_SpaceBetween, value) && value > 0) {
    Item(css, "line-height", HTMLLength(value));
  } else if (style.HasAttr(WPAT_LineHeight, value) && value > 0) {
    Item(css, "line-height", std::to_string(value) + "%");
  }
  if (withChar) {
    if (style.HasAttr(WPAT_CharFont, value)) Item(css, "font-family", "'" + props.FontName(value) + "'");
    // Hundredths of a point divided by 5 are twips: 1100 gives 220 and is written as "11pt".
    if (style.HasAttr(WPAT_CharFontSize, value) && value > 0) Item(css, "font-size", HTMLLength(value / 5));
    const int mask = style.GetAttr(WPAT_CharStyleMask, 0);
    const int on = style.GetAttr(WPAT_CharStyleON, 0);
    // The mask decides whether an item is written, the ON bits which one. A decided but cleared
    // bit gives "normal", which is needed to override bold from elsewhere.
    if (mask & StyleBit(afsBold)) Item(css, "font-weight", (on & StyleBit(afsBold)) ? "bold" : "normal");
    if (mask & StyleBit(afsItalic)) Item(css, "font-style", (on & StyleBit(afsItalic)) ? "italic" : "normal");
    // Underline and strike-out share one CSS property, so both must go into a single item; a
    // second one would replace the first. The last space is cut off.
    if (mask & (StyleBit(afsUnderline) | StyleBit(afsStrikeOut))) {
      std::string lines;
      if (on & StyleBit(afsUnderline)) lines += "underline ";
      if (on & StyleBit(afsStrikeOut)) lines += "line-through ";
      Item(css, "text-decoration", lines.empty() ? "none" : lines.substr(0, lines.size() - 1));
    }
    const uint32_t color = style.GetColorAttr(WPAT_CharColor);
    if (color != kNoColor) Item(css, "color", HTMLColorText(color));
    const uint32_t back = style.GetColorAttr(WPAT_CharBGColor);
    // Written only without a paragraph shade, since a second "background-color" in the same text
    // would override the first.
    if (back != kNoColor && shade == kNoColor) Item(css, "background-color", HTMLColorText(back));
  }
  if (style.HasAttr(WPAT_IndentFirst, value)) Item(css, "text-indent", HTMLLength(value));
  static constexpr std::pair<int, const char*> kBox[] = {
      {WPAT_IndentLeft, "margin-left"},    {WPAT_IndentRight, "margin-right"},   {WPAT_SpaceBefore, "margin-top"},
      {WPAT_SpaceAfter, "margin-bottom"},  {WPAT_PaddingLeft, "padding-left"},   {WPAT_PaddingRight, "padding-right"},
      {WPAT_PaddingTop, "padding-top"},    {WPAT_PaddingBottom, "padding-bottom"}};
  // Presence is tested, not the value, so an explicit 0 is written as "0pt" and can cancel an
  // inherited margin.
  for (const auto& [code, name] : kBox) {
    if (style.HasAttr(code, value)) Item(css, name, HTMLLength(value));
  }
  BorderItems(css, style);
  return css;
}

// Bold, italic and line styles appear here only when switched off; those switched on produce no
// item. With withFont false, colour, font and size are left out as well.
std::string HTMLCharCSS(const CharAttrRecord& record, TWPRTFProps& props, bool withFont) {
  std::string css;
  if (record.Has(WPAT_CharBGColor)) {
    const uint32_t back = props.ColorAt(record.Value(WPAT_CharBGColor));
    if (back != kNoColor) Item(css, "background-color", HTMLColorText(back));
  }
  const int mask = record.Has(WPAT_CharStyleMask) ? record.Value(WPAT_CharStyleMask) : 0;
  const int on = record.Has(WPAT_CharStyleON) ? record.Value(WPAT_CharStyleON) : 0;
  // Styles switched off against the paragraph's.
  if ((mask & StyleBit(afsBold)) && !(on & StyleBit(afsBold))) Item(css, "font-weight", "normal");
  if ((mask & StyleBit(afsItalic)) && !(on & StyleBit(afsItalic))) Item(css, "font-style", "normal");
  // "none" removes both lines at once, so it is written only when both are decided and off.
  if ((mask & StyleBit(afsUnderline)) && !(on & StyleBit(afsUnderline)) && (mask & StyleBit(afsStrikeOut)) &&
      !(on & StyleBit(afsStrikeOut)))
    Item(css, "text-decoration", "none");
  // A bit counts only if it is in both values; an ON bit without its mask bit is undecided and
  // ignored.
  if (on & mask & StyleBit(afsSmallCaps)) Item(css, "font-variant", "small-caps");
  if (on & mask & StyleBit(afsUppercaseStyle)) Item(css, "text-transform", "uppercase");
  if (on & mask & StyleBit(afsLowercaseStyle)) Item(css, "text-transform", "lowercase");
  if (withFont) {
    if (record.Has(WPAT_CharColor)) Item(css, "color", HTMLColorText(props.ColorAt(record.Value(WPAT_CharColor))));
    if (record.Has(WPAT_CharFont)) Item(css, "font-family", "'" + props.FontName(record.Value(WPAT_CharFont)) + "'");
    if (record.Has(WPAT_CharFontSize)) Item(css, "font-size", HTMLLength(record.Value(WPAT_CharFontSize) / 5));
  }
  return css;
}

}  // namespace zant
