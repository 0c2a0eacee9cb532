// The paragraph dialog's logic: the values common to the selected paragraphs (undefined where they differ),
// the line-spacing rules, and the attribute changes of what the user changed. Qt-free.
#pragma once

#include <optional>
#include <vector>

namespace zant {

class TWPEditorCore;

// Entries of the line-spacing type list.
enum TWPSpacingType { wstEmpty = 0, wstMultiple = 1, wstAtLeast = 2, wstExactly = 3 };

struct TWPParagraphValues {
  std::optional<int> FirstIndent, LeftIndent, RightIndent, SpaceBefore, SpaceAfter;  // twips
  int SpacingType = wstEmpty;
  std::optional<int> Spacing;  // twips; for "multiple" 240 per line
  int Alignment = 0;           // list index: 0 empty, else the alignment value + 1
  int OutlineLevel = -1;       // -1 none chosen, 0 "Body", 1..9
  bool operator==(const TWPParagraphValues&) const = default;
};

// One attribute change: a value to set, or none to remove the attribute; with bits, the bits to add to a
// flag attribute (a value) or to clear from it (none).
struct TWPParChange {
  int Code = 0;
  std::optional<int> Value;
  int Bits = 0;
  bool operator==(const TWPParChange&) const = default;
};
using TWPParChanges = std::vector<TWPParChange>;

// Sets and removes the attributes on the selected paragraphs (or the cursor's) in one update bracket and one
// undo step, then re-lays out. False when nothing was to change or editing is not allowed.
bool ApplyParChanges(TWPEditorCore& core, const TWPParChanges& changes);

// Hands a dialog logic's changes to the apply function and makes them the new starting point; false when
// nothing had changed.
template <class TLogic, class TApply>
bool ApplyLogicChanges(TLogic& logic, const TApply& apply) {
  const TWPParChanges changes = logic.Changes();
  if (changes.empty()) return false;
  apply(changes);
  logic.Applied();
  return true;
}

class TWPParagraphPropLogic {
 public:
  void Load(TWPEditorCore& core);
  const TWPParagraphValues& Loaded() const { return m_loaded; }
  TWPParagraphValues Values;
  // The type list's rules: empty makes the value undefined, "multiple" one line, the others 0 when coming
  // from "multiple".
  void SetSpacingType(int type);
  // The changes from the loaded values to Values.
  TWPParChanges Changes() const;
  // After applying, the applied values are what later changes are measured from.
  void Applied() { m_loaded = Values; }

 private:
  TWPParagraphValues m_loaded;
};

}  // namespace zant
