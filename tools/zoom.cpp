// Magnifier dialog.
#include "zoom.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "IniFile.h"
#include "ToolHeading.h"
#include "WPEditorCore.h"

namespace zant {

// Offers four fixed zoom steps and a field for a typed one, and sets the editor's zoom only when
// OK is pressed. ChosenPercent turns the selected button into a number, which Apply passes to the
// core before closing. Showing the window restores its saved position, and closing it through done
// saves the position again, whether or not the zoom was applied.
Tflupa::Tflupa(TWPEditorCore& core, QWidget* parent) : QDialog(parent), m_core(core) {
  setObjectName("flupa");
  setWindowTitle(QStringLiteral("Lupa"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Zvětšete nebo zmenšete zobrazení dokumentu"), this));
  const char* captions[5] = {"200 %", "100 %", "75 %", "50 %", "Vlastní"};
  for (int i = 0; i < 5; ++i) {
    m_choices[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
    layout->addWidget(m_choices[i]);
  }
  m_choices[1]->setChecked(true);
  m_own = new QLineEdit(QStringLiteral("100"), this);
  // The validator still lets unfinished input stand, such as an empty field or "5", so
  // ChosenPercent limits the number again.
  m_own->setValidator(new QIntValidator(10, 500, m_own));
  m_own->setEnabled(false);
  layout->addWidget(m_own);
  connect(m_choices[4], &QRadioButton::toggled, m_own, &QWidget::setEnabled);
  auto buttons = AddButtonRow(layout, this, {QStringLiteral("OK"), QStringLiteral("Zavřít")});
  connect(buttons[0], &QPushButton::clicked, this, &Tflupa::Apply);
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
}

// The fixed values stand in the order of the captions, so index 2 is 75 in both. With the last
// button chosen the typed text counts: "5" gives 10, and an empty field converts to 0 and also
// gives 10.
int Tflupa::ChosenPercent() const {
  const int fixed[4] = {200, 100, 75, 50};
  for (int i = 0; i < 4; ++i)
    if (m_choices[i]->isChecked()) return fixed[i];
  return std::clamp(m_own->text().toInt(), 10, 500);
}

void Tflupa::Apply() {
  m_core.SetZooming(ChosenPercent());
  accept();
}

// The dialog's place on the screen is kept between runs under "zoom".
void Tflupa::showEvent(QShowEvent* event) {
  TIniFile settings(SettingsFilePath(QStringLiteral("editor.dat")));
  const QString section = QStringLiteral("zoom");
  // With no saved Left, the position is left to the base class; a missing Top alone falls back to
  // the current y().
  if (settings.ValueExists(section, QStringLiteral("Left")))
    move(settings.ReadInteger(section, QStringLiteral("Left"), x()), settings.ReadInteger(section, QStringLiteral("Top"), y()));
  QDialog::showEvent(event);
}

// Both accept and reject end here, so OK, Zavřít and Escape all save the position. It is read and
// written before the base class hides the window.
void Tflupa::done(int result) {
  TIniFile settings(SettingsFilePath(QStringLiteral("editor.dat")));
  settings.WriteInteger(QStringLiteral("zoom"), QStringLiteral("Left"), x());
  settings.WriteInteger(QStringLiteral("zoom"), QStringLiteral("Top"), y());
  settings.UpdateFile();
  QDialog::done(result);
}

}  // namespace zant
