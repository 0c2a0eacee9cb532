// Display attributes: how a document shows hidden text, hyperlinks, bookmarks, fields and protected text,
// and the document's default font object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "WPRTEDefs.h"

namespace zant {

// Describes how special parts of a text are displayed and gives access to the document's default
// font. Setters of TCharacterAttr pass through one template that compares, stores and then reports
// the slot, together with a flag that tells a change of text metrics from a change of appearance.
// An attribute starts without a callback, so CreateDisplayAttr can fill in defaults quietly and
// the owner attaches the callback afterwards. TWPFont works separately from the slots: it holds a
// non-owning pointer to an attribute interface and has a callback of its own that receives the
// whole font.
enum TThreeState : uint8_t { tsIgnore = 0, tsTRUE = 1, tsFALSE = 2 };
enum TWPTextEffect : uint8_t { wpeffNone = 0, wpeffPopup = 1, wpeffOutline = 2 };

// Slot numbers of the twelve display attributes of a document.
enum TWPDisplayAttrSlot : int {
  wpdaHiddenText = 0,
  wpdaSuperScript = 1,
  wpdaInsertPoint = 2,
  wpdaHyperlink = 3,
  wpdaSPANObject = 4,
  wpdaAutomatic = 5,
  wpdaProtected = 6,
  wpdaBookmark = 7,
  wpdaGreenText = 8,
  wpdaStrikeOutRed = 9,
  wpdaBackground = 10,
  wpdaFieldObject = 11,
};
// One more than the highest slot number, 11. A new slot needs this raised with it, and a case in
// CreateDisplayAttr if it is to have its own defaults.
constexpr int kDisplayAttrCount = 12;

// Colours start at 0, which is also a valid colour, so whether a colour is meant to apply is held
// in a separate Use flag. Setting a colour does not set its flag; callers set both.
class TCharacterAttr {
 public:
  // Called with the slot number and whether the change alters text metrics (re-layout) or only colours.
  using TChangeCallback = std::function<void(int slot, bool metricsChanged)>;

  explicit TCharacterAttr(int slot) : m_slot(slot) {}
  virtual ~TCharacterAttr() = default;

  int Slot() const { return m_slot; }
  // Replaces the earlier callback; an empty one turns notification off. Changes made before this
  // call are not reported afterwards.
  void SetChangeCallback(TChangeCallback callback) { m_onChange = std::move(callback); }
  virtual bool HasTags() const { return false; }

  TThreeState Bold() const { return m_bold; }
  TThreeState Italic() const { return m_italic; }
  TThreeState Underline() const { return m_underline; }
  TThreeState StrikeOut() const { return m_strikeOut; }
  TThreeState SuperScript() const { return m_superScript; }
  TThreeState SubScript() const { return m_subScript; }
  TThreeState HotUnderline() const { return m_hotUnderline; }
  // Bold, italic, superscript and subscript report a metrics change because they alter glyph
  // widths or heights. Underline and strikeout draw over the same layout and report false.
  void SetBold(TThreeState v) { SetValue(m_bold, v, true); }
  void SetItalic(TThreeState v) { SetValue(m_italic, v, true); }
  void SetUnderline(TThreeState v) { SetValue(m_underline, v, false); }
  void SetStrikeOut(TThreeState v) { SetValue(m_strikeOut, v, false); }
  void SetSuperScript(TThreeState v) { SetValue(m_superScript, v, true); }
  void SetSubScript(TThreeState v) { SetValue(m_subScript, v, true); }
  void SetHotUnderline(TThreeState v) { SetValue(m_hotUnderline, v, false); }

