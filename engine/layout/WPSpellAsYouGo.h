// Spell-as-you-go: paragraphs cut into words, unchecked words handed to up to two word-check hooks, and
// the answers kept as marks in the characters' attribute values (checked, misspelled, hyphenation points).
// The engine knows no language; a host attaches the hooks. Also the geometry of the wavy underline.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "WPTextObj.h"

namespace zant {

class TParagraph;
class TWPRTFDataBlock;
class TWPRTFDataCollection;

// Flags a hook sets on a word.
constexpr uint8_t wpspIgnore = 1;
constexpr uint8_t wpspMisspelled = 2;
constexpr uint8_t wpspHyphens = 4;
constexpr uint8_t wpspReplaced = 8;

// A paragraph whose ParFlags carry this bit is never checked.
constexpr int kParFlagNoSpellCheck = 4;

enum TWPSpellCheckStrategie : uint8_t { wpspCheckInInit = 0, wpspCheckInPaint = 1, wpspCheckInInitAndPaint = 2 };

// One word handed to a hook: the word (a hook that corrects it writes the new word here), the index of its
// first character, the paragraph, the 1-based places before which a hyphen may stand (0 ends the list) and
// the flags above.
struct TWPWordCheck {
  std::u16string Word;
  int Position = 0;
  TParagraph* Paragraph = nullptr;
  std::array<uint8_t, 16> Hyphens{};
  uint8_t Flags = 0;
};
using TWPWordCheckHook = std::function<void(TWPWordCheck& check)>;

// A point of the wavy underline, in device pixels.
struct TWPWavePoint {
  int X = 0;
  int Y = 0;
};
// The polyline under a marked run from xStart to xEnd with the line's base line at baseY, at a paint
// resolution in pixels per inch; traditional selects the flatter wave.
std::vector<TWPWavePoint> MisspellWave(int xStart, int xEnd, int baseY, int resolution, bool traditional);

// Whether the marks of a paragraph in this block are drawn while editedBlock is being edited: body text while
// the body (or nothing) is edited, headers and footers while one of them is, else blocks of the edited kind.
bool MisspellMarksShownIn(const TWPRTFDataBlock* block, const TWPRTFDataBlock* editedBlock);

class TWPSpellAsYouGo {
 public:
  TWPWordCheckHook FirstHook;
  TWPWordCheckHook SecondHook;
  TWPSpellCheckStrategie Strategie = wpspCheckInInit;
  // Text inside objects of these kinds is not checked.
  uint16_t SpellIgnoredForObj = (1u << wpobjMergeField) | (1u << wpobjHyperlink);
  // Layout caused by resizing the window checks nothing.
  bool Resizing = false;
  // Set by typing, cleared when a document is loaded.
  bool TypedSinceLoad = false;

  bool HasHooks() const { return static_cast<bool>(FirstHook) || static_cast<bool>(SecondHook); }

  // Typing: the paragraph typed into (which holds the caret) and the caret's index after the typed text.
  void Typed(TParagraph* paragraph, int caretIndex);
  void CaretMoved(TParagraph* paragraph, int caretIndex);
  // Checks one paragraph; with noReplace a replacement word of a hook is not applied.
  void SpellCheckParagraph(TParagraph& paragraph, bool noReplace);
  // Checks the paragraph whose word being typed was put off, and ends the putting off.
  void FlushDeferred();
  bool Deferred() const { return m_deferred; }
  // The moments of checking, as the strategy decides.
  void ParagraphInitialised(TParagraph& paragraph);
  void ParagraphMeasured(TParagraph& paragraph);
  void ParagraphPainting(TParagraph& paragraph);
  // Switching spell-as-you-go off: marks of checking and misspelling, and every pending bit, go.
  static void RemoveMarks(TWPRTFDataCollection& document);
  // Switching it on: every paragraph is checked when next shown, without laying anything out again.
  static void MarkAllPending(TWPRTFDataCollection& document);
  // Another paragraph replaces or frees this one: forget it.
  void Forget(const TParagraph* paragraph);

 private:
  bool IgnoredObject(const TWPTextObj* object) const;

  TParagraph* m_typedParagraph = nullptr;
  int m_caretIndex = -1;
  bool m_deferred = false;
};

// A check of the whole document in slices: each step checks paragraphs, in every text block, until its time
// is used up, so that the window goes on between the steps. Words already checked are skipped by their marks;
// no replacement word is applied. The place reached is kept as block and paragraph numbers, never as a
// pointer, so edits between the steps cannot leave it dangling.
class TWPSpellDocumentCheck {
 public:
  TWPSpellDocumentCheck(TWPSpellAsYouGo& spell, TWPRTFDataCollection& document) : m_spell(spell), m_document(document) {}

  // From the document's start again.
  void Restart();
  // Checks for at most about budget; true when the end of the document was reached.
  bool Step(std::chrono::microseconds budget);
  bool Done() const { return m_done; }
  // Whether the last step set or removed a misspelling mark (the view then repaints).
  bool MarksChanged() const { return m_marksChanged; }

 private:
  TParagraph* Resume();

  TWPSpellAsYouGo& m_spell;
  TWPRTFDataCollection& m_document;
  int m_block = 0;
  int m_paragraph = 0;  // ordinal within the block, in document order
  bool m_done = false;
  bool m_marksChanged = false;
};

}  // namespace zant
