// Small RTF documents of ordinary office content, read, laid out with the fake font and painted: their
// pages come out as the documents were written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "IoTestSupport.h"
#include "WPFakePlatform.h"
#include "WPFieldResults.h"
#include "WPPagePaint.h"
#include "WPPagination.h"
#include "WPUtf8.h"

namespace zant {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZANT_RTF_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fixture read and laid out with its field results at the given resolution.
struct TDocumentPages {
  explicit TDocumentPages(const std::string& fixture, int resolution = 1440) {
    const std::string data = Fixture(fixture);
    EXPECT_FALSE(data.empty()) << "missing fixture " << fixture;
    EXPECT_TRUE(testing_io::Load(Document, data, "RTF"));
    Engine.SetResolution(resolution, resolution);
    Body = Document.CheckHasBody();
    Fields.Paginate(*Body);
  }
  ~TDocumentPages() { Engine.SetObjectDisplay(nullptr); }

  TWPVirtPageList& Pages() { return Paginator.Pages(*Body); }
  std::vector<std::string> Paint(int page) {
    TWPPagePainter painter(Engine, Paginator);
    painter.SetFieldResults(&Fields);
    painter.Options.Printing = true;
    TWPRecordingCanvas canvas;
    painter.PaintPage(canvas, Pages().Page(page));
    return canvas.Calls();
  }

  TWPRTFDataCollection Document;
  TWPFakePlatform Platform;
  TWPRTFEngineBasis Engine{Document, Platform};
  TWPPaginator Paginator{Engine};
  TWPFieldResults Fields{Engine, &Paginator};
  TWPRTFDataBlock* Body = nullptr;
};

struct TPageSize {
  int Width;
  int Height;
};

TEST(DocumentPages, LandscapePagesAreWiderThanHighHoweverTheFileStatesThem) {
  struct TCase {
    const char* Fixture;
    std::vector<TPageSize> Sizes;
  };
  const TCase cases[] = {
      {"landscape-turned.rtf", {{16838, 11906}}},
      // Portrait, then a landscape section stated with portrait sizes, then document page words after a
      // section break that opens with a table: each section starts its own page.
      {"landscape-sections.rtf", {{11906, 16838}, {16838, 11906}, {16838, 11906}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TDocumentPages laid(c.Fixture);
    ASSERT_EQ(static_cast<int>(c.Sizes.size()), laid.Pages().Count());
    for (int i = 0; i < laid.Pages().Count(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      EXPECT_EQ(c.Sizes[static_cast<size_t>(i)].Width, laid.Pages().Page(i).WidthTwips);
      EXPECT_EQ(c.Sizes[static_cast<size_t>(i)].Height, laid.Pages().Page(i).HeightTwips);
    }
  }
}

// The texts painted on a page, in painting order.
std::vector<std::string> PaintedTexts(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    if (c.rfind("text ", 0) != 0) continue;
    const size_t open = c.find('\'');
    const size_t close = c.find('\'', open + 1);
    if (open != std::string::npos && close != std::string::npos) out.push_back(c.substr(open + 1, close - open - 1));
  }
  return out;
}

TEST(DocumentPages, ListNumbersBulletsAndOldNumberingArePainted) {
  TDocumentPages laid("numbering.rtf");
  const std::vector<std::string> texts = PaintedTexts(laid.Paint(0));
  std::vector<std::string> labels;
  for (size_t i = 0; i + 1 < texts.size(); i += 2) labels.push_back(texts[i]);
  // Level 2 and 3 count within their parents and show the numbers of the levels above them as their level
  // texts say; Word's bullet code of the Symbol font shows as a bullet.
  const std::vector<std::string> expected = {"1.", "1.1.", "1.1.1.", "1.1.2.", "1.2.", "2.", "\u2022", "\u2022", "1)", "2)"};
  ASSERT_EQ(expected.size(), labels.size()) << ::testing::PrintToString(texts);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i], labels[i]);
  }
}

