// Tests of the RTF reader's style sheet links, character styles and old-style numbering.
#include <gtest/gtest.h>

#include <string>

#include "RtfReaderSupport.h"
#include "WPNumberStyles.h"
#include "WPRTFSection.h"
#include "WPStyleSheet.h"

using namespace zant;
using namespace zant::rtftest;

namespace {

// The sheet is built to catch mix-ups: s2 comes before its base s1, s3 is used by no text, and the
// number 2 belongs to both a paragraph style and a character style. The string closes its own
// group, so a test can append the body directly.
constexpr const char* kSheet =
    "{\\stylesheet{\\s0\\snext0 Normal;}{\\s2\\b\\sbasedon1\\snext0 Podnadpis;}{\\s1\\fs32\\sbasedon0\\snext2 Nadpis;}"
    "{\\s3\\i Nepouzity;}{\\*\\cs10\\b\\cf0 Silne;}{\\*\\cs2\\ul Odkaz;}}";

// Character styles are found here too, since both kinds live in the one collection. An id of 0 or
// less counts as not found and gives null, so a test can also use this to show that a style was
// left out.
TWPRTFStyleElement* StyleNamed(const TReadDocument& read, const std::string& name) {
  TWPRTFStyleCollection& sheet = read.Props().ParStyles();
  const int id = sheet.StyleIdByName(name);
  return id > 0 ? sheet.StyleElementById(id) : nullptr;
}

}  // namespace

// RTF style numbers are turned into document ids, so the links are compared through ID() and not
// with the numbers in the sheet. The base is kept as an id, but the next style as a name.
TEST(RtfReaderStyles, BasedOnAndNextLinkStylesDefinedInAnyOrder) {
  const TReadDocument read = ReadRtf(std::string("{\\rtf1") + kSheet + "\\pard\\s2 a\\par}");
  TWPRTFStyleElement* normal = StyleNamed(read, "Normal");
  TWPRTFStyleElement* heading = StyleNamed(read, "Nadpis");
  TWPRTFStyleElement* sub = StyleNamed(read, "Podnadpis");
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(heading, nullptr);
  ASSERT_NE(sub, nullptr);
  // "Podnadpis" names its base before the base is defined.
  EXPECT_EQ(sub->BasedOn(), heading->ID());
  EXPECT_EQ(heading->BasedOn(), normal->ID());
  EXPECT_EQ(heading->NextStyleName(), "Podnadpis");
  EXPECT_EQ(sub->NextStyleName(), "Normal");
  // Without a load option a style that no paragraph uses is still taken into the document.
  EXPECT_NE(StyleNamed(read, "Nepouzity"), nullptr);
  EXPECT_EQ(read.Body().FirstPar()->StyleID(), sub->ID());
}

TEST(RtfReaderStyles, OnlyUsedStylesAddsWhatParagraphsAndTextUse) {
  // The option string names each switch with a leading dash and a closing comma. The text uses s2
  // and cs10 directly, and whatever else appears in the sheet has to be pulled in by them.
  const TReadDocument read =
      ReadRtf(std::string("{\\rtf1") + kSheet + "\\pard\\s2 a{\\cs10 b}\\par}", "-onlyusedstyles,");
  TWPRTFStyleElement* sub = StyleNamed(read, "Podnadpis");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(read.Body().FirstPar()->StyleID(), sub->ID());
  // The based-on chain comes along, since the used style takes its values from it.
  TWPRTFStyleElement* heading = StyleNamed(read, "Nadpis");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(sub->BasedOn(), heading->ID());
  // This is two steps up the chain: s2 is based on s1, and s1 on s0. Stopping after the direct
  // base would lose it.
  EXPECT_NE(StyleNamed(read, "Normal"), nullptr);
  EXPECT_EQ(StyleNamed(read, "Nepouzity"), nullptr);
  EXPECT_EQ(StyleNamed(read, "Odkaz"), nullptr);
  ASSERT_NE(StyleNamed(read, "Silne"), nullptr);
}

