// Text objects: placement, pairs, text form, clone, overlay stack, registry and object environment.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WPCursor.h"
#include "WPDocument.h"
#include "WPItemText.h"
#include "WPStyleSheet.h"
#include "WPTextObj.h"

using namespace zant;

namespace {

class TextObjects : public ::testing::Test {
 protected:
  TWPRTFDataCollection doc;
  // Members are initialised in the order of their declaration: the document has to come first,
  // since the environment takes its address and the next member its first paragraph.
  TWPObjectEnv env{&doc};
  TParagraph* par = doc.Body()->FirstPar();

  TParagraph* AddPar(const std::u16string& text) {
    TParagraph* p = doc.Body()->AppendParagraph();
    p->SetText(text, 0);
    return p;
  }
};

struct DeselectListener : IWPDocumentListener {
  TWPTextObj* deselected = nullptr;
  int count = 0;
  void DocumentNotification(TWPRTFDataCollection&, int code, const TWPNotifyArgs& args) override {
    if (code == wpnObjectDeselected) {
      deselected = args.Object;
      ++count;
    }
  }
};

}  // namespace

TEST_F(TextObjects, PairAroundWordEnclosesItAndPartnersEachOther) {
  par->SetText(u"a word b", 0);
  TWPTextObj* open = env.InsertObject("TWPTextObj", 0, 0, par, 2, 1);
  // Position 7 already counts the placeholder just inserted at 2: the word now fills 3 to 6, and 7
  // is right behind it. The last argument makes the object an opening (1) or closing (2) half.
  TWPTextObj* close = env.InsertObject("TWPTextObj", 0, 0, par, 7, 2);
  ASSERT_NE(open, nullptr);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(par->Text(), std::u16string_view(u"a \x02word\x03 b"));
  // Both halves share the bit of value 1 and differ in the second: 1 + 8 for the opening object, 1
  // + 16 for the closing one.
  EXPECT_EQ(open->ObjFlags(), 9u);
  EXPECT_EQ(close->ObjFlags(), 17u);
  EXPECT_EQ(open->EnclosedText(), u"word");
  EXPECT_EQ(close->EnclosedText(), u"word");
  EXPECT_EQ(open->Partner(), close);
  EXPECT_EQ(close->Partner(), open);
  EXPECT_EQ(open->Position(), 2);
  EXPECT_EQ(close->Position(), 7);
}

TEST_F(TextObjects, NestedPairsWithoutIdsMatchByDepthAcrossParagraphs) {
  par->SetText(u"x", 0);
  TWPTextObj* outerOpen = par->AppendNewObject(wpobjSPANStyle, true, false);
  TWPTextObj* innerOpen = par->AppendNewObject(wpobjSPANStyle, true, false);
  TWPTextObj* otherType = par->AppendNewObject(wpobjHyperlink, true, true);
  TParagraph* second = AddPar(u"yz");
  // The closing object goes between "y" and "z", so the inner pair ends before the outer one.
  // Without pair numbers the search counts openings and closings of the same type; the hyperlink
  // object in between is not counted and stays without a partner.
  TWPTextObj* innerClose = second->CreateObjectAt(1, wpobjSPANStyle, true, true);
  TWPTextObj* outerClose = second->AppendNewObject(wpobjSPANStyle, true, true);
  EXPECT_EQ(outerOpen->Partner(), outerClose);
  EXPECT_EQ(innerOpen->Partner(), innerClose);
  EXPECT_EQ(outerClose->Partner(), outerOpen);
  EXPECT_EQ(innerClose->Partner(), innerOpen);
  EXPECT_EQ(otherType->Partner(), nullptr);
  // The enclosed text has a carriage return for the paragraph break and leaves out placeholders:
  // the outer text runs over the inner closing object without showing it.
  EXPECT_EQ(innerOpen->EnclosedText(), u"\ry");
  EXPECT_EQ(outerOpen->EnclosedText(), u"\ryz");
}

TEST_F(TextObjects, PairIdDecidesThePartner) {
  par->SetText(u"ab", 0);
  TWPTextObj* open1 = par->CreateObjectAt(0, wpobjBookmark, true, false);
  // Position 1 is directly behind the first object, so the order is open1, open2, "ab", close1,
  // close2. The numbers assigned below tie open1 to close2 and open2 to close1.
  TWPTextObj* open2 = par->CreateObjectAt(1, wpobjBookmark, true, false);
  TWPTextObj* close1 = par->AppendNewObject(wpobjBookmark, true, true);
  TWPTextObj* close2 = par->AppendNewObject(wpobjBookmark, true, true);
  open1->SetPairId(TWPTextObj::NewPairId());
  open2->SetPairId(TWPTextObj::NewPairId());
  close1->SetPairId(open2->PairId());
  close2->SetPairId(open1->PairId());
  EXPECT_NE(open1->PairId(), open2->PairId());
  EXPECT_EQ(open1->Partner(), close2);
  EXPECT_EQ(open2->Partner(), close1);
  EXPECT_EQ(open1->EnclosedText(), u"ab");
}