// The y of the text calls that paint the given text.
std::vector<int> TextYs(const std::vector<std::string>& calls, const std::string& text) {
  std::vector<int> out;
  for (const std::string& c : calls) {
    if (c.rfind("text ", 0) != 0 || c.find("'" + text + "'") == std::string::npos) continue;
    out.push_back(std::stoi(c.substr(c.find(',') + 1)));
  }
  return out;
}

TEST(DocumentPages, FootnotesAreNumberedAndStandAtTheFootOfTheirPageBelowASeparator) {
  TDocumentPages laid("footnotes.rtf");
  ASSERT_EQ(2, laid.Pages().Count());
  struct TCase {
    int Page;
    std::vector<std::string> Marks;
    std::vector<const TWPRTFDataBlock*> Notes;
  };
  std::vector<const TWPRTFDataBlock*> blocks;
  for (int b = 0; b < laid.Document.BlockCount(); ++b) {
    if (laid.Document.BlockAt(b)->Kind() == wpIsFootnote) blocks.push_back(laid.Document.BlockAt(b));
  }
  ASSERT_EQ(3u, blocks.size());
  const TCase cases[] = {{0, {"1", "2"}, {blocks[0], blocks[1]}}, {1, {"3"}, {blocks[2]}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.Page + 1));
    const TWPVirtPage& page = laid.Pages().Page(c.Page);
    EXPECT_EQ(c.Notes, std::vector<const TWPRTFDataBlock*>(page.Footnotes.begin(), page.Footnotes.end()));
    const std::vector<std::string> calls = laid.Paint(c.Page);
    const int bodyBottom = page.Height - page.Bottom;
    for (const std::string& mark : c.Marks) {
      SCOPED_TRACE("mark " + mark);
      // The mark in the text near the top and the footnote's number near the foot.
      std::vector<int> ys = TextYs(calls, mark);
      ASSERT_EQ(2u, ys.size());
      std::sort(ys.begin(), ys.end());
      EXPECT_LT(ys[0], page.Top + 1440);
      EXPECT_GT(ys[1], page.FootnoteTop);
      EXPECT_LE(ys[1], bodyBottom);
    }
    // One separator line above the footnotes.
    int separators = 0;
    for (const std::string& call : calls) {
      if (call.rfind("line ", 0) != 0) continue;
      const int y = std::stoi(call.substr(call.find(',') + 1));
      if (y < page.FootnoteTop && y > page.BodyBottom) ++separators;
    }
    EXPECT_EQ(1, separators);
  }
}

TEST(DocumentPages, ALineWhoseFootnoteDoesNotFitMovesToTheNextPageWithIt) {
  std::string rtf = "{\\rtf1\\ansi\\paperw11906\\paperh8000\\margt1000\\margb1000";
  for (int i = 0; i < 200; ++i) rtf += " Filler words of the body";
  rtf += ". The last words{\\chftn{\\footnote\\pard";
  for (int i = 0; i < 8; ++i) rtf += " A long footnote of several lines";
  rtf += "}} and more text after the mark.\\par}";
  TWPRTFDataCollection document;
  ASSERT_TRUE(testing_io::Load(document, rtf, "RTF"));
  TWPFakePlatform platform;
  TWPRTFEngineBasis engine(document, platform);
  engine.SetResolution(1440, 1440);
  TWPPaginator paginator(engine);
  TWPFieldResults fields(engine, &paginator);
  TWPRTFDataBlock* body = document.CheckHasBody();
  fields.Paginate(*body);
  TWPVirtPageList& pages = paginator.Pages(*body);
  int noteCount = 0;
  for (int i = 0; i < pages.Count(); ++i) {
    const TWPVirtPage& page = pages.Page(i);
    SCOPED_TRACE("page " + std::to_string(i + 1));
    noteCount += static_cast<int>(page.Footnotes.size());
    if (page.Footnotes.empty()) continue;
    // The footnote stands below the last body line of its page, with the line of its mark on that page.
    ASSERT_FALSE(page.Lines.empty());
    const TWPVirtLine& last = page.Lines.back();
    EXPECT_LE(last.Y + last.Height, page.BodyBottom);
    EXPECT_GE(page.FootnoteTop, page.BodyBottom);
    EXPECT_LE(page.FootnoteTop + paginator.BlockHeight(*page.Footnotes[0], false), page.Height - page.Bottom);
  }
  EXPECT_EQ(1, noteCount);
  engine.SetObjectDisplay(nullptr);
}

