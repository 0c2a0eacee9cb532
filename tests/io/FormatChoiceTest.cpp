// Choice of reader and writer classes, and the option words of format strings.
#include <gtest/gtest.h>


#include "IoTestSupport.h"
#include "WPIOANSI.h"
#include "WPIOUNICODE.h"

using namespace zant;

namespace {

// Every format of the full program.
TWPBasicEnviroment FullEnvironment() {
  // A new environment on each call, so tests that look up formats do not depend on what others
  // registered.
  TWPBasicEnviroment e;
  // The native, HTML and RTF formats are standard formats now.
  RegisterStandardFormats(e);
  return e;
}

// Turns a missing class into a printable word, so that the tables can expect "no class" like any
// other name and a failure shows which class was chosen.
std::string Chosen(const TWPReaderClass* c) { return c != nullptr ? c->ClassName : "<none>"; }
std::string Chosen(const TWPWriterClass* c) { return c != nullptr ? c->ClassName : "<none>"; }

}  // namespace

TEST(FormatRegistry, ListsKeepTheFixedOrderWhateverTheRegistrationOrder) {
  const TWPBasicEnviroment e = FullEnvironment();
  std::vector<std::string> readers;
  for (const auto& c : e.Readers()) readers.push_back(c.ClassName);
  EXPECT_EQ(readers, (std::vector<std::string>{"TWPTReader", "TWPUNITextReader", "TWPHTMLReader", "TWPRTFReader",
                                               "TWPTextReader"}));
  std::vector<std::string> standard;
  // The shared environment is read without registering anything first, so the standard formats
  // must already be in it, in the same order of formats as the readers above.
  for (const auto& c : WPEnvironment().Writers()) standard.push_back(c.ClassName);
  EXPECT_EQ(standard, (std::vector<std::string>{"TWPTWriter", "TWPUNITextWriter", "TWPHTMLWriter", "TWPRTFWriter",
                                                "TWPTextWriter"}));
}

TEST(FormatChoice, ReaderByNameThenContentsThenExtension) {
  const TWPBasicEnviroment e = FullEnvironment();
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Format;
    const char* Extension;
    const char* Expected;
  };
  // The cases fix the order of the choice: a known format name, then the contents, then the
  // extension, and plain text at the end. "AUTO" and unknown names count as no name, so "XYZ" with
  // HTML bytes gives the HTML reader. Names may carry a leading dot and options, and their case
  // does not matter.
  const TCase cases[] = {
      {"auto with rtf bytes ignores the extension", "{\\rtf1 x}", "AUTO", "txt", "TWPRTFReader"},
      {"txt file starting with rtf", "{\\rtf1 x}", "", ".txt", "TWPRTFReader"},
      {"name wins over contents", "{\\rtf1 x}", "ANSI", "rtf", "TWPTextReader"},
      {"unknown name falls to sniffing", "<html><p>x</p>", "XYZ", "", "TWPHTMLReader"},
      {"name with options and leading dot", "plain", ".Unicode-codepage1250,", "", "TWPUNITextReader"},
      {"class name is accepted", "plain", "twptextreader", "rtf", "TWPTextReader"},
      {"wpt marker anywhere", "xx <!WPT_Format V=518/>", "", "txt", "TWPTReader"},
      {"extension rtf", "plain words", "", "RTF", "TWPRTFReader"},
      {"extension doc", "plain words", "AUTO", ".doc", "TWPRTFReader"},
      {"extension htm", "plain words", "", "htm", "TWPHTMLReader"},
      {"extension xml names no reader", "plain words", "", "xml", "TWPTextReader"},
      {"unknown extension", "plain words", "", "zzz", "TWPTextReader"},
      {"no extension, no contents", "", "", "", "TWPTextReader"},
      {"unicode is never sniffed", "\xFF\xFEH\0i\0", "", "uni", "TWPTextReader"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPMemoryStream stream(c.Bytes);
    stream.Seek(0);
    EXPECT_EQ(Chosen(FindReaderClass(stream, c.Format, c.Extension, e)), c.Expected);
    // Looking at the contents must not use them up, as the reader chosen starts from the same
    // position.
    EXPECT_EQ(stream.Position(), 0);
  }
}

