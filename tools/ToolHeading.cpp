// Heading band of the tool dialogs.
#include "ToolHeading.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zant {

QWidget* MakeToolHeading(const QString& line, QWidget* parent) {
  auto* band = new QWidget(parent);
  band->setObjectName("heading");
  band->setAutoFillBackground(true);
  QPalette palette = band->palette();
  palette.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
  palette.setColor(QPalette::WindowText, Qt::white);
  band->setPalette(palette);
  auto* layout = new QVBoxLayout(band);
  auto* title = new QLabel(QStringLiteral("ZANT Editor"), band);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
  titleFont.setBold(true);
  title->setFont(titleFont);
  auto* text = new QLabel(line, band);
  text->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(text);
  return band;
}

}  // namespace zant
