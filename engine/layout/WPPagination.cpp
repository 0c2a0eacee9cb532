// Pagination over the line results of the layout engine.
#include "WPPagination.h"

#include <algorithm>
#include <limits>

#include "WPAttrCodes.h"
#include "WPFrames.h"
#include "WPLayoutTypes.h"
#include "WPOBJ_Image.h"
#include "WPPaintImage.h"

namespace zant {

namespace {

// Places the laid-out lines of a block onto pages and columns as records of paragraph, line number
// and position. Paginate runs a full pass, while Repaginate restarts on an earlier page and stops
// once a new page would begin just as an old one did. Both go through PaginateFrom, whose TFlow
// carries the current page, the height reached and pending section changes from unit to unit.
// PlaceUnit settles sections and breaks, then hands over to PlaceParagraph or PlaceTable, which
// move on through NextColumn and NewPage. Footnotes raise the foot of the body while lines are
// placed, and floating pictures narrow or push down the lines beside them.
constexpr int kMaxNewPages = 1000000;

// The next paragraph or table that pagination places after unit: a table is placed as a whole.
TParagraph* NextUnit(TParagraph* unit) {
  // The successor of the table's last descendant lies behind its rows, cells and nested tables, so
  // the walk in RunFlow does not meet the cell paragraphs as units of their own.
  if (unit->IsTable()) return unit->LastDescendant()->NextInDocument();
  return unit->NextInDocument();
}

// Bounds the loop in PlaceParagraph that refits a line and moves it to another column. From
// attempt 6 on the line is no longer refitted and a break made then ends the loop, so a line that
// fits nowhere is still placed.
constexpr int kMaxWrapAttempts = 6;
// Ends the loop in PaginateFrom that adds pages until no footnote rest is carried. A note line
// taller than the room offered to it would be carried from page to page without end.
constexpr int kMaxNotePages = 10000;
constexpr int kCarriedNotesBodyShare = 4;  // the body keeps 1/4 of a page that continues a footnote  // pages made only for the rests of footnotes after the text
// A picture with none of these bits leaves lines alone: RoomAt skips it and
// PageHasWrappingPictures does not count it.
constexpr uint8_t kWrapsText = wpwfTextLeft | wpwfTextRight | wpwfNoTextBeside;

// How far a line was moved down to pass floating pictures.
int DownOf(const TWPParLayout& layout, int line) {
  // A paragraph broken without regard to pictures may have no entry for the line, which then
  // counts as not moved. The line's Top already includes this distance, so callers subtract it to
  // get the place the line had before the move.
  return line < static_cast<int>(layout.Rooms.size()) ? layout.Rooms[static_cast<size_t>(line)].Room.Down : 0;
}

// The page number that follows the given page.
int NextPageNr(const TWPVirtPage& page) { return page.RestartFollows ? 0 : page.PageNr + 1; }

// The page number a line keeps in its paragraph's line table: 0-based from the last restart of numbering.
int16_t LinePageNr(const TWPVirtPage& page) {
  // The line table stores 16 bits, so page numbers above 32767 stay at 32767 instead of turning
  // negative.
  return static_cast<int16_t>(std::min(page.PageNr, static_cast<int>(std::numeric_limits<int16_t>::max())));
}

// Lets PlaceParagraph skip refitting on pages where nothing can narrow a line. Positioned frames
// reserve their room through records in Images too, so they count here like pictures.
bool PageHasWrappingPictures(const TWPVirtPage& page) {
  return std::any_of(page.Images.begin(), page.Images.end(),
                     [](const TWPPageImage& image) { return (image.WrapFlags & kWrapsText) != 0; });
}

// The unit placed before unit: the paragraph before it, or the outermost table around that paragraph.
TParagraph* PreviousUnit(const TParagraph& unit) {
  TParagraph* previous = unit.PrevInDocument();
  if (previous == nullptr) return nullptr;
  TParagraph* result = previous;
  // The loop climbs to the top and overwrites the result at every table it meets. For a paragraph
  // in table B that stands in a cell of table A the result is A, which is the unit RunFlow places.
  for (TParagraph* a = previous->ParentPar(); a != nullptr; a = a->ParentPar()) {
    if (a->IsTable()) result = a;
  }
  return result;
}

// The flow places top-level units, so a change deep inside a cell has to be traced to the table
// around it before Repaginate can look for a restart page.
TParagraph* Root(TParagraph* paragraph) {
  while (paragraph->ParentPar() != nullptr) paragraph = paragraph->ParentPar();
  return paragraph;
}

}  // namespace

// Room between the body text and its page's footnotes, the separator line in its middle (twips).
constexpr int kFootnoteSeparatorSpace = 360;

// Records keep the order in which they were placed, and ColumnEmpty and Rewind rely on that by
// working with counts alone. The sizes reserved run 8, 12, 18, 27 and so on; NewPage releases the
// spare room once the page is finished.
void TWPVirtPage::AddLine(const TWPVirtLine& line) {
  // The record array grows geometrically from a few records, so that short pages keep little spare room.
  if (Lines.size() == Lines.capacity()) Lines.reserve(std::max<size_t>(8, Lines.size() + Lines.size() / 2));
  Lines.push_back(line);
  MaxRight = std::max(MaxRight, line.X + line.Width);
  MaxBottom = std::max(MaxBottom, line.Y + line.Height);
}

// The state of one pagination pass.
struct TWPPaginator::TFlow {
  TWPRTFDataBlock* Block = nullptr;
  std::vector<std::unique_ptr<TWPVirtPage>> Pages;
  TWPVirtPage* Page = nullptr;
  // Top of the free room in the current column, in page units. Placing lines moves it down, and a
  // column or page break sets it to the new column's top.
  int Y = 0;
  int SectionId = 0;
  // Section that takes force when the next page starts; -1 means none. A section that begins below
  // text cannot change the size or margins of the page it begins on.
  int PendingSection = -1;
  int EmptyHighPages = 0;
  // Columns: of the section in force and of a section that starts on the next page; the current column,
  // the first line record placed in it, and a count of column and page breaks made.
  int ColumnCount = 1;
  // Kept in twips, like the page's ColumnGapTwips; SetupColumns converts it.
  int ColumnGap = 0;
  // -1 means no change is waiting. Code that applies the pending columns sets it back, so that
  // they are not applied a second time.
  int PendingColumnCount = -1;
  int PendingColumnGap = 0;
  int Column = 0;
  size_t ColumnFirstLine = 0;
  int Breaks = 0;
  // The frame placed last, when the unit placed last was positioned: a paragraph of the same frame follows
  // below it on the same page.
  TWPFrame LastFrame;
  const TWPVirtPage* LastFramePage = nullptr;
  // -1 means that no frame can be continued. PlaceUnit resets it before a table and PlaceParagraph
  // before an ordinary paragraph, so that a later frame with equal settings starts at its own
  // position.
  int LastFrameBottom = -1;
  int LastFrameTop = -1;
  // Rests of footnotes that did not fit on their page, continued at the foot of the next one.
  std::vector<std::pair<TWPRTFDataBlock*, int>> CarriedNotes;
  // Counts line records only. Floating pictures, or room taken by units without lines, leave a
  // column empty in this sense, which is why PlaceParagraph also compares Y with ColumnTop.
  bool ColumnEmpty() const { return Page->Lines.size() <= ColumnFirstLine; }
  // The column index is held to the last area, since the areas may have been rebuilt with fewer
  // columns. SetupColumns makes at least one area, so the subtraction does not wrap.
  int ColumnTop() const { return Page->Columns[static_cast<size_t>(std::min<size_t>(Column, Page->Columns.size() - 1))].Top; }
  int ColumnLeft() const { return Page->Columns[static_cast<size_t>(std::min<size_t>(Column, Page->Columns.size() - 1))].Left; }
  // Incremental passes: the old pages, the changed unit and whether the flow has passed it. Block positions
  // cannot tell: lines broken around pictures change heights without moving the paragraphs below.
  std::vector<std::unique_ptr<TWPVirtPage>>* OldPages = nullptr;
  TParagraph* ChangedRoot = nullptr;
  // Set at the first unit after the changed one. Until then a page that begins like an old one
  // proves nothing, because the change still lies ahead.
  bool PastChanged = false;
  bool Matched = false;

