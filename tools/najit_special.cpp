// Find special: every match of the text finder recoloured and resized through the found-text attributes.
#include "najit_special.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPAttrInterfaces.h"
#include "WPEditRecorder.h"
#include "WPEditorCore.h"
#include "WPTextFinder.h"

namespace zant {

// Recolours text by stepping the cursor's own finder through the document and writing attributes
// to each match as it is found. The dialog below only gathers the text, colour and size; Search
// hands them over and returns the count of matches. All changes of one run share an undo group and
// an update guard, and the core is told of the edit after both have ended.
int ColourAllMatches(TWPEditorCore& core, const std::u16string& text, QColor colour, int sizePoints) {
  TWPTextFinder& finder = core.Cursor().Finder();
  // One test covers two cases: for an empty text, and for one made of Wildcard characters alone,
  // the search gives npos. Returning here leaves the finder's text and position untouched.
  if (text.find_first_not_of(finder.Wildcard) == std::u16string::npos) return 0;
  int count = 0;
  {
    // The inner block ends the undo group first and the guard second, both before EditDone is
    // called.
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    finder.SetSearchText(text);
    finder.ToStart();
    // Red goes into the lowest byte and blue into the third: pure red becomes 0x0000FF, yellow
    // 0x00FFFF and blue 0xFF0000.
    uint32_t rgb = static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
                   (static_cast<uint32_t>(colour.blue()) << 16);
    while (finder.Next()) {
      // A match without length has nothing to format; it ends the loop and is not counted.
      if (finder.FoundLength() <= 0) break;
      TWPFoundTextAttrInterface& found = finder.FoundAttr();
      found.BeginUpdate();
      found.SetColor(rgb);
      // A size of zero or less changes the colour only.
      if (sizePoints > 0) found.SetFontSize(sizePoints);
      found.EndUpdate();
      ++count;
    }
  }
  if (count > 0) core.EditDone();
  return count;
}

Tfhledat::Tfhledat(TWPEditorCore& core, QWidget* parent) : QDialog(parent), m_core(core) {
  setObjectName("fhledat");
  setWindowTitle(QStringLiteral("Hledat speciál"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Zvýrazněte barvou a velikostí hledaný text"), this));
  auto* form = new QFormLayout;
  m_text = new QLineEdit(QStringLiteral("Hledejte "), this);
  m_colour = new QComboBox(this);
  const struct { const char* name; Qt::GlobalColor colour; } colours[] = {
      {"Červená", Qt::red}, {"Zelená", Qt::darkGreen}, {"Modrá", Qt::blue}, {"Žlutá", Qt::yellow},
      {"Fialová", Qt::magenta}, {"Tyrkysová", Qt::cyan}, {"Černá", Qt::black}, {"Šedá", Qt::gray}};
  for (const auto& c : colours) {
    QPixmap swatch(16, 16);
    swatch.fill(c.colour);
    // The QColor is stored as the item's data, and Search reads it from there, so the Czech names
    // can change freely.
    m_colour->addItem(QIcon(swatch), QString::fromUtf8(c.name), QColor(c.colour));
  }
  m_size = new QComboBox(this);
  for (int size : {6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 50}) m_size->addItem(QString::number(size), size);
  // Selects the entry by its text; "12" must stay in the list above, or the first size remains
  // chosen.
  m_size->setCurrentText(QStringLiteral("12"));
  form->addRow(QStringLiteral("Co hledat"), m_text);
  form->addRow(QStringLiteral("Barva :"), m_colour);
  form->addRow(QStringLiteral("Velikost :"), m_size);
  layout->addLayout(form);
  auto* explanation = new QPlainTextEdit(this);
  explanation->setReadOnly(true);
  explanation->setPlainText(QString::fromUtf8(
      "Nalezený text dostane zvolenou barvu\na zvolenou velikost písma.\nPlatí to pro všechna nalezená slova."));
  explanation->setMaximumHeight(explanation->fontMetrics().lineSpacing() * 5);
  layout->addWidget(explanation);
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("Hledej"), QStringLiteral("Storno")});
  // The dialog closes whatever the count, even when nothing was found.
  connect(buttons[0], &QPushButton::clicked, this, [this] {
    Search();
    accept();
  });
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
}

int Tfhledat::Search() {
  return ColourAllMatches(m_core, m_text->text().toStdU16String(), m_colour->currentData().value<QColor>(),
                          m_size->currentData().toInt());
}

}  // namespace zant
