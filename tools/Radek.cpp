// Go to line: a spin box whose maximum follows the document while the dialog is shown.
#include "Radek.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPEditorCore.h"

namespace zant {

namespace {
bool IsTextLine(const TParagraph* p) { return !p->IsTable() && !p->IsRow(); }
}  // namespace

int DocumentLineCount(TWPEditorCore& core) {
  int count = 0;
  for (TParagraph* p = core.ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument())
    if (IsTextLine(p)) ++count;
  return count;
}

bool GoToLine(TWPEditorCore& core, int line) {
  TParagraph* target = nullptr;
  int n = 0;
  for (TParagraph* p = core.ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (!IsTextLine(p)) continue;
    target = p;
    if (++n >= line) break;
  }
  if (target == nullptr) return false;
  core.Cursor().HideSelection();
  core.Cursor().GotoPosition(target, 0, false, true);
  core.ScrollCursorIntoView();
  return true;
}

TJdiRadek::TJdiRadek(TWPEditorCore& core, QWidget* parent) : QDialog(parent), m_core(core) {
  setObjectName("JdiRadek");
  setWindowTitle(QStringLiteral("Jdi na oádek"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Přejděte rychle na zvolený řádek dokumentu"), this));
  auto* form = new QFormLayout;
  m_line = new QSpinBox(this);
  m_line->setObjectName("seRadek");
  m_line->setRange(1, 9999);
  m_line->setValue(1);
  form->addRow(QStringLiteral("Číslo řádku"), m_line);
  layout->addLayout(form);
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("OK"), QStringLiteral("Storno")});
  buttons[0]->setObjectName("bOK");
  connect(buttons[0], &QPushButton::clicked, this, &TJdiRadek::Go);
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
  m_timer = new QTimer(this);
  m_timer->setInterval(200);
  connect(m_timer, &QTimer::timeout, this, &TJdiRadek::RefreshMaximum);
}

// A text with no lines still gives the valid range 1 to 1. Lowering the maximum also pulls a
// larger entered value down.
void TJdiRadek::RefreshMaximum() { m_line->setMaximum(std::max(1, DocumentLineCount(m_core))); }

void TJdiRadek::showEvent(QShowEvent* event) {
  RefreshMaximum();
  m_timer->start();
  QDialog::showEvent(event);
}

void TJdiRadek::hideEvent(QHideEvent* event) {
  m_timer->stop();
  QDialog::hideEvent(event);
}

void TJdiRadek::Go() {
  // The document may have changed since the last tick, so the value is capped again before it is
  // read.
  RefreshMaximum();
  GoToLine(m_core, m_line->value());
  accept();
}

}  // namespace zant
