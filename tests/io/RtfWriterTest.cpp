// The RTF writer: written bytes, and round trips through the RTF reader for built documents and the corpus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "IoTestSupport.h"
#include "ModelDump.h"
#include "WPCursor.h"
#include "WPIOReadRTF.h"
#include "WPIOWriteRTF.h"
#include "WPNumberStyles.h"
#include "WPOBJ_Image.h"

using namespace zant;
using namespace zant::testing_io;
using zant::testing_dump::DumpDocument;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string SaveRtf(TWPRTFDataCollection& document, uint32_t saveOptions = 0, const std::string& format = "RTF") {
  TWPMemoryStream stream;
  TWPSaveParams params;
  params.FormatString = format;
  params.SaveOptions = saveOptions;
  if (!SaveToStream(document, stream, params)) return "<failed>";
  return stream.Text();
}

uint32_t Attr(TWPRTFDataCollection& document, std::initializer_list<std::pair<int, int>> values) {
  CharAttrRecord record;
  for (auto [code, value] : values) record.Set(code, value);
  return document.Props()->AttrCache().FindOrAddCharAttr(record);
}

TParagraph* AddPar(TWPRTFDataBlock* block, std::u16string_view text, uint32_t attr = 0) {
  TParagraph* p = TParagraph::CreateParagraph(block->Props(), block);
  p->SetText(text, attr);
  block->AppendParagraph(p);
  return p;
}

// Writes, reads the bytes into a new document, and checks that the model and the bytes come back the same.
void ExpectRoundTrip(TWPRTFDataCollection& document) {
  const std::string first = SaveRtf(document);
  ASSERT_NE(first, "<failed>");
  TWPRTFDataCollection second;
  Load(second, first, "RTF");
  EXPECT_EQ(DumpDocument(second), DumpDocument(document)) << first;
  EXPECT_EQ(SaveRtf(second), first);
}

struct TBuiltDocument : ::testing::Test {
  TWPRTFDataCollection document;
  TWPRTFDataBlock* body = nullptr;
  void SetUp() override {
    body = document.CheckHasBody();
    document.ClearBlock(body, true);
  }
  int Color(uint32_t rgb) { return document.Props()->FindOrAddColor(rgb); }
};

}  // namespace

TEST(RtfWriter, WrittenBytes) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    std::string Expected;
  };
  const TCase cases[] = {
      {"braces and backslashes are escaped", u"a{b}c\\d", "a\\{b\\}c\\\\d"},
      {"a letter beyond Latin-1 is a signed unicode escape", u"\u010D", "\\u269 ?"},
      {"Latin-1 letters are written as their byte", u"\u00E9", "\xE9"},
      {"a character above 32767 is negative", u"\uFF21", "\\u-223 ?"},
      {"C1 code units keep their value", u"\u0080", "\\u128 ?"},
      {"tab and line break", u"a\tb\nc", "a\\tab b\\line c"},
      {"escapes inside long plain runs",
       u"abcdefghijklmnop{qrstuvwx}yz0123456789\\ABCDEFGH\u00e9IJKLMNOP\uFF21QRSTUVWX\tYZabcdefgh",
       "abcdefghijklmnop\\{qrstuvwx\\}yz0123456789\\\\ABCDEFGH\xE9IJKLMNOP\\u-223 ?QRSTUVWX\\tab YZabcdefgh"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPRTFDataCollection document;
    SetBody(document, {c.Text});
    const std::string rtf = SaveRtf(document);
    EXPECT_NE(rtf.find(c.Expected), std::string::npos) << rtf;
    TWPRTFDataCollection back;
    Load(back, rtf, "RTF");
    EXPECT_EQ(BodyTexts(back), std::vector<std::u16string>{c.Text});
  }
}

TEST(RtfWriter, EmptyDocumentHeaderAndEnd) {
  TWPRTFDataCollection document;
  const std::string rtf = SaveRtf(document);
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0"), std::string::npos);
  EXPECT_NE(rtf.find("\\paperw"), std::string::npos);
  EXPECT_NE(rtf.find("{\\*\\generator WPT_5.202;}"), std::string::npos);
  EXPECT_EQ(rtf.find("\\par\r\n"), std::string::npos);
  EXPECT_EQ(rtf.back(), '}');
  // Without start tags there is neither the opening group nor its closing brace.
  const std::string bare = SaveRtf(document, kSaveNoStartTags);
  EXPECT_EQ(bare.find("{\\rtf1"), std::string::npos);
  EXPECT_NE(bare.back(), '}');
}

TEST(RtfWriter, OnlyChangedParagraphAttributesAreWritten) {
  TWPRTFDataCollection document;
  SetBody(document, {u"one", u"two", u"three"});
  TParagraph* first = document.Body()->FirstPar();
  first->SetAttr(WPAT_IndentLeft, 360);
  first->NextPar()->SetAttr(WPAT_IndentLeft, 360);
  const std::string rtf = SaveRtf(document);
  const size_t one = rtf.find("\\pard\\li360 one");
  ASSERT_NE(one, std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\par\r\ntwo"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\pard three"), std::string::npos) << rtf;
}

TEST(RtfWriter, CharacterRunsAreGroupsOfTheirOwn) {
  TWPRTFDataCollection document;
  TWPRTFDataBlock* body = document.CheckHasBody();
  document.ClearBlock(body, true);
  const uint32_t bold = Attr(document, {{WPAT_CharStyleMask, StyleBit(afsBold)}, {WPAT_CharStyleON, StyleBit(afsBold)}});
  TParagraph* p = AddPar(body, u"bold normal", 0);
  for (int i = 0; i < 4; ++i) p->SetCharAttrIndex(i, bold);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\b1 bold} normal"), std::string::npos) << rtf;
}

TEST(RtfWriter, RunsInOtherCharsetsUseTheirCodePage) {
  TWPRTFDataCollection document;
  TWPRTFDataBlock* body = document.CheckHasBody();
  document.ClearBlock(body, true);
  const int font = document.Props()->FindOrAddFont("Arial CE");
  const uint32_t cyrillic = Attr(document, {{WPAT_CharFont, font}, {WPAT_CharCharset, 204}});
  const uint32_t central = Attr(document, {{WPAT_CharFont, font}, {WPAT_CharCharset, 238}});
  TParagraph* p = AddPar(body, u"\u0416\u4E00", cyrillic);
  TParagraph* q = AddPar(body, u"\u010D\u00E9", central);
  (void)p;
  (void)q;
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\fcharset204"), std::string::npos);
  EXPECT_NE(rtf.find("\\'C6\\u19968 ?"), std::string::npos) << rtf;  // Zhe in 1251, the CJK letter as \u
  EXPECT_NE(rtf.find("\\'E8\\'E9"), std::string::npos) << rtf;       // c with caron and e acute in 1250
  TWPRTFDataCollection back;
  Load(back, rtf, "RTF");
  EXPECT_EQ(BodyTexts(back), (std::vector<std::u16string>{u"\u0416\u4E00", u"\u010D\u00E9"}));
}

TEST(RtfWriter, OneRowTableStructure) {
  TWPRTFDataCollection document;
  TWPRTFDataBlock* body = document.CheckHasBody();
  TParagraph* table = body->FirstPar()->CreateTable();
  auto builder = table->BeginRow(nullptr, true);
  builder->AddCell()->SetText(u"A", 0);
  builder->AddCell()->SetText(u"B", 0);
  TParagraph::EndRow(std::move(builder));
  AddPar(body, u"after");
  const std::string rtf = SaveRtf(document);
  const size_t row = rtf.find("{\\trowd");
  ASSERT_NE(row, std::string::npos) << rtf;
  const size_t x1 = rtf.find("\\cellx720", row);
  const size_t x2 = rtf.find("\\cellx1440", row);
  const size_t a = rtf.find("A\r\n\\cell", row);
  const size_t b = rtf.find("B\r\n\\cell", row);
  const size_t end = rtf.find("\\row}", row);
  EXPECT_TRUE(x1 < x2 && x2 < a && a < b && b < end) << rtf;
}

