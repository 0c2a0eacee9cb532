// The dialog "Kontrola pravopisu": walks the document's unknown words with suggestions (non-modal, on top).
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "SpellSession.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zant {

class TWPHunspellChecker;

// What the dialog asks of the main window: show a word selected, and replace it. Replacing checks
// that the document still holds the word there and answers false when it does not.
class ISpellHost {
 public:
  virtual ~ISpellHost() = default;
  virtual void SelectWord(const TSpellWord& word) = 0;
  virtual bool ReplaceWord(const TSpellWord& word, const std::u16string& replacement) = 0;
};

class TfrmSpellChecker : public QDialog {
  Q_OBJECT
 public:
  TfrmSpellChecker(TWPHunspellChecker& checker, std::function<void(const QString&)> showMessage,
                   QWidget* parent = nullptr);

  // Starts a check of these paragraphs; ignored while a check is showing.
  void StartCheck(ISpellHost& host, std::vector<std::u16string> paragraphs);

  // The actions, as the buttons run them.
  void IgnoreOnce();
  void IgnoreAll();
  void Change();
  void Add();
  void UpdateActions();

  QLineEdit* BadWord() const { return m_badWord; }
  QLineEdit* NewWord() const { return m_newWord; }
  QListWidget* Suggestions() const { return m_suggestions; }
  QPushButton* ChangeButton() const { return m_change; }
  QPushButton* AddButton() const { return m_add; }
  QCheckBox* RuleBox(int index) const { return m_rules[index]; }

 private:
  void NextWord(bool afterAction);
  void Finish(bool afterAction);
  TSpellIgnoreRules Rules() const;

  TWPHunspellChecker& m_checker;
  std::function<void(const QString&)> m_showMessage;
  TSpellSession m_session;
  ISpellHost* m_host = nullptr;
  std::optional<TSpellWord> m_current;
  QLineEdit* m_badWord = nullptr;
  QLineEdit* m_newWord = nullptr;
  QListWidget* m_suggestions = nullptr;
  QLabel* m_noSuggestions = nullptr;
  QPushButton* m_ignore = nullptr;
  QPushButton* m_ignoreAll = nullptr;
  QPushButton* m_change = nullptr;
  QPushButton* m_add = nullptr;
  QCheckBox* m_rules[4] = {};
};

}  // namespace zant