// Each letter of the text is one case: "a" has no character style, "b" uses cs10, "c" uses cs2 and
// "d" names a style that the sheet lacks.
TEST(RtfReaderStyles, CharacterStylesMapToDocumentStyles) {
  const TReadDocument read = ReadRtf(std::string("{\\rtf1") + kSheet + "\\pard\\s2 a{\\cs10 b}{\\cs2 c}{\\cs99 d}\\par}");
  TWPRTFStyleElement* strong = StyleNamed(read, "Silne");
  TWPRTFStyleElement* link = StyleNamed(read, "Odkaz");
  ASSERT_NE(strong, nullptr);
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(strong->TextStyle().HasAttr(WPAT_CharStyleON));
  const TParagraph* p = read.Body().FirstPar();
  // The attribute checks go by character index, so they mean something only when the text is
  // exactly these four letters.
  ASSERT_EQ(read.Text(), "abcd");
  EXPECT_FALSE(read.AttrAt(p, 0).Has(WPAT_CharStyleSheet));
  EXPECT_EQ(read.AttrAt(p, 1).Value(WPAT_CharStyleSheet), strong->ID());
  // "cs2" is the character style 2, not the paragraph style of that number.
  EXPECT_EQ(read.AttrAt(p, 2).Value(WPAT_CharStyleSheet), link->ID());
  EXPECT_FALSE(read.AttrAt(p, 3).Has(WPAT_CharStyleSheet));  // an undefined style is no style
  // Here "b" is the first character, hence index 0. The option keeps the style off the text
  // although the sheet defines it.
  const TReadDocument plain = ReadRtf(std::string("{\\rtf1") + kSheet + "{\\cs10 b}\\par}", "-nocharstyles,");
  EXPECT_FALSE(plain.AttrAt(plain.Body().FirstPar(), 0).Has(WPAT_CharStyleSheet));
}