  bool DoubleUnderline() const { return m_doubleUnderline; }
  void SetDoubleUnderline(bool v);
  bool Hidden() const { return m_hidden; }
  // Counts as a metrics change, since text that appears or disappears moves what follows it.
  void SetHidden(bool v) { SetValue(m_hidden, v, true); }
  bool NotUsedForSpellAsYouGo() const { return m_notUsedForSpell; }
  void SetNotUsedForSpellAsYouGo(bool v) { SetValue(m_notUsedForSpell, v, false); }
  bool UseUnderlineColor() const { return m_useUnderlineColor; }
  void SetUseUnderlineColor(bool v) { SetValue(m_useUnderlineColor, v, false); }
  bool UseTextColor() const { return m_useTextColor; }
  void SetUseTextColor(bool v) { SetValue(m_useTextColor, v, false); }
  bool UseBackgroundColor() const { return m_useBackgroundColor; }
  void SetUseBackgroundColor(bool v) { SetValue(m_useBackgroundColor, v, false); }
  bool UseHotUnderlineColor() const { return m_useHotUnderlineColor; }
  void SetUseHotUnderlineColor(bool v) { SetValue(m_useHotUnderlineColor, v, false); }
  bool UseHotBackgroundColor() const { return m_useHotBackgroundColor; }
  void SetUseHotBackgroundColor(bool v) { SetValue(m_useHotBackgroundColor, v, false); }
  bool UseHotTextColor() const { return m_useHotTextColor; }
  void SetUseHotTextColor(bool v) { SetValue(m_useHotTextColor, v, false); }
  bool UseStrikeOutColor() const { return m_useStrikeOutColor; }
  void SetUseStrikeOutColor(bool v) { SetValue(m_useStrikeOutColor, v, false); }
  bool HotStyleIsActive() const { return m_hotStyleIsActive; }
  void SetHotStyleIsActive(bool v) { SetValue(m_hotStyleIsActive, v, false); }
  bool OnHintEventIsActive() const { return m_onHintEventIsActive; }
  void SetOnHintEventIsActive(bool v) { SetValue(m_onHintEventIsActive, v, false); }
  bool UseOnGetAttrColorEvent() const { return m_useOnGetAttrColorEvent; }
  void SetUseOnGetAttrColorEvent(bool v) { SetValue(m_useOnGetAttrColorEvent, v, false); }
  bool AlsoUseForPrintout() const { return m_alsoUseForPrintout; }
  void SetAlsoUseForPrintout(bool v) { SetValue(m_alsoUseForPrintout, v, false); }

  uint32_t UnderlineColor() const { return m_underlineColor; }
  void SetUnderlineColor(uint32_t c) { SetValue(m_underlineColor, c, false); }
  uint32_t TextColor() const { return m_textColor; }
  void SetTextColor(uint32_t c) { SetValue(m_textColor, c, false); }
  uint32_t BackgroundColor() const { return m_backgroundColor; }
  void SetBackgroundColor(uint32_t c) { SetValue(m_backgroundColor, c, false); }
  uint32_t HotUnderlineColor() const { return m_hotUnderlineColor; }
  void SetHotUnderlineColor(uint32_t c) { SetValue(m_hotUnderlineColor, c, false); }
  uint32_t HotBackgroundColor() const { return m_hotBackgroundColor; }
  void SetHotBackgroundColor(uint32_t c) { SetValue(m_hotBackgroundColor, c, false); }
  uint32_t HotTextColor() const { return m_hotTextColor; }
  void SetHotTextColor(uint32_t c) { SetValue(m_hotTextColor, c, false); }
  uint32_t HotEffectColor() const { return m_hotEffectColor; }
  void SetHotEffectColor(uint32_t c) { SetValue(m_hotEffectColor, c, false); }
  uint32_t StrikeOutColor() const { return m_strikeOutColor; }
  void SetStrikeOutColor(uint32_t c) { SetValue(m_strikeOutColor, c, false); }
  TWPTextEffect HotEffect() const { return m_hotEffect; }
  void SetHotEffect(TWPTextEffect e) { SetValue(m_hotEffect, e, false); }

  // Marker texts (UTF-8) shown around objects, and their colour.
  const std::string& CodeOpeningText() const { return m_openingText; }
  const std::string& CodeClosingText() const { return m_closingText; }
  const std::string& CodeEmptyText() const { return m_emptyText; }
  // Marker texts take up room in the line, so a new text asks for a new layout, while a new marker
  // colour does not.
  void SetCodeOpeningText(std::string t) { SetValue(m_openingText, std::move(t), true); }
  void SetCodeClosingText(std::string t) { SetValue(m_closingText, std::move(t), true); }
  void SetCodeEmptyText(std::string t) { SetValue(m_emptyText, std::move(t), true); }
  uint32_t CodeTextColor() const { return m_markerColor; }
  void SetCodeTextColor(uint32_t c);