TEST(DocumentPages, SectionsStartPagesWithTheirOwnMarginsAndAPageBreakFirstLeavesAnEmptyPage) {
  TDocumentPages laid("sections.rtf");
  ASSERT_EQ(3, laid.Pages().Count());
  struct TCase {
    int Page;
    int Left;
    size_t Lines;
  };
  // The section break ends a paragraph of its own on page 2, as it does in the program that wrote the file.
  const TCase cases[] = {{0, 1000, 1}, {1, 1000, 2}, {2, 3000, 2}};  // the narrower section wraps its line
  for (const TCase& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.Page + 1));
    const TWPVirtPage& page = laid.Pages().Page(c.Page);
    EXPECT_EQ(c.Left, page.LeftTwips);
    EXPECT_EQ(c.Lines, page.Lines.size());
  }
  // The first page holds only the empty paragraph before the break.
  EXPECT_EQ(0, laid.Pages().Page(0).Lines[0].Paragraph->CharCount());
}

TEST(DocumentPages, ColumnBreakMovesTextToTheNextColumnAndALineDividesThem) {
  TDocumentPages laid("columns.rtf");
  ASSERT_EQ(1, laid.Pages().Count());
  const TWPVirtPage& page = laid.Pages().Page(0);
  ASSERT_EQ(2u, page.Columns.size());
  ASSERT_EQ(2u, page.Lines.size());
  EXPECT_LT(page.Lines[0].X, page.Columns[1].Left);
  EXPECT_GE(page.Lines[1].X, page.Columns[1].Left);
  EXPECT_EQ(page.Lines[0].Y, page.Lines[1].Y);
  // A vertical line in the gap, from the body's top to its bottom.
  const int middle = (page.Columns[0].Left + page.Columns[0].Width + page.Columns[1].Left) / 2;
  const std::string expected = "line " + std::to_string(middle) + "," + std::to_string(page.BodyTop) + "-" +
                               std::to_string(middle) + "," + std::to_string(page.BodyBottom);
  const std::vector<std::string> calls = laid.Paint(0);
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                          [&](const std::string& call) { return call.rfind(expected, 0) == 0; }))
      << ::testing::PrintToString(calls);
}

TEST(DocumentPages, EquationFieldsShowTheirArgumentsNotTheirSwitches) {
  TDocumentPages laid("eq-field.rtf");
  std::string shown;
  for (const std::string& text : PaintedTexts(laid.Paint(0))) shown += text;
  EXPECT_EQ("Text1 and 1 2", shown);
}

TEST(DocumentPages, ARowWhoseCellsLackTheTableWordIsLaidOutAsATable) {
  TDocumentPages laid("row-without-intbl.rtf");
  const TWPVirtPage& page = laid.Pages().Page(0);
  std::map<std::u16string, const TWPVirtLine*> lines;
  for (const TWPVirtLine& line : page.Lines) {
    if (line.Paragraph != nullptr) lines[std::u16string(line.Paragraph->CharItems(), line.Paragraph->CharCount())] = &line;
  }
  ASSERT_EQ(4u, lines.size());
  EXPECT_TRUE(lines[u"A1"]->Paragraph->IsCell() || lines[u"A1"]->Paragraph->ParentPar() != nullptr);
  EXPECT_EQ(lines[u"A1"]->Y, lines[u"B1"]->Y);
  EXPECT_GE(lines[u"B1"]->X - lines[u"A1"]->X, 4000 - 200);
  EXPECT_GT(lines[u"After"]->Y, lines[u"A1"]->Y);
}

