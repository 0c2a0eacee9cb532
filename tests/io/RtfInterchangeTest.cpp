// RTF of other producers and of our own writer: what real files hold survives reading and saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "IoTestSupport.h"
#include "ModelDump.h"
#include "RtfReaderSupport.h"
#include "WPFrameAttrs.h"
#include "WPIOReadRTF.h"
#include "WPIOWriteRTF.h"

using namespace zant;
using namespace zant::rtftest;

namespace {

// Climbs two levels from the configured test data directory and then enters data/rtf. The name may
// also be a directory, as "features" is further down.
std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path().parent_path() / "data" / "rtf" / name;
}

// A file that cannot be opened records a failure with its name and yields an empty string, so the
// calling test goes on and does not crash. Binary mode keeps the bytes as they are, which matters
// for RTF holding raw bytes.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(Fixture(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Returns the marker "<failed>" when saving fails, so searches for expected RTF miss and print the
// marker instead of an empty string.
std::string SaveRtf(TWPRTFDataCollection& document) {
  TWPMemoryStream stream;
  TWPSaveParams params;
  params.FormatString = "RTF";
  if (!SaveToStream(document, stream, params)) return "<failed>";
  return stream.Text();
}

// Top-level paragraph texts of the body.
std::vector<std::string> Lines(const TReadDocument& read) {
  std::vector<std::string> out;
  // NextPar stays on one level, so the text inside table cells is not listed. Tests that need it
  // walk with NextInDocument.
  for (const TParagraph* p = read.Body().FirstPar(); p != nullptr; p = p->NextPar()) out.push_back(Utf8(p->Text()));
  return out;
}

}  // namespace

TEST(RtfInterchange, FontsNumberedFromTwoThousandKeepTheirCharacterSet) {
  const TReadDocument read = ReadRtf(ReadFixture("fonts-numbered-high.rtf"));
  // The first two lines are U+4F60 U+597D and U+65E5 U+672C. Decoded with a single-byte set, their
  // bytes would give other characters.
  EXPECT_EQ(Lines(read), (std::vector<std::string>{"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE6\x97\xA5\xE6\x9C\xAC", "plain"}));
  // Saved and read again, the text stays what it is.
  const TReadDocument again = ReadRtf(SaveRtf(*read.Document));
  EXPECT_EQ(Lines(again), Lines(read));
}

TEST(RtfInterchange, CodePagesOfCharsetsAndDocumentDeclarations) {
  // Each font of the fixture decodes its byte in its own set; an unknown set follows the document (1250).
  const TReadDocument read = ReadRtf(ReadFixture("codepages-charsets.rtf"));
  EXPECT_EQ(Lines(read), (std::vector<std::string>{"\xC3\xA9", "\xE6\x97\xA5", "\xC4\x8C", "\xD0\x90", "\xC2\xA2",
                                                    "\xC4\x8D"}));
  struct TCase {
    const char* Name;
    const char* Rtf;
    const char* Text;
  };
  // The first two cases use the same bytes on purpose: 9b is U+00A2 in page 437 but U+00F8 in page
  // 850, while 82 is U+00E9 in both. The cases without \f0 before the text must take their set
  // from the document or the default font.
  const TCase cases[] = {
      {"pc is 437", R"({\rtf1\pc\deff0{\fonttbl{\f0 Courier;}}\'9b\'82})", "\xC2\xA2\xC3\xA9"},
      {"pca is 850", R"({\rtf1\pca\deff0{\fonttbl{\f0 Courier;}}\'9b\'82})", "\xC3\xB8\xC3\xA9"},
      {"mac is Mac Roman", R"({\rtf1\mac\deff0{\fonttbl{\f0 Geneva;}}\'8e\'a5})", "\xC3\xA9\xE2\x80\xA2"},
      {"Mac Japanese", R"({\rtf1\ansi\ansicpg10001{\fonttbl{\f0 Osaka;}}\'93\'fa\'96\'7b})", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"unknown page keeps 1252", R"({\rtf1\ansi\ansicpg4242{\fonttbl{\f0 Arial;}}\'e8})", "\xC3\xA8"},
      {"Johab font", R"({\rtf1\ansi{\fonttbl{\f0\fcharset130 Gulim;}}\f0\'d0\'65\'8a\'82\'b4\'e1 \'dc\'cd\'f7\'d3})",
       "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xE2\x93\x90\xE6\xBC\xA2"},
      {"Johab document", R"({\rtf1\ansi\ansicpg1361{\fonttbl{\f0 Gulim;}}\'d0\'65})", "\xED\x95\x9C"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TReadDocument read = ReadRtf(c.Rtf);
    EXPECT_EQ(read.Text(), c.Text);
    // Saved and read again, the text stays what it is.
    EXPECT_EQ(ReadRtf(SaveRtf(*read.Document)).Text(), c.Text);
  }
}

TEST(RtfInterchange, TextPastTheNestingCapIsRead) {
  // A skipped group deep in the nesting ends with its own brace, and the text after it is kept.
  const TReadDocument read = ReadRtf(ReadFixture("nesting-deeper-than-2000.rtf"));
  EXPECT_EQ(read.Text(), "before deep text after");
  // Past the reader's own cap the text is still read, and the load says what happened.
  const int depth = TWPRTFReader::kMaxGroupDepth + 50;
  std::string rtf = R"({\rtf1\ansi before )";
  // Each round adds a complete group that is skipped and then opens one level that stays open.
  // Past the cap the reader must still match the skipped group's closing brace, or it would take
  // following text as part of that group.
  for (int i = 0; i < depth; ++i) rtf += R"({\*\htmltag1 <b>}{)";
  rtf += "deep";
  // Closes just the levels opened in the loop. " after" then belongs to the outermost group and is
  // lost if the braces were miscounted.
  rtf += std::string(static_cast<size_t>(depth), '}');
  rtf += " after}";
  const TReadDocument capped = ReadRtf(rtf);
  EXPECT_EQ(capped.Text(), "before deep after");
  // One warning for the whole load, although many levels lie beyond the cap.
  ASSERT_EQ(capped.Reader->LoadWarnings().size(), 1u);
  EXPECT_NE(capped.Reader->LoadWarnings()[0].find("nested deeper"), std::string::npos);
}

TEST(RtfInterchange, TabBytesAndHyphensAreKeptAndWrittenBack) {
  const TReadDocument read = ReadRtf(ReadFixture("tab-and-hyphens.rtf"));
  const TParagraph* par = read.Body().FirstPar();
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->Text(), u"a\tb\u2011cd");
  // The optional hyphen takes no place in the text. The characters are a, tab, b, U+2011, c, d, so
  // the marked letter is 'd' at index 5.
  EXPECT_NE(par->CharAttr(5) & kCharHyphenationPoint, 0u) << "the optional hyphen marks the letter after it";
  const std::string saved = SaveRtf(*read.Document);
  // The hyphenation mark is written back as \- in front of its letter, and U+2011 as \_.
  EXPECT_NE(saved.find("a\\tab b\\_c\\-d"), std::string::npos) << saved;
  const TReadDocument again = ReadRtf(saved);
  EXPECT_EQ(again.Body().FirstPar()->Text(), par->Text());
}

