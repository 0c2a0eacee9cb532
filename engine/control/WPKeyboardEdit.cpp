// The editing work of the keyboard: typing with the typed-ahead buffer, overwrite and dead keys, word
// deletion, Tab in tables, and hyperlinks made of typed addresses.
#include <QKeyEvent>

#include "WPCaseFold.h"
#include "WPEditRecorder.h"
#include "WPEditorCore.h"
#include "WPKeyboard.h"
#include "WPQtPlatform.h"
#include "WPTableEdit.h"

namespace zant {

namespace {

constexpr uint32_t kCtrl = Qt::ControlModifier;
constexpr uint32_t kShift = Qt::ShiftModifier;

// The line feed and the no-break space (0xA0) count as blanks here. DeleteWordBackward excludes
// the line feed itself, because a backward deletion must not run over a line break.
bool IsBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u' ' || c == 0xA0; }

// A character that ends an address being typed.
bool ClosesHyperlink(char16_t c) { return c == u')' || c == u' ' || c == u'\t' || c == u'\r'; }

// A character that is typed at once rather than waiting in the buffer (it may start or end a hyperlink).
bool TypedAlone(char16_t c) { return c == u'.' || c == u'/' || c == u':' || ClosesHyperlink(c); }

// The characters that end a word as it is typed.
bool EndsWord(char16_t c) { return std::u16string_view(u" .,;:!?)]}\"'\u00BB\u201C\u201D").find(c) != std::u16string_view::npos; }

// Gives the closing hyperlink object standing exactly at index, or null for a null paragraph, the
// paragraph's end, an ordinary character or another object. CloseHyperlink uses it to see whether
// the cursor is still directly before the link's end.
TWPTextObj* HyperlinkEndAt(TParagraph* paragraph, int index) {
  if (paragraph == nullptr || index >= paragraph->CharCount()) return nullptr;
  TWPTextObj* object = paragraph->ObjectAt(index);
  return object != nullptr && object->ObjType() == wpobjHyperlink && (object->ObjFlags() & wpobjfClosing) != 0
             ? object
             : nullptr;
}

// Whether the cursor stands inside a hyperlink of its paragraph.
bool InHyperlink(TParagraph* paragraph, int index) {
  // Counts the openings before index that have no closing yet. An object at index itself is not
  // looked at, so a cursor directly before an opening is outside and one directly before a closing
  // is inside. A closing without an opening is ignored, which keeps depth from going below zero.
  int depth = 0;
  for (int i = 0; i < index && i < paragraph->CharCount(); ++i) {
    const TWPTextObj* object = paragraph->ObjectAt(i);
    if (object == nullptr || object->ObjType() != wpobjHyperlink) continue;
    if ((object->ObjFlags() & wpobjfOpening) != 0) ++depth;
    if ((object->ObjFlags() & wpobjfClosing) != 0 && depth > 0) --depth;
  }
  return depth > 0;
}

}  // namespace

// m_ringNewest starts at -1, so the first key goes to slot 0. After kRingSize keys the index wraps
// and the oldest key is overwritten, while m_ringCount stays at kRingSize.
void TWPKeyboard::RememberKey(char16_t key) {
  m_ringNewest = (m_ringNewest + 1) % kRingSize;
  m_ring[static_cast<size_t>(m_ringNewest)] = key;
  m_ringCount = std::min(m_ringCount + 1, kRingSize);
}

// Reads backwards from the newest key and fills the result from its end, so the keys come out in
// the order typed: after w, w, w, LastKeys(3) is "www". A 0 among the n keys makes the whole
// result empty, so a sequence broken by a cursor move never matches.
std::u16string TWPKeyboard::LastKeys(int n) const {
  if (n > m_ringCount) return {};
  std::u16string keys(static_cast<size_t>(n), u'\0');
  for (int i = 0; i < n; ++i) {
    const char16_t key = m_ring[static_cast<size_t>((m_ringNewest - i + kRingSize) % kRingSize)];
    if (key == 0) return {};
    keys[static_cast<size_t>(n - 1 - i)] = key;
  }
  return keys;
}

