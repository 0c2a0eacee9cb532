// The editor's transfers: the save format table, atomic saves that fail without harm, loading that replaces
// or inserts, Unicode selection text, text lines and clearing.
#include <csignal>
#include <sys/resource.h>

#include "EditorTestSupport.h"
#include "WPIo.h"
#include "WPStreams.h"

namespace zant::test {
namespace {

// A core laid out at once, as a windowless editor.
struct TCore {
  TWPQtPlatform Platform;
  TWPEditorCore Core{Platform};
};

TEST(EditorTransfers, SaveFormatFollowsTheExtension) {
  const bool html = FindWriterClass("HTML", std::string()) != nullptr;
  struct TCase {
    const char* Name;
    bool Written;
    const char* Starts;  // the beginning of the written file
  };
  const TCase cases[] = {
      {"a.rtf", true, "{\\rtf"}, {"a.doc", true, "{\\rtf"},  {"a.txt", true, "Saved text"},
      {"a.html", html, "<"},     {"a.zant", true, "<!WPT_Format"}, {"a.ini", true, "Saved text"},
      {"a.log", false, nullptr}, {"noext", false, nullptr},
  };
  const std::filesystem::path folder = TestFolder("save-formats");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCore t;
    t.Core.InsertText(u"Saved text");
    const std::filesystem::path path = folder / c.Name;
    WriteFile(path, "old content");
    EXPECT_EQ(t.Core.SaveToFile(path.string()), c.Written);
    const std::string written = ReadFile(path);
    if (c.Written) {
      EXPECT_EQ(written.rfind(c.Starts, 0), 0u) << written.substr(0, 40);
      EXPECT_EQ(t.Core.LastFileName(), path.string());
    } else {
      EXPECT_EQ(written, "old content") << "no writer: the file is not touched";
      EXPECT_EQ(t.Core.LastFileName(), "");
    }
  }
}

TEST(EditorTransfers, FailedWriteKeepsTheOldFileAndTheModifiedFlag) {
  const std::filesystem::path path = TestFolder("failed-write") / "kept.rtf";
  WriteFile(path, "the old document");
  TCore t;
  std::u16string big;
  for (int i = 0; i < 4000; ++i) big += u"a long line of text that makes the file large ";
  t.Core.InsertText(big);
  ASSERT_TRUE(t.Core.Modified());
  // Files may not grow past a few kilobytes: the write fails part way.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool saved = t.Core.SaveToFile(path.string());
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(path), "the old document");
  EXPECT_TRUE(t.Core.Modified());
  EXPECT_EQ(t.Core.LastFileName(), "");
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    EXPECT_EQ(entry.path().filename(), "kept.rtf") << "no temporary file is left behind";
  }
}

TEST(EditorTransfers, LoadReplacesAnEmptyDocumentAndInsertsIntoAnother) {
  const std::filesystem::path folder = TestFolder("load");
  const std::filesystem::path file = folder / "part.rtf";
  WriteFile(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Inserted\\par}");
  {
    SCOPED_TRACE("empty document: replaced");
    TCore t;
    EXPECT_TRUE(t.Core.LoadFromFile(file.string(), false));
    EXPECT_EQ(t.Core.LastFileName(), file.string());
    EXPECT_FALSE(t.Core.Modified());
    ASSERT_FALSE(t.Core.TextLines().empty());
    EXPECT_EQ(t.Core.TextLines().front(), u"Inserted");
  }
  {
    SCOPED_TRACE("document with text: inserted at the cursor");
    TCore t;
    t.Core.InsertText(u"Before After");
    t.Core.Cursor().GotoPosition(t.Core.Cursor().ActiveParagraph(), 7);
    t.Core.SetModified(false);
    EXPECT_TRUE(t.Core.LoadFromFile(file.string(), false));
    EXPECT_EQ(t.Core.LastFileName(), "");
    EXPECT_TRUE(t.Core.Modified());
    const std::vector<std::u16string> lines = t.Core.TextLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"Before Inserted") << "the file's text continues the paragraph at the cursor";
    EXPECT_EQ(lines[1], u"After");
  }
  {
    SCOPED_TRACE("clear first: replaced");
    TCore t;
    t.Core.InsertText(u"Old text");
    EXPECT_TRUE(t.Core.LoadFromFile(file.string(), true));
    EXPECT_EQ(t.Core.TextLines().front(), u"Inserted");
    EXPECT_EQ(t.Core.LastFileName(), file.string());
  }
}

