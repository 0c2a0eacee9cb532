/*
 * Shows the core's laid-out pages in a Qt scroll area and turns Qt events into calls on the core,
 * the keyboard, the mouse and the drag-and-drop objects. The core calls back through the view
 * interface to invalidate areas, move the caret and refresh the bars, while its delayed updates
 * return as posted events that event() delivers. Painting runs any pending layout before it draws,
 * then puts the composition, guides, carets and page hint on top. The core works in desktop pixels
 * and Qt in viewport pixels, so mouse points gain the scroll position on the way in and rectangles
 * lose it on the way out.
 */
#include "WPRtfEdit.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "WPDragDrop.h"
#include "WPKeyboard.h"
#include "WPMouse.h"
#include "WPPageHint.h"

namespace zant {

namespace {

constexpr int kCaretBlinkMs = 530;
constexpr int kDragStartPixels = 2;  // the mouse moves this far from the press before a drag starts

// Ctrl copies what a drag would otherwise move.
Qt::DropAction DropActionOf(const QDropEvent& event) {
  return (event.modifiers() & Qt::ControlModifier) != 0 ? Qt::CopyAction : Qt::MoveAction;
}

// A press on a picture's handle, a selected picture or a table border resizes or moves rather than drags.
bool StartsResizing(Qt::CursorShape shape) {
  // The hover cursor serves as the test for what a press would do. A resize or move shape missing
  // from this list would let the press wait for a text drag instead of reaching the mouse object.
  switch (shape) {
    case Qt::SizeFDiagCursor:
    case Qt::SizeBDiagCursor:
    case Qt::SizeVerCursor:
    case Qt::SizeHorCursor:
    case Qt::SplitHCursor:
    case Qt::SplitVCursor:
    case Qt::SizeAllCursor:
      return true;
    default:
      return false;
  }
}

// The event that inserts the typed-ahead characters once the keys queued up before it were read.
QEvent::Type TypeAheadEventType() {
  // The static registers the type once, on the first call; registering on each call would give
  // every event a different type and event() would not recognise it.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

// Registered once and kept in a static, so the constructor of the event and the comparison in
// event() see the same number.
QEvent::Type TWPDelayedUpdateEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

TWPCustomRTFControl::TWPCustomRTFControl(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the viewport before a paint event. paintEvent relies on this when it returns
  // early and leaves the old pixels standing.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::IBeamCursor);
  setAttribute(Qt::WA_InputMethodEnabled);
}

// The core holds on to the platform given here, so m_platform has to be declared before m_core:
// members are built in that order and destroyed in the reverse one.
TWPCustomRtfEdit::TWPCustomRtfEdit(QWidget* parent)
    : TWPCustomRTFControl(parent), m_platform(std::make_unique<TWPQtPlatform>()),
      m_core(std::make_unique<TWPEditorCore>(*m_platform)) {
  m_core->SetView(this);
  m_core->SetDisplayResolution(std::max(1, logicalDpiY()));
  // Requests become posted events, so they run from the event loop and not inside the call that
  // made them. Qt's queue owns the event and deletes it after delivery.
  m_core->Updates().SetPoster([this](int number, int argument) {
    QCoreApplication::postEvent(this, new TWPDelayedUpdateEvent(number, argument));
  });
  // Paper in the system's window colour on the button-shadow desktop.
  const auto bgr = [](const QColor& c) {
    // Packs a colour with red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give
    // 0x563412.
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
  };
  m_core->SetColors(bgr(palette().color(QPalette::Base)), bgr(palette().color(QPalette::Dark)));
  m_keyboard = std::make_unique<TWPKeyboard>(*m_core);
  m_keyboard->SetBuffering(true);
  // The event is queued behind the key events already waiting, so those are read into the buffer
  // first and the whole run is inserted in one go.
  m_keyboard->OnBufferStarted = [this] { QCoreApplication::postEvent(this, new QEvent(TypeAheadEventType())); };
  m_mouse = std::make_unique<TWPMouse>(*m_core);
  m_dragDrop = std::make_unique<TWPDragDrop>(*m_core);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // The hovering mouse shows what a press would do (borders, handles, links).
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // While the thumb is dragged the page hint shows where the view is; the repaint after it removes it.
  connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { SetThumbTracking(true); });
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { SetThumbTracking(false); });
  m_core->Updates().Request(wpurReformat);
  m_core->Updates().Request(wpurRepaint);
}

// The core is still alive while this body runs and is destroyed after it. Cutting the view and the
// poster, which captures this, keeps the core from calling into a half-destroyed window while the
// members go down.
TWPCustomRtfEdit::~TWPCustomRtfEdit() {
  m_core->SetView(nullptr);
  m_core->Updates().SetPoster(nullptr);
  m_core->Updates().SetSynchronous(false);
}

void TWPCustomRtfEdit::SetScrollBarsShown(TWPScrollBars bars) {
  m_core->ScrollBars = bars;
  const bool h = bars == TWPScrollBars::Horizontal || bars == TWPScrollBars::Both;
  const bool v = bars == TWPScrollBars::Vertical || bars == TWPScrollBars::Both;
  // A bar is either permanently there or gone, not shown as needed, so a growing document does not
  // change the viewport's width and with it the layout.
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TWPCustomRtfEdit::ReformatNow() {
  // The size is handed over first because a window that is not shown yet may not have had its
  // resize event.
  m_core->SetViewportSize(viewport()->width(), viewport()->height());
  m_core->ReformatNow();
  m_core->ArrangeNow();
}

bool TWPCustomRtfEdit::event(QEvent* event) {
  if (event->type() == TWPDelayedUpdateEvent::EventType()) {
    const auto* request = static_cast<TWPDelayedUpdateEvent*>(event);
    // These kinds of request cancel a delayed repaint through the StopDelayedRepaint hook before
    // they are delivered; other numbers leave it running. The hook does nothing here and exists
    // for derived classes.
    if (request->Number == wpurReformat || request->Number == wpurArrange || request->Number == wpurRepaint ||
        request->Number == wpurSelection || request->Number == wpurCursor || request->Number == wpurPreview ||
        request->Number == wpurPartialReformat || request->Number == wpurEnsureCursor ||
        request->Number == wpurScrollBars || request->Number == wpurSelectionQuiet) {
      StopDelayedRepaint();
    }
    m_core->Updates().Deliver(request->Number, request->Argument);
    return true;
  }
  if (event->type() == TypeAheadEventType()) {
    m_keyboard->FlushTypeAhead();
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // The editor's own keys are not taken by shortcuts of the window around it; the others find the text
    // typed before them in the document.
    auto* key = static_cast<QKeyEvent*>(event);
    // Accepting a ShortcutOverride makes Qt send the key on as an ordinary key press instead of
    // triggering a shortcut.
    if (m_keyboard->WantsKey(*key)) {
      event->accept();
      return true;
    }
    m_keyboard->FlushTypeAhead();
  }
  return TWPCustomRTFControl::event(event);
}

// ------------------------------------------------------------------ painting

void TWPCustomRtfEdit::PaintDesktopRegion(QPainter& qp, const QRect& desktopRect) {
  // The painter's origin stands for the top left corner of desktopRect, so the caller translates
  // the painter and this method does no scrolling of its own.
  qp.setRenderHint(QPainter::Antialiasing, true);
  qp.setRenderHint(QPainter::TextAntialiasing, true);
  qp.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The pages may come from another core than this window's own, so the layout that has to be
  // current is that of the source.
  if (TWPEditorCore* source = m_core->PageSource(); source != nullptr && source->ReformatPending()) {
    source->ReformatNow();
  }
  TWPQtCanvas canvas(qp);
  TWPPagePainter& painter = m_core->ScreenPainter();
  // Converts layout units to desktop pixels before zoom. With a display resolution of 96 and a
  // layout resolution of 1440 the factor is 1/15, and a zoom of 1.5 makes it 0.1. The lower bound
  // of 1 prevents a division by zero.
  const double layoutToDesktop =
      static_cast<double>(m_core->DisplayResolution()) / std::max(m_core->LayoutResolution(), 1);
  const auto content = [&](IWPCanvas& target, const TWPDisplayPage& page, TWPPageArrangement::TPaintStage stage,
                           int originX, int originY, double zoom) {
    // The arrangement calls this for several stages of a page; text is drawn only in the Lines
    // stage, and a page without a source gets none.
    if (stage != TWPPageArrangement::TPaintStage::Lines || page.Source == nullptr) return;
    qp.save();
    qp.translate(originX, originY);
    const double scale = zoom * layoutToDesktop;
    if (std::fabs(scale - 1.0) > 1e-9) qp.scale(scale, scale);
    painter.SetPaintPageNr(page.PageIndex - 1);
    // An exception must not travel through Qt's event handling. Caught here, it costs one page and
    // the arrangement goes on with the next.
    try {
      painter.PaintPage(target, *page.Source);
    } catch (...) {
      // A page that cannot be painted stays blank; the editor stays usable.
    }
    qp.restore();
  };
  // Nothing outside the region is drawn, and the page painter leaves out the lines that lie outside it.
  qp.save();
  // Intersecting keeps the clip the caller has set, such as the dirty rectangle or one strip of a
  // repeating view.
  qp.setClipRect(QRect(0, 0, desktopRect.width(), desktopRect.height()), Qt::IntersectClip);
  m_core->Arrangement().PaintDesktop(canvas, *m_platform, desktopRect.width(), desktopRect.height(),
                                     desktopRect.left(), desktopRect.top(), content);
  qp.restore();
}

// Cuts the region into strips that each lie within one repetition and paints them one below the
// other. With a desktop 1000 high the period is 1002: a region from 900 with height 300 becomes a
// strip of 102 from 900, then one of 198 from 0.
void TWPCustomRtfEdit::PaintRepeatingRegion(QPainter& qp, const QRect& desktopRect) {
  constexpr int kRepeatGap = 2;
  // The lower bound keeps the modulo defined and each strip at least one pixel high, so the loop
  // ends.
  const int period = std::max(1, m_core->DesktopHeight() + kRepeatGap);
  int done = 0;
  while (done < desktopRect.height()) {
    const int top = (desktopRect.top() + done) % period;
    const int height = std::min(desktopRect.height() - done, period - top);
    qp.save();
    qp.translate(0, done);
    qp.setClipRect(QRect(0, 0, desktopRect.width(), height), Qt::IntersectClip);
    PaintDesktopRegion(qp, QRect(desktopRect.left(), top, desktopRect.width(), height));
    qp.restore();
    done += height;
  }
}

void TWPCustomRtfEdit::paintEvent(QPaintEvent* event) {
  ++m_paintCount;
  m_invalidated = QRegion();
  // Nothing is painted from stale lines: the layout runs first, and inside an update bracket the window keeps
  // what it showed (its pixels stay, the paint is opaque) until the bracket ends.
  TWPEditorCore* source = m_core->PageSource() != nullptr ? m_core->PageSource() : m_core.get();
  // Both cores are asked because either one's bracket can hold the layout back.
  if (source->ReformatPending() && (source->Updates().Locked() || m_core->Updates().Locked())) return;
  if (m_core->ReformatPending()) m_core->ReformatNow();
  QPainter qp(viewport());
  const QRect dirty = event->rect();
  qp.setClipRect(dirty);
  // Moves the origin to the dirty corner, as PaintDesktopRegion expects. With a scroll position of
  // 500, a dirty rectangle at y 100 shows the desktop from 600 and is drawn at viewport y 100.
  qp.translate(dirty.topLeft());
  const QRect region = dirty.translated(m_core->ScrollX(), m_core->ScrollY());
  if (m_core->HasViewOption(TWPViewOption::wpInfiniteTextArea)) {
    PaintRepeatingRegion(qp, region);
  } else {
    PaintDesktopRegion(qp, region);
  }
  // From here on the drawing is in viewport pixels, and the order matters: each overlay covers the
  // pages and the overlays before it.
  qp.resetTransform();
  if (!m_preedit.isEmpty() && m_caretRect.isValid()) PaintPreedit(qp);
  PaintDragGuides(qp);
  // The caret is hidden while a composition is shown, because the composition's box stands in its
  // place. In the off phase of the blink nothing is drawn, and the repainted page has already
  // erased the bar.
  if (m_caretOn && ViewHasFocus() && m_caretRect.isValid() && m_preedit.isEmpty()) {
    qp.setClipRect(dirty);
    qp.fillRect(m_caretRect, Qt::black);
  }
  if (TWPRect drop; m_dragDrop->DropCaret(drop)) {
    qp.setClipRect(dirty);
    qp.fillRect(QRect(drop.Left - m_core->ScrollX(), drop.Top - m_core->ScrollY(), drop.Right - drop.Left,
                      drop.Bottom - drop.Top),
                Qt::black);
  }
  if (m_thumbTracking && !m_core->HasViewOption(TWPViewOption::wpDontDisplayScrollPageHint)) {
    qp.setClipping(false);
    QString text = PageHintText(m_core->PageNumber(), m_core->PageCount());
    bool handled = false;
    // The text goes in by reference: a host can change it and leave handled false, and the
    // standard hint then shows the changed text.
    if (OnPaintPageHint) OnPaintPageHint(qp, handled, text, m_core->PageCount(), m_core->PageNumber());
    if (!handled) PaintPageHint(qp, viewport()->width(), text);
  }
}

void TWPCustomRtfEdit::SetThumbTracking(bool on) {
  m_thumbTracking = on;
  viewport()->update();
}

void TWPCustomRtfEdit::InvalidateView() {
  // Replaces what was collected instead of adding to it, since the whole viewport already covers
  // any smaller part.
  m_invalidated = QRegion(viewport()->rect());
  viewport()->update();
}

void TWPCustomRtfEdit::InvalidateDesktop(const TWPRect& rect) {
  const QRect shown(rect.Left - m_core->ScrollX(), rect.Top - m_core->ScrollY(), rect.Right - rect.Left,
                    rect.Bottom - rect.Top);
  // The collected region is cut to the viewport, so a rectangle scrolled out of sight adds nothing
  // to it.
  m_invalidated += shown.intersected(viewport()->rect());
  viewport()->update(shown);
}

QRegion TWPCustomRtfEdit::TakeInvalidated() {
  QRegion taken;
  std::swap(taken, m_invalidated);
  return taken;
}

// ------------------------------------------------------------------ scrolling

void TWPCustomRtfEdit::ScrollBarsChanged() { SyncScrollBars(); }

// Copies the core's scroll state into the Qt bars. The values are kept in m_vbar and m_hbar
// because OnScrollBarMoved needs the same scale to turn a bar value back into a position.
void TWPCustomRtfEdit::SyncScrollBars() {
  // Setting a range or value makes Qt call scrollContentsBy at once. Without this flag the rounded
  // bar value would be written back to the core as a new scroll position.
  m_syncingBars = true;
  m_vbar = m_core->VerticalBar();
  m_hbar = m_core->HorizontalBar();
  const auto apply = [](QScrollBar* bar, const TWPScrollBarValues& values, int lineStep) {
    // A Qt bar's value is the top of the visible part, so its range ends one page early: a maximum
    // of 3000 with a page of 800 gives 0 to 2200.
    bar->setRange(0, std::max(0, values.Maximum - values.Page));
    bar->setPageStep(std::max(1, values.Page));
    // The line step is in desktop pixels and is scaled to bar units; a small scale could round it
    // to 0, which would leave the arrow buttons dead.
    bar->setSingleStep(std::max(1, static_cast<int>(std::lround(lineStep * values.Scale))));
    bar->setValue(values.Position);
    bar->setEnabled(values.Maximum > values.Page);
  };
  apply(verticalScrollBar(), m_vbar, kScrollLineStepY);
  apply(horizontalScrollBar(), m_hbar, kScrollLineStepX);
  m_syncingBars = false;
  // Called after the flag is cleared, so a host that moves a bar from here scrolls the view like a
  // user would. Bar 1 is the horizontal one, bar 2 the vertical one.
  if (m_core->OnUpdateExternScrollbar) {
    m_core->OnUpdateExternScrollbar(1, m_hbar.Position, m_hbar.Page, m_hbar.Maximum);
    m_core->OnUpdateExternScrollbar(2, m_vbar.Position, m_vbar.Page, m_vbar.Maximum);
  }
}

// The offsets are ignored because they are in bar units, which need not be pixels; the position is
// worked out from the bars' values.
void TWPCustomRtfEdit::scrollContentsBy(int, int) {
  if (m_syncingBars) return;
  OnScrollBarMoved();
}

void TWPCustomRtfEdit::OnScrollBarMoved() {
  const int vValue = verticalScrollBar()->value();
  const int hValue = horizontalScrollBar()->value();
  // The bar's maximum stands for the desktop's end, so the last step reaches the bottom exactly.
  int y = ScrollBarToPosition(m_vbar, vValue);
  if (vValue >= verticalScrollBar()->maximum()) y = m_core->DesktopHeight();
  int x = ScrollBarToPosition(m_hbar, hValue);
  // A bar without a range has value and maximum both 0; the test for a value above 0 keeps that
  // from counting as the far right end.
  if (hValue >= horizontalScrollBar()->maximum() && hValue > 0) x = m_core->DesktopWidth();
  m_core->SetScrollY(y);
  m_core->SetScrollX(x);
}

void TWPCustomRtfEdit::resizeEvent(QResizeEvent* event) {
  TWPCustomRTFControl::resizeEvent(event);
  m_core->SetViewportSize(viewport()->width(), viewport()->height());
}

void TWPCustomRtfEdit::wheelEvent(QWheelEvent* event) {
  m_mouse->Wheel(event->angleDelta().y(), (event->modifiers() & Qt::ControlModifier) != 0);
  event->accept();
}

// ------------------------------------------------------------------ caret and focus

QRect TWPCustomRtfEdit::CaretViewRect() {
  // The result is in viewport pixels and at least one pixel wide and high; an invalid rectangle
  // means there is no caret to show.
  TWPRect caret;
  if (!m_core->CaretRect(caret)) return QRect();
  return QRect(caret.Left - m_core->ScrollX(), caret.Top - m_core->ScrollY(), std::max(1, caret.Right - caret.Left),
               std::max(1, caret.Bottom - caret.Top));
}

// Repaints both the old and the new place of the caret. The blink restarts in its on phase, so the
// caret stays visible while it is being moved.
void TWPCustomRtfEdit::CaretChanged() {
  const QRect old = m_caretRect;
  m_caretRect = ViewHasFocus() ? CaretViewRect() : QRect();
  if (old.isValid()) viewport()->update(old);
  if (m_caretRect.isValid()) {
    m_caretOn = true;
    viewport()->update(m_caretRect);
    m_caretTimer.start(kCaretBlinkMs, this);
  } else {
    m_caretTimer.stop();
  }
}

bool TWPCustomRtfEdit::ViewHasFocus() const { return hasFocus(); }

void TWPCustomRtfEdit::TakeFocus() {
  // A hidden or disabled window does not ask for the focus.
  if (isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
}

void TWPCustomRtfEdit::focusInEvent(QFocusEvent* event) {
  TWPCustomRTFControl::focusInEvent(event);
  CaretChanged();
  if (m_core->Cursor().SelectionExists()) viewport()->update();
}

void TWPCustomRtfEdit::focusOutEvent(QFocusEvent* event) {
  TWPCustomRTFControl::focusOutEvent(event);
  // Buffered characters go into the document before the focus is gone, so what takes the focus
  // next finds the text complete.
  m_keyboard->FlushTypeAhead();
  m_caretTimer.stop();
  // The old rectangle has to be invalidated before it is cleared, or the caret would stay on the
  // screen.
  if (m_caretRect.isValid()) viewport()->update(m_caretRect);
  m_caretRect = QRect();
  m_caretOn = false;
  if (m_core->Cursor().SelectionExists()) viewport()->update();
}

void TWPCustomRtfEdit::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_caretTimer.timerId()) {
    m_caretOn = !m_caretOn;
    if (m_caretRect.isValid()) viewport()->update(m_caretRect);
    return;
  }
  TWPCustomRTFControl::timerEvent(event);
}

// ------------------------------------------------------------------ keys and mouse

void TWPCustomRtfEdit::keyPressEvent(QKeyEvent* event) {
  // Keys the keyboard object declines go to the scroll area's own handling.
  if (m_keyboard->KeyPress(*event)) {
    event->accept();
    return;
  }
  TWPCustomRTFControl::keyPressEvent(event);
}

void TWPCustomRtfEdit::inputMethodEvent(QInputMethodEvent* event) {
  // The composition shows at the caret until the input method commits it; only the commit goes in.
  const QRect shown = PreeditRect();
  m_preedit = event->preeditString();
  if (shown.isValid()) viewport()->update(shown);
  if (!event->commitString().isEmpty()) {
    // The first flush puts earlier keys in front of the committed text; the second leaves nothing
    // of the commit waiting in the buffer.
    m_keyboard->FlushTypeAhead();
    m_keyboard->TypeText(event->commitString());
    m_keyboard->FlushTypeAhead();
  }
  // The rectangle is worked out afresh, since a commit may have moved the caret.
  if (PreeditRect().isValid()) viewport()->update(PreeditRect());
  event->accept();
}

// Invalid without a composition or without a caret, and so also without the focus. The box is as
// high as the taller of caret and font, so text in a small caret line is not cut off.
QRect TWPCustomRtfEdit::PreeditRect() const {
  if (m_preedit.isEmpty() || !m_caretRect.isValid()) return QRect();
  const QFontMetrics metrics(font());
  return QRect(m_caretRect.left(), m_caretRect.top(), metrics.horizontalAdvance(m_preedit) + 2,
               std::max(m_caretRect.height(), metrics.height()));
}

void TWPCustomRtfEdit::PaintPreedit(QPainter& qp) {
  const QRect box = PreeditRect();
  qp.save();
  qp.setClipping(false);
  qp.fillRect(box, palette().color(QPalette::Base));
  QFont underlined = font();
  underlined.setUnderline(true);
  qp.setFont(underlined);
  qp.setPen(palette().color(QPalette::Text));
  qp.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, m_preedit);
  qp.restore();
}

