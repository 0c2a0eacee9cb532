// Documents: blocks, clearing, notifications, display attributes and reference holders.
#include <gtest/gtest.h>

#include <algorithm>

#include <utility>
#include <vector>

#include "WPCursor.h"
#include "WPDocument.h"

using namespace zant;

namespace {

// Keeps the codes in order of arrival, so a test can compare the whole sequence or just its first
// and last entries.
struct RecordingListener : IWPDocumentListener {
  std::vector<int> codes;
  void DocumentNotification(TWPRTFDataCollection&, int code, const TWPNotifyArgs&) override { codes.push_back(code); }
};

// Keeps one position, as a cursor does.
struct PositionHolder : IWPParagraphRefHolder {
  // The holder does not own the paragraph. The pointer stays valid only because the callbacks
  // below replace it before the paragraph is gone.
  TParagraph* paragraph = nullptr;
  int position = 0;
  int documentClears = 0;
  void ParagraphLeaving(TParagraph& root, TWPLeaveReason, TParagraph* moveTo, int moveToPos) override {
    // A paragraph leaves together with everything below it, so a position in a child has to move
    // as well.
    if (paragraph == &root || root.IsDescendant(paragraph)) {
      paragraph = moveTo;
      position = moveToPos;
    }
  }
  void BlockCleared(TWPRTFDataBlock& block, TParagraph* newFirst) override {
    // Block() is read from the old paragraph, so the call must come while that paragraph still
    // exists. Positions in other blocks are left alone.
    if (paragraph != nullptr && paragraph->Block() == &block) {
      // This is null when the block was left without a paragraph, and the holder then has no
      // position.
      paragraph = newFirst;
      position = 0;
    }
  }
  void DocumentClearing() override { ++documentClears; }
};

}  // namespace

TEST(Document, BlocksAndTheirNames) {
  TWPRTFDataCollection doc;
  RecordingListener listener;
  doc.AddListener(&listener);
  TWPRTFDataBlock* header = doc.AddBlock(wpIsHeader, wpraOnFirstPage, "first");
  EXPECT_EQ(doc.BlockCount(), 2);
  EXPECT_EQ(doc.BlockAt(1), header);
  EXPECT_EQ(doc.BlockAt(2), nullptr);
  EXPECT_EQ(header->Name(), "first");
  // Serial numbers differ between the blocks of a document, so they can tell blocks apart.
  EXPECT_NE(header->SerialNumber(), doc.Body()->SerialNumber());
  EXPECT_TRUE(header->MustReformat());
  doc.DeleteBlock(header);
  EXPECT_EQ(doc.BlockCount(), 1);
  EXPECT_EQ(listener.codes, (std::vector<int>{wpnBlockAddedOrCleared, wpnBlockRemoved}));

  EXPECT_EQ(PagePropertyKindName(wpIsFootnote), "unused");
  EXPECT_EQ(PagePropertyRangeName(wpraNotOnFirstAndLastPages), "NotOnFirstAndLastPages");
  // The display text is separate from the name that can be looked up: this range is shown as
  // "disabled".
  EXPECT_EQ(PagePropertyRangeDisplayText(wpraIgnored), "disabled");
  TWPPagePropertyRange range{};
  EXPECT_TRUE(PagePropertyRangeFromName("NotOnFirstPage", range));
  EXPECT_EQ(range, wpraNotOnFirstPage);
  // The lookup is strict about letter case, so the lower-case spelling of the name just found is
  // refused.
  EXPECT_FALSE(PagePropertyRangeFromName("notonfirstpage", range));
  TWPParagraphType type{};
  EXPECT_TRUE(ParagraphTypeFromName("blevel", type));
  EXPECT_EQ(type, wpPtBLevel);
  EXPECT_EQ(ParagraphTypeName(wpPtOl), "ol");
}

