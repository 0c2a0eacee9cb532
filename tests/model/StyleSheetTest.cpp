// The paragraph style sheet: lookup orders, missing-lookup memory, deletion with locks, import, sheet text.
#include <gtest/gtest.h>

#include <string>

#include "WPDocument.h"
#include "WPNumberStyles.h"
#include "WPStyleSheet.h"

using namespace zant;

// A fresh set of tables numbers its styles from 101 in the order they are added. SetName
// recomputes both name parts: the text before the blank becomes the lookup name in lower case, the
// rest the class name in upper case. A name without a blank must leave an empty class, not the old
// one.
TEST(StyleSheet, NamesSplitIntoTagAndClass) {
  TWPRTFProps props;
  TWPRTFStyleElement* e = props.ParStyles().AddStyle("h1 Title", kAllDocuments);
  EXPECT_EQ(e->ID(), 101);
  EXPECT_EQ(e->Name(), "h1 Title");
  EXPECT_EQ(e->LookupName(), "h1");
  EXPECT_EQ(e->ClassName(), "TITLE");
  e->SetName("Normal");
  EXPECT_EQ(e->LookupName(), "normal");
  EXPECT_EQ(e->ClassName(), "");
  EXPECT_EQ(props.ParStyles().AddStyle("x", kAllDocuments)->ID(), 102);
}

TEST(StyleSheet, FindStyleSearchOrders) {
  TWPRTFProps props;
  TWPRTFStyleCollection& sheet = props.ParStyles();
  // "h1 Title" is added before "h1" on purpose. A search that stopped at the first element with
  // lookup name h1 would return it for an empty or unknown class too, and the second and third
  // cases would fail.
  TWPRTFStyleElement* h1Title = sheet.AddStyle("h1 Title", 1);
  TWPRTFStyleElement* h1 = sheet.AddStyle("h1", 1);
  TWPRTFStyleElement* pNote = sheet.AddStyle("p.note", 1);
  TWPRTFStyleElement* warnP = sheet.AddStyle("warn.p", 1);
  // The last argument is a bit mask of documents, and a lookup sees an element only if the masks
  // share a bit. This style carries 2, so mask 1 misses it and mask 3 (1 + 2) finds it.
  TWPRTFStyleElement* other = sheet.AddStyle("Heading Two", 2);
  struct Case {
    const char* name;
    const char* className;
    uint32_t usedBy;
    TWPRTFStyleElement* expected;
  };
  const Case cases[] = {
      {"h1", "title", 1, h1Title},      // bare name: the element with that class wins
      {"h1", "", 1, h1},                // no class: the element without class
      {"h1", "other", 1, h1},           // unknown class: the classless fallback
      {".H1", "", 1, h1},               // leading full stop dropped, case ignored
      {"note", "p", 1, pNote},          // class, full stop, name
      {"warn", "p", 1, warnP},          // name, full stop, class
      {"h1 title", "", 1, h1Title},     // a blank: compared with the full names
      {"Heading Two", "", 1, nullptr},  // used by another document only
      {"heading two", "", 3, other},
      {"missing", "", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.className);
    EXPECT_EQ(sheet.FindStyle(c.name, c.className, c.usedBy), c.expected);
  }
}

