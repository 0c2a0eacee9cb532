// Plain 8-bit text and Unicode text: reading, writing, tables, selections, failures and the corpus texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "IoTestSupport.h"
#include "WPIOANSI.h"
#include "WPIOUNICODE.h"

using namespace zant;
using namespace zant::testing_io;

namespace {

using TTexts = std::vector<std::u16string>;

// Collects one flag per paragraph in document order, so entry i belongs to the same paragraph as
// entry i of BodyTexts. The walk uses NextInDocument rather than NextPar.
std::vector<bool> PageBreaks(const TWPRTFDataCollection& document) {
  std::vector<bool> out;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) out.push_back(p->Has(psNewPage));
  return out;
}

// Body: "before", a table of two rows with two cells, "after".
void BuildTableDocument(TWPRTFDataCollection& document) {
  SetBody(document, {u"before"});
  TParagraph* before = document.Body()->FirstPar();
  TParagraph* table = before->CreateTable();
  TParagraph* previousRow = nullptr;
  for (const char16_t* rowName : {u"1", u"2"}) {
    // BeginRow takes the row before the new one, null for the first. The builder it returns is
    // given up to EndRow, which hands back the finished row for the next round.
    auto builder = table->BeginRow(previousRow, true);
    for (const char16_t* column : {u"A", u"B"}) {
      TParagraph* cell = builder->AddCell();
      // Column letter plus row number gives A1, B1, A2, B2, the order in which the writer tests
      // expect the cells.
      cell->SetText(std::u16string(column) + rowName, 0);
    }
    previousRow = TParagraph::EndRow(std::move(builder));
  }
  TParagraph* after = TParagraph::CreateParagraph(document.Props(), document.Body());
  after->SetText(u"after", 0);
  // Links the paragraph behind the table as a whole, so document order is "before", the four
  // cells, "after".
  table->InsertAfter(after);
}

}  // namespace

TEST(PlainTextReader, LineEndsFormFeedsAndBytes) {
  struct TCase {
    const char* Name;
    // Bytes is a std::string so that it can hold a nul; such a case passes its length explicitly,
    // because a plain literal would stop at the nul.
    std::string Bytes;
    std::string Format;
    TTexts Expected;
  };
  // Line ends follow what came before: LF directly after CR LF adds nothing, so "a\r\n\nb" gives
  // two paragraphs, while "a\n\nb", "a\r\rb" and "a\n\rb" each give three. In code page 932 the
  // byte 5C is a backslash on its own but also the second half of 83 5C, so bytes must be paired
  // before they are compared. An incomplete UTF-8 sequence vanishes at a line end but becomes
  // U+FFFD before a backslash.
  const TCase cases[] = {
      {"empty file gives one empty paragraph", "", "ANSI", {u""}},
      {"cr lf", "a\r\nb", "ANSI", {u"a", u"b"}},
      {"cr lf lf is one break", "a\r\n\nb", "ANSI", {u"a", u"b"}},
      {"lf lf is two breaks", "a\n\nb", "ANSI", {u"a", u"", u"b"}},
      {"cr cr", "a\r\rb", "ANSI", {u"a", u"", u"b"}},
      {"lf cr", "a\n\rb", "ANSI", {u"a", u"", u"b"}},
      {"final line end", "a\r\n", "ANSI", {u"a", u""}},
      {"form feed without the load bit is dropped", "a\x0c" "b", "ANSI", {u"ab"}},
      {"nul is dropped", std::string("a\0b", 3), "ANSI", {u"ab"}},
      {"tab is text", "a\tb", "ANSI", {u"a\tb"}},
      {"1252 decodes to real Unicode", "\x80\x8A\xE9", "ANSI", {u"\u20AC\u0160\u00E9"}},
      {"system code page reads as 1252", "\x80", "ANSI-codepage,", {u"\u20AC"}},
      {"1250", "\x8A\xE8\x9E", "ANSI-codepage1250,", {u"\u0160\u010D\u017E"}},
      {"backslash stays", "a\\b", "ANSI-codepage1250,", {u"a\\b"}},
      {"932 backslash trail byte stays in its character", "\x83\x5C\\n\r\n\x95\x5C", "ANSI-codepage932,",
       {u"\u30BD\\n", u"\u8868"}},
      {"932 half-width and ascii", "\xB1" "A\xB2", "ANSI-codepage932,", {u"\uFF71A\uFF72"}},
      {"utf-8", "\xC5\xA0\xC4\x8D\r\n\xE2\x82\xAC", "ANSI-codepage65001,", {u"\u0160\u010D", u"\u20AC"}},
      {"utf-8 broken by a line end", "a\xC5\r\nb", "ANSI-codepage65001,", {u"a", u"b"}},
      {"utf-8 broken by a backslash", "a\xC5\\", "ANSI-codepage65001,", {u"a\uFFFD\\"}},
      {"utf-8 byte order mark is no text", "\xEF\xBB\xBF\xC5\xA0", "ANSI-codepage65001,", {u"\u0160"}},
      {"utf-8 byte order mark decides the code page", "\xEF\xBB\xBF\xC4\x8D\r\nx", "ANSI", {u"\u010D", u"x"}},
      {"utf-8 mark inside the text is text", "a\xEF\xBB\xBF", "ANSI-codepage65001,", {u"a\uFEFF"}},
  };
  for (const TCase& c : cases) {
    // Both ways of feeding the bytes must give the same paragraphs.
    for (bool buffered : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (buffered ? " (buffered)" : " (memory)"));
      TWPRTFDataCollection document;
      Load(document, c.Bytes, c.Format, "txt", 0, buffered);
      EXPECT_EQ(BodyTexts(document), c.Expected);
      EXPECT_EQ(document.Body()->Kind(), wpIsBody);
      EXPECT_EQ(document.Body()->Range(), wpraOnAllPages);
    }
  }
}

