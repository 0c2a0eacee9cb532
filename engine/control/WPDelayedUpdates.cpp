/*
 * Runs numbered updates at once in synchronous mode, otherwise posts them and drops repeats until
 * delivery. While locked, updates are only marked as held instead of executed. Reformat requests
 * made during a running reformat are ignored.
 */
#include "WPDelayedUpdates.h"

namespace zant {

void TWPDelayedUpdates::Request(int number, int argument) {
  if (m_reformatRunning && (number == wpurReformat || number == wpurPartialReformat)) return;
  if (Synchronous()) {
    Execute(number, argument);
    return;
  }
  if (InRange(number)) {
    // A repeat is dropped together with its argument, so the first argument is the one delivered.
    if (m_pending.test(static_cast<size_t>(number))) return;
    m_pending.set(static_cast<size_t>(number));
  }
  m_post(number, argument);
}

void TWPDelayedUpdates::Deliver(int number, int argument) {
  // The mark is cleared before executing, so a request made by the update itself can be posted
  // again.
  if (InRange(number)) m_pending.reset(static_cast<size_t>(number));
  Execute(number, argument);
}

void TWPDelayedUpdates::Execute(int number, int argument) {
  if (OnDelayedUpdate) OnDelayedUpdate(number, argument);
  if (number == wpurNone) return;
  if (Locked()) {
    if (InRange(number)) m_held.set(static_cast<size_t>(number));
  } else if (m_execute) {
    m_execute(number, argument);
  }
  if (AfterDelayedUpdate) AfterDelayedUpdate(number, argument);
}

void TWPDelayedUpdates::Lock() {
  // Locks nest: only the outermost one empties the held set, and Unlock returns true only when the
  // last one ends.
  if (m_lock++ == 0) m_held.reset();
}

bool TWPDelayedUpdates::Unlock() {
  if (m_lock == 0) return false;
  return --m_lock == 0;
}

void TWPDelayedUpdates::Reset() {
  m_pending.reset();
  m_held.reset();
  m_deferredCaret = false;
}

}  // namespace zant
