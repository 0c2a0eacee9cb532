// Inserting strings and files of the readable formats at the cursor, with undo, and formatted merge-field text.
#include <gtest/gtest.h>

#include <cstdio>

#include "IoTestSupport.h"
#include "ModelDump.h"
#include "WPIOInsert.h"
#include "WPUndo.h"

namespace zant {
namespace {

using testing_dump::DumpDocument;
using testing_io::BodyTexts;
using testing_io::SetBody;

// Checks that text put in at the cursor lands in the right place, splits paragraphs where its
// format does, and can be taken back by undo. Each test builds its own document with the
// paragraphs "abcd" and "efgh" and works through that document's cursor. The undo stack is linked
// only after the body is filled, so the setup is not a step that Undo could take back. Results are
// compared as paragraph texts, or as whole dumps where nothing may differ.
struct TInsertDoc {
  TWPRTFDataCollection doc;
  TWPUndoStack stack;
  TInsertDoc() {
    SetBody(doc, {u"abcd", u"efgh"});
    stack.LinkDocument(doc);
  }
  TWPRTFDataCursor& Cursor() { return doc.Cursor(); }
  TParagraph* Par(int n) {
    TParagraph* p = doc.Body()->FirstPar();
    while (n-- > 0) p = p->NextPar();
    return p;
  }
};

TEST(InsertAtCursor, StringsOfEachFormatInsertAndUndoExactly) {
  struct TCase {
    const char* name;
    const char* bytes;
    const char* format;
    std::vector<std::u16string> texts;
  };
  const TCase cases[] = {
      {"plain one line", "XY", "AUTO", {u"abXYcd", u"efgh"}},
      {"plain two lines", "X\r\nY", "ANSI", {u"abX", u"Ycd", u"efgh"}},
      {"rtf recognised", "{\\rtf1\\ansi {\\b bold} text\\par second}", "AUTO", {u"abbold text", u"secondcd", u"efgh"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TInsertDoc t;
    const std::string before = DumpDocument(t.doc);
    // The cursor stands after "ab", so the insertion splits the paragraph there. For "X\r\nY" the
    // first line joins "ab" to give "abX", and the last line takes the rest to give "Ycd".
    t.Cursor().GotoPosition(t.Par(0), 2);
    TWPInsertOptions options;
    options.FormatString = c.format;
    EXPECT_TRUE(InsertTextAtCursor(t.Cursor(), c.bytes, options));
    EXPECT_EQ(BodyTexts(t.doc), c.texts);
    EXPECT_EQ(t.doc.BlockCount(), 1);
    // A single Undo has to take back the whole insertion, added paragraphs included.
    t.stack.Undo();
    EXPECT_EQ(DumpDocument(t.doc), before);
  }
}

TEST(InsertAtCursor, ASelectionIsReplacedAndAMissingFileInsertsNothing) {
  TInsertDoc t;
  // Positions 1 to 3 cover "bc" of "abcd", so putting "Z" in their place leaves "aZd".
  t.Cursor().SetSelection(t.Par(0), 1, 3, t.Par(0));
  EXPECT_TRUE(InsertTextAtCursor(t.Cursor(), "Z"));
  EXPECT_EQ(BodyTexts(t.doc), (std::vector<std::u16string>{u"aZd", u"efgh"}));
  const std::string before = DumpDocument(t.doc);
  EXPECT_FALSE(InsertFileAtCursor(t.Cursor(), "/nonexistent/zant-insert-test.rtf"));
  EXPECT_EQ(DumpDocument(t.doc), before);
  const std::string path = ::testing::TempDir() + "zant-insert-test.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("file", file);
  std::fclose(file);
  t.Cursor().GotoPosition(t.Par(1), 0);
  EXPECT_TRUE(InsertFileAtCursor(t.Cursor(), path));
  std::remove(path.c_str());
  EXPECT_EQ(BodyTexts(t.doc), (std::vector<std::u16string>{u"aZd", u"fileefgh"}));
}

TEST(InsertAtCursor, RtfMergeFieldTextIsReadWithItsFormatting) {
  TInsertDoc t;
  TParagraph* p = t.Par(1);
  TWPTextObj* open = p->CreateObjectAt(2, wpobjMergeField, true, false);
  TWPTextObj* close = p->CreateObjectAt(3, wpobjMergeField, true, true);
  open->SetName("Letter");
  close->SetName("Letter");
  open->SetPairId(5);
  close->SetPairId(5);
  TWPMergeTextParams params;
  params.Loader = FormatMergeLoader();
  params.OnMailMergeGetText = [](void*, const std::string&, TWPMMInsertTextContents& contents) {
    contents.SetText("{\\rtf1 {\\b Bold}}");
  };
  EXPECT_TRUE(MergeText(t.Cursor(), *t.doc.Body(), params));
  // After the merge "ef" is followed by the opening mark at 2, "Bold" at 3 to 6, the closing mark
  // at 7 and "gh", ten characters in all.
  p = t.Par(1);
  ASSERT_EQ(p->CharCount(), 10);
  EXPECT_EQ(p->Text().substr(3, 4), u"Bold");
  const CharAttrRecord& record = t.doc.Props()->AttrCache().GetCharAttr(p->CharAttr(3) & kCharAttrIndexMask);
  EXPECT_TRUE(record.Has(WPAT_CharStyleON));
  EXPECT_TRUE(record.Value(WPAT_CharStyleON) & StyleBit(afsBold));
}

}  // namespace
}  // namespace zant
