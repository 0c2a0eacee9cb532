// Text object display: field commands, date pictures, field results per page, markers, references, sizes
// measured by line layout, and results painted per page without disturbing the document.
#include <algorithm>

#include "LayoutTestSupport.h"

#include "WPAttrCodes.h"
#include "WPCursor.h"
#include "WPFieldResults.h"
#include "WPPagePaint.h"
#include "WPPagination.h"

namespace zant {
namespace {

using testing_support::LayoutTest;

// Thursday 5 March 2026, 14:07:09.
TWPDateTime Moment() {
  // The parts are set by hand, so DayOfWeek must agree with the date: the dddd picture below is
  // expected to give čtvrtek for the 4.
  TWPDateTime when;
  when.Year = 2026;
  when.Month = 3;
  when.Day = 5;
  when.Hour = 14;
  when.Minute = 7;
  when.Second = 9;
  when.DayOfWeek = 4;
  return when;
}

TEST(FieldCommands, SwitchesValuesAndNumbers) {
  // A switch followed by a value is stored as one entry, "f=Symbol"; a switch with nothing after
  // it, like \h, stays a bare "h". That is why Value finds a switch in either letter case, yet
  // returns false for h although the entry exists.
  const TWPWordCommands symbol = TWPWordCommands::Parse("SYMBOL 61623 \\f Symbol \\s 12.5 \\h");
  EXPECT_EQ((std::vector<std::string>{"SYMBOL", "61623", "f=Symbol", "s=12.5", "h"}), symbol.Entries());
  EXPECT_EQ(61623, symbol.FirstNumber());
  std::string value;
  ASSERT_TRUE(symbol.Value("F", value));
  EXPECT_EQ("Symbol", value);
  double size = 0;
  ASSERT_TRUE(symbol.NumberValue("s", size));
  EXPECT_DOUBLE_EQ(12.5, size);
  EXPECT_FALSE(symbol.Value("h", value));

  struct TCase {
    const char* Name;
    const char* Command;
    const char* Picture;
  };
  // Each pair of backslashes in these literals is one in the command, so the cases hold one, two
  // and three. All must be taken as the same \@ switch, with the quotes around the picture
  // removed.
  const TCase cases[] = {
      {"one backslash, quoted", "\\@ \"dd.MM.yyyy\"", "dd.MM.yyyy"},
      {"two backslashes", "\\\\@ d.M.yyyy", "d.M.yyyy"},
      {"three backslashes", "\\\\\\@ \"h:mm am/pm\"", "h:mm am/pm"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string picture;
    ASSERT_TRUE(TWPWordCommands::Parse(c.Command).Picture(picture));
    EXPECT_EQ(c.Picture, picture);
  }
  // Neither a signed number nor digits after a letter count as a number, so nothing is found and
  // the result is 0.
  EXPECT_EQ(0, TWPWordCommands::Parse("PAGE -3 x12").FirstNumber());
}

TEST(DatePictures, CodesQuotesAndRejectedPictures) {
  struct TCase {
    const char* Picture;
    const char* Expected;
  };
  // The code mm depends on its surroundings: after an hour code it means minutes (hh-mm-ss gives
  // 14-07-09), otherwise the month (yyyy-mm-dd gives 03). The code n is the minute in any case,
  // and a/p switches h to twelve hours, so 14 becomes 2. In the last picture the percent signs are
  // plain text, while d and n outside the quotes still turn into 5 and 7.
  const TCase cases[] = {
      {"yyyy-mm-dd", "2026-03-05"},
      {"yyyy-m-d", "2026-3-5"},
      {"yyyy \"rok\" mm \"měsíc\" dd \"den\"", "2026 rok 03 měsíc 05 den"},
      {"hh-mm-ss", "14-07-09"},
      {"yyyy-mm-dd h:n:s a/p", "2026-03-05 2:7:9 p"},
      {"mm-dd-yyyy", "03-05-2026"},
      {"mmmm, d, yyyy", "březen, 5, 2026"},
      {"dddd dd.MM.yy", "čtvrtek 05.03.26"},
      {"HH:mm", "14:07"},
      {"'%s' %d%n", "%s %5%7"},
  };
  const TWPDateNames names = TWPDateNames::Czech();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Picture);
    std::string out;
    ASSERT_TRUE(FormatDatePicture(c.Picture, Moment(), names, out));
    EXPECT_EQ(c.Expected, out);
  }
  // A rejected picture must leave the output as it was, so the string is filled beforehand and
  // compared after both failures: a quote that is not closed and a run of 300 code letters.
  std::string out = "unchanged";
  EXPECT_FALSE(FormatDatePicture("dd \"open", Moment(), names, out));
  EXPECT_FALSE(FormatDatePicture(std::string(300, 'd'), Moment(), names, out));
  EXPECT_EQ("unchanged", out);
}

// A body of the given number of pages (one paragraph per page), the field results wired to line layout and
// painting.
class FieldResults : public LayoutTest {
 protected:
  // The base class sets up first, then the small pages are chosen. The engine and the painter get
  // the same field object, so that measuring and painting ask one source for the texts. The fixed
  // clock keeps the date results constant.
  void SetUp() override {
    LayoutTest::SetUp();
    UseSmallPages();
    fields.Clock = Moment;
    engine.SetObjectDisplay(&fields);
    painter.SetFieldResults(&fields);
  }

  // The first paragraph starts the first page anyway; each later one carries a page break, so
  // pages[i] stands on page index i. ASSERT_EQ needs a void function, and on failure it leaves
  // this helper only, not the calling test.
  void MakePages(int count) {
    for (int i = 0; i < count; ++i) {
      TParagraph* p = Add(u"x");
      if (i > 0) p->Include(psNewPage);
      pages.push_back(p);
    }
    paginator.Paginate(*body);
    ASSERT_EQ(count, paginator.PageCount(*body));
  }

