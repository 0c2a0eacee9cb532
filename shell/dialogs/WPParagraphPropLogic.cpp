/*
 * Reads the formatting shared by the selected paragraphs, works out what the user changed and
 * writes such changes to the document. Load sets both the loaded and the editable values, Changes
 * lists their differences, and ApplyParChanges carries out a list. That last function depends only
 * on the list, so other dialog logics producing the same kind of entries can use it too. Line
 * spacing is one type and value for the user but two attributes in the document, which LoadSpacing
 * and Changes convert in opposite directions.
 */
#include "WPParagraphPropLogic.h"

#include <cstdlib>

#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPDialogUnits.h"
#include "WPEditorCore.h"
#include "WPParagraph.h"
#include "WPParagraphCommands.h"
#include "WPUndo.h"

namespace zant {
namespace {

constexpr int kOutlineLevels = 9;

// The value all paragraphs share (their own or their style's, 0 when none), undefined where they differ;
// set tells whether any of them has the attribute at all.
std::optional<int> Common(const std::vector<TParagraph*>& paragraphs, int code, bool* set = nullptr) {
  std::optional<int> common;
  if (set != nullptr) *set = false;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    int v = 0;
    const bool has = paragraphs[i]->GetAttrFromStyle(code, v);
    // A missing attribute counts as 0, so a paragraph without an indent agrees with one whose
    // indent is explicitly 0.
    if (!has) v = 0;
    if (has && set != nullptr) *set = true;
    // From the second paragraph on, common holds a value and may be dereferenced. This early
    // return leaves set covering just the paragraphs seen so far, so callers use it only after
    // checking that a common value came back.
    if (i > 0 && v != *common) return std::nullopt;
    common = v;
  }
  return common;
}

void LoadSpacing(const std::vector<TParagraph*>& paragraphs, TWPParagraphValues& values) {
  bool hasHeight = false, hasBetween = false;
  const std::optional<int> height = Common(paragraphs, WPAT_LineHeight, &hasHeight);
  const std::optional<int> between = Common(paragraphs, WPAT_SpaceBetween, &hasBetween);
  if (!height || !between) return;  // differing: empty type, undefined value
  // A positive line height wins over the spacing attribute. It is a percentage: 150 becomes 360
  // twips at 240 per line.
  if (hasHeight && *height > 0) {
    values.SpacingType = wstMultiple;
    values.Spacing = *height * kTwipsPerLine / 100;
  } else if (hasBetween && *between != 0) {
    // The sign carries the type: -280 reads as exactly 280, and 280 as at least 280.
    values.SpacingType = *between < 0 ? wstExactly : wstAtLeast;
    values.Spacing = std::abs(*between);
  } else {
    // With neither attribute in effect the paragraph has plain single spacing, one line.
    values.SpacingType = wstMultiple;
    values.Spacing = kTwipsPerLine;
  }
}

// An emptied field gives an entry without a value, which removes the attribute; a field that was
// empty and stays so gives none, so differing paragraphs keep their own values.
void AddIfChanged(TWPParChanges& changes, int code, const std::optional<int>& before, const std::optional<int>& now) {
  if (before != now) changes.push_back({code, now});
}

}  // namespace

bool ApplyParChanges(TWPEditorCore& core, const TWPParChanges& changes) {
  if (changes.empty() || !core.EditingAllowed()) return false;
  core.UndoStack().SetBreak();
  {
    // The inner block ends the undo group and the update guard, in that order, before the layout
    // is redone below.
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    TWPSelectedTextAttrInterface attributes(core.Cursor());
    attributes.BeginUpdate();
    for (const TWPParChange& change : changes) {
      // Bits are tested first: in a flag entry the value just tells adding from clearing, and its
      // number is not used. Entries run in list order, so a removal followed by a set leaves the
      // attribute set.
      if (change.Bits != 0 && change.Value)
        attributes.SetParBits(change.Code, change.Bits);
      else if (change.Bits != 0)
        attributes.ClearParBits(change.Code, change.Bits);
      else if (change.Value)
        attributes.SetParValue(change.Code, *change.Value);
      else
        attributes.DeleteParValue(change.Code);
    }
    attributes.EndUpdate();
  }
  core.ReformatAll();
  core.EditDone(core.Cursor().ActiveParagraph());
  return true;
}