TEST(DocumentPages, TableCellsArePaddedAlignedOnceAndShareTheirBorders) {
  TDocumentPages laid("table-cells.rtf");
  const TWPVirtPage& page = laid.Pages().Page(0);
  std::map<std::u16string, const TWPVirtLine*> lines;
  for (const TWPVirtLine& line : page.Lines) {
    if (line.Paragraph != nullptr && line.Paragraph->CharCount() > 0) {
      lines[std::u16string(line.Paragraph->CharItems(), line.Paragraph->CharCount())] = &line;
    }
  }
  const int left = page.Left;  // the table starts at the margin
  // The row padding of 300 twips (and the 10 twips border) insets the text of each cell.
  EXPECT_EQ(left + 310, lines[u"Top text"]->X);
  EXPECT_EQ(left + 3000 + 310, lines[u"Centred text"]->X);
  // The first row is 1200 high: centred text in its middle, bottom text at its bottom, each moved once.
  const TWPVirtLine& top = *lines[u"Top text"];
  const TWPVirtLine& centred = *lines[u"Centred text"];
  const TWPVirtLine& bottom = *lines[u"Bottom text"];
  // (within the cell's borders)
  EXPECT_NEAR(top.Y + (1200 - top.Height) / 2, centred.Y, 30);
  EXPECT_NEAR(top.Y + 1200 - top.Height, bottom.Y, 30);
  // The vertically merged cell shows its text at its top, and rows 2 and 3 follow the first one.
  EXPECT_NEAR(top.Y + 1200, lines[u"Merged"]->Y, 30);
  EXPECT_GT(lines[u"B3"]->Y, lines[u"B2"]->Y);

  // Each inner border is painted once: the band between the first two cells of the first row.
  const std::vector<std::string> calls = laid.Paint(0);
  int bandsAtFirstInnerBorder = 0;
  const std::regex vertical(R"(^line (-?\d+),(-?\d+)-(-?\d+),(-?\d+))");
  for (const std::string& call : calls) {
    std::smatch m;
    if (!std::regex_search(call, m, vertical) || m[1].str() != m[3].str()) continue;
    const int x = std::stoi(m[1].str()), y1 = std::stoi(m[2].str());
    if (std::abs(x - (left + 3000)) <= 20 && y1 < top.Y + 600) ++bandsAtFirstInnerBorder;
  }
  EXPECT_EQ(1, bandsAtFirstInnerBorder) << ::testing::PrintToString(calls);
}

TEST(DocumentPages, CentredAndRightAlignedPicturesAreAlignedWithTheirWidth) {
  TDocumentPages laid("aligned-pictures.rtf");
  const TWPVirtPage& page = laid.Pages().Page(0);
  ASSERT_GE(page.Lines.size(), 2u);
  const int text = page.Width - page.Left - page.Right;  // 9906 twips
  struct TCase {
    const char* Name;
    int Line;
    int ExpectedStart;  // of the 2000 twips wide picture
  };
  const TCase cases[] = {{"centred", 0, page.Left + (text - 2000) / 2}, {"right", 1, page.Left + text - 2000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TWPVirtLine& record = page.Lines[static_cast<size_t>(c.Line)];
    const TWPParLayout& layout = *ParLayout(*record.Paragraph);
    const int start = record.X + layout.Chars[0].Lead;
    EXPECT_NEAR(c.ExpectedStart, start, 2);
  }
}

TEST(DocumentPages, CapitalsSmallCapitalsLetterSpacingAndScalingTakeTheirRoom) {
  TDocumentPages laid("character-spacing.rtf");
  const std::vector<std::string> calls = laid.Paint(0);
  // The fake font gives every character of 11 pt 100 twips.
  struct TCase {
    const char* Text;
    const char* Advances;
  };
  const TCase cases[] = {
      {"'CAPS'", "adv 100 100 100 100"},
      {"'S'", "adv 100"},
      {"'MALL'", "adv 80 80 80 80"},          // small capitals at 80 %
      // Condensed by 20 twips a letter, then expanded by 40.
      {"' tight wide'", "adv 100 80 80 80 80 80 100 140 140 140 140"},
      // Horizontal scaling of 150 % and 50 %, then back to the designed width.
      {"'broad'", "adv 150 150 150 150 150"},
      {"'slim'", "adv 50 50 50 50"},
      {"'plain'", "adv 100 100 100 100 100"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto found = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
      return call.rfind("text ", 0) == 0 && call.find(c.Text) != std::string::npos;
    });
    ASSERT_NE(found, calls.end()) << ::testing::PrintToString(calls);
    EXPECT_NE(found->find(c.Advances), std::string::npos) << *found;
  }
}

