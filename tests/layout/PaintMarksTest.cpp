// Page painting of display slots (hyperlinks, hot text, greyed blocks), the view options' marks and the
// selection, with the fake font and the recording canvas.
#include "LayoutTestSupport.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPCursor.h"
#include "WPPagePaint.h"
#include "WPPagination.h"

namespace zant {
namespace {

using testing_support::PaintedPageTest;

// Colours keep red in the low byte and blue in the high one, so red is 255 in the recorded calls
// and blue 16711680.
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kRed = 0x0000FF;

// Pages 4000 x 6000 twips, margins 500 left and right, 1000 top and bottom: the first line's characters
// start at x 500 with the base line at 1800.
class PaintMarks : public PaintedPageTest {
 protected:
  // Takes the number of the option's bit and adds to what is already set. Tests that need one
  // option alone assign ViewOptions instead.
  void View(int member) { painter.Options.ViewOptions |= 1u << member; }

  // "x", then a hyperlink around "ab": opening at 1, text at 2..3, closing at 4.
  TWPTextObj* AddHyperlink(TParagraph* p) {
    p->SetText(u"x", 0);
    // The objects take a character position each but no width, so "ab" is painted from 600 to 800,
    // directly after the "x".
    TWPTextObj* open = p->CreateObjectAt(1, wpobjHyperlink, true, false);
    p->InsertTextAt(2, u"ab", 0);
    TWPTextObj* close = p->CreateObjectAt(4, wpobjHyperlink, true, true);
    // The shared number makes the two objects partners, and painting can tell from it where the
    // link ends.
    const int pair = TWPTextObj::NewPairId();
    open->SetPairId(pair);
    close->SetPairId(pair);
    return open;
  }

};

TEST_F(PaintMarks, HyperlinkTextIsUnderlinedInBlueAndTurnsRedWhenHot) {
  TParagraph* p = Add(u"");
  TWPTextObj* link = AddHyperlink(p);
  std::vector<std::string> calls = Paint();
  std::vector<std::string> lines = Matching(calls, "line ");
  ASSERT_EQ(1u, lines.size()) << Joined(calls);
  // A result of 0 from find means that the call begins with this text, so pen width and style are
  // left open. The line stands 30 below the base line at 1800.
  EXPECT_EQ(0u, lines[0].find("line 600,1830-800,1830 color " + std::to_string(kBlue))) << lines[0];
  // When the link is not hot only the underline is coloured. The text keeps its own colour, and
  // both turn red once the link is hot.
  EXPECT_EQ(1u, Matching(calls, "text 600,1800 'ab' Arial color 0").size()) << Joined(calls);

  painter.Options.HotObject = link;
  calls = Paint();
  lines = Matching(calls, "line ");
  ASSERT_EQ(1u, lines.size()) << Joined(calls);
  EXPECT_EQ(0u, lines[0].find("line 600,1830-800,1830 color " + std::to_string(kRed))) << lines[0];
  EXPECT_EQ(1u, Matching(calls, "text 600,1800 'ab' Arial color " + std::to_string(kRed)).size()) << Joined(calls);
  // Hot styles switched off: no text is hot.
  View(TWPViewOptions::wpDisableHotStyles);
  EXPECT_EQ(1u, Matching(Paint(), "text 600,1800 'ab' Arial color 0").size());
}

// Waves under misspelled words only in the kind of text being edited: body text while the body is edited,
// none in it while a header is.
TEST_F(PaintMarks, MisspellWavesOnlyInTheKindOfTextBeingEdited) {
  TParagraph* p = Add(u"chyba");
  // Every character carries the mark, yet one wave is expected for the whole word and not one for
  // each letter.
  for (int i = 0; i < p->CharCount(); ++i) p->ChangeCharMarks(i, kCharSpellChecked | kCharMisspelled, 0);
  // Paints again on each call, so it counts with the options as they stand at that moment. Only
  // red polylines count as waves.
  const auto waves = [&] {
    std::vector<std::string> red;
    for (const std::string& line : Matching(Paint(), "polyline "))
      if (line.find("pen " + std::to_string(kRed)) != std::string::npos) red.push_back(line);
    return red.size();
  };
  EXPECT_EQ(waves(), 1u);  // one wave under the word
  painter.Options.EditedBlock = doc.Body();
  EXPECT_EQ(waves(), 1u);
  // A header block is of another kind than the body, so the body loses its wave. The new header
  // has no misspelled text that could give one.
  painter.Options.EditedBlock = doc.AddBlock(wpIsHeader, wpraOnAllPages, "");
  EXPECT_EQ(waves(), 0u);
  // Without an edited block waves are drawn again, as at the start. That makes the option below
  // the only reason for the last zero.
  painter.Options.EditedBlock = nullptr;
  View(TWPViewOptions::wpDisableMisspellMarkers);
  EXPECT_EQ(waves(), 0u);
}

TEST_F(PaintMarks, RangesOpenedInAnEarlierParagraphStillApply) {
  TParagraph* first = Add(u"");
  first->SetText(u"x", 0);
  // The opening object is the last thing in its paragraph. This paragraph gives no underline, and
  // the open range has to be carried on into the next two.
  TWPTextObj* open = first->CreateObjectAt(1, wpobjHyperlink, true, false);
  Add(u"whole");
  TParagraph* last = Add(u"ab");
  TWPTextObj* close = last->CreateObjectAt(1, wpobjHyperlink, true, true);
  const int pair = TWPTextObj::NewPairId();
  open->SetPairId(pair);
  close->SetPairId(pair);
  const std::vector<std::string> lines = Matching(Paint(), "line ");
  // "whole" and the "a" before the closing object are inside the link; "b" after it is not.
  ASSERT_EQ(2u, lines.size()) << Joined(lines);
  EXPECT_EQ(0u, lines[0].find("line 500,2830-1000,2830")) << lines[0];
  EXPECT_EQ(0u, lines[1].find("line 500,3830-600,3830")) << lines[1];
}

TEST_F(PaintMarks, FootnoteSlotRaisesAndWinsOverLowering) {
  TParagraph* p = Add(u"");
  p->SetText(u"a", 0);
  // The footnote's number is not text of the paragraph. It comes from the object's display, so the
  // field results are given to the engine for measuring and to the painter for drawing.
  TWPTextObj* note = p->CreateObjectAt(1, wpobjFootnote, false, false);
  note->SetParams("1");
  // Lowered by the character's own subscript, raised by the footnote slot: raised only.
  doc.DisplayAttr(wpdaSuperScript).SetSubScript(tsTRUE);
  TWPFieldResults fields(engine, &paginator);
  engine.SetObjectDisplay(&fields);
  painter.SetFieldResults(&fields);
  const std::vector<std::string> texts = Matching(Paint(), "text ");
  ASSERT_EQ(2u, texts.size()) << Joined(texts);
  // Heights grow downwards: 1690 is 110 above the base line at 1800, so the number is raised.
  EXPECT_EQ(0u, texts[1].find("text 600,1690 '1'")) << texts[1];
  // The field results are local to this test, so the engine must let go of them before they are
  // destroyed.
  engine.SetObjectDisplay(nullptr);
}

// Records the style bits of the font of every text run.
class TStyleCanvas : public TWPRecordingCanvas {
 public:
  void DrawTextRun(const IWPFont& font, int x, int y, const char16_t* text, int count, const int* advances,
                   uint32_t color) override {
    // The base class still records the call. Styles and Sizes get one entry for each text run, in
    // the same order as the text calls.
    TWPRecordingCanvas::DrawTextRun(font, x, y, text, count, advances, color);
    Styles.push_back(font.Request().Style);
    Sizes.push_back(font.Request().SizeHundredths);
  }
  std::vector<uint16_t> Styles;
  std::vector<int> Sizes;
};

TEST_F(PaintMarks, SlotsThatChangeFontsAreMeasuredAndDrawnInThatFont) {
  struct TCase {
    const char* Name;
    TThreeState Bold, Italic, Super;
    uint16_t Style;  // font style bits of the link text
    int Advance;     // of each link character
  };
  // The fake font gives bold and italic the usual width of 100, so only the flags show them.
  // Raised text is measured at two thirds of the size, which gives 67.
  const TCase cases[] = {
      {"bold", tsTRUE, tsIgnore, tsIgnore, wpfsBold, 100},
      {"bold and italic", tsTRUE, tsTRUE, tsIgnore, wpfsBold | wpfsItalic, 100},
      {"raised, smaller", tsIgnore, tsIgnore, tsTRUE, 0, 67},
  };
  TParagraph* p = Add(u"");
  AddHyperlink(p);
  TCharacterAttr& slot = doc.DisplayAttr(wpdaHyperlink);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case sets all three values, so nothing is left over from the case before. tsIgnore
    // leaves the matter to the character itself.
    slot.SetBold(c.Bold);
    slot.SetItalic(c.Italic);
    slot.SetSuperScript(c.Super);
    // The slot change asks for a new layout, and the widths follow.
    EXPECT_TRUE(engine.ReformatPending());
    engine.ReformatAll();
    // Positions 2 and 3 are the link's letters, between the objects at 1 and 4. Position 0 is the
    // "x", which must keep its width.
    EXPECT_EQ(c.Advance, ParLayout(*p)->Chars[2].Width);
    EXPECT_EQ(c.Advance, ParLayout(*p)->Chars[3].Width);
    EXPECT_EQ(100, ParLayout(*p)->Chars[0].Width);
    // Done by hand in place of Paint, because the styles are needed from a canvas of this class.
    // The order is layout, pages, painting.
    paginator.Paginate(*body);
    TStyleCanvas canvas;
    painter.PaintPage(canvas, paginator.Pages(*body).Page(0));
    const std::vector<std::string> texts = Matching(canvas.Calls(), "text ");
    ASSERT_EQ(2u, texts.size()) << Joined(canvas.Calls());
    const std::string adv = std::to_string(c.Advance);
    EXPECT_NE(std::string::npos, texts[1].find("'ab' Arial color 0 adv " + adv + " " + adv)) << texts[1];
    EXPECT_EQ(0, canvas.Styles[0]);
    EXPECT_EQ(c.Style, canvas.Styles[1] & (wpfsBold | wpfsItalic));
  }
  // Forced off: bold text of its own inside the link is drawn plain.
  CharAttrRecord record;
  record.Set(WPAT_CharStyleON, 1 << afsBold);
  // The mask says which styles the record decides about and the other value whether they are on,
  // so both need the bit.
  record.Set(WPAT_CharStyleMask, 1 << afsBold);
  p->SetCharAttrIndex(2, doc.Props()->AttrCache().FindOrAddCharAttr(record));
  slot.SetSuperScript(tsIgnore);
  // tsFALSE switches bold off even where the character has it. With tsIgnore the letter would stay
  // bold.
  slot.SetBold(tsFALSE);
  engine.ReformatAll();
  paginator.Paginate(*body);
  TStyleCanvas canvas;
  painter.PaintPage(canvas, paginator.Pages(*body).Page(0));
  // Without this check a page with no text would pass the loop below unnoticed.
  ASSERT_FALSE(canvas.Styles.empty());
  for (uint16_t style : canvas.Styles) EXPECT_EQ(0, style & wpfsBold);
  // A hiding slot takes the room of the text it covers away.
  slot.SetHidden(true);
  engine.ReformatAll();
  EXPECT_EQ(0, ParLayout(*p)->Chars[2].Width);
  EXPECT_EQ(0, ParLayout(*p)->Chars[3].Width);
  EXPECT_TRUE(Matching(Paint(), "text 600,1800 'ab'").empty());
  slot.SetHidden(false);
  // A colour change only repaints: the layout is left as it is.
  engine.ReformatAll();
  slot.SetTextColor(0x00FF00);
  EXPECT_FALSE(engine.ReformatPending());
}

TEST_F(PaintMarks, ParagraphSlotThatLowersTextMeasuresItSmaller) {
  TParagraph* p = Add(u"ab");
  doc.DisplayAttr(wpdaGreenText).SetSubScript(tsTRUE);
  // Slots of a paragraph are a set of bits, one for each slot number, and apply to all its text
  // without any object around it.
  p->SetDisplayAttrSlots(1u << wpdaGreenText);
  Layout();
  EXPECT_EQ(67, ParLayout(*p)->Chars[0].Width);
  // The paragraph's layout has to know about the lowered text even though no character has the
  // attribute itself.
  EXPECT_TRUE(ParLayout(*p)->HasSuperSub);
}

TEST_F(PaintMarks, HiddenTextShownOnPurposeHasADottedUnderline) {
  CharAttrRecord record;
  record.Set(WPAT_CharStyleON, 1 << afsHidden);
  record.Set(WPAT_CharStyleMask, 1 << afsHidden);
  const uint32_t hidden = doc.Props()->AttrCache().FindOrAddCharAttr(record);
  TParagraph* p = Add(u"abc");
  p->SetCharAttrIndex(1, hidden);
  // The hidden "b" takes no room, so "c" follows "a" directly at 600.
  EXPECT_EQ((std::vector<std::string>{"text 500,1800 'a' Arial color 0 adv 100",
                                      "text 600,1800 'c' Arial color 0 adv 100"}),
            Matching(Paint(), "text "));
  engine.SetOption(wpShowInvisibleText, true);
  // The present layout has "b" without width. It has to be thrown away so that the letter gets its
  // 100 twips and "c" moves on.
  engine.InvalidateBlock(*body);
  const std::vector<std::string> calls = Paint();
  EXPECT_EQ(1u, Matching(calls, "text 600,1800 'b'").size()) << Joined(calls);
  EXPECT_EQ((std::vector<std::string>{"line 600,1815-700,1815 color 0 width 15 style 2"}), Matching(calls, "line "));
}

TEST_F(PaintMarks, SolidUnderlinesOfLargeFontsAreThickerAndFineOnRequest) {
  struct TCase {
    const char* Name;
    int Size;
    bool Fine;
    std::string Line;
  };
  // u is 15 at 1440 per inch; 20 points give a pen of 2000 * 1440 / 86400 = 33, at base + 33 + 15 (the base line 1455 below the top).
  const TCase cases[] = {
      {"11 points", 1100, false, "line 500,1830-600,1830 color 0 width 15 style 0"},
      {"20 points", 2000, false, "line 500,2503-682,2503 color 0 width 33 style 0"},
      {"fine", 1100, true, "line 500,1815-600,1815 color 0 width 0 style 0"},
  };
  TParagraph* p = Add(u"a");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CharAttrRecord record;
    record.Set(WPAT_CharStyleON, 1 << afsUnderline);
    record.Set(WPAT_CharStyleMask, 1 << afsUnderline);
    record.Set(WPAT_CharFontSize, c.Size);
    // Both the underline and the size are in the record, so the letter is measured in the new size
    // too: at 20 points it is 100 * 20 / 11, or 182 wide, which puts the line's end at 682.
    p->SetText(u"a", doc.Props()->AttrCache().FindOrAddCharAttr(record));
    // Assigned and not added, so the fine underline does not stay on for a later case.
    painter.Options.ViewOptions = c.Fine ? 1u << TWPViewOptions::wpDrawFineUnderlines : 0;
    EXPECT_EQ((std::vector<std::string>{c.Line}), Matching(Paint(), "line "));
  }
}

