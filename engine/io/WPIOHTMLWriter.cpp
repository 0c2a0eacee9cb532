// The HTML writer: skeleton, style sheet, paragraphs, lists, tables and character formatting.
#include "WPIOHTMLWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "WPNumberStyles.h"
#include "WPRTFSection.h"
#include "WPStyleSheet.h"
#include "WPTextStyle.h"
#include "WPUtf8.h"

namespace zant {

namespace {

// Turns a document's paragraph tree into an HTML stream, tag by tag. Prepare clears the per-run
// state and must come first; WriteHeader and WriteFooter frame what the paragraph, table and block
// methods write between them. Three stacks keep the nesting right: open lists, pending paragraph
// end tags and open inline elements. Start tags push and end tags pop, so calls must be balanced,
// and inline elements are closed before the list, cell or paragraph around them. Character
// formatting is written lazily: a flag makes the next text run open it again.
constexpr std::string_view kNewLine = "\r\n";

// Accepts 1 to 20 ASCII letters and digits starting with a letter, so "h1" passes while "1h" and
// "my-tag" do not. A style name's prefix has to pass this before it is written as an element name.
bool IsTagNameText(std::string_view name) {
  if (name.empty() || name.size() > 20) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return std::isalpha(static_cast<unsigned char>(name[0])) != 0;
}

// Class names carry the style name with every character CSS does not allow in a plain class name
// replaced by "_"; the style sheet keeps the real name for the reader.
std::string ClassNameOf(std::string_view styleName) {
  std::string out;
  for (char c : styleName) {
    // Bytes with the high bit set belong to UTF-8 sequences and are kept whole; replacing one of
    // them would break the character.
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || (c & 0x80);
    out += plain ? c : '_';
  }
  // A CSS class selector cannot start with a digit, so "1st Note" becomes "_1st_Note".
  if (!out.empty() && std::isdigit(static_cast<unsigned char>(out[0]))) out.insert(out.begin(), '_');
  return out;
}

// "heading 1" … "heading 6" are written as the heading elements.
int HeadingLevel(std::string_view styleName) {
  // The length test comes first and guards the index 8. It also rules out longer names: "heading
  // 10" has ten characters and yields 0, meaning no heading.
  if (styleName.size() == 9 && SameTextIgnoreCase(styleName.substr(0, 8), "heading ") && styleName[8] >= '1' &&
      styleName[8] <= '6')
    return styleName[8] - '0';
  return 0;
}

}  // namespace

TWPHTMLWriter::TWPHTMLWriter(TWPRTFDataCollection* document) : TWPCustomTextWriter(document) {}

bool TWPHTMLWriter::UseForFormat(std::string_view name) {
  return SameTextIgnoreCase(name, "HTML") || SameTextIgnoreCase(name, "HTM");
}

// Resets everything a former run left behind. The two caches must go as well, because the CSS and
// inline tags in them depend on the options and on the document's attribute tables. The footnote
// scan has to happen here, since the style sheet is written before any paragraph is visited.
void TWPHTMLWriter::Prepare() {
  SetLineBreakAfterParagraph(true);
  m_lists.clear();
  m_inline.clear();
  m_attrIndex = 0;
  m_openObjects.clear();
  m_openObjectTags.clear();
  m_parClose.clear();
  m_tableBorders.clear();
  m_cellSuppressed.clear();
  m_lastChar = 0;
  m_atParStart = true;
  m_heldHigh.clear();
  m_inlineCache.clear();
  m_cssCache.clear();
  m_pictureCount = 0;
  m_footnoteCount = 0;
  m_pictureFiles.clear();
  m_hasFootnotes = false;
  if (TWPRTFDataBlock* body = Document().Body()) {
    // The outer loop stops after the first paragraph holding a footnote; only the yes or no
    // matters.
    for (TParagraph* p = body->FirstPar(); p != nullptr && !m_hasFootnotes; p = p->NextInDocument()) {
      for (const auto& object : p->ObjectList()) m_hasFootnotes = m_hasFootnotes || (object && object->ObjType() == wpobjFootnote);
    }
  }
  // UTF-8 unless another code page was asked for; then only ASCII is written, the rest as references.
  const int codePage = CodePage();
  m_asciiOnly = codePage > 0 && codePage != kCodePageUTF8 && codePage != kCodePageDefault;
  m_charset = m_asciiOnly ? "windows-" + std::to_string(codePage) : "utf-8";
  // Outside 874 to 1258 no "windows-" name is used: 1252 gives "windows-1252", 437 gives
  // "us-ascii". Either label fits the output, because non-ASCII characters are written as numeric
  // references in this mode.
  if (m_asciiOnly && (codePage < 874 || codePage > 1258)) m_charset = "us-ascii";
}

// Escapes UTF-8 text for element content or, with attribute set, for a double-quoted value. Only
// there do quotes, tabs and line ends need references: an attribute parser would end the value at
// the quote and may normalize the blanks. Stops at the first failed write and returns false.
bool TWPHTMLWriter::Text(std::string_view utf8, bool attribute) {
  bool ok = true;
  size_t i = 0;
  while (i < utf8.size() && ok) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '<': ok = WriteString("&lt;"); break;
      case '>': ok = WriteString("&gt;"); break;
      case '&': ok = WriteString("&amp;"); break;
      case '"': ok = attribute ? WriteString("&quot;") : WriteByte(c); break;
      case '\r':
      case '\n':
      case '\t': ok = attribute ? WriteString("&#" + std::to_string(c) + ";") : WriteByte(c); break;
      default:
        if (c < 32) break;  // control bytes are no text
        if (c >= 0x80 && m_asciiOnly) {
          // One UTF-8 sequence as a hexadecimal reference.
          const std::u16string wide = WidenUtf8(utf8.substr(i, std::min<size_t>(4, utf8.size() - i)));
          char32_t cp = wide.empty() ? 0xFFFD : wide[0];
          // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
          // 0x200 = 0x1F600, written as "&#x1F600;". Two references to the halves would not be
          // valid characters in HTML.
          if (wide.size() >= 2 && cp >= 0xD800 && cp < 0xDC00) cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[1] - 0xDC00);
          char buffer[16];
          std::snprintf(buffer, sizeof(buffer), "&#x%X;", static_cast<unsigned>(cp));
          ok = WriteString(buffer);
          // The lead byte tells how far to move on; a stray continuation byte counts as 1, so the
          // loop always advances. The minimum keeps a sequence cut off at the end from running
          // past the text, and the continue skips the common ++i.
          size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
          i += std::min(length, utf8.size() - i);
          continue;
        }
        ok = WriteByte(c);
        break;
    }
    ++i;
  }
  return ok;
}