QVariant TWPCustomRtfEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  // The input method uses this rectangle to place its candidate window next to the caret.
  if (query == Qt::ImCursorRectangle) return m_caretRect;
  if (query == Qt::ImEnabled) return true;
  return TWPCustomRTFControl::inputMethodQuery(query);
}

void TWPCustomRtfEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton)
    m_mouse->ContextMenu(event->position().toPoint().x() + m_core->ScrollX(), event->position().toPoint().y() + m_core->ScrollY());
  if (event->button() != Qt::LeftButton) return;
  // Typed-ahead characters belong at the old caret, so they go in before the click can move it.
  m_keyboard->FlushTypeAhead();
  m_keyboard->RememberKey(0);
  setFocus(Qt::MouseFocusReason);
  const QPoint p = event->position().toPoint();
  const int x = p.x() + m_core->ScrollX();
  const int y = p.y() + m_core->ScrollY();
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  // A press inside the selection may start dragging it; it waits for the mouse to move.
  m_dragPending = !shift && !StartsResizing(m_mouse->HoverCursor(x, y)) && m_dragDrop->PressStartsDrag(x, y);
  // Kept in viewport pixels, as the drag threshold is measured in them; the scroll position is
  // added only when the press is replayed on release.
  m_dragPress = p;
  if (m_dragPending) return;
  m_mouse->Press(x, y, shift, (event->modifiers() & Qt::ControlModifier) != 0);
}