// ------------------------------------------------------------------ typing

QString TWPKeyboard::ComposeDead(const QString& text) {
  // The pending mark is taken and cleared before anything else, so it acts on one text at most,
  // whether or not the two combine.
  const char16_t mark = m_deadMark;
  m_deadMark = 0;
  if (mark == 0 || text.isEmpty()) return text;
  if (text == QStringLiteral(" ")) {
    // The dead key alone: its spacing form.
    static const std::pair<char16_t, char16_t> spacing[] = {{u'\u030C', u'\u02C7'}, {u'\u0301', u'\u00B4'},
                                                            {u'\u030A', u'\u02DA'}, {u'\u0308', u'\u00A8'},
                                                            {u'\u0300', u'`'},      {u'\u0302', u'^'}};
    for (const auto& [combining, alone] : spacing) {
      if (combining == mark) return QString(QChar(alone));
    }
    // A mark without a spacing form in the table is dropped and the blank is typed as it is.
    return text;
  }
  // Only the first character takes the mark, and only if Unicode has a single composed character
  // for the pair: "e" with U+0301 becomes one character, while "x" with U+0301 stays two long and
  // the text is returned without the mark.
  const QString composed = (text.left(1) + QChar(mark)).normalized(QString::NormalizationForm_C);
  if (composed.size() == 1) return composed + text.mid(1);
  return text;
}

// Splits the text into plain runs and single special characters and keeps their order. In "ab.c"
// the run "ab" goes in first, then "." through TypeOne, and "c" is left as the last run, the only
// one that may wait in the buffer.
bool TWPKeyboard::TypeText(const QString& text) {
  if (text.isEmpty() || !m_core.EditingAllowed()) return false;
  const QString typed = ComposeDead(text);
  bool any = false;
  // Plain characters wait in the buffer while keys queue up; the others are typed one by one.
  QString run;
  for (QChar c : typed) {
    if (TypedAlone(c.unicode()) || (AfterCompleteWord && EndsWord(c.unicode()))) {
      if (!run.isEmpty()) any |= TypeNow(run);
      run.clear();
      any |= TypeOne(QString(c));
    } else {
      run += c;
    }
  }
  if (run.isEmpty()) return any;
  // The run must fit as a whole. With 8 characters waiting, a run of 2 still joins them; a run of
  // 3 would make 11, so the 8 are flushed and the run is typed directly after them.
  if (m_buffering && m_typeAhead.size() + run.size() <= kTypeAheadSize) {
    const bool first = m_typeAhead.isEmpty();
    m_typeAhead += run;
    // Waiting characters enter the recent keys now, not when they are flushed, so LastKeys already
    // sees them while the document does not. FlushTypeAhead therefore passes false for remember.
    for (QChar c : run) RememberKey(c.unicode());
    if (first && OnBufferStarted) OnBufferStarted();
    return true;
  }
  FlushTypeAhead();
  return TypeNow(run) || any;
}

bool TWPKeyboard::FlushTypeAhead() {
  if (m_typeAhead.isEmpty()) return false;
  // The buffer is copied and emptied before typing because TypeNow calls FlushTypeAhead itself;
  // the empty buffer makes that inner call return at once.
  const QString pending = m_typeAhead;
  m_typeAhead.clear();
  // The characters are in the recent keys already.
  return TypeNow(pending, false);
}

bool TWPKeyboard::TypeOne(const QString& text) {
  const char16_t c = text.at(0).unicode();
  // The order matters. The waiting text must be in the paragraph before the word callback runs and
  // before DetectHyperlink compares the paragraph with the recent keys. An open link is closed
  // before its ending character is typed, so that character lands outside the link.
  FlushTypeAhead();
  if (AfterCompleteWord && EndsWord(c)) AfterCompleteWord(c);
  if (ClosesHyperlink(c)) CloseHyperlink();
  const bool linked = DetectHyperlink(c);
  // A true result from DetectHyperlink means it has typed the character itself, so typing it here
  // as well would double it.
  if (!linked) return TypeNow(text);
  return true;
}