TEST(PlainTextReader, FormFeedStartsANewPageWithTheLoadBit) {
  TWPRTFDataCollection document;
  Load(document, "\x0c" "a\x0c" "b\r\n\x0c", "ANSI", "", kLoadFormFeedIsPageBreak);
  // The leading form feed marks the first paragraph instead of leaving an empty one before it. The
  // second ends "a" and starts "b" on a new page. The last comes right after a line end, so it
  // marks the empty paragraph already opened there: three paragraphs, all with a page break.
  EXPECT_EQ(BodyTexts(document), (TTexts{u"a", u"b", u""}));
  EXPECT_EQ(PageBreaks(document), (std::vector<bool>{true, true, true}));
}

TEST(PlainTextReader, LongLinesAcrossTheBufferBoundary) {
  std::string line(20000, 'x');
  const std::string bytes = line + "\r\n" + line;
  for (bool buffered : {false, true}) {
    TWPRTFDataCollection document;
    Load(document, bytes, "ANSI", "", 0, buffered);
    const TTexts texts = BodyTexts(document);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].size(), 20000u);
    // One more than the 20000 characters: a long line must not leave its paragraph with spare room
    // from growing.
    EXPECT_EQ(document.Body()->FirstPar()->Capacity(), 20001);
  }
}

TEST(UnicodeTextReader, UnitsLineEndsAndOddBytes) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    TTexts Expected;
  };
  // Without a mark the units are read as little-endian. FE FF swaps the order for the rest of the
  // input, and only the first mark is removed, so a second one arrives as U+FEFF. A last byte with
  // no partner cannot form a unit and becomes U+FFFD. The big-endian case passes its length, 12,
  // because its bytes contain nuls.
  const TCase cases[] = {
      {"little-endian byte order mark is no text", "\xFF\xFE" + Utf16Bytes(u"H\r\n\u010D"), {u"H", u"\u010D"}},
      {"big-endian byte order mark turns the byte order", std::string("\xFE\xFF\0H\x01\x0D\0\r\0\n\0b", 12),
       {u"H\u010D", u"b"}},
      {"a second mark is text", "\xFF\xFE\xFF\xFE" + Utf16Bytes(u"H"), {u"\uFEFFH"}},
      {"cr lf", Utf16Bytes(u"a\r\nb"), {u"a", u"b"}},
      {"lone cr", Utf16Bytes(u"a\rb"), {u"a", u"b"}},
      {"lone lf ends a paragraph", Utf16Bytes(u"a\nb"), {u"a", u"b"}},
      {"cr lf lf", Utf16Bytes(u"a\r\n\nb"), {u"a", u"b"}},
      {"final odd byte stays as a replacement character", Utf16Bytes(u"ab") + "c", {u"ab\uFFFD"}},
      {"a single byte", "c", {u"\uFFFD"}},
      {"nul unit dropped", Utf16Bytes(std::u16string(u"a\0b", 3)), {u"ab"}},
      {"surrogate pair", Utf16Bytes(u"\U0001F600"), {u"\U0001F600"}},
      {"form feed dropped", Utf16Bytes(u"a\fb"), {u"ab"}},
      {"empty", "", {u""}},
  };
  for (const TCase& c : cases) {
    for (bool buffered : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (buffered ? " (buffered)" : " (memory)"));
      TWPRTFDataCollection document;
      Load(document, c.Bytes, "UNICODE", "", 0, buffered);
      EXPECT_EQ(BodyTexts(document), c.Expected);
    }
  }
}

