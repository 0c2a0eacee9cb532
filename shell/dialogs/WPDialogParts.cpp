/*
 * Builds labelled form rows, wires the closing buttons and runs dialogs that can change the
 * document while open.
 */
#include "WPDialogParts.h"

#include <QColor>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "WPDialogHook.h"
#include "WPEditorCore.h"
#include "WPValueEdit.h"

namespace zant {

QLabel* AddLabeledRow(QFormLayout* form, const QString& caption, QWidget* field) {
  auto* label = new QLabel(caption, form->parentWidget());
  label->setBuddy(field);
  form->addRow(label, field);
  return label;
}

TWPValueEdit* AddValueRow(QFormLayout* form, const QString& caption, const char* name, bool allowNegative) {
  auto* field = new TWPValueEdit(form->parentWidget(), allowNegative);
  field->setObjectName(name);
  auto* label = new QLabel(caption, form->parentWidget());
  label->setBuddy(field);
  // The field is wrapped together with its spin button, so the form's row widget is the wrapper
  // and not the returned field.
  form->addRow(label, WithSpinButton(field));
  return field;
}

TWPValueEdit* AddValueRow(QFormLayout* form, const QString& caption, const char* name, TWPValueUnit unit) {
  TWPValueEdit* field = AddValueRow(form, caption, name);
  field->SetUnit(unit);
  return field;
}

// An empty beforeAccept is allowed. It runs before accept(), so the values are collected by the
// time the dialog's caller goes on, and it cannot prevent closing.
void ConnectOkCancel(QDialog& dialog, QPushButton* ok, QPushButton* cancel, std::function<void()> beforeAccept) {
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, beforeAccept = std::move(beforeAccept)] {
    if (beforeAccept) beforeAccept();
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

QIcon ColorSwatch(unsigned rgb) {
  QPixmap swatch(16, 12);
  // QColor takes no alpha from a QRgb, so 0xRRGGBB gives an opaque colour.
  swatch.fill(QColor(QRgb(rgb)));
  return QIcon(swatch);
}

bool RunApplyingDialog(TWPEditorCore& core, QDialog& dialog, const std::function<bool()>& appliedSomething) {
  const bool wasModified = core.Modified();
  const bool confirmed = RunDialog(dialog);
  // appliedSomething is asked only after a cancel, and it must not be empty. If it answers true,
  // the modified flag stays as the changes left it.
  if (!confirmed && !appliedSomething()) core.SetModified(wasModified);
  return confirmed;
}

}  // namespace zant