// New text replaces the objects with the characters: none is left behind without its character.
TEST_F(TextObjects, SetTextFreesTheObjectsOfTheOldText) {
  par->SetText(u"ab", 0);
  par->CreateObjectAt(1, wpobjBookmark, true, false)->SetName("mark");
  TWPTextObj* image = par->AppendNewObject(wpobjImage, false, false);
  bool destroyed = false;
  // The callback is how the test learns that the object was freed; the pointer itself must not be
  // used after SetText.
  image->SetOnDestroy([&](TWPTextObj&) { destroyed = true; });
  par->SetText(u"xyz", 0);
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(par->ObjectList().empty());
  for (int i = 0; i < par->CharCount(); ++i) EXPECT_EQ(par->ObjectAt(i), nullptr);
  EXPECT_EQ(env.FindObject(wpobjBookmark, par, 0), nullptr);
  // Objects placed afterwards take the first slots again.
  TWPTextObj* again = par->CreateObjectAt(0, wpobjBookmark, false, false);
  // List indexes count from 1, because a reference of 0 on a character means that it has no
  // object.
  EXPECT_EQ(again->ListIndex(), 1);
  EXPECT_EQ(again->Position(), 0);
}

// Remembered partners follow every change of the objects: insertion, deletion, flags, moved paragraphs.
TEST_F(TextObjects, PartnersFollowEditsOfTheObjects) {
  par->SetText(u"abc", 0);
  TWPTextObj* open = par->CreateObjectAt(0, wpobjSPANStyle, true, false);
  TWPTextObj* close = par->AppendNewObject(wpobjSPANStyle, true, true);
  ASSERT_EQ(open->Partner(), close);
  // A nested pair put in between takes the depth count into account.
  TWPTextObj* innerOpen = par->CreateObjectAt(2, wpobjSPANStyle, true, false);
  // The paragraph now holds two openings and one closing: open, a, innerOpen, b, c, close. The
  // nearer opening takes the closing object and the outer one has none, so the partner remembered
  // earlier must be forgotten.
  EXPECT_EQ(open->Partner(), nullptr);
  EXPECT_EQ(innerOpen->Partner(), close);
  // At position 3 the new object directly follows the inner opening one. The count is balanced
  // again, and the outer pair gets its partner back.
  TWPTextObj* innerClose = par->CreateObjectAt(3, wpobjSPANStyle, true, true);
  EXPECT_EQ(open->Partner(), close);
  EXPECT_EQ(innerOpen->Partner(), innerClose);
  // Typing moves the positions given with the partner.
  par->InsertTextAt(0, u"xy", 0);
  TParagraph* partnerParagraph = nullptr;
  int partnerPosition = -1;
  EXPECT_EQ(open->Partner(&partnerParagraph, &partnerPosition), close);
  EXPECT_EQ(partnerParagraph, par);
  EXPECT_EQ(partnerPosition, par->CharCount() - 1);
  // Deleting the inner closing object leaves the inner opening one without a partner.
  par->DeleteChars(innerClose->Position(), 1);
  EXPECT_EQ(innerOpen->Partner(), close);
  EXPECT_EQ(open->Partner(), nullptr);
  // A changed flag makes the object no longer a pair.
  innerOpen->SetObjFlags(0);
  EXPECT_EQ(open->Partner(), close);
  // Split and joined paragraphs keep the pair, with the partner's new paragraph and place.
  TParagraph* second = par->SplitParagraph(3, false);
  // Before the split the paragraph is x, y, open, a, innerOpen, b, c, close. The cut at 3 leaves
  // the opening object at the end of the first paragraph and takes the closing one along to the
  // second.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(open->Partner(&partnerParagraph, &partnerPosition), close);
  EXPECT_EQ(partnerParagraph, second);
  EXPECT_EQ(partnerPosition, second->CharCount() - 1);
  // Moving the paragraph with the closing object before the other one parts them.
  second->Unlink();
  // The closing object now comes before the opening one. An opening object looks only forward and
  // a closing one only back, so neither finds the other.
  par->InsertBefore(second);
  EXPECT_EQ(open->Partner(), nullptr);
  EXPECT_EQ(close->Partner(), nullptr);
}

// Many pairs in one paragraph: every partner is found without walking the paragraph for each.
TEST_F(TextObjects, ManyPairsInOneParagraphFindTheirPartners) {
  // Two objects for each pair make 60,000, close below the limit. A fresh walk for each lookup
  // would pass over much of the paragraph 60,000 times in each round, so the partners have to be
  // found in another way.
  constexpr int kPairs = 30000;  // the paragraph holds up to 65,535 objects
  par->SetText(u"", 0);
  std::vector<TWPTextObj*> objects;
  objects.reserve(2 * kPairs);
  for (int i = 0; i < kPairs; ++i) {
    objects.push_back(par->AppendNewObject(wpobjBookmark, true, false));
    par->AppendChar(u'w', 0);
    objects.push_back(par->AppendNewObject(wpobjBookmark, true, true));
    const int id = TWPTextObj::NewPairId();
    objects[objects.size() - 2]->SetPairId(id);
    objects.back()->SetPairId(id);
  }
  // Nothing is edited between the rounds, so the second one must get the same answers from what
  // was remembered in the first.
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < objects.size(); i += 2) {
      ASSERT_EQ(objects[i]->Partner(), objects[i + 1]);
      ASSERT_EQ(objects[i + 1]->Partner(), objects[i]);
    }
  }
  EXPECT_EQ(objects.back()->Position(), par->CharCount() - 1);
}

