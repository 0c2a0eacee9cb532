// Ruler windows: painting of the paper strip, scale and markers; mouse drags handed to the ruler model.
#include "WPRuler.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>

#include "WPRichText.h"

namespace zant {

namespace {

// Paints the two rulers and turns mouse input into calls on the ruler model. Editor signals lead
// to UpdateFromEditor, which rebuilds the model's markers and works out m_origin and m_scale;
// painting and hit testing then go through ToPixels, and mouse positions come back through
// ToTwips. A press starts either a marker drag, whose state lives in the model, or a margin drag,
// held in m_marginDrag. Moves shift the guide line, and the release writes the result to the
// editor's document and refreshes the ruler.
constexpr int kGrip = 3;              // pixels around a margin boundary that grab it
constexpr int kMarkerHalfWidth = 5;
constexpr int kClickGuardMs = 500;    // clicks right after a drag are ignored
constexpr int kDoubleClickGuardMs = 300;

// With Alt held, DragTo gets exact = true and skips the snapping to scale steps.
bool ExactPositions(const QMouseEvent* event) { return (event->modifiers() & Qt::AltModifier) != 0; }

}  // namespace

TWPCustomRuler::TWPCustomRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation) {
  ColorMargin = palette().color(QPalette::Mid);
  ColorBack = palette().color(QPalette::Button);
  ColorBorder = palette().color(QPalette::Dark);
  // Without tracking, move events would arrive only while a button is held, and the cursor could
  // not change shape over a marker or margin.
  setMouseTracking(true);
}

// A null editor just detaches the ruler: UpdateFromEditor then returns at once and the last
// markers and mapping stay.
void TWPCustomRuler::Attach(TWPRichText* editor) {
  m_editor = editor;
  if (editor == nullptr) return;
  for (auto signal : {&TWPRichText::CursorPositionChanged, &TWPRichText::SelectionChanged, &TWPRichText::Changed,
                      &TWPRichText::ViewModeChanged, &TWPRichText::Cleared})
    connect(editor, signal, this, &TWPCustomRuler::UpdateFromEditor);
  connect(editor, &TWPRichText::ZoomingChanged, this, &TWPCustomRuler::UpdateFromEditor);
  // Only the scroll bar along the ruler's own axis moves its origin, so the other one is not
  // watched.
  QScrollBar* bar = m_orientation == Qt::Horizontal ? editor->horizontalScrollBar() : editor->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, &TWPCustomRuler::UpdateFromEditor);
  UpdateFromEditor();
}

// A scale of zero or less keeps the former one, so the division in ToTwips has a positive divisor.
void TWPCustomRuler::SetMapping(double originPixels, double pixelsPerTwip) {
  m_origin = originPixels;
  m_scale = pixelsPerTwip > 0 ? pixelsPerTwip : m_scale;
  update();
}

// The inverse of ToPixels, rounded to the nearest twip. With origin 10 and the default scale
// 96/1440, pixel 106 gives 96 * 15 = 1440 twips; one pixel is then 15 twips.
int TWPCustomRuler::ToTwips(double pixels) const { return static_cast<int>(std::lround((pixels - m_origin) / m_scale)); }

void TWPCustomRuler::UpdateFromEditor() {
  // m_editor is a QPointer, so it also reads null once the editor has been destroyed.
  if (!m_editor) return;
  TWPEditorCore& core = m_editor->Core();
  m_model.Update(core);
  // The page the cursor is on gives the origin; the first page when none is known.
  const auto& pages = core.Arrangement().Pages();
  // Before there is a page the previous mapping stays in use. The clamp below also needs a
  // non-empty list, since its upper bound would otherwise be -1.
  if (!pages.empty()) {
    const int pageIndex = std::clamp(core.PageNumber(), 0, static_cast<int>(pages.size()) - 1);
    const TWPDisplayPage& page = pages[static_cast<size_t>(pageIndex)];
    // Screen positions: the ruler need not share the editor's window.
    QPoint viewport = m_editor->viewport()->mapToGlobal(QPoint(0, 0));
    QPoint mine = mapToGlobal(QPoint(0, 0));
    // Pixels per twip, at 1440 twips to the inch: a resolution of 96 with a zoom factor of 1.5
    // gives 0.1.
    double scale = core.DisplayResolution() * core.ZoomFactor() / 1440.0;
    // The origin is the page's edge in ruler pixels. With the viewport 26 pixels right of the
    // ruler's left edge, the page at 40 and a scroll of 10, it is 56.
    if (m_orientation == Qt::Horizontal)
      SetMapping(viewport.x() - mine.x() + page.Rect.Left - core.ScrollX(), scale);
    else
      SetMapping(viewport.y() - mine.y() + page.Rect.Top - core.ScrollY(), scale);
  }
  update();
}

