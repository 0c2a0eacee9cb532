// The Qt application of a test executable built with the Qt test entry (tests/support/QtTestMain.cpp).
#pragma once

#include <QApplication>

namespace zant::testing {

inline QApplication& TestApp() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

}  // namespace zant::testing
