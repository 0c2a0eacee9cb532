// The HTML reader's tables (spans, nesting, repair of misplaced tags) and lists.
#include <algorithm>

#include "WPIOHTMLReaderImpl.h"
#include "WPNumberStyles.h"

namespace zant {

namespace {

// A width attribute: pixels in twips, or a percentage (negative result: percent × 100).
int WidthOf(const std::string& text, int ppi, bool& percent) {
  // The flag tells the caller the unit, and so which attribute to set. "50%" gives 5000 and "150%"
  // is held to 10000; at 96 pixels per inch "200" gives 3000 twips. 0 means no usable width.
  percent = text.find('%') != std::string::npos;
  const int value = std::atoi(text.c_str());
  if (value <= 0) return 0;
  if (percent) return std::min(value, 100) * 100;
  return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(value) * 1440 / ppi, 1000000));
}

// "valign" of a row or cell.
void SetVertAlignment(const TWPCustomHTMLTag& tag, TParagraph& par) {
  // Without the attribute nothing is set on the paragraph; a value other than the three tested
  // words gives 0.
  if (!tag.HasAttribute("valign")) return;
  const std::string v = tag.GetAttribute("valign");
  par.SetAttr(WPAT_VertAlignment, v == "middle" || v == "center" ? 1 : v == "bottom" ? 2 : 0);
}

}  // namespace

// Adds an empty cell standing for a column that a neighbouring cell covers. It moves LastCell on,
// so the next cell follows it, but leaves Column to the caller. A row must be open.
TParagraph* TWPHTMLReader::TImpl::AddPlaceholderCell(TParagraph* row, TParagraphState state) {
  TParagraph* cell = TParagraph::CreateParagraph(&props, block);
  cell->Include(psIsCell);
  cell->Include(state);
  AppendAfter(row, tables.back().LastCell, cell);
  return cell;
}

void TWPHTMLReader::TImpl::StartTable(TWPCustomHTMLTag& tag) {
  EndParagraph();
  // A table opened in a row but outside a cell closes the open table first, as browsers read it.
  if (!tables.empty() && tables.back().Cell == nullptr) {
    CloseElement("table");
    // Past the nesting cap the table may be on no element stack: it ends here all the same.
    if (!tables.empty() && tables.back().Cell == nullptr) EndTable();
  }
  // Beyond the depth cap no table paragraph is made and nothing is pushed.
  if (tables.size() >= static_cast<size_t>(kMaxTableDepth)) return;
  TParagraph* table = TParagraph::CreateParagraph(&props, block);
  table->SetParagraphType(wpPtTable);
  if (!tables.empty()) {
    // A nested table becomes a child of the open cell. Marking the cell as used makes text after
    // the table go to a paragraph of its own.
    TTable& outer = tables.back();
    AppendAfter(outer.Cell, outer.LastCellChild, table);
    outer.CellUsed = true;
  } else {
    AppendTop(table);
  }
  TTable t;
  t.Table = table;
  t.BlockDepth = blocks.size();
  t.FormatDepth = formats.size();
  t.ListDepth = lists.size();
  bool percent = false;
  const int width = WidthOf(tag.GetAttribute("width"), ppi, percent);
  if (width > 0) table->SetAttr(percent ? WPAT_BoxWidth_PC : WPAT_BoxWidth, width);
  const std::string border = tag.GetAttribute("border", "0");
  // A bare "border" without a value counts as a border; "0" does not.
  t.Borders = tag.HasAttribute("border") && (border.empty() || std::atoi(border.c_str()) > 0);
  if (tag.HasAttribute("cellpadding")) t.Padding = std::clamp(tag.GetAttributeInt("cellpadding", 0), 0, 100) * 1440 / ppi;
  ApplyBlockAttributes(tag, *table, true);
  // A width in the style is the table's own, not a column's.
  int value = 0;
  // A width from the style replaces the one from the attribute. The other unit is deleted so that
  // the table does not carry a percentage and a fixed width together.
  if (table->HasAttr(WPAT_COLWIDTH_PC, value)) {
    table->DeleteAttr(WPAT_COLWIDTH_PC);
    table->SetAttr(WPAT_BoxWidth_PC, value);
    table->DeleteAttr(WPAT_BoxWidth);
  } else if (table->HasAttr(WPAT_COLWIDTH, value)) {
    table->DeleteAttr(WPAT_COLWIDTH);
    table->SetAttr(WPAT_BoxWidth, value);
    table->DeleteAttr(WPAT_BoxWidth_PC);
  }
  if (tag.GetAttribute("align") == "center") table->SetAttr(WPAT_Box_Align, 8);
  tables.push_back(std::move(t));
  PushElement("table");
  // Measured after the push, so the depth includes the table's own element. With 3 elements open
  // before it this is 4, and EndTable cuts the stack back to 3.
  tables.back().ElementDepth = elements.size();
}