TEST_F(PaintMarks, BlocksNotBeingEditedAreGreyWhileFocused) {
  TWPRTFDataBlock* header = doc.AddBlock(wpIsHeader, wpraOnAllPages, "header");
  TParagraph* h = header->FirstPar() != nullptr ? header->FirstPar() : header->AppendParagraph();
  h->SetText(u"head", 0);
  Add(u"body");
  painter.Options.HasFocus = true;
  painter.Options.EditedBlock = body;
  View(TWPViewOptions::wpShowCR);
  std::vector<std::string> calls = Paint();
  // The header begins at 300 and its base line is 800 lower. Its paragraph mark is grey like its
  // text, since both belong to the block that is not being edited.
  EXPECT_EQ(1u, Matching(calls, "text 500,1100 'head' Arial color 8421504").size()) << Joined(calls);
  EXPECT_EQ(1u, Matching(calls, "text 900,1100 '\u00B6' Arial color 8421504").size()) << Joined(calls);
  // The body stands below the header.
  EXPECT_EQ(1u, Matching(calls, "text 500,2100 'body' Arial color 0").size()) << Joined(calls);
  EXPECT_EQ(1u, Matching(calls, "text 900,2100 '\u00B6' Arial color 0").size()) << Joined(calls);
  struct TCase {
    const char* Name;
    bool Focus;
    bool DontGray;
  };
  for (const TCase& c : {TCase{"not focused", false, false}, TCase{"greying switched off", true, true}}) {
    SCOPED_TRACE(c.Name);
    // Grey needs focus, an edited block and the greying left switched on. Each case takes away one
    // of these and expects the plain colour.
    painter.Options.HasFocus = c.Focus;
    painter.Options.ViewOptions = 1u << TWPViewOptions::wpShowCR;
    if (c.DontGray) View(TWPViewOptions::wpDontGrayHeaderFooterInLayout);
    calls = Paint();
    EXPECT_EQ(1u, Matching(calls, "text 500,1100 'head' Arial color 0").size()) << Joined(calls);
  }
}

