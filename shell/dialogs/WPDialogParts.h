// Pieces the format dialogs share: labelled form rows with accelerators, the OK and Cancel wiring, and
// running a dialog whose "Použij" applies at once.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>

#include "WPDialogUnits.h"

class QDialog;
class QFormLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace zant {

class TWPEditorCore;
class TWPValueEdit;

// A row of the form: the caption (its "&" gives the accelerator) as the field's buddy.
QLabel* AddLabeledRow(QFormLayout* form, const QString& caption, QWidget* field);
// A value field row in the program-wide unit (or the given one).
TWPValueEdit* AddValueRow(QFormLayout* form, const QString& caption, const char* name, bool allowNegative = false);
TWPValueEdit* AddValueRow(QFormLayout* form, const QString& caption, const char* name, TWPValueUnit unit);
// OK runs beforeAccept and closes; Cancel rejects.
void ConnectOkCancel(QDialog& dialog, QPushButton* ok, QPushButton* cancel, std::function<void()> beforeAccept);
// A small filled square of a palette colour (0xRRGGBB).
QIcon ColorSwatch(unsigned rgb);
// Runs a dialog that may apply changes before it closes: cancelled without anything applied, the document's
// modified flag is what it was before.
bool RunApplyingDialog(TWPEditorCore& core, QDialog& dialog, const std::function<bool()>& appliedSomething);

}  // namespace zant