TEST(RtfWriter, ObjectsAsFieldsBookmarksAndPictures) {
  TWPRTFDataCollection document;
  TWPRTFDataBlock* body = document.CheckHasBody();
  document.ClearBlock(body, true);
  TParagraph* p = AddPar(body, u"");
  TWPTextObj* link = p->AppendNewObject(wpobjHyperlink, true, false);
  link->SetName("http://example.com/{x}");
  p->AppendChars(u"site", 4, 0);
  p->AppendNewObject(wpobjHyperlink, true, true);
  TWPTextObj* mark = p->AppendNewObject(wpobjBookmark, false, false);
  mark->SetName("here");
  TWPTextObj* field = p->AppendNewObject(wpobjMergeField, false, false);
  field->SetName("first name");
  TWPTextObj* picture = p->AppendNewObject(wpobjImage, false, false);
  auto image = std::make_shared<TWPOImage>();
  image->SetStreamName("C:\\pics\\{a}\"b\u00e9.png");
  picture->SetEmbedded(image);
  picture->SetWidth(1440);
  picture->SetHeight(720);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\field{\\*\\fldinst{HYPERLINK \"http://example.com/\\{x\\}\"}}{\\fldrslt{site}}}"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("{\\*\\bkmksingle here}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\*\\fldinst{MERGEFIELD \"first name\"}}"), std::string::npos) << rtf;
  // The linked picture's path cannot break the field: backslashes, braces, quotes and non-ASCII are escaped.
  EXPECT_NE(rtf.find("INCLUDEPICTURE \"C:\\\\\\\\pics\\\\\\\\\\{a\\}\\'22b\\'E9.png\" MERGEFORMAT \\\\d \\\\w1440 "
                     "\\\\h720}}}"),
            std::string::npos)
      << rtf;
  // The reader finds the fields again.
  TWPRTFReader reader(&document);
  reader.ParseBuffer(rtf, nullptr);
  int hyperlinks = 0, bookmarks = 0;
  for (const TWPRTFReadMarker& marker : reader.Markers()) {
    if (marker.Kind == TWPRTFReadMarker::Hyperlink && marker.Name == "http://example.com/{x}") ++hyperlinks;
    if (marker.Kind == TWPRTFReadMarker::Bookmark && marker.Name == "here") ++bookmarks;
  }
  EXPECT_EQ(hyperlinks, 1);
  EXPECT_EQ(bookmarks, 1);
  // "-noimages," leaves no trace of the picture.
  EXPECT_EQ(SaveRtf(document, 0, "RTF-noimages,").find("INCLUDEPICTURE"), std::string::npos);
}

TEST(RtfWriter, EmbeddedJpegPictureInBinaryAndHex) {
  TWPRTFDataCollection document;
  TWPRTFDataBlock* body = document.CheckHasBody();
  const std::filesystem::path jpeg = std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path().parent_path() / "data" / "image" / "photo.jpg";
  ASSERT_TRUE(std::filesystem::exists(jpeg)) << jpeg;
  const std::string bytes = ReadFile(jpeg);
  auto image = std::make_shared<TWPOImage>();
  ASSERT_TRUE(image->LoadFromData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0));
  TWPTextObj* picture = body->FirstPar()->AppendNewObject(wpobjImage, false, false);
  picture->SetEmbedded(image);
  picture->SetWidth(1000);
  picture->SetHeight(500);
  const std::string binary = SaveRtf(document, kSaveBinaryObjects);
  const std::string marker = "\\bin" + std::to_string(bytes.size()) + " ";
  const size_t at = binary.find(marker);
  ASSERT_NE(at, std::string::npos) << binary.substr(0, 600);
  EXPECT_NE(binary.find("\\jpegblip"), std::string::npos);
  EXPECT_EQ(binary.substr(at + marker.size(), bytes.size()), bytes);
  EXPECT_EQ(binary[at + marker.size() + bytes.size()], '}');
  const std::string hex = SaveRtf(document);
  EXPECT_EQ(hex.find("\\bin"), std::string::npos);
  TWPRTFReader reader(&document);
  reader.ParseBuffer(hex, nullptr);
  ASSERT_EQ(reader.Pictures().size(), 1u);
  EXPECT_EQ(reader.Pictures()[0].TypeName, "JPG");
  EXPECT_EQ(std::string(reader.Pictures()[0].Data.begin(), reader.Pictures()[0].Data.end()), bytes);
  EXPECT_EQ(reader.Pictures()[0].GoalWidth, 1000);
}

TEST_F(TBuiltDocument, CharacterAttributesRoundTrip) {
  const int red = Color(0x0000FF);
  const int blue = Color(0xFF0000);
  const int font = document.Props()->FindOrAddFont("Courier New");
  // A character style of the text is written with the style sheet, so it keeps its meaning.
  const int charStyle = document.Props()->ParStyles().AddStyle("Zdurazneni", document.DocumentBit())->ID();
  const uint16_t allStyles = StyleBit(afsBold) | StyleBit(afsItalic) | StyleBit(afsStrikeOut) | StyleBit(afsSuper) |
                             StyleBit(afsHidden) | StyleBit(afsUppercaseStyle) | StyleBit(afsSmallCaps) |
                             StyleBit(afsDoubleStrikeOut) | StyleBit(afsButton) | StyleBit(afsProtected) |
                             StyleBit(afsUserdefined);
  const std::vector<std::vector<std::pair<int, int>>> sets = {
      {{WPAT_CharFont, font}},
      {{WPAT_CharFont, font}, {WPAT_CharCharset, 238}},
      {{WPAT_CharFontSize, 1450}},
      {{WPAT_CharWidth, 150}},
      {{WPAT_CharEffect, (1 << 6) | (1 << 9) | 5 | (2 << 11)}},
      {{WPAT_CharStyleMask, allStyles}, {WPAT_CharStyleON, allStyles}},
      {{WPAT_CharStyleMask, StyleBit(afsBold) | StyleBit(afsSub) | StyleBit(afsLowercaseStyle)},
       {WPAT_CharStyleON, StyleBit(afsSub)}},
      {{WPAT_CharStyleMask, StyleBit(afsUnderline)}, {WPAT_CharStyleON, StyleBit(afsUnderline)}},
      {{WPAT_CharStyleMask, StyleBit(afsUnderline)}, {WPAT_CharStyleON, StyleBit(afsUnderline)}, {WPAT_UnderlineMode, 6},
       {WPAT_UnderlineColor, blue}},
      {{WPAT_CharColor, red}, {WPAT_CharBGColor, blue}},
      {{WPAT_CharColor, 0}},
      {{WPAT_CharSpacing, 40}},
      {{WPAT_CharSpacing, 0xFFEC}},
      {{WPAT_CharLevel, 6}},
      {{WPAT_CharLevel, 0x8000 | 4}},
      {{WPAT_CharHighlight, 3}},
      {{WPAT_TextLanguage, 1029}},
      {{WPAT_CharStyleSheet, charStyle}},
  };
  TParagraph* p = AddPar(body, u"");
  for (size_t i = 0; i < sets.size(); ++i) {
    const uint32_t attr = Attr(document, std::initializer_list<std::pair<int, int>>{});
    (void)attr;
    CharAttrRecord record;
    for (auto [code, value] : sets[i]) record.Set(code, value);
    const uint32_t index = document.Props()->AttrCache().FindOrAddCharAttr(record);
    const std::u16string text = u"run" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    p->AppendChars(text.data(), static_cast<int>(text.size()), index);
    p->AppendChars(u" ", 1, 0);
  }
  ExpectRoundTrip(document);
}

