// The calculator dialog: a thin window over TKalkuCore.
#include "kalkul.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ToolHeading.h"

namespace zant {

// Puts a window over the calculator core: key presses, the typed expression and the angle choice
// go into m_core, and the labels are filled by reading it back. A click on the key pad runs the
// action stored for that key and then Refresh, so result, parentheses and memory are shown from
// the same moment. Messages travel the other way, from the core through its handler to
// showMessage. The captions double as lookup names for Button, so renaming a key also changes what
// that search finds.
Tkalku::Tkalku(std::function<void(const QString&)> showMessage, QWidget* parent) : QDialog(parent) {
  setObjectName("kalku");
  setWindowTitle(QStringLiteral("Kalkulačka"));
  // The handler holds its own copy of showMessage, so it outlives the constructor's argument.
  // Calling an empty std::function would throw, hence the test: with no receiver the message is
  // dropped.
  m_core.SetMessageHandler([showMessage](const std::string& m) {
    if (showMessage) showMessage(QString::fromStdString(m));
  });
  // Numbers of the Czech user interface are shown with the decimal comma, whatever the system's locale.
  m_core.SetDecimalSeparator(',');

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Editor obsahuje profesionální kalkulačku"), this));

  m_display = new QLabel(QStringLiteral("0"), this);
  m_display->setObjectName("displej");
  m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A label normally leaves its background to the parent; without the fill the black Window colour
  // set below would not be painted behind the white digits.
  m_display->setAutoFillBackground(true);
  QPalette palette = m_display->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, Qt::white);
  m_display->setPalette(palette);
  QFont displayFont = m_display->font();
  displayFont.setPixelSize(32);
  m_display->setFont(displayFont);
  m_display->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Room for 22 digits, measured with the 32 pixel font, so the font has to be set before this
  // line.
  m_display->setMinimumWidth(m_display->fontMetrics().horizontalAdvance(QString(22, QChar('8'))));
  layout->addWidget(m_display);

  auto* status = new QHBoxLayout;
  m_parentheses = new QLabel(this);
  m_memory = new QLabel(this);
  status->addWidget(m_parentheses);
  status->addStretch();
  status->addWidget(m_memory);
  layout->addLayout(status);

  auto* expressionRow = new QHBoxLayout;
  m_expression = new QLineEdit(this);
  m_expression->setObjectName("Edit1");
  auto* evaluate = new QPushButton(QStringLiteral("Výpočet"), this);
  // Push buttons in a dialog are auto-default and take over the default role when focused;
  // switching that off here and in AddKey leaves the role with the closing button.
  evaluate->setAutoDefault(false);
  connect(evaluate, &QPushButton::clicked, this, [this] {
    m_core.Evaluate(m_expression->text().toStdString());
    Refresh();
  });
  expressionRow->addWidget(m_expression, 1);
  expressionRow->addWidget(evaluate);
  layout->addLayout(expressionRow);

  auto* angles = new QGroupBox(this);
  auto* anglesLayout = new QHBoxLayout(angles);
  m_degrees = new QRadioButton(QStringLiteral("Stupni"), angles);
  auto* radians = new QRadioButton(QStringLiteral("Radiány"), angles);
  // Checked before the toggled signal is connected, so this first choice does not reach the core.
  // The button and the core agree at the start only if the core itself begins in degrees.
  m_degrees->setChecked(true);
  anglesLayout->addWidget(m_degrees);
  anglesLayout->addWidget(radians);
  // One connection serves both buttons: they exclude each other within the group box, so choosing
  // radians unchecks this one and sends false.
  connect(m_degrees, &QRadioButton::toggled, this, [this](bool on) { m_core.SetDegrees(on); });
  layout->addWidget(angles);