// Writes one attribute with its leading space. The name goes out as it is, the value is escaped,
// so callers pass plain text and must not escape it themselves.
bool TWPHTMLWriter::Attr(std::string_view name, std::string_view utf8Value) {
  return WriteString(" ") && WriteString(name) && WriteString("=\"") && Text(utf8Value, true) && WriteString("\"");
}

// Writes everything up to the start of the body. Without Skeleton() only the html start tag comes
// out. In the chained writes the earlier result stands last, so later parts are still attempted
// after a failure, yet the failure is kept in the return value.
bool TWPHTMLWriter::WriteHeader() {
  bool ok = true;
  if (Skeleton()) ok = WriteString("<!DOCTYPE html>") && WriteString(kNewLine);
  ok = WriteString("<html>") && WriteString(kNewLine) && ok;
  if (!Skeleton()) return ok;
  ok = WriteString("<head>") && WriteString(kNewLine) && ok;
  ok = WriteString("<meta charset=\"") && WriteString(m_charset) && WriteString("\"/>") && WriteString(kNewLine) && ok;
  if (!Options().NoPageInfo) {
    // Page size and margins, for a reader that lays out pages (browsers leave the element alone).
    const TTextHeader& page = Document().Header();
    const std::string setup = "width:" + HTMLLength(page.PageWidth()) + ";height:" + HTMLLength(page.PageHeight()) +
                              ";margin-left:" + HTMLLength(page.LeftMargin()) + ";margin-right:" +
                              HTMLLength(page.RightMargin()) + ";margin-top:" + HTMLLength(page.TopMargin()) +
                              ";margin-bottom:" + HTMLLength(page.BottomMargin()) + ";page-rotate:" +
                              (page.Landscape() ? "yes" : "no") + ";";
    ok = WriteString("<meta name=\"zant-page\"") && Attr("content", setup) && WriteString("/>") && WriteString(kNewLine) && ok;
  }
  // Subject stands in when there is no title; with both empty the title element is left out.
  std::string title = Document().RTFVariables().GetVariable("Title");
  if (title.empty()) title = Document().RTFVariables().GetVariable("Subject");
  if (!title.empty()) ok = WriteString("<title>") && Text(title, false) && WriteString("</title>") && WriteString(kNewLine) && ok;
  if (!Bit(kHTMLNoStyleSheet) && !Options().NoStyles) ok = WriteStyleSheet() && ok;
  ok = WriteString("</head>") && WriteString(kNewLine) && ok;
  ok = WriteString("<body>") && WriteString(kNewLine) && ok;
  if (Bit(kHTMLBaseFont)) {
    ok = WriteString("<basefont") && Attr("face", Document().DefaultFont().Name()) && WriteString(">") && ok;
  }
  return ok;
}

