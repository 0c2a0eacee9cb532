/*
 * Turns the borders and shading of the cursor's paragraph into editable values, and turns edits
 * back into attribute changes. Load fills Values and a private copy of them; the setters keep
 * Values consistent, and Changes compares the two sets and lists the differences. The result is an
 * ordered list, because some entries remove an attribute that a later entry sets again. Nothing is
 * written to the document here: the caller applies the list and then calls Applied, so that the
 * next comparison starts from the new state.
 */
#include "WPParagraphBorderLogic.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPEditorCore.h"
#include "WPParagraph.h"

namespace zant {
namespace {

// All four tables run left, top, right, bottom, the order of the flag bits, so one side index
// serves both the table lookup and the mask 1 << side.
constexpr int kSideWidth[kBorderSides] = {WPAT_BorderWidthL, WPAT_BorderWidthT, WPAT_BorderWidthR, WPAT_BorderWidthB};
constexpr int kSideType[kBorderSides] = {WPAT_BorderTypeL, WPAT_BorderTypeT, WPAT_BorderTypeR, WPAT_BorderTypeB};
constexpr int kSideColor[kBorderSides] = {WPAT_BorderColorL, WPAT_BorderColorT, WPAT_BorderColorR, WPAT_BorderColorB};
constexpr int kPadding[kBorderSides] = {WPAT_PaddingLeft, WPAT_PaddingTop, WPAT_PaddingRight, WPAT_PaddingBottom};

// Keeps an attribute that is absent apart from one whose value is 0.
std::optional<int> Attr(const TParagraph& p, int code) {
  int v = 0;
  return p.GetAttrFromStyle(code, v) ? std::optional<int>(v) : std::nullopt;
}

// The four sides' common value, else the value of the all-sides attribute.
std::optional<int> SidesOrAll(const TParagraph& p, const int (&sides)[kBorderSides], int all) {
  // A side without the attribute compares unequal to a set one, so a partly set paragraph falls
  // back to the all-sides attribute. Widths 20, 20, 20, 20 give 20; 20, 20, 20, 40 give whatever
  // the all-sides attribute holds, or nothing.
  const std::optional<int> first = Attr(p, sides[0]);
  bool agree = first.has_value();
  for (int i = 1; i < kBorderSides && agree; ++i) agree = Attr(p, sides[i]) == first;
  return agree ? first : Attr(p, all);
}

}  // namespace

// Starts from fresh values, so without an active paragraph every check state stays grey and every
// number unset. Colors is not read at all, which makes any colour chosen later count as a change.
void TWPParagraphBorderLogic::Load(TWPEditorCore& core) {
  TWPBorderValues v;
  const TParagraph* p = core.Cursor().ActiveParagraph();
  m_inTable = p != nullptr && p->IsCell();
  if (p != nullptr) {
    if (const std::optional<int> flags = Attr(*p, WPAT_BorderFlags)) {
      // With the flags attribute present each side is definitely on or off. Flags of 5, for
      // example, turn left (1) and right (4) on, top and bottom off.
      for (int side = 0; side < kBorderSides; ++side) v.Sides[side] = (*flags & (1 << side)) ? wcsOn : wcsOff;
      v.Around = (*flags & kBorderAroundBit) ? wcsOn : wcsOff;
      const int type = Attr(*p, WPAT_BorderType).value_or(0);
      v.Double = type == kBorderTypeDouble ? wcsOn : wcsOff;
      v.Dotted = type == kBorderTypeDotted ? wcsOn : wcsOff;
      v.Width = SidesOrAll(*p, kSideWidth, WPAT_BorderWidth);
      v.Distance = SidesOrAll(*p, kPadding, WPAT_PaddingAll);
    }
    const int fg = Attr(*p, WPAT_FGColor).value_or(0);
    const std::optional<int> bg = Attr(*p, WPAT_BGColor);
    // A non-zero foreground colour wins; the background counts only when the foreground is missing
    // or 0.
    if (fg != 0)
      v.Shading = fg;
    else if (bg)
      v.Shading = *bg;
    v.ShadingPercent = Attr(*p, WPAT_ShadingValue);
  }
  m_loaded = Values = v;
}

void TWPParagraphBorderLogic::SetDotted(bool on) {
  Values.Dotted = on ? wcsOn : wcsOff;
  if (on) {
    Values.Double = wcsOff;
    // A width of 40 drops to 20, while 10 stays; an unset width stays unset, so it still means
    // unchanged.
    if (Values.Width) Values.Width = std::min(*Values.Width, kDottedMaxWidth);
  }
}

void TWPParagraphBorderLogic::SetDouble(bool on) {
  Values.Double = on ? wcsOn : wcsOff;
  if (on) Values.Dotted = wcsOff;
}

void TWPParagraphBorderLogic::SetAllColors(int index) { Values.Colors.fill(index); }

void TWPParagraphBorderLogic::ToggleAllSides() {
  // A grey side counts as not on, so a mixed or unknown state first becomes all on and only the
  // next call turns all off.
  const bool allOn = std::all_of(Values.Sides.begin(), Values.Sides.end(), [](int s) { return s == wcsOn; });
  Values.Sides.fill(allOn ? wcsOff : wcsOn);
}

// Unset and grey values mean "leave as it is" and yield no entry. Entries must be applied in list
// order.
TWPParChanges TWPParagraphBorderLogic::Changes() const {
  TWPParChanges c;
  const TWPBorderValues& v = Values;
  if (v.Shading && v.Shading != m_loaded.Shading) {
    if (*v.Shading > 0) {
      c.push_back({WPAT_BGColor, *v.Shading});
      c.push_back({WPAT_FGColor, *v.Shading});
    } else {
      c.push_back({WPAT_BGColor, std::nullopt});
      c.push_back({WPAT_FGColor, std::nullopt});
      c.push_back({WPAT_ShadingValue, std::nullopt});
    }
  }
  if (v.ShadingPercent && v.ShadingPercent != m_loaded.ShadingPercent)
    c.push_back({WPAT_ShadingValue, *v.ShadingPercent});
  if (v.Distance && v.Distance != m_loaded.Distance) {
    // The all-sides padding is removed and the distance written to each side, which is where Load
    // looks first.
    c.push_back({WPAT_PaddingAll, std::nullopt});
    for (int code : kPadding) c.push_back({code, *v.Distance});
  }
  // Collects the sides that really changed into two masks, since setting and clearing bits are
  // separate changes. Turning left on and bottom off gives on = 1 and off = 8; the other flag bits
  // are not touched. The value 1 in the entry only marks "set"; the bits come from the mask.
  int on = 0, off = 0;
  for (int side = 0; side < kBorderSides; ++side) {
    if (v.Sides[side] == m_loaded.Sides[side]) continue;
    (v.Sides[side] == wcsOn ? on : off) |= v.Sides[side] == wcsGrey ? 0 : 1 << side;
  }
  if (v.Around != m_loaded.Around && v.Around != wcsGrey) (v.Around == wcsOn ? on : off) |= kBorderAroundBit;
  if (on != 0) c.push_back({WPAT_BorderFlags, 1, on});
  if (off != 0) c.push_back({WPAT_BorderFlags, std::nullopt, off});
  if ((v.Double != m_loaded.Double || v.Dotted != m_loaded.Dotted) && (v.Double == wcsOff || v.Dotted == wcsOff)) {
    // The general type and the four side types go first, then the chosen type is set. In the
    // reverse order the removal would wipe out the new type.
    c.push_back({WPAT_BorderType, std::nullopt});
    for (int code : kSideType) c.push_back({code, std::nullopt});
    if (v.Double == wcsOn) c.push_back({WPAT_BorderType, kBorderTypeDouble});
    if (v.Dotted == wcsOn) c.push_back({WPAT_BorderType, kBorderTypeDotted});
  }
  if (v.Width && v.Width != m_loaded.Width) {
    // Side widths left in place would hide the new one, because Load prefers them whenever all
    // four agree.
    for (int code : kSideWidth) c.push_back({code, std::nullopt});
    c.push_back({WPAT_BorderWidth, *v.Width});
  }
  if (v.Colors != m_loaded.Colors) {
    // Four equal colours collapse into the single all-sides attribute, so {3, 3, 3, 3} removes the
    // side colours and sets one value. Otherwise just the sides with a colour are written: {3,
    // unset, unset, unset} changes the left side alone.
    const bool allSame =
        v.Colors[0] && std::all_of(v.Colors.begin(), v.Colors.end(), [&](auto x) { return x == v.Colors[0]; });
    if (allSame) {
      for (int code : kSideColor) c.push_back({code, std::nullopt});
      c.push_back({WPAT_BorderColor, *v.Colors[0]});
    } else {
      for (int side = 0; side < kBorderSides; ++side)
        if (v.Colors[side]) c.push_back({kSideColor[side], *v.Colors[side]});
    }
  }
  return c;
}

}  // namespace zant