TEST_F(PaintMarks, EndOfParagraphMarks) {
  struct TCase {
    const char* Name;
    int Member;
    bool Printing;
    std::vector<std::string> Marks;  // text calls after the paragraph text
  };
  const std::vector<TCase> cases = {
      {"paragraph marks, none at a soft break", TWPViewOptions::wpShowCR, false,
       {"text 700,2800 '\u00B6' Arial", "text 600,1800 '\u00B6' Arial"}},
      {"page-break mark before a new page", TWPViewOptions::wpShowFF, false, {"text 700,2800 '\u00B6\u00AC' Arial"}},
      {"line-break mark", TWPViewOptions::wpShowNL, false, {"text 800,1800 '\u00C3' Wingdings"}},
      {"no marks when printing", TWPViewOptions::wpShowCR, true, {}},
  };
  Add(u"ab\ncd");
  // The page break puts this paragraph on page 2, so both pages have an end of paragraph, and the
  // first one stands before a new page.
  TParagraph* second = Add(u"e");
  second->Include(psNewPage);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    painter.Options.ViewOptions = 1u << c.Member;
    painter.Options.Printing = c.Printing;
    std::vector<std::string> marks;
    for (int page = 0; page < 2; ++page) {
      for (const std::string& call : Matching(Paint(page), "text ")) {
        // What is left after the document's own text is taken out are the marks. The first pattern
        // has no closing quote and so matches any run that begins with "ab".
        if (call.find("'ab") == std::string::npos && call.find("'cd'") == std::string::npos &&
            call.find("'e'") == std::string::npos) {
          // Cut before the colour, so the cases name only place, mark and font.
          marks.push_back(call.substr(0, call.find(" color")));
        }
      }
    }
    // The page-break and line-break marks only stand on the first page.
    EXPECT_EQ(c.Marks, marks) << c.Name;
  }
}

