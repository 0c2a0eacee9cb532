// The bullets and numbering dialog ("Bullets"): pages of tiles, one per numbering style, with "none" first;
// "Přidat" makes a new bullet (through the symbol dialog) or numbering (through the style editor).
#pragma once

#include <QDialog>
#include <vector>

#include "WPBulletLogic.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QSpinBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zant {

class TWPBulletDlg : public QDialog {
  Q_OBJECT
 public:
  TWPBulletDlg(TWPBulletLogic& logic, TWPEditorCore& core, QWidget* parent = nullptr);
  // The tile button of a style on a page (null when there is none).
  QAbstractButton* Tile(int page, int styleId) const;
  void AddBullet();
  void AddNumbering();
  // "Editovat" of a tile's menu: the style editor on the style.
  void EditStyle(int styleId);

  QTabWidget* Pages;
  QPushButton* btnAdd;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  void Rebuild();
  void Toggled(int page, int styleId, bool on);

  TWPBulletLogic& m_logic;
  TWPEditorCore& m_core;
  std::vector<QButtonGroup*> m_groups;
};

// The numbering style editor ("Edit NumberStyle"): type, texts before and after, font, size, indent and
// the legal mode of grouped styles.
class TWPNumberStyleDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TWPNumberStyleDlg(const TWPNumberStyleValues& values, QWidget* parent = nullptr);
  TWPNumberStyleValues Values() const;

  QComboBox* TypeList;
  QLineEdit* TextBefore;
  QLineEdit* TextAfter;
  QComboBox* FontList;
  QPushButton* btnSymbol;
  QComboBox* SizeList;
  QSpinBox* Indent;
  QCheckBox* Legal;

 private:
  bool m_grouped;
};

bool ExecuteBulletDialog(TWPEditorCore& core, QWidget* parent = nullptr);

}  // namespace zant