// Writes the body's default font, then one rule for each named style. The class names must come
// out the same as those TagOf gives to paragraphs, which is why both use ClassNameOf; changing one
// side alone would leave paragraphs without their style.
bool TWPHTMLWriter::WriteStyleSheet() {
  TWPRTFStyleCollection& styles = Props().ParStyles();
  bool ok = WriteString("<style>") && WriteString(kNewLine);
  // The document's default font, which text without a font of its own is shown in.
  const TWPFont& font = Document().DefaultFont();
  // Dividing the font size by 5 brings it to the unit HTMLLength is given elsewhere: 1200 becomes
  // 240. MakeInline converts character sizes the same way.
  ok = WriteString("body {font-family:'") && Text(font.Name(), false) && WriteString("';font-size:") &&
       WriteString(HTMLLength(font.Size() / 5)) && WriteString(";}") && WriteString(kNewLine) && ok;
  if (m_hasFootnotes) {
    ok = WriteString("footnote::after {content:attr(data-n);vertical-align:super;font-size:smaller;}") &&
         WriteString(kNewLine) && ok;
  }
  for (int i = 0; i < styles.Count(); ++i) {
    TWPRTFStyleElement* element = styles.Items(i);
    const std::string& name = element->Name();
    if (name.empty()) continue;
    std::string selector;
    // A name such as "p.Note" is a selector already and is kept; "My Note" has no usable element
    // part and becomes ".My_Note".
    if (name.find_first_of(".#") != std::string::npos && IsTagNameText(name.substr(0, name.find_first_of(".#")))) {
      selector = name;
    } else {
      selector = "." + ClassNameOf(name);
    }
    std::string css = HTMLStyleCSS(element->TextStyle(), Props(), true, true);
    // The real name, for a reader that keeps style names (browsers ignore custom properties).
    std::string quoted;
    // The name ends up inside a single-quoted CSS string within a style element, so characters
    // that could end the string, start an escape or form a tag are replaced by "_".
    for (char c : name) quoted += (c == '\'' || c == '\\' || c == '<' || c == '>') ? '_' : c;
    css += "--zant-name:'" + quoted + "';";
    ok = Text(selector, false) && WriteString(" {") && Text(css, false) && WriteString("}") && WriteString(kNewLine) && ok;
  }
  return WriteString("</style>") && WriteString(kNewLine) && ok;
}

// Closes from the inside out: inline elements, then lists, then the page elements.
bool TWPHTMLWriter::WriteFooter() {
  bool ok = CloseCharFormatting();
  ok = CloseLists(0) && ok;
  if (Bit(kHTMLBaseFont)) ok = WriteString("</basefont>") && ok;
  if (Skeleton()) ok = WriteString("</body>") && WriteString(kNewLine) && ok;
  return WriteString("</html>") && WriteString(kNewLine) && ok;
}

// Returns whether the block is to be written at all. Headers pass only before the body; after it,
// the remaining kinds pass, except for the three ruled out here.
bool TWPHTMLWriter::BeginBlock(TWPRTFDataBlock& block) {
  // Headers and footers only when asked for: a page has no place for them in HTML.
  if (!Options().WriteHeaderFooter) return false;
  if (block.Kind() == wpIsOwnerSelected || block.Kind() == wpIsLoadedBody || block.Kind() == wpIsFootnote) return false;
  return AfterBody() ? block.Kind() != wpIsHeader : block.Kind() == wpIsHeader;
}

bool TWPHTMLWriter::EndBlock(TWPRTFDataBlock&) { return CloseCharFormatting() && CloseLists(0); }

// ---- Paragraphs ----

