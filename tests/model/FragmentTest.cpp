// Fragments merged at a position (text, paragraphs, tables, objects, cells), copies into other documents,
// and mail merge, each with the exact document back after undo.
#include <gtest/gtest.h>

#include "EditSupport.h"
#include "WPFragment.h"
#include "WPStyleSheet.h"
#include "WPTableEdit.h"
#include "WPUndo.h"

namespace zant {
namespace {

using testing::A;
using testing::AddTable;
using testing::BodyText;
using testing::CheckInvariants;
using testing::DumpModel;
using testing::SetBody;
using testing::TextPar;
using testing::U;

// A fragment block of the document with one paragraph per '|'-separated text.
TWPRTFDataBlock* MakeFragment(TWPRTFDataCollection& doc, std::string_view text) {
  // The block is added to the same document that will receive it, so whoever builds a fragment
  // also has to get rid of it. Place does that with DeleteBlock right after the merge.
  TWPRTFDataBlock* block = doc.AddBlock(wpIsLoadedBody, wpraIgnored, "");
  size_t start = 0;
  // The exit test comes after the append, so there is always one paragraph more than there are
  // bars: "x|mid|y" gives three paragraphs, and an empty text still gives one empty paragraph.
  while (true) {
    const size_t bar = text.find('|', start);
    TParagraph* p = block->AppendParagraph();
    p->SetText(U(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)), 0);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return block;
}

// A document with undo; Insert merges a fragment at the cursor, frees the fragment and checks that one undo
// step gives the document back exactly and redo the result.
struct TFragmentDoc {
  // Declared before the stack, so the stack linked to it is destroyed first and does not outlive
  // its document.
  TWPRTFDataCollection doc;
  TWPUndoStack stack;
  TFragmentDoc() { stack.LinkDocument(doc); }
  TWPRTFDataCursor& Cursor() { return doc.Cursor(); }