TEST(Document, ClearBlockKeepsParagraphAttributesAndMovesCursor) {
  TWPRTFDataCollection doc;
  PositionHolder cursor;
  doc.AddRefHolder(&cursor);
  TWPRTFDataBlock* body = doc.Body();
  TParagraph* first = body->FirstPar();
  first->SetText(u"hello", 0);
  first->SetAttr(17, 720);                 // kept: codes 1..59
  first->SetAttr(WPAT_COLWIDTH, 1000);     // dropped
  body->AppendParagraph()->SetText(u"second", 0);
  // The position lies in the second paragraph, which the clear removes. It must end up in the
  // fresh paragraph at 0.
  cursor.paragraph = body->LastPar();
  cursor.position = 3;
  RecordingListener listener;
  doc.AddListener(&listener);

  // With false the block keeps one fresh paragraph, which takes over the kept attributes of the
  // old first one.
  doc.ClearBlock(body, false);
  TParagraph* fresh = body->FirstPar();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->NextPar(), nullptr);
  EXPECT_EQ(fresh->CharCount(), 0);
  EXPECT_EQ(fresh->GetAttr(17, 0), 720);
  EXPECT_FALSE(fresh->HasAttr(WPAT_COLWIDTH));
  EXPECT_EQ(cursor.paragraph, fresh);
  EXPECT_EQ(cursor.position, 0);
  EXPECT_EQ(listener.codes, (std::vector<int>{wpnBlockAddedOrCleared}));

  // With true no paragraph is put back, so the holder is handed null.
  doc.ClearBlock(body, true);
  EXPECT_TRUE(body->IsEmpty());
  EXPECT_EQ(cursor.paragraph, nullptr);
}

TEST(Document, DestroyingAParagraphMovesItsReferencesToTheNextOne) {
  TWPRTFDataCollection doc;
  PositionHolder cursor;
  doc.AddRefHolder(&cursor);
  TWPRTFDataBlock* body = doc.Body();
  TParagraph* a = body->FirstPar();
  a->SetParagraphType(wpPtGroup);
  TParagraph* child = a->AppendChild(nullptr);
  TParagraph* b = body->AppendParagraph();
  // The position is in the child while the parent is destroyed, which tests that the whole subtree
  // is considered.
  cursor.paragraph = child;
  cursor.position = 4;
  doc.SetActiveParagraph(child);
  TParagraph::Destroy(a);
  EXPECT_EQ(cursor.paragraph, b);
  EXPECT_EQ(cursor.position, 0);
  // Unlike the holder's position, the document's active paragraph is not passed on to the next one
  // but becomes null.
  EXPECT_EQ(doc.ActiveParagraph(), nullptr);
  EXPECT_EQ(body->FirstPar(), b);
  // Freeing children moves references to the parent's end.
  b->SetText(u"abc", 0);
  TParagraph* inner = b->AppendChild(nullptr);
  cursor.paragraph = inner;
  // Null as the new child frees the old children. The parent stays, so the position moves to the
  // end of its text, 3 for "abc".
  b->InsertFirstChild(nullptr);
  EXPECT_EQ(cursor.paragraph, b);
  EXPECT_EQ(cursor.position, 3);
}

