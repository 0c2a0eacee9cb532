/*
 * Shows the border and shading values of the logic in controls and a painted sample, and writes
 * edits back into them. Fill copies the logic to the controls and Collect copies the controls to
 * the logic; an action that changes the logic itself runs Collect, then the change, then Fill, so
 * no typed value is lost. The flag m_filling keeps the signals raised by Fill from starting
 * Collect halfway. A mixed value is a grey box, an empty field or a button without a swatch.
 * ApplyNow serves both Ok and the update button and hands the changes to the callback given at
 * construction.
 */
#include "WPParagraphBorderDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPDialogHook.h"
#include "WPDialogParts.h"
#include "WPEditorCore.h"
#include "WPValueEdit.h"

namespace zant {

unsigned PaletteRgb(int index) {
  static const unsigned kColors[kPaletteEntries] = {0x000000, 0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF,
                                                    0xFF0000, 0xFFFF00, 0xFFFFFF, 0x000080, 0x008080, 0x008000,
                                                    0x800080, 0x800000, 0x808000, 0x808080};
  // An index outside the palette gives entry 0, black. Entries 0 and 1 share that colour here,
  // though the shading treats 0 as none.
  return kColors[index >= 0 && index < kPaletteEntries ? index : 0];
}

// The sample: a paragraph in a frame of the chosen sides, width, style, distance and shading.
class TWPBorderSample : public QWidget {
 public:
  explicit TWPBorderSample(QWidget* parent) : QWidget(parent) { setMinimumSize(140, 110); }
  void SetValues(const TWPBorderValues& v) {
    m_v = v;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Twenty units of distance make one pixel: 80 gives 4, while 400 would give 20 and is cut to
    // 12. The cap keeps the frame and its outer second line inside the widget.
    const int distance = std::min(12, m_v.Distance.value_or(0) / 20);
    const QRect text = rect().adjusted(24, 20, -24, -20);
    // The two extra pixels keep the frame off the text even at distance 0.
    const QRect box = text.adjusted(-distance - 2, -distance - 2, distance + 2, distance + 2);
    // Index 0 and a mixed shading both leave the background white. The percentage becomes opacity,
    // so 50 paints at half strength, and a missing one counts as 100.
    if (m_v.Shading && *m_v.Shading > 0) {
      QColor c(QRgb(PaletteRgb(*m_v.Shading)));
      c.setAlphaF(m_v.ShadingPercent.value_or(100) / 100.0);
      painter.fillRect(box, c);
    }
    // Grey bars, 3 pixels high and 7 apart, stand in for lines of text.
    for (int y = text.top() + 2; y < text.bottom(); y += 7)
      painter.fillRect(QRect(text.left(), y, text.width(), 3), Qt::gray);
    // The order has to be left, top, right, bottom, as the same index picks the side's state and
    // colour.
    const QLine lines[kBorderSides] = {{box.topLeft(), box.bottomLeft()},
                                       {box.topLeft(), box.topRight()},
                                       {box.topRight(), box.bottomRight()},
                                       {box.bottomLeft(), box.bottomRight()}};
    for (int side = 0; side < kBorderSides; ++side) {
      // A grey side, whose state differs within the selection, is left out just like one that is
      // off.
      if (m_v.Sides[side] != wcsOn) continue;
      // Widths are scaled like the distance, with at least one pixel: 60 draws 3, while 5 would
      // round down to 0 and draws 1. A mixed width is drawn as 20 units.
      QPen pen(QColor(QRgb(PaletteRgb(m_v.Colors[side].value_or(0)))), std::max(1, m_v.Width.value_or(20) / 20));
      if (m_v.Dotted == wcsOn) pen.setStyle(Qt::DotLine);
      painter.setPen(pen);
      painter.drawLine(lines[side]);
      if (m_v.Double == wcsOn) {
        // The second line lies 3 pixels further out. Even sides are left and right and move
        // horizontally, odd ones are top and bottom and move vertically.
        const QPoint shift = side % 2 == 0 ? QPoint(side == 0 ? -3 : 3, 0) : QPoint(0, side == 1 ? -3 : 3);
        painter.drawLine(lines[side].translated(shift));
      }
    }
  }

