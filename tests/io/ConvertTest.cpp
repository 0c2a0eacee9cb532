// Runs the zant-convert executable as a user would, with files, standard streams and failures.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <fstream>
#include <sstream>

#include "IoTestSupport.h"

// Each test starts the built converter as a separate process and judges it from outside, by its
// exit code, its standard output and error text, and the files it leaves. The fixture gives a test
// its own temporary folder, where Run also keeps the files behind the standard streams, so a later
// Run overwrites what an earlier one left there. For pictures, helpers derive the expected size
// from the paper size in the RTF and count dark pixels instead of comparing whole images. Tests
// that depend on the corpus, a special device or the timing of a signal skip themselves when they
// cannot run.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so a comparison with non-empty
// text also proves that the file exists. Binary mode keeps line ends and code page bytes as they
// are on disk.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Replaces any earlier content. The stream is flushed and closed when the function returns, so a
// converter started afterwards sees the whole file.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The converter's temporary files beside a target.
bool IsTemporaryName(const fs::path& path) { return path.filename().string().rfind(".zant-", 0) == 0; }

struct TRun {
  // Stays -1 when the process could not be started or was ended by a signal, so neither can pass
  // for a real exit code.
  int ExitCode = -1;
  // Left empty when the caller sent standard output to a path of its own.
  std::string Out;
  std::string Err;
};

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zant-convert-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, so pattern must be a
    // modifiable string and m_dir may only be set after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }

  fs::path Path(const std::string& name) const { return m_dir / name; }

  // Runs the converter with an argument list (no shell); standard input comes from a file.
  TRun Run(const std::vector<std::string>& arguments, const std::string& input = std::string(),
           const std::string& stdoutPath = std::string()) {
    // Written on every call, so a converter that reads standard input without being given any
    // meets the end of file at once instead of waiting on a terminal.
    WriteFile(Path("stdin"), input);
    const std::string outPath = stdoutPath.empty() ? Path("stdout").string() : stdoutPath;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, Path("stdin").c_str(), O_RDONLY, 0);
    // The child opens its own streams before the program starts. O_TRUNC drops the output of an
    // earlier Run in the same test, which would otherwise show behind a shorter one.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {ZANT_CONVERT_EXE};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv holds pointers into the strings of all, so the vector must be complete before this loop
    // and must not grow afterwards. The closing null pointer marks the end of the list for the
    // child.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    TRun run;
    // posix_spawn returns an error number instead of setting errno; on a failure there is no child
    // to wait for and ExitCode keeps its -1.
    if (posix_spawn(&pid, ZANT_CONVERT_EXE, &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Only read after waitpid, when the child has ended and its output is complete. A path such as
    // /dev/full is not read back.
    if (stdoutPath.empty()) run.Out = ReadFile(Path("stdout"));
    run.Err = ReadFile(Path("stderr"));
    return run;
  }

  fs::path m_dir;
};

// The same two lines of Czech text in code page 1250 and in UTF-8, for example the letter 0xF8
// here against 0xC5 0x99 below. Many of these bytes mean other letters in code page 1252, so a
// conversion that ignores the code page option shows up in the result.
const std::string kCzech1250 = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\r\n\x8A\xE1rka";
const std::string kCzechUtf8 = "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\r\n"
                               "\xC5\xA0\xC3\xA1rka";

TEST_F(ConvertTest, PrintsThePageCount) {
  // Two page breaks: three pages.
  WriteFile(Path("three.rtf"), "{\\rtf1\\ansi one\\page two\\page three\\par}");
  TRun run = Run({"--page-count", Path("three.rtf").string()});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "3\n");
  // Both misuses must be refused with this exact text: a second file, and an option that only has
  // a meaning when output is written.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
  } failures[] = {
      {"two files", {"--page-count", Path("three.rtf").string(), Path("b.txt").string()},
       "zant-convert: --page-count expects one INPUT (see --help)\n"},
      {"output options", {"--page-count", "--dpi", "96", Path("three.rtf").string()},
       "zant-convert: --page-count takes no output options\n"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    TRun bad = Run(c.arguments);
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_EQ(bad.Err, c.message);
  }
}

}  // namespace