std::string TWPHTMLWriter::TagOf(const TParagraph& par, std::string& className) const {
  className.clear();
  std::string tag;
  if (par.StyleID() != 0) {
    if (const TWPTextStyle* style = Props().ParStyles().StyleById(par.StyleID())) {
      const std::string& name = style->StyleText();
      const size_t dot = name.find('.');
      if (dot != std::string::npos && IsTagNameText(name.substr(0, dot))) {
        tag = name.substr(0, dot);
        className = name.substr(dot + 1);
      } else if (!name.empty()) {
        className = ClassNameOf(name);
        if (const int level = HeadingLevel(name)) tag = "h" + std::to_string(level);
      }
    }
  }
  if (tag.empty()) {
    switch (par.ParagraphType()) {
      case wpPtP: tag = "p"; break;
      case wpPtCode: tag = "code"; break;
      default: tag = "div"; break;
    }
  }
  return tag;
}

// Tells whether HTML's collapsing of white space would change the text: a blank at either end, a
// tab, or two blanks in a row. Callers answer with white-space:pre-wrap.
bool TWPHTMLWriter::PreserveBlanks(const TParagraph& par) const {
  const std::u16string_view text = par.Text();
  if (text.empty()) return false;
  if (text.front() == u' ' || text.back() == u' ') return true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\t' || (text[i] == u' ' && i + 1 < text.size() && text[i + 1] == u' ')) return true;
  }
  return false;
}

// Writes the last attributes and then the ">" that ends the start tag, so other attributes must be
// written before this call. The css is taken by value because the page break is appended to it.
bool TWPHTMLWriter::WriteStyleAttrs(const TParagraph& par, std::string css) {
  bool ok = true;
  if (par.Has(psNewPage)) css += "page-break-before:always;";
  if (!css.empty()) ok = Attr("style", css) && ok;
  const std::string name = par.GetStringAttr(WPAT_PAR_NAME);
  if (!name.empty()) ok = Attr("name", name) && ok;
  return WriteString(">") && ok;
}

// Writes the start tag and pushes the matching end tag for CloseParagraph. Lists are settled
// first: a numbered paragraph opens or continues a list, any other one ends all open lists, and
// only then may the element itself begin.
bool TWPHTMLWriter::OpenParagraph(TParagraph& par, TWPParagraphType, int) {
  m_lastChar = 0;
  m_atParStart = true;
  m_preserve = false;
  if (par.IsCell()) {
    // The cell element is open; its own text follows directly.
    m_preserve = PreserveBlanks(par);
    // An empty entry keeps the stack balanced: CloseParagraph pops it and writes nothing, since
    // WriteCell ends the td.
    m_parClose.emplace_back();
    return ReopenObjects();
  }
  bool ok = true;
  std::string className;
  const std::string tag = TagOf(par, className);
  int level = 0;
  bool hidden = false;
  const bool numbered = Props().NumberStyles().ParagraphNumberStyle(par, level, hidden) != nullptr && !hidden &&
                        !Options().NoNumStyles;
  std::string open;
  if (numbered) {
    ok = OpenListItem(par);
    open = "li";
    // The heading or other element inside the item keeps the paragraph's own tag.
    m_parClose.emplace_back("</li>");
  } else {
    ok = CloseLists(0);
    open = tag;
    m_parClose.emplace_back("</" + tag + ">");
  }
  m_preserve = PreserveBlanks(par);
  // A paragraph directly inside a cell asks for CSS without character formatting, as the td was
  // written with the cell's own.
  std::string css = ParagraphCSS(par, !par.ParentPar() || !par.ParentPar()->IsCell());
  if (m_preserve) css += "white-space:pre-wrap;";
  ok = WriteString("<") && WriteString(open) && ok;
  // An li replaces the paragraph's own element, so its tag, such as "h2", is kept in data-tag.
  // "div" is the default and is not recorded.
  if (numbered && tag != "div") ok = Attr("data-tag", tag) && ok;
  if (!className.empty()) ok = Attr("class", className) && ok;
  ok = WriteStyleAttrs(par, css) && ok;
  const bool empty = par.CharCount() == 0 && !par.HasChildren();
  // Browsers give an element without content no line height, so an empty paragraph would vanish
  // without the blank.
  if (empty && !Bit(kHTMLNoEmptyParNbsp)) ok = WriteString("&nbsp;") && ok;
  return ReopenObjects() && ok;
}