 protected:
  // The order matters: an equal value returns before anything is stored or reported, and the
  // callback runs after the store, so a listener that reads the getter sees the new value. Calling
  // SetBold(tsTRUE) twice on a fresh attribute reports once, with metrics true. A new setter
  // should come through here with the right metrics flag, or the document is not told.
  template <typename T, typename V>
  void SetValue(T& field, V&& value, bool metrics) {
    if (field == value) return;
    field = std::forward<V>(value);
    if (m_onChange) m_onChange(m_slot, metrics);
  }

 private:
  // Set by the constructor and without a setter; it is what the callback uses to say which
  // attribute changed.
  int m_slot;
  TChangeCallback m_onChange;
  TThreeState m_bold = tsIgnore, m_italic = tsIgnore, m_underline = tsIgnore, m_strikeOut = tsIgnore;
  TThreeState m_superScript = tsIgnore, m_subScript = tsIgnore, m_hotUnderline = tsIgnore;
  bool m_doubleUnderline = false, m_hidden = false, m_notUsedForSpell = false;
  bool m_useUnderlineColor = false, m_useTextColor = false, m_useBackgroundColor = false;
  bool m_useHotUnderlineColor = false, m_useHotBackgroundColor = false, m_useHotTextColor = false;
  bool m_useStrikeOutColor = false, m_hotStyleIsActive = false, m_onHintEventIsActive = false;
  // The printout flag is the one flag that starts as true.
  bool m_useOnGetAttrColorEvent = false, m_alsoUseForPrintout = true;
  uint32_t m_underlineColor = 0, m_textColor = 0, m_backgroundColor = 0, m_hotUnderlineColor = 0;
  uint32_t m_hotBackgroundColor = 0, m_hotTextColor = 0, m_hotEffectColor = 0, m_strikeOutColor = 0;
  TWPTextEffect m_hotEffect = wpeffNone;
  std::string m_openingText, m_closingText, m_emptyText;
  uint32_t m_markerColor = 0;
};

// Display attribute of the slots that show opening and closing code markers.
class TCharacterAttrTags : public TCharacterAttr {
 public:
  using TCharacterAttr::TCharacterAttr;
  // Lets code that holds a base pointer ask for markers without a cast; the class adds no data of
  // its own.
  bool HasTags() const override { return true; }
};

// Creates display attribute slot 0..11 with its defaults.
std::unique_ptr<TCharacterAttr> CreateDisplayAttr(int slot);

// The document's default font; changes go to a forwarding callback (the owned attribute interface).
class TWPAbstractCharAttrInterface;

// The document's default font. Bound to an attribute interface (the document's typing attributes) it
// forwards every property to that record and reads it back from there; unbound it keeps its own values.
// Values the record does not define read as the initial ones.
class TWPFont {
 public:
  using TChangeCallback = std::function<void(const TWPFont&)>;
  // In 1/100 pt like Size, so 1100 is 11 pt.
  static constexpr int kInitialSize = 1100;

  std::string Name() const;
  int Size() const;  // 1/100 pt
  uint32_t Color() const;
  uint32_t BKColor() const;
  uint16_t Style() const;
  bool UseBKColor() const { return m_useBkColor; }

  void SetName(std::string name);
  void SetSize(int size);
  void SetColor(uint32_t color);
  void SetBKColor(uint32_t color);
  void SetStyle(uint16_t style);
  // Kept in the font itself even when a target is bound, as the getter reads this field. Unlike
  // the setters of TCharacterAttr it reports a call that changes nothing.
  void SetUseBKColor(bool use) { m_useBkColor = use; Changed(); }
  void SetChangeCallback(TChangeCallback callback) { m_onChange = std::move(callback); }

  // The target is not owned: it must outlive the font or be unbound first with nullptr. Binding by
  // itself does not run the change callback.
  void Bind(TWPAbstractCharAttrInterface* target) { m_target = target; }
  TWPAbstractCharAttrInterface* Target() const { return m_target; }

 private:
  // The listener gets the whole font and is not told which property changed.
  void Changed() {
    if (m_onChange) m_onChange(*this);
  }

  std::string m_name = "Arial";
  int m_size = kInitialSize;
  // The colours start as kNoColor and not 0, because 0 would be a real colour.
  uint32_t m_color = kNoColor;
  uint32_t m_bkColor = kNoColor;
  uint16_t m_style = 0;
  bool m_useBkColor = false;
  TChangeCallback m_onChange;
  TWPAbstractCharAttrInterface* m_target = nullptr;
};

}  // namespace zant
