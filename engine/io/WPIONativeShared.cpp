// Escaping, state packing and character attribute texts of the native format.
#include "WPIONativeShared.h"

#include <array>
#include <utility>

#include "WPTextStyle.h"

namespace zant {

namespace {

// (state bit, mode value) pairs of the "mode" attribute.
constexpr std::array<std::pair<int, int>, 11> kModeBits = {{{11, 1},
                                                            {psColMerged, 2},
                                                            {psRowMerged, 4},
                                                            {psHeaderRow, 8},
                                                            {psFooterRow, 16},
                                                            {19, 32},
                                                            {psNewPage, 64},
                                                            {psRestartPageNr, 128},
                                                            {9, 256},
                                                            {psHiddenRow, 512},
                                                            {psRightToLeft, 1024}}};

// Left out by ExtraStates, so none of these marks ends up in the number the writer stores as
// "states".
constexpr uint64_t kWorkingStates = ParStateBit(psMustReformat) | ParStateBit(psModified) | ParStateBit(psSelected) |
                                    ParStateBit(psFullySelected) | ParStateBit(psHasMarkers);

}  // namespace

// The whole name must match, ignoring ASCII case. Only the first argument of the helper is
// upper-cased, so the names compared against have to be written in capitals.
bool IsWPTFormatName(std::string_view name) {
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char c = a[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != b[i]) return false;
    }
    return true;
  };
  // "ZANT" is the extension of the program's own documents, which are stored in this format.
  return same(name, "WPT") || same(name, "WPTNATIVE") || same(name, "ZANT");
}

std::string EscapeWPTAttribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        // The unsigned cast matters where char is signed: bytes from 128 up would be negative
        // there and would be taken for control characters. A carriage return becomes "&#13;",
        // while a byte such as 0xE9 passes through unchanged.
        if (static_cast<unsigned char>(c) < 32) {
          out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string DecodeWPTAttribute(std::string_view value) {
  // Quotes are removed only as a matching pair; a lone quote, or two different ones, stays part of
  // the value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '&') {
      out += value[i];
      continue;
    }
    const size_t semicolon = value.find(';', i);
    const std::string_view name =
        semicolon == std::string_view::npos ? std::string_view() : value.substr(i + 1, semicolon - i - 1);
    // Stays -1 until a reference is recognised, because 0 is a valid result ("&#0;").
    int byte = -1;
    if (name == "amp") byte = '&';
    else if (name == "quot") byte = '"';
    else if (name == "lt") byte = '<';
    else if (name == "gt") byte = '>';
    else if (name.size() >= 2 && name.size() <= 4 && name[0] == '#') {
      // One to three digits are accepted, and a non-digit sets n to -1, which ends the loop.
      // "&#65;" gives 65, while "&#300;" is over 255 and "&#x41;" has a non-digit, so both remain
      // text.
      int n = 0;
      for (size_t k = 1; k < name.size() && n >= 0; ++k) n = (name[k] >= '0' && name[k] <= '9') ? n * 10 + (name[k] - '0') : -1;
      if (n >= 0 && n < 256) byte = n;
    }
    if (byte < 0) {
      // Only the ampersand is copied here; the following passes copy the rest, so an unknown
      // reference survives whole.
      out += '&';
      continue;
    }
    out += static_cast<char>(byte);
    // The loop's increment then steps past the semicolon.
    i = semicolon;
  }
  return out;
}

bool BracketsHold(std::string_view text) {
  // A bracket at either edge would merge with the delimiters: "a]" would be written as "[[a]]]",
  // where the first "]]" comes one character too early. Empty text is fine.
  if (!text.empty() && (text.front() == '[' || text.back() == ']')) return false;
  return text.find("[[") == std::string_view::npos && text.find("]]") == std::string_view::npos;
}

std::string EscapeWPTChar(char16_t ch) {
  switch (ch) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: break;
  }
  // Works on single UTF-16 units, so a character outside the basic plane comes out as two
  // references, one for each surrogate.
  if (ch < 32 || (ch >= 127 && ch < 160) || ch > 255) return "&#" + std::to_string(static_cast<unsigned>(ch)) + ";";
  if (ch == 160) return "&nbsp;";
  return std::string(1, static_cast<char>(static_cast<uint8_t>(ch)));
}

// Each state bit found adds its value from kModeBits; bit 11 together with psNewPage gives 1 + 64
// = 65.
int ModeFromStates(uint64_t states) {
  int mode = 0;
  for (const auto& [bit, value] : kModeBits) {
    if (states & (uint64_t{1} << bit)) mode |= value;
  }
  return mode;
}

// Inverse of ModeFromStates over the same table. Values without an entry are dropped: 2049 is 2048
// + 1 and yields bit 11 alone.
uint64_t StatesFromMode(int mode) {
  uint64_t states = 0;
  for (const auto& [bit, value] : kModeBits) {
    if (mode & value) states |= uint64_t{1} << bit;
  }
  return states;
}

// Whatever kModeBits covers is removed here, so a state added to that table moves from the
// "states" number to "mode" without further changes.
uint64_t ExtraStates(uint64_t states) {
  uint64_t covered = kWorkingStates | ParStateBit(psIsCell) | ParStateBit(psNewSection);
  for (const auto& [bit, value] : kModeBits) covered |= uint64_t{1} << bit;
  return states & ~covered & kParStateMask;
}

std::string CharAttrText(TWPRTFProps& props, uint32_t index) {
  if (index == 0) return {};
  const CharAttrRecord& record = props.AttrCache().GetCharAttr(index);
  TWPTextStyle style(&props);
  // Copies just the values the record has, so attributes that are not set do not show up in the
  // text.
  for (int k = 1; k <= kCharAttrValueCount; ++k) {
    if (record.Has(k)) style.SetAttr(k, record.Value(k));
  }
  return style.AttrsToText(false, true, false, false);
}

std::string WithoutProtectedBit(TWPRTFProps& props, uint32_t index) {
  if (index == 0) return {};
  // A copy, so the cached entry that other text may use keeps its protected bit. The bit is
  // cleared in both the mask and the ON value, and the changed record gets its own cache entry,
  // which means this call can make the cache grow.
  CharAttrRecord record = props.AttrCache().GetCharAttr(index);
  for (int k : {static_cast<int>(WPAT_CharStyleMask), static_cast<int>(WPAT_CharStyleON)}) {
    if (record.Has(k)) record.Set(k, record.Value(k) & ~StyleBit(afsProtected));
  }
  return CharAttrText(props, props.AttrCache().FindOrAddCharAttr(record));
}

uint32_t CharAttrFromText(TWPRTFProps& props, std::string_view text, bool ignoreFont, bool ignoreSize) {
  if (text.empty()) return 0;
  TWPTextStyle style(&props);
  style.AttrsFromText(text, false, true);
  CharAttrRecord record;
  for (uint32_t slot : style.AttrSlots()) {
    const int code = AttrSlotCode(slot);
    // Codes index the record's values from 1 to kCharAttrValueCount; other attributes in the text
    // have no place in a character record and are skipped.
    if (code < 1 || code > kCharAttrValueCount) continue;
    // Font and charset are dropped together, since the charset belongs to the font being ignored.
    if (ignoreFont && (code == WPAT_CharFont || code == WPAT_CharCharset)) continue;
    if (ignoreSize && code == WPAT_CharFontSize) continue;
    record.Set(code, AttrSlotValue(slot) & 0xFFFF);
  }
  return props.AttrCache().FindOrAddCharAttr(record);
}

}  // namespace zant
