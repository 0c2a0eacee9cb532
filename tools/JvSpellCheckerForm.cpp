// Spell-check dialog over a TSpellSession and the Hunspell service.
#include "JvSpellCheckerForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "WPSpellHunspell.h"

namespace zant {

// Leads the user through a document's unknown words one at a time without blocking the main
// window. StartCheck hands the paragraphs to the session; NextWord fetches the next unknown word,
// shows it with the checker's suggestions and has the host select it. The ignore, change and add
// actions end in NextWord, until no word is left and Finish reports the end and closes the dialog.
// The session calls the checker through a captured reference, so the checker must outlive the
// dialog.
TfrmSpellChecker::TfrmSpellChecker(TWPHunspellChecker& checker, std::function<void(const QString&)> showMessage,
                                   QWidget* parent)
    : QDialog(parent),
      m_checker(checker),
      m_showMessage(std::move(showMessage)),
      m_session([&checker](std::u16string_view word) { return checker.Check(word); }) {
  setObjectName("frmSpellChecker");
  setWindowTitle(QStringLiteral("Kontrola pravopisu"));
  setModal(false);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* grid = new QGridLayout(this);
  m_badWord = new QLineEdit(this);
  m_badWord->setObjectName("edBadWord");
  m_badWord->setReadOnly(true);
  m_badWord->setBackgroundRole(QPalette::Button);
  m_newWord = new QLineEdit(this);
  m_newWord->setObjectName("edNewWord");
  m_suggestions = new QListWidget(this);
  m_suggestions->setObjectName("lbSuggestions");
  m_noSuggestions = new QLabel(QStringLiteral("(Nic nenalezno)"), m_suggestions);
  m_noSuggestions->setObjectName("lblNoSuggestions");
  m_noSuggestions->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  m_noSuggestions->hide();
  auto* found = new QLabel(QStringLiteral("Nalezeno:"), this);
  found->setBuddy(m_badWord);
  auto* replace = new QLabel(QStringLiteral("Nahradit za:"), this);
  replace->setBuddy(m_newWord);
  auto* options = new QLabel(QStringLiteral("Možnosti:"), this);
  options->setBuddy(m_suggestions);
  grid->addWidget(found, 0, 0);
  grid->addWidget(m_badWord, 1, 0);
  grid->addWidget(replace, 2, 0);
  grid->addWidget(m_newWord, 3, 0);
  grid->addWidget(options, 4, 0);
  grid->addWidget(m_suggestions, 5, 0, 5, 1);

  auto button = [this](const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the
    // replacement field would press one.
    b->setAutoDefault(false);
    return b;
  };
  m_ignore = button("&Ignorovat", "btnIgnore");
  m_ignoreAll = button("Ignorovat vše", "btnIgnoreAll");
  m_change = button("Změnit", "btnChange");
  m_add = button("Přidat", "btnAdd");
  auto* close = button("Zavřít", "btnClose");
  close->setShortcut(Qt::Key_Escape);
  grid->addWidget(m_ignore, 1, 1);
  grid->addWidget(m_ignoreAll, 2, 1);
  grid->addWidget(m_change, 3, 1);
  grid->addWidget(m_add, 4, 1);
  grid->addWidget(close, 5, 1);

  auto* group = new QGroupBox(QStringLiteral("Ignorovat: "), this);
  auto* groupLayout = new QVBoxLayout(group);
  const char* ruleCaptions[4] = {"Velký znaky", "Slova s čísly", "Internet a cesty k souborům", "HT&ML kod"};
  const char* ruleNames[4] = {"chkUpperCase", "chkNumber", "chkURL", "chkHTML"};
  for (int i = 0; i < 4; ++i) {
    m_rules[i] = new QCheckBox(QString::fromUtf8(ruleCaptions[i]), group);
    m_rules[i]->setObjectName(ruleNames[i]);
    groupLayout->addWidget(m_rules[i]);
  }
  grid->addWidget(group, 10, 0, 1, 2);

  connect(m_ignore, &QPushButton::clicked, this, &TfrmSpellChecker::IgnoreOnce);
  connect(m_ignoreAll, &QPushButton::clicked, this, &TfrmSpellChecker::IgnoreAll);
  connect(m_change, &QPushButton::clicked, this, &TfrmSpellChecker::Change);
  connect(m_add, &QPushButton::clicked, this, &TfrmSpellChecker::Add);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(m_suggestions, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    // Clearing the list can also report a change, with empty text, which must not wipe the
    // replacement.
    if (!text.isEmpty()) m_newWord->setText(text);
  });
  connect(m_newWord, &QLineEdit::textChanged, this, &TfrmSpellChecker::UpdateActions);
  UpdateActions();
}

