// Documents written as HTML and read back: what HTML keeps survives, and the table below says what it
// keeps and what it cannot. Every RTF file of the corpus makes the trip RTF -> HTML -> reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "HtmlTestSupport.h"
#include "ModelDump.h"
#include "WPRTFSection.h"

namespace zant {
namespace {

using testing_html::TDocBuilder;

// Builds documents in memory or loads them from RTF, writes them as HTML, reads that back and
// compares the two models. They are compared as strings: the look functions print one aspect of a
// document, using names and values instead of table indices, which may differ between two
// documents. A table of features joins a builder, a look function and a flag that says whether the
// aspect should survive; one test runs the whole table. The corpus test does the same trip for
// real files with a look of its own.
std::string testing_dump_text(const TParagraph* p) { return testing_dump::Utf8(p->Text()); }

// Cells count as text here, so for a document that starts with a table this gives the first cell
// with characters in it. If nothing has text, the first paragraph of the body is returned, which
// can be empty, so callers that need a character check the count.
TParagraph* FirstText(TWPRTFDataCollection& document) {
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (!p->IsTable() && !p->IsRow() && p->CharCount() > 0) return p;
  }
  return document.Body()->FirstPar();
}

// The character values of the first paragraph's first character, fonts and colours by name and value.
std::string CharLook(TWPRTFDataCollection& document, int k) {
  TParagraph* p = FirstText(document);
  // "none" and "unset" are words no value can produce, so a lost text or a lost property never
  // looks like a property with the value 0.
  if (p == nullptr || p->CharCount() == 0) return "none";
  const TWPRTFProps& props = *document.Props();
  const CharAttrRecord& r = props.AttrCache().GetCharAttr(p->CharAttr(0) & kCharAttrIndexMask);
  if (!r.Has(k)) return "unset";
  const int v = r.Value(k);
  // Fonts and colours are stored as indices into tables of the document. The reader may fill its
  // tables in another order, so the entry is printed and not the index.
  if (k == WPAT_CharFont) return props.FontName(v);
  if (k == WPAT_CharColor || k == WPAT_CharBGColor) return std::to_string(props.ColorAt(v));
  // Only bits that the mask also covers are printed; a bit that is on outside the mask does not
  // count as set.
  if (k == WPAT_CharStyleON) return std::to_string(v & r.Value(WPAT_CharStyleMask));
  return std::to_string(v);
}

std::string SlotLook(TWPRTFDataCollection& document, int code) {
  TParagraph* p = FirstText(document);
  int value = 0;
  // The background is fetched as a colour and has its own value for "not set", so it cannot share
  // the path below.
  if (code == WPAT_BGColor) {
    const uint32_t color = p->GetColorAttr(code);
    return color == kNoColor ? "unset" : std::to_string(color);
  }
  // The condition runs first and fills the value that is then printed.
  return p->GetAttrFromStyle(code, value) ? std::to_string(value) : "unset";
}

// Prints one line per paragraph, with its depth as leading blanks. Siblings are handled by the
// loop and children by the recursion. An empty cell merged to its left, at depth 2, prints as two
// blanks and "C-[]", so a lost merge, a moved cell and a changed nesting all show up in the
// string.
std::string TreeLook(TWPRTFDataCollection& document) {
  std::string out;
  // The lambda calls itself through this variable, which is why it is a named std::function
  // captured by reference.
  std::function<void(TParagraph*, int)> walk = [&](TParagraph* p, int depth) {
    for (; p != nullptr; p = p->NextPar()) {
      out += std::string(static_cast<size_t>(depth), ' ');
      out += p->IsTable() ? "T" : p->IsRow() ? "R" : p->IsCell() ? "C" : "P";
      if (p->Has(psColMerged)) out += "-";
      if (p->Has(psRowMerged)) out += "|";
      out += "[" + testing_dump_text(p) + "]\n";
      walk(p->ChildPar(), depth + 1);
    }
  };
  walk(document.Body()->FirstPar(), 0);
  return out;
}

// Prints the objects in reading order. Pair ids are left out on purpose of the comparison: they
// are handed out anew, so two equal documents can have different ones.
std::string ObjectLook(TWPRTFDataCollection& document) {
  std::string out;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    for (const auto& [pos, obj] : p->ObjectsInOrder()) {
      out += std::string(TextObjTypeName(obj->ObjType()));
      // A closing object prints only a slash, as name and source belong to the opening one.
      out += obj->IsClosing() ? "/" : ":" + obj->Name() + ":" + obj->Source();
      if (obj->ObjType() == wpobjImage) {
        // For a picture the shown size counts, and whether there is image data at all; the pixels
        // are not compared.
        out += ":" + std::to_string(obj->Width()) + "x" + std::to_string(obj->Height());
        out += obj->Embedded() != nullptr ? ":picture" : ":empty";
      }
      out += " ";
    }
  }
  return out;
}