TEST_F(PaintMarks, CellMarksAndGridLines) {
  AddTable({{u"a", u"b"}});
  View(TWPViewOptions::wpShowCR);
  View(TWPViewOptions::wpShowGridlines);
  std::vector<std::string> calls = Paint();
  size_t cellMarks = 0;
  for (const std::string& call : Matching(calls, "text ")) {
    if (call.find("'\u00A4'") != std::string::npos) ++cellMarks;
  }
  EXPECT_EQ(2u, cellMarks) << Joined(calls);
  // Four borderless sides of each of the two cells.
  EXPECT_EQ(8u, Matching(calls, "line ").size()) << Joined(calls);
  painter.Options.ViewOptions = 1u << TWPViewOptions::wpShowCRButNotInCells;
  calls = Paint();
  for (const std::string& call : Matching(calls, "text ")) EXPECT_EQ(std::string::npos, call.find("\u00A4")) << call;
  for (const std::string& call : Matching(calls, "text ")) {
    // The only paragraph mark allowed is that of the empty paragraph above the table, at the first
    // line's start.
    if (call.find("'\u00B6'") != std::string::npos) {
      EXPECT_EQ(0u, call.find("text 500,1800")) << call;
    }
  }
}

TEST_F(PaintMarks, BlanksTabsMarginsAndSectionMarks) {
  TParagraph* p = Add(u"a b\tc");
  p->Include(psNewSection);
  View(TWPViewOptions::wpShowSPC);
  View(TWPViewOptions::wpShowTAB);
  View(TWPViewOptions::wpDrawPageMarginLines);
  const std::vector<std::string> calls = Paint();
  const std::string all = Joined(calls);
  // Looks for the whole call, in contrast to the checks by prefix, so every number in it counts.
  auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
  // The blank's dot in the middle of its width, a third of the font height above the base line.
  EXPECT_TRUE(has("fill 650,1467,651,1468 color 0")) << all;
  // The tab arrow ends 1/30 inch before the tab's end, 1/20 inch above the base line.
  const int tabEnd = 500 + 300 + engine.TwipsToX(0) + (ParLayout(*p)->Chars[3].Lead);
  EXPECT_TRUE(has("line 800,1728-" + std::to_string(tabEnd - 48) + ",1728 color 0 width 1 style 0")) << all;
  // Margin lines, dotted.
  EXPECT_TRUE(has("line 500,0-500,6000 color 10526880 width 1 style 2")) << all;
  EXPECT_TRUE(has("line 0,5000-4000,5000 color 10526880 width 1 style 2")) << all;
  // The section mark: an arrow 1/10 inch high at 1/10 inch from the page's left edge.
  EXPECT_TRUE(has("line 144,1000-144,1144 color 0 width 1 style 0")) << all;
  EXPECT_TRUE(has("line 288,1000-576,1000 color 0 width 1 style 2")) << all;
  painter.Options.Printing = true;
  // With the same view options still set, printing must leave out all of it: dots, arrows, margin
  // lines and the section mark.
  const std::vector<std::string> printed = Paint();
  EXPECT_TRUE(Matching(printed, "line ").empty()) << Joined(printed);
  EXPECT_TRUE(Matching(printed, "fill ").empty()) << Joined(printed);
}