TEST(DocumentPages, RaisedLoweredShadowedAndShadedTextIsPainted) {
  TDocumentPages laid("character-effects.rtf");
  const std::vector<std::string> calls = laid.Paint(0);
  auto yOf = [&](const std::string& text) {
    const std::vector<int> ys = TextYs(calls, text);
    return ys.empty() ? -1 : ys.back();
  };
  const int base = yOf("base ");
  ASSERT_GT(base, 0) << ::testing::PrintToString(calls);
  EXPECT_EQ(base - 60, yOf("raised"));  // 3 points up
  EXPECT_EQ(base + 60, yOf("lowered"));
  EXPECT_EQ(2u, TextYs(calls, "shadow").size());  // the shadow and the text
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) {
    return c.rfind("fill ", 0) == 0 && c.find("color " + std::to_string(0x00FFFF)) != std::string::npos;
  })) << "the yellow character shading";
}

// The text of a header block's first paragraph, or "" for none.
std::u16string HeaderText(const TWPVirtPage& page) {
  if (page.HeaderBlock == nullptr || page.HeaderBlock->FirstPar() == nullptr) return u"";
  const TParagraph& p = *page.HeaderBlock->FirstPar();
  return std::u16string(p.CharItems(), static_cast<size_t>(p.CharCount()));
}

TEST(DocumentPages, FirstPageHeadersShowOnlyOnATitlePage) {
  struct TCase {
    const char* Fixture;
    std::u16string First;
    std::u16string Second;
  };
  const TCase cases[] = {
      {"title-page.rtf", u"Running header", u"Running header"},          // no title page: the first-page header is not used
      {"title-page-on.rtf", u"First page header", u"Running header"},
      {"title-page-empty.rtf", u"", u"Running header"},                  // a title page without a header of its own
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TDocumentPages laid(c.Fixture);
    ASSERT_EQ(2, laid.Pages().Count());
    EXPECT_EQ(c.First, HeaderText(laid.Pages().Page(0)));
    EXPECT_EQ(c.Second, HeaderText(laid.Pages().Page(1)));
  }
}

TEST(DocumentPages, EachSectionHasATitlePageOnlyWhenItSaysSo) {
  // The later sections have no headers of their own and show the first section's.
  TDocumentPages laid("title-page-sections.rtf");
  ASSERT_EQ(3, laid.Pages().Count());
  EXPECT_EQ(u"First page header", HeaderText(laid.Pages().Page(0)));
  EXPECT_EQ(u"Running header", HeaderText(laid.Pages().Page(1)));
  EXPECT_EQ(u"First page header", HeaderText(laid.Pages().Page(2)));
}

TEST(DocumentPages, DecimalTabsAlignTheDecimalPoint) {
  TDocumentPages laid("decimal-tabs.rtf");
  const TWPVirtPage& page = laid.Pages().Page(0);
  ASSERT_EQ(3u, page.Lines.size());
  // The fake font is 100 twips a character: the decimal point (or the end of a whole number) stands at 3000.
  const int expected[] = {3000 - 200, 3000 - 400, 3000 - 100};  // where the number starts
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TWPParLayout& layout = *ParLayout(*page.Lines[i].Paragraph);
    const int start = layout.Lines[0].X + layout.Chars[0].Width + layout.Chars[1].Lead + layout.Chars[2].Lead;
    EXPECT_EQ(expected[i], start);
  }
}

