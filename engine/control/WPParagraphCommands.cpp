/*
 * Switches bullets, numbering and outline levels by writing paragraph attributes. A command
 * collects its paragraphs, records them for undo, changes the attributes, and then marks the
 * paragraphs for reformatting and reports the edit; recording has to come before the first write.
 * The numbering style comes from outline group 1 if a level there fits, otherwise from a style
 * found or added for the purpose, and numbering may also go on with the style of the paragraph
 * before. With no paragraph to work on, the commands return false and change nothing.
 */
#include "WPParagraphCommands.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPEditorCore.h"
#include "WPNumberStyles.h"

namespace zant {

namespace {

constexpr int kOutlineGroup = 1;
constexpr int kOutlineLevels = 9;
constexpr char kDefaultBullet[] = "\xC2\xB7";  // middle dot in the symbol font
constexpr char kBulletFont[] = "Symbol";

TWPRTFNumberStyleCollection& NumberStylesOf(TWPEditorCore& core) { return core.Document().Props()->NumberStyles(); }

// Records the paragraphs for undo before they change.
void RecordForUndo(TWPEditorCore& core, const std::vector<TParagraph*>& paragraphs) {
  // A document without a recorder is still changed, only nothing is recorded.
  if (IWPEditRecorder* recorder = core.Document().EditRecorder()) {
    for (TParagraph* p : paragraphs) recorder->ParagraphChanged(*p);
  }
}

void MakeHangingIndent(TParagraph& p) {
  // The negative first line pulls the number out to the left, and the left indent must be at least
  // as large or the line would start below zero: 0 becomes 360, while 720 stays and puts the
  // number at 360.
  p.SetAttr(WPAT_IndentFirst, -kHangingIndent);
  if (p.GetAttr(WPAT_IndentLeft, 0) < kHangingIndent) p.SetAttr(WPAT_IndentLeft, kHangingIndent);
}

void Changed(TWPEditorCore& core, const std::vector<TParagraph*>& paragraphs) {
  // All paragraphs are marked before the first EditDone, so a reformat started there would find
  // the whole set.
  for (TParagraph* p : paragraphs) p->Include(psMustReformat);
  core.EditDone(paragraphs.empty() ? nullptr : paragraphs.front());
  for (size_t i = 1; i < paragraphs.size(); ++i) core.EditDone(paragraphs[i]);
  core.Updates().Request(wpurStates);
}

// The style and level of outline group 1 whose mode is accepted; false when none.
template <class TAccept>
bool OutlineLevel(TWPEditorCore& core, TAccept accept, int& styleId, int& level) {
  TWPRTFNumberStyleCollection& styles = NumberStylesOf(core);
  // An empty group is filled first so that the search has levels to look at; the lowest accepted
  // level wins.
  if (styles.LoadGroup(kOutlineGroup) == 0) styles.CreateDefaultNumberStyles(true);
  for (int l = 1; l <= kOutlineLevels; ++l) {
    TWPRTFNumberingStyle* style = styles.GroupLevelStyle(kOutlineGroup, l);
    if (style != nullptr && accept(style->Style())) {
      styleId = style->ID();
      level = l;
      return true;
    }
  }
  // The outputs are untouched here, so the caller's level stays 0.
  return false;
}

bool IsBulletMode(TWPNumberStyle style) { return style == wp_bullet || style == wp_circle || style == wp_char; }

}  // namespace

std::vector<TParagraph*> CommandParagraphs(TWPEditorCore& core) {
  std::vector<TParagraph*> result;
  TWPRTFDataCursor& cursor = core.Cursor();
  if (cursor.SelectionExists(true)) {
    const TWPPosition start = cursor.SelStart();
    const TWPPosition end = cursor.SelEnd();
    for (TParagraph* p = start.Paragraph; p != nullptr; p = p->NextInDocument()) {
      // Tables, rows and paragraphs with children are passed over, so a selection holding nothing
      // else gives an empty list.
      if (!p->IsTable() && !p->IsRow() && !(p->HasChildren())) result.push_back(p);
      if (p == end.Paragraph) break;
    }
  } else if (TParagraph* p = cursor.ActiveParagraph()) {
    result.push_back(p);
  }
  return result;
}

TWPAbstractCharParAttrInterface& CurrentAttributes(TWPEditorCore& core) {
  TWPRTFDataCursor& cursor = core.Cursor();
  if (cursor.SelectionExists(true)) return cursor.SelectedTextAttr();
  return cursor.CursorAttr();
}

bool CharStyleOn(TWPEditorCore& core, int bit) {
  int on = 0;
  if (!CurrentAttributes(core).GetValue(WPAT_CharStyleON, on)) return false;
  // The parameter is a bit number, not a mask: bit 2 tests the value 4.
  return (on >> bit) & 1;
}

int ParagraphNumberingKind(TWPEditorCore& core) {
  TParagraph* p = core.Cursor().ActiveParagraph();
  if (p == nullptr) return 0;
  int level = 0;
  bool hidden = false;
  TWPRTFNumberingStyle* style = NumberStylesOf(core).ParagraphNumberStyle(*p, level, hidden);
  if (style == nullptr || style->Style() == wp_none) return 0;
  return IsBulletMode(style->Style()) ? 1 : 3;
}

bool ApplyBullets(TWPEditorCore& core) {
  const std::vector<TParagraph*> paragraphs = CommandParagraphs(core);
  if (paragraphs.empty()) return false;
  int styleId = 0;
  int level = 0;
  // Without a bullet level in the outline, a style of its own is used with level 0, which below
  // deletes the level attribute.
  if (!OutlineLevel(core, [](TWPNumberStyle s) { return s == wp_bullet; }, styleId, level)) {
    styleId = NumberStylesOf(core).FindOrAddNumberStyle(wp_bullet, kDefaultBullet, 0, 0, false, 0, kHangingIndent,
                                                        kBulletFont, "");
    level = 0;
  }
  RecordForUndo(core, paragraphs);
  for (TParagraph* p : paragraphs) {
    p->SetAttr(WPAT_NumberStyle, styleId);
    if (level > 0) {
      p->SetAttr(WPAT_NumberLevel, level);
    } else {
      p->DeleteAttr(WPAT_NumberLevel);
    }
    MakeHangingIndent(*p);
  }
  Changed(core, paragraphs);
  return true;
}

bool ApplyNumbering(TWPEditorCore& core) {
  const std::vector<TParagraph*> paragraphs = CommandParagraphs(core);
  if (paragraphs.empty()) return false;
  TParagraph* cursorPar = core.Cursor().ActiveParagraph();
  // The cursor's paragraph decides for the whole selection: if it is numbered, the others lose
  // their numbers or bullets as well.
  if (ParagraphNumberingKind(core) == 3) {
    // Numbered already: numbering goes off.
    RecordForUndo(core, paragraphs);
    for (TParagraph* p : paragraphs) {
      // Off is stored as zeros here, whereas RemoveNumbering deletes the attributes; the indents
      // stay.
      p->SetAttr(WPAT_NumberStyle, 0);
      p->SetAttr(WPAT_NumberLevel, 0);
    }
    Changed(core, paragraphs);
    return true;
  }
  int styleId = 0;
  int level = 0;
  int previousStyle = 0;
  TParagraph* previous = cursorPar != nullptr ? cursorPar->PrevPar() : nullptr;
  // A style is carried on only when the previous paragraph has no level attribute; outline
  // paragraphs go through the search below.
  if (previous != nullptr && previous->HasAttr(WPAT_NumberStyle, previousStyle) && previousStyle > 0 &&
      !previous->HasAttr(WPAT_NumberLevel)) {
    styleId = previousStyle;
  } else if (!OutlineLevel(core, [](TWPNumberStyle s) { return s == wp_1; }, styleId, level)) {
    styleId = NumberStylesOf(core).FindOrAddNumberStyle(wp_1, "", 0, 0, false, 0, kHangingIndent, "", ".");
  }
  RecordForUndo(core, paragraphs);
  for (TParagraph* p : paragraphs) {
    p->SetAttr(WPAT_NumberStyle, styleId);
    if (level > 0) {
      p->SetAttr(WPAT_NumberLevel, level);
    } else {
      p->DeleteAttr(WPAT_NumberLevel);
    }
    MakeHangingIndent(*p);
  }
  Changed(core, paragraphs);
  return true;
}

bool RemoveNumbering(TWPEditorCore& core) {
  const std::vector<TParagraph*> paragraphs = CommandParagraphs(core);
  if (paragraphs.empty()) return false;
  RecordForUndo(core, paragraphs);
  for (TParagraph* p : paragraphs) {
    const int first = p->GetAttr(WPAT_IndentFirst, 0);
    if (first < 0) {
      // Undoes MakeHangingIndent: left 720 with first -360 becomes 360. The left indent must be
      // computed before the first-line indent is deleted.
      p->SetAttr(WPAT_IndentLeft, std::max(0, p->GetAttr(WPAT_IndentLeft, 0) + first));
      p->DeleteAttr(WPAT_IndentFirst);
    }
    p->DeleteAttr(WPAT_NumberStyle);
    p->DeleteAttr(WPAT_NumberLevel);
  }
  Changed(core, paragraphs);
  return true;
}

bool ChangeLevel(TWPEditorCore& core, int delta) {
  const std::vector<TParagraph*> paragraphs = CommandParagraphs(core);
  if (paragraphs.empty()) return false;
  RecordForUndo(core, paragraphs);
  for (TParagraph* p : paragraphs) {
    int level = 0;
    if (p->HasAttr(WPAT_NumberStyle) && p->HasAttr(WPAT_NumberLevel, level) && level > 0) {
      // Only paragraphs already on an outline level change level, but all of them move their
      // indent: at level 9 one step further keeps the level and still adds 360.
      p->SetAttr(WPAT_NumberLevel, std::clamp(level + delta, 1, kOutlineLevels));
    }
    p->SetAttr(WPAT_IndentLeft, std::max(0, p->GetAttr(WPAT_IndentLeft, 0) + delta * kIndentStep));
  }
  Changed(core, paragraphs);
  return true;
}

}  // namespace zant
