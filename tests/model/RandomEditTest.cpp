// Randomised editing: many typing, deleting, splitting, joining, formatting, undo and redo steps on a
// document with tables; invariants after every step; undoing everything gives back the original.
#include <gtest/gtest.h>

#include <random>

#include "EditSupport.h"
#include "WPAttrInterfaces.h"
#include "WPTextObj.h"
#include "WPUndo.h"

namespace zant {
namespace {

using testing::AddTable;
using testing::CheckInvariants;
using testing::DumpModel;
using testing::SetBody;
using testing::U;

// Applies random editing operations to one document and keeps what the test needs to judge them:
// the undo stack and a dump of the starting state. The constructor builds a document with nested
// tables and objects; each Step call then picks one operation by weight and returns a label for
// the failure message.
class TRandomEditor {
 public:
  explicit TRandomEditor(uint32_t seed) : m_random(seed) {
    SetBody(m_doc, "Alpha beta|gamma delta|epsilon||zeta eta theta");
    AddTable(m_doc, testing::TextPar(m_doc, 1), 2, 3);
    // A cell with further paragraphs and a nested table.
    TParagraph* cell = testing::TextPar(m_doc, 2);
    cell->AppendChild(nullptr)->SetText(U("inner one"), 0);
    AddTable(m_doc, cell->ChildPar(), 1, 2);
    AddTable(m_doc, nullptr, 1, 2);
    m_doc.Body()->AppendParagraph()->SetText(U("omega"), 0);
    // Objects: a hyperlink pair around "beta", a field in a cell, an image and a bookmark pair across text.
    TParagraph* first = testing::TextPar(m_doc, 0);
    // Pairs are set from back to front, the closing object at 10 before the opening one at 6. The
    // other way round, the first insertion would move the position of the second.
    first->CreateObjectAt(10, wpobjHyperlink, true, true);
    first->CreateObjectAt(6, wpobjHyperlink, true, false)->SetSource("http://example.org/");
    testing::TextPar(m_doc, 2)->CreateObjectAt(2, wpobjMergeField, false, false)->SetName("field");
    testing::TextPar(m_doc, 1)->CreateObjectAt(0, wpobjImage, false, false);
    TParagraph* last = m_doc.Body()->LastPar();
    last->CreateObjectAt(5, wpobjBookmark, true, true);
    last->CreateObjectAt(1, wpobjBookmark, true, false)->SetName("mark");
    TParagraph* bold = testing::TextPar(m_doc, 0);
    CharAttrRecord record;
    record.Set(WPAT_CharStyleMask, 1);
    record.Set(WPAT_CharStyleON, 1);
    bold->SetCharAttrIndex(0, m_doc.Props()->AttrCache().FindOrAddCharAttr(record));
    m_doc.Cursor().ValidatePositions();
    // Dump first, then link the stack: nothing of the setup may be recorded, or undoing everything
    // would go back beyond `m_original`.
    m_original = DumpModel(m_doc);
    m_stack.LinkDocument(m_doc);
  }

  TWPRTFDataCollection& Doc() { return m_doc; }
  TWPUndoStack& Stack() { return m_stack; }
  const std::string& Original() const { return m_original; }

  std::vector<TParagraph*> TextParagraphs() {
    std::vector<TParagraph*> result;
    for (TParagraph* p = m_doc.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      if (!p->IsTable() && !p->IsRow()) result.push_back(p);
    }
    return result;
  }

  // Yields 0 to n - 1, so n must be at least 1. The choices all draw from the one seeded
  // generator, so adding or dropping a draw changes the whole rest of a run.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

  TWPPosition RandomPosition() {
    const auto pars = TextParagraphs();
    TParagraph* p = pars[static_cast<size_t>(Pick(static_cast<int>(pars.size())))];
    return {p, Pick(p->CharCount() + 1)};
  }