  // build makes the fragment; it is called after the document's state before the insertion is taken.
  void Place(const std::function<TWPRTFDataBlock*()>& build, const TWPPlaceFragmentOptions& options = {},
             const std::function<void()>& check = {}) {
    // Drops the steps recorded while the test set up its body, and those of an earlier Place on
    // the same document, so that the single Undo below can reach nothing but this insertion.
    stack.Clear();
    // Taken before build runs, so the comparison after the undo also covers whatever creating and
    // deleting the fragment block might leave behind in the document.
    const std::string before = DumpModel(doc);
    TWPRTFDataBlock* fragment = build();
    EXPECT_TRUE(PlaceFragmentAtCursor(Cursor(), *fragment, options));
    // The fragment goes away before the dumps, the undo and the redo. Redo therefore has to
    // rebuild the result without its source block.
    doc.DeleteBlock(fragment);
    EXPECT_EQ(CheckInvariants(doc), "");
    // Runs between the merge and the undo, the one moment when the cursor still stands where the
    // insertion left it. Later the undo and redo have moved through the document.
    if (check) check();
    const std::string after = DumpModel(doc);
    // Called just once on purpose: a merge that recorded two steps would give back only half of
    // the change here, and the dump would differ from the one taken before.
    stack.Undo();
    EXPECT_EQ(DumpModel(doc), before);
    EXPECT_EQ(CheckInvariants(doc), "");
    stack.Redo();
    EXPECT_EQ(DumpModel(doc), after);
    EXPECT_EQ(CheckInvariants(doc), "");
  }
};

// Text in front of the cursor joins the first fragment paragraph and text behind it joins the last
// one: "abcd" cut at 2 with "x|y" becomes "abx|ycd". The cursor ends behind the last inserted
// character, at 2 + 2 = 4 for "xy" in one paragraph, and at 1 when the last piece is the single
// "y".
TEST(Fragment, TextAndParagraphsAtStartMiddleAndEnd) {
  struct TCase {
    const char* name;
    const char* body;
    int paragraph, index;
    const char* fragment;
    const char* text;
    // The whole text of the paragraph in which the cursor stands after the merge; cursorIndex
    // counts within it.
    const char* cursorText;
    int cursorIndex;
  };
  const TCase cases[] = {
      {"two characters in the middle", "abcd", 0, 2, "xy", "abxycd", "abxycd", 4},
      {"two paragraphs in the middle", "abcd", 0, 2, "x|y", "abx|ycd", "ycd", 1},
      {"two paragraphs at the start", "abcd", 0, 0, "x|y", "x|yabcd", "yabcd", 1},
      {"two paragraphs at the end", "abcd", 0, 4, "x|y", "abcdx|y", "y", 1},
      {"three paragraphs", "ab|cd", 1, 1, "x|mid|y", "ab|cx|mid|yd", "yd", 1},
      {"into an empty paragraph", "ab||cd", 1, 0, "x|y", "ab|x|y|cd", "y", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFragmentDoc t;
    SetBody(t.doc, c.body);
    t.Cursor().GotoPosition(TextPar(t.doc, c.paragraph), c.index);
    t.Place([&] { return MakeFragment(t.doc, c.fragment); }, {}, [&] {
      EXPECT_EQ(A(t.Cursor().ActiveParagraph()->Text()), c.cursorText);
      EXPECT_EQ(t.Cursor().ActivePos(), c.cursorIndex);
    });
    // Place returns with the merge redone, so this checks the text of the redone document, not
    // that of the first insertion.
    EXPECT_EQ(BodyText(t.doc), c.text);
  }
}

TEST(Fragment, ParagraphsIntoAnEmptyParagraphKeepTheFragmentsAttributes) {
  TFragmentDoc t;
  SetBody(t.doc, "");
  // The cursor is not positioned first, so the test relies on it standing in the single empty
  // paragraph after SetBody.
  t.Place(
      [&] {
        TWPRTFDataBlock* fragment = MakeFragment(t.doc, "x|y");
        // The two ends of the fragment get different attributes, so losing either one, or giving
        // the first paragraph's attributes to both, would show in the checks below.
        fragment->FirstPar()->SetAttr(WPAT_IndentLeft, 720);
        fragment->LastPar()->SetAttr(WPAT_IndentRight, 360);
        return fragment;
      },
      {}, {});
  EXPECT_EQ(BodyText(t.doc), "x|y");
  EXPECT_EQ(TextPar(t.doc, 0)->GetAttr(WPAT_IndentLeft, 0), 720);
  EXPECT_EQ(TextPar(t.doc, 1)->GetAttr(WPAT_IndentRight, 0), 360);
}

// By default a single paragraph is merged into the text, as "xy" is in the table of cases above.
// With AsNewParagraphs the paragraph at the cursor is cut in two instead, "ab" and "cd", the new
// one stands between them, and the cursor goes on in the second half.
TEST(Fragment, AsNewParagraphsASingleParagraphStandsAlone) {
  TFragmentDoc t;
  SetBody(t.doc, "abcd");
  t.Cursor().GotoPosition(TextPar(t.doc, 0), 2);
  TWPPlaceFragmentOptions options;
  options.AsNewParagraphs = true;
  t.Place([&] { return MakeFragment(t.doc, "new"); }, options,
          [&] { EXPECT_EQ(A(t.Cursor().ActiveParagraph()->Text()), "cd"); });
  EXPECT_EQ(BodyText(t.doc), "ab|new|cd");
}

TEST(Fragment, InsideATableCell) {
  TFragmentDoc t;
  SetBody(t.doc, "x");
  // The cells hold texts such as "r0c1". BodyText writes a table in braces, a row in round
  // brackets and a cell in square ones, with a bar between paragraphs. Cutting "r0c0" at 2 around
  // "A|B" therefore reads [r0A|Bc0].
  TParagraph* table = AddTable(t.doc, nullptr, 1, 2);
  t.Cursor().GotoPosition(table->FirstCell(), 2);
  t.Place([&] { return MakeFragment(t.doc, "A|B"); }, {},
          [&] { EXPECT_EQ(A(t.Cursor().ActiveParagraph()->Text()), "Bc0"); });
  EXPECT_EQ(BodyText(t.doc), "x|{([r0A|Bc0][r0c1])}");
  // The cell is looked up from the body again and not through the table pointer, because Place has
  // undone and redone the document since that pointer was taken. NextPar of the first cell is the
  // second cell, even though the first now holds two paragraphs; index 4 is the end of "r0c1".
  t.Cursor().GotoPosition(t.doc.Body()->LastPar()->FirstCell()->NextPar(), 4);
  t.Place([&] { return MakeFragment(t.doc, "yz"); });
  EXPECT_EQ(BodyText(t.doc), "x|{([r0A|Bc0][r0c1yz])}");
}

// A fragment block holding one table of rows × cols with cell texts "f<row><col>".
TWPRTFDataBlock* TableFragment(TWPRTFDataCollection& doc, int rows, int cols) {
  TWPRTFDataBlock* block = doc.AddBlock(wpIsLoadedBody, wpraIgnored, "");
  TParagraph* table = block->AppendParagraph();
  table->SetParagraphType(wpPtTable);
  TParagraph* previous = nullptr;
  for (int r = 0; r < rows; ++r) {
    // Rows are chained: EndRow takes the open row over by move and returns the paragraph that the
    // next BeginRow needs as its predecessor. The first row has none and passes null.
    auto row = table->BeginRow(previous, true);
    for (int c = 0; c < cols; ++c) row->AddCell()->SetText(U("f" + std::to_string(r) + std::to_string(c)), 0);
    previous = TParagraph::EndRow(std::move(row));
  }
  return block;
}

TEST(Fragment, TablesGoAroundAndIntoTables) {
  struct TCase {
    const char* name;
    // Chooses between the table's first cell and the text paragraph in front of the table; index
    // counts characters in the chosen one.
    bool inCell;
    int index;
    int rows, cols;
    bool dontNest;
    const char* text;
  };
  // Without DontNestTable the paragraph at the cursor is cut around the new table, in a cell just
  // as in the body: "r0c0" at 2 leaves "r0", the nested table and "c0". At index 0 no empty
  // paragraph stays in front. With the option the three fragment cells, as many as the table has
  // columns, become a row of their own before the cursor's row.
  const TCase cases[] = {
      {"table in the middle of text", false, 2, 1, 2, false, "ab|{([f00][f01])}|cd|{([r0c0][r0c1][r0c2])|([r1c0][r1c1][r1c2])}"},
      {"table at the start of text", false, 0, 1, 1, false, "{([f00])}|abcd|{([r0c0][r0c1][r0c2])|([r1c0][r1c1][r1c2])}"},
      {"table nested in a cell", true, 2, 1, 1, false, "abcd|{([r0|{([f00])}|c0][r0c1][r0c2])|([r1c0][r1c1][r1c2])}"},
      {"rows before the row", true, 0, 1, 3, true,
       "abcd|{([f00][f01][f02])|([r0c0][r0c1][r0c2])|([r1c0][r1c1][r1c2])}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFragmentDoc t;
    SetBody(t.doc, "abcd");
    TParagraph* table = AddTable(t.doc, nullptr, 2, 3);
    if (c.inCell) {
      t.Cursor().GotoPosition(table->FirstCell(), c.index);
    } else {
      t.Cursor().GotoPosition(TextPar(t.doc, 0), c.index);
    }
    TWPPlaceFragmentOptions options;
    options.DontNestTable = c.dontNest;
    t.Place([&] { return TableFragment(t.doc, c.rows, c.cols); }, options);
    EXPECT_EQ(BodyText(t.doc), c.text);
  }
}

TEST(Fragment, AOneCellTableIntoAnEmptyCellGivesOnlyItsText) {
  TFragmentDoc t;
  SetBody(t.doc, "x");
  TParagraph* table = AddTable(t.doc, nullptr, 1, 2);
  // The cell has to be empty for this. In a cell with text the same one-cell table is nested, as
  // the case "table nested in a cell" shows.
  table->FirstCell()->SetText(u"", 0);
  t.Cursor().GotoPosition(table->FirstCell(), 0);
  t.Place([&] { return TableFragment(t.doc, 1, 1); }, {}, [&] {
    // The cursor stays in the cell's own paragraph, behind the three characters of "f00", so no
    // inner table was made.
    EXPECT_EQ(t.Cursor().ActiveParagraph(), t.doc.Body()->LastPar()->FirstCell());
    EXPECT_EQ(t.Cursor().ActivePos(), 3);
  });
  EXPECT_EQ(BodyText(t.doc), "x|{([f00][r0c1])}");
}

// The cursor is in column 1 of the last row, so f00 and f01 replace the texts in columns 1 and 2.
// The second fragment row finds no row below and gets a new one, whose column 0 is an empty cell
// to keep f10 and f11 under their columns. The cursor ends in the first cell that was filled.
TEST(Fragment, ATwoRowTableMergesIntoLaterColumnsAndAddsRows) {
  TFragmentDoc t;
  SetBody(t.doc, "x");
  TParagraph* table = AddTable(t.doc, nullptr, 2, 3);
  t.Cursor().GotoPosition(table->RowAt(1)->ChildAt(1), 0);
  TWPPlaceFragmentOptions options;
  options.DontNestTable = true;
  t.Place([&] { return TableFragment(t.doc, 2, 2); }, options,
          [&] { EXPECT_EQ(t.Cursor().ActiveParagraph(), t.doc.Body()->LastPar()->RowAt(1)->ChildAt(1)); });
  EXPECT_EQ(BodyText(t.doc), "x|{([r0c0][r0c1][r0c2])|([r1c0][f00][f01])|([][f10][f11])}");
}

TEST(Fragment, ObjectsAndBookmarksOfTheFragmentAreKept) {
  TFragmentDoc t;
  SetBody(t.doc, "abcd|efgh");
  t.Cursor().GotoPosition(TextPar(t.doc, 0), 2);
  t.Place([&] {
    TWPRTFDataBlock* fragment = MakeFragment(t.doc, "x|y");
    TParagraph* first = fragment->FirstPar();
    // The bookmark opens in the first fragment paragraph and closes in the last, so the merge has
    // to carry the pair across a paragraph break. Both ends get the same pair id.
    TWPTextObj* open = first->CreateObjectAt(0, wpobjBookmark, true, false);
    open->SetName("mark");
    TParagraph* second = fragment->LastPar();
    TWPTextObj* close = second->CreateObjectAt(1, wpobjBookmark, true, true);
    close->SetName("mark");
    open->SetPairId(7);
    close->SetPairId(7);
    // Created last at index 0, so it pushes "y" to 1 and the closing mark to 2. After the merge
    // the rest of the cut paragraph, "cd", begins at 3.
    TWPTextObj* picture = second->CreateObjectAt(0, wpobjImage, false, false);
    picture->SetName("picture");
    picture->SetEmbedded(std::make_shared<TWPObject>());
    return fragment;
  });
  TParagraph* first = TextPar(t.doc, 0);
  TParagraph* second = TextPar(t.doc, 1);
  // An object takes up one character position: "a", "b", the opening mark and "x" make four.
  EXPECT_EQ(first->CharCount(), 4);
  ASSERT_NE(first->ObjectAt(2), nullptr);
  EXPECT_EQ(first->ObjectAt(2)->Name(), "mark");
  ASSERT_NE(second->ObjectAt(0), nullptr);
  EXPECT_EQ(second->ObjectAt(0)->ObjType(), wpobjImage);
  EXPECT_NE(second->ObjectAt(0)->Embedded(), nullptr);
  ASSERT_NE(second->ObjectAt(2), nullptr);
  EXPECT_TRUE(second->ObjectAt(2)->IsClosing());
  EXPECT_EQ(A(second->Text().substr(3)), "cd");
}

TEST(Fragment, CopiesIntoAnotherDocumentReFindAttributesInItsTables) {
  TWPRTFDataCollection source;
  SetBody(source, "styled|plain");
  TWPRTFProps& sp = *source.Props();
  // The filler entries make the source's font and colour tables differ from the target's. A copy
  // that carried bare table indexes over, instead of finding the values again, could then resolve
  // to another font or colour.
  sp.FindOrAddFont("Filler One");
  sp.FindOrAddColor(0x00FF00);
  CharAttrRecord record;
  record.Set(WPAT_CharFont, sp.FindOrAddFont("Courier New"));
  record.Set(WPAT_CharColor, sp.FindOrAddColor(0x0000FF));
  record.Set(WPAT_CharFontSize, 1400);
  const uint32_t index = sp.AttrCache().FindOrAddCharAttr(record);
  TParagraph* styled = TextPar(source, 0);
  for (int i = 0; i < styled->CharCount(); ++i) styled->SetCharAttrIndex(i, index);
  TWPRTFStyleElement* heading = sp.ParStyles().AddStyle("Heading", kAllDocuments);
  heading->TextStyle().SetAttr(WPAT_IndentLeft, 100);
  styled->SetStyleID(heading->ID());
  styled->SetColorAttr(WPAT_BGColor, 0x123456);
  TParagraph* table = AddTable(source, nullptr, 1, 2);
  table->FirstCell()->SetText(u"cell", index);

  TWPRTFDataCollection target;
  SetBody(target, "existing");
  TWPRTFProps& tp = *target.Props();
  // The target has a style of the same name already: it is used as it is.
  TWPRTFStyleElement* own = tp.ParStyles().AddStyle("Heading", kAllDocuments);
  own->TextStyle().SetAttr(WPAT_IndentLeft, 999);
  // The copied paragraphs go behind those already in the target, so "existing" stays first and the
  // styled one is paragraph 1.
  CopyBlockTo(*source.Body(), *target.Body());
  EXPECT_EQ(BodyText(target), "existing|styled|plain|{([cell][r0c1])}");
  TParagraph* copied = TextPar(target, 1);
  EXPECT_EQ(copied->StyleID(), own->ID());
  EXPECT_EQ(copied->GetColorAttr(WPAT_BGColor), 0x123456u);
  // The value stored for a character is masked down to its cache index. That leads to a record,
  // and the font and colour in the record are again indexes, resolved here through the target's
  // own tables.
  const CharAttrRecord& r = tp.AttrCache().GetCharAttr(copied->CharAttr(0) & kCharAttrIndexMask);
  EXPECT_EQ(tp.FontName(r.Value(WPAT_CharFont)), "Courier New");
  EXPECT_EQ(tp.ColorAt(r.Value(WPAT_CharColor)), 0x0000FFu);
  EXPECT_EQ(r.Value(WPAT_CharFontSize), 1400);
  const TParagraph* cell = target.Body()->LastPar()->FirstCell();
  // Both texts had the same attribute index in the source, so they must share one entry in the
  // target too, also when one of them lies inside a table cell.
  EXPECT_EQ(cell->CharAttr(0), copied->CharAttr(0));
  EXPECT_EQ(CheckInvariants(target), "");

  // A style missing in the target is copied into its sheet.
  TWPRTFDataCollection fresh;
  SetBody(fresh, "");
  // CopyParagraphTo only makes the copy and brings its style into the target's sheet; the caller
  // links the paragraph into the block.
  TParagraph* copy = CopyParagraphTo(*styled, *fresh.Body());
  fresh.Body()->AppendParagraph(copy);
  TWPRTFStyleElement* added = fresh.Props()->ParStyles().StyleElementById(copy->StyleID());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Name(), "Heading");
  EXPECT_EQ(added->TextStyle().GetAttr(WPAT_IndentLeft, 0), 100);
}

TEST(Fragment, AppendingRowsAndOverPlaceholders) {
  TWPRTFDataCollection source;
  SetBody(source, "x");
  TParagraph* table = AddTable(source, nullptr, 2, 1);
  TWPRTFDataCollection target;
  SetBody(target, "");
  TParagraph* placeholder = target.Body()->FirstPar();
  placeholder->Include(psPlaceholder);
  placeholder->Include(psNewPage);
  const TParagraph* p = source.Body()->FirstPar();
  // The source pointer is advanced by the call to the next paragraph, so a caller can loop until
  // it is null. The placeholder is replaced and not kept as an empty paragraph in front, but its
  // page break flag passes to the copy.
  AppendCopyOf(*target.Body(), p);
  EXPECT_EQ(p, table);
  EXPECT_EQ(BodyText(target), "x");
  EXPECT_TRUE(target.Body()->FirstPar()->Has(psNewPage));
  const TParagraph* row = table->ChildPar();
  // A row alone cannot stand in a body, so the first one brings a table with it. The second joins
  // that same table, as the single pair of braces in the result shows.
  AppendCopyOf(*target.Body(), row);
  AppendCopyOf(*target.Body(), row);
  EXPECT_EQ(row, nullptr);
  EXPECT_EQ(BodyText(target), "x|{([r0c0])|([r1c0])}");
}

// A letter with merge fields "Name" and "DATA.City".
struct TLetter {
  TWPRTFDataCollection doc;
  TWPUndoStack stack;
  uint32_t bold = 0;
  TLetter() {
    stack.LinkDocument(doc);
    SetBody(doc, "Dear |from ");
    // DATA is listed as a database and is the prefix of the field "DATA.City". The records used
    // below name only "City" and still fill that field.
    doc.RTFVariables().SetVariable("Databases", "DATA,LOOP10,LOOP100");
    CharAttrRecord record;
    record.Set(WPAT_CharStyleMask, StyleBit(afsBold));
    record.Set(WPAT_CharStyleON, StyleBit(afsBold));
    bold = doc.Props()->AttrCache().FindOrAddCharAttr(record);
    AddField(TextPar(doc, 0), "Name", 1);
    AddField(TextPar(doc, 1), "DATA.City", 2);
    AddField(TextPar(doc, 1), "OTHER.Missing", 3);
    // The fields belong to the starting state. Without this an Undo in a test could take the
    // letter's own construction back.
    stack.Clear();
  }
  void AddField(TParagraph* p, const char* name, int pair) {
    const int at = p->CharCount();
    TWPTextObj* open = p->CreateObjectAt(at, wpobjMergeField, true, false);
    // The two objects are created next to each other and the text is put between them, which moves
    // the closing one from at + 1 to at + 4. The field then covers the five positions from at to
    // at + 4, and all five get the bold attribute.
    TWPTextObj* close = p->CreateObjectAt(at + 1, wpobjMergeField, true, true);
    p->InsertTextWithIndex(at + 1, u"old", bold);
    for (int i = at; i <= at + 4; ++i) p->SetCharAttrIndex(i, bold);
    for (TWPTextObj* o : {open, close}) {
      o->SetName(name);
      o->SetPairId(pair);
    }
  }
  std::string FieldTexts() {
    std::string out;
    for (TParagraph* p = doc.Body()->FirstPar(); p != nullptr; p = p->NextPar()) {
      // Characters below 32 stand for objects in the text, so an untouched field reads "#old#" and
      // an emptied one "##".
      for (char16_t c : p->Text()) out += c < 32 ? '#' : static_cast<char>(c);
      out += '/';
    }
    return out;
  }
};

TEST(MailMerge, RecordsFillTheLetterInTheFieldsFormatting) {
  const std::vector<TWPMergeRecord> records = {
      {{{"Name", "Eva"}, {"City", "Brno"}}},
      {{{"name", "Jan"}, {"City", ""}}},
      {{{"City", "Tabor"}}},
  };
  // A name missing from the record leaves the old text, as in the third letter, while an empty
  // value empties the field, as in the second. Names match without regard to case: "name" fills
  // "Name".
  const char* expected[] = {"Dear #Eva#/from #Brno##old#/", "Dear #Jan#/from ###old#/", "Dear #old#/from #Tabor##old#/"};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    TLetter letter;
    const std::string before = DumpModel(letter.doc);
    TWPMergeTextParams params;
    params.OnMailMergeGetText = RecordMergeHandler(letter.doc, records[i]);
    EXPECT_TRUE(MergeText(letter.doc.Cursor(), *letter.doc.Body(), params));
    EXPECT_EQ(letter.FieldTexts(), expected[i]);
    EXPECT_EQ(CheckInvariants(letter.doc), "");
    // Filled text takes the attribute of the field's first character.
    for (int k = 0; k < TextPar(letter.doc, 0)->CharCount(); ++k) {
      // "Dear " takes positions 0 to 4, so from 5 on everything belongs to the field, its two
      // objects included.
      if (k >= 5) EXPECT_EQ(TextPar(letter.doc, 0)->CharAttr(k) & kCharAttrIndexMask, letter.bold);
    }
    // One step takes back the whole merge, however many fields it filled.
    letter.stack.Undo();
    EXPECT_EQ(DumpModel(letter.doc), before);
  }
}

TEST(MailMerge, ReadOnlySeesEveryFieldAndChangesNothing) {
  TLetter letter;
  const std::string before = DumpModel(letter.doc);
  std::vector<std::string> seen;
  TWPMergeTextParams params;
  params.ReadOnly = true;
  params.Callback = [&](void*, const std::string& name, TWPMMInsertTextContents& contents) {
    // A field whose contents are not Uniform would get a "!" behind its text. AddField gives each
    // field one attribute throughout, so none is expected.
    seen.push_back(name + "=" + A(contents.CurrentText) + (contents.Uniform ? "" : "!"));
    // The text is offered on purpose: in a read-only run it must be ignored, which the unchanged
    // dump proves.
    contents.SetText("XYZ");
  };
  EXPECT_TRUE(MergeText(letter.doc.Cursor(), *letter.doc.Body(), params));
  EXPECT_EQ(seen, (std::vector<std::string>{"Name=old", "DATA.City=old", "OTHER.Missing=old"}));
  EXPECT_EQ(DumpModel(letter.doc), before);
}

TEST(MailMerge, FormattedTextGoesThroughTheLoaderAndFieldsCanBeRemoved) {
  TLetter letter;
  std::string loadedFormat;
  TWPMergeTextParams params;
  // The filter matches "Name" without regard to case and keeps the other two fields out of the
  // merge, so they still read "#old#".
  params.NameFilter = "name";
  params.OnMailMergeGetText = [](void*, const std::string&, TWPMMInsertTextContents& contents) {
    contents.SetText("{\\rtf1 Eva}");
    // The first option shows up in the format string handed to the loader, the second in the
    // result, where "Eva" stands without the "#" on either side.
    contents.Options |= kMMIgnoreFonts | kMMRemoveFieldObjects;
  };
  params.Loader = [&](TWPRTFDataCursor& cursor, std::string_view, const std::string& format, uint32_t) {
    loadedFormat = format;
    return cursor.TypeText(std::u16string(u"Eva"));
  };
  EXPECT_TRUE(MergeText(letter.doc.Cursor(), *letter.doc.Body(), params));
  EXPECT_EQ(loadedFormat, "AUTO-ignorefonts,");
  EXPECT_EQ(letter.FieldTexts(), "Dear Eva/from #old##old#/");
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

TEST(MailMerge, AnObjectGoesBetweenTheFieldsObjectsOnceAndEmptyTextEmptiesTheField) {
  TLetter letter;
  auto picture = std::make_shared<TWPObject>();
  TWPMergeTextParams params;
  params.OnMailMergeGetText = [&](void*, const std::string& name, TWPMMInsertTextContents& contents) {
    if (name == "Name") contents.SetObject(picture);
    if (name == "DATA.City") contents.SetText("");
  };
  EXPECT_TRUE(MergeText(letter.doc.Cursor(), *letter.doc.Body(), params));
  // The first field is now its opening object, the picture and its closing object. In the second
  // paragraph the emptied field's "##" runs straight into the "#old#" of the next one.
  EXPECT_EQ(letter.FieldTexts(), "Dear ###/from ###old#/");
  TParagraph* first = TextPar(letter.doc, 0);
  ASSERT_NE(first->ObjectAt(6), nullptr);
  // The opening object is at 5, behind "Dear ", so the picture is at 6. The pointers are compared
  // because the field must hold the very object it was given, not a copy.
  EXPECT_EQ(first->ObjectAt(6)->Embedded(), picture.get());
  EXPECT_EQ(CheckInvariants(letter.doc), "");
  // Filling again with the object already there changes nothing.
  const std::string before = DumpModel(letter.doc);
  params.OnMailMergeGetText = [&](void*, const std::string& name, TWPMMInsertTextContents& contents) {
    if (name == "Name") contents.SetObject(std::shared_ptr<TWPObject>(picture));
  };
  MergeText(letter.doc.Cursor(), *letter.doc.Body(), params);
  EXPECT_EQ(DumpModel(letter.doc), before);
}

}  // namespace
}  // namespace zant
