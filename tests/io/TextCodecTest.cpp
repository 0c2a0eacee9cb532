// The cursor with the format layer's code page tables: typed 8-bit input and selected text.
#include <gtest/gtest.h>

#include "WPCodePages.h"
#include "WPDocument.h"
#include "WPTextCodec.h"

using namespace zant;

TEST(TextCodec, TypingAndSelectingCzechInCodePage1250) {
  TWPRTFDataCollection doc;
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetTextCodec(&CodePageCodec());
  ASSERT_TRUE(cursor.TypeText(std::string_view("\xE8" "e\x9A" "tina \x8A"), true, 1250));
  TParagraph* p = cursor.ActiveParagraph();
  EXPECT_EQ(p->Text(), u"\u010De\u0161tina \u0160");
  cursor.SelectAll();
  EXPECT_EQ(cursor.SelectionAsText(1250), "\xE8" "e\x9A" "tina \x8A");
  // What 1251 cannot hold becomes a question mark.
  EXPECT_EQ(cursor.SelectionAsText(1251), "?e?tina ?");
}

TEST(TextCodec, CharacterSetsOfCodePagesMatchTheReaders) {
  for (int codePage : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    SCOPED_TRACE(codePage);
    EXPECT_EQ(CharsetToCodePage(CodePageCharset(codePage)), codePage);
  }
}
