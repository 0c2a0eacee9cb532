// Document variables: text and binary lookups, set and append rules, display names and clearing.
#include <gtest/gtest.h>

#include <string>

#include "WPDocument.h"
#include "WPVariables.h"

using namespace zant;

// Builds small variable collections through the calls an application or a loader makes, then
// checks them by name, by index and by mode. The table-driven cases start each row with a fresh
// collection, so nothing passes from one row to the next. Item pointers are held while more items
// are added and compared later, so the collection must keep its items at a fixed address. Clearing
// is tested through a whole document, because the collection and the document's properties each
// have a lock that can stop it.
TEST(Variables, SetAndAppendRules) {
  struct Step {
    enum { Set, AppendOn, AppendOff } op;
    const char *name, *text;
  };
  struct Case {
    const char* label;
    std::vector<Step> steps;
    int count;
    const char* lookup;
    const char* expected;
  };
  // Names match without regard to case, so in the fourth row "Notes" finds the item "notes": "a"
  // and "b" join to "ab" and the count stays 1.
  const Case cases[] = {
      {"set with empty text adds nothing", {{Step::Set, "Title", ""}}, 0, "Title", ""},
      {"set with empty text empties an existing item", {{Step::Set, "Title", "a"}, {Step::Set, "TITLE", ""}}, 1, "title", ""},
      {"append without an item adds even an empty one", {{Step::AppendOff, "X", ""}}, 1, "X", ""},
      {"append on joins ignoring case of the name", {{Step::Set, "notes", "a"}, {Step::AppendOn, "Notes", "b"}}, 1, "NOTES", "ab"},
      {"append off replaces", {{Step::Set, "notes", "a"}, {Step::AppendOff, "Notes", "b"}}, 1, "notes", "b"},
      {"missing name reads empty", {{Step::Set, "A", "1"}}, 1, "B", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TWPRTFExtraDataCollection vars;
    for (const Step& s : c.steps) {
      if (s.op == Step::Set) vars.SetVariable(s.name, s.text);
      if (s.op == Step::AppendOn) vars.AppendVariable(s.name, s.text, true);
      if (s.op == Step::AppendOff) vars.AppendVariable(s.name, s.text, false);
    }
    // The count is checked beside the text because a lookup gives "" both for a missing name and
    // for an item with empty text.
    EXPECT_EQ(vars.Count(), c.count);
    EXPECT_EQ(vars.GetVariable(c.lookup), c.expected);
  }
  TWPRTFExtraDataCollection vars;
  vars.SetVariable("BACKGROUNDIMAGE", "bg.jpg");
  // Both checks are for equality, so a further option bit set by default would fail here.
  EXPECT_EQ(vars.Items(0)->Options(), wpxSaveToRTF | wpxLoadFromRTF);
  EXPECT_EQ(vars.Items(0)->SubType(), wpxDefault);
}

TEST(Variables, BinaryAndTextVariablesAreLookedUpSeparately) {
  TWPRTFExtraDataCollection vars;
  TWPRTFExtraDataItem* data = vars.DataVariable("Title");
  EXPECT_EQ(data->Mode(), wpxBinaryVariable);
  EXPECT_EQ(vars.GetVariable("Title"), "");
  EXPECT_EQ(vars.FindVariable("title", wpxTextVariable), nullptr);
  vars.SetVariable("Title", "text");
  EXPECT_EQ(vars.Count(), 2);
  // The second call finds the binary item made above instead of adding one, even though a text
  // item of the same name now exists.
  EXPECT_EQ(vars.DataVariable("TITLE"), data);
  EXPECT_EQ(vars.FindVariable("TITLE", wpxTextVariable)->Text(), "text");
  EXPECT_EQ(vars.Count(), 2);
}

TEST(Variables, DisplayNames) {
  TWPRTFExtraDataItem item;
  item.SetName("Title");
  EXPECT_EQ(item.DisplayName(), "Title <empty>");
  item.SetText("Zpráva");
  EXPECT_EQ(item.DisplayName(), "Title= \"Zpráva\"");
  TWPRTFExtraDataItem binary;
  binary.SetName("Blob");
  binary.SetMode(wpxBinaryVariable);
  EXPECT_EQ(binary.DisplayName(), "Blob <empty>");
  // The byte count in the display name is the size of the stream, here the 10 bytes written. The
  // mode decides what is shown, so text set on a binary item changes nothing.
  binary.Data().Write("0123456789", 10);
  EXPECT_EQ(binary.DisplayName(), "Blob (10 Bytes)");
  binary.SetText("ignored for binary");
  EXPECT_EQ(binary.DisplayName(), "Blob (10 Bytes)");
}

TEST(Variables, InfoNamesAndAssign) {
  for (const char* name : {"Title", "subject", "HLINKBASE", "DocComm"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsInfoVariableName(name));
  }
  EXPECT_FALSE(IsInfoVariableName("Databases"));
  TWPRTFExtraDataCollection source, target;
  source.SetVariable("Author", "me");
  TWPRTFExtraDataItem* blob = source.DataVariable("Blob");
  blob->Data().Write("abc", 3);
  blob->SetSubType(wpxNumber);
  TWPRTFExtraDataItem* textWithStream = source.Add();
  textWithStream->SetName("T");
  textWithStream->Data().Write("zz", 2);  // the stream of a text variable is not copied
  target.SetVariable("Old", "x");
  target.Assign(source);
  // Three items, not four: Assign drops "Old" and takes over the source items in their order,
  // Author, Blob and T.
  ASSERT_EQ(target.Count(), 3);
  EXPECT_TRUE(target.Items(0)->IsInfoName());
  EXPECT_EQ(target.Items(1)->Data().Bytes(), std::vector<uint8_t>({'a', 'b', 'c'}));
  EXPECT_EQ(target.Items(1)->SubType(), wpxNumber);
  EXPECT_EQ(target.Items(2)->Data().Size(), 0u);
  // Clearing an item empties its content but keeps its name and mode, so it can be filled again as
  // the same variable.
  target.Items(1)->ClearItem();
  EXPECT_EQ(target.Items(1)->Data().Size(), 0u);
  EXPECT_EQ(target.Items(1)->Name(), "Blob");
  EXPECT_EQ(target.Items(1)->Mode(), wpxBinaryVariable);
}

TEST(Variables, ClearingTheDocumentFollowsTheItemOptionsAndLocks) {
  struct Case {
    const char* name;
    bool listLocked, tablesLocked, clearTables;
    int expectedCount;
  };
  // Three items go in. In the first row "Gone" is removed, "Empty" stays without its bytes and
  // "Keep" is untouched, which leaves 2. In the other rows a lock or the missing table flag keeps
  // all 3.
  const Case cases[] = {
      {"clear with tables", false, false, true, 2},
      {"locked list stays", true, false, true, 3},
      {"locked tables keep the variables", false, true, true, 3},
      {"clearing without tables keeps them", false, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    TWPRTFExtraDataCollection& vars = doc.RTFVariables();
    TWPRTFExtraDataItem* keep = vars.Add();
    keep->SetName("Keep");
    keep->SetText("k");
    keep->SetOptions(wpxDoNotClear);
    TWPRTFExtraDataItem* empty = vars.DataVariable("Empty");
    empty->SetOptions(wpxDoNotRemoveOnClear);
    empty->Data().Write("xy", 2);
    vars.SetVariable("Gone", "g");
    vars.SetLocked(c.listLocked);
    doc.Props()->SetLocked(c.tablesLocked);
    doc.ClearDocument(c.clearTables, false, false);
    ASSERT_EQ(vars.Count(), c.expectedCount);
    EXPECT_EQ(vars.Items(0)->Text(), "k");
    // A count of 2 marks the row in which clearing took effect; elsewhere the two bytes "xy" must
    // still be there.
    const bool cleared = c.expectedCount == 2;
    EXPECT_EQ(vars.Items(1)->Data().Size(), cleared ? 0u : 2u);
    EXPECT_EQ(vars.Items(1)->Name(), "Empty");
  }
}

TEST(Variables, LoadingKeepsWhatTheApplicationProtects) {
  TWPRTFExtraDataCollection vars;
  vars.SetVariable("Title", "mine");
  vars.Items(0)->SetOptions(wpxSaveToRTF);  // loading must not replace it
  // Without the load option the existing item is protected: the call returns null and leaves the
  // text alone, even though the last argument allows adding.
  EXPECT_EQ(vars.LoadTextVariable("title", "file", 30, true), nullptr);
  EXPECT_EQ(vars.GetVariable("Title"), "mine");
  EXPECT_EQ(vars.LoadTextVariable("Pages", "3", 3, false), nullptr);  // adding forbidden
  EXPECT_EQ(vars.Count(), 1);
  struct Case {
    int type;
    TWPRTFExtraSubType expected;
  };
  // The five rounds load the same name, so the first adds "Prop" and the others replace it. The
  // count therefore goes from 1 to 2 once.
  for (Case c : {Case{3, wpxNumber}, Case{11, wpxBoolean}, Case{30, wpxString}, Case{64, wpxDate}, Case{5, wpxDefault}}) {
    SCOPED_TRACE(c.type);
    TWPRTFExtraDataItem* item = vars.LoadTextVariable("Prop", "v", c.type, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->SubType(), c.expected);
    EXPECT_TRUE(item->HasOption(wpxSaveToRTF));
  }
  EXPECT_EQ(vars.Count(), 2);

  TWPRTFExtraDataItem* blob = vars.LoadDataVariable("Blob", "abcd", 4);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(vars.LoadDataVariable("BLOB", "xy", 2), blob);
  EXPECT_EQ(blob->Data().Bytes(), std::vector<uint8_t>({'x', 'y'}));
  // A replaced stream stands at its start, so the next read begins with the first byte.
  EXPECT_EQ(blob->Data().Position(), 0u);
  // Taking away all options also takes away the permission to load, so the next load is refused.
  blob->SetOptions(0);
  EXPECT_EQ(vars.LoadDataVariable("Blob", "zz", 2), nullptr);
  EXPECT_EQ(blob->Data().Size(), 2u);
}