void TWPCustomRtfEdit::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int x = p.x() + m_core->ScrollX();
  const int y = p.y() + m_core->ScrollY();
  // The distance is tested on each axis by itself: from a press at (10, 10), a move to (11, 11)
  // still waits and (12, 10) starts the drag.
  if (m_dragPending && (std::abs(p.x() - m_dragPress.x()) >= kDragStartPixels ||
                        std::abs(p.y() - m_dragPress.y()) >= kDragStartPixels)) {
    StartDrag();
    return;
  }
  if (!m_mouse->Dragging()) {
    // The shape depends on where lines, borders and pictures lie, so it is left alone while a
    // layout is pending.
    if (!m_core->ReformatPending()) viewport()->setCursor(m_mouse->HoverCursor(x, y));
    return;
  }
  m_mouse->Move(x, y);
}

void TWPCustomRtfEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (m_dragPending) {
    // Only a click in the selection: the caret goes there.
    m_dragPending = false;
    // Replays the press held back by mousePressEvent, at the point where it happened, so that the
    // Release below has a press to end.
    m_mouse->Press(m_dragPress.x() + m_core->ScrollX(), m_dragPress.y() + m_core->ScrollY(), false);
  }
  m_mouse->Release(p.x() + m_core->ScrollX(), p.y() + m_core->ScrollY());
}

