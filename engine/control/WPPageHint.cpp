/*
 * Works out the hint's text and paints it in a box sized from the text's own width, so the empty
 * text returned for fewer than two pages makes the painting do nothing.
 */
#include "WPPageHint.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace zant {

QString PageHintText(int pageIndex, int pageCount) {
  if (pageCount < 2 || pageIndex < 0) return QString();
  return QString(" %1 / %2 ").arg(pageIndex + 1).arg(pageCount);
}

void PaintPageHint(QPainter& painter, int windowWidth, const QString& text) {
  if (text.isEmpty()) return;
  QFont font("Tahoma");
  font.setPointSize(9);
  const QFontMetrics metrics(font);
  const int textWidth = metrics.horizontalAdvance(text);
  const int textHeight = metrics.height();
  // The box ends 50 pixels before the window's right edge: it starts at width - text - 90 and is
  // text + 40 wide.
  const QRect box(windowWidth - textWidth - 90, 10, textWidth + 40, textHeight + 4);
  painter.save();
  painter.setPen(QColor(255, 0, 0));
  painter.setBrush(QColor(255, 255, 0));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(box.left(), 12, box.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, text);
  painter.restore();
}

}  // namespace zant
