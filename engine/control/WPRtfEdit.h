// The editor window: TWPCustomRTFControl is the scroll area, TWPCustomRtfEdit shows the core's pages in it
// (only the visible ones, scaled for zoom and the device pixel ratio), runs the delayed updates through the
// event queue, keeps the scroll bars, draws the caret and hands keys and the mouse to their tables.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QEvent>
#include <QRegion>

#include <functional>
#include <memory>

#include "WPEditorCore.h"
#include "WPQtPlatform.h"

namespace zant {

class TWPDragDrop;
class TWPKeyboard;
class TWPMouse;

// The event that carries a delayed update request through the event queue.
class TWPDelayedUpdateEvent : public QEvent {
 public:
  TWPDelayedUpdateEvent(int number, int argument) : QEvent(EventType()), Number(number), Argument(argument) {}
  static QEvent::Type EventType();
  const int Number;
  const int Argument;
};

class TWPCustomRTFControl : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TWPCustomRTFControl(QWidget* parent = nullptr);
};

class TWPCustomRtfEdit : public TWPCustomRTFControl, public IWPEditorView {
  Q_OBJECT
 public:
  explicit TWPCustomRtfEdit(QWidget* parent = nullptr);
  ~TWPCustomRtfEdit() override;

  TWPEditorCore& Core() { return *m_core; }
  TWPRTFDataCollection& Document() { return m_core->Document(); }
  TWPRTFDataCursor& Cursor() { return m_core->Cursor(); }
  // Drag and drop of text, files and other programs' data, with the editor's clipboard options.
  TWPDragDrop& DragDrop() { return *m_dragDrop; }

  // Update bracket; see TWPUpdateGuard for a scoped one.
  void BeginUpdate() { m_core->BeginUpdate(); }
  void EndUpdate() { m_core->EndUpdate(); }
  // Requests run at once instead of through the event queue.
  void SetSynchronous(bool on) { m_core->Updates().SetSynchronous(on); }

  // View.
  int Zooming() const { return m_core->Zooming(); }
  void SetZooming(int percent) { m_core->SetZooming(percent); }
  void ZoomIn() { m_core->ZoomIn(); }
  void ZoomOut() { m_core->ZoomOut(); }
  TWPAutoZoom AutoZoom() const { return m_core->AutoZoom(); }
  void SetAutoZoom(TWPAutoZoom zoom) { m_core->SetAutoZoom(zoom); }
  TWPLayoutMode LayoutMode() const { return m_core->LayoutMode(); }
  void SetLayoutMode(TWPLayoutMode mode) { m_core->SetLayoutMode(mode); }
  uint32_t ViewOptions() const { return m_core->ViewOptions(); }
  void SetViewOptions(uint32_t options) { m_core->SetViewOptions(options); }
  bool WordWrap() const { return m_core->WordWrap(); }
  void SetWordWrap(bool on) { m_core->SetWordWrap(on); }
  int PageNumber() const { return m_core->PageNumber(); }
  void SetPageNumber(int page) { m_core->SetPageNumber(page); }
  int PageCount() { return m_core->PageCount(); }
  void SetScrollBarsShown(TWPScrollBars bars);
  // Lays out what is pending and arranges the pages now.
  void ReformatNow();

  // The page hint of thumb tracking; a host may paint it itself (handled) or change its text.
  std::function<void(QPainter& painter, bool& handled, QString& text, int pageCount, int pageNumber)> OnPaintPageHint;
  void SetThumbTracking(bool on);
  bool ThumbTracking() const { return m_thumbTracking; }

  // The keyboard and mouse of the window.
  TWPKeyboard& Keyboard() { return *m_keyboard; }
  TWPMouse& Mouse() { return *m_mouse; }
  const QString& PreeditText() const { return m_preedit; }
  // Paint counter for tests and benchmarks.
  int PaintCount() const { return m_paintCount; }
  // What the core invalidated since the last paint, in viewport pixels (a hidden window paints nothing:
  // benchmarks and tests paint this themselves); taking it empties it.
  QRegion TakeInvalidated();
  // Paints the desktop region (desktop pixels) into a painter whose device is at least that large.
  void PaintDesktopRegion(QPainter& painter, const QRect& desktopRect);
  // The same for a view whose pages repeat without end (wpInfiniteTextArea): the region is taken modulo the
  // desktop height, the first page following the last one 2 pixels further down.
  void PaintRepeatingRegion(QPainter& painter, const QRect& desktopRect);

  // IWPEditorView
  void InvalidateView() override;
  void InvalidateDesktop(const TWPRect& rect) override;
  void ScrollBarsChanged() override;
  void CaretChanged() override;
  bool ViewHasFocus() const override;
  void TakeFocus() override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Tab types a tab instead of moving the focus.
  bool focusNextPrevChild(bool) override { return false; }
  // A bound preview wants its own timer; the editor has none.
  virtual void StopDelayedRepaint() {}
  // The scroll bars from the view's position, and the position from the bars (a preview may scroll by pages).
  virtual void SyncScrollBars();
  virtual void OnScrollBarMoved();
  bool SyncingBars() const { return m_syncingBars; }
  void SetSyncingBars(bool on) { m_syncingBars = on; }

  std::unique_ptr<TWPQtPlatform> m_platform;
  std::unique_ptr<TWPEditorCore> m_core;

 private:
  QRect CaretViewRect();
  QRect PreeditRect() const;
  void PaintPreedit(QPainter& painter);
  void PaintDragGuides(QPainter& painter);

  std::unique_ptr<TWPKeyboard> m_keyboard;
  std::unique_ptr<TWPMouse> m_mouse;
  std::unique_ptr<TWPDragDrop> m_dragDrop;
  // A press in the selection waits to see whether the mouse drags it or only clicks.
  bool m_dragPending = false;
  QPoint m_dragPress;
  void StartDrag();
  bool m_syncingBars = false;
  TWPScrollBarValues m_vbar;
  TWPScrollBarValues m_hbar;
  QBasicTimer m_caretTimer;
  bool m_caretOn = false;
  QRect m_caretRect;
  QString m_preedit;  // the input method's composition shown at the caret
  int m_paintCount = 0;
  QRegion m_invalidated;
  bool m_thumbTracking = false;
};

}  // namespace zant