// Places a merged cell in each consecutive column that a cell above still covers, using up one row
// of its span. After a first cell with rowspan 2, RowSpans[0] is 1; the next row lowers it to 0,
// adds the placeholder and begins its own cells at column 1. It stops at the first free column, so
// it has to run again before each cell and at the row's end.
void TWPHTMLReader::TImpl::FillRowSpans() {
  TTable& t = tables.back();
  while (t.Column < static_cast<int>(t.RowSpans.size()) && t.RowSpans[static_cast<size_t>(t.Column)] > 0 &&
         t.Column < kMaxColumns) {
    --t.RowSpans[static_cast<size_t>(t.Column)];
    AddPlaceholderCell(t.Row, psRowMerged);
    ++t.Column;
  }
}

// Ends whatever cell and row are still open, so unclosed tags do no damage. StartCell passes null
// when a cell comes without a row tag. A table must be open.
void TWPHTMLReader::TImpl::StartRow(TWPCustomHTMLTag* tag) {
  TTable& t = tables.back();
  if (t.Cell != nullptr) EndCell();
  if (t.Row != nullptr) EndRow();
  EndParagraph();
  TParagraph* row = TParagraph::CreateParagraph(&props, block);
  row->SetParagraphType(wpPtTr);
  // A table without children has no row to append after, so the remembered pointer is not used
  // then.
  TParagraph* last = t.Table->ChildPar() != nullptr ? t.LastRow : nullptr;
  AppendAfter(t.Table, last, row);
  t.LastRow = row;
  t.Row = row;
  t.LastCell = nullptr;
  t.Column = 0;
  if (tag != nullptr) {
    SetVertAlignment(*tag, *row);
    const TWPCSSParserStyle& list = InlineDeclarations(*tag, false);
    if (!list.Declarations.empty()) ApplyParagraphCSS(list, props, *row, 0, row, ppi);
  }
  FillRowSpans();
}