TEST(DocumentPages, TextWithoutAnySizeIsTwelvePointAsRtfDefinesIt) {
  TWPRTFDataCollection document;
  ASSERT_TRUE(testing_io::Load(document, "{\\rtf1{\\stylesheet{\\s13 Heading 2;}}\\pard\\s13\\plain hello\\par}", "RTF"));
  EXPECT_EQ(1200, document.DefaultFont().Size());
  TWPRTFDataCollection sized;
  ASSERT_TRUE(testing_io::Load(sized, "{\\rtf1{\\stylesheet{\\s0\\fs20 Normal;}}\\pard\\plain hello\\par}", "RTF"));
  EXPECT_EQ(1000, sized.DefaultFont().Size());
}

TEST(DocumentPages, HeaderShapeStandsAtItsPlaceWithoutPushingTheBodyDown) {
  TDocumentPages laid("header-shape.rtf");
  ASSERT_EQ(1, laid.Pages().Count());
  const TWPVirtPage& page = laid.Pages().Page(0);
  // The shape is taller than the page's body but does not wrap: the header keeps its one line.
  EXPECT_EQ(1440, page.BodyTop);
  ASSERT_FALSE(page.Lines.empty());
  EXPECT_EQ(1440, page.Lines.front().Y);
  ASSERT_EQ(1u, page.Images.size());
  const TWPPageImage& image = page.Images.front();
  // From the margin and from the header paragraph, which starts 300 below the page top.
  EXPECT_EQ(1440 + 600, image.X);
  EXPECT_EQ(300 + 300, image.Y);
  EXPECT_EQ(3000, image.Width);
  EXPECT_EQ(14000, image.Height);
  EXPECT_EQ(1, image.WrapFlags) << "behind the text, no wrap";
  const std::vector<std::string> calls = laid.Paint(0);
  const auto picture = std::find_if(calls.begin(), calls.end(),
                                    [](const std::string& call) { return call.rfind("image ", 0) == 0; });
  const auto text = std::find_if(calls.begin(), calls.end(),
                                 [](const std::string& call) { return call.find("'Body text'") != std::string::npos; });
  ASSERT_NE(picture, calls.end()) << ::testing::PrintToString(calls);
  ASSERT_NE(text, calls.end());
  EXPECT_LT(picture - calls.begin(), text - calls.begin()) << "a picture behind the text is painted first";
}

// The placed line of the paragraph whose text starts so.
const TWPVirtLine* LineStarting(const TWPVirtPage& page, const std::u16string& start, int line) {
  for (const TWPVirtLine& record : page.Lines) {
    const TParagraph* p = record.Paragraph;
    if (p != nullptr && record.Line == line && std::u16string(p->CharItems(), p->CharCount()).rfind(start, 0) == 0) {
      return &record;
    }
  }
  return nullptr;
}

TEST(DocumentPages, PositionedParagraphsStandInTheirFramesAndKeepTheTextOut) {
  TDocumentPages laid("frames.rtf");
  ASSERT_EQ(1, laid.Pages().Count());
  const TWPVirtPage& page = laid.Pages().Page(0);
  auto lineOf = [&](const std::u16string& start, int line) { return LineStarting(page, start, line); };
  struct TCase {
    const char16_t* Start;
    int Line;
    int X;
    int Y;
  };
  // The fake font: 100 twips a character, lines 1000 high.
  const TCase cases[] = {
      {u"Before", 0, 1440, 1440},
      {u"Framed", 0, 6000, 8000},  // from the page's corner, broken at the frame's 2000 twips
      {u"Framed", 1, 6000, 9000},
      {u"Same", 0, 6000, 10000},   // the next paragraph of the same frame stands below
      {u"Right", 0, 12240 - 1440 - 1000, 1440 + 500},  // right in the margins
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Line) + " of " + NarrowUtf8(c.Start));
    const TWPVirtLine* record = lineOf(c.Start, c.Line);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(c.X, record->X);
    EXPECT_EQ(c.Y, record->Y);
  }
  // The frame without text beside it moves the following paragraph below itself.
  const TWPVirtLine* after = lineOf(u"After", 0);
  ASSERT_NE(after, nullptr);
  EXPECT_GE(after->Y, 1440 + 500 + 1000);
  EXPECT_EQ(1440, after->X);
}

