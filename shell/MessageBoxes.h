// The one message box of the program: Czech titles and button texts, plain-text content, and a hook through
// which tests answer the boxes and record what was asked.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zant {

// The kind of a box decides its title.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons of a box (combine with |) and the answer of a box (exactly one of them).
enum TMsgDlgBtn : unsigned {
  mbOK = 1u << 0,
  mbYes = 1u << 1,
  mbNo = 1u << 2,
  mbCancel = 1u << 3,
  mbAll = 1u << 4,
};
constexpr unsigned kYesNoCancel = mbYes | mbNo | mbCancel;

// One replacement of a platform text by its Czech form.
struct TLocalizeResString {
  const char* PlatformText;
  const char* Replacement;
};

// The eight replacements, in the order they are applied.
extern const TLocalizeResString kLocalizeTable[8];

// Applies the replacements 0..lastIndex to the texts every later box uses. The window calls it once, before any
// box is shown; boxes shown earlier still get the Czech texts, since lookups fall back to the table.
void LocalizeResStrings(const TLocalizeResString* table, int lastIndex);

// The text a box shows for a platform text ("&Yes", "Warning", ...): its replacement, or the text itself.
QString LocalizedText(const char* platformText);
QString MessageTitle(TMsgDlgType type);
QString ButtonText(TMsgDlgBtn button);

struct TMessageCall {
  TMsgDlgType Type;
  QString Text;
  unsigned Buttons;
};

// Answers a box instead of showing it. Returns the button pressed.
using TMessageBoxHook = std::function<TMsgDlgBtn(const TMessageCall&)>;
// Installs a hook; an empty function shows real boxes again.
void SetMessageBoxHook(TMessageBoxHook hook);

// Shows a box and returns the button pressed; closing the box without a button answers Cancel when the box has
// one, else No, else OK.
TMsgDlgBtn MessageDlg(const QString& text, TMsgDlgType type, unsigned buttons, QWidget* parent = nullptr);

}  // namespace zant
