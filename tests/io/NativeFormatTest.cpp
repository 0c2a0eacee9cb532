// The native WPT format: written bytes, reading of hand-written input, and lossless round trips of built
// documents, the RTF test documents and every corpus file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "IoTestSupport.h"
#include "ModelDump.h"
#include "WPAttrInterfaces.h"
#include "WPIONative.h"
#include "WPIONativeShared.h"
#include "WPNumberStyles.h"
#include "WPOBJ_Image.h"
#include "WPObjectRecord.h"
#include "WPStyleSheet.h"

namespace zant {
namespace {

using testing_dump::DumpDocument;
using testing_io::BodyTexts;
using testing_io::Load;
using testing_io::Save;
using testing_io::SetBody;

// Checks that the WPT format keeps everything a document holds, and that its reader copes with
// older, hand-written and damaged input. The central path is ExpectLossless: it saves a document,
// loads the bytes into an empty one, compares both as text through DumpEverything, and saves the
// copy again to compare the bytes. BuildFullDocument supplies a document with as many kinds of
// content as possible, and the folder tests supply RTF files. The remaining tests load short
// literal inputs or save with options, and check single texts, tags and limits.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    // The high half of the byte comes first, so 0x2F gives "2f".
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// What the general model dump leaves out: page setup, sections, variables, both style sheets, default
// attributes, and per paragraph its name, section, default attribute, marks and its objects' full text and
// embedded bytes.
std::string DumpEverything(TWPRTFDataCollection& document) {
  std::ostringstream out;
  // Slots are listed below as attribute texts: string slots hold indices into the string table, which
  // another document fills in another order.
  std::istringstream general(DumpDocument(document));
  // Only the paragraph lines, known by "P type=", are cut at their first " [". Other lines may
  // hold brackets of their own and stay whole.
  for (std::string line; std::getline(general, line);) {
    const size_t slots = line.find(" [");
    if (line.find("P type=") != std::string::npos && slots != std::string::npos) line.erase(slots);
    out << line << "\n";
  }
  TWPRTFProps& props = *document.Props();
  out << "page " << document.Header().ToText() << "\n";
  for (int i = 0; i < document.SectionCount(); ++i) {
    TWPRTFSectionProps* s = document.GetSectionProperty(i);
    out << "section " << s->SectionID() << " " << s->Select() << " " << s->ToText() << "\n";
  }
  out << "default " << CharAttrText(props, document.DefaultAttributes().GetIndex()) << "\n";
  const TWPRTFExtraDataCollection& variables = document.RTFVariables();
  for (int i = 0; i < variables.Count(); ++i) {
    const TWPRTFExtraDataItem* v = variables.Items(i);
    out << "var " << v->Name() << " " << int(v->Mode()) << " " << int(v->SubType()) << " " << int(v->Options()) << " "
        << v->Text() << " " << Hex(v->Data().Data()) << "\n";
  }
  TWPRTFNumberStyleCollection& numbers = props.NumberStyles();
  for (int i = 0; i < numbers.Count(); ++i) {
    TWPRTFStyleElement* s = numbers.Items(i);
    out << "nstyle " << s->ID() << " " << s->Group() << " " << s->Level() << " " << s->Name() << " "
        << s->TextStyle().AttrsToText(false, true, false, true) << "\n";
  }
  // The format writes a style's base before it, so the sheet's order is compared as a set.
  TWPRTFStyleCollection& sheet = props.ParStyles();
  std::vector<std::string> styles;
  for (int i = 0; i < sheet.Count(); ++i) {
    TWPRTFStyleElement* s = sheet.Items(i);
    std::ostringstream line;
    // The base is listed by its name and not by the number BasedOn returns, so the line does not
    // depend on how the copy numbers its styles.
    line << "pstyle " << s->Name() << " base=" << sheet.StyleName(s->BasedOn()) << " next=" << s->NextStyleName()
        << " default=" << s->IsDefault() << " " << int(s->Locked()) << " " << s->Kind() << " " << s->Group() << " "
        << s->Level() << " " << s->TextStyle().AttrsToText(false, true, false, true) << "\n";
    styles.push_back(line.str());
  }
  std::sort(styles.begin(), styles.end());
  for (const std::string& line : styles) out << line;
  for (int b = 0; b < document.BlockCount(); ++b) {
    TWPRTFDataBlock* block = document.BlockAt(b);
    out << "block " << block->Name() << " " << block->UsedForSectionID() << " " << block->Readonly() << "\n";
    // NextInDocument also visits tables, rows, cells and the paragraphs nested in them, so their
    // attributes and states are compared too.
    for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      // The states masked out below, such as psSelected and psModified, may differ between the
      // original and the copy without counting as a loss. A new state that the format does not
      // store has to be added to that mask, or every document that uses it will fail.
      out << " par name=" << p->StyleText() << " sec=" << p->SectionID() << " tag=" << p->SplitTag()
          << " dspl=" << p->DisplayAttrSlots() << " attrs=" << p->AttrsToText(false, true, false, true) << " def=" << CharAttrText(props, p->DefaultCharAttr()) << " states="
          << (p->ParStates() & ~(ParStateBit(psMustReformat) | ParStateBit(psModified) | ParStateBit(psSelected) |
                                 ParStateBit(psFullySelected) | ParStateBit(psHasMarkers)))
          << " marks=";
      // The hyphenation mark is a flag inside the character's attribute value, so its positions
      // are listed separately: marks on characters 3 and 8 give "3,8,".
      for (int i = 0; i < p->CharCount(); ++i) {
        if (p->CharAttr(i) & kCharHyphenationPoint) out << i << ',';
      }
      out << "\n";
      for (const auto& [position, object] : p->ObjectsInOrder()) {
        // Objects that are not paired print partner=1, so a 0 always means one half of a pair
        // whose other half was not found.
        out << "  obj " << position << " " << object->ToText(false) << " tag=" << object->Tag()
            << " partner=" << (object->IsPaired() ? object->Partner() != nullptr : true);
        // The embedded object is compared by its saved record in hex, which covers what the record
        // stores without naming its properties here.
        if (object->Embedded() != nullptr) out << " data=" << Hex(TWPObjectRecord::Save(*object->Embedded(), true));
        out << "\n";
      }
    }
  }
  return out.str();
}

// Writes, reads into a fresh document, compares everything, and writes again for the same bytes.
void ExpectLossless(TWPRTFDataCollection& original, const std::string& format = "WPT") {
  const std::string wpt = Save(original, format);
  TWPRTFDataCollection copy;
  // "AUTO" makes the load recognise the format from the bytes, so the written file header is
  // tested as well. A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_TRUE(Load(copy, wpt, "AUTO"));
  const std::string before = DumpEverything(original);
  const std::string after = DumpEverything(copy);
  EXPECT_EQ(after, before);
  // The dumps can be too long to compare in the test output. When ZANT_DUMP_DIR names an existing
  // folder, both dumps and the written bytes are stored there; the file names are fixed, so a
  // later failure overwrites an earlier one.
  if (after != before && std::getenv("ZANT_DUMP_DIR") != nullptr) {
    std::ofstream(std::string(std::getenv("ZANT_DUMP_DIR")) + "/before.txt") << before;
    std::ofstream(std::string(std::getenv("ZANT_DUMP_DIR")) + "/after.txt") << after;
    std::ofstream(std::string(std::getenv("ZANT_DUMP_DIR")) + "/doc.wpt") << wpt;
  }
  // The second save must give the same bytes, which also catches differences that the dumps do not
  // show.
  EXPECT_EQ(Save(copy, format), wpt);
}

TEST(NativeFormat, TextIsWrittenWithAStyleSwitchAndEscapes) {
  TWPRTFDataCollection document;
  SetBody(document, {u"a<b", std::u16string(u"\u00E9\u0159&\"") + u"\u00A0"});
  // Options follow the format name, each as "-name,". Switching these parts off leaves little
  // besides the header and the paragraphs.
  const std::string wpt = Save(document, "WPT-nopageinfo,-nodefaultfont,-nonumstyles,-nostyles,");
  // rfind with start position 0 can only match at the beginning, so this tests for a prefix.
  EXPECT_EQ(wpt.rfind("<!WPT_Format V=518/>\r\n", 0), 0u) << wpt;
  EXPECT_NE(wpt.find("<div><cs nr=1/><c nr=1/>a&lt;b</div>\r\n"), std::string::npos) << wpt;
  // U+00E9 fits into one byte and is written as the byte E9, while U+0159 does not and becomes its
  // decimal number, 345. The second paragraph has no cs tag because the first one already
  // introduced style 1.
  EXPECT_NE(wpt.find("<div><c nr=1/>\xE9&#345;&amp;&quot;&nbsp;</div>\r\n"), std::string::npos) << wpt;
  TWPRTFDataCollection copy;
  ASSERT_TRUE(Load(copy, wpt, "AUTO"));
  EXPECT_EQ(BodyTexts(copy), BodyTexts(document));
}

TEST(NativeFormat, HandWrittenInputReadsEntitiesRepairsTablesAndSkipsWhatItMust) {
  struct TCase {
    const char* name;
    const char* wpt;
    const char* options;
    std::vector<std::u16string> texts;
  };
  const std::string head = "<!WPT_Format V=518/>\r\n";
  // An unknown entity stays as it was typed, and "&lt" counts even without its semicolon. Cells
  // without a row and text directly in a table must keep their text. The options column is
  // appended to "WPT", so "-onlybody," makes the reader skip the header element.
  const TCase cases[] = {
      {"entities", "<div>&amp;&#38;&unknown;&lt x</div>", "", {u"&&&unknown;< x"}},
      {"astral reference", "<div>&#128512;</div>", "", {u"\U0001F600"}},
      {"cell without row", "<div>a</div><td>b</td><td>c</td>", "", {u"a", u"b", u"c"}},
      {"text in a table", "<table>x</table>", "", {u"x"}},
      {"header element", "<div>body</div><element kind=\"Header\" Range=\"OnFirstPage\"><div>head</div></element>", "",
       {u"body"}},
      {"only body", "<div>body</div><element kind=\"Header\" Range=\"OnFirstPage\"><div>head</div></element>",
       "-onlybody,", {u"body"}},
      {"unknown tags", "<div><blink x=1>a</blink></div>", "", {u"a"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection document;
    ASSERT_TRUE(Load(document, head + c.wpt, std::string("WPT") + c.options));
    EXPECT_EQ(BodyTexts(document), c.texts);
    // Only the case named "header element" may end with two blocks; in each other case a second
    // block is a failure.
    EXPECT_EQ(std::string(c.name) == "header element", document.BlockCount() == 2);
    if (document.BlockCount() == 2) {
      EXPECT_EQ(document.BlockAt(1)->Kind(), wpIsHeader);
      EXPECT_EQ(document.BlockAt(1)->Range(), wpraOnFirstPage);
    }
  }
}

TEST(NativeFormat, HostileInputStaysWithinTheCaps) {
  std::string deep = "<!WPT_Format V=518/>";
  // None of the 5000 div tags is closed, so each one would nest inside the one before it if the
  // reader set no limit.
  for (int i = 0; i < 5000; ++i) deep += "<div>x";
  // Huge and negative style numbers must neither stop the load nor be used as they stand as a size
  // or an index.
  deep += "<cs nr=2000000000 wpsty=[[CharFontSize:1;]]/><c nr=2000000000/><c nr=-3/><pstyle nr=-1 name=\"s\"/>";
  // The begin and end tags carry different numbers, so neither finds its partner.
  deep += "<begin Tag=1 ch=2/><end Tag=99 ch=3/><txtobj data=\"wpvcl-binary\" type=\"TWPOImage\"><!--AAAA--></txtobj>";
  TWPRTFDataCollection document;
  ASSERT_TRUE(Load(document, deep, "WPT"));
  int depth = 0;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    int d = 0;
    // Depth is the number of parents above a paragraph, so one directly in the body has depth 0.
    for (TParagraph* q = p; q->ParentPar() != nullptr; q = q->ParentPar()) ++d;
    depth = std::max(depth, d);
  }
  EXPECT_LT(depth, TWPTReader::kMaxDepth);
  // The cap limits the nesting and not the content: all 5000 paragraphs are still there, only less
  // deeply nested.
  EXPECT_EQ(BodyTexts(document).size(), 5000u);
}

TEST(NativeFormat, TheProgramsOwnExtensionSavesAndOpensAsWpt) {
  const TWPWriterClass* writer = FindWriterClass("zant", std::string());
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->ClassName, "TWPTWriter");
  // What it writes opens by its first bytes whatever the file is called.
  TWPRTFDataCollection document;
  SetBody(document, {u"text"});
  TWPMemoryStream written(Save(document, "zant"));
  const TWPReaderClass* reader = FindReaderClass(written, "", "rtf");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->ClassName, "TWPTReader");
}