// Ends inline elements and objects before the paragraph's own end tag, which keeps the nesting
// valid. m_attrIndex is remembered, so that WriteCharRun can reopen the formatting inside the next
// paragraph.
bool TWPHTMLWriter::CloseParagraph(TParagraph&, TWPParagraphType, bool) {
  bool ok = CloseCharFormatting();
  ok = CloseObjectsAtParagraphEnd() && ok;
  // The next paragraph's text may go on in the same formatting without a new attribute.
  m_reopenInline = m_attrIndex != 0;
  if (!m_heldHigh.empty()) {
    ok = WriteString("&#xFFFD;") && ok;
    m_heldHigh.clear();
  }
  if (m_parClose.empty()) return ok;
  const std::string close = m_parClose.back();
  m_parClose.pop_back();
  if (close.empty()) return ok;
  return WriteString(close) && WriteString(kNewLine) && ok;
}

// ---- Lists ----

bool TWPHTMLWriter::CloseLists(size_t keep) {
  bool ok = true;
  while (m_lists.size() > keep) {
    ok = WriteString(m_lists.back().Close) && WriteString(kNewLine) && ok;
    m_lists.pop_back();
  }
  return ok;
}

// Makes the innermost open list fit the paragraph's level and kind; the li itself is left to
// OpenParagraph. Levels in m_lists strictly increase, because a list is pushed only when the one
// left on top is shallower.
bool TWPHTMLWriter::OpenListItem(TParagraph& par) {
  int outline = 0;
  bool hidden = false;
  TWPRTFNumberingStyle* style = Props().NumberStyles().ParagraphNumberStyle(par, outline, hidden);
  const int level = std::clamp(std::max(outline, par.GetAttr(WPAT_NumberLevel, 0)), 0, 9);
  int mode = style != nullptr ? style->TextStyle().GetAttr(WPAT_NumberMode, 24) : 24;
  int own = 0;
  // A number mode set on the paragraph overrides the one from its style.
  if (par.HasAttr(WPAT_NumberMode, own)) mode = own;
  const bool bullet = mode == 19 || mode == 24 || mode == 15 || mode == 16 || mode == 0 || IsTextOrBulletMode(mode);
  const std::string close = bullet ? "</ul>" : "</ol>";
  // Deeper lists end; a list of another kind at the same level ends too.
  size_t keep = m_lists.size();
  while (keep > 0 && m_lists[keep - 1].Level > level) --keep;
  if (keep > 0 && m_lists[keep - 1].Level == level && m_lists[keep - 1].Close != close) --keep;
  bool ok = CloseLists(keep);
  if (!m_lists.empty() && m_lists.back().Level == level) return ok;
  // The marker stands where the paragraph's first line starts, as the number does in the document.
  static constexpr std::string_view kPlace = "list-style-position:inside;margin:0;padding:0;";
  std::string open;
  if (bullet) {
    const bool shown = mode != 0 && (style == nullptr || !style->TextB().empty());
    const char* kind = !shown ? "none" : mode == 19 ? "circle" : mode == 15 ? "square" : "disc";
    open = std::string("<ul style=\"list-style-type:") + kind + ";" + std::string(kPlace) + "\">";
  } else {
    const char* type = mode == 2 ? "I" : mode == 3 ? "i" : mode == 4 ? "A" : mode == 5 ? "a" : "1";
    open = std::string("<ol type=\"") + type + "\"";
    const int start = style != nullptr ? style->TextStyle().GetAttr(WPAT_Number_STARTAT, 0) : 0;
    // Counting from 1 is the HTML default and 0 stands for no value here, so only a start above 1
    // is written.
    if (start > 1) open += " start=\"" + std::to_string(start) + "\"";
    open += " style=\"" + std::string(kPlace) + "\">";
  }
  m_lists.push_back({level, close});
  return WriteString(open) && WriteString(kNewLine) && ok;
}

// ---- Tables ----

