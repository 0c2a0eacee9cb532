/*
 * Runs a dialog modally, or shows it and lets the installed hook decide the outcome.
 */
#include "WPDialogHook.h"

#include <QDialog>

namespace zant {
namespace {
TWPDialogHook g_hook;
}

void SetDialogHook(TWPDialogHook hook) { g_hook = std::move(hook); }

bool RunDialog(QDialog& dialog) {
  if (g_hook) {
    dialog.show();
    const bool confirmed = g_hook(dialog);
    // Closes without clicking OK, so work tied to that button runs only if the hook clicks it.
    if (confirmed)
      dialog.accept();
    else
      dialog.reject();
    return confirmed;
  }
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace zant
