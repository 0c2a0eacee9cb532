// The RTF reader: tokenizer, group stack, destinations and the building of paragraphs and tables.
#include "WPIOReadRTF.h"

#include "WPIOReadRTFImpl.h"

namespace zant {


// ---------------------------------------------------------------- tokenizer

void TWPRTFReader::TImpl::Run(std::string_view input) {
  m_data = reinterpret_cast<const uint8_t*>(input.data());
  m_size = input.size();
  m_pos = 0;
  if (m_block == nullptr) m_block = m_doc.CheckHasBody();
  // The block receives fresh paragraphs; a lone empty paragraph left by clearing is reused.
  if (m_block->FirstPar() != nullptr) {
    TParagraph* only = m_block->FirstPar();
    if (only->NextPar() == nullptr && only->IsEmpty() && only->ParagraphType() != wpPtTable) {
      m_par = only;
      m_lastTop = only;
    } else {
      m_lastTop = m_block->LastPar();
    }
  }
  m_stack[0].UnicodeSkip = 1;

  while (m_pos < m_size) {
    const uint8_t c = m_data[m_pos];
    const uint8_t dest = m_stack[m_depth].Dest;
    if (dest == dPicture && !m_pictBinary && c != '\\' && c != '{' && c != '}') {
      ++m_pos;
      if (c < 33) continue;
      int value = -1;
      if (c >= '0' && c <= '9') value = c - '0';
      else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
      if (value < 0) continue;
      if (m_pictNibble < 0) {
        m_pictNibble = value;
      } else {
        if (m_pict.Data.size() < kMaxPictureBytes) m_pict.Data.push_back(static_cast<uint8_t>(m_pictNibble * 16 + value));
        m_pictNibble = -1;
      }
      continue;
    }
    if (m_opt.Clipboard && c == 0) break;
    switch (c) {
      case '{':
        ++m_pos;
        m_skip = 0;
        PushGroup();
        break;
      case '}':
        ++m_pos;
        m_skip = 0;
        PopGroup();
        break;
      case '\\': {
        ++m_pos;
        if (m_pos >= m_size) break;
        const uint8_t next = m_data[m_pos];
        if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
          std::string_view word;
          bool hasParam = false;
          int32_t param = 0;
          if (!ReadControlWord(word, hasParam, param)) {
            m_pos = m_size;
            break;
          }
          if (word == "u" && hasParam) {
            m_lastKeywordPar = false;
            AppendUnicode(static_cast<char16_t>(param < 0 ? param + 65536 : param));
            m_skip = State().UnicodeSkip;
            break;
          }
          m_skip = 0;
          HandleKeyword(word, hasParam, param);
        } else {
          ++m_pos;
          HandleControlSymbol(next);
        }
        break;
      }
      default:
        if (c >= 32 && c < 128 && m_skip == 0 && m_leadByte < 0 && !m_hyphenNext && IsTextDest(dest)) {
          AppendAsciiRun();
          break;
        }
        if (dest == dSkip) {
          // Skipped groups (embedded data, themes) can be large: their plain bytes are passed over at once.
          while (m_pos < m_size && m_data[m_pos] != '\\' && m_data[m_pos] != '{' && m_data[m_pos] != '}') ++m_pos;
          m_skip = 0;
          break;
        }
        ++m_pos;
        if (c < 32) {
          // A literal tab byte in text is a tab, as some producers write it instead of "\tab".
          if (c == '\t' && IsTextDest(dest) && m_skip == 0) AppendUnicode(u'\t');
          break;
        }
        if (m_skip > 0) {
          --m_skip;
          break;
        }
        AppendByte(c, false);
        break;
    }
  }
  EndOfInput();
}

bool TWPRTFReader::TImpl::ReadControlWord(std::string_view& word, bool& hasParam, int32_t& param) {
  // Words are lower case in the table; capitals in the input are folded into a small local buffer.
  static thread_local char folded[64];
  const size_t start = m_pos;
  bool hasUpper = false;
  while (m_pos < m_size) {
    const uint8_t ch = m_data[m_pos];
    if (ch >= 'a' && ch <= 'z') {
    } else if (ch >= 'A' && ch <= 'Z') {
      hasUpper = true;
    } else {
      break;
    }
    ++m_pos;
  }
  size_t length = m_pos - start;
  if (hasUpper || length > sizeof(folded)) {
    length = std::min(length, sizeof(folded));
    for (size_t i = 0; i < length; ++i) {
      const char ch = static_cast<char>(m_data[start + i]);
      folded[i] = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    word = std::string_view(folded, length);
  } else {
    word = std::string_view(reinterpret_cast<const char*>(m_data + start), length);
  }
  hasParam = false;
  param = 0;
  bool negative = false;
  if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && m_data[m_pos + 1] >= '0' &&
      m_data[m_pos + 1] <= '9') {
    negative = true;
    ++m_pos;
  }
  int64_t value = 0;
  int digits = 0;
  while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
    // Up to nine significant digits; further digits are read but do not change the value.
    if (digits < 9 || value == 0) {
      value = value * 10 + (m_data[m_pos] - '0');
      if (value != 0) ++digits;
    }
    hasParam = true;
    ++m_pos;
  }
  if (hasParam) param = static_cast<int32_t>(negative ? -value : value);
  if (m_pos >= m_size) return true;
  const uint8_t delimiter = m_data[m_pos];
  if (delimiter == 0) return false;
  if (delimiter <= ' ') ++m_pos;
  return true;
}

void TWPRTFReader::TImpl::HandleControlSymbol(uint8_t c) {
  switch (c) {
    case '\\':
    case '{':
    case '}':
      if (m_skip > 0) {
        --m_skip;
        return;
      }
      AppendByte(c, false);
      return;
    case '~':
      m_skip = 0;
      AppendUnicode(160);
      return;
    case '_':
      m_skip = 0;
      AppendUnicode(kNonBreakingHyphen);
      return;
    case '-':
      m_skip = 0;
      m_hyphenNext = true;
      return;
    case '\'': {
      auto hex = [](uint8_t h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      if (m_pos + 1 < m_size && hex(m_data[m_pos]) >= 0 && hex(m_data[m_pos + 1]) >= 0) {
        const int value = hex(m_data[m_pos]) * 16 + hex(m_data[m_pos + 1]);
        m_pos += 2;
        if (m_skip > 0) {
          --m_skip;
          return;
        }
        AppendByte(static_cast<uint8_t>(value), true);
      } else {
        AppendByte('\'', false);
      }
      return;
    }
    case '*': {
      m_skip = 0;
      // The next control word decides: a known destination opens, anything else skips the group.
      size_t p = m_pos;
      while (p < m_size && m_data[p] <= ' ') ++p;
      if (p < m_size && m_data[p] == '\\' && p + 1 < m_size && std::isalpha(m_data[p + 1])) {
        m_pos = p + 1;
        std::string_view word;
        bool hasParam = false;
        int32_t param = 0;
        if (!ReadControlWord(word, hasParam, param)) {
          m_pos = m_size;
          return;
        }
        const TWPRTFTagParams* tag = m_keywords.Find(word);
        if (tag != nullptr && tag->Kind == wprtfDestination) {
          const int32_t value = (tag->DefaultOnly || !hasParam) ? tag->Default : param;
          StartDestination(*tag, value, true);
          return;
        }
        if (tag != nullptr && tag->Action == raCharStyle && State().Dest == dStyleSheet) {
          DoProperty(kgCharacter, raCharStyle, 0, hasParam ? param : 0);
          return;
        }
      }
      State().Dest = dSkip;
      return;
    }
    default:
      // Other control symbols ("\:", "\|", a line end meaning "par") are rare; a line end is a paragraph.
      if (c == '\n' || c == '\r') {
        m_skip = 0;
        HandleKeyword("par", false, 0);
      }
      return;
  }
}

void TWPRTFReader::TImpl::HandleKeyword(std::string_view word, bool hasParam, int32_t param) {
  const TWPRTFTagParams* tag = m_keywords.Find(word);
  if (tag == nullptr) return;
  const int32_t value = (tag->DefaultOnly || !hasParam) ? tag->Default : param;
  const bool wasPar = m_lastKeywordPar;
  m_lastKeywordPar = false;
  switch (tag->Kind) {
    case wprtfChar:
      AppendUnicode(static_cast<char16_t>(tag->Action));
      break;
    case wprtfDestination:
      StartDestination(*tag, value, false);
      break;
    case wprtfProperty:
      try {
        DoProperty(tag->Group, tag->Action & 0xFFFF, tag->Action >> 16, value);
      } catch (const std::exception&) {
        // A failing property handler is skipped; reading goes on.
      }
      if ((tag->Action & 0xFFFF) == raPar) m_lastKeywordPar = true;
      else if ((tag->Action & 0xFFFF) != raPar && wasPar && State().Dest != dBody) m_lastKeywordPar = wasPar;
      break;
  }
}

void TWPRTFReader::TImpl::PushGroup() {
  if (m_depth + 1 >= kMaxGroupDepth) {
    // Past the cap a group shares its parent's state; only its destination is kept, so that a skipped
    // group ("\*\htmltag") in it ends with it and the text after it is still read.
    m_overflowDests.push_back(State().Dest);
    m_owner.AddLoadWarning("RTF: groups nested deeper than " + std::to_string(kMaxGroupDepth) +
                           " were read into their enclosing group");
    return;
  }
  if (static_cast<size_t>(m_depth + 1) >= m_stack.size()) m_stack.resize(m_stack.size() * 2);
  TGroupState& parent = m_stack[m_depth];
  TGroupState& child = m_stack[m_depth + 1];
  child.Char = parent.Char;
  child.ParAttrs = parent.ParAttrs;
  child.Tabs = parent.Tabs;
  child.Dest = parent.Dest;
  child.ParentDest = parent.Dest;
  child.InTable = parent.InTable;
  child.TableLevel = parent.TableLevel;
  child.CodePage = parent.CodePage;
  child.FontCharset = parent.FontCharset;
  child.SymbolFont = parent.SymbolFont;
  child.UnicodeSkip = parent.UnicodeSkip;
  child.StyleNumber = parent.StyleNumber;
  child.ListOverride = parent.ListOverride;
  child.ListLevel = parent.ListLevel;
  child.BorderSide = parent.BorderSide;
  child.RightToLeft = parent.RightToLeft;
  child.ParHidden = parent.ParHidden;
  child.StyleDefinition = parent.Dest == dStyleSheet;
  if (parent.Dest == dDocVar) m_buffer += kDocVarPartMark;
  child.SavesBlock = false;
  ++m_depth;
  if (child.StyleDefinition) {
    m_style = TWPRTFReadStyle();
    m_buffer.clear();
  }
}

void TWPRTFReader::TImpl::PopGroup() {
  if (!m_overflowDests.empty()) {
    State().Dest = m_overflowDests.back();
    m_overflowDests.pop_back();
    return;
  }
  if (m_depth == 0) return;  // a "}" without its "{" is ignored
  TGroupState& closing = m_stack[m_depth];
  TGroupState& parent = m_stack[m_depth - 1];
  const uint8_t oldDest = closing.Dest;
  --m_depth;
  // The document's last paragraph, ended by the closing brace instead of "par", keeps its attributes.
  if (m_depth == 0) {
    parent.ParAttrs = closing.ParAttrs;
    parent.Tabs = closing.Tabs;
    parent.StyleNumber = closing.StyleNumber;
    parent.ListOverride = closing.ListOverride;
    parent.ListLevel = closing.ListLevel;
    parent.RightToLeft = closing.RightToLeft;
    parent.ParHidden = closing.ParHidden;
  }
  if (closing.StyleDefinition) FinishStyle(closing);
  if (oldDest != parent.Dest || closing.SavesBlock) FinishGroup(oldDest, parent.Dest, closing);
  // A field ends with its group.
  while (!m_fields.empty() && m_fields.back().Depth > m_depth) {
    FinishField(m_fields.back());
    m_fields.pop_back();
  }
  if (!closing.Char.SameValues(parent.Char)) m_attrValid = false;
}

// ---------------------------------------------------------------- characters

uint32_t TWPRTFReader::TImpl::CurrentAttr() {
  if (!m_attrValid) {
    // Documents switch between a few formattings all the time; a small memo of recent ones saves the lookups.
    const CharAttrRecord& record = State().Char;
    bool found = false;
    for (TAttrMemo& memo : m_attrMemo) {
      if (memo.Valid && memo.Record.SameValues(record)) {
        m_attrIndex = memo.Index;
        found = true;
        break;
      }
    }
    if (!found) {
      m_attrIndex = m_cache.FindOrAddCharAttr(record);
      TAttrMemo& slot = m_attrMemo[m_attrMemoNext];
      m_attrMemoNext = (m_attrMemoNext + 1) % kAttrMemoSize;
      slot.Record = record;
      slot.Index = m_attrIndex;
      slot.Valid = true;
    }
    m_attrValid = true;
  }
  return m_attrIndex;
}

void TWPRTFReader::TImpl::AppendByte(uint8_t byte, bool escaped) {
  TGroupState& state = State();
  const uint8_t dest = state.Dest;
  if (IsTextDest(dest)) {
    const int cp = state.CodePage;
    if (cp != 0 && IsDoubleByteCodePage(cp)) {
      if (m_leadByte >= 0) {
        const uint8_t lead = static_cast<uint8_t>(m_leadByte);
        m_leadByte = -1;
        AppendTextChar(DecodePair(cp, lead, byte));
        return;
      }
      if (IsDBCSLeadByte(cp, byte) && !(escaped && byte < 33)) {
        if (!escaped && m_pos < m_size) {
          // A raw lead byte takes the next byte as its trail, whatever it is ("{", "}" and "\" included).
          const uint8_t trail = m_data[m_pos++];
          AppendTextChar(DecodePair(cp, byte, trail));
        } else {
          m_leadByte = byte;
        }
        return;
      }
    }
    if (byte < 128 || state.SymbolFont) {
      AppendTextChar(byte);
    } else {
      AppendTextChar(DecodeByte(cp == 0 ? m_codePage : cp, byte));
    }
    return;
  }
  switch (dest) {
    case dFontTable:
      FontTableChar(byte);
      return;
    case dColorTable:
      if (byte == ';') ColorTableEnd();
      return;
    default:
      if (IsBufferDest(dest)) {
        // Texts of a double-byte page (list level texts among them) keep their two-byte characters.
        const int cp = state.CodePage != 0 ? state.CodePage : m_codePage;
        if (IsDoubleByteCodePage(cp) && (m_leadByte >= 0 || (byte >= 128 && IsDBCSLeadByte(cp, byte)))) {
          if (m_leadByte < 0) {
            m_leadByte = byte;
            return;
          }
          AppendUtf8(m_buffer, DecodePair(cp, static_cast<uint8_t>(m_leadByte), byte));
          m_leadByte = -1;
          return;
        }
        if (byte < 128) {
          m_buffer += static_cast<char>(byte);
        } else {
          AppendUtf8(m_buffer, DecodeByte(m_codePage, byte));
        }
      }
      return;
  }
}

void TWPRTFReader::TImpl::AppendUnicode(char16_t ch) {
  m_leadByte = -1;
  const uint8_t dest = State().Dest;
  if (IsTextDest(dest)) {
    AppendTextChar(ch);
  } else if (dest == dFontTable) {
    if (ch < 128) FontTableChar(static_cast<uint8_t>(ch));
    else AppendUtf8(m_fontName, ch);
  } else if (IsBufferDest(dest)) {
    AppendUtf8(m_buffer, ch);
  }
}

void TWPRTFReader::TImpl::AppendToBuffer(uint32_t cp) { AppendUtf8(m_buffer, cp); }

// Inserts a text object at the end of the current paragraph; a paired object shares the pair id of its partner.
TWPTextObj* TWPRTFReader::TImpl::AppendObject(TWPTextObjType type, bool paired, bool closing, int pairId) {
  if (!IsTextDest(State().Dest)) return nullptr;
  TParagraph* par = PrepareParagraph();
  if (par == nullptr) return nullptr;
  FlushText();
  if (par->ObjectList().size() >= kMaxObjectsPerParagraph) {
    // A paragraph refers to its objects by 16-bit numbers: the rest go on in a paragraph of their own.
    m_owner.AddLoadWarning("RTF: a paragraph with more than " + std::to_string(kMaxObjectsPerParagraph) +
                           " objects was split");
    EndParagraph(false);
    par = PrepareParagraph();
    if (par == nullptr) return nullptr;
  }
  auto object = TWPTextObj::Create(type);
  char16_t code = kObjCharSingle;
  if (paired) {
    object->SetObjFlags(wpobjfPaired | (closing ? wpobjfClosing : wpobjfOpening));
    object->SetPairId(pairId);
    code = closing ? kObjCharClosing : kObjCharOpening;
  }
  return par->AppendObject(std::move(object), code, CurrentAttr());
}

// Plain ASCII text is most of a document: a run of it goes into the paragraph in one step.
void TWPRTFReader::TImpl::AppendAsciiRun() {
  char16_t run[256];
  int count = 0;
  size_t pos = m_pos;
  // Bytes that end a run: escapes, braces and 8-bit bytes (1); control bytes but the tab are dropped (2).
  static const auto kClass = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 32; ++b) table[b] = b == '\t' ? 0 : 2;
    for (int b = 128; b < 256; ++b) table[b] = 1;
    table['\\'] = table['{'] = table['}'] = 1;
    return table;
  }();
  const size_t end = std::min(m_size, m_pos + 256);
  while (pos < end) {
    const uint8_t c = m_data[pos];
    const uint8_t kind = kClass[c];
    if (kind == 1) break;
    ++pos;
    run[count] = c;
    count += kind == 0;  // line ends in the input are not text
  }
  m_pos = pos;
  if (count == 0) return;
  TParagraph* par = PrepareParagraph();
  if (par == nullptr) return;
  if (!m_fields.empty() && m_fields.back().HideResult) {
    TFieldState& field = m_fields.back();
    for (int i = 0; i < count && field.Result.size() < kMaxStoredResult; ++i) AppendStoredResult(field, run[i]);
    return;
  }
  BufferChars(par, run, count, CurrentAttr());
}