bool TWPHTMLWriter::WriteTable(TParagraph& par, int, bool open) {
  bool ok = CloseCharFormatting();
  if (!open) {
    if (!m_tableBorders.empty()) m_tableBorders.pop_back();
    return WriteString("</table>") && WriteString(kNewLine) && ok;
  }
  ok = CloseLists(0) && ok;
  // Uniform borders: every cell framed on all sides, or none framed at all.
  bool all = true, none = true;
  for (TParagraph* row = par.ChildPar(); row != nullptr; row = row->NextPar()) {
    for (TParagraph* cell = row->ChildPar(); cell != nullptr; cell = cell->NextPar()) {
      int flags = 0;
      cell->GetAttrFromStyle(WPAT_BorderFlags, flags);
      // Each of the four low bits must be set for a full frame. A cell without the attribute keeps
      // flags at 0 and so counts as unframed.
      all = all && (flags & 15) == 15;
      none = none && (flags & 15) == 0;
    }
  }
  // With no cells at all both all and none stay true; testing none as well gives such a table
  // border 0.
  m_tableBorders.push_back(all && !none);
  ok = WriteString("<table") && ok;
  ok = Attr("border", all && !none ? "1" : "0") && Attr("cellspacing", "0") && ok;
  std::string css = HTMLStyleCSS(par, Props(), false, false);
  int value = 0;
  if (par.HasAttr(WPAT_BoxWidth, value) && value > 0) {
    css += "width:" + HTMLLength(value) + ";";
  } else if (par.HasAttr(WPAT_BoxWidth_PC, value) && value > 0) {
    // The percentage is stored in hundredths: 5000 gives "50%". An absolute width, when present
    // and positive, takes precedence.
    css += "width:" + std::to_string(value / 100) + "%;";
  }
  css += "border-collapse:collapse;";
  return WriteStyleAttrs(par, css) && WriteString(kNewLine) && ok;
}

bool TWPHTMLWriter::WriteRow(TParagraph& par, int, int, bool open) {
  if (!open) return WriteString("</tr>") && WriteString(kNewLine);
  bool ok = WriteString("<tr");
  int value = 0;
  // 1 is middle, 2 is bottom, any other value is top; a row without the attribute gets no valign.
  if (par.HasAttr(WPAT_VertAlignment, value)) ok = Attr("valign", value == 1 ? "middle" : value == 2 ? "bottom" : "top") && ok;
  return WriteStyleAttrs(par, HTMLStyleCSS(par, Props(), false, false)) && ok;
}

// Writes a td, or nothing for a cell that a neighbour's span covers. A column-merged cell counts
// as covered only while it is empty; a row-merged one does so in any case.
bool TWPHTMLWriter::WriteCell(TParagraph& par, int, bool open) {
  const bool merged = (par.Has(psColMerged) && par.CharCount() == 0 && !par.HasChildren()) || par.Has(psRowMerged);
  if (!open) {
    // The decision is taken from the stack and not worked out again, so each EndSuppress matches
    // its BeginSuppress. A stack is needed because a cell may hold another table.
    const bool suppressed = !m_cellSuppressed.empty() && m_cellSuppressed.back();
    if (!m_cellSuppressed.empty()) m_cellSuppressed.pop_back();
    if (suppressed) {
      EndSuppress();
      return true;
    }
    bool ok = CloseCharFormatting();
    ok = CloseLists(0) && ok;
    return WriteString(par.Has(psHeaderRow) && false ? "</th>" : "</td>") && WriteString(kNewLine) && ok;
  }
  m_cellSuppressed.push_back(merged);
  if (merged) {
    BeginSuppress();
    return true;
  }
  bool ok = WriteString("<td");
  std::string className;
  TagOf(par, className);
  if (!className.empty()) ok = Attr("class", className) && ok;
  const int colSpan = std::max(par.ColSpan(), 0);
  const int rowSpan = std::max(par.RowSpan(), 0);
  // ColSpan and RowSpan count the additional cells, HTML counts all of them: a ColSpan of 1 is
  // written as colspan="2", and 0 needs no attribute.
  if (colSpan > 0) ok = Attr("colspan", std::to_string(colSpan + 1)) && ok;
  if (rowSpan > 0) ok = Attr("rowspan", std::to_string(rowSpan + 1)) && ok;
  int value = 0;
  if (par.HasAttr(WPAT_VertAlignment, value)) ok = Attr("valign", value == 1 ? "middle" : value == 2 ? "bottom" : "top") && ok;
  std::string css = HTMLStyleCSS(par, Props(), true, false);
  if (PreserveBlanks(par)) css += "white-space:pre-wrap;";
  if (par.HasAttr(WPAT_COLWIDTH, value) && value > 0) {
    css += "width:" + HTMLLength(value) + ";";
  } else if (par.HasAttr(WPAT_COLWIDTH_PC, value) && value > 0) {
    css += "width:" + std::to_string(value / 100) + "%;";
  }
  return WriteStyleAttrs(par, css) && ok;
}

// ---- Characters ----

