// The HTML writer: skeleton and option bits, escaping, character formatting, lists, tables, objects,
// pictures, encodings, and well-formed output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HtmlTestSupport.h"
#include "WPIOHTMLEncoding.h"

namespace zant {
namespace {

using testing_html::TDocBuilder;
using testing_html::WellFormedProblem;
using testing_html::WriteHtml;

// Builds small documents with TDocBuilder, saves them as HTML and compares the text, mostly by
// looking for fragments with Contains so that unrelated parts of the page do not matter. WriteHtml
// covers the usual case, with options given as words in the format string or as bits. The
// selection test calls SaveToStream itself to set a range, and the picture test keeps one
// TWPHTMLWriter over several saves. Many results also go through WellFormedProblem, which reads
// them back with the tag scanner.
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(HtmlWriter, SkeletonAndOptionBits) {
  TWPRTFDataCollection document;
  TDocBuilder build(document);
  build.Par();
  EXPECT_TRUE(Contains(WriteHtml(document), "<meta name=\"zant-page\" content=\"width:"));
  // The whole output is compared here, including the CRLF line ends. The empty paragraph gets
  // "&nbsp;" because browsers collapse an empty div to no height.
  EXPECT_EQ(WriteHtml(document, "HTML-nopageinfo,"),
            "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\"/>\r\n<style>\r\n"
            "body {font-family:'Arial';font-size:11pt;}\r\n</style>\r\n</head>\r\n<body>\r\n"
            "<div>&nbsp;</div>\r\n</body>\r\n</html>\r\n");
  // Both bits together leave only the html element and a div that is really empty.
  EXPECT_EQ(WriteHtml(document, "HTML", kHTMLNoSkeleton | kHTMLNoEmptyParNbsp), "<html>\r\n<div></div>\r\n</html>\r\n");
  EXPECT_EQ(WriteHtml(document, "HTML-onlybody,"), "<html>\r\n<div>&nbsp;</div>\r\n</html>\r\n");

  // In element text only "<", ">" and "&" are escaped and quotes stay; in attributes they become
  // "&quot;", as the link title further down shows.
  document.RTFVariables().SetVariable("Title", "A <b> & \"c\"");
  // The indent is in twips: 720 / 20 = 36pt. The blank in the name becomes "_" in the class
  // selector, and --zant-name keeps the real name.
  build.Props().ParStyles().FindOrAddStyle("My Style", kAllDocuments)->TextStyle().SetAttr(WPAT_IndentLeft, 720);
  const std::string full = WriteHtml(document, "HTML", kHTMLBaseFont);
  EXPECT_TRUE(Contains(full, "<title>A &lt;b&gt; &amp; \"c\"</title>"));
  EXPECT_TRUE(Contains(full, ".My_Style {margin-left:36pt;--zant-name:'My Style';}"));
  EXPECT_TRUE(Contains(full, "<basefont face=\"Arial\">"));
  EXPECT_TRUE(Contains(full, "</basefont>"));
  EXPECT_FALSE(Contains(WriteHtml(document, "HTML", kHTMLNoStyleSheet), "<style>"));
}

TEST(HtmlWriter, OptionWordsLeaveThingsOut) {
  TWPRTFDataCollection document;
  TDocBuilder build(document);
  TWPRTFStyleElement* style = build.Props().ParStyles().FindOrAddStyle("Quote", kAllDocuments);
  CharAttrRecord font;
  font.Set(WPAT_CharFont, build.Props().FindOrAddFont("Courier New"));
  // Font sizes are in hundredths of a point, so 1400 is 14pt.
  font.Set(WPAT_CharFontSize, 1400);
  TParagraph* p = build.Par(u"a", build.Attr(font));
  p->SetStyleID(style->ID());
  TWPTextObj* link = build.Object(p, wpobjHyperlink, true, false);
  link->SetSource("http://x");
  // The id ties this opening object to the closing one appended behind "b".
  link->SetPairId(TWPTextObj::NewPairId());
  build.Append(p, u"b");
  build.Object(p, wpobjHyperlink, true, true)->SetPairId(link->PairId());
  TWPTextObj* picture = build.Object(p, wpobjImage, false, false);
  picture->SetSource("pic.png");
  struct Case {
    const char* format;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {"HTML", "<img src=\"pic.png\"", "<none>"},
      {"HTML-noimages,", "<a href", "<img"},
      {"HTML-nohyperlinks,", "<img", "<a href"},
      {"HTML-ignorefonts,", "<a href", "face="},
      {"HTML-ignorefontsize,", "face=\"Courier New\"", "size="},
      {"HTML-nostyles,", "class=\"Quote\"", "<style>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string html = WriteHtml(document, c.format);
    EXPECT_TRUE(Contains(html, c.present)) << html;
    EXPECT_FALSE(Contains(html, c.absent)) << html;
    EXPECT_EQ(WellFormedProblem(html), "");
  }
}

TEST(HtmlWriter, SelectionRangeAcrossParagraphsAndCells) {
  TWPRTFDataCollection document;
  TDocBuilder build(document);
  TParagraph* first = build.Par(u"hello");
  build.Append(first, u" bold", build.Bits(StyleBit(afsBold)));
  TParagraph* table = build.Table(1, 2, {u"left", u"right"});
  TParagraph* last = build.Par(u"world");
  TWPMemoryStream stream;
  TWPSaveParams params;
  params.FormatString = "HTML";
  params.FirstPar = first;
  // Positions count from 0 over the whole paragraph: "hello" is 0 to 4 and the blank is 5, so 6
  // starts at the "b" of "bold" and leaves out the blank, although it is bold too.
  params.FromPos = 6;
  params.LastPar = last;
  // The end position is exclusive: 3 keeps "wor" of "world".
  params.ToPos = 3;
  ASSERT_TRUE(SaveToStream(document, stream, params));
  const std::string html = stream.Text();
  EXPECT_TRUE(Contains(html, "<div><b>bold</b></div>")) << html;
  // The table lies between the two ends, so its cells are written although neither end points into
  // it.
  EXPECT_TRUE(Contains(html, ">left</td>")) << html;
  EXPECT_TRUE(Contains(html, "<div>wor</div>")) << html;
  EXPECT_FALSE(Contains(html, "hello"));
  EXPECT_EQ(WellFormedProblem(html), "");
  (void)table;
}

TEST(HtmlWriter, CharacterFormatting) {
  TWPRTFDataCollection document;
  TDocBuilder build(document);
  TParagraph* p = build.Par(u"plain ");
  build.Append(p, u"bold", build.Bits(StyleBit(afsBold)));
  build.Append(p, u" ");
  build.Append(p, u"strike", build.Bits(StyleBit(afsStrikeOut)));
  build.Append(p, u"both", build.Bits(StyleBit(afsBold) | StyleBit(afsItalic)));
  CharAttrRecord nine;
  nine.Set(WPAT_CharFontSize, 900);
  // The low byte of the color is red, so 0x0000FF is written as "red" and 0x00FFFF below as
  // "yellow".
  nine.Set(WPAT_CharColor, build.Props().FindOrAddColor(0x0000FF));
  build.Append(p, u"nine", build.Attr(nine));
  CharAttrRecord back;
  back.Set(WPAT_CharBGColor, build.Props().FindOrAddColor(0x00FFFF));
  build.Append(p, u"marked", build.Attr(back));
  const std::string html = WriteHtml(document);
  // Bold with italic nests b inside i, and the s element is closed before they open, so the tags
  // never overlap.
  EXPECT_TRUE(Contains(html, "<div>plain <b>bold</b> <s>strike</s><i><b>both</b></i>")) << html;
  EXPECT_TRUE(Contains(html, "<font style=\"font-size:9pt\" color=\"red\">nine</font>")) << html;
  EXPECT_TRUE(Contains(html, "<span style=\"background-color:yellow;\">marked</span>")) << html;
  // With this bit the color and size of the same run move from the font element into a span style.
  const std::string css = WriteHtml(document, "HTML", kHTMLCharCSS);
  EXPECT_TRUE(Contains(css, "<span style=\"color:red;font-size:9pt;\">nine</span>")) << css;
  EXPECT_EQ(WellFormedProblem(html), "");
  // 0 means that no HTML size from 1 to 7 fits, in line with the font-size style written for the
  // nine-point run above.
  EXPECT_EQ(HTMLFontSize(9), 0);
  EXPECT_EQ(HTMLFontSize(12), 3);
  EXPECT_EQ(HTMLFontSize(36), 7);
}

TEST(HtmlWriter, BlanksEscapingAndCharacters) {
  TWPRTFDataCollection document;
  TDocBuilder build(document);
  // Browsers fold a run of blanks and a tab into one blank. The paragraph therefore gets
  // white-space:pre-wrap, and the tab is written as "&#9;".
  build.Par(u"a  b\tc");
  // The emoji is a surrogate pair in this UTF-16 literal and must come out as one four-byte UTF-8
  // sequence; writing each half by itself would give invalid UTF-8. The line feed becomes "<br/>".
  build.Par(u"<tag> & \u00A0 \u010D \U0001F600 x\ny");
  const std::string html = WriteHtml(document);
  EXPECT_TRUE(Contains(html, "<div style=\"white-space:pre-wrap;\">a  b&#9;c</div>")) << html;
  EXPECT_TRUE(Contains(html, "&lt;tag&gt; &amp; &nbsp; \xC4\x8D \xF0\x9F\x98\x80 x<br/>y")) << html;
  const std::string ascii = WriteHtml(document, "HTML-codepage1250,");
  EXPECT_TRUE(Contains(ascii, "<meta charset=\"windows-1250\"/>"));
  // U+010D exists in windows-1250 but is still written as a reference, so the output holds only
  // ASCII bytes.
  EXPECT_TRUE(Contains(ascii, "&#x10D; &#x1F600;"));
  // The loop variable must be unsigned: where char is signed, bytes from 0x80 up would be negative
  // and pass the comparison.
  for (unsigned char c : ascii) EXPECT_LT(c, 0x80);
  EXPECT_TRUE(IsValidUtf8(html));
}

// Both the ol and the ul carry this style text, so it is kept in one place for the expected
// output.
constexpr std::string_view kPlace = "list-style-position:inside;margin:0;padding:0;";

TEST(HtmlWriter, ListsAndTables) {
  TWPRTFDataCollection document;
  TDocBuilder build(document);
  const int roman = build.List(wp_i);
  const int bullet = build.List(wp_bullet);
  TParagraph* a = build.Par(u"one");
  a->SetAttr(WPAT_NumberStyle, roman);
  TParagraph* b = build.Par(u"sub");
  b->SetAttr(WPAT_NumberStyle, bullet);
  // The deeper level opens the bullet list inside the running roman one. "two" then has to
  // continue the same ol, so it must not be closed before "sub".
  b->SetAttr(WPAT_NumberLevel, 2);
  TParagraph* c = build.Par(u"two");
  c->SetAttr(WPAT_NumberStyle, roman);
  build.Par(u"after");
  TParagraph* table = build.Table(2, 2, {u"a", u"b", u"c", u"d"});
  // This is the first cell of the second row. Merged with the cell above, it gives "a" a rowspan
  // of 2, and its own text "c" is not written.
  table->ChildAt(1)->ChildAt(0)->Include(psRowMerged);
  const std::string html = WriteHtml(document);
  EXPECT_TRUE(Contains(html, "<ol type=\"i\" style=\"" + std::string(kPlace) + "\">\r\n<li>one</li>\r\n"
                             "<ul style=\"list-style-type:disc;" + std::string(kPlace) + "\">\r\n<li>sub</li>\r\n"
                             "</ul>\r\n<li>two</li>\r\n</ol>\r\n<div>after</div>"))
      << html;
  EXPECT_TRUE(Contains(html, "<td rowspan=\"2\">a</td>")) << html;
  EXPECT_FALSE(Contains(html, ">c</td>"));
  EXPECT_EQ(WellFormedProblem(html), "");
}

TEST(HtmlWriter, ObjectsAndPictures) {
  TWPRTFDataCollection document;
  TDocBuilder build(document);
  TParagraph* p = build.Par(u"x");
  TWPTextObj* link = build.Object(p, wpobjHyperlink, true, false);
  // A source that starts with "\l" points into the document and is written as "#mark"; the name
  // becomes the title attribute.
  link->SetSource("\\l mark");
  link->SetName("say \"hi\" & <go>");
  link->SetPairId(TWPTextObj::NewPairId());
  build.Append(p, u"to mark", build.Bits(StyleBit(afsBold)));
  TWPTextObj* end = build.Object(p, wpobjHyperlink, true, true);
  end->SetPairId(link->PairId());
  TWPTextObj* mark = build.Object(p, wpobjBookmark, true, false);
  mark->SetName("mark");
  mark->SetPairId(TWPTextObj::NewPairId());
  // A bookmark left open at the paragraph end is closed there and opened again in the next paragraph.
  TParagraph* q = build.Par(u"y");
  // The closing object has the id of the bookmark opened in the paragraph before. The first
  // paragraph therefore ends with an empty anchor, and the second wraps "y" in one of the same
  // name.
  build.Object(q, wpobjBookmark, true, true)->SetPairId(mark->PairId());
  build.Object(q, wpobjHorizontalLine, false, false);
  TWPTextObj* field = build.Object(q, wpobjTextObject, false, false);
  field->SetName("PAGE");
  TWPTextObj* picture = build.Object(q, wpobjImage, false, false);
  auto image = std::make_shared<TWPOImage>();
  TWPBitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(2, 2, 24));
  image->AssignBitmap(bitmap);
  picture->SetEmbedded(image);
  // Object sizes are in twips too: 300 / 20 = 15pt.
  picture->SetWidth(300);
  picture->SetHeight(300);
  const std::string html = WriteHtml(document);
  EXPECT_TRUE(Contains(html, "<a href=\"#mark\" title=\"say &quot;hi&quot; &amp; &lt;go&gt;\"><b>to mark</b></a>")) << html;
  EXPECT_TRUE(Contains(html, "<a name=\"mark\"></a></div>")) << html;
  // This save has no file name, so there is no place for a picture file and the image goes into
  // the page as a data URI.
  EXPECT_TRUE(Contains(html, "<div><a name=\"mark\">y</a><hr/><textobj name=\"PAGE\"/><img src=\"data:image/bmp;base64,")) << html;
  EXPECT_TRUE(Contains(html, "style=\"width:15pt;height:15pt;\"/>"));
  EXPECT_EQ(WellFormedProblem(html), "");

  // Saved to a file, the picture goes beside it with a numbered name; "-alwaysembed," keeps it inside.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zant-html-writer";
  std::filesystem::create_directories(folder);
  TWPHTMLWriter writer(&document);
  // The picture name is built from the page name without its extension: the blank becomes "_" and
  // a number follows, giving "my_page-1.bmp".
  writer.SetFileName(folder.string() + "/", "my page.html");
  TWPMemoryStream stream;
  ASSERT_TRUE(writer.WriteToStream(stream, document.Body()));
  ASSERT_EQ(writer.WrittenPictures().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder / "my_page-1.bmp"));
  EXPECT_TRUE(Contains(stream.Text(), "<img src=\"my_page-1.bmp\""));
  // Saved again, the same picture keeps its file; another file of that name is never overwritten.
  TWPMemoryStream again;
  ASSERT_TRUE(writer.WriteToStream(again, document.Body()));
  EXPECT_TRUE(Contains(again.Text(), "<img src=\"my_page-1.bmp\""));
  // Puts foreign content under the picture's name between two saves. The temporary stream is
  // closed at the end of the statement, so the bytes are in the file before the next write.
  std::ofstream(folder / "my_page-1.bmp", std::ios::binary | std::ios::trunc) << "the user's own file";
  TWPMemoryStream third;
  ASSERT_TRUE(writer.WriteToStream(third, document.Body()));
  // "my_page-1.bmp" no longer holds the picture, so the writer moves on to number 2, and the check
  // below shows that it left the changed file alone.
  EXPECT_TRUE(Contains(third.Text(), "<img src=\"my_page-2.bmp\""));
  EXPECT_EQ(testing_html::FileBytes(folder / "my_page-1.bmp"), "the user's own file");
  // The file name would allow a separate picture file here, but the option word takes precedence.
  EXPECT_TRUE(Contains(WriteHtml(document, "HTML-alwaysembed,", 0, (folder / "x.html").string()), "src=\"data:image/bmp"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zant
