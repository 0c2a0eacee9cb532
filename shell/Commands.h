// The command table of the main window: every menu item and toolbar button is one row, one QAction, named
// here and only here.
#pragma once

#include <span>

namespace zant {

class TForm1;

// Row flags.
constexpr unsigned kCheckable = 1u << 0;
constexpr unsigned kChecked = 1u << 1;       // ticked at start
constexpr unsigned kNeedsSelection = 1u << 2;  // enabled only while text is selected
constexpr unsigned kLater = 1u << 3;         // the command is not available yet: disabled, the hint says so

struct TCommandRow {
  const char* Name;      // object name of the action
  const char* Caption;
  const char* Hint;      // null: the caption
  const char* Shortcut;  // portable key sequence text, or null
  const char* Icon;      // freedesktop icon name, or null; the fallback picture is ":/icons/<Name>.png"
  void (TForm1::*Handler)();
  unsigned Flags;
};

std::span<const TCommandRow> CommandTable();

// The hint a not yet available command shows after its own.
extern const char* const kLaterHint;

}  // namespace zant