void TWPParagraphPropLogic::Load(TWPEditorCore& core) {
  const std::vector<TParagraph*> paragraphs = CommandParagraphs(core);
  TWPParagraphValues values;
  if (!paragraphs.empty()) {
    values.FirstIndent = Common(paragraphs, WPAT_IndentFirst);
    values.LeftIndent = Common(paragraphs, WPAT_IndentLeft);
    values.RightIndent = Common(paragraphs, WPAT_IndentRight);
    values.SpaceBefore = Common(paragraphs, WPAT_SpaceBefore);
    values.SpaceAfter = Common(paragraphs, WPAT_SpaceAfter);
    LoadSpacing(paragraphs, values);
    // Shifts the value to make room for the empty list entry; with differing alignments the index
    // stays 0.
    if (const std::optional<int> alignment = Common(paragraphs, WPAT_Alignment)) values.Alignment = *alignment + 1;
    bool hasLevel = false;
    const std::optional<int> level = Common(paragraphs, WPAT_NumberLevel, &hasLevel);
    // Common also returns 0 when no paragraph has a level, so hasLevel is needed to tell that from
    // a real level 0. Levels outside 0 to 9 are left as not chosen.
    if (level && hasLevel && *level >= 0 && *level <= kOutlineLevels) values.OutlineLevel = *level;
  }
  m_loaded = values;
  Values = values;
}

// At least and exactly both hold plain twips, so switching between them keeps the number.
void TWPParagraphPropLogic::SetSpacingType(int type) {
  const int before = Values.SpacingType;
  Values.SpacingType = type;
  if (type == wstEmpty)
    Values.Spacing.reset();
  else if (type == wstMultiple)
    Values.Spacing = kTwipsPerLine;
  else if (before == wstMultiple || before == wstEmpty)
    Values.Spacing = 0;
}

TWPParChanges TWPParagraphPropLogic::Changes() const {
  TWPParChanges changes;
  AddIfChanged(changes, WPAT_IndentFirst, m_loaded.FirstIndent, Values.FirstIndent);
  AddIfChanged(changes, WPAT_IndentLeft, m_loaded.LeftIndent, Values.LeftIndent);
  AddIfChanged(changes, WPAT_IndentRight, m_loaded.RightIndent, Values.RightIndent);
  AddIfChanged(changes, WPAT_SpaceBefore, m_loaded.SpaceBefore, Values.SpaceBefore);
  AddIfChanged(changes, WPAT_SpaceAfter, m_loaded.SpaceAfter, Values.SpaceAfter);
  // Both attributes are always written together, so the one belonging to the former type is
  // removed. Exactly 280 gives a spacing of -280 and no line height; a multiple of 360 gives a
  // height of 150 and no spacing. A type without a value counts as empty and removes both.
  if (Values.SpacingType != m_loaded.SpacingType || Values.Spacing != m_loaded.Spacing) {
    const int type = Values.Spacing ? Values.SpacingType : wstEmpty;
    const int v = Values.Spacing.value_or(0);
    changes.push_back({WPAT_SpaceBetween, type == wstAtLeast   ? std::optional<int>(v)
                                          : type == wstExactly ? std::optional<int>(-v)
                                                               : std::nullopt});
    changes.push_back(
        {WPAT_LineHeight, type == wstMultiple ? std::optional<int>(v * 100 / kTwipsPerLine) : std::nullopt});
  }
  if (Values.Alignment != m_loaded.Alignment) {
    changes.push_back({WPAT_Alignment, Values.Alignment > 0 ? std::optional<int>(Values.Alignment - 1) : std::nullopt});
  }
  // -1 means nothing was chosen and changes nothing, while 0 ("Body") removes the level.
  if (Values.OutlineLevel != m_loaded.OutlineLevel && Values.OutlineLevel >= 0) {
    changes.push_back(
        {WPAT_NumberLevel, Values.OutlineLevel > 0 ? std::optional<int>(Values.OutlineLevel) : std::nullopt});
  }
  return changes;
}

}  // namespace zant
