// Heading band of the tool dialogs.
#include "ToolHeading.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zant {

// Builds the widgets that tool dialogs share: a coloured heading band with a title and a wrapped
// line, and a right-aligned row of buttons, returned in caption order so that callers can connect
// them by index.
QWidget* MakeToolHeading(const QString& line, QWidget* parent) {
  auto* band = new QWidget(parent);
  band->setObjectName("heading");
  // Without this a plain child widget would not paint its palette's Window colour; the labels
  // inherit the white text from the band.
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

#include <QHBoxLayout>
#include <QPushButton>

namespace zant {

std::vector<QPushButton*> AddButtonRow(QBoxLayout* layout, QWidget* parent, const QStringList& captions) {
  std::vector<QPushButton*> buttons;
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (const QString& caption : captions) {
    auto* button = new QPushButton(caption, parent);
    // The list is empty only for the first caption. Push buttons in a dialog are auto-default
    // otherwise, and a focused one would take Enter.
    button->setDefault(buttons.empty());
    button->setAutoDefault(buttons.empty());
    row->addWidget(button);
    buttons.push_back(button);
  }
  layout->addLayout(row);
  return buttons;
}

}  // namespace zant
