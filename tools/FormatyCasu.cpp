// Date and time formats dialog over the picture formatter.
#include "FormatyCasu.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ToolEditor.h"
#include "ToolHeading.h"

namespace zant {

namespace {
// Builds a dialog that lists the present moment as ready-made date and time texts and puts the
// chosen one into the editor. Refill reads the clock and fills the list, at construction and again
// on each show, so reopening a kept dialog gives a fresh time. The current row feeds the read-only
// preview; the default button or a double click hands the text to the editor and closes the
// dialog.
const char kChooseFirst[] = "Vyberte prosím formát. Tato funkce jinak nemá smysl ";
}

TDatumCas::TDatumCas(IToolEditor& editor, std::function<void(const QString&)> showWarning, Clock clock,
                     QWidget* parent)
    : QDialog(parent), m_editor(editor), m_showWarning(std::move(showWarning)), m_clock(std::move(clock)) {
  // Must come before the Refill that ends the constructor: calling an empty std::function throws.
  if (!m_clock) m_clock = &TDatumCas::SystemNow;
  setObjectName("DatumCas");
  setWindowTitle(QStringLiteral("Datum eas/Dialog"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Vložte si jednoduše datum a čas"), this));
  m_list = new QListWidget(this);
  m_list->setObjectName("lbCas");
  m_preview = new QLineEdit(this);
  m_preview->setObjectName("eNahled");
  m_preview->setReadOnly(true);
  layout->addWidget(m_list, 1);
  layout->addWidget(m_preview);
  auto* insert = new QPushButton(QStringLiteral("Vložit"), this);
  insert->setObjectName("bVlozit");
  insert->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
  cancel->setObjectName("bStorno");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(insert);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is -1 while no item is current, for example after the list is cleared.
    m_preview->setText(row >= 0 ? m_list->item(row)->text() : QString());
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ReplaceWithItem(m_list->row(item)); });
  connect(insert, &QPushButton::clicked, this, &TDatumCas::Insert);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  Refill();
}

TDateTimeValue TDatumCas::SystemNow() {
  QDateTime now = QDateTime::currentDateTime();
  TDateTimeValue v;
  v.year = now.date().year();
  v.month = now.date().month();
  v.day = now.date().day();
  v.hour = now.time().hour();
  v.minute = now.time().minute();
  v.second = now.time().second();
  // The remainder turns Sunday's 7 into 0 and leaves Monday to Saturday at 1 to 6.
  v.dayOfWeek = now.date().dayOfWeek() % 7;  // Qt counts Monday as 1 and Sunday as 7
  return v;
}

void TDatumCas::showEvent(QShowEvent* event) {
  Refill();
  QDialog::showEvent(event);
}

void TDatumCas::Refill() {
  m_list->clear();
  for (const std::string& text : DateTimeDialogTexts(m_clock())) m_list->addItem(QString::fromStdString(text));
  m_preview->clear();
}

QString TDatumCas::Preview() const { return m_preview->text(); }

void TDatumCas::Insert() {
  int row = m_list->currentRow();
  // Without a current row the dialog warns and stays open, so a row can still be picked.
  if (row < 0) {
    if (m_showWarning) m_showWarning(QString::fromUtf8(kChooseFirst));
    return;
  }
  m_editor.InsertText(m_list->item(row)->text().toStdU16String());
  accept();
}

// Unlike Insert, this overwrites the editor's selection. The range check matters because item()
// gives a null pointer for a row outside the list.
void TDatumCas::ReplaceWithItem(int row) {
  if (row < 0 || row >= m_list->count()) {
    if (m_showWarning) m_showWarning(QString::fromUtf8(kChooseFirst));
    return;
  }
  m_editor.ReplaceSelection(m_list->item(row)->text().toStdU16String());
  accept();
}

}  // namespace zant
