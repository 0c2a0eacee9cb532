/*
 * Holds a working copy of the tab stops of the selected paragraphs and writes it back as one undo
 * group. Load must come first, since it also records the default width that Apply compares with.
 * Deleted positions are kept in a list of their own, because Apply sends deletions and additions
 * to the paragraphs rather than replacing their stops as a whole.
 */
#include "WPTabLogic.h"

#include <cstdio>
#include <cstdlib>

#include "WPAttrInterfaces.h"
#include "WPEditorCore.h"
#include "WPUndo.h"

namespace zant {

void TWPTabLogic::Load(TWPEditorCore& core) {
  Tabs.clear();
  m_removed.clear();
  TWPSelectedTextAttrInterface attributes(core.Cursor());
  const int count = attributes.TabCount();
  for (int i = 0; i < count; ++i) {
    TWPTabEntry tab;
    if (attributes.GetTab(i, tab.Position, tab.Kind, tab.Fill, tab.Color)) Tabs.push_back(tab);
  }
  DefaultTab = m_loadedDefault = core.Document().Header().DefTabstop();
}

// With a stop at 567, 570 is refused (distance 3) and 571 is accepted (distance 4).
bool TWPTabLogic::CanInsert(std::optional<int> position) const {
  if (!position || *position <= 0) return false;
  for (const TWPTabEntry& tab : Tabs) {
    if (std::abs(tab.Position - *position) < kMinTabDistance) return false;
  }
  return true;
}

// New stops go to the end, so Tabs is not kept sorted by position.
int TWPTabLogic::Insert(int position, int kind, int fill) {
  if (!CanInsert(position)) return -1;
  Tabs.push_back({position, kind, fill, 0});
  return static_cast<int>(Tabs.size()) - 1;
}

void TWPTabLogic::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(Tabs.size())) return;
  m_removed.push_back(Tabs[static_cast<size_t>(index)].Position);
  Tabs.erase(Tabs.begin() + index);
}

void TWPTabLogic::DeleteAll() {
  while (!Tabs.empty()) Delete(0);
}

// An unknown Kind is shown as "L". The decimal point is turned into a comma after formatting: 720
// twips in inches read "0,50 in", padded on the left to eight places.
std::string TWPTabLogic::EntryText(const TWPTabEntry& tab, TWPValueUnit unit) {
  static const char* const kSymbols[] = {"L", "R", "C", "D", "|"};
  const bool inches = unit == TWPValueUnit::Inch;
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%s %8.2f %s", kSymbols[tab.Kind >= 0 && tab.Kind <= 4 ? tab.Kind : 0],
                tab.Position / (inches ? double(kTwipsPerInch) : kDialogTwipsPerCm), inches ? "in" : "cm");
  std::string text(buffer);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

bool TWPTabLogic::Apply(TWPEditorCore& core) const {
  if (!core.EditingAllowed()) return false;
  core.UndoStack().SetBreak();
  {
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    // An emptied, unchanged or non-positive default width leaves the document's value alone.
    if (DefaultTab && DefaultTab != m_loadedDefault && *DefaultTab > 0)
      core.Document().Header().SetDefTabstop(*DefaultTab);
    TWPSelectedTextAttrInterface attributes(core.Cursor());
    attributes.BeginUpdate();
    // Deletions go first, so a stop that was deleted and then inserted again at the same position
    // survives.
    for (int position : m_removed) attributes.DeleteTab(position);
    for (const TWPTabEntry& tab : Tabs) attributes.AddTab(tab.Position, tab.Kind, tab.Color, tab.Fill);
    attributes.EndUpdate();
  }
  core.ReformatAll();
  core.EditDone(core.Cursor().ActiveParagraph());
  return true;
}

}  // namespace zant