void TWPRTFReader::TImpl::BufferChars(TParagraph* par, const char16_t* chars, int count, uint32_t attr) {
  if (par != m_runPar) {
    FlushText();
    m_runPar = par;
  }
  if (m_runs.empty() || m_runs.back().first != attr) m_runs.emplace_back(attr, static_cast<int>(m_runText.size()));
  m_runText.insert(m_runText.end(), chars, chars + count);
}

// Stores the buffered text in its paragraph; everything that looks at or changes a paragraph's text calls it first.
void TWPRTFReader::TImpl::FlushText() {
  if (m_runPar != nullptr && !m_runText.empty()) {
    const int total = static_cast<int>(m_runText.size());
    for (size_t i = 0; i < m_runs.size(); ++i) {
      const int start = m_runs[i].second;
      const int end = i + 1 < m_runs.size() ? m_runs[i + 1].second : total;
      m_runPar->AppendChars(m_runText.data() + start, end - start, m_runs[i].first, m_runPar->CharCount() + total - start);
    }
  }
  m_runText.clear();
  m_runs.clear();
  m_runPar = nullptr;
}

// A computed field's stored result is kept without its formatting: a symbol font's character keeps its font
// in the private-use form other programs give it.
void TWPRTFReader::TImpl::AppendStoredResult(TFieldState& field, char16_t ch) {
  if (State().SymbolFont && ch >= 32 && ch < 256) ch = static_cast<char16_t>(0xF000 + ch);
  AppendUtf8(field.Result, ch);
}

void TWPRTFReader::TImpl::AppendTextChar(char16_t ch) {
  TParagraph* par = PrepareParagraph();
  if (par == nullptr) return;
  // Field results of page numbers and dates are computed when shown: their stored result goes with the object.
  if (!m_fields.empty()) {
    TFieldState& field = m_fields.back();
    if (field.HideResult) {
      if (field.Result.size() < kMaxStoredResult) AppendStoredResult(field, ch);
      return;
    }
  }
  uint32_t value = CurrentAttr();
  if (m_hyphenNext) {
    value |= kCharHyphenationPoint;
    m_hyphenNext = false;
  }
  BufferChars(par, &ch, 1, value);
}

// ---------------------------------------------------------------- font and colour tables

void TWPRTFReader::TImpl::FontTableChar(uint8_t byte) {
  if (byte == ';') {
    if (!m_fontName.empty() && m_fontName.back() == '$') {
      m_fontName += ';';
      return;
    }
    EndFontEntry();
    return;
  }
  if (m_fontNameDone) return;
  if (byte == ' ' && m_fontName.empty()) return;
  if (byte < 128) {
    m_fontName += static_cast<char>(byte);
  } else {
    const int cp = m_fontCharset >= 0 ? FontCodePage(m_fontCharset) : m_codePage;
    AppendUtf8(m_fontName, DecodeByte(cp == 0 ? m_codePage : cp, byte));
  }
}

void TWPRTFReader::TImpl::EndFontEntry() {
  std::string name = m_fontName;
  const size_t cut = name.find_first_of("($");
  if (cut != std::string::npos) name.resize(cut);
  name = std::string(TrimView(name));
  // An entry without a name still gives its text a character set (writers use it for text in no font).
  TFontEntry* slot = (!name.empty() || m_fontCharset >= 0) ? FontEntry(m_fontNumber, true) : nullptr;
  if (slot != nullptr) {
    int charset = m_fontCharset;
    if (charset == 0 && (name == "Symbol" || name.rfind("Wingdings", 0) == 0 || name == "Webdings")) charset = 2;
    if (name == "Free 3 of 9 Extended" && charset > 0) charset = 1;
    TFontEntry& entry = *slot;
    entry.Index = m_opt.IgnoreFonts || name.empty() ? -1 : m_props.FindOrAddFont(name);
    entry.Charset = charset;
    entry.Symbol = charset == 2;
    // A set without a known code page reads as the document's code page (0).
    entry.CodePage = charset > 2 ? FontCodePage(charset) : (charset == 0 ? 1252 : 0);
    if (entry.Index >= 0 && charset >= 0) m_props.AddFontCharset(entry.Index, charset);
    if (!name.empty() && m_fontNumber == m_defaultFontNumber && !m_opt.IgnoreFonts) m_defaultFontIndex = entry.Index;
  }
  m_fontName.clear();
  m_fontNameDone = false;
  m_fontCharset = -1;
  m_fontNumber = -1;
}

void TWPRTFReader::TImpl::ColorTableEnd() {
  if (static_cast<int>(m_colors.size()) >= kMaxColors) return;
  int index = 0;
  if (m_colorHasValue) {
    if (m_red == 0 && m_green == 0 && m_blue == 0 && !m_colors.empty()) {
      index = 15;
    } else {
      index = m_props.FindOrAddColor(static_cast<uint32_t>(m_red + m_green * 256 + m_blue * 65536));
    }
  }
  m_colors.push_back(index);
  m_red = m_green = m_blue = 0;
  m_colorHasValue = false;
}

TWPRTFDataBlock* TWPRTFReader::TImpl::SectionBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range) {
  if (m_owner.LoadingForInsert()) return nullptr;
  for (int i = 0; i < m_doc.BlockCount(); ++i) {
    TWPRTFDataBlock* block = m_doc.BlockAt(i);
    if (block->Kind() == kind && block->Range() == range && block->Name().empty() &&
        block->UsedForSectionID() == m_sectionId) {
      m_doc.ClearBlock(block, true);
      return block;
    }
  }
  TWPRTFDataBlock* block = m_doc.AddBlock(kind, range, std::string());
  if (block != nullptr) block->SetUsedForSectionID(m_sectionId);
  return block;
}

TFontEntry* TWPRTFReader::TImpl::FontEntry(int number, bool create) {
  if (number < 0) return nullptr;
  if (number < kDirectFontNumbers) return &m_fonts[static_cast<size_t>(number)];
  auto it = m_highFonts.find(number);
  if (it != m_highFonts.end()) return &it->second;
  if (!create || m_highFonts.size() >= static_cast<size_t>(kMaxFonts)) return nullptr;
  return &m_highFonts[number];
}

void TWPRTFReader::TImpl::SelectFont(int number) {
  TGroupState& state = State();
  const TFontEntry* found = FontEntry(number, false);
  if (found == nullptr) return;
  const TFontEntry& entry = *found;
  if (!m_opt.IgnoreFonts && entry.Index >= 0) SetCharValue(state.Char, WPAT_CharFont, entry.Index);
  if (entry.Charset >= 0) SetCharValue(state.Char, WPAT_CharCharset, entry.Charset);
  state.FontCharset = entry.Charset;
  state.SymbolFont = entry.Symbol;
  // Fonts without a charset (or "default") follow the document's code page.
  state.CodePage = entry.Charset < 0 || entry.Charset == 1 ? m_codePage : entry.CodePage;
  m_leadByte = -1;
  m_attrValid = false;
}

// ---------------------------------------------------------------- destinations

void TWPRTFReader::TImpl::FinishStyle(const TGroupState& closing) {
  std::string name(TrimView(m_buffer));
  if (!name.empty() && name.back() == ';') name.pop_back();
  m_style.Name = std::string(TrimView(name));
  m_buffer.clear();
  if (!m_style.Name.empty() && m_styleDefs.size() >= kMaxStyles) {
    m_owner.AddLoadWarning("RTF: more than " + std::to_string(kMaxStyles) + " styles; the rest were not read");
  } else if (!m_style.Name.empty()) {
    m_owner.m_styles.push_back(m_style);
    TStyleDef def;
    def.Info = m_style;
    def.Char = closing.Char;
    def.Char.Set(WPAT_CharStyleSheet, -1);
    def.ParAttrs = closing.ParAttrs;
    def.Tabs = closing.Tabs;
    m_styleDefs.push_back(std::move(def));
    const size_t index = m_styleDefs.size() - 1;
    if (m_style.Number >= 0 && m_style.Number < 100000) {
      (m_style.CharacterStyle ? m_charStyleDefs : m_parStyleDefs)[m_style.Number] = index;
    }
    // Without "-onlyusedstyles," every style goes into the document's style sheet under its name.
    if (!m_opt.OnlyUsedStyles) MapStyle(index);
  }
  m_style = TWPRTFReadStyle();
}

