// The page hint shown while the vertical scroll thumb is dragged: " page / count " in a yellow box with a
// red frame at the top right of the window.
#pragma once

#include <QString>

class QPainter;

namespace zant {

// The hint's text; empty when there is nothing to show (fewer than two pages).
QString PageHintText(int pageIndex, int pageCount);
void PaintPageHint(QPainter& painter, int windowWidth, const QString& text);

}  // namespace zant
