// Delayed updates of the editor: document notifications only mark a request; each request number is queued
// at most once and carried out later from the event loop, so a burst of edits costs one layout and one
// repaint. No Qt here: the host hands in how a request is posted (the widget posts a Qt event).
#pragma once

#include <bitset>
#include <functional>

namespace zant {

// Request numbers.
enum TWPUpdateRequest : int {
  wpurNone = 0,
  wpurReformat = 1,
  wpurArrange = 2,
  wpurRepaint = 3,
  wpurStates = 4,
  wpurSelection = 5,
  wpurCursor = 6,
  wpurUndoStates = 7,
  wpurFocus = 8,
  wpurCursorAlternate = 10,
  wpurScrollPosition = 11,
  wpurScrollPositionAlt = 13,
  wpurShowCaret = 14,
  wpurPreview = 15,
  wpurPartialReformat = 16,
  wpurEnsureCursor = 18,
  wpurScrollBars = 19,
  wpurSize = 20,
  wpurSelectionQuiet = 21,
};

constexpr int kMaxQueuedRequest = 200;

class TWPDelayedUpdates {
 public:
  using TPost = std::function<void(int number, int argument)>;
  using TExecute = std::function<void(int number, int argument)>;
  using THostEvent = std::function<void(int& number, int argument)>;

  // How a request reaches the event loop; without it (or in synchronous mode) requests run at once.
  void SetPoster(TPost post) { m_post = std::move(post); }
  // What carrying out a request does.
  void SetExecutor(TExecute execute) { m_execute = std::move(execute); }
  void SetSynchronous(bool on) { m_synchronous = on; }
  bool Synchronous() const { return m_synchronous || !m_post; }

  // Raised before a request is carried out (the host may change the number; 0 drops it) and after it.
  THostEvent OnDelayedUpdate;
  THostEvent AfterDelayedUpdate;

  // Posts a request unless the same number is already queued.
  void Request(int number, int argument = 0);
  // The queued request arrives from the event loop.
  void Deliver(int number, int argument);
  // Carries a request out now (the host event, the lock test, the action).
  void Execute(int number, int argument = 0);

  bool Pending(int number) const { return InRange(number) && m_pending.test(static_cast<size_t>(number)); }
  bool HeldBack(int number) const { return InRange(number) && m_held.test(static_cast<size_t>(number)); }
  bool AnyHeldBack() const { return m_held.any(); }

  // Update lock: requests that arrive meanwhile are only remembered.
  void Lock();
  // Returns true when the outermost lock ended.
  bool Unlock();
  int LockCount() const { return m_lock; }
  bool Locked() const { return m_lock > 0; }

  // Re-layout in progress: new layout requests are dropped.
  void SetReformatRunning(bool on) { m_reformatRunning = on; }
  bool ReformatRunning() const { return m_reformatRunning; }
  // A cursor request came while a layout was pending; the caret follows after the layout.
  void SetDeferredCaret(bool on) { m_deferredCaret = on; }
  bool DeferredCaret() const { return m_deferredCaret; }

  // Forgets every queued request (the window goes away).
  void Reset();

 private:
  static bool InRange(int number) { return number >= 1 && number <= kMaxQueuedRequest; }

  TPost m_post;
  TExecute m_execute;
  bool m_synchronous = false;
  std::bitset<kMaxQueuedRequest + 1> m_pending;
  std::bitset<kMaxQueuedRequest + 1> m_held;
  int m_lock = 0;
  bool m_reformatRunning = false;
  bool m_deferredCaret = false;
};

// Keeps the editor's updates locked for a scope; unlocks on every path, exceptions included.
template <class TEditor>
class TWPUpdateGuard {
 public:
  explicit TWPUpdateGuard(TEditor& editor) : m_editor(editor) { m_editor.BeginUpdate(); }
  ~TWPUpdateGuard() { m_editor.EndUpdate(); }
  TWPUpdateGuard(const TWPUpdateGuard&) = delete;
  TWPUpdateGuard& operator=(const TWPUpdateGuard&) = delete;

 private:
  TEditor& m_editor;
};

}  // namespace zant