TEST_F(PaintMarks, CalculationNamesAndCommandsOnTheFirstLine) {
  TParagraph* p = Add(u"abc");
  p->SetAttr(WPAT_PAR_NAME, doc.Props()->AddString("A1"));
  p->SetAttr(WPAT_PAR_COMMAND, doc.Props()->AddString("SUM"));
  // Without the view options nothing is written at x 596, the place where the names go.
  EXPECT_TRUE(Matching(Paint(), "text 596").empty());
  View(TWPViewOptions::wpShowParCalcNames);
  View(TWPViewOptions::wpShowParCalcCommands);
  const std::vector<std::string> calls = Paint();
  auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
  // 1/15 inch right of the line's start; the name's top at the line's top, the command's bottom at its bottom
  // (the fake font at 5 points is 455 units high with the base line 364 below its top).
  EXPECT_TRUE(has("fill 596,1000,686,1455 color 65535")) << Joined(calls);
  EXPECT_TRUE(has("text 596,1364 'A1' Tahoma color 255 adv 45 45")) << Joined(calls);
  EXPECT_TRUE(has("fill 596,1545,731,2000 color 65535")) << Joined(calls);
  EXPECT_TRUE(has("text 596,1909 'SUM' Tahoma color 16711680 adv 45 45 45")) << Joined(calls);
}