TEST(TextWriters, ParagraphsAndCodePages) {
  struct TCase {
    const char* Name;
    TTexts Body;
    std::string Format;
    std::string Expected;
  };
  // CR LF stands between paragraphs, so {"a", ""} gives "a\r\n" and {"a", "b"} has nothing after
  // "b". A letter waiting for a mark is settled at the paragraph end: "e" and U+0301 in separate
  // paragraphs give "e\r\n", with the mark dropped. U+0080 stays byte 80 in ANSI output but is
  // written as U+20AC in Unicode output. Text that itself begins with U+FEFF gets an extra mark in
  // front, because a reader would take the first one away.
  const TCase cases[] = {
      {"no line end after the last paragraph", {u"a", u"b"}, "ANSI", "a\r\nb"},
      {"txt name", {u"a", u""}, "TXT", "a\r\n"},
      {"S caron as ANSI", {u"\u0160"}, "ANSI", "\x8A"},
      {"S caron in 1250", {u"\u0160"}, "ANSI-codepage1250,", "\x8A"},
      {"c caron in 1250", {u"\u010D"}, "ANSI-codepage1250,", "\xE8"},
      {"c caron does not fit 1252", {u"\u010D"}, "ANSI", "?"},
      {"decomposed letter is composed", {u"e\u0301"}, "ANSI", "\xE9"},
      {"no composition across paragraphs", {u"e", u"\u0301"}, "ANSI", "e\r\n"},
      {"latin-1 and control codes unchanged", {u"\u00E9\u0085\u0080"}, "ANSI", "\xE9\x85\x80"},
      {"euro", {u"\u20AC"}, "ANSI", "\x80"},
      {"932", {u"\u30BD\\"}, "ANSI-codepage932,", "\x83\x5C\\"},
      {"utf-8", {u"\u010D", u"\U0001F600"}, "ANSI-codepage65001,", "\xC4\x8D\r\n\xF0\x9F\x98\x80"},
      {"unicode", {u"a", u"\u0160"}, "UNICODE", Utf16Bytes(u"a\r\n\u0160")},
      {"uni name, 128 written as the euro sign", {u"\u0080"}, "UNI", Utf16Bytes(u"\u20AC")},
      {"unicode empty last paragraph", {u"a", u""}, "UNI", Utf16Bytes(u"a\r\n")},
      {"text starting with U+FEFF gets a byte order mark", {u"\uFEFFa"}, "UNI", Utf16Bytes(u"\uFEFF\uFEFFa")},
      {"U+FEFF later needs none", {u"a", u"\uFEFF"}, "UNI", Utf16Bytes(u"a\r\n\uFEFF")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPRTFDataCollection document;
    SetBody(document, c.Body);
    EXPECT_EQ(Save(document, c.Format), c.Expected);
  }
}

TEST(TextWriters, ReadAndWriteGiveTheSameBytes) {
  struct TCase {
    const char* Format;
    std::string Bytes;
  };
  // The last two cases begin with a byte order mark that the reader removes. The writer has to put
  // it back, since the remaining text starts with U+FEFF or U+FFFE, which would otherwise be taken
  // as a mark on the next load, the latter turning the byte order round.
  const TCase cases[] = {
      {"ANSI", "a\r\nb"},
      {"ANSI", "line one\r\n\r\nline \x80\x8A\r\n"},
      {"ANSI-codepage1250,", "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2"},
      {"ANSI-codepage932,", "\x83\x5C\x83\x74\x83\x67\r\n\x95\x5C\\"},
      {"ANSI-codepage65001,", "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\n\xE2\x82\xAC"},
      {"UNICODE", Utf16Bytes(u"a\r\n\u010D\r\n")},
      {"UNICODE", Utf16Bytes(u"\uFEFF\uFEFFa")},
      {"UNICODE", Utf16Bytes(u"\uFEFF\uFFFEa")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    TWPRTFDataCollection document;
    Load(document, c.Bytes, c.Format);
    // Format is a char pointer; wrapping it in std::string makes this compare the text and not the
    // addresses.
    const std::string writeFormat = std::string(c.Format) == "UNICODE" ? "UNI" : c.Format;
    EXPECT_EQ(Save(document, writeFormat), c.Bytes);
  }
}

TEST(TextWriters, TablesAreWrittenCellByCell) {
  TWPRTFDataCollection document;
  BuildTableDocument(document);
  // Cells count as ordinary paragraphs: each is followed by CR LF, with no separator for columns
  // or rows. Only "after", the last paragraph, has no line end.
  EXPECT_EQ(Save(document, "ANSI"), "before\r\nA1\r\nB1\r\nA2\r\nB2\r\nafter");
  EXPECT_EQ(Save(document, "UNICODE"), Utf16Bytes(u"before\r\nA1\r\nB1\r\nA2\r\nB2\r\nafter"));
}

TEST(TextWriters, SelectionsWriteTheirRange) {
  TWPRTFDataCollection document;
  SetBody(document, {u"first", u"second", u"third"});
  TParagraph* first = document.Body()->FirstPar();
  TParagraph* second = first->NextPar();
  struct TCase {
    const char* Name;
    TParagraph* FirstPar;
    int From;
    TParagraph* LastPar;
    int To;
    std::string Expected;
  };
  // The end position is exclusive, so 1 to 3 of "first" is "ir". If the end equals the paragraph
  // length, as 6 does for "second", the line end is written too; stopping at 3 gives "sec" without
  // one.
  const TCase cases[] = {
      {"inside one paragraph", first, 1, first, 3, "ir"},
      {"across paragraphs", first, 3, second, 3, "st\r\nsec"},
      {"ending at a paragraph end writes its line end", first, 2, second, 6, "rst\r\nsecond\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const char* format : {"ANSI", "UNI"}) {
      TWPMemoryStream stream;
      TWPSaveParams params;
      params.FormatString = format;
      params.FirstPar = c.FirstPar;
      params.FromPos = c.From;
      params.LastPar = c.LastPar;
      params.ToPos = c.To;
      ASSERT_TRUE(SaveToStream(document, stream, params));
      // The expected text is plain ASCII kept as 8-bit, so one table serves both formats; for UNI
      // it is widened to UTF-16 bytes.
      const std::string expected = std::string(format) == "UNI" ? Utf16Bytes(DecodeText(1252, c.Expected)) : c.Expected;
      EXPECT_EQ(stream.Text(), expected) << format;
    }
  }
}

TEST(TextWriters, SelectionInsideATableWritesOnlyItsCells) {
  TWPRTFDataCollection document;
  BuildTableDocument(document);
  TParagraph* table = document.Body()->FirstPar()->NextPar();
  // Table to first row, first cell, then the next cell: B1. The line below goes to the second row
  // and its first cell, A2, so the selection crosses a row boundary.
  TParagraph* b1 = table->ChildPar()->ChildPar()->NextPar();
  TParagraph* a2 = table->ChildPar()->NextPar()->ChildPar();
  TWPMemoryStream stream;
  TWPSaveParams params;
  params.FormatString = "ANSI";
  params.FirstPar = b1;
  params.LastPar = a2;
  // FromPos keeps its default, and B1 is written from its start. One character of A2 is taken,
  // giving "B1\r\nA" with nothing from A1, B2 or the text around the table.
  params.ToPos = 1;
  ASSERT_TRUE(SaveToStream(document, stream, params));
  EXPECT_EQ(stream.Text(), "B1\r\nA");
}

TEST(TextWriters, ShortWriteReportsFailure) {
  for (const char* format : {"ANSI", "UNICODE"}) {
    SCOPED_TRACE(format);
    TWPRTFDataCollection document;
    // 3000 lines of 14 characters with CR LF between them come to 47998 bytes as ANSI and twice
    // that as Unicode. That is far beyond the 1000-byte limit, so the stream must fall short in
    // both formats.
    SetBody(document, TTexts(3000, u"a line of text"));
    TWPMemoryStream stream;
    stream.SetWriteLimit(1000);
    TWPSaveParams params;
    params.FormatString = format;
    // The failure comes back as a false result; an exception here would fail the test.
    EXPECT_FALSE(SaveToStream(document, stream, params));
  }
}

namespace {

// Reads a few characters and then fails, as a reader meeting a fault would.
class TFailingReader : public TWPCustomTextReader {
 public:
  using TWPCustomTextReader::TWPCustomTextReader;
  TWPRTFDataBlock* Parse(TWPStream& stream) override {
    // The base Parse runs first, on the same stream, before any paragraph is added; the text
    // object test further down keeps the same order.
    TWPCustomTextReader::Parse(stream);
    NewParagraph(100);
    AppendString("partial");
    NewParagraph(100);
    // By now two paragraphs exist, so the load is interrupted with partly built content that has
    // to be discarded.
    throw EWPEngineError("broken input");
  }
};

}  // namespace

TEST(LoadFromStream, FailedReadLeavesTheDocumentAsItWas) {
  TWPRTFDataCollection document;
  SetBody(document, {u"kept", u"text"});
  TWPRTFDataBlock* body = document.Body();
  TWPRTFDataCollection scratch;
  TFailingReader reader(&document);
  TWPMemoryStream stream(std::string_view("whatever"));
  TWPLoadParams params;
  // A reader set here is used for the load, so no FormatString is given. Params holds only its
  // address, so the reader has to stay alive through the call.
  params.Reader = &reader;
  // The exception must reach the caller, but only after the cleanup that the checks below look at.
  EXPECT_THROW(LoadFromStream(document, stream, params), EWPEngineError);
  EXPECT_TRUE(reader.Aborted());
  // A count of 1 shows that the reader's half-filled block is gone. The pointer check after it
  // shows that the old body itself was kept, not rebuilt with equal text.
  EXPECT_EQ(document.BlockCount(), 1);
  EXPECT_EQ(document.Body(), body);
  EXPECT_EQ(BodyTexts(document), (TTexts{u"kept", u"text"}));
}

TEST(LoadFromStream, ReplacesTheBodyOrAppendsWhenInserting) {
  TWPRTFDataCollection document;
  SetBody(document, {u"old"});
  Load(document, "new\r\ntext", "ANSI");
  EXPECT_EQ(BodyTexts(document), (TTexts{u"new", u"text"}));
  EXPECT_EQ(document.BlockCount(), 1);
  // The old body has been replaced, so the active text must have moved to the new one and not
  // still point at the removed block.
  EXPECT_EQ(document.ActiveText(), document.Body());

  TWPMemoryStream stream(std::string_view("more"));
  TWPLoadParams params;
  params.FormatString = "ANSI";
  params.Insert = true;
  std::vector<std::string> statuses;
  TWPLoadSaveHooks hooks;
  // The lambda stores into a local vector by reference, and params holds the address of hooks;
  // both have to outlive the load.
  hooks.Status = [&](const std::string& s) { statuses.push_back(s); };
  params.Hooks = &hooks;
  ASSERT_TRUE(LoadFromStream(document, stream, params));
  EXPECT_EQ(BodyTexts(document), (TTexts{u"new", u"text", u"more"}));
  EXPECT_EQ(statuses, (std::vector<std::string>{"inserting...", "Loaded"}));
  // The inserted paragraphs were moved into the existing body; their block must not remain beside
  // it.
  EXPECT_EQ(document.BlockCount(), 1);

  // "-complete," loads the whole document even when inserting was asked for.
  TWPMemoryStream again(std::string_view("whole"));
  // Insert is still true from the load above, so the option in the format string alone makes this
  // load replace the text.
  params.FormatString = "ANSI-complete,";
  params.Hooks = nullptr;
  ASSERT_TRUE(LoadFromStream(document, again, params));
  EXPECT_EQ(BodyTexts(document), (TTexts{u"whole"}));
}

TEST(LoadFromStream, StartsWithTheGivenAttributeAndStreamPosition) {
  TWPRTFDataCollection document;
  CharAttrRecord bold;
  bold.Set(WPAT_CharStyleON, StyleBit(afsBold));
  // Paragraphs store attributes as an index into the document's cache, so the record must be
  // registered there before its index can serve as StartAttr.
  const uint32_t index = document.Props()->AttrCache().FindOrAddCharAttr(bold);
  TWPMemoryStream stream(std::string_view("xxab\r\n"));
  // Reading starts at the current position: "xx" is skipped, and the load ends at position 6, the
  // length of the whole stream.
  stream.Seek(2);
  TWPLoadParams params;
  params.FormatString = "ANSI";
  params.StartAttr = index;
  ASSERT_TRUE(LoadFromStream(document, stream, params));
  EXPECT_EQ(BodyTexts(document), (TTexts{u"ab", u""}));
  TParagraph* par = document.Body()->FirstPar();
  EXPECT_EQ(par->CharAttr(0), index);
  // The start attribute applies to the characters read and also becomes the paragraph's default.
  EXPECT_EQ(par->DefaultCharAttr(), index);
  EXPECT_EQ(stream.Position(), 6);
}

// The reference texts of the corpus are UTF-8 text: each reads as one paragraph per line and writes back
// with CR LF line ends and no other change.
TEST(TextCorpus, ReferenceTextsRoundTripAsUtf8) {
  const std::filesystem::path folder = std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The suffix has 8 characters. The size test comes first because size() - 8 on a shorter name
    // would wrap around and make substr throw.
    if (name.size() < 8 || name.substr(name.size() - 8) != ".ref.txt") continue;
    SCOPED_TRACE(name);
    // Binary mode keeps the platform from translating line ends, which would upset the byte
    // comparison.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    TWPRTFDataCollection document;
    Load(document, bytes, "ANSI-codepage65001,", "txt");
    // Each LF starts another paragraph, so a text ending in LF has an empty last one: "a\nb\n"
    // gives 3.
    size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    EXPECT_EQ(BodyTexts(document).size(), lines);
    std::string expected;
    for (char c : bytes) {
      // This counts on files with bare LF line ends; one that already had CR LF would be expected
      // here as CR CR LF.
      if (c == '\n') expected += '\r';
      expected += c;
    }
    EXPECT_EQ(Save(document, "ANSI-codepage65001,"), expected);
    ++files;
  }
  // Without this, a folder holding no matching file would let the test pass with nothing checked.
  EXPECT_GT(files, 0);
}

// Every corpus document loads through reader choice without failing (plain text until richer readers exist).
TEST(TextCorpus, EveryCorpusFileLoads) {
  const std::filesystem::path root = std::filesystem::path(ZANT_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no corpus";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    TWPFileStream stream;
    ASSERT_TRUE(stream.OpenRead(entry.path().string()));
    TWPRTFDataCollection document;
    TWPLoadParams params;
    // FormatString stays empty, so the reader has to be chosen from the extension, the file name
    // or the content. The extension given here includes its leading dot.
    params.Extension = entry.path().extension().string();
    params.FileName = entry.path().string();
    EXPECT_TRUE(LoadFromStream(document, stream, params));
    EXPECT_FALSE(document.Body()->IsEmpty());
  }
}

TEST(TextWriters, TextObjectsWriteNothingButTheTextBetweenThemIsKept) {
  TWPRTFDataCollection document;
  SetBody(document, {u"a"});
  TWPCustomTextReader reader(&document);
  TWPMemoryStream empty;
  // The reader is driven by hand here. Parsing an empty stream comes before the first append, so
  // the appended text below is the only content.
  reader.Parse(empty);
  reader.AppendWideChar(u'x');
  // The space is held back and comes out ahead of whatever is added next, here the opening
  // hyperlink object: "x", blank, then the object.
  reader.SetPendingSpace(u' ');
  // The quotes around the name are stripped, so this opening object and the closing one below,
  // given plain target, carry the same name. The closing call is what makes them partners.
  TWPTextObj* open = reader.InsertTextObject(wpobjHyperlink, "\"target\"", "http://example.org", false, true);
  reader.AppendString("link");
  TWPTextObj* close = reader.InsertTextObject(wpobjHyperlink, "target", "", true, true);
  reader.InsertTextObject(wpobjBookmark, "mark", "", false, false);
  reader.AppendWideChar(u'y');
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Name(), "target");
  EXPECT_EQ(open->Source(), "http://example.org");
  EXPECT_EQ(open->ObjFlags(), 9u);
  EXPECT_EQ(close->ObjFlags(), 17u);
  EXPECT_EQ(open->Partner(), close);
  TParagraph* par = reader.CurrentParagraph();
  // Each object takes one character position in the text: \x02 for the opening link, \x03 for the
  // closing one and \x01 for the bookmark. The writers must leave these out and keep "link" and
  // the characters around it.
  EXPECT_EQ(par->Text(), u"x \x02link\x03\x01y");

  // Make the loaded paragraphs the body, then write them.
  TWPRTFDataBlock* loaded = reader.LoadedBody();
  // The old body goes first, then the loaded block takes over its kind, so that Body() finds just
  // one block of kind wpIsBody when saving.
  document.DeleteBlock(document.Body());
  loaded->SetKind(wpIsBody);
  EXPECT_EQ(Save(document, "ANSI"), "x linky");
  EXPECT_EQ(Save(document, "UNICODE-nohyperlinks,"), Utf16Bytes(u"x linky"));
}

