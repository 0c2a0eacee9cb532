// The paragraph dialog ("Odstavec"): moves the logic's values into its fields and back; "Použij" and OK hand
// the changes to the caller's apply function.
#pragma once

#include <QDialog>
#include <functional>

#include "WPParagraphPropLogic.h"

class QComboBox;
class QPushButton;

namespace zant {

class TWPValueEdit;
class TWPParagraphSample;

class TWPParagraphPropDlg : public QDialog {
  Q_OBJECT
 public:
  using TApply = std::function<void(const TWPParChanges&)>;
  TWPParagraphPropDlg(TWPParagraphPropLogic& logic, TApply apply, QWidget* parent = nullptr);
  // Reads the fields into the logic's values.
  void Collect();
  // Applies what changed ("Použij"); OK applies and closes.
  void ApplyNow();
  bool AppliedSomething() const { return m_applied; }

  TWPValueEdit* FirstIndent;
  TWPValueEdit* LeftIndent;
  TWPValueEdit* RightIndent;
  TWPValueEdit* SpacingBefore;
  TWPValueEdit* SpacingAfter;
  TWPValueEdit* SpacingBetween;
  QComboBox* cbxSpacingType;
  QComboBox* cbxAlignment;
  QComboBox* cbxOutlineLevel;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnApply;

 private:
  void Fill();
  void SpacingTypeChosen(int type);

  TWPParagraphPropLogic& m_logic;
  TApply m_apply;
  TWPParagraphSample* m_sample;
  bool m_applied = false;
};

// Opens the dialog on the core's selected paragraphs and applies the result; false when cancelled or the
// document is read-only. Cancelling after "Použij" keeps what was applied.
bool ExecuteParagraphDialog(TWPEditorCore& core, QWidget* parent = nullptr);

}  // namespace zant