TEST_F(PaintMarks, SelectionIsInvertedUnlessHidden) {
  TParagraph* p = Add(u"abcd");
  TWPRTFDataCursor& cursor = doc.Cursor();
  // The end is exclusive: characters 1 and 2 are selected, which is 600 to 800 over the full
  // height of the line.
  cursor.SetSelection(p, 1, 3, p);
  painter.Options.Selection = &cursor;
  painter.Options.HasFocus = true;
  EXPECT_EQ((std::vector<std::string>{"invert 600,1000,800,2000"}), Matching(Paint(), "invert "));
  struct TCase {
    const char* Name;
    bool Focus;
    int Member;
    bool Printing;
  };
  const TCase hidden[] = {
      {"hidden selection", true, TWPViewOptions::wpHideSelection, false},
      {"hidden while not focused", false, TWPViewOptions::wpHideSelectionNonFocussed, false},
      {"printing", true, TWPViewOptions::wpShowCR, true},
  };
  for (const TCase& c : hidden) {
    SCOPED_TRACE(c.Name);
    // Focus, view options and printing are all set anew, so each case has just one reason to hide
    // the selection. The view option of the printing case has no part in it.
    painter.Options.HasFocus = c.Focus;
    painter.Options.ViewOptions = 1u << c.Member;
    painter.Options.Printing = c.Printing;
    EXPECT_TRUE(Matching(Paint(), "invert ").empty());
  }
}

TEST_F(PaintMarks, SelectedCellsAreInvertedAsBoxes) {
  TParagraph* table = AddTable({{u"a", u"b"}});
  // The way down is table, row, first cell, and then the cell next to it.
  TParagraph* second = table->ChildPar()->ChildPar()->NextPar();
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(second, 0);
  ASSERT_TRUE(cursor.SelectCell());
  painter.Options.Selection = &cursor;
  painter.Options.HasFocus = true;
  const std::vector<std::string> calls = Paint();
  const std::vector<std::string> inverted = Matching(calls, "invert ");
  ASSERT_EQ(1u, inverted.size()) << Joined(calls);
  const TWPParLayout& cell = *ParLayout(*second);
  // Only the right edge is checked: the page's left margin of 500 plus the cell's left and width
  // from the layout. Selected text alone would end earlier, after its single letter.
  EXPECT_NE(std::string::npos, inverted[0].find("," + std::to_string(cell.Frame.Width + 500 + cell.Frame.Left)))
      << inverted[0];
}