  // Where placing a unit began, so that a keep rule can undo the placement and place the unit again.
  struct TMark {
    int Page = 0, Y = 0, SectionId = 0, PendingSection = -1, PendingColumnCount = -1, PendingColumnGap = 0;
    int Column = 0, Breaks = 0;
    size_t Lines = 0, Images = 0, ColumnFirstLine = 0;
    size_t Footnotes = 0;
    int BodyBottom = 0, FootnoteTop = 0;
    std::vector<std::pair<TWPRTFDataBlock*, int>> Carried;
  };
  // Takes sizes instead of copies of the records: what is placed after the mark is appended, so
  // cutting the arrays back to these sizes undoes it. The carried notes are copied whole, since
  // starting a page empties that list.
  TMark Mark() const {
    return TMark{Page->PageNumber, Y, SectionId, PendingSection, PendingColumnCount, PendingColumnGap, Column, Breaks,
                 Page->Lines.size(), Page->Images.size(), ColumnFirstLine, Page->Footnotes.size(), Page->BodyBottom,
                 Page->FootnoteTop, CarriedNotes};
  }
  void Rewind(const TMark& mark) {
    // PageNumber is the index in Pages, so this drops the pages made since the mark and makes the
    // marked page the last one again. Pointers to the dropped pages are invalid afterwards.
    Pages.resize(static_cast<size_t>(mark.Page) + 1);
    Page = Pages.back().get();
    Page->Lines.resize(mark.Lines);
    Page->Images.resize(mark.Images);
    Page->Footnotes.resize(mark.Footnotes);
    // Footnotes and FootnoteParts run in parallel: entry i of one belongs to entry i of the other,
    // so both are cut to the same size.
    Page->FootnoteParts.resize(mark.Footnotes);
    CarriedNotes = mark.Carried;
    // Footnotes of lines placed since the mark have lowered this value. Without restoring it the
    // paragraph would be placed again with room still taken away for notes that are gone.
    Page->BodyBottom = mark.BodyBottom;
    Page->FootnoteTop = mark.FootnoteTop;
    Y = mark.Y;
    SectionId = mark.SectionId;
    PendingSection = mark.PendingSection;
    PendingColumnCount = mark.PendingColumnCount;
    PendingColumnGap = mark.PendingColumnGap;
    Column = mark.Column;
    ColumnFirstLine = mark.ColumnFirstLine;
    Breaks = mark.Breaks;
  }
};

TWPPaginator::TWPPaginator(TWPRTFEngineBasis& engine) : m_engine(engine), m_document(engine.Document()) {
  // Pages hold bare pointers to paragraphs and blocks, so the paginator is registered with the
  // document for as long as it lives; the destructor takes it out again.
  m_document.AddRefHolder(this);
}

TWPPaginator::~TWPPaginator() { m_document.RemoveRefHolder(this); }

// The option's number is its bit position. Pages already made stay as they are until the next
// pass.
void TWPPaginator::SetOption(TWPPageFormatOptions option, bool on) {
  const uint32_t bit = 1u << option;
  m_options = on ? (m_options | bit) : (m_options & ~bit);
}

void TWPPaginator::ParagraphLeaving(TParagraph&, TWPLeaveReason, TParagraph*, int) {
  // Pages refer to paragraphs: the next pagination starts over.
  m_fullNeeded = true;
}

void TWPPaginator::BlockCleared(TWPRTFDataBlock& block, TParagraph*) {
  m_pages[&block].Clear();
  m_heights.erase(&block);
  m_fullNeeded = true;
}

// The pages, heights and previous page counts are keyed by block address. A page count left behind
// could be taken for that of a new block at the same address.
void TWPPaginator::DocumentClearing() {
  m_pages.clear();
  m_heights.clear();
  m_previousCount.clear();
  m_fullNeeded = true;
}

// A block that has not been paginated gets an empty list here, so callers can read Count without
// checking first.
TWPVirtPageList& TWPPaginator::Pages(const TWPRTFDataBlock& block) { return m_pages[&block]; }

TWPRTFSectionProps& FindSectionProps(TWPRTFDataCollection& document, int sectionId) {
  // Section ids start above 0. Id 0 and ids that no section carries fall through to the document's
  // own header properties, so there is a result for every id.
  if (sectionId > 0) {
    for (int i = 0; i < document.SectionCount(); ++i) {
      TWPRTFSectionProps* section = document.GetSectionProperty(i);
      if (section->SectionID() == sectionId) return *section;
    }
  }
  return document.Header();
}

TWPRTFSectionProps& TWPPaginator::SectionProps(int sectionId) { return FindSectionProps(m_document, sectionId); }

// Gives the page at index and makes empty pages up to it when the list is shorter: with three
// pages, index 5 adds pages 3, 4 and 5. A negative index gives page 0, and a block other than the
// body uses page 0 alone.
TWPVirtPage& TWPPaginator::GetPage(TWPRTFDataBlock& block, int index) {
  TWPVirtPageList& list = Pages(block);
  if (block.Kind() != wpIsBody) index = 0;
  index = std::max(index, 0);
  // One call adds at most kMaxNewPages pages, so a wild index cannot make the loop below run
  // without bound.
  index = std::min(index, list.Count() + kMaxNewPages - 1);
  while (list.Count() <= index) {
    auto page = std::make_unique<TWPVirtPage>();
    page->Owner = &block;
    page->PageNumber = list.Count();
    if (list.Count() > 0) {
      const TWPVirtPage& previous = list.Page(list.Count() - 1);
      page->SectionID = previous.SectionID;
      page->PageInSection = previous.PageInSection + 1;
      page->PageNr = NextPageNr(previous);
      page->ColumnCount = previous.ColumnCount;
      page->ColumnGapTwips = previous.ColumnGapTwips;
    }
    // Comes after the section, the place in the section and the column settings are copied from
    // the page before, because SetupPage chooses margins, header, footer and columns from them.
    SetupPage(block, *page, page->PageNumber + 1);
    list.Items().push_back(std::move(page));
  }
  return list.Page(index);
}

int TWPPaginator::BlockHeight(TWPRTFDataBlock& block, bool isFooter) {
  const bool trailingRule = isFooter && HasOption(wpfIgnoreTrailingEmptyParAtFooter);
  auto cached = m_heights.find(&block);
  // One height is kept per block, together with the trailing rule it was measured under. A request
  // under the other rule measures again and replaces the entry.
  if (cached != m_heights.end() && cached->second.first == trailingRule) return cached->second.second;
  m_engine.ReformatBlock(block);
  int bottom = 0;
  int textBottom = 0;
  for (TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextInDocument()) {
    const TWPParLayout* layout = ParLayout(*p);
    if (layout == nullptr) continue;
    // A table's rows may reach below their last line of text, so the height of its content counts
    // too.
    if (p->IsTable()) bottom = std::max(bottom, layout->Top + layout->ContentHeight);
    for (const TWPLine& line : layout->Lines) {
      const int lineBottom = layout->Top + line.Top + line.Height;
      bottom = std::max(bottom, lineBottom);
      // Bottom of the last line that has text. With lines ending at 100 and 200 and the second one
      // empty, a footer under the trailing rule is 100 high, otherwise 200.
      if ((line.Flags & wplEmpty) == 0 && line.Count > 0) textBottom = std::max(textBottom, lineBottom);
    }
  }
  const int height = trailingRule ? textBottom : bottom;
  m_heights[&block] = {trailingRule, height};
  return height;
}

TWPRTFDataBlock* TWPPaginator::FindHeaderFooter(TWPPagePropertyKind kind, int sectionId, int pageInSection,
                                                bool isLastPage) {
  // Zero-based, so an even p is an odd page as readers count them: p = 0 is page 1.
  const int p = pageInSection;
  auto find = [&](TWPPagePropertyRange range, int sid) -> TWPRTFDataBlock* {
    for (int b = 0; b < m_document.BlockCount(); ++b) {
      TWPRTFDataBlock* block = m_document.BlockAt(b);
      if (block->Kind() == kind && block->Range() == range && block->UsedForSectionID() == sid) return block;
    }
    return nullptr;
  };
  // A title page shows only first-page headers and footers on its first page; without one they are not used.
  const TTextHeader::TTitlePage titlePage = SectionProps(sectionId).TitlePage();
  auto accepts = [&](TWPPagePropertyRange range) {
    switch (range) {
      case wpraOnAllPages: return true;
      case wpraOnOddPages: return p % 2 == 0;
      case wpraOnEvenPages: return p % 2 == 1;
      case wpraOnFirstPage: return p == 0 && titlePage != TTextHeader::wptpOff;
      case wpraNotOnLastPage: return !isLastPage;
      case wpraNotOnFirstPage: return p > 0;
      default: return false;
    }
  };
  // Tries the most specific range first, then the odd or even range, then the first non-empty
  // block that accepts the page. On a last page with p = 3 the order is last page, even pages,
  // then whatever accepts p = 3.
  auto search = [&](int sid) -> TWPRTFDataBlock* {
    TWPRTFDataBlock* found = nullptr;
    if (p > 0) {
      found = find(isLastPage ? wpraOnLastPage : wpraNotOnFirstAndLastPages, sid);
    } else if (titlePage == TTextHeader::wptpOn) {
      // Returns even when nothing was found, so in this section the first page of a title page
      // does not fall back to the odd-page block.
      return find(wpraOnFirstPage, sid);
    } else if (titlePage == TTextHeader::wptpOff) {
      found = find(isLastPage ? wpraOnLastPage : wpraOnOddPages, sid);
    } else {
      found = find(wpraOnFirstPage, sid);
      if (found == nullptr) found = find(isLastPage ? wpraOnLastPage : wpraOnOddPages, sid);
    }
    if (found == nullptr) found = find(p % 2 == 1 ? wpraOnEvenPages : wpraOnOddPages, sid);
    if (found != nullptr) return found;
    for (int b = 0; b < m_document.BlockCount(); ++b) {
      TWPRTFDataBlock* block = m_document.BlockAt(b);
      // The exact searches above may return an empty block, which SetupPage then drops, so an
      // empty block can suppress a header. This last resort takes blocks with content only.
      if (block->Kind() == kind && block->UsedForSectionID() == sid && accepts(block->Range()) &&
          !block->IsEmpty()) {
        return block;
      }
    }
    return nullptr;
  };
  TWPRTFDataBlock* found = search(sectionId);
  // Section 0 is searched by the same rules when the page's own section yields nothing.
  if (found == nullptr && sectionId != 0) found = search(0);
  return found;
}

// Works out the page's size, margins, header, footer, body range and columns from its section.
// SectionID, PageInSection and the column settings must be set beforehand. It may run more than
// once on a page, so it clears the earlier header and footer first.
void TWPPaginator::SetupPage(TWPRTFDataBlock& block, TWPVirtPage& page, int pageNumber) {
  const TWPRTFSectionProps& section = SectionProps(page.SectionID);
  page.WidthTwips = section.PageWidth();
  page.HeightTwips = section.PageHeight();
  page.LeftTwips = section.LeftMargin();
  page.RightTwips = section.RightMargin();
  page.TopTwips = section.TopMargin();
  page.BottomTwips = section.BottomMargin();
  if (section.MarginMirror() && pageNumber % 2 == 1) std::swap(page.LeftTwips, page.RightTwips);
  page.ResolutionX = m_engine.ResolutionX();
  page.ResolutionY = m_engine.ResolutionY();
  page.Width = m_engine.TwipsToX(page.WidthTwips);
  page.Height = m_engine.TwipsToY(page.HeightTwips);
  page.Left = m_engine.TwipsToX(page.LeftTwips);
  page.Right = m_engine.TwipsToX(page.RightTwips);
  page.Top = m_engine.TwipsToY(page.TopTwips);
  page.Bottom = m_engine.TwipsToY(page.BottomTwips);

  page.HeaderBlock = nullptr;
  page.FooterBlock = nullptr;
  page.HeaderTop = page.HeaderHeight = page.FooterTop = page.FooterHeight = 0;
  if (block.Kind() == wpIsBody) {
    // How many pages there will be is unknown while they are made, so the last page is judged by
    // the count of the pass before. In a first pass that count is 0 and no page is taken as the
    // last; Paginate runs again where this matters.
    const int count = m_previousCount[&block];
    const bool isLast = pageNumber == count;
    bool show = true;
    switch (m_document.PrintParameter().PrintHeaderFooter) {
      case wprNever: show = false; break;
      case wprNotOnFirstPage: show = pageNumber != 1; break;
      case wprOnlyOnFirstPage: show = pageNumber == 1; break;
      case wprNotOnFirstAndLastPages: show = pageNumber != 1 && !isLast; break;
      case wprNotOnLastPage: show = !isLast; break;
      default: break;
    }
    if (show && m_document.PrintParameter().PrintHeaderFooter == wprUseOnlyALLPAGEStext) {
      for (int b = 0; b < m_document.BlockCount(); ++b) {
        TWPRTFDataBlock* candidate = m_document.BlockAt(b);
        if (candidate->Kind() == wpIsHeader && page.HeaderBlock == nullptr) page.HeaderBlock = candidate;
        if (candidate->Kind() == wpIsFooter && page.FooterBlock == nullptr) page.FooterBlock = candidate;
      }
    } else if (show) {
      page.HeaderBlock = FindHeaderFooter(wpIsHeader, page.SectionID, page.PageInSection, isLast);
      page.FooterBlock = FindHeaderFooter(wpIsFooter, page.SectionID, page.PageInSection, isLast);
    }
  }
  // Emptiness is tested after the choice, so an empty block chosen for this page leaves it without
  // a header instead of bringing in another one.
  if (page.HeaderBlock != nullptr && page.HeaderBlock->IsEmpty()) page.HeaderBlock = nullptr;
  if (page.FooterBlock != nullptr && page.FooterBlock->IsEmpty()) page.FooterBlock = nullptr;
  if (page.HeightTwips >= kMaxPageLength) page.FooterBlock = nullptr;

  int bodyTop = page.Top;
  int bodyBottom = page.Height - page.Bottom;
  if (page.HeaderBlock != nullptr) {
    int h = BlockHeight(*page.HeaderBlock, false);
    // A header above three quarters of the page counts as half of it, which leaves the body some
    // room: on a page 1600 high, a header of 1300 exceeds 1200 and is taken as 800.
    if (h > page.Height * 3 / 4) h = page.Height / 2;
    const int distance = m_engine.TwipsToY(section.MarginHeader());
    page.HeaderTop = distance;
    page.HeaderHeight = h;
    // The body starts at the top margin unless the header reaches further down.
    bodyTop = std::max(distance + h, page.Top);
  }
  if (page.FooterBlock != nullptr) {
    const int h = BlockHeight(*page.FooterBlock, true);
    int extent = h + m_engine.TwipsToY(section.MarginFooter());
    if (extent > page.Height * 3 / 4) extent = page.Height / 2;
    if (!HasOption(wpFooterMinimumDistanceToText)) {
      // Without the option the footer keeps 57 twips, about a millimetre, from the text and takes
      // at least the bottom margin. A footer with its margin of 110 and a bottom margin of 96 give
      // 114 at 96 dpi, where the 57 twips are 4 pixels.
      extent = std::max(extent + m_engine.TwipsToY(57), page.Bottom);
    }
    page.FooterHeight = h;
    page.FooterTop = page.Height - extent;
    bodyBottom = page.Height - extent;
  }
  if (bodyBottom - bodyTop <= m_engine.TwipsToY(200)) {
    // No room left for the body: header and footer give way and the body takes the whole page.
    page.HeaderBlock = nullptr;
    page.FooterBlock = nullptr;
    page.HeaderTop = page.HeaderHeight = page.FooterTop = page.FooterHeight = 0;
    bodyTop = 0;
    bodyBottom = page.Height;
  }
  page.BodyTop = bodyTop;
  page.BodyBottom = bodyBottom;
  // Stays at the foot of the body as set up here, while BodyBottom is raised as footnotes arrive.
  // StackFootnotes measures from this fixed edge.
  page.NotesBottom = bodyBottom;
  PlaceBlockObjects(page);
  // Must follow the assignment of BodyBottom, from which the column heights are taken.
  SetupColumns(page, bodyTop);
}

// Rebuilds the column areas from top down to BodyBottom. ColumnsFromHere passes a top below the
// text already placed, so one page can hold several sets of columns one after the other.
void TWPPaginator::SetupColumns(TWPVirtPage& page, int top) const {
  page.Columns.clear();
  const int bottom = page.BodyBottom;
  const int height = std::max(0, bottom - top);
  const int width = std::max(0, page.Width - page.Left - page.Right);
  const int count = std::clamp(page.ColumnCount, 1, TWPRTFEngineBasis::kMaxColumns);
  if (count == 1) {
    page.Columns.push_back(TWPColumnArea{page.Left, top, width, height, height});
  } else {
    // Equal columns with the section's gap between them, as wide as the engine lays their lines out.
    const int textTwips = std::max(1, page.WidthTwips - page.LeftTwips - page.RightTwips);
    // Limits each gap so that all gaps together take less than half of the text width. With 9000
    // twips and two columns the gap is at most 2250; a gap of 700 leaves columns of (9000 - 700) /
    // 2 = 4150.
    const int gapTwips = std::min(std::max(page.ColumnGapTwips, 0), textTwips / (2 * count));
    const int columnWidth = std::max(1, m_engine.TwipsToX((textTwips - (count - 1) * gapTwips) / count));
    const int gap = m_engine.TwipsToX(gapTwips);
    for (int i = 0; i < count; ++i) {
      page.Columns.push_back(TWPColumnArea{page.Left + i * (columnWidth + gap), top, columnWidth, height, height});
    }
  }
}

// Switches the current page to the pending columns below its text. PendingSection stays set, since
// the page's size, margins and header change only when the next page starts.
void TWPPaginator::ColumnsFromHere(TFlow& flow, int sectionId) {
  TWPVirtPage& page = *flow.Page;
  // The new columns start below everything placed on the page so far, in any column.
  int top = flow.Y;
  for (const TWPVirtLine& line : page.Lines) top = std::max(top, line.Y + line.Height);
  // Lines between the columns that end here are kept for painting.
  const int before = page.ColumnsSectionID >= 0 ? page.ColumnsSectionID : page.SectionID;
  if (page.Columns.size() > 1 && ColumnLinesBetween(before)) {
    for (size_t c = 1; c < page.Columns.size(); ++c) {
      const TWPColumnArea& left = page.Columns[c - 1];
      // The line runs in the middle of the gap: a column ending at 300 and the next starting at
      // 340 give x = 320.
      const int x = (left.Left + left.Width + page.Columns[c].Left) / 2;
      page.EndedColumnLines.push_back(TWPRect{x, left.Top, x, top});
    }
  }
  flow.ColumnCount = flow.PendingColumnCount;
  flow.ColumnGap = flow.PendingColumnGap;
  flow.PendingColumnCount = -1;
  page.ColumnCount = flow.ColumnCount;
  page.ColumnGapTwips = flow.ColumnGap;
  page.ColumnsSectionID = sectionId;
  SetupColumns(page, top);
  flow.Column = 0;
  flow.Y = top;
  // Lines placed so far belong to the columns above, so the first new column counts as empty
  // although the page has text.
  flow.ColumnFirstLine = page.Lines.size();
}

// Makes the page after the last one and points the flow at its top. Pending section and column
// settings take force here, before SetupPage reads them.
TWPVirtPage& TWPPaginator::StartPage(TFlow& flow, int index) {
  auto page = std::make_unique<TWPVirtPage>();
  page->Owner = flow.Block;
  page->PageNumber = index;
  const int section = flow.PendingSection >= 0 ? flow.PendingSection : flow.SectionId;
  const bool sectionChanged = section != flow.SectionId;
  flow.SectionId = section;
  flow.PendingSection = -1;
  page->SectionID = section;
  // A page that begins another section does not carry the count within the section on. PageNr
  // below goes on across sections unless a restart was noted on the page before.
  if (index > 0 && !flow.Pages.empty() && !sectionChanged) {
    page->PageInSection = flow.Pages.back()->PageInSection + 1;
  }
  if (index > 0 && !flow.Pages.empty()) page->PageNr = NextPageNr(*flow.Pages.back());
  if (flow.PendingColumnCount > 0) {
    flow.ColumnCount = flow.PendingColumnCount;
    flow.ColumnGap = flow.PendingColumnGap;
    flow.PendingColumnCount = -1;
  }
  page->ColumnCount = flow.ColumnCount;
  page->ColumnGapTwips = flow.ColumnGap;
  SetupPage(*flow.Block, *page, index + 1);
  flow.Pages.push_back(std::move(page));
  flow.Page = flow.Pages.back().get();
  flow.Y = flow.Page->BodyTop;
  if (!flow.CarriedNotes.empty()) {
    // The rests of footnotes go first; the page cannot be a starting point of a partial pass.
    std::vector<std::pair<TWPRTFDataBlock*, int>> carried;
    // The flow's list has to be empty before stacking, because StackFootnotes puts back into it
    // whatever does not fit on this page either.
    carried.swap(flow.CarriedNotes);
    // They leave a quarter of the body to its text.
    const TWPVirtPage& fresh = *flow.Page;
    // With a body from 100 to 900 the notes may come up to 100 + 800 / 4 = 300.
    StackFootnotes(flow, carried, fresh.BodyTop + (fresh.BodyBottom - fresh.BodyTop) / kCarriedNotesBodyShare);
    // Such a page depends on notes left over from the page before, which its first unit does not
    // show. PaginateFrom therefore does not restart on it, and NewPage does not match it with a
    // new page.
    flow.Page->ContinuesNotes = true;
  }
  flow.Column = 0;
  flow.ColumnFirstLine = 0;
  ++m_pagesLaidOut;
  return *flow.Page;
}

// Closes the current page and starts the next. The unit, its line or row and the offset within the
// row are kept as the start of the page, where a later partial pass can resume. The unit is null
// when endnotes or footnote rests cause the page.
void TWPPaginator::NewPage(TFlow& flow, TParagraph* unit, int sub, int offset) {
  TWPVirtPage& finished = *flow.Page;
  // A finished page keeps no spare room for records.
  finished.Lines.shrink_to_fit();
  // Past page 3000 pages without lines are counted while they follow one another. Six are let
  // through and the seventh throws, which ends a flow that makes pages without placing anything.
  if (finished.PageNumber + 1 > 3000 && finished.Lines.empty()) {
    if (flow.EmptyHighPages > 5) throw EWPEngineError("Page too small");
    ++flow.EmptyHighPages;
  } else {
    flow.EmptyHighPages = 0;
  }
  const int next = finished.PageNumber + 1;
  ++flow.Breaks;
  if (flow.OldPages != nullptr && unit != nullptr && next < static_cast<int>(flow.OldPages->size())) {
    TWPVirtPage& old = *(*flow.OldPages)[static_cast<size_t>(next)];
    const TWPParLayout* layout = ParLayout(*unit);
    const int section = flow.PendingSection >= 0 ? flow.PendingSection : flow.SectionId;
    // The page's number within its section decides its header too: it must be the same as before.
    const int inSection = section != finished.SectionID ? 0 : finished.PageInSection + 1;
    // So do the page numbers shown from here on.
    const bool restarts = sub == 0 && offset == 0 && unit->Has(psRestartPageNr);
    // A unit that restarts the numbering gives its page number 0, so that value is compared
    // instead of the successor of the finished page.
    const int pageNr = restarts ? 0 : NextPageNr(finished);
    // The old pages from here on can be reused only when everything that shapes them agrees: the
    // place in the document, section, number within the section, shown number and no carried
    // notes. A match in the middle of a unit counts only if no keep rule could still undo that
    // unit's placement.
    if (flow.CarriedNotes.empty() && !old.ContinuesNotes && old.FirstParagraph == unit && old.FirstSub == sub && old.FirstOffset == offset && old.SectionID == section &&
        old.PageInSection == inSection && old.PageNr == pageNr && layout != nullptr && flow.PastChanged &&
        ((sub == 0 && offset == 0) || !RulesMayMove(*unit))) {
      // From here on the pages are those of the previous pass.
      flow.Matched = true;
      // Leaves the nested placing calls at once. PaginateFrom catches this and appends the rest of
      // the old pages.
      throw TStopFlow{};
    }
  }
  TWPVirtPage& page = StartPage(flow, next);
  page.FirstParagraph = unit;
  page.FirstSub = sub;
  page.FirstOffset = offset;
}

// Used when a new section begins on a page without lines: margins, header and columns are worked
// out again for it. Y keeps its distance from the top, so with 40 taken and a body top going from
// 100 to 150 it becomes 190.
void TWPPaginator::ResetupEmptyPage(TFlow& flow) {
  // Room a unit without lines took (the rest of a split row) stays taken, as on a page set up so at once.
  const int used = flow.Y - flow.Page->BodyTop;
  SetupPage(*flow.Block, *flow.Page, flow.Page->PageNumber + 1);
  flow.Y = flow.Page->BodyTop + used;
  flow.Column = 0;
}

// Moves to the next column of the page, or to a new page after the last one. The unit and its
// position matter only for a new page; a change of column leaves the recorded start of the page
// alone.
void TWPPaginator::NextColumn(TFlow& flow, TParagraph* unit, int sub, int offset) {
  if (flow.Column + 1 < static_cast<int>(flow.Page->Columns.size())) {
    ++flow.Column;
    ++flow.Breaks;
    // For columns that began partway down, Top lies below the text above them and not at the top
    // of the body.
    flow.Y = flow.Page->Columns[static_cast<size_t>(flow.Column)].Top;
    flow.ColumnFirstLine = flow.Page->Lines.size();
    return;
  }
  NewPage(flow, unit, sub, offset);
}

void TWPPaginator::UseSectionColumns(TFlow& flow, const TParagraph& sectionStart, bool pending) {
  int count = 1;
  int gap = 0;
  m_engine.SectionColumns(sectionStart, count, gap);
  const int section = sectionStart.Has(psNewSection) ? sectionStart.SectionID() : 0;
  // Remembered by section, because the lines between columns are asked for again by
  // ColumnLinesBetween when those columns end.
  m_columnLines[section] = (m_engine.ParAttrDef(sectionStart, WPAT_COLFLAGS, 0) & kColumnFlagLineBetween) != 0;
  if (pending) {
    flow.PendingColumnCount = count;
    flow.PendingColumnGap = gap;
  } else {
    flow.ColumnCount = count;
    flow.ColumnGap = gap;
    // Columns that take force now also cancel any that were waiting for the next page.
    flow.PendingColumnCount = -1;
  }
}

int TWPPaginator::UnitHeight(TParagraph& unit) const {
  const TWPParLayout* layout = ParLayout(unit);
  if (layout == nullptr) return 0;
  if (unit.IsTable()) return layout->ContentHeight;
  // Lines broken around pictures last time count as they are without them.
  return layout->Rooms.empty() ? layout->Height : layout->NaturalHeight;
}

bool TWPPaginator::KeepsWithNext(const TParagraph& unit) const {
  return (!HasOption(wpfIgnoreKeepN) && m_engine.ParAttrDef(unit, WPAT_ParKeepN, 0) != 0) ||
         (HasOption(wpfKeepOutlineWithNext) && m_engine.ParAttrDef(unit, WPAT_ParIsOutline, 0) != 0);
}

// Height of the units that must start together: the given one, those after it that keep with their
// next, and the beginning of the first that does not. A heading of 30 that keeps only as an
// outline, before five lines of 20 each, gives 30 + 40 = 70.
int TWPPaginator::KeepGroupHeight(TParagraph& unit, int limit) const {
  int sum = 0;
  for (TParagraph* p = &unit; p != nullptr; p = NextUnit(p)) {
    const bool keeps = KeepsWithNext(*p);
    if (p != &unit && !keeps && p->IsTable() && p->RowCount() > 0) {
      // The group ends with the first row of a table.
      const TWPParLayout* row = ParLayout(*p->RowAt(0));
      sum += row != nullptr ? row->Height : 0;
      break;
    }
    if (p != &unit && !keeps && !p->IsTable()) {
      // The group ends with the first lines of the last paragraph (all of it for keep with next).
      const TWPParLayout* layout = ParLayout(*p);
      const TParagraph* previous = p->PrevInDocument();
      // A true keep with next asks for the whole following paragraph. One that comes from the
      // outline option is content with its first two lines.
      const bool previousKeeps = previous != nullptr && !HasOption(wpfIgnoreKeepN) &&
                                 m_engine.ParAttrDef(*previous, WPAT_ParKeepN, 0) != 0;
      if (layout != nullptr && !previousKeeps && !layout->Rooms.empty() && layout->NaturalLines > 2) {
        // Broken around pictures last time: measured as it is without them.
        sum += layout->NaturalSecondBottom;
      } else if (layout != nullptr && !previousKeeps && layout->Lines.size() > 2) {
        const TWPLine& second = layout->Lines[1];
        sum += second.Top + second.Height;
      } else {
        sum += UnitHeight(*p);
      }
      break;
    }
    sum += UnitHeight(*p);
    // Beyond the limit the exact sum no longer matters, since PlaceUnit moves no group taller than
    // the body.
    if (sum > limit || (p != &unit && !keeps)) break;
  }
  return sum;
}

// Tells whether a unit might be placed again after it ran over a break. NewPage uses it before
// trusting a page that begins inside the unit, and PlaceTable to decide whether a broken table
// moves as a whole.
bool TWPPaginator::RulesMayMove(TParagraph& unit) const {
  if (unit.IsTable()) {
    return m_engine.HasOption(wpfDontBreakTables) ||
           (!HasOption(wpfIgnoreKeep) && m_engine.ParAttrDef(unit, WPAT_ParKeep, 0) != 0);
  }
  return HasOption(wpfAvoidWidows) || HasOption(wpfAvoidOrphans) ||
         (!HasOption(wpfIgnoreKeep) && m_engine.ParAttrDef(unit, WPAT_ParKeep, 0) != 0);
}

// Settles page numbering, section, breaks and keep with next in that order, then places the unit.
// When sub or offset is not 0 the unit continues from an earlier page and all of that is skipped.
// For atLayoutStart the page was already made by this unit's break, so breaking again would leave
// an empty page.
void TWPPaginator::PlaceUnit(TFlow& flow, TParagraph& unit, int sub, int offset, bool atLayoutStart) {
  if (sub == 0 && offset == 0) {
    if (unit.Has(psRestartPageNr) && !atLayoutStart) {
      // A section that starts the page restarts the numbering there; one that starts below the top, on the next page.
      if (flow.Page->Lines.empty()) {
        flow.Page->PageNr = 0;
      } else {
        flow.Page->RestartFollows = true;
      }
    }
    if (unit.Has(psNewSection) && unit.SectionID() != 0 && unit.SectionID() != flow.SectionId) {
      // Only an empty page can take on the section's own size and margins. With text on it, the
      // section waits in PendingSection and at most its columns change here.
      if (flow.Page->Lines.empty()) {
        // Nothing on the page yet: the new section's page setup applies to it.
        flow.SectionId = unit.SectionID();
        flow.Page->SectionID = flow.SectionId;
        flow.Page->PageInSection = 0;
        UseSectionColumns(flow, unit, false);
        flow.Page->ColumnCount = flow.ColumnCount;
        flow.Page->ColumnGapTwips = flow.ColumnGap;
        ResetupEmptyPage(flow);
      } else {
        flow.PendingSection = unit.SectionID();
        UseSectionColumns(flow, unit, true);
        // A continuous section changes the columns on this page, below its text so far.
        const bool columnsChange = flow.PendingColumnCount > 0 && (flow.PendingColumnCount != flow.ColumnCount ||
                                                                   flow.PendingColumnGap != flow.ColumnGap);
        // A section that starts a new page needs no columns on this one; StartPage applies them
        // there.
        if (!unit.Has(psNewPage) && columnsChange) ColumnsFromHere(flow, unit.SectionID());
      }
    }
    if (unit.Has(psNewPage) && !atLayoutStart) {
      NewPage(flow, &unit, 0);
    } else if (!atLayoutStart && (m_engine.ParAttrDef(unit, WPAT_COLFLAGS, 0) & kColumnFlagBreakBefore) != 0) {
      NextColumn(flow, &unit, 0);
    }
    if (flow.PendingSection >= 0 && flow.Page->Lines.empty() && !atLayoutStart) {
      flow.SectionId = flow.PendingSection;
      flow.PendingSection = -1;
      flow.Page->SectionID = flow.SectionId;
      flow.Page->PageInSection = 0;
      if (flow.PendingColumnCount > 0) {
        flow.ColumnCount = flow.PendingColumnCount;
        flow.ColumnGap = flow.PendingColumnGap;
        flow.PendingColumnCount = -1;
      }
      flow.Page->ColumnCount = flow.ColumnCount;
      flow.Page->ColumnGapTwips = flow.ColumnGap;
      ResetupEmptyPage(flow);
    }
    if (KeepsWithNext(unit) && !flow.ColumnEmpty()) {
      const int bodyHeight = flow.Page->BodyBottom - flow.Page->BodyTop;
      const int group = KeepGroupHeight(unit, bodyHeight);
      // With a body from 0 to 800 and Y at 700, a group of 150 would end at 850 and goes to the
      // next column. A group taller than the body stays, since it would not fit there either.
      if (flow.Y + group > flow.Page->BodyBottom && group <= bodyHeight) NextColumn(flow, &unit, 0);
    }
  }
  if (unit.IsTable()) {
    flow.LastFrameBottom = -1;
    PlaceTable(flow, unit, sub, offset, false);
  } else {
    PlaceParagraph(flow, unit, sub, -1, false);
  }
}

// Finds the room a line has between the pictures of the page, trying places further and further
// down from top. Left and Right are set only where a picture cuts the line and count from the
// paragraph's box, while Down tells how far the line moved.
TWPLineRoom TWPPaginator::RoomAt(const TFlow& flow, const TWPParLayout& layout, int top, int height, int lineX,
                                 int lineRight, int needed) const {
  TWPLineRoom room;
  const TWPVirtPage& page = *flow.Page;
  const int box = flow.ColumnLeft() + layout.Frame.Left + layout.Frame.Insets.Left;
  const int start = box + lineX;
  const int right = box + lineRight;
  const int columnLeft = flow.ColumnLeft();
  // Clearance beside a picture, 1/25 inch across, and below it the distance between tries, 1/16
  // inch down: at 96 dpi 3 and 6 pixels. Both are at least 1, because a step of 0 would keep the
  // loop from ending.
  const int gap = std::max(1, m_engine.ResolutionX() / 25);
  const int step = std::max(1, m_engine.ResolutionY() / 16);
  needed = std::max(needed, 1);
  for (int down = 0; top + down < page.BodyBottom; down += step) {
    const int y = top + down;
    auto overlaps = [&](const TWPPageImage& image) { return image.Y < y + height && image.Y + image.Height > y; };
    bool below = false;
    int newStart = start;
    for (const TWPPageImage& image : page.Images) {
      if ((image.WrapFlags & kWrapsText) == 0 || !overlaps(image)) continue;
      const bool leftOnly = (image.WrapFlags & wpwfTextLeft) != 0 && (image.WrapFlags & wpwfTextRight) == 0;
      const bool rightOnly = (image.WrapFlags & wpwfTextRight) != 0 && (image.WrapFlags & wpwfTextLeft) == 0;
      // Whether the picture stands where the line's first word would go. With start 100, needed 40
      // and gap 3, a picture at 130 with width 200 is in the way: 140 is beyond 127 and 100 is
      // before 333.
      const bool runsInto = start + needed > image.X - gap && start < image.X + image.Width + gap;
      if ((image.WrapFlags & wpwfNoTextBeside) != 0 || (leftOnly && runsInto && image.X > columnLeft)) {
        below = true;
        break;
      }
      if (image.X + image.Width + gap > start && image.X < right && (rightOnly || runsInto)) {
        // The line starts behind the picture instead, at 130 + 200 + 3 = 333 for the example
        // above.
        newStart = std::max(newStart, image.X + image.Width + gap);
      }
    }
    int limit = right;
    if (!below) {
      for (const TWPPageImage& image : page.Images) {
        if ((image.WrapFlags & (wpwfTextLeft | wpwfTextRight)) == 0 || (image.WrapFlags & wpwfNoTextBeside) != 0 ||
            !overlaps(image) || image.X >= limit) {
          continue;
        }
        const bool leftOnly = (image.WrapFlags & wpwfTextLeft) != 0 && (image.WrapFlags & wpwfTextRight) == 0;
        // A picture to the right of the start ends the line before it. One with text on its left
        // side alone ends it in any case, since nothing may follow on its right.
        if (image.X >= newStart || leftOnly) limit = std::min(limit, image.X - gap);
      }
      // Too little left beside the pictures for the first word: below them.
      below = (newStart != start || limit != right) && limit - newStart < needed;
    }
    if (below) continue;
    if (newStart != start) room.Left = newStart - box;
    if (limit != right) room.Right = limit - box;
    room.Down = down;
    return room;
  }
  // No room before the column's foot: the line goes to the next column.
  room.Down = std::max(0, page.BodyBottom - top);
  return room;
}

// Checks whether line k was broken in the room it would have at its present place, and breaks the
// paragraph again from there when not. True means the line table may have changed, so references
// to lines taken earlier must not be used after it.
bool TWPPaginator::RefitAroundPictures(TFlow& flow, TParagraph& paragraph, TWPParLayout& layout, int k, int base) {
  const TWPLine& line = layout.Lines[static_cast<size_t>(k)];
  TWPLineRoomUse used;
  if (k < static_cast<int>(layout.Rooms.size())) {
    used = layout.Rooms[static_cast<size_t>(k)];
  } else {
    // Asked as the engine asks, so that a line broken freely and one broken in free room compare alike.
    used.QueryHeight = TWPRTFEngineBasis::LineRoomHeight(paragraph, layout, line.First);
    used.Needed = TWPRTFEngineBasis::LineRoomNeeded(paragraph, layout, line.First);
    used.LineX = line.X;
    used.LineRight = line.X + line.Width;
  }
  // Without the earlier move down: a line at Top 80 that was moved by 30 is asked about at 50.
  // Otherwise the old move would be counted again on top of the new one.
  const int nominalTop = line.Top - used.Room.Down;
  const TWPLineRoom wanted =
      RoomAt(flow, layout, base + nominalTop, used.QueryHeight, used.LineX, used.LineRight, used.Needed);
  if (wanted == used.Room) return false;
  // Lines before k already have their records on a page, so the breaking starts at k.
  m_engine.ReflowParagraph(paragraph, k, [&](int top, int height, int lineX, int lineRight, int needed) {
    return RoomAt(flow, layout, base + top, height, lineX, lineRight, needed);
  });
  return true;
}

// Places the lines from fromLine on, breaking where one does not fit. forceBreakBefore names a
// line that must open a new column, or -1. With replaced set the keep, widow and orphan rules are
// not applied again, so a paragraph is placed at most twice.
void TWPPaginator::PlaceParagraph(TFlow& flow, TParagraph& paragraph, int fromLine, int forceBreakBefore,
                                  bool replaced) {
  TWPParLayout* layout = ParLayout(paragraph);
  if (layout == nullptr || layout->Lines.empty()) {
    // Without lines there is nothing to record, but the paragraph's height still takes up room.
    if (layout != nullptr) flow.Y += layout->Height;
    return;
  }
  if (fromLine == 0 && PlaceFramedParagraph(flow, paragraph)) return;
  flow.LastFrameBottom = -1;
  const auto& lines = layout->Lines;  // may be broken again around pictures below
  // The line number may come from an earlier pass, and the paragraph may have fewer lines by now.
  fromLine = std::clamp(fromLine, 0, static_cast<int>(lines.size()) - 1);
  // What is undone when a rule places the paragraph again.
  const TFlow::TMark start = flow.Mark();
  const bool startedWithLines = !flow.ColumnEmpty();

  int base = 0;
  if (fromLine == 0) {
    base = flow.Y;
    if (flow.ColumnEmpty() && !m_engine.HasOption(wpDontIgnoreSpacebeforeOnTopOfPage)) {
      // The space before is dropped at the top of a column: with Y at 100, a space of 20 and a
      // first line at Top 20, base is 80 and the line stands at 100. Limiting it to the line's Top
      // keeps the line from rising above the column.
      base -= std::min(layout->Frame.SpaceBefore, lines[0].Top);
    }
  } else {
    // base is where the paragraph's top would lie if all of it stood in this column. For a line at
    // Top 60 and Y at 100 it is 40, so the line lands at 100. A move past pictures is left out,
    // since it is worked out anew for this place.
    base = flow.Y - (lines[static_cast<size_t>(fromLine)].Top - DownOf(*layout, fromLine));
  }
  const int xOrigin = layout->Frame.Left + layout->Frame.Insets.Left;
  int breakLine = -1;  // first line on the second page
  std::vector<std::pair<int, TWPTextObj*>> floating;
  if (!paragraph.ObjectList().empty()) {
    for (const auto& entry : paragraph.ObjectsInOrder()) {
      if ((entry.second->ObjFlags() & wpobjfPositionMask) != 0) floating.push_back(entry);
    }
  }
  std::vector<TWPRTFDataBlock*> notes;
  int notesHeight = 0;
  for (int k = fromLine; k < static_cast<int>(lines.size()); ++k) {
    bool broke = false;
    for (int attempt = 0;; ++attempt) {
      // The line in the room the pictures at its place leave, then whether it fits there.
      if (attempt < kMaxWrapAttempts && (!layout->Rooms.empty() || PageHasWrappingPictures(*flow.Page))) {
        RefitAroundPictures(flow, paragraph, *layout, k, base);
      }
      const TWPLine& candidate = lines[static_cast<size_t>(k)];
      // The break is forced once for the line; after it the line is judged by the room alone.
      const bool forced = !broke && k == forceBreakBefore && k > fromLine;
      // A line moved down past pictures, or below room taken without lines, may leave its column even when no
      // other line stands there.
      const bool full = !flow.ColumnEmpty() || DownOf(*layout, k) > 0 || flow.Y > flow.ColumnTop();
      notes.clear();
      // The notes are measured before the line is placed, so that the line moves on together with
      // its notes when both do not fit. In an empty column it stays, and the notes are split
      // instead.
      notesHeight = m_footnotes.Empty() ? 0 : LineFootnotes(flow, paragraph, candidate, notes);
      if (forced || (base + candidate.Top + candidate.Height > flow.Page->BodyBottom - notesHeight && full)) {
        NextColumn(flow, &paragraph, k);
        broke = true;
        if (breakLine < 0) breakLine = k;
        // The move past pictures belonged to the old column. The new one has other pictures around
        // the line, which is why the loop goes round again.
        base = flow.Y - (candidate.Top - DownOf(*layout, k));
        if (k == 0 && m_engine.HasOption(wpDontIgnoreSpacebeforeOnTopOfPage)) {
          base += std::min(layout->Frame.SpaceBefore, candidate.Top);
        }
        if (attempt < kMaxWrapAttempts) continue;
      }
      break;
    }
    // Read anew from the table, because refitting may have broken the line differently from the
    // candidate first looked at.
    const TWPLine& line = lines[static_cast<size_t>(k)];
    const int top = base + line.Top;
    TWPVirtLine record;
    record.Paragraph = &paragraph;
    record.Line = k;
    // Marks a line that opens a column in the middle of its paragraph.
    record.Flags = (k > 0 && flow.ColumnEmpty()) ? wpvContinued : 0;
    record.X = flow.ColumnLeft() + xOrigin + line.X;
    record.Y = top;
    record.Width = line.Width;
    record.Height = line.Height;
    record.Base = line.Base;
    flow.Page->AddLine(record);
    layout->Lines[static_cast<size_t>(k)].Page = LinePageNr(*flow.Page);
    flow.Y = top + line.Height;
    // Must come before the next line is tried, as it raises BodyBottom by the room of the notes.
    if (!notes.empty()) AddFootnotes(flow, notes, notesHeight);
    for (const auto& [index, object] : floating) {
      if (index < line.First || index >= line.First + line.Count) continue;
      const int below = PlaceFloating(flow, paragraph, *object, index, top);
      // A floating picture that allows no text beside it pushes the rest of the paragraph down by
      // the returned height.
      base += below;
      flow.Y += below;
    }
  }
  flow.Y = std::max(flow.Y, base + layout->Height);

  // The rules act on a paragraph that broke exactly once and had text above it in its column.
  // Without such text, moving it would gain no room, and more than one break means it is too long
  // to be kept together.
  if (replaced || fromLine != 0 || flow.Breaks != start.Breaks + 1 || !startedWithLines) return;
  const int total = static_cast<int>(lines.size());
  const int onFirst = breakLine;
  const bool keep = !HasOption(wpfIgnoreKeep) && m_engine.ParAttrDef(paragraph, WPAT_ParKeep, 0) != 0;
  // Here widow is a single line left before the break, and orphan in the next line a single one
  // after it.
  const bool widow = HasOption(wpfAvoidWidows) && onFirst == 1 && total > 1;
  const bool orphan = HasOption(wpfAvoidOrphans) && total - onFirst == 1 && total > 1;
  if (!keep && !widow && !orphan) return;
  // Undo the placement and place the paragraph again.
  flow.Rewind(start);
  if (keep || widow) {
    NextColumn(flow, &paragraph, 0);
    PlaceParagraph(flow, paragraph, 0, -1, true);
  } else if (total - 2 == 0) {
    NextColumn(flow, &paragraph, 0);
    PlaceParagraph(flow, paragraph, 0, -1, true);
  } else {
    PlaceParagraph(flow, paragraph, 0, total - 2, true);
  }
}

// False also for a section whose columns have not come up in this paginator.
bool TWPPaginator::ColumnLinesBetween(int sectionId) const {
  auto found = m_columnLines.find(sectionId);
  return found != m_columnLines.end() && found->second;
}

int TWPPaginator::FootnoteSeparatorSpace() const { return m_engine.TwipsToY(kFootnoteSeparatorSpace); }

// Collects the footnotes anchored in the line and returns the room they need. The separator counts
// only for the first notes of a page: notes of 30 and 40 need 94 at 96 dpi, where 360 twips are 24
// pixels, and 70 when the page has footnotes already.
int TWPPaginator::LineFootnotes(const TFlow& flow, const TParagraph& paragraph, const TWPLine& line,
                                std::vector<TWPRTFDataBlock*>& notes) {
  if (paragraph.ObjectList().empty() || paragraph.Block() == nullptr || paragraph.Block()->Kind() != wpIsBody) return 0;
  int height = 0;
  for (const auto& [index, object] : paragraph.ObjectsInOrder()) {
    if (index < line.First || index >= line.First + line.Count || object->ObjType() != wpobjFootnote) continue;
    TWPRTFDataBlock* text = m_footnotes.Block(object);
    // Endnotes do not take room on the page of their mark; PlaceEndnotes puts them behind the
    // text.
    if (text == nullptr || TWPFootnotes::IsEndnote(*text)) continue;
    notes.push_back(text);
    height += BlockHeight(*text, false);
  }
  if (!notes.empty() && flow.Page->Footnotes.empty()) height += FootnoteSeparatorSpace();
  return height;
}

// Runs after all units of the body are placed and goes on from where they ended. The columns
// opened here have no unit, so no partial pass restarts on a page made for endnotes.
void TWPPaginator::PlaceEndnotes(TFlow& flow) {
  const std::vector<TWPRTFDataBlock*>& notes = m_footnotes.Endnotes();
  if (notes.empty()) return;
  // A separator line below the text, then each endnote's lines, continued on new pages as needed.
  const int separator = FootnoteSeparatorSpace();
  // Keeps the separator from standing outside the body at the foot of a column.
  if (flow.Y + separator > flow.Page->BodyBottom) NextColumn(flow, nullptr, 0);
  flow.Page->EndnoteSeparatorY = flow.Y + separator / 2;
  flow.Y += separator;
  for (TWPRTFDataBlock* note : notes) {
    // Called to have the note laid out, since BlockLines reads the existing lines; the height
    // itself is not needed.
    BlockHeight(*note, false);
    const std::vector<TWPVirtLine> lines = BlockLines(*note, 0, 0);
    int offset = flow.Y - (lines.empty() ? 0 : lines.front().Y);
    for (const TWPVirtLine& line : lines) {
      if (offset + line.Y + line.Height > flow.Page->BodyBottom && !flow.ColumnEmpty()) {
        NextColumn(flow, nullptr, 0);
        // The line that opens the column lands on its top, and the lines after it keep their
        // distances to it.
        offset = flow.Y - line.Y;
      }
      TWPVirtLine record = line;
      record.X += flow.ColumnLeft();
      record.Y += offset;
      flow.Page->AddLine(record);
      flow.Y = std::max(flow.Y, record.Y + record.Height);
    }
  }
}

void TWPPaginator::AddFootnotes(TFlow& flow, const std::vector<TWPRTFDataBlock*>& notes, int height) {
  (void)height;
  std::vector<std::pair<TWPRTFDataBlock*, int>> whole;
  // From 0 means that the note starts at its beginning. Y is passed on as the height the body has
  // reached, since the line with the mark is already placed.
  for (TWPRTFDataBlock* note : notes) whole.emplace_back(note, 0);
  StackFootnotes(flow, whole, flow.Y);
}

// Adds notes at the foot of the page, above keepBody leaving the body what it holds. What does not
// fit goes to CarriedNotes, split between two lines where possible, and StartPage shows it on the
// next page.
void TWPPaginator::StackFootnotes(TFlow& flow, const std::vector<std::pair<TWPRTFDataBlock*, int>>& notes,
                                  int keepBody) {
  TWPVirtPage& page = *flow.Page;
  const int separator = FootnoteSeparatorSpace();
  int used = 0;  // height of the parts already at the page's foot
  for (size_t i = 0; i < page.Footnotes.size(); ++i) {
    const TWPVirtPage::TNotePart& part = page.FootnoteParts[i];
    // A negative To means that the part runs to the end of the note.
    used += (part.To < 0 ? BlockHeight(*page.Footnotes[i], false) : part.To) - part.From;
  }
  // The notes take the room below the body's text; the body keeps what it already holds.
  const int room = page.NotesBottom - std::min(page.NotesBottom, keepBody) - separator - used;
  int left = std::max(room, 0);
  for (const auto& [note, from] : notes) {
    const int height = BlockHeight(*note, false) - from;
    TWPVirtPage::TNotePart part{from, -1};
    if (height > left) {
      const int cut = NoteCut(*note, from, from + left);
      // Nothing fits here: the whole rest goes on.
      if (cut <= from) {
        flow.CarriedNotes.emplace_back(note, from);
        // No later note with lines can then go ahead of the one that was carried, so the notes
        // keep their order.
        left = 0;
        continue;
      }
      part.To = cut;
      // The shown part ends at the cut and the rest begins there, so no line is lost or shown
      // twice.
      flow.CarriedNotes.emplace_back(note, cut);
    }
    page.Footnotes.push_back(note);
    page.FootnoteParts.push_back(part);
    const int shown = (part.To < 0 ? height + from : part.To) - from;
    used += shown;
    left = std::max(0, left - shown);
  }
  if (page.Footnotes.empty()) return;
  page.FootnoteTop = page.NotesBottom - used;
  // The body ends above the separator but is not cut below keepBody. With 176 used from 900 the
  // notes start at 724, and the body ends at 724 - 24 = 700.
  page.BodyBottom = std::max(std::min(page.BodyBottom, page.FootnoteTop - separator), std::min(page.BodyBottom, keepBody));
}

// Finds the bottom of the lowest line that lies wholly between from and limit, measured from the
// top of the note. Lines of 20 each, from 40 and limit 95, give 80, because the next one ends at
// 100. When no line fits, from itself comes back.
int TWPPaginator::NoteCut(TWPRTFDataBlock& note, int from, int limit) {
  int cut = from;
  for (const TWPVirtLine& line : BlockLines(note, 0, 0)) {
    const int bottom = line.Y + line.Height;
    if (line.Y >= from && bottom <= limit) cut = std::max(cut, bottom);
  }
  return cut;
}

// Records the lines of a row and everything in its cells whose top lies in the given range, with
// the side-by-side cells going down together. Y then moves once, by the height of the part, and
// not line by line.
void TWPPaginator::PlaceRow(TFlow& flow, TParagraph& row, uint16_t flags, int fromOffset, int toOffset) {
  const TWPParLayout* rowLayout = ParLayout(row);
  if (rowLayout == nullptr) return;
  // Lines whose top lies in [fromOffset, toOffset) below the row's top go here, moved up by fromOffset.
  const int delta = flow.Y - rowLayout->Top - fromOffset;
  const int left = flow.ColumnLeft();
  for (TParagraph* p = &row; p != nullptr && (p == &row || row.IsDescendant(p)); p = p->NextInDocument()) {
    TWPParLayout* layout = ParLayout(*p);
    if (layout == nullptr) continue;
    const int xOrigin = left + layout->Frame.Left + layout->Frame.Insets.Left;
    // Floating pictures of a cell are placed with their line; the row itself keeps its height.
    std::vector<std::pair<int, TWPTextObj*>> floating;
    if (!p->ObjectList().empty()) {
      for (const auto& entry : p->ObjectsInOrder()) {
        if ((entry.second->ObjFlags() & wpobjfPositionMask) != 0) floating.push_back(entry);
      }
    }
    for (size_t k = 0; k < layout->Lines.size(); ++k) {
      TWPLine& line = layout->Lines[k];
      const int relative = layout->Top + line.Top - rowLayout->Top;
      // Tested by the line's top alone, so a line belongs to exactly one of the parts that follow
      // each other.
      if (relative < fromOffset || relative >= toOffset) continue;
      TWPVirtLine record;
      record.Paragraph = p;
      record.Line = static_cast<int>(k);
      record.Flags = flags;
      record.X = xOrigin + line.X;
      record.Y = layout->Top + line.Top + delta;
      record.Width = line.Width;
      record.Height = line.Height;
      record.Base = line.Base;
      flow.Page->AddLine(record);
      // A repeated header or footer row keeps the page it first stands on.
      if ((flags & wpvRepeatedRow) == 0) line.Page = LinePageNr(*flow.Page);
      for (const auto& [index, object] : floating) {
        if (index >= line.First && index < line.First + line.Count) PlaceFloating(flow, *p, *object, index, record.Y);
      }
    }
  }
  // The last part is asked for without an end, so the row's height bounds it: a row of 200
  // continued from 60 takes 140.
  const int end = std::min(toOffset, rowLayout->Height);
  flow.Y += std::max(0, end - fromOffset);
}

// Places a positioned paragraph at its own coordinates and leaves Y where it was, so the text goes
// on as if it were not there. False sends the paragraph back to the ordinary flow.
bool TWPPaginator::PlaceFramedParagraph(TFlow& flow, TParagraph& paragraph) {
  TWPParLayout* layout = ParLayout(paragraph);
  // The layout pass found out whether the paragraph is positioned: most are not.
  if (layout == nullptr || !layout->Positioned) return false;
  const TWPFrame frame = FrameOf(m_engine, paragraph);
  if (!frame.Positioned() || paragraph.Block() == nullptr ||
      paragraph.Block()->Kind() != wpIsBody) {
    return false;
  }
  TWPVirtPage& page = *flow.Page;
  const TWPColumnArea& column = page.Columns[std::min<size_t>(static_cast<size_t>(flow.Column), page.Columns.size() - 1)];
  int refLeft = column.Left;
  int refWidth = column.Width;
  if (frame.HorzMode == kFrameHorzPage) {
    refLeft = 0;
    refWidth = page.Width;
  } else if (frame.HorzMode == kFrameHorzMargin) {
    refLeft = page.Left;
    refWidth = std::max(0, page.Width - page.Left - page.Right);
  }
  const int width = frame.Width > 0 ? m_engine.TwipsToX(frame.Width) : layout->Frame.Width;
  int x = refLeft + m_engine.TwipsToX(frame.X);
  if (frame.Align == kFrameAlignLeft) x = refLeft;
  else if (frame.Align == kFrameAlignCenter) x = refLeft + (refWidth - width) / 2;
  else if (frame.Align == kFrameAlignRight) x = refLeft + refWidth - width;
  int y = flow.Y + m_engine.TwipsToY(frame.Y);
  if (frame.VertMode == kFrameVertPage) y = m_engine.TwipsToY(frame.Y);
  else if (frame.VertMode == kFrameVertMargin) y = page.Top + m_engine.TwipsToY(frame.Y);
  // The next paragraph of the same frame stands below the one before.
  const bool continues = flow.LastFrameBottom >= 0 && flow.LastFramePage == &page && flow.LastFrame == frame;
  if (continues) y = flow.LastFrameBottom;
  const int top = continues ? flow.LastFrameTop : y;
  // The frame's last paragraph reaches down to the frame's own height.
  int height = layout->Height;
  const TParagraph* next = paragraph.NextPar();
  if (frame.Height > 0 && (next == nullptr || !(FrameOf(m_engine, *next) == frame))) {
    // Fills up to the frame's own height, measured from its first paragraph. A frame of 300 from
    // 100 on, whose last paragraph starts at 250 and is 60 high, gives it 400 - 250 = 150.
    height = std::max(height, top + m_engine.TwipsToY(frame.Height) - y);
  }

  const int xOrigin = x + layout->Frame.Insets.Left;
  for (int k = 0; k < static_cast<int>(layout->Lines.size()); ++k) {
    const TWPLine& line = layout->Lines[static_cast<size_t>(k)];
    TWPVirtLine record;
    record.Paragraph = &paragraph;
    record.Line = k;
    record.X = xOrigin + line.X;
    record.Y = y + line.Top;
    record.Width = line.Width;
    record.Height = line.Height;
    // The last line takes the added height, so the records together cover the whole frame.
    if (k + 1 == static_cast<int>(layout->Lines.size())) record.Height += height - layout->Height;
    record.Base = line.Base;
    page.AddLine(record);
    layout->Lines[static_cast<size_t>(k)].Page = LinePageNr(page);
    // Pictures positioned from the frame's lines, or from the page.
    if (paragraph.ObjectList().empty()) continue;
    for (const auto& [index, object] : paragraph.ObjectsInOrder()) {
      if ((object->ObjFlags() & wpobjfPositionMask) == 0) continue;
      // An empty line has no characters, but an object at its position still belongs to it.
      if (index >= line.First && index < line.First + std::max(line.Count, 1)) PlaceFloating(flow, paragraph, *object, index, record.Y);
    }
  }
  // The frame keeps the text of the page out of its rectangle, or above and below it only.
  // A frame the text runs through keeps no room.
  if (!frame.TextThrough) {
    // A record without an object stands for the frame itself. RoomAt treats it like a picture,
    // which keeps the following lines out of the rectangle.
    TWPPageImage reserved;
    reserved.Paragraph = &paragraph;
    reserved.X = x;
    reserved.Y = y;
    reserved.Width = width;
    reserved.Height = height;
    reserved.WrapFlags = frame.NoTextBeside ? wpwfNoTextBeside : (wpwfTextLeft | wpwfTextRight);
    page.Images.push_back(reserved);
  }
  page.MaxBottom = std::max(page.MaxBottom, y + height);
  flow.LastFrame = frame;
  flow.LastFramePage = &page;
  flow.LastFrameBottom = y + height;
  flow.LastFrameTop = top;
  return true;
}

// How text flows beside a placed object: its wrap mode, or for automatic wrap the side with more room.
uint8_t TWPPaginator::ImageWrapFlags(const TWPVirtPage& page, const TWPTextObj& object, const TWPPageImage& image) {
  uint8_t flags = 0;
  switch (object.Wrap()) {
    case 1: flags = 2; break;
    case 2: flags = 4; break;
    case 3: flags = 0; break;
    case 4: flags = 6; break;
    case 6: flags = 16; break;
    default: {
      // The side with more room takes the text; none when both sides are narrow.
      const int roomLeft = image.X - page.Left;
      const int roomRight = page.Width - page.Right - (image.X + image.Width);
      // A twelfth of the text width: for a width of 600 a side counts as narrow below 50.
      const int threshold = ((page.Width - page.Left - page.Right) / 6) / 2;
      if (roomLeft < threshold && roomRight < threshold) {
        flags = 16;
      } else {
        flags = roomRight < roomLeft ? 2 : 4;
      }
      break;
    }
  }
  if ((object.ObjFlags() & wpobjfBehindText) != 0) flags |= 1;
  return flags;
}

// Fills in the size and the offset the object carries. The vertical position and wrap flags are
// left to the caller, and the width in twips is handed back because alignment is worked out in
// twips.
TWPPageImage TWPPaginator::ObjectImage(TParagraph& paragraph, TWPTextObj& object, int charIndex,
                                       int& widthTwips) const {
  TWPPageImage image;
  image.Object = &object;
  image.Paragraph = &paragraph;
  image.CharIndex = charIndex;
  int heightTwips = 0;
  ObjectDisplaySize(object, widthTwips, heightTwips);
  image.Width = m_engine.TwipsToX(widthTwips);
  image.Height = m_engine.TwipsToY(heightTwips);
  image.X = m_engine.TwipsToX(object.RelX());
  return image;
}

// Adds the picture to the page and returns how far the text after its line has to move down. That
// is 0 except for wrap mode 6 on a picture not placed relative to the page.
int TWPPaginator::PlaceFloating(TFlow& flow, TParagraph& paragraph, TWPTextObj& object, int charIndex,
                                int lineTop) {
  TWPVirtPage& page = *flow.Page;
  int widthTwips = 0;
  TWPPageImage image = ObjectImage(paragraph, object, charIndex, widthTwips);
  const bool pageRelative = (object.ObjFlags() & wpobjfRelativeToPage) != 0;
  if (!pageRelative && (object.ObjFlags() & (wpobjfAlignRight | wpobjfAlignCenter | wpobjfAlignInMargin)) != 0) {
    // Aligned in the paragraph's text area (right, centred) or in the margin left of it.
    const TWPParLayout* layout = ParLayout(paragraph);
    int left = flow.ColumnLeft();
    int width = flow.Page->Columns[static_cast<size_t>(std::min<size_t>(flow.Column, flow.Page->Columns.size() - 1))].Width;
    if (layout != nullptr) {
      // Alignment refers to the text between the paragraph's indents; the bare column serves when
      // there is no layout.
      left += layout->Frame.Left + layout->Frame.IndentLeft;
      width = layout->Frame.Width - layout->Frame.IndentLeft - layout->Frame.IndentRight;
    }
    image.X = m_engine.TwipsToX(
        AlignedRelX(object, m_engine.XToTwips(left), m_engine.XToTwips(std::max(width, 0)), widthTwips));
  }
  image.Y = pageRelative ? m_engine.TwipsToY(object.RelY()) : lineTop + m_engine.TwipsToY(object.RelY());
  if (!pageRelative && !HasOption(wpDontAdjustFloatingImagePosition)) {
    // Back inside the page.
    if (image.X + image.Width > page.Width) image.X = page.Width - image.Width;
    // After the correction at the right edge, so that a picture wider than the page starts at 0
    // and runs over on the right.
    if (image.X < 0) image.X = 0;
    if (image.Y + image.Height > page.Height) image.Y = page.Height - image.Height;
  }
  // Follows the last change of X, since automatic wrap compares the room on both sides.
  image.WrapFlags = ImageWrapFlags(page, object, image);
  page.Images.push_back(image);
  page.MaxRight = std::max(page.MaxRight, image.X + image.Width);
  page.MaxBottom = std::max(page.MaxBottom, image.Y + image.Height);
  if (!pageRelative && object.Wrap() == 6) return image.Height + m_engine.TwipsToY(object.RelY());
  return 0;
}

// Finds where to split a row: at the topmost line, in any cell, that runs past the available
// height. With lines of 20 at 0, 20 and 40 in one cell, a line of 50 at 10 in another and 55
// available, the cut is 10. The largest int means that every line fits.
int TWPPaginator::RowCut(TParagraph& row, int fromOffset, int available, bool force) const {
  const TWPParLayout* rowLayout = ParLayout(row);
  int cut = std::numeric_limits<int>::max();
  int firstTop = std::numeric_limits<int>::max();
  int firstBottom = 0;
  for (TParagraph* p = &row; p != nullptr && (p == &row || row.IsDescendant(p)); p = p->NextInDocument()) {
    const TWPParLayout* layout = ParLayout(*p);
    if (layout == nullptr) continue;
    for (const TWPLine& line : layout->Lines) {
      const int relative = layout->Top + line.Top - rowLayout->Top;
      if (relative < fromOffset) continue;
      if (relative + line.Height - fromOffset > available) cut = std::min(cut, relative);
      if (relative < firstTop) {
        firstTop = relative;
        firstBottom = relative + line.Height;
      }
    }
  }
  // On an empty page the first remaining line goes there even when it is too tall.
  if (force && cut <= fromOffset) cut = std::max(firstBottom, fromOffset + 1);
  return cut;
}

// Places the table's rows from fromRow on and splits rows that allow it. Marked rows at its start
// and end are repeated around breaks. fromOffset is the part of the first row already shown, and
// replaced stops a table moved as a whole from being moved again.
void TWPPaginator::PlaceTable(TFlow& flow, TParagraph& table, int fromRow, int fromOffset, bool replaced) {
  std::vector<TParagraph*> items;
  for (TParagraph* child = table.ChildPar(); child != nullptr; child = child->NextPar()) items.push_back(child);
  if (items.empty()) {
    flow.Y += UnitHeight(table);
    return;
  }
  const bool repeatHeader = !HasOption(wpfNoTableHeaderRows);
  const bool repeatFooter = !HasOption(wpfNoTableFooterRows);
  auto height = [](TParagraph* item) {
    const TWPParLayout* layout = ParLayout(*item);
    return layout != nullptr ? layout->Height : 0;
  };
  // Header rows are the rows marked so at the table's start, footer rows those at its end.
  std::vector<TParagraph*> headerRows;
  std::vector<TParagraph*> footerRows;
  int headerHeight = 0;
  int footerHeight = 0;
  int lastHeader = -1;
  int firstFooter = static_cast<int>(items.size());
  if (repeatHeader) {
    while (lastHeader + 1 < static_cast<int>(items.size()) && items[static_cast<size_t>(lastHeader + 1)]->IsRow() &&
           items[static_cast<size_t>(lastHeader + 1)]->Has(psHeaderRow)) {
      ++lastHeader;
      headerRows.push_back(items[static_cast<size_t>(lastHeader)]);
      headerHeight += height(items[static_cast<size_t>(lastHeader)]);
    }
  }
  if (repeatFooter) {
    // Stops behind the header rows, so a row marked as both is not counted twice.
    while (firstFooter - 1 > lastHeader && items[static_cast<size_t>(firstFooter - 1)]->IsRow() &&
           items[static_cast<size_t>(firstFooter - 1)]->Has(psFooterRow)) {
      --firstFooter;
      footerHeight += height(items[static_cast<size_t>(firstFooter)]);
    }
    for (int i = firstFooter; i < static_cast<int>(items.size()); ++i) footerRows.push_back(items[static_cast<size_t>(i)]);
  }
  const int firstNormal = lastHeader + 1 < firstFooter ? height(items[static_cast<size_t>(lastHeader + 1)]) : 0;
  fromRow = std::clamp(fromRow, 0, static_cast<int>(items.size()) - 1);
  if (fromRow == 0 && fromOffset == 0) {
    const int sum = footerHeight + headerHeight + firstNormal;
    // The table starts in the next column when its header rows, first normal row and footer rows
    // do not fit here with a tenth of an inch to spare. This avoids a heading with no row under
    // it.
    if (sum > 0 && !flow.ColumnEmpty() &&
        flow.Y + sum + m_engine.ResolutionY() / 10 > flow.Page->BodyBottom) {
      NextColumn(flow, &table, 0);
    }
  }
  const TFlow::TMark start = flow.Mark();
  const bool startedWithLines = !flow.ColumnEmpty();
  auto placeRepeated = [&](const std::vector<TParagraph*>& rows) {
    for (TParagraph* row : rows) PlaceRow(flow, *row, wpvRepeatedRow, 0, std::numeric_limits<int>::max());
  };

  // Lines on the page before the table's own rows: content placed there counts as a reason to break.
  size_t freshMark = flow.ColumnFirstLine;
  if ((fromRow > 0 || fromOffset > 0) && flow.ColumnEmpty()) {
    if (fromRow > lastHeader) placeRepeated(headerRows);
    freshMark = flow.Page->Lines.size();
  }
  auto breakPage = [&](int row, int offset) {
    // The footer rows close the old column before the break, in the room that reserve kept free,
    // and the header rows open the new one. Rows that belong to the header or footer themselves do
    // not get these repeats.
    if (row < firstFooter) placeRepeated(footerRows);
    NextColumn(flow, &table, row, offset);
    if (row > lastHeader) placeRepeated(headerRows);
    freshMark = flow.Page->Lines.size();
  };
  for (int i = fromRow; i < static_cast<int>(items.size()); ++i) {
    TParagraph* item = items[static_cast<size_t>(i)];
    const bool isFooter = i >= firstFooter;
    const bool isHeader = i <= lastHeader;
    // Ordinary rows leave the footer rows' height free below them. The footer rows themselves may
    // use it.
    const int reserve = isFooter ? 0 : footerHeight;
    const int rowHeight = height(item);
    const bool splittable = item->IsRow() && !isHeader && !isFooter && !HasOption(wpfDontBreakTableRows);
    int offset = i == fromRow ? std::clamp(fromOffset, 0, rowHeight) : 0;
    for (;;) {
      const bool hasContent = flow.Page->Lines.size() > freshMark;
      const int available = flow.Page->BodyBottom - flow.Y - reserve;
      if (rowHeight - offset <= available) break;
      if (!splittable) {
        if (hasContent) breakPage(i, 0);
        // A row that cannot be split gets one fresh column. It is then placed even if it is too
        // tall, running over the foot.
        break;
      }
      const int cut = RowCut(*item, offset, available, !hasContent);
      // All remaining lines fit and only the space below them is too tall, so the row is not
      // split.
      if (cut == std::numeric_limits<int>::max()) break;  // only padding runs over
      if (cut > offset) {
        PlaceRow(flow, *item, offset > 0 ? (wpvCellSplit | wpvContinued) : 0, offset, cut);
        offset = cut;
      } else if (!hasContent) {
        break;
      }
      // Either a part was just placed or the next line does not fit. The offset is kept with the
      // new page, so a partial pass can resume inside the row.
      breakPage(i, offset);
    }
    // A row that opens a page below nothing but repeated rows continues the table.
    const bool continued = i > 0 && flow.Page->Lines.size() == freshMark && (freshMark > 0 || flow.Page->Lines.empty());
    PlaceRow(flow, *item, offset > 0 ? (wpvCellSplit | wpvContinued) : (continued ? wpvContinued : 0), offset,
             std::numeric_limits<int>::max());
  }

  if (replaced || fromRow != 0 || table.Has(psNewPage) || !startedWithLines) return;
  // A table that should stay whole but broke exactly once moves to the next column. After two
  // breaks it could not stand in one column anyway.
  if (flow.Breaks != start.Breaks + 1 || !RulesMayMove(table)) return;
  flow.Rewind(start);
  NextColumn(flow, &table, 0);
  PlaceTable(flow, table, 0, 0, true);
}

// Moves lines and pictures down by half of the free height: a body from 100 to 900 with lines from
// 100 to 500 gives (800 - 400) / 2 = 200. A page whose lines fill the body stays as it is.
void TWPPaginator::CenterVertically(TWPVirtPage& page) {
  if (page.Lines.empty()) return;
  int top = std::numeric_limits<int>::max();
  int bottom = std::numeric_limits<int>::min();
  for (const TWPVirtLine& line : page.Lines) {
    top = std::min(top, line.Y);
    bottom = std::max(bottom, line.Y + line.Height);
  }
  const int shift = (page.BodyBottom - page.BodyTop - (bottom - top)) / 2;
  if (shift <= 0) return;
  for (TWPVirtLine& line : page.Lines) line.Y += shift;
  for (TWPPageImage& image : page.Images) image.Y += shift;
  page.MaxBottom += shift;
}

void TWPPaginator::RunFlow(TFlow& flow, TParagraph* start, int startSub, int startOffset) {
  bool first = true;
  bool inChanged = false;
  for (TParagraph* unit = start; unit != nullptr; unit = NextUnit(unit)) {
    if (flow.ChangedRoot != nullptr && !flow.PastChanged) {
      const bool inside = unit == flow.ChangedRoot || flow.ChangedRoot->IsDescendant(unit);
      // Computed before inChanged is updated, so it turns true on the first unit behind the
      // changed one and not on the changed one itself.
      flow.PastChanged = inChanged && !inside;
      inChanged = inChanged || inside;
    }
    // The start position belongs to the first unit alone; the others begin at their first line or
    // row.
    PlaceUnit(flow, *unit, first ? startSub : 0, first ? startOffset : 0, first && startSub == 0 && startOffset == 0);
    first = false;
  }
}

// Tells whether any header, footer or print setting depends on which page is the last. If so, a
// changed page count makes the headers chosen during the pass out of date.
bool TWPPaginator::HasLastPageDependentBlocks() const {
  for (int b = 0; b < m_document.BlockCount(); ++b) {
    const TWPRTFDataBlock* block = m_document.BlockAt(b);
    if (block->Kind() != wpIsHeader && block->Kind() != wpIsFooter) continue;
    const TWPPagePropertyRange range = block->Range();
    if (range == wpraOnLastPage || range == wpraNotOnFirstAndLastPages || range == wpraNotOnLastPage) return true;
  }
  const TWPPrintHeaderFooter mode = m_document.PrintParameter().PrintHeaderFooter;
  return mode == wprNotOnFirstAndLastPages || mode == wprNotOnLastPage;
}

// Makes the block's pages from firstPage on. With a changed unit and a usable restart page the
// pages before it are kept and the later ones held back for reuse. Otherwise the list is cleared
// and the pass starts at the first paragraph.
void TWPPaginator::PaginateFrom(TWPRTFDataBlock& block, int firstPage, TParagraph* changedRoot) {
  TWPVirtPageList& list = Pages(block);
  TFlow flow;
  flow.Block = &block;
  std::vector<std::unique_ptr<TWPVirtPage>> old;
  TParagraph* start = block.FirstPar();
  int startSub = 0;
  int startOffset = 0;
  if (changedRoot != nullptr && firstPage < list.Count() && list.Page(firstPage).FirstParagraph != nullptr &&
      !list.Page(firstPage).ContinuesNotes) {
    old = std::move(list.Items());
    list.Items().clear();
    const TWPVirtPage& restart = *old[static_cast<size_t>(firstPage)];
    start = restart.FirstParagraph;
    startSub = restart.FirstSub;
    startOffset = restart.FirstOffset;
    flow.SectionId = restart.SectionID;
    flow.ColumnCount = restart.ColumnCount;
    flow.ColumnGap = restart.ColumnGapTwips;
    // The pages before the restart move over unchanged. The restart page stays in old, so the
    // reference to it remains valid.
    for (int i = 0; i < firstPage; ++i) flow.Pages.push_back(std::move(old[static_cast<size_t>(i)]));
    StartPage(flow, firstPage);
    flow.Page->PageInSection = restart.PageInSection;
    flow.Page->PageNr = restart.PageNr;
    // Runs again because StartPage chose the header and footer by a number it derived from the
    // page before. The restart page's own numbers were put in only afterwards.
    SetupPage(block, *flow.Page, firstPage + 1);
    flow.Y = flow.Page->BodyTop;
    flow.OldPages = &old;
    flow.ChangedRoot = changedRoot;
  } else {
    list.Clear();
    if (start != nullptr && start->Has(psNewSection) && start->SectionID() != 0) flow.SectionId = start->SectionID();
    if (start != nullptr && block.Kind() == wpIsBody) UseSectionColumns(flow, *start, false);
    StartPage(flow, 0);
  }
  size_t made = flow.Pages.size();
  if (start != nullptr) {
    flow.Page->FirstParagraph = start;
    flow.Page->FirstSub = startSub;
    flow.Page->FirstOffset = startOffset;
    try {
      RunFlow(flow, start, startSub, startOffset);
      if (block.Kind() == wpIsBody) PlaceEndnotes(flow);
      // Rests of footnotes are never lost: they get pages of their own after the text.
      for (int guard = 0; !flow.CarriedNotes.empty() && guard < kMaxNotePages; ++guard) NewPage(flow, nullptr, 0);
      made = flow.Pages.size();
    } catch (const TStopFlow&) {
      // Pages taken over from the previous pass are left out of this count. They were centred
      // then, and shifting them again would move them too far down.
      made = flow.Pages.size();
      // The rest is the previous pass.
      for (size_t i = flow.Pages.size(); i < old.size(); ++i) flow.Pages.push_back(std::move(old[i]));
    }
  }
  if (HasOption(wpfCenterOnPageVert)) {
    for (size_t i = static_cast<size_t>(firstPage); i < made && i < flow.Pages.size(); ++i) {
      CenterVertically(*flow.Pages[i]);
    }
  }
  list.Items() = std::move(flow.Pages);
}

void TWPPaginator::Paginate(TWPRTFDataBlock& block) {
  m_pagesLaidOut = 0;
  // Heights of headers, footers and notes are cached for one pass. Their text may have changed
  // since the last one.
  m_heights.clear();
  // The notes are collected first, because LineFootnotes looks up the text of each mark while
  // lines are placed.
  if (block.Kind() == wpIsBody) m_footnotes.Collect(m_document, block);
  m_engine.ReformatBlock(block);
  const int before = m_previousCount[&block];
  PaginateFrom(block, 0, nullptr);
  const int count = Pages(block).Count();
  m_previousCount[&block] = count;
  if (count != before && HasLastPageDependentBlocks()) {
    // Which header a page gets depends on which page is the last.
    PaginateFrom(block, 0, nullptr);
    m_previousCount[&block] = Pages(block).Count();
  }
  m_fullNeeded = false;
}

// The page a pass that places the top-level unit root again starts on.
int TWPPaginator::RestartPage(TWPVirtPageList& list, TParagraph& root) const {
  std::unordered_map<const TParagraph*, int> pageOf;
  pageOf.reserve(static_cast<size_t>(list.Count()));
  int tallest = 0;
  for (int i = 0; i < list.Count(); ++i) {
    // A unit that runs over several pages may be first on more than one; the last of them remains.
    if (list.Page(i).FirstParagraph != nullptr) pageOf[list.Page(i).FirstParagraph] = i;
    tallest = std::max(tallest, list.Page(i).Height);
  }
  // Units kept with the next one up to the changed unit measure it when they are placed: the pass starts at
  // the first of them whose keep group can reach it (groups are measured up to a page's height).
  TParagraph* from = &root;
  int between = 0;
  // The walk stops once more than the tallest page lies between, since a keep group from further
  // back would be too tall to be moved.
  for (TParagraph* previous = PreviousUnit(root); previous != nullptr && between <= tallest;
       previous = PreviousUnit(*previous)) {
    if (!KeepsWithNext(*previous)) break;
    from = previous;
    between += UnitHeight(*previous);
  }
  // Then on the last page whose first paragraph stands before that unit in the document: a keep rule of the
  // unit before may move it, and it may start on that page.
  int firstPage = 0;
  // Looks for a paragraph strictly before the unit, so the page the unit itself opens is not
  // chosen. Page 0 is used when none is found.
  for (const TParagraph* p = from->PrevInDocument(); p != nullptr; p = p->PrevInDocument()) {
    const auto found = pageOf.find(p);
    if (found != pageOf.end()) {
      firstPage = found->second;
      break;
    }
  }
  return firstPage;
}

// Places the changed unit and what follows it again. Unlike Paginate it does not have the block
// laid out, so the changed paragraph's lines must be up to date. Removed paragraphs, a missing
// layout or a block without pages lead to a full pass.
void TWPPaginator::Repaginate(TWPRTFDataBlock& block, TParagraph& changed) {
  TWPVirtPageList& list = Pages(block);
  if (m_fullNeeded || list.Count() == 0 || changed.Block() != &block) {
    Paginate(block);
    return;
  }
  m_pagesLaidOut = 0;
  TParagraph* root = Root(&changed);
  const TWPParLayout* layout = ParLayout(*root);
  if (layout == nullptr) {
    Paginate(block);
    return;
  }
  const int firstPage = RestartPage(list, *root);
  const int before = list.Count();
  PaginateFrom(block, firstPage, root);
  const int count = list.Count();
  if (count > before || count == before - 1) {
    Paginate(block);
    return;
  }
  m_previousCount[&block] = count;
}

// Maps each bookmark's name to the page number shown to readers, which starts at 1 and follows
// restarts of the numbering. Repeated header and footer rows are skipped.
std::map<std::string, int> TWPPaginator::BookmarkPages(const TWPRTFDataBlock& block) {
  std::map<std::string, int> pages;
  TWPVirtPageList& list = Pages(block);
  for (int i = 0; i < list.Count(); ++i) {
    for (const TWPVirtLine& record : list.Page(i).Lines) {
      if ((record.Flags & wpvRepeatedRow) != 0 || record.Paragraph->ObjectList().empty()) continue;
      const TWPParLayout* layout = ParLayout(*record.Paragraph);
      // A record may name a line that its paragraph no longer has, if the paragraph was laid out
      // again after the pages were made.
      if (layout == nullptr || record.Line >= static_cast<int>(layout->Lines.size())) continue;
      const TWPLine& line = layout->Lines[static_cast<size_t>(record.Line)];
      for (int k = line.First; k < line.First + line.Count; ++k) {
        const TWPTextObj* object = record.Paragraph->ObjectAt(k);
        if (object == nullptr || object->ObjType() != wpobjBookmark || (object->ObjFlags() & wpobjfClosing) != 0) {
          continue;
        }
        // emplace keeps an existing entry, so a name used twice reports its first page.
        pages.emplace(object->Name(), list.Page(i).PageNr + 1);
      }
    }
  }
  return pages;
}

// ------------------------------------------------------------------ dumps

std::string DumpPages(TWPPaginator& paginator, TWPRTFDataBlock& block) {
  // Paragraphs are shown by their place in the block, counted from 0. A line whose paragraph
  // belongs to another block, such as an endnote's, appears with a question mark.
  std::unordered_map<const TParagraph*, int> index;
  int n = 0;
  for (const TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextInDocument()) index[p] = n++;
  auto blockName = [](const TWPRTFDataBlock* b) {
    return b == nullptr ? std::string("-") : "\"" + b->Name() + "\"";
  };
  std::string out;
  TWPVirtPageList& list = paginator.Pages(block);
  for (int i = 0; i < list.Count(); ++i) {
    const TWPVirtPage& page = list.Page(i);
    out += "page " + std::to_string(i + 1) + " size=" + std::to_string(page.WidthTwips) + "x" +
           std::to_string(page.HeightTwips) + " margins=" + std::to_string(page.LeftTwips) + "," +
           std::to_string(page.RightTwips) + "," + std::to_string(page.TopTwips) + "," +
           std::to_string(page.BottomTwips) + " section=" + std::to_string(page.SectionID) + "/" +
           std::to_string(page.PageInSection) + " body=" + std::to_string(page.BodyTop) + ".." +
           std::to_string(page.BodyBottom) + (page.ColumnCount > 1 ? " columns=" + std::to_string(page.ColumnCount) : "") +
           (page.PageNr != i ? " number=" + std::to_string(page.PageNr + 1) : "") +
           (page.RestartFollows ? " restart-next" : "") +
           "\n";
    out += "  header " + blockName(page.HeaderBlock);
    if (page.HeaderBlock != nullptr) {
      out += " top=" + std::to_string(page.HeaderTop) + " height=" + std::to_string(page.HeaderHeight);
    }
    out += " footer " + blockName(page.FooterBlock);
    if (page.FooterBlock != nullptr) {
      out += " top=" + std::to_string(page.FooterTop) + " height=" + std::to_string(page.FooterHeight);
    }
    out += "\n";
    for (const TWPVirtLine& line : page.Lines) {
      const auto found = index.find(line.Paragraph);
      out += "  par " + (found != index.end() ? std::to_string(found->second) : std::string("?")) + " line " +
             std::to_string(line.Line) + " x=" + std::to_string(line.X) + " y=" + std::to_string(line.Y) +
             " w=" + std::to_string(line.Width) + " h=" + std::to_string(line.Height);
      if (line.Flags & wpvContinued) out += " cont";
      if (line.Flags & wpvCellSplit) out += " split";
      if (line.Flags & wpvRepeatedRow) out += " repeated";
      out += "\n";
    }
    for (const TWPPageImage& image : page.Images) {
      const auto found = index.find(image.Paragraph);
      out += "  image par " + (found != index.end() ? std::to_string(found->second) : std::string("?")) + " char " +
             std::to_string(image.CharIndex) + " x=" + std::to_string(image.X) + " y=" + std::to_string(image.Y) +
             " w=" + std::to_string(image.Width) + " h=" + std::to_string(image.Height) +
             " wrap=" + std::to_string(image.WrapFlags) + "\n";
    }
  }
  return out;
}

// Gives the lines of a whole block as records, from the given corner and without any page breaks.
// It reads the existing layout and skips paragraphs that have none, so the block has to be laid
// out first. NoteCut and PlaceEndnotes use it with the corner at 0, 0.
std::vector<TWPVirtLine> BlockLines(TWPRTFDataBlock& block, int left, int top) {
  // Headers and footers are laid out as one column; their lines stand where painting puts them.
  std::vector<TWPVirtLine> lines;
  for (TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextInDocument()) {
    const TWPParLayout* layout = ParLayout(*p);
    if (layout == nullptr) continue;
    for (size_t k = 0; k < layout->Lines.size(); ++k) {
      const TWPLine& line = layout->Lines[k];
      TWPVirtLine record;
      record.Paragraph = p;
      record.Line = static_cast<int>(k);
      record.X = left + layout->Frame.Left + layout->Frame.Insets.Left + line.X;
      record.Y = top + layout->Top + line.Top;
      record.Width = line.Width;
      record.Height = line.Height;
      record.Base = line.Base;
      lines.push_back(record);
    }
  }
  return lines;
}

}  // namespace zant