// Qt sends the second press of a double click as this event and not as a press, so no drag can
// become pending from it.
void TWPCustomRtfEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  m_mouse->DoubleClick(p.x() + m_core->ScrollX(), p.y() + m_core->ScrollY());
}

// ------------------------------------------------------------------ drag and drop

void TWPCustomRtfEdit::StartDrag() {
  // Cleared first because exec runs its own event loop and the release that ends the drag may not
  // arrive here; a flag left set would start another drag on the next move.
  m_dragPending = false;
  std::unique_ptr<QMimeData> data = m_dragDrop->DragData();
  if (!data) return;
  auto* drag = new QDrag(this);
  // The QDrag takes over the data, and Qt deletes the drag object itself once the drag is over.
  drag->setMimeData(data.release());
  // The editor that takes the drop moves or copies the text itself, also out of this one.
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void TWPCustomRtfEdit::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TWPCustomRtfEdit::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->mimeData() != nullptr &&
      m_dragDrop->DragOver(*event->mimeData(), p.x() + m_core->ScrollX(), p.y() + m_core->ScrollY())) {
    // Setting the action before accepting tells the source, and the cursor it shows, whether Ctrl
    // turned the move into a copy.
    event->setDropAction(DropActionOf(*event));
    event->accept();
  } else {
    event->ignore();
  }
}

