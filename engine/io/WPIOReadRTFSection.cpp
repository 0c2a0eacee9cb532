// RTF reader: sections, columns and breaks, the page settings, and the header, footer and footnote groups.
#include "WPIOReadRTFImpl.h"

namespace zant {

void TWPRTFReader::TImpl::SectionProperty(uint32_t action, int32_t param) {
  TGroupState& state = State();
  const uint8_t dest = state.Dest;
  FlushText();
  switch (action) {
    case raPage:
      if (!IsTextDest(dest)) return;
      // The text after the break starts a paragraph of its own on the new page. Every break counts: one
      // with no text since the last gives an empty paragraph of its own, so the blank page stays; a break
      // before any text of the body leaves an empty first page.
      if (!state.InTable && (m_par != nullptr ? m_par->CharCount() > 0 || m_par->Has(psNewPage) : m_pendingNewPage)) {
        EndParagraph(false);
      } else if (!state.InTable && dest == dBody && m_lastTop == nullptr && m_block != nullptr &&
                 m_block->Kind() != wpIsHeader && m_block->Kind() != wpIsFooter && !m_pendingNewPage) {
        EndParagraph(false);
      }
      m_pendingNewPage = true;
      return;
    case raColumnBreak:
      if (!IsTextDest(dest) || state.InTable) return;
      // The text after the break starts a paragraph of its own in the next column.
      if (m_par != nullptr && m_par->CharCount() > 0) EndParagraph(false);
      m_pendingNewColumn = true;
      return;
    case raPageBreakBefore:
      // Headers and footers have no pages of their own to break.
      if (m_block->Kind() == wpIsHeader || m_block->Kind() == wpIsFooter) return;
      if (m_par != nullptr) m_par->Include(psNewPage);
      else m_pendingNewPage = true;
      return;
    case raSect:
      if (IsTextDest(dest)) StartSection();
      return;
    case raColumns: case raColumnGap: case raLineBetweenColumns: case raSectionDefaults:
      ColumnProperty(action, param);
      return;
    case raSectionBreak: case raSectionPage: case raRestartOutline: case raPageNumberFormat: case raPageStart:
      if (action == raPageStart && !m_opt.LoadHas(kLoadNoPageData)) m_owner.m_page.PageStart = param;
      // A break of kind none (3) or column (4) continues on the page; page, even and odd pages start one.
      if (action == raSectionBreak && IsTextDest(dest)) m_sectionStartsPage = param != 3 && param != 4;
      // Of the page number words only the restart acts; it marks the section's first paragraph.
      if (action == raPageNumberFormat && param == 6 && IsTextDest(dest)) m_pendingPageRestart = true;
      return;
    default:
      return;
  }
}

// "sect": each section gets its properties in the document; past the cap the text goes on in the last one.
void TWPRTFReader::TImpl::StartSection() {
  EndParagraph(false);
  if (m_doc.SectionCount() >= kMaxSections) {
    m_owner.AddLoadWarning("RTF: more than " + std::to_string(kMaxSections) +
                           " sections; the text of the rest was read into the last one");
    if (m_sectionStartsPage) m_pendingNewPage = true;
  } else if (m_doc.NewSection() != nullptr) {
    m_pendingSection = m_doc.NextSectionID();
    // Without "sectd" a section keeps the columns of the one before.
    auto previous = m_sectionColumns.find(m_sectionId);
    if (previous != m_sectionColumns.end()) {
      const TSectionColumns columns = previous->second;
      m_sectionColumns[m_pendingSection] = columns;
    }
    m_sectionId = m_pendingSection;
    m_readSectionIds.push_back(m_sectionId);
  }
}

void TWPRTFReader::TImpl::ColumnProperty(uint32_t action, int32_t param) {
  // Only the body's sections have columns; headers and footers read into blocks of their own.
  if (!IsTextDest(State().Dest) ||
      (m_block != nullptr && (m_block->Kind() == wpIsHeader || m_block->Kind() == wpIsFooter ||
                              m_block->Kind() == wpIsFootnote))) {
    return;
  }
  if (action == raSectionDefaults) {
    m_sectionStartsPage = true;
    m_sectionColumns.erase(m_sectionId);
    return;
  }
  if (m_sectionColumns.size() >= static_cast<size_t>(kMaxSections) && m_sectionColumns.count(m_sectionId) == 0) return;
  TSectionColumns& columns = m_sectionColumns[m_sectionId];
  if (action == raLineBetweenColumns) {
    columns.LineBetween = true;
  } else if (action == raColumns) {
    columns.Count = std::clamp(param, 1, kMaxSectionColumns);
    columns.HasCount = true;
  } else {
    columns.Gap = std::clamp(param, 0, 31680);
    columns.HasGap = true;
  }
}

// Page size, margins and the document's page settings.
void TWPRTFReader::TImpl::PageProperty(uint32_t action, int32_t param) {
  FlushText();
  if (action == raDefaultTab) {
    if (!m_opt.LoadHas(kLoadNoDefaultTab) && !m_opt.LoadHas(kLoadNoPageData) && param > 0) {
      m_owner.m_page.DefaultTab = param;
    }
    return;
  }
  if (action == raPrintHeadFoot) {
    // Taken only when the caller asks for it.
    if (m_opt.LoadHas(kLoadPrintHeadFoot) && !m_owner.LoadingForInsert() && !m_opt.Clipboard) {
      m_doc.PrintParameter().PrintHeaderFooter = static_cast<TWPPrintHeaderFooter>(std::clamp(param, 0, 6));
    }
    return;
  }
  if (m_opt.LoadHas(kLoadNoPageData)) return;
  // Document page words met after a section break give that section its page, as its own words do
  // (header and footer distances included: a later section's do not change the first's).
  if (m_sectionId != 0) {
    SetSectionPageValue(action, param);
    return;
  }
  TWPRTFPageData& page = m_owner.m_page;
  m_owner.m_pageDataRead = true;
  const int v = std::clamp(param, 0, 31680 * 4);
  switch (action) {
    case raPaperWidth: page.PageWidth = v; break;
    case raPaperHeight: page.PageHeight = v; break;
    case raMarginLeft: page.MarginLeft = v; break;
    case raMarginRight: page.MarginRight = v; break;
    case raMarginTop: page.MarginTop = v; break;
    case raMarginBottom: page.MarginBottom = v; break;
    case raFacingPages: page.FacingPages = true; break;
    case raLandscape: page.Landscape = true; break;
    case raHeaderY: page.HeaderY = v; break;
    case raFooterY: page.FooterY = v; break;
    case raTitlePage: page.TitlePage = true; break;
    default: page.MarginMirror = true; break;
  }
}

void TWPRTFReader::TImpl::HeaderNoteDestination(const TWPRTFTagParams& tag, int32_t param) {
  TGroupState& state = State();
  if (tag.Action == raElementName) return BufferGroup(dElementName);
  const bool footnote = tag.Action == raFootnote;
  if (!footnote && (m_opt.OnlyBody || m_opt.LoadHas(kLoadNoHeadersFooters) || m_opt.Clipboard)) return SkipGroup();
  // Headers, footers and footnotes are read from the body only, never one inside another.
  if (!IsTextDest(state.Dest) || m_blockSaves > 0) return SkipGroup();
  TWPRTFDataBlock* target = nullptr;
  if (footnote) {
    target = m_doc.AddBlock(wpIsFootnote, wpraIgnored, std::string());
    // The reference mark stands in the body's own paragraph, inside its table cell when there is one.
    AppendObject(wpobjFootnote, false, false, 0);
    TWPRTFReadMarker marker;
    marker.Kind = TWPRTFReadMarker::Footnote;
    marker.Paragraph = m_par;
    marker.Position = m_par ? m_par->CharCount() : 0;
    m_owner.m_markers.push_back(marker);
    // The mark takes the formatting around it; the footnote's text starts plain.
    state.Char = CharAttrRecord();
    m_attrValid = false;
  } else {
    const auto range = static_cast<TWPPagePropertyRange>(std::clamp(param, 0, kPagePropertyRangeCount - 1));
    // The framework hands out the header or footer block of the range, cleared; none while inserting.
    // A later section's headers and footers are blocks of their own, kept beside the earlier ones.
    const TWPPagePropertyKind kind = tag.Action == raHeader ? wpIsHeader : wpIsFooter;
    target = m_sectionId == 0 ? m_owner.SelectBlock(kind, range, std::string()) : SectionBlock(kind, range);
    if (target == nullptr) return SkipGroup();
  }
  EnterBlock(*target);
  state.Dest = footnote ? dFootnote : dBody;
}

// The group's text goes into another block; the body's place waits until the group ends.
void TWPRTFReader::TImpl::EnterBlock(TWPRTFDataBlock& target) {
  TGroupState& state = State();
  ++m_blockSaves;
  state.SavesBlock = true;
  state.SavedBlock = m_block;
  state.SavedPar = m_par;
  // Breaks and section starts waiting for the body's next paragraph wait through the group.
  m_savedPending = {m_pendingNewPage, m_pendingSection, m_pendingPageRestart};
  m_pendingNewPage = false;
  m_pendingSection = 0;
  m_pendingPageRestart = false;
  // The group's text builds its own tables; the body's table state waits until the group ends.
  m_savedLevels = std::move(m_levels);
  m_levels.clear();
  m_levels.emplace_back();
  m_block = &target;
  m_par = target.FirstPar();
  if (m_par != nullptr && !(m_par->NextPar() == nullptr && m_par->IsEmpty())) m_par = nullptr;
  m_lastTop = m_par;
  state.InTable = false;
  state.TableLevel = 0;
  state.ParAttrs.clear();
}

// Leaving a header, footer or footnote: the empty paragraph a final "par" left goes, the body's place returns.
void TWPRTFReader::TImpl::LeaveBlock(const TGroupState& closing) {
  --m_blockSaves;
  CloseTablesFrom(0);
  auto takeAttrs = [&closing](TParagraph& par) {
    // The attributes of the block's last paragraph are those of the group that ends here.
    for (uint32_t slot : closing.ParAttrs) par.SetAttr(AttrSlotCode(slot), AttrSlotValue(slot));
    for (uint32_t entry : closing.Tabs) {
      const TWPTabStop tab = TabEntryToStop(entry);
      par.AddTab(tab.Position, tab.Kind, tab.Fill, tab.Color);
    }
  };
  if (m_par != nullptr && m_par->IsEmpty() && m_par->PrevPar() != nullptr && m_par->ParentPar() == nullptr &&
      m_par->ParagraphType() != wpPtTable) {
    TParagraph::Destroy(m_par);
  } else if (m_par != nullptr) {
    takeAttrs(*m_par);
  }
  m_par = nullptr;
  m_levels = std::move(m_savedLevels);
  if (m_levels.empty()) m_levels.resize(1);
  if (m_block->FirstPar() == nullptr) takeAttrs(*m_block->AppendParagraph());
  m_block = closing.SavedBlock;
  m_par = closing.SavedPar;
  m_lastTop = m_block->LastPar();
  m_leadByte = -1;
  m_pendingNewPage = m_savedPending.NewPage;
  m_pendingSection = m_savedPending.Section;
  m_pendingPageRestart = m_savedPending.PageRestart;
}

}  // namespace zant