TEST(FormatChoice, ReaderLooksOnlyAtTheFirst500BytesFromThePosition) {
  const TWPBasicEnviroment e = FullEnvironment();
  std::string bytes = "skip";
  bytes += "{\\rtf1}";
  TWPMemoryStream stream(bytes);
  // Skips the four bytes of "skip", so the RTF start is found only if the search begins at the
  // current position and not at the start of the stream.
  stream.Seek(4);
  EXPECT_EQ(Chosen(FindReaderClass(stream, "", "", e)), "TWPRTFReader");
  EXPECT_EQ(stream.Position(), 4);
  // 500 filler bytes push the marker just past the part that is examined. In the table above the
  // same marker is found behind a few other characters.
  std::string late(500, 'a');
  late += "<!WPT_Format";
  TWPMemoryStream lateStream(late);
  EXPECT_EQ(Chosen(FindReaderClass(lateStream, "", "", e)), "TWPTextReader");
}

TEST(FormatChoice, WriterByNameWithAutoDefaults) {
  const TWPBasicEnviroment full = FullEnvironment();
  // Only the text writers: the choice falls back on plain text.
  TWPBasicEnviroment standard;
  standard.RegisterWriter(MakeWriterClass<TWPUNITextWriter>("TWPUNITextWriter", wpfrUnicode, {"UNICODE", "UNI"}));
  standard.RegisterWriter(MakeWriterClass<TWPTextWriter>("TWPTextWriter", wpfrPlain, {"ANSI", "TXT"}));
  struct TCase {
    const char* Name;
    const TWPBasicEnviroment* Environment;
    const char* Format;
    const char* Default;
    const char* Expected;
  };
  // Only "AUTO" falls back: first on the default given, then on RTF, then on plain text. A name
  // that was asked for outright and has no writer gives no class at all, so nothing is saved in a
  // format the caller did not choose.
  const TCase cases[] = {
      {"auto with empty default writes rtf", &full, "AUTO", "", "TWPRTFWriter"},
      {"auto takes the default", &full, "auto", ".htm", "TWPHTMLWriter"},
      {"htm selects html", &full, "HTM", "", "TWPHTMLWriter"},
      {"txt", &full, ".txt", "", "TWPTextWriter"},
      {"uni", &full, "UNI-codepage1250,", "", "TWPUNITextWriter"},
      {"unknown name writes nothing", &full, "XYZ", "", "<none>"},
      {"auto without rtf falls back on ansi", &standard, "AUTO", "", "TWPTextWriter"},
      {"auto with unknown default falls back on ansi", &standard, "AUTO", "xyz", "TWPTextWriter"},
      {"rtf without rtf writer", &standard, "RTF", "", "<none>"},
      {"unicode", &standard, "Unicode", "", "TWPUNITextWriter"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Chosen(FindWriterClass(c.Format, c.Default, *c.Environment)), c.Expected);
  }
}

TEST(FormatChoice, SaveWithUnknownFormatWritesNothingAndFails) {
  TWPRTFDataCollection document;
  // The document has text, so an empty stream afterwards comes from the refused format and not
  // from an empty document.
  testing_io::SetBody(document, {u"text"});
  TWPMemoryStream stream;
  TWPSaveParams params;
  params.FormatString = "XYZ";
  // An unknown format is reported by the return value here, whereas loading without a reader
  // raises an exception.
  EXPECT_FALSE(SaveToStream(document, stream, params));
  EXPECT_EQ(stream.Size(), 0);
}

TEST(FormatOptions, WordsSetFlagsInAnyCase) {
  TWPRTFDataCollection document;
  struct TCase {
    const char* Name;
    const char* Format;
    // A pointer to a member, so that each row of the table can name the flag it expects and one
    // loop can check them all.
    bool TWPOptionFlags::*Flag;
  };
  // The words are found in any position, after a format name or without one, in any case, and the
  // last one may lack its comma.
  const TCase cases[] = {
      {"onlybody", "RTF-onlybody,", &TWPOptionFlags::OnlyBody},
      {"capitals", "RTF-NOSTYLES,", &TWPOptionFlags::NoStyles},
      {"second word", "RTF-nostyles,-noimages,", &TWPOptionFlags::NoImages},
      {"last word without comma", "RTF-noimages", &TWPOptionFlags::NoImages},
      {"word without comma of its own", "WPT-dontaddrtfvariables", &TWPOptionFlags::DontAddRTFVariables},
      {"mixed case word", "RTF-noafsProtected", &TWPOptionFlags::NoAfsProtected},
      {"dontnesttable", "-dontnesttable,", &TWPOptionFlags::DontNestTable},
      {"ignorecollapsedpar", "ANSI-ignorecollapsedpar,", &TWPOptionFlags::IgnoreCollapsedPar},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPTextWriter writer(&document);
    // The writer serves only to parse the string; nothing is written in this test.
    writer.SetOptions(c.Format);
    EXPECT_TRUE(writer.Options().*c.Flag);
  }
  TWPTextWriter plain(&document);
  // A format name without options must leave the flags off, which shows that the checks above do
  // not pass by default.
  plain.SetOptions("RTF");
  EXPECT_FALSE(plain.Options().NoImages);
  EXPECT_FALSE(plain.Options().OnlyBody);
  // A word only counts as a whole word with its comma.
  TWPTextWriter partial(&document);
  partial.SetOptions("RTF-nostylesx,");
  EXPECT_FALSE(partial.Options().NoStyles);
}

