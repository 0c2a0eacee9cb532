/*
 * Holds the commands as table rows of closures: one runs the command, the others tell whether it
 * is enabled or shown pressed. Execute looks a row up, tests editing permission and the enabled
 * check against the live editor, runs it, and after success re-evaluates the rows that share a
 * change kind with it. UpdateStates writes the answers into bit sets per group, and Disabled and
 * Down just read those bits, so they are as fresh as the last UpdateStates. Work for the window
 * layer goes through Host, read when a command runs, so the callbacks may be filled in after
 * construction. The rows capture this, so the dispatcher has to stay at its address while they are
 * in use.
 */
#include "WPDispatcher.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPEditorCore.h"
#include "WPParagraphCommands.h"

namespace zant {

namespace {

// The position of a group in this list is its slot in m_disabled and m_down. Both arrays hold six
// entries, so a seventh group needs larger arrays as well as a new entry here.
constexpr int kGroups[] = {wpcgCharacter, wpcgAlignment, wpcgEdit, wpcgPrintView, wpcgTable, wpcgParagraph};
// Uppercase is not part of this mask; the command that clears the styles adds its bit separately.
constexpr uint16_t kAllStylesOff = StyleBit(afsBold) | StyleBit(afsItalic) | StyleBit(afsUnderline) |
                                   StyleBit(afsStrikeOut) | StyleBit(afsSuper) | StyleBit(afsSub) |
                                   StyleBit(afsHidden) | StyleBit(afsProtected);
// Character style commands: number → style bit.
struct TStyleCommand {
  int Number;
  TOneWrtStyle Style;
};
// Number 1 has its own row in BuildTable. Numbers 5 and 10 have no row, so Execute returns false
// for them.
constexpr TStyleCommand kStyleCommands[] = {{2, afsBold},        {3, afsItalic}, {4, afsUnderline},
                                            {6, afsStrikeOut},   {7, afsSuper},  {8, afsSub},
                                            {9, afsHidden},      {11, afsProtected},
                                            {12, afsUppercaseStyle}};
// Alignment commands: number → paragraph alignment value.
constexpr int kAlignments[] = {-1, 0, 2, 3, 1};

bool HasSelection(TWPEditorCore& core) { return core.Cursor().SelectionExists(true); }

bool InCell(TWPEditorCore& core) {
  TParagraph* p = core.Cursor().ActiveParagraph();
  return p != nullptr && p->Cell() != nullptr;
}

// An empty callback gives false, which Execute passes on as a command that was not done, without
// refreshing any states.
bool Call(const std::function<void()>& f) {
  if (!f) return false;
  f();
  return true;
}

// Apart from hidden, a style is not toggled here: the caller must pass kCommandUp to switch it
// off. Running bold twice with the default state leaves bold on.
bool StyleCommand(TWPEditorCore& core, TOneWrtStyle style, int state) {
  TWPAbstractCharParAttrInterface& attrs = CurrentAttributes(core);
  attrs.BeginUpdate();
  if (state == kCommandUp) {
    attrs.StyleOff(style);
  } else if (style == afsHidden) {
    // Hidden is the exception: any state other than kCommandUp flips it according to its present
    // value.
    CharStyleOn(core, afsHidden) ? attrs.StyleOff(style) : attrs.StyleOn(style);
  } else {
    // Superscript and subscript exclude each other, so the opposite one is cleared before the new
    // one is set. Both changes lie inside the same BeginUpdate and EndUpdate pair.
    if (style == afsSuper) attrs.StyleOff(afsSub);
    if (style == afsSub) attrs.StyleOff(afsSuper);
    attrs.StyleOn(style);
  }
  attrs.EndUpdate();
  core.EditDone(core.Cursor().ActiveParagraph());
  core.Updates().Request(wpurStates);
  return true;
}

bool AlignCommand(TWPEditorCore& core, int value) {
  const std::vector<TParagraph*> paragraphs = CommandParagraphs(core);
  // The recorder is told of the paragraphs in a pass of its own, before the first attribute is
  // written, so it meets each of them still unchanged. Keep this pass ahead of the SetAttr loop.
  if (IWPEditRecorder* recorder = core.Document().EditRecorder()) {
    for (TParagraph* p : paragraphs) recorder->ParagraphChanged(*p);
  }
  for (TParagraph* p : paragraphs) {
    p->SetAttr(WPAT_Alignment, value);
    core.EditDone(p);
  }
  core.Updates().Request(wpurStates);
  // Without paragraphs nothing was changed, and false keeps Execute from refreshing the states.
  return !paragraphs.empty();
}

// Asks the engine for the value instead of reading the paragraph directly. Without an active
// paragraph the result is 0, which equals the value of alignment command 1, so that command then
// shows as down.
int ParagraphValue(TWPEditorCore& core, int code) {
  TParagraph* p = core.Cursor().ActiveParagraph();
  if (p == nullptr) return 0;
  return core.Engine().ParAttrDef(*p, code, 0);
}

// The paragraph (or cell) whose borders a border command changes.
TParagraph* BorderTarget(TParagraph* paragraph) {
  if (TParagraph* cell = paragraph->Cell()) return cell;
  return paragraph;
}

// Reads the flags from the same object that SetBorderBits writes to, so inside a cell the button
// reflects the cell's borders and not those of the paragraph.
int BorderFlagsAtCursor(TWPEditorCore& core) {
  TParagraph* p = core.Cursor().ActiveParagraph();
  return p != nullptr ? BorderTarget(p)->GetAttr(WPAT_BorderFlags, 0) : 0;
}

// Switches border sides on or off for the selected paragraphs, or the cells they stand in.
bool SetBorderBits(TWPEditorCore& core, int bits, bool on) {
  // Paragraphs are replaced by their cells in place, so one cell can appear several times in the
  // list. Repeating the bit operation gives the same flags: 5 with bit 2 switched on becomes 7,
  // and stays 7 the second time.
  std::vector<TParagraph*> targets = CommandParagraphs(core);
  for (TParagraph*& p : targets) p = BorderTarget(p);
  if (IWPEditRecorder* recorder = core.Document().EditRecorder()) {
    for (TParagraph* p : targets) recorder->ParagraphChanged(*p);
  }
  for (TParagraph* p : targets) {
    const int flags = p->GetAttr(WPAT_BorderFlags, 0);
    p->SetAttr(WPAT_BorderFlags, on ? (flags | bits) : (flags & ~bits));
    core.EditDone(p);
  }
  return !targets.empty();
}

// The two automatic modes replace each other, and choosing the one already active switches
// automatic zoom off.
bool ToggleAutoZoom(TWPEditorCore& core, TWPAutoZoom zoom) {
  core.SetAutoZoom(core.AutoZoom() == zoom ? wpAutoZoomOff : zoom);
  return true;
}

}  // namespace

// Both state sets start at zero, so nothing reads as disabled or down until UpdateStates has run
// once.
TWPCommandDispatcher::TWPCommandDispatcher(TWPEditorCore& core) : m_core(core) { BuildTable(); }

// Gives -1 for an unknown group; callers have to test for it before using the slot as an index.
int TWPCommandDispatcher::GroupSlot(int group) {
  for (size_t i = 0; i < std::size(kGroups); ++i) {
    if (kGroups[i] == group) return static_cast<int>(i);
  }
  return -1;
}

// The first match wins. Keep each pair of group and number unique: with a duplicate, Execute would
// run the first row while UpdateStates would let the last one decide the shared bit.
const TWPCommandDispatcher::TRow* TWPCommandDispatcher::Find(int group, int number) const {
  for (const TRow& row : m_rows) {
    if (row.Group == group && row.Number == number) return &row;
  }
  return nullptr;
}

bool TWPCommandDispatcher::Execute(int group, int number, int state) {
  const TRow* row = Find(group, number);
  if (row == nullptr || !row->Run) return false;
  if (row->NeedsEditing && !m_core.EditingAllowed()) return false;
  // The check is evaluated anew instead of reading the cached bit, which may be out of date when a
  // shortcut arrives before the delayed refresh.
  if (row->Enabled && !row->Enabled(m_core)) return false;
  const bool done = row->Run(m_core, state);
  if (done) UpdateStates(row->Changes);
  return done;
}

// False also stands for an unknown group or a number outside 1 to 32, so it does not prove that
// the command exists.
bool TWPCommandDispatcher::Disabled(int group, int number) const {
  const int slot = GroupSlot(group);
  if (slot < 0 || number < 1 || number > 32) return false;
  // Number 9, for example, is read from bit 8.
  return (m_disabled[static_cast<size_t>(slot)] >> (number - 1)) & 1u;
}

bool TWPCommandDispatcher::Down(int group, int number) const {
  const int slot = GroupSlot(group);
  if (slot < 0 || number < 1 || number > 32) return false;
  return (m_down[static_cast<size_t>(slot)] >> (number - 1)) & 1u;
}

void TWPCommandDispatcher::UpdateStates(uint8_t changes) {
  bool changed = false;
  for (const TRow& row : m_rows) {
    // A row is skipped when it shares no kind with the change. An alignment command passes 1 + 2 +
    // 8 = 11, which leaves out undo with its mask 16. A row with mask 0 is evaluated only in a
    // wpckAll pass.
    if ((row.Changes & changes) == 0 && changes != wpckAll) continue;
    const int slot = GroupSlot(row.Group);
    if (slot < 0 || row.Number < 1 || row.Number > 32) continue;
    // The unsigned literal matters for number 32, whose bit is the topmost one.
    const uint32_t bit = 1u << (row.Number - 1);
    bool disabled = row.Enabled && !row.Enabled(m_core);
    // The same editing test as in Execute, so a button does not look available while the command
    // would be refused.
    if (row.NeedsEditing && !m_core.EditingAllowed()) disabled = true;
    // Worked out independently of the disabled bit: a command can be shown pressed and disabled at
    // once, such as bold text in a read-only document.
    const bool down = row.IsDown && row.IsDown(m_core);
    uint32_t& d = m_disabled[static_cast<size_t>(slot)];
    uint32_t& w = m_down[static_cast<size_t>(slot)];
    const uint32_t oldD = d;
    const uint32_t oldW = w;
    d = disabled ? (d | bit) : (d & ~bit);
    w = down ? (w | bit) : (w & ~bit);
    changed |= oldD != d || oldW != w;
  }
  // Raised at most once per pass and after all bits are written, so a listener that calls Disabled
  // or Down does not meet a half-updated set.
  if (changed && OnStatesChanged) OnStatesChanged();
}

// Appends to m_rows without clearing it, so it is meant to run once, from the constructor.
void TWPCommandDispatcher::BuildTable() {
  const uint8_t charKinds = wpckCursor | wpckSelection | wpckCharAttr;
  const uint8_t parKinds = wpckCursor | wpckSelection | wpckParAttr;
  // The three callables are generic parameters, so a lambda and an empty TCheck can both be
  // assigned to the row. An empty TCheck stays empty, which is what Execute and UpdateStates test
  // for.
  auto add = [&](int group, int number, bool needsEditing, uint8_t changes, auto run, auto enabled, auto down) {
    TRow row;
    row.Group = group;
    row.Number = number;
    row.NeedsEditing = needsEditing;
    row.Changes = changes;
    row.Run = run;
    row.Enabled = enabled;
    row.IsDown = down;
    m_rows.push_back(std::move(row));
  };
  using TCheck = std::function<bool(TWPEditorCore&)>;
  // Deliberately empty: such a row has no check of its own and is disabled only by the editing
  // test.
  const TCheck always;

  // Character styles.
  add(wpcgCharacter, 1, true, charKinds,
      [](TWPEditorCore& core, int) {
        TWPAbstractCharParAttrInterface& attrs = CurrentAttributes(core);
        attrs.StylesOff(kAllStylesOff | StyleBit(afsUppercaseStyle));
        core.EditDone(core.Cursor().ActiveParagraph());
        return true;
      },
      always,
      TCheck([](TWPEditorCore& core) {
        if (HasSelection(core)) return false;
        int on = 0;
        CurrentAttributes(core).GetValue(WPAT_CharStyleON, on);
        return (on & kAllStylesOff) != kAllStylesOff;
      }));
  for (const TStyleCommand& command : kStyleCommands) {
    const TOneWrtStyle style = command.Style;
    add(wpcgCharacter, command.Number, true, charKinds,
        [style](TWPEditorCore& core, int state) { return StyleCommand(core, style, state); }, always,
        TCheck([style](TWPEditorCore& core) {
          // Underlining can come from the style bit or from the underline mode. Modes 1 to 199
          // show the button down; 0 and values from 200 up do not.
          if (CharStyleOn(core, style)) return true;
          if (style != afsUnderline) return false;
          int mode = 0;
          return CurrentAttributes(core).GetValue(WPAT_UnderlineMode, mode) && mode >= 1 && mode <= 199;
        }));
  }

  // Alignment.
  for (int number = 1; number <= 4; ++number) {
    // Commands 1 to 4 give the values 0, 2, 3 and 1. Entry 0 of the list is a filler that lets the
    // number serve as index.
    const int value = kAlignments[number];
    add(wpcgAlignment, number, true, parKinds, [value](TWPEditorCore& core, int) { return AlignCommand(core, value); },
        always, TCheck([value](TWPEditorCore& core) { return ParagraphValue(core, WPAT_Alignment) == value; }));
  }

  // Edit.
  const TCheck selection = [](TWPEditorCore& core) { return HasSelection(core); };
  // Copy does not need editing and so stays available in read-only text, unlike cut in the next
  // row.
  add(wpcgEdit, 1, false, wpckSelection, [this](TWPEditorCore&, int) { return Call(Host.Copy); }, selection, TCheck());
  add(wpcgEdit, 2, true, wpckSelection, [this](TWPEditorCore&, int) { return Call(Host.Cut); }, selection, TCheck());
  // Pasted content can affect every kind of state, hence the full refresh. A host without CanPaste
  // counts as able to paste.
  add(wpcgEdit, 3, true, wpckAll, [this](TWPEditorCore&, int) { return Call(Host.Paste); },
      TCheck([this](TWPEditorCore&) { return !Host.CanPaste || Host.CanPaste(); }), TCheck());
  add(wpcgEdit, 4, false, wpckSelection,
      [](TWPEditorCore& core, int) {
        core.SelectAll();
        return true;
      },
      always, TCheck([](TWPEditorCore& core) {
        if (!HasSelection(core)) return false;
        TWPRTFDataBlock* block = core.Cursor().ActiveBlock();
        if (block == nullptr) return false;
        // The last paragraph of the block may be a container, so the deepest one at its end is
        // looked up. If that has 12 characters, a selection ending at index 12 counts as
        // everything, one ending at 11 does not.
        TParagraph* last = block->LastPar();
        while (last != nullptr && last->HasChildren()) last = last->LastDescendant();
        const TWPPosition start = core.Cursor().SelStart();
        const TWPPosition end = core.Cursor().SelEnd();
        return start.Paragraph == block->FirstPar() && start.Index == 0 && end.Paragraph == last &&
               end.Index >= last->CharCount();
      }));
  add(wpcgEdit, 5, false, wpckSelection,
      [](TWPEditorCore& core, int) {
        core.Cursor().HideSelection();
        return true;
      },
      selection, TCheck());
  add(wpcgEdit, 6, false, 0, [this](TWPEditorCore&, int) { return Call(Host.FindDialog); }, always, TCheck());
  add(wpcgEdit, 7, true, 0, [this](TWPEditorCore&, int) { return Call(Host.ReplaceDialog); }, always, TCheck());
  add(wpcgEdit, 8, true, 0, [this](TWPEditorCore&, int) { return Call(Host.SpellCheck); }, always, TCheck());
  add(wpcgEdit, 9, true, wpckUndo, [](TWPEditorCore& core, int) { return core.Undo(); },
      TCheck([](TWPEditorCore& core) { return core.CanUndo(); }), TCheck());
  add(wpcgEdit, 11, true, wpckSelection,
      [](TWPEditorCore& core, int) {
        const bool done = core.Cursor().DeleteSelection();
        // An edit is reported only if something was really deleted.
        if (done) core.EditDone();
        return done;
      },
      selection, TCheck());
  add(wpcgEdit, 12, true, wpckUndo, [](TWPEditorCore& core, int) { return core.Redo(); },
      TCheck([](TWPEditorCore& core) { return core.CanRedo(); }), TCheck());
  // Spell-as-you-go: pressed switches the checking on, released switches it off and removes the marks.
  add(wpcgEdit, 13, false, 0,
      [this](TWPEditorCore& core, int state) {
        // The editor's flag is set before the host is called, so the callback already sees the new
        // setting. The command succeeds even without a callback.
        core.SetSpellAsYouGo(state != kCommandUp);
        Call(Host.SpellAsYouGo);
        return true;
      },
      always, TCheck([](TWPEditorCore& core) { return core.SpellAsYouGoOn(); }));
  add(wpcgEdit, 14, true, 0, [this](TWPEditorCore&, int) { return Call(Host.Thesaurus); }, always, TCheck());

  // Print and view.
  const TCheck printer = [this](TWPEditorCore&) { return !Host.PrinterInstalled || Host.PrinterInstalled(); };
  // A host that does not supply PrinterInstalled is treated as having a printer.
  add(wpcgPrintView, 1, false, 0, [this](TWPEditorCore&, int) { return Call(Host.Print); }, printer, TCheck());
  add(wpcgPrintView, 2, false, 0, [this](TWPEditorCore&, int) { return Call(Host.PrinterSetup); }, always, TCheck());
  add(wpcgPrintView, 3, false, wpckView, [](TWPEditorCore& core, int) { return ToggleAutoZoom(core, wpAutoZoomWidth); },
      always, TCheck([](TWPEditorCore& core) { return core.AutoZoom() == wpAutoZoomWidth; }));
  add(wpcgPrintView, 4, false, wpckView,
      [](TWPEditorCore& core, int) { return ToggleAutoZoom(core, wpAutoZoomFullPage); }, always,
      TCheck([](TWPEditorCore& core) { return core.AutoZoom() == wpAutoZoomFullPage; }));
  add(wpcgPrintView, 5, false, wpckView,
      [](TWPEditorCore& core, int) {
        core.ZoomIn();
        return true;
      },
      always, TCheck());
  add(wpcgPrintView, 6, false, wpckView,
      [](TWPEditorCore& core, int) {
        core.ZoomOut();
        return true;
      },
      always, TCheck());
  add(wpcgPrintView, 7, false, 0,
      [](TWPEditorCore& core, int) {
        core.SetPageNumber(core.PageNumber() + 1);
        return true;
      },
      always, TCheck());
  add(wpcgPrintView, 8, false, 0,
      [](TWPEditorCore& core, int) {
        // Page numbers stop at 0 here, so going back from page 0 stays there.
        core.SetPageNumber(std::max(core.PageNumber() - 1, 0));
        return true;
      },
      always, TCheck());
  add(wpcgPrintView, 9, false, 0, [this](TWPEditorCore&, int) { return Call(Host.PrintDialog); }, printer, TCheck());

  // Tables: selection here, structure changes through the table layer.
  const TCheck inCell = [](TWPEditorCore& core) { return InCell(core); };
  // The permission for nested tables is read each time the check runs, so it can be changed after
  // construction; the new answer shows at the next UpdateStates.
  add(wpcgTable, 1, true, wpckCursor, [this](TWPEditorCore&, int) { return Host.TableCommand && Host.TableCommand(1, false); },
      TCheck([this](TWPEditorCore& core) { return !InCell(core) || AllowCreateTableInTable; }), TCheck());
  add(wpcgTable, 7, false, wpckCursor, [](TWPEditorCore& core, int) { return core.Cursor().SelectRow(); }, inCell,
      TCheck());
  add(wpcgTable, 12, false, wpckCursor, [](TWPEditorCore& core, int) { return core.Cursor().SelectColumn(); }, inCell,
      TCheck());
  for (int number : {8, 9, 10, 11, 13, 15, 16}) {
    // The number goes to the table layer unchanged. ControlHeld is read when the command runs, so
    // it must be set before Execute.
    add(wpcgTable, number, true, wpckCursor,
        [this, number](TWPEditorCore&, int) { return Host.TableCommand && Host.TableCommand(number, ControlHeld); },
        inCell, TCheck());
  }
  // The selection kind is included because the check depends on how many cells are selected;
  // moving the cursor alone would not cover that.
  add(wpcgTable, 14, true, wpckCursor | wpckSelection,
      [this](TWPEditorCore&, int) { return Host.TableCommand && Host.TableCommand(14, false); },
      TCheck([](TWPEditorCore& core) { return InCell(core) && core.Cursor().SelectedCellCount() > 1; }), TCheck());
  // Border sides: 3 left, 4 top, 6 right, 5 bottom; then all four sides off, and all four on.
  const struct {
    int Number;
    int Bits;
    // Makes the command ignore the button state, so that 17 clears the sides whether it arrives as
    // down or up.
    bool AlwaysOff;
  } borderCommands[] = {{3, 1, false}, {4, 2, false}, {6, 4, false}, {5, 8, false},
                        {wptcBordersNone, 15, true}, {wptcBordersOuter, 15, false}};
  for (const auto& command : borderCommands) {
    const int bits = command.Bits;
    const bool alwaysOff = command.AlwaysOff;
    // Only the single sides get a pressed state; 17 and 18 are above 6 and stay without one.
    const bool side = command.Number <= 6;
    add(wpcgTable, command.Number, true, parKinds,
        [bits, alwaysOff](TWPEditorCore& core, int state) {
          // Command 18 sets all four bits (15) when pressed and clears them with kCommandUp; a
          // side command does the same with its own bit.
          return SetBorderBits(core, bits, !alwaysOff && state != kCommandUp);
        },
        always, side ? TCheck([bits](TWPEditorCore& core) { return (BorderFlagsAtCursor(core) & bits) != 0; }) : TCheck());
  }

  // Paragraph numbering.
  add(wpcgParagraph, 1, true, parKinds,
      [](TWPEditorCore& core, int state) { return state == kCommandUp ? RemoveNumbering(core) : ApplyBullets(core); },
      always, TCheck([](TWPEditorCore& core) { return ParagraphNumberingKind(core) == 1; }));
  // Bullets are kind 1 and this button takes kinds above 2, so a paragraph of kind 2 shows neither
  // of them pressed.
  add(wpcgParagraph, 2, true, parKinds,
      [](TWPEditorCore& core, int state) { return state == kCommandUp ? RemoveNumbering(core) : ApplyNumbering(core); },
      always, TCheck([](TWPEditorCore& core) { return ParagraphNumberingKind(core) > 2; }));
  add(wpcgParagraph, 3, true, parKinds, [](TWPEditorCore& core, int) { return ChangeLevel(core, 1); }, always,
      TCheck());
  add(wpcgParagraph, 4, true, parKinds, [](TWPEditorCore& core, int) { return ChangeLevel(core, -1); }, always,
      TCheck());
  add(wpcgParagraph, 5, true, parKinds,
      [](TWPEditorCore& core, int state) {
        for (TParagraph* p : CommandParagraphs(core)) {
          p->SetAttr(WPAT_ParIsOutline, state == kCommandUp ? 0 : 1);
          core.EditDone(p);
        }
        return true;
      },
      always, TCheck([](TWPEditorCore& core) { return ParagraphValue(core, WPAT_ParIsOutline) != 0; }));
}

}  // namespace zant