TEST_F(TBuiltDocument, ParagraphAttributesAndBordersRoundTrip) {
  const int green = Color(0x00FF00);
  const std::vector<std::vector<std::pair<int, int>>> sets = {
      {{WPAT_IndentLeft, 720}, {WPAT_IndentFirst, -360}, {WPAT_IndentRight, 100}},
      {{WPAT_SpaceBefore, 120}, {WPAT_SpaceAfter, 240}},
      {{WPAT_LineHeight, 150}},
      {{WPAT_SpaceBetween, 300}},
      {{WPAT_Alignment, 1}}, {{WPAT_Alignment, 2}}, {{WPAT_Alignment, 3}},
      {{WPAT_VertAlignment, 1}},
      {{WPAT_ParKeep, 1}, {WPAT_ParKeepN, 1}},
      {{WPAT_NoWrap, 1}},
      {{WPAT_ParID, 77}, {WPAT_ParFlags, 3}},
      {{WPAT_ParIsOutline, 1}, {WPAT_NumberLevel, 2}},
      {{WPAT_ShadingValue, 25}, {WPAT_ShadingType, 4}, {WPAT_BGColor, green}, {WPAT_FGColor, green}},
  };
  for (const auto& set : sets) {
    TParagraph* p = AddPar(body, u"text");
    for (auto [code, value] : set) p->SetAttr(code, value);
  }
  // Every border type on one side, with width and colour on the others.
  for (int type = 0; type <= 28; ++type) {
    TParagraph* p = AddPar(body, u"border");
    p->SetAttr(WPAT_BorderTypeL + (type % 4), type);
    p->SetAttr(WPAT_BorderFlags, type == 1 ? 0 : 1 << (type % 4));
    p->SetAttr(WPAT_BorderWidthL + (type % 4), 10 + type);
    p->SetAttr(WPAT_BorderColorL + (type % 4), green);
  }
  TParagraph* tabs = AddPar(body, u"a\tb\tc\td");
  tabs->AddTab(1000, tkRight, 1, 0);
  tabs->AddTab(2000, tkCenter, 3, green);
  tabs->AddTab(3000, tkDecimal, 0, 0);
  tabs->AddTab(4000, tkLeft, 7, 0);
  TParagraph* paged = AddPar(body, u"new page");
  paged->Include(psNewPage);
  AddPar(body, u"");
  ExpectRoundTrip(document);
}

TEST_F(TBuiltDocument, TableShapesRoundTrip) {
  const int gray = Color(0x808080);
  AddPar(body, u"before");
  TParagraph* table = body->LastPar()->CreateTable();
  table->SetAttr(WPAT_BoxMarginLeft, 100);
  table->SetAttr(WPAT_BoxWidth, 3600);  // the cell widths add up to it
  TParagraph* previous = nullptr;
  for (int r = 0; r < 3; ++r) {
    auto builder = table->BeginRow(previous, true);
    for (int c = 0; c < 3; ++c) {
      TParagraph* cell = builder->AddCell();
      const std::string text = std::to_string(r) + "," + std::to_string(c);
      cell->SetText(std::u16string(text.begin(), text.end()), 0);
      cell->SetAttr(WPAT_COLWIDTH, 1000 + 200 * c);
    }
    previous = TParagraph::EndRow(std::move(builder));
  }
  TParagraph* row0 = table->RowAt(0);
  row0->Include(psHeaderRow);
  row0->SetAttr(WPAT_PaddingLeft, 50);
  row0->SetAttr(WPAT_PaddingTop, 20);
  row0->SetAttr(WPAT_CellSpaceL, 15);
  row0->SetAttr(WPAT_BoxMinHeight, 400);
  TParagraph* row1 = table->RowAt(1);
  row1->SetAttr(WPAT_BoxMinHeight, 500);
  row1->SetAttr(WPAT_BoxMaxHeight, 500);
  // Horizontal merge in row 0, vertical merge in column 2, padding, shading, borders and alignment in cells.
  TParagraph* merged = row0->ChildAt(0);
  merged->Include(psColMergeStart);
  merged->SetAttr(WPAT_CELLFlags, 1);
  TParagraph* mergedInto = row0->ChildAt(1);
  mergedInto->Include(psColMerged);
  mergedInto->SetAttr(WPAT_CELLFlags, 2);
  row0->ChildAt(2)->SetAttr(WPAT_CELLFlags, 4);
  TParagraph* below = row1->ChildAt(2);
  below->Include(psRowMerged);
  below->SetAttr(WPAT_CELLFlags, 8);
  TParagraph* styled = table->RowAt(2)->ChildAt(0);
  styled->SetAttr(WPAT_PaddingRight, 80);
  styled->SetAttr(WPAT_ShadingValue, 20);
  styled->SetAttr(WPAT_BGColor, gray);
  styled->SetAttr(WPAT_VertAlignment, 2);
  styled->SetAttr(WPAT_BorderTypeB, 4);
  styled->SetAttr(WPAT_BorderFlags, 8);
  styled->SetAttr(WPAT_BorderWidthB, 30);
  styled->SetAttr(WPAT_BorderColorB, gray);
  styled->SetAttr(WPAT_IndentLeft, 144);
  // The first row's cells in percent of the table width.
  for (int c = 0; c < 3; ++c) {
    TParagraph* percent = table->RowAt(0)->ChildAt(c);
    percent->DeleteAttr(WPAT_COLWIDTH);
    percent->SetAttr(WPAT_COLWIDTH_PC, c == 2 ? 4000 : 3000);
  }
  // A second paragraph in a cell, and a table nested in another.
  TParagraph* extra = TParagraph::CreateParagraph(document.Props(), body);
  extra->SetText(u"second line", 0);
  table->RowAt(2)->ChildAt(2)->AppendChild(extra);
  TParagraph* nested = extra->CreateTable();
  ASSERT_NE(nested, nullptr);
  nested->SetAttr(WPAT_BoxWidth, 1000);
  auto inner = nested->BeginRow(nullptr, true);
  for (int c = 0; c < 2; ++c) {
    TParagraph* cell = inner->AddCell();
    cell->SetText(c == 0 ? u"in1" : u"in2", 0);
    cell->SetAttr(WPAT_COLWIDTH, 500);
  }
  TParagraph::EndRow(std::move(inner));
  AddPar(body, u"after");
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\nestcell"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\*\\nesttableprops\\trowd"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
}

TEST_F(TBuiltDocument, HeadersFootersAndSectionsRoundTrip) {
  AddPar(body, u"first section");
  TParagraph* second = AddPar(body, u"second section");
  second->Include(psNewSection);
  second->SetSectionID(document.NewSectionID());
  const TWPPagePropertyRange ranges[] = {wpraOnAllPages, wpraOnFirstPage, wpraOnOddPages, wpraOnEvenPages,
                                         wpraOnLastPage, wpraNotOnFirstPage};
  for (TWPPagePropertyRange range : ranges) {
    for (TWPPagePropertyKind kind : {wpIsHeader, wpIsFooter}) {
      TWPRTFDataBlock* block = document.AddBlock(kind, range, "");
      document.ClearBlock(block, true);
      AddPar(block, std::u16string(kind == wpIsHeader ? u"head " : u"foot ") +
                        static_cast<char16_t>(u'0' + static_cast<int>(range)));
    }
  }
  const std::string rtf = SaveRtf(document);
  for (std::string_view group : {"{\\header ", "{\\headerf ", "{\\headerr ", "{\\headerl ", "{\\*\\wpheader4 ",
                                 "{\\footer ", "{\\*\\wpfooter9 ", "\\titlepg", "\\facingp", "\\sect\\sectd"}) {
    EXPECT_NE(rtf.find(group), std::string::npos) << group << "\n" << rtf;
  }
  ExpectRoundTrip(document);
  // Standard mode writes only the kinds every reader knows.
  const std::string standard = SaveRtf(document, kSaveStandardHeadFoot);
  EXPECT_EQ(standard.find("wpheader"), std::string::npos);
  EXPECT_NE(standard.find("{\\headerf "), std::string::npos);
  // Without header and footer blocks.
  const std::string none = SaveRtf(document, kSaveNoHeaders | kSaveNoFooters);
  EXPECT_EQ(none.find("{\\header"), std::string::npos);
  EXPECT_EQ(none.find("{\\footer"), std::string::npos);
}

TEST(RtfWriter, VariablesAreWrittenAsInfoUserAndBinaryProperties) {
  TWPRTFDataCollection document;
  TWPRTFExtraDataItem* title = document.RTFVariables().Add();
  title->SetName("Title");
  title->SetText("A {braced} title");
  TWPRTFExtraDataItem* company = document.RTFVariables().Add();
  company->SetName("company");
  company->SetText("Firma");
  TWPRTFExtraDataItem* custom = document.RTFVariables().Add();
  custom->SetName("Reviewer");
  custom->SetText("Jana \xC4\x8C" "ern\xC3\xA1");  // letters beyond ASCII, UTF-8 in the store
  TWPRTFExtraDataItem* binary = document.RTFVariables().Add();
  binary->SetName("blob");
  binary->SetMode(wpxBinaryVariable);
  binary->Data().Write("\x01\xFF", 2);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\info{\\*\\title A \\{braced\\} title}\r\n{\\company Firma}\r\n}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\*\\userprops {\\propname Reviewer}\\proptype30{\\staticval Jana \\u268 ?ern\\u225 ?}}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\*\\wpbininfo{\\wpbinname blob}\\proptype30{\\wpbindata 01ff}}"), std::string::npos) << rtf;
  EXPECT_EQ(SaveRtf(document, kSaveNoVariables).find("\\info"), std::string::npos);
  TWPRTFReader reader(&document);
  reader.ParseBuffer(rtf, nullptr);
  ASSERT_TRUE(reader.Variables().count("Title"));
  EXPECT_EQ(reader.Variables().at("Title"), "A {braced} title");
  ASSERT_TRUE(reader.Variables().count("Reviewer"));
  EXPECT_EQ(reader.Variables().at("Reviewer"), "Jana \xC4\x8C" "ern\xC3\xA1");
}