TEST_F(ConvertTest, TextToTextWithCodePages) {
  WriteFile(Path("a.txt"), kCzech1250);
  // With --options alone the bytes come back unchanged, which needs code page 1250 for reading as
  // well as for writing. The next run separates the two sides with --input-options.
  TRun same = Run({"--options", "-codepage1250,", Path("a.txt"), Path("b.txt")});
  EXPECT_EQ(same.ExitCode, 0) << same.Err;
  EXPECT_EQ(ReadFile(Path("b.txt")), kCzech1250);

  TRun toUtf8 = Run({"--input-options", "-codepage1250,", "--options", "-codepage65001,", Path("a.txt"), Path("c.txt")});
  EXPECT_EQ(toUtf8.ExitCode, 0) << toUtf8.Err;
  EXPECT_EQ(ReadFile(Path("c.txt")), kCzechUtf8);

  // Takes the UTF-8 file made by the run above and must arrive at the first bytes again. The
  // option words are given without their leading dash here, which is accepted too.
  TRun back = Run({"--input-options", "codepage65001,", "--options", "codepage1250,", Path("c.txt"), Path("d.txt")});
  EXPECT_EQ(back.ExitCode, 0) << back.Err;
  EXPECT_EQ(ReadFile(Path("d.txt")), kCzech1250);
}

TEST_F(ConvertTest, TextToUnicodeAndBack) {
  WriteFile(Path("a.txt"), kCzechUtf8);
  // The extension .uni selects the UTF-16 writer, while the code page option tells how the UTF-8
  // input is to be decoded.
  TRun toUni = Run({"--options", "-codepage65001,", Path("a.txt"), Path("b.uni")});
  EXPECT_EQ(toUni.ExitCode, 0) << toUni.Err;
  EXPECT_EQ(ReadFile(Path("b.uni")), zant::testing_io::Utf16Bytes(zant::DecodeText(65001, kCzechUtf8)));

  // The input format is named because the choice of a reader does not recognise UTF-16 text by the
  // extension .uni.
  TRun back = Run({"--input-format", "UNICODE", "--options", "-codepage65001,", Path("b.uni"), Path("c.txt")});
  EXPECT_EQ(back.ExitCode, 0) << back.Err;
  EXPECT_EQ(ReadFile(Path("c.txt")), kCzechUtf8);
}

TEST_F(ConvertTest, StandardInputToStandardOutput) {
  // A dash stands for a standard stream. It has no extension to choose a writer from, so the
  // format is named here; the second run shows that plain text is the default.
  TRun run = Run({"--format", "UNI", "-", "-"}, "ab\r\nc");
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, zant::testing_io::Utf16Bytes(u"ab\r\nc"));
  TRun plain = Run({"-", "-"}, "x\ny");
  // A lone line feed is read as a line end and written as a carriage return and line feed.
  EXPECT_EQ(plain.Out, "x\r\ny");
}