TEST(PlainTextReader, InsertedLinesTakeOverTheInsertParagraphAttributes) {
  TWPRTFDataCollection document;
  SetBody(document, {u"existing"});
  // The style is built on the same property store as the document and serves only as a template;
  // its attributes and style ID are to be copied to the inserted paragraphs.
  TWPTextStyle style(document.Props());
  style.SetAttr(20, 360);
  style.SetStyleID(3);
  TWPMemoryStream stream(std::string_view("one\r\ntwo"));
  TWPLoadParams params;
  params.FormatString = "ANSI";
  params.Insert = true;
  params.InsertTemplate = &style;
  ASSERT_TRUE(LoadFromStream(document, stream, params));
  EXPECT_EQ(BodyTexts(document), (TTexts{u"existing", u"one", u"two"}));
  TParagraph* one = document.Body()->FirstPar()->NextPar();
  EXPECT_EQ(one->GetAttr(20, 0), 360);
  EXPECT_EQ(one->NextPar()->StyleID(), 3);
  // The paragraph that was there before the insert must not pick up the template's value.
  EXPECT_EQ(document.Body()->FirstPar()->GetAttr(20, 0), 0);
}

TEST(TextWriters, CombiningMarkComposesAcrossAnAttributeChange) {
  TWPRTFDataCollection document;
  SetBody(document, {u"ae\u0301\u0080x\u0301", u"b"});
  CharAttrRecord bold;
  bold.Set(WPAT_CharStyleON, StyleBit(afsBold));
  const uint32_t index = document.Props()->AttrCache().FindOrAddCharAttr(bold);
  TParagraph* par = document.Body()->FirstPar();
  // The positions are a=0, e=1, mark=2, U+0080=3, x=4, mark=5. Changing 2 and 3 puts "e" and its
  // mark into different attribute runs, so the writer has to carry the waiting letter from one run
  // to the next.
  par->SetCharAttrIndex(2, index);  // the mark after "e"
  par->SetCharAttrIndex(3, index);
  EXPECT_EQ(Save(document, "ANSI"), "a\xE9\x80x\r\nb");
  // Composed e acute is E9 in both pages. U+0080 passes through as byte 80 in ANSI but becomes "?"
  // in 1250, and the mark after "x" is dropped because no composed letter exists.
  EXPECT_EQ(Save(document, "ANSI-codepage1250,"), "a\xE9?x\r\nb");
}

