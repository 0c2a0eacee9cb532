// Pagination: distributes the laid-out lines of a block over pages, chooses each page's header and footer,
// and re-paginates forward from the first page an edit touched.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "WPDocument.h"
#include "WPFootnotes.h"
#include "WPRTEPaint.h"
#include "WPRTFSection.h"

namespace zant {

// Layout options that only pagination reads (bit n is member n).
enum TWPPageFormatOptions : uint8_t {
  wpfDontBreakTableRows = 0,
  wpfIgnoreKeep = 1,
  wpfIgnoreKeepN = 2,
  wpfKeepOutlineWithNext = 3,
  wpfAvoidWidows = 4,
  wpfAvoidOrphans = 5,
  wpfCenterOnPageVert = 6,
  wpFooterMinimumDistanceToText = 7,
  wpfNoTableHeaderRows = 8,
  wpfNoTableFooterRows = 9,
  wpDontAdjustFloatingImagePosition = 10,
  wpfIgnoreTrailingEmptyParAtFooter = 11,
};

enum TWPVirtLineFlag : uint16_t {
  wpvContinued = 1,    // continues a paragraph or table from the previous page
  wpvCellSplit = 2,    // part of a cell that was split across pages
  wpvRepaint = 4,      // must be repainted
  wpvRepeatedRow = 8,  // a table header or footer row repeated on this page
};

// One placed line (or line of a cell) on a page, in layout units relative to the page's top left corner.
// The line index and the flags share one word, so that a record takes 32 bytes (a page holds many); a
// paragraph's line table never comes near 2^27 lines.
struct TWPVirtLine {
  TParagraph* Paragraph = nullptr;
  int Line : 28 = 0;
  unsigned Flags : 4 = 0;  // TWPVirtLineFlag bits
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  int Base = 0;
};
static_assert(sizeof(TWPVirtLine) == 32 && wpvRepeatedRow < 16);

// The lines of a header, footer or other one-column block as placed at (left, top) of a page.
std::vector<TWPVirtLine> BlockLines(TWPRTFDataBlock& block, int left, int top);

struct TWPColumnArea {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int SetupHeight = 0;  // the height the column had when the page was set up
};

// A floating object or image placed at a page position.
struct TWPPageImage {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  TWPTextObj* Object = nullptr;
  TParagraph* Paragraph = nullptr;  // where the object stands, and its character index there
  int CharIndex = 0;
  // Bit 0 behind text, bit 1 text may stand on the left, bit 2 on the right, bit 4 no text beside it.
  uint8_t WrapFlags = 0;
};

// One laid-out page of a block.
class TWPVirtPage {
 public:
  TWPRTFDataBlock* Owner = nullptr;
  int PageNumber = 0;  // index in the block's list
  // Page size and margins in twips, then in layout units.
  int WidthTwips = 0, HeightTwips = 0, LeftTwips = 0, RightTwips = 0, TopTwips = 0, BottomTwips = 0;
  int Width = 0, Height = 0, Left = 0, Right = 0, Top = 0, Bottom = 0;
  int ResolutionX = 0, ResolutionY = 0;
  std::vector<TWPColumnArea> Columns;
  std::vector<TWPVirtLine> Lines;
  std::vector<TWPPageImage> Images;
  // Where the page starts: the top-level paragraph or table and its first line or row there.
  TParagraph* FirstParagraph = nullptr;
  int FirstSub = 0;
  int FirstOffset = 0;  // tables: how far into that row a row split across pages continues
  int MaxRight = 0;
  int MaxBottom = 0;
  int SectionID = 0;
  int PageInSection = 0;  // 0-based
  // 0-based number shown for the page, counted from the page where page numbering last restarted.
  int PageNr = 0;
  // A section that restarts page numbering begins below the top of this page: the next page counts as the first.
  bool RestartFollows = false;
  // Header and footer chosen for the page, with their places in layout units.
  TWPRTFDataBlock* HeaderBlock = nullptr;
  TWPRTFDataBlock* FooterBlock = nullptr;
  int HeaderTop = 0, HeaderHeight = 0, FooterTop = 0, FooterHeight = 0;
  int EndnoteSeparatorY = -1;  // where the line above the endnotes stands; -1 none
  int ColumnsSectionID = -1;   // the section whose columns the page ends with, when one starts on it
  std::vector<TWPRect> EndedColumnLines;  // lines between columns of a section that ended on the page
  int BodyTop = 0, BodyBottom = 0;
  // Text columns of the section in force (Columns holds one area per column, left to right).
  int ColumnCount = 1;
  int ColumnGapTwips = 0;
  // Texts of the footnotes whose marks stand on the page, stacked from FootnoteTop down to the body's
  // bottom as the page was set up; the separator line stands above FootnoteTop.
  std::vector<TWPRTFDataBlock*> Footnotes;
  // The part of each footnote's text shown here, from and to in the block's own coordinates (To -1: to its
  // end): a footnote too tall for the room left continues at the foot of the next page.
  struct TNotePart {
    int From = 0;
    int To = -1;
  };
  std::vector<TNotePart> FootnoteParts;
  int FootnoteTop = 0;
  int NotesBottom = 0;  // the lowest a footnote may reach: the body's bottom as the page was set up
  bool ContinuesNotes = false;  // starts with the rest of a footnote of the page before