bool TWPKeyboard::TypeNow(const QString& text, bool remember) {
  if (text.isEmpty() || !m_core.EditingAllowed()) return false;
  FlushTypeAhead();
  TWPRTFDataCursor& cursor = m_core.Cursor();
  // Overwriting: the characters after the cursor in its paragraph are replaced as one edit.
  if (m_overwrite && !cursor.SelectionExists(true) && cursor.ActiveParagraph() != nullptr) {
    TParagraph* p = cursor.ActiveParagraph();
    const int start = cursor.ActivePos();
    // The range grows by one character for each typed one and stops at the paragraph's end or at
    // an object, so objects are never overwritten. With two characters left and "abc" typed, two
    // are replaced and the third lengthens the paragraph.
    int end = start;
    while (end < p->CharCount() && end - start < text.size() && !p->HasObjectAt(end)) ++end;
    if (end > start) cursor.SetSelection(p, start, end, p);
  }
  if (remember) {
    for (QChar c : text) RememberKey(c.unicode());
  }
  if (!m_core.InsertText(FromQString(text))) return false;
  // The word being typed is checked once the caret leaves it.
  m_core.SpellAsYouGo().Typed(cursor.ActiveParagraph(), cursor.ActivePos() - 1);
  return true;
}

// ------------------------------------------------------------------ hyperlinks

bool TWPKeyboard::DetectHyperlink(char16_t typed) {
  // Makes a link when the typed character completes a known beginning. That character is not in
  // the recent keys yet, so a "." is compared with the three keys before it, and the second "/"
  // with "http:/" or "ftp:/". The comparison is case-sensitive.
  if (!m_core.HasEditOption(TWPEditOption::wpAutoDetectHyperlinks)) return false;
  int prefix = 0;
  if (typed == u'.' && LastKeys(3) == u"www") prefix = 3;
  if (typed == u'/' && LastKeys(6) == u"http:/") prefix = 6;
  if (typed == u'/' && prefix == 0 && LastKeys(5) == u"ftp:/") prefix = 5;
  if (typed == u':' && LastKeys(6) == u"mailto") prefix = 6;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  TParagraph* p = cursor.ActiveParagraph();
  const int index = cursor.ActivePos();
  // index < prefix guards the loop below against reading before the paragraph's start, for
  // instance when the remembered keys no longer stand in this paragraph.
  if (prefix == 0 || p == nullptr || cursor.SelectionExists(true) || index < prefix) return false;
  // The keys must still stand before the cursor as typed (no object between).
  for (int i = index - prefix; i < index; ++i) {
    // The index into the keys runs from 0: with index 8 and prefix 3, i takes 5, 6 and 7 and is
    // compared with keys 0, 1 and 2.
    if (p->HasObjectAt(i) || p->CharItem(i) != LastKeys(prefix)[static_cast<size_t>(i - index + prefix)]) return false;
  }
  if (InHyperlink(p, index)) return false;
  {
    TWPUndoGroup group(&m_core.Document());
    // The paragraph's state is recorded before the first object goes in, so undo restores the text
    // without either of them.
    RecordUndoFor(p, wpuParChanged);
    const int pairId = TWPTextObj::NewPairId();
    auto closing = TWPTextObj::Create(wpobjHyperlink);
    closing->SetObjFlags(wpobjfPaired | wpobjfClosing);
    closing->SetPairId(pairId);
    // The closing object goes in first, while index still holds; inserting the opening first would
    // shift it by one. Both take over the character attribute of the neighbouring prefix
    // character.
    p->InsertObjectAt(index, std::move(closing), kObjCharClosing, p->CharAttr(index - 1) & kCharAttrIndexMask);
    auto opening = TWPTextObj::Create(wpobjHyperlink);
    // wpobjfSourceIsEnclosed marks the link's own text as its target, so the address may grow as
    // typing goes on without the object being updated; TWPMouse::HyperlinkAt reads it that way.
    opening->SetObjFlags(wpobjfPaired | wpobjfOpening | wpobjfSourceIsEnclosed);
    opening->SetPairId(pairId);
    p->InsertObjectAt(index - prefix, std::move(opening), kObjCharOpening,
                      p->CharAttr(index - prefix) & kCharAttrIndexMask);
    p->Include(psModified);
    // The opening moved everything behind it by one, so index + 1 is directly before the closing
    // object. With "www" at 0 to 2, the opening is now at 0, the text at 1 to 3 and the closing at
    // 4, where the cursor goes; further characters fall inside the link.
    cursor.GotoPosition(p, index + 1, false, false);
  }
  m_hyperlinkOpen = true;
  m_core.UndoBreak();
  m_core.EditDone(p);
  // Overwriting is switched off and stays off once a link has been made, so the address is
  // inserted rather than typed over what follows.
  m_overwrite = false;
  return TypeNow(QString(QChar(typed)));
}

