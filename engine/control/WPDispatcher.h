// The command dispatcher: one table names every toolbar command (group, number), what it does, whether it
// needs editing, and when it is enabled and down. Menus, toolbars, shortcuts and tests all run commands
// through it; the state sets are refreshed from the cursor context by the delayed updates.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zant {

class TWPEditorCore;

// Command groups.
enum TWPCommandGroup : int {
  wpcgCharacter = 256,
  wpcgAlignment = 512,
  wpcgEdit = 768,
  wpcgPrintView = 1280,
  wpcgTable = 2048,
  wpcgParagraph = 2304,
};

// Table group commands of the paragraph borders beyond the four sides: every side off, every side on.
constexpr int wptcBordersNone = 17;
constexpr int wptcBordersOuter = 18;

// Dispatcher states: a button pressed, and a ticked button pressed again.
constexpr int kCommandDown = 6;
constexpr int kCommandUp = 7;

// What a command's state depends on; a change re-evaluates only the rows it concerns.
enum TWPChangeKind : uint8_t {
  wpckCursor = 1,
  wpckSelection = 2,
  wpckCharAttr = 4,
  wpckParAttr = 8,
  wpckUndo = 16,
  wpckView = 32,
  wpckAll = 0xFF,
};

// Operations the dispatcher hands to the window layer: clipboard, dialogs, printing, spelling.
struct TWPCommandHost {
  std::function<void()> Copy, Cut, Paste, FindDialog, ReplaceDialog, SpellCheck, SpellAsYouGo, Thesaurus, Print,
      PrinterSetup, PrintDialog;
  std::function<bool()> CanPaste;
  std::function<bool()> PrinterInstalled;
  std::function<bool(int number, bool ctrl)> TableCommand;  // table operations of the table layer
};

class TWPCommandDispatcher {
 public:
  explicit TWPCommandDispatcher(TWPEditorCore& core);

  TWPCommandHost Host;
  bool ControlHeld = false;  // insert row above instead of below
  bool AllowCreateTableInTable = false;

  // Runs a command; false when it is unknown, disabled or refused (read-only).
  bool Execute(int group, int number, int state = kCommandDown);
  bool Disabled(int group, int number) const;
  bool Down(int group, int number) const;
  // Re-evaluates the rows concerned by the changes.
  void UpdateStates(uint8_t changes = wpckAll);
  // Raised after the sets changed.
  std::function<void()> OnStatesChanged;

  struct TRow {
    int Group = 0;
    int Number = 0;
    bool NeedsEditing = false;
    uint8_t Changes = 0;
    std::function<bool(TWPEditorCore&, int state)> Run;
    std::function<bool(TWPEditorCore&)> Enabled;  // empty: always
    std::function<bool(TWPEditorCore&)> IsDown;   // empty: never
  };
  const std::vector<TRow>& Rows() const { return m_rows; }

 private:
  static int GroupSlot(int group);
  const TRow* Find(int group, int number) const;
  void BuildTable();

  TWPEditorCore& m_core;
  std::vector<TRow> m_rows;
  // Per group: bit n-1 for number n (1..32).
  std::array<uint32_t, 6> m_disabled{};
  std::array<uint32_t, 6> m_down{};
};

}  // namespace zant