  // Appends the object at the end of the paragraph, so its index is the character count before the
  // call: 1 in a paragraph holding just "x". The command goes into the source and the stored
  // result into Params, the two places the display code reads.
  TWPTextObj* Field(TParagraph* p, const std::string& name, const std::string& command = {},
                    const std::string& params = {}) {
    TWPTextObj* object = p->CreateObjectAt(p->CharCount(), wpobjTextObject, false, false);
    object->SetName(name);
    object->SetSource(command);
    object->SetParams(params);
    return object;
  }

  // Asks for the text as painting does: Measuring is off and the page is given from 0, so PAGE on
  // index 2 shows "3". The check is an EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  std::u16string ShownOn(TParagraph* p, int index, int page, int section = 0) {
    TWPFieldPage where;
    where.Measuring = false;
    where.Page = page;
    where.SectionId = section;
    TWPDisplayText shown;
    EXPECT_TRUE(fields.ObjectDisplayText(*p, index, where, shown));
    return shown.Text;
  }

  // Needs a finished pagination of the body. The canvas records each drawing call as a line of
  // text, in drawing order, which the tests compare literally.
  std::vector<std::string> PaintPage(int page) {
    TWPRecordingCanvas canvas;
    painter.PaintPage(canvas, paginator.Pages(*body).Page(page));
    return canvas.Calls();
  }

  // Searching backwards from position 0 can match only at the very start, so this keeps the calls
  // that begin with "text " and preserves their order.
  static std::vector<std::string> Texts(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      if (c.rfind("text ", 0) == 0) out.push_back(c);
    }
    return out;
  }

  // The declaration order matters: members are built from top to bottom, and both the field
  // results and the painter take the paginator in their initializers.
  TWPPaginator paginator{engine};
  TWPFieldResults fields{engine, &paginator};
  TWPPagePainter painter{engine, paginator};
  std::vector<TParagraph*> pages;
};

