// The border and shading dialog ("Ohraničení a stínování"): side boxes, colours from the palette, width,
// distance, line styles, shading and a drawn sample; "Aktualizovat" applies at once.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "WPParagraphBorderLogic.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zant {

class TWPValueEdit;
class TWPBorderSample;

class TWPParagraphBorderDlg : public QDialog {
  Q_OBJECT
 public:
  using TApply = std::function<void(const TWPParChanges&)>;
  TWPParagraphBorderDlg(TWPParagraphBorderLogic& logic, TApply apply, QWidget* parent = nullptr);
  void Collect();
  void ApplyNow();
  bool AppliedSomething() const { return m_applied; }
  // Gives a side (or, with -1, every side) a palette colour, as the colour buttons' pickers do.
  void ChooseColor(int side, int index);

  std::array<QCheckBox*, kBorderSides> Sides;  // left, top, right, bottom
  QPushButton* btnAllSides;
  std::array<QPushButton*, kBorderSides> SideColors;
  QPushButton* btnAllColors;
  TWPValueEdit* BorderWidth;
  TWPValueEdit* Distance;
  QCheckBox* DoubleStyle;
  QCheckBox* DottedStyle;
  QCheckBox* Around;
  QComboBox* Shading;
  TWPValueEdit* ShadingPercent;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnUpdate;

 private:
  void Fill();
  void PickColor(QPushButton* button, int side);

  TWPParagraphBorderLogic& m_logic;
  TApply m_apply;
  TWPBorderSample* m_sample;
  bool m_applied = false;
  bool m_filling = false;
};

bool ExecuteBorderDialog(TWPEditorCore& core, QWidget* parent = nullptr);

// The 16 colours of the standard palette, by index.
unsigned PaletteRgb(int index);

}  // namespace zant