namespace {

// Counts occurrences that do not overlap. The word must not be empty, because the search moves on
// by its length.
int CountOf(const std::string& text, const std::string& word) {
  int count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

// Header and footer blocks as "kind section text", in block order.
std::vector<std::string> HeaderBlocks(const TWPRTFDataCollection& document) {
  std::vector<std::string> out;
  for (int i = 0; i < document.BlockCount(); ++i) {
    const TWPRTFDataBlock* block = document.BlockAt(i);
    // The body, notes and other kinds of block are left out.
    if (block->Kind() != wpIsHeader && block->Kind() != wpIsFooter) continue;
    std::string line = block->Kind() == wpIsHeader ? "header " : "footer ";
    line += std::to_string(block->UsedForSectionID()) + " ";
    for (const TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextPar()) {
      line += Utf8(p->Text());
      // Makes a page break inside a header visible in the result; the expected lines have none, so
      // a break that belongs to the body must not end up there.
      if (p->Has(psNewPage)) line += "(page break)";
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace

TEST(RtfInterchange, EveryPageBreakIsKept) {
  const TReadDocument read = ReadRtf(ReadFixture("page-breaks-doubled.rtf"));
  auto breaks = [](const TReadDocument& document) {
    std::string out;
    for (const TParagraph* p = document.Body().FirstPar(); p != nullptr; p = p->NextPar()) {
      out += (p->Has(psNewPage) ? "/" : "") + Utf8(p->Text()) + ";";
    }
    return out;
  };
  // A slash marks a paragraph that starts a new page. Two breaks in a row need an empty paragraph
  // between them that carries the first one, or only one page would remain.
  EXPECT_EQ(breaks(read), "a;/;/b;");
  const std::string saved = SaveRtf(*read.Document);
  EXPECT_EQ(breaks(ReadRtf(saved)), breaks(read)) << saved;
  // A long run of breaks: each one is a page.
  std::string many = R"({\rtf1\ansi a)";
  // No text stands between the breaks, so each one needs its own empty paragraph and none may be
  // merged with its neighbour.
  for (int i = 0; i < 100000; ++i) many += R"(\page)";
  many += " b}";
  const TReadDocument flood = ReadRtf(many);
  int pages = 0;
  for (const TParagraph* p = flood.Body().FirstPar(); p != nullptr; p = p->NextPar()) pages += p->Has(psNewPage);
  EXPECT_EQ(pages, 100000);
  // Each break goes out as \pagebb on its paragraph, so the count in the file equals the count in
  // the model.
  EXPECT_EQ(CountOf(SaveRtf(*flood.Document), "\\pagebb"), 100000);
}

TEST(RtfInterchange, SectionsKeepTheirOwnHeadersAndPageSetup) {
  const TReadDocument read = ReadRtf(ReadFixture("sections-own-headers.rtf"));
  // The section's last paragraph is the empty one "sect" ends; the next section starts at "two".
  const TParagraph* two = read.Body().LastPar();
  // The checks below dereference the pointer, so the test must end here if it is null.
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(Utf8(two->Text()), "two");
  EXPECT_TRUE(two->Has(psNewSection));
  EXPECT_TRUE(two->Has(psNewPage)) << "the header group after the section break keeps the break";
  // The reader hands out the ID, so the expected lines are built from it and not from a fixed
  // number. Zero stands for the page setup of the document and must not be used for a later
  // section.
  const int section = two->SectionID();
  ASSERT_NE(section, 0);
  const std::string id = std::to_string(section);
  // H1 belongs to the first section, which uses the document's own page setup and therefore ID 0.
  EXPECT_EQ(HeaderBlocks(*read.Document),
            (std::vector<std::string>{"header 0 H1", "header " + id + " H2", "footer " + id + " F2"}));
  TWPRTFSectionProps* props = read.Document->GetSectionProps(section);
  ASSERT_NE(props, nullptr);
  EXPECT_TRUE(props->Landscape());
  EXPECT_EQ(props->LeftMargin(), 720);
  EXPECT_EQ(props->MarginHeader(), 500);
  EXPECT_EQ(read.Document->Header().MarginHeader(), 720) << "the later section's distance is its own";

  const std::string saved = SaveRtf(*read.Document);
  // The page is wider than high, 15840 by 12240 twips, which at 1440 to the inch is 11 by 8.5
  // inches. These words belong to the section and not to the document.
  for (const char* word : {"\\lndscpsxn", "\\pgwsxn15840", "\\pghsxn12240", "\\marglsxn720", "\\headery500"}) {
    EXPECT_NE(saved.find(word), std::string::npos) << word << "\n" << saved;
  }
  // A header group applies to the section it stands in, so H2 has to come after the section break,
  // or it would replace H1.
  EXPECT_LT(saved.find("\\sect\\sectd"), saved.find("H2")) << saved;
  const TReadDocument again = ReadRtf(saved);
  EXPECT_EQ(HeaderBlocks(*again.Document).size(), 3u);
  const TParagraph* twoAgain = again.Body().LastPar();
  ASSERT_NE(twoAgain, nullptr);
  EXPECT_TRUE(twoAgain->Has(psNewPage));
  // A second reading may number the sections differently, so the ID is taken again from the new
  // document.
  const std::string againId = std::to_string(twoAgain->SectionID());
  EXPECT_EQ(HeaderBlocks(*again.Document),
            (std::vector<std::string>{"header 0 H1", "header " + againId + " H2", "footer " + againId + " F2"}));
  TWPRTFSectionProps* propsAgain = again.Document->GetSectionProps(twoAgain->SectionID());
  ASSERT_NE(propsAgain, nullptr);
  EXPECT_TRUE(propsAgain->Landscape());
  EXPECT_EQ(propsAgain->PageWidth(), 15840);
  EXPECT_EQ(propsAgain->MarginHeader(), 500);
  // Saving what was read from our own file must give the same bytes. This catches values that
  // drift a little with each round even where the checks above still pass.
  EXPECT_EQ(SaveRtf(*again.Document), saved);
}

// The title page of the page setup, then of each later section, as the section states it.
static std::vector<int> TitlePages(const TWPRTFDataCollection& document) {
  // The first entry comes from the document's page setup, which covers the text before the first
  // section break.
  std::vector<int> out{static_cast<int>(document.Header().OwnTitlePage())};
  for (const TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextPar()) {
    // Only the paragraph that starts a section adds an entry, so the list has one value more than
    // there are such paragraphs.
    if (!p->Has(psNewSection)) continue;
    // The document is only read here; the cast is needed because GetSectionProps is called on a
    // non-const document. A section without properties gives -1, so a loss shows as a wrong value
    // and does not shorten the list.
    const TWPRTFSectionProps* section = const_cast<TWPRTFDataCollection&>(document).GetSectionProps(p->SectionID());
    out.push_back(section != nullptr ? static_cast<int>(section->OwnTitlePage()) : -1);
  }
  return out;
}

TEST(RtfInterchange, EachSectionKeepsItsOwnTitlePage) {
  const TReadDocument read = ReadRtf(ReadFixture("title-page-sections.rtf"));
  // The middle section turns the title page off explicitly. If it were merely left unset, or
  // inherited from its neighbours, the value would not be wptpOff.
  const std::vector<int> expected{TWPRTFSectionProps::wptpOn, TWPRTFSectionProps::wptpOff, TWPRTFSectionProps::wptpOn};
  EXPECT_EQ(TitlePages(*read.Document), expected);
  const std::string saved = SaveRtf(*read.Document);
  const TReadDocument again = ReadRtf(saved);
  EXPECT_EQ(TitlePages(*again.Document), expected) << saved;
  EXPECT_EQ(SaveRtf(*again.Document), saved);
  // The native format keeps them too.
  TWPRTFDataCollection native;
  // Goes through the WPT format into a new document, so nothing of the RTF reader's state can
  // help.
  ASSERT_TRUE(testing_io::Load(native, testing_io::Save(*read.Document, "WPT"), "WPT"));
  EXPECT_EQ(TitlePages(native), expected);
}

TEST(RtfInterchange, ManySectionsAreAllKeptAndACapIsReported) {
  std::string rtf = R"({\rtf1\ansi )";
  // The text before the first break uses the document's page setup, so 12000 breaks make 12000
  // sections and not 12001.
  for (int i = 0; i < 12000; ++i) rtf += "letter " + std::to_string(i) + R"(\sect )";
  rtf += "last}";
  const TReadDocument read = ReadRtf(rtf);
  EXPECT_EQ(read.Document->SectionCount(), 12000);
  EXPECT_EQ(CountOf(SaveRtf(*read.Document), "\\sect\\sectd"), 12000);
  EXPECT_TRUE(read.Reader->LoadWarnings().empty());
  // Past the cap the text goes on in the last section, each break still a page, and the load says so.
  std::string flood = R"({\rtf1\ansi )";
  // Five breaks more than the reader accepts as sections.
  for (int i = 0; i < TWPRTFReader::kMaxSections + 5; ++i) flood += R"(x\sect )";
  flood += "end}";
  const TReadDocument capped = ReadRtf(flood);
  EXPECT_EQ(Utf8(capped.Body().LastPar()->Text()), "end");
  // The text behind the last break is kept, and the break itself remains as a new page although no
  // section was made for it.
  EXPECT_TRUE(capped.Body().LastPar()->Has(psNewPage));
  // The surplus breaks share a single warning.
  ASSERT_EQ(capped.Reader->LoadWarnings().size(), 1u);
  EXPECT_NE(capped.Reader->LoadWarnings()[0].find("sections"), std::string::npos);
}

TEST(RtfInterchange, TinyMetafilesAreWritten) {
  const TReadDocument read = ReadRtf(ReadFixture("metafile-tiny.rtf"));
  ASSERT_EQ(read.Body().FirstPar()->ObjectList().size(), 1u);
  const std::string saved = SaveRtf(*read.Document);
  EXPECT_NE(saved.find("\\wmetafile8"), std::string::npos) << saved;
  // The keyword alone could stand before empty data, so the picture's hex digits are looked for as
  // well.
  EXPECT_NE(saved.find("010009000003090000000000000000000000"), std::string::npos) << saved;
  const TReadDocument again = ReadRtf(saved);
  EXPECT_EQ(again.Body().FirstPar()->ObjectList().size(), 1u);
}

TEST(RtfInterchange, NoObjectOrStyleIsLostToACap) {
  // 40,000 bookmark pairs in one paragraph: every one arrives, the paragraph split where it must be.
  std::string rtf = R"({\rtf1\ansi )";
  // Each round gives a start mark, an 'x' and an end mark. An object takes one character position
  // in the text, so a round adds two objects and three characters.
  for (int i = 0; i < 40000; ++i) {
    const std::string name = "b" + std::to_string(i);
    rtf += R"({\*\bkmkstart )" + name + "}x{\\*\\bkmkend " + name + "}";
  }
  rtf += "}";
  const TReadDocument read = ReadRtf(rtf);
  size_t objects = 0, chars = 0;
  // Sums over all paragraphs, because the reader may split the one paragraph of the input to keep
  // within its limit of objects.
  for (const TParagraph* p = read.Body().FirstPar(); p != nullptr; p = p->NextPar()) {
    objects += p->ObjectList().size();
    chars += static_cast<size_t>(p->CharCount());
  }
  // 40000 * 2 objects and 40000 * 3 characters; a dropped or doubled mark at a split would change
  // one of the sums.
  EXPECT_EQ(objects, 80000u);
  EXPECT_EQ(chars, 120000u);
  // The split changes the document's structure, so it has to be reported even though nothing is
  // lost.
  ASSERT_FALSE(read.Reader->LoadWarnings().empty());
  EXPECT_NE(read.Reader->LoadWarnings()[0].find("objects"), std::string::npos);
  // A style sheet of 12,000 styles: all of them.
  std::string styles = R"({\rtf1\ansi{\stylesheet{\s0 Normal;})";
  // Together with the style Normal above, this makes 12001 styles. The check below allows more, so
  // styles the document holds anyway do not matter.
  for (int i = 1; i <= 12000; ++i) styles += "{\\s" + std::to_string(i) + "\\b style " + std::to_string(i) + ";}";
  styles += R"(}\pard\s11999 text\par})";
  const TReadDocument styled = ReadRtf(styles);
  EXPECT_GE(styled.Props().ParStyles().Count(), 12001);
  bool found = false;
  // Looks for the last style by name, since a list cut short could still reach the count through
  // other entries.
  for (int i = 0; i < styled.Props().ParStyles().Count(); ++i) {
    found = found || styled.Props().ParStyles().Items(i)->Name() == "style 12000";
  }
  EXPECT_TRUE(found);
}

TEST(RtfInterchange, FieldsKeepInstructionAndStoredResultApart) {
  const TReadDocument read = ReadRtf(ReadFixture("fields-stored-results.rtf"));
  // Fields this system does not compute keep their stored result as text between the field's two objects.
  const std::vector<std::string> lines = Lines(read);
  // The lines are indexed below, so a wrong count must end the test here.
  ASSERT_EQ(lines.size(), 5u);
  // An object shows as a number in angle brackets: <2> opens a field, <3> closes it, and the
  // stored result stands between them as ordinary text. A computed field is the single object <1>,
  // with its result not in the text.
  EXPECT_EQ(lines[0], "Figure <2>3<3>: a picture");
  EXPECT_EQ(lines[1], "see page <2>12<3>");
  EXPECT_EQ(lines[2], "page <1> of <1>");
  const TParagraph* first = read.Body().FirstPar();
  // "Figure " fills the positions 0 to 6, so the field opens at 7.
  const TWPTextObj* seq = first->ObjectAt(7);
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->Name(), "SEQ");
  // Source keeps the whole instruction with its switches, while Name is only its first word.
  EXPECT_EQ(seq->Source(), "SEQ Figure \\* ARABIC");
  EXPECT_TRUE(seq->IsOpening());
  // Computed fields are one object each that keeps the result stored with it.
  const TParagraph* third = first->NextPar()->NextPar();
  // "page " has five characters, so the page field is at index 5.
  const TWPTextObj* page = third->ObjectAt(5);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Name(), "PAGE");
  // The stored result is kept beside the instruction, so a reader that does not compute fields
  // still gets a value to show.
  EXPECT_EQ(page->Params(), "7");
  const TWPTextObj* date = third->NextPar()->ObjectAt(0);
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->Source(), "DATE \\@ \"d. MMMM yyyy\"");
  EXPECT_EQ(date->Params(), "1. ledna 2020");

  const std::string saved = SaveRtf(*read.Document);
  // A backslash inside an instruction is doubled in RTF and doubled again in these literals. The
  // symbol is written as a signed 16-bit number: 183 becomes U+F0B7 = 61623, and 61623 - 65536 =
  // -3913.
  for (const char* part : {"\\fldinst{SEQ Figure \\\\* ARABIC}}{\\fldrslt{", "PAGEREF mark1 \\\\h}}{\\fldrslt{",
                           "\\fldinst{PAGE}}{\\fldrslt{7}}}", "\\fldinst{NUMPAGES}}{\\fldrslt{9}}}",
                           "\\fldinst{DATE \\\\@ \"d. MMMM yyyy\"}}{\\fldrslt{1. ledna 2020}}}",
                           "\\fldinst{SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}}{\\fldrslt{\\u-3913 ?}"}) {
    EXPECT_NE(saved.find(part), std::string::npos) << part << "\n" << saved;
  }
  const TReadDocument again = ReadRtf(saved);
  EXPECT_EQ(Lines(again), lines);
  // A second save must match byte for byte, so instructions and results may not gain another layer
  // of escaping.
  EXPECT_EQ(SaveRtf(*again.Document), saved);
}

// Per paragraph of every block: its text and the openings ("<") and closings (">") of fields and links.
static std::string FieldShape(const TWPRTFDataCollection& document) {
  std::string out;
  for (int b = 0; b < document.BlockCount(); ++b) {
    // NextInDocument also enters tables, which matters because the results tested here run into
    // cells and out of them.
    for (const TParagraph* p = document.BlockAt(b)->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      out += Utf8(p->Text());
      for (const auto& [position, object] : p->ObjectsInOrder()) {
        // Bookmarks are paired objects as well but are left out, so the signs count fields and
        // links only.
        if (object->IsPaired() && object->ObjType() != wpobjBookmark) out += object->IsOpening() ? '<' : '>';
      }
      // The bar ends each paragraph, so a closing that moves to another paragraph changes the
      // shape even when the counts agree.
      out += '|';
    }
  }
  return out;
}

TEST(RtfInterchange, FieldResultsEndWithTheTextTheyBeganIn) {
  // In the first case a result begins in a cell and runs past the row. In the second the input
  // ends inside a field in a footnote, with all its groups open. In the third a result begins in
  // the body and runs into a cell, where its group ends.
  const char* const cases[] = {
      R"({\rtf1\trowd\cellx2000\intbl{\field{\*\fldinst HYPERLINK "x"}{\fldrslt in cell\cell\row after}} end\par})",
      R"({\rtf1 a{\footnote note {\field{\*\fldinst SEQ x}{\fldrslt 1)",
      R"({\rtf1 top {\field{\*\fldinst REF m}{\fldrslt ref\par\trowd\cellx2000\intbl cell}}\cell\row\pard end\par})",
  };
  for (const char* rtf : cases) {
    SCOPED_TRACE(rtf);
    const TReadDocument read = ReadRtf(rtf);
    const std::string shape = FieldShape(*read.Document);
    // Each opening must have a closing, including those whose own end lies elsewhere in the file
    // or never comes.
    EXPECT_EQ(std::count(shape.begin(), shape.end(), '<'), std::count(shape.begin(), shape.end(), '>')) << shape;
    // Saved and read again, every field begins and ends where it did.
    EXPECT_EQ(FieldShape(*ReadRtf(SaveRtf(*read.Document)).Document), shape);
  }
}

TEST(RtfInterchange, MultiLevelListTextsShowEveryLevel) {
  const TReadDocument read = ReadRtf(ReadFixture("list-multilevel.rtf"));
  const std::string saved = SaveRtf(*read.Document);
  // The numbers as shown, written for readers that do not count, and the level texts as they were.
  std::vector<std::string> labels;
  // Cuts out the part between the space after the keyword and "\tab}", which is the number as
  // other programs display it.
  for (size_t at = saved.find("{\\listtext"); at != std::string::npos; at = saved.find("{\\listtext", at + 1)) {
    const size_t start = saved.find(' ', at) + 1;
    labels.push_back(saved.substr(start, saved.find("\\tab}", start) - start));
  }
  // The third level joins its numbers with hyphens and counts on from 1-1-1 to 1-1-2, while the
  // next first-level item is "2.", so the item count of each level is kept separately.
  EXPECT_EQ(labels, (std::vector<std::string>{"1.", "1.1.", "1-1-1", "1-1-2", "2."})) << saved;
  // The leading 05 is the length of the text: three level placeholders and two hyphens. The level
  // numbers list where the placeholders stand, at the positions 1, 3 and 5.
  EXPECT_NE(saved.find("{\\leveltext\\'05\\'00-\\'01-\\'02;}{\\levelnumbers \\'01\\'03\\'05;}"), std::string::npos)
      << saved;
  // Four characters: the first level's number, a dot, the second level's number and a dot, which
  // shows as "1.1.".
  EXPECT_NE(saved.find("{\\leveltext\\'04\\'00.\\'01.;}"), std::string::npos) << saved;
  EXPECT_EQ(SaveRtf(*ReadRtf(saved).Document), saved);
  // Level texts in a double-byte code page keep their characters.
  const TReadDocument chinese = ReadRtf(
      "{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0\\fcharset136 PMingLiU;}}{\\*\\listtable{\\list\\listtemplateid1"
      "{\\listlevel\\levelnfc0{\\leveltext\\'03\\'b2\\'c4\\'00\\'b3\\'b9;}{\\levelnumbers\\'02;}}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}\\pard\\ls1 text\\par}");
  // The level text declares a length of 3 but takes five bytes: two double-byte characters with
  // the placeholder between them. The length therefore counts characters; if it were taken as
  // bytes, the text would be cut inside the second character.
  const std::string chineseSaved = SaveRtf(*chinese.Document);
  EXPECT_NE(chineseSaved.find("{\\listtext \\u31532 ?1\\u31456 ?\\tab}"), std::string::npos) << chineseSaved;
}

TEST(RtfInterchange, FootnoteMarksAndEndnotesSurvive) {
  const TReadDocument read = ReadRtf(ReadFixture("footnotes-and-endnotes.rtf"));
  // Each note leaves a single reference object in the body, and its text lives in a block of its
  // own.
  EXPECT_EQ(Lines(read), (std::vector<std::string>{"Text<1>, more<1>."}));
  // Each note keeps its own number mark; the second one is an endnote.
  std::vector<std::string> notes;
  for (int i = 0; i < read.Document->BlockCount(); ++i) {
    const TWPRTFDataBlock* block = read.Document->BlockAt(i);
    // The prefix before the colon is the block's name, which is empty for a footnote and "endnote"
    // for an endnote. Both are blocks of the same kind, so the name is what tells them apart.
    if (block->Kind() == wpIsFootnote) notes.push_back(block->Name() + ":" + Utf8(block->FirstPar()->Text()));
  }
  EXPECT_EQ(notes, (std::vector<std::string>{":<1> A footnote.", "endnote:<1> An endnote."}));
  const std::string saved = SaveRtf(*read.Document);
  // The number mark is written twice, once in the body and once at the start of the note, where it
  // keeps its superscript.
  EXPECT_NE(saved.find("\\chftn{\\footnote\\pard{\\super1\\chftn} A footnote.}"), std::string::npos) << saved;
  // An endnote differs from a footnote only by \ftnalt; without it the note would come back as a
  // footnote.
  EXPECT_NE(saved.find("\\chftn{\\footnote\\ftnalt\\pard{\\super1\\chftn} An endnote.}"), std::string::npos) << saved;
  EXPECT_EQ(SaveRtf(*ReadRtf(saved).Document), saved);
}

TEST(RtfInterchange, TheTextOfATableInANoteIsKept) {
  // The note holds a paragraph, a row with two cells and closing text, so the order of the texts
  // can be checked as well as their presence.
  const TReadDocument read = ReadRtf(
      R"({\rtf1 Text{\footnote\pard note\par\trowd\cellx2000\cellx4000\intbl one\cell two\cell\row\pard end}.\par})");
  auto noteTexts = [](const TWPRTFDataCollection& document) {
    std::vector<std::string> out;
    for (int i = 0; i < document.BlockCount(); ++i) {
      const TWPRTFDataBlock* block = document.BlockAt(i);
      if (block->Kind() != wpIsFootnote) continue;
      for (const TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
        // Tables and rows are paragraphs in this model too, so they are left out along with empty
        // ones, and only real text remains.
        if (!p->IsTable() && !p->IsRow() && !p->Text().empty()) out.push_back(Utf8(p->Text()));
      }
    }
    return out;
  };
  const std::vector<std::string> expected{"note", "one", "two", "end"};
  // If the first reading is already wrong, the round trip below would say nothing about saving, so
  // the test ends here.
  ASSERT_EQ(noteTexts(*read.Document), expected);
  EXPECT_EQ(noteTexts(*ReadRtf(SaveRtf(*read.Document)).Document), expected);
}

TEST(RtfInterchange, PercentWidthsRowWidthsAndNestedTablesAreWrittenAsRead) {
  // Percentages are in fiftieths, so 5000 is the full width. The text width is 8640 twips: a cell
  // of 2500 takes half of it and ends at 4320, and one of 1250 takes a quarter, 2160. The \cellx
  // values are right edges, so they add up along the row.
  const TReadDocument read = ReadRtf(ReadFixture("tables-percent-nested.rtf"));
  const std::string saved = SaveRtf(*read.Document);
  // Percent cells get the edges of their share of the text width, and their percentages as read.
  EXPECT_NE(saved.find("\\trowd\\trftsWidth2\\trwWidth5000\\clftsWidth2\\clwWidth2500\\cellx4320\\clftsWidth2"
                       "\\clwWidth2500\\cellx8640"),
            std::string::npos)
      << saved;
  // The second row keeps its own width, the table keeps the first row's, and the cells' percentages stay shares
  // of the text width, not doubled into shares of their row.
  EXPECT_NE(saved.find("\\trowd\\trftsWidth2\\trwWidth2500\\clftsWidth2\\clwWidth1250\\cellx2160\\clftsWidth2"
                       "\\clwWidth1250\\cellx4320"),
            std::string::npos)
      << saved;
  // The nested table is placed in its cell: indented from the cell's edge in the model, measured from the
  // page margin in the file.
  const TParagraph* nested = nullptr;
  // Keeps the last table that has a parent paragraph, which is one placed inside another.
  for (const TParagraph* p = read.Body().FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (p->IsTable() && p->ParentPar() != nullptr) nested = p;
  }
  ASSERT_NE(nested, nullptr);
  // The indent is 108 twips from the edge of the cell. The cell itself starts at 4320, so the file
  // has to state 4320 + 108 = 4428.
  EXPECT_EQ(nested->GetAttr(WPAT_BoxMarginLeft, 0), 108);
  EXPECT_NE(saved.find("\\trowd\\trleft4428\\cellx6000\\cellx8000\\nestrow"), std::string::npos) << saved;
  // Indents and percentages are converted on reading and on writing. If the two directions did not
  // cancel out, the table would move or change width with each save.
  EXPECT_EQ(SaveRtf(*ReadRtf(saved).Document), saved);
}

TEST(RtfInterchange, HighlightBorderSpaceUserPropertiesAndDocumentVariablesSurvive) {
  const TReadDocument read = ReadRtf(ReadFixture("small-losses.rtf"));
  const TParagraph* first = read.Body().FirstPar();
  // The space between border and text is kept as padding, separately for each side; it returns
  // below as \brsp80 at the top and \brsp40 at the bottom.
  EXPECT_EQ(first->GetAttr(WPAT_PaddingTop, 0), 80);
  EXPECT_EQ(first->GetAttr(WPAT_PaddingBottom, 0), 40);
  // The document's language gives the decimal tab character.
  EXPECT_EQ(read.Document->Header().DecimalTabChar(), u'.');
  // User properties and document variables are found in the same list with the same kind, so the
  // subtype has to remember that this one is a number.
  const TWPRTFExtraDataItem* code = read.Document->RTFVariables().FindVariable("ProjectCode", wpxTextVariable);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->SubType(), wpxNumber);
  const TWPRTFExtraDataItem* customer = read.Document->RTFVariables().FindVariable("CustomerName", wpxTextVariable);
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->Text(), "ACME s.r.o.");
  const std::string saved = SaveRtf(*read.Document);
  // Each part is a feature that could vanish without changing the visible text. The numeric
  // property must return as \proptype3 and the textual one as \proptype30.
  for (const char* part : {"\\deflang1033", "\\highlight1 marked", "\\brdrt\\brdrs\\brdrw10\\brsp80", "\\brdrb\\brdrs\\brdrw10\\brsp40",
                           "{\\propname ProjectCode}\\proptype3{\\staticval 42}",
                           "{\\propname Reviewer}\\proptype30{\\staticval Jana}",
                           "{\\*\\docvar {CustomerName}{ACME s.r.o.}}"}) {
    EXPECT_NE(saved.find(part), std::string::npos) << part << "\n" << saved;
  }
  // The highlight must not be written as a background colour too, since the two are separate
  // properties.
  EXPECT_EQ(saved.find("\\cb1"), std::string::npos) << saved;
  EXPECT_EQ(SaveRtf(*ReadRtf(saved).Document), saved);
}