// Adds a style read from the file to the document's style sheet (or finds the one of its name) and returns
// its id. A style used with "-onlyusedstyles," brings its based-on styles along, as it needs their values.
int TWPRTFReader::TImpl::MapStyle(size_t index, int depth) {
  if (index >= m_styleDefs.size()) return 0;
  if (m_styleDefs[index].Id != 0) return m_styleDefs[index].Id;
  TWPRTFStyleCollection& sheet = m_props.ParStyles();
  const int before = sheet.Count();
  TWPRTFStyleElement* element = sheet.FindOrAddStyle(m_styleDefs[index].Info.Name, m_doc.DocumentBit());
  if (element == nullptr) return 0;
  TStyleDef& def = m_styleDefs[index];
  const bool existed = sheet.Count() == before;
  def.Id = element->ID();
  if (!existed || !m_opt.DontOverwriteStyles) {
    def.TookAttrs = true;
    TWPTextStyle& style = element->TextStyle();
    for (int code = 1; code <= kCharAttrValueCount; ++code) {
      if (def.Char.Has(code)) style.SetAttr(code, def.Char.Value(code));
    }
    for (uint32_t slot : def.ParAttrs) style.SetAttr(AttrSlotCode(slot), AttrSlotValue(slot));
    for (uint32_t entry : def.Tabs) {
      const TWPTabStop tab = TabEntryToStop(entry);
      style.AddTab(tab.Position, tab.Kind, tab.Fill, tab.Color);
    }
    if (def.Info.Default) element->SetIsDefault(true);
  }
  const bool character = def.Info.CharacterStyle;
  if (def.Info.Number >= 0) (character ? m_charStyleIds : m_styleIds)[def.Info.Number] = def.Id;
  const int id = def.Id;
  const int basedOn = def.Info.BasedOn;
  if (m_opt.OnlyUsedStyles && basedOn >= 0 && depth < TWPRTFStyleCollection::kMaxStyleChain) {
    const auto& defs = character ? m_charStyleDefs : m_parStyleDefs;
    auto base = defs.find(basedOn);
    if (base != defs.end()) MapStyle(base->second, depth + 1);
  }
  return id;
}

int TWPRTFReader::TImpl::ParStyleId(int number) {
  auto found = m_styleIds.find(number);
  if (found != m_styleIds.end()) return found->second;
  auto def = m_parStyleDefs.find(number);
  return def != m_parStyleDefs.end() ? MapStyle(def->second) : 0;
}

int TWPRTFReader::TImpl::CharStyleId(int number) {
  auto found = m_charStyleIds.find(number);
  if (found != m_charStyleIds.end()) return found->second;
  auto def = m_charStyleDefs.find(number);
  return def != m_charStyleDefs.end() ? MapStyle(def->second) : 0;
}

// Based-on and next-style numbers become links between the document's styles; the sheet refuses cycles.
void TWPRTFReader::TImpl::ResolveStyleLinks() {
  TWPRTFStyleCollection& sheet = m_props.ParStyles();
  for (const TStyleDef& def : m_styleDefs) {
    if (def.Id == 0 || !def.TookAttrs) continue;
    TWPRTFStyleElement* element = sheet.StyleElementById(def.Id);
    if (element == nullptr) continue;
    const std::map<int, int>& ids = def.Info.CharacterStyle ? m_charStyleIds : m_styleIds;
    auto base = ids.find(def.Info.BasedOn);
    if (def.Info.BasedOn >= 0 && base != ids.end() && base->second != def.Id) sheet.SetBasedOn(*element, base->second);
    if (def.Info.CharacterStyle) continue;
    auto next = m_styleIds.find(def.Info.Next);
    if (def.Info.Next >= 0 && next != m_styleIds.end() && next->second != def.Id) {
      if (const TWPRTFStyleElement* target = sheet.StyleElementById(next->second)) {
        element->SetNextStyleName(target->Name());
      }
    }
  }
}

void TWPRTFReader::TImpl::StartFieldResult(TFieldState& field) {
  if (field.ResultStarted) return;
  field.ResultStarted = true;
  std::string_view rest = field.Instruction;
  const std::string name = UpperAscii(NextWord(rest));
  if (name.empty()) return;
  TWPTextObj* object = nullptr;
  if (field.HideResult) return;
  // The result stays text between the opening and the closing object of the field; fields this system does
  // not compute (SEQ, PAGEREF, REF, TOC, ...) show it as it was stored.
  // Only a field whose opening object was placed gets a closing one.
  const int pairId = TWPTextObj::NewPairId();
  field.PairKind = name == "HYPERLINK" ? wpobjHyperlink
                   : (name == "MERGEFIELD" || name == "FORMTEXT") ? wpobjMergeField
                                                                  : wpobjTextObject;
  object = AppendObject(field.PairKind, true, false, pairId);
  if (object == nullptr) return;
  field.PairId = pairId;
  field.OpenBlock = m_block;
  field.OpenCell = m_par != nullptr ? m_par->Cell() : nullptr;
  if (name == "HYPERLINK") {
    std::string target;
    bool bookmark = false;
    while (!rest.empty()) {
      std::string_view word = NextWord(rest);
      if (word == "\\l") bookmark = true;
      else if (!word.empty() && word[0] == '\\') NextWord(rest);
      else if (target.empty()) target = std::string(word);
    }
    object->SetSource(bookmark ? "#" + target : target);
  } else if (name == "MERGEFIELD") {
    object->SetName(std::string(NextWord(rest)));
    object->SetParams(std::string(TrimView(rest)));
  } else if (name == "FORMTEXT") {
    // A form field is an edit field: its name, default text and format come from the form field data.
    object->SetFlag(wpobjfEditField, true);
    object->SetName(field.FormName);
    object->SetSource(field.FormDefault);
    object->SetParams(field.FormFormat);
  } else {
    SetFieldInstruction(*object, field);
  }
}

// A field object of the other kinds: its name, and the whole instruction as its command; the result is apart.
void TWPRTFReader::TImpl::SetFieldInstruction(TWPTextObj& object, const TFieldState& field) {
  std::string_view rest = field.Instruction;
  const std::string name = UpperAscii(NextWord(rest));
  object.SetName(name == "TOC" ? "__TOC__" : name);
  object.SetSource(std::string(TrimView(field.Instruction)));
}

bool TWPRTFReader::TImpl::ReadObjectFieldValue(uint32_t extra, int32_t param) {
  if (m_fields.empty() || m_fields.back().Depth != m_depth || State().Dest != dField) return false;
  TFieldState& field = m_fields.back();
  switch (extra) {
    case 2: field.ObjOpen = param; return true;
    case 3: field.ObjClose = param; return true;
    case 4: field.ObjIParam = param; return true;
    case 7: field.ObjFrame = param; return true;
    case 8: field.ObjMode = param; return true;
    default: return false;
  }
}

// "WPTOBJ" fields: the object of the kind given, with its name and command from the instruction.
bool TWPRTFReader::TImpl::FinishObjectField(const TFieldState& field) {
  if (field.ObjOpen < 0 && field.ObjClose < 0) return false;
  std::string_view rest = field.Instruction;
  if (UpperAscii(NextWord(rest)) != "WPTOBJ") return false;
  const int kind = field.ObjOpen >= 0 ? field.ObjOpen : field.ObjClose;
  if (kind < 0 || kind >= kTextObjTypeCount) return true;  // no such kind: the field is dropped
  const auto type = static_cast<TWPTextObjType>(kind);
  TWPTextObj* object = nullptr;
  if (field.ObjOpen >= 0 && field.ObjClose >= 0) {
    object = AppendObject(type, false, false, 0);
  } else if (field.ObjOpen >= 0) {
    const int pairId = TWPTextObj::NewPairId();
    object = AppendObject(type, true, false, pairId);
    if (object != nullptr && m_objectPairs.size() < 10000) m_objectPairs.emplace_back(kind, pairId);
  } else {
    // The closing object closes the last open object of its kind.
    auto open = std::find_if(m_objectPairs.rbegin(), m_objectPairs.rend(),
                             [kind](const std::pair<int, int>& pair) { return pair.first == kind; });
    if (open == m_objectPairs.rend()) return true;
    const int pairId = open->second;
    m_objectPairs.erase(std::next(open).base());
    AppendObject(type, true, true, pairId);
    return true;
  }
  if (object == nullptr) return true;
  object->SetName(std::string(NextWord(rest)));
  object->SetSource(std::string(TrimView(rest)));
  if (field.ObjIParam != 0) object->SetIParam(field.ObjIParam);
  if (field.ObjFrame != 0) object->SetFrameFlags(field.ObjFrame);
  if (field.ObjMode != 0) object->SetPositionMode(field.ObjMode);
  return true;
}

void TWPRTFReader::TImpl::FinishField(TFieldState& field) {
  FlushText();
  if (FinishObjectField(field)) return;
  // The cell the closing object would go into: the open paragraph's, else the table's open cell.
  const TParagraph* cellHere = m_par != nullptr ? m_par->Cell()
                               : (State().InTable ? Level(State().TableLevel).Cell : nullptr);
  if (field.PairId != 0 && (field.OpenBlock != m_block || cellHere != field.OpenCell)) {
    // A result that began in a note, a header, a table cell or the text around a table and ends elsewhere
    // ends with the text it began in.
    if (m_unclosedResults.size() < kMaxUnclosedResults) m_unclosedResults.push_back(field);
  } else if (field.PairId != 0) {
    std::string_view rest = field.Instruction;
    const std::string name = UpperAscii(NextWord(rest));
    if (TWPTextObj* closing = AppendObject(field.PairKind, true, true, field.PairId)) {
      if (name == "FORMTEXT") closing->SetFlag(wpobjfEditField, true);
      if (field.PairKind == wpobjTextObject) closing->SetName(name == "TOC" ? "__TOC__" : name);
    }
  } else if (!field.ClosedWithItsText && !field.PictureResult && !TrimView(field.Instruction).empty() &&
             field.Name != "HYPERLINK" &&
             field.Name != "MERGEFIELD" && field.Name != "FORMTEXT") {
    // Page numbers and dates are shown by one field object that keeps the stored result; so is a field
    // without a result group.
    if (TWPTextObj* object = AppendObject(wpobjTextObject, false, false, 0)) {
      SetFieldInstruction(*object, field);
      object->SetParams(field.Result);
    }
  }
  std::string_view rest = field.Instruction;
  const std::string name = UpperAscii(NextWord(rest));
  TWPRTFReadMarker marker;
  marker.Kind = name == "HYPERLINK" ? TWPRTFReadMarker::Hyperlink
                : (name == "MERGEFIELD" ? TWPRTFReadMarker::MergeField : TWPRTFReadMarker::Field);
  if (marker.Kind == TWPRTFReadMarker::Hyperlink) {
    // The target is the first argument; "\l" gives a bookmark as "#name".
    std::string target;
    bool bookmark = false;
    for (std::string_view word = NextWord(rest); !word.empty() || !rest.empty(); word = NextWord(rest)) {
      if (word == "\\l") bookmark = true;
      else if (!word.empty() && word[0] == '\\') NextWord(rest);
      else if (target.empty()) target = std::string(word);
      if (rest.empty()) break;
    }
    marker.Name = bookmark ? "#" + target : target;
  } else if (marker.Kind == TWPRTFReadMarker::MergeField) {
    marker.Name = std::string(NextWord(rest));
    marker.Command = std::string(TrimView(rest));
  } else {
    marker.Name = name;
    marker.Command = std::string(TrimView(rest));
  }
  marker.Paragraph = m_par;
  marker.Position = m_par ? m_par->CharCount() : 0;
  m_owner.m_markers.push_back(std::move(marker));
}

// The closing object of a field's result at the end of a paragraph.
void TWPRTFReader::TImpl::AppendFieldClosing(TParagraph& par, const TFieldState& field) {
  if (par.ObjectList().size() >= kMaxObjectsPerParagraph) return;
  std::string_view rest = field.Instruction;
  const std::string name = UpperAscii(NextWord(rest));
  auto closing = TWPTextObj::Create(field.PairKind);
  closing->SetObjFlags(wpobjfPaired | wpobjfClosing);
  closing->SetPairId(field.PairId);
  if (name == "FORMTEXT") closing->SetFlag(wpobjfEditField, true);
  if (field.PairKind == wpobjTextObject) closing->SetName(name == "TOC" ? "__TOC__" : name);
  par.AppendObject(std::move(closing), kObjCharClosing, CurrentAttr());
}

// The text of a table cell (or, for no cell, of the block outside its tables) ends: the results of fields
// that began in it and have not ended close at its end, so that no field spans the boundary.
void TWPRTFReader::TImpl::CloseResultsEndingWith(const TParagraph* cell, TParagraph* last) {
  if (last == nullptr || last->ParagraphType() == wpPtTable) return;
  auto endsHere = [this, cell](const TFieldState& field) {
    return field.PairId != 0 && field.OpenBlock == m_block && field.OpenCell == cell;
  };
  for (TFieldState& field : m_fields) {
    if (!endsHere(field)) continue;
    AppendFieldClosing(*last, field);
    field.PairId = 0;
    field.ClosedWithItsText = true;
  }
  for (auto it = m_unclosedResults.begin(); it != m_unclosedResults.end();) {
    if (!endsHere(*it)) {
      ++it;
      continue;
    }
    AppendFieldClosing(*last, *it);
    it = m_unclosedResults.erase(it);
  }
}

// Opens a picture file named inside the document. Only relative names below the document's folder are
// resolved, never addresses; the file must be a regular file below the image size cap. Documents without
// a folder (downloads, the clipboard, strings) open no files at all.
std::shared_ptr<TWPOImage> TWPRTFReader::TImpl::LoadLinkedPicture(const std::string& name) {
  namespace fs = std::filesystem;
  const std::string folder = !m_owner.Path().empty() ? m_owner.Path() : (m_owner.FileName().empty() ? "" : ".");
  if (name.empty() || folder.empty() || m_opt.Clipboard) return nullptr;
  if (name.find("://") != std::string::npos || name.rfind("\\\\", 0) == 0) return nullptr;
  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const fs::path path(relative);
  if (path.is_absolute() || path.has_root_name()) return nullptr;
  for (const fs::path& part : path) {
    if (part == "..") return nullptr;
  }
  const fs::path file = fs::path(folder) / path;
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return nullptr;
  const uintmax_t size = fs::file_size(file, error);
  if (error || size == 0 || size > kMaxPictureBytes) return nullptr;
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) return nullptr;
  auto image = std::make_shared<TWPOImage>();
  std::string type = file.extension().string();
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool loaded = false;
  if (type == ".PNG") {
    loaded = image->LoadPictureData(TWPGraphicKind::Png, data);
  } else if (type == ".GIF") {
    loaded = image->LoadPictureData(TWPGraphicKind::Gif, data);
  } else {
    image->SetTypeString(type);
    loaded = image->LoadFromData(data, 0);
  }
  if (!loaded) return nullptr;
  image->SetStreamName(file.string());
  image->SetDocument(&m_doc);
  return image;
}

