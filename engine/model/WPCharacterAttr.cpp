// Display attribute defaults and property rules.
#include "WPCharacterAttr.h"

#include <memory>

namespace zant {

// Gives display attributes their starting values and holds the setters that change a second
// property along with their own. CreateDisplayAttr builds the object for a slot and fills it
// through the ordinary setters before a caller can attach a change callback, so the defaults are
// set without notification. Later calls go through SetValue, which reports real changes, so one
// call to a coupled setter can report twice. The coupling runs one way: double underline switches
// underline on, but turning it off leaves underline as it is.
void TCharacterAttr::SetDoubleUnderline(bool v) {
  SetValue(m_doubleUnderline, v, false);
  if (v) SetUnderline(tsTRUE);
}

// For the three slots below the text colour follows the marker colour, but its Use flag is not
// touched. A later SetTextColor does not change the marker colour back.
void TCharacterAttr::SetCodeTextColor(uint32_t c) {
  SetValue(m_markerColor, c, false);
  // These slots show their text in the marker colour.
  if (m_slot == wpdaSuperScript || m_slot == wpdaInsertPoint || m_slot == wpdaFieldObject) SetTextColor(c);
}

std::unique_ptr<TCharacterAttr> CreateDisplayAttr(int slot) {
  // The class is settled at construction: HasTags is true for these four slots and false for the
  // others.
  const bool tags = slot == wpdaInsertPoint || slot == wpdaHyperlink || slot == wpdaSPANObject || slot == wpdaBookmark;
  std::unique_ptr<TCharacterAttr> attr =
      tags ? std::make_unique<TCharacterAttrTags>(slot) : std::make_unique<TCharacterAttr>(slot);
  switch (slot) {
    case wpdaHiddenText:
      attr->SetHidden(true);
      break;
    case wpdaSuperScript:
      attr->SetSuperScript(tsTRUE);
      break;
    case wpdaInsertPoint:
      attr->SetTextColor(0x0000FF);
      attr->SetUseTextColor(true);
      attr->SetCodeOpeningText("\u00AB");
      attr->SetCodeClosingText("\u00BB");
      attr->SetCodeEmptyText(":");
      break;
    case wpdaHyperlink:
      attr->SetUnderline(tsTRUE);
      attr->SetUnderlineColor(0xFF0000);
      attr->SetUseUnderlineColor(true);
      attr->SetHotUnderline(tsTRUE);
      attr->SetHotStyleIsActive(true);
      attr->SetHotUnderlineColor(0x0000FF);
      attr->SetUseHotUnderlineColor(true);
      attr->SetHotTextColor(0x0000FF);
      attr->SetUseHotTextColor(true);
      attr->SetCodeOpeningText("[a]");
      attr->SetCodeClosingText("[/a]");
      attr->SetCodeEmptyText("[a/]");
      attr->SetCodeTextColor(0x0000FF);
      break;
    case wpdaSPANObject:
      // The %Y is stored as plain text; nothing is substituted here.
      attr->SetCodeOpeningText("[s %Y]");
      attr->SetCodeClosingText("[/s]");
      attr->SetCodeEmptyText("[s/]");
      attr->SetCodeTextColor(0x808080);
      break;
    case wpdaBookmark:
      attr->SetCodeOpeningText("[b:%N]");
      attr->SetCodeClosingText("[/b]");
      attr->SetCodeEmptyText("[b:%N/]");
      attr->SetCodeTextColor(0x008000);
      break;
    case wpdaGreenText:
      attr->SetTextColor(0x008000);
      attr->SetUseTextColor(true);
      break;
    case wpdaStrikeOutRed:
      attr->SetStrikeOut(tsTRUE);
      attr->SetStrikeOutColor(0x0000FF);
      attr->SetUseStrikeOutColor(true);
      break;
    case wpdaBackground:
      attr->SetBackgroundColor(0xF9C6AC);
      attr->SetUseBackgroundColor(true);
      break;
    // Slots 5, 6 and 11, and a number outside 0..11, keep the class's initial values.
    default:
      break;
  }
  return attr;
}

}  // namespace zant
