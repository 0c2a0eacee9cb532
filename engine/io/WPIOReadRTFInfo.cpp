// RTF reader: the groups of the font and colour tables, the document information, user properties and
// document variables.
#include "WPIOReadRTFImpl.h"

namespace zant {

namespace {

// The variable name of an information value ("title", "author" ...) by the keyword's number.
const char* InfoValueName(int32_t param) {
  static const char* const kNames[] = {"Title",    "Subject", "Author",  "Keywords", "Operator",
                                       "DocComm",  "Manager", "Company", "Category", "HlinkBase"};
  return param >= 0 && param < 10 ? kNames[param] : nullptr;
}

}  // namespace

void TWPRTFReader::TImpl::DocumentDestination(const TWPRTFTagParams& tag, int32_t param, bool starred) {
  TGroupState& state = State();
  const uint8_t current = state.Dest;
  switch (tag.Action) {
    case raFontTable:
      state.Dest = dFontTable;
      m_fontName.clear();
      m_fontNumber = -1;
      m_fontCharset = -1;
      return;
    case raColorTable:
      state.Dest = dColorTable;
      m_colors.clear();
      m_red = m_green = m_blue = 0;
      m_colorHasValue = false;
      return;
    case raInfo: state.Dest = param == 1 ? dUserProps : dInfo; return;
    case raInfoValue:
      // Outside the information group these words are ordinary keywords of their own destinations.
      if (current != dInfo && current != dUserProps && !starred && param != 1000) return;
      BufferGroup(dInfo);
      if (param != 1000) m_propName.clear();
      if (const char* name = InfoValueName(param)) m_propName = name;
      state.Dest = dPropValue;
      return;
    case raPropName:
      m_propType = 0;
      return BufferGroup(dPropName);
    case raDocVar:
      // "{\*\docvar {name}{value}}": the two parts are told apart by the groups they stand in.
      if (!IsTextDest(current)) return SkipGroup();
      return BufferGroup(dDocVar);
    case raGenerator:
      BufferGroup(dPropValue);
      m_propName = "Generator";
      return;
    case raBinInfo: state.Dest = dBinInfo; return;
    case raBinName: return BufferGroup(dElementName);
    case raBinData: state.Dest = dBinData; return;
    default:
      // Background bitmaps carry nothing the text needs.
      return SkipGroup();
  }
}

void TWPRTFReader::TImpl::FinishDocumentGroup(uint8_t oldDest) {
  switch (oldDest) {
    case dFontTable:
      if (!m_fontName.empty()) EndFontEntry();
      return;
    case dDocVar: FinishDocumentVariable(); return;
    case dPropValue: FinishPropertyValue(); return;
    case dPropName:
      m_propName = std::string(TrimView(m_buffer));
      m_buffer.clear();
      return;
    default:
      return;
  }
}

// A document variable: its name and value parts, as the text buffer collected them.
void TWPRTFReader::TImpl::FinishDocumentVariable() {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = m_buffer.find(kDocVarPartMark);; at = m_buffer.find(kDocVarPartMark, start)) {
    const std::string_view piece =
        std::string_view(m_buffer).substr(start, at == std::string::npos ? std::string::npos : at - start);
    const std::string part(TrimView(piece));
    if (!part.empty() || !parts.empty()) parts.push_back(part);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  if (!parts.empty() && !parts[0].empty() && m_docVars.size() < kMaxDocVars) {
    m_docVars.emplace_back(parts[0], parts.size() > 1 ? parts[1] : std::string());
  }
  m_buffer.clear();
}

// An information value or user property; the generator tells files of earlier versions of the engine.
void TWPRTFReader::TImpl::FinishPropertyValue() {
  if (!m_propName.empty()) m_owner.m_variables[m_propName] = std::string(TrimView(m_buffer));
  if (!m_propName.empty() && m_propType != 0 && m_propTypes.size() < kMaxDocVars) m_propTypes[m_propName] = m_propType;
  if (m_propName == "Generator") {
    const size_t at = m_buffer.find("WPT_");
    if (at != std::string::npos) {
      int version = 0;
      for (size_t i = at + 4; i < m_buffer.size() && std::isdigit(static_cast<unsigned char>(m_buffer[i])); ++i) {
        version = std::min(version * 10 + (m_buffer[i] - '0'), 1000000);
      }
      m_opt.CompatVersion = version;
    }
  }
  m_buffer.clear();
  m_propName.clear();
}

}  // namespace zant
