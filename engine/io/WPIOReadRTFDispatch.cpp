// RTF reader: keywords and closing groups handed to the handler of their keyword group.
#include "WPIOReadRTFImpl.h"

namespace zant {

namespace {

// The keyword group whose handler finishes a destination's collected text when its group closes.
TWPRTFKeywordGroup DestinationGroup(uint8_t dest) {
  // Destinations not listed here need no finishing of their own: FinishGroup then only flushes the
  // text and, where a block was saved, leaves it.
  switch (dest) {
    case dFontTable: case dDocVar: case dPropValue: case dPropName:
      return kgDocument;
    case dStyleSheet:
      return kgStyle;
    case dFieldInst: case dFormFieldName: case dFormFieldDefault: case dFormFieldFormat: case dMergePar:
    case dBookmark:
      return kgField;
    case dPn: case dPnTextBefore: case dPnTextAfter: case dPnLevel: case dLevelText: case dLevelNumbers:
    case dListOverride:
      return kgList;
    case dPicture: case dPicName: case dPicSource: case dShapeName: case dShapeValue: case dShapeInst:
      return kgPicture;
    default:
      return kgNone;
  }
}

}  // namespace

void TWPRTFReader::TImpl::DoProperty(uint32_t action, uint32_t extra, int32_t param, bool hasParam) {
  (void)hasParam;
  // A keyword in a skipped group must not change any state, but the reading position still has to
  // pass binary data, whose bytes could look like braces and upset the group nesting.
  if (State().Dest == dSkip) {
    // The bytes of a skipped "bin" are consumed unread.
    if (action == raBin) m_pos += std::min<size_t>(static_cast<size_t>(std::max(param, 0)), m_size - m_pos);
    return;
  }
  // The group is derived from the action alone. The destination plays no part here, so handlers
  // whose keywords mean different things inside a table or style sheet test it themselves.
  switch (TWPRTFKeywordTable::GroupOf(action)) {
    case kgDocument: return DocumentProperty(action, param);
    case kgCharacter: return CharacterProperty(action, extra, param);
    case kgParagraph: return ParagraphProperty(action, extra, param);
    case kgTable: return TableProperty(action, extra, param);
    case kgSection: return SectionProperty(action, param);
    case kgPage: return PageProperty(action, param);
    case kgField: return FieldProperty(action, param);
    case kgPicture: return PictureProperty(action, extra, param);
    case kgList: return ListProperty(action, extra, param);
    case kgStyle: return StyleProperty(action, param);
    default: return;
  }
}

void TWPRTFReader::TImpl::StartDestination(const TWPRTFTagParams& tag, int32_t param, bool starred) {
  // Inside skipped groups nothing opens.
  if (State().Dest == dSkip) return;
  // Text collected so far belongs to the surrounding destination and has to go out before a
  // handler below switches to the new one.
  FlushText();
  switch (TWPRTFKeywordTable::GroupOf(tag.Action)) {
    case kgDocument: return DocumentDestination(tag, param, starred);
    // Paragraph keywords open just one kind of destination, so the tag is not passed on.
    case kgParagraph: return BufferGroup(dParName);
    case kgTable: return TableDestination(tag);
    case kgField: return FieldDestination(tag, param);
    case kgPicture: return PictureDestination(tag);
    case kgList: return ListDestination(tag, param);
    case kgStyle: return StyleDestination();
    case kgHeaderNote: return HeaderNoteDestination(tag, param);
    // Keyword groups without destinations of their own end up here; skipping keeps their contents
    // out of the document's text.
    default: return SkipGroup();
  }
}

void TWPRTFReader::TImpl::FinishGroup(uint8_t oldDest, uint8_t newDest, const TGroupState& closing) {
  (void)newDest;
  // The last piece of text must reach its destination before that destination is finished or its
  // block is left.
  FlushText();
  // A group that saved a block goes back to it and runs no finisher, whatever its destination was.
  if (closing.SavesBlock) return LeaveBlock(closing);
  switch (DestinationGroup(oldDest)) {
    case kgDocument: return FinishDocumentGroup(oldDest);
    // A style may be based on, or followed by, one listed further down, so the links are resolved
    // at the close and not while the entries are read.
    case kgStyle: return ResolveStyleLinks();
    case kgField: return FinishFieldGroup(oldDest);
    case kgList: return FinishListGroup(oldDest);
    case kgPicture: return FinishPictureGroup(oldDest);
    default: return;
  }
}

}  // namespace zant