TEST(NativeFormat, ASelectionIsWrittenFromItsStartToItsEnd) {
  TWPRTFDataCollection document;
  SetBody(document, {u"before", u"abcdef", u"middle", u"ghijkl", u"after"});
  TParagraph* first = document.Body()->FirstPar()->NextPar();
  TParagraph* last = first->NextPar()->NextPar();
  TWPMemoryStream stream;
  TWPSaveParams params;
  params.FormatString = "WPT";
  params.FirstPar = first;
  params.LastPar = last;
  // FromPos applies to the first paragraph and ToPos to the last, and ToPos itself is not
  // included. So "abcdef" from 2 gives "cdef", "ghijkl" up to 3 gives "ghi", and the paragraph
  // between them is written whole.
  params.FromPos = 2;
  params.ToPos = 3;
  ASSERT_TRUE(SaveToStream(document, stream, params));
  TWPRTFDataCollection copy;
  ASSERT_TRUE(Load(copy, stream.Text(), "AUTO"));
  EXPECT_EQ(BodyTexts(copy), (std::vector<std::u16string>{u"cdef", u"middle", u"ghi"}));
}

TEST(NativeFormat, RawEmbeddedDataIsTakenByItsSize) {
  TWPOImage object;
  object.SetWidthTW(1234);
  const std::vector<uint8_t> record = TWPObjectRecord::Save(object, true);
  std::string wpt = "<!WPT_Format V=518/><div>a<txtobj wpsty=[[Type:12;]] ch=1 data=\"wpvcl-binary-embedded\" size=" +
                    std::to_string(record.size()) + ">";
  // The record goes in as raw bytes, which may include zeros or "<". The reader therefore has to
  // take exactly as many bytes as the size attribute says and must not search for the closing tag.
  wpt.append(record.begin(), record.end());
  wpt += "</txtobj>b</div>";
  TWPRTFDataCollection document;
  ASSERT_TRUE(Load(document, wpt, "WPT"));
  TParagraph* p = document.Body()->FirstPar();
  // The three characters are "a", the object and "b". Finding "b" at 2 shows that reading went on
  // at the right byte after the record.
  ASSERT_EQ(p->CharCount(), 3);
  ASSERT_NE(p->ObjectAt(1), nullptr);
  ASSERT_NE(p->ObjectAt(1)->Embedded(), nullptr);
  EXPECT_EQ(p->ObjectAt(1)->Embedded()->WidthTW(), 1234);
  EXPECT_EQ(p->CharItem(2), u'b');
}