std::string ListLook(TWPRTFDataCollection& document) {
  std::string out;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    int level = 0;
    bool hidden = false;
    // The style is printed by its mode and not by its id, since the id belongs to one document. A
    // paragraph without a list gives "-" and level 0, so "after" prints as "after=-/0".
    TWPRTFNumberingStyle* style = document.Props()->NumberStyles().ParagraphNumberStyle(*p, level, hidden);
    out += testing_dump_text(p) + "=" + (style ? std::to_string(style->TextStyle().GetAttr(WPAT_NumberMode, -1)) : "-") +
           "/" + std::to_string(p->GetAttr(WPAT_NumberLevel, 0)) + " ";
  }
  return out;
}

// One row of the table: Build fills an empty document, and Look is called once on that document
// and once on the one read back.
struct TFeature {
  const char* Name;
  // False does not mean untested: the test then demands that the two looks differ.
  bool Kept;
  std::function<void(TDocBuilder&)> Build;
  std::function<std::string(TWPRTFDataCollection&)> Look;
};

// Makes a record with a single property, so that a feature's result cannot come from another one.
// The value returned is what the builder takes as the attribute of a paragraph's text.
uint32_t Record(TDocBuilder& b, int k, int value) {
  CharAttrRecord r;
  r.Set(k, value);
  return b.Attr(r);
}