TEST_F(TextObjects, AttachTwiceKeepsIndexAndDetachMarksPlaceholder) {
  par->SetText(u"ab", 5);
  TWPTextObj* object = par->CreateObjectAt(1, wpobjMergeField, false, false);
  ASSERT_EQ(par->ObjectList().size(), 1u);
  // The object is already attached, so attaching again gives its existing index and adds no second
  // slot to the list.
  EXPECT_EQ(object->Attach(par), 1);
  EXPECT_EQ(object->Attach(par), 1);
  EXPECT_EQ(par->ObjectList().size(), 1u);
  EXPECT_EQ(par->ObjectRef(1), 1);
  EXPECT_EQ(par->ObjectAt(1), object);
  // EXPECT_THROW checks only the type of the error. The inner handler compares the message and
  // then throws on, so that both are checked.
  EXPECT_THROW(
      {
        try {
          object->Attach(nullptr);
        } catch (const EWPEngineError& e) {
          EXPECT_STREQ(e.what(), "par=nil in TWPTextObj.Attach()");
          throw;
        }
      },
      EWPEngineError);

  DeselectListener listener;
  doc.AddListener(&listener);
  // The active mark is set so that Detach has a selection to end: it must clear the mark and
  // notify the listeners once.
  object->SetFlag(wpobjfActive, true);
  // Ownership passes from the paragraph to the caller, but the character stays, so no text
  // position moves. It keeps attribute 5 with the detached mark added and refers to no object. The
  // list slot is emptied, not removed, so the indexes of other objects would stay valid.
  std::unique_ptr<TWPTextObj> owned = object->Detach();
  ASSERT_EQ(owned.get(), object);
  EXPECT_EQ(listener.count, 1);
  EXPECT_EQ(listener.deselected, object);
  EXPECT_FALSE(object->HasFlag(wpobjfActive));
  EXPECT_EQ(par->CharCount(), 3);
  EXPECT_EQ(par->CharItem(1), kObjCharSingle);
  EXPECT_EQ(par->CharAttr(1), 5u | kCharObjectDetached);
  EXPECT_EQ(par->ObjectRef(1), 0);
  EXPECT_EQ(par->ObjectList()[0], nullptr);
  EXPECT_EQ(object->Position(), -1);
  // The document is a member of the fixture and outlives this local listener, so the listener must
  // be removed before it goes out of scope.
  doc.RemoveListener(&listener);

  // The empty slot is reused.
  TWPTextObj* other = par->CreateObjectAt(0, wpobjBookmark, false, false);
  EXPECT_EQ(par->ObjectList().size(), 1u);
  EXPECT_EQ(par->ObjectRef(0), 1);
  EXPECT_EQ(par->ObjectAt(0), other);
}

TEST_F(TextObjects, PairsStayPairedThroughCloneDetachAndReattach) {
  par->SetText(u"link", 0);
  TWPTextObj* open = par->CreateObjectAt(0, wpobjHyperlink, true, false);
  TWPTextObj* close = par->AppendNewObject(wpobjHyperlink, true, true);
  open->SetPairId(TWPTextObj::NewPairId());
  close->SetPairId(open->PairId());
  open->SetSource("https://example.org");

  TParagraph* copy = AddPar(u"copy");
  // The two halves are cloned one at a time into a new paragraph. They must find each other there
  // and not the originals, which stay a pair of their own up to the last check.
  copy->InsertObjectAt(0, open->Clone(copy), kObjCharOpening, 0);
  TWPTextObj* closeClone = copy->AppendObject(close->Clone(copy), kObjCharClosing, 0);
  TWPTextObj* openClone = copy->ObjectAt(0);
  EXPECT_EQ(openClone->Source(), "https://example.org");
  EXPECT_EQ(openClone->Partner(), closeClone);
  EXPECT_EQ(closeClone->Partner(), openClone);
  EXPECT_EQ(openClone->EnclosedText(), u"copy");

  // Moving the closing object to another paragraph keeps the pair.
  TParagraph* third = AddPar(u"z");
  // Only the ownership moves, not the object, so the plain pointer stays valid while the object is
  // out of the text and after it is put into the next paragraph.
  std::unique_ptr<TWPTextObj> moved = closeClone->Detach();
  third->InsertObjectAt(1, std::move(moved), kObjCharClosing, 0);
  EXPECT_EQ(openClone->Partner(), closeClone);
  EXPECT_EQ(closeClone->Partner(), openClone);
  EXPECT_EQ(closeClone->Paragraph(), third);
  EXPECT_EQ(open->Partner(), close);
}

TEST_F(TextObjects, CloneSharesEmbeddedObjectInDocumentAndCopiesItForAnother) {
  par->SetText(u"", 0);
  auto embedded = std::make_shared<TWPObject>();
  embedded->SetWidthTW(100);
  TWPTextObj* image = env.InsertEmbedded(embedded, par, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ObjType(), wpobjImage);
  std::weak_ptr<TWPObject> watch = embedded;
  // The test gives up its own reference, so from here on only the text objects keep the embedded
  // object alive and the weak pointer can show when the last one lets go.
  embedded.reset();

  TParagraph* second = AddPar(u"");
  TWPTextObj* sameDoc = second->AppendObject(image->Clone(second), kObjCharSingle, 0);
  EXPECT_EQ(sameDoc->Embedded(), image->Embedded());

  TWPRTFDataCollection other;
  TParagraph* foreign = other.Body()->FirstPar();
  // An embedded object belongs to one document, so a clone for another document gets its own copy
  // with the same width. It therefore does not keep the original alive when the first document is
  // cleared.
  TWPTextObj* otherDoc = foreign->AppendObject(image->Clone(foreign), kObjCharSingle, 0);
  ASSERT_NE(otherDoc->Embedded(), nullptr);
  EXPECT_NE(otherDoc->Embedded(), image->Embedded());
  EXPECT_EQ(otherDoc->Embedded()->WidthTW(), 100);
  EXPECT_EQ(otherDoc->Embedded()->Document(), &other);

  // Freeing both holders frees the shared object once, with the last of them.
  doc.ClearBlock(doc.Body(), false);
  EXPECT_TRUE(watch.expired());
}