TEST(StyleSheet, MissingLookupMemoryIsForgottenWhenTheSheetChanges) {
  TWPRTFProps props;
  TWPRTFStyleCollection& sheet = props.ParStyles();
  // With the memory on, a failed lookup is recorded once: asking again for the same name and class
  // leaves the count at 1. The danger is a remembered miss that outlives a change which would now
  // make the lookup succeed.
  sheet.SetMissingLookupMemory(true);
  EXPECT_EQ(sheet.FindStyle("later", "x", 1), nullptr);
  EXPECT_EQ(sheet.MissingLookupCount(), 1);
  EXPECT_EQ(sheet.FindStyle("later", "x", 1), nullptr);
  EXPECT_EQ(sheet.MissingLookupCount(), 1);
  struct Change {
    const char* name;
    void (*apply)(TWPRTFStyleCollection&, TWPRTFStyleElement*&);
  };
  const Change changes[] = {
      {"adding", [](TWPRTFStyleCollection& s, TWPRTFStyleElement*& e) { e = s.AddStyle("later", 1); }},
      {"renaming", [](TWPRTFStyleCollection& s, TWPRTFStyleElement*& e) {
         // Adding a style already drops the remembered misses. The lookup is therefore repeated
         // before SetName, so that a miss is on record and the rename itself has to clear it.
         e = s.AddStyle("other", 1);
         s.FindStyle("later", "x", 1);
         e->SetName("later");
       }},
      {"usage", [](TWPRTFStyleCollection& s, TWPRTFStyleElement*& e) {
         // Mask 2 hides the new style from lookups with mask 1, so the next line records a miss
         // although the name exists. Widening the usage to 3 adds bit 1 and must make that miss
         // invalid.
         e = s.AddStyle("later", 2);
         s.FindStyle("later", "x", 1);
         e->SetUsedBy(3);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Clear removes the style called "later" from the previous round; otherwise the seeding lookup
    // would find it and record no miss. The lookup asks for class x while the styles have no
    // class, so the final hit comes through the classless fallback.
    sheet.Clear();
    sheet.FindStyle("later", "x", 1);
    TWPRTFStyleElement* element = nullptr;
    c.apply(sheet, element);
    EXPECT_EQ(sheet.FindStyle("later", "x", 1), element);
  }
}

TEST(StyleSheet, LookupsByIdNameAndTextStyle) {
  TWPRTFProps props;
  TWPRTFStyleCollection& sheet = props.ParStyles();
  // Surrounding blanks are trimmed before the name is stored, and the later call with "quote"
  // ignores case, so both calls give the same element.
  TWPRTFStyleElement* a = sheet.FindOrAddStyle("  Quote ", 1);
  EXPECT_EQ(a->Name(), "Quote");
  EXPECT_EQ(sheet.FindOrAddStyle("quote", 1), a);
  EXPECT_EQ(sheet.LastElement(), a);
  TWPRTFStyleElement* b = sheet.AddStyle("Code", 1);
  EXPECT_EQ(sheet.StyleById(b->ID()), &b->TextStyle());
  EXPECT_EQ(sheet.StyleById(a->ID()), &a->TextStyle());
  EXPECT_EQ(sheet.StyleName(b->ID()), "Code");
  EXPECT_EQ(sheet.StyleIdByName("CODE"), b->ID());
  EXPECT_EQ(sheet.StyleIdOf(&a->TextStyle()), a->ID());
  // The ID is copied first because the element must not be touched after DeleteStyle. The deletion
  // also moves "Code" from place 1 to place 0, yet it must still be found by its ID: IDs are not
  // positions.
  const int deleted = a->ID();
  sheet.DeleteStyle(deleted);
  EXPECT_EQ(sheet.StyleById(deleted), nullptr);
  EXPECT_EQ(sheet.StyleById(b->ID()), &b->TextStyle());
}

TEST(StyleSheet, DeleteStylesKeepsLockedAndResetsDefault) {
  TWPRTFProps props;
  TWPRTFStyleCollection& sheet = props.ParStyles();
  TWPRTFStyleElement* kept = sheet.AddStyle("Kept", 1);
  kept->SetLocked(wpClearDoesNotDelete);
  TWPRTFStyleElement* def = sheet.AddStyle("Default", 1);
  def->SetIsDefault(true);
  sheet.AddStyle("OtherDoc", 2);
  EXPECT_EQ(sheet.DefaultStyleID(), def->ID());
  // Of the two styles with mask 1 only "Default" goes: "Kept" is locked and "OtherDoc" belongs to
  // mask 2, which leaves two. Losing the default style sets the default ID to -1, whereas a lookup
  // by name reports a missing style as 0.
  sheet.DeleteStyles(1);
  EXPECT_EQ(sheet.Count(), 2);
  EXPECT_EQ(sheet.DefaultStyleID(), -1);
  EXPECT_NE(sheet.StyleIdByName("OtherDoc"), 0);
  sheet.DeleteStyles(kAllDocuments);
  ASSERT_EQ(sheet.Count(), 1);
  EXPECT_EQ(sheet.Items(0), kept);
}

TEST(StyleSheet, ImportBringsTheBasedOnChainAndReusesNames) {
  TWPRTFProps source, target;
  source.FindOrAddFont("Dummy");  // the font indices of the two sets differ
  TWPRTFStyleElement* root = source.ParStyles().AddStyle("Root", 1);
  root->TextStyle().SetFontName("Courier New");
  TWPRTFStyleElement* child = source.ParStyles().AddStyle("Child", 1);
  source.ParStyles().SetBasedOn(*child, root->ID());
  child->TextStyle().SetAttr(WPAT_IndentLeft, 100);
  child->TextStyle().AddTab(720);
  child->SetLocked(wpLoadDoesNotOverride);
  child->SetIsDefault(true);

  // The target already holds the base style under another spelling. The import must match it
  // without regard to case and point the copy at the target's own element, so the count ends at 2
  // and not 3.
  TWPRTFStyleElement* existing = target.ParStyles().AddStyle("root", 1);
  const int id = target.ParStyles().ImportStyle(*child);
  TWPRTFStyleElement* imported = target.ParStyles().StyleElementById(id);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->Name(), "Child");
  EXPECT_EQ(imported->BasedOn(), existing->ID());
  EXPECT_EQ(imported->TextStyle().GetAttr(WPAT_IndentLeft, 0), 100);
  EXPECT_EQ(imported->TextStyle().TabCount(), 1);
  EXPECT_EQ(imported->Locked(), wpLoadDoesNotOverride);
  EXPECT_EQ(target.ParStyles().DefaultStyleID(), id);
  EXPECT_EQ(target.ParStyles().ImportStyle(*child), id);  // by name the second time
  EXPECT_EQ(target.ParStyles().Count(), 2);

  // Here the base style has to be created. "Dummy" was added to the source before "Courier New",
  // so the source's font index would not fit these tables; comparing by font name shows that the
  // index was translated.
  TWPRTFProps fresh;
  const int rootId = fresh.ParStyles().ImportStyle(*root);
  EXPECT_EQ(fresh.ParStyles().StyleById(rootId)->FontName(), "Courier New");

  // A cycle forced into the other sheet imports each style once, without a cycle here.
  root->TextStyle().SetStyleID(child->ID());
  TWPRTFProps cyclic;
  const int childId = cyclic.ParStyles().ImportStyle(*child);
  // The two styles now name each other as base. The import must recognise a style it has already
  // taken, or it would follow the chain for ever. The attribute asked for below is set in neither
  // style, so that search too returns only if the imported chain has an end.
  EXPECT_EQ(cyclic.ParStyles().Count(), 2);
  int value = 0;
  EXPECT_FALSE(cyclic.ParStyles().StyleById(childId)->GetAttrFromStyle(WPAT_SpaceAfter, value));
}

TEST(StyleSheet, SheetTextRoundTrip) {
  TWPRTFProps props;
  TWPRTFStyleCollection& sheet = props.ParStyles();
  TWPRTFStyleElement* heading = sheet.AddStyle("h1 Title", 1);  // uses a base defined after it
  TWPRTFStyleElement* normal = sheet.AddStyle("Normal", 1);
  normal->TextStyle().SetAttr(WPAT_SpaceAfter, 120);
  normal->SetIsDefault(true);
  normal->SetLocked(wpClearDoesNotDelete | wpLoadDoesNotOverride);
  heading->TextStyle().SetAttr(WPAT_CharFontSize, 2000);
  heading->TextStyle().AddTab(720, tkRight, 1, 0);
  sheet.SetBasedOn(*heading, normal->ID());
  heading->SetNextStyleName("Normal");
  // A base of 0 means no base, which is why the text for "Normal" has no Style entry.
  sheet.SetBasedOn(*normal, 0);
  // The based-on style comes after its user in the sheet.
  std::string text = sheet.GetWPCSS();
  // Each style is one line of name, equals sign and entries; CR LF stands between lines but not
  // after the last. Base and next style are written by name, since IDs may differ in the sheet
  // that reads the text.
  EXPECT_EQ(text,
            "h1 Title=Style:'Normal';Next:'Normal';CharFontSize:2000;TabFill:1;TabR:720;\r\n"
            "Normal=Default:1;NoClear:1;NoOverride:1;SpaceAfter:120;");

  TWPRTFProps other;
  // The first line names a base that only the second line defines, so links can be resolved only
  // after all the lines are read. The added line without an equals sign is skipped and creates no
  // style.
  other.ParStyles().SetWPCSS(text + "\r\nno equals sign here\r\n", false, 1);
  ASSERT_EQ(other.ParStyles().Count(), 2);
  TWPRTFStyleElement* readHeading = other.ParStyles().Items(0);
  TWPRTFStyleElement* readNormal = other.ParStyles().Items(1);
  EXPECT_EQ(readHeading->Name(), "h1 Title");
  EXPECT_EQ(readHeading->BasedOn(), readNormal->ID());
  EXPECT_EQ(readHeading->NextStyleName(), "Normal");
  EXPECT_TRUE(readNormal->IsDefault());
  EXPECT_EQ(readNormal->Locked(), wpClearDoesNotDelete | wpLoadDoesNotOverride);
  EXPECT_EQ(other.ParStyles().GetWPCSS(), text);
}

TEST(StyleSheet, SetWPCSSRenumbersParagraphsByNameAndMerges) {
  TWPRTFDataCollection doc;
  TWPRTFStyleCollection& sheet = doc.Props()->ParStyles();
  TWPRTFStyleElement* keep = sheet.AddStyle("Keep", kAllDocuments);
  TWPRTFStyleElement* gone = sheet.AddStyle("Gone", kAllDocuments);
  TParagraph* first = doc.Body()->FirstPar();
  TParagraph* second = doc.Body()->AppendParagraph();
  first->SetStyleID(keep->ID());
  second->SetStyleID(gone->ID());
  struct Listener : IWPDocumentListener {
    int reformats = 0;
    void DocumentNotification(TWPRTFDataCollection&, int code, const TWPNotifyArgs&) override {
      reformats += code == wpnReformat;
    }
  } listener;
  doc.AddListener(&listener);

  // Without merging, the text replaces the sheet, and "Keep" becomes the second style instead of
  // the first. Paragraphs follow their style by name, not by the old ID; the one that used "Gone"
  // falls back to 0. The whole change sends a single reformat notice.
  sheet.SetWPCSS("New=IndentLeft:1;\r\nKeep=IndentLeft:2;", false, doc.DocumentBit());
  ASSERT_EQ(sheet.Count(), 2);
  EXPECT_EQ(first->StyleID(), sheet.StyleIdByName("Keep"));
  EXPECT_NE(first->StyleID(), 0);
  EXPECT_EQ(second->StyleID(), 0);
  EXPECT_EQ(first->GetAttrFromStyleDef(WPAT_IndentLeft, 0), 2);
  EXPECT_EQ(listener.reformats, 1);

  const int keepId = first->StyleID();
  // With merging, a style of the same name keeps its ID, so paragraphs need no renumbering. Its
  // attributes are replaced, not added to: IndentLeft disappears. The document mask is extended by
  // the new bit instead of being overwritten.
  sheet.SetWPCSS("Keep=SpaceAfter:5;\r\nAdded=SpaceAfter:6;", true, 1u << 7);
  EXPECT_EQ(sheet.Count(), 3);
  EXPECT_EQ(sheet.StyleIdByName("Keep"), keepId);
  TWPRTFStyleElement* merged = sheet.StyleElementById(keepId);
  EXPECT_FALSE(merged->TextStyle().HasAttr(WPAT_IndentLeft));
  EXPECT_EQ(merged->TextStyle().GetAttr(WPAT_SpaceAfter, 0), 5);
  EXPECT_EQ(merged->UsedBy(), doc.DocumentBit() | (1u << 7));
  // Locals are destroyed in reverse order, so the listener goes before the document and has to be
  // removed first.
  doc.RemoveListener(&listener);
}

TEST(StyleSheet, SetWPCSSOnlyOnParagraphStyles) {
  TWPRTFProps props;
  try {
    props.NumberStyles().SetWPCSS("x=IndentLeft:1;", false, 1);
    ADD_FAILURE();
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "SetWPCSS may only be used with \"ParStyles\"");
  }
  // A collection built on the same tables is refused as well: only the one that the tables return
  // as ParStyles may read sheet text.
  TWPRTFStyleCollection loose(&props);
  EXPECT_THROW(loose.SetWPCSS("x=IndentLeft:1;", false, 1), EWPEngineError);
}