TEST(EditorTransfers, MissingFileRaisesAFileError) {
  TCore t;
  EXPECT_THROW(t.Core.LoadFromFile((TestFolder("missing") / "none.rtf").string()), EWPFileError);
}

TEST(EditorTransfers, SelectedTextRoundTripsCzechText) {
  TCore t;
  const std::u16string czech = u"Příliš žluťoučký kůň úpěl ďábelské ódy – ŠČŘŽÝÁÍÉ";
  t.Core.InsertText(czech);
  t.Core.SelectAll();
  EXPECT_EQ(t.Core.SelectedText(), czech);
  // Written with no selection: inserted at the cursor and left selected.
  TCore u;
  u.Core.InsertText(u"ab");
  u.Core.SetSelectionStart(1);
  u.Core.SetSelectedText(u"čř");
  EXPECT_EQ(u.Core.SelectedText(), u"čř");
  EXPECT_EQ(u.Core.TextLines().front(), u"ačřb");
  EXPECT_EQ(u.Core.SelectionStart(), 1);
  EXPECT_EQ(u.Core.SelectionLength(), 2);
}

TEST(EditorTransfers, PlainTextUsesTheDocumentCodePage) {
  TCore t;
  t.Core.InsertText(u"kůň\nžena");
  const std::string text = t.Core.PlainText();
  EXPECT_NE(text.find("k\xF9\xF2"), std::string::npos) << "code page 1250 bytes for ů and ň";
  const std::vector<std::u16string> lines = t.Core.TextLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(t.Core.TextLinesText(), u"kůň\r\nžena");
}

TEST(EditorTransfers, ClearKeepsModifiedAndClearAllResetsIt) {
  TCore t;
  t.Core.InsertText(u"some text");
  ASSERT_TRUE(t.Core.Modified());
  int cleared = 0;
  t.Core.OnClear = [&] { ++cleared; };
  t.Core.Clear();
  EXPECT_EQ(t.Core.TextLines(), std::vector<std::u16string>{u""});
  EXPECT_TRUE(t.Core.Modified());
  t.Core.ClearAll();
  EXPECT_FALSE(t.Core.Modified());
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(t.Core.TextLines(), std::vector<std::u16string>{u""});
}

TEST(EditorTransfers, SelectionPositionsAndLines) {
  TCore t;
  t.Core.InsertText(u"first line\nsecond");
  t.Core.SetSelectionStart(6);
  t.Core.SetSelectionLength(4);
  EXPECT_EQ(t.Core.SelectedText(), u"line");
  t.Core.SetSelectionLength(0);
  EXPECT_EQ(t.Core.SelectedText(), u"");
  t.Core.SetSelectionStart(1000);
  EXPECT_EQ(t.Core.SelectionStart(), 17) << "past the end goes to the end";
  const int saved = t.Core.PushCursor();
  t.Core.SetSelectionStart(0);
  t.Core.PopCursor(saved);
  EXPECT_EQ(t.Core.SelectionStart(), 17);
}

TEST(EditorTransfers, UndoAndRedoOfTyping) {
  TCore t;
  t.Core.InsertText(u"typed");
  ASSERT_TRUE(t.Core.CanUndo());
  EXPECT_TRUE(t.Core.Undo());
  EXPECT_EQ(t.Core.TextLines().front(), u"");
  EXPECT_TRUE(t.Core.CanRedo());
  EXPECT_TRUE(t.Core.Redo());
  EXPECT_EQ(t.Core.TextLines().front(), u"typed");
  t.Core.SetReadonly(true);
  EXPECT_FALSE(t.Core.Undo()) << "read-only documents do not change";
  t.Core.InsertText(u"more");
  EXPECT_EQ(t.Core.TextLines().front(), u"typed");
}

TEST(EditorTransfers, FieldsAndHeaders) {
  TCore t;
  TWPTextObj* field = t.Core.InsertField(3);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Name(), "NUMPAGES");
  EXPECT_EQ(t.Core.InsertField(7), nullptr);
  TWPRTFDataBlock* header = t.Core.FindOrAddBlock(wpIsHeader, wpraOnAllPages);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(t.Core.FindOrAddBlock(wpIsHeader, wpraOnAllPages), header);
  t.Core.SetActiveText(header);
  t.Core.InsertText(u"Header text");
  EXPECT_EQ(t.Core.TextLines().front(), u"Header text");
  t.Core.BackToBody();
  EXPECT_EQ(&t.Core.ActiveText(), t.Core.Document().Body());
}

}  // namespace
}  // namespace zant::test