TEST_F(FieldResults, PageNumberFieldsPerPage) {
  MakePages(12);
  TParagraph* p = pages[0];
  struct TCase {
    const char* Name;
    std::string Field;
    std::string Command;
    std::string Params;
    int Page;
    std::u16string Expected;
  };
  // Pages are indices from 0. After the last page, index 11, the next number would be 13, so its
  // two digits give four blanks. PRIORPAGE on index 3 is 4 - 1 = 3. The whole body is one section,
  // so SECTIONPAGES equals NUMPAGES.
  const std::vector<TCase> cases = {
      {"PAGE on the third page", "PAGE", "", "", 2, u"3"},
      {"PAGE in upper-case Roman", "PAGE", "\\* ROMAN", "", 2, u"III"},
      {"NUMPAGES", "NUMPAGES", "", "", 0, u"12"},
      {"NEXTPAGE before the last page", "NEXTPAGE", "", "", 0, u"2"},
      {"NEXTPAGE on the last page: two blanks per digit of 13", "NEXTPAGE", "", "", 11, u"    "},
      {"PRIORPAGE on the first page of the body", "PRIORPAGE", "", "", 0, u""},
      {"PRIORPAGE on the fourth page", "PRIORPAGE", "", "", 3, u"3"},
      {"a lower-case page is no page field", "page", "", "stored", 2, u"stored"},
      {"SECTIONPAGES", "SECTIONPAGES", "", "", 0, u"12"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Resetting the text drops the field of the previous case, so the new one is again at index 1.
    p->SetText(u"x", 0);
    Field(p, c.Field, c.Command, c.Params);
    EXPECT_EQ(c.Expected, ShownOn(p, 1, c.Page));
  }
}

TEST_F(FieldResults, PageEventChangesNumbersAndNumbersBelowOneShowNothing) {
  MakePages(3);
  TParagraph* p = pages[0];
  Field(p, "PAGE");
  int seenPage = -5;
  // The handler gets the page index from 0 and the number about to be printed, which it may
  // change. On index 1 the 2 becomes 1; on index 0 the 1 becomes 0, and a number below one shows
  // as empty text.
  fields.OnCalcPageNr = [&](TWPFieldResults&, TWPTextObj&, int rtfPageNr, int, int& printed) {
    seenPage = rtfPageNr;
    printed -= 1;
  };
  EXPECT_EQ(u"1", ShownOn(p, 1, 1));
  EXPECT_EQ(1, seenPage);
  EXPECT_EQ(u"", ShownOn(p, 1, 0));
}

TEST_F(FieldResults, PriorPageInAHeaderShowsBlanks) {
  MakePages(12);
  TWPRTFDataBlock* header = doc.AddBlock(wpIsHeader, wpraOnAllPages, "header");
  // A block that already has a paragraph is used as it is; a second one is added only to an empty
  // block.
  TParagraph* h = header->FirstPar() != nullptr ? header->FirstPar() : header->AppendParagraph();
  h->SetText(u"", 0);
  Field(h, "PRIORPAGE");
  // The page count of the last layout pass has two digits.
  TWPDisplayText measured;
  // Only the measuring call itself matters here, so its result is not checked. Unlike in the body,
  // where PRIORPAGE on the first page is empty, the header field then shows two blanks for each
  // digit of the 12 pages.
  fields.ObjectDisplayText(*h, 0, TWPFieldPage{}, measured);
  EXPECT_EQ(u"    ", ShownOn(h, 0, 0));
}

TEST_F(FieldResults, OtherTextFields) {
  MakePages(1);
  TParagraph* p = pages[0];
  struct TCase {
    const char* Name;
    std::string Field;
    std::string Command;
    std::string Params;
    int CParam;
    std::u16string Expected;
  };
  // The check box words are compared without regard to case, and an unlisted value is shown
  // unchanged. UNICODEC takes its character from CParam: 8226 is the decimal code of U+2022, while
  // 2013 is taken as the hexadecimal digits of U+2013. A picture with an open quote is rejected,
  // and the date falls back to its short form. CALC calculates nothing and shows the stored
  // result.
  const std::vector<TCase> cases = {
      {"checkbox yes in capitals", "FORMCHECKBOX", "", "YES", 0, u"\u00FD"},
      {"checkbox empty", "FORMCHECKBOX", "", "", 0, u"p"},
      {"checkbox on", "FORMCHECKBOX", "", "on", 0, u"\u00A4"},
      {"checkbox off", "FORMCHECKBOX", "", "Off", 0, u"\u00A1"},
      {"checkbox other value", "FORMCHECKBOX", "", "X", 0, u"X"},
      {"symbol", "SYMBOL", "61623 \\f Symbol", "", 0, u"\uF0B7"},
      {"unicode bullet", "UNICODEC", "", "", 8226, u"\u2022"},
      {"en dash", "UNICODEC", "", "", 2013, u"\u2013"},
      {"date picture", "DATE", "\\@ \"dd.MM.yyyy\"", "", 0, u"05.03.2026"},
      {"date without picture: short date", "DATE", "", "", 0, u"5.3.2026"},
      {"rejected picture: short date", "DATE", "\\@ dd'x", "", 0, u"5.3.2026"},
      {"time without picture: long time", "TIME", "", "", 0, u"14:07:09"},
      {"calc shows its result", "CALC", "", "42", 0, u"42"},
      {"unknown name shows Params", "AUTHOR", "", "Jana", 0, u"Jana"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    p->SetText(u"x", 0);
    TWPTextObj* object = Field(p, c.Field, c.Command, c.Params);
    // Set in each case, though just the UNICODEC cases give a value other than 0.
    object->SetCParam(c.CParam);
    EXPECT_EQ(c.Expected, ShownOn(p, 1, 0));
  }
}

TEST_F(FieldResults, ResultsAreStoredInParamsApartFromTheCommand) {
  MakePages(1);
  TParagraph* p = pages[0];
  TWPTextObj* date = Field(p, "DATE", "\\@ \"dd.MM.yyyy\"");
  // Called for its effect, not its text: showing the field is what writes the result into Params.
  ShownOn(p, 1, 0);
  EXPECT_EQ("05.03.2026", date->Params());
  // A command kept in Params moves to the source with the field's name, so that instruction and result stay
  // apart and both are saved.
  p->SetText(u"x", 0);
  // Here the instruction sits where the result belongs. The first display has to move it out
  // before storing "2026", or the picture would be overwritten and lost.
  TWPTextObj* read = Field(p, "DATE", "", "\\@ \"yyyy\"");
  EXPECT_EQ(u"2026", ShownOn(p, 1, 0));
  EXPECT_EQ("DATE \\@ \"yyyy\"", read->Source());
  EXPECT_EQ("2026", read->Params());
  // The second display reads the command from the source, which now begins with the field's name,
  // and must come to the same text.
  EXPECT_EQ(u"2026", ShownOn(p, 1, 0));
  // The check box keeps its state.
  p->SetText(u"x", 0);
  // The glyph shown for a check box is derived from "yes". Storing it in Params as other fields do
  // would destroy the state it is derived from.
  TWPTextObj* box = Field(p, "FORMCHECKBOX", "", "yes");
  ShownOn(p, 1, 0);
  EXPECT_EQ("yes", box->Params());
}

TEST_F(FieldResults, FontsOfFieldResults) {
  MakePages(1);
  TParagraph* p = pages[0];
  // With this font missing, the check box case must still request Wingdings but set MapSymbols, so
  // that the characters are replaced when drawn.
  platform.SetMissingFonts({"Wingdings"});
  struct TCase {
    const char* Name;
    std::string Field;
    std::string Command;
    std::string FontName;
    int Charset;
    int PixelHeight;
    bool MapSymbols;
  };
  // A point is 20 units high here: \s 10 gives 200. Without \s the field keeps the height of its
  // surroundings, 220.
  const std::vector<TCase> cases = {
      {"symbol font", "SYMBOL", "61623 \\f Symbol", "Symbol", kSymbolCharset, 220, false},
      {"MS Sans Serif becomes Arial, 10 pt", "CALC", "\\f \"MS Sans Serif\" \\s 10", "Arial", 0, 200, false},
      {"check box in Wingdings, mapped when missing", "FORMCHECKBOX", "", "Wingdings", kSymbolCharset, 220, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    p->SetText(u"x", 0);
    // Params is "1" in all cases, so that CALC has a text to show and a font to report.
    Field(p, c.Field, c.Command, "1");
    TWPFieldPage where;
    where.Measuring = false;
    where.Page = 0;
    TWPDisplayText shown;
    ASSERT_TRUE(fields.ObjectDisplayText(*p, 1, where, shown));
    ASSERT_TRUE(shown.Font);
    EXPECT_EQ(c.FontName, shown.Font->Request().Name);
    EXPECT_EQ(c.Charset, shown.Font->Request().Charset);
    EXPECT_EQ(c.PixelHeight, shown.Font->Request().PixelHeight);
    EXPECT_EQ(c.MapSymbols, shown.MapSymbols);
  }
}

TEST_F(FieldResults, MarkersOfRangeObjects) {
  MakePages(1);
  TParagraph* p = pages[0];
  p->SetText(u"", 0);
  // An opening object is made with the flags true, false and its closing partner with true, true.
  // With "ab" between them the opening one is at index 0 and the closing one at 3.
  TWPTextObj* open = p->CreateObjectAt(0, wpobjMergeField, true, false);
  p->InsertTextAt(1, u"ab", 0);
  TWPTextObj* close = p->CreateObjectAt(3, wpobjMergeField, true, true);
  open->SetName("Jmeno");
  // The common id is what ties the two objects together; it has to be set on both.
  const int pair = TWPTextObj::NewPairId();
  open->SetPairId(pair);
  close->SetPairId(pair);
  EXPECT_EQ(u"\u00AB", ShownOn(p, 0, 0));
  EXPECT_EQ(u"\u00BB", ShownOn(p, 3, 0));
  // A stored result that shows its guillemets itself gets none from the markers.
  p->InsertTextAt(1, u"\u00AB", 0);
  // The first insertion moved the closing object from 3 to 4, so inserting at 4 puts the guillemet
  // directly before it and pushes it on to 5.
  p->InsertTextAt(4, u"\u00BB", 0);
  EXPECT_EQ(u"", ShownOn(p, 0, 0));
  EXPECT_EQ(u"", ShownOn(p, 5, 0));
  // The higher index goes first; deleting at 1 beforehand would shift the second guillemet to 3.
  p->DeleteChars(4, 1);
  p->DeleteChars(1, 1);
  EXPECT_EQ(u"\u00AB", ShownOn(p, 0, 0));
  // The markers take room on the line; hiding the slot removes them and their width.
  engine.ReformatBlock(*body);
  EXPECT_EQ(100, ParLayout(*p)->Chars[0].Width);
  doc.InsertPointAttr().SetHidden(true);
  // The shown text follows the slot at once, whereas the stored widths change only with the new
  // layout below.
  EXPECT_EQ(u"", ShownOn(p, 0, 0));
  p->Include(psMustReformat);
  engine.InvalidateBlock(*body);
  engine.ReformatBlock(*body);
  EXPECT_EQ(0, ParLayout(*p)->Chars[0].Width);
  EXPECT_EQ(0, ParLayout(*p)->Chars[3].Width);
  // A hiding slot of the paragraph's own hides the markers too.
  doc.InsertPointAttr().SetHidden(false);
  doc.DisplayAttr(wpdaGreenText).SetHidden(true);
  // The paragraph's slots are a bit mask, one bit for each display slot. The insert point slot is
  // visible again at this point, so the zero width can come only from the green slot.
  p->SetDisplayAttrSlots(1u << wpdaGreenText);
  engine.InvalidateBlock(*body);
  engine.ReformatBlock(*body);
  EXPECT_EQ(0, ParLayout(*p)->Chars[0].Width);
  p->SetDisplayAttrSlots(0);
  engine.InvalidateBlock(*body);
  engine.ReformatBlock(*body);
  EXPECT_EQ(100, ParLayout(*p)->Chars[0].Width);

  p->SetText(u"", 0);
  // Bookmark codes are off at first, so the marker is empty. The source is filled as well, yet
  // none of it may appear in the code shown later.
  TWPTextObj* bookmark = p->CreateObjectAt(0, wpobjBookmark, true, false);
  bookmark->SetName("kapitola %S");
  bookmark->SetSource("zdroj");
  EXPECT_EQ(u"", ShownOn(p, 0, 0));
  fields.ShowBookmarkCodes = true;
  // The name is put in for %N once; a "%S" inside the name stays as it is.
  EXPECT_EQ(u"[b:kapitola %S]", ShownOn(p, 0, 0));
  p->SetText(u"", 0);
  p->CreateObjectAt(0, wpobjHyperlink, true, false);
  EXPECT_EQ(u"", ShownOn(p, 0, 0));
  fields.ShowHyperlinkCodes = true;
  EXPECT_EQ(u"[a]", ShownOn(p, 0, 0));
}

TEST_F(FieldResults, ReferencesShowTheBookmarksPage) {
  // The pages are built by hand because MakePages paginates at once, and here the objects have to
  // be in place before that.
  for (int i = 0; i < 5; ++i) {
    TParagraph* p = Add(u"x");
    if (i > 0) p->Include(psNewPage);
    pages.push_back(p);
  }
  TWPTextObj* bookmark = pages[4]->CreateObjectAt(0, wpobjBookmark, true, false);
  bookmark->SetName("my mark");
  TParagraph* p = pages[0];
  TWPTextObj* reference = p->CreateObjectAt(1, wpobjReference, false, false);
  reference->SetName("my mark");
  TWPTextObj* withSwitch = p->CreateObjectAt(2, wpobjReference, false, false);
  // The name in the reference may carry switches: blanks and \h after it are cut off before
  // comparing, and the underscore equals the blank in "my mark".
  withSwitch->SetName("my_mark  \\h");
  TWPTextObj* missing = p->CreateObjectAt(3, wpobjReference, false, false);
  missing->SetName("gone");
  missing->SetSource("?");
  paginator.Paginate(*body);
  // Names are compared with blanks as underscores: "my mark" on the fifth page (index 4).
  fields.RefreshBookmarks();
  // The page index from 0 is kept in CParam and the printed number in the source: 4 and "5". A
  // reference without a bookmark gets -1 and goes on showing the source it had.
  EXPECT_EQ(u"5", ShownOn(p, 1, 0));
  EXPECT_EQ(4, reference->CParam());
  EXPECT_EQ("5", reference->Source());
  EXPECT_EQ(u"5", ShownOn(p, 2, 0));
  EXPECT_EQ(u"?", ShownOn(p, 3, 0));
  EXPECT_EQ(-1, missing->CParam());
}

TEST_F(FieldResults, LineLayoutMeasuresResultsAndPaintingShowsEachPagesNumber) {
  for (int i = 0; i < 3; ++i) {
    TParagraph* p = Add(u"a");
    if (i > 0) p->Include(psNewPage);
    Field(p, "PAGE");
    Field(p, "NUMPAGES");
    pages.push_back(p);
  }
  // NUMPAGES depends on the outcome of this very pass, so a single pagination cannot measure it
  // with the final count.
  paginator.Paginate(*body);
  // Laid out again with the page count known: each number takes the width of one character.
  engine.InvalidateBlock(*body);
  paginator.Paginate(*body);
  ASSERT_EQ(3, paginator.PageCount(*body));
  EXPECT_EQ(100, ParLayout(*pages[0])->Chars[1].Width);
  EXPECT_EQ(100, ParLayout(*pages[0])->Chars[2].Width);

  // Index 1 is the second page, so PAGE shows 2 and NUMPAGES 3. The texts follow each other by the
  // measured widths: 500, 600, 700.
  const std::vector<std::string> second = Texts(PaintPage(1));
  EXPECT_EQ((std::vector<std::string>{"text 500,1800 'a' Arial color 0 adv 100",
                                      "text 600,1800 '2' Arial color 0 adv 100",
                                      "text 700,1800 '3' Arial color 0 adv 100"}),
            second);
}

// Where every page starts and where each of its lines comes from, by paragraph number.
std::string PageSummary(TWPPaginator& paginator, TWPRTFDataBlock& body, const std::vector<TParagraph*>& all) {
  // Gives the position in the list instead of the pointer, so that summaries of separate layouts
  // can be compared as text. A paragraph outside the list gets the list's size.
  auto number = [&](const TParagraph* p) { return std::find(all.begin(), all.end(), p) - all.begin(); };
  std::string out;
  TWPVirtPageList& list = paginator.Pages(body);
  for (int i = 0; i < list.Count(); ++i) {
    const TWPVirtPage& page = list.Page(i);
    out += "page " + std::to_string(number(page.FirstParagraph)) + "/" + std::to_string(page.FirstSub) + ":";
    for (const TWPVirtLine& line : page.Lines) {
      out += " " + std::to_string(number(line.Paragraph)) + "." + std::to_string(line.Line) + "@" + std::to_string(line.Y);
    }
    out += "\n";
  }
  return out;
}

// Once the page count is known, only the paragraph showing page numbers is measured again, and pagination
// restarts at its page; the pages come out as laying everything out again gives them.
TEST_F(FieldResults, PageNumbersAreMeasuredAgainOnlyWhereTheyStand) {
  std::vector<TParagraph*> all;
  // Each text has 29 characters of 100 units, 2900 of the 3000 on a line. The 100 left over cannot
  // hold even one number of two digits.
  for (int i = 0; i < 80; ++i) all.push_back(Add(u"aaaa aaaa aaaa aaaa aaaa aaa "));
  Field(all[50], "PAGE");
  Field(all[50], "NUMPAGES");
  // This goes through the field results and not the paginator directly, because it also does the
  // second measuring once the page count is known.
  fields.Paginate(*body);
  const int count = paginator.PageCount(*body);
  ASSERT_GE(count, 10);
  // The numbers, now two digits wide, no longer fit on the paragraph's line.
  EXPECT_EQ(2u, ParLayout(*all[50])->Lines.size());
  // Both counters are read before anything is laid out again, since they describe the latest pass.
  // One paragraph was formatted, and the pages well before paragraph 50 were kept.
  EXPECT_EQ(1, engine.ParagraphsFormatted());
  EXPECT_LT(paginator.PagesLaidOut(), count - 3);
  const std::string summary = PageSummary(paginator, *body, all);
  // Discards the whole layout, so that the next pagination starts from nothing and serves as the
  // reference for the partial one.
  engine.InvalidateBlock(*body);
  paginator.Paginate(*body);
  EXPECT_EQ(summary, PageSummary(paginator, *body, all));
  // Without page numbers in the body nothing is done again.
  all[50]->SetText(u"aaaa", 0);
  engine.InvalidateBlock(*body);
  paginator.Paginate(*body);
  // False means that no second pass took place, since no paragraph shows page numbers any more.
  EXPECT_FALSE(paginator.RepaginatePageNumbers(*body));
}

TEST_F(FieldResults, LinesBreakWithTheShownTextAndPicturesTakeTheirSize) {
  TParagraph* p = Add(u"aaaaaaaaaaaaaaaaaaaaaaaaa ");
  // The ten letters give 1000 units: 2600 + 1000 is more than 3000, while the field and the
  // picture, 1000 + 720, fit together on the second line.
  Field(p, "CALC", "", "bbbbbbbbbb");
  TWPTextObj* picture = p->CreateObjectAt(p->CharCount(), wpobjImage, false, false);
  picture->SetWidth(720);
  picture->SetHeight(360);
  engine.ReformatBlock(*body);
  const TWPParLayout& layout = *ParLayout(*p);
  // 26 characters and a result 1000 wide do not fit into 3000: the field starts the second line.
  ASSERT_EQ(2u, layout.Lines.size());
  EXPECT_EQ(26, layout.Lines[1].First);
  EXPECT_EQ(1000, layout.Chars[26].Width);
  EXPECT_EQ(720, layout.Chars[27].Width);
  EXPECT_EQ(360, layout.Chars[27].Height);
  // The measured size of the result is kept in the object, in twips.
  EXPECT_EQ(1000, p->ObjectAt(26)->Width());
}

TEST_F(FieldResults, PaintingNeverMarksTheDocumentOrAsksForLayout) {
  for (int i = 0; i < 2; ++i) {
    TParagraph* p = Add(u"a");
    if (i > 0) p->Include(psNewPage);
    Field(p, "PAGE");
    Field(p, "DATE", "\\@ \"yyyy\"");
    pages.push_back(p);
  }
  paginator.Paginate(*body);
  // Finishes all outstanding layout first. Together with clearing the flags below, this makes sure
  // that anything found afterwards was caused by painting.
  engine.ReformatAll();
  for (TParagraph* p : pages) {
    p->Exclude(psModified);
    p->Exclude(psMustReformat);
  }
  int notifications = 0;
  // Counts notifications of every kind, whatever their code, so that even an unexpected one makes
  // the test fail.
  struct TCounter : IWPDocumentListener {
    int* Count;
    void DocumentNotification(TWPRTFDataCollection&, int, const TWPNotifyArgs&) override { ++*Count; }
  } counter;
  counter.Count = &notifications;
  doc.AddListener(&counter);
  PaintPage(0);
  PaintPage(1);
  // The counter is a local object, so it must be unregistered before the test returns and the
  // object goes away.
  doc.RemoveListener(&counter);
  EXPECT_EQ(0, notifications);
  EXPECT_FALSE(engine.ReformatPending());
  for (TParagraph* p : pages) {
    EXPECT_FALSE(p->Has(psModified));
    EXPECT_FALSE(p->Has(psMustReformat));
  }
  // The results are in Params all the same: storing them counts neither as an edit nor as a reason
  // to lay out again.
  EXPECT_EQ("2", pages[1]->ObjectAt(1)->Params());
  EXPECT_EQ("2026", pages[1]->ObjectAt(2)->Params());
}

TEST_F(FieldResults, DashesLinesAndFittedTexts) {
  MakePages(1);
  TParagraph* p = pages[0];
  p->SetText(u"", 0);
  TWPTextObj* dash = Field(p, "UNICODEC");
  // Again the digits are read as hexadecimal: 2014 stands for U+2014, the em dash.
  dash->SetCParam(2014);
  TWPTextObj* calc = Field(p, "CALC", "", "abc");
  calc->SetIParam(500);  // at least 500 twips wide
  TWPTextObj* line = p->CreateObjectAt(2, wpobjHorizontalLine, false, false);
  // What IParam means depends on the object: a minimum width for the field above, a colour for
  // this line. 0x00FF00 appears as 65280 in the recorded call.
  line->SetIParam(0x00FF00);
  // The expected positions add up: the dash takes 500 to 600, the widened "abc" 600 to 1100, and
  // the line the rest up to 3500, which is the left edge 500 plus 3000.
  paginator.Paginate(*body);
  const std::vector<std::string> calls = PaintPage(0);
  auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
  std::string all;
  // All calls are joined just for the failure message, to show what was drawn instead.
  for (const std::string& c : calls) all += c + "\n";
  // The em dash is a one-pixel line as long as the letter m, a third of the height of "a" above the base line.
  EXPECT_TRUE(has("line 500,1667-600,1667 color 0 width 1 style 0")) << all;
  // "abc" fitted into 500 units: 200 more spread as 67, 67, 66.
  EXPECT_TRUE(has("text 600,1800 'abc' Arial color 0 adv 167 167 166")) << all;
  // The horizontal line fills the rest of the line in its colour, centred on the line.
  EXPECT_TRUE(has("fill 1100,1482,3500,1518 color 65280")) << all;
}

TEST_F(FieldResults, EditorEventsFixSizesAndTexts) {
  MakePages(1);
  TParagraph* p = pages[0];
  Field(p, "CALC", "", "1");
  // The handler replaces the text and fixes the width but leaves the height alone, so the height
  // has to come from the font.
  fields.OnTextObjGetTextEx = [](IWPCanvas*, TWPTextObj&, std::u16string& text, int& width, int&, TWPTextObj*&, int,
                                 int) {
    text = u"sum";
    width = 500;
  };
  engine.InvalidateBlock(*body);
  engine.ReformatBlock(*body);
  // The fixed width is the width on the line; the height is that of "Ag" in the current font.
  EXPECT_EQ(500, ParLayout(*p)->Chars[1].Width);
  EXPECT_EQ(1000, ParLayout(*p)->Chars[1].Height);
  EXPECT_EQ(u"sum", ShownOn(p, 1, 0));
  // Removed so that it does not also change the texts and widths of the edit field that follows.
  fields.OnTextObjGetTextEx = nullptr;

  // An edit field's closing object is sized by the editor and shows its text right-aligned.
  p->SetText(u"", 0);
  TWPTextObj* open = p->CreateObjectAt(0, wpobjMergeField, true, false);
  p->InsertTextAt(1, u"ab", 0);
  TWPTextObj* close = p->CreateObjectAt(3, wpobjMergeField, true, true);
  const int pair = TWPTextObj::NewPairId();
  open->SetPairId(pair);
  close->SetPairId(pair);
  open->SetName("Jmeno");
  // The flag is set on the opening object, though it is the closing one that gets the size.
  open->SetFlag(wpobjfEditField, true);
  std::string asked;
  // Starts at -1, which no real count can be, so a handler that was never called shows up in the
  // check for 2.
  int enclosedCount = -1;
  fields.OnEditFieldGetSize = [&](TWPFieldResults&, const std::string& name, int& endmark, uint32_t&, int, int count,
                                  TParagraph&, int, TWPTextObj&) {
    asked = name;
    enclosedCount = count;
    endmark = 300;
  };
  engine.InvalidateBlock(*body);
  // Paginates instead of only reformatting, because the painting below needs the pages.
  paginator.Paginate(*body);
  EXPECT_EQ("Jmeno", asked);
  EXPECT_EQ(2, enclosedCount);
  EXPECT_TRUE(close->HasFlag(wpobjfEditFieldSized));
  EXPECT_EQ(300, close->Width());
  EXPECT_EQ(300, ParLayout(*p)->Chars[3].Width);
  const std::vector<std::string> calls = PaintPage(0);
  auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
  std::string all;
  for (const std::string& c : calls) all += c + "\n";
  // The box from x 800 to 1100 is filled, and the closing marker stands at its right end.
  EXPECT_TRUE(has("fill 800,1000,1100,2000 color 16777215")) << all;
  // The opening marker takes 500 to 600 and "ab" 600 to 800. The box of 300 ends at 1100, so the
  // marker, 100 wide, starts at 1000.
  EXPECT_TRUE(has("text 1000,1800 '\u00BB' Arial color 255 adv 100")) << all;
}

// An embedded object that paints into its box: a line along the base line, colour 1 while selected, else 2.
class TSelfPaintingObject : public TWPObject, public IWPObjectPaint {
 public:
  void PaintObjectBox(IWPCanvas& canvas, TWPTextObj&, const TWPRect& box, int base, bool selected) override {
    canvas.DrawLine(box.Left, base, box.Right, base, selected ? 1 : 2, 1, TWPPenStyle::Solid);
  }
};

TEST_F(FieldResults, SelectedEditFieldBoxesShowTheSelectionColourAndObjectsPaintTheirBoxes) {
  MakePages(1);
  TParagraph* p = pages[0];
  p->SetText(u"", 0);
  TWPTextObj* open = p->CreateObjectAt(0, wpobjMergeField, true, false);
  p->InsertTextAt(1, u"ab", 0);
  TWPTextObj* close = p->CreateObjectAt(3, wpobjMergeField, true, true);
  const int pair = TWPTextObj::NewPairId();
  open->SetPairId(pair);
  close->SetPairId(pair);
  open->SetFlag(wpobjfEditField, true);
  fields.OnEditFieldGetSize = [](TWPFieldResults&, const std::string&, int& endmark, uint32_t&, int, int, TParagraph&,
                                 int, TWPTextObj&) { endmark = 300; };
  // A field after it paints itself: "7" fitted into 200 units.
  TWPTextObj* own = Field(p, "CALC", "", "7");
  // One character of 100 in a box of 200: the box runs from 1100 to 1300 and the right-aligned "7"
  // starts at 1200.
  own->SetIParam(200);
  own->SetEmbedded(std::make_shared<TSelfPaintingObject>());
  engine.InvalidateBlock(*body);
  paginator.Paginate(*body);
  TWPRTFDataCursor& cursor = doc.Cursor();
  painter.Options.Selection = &cursor;
  painter.Options.HasFocus = true;
  // The recorded calls print colours in decimal, so this one appears there as 1193046.
  painter.Options.SelectionColor = 0x123456;
  struct TCase {
    const char* Name;
    int SelectionEnd;  // the selection starts at "a"
    std::vector<std::string> Fills;
    std::vector<std::string> Inverted;
    std::string OwnLine;
  };
  // The end is exclusive. With 3 the selection covers just "ab"; with 5 it also takes in the
  // closing object at 3 and the self-painting field at 4. The selected text is inverted in both
  // cases, but a selected box is filled with the selection colour and not inverted.
  const TCase cases[] = {
      {"text only", 3, {"fill 800,1000,1100,2000 color 16777215", "fill 1100,1000,1300,2000 color 16777215"},
       {"invert 600,1000,800,2000"}, "line 1100,1800-1300,1800 color 2 width 1 style 0"},
      {"both boxes selected", 5, {"fill 800,1000,1100,2000 color 1193046", "fill 1100,1000,1300,2000 color 1193046"},
       {"invert 600,1000,800,2000"}, "line 1100,1800-1300,1800 color 1 width 1 style 0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The document is not laid out again between the cases, as a selection changes painting only.
    cursor.SetSelection(p, 1, c.SelectionEnd, p);
    const std::vector<std::string> calls = PaintPage(0);
    std::string all;
    for (const std::string& call : calls) all += call + "\n";
    std::vector<std::string> fills;
    std::vector<std::string> inverted;
    for (const std::string& call : calls) {
      if (call.rfind("fill ", 0) == 0) fills.push_back(call);
      if (call.rfind("invert ", 0) == 0) inverted.push_back(call);
    }
    EXPECT_EQ(c.Fills, fills) << all;
    EXPECT_EQ(c.Inverted, inverted) << all;
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), c.OwnLine)) << all;
    // The field's text stands right-aligned in its box, after the object painted.
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "text 1200,1800 '7' Arial color 0 adv 100")) << all;
  }
}