  std::string Step() {
    TWPRTFDataCursor& cursor = m_doc.Cursor();
    const int chars = CountChars();
    // An operation's weight is the distance to the previous limit: 20 of 100 for moving the
    // cursor, 22 for typing, 12 for undo (82 to 93), 6 for redo.
    const int op = Pick(100);
    if (op < 20) {
      const TWPPosition at = RandomPosition();
      cursor.HideSelection();
      cursor.GotoPosition(at.Paragraph, at.Index);
      return "goto";
    }
    if (op < 42) {
      static const char* const kTexts[] = {"x", "ab", "word ", "q\rr", "1234567", "\r", "Zz\x08"};
      // Above the limit the step draws again from all operations. This keeps the document small
      // enough to be checked after each step, without spending the step on nothing.
      if (chars > 600) return Step();
      cursor.TypeText(U(kTexts[Pick(7)]));
      return "type";
    }
    if (op < 52) {
      cursor.Backspace();
      return "backspace";
    }
    if (op < 62) {
      cursor.DeleteKey();
      return "delete";
    }
    if (op < 67) {
      if (TextParagraphs().size() > 80) return Step();
      Pick(2) ? cursor.Enter() : cursor.PageBreak();
      return "enter";
    }
    if (op < 73) {
      TWPPosition a = RandomPosition();
      TWPPosition b = a;
      // `b` moves forward by at most 39 positions and stops early when StepForward fails, so n may
      // be left over. The swap then gives about half the selections an end that lies before their
      // start.
      for (int n = Pick(40); n > 0 && TWPRTFDataCursor::StepForward(b);) --n;
      if (Pick(2)) std::swap(a, b);
      // The end is passed as index, then paragraph, unlike the start. SetDragAnchors below takes
      // the paragraph before the index for both.
      cursor.SetSelection(a.Paragraph, a.Index, b.Index, b.Paragraph);
      cursor.DeleteSelection(false, true);
      return "delete selection";
    }
    if (op < 76) {
      const TWPPosition a = RandomPosition();
      const TWPPosition b = RandomPosition();
      cursor.SetSelection(a.Paragraph, a.Index, b.Index, b.Paragraph);
      if (Pick(3) == 0) {
        cursor.ApplyCommands({{Pick(2) ? 21 : 22, Pick(2) ? 720 : -1, 0, 0}});
      } else {
        cursor.SelectedTextAttr().ToggleStyle(StyleBit(afsBold));
      }
      cursor.HideSelection();
      return "formatting";
    }
    if (op < 77) {
      // A new table after the cursor's top-level paragraph, recorded as inserted.
      TParagraph* top = cursor.ActiveParagraph();
      while (top->ParentPar() != nullptr) top = top->ParentPar();
      // Nested tables count too. The setup makes three, so one more is possible until one is
      // deleted; at the limit the step does nothing.
      if (Tables() >= 4) return "table";
      TParagraph* table = AddTable(m_doc, top, 1 + Pick(2), 1 + Pick(3));
      // AddTable changes the tree without the cursor, so the insertion has to be reported to the
      // recorder here. Unreported, the table would survive undoing everything and the final dump
      // would differ.
      if (IWPUndoRecorder* recorder = UndoRecorderFor(m_doc.Body())) recorder->ParagraphInserted(*table);
      return "insert table";
    }
    if (op < 79) {
      // An object, single or as an opening and closing pair around a piece of text.
      TParagraph* p = cursor.ActiveParagraph();
      const int at = cursor.ActivePos();
      if (Pick(3) == 0) {
        // Or a recorded change of an object's properties.
        for (const auto& object : p->ObjectList()) {
          if (object == nullptr) continue;
          // The recorder gets the object before its name and parameters change, so that it can
          // keep the old values. Without any object in the paragraph the code falls through to
          // inserting one.
          if (IWPUndoRecorder* recorder = UndoRecorderFor(p->Block())) recorder->RecordTextObjectUndo(*object);
          object->SetName("name" + std::to_string(Pick(1000)));
          object->SetParams(Pick(2) ? "p" : "");
          return "object properties";
        }
      }
      if (Pick(2)) {
        p->CreateObjectAt(at, wpobjTextObject, false, false);
      } else {
        // The closing object goes in first, up to two characters further on but not past the text:
        // with at = 3, 4 characters and a draw of 2, min(5, 4) gives 4.
        p->CreateObjectAt(std::min(at + Pick(3), p->CharCount()), wpobjHyperlink, true, true);
        p->CreateObjectAt(at, wpobjHyperlink, true, false);
      }
      return "insert object";
    }

    if (op < 80) {
      if (cursor.ActiveParagraph()->Cell() != nullptr) {
        Pick(2) ? cursor.SelectCell(false) : cursor.SelectRow(false);
        cursor.DeleteSelection(false, true);
      }
      return "delete cells";
    }
    if (op < 82) {
      if (Pick(3) == 0) {
        // Drag anchors stay in place across later edits until they are cleared.
        const TWPPosition a = RandomPosition();
        const TWPPosition b = RandomPosition();
        if (Pick(2)) {
          cursor.SetDragAnchors(a.Paragraph, a.Index, b.Paragraph, b.Index);
        } else if (cursor.HasDragAnchors()) {
          cursor.ExtendSelectionDragging(a.Paragraph, a.Index);
          cursor.HideSelection();
          if (Pick(2)) cursor.ClearDragAnchors();
        }
        return "drag anchors";
      }
      if (cursor.SavedPositionCount() < 5) {
        cursor.PushPosition();
      } else {
        cursor.PopPosition(-1, true);
      }
      return "saved position";
    }
    if (op < 94) {
      // Called without asking CanUndo, so an empty stack is part of the test, as it is for Redo
      // below.
      m_stack.Undo();
      return "undo";
    }
    m_stack.Redo();
    return "redo";
  }