// QWidget's own handler would pass the double click on as another press. Since this one does not,
// m_pressed stays false in TWPRuler and the release that follows adds no tab.
void TWPCustomRuler::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_sinceDoubleClick.start();
  emit DoubleClicked();
}

// The timer is invalid until the first double click, so presses before that pass.
bool TWPCustomRuler::InDoubleClickGuard() const {
  return m_sinceDoubleClick.isValid() && m_sinceDoubleClick.elapsed() < kDoubleClickGuardMs;
}

// Takes ruler pixels, but the line is a child of the editor's viewport so that it runs across the
// text. It is created on first use and then reused; the viewport owns it.
void TWPCustomRuler::ShowGuide(double pixels) {
  if (!m_editor) return;
  QWidget* viewport = m_editor->viewport();
  if (m_guide == nullptr) {
    m_guide = new QFrame(viewport);
    m_guide->setFrameShape(m_orientation == Qt::Horizontal ? QFrame::VLine : QFrame::HLine);
    m_guide->setFrameShadow(QFrame::Plain);
    m_guide->setStyleSheet(QStringLiteral("color: black; border: 1px dotted black;"));
  }
  // The ruler's corner seen from the viewport. If the ruler starts 26 pixels further left, at.x()
  // is -26 and ruler pixel 126 becomes viewport pixel 100.
  QPoint at = mapToGlobal(QPoint(0, 0)) - viewport->mapToGlobal(QPoint(0, 0));
  if (m_orientation == Qt::Horizontal)
    m_guide->setGeometry(static_cast<int>(pixels) + at.x(), 0, 1, viewport->height());
  else
    m_guide->setGeometry(0, static_cast<int>(pixels) + at.y(), viewport->width(), 1);
  m_guide->show();
  m_guide->raise();
}

void TWPCustomRuler::HideGuide() {
  if (m_guide != nullptr) m_guide->hide();
}

// Centimetres (or inches) counted from the text's left (top) edge both ways; ticks thin out when crowded.
void TWPCustomRuler::DrawScale(QPainter& painter, int from, int to, int position) {
  const double unit = m_model.Units == wrCentimeter ? 566.929 : 1440.0;
  const double unitPixels = unit * m_scale;
  // Doubles until labels are at least 24 pixels apart. At 9.45 pixels per centimetre it goes 1, 2,
  // 4, so every fourth centimetre is numbered. The loop ends because m_scale is above zero.
  int labelEvery = 1;
  while (unitPixels * labelEvery < 24) labelEvery *= 2;
  // Quarters from 40 pixels per unit, halves from 20, else whole units only; a centimetre at the
  // default scale is about 37.8 pixels and gets halves.
  const int subdivisions = unitPixels >= 40 ? 4 : unitPixels >= 20 ? 2 : 1;
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(9);
  painter.setFont(font);
  painter.setPen(ColorLines);
  // TextLeft is the cell's left edge when the cursor is in a table, so the horizontal scale
  // restarts there.
  const int origin = m_orientation == Qt::Horizontal ? m_model.TextLeft() : m_model.TopMargin();
  // One spare unit at either end covers rounding; positions outside from..to are skipped in the
  // loop. Inches with the origin at 1440 and from 0 start at -2.
  const int first = static_cast<int>(std::floor((from - origin) / unit)) - 1;
  const int last = static_cast<int>(std::ceil((to - origin) / unit)) + 1;
  const int across = m_orientation == Qt::Horizontal ? height() : width();
  for (int n = first; n <= last; ++n) {
    for (int s = 0; s < subdivisions; ++s) {
      const double twips = origin + (n + static_cast<double>(s) / subdivisions) * unit;
      if (twips < from || twips > to) continue;
      const double p = ToPixels(static_cast<int>(twips));
      // A whole unit has tick 0 because its number stands there, so one left out by labelEvery
      // shows nothing. The half mark among quarters is 4 pixels long, other marks 2.
      const int tick = s == 0 ? 0 : (subdivisions == 4 && s == 2 ? 4 : 2);
      // Zero gets no number, and abs makes the count grow outwards: one unit left of the text edge
      // reads 1, not -1.
      if (s == 0 && n != 0 && n % labelEvery == 0) {
        QString label = QString::number(std::abs(n));
        QRectF box = m_orientation == Qt::Horizontal ? QRectF(p - 12, 0, 24, across) : QRectF(0, p - 8, across, 16);
        painter.drawText(box, Qt::AlignCenter, label);
      } else if (tick > 0) {
        if (m_orientation == Qt::Horizontal)
          painter.drawLine(QPointF(p, position - tick / 2.0), QPointF(p, position + tick / 2.0));
        else
          painter.drawLine(QPointF(position - tick / 2.0, p), QPointF(position + tick / 2.0, p));
      }
    }
  }
}