std::vector<TFeature> Features() {
  // Makes a feature without a name; the loop below fills it in. The lambdas capture by value
  // because they run long after this function has returned.
  auto charBits = [](uint16_t bits) {
    return TFeature{"", true, [bits](TDocBuilder& b) { b.Par(u"text", b.Bits(bits)); },
                    [](TWPRTFDataCollection& d) { return CharLook(d, WPAT_CharStyleON); }};
  };
  // Sets one paragraph attribute and reads the same code back, which covers most of the paragraph
  // features below with one line each.
  auto slot = [](const char* name, int code, int value) {
    return TFeature{name, true, [code, value](TDocBuilder& b) { b.Par(u"text")->SetAttr(code, value); },
                    [code](TWPRTFDataCollection& d) { return SlotLook(d, code); }};
  };
  std::vector<TFeature> f;
  for (auto [name, bits] : std::initializer_list<std::pair<const char*, uint16_t>>{
           {"bold", StyleBit(afsBold)}, {"italic", StyleBit(afsItalic)}, {"underline", StyleBit(afsUnderline)},
           {"strike-out", StyleBit(afsStrikeOut)}, {"superscript", StyleBit(afsSuper)}, {"subscript", StyleBit(afsSub)},
           {"small capitals", StyleBit(afsSmallCaps)}, {"all styles", 0x1F}}) {
    TFeature feature = charBits(bits);
    feature.Name = name;
    f.push_back(feature);
  }
  // What HTML loses is listed as well, with the flag false.
  f.push_back({"double strike-out", false, [](TDocBuilder& b) { b.Par(u"text", b.Bits(StyleBit(afsDoubleStrikeOut))); },
               [](TWPRTFDataCollection& d) { return CharLook(d, WPAT_CharStyleON); }});
  f.push_back({"font", true, [](TDocBuilder& b) { b.Par(u"text", Record(b, WPAT_CharFont, b.Props().FindOrAddFont("Courier New"))); },
               [](TWPRTFDataCollection& d) { return CharLook(d, WPAT_CharFont); }});
  // 10.5 pt, so that a size rounded to whole points would be noticed.
  f.push_back({"font size", true, [](TDocBuilder& b) { b.Par(u"text", Record(b, WPAT_CharFontSize, 1050)); },
               [](TWPRTFDataCollection& d) { return CharLook(d, WPAT_CharFontSize); }});
  // The three bytes all differ, so swapping red and blue on the way would give 0x996633 and fail.
  f.push_back({"text colour", true, [](TDocBuilder& b) { b.Par(u"text", Record(b, WPAT_CharColor, b.Props().FindOrAddColor(0x336699))); },
               [](TWPRTFDataCollection& d) { return CharLook(d, WPAT_CharColor); }});
  f.push_back({"background colour", true, [](TDocBuilder& b) { b.Par(u"text", Record(b, WPAT_CharBGColor, b.Props().FindOrAddColor(0x00FFFF))); },
               [](TWPRTFDataCollection& d) { return CharLook(d, WPAT_CharBGColor); }});
  f.push_back({"character spacing", false, [](TDocBuilder& b) { b.Par(u"text", Record(b, WPAT_CharSpacing, 40)); },
               [](TWPRTFDataCollection& d) { return CharLook(d, WPAT_CharSpacing); }});
  f.push_back({"highlight", false, [](TDocBuilder& b) { b.Par(u"text", Record(b, WPAT_CharHighlight, 3)); },
               [](TWPRTFDataCollection& d) { return CharLook(d, WPAT_CharHighlight); }});
  f.push_back(slot("alignment", WPAT_Alignment, 2));
  f.push_back(slot("justified", WPAT_Alignment, 3));
  // 567 is no multiple of the 15 twips in a pixel. A length rounded to whole pixels would come
  // back as 570, so the unit used in the HTML has to be finer.
  f.push_back(slot("left indent", WPAT_IndentLeft, 567));
  f.push_back(slot("right indent", WPAT_IndentRight, 283));
  // The negative value is a hanging first line; the sign has to survive too.
  f.push_back(slot("first-line indent", WPAT_IndentFirst, -283));
  f.push_back(slot("space before", WPAT_SpaceBefore, 113));
  f.push_back(slot("space after", WPAT_SpaceAfter, 240));
  f.push_back(slot("line height", WPAT_LineHeight, 150));
  f.push_back(slot("line spacing", WPAT_SpaceBetween, 360));
  f.push_back(slot("padding", WPAT_PaddingLeft, 100));
  f.push_back(slot("vertical alignment", WPAT_VertAlignment, 1));
  // The helper marks its features as kept, so a copy is changed before it goes into the list.
  TFeature keep = slot("keep with next", WPAT_ParKeepN, 1);
  keep.Kept = false;
  f.push_back(keep);
  f.push_back({"shading", true, [](TDocBuilder& b) { b.Par(u"text")->SetColorAttr(WPAT_BGColor, 0x00FF00); },
               [](TWPRTFDataCollection& d) { return SlotLook(d, WPAT_BGColor); }});
  // Only the number of tab stops is compared, not their positions.
  f.push_back({"tab stops", false, [](TDocBuilder& b) { b.Par(u"a\tb")->AddTab(1440); },
               [](TWPRTFDataCollection& d) { return std::to_string(FirstText(d)->TabCount()); }});
  // The break is a flag on the second paragraph, so that one is examined and not the first text.
  f.push_back({"page break", true, [](TDocBuilder& b) { b.Par(u"a"); b.Par(u"b")->Include(psNewPage); },
               [](TWPRTFDataCollection& d) { return std::to_string(d.Body()->FirstPar()->NextPar()->Has(psNewPage)); }});
  f.push_back({"page size, margins and orientation", true,
               [](TDocBuilder& b) {
                 b.Par(u"text");
                 TTextHeader& page = b.Document().Header();
                 // The width is set larger than the height to match the landscape flag. If either
                 // side swapped the two because of the flag, the sizes would come back exchanged.
                 page.SetLandscape(true);
                 page.SetPageWidth(16838);
                 page.SetPageHeight(11906);
                 page.SetLeftMargin(1134);
                 page.SetTopMargin(851);
               },
               [](TWPRTFDataCollection& d) {
                 const TTextHeader& page = d.Header();
                 return std::to_string(page.Landscape()) + " " + std::to_string(page.PageWidth()) + "x" +
                        std::to_string(page.PageHeight()) + " " + std::to_string(page.LeftMargin()) + " " +
                        std::to_string(page.RightMargin()) + " " + std::to_string(page.TopMargin()) + " " +
                        std::to_string(page.BottomMargin());
               }});
  f.push_back({"paragraph type", true, [](TDocBuilder& b) { b.Par(u"text")->SetParagraphType(wpPtP); },
               [](TWPRTFDataCollection& d) { return std::to_string(FirstText(d)->ParagraphType()); }});
  f.push_back({"style and its attributes", true,
               [](TDocBuilder& b) {
                 // The name contains blanks, which a class attribute would split into three
                 // classes, so it has to be carried in a form that brings it back whole.
                 TWPRTFStyleElement* s = b.Props().ParStyles().FindOrAddStyle("Body Text 2", kAllDocuments);
                 s->TextStyle().SetAttr(WPAT_IndentLeft, 720);
                 s->TextStyle().SetAttr(WPAT_CharFontSize, 1400);
                 b.Par(u"text")->SetStyleID(s->ID());
               },
               [](TWPRTFDataCollection& d) {
                 // The style is looked up through the id but compared by name and attributes,
                 // because ids may differ between the documents.
                 const TWPTextStyle* s = d.Props()->ParStyles().StyleById(FirstText(d)->StyleID());
                 return s ? s->StyleText() + ":" + std::to_string(s->GetAttr(WPAT_IndentLeft, 0)) + ":" +
                                std::to_string(s->GetAttr(WPAT_CharFontSize, 0))
                          : std::string("none");
               }});
  f.push_back({"blanks, tabs, breaks and characters", true,
               [](TDocBuilder& b) { b.Par(u" two  blanks\tand\nbreak <&> \u00A0\u010D\U0001F600 "); },
               [](TWPRTFDataCollection& d) { return testing_dump_text(FirstText(d)); }});
  // The tree is compared here because FirstText skips empty paragraphs and would not notice a
  // missing one.
  f.push_back({"empty paragraphs", true, [](TDocBuilder& b) { b.Par(u"a"); b.Par(); b.Par(u"b"); },
               [](TWPRTFDataCollection& d) { return TreeLook(d); }});
  f.push_back({"lists of every kind and level", true,
               [](TDocBuilder& b) {
                 const int kinds[] = {b.List(wp_bullet), b.List(wp_1), b.List(wp_i), b.List(wp_lg_a), b.List(wp_circle)};
                 int level = 1;
                 // Each item uses another list and lies one level deeper than the last, from 1 to
                 // 5. The plain paragraph at the end shows that the lists are closed again.
                 for (int id : kinds) {
                   TParagraph* p = b.Par(u"item");
                   p->SetAttr(WPAT_NumberStyle, id);
                   p->SetAttr(WPAT_NumberLevel, level++);
                 }
                 b.Par(u"after");
               },
               [](TWPRTFDataCollection& d) { return ListLook(d); }});
  f.push_back({"table with spans", true,
               [](TDocBuilder& b) {
                 // The covered cells are given empty texts, since a span in HTML has no cell there
                 // that could carry one. The first mark joins a with the place to its right, the
                 // second joins d with the place below.
                 TParagraph* t = b.Table(3, 3, {u"a", u"", u"c", u"d", u"e", u"f", u"", u"h", u"i"});
                 t->ChildAt(0)->ChildAt(1)->Include(psColMerged);
                 t->ChildAt(2)->ChildAt(0)->Include(psRowMerged);
                 b.Par(u"after");
               },
               [](TWPRTFDataCollection& d) { return TreeLook(d); }});
  f.push_back({"nested table and paragraphs in a cell", true,
               [](TDocBuilder& b) {
                 TParagraph* t = b.Table(1, 2, {u"outer", u"second"});
                 TParagraph* cell = t->ChildAt(0)->ChildAt(0);
                 // The new paragraph is made in the block of the cell and then added as its child,
                 // beside the text that the cell holds itself.
                 TParagraph* extra = TParagraph::CreateParagraph(&b.Props(), cell->Block());
                 extra->SetText(u"more", 0);
                 cell->AppendChild(extra);
                 TParagraph* inner = extra->CreateTable();
                 // The row belongs to the caller until it is moved into EndRow, so cells have to
                 // be added before that and the variable is not used afterwards.
                 auto row = inner->BeginRow(nullptr, true);
                 row->AddCell()->SetText(u"inner", 0);
                 TParagraph::EndRow(std::move(row));
                 b.Par(u"after");
               },
               [](TWPRTFDataCollection& d) { return TreeLook(d); }});
  f.push_back({"cell width", true,
               [](TDocBuilder& b) {
                 // The look finds the cell because FirstText passes over the table and its row.
                 TParagraph* t = b.Table(1, 1, {u"a"});
                 t->ChildAt(0)->ChildAt(0)->SetAttr(WPAT_COLWIDTH, 2880);
               },
               [](TWPRTFDataCollection& d) { return SlotLook(d, WPAT_COLWIDTH); }});
  f.push_back({"links, bookmarks, fields, lines and pictures", true,
               [](TDocBuilder& b) {
                 TParagraph* p = b.Par(u"x");
                 // The objects are appended in order, and that order is part of the compared
                 // string. Opening and closing objects get the same pair id, which has to be drawn
                 // before the closing one is made.
                 TWPTextObj* mark = b.Object(p, wpobjBookmark, true, false);
                 mark->SetName("here");
                 mark->SetPairId(TWPTextObj::NewPairId());
                 b.Object(p, wpobjBookmark, true, true)->SetPairId(mark->PairId());
                 TWPTextObj* link = b.Object(p, wpobjHyperlink, true, false);
                 // The "&" has to be escaped in the attribute and decoded again; done twice or not
                 // at all, the source would change.
                 link->SetSource("http://example.com/a?b=1&c=2");
                 link->SetName("tip");
                 link->SetPairId(TWPTextObj::NewPairId());
                 b.Append(p, u"link");
                 b.Object(p, wpobjHyperlink, true, true)->SetPairId(link->PairId());
                 b.Object(p, wpobjTextObject, false, false)->SetName("PAGE");
                 b.Object(p, wpobjHorizontalLine, false, false);
                 TWPTextObj* field = b.Object(p, wpobjMergeField, true, false);
                 field->SetName("NAME");
                 field->SetPairId(TWPTextObj::NewPairId());
                 b.Object(p, wpobjMergeField, true, true)->SetPairId(field->PairId());
                 TWPTextObj* picture = b.Object(p, wpobjImage, false, false);
                 auto image = std::make_shared<TWPOImage>();
                 TWPBitmap bitmap;
                 // The bitmap is 4 by 3 pixels but is shown at 600 by 450 twips, so the look can
                 // tell whether the shown size or the size of the data came back.
                 bitmap.Allocate(4, 3, 24);
                 image->AssignBitmap(bitmap);
                 picture->SetEmbedded(image);
                 picture->SetWidth(600);
                 picture->SetHeight(450);
               },
               [](TWPRTFDataCollection& d) { return ObjectLook(d); }});
  // HTML has no counterpart for this pair of objects, so the printed objects are expected to
  // differ after the trip.
  f.push_back({"protected text", false,
               [](TDocBuilder& b) {
                 TParagraph* p = b.Par(u"x");
                 TWPTextObj* open = b.Object(p, wpobjTextProtection, true, false);
                 open->SetPairId(TWPTextObj::NewPairId());
                 b.Append(p, u"locked");
                 b.Object(p, wpobjTextProtection, true, true)->SetPairId(open->PairId());
               },
               [](TWPRTFDataCollection& d) { return ObjectLook(d); }});
  return f;
}

