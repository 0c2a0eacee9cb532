// The heading band that tool dialogs show above their controls: the product title and one line.
#pragma once

#include <QWidget>

namespace zant {

// A band with "ZANT Editor" in large letters and the tool's own line below it.
QWidget* MakeToolHeading(const QString& line, QWidget* parent);

}  // namespace zant
