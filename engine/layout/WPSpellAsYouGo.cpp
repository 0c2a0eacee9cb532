// Spell-as-you-go checking of paragraphs and the wave of the misspelling marks.
#include "WPSpellAsYouGo.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPDocument.h"
#include "WPParagraph.h"
#include "WPRTEDefs.h"
#include "WPTextPositions.h"

namespace zant {

namespace {

// Positions outside the paragraph count as separators, so a word ends at the paragraph's edge just
// as it does at a blank.
bool SeparatorAt(const TParagraph& p, int index) {
  return index < 0 || index >= p.CharCount() || IsLayoutWordSeparator(p.CharItem(index));
}

bool HasMark(const TParagraph& p, int index, uint32_t mark) { return (p.CharAttr(index) & mark) != 0; }

void SetMarks(TParagraph& p, int index, uint32_t on, uint32_t off) {
  p.ChangeCharMarks(index, on, off);
}

}  // namespace

// The step u is one 96th of an inch in layout units, at least 1. The first point lies at xStart,
// the next 2u further, then one every u until xEnd is reached, so an empty range still gives one
// point. At resolution 1440 u is 15: from 0 to 60 the points are at x 0, 30 and 45, with y at
// baseY + 30, + 15 and + 0.
std::vector<TWPWavePoint> MisspellWave(int xStart, int xEnd, int baseY, int resolution, bool traditional) {
  static constexpr int kWaveA[12] = {0, -1, -2, -2, -2, -1, 0, 1, 2, 2, 2, 1};
  static constexpr int kWaveB[12] = {0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0};
  const int* table = traditional ? kWaveB : kWaveA;
  const int u = std::max(1, resolution / 96);
  const int y0 = baseY + 2 * u;
  std::vector<TWPWavePoint> points{{xStart, y0 + kWaveA[0] * u}};
  for (int j = 1;; ++j) {
    const int x = xStart + 2 * u + (j - 1) * u;
    if (x >= xEnd) break;
    points.push_back({x, y0 + table[j % 12] * u});
  }
  return points;
}

// Headers and footers form one group, so editing either shows the marks in both. Otherwise only
// blocks of the edited kind show them, and no edited block counts as the body.
bool MisspellMarksShownIn(const TWPRTFDataBlock* block, const TWPRTFDataBlock* editedBlock) {
  if (block == nullptr) return false;
  const TWPPagePropertyKind kind = block->Kind();
  const TWPPagePropertyKind edited = editedBlock != nullptr ? editedBlock->Kind() : wpIsBody;
  const auto headerOrFooter = [](TWPPagePropertyKind k) { return k == wpIsHeader || k == wpIsFooter; };
  if (headerOrFooter(edited)) return headerOrFooter(kind);
  return kind == edited;
}

void TWPSpellAsYouGo::Typed(TParagraph* paragraph, int caretIndex) {
  m_typedParagraph = paragraph;
  m_caretIndex = caretIndex;
  TypedSinceLoad = true;
}

// Moves in other paragraphs leave the stored index alone. A waiting word is not checked here but
// in FlushDeferred.
void TWPSpellAsYouGo::CaretMoved(TParagraph* paragraph, int caretIndex) {
  if (paragraph == m_typedParagraph) m_caretIndex = caretIndex;
}

// Drops the kept pointer, which FlushDeferred would otherwise dereference.
void TWPSpellAsYouGo::Forget(const TParagraph* paragraph) {
  if (paragraph == m_typedParagraph) {
    m_typedParagraph = nullptr;
    m_deferred = false;
  }
}

bool TWPSpellAsYouGo::IgnoredObject(const TWPTextObj* object) const {
  return object != nullptr && object->IsPaired() && (SpellIgnoredForObj & (1u << object->ObjType())) != 0;
}

// Walks the paragraph word by word, asks the hooks about words not yet checked and stores the
// answer as marks on each character. With noReplace set, a replacement offered by a hook is not
// put into the text. The early returns come before the pending state is cleared, so a paragraph
// turned away there stays pending.
void TWPSpellAsYouGo::SpellCheckParagraph(TParagraph& paragraph, bool noReplace) {
  if (!HasHooks() || paragraph.CharCount() == 0 || Resizing) return;
  int parFlags = 0;
  if (paragraph.GetAttrFromStyle(WPAT_ParFlags, parFlags) && (parFlags & kParFlagNoSpellCheck) != 0) return;
  paragraph.SetParStates(paragraph.ParStates() & ~ParStateBit(psSpellCheckPending));

  bool hasIgnoredObjects = false;
  for (int i = 0; i < paragraph.CharCount() && !hasIgnoredObjects; ++i)
    hasIgnoredObjects = IgnoredObject(paragraph.ObjectAt(i));
  int depth = 0;
  bool unbalanced = false;
  const bool caretHere = &paragraph == m_typedParagraph && m_caretIndex >= 0;
  const int caret = m_caretIndex;
  if (caretHere) m_deferred = false;

  int b = 0;
  while (b < paragraph.CharCount()) {
    // Skip separators; objects among them open and close the ignored ranges.
    while (b < paragraph.CharCount() && SeparatorAt(paragraph, b)) {
      if (hasIgnoredObjects && !unbalanced) {
        const TWPTextObj* object = paragraph.ObjectAt(b);
        if (IgnoredObject(object)) {
          if (object->IsOpening()) {
            ++depth;
          } else if (object->IsClosing()) {
            // A closing object without its opening one in this paragraph ends the range tracking,
            // and the remaining words are checked as usual.
            if (depth < 1) unbalanced = true;
            --depth;
          }
        }
      }
      ++b;
    }
    const int i = b;
    int checked = 0;
    while (b < paragraph.CharCount() && !SeparatorAt(paragraph, b)) {
      if (HasMark(paragraph, b, kCharSpellChecked)) ++checked;
      ++b;
    }
    const int length = b - i;
    // A word is skipped when it lies in an ignored range, where it also loses its misspelling
    // mark, or when all its characters are already marked as checked. One unmarked character is
    // enough to have the whole word checked again.
    if (!unbalanced && (depth >= 1 || (length > 0 && checked == length))) {
      if (depth >= 1)
        for (int k = i; k < b; ++k) SetMarks(paragraph, k, 0, kCharMisspelled);
      continue;
    }
    if (length == 0) continue;
    // The word that ends with the character just typed waits until the caret leaves it.
    if (caretHere && b == caret + 1 && b > 1 && !HasMark(paragraph, i, kCharMisspelled) &&
        !HasMark(paragraph, b - 2, kCharMisspelled)) {
      // With a word at 4 to 6 and the caret index at 6, b is 7 and the word waits. A word already
      // marked misspelled is not held back, so its mark can go as soon as typing corrects it.
      m_deferred = true;
      continue;
    }
    TWPWordCheck check;
    check.Word = std::u16string(paragraph.Text().substr(static_cast<size_t>(i), static_cast<size_t>(length)));
    check.Position = i;
    check.Paragraph = &paragraph;
    const std::u16string original = check.Word;
    if (FirstHook) FirstHook(check);
    if (SecondHook) SecondHook(check);
    int end = b;
    if (!noReplace && (check.Flags & wpspReplaced) != 0 && check.Word != original) {
      // The whole replacement takes the attribute of the word's first character; the mask strips
      // the old marks. It must be read before the characters are deleted.
      const uint32_t attr = paragraph.CharAttr(i) & kCharAttrIndexMask;
      paragraph.DeleteChars(i, length);
      paragraph.InsertTextAt(i, check.Word, attr);
      paragraph.Include(psMustReformat);
      end = i + static_cast<int>(check.Word.size());
      // Scanning goes on behind the new text: a word at 4 replaced by five letters moves b to 9.
      b = end;
    }
    // An ignored word gets no checked mark, so the hooks are asked again in the next pass.
    if ((check.Flags & wpspIgnore) != 0) continue;
    size_t j = 0;
    for (int k = i; k < end; ++k) {
      const int place = k - i + 1;
      if ((check.Flags & wpspMisspelled) != 0)
        SetMarks(paragraph, k, kCharSpellChecked | kCharMisspelled, 0);
      else
        SetMarks(paragraph, k, kCharSpellChecked, kCharMisspelled);
      if ((check.Flags & wpspHyphens) != 0) {
        // Hyphens holds 1-based places in ascending order, since j advances only on a match. For a
        // word at 10, places 2 and 4 mark characters 11 and 13.
        if (j < check.Hyphens.size() && check.Hyphens[j] == place) {
          SetMarks(paragraph, k, kCharHyphenationPoint, 0);
          ++j;
        } else {
          SetMarks(paragraph, k, 0, kCharHyphenationPoint);
        }
      }
    }
  }
}

void TWPSpellAsYouGo::FlushDeferred() {
  if (!m_deferred || m_typedParagraph == nullptr) return;
  m_deferred = false;
  TParagraph* paragraph = m_typedParagraph;
  // Checked as a whole now that the caret has left the word.
  m_typedParagraph = nullptr;
  // With no typed paragraph set, the caret test fails and the word cannot be deferred again.
  SpellCheckParagraph(*paragraph, false);
  m_typedParagraph = paragraph;
  // A negative index keeps words from waiting until Typed or CaretMoved sets a new one.
  m_caretIndex = -1;
}

void TWPSpellAsYouGo::ParagraphInitialised(TParagraph& paragraph) {
  if (Strategie == wpspCheckInPaint || (Strategie == wpspCheckInInitAndPaint && !TypedSinceLoad))
    paragraph.SetParStates(paragraph.ParStates() | ParStateBit(psSpellCheckPending));
}

void TWPSpellAsYouGo::ParagraphMeasured(TParagraph& paragraph) {
  if (Strategie == wpspCheckInInit || (Strategie == wpspCheckInInitAndPaint && TypedSinceLoad))
    SpellCheckParagraph(paragraph, false);
  else
    paragraph.SetParStates(paragraph.ParStates() | ParStateBit(psSpellCheckPending));
}

// Passes noReplace, so a check started by painting leaves the text as it was laid out.
void TWPSpellAsYouGo::ParagraphPainting(TParagraph& paragraph) {
  if ((paragraph.ParStates() & ParStateBit(psSpellCheckPending)) != 0 && HasHooks())
    SpellCheckParagraph(paragraph, true);
}

void TWPSpellAsYouGo::RemoveMarks(TWPRTFDataCollection& document) {
  for (int n = 0; n < document.BlockCount(); ++n) {
    TWPRTFDataBlock* block = document.BlockAt(n);
    for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      for (int i = 0; i < p->CharCount(); ++i) SetMarks(*p, i, 0, kCharSpellChecked | kCharMisspelled);
      p->SetParStates(p->ParStates() & ~ParStateBit(psSpellCheckPending));
    }
  }
}