TEST_F(FieldResults, FieldResultsAreStruckOutLikeTheirTextButMarkersAreNot) {
  CharAttrRecord record;
  // The style enum value is a bit position. The bit has to be set in the mask as well as in the ON
  // value, since the mask tells which styles the record defines.
  record.Set(WPAT_CharStyleON, 1 << afsStrikeOut);
  record.Set(WPAT_CharStyleMask, 1 << afsStrikeOut);
  const uint32_t struck = doc.Props()->AttrCache().FindOrAddCharAttr(record);
  MakePages(1);
  TParagraph* p = pages[0];
  p->SetText(u"", 0);
  Field(p, "CALC", "", "abc");
  p->SetCharAttrIndex(0, struck);
  TWPTextObj* open = p->CreateObjectAt(1, wpobjMergeField, true, false);
  TWPTextObj* close = p->CreateObjectAt(2, wpobjMergeField, true, true);
  // The markers get the same attribute as the field, so a missing line under them is due to their
  // kind and not to their formatting.
  p->SetCharAttrIndex(1, struck);
  p->SetCharAttrIndex(2, struck);
  const int pair = TWPTextObj::NewPairId();
  open->SetPairId(pair);
  close->SetPairId(pair);
  engine.InvalidateBlock(*body);
  paginator.Paginate(*body);
  // The line box begins at 1000 and the base line is at 1800, so the ascent is 800. A third of it,
  // rounded down, is 266, which puts the line at 1534.
  std::vector<std::string> lines;
  for (const std::string& call : PaintPage(0)) {
    if (call.rfind("line ", 0) == 0) lines.push_back(call);
  }
  // "abc" from 500 to 800, a third of the ascent above the base line; the markers after it have none.
  EXPECT_EQ((std::vector<std::string>{"line 500,1534-800,1534 color 0 width 15 style 0"}), lines);
}