void TWPKeyboard::CloseHyperlink() {
  if (!m_hyperlinkOpen) return;
  // The flag is cleared even when the cursor has left the link's end. In that case nothing else
  // happens, and later ending characters do not look for the link again.
  m_hyperlinkOpen = false;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  TParagraph* p = cursor.ActiveParagraph();
  const int index = cursor.ActivePos();
  if (HyperlinkEndAt(p, index) == nullptr) return;
  m_core.UndoBreak();
  int start = index - 1;
  while (start >= 0 && !p->HasObjectAt(start)) --start;
  const TWPTextObj* opening = start >= 0 ? p->ObjectAt(start) : nullptr;
  // A link holding nothing but white space counts as empty. Its two objects are removed and the
  // white space stays as ordinary text.
  const bool empty = QString::fromStdU16String(std::u16string(p->Text().substr(start + 1, index - start - 1)))
                         .trimmed()
                         .isEmpty();
  if (opening != nullptr && opening->ObjType() == wpobjHyperlink && empty) {
    TWPUndoGroup group(&m_core.Document());
    RecordUndoFor(p, wpuParChanged);
    // The later object is deleted first so that start stays valid. With the opening at 4 and the
    // closing at 7, the two characters between them end up at 4 and 5, and the cursor goes to 6,
    // which is index - 1.
    p->DeleteCharAt(index);
    p->DeleteCharAt(start);
    cursor.GotoPosition(p, index - 1, false, false);
    m_core.EditDone(p);
    return;
  }
  cursor.GotoPosition(p, index + 1);
}

// ------------------------------------------------------------------ word deletion

bool TWPKeyboard::DeleteWordBackward() {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  // An existing selection is deleted instead of a word, and the word scan below is not reached.
  if (cursor.SelectionExists(true)) return cursor.DeleteSelection();
  FlushTypeAhead();
  TParagraph* p = cursor.ActiveParagraph();
  if (p == nullptr) return false;
  const int index = cursor.ActivePos();
  int start = index;
  const bool inTableFrame = p->IsTable() || p->IsRow();
  if (!inTableFrame) {
    // Blanks before the cursor go first, then the word before them: in "one two " with the cursor
    // at 8, start moves to 7 and then to 4, and "two " is deleted. Both loops stop at an object. A
    // line feed directly before the cursor stops both at once and is left to the step at the end.
    while (start > 0 && !p->HasObjectAt(start - 1) && IsBlank(p->CharItem(start - 1)) && p->CharItem(start - 1) != u'\n')
      --start;
    while (start > 0 && !p->HasObjectAt(start - 1) && p->CharItem(start - 1) >= 33 && p->CharItem(start - 1) != 0xA0)
      --start;
  }
  if (start < index) {
    cursor.SetSelection(p, start, index, p);
    return cursor.DeleteSelection();
  }
  // Nothing before the cursor in its paragraph: step back and delete forwards (paragraphs are joined).
  if (!cursor.MoveLeft()) return false;
  return m_core.LocalParagraphEdit([&] { return cursor.DeleteKey(); });
}

