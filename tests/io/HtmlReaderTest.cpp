// The HTML reader: text and white space, blocks, repair of broken markup, tables, lists, objects, style
// sheets, encodings, clipboard fragments, bulletin-board codes and the caps on hostile input.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "HtmlTestSupport.h"
#include "IoTestSupport.h"
#include "WPIOHTMLReader.h"
#include "WPNumberStyles.h"
#include "WPOBJ_Image.h"
#include "WPRTFSection.h"
#include "WPStyleSheet.h"
#include "WPUtf8.h"

namespace zant {
namespace {

using testing_io::BodyTexts;

// Feeds small pieces of HTML to the reader and checks the document model that comes out. The
// simple tests go through the helper below, which loads markup into a fresh document and returns
// the body texts for comparison with a list. Tests that look at attributes keep the document, find
// a paragraph by its text and then follow its attribute index or style id into the shared property
// tables. Tests that look at objects make the reader themselves and hand it over in the load
// parameters, because the list of created objects is read from it after loading.
std::vector<std::u16string> Read(std::string_view html, const std::string& format = "HTML") {
  TWPRTFDataCollection document;
  testing_io::Load(document, html, format);
  return BodyTexts(document);
}

// The walk goes by NextInDocument, which enters tables and cells, so nested paragraphs are in the
// list and not only the top level.
std::vector<TParagraph*> Paragraphs(TWPRTFDataCollection& document) {
  std::vector<TParagraph*> out;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) out.push_back(p);
  return out;
}

// The first paragraph (in document order) whose text is `text`.
TParagraph* Find(TWPRTFDataCollection& document, std::u16string_view text) {
  // The whole text has to match, not a part of it, so a paragraph that also holds an object mark
  // is not found by its visible words alone.
  for (TParagraph* p : Paragraphs(document)) {
    if (p->Text() == text) return p;
  }
  return nullptr;
}

// A character's attribute word carries more than the cache index, so it is masked before the
// lookup. Without the mask, other bits would point at a wrong record.
const CharAttrRecord& AttrAt(TWPRTFDataCollection& document, TParagraph* p, int pos) {
  return document.Props()->AttrCache().GetCharAttr(p->CharAttr(pos) & kCharAttrIndexMask);
}

// A record without the style property counts as off; Has is asked first so that Value is read only
// when there is one. The mask property is not looked at here, unlike in the round-trip tests.
bool StyleOn(const CharAttrRecord& record, TOneWrtStyle bit) {
  return record.Has(WPAT_CharStyleON) && (record.Value(WPAT_CharStyleON) & StyleBit(bit)) != 0;
}

// Each case pairs markup with the texts of the resulting paragraphs in order, so it checks both
// where paragraphs begin and what they hold.
TEST(HtmlReader, TextBlocksAndWhiteSpace) {
  using V = std::vector<std::u16string>;
  struct Case {
    const char* html;
    V texts;
  };
  // Some results are easy to break. A br inside a block becomes a line feed in the same paragraph,
  // but one just before the end of the block adds nothing, so "a<br>" gives "a" and a lone br
  // gives one empty paragraph. A stray "</p>" makes an empty paragraph. "&copy" is decoded without
  // its semicolon, while "&hellip=" and "AT&T" stay as typed, and &#150; is read as the
  // Windows-1252 dash U+2013.
  const Case cases[] = {
      {"<p>a  \r\n  b</p>", {u"a b"}},
      {"<p>   lead</p>", {u"lead"}},
      {"<pre>a  b\n  c</pre>", {u"a  b", u"  c"}},
      {"<p>one<p>two", {u"one", u"two"}},
      {"<div>a<br>b</div>", {u"a\nb"}},
      {"<p>a<br></p><p><br/></p>", {u"a", u""}},
      {"<p>&amp; &lt;&gt; &euro; &#8364; &#x41; &#150; &copy 1 AT&T &notin; &hellip=</p>",
       {u"& <> \u20AC \u20AC A \u2013 \u00A9 1 AT&T \u2209 &hellip="}},
      {"<p>a < b</p>", {u"a < b"}},
      {"<html><head><title>T</title><style>p{color:red}</style><script>x<y</script></head>"
       "<body><p>body</p><!-- hidden --><textarea>value</textarea></body></html>",
       {u"body"}},
      {"<h1>Title</h1>text after<blockquote>quoted</blockquote><dl><dt>term<dd>def</dl>",
       {u"Title", u"text after", u"quoted", u"term", u"def"}},
      {"<b>bold <i>both</b> italic</i>", {u"bold both italic"}},
      {"<p>x</p></p><p>y</p>", {u"x", u"", u"y"}},
      {"<div>caf\xC3\xA9 \xF0\x9F\x98\x80</div>", {u"caf\u00E9 \U0001F600"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(Read(c.html), c.texts);
  }
  // The length is given because a string built from the bare literal would end at the zero byte: 3
  // for the tag, 3 for a, zero and b, 4 for the end tag make 10. The zero is dropped from the
  // text.
  EXPECT_EQ(Read(std::string("<p>a\0b</p>", 10)), (V{u"ab"}));
}

// All formatting sits in one paragraph, so the checks below address characters by position.
TEST(HtmlReader, InlineFormattingAndMisnesting) {
  TWPRTFDataCollection document;
  testing_io::Load(document,
                   "<p><b>B<i>BI</b>I</i><u>U</u><s>S</s><sup>2</sup><font size=5 color=red face='Arial'>F</font>"
                   "<span style='font-size:14pt;font-weight:bold'>P</span><font size=14pt>Q</font></p>",
                   "HTML");
  TParagraph* p = document.Body()->FirstPar();
  // The positions used below depend on this exact text: 0 is bold, 1 and 2 are bold italic, 3 is
  // italic, then U, S, 2, F, P and Q stand at 4 to 9. A mismatch ends the test here, before
  // positions are read that may not exist.
  ASSERT_EQ(p->Text(), u"BBIIUS2FPQ");
  EXPECT_TRUE(StyleOn(AttrAt(document, p, 0), afsBold));
  EXPECT_TRUE(StyleOn(AttrAt(document, p, 1), afsBold));
  EXPECT_TRUE(StyleOn(AttrAt(document, p, 1), afsItalic));
  EXPECT_FALSE(StyleOn(AttrAt(document, p, 3), afsBold));
  EXPECT_TRUE(StyleOn(AttrAt(document, p, 3), afsItalic));  // the italic goes on after the bold ends
  EXPECT_TRUE(StyleOn(AttrAt(document, p, 4), afsUnderline));
  EXPECT_TRUE(StyleOn(AttrAt(document, p, 5), afsStrikeOut));
  EXPECT_TRUE(StyleOn(AttrAt(document, p, 6), afsSuper));
  const CharAttrRecord& f = AttrAt(document, p, 7);
  // Sizes are held in hundredths of a point, so font size 5 becomes 18 pt, stored as 1800.
  EXPECT_EQ(f.Value(WPAT_CharFontSize), 1800);
  EXPECT_EQ(document.Props()->FontName(f.Value(WPAT_CharFont)), "Arial");
  // Red is the low byte of a colour, the reverse of the order in an HTML "#rrggbb" value.
  EXPECT_EQ(document.Props()->ColorAt(f.Value(WPAT_CharColor)), 0x0000FFu);
  EXPECT_EQ(AttrAt(document, p, 8).Value(WPAT_CharFontSize), 1400);
  EXPECT_TRUE(StyleOn(AttrAt(document, p, 8), afsBold));
  // With a unit, the size attribute is taken as a real size, so 14pt gives 1400 and is not read as
  // a step on the scale of 1 to 7.
  EXPECT_EQ(AttrAt(document, p, 9).Value(WPAT_CharFontSize), 1400);
}

// Attributes written on an element land on the paragraph, while rules of a style sheet land on a
// named style that the paragraph refers to. The checks look in the one place or the other
// accordingly.
TEST(HtmlReader, ParagraphAttributesAndStyles) {
  TWPRTFDataCollection document;
  testing_io::Load(document,
                   "<style>.note { margin-left: 1in; color: blue } p.x { text-align: right }</style>"
                   "<div align=center>a</div><div>b</div><p class=note>c</p><p class=x>d</p>"
                   "<p style='margin-top:12pt;line-height:150%;page-break-before:always'>e</p><h2>f</h2>",
                   "HTML");
  EXPECT_EQ(Find(document, u"a")->GetAttr(WPAT_Alignment, -1), 1);
  // The centring belongs to the first div and must end with it; HasAttr shows that the next one
  // has no alignment at all, not just a different value.
  EXPECT_FALSE(Find(document, u"b")->HasAttr(WPAT_Alignment));
  TParagraph* c = Find(document, u"c");
  // Zero means that the paragraph has no style, so this has to hold before the id is looked up.
  ASSERT_NE(c->StyleID(), 0);
  const TWPTextStyle* note = document.Props()->ParStyles().StyleById(c->StyleID());
  EXPECT_EQ(note->StyleText(), "note");
  // Lengths are in twips, 1440 to the inch.
  EXPECT_EQ(note->GetAttr(WPAT_IndentLeft, 0), 1440);
  EXPECT_EQ(document.Props()->ParStyles().StyleById(Find(document, u"d")->StyleID())->GetAttr(WPAT_Alignment, 0), 2);
  TParagraph* e = Find(document, u"e");
  // 12 pt at 20 twips each make 240. The line height beside it is a percentage and is stored as
  // the plain number 150.
  EXPECT_EQ(e->GetAttr(WPAT_SpaceBefore, 0), 240);
  EXPECT_EQ(e->GetAttr(WPAT_LineHeight, 0), 150);
  EXPECT_TRUE(e->Has(psNewPage));
  // The sheet has no rule for h2, so the size of 18 pt found here comes from the reader's own
  // heading style.
  const TWPTextStyle* h2 = document.Props()->ParStyles().StyleById(Find(document, u"f")->StyleID());
  ASSERT_NE(h2, nullptr);
  EXPECT_EQ(h2->GetAttr(WPAT_CharFontSize, 0), 1800);
  // HTML gives a page no margins: narrow ones; the page element of the system's own pages sets them.
  EXPECT_EQ(document.Header().LeftMargin(), 360);
  EXPECT_EQ(document.Header().BottomMargin(), 360);
  TWPRTFDataCollection paged;
  // The page element stands between two paragraphs, so it does two jobs: it sets the page of the
  // whole document and makes the paragraph after it start a new page.
  testing_io::Load(paged, "<p>a</p><page style='margin-left:1in;width:8.5in;height:11in;page-rotate:yes'><p>b</p>", "HTML");
  EXPECT_EQ(paged.Header().LeftMargin(), 1440);
  EXPECT_TRUE(paged.Header().Landscape());
  // Rotation only sets the landscape flag. The width stays as written, 8.5 x 1440 = 12240, and is
  // not swapped with the height.
  EXPECT_EQ(paged.Header().PageWidth(), 12240);
  EXPECT_TRUE(Find(paged, u"b")->Has(psNewPage));
}

// Places covered by a span are kept as cells flagged as merged, so rows keep the same number of
// children and a column can be found by its index.
TEST(HtmlReader, TablesWithSpansNestingAndRepair) {
  TWPRTFDataCollection document;
  testing_io::Load(document,
                   "<table border=1><tr><td colspan=2>a</td></tr><tr><td rowspan=2>b</td><td>c</td></tr>"
                   "<tr><td>d</td></tr></table><p>x</p>",
                   "HTML");
  // The rows come out as a and a merged cell, then b and c, then a merged cell and d.
  TParagraph* table = document.Body()->FirstPar();
  ASSERT_TRUE(table->IsTable());
  ASSERT_EQ(table->ChildCount(), 3);
  TParagraph* row1 = table->ChildAt(0);
  ASSERT_EQ(row1->ChildCount(), 2);
  EXPECT_EQ(row1->ChildAt(0)->Text(), u"a");
  // The second column of "colspan=2" exists as a cell of its own, joined to the one on its left.
  EXPECT_TRUE(row1->ChildAt(1)->Has(psColMerged));
  TParagraph* row3 = table->ChildAt(2);
  ASSERT_EQ(row3->ChildCount(), 2);
  // The source row has only one td. The cell above spans two rows, so its place is filled first
  // and d moves to index 1.
  EXPECT_TRUE(row3->ChildAt(0)->Has(psRowMerged));
  EXPECT_EQ(row3->ChildAt(1)->Text(), u"d");
  // The border is written on the table but is looked up on the cell, where the reader puts it.
  EXPECT_EQ(row1->ChildAt(0)->GetAttr(WPAT_BorderFlags, 0), 15);
  EXPECT_EQ(table->NextPar()->Text(), u"x");

  // Nested tables, a second paragraph in a cell, text misplaced in a table, a missing "</td>" and "</tr>".
  TWPRTFDataCollection nested;
  testing_io::Load(nested,
                   "<table><tr><td>outer<table><tr><td>inner</td></tr></table>after</td><td>second"
                   "<tr><td>row2</table>stray<table><tr>lost text<td>z</td></tr></table>",
                   "HTML");
  EXPECT_EQ(BodyTexts(nested), (std::vector<std::u16string>{u"outer", u"inner", u"after", u"second", u"row2",
                                                             u"stray", u"lost text", u"z"}));
  TParagraph* outer = nested.Body()->FirstPar();
  ASSERT_TRUE(outer->IsTable());
  // The first text of a cell is held by the cell itself; what follows in it hangs below as child
  // paragraphs. So the cell reads "outer" and the inner table is its first child.
  TParagraph* cell = outer->ChildAt(0)->ChildAt(0);
  EXPECT_EQ(cell->Text(), u"outer");
  ASSERT_NE(cell->ChildPar(), nullptr);
  EXPECT_TRUE(cell->ChildPar()->IsTable());
  // "second" has neither end tag, yet the next "<tr>" closes the cell and row and starts row two
  // of the same outer table.
  EXPECT_EQ(outer->ChildCount(), 2);

  // A table opened in a row outside a cell closes the first table.
  TWPRTFDataCollection twice;
  testing_io::Load(twice, "<table><tr><th>h</th></tr><table><tr><td>t</td></tr></table>", "HTML");
  int tables = 0;
  // NextPar stays on the top level, so a table nested in the first one would not be counted. Two
  // therefore means that they stand side by side.
  for (TParagraph* p = twice.Body()->FirstPar(); p != nullptr; p = p->NextPar()) tables += p->IsTable();
  EXPECT_EQ(tables, 2);
}

// The markup leaves out most "</li>" tags and puts the inner list straight after the text of b, so
// items have to be ended by what follows them.
TEST(HtmlReader, ListsNumberAndNest) {
  TWPRTFDataCollection document;
  testing_io::Load(document, "<ul><li>a<li>b<ol type=i><li>c</ol></ul><ol><li>d</li></ol>", "HTML");
  TParagraph* a = Find(document, u"a");
  TParagraph* c = Find(document, u"c");
  TParagraph* d = Find(document, u"d");
  EXPECT_EQ(a->GetAttr(WPAT_IndentLeft, 0), 360);
  // The negative first line takes back the left indent, which leaves the label hanging in front of
  // the text.
  EXPECT_EQ(a->GetAttr(WPAT_IndentFirst, 0), -360);
  EXPECT_EQ(c->GetAttr(WPAT_NumberLevel, 0), 2);
  // The indent grows by 360 for each level, so level 2 stands at 720.
  EXPECT_EQ(c->GetAttr(WPAT_IndentLeft, 0), 720);
  TWPRTFNumberStyleCollection& lists = document.Props()->NumberStyles();
  // The lookup also fills in a level and a hidden flag, which are not needed here. The result is
  // -1 for a paragraph outside a list as well as for a style without a mode.
  auto modeOf = [&lists](TParagraph* p) {
    int level = 0;
    bool hidden = false;
    TWPRTFNumberingStyle* style = lists.ParagraphNumberStyle(*p, level, hidden);
    return style != nullptr ? style->TextStyle().GetAttr(WPAT_NumberMode, -1) : -1;
  };
  EXPECT_EQ(modeOf(a), wp_bullet);
  EXPECT_EQ(modeOf(c), wp_i);
  // An ol without a type counts in digits, and the bullets of the closed ul before it must not
  // carry over.
  EXPECT_EQ(modeOf(d), wp_1);
}

TEST(HtmlReader, LinksBookmarksAndObjects) {
  TWPRTFDataCollection document;
  // The test owns the reader and passes only its address, so the reader must outlive the load; its
  // object list is read afterwards.
  TWPHTMLReader reader(&document);
  TWPLoadParams params;
  params.Reader = &reader;
  TWPMemoryStream stream(std::string_view(
      "<p><a name=top></a>see <a href='http://example.com/?a=1&amp;b=2' title=T>link</a> <hr>"
      "<textobj name=\"PAGE\"/><mergefield name=F>f</mergefield></p>"));
  ASSERT_TRUE(LoadFromStream(document, stream, params));
  std::vector<TWPTextObjType> types;
  for (TWPTextObj* obj : reader.CreatedObjects()) types.push_back(obj->ObjType());
  // Objects that enclose text come as an opening and a closing one, in document order. The anchor
  // "top" gives a pair although it encloses nothing, whereas the line and the text object stand
  // alone.
  EXPECT_EQ(types, (std::vector<TWPTextObjType>{wpobjBookmark, wpobjBookmark, wpobjHyperlink, wpobjHyperlink,
                                                 wpobjHorizontalLine, wpobjTextObject, wpobjMergeField, wpobjMergeField}));
  TWPTextObj* link = reader.CreatedObjects()[2];
  // Character references are decoded in attribute values too, so "&amp;" becomes a plain "&".
  EXPECT_EQ(link->Source(), "http://example.com/?a=1&b=2");
  EXPECT_EQ(link->Name(), "T");
  // The shared pair id is what ties the closing object to its opening one.
  EXPECT_EQ(reader.CreatedObjects()[3]->PairId(), link->PairId());
  EXPECT_EQ(link->EnclosedText(), u"link");
}

TEST(HtmlReader, PicturesFromDataBesideAndRemote) {
  // A 1x1 PNG.
  const std::string png =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  // The folder plays the part of the document's own folder. One picture goes below it and one into
  // its parent, to tell allowed paths from those that climb out.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zant-html-pictures";
  std::filesystem::create_directories(folder / "sub");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(DecodeBase64(png, bytes));
  {
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the reader looks for them.
    std::ofstream(folder / "sub" / "pic one.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::ofstream(folder.parent_path() / "outside.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Four sources in a fixed order, which the indices below rely on: inline data, a percent-encoded
  // path below the folder, a path that leaves the folder, and a remote address.
  const std::string html = "<p><img src='data:image/png;base64," + png + "' width=30>"
                           "<img src='sub/pic%20one.png'><img src='../outside.png'><img src='http://example.com/x.png'></p>";
  TWPRTFDataCollection document;
  TWPHTMLReader reader(&document);
  TWPLoadParams params;
  params.Reader = &reader;
  // Only the folder part matters for finding the pictures; page.html itself is not created.
  params.FileName = (folder / "page.html").string();
  TWPMemoryStream stream(html);
  ASSERT_TRUE(LoadFromStream(document, stream, params));
  // An image object is made for all four, including the two whose picture is not loaded, so the
  // place and the source survive.
  ASSERT_EQ(reader.CreatedObjects().size(), 4u);
  // dynamic_cast turns a null pointer into null, so one check covers both "nothing embedded" and
  // "not an image".
  auto picture = [&](size_t i) { return dynamic_cast<TWPOImage*>(reader.CreatedObjects()[i]->Embedded()); };
  ASSERT_NE(picture(0), nullptr);
  // 30 pixels at 96 to the inch are 30 x 15 = 450 twips. The file's own width of one pixel is not
  // used.
  EXPECT_EQ(reader.CreatedObjects()[0]->Width(), 450);
  EXPECT_EQ(reader.CreatedObjects()[0]->Source(), "");
  ASSERT_NE(picture(1), nullptr);
  // The source keeps its "%20" as written, although the file was found under the decoded name with
  // a blank.
  EXPECT_EQ(reader.CreatedObjects()[1]->Source(), "sub/pic%20one.png");
  EXPECT_EQ(picture(2), nullptr);  // outside the document's folder
  EXPECT_EQ(picture(3), nullptr);  // never fetched
  EXPECT_EQ(reader.CreatedObjects()[3]->Source(), "http://example.com/x.png");
  // The second picture lies beside the folder, so removing the folder does not take it along.
  std::filesystem::remove_all(folder);
  std::filesystem::remove(folder.parent_path() / "outside.png");
}

TEST(HtmlReader, LinkedStyleSheetsOnlyFromBesideTheDocument) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zant-html-sheets";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "style.css") << ".big { margin-left: 2in }";
  TWPRTFDataCollection document;
  TWPLoadParams params;
  params.FormatString = "HTML";
  params.FileName = (folder / "page.html").string();
  // Three links: a sheet in the document's folder, a remote one and an absolute path. The last two
  // must not make the load fail, nor keep the first from being applied.
  TWPMemoryStream stream(std::string_view(
      "<link rel=stylesheet href='style.css'><link rel=stylesheet href='http://example.com/x.css'>"
      "<link rel=stylesheet href='/etc/passwd'><p class=big>b</p>"));
  ASSERT_TRUE(LoadFromStream(document, stream, params));
  const TWPTextStyle* big = document.Props()->ParStyles().StyleById(document.Body()->FirstPar()->StyleID());
  ASSERT_NE(big, nullptr);
  // 2in is 2 x 1440 = 2880 twips, a value that can only come from the sheet written to disk above.
  EXPECT_EQ(big->GetAttr(WPAT_IndentLeft, 0), 2880);
  std::filesystem::remove_all(folder);
}

TEST(HtmlReader, TextBoxesGoToTheirOwnBlock) {
  TWPRTFDataCollection document;
  TWPHTMLReader reader(&document);
  TWPLoadParams params;
  params.Reader = &reader;
  // The box opens inside a cell and ends while a table within it is still open. Its end has to
  // close that table and then go on in the outer cell.
  TWPMemoryStream stream(std::string_view(
      "<p>body</p><table><tr><td>cell<textbox name=box><p>in box</p><table><tr><td>x</textbox><p>after</p>"));
  ASSERT_TRUE(LoadFromStream(document, stream, params));
  EXPECT_EQ(BodyTexts(document), (std::vector<std::u16string>{u"body", u"cell", u"after"}));
  TWPRTFDataBlock* box = nullptr;
  for (int i = 0; i < document.BlockCount(); ++i) {
    // Boxes are blocks of the document besides the body and are recognised by kind and name
    // together.
    if (document.BlockAt(i)->Kind() == wpIsOwnerSelected && document.BlockAt(i)->Name() == "box") box = document.BlockAt(i);
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(testing_io::ParagraphTexts(box), (std::vector<std::u16string>{u"in box", u"x"}));

  // A text box chosen again is cleared: nothing read before may point into it any more.
  for (const char* html : {"<p>x</p><textbox name=t><p>a</p><textbox name=t></textbox><p>b</p>",
                           "<textbox name=t><mergefield name=a>x<a href=y>z<textbox name=t></textbox></mergefield></a>"}) {
    SCOPED_TRACE(html);
    // In the second sample a field and a link open inside the box, the box is then cleared, and
    // their end tags come only afterwards, when the paragraphs they began in are gone.
    TWPRTFDataCollection again;
    TWPHTMLReader second(&again);
    TWPLoadParams load;
    load.Reader = &second;
    TWPMemoryStream input{std::string_view(html)};
    ASSERT_TRUE(LoadFromStream(again, input, load));
    // An object that went away with the cleared text must also be gone from the reader's list;
    // those still listed need a paragraph.
    for (TWPTextObj* obj : second.CreatedObjects()) EXPECT_NE(obj->Paragraph(), nullptr);
  }
  EXPECT_EQ(Read("<p>x</p><textbox name=t><p>a</p><textbox name=t></textbox><p>b</p>"),
            (std::vector<std::u16string>{u"x", u"b"}));
}

TEST(HtmlReader, Encodings) {
  struct Case {
    std::string bytes;
    std::string format;
    std::u16string text;
  };
  // The cases go by the source of the encoding: a byte order mark, a meta element, an XML
  // declaration, the format string, and last the bytes themselves. Undeclared bytes that form
  // valid UTF-8 are read as such, others as Windows-1250, so a lone E8 is U+010D there but U+00E8
  // with "codepage1252". A declared UTF-8 is kept to even when it does not fit, and the bad byte
  // becomes U+FFFD.
  const Case cases[] = {
      {"\xEF\xBB\xBF<p>\xC4\x8D</p>", "HTML", u"\u010D"},
      {std::string("\xFF\xFE<\0p\0>\0\x0D\x01", 10), "HTML", u"\u010D"},
      {"<meta charset=windows-1252><p>\x80\x9A</p>", "HTML", u"\u20AC\u0161"},
      {"<meta http-equiv=Content-Type content='text/html; charset=iso-8859-2'><p>\xB9\xE8</p>", "HTML", u"\u0161\u010D"},
      {"<?xml version='1.0' encoding='windows-1251'?><html><p>\xC0</p></html>", "HTML", u"\u0410"},
      {"<p>\xC4\x8D undeclared UTF-8</p>", "HTML", u"\u010D undeclared UTF-8"},
      {"<p>\xE8\x9A</p>", "HTML", u"\u010D\u0161"},  // 8-bit and undeclared: Windows-1250
      {"<p>\xE8</p>", "HTML-codepage1252,", u"\u00E8"},
      {"<meta charset='utf-8'><p>\xE8</p>", "HTML", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + " " + c.bytes);
    TWPRTFDataCollection document;
    testing_io::Load(document, c.bytes, c.format);
    // The list has one entry, so the mark or the declaration must not leave a paragraph of its
    // own.
    EXPECT_EQ(BodyTexts(document), std::vector<std::u16string>{c.text});
  }
}

TEST(HtmlReader, ClipboardFragmentsAndOptions) {
  const std::string body = "<html><body>before<!--StartFragment--><b>frag</b>ment<!--EndFragment-->after</body></html>";
  char header[200];
  // The header holds offsets that count the header itself, so its length is needed before it is
  // written. Padding the numbers to ten digits keeps it fixed: 13 + 22 + 20 + 26 + 24 = 105.
  const int headerSize = 105;
  // The start marker is 20 characters long and the fragment begins after it; the end offset points
  // at the first character of the end marker.
  const size_t start = body.find("<!--StartFragment-->") + 20 + headerSize;
  const size_t end = body.find("<!--EndFragment-->") + headerSize;
  std::snprintf(header, sizeof header, "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n",
                headerSize, headerSize + static_cast<int>(body.size()), start, end);
  // Guards the constant above: after a change to the header text the offsets would be off without
  // notice.
  ASSERT_EQ(std::strlen(header), static_cast<size_t>(headerSize));
  // The empty format leaves the choice of reader to the contents, which here begin with the header
  // and not with a tag.
  EXPECT_EQ(Read(std::string(header) + body, ""), (std::vector<std::u16string>{u"fragment"}));
  // Without a header, the two marker comments alone limit what is read.
  EXPECT_EQ(Read(body), (std::vector<std::u16string>{u"fragment"}));

  EXPECT_EQ(Read("<b>x</b>", "HTML-ignorehtml,"), (std::vector<std::u16string>{u"<b>x</b>"}));
  EXPECT_EQ(Read("a\rb", "HTML-usecr,"), (std::vector<std::u16string>{u"a", u"b"}));
  TWPRTFDataCollection document;
  testing_io::Load(document, "[b]x[/b] [url=http://a]t[/url] [foo] [list][*]i[/list]", "HTML-usebbcodes,");
  // A code that is not known, such as [foo], stays as text. The characters 2 and 3 are the marks
  // of the opening and closing link object around t.
  EXPECT_EQ(BodyTexts(document), (std::vector<std::u16string>{u"x \x02t\x03 [foo]", u"i"}));
  TParagraph* first = document.Body()->FirstPar();
  EXPECT_TRUE(StyleOn(AttrAt(document, first, 0), afsBold));
  bool link = false;
  for (const auto& [pos, obj] : first->ObjectsInOrder()) link = link || obj->ObjType() == wpobjHyperlink;
  EXPECT_TRUE(link);
  EXPECT_NE(Find(document, u"i")->GetAttr(WPAT_NumberStyle, 0), 0);
}

TEST(HtmlReader, ReadingSwitches) {
  struct Case {
    uint16_t switches;
    const char* html;
    std::vector<std::u16string> texts;
  };
  // With the body switch, "before", "head" and "after" are dropped, but "end" behind "</html>" is
  // read again. With the html switch, what lies outside the element is dropped on both sides,
  // while "after" still counts as inside.
  const Case cases[] = {
      {kHTMLReadOnlyInBody, "before<html>head<body>in</body>after</html>end", {u"inend"}},
      {kHTMLReadOnlyInHtml, "before<html><body>in</body>after</html>end", {u"inafter"}},
      {kHTMLReadIgnoreSpans, "<span style='font-weight:bold'>x</span>", {u"x"}},
      {kHTMLReadNoStyleAttrs, "<p style='text-align:center'>x</p>", {u"x"}},
      {kHTMLReadNoStyleElements, "<style>.c{margin-left:1in}</style><p class=c>x</p>", {u"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    TWPRTFDataCollection document;
    TWPLoadParams params;
    params.FormatString = "HTML";
    params.ExtraOptions = c.switches;
    TWPMemoryStream stream(std::string_view(c.html));
    ASSERT_TRUE(LoadFromStream(document, stream, params));
    EXPECT_EQ(BodyTexts(document), c.texts);
    TParagraph* p = document.Body()->FirstPar();
    // These checks are shared by all cases: whatever formatting the markup asks for must leave no
    // alignment, no style and the attribute index 0.
    EXPECT_FALSE(p->HasAttr(WPAT_Alignment));
    EXPECT_EQ(p->StyleID(), 0);
    EXPECT_EQ(p->CharAttr(0) & kCharAttrIndexMask, 0u);
  }
}

TEST(HtmlReader, HostileInputStaysBounded) {
  std::string deep;
  // 100,000 elements are opened and none is closed. Loading must come to an end and the text at
  // the innermost point must still arrive.
  for (int i = 0; i < 20000; ++i) deep += "<div><b><table><tr><td>";
  deep += "x";
  TWPRTFDataCollection document;
  testing_io::Load(document, deep, "HTML");
  EXPECT_EQ(BodyTexts(document).back(), u"x");
  TWPRTFDataCollection wide;
  testing_io::Load(wide, "<table><tr><td colspan=999999999 rowspan=99999999>a</td></tr><tr><td>b</td></tr></table>", "HTML");
  // The span asks for almost a billion columns; the row may hold no more cells than the reader's
  // own limit.
  EXPECT_LE(wide.Body()->FirstPar()->ChildAt(0)->ChildCount(), TWPHTMLReader::kMaxColumns);
  // Past the cap on open elements, a table opened in a row outside a cell still ends the open one.
  std::string capped(5000, ' ');
  for (int i = 0; i < 1000; ++i) capped += "<div>";
  capped += "<table><tr><table><tr><td>y</td></tr></table>";
  TWPRTFDataCollection nested;
  testing_io::Load(nested, capped, "HTML");
  EXPECT_EQ(BodyTexts(nested).back(), u"y");
  // Each input breaks off inside a construct: a tag, an attribute value, a comment, a reference, a
  // sheet or a data address.
  for (std::string broken : {"<", "<a href=\"", "<!--", "<table><tr><td", "&#", "<p style='", "<style>p{", "<img src=data:"}) {
    SCOPED_TRACE(broken);
    TWPRTFDataCollection doc;
    EXPECT_NO_THROW(testing_io::Load(doc, broken, "HTML"));
    // Even input that yields no text leaves the body with one paragraph, so callers find a first
    // one.
    EXPECT_NE(doc.Body()->FirstPar(), nullptr);
  }
}

// A mail as an office program writes it: conditional comments, namespaced elements, list labels held as
// text, Windows-1250 bytes, a style sheet with selector lists and at-rules, a framed table.
TEST(HtmlReader, OfficeProgramMail) {
  const std::filesystem::path file =
      std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path().parent_path() / "data" / "html" / "office-mail.html";
  TWPRTFDataCollection document;
  // No format is given, so the file must also be recognised as HTML by its contents.
  ASSERT_TRUE(testing_io::Load(document, testing_html::FileBytes(file), ""));
  const std::vector<std::u16string> texts = BodyTexts(document);
  // Texts up to index 6 are read below, so a wrong count has to stop the test here.
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0], u"Dobr\u00FD den,");
  EXPECT_EQ(texts[1], u"");
  // The label is ordinary text in such a mail: a middle dot and no-break spaces. They must not
  // collapse as white space does.
  EXPECT_EQ(texts[2], u"\u00B7\u00A0\u00A0\u00A0 prvn\u00ED bod");
  // The literal is split after \x02 because a following "a" would be read as another digit of the
  // hex escape.
  EXPECT_EQ(texts[3], u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148 \u00FAp\u011Bl \x02"
                      u"a@b.cz\x03");
  EXPECT_EQ(texts[6], u"S pozdravem");
  TParagraph* first = document.Body()->FirstPar();
  const TWPTextStyle* normal = document.Props()->ParStyles().StyleById(first->StyleID());
  ASSERT_NE(normal, nullptr);
  // The style is named after the whole selector with its element, whereas a bare ".note" gives
  // just "note".
  EXPECT_EQ(normal->StyleText(), "p.MsoNormal");
  EXPECT_EQ(normal->GetAttr(WPAT_CharFontSize, 0), 1100);
  EXPECT_EQ(document.Props()->FontName(normal->GetAttr(WPAT_CharFont, -1)), "Calibri");
  TParagraph* table = nullptr;
  // Goes over the top level only and keeps the last table found.
  for (TParagraph* p = first; p != nullptr; p = p->NextPar()) table = p->IsTable() ? p : table;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->ChildAt(0)->ChildAt(0)->GetAttr(WPAT_BorderFlags, 0), 15);
  EXPECT_EQ(table->ChildAt(0)->ChildAt(0)->GetAttr(WPAT_COLWIDTH, 0), 1500);
}

TEST(HtmlReader, ChosenFromContents) {
  TWPMemoryStream html(std::string_view("<!DOCTYPE html><html><body>x</body></html>"));
  const TWPReaderClass* found = FindReaderClass(html, "", "");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ClassName, "TWPHTMLReader");
  // The tag alone does not decide: here it stands inside RTF, and in the next sample a single
  // "<b>" stands in plain text. Neither may be claimed by the HTML reader.
  TWPMemoryStream rtf(std::string_view("{\\rtf1 <html>}"));
  EXPECT_NE(FindReaderClass(rtf, "", "")->ClassName, "TWPHTMLReader");
  TWPMemoryStream text(std::string_view("plain <b> text"));
  EXPECT_NE(FindReaderClass(text, "", "")->ClassName, "TWPHTMLReader");
}

TEST(HtmlReader, EveryCorpusFileLoads) {
  const std::filesystem::path folder = std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-html";
  // The corpus is optional, so its absence skips the test and does not fail it.
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no corpus beside the repository";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = testing_html::FileBytes(entry.path());
    // Both ways of feeding the stream are tried, since a construct may be cut at the edge of a
    // buffer in one and not in the other.
    for (bool buffered : {false, true}) {
      TWPRTFDataCollection document;
      EXPECT_TRUE(testing_io::Load(document, bytes, "HTML", "", 0, buffered));
      EXPECT_NE(document.Body()->FirstPar(), nullptr);
    }
    ++files;
  }
  // A folder without any matching file would otherwise pass with nothing tested.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zant