TEST(TextWriters, MarksComposeWhereverTheyFallInTheOutput) {
  // The writer copies characters in blocks and into an 8192-byte buffer; a mark must still compose with
  // the letter before it at every offset, and a character that is no mark must not be held back.
  struct TCase {
    const char* Name;
    std::u16string Tail;
    std::string Format;
    std::string Expected;
  };
  // "S caron" checks a composed letter outside Latin-1: it is U+0160, byte 8A in both pages. The
  // euro case has a non-ASCII character that is no mark, so the "a" before it must be written
  // unchanged.
  const TCase cases[] = {
      {"e acute", u"e\u0301b", "ANSI", "\xE9" "b"},
      {"S caron", u"S\u030C", "ANSI", "\x8A"},
      {"S caron in 1250", u"S\u030Cx", "ANSI-codepage1250,", "\x8Ax"},
      {"mark without a composition is dropped", u"x\u0301y", "ANSI", "xy"},
      {"euro after a letter", u"a\u20AC" "b", "ANSI", "a\x80" "b"},
      {"letter the page lacks", u"\u00EFa\u00EF", "ANSI-codepage1250,", "?a?"},
  };
  for (const TCase& c : cases) {
    // Small leads move the tail through the positions of a block; the large ones move it across
    // the end of the buffer. With 8191 the letter "e" is byte 8192, the last one that fits, and
    // its mark arrives when the buffer is full, yet the output must still be a single E9.
    for (size_t lead : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{7}, size_t{8190},
                        size_t{8191}, size_t{8192}, size_t{8193}}) {
      SCOPED_TRACE(std::string(c.Name) + " after " + std::to_string(lead));
      TWPRTFDataCollection document;
      SetBody(document, {std::u16string(lead, u'a') + c.Tail, u"z"});
      EXPECT_EQ(Save(document, c.Format), std::string(lead, 'a') + c.Expected + "\r\nz");
    }
  }
}