TSpellIgnoreRules TfrmSpellChecker::Rules() const {
  return TSpellIgnoreRules{m_rules[0]->isChecked(), m_rules[1]->isChecked(), m_rules[2]->isChecked(),
                           m_rules[3]->isChecked()};
}

// Keeps only a pointer to the host, which must stay alive while the check runs. A call during a
// visible check leaves its paragraphs and position untouched. The false passed on tells Finish
// that no action came before, should the first search find nothing.
void TfrmSpellChecker::StartCheck(ISpellHost& host, std::vector<std::u16string> paragraphs) {
  if (isVisible()) return;
  m_host = &host;
  m_session.Start(std::move(paragraphs));
  show();
  NextWord(false);
}

void TfrmSpellChecker::NextWord(bool afterAction) {
  // The rules are read again at each step, so a box ticked in mid-check counts from the next
  // search on.
  m_session.SetRules(Rules());
  m_current = m_session.NextUnknown();
  m_badWord->clear();
  m_newWord->clear();
  m_suggestions->clear();
  // Both word fields are empty by now, so UpdateActions disables the action buttons before the end
  // is reported.
  if (!m_current) {
    UpdateActions();
    Finish(afterAction);
    return;
  }
  QString bad = QString::fromStdU16String(m_current->word);
  m_badWord->setText(bad);
  for (const std::u16string& s : m_checker.Suggest(m_current->word))
    m_suggestions->addItem(QString::fromStdU16String(s));
  if (m_suggestions->count() > 0) {
    m_suggestions->setCurrentRow(0);
    m_newWord->setText(m_suggestions->item(0)->text());
  } else {
    // Without suggestions the unknown word itself is offered for editing; Change stays disabled
    // until the text differs by more than case.
    m_newWord->setText(bad);
  }
  m_noSuggestions->setVisible(m_suggestions->count() == 0);
  // The label lies on the list outside any layout, so its width is fitted to the viewport by hand.
  m_noSuggestions->setGeometry(0, 4, m_suggestions->viewport()->width(), m_noSuggestions->sizeHint().height());
  m_newWord->setFocus();
  UpdateActions();
  if (m_host) m_host->SelectWord(*m_current);
}

void TfrmSpellChecker::Finish(bool afterAction) {
  if (m_showMessage)
    m_showMessage(afterAction ? QString::fromUtf8("Kontrola provopisu byla úspěštně dokončena!")
                              : QString::fromUtf8("Kontrola provopisu byla úspěštně dokončena"));
  // Queued, so the dialog closes only after the click handler or StartCheck that led here has
  // returned.
  QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

void TfrmSpellChecker::IgnoreOnce() {
  if (m_badWord->text().isEmpty()) return;
  NextWord(true);
}

void TfrmSpellChecker::IgnoreAll() {
  if (m_badWord->text().isEmpty()) return;
  m_checker.Ignore(m_badWord->text().toLower().toStdU16String());
  NextWord(true);
}

void TfrmSpellChecker::Change() {
  // Repeats the test of UpdateActions because this method is public and can run without its
  // button. "Praha" against "praha" counts as no change.
  if (!m_current || m_newWord->text().compare(m_badWord->text(), Qt::CaseInsensitive) == 0) return;
  std::u16string replacement = m_newWord->text().toStdU16String();
  // The session hears of the new text only when the host has really replaced it, which keeps the
  // two in step. After a refusal the check still moves on.
  if (m_host && m_host->ReplaceWord(*m_current, replacement)) m_session.Replaced(*m_current, replacement);
  NextWord(true);
}

void TfrmSpellChecker::Add() {
  QString bad = m_badWord->text();
  if (bad.isEmpty() || m_checker.IsUserWord(bad.toStdU16String())) return;
  m_checker.AddToUserWordList(bad.toStdU16String());
  // The word and its replacement are now equal, so no change runs: go to the next word.
  m_newWord->setText(bad);
  NextWord(true);
}

// Runs on each edit of the replacement, but no signal is connected for the unknown word, so code
// that changes m_badWord has to call this itself.
void TfrmSpellChecker::UpdateActions() {
  bool hasWord = !m_badWord->text().isEmpty();
  m_ignore->setEnabled(hasWord);
  m_ignoreAll->setEnabled(hasWord);
  m_change->setEnabled(hasWord && m_newWord->text().compare(m_badWord->text(), Qt::CaseInsensitive) != 0);
  m_add->setEnabled(hasWord && !m_checker.IsUserWord(m_badWord->text().toStdU16String()));
}

}  // namespace zant