  int CountObjects() {
    int n = 0;
    for (TParagraph* p : TextParagraphs()) {
      for (const auto& object : p->ObjectList()) n += object != nullptr;
    }
    return n;
  }

  int Tables() {
    int n = 0;
    for (TParagraph* p = m_doc.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) n += p->IsTable();
    return n;
  }

  int CountChars() {
    int n = 0;
    for (TParagraph* p : TextParagraphs()) n += p->CharCount();
    return n;
  }

 private:
  TWPRTFDataCollection m_doc;
  TWPUndoStack m_stack;
  std::mt19937 m_random;
  std::string m_original;
};

// Each of the ten rounds edits a new document for 10000 steps, undoes everything, compares with
// the starting dump, redoes as many steps and compares with the edited dump. The checks after
// single steps name the operation that broke something, which the dumps alone could not.
TEST(RandomEditing, InvariantsHoldAndUndoingEverythingRestoresTheDocument) {
  constexpr int kSteps = 100000;
  constexpr int kRounds = 10;
  int objectsSeen = 0;
  for (int round = 0; round < kRounds; ++round) {
    TRandomEditor editor(static_cast<uint32_t>(round * 7919 + 17));
    const std::string before = editor.Original();
    for (int step = 0; step < kSteps / kRounds; ++step) {
      const std::string what = editor.Step();
      const std::string problems = CheckInvariants(editor.Doc());
      ASSERT_TRUE(problems.empty()) << "round " << round << " step " << step << " (" << what << "):\n" << problems;
      if (step % 100 == 0) objectsSeen += editor.CountObjects();
    }
    const std::string edited = DumpModel(editor.Doc());
    int undone = 0;
    while (editor.Stack().CanUndo()) {
      editor.Stack().Undo();
      ++undone;
      const std::string problems = CheckInvariants(editor.Doc());
      ASSERT_TRUE(problems.empty()) << "round " << round << " undo " << undone << ":\n" << problems;
    }
    ASSERT_EQ(DumpModel(editor.Doc()), before) << "round " << round;
    // Redoing as many steps gives the edited document back (steps undone during the run stay undone).
    for (int i = 0; i < undone; ++i) {
      ASSERT_TRUE(editor.Stack().CanRedo());
      editor.Stack().Redo();
      ASSERT_TRUE(CheckInvariants(editor.Doc()).empty());
    }
    ASSERT_EQ(DumpModel(editor.Doc()), edited) << "round " << round;
  }
  // The edits really ran on a document with objects.
  EXPECT_GT(objectsSeen, kSteps / 100) << "fewer than one object on average";
}

}  // namespace
}  // namespace zant
