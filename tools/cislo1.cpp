// Numbers in words: the edit lets digits through only and shows the words at every key release.
#include "cislo1.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CislaSlovy.h"
#include "ToolHeading.h"

namespace zant {

// Turns a number typed in digits into words while the user types, and hands the words to a
// callback on insertion. The dialog filters the events of its own edit: a key press is checked
// before the edit sees it, and a key release starts the conversion. The result label is the only
// store of the words, so insertion takes what was last shown there.
TfCisla::TfCisla(std::function<void(const QString&)> insertText, QWidget* parent)
    : QDialog(parent), m_insertText(std::move(insertText)) {
  setObjectName("fCisla");
  setWindowTitle(QStringLiteral("Čásla slovy"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Pohodlně si převeďte čísla na slova"), this));
  auto* prompt = new QLabel(QStringLiteral("Napište číslo:"), this);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName("Edit1");
  prompt->setBuddy(m_edit);
  m_edit->installEventFilter(this);
  layout->addWidget(prompt);
  layout->addWidget(m_edit);
  m_result = new QLabel(this);
  m_result->setObjectName("Label1");
  m_result->setAlignment(Qt::AlignCenter);
  m_result->setWordWrap(true);
  // The label wraps only between words, so its width is set to hold this long single word (99 999)
  // unbroken.
  m_result->setMinimumWidth(m_result->fontMetrics().horizontalAdvance(
      QStringLiteral("devadesátdevěttisícdevětsetdevadesátdevět")));
  auto* buttons = new QHBoxLayout;
  auto* insert = new QPushButton(QStringLiteral("Vložit"), this);
  insert->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
  connect(insert, &QPushButton::clicked, this, &TfCisla::Insert);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addStretch();
  buttons->addWidget(insert);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  layout->addWidget(m_result);
}

QString TfCisla::Result() const { return m_result->text(); }

// Returning true swallows the key press, so the edit never receives it. Conversion waits for the
// release because by then the edit has already taken in the character.
bool TfCisla::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    QString text = key->text();
    // Editing keys without text (arrows, Delete) pass; typed characters other than digits do not.
    if (!text.isEmpty() && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
        key->key() != Qt::Key_Escape) {
      for (QChar c : text)
        if (!NumberEditAccepts(c.unicode())) return true;
    }
  } else if (watched == m_edit && event->type() == QEvent::KeyRelease) {
    Convert();
  }
  return QDialog::eventFilter(watched, event);
}

// The converter may ask for the edit to be emptied; the words it returned are shown all the same.
// Clearing sends no key event, so this does not call itself again.
void TfCisla::Convert() {
  TNumberWordsResult result = NumberWordsForEdit(m_edit->text().toStdString());
  if (result.clearEdit) m_edit->clear();
  m_result->setText(QString::fromStdString(result.words));
}

// With no words shown or no callback set, nothing is inserted, yet the dialog still closes as
// accepted.
void TfCisla::Insert() {
  if (!m_result->text().isEmpty() && m_insertText) m_insertText(m_result->text());
  accept();
}

}  // namespace zant