  using F = TKalkuCore::TFunction;
  auto* grid = new QGridLayout;
  // Wraps a one-argument function as a key action. f is captured by value because the click comes
  // long after this helper has returned.
  auto fn = [this](F f) { return [this, f] { m_core.Apply(f); }; };
  const char* digits[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // The caption's first character gives the value, for example '7' - '0' = 7 for the key at
      // row 0, column 0. Each action captures its own copy of digit.
      int digit = digits[r][c][0] - '0';
      AddKey(grid, r, c, QString::fromLatin1(digits[r][c]), [this, digit] { m_core.Digit(digit); });
    }
  AddKey(grid, 3, 0, "0", [this] { m_core.Digit(0); });
  AddKey(grid, 3, 1, ".", [this] { m_core.Point(); });
  AddKey(grid, 3, 2, "=", [this] { m_core.Equals(); });
  AddKey(grid, 0, 3, "/", [this] { m_core.Divide(); });
  AddKey(grid, 1, 3, "*", [this] { m_core.Times(); });
  AddKey(grid, 2, 3, "-", [this] { m_core.Minus(); });
  AddKey(grid, 3, 3, "+", [this] { m_core.Plus(); });
  AddKey(grid, 0, 4, "(", [this] { m_core.OpenParenthesis(); });
  AddKey(grid, 1, 4, ")", [this] { m_core.CloseParenthesis(); });
  AddKey(grid, 2, 4, "%", [this] { m_core.Percent(); });
  AddKey(grid, 3, 4, "+/-", fn(F::Negate));
  AddKey(grid, 0, 5, "x na y", [this] { m_core.PowerKey(); });
  AddKey(grid, 1, 5, "x na 1/y", [this] { m_core.RootKey(); });
  AddKey(grid, 2, 5, "x2", fn(F::Square));
  AddKey(grid, 3, 5, "sqrt x", fn(F::Sqrt));
  AddKey(grid, 0, 6, "1/x", fn(F::Inverse));
  AddKey(grid, 1, 6, "n!", fn(F::Factorial));
  AddKey(grid, 2, 6, "ln x", fn(F::Ln));
  AddKey(grid, 3, 6, "exp x", fn(F::Exp));
  // From here the keys fill rows 4 to 6 below the main block. The cell numbers alone decide the
  // place on screen, while the Tab key follows the order in which the buttons are created.
  AddKey(grid, 4, 0, "sin x", fn(F::Sin));
  AddKey(grid, 4, 1, "cos x", fn(F::Cos));
  AddKey(grid, 4, 2, "tg x", fn(F::Tg));
  AddKey(grid, 4, 3, "cotg", fn(F::Cotg));
  AddKey(grid, 4, 4, "Eíslo Pi", [this] { m_core.Pi(); });
  AddKey(grid, 4, 5, "St -> Rad", fn(F::DegToRad));
  AddKey(grid, 4, 6, "Rad -> St", fn(F::RadToDeg));
  AddKey(grid, 5, 0, "ArcSinx", fn(F::ArcSin));
  AddKey(grid, 5, 1, "ArcCosx", fn(F::ArcCos));
  AddKey(grid, 5, 2, "ArcTan", fn(F::ArcTan));
  AddKey(grid, 5, 3, "Arccotg", fn(F::ArcCotg));
  AddKey(grid, 6, 0, "Sinhx", fn(F::Sinh));
  AddKey(grid, 6, 1, "Coshx", fn(F::Cosh));
  AddKey(grid, 6, 2, "ArcSinh", fn(F::ArcSinh));
  AddKey(grid, 6, 3, "ArcCoshx", fn(F::ArcCosh));
  AddKey(grid, 5, 4, "MR", [this] { m_core.MemoryRead(); });
  AddKey(grid, 5, 5, "MW", [this] { m_core.MemoryWrite(); });
  AddKey(grid, 5, 6, "M+", [this] { m_core.MemoryAdd(); });
  AddKey(grid, 6, 4, "M-", [this] { m_core.MemorySubtract(); });
  AddKey(grid, 6, 5, "Vynuluj", [this] { m_core.Clear(); });
  layout->addLayout(grid);

  auto* close = new QPushButton(QStringLiteral("Zavřít"), this);
  close->setObjectName("Button10");
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeRow->addWidget(close);
  layout->addLayout(closeRow);
  // Replaces the provisional "0" with the core's real display and fills the two status labels,
  // which have no text until now.
  Refresh();
}

// Creates one key and ties it to its action. The action is moved into the connection, which lives
// as long as the button, so whatever it captures must live that long too; the keys here capture
// this and plain values.
void Tkalku::AddKey(QGridLayout* grid, int row, int column, const QString& caption, std::function<void()> action) {
  auto* button = new QPushButton(caption, this);
  button->setAutoDefault(false);
  // Keys can be reached with Tab but do not take the focus on a click, so the cursor stays in the
  // expression line while the mouse is used.
  button->setFocusPolicy(Qt::TabFocus);
  connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
    action();
    Refresh();
  });
  grid->addWidget(button, row, column);
}

// Compares the whole caption, case included, over all push buttons below the dialog, so "Výpočet"
// and "Zavřít" are found as well as the keys. Gives null when nothing matches.
QPushButton* Tkalku::Button(const QString& caption) const {
  for (QPushButton* button : findChildren<QPushButton*>())
    if (button->text() == caption) return button;
  return nullptr;
}

QString Tkalku::DisplayText() const { return m_display->text(); }

// Copies the core's three text lines to the labels. It has to follow each change of the core that
// should be seen; the expression line is left as typed.
void Tkalku::Refresh() {
  m_display->setText(QString::fromStdString(m_core.Display()));
  m_parentheses->setText(QString::fromStdString(m_core.ParenthesisLine()));
  m_memory->setText(QString::fromStdString(m_core.MemoryLine()));
}

}  // namespace zant