void TWPCustomRtfEdit::dragLeaveEvent(QDragLeaveEvent* event) {
  m_dragDrop->DragLeave();
  event->accept();
}

void TWPCustomRtfEdit::dropEvent(QDropEvent* event) {
  const QPoint p = event->position().toPoint();
  // The user's choice is read into its own variable because the event's drop action is overwritten
  // below; Drop gets the real one.
  const Qt::DropAction action = DropActionOf(*event);
  bool dropped = false;
  try {
    dropped = event->mimeData() != nullptr &&
              m_dragDrop->Drop(*event->mimeData(), p.x() + m_core->ScrollX(), p.y() + m_core->ScrollY(),
                               action == Qt::CopyAction);
  } catch (const std::exception&) {
    dropped = false;  // a drop that cannot be read changes nothing
  }
  if (dropped) {
    // The source was already changed here: it must not delete anything itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus(Qt::OtherFocusReason);
  } else {
    event->ignore();
  }
}

void TWPCustomRtfEdit::PaintDragGuides(QPainter& qp) {
  // The guide line of a table border being dragged, the frame of a picture being resized.
  if (!m_mouse->BorderDragging() && !m_mouse->ObjectDragging()) return;
  qp.save();
  // The guides may reach beyond the dirty rectangle, so the clip set by paintEvent is lifted;
  // restore brings it back for the carets drawn afterwards.
  qp.setClipping(false);
  qp.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
  if (m_mouse->BorderDragging()) {
    if (m_mouse->BorderIsColumn()) {
      // The border's line is in desktop pixels and runs across the whole viewport, along x for a
      // column border and along y otherwise.
      const int x = m_mouse->BorderLine() - m_core->ScrollX();
      qp.drawLine(x, 0, x, viewport()->height());
    } else {
      const int y = m_mouse->BorderLine() - m_core->ScrollY();
      qp.drawLine(0, y, viewport()->width(), y);
    }
  } else {
    TWPRect caret;
    if (m_core->CaretRect(caret)) {
      const TWPRect frame = m_mouse->ObjectFrame();
      // The frame is placed from the caret: its left edge is an offset from the caret's, and its
      // bottom edge sits on the caret's bottom. Unscrolled, a caret at left 100 and bottom 300
      // with a frame of 0, 0, 80, 50 gives a box from (100, 250), 80 wide and 50 high.
      const int left = caret.Left - m_core->ScrollX() + frame.Left;
      const int bottom = caret.Bottom - m_core->ScrollY();
      qp.drawRect(QRect(left, bottom - (frame.Bottom - frame.Top), frame.Right - frame.Left, frame.Bottom - frame.Top));
    }
  }
  qp.restore();
}

}  // namespace zant