// Every corpus file: read, write, read again gives the same model, and writing that gives the same bytes.
TEST(RtfWriter, EveryCorpusFileRoundTrips) {
  const std::filesystem::path folder = std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  EXPECT_GT(testing_io::ForEachRtfDocument(folder, [](TWPRTFDataCollection& original) { ExpectRoundTrip(original); }), 0);
}

// Another program reads what we write: the text it finds in our RTF of each corpus file matches the reference,
// and matches the text it finds in the original.
TEST(RtfWriter, OtherProgramReadsOurRtf) {
  const std::filesystem::path shared(ZANT_SHARED_DIR);
  const std::filesystem::path folder = shared / "corpus" / "lo-rtf";
  const std::filesystem::path checker = shared / "tools" / "corpus_check.py";
  if (!std::filesystem::is_directory(folder) || !std::filesystem::exists(checker)) GTEST_SKIP() << "no corpus";
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice is not installed";
  const std::filesystem::path work = std::filesystem::temp_directory_path() / ("zant-rtfw-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work / "rtf");
  std::filesystem::create_directories(work / "ours");
  // Our RTF as NAME.rtf beside the original as NAME.orig.rtf, so that one run converts both.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    const std::string stem = entry.path().stem().string();
    std::filesystem::copy_file(entry.path(), work / "rtf" / (stem + ".orig.rtf"),
                               std::filesystem::copy_options::overwrite_existing);
    TWPRTFDataCollection document;
    Load(document, ReadFile(entry.path()), "RTF");
    std::ofstream(work / "rtf" / (stem + ".rtf"), std::ios::binary) << SaveRtf(document);
    std::filesystem::copy_file(folder / (stem + ".ref.txt"), work / "ours" / (stem + ".ref.txt"),
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(work / "ours" / (stem + ".rtf"));  // stands for the document in the check's listing
  }
  // One run of the other program converts every file (a private profile, a time limit).
  const std::filesystem::path text = work / "text";
  std::filesystem::create_directories(text);
  const std::string convert = "cd '" + (work / "rtf").string() + "' && timeout 600 soffice --headless -env:UserInstallation=file://" +
                              (work / "profile").string() + " --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
                              text.string() + "' *.rtf > /dev/null 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
  // The same text as the original gives, where the other program reads the original as its reference says.
  const std::filesystem::path compare = std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path() / "lo_rtf_compare.py";
  const std::string same = "python3 '" + compare.string() + "' corpus '" + text.string() + "' '" + folder.string() +
                           "' '" + (shared / "tools").string() + "' --min 0.99 > '" + (work / "same.txt").string() +
                           "' 2>&1";
  EXPECT_EQ(std::system(same.c_str()), 0) << ReadFile(work / "same.txt");
  std::string excluded;
  {
    const std::string report = ReadFile(work / "same.txt");
    // A document whose original the other program reads otherwise than its reference says cannot tell
    // anything about our output against that reference.
    const std::string lead = "the other program's text of the original differs from its reference: ";
    const size_t at = report.find(lead);
    if (at != std::string::npos) {
      std::istringstream names(report.substr(at + lead.size(), report.find('\n', at) - at - lead.size()));
      for (std::string name; names >> name;) excluded += " '" + name + "'";
    }
  }
  // And the reference text itself, closely.
  const std::filesystem::path script = work / "take-text.sh";
  std::ofstream(script) << "#!/bin/sh\ncp \"" << text.string() << "/$(basename \"$1\" .rtf).txt\" \"$2\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::string command = "python3 '" + checker.string() + "' --min-mean 0.97 --min-file 0.85 --cmd '" +
                              script.string() + " {in} {out}' '" + (work / "ours").string() + "'" +
                              (excluded.empty() ? "" : " --exclude" + excluded) + " > '" +
                              (work / "report.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string report = ReadFile(work / "report.txt");
  EXPECT_EQ(status, 0) << report;
  // The summary lines tell how close the other program came.
  std::cout << report << ReadFile(work / "same.txt");
  std::filesystem::remove_all(work);
}

TEST(RtfWriter, SaveOptionBitsAndOptionWords) {
  TWPRTFDataCollection document;
  TWPRTFDataBlock* body = document.CheckHasBody();
  document.ClearBlock(body, true);
  const int red = document.Props()->FindOrAddColor(0x0000FF);
  const uint32_t colored = Attr(document, {{WPAT_CharColor, red}, {WPAT_CharFontSize, 1200}});
  AddPar(body, u"one", colored);
  TParagraph* second = AddPar(body, u"two");
  second->Include(psNewSection);
  second->SetSectionID(document.NewSectionID());
  TWPRTFDataBlock* header = document.AddBlock(wpIsHeader, wpraOnAllPages, "");
  document.ClearBlock(header, true);
  AddPar(header, u"head");
  struct TCase {
    const char* Name;
    uint32_t Bits;
    const char* Format;
    const char* Absent;
  };
  const TCase cases[] = {
      {"no header blocks", kSaveNoHeaders, "RTF", "{\\header"},
      {"no character formatting", kSaveNoCharFormat, "RTF", "\\cf1"},
      {"no code page", kSaveNoCodePage, "RTF", "\\ansicpg"},
      {"no font table", kSaveNoFontTable, "RTF", "\\fonttbl"},
      {"no colour table", kSaveNoColorTable, "RTF", "\\colortbl"},
      {"no page data", kSaveNoPageData, "RTF", "\\paperw"},
      {"no section breaks", kSaveNoSectionBreaks, "RTF", "\\sect\\sectd"},
      {"only the body", 0, "RTF-onlybody,", "{\\header"},
      {"no page info", 0, "RTF-nopageinfo,", "\\paperw"},
  };
  const std::string full = SaveRtf(document);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NE(full.find(c.Absent), std::string::npos);
    const std::string rtf = SaveRtf(document, c.Bits, c.Format);
    EXPECT_EQ(rtf.find(c.Absent), std::string::npos) << rtf;
    TWPRTFDataCollection back;
    Load(back, rtf, "RTF");
    EXPECT_EQ(BodyTexts(back), (std::vector<std::u16string>{u"one", u"two"}));
  }
}

TEST_F(TBuiltDocument, StyleSheetHoldsUsedStylesWithTheirBasesInOrder) {
  TWPRTFStyleCollection& sheet = document.Props()->ParStyles();
  TWPRTFStyleElement* base = sheet.AddStyle("Normal", zant::kAllDocuments);
  base->TextStyle().SetAttr(WPAT_SpaceAfter, 120);
  base->SetIsDefault(true);
  TWPRTFStyleElement* unused = sheet.AddStyle("Unused", zant::kAllDocuments);
  TWPRTFStyleElement* heading = sheet.AddStyle("Heading {1}", zant::kAllDocuments);
  heading->TextStyle().SetAttr(WPAT_CharStyleMask, StyleBit(afsBold));
  heading->TextStyle().SetAttr(WPAT_CharStyleON, StyleBit(afsBold));
  heading->TextStyle().SetAttr(WPAT_CharColor, Color(0x0000FF));
  sheet.SetBasedOn(*heading, base->ID());
  heading->SetNextStyleName("Normal");
  AddPar(body, u"title")->SetStyleID(heading->ID());
  AddPar(body, u"text");
  (void)unused;
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\stylesheet\r\n{\\s1\\sa120\\sdefault1 Normal;}\r\n"
                     "{\\s2\\cf1\\b1\\sbasedon1\\snext1 Heading \\{1\\};}}"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("\\pard\\s2 title"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\pard\\s0 text"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
  // Every named style with save bit 4, none with bit 3.
  EXPECT_NE(SaveRtf(document, kSaveAllStyles).find(" Unused;}"), std::string::npos);
  const std::string none = SaveRtf(document, kSaveNoStyles);
  EXPECT_EQ(none.find("\\stylesheet"), std::string::npos);
  EXPECT_EQ(none.find("\\s2"), std::string::npos);
}

TEST_F(TBuiltDocument, NumberingBecomesListTableAndReferences) {
  TWPRTFNumberStyleCollection& numbers = document.Props()->NumberStyles();
  const int simple = numbers.FindOrAddNumberStyle(wp_1, "(", 0, 0, false, 0, 360, "", ")");
  const int outline1 = numbers.FindOrAddNumberStyle(wp_lg_i, "", 1, 7, false, 0, 0, "", ".");
  const int outline2 = numbers.FindOrAddNumberStyle(wp_a, "", 2, 7, false, 0, 0, "", ")");
  TParagraph* a = AddPar(body, u"simple");
  a->SetAttr(WPAT_NumberStyle, simple);
  TParagraph* b = AddPar(body, u"chapter");
  b->SetAttr(WPAT_NumberStyle, outline1);
  b->SetAttr(WPAT_NumberLevel, 1);
  TParagraph* c = AddPar(body, u"section");
  c->SetAttr(WPAT_NumberStyle, outline2);
  c->SetAttr(WPAT_NumberLevel, 2);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\list\\listtemplateid1\\listsimple{\\listlevel\\leveljc0\\levelfollow0\\levelstartat1"
                     "\\levelspace0\\levelindent360\\levelnfc0{\\leveltext\\'03(\\'00);}{\\levelnumbers \\'02;}}"
                     "\\listid1}"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("\\levelnfc1{\\leveltext\\'02\\'00.;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\levelnfc4{\\leveltext\\'02\\'01);}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\listoverride\\listid2\\listoverridecount0\\ls2}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\ls1\\ilvl0{\\listtext (1)\\tab}simple"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\ls2\\ilvl0{\\listtext I.\\tab}chapter"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\ls2\\ilvl1{\\listtext a)\\tab}section"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
  // Old-style numbering with save bit 2; neither with bit 1.
  const std::string old = SaveRtf(document, kSaveOldNumbering);
  EXPECT_EQ(old.find("\\listtable"), std::string::npos);
  EXPECT_NE(old.find("{{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnhang\\pnindent360{\\pntxtb{(}}{\\pntxta{)}}}}"),
            std::string::npos)
      << old;
  const std::string none = SaveRtf(document, kSaveNoListRefs);
  EXPECT_EQ(none.find("\\listtable"), std::string::npos);
  EXPECT_EQ(none.find("\\ls"), std::string::npos);
}

TEST_F(TBuiltDocument, OtherObjectsAreWptobjFields) {
  TParagraph* p = AddPar(body, u"");
  TWPTextObj* open = p->AppendNewObject(wpobjCode, true, false);
  open->SetName("SPAN");
  open->SetSource("class=\"x{y}\"");
  p->AppendChars(u"in", 2, 0);
  p->AppendNewObject(wpobjCode, true, true);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\field\\wpfopen6{\\*\\fldinst{WPTOBJ SPAN class=\"x\\{y\\}\"}}}in"
                     "{\\field\\wpfclose6{\\*\\fldinst{WPTOBJ}}}"),
            std::string::npos)
      << rtf;
}

TEST_F(TBuiltDocument, EmbeddedObjectsRoundTripAsObjectRecords) {
  TParagraph* p = AddPar(body, u"a");
  TWPTextObj* object = p->AppendNewObject(wpobjCustom, false, false);
  auto shape = std::make_shared<TWPOShape>();
  shape->SetWidthTW(1440);
  shape->SetHeightTW(720);
  shape->SetObjName("box {1}");
  object->SetEmbedded(shape);
  object->SetName("čtverec {1}");
  object->SetSource("c:\\obr\\box.wmf");
  p->AppendChars(u"b", 1, 0);
  const std::string rtf = SaveRtf(document);
  // The object's name and source go in groups of their own before the record.
  EXPECT_NE(rtf.find("a{\\*\\wptobj{\\*\\wppicname{\\u269 ?tverec \\{1\\}}}{\\*\\wppicsource{c:\\\\obr\\\\box.wmf}} "),
            std::string::npos)
      << rtf;
  TWPRTFDataCollection back;
  Load(back, rtf, "RTF");
  const TParagraph* first = back.Body()->FirstPar();
  ASSERT_NE(first, nullptr);
  const TWPTextObj* read = first->ObjectAt(1);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->Embedded(), nullptr);
  EXPECT_EQ(read->Embedded()->ClassName(), "TWPOShape");
  EXPECT_EQ(read->Embedded()->ObjName(), "box {1}");
  EXPECT_EQ(read->Embedded()->WidthTW(), 1440);
  EXPECT_EQ(read->Name(), "čtverec {1}");
  EXPECT_EQ(read->Source(), "c:\\obr\\box.wmf");
  EXPECT_EQ(SaveRtf(back), rtf);
}

TEST_F(TBuiltDocument, CharacterSetWithoutAFontGetsAFontEntry) {
  // Cyrillic text that names its character set but no font: written through an entry of the default font with
  // that character set, it reads back as the same letters.
  document.Props()->FindOrAddFont("Arial");
  TParagraph* p = AddPar(body, u"");
  p->AppendChars(u"\u0414\u0430 \u00FF", 4, Attr(document, {{WPAT_CharCharset, 204}}));
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset204 Arial;}"), std::string::npos) << rtf;
  TWPRTFDataCollection back;
  ASSERT_TRUE(Load(back, rtf, "RTF"));
  EXPECT_EQ(u"\u0414\u0430 \u00FF", back.Body()->FirstPar()->Text());
}

TEST(RtfWriter, TextAfterAFootnoteKeepsTheCodePageOfItsRun) {
  // A Cyrillic run around a note whose text is in a Latin font: after the note the run is still Cyrillic, so a
  // letter that only the Latin code page has is no byte there.
  TWPRTFDataCollection document;
  ASSERT_TRUE(Load(document, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                             "\\f1 \\'c4{\\footnote\\pard\\f0 \\'e8}\\u255?\\par}",
                   "RTF"));
  const std::u16string text(document.Body()->FirstPar()->Text());
  ASSERT_EQ(u"\u0414\u00FF", std::u16string{text.front()} + text.back());
  TWPRTFDataCollection back;
  ASSERT_TRUE(Load(back, SaveRtf(document), "RTF"));
  EXPECT_EQ(text, back.Body()->FirstPar()->Text());
}

TEST_F(TBuiltDocument, FootnoteTextIsWrittenWhereItsMarkIs) {
  TParagraph* p = AddPar(body, u"see");
  const uint32_t super = Attr(document, {{WPAT_CharStyleMask, StyleBit(afsSuper)}, {WPAT_CharStyleON, StyleBit(afsSuper)}});
  TWPTextObj* mark = p->AppendNewObject(wpobjFootnote, false, false);
  p->SetCharAttrIndex(mark->Position(), super);
  p->AppendChars(u" here", 5, 0);
  AddPar(body, u"next");
  TWPRTFDataBlock* note = document.AddBlock(wpIsFootnote, wpraIgnored, "");
  AddPar(note, u"the note");
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("see{\\super1\\chftn{\\footnote\\pard the note}} here"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
}

// The store keeps an underline colour as colour index + 1 (0 is the text colour); the RTF colour number
// read and written must be the colour's own entry.
TEST_F(TBuiltDocument, UnderlineColorIsColourIndexPlusOne) {
  TWPRTFDataCollection loaded;
  Load(loaded, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\ul\\ulc2 x\\ulc0 y\\par}", "RTF");
  const TParagraph* p = loaded.Body()->FirstPar();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->CharCount(), 2);
  const TWPAttrCache& cache = loaded.Props()->AttrCache();
  EXPECT_EQ(cache.GetCharAttr(p->CharAttr(0)).Value(WPAT_UnderlineColor), loaded.Props()->FindOrAddColor(0xFF0000) + 1);
  EXPECT_EQ(cache.GetCharAttr(p->CharAttr(1)).Value(WPAT_UnderlineColor), 0);

  AddPar(body, u"z",
         Attr(document, {{WPAT_CharStyleMask, StyleBit(afsUnderline)}, {WPAT_CharStyleON, StyleBit(afsUnderline)},
                         {WPAT_UnderlineColor, Color(0x0000FF) + 1}}));
  const std::string written = SaveRtf(document);
  EXPECT_NE(written.find("\\red255\\green0\\blue0;"), std::string::npos) << written;
  ExpectRoundTrip(document);
}

// Every underline kind comes back as itself, the solid one included, which is not the plain underline bit.
TEST_F(TBuiltDocument, EveryUnderlineModeRoundTrips) {
  const uint16_t underline = StyleBit(afsUnderline);
  AddPar(body, u"plain", Attr(document, {{WPAT_CharStyleMask, underline}, {WPAT_CharStyleON, underline}}));
  for (int mode = 1; mode <= 18; ++mode) {
    AddPar(body, u"mode " + std::u16string(1, static_cast<char16_t>(u'a' + mode)),
           Attr(document, {{WPAT_CharStyleMask, underline}, {WPAT_CharStyleON, underline}, {WPAT_UnderlineMode, mode}}));
  }
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\ul1\\wpulmode1 mode b}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\ul1 plain}"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
}