TEST(PlainTextReader, EveryByteSurvivesWordAndBufferEdges) {
  // Lines of random length over letters, tabs, backslashes and accented bytes put every kind of byte at
  // every offset of the reader's words, chunks and input buffer; the text reads as each line decoded alone
  // and writes back byte for byte.
  const std::string alphabet = "abcxyz \t\\\x8A\xE8\x9E\xE9";
  std::string bytes;
  std::vector<std::string> lines;
  uint32_t seed = 7;
  auto next = [&seed](uint32_t range) {
    // The fixed seed gives the same text on each run, and unsigned overflow simply wraps. The
    // upper 16 bits are used because the low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  while (bytes.size() < 40000) {
    std::string line;
    // About one line in five may reach 8999 bytes, more than an 8192-byte buffer; the others stay
    // below 40, so many line ends fall close together.
    const uint32_t length = next(5) == 0 ? next(9000) : next(40);
    for (uint32_t i = 0; i < length; ++i) line += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
    // The separator goes before each line but the first, so the data has no final line end and the
    // paragraph count equals lines.size().
    if (!lines.empty()) bytes += "\r\n";
    bytes += line;
    lines.push_back(line);
  }
  for (int codePage : {1252, 1250}) {
    const std::string format = "ANSI-codepage" + std::to_string(codePage) + ",";
    TTexts expected;
    // Decoding line by line is valid because both pages use one byte per character, so none can
    // straddle a line end.
    for (const std::string& line : lines) expected.push_back(DecodeText(codePage, line));
    for (bool buffered : {false, true}) {
      SCOPED_TRACE(format + (buffered ? " (buffered)" : " (memory)"));
      TWPRTFDataCollection document;
      Load(document, bytes, format, "", 0, buffered);
      EXPECT_EQ(BodyTexts(document), expected);
      // Compared inside EXPECT_TRUE so that a mismatch does not print over 40000 bytes.
      EXPECT_TRUE(Save(document, format) == bytes);
    }
  }
}

