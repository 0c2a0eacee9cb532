// Break dialog: character 12 starts a new page, character 13 a new paragraph (the column break).
#include "Unit2.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPEditorCore.h"

namespace zant {

// Offers two break kinds as radio buttons and, on OK, types the matching control character into
// the editor core, which must outlive the dialog because only a reference is kept.
Tkonec::Tkonec(TWPEditorCore& core, QWidget* parent) : QDialog(parent), m_core(core) {
  setObjectName("konec");
  setWindowTitle(QStringLiteral("Konec..."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Vložte konec stránky nebo zalomení sloupce"), this));
  m_page = new QRadioButton(QStringLiteral("Konec stránky"), this);
  m_column = new QRadioButton(QString::fromUtf8("Zalomení sloupce"), this);
  // Neither is chosen at first: OK then does nothing.
  auto* group = new QButtonGroup(this);
  // A non-exclusive group allows the state with nothing checked, so the two toggled handlers below
  // keep at most one button on.
  group->setExclusive(false);
  group->addButton(m_page);
  group->addButton(m_column);
  // Unchecking the other button fires its own toggled signal with false, which the test on the
  // flag ends there.
  connect(m_page, &QRadioButton::toggled, this, [this](bool on) { if (on) m_column->setChecked(false); });
  connect(m_column, &QRadioButton::toggled, this, [this](bool on) { if (on) m_page->setChecked(false); });
  layout->addWidget(m_page);
  layout->addWidget(m_column);
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("OK"), QStringLiteral("Storno")});
  connect(buttons[0], &QPushButton::clicked, this, &Tkonec::Apply);
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog closes with acceptance in every case, also when neither button is checked and no text
// was inserted.
void Tkonec::Apply() {
  if (m_page->isChecked())
    m_core.InsertText(u"\f");
  else if (m_column->isChecked())
    m_core.InsertText(u"\r");
  accept();
}

}  // namespace zant