// Objects of the engine's own kinds travel as "WPTOBJ" fields and come back as the same objects.
TEST_F(TBuiltDocument, WptobjFieldsComeBackAsTheSameObjects) {
  TParagraph* p = AddPar(body, u"");
  TWPTextObj* open = p->AppendNewObject(wpobjCode, true, false);
  open->SetName("SPAN");
  open->SetSource("class=\"x{y}\"");
  p->AppendChars(u"in", 2, 0);
  p->AppendNewObject(wpobjCode, true, true);
  TWPTextObj* single = p->AppendNewObject(wpobjCode, false, false);
  single->SetName("my tag");
  single->SetIParam(42);
  p->AppendChars(u"end", 3, 0);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\field\\wpfopen6\\wpfclose6\\wpiparam42{\\*\\fldinst{WPTOBJ \"my tag\"}}}"), std::string::npos)
      << rtf;
  ExpectRoundTrip(document);
  TWPRTFDataCollection back;
  Load(back, rtf, "RTF");
  const TParagraph* first = back.Body()->FirstPar();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->CharCount(), 8);
  const TWPTextObj* readOpen = first->ObjectAt(0);
  const TWPTextObj* readClose = first->ObjectAt(3);
  const TWPTextObj* readSingle = first->ObjectAt(4);
  ASSERT_TRUE(readOpen != nullptr && readClose != nullptr && readSingle != nullptr);
  EXPECT_TRUE(readOpen->IsOpening());
  EXPECT_TRUE(readClose->IsClosing());
  EXPECT_EQ(readOpen->PairId(), readClose->PairId());
  EXPECT_EQ(readOpen->Source(), "class=\"x{y}\"");
  EXPECT_FALSE(readSingle->IsPaired());
  EXPECT_EQ(readSingle->Name(), "my tag");
  EXPECT_EQ(readSingle->IParam(), 42);
  // Kinds the engine does not have are dropped; the text around them stays.
  TWPRTFDataCollection odd;
  Load(odd, "{\\rtf1 a{\\field\\wpfopen200\\wpfclose200{\\*\\fldinst{WPTOBJ x}}}b{\\field\\wpfclose6{\\*\\fldinst{WPTOBJ}}}c}",
       "RTF");
  EXPECT_EQ(BodyTexts(odd), std::vector<std::u16string>{u"abc"});
}