TEST_F(PaintMarks, HotTextShowsTheEffectOfItsSlot) {
  constexpr uint32_t kGreen = 0x008000;
  struct TCase {
    const char* Name;
    TWPTextEffect Effect;
    bool Hot;
    bool Printing;
    std::vector<std::string> Rects;
    std::vector<std::string> Texts;  // the text calls of "ab"
  };
  const std::string red = std::to_string(kRed);
  const std::string green = std::to_string(kGreen);
  // The order of the texts matters. The shadow comes first, 15 to the right and 15 down, and the
  // hot text is painted over it.
  const TCase cases[] = {
      {"outline around the hot range", wpeffOutline, true, false,
       {"rect 600,1000,800,2000 color " + green + " width 0 style 0"}, {"text 600,1800 'ab' Arial color " + red}},
      {"popup: a shadow below and right", wpeffPopup, true, false, {},
       {"text 615,1815 'ab' Arial color " + green, "text 600,1800 'ab' Arial color " + red}},
      {"no effect while not hot", wpeffOutline, false, false, {}, {"text 600,1800 'ab' Arial color 0"}},
      {"printed pages have no hot text", wpeffPopup, true, true, {}, {"text 600,1800 'ab' Arial color 0"}},
  };
  TParagraph* p = Add(u"");
  TWPTextObj* link = AddHyperlink(p);
  TCharacterAttr& slot = doc.HyperlinkTextAttr();
  slot.SetHotEffectColor(kGreen);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    slot.SetHotEffect(c.Effect);
    // The last case leaves the link hot while printing, so the plain look there comes from
    // printing alone.
    painter.Options.HotObject = c.Hot ? link : nullptr;
    painter.Options.Printing = c.Printing;
    const std::vector<std::string> calls = Paint();
    EXPECT_EQ(c.Rects, Matching(calls, "rect ")) << Joined(calls);
    std::vector<std::string> texts;
    for (const std::string& t : Matching(calls, "text ")) {
      // Leaves out the "x" before the link and cuts off the advances, so the cases compare place,
      // font and colour.
      if (t.find("'ab'") != std::string::npos) texts.push_back(t.substr(0, t.find(" adv")));
    }
    EXPECT_EQ(c.Texts, texts) << Joined(calls);
  }
}

TEST_F(PaintMarks, OutlineFramesEachStretchOfHotTextOnceAcrossLooks) {
  CharAttrRecord record;
  record.Set(WPAT_CharStyleON, 1 << afsBold);
  record.Set(WPAT_CharStyleMask, 1 << afsBold);
  const uint32_t bold = doc.Props()->AttrCache().FindOrAddCharAttr(record);
  TParagraph* p = Add(u"");
  TWPTextObj* link = AddHyperlink(p);
  p->SetCharAttrIndex(3, bold);  // "a" plain, "b" bold: two runs, one frame
  doc.HyperlinkTextAttr().SetHotEffect(wpeffOutline);
  painter.Options.HotObject = link;
  const std::vector<std::string> calls = Paint();
  const std::vector<std::string> rects = Matching(calls, "rect ");
  ASSERT_EQ(1u, rects.size()) << Joined(calls);
  EXPECT_EQ(0u, rects[0].find("rect 600,1000,")) << rects[0];
  // One call for each letter shows that the bold "b" really is a run of its own. Without that, a
  // single frame would prove nothing.
  EXPECT_EQ(2u, Matching(calls, "text 600,1800 'a'").size() + Matching(calls, "text 700,1800 'b'").size())
      << Joined(calls);
}

TEST_F(PaintMarks, ParagraphsOwnDisplaySlotsApplyToAllItsText) {
  struct TCase {
    const char* Name;
    int Slot;
    bool Printing;
    bool AlsoForPrintout;
    std::string Prefix;  // a call expected for "ab" at 500..700
  };
  // The printed cases differ only in whether the slot may be used for printout, and the plain
  // colour is expected when it may not.
  const TCase cases[] = {
      {"green text", wpdaGreenText, false, true, "text 500,1800 'ab' Arial color 32768"},
      {"struck out in red", wpdaStrikeOutRed, false, true, "line 500,1534-700,1534 color 255 width 15"},
      {"background", wpdaBackground, false, true, "fill 500,1000,700,2000 color 16369324"},
      {"printed", wpdaGreenText, true, true, "text 500,1800 'ab' Arial color 32768"},
      {"not for printout", wpdaGreenText, true, false, "text 500,1800 'ab' Arial color 0"},
  };
  TParagraph* p = Add(u"ab");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    doc.DisplayAttr(c.Slot).SetAlsoUseForPrintout(c.AlsoForPrintout);
    p->SetDisplayAttrSlots(static_cast<uint16_t>(1u << c.Slot));
    painter.Options.Printing = c.Printing;
    const std::vector<std::string> calls = Paint();
    EXPECT_EQ(1u, Matching(calls, c.Prefix).size()) << Joined(calls);
    doc.DisplayAttr(c.Slot).SetAlsoUseForPrintout(true);
  }
  // Without slots of its own the paragraph keeps its plain look.
  p->SetDisplayAttrSlots(0);
  painter.Options.Printing = false;
  const std::vector<std::string> calls = Paint();
  EXPECT_TRUE(Matching(calls, "line ").empty()) << Joined(calls);
  EXPECT_EQ(1u, Matching(calls, "text 500,1800 'ab' Arial color 0").size()) << Joined(calls);
}

