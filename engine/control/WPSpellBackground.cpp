// Slices of the whole-document spelling check, one per turn of the event loop.
#include "WPSpellBackground.h"

#include "WPRichText.h"

namespace zant {

TWPSpellBackground::TWPSpellBackground(TWPCustomRtfEdit& editor)
    : QObject(&editor), m_editor(editor), m_check(editor.Core().SpellAsYouGo(), editor.Document()) {
  m_timer.setInterval(0);
  connect(&m_timer, &QTimer::timeout, this, &TWPSpellBackground::Slice);
  m_rest.setSingleShot(true);
  m_rest.setInterval(kRestAfterEdit);
  connect(&m_rest, &QTimer::timeout, this, &TWPSpellBackground::Restart);
  if (auto* rich = qobject_cast<TWPCustomRichText*>(&editor)) {
    connect(rich, &TWPCustomRichText::Changed, &m_rest, qOverload<>(&QTimer::start));
    connect(rich, &TWPCustomRichText::Cleared, this, &TWPSpellBackground::Restart);
    connect(rich, &TWPCustomRichText::LastFileNameChanged, this, &TWPSpellBackground::Restart);
  }
}

void TWPSpellBackground::Restart() {
  m_check.Restart();
  if (m_editor.Core().SpellAsYouGoOn() && m_editor.Core().SpellAsYouGo().HasHooks()) m_timer.start();
}

void TWPSpellBackground::Slice() {
  TWPEditorCore& core = m_editor.Core();
  const bool done = !core.SpellAsYouGoOn() || m_check.Step(kSlice);
  if (m_check.MarksChanged()) m_editor.InvalidateView();
  // A timer without interval fires on every turn: it is stopped once the document is done.
  if (done) m_timer.stop();
}

}  // namespace zant
