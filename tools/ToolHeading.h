// Parts every tool dialog shares: the heading band with the product title and a line, and a button row.
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QBoxLayout;
class QPushButton;

namespace zant {

// A band with "ZANT Editor" in large letters and the tool's own line below it.
QWidget* MakeToolHeading(const QString& line, QWidget* parent);

// A row of buttons aligned right, added to the layout; the first is the default button.
std::vector<QPushButton*> AddButtonRow(QBoxLayout* layout, QWidget* parent, const QStringList& captions);

}  // namespace zant
