/*
 * Shows another editor's pages through a read-only core of its own. Binding makes the editor's
 * core the page source and sets two callbacks there: a finished layout arranges the pages at once,
 * while a content change only starts the delay timer. The editor also points back to the preview,
 * so the link must be taken down whichever of the two goes first. In single page mode over a page
 * layout, the vertical bar counts pages.
 */
#include "WPPreview.h"

#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

#include "WPRichText.h"

namespace zant {

TWPPreview::TWPPreview(QWidget* parent) : TWPCustomRtfEdit(parent) {
  TWPEditorCore& core = *m_core;
  core.SetReadonly(true);
  core.SetViewOptions(ViewBit(TWPViewOption::wpHideSelection) | ViewBit(TWPViewOption::wpDisableMisspellMarkers) |
                      ViewBit(TWPViewOption::wpDontGrayHeaderFooterInLayout) |
                      ViewBit(TWPViewOption::wpUseOwnDoubleBuffer));
  core.Cursor().Options().DisableSelection = true;
  core.SetOffsets(72, 72, 72, 72);
  setFocusPolicy(Qt::ClickFocus);
}

// The callbacks hold this pointer, so they must leave the editor before the preview is gone.
TWPPreview::~TWPPreview() { SetWPRichText(nullptr); }

void TWPPreview::SetWPRichText(TWPCustomRichText* editor) {
  if (m_editor == editor) return;
  if (m_editor != nullptr) {
    m_editor->Core().OnLayoutDone = nullptr;
    m_editor->Core().OnContentChanged = nullptr;
    m_editor->BindPreview(nullptr);
  }
  m_editor = editor;
  m_core->SetPageSource(editor != nullptr ? &editor->Core() : nullptr);
  if (editor != nullptr) {
    editor->BindPreview(this);
    editor->Core().OnLayoutDone = [this] { LayoutDone(); };
    editor->Core().OnContentChanged = [this] { ContentChanged(); };
  }
  LayoutDone();
  viewport()->update();
}

void TWPPreview::Unbind() {
  m_editor = nullptr;
  // Nothing is called on the editor here, since it is being destroyed; only this side lets go.
  m_core->SetPageSource(nullptr);
  m_refresh.stop();
  LayoutDone();
  viewport()->update();
}

void TWPPreview::SetSinglePageMode(bool on) {
  m_core->Arrangement().SinglePageDisplay = on;
  // CurrentPage counts from 1, so zero or less means that no page was chosen yet.
  if (on && m_core->Arrangement().CurrentPage <= 0) m_core->Arrangement().CurrentPage = 1;
  LayoutDone();
  viewport()->update();
}

void TWPPreview::SetShowPagenumber(bool on) {
  uint32_t options = m_core->ViewOptions();
  const uint32_t bit = ViewBit(TWPViewOption::wpShowPageNRinGap);
  m_core->SetViewOptions(on ? (options | bit) : (options & ~bit));
}

void TWPPreview::ContentChanged() {
  // The preview shows no caret, so only a preview without pages repaints at once.
  if (m_core->Arrangement().Pages().empty()) {
    viewport()->update();
    return;
  }
  m_refresh.start(kRefreshDelayMs, this);
}

void TWPPreview::LayoutDone() { m_core->ArrangeNow(); }

bool TWPPreview::ScrollsByPages() const {
  const TWPLayoutMode mode = m_core->LayoutMode();
  return SinglePageMode() && (mode == wplayLayout || mode == wplayFullLayout);
}

void TWPPreview::SyncScrollBars() {
  if (!ScrollsByPages()) {
    TWPCustomRtfEdit::SyncScrollBars();
    return;
  }
  // Setting range and value emits valueChanged, which must not pass for the user's scrolling.
  SetSyncingBars(true);
  QScrollBar* bar = verticalScrollBar();
  // Values are page indexes: five pages give 0 to 4.
  bar->setRange(0, std::max(0, m_core->PageCount() - 1));
  bar->setPageStep(std::max(1, Columns()));
  bar->setSingleStep(1);
  bar->setValue(std::max(0, m_core->PageNumber()));
  bar->setEnabled(m_core->PageCount() > 1);
  SetSyncingBars(false);
}

void TWPPreview::OnScrollBarMoved() {
  if (!ScrollsByPages()) {
    TWPCustomRtfEdit::OnScrollBarMoved();
    return;
  }
  m_core->SetPageNumber(verticalScrollBar()->value());
  // Puts the bar on the page the core really took.
  SyncScrollBars();
}

void TWPPreview::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_refresh.timerId()) {
    m_refresh.stop();
    viewport()->update();
    return;
  }
  TWPCustomRtfEdit::timerEvent(event);
}

}  // namespace zant