// A list paragraph that goes on without a number of its own keeps that through a round trip.
TEST_F(TBuiltDocument, ContinuedListParagraphWritesPnlvlcont) {
  TWPRTFNumberStyleCollection& numbers = document.Props()->NumberStyles();
  const int simple = numbers.FindOrAddNumberStyle(wp_1, "", 0, 0, false, 0, 360, "", ".");
  AddPar(body, u"first")->SetAttr(WPAT_NumberStyle, simple);
  TParagraph* more = AddPar(body, u"more of the first");
  more->SetAttr(WPAT_NumberStyle, simple);
  more->SetAttr(WPAT_NumberFLAGS, kNumberFlagHidden);
  AddPar(body, u"second")->SetAttr(WPAT_NumberStyle, simple);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\ls1\\ilvl0\\pnlvlcont more of the first"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
}

namespace {

std::shared_ptr<TWPOImage> TestJpeg() {
  const std::filesystem::path jpeg =
      std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path().parent_path() / "data" / "image" / "photo.jpg";
  const std::string bytes = ReadFile(jpeg);
  auto image = std::make_shared<TWPOImage>();
  if (!image->LoadFromData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)) {
    return nullptr;
  }
  return image;
}

// Open groups left at the end: 0 when every brace is matched.
int BraceDepth(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') ++i;
    else if (rtf[i] == '{') ++depth;
    else if (rtf[i] == '}') --depth;
  }
  return depth;
}