// ---------------------------------------------------------------- horizontal

TWPRuler::TWPRuler(QWidget* parent) : TWPCustomRuler(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("WPRuler1"));
  setFixedHeight(26);
}

// Later layers cover earlier ones: background, page strip, boundaries, scale, tab selector, then
// markers in list order. MarkerAt searches that list backwards to match, so keep both orders in
// step.
void TWPRuler::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorBack);
  const int top = 4, bottom = height() - 7;
  const double pageLeft = ToPixels(0), pageRight = ToPixels(m_model.PageWidth());
  const double textLeft = ToPixels(m_model.LeftMargin());
  const double textRight = ToPixels(m_model.PageWidth() - m_model.RightMargin());
  // The margin colour fills the whole page width first; the paper colour then covers the text area
  // and leaves the margins showing at both ends.
  painter.fillRect(QRectF(pageLeft, top, pageRight - pageLeft, bottom - top), ColorMargin);
  painter.fillRect(QRectF(textLeft, top, textRight - textLeft, bottom - top), ColorPaper);
  painter.setPen(QPen(ColorBorder, 2));
  painter.drawLine(QPointF(textLeft, top), QPointF(textLeft, bottom));
  painter.drawLine(QPointF(textRight, top), QPointF(textRight, bottom));
  painter.drawLine(QPointF(0, height() - 1), QPointF(width(), height() - 1));
  DrawScale(painter, 0, m_model.PageWidth(), (top + bottom) / 2);

  // Tab selector: the kind a click adds.
  QRect selector = TabSelectorRect();
  painter.fillRect(selector, ColorPaper);
  painter.setPen(ColorBorder);
  painter.drawRect(selector.adjusted(0, 0, -1, -1));
  // x and y give the foot of the 6 pixel stem; the foot line points to the side the text runs to.
  // A bar tab is the stem alone.
  auto drawTab = [&](double x, int y, TTabKind kind) {
    painter.setPen(QPen(ColorLines, 2));
    painter.drawLine(QPointF(x, y - 6), QPointF(x, y));
    switch (kind) {
      case tkLeft: painter.drawLine(QPointF(x, y), QPointF(x + 5, y)); break;
      case tkRight: painter.drawLine(QPointF(x - 5, y), QPointF(x, y)); break;
      case tkCenter: painter.drawLine(QPointF(x - 4, y), QPointF(x + 4, y)); break;
      case tkDecimal:
        painter.drawLine(QPointF(x - 4, y), QPointF(x + 4, y));
        painter.drawPoint(QPointF(x + 3, y - 4));
        break;
      case tkBarTab: break;
    }
  };
  drawTab(selector.center().x() - 1, selector.center().y() + 4, m_model.TabKind);

  for (size_t i = 0; i < m_model.Markers().size(); ++i) {
    const TWPRulerMarker& marker = m_model.Markers()[i];
    double x = ToPixels(marker.Position);
    // A value that is not uniform over the selection is shown in the darker Mid colour.
    QColor fill = marker.Uniform ? palette().color(QPalette::Button) : palette().color(QPalette::Mid);
    painter.setPen(ColorLines);
    painter.setBrush(fill);
    switch (marker.Kind) {
      case TWPMarkerKind::LeftIndent:
      case TWPMarkerKind::RightIndent: {
        QPainterPath path;  // an upward triangle at the bottom
        path.moveTo(x - kMarkerHalfWidth, height() - 3);
        path.lineTo(x + kMarkerHalfWidth, height() - 3);
        path.lineTo(x, height() - 9);
        path.closeSubpath();
        painter.drawPath(path);
        if (marker.Kind == TWPMarkerKind::LeftIndent)
          painter.drawRect(QRectF(x - kMarkerHalfWidth, height() - 3, 2 * kMarkerHalfWidth, 3));
        break;
      }
      case TWPMarkerKind::FirstIndent: {
        // While the left indent is dragged, DragTo moves only that marker's own position and
        // tracks the first line separately, so the triangle has to be placed from
        // DraggedFirstLine.
        double first = m_model.Dragging() && m_model.DraggedMarker() != nullptr &&
                               m_model.DraggedMarker()->Kind == TWPMarkerKind::LeftIndent
                           ? ToPixels(m_model.DraggedFirstLine())
                           : x;
        QPainterPath path;  // a downward triangle at the top
        path.moveTo(first - kMarkerHalfWidth, 2);
        path.lineTo(first + kMarkerHalfWidth, 2);
        path.lineTo(first, 8);
        path.closeSubpath();
        painter.drawPath(path);
        break;
      }
      case TWPMarkerKind::Tab:
        // A tab dragged below the ruler disappears at once, though the document loses it only on
        // release.
        if (!marker.Delete) drawTab(x, height() - 5, marker.TabKind);
        break;
      case TWPMarkerKind::Column:
      case TWPMarkerKind::TableEdge:
        painter.fillRect(QRectF(x - 3, top, 6, bottom - top), palette().color(QPalette::Button));
        painter.drawRect(QRectF(x - 3, top, 6, bottom - top));
        break;
    }
  }
}

