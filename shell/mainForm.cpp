// The main window of the program.
#include "mainForm.h"

#include "AppInfo.h"

namespace zant {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  resize(900, 700);
}

}  // namespace zant
