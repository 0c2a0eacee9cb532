// Paragraph commands of the dispatcher: bullets, numbering and outline levels on the selected paragraphs
// (or the cursor's paragraph), and the character styles of the current attribute interface.
#pragma once

#include <vector>

namespace zant {

class TWPEditorCore;
class TParagraph;
class TWPAbstractCharParAttrInterface;

constexpr int kHangingIndent = 360;
constexpr int kIndentStep = 360;

// The selected paragraphs in order, or the cursor's paragraph.
std::vector<TParagraph*> CommandParagraphs(TWPEditorCore& core);
// The selection's attributes when text is selected, else the typing attributes at the insertion point.
TWPAbstractCharParAttrInterface& CurrentAttributes(TWPEditorCore& core);
// Whether a character style bit is on for the current attributes.
bool CharStyleOn(TWPEditorCore& core, int bit);

bool ApplyBullets(TWPEditorCore& core);
bool ApplyNumbering(TWPEditorCore& core);
// Removes numbering and folds a hanging indent back (a ticked bullets or numbering button pressed again).
bool RemoveNumbering(TWPEditorCore& core);
bool ChangeLevel(TWPEditorCore& core, int delta);
// The numbering style kind of the cursor's paragraph: 0 none, 1 bullets, 3 numbers.
int ParagraphNumberingKind(TWPEditorCore& core);

}  // namespace zant