// Returns an index into Markers() or -1. The upper half belongs to the first line indent, the
// lower to the other kinds, and the left indent answers in both. Where the two indents coincide,
// the first line indent wins in the upper half because it is later in the list.
int TWPRuler::MarkerAt(const QPoint& point) const {
  // Later markers lie on top: tabs above indents.
  const auto& markers = m_model.Markers();
  for (int i = static_cast<int>(markers.size()) - 1; i >= 0; --i) {
    const TWPRulerMarker& marker = markers[static_cast<size_t>(i)];
    if (std::abs(point.x() - ToPixels(marker.Position)) > kMarkerHalfWidth) continue;
    const bool upper = point.y() < height() / 2;
    if (marker.Kind == TWPMarkerKind::FirstIndent && !upper) continue;
    if (marker.Kind != TWPMarkerKind::FirstIndent && marker.Kind != TWPMarkerKind::LeftIndent && upper) continue;
    return i;
  }
  return -1;
}

// The result is a TWPRulerChange value that mouseReleaseEvent casts back for MoveMargin. Inside a
// table nothing is gripped, as MoveMargin refuses there too.
int TWPRuler::MarginGripAt(const QPoint& point) const {
  if (PageMarginsReadOnly || m_model.InTable()) return -1;
  if (std::abs(point.x() - ToPixels(m_model.LeftMargin())) <= kGrip) return wrcLeftMargin;
  if (std::abs(point.x() - ToPixels(m_model.PageWidth() - m_model.RightMargin())) <= kGrip) return wrcRightMargin;
  return -1;
}

void TWPRuler::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || ReadOnly) return;
  if (InDoubleClickGuard()) return;
  const QPoint point = event->position().toPoint();
  // Tells the release that it belongs to a press accepted here. The tab selector clears it again,
  // so picking a kind does not also add a tab.
  m_pressed = true;
  if (TabSelectorRect().contains(point)) {
    m_model.CycleTabKind();
    m_pressed = false;
    update();
    return;
  }
  const int marker = MarkerAt(point);
  if (marker >= 0) {
    // With a height of 26, a press at y 16 or below takes the first line along with the left
    // indent; higher up, or with Shift, the left indent moves alone.
    const bool lower = point.y() >= height() / 2 + 3;
    m_model.BeginDrag(marker, lower, (event->modifiers() & Qt::ShiftModifier) != 0);
    // BeginDrag refuses table edges, so a marker that was hit need not start a drag; the press
    // then falls through to the margin test.
    if (m_model.Dragging()) {
      ShowGuide(ToPixels(m_model.DraggedMarker()->Position));
      return;
    }
  }
  // Reset to -1 when no margin is near, which lets the release treat the press as a plain click.
  m_marginDrag = MarginGripAt(point);
  if (m_marginDrag >= 0) ShowGuide(point.x());
}

