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

  // Follows the editor's changes and loads; checks only while spell-as-you-go has hooks.
  explicit TWPSpellBackground(TWPCustomRtfEdit& editor);

  // Checks the document again from its start, beginning at the next turn of the event loop.
  void Restart();
  bool Running() const { return m_timer.isActive(); }

 private:
  void Slice();

  TWPCustomRtfEdit& m_editor;
  TWPSpellDocumentCheck m_check;
  QTimer m_timer;
};

}  // namespace zant