TEST_F(TextObjects, DestroyingParagraphRunsObjectDestroyCallbacks) {
  int destroyed = 0;
  TParagraph* p = AddPar(u"abc");
  p->AppendNewObject(wpobjCode, false, false)->SetOnDestroy([&](TWPTextObj&) { ++destroyed; });
  p->AppendNewObject(wpobjCode, false, false)->SetOnDestroy([&](TWPTextObj&) { ++destroyed; });
  // Destroying the paragraph also frees the objects in its list, and each must run its callback
  // exactly once.
  TParagraph::Destroy(p);
  EXPECT_EQ(destroyed, 2);
}

TEST_F(TextObjects, StyleNeedsAnAttachedObject) {
  // A style needs the tables of a document, which an object reaches through its paragraph. This
  // one has no paragraph, so CreateStyle has to raise the error instead of making a style without
  // tables.
  TWPTextObj detached(wpobjSPANStyle);
  try {
    detached.CreateStyle();
    FAIL() << "no error raised";
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "Textobject must be attached to paragraph!");
  }
  TWPTextObj* attached = par->AppendNewObject(wpobjSPANStyle, true, false);
  EXPECT_NO_THROW(attached->CreateStyle().SetAttr(WPAT_CharFontSize, 1400));
}

TEST(TextObjList, IndexOutsideRaisesTheMessage) {
  TWPTextObjList list;
  TWPTextObj object;
  // The object is a local variable, so the list can only refer to it; a list that freed its
  // entries would release memory it does not own.
  list.Add(&object);
  EXPECT_EQ(list[0], &object);
  try {
    (void)list[3];
    FAIL() << "no error raised";
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "Index value 3 for this TWPTextObjList is incorrect");
  }
  EXPECT_THROW((void)list.At(-1), EWPEngineError);
}

TEST(TextObjFields, SettersFollowTheirRules) {
  TWPTextObj protection;
  protection.SetObjType(wpobjTextProtection);
  EXPECT_TRUE(protection.HasFlag(wpobjfProtect));
  TWPTextObj editField;
  // The flag is set before the type, because choosing the text protection type turns on protection
  // at that moment, and an edit field must be exempt from it.
  editField.SetObjFlags(wpobjfEditField);
  editField.SetObjType(wpobjTextProtection);
  EXPECT_FALSE(editField.HasFlag(wpobjfProtect));

  TWPTextObj object;
  object.SetWrap(4);
  // A wrap of 5 is not accepted, and the earlier value stays instead of being reset.
  object.SetWrap(5);
  EXPECT_EQ(object.Wrap(), 4);
  object.SetEmbedded(std::make_shared<TWPObject>());
  EXPECT_EQ(object.ObjType(), wpobjImage);

  TWPTextObj paired;
  paired.SetObjFlags(wpobjfPaired | wpobjfOpening);
  // A half of a pair marks a place in the text and cannot be positioned freely, so the call has no
  // effect and the mode stays 0.
  paired.SetPositionMode(2);
  EXPECT_EQ(paired.PositionMode(), 0);
  object.SetPositionMode(1);
  EXPECT_EQ(object.PositionMode(), 1);
  // The mode is kept inside the flags. The new mode must clear the bits of mode 1 first, so that
  // under the mask only the bit for the page remains.
  object.SetPositionMode(2);
  EXPECT_EQ(object.ObjFlags() & wpobjfPositionMask, wpobjfRelativeToPage);
}

TEST(TextObjFields, SizeChangeMarksParagraphForReformat) {
  TWPRTFDataCollection doc;
  TParagraph* par = doc.Body()->FirstPar();
  TWPTextObj* object = par->AppendNewObject(wpobjImage, false, false);
  // Inserting the object may itself have marked the paragraph. The mark is cleared so that the
  // checks see only what the setters do: the same value leaves it off, a different one turns it
  // on.
  par->Exclude(psMustReformat);
  object->SetWidth(object->Width());
  EXPECT_FALSE(par->Has(psMustReformat));
  object->SetRelY(20);
  EXPECT_TRUE(par->Has(psMustReformat));
}

TEST(TextObjModeNumber, MapsFlagBitsBothWays) {
  // Bits 1 and 2 of the mode number become flag bits 3 and 4, so the two numberings differ and a
  // flag value must not be stored as a mode directly.
  EXPECT_EQ(ModeToObjFlags(0b110), (1u << 3) | (1u << 4));
  EXPECT_EQ(ObjFlagsToMode((1u << 3) | (1u << 4)), 0b110u);
  EXPECT_EQ(ModeToObjFlags(1u << 17), 1u << 19);
  EXPECT_EQ(ObjFlagsToMode(1u << 21), 0u);  // the active mark is never stored
  const uint32_t all = ModeMappedFlagMask();
  // The mask holds all the flags that have a place in the mode number. Taking them there and back
  // must lose none, or saving and loading would drop a flag.
  EXPECT_EQ(ModeToObjFlags(ObjFlagsToMode(all)), all);
}