namespace {

// The plain-text writer taking every character on its own through WriteChar: the behaviour the block
// conversion of WriteCharRun must match.
class TCharByCharTextWriter : public TWPTextWriter {
 public:
  using TWPTextWriter::TWPTextWriter;
  bool WriteCharRun(const char16_t* chars, int count) override {
    // Naming the base class makes this a non-virtual call that steps over TWPTextWriter's own
    // WriteCharRun; everything else is still inherited from it.
    return TWPCustomTextWriter::WriteCharRun(chars, count);
  }
};

}  // namespace

TEST(TextWriters, BlockConversionMatchesCharacterByCharacter) {
  // Letters each page holds or lacks, marks that compose or not, C1 codes, surrogates and CJK, in runs
  // split by attribute changes.
  const std::u16string alphabet =
      u"aeSZ \\\u00E9\u00EF\u00E1\u20AC\u0160\u010D\u0301\u030C\u0308\u0323\u0085\u0080\u00A0\U0001F600"
      u"\u30BD\u8868\uFF71\u0300\u01B0\u07FF\u0800\uFFFD";
  CharAttrRecord bold;
  bold.Set(WPAT_CharStyleON, StyleBit(afsBold));
  uint32_t seed = 99;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  TWPRTFDataCollection document;
  const uint32_t boldIndex = document.Props()->AttrCache().FindOrAddCharAttr(bold);
  TTexts texts;
  for (int p = 0; p < 400; ++p) {
    std::u16string text;
    // About one paragraph in six has 9000 to 9199 units, enough to run past an 8192-byte buffer
    // inside a single paragraph.
    const uint32_t length = next(6) == 0 ? 9000 + next(200) : next(30);
    for (uint32_t i = 0; i < length; ++i) text += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
    texts.push_back(text);
  }
  SetBody(document, texts);
  for (TParagraph* par = document.Body()->FirstPar(); par != nullptr; par = par->NextPar()) {
    for (int i = 0; i < par->CharCount(); ++i) {
      // About one character in eight changes attribute, which cuts the text into short runs and
      // often separates a letter from its mark.
      if (next(8) == 0) par->SetCharAttrIndex(i, boldIndex);
    }
  }
  // The pages differ in kind: 1258 holds some combining marks as characters of its own, 932 mixes
  // one- and two-byte characters, and 65001 can write up to four bytes for one character.
  for (const char* format :
       {"ANSI", "ANSI-codepage1250,", "ANSI-codepage1258,", "ANSI-codepage932,", "ANSI-codepage65001,"}) {
    SCOPED_TRACE(format);
    TWPMemoryStream expected;
    TCharByCharTextWriter reference(&document);
    reference.SetOptions(format);
    // The reference writer is run directly on the body with the same options, while Save below
    // goes through the normal choice of writer. Any difference in bytes comes from block
    // conversion treating some character differently than WriteChar does.
    ASSERT_TRUE(reference.WriteToStream(expected, document.Body()));
    EXPECT_TRUE(Save(document, format) == expected.Text());
  }
}