// Makes an image object of the picture read and inserts it; pictures that cannot be loaded are dropped.
TWPTextObj* TWPRTFReader::TImpl::InsertPicture() {
  // The stored result of a field whose picture was loaded from its file is not shown twice.
  if (!m_fields.empty() && m_fields.back().PictureResult) return nullptr;
  const std::string& type = m_pict.TypeName;
  if (type == "WPTOBJ") {
    // The engine's own object record: any embedded object, with its properties.
    std::shared_ptr<TWPObject> embedded = TWPObjectRecord::Load(m_pict.Data, &m_doc);
    if (!embedded) return nullptr;
    if (m_pict.GoalWidth > 0 && embedded->WidthTW() == 0) embedded->SetWidthTW(std::min(m_pict.GoalWidth, 1000000));
    if (m_pict.GoalHeight > 0 && embedded->HeightTW() == 0) embedded->SetHeightTW(std::min(m_pict.GoalHeight, 1000000));
    const bool image = dynamic_cast<TWPOImage*>(embedded.get()) != nullptr;
    TWPTextObj* object = AppendObject(image ? wpobjImage : wpobjCustom, false, false, 0);
    if (object != nullptr) {
      object->SetEmbedded(std::move(embedded));
      ApplyPicturePlacement(*object);
    }
    return object;
  }
  auto image = std::make_shared<TWPOImage>();
  bool loaded = false;
  const std::span<const uint8_t> bytes(m_pict.Data);
  if (type == "WMF") {
    loaded = image->CreateFromMetafileData(bytes, m_pict.MapMode, m_pict.Width, m_pict.Height);
  } else if (type == "PNG") {
    loaded = image->LoadPictureData(TWPGraphicKind::Png, bytes);
  } else if (type == "JPG" || type == "BMP" || type == "EMF") {
    image->SetTypeString(type);
    loaded = image->LoadFromData(bytes, 0);
  }
  if (!loaded && (type == "PNG" || type == "JPG")) {
    // Some writers put GIF, PNG or JPEG bytes under another blip word: the bytes tell what they are.
    const auto starts = [&bytes](std::string_view magic) {
      return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
    };
    if (starts("GIF8")) loaded = image->LoadPictureData(TWPGraphicKind::Gif, bytes);
    else if (starts("\x89PNG")) loaded = image->LoadPictureData(TWPGraphicKind::Png, bytes);
    else if (starts("\xFF\xD8")) loaded = image->LoadPictureData(TWPGraphicKind::Jpeg, bytes);
  }
  if (!loaded) return nullptr;
  image->SetDocument(&m_doc);
  int naturalWidth = 0, naturalHeight = 0;
  if (m_pict.GoalWidth <= 0 || m_pict.GoalHeight <= 0) image->NaturalSize(naturalWidth, naturalHeight);
  TWPTextObj* object = AppendObject(wpobjImage, false, false, 0);
  if (object == nullptr) return nullptr;
  ApplyPictureSize(*object, *image, naturalWidth, naturalHeight);
  object->SetEmbedded(std::move(image));
  ApplyPicturePlacement(*object);
  return object;
}

// The shown size: the goal size (else the picture's own), less the cropped edges, scaled; the image keeps
// crop and scale so that they can be written back.
void TWPRTFReader::TImpl::ApplyPictureSize(TWPTextObj& object, TWPObject& embedded, int naturalWidth, int naturalHeight) {
  static constexpr int kMaxSize = 1000000;
  const int cropLeft = std::clamp(m_pict.CropLeft, -kMaxSize, kMaxSize);
  const int cropTop = std::clamp(m_pict.CropTop, -kMaxSize, kMaxSize);
  const int cropRight = std::clamp(m_pict.CropRight, -kMaxSize, kMaxSize);
  const int cropBottom = std::clamp(m_pict.CropBottom, -kMaxSize, kMaxSize);
  const int scaleX = m_pict.ScaleX > 0 ? std::min(m_pict.ScaleX, 10000) : 100;
  const int scaleY = m_pict.ScaleY > 0 ? std::min(m_pict.ScaleY, 10000) : 100;
  auto shown = [](int goal, int natural, int cropA, int cropB, int scale) {
    const int base = std::clamp(goal > 0 ? goal : natural, 0, kMaxSize);
    if (base == 0) return 0;
    const int64_t visible = std::max<int64_t>(static_cast<int64_t>(base) - cropA - cropB, 1);
    return static_cast<int>(std::clamp<int64_t>(visible * scale / 100, 1, kMaxSize));
  };
  const int width = shown(m_pict.GoalWidth, naturalWidth, cropLeft, cropRight, scaleX);
  const int height = shown(m_pict.GoalHeight, naturalHeight, cropTop, cropBottom, scaleY);
  if (width > 0) {
    embedded.SetWidthTW(width);
    object.SetWidth(width);
  }
  if (height > 0) {
    embedded.SetHeightTW(height);
    object.SetHeight(height);
  }
  if (auto* image = dynamic_cast<TWPOImage*>(&embedded)) {
    // Crops are measured at the goal size, or the picture's own size without one.
    const int baseWidth = std::clamp(m_pict.GoalWidth > 0 ? m_pict.GoalWidth : naturalWidth, 0, kMaxSize);
    const int baseHeight = std::clamp(m_pict.GoalHeight > 0 ? m_pict.GoalHeight : naturalHeight, 0, kMaxSize);
    image->SetCrop(TWPImageCrop{cropLeft, cropTop, cropRight, cropBottom, baseWidth, baseHeight});
    image->SetScale(scaleX, scaleY);
  }
}

void TWPRTFReader::TImpl::TakePendingPictureNames() {
  m_pict.Name = std::move(m_pendingPicName);
  m_pict.Source = std::move(m_pendingPicSource);
  m_pendingPicName.clear();
  m_pendingPicSource.clear();
}

// The engine's own words of a picture: its name and source, relative to the paragraph or the page, offsets, wrap.
void TWPRTFReader::TImpl::ApplyPicturePlacement(TWPTextObj& object) {
  if (!m_pict.Name.empty()) object.SetName(m_pict.Name);
  if (!m_pict.Source.empty()) object.SetSource(m_pict.Source);
  if (m_pict.PositionMode != 1 && m_pict.PositionMode != 2) return;
  uint32_t flags = object.ObjFlags() & ~wpobjfPositionMask;
  flags |= m_pict.PositionMode == 1 ? wpobjfRelativeToParagraph : wpobjfRelativeToPage;
  object.SetObjFlags(flags);
  object.SetRelX(std::clamp(m_pict.RelX, -1000000, 1000000));
  object.SetRelY(std::clamp(m_pict.RelY, -1000000, 1000000));
  if (m_pict.Wrap >= 0 && m_pict.Wrap <= 6 && m_pict.Wrap != 5) object.SetWrap(m_pict.Wrap);
}

void TWPRTFReader::TImpl::FinishPicture() {
  m_pictDepth = -1;
  m_pictNibble = -1;
  if (m_pict.Data.empty()) return;
  if (m_pict.TypeName.empty()) return;  // unknown picture types are dropped
  if (m_shape.Active && !m_shape.HasPict) {
    // The shape places its picture when the shape's instructions end.
    m_pict.InShape = true;
    m_shape.Pict = std::move(m_pict);
    m_shape.HasPict = true;
    m_pict = TWPReadPictData();
    return;
  }
  m_pict.Paragraph = m_par;
  m_pict.Position = m_par ? m_par->CharCount() : 0;
  InsertPicture();
  if (m_pict.Paragraph == nullptr) m_pict.Paragraph = m_par;
  m_owner.m_pictures.push_back(std::move(m_pict));
  m_pict = TWPReadPictData();
  m_shapePictTaken = true;
}

// ---------------------------------------------------------------- shapes

void TWPRTFReader::TImpl::StartShape() {
  m_shape = TShapeState();
  m_shape.Active = true;
  m_shape.Depth = m_depth;
}

void TWPRTFReader::TImpl::SetShapeValue(int which, int value) {
  if (!m_shape.Active) return;
  switch (which) {
    case 1: m_shape.VertRef = 0; return;   // shpbypage
    case 2: m_shape.VertRef = 2; return;   // shpbypara
    case 11: m_shape.VertRef = 1; return;  // shpbymargin
    case 3: m_shape.WrapKind = value; return;
    case 4: m_shape.WrapSide = value; return;
    case 5: m_shape.Behind = value != 0; return;
    case 6: m_shape.HorzRef = 0; return;   // shpbxpage
    case 7: m_shape.HorzRef = 1; return;   // shpbxpara
    case 8: m_shape.HorzRef = 2; return;   // shpbxcolumn
    case 10: m_shape.HorzRef = 3; return;  // shpbxmargin
    case 9: m_shape.PosFlags = value; return;
    default: return;  // header flag, z order, ignored references
  }
}

// Shape properties ("sp" groups with "sn" and "sv") that place the picture.
void TWPRTFReader::TImpl::ApplyShapeProperty(std::string_view name, std::string_view value) {
  if (!m_shape.Active || name.empty()) return;
  int number = 0;
  bool negative = false;
  size_t i = 0;
  if (!value.empty() && value[0] == '-') {
    negative = true;
    i = 1;
  }
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) number = std::min(number * 10 + (value[i] - '0'), 1000000);
  if (negative) number = -number;
  if (ApplyShapeLook(name, value)) return;
  if (name == "fBehindDocument") {
    m_shape.Behind = number != 0;
  } else if (name == "posrelh") {
    static const int kHorz[] = {3, 0, 2, 1};  // margin, page, column, character
    if (number >= 0 && number <= 3) m_shape.HorzRef = kHorz[number];
  } else if (name == "posrelv") {
    static const int kVert[] = {1, 0, 2, 2};  // margin, page, paragraph, line
    if (number >= 0 && number <= 3) m_shape.VertRef = kVert[number];
  }
}

void TWPRTFReader::TImpl::FinishShape() {
  m_shape.Active = false;
  if (m_shape.TextBlock != nullptr) PlaceShapeText();
  else if (!m_shape.HasPict) PlaceShapeRectangle();
  if (!m_shape.HasPict) return;
  m_shape.HasPict = false;
  m_pict = std::move(m_shape.Pict);
  m_pict.Paragraph = m_par;
  m_pict.Position = m_par ? m_par->CharCount() : 0;
  if (TWPTextObj* object = InsertPicture()) PlaceShapeObject(*object);
  if (m_pict.Paragraph == nullptr) m_pict.Paragraph = m_par;
  m_owner.m_pictures.push_back(std::move(m_pict));
  m_pict = TWPReadPictData();
  m_shapePictTaken = true;
}

// Gives an object read inside a shape the shape's rectangle, anchoring, wrap and behind-text flag.
void TWPRTFReader::TImpl::PlaceShapeObject(TWPTextObj& object) {
  constexpr int kMaxOffset = 1000000;
  int rect[4];
  for (int i = 0; i < 4; ++i) rect[i] = std::clamp(m_shape.Rect[i], -kMaxOffset, kMaxOffset);
  int x = std::min(rect[0], rect[2]);
  int y = std::min(rect[1], rect[3]);
  const int width = std::abs(rect[2] - rect[0]);
  const int height = std::abs(rect[3] - rect[1]);
  // Offsets from the margin, the column or the paragraph are counted from the page's left edge.
  if (m_shape.HorzRef != 0) x += m_owner.m_page.MarginLeft;
  uint32_t flags = object.ObjFlags() &
                   ~(wpobjfPositionMask | wpobjfBehindText | wpobjfAlignRight | wpobjfAlignCenter | wpobjfAlignInMargin);
  if (m_shape.VertRef == 2) {
    flags |= wpobjfRelativeToParagraph;
  } else {
    flags |= wpobjfRelativeToPage;
    if (m_shape.VertRef == 1) y += m_owner.m_page.MarginTop;
  }
  if (m_shape.Behind) flags |= wpobjfBehindText;
  if (m_shape.PosFlags == 1) flags |= wpobjfAlignInMargin;
  else if (m_shape.PosFlags == 2) flags |= wpobjfAlignCenter;
  else if (m_shape.PosFlags == 3) flags |= wpobjfAlignRight;
  object.SetObjFlags(flags);
  object.SetRelX(x);
  object.SetRelY(y);
  int wrap = 3;
  switch (m_shape.WrapKind) {
    case 1: wrap = 6; break;
    case 2: case 4: case 5:
      wrap = m_shape.WrapSide == 0 ? 4 : (m_shape.WrapSide == 1 ? 1 : (m_shape.WrapSide == 2 ? 2 : 0));
      break;
    default: break;
  }
  object.SetWrap(wrap);
  if (object.Width() == 0 && width > 0) object.SetWidth(width);
  if (object.Height() == 0 && height > 0) object.SetHeight(height);
  if (TWPObject* embedded = object.Embedded()) {
    if (embedded->WidthTW() == 0) embedded->SetWidthTW(object.Width());
    if (embedded->HeightTW() == 0) embedded->SetHeightTW(object.Height());
  }
}

// ---------------------------------------------------------------- properties