TEST(HtmlRoundTrip, WhatHtmlKeepsAndWhatItCannot) {
  for (const TFeature& feature : Features()) {
    SCOPED_TRACE(feature.Name);
    // Each feature starts from a fresh document, so nothing set by the one before can reach it.
    TWPRTFDataCollection original;
    TDocBuilder builder(original);
    feature.Build(builder);
    const std::string before = feature.Look(original);
    const std::string html = testing_html::WriteHtml(original);
    // The helper returns a description of the problem, so an empty string means well-formed. This
    // is checked on its own because a forgiving reader could hide broken output.
    EXPECT_EQ(testing_html::WellFormedProblem(html), "");
    TWPRTFDataCollection back;
    ASSERT_TRUE(testing_html::ReadHtml(back, html));
    const std::string after = feature.Look(back);
    if (feature.Kept) {
      EXPECT_EQ(after, before) << html;
    } else {
      // A feature that starts to survive fails here, which keeps the flags in the table in step
      // with the code.
      EXPECT_NE(after, before) << "now kept: move it to the kept side of the table";
    }
  }
}

// Per paragraph: its text, alignment and the style bits of each run.
std::string KeptLook(TWPRTFDataCollection& document) {
  std::string out;
  const TWPRTFProps& props = *document.Props();
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    // Tables and rows are passed over, while cells stay in, as they hold text.
    if (p->IsTable() || p->IsRow()) continue;
    out += testing_dump_text(p);
    int align = 0;
    p->GetAttrFromStyle(WPAT_Alignment, align);
    out += " a" + std::to_string(align);
    // No run has the bits -1, so the first one is printed even when it has no style at all.
    int last = -1;
    for (int i = 0; i < p->CharCount(); ++i) {
      if (p->CharItem(i) <= 3) continue;  // object marks
      const CharAttrRecord& r = props.AttrCache().GetCharAttr(p->CharAttr(i) & kCharAttrIndexMask);
      // A character without the property counts as 0, and so does one whose bits are all switched
      // off by the mask; the two look alike in HTML.
      const int bits = (r.Has(WPAT_CharStyleON) ? r.Value(WPAT_CharStyleON) & r.Value(WPAT_CharStyleMask) : 0) & 0x3F;
      // Only changes are printed. Four letters with the last two styled give "0:0" and then "2:"
      // with the new bits. The position counts the skipped object marks as well, so a lost object
      // shifts the later runs.
      if (bits != last) out += " " + std::to_string(i) + ":" + std::to_string(bits);
      last = bits;
    }
    out += "\n";
  }
  return out;
}

TEST(HtmlRoundTrip, EveryCorpusRtfFile) {
  const std::filesystem::path folder = std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no corpus beside the repository";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string rtf = testing_html::FileBytes(entry.path());
    TWPRTFDataCollection original;
    // A file that fails to load ends the whole test, since nothing after it could be compared; the
    // softer checks below let the loop go on to the next file.
    ASSERT_TRUE(testing_io::Load(original, rtf, "RTF"));
    const std::string html = testing_html::WriteHtml(original);
    EXPECT_EQ(testing_html::WellFormedProblem(html), "");
    TWPRTFDataCollection back;
    ASSERT_TRUE(testing_html::ReadHtml(back, html));
    // Both models go through the same text writer, so a difference here is one of text or
    // paragraphs. The look after it adds alignment and character styles.
    EXPECT_EQ(testing_io::Save(back, "UNICODE"), testing_io::Save(original, "UNICODE"));
    EXPECT_EQ(KeptLook(back), KeptLook(original));
    ++files;
  }
  // Fails when the folder exists but has no RTF file in it, as the loop would then have checked
  // nothing.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zant