bool TWPKeyboard::ToggleHyphenationPoint() {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  TParagraph* paragraph = cursor.ActiveParagraph();
  const int index = cursor.ActivePos();
  if (!m_core.Engine().HasOption(wpUseHyphenation) || paragraph == nullptr || index >= paragraph->CharCount() ||
      paragraph->HasObjectAt(index) || IsWordSeparator(paragraph->Text()[static_cast<size_t>(index)]))
    return false;
  // The point is a mark bit in the attribute of the character, not a character of its own, so
  // switching it changes neither the text nor any index.
  const bool on = (paragraph->CharAttr(index) & kCharHyphenationPoint) != 0;
  m_core.UndoBreak();
  RecordUndoFor(paragraph, wpuParChanged);
  paragraph->ChangeCharMarks(index, on ? 0 : kCharHyphenationPoint, on ? kCharHyphenationPoint : 0);
  m_core.UndoBreak();
  m_core.EditDone(paragraph);
  return true;
}

bool TWPKeyboard::DeleteWordForward() {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  FlushTypeAhead();
  TParagraph* p = cursor.ActiveParagraph();
  if (p == nullptr) return false;
  const int i = cursor.ActivePos();
  const int count = p->CharCount();
  // Positions outside the paragraph count as blank, so its start and end act as word edges and the
  // loops need no further checks.
  const auto blank = [&](int k) { return k < 0 || k >= count || IsBlank(p->CharItem(k)); };
  int j = i;
  // On blanks directly behind a word, the next word goes too: in "one two three" with the cursor
  // at 3, " two" is deleted and one blank remains. Among blanks, only the rest of the blanks goes.
  if (blank(i)) {
    while (j < count && blank(j)) ++j;
    if (!blank(i - 1)) {
      while (j < count && !blank(j)) ++j;
    }
  } else {
    while (j < count && !blank(j)) ++j;
    // From the start of a word its following blanks go as well, so "two " is removed from "one two
    // three" at 4. From inside the word, at 5, only "wo" goes.
    if (i == 0 || blank(i - 1)) {
      while (j < count && blank(j)) ++j;
    }
  }
  // A range of one character, or none at the paragraph's end, is left to the ordinary Delete key.
  if (j - i <= 1) return m_core.LocalParagraphEdit([&] { return cursor.DeleteKey(); });
  cursor.SetSelection(p, i, j, p);
  return cursor.DeleteSelection();
}

// ------------------------------------------------------------------ Tab

bool TWPKeyboard::NextEditField(bool back) {
  // From the cursor position by position to the opening object of a merge field (another one backwards);
  // the cursor goes into it, or stays where it was when there is none.
  TWPRTFDataCursor& cursor = m_core.Cursor();
  const TWPPosition saved = cursor.Position();
  const auto fieldEnd = [](const TWPPosition& at, uint32_t end) {
    const TWPTextObj* object = at.Paragraph->ObjectAt(at.Index);
    return object != nullptr && object->ObjType() == wpobjMergeField && (object->ObjFlags() & end) != 0;
  };
  const auto openingField = [&](const TWPPosition& at) { return fieldEnd(at, wpobjfOpening); };
  TWPPosition at = saved;
  if (back) {
    // An opening met before any closing is the field the cursor stands in: passed over.
    int depth = 0;
    bool found = false;
    while (!found && TWPRTFDataCursor::StepBack(at)) {
      if (fieldEnd(at, wpobjfClosing)) ++depth;
      // A field counts only when its closing was met on the way, so depth returns to 0 at the
      // opening of the whole field and not at one nested in it.
      if (openingField(at) && depth > 0) found = --depth == 0;
    }
    if (!found) return false;
  } else {
    while (TWPRTFDataCursor::StepForward(at)) {
      if (openingField(at)) break;
    }
  }
  // The forward loop also ends when the text does, so the object is checked again here. The cursor
  // has not been moved up to this point.
  if (at == saved || !openingField(at)) return false;
  m_core.UndoBreak();
  cursor.HideSelection();
  cursor.GotoPosition(at.Paragraph, at.Index + 1);
  m_core.Updates().Request(wpurCursor);
  return true;
}