TEST(RtfReaderNumbering, OldStyleNumberingBecomesNumberingStyles) {
  // There is one paragraph for each way of numbering: two outline levels defined by the section, a
  // number with its own settings, a bullet in a nested group, a continuing paragraph and a plain
  // one. The pntext groups hold the number as other readers would show it and must not be read as
  // text.
  const TReadDocument read = ReadRtf(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
      "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}"
      "{\\*\\pnseclvl2\\pnlcltr\\pnstart1\\pnindent1080\\pnhang{\\pntxtb (}{\\pntxta )}}"
      "\\pard{\\pntext I.\\tab}{\\*\\pn\\pnlvl1}a\\par"
      "\\pard{\\*\\pn\\pnlvl2\\pnprev}b\\par"
      "\\pard{\\pntext 3.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart3\\pnf0\\pnfs20\\pnindent360{\\pntxta .}}c\\par"
      "\\pard{{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb \\'b7}}}d\\par"
      "\\pard\\pnlvlcont e\\par"
      "\\pard f\\par}");
  EXPECT_EQ(read.Text(), "a|b|c|d|e|f");  // the visible numbers are not text
  TWPRTFNumberStyleCollection& sheet = read.Props().NumberStyles();
  const TParagraph* a = read.Body().FirstPar();
  const TParagraph* b = a->NextPar();
  const TParagraph* c = b->NextPar();
  const TParagraph* d = c->NextPar();
  const TParagraph* e = d->NextPar();
  const TParagraph* f = e->NextPar();
  // A paragraph without numbering gives 0 here, so a lost style is expected to show up as null in
  // the assertions below.
  TWPRTFNumberingStyle* roman = sheet.NumberStyleById(a->GetAttr(WPAT_NumberStyle, 0));
  TWPRTFNumberingStyle* letter = sheet.NumberStyleById(b->GetAttr(WPAT_NumberStyle, 0));
  TWPRTFNumberingStyle* decimal = sheet.NumberStyleById(c->GetAttr(WPAT_NumberStyle, 0));
  TWPRTFNumberingStyle* bullet = sheet.NumberStyleById(d->GetAttr(WPAT_NumberStyle, 0));
  ASSERT_NE(roman, nullptr);
  ASSERT_NE(letter, nullptr);
  ASSERT_NE(decimal, nullptr);
  ASSERT_NE(bullet, nullptr);
  // Outline levels take the section's level definitions.
  EXPECT_EQ(roman->Style(), wp_lg_i);
  EXPECT_EQ(roman->TextA(), ".");
  EXPECT_EQ(roman->Indent(), 720);
  EXPECT_EQ(a->GetAttr(WPAT_NumberLevel, 0), 1);
  EXPECT_EQ(letter->Style(), wp_a);
  EXPECT_EQ(letter->TextB(), "(");
  EXPECT_EQ(letter->TextA(), ")");
  // The section's level has no pnprev; it stands in the paragraph's own pn group. The style
  // therefore joins the level's definition with the words of the paragraph.
  EXPECT_TRUE(letter->UsePrev());
  EXPECT_EQ(b->GetAttr(WPAT_NumberLevel, 0), 2);
  EXPECT_NE(roman->Group(), 0);
  // Levels of one outline share a group number other than zero, while a simple numbering style has
  // group 0.
  EXPECT_EQ(roman->Group(), letter->Group());
  // Body-level numbers are simple numbering styles with their own font, size, indent and start.
  EXPECT_EQ(decimal->Style(), wp_1);
  EXPECT_EQ(decimal->Group(), 0);
  EXPECT_EQ(decimal->Font(), "Arial");
  // The pnfs word counts half points, so 20 becomes a size of 10.
  EXPECT_EQ(decimal->Size(), 10);
  EXPECT_EQ(decimal->Indent(), 360);
  // The start number has no accessor of its own in this check; it is read as an attribute of the
  // numbering style's text style.
  EXPECT_EQ(decimal->TextStyle().GetAttr(WPAT_Number_STARTAT, 0), 3);
  EXPECT_EQ(bullet->Style(), wp_bullet);
  EXPECT_EQ(bullet->Font(), "Symbol");
  // The byte B7 becomes the character U+00B7, which takes the two bytes C2 B7 in UTF-8. It came
  // from pntxtb, so it is the text before the number.
  EXPECT_EQ(bullet->TextB(), "\xC2\xB7");
  // A continuing paragraph shows no number; a paragraph after "pard" has no numbering.
  EXPECT_NE(e->GetAttr(WPAT_NumberFLAGS, 0) & kNumberFlagHidden, 0);
  EXPECT_FALSE(f->HasAttr(WPAT_NumberStyle));
}

// The same input is read under three options. The first drops the numbering, the second only the
// section's level definitions, and the third puts the visible number into the text.
TEST(RtfReaderNumbering, LoadOptionsTurnOldStyleNumberingOff) {
  const std::string rtf = "{\\rtf1{\\*\\pnseclvl1\\pnucrm}\\pard{\\pntext I.\\tab}{\\*\\pn\\pnlvl1}a\\par}";
  const TReadDocument ignored = ReadRtf(rtf, "", kLoadNoOldNumbering);
  EXPECT_FALSE(ignored.Body().FirstPar()->HasAttr(WPAT_NumberStyle));
  EXPECT_EQ(ignored.Text(), "I.\ta");  // the visible number is read as text instead
  const TReadDocument noLevels = ReadRtf(rtf, "", kLoadNoOldNumberingLevels);
  TWPRTFNumberingStyle* style =
      noLevels.Props().NumberStyles().NumberStyleById(noLevels.Body().FirstPar()->GetAttr(WPAT_NumberStyle, 0));
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->Style(), wp_1);  // without the section's level the number is decimal
  EXPECT_EQ(ReadRtf(rtf, "", kLoadListTextAsText).Text(), "I.\ta");
}