TEST_F(PaintMarks, AParagraphsHiddenSlotHidesItsTextAndItsWidth) {
  TParagraph* p = Add(u"ab");
  TParagraph* copy = Add(u"");
  p->SetDisplayAttrSlots(1u << wpdaHiddenText);
  // A slot that hides text changes widths, so setting it must ask for a new layout of the
  // paragraph and not just for painting.
  EXPECT_TRUE(p->Has(psMustReformat));
  copy->Assign(*p, false);
  EXPECT_EQ(1u << wpdaHiddenText, copy->DisplayAttrSlots());
  // Splitting carries the slots on to the new paragraph.
  TParagraph* split = copy->SplitParagraph(1);
  ASSERT_NE(nullptr, split);
  EXPECT_EQ(1u << wpdaHiddenText, split->DisplayAttrSlots());
  // Both helper paragraphs carry the hidden slot too. They are emptied so that only the first
  // one's text can appear when hidden text is shown.
  split->SetText(u"", 0);
  copy->SetText(u"", 0);
  std::vector<std::string> calls = Paint();
  EXPECT_TRUE(Matching(calls, "text ").empty()) << Joined(calls);
  EXPECT_EQ(0, ParLayout(*p)->Chars[0].Width);
  // Hidden text shown on purpose keeps its width.
  engine.SetOption(wpShowInvisibleText, true);
  engine.InvalidateBlock(*body);
  calls = Paint();
  EXPECT_EQ(1u, Matching(calls, "text 500,1800 'ab'").size()) << Joined(calls);
  EXPECT_EQ(100, ParLayout(*p)->Chars[0].Width);
}

TEST_F(PaintMarks, SlotStrikeOutsFollowTheirOwnColourAndCanBeSwitchedOff) {
  CharAttrRecord record;
  record.Set(WPAT_CharStyleON, 1 << afsStrikeOut);
  record.Set(WPAT_CharStyleMask, 1 << afsStrikeOut);
  const uint32_t struck = doc.Props()->AttrCache().FindOrAddCharAttr(record);
  TParagraph* p = Add(u"ab", struck);
  // The character's own strike-out is drawn in the text colour.
  EXPECT_EQ((std::vector<std::string>{"line 500,1534-700,1534 color 0 width 15 style 0"}), Matching(Paint(), "line "));
  TCharacterAttr& slot = doc.DisplayAttr(wpdaGreenText);
  // The slot decides against striking out, and that wins over the character's own style. The slot
  // has to be given to the paragraph before it has any effect.
  slot.SetStrikeOut(tsFALSE);
  p->SetDisplayAttrSlots(1u << wpdaGreenText);
  EXPECT_TRUE(Matching(Paint(), "line ").empty());
}

TEST_F(PaintMarks, ThickLineLeaderUsesTheFontOneAndAThirdTimesAsHigh) {
  TParagraph* p = Add(u"a\tb");
  // The tab stands 1000 from the line's start at 500, so it ends at 1500. The "a" ends at 600, and
  // 900 are left for the leader.
  p->AddTab(1000, static_cast<TTabKind>(0), 5);
  const std::vector<std::string> texts = Matching(Paint(), "text ");
  ASSERT_EQ(3u, texts.size()) << Joined(texts);
  // The fake font's hyphen grows with the font: 130 units at 1.3 times the height, 6 of them in the 900 of the tab.
  EXPECT_EQ("text 719,1800 '------' Arial color 0 adv 130 130 130 130 130 130", texts[1]);
}

}  // namespace
}  // namespace zant
