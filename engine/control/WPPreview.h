// The page preview: shows the pages of a bound editor with its own view settings, and repaints 800 ms after
// the editor's last change (the timer restarts with each change), so that typing repaints it once a pause.
#pragma once

#include <QBasicTimer>

#include "WPRtfEdit.h"

namespace zant {

class TWPCustomRichText;

class TWPPreview : public TWPCustomRtfEdit {
  Q_OBJECT
 public:
  static constexpr int kRefreshDelayMs = 800;

  explicit TWPPreview(QWidget* parent = nullptr);
  ~TWPPreview() override;

  // Binds the preview to an editor (null unbinds).
  void SetWPRichText(TWPCustomRichText* editor);
  TWPCustomRichText* WPRichText() const { return m_editor; }
  // Forgets the editor (it is going away).
  void Unbind();

  bool SinglePageMode() const { return m_core->Arrangement().SinglePageDisplay; }
  void SetSinglePageMode(bool on);
  int Columns() const { return m_core->PageColumns(); }
  void SetColumns(int columns) { m_core->SetPageColumns(columns); }
  int Rows = 1;
  bool ShowPagenumber() const { return m_core->HasViewOption(TWPViewOption::wpShowPageNRinGap); }
  void SetShowPagenumber(bool on);
  bool DrawGrid = false;

  // The bound editor changed its content or display: repaint after the delay (at once without pages).
  void ContentChanged();
  // The bound editor laid out: rebuild the pages shown.
  void LayoutDone();
  bool RefreshPending() const { return m_refresh.isActive(); }
  // One page at a time in a page layout: the vertical bar steps through the pages.
  bool ScrollsByPages() const;

 protected:
  void timerEvent(QTimerEvent* event) override;
  void StopDelayedRepaint() override { m_refresh.stop(); }
  void SyncScrollBars() override;
  void OnScrollBarMoved() override;

 private:
  TWPCustomRichText* m_editor = nullptr;
  QBasicTimer m_refresh;
};

}  // namespace zant