  void AddLine(const TWPVirtLine& line);
};

class TWPVirtPageList {
 public:
  int Count() const { return static_cast<int>(m_pages.size()); }
  TWPVirtPage& Page(int index) { return *m_pages.at(static_cast<size_t>(index)); }
  const TWPVirtPage& Page(int index) const { return *m_pages.at(static_cast<size_t>(index)); }
  std::vector<std::unique_ptr<TWPVirtPage>>& Items() { return m_pages; }
  void Clear() { m_pages.clear(); }

 private:
  std::vector<std::unique_ptr<TWPVirtPage>> m_pages;
};

// Paginates the blocks of one document over the line results of its layout engine. Keeps one page list per
// block; header and footer blocks get a single page.
class TWPPaginator : public IWPParagraphRefHolder {
 public:
  explicit TWPPaginator(TWPRTFEngineBasis& engine);
  ~TWPPaginator() override;
  TWPPaginator(const TWPPaginator&) = delete;
  TWPPaginator& operator=(const TWPPaginator&) = delete;

  bool HasOption(TWPPageFormatOptions option) const { return (m_options >> option) & 1u; }
  void SetOption(TWPPageFormatOptions option, bool on);

  TWPVirtPageList& Pages(const TWPRTFDataBlock& block);
  int PageCount(const TWPRTFDataBlock& block) { return Pages(block).Count(); }
  // Page index (0-based), creating missing pages up to it (at most 1 000 000 at a time).
  TWPVirtPage& GetPage(TWPRTFDataBlock& block, int index);
  // Geometry, header and footer choice and body area for page number n (1-based) of the given section.
  void SetupPage(TWPRTFDataBlock& block, TWPVirtPage& page, int pageNumber);
  TWPRTFDataBlock* FindHeaderFooter(TWPPagePropertyKind kind, int sectionId, int pageInSection, bool isLastPage);
  // Height of a header or footer block laid out on one page of the page's width, in layout units.
  int BlockHeight(TWPRTFDataBlock& block, bool isFooter);

  // Lays the block out and paginates it from the start (once more when last-page headers depend on it).
  void Paginate(TWPRTFDataBlock& block);
  // After the engine re-laid out the unit holding changed: paginates from the page where it starts and stops
  // once page starts match the previous result again.
  void Repaginate(TWPRTFDataBlock& block, TParagraph& changed);
  // After a pass that met page-number fields: the paragraphs of the block showing one are laid out again
  // (their numbers are measured with the page count now known) and the block is paginated again from the
  // first page holding one of them, only as far as page starts change. True when any was found.
  bool RepaginatePageNumbers(TWPRTFDataBlock& block);
  // The page number (1-based, counted from the last restart of page numbering) on which each bookmark of the
  // block starts, by bookmark name.
  std::map<std::string, int> BookmarkPages(const TWPRTFDataBlock& block);
  // Pages made by the last Paginate or Repaginate call.
  int PagesLaidOut() const { return m_pagesLaidOut; }
  // The body's footnote marks with their numbers and texts, as the last pagination of the body found them.
  const TWPFootnotes& Footnotes() const { return m_footnotes; }
  // Whether the columns of the pages of a section are divided by lines.
  bool ColumnLinesBetween(int sectionId) const;
  // Room between the body text and the footnotes, with the separator line in its middle (layout units).
  int FootnoteSeparatorSpace() const;

  void ParagraphLeaving(TParagraph& root, TWPLeaveReason reason, TParagraph* moveTo, int moveToPos) override;
  void BlockCleared(TWPRTFDataBlock& block, TParagraph* newFirst) override;
  void DocumentClearing() override;

 private:
  struct TFlow;
  struct TStopFlow {};

