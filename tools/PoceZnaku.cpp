// Character count dialog: five labelled numbers recounted whenever it is shown.
#include "PoceZnaku.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CharacterCount.h"
#include "ToolEditor.h"
#include "ToolHeading.h"

namespace zant {

// Shows text statistics in a grid where a value label's object name is the link between building
// the grid and filling it. Each showing recounts before the base class handles the event, so the
// zeros set at construction are replaced. Characters, blanks and words come from one count of the
// plain text, while lines and selection length are asked of the editor. The editor is held by
// reference and must outlive the dialog.
TZnaky::TZnaky(IToolEditor& editor, QWidget* parent) : QDialog(parent), m_editor(editor) {
  setObjectName("Znaky");
  setWindowTitle(QStringLiteral("Poeet znaku"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Zobrazí počet slov, znaků adt"), this));
  auto* grid = new QGridLayout;
  const struct { const char* prompt; const char* name; } rows[] = {
      {"počet znaků : ", "lZnaky"}, {"Počet řádků : ", "lRadky"}, {"Počet mezer : ", "lMezery"},
      {"počet slov : ", "lSlova"}, {"Označeno znaků", "lOznaceno"}};
  int row = 0;
  for (const auto& r : rows) {
    // The separator takes row 4 across both columns, so the selection's prompt and value land in
    // row 5.
    if (std::string_view(r.name) == "lOznaceno") {
      auto* line = new QFrame(this);
      line->setFrameShape(QFrame::HLine);
      grid->addWidget(line, row++, 0, 1, 2);
    }
    grid->addWidget(new QLabel(QString::fromUtf8(r.prompt), this), row, 0);
    auto* value = new QLabel(QStringLiteral("0"), this);
    value->setObjectName(r.name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(value, row++, 1);
  }
  layout->addLayout(grid);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("bok");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
}

void TZnaky::showEvent(QShowEvent* event) {
  Recount();
  QDialog::showEvent(event);
}

void TZnaky::Recount() {
  TCharacterCounts counts = CountCharacters(m_editor.PlainText());
  auto set = [this](const char* name, long long value) {
    if (auto* label = findChild<QLabel*>(name)) label->setText(QString::number(value));
  };
  set("lZnaky", counts.characters);
  set("lRadky", m_editor.TextLines());
  set("lMezery", counts.blanks);
  set("lSlova", counts.words);
  set("lOznaceno", m_editor.SelectionLength());
}

// A name that matches no label gives a null string, not a failure.
QString TZnaky::Value(const char* labelName) const {
  auto* label = findChild<QLabel*>(labelName);
  return label ? label->text() : QString();
}

}  // namespace zant