const std::vector<TWPHTMLWriter::TInline>& TWPHTMLWriter::InlineFor(uint32_t index) {
  auto found = m_inlineCache.find(index);
  if (found == m_inlineCache.end()) found = m_inlineCache.emplace(index, MakeInline(index)).first;
  return found->second;
}

// Caches by the raw bytes of the attribute slots plus a letter for withChar, as the same
// attributes give different CSS with and without character formatting. The result should be copied
// before the next call, which may clear the cache once it holds more than 4096 entries.
const std::string& TWPHTMLWriter::ParagraphCSS(const TParagraph& par, bool withChar) {
  std::string key(reinterpret_cast<const char*>(par.AttrSlots().data()), par.AttrSlots().size() * sizeof(uint32_t));
  key += withChar ? 'c' : 'p';
  auto found = m_cssCache.find(key);
  if (found == m_cssCache.end()) {
    if (m_cssCache.size() > 4096) m_cssCache.clear();
    found = m_cssCache.emplace(std::move(key), HTMLStyleCSS(par, Props(), withChar, false)).first;
  }
  return found->second;
}

// Lists the inline elements for a character attribute, outermost first; index 0 means none. The
// fixed order lets neighbouring runs share leading elements. Each Key includes the element's
// attributes, so two different fonts never count as the same element.
std::vector<TWPHTMLWriter::TInline> TWPHTMLWriter::MakeInline(uint32_t index) {
  std::vector<TInline> out;
  if (index == 0) return out;
  const CharAttrRecord& record = Props().AttrCache().GetCharAttr(index);
  const int mask = record.Has(WPAT_CharStyleMask) ? record.Value(WPAT_CharStyleMask) : 0;
  // A style bit counts only when the mask covers it as well; a bit that is on but not masked is
  // ignored.
  const int on = (record.Has(WPAT_CharStyleON) ? record.Value(WPAT_CharStyleON) : 0) & mask;
  static constexpr std::pair<TOneWrtStyle, const char*> kTags[] = {
      {afsUnderline, "u"}, {afsStrikeOut, "s"}, {afsItalic, "i"}, {afsBold, "b"}, {afsSuper, "sup"}, {afsSub, "sub"}};
  for (const auto& [bit, name] : kTags) {
    if (on & StyleBit(bit)) out.push_back({std::string("</") + name + ">", name, std::string("<") + name + ">"});
  }
  const bool cssFonts = Bit(kHTMLCharCSS);
  if (!cssFonts && !Options().IgnoreFonts) {
    std::string open;
    if (record.Has(WPAT_CharFont)) open += " face=\"" + Props().FontName(record.Value(WPAT_CharFont)) + "\"";
    if (record.Has(WPAT_CharFontSize) && !Options().IgnoreFontSize) {
      const int hundredths = record.Value(WPAT_CharFontSize);
      // The record holds hundredths: 1200 gives 12 for the coarse size number and 240 for the
      // exact length.
      const int size = HTMLFontSize(hundredths / 100);
      if (size > 0) open += " size=\"" + std::to_string(size) + "\"";
      // The exact size too: the size numbers are coarse.
      open += " style=\"font-size:" + HTMLLength(hundredths / 5) + "\"";
    }
    if (record.Has(WPAT_CharColor)) open += " color=\"" + HTMLColorText(Props().ColorAt(record.Value(WPAT_CharColor))) + "\"";
    if (!open.empty()) out.push_back({"</font>", "font" + open, "<font" + open + ">"});
  }
  // The last argument puts the font into the span when the font element above was skipped in
  // favour of CSS. The other character properties use the span in both modes.
  const std::string css = HTMLCharCSS(record, Props(), cssFonts && !Options().IgnoreFonts);
  if (!css.empty()) out.push_back({"</span>", "span" + css, "<span style=\"" + css + "\">"});
  return out;
}

bool TWPHTMLWriter::CloseInline(size_t keep) {
  bool ok = true;
  while (m_inline.size() > keep) {
    ok = WriteString(m_inline.back().Close) && ok;
    m_inline.pop_back();
  }
  return ok;
}