  void RunFlow(TFlow& flow, TParagraph* start, int startSub, int startOffset);
  void PaginateFrom(TWPRTFDataBlock& block, int firstPage, TParagraph* changedRoot);
  int RestartPage(TWPVirtPageList& list, TParagraph& root) const;
  void NewPage(TFlow& flow, TParagraph* unit, int sub, int offset = 0);
  // Sets the page up again for the section that now applies to it (nothing is placed on it yet).
  void ResetupEmptyPage(TFlow& flow);
  // Continues in the next column of the page, or on a new page after the last column.
  void NextColumn(TFlow& flow, TParagraph* unit, int sub, int offset = 0);
  // Takes the columns of the section that starts at sectionStart for the pages set up from now on.
  void UseSectionColumns(TFlow& flow, const TParagraph& sectionStart, bool pending);
  // The page's columns from its ColumnCount, running from top to the body's bottom.
  void SetupColumns(TWPVirtPage& page, int top) const;
  // Takes the pending columns on the current page from below what it holds so far.
  void ColumnsFromHere(TFlow& flow, int sectionId);
  TWPVirtPage& StartPage(TFlow& flow, int index);
  void PlaceUnit(TFlow& flow, TParagraph& unit, int sub, int offset, bool atLayoutStart);
  void PlaceParagraph(TFlow& flow, TParagraph& paragraph, int fromLine, int forceBreakBefore, bool replaced);
  void PlaceTable(TFlow& flow, TParagraph& table, int fromRow, int fromOffset, bool replaced);
  void PlaceRow(TFlow& flow, TParagraph& row, uint16_t flags, int fromOffset, int toOffset);
  // Places a floating object of a line standing at lineTop; returns how far the text below moves down.
  int PlaceFloating(TFlow& flow, TParagraph& paragraph, TWPTextObj& object, int charIndex, int lineTop);
  // An object's picture record: its size (the width also in twips) and its offset from the left as stored.
  TWPPageImage ObjectImage(TParagraph& paragraph, TWPTextObj& object, int charIndex, int& widthTwips) const;
  static uint8_t ImageWrapFlags(const TWPVirtPage& page, const TWPTextObj& object, const TWPPageImage& image);
  // Puts the positioned objects of the page's header and footer among its pictures (after removing those of an
  // earlier setup), so that they are painted and the body's text flows around those that wrap.
  void PlaceBlockObjects(TWPVirtPage& page);
  // Places a positioned paragraph at its frame's place, reserving the frame for the text around it; false
  // when the paragraph is not positioned.
  bool PlaceFramedParagraph(TFlow& flow, TParagraph& paragraph);
  // The room of a line beside the wrapping pictures of the page: top and height on the page, the line's own
  // start and right edge and its first word's width in the paragraph's text box coordinates.
  TWPLineRoom RoomAt(const TFlow& flow, const TWPParLayout& layout, int top, int height, int lineX, int lineRight,
                     int needed) const;
  // Breaks the paragraph again from line k when that line's room at its place differs from the room it was
  // broken with; true when it did.
  bool RefitAroundPictures(TFlow& flow, TParagraph& paragraph, TWPParLayout& layout, int k, int base);
  // Where a row that does not fit in the available height is cut: the top of its first line that does not fit.
  int RowCut(TParagraph& row, int fromOffset, int available, bool force) const;
  int UnitHeight(TParagraph& unit) const;
  // Height the footnotes of a line add to its page (with the separator space for the page's first one);
  // their blocks are appended to notes.
  int LineFootnotes(const TFlow& flow, const TParagraph& paragraph, const TWPLine& line,
                    std::vector<TWPRTFDataBlock*>& notes);
  // Puts footnote texts on the current page: its body ends higher by height.
  void AddFootnotes(TFlow& flow, const std::vector<TWPRTFDataBlock*>& notes, int height);
  // Stacks footnote texts (or their rest, from a block offset) at the page's foot, shortening the body to at
  // most keepBody; what does not fit is carried to the next page.
  void StackFootnotes(TFlow& flow, const std::vector<std::pair<TWPRTFDataBlock*, int>>& notes, int keepBody);
  // Where a note's text may be cut at or above limit (block coordinates): the bottom of its last whole line.
  int NoteCut(TWPRTFDataBlock& note, int from, int limit);
  // Puts the endnote texts after the last line of the body.
  void PlaceEndnotes(TFlow& flow);
  // Kept with the next unit: by its own keep-with-next value, or as an outline paragraph when outlines are kept.
  bool KeepsWithNext(const TParagraph& unit) const;
  int KeepGroupHeight(TParagraph& unit, int limit) const;
  bool RulesMayMove(TParagraph& unit) const;
  void CenterVertically(TWPVirtPage& page);
  bool HasLastPageDependentBlocks() const;
  TWPRTFSectionProps& SectionProps(int sectionId);

  TWPRTFEngineBasis& m_engine;
  TWPRTFDataCollection& m_document;
  uint32_t m_options = 0;
  std::unordered_map<const TWPRTFDataBlock*, TWPVirtPageList> m_pages;
  std::unordered_map<const TWPRTFDataBlock*, std::pair<bool, int>> m_heights;  // per block: (footer rule, height)
  std::unordered_map<const TWPRTFDataBlock*, int> m_previousCount;
  bool m_fullNeeded = true;
  int m_pagesLaidOut = 0;
  TWPFootnotes m_footnotes;
  std::unordered_map<int, bool> m_columnLines;  // by section id: a line stands between the columns
};

// The section of that id, or the page setup when the id is 0 or names no section; never creates one.
TWPRTFSectionProps& FindSectionProps(TWPRTFDataCollection& document, int sectionId);

// Text dump of a block's pages: geometry, header and footer, and every placed line, for golden tests.
std::string DumpPages(TWPPaginator& paginator, TWPRTFDataBlock& block);

}  // namespace zant
