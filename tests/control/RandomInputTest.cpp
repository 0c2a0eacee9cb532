// Random keys, clicks and drags on the editor window (fixed seed) over a document with tables, a list and
// pictures: after every batch the document's invariants hold, undoing the batch gives back the document
// it started with, and redoing it gives back its end.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>

#include "EditSupport.h"
#include "WPDispatcher.h"
#include "WPRichText.h"
#include "WPTableEdit.h"

namespace zant {
namespace {

// Feeds a live editor widget 40 batches of 500 random events and uses the undo history to check
// each batch. TRandomSession owns the widget and the seeded generator, and turns random numbers
// into Qt key, mouse and wheel events. BuildDocument prepares the text and empties the undo stack,
// so the history holds just what the events add. The test compares text dumps taken before and
// after a batch with those reached by undoing and redoing it. The stack is cleared again after
// each batch, which makes the next start dump the new bottom of the history.
constexpr int kEvents = 20000;
constexpr int kBatch = 500;

// Text is the UTF-8 text the key event carries, empty for keys that type nothing.
struct TKey {
  int Key;
  Qt::KeyboardModifiers Modifiers;
  const char* Text;
};

// Entries are drawn independently and with equal chance, so a dead key can be followed by any
// other key. Undo and redo are among them: a batch may take back part of its own work and end with
// steps still waiting to be redone.
const TKey kKeys[] = {
    {Qt::Key_A, Qt::NoModifier, "a"},          {Qt::Key_unknown, Qt::NoModifier, "ž"},
    {Qt::Key_Space, Qt::NoModifier, " "},      {Qt::Key_Period, Qt::NoModifier, "."},
    {Qt::Key_W, Qt::NoModifier, "w"},          {Qt::Key_Return, Qt::NoModifier, ""},
    {Qt::Key_Return, Qt::ShiftModifier, ""},   {Qt::Key_Backspace, Qt::NoModifier, ""},
    {Qt::Key_Delete, Qt::NoModifier, ""},      {Qt::Key_Backspace, Qt::ControlModifier, ""},
    {Qt::Key_Delete, Qt::ControlModifier, ""}, {Qt::Key_Left, Qt::NoModifier, ""},
    {Qt::Key_Right, Qt::ShiftModifier, ""},    {Qt::Key_Up, Qt::NoModifier, ""},
    {Qt::Key_Down, Qt::ShiftModifier, ""},     {Qt::Key_Home, Qt::NoModifier, ""},
    {Qt::Key_End, Qt::ShiftModifier, ""},      {Qt::Key_Left, Qt::ControlModifier, ""},
    {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, ""},
    {Qt::Key_PageDown, Qt::NoModifier, ""},    {Qt::Key_PageUp, Qt::ShiftModifier, ""},
    {Qt::Key_Home, Qt::ControlModifier, ""},   {Qt::Key_End, Qt::ControlModifier, ""},
    {Qt::Key_Tab, Qt::NoModifier, ""},         {Qt::Key_Tab, Qt::ShiftModifier, ""},
    {Qt::Key_Insert, Qt::NoModifier, ""},      {Qt::Key_Escape, Qt::NoModifier, ""},
    {Qt::Key_Z, Qt::ControlModifier, ""},      {Qt::Key_Y, Qt::ControlModifier, ""},
    {Qt::Key_Dead_Caron, Qt::NoModifier, ""},  {Qt::Key_C, Qt::NoModifier, "c"},
    {Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, " "},
};

class TRandomSession {
 public:
  // Creating a widget requires that a QApplication already exists. The fixed size gives the
  // viewport the area from which Point draws its positions.
  explicit TRandomSession(uint32_t seed) : m_random(seed) {
    m_editor.resize(700, 500);
    m_editor.show();
    m_editor.setFocus();
  }
  TWPRichText& Editor() { return m_editor; }