TEST_F(ConvertTest, FailuresGiveOneLineAndExitCodeOne) {
  WriteFile(Path("a.txt"), "text");
  // Serves as the output of many of the failing runs, so one check after the loop shows that none
  // of them touched an existing file.
  WriteFile(Path("kept.txt"), "old content");
  fs::create_directory(Path("folder"));
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Message;
  };
  // Each case must fail with exactly this one line on standard error. A format given by name is
  // not replaced by a guess from the extension: RTFX fails although the output is called kept.txt.
  // Path values turn into strings by the implicit conversion of fs::path.
  const TCase cases[] = {
      {"missing input", {Path("missing.txt"), Path("kept.txt")},
       "zant-convert: cannot read '" + Path("missing.txt").string() + "': No such file or directory\n"},
      {"folder as input", {Path("folder"), Path("kept.txt")},
       "zant-convert: cannot read '" + Path("folder").string() + "': not a regular file\n"},
      {"unknown output extension", {Path("a.txt"), Path("b.xyz")}, "zant-convert: unknown output format 'xyz'\n"},
      {"unknown format name", {"--format", "RTFX", Path("a.txt"), Path("kept.txt")},
       "zant-convert: unknown output format 'RTFX'\n"},
      {"output folder missing", {Path("a.txt"), Path("none/b.txt")},
       "zant-convert: cannot write '" + Path("none/b.txt").string() + "': No such file or directory\n"},
      {"too few arguments", {Path("a.txt")}, "zant-convert: expected INPUT and OUTPUT (see --help)\n"},
      {"unknown option", {"--fast", Path("a.txt"), Path("b.txt")}, "zant-convert: unknown option --fast\n"},
      {"unknown input format", {"--input-format", "FOO", Path("a.txt"), Path("kept.txt")},
       "zant-convert: unknown input format 'FOO'\n"},
      {"unknown code page for reading", {"--input-options", "-codepage1234,", Path("a.txt"), Path("kept.txt")},
       "zant-convert: unknown code page 1234\n"},
      {"unknown code page for writing", {"--options", "codepage99999999", Path("a.txt"), Path("kept.txt")},
       "zant-convert: unknown code page 99999999\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRun run = Run(c.Arguments);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, c.Message);
  }
  EXPECT_EQ(ReadFile(Path("kept.txt")), "old content");
  // No temporary files are left behind.
  int entries = 0;
  // The bool counts as 0 or 1, so the sum is the number of temporary files.
  for (const auto& entry : fs::directory_iterator(m_dir)) entries += IsTemporaryName(entry.path());
  EXPECT_EQ(entries, 0);
}

TEST_F(ConvertTest, WriteErrorOnStandardOutput) {
  // Opening /dev/full succeeds but writing to it fails with "no space left", so the error appears
  // only while output is being written. Systems without this device skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP();
  TRun run = Run({"-", "-"}, std::string(100000, 'x'), "/dev/full");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "zant-convert: cannot write standard output\n");
}