TEST_F(FieldResults, HotFieldResultsShowTheirSlotsEffect) {
  MakePages(1);
  TParagraph* p = pages[0];
  p->SetText(u"", 0);
  TWPTextObj* field = Field(p, "CALC", "", "abc");
  engine.InvalidateBlock(*body);
  paginator.Paginate(*body);
  // Taken by reference, so the changes below act on the document's own slot.
  TCharacterAttr& slot = doc.FieldObjectTextAttr();
  slot.SetHotEffectColor(0x00FF00);
  painter.Options.HotObject = field;
  struct TCase {
    const char* Name;
    TWPTextEffect Effect;
    std::vector<std::string> Calls;  // text and rect calls
  };
  // The order of the calls is part of the check. For the popup a copy in the hot colour, shifted
  // by 15 right and down, comes first and the normal text covers it; the outline is a frame drawn
  // after the text around its box.
  const TCase cases[] = {
      {"popup", wpeffPopup,
       {"text 515,1815 'abc' Arial color 65280 adv 100 100 100", "text 500,1800 'abc' Arial color 0 adv 100 100 100"}},
      {"outline", wpeffOutline,
       {"text 500,1800 'abc' Arial color 0 adv 100 100 100", "rect 500,1000,800,2000 color 65280 width 0 style 0"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the effect changes from case to case, and the layout made above is used for both,
    // because effects take no room.
    slot.SetHotEffect(c.Effect);
    std::vector<std::string> calls;
    for (const std::string& call : PaintPage(0)) {
      if (call.rfind("text ", 0) == 0 || call.rfind("rect ", 0) == 0) calls.push_back(call);
    }
    EXPECT_EQ(c.Calls, calls);
  }
}

TEST_F(FieldResults, PageFieldsCountFromTheRestartOfTheSecondSection) {
  // Four pages; the second section starts page 3 and restarts the numbering there.
  TWPRTFSectionProps* section = doc.NewSection();
  for (int i = 0; i < 4; ++i) {
    TParagraph* p = Add(u"a");
    if (i > 0) p->Include(psNewPage);
    // The paragraph needs all of this: the break from the line above, the start of a section, the
    // restart of the numbering, and the section's id to link it to its properties.
    if (i == 2) {
      p->Include(psNewSection);
      p->Include(psRestartPageNr);
      p->SetSectionID(section->SectionID());
    }
    Field(p, "PAGE");
    Field(p, "NUMPAGES");
    Field(p, "PRIORPAGE");
    Field(p, "NEXTPAGE");
    pages.push_back(p);
  }
  // The bookmark's page index is 3, but its number after the restart is 2, and that is what the
  // reference on the first page has to show.
  TWPTextObj* bookmark = pages[3]->CreateObjectAt(0, wpobjBookmark, true, false);
  bookmark->SetName("end");
  TWPTextObj* reference = pages[0]->CreateObjectAt(pages[0]->CharCount(), wpobjReference, false, false);
  reference->SetName("end");
  paginator.Paginate(*body);
  // The second pagination measures the fields again, now that the page count and the bookmark's
  // page are known from the first.
  engine.InvalidateBlock(*body);
  paginator.Paginate(*body);
  ASSERT_EQ(4, paginator.PageCount(*body));

  struct TCase {
    const char* Name;
    int Page;
    std::vector<std::string> Expected;
  };
  // Each page: its text, PAGE, NUMPAGES, PRIORPAGE, NEXTPAGE (the last page shows blanks), and on page 1 the
  // reference to the bookmark on the last page.
  const std::vector<TCase> cases = {
      {"first page of the document", 0, {"'a'", "'1'", "'4'", "'2'", "'2'"}},
      {"first page of the restarted section", 2, {"'a'", "'1'", "'4'", "'2'"}},
      {"last page", 3, {"'a'", "'2'", "'4'", "'1'", "'  '"}},
  };
  // An empty result draws nothing, so PRIORPAGE is missing from the lists of both pages numbered
  // 1. On the last page the next number would be 3, one digit, which gives two blanks. NUMPAGES
  // ignores the restart and stays 4.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> shown;
    for (const std::string& call : Texts(PaintPage(c.Page))) {
      // Cuts out the shown text with both its quotes, so that blanks stay visible: in "text
      // 500,1800 'a' Arial" the quotes are at 14 and 16, which gives three characters.
      const size_t open = call.find('\'');
      const size_t close = call.find('\'', open + 1);
      shown.push_back(call.substr(open, close - open + 1));
    }
    EXPECT_EQ(c.Expected, shown);
  }
}

}  // namespace
}  // namespace zant
