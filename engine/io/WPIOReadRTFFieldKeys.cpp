// RTF reader: the keywords and groups of fields, form fields, bookmarks, note marks and special characters.
#include "WPIOReadRTFImpl.h"

namespace zant {

void TWPRTFReader::TImpl::FieldProperty(uint32_t action, int32_t param) {
  const uint8_t dest = State().Dest;
  FlushText();
  switch (action) {
    case raCharObject: {
      static const char16_t kChars[] = {0, 0x2013, 0x2014, 0x2022};
      if (param >= 1 && param <= 3) AppendUnicode(kChars[param]);
      return;
    }
    case raFootnoteChar:
      // In a note's text the mark is the note's own number, kept as an object of its own; in the body the
      // note's object that follows is the mark.
      if (m_block->Kind() == wpIsFootnote && IsTextDest(dest)) AppendObject(wpobjFootnote, false, false, 0);
      return;
    case raFootnoteAlt:
      if (m_block->Kind() == wpIsFootnote && m_blockSaves > 0) m_block->SetName(kEndnoteBlockName);
      return;
    case raDateField: {
      if (!IsTextDest(dest)) return;
      TWPRTFReadMarker marker;
      marker.Kind = TWPRTFReadMarker::Field;
      marker.Name = param <= 3 ? "DATE" : (param == 4 ? "TIME" : "PAGE");
      if (TWPTextObj* object = AppendObject(wpobjTextObject, false, false, 0)) object->SetName(marker.Name);
      marker.Paragraph = PrepareParagraph();
      marker.Position = marker.Paragraph ? marker.Paragraph->CharCount() : 0;
      m_owner.m_markers.push_back(std::move(marker));
      return;
    }
    default:
      return;
  }
}

void TWPRTFReader::TImpl::FieldDestination(const TWPRTFTagParams& tag, int32_t param) {
  TGroupState& state = State();
  const uint8_t current = state.Dest;
  switch (tag.Action) {
    case raField: {
      // The form field data inside an instruction holds the field's name, default text and format.
      if (param == 2 && current == dFieldInst && !m_fields.empty()) {
        // The instruction read so far is kept before the data's own texts use the buffer.
        m_fields.back().Instruction += m_buffer;
        m_buffer.clear();
        state.Dest = dFormFieldData;
        return;
      }
      if (!IsTextDest(current)) return SkipGroup();
      TFieldState field;
      field.Depth = m_depth;
      m_fields.push_back(std::move(field));
      if (m_fields.size() > 64) m_fields.erase(m_fields.begin());
      state.Dest = dField;
      return;
    }
    case raFldInst:
      if (m_fields.empty()) return SkipGroup();
      return BufferGroup(dFieldInst);
    case raFldRslt:
      if (m_fields.empty()) return;
      state.Dest = dFieldResult;
      StartFieldResult(m_fields.back());
      return;
    case raBkmkStart: case raBkmkEnd: case raBkmkSingle:
      BufferGroup(dBookmark);
      m_propName = tag.Action == raBkmkEnd ? "e" : (tag.Action == raBkmkSingle ? "1" : "s");
      return;
    case raFormFieldName: return BufferGroup(dFormFieldName);
    case raFormFieldDefault: return BufferGroup(dFormFieldDefault);
    case raFormFieldFormat: return BufferGroup(dFormFieldFormat);
    case raMergePar: return BufferGroup(dMergePar);
    default:
      // Field parameters, field frames and titles carry nothing the text needs.
      return SkipGroup();
  }
}

void TWPRTFReader::TImpl::FinishFieldGroup(uint8_t oldDest) {
  switch (oldDest) {
    case dFieldInst: FinishFieldInstruction(); break;
    case dFormFieldName: case dFormFieldDefault: case dFormFieldFormat:
      if (!m_fields.empty()) {
        TFieldState& field = m_fields.back();
        std::string& target = oldDest == dFormFieldName      ? field.FormName
                              : oldDest == dFormFieldDefault ? field.FormDefault
                                                             : field.FormFormat;
        target = std::string(TrimView(m_buffer));
      }
      break;
    case dMergePar: m_mergeName = std::string(TrimView(m_buffer)); break;
    case dBookmark: FinishBookmark(); break;
    default: return;
  }
  m_buffer.clear();
}

// Only a field's first instruction counts: what its name makes of the field is settled then.
void TWPRTFReader::TImpl::FinishFieldInstruction() {
  if (m_fields.empty() || m_fields.back().InstructionRead) return;
  TFieldState& field = m_fields.back();
  field.InstructionRead = true;
  field.Instruction += m_buffer;
  std::string_view rest = field.Instruction;
  field.Name = UpperAscii(NextWord(rest));
  field.HideResult = IsPageLikeField(field.Name);
  if (field.Name != "INCLUDEPICTURE") return;
  // A picture file named by the document: when it loads, it stands for the stored result.
  std::string file;
  while (!rest.empty() && file.empty()) {
    std::string_view word = NextWord(rest);
    if (!word.empty() && word[0] == '\\') continue;
    file = std::string(word);
  }
  if (auto image = LoadLinkedPicture(file)) {
    if (TWPTextObj* object = AppendObject(wpobjImage, false, false, 0)) {
      object->SetSource(file);
      if (!m_pendingPicName.empty()) object->SetName(m_pendingPicName);
      object->SetEmbedded(std::move(image));
      field.HideResult = true;
      field.PictureResult = true;
    }
  }
}

// The opening and closing bookmark objects find each other by name; a single one stands at one position.
void TWPRTFReader::TImpl::FinishBookmark() {
  TWPRTFReadMarker marker;
  marker.Kind = m_propName == "e" ? TWPRTFReadMarker::BookmarkEnd : TWPRTFReadMarker::Bookmark;
  marker.Name = std::string(TrimView(m_buffer));
  if (m_propName == "1") {
    if (TWPTextObj* object = AppendObject(wpobjBookmark, false, false, 0)) object->SetName(marker.Name);
  } else {
    const bool closing = marker.Kind == TWPRTFReadMarker::BookmarkEnd;
    int pairId = 0;
    auto found = m_bookmarkPairs.find(marker.Name);
    if (closing) {
      if (found != m_bookmarkPairs.end()) {
        pairId = found->second;
        m_bookmarkPairs.erase(found);
      }
    } else if (m_bookmarkPairs.size() < 100000) {
      pairId = TWPTextObj::NewPairId();
      m_bookmarkPairs[marker.Name] = pairId;
    }
    if (pairId != 0) {
      if (TWPTextObj* object = AppendObject(wpobjBookmark, true, closing, pairId)) object->SetName(marker.Name);
    }
  }
  marker.Paragraph = m_par;
  marker.Position = m_par ? m_par->CharCount() : 0;
  m_owner.m_markers.push_back(std::move(marker));
}

}  // namespace zant