  void Step() {
    // Of 100 draws about 70 are keys, 15 clicks, 10 drags, 3 double clicks and 2 wheel turns. Keys
    // are sent to the widget itself, mouse and wheel events to its viewport, whose coordinates the
    // points use.
    const int kind = Pick(100);
    if (kind < 70) {
      const TKey& key = kKeys[Pick(static_cast<int>(std::size(kKeys)))];
      QKeyEvent press(QEvent::KeyPress, key.Key, key.Modifiers, QString::fromUtf8(key.Text));
      QCoreApplication::sendEvent(&m_editor, &press);
    } else if (kind < 85) {
      const QPoint at = Point();
      Mouse(QEvent::MouseButtonPress, at, Pick(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
      Mouse(QEvent::MouseButtonRelease, at, Qt::NoModifier);
    } else if (kind < 95) {
      const QPoint from = Point();
      // The end lies up to 100 pixels sideways and 60 up or down from the start and is not limited
      // to the viewport: from (5, 5) a drag can reach (-95, -55).
      const QPoint to = from + QPoint(Pick(201) - 100, Pick(121) - 60);
      Mouse(QEvent::MouseButtonPress, from, Qt::NoModifier);
      Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoModifier);
      Mouse(QEvent::MouseMove, to, Qt::NoModifier);
      Mouse(QEvent::MouseButtonRelease, to, Qt::NoModifier);
    } else if (kind < 98) {
      const QPoint at = Point();
      Mouse(QEvent::MouseButtonDblClick, at, Qt::NoModifier);
      Mouse(QEvent::MouseButtonRelease, at, Qt::NoModifier);
    } else {
      // An angle delta of 120 is one notch of an ordinary wheel, here up or down with equal
      // chance.
      QWheelEvent wheel(QPointF(100, 100), m_editor.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                        QPoint(0, Pick(2) == 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(m_editor.viewport(), &wheel);
    }
    // Posted events are handled after about one step in eight, so several inputs often arrive
    // before the editor gets to its pending work.
    if (Pick(8) == 0) QCoreApplication::processEvents();
  }

 private:
  // Returns 0 to n - 1; n must be at least 1, so the viewport may not be empty. All choices come
  // from one generator, so an added or removed draw changes every later event. How the
  // distribution maps the numbers is up to the standard library, so another one can give other
  // events for the same seed.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  QPoint Point() { return QPoint(Pick(m_editor.viewport()->width()), Pick(m_editor.viewport()->height())); }
  // Qt's button state leaves out the button being released, hence NoButton on release.
  void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, at, m_editor.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(m_editor.viewport(), &event);
  }

  std::mt19937 m_random;
  TWPRichText m_editor;
};

// The corpus document with tables and a picture, with a list, a table with combined cells and a picture
// in the body added.
void BuildDocument(TWPRichText& editor, const std::filesystem::path& corpusFile) {
  TWPEditorCore& core = editor.Core();
  ASSERT_TRUE(core.LoadFromFile(corpusFile.string()));
  TWPRTFDataCursor& cursor = core.Cursor();
  TParagraph* last = core.ActiveText().LastPar()->LastDescendant();
  cursor.GotoPosition(last, last->CharCount());
  // The leading \r ends the old last paragraph, so `last` stays in front of the three items and
  // last->NextPar() is the first of them.
  core.InsertText(u"\rfirst item\rsecond item\rthird item");
  // Selects from the start of the first item to character 5 of the third, so that the command
  // touches all three paragraphs.
  cursor.SetSelection(last->NextPar(), 0, 5, last->NextPar()->NextPar()->NextPar());
  ASSERT_TRUE(core.Dispatcher().Execute(wpcgParagraph, 1));
  cursor.HideSelection();
  // Fetched again, because the old pointer now stands before the list.
  last = core.ActiveText().LastPar()->LastDescendant();
  cursor.GotoPosition(last, last->CharCount());
  core.InsertText(u"\rtext before the table with a picture ");
  core.InsertTextObject(wpobjImage);
  core.InsertText(u" in it\r");
  ASSERT_TRUE(InsertTable(cursor, 3, 3, true));
  ASSERT_TRUE(ExecTableCommand(cursor, wptcSelectRow));
  // Combining works on the selected cells, so the row has to be selected first.
  ASSERT_TRUE(ExecTableCommand(cursor, wptcCombineCells));
  cursor.HideSelection();
  // Layout itself changes table states, so it runs before the first dump is taken.
  core.ReformatAll();
  // Without this, undoing the first batch would go on to take the list and table away as well.
  core.UndoStack().Clear();
}

// The document's dump without the mark the table layout keeps among a table's states (fixed widths).
std::string Dump(const TWPRTFDataCollection& document) {
  constexpr unsigned long kTableLayoutMark = 1ul << 20;
  std::string dump = testing::DumpModel(document);
  static const std::regex state("table st=([0-9a-f]+)");
  std::string result;
  auto begin = std::sregex_iterator(dump.begin(), dump.end(), state);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    // Clears bit 20 and leaves the other states as they are: "table st=100003" becomes "table
    // st=3". Text between matches is copied unchanged, and a dump without tables comes back whole.
    const unsigned long bits = std::stoul((*it)[1].str(), nullptr, 16) & ~kTableLayoutMark;
    char hex[32];
    std::snprintf(hex, sizeof(hex), "%lx", bits);
    result += dump.substr(last, static_cast<size_t>(it->position()) - last) + "table st=" + hex;
    last = static_cast<size_t>(it->position() + it->length());
  }
  return result + dump.substr(last);
}

TEST(EditorRandomInput, KeysClicksAndDragsKeepTheDocumentWholeAndUndoable) {
  const std::filesystem::path corpus = std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf" / "fdo45183.rtf";
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "corpus file missing: " << corpus;
  TRandomSession session(20260);
  TWPRichText& editor = session.Editor();
  BuildDocument(editor, corpus);
  TWPEditorCore& core = editor.Core();
  for (int done = 0; done < kEvents; done += kBatch) {
    SCOPED_TRACE("events from " + std::to_string(done));
    const std::string start = Dump(editor.Document());
    for (int i = 0; i < kBatch; ++i) session.Step();
    // Pending events and layout are finished first, so that the checks and the end dump see a
    // settled document.
    QCoreApplication::processEvents();
    core.ReformatNow();
    ASSERT_EQ(testing::CheckInvariants(editor.Document()), "");
    const std::string end = Dump(editor.Document());
    int steps = 0;
    // The limit keeps an undo stack that never runs empty from hanging the test.
    while (core.CanUndo() && steps < 100000) {
      core.Undo();
      ++steps;
    }
    ASSERT_EQ(testing::CheckInvariants(editor.Document()), "");
    ASSERT_EQ(Dump(editor.Document()), start) << "undoing the batch";
    // Redoes exactly as many steps as were undone, not all that can be. If a batch made 120 steps
    // and itself took back the last 3, 117 are undone here, and redoing 117 gives its end state
    // while 3 remain.
    for (int k = 0; k < steps && core.CanRedo(); ++k) core.Redo();
    core.ReformatNow();
    ASSERT_EQ(Dump(editor.Document()), end) << "redoing the batch";
    // A batch that removed most of the text is taken back, so that the next one works on a full document.
    if (end.size() < start.size() / 2) {
      while (core.CanUndo()) core.Undo();
      core.ReformatNow();
    }
    // Also drops the steps that can still be redone, so a redo key in the next batch cannot bring
    // back changes from this one.
    core.UndoStack().Clear();
  }
}

}  // namespace
}  // namespace zant