// Opens a cell at the next free column, creating the row if necessary. The depths stored here are
// what EndCell later cuts blocks, formats and lists back to, so they must be taken before anything
// is opened inside the cell.
void TWPHTMLReader::TImpl::StartCell(TWPCustomHTMLTag& tag) {
  TTable& t = tables.back();
  if (t.Row == nullptr) StartRow(nullptr);
  if (t.Cell != nullptr) EndCell();
  EndParagraph();
  FillRowSpans();
  if (t.Column >= kMaxColumns && t.LastCell != nullptr) {
    // Beyond the cap further cells share the last one.
    t.Cell = t.LastCell;
    // The shared cell already has its own text, so further content is added as child paragraphs
    // behind the existing ones.
    t.CellUsed = true;
    t.LastCellChild = t.Cell->ChildPar() != nullptr ? t.Cell->ChildPar()->LastSibling() : nullptr;
    t.BlockDepth = blocks.size();
    t.FormatDepth = formats.size();
    t.ListDepth = lists.size();
    return;
  }
  TParagraph* cell = TParagraph::CreateParagraph(&props, block, 16);
  cell->Include(psIsCell);
  AppendAfter(t.Row, t.LastCell, cell);
  t.LastCellChild = nullptr;
  t.Cell = cell;
  t.CellUsed = false;
  t.BlockDepth = blocks.size();
  t.FormatDepth = formats.size();
  t.ListDepth = lists.size();
  bool percent = false;
  const int width = WidthOf(tag.GetAttribute("width"), ppi, percent);
  if (width > 0) cell->SetAttr(percent ? WPAT_COLWIDTH_PC : WPAT_COLWIDTH, width);
  SetVertAlignment(tag, *cell);
  // Border and padding of the table are handed to the cell before its own attributes are applied,
  // so that the cell's own settings have the last word.
  if (t.Borders) {
    cell->SetAttr(WPAT_BorderFlags, 15);
    cell->SetAttr(WPAT_BorderWidth, 15);
  }
  if (t.Padding >= 0) cell->SetAttr(WPAT_PaddingAll, t.Padding);
  if (tag.IsTag("th")) {
    cell->SetAttr(WPAT_Alignment, 1);
    cell->SetAttr(WPAT_CharStyleMask, StyleBit(afsBold));
    cell->SetAttr(WPAT_CharStyleON, StyleBit(afsBold));
  }
  ApplyBlockAttributes(tag, *cell, false);
  const std::string className = tag.GetAttribute("class");
  if (!className.empty()) {
    // An id of 0 stands for no matching style, and the cell is then left without one.
    if (const int id = StyleFor(tag.LowerName(), className)) cell->SetStyleID(id);
  }
  // Blanks kept as they are: a block of the cell's own that says so.
  const TWPCSSParserStyle& decls = InlineDeclarations(tag, false);
  for (const TWPCSSParserStyleElement& d : decls.Declarations) {
    if (SameTextIgnoreCase(d.Name, "white-space") && (d.FirstWordIs("pre") || d.FirstWordIs("pre-wrap"))) {
      // This block is pushed after BlockDepth was stored, so EndCell removes it together with the
      // cell's other blocks.
      TBlock keep;
      keep.Preserve = true;
      blocks.push_back(std::move(keep));
    }
  }
  // Spans are held between 1 and kMaxSpan, so a span of 0 acts as 1.
  const int colSpan = std::clamp(tag.GetAttributeInt("colspan", 1), 1, kMaxSpan);
  const int rowSpan = std::clamp(tag.GetAttributeInt("rowspan", 1), 1, kMaxSpan);
  const int first = t.Column;
  // The cell itself fills the first column and placeholders fill the rest: a colspan of 3 adds
  // two. Column must not move during the loop, since the limit is worked out from it.
  for (int k = 1; k < colSpan && t.Column + k < kMaxColumns; ++k) AddPlaceholderCell(t.Row, psColMerged);
  const int end = std::min(first + colSpan, kMaxColumns);
  if (rowSpan > 1) {
    if (static_cast<int>(t.RowSpans.size()) < end) t.RowSpans.resize(static_cast<size_t>(end), 0);
    // Each covered column notes the rows still to come. A cell at column 1 with colspan 3 and
    // rowspan 2 sets columns 1 to 3 to 1, and the next cell starts at 4.
    for (int c = first; c < end; ++c) t.RowSpans[static_cast<size_t>(c)] = rowSpan - 1;
  }
  t.Column = end;
}

// Undoes what was opened inside the cell and leaves outer blocks, lists and formats open. Without
// an open cell it does nothing.
void TWPHTMLReader::TImpl::EndCell() {
  if (tables.empty()) return;
  TTable& t = tables.back();
  if (t.Cell == nullptr) return;
  // Links are closed before the paragraph ends, so their closing objects land in this cell. This
  // covers links opened before the table too.
  CloseLinks(0);
  EndParagraph();
  CloseBlocksTo(t.BlockDepth);
  while (lists.size() > t.ListDepth) lists.pop_back();
  if (formats.size() > t.FormatDepth) {
    formats.resize(t.FormatDepth);
    // The current character attribute was built from the formats just dropped, so it has to be
    // worked out again.
    UpdateAttr();
  }
  t.Cell = nullptr;
}

void TWPHTMLReader::TImpl::EndRow() {
  if (tables.empty()) return;
  TTable& t = tables.back();
  if (t.Cell != nullptr) EndCell();
  if (t.Row == nullptr) return;
  // Columns at the right edge that are covered from above get their placeholders here, as no
  // further cell will trigger them.
  FillRowSpans();
  if (!t.Row->HasChildren()) {
    // A row that stayed empty is removed. LastRow has to step back before the row is destroyed, or
    // the next row would be appended after a freed paragraph.
    t.LastRow = t.Row->PrevPar();
    TParagraph::Destroy(t.Row);
  }
  t.Row = nullptr;
}