TEST(Document, ClearDocumentOrderAndTables) {
  TWPRTFDataCollection doc;
  PositionHolder cursor;
  doc.AddRefHolder(&cursor);
  doc.AddBlock(wpIsHeader, wpraOnAllPages, "");
  RecordingListener listener;
  doc.AddListener(&listener);
  // These lines give the tables and the section counter something to lose, so the checks after the
  // clear cannot pass on an untouched document.
  doc.Props()->FindOrAddFont("Courier New");
  doc.Props()->FindOrAddColor(0x123456);
  doc.NewSectionID();
  doc.DefaultFont().SetName("Times New Roman");

  // The flags ask to clear the tables, to reset the page setup and not to create new tables.
  doc.ClearDocument(true, true, false);
  EXPECT_EQ(cursor.documentClears, 1);
  EXPECT_EQ(listener.codes.front(), wpnBeforeClear);
  EXPECT_EQ(listener.codes.back(), wpnAfterClear);
  // The body and the header are both removed. The body found afterwards is a new one.
  EXPECT_EQ(std::count(listener.codes.begin(), listener.codes.end(), wpnBlockRemoved), 2);
  EXPECT_EQ(doc.NextSectionID(), 0);
  EXPECT_EQ(doc.Props()->FontCount(), 2);  // the default font and the default bullet font
  // The first entry of the refilled font table comes from the document's default font, set above.
  EXPECT_EQ(doc.Props()->FontName(0), "Times New Roman");
  EXPECT_EQ(doc.Props()->FontName(1), "Wingdings");
  EXPECT_EQ(doc.Props()->ColorAt(16), kNoColor);
  // What is left is an empty document: a body with one empty paragraph, active, with the cursor in it.
  ASSERT_EQ(doc.BlockCount(), 1);
  TWPRTFDataBlock* body = doc.Body();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(doc.ActiveText(), body);
  ASSERT_NE(body->FirstPar(), nullptr);
  EXPECT_EQ(body->FirstPar()->NextInDocument(), nullptr);
  EXPECT_EQ(doc.Cursor().ActiveParagraph(), body->FirstPar());
  EXPECT_EQ(doc.Cursor().ActivePos(), 0);
}

// After a clear with any arguments, editing works again.
TEST(Document, EditingGoesOnAfterEveryClear) {
  // The third flag is true only where the first two are as well, because any other mix with it
  // throws.
  const bool flags[][3] = {{true, true, false}, {true, true, true}, {false, false, false}, {true, false, false}};
  for (const auto& f : flags) {
    SCOPED_TRACE(std::to_string(f[0]) + std::to_string(f[1]) + std::to_string(f[2]));
    TWPRTFDataCollection doc;
    doc.Body()->FirstPar()->SetText(u"old", 0);
    doc.AddBlock(wpIsHeader, wpraOnAllPages, "");
    doc.ClearDocument(f[0], f[1], f[2]);
    // Typing goes through the document's own cursor, so it works only if the clear has put that
    // cursor into the new body.
    doc.Cursor().TypeText(u"new");
    EXPECT_EQ(doc.Body()->FirstPar()->Text(), u"new");
    EXPECT_EQ(doc.Cursor().ActivePos(), 3);
  }
}

TEST(Document, ClearDocumentKeepsLockedTablesAndChecksNewTables) {
  TWPRTFProps props;
  TWPRTFDataCollection doc(&props);
  props.FindOrAddFont("Courier New");
  // A lock on the tables outranks the request to clear them, so the font added last is still the
  // last entry.
  props.SetLocked(true);
  doc.ClearDocument(true, false, false);
  EXPECT_EQ(props.FontName(props.FontCount() - 1), "Courier New");
  // The three pairs cover every way of leaving out at least one of the two flags that new tables
  // require.
  for (auto [clearTables, resetPageSetup] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
    try {
      doc.ClearDocument(clearTables, resetPageSetup, true);
      // Reached only when nothing was thrown. The failure is noted and the loop goes on to the
      // next pair.
      ADD_FAILURE();
    } catch (const EWPEngineError& e) {
      EXPECT_STREQ(e.what(), "When a new RTFProp object should be set all data must be deleted");
    }
  }
  props.SetLocked(false);
  doc.ClearDocument(true, true, true);
  EXPECT_NE(doc.Props(), &props);
  // The document has given up its slot in the old tables and holds the first one in its new
  // tables.
  EXPECT_EQ(props.DocumentBit(&doc), 0u);
  EXPECT_EQ(doc.DocumentBit(), 1u);
}

