// Showing a format dialog: modally, or through a hook that tests install to fill and answer it.
#pragma once

#include <functional>

class QDialog;

namespace zant {

// Gets the dialog, already filled and shown offscreen; returns true for OK, false for Cancel.
using TWPDialogHook = std::function<bool(QDialog& dialog)>;
// Installs a hook; an empty function shows the dialogs modally again.
void SetDialogHook(TWPDialogHook hook);
// Runs the dialog (or the hook) and answers whether it was confirmed.
bool RunDialog(QDialog& dialog);

}  // namespace zant