TEST(StyleSheet, ClearingADocumentKeepsLockedStylesIntact) {
  TWPRTFDataCollection doc;
  TWPRTFStyleCollection& sheet = doc.Props()->ParStyles();
  // The filler font and string take places ahead of those the locked style uses. When the tables
  // are rebuilt without them the numbering shifts, and a kept style still holding its old numbers
  // would name the wrong entries.
  doc.Props()->FindOrAddFont("Filler One");
  doc.Props()->AddString("filler");
  TWPRTFStyleElement* locked = sheet.AddStyle("Locked", kAllDocuments);
  locked->SetLocked(wpClearDoesNotDelete);
  locked->TextStyle().SetFontName("Courier New");
  locked->TextStyle().SetStringAttr(WPAT_NumberTEXTB, "before");
  locked->TextStyle().SetColorAttr(WPAT_CharColor, 0x123456);
  sheet.AddStyle("Loose", kAllDocuments);
  doc.RTFVariables().SetVariable("Title", "t");

  doc.ClearDocument(true, true, false);
  ASSERT_EQ(sheet.Count(), 1);
  // The tables were rebuilt; the kept style still means the same font, string and colour.
  EXPECT_EQ(sheet.Items(0)->TextStyle().FontName(), "Courier New");
  EXPECT_EQ(sheet.Items(0)->TextStyle().GetStringAttr(WPAT_NumberTEXTB), "before");
  EXPECT_EQ(sheet.Items(0)->TextStyle().GetColorAttr(WPAT_CharColor), 0x123456u);
  EXPECT_EQ(doc.RTFVariables().Count(), 0);
  EXPECT_EQ(doc.Props()->NumberStyles().Count(), 25);
}