TEST(DocumentPages, TextBoxesStandAtTheirShapesAndWrapAsTheShapeSays) {
  TDocumentPages laid("text-boxes.rtf");
  ASSERT_EQ(1, laid.Pages().Count());
  const TWPVirtPage& page = laid.Pages().Page(0);
  struct TCase {
    const char16_t* Start;
    int X;
    int Y;
  };
  // The fake font's lines are 1091 high at 12 points. Insets (144, 72) and the 40-twip outline lie inside the box.
  const TCase cases[] = {
      {u"Body before", 1440, 1440},
      {u"Through", 1440, 2531},
      {u"Floating", 1440 + 144, 2531 + 200 + 72},  // from the margin and from its paragraph, without outline
      {u"Under", 1440, 3622},                       // the box in front of the text keeps no room
      {u"Anchor", 1440, 4713},
      {u"Box line one", 3000 + 144 + 40, 6000 + 72 + 40},  // from the page's corner
      {u"Box line two", 3000 + 144 + 40, 6000 + 72 + 40 + 1091},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(NarrowUtf8(c.Start));
    const TWPVirtLine* record = LineStarting(page, c.Start, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(c.X, record->X);
    EXPECT_EQ(c.Y, record->Y);
  }
  // The box with text above and below it only pushes the line it would cover below itself.
  const TWPVirtLine* after = LineStarting(page, u"Body after", 0);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(1440, after->X);
  EXPECT_GE(after->Y, 6000 + 2 * (72 + 40) + 2 * 1091);
}

TEST(DocumentPages, EndnotesFollowTheTextBelowALineAndAreNumberedOnTheirOwn) {
  TDocumentPages laid("footnotes-and-endnotes.rtf");
  ASSERT_EQ(1, laid.Pages().Count());
  const TWPVirtPage& page = laid.Pages().Page(0);
  ASSERT_EQ(1u, page.Footnotes.size()) << "only the footnote stands at the page's foot";
  const TWPVirtLine* body = nullptr;
  const TWPVirtLine* endnote = nullptr;
  for (const TWPVirtLine& record : page.Lines) {
    if (record.Paragraph == nullptr) continue;
    if (record.Paragraph->Block() == laid.Body) body = &record;
    else if (TWPFootnotes::IsEndnote(*record.Paragraph->Block())) endnote = &record;
  }
  ASSERT_NE(body, nullptr);
  ASSERT_NE(endnote, nullptr);
  EXPECT_EQ(body->X, endnote->X);
  EXPECT_GT(page.EndnoteSeparatorY, body->Y + body->Height);
  EXPECT_GT(endnote->Y, page.EndnoteSeparatorY);
  EXPECT_LT(endnote->Y + endnote->Height, page.FootnoteTop) << "above the footnotes";
  // Each kind counts from 1.
  const TWPFootnotes& notes = laid.Paginator.Footnotes();
  EXPECT_EQ(1, notes.BlockNumber(page.Footnotes.front()));
  EXPECT_EQ(1, notes.BlockNumber(endnote->Paragraph->Block()));
  const std::vector<std::string> calls = laid.Paint(0);
  EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                         [](const std::string& call) { return call.find("An endnote.") != std::string::npos; }),
            calls.end())
      << ::testing::PrintToString(calls);
}

