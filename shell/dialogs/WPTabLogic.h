// The tab dialog's logic: the tab stops common to the selected paragraphs, the insert rule (positive and at
// least 4 twips from every listed stop), removed positions, the default tab width; applied in one step.
// Qt-free.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "WPDialogUnits.h"

namespace zant {

class TWPEditorCore;

struct TWPTabEntry {
  int Position = 0;  // twips from the text's left edge
  int Kind = 0;      // left, right, centre, decimal, bar
  int Fill = 0;      // 0 none .. 7 arrow
  int Color = 0;
  bool operator==(const TWPTabEntry&) const = default;
};

class TWPTabLogic {
 public:
  static constexpr int kMinTabDistance = 4;

  void Load(TWPEditorCore& core);
  std::vector<TWPTabEntry> Tabs;
  std::optional<int> DefaultTab;
  const std::vector<int>& Removed() const { return m_removed; }

  bool CanInsert(std::optional<int> position) const;
  // Adds a stop (when allowed) and answers its index, -1 when refused.
  int Insert(int position, int kind, int fill);
  void Delete(int index);
  void DeleteAll();
  // A list entry: a symbol of the kind and the position, "%8.2f cm" (or in inches).
  static std::string EntryText(const TWPTabEntry& tab, TWPValueUnit unit);
  // Writes the default width (when changed) and the stops; one undo step. False when not allowed.
  bool Apply(TWPEditorCore& core) const;

 private:
  std::vector<int> m_removed;
  std::optional<int> m_loadedDefault;
};

}  // namespace zant