// Moves from the open inline elements to the wanted ones with the fewest tags. Going from u, i, b
// to u, i closes only b; going from u, b to u, i, b keeps u, closes b and then opens i and b,
// because elements can only be closed from the inside.
bool TWPHTMLWriter::SetCharAttr(uint32_t index) {
  m_attrIndex = index;
  m_reopenInline = false;
  const std::vector<TInline>& wanted = InlineFor(index);
  size_t common = 0;
  while (common < wanted.size() && common < m_inline.size() && wanted[common].Key == m_inline[common].Key) ++common;
  bool ok = CloseInline(common);
  for (size_t i = common; i < wanted.size(); ++i) {
    ok = WriteString(wanted[i].Open) && ok;
    m_inline.push_back(wanted[i]);
  }
  return ok;
}

// The formatting opens again with the next text, so that no empty inline elements are written.
bool TWPHTMLWriter::RestoreCharFormatting() {
  m_reopenInline = true;
  return true;
}

bool TWPHTMLWriter::WriteOptionalHyphen() { return WriteString("&shy;"); }

bool TWPHTMLWriter::WriteChar(char16_t ch) { return WriteCharRun(&ch, 1); }

// Writes UTF-16 text straight into the output buffer, escaped and encoded as UTF-8 or as
// references. Pending formatting is opened first, so a paragraph without text gets no inline
// elements.
bool TWPHTMLWriter::WriteCharRun(const char16_t* chars, int count) {
  if (m_reopenInline && !SetCharAttr(m_attrIndex)) return false;
  constexpr int kChunk = 256;
  constexpr int kWorst = 12;  // "&#x10FFFF;" or "<br/>\r\n"
  for (int start = 0; start < count; start += kChunk) {
    const int end = std::min(count, start + kChunk);
    // Room is asked for the worst case of a chunk, 256 * 12 = 3072 bytes, so the loop needs no
    // checks of its own. A new escape longer than 12 bytes would need a larger kWorst. CommitRoom
    // then reports how much was really used.
    uint8_t* out = Room(kChunk * kWorst);
    if (out == nullptr) return false;
    uint8_t* p = out;
    for (int i = start; i < end; ++i) {
      const char16_t c = chars[i];
      if (c < 0x80) {
        switch (c) {
          case '<': std::memcpy(p, "&lt;", 4); p += 4; break;
          case '>': std::memcpy(p, "&gt;", 4); p += 4; break;
          case '&': std::memcpy(p, "&amp;", 5); p += 5; break;
          case 10: std::memcpy(p, "<br/>", 5); p += 5; break;
          case 9: std::memcpy(p, "&#9;", 4); p += 4; break;
          case ' ':
            // Outside pre-wrap a browser drops a blank at the paragraph start and merges repeated
            // ones. "a", two blanks and "b" therefore come out as "a &nbsp;b": the first stays
            // breakable, the next is held.
            if (!m_preserve && (m_lastChar == ' ' || m_atParStart)) {
              std::memcpy(p, "&nbsp;", 6);
              p += 6;
            } else {
              *p++ = ' ';
            }
            break;
          default:
            // Other control characters are dropped, as they are not allowed in HTML text.
            if (c >= 32) *p++ = static_cast<uint8_t>(c);
            break;
        }
      } else if (c == 0xA0) {
        std::memcpy(p, "&nbsp;", 6);
        p += 6;
      } else {
        char32_t cp = c;
        if (c >= 0xD800 && c < 0xDC00) {
          if (i + 1 < end && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000) {
            // The pair uses up two units, hence the ++i inside the expression. Half a pair is no
            // character and is written as U+FFFD.
            cp = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
          } else {
            cp = 0xFFFD;
          }
        } else if (c >= 0xDC00 && c < 0xE000) {
          cp = 0xFFFD;
        }
        if (m_asciiOnly) {
          // The longest reference has ten characters, and snprintf adds a zero byte, which still
          // fits into kWorst. The next character overwrites that byte, because p moves only by the
          // returned length.
          p += std::snprintf(reinterpret_cast<char*>(p), kWorst, "&#x%X;", static_cast<unsigned>(cp));
        } else if (cp < 0x800) {
          *p++ = static_cast<uint8_t>(0xC0 | (cp >> 6));
          *p++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
          *p++ = static_cast<uint8_t>(0xE0 | (cp >> 12));
          *p++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
          *p++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        } else {
          *p++ = static_cast<uint8_t>(0xF0 | (cp >> 18));
          *p++ = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
          *p++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
          *p++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        }
      }
      // Both fields outlive the call, so a blank at the start of the next run is still judged by
      // the character before it; OpenParagraph resets them.
      m_lastChar = chars[i];
      m_atParStart = false;
    }
    CommitRoom(p);
  }
  return true;
}

}  // namespace zant