int CountOf(const std::string& text, std::string_view part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

// The image's own write mode comes before the document's; either way one picture comes back.
TEST_F(TBuiltDocument, ImagesAreWrittenByTheirOwnModeBeforeTheDocuments) {
  struct TCase {
    const char* Name;
    TWPObjectWriteRTFModeGlobal DocumentMode;
    TWPObjectWriteRTFMode ObjectMode;
    int Records;
    int Pictures;
  };
  const TCase cases[] = {
      {"document default: standard picture", wobRTF, wobAutomatic, 0, 1},
      {"document: engine record", wobStandard, wobAutomatic, 1, 0},
      {"document: both", wobStandardAndRTF, wobAutomatic, 1, 1},
      {"document: no images", wobDontSaveImages, wobAutomatic, 0, 0},
      {"object: only standard over the document's picture", wobRTF, wobOnlyStandard, 1, 0},
      {"object: only picture over the document's record", wobStandard, wobOnlyRTF, 0, 1},
      {"object: both over no images", wobDontSaveImages, wobBoth, 1, 1},
  };
  std::shared_ptr<TWPOImage> image = TestJpeg();
  ASSERT_NE(image, nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPRTFDataCollection doc;
    TWPRTFDataBlock* block = doc.CheckHasBody();
    doc.SetWriteObjectMode(c.DocumentMode);
    auto own = std::static_pointer_cast<TWPOImage>(image->CloneObject());
    own->SetWriteRTFMode(c.ObjectMode);
    TWPTextObj* picture = block->FirstPar()->AppendNewObject(wpobjImage, false, false);
    picture->SetEmbedded(own);
    picture->SetWidth(1000);
    picture->SetHeight(500);
    const std::string rtf = SaveRtf(doc);
    EXPECT_EQ(CountOf(rtf, "{\\*\\wptobj"), c.Records) << rtf.substr(0, 400);
    EXPECT_EQ(CountOf(rtf, "\\pict\\jpegblip"), c.Pictures) << rtf.substr(0, 400);
    TWPRTFDataCollection back;
    Load(back, rtf, "RTF");
    int images = 0;
    for (const TParagraph* p = back.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      for (int i = 0; i < p->CharCount(); ++i) {
        const TWPTextObj* object = p->ObjectAt(i);
        if (object != nullptr && object->ObjType() == wpobjImage && object->Embedded() != nullptr) ++images;
      }
    }
    EXPECT_EQ(images, c.Records + c.Pictures > 0 ? 1 : 0);
  }
}

// Fields, links and bookmarks inside a footnote are written with its text.
TEST_F(TBuiltDocument, ObjectsInsideFootnotesRoundTrip) {
  TParagraph* p = AddPar(body, u"see");
  p->AppendNewObject(wpobjFootnote, false, false);
  p->AppendChars(u" here", 5, 0);
  TWPRTFDataBlock* note = document.AddBlock(wpIsFootnote, wpraIgnored, "");
  TParagraph* text = AddPar(note, u"read ");
  TWPTextObj* link = text->AppendNewObject(wpobjHyperlink, true, false);
  link->SetSource("http://example.com/");
  text->AppendChars(u"this", 4, 0);
  text->AppendNewObject(wpobjHyperlink, true, true);
  text->AppendNewObject(wpobjBookmark, true, false)->SetName("note");
  text->AppendChars(u"!", 1, 0);
  text->AppendNewObject(wpobjBookmark, true, true)->SetName("note");
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\chftn{\\footnote\\pard read {\\field{\\*\\fldinst{HYPERLINK \"http://example.com/\"}}{\\fldrslt{this}}}"
                     "{\\*\\bkmkstart note}!{\\*\\bkmkend note}}"),
            std::string::npos)
      << rtf;
  ExpectRoundTrip(document);
  // A link left open in the note is closed with it; a stray closing one is left out.
  text->AppendNewObject(wpobjHyperlink, true, false)->SetSource("x");
  AddPar(note, u"more")->AppendNewObject(wpobjMergeField, true, true);
  EXPECT_EQ(BraceDepth(SaveRtf(document)), 0);
}

// A floating picture is placed by a shape; a linked one carries its placement in the field.
TEST_F(TBuiltDocument, FloatingPicturesAreWrittenAsShapes) {
  std::shared_ptr<TWPOImage> image = TestJpeg();
  ASSERT_NE(image, nullptr);
  TParagraph* p = AddPar(body, u"a");
  TWPTextObj* picture = p->AppendNewObject(wpobjImage, false, false);
  picture->SetEmbedded(image);
  picture->SetWidth(1000);
  picture->SetHeight(500);
  picture->SetObjFlags(picture->ObjFlags() | wpobjfRelativeToParagraph | wpobjfAlignRight);
  picture->SetRelX(100);
  picture->SetRelY(200);
  picture->SetWrap(3);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright1100\\shpbottom700\\shpbypara\\shpbxpage"
                     "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv{\\shpwr3\\wpshppos3\\pict\\jpegblip"),
            std::string::npos)
      << rtf.substr(0, 700);
  EXPECT_EQ(BraceDepth(rtf), 0);
  auto linked = std::make_shared<TWPOImage>();
  linked->SetStreamName("pic.png");
  picture->SetEmbedded(linked);
  const std::string field = SaveRtf(document);
  EXPECT_NE(field.find("INCLUDEPICTURE \"pic.png\" MERGEFORMAT \\\\d \\\\w1000 \\\\h500 \\\\pm"), std::string::npos)
      << field;
  EXPECT_NE(field.find(" \\\\px100 \\\\py200 \\\\pw3}}}"), std::string::npos) << field;
}

TEST_F(TBuiltDocument, PictureNamesPrecedeTheStandardPictureAndReadBack) {
  std::shared_ptr<TWPOImage> image = TestJpeg();
  ASSERT_NE(image, nullptr);
  TParagraph* p = AddPar(body, u"a");
  TWPTextObj* named = p->AppendNewObject(wpobjImage, false, false);
  named->SetEmbedded(image);
  named->SetName("logo");
  TWPTextObj* floating = p->AppendNewObject(wpobjImage, false, false);
  floating->SetEmbedded(TestJpeg());
  floating->SetName("plan");
  floating->SetObjFlags(floating->ObjFlags() | wpobjfRelativeToPage);
  TWPTextObj* plain = p->AppendNewObject(wpobjImage, false, false);
  plain->SetEmbedded(TestJpeg());
  for (TWPTextObj* object : {named, floating, plain}) {
    object->SetWidth(1000);
    object->SetHeight(500);
  }
  AddPar(body, u"b");
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("a{\\*\\wppicname{logo}}{\\pict"), std::string::npos) << rtf.substr(0, 600);
  EXPECT_NE(rtf.find("{\\*\\wppicname{plan}}{\\shp"), std::string::npos);
  // Nothing to say for the third one.
  EXPECT_EQ(rtf.find("wppicsource"), std::string::npos);
  TWPRTFDataCollection back;
  Load(back, rtf, "RTF");
  const TParagraph* first = back.Body()->FirstPar();
  ASSERT_EQ(first->ObjectsInOrder().size(), 3u);
  EXPECT_EQ(first->ObjectsInOrder()[0].second->Name(), "logo");
  EXPECT_EQ(first->ObjectsInOrder()[1].second->Name(), "plan");
  EXPECT_EQ(first->ObjectsInOrder()[2].second->Name(), "");
  EXPECT_EQ(SaveRtf(back), rtf);
}

// Right-to-left paragraphs say so; the first paragraph after them says left-to-right.
TEST_F(TBuiltDocument, RightToLeftParagraphsRoundTrip) {
  AddPar(body, u"left");
  AddPar(body, u"right one")->Include(psRightToLeft);
  AddPar(body, u"right two")->Include(psRightToLeft);
  AddPar(body, u"left again");
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\pard\\rtlpar right one\\par\r\nright two\\par\r\n\\pard\\ltrpar left again"), std::string::npos)
      << rtf;
  ExpectRoundTrip(document);
}

// With save bit 10 the cursor's selection is written, and read back into the cursor.
TEST_F(TBuiltDocument, SelectionIsWrittenAndReadBack) {
  TParagraph* first = AddPar(body, u"select from here");
  TParagraph* second = AddPar(body, u"to there");
  document.Cursor().SetSelection(first, 7, 2, second);
  const uint32_t selectionOnly = kSaveSelection;
  const std::string rtf = SaveRtf(document, selectionOnly);
  EXPECT_NE(rtf.find("\\wpparsel7 select"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\wpparsel2 to there"), std::string::npos) << rtf;
  EXPECT_EQ(SaveRtf(document).find("wpparsel"), std::string::npos);
  TWPRTFDataCollection back;
  Load(back, rtf, "RTF");
  const TWPRTFDataCursor& cursor = back.Cursor();
  ASSERT_TRUE(cursor.SelectionExists());
  EXPECT_EQ(cursor.SelStart().Paragraph, back.Body()->FirstPar());
  EXPECT_EQ(cursor.SelStart().Index, 7);
  EXPECT_EQ(cursor.SelEnd().Index, 2);
  EXPECT_EQ(SaveRtf(back, selectionOnly), rtf);
}

TEST(RtfWriter, SelectedCellsAreWrittenAndReadBack) {
  TWPRTFDataCollection document;
  const std::string table = "{\\rtf1{\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell b\\cell c\\cell\\row}\\pard end\\par}";
  Load(document, table, "RTF");
  const TParagraph* row = document.Body()->FirstPar()->ChildPar();
  ASSERT_NE(row, nullptr);
  TParagraph* cellA = row->ChildPar();
  TParagraph* cellB = cellA->NextPar();
  TWPRTFDataCursor& cursor = document.Cursor();
  cursor.GotoPosition(cellA, 0, false, false);
  cursor.SelectCell(false);
  cursor.GotoPosition(cellB, 0, false, false);
  cursor.SelectCell(true);
  ASSERT_EQ(cursor.SelectedCellCount(), 2);
  const uint32_t selectionOnly = kSaveSelection;
  const std::string rtf = SaveRtf(document, selectionOnly);
  EXPECT_EQ(CountOf(rtf, "\\wpcellsel1"), 2) << rtf;
  TWPRTFDataCollection back;
  Load(back, rtf, "RTF");
  EXPECT_EQ(back.Cursor().SelectedCellCount(), 2);
  EXPECT_EQ(SaveRtf(back, selectionOnly), rtf);
}

namespace {

std::vector<uint8_t> HexBytes(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// A 2 x 3 pixel PNG picture.
constexpr std::string_view kSmallPng =
    "89504e470d0a1a0a0000000d4948445200000002000000030802000000368849d60000000b49444154789c"
    "6360c0020000150001aa6597c40000000049454e44ae426082";

}  // namespace

TEST_F(TBuiltDocument, SectionColumnsRoundTrip) {
  TParagraph* first = AddPar(body, u"two columns");
  first->SetAttr(WPAT_COLUMNS, 2);
  first->SetAttr(WPAT_COLUMN_X, 400);
  AddPar(body, u"still the first section");
  TParagraph* second = AddPar(body, u"three columns");
  second->Include(psNewSection);
  second->Include(psNewPage);
  second->SetSectionID(document.NewSectionID());
  second->SetAttr(WPAT_COLUMNS, 3);
  TParagraph* third = AddPar(body, u"one column again");
  third->Include(psNewSection);
  third->SetSectionID(document.NewSectionID());
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\cols2\\colsx400"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\sect\\sectd\\sbkpage\\cols3"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("\\cols", rtf.find("\\cols3") + 1), std::string::npos) << rtf;
  ExpectRoundTrip(document);
}

TEST_F(TBuiltDocument, PageNumberRestartRoundTrips) {
  AddPar(body, u"first section");
  TParagraph* second = AddPar(body, u"numbered from 1 again");
  second->Include(psNewSection);
  second->Include(psRestartPageNr);
  second->SetSectionID(document.NewSectionID());
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\sect\\sectd\\sbknone\\pgnrestart"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
  // The other page number words are read and left alone.
  TWPRTFDataCollection read;
  Load(read, "{\\rtf1\\pgnlcrm first\\sect\\sectd\\pgnrestart second\\par}", "RTF");
  const TParagraph* p = read.Body()->FirstPar();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->NextPar(), nullptr);
  EXPECT_FALSE(p->Has(psRestartPageNr));
  EXPECT_TRUE(p->NextPar()->Has(psRestartPageNr));
}

TEST(RtfWriter, TableStartingAColumnSectionRoundTrips) {
  TWPRTFDataCollection document;
  Load(document, "{\\rtf1\\cols2\\colsx300\\trowd\\cellx1000\\pard\\intbl cell\\cell\\row\\pard after\\par}", "RTF");
  const TParagraph* table = document.Body()->FirstPar();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->IsTable());
  EXPECT_EQ(table->GetAttr(WPAT_COLUMNS, 0), 2);
  EXPECT_EQ(table->GetAttr(WPAT_COLUMN_X, 0), 300);
  EXPECT_NE(SaveRtf(document).find("\\cols2\\colsx300"), std::string::npos);
  ExpectRoundTrip(document);
}

