// Report bands under Enter and Delete, handlers that refuse removals, the protection options that concern
// attributes, and the anchors that keep a dragged selection around its starting range.
#include <gtest/gtest.h>

#include "EditSupport.h"
#include "WPAttrInterfaces.h"
#include "WPTextObj.h"
#include "WPUndo.h"

namespace zant {
namespace {

using testing::A;
using testing::BodyText;
using testing::CheckInvariants;
using testing::SetBody;
using testing::TextPar;
using testing::U;

// Sets the same bits in the mask and in the ON value, so the styles are both defined and switched
// on. The returned index belongs to the attribute cache of this document, so it must not be used
// with another one.
uint32_t StyleIndex(TWPRTFDataCollection& doc, uint16_t bits) {
  CharAttrRecord record;
  record.Set(WPAT_CharStyleMask, bits);
  record.Set(WPAT_CharStyleON, bits);
  return doc.Props()->AttrCache().FindOrAddCharAttr(record);
}

// The stored value is masked down to its index part before the cache lookup. A record without an
// ON value yields 0, so callers cannot tell "nothing stored" from "stored with no style on".
uint16_t StyleOn(TWPRTFDataCollection& doc, TParagraph* p, int index) {
  const CharAttrRecord& r = doc.Props()->AttrCache().GetCharAttr(p->CharAttr(index) & kCharAttrIndexMask);
  return r.Has(WPAT_CharStyleON) ? static_cast<uint16_t>(r.Value(WPAT_CharStyleON)) : 0;
}

TEST(ReportBands, EnterInAGroupBandAddsAFirstChildOrALineBeforeTheFirstBand) {
  TWPRTFDataCollection doc;
  SetBody(doc, "intro|group");
  TParagraph* group = TextPar(doc, 1);
  group->SetParagraphType(wpPtGroup);
  TWPRTFDataCursor& cursor = doc.Cursor();
  // Index 2 lies between "gr" and "oup", where Enter in an ordinary paragraph would split the
  // text.
  cursor.GotoPosition(group, 2);
  ASSERT_TRUE(cursor.Enter());
  EXPECT_EQ(A(group->Text()), "group");  // the band is not split
  ASSERT_NE(group->ChildPar(), nullptr);
  EXPECT_EQ(group->ChildPar()->CharCount(), 0);
  EXPECT_EQ(cursor.ActiveParagraph(), group->ChildPar());

  // A band that opens the block gets the new line in front of it.
  TParagraph* intro = TextPar(doc, 0);
  // Here the band is the first paragraph and the cursor is at index 0, so the new line becomes its
  // previous sibling instead of its child. The cursor goes to that new line, not to the band.
  intro->SetParagraphType(wpPtGroup);
  cursor.GotoPosition(intro, 0);
  ASSERT_TRUE(cursor.Enter());
  EXPECT_EQ(doc.Body()->FirstPar()->NextPar(), intro);
  EXPECT_EQ(cursor.ActiveParagraph(), doc.Body()->FirstPar());
  EXPECT_EQ(CheckInvariants(doc), "");
}

TEST(ReportBands, DeleteAtTheEndOfTheTextRemovesATrailingGroupOrItsEmptyLine) {
  TWPRTFDataCollection doc;
  SetBody(doc, "text|group");
  TParagraph* group = TextPar(doc, 1);
  group->SetParagraphType(wpPtGroup);
  group->AppendChild(nullptr);  // an empty line inside the band, last in the text
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(group->ChildPar(), 0);
  ASSERT_TRUE(cursor.DeleteKey());
  EXPECT_FALSE(group->HasChildren());
  // The text "group" has 5 characters, so the cursor has moved from the removed child to the end
  // of its parent. The next DeleteKey calls therefore act on the band itself.
  EXPECT_EQ(cursor.Position(), (TWPPosition{group, 5}));
  // The band itself goes next, unless its end is protected against deletion.
  group->SetAttr(92, 1);  // ParProtected
  // ProtectProps returns a reference and the assignment replaces the whole option set. Attribute
  // 92 stays on the band throughout; it blocks the key while the option is on and loses its effect
  // once the set is 0.
  cursor.ProtectProps() = ProtectBit(ppParProtected);
  EXPECT_FALSE(cursor.DeleteKey());
  cursor.ProtectProps() = 0;
  ASSERT_TRUE(cursor.DeleteKey());
  EXPECT_EQ(BodyText(doc), "text");
  EXPECT_EQ(cursor.Position(), (TWPPosition{TextPar(doc, 0), 4}));
  EXPECT_EQ(CheckInvariants(doc), "");
}

TEST(ReportBands, AnEmptyBandRemovesAFollowingBlankParagraphInstead) {
  TWPRTFDataCollection doc;
  // The text makes three paragraphs: an empty one, one with three blanks, and "after".
  SetBody(doc, "|   |after");
  TParagraph* band = TextPar(doc, 0);
  band->SetParagraphType(wpPtData);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.GotoPosition(band, 0);
  ASSERT_TRUE(cursor.DeleteKey());
  EXPECT_EQ(BodyText(doc), "|after");
  // The text alone does not tell which paragraph is the empty one now in front; comparing the
  // pointer proves that the band survived and its blank neighbour went.
  EXPECT_EQ(TextPar(doc, 0), band);
  // A following paragraph with text: the empty band goes as any empty paragraph would.
  ASSERT_TRUE(cursor.DeleteKey());
  EXPECT_EQ(BodyText(doc), "after");
  EXPECT_EQ(CheckInvariants(doc), "");
}

TEST(ReportBands, TablesNextToBandsGetAParagraphOutsideOnEnter) {
  TWPRTFDataCollection doc;
  SetBody(doc, "header|footer");
  TextPar(doc, 0)->SetParagraphType(wpPtHeader);
  // Both types are set before the table goes in, because TextPar counts cells too: afterwards
  // index 1 is the cell and the footer has moved to index 2.
  TextPar(doc, 1)->SetParagraphType(wpPtFooter);
  testing::AddTable(doc, TextPar(doc, 0), 1, 1);
  TWPRTFDataCursor& cursor = doc.Cursor();
  TParagraph* cell = TextPar(doc, 1);
  cursor.GotoPosition(cell, 0);
  ASSERT_TRUE(cursor.Enter());
  // Two bars in a row mean an empty paragraph between them. Enter at the start of the first cell
  // put it before the table, and the cell text stayed whole.
  EXPECT_EQ(BodyText(doc), "header||{([r0c0])}|footer");
  // The cell pointer is still valid because Enter added a paragraph outside the table. At the end
  // of the cell, the same key adds the line behind the table.
  cursor.GotoPosition(cell, cell->CharCount());
  ASSERT_TRUE(cursor.Enter());
  EXPECT_EQ(BodyText(doc), "header||{([r0c0])}||footer");
}

TEST(RemovalHandlers, RefuseParagraphsAndObjects) {
  TWPRTFDataCollection doc;
  SetBody(doc, "ab||cd");
  TWPRTFDataCursor& cursor = doc.Cursor();
  std::vector<TParagraph*> asked;
  // Returning false vetoes the removal. The handler also notes which paragraph it was asked about,
  // so the test can check that a single question was put, and for the right paragraph.
  doc.OnBeforeDeleteParagraph = [&](TParagraph& p) {
    asked.push_back(&p);
    return false;
  };
  cursor.GotoPosition(TextPar(doc, 1), 0);
  EXPECT_FALSE(cursor.DeleteKey());
  EXPECT_EQ(BodyText(doc), "ab||cd");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], TextPar(doc, 1));
  // With the handler gone the same key at the same cursor position succeeds, so the refusal came
  // from the handler alone.
  doc.OnBeforeDeleteParagraph = nullptr;
  EXPECT_TRUE(cursor.DeleteKey());
  EXPECT_EQ(BodyText(doc), "ab|cd");