void TWPRTFReader::TImpl::SetBorderValue(int kind, int value) {
  TGroupState& state = State();
  const int side = state.BorderSide;
  if (side < 0) return;
  // kind: 0 type, 1 width, 2 colour.
  if (side >= 200) {
    TTableLevel& level = Level(state.TableLevel);
    if (level.Defs.empty() || static_cast<int>(level.Defs.size()) > kMaxCellDefs) level.Defs.emplace_back();
    std::vector<uint32_t>& attrs = level.Defs.back().Attrs;
    // Sides 0..3; "cldgll" (7) is the diagonal from top left to bottom right, "cldglu" (6) the other one.
    int s = side - 200;
    if (s == 7) s = 4;
    else if (s == 6) s = 5;
    else if (s > 3) return;
    const int base = kind == 0 ? kAttrBorderTypeL : (kind == 1 ? kAttrBorderWidthL : kAttrBorderColorL);
    SetSlot(attrs, base + s, value);
    if (kind == 0) {
      int flags = 0;
      for (uint32_t slot : attrs) {
        if (AttrSlotCode(slot) == kAttrBorderFlags) flags = AttrSlotValue(slot);
      }
      SetSlot(attrs, kAttrBorderFlags, value == 1 ? flags & ~(1 << s) : flags | (1 << s));
    }
    return;
  }
  if (side >= 100) {
    TTableLevel& level = Level(state.TableLevel);
    const int s = side - 100;
    int code = 0;
    if (s <= 3) code = (kind == 0 ? kAttrBorderTypeL : (kind == 1 ? kAttrBorderWidthL : kAttrBorderColorL)) + s;
    else if (s == 4) code = kind == 0 ? kAttrBorderTypeV : (kind == 1 ? kAttrBorderWidthV : kAttrBorderColorV);
    else code = kind == 0 ? kAttrBorderTypeH : (kind == 1 ? kAttrBorderWidthH : kAttrBorderColorH);
    SetSlot(level.RowAttrs, code, value);
    return;
  }
  auto one = [&](int s) {
    int code;
    if (s == 8) code = kind == 0 ? kAttrBorderTypeBar : (kind == 1 ? kAttrBorderWidthBar : kAttrBorderColorBar);
    else code = (kind == 0 ? kAttrBorderTypeL : (kind == 1 ? kAttrBorderWidthL : kAttrBorderColorL)) + s;
    SetParAttr(code, value);
    if (kind == 0 && s <= 3) {
      int flags = 0;
      for (uint32_t slot : state.ParAttrs) {
        if (AttrSlotCode(slot) == kAttrBorderFlags) flags = AttrSlotValue(slot);
      }
      SetParAttr(kAttrBorderFlags, value == 1 ? flags & ~(1 << s) : flags | (1 << s));
    }
  };
  if (side == 50) {
    for (int s = 0; s < 4; ++s) one(s);
  } else {
    one(side);
  }
}

TTableLevel& TWPRTFReader::TImpl::Level(int level) {
  level = std::clamp(level, 0, kMaxTableLevels - 1);
  // Header and footer groups push their own level set on top of the body's.
  const size_t base = m_levels.size() >= 1 ? 0 : 0;
  (void)base;
  if (static_cast<size_t>(level) >= m_levels.size()) m_levels.resize(static_cast<size_t>(level) + 1);
  return m_levels[static_cast<size_t>(level)];
}

// ---------------------------------------------------------------- paragraphs and tables

void TWPRTFReader::TImpl::ApplyParAttrs(TParagraph* par) {
  const TGroupState& state = State();
  for (uint32_t slot : state.ParAttrs) par->SetAttr(AttrSlotCode(slot), AttrSlotValue(slot));
  if (state.RightToLeft && !par->IsRow()) par->Include(psRightToLeft);
  if (state.ParHidden && !par->IsRow()) par->Include(psHiddenParagraph);
  if (!m_pnSlots.empty()) {
    for (uint32_t slot : m_pnSlots) {
      const int code = AttrSlotCode(slot);
      par->SetAttr(code, code == WPAT_NumberFLAGS ? par->GetAttr(code, 0) | AttrSlotValue(slot) : AttrSlotValue(slot));
    }
    m_pnSlots.clear();
  }
  if (state.ListOverride > 0) {
    const int id = NumberStyleFor(state.ListOverride, state.ListLevel);
    if (id > 0) {
      par->SetAttr(WPAT_NumberStyle, id);
      // Only outline groups have levels; a simple list's paragraphs carry none.
      const TWPRTFNumberingStyle* style = m_props.NumberStyles().NumberStyleById(id);
      if (style != nullptr && style->Group() > 0) par->SetAttr(WPAT_NumberLevel, state.ListLevel + 1);
    }
  }
  for (uint32_t entry : state.Tabs) {
    const TWPTabStop tab = TabEntryToStop(entry);
    par->AddTab(tab.Position, tab.Kind, tab.Fill, tab.Color);
  }
  if (!m_styleDefs.empty()) {
    const int id = ParStyleId(state.StyleNumber);
    if (id != 0 && par->ParagraphType() != wpPtTable && !par->IsRow()) par->SetStyleID(id);
  }
}

// The numbering style of a list level, made on first use: simple lists are plain numbering styles, lists
// with several levels get an outline group of their own.
// The texts before and after a level's own number. A text that shows the numbers of enclosing levels too
// ("1.1.1") takes them from those levels (true is returned), so only the text after its own number is its own.
bool TWPRTFReader::TImpl::SplitLevelText(const TReadLevel& read, std::string& before, std::string& after,
                                         std::string& templ) {
  const std::u16string text = DecodeText(kCodePageUTF8, read.Text);
  // The placeholders: where the level numbers say, else every character below 9.
  std::vector<size_t> places;
  for (int place : read.Numbers) {
    if (place >= 1 && static_cast<size_t>(place) < text.size() && text[static_cast<size_t>(place)] <= 8) {
      places.push_back(static_cast<size_t>(place));
    }
  }
  if (places.empty()) {
    for (size_t i = 1; i < text.size(); ++i) {
      if (text[i] <= 8) places.push_back(i);
    }
  }
  // The length character counts the characters that belong to the text; the rest is the closing ";".
  const size_t length = text.empty() ? 0 : std::min<size_t>(text[0], text.size() - 1);
  const std::u16string body = text.substr(std::min<size_t>(1, text.size()), length);
  auto utf8 = [](std::u16string_view part) {
    std::string out;
    for (char16_t ch : part) AppendUtf8(out, ch);
    return out;
  };
  if (places.empty()) {
    before = utf8(body);  // a bullet or a fixed text
    return false;
  }
  const size_t first = places.front() - 1, last = places.back() - 1;
  after = last + 1 < body.size() ? utf8(body.substr(last + 1)) : std::string();
  if (places.size() > 1) {
    std::u16string marked = body;
    for (size_t place : places) {
      if (place - 1 < marked.size()) marked[place - 1] = static_cast<char16_t>(text[place] + 1);
    }
    templ = utf8(marked);
    return true;
  }
  before = utf8(body.substr(0, std::min(first, body.size())));
  return false;
}

int TWPRTFReader::TImpl::NumberStyleFor(int overrideNumber, int level) {
  auto override = m_overrides.find(overrideNumber);
  if (override == m_overrides.end()) return 0;
  TReadList* list = nullptr;
  for (TReadList& candidate : m_lists) {
    if (candidate.Id == override->second) list = &candidate;
  }
  if (list == nullptr || list->Levels.empty()) return 0;
  level = std::clamp(level, 0, static_cast<int>(list->Levels.size()) - 1);
  if (list->StyleIds[static_cast<size_t>(level)] != 0) return list->StyleIds[static_cast<size_t>(level)];
  TWPRTFNumberStyleCollection& sheet = m_props.NumberStyles();
  int group = 0;
  if (list->Levels.size() > 1) {
    if (m_listGroup == 0) {
      for (int i = 0; i < sheet.Count(); ++i) m_listGroup = std::max(m_listGroup, sheet.Items(i)->Group());
    }
    // One group per list, numbered after every group the sheet already has.
    int assigned = 0;
    for (int id : list->StyleIds) {
      if (id != 0) {
        if (TWPRTFNumberingStyle* style = sheet.NumberStyleById(id)) assigned = style->Group();
      }
    }
    group = assigned != 0 ? assigned : ++m_listGroup;
  }
  const TReadLevel& read = list->Levels[static_cast<size_t>(level)];
  std::string before, after, templ;
  const bool usePrev = SplitLevelText(read, before, after, templ);
  int indent = 0;
  for (uint32_t slot : read.Slots) {
    if (AttrSlotCode(slot) == WPAT_NumberINDENT) indent = AttrSlotValue(slot);
  }
  const TWPNumberStyle style = NumberStyleOfMode(read.Nfc + 1);
  const int id =
      sheet.FindOrAddNumberStyle(style, before, group != 0 ? level + 1 : 0, group, usePrev && group != 0, 0, indent, "", after);
  if (TWPRTFNumberingStyle* made = sheet.NumberStyleById(id)) {
    if (group != 0 && !templ.empty()) made->TextStyle().SetStringAttr(WPAT_NumberTEXT, templ);
    // A number format this system does not show (Chinese counting, zodiac, ...) is kept for saving.
    if (style == wp_none && read.Nfc > 0 && read.Nfc < 255) made->TextStyle().SetAttr(WPAT_NumberMode, read.Nfc + 1);
    for (uint32_t slot : read.Slots) {
      if (AttrSlotCode(slot) != WPAT_NumberMode) made->TextStyle().SetAttr(AttrSlotCode(slot), AttrSlotValue(slot));
    }
  }
  list->StyleIds[static_cast<size_t>(level)] = id;
  return id;
}

void TWPRTFReader::TImpl::SetOldNumbering(uint32_t action, int32_t param) {
  if (m_opt.LoadHas(kLoadNoOldNumbering)) return;
  const uint8_t dest = State().Dest;
  if (dest != dPn && dest != dPnLevel) {
    // A paragraph that continues the numbering without a number of its own.
    if (action == raPnContinue) {
      int flags = 0;
      for (uint32_t slot : State().ParAttrs) {
        if (AttrSlotCode(slot) == WPAT_NumberFLAGS) flags = AttrSlotValue(slot);
      }
      SetParAttr(WPAT_NumberFLAGS, flags | kNumberFlagHidden);
    }
    return;
  }
  switch (action) {
    case raPnLevel: m_pn.Level = std::clamp(param, 0, 10); return;
    case raPnFormat: m_pn.Format = std::clamp(param, 0, 255); return;
    case raPnIndent: m_pn.Indent = std::clamp(param, 0, 31680); return;
    case raPnFont: m_pn.Font = param >= 0 ? param : -1; return;
    case raPnFontSize: m_pn.FontSize = std::clamp(param, 0, 1999); return;
    case raPnFlags: m_pn.Flags |= param; return;
    case raPnStart: m_pn.Start = std::clamp(param, 0, 100000); return;
    default: m_pn.Continue = true; return;
  }
}

// Makes the numbering style of an old-style definition and gives it to the paragraph being read; outline
// levels take what the section's level definition gives and the paragraph does not.
void TWPRTFReader::TImpl::ApplyOldNumbering() {
  if (m_opt.LoadHas(kLoadNoOldNumbering)) return;
  TOldNumbering n = m_pn;
  const int level = n.Level >= 1 && n.Level <= 9 ? n.Level : 0;
  if (level > 0 && m_pnLevelSet[static_cast<size_t>(level - 1)]) {
    const TOldNumbering& base = m_pnLevels[static_cast<size_t>(level - 1)];
    if (n.Format < 0) n.Format = base.Format;
    if (n.Indent < 0) n.Indent = base.Indent;
    if (n.Font < 0) n.Font = base.Font;
    if (n.FontSize < 0) n.FontSize = base.FontSize;
    if (n.Start < 0) n.Start = base.Start;
    n.Flags |= base.Flags;
    if (!n.HasBefore) n.Before = base.Before;
    if (!n.HasAfter) n.After = base.After;
  }
  TWPNumberStyle style = NumberStyleOfMode(n.Format < 0 ? wp_1 : n.Format);
  if (style == wp_none && n.Format != 0) style = wp_1;
  int group = 0;
  if (level > 0) {
    if (m_pnGroup == 0) {
      TWPRTFNumberStyleCollection& sheet = m_props.NumberStyles();
      if (m_listGroup == 0) {
        for (int i = 0; i < sheet.Count(); ++i) m_listGroup = std::max(m_listGroup, sheet.Items(i)->Group());
      }
      m_pnGroup = ++m_listGroup;
    }
    group = m_pnGroup;
  }
  std::string font;
  if (const TFontEntry* entry = FontEntry(n.Font, false); entry != nullptr && entry->Index >= 0) {
    font = m_props.FontName(entry->Index);
  }
  TWPRTFNumberStyleCollection& sheet = m_props.NumberStyles();
  const int id = sheet.FindOrAddNumberStyle(style, n.Before, level, group, (n.Flags & 2) != 0,
                                            n.FontSize > 0 ? n.FontSize / 2 : 0, n.Indent > 0 ? n.Indent : 0, font, n.After);
  if (id <= 0) return;
  if (n.Start >= 0 && n.Start != 1) {
    if (TWPRTFNumberingStyle* made = sheet.NumberStyleById(id)) {
      if (!made->TextStyle().HasAttr(WPAT_Number_STARTAT)) made->TextStyle().SetAttr(WPAT_Number_STARTAT, n.Start);
    }
  }
  // The group may sit in a group of its own: the numbering waits for the paragraph's end.
  m_pnSlots.clear();
  SetSlot(m_pnSlots, WPAT_NumberStyle, id);
  if (level > 0) SetSlot(m_pnSlots, WPAT_NumberLevel, level);
  if (n.Continue) SetSlot(m_pnSlots, WPAT_NumberFLAGS, kNumberFlagHidden);
}