void TWPRuler::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (m_model.Dragging()) {
    // A pointer more than 3 pixels below the ruler marks a dragged tab for deletion.
    m_model.DragTo(ToTwips(point.x()), ExactPositions(event), point.y() > height() + 3);
    const TWPRulerMarker* marker = m_model.DraggedMarker();
    setCursor(marker->Delete ? Qt::ForbiddenCursor
                             : marker->Kind == TWPMarkerKind::Tab ? Qt::SizeAllCursor : Qt::SplitHCursor);
    // The guide follows the marker rather than the mouse, because DragTo may have snapped or
    // limited the position.
    ShowGuide(ToPixels(marker->Position));
    update();
    return;
  }
  if (m_marginDrag >= 0) {
    ShowGuide(point.x());
    return;
  }
  setCursor(MarginGripAt(point) >= 0 || MarkerAt(point) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TWPRuler::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_pressed) return;
  m_pressed = false;
  HideGuide();
  unsetCursor();
  const QPoint point = event->position().toPoint();
  // With the editor gone there is no document to change, so both kinds of drag are dropped.
  if (m_editor == nullptr) {
    m_model.CancelDrag();
    m_marginDrag = -1;
    return;
  }
  TWPEditorCore& core = m_editor->Core();
  if (m_model.Dragging()) {
    m_model.EndDrag(core);
    m_sinceDrag.start();
  } else if (m_marginDrag >= 0) {
    m_model.MoveMargin(core, static_cast<TWPRulerChange>(m_marginDrag), ToTwips(point.x()));
    m_marginDrag = -1;
    m_sinceDrag.start();
  } else if ((!m_sinceDrag.isValid() || m_sinceDrag.elapsed() >= kClickGuardMs) && point.y() >= 5 &&
             point.y() <= height() - 4) {
    // A plain click adds a tab, but only on the strip (y 5 to 22 at height 26) and not within 500
    // ms of a finished drag, so a shaky end to a drag leaves no stray tab.
    m_model.ClickAt(core, ToTwips(point.x()));
  }
  // Also puts the markers back where the model refused the change.
  UpdateFromEditor();
}

// ---------------------------------------------------------------- vertical

TWPVertRuler::TWPVertRuler(QWidget* parent) : TWPCustomRuler(Qt::Vertical, parent) {
  setObjectName(QStringLiteral("WPVertRuler1"));
  setFixedWidth(26);
}

// The same layering as the horizontal ruler, turned by 90 degrees, with no markers or tab
// selector.
void TWPVertRuler::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorBack);
  const int left = 4, right = width() - 7;
  const double pageTop = ToPixels(0), pageBottom = ToPixels(m_model.PageHeight());
  const double textTop = ToPixels(m_model.TopMargin());
  const double textBottom = ToPixels(m_model.PageHeight() - m_model.BottomMargin());
  painter.fillRect(QRectF(left, pageTop, right - left, pageBottom - pageTop), ColorMargin);
  painter.fillRect(QRectF(left, textTop, right - left, textBottom - textTop), ColorPaper);
  painter.setPen(QPen(ColorBorder, 2));
  painter.drawLine(QPointF(left, textTop), QPointF(right, textTop));
  painter.drawLine(QPointF(left, textBottom), QPointF(right, textBottom));
  painter.drawLine(QPointF(width() - 1, 0), QPointF(width() - 1, height()));
  DrawScale(painter, 0, m_model.PageHeight(), (left + right) / 2);
}

// No pressed flag is needed, since a click away from the boundaries does nothing. Where both
// boundaries are within 4 pixels, the top margin wins.
void TWPVertRuler::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || ReadOnly || PageMarginsReadOnly || InDoubleClickGuard()) return;
  const int y = event->position().toPoint().y();
  if (std::abs(y - ToPixels(m_model.TopMargin())) <= 4)
    m_marginDrag = wrcTopMargin;
  else if (std::abs(y - ToPixels(m_model.PageHeight() - m_model.BottomMargin())) <= 4)
    m_marginDrag = wrcBottomMargin;
  if (m_marginDrag >= 0) ShowGuide(y);
}

void TWPVertRuler::mouseMoveEvent(QMouseEvent* event) {
  const int y = event->position().toPoint().y();
  if (m_marginDrag >= 0) {
    ShowGuide(y);
    return;
  }
  const bool onBoundary = std::abs(y - ToPixels(m_model.TopMargin())) <= 4 ||
                          std::abs(y - ToPixels(m_model.PageHeight() - m_model.BottomMargin())) <= 4;
  setCursor(onBoundary ? Qt::SplitVCursor : Qt::ArrowCursor);
}

// m_marginDrag doubles as the sign that a drag is running. It is cleared before the refresh, which
// also repaints when MoveMargin has refused.
void TWPVertRuler::mouseReleaseEvent(QMouseEvent* event) {
  if (m_marginDrag < 0) return;
  HideGuide();
  if (m_editor != nullptr)
    m_model.MoveMargin(m_editor->Core(), static_cast<TWPRulerChange>(m_marginDrag), ToTwips(event->position().y()));
  m_marginDrag = -1;
  UpdateFromEditor();
}

}  // namespace zant
