/*
 * Shows the editor's messages and its font, file and find/replace dialogs with Qt widgets,
 * converting between the editor's strings and Qt's. The font and file dialogs block and hand the
 * user's choice back through reference parameters, with false for cancel. The find dialog instead
 * stays open beside the editor: each click gathers the current fields into a request and passes it
 * to the editor's FindReplace object. A single instance serves finding and replacing, and messages
 * are placed over it while it is visible.
 */
#include "WPQtEditorDialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "WPQtPlatform.h"
#include "WPRichText.h"

namespace zant {

// Turns description and pattern pairs split by '|' into Qt's form: "Images|*.bmp;*.png" becomes
// "Images (*.bmp *.BMP *.png *.PNG)", with ";;" between rows. A last description without a pattern
// is dropped.
QString QtFileFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList rows;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      patterns << pattern.toLower();
      // Both spellings are listed because name matching can be case-sensitive. A pattern without
      // letters, such as "*.*", is listed once.
      if (pattern.toUpper() != pattern.toLower()) patterns << pattern.toUpper();
    }
    rows << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return rows.join(";;");
}

TWPFindDialog::TWPFindDialog(TWPCustomRichText& editor, bool replace, QWidget* parent)
    : QDialog(parent), m_editor(editor) {
  auto* form = new QFormLayout;
  m_find = new QLineEdit(this);
  m_replace = new QLineEdit(this);
  form->addRow(QString::fromUtf8("&Najít:"), m_find);
  form->addRow(QString::fromUtf8("Nahradit &čím:"), m_replace);
  m_matchCase = new QCheckBox(QString::fromUtf8("Rozlišovat &velikost písmen"), this);
  m_wholeWord = new QCheckBox(QString::fromUtf8("Pouze &celá slova"), this);
  m_down = new QRadioButton(QString::fromUtf8("&Dolů"), this);
  auto* up = new QRadioButton(QString::fromUtf8("&Nahoru"), this);
  // Radio buttons with the same parent exclude each other, so reading m_down alone tells the
  // direction.
  m_down->setChecked(true);
  auto* directions = new QHBoxLayout;
  directions->addWidget(up);
  directions->addWidget(m_down);
  auto* findButton = new QPushButton(QString::fromUtf8("Najít &další"), this);
  m_replaceButton = new QPushButton(QString::fromUtf8("&Nahradit"), this);
  m_replaceAllButton = new QPushButton(QString::fromUtf8("Nahradit &vše"), this);
  auto* close = new QPushButton(QString::fromUtf8("Zavřít"), this);
  findButton->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(findButton);
  buttons->addWidget(m_replaceButton);
  buttons->addWidget(m_replaceAllButton);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_matchCase);
  layout->addWidget(m_wholeWord);
  layout->addLayout(directions);
  layout->addLayout(buttons);
  connect(findButton, &QPushButton::clicked, this, &TWPFindDialog::Find);
  connect(m_replaceButton, &QPushButton::clicked, this, [this] { Replace(false); });
  connect(m_replaceAllButton, &QPushButton::clicked, this, [this] { Replace(true); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // Comes last because it uses the replace widgets and finds the form through the dialog's
  // children, where it belongs only once the layouts are joined.
  SetReplaceMode(replace);
}

void TWPFindDialog::SetReplaceMode(bool replace) {
  setWindowTitle(QString::fromUtf8(replace ? "Nahradit" : "Najít"));
  m_replace->setVisible(replace);
  // Row 1 is the replacement row; hiding it in the form also removes its label and the gap it
  // would leave.
  if (auto* form = findChild<QFormLayout*>()) form->setRowVisible(1, replace);
  m_replaceButton->setVisible(replace);
  m_replaceAllButton->setVisible(replace);
}

// Built anew for each click, so edits made while the dialog is open count in the next step.
TWPFindRequest TWPFindDialog::Request() const {
  TWPFindRequest request;
  request.FindText = FromQString(m_find->text());
  request.ReplaceText = FromQString(m_replace->text());
  request.MatchCase = m_matchCase->isChecked();
  request.WholeWord = m_wholeWord->isChecked();
  request.Down = m_down->isChecked();
  return request;
}

void TWPFindDialog::Find() { m_editor.FindReplace().FindStep(Request()); }

void TWPFindDialog::Replace(bool all) { m_editor.FindReplace().ReplaceStep(Request(), all); }

void TWPQtEditorDialogs::ShowMessage(const std::u16string& title, const std::u16string& text) {
  // With the editor as its parent, a message raised by a search could end up behind the find
  // dialog.
  QWidget* owner = m_find != nullptr && m_find->isVisible() ? static_cast<QWidget*>(m_find) : &m_editor;
  QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok, owner);
  // Keeps Qt from guessing the format, so text that looks like markup is shown literally.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool TWPQtEditorDialogs::ChooseFont(TWPFontChoice& choice) {
  QFont initial(QString::fromStdString(choice.Name));
  // Qt rejects point sizes of zero or less, so a choice without a size opens at 11 points.
  initial.setPointSizeF(choice.SizePoints > 0 ? choice.SizePoints : 11);
  initial.setBold(choice.Bold);
  initial.setItalic(choice.Italic);
  initial.setUnderline(choice.Underline);
  initial.setStrikeOut(choice.StrikeOut);
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, &m_editor);
  // On cancel the choice keeps the values it came with.
  if (!ok) return false;
  choice.Name = font.family().toStdString();
  choice.SizePoints = font.pointSizeF();
  choice.Bold = font.bold();
  choice.Italic = font.italic();
  choice.Underline = font.underline();
  choice.StrikeOut = font.strikeOut();
  return true;
}