void TWPRTFReader::TImpl::SetSectionPageValue(uint32_t action, int32_t param) {
  if (m_sectionPages.empty() || m_sectionPages.back().Id != m_sectionId) {
    if (m_sectionPages.size() >= static_cast<size_t>(kMaxSections)) return;
    m_sectionPages.emplace_back();
    m_sectionPages.back().Id = m_sectionId;
  }
  TSectionPage& section = m_sectionPages.back();
  const int v = std::clamp(param, 0, 31680 * 4);
  switch (action) {
    case raPaperWidth: section.Page.PageWidth = v; break;
    case raPaperHeight: section.Page.PageHeight = v; break;
    case raMarginLeft: section.Page.MarginLeft = v; break;
    case raMarginRight: section.Page.MarginRight = v; break;
    case raMarginTop: section.Page.MarginTop = v; break;
    case raMarginBottom: section.Page.MarginBottom = v; break;
    case raLandscape: section.Page.Landscape = true; break;
    case raHeaderY: section.Page.HeaderY = v; break;
    case raFooterY: section.Page.FooterY = v; break;
    case raTitlePage: section.Page.TitlePage = true; break;
    default: return;
  }
  section.Given |= 1u << (action - raPaperWidth);
}

// The columns of each section go to the section's first paragraph, where pagination looks for them.
void TWPRTFReader::TImpl::ApplySectionColumns() {
  if (m_sectionColumns.empty()) return;
  // The text is read into a block of its own that becomes the body after reading.
  TWPRTFDataBlock* body = nullptr;
  for (TWPPagePropertyKind wanted : {wpIsLoadedBody, wpIsBody}) {
    for (int b = 0; b < m_doc.BlockCount() && body == nullptr; ++b) {
      if (m_doc.BlockAt(b)->Kind() == wanted) body = m_doc.BlockAt(b);
    }
  }
  if (body == nullptr) return;
  auto apply = [this](TParagraph* par, int id) {
    auto found = m_sectionColumns.find(id);
    if (found == m_sectionColumns.end()) return;
    if (found->second.HasCount) par->SetAttr(WPAT_COLUMNS, found->second.Count);
    if (found->second.HasGap) par->SetAttr(WPAT_COLUMN_X, found->second.Gap);
    if (found->second.LineBetween) par->SetAttr(WPAT_COLFLAGS, par->GetAttr(WPAT_COLFLAGS, 0) | kColumnFlagLineBetween);
  };
  for (TParagraph* p = body->FirstPar(); p != nullptr; p = p->NextPar()) {
    if (p == body->FirstPar()) apply(p, 0);
    if (p->Has(psNewSection) && p->SectionID() != 0) apply(p, p->SectionID());
  }
}

// The page values a section gives of its own become overrides of that section's properties; values it
// does not give come from the document's page setup, so this runs once that is complete.
void TWPRTFReader::TImpl::ApplySectionPages() {
  if (m_owner.LoadingForInsert() || m_opt.Clipboard || m_opt.NoPageInfo) return;
  for (const TSectionPage& read : m_sectionPages) {
    TWPRTFSectionProps* section = m_doc.GetSectionProps(read.Id);
    if (section == nullptr || section->IsPageSetup()) continue;
    auto given = [&read](uint32_t action) { return (read.Given & (1u << (action - raPaperWidth))) != 0; };
    const bool size = given(raLandscape) || given(raPaperWidth) || given(raPaperHeight);
    const bool margins = given(raMarginLeft) || given(raMarginRight) || given(raMarginTop) || given(raMarginBottom) ||
                         given(raHeaderY) || given(raFooterY);
    section->InitFromPageSetup();
    section->SetSelect((size ? wpsoPageSize : 0u) | (margins ? wpsoMargins : 0u));
    section->BeginUpdate();
    if (given(raLandscape)) section->SetLandscape(true);
    int width = given(raPaperWidth) ? read.Page.PageWidth : section->PageWidth();
    int height = given(raPaperHeight) ? read.Page.PageHeight : section->PageHeight();
    if (given(raLandscape) && width < height) std::swap(width, height);
    if (given(raPaperWidth) || given(raLandscape)) section->SetPageWidth(width);
    if (given(raPaperHeight) || given(raLandscape)) section->SetPageHeight(height);
    if (given(raMarginLeft)) section->SetLeftMargin(read.Page.MarginLeft);
    if (given(raMarginRight)) section->SetRightMargin(read.Page.MarginRight);
    if (given(raMarginTop)) section->SetTopMargin(read.Page.MarginTop);
    if (given(raMarginBottom)) section->SetBottomMargin(read.Page.MarginBottom);
    if (given(raHeaderY)) section->SetMarginHeader(read.Page.HeaderY);
    if (given(raFooterY)) section->SetMarginFooter(read.Page.FooterY);
    section->EndUpdate();
  }
  // "sectd" turns a title page off: each section read has one exactly when it says so.
  for (int id : m_readSectionIds) {
    TWPRTFSectionProps* section = m_doc.GetSectionProps(id);
    if (section == nullptr || section->IsPageSetup()) continue;
    const bool title = std::any_of(m_sectionPages.begin(), m_sectionPages.end(), [id](const TSectionPage& read) {
      return read.Id == id && read.Page.TitlePage;
    });
    section->SetTitlePage(title ? TWPRTFSectionProps::wptpOn : TWPRTFSectionProps::wptpOff);
  }
}

void TWPRTFReader::TImpl::MarkGroupParagraph(TParagraph* par) {
  // Only paragraphs of the block's top level can hold a group.
  if (par->ParentPar() == nullptr && par->ParagraphType() != wpPtTable && m_blockSaves == 0 &&
      m_groupMarkers.size() < 100000) {
    std::pair<bool, bool>& marks = m_groupMarkers[par];
    if (m_mergeStart) {
      if (!m_mergeName.empty()) par->SetStringAttr(WPAT_PAR_NAME, m_mergeName);
      marks.first = true;
    } else {
      marks.second = true;
    }
    m_groupMarks = true;
  }
  m_mergeStart = m_mergeEnd = false;
  m_mergeName.clear();
}

// Paragraphs between a group's start and its end become children of the starting paragraph; the empty
// paragraph that carries the end mark goes.
void TWPRTFReader::TImpl::GroupParagraphs() {
  std::vector<TParagraph*> open;
  std::vector<TParagraph*> endMarks;
  for (TParagraph* p = m_block->FirstPar(); p != nullptr;) {
    TParagraph* following = p->NextPar();
    auto marks = m_groupMarkers.find(p);
    const bool start = marks != m_groupMarkers.end() && marks->second.first;
    const bool end = marks != m_groupMarkers.end() && marks->second.second;
    if (end && !open.empty()) {
      open.pop_back();
      if (p->IsEmpty() && !p->HasChildren()) endMarks.push_back(p);
    } else if (!open.empty()) {
      p->Unlink();
      open.back()->AppendChild(p);
    }
    if (start && open.size() < 64) {
      if (p->HasChildren()) throw EWPEngineError("Group contains sub paragraph");
      p->SetParagraphType(wpPtGroup);
      open.push_back(p);
    }
    p = following;
  }
  for (TParagraph* mark : endMarks) {
    if (mark->PrevPar() != nullptr || mark->NextPar() != nullptr || mark->ParentPar() != nullptr) TParagraph::Destroy(mark);
  }
  m_groupMarkers.clear();
}

// Appends a top-level paragraph to the block; linking after the last one keeps long documents linear.
void TWPRTFReader::TImpl::AppendTop(TParagraph* p) {
  if (m_lastTop != nullptr && m_lastTop->Block() == m_block && m_lastTop->ParentPar() == nullptr &&
      m_lastTop->NextPar() == nullptr && m_lastTop->IsLinked()) {
    m_lastTop->InsertAfter(p);
  } else {
    m_block->AppendParagraph(p);
  }
  m_lastTop = p;
}

TParagraph* TWPRTFReader::TImpl::PrepareParagraph() {
  const TGroupState& state = State();
  const bool inTable = state.InTable && state.Dest != dFootnote;
  // The common case: more text for the open paragraph outside tables.
  if (!inTable && m_par != nullptr && m_levels[0].Table == nullptr) return m_par;
  if (inTable) {
    const int level = state.TableLevel;
    // Text of an outer level closes the tables nested deeper.
    if (static_cast<size_t>(level + 1) < m_levels.size() && m_levels[level + 1].Table != nullptr) {
      CloseTablesFrom(level + 1);
    }
    TTableLevel& tl = Level(level);
    if (tl.Cell != nullptr && m_par != nullptr && m_par->Cell() == tl.Cell) return m_par;
    TParagraph* cell = EnsureCell(level);
    if (cell == nullptr) return m_par;
    if (!tl.CellTextUsed && tl.CellLast == nullptr) {
      tl.CellLast = cell;
      m_par = cell;
    } else {
      TParagraph* p = TParagraph::CreateParagraph(m_block->Props(), m_block);
      cell->AppendChild(p);
      tl.CellLast = p;
      m_par = p;
    }
    return m_par;
  }
  if (m_levels[0].Table != nullptr) CloseTablesFrom(0);
  if (m_par != nullptr) return m_par;
  TParagraph* p = TParagraph::CreateParagraph(m_block->Props(), m_block);
  AppendTop(p);
  m_par = p;
  m_lastTop = p;
  m_lastWasTable = false;
  TakePendingBreaks(p);
  return p;
}

// A page break, page number restart or section start read before the next top-level paragraph or table
// goes to it.
void TWPRTFReader::TImpl::TakePendingBreaks(TParagraph* p) {
  if (m_pendingNewPage) {
    p->Include(psNewPage);
    m_pendingNewPage = false;
  }
  if (m_pendingNewColumn) {
    p->SetAttr(WPAT_COLFLAGS, p->GetAttr(WPAT_COLFLAGS, 0) | kColumnFlagBreakBefore);
    m_pendingNewColumn = false;
  }
  if (m_pendingPageRestart) {
    p->Include(psRestartPageNr);
    m_pendingPageRestart = false;
  }
  if (m_pendingSection != 0) {
    if (m_sectionStartsPage) p->Include(psNewPage);
    p->SetSectionID(m_pendingSection);
    p->Include(psNewSection);
    m_pendingSection = 0;
  }
}

TParagraph* TWPRTFReader::TImpl::EnsureCell(int level) {
  FlushText();
  TTableLevel& tl = Level(level);
  if (tl.Cell != nullptr) return tl.Cell;
  if (tl.Table == nullptr) {
    TParagraph* table = nullptr;
    if (level == 0) {
      if (m_par != nullptr && m_par->IsEmpty() && m_par->ParentPar() == nullptr && m_par->ParagraphType() != wpPtTable &&
          m_par->PrevPar() == nullptr && m_par->NextPar() == nullptr) {
        // An empty first paragraph becomes the table itself.
        m_par->SetParagraphType(wpPtTable);
        table = m_par;
      } else {
        table = TParagraph::CreateParagraph(m_block->Props(), m_block);
        table->SetParagraphType(wpPtTable);
        AppendTop(table);
      }
      TakePendingBreaks(table);
      m_lastTop = table;
      m_lastWasTable = true;
    } else {
      TParagraph* outer = EnsureCell(level - 1);
      if (outer == nullptr) return nullptr;
      TTableLevel& outerLevel = Level(level - 1);
      TParagraph* after = outer->ChildPar() != nullptr ? outer->ChildPar()->LastSibling() : outer;
      if (after->IsRow()) return nullptr;
      table = after->CreateTable();
      if (table == nullptr) return nullptr;
      outerLevel.CellLast = table;
      outerLevel.CellTextUsed = true;
    }
    TTableLevel& again = Level(level);
    again.Table = table;
    again.LastRow = nullptr;
  }
  TTableLevel& t = Level(level);
  if (!t.Builder) {
    t.Builder = t.Table->BeginRow(t.LastRow, true);
    t.CellIndex = 0;
  }
  if (t.CellIndex >= kMaxCellsPerRow) {
    // Beyond the cap further cells share the last one.
    TParagraph* last = t.Builder->RowPar()->ChildPar() ? t.Builder->RowPar()->ChildPar()->LastSibling() : nullptr;
    if (last != nullptr) {
      t.Cell = last;
      t.CellTextUsed = true;
      t.CellLast = nullptr;
      return last;
    }
  }
  t.Cell = t.Builder->AddCell();
  t.CellTextUsed = false;
  t.CellLast = nullptr;
  return t.Cell;
}

void TWPRTFReader::TImpl::TakeSelectionMarks(TParagraph* par) {
  for (const auto& [kind, position] : m_pendingSelection) {
    if (kind == 0 && m_owner.m_selectionEnds.size() < 2) m_owner.m_selectionEnds.emplace_back(par, position);
    if (kind == 1 && par->Cell() != nullptr && m_owner.m_selectedCells.size() < 100000) {
      if (m_owner.m_selectedCells.empty() || m_owner.m_selectedCells.back() != par->Cell()) {
        m_owner.m_selectedCells.push_back(par->Cell());
      }
    }
  }
  m_pendingSelection.clear();
}

