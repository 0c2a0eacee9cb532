/*
 * Draws a miniature page with three paragraphs as grey bars, the middle one formatted with the
 * dialog's values. SetValues stores a copy and requests a repaint; paintEvent then computes
 * everything from that copy and the widget's current size.
 */
#include "WPParagraphSample.h"

#include <QPainter>
#include <algorithm>

namespace zant {
namespace {

// The width that the sample represents. A widget 233 pixels wide has 225 usable ones, a scale of
// 0.05, so an indent of 1000 twips takes 50 pixels.
constexpr int kSamplePageTwips = 4500;
constexpr QRgb kSampleBackground = 0xE0E0E5;  // the light background of the middle paragraph

}  // namespace

TWPParagraphSample::TWPParagraphSample(QWidget* parent) : QWidget(parent) {
  setObjectName("sample");
  setMinimumSize(160, 110);
}

void TWPParagraphSample::SetValues(const TWPParagraphValues& values) {
  m_values = values;
  update();
}

void TWPParagraphSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const double scale = (width() - 8) / double(kSamplePageTwips);
  const int lineHeight = 5;
  // Only a multiple alters the gap: 240 gives 2 pixels, 360 gives 5 * 360 / 240 - 5 + 2 = 4. At
  // 120 it would be -1, which is raised to 0 where the lines advance.
  const int lineGap = m_values.SpacingType == wstMultiple && m_values.Spacing
                          ? lineHeight * (*m_values.Spacing) / 240 - lineHeight + 2
                          : 2;
  int y = 4;
  // Shares y across the calls, so the middle paragraph's spacing pushes the last one down.
  auto drawLines = [&](int lines, bool middle) {
    const int left = 4 + (middle ? int(m_values.LeftIndent.value_or(0) * scale) : 0);
    const int right = width() - 4 - (middle ? int(m_values.RightIndent.value_or(0) * scale) : 0);
    const int first = middle ? int(m_values.FirstIndent.value_or(0) * scale) : 0;
    if (middle) y += int(m_values.SpaceBefore.value_or(0) * scale);
    const int top = y;
    for (int i = 0; i < lines; ++i) {
      int x0 = std::clamp(left + (i == 0 ? first : 0), 4, width() - 8);
      // The last line ends a third short, and the other lines fill the width. This is why centring
      // and right alignment below move only the last line.
      int x1 = std::max(x0 + 4, right - (i == lines - 1 ? (right - x0) / 3 : 0));
      if (middle && i == lines - 1) {
        const int w = x1 - x0;
        if (m_values.Alignment == 2) x0 = (left + right - w) / 2, x1 = x0 + w;
        if (m_values.Alignment == 3) x0 = right - w, x1 = right;
      }
      painter.fillRect(QRect(x0, y, x1 - x0, lineHeight - 1), middle ? QColor(40, 40, 40) : QColor(150, 150, 150));
      y += lineHeight + std::max(0, lineGap);
    }
    if (middle) {
      // The shaded area's height is known only after the lines are placed, so it is painted over
      // them. Multiplying tints the white and keeps the dark bars dark.
      painter.setCompositionMode(QPainter::CompositionMode_Multiply);
      painter.fillRect(QRect(left, top - 1, right - left, y - top), QColor(kSampleBackground));
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      y += int(m_values.SpaceAfter.value_or(0) * scale);
    }
    y += 4;
  };
  drawLines(2, false);
  drawLines(5, true);
  drawLines(2, false);
}

}  // namespace zant