// Checked marks stay, so fully checked words are still skipped. To have everything asked again,
// call RemoveMarks first; it also clears the pending state set here.
void TWPSpellAsYouGo::MarkAllPending(TWPRTFDataCollection& document) {
  for (int n = 0; n < document.BlockCount(); ++n) {
    for (TParagraph* p = document.BlockAt(n)->FirstPar(); p != nullptr; p = p->NextInDocument())
      p->SetParStates(p->ParStates() | ParStateBit(psSpellCheckPending));
  }
}

void TWPSpellDocumentCheck::Restart() {
  m_block = 0;
  m_paragraph = 0;
  m_done = false;
}

// The place is kept as block and paragraph numbers rather than a pointer, so it survives
// paragraphs being deleted between steps. A number past the block's end moves on to the next
// block.
TParagraph* TWPSpellDocumentCheck::Resume() {
  while (m_block < m_document.BlockCount()) {
    TParagraph* p = m_document.BlockAt(m_block)->FirstPar();
    for (int n = 0; p != nullptr && n < m_paragraph; ++n) p = p->NextInDocument();
    if (p != nullptr) return p;
    ++m_block;
    m_paragraph = 0;
  }
  return nullptr;
}

// Checks at least one paragraph per call, because the clock is read only after each. Returns true
// once no paragraph is left or no hooks are set, and keeps doing so until Restart.
bool TWPSpellDocumentCheck::Step(std::chrono::microseconds budget) {
  using TClock = std::chrono::steady_clock;
  const TClock::time_point end = TClock::now() + budget;
  m_marksChanged = false;
  if (m_done || !m_spell.HasHooks()) return m_done = true;
  TParagraph* p = Resume();
  while (p != nullptr) {
    if (IsTextPar(p) && p->CharCount() > 0) {
      uint32_t before = 0;
      for (int i = 0; i < p->CharCount(); ++i) before += p->CharAttr(i) & kCharMisspelled ? 1u : 0u;
      m_spell.SpellCheckParagraph(*p, true);
      uint32_t after = 0;
      for (int i = 0; i < p->CharCount(); ++i) after += p->CharAttr(i) & kCharMisspelled ? 1u : 0u;
      if (before != after) m_marksChanged = true;
    }
    ++m_paragraph;
    p = p->NextInDocument();
    if (p == nullptr) {
      ++m_block;
      m_paragraph = 0;
      p = Resume();
    }
    if (TClock::now() >= end) break;
  }
  m_done = p == nullptr;
  return m_done;
}

}  // namespace zant