  TParagraph* p = TextPar(doc, 0);
  // The object takes a character position of its own: "ab" becomes "a", object, "b", which is why
  // the count checked below is 3.
  TWPTextObj* field = p->CreateObjectAt(1, wpobjTextObject, false, false);
  int objectsAsked = 0;
  // Refuses this one object and lets others go. The counter also shows whether the handler was
  // called at all.
  doc.OnBeforeDeleteObject = [&](TWPTextObj& object) {
    ++objectsAsked;
    return &object != field;
  };
  cursor.GotoPosition(p, 1);
  EXPECT_FALSE(cursor.DeleteKey());
  EXPECT_EQ(p->CharCount(), 3);
  EXPECT_EQ(objectsAsked, 1);
  // Index 2 is just behind the object, so Backspace aims at the same character that DeleteKey
  // aimed at from index 1.
  cursor.GotoPosition(p, 2);
  EXPECT_FALSE(cursor.Backspace());
  EXPECT_EQ(p->CharCount(), 3);
  // Plain characters are not asked about.
  cursor.GotoPosition(p, 0);
  EXPECT_TRUE(cursor.DeleteKey());
  // One question from DeleteKey and one from Backspace make 2; removing the plain "a" adds none.
  EXPECT_EQ(objectsAsked, 2);
  EXPECT_EQ(CheckInvariants(doc), "");
}