TEST_F(TBuiltDocument, DiagonalCellBordersRoundTrip) {
  const int red = Color(0x0000FF);
  TParagraph* table = AddPar(body, u"")->CreateTable();
  ASSERT_NE(table, nullptr);
  table->SetAttr(WPAT_BoxWidth, 3000);  // the cell widths add up to it
  auto builder = table->BeginRow(nullptr, true);
  TParagraph* both = builder->AddCell();
  both->SetText(u"both", 0);
  both->SetAttr(WPAT_COLWIDTH, 1500);
  both->SetAttr(WPAT_BorderFlags, 16 | 32);
  both->SetAttr(WPAT_BorderTypeDiaTLBR, 0);
  both->SetAttr(WPAT_BorderWidthDiaTLBR, 15);
  both->SetAttr(WPAT_BorderColorDiaTLBR, red);
  both->SetAttr(WPAT_BorderTypeDiaTRBL, 5);
  both->SetAttr(WPAT_BorderWidthDiaTRBL, 30);
  TParagraph* one = builder->AddCell();
  one->SetText(u"one", 0);
  one->SetAttr(WPAT_COLWIDTH, 1500);
  one->SetAttr(WPAT_BorderFlags, 32 | 8);
  one->SetAttr(WPAT_BorderTypeDiaTRBL, 4);
  one->SetAttr(WPAT_BorderTypeB, 0);
  TParagraph::EndRow(std::move(builder));
  AddPar(body, u"after");
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\cldgll\\brdrs\\brdrw15\\brdrcf"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\cldglu\\brdrdot\\brdrw30"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\cldglu\\brdrdb"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
}

TEST_F(TBuiltDocument, PictureCropAndScaleRoundTrip) {
  const std::vector<uint8_t> png = HexBytes(kSmallPng);
  struct TCase {
    const char* Name;
    TWPImageCrop Crop;
    int ScaleX, ScaleY;
    int Width, Height;  // shown size: (base - crops) x scale / 100
    std::vector<std::string> Words;
  };
  const TCase cases[] = {
      {"crop on every side at the goal size", {100, 50, 200, 150, 2000, 1000}, 100, 100, 1700, 800,
       {"\\picwgoal2000\\pichgoal1000", "\\piccropl100\\piccropt50\\piccropr200\\piccropb150"}},
      {"scale only", {0, 0, 0, 0, 1000, 600}, 50, 200, 500, 1200, {"\\picwgoal1000\\pichgoal600\\picscalex50\\picscaley200"}},
      {"negative crop adds room, with a scale", {-100, 0, 0, 200, 1000, 1000}, 150, 100, 1650, 800,
       {"\\picscalex150", "\\piccropl-100", "\\piccropb200"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPRTFDataCollection doc;
    TWPRTFDataBlock* b = doc.CheckHasBody();
    auto image = std::make_shared<TWPOImage>();
    ASSERT_TRUE(image->LoadPictureData(TWPGraphicKind::Png, png));
    image->SetCrop(c.Crop);
    image->SetScale(c.ScaleX, c.ScaleY);
    TWPTextObj* picture = b->FirstPar()->AppendNewObject(wpobjImage, false, false);
    picture->SetEmbedded(image);
    picture->SetWidth(c.Width);
    picture->SetHeight(c.Height);
    const std::string rtf = SaveRtf(doc);
    for (const std::string& word : c.Words) EXPECT_NE(rtf.find(word), std::string::npos) << word << "\n" << rtf;
    TWPRTFDataCollection back;
    Load(back, rtf, "RTF");
    const TWPTextObj* read = back.Body()->FirstPar()->ObjectAt(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Width(), c.Width);
    EXPECT_EQ(read->Height(), c.Height);
    ExpectRoundTrip(doc);
  }
}

TEST_F(TBuiltDocument, ResizedCroppedPictureKeepsItsShownSize) {
  auto image = std::make_shared<TWPOImage>();
  ASSERT_TRUE(image->LoadPictureData(TWPGraphicKind::Png, HexBytes(kSmallPng)));
  image->SetCrop(TWPImageCrop{100, 0, 100, 0, 1200, 800});
  image->SetScale(100, 100);
  TWPTextObj* picture = AddPar(body, u"")->AppendNewObject(wpobjImage, false, false);
  picture->SetEmbedded(image);
  // Resized by the user after the crop was read: twice as wide, the same height.
  picture->SetWidth(2000);
  picture->SetHeight(800);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\picwgoal1200\\pichgoal800\\picscalex200\\piccropl100\\piccropr100"), std::string::npos) << rtf;
  TWPRTFDataCollection back;
  Load(back, rtf, "RTF");
  const TWPTextObj* read = back.Body()->FirstPar()->ObjectAt(0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Width(), 2000);
  EXPECT_EQ(read->Height(), 800);
}

TEST_F(TBuiltDocument, HiddenParagraphsAndSingleBookmarksRoundTrip) {
  TParagraph* hidden = AddPar(body, u"hidden");
  hidden->Include(psHiddenParagraph);
  TParagraph* shown = AddPar(body, u"shown ");
  shown->AppendNewObject(wpobjBookmark, false, false)->SetName("single");
  TWPTextObj* open = shown->AppendNewObject(wpobjBookmark, true, false);
  open->SetName("range");
  shown->AppendChars(u"inside", 6, 0);
  TWPTextObj* close = shown->AppendNewObject(wpobjBookmark, true, true);
  close->SetName("range");
  close->SetPairId(open->PairId());
  AddPar(body, u"hidden again")->Include(psHiddenParagraph);
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\wpparhide1 hidden"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\*\\bkmksingle single}"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
  TWPRTFDataCollection back;
  Load(back, rtf, "RTF");
  const TParagraph* p = back.Body()->FirstPar();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Has(psHiddenParagraph));
  ASSERT_NE(p->NextPar(), nullptr);
  EXPECT_FALSE(p->NextPar()->Has(psHiddenParagraph));
  const TWPTextObj* single = p->NextPar()->ObjectAt(6);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->ObjType(), wpobjBookmark);
  EXPECT_FALSE(single->IsPaired());
  EXPECT_EQ(single->Name(), "single");
}

TEST_F(TBuiltDocument, SectionAfterAFootnoteStillBreaks) {
  TParagraph* p = AddPar(body, u"see");
  p->AppendNewObject(wpobjFootnote, false, false);
  TParagraph* second = AddPar(body, u"next section");
  second->Include(psNewSection);
  second->SetSectionID(document.NewSectionID());
  second->SetAttr(WPAT_COLUMNS, 2);
  TWPRTFDataBlock* note = document.AddBlock(wpIsFootnote, wpraIgnored, "");
  AddPar(note, u"the note");
  const std::string rtf = SaveRtf(document);
  EXPECT_NE(rtf.find("\\sect\\sectd\\sbknone\\cols2"), std::string::npos) << rtf;
  ExpectRoundTrip(document);
}
