// Attribute slots, the code table, style chain lookup, inheritance from parent paragraphs, tabs, border keys
// and the attribute text form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WPAttrCodes.h"
#include "WPDocument.h"
#include "WPStyleSheet.h"
#include "WPTextStyle.h"

using namespace zant;

// Looks rows up by attribute code and compares both names and the value kind literally, including
// spellings such as "Boy_ZIndex" and the trailing blank in "LINENUM_START ". Tidying a name in the
// table would fail here.
TEST(AttrCodes, TableKeepsStoredNamesExactly) {
  struct Case {
    int code;
    std::string_view longName, shortName;
    TWPAttrValueKind kind;
  };
  const Case cases[] = {
      {1, "CharFont", "cF", wpakFont},           {10, "CharSpacing", "cSP", wpakTwips},
      {15, "TextLanguage", "cB", wpakInteger},   {36, "NumberTEXT", "NT", wpakString},
      {42, "NumberFONTColor", "NFC", wpakFontSize}, {69, "BorderWidthB", "brEB", wpakInteger},
      {89, "BorderColor", "brC", wpakColor},     {113, "Boy_ZIndex", "bxZ", wpakInteger},
      {142, "LINENUM_START ", "LINENUM_START", wpakInteger}, {175, "COLWIDTH_PC", "clWpc", wpakPercent},
      {179, "CellRes2", "cResB", wpakInteger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const TWPAttrCodeInfo* info = AttrCodeInfo(c.code);
    // ASSERT rather than EXPECT, because the lines below dereference info and a missing row has to
    // end the test first.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Code, c.code);
    EXPECT_EQ(info->LongName, c.longName);
    EXPECT_EQ(info->ShortName, c.shortName);
    EXPECT_EQ(info->Kind, c.kind);
  }
  // Numbers without a table row give null, not a neighbouring entry: 0 lies below the table, 180
  // follows the last sampled row 179, and WPAT_NextStyleName is a code kept outside it. Callers
  // have to test for null before reading Kind.
  EXPECT_EQ(AttrCodeInfo(0), nullptr);
  EXPECT_EQ(AttrCodeInfo(180), nullptr);
  EXPECT_EQ(AttrCodeInfo(WPAT_NextStyleName), nullptr);
  // Each code must sit in the row of its own number, so a row inserted or dropped in the middle
  // shifts the later ones and is caught here.
  for (int code = 1; code <= kAttrCodeCount; ++code) EXPECT_EQ(AttrCodeInfo(code)->Code, code);
}

// With short names allowed, the short form must match in case, so "il" finds nothing although "IL"
// does. Long names ignore case but not blanks: "LINENUM_START" fails as a long name, whose stored
// form ends in a blank, yet succeeds as a short one. A failed lookup gives 0, which is no valid
// code.
TEST(AttrCodes, NameLookupShortExactThenLongIgnoringCase) {
  struct Case {
    std::string_view name;
    bool shortNames;
    int expected;
  };
  const Case cases[] = {
      {"IndentLeft", false, WPAT_IndentLeft}, {"indentleft", false, WPAT_IndentLeft},
      {"IL", true, WPAT_IndentLeft},          {"IL", false, 0},
      {"il", true, 0},                        {"LINENUM_START", false, 0},
      {"LINENUM_START", true, WPAT_LINENUM_START}, {"LINENUM_START ", false, WPAT_LINENUM_START},
      {"Unknown", true, 0},                   {"", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(FindAttrCode(c.name, c.shortNames), c.expected);
  }
}

// A slot packs code and value into one uint32_t, leaving 24 signed bits for the value. Larger
// numbers wrap modulo 2^24 instead of being clamped: 8388608 is 2^23 and reads back as -8388608,
// 16777217 as 1, and -8388609 as 8388607.
TEST(TextStyle, SlotValuesAreSigned24BitAndKeepFirstSetOrder) {
  TWPRTFProps props;
  TWPTextStyle style(&props);
  struct Case {
    int value, expected;
  };
  const Case cases[] = {{8388607, 8388607}, {8388608, -8388608}, {-8388608, -8388608}, {-1, -1},
                        {16777216, 0},      {16777217, 1},       {-8388609, 8388607}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    style.SetAttr(WPAT_IndentLeft, c.value);
    // The default 99 equals none of the expected values, so a slot that was never stored cannot
    // pass as a correct one.
    EXPECT_EQ(style.GetAttr(WPAT_IndentLeft, 99), c.expected);
  }
  style.SetAttr(WPAT_SpaceAfter, 1);
  style.SetAttr(WPAT_IndentRight, 2);
  EXPECT_EQ(style.SetAttr(WPAT_SpaceAfter, 3), 1);  // returns the previous value
  std::vector<int> codes;
  for (uint32_t slot : style.AttrSlots()) codes.push_back(AttrSlotCode(slot));
  // SpaceAfter was written twice but keeps its middle place: overwriting changes the value inside
  // the slot and does not move it to the end.
  EXPECT_EQ(codes, (std::vector<int>{WPAT_IndentLeft, WPAT_SpaceAfter, WPAT_IndentRight}));
  style.DeleteAttr(WPAT_SpaceAfter);
  EXPECT_FALSE(style.HasAttr(WPAT_SpaceAfter));
  EXPECT_EQ(style.GetAttr(WPAT_SpaceAfter, 7), 7);
}

// Covers the three range operations. Bounds are code numbers, and the source mixes codes inside
// and outside 17 to 59 so that leaks across the range become visible.
TEST(TextStyle, RangeOperationsAndMerge) {
  TWPRTFProps props;
  TWPTextStyle source(&props), target(&props);
  source.SetAttr(WPAT_CharFontSize, 1200);
  source.SetAttr(WPAT_IndentLeft, 100);
  source.SetAttr(WPAT_COLWIDTH, 2000);
  target.SetAttr(WPAT_IndentLeft, 5);
  target.SetAttr(WPAT_SpaceBefore, 6);

  target.MergeAttrs(source, 17, 59, true);
  EXPECT_EQ(target.GetAttr(WPAT_IndentLeft, 0), 5);  // only missing codes
  // With false as last argument the source wins, so 5 becomes 100. CharFontSize (code 3) and
  // COLWIDTH fall outside the range and are not copied, while SpaceBefore, which the source lacks,
  // survives: merging does not delete.
  target.MergeAttrs(source, 17, 59, false);
  EXPECT_EQ(target.GetAttr(WPAT_IndentLeft, 0), 100);
  EXPECT_FALSE(target.HasAttr(WPAT_CharFontSize));
  EXPECT_FALSE(target.HasAttr(WPAT_COLWIDTH));
  EXPECT_EQ(target.GetAttr(WPAT_SpaceBefore, 0), 6);

  // Unlike merging, assigning a range replaces the whole target. IndentLeft is outside 0 to 16 and
  // still disappears, leaving CharFontSize as the single slot.
  target.AssignAttrRange(source, 0, 16);
  EXPECT_EQ(target.AttrSlots().size(), 1u);
  EXPECT_EQ(target.GetAttr(WPAT_CharFontSize, 0), 1200);

  target.SetAttr(WPAT_IndentRight, 1);
  // Removes CharFontSize (code 3) but leaves IndentRight, whose code is above 17.
  target.DeleteAttrRange(1, 17);
  EXPECT_EQ(target.AttrSlots().size(), 1u);
  EXPECT_TRUE(target.HasAttr(WPAT_IndentRight));
}

// String attributes go through their own setter, which refuses codes that hold plain numbers. Font
// names have a separate setter with its own trimming rule.
TEST(TextStyle, StringSlotsAndTheirError) {
  TWPRTFProps props;
  TWPTextStyle style(&props);
  style.SetStringAttr(WPAT_NumberTEXTB, "Kap. ");
  EXPECT_EQ(style.GetStringAttr(WPAT_NumberTEXTB), "Kap. ");
  style.SetStringAttr(200, "free code");  // codes above the table take strings too
  EXPECT_EQ(style.GetStringAttr(200), "free code");
  // Three kinds of refusal: a numeric attribute, code 1 (CharFont, which is set through
  // SetFontName), and 0, which is no code at all.
  for (int code : {static_cast<int>(WPAT_IndentLeft), 1, 0}) {
    SCOPED_TRACE(code);
    try {
      style.SetStringAttr(code, "x");
      // Reached only if no exception was thrown, so silent acceptance of a wrong code counts as a
      // failure.
      ADD_FAILURE();
    } catch (const EWPEngineError& e) {
      EXPECT_EQ(std::string(e.what()), std::to_string(code) + " is is not a string property number!");
    }
  }
  // Only the part before the first comma is kept as the font name. An empty name removes the slot
  // instead of storing an empty font.
  style.SetFontName("Courier New, bold");
  EXPECT_EQ(style.FontName(), "Courier New");
  style.SetFontName("");
  EXPECT_FALSE(style.HasAttr(WPAT_CharFont));
}

// Colour slots hold an index into the colour table, not the colour. Index 0 stands for the default
// colour, so explicit black needs another entry, 15. The text forms differ in byte order:
// "#0000FF" is red-green-blue and "$00FF0000" blue-green-red, and both give blue, index 3.
TEST(TextStyle, ColorSlots) {
  TWPRTFProps props;
  TWPTextStyle style(&props);
  struct Case {
    std::string_view text;
    bool present;
    int index;
  };
  const Case cases[] = {
      {"clRed", true, 1},     {"clBlack", true, 15}, {"black", true, 15}, {"#0000FF", true, 3},
      {"$00FF0000", true, 3}, {"transparent", false, 0}, {"", false, 0}, {"clDefault", true, 0},
      {"clNoSuchColour", false, 0}, {"#12345", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // Starts each case from an existing slot. For "transparent", an empty text, an unknown name or
    // a five-digit code, absence afterwards proves that the setter removed the old value 7.
    style.SetAttr(WPAT_CharColor, 7);
    style.SetColorAttr(WPAT_CharColor, ColorFromText(c.text));
    int value = -1;
    EXPECT_EQ(style.HasAttr(WPAT_CharColor, value), c.present);
    if (c.present) {
      EXPECT_EQ(value, c.index);
    }
  }
  // This colour is not among the predefined ones tested above, yet it reads back unchanged. A
  // colour attribute that was never set gives kNoColor, which keeps "not set" apart from black.
  style.SetColorAttr(WPAT_CharBGColor, 0x123456);
  EXPECT_EQ(style.GetColorAttr(WPAT_CharBGColor), 0x123456u);
  EXPECT_EQ(style.GetColorAttr(WPAT_BGColor), kNoColor);
  // UnderlineColor keeps index + 1, 0 being the text colour.
  style.SetColorAttr(WPAT_UnderlineColor, 0x0000FF);
  // 0x0000FF is red, index 1 in a fresh table, so the raw slot holds 1 + 1 = 2. GetColorAttr takes
  // the 1 off again before looking up the colour.
  EXPECT_EQ(style.GetAttr(WPAT_UnderlineColor, -1), 2);
  EXPECT_EQ(style.GetColorAttr(WPAT_UnderlineColor), 0x0000FFu);
}

namespace {

// A chain of styles: paragraph -> s[0] -> s[1] -> ... (each based on the next).
std::vector<TWPRTFStyleElement*> MakeChain(TWPRTFProps& props, int length) {
  std::vector<TWPRTFStyleElement*> chain;
  // All styles are added before any is linked, since each link needs the ID of the style after it.
  for (int i = 0; i < length; ++i) chain.push_back(props.ParStyles().AddStyle("s" + std::to_string(i), kAllDocuments));
  // Stops one short of the end, so the last style has no base and the chain is finite.
  for (int i = 0; i + 1 < length; ++i) props.ParStyles().SetBasedOn(*chain[i], chain[i + 1]->ID());
  return chain;
}

}  // namespace

// The limit counts styles, not the paragraph itself. In a chain of eleven, a value on the tenth
// style is found and one on the eleventh is treated as not set.
TEST(TextStyle, StyleChainConsultsAtMostTenStyles) {
  struct Case {
    int setOn;  // 1-based position in the chain
    bool found;
  };
  for (const Case& c : {Case{1, true}, Case{10, true}, Case{11, false}}) {
    SCOPED_TRACE(c.setOn);
    TWPRTFProps props;
    auto chain = MakeChain(props, 11);
    chain[c.setOn - 1]->TextStyle().SetAttr(WPAT_SpaceBefore, 240);
    TWPTextStyle paragraph(&props);
    paragraph.SetStyleID(chain[0]->ID());
    int value = 0;
    EXPECT_EQ(paragraph.GetAttrFromStyle(WPAT_SpaceBefore, value), c.found);
    // The variant with a default walks the same chain and hands back -1 when nothing was found
    // within the limit.
    EXPECT_EQ(paragraph.GetAttrFromStyleDef(WPAT_SpaceBefore, -1), c.found ? 240 : -1);
  }
}

// Presence decides, not the value: an own slot holding 0 ends the lookup before the styles are
// asked. Only deleting the slot lets the 720 of the second style through.
TEST(TextStyle, OwnZeroHidesStyleValueAndCyclesEndTheSearch) {
  TWPRTFProps props;
  auto chain = MakeChain(props, 2);
  chain[1]->TextStyle().SetAttr(WPAT_IndentLeft, 720);
  TWPTextStyle paragraph(&props);
  paragraph.SetStyleID(chain[0]->ID());
  paragraph.SetAttr(WPAT_IndentLeft, 0);
  EXPECT_EQ(paragraph.GetAttrFromStyleDef(WPAT_IndentLeft, -1), 0);
  paragraph.DeleteAttr(WPAT_IndentLeft);
  EXPECT_EQ(paragraph.GetAttrFromStyleDef(WPAT_IndentLeft, -1), 720);

  // A cycle cannot be made through the checked setter ...
  EXPECT_EQ(props.ParStyles().SetBasedOn(*chain[1], chain[0]->ID()), 0);
  // The result codes are 2 for a base that would close a loop, 1 for an ID that no style has, and
  // 0 for an acceptable choice, including no base at all. Here s0 is already based on s1, so
  // basing s1 on s0 would be circular.
  EXPECT_EQ(props.ParStyles().CheckBaseStyle(&chain[1]->TextStyle(), chain[0]->ID()), 2);
  EXPECT_EQ(props.ParStyles().CheckBaseStyle(&chain[1]->TextStyle(), 4711), 1);
  EXPECT_EQ(props.ParStyles().CheckBaseStyle(&chain[1]->TextStyle(), 0), 0);
  // ... and one forced in anyway (or a style based on itself) ends the search without hanging.
  chain[1]->TextStyle().SetStyleID(chain[0]->ID());
  // SpaceAfter is set nowhere on purpose. A value found on the way would end the search early and
  // never exercise the loop from s0 to s1 and back.
  EXPECT_EQ(paragraph.GetAttrFromStyleDef(WPAT_SpaceAfter, -1), -1);
  chain[0]->TextStyle().SetStyleID(chain[0]->ID());
  EXPECT_EQ(paragraph.GetAttrFromStyleDef(WPAT_SpaceAfter, -1), -1);
  EXPECT_EQ(chain[0]->TextStyle().BaseStyle(), nullptr);
  EXPECT_EQ(chain[0]->TextStyle().StyleID(), 0);  // a self reference is reset
}

namespace {

// Builds a one-cell table inside a group after the document's first paragraph. The nesting is
// group, level, table, row, cell. The pointers refer to paragraphs of doc, so they must not be
// used after the fixture is gone.
struct TableFixture {
  TWPRTFDataCollection doc;
  TParagraph* group = nullptr;
  TParagraph* table = nullptr;
  TParagraph* row = nullptr;
  TParagraph* cell = nullptr;

  TableFixture() {
    TParagraph* first = doc.Body()->FirstPar();
    group = TParagraph::CreateParagraph(doc.Props(), doc.Body());
    group->SetParagraphType(wpPtGroup);
    first->InsertAfter(group);
    TParagraph* level = group->AppendChild(TParagraph::CreateParagraph(doc.Props(), doc.Body()));
    level->SetParagraphType(wpPtALevel);
    table = level->CreateTable();
    // The row is assembled in a builder and becomes available only through EndRow, which takes the
    // builder over. Cells therefore have to be added before that call, and the builder must not be
    // used after it.
    auto builder = table->BeginRow(nullptr, true);
    cell = builder->AddCell();
    row = TParagraph::EndRow(std::move(builder));
  }
};

}  // namespace

// A value missing on a cell is looked up in its row, then the table, then the table's parent, but
// not in a group. Some codes are excluded on the way: indents and alignment do not reach the cell.
// Each case sets one value on one ancestor and asks the cell for it.
TEST(ParagraphAttrs, ParentInheritanceExceptions) {
  struct Case {
    const char* name;
    int code;
    int setOn;  // 0 row, 1 table, 2 table's parent, 3 group
    bool cellOwnShading;
    bool dontInherit;
    bool found;
  };
  const Case cases[] = {
      {"cell takes a border from its row", WPAT_BorderFlags, 0, false, false, true},
      {"cell never takes indents from its row", WPAT_IndentLeft, 0, false, false, false},
      {"cell never takes alignment", WPAT_Alignment, 0, false, false, false},
      {"cell never takes vertical alignment", WPAT_VertAlignment, 0, false, false, false},
      {"option stops all inheritance from the row", WPAT_BorderFlags, 0, false, true, false},
      {"values pass up through row and table", WPAT_BGColor, 2, false, false, true},
      {"table takes no alignment from its parent", WPAT_Alignment, 2, false, false, false},
      {"a group is never consulted", WPAT_BGColor, 3, false, false, false},
      {"shading type comes from the parent", WPAT_ShadingType, 0, false, false, true},
      {"own shading keeps the parent's shading type out", WPAT_ShadingType, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f;
    // The order must match the numbers used in setOn.
    TParagraph* holders[] = {f.row, f.table, f.table->ParentPar(), f.group};
    holders[c.setOn]->SetAttr(c.code, 2);
    // A shading value on the cell itself blocks the inherited shading type, so the cell does not
    // mix its own percentage with a pattern from the row.
    if (c.cellOwnShading) f.cell->SetAttr(WPAT_ShadingValue, 50);
    f.doc.SetDontInheritCellAttr(c.dontInherit);
    int value = 0;
    EXPECT_EQ(f.cell->GetAttrFromStyle(c.code, value), c.found);
  }
}

// The row has no own border flags here, only a style that does, so a parent lookup has to include
// the parent's style chain.
TEST(ParagraphAttrs, ParentStyleChainIsConsultedAndStyleNamesUseTheCellTag) {
  TableFixture f;
  TWPRTFStyleElement* rowStyle = f.doc.Props()->ParStyles().AddStyle("RowStyle", kAllDocuments);
  rowStyle->TextStyle().SetAttr(WPAT_BorderFlags, 15);
  f.row->SetStyleID(rowStyle->ID());
  EXPECT_EQ(f.cell->GetAttrFromStyleDef(WPAT_BorderFlags, 0), 15);

  TWPRTFStyleElement* td = f.doc.Props()->ParStyles().AddStyle("td.Money", kAllDocuments);
  TWPRTFStyleElement* p = f.doc.Props()->ParStyles().AddStyle("p.Money", kAllDocuments);
  // The same short name resolves by paragraph type: a cell gets "td.Money" and an ordinary
  // paragraph "p.Money". The lookup ignores case, as "money" shows.
  f.cell->SetParStyleByName("Money");
  EXPECT_EQ(f.cell->StyleID(), td->ID());
  TParagraph* plain = f.doc.Body()->FirstPar();
  plain->SetParStyleByName("money");
  EXPECT_EQ(plain->StyleID(), p->ID());
  // An unknown name does not keep the previous style; the ID falls back to 0.
  plain->SetParStyleByName("nothing");
  EXPECT_EQ(plain->StyleID(), 0);
}

// A stop is identified by its position, so a list never holds two stops at the same place. Kind,
// fill and colour travel with it.
TEST(Tabs, EntriesKeepKindFillColourAndUniquePositions) {
  TWPRTFProps props;
  TWPTextStyle style(&props);
  style.AddTab(720, tkLeft, 1, 3);
  style.AddTab(-14400, tkRight);
  style.AddTab(1440, tkDecimal);
  style.AddTab(720, tkCenter, 2, 4);  // same position: replaced in place
  ASSERT_EQ(style.TabCount(), 3);
  const TWPTabStop first = style.TabAt(0);
  EXPECT_EQ(first.Position, 720);
  EXPECT_EQ(first.Kind, tkCenter);
  EXPECT_EQ(first.Fill, 2);
  EXPECT_EQ(first.Color, 4);
  // Stops stay in the order they were added and are not sorted, so the negative position remains
  // second after 720.
  EXPECT_EQ(style.TabAt(1).Position, -14400);
  // Before the move the list is 720, -14400, 1440. Afterwards the centred stop sits at 1440 in
  // first place with its fill and colour, and the decimal stop is gone, leaving two.
  style.MoveTab(720, 1440);  // takes the place of the stop that was there
  ASSERT_EQ(style.TabCount(), 2);
  EXPECT_EQ(style.TabAt(0).Position, 1440);
  EXPECT_EQ(style.TabAt(0).Kind, tkCenter);
  EXPECT_EQ(style.TabAt(0).Color, 4);
  style.DeleteTab(-14400);
  EXPECT_EQ(style.TabCount(), 1);

  TWPTextStyle other(&props);
  other.AddTab(1440, tkCenter, 2, 4);
  EXPECT_TRUE(style.SameTabs(other));
  // Sharing protects the list from the clearing and copying calls below, including ClearAttrs. The
  // unshared list of style is cleared normally at the end.
  other.SetTabsShared(true);
  other.ClearTabs();
  other.ClearAttrs();
  EXPECT_EQ(other.TabCount(), 1);  // a shared list is neither cleared ...
  other.CopyTabsFrom(TWPTextStyle(&props));
  EXPECT_EQ(other.TabCount(), 1);  // ... nor copied over
  style.ClearTabs();
  EXPECT_EQ(style.TabCount(), 0);
}

// BorderKey condenses the border-related values into 16 bits, with 0 reserved for "no border".
// SameBorderGroup decides whether two paragraphs share one frame and is not a plain comparison of
// keys.
TEST(Borders, KeyAndFrameGroups) {
  TWPRTFProps props;
  TWPTextStyle a(&props), b(&props);
  EXPECT_EQ(a.BorderKey(), 0);
  a.SetAttr(WPAT_BorderFlags, 0x80);  // no side switched on
  EXPECT_EQ(a.BorderKey(), 0);
  a.SetAttr(WPAT_BorderFlags, 15);
  a.SetAttr(WPAT_IndentLeft, 360);
  const uint16_t key = a.BorderKey();
  EXPECT_NE(key, 0);
  EXPECT_FALSE(a.BorderKeyOutOfDate());
  b.SetAttr(WPAT_IndentLeft, 360);
  b.SetAttr(WPAT_BorderFlags, 15);
  EXPECT_EQ(b.BorderKey(), key);  // same values, any order
  a.SetAttr(WPAT_IndentLeft, 361);
  // Setting an attribute only marks the stored key as stale. This has to be asked before the next
  // BorderKey call, which computes the key anew.
  EXPECT_TRUE(a.BorderKeyOutOfDate());
  EXPECT_NE(a.BorderKey(), key);

  // The indents are now 361 and 360 and the keys differ, yet both count as one frame. The same
  // pair is refused once the second argument goes from 15 to 16.
  EXPECT_TRUE(a.SameBorderGroup(b, 15));
  EXPECT_FALSE(a.SameBorderGroup(b, 16));
  b.SetAttr(WPAT_BorderWidthT, 20);
  // A top width on one side only separates them. They match again once both carry equal top and
  // bottom widths, until the colour differs.
  EXPECT_FALSE(a.SameBorderGroup(b, 0));
  a.SetAttr(WPAT_BorderWidthT, 20);
  a.SetAttr(WPAT_BorderWidthB, 20);
  b.SetAttr(WPAT_BorderWidthB, 20);
  EXPECT_TRUE(a.SameBorderGroup(b, 0));
  b.SetAttr(WPAT_BorderColor, 3);
  EXPECT_FALSE(a.SameBorderGroup(b, 0));
}

// The second argument chooses names over P numbers, the third short names over long ones, and the
// fourth adds the tabs.
TEST(AttrText, WritesTheDocumentedForms) {
  TWPRTFProps props;
  TWPTextStyle style(&props);
  style.SetAttr(WPAT_IndentLeft, 360);
  style.AddTab(720);
  EXPECT_EQ(style.AttrsToText(true, true, false, true), "IndentLeft:360;TabL:720;");
  EXPECT_EQ(style.AttrsToText(true, true, true, true), "IL:360;TabL:720;");
  EXPECT_EQ(style.AttrsToText(true, true, false, false), "IndentLeft:360;");

  TWPTextStyle chars(&props);
  chars.SetAttr(WPAT_CharFontSize, 1100);
  chars.SetAttr(200, 5);
  chars.SetStringAttr(WPAT_NumberTEXT, "(\x01)");
  // Code 200 has no table name and is written as P200 in either form. String attributes like this
  // one keep their name even when numbers are asked for, and control characters are written as
  // they are.
  EXPECT_EQ(chars.AttrsToText(false, false, false, false), "P3:1100;P200:5;NumberTextW:'(\x01)';");
  EXPECT_EQ(chars.AttrsToText(false, true, false, false), "CharFontSize:1100;P200:5;NumberTextW:'(\x01)';");

  TWPTextStyle colors(&props);
  colors.SetAttr(WPAT_CharColor, 0);
  colors.SetColorAttr(WPAT_CharBGColor, 0);  // explicit black
  colors.SetColorAttr(WPAT_BGColor, 0x123456);
  // Three cases stay distinct: index 0 is written as clDefault, explicit black as clBlack, and a
  // colour without a name as a hex value.
  EXPECT_EQ(colors.AttrsToText(false, true, false, false), "CharColor:clDefault;CharBGColor:clBlack;BGColor:$00123456;");
}

// Each entry is judged on its own: one that cannot be read is dropped and reading continues after
// its semicolon. Blanks around a number are accepted, trailing letters as in "12x" are not.
TEST(AttrText, ReadingRules) {
  struct Case {
    const char* name;
    const char* text;
    int code;
    bool present;
    int value;
  };
  // The P300 case looks at 300 & 0xFF = 44, the slot the value would land in if the code were cut
  // to eight bits. In the font case the value 0 is a valid index, so presence has to be checked
  // separately.
  const Case cases[] = {
      {"unknown code by number", "P200:5;", 200, true, 5},
      {"P0 changes nothing", "P0:5;", 0, false, 0},
      {"red in a fresh table", "CharColor:clRed;", WPAT_CharColor, true, 1},
      {"black is the second black", "CharColor:clBlack;", WPAT_CharColor, true, 15},
      {"transparent removes", "CharColor:transparent;", WPAT_CharColor, false, 0},
      {"html colour", "BGColor:#FF0000;", WPAT_BGColor, true, 1},
      {"short name", "IL: 360 ;", WPAT_IndentLeft, true, 360},
      {"long name ignores case", "indentleft:-20;", WPAT_IndentLeft, true, -20},
      {"unparsable number skipped", "IndentLeft:12x;SpaceAfter:3;", WPAT_IndentLeft, false, 0},
      {"entry after a skipped one", "IndentLeft:12x;SpaceAfter:3;", WPAT_SpaceAfter, true, 3},
      {"unknown name skipped", "Foo:1;SpaceAfter:4;", WPAT_SpaceAfter, true, 4},
      {"missing semicolon at the end", "SpaceAfter:5", WPAT_SpaceAfter, true, 5},
      {"P above 255 ignored", "P300:5;", 300 & 0xFF, false, 0},
      {"font name is kept up to a comma", "CharFont:'Arial, sans';", WPAT_CharFont, true, 0},
      {"nothing before the comma is no font", "CharFont:', sans';", WPAT_CharFont, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFProps props;
    TWPTextStyle style(&props);
    // A starting colour of 9 makes a colour entry without effect visible, since clRed has to leave
    // 1.
    style.SetAttr(WPAT_CharColor, 9);
    style.AttrsFromText(c.text, c.code == WPAT_CharColor);
    int value = 0;
    EXPECT_EQ(style.HasAttr(c.code, value), c.present);
    if (c.present) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// Writes a style with awkward values in every kind of slot, reads it into a fresh one and compares
// slots, tabs and names, once with long and once with short names.
TEST(AttrText, RoundTripsEveryKindOfSlot) {
  TWPRTFProps props;
  TWPRTFStyleElement* base = props.ParStyles().AddStyle("Base", kAllDocuments);
  TWPRTFStyleElement* element = props.ParStyles().AddStyle("Body Text", kAllDocuments);
  TWPTextStyle& style = element->TextStyle();
  props.ParStyles().SetBasedOn(*element, base->ID());
  style.SetNextStyleName("Base");
  style.SetFontName("Times New Roman");
  style.SetAttr(WPAT_CharFontSize, 1150);
  style.SetAttr(WPAT_CharColor, 0);                  // default colour
  style.SetColorAttr(WPAT_CharBGColor, 0x000000);    // explicit black
  style.SetColorAttr(WPAT_BGColor, 0xABCDEF);        // an added colour
  style.SetColorAttr(WPAT_UnderlineColor, 0x0000FF);
  style.SetAttr(WPAT_CharHighlight, 2);
  style.SetAttr(WPAT_BorderColorL, 1);
  // No colour exists at this index, so the text has to carry the number itself for it to come
  // back.
  style.SetAttr(WPAT_BorderColorR, 4711);            // an index without colour
  style.SetAttr(WPAT_IndentFirst, -360);
  style.SetAttr(WPAT_CharStyleON, 3);
  style.SetStringAttr(WPAT_NumberTEXTB, "it's");
  style.SetStringAttr(WPAT_NumberTEXTA, "say \"hi\"");
  // Holds both quote characters and the semicolon that normally ends an entry, so quoting must
  // protect all three.
  style.SetStringAttr(WPAT_PAR_NAME, "both ' and \" quotes;");
  style.SetStringAttr(WPAT_NumberTEXT, "\x01.\x02");
  style.SetAttr(200, -7);
  style.SetAttr(WPAT_ParFlags, 8388607);
  // A plain stop is written without fill and colour, as in "TabL:720;". The mix of zero and
  // non-zero fields below checks that reading restores each of them.
  style.AddTab(720, tkLeft, 0, 0);
  style.AddTab(1440, tkDecimal, 1, 0);
  style.AddTab(2160, tkRight, 1, props.FindOrAddColor(0x00FF00));
  style.AddTab(2880, tkBarTab, 0, 15);
  style.AddTab(-100, tkCenter, 3, 0);

  for (bool shortNames : {false, true}) {
    SCOPED_TRACE(shortNames);
    const std::string text = style.AttrsToText(true, true, shortNames, true);
    // Uses the same tables as the source, which is what makes raw indexes and style IDs comparable
    // below.
    TWPTextStyle copy(&props);
    copy.AttrsFromText(text, false, shortNames);
    // The loop only visits the source's slots, so an extra slot in the copy would go unnoticed
    // without this count.
    EXPECT_EQ(copy.AttrSlots().size(), style.AttrSlots().size());
    for (uint32_t slot : style.AttrSlots()) {
      const int code = AttrSlotCode(slot);
      SCOPED_TRACE(code);
      EXPECT_EQ(copy.GetAttr(code, -12345), AttrSlotValue(slot));
    }
    EXPECT_EQ(copy.TabSlots(), style.TabSlots());
    EXPECT_EQ(copy.StyleText(), "Body Text");
    // The copy takes over the base of the written style, not the ID of "Body Text" itself, whose
    // name is available through StyleText.
    EXPECT_EQ(copy.StyleID(), base->ID());
    EXPECT_EQ(copy.NextStyleName(), "Base");
    EXPECT_EQ(copy.GetStringAttr(WPAT_PAR_NAME), "both ' and \" quotes;");
    // Writing again gives the same text.
    EXPECT_EQ(copy.AttrsToText(true, true, shortNames, true), text);
  }
}

// Font, colour and string slots refer to tables owned by a TWPRTFProps. The dummy entries put the
// source's numbering out of step with the target's, so copying raw slot values would point to
// wrong entries; AssignAttrs has to look each one up or add it in the target.
TEST(AttrText, AssignAcrossTableSetsReindexes) {
  TWPRTFProps source, target;
  source.FindOrAddFont("Dummy");
  source.FindOrAddColor(0x111111);
  TWPTextStyle from(&source), to(&target);
  from.SetFontName("Courier New");
  from.SetColorAttr(WPAT_CharColor, 0x222222);
  from.SetStringAttr(WPAT_NumberTEXTA, "after");
  from.AddTab(500);
  to.AssignAttrs(from);
  EXPECT_EQ(to.FontName(), "Courier New");
  EXPECT_EQ(to.GetColorAttr(WPAT_CharColor), 0x222222u);
  EXPECT_EQ(to.GetStringAttr(WPAT_NumberTEXTA), "after");
  EXPECT_EQ(to.TabCount(), 1);
}

// Checks raw slot values, not colours. Index 999 has no colour and must still survive, and
// UnderlineColor is shifted by one: 0 is the text colour, 2 is index 1 and 16 is black at index
// 15.
TEST(AttrText, ColourSlotValuesRoundTrip) {
  TWPRTFProps props;
  const int added = props.FindOrAddColor(0x345678);
  struct Case {
    int code, value;
  };
  const Case cases[] = {
      {WPAT_CharColor, 0},      {WPAT_CharColor, 1},       {WPAT_CharColor, 15},     {WPAT_CharColor, added},
      {WPAT_CharColor, 999},    {WPAT_UnderlineColor, 0},  {WPAT_UnderlineColor, 1}, {WPAT_UnderlineColor, 2},
      {WPAT_UnderlineColor, 16}, {WPAT_UnderlineColor, added + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + ":" + std::to_string(c.value));
    TWPTextStyle style(&props), copy(&props);
    style.SetAttr(c.code, c.value);
    copy.AttrsFromText(style.AttrsToText(false, true, false, false), false);
    // The default -1 separates a stored 0 from a missing slot, so writing CharColor 0 must produce
    // an entry.
    EXPECT_EQ(copy.GetAttr(c.code, -1), c.value);
  }
}

// Recording needs both a recorder on the document and an undo document on the tables. The counter
// shows which calls report a change.
TEST(ParagraphAttrs, ChangesAreRecordedWhileTheTablesHaveAnUndoDocument) {
  struct Recorder : IWPEditRecorder {
    int changed = 0;
    bool RecordsBlock(const TWPRTFDataBlock&) const override { return true; }
    void ParagraphChanged(TParagraph&) override { ++changed; }
    void ParagraphRemoved(TParagraph&) override {}
  } recorder;
  TWPRTFDataCollection doc;
  doc.SetEditRecorder(&recorder);
  TParagraph* p = doc.Body()->FirstPar();
  p->SetAttr(WPAT_IndentLeft, 1);
  // The recorder is attached, but the tables have no undo document yet, so the first change is not
  // reported.
  EXPECT_EQ(recorder.changed, 0);
  doc.Props()->SetUndoDocument(&doc);
  p->SetAttr(WPAT_IndentLeft, 2);
  p->SetAttr(WPAT_IndentLeft, 2);  // no change, nothing recorded
  p->DeleteAttr(WPAT_IndentLeft);
  p->DeleteAttr(WPAT_IndentLeft);
  p->AddTab(720);
  // The three are the change from 1 to 2, the first delete and the added tab. Setting an equal
  // value and deleting a missing slot report nothing.
  EXPECT_EQ(recorder.changed, 3);
  doc.SetEditRecorder(nullptr);
}