// The first case that applies wins: edit fields, then cells, then a typed tab. With edit fields
// Ctrl means backwards, in cells Shift does, and Ctrl+Tab in a cell falls through to typing a tab
// character.
bool TWPKeyboard::RunTab(uint32_t modifiers) {
  if (modifiers == (kCtrl | kShift)) return true;  // a host notification only
  TWPRTFDataCursor& cursor = m_core.Cursor();
  if (m_core.HasEditOption(TWPEditOption::wpTABMovesToNextEditField)) {
    FlushTypeAhead();
    NextEditField((modifiers & kCtrl) != 0);
    return true;
  }
  const bool inCell = cursor.ActiveParagraph() != nullptr && cursor.ActiveParagraph()->Cell() != nullptr;
  if (inCell && (modifiers & kCtrl) == 0 && m_core.HasEditOption(TWPEditOption::wpSpreadsheetCursorMovement)) {
    FlushTypeAhead();
    CloseHyperlink();
    return SpreadsheetTab((modifiers & kShift) != 0);
  }
  if (!m_core.EditingAllowed()) return true;
  CloseHyperlink();
  return TypeNow(QStringLiteral("\t"));
}

bool TWPKeyboard::SpreadsheetTab(bool back) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  // Needs a cursor inside a cell; RunTab has checked this before calling.
  TParagraph* cell = cursor.ActiveParagraph()->Cell();
  TParagraph* table = cell->Table();
  const bool inside = cursor.Options().NoEditOutsideTable;
  TParagraph* target = nullptr;
  // True when the target lies outside the table. The cursor is then only placed, while a target
  // cell has its text selected.
  bool table0 = false;
  if (back) {
    // The previous cell in reading order, else the paragraph before the table.
    for (TParagraph* c = table->FirstCell(); c != nullptr && c != cell; c = c->NextCellInTable()) target = c;
    if (target == nullptr && !inside) {
      target = table->PrevPar() != nullptr ? table->PrevPar()->LastDescendant() : nullptr;
      table0 = true;
    }
  } else {
    target = cell->NextCellInTable();
    if (target == nullptr && m_core.HasEditOption(TWPEditOption::wpAutoInsertRow) && m_core.EditingAllowed()) {
      // The last cell: a new row below, the cursor in its first cell.
      TParagraph* row = cell->Row();
      const bool added = m_core.TableEdit([&] { return InsertRowBelow(cursor); });
      // The new row is expected directly after the old one. Without it the key still counts as
      // handled and the cursor stays.
      if (!added || row->NextPar() == nullptr) return true;
      TParagraph* first = row->NextPar()->FirstCell();
      while (first != nullptr && first->ChildPar() != nullptr) first = first->ChildPar();
      if (first != nullptr) cursor.GotoPosition(first, 0);
      m_core.Updates().Request(wpurCursor);
      return true;
    }
    if (target == nullptr && !inside) {
      target = table->NextPar();
      table0 = true;
    }
  }
  // At the table's edge without a way out, Tab does nothing but is still reported as handled, so
  // no tab character is typed.
  if (target == nullptr) return true;
  while (target->ChildPar() != nullptr) target = target->ChildPar();
  m_core.UndoBreak();
  cursor.HideSelection();
  cursor.GotoPosition(target, 0);
  // Only the first text paragraph of the cell is selected; an empty one just receives the cursor.
  if (!table0 && target->CharCount() > 0) {
    cursor.SetSelection(target, 0, target->CharCount(), target);
    m_core.Document().Notify(wpnSelectionChanged);
  }
  m_core.Updates().Request(wpurCursor);
  return true;
}

}  // namespace zant