 private:
  TWPBorderValues m_v;
};

namespace {

// FromQt is the exact reverse, so a mixed state passes through Fill and Collect unchanged.
Qt::CheckState ToQt(int state) {
  return state == wcsGrey ? Qt::PartiallyChecked : state == wcsOn ? Qt::Checked : Qt::Unchecked;
}
int FromQt(Qt::CheckState state) {
  return state == Qt::PartiallyChecked ? wcsGrey : state == Qt::Checked ? wcsOn : wcsOff;
}

QCheckBox* TriState(const QString& caption, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setTristate(true);
  return box;
}

// Without an index the swatch is removed, which is how sides of differing colours look.
void ShowColor(QPushButton* button, std::optional<int> index) {
  button->setIcon(index ? ColorSwatch(PaletteRgb(*index)) : QIcon());
}

}  // namespace

TWPParagraphBorderDlg::TWPParagraphBorderDlg(TWPParagraphBorderLogic& logic, TApply apply, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_apply(std::move(apply)) {
  setObjectName("ohraniceni");
  setWindowTitle(QString::fromUtf8("Ohraničení a stínování"));
  auto* main = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  main->addLayout(columns);

  auto* bordersBox = new QGroupBox(QString::fromUtf8("Ohraničení"), this);
  auto* grid = new QGridLayout(bordersBox);
  const char* captions[kBorderSides] = {"&Left", "&Top", "&Right", "&Bottom"};
  // Indexed by side, not by row: left is side 0 but sits in row 1, below top.
  const int rows[kBorderSides] = {1, 0, 2, 3};  // shown top, left, right, bottom
  for (int side = 0; side < kBorderSides; ++side) {
    Sides[side] = TriState(captions[side], bordersBox);
    SideColors[side] = new QPushButton(bordersBox);
    // Push buttons in a dialog take Enter by default; this leaves it to the buttons of the bottom
    // row.
    SideColors[side]->setAutoDefault(false);
    SideColors[side]->setToolTip(QString::fromUtf8("Barva"));
    grid->addWidget(Sides[side], rows[side], 0);
    grid->addWidget(SideColors[side], rows[side], 1);
    connect(SideColors[side], &QPushButton::clicked, this, [this, side] { PickColor(SideColors[side], side); });
  }
  btnAllSides = new QPushButton(QString::fromUtf8("&Vše"), bordersBox);
  btnAllColors = new QPushButton(bordersBox);
  btnAllColors->setToolTip(QString::fromUtf8("Barva všech stran"));
  for (QPushButton* b : {btnAllSides, btnAllColors}) b->setAutoDefault(false);
  grid->addWidget(btnAllSides, 4, 0);
  grid->addWidget(btnAllColors, 4, 1);
  // Side -1 reaches ChooseColor as "all sides".
  connect(btnAllColors, &QPushButton::clicked, this, [this] { PickColor(btnAllColors, -1); });
  auto* form = new QFormLayout;
  grid->addLayout(form, 5, 0, 1, 2);
  BorderWidth = AddValueRow(form, QString::fromUtf8("Šíř&ka"), "BorderWidth", TWPValueUnit::Point);
  Distance = AddValueRow(form, QString::fromUtf8("&Mezera"), "Distance", TWPValueUnit::Point);
  DoubleStyle = TriState(QString::fromUtf8("&Dvojtý styl"), bordersBox);
  DottedStyle = TriState(QString::fromUtf8("&Tečkovaný styl"), bordersBox);
  Around = TriState(QString::fromUtf8("O&hraničit"), bordersBox);
  grid->addWidget(DoubleStyle, 6, 0, 1, 2);
  grid->addWidget(DottedStyle, 7, 0, 1, 2);
  grid->addWidget(Around, 8, 0, 1, 2);
  // In a table the box is only hidden; Fill and Collect still carry its state.
  Around->setVisible(!m_logic.InTable());
  columns->addWidget(bordersBox);

  auto* right = new QVBoxLayout;
  columns->addLayout(right, 1);
  auto* shadingBox = new QGroupBox(QString::fromUtf8("Stínování"), this);
  auto* shadingForm = new QFormLayout(shadingBox);
  Shading = new QComboBox(shadingBox);
  Shading->setObjectName("Shading");
  // Rows match palette indexes, so Collect can store the row number as the shading. Row 0 gets no
  // swatch because it means no shading.
  for (int i = 0; i < kPaletteEntries; ++i)
    Shading->addItem(i == 0 ? QIcon() : ColorSwatch(PaletteRgb(i)), QString::number(i));
  AddLabeledRow(shadingForm, QString::fromUtf8("Barv&a"), Shading);
  ShadingPercent = AddValueRow(shadingForm, QString::fromUtf8("&Výraznost"), "ShadingPercent", TWPValueUnit::Percent);
  ShadingPercent->SetMaximum(100);
  right->addWidget(shadingBox);
  m_sample = new TWPBorderSample(this);
  right->addWidget(m_sample, 1);

  const auto buttons = AddButtonRow(main, this, {"&Ok", "Cancel", "Aktualizovat"});
  btnOk = buttons[0];
  btnCancel = buttons[1];
  btnUpdate = buttons[2];
  ConnectOkCancel(*this, btnOk, btnCancel, [this] { ApplyNow(); });
  connect(btnUpdate, &QPushButton::clicked, this, &TWPParagraphBorderDlg::ApplyNow);
  // Collect comes first because Fill rewrites the controls from the logic.
  connect(btnAllSides, &QPushButton::clicked, this, [this] {
    Collect();
    m_logic.ToggleAllSides();
    Fill();
  });
  connect(DottedStyle, &QCheckBox::clicked, this, [this] {
    Collect();
    m_logic.SetDotted(DottedStyle->checkState() == Qt::Checked);
    Fill();
  });
  connect(DoubleStyle, &QCheckBox::clicked, this, [this] {
    Collect();
    m_logic.SetDouble(DoubleStyle->checkState() == Qt::Checked);
    Fill();
  });
  // The search finds just the boxes that exist by now, so a new one has to be created above this
  // line to be followed.
  for (QCheckBox* box : findChildren<QCheckBox*>())
    connect(box, &QCheckBox::stateChanged, this, [this] {
      if (!m_filling) Collect();
    });
  for (TWPValueEdit* field : findChildren<TWPValueEdit*>())
    connect(field, &TWPValueEdit::ValueEdited, this, [this] {
      if (!m_filling) Collect();
    });
  // This signal comes only from the user's choice, not from setCurrentIndex, so it needs no check
  // of m_filling.
  connect(Shading, qOverload<int>(&QComboBox::activated), this, [this] { Collect(); });
  SetTabChain({Sides[wbsTop],    SideColors[wbsTop],
               Sides[wbsLeft],   SideColors[wbsLeft],
               Sides[wbsRight],  SideColors[wbsRight],
               Sides[wbsBottom], SideColors[wbsBottom],
               btnAllSides,      btnAllColors,
               BorderWidth,      Distance,
               DoubleStyle,      DottedStyle,
               Around,           Shading,
               ShadingPercent,   btnOk,
               btnCancel,        btnUpdate});
  // Runs last, as it needs the sample and all the controls in place.
  Fill();
}

void TWPParagraphBorderDlg::Fill() {
  // Setting a box emits stateChanged. Without the flag the first change would run Collect, which
  // would overwrite the very values being shown with those of controls not yet filled.
  m_filling = true;
  const TWPBorderValues& v = m_logic.Values;
  for (int side = 0; side < kBorderSides; ++side) {
    Sides[side]->setCheckState(ToQt(v.Sides[side]));
    ShowColor(SideColors[side], v.Colors[side]);
  }
  DoubleStyle->setCheckState(ToQt(v.Double));
  DottedStyle->setCheckState(ToQt(v.Dotted));
  Around->setCheckState(ToQt(v.Around));
  BorderWidth->SetValue(v.Width);
  // Dotted lines have a limited width, so the field is locked while they are on.
  BorderWidth->setEnabled(v.Dotted != wcsOn);
  Distance->SetValue(v.Distance);
  // Row -1 selects nothing and shows a mixed shading.
  Shading->setCurrentIndex(v.Shading.value_or(-1));
  ShadingPercent->SetValue(v.ShadingPercent);
  m_sample->SetValues(v);
  m_filling = false;
}

// Colours are not read here: the buttons carry only an icon, and ChooseColor puts the index
// straight into the logic.
void TWPParagraphBorderDlg::Collect() {
  TWPBorderValues& v = m_logic.Values;
  for (int side = 0; side < kBorderSides; ++side) v.Sides[side] = FromQt(Sides[side]->checkState());
  v.Double = FromQt(DoubleStyle->checkState());
  v.Dotted = FromQt(DottedStyle->checkState());
  v.Around = FromQt(Around->checkState());
  v.Width = BorderWidth->Value();
  // The cap changes the stored width only; the field shows it after the next Fill. A mixed width
  // stays empty.
  if (v.Dotted == wcsOn && v.Width) v.Width = std::min(*v.Width, kDottedMaxWidth);
  v.Distance = Distance->Value();
  // With no row selected the stored shading is kept, so a mixed one is not turned into a colour.
  if (Shading->currentIndex() >= 0) v.Shading = Shading->currentIndex();
  v.ShadingPercent = ShadingPercent->Value();
  m_sample->SetValues(v);
}

void TWPParagraphBorderDlg::ChooseColor(int side, int index) {
  Collect();
  if (side < 0)
    m_logic.SetAllColors(index);
  else
    m_logic.Values.Colors[side] = index;
  Fill();
}

// The menu opens below the button and blocks until it closes. Dismissing it triggers no action and
// leaves the colours as they were.
void TWPParagraphBorderDlg::PickColor(QPushButton* button, int side) {
  QMenu menu(this);
  for (int i = 0; i < kPaletteEntries; ++i)
    menu.addAction(ColorSwatch(PaletteRgb(i)), QString::number(i), this, [this, side, i] { ChooseColor(side, i); });
  menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

void TWPParagraphBorderDlg::ApplyNow() {
  Collect();
  // The result is added to the flag, so an earlier update still counts when a later press of Ok
  // changes nothing.
  m_applied |= ApplyLogicChanges(m_logic, m_apply);
}

bool ExecuteBorderDialog(TWPEditorCore& core, QWidget* parent) {
  if (!core.EditingAllowed()) return false;
  // The dialog keeps a reference to the logic, so the logic is declared first and outlives it.
  TWPParagraphBorderLogic logic;
  logic.Load(core);
  TWPParagraphBorderDlg dialog(
      logic, [&core](const TWPParChanges& changes) { ApplyParChanges(core, changes); }, parent);
  // The flag is passed as a function because its value changes while the dialog is open.
  return RunApplyingDialog(core, dialog, [&] { return dialog.AppliedSomething(); });
}

}  // namespace zant