// Cancelling gives an empty name, which is also written to fileName; the result tells the two
// cases apart.
bool TWPQtEditorDialogs::ChoosePicture(const std::string& folder, const std::string& filter, std::string& fileName) {
  const QString chosen = QFileDialog::getOpenFileName(&m_editor, QString::fromUtf8("Vložit obrázek"),
                                                      QString::fromStdString(folder), QtFileFilter(filter));
  fileName = chosen.toStdString();
  return !chosen.isEmpty();
}

bool TWPQtEditorDialogs::ChooseSaveFile(const std::string& folder, const std::string& proposedName,
                                        const std::string& filter, int& filterIndex, std::string& fileName) {
  QFileDialog dialog(&m_editor, QString::fromUtf8("Uložit jako"), QString::fromStdString(folder),
                     QtFileFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(QString::fromStdString(proposedName));
  const QStringList rows = dialog.nameFilters();
  // filterIndex counts from 1, so 2 selects rows[1]. A value outside the list leaves the dialog's
  // own first choice.
  if (filterIndex >= 1 && filterIndex <= rows.size()) dialog.selectNameFilter(rows[filterIndex - 1]);
  // Cancel returns before filterIndex and fileName are written, unlike the two open dialogs, which
  // clear the name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  filterIndex = static_cast<int>(rows.indexOf(dialog.selectedNameFilter())) + 1;
  fileName = dialog.selectedFiles().front().toStdString();
  return true;
}

bool TWPQtEditorDialogs::ChooseOpenFile(const std::string& folder, const std::string& filter, std::string& fileName) {
  const QString chosen = QFileDialog::getOpenFileName(&m_editor, QString::fromUtf8("Otevřít"),
                                                      QString::fromStdString(folder), QtFileFilter(filter));
  fileName = chosen.toStdString();
  return !chosen.isEmpty();
}

// Creates the dialog on first use as a child of the editor's window, which then owns it. It is
// shown without blocking, so the document stays editable, and closing it only hides it, keeping
// the entered texts.
void TWPQtEditorDialogs::ShowFindDialog(bool replace) {
  // One dialog serves both: opening one closes the other.
  if (m_find == nullptr) m_find = new TWPFindDialog(m_editor, replace, m_editor.window());
  m_find->SetReplaceMode(replace);
  m_find->show();
  // A dialog that is already visible would not come forward through show() alone.
  m_find->raise();
  m_find->activateWindow();
}

}  // namespace zant