// Another program reads our RTF of each feature document as it reads the original: the same text with the same
// list numbers, the same page orientations, the same footnotes and endnotes.
TEST(RtfInterchange, OtherProgramReadsFeatureDocumentsAsTheOriginals) {
  // The test needs both programs; where one is missing it is skipped and does not fail.
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice is not installed";
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  namespace fs = std::filesystem;
  // The process number keeps test runs at the same time out of each other's files.
  const fs::path work = fs::temp_directory_path() / ("zant-features-" + std::to_string(::getpid()));
  fs::create_directories(work / "rtf");
  std::vector<fs::path> documents;
  // Every file in the features directory takes part, so a new document there is tested without a
  // change here.
  for (const auto& entry : fs::directory_iterator(Fixture("features"))) documents.push_back(entry.path());
  for (const char* name : {"footnotes-and-endnotes.rtf", "sections-own-headers.rtf", "list-multilevel.rtf",
                           "fields-stored-results.rtf", "small-losses.rtf", "tables-percent-nested.rtf"}) {
    documents.push_back(Fixture(name));
  }
  for (const fs::path& path : documents) {
    const std::string stem = path.stem().string();
    // Original and saved copy lie side by side as name.orig.rtf and name.rtf, so the comparison
    // can pair them by name. The stems must differ among all documents, or one would overwrite
    // another.
    fs::copy_file(path, work / "rtf" / (stem + ".orig.rtf"), fs::copy_options::overwrite_existing);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const TReadDocument read = ReadRtf(bytes.str());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // converter opens it.
    std::ofstream(work / "rtf" / (stem + ".rtf"), std::ios::binary) << SaveRtf(*read.Document);
  }
  // One run of the other program per format converts every file.
  for (const char* format : {"'txt:Text (encoded):UTF8'", "odt"}) {
    // Runs inside the rtf directory so that the shell expands *.rtf there. A profile directory of
    // its own keeps the run apart from a program already open on the desktop, and timeout ends it
    // after 300 seconds. The text format brings its own quotes because its name contains spaces
    // and parentheses.
    const std::string convert = "cd '" + (work / "rtf").string() + "' && timeout 300 soffice --headless " +
                                "-env:UserInstallation=file://" + (work / "profile").string() + " --convert-to " +
                                format + " --outdir '" + (work / "out").string() + "' *.rtf > /dev/null 2>&1";
    // The comparison needs the output of both formats, so a failed conversion ends the test.
    ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
  }
  const fs::path compare = fs::path(ZANT_TEST_DATA_DIR).parent_path() / "lo_rtf_compare.py";
  // Errors go into the report as well, so the failure message below also shows why the script
  // itself could not run.
  const std::string command = "python3 '" + compare.string() + "' features '" + (work / "out").string() + "' > '" +
                              (work / "report.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream reportFile(work / "report.txt");
  std::stringstream report;
  report << reportFile.rdbuf();
  EXPECT_EQ(status, 0) << report.str();
  // Comes last because the report is read from this directory.
  fs::remove_all(work);
}

namespace {

// What a text box paragraph keeps of its shape: place, width, wrap, fill and outline colours.
struct TBoxValues {
  std::string Text;
  int HorzMode, VertMode, X, Y, Width, Wrap;
  // Colours are plain numbers with red in the lowest byte; 0xFFFFFFFF means that none is set.
  uint32_t Fill, Line;
  // Compares all fields, so one added later is included by itself, provided TextBoxes fills it.
  bool operator==(const TBoxValues&) const = default;
};

std::vector<TBoxValues> TextBoxes(const TWPRTFDataCollection& document) {
  std::vector<TBoxValues> out;
  const TWPRTFProps& props = *document.Props();
  for (const TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextPar()) {
    // A box is marked by a flag on its paragraphs and has no block of its own, so the body also
    // holds ordinary paragraphs, which are skipped.
    if ((p->GetAttr(WPAT_ParFlags, 0) & kParFlagTextBox) == 0) continue;
    // The attribute is an index into the document's own colour table. Two documents may order
    // their colours differently, so the index is resolved below and the colours themselves are
    // compared.
    const int fill = p->GetAttr(WPAT_BGColor, -1);
    // The left border stands for the outline of the whole box.
    const int line = p->GetAttr(WPAT_BorderColorL, -1);
    // The values must follow the order of the fields in the struct; most of them are ints, so the
    // compiler would not notice two exchanged ones.
    out.push_back({Utf8(p->Text()), p->GetAttr(WPAT_Box_HPositionMode, 0), p->GetAttr(WPAT_Box_VPositionMode, 0),
                   p->GetAttr(WPAT_Box_XPos, 0), p->GetAttr(WPAT_Box_YPos, 0), p->GetAttr(WPAT_BoxWidth, 0),
                   p->GetAttr(WPAT_Box_NoWrapMode, 0), fill >= 0 ? props.ColorAt(fill) : 0xFFFFFFFFu,
                   line >= 0 ? props.ColorAt(line) : 0xFFFFFFFFu});
  }
  return out;
}

}  // namespace

TEST(RtfInterchange, TextBoxesKeepTheirTextPlaceAndLookAndStayOutOfTheBodyText) {
  const TReadDocument read = ReadRtf(ReadFixture("text-boxes.rtf"));
  constexpr uint32_t kNone = 0xFFFFFFFFu;
  // Red 200, green 230 and blue 255, put together with red in the lowest byte.
  const uint32_t blue = 200 + 230 * 256 + 255 * 65536;
  // The second box has two paragraphs, and each carries the full set of values, so it appears
  // twice. The outline value 255 is pure red.
  const std::vector<TBoxValues> expected{
      {"Floating note", kFrameHorzMargin, kFrameVertParagraph, 0, 200, 2000, kFrameTextThrough, kNone, kNone},
      {"Box line one", kFrameHorzPage, kFrameVertPage, 3000, 6000, 3000, kFrameNoTextBeside, blue, 255},
      {"Box line two", kFrameHorzPage, kFrameVertPage, 3000, 6000, 3000, kFrameNoTextBeside, blue, 255},
  };
  EXPECT_EQ(TextBoxes(*read.Document), expected);
  // Each box stands before the paragraph it was anchored in, which keeps all of its own text.
  const std::vector<std::string> lines{"Body before the boxes.", "Floating note", "Through text.",
                                       "Under the floating note.", "Box line one", "Box line two",
                                       "Anchor paragraph continues.", "Body after the boxes."};
  EXPECT_EQ(Lines(read), lines);
  // Plain text is the body's flow only.
  const std::string plain = testing_io::Save(*read.Document, "ANSI");
  // Text inside boxes is left out of the plain text, although its paragraphs stand among those of
  // the body.
  EXPECT_EQ(plain.find("Box line"), std::string::npos) << plain;
  // Makes sure that leaving out the box does not take the anchor paragraph's own text with it.
  EXPECT_NE(plain.find("Anchor paragraph continues."), std::string::npos) << plain;
  // Written and read again, in RTF and in the native format.
  const std::string saved = SaveRtf(*read.Document);
  const TReadDocument again = ReadRtf(saved);
  EXPECT_EQ(TextBoxes(*again.Document), expected) << saved;
  EXPECT_EQ(Lines(again), lines);
  TWPRTFDataCollection native;
  // The native format starts from the first reading and not from the saved RTF, so the two round
  // trips are tested independently.
  ASSERT_TRUE(testing_io::Load(native, testing_io::Save(*read.Document, "WPT"), "WPT"));
  EXPECT_EQ(TextBoxes(native), expected);
}

TEST(RtfInterchange, RectangleShapesAreEmptyBoxesOfTheirSizeAndColours) {
  // The first shape is a rectangle, type 1, with edges that give 3000 - 1000 = 2000 in width and a
  // top above its paragraph. The second is of type 3 and must leave no box behind.
  const std::string rtf =
      "{\\rtf1{\\colortbl;}\\pard A{\\shp{\\*\\shpinst\\shpleft1000\\shptop-100\\shpright3000\\shpbottom900"
      "\\shpbxcolumn\\shpbypara\\shpwr3{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}"
      "{\\sp{\\sn lineColor}{\\sv 65280}}}}B{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright10\\shpbottom10"
      "{\\sp{\\sn shapeType}{\\sv 3}}}}\\par}";
  const TReadDocument read = ReadRtf(rtf);
  const std::vector<TBoxValues> expected{
      {"", kFrameHorzColumn, kFrameVertParagraph, 1000, -100, 2000, kFrameTextThrough, 255, 65280}};
  EXPECT_EQ(TextBoxes(*read.Document), expected);
  // The letters before and after the shape stay in one paragraph; the shape neither splits it nor
  // adds text.
  EXPECT_EQ(read.Text(), "AB");
  // The box stands before the paragraph it was anchored in, so it comes first although the letter
  // A precedes it in the file.
  const TParagraph* box = read.Body().FirstPar();
  ASSERT_NE(box, nullptr);
  // The height is not among the compared values, so it is checked here: 900 - (-100) = 1000.
  EXPECT_EQ(box->GetAttr(WPAT_BoxHeight, 0), 1000);
  const TReadDocument again = ReadRtf(SaveRtf(*read.Document));
  EXPECT_EQ(TextBoxes(*again.Document), expected);
}