// After the start mark the next paragraph becomes the group itself and the following ones its
// children, until the end mark and its empty paragraph. Groups nest, so "inner" is both a child of
// "head" and the parent of "deep".
TEST(RtfReaderStructure, MergeMarksGroupParagraphs) {
  // The form the engine writes: the group's own paragraph, its children, an empty paragraph ending it.
  const TReadDocument read = ReadRtf(
      "{\\rtf1\\pard before\\par{\\*\\wpmergepar{Skupina}}\\wpmergestart\\pard head\\par\\pard one\\par"
      "\\wpmergestart\\pard inner\\par\\pard deep\\par\\wpmergeend\\pard\\par\\pard two\\par"
      "{\\*\\wpmergepar{Skupina}}\\wpmergeend\\pard\\par\\pard after\\par}");
  EXPECT_EQ(read.Text(), "before|head|after");
  TParagraph* group = read.Body().FirstPar()->NextPar();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->ParagraphType(), wpPtGroup);
  EXPECT_EQ(group->GetStringAttr(WPAT_PAR_NAME), "Skupina");
  // The children are "one", "inner" and "two". The empty paragraphs that end the two groups are
  // not kept, or the count would be higher.
  ASSERT_EQ(group->ChildCount(), 3);
  EXPECT_EQ(Utf8(group->ChildAt(0)->Text()), "one");
  TParagraph* inner = group->ChildAt(1);
  EXPECT_EQ(inner->ParagraphType(), wpPtGroup);
  ASSERT_EQ(inner->ChildCount(), 1);
  EXPECT_EQ(Utf8(inner->ChildAt(0)->Text()), "deep");
  EXPECT_EQ(Utf8(group->ChildAt(2)->Text()), "two");
  // The marks do not leave protection behind, and a group left open takes the rest of the text.
  EXPECT_FALSE(group->HasAttr(WPAT_ParProtected));
  const TReadDocument open = ReadRtf("{\\rtf1\\wpmergestart\\pard head\\par\\pard rest\\par}");
  EXPECT_EQ(open.Text(), "head");
  EXPECT_EQ(open.Body().FirstPar()->ChildCount(), 1);
}

TEST(RtfReaderStructure, SectionFormsOfPageWordsGoToTheirSection) {
  const TReadDocument read = ReadRtf(
      "{\\rtf1\\paperw12240\\paperh15840\\margl1000\\pgwsxn11000 a"
      "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn500\\margtsxn700 b\\par}");
  const TTextHeader& header = read.Document->Header();
  // The first section's values are the document's page setup.
  EXPECT_EQ(header.PageWidth(), 11000);
  EXPECT_EQ(header.LeftMargin(), 1000);
  TParagraph* b = read.Body().FirstPar()->NextPar();
  ASSERT_NE(b, nullptr);
  // The section's properties are reached through the paragraph that starts it, so both the flag
  // and the id on that paragraph must be right.
  ASSERT_TRUE(b->Has(psNewSection));
  TWPRTFSectionProps* section = read.Document->GetSectionProps(b->SectionID());
  ASSERT_NE(section, nullptr);
  EXPECT_TRUE(section->Landscape());
  EXPECT_EQ(section->PageWidth(), 15840);
  EXPECT_EQ(section->PageHeight(), 12240);
  EXPECT_EQ(section->LeftMargin(), 500);
  EXPECT_EQ(section->TopMargin(), 700);
  // The second section's landscape setting must not spread back to the document's page setup.
  EXPECT_FALSE(header.Landscape());
  // Load option bit 1 takes no page data at all.
  const TReadDocument none = ReadRtf("{\\rtf1 a\\sect\\pgwsxn15840 b\\par}", "", kLoadNoPageData);
  TParagraph* second = none.Body().FirstPar()->NextPar();
  ASSERT_NE(second, nullptr);
  // The second section still has properties, but its width equals the document's and the 15840
  // from the text is not used.
  EXPECT_EQ(none.Document->GetSectionProps(second->SectionID())->PageWidth(), none.Document->Header().PageWidth());
}

