// RTF of other producers and of our own writer: what real files hold survives reading and saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "IoTestSupport.h"
#include "ModelDump.h"
#include "RtfReaderSupport.h"
#include "WPIOReadRTF.h"
#include "WPIOWriteRTF.h"

using namespace zant;
using namespace zant::rtftest;

namespace {

std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path().parent_path() / "data" / "rtf" / name;
}

std::string ReadFixture(const std::string& name) {
  std::ifstream in(Fixture(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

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
  for (const TParagraph* p = read.Body().FirstPar(); p != nullptr; p = p->NextPar()) out.push_back(Utf8(p->Text()));
  return out;
}

}  // namespace

TEST(RtfInterchange, FontsNumberedFromTwoThousandKeepTheirCharacterSet) {
  const TReadDocument read = ReadRtf(ReadFixture("fonts-numbered-high.rtf"));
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
  const TCase cases[] = {
      {"pc is 437", R"({\rtf1\pc\deff0{\fonttbl{\f0 Courier;}}\'9b\'82})", "\xC2\xA2\xC3\xA9"},
      {"pca is 850", R"({\rtf1\pca\deff0{\fonttbl{\f0 Courier;}}\'9b\'82})", "\xC3\xB8\xC3\xA9"},
      {"mac is Mac Roman", R"({\rtf1\mac\deff0{\fonttbl{\f0 Geneva;}}\'8e\'a5})", "\xC3\xA9\xE2\x80\xA2"},
      {"Mac Japanese", R"({\rtf1\ansi\ansicpg10001{\fonttbl{\f0 Osaka;}}\'93\'fa\'96\'7b})", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"unknown page keeps 1252", R"({\rtf1\ansi\ansicpg4242{\fonttbl{\f0 Arial;}}\'e8})", "\xC3\xA8"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadRtf(c.Rtf).Text(), c.Text);
  }
}

TEST(RtfInterchange, TextPastTheNestingCapIsRead) {
  // A skipped group deep in the nesting ends with its own brace, and the text after it is kept.
  const TReadDocument read = ReadRtf(ReadFixture("nesting-deeper-than-2000.rtf"));
  EXPECT_EQ(read.Text(), "before deep text after");
  // Past the reader's own cap the text is still read, and the load says what happened.
  const int depth = TWPRTFReader::kMaxGroupDepth + 50;
  std::string rtf = R"({\rtf1\ansi before )";
  for (int i = 0; i < depth; ++i) rtf += R"({\*\htmltag1 <b>}{)";
  rtf += "deep";
  rtf += std::string(static_cast<size_t>(depth), '}');
  rtf += " after}";
  const TReadDocument capped = ReadRtf(rtf);
  EXPECT_EQ(capped.Text(), "before deep after");
  ASSERT_EQ(capped.Reader->LoadWarnings().size(), 1u);
  EXPECT_NE(capped.Reader->LoadWarnings()[0].find("nested deeper"), std::string::npos);
}

TEST(RtfInterchange, TabBytesAndHyphensAreKeptAndWrittenBack) {
  const TReadDocument read = ReadRtf(ReadFixture("tab-and-hyphens.rtf"));
  const TParagraph* par = read.Body().FirstPar();
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->Text(), u"a\tb\u2011cd");
  EXPECT_NE(par->CharAttr(5) & kCharHyphenationPoint, 0u) << "the optional hyphen marks the letter after it";
  const std::string saved = SaveRtf(*read.Document);
  EXPECT_NE(saved.find("a\\tab b\\_c\\-d"), std::string::npos) << saved;
  const TReadDocument again = ReadRtf(saved);
  EXPECT_EQ(again.Body().FirstPar()->Text(), par->Text());
}