TEST_F(ConvertTest, ReplacesAnExistingFile) {
  WriteFile(Path("a.txt"), "new");
  // Longer than the new text on purpose: writing over it without cutting the file would leave "new
  // and longer".
  WriteFile(Path("b.txt"), "old and longer");
  TRun run = Run({Path("a.txt"), Path("b.txt")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadFile(Path("b.txt")), "new");
}

TEST_F(ConvertTest, KnownCodePagesAndInputFormatsAreAccepted) {
  WriteFile(Path("a.txt"), "text");
  // The word without digits and code page 0 are both valid choices, unlike the unknown numbers in
  // the failure test. The format name is in lower case here and in capitals below, as case does
  // not matter.
  for (const char* options : {"-codepage,", "-codepage1250,", "-codepage65001,", "-codepage932,", "-codepage0,"}) {
    SCOPED_TRACE(options);
    TRun run = Run({"--options", options, "--input-format", "ansi", Path("a.txt"), Path("b.txt")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
  }
  TRun automatic = Run({"--input-format", "AUTO", Path("a.txt"), Path("b.txt")});
  EXPECT_EQ(automatic.ExitCode, 0) << automatic.Err;
}

TEST_F(ConvertTest, ByteOrderMarksChooseTheReaderAndAreNoText) {
  const fs::path data = fs::path(ZANT_FIXTURES_DIR) / "text";
  // Starts directly with the letter P: the byte order mark of the input must not reach the output
  // as a character.
  const std::string expected = "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\r\n"
                               "\xE2\x82\xAC \xC3\xBAp\xC4\x9Bl";
  struct TCase {
    const char* File;
    std::string Expected;
  };
  // No input format is given, and the code page option says UTF-8 for the UTF-16 files too, so the
  // mark has to win over it. The odd file ends in half a UTF-16 unit, which becomes U+FFFD, in
  // UTF-8 the bytes EF BF BD.
  const TCase cases[] = {
      {"utf16le-bom.txt", expected},
      {"utf16be-bom.txt", expected},
      {"utf8-bom.txt", expected},
      {"utf16le-odd.txt", expected + "\xEF\xBF\xBD"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TRun run = Run({"--options", "-codepage65001,", (data / c.File).string(), Path("out.txt")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadFile(Path("out.txt")), c.Expected);
  }
}

TEST_F(ConvertTest, WriteProtectedFilesAreNotReplaced) {
  WriteFile(Path("a.txt"), "new");
  WriteFile(Path("locked.txt"), "old");
  // Only the file is made read-only. Its folder stays writable, so renaming a new file over it
  // would succeed; the converter has to look at the permissions of the target itself.
  fs::permissions(Path("locked.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TRun run = Run({Path("a.txt"), Path("locked.txt")});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "zant-convert: cannot write '" + Path("locked.txt").string() + "': the file is write-protected\n");
  EXPECT_EQ(ReadFile(Path("locked.txt")), "old");
}

TEST_F(ConvertTest, SymbolicLinksAreWrittenThroughAndHardLinksKept) {
  WriteFile(Path("a.txt"), "new");
  fs::create_directory(Path("real"));
  WriteFile(Path("real/target.txt"), "old");
  fs::create_symlink("real/target.txt", Path("link.txt"));
  fs::create_symlink("link.txt", Path("link-to-link.txt"));
  TRun run = Run({Path("a.txt"), Path("link-to-link.txt")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // Both links must still be links. Renaming a finished file onto the name given would have put a
  // plain file in place of the link and left the real target old.
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_TRUE(fs::is_symlink(Path("link-to-link.txt")));
  EXPECT_EQ(ReadFile(Path("real/target.txt")), "new");
  // A link to a file not there yet makes the file.
  fs::create_symlink("real/later.txt", Path("dangling.txt"));
  ASSERT_EQ(Run({Path("a.txt"), Path("dangling.txt")}).ExitCode, 0);
  EXPECT_TRUE(fs::is_symlink(Path("dangling.txt")));
  EXPECT_EQ(ReadFile(Path("real/later.txt")), "new");

  WriteFile(Path("shared.txt"), "old and longer");
  // Two names for one file. If the output were a new file moved onto shared.txt, other-name.txt
  // would keep the old text and the link count would drop to 1, so the content has to be written
  // into the existing file.
  fs::create_hard_link(Path("shared.txt"), Path("other-name.txt"));
  ASSERT_EQ(Run({Path("a.txt"), Path("shared.txt")}).ExitCode, 0);
  EXPECT_EQ(ReadFile(Path("other-name.txt")), "new");
  EXPECT_EQ(fs::hard_link_count(Path("shared.txt")), 2u);
  // Searches below real as well, since a temporary file may have been made beside the target of a
  // link.
  for (const auto& entry : fs::recursive_directory_iterator(m_dir)) EXPECT_FALSE(IsTemporaryName(entry.path()));
}

TEST_F(ConvertTest, LongFileNamesGetAShortTemporaryName) {
  WriteFile(Path("a.txt"), "new");
  // 250 letters and the extension make 254 characters, one below the usual limit of 255 for a file
  // name. A temporary name made by putting ".zant-" before the full name would have 260 and could
  // not be created.
  const std::string name = std::string(250, 'n') + ".txt";
  TRun run = Run({Path("a.txt"), Path(name)});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadFile(Path(name)), "new");
}

// A signal while the output is written removes the temporary file and leaves the old output.
TEST_F(ConvertTest, StoppedBySignalLeavesNoTemporaryFile) {
  std::string big;
  // About 11 MB of text, to keep the converter busy long enough for the signal to arrive while it
  // writes.
  for (int i = 0; i < 400000; ++i) big += "line of text number " + std::to_string(i) + "\r\n";
  WriteFile(Path("big.txt"), big);
  WriteFile(Path("out.rtf"), "old");
  // Whether the signal hits the right moment is a matter of timing, so the test gets several
  // tries.
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::vector<std::string> all = {ZANT_CONVERT_EXE, Path("big.txt").string(), Path("out.rtf").string()};
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Started directly and not through Run, which would wait for the end of the process and leave
    // no chance to stop it.
    ASSERT_EQ(posix_spawn(&pid, ZANT_CONVERT_EXE, nullptr, nullptr, argv.data(), environ), 0);
    bool seen = false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so the folder is searched again and
    // again until a temporary file shows or the child ends. When seen is true the child has not
    // been waited for yet, and its pid is still valid for kill.
    while (!seen && waitpid(pid, &status, WNOHANG) == 0) {
      for (const auto& entry : fs::directory_iterator(m_dir)) seen = seen || IsTemporaryName(entry.path());
    }
    if (!seen) continue;  // finished before the temporary file was seen: try again
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    // The converter may have finished normally between the sighting and the signal, which proves
    // nothing about the clean-up.
    if (!WIFSIGNALED(status)) continue;
    // After cleaning up, the process must still end by the signal itself, not by an ordinary exit,
    // so that a calling shell can tell it was stopped.
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    for (const auto& entry : fs::directory_iterator(m_dir)) EXPECT_FALSE(IsTemporaryName(entry.path()));
    EXPECT_EQ(ReadFile(Path("out.rtf")), "old");
    return;
  }
  GTEST_SKIP() << "the converter always finished before it could be stopped";
}

TEST_F(ConvertTest, ListsFormats) {
  TRun run = Run({"--list-formats"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_NE(run.Out.find("TWPTextWriter (ANSI, TXT)"), std::string::npos);
  EXPECT_NE(run.Out.find("TWPUNITextReader"), std::string::npos);
}

// A corpus document with its own paper size, rendered as pictures of its pages.
fs::path PngCorpusFile() { return fs::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf" / "fdo47036.rtf"; }

// The picture size of the file's paper at a resolution, from its paper width and height in twips.
bool PaperPixels(const fs::path& rtf, int dpi, int& width, int& height) {
  // The first \paperw and \paperh in the raw text are used. If either is absent the function
  // returns false and leaves width and height alone; a file that cannot be read ends the same way,
  // as its text is empty.
  const std::string text = ReadFile(rtf);
  std::smatch w;
  std::smatch h;
  if (!std::regex_search(text, w, std::regex(R"(\\paperw(\d+))")) ||
      !std::regex_search(text, h, std::regex(R"(\\paperh(\d+))"))) {
    return false;
  }
  // 1440 twips make an inch. A4 paper of 11906 by 16838 twips at 96 dots per inch gives 793.7 and
  // 1122.5, rounded to 794 by 1123 pixels.
  width = static_cast<int>(std::lround(std::stod(w[1].str()) * dpi / 1440.0));
  height = static_cast<int>(std::lround(std::stod(h[1].str()) * dpi / 1440.0));
  return true;
}

// Dark pixels on the page: text or lines were drawn.
int InkPixels(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Lightness runs from 0 for black to 255 for white, so pale shading and faint edges of
      // letters do not count.
      if (QColor(image.pixel(x, y)).lightness() < 128) ++ink;
    }
  }
  return ink;
}

TEST_F(ConvertTest, RendersEveryPageAsPngOfThePageSize) {
  if (!fs::exists(PngCorpusFile())) GTEST_SKIP() << "no corpus beside the repository";
  int width = 0;
  int height = 0;
  // No --dpi is passed to the run below, so this also fixes 96 as the default resolution.
  ASSERT_TRUE(PaperPixels(PngCorpusFile(), 96, width, height));
  TRun run = Run({PngCorpusFile().string(), Path("out.png").string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // Without --page the name given is only a pattern: pages go to out-1.png and so on, and out.png
  // itself must not appear.
  EXPECT_FALSE(fs::exists(Path("out.png")));
  const QImage page(QString::fromStdString(Path("out-1.png").string()), "PNG");
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.width(), width);
  EXPECT_EQ(page.height(), height);
  // The corner lies in the page margin and shows that the background is painted white.
  EXPECT_EQ(QColor(page.pixel(0, 0)), QColor(Qt::white));
  EXPECT_GT(InkPixels(page), 50);
}

TEST_F(ConvertTest, RendersOnePageAtTheGivenResolution) {
  if (!fs::exists(PngCorpusFile())) GTEST_SKIP() << "no corpus beside the repository";
  int width = 0;
  int height = 0;
  ASSERT_TRUE(PaperPixels(PngCorpusFile(), 150, width, height));
  // With --page the picture gets exactly the name given, without a page number. The run also
  // covers an extension in capitals, options after the file names and a value joined with an
  // equals sign.
  TRun run = Run({PngCorpusFile().string(), Path("one.PNG").string(), "--page", "1", "--dpi=150"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const QImage page(QString::fromStdString(Path("one.PNG").string()), "PNG");
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.width(), width);
  EXPECT_EQ(page.height(), height);
  EXPECT_GT(InkPixels(page), 50);
}

TEST_F(ConvertTest, RejectsBadPageAndResolutionArguments) {
  WriteFile(Path("a.txt"), "text");
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Error;
  };
  // The text fills one page, so page 5 is found missing only once the document is laid out, while
  // the other values are wrong in themselves. "9x" must not be read as 9.
  const std::vector<TCase> cases = {
      {"page past the end", {"--page", "5"}, "zant-convert: page 5 does not exist: the document has 1 pages\n"},
      {"page 0", {"--page", "0"}, "zant-convert: --page must be a page number from 1\n"},
      {"resolution not a number", {"--dpi", "9x"}, "zant-convert: --dpi must be a whole number from 10 to 1200\n"},
      {"resolution too high", {"--dpi", "100000"}, "zant-convert: --dpi must be a whole number from 10 to 1200\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> arguments = {Path("a.txt").string(), Path("a.png").string()};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    TRun run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 1);
    // Qt may note its own settings before the message.
    EXPECT_TRUE(run.Err.ends_with(c.Error)) << run.Err;
    EXPECT_FALSE(fs::exists(Path("a.png")));
  }
  TRun text = Run({Path("a.txt").string(), Path("b.txt").string(), "--page", "1"});
  EXPECT_EQ(text.ExitCode, 1);
  EXPECT_EQ(text.Err, "zant-convert: --page and --dpi apply to PNG output only\n");
}

TEST_F(ConvertTest, PagesAlreadyWrittenGoWhenALaterPageFails) {
  // A small first page and a second one too large to render at 300 dots per inch.
  WriteFile(Path("two.rtf"), "{\\rtf1\\ansi\\paperw1440\\paperh1440\\margl100\\margr100\\margt100\\margb100 one\\sect"
                             "\\sectd\\pgwsxn126720\\pghsxn126720 two\\par}");
  // Page 1 is one inch square, 300 by 300 pixels. Page 2 is 126720 twips or 88 inches wide and
  // high, which would need 26400 by 26400 pixels. The failure comes after the first picture was
  // made, so that one has to be removed again.
  TRun run = Run({Path("two.rtf").string(), Path("p.png").string(), "--dpi", "300"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.ends_with("zant-convert: page 2 is too large to render\n")) << run.Err;
  EXPECT_FALSE(fs::exists(Path("p-1.png")));
  EXPECT_FALSE(fs::exists(Path("p-2.png")));
}

TEST_F(ConvertTest, HighestResolutionRendersAnA4Page) {
  WriteFile(Path("a4.rtf"), "{\\rtf1\\ansi\\paperw11906\\paperh16838 A4 page\\par}");
  TRun run = Run({Path("a4.rtf").string(), Path("a4.png").string(), "--page", "1", "--dpi", "1200"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The reader takes the size from the PNG header without decoding some 139 million pixels.
  QImageReader reader(QString::fromStdString(Path("a4.png").string()));
  // 11906 * 1200 / 1440 is 9921.7 and 16838 * 1200 / 1440 is 14031.7, both rounded up.
  EXPECT_EQ(reader.size(), QSize(9922, 14032));
}

// Every underline mode, border type and tab leader with cell shading and a header and footer, on one page.
TEST_F(ConvertTest, RendersTheShowcaseOfUnderlinesBordersAndLeaders) {
  const fs::path rtf = fs::path(ZANT_FIXTURES_DIR) / "rtf" / "paint-showcase.rtf";
  int width = 0;
  int height = 0;
  // This file belongs to the fixtures, so its absence fails the test here instead of skipping it.
  ASSERT_TRUE(PaperPixels(rtf, 96, width, height));
  TRun run = Run({rtf.string(), Path("show.png").string(), "--page", "1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const QImage page(QString::fromStdString(Path("show.png").string()), "PNG");
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.width(), width);
  EXPECT_EQ(page.height(), height);
  EXPECT_GT(InkPixels(page), 2000);
  int yellow = 0;
  for (int y = 0; y < page.height(); ++y) {
    // Only pure, opaque yellow counts, because qRgb carries full alpha; blended edges are left
    // out.
    for (int x = 0; x < page.width(); ++x) yellow += page.pixel(x, y) == qRgb(255, 255, 0) ? 1 : 0;
  }
  EXPECT_GT(yellow, 500) << "highlighted text and the shaded cell";
}

// Pages are laid out once; the resolution of the pictures only scales them, so a document of justified
// text in several fonts and sizes has the same pages at every resolution, as many as its page count says.
TEST_F(ConvertTest, RendersTheSamePagesAtEveryResolution) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\\paperw11906\\paperh16838";
  for (int i = 0; i < 120; ++i) {
    // Font and size change with different periods, 2 and 7, so 14 combinations take turns. \fs
    // counts half points: 19 to 25 means 9.5 to 12.5 points.
    rtf += "\\pard\\qj\\sb120\\f" + std::to_string(i % 2) + "\\fs" + std::to_string(19 + i % 7) +
           " Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
           "et dolore magna aliqua; ut enim ad minim veniam, quis nostrud exercitation " + std::to_string(i) + "\\par\n";
  }
  WriteFile(Path("long.rtf"), rtf + "}");
  TRun count = Run({"--page-count", Path("long.rtf").string()});
  ASSERT_EQ(count.ExitCode, 0) << count.Err;
  // stoi stops at the line end that follows the number.
  const int pages = std::stoi(count.Out);
  EXPECT_GT(pages, 3);
  for (int dpi : {30, 60, 96, 150, 300}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    // A folder for each resolution, because the files in it are counted: one picture too many or a
    // forgotten temporary file would both change the number.
    const fs::path folder = Path("dpi" + std::to_string(dpi));
    fs::create_directory(folder);
    TRun run = Run({Path("long.rtf").string(), (folder / "p.png").string(), "--dpi", std::to_string(dpi)});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    EXPECT_EQ(pages, files);
  }
}

// Every corpus document renders its pages (at a low resolution, to stay quick).
TEST_F(ConvertTest, RendersEveryCorpusDocument) {
  const fs::path folder = fs::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus beside the repository";
  int rendered = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TRun run = Run({entry.path().string(), Path("p.png").string(), "--dpi", "24"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(fs::exists(Path("p-1.png")));
    // All documents write to the same names. Without this clean-up, p-1.png of one document would
    // satisfy the check for the next.
    for (const auto& file : fs::directory_iterator(m_dir)) {
      if (file.path().extension() == ".png") fs::remove(file.path());
    }
    ++rendered;
  }
  // Guards against a folder that exists but holds hardly any documents, where the loop would pass
  // without testing much.
  EXPECT_GT(rendered, 10);
}
