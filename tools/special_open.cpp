// Open with parameters: the font goes to the whole text of the document just opened, in one update.
#include "special_open.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPAttrInterfaces.h"
#include "WPEditorCore.h"

namespace zant {

TfOpen::TfOpen(TWPEditorCore& core, std::function<QString()> openDocument, QWidget* parent)
    : QDialog(parent), m_core(core), m_openDocument(std::move(openDocument)) {
  setObjectName("fOpen");
  setWindowTitle(QString::fromUtf8("Otevřít s parametry"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Otevřete dokument ve zvoleném písmu"), this));
  auto* form = new QFormLayout;
  m_colour = new QComboBox(this);
  for (const char* name : {"Černá", "Modrá", "Červená", "Zelená"}) m_colour->addItem(QString::fromUtf8(name));
  m_font = new QFontComboBox(this);
  form->addRow(QStringLiteral("Barva"), m_colour);
  form->addRow(QString::fromUtf8("Písmo"), m_font);
  layout->addLayout(form);
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("OK"), QStringLiteral("Storno")});
  connect(buttons[0], &QPushButton::clicked, this, [this] {
    Open();
    accept();
  });
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
}

bool TfOpen::Open() {
  // A cancelled or failed open leaves the current document as it was.
  QString opened = m_openDocument ? m_openDocument() : QString();
  if (opened.isEmpty()) return false;
  const bool modified = m_core.Modified();
  {
    TWPCoreUpdateGuard guard(m_core);
    m_core.SelectAll();
    TWPSelectedTextAttrInterface attributes(m_core.Cursor());
    attributes.SetFontName(m_font->currentFont().family().toStdString());
    m_core.Cursor().HideSelection();
  }
  m_core.ReformatAll();
  // Showing the text in another font does not make the file just opened modified.
  m_core.SetModified(modified);
  return true;
}

}  // namespace zant