void TWPRTFReader::TImpl::EndParagraph(bool isCellEnd) {
  (void)isCellEnd;
  // Name and source groups belong to a picture of their own paragraph.
  m_pendingPicName.clear();
  m_pendingPicSource.clear();
  TParagraph* par = PrepareParagraph();
  if (par == nullptr) return;
  FlushText();
  if (!m_pendingSelection.empty()) TakeSelectionMarks(par);
  ApplyParAttrs(par);
  par->SetDefaultCharAttr(CurrentAttr());
  if (m_mergeStart || m_mergeEnd) MarkGroupParagraph(par);
  const TGroupState& state = State();
  if (state.InTable && state.Dest != dFootnote) {
    TTableLevel& tl = Level(state.TableLevel);
    if (tl.Cell != nullptr) {
      tl.CellTextUsed = true;
      // The next paragraph of the same cell is created when its text arrives.
      m_par = nullptr;
      tl.CellLast = nullptr;
      return;
    }
  }
  m_par = nullptr;
}

void TWPRTFReader::TImpl::EndCell(int level) {
  FlushText();
  TGroupState& state = State();
  const bool saved = state.InTable;
  const int savedLevel = state.TableLevel;
  state.InTable = true;
  state.TableLevel = level;
  TTableLevel& tl = Level(level);
  const bool cellOpen = tl.Cell != nullptr && m_par != nullptr && m_par->Cell() == tl.Cell;
  if (!cellOpen) EnsureCell(level);
  if (tl.Cell != nullptr) {
    TParagraph* last = (m_par != nullptr && m_par->Cell() == tl.Cell) ? m_par : tl.CellLast;
    if (last == nullptr && !tl.CellTextUsed) last = tl.Cell;
    if (last != nullptr && last->ParagraphType() != wpPtTable) {
      ApplyParAttrs(last);
      last->SetDefaultCharAttr(CurrentAttr());
      if (!m_pendingSelection.empty()) TakeSelectionMarks(last);
    }
    CloseResultsEndingWith(tl.Cell, last);
  }
  tl.Cell = nullptr;
  tl.CellLast = nullptr;
  tl.CellTextUsed = false;
  ++tl.CellIndex;
  m_par = nullptr;
  state.InTable = saved;
  state.TableLevel = savedLevel;
}

void TWPRTFReader::TImpl::EndRow(int level) {
  if (static_cast<size_t>(level) >= m_levels.size()) return;
  // Deeper tables end with the row that holds them.
  if (static_cast<size_t>(level + 1) < m_levels.size()) CloseTablesFrom(level + 1);
  TTableLevel& tl = m_levels[static_cast<size_t>(level)];
  if (!tl.Builder) return;
  if (tl.Cell != nullptr) EndCell(level);
  FinishRow(tl);
  m_par = nullptr;
}

// The left edge, from the page margin, of the cell that holds a nested table; 0 for a table at the top.
int TWPRTFReader::TImpl::NestedTableOrigin(const TTableLevel& tl) const {
  const size_t level = static_cast<size_t>(&tl - m_levels.data());
  if (level == 0 || level >= m_levels.size()) return 0;
  const TTableLevel& outer = m_levels[level - 1];
  if (outer.Defs.empty()) return 0;
  const int index = std::min(outer.CellIndex, static_cast<int>(outer.Defs.size()));
  return index > 0 ? outer.Defs[static_cast<size_t>(index - 1)].Right : outer.RowLeft;
}

void TWPRTFReader::TImpl::FinishRow(TTableLevel& tl) {
  if (!tl.Builder) return;
  TParagraph* row = tl.Builder->RowPar();
  // Cells defined but never filled are added empty.
  int cellCount = row->ChildCount();
  const int defCount = static_cast<int>(tl.Defs.size());
  while (cellCount < defCount && cellCount < kMaxCellsPerRow) {
    tl.Builder->AddCell();
    ++cellCount;
  }
  if (tl.Gap > 0) {
    row->SetAttr(kAttrPaddingLeft, tl.Gap);
    row->SetAttr(kAttrPaddingRight, tl.Gap);
  }
  static const int kPaddingCodes[4] = {kAttrPaddingLeft, kAttrPaddingTop, kAttrPaddingRight, kAttrPaddingBottom};
  static const int kSpacingCodes[4] = {kAttrCellSpaceL, kAttrCellSpaceT, kAttrCellSpaceR, kAttrCellSpaceB};
  for (int side = 0; side < 4; ++side) {
    if (tl.PaddingUnit[side] == 3) row->SetAttr(kPaddingCodes[side], std::clamp(tl.Padding[side], 0, 31680));
    if (tl.SpacingUnit[side] == 3) row->SetAttr(kSpacingCodes[side], std::clamp(tl.Spacing[side], 0, 31680));
  }
  for (uint32_t slot : tl.RowAttrs) row->SetAttr(AttrSlotCode(slot), AttrSlotValue(slot));
  if (tl.RowFlags & 1) row->Include(psHeaderRow);
  if (tl.RowFlags & 2) row->Include(psFooterRow);
  if (tl.RowFlags & 2048) row->Include(psHiddenRow);
  if (tl.RowFlags & 32) row->Include(psRightToLeft);
  if (tl.RowFlags & 4) row->SetAttr(kAttrParKeep, 1);
  if (tl.RowFlags & 8) row->SetAttr(kAttrParKeepN, 1);
  if (!m_opt.IgnoreRowHeight && tl.RowHeight != 0) {
    if (tl.RowHeight < 0) {
      row->SetAttr(kAttrBoxMaxHeight, -tl.RowHeight);
      row->SetAttr(kAttrBoxMinHeight, -tl.RowHeight);
    } else {
      row->SetAttr(kAttrBoxMinHeight, tl.RowHeight);
    }
  }
  int index = 0;
  int previousEdge = tl.RowLeft;
  int lastEdge = 0;
  for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar(), ++index) {
    cell->Include(psIsCell);
    if (index >= defCount) continue;
    const TCellDef& def = tl.Defs[static_cast<size_t>(index)];
    for (uint32_t slot : def.Attrs) cell->SetAttr(AttrSlotCode(slot), AttrSlotValue(slot));
    for (int side = 0; side < 4; ++side) {
      if (def.PaddingUnit[side] == 3) cell->SetAttr(kPaddingCodes[side], std::clamp(def.Padding[side], 0, 31680));
    }
    if (def.Merged) cell->Include(psColMerged);
    if (def.MergeFirst) cell->Include(psColMergeStart);
    if (def.VMerged) cell->Include(psRowMerged);
    int flags = 0;
    if (def.MergeFirst) flags |= 1;
    if (def.Merged) flags |= 2;
    if (def.VMergeFirst) flags |= 4;
    if (def.VMerged) flags |= 8;
    if (flags != 0) cell->SetAttr(kAttrCellFlags, flags);
    if (def.WidthUnit == 2 && def.PreferredWidth > 0) {
      cell->SetAttr(WPAT_COLWIDTH_PC, std::min(def.PreferredWidth * 2, 10000));
    } else if (def.Right > 0) {
      cell->SetAttr(WPAT_COLWIDTH, std::max(def.Right - previousEdge, 1));
    } else if (def.WidthUnit == 3 && def.PreferredWidth > 0) {
      cell->SetAttr(WPAT_COLWIDTH, def.PreferredWidth);
    }
    if (def.Right > 0) {
      previousEdge = def.Right;
      lastEdge = def.Right;
    }
  }
  TParagraph* table = row->ParentPar();
  if (table != nullptr) {
    // Edges are measured from the page margin; a nested table's indent is from its enclosing cell's edge.
    const int origin = NestedTableOrigin(tl);
    if (tl.RowLeft != origin) table->SetAttr(kAttrBoxMarginLeft, tl.RowLeft - origin);
    if (tl.RowWidthUnit == 2 && tl.RowWidth > 0) {
      // The first row's width is the table's; a later row of another width keeps its own.
      const int percent = std::min(tl.RowWidth * 2, 10000);
      if (row == table->ChildPar()) table->SetAttr(kAttrBoxWidthPC, percent);
      else if (table->GetAttr(kAttrBoxWidthPC, 0) != percent) row->SetAttr(kAttrBoxWidthPC, percent);
    } else if (!m_opt.IgnoreTableWidth && lastEdge > 0) {
      const int width = lastEdge - tl.RowLeft;
      if (table->GetAttr(kAttrBoxWidth, 0) < width) table->SetAttr(kAttrBoxWidth, width);
    }
  }
  tl.LastRow = TParagraph::EndRow(std::move(tl.Builder));
  tl.Cell = nullptr;
  tl.CellLast = nullptr;
  tl.CellIndex = 0;
}

void TWPRTFReader::TImpl::CloseTablesFrom(int level) {
  FlushText();
  for (size_t i = m_levels.size(); i-- > static_cast<size_t>(std::max(level, 0));) {
    TTableLevel& tl = m_levels[i];
    if (tl.Builder) {
      if (tl.Cell != nullptr) EndCell(static_cast<int>(i));
      FinishRow(tl);
    }
    // A table without any row is removed again.
    if (tl.Table != nullptr && tl.Table->ChildPar() == nullptr) {
      TParagraph* empty = tl.Table;
      if (m_lastTop == empty) m_lastTop = empty->PrevPar();
      if (empty->ParentPar() == nullptr && empty->PrevPar() == nullptr && empty->NextPar() == nullptr) {
        empty->SetParagraphType(wpPtDiv);
        m_par = empty;
      } else {
        TParagraph::Destroy(empty);
      }
    }
    tl.Table = nullptr;
    tl.LastRow = nullptr;
    tl.Cell = nullptr;
    tl.CellLast = nullptr;
    tl.CellIndex = 0;
  }
  if (level == 0) {
    if (m_par != nullptr && m_par->Cell() != nullptr) m_par = nullptr;
  } else if (m_par != nullptr && m_par->ParagraphType() == wpPtTable) {
    m_par = nullptr;
  }
}

void TWPRTFReader::TImpl::EndOfInput() {
  FlushText();
  // Close any header or footnote left open by missing braces.
  m_overflowDests.clear();
  while (m_depth > 0) PopGroup();
  // A field opened outside every group (after a stray closing brace) ends with the input, in the text it
  // was opened in even when a stray destination keyword came after it.
  if (!m_fields.empty() && !IsTextDest(State().Dest)) State().Dest = dBody;
  while (!m_fields.empty()) {
    FinishField(m_fields.back());
    m_fields.pop_back();
  }
  if (m_stack[0].SavesBlock) {
    TGroupState outer = m_stack[0];
    m_stack[0].SavesBlock = false;
    FinishGroup(outer.Dest, dBody, outer);
  }
  CloseTablesFrom(0);
  if (m_par != nullptr && !m_pendingSelection.empty()) TakeSelectionMarks(m_par);
  if (m_par != nullptr) {
    ApplyParAttrs(m_par);
    if (m_par->CharCount() > 0) m_par->SetDefaultCharAttr(m_par->CharAttr(m_par->CharCount() - 1) & kCharAttrIndexMask);
  }
  TParagraph* last = m_block->LastPar();
  if (last == nullptr || last->ParagraphType() == wpPtTable) {
    // A block never ends with a table: an empty paragraph follows it, with the attributes still set.
    TParagraph* added = m_block->AppendParagraph();
    if (added != nullptr && last != nullptr) ApplyParAttrs(added);
    // A document of one empty paragraph keeps its style.
    const int styleId = m_styleDefs.empty() ? 0 : ParStyleId(State().StyleNumber);
    if (added != nullptr && last == nullptr && styleId != 0) added->SetStyleID(styleId);
  }
  CloseResultsEndingWith(nullptr, m_block->LastPar());
  if (m_groupMarks) GroupParagraphs();
  // Styles mapped on first use link to each other now that all are known.
  if (m_opt.OnlyUsedStyles) ResolveStyleLinks();
  // Trim the paragraph arrays of every block the reader filled.
  FlushText();
  for (int b = 0; b < m_doc.BlockCount(); ++b) {
    for (TParagraph* p = m_doc.BlockAt(b)->FirstPar(); p != nullptr; p = p->NextInDocument()) p->TrimCapacity();
  }
  // Information values become document variables; page data from the file become the page setup.
  if (!m_owner.LoadingForInsert() && !m_opt.Clipboard) {
    TWPRTFExtraDataCollection& variables = m_doc.RTFVariables();
    for (const auto& [name, value] : m_owner.m_variables) variables.SetVariable(name, value);
    // User properties keep their type; document variables are marked as such.
    for (const auto& [name, type] : m_propTypes) {
      TWPRTFExtraDataItem* item = variables.FindVariable(name, wpxTextVariable);
      if (item == nullptr) continue;
      switch (type) {
        case 3: case 5: item->SetSubType(wpxNumber); break;
        case 11: item->SetSubType(wpxBoolean); break;
        case 64: item->SetSubType(wpxDate); break;
        default: item->SetSubType(wpxString); break;
      }
    }
    for (const auto& [name, value] : m_docVars) {
      variables.SetVariable(name, value);
      if (TWPRTFExtraDataItem* item = variables.FindVariable(name, wpxTextVariable)) {
        item->SetOptions(item->Options() | wpxDocVariable);
      }
    }
    // The document's language gives the character decimal tabs align on.
    if (m_defaultLanguage > 0 && m_defaultLanguage < 0x10000) {
      m_doc.Header().SetDefaultLanguage(m_defaultLanguage);
      m_doc.Header().SetDecimalTabChar(DecimalSeparatorOf(m_defaultLanguage));
    }
    if (!m_opt.NoPageInfo && !m_opt.LoadHas(kLoadNoPageData)) {
      const TWPRTFPageData& page = m_owner.m_page;
      TTextHeader& header = m_doc.Header();
      // A landscape page is wider than high, whether the file gives the size already turned or not; the
      // orientation is set first because the size setters store into the dimension that plays each role.
      const bool landscape = page.Landscape;
      header.SetLandscape(landscape);
      header.SetPageWidth(landscape ? std::max(page.PageWidth, page.PageHeight) : page.PageWidth);
      header.SetPageHeight(landscape ? std::min(page.PageWidth, page.PageHeight) : page.PageHeight);
      header.SetLeftMargin(page.MarginLeft);
      header.SetRightMargin(page.MarginRight);
      header.SetTopMargin(page.MarginTop);
      header.SetBottomMargin(page.MarginBottom);
      header.SetMarginHeader(page.HeaderY);
      header.SetMarginFooter(page.FooterY);
      header.SetMarginMirror(page.MarginMirror);
      header.SetTitlePage(page.TitlePage ? TTextHeader::wptpOn : TTextHeader::wptpOff);
      if (!m_opt.LoadHas(kLoadNoDefaultTab)) header.SetDefTabstop(page.DefaultTab);
      ApplySectionPages();
    }
    ApplySectionColumns();
  }
  if (!m_opt.DontFixAttr && !m_opt.LoadHas(kLoadDontFixAttr)) ReconcileParagraphs();
}