TEST(DocumentPages, AContinuousSectionChangesTheColumnsBelowTheTextOnTheSamePage) {
  TDocumentPages laid("columns-continuous.rtf");
  ASSERT_EQ(1, laid.Pages().Count());
  const TWPVirtPage& page = laid.Pages().Page(0);
  std::vector<TWPVirtLine> lines;
  for (const TWPVirtLine& record : page.Lines) {
    if (record.Paragraph != nullptr && ParLayout(*record.Paragraph)->Lines[record.Line].Count > 0) lines.push_back(record);
  }
  ASSERT_EQ(4u, lines.size());
  const TWPVirtLine& above = lines[0];
  const TWPVirtLine& left = lines[1];
  const TWPVirtLine& right = lines[2];
  const TWPVirtLine& below = lines[3];
  EXPECT_EQ(1440, above.Y);
  // The section breaks stand in empty paragraphs of their own, one line each.
  EXPECT_EQ(above.Y + 2 * above.Height, left.Y) << "the two columns start below the text before them";
  EXPECT_EQ(left.Y, right.Y);
  EXPECT_EQ(1440, left.X);
  // Two columns of (9360 - 720) / 2 twips with a gap of 720.
  EXPECT_EQ(1440 + 4320 + 720, right.X);
  EXPECT_EQ(left.Y + 2 * left.Height, below.Y) << "one column again below the tallest column";
  EXPECT_EQ(1440, below.X);
  ASSERT_EQ(1u, page.Columns.size());
  // The line between the columns runs only beside them.
  const std::string expected = "line " + std::to_string(1440 + 4320 + 360) + "," + std::to_string(left.Y) + "-" +
                               std::to_string(1440 + 4320 + 360) + "," + std::to_string(below.Y);
  const std::vector<std::string> calls = laid.Paint(0);
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                          [&](const std::string& call) { return call.rfind(expected, 0) == 0; }))
      << ::testing::PrintToString(calls);
}

TEST(DocumentPages, AFootnoteTallerThanThePageContinuesOnTheNextPages) {
  TDocumentPages laid("footnote-taller-than-page.rtf");
  ASSERT_GE(laid.Pages().Count(), 3);
  TWPRTFDataBlock* note = nullptr;
  int shown = 0;
  int expectedFrom = 0;
  for (int i = 0; i < laid.Pages().Count(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const TWPVirtPage& page = laid.Pages().Page(i);
    ASSERT_EQ(page.Footnotes.size(), page.FootnoteParts.size());
    EXPECT_EQ(i > 0, page.ContinuesNotes || page.Footnotes.empty());
    int used = 0;
    for (size_t k = 0; k < page.Footnotes.size(); ++k) {
      note = page.Footnotes[k];
      const TWPVirtPage::TNotePart part = page.FootnoteParts[k];
      EXPECT_EQ(expectedFrom, part.From) << "each part starts where the one before ended";
      const int to = part.To < 0 ? laid.Paginator.BlockHeight(*note, false) : part.To;
      EXPECT_GT(to, part.From);
      used += to - part.From;
      expectedFrom = to;
    }
    shown += used;
    EXPECT_LE(page.FootnoteTop + used, page.NotesBottom) << "the notes stay above the bottom margin";
    for (const TWPVirtLine& line : page.Lines) EXPECT_LE(line.Y + line.Height, page.BodyBottom);
  }
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(laid.Paginator.BlockHeight(*note, false), shown) << "every line of the note is shown once";
  // The painted note lines, each once.
  int painted = 0;
  for (int i = 0; i < laid.Pages().Count(); ++i) {
    for (const std::string& text : PaintedTexts(laid.Paint(i))) painted += text.find("Note line") != std::string::npos;
  }
  EXPECT_EQ(10, painted);
}

TEST(DocumentPages, AListLevelWithoutNumberTextStillTabsToTheIndent) {
  TDocumentPages laid("list-empty-number.rtf");
  ASSERT_EQ(1, laid.Pages().Count());
  const TWPVirtPage& page = laid.Pages().Page(0);
  ASSERT_FALSE(page.Lines.empty());
  // A level without indents hangs its number by 360 twips; the tab after the empty number reaches the indent.
  EXPECT_EQ(1440 + 360, page.Lines.front().X) << "the empty number is followed by its tab";
}

}  // namespace
}  // namespace zant