TEST(TextObjTextForm, RoundTripsEveryField) {
  TWPRTFDataCollection doc;
  TParagraph* par = doc.Body()->FirstPar();
  TWPTextObj* object = par->AppendNewObject(wpobjImage, false, false);
  object->SetObjFlags((1u << 7) | (1u << 17) | (1u << 10));
  object->SetFrameFlags(5);
  // The strings are chosen for the characters that could end or split an entry: double and single
  // quotes, backslashes, commas, blanks, semicolons, and an empty last item in the list.
  object->SetName("say \"hi\"");
  object->SetClass("photo's");
  object->SetSource("c:\\pics\\a.jpg");
  object->CreateStyle().SetAttr(WPAT_CharFontSize, 1200);
  object->Style()->SetAttr(40, -35);
  object->CreateExtra() = {"one", "two words", "with,comma", "q\"uote", ""};
  object->SetParams("a=1;b=2");
  object->SetIParam(-7);
  object->SetCParam(9);
  object->SetWidth(1440);
  object->SetHeight(720);
  object->SetRelX(-100);
  object->SetRelY(300);
  object->SetWrap(6);
  object->SetEmbedded(std::make_shared<TWPObject>());
  object->SetObjectRefNumber(3);
  const std::string text = object->ToText();

  // The second object starts with another type, so the image type can come only from the text. It
  // is attached to a paragraph, which lets the style be read at once.
  TWPTextObj* back = par->AppendNewObject(wpobjCustom, false, false);
  back->FromText(text);
  EXPECT_EQ(back->ObjType(), wpobjImage);
  EXPECT_EQ(back->ObjFlags(), object->ObjFlags());
  EXPECT_EQ(back->FrameFlags(), 5);
  EXPECT_EQ(back->Name(), object->Name());
  EXPECT_EQ(back->Class(), object->Class());
  EXPECT_EQ(back->Source(), object->Source());
  ASSERT_NE(back->Style(), nullptr);
  EXPECT_EQ(back->Style()->AttrSlots(), object->Style()->AttrSlots());
  ASSERT_NE(back->Extra(), nullptr);
  EXPECT_EQ(*back->Extra(), *object->Extra());
  EXPECT_EQ(back->Params(), "a=1;b=2");
  EXPECT_EQ(back->IParam(), -7);
  EXPECT_EQ(back->CParam(), 9);
  EXPECT_EQ(back->Width(), 1440);
  EXPECT_EQ(back->Height(), 720);
  EXPECT_EQ(back->RelX(), -100);
  EXPECT_EQ(back->RelY(), 300);
  EXPECT_EQ(back->Wrap(), 6);
  EXPECT_EQ(back->ObjectRefNumber(), 3);
  back->SetEmbedded(std::make_shared<TWPObject>());  // the embedded data travels beside the text form
  EXPECT_EQ(back->ToText(), text);
}