// After reading: the file's default font and size become the document's, and the values that paragraphs
// and their text repeat from their style (or from those defaults) are left to the style, so that changing
// the style later changes them too. What is shown stays the same.
void TWPRTFReader::TImpl::ReconcileParagraphs() {
  int defaultSize = 0;
  if (!m_owner.LoadingForInsert() && !m_opt.Clipboard) {
    if (m_defaultFontIndex >= 0) m_doc.DefaultFont().SetName(m_props.FontName(m_defaultFontIndex));
    for (const TStyleDef& def : m_styleDefs) {
      if (!def.Info.CharacterStyle && (def.Info.Default || def.Info.Number == 0) && def.Char.Has(WPAT_CharFontSize)) {
        defaultSize = def.Char.Value(WPAT_CharFontSize);
        if (def.Info.Default) break;
      }
    }
    // Without a size of its own an RTF file's text is 12 points, the format's default.
    m_doc.DefaultFont().SetSize(defaultSize > 0 ? defaultSize : kRtfDefaultFontSize);
  }
  TWPRTFStyleCollection& sheet = m_props.ParStyles();
  std::unordered_map<uint64_t, uint32_t> memo;  // style and attribute index to the reconciled index
  auto key = [](int styleId, uint32_t index) { return (static_cast<uint64_t>(static_cast<uint32_t>(styleId)) << 32) | index; };
  // The memo serves paragraphs that carry no character values of their own.
  auto reconcile = [&](const TParagraph& par, const TWPTextStyle* style, uint32_t index, bool useMemo) -> uint32_t {
    if (index == 0) return 0;
    if (useMemo) {
      auto found = memo.find(key(par.StyleID(), index));
      if (found != memo.end()) return found->second;
    }
    CharAttrRecord record = m_cache.GetCharAttr(index);
    bool changed = false;
    // What the text gets when the value is left out: the paragraph's own value, else its style's.
    auto inherited = [&](int code, int& value) {
      if (par.HasAttr(code, value)) return true;
      return style != nullptr && style->GetAttrFromStyleChain(code, value);
    };
    auto same = [&](int code) {
      int value = 0;
      return record.Has(code) && inherited(code, value) && (value & 0xFFFF) == record.Value(code);
    };
    for (int code = WPAT_CharFontSize; code < WPAT_CharStyleSheet; ++code) {
      if (code == WPAT_CharStyleMask || code == WPAT_CharStyleON || !same(code)) continue;
      record.Set(code, -1);
      changed = true;
    }
    // A font goes with its character set.
    if (same(WPAT_CharFont) && (!record.Has(WPAT_CharCharset) || same(WPAT_CharCharset))) {
      record.Set(WPAT_CharFont, -1);
      record.Set(WPAT_CharCharset, -1);
      changed = true;
    }
    // The style bits go together: text takes the inherited set only when it has none of its own.
    int mask = 0, on = 0;
    if (record.Has(WPAT_CharStyleMask) && inherited(WPAT_CharStyleMask, mask) && inherited(WPAT_CharStyleON, on) &&
        (mask & 0xFFFF) == record.Value(WPAT_CharStyleMask) && record.Has(WPAT_CharStyleON) &&
        (on & 0xFFFF) == record.Value(WPAT_CharStyleON)) {
      record.Set(WPAT_CharStyleMask, -1);
      record.Set(WPAT_CharStyleON, -1);
      changed = true;
    }
    const uint32_t result = changed ? m_cache.FindOrAddCharAttr(record) : index;
    if (useMemo && memo.size() < 100000) memo[key(par.StyleID(), index)] = result;
    return result;
  };
  std::vector<TWPRTFDataBlock*> blocks;
  if (m_owner.LoadingForInsert()) {
    blocks.push_back(m_block);
  } else {
    for (int b = 0; b < m_doc.BlockCount(); ++b) blocks.push_back(m_doc.BlockAt(b));
  }
  std::vector<int> repeated;
  std::unordered_map<int, bool> styleHasChar;
  for (TWPRTFDataBlock* block : blocks) {
    for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      const TWPTextStyle* style = p->StyleID() != 0 ? sheet.StyleById(p->StyleID()) : nullptr;
      if (style != nullptr) {
        // Direct paragraph values that repeat the style's.
        repeated.clear();
        for (uint32_t slot : p->AttrSlots()) {
          const int code = AttrSlotCode(slot);
          int value = 0;
          if (code > WPAT_CharStyleSheet && style->GetAttrFromStyleChain(code, value) && value == AttrSlotValue(slot)) {
            repeated.push_back(code);
          }
        }
        for (int code : repeated) p->DeleteAttr(code);
      }
      // Tables and rows keep no text of their own.
      if (p->ParagraphType() == wpPtTable || p->IsRow()) continue;
      if (style == nullptr) continue;
      bool ownChar = false;
      for (uint32_t slot : p->AttrSlots()) ownChar = ownChar || AttrSlotCode(slot) < WPAT_CharStyleSheet;
      // Text under a style without character values has nothing to leave to it.
      auto known = styleHasChar.find(p->StyleID());
      if (known == styleHasChar.end()) {
        bool any = false;
        int value = 0;
        for (int code = 1; code < WPAT_CharStyleSheet && !any; ++code) any = style->GetAttrFromStyleChain(code, value);
        known = styleHasChar.emplace(p->StyleID(), any).first;
      }
      if (!known->second && !ownChar) continue;
      uint32_t lastIn = 0, lastOut = 0;
      for (int i = 0; i < p->CharCount(); ++i) {
        const uint32_t value = p->CharAttr(i);
        const uint32_t index = value & kCharAttrIndexMask;
        if (index != lastIn) {
          lastIn = index;
          lastOut = reconcile(*p, style, index, !ownChar);
        }
        if (lastOut != index) p->SetCharAttrIndex(i, lastOut);
      }
      const uint32_t def = p->DefaultCharAttr() & kCharAttrIndexMask;
      const uint32_t reconciled = reconcile(*p, style, def, !ownChar);
      if (reconciled != def) p->SetDefaultCharAttr(reconciled);
    }
  }
}

// ---------------------------------------------------------------- public face

void TWPRTFReaderOptions::ParseOptionWords(std::string_view words) {
  auto has = [&](std::string_view word) {
    // Option words are compared without regard to case.
    for (size_t at = 0; at + word.size() <= words.size(); ++at) {
      bool same = true;
      for (size_t i = 0; i < word.size() && same; ++i) {
        char c = words[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        same = c == word[i];
      }
      if (same) return true;
    }
    return false;
  };
  IgnoreRowMerge |= has("-ignorerowmerge,");
  DontFixAttr |= has("-dontfixattr,");
  IgnoreRowHeight |= has("-ignorerowheight,");
  OnlyUsedStyles |= has("-onlyusedstyles,");
  DontOverwriteStyles |= has("-dontoverwritestyles,");
  IgnoreTableWidth |= has("-ignoretablewidth,");
  IgnoreTableSeTags |= has("-ignoretablesetags,");
  NoCharStyles |= has("-nocharstyles,");
  IgnoreFonts |= has("-ignorefonts,");
  IgnoreFontSize |= has("-ignorefontsize,");
  NoStyles |= has("-nostyles,");
  NoNumStyles |= has("-nonumstyles,");
  OnlyBody |= has("-onlybody,");
  NoPageInfo |= has("-nopageinfo,");
  Clipboard |= has("-clipboardoperation,");
  if (has("-wpt3,")) CompatVersion = 3;
  if (has("-wpt4,")) CompatVersion = 4;
  if (has("-wpt5,")) CompatVersion = 5;
  const size_t at = words.find("-codepage");
  if (at != std::string_view::npos) {
    int value = 0;
    for (size_t i = at + 9; i < words.size() && std::isdigit(static_cast<unsigned char>(words[i])); ++i) {
      value = std::min(value * 10 + (words[i] - '0'), 1000000);
    }
    CodePage = value;
  }
}

TWPRTFReader::TWPRTFReader(TWPRTFDataCollection* document) : TWPCustomTextReader(document) {}
TWPRTFReader::~TWPRTFReader() = default;

bool TWPRTFReader::UseForContents(std::span<const uint8_t> firstBytes) {
  static constexpr char kStart[] = "{\\rtf";
  return firstBytes.size() >= 5 && std::memcmp(firstBytes.data(), kStart, 5) == 0;
}

bool TWPRTFReader::UseForFormat(std::string_view formatName) {
  return SameTextIgnoreCase(formatName, "RTF") || SameTextIgnoreCase(formatName, "DOC");
}

void TWPRTFReader::SetOptions(std::string_view formatString) {
  TWPCustomTextReader::SetOptions(formatString);
  m_options.ParseOptionWords(FormatOptionPart(formatString));
}

void TWPRTFReader::Run(std::string_view data, TWPRTFDataBlock* block) {
  // The common option words and the caller's settings join the reader's own.
  const TWPOptionFlags& common = Options();
  m_options.OnlyBody |= common.OnlyBody;
  m_options.IgnoreFonts |= common.IgnoreFonts;
  m_options.Clipboard |= common.ClipboardOperation;
  m_options.IgnoreFontSize |= common.IgnoreFontSize;
  m_options.NoStyles |= common.NoStyles;
  m_options.NoNumStyles |= common.NoNumStyles;
  m_options.NoPageInfo |= common.NoPageInfo;
  m_options.LoadOptions |= LoadOptions();
  // RTF text is 8-bit in a Windows code page: a transfer code page that is none of them reads as 1252.
  const int transfer = CodePage();
  m_options.CodePage = IsSingleByteCodePage(transfer) || IsDoubleByteCodePage(transfer) ? transfer : 1252;
  if (m_options.LoadHas(kLoadDontFixAttr)) m_options.DontFixAttr = true;
  if (m_options.LoadHas(kLoadNoCharStyles)) m_options.NoCharStyles = true;
  if (m_options.LoadHas(kLoadKeepStyles)) m_options.DontOverwriteStyles = true;
  m_variables.clear();
  m_pictures.clear();
  m_markers.clear();
  m_styles.clear();
  m_selectionEnds.clear();
  m_selectedCells.clear();
  m_page = TWPRTFPageData();
  m_pageDataRead = false;
  m_codePage = m_options.CodePage;
  TImpl impl(*this, block);
  try {
    impl.Run(data);
  } catch (...) {
    // Only property handlers swallow their errors; anything else ends the read and goes to the caller.
    SetAborted();
    throw;
  }
}

void TWPRTFReader::ParseBuffer(std::string_view data, TWPRTFDataBlock* block) { Run(data, block); }

void TWPRTFReader::BodyLoaded(TWPRTFDataBlock& body) {
  if (m_selectionEnds.empty() && m_selectedCells.empty()) return;
  // Only paragraphs still in the body are used: the reader may have dropped some since it noted them.
  std::unordered_set<const TParagraph*> present;
  for (const TParagraph* p = body.FirstPar(); p != nullptr; p = p->NextInDocument()) present.insert(p);
  TWPRTFDataCursor& cursor = Document().Cursor();
  if (m_selectionEnds.size() == 2 && present.count(m_selectionEnds[0].first) != 0 &&
      present.count(m_selectionEnds[1].first) != 0) {
    const auto [startPar, startIndex] = m_selectionEnds[0];
    const auto [endPar, endIndex] = m_selectionEnds[1];
    cursor.SetSelection(startPar, std::min(startIndex, startPar->CharCount()), std::min(endIndex, endPar->CharCount()),
                        endPar);
  }
  bool first = true;
  for (TParagraph* cell : m_selectedCells) {
    if (present.count(cell) == 0 || !cell->IsCell()) continue;
    TParagraph* inside = cell->ChildPar() != nullptr ? cell->ChildPar() : cell;
    cursor.GotoPosition(inside, 0, false, false);
    cursor.SelectCell(!first);
    first = false;
  }
  m_selectionEnds.clear();
  m_selectedCells.clear();
}

TWPRTFDataBlock* TWPRTFReader::Parse(TWPStream& stream) {
  TWPRTFDataBlock* body = TWPCustomTextReader::Parse(stream);
  const int64_t start = std::max<int64_t>(stream.Position(), 0);
  const int64_t size = stream.Size();
  if (stream.Memory() != nullptr && size >= start) {
    Run(std::string_view(reinterpret_cast<const char*>(stream.Memory()) + start, static_cast<size_t>(size - start)),
        body);
    stream.Seek(size);
  } else {
    std::string data;
    char chunk[65536];
    for (;;) {
      const size_t n = stream.Read(chunk, sizeof(chunk));
      data.append(chunk, n);
      if (n < sizeof(chunk)) break;
    }
    Run(data, body);
  }
  return body;
}

}  // namespace zant
