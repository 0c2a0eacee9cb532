// The program's message box.
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>

#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace zant {

// Shows modal message boxes with localized titles and captions and translates the clicked Qt
// button back into the caller's button bit. MessageDlg first lets an installed hook answer;
// without one it builds the box from kButtons. Titles and captions pass through LocalizedText,
// which searches the installed replacements, then this table, and finally returns the text it was
// given. Replacements and hook are shared by the whole process.
const TLocalizeResString kLocalizeTable[8] = {
    {"&Yes", "Ano"},           {"&No", "Ne"},   {"Warning", "Varování"}, {"Error", "Chyba"},
    {"Information", "Upozornění"}, {"Confirm", "Potvrzení"}, {"&All", "Vše"},    {"Cancel", "Storno"},
};

namespace {

// Keyed by std::string, so lookups compare the characters of a text and not its address.
std::map<std::string, QString>& Replacements() {
  static std::map<std::string, QString> replacements;
  return replacements;
}

TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}

struct TButtonRow {
  TMsgDlgBtn Button;
  const char* PlatformText;
  QMessageBox::ButtonRole Role;
};

// Rows are added to the box in this order. Yes and All share a role, so a role alone can't
// identify the answer.
constexpr TButtonRow kButtons[] = {
    {mbYes, "&Yes", QMessageBox::YesRole},       {mbNo, "&No", QMessageBox::NoRole},
    {mbOK, "OK", QMessageBox::AcceptRole},       {mbAll, "&All", QMessageBox::YesRole},
    {mbCancel, "Cancel", QMessageBox::RejectRole},
};

TMsgDlgBtn EscapeAnswer(unsigned buttons) {
  if (buttons & mbCancel) return mbCancel;
  if (buttons & mbNo) return mbNo;
  return mbOK;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void LocalizeResStrings(const TLocalizeResString* table, int lastIndex) {
  // lastIndex is inclusive: 7 covers a table of eight rows, and -1 installs nothing.
  for (int i = 0; i <= lastIndex; ++i) {
    Replacements()[table[i].PlatformText] = QString::fromUtf8(table[i].Replacement);
  }
}

QString LocalizedText(const char* platformText) {
  const auto& replacements = Replacements();
  if (const auto found = replacements.find(platformText); found != replacements.end()) return found->second;
  for (const TLocalizeResString& row : kLocalizeTable) {
    if (std::strcmp(row.PlatformText, platformText) == 0) return QString::fromUtf8(row.Replacement);
  }
  return QString::fromUtf8(platformText);
}

QString MessageTitle(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return LocalizedText("Warning");
    case TMsgDlgType::mtError: return LocalizedText("Error");
    case TMsgDlgType::mtInformation: return LocalizedText("Information");
    case TMsgDlgType::mtConfirmation: return LocalizedText("Confirm");
  }
  return QString();
}

QString ButtonText(TMsgDlgBtn button) {
  for (const TButtonRow& row : kButtons) {
    if (row.Button == button) return LocalizedText(row.PlatformText);
  }
  return QString();
}

void SetMessageBoxHook(TMessageBoxHook hook) { Hook() = std::move(hook); }

TMsgDlgBtn MessageDlg(const QString& text, TMsgDlgType type, unsigned buttons, QWidget* parent) {
  if (buttons == 0) buttons = mbOK;
  // The hook gets the text with its line breaks unconverted, and never a zero mask.
  if (Hook()) return Hook()(TMessageCall{type, text, buttons});
  // Texts written for the other platform separate lines with CR alone.
  QString shown = text;
  // The pair goes first; replacing single CRs first would turn "a\r\nb" into two line breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QMessageBox box(IconOf(type), MessageTitle(type), shown, QMessageBox::NoButton,
                  parent != nullptr ? parent : QApplication::activeWindow());
  // Without this Qt guesses the format, and a text containing tags could be rendered as markup.
  box.setTextFormat(Qt::PlainText);
  std::map<QAbstractButton*, TMsgDlgBtn> answers;
  for (const TButtonRow& row : kButtons) {
    if ((buttons & row.Button) == 0) continue;
    QAbstractButton* button = box.addButton(ButtonText(row.Button), row.Role);
    answers[button] = row.Button;
    if (row.Button == EscapeAnswer(buttons)) box.setEscapeButton(button);
  }
  box.exec();
  const auto found = answers.find(box.clickedButton());
  // A box closed without one of the added buttons isn't in the map; mbYes | mbNo then answers
  // mbNo.
  return found != answers.end() ? found->second : EscapeAnswer(buttons);
}

}  // namespace zant