// The number selects the print mode only when the load option is given; otherwise the mode stays
// on all pages. A number beyond the known modes, such as 99, ends at wprNotOnLastPage.
TEST(RtfReaderStructure, PrintHeaderFooterOnlyWithItsLoadOption) {
  EXPECT_EQ(ReadRtf("{\\rtf1\\wpprheadfoot2 a\\par}", "", kLoadPrintHeadFoot).Document->PrintParameter().PrintHeaderFooter,
            wprNotOnFirstPage);
  EXPECT_EQ(ReadRtf("{\\rtf1\\wpprheadfoot2 a\\par}").Document->PrintParameter().PrintHeaderFooter, wprOnAllPages);
  EXPECT_EQ(ReadRtf("{\\rtf1\\wpprheadfoot99 a\\par}", "", kLoadPrintHeadFoot).Document->PrintParameter().PrintHeaderFooter,
            wprNotOnLastPage);
}

TEST(RtfReaderStructure, ValuesRepeatedFromTheStyleAreLeftToIt) {
  // The heading paragraph repeats each value of its style and adds only the left indent of 100.
  // The runs inside it then each change one thing, so what remains on the text can be told apart
  // run by run.
  const std::string rtf =
      "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
      "{\\stylesheet{\\s0\\fs20 Normal;}{\\s1\\qc\\sb240\\b\\f1\\fs32\\sbasedon0 Nadpis;}}"
      "\\pard\\s1\\qc\\sb240\\li100\\plain\\b\\f1\\fs32 head{\\i it}{\\b0 thin}{\\f0 arial}\\par"
      "\\pard\\plain\\fs20 body\\par}";
  const TReadDocument read = ReadRtf(rtf);
  ASSERT_EQ(read.Text(), "headitthinarial|body");
  const TParagraph* head = read.Body().FirstPar();
  // The paragraph keeps only what differs from its style.
  EXPECT_FALSE(head->HasAttr(WPAT_Alignment));
  EXPECT_FALSE(head->HasAttr(WPAT_SpaceBefore));
  EXPECT_EQ(head->GetAttr(WPAT_IndentLeft, 0), 100);
  struct TCase {
    const char* Name;
    int Index;
    bool Font, Size, Styles;  // still set on the text
  };
  // The indexes are the first characters of the runs: "head" starts at 0, "it" at 4, "thin" at 6
  // and "arial" at 10. Bold and italic share one mask, so a change to either keeps the mask on the
  // text, while font and size are compared on their own.
  const TCase cases[] = {
      {"same as the style", 0, false, false, false},
      {"italic added: the style bits stay together", 4, false, false, true},
      {"bold switched off", 6, false, false, true},
      {"another font", 10, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CharAttrRecord& record = read.AttrAt(head, c.Index);
    EXPECT_EQ(record.Has(WPAT_CharFont), c.Font);
    EXPECT_EQ(record.Has(WPAT_CharFontSize), c.Size);
    EXPECT_EQ(record.Has(WPAT_CharStyleMask), c.Styles);
  }
  // The default style's size becomes the document's default; a paragraph without "s" has style 0.
  EXPECT_EQ(read.Document->DefaultFont().Name(), "Arial");
  // The style's fs20 is in half points, so it means 10 points, and the default font keeps its size
  // in hundredths of a point: 1000.
  EXPECT_EQ(read.Document->DefaultFont().Size(), 1000);
  EXPECT_EQ(head->NextPar()->StyleID(), read.Props().ParStyles().StyleIdByName("Normal"));
  EXPECT_FALSE(read.AttrAt(head->NextPar(), 0).Has(WPAT_CharFontSize));
  // Without reconciliation everything read stays on the paragraph and its text.
  const TReadDocument kept = ReadRtf(rtf, "-dontfixattr,");
  EXPECT_TRUE(kept.Body().FirstPar()->HasAttr(WPAT_Alignment));
  EXPECT_TRUE(kept.AttrAt(kept.Body().FirstPar(), 0).Has(WPAT_CharFontSize));
  // The load flag and the option string must have the same effect, so either one keeps the
  // repeated alignment.
  EXPECT_TRUE(ReadRtf(rtf, "", kLoadDontFixAttr).Body().FirstPar()->HasAttr(WPAT_Alignment));
}