void TWPHTMLReader::TImpl::EndTable() {
  if (tables.empty()) return;
  EndRow();
  TTable& t = tables.back();
  EndParagraph();
  CloseBlocksTo(t.BlockDepth);
  // The pointer is copied because the reference t becomes invalid with pop_back.
  TParagraph* table = t.Table;
  // The elements opened inside the table end with it.
  if (elements.size() >= t.ElementDepth && t.ElementDepth > 0) elements.resize(t.ElementDepth - 1);
  tables.pop_back();
  if (!table->HasChildren()) {
    // A table without rows is removed. Remembered last pointers, at top level or in the outer
    // cell, step back to the paragraph before it first.
    if (table == lastTop) lastTop = table->PrevPar();
    if (!tables.empty() && tables.back().LastCellChild == table) tables.back().LastCellChild = table->PrevPar();
    TParagraph::Destroy(table);
  }
  // Text that follows must begin a new paragraph instead of continuing one from inside the table.
  cur = nullptr;
}

void TWPHTMLReader::TImpl::StartList(TWPCustomHTMLTag& tag, bool ordered) {
  EndParagraph();
  if (lists.size() >= static_cast<size_t>(kMaxNesting)) return;
  TList list;
  list.Ordered = ordered;
  const std::string type = tag.GetAttribute("type");
  if (ordered) {
    // Case matters for ordered lists, where "A" and "a" are different numberings; unknown types
    // count in digits.
    list.Mode = type == "A" ? wp_lg_a : type == "a" ? wp_a : type == "I" ? wp_lg_i : type == "i" ? wp_i : wp_1;
  } else {
    list.Mode = SameTextIgnoreCase(type, "circle") ? wp_circle : SameTextIgnoreCase(type, "square") ? wp_unicode : wp_bullet;
  }
  // "list-style-type" of the element decides over "type".
  const TWPCSSParserStyle& decls = InlineDeclarations(tag, false);
  for (const TWPCSSParserStyleElement& d : decls.Declarations) {
    if (d.Code != wpcssListStyleType && d.Code != wpcssListStyle) continue;
    // These tests are not exclusive: the last matching word wins, so "none" overrides the others.
    // They can also give an "ol" a bullet or a "ul" numbers.
    if (d.HasWord("circle")) list.Mode = wp_circle;
    if (d.HasWord("disc") || d.HasWord("bullet")) list.Mode = wp_bullet;
    if (d.HasWord("square")) list.Mode = wp_unicode;
    if (d.HasWord("decimal")) list.Mode = wp_1;
    if (d.HasWord("lower-roman")) list.Mode = wp_i;
    if (d.HasWord("upper-roman")) list.Mode = wp_lg_i;
    if (d.HasWord("lower-alpha") || d.HasWord("lower-latin")) list.Mode = wp_a;
    if (d.HasWord("upper-alpha") || d.HasWord("upper-latin")) list.Mode = wp_lg_a;
    if (d.HasWord("none")) list.Mode = wp_none;
  }
  TWPRTFNumberStyleCollection& sheet = props.NumberStyles();
  const bool bullet = list.Mode == wp_bullet || list.Mode == wp_circle || list.Mode == wp_unicode || list.Mode == wp_none;
  std::string before;
  std::string font;
  if (list.Mode == wp_bullet) {
    before = std::string(kDefaultBulletChar);
    font = std::string(kDefaultBulletFont);
  } else if (list.Mode == wp_circle) {
    before = "o";
    font = "Courier New";
  } else if (list.Mode == wp_unicode) {
    before = "\xE2\x96\xAA";  // a small black square
  }
  // Equal settings share one number style. Numbers are followed by a full stop, while bullets and
  // "none" are not.
  list.StyleId = sheet.FindOrAddNumberStyle(static_cast<TWPNumberStyle>(list.Mode), before, 0, 0, false, 0,
                                            kDefaultNumberIndent, font, bullet ? "" : ".");
  lists.push_back(list);
}

void TWPHTMLReader::TImpl::EndList() {
  EndParagraph();
  // Inside a table the floor is the list depth stored for it, so a stray end tag in a cell cannot
  // close a list that was opened outside.
  const size_t floor = tables.empty() ? 0 : tables.back().ListDepth;
  if (lists.size() > floor) lists.pop_back();
}

}  // namespace zant
