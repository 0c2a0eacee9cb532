// Incremental re-layout: only paragraphs marked for reformatting are formatted again, and the document's
// re-layout notifications mark what they name.
#include <functional>

#include "LayoutTestSupport.h"

namespace zant {
namespace {

using testing_support::LayoutTest;

// Checks that the engine formats again only what an edit or a notification concerns, and that the
// outcome equals a full layout. The tests lay a document out, change it or send a notification,
// and lay it out again. ParagraphsFormatted() then counts the last pass alone, and a dump taken
// before InvalidateBlock is compared with the one after it.
class IncrementalLayout : public LayoutTest {};

TEST_F(IncrementalLayout, OnlyMarkedParagraphsAreFormattedAgain) {
  engine.SetColumnWidthTwips(500);
  for (int i = 0; i < 20; ++i) Add(u"aaa bbb ccccc");
  Layout();
  EXPECT_EQ(engine.ParagraphsFormatted(), 20);
  Layout();
  EXPECT_EQ(engine.ParagraphsFormatted(), 0);

  TParagraph* tenth = body->FirstPar()->NextInDocument();
  // Starting at the second paragraph, eight steps lead to the tenth. Its last word then has six
  // characters, 600 units in a line of 500, so three lines become four.
  for (int i = 0; i < 8; ++i) tenth = tenth->NextInDocument();
  tenth->AppendChar(u'x', 0);  // one more line
  const std::string before = Layout();
  EXPECT_EQ(engine.ParagraphsFormatted(), 1);
  // The paragraphs after it moved down by one line.
  EXPECT_EQ(ParLayout(*tenth->NextPar())->Top, 10 * 3000 + 1000);

  // A full re-layout gives the same result.
  engine.InvalidateBlock(*body);
  EXPECT_EQ(Layout(), before);
  EXPECT_EQ(engine.ParagraphsFormatted(), 20);
}

TEST_F(IncrementalLayout, NotificationsMarkParagraphs) {
  for (int i = 0; i < 6; ++i) Add(u"abc");
  engine.ReformatAll();
  EXPECT_FALSE(engine.ReformatPending());

  TWPNotifyArgs window;
  window.Block = body;
  window.First = 2;
  // Both ends of the range count: 2 to 3 marks two paragraphs, while the call without arguments
  // further down marks all six.
  window.Last = 3;
  doc.Notify(wpnReformatWindow, window);
  EXPECT_TRUE(engine.ReformatPending());
  engine.ReformatAll();
  EXPECT_EQ(engine.ParagraphsFormatted(), 2);

  doc.Notify(wpnReformat);
  engine.ReformatAll();
  EXPECT_EQ(engine.ParagraphsFormatted(), 6);
}

TEST_F(IncrementalLayout, ChangedResolutionMeasuresAgain) {
  TParagraph* p = Add(u"abcd");
  Layout();
  EXPECT_EQ(ParLayout(*p)->Chars[0].Width, 100);
  engine.SetResolution(720, 720);
  Layout();
  EXPECT_EQ(ParLayout(*p)->Chars[0].Width, 50);
  EXPECT_EQ(ParLayout(*p)->Lines[0].Height, 500);
}

TEST_F(IncrementalLayout, EditInsideATableRedoesTheTableOnly) {
  engine.SetColumnWidthTwips(3000);
  Add(u"before");
  TParagraph* table = AddTable({{u"a", u"b"}});
  Add(u"after");
  Layout();
  table->FirstCell()->AppendChar(u'x', 0);
  Layout();
  // The table, its row and its two cells make four, the most that this edit may cost.
  EXPECT_GE(engine.ParagraphsFormatted(), 1);
  EXPECT_LE(engine.ParagraphsFormatted(), 4);
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

using testing_support::LayoutTest;

class TargetedLayout : public LayoutTest {};

TEST_F(TargetedLayout, NamedParagraphIsLaidOutInPlaceAndTheRestMoves) {
  engine.SetColumnWidthTwips(500);
  std::vector<TParagraph*> paragraphs;
  for (int i = 0; i < 8; ++i) paragraphs.push_back(Add(u"aaa bbb ccccc"));
  TParagraph* table = AddTable({{u"a", u"b"}});
  Add(u"after");
  engine.ReformatAll();

  // The steps build on each other in one document, each starting from the full layout that ended
  // the step before.
  struct Step {
    const char* name;
    std::function<TParagraph*()> change;
  };
  const Step steps[] = {
      {"a line more", [&] { return paragraphs[2]; }},
      {"a new paragraph",
       [&] {
         TParagraph* inserted = TParagraph::CreateParagraph(doc.Props(), body);
         paragraphs[3]->InsertAfter(inserted);
         inserted->SetText(u"new one", 0);
         return inserted;
       }},
      {"inside a table", [&] { return table->FirstCell(); }},
      {"the paragraph before changed too",
       [&] {
         // A split leaves the cursor in the second half; the first half changed as well.
         paragraphs[5]->AppendChar(u'y', 0);
         // Only the second half is named. The engine has to find the changed paragraph before it
         // by itself, or the dumps differ.
         return paragraphs[6];
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    TParagraph* changed = step.change();
    changed->AppendChar(u'x', 0);
    TWPNotifyArgs args;
    args.Block = body;
    args.Paragraph = changed;
    doc.Notify(wpnReformatWindow, args);
    engine.ReformatAll();
    EXPECT_LE(engine.ParagraphsFormatted(), 4);
    // Taken before InvalidateBlock, because the full pass would cover up anything the targeted one
    // missed.
    const std::string targeted = DumpBlockLayout(*body);
    engine.InvalidateBlock(*body);
    EXPECT_EQ(Layout(), targeted) << "the same as a full re-layout";
  }
}

TEST_F(TargetedLayout, RemovedParagraphFallsBackToTheWholeBlock) {
  TParagraph* first = Add(u"one");
  TParagraph* second = Add(u"two");
  Add(u"three");
  engine.ReformatAll();
  TWPNotifyArgs args;
  args.Block = body;
  args.Paragraph = second;
  doc.Notify(wpnReformatWindow, args);
  // Destroyed between the notification and the pass, so the named paragraph is gone when the
  // engine runs. The third one must move up to 1000, right below the first.
  TParagraph::Destroy(second);
  EXPECT_NO_THROW(engine.ReformatAll());
  EXPECT_EQ(ParLayout(*first->NextPar())->Top, 1000);
}

}  // namespace
}  // namespace zant