TEST(StyleSheet, AssigningTablesCopiesBothSheets) {
  TWPRTFProps source, target;
  TWPRTFStyleElement* base = source.ParStyles().AddStyle("Base", 1);
  TWPRTFStyleElement* quote = source.ParStyles().AddStyle("Quote", 1);
  source.ParStyles().SetBasedOn(*quote, base->ID());
  quote->TextStyle().SetFontName("Courier New");
  quote->SetIsDefault(true);
  source.NumberStyles().NumberStyleById(3)->SetTextA(":");
  target.Assign(source);
  ASSERT_EQ(target.ParStyles().Count(), 2);
  // The copy is found under the source's ID, so based-on links and the default ID stay valid
  // without translation. It is a separate element whose text style refers to the target's tables.
  TWPRTFStyleElement* copied = target.ParStyles().StyleElementById(quote->ID());
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, quote);
  EXPECT_EQ(copied->Name(), "Quote");
  EXPECT_EQ(copied->BasedOn(), base->ID());
  EXPECT_EQ(copied->TextStyle().FontName(), "Courier New");
  EXPECT_EQ(copied->TextStyle().Props(), &target);
  EXPECT_EQ(target.ParStyles().DefaultStyleID(), quote->ID());
  EXPECT_EQ(target.NumberStyles().NumberStyleById(3)->TextA(), ":");
  // The counter for new IDs is copied too: both sheets give the next style the same number, and
  // the target cannot hand out one already in use.
  EXPECT_EQ(target.ParStyles().AddStyle("Next", 1)->ID(), source.ParStyles().AddStyle("Next", 1)->ID());
}
