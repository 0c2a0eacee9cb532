// RTF reader: character formatting keywords, and the document's fonts, colours, code pages and information.
#include "WPIOReadRTFImpl.h"

namespace zant {

// Character formatting applies to the group's character attributes (or those of the style being defined).
void TWPRTFReader::TImpl::CharacterProperty(uint32_t action, uint32_t extra, int32_t param) {
  TGroupState& state = State();
  CharAttrRecord& ch = state.Char;
  // Cleared once here for every case, because CharacterPlacement and CharacterStyleReference
  // change the same record without clearing it themselves.
  m_attrValid = false;
  switch (action) {
    case raPlain: {
      // A fresh record drops whatever the group set or inherited so far, so the default font has
      // to be put back afterwards.
      ch = CharAttrRecord();
      if (m_defaultFontIndex >= 0) SetCharValue(ch, WPAT_CharFont, m_defaultFontIndex);
      // Charset, symbol flag and code page live in the group state and not in the record. Without
      // this step the text after the reset would still be decoded with the page of the font used
      // before it.
      if (const TFontEntry* entry = FontEntry(m_defaultFontNumber, false)) {
        state.FontCharset = entry->Charset;
        state.SymbolFont = entry->Symbol;
        // A charset of -1 or 1 names no particular page, so the document's page applies; any other
        // charset brings the page of its font entry.
        state.CodePage = entry->Charset < 0 || entry->Charset == 1 ? m_codePage : entry->CodePage;
      } else {
        state.FontCharset = -1;
        state.SymbolFont = false;
        state.CodePage = m_codePage;
      }
      return;
    }
    case raStyleBit: SetStyleBit(ch, static_cast<int>(extra), param != 0); return;
    case raCharEffect: SetEffectBit(ch, static_cast<int>(extra), param != 0); return;
    case raCustomEffect: {
      const uint16_t value = ch.Has(WPAT_CharEffect) ? ch.Value(WPAT_CharEffect) : 0;
      // Only the low six bits are replaced: 0x0841 with parameter 3 becomes 0x0843, so the effects
      // in the higher bits survive.
      ch.Set(WPAT_CharEffect, (value & ~0x3F) | (param & 0x3F));
      return;
    }
    case raAnimText: {
      const uint16_t value = ch.Has(WPAT_CharEffect) ? ch.Value(WPAT_CharEffect) : 0;
      // The animation number sits in bits 11 to 13. Parameter 5 is stored as 0x2800, and a larger
      // one is cut to its low three bits, so it cannot spill into neighbouring effects.
      ch.Set(WPAT_CharEffect, (value & ~(7 << 11)) | ((param & 7) << 11));
      return;
    }
    case raButton: SetStyleBit(ch, afsButton, param != 0); return;
    case raUserStyle: SetStyleBit(ch, afsUserdefined, param != 0); return;
    case raUnderline:
      SetStyleBit(ch, afsUnderline, param != 0);
      // The line kind goes together with the bit, so that a later plain underline does not pick up
      // the earlier mode.
      if (param == 0) ch.Set(WPAT_UnderlineMode, -1);
      return;
    case raUnderlineNone:
      SetStyleBit(ch, afsUnderline, false);
      ch.Set(WPAT_UnderlineMode, -1);
      return;
    case raUnderlineMode:
      // A line kind switches the underline on by itself; the file need not send the plain keyword
      // as well.
      SetStyleBit(ch, afsUnderline, true);
      SetCharValue(ch, WPAT_UnderlineMode, param);
      return;
    case raUnderlineColor:
      // The store keeps the underline colour as colour index + 1; 0 is the text colour (an automatic entry).
      if (param >= 0 && param < static_cast<int>(m_colors.size())) {
        // The file's number is first translated through m_colors: if entry 3 holds index 7, the
        // value stored is 8. A number outside the table leaves the colour as it was.
        SetCharValue(ch, WPAT_UnderlineColor, m_colors[param] == 0 ? 0 : m_colors[param] + 1);
      }
      return;
    case raFontSize:
      // A size that is out of range or switched off by either option leaves the current size in
      // place instead of resetting it.
      if (m_opt.IgnoreFontSize || m_opt.LoadHas(kLoadIgnoreFontSize) || param < 0 || param > 1999) return;
      // The parameter counts half points and the store hundredths of a point, so 24 becomes 1200,
      // which is 12 points.
      SetCharValue(ch, WPAT_CharFontSize, param * 50);
      return;
    case raTextColor:
      // Number 0 takes the table's first entry when there is one; the reset to -1 below is reached
      // only with an empty table.
      if (param >= 0 && param < static_cast<int>(m_colors.size())) SetCharValue(ch, WPAT_CharColor, m_colors[param]);
      else if (param == 0) ch.Set(WPAT_CharColor, -1);
      return;
    case raBackColor:
      // Unlike the text colour, number 0 means no background here, even when the table has an
      // entry 0.
      if (param > 0 && param < static_cast<int>(m_colors.size())) SetCharValue(ch, WPAT_CharBGColor, m_colors[param]);
      else if (param == 0) ch.Set(WPAT_CharBGColor, -1);
      return;
    case raHighlightPriority: SetCharValue(ch, WPAT_CharHighlight, param); return;
    case raCharStyle: CharacterStyleReference(param); return;
    default: CharacterPlacement(action, param); return;
  }
}

// Raising, lowering, spacing, scaling and language of the characters.
void TWPRTFReader::TImpl::CharacterPlacement(uint32_t action, int32_t param) {
  CharAttrRecord& ch = State().Char;
  switch (action) {
    case raNoSuperSub:
      SetStyleBit(ch, afsSuper, false);
      SetStyleBit(ch, afsSub, false);
      return;
    case raUp:
      if (param == 0) ch.Set(WPAT_CharLevel, -1);
      else SetCharValue(ch, WPAT_CharLevel, std::clamp(param, 0, 0x7FFF));
      return;
    case raDown:
      // Raising and lowering share one value, with 0x8000 marking the lowered kind: 6 down is
      // stored as 0x8006. Clamping the amount to 15 bits keeps it from touching that mark.
      if (param == 0) ch.Set(WPAT_CharLevel, -1);
      else SetCharValue(ch, WPAT_CharLevel, std::clamp(param, 0, 0x7FFF) | 0x8000);
      return;
    case raCharSpacing:
      // Spacing 40 stays 40 and -40 becomes 32808. Both amounts stop at 32767, so an expanded
      // value never reads as a condensed one and the largest result is 65535.
      if (param == 0) ch.Set(WPAT_CharSpacing, -1);
      // Condensing is kept as 32768 plus the amount.
      else SetCharValue(ch, WPAT_CharSpacing, param > 0 ? std::min(param, 32767) : 32768 + std::min(-param, 32767));
      return;
    case raCharScaleX:
      // Normal width and meaningless values at or below zero both go back to -1; wider settings
      // are capped at 1000.
      if (param == 100 || param <= 0) ch.Set(WPAT_CharWidth, -1);
      else SetCharValue(ch, WPAT_CharWidth, std::min(param, 1000));
      return;
    case raLanguage:
      if (param >= 0) SetCharValue(ch, WPAT_TextLanguage, param);
      return;
    default:
      return;
  }
}

// "cs": the number of the style being defined, or the character style of the text.
void TWPRTFReader::TImpl::CharacterStyleReference(int32_t param) {
  TGroupState& state = State();
  // In a definition the number is taken even when the options turn character styles off, since
  // those options are tested only for references from the text.
  if (state.Dest == dStyleSheet || state.StyleDefinition) {
    m_style.Number = param;
    m_style.CharacterStyle = true;
  } else if (!m_opt.NoCharStyles && !m_opt.LoadHas(kLoadNoCharStyles)) {
    // The character style of the text: the document style the file's number was mapped to.
    const int id = param > 0 ? CharStyleId(param) : 0;
    // Number 0 and a number without a mapped style both end the earlier character style, rather
    // than letting it run on.
    if (id > 0) SetCharValue(state.Char, WPAT_CharStyleSheet, id);
    else state.Char.Set(WPAT_CharStyleSheet, -1);
  }
}

// Fonts, colours, code pages and binary data: none of them ends the text collected so far.
void TWPRTFReader::TImpl::DocumentProperty(uint32_t action, int32_t param) {
  TGroupState& state = State();
  const uint8_t dest = state.Dest;
  switch (action) {
    case raBin: {
      // The announced length is limited to the bytes left, and a negative one counts as zero: 500
      // with 120 bytes remaining takes 120.
      const size_t count = std::min<size_t>(static_cast<size_t>(std::max(param, 0)), m_size - m_pos);
      if (dest == dPicture) {
        m_pictBinary = true;
        // The inner minimum keeps this unsigned subtraction from wrapping once the picture has
        // reached its limit.
        const size_t room = kMaxPictureBytes - std::min(kMaxPictureBytes, m_pict.Data.size());
        m_pict.Data.insert(m_pict.Data.end(), m_data + m_pos, m_data + m_pos + std::min(count, room));
      }
      // The position moves past the whole block even when part of it was not kept, otherwise raw
      // bytes such as braces would be read as RTF.
      m_pos += count;
      return;
    }
    // The flag tells an entry that states black from one that states nothing, as the components
    // are zero in both.
    case raRed: m_red = std::clamp(param, 0, 255); m_colorHasValue = true; return;
    case raGreen: m_green = std::clamp(param, 0, 255); m_colorHasValue = true; return;
    case raBlue: m_blue = std::clamp(param, 0, 255); m_colorHasValue = true; return;
    case raFont:
      if (dest == dFontTable) {
        // A name still waiting means the previous entry was not closed by a group of its own. It
        // is ended before m_fontNumber changes, while that still holds its number.
        if (!m_fontName.empty()) EndFontEntry();
        m_fontNumber = param;
        return;
      }
      if (m_opt.IgnoreFonts || param < 0) return;
      SelectFont(param);
      return;
    case raFontCharset:
      if (dest == dFontTable) m_fontCharset = std::clamp(param, 0, 255);
      return;
    case raDefaultFont: m_defaultFontNumber = param; return;
    case raAnsiCodePage: SetDocumentCodePage(param); return;
    case raUnicodeSkip: state.UnicodeSkip = std::clamp(param, 0, 10); return;
    case raPropType: m_propType = param; return;
    case raDefaultLanguage: m_defaultLanguage = param; return;
    case raFormatted:
      // Unlike the cases above, this one does end the collected text, so that it is handled before
      // the compatibility version changes.
      FlushText();
      m_opt.CompatVersion = 4;
      return;
    default:
      FlushText();
      return;
  }
}

// "ansicpg": a page this reader cannot decode keeps the one it has.
void TWPRTFReader::TImpl::SetDocumentCodePage(int32_t param) {
  const int page = DecodingCodePage(param);
  // UTF-8 is turned down as well, although it is a known page.
  if (page <= 0 || page == kCodePageUTF8) return;
  m_codePage = page;
  m_owner.m_codePage = page;
  // Each open group carries its own page, so the outer ones must be updated too, or closing a
  // group would bring the old page back. Groups whose font has a definite charset keep theirs.
  for (int d = 0; d <= m_depth; ++d) {
    if (m_stack[d].FontCharset < 0 || m_stack[d].FontCharset == 1) m_stack[d].CodePage = page;
  }
}

}  // namespace zant
