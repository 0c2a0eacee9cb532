// The whole-document spelling check of an editor, run in short slices from the event loop: the window stays
// responsive while a large document is marked, and repaints as marks arrive.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

#include "WPSpellAsYouGo.h"

namespace zant {

class TWPCustomRtfEdit;

class TWPSpellBackground : public QObject {
  Q_OBJECT
 public:
  // The longest a slice may keep the event loop waiting.
  static constexpr std::chrono::milliseconds kSlice{15};
  // After an edit the check starts again once the keys have rested this long (the edited text itself is
  // checked as it is laid out).
  static constexpr std::chrono::milliseconds kRestAfterEdit{500};

  // Follows the editor's loads and, once typing rests, its changes; checks only while spell-as-you-go has hooks.
  explicit TWPSpellBackground(TWPCustomRtfEdit& editor);

  // Checks the document again from its start, beginning at the next turn of the event loop.
  void Restart();
  bool Running() const { return m_timer.isActive(); }

 private:
  void Slice();

  TWPCustomRtfEdit& m_editor;
  TWPSpellDocumentCheck m_check;
  QTimer m_timer;
  QTimer m_rest;
};

}  // namespace zant