TEST(NativeFormat, OtherBytesAreRefusedAndNothingIsLoaded) {
  TWPRTFDataCollection document;
  SetBody(document, {u"kept"});
  const std::string before = DumpDocument(document);
  // Naming "WPT" keeps the load from choosing the RTF reader by itself. The reader has to refuse
  // the bytes before it clears anything, since the document is compared with its earlier dump
  // afterwards.
  EXPECT_THROW(Load(document, "{\\rtf1 not native}", "WPT"), EWPEngineError);
  EXPECT_EQ(DumpDocument(document), before);
  EXPECT_EQ(document.BlockCount(), 1);
}

TEST(NativeFormat, TheMainWindowsStoredDocumentReadsBack) {
  const std::string stored =
      "<!WPT_Format V=518/>\r\n<StandardFont wpcss=\"CharFont:'Arial';CharFontSize:1100;\"/>\r\n<variables>\r\n"
      "<variable name=\"Databases\" data=ansi text=\"DATA,LOOP10,LOOP100\"/></variables>\r\n<numberstyles>\r\n"
      "<nstyle id=1 wpsty=[[NumberMode:24;NumberTEXTB:'l';CharFont:'Wingdings';NumberINDENT:360;]]/>\r\n"
      "<nstyle id=2 group=1 level=1 wpsty=[[NumberMode:1;NumberTEXTA:'.';NumberINDENT:360;]]/>\r\n"
      "</numberstyles>\r\n<stylesheet>\r\n</stylesheet>\r\n<div></div>\r\n";
  TWPRTFDataCollection document;
  ASSERT_TRUE(Load(document, stored, "AUTO"));
  // The empty div still counts as a paragraph, so the body holds one empty text and not none.
  EXPECT_EQ(BodyTexts(document), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(document.RTFVariables().GetVariable("Databases"), "DATA,LOOP10,LOOP100");
  TWPRTFNumberingStyle* second = document.Props()->NumberStyles().NumberStyleById(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Group(), 1);
  EXPECT_EQ(second->TextA(), ".");
  // The default attributes are only an index into the attribute cache. The font value in the
  // record found there is an index again, which FontName turns into the name.
  const CharAttrRecord& defaults =
      document.Props()->AttrCache().GetCharAttr(document.DefaultAttributes().GetIndex());
  EXPECT_EQ(document.Props()->FontName(defaults.Value(WPAT_CharFont)), "Arial");
  EXPECT_EQ(defaults.Value(WPAT_CharFontSize), 1100);
}

TEST(NativeFormat, OlderWritersDefaultFontAndCellChildrenAreRead) {
  const std::string head = "<!WPT_Format V=518/>\r\n";
  struct TFontCase {
    const char* Css;
    const char* Font;
    int Size;
  };
  // In the older form a size in points follows the "$" after the font name and is stored times
  // 100, so 13 becomes 1300 and 10.5 becomes 1050. When nothing follows the "$", the size comes
  // from CharFontSize.
  const TFontCase fonts[] = {
      {"CharFont:'Times New Roman$:13';", "Times New Roman", 1300},
      {"Courier New$:10.5", "Courier New", 1050},
      {"CharFont:'Arial$';CharFontSize:900;", "Arial", 900},
      {"CharFont:'Arial';CharFontSize:1100;", "Arial", 1100},
  };
  for (const TFontCase& c : fonts) {
    SCOPED_TRACE(c.Css);
    TWPRTFDataCollection document;
    ASSERT_TRUE(Load(document, head + "<StandardFont wpcss=\"" + c.Css + "\"/><div>x</div>", "WPT"));
    const CharAttrRecord& defaults =
        document.Props()->AttrCache().GetCharAttr(document.DefaultAttributes().GetIndex());
    EXPECT_EQ(document.Props()->FontName(defaults.Value(WPAT_CharFont)), c.Font);
    EXPECT_EQ(defaults.Value(WPAT_CharFontSize), c.Size);
  }
  // A cell's further paragraphs and its nested table came after the cell's closing tag.
  TWPRTFDataCollection document;
  ASSERT_TRUE(Load(document,
                   head + "<table><tr><td>a</td><div>a2</div><table><tr><td>n</td></tr></table><td>b</td></tr>"
                          "</table><div>after</div>",
                   "WPT"));
  const TParagraph* table = document.Body()->FirstPar();
  ASSERT_TRUE(table != nullptr && table->IsTable());
  const TParagraph* row = table->ChildPar();
  ASSERT_NE(row, nullptr);
  // The div and the nested table stand between two cells in the input, but they belong to the cell
  // before them. The row therefore has two children, "a" and "b", and not four.
  EXPECT_EQ(row->ChildCount(), 2);
  const TParagraph* cell = row->ChildPar();
  EXPECT_EQ(cell->Text(), u"a");
  ASSERT_EQ(cell->ChildCount(), 2);
  EXPECT_EQ(cell->ChildPar()->Text(), u"a2");
  EXPECT_TRUE(cell->ChildPar()->NextPar()->IsTable());
  EXPECT_EQ(cell->NextPar()->Text(), u"b");
  ASSERT_NE(table->NextPar(), nullptr);
  EXPECT_EQ(table->NextPar()->Text(), u"after");
  // Written again, the cell's paragraphs nest inside it and read back the same.
  const std::string saved = Save(document, "WPT");
  TWPRTFDataCollection again;
  ASSERT_TRUE(Load(again, saved, "WPT"));
  // Saving the reloaded copy has to give the same bytes, so the structure built from the older
  // layout is stable once it is written in the current one.
  EXPECT_EQ(Save(again, "WPT"), saved);
  EXPECT_EQ(BodyTexts(again), BodyTexts(document));
}

// A document holding every attribute code, every object kind, sections, variables, styles, headers, a
// nested table with merges and a picture.
void BuildFullDocument(TWPRTFDataCollection& document) {
  SetBody(document, {u"first paragraph", u"second"});
  TWPRTFProps& props = *document.Props();
  TWPRTFDataBlock* body = document.Body();
  TParagraph* first = body->FirstPar();
  // Each value is derived from its code, so a mix-up of two codes shows as a difference. Plain
  // numbers use code * 3 - 100, which is -49 for 17 and 2 for 34, so negative values are covered
  // as well. Font codes are left out here.
  for (int code = 17; code <= kAttrCodeCount; ++code) {
    const TWPAttrValueKind kind = AttrCodeKind(code);
    if (kind == wpakString) {
      first->SetStringAttr(code, "text " + std::to_string(code));
    } else if (kind == wpakColor) {
      first->SetColorAttr(code, 0x102030u + static_cast<uint32_t>(code));
    } else if (kind != wpakFont) {
      first->SetAttr(code, code * 3 - 100);
    }
  }
  first->SetAttr(215, 2);
  first->AddTab(720, tkDecimal, 1, 0);
  first->AddTab(1440, tkRight);
  first->SetStyleText("named");
  first->Include(psNewPage);
  first->Include(psHiddenParagraph);
  first->Include(psPlaceholder);
  first->SetSplitTag(5);
  first->SetDisplayAttrSlots(3);
  CharAttrRecord record;
  // The record holds indices and not names or colours, so fonts and colours have to be entered in
  // the document's tables first.
  record.Set(WPAT_CharFont, props.FindOrAddFont("Courier New"));
  for (int k = 2; k <= kCharAttrValueCount; ++k) {
    if (k == WPAT_CharColor || k == WPAT_CharBGColor) {
      record.Set(k, props.FindOrAddColor(0x0000FFu * static_cast<uint32_t>(k)));
    } else if (k == WPAT_UnderlineColor) {
      // This slot holds the colour's index plus one, unlike the two colour slots above, which hold
      // the index itself.
      record.Set(k, props.FindOrAddColor(0x00FF00u) + 1);
    } else if (k != WPAT_CharStyleSheet) {
      record.Set(k, k * 7);
    }
  }
  const uint32_t rich = props.AttrCache().FindOrAddCharAttr(record);
  // Characters 0 to 4 and 7 get the rich attribute while 5, 6 and the rest keep theirs, so the
  // writer has to switch styles several times within one paragraph.
  for (int i = 0; i < 5; ++i) first->SetCharAttrIndex(i, rich);
  first->SetCharAttrIndex(7, rich);
  TParagraph* second = first->NextPar();
  second->SetDefaultCharAttr(rich);
  // Puts in a character beyond one byte, a surrogate pair, a tab and a control character, each of
  // which the writer has to store in a form that reads back unchanged.
  second->InsertTextWithIndex(2, u"\u0159\U0001F600\t\x01", 0);
  // Objects of every kind: pairs, singles, a picture.
  for (int type = 0; type < kTextObjTypeCount; ++type) {
    const auto kind = static_cast<TWPTextObjType>(type);
    // The picture is added after the loop, because it needs embedded data.
    if (kind == wpobjImage) continue;
    const bool paired = kind == wpobjHyperlink || kind == wpobjBookmark || kind == wpobjMergeField ||
                        kind == wpobjSPANStyle || kind == wpobjTextProtection;
    const int at = second->CharCount();
    TWPTextObj* open = second->CreateObjectAt(at, kind, paired, false);
    // The brackets and quotes are the same signs that enclose values in the format, so the name
    // only survives if the writer escapes them.
    open->SetName("n" + std::to_string(type) + " [[x]] \"q\"");
    open->SetSource("src " + std::to_string(type));
    open->SetParams("p=1");
    open->SetIParam(type);
    if (paired) {
      open->SetPairId(TWPTextObj::NewPairId());
      second->InsertTextWithIndex(at + 1, u"in", rich);
      // The opening mark is at "at" and "in" takes the next two places, so the closing mark
      // belongs at at + 3. With 11 characters before it, the pair stands at 11 and 14.
      TWPTextObj* close = second->CreateObjectAt(at + 3, kind, true, true);
      close->SetName(open->Name());
      // Both halves need the same pair id, since that is what joins them; NewPairId gives each
      // pair its own.
      close->SetPairId(open->PairId());
    } else {
      open->SetWidth(100 + type);
      open->SetHeight(50);
      open->CreateExtra() = {"one", "two, three"};
    }
  }
  auto picture = std::make_shared<TWPOImage>();
  picture->SetWidthTW(1440);
  picture->SetHeightTW(720);
  picture->SetObjName("pic");
  TWPTextObj* image = second->InsertObjectAt(1, TWPTextObj::Create(wpobjImage), kObjCharSingle, rich);
  image->SetEmbedded(picture);
  image->SetWidth(1440);
  image->SetHeight(720);
  const char16_t hyphenated = u'h';
  // The flag is combined with the attribute index in one value. This is the only marked character
  // in the document, and the "<hy/>" check in FormatOptionsLeaveOutTheirParts depends on it.
  second->AppendChars(&hyphenated, 1, rich | kCharHyphenationPoint);
  // A table with a nested table, merges and header and footer rows.
  TParagraph* table = second->CreateTable();
  TParagraph* previous = nullptr;
  for (int r = 0; r < 3; ++r) {
    auto row = table->BeginRow(previous, true);
    for (int c = 0; c < 3; ++c) {
      TParagraph* cell = row->AddCell();
      cell->SetText(u"c", 0);
      cell->SetAttr(WPAT_COLWIDTH, 1000 + c);
    }
    // EndRow takes over the row and returns the finished paragraph, which the next BeginRow needs
    // as its predecessor. The first row has none and passes null.
    previous = TParagraph::EndRow(std::move(row));
  }
  table->ChildAt(0)->Include(psHeaderRow);
  table->ChildAt(2)->Include(psFooterRow);
  // Merges are only flags on the cells: the first cell of the middle row starts one and the second
  // continues it. All cells still exist and keep their text.
  table->ChildAt(1)->ChildAt(0)->Include(psColMergeStart);
  table->ChildAt(1)->ChildAt(1)->Include(psColMerged);
  table->ChildAt(2)->ChildAt(2)->Include(psRowMerged);
  TParagraph* host = table->ChildAt(1)->ChildAt(2);
  TParagraph* nested = host->CreateTable();
  auto row = nested->BeginRow(nullptr, true);
  row->AddCell()->SetText(u"deep", rich);
  TParagraph::EndRow(std::move(row));
  // A paragraph after the nested table checks that the rest of the cell's content stays inside the
  // cell.
  host->AppendChild(TParagraph::CreateParagraph(&props, body))->SetText(u"after nested", 0);
  // Sections, page setup, variables, styles, headers and footers.
  document.Header().SetLandscape(true);
  document.Header().SetLeftMargin(1000);
  TWPRTFSectionProps* section = document.NewSection();
  section->SetLeftMargin(2222);
  section->SetPageNumberingMode(2);
  TParagraph* third = body->AppendParagraph();
  third->SetText(u"in section", 0);
  third->Include(psNewSection);
  // The paragraph has to carry both the psNewSection state and the section's id. The footer below
  // refers to the same id.
  third->SetSectionID(section->SectionID());
  document.RTFVariables().SetVariable("Databases", "DATA,LOOP10");
  TWPRTFExtraDataItem* binary = document.RTFVariables().Add();
  binary->SetName("blob");
  binary->SetMode(wpxBinaryVariable);
  // The length is passed separately because the data begins with a zero byte, which would end a C
  // string.
  binary->Data().Write("\x00\x01\xFF", 3);
  TWPRTFStyleElement* base = props.ParStyles().AddStyle("Base style", kAllDocuments);
  base->TextStyle().SetAttr(WPAT_IndentLeft, 100);
  TWPRTFStyleElement* heading = props.ParStyles().AddStyle("Heading [1]", kAllDocuments);
  // The base style must exist already, since the heading refers to it by its id.
  props.ParStyles().SetBasedOn(*heading, base->ID());
  heading->SetNextStyleName("Base style");
  heading->TextStyle().SetFontName("Arial");
  first->SetStyleID(heading->ID());
  props.NumberStyles().CreateDefaultNumberStyles(false);
  TWPRTFDataBlock* header = document.AddBlock(wpIsHeader, wpraOnFirstPage, "");
  header->AppendParagraph()->SetText(u"head", rich);
  TWPRTFDataBlock* footer = document.AddBlock(wpIsFooter, wpraOnAllPages, "named");
  footer->SetReadonly(true);
  footer->SetUsedForSectionID(section->SectionID());
  footer->AppendParagraph()->SetText(u"foot", 0);
  document.DefaultAttributes().SetIndex(rich);
}

TEST(NativeFormat, ABuiltDocumentWithEveryKindOfContentRoundTrips) {
  TWPRTFDataCollection document;
  BuildFullDocument(document);
  ExpectLossless(document);
  SCOPED_TRACE("abbreviated");
  ExpectLossless(document, "WPT-abbreviated,");
}

TEST(NativeFormat, FormatOptionsLeaveOutTheirParts) {
  TWPRTFDataCollection document;
  BuildFullDocument(document);
  const std::string full = Save(document, "WPT");
  // The full output has to contain each part first; otherwise the checks below that a part is
  // missing would pass even if the document never had it.
  for (const char* part : {"<GlobalPageFormat", "<SectionPageFormat", "<variables>", "<numberstyles>", "<stylesheet>",
                           "<element", "<StandardFont", "<begin Tag=", "<end Tag=", "<hy/>", "data=\"wpvcl-binary\""}) {
    EXPECT_NE(full.find(part), std::string::npos) << part;
  }
  const std::string lean = Save(document, "WPT-nopageinfo,-novariables,-nonumstyles,-nostyles,-onlybody,-nodefaultfont,");
  for (const char* part : {"<GlobalPageFormat", "<SectionPageFormat", "<variables>", "<numberstyles>", "<stylesheet>",
                           "<element", "<StandardFont"}) {
    EXPECT_EQ(lean.find(part), std::string::npos) << part;
  }
  // The abbreviated form writes its style attribute as "wsty".
  EXPECT_NE(Save(document, "WPT-abbreviated,").find(" wsty=[["), std::string::npos);
}

void ExpectFolderRoundTrips(const std::filesystem::path& folder) {
  // Without the folder the test is skipped and does not fail. A folder that exists but holds no
  // ".rtf" file does fail, because the count must be above 0.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no documents at " << folder;
  EXPECT_GT(testing_io::ForEachRtfDocument(folder, [](TWPRTFDataCollection& original) { ExpectLossless(original); }), 0);
}

TEST(NativeFormat, EveryCorpusRtfFileRoundTrips) {
  ExpectFolderRoundTrips(std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf");
}

TEST(NativeFormat, EveryRtfTestDocumentRoundTrips) {
  ExpectFolderRoundTrips(std::filesystem::path(ZANT_FIXTURE_DIR) / "rtf");
}

}  // namespace
}  // namespace zant
