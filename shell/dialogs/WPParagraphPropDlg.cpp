/*
 * Builds the paragraph dialog and moves values between its fields and the logic object. Fill runs
 * once, at the end of construction; afterwards each edit goes through Collect into the logic's
 * values and from there to the sample. OK and the apply button both go through ApplyNow, which
 * sends just the differences to the callback. The list boxes store their index directly as the
 * value, so the order of their entries is part of the data format between dialog and logic.
 */
#include "WPParagraphPropDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPDialogHook.h"
#include "WPDialogParts.h"
#include "WPEditorCore.h"
#include "WPParagraphSample.h"
#include "WPValueEdit.h"

namespace zant {
namespace {

// The caption and object name are per list, but the position of each entry is what gets stored, so
// entries can't be reordered without changing the logic.
QComboBox* AddList(QFormLayout* form, const QString& caption, const char* name, const QStringList& entries) {
  auto* list = new QComboBox(form->parentWidget());
  list->setObjectName(name);
  list->addItems(entries);
  AddLabeledRow(form, caption, list);
  return list;
}

// Adding the group to the layout gives it its parent widget; the returned form layout belongs to
// the group.
QFormLayout* Group(QBoxLayout* into, const QString& title) {
  auto* group = new QGroupBox(title);
  into->addWidget(group);
  return new QFormLayout(group);
}

}  // namespace

TWPParagraphPropDlg::TWPParagraphPropDlg(TWPParagraphPropLogic& logic, TApply apply, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_apply(std::move(apply)) {
  setObjectName("fodstavec");
  setWindowTitle(QString::fromUtf8("Odstavec"));
  auto* main = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  main->addLayout(columns);
  auto* left = new QVBoxLayout;
  columns->addLayout(left);
  QFormLayout* indents = Group(left, QString::fromUtf8("Odsazení"));
  LeftIndent = AddValueRow(indents, QString::fromUtf8("Z&leva"), "LeftIndent");
  RightIndent = AddValueRow(indents, QString::fromUtf8("Zp&rava"), "RightIndent");
  FirstIndent = AddValueRow(indents, QString::fromUtf8("&První řádek"), "FirstIndent", true);
  QFormLayout* spacing = Group(left, QString::fromUtf8("Mezery"));
  SpacingBefore = AddValueRow(spacing, QString::fromUtf8("P&řed"), "SpacingBefore");
  SpacingAfter = AddValueRow(spacing, QString::fromUtf8("&Za"), "SpacingAfter");
  // Indexes match TWPSpacingType: 0 is the empty entry, shown when the paragraphs differ, then
  // multiple, at least and exactly.
  cbxSpacingType = AddList(spacing, QString::fromUtf8("Řá&dkování"), "cbxSpacingType",
                           {QString(), "multiple", "at least", "exactly"});
  SpacingBetween = new TWPValueEdit(this);
  SpacingBetween->setObjectName("SpacingBetween");
  spacing->addRow(QString(), WithSpinButton(SpacingBetween));

  auto* right = new QVBoxLayout;
  columns->addLayout(right);
  QFormLayout* other = Group(right, QString());
  // The index is the alignment value plus 1, which leaves 0 free for "no common alignment".
  cbxAlignment = AddList(other, QString::fromUtf8("Zarov&nání"), "cbxAlignment",
                         {QString(), "Left", "Center", "Right", "Justified"});
  // The index is the outline level itself, with 0 for "Body"; no selection (-1) means that no
  // level is known.
  cbxOutlineLevel = AddList(other, QString::fromUtf8("Úroveň &osnovy"), "cbxOutlineLevel",
                            {"Body", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
  m_sample = new TWPParagraphSample(this);
  right->addWidget(m_sample, 1);

  const auto buttons = AddButtonRow(main, this, {"OK", "Storno", QString::fromUtf8("Použij")});
  btnOk = buttons[0];
  btnCancel = buttons[1];
  btnApply = buttons[2];
  btnApply->setText(QString::fromUtf8("Použij"));
  ConnectOkCancel(*this, btnOk, btnCancel, [this] { ApplyNow(); });
  connect(btnApply, &QPushButton::clicked, this, &TWPParagraphPropDlg::ApplyNow);
  // The activated signal comes from user choices only, so the setCurrentIndex calls in Fill don't
  // trigger this handler or the ones below.
  connect(cbxSpacingType, qOverload<int>(&QComboBox::activated), this, &TWPParagraphPropDlg::SpacingTypeChosen);
  // The search covers nested children, so all value fields must exist by now; one created later
  // would be neither connected here nor allowed to be empty below.
  for (TWPValueEdit* field : findChildren<TWPValueEdit*>())
    connect(field, &TWPValueEdit::ValueEdited, this, [this] {
      Collect();
      m_sample->SetValues(m_logic.Values);
    });
  for (QComboBox* list : {cbxAlignment, cbxOutlineLevel})
    connect(list, qOverload<int>(&QComboBox::activated), this, [this] {
      Collect();
      m_sample->SetValues(m_logic.Values);
    });
  // An empty field stands for a value in which the selected paragraphs differ, so this has to be
  // permitted before Fill puts such values in.
  for (TWPValueEdit* field : findChildren<TWPValueEdit*>()) field->SetMayBeEmpty(true);
  ShareDialogUnit(*this);
  SetTabChain({LeftIndent, RightIndent, FirstIndent, SpacingBefore, SpacingAfter, cbxSpacingType, SpacingBetween,
               cbxAlignment, cbxOutlineLevel, btnOk, btnCancel, btnApply});
  Fill();
}

void TWPParagraphPropDlg::Fill() {
  const TWPParagraphValues& v = m_logic.Values;
  FirstIndent->SetValue(v.FirstIndent);
  LeftIndent->SetValue(v.LeftIndent);
  RightIndent->SetValue(v.RightIndent);
  SpacingBefore->SetValue(v.SpaceBefore);
  SpacingAfter->SetValue(v.SpaceAfter);
  cbxSpacingType->setCurrentIndex(v.SpacingType);
  // The unit is chosen before the value is set. A multiple counts lines at 240 twips each, so 360
  // means one and a half lines; the other types follow the unit of the spacing fields.
  SpacingBetween->SetUnit(v.SpacingType == wstMultiple ? TWPValueUnit::Multiple : SpacingBefore->Unit());
  SpacingBetween->SetValue(v.Spacing);
  cbxAlignment->setCurrentIndex(v.Alignment);
  // A level of -1 leaves the list with nothing selected.
  cbxOutlineLevel->setCurrentIndex(v.OutlineLevel);
  m_sample->SetValues(v);
}

// Collects first, so that edits in the other fields are kept. Then the logic adjusts the spacing
// to the type, and the field gets the matching unit and value.
void TWPParagraphPropDlg::SpacingTypeChosen(int type) {
  Collect();
  m_logic.SetSpacingType(type);
  SpacingBetween->SetUnit(type == wstMultiple ? TWPValueUnit::Multiple : SpacingBefore->Unit());
  SpacingBetween->SetValue(m_logic.Values.Spacing);
  m_sample->SetValues(m_logic.Values);
}

// Overwrites every value, touched or not. This is harmless for untouched fields as long as they
// return what Fill gave them, because the logic compares against the loaded values.
void TWPParagraphPropDlg::Collect() {
  TWPParagraphValues& v = m_logic.Values;
  v.FirstIndent = FirstIndent->Value();
  v.LeftIndent = LeftIndent->Value();
  v.RightIndent = RightIndent->Value();
  v.SpaceBefore = SpacingBefore->Value();
  v.SpaceAfter = SpacingAfter->Value();
  v.SpacingType = cbxSpacingType->currentIndex();
  v.Spacing = SpacingBetween->Value();
  v.Alignment = cbxAlignment->currentIndex();
  v.OutlineLevel = cbxOutlineLevel->currentIndex();
}

void TWPParagraphPropDlg::ApplyNow() {
  Collect();
  // The flag accumulates: pressing OK after the apply button, with nothing edited in between,
  // sends no changes but still counts as applied.
  m_applied |= ApplyLogicChanges(m_logic, m_apply);
}

bool ExecuteParagraphDialog(TWPEditorCore& core, QWidget* parent) {
  if (!core.EditingAllowed()) return false;
  // The dialog keeps a reference to this object, so it is declared first and outlives the dialog.
  TWPParagraphPropLogic logic;
  logic.Load(core);
  TWPParagraphPropDlg dialog(
      logic, [&core](const TWPParChanges& changes) { ApplyParChanges(core, changes); }, parent);
  // The lambda is asked for the applied state when the dialog is run, not while the arguments are
  // being built.
  return RunApplyingDialog(core, dialog, [&] { return dialog.AppliedSomething(); });
}

}  // namespace zant
