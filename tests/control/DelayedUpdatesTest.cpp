// Delayed updates: notifications only mark, requests are queued once each and run later; update locks hold
// them back; hosts may rewrite requests; windowless editors run them at once.
#include <QApplication>
#include <QElapsedTimer>

#include <stdexcept>

#include "EditorTestSupport.h"
#include "WPDispatcher.h"
#include "WPRichText.h"

namespace zant::test {
namespace {

// Checks the queue that stands between document changes and layout, arrangement, painting and the
// caret. Most cases use TQueuedCore, where requests collect in Queue until Drain delivers them, so
// counters can be read on both sides of that step; others run a real widget with its event loop or
// a core without a poster. Counters are compared with a value taken earlier in the same test,
// since the setup may already have raised them. The environment is registered during static
// initialization, before the tests run, and GoogleTest owns the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtWidgetsEnvironment);

TEST(DelayedUpdates, TenChangesQueueOneLayout) {
  TQueuedCore q;
  const int layouts = q.Core.LayoutCount();
  for (int i = 0; i < 10; ++i) q.Core.InsertText(u"abc ");
  // The request may be a partial or a full layout, but ten insertions together leave just one of
  // them in the queue.
  EXPECT_EQ(q.Queued(wpurPartialReformat) + q.Queued(wpurReformat), 1);
  EXPECT_EQ(q.Core.LayoutCount(), layouts) << "a notification must only mark";
  q.Drain();
  EXPECT_EQ(q.Core.LayoutCount(), layouts + 1);
  EXPECT_EQ(q.Core.Cursor().ActiveParagraph()->Text(), std::u16string_view(u"abc abc abc abc abc abc abc abc abc abc "));
}

TEST(DelayedUpdates, TenChangesPaintTheWindowOnce) {
  TWPRichText editor;
  editor.resize(900, 700);
  editor.show();
  // Lets the events of showing the window run out, so its first paints are not counted among those
  // of the insertions.
  ProcessEventsFor(100);
  editor.Core().SetReadonly(false);
  const int layouts = editor.Core().LayoutCount();
  const int paints = editor.PaintCount();
  for (int i = 0; i < 10; ++i) editor.InsertText("x");
  EXPECT_EQ(editor.PaintCount(), paints);
  ProcessEventsFor(150);
  EXPECT_EQ(editor.Core().LayoutCount(), layouts + 1);
  EXPECT_EQ(editor.PaintCount(), paints + 1);
}

TEST(DelayedUpdates, TypingRepaintsFromItsPageDown) {
  TQueuedCore q;
  q.Core.SetViewportSize(800, 1600);
  {
    TWPCoreUpdateGuard guard(q.Core);
    // The form feed starts a new paragraph on a second page, so "nine" is the ninth paragraph,
    // eight steps from the first, and the third on that page.
    q.Core.Cursor().TypeText(u"one\rtwo\rthree\rfour\rfive\rsix\fseven\reight\rnine\rten\releven\rtwelve");
  }
  q.Drain();
  const std::vector<TWPDisplayPage>& pages = q.Core.Arrangement().Pages();
  ASSERT_EQ(pages.size(), 2u);
  TParagraph* nine = q.Core.Document().Body()->FirstPar();
  for (int i = 0; i < 8; ++i) nine = nine->NextPar();
  ASSERT_EQ(nine->Text(), std::u16string_view(u"nine"));
  q.Core.Cursor().GotoPosition(nine, 4);
  // Delivers the cursor move on its own, so that LastRect below stems from the typing.
  q.Drain();
  q.Core.InsertText(u" more");
  ASSERT_EQ(q.Queued(wpurReformat), 0) << "typing lays out only its paragraph";
  q.Drain();
  // The repainted area may begin up to 4 units above the second page, but not further up on the
  // first.
  EXPECT_GE(q.View.LastRect.Top, pages[1].Rect.Top - 4) << "the first page is not repainted";
  EXPECT_GT(q.View.LastRect.Bottom, q.View.LastRect.Top);
}

TEST(DelayedUpdates, CaretWaitsForPendingLayout) {
  TQueuedCore q;
  q.Core.InsertText(u"Hello world");
  q.Drain();
  TParagraph* p = q.Core.Cursor().ActiveParagraph();
  // The cursor request comes first, the layout request after it.
  q.Core.Cursor().GotoPosition(p, 5);
  q.Core.InsertText(u"!");
  ASSERT_FALSE(q.Queue.empty());
  ASSERT_EQ(q.Queue.front().first, wpurCursor);
  const int carets = q.View.CaretUpdates;
  const int layouts = q.Core.LayoutCount();
  // The pair is copied, not referenced, because pop_front destroys the queue entry before its
  // values are used.
  const auto [number, argument] = q.Queue.front();
  q.Queue.pop_front();
  // Delivers the cursor request alone, ahead of the layout it depends on. It must be remembered as
  // deferred, and the Drain below makes up for it after the layout.
  q.Core.Updates().Deliver(number, argument);
  EXPECT_EQ(q.View.CaretUpdates, carets) << "the caret must not be placed on stale lines";
  EXPECT_TRUE(q.Core.Updates().DeferredCaret());
  q.Drain();
  EXPECT_EQ(q.Core.LayoutCount(), layouts + 1);
  EXPECT_GT(q.View.CaretUpdates, carets);
  EXPECT_FALSE(q.Core.Updates().DeferredCaret());
}

TEST(DelayedUpdates, NestedLocksHoldEverythingUntilTheOutermostEnd) {
  TQueuedCore q;
  const int layouts = q.Core.LayoutCount();
  q.Core.BeginUpdate();
  q.Core.BeginUpdate();
  for (int i = 0; i < 3; ++i) q.Core.InsertText(u"text ");
  q.Core.Document().Notify(wpnRepaint);
  // Read after the changes, so the comparison below shows that draining under the lock invalidates
  // nothing more.
  const int invalidations = q.View.Invalidations;
  q.Drain();
  EXPECT_EQ(q.Core.LayoutCount(), layouts);
  EXPECT_EQ(q.View.Invalidations, invalidations);
  EXPECT_TRUE(q.Core.Updates().HeldBack(wpurRepaint));
  // The inner end only lowers the count from 2 to 1 and runs nothing.
  q.Core.EndUpdate();
  EXPECT_EQ(q.Core.LayoutCount(), layouts);
  EXPECT_EQ(q.Core.Updates().LockCount(), 1);
  // The outermost end runs the held requests itself: the layout is counted without another Drain.
  q.Core.EndUpdate();
  EXPECT_EQ(q.Core.LayoutCount(), layouts + 1);
  EXPECT_GT(q.View.Invalidations, invalidations);
  EXPECT_EQ(q.Core.Updates().LockCount(), 0);
}

TEST(DelayedUpdates, GuardUnlocksWhenAnExceptionLeavesTheBracket) {
  TQueuedCore q;
  const int layouts = q.Core.LayoutCount();
  try {
    // The guard's destructor runs while the exception unwinds the block, so the lock is released
    // and the held layout is done before the checks after the catch.
    TWPCoreUpdateGuard guard(q.Core);
    q.Core.InsertText(u"before the failure");
    throw std::runtime_error("failed in the middle");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(q.Core.Updates().LockCount(), 0);
  EXPECT_EQ(q.Core.LayoutCount(), layouts + 1);
  q.Core.InsertText(u"!");
  q.Drain();
  EXPECT_EQ(q.Core.LayoutCount(), layouts + 2) << "updates run again after the bracket";
}

TEST(DelayedUpdates, StatesAreCurrentAfterTheOutermostEnd) {
  TQueuedCore q;
  q.View.Focus = false;  // no cursor requests at all: only the end of the bracket updates the states
  q.Core.InsertText(u"bold text");
  q.Drain();
  {
    TWPCoreUpdateGuard guard(q.Core);
    q.Core.SelectAll();
    // Runs while the lock is held. The checks after the block call neither Drain nor UpdateStates,
    // so leaving the guard has to refresh the states.
    q.Core.Dispatcher().Execute(wpcgCharacter, 2);
  }
  EXPECT_TRUE(q.Core.Dispatcher().Down(wpcgCharacter, 2));
  EXPECT_FALSE(q.Core.Dispatcher().Disabled(wpcgEdit, 1));
  EXPECT_FALSE(q.Core.Dispatcher().Disabled(wpcgEdit, 9)) << "undo is possible after typing";
}

TEST(DelayedUpdates, HostMayRewriteOrDropARequest) {
  // From is the request as queued and To what the host puts in its place; the two flags tell which
  // effects must follow.
  struct TCase {
    int From;
    int To;
    bool Arranged;
    bool Invalidated;
  };
  // Rewriting to wpurNone drops the request, rewriting to an arrangement also invalidates the
  // view, and an unchanged repaint invalidates without arranging.
  const TCase cases[] = {{wpurRepaint, wpurNone, false, false},
                         {wpurRepaint, wpurArrange, true, true},
                         {wpurRepaint, wpurRepaint, false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
    TQueuedCore q;
    std::vector<int> seen;
    // The number is passed by reference, so assigning to it changes the request that is carried
    // out.
    q.Core.Updates().OnDelayedUpdate = [&](int& number, int) {
      if (number == c.From) number = c.To;
    };
    q.Core.Updates().AfterDelayedUpdate = [&](int& number, int) { seen.push_back(number); };
    const int arranged = q.Core.ArrangeCount();
    const int invalidations = q.View.Invalidations;
    q.Core.Document().Notify(wpnRepaint);
    q.Drain();
    EXPECT_EQ(q.Core.ArrangeCount() > arranged, c.Arranged);
    EXPECT_EQ(q.View.Invalidations > invalidations, c.Invalidated);
    // The callback afterwards is called for requests that ran, also rewritten ones, but not for a
    // dropped one.
    EXPECT_EQ(seen.empty(), c.To == wpurNone);
  }
}

TEST(DelayedUpdates, SynchronousModeRunsRequestsAtOnce) {
  TQueuedCore q;
  q.Core.Updates().SetSynchronous(true);
  const int layouts = q.Core.LayoutCount();
  q.Core.InsertText(u"now");
  EXPECT_TRUE(q.Queue.empty());
  EXPECT_EQ(q.Core.LayoutCount(), layouts + 1);
}

TEST(DelayedUpdates, WindowlessCoreWithoutPosterIsSynchronous) {
  TWPQtPlatform platform;
  TWPEditorCore core(platform);
  // No one has switched this on: a core without a poster chooses it itself, so the text is laid
  // out when InsertText returns.
  EXPECT_TRUE(core.Updates().Synchronous());
  core.InsertText(u"laid out at once");
  EXPECT_FALSE(core.ReformatPending());
  EXPECT_GE(core.PageCount(), 1);
}

}  // namespace
}  // namespace zant::test

namespace zant::test {
namespace {

// Per page: its first paragraph's text and its number of lines.
std::vector<std::pair<std::u16string, size_t>> PageDump(TWPEditorCore& core) {
  std::vector<std::pair<std::u16string, size_t>> dump;
  TWPVirtPageList& pages = core.Paginator().Pages(*core.Document().Body());
  for (int i = 0; i < pages.Count(); ++i) {
    const TWPVirtPage& page = pages.Page(i);
    // A page may have no first paragraph; it is then listed with an empty text and still compared
    // by its number of lines.
    dump.emplace_back(page.FirstParagraph != nullptr ? std::u16string(page.FirstParagraph->Text()) : u"",
                      page.Lines.size());
  }
  return dump;
}

TEST(DelayedUpdates, EnterLaysOutOnlyTheSplitParagraph) {
  TQueuedCore q;
  {
    TWPCoreUpdateGuard guard(q.Core);
    std::u16string text;
    // The letter identifies a paragraph: index 120 gives 120 % 26 = 16, which is "q", the one
    // split below.
    for (int i = 0; i < 300; ++i) text += u"paragraph number " + std::u16string(1, u'a' + i % 26) + u"\r";
    q.Core.Cursor().TypeText(text);
  }
  q.Drain();
  TParagraph* p = q.Core.Document().Body()->FirstPar();
  for (int i = 0; i < 120; ++i) p = p->NextPar();
  // "paragraph" has 9 letters, so the break leaves it on the first half and " number q" on the
  // second.
  q.Core.Cursor().GotoPosition(p, 9);
  q.Drain();
  ASSERT_TRUE(q.Core.BreakParagraph());
  EXPECT_EQ(q.Queued(wpurReformat), 0) << "no full layout for a paragraph break";
  q.Drain();
  EXPECT_EQ(q.Core.Cursor().ActiveParagraph()->Text(), std::u16string_view(u" number q"));
  // Taken before the full layout, so the two dumps compare the incremental result with one built
  // from scratch.
  const auto incremental = PageDump(q.Core);
  q.Core.ReformatAll();
  q.Drain();
  EXPECT_EQ(PageDump(q.Core), incremental) << "the same pages as a full layout";
  const auto split = PageDump(q.Core);
  // Joining again with Backspace and splitting with Enter: only the paragraphs there are laid out.
  ASSERT_TRUE(q.Core.LocalParagraphEdit([&] { return q.Core.Cursor().Backspace(); }));
  // Backspace at the start of " number q" joins it to the paragraph before; done through
  // LocalParagraphEdit, it queues no full layout.
  EXPECT_EQ(q.Queued(wpurReformat), 0);
  q.Drain();
  EXPECT_EQ(q.Core.Cursor().ActiveParagraph()->Text(), std::u16string_view(u"paragraph number q"));
  const auto joined = PageDump(q.Core);
  q.Core.ReformatAll();
  q.Drain();
  EXPECT_EQ(PageDump(q.Core), joined);
  // The caret stands at the joint again, so this break must give the same pages as the first one.
  ASSERT_TRUE(q.Core.BreakParagraph());
  q.Drain();
  EXPECT_EQ(PageDump(q.Core), split);
  q.Core.Cursor().GotoPosition(q.Core.Document().Body()->FirstPar(), 0);
  q.Core.InsertText(u"x");  // a step of its own, undone first
  q.Drain();
  EXPECT_TRUE(q.Core.Undo());
  EXPECT_EQ(q.Queued(wpurReformat), 0) << "undo lays out what it put back";
  q.Drain();
  EXPECT_EQ(PageDump(q.Core), split);
  // The first Undo removed only the "x" and kept the split; this one takes back the second break,
  // so the paragraph at index 120 is whole again.
  EXPECT_TRUE(q.Core.Undo());
  q.Drain();
  TParagraph* restored = q.Core.Document().Body()->FirstPar();
  for (int i = 0; i < 120; ++i) restored = restored->NextPar();
  EXPECT_EQ(restored->Text(), std::u16string_view(u"paragraph number q"));
  const auto undone = PageDump(q.Core);
  q.Core.ReformatAll();
  q.Drain();
  EXPECT_EQ(PageDump(q.Core), undone) << "the same pages as a full layout after undo";
}

}  // namespace
}  // namespace zant::test

namespace zant::test {
namespace {

TEST(DelayedUpdates, PaintInsideABracketLaysNothingOut) {
  TWPRichText editor;
  editor.resize(600, 400);
  editor.show();
  ProcessEventsFor(50);
  const int layouts = editor.Core().LayoutCount();
  editor.BeginUpdate();
  editor.InsertText("inside the bracket");
  // Forces a paint at once, past the queue. It has to work with the old lines, since a layout here
  // would break the bracket.
  editor.viewport()->repaint();
  ProcessEventsFor(50);
  EXPECT_EQ(editor.Core().LayoutCount(), layouts);
  editor.EndUpdate();
  EXPECT_EQ(editor.Core().LayoutCount(), layouts + 1);
  ProcessEventsFor(50);
  // The layout was already done by EndUpdate, so the events processed afterwards must not add a
  // second one.
  EXPECT_EQ(editor.Core().LayoutCount(), layouts + 1);
}

}  // namespace
}  // namespace zant::test