TEST(Document, SharedTablesAndNotifyAll) {
  TWPRTFProps props;
  TWPRTFDataCollection a(&props), b(&props);
  RecordingListener la, lb;
  a.AddListener(&la);
  b.AddListener(&lb);
  props.NotifyAllDocuments();
  EXPECT_EQ(la.codes, (std::vector<int>{wpnReformat}));
  EXPECT_EQ(lb.codes, (std::vector<int>{wpnReformat}));
  // Paragraphs of documents sharing tables can move between them.
  TParagraph* p = b.Body()->FirstPar();
  // Taking the paragraph out leaves the body of b without any, which is why CheckHasBody is called
  // further down to supply a new one.
  p->Unlink();
  // Characters refer to their attributes by index into the tables. Both documents use the same
  // tables, so the indices still fit after the move.
  a.Body()->FirstPar()->InsertAfter(p);
  EXPECT_EQ(p->Block(), a.Body());
  b.CheckHasBody();
  EXPECT_NE(b.Body()->FirstPar(), nullptr);
  // A document holding paragraphs cannot switch to other tables.
  TWPRTFProps other;
  // The text of a holds indices into the present tables, which would mean something else in
  // others. The switch is refused and the old tables stay in use.
  EXPECT_THROW(a.SetProps(&other), EWPEngineError);
  EXPECT_EQ(a.Props(), &props);
}

TEST(Document, DisplayAttributeDefaultsAndNotifications) {
  TWPRTFDataCollection doc;
  EXPECT_TRUE(doc.HiddenTextAttr().Hidden());
  EXPECT_EQ(doc.DisplayAttr(wpdaSuperScript).SuperScript(), tsTRUE);
  EXPECT_TRUE(doc.HyperlinkTextAttr().HasTags());
  EXPECT_EQ(doc.HyperlinkTextAttr().CodeOpeningText(), "[a]");
  EXPECT_EQ(doc.HyperlinkTextAttr().UnderlineColor(), 0xFF0000u);  // blue
  EXPECT_EQ(doc.HyperlinkTextAttr().HotTextColor(), 0x0000FFu);    // red
  EXPECT_EQ(doc.BookmarkTextAttr().CodeEmptyText(), "[b:%N/]");
  EXPECT_EQ(doc.InsertPointAttr().CodeOpeningText(), "\u00AB");
  EXPECT_EQ(doc.DisplayAttr(wpdaBackground).BackgroundColor(), 0xF9C6ACu);
  EXPECT_FALSE(doc.ProtectedTextAttr().HasTags());
  EXPECT_TRUE(doc.ProtectedTextAttr().AlsoUseForPrintout());

  RecordingListener listener;
  doc.AddListener(&listener);
  doc.HiddenTextAttr().SetBold(tsTRUE);             // metrics: re-layout
  doc.HiddenTextAttr().SetUnderlineColor(0x00FF00);  // colour: repaint
  doc.HiddenTextAttr().SetUnderlineColor(0x00FF00);  // unchanged: nothing
  // For field objects the code text colour also sets the text colour. The bookmark attribute below
  // keeps the two apart.
  doc.FieldObjectTextAttr().SetCodeTextColor(0x0000FF);
  EXPECT_EQ(doc.FieldObjectTextAttr().TextColor(), 0x0000FFu);
  doc.BookmarkTextAttr().SetCodeTextColor(0x0000FF);
  EXPECT_NE(doc.BookmarkTextAttr().TextColor(), 0x0000FFu);
  // Double underline also switches on the plain underline.
  doc.HiddenTextAttr().SetDoubleUnderline(true);
  EXPECT_EQ(doc.HiddenTextAttr().Underline(), tsTRUE);
  // The later changes may add codes of their own, so just the first two are compared. The
  // assertion stops the test before a shorter list could be read past its end.
  ASSERT_GE(listener.codes.size(), 2u);
  EXPECT_EQ(listener.codes[0], wpnReformat);
  EXPECT_EQ(listener.codes[1], wpnRepaint);
}