TEST(ProtectionOptions, FormattingLeavesProtectedTextUnlessAttributesAreExempt) {
  struct TCase {
    const char* name;
    TProtectPropSet options;
    // Tells whether the protected character at index 1 is expected to become bold; the unprotected
    // ones beside it must do so in every case.
    bool protectedChanges;
  };
  const TCase cases[] = {
      {"no protection", 0, true},
      {"protected text keeps its formatting", ProtectBit(ppProtected), false},
      {"attributes exempt", ProtectBit(ppProtected) | ProtectBit(ppDontProtectAttributes), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    SetBody(doc, "abc");
    TParagraph* p = TextPar(doc, 0);
    // Protects just the "b" of "abc". The characters on both sides show that a protected one is
    // skipped without stopping the formatting of the rest.
    p->SetCharAttrIndex(1, StyleIndex(doc, StyleBit(afsProtected)));
    TWPRTFDataCursor& cursor = doc.Cursor();
    cursor.ProtectProps() = c.options;
    cursor.SetSelection(p, 0, 3, p);
    cursor.SelectedTextAttr().StylesOn(StyleBit(afsBold));
    EXPECT_NE(StyleOn(doc, p, 0) & StyleBit(afsBold), 0);
    EXPECT_EQ((StyleOn(doc, p, 1) & StyleBit(afsBold)) != 0, c.protectedChanges);
    EXPECT_NE(StyleOn(doc, p, 2) & StyleBit(afsBold), 0);
  }
  // A protected paragraph keeps its paragraph attributes.
  TWPRTFDataCollection doc;
  SetBody(doc, "a|b");
  TextPar(doc, 0)->SetAttr(92, 1);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.ProtectProps() = ProtectBit(ppParProtected);
  // The selection reaches into both paragraphs, but attribute 92 is set on the first alone, so one
  // call shows both a refused and an accepted change.
  cursor.SetSelection(TextPar(doc, 0), 0, 1, TextPar(doc, 1));
  cursor.SelectedTextAttr().SetParValue(29, 2);  // Alignment
  EXPECT_FALSE(TextPar(doc, 0)->HasAttr(29));
  EXPECT_EQ(TextPar(doc, 1)->GetAttr(29, 0), 2);
  // The same through the typing attributes at the cursor.
  cursor.HideSelection();
  cursor.GotoPosition(TextPar(doc, 0), 0);
  cursor.WritingAttr().SetParValue(29, 3);
  EXPECT_FALSE(TextPar(doc, 0)->HasAttr(29));
  // Adds the exemption while ppParProtected stays set, so the change that follows goes through
  // because the exemption outweighs the protection.
  cursor.ProtectProps() |= ProtectBit(ppDontProtectAttributes);
  cursor.WritingAttr().SetParValue(29, 3);
  EXPECT_EQ(TextPar(doc, 0)->GetAttr(29, 0), 3);
}

TEST(ProtectionOptions, TypingAfterProtectedTextCanLeaveItsProtectionBehind) {
  for (bool dontUse : {false, true}) {
    SCOPED_TRACE(dontUse ? "ppDontUseAttrOfProtected" : "default");
    TWPRTFDataCollection doc;
    SetBody(doc, "ab");
    TParagraph* p = TextPar(doc, 0);
    CharAttrRecord record;
    // Italic goes along with the protection so that the test can tell losing one bit from losing
    // the whole record.
    record.Set(WPAT_CharStyleMask, StyleBit(afsProtected) | StyleBit(afsItalic));
    record.Set(WPAT_CharStyleON, StyleBit(afsProtected) | StyleBit(afsItalic));
    p->SetCharAttrIndex(1, doc.Props()->AttrCache().FindOrAddCharAttr(record));
    TWPRTFDataCursor& cursor = doc.Cursor();
    cursor.ProtectProps() = ProtectBit(ppProtected) | (dontUse ? ProtectBit(ppDontUseAttrOfProtected) : 0);
    // Index 2 is the end of "ab", right behind the protected "b", so the typed "x" lands at index
    // 2 and takes its attributes from that character.
    cursor.GotoPosition(p, 2);
    ASSERT_TRUE(cursor.TypeText(u"x"));
    EXPECT_NE(StyleOn(doc, p, 2) & StyleBit(afsItalic), 0);
    // By default the new character inherits the protection; with the option it loses that bit but
    // keeps italic, as the line above checks.
    EXPECT_EQ((StyleOn(doc, p, 2) & StyleBit(afsProtected)) != 0, !dontUse);
  }
}

TEST(DragAnchors, TheStartingRangeStaysSelectedOnBothSides) {
  TWPRTFDataCollection doc;
  SetBody(doc, "one two three|four");
  TParagraph* p = TextPar(doc, 0);
  TParagraph* q = TextPar(doc, 1);
  TWPRTFDataCursor& cursor = doc.Cursor();
  // A double click picked "two"; the drag then goes right, left, and back inside the word.
  cursor.SetSelection(p, 4, 7, p);
  // The anchors are passed with the later one first. The check that follows expects index 4 as the
  // start, so they are put into document order.
  cursor.SetDragAnchors(p, 7, p, 4);
  EXPECT_EQ(cursor.DragAnchorStart(), (TWPPosition{p, 4}));
  // Beyond the right anchor the start stays at 4 and the end follows the drag.
  cursor.ExtendSelectionDragging(q, 2);
  EXPECT_EQ(cursor.SelStart(), (TWPPosition{p, 4}));
  EXPECT_EQ(cursor.SelEnd(), (TWPPosition{q, 2}));
  // Left of the range the fixed side changes: the end is held at 7, the start follows to 1, and
  // the selection counts as reversed.
  cursor.ExtendSelectionDragging(p, 1);
  EXPECT_EQ(cursor.SelStart(), (TWPPosition{p, 1}));
  EXPECT_EQ(cursor.SelEnd(), (TWPPosition{p, 7}));
  EXPECT_TRUE(cursor.Reversed());
  // Index 5 is inside "two", so the selection falls back to the whole range 4 to 7 and does not
  // shrink below it.
  cursor.ExtendSelectionDragging(p, 5);
  EXPECT_EQ(cursor.SelStart(), (TWPPosition{p, 4}));
  EXPECT_EQ(cursor.SelEnd(), (TWPPosition{p, 7}));
  // Selecting mode follows the cursor through the same rule.
  cursor.BeginSelecting();
  cursor.SetSelection(p, 4, 7, p);
  cursor.GotoPosition(q, 0);
  EXPECT_EQ(cursor.SelStart(), (TWPPosition{p, 4}));
  // From index 4 to the end of "one two three" at 13 are 9 characters, and the paragraph break
  // before "four" makes 10.
  EXPECT_EQ(cursor.SelLength(), 10);
}

TEST(DragAnchors, FollowEditsAndGoWithTheirParagraph) {
  TWPRTFDataCollection doc;
  SetBody(doc, "one two|three");
  TParagraph* p = TextPar(doc, 0);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetDragAnchors(p, 4, p, 7);
  // Two characters inserted before both anchors move them from 4 and 7 to 6 and 9.
  p->InsertTextAt(0, u"xx", 0);
  EXPECT_EQ(cursor.DragAnchorStart().Index, 6);
  EXPECT_EQ(cursor.DragAnchorEnd().Index, 9);
  // Removing three characters in front moves the anchors to 3 and 6, and the text is now "ne two".
  p->DeleteChars(0, 3);
  EXPECT_EQ(cursor.DragAnchorStart().Index, 3);
  // The split at 5 leaves the start anchor at 3 in p, while the end anchor at 6 moves to the new
  // paragraph at 6 - 5 = 1.
  TParagraph* tail = p->SplitParagraph(5);
  EXPECT_EQ(cursor.DragAnchorStart(), (TWPPosition{p, 3}));
  EXPECT_EQ(cursor.DragAnchorEnd(), (TWPPosition{tail, 1}));
  // After the split "three" is text paragraph 2. Moving the cursor there keeps it clear of the
  // paragraph about to be removed.
  cursor.GotoPosition(TextPar(doc, 2), 0);
  RemoveParagraph(tail);
  // The start anchor was in p, which still exists, but losing one end drops the pair.
  EXPECT_FALSE(cursor.HasDragAnchors());
  EXPECT_EQ(CheckInvariants(doc), "");
  // A new anchor ends the drag.
  cursor.SetDragAnchors(p, 0, p, 1);
  cursor.SetAnchor(p, 2);
  EXPECT_FALSE(cursor.HasDragAnchors());
}


// Stands in for the format layer's tables: code page 1251 maps bytes 0xC0.. to U+0410.. and back.
class TFakeCodec : public IWPTextCodec {
 public:
  // The code page is recorded but does not steer the conversion. Bytes from 0xC0 up are shifted,
  // for example 0xC1 to U+0411; lower ones keep their value.
  std::u16string Decode(int codePage, std::string_view bytes) const override {
    decoded.push_back(codePage);
    std::u16string text;
    for (char b : bytes) {
      // The cast comes first because char may be signed, and then 0xC0 would be negative and fail
      // the comparison below.
      const auto byte = static_cast<uint8_t>(b);
      text.push_back(byte >= 0xC0 ? static_cast<char16_t>(0x0410 + byte - 0xC0) : static_cast<char16_t>(byte));
    }
    return text;
  }
  // Reverses Decode for U+0410 to U+044F and keeps ASCII. Other characters become '?', including
  // U+20AC, on which the selection test relies.
  std::string Encode(int codePage, std::u16string_view text) const override {
    encoded.push_back(codePage);
    std::string bytes;
    for (char16_t c : text) {
      if (c >= 0x0410 && c < 0x0450) {
        bytes.push_back(static_cast<char>(0xC0 + c - 0x0410));
      } else {
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      }
    }
    return bytes;
  }
  // The conversion methods are const, so these logs have to be mutable. They let a test see which
  // calls reached the codec, and with which page.
  mutable std::vector<int> decoded;
  mutable std::vector<int> encoded;
};

// Returns -1 when the record holds no character set, which differs from any stored value the tests
// expect.
int Charset(TWPRTFDataCollection& doc, TParagraph* p, int index) {
  const CharAttrRecord& r = doc.Props()->AttrCache().GetCharAttr(p->CharAttr(index) & kCharAttrIndexMask);
  return r.Has(WPAT_CharCharset) ? r.Value(WPAT_CharCharset) : -1;
}

TEST(CodePageInput, EightBitTypingDecodesAndTakesTheCharacterSet) {
  TWPRTFDataCollection doc;
  SetBody(doc, "");
  TParagraph* p = TextPar(doc, 0);
  TWPRTFDataCursor& cursor = doc.Cursor();
  // Without a code page the bytes are Windows-1252.
  ASSERT_TRUE(cursor.TypeText(std::string_view("\x80\x8A\xE9"), true, -1));
  // In Windows-1252 the bytes 0x80, 0x8A and 0xE9 are U+20AC, U+0160 and U+00E9. No codec is set
  // yet, so this conversion is built in.
  EXPECT_EQ(p->Text(), u"\u20AC\u0160\u00E9");
  EXPECT_EQ(Charset(doc, p, 0), -1);

  TFakeCodec codec;
  cursor.SetTextCodec(&codec);
  ASSERT_TRUE(cursor.TypeText(std::string_view("\xC0\xC1"), true, 1251));
  EXPECT_EQ(p->Text().substr(3), u"\u0410\u0411");
  EXPECT_EQ(Charset(doc, p, 3), 204);
  // The code page is remembered; the next call converts with it and keeps the character set.
  ASSERT_TRUE(cursor.TypeText(std::string_view("\xC2"), true, -1));
  EXPECT_EQ(p->Text().substr(5), u"\u0412");
  EXPECT_EQ(Charset(doc, p, 5), 204);
  // Also after the cursor moved, which ends the typing attributes chosen before.
  cursor.GotoPosition(p, 0);
  cursor.GotoPosition(p, 6);
  ASSERT_FALSE(cursor.UsePendingAttr());
  ASSERT_TRUE(cursor.TypeText(std::string_view("\xC3"), true, -1));
  EXPECT_EQ(Charset(doc, p, 6), 204);
  // Takes the extra character out again so that index 6 is the end once more and the offsets used
  // below hold.
  p->DeleteCharAt(6);
  cursor.GotoPosition(p, 6);
  // Three calls were converted since the codec was set, two of them with -1. The log shows the
  // remembered 1251 each time, never -1.
  EXPECT_EQ(codec.decoded, (std::vector<int>{1251, 1251, 1251}));
  // Back to 1252: the default character set removes the value and no table is needed.
  ASSERT_TRUE(cursor.TypeText(std::string_view("\x80"), true, 1252));
  EXPECT_EQ(p->Text().substr(6), u"\u20AC");
  EXPECT_EQ(Charset(doc, p, 6), -1);
  EXPECT_EQ(codec.decoded.size(), 3u);
  EXPECT_EQ(cursor.InputCodePage(), 1252);
  // Control characters still run their commands.
  ASSERT_TRUE(cursor.TypeText(std::string_view("a\rb"), true, -1));
  // The carriage return acts as Enter: "a" ends this paragraph and "b" starts the next.
  EXPECT_EQ(p->Text().substr(7), u"a");
  EXPECT_EQ(A(TextPar(doc, 1)->Text()), "b");
}

TEST(CodePageInput, SelectionAsTextUsesTheCodecForOtherPages) {
  TWPRTFDataCollection doc;
  SetBody(doc, "x|y");
  TextPar(doc, 0)->SetText(u"\u0410\u20AC", 0);
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SelectAll();
  // Without a codec every page falls back to 1252.
  EXPECT_EQ(cursor.SelectionAsText(1251), "?\x80\ry");
  TFakeCodec codec;
  cursor.SetTextCodec(&codec);
  // With the codec the result turns round: U+0410 becomes 0xC0, and the fake table has nothing for
  // U+20AC.
  EXPECT_EQ(cursor.SelectionAsText(1251), "\xC0?\ry");
  EXPECT_EQ(cursor.SelectionAsText(0), "?\x80\ry");
  // The request with page 0 gave the 1252 result and left no entry, so it did not go through the
  // codec.
  EXPECT_EQ(codec.encoded, std::vector<int>{1251});
}


struct TReformatCount : IWPDocumentListener {
  int reformats = 0;
  void DocumentNotification(TWPRTFDataCollection&, int code, const TWPNotifyArgs&) override {
    // The comparison adds 1 for a reformat notification and 0 for other codes.
    reformats += code == wpnReformat;
  }
};

TEST(OwnedAttributes, TheDefaultFontForwardsToTheTypingAttributes) {
  TWPRTFDataCollection doc;
  TWPFont& font = doc.DefaultFont();
  EXPECT_EQ(font.Name(), "Arial");
  // Sizes are kept in hundredths of the unit SetFontSize takes: 9 passed there reads back as 900
  // further down.
  EXPECT_EQ(font.Size(), 1100);
  EXPECT_EQ(font.Color(), kNoColor);
  EXPECT_EQ(font.Style(), 0);
  int changes = 0;
  font.SetChangeCallback([&](const TWPFont&) { ++changes; });
  font.SetName("Courier New");
  font.SetSize(1400);
  font.SetColor(0x0000FF);
  font.SetStyle(StyleBit(afsBold));
  EXPECT_EQ(changes, 4);
  // The record holds table indices for font and colour, so these have to be looked up in the
  // document's Props; the size is stored directly.
  const CharAttrRecord& record = doc.TypingAttributes().StoredRecord();
  EXPECT_EQ(doc.Props()->FontName(record.Value(WPAT_CharFont)), "Courier New");
  EXPECT_EQ(record.Value(WPAT_CharFontSize), 1400);
  EXPECT_EQ(doc.Props()->ColorAt(record.Value(WPAT_CharColor)), 0x0000FFu);
  EXPECT_EQ(font.Name(), "Courier New");
  EXPECT_EQ(font.Color(), 0x0000FFu);
  EXPECT_EQ(font.Style(), StyleBit(afsBold));
  // The typing interface of the cursor works on the same record once the cursor uses it.
  TWPRTFDataCursor& cursor = doc.Cursor();
  cursor.SetUsePendingAttr(true);
  int size = 0;
  ASSERT_TRUE(cursor.WritingAttr().GetValue(WPAT_CharFontSize, size));
  EXPECT_EQ(size, 1400);
  cursor.WritingAttr().SetFontSize(9);
  EXPECT_EQ(font.Size(), 900);
  // Text typed with the pending attributes receives the record.
  cursor.TypeText(u"ab");
  const CharAttrRecord& typed =
      doc.Props()->AttrCache().GetCharAttr(cursor.ActiveParagraph()->CharAttr(0) & kCharAttrIndexMask);
  EXPECT_EQ(doc.Props()->FontName(typed.Value(WPAT_CharFont)), "Courier New");
  EXPECT_EQ(typed.Value(WPAT_CharFontSize), 900);
  // Removing values falls back to the initial ones.
  font.SetName({});
  font.SetSize(0);
  font.SetColor(kNoColor);
  font.SetStyle(0);
  EXPECT_EQ(font.Name(), "Arial");
  EXPECT_EQ(font.Size(), 1100);
  EXPECT_EQ(font.Color(), kNoColor);
  EXPECT_FALSE(doc.TypingAttributes().StoredRecord().Has(WPAT_CharStyleON));
}

TEST(OwnedAttributes, BothRecordsKeepTheirValuesWhenTheDocumentIsCleared) {
  for (bool newTables : {false, true}) {
    SCOPED_TRACE(newTables ? "new tables" : "same tables");
    TWPRTFDataCollection doc;
    // The padding fonts take table entries first, so an index merely copied into new tables would
    // be likely to name the wrong font.
    doc.Props()->FindOrAddFont("Padding One");
    doc.Props()->FindOrAddFont("Padding Two");
    doc.DefaultFont().SetName("Times New Roman");
    doc.DefaultFont().SetColor(0x123456);
    doc.DefaultAttributes().SetFontName("Verdana");
    doc.DefaultAttributes().SetBKColor(0x00FF00);
    doc.DefaultAttributes().SetFontSize(10);
    doc.ClearDocument(true, true, newTables);
    EXPECT_EQ(doc.DefaultFont().Name(), "Times New Roman");
    EXPECT_EQ(doc.DefaultFont().Color(), 0x123456u);
    TWPOwnedCharAttrInterface& defaults = doc.DefaultAttributes();
    EXPECT_EQ(defaults.Props(), doc.Props());
    int value = 0;
    // GetValue returns an index, which must be resolved with the tables the document has now,
    // whether or not they were replaced.
    ASSERT_TRUE(defaults.GetValue(WPAT_CharFont, value));
    EXPECT_EQ(doc.Props()->FontName(value), "Verdana");
    ASSERT_TRUE(defaults.GetValue(WPAT_CharBGColor, value));
    EXPECT_EQ(doc.Props()->ColorAt(value), 0x00FF00u);
    ASSERT_TRUE(defaults.GetValue(WPAT_CharFontSize, value));
    EXPECT_EQ(value, 1000);
  }
  // Moving to another table set re-indexes the fonts and colours as well.
  TWPRTFProps other;
  // This entry comes before Georgia in the second table set, so the font must be looked up by name
  // and given a new index there.
  other.FindOrAddFont("Somewhere Else");
  TWPRTFDataCollection doc;
  doc.DefaultFont().SetName("Georgia");
  doc.ClearDocument(false, false, false);
  doc.SetProps(&other);
  EXPECT_EQ(doc.DefaultFont().Name(), "Georgia");
  EXPECT_EQ(doc.TypingAttributes().Props(), &other);
  // Tables freed under the document take the indices with them.
  {
    auto doomed = std::make_unique<TWPRTFProps>();
    doc.SetProps(doomed.get());
    doc.DefaultFont().SetColor(0xABCDEF);
  }
  // The tables died at the end of the inner scope, and the attributes let go of them instead of
  // keeping a dangling pointer.
  EXPECT_EQ(doc.TypingAttributes().Props(), nullptr);
  doc.SetProps(&other);
  // Without the old tables the indices can no longer be turned into names or colours. The values
  // are therefore dropped, and attaching new tables shows the initial ones.
  EXPECT_EQ(doc.DefaultFont().Name(), "Arial");
  EXPECT_EQ(doc.DefaultFont().Color(), kNoColor);
}

TEST(OwnedAttributes, ChangingTheDefaultAttributesReformatsTheDocument) {
  TWPRTFDataCollection doc;
  SetBody(doc, "text");
  TReformatCount listener;
  doc.AddListener(&listener);
  // The mark is cleared first; otherwise it could still be set from building the text and the
  // check below would prove nothing.
  doc.Body()->SetMustReformat(false);
  doc.DefaultAttributes().SetFontSize(14);
  EXPECT_EQ(listener.reformats, 1);
  EXPECT_TRUE(doc.Body()->MustReformat());
  doc.TypingAttributes().SetFontSize(16);
  // The count stays at 1: typing attributes do not trigger a reformat.
  EXPECT_EQ(listener.reformats, 1);
  // The editor can push and pop the typing attributes around a temporary change.
  doc.TypingAttributes().PushIndex();
  doc.DefaultFont().SetName("Symbol");
  EXPECT_TRUE(doc.TypingAttributes().PopIndex());
  EXPECT_EQ(doc.DefaultFont().Name(), "Arial");
  // Size 16 was set before the push, so it survives the pop, while the font name set after the
  // push is undone.
  EXPECT_EQ(doc.DefaultFont().Size(), 1600);
  // The listener is declared after the document and so is destroyed before it; it must be
  // unregistered while it still exists.
  doc.RemoveListener(&listener);
}

}  // namespace
}  // namespace zant