TEST(FormatOptions, CodePageDigitsFollowTheWord) {
  TWPRTFDataCollection document;
  struct TCase {
    const char* Format;
    int Expected;
  };
  // Without the word the code page is 1252. The word without digits gives 0, which is not the same
  // as leaving it out. The last row finds it between other options.
  const TCase cases[] = {
      {"ANSI", 1252},
      {"ANSI-codepage1250,", 1250},
      {"ANSI-CODEPAGE1251", 1251},
      {"ANSI-codepage,", 0},
      {"ANSI-codepage65001,", 65001},
      {"-nostyles,-codepage932,-noimages,", 932},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    TWPTextReader reader(&document);
    reader.SetOptions(c.Format);
    EXPECT_EQ(reader.CodePage(), c.Expected);
  }
}

TEST(FormatOptions, DefaultAndFormatOptionsBothApplyOnSave) {
  TWPRTFDataCollection document;
  TWPTextWriter writer(&document);
  writer.SetOptions("-nostyles,");
  // A second call adds to the flags of the first and does not clear them, so default options and
  // those of a format string can be applied one after the other.
  writer.SetOptions("ANSI-noimages,");
  EXPECT_TRUE(writer.Options().NoStyles);
  EXPECT_TRUE(writer.Options().NoImages);
}

TEST(ReaderWriter, NeedsDocumentWithTables) {
  try {
    // The constructor itself must refuse a missing document, before any option is set or text is
    // read.
    TWPTextReader reader(nullptr);
    FAIL() << "no exception";
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "We neeed a DataCollection and RTFProperties");
  }
}

TEST(LoadFromStream, NoReaderClassRaisesAndKeepsTheDocument) {
  TWPRTFDataCollection document;
  testing_io::SetBody(document, {u"kept"});
  TWPBasicEnviroment empty;
  TWPMemoryStream stream(std::string_view("x"));
  // An environment without registrations has no plain text reader to fall back on, so the search
  // returns null and not a default.
  EXPECT_EQ(FindReaderClass(stream, "", "", empty), nullptr);
  TWPLoadParams params;
  params.Environment = &empty;
  try {
    LoadFromStream(document, stream, params);
    FAIL() << "no exception";
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "No reader class was found - please include unit WPIO");
  }
  // The error must come before the old content is cleared: both the text and the number of blocks
  // are as they were.
  EXPECT_EQ(testing_io::BodyTexts(document), std::vector<std::u16string>{u"kept"});
  EXPECT_EQ(document.BlockCount(), 1);
}

TEST(FormatRegistry, ObjectClassLookupOrder) {
  TWPBasicEnviroment e;
  // Builds a factory that answers to one name and returns null for others, so the search can move
  // on. The extra text tells which factory made the object.
  auto named = [](const char* accepted, const char* extra) {
    return [accepted, extra](const std::string& name) -> std::shared_ptr<TWPObject> {
      if (!SameTextIgnoreCase(name, accepted)) return nullptr;
      auto object = std::make_shared<TWPObject>();
      object->SetExtra(extra);
      return object;
    };
  };
  e.RegisterObjectClass(named("TMyObject", "first"));
  e.RegisterObjectClass(named("TMyObject", "second"));
  ASSERT_NE(e.CreateObject(".TMyObject"), nullptr);
  // The factory registered last is asked first, and the leading dot of the name is ignored.
  EXPECT_EQ(e.CreateObject(".TMyObject")->Extra(), "second");
  // The event comes before all registered factories.
  e.OnCreateObject = named("tmyobject", "event");
  EXPECT_EQ(e.CreateObject("TMyObject")->Extra(), "event");
  // Neither the event nor the two factories accept this name, so the object comes from the
  // built-in class.
  ASSERT_NE(e.CreateObject("TWPObject"), nullptr);
  EXPECT_EQ(e.CreateObject("TWPObject")->ClassName(), "TWPObject");
  // A name that nobody knows, or an empty one, gives null and no exception.
  EXPECT_EQ(e.CreateObject("TNoSuchClass"), nullptr);
  EXPECT_EQ(e.CreateObject(""), nullptr);
}