TEST(TextObjTextForm, EntriesFollowTheTypeAndForm) {
  struct Case {
    const char* name;
    TWPTextObjType type;
    const char* objName;
    bool shortForm;
    const char* expected;
  };
  // Empty strings are left out, as the image without a name shows, but a size is written even if
  // it is zero, where the type has one.
  const Case cases[] = {
      {"merge field has no size", wpobjMergeField, "NAME", false, "Type:1;Name:\"NAME\";Class:\"cls\";"},
      {"image writes its size", wpobjImage, "", false, "Type:12;Class:\"cls\";Width:0;Height:0;Wrap:0;"},
      {"unicode text object has no size", wpobjTextObject, "UNICODEC", false,
       "Type:7;Name:\"UNICODEC\";Class:\"cls\";"},
      {"other text object has a size", wpobjTextObject, "X", false,
       "Type:7;Name:\"X\";Class:\"cls\";Width:0;Height:0;Wrap:0;"},
      {"short form leaves out the class", wpobjSPANStyle, "s", true, "Type:5;Name:\"s\";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPTextObj object(c.type);
    object.SetName(c.objName);
    object.SetClass("cls");
    EXPECT_EQ(object.ToText(c.shortForm), c.expected);
  }
}

TEST(TextObjTextForm, ReadingIsCaseInsensitiveAndSkipsJunk) {
  TWPTextObj object;
  // Mode 6 has bits 1 and 2 and so becomes flag bits 3 and 4. The source is enclosed in double
  // square brackets, and a nested pair belongs to its value. A width that is no number, a part
  // without a colon and the refused wrap of 5 are passed over, and the reading goes on.
  object.FromText("  type:3 ; NAME:'b1';mode:6;source:[[a [[nested]] b]];WIDTH:x;garbage;wrap:5;");
  EXPECT_EQ(object.ObjType(), wpobjBookmark);
  EXPECT_EQ(object.Name(), "b1");
  EXPECT_EQ(object.ObjFlags(), (1u << 3) | (1u << 4));
  EXPECT_EQ(object.Source(), "a [[nested]] b");
  EXPECT_EQ(object.Width(), 0);
  EXPECT_EQ(object.Wrap(), 0);
}

TEST(ItemText, Base64AndCommaText) {
  const uint8_t bytes[] = {0, 1, 2, 250, 251};
  const std::string encoded = EncodeBase64(bytes, sizeof bytes);
  EXPECT_EQ(encoded, "AAEC+vs=");
  // Blanks and line breaks inside the text are skipped, as it may have been wrapped.
  const auto decoded = DecodeBase64("AA\r\nEC +v s=");
  EXPECT_EQ(decoded, std::vector<uint8_t>(bytes, bytes + sizeof bytes));
  // Without padding, six characters carry 36 bits: four whole bytes, with the four bits left over
  // dropped. "FA" stands for 5 and 0, and the first eight of those bits give 20.
  EXPECT_EQ(DecodeBase64("AAECFA"), (std::vector<uint8_t>{0, 1, 2, 20}));
  // An empty text is an empty list, not a list with one empty item. Between two commas, however,
  // there is an empty item.
  EXPECT_EQ(FromCommaText(""), std::vector<std::string>{});
  EXPECT_EQ(FromCommaText("a,\"b c\",,\"d\"\"e\""), (std::vector<std::string>{"a", "b c", "", "d\"e"}));
}

namespace {

// A style sheet with a class style for links and a based-on chain.
struct FakeLookup : IWPObjectStyleLookup {
  // The styles have no tables behind them, which is enough here because the attributes are plain
  // numbers and no font or colour is looked up.
  TWPTextStyle base{nullptr};
  TWPTextStyle linkClass{nullptr};
  TWPTextStyle spanClass{nullptr};
  const TWPTextStyle* FindStyle(std::string_view name, std::string_view className) const override {
    if (name == "A" && className == "ext") return &linkClass;
    // For spans the roles are swapped: the object's class is asked for as the name and SPAN as the
    // class, whereas a link asks for A with its own class.
    if (name == "big" && className == "SPAN") return &spanClass;
    return nullptr;
  }
  const TWPTextStyle* BasedOn(const TWPTextStyle& style) const override {
    // Styles are told apart by address. Only the link style has a base, so the walk along the
    // chain ends after one step.
    return &style == &linkClass ? &base : nullptr;
  }
  std::vector<const TWPTextStyle*> StyleChain(const TParagraph&) const override { return {&base}; }
};

}  // namespace

TEST(CharAttrStack, PairedObjectsOverlayAndRestore) {
  TWPRTFDataCollection doc;
  TParagraph* par = doc.Body()->FirstPar();
  par->SetText(u"abcdef", 0);
  par->SetAttr(WPAT_CharFontSize, 1100);
  FakeLookup lookup;
  lookup.base.SetAttr(WPAT_CharFont, 2);
  lookup.base.SetAttr(WPAT_CharColor, 1);
  lookup.linkClass.SetAttr(WPAT_CharColor, 3);
  lookup.spanClass.SetAttr(WPAT_CharFontSize, 2000);

  TWPTextObj* open = par->CreateObjectAt(1, wpobjHyperlink, true, false);
  open->SetClass("ext");
  open->SetPairId(TWPTextObj::NewPairId());
  TWPTextObj* spanOpen = par->CreateObjectAt(3, wpobjSPANStyle, true, false);
  spanOpen->SetClass("big");
  spanOpen->SetPairId(TWPTextObj::NewPairId());
  spanOpen->CreateStyle().SetAttr(WPAT_CharBGColor, 4);
  // Each insertion shifts what follows, so the final order is a, open, b, spanOpen, c, spanClose,
  // d, close, e, f. Position 4 is inside both pairs, and 6 is inside the link only.
  TWPTextObj* spanClose = par->CreateObjectAt(5, wpobjSPANStyle, true, true);
  spanClose->SetPairId(spanOpen->PairId());
  TWPTextObj* close = par->CreateObjectAt(7, wpobjHyperlink, true, true);
  close->SetPairId(open->PairId());

  CharAttrRecord defaults;
  defaults.Set(WPAT_CharFont, 1);
  TWPCharAttrStack stack;
  stack.PrepareAttrStack(*par, 0, defaults, &lookup);
  // The layers apply from weak to strong: the font 2 of the paragraph's style covers the default
  // 1, and the paragraph's own size of 1100 comes on top.
  EXPECT_EQ(stack.Current().Value(WPAT_CharFont), 2);
  EXPECT_EQ(stack.Current().Value(WPAT_CharFontSize), 1100);
  EXPECT_EQ(stack.Current().Value(WPAT_CharColor), 1);

  stack.PrepareAttrStack(*par, 4, defaults, &lookup);
  EXPECT_EQ(stack.Depth(), 2);
  EXPECT_EQ(stack.Current().Value(WPAT_CharColor), 3);
  // The size comes from the class style of the span, which covers the paragraph's 1100, and the
  // background from the object's own style. The colour is still that of the link outside it.
  EXPECT_EQ(stack.Current().Value(WPAT_CharFontSize), 2000);
  EXPECT_EQ(stack.Current().Value(WPAT_CharBGColor), 4);

  stack.PrepareAttrStack(*par, 6, defaults, &lookup);
  EXPECT_EQ(stack.Depth(), 1);
  // Closing the span must bring back the values it covered and also remove the background, which
  // had no value before.
  EXPECT_EQ(stack.Current().Value(WPAT_CharFontSize), 1100);
  EXPECT_FALSE(stack.Current().Has(WPAT_CharBGColor));
  EXPECT_EQ(stack.Current().Value(WPAT_CharColor), 3);

  // A position beyond the end takes in the whole paragraph. Both pairs are closed by then, so the
  // depth is 0 and the paragraph's colour is back.
  stack.PrepareAttrStack(*par, 100, defaults, &lookup);
  EXPECT_EQ(stack.Depth(), 0);
  EXPECT_EQ(stack.Current().Value(WPAT_CharColor), 1);

  stack.PrepareAttrStack(*par, 100, defaults, &lookup, true);
  EXPECT_EQ(stack.Current().Value(WPAT_CharColor), 1);
  // An object without class or style leaves the stack alone.
  TWPTextObj plain(wpobjHyperlink);
  plain.SetObjFlags(wpobjfPaired | wpobjfOpening);
  EXPECT_FALSE(stack.ApplyObject(plain, &lookup));
}

namespace {
struct TFailingObject : TWPObject {
  // The error is thrown while the factory runs, so Create has to catch it and answer with null.
  TFailingObject() { throw std::runtime_error("cannot create"); }
};
}  // namespace

TEST(ObjectClassRegistry, RemembersFailedClassesAndFallsBackToDummyData) {
  int attempts = 0;
  TWPObjectClassRegistry::Register("TBrokenTestObject", [&]() -> std::shared_ptr<TWPObject> {
    ++attempts;
    return std::make_shared<TFailingObject>();
  });
  EXPECT_EQ(TWPObjectClassRegistry::Create("tbrokentestobject"), nullptr);
  EXPECT_TRUE(TWPObjectClassRegistry::HasFailed("TBrokenTestObject"));
  // The failed class is remembered, without regard to the case of its name: the second request
  // returns null without calling the factory, and the attempts stay at 1.
  EXPECT_EQ(TWPObjectClassRegistry::Create("TBrokenTestObject"), nullptr);
  EXPECT_EQ(attempts, 1);
  // The registry outlives this test, while the factory refers to a local counter, so the entry
  // must be removed before the test ends.
  TWPObjectClassRegistry::Unregister("TBrokenTestObject");

  TWPTextObj object;
  // False reports that the class could not be created, but nothing is lost: a dummy object keeps
  // the class name and the decoded bytes, 1, 2 and 3 from "AQID".
  EXPECT_FALSE(object.LoadObjectData("TNoSuchClass", "AQID"));
  auto* dummy = dynamic_cast<TWPODummyObject*>(object.Embedded());
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(dummy->OriginalClassName(), "TNoSuchClass");
  EXPECT_EQ(dummy->Data(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(TextObjects, EnvironmentInsertsLinesAndFindsObjects) {
  par->SetText(u"abc", 0);
  TWPTextObj* line = env.InsertObject("TWPOHorzLine", 5000, 20, par, 1);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->ObjType(), wpobjHorizontalLine);
  EXPECT_EQ(line->Width(), 5000);
  EXPECT_EQ(par->CharItem(1), kObjCharSingle);
  EXPECT_EQ(env.InsertObject("TNoSuchClass", 1, 1, par, 0), nullptr);

  TParagraph* second = AddPar(u"xy");
  TWPTextObj* field = second->AppendNewObject(wpobjMergeField, false, false);
  TParagraph* where = nullptr;
  int at = -1;
  EXPECT_EQ(env.FindObject(wpobjHorizontalLine, par, 0), line);
  // The search runs forward from the given position. The line is at 1, so starting from 2 misses
  // it, while the field in the next paragraph is reached from the first one.
  EXPECT_EQ(env.FindObject(wpobjHorizontalLine, par, 2), nullptr);
  EXPECT_EQ(env.FindObject(wpobjMergeField, par, 0, &where, &at), field);
  EXPECT_EQ(where, second);
  EXPECT_EQ(at, 2);

  // The position source is asked only when InsertObject gets no paragraph, as in the call below.
  // It returns true to say that it has filled in the paragraph and the index.
  env.SetPositionSource([&](TParagraph*& p, int& index) {
    p = second;
    index = 0;
    return true;
  });
  int insertedAt = -1;
  env.SetInsertedHandler([&](TParagraph&, int index) { insertedAt = index; });
  TWPTextObj* atCursor = env.InsertObject("TWPTextObj", 0, 0);
  ASSERT_NE(atCursor, nullptr);
  EXPECT_EQ(atCursor->Paragraph(), second);
  EXPECT_EQ(insertedAt, 0);
}

// Without a paragraph the object goes to the cursor, in place of the selection, with the insert-point
// attributes, and the cursor steps over it.
TEST_F(TextObjects, EnvironmentInsertsAtTheCursorInPlaceOfTheSelection) {
  par->SetText(u"abcd", 0);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(par, 1);
  cursor.SetSelection(par, 1, 3, par);
  TWPTextObj* object = env.InsertObject("TWPTextObj", 0, 0);
  ASSERT_NE(object, nullptr);
  // The selection covers "bc". Those characters are removed and the single placeholder takes their
  // place, so "d" moves up directly behind it.
  EXPECT_EQ(par->Text(), u"a\u0001d");
  EXPECT_EQ(object->Position(), 1);
  EXPECT_EQ(cursor.ActiveParagraph(), par);
  EXPECT_EQ(cursor.ActivePos(), 2);
  EXPECT_FALSE(cursor.SelectionExists(true));

  // The typing attributes at the insert point go to the placeholder.
  CharAttrRecord bold;
  // The bold bit goes into both values: one says which style bits are defined here, the other
  // which of them are on.
  bold.Set(WPAT_CharStyleMask, StyleBit(afsBold));
  bold.Set(WPAT_CharStyleON, StyleBit(afsBold));
  cursor.PendingAttr() = bold;
  cursor.SetUsePendingAttr(true);
  // The index is read before the insertion, because the cursor then moves on and its insert-point
  // attributes may change.
  const uint32_t expected = cursor.InsertPointAttrIndex();
  TWPTextObj* opening = env.InsertObject("TWPTextObj", 0, 0, nullptr, -1, 1);
  ASSERT_NE(opening, nullptr);
  // Only the index part is compared, since the attribute value of a character also has room for
  // marks such as the one for a detached object.
  EXPECT_EQ(par->CharAttr(2) & kCharAttrIndexMask, expected & kCharAttrIndexMask);
  EXPECT_EQ(cursor.ActivePos(), 3);
}

TEST(TextObjTextForm, StyleKeepsFontsAndColoursThroughDetachedReadAndForeignClone) {
  TWPRTFDataCollection doc;
  TParagraph* par = doc.Body()->FirstPar();
  TWPTextObj* span = par->AppendNewObject(wpobjSPANStyle, true, false);
  TWPTextStyle& style = span->CreateStyle();
  // A style stores fonts and colours as indexes into its document's tables. The same number can
  // mean something else in another document, so the text form has to carry what the index stands
  // for.
  style.SetAttr(WPAT_CharFont, doc.Props()->FindOrAddFont("Courier New"));
  style.SetAttr(WPAT_CharColor, doc.Props()->FindOrAddColor(0x123456));
  const std::string text = span->ToText();

  // Read while detached: the style waits for the paragraph's tables.
  auto detached = std::make_unique<TWPTextObj>();
  detached->FromText(text);
  // There is no style yet, but its text is kept and written out unchanged, so nothing is lost if
  // the object is saved before it is attached.
  EXPECT_EQ(detached->Style(), nullptr);
  EXPECT_EQ(detached->ToText(), text);
  TWPRTFDataCollection other;
  other.Props()->FindOrAddFont("Arial Black");  // the fonts index differently there
  TParagraph* foreign = other.Body()->FirstPar();
  // Attaching gives the object a document. The waiting style is read now, and its font and colour
  // are entered into that document's tables.
  TWPTextObj* attached = foreign->AppendObject(std::move(detached), kObjCharOpening, 0);
  ASSERT_NE(attached->Style(), nullptr);
  EXPECT_EQ(other.Props()->FontName(attached->Style()->GetAttr(WPAT_CharFont, -1)), "Courier New");
  EXPECT_EQ(other.Props()->ColorAt(attached->Style()->GetAttr(WPAT_CharColor, -1)), 0x123456u);

  // A clone for a paragraph of another document has its style translated at once, before it is
  // inserted anywhere.
  auto clone = span->Clone(foreign);
  ASSERT_NE(clone->Style(), nullptr);
  EXPECT_EQ(other.Props()->FontName(clone->Style()->GetAttr(WPAT_CharFont, -1)), "Courier New");
}

TEST(CharAttrStack, StyleSheetGivesParagraphAndClassStyles) {
  TWPRTFDataCollection doc;
  TWPRTFStyleCollection& sheet = doc.Props()->ParStyles();
  TWPRTFStyleElement* base = sheet.AddStyle("Base", kAllDocuments);
  base->TextStyle().SetAttr(WPAT_CharFontSize, 1000);
  TWPRTFStyleElement* body = sheet.AddStyle("Body", kAllDocuments);
  body->TextStyle().SetAttr(WPAT_CharFont, 3);
  sheet.SetBasedOn(*body, base->ID());
  // The name splits into A and the class "ext", which is how a hyperlink with that class finds
  // this style.
  TWPRTFStyleElement* link = sheet.AddStyle("A ext", kAllDocuments);
  link->TextStyle().SetAttr(WPAT_CharColor, 2);

  TParagraph* par = doc.Body()->FirstPar();
  par->SetText(u"ab", 0);
  par->SetStyleID(body->ID());
  TWPTextObj* open = par->CreateObjectAt(1, wpobjHyperlink, true, false);
  open->SetClass("ext");
  TWPStyleSheetLookup lookup(doc.Props());
  TWPCharAttrStack stack;
  // Position 1 is the opening object itself, which is not yet in effect there, so no colour is
  // set. The size comes from the base of the paragraph's style and the font from the style itself.
  stack.PrepareAttrStack(*par, 1, CharAttrRecord(), &lookup);
  EXPECT_EQ(stack.Current().Value(WPAT_CharFontSize), 1000);
  EXPECT_EQ(stack.Current().Value(WPAT_CharFont), 3);
  EXPECT_FALSE(stack.Current().Has(WPAT_CharColor));
  // The link was never closed, so it holds to the end of the paragraph and its class style gives
  // the colour.
  stack.PrepareAttrStack(*par, 3, CharAttrRecord(), &lookup);
  EXPECT_EQ(stack.Current().Value(WPAT_CharColor), 2);
}
