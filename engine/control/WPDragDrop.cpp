// Drag and drop: where a drop lands, which source it takes its text from, and the one undo step it makes.
#include "WPDragDrop.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <map>

#include "WPEditRecorder.h"
#include "WPEditorCore.h"

namespace zant {

// The value under this type is the process id and the editor's serial, joined by a colon. DragData
// writes it and SourceOf reads it back.
const char* const kMimeDragSource = "application/x-zant-drag-source";

namespace {

// Files dropped larger than this are not read.
constexpr qint64 kMaxDroppedFileBytes = 256LL * 1024 * 1024;
// Distances from the view's edges (pixels) at which a drag scrolls it.
constexpr int kScrollEdgeNear = 2;
constexpr int kScrollEdgeFar = 4;

// Live editors by serial; the pointers are not owned. Being a local static, the map exists before
// the first constructor registers itself.
std::map<uint64_t, TWPDragDrop*>& Editors() {
  static std::map<uint64_t, TWPDragDrop*> editors;
  return editors;
}

// Serials start at 1 and are not handed out again within the process, so the tag of a destroyed
// editor finds nothing instead of a newer editor.
uint64_t NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

// Serial 3 in process 4711 gives "4711:3".
QByteArray SourceTag(uint64_t serial) {
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(serial);
}

bool Has(uint32_t options, TWPClipboardOption option) { return (options & ClipboardBit(option)) != 0; }

// White space of the drop's space extension: tab, line break, blank, and every place outside the paragraph.
bool WhiteAt(const TParagraph* paragraph, int index) {
  // Counting the places outside as white lets a word at the start or end of a paragraph pass as a
  // whole word.
  if (paragraph == nullptr || index < 0 || index >= paragraph->CharCount()) return true;
  const char16_t c = paragraph->CharItem(index);
  return c == u'\t' || c == 10 || c == 11 || c == u' ';
}

// Strict order: equal positions give false. Across paragraphs it walks forward from a until it
// meets b, so the cost grows with the distance, and false also results when b cannot be reached
// that way.
bool Before(const TWPPosition& a, const TWPPosition& b) {
  if (a.Paragraph == b.Paragraph) return a.Index < b.Index;
  for (TParagraph* p = a.Paragraph; p != nullptr; p = p->NextInDocument())
    if (p == b.Paragraph) return true;
  return false;
}

// The reader of a document file a drop inserts as text; empty for other files, which are taken as pictures.
std::string DocumentFormatOf(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QStringLiteral("rtf")) return "RTF";
  if (suffix == QStringLiteral("htm") || suffix == QStringLiteral("html")) return "HTML";
  if (suffix == QStringLiteral("zant") || suffix == QStringLiteral("wpt")) return "WPT";
  if (suffix == QStringLiteral("txt")) return "AUTO";
  return {};
}

}  // namespace

TWPDragDrop::TWPDragDrop(TWPEditorCore& core) : m_core(core), m_serial(NextSerial()) { Editors()[m_serial] = this; }

// Leaves the registry so that SourceOf cannot return a pointer to a destroyed object.
TWPDragDrop::~TWPDragDrop() { Editors().erase(m_serial); }

TWPDragDrop* TWPDragDrop::SourceOf(const QMimeData& data) {
  const QByteArray tag = data.data(kMimeDragSource);
  const qsizetype colon = tag.indexOf(':');
  // A missing tag yields no colon and ends here. A tag from another process does too, since its
  // serial means nothing in this registry; such a drop is handled as foreign data.
  if (colon <= 0 || tag.left(colon) != QByteArray::number(QCoreApplication::applicationPid())) return nullptr;
  bool ok = false;
  const uint64_t serial = tag.mid(colon + 1).toULongLong(&ok);
  if (!ok) return nullptr;
  auto it = Editors().find(serial);
  return it == Editors().end() ? nullptr : it->second;
}

bool TWPDragDrop::PositionAt(int x, int y, TWPPosition& at) {
  // The hit test depends on the layout, so a pending one is carried out first; otherwise the point
  // could be matched against outdated lines.
  if (m_core.ReformatPending()) m_core.ReformatNow();
  TWPPointPosition hit;
  if (!m_core.PositionAtDesktop(x, y, hit) || hit.Paragraph == nullptr) return false;
  at = {hit.Paragraph, hit.CharIndex};
  return true;
}

bool TWPDragDrop::PressStartsDrag(int x, int y) {
  if (Has(Options, wpcoNoInternalDragAndDrop) || !m_core.Cursor().SelectionExists(true)) return false;
  TWPPosition at;
  if (!PositionAt(x, y, at)) return false;
  const TWPPosition start = m_core.Cursor().SelStart();
  const TWPPosition end = m_core.Cursor().SelEnd();
  // The start belongs to the selection, the end does not. With characters 3 to 8 selected, a press
  // at 3 can start a drag and one at 8 cannot.
  if (Before(at, start) || !Before(at, end)) return false;
  // A selection partly inside a table stays where it is; whole tables may be dragged.
  if (start.Paragraph->Cell() != nullptr || end.Paragraph->Cell() != nullptr) return false;
  return !OnQueryDrag || OnQueryDrag(x, y);
}

std::unique_ptr<QMimeData> TWPDragDrop::DragData() {
  std::unique_ptr<QMimeData> data = CopyData(m_core, false, Options);
  // The tag is what lets a drop in this process find the source editor and take its selection
  // directly.
  if (data) data->setData(kMimeDragSource, SourceTag(m_serial));
  return data;
}

bool TWPDragDrop::Accepts(const QMimeData& data, const TWPPosition& at) {
  if (!m_core.EditingAllowed() || at.Paragraph == nullptr) return false;
  TWPDragDrop* source = SourceOf(data);
  // Another editor in the same process falls under both options: it has a known source, yet it is
  // not this editor. Either option alone is enough to refuse it.
  if (source != nullptr && Has(Options, wpcoNoInternalDragAndDrop)) return false;
  if (source != this && Has(Options, wpcoNoDragAndDropFromOutside)) return false;
  // Only into the text being edited (body, or the header being edited).
  if (at.Paragraph->Block() != &m_core.ActiveText()) return false;
  return m_core.Cursor().ProtectionAt(at.Paragraph, at.Index) == 0;
}

void TWPDragDrop::AutoScroll(int x, int y) {
  // The point arrives in desktop coordinates; taking off the scroll offset gives the distance from
  // the view's edge. With a view 600 high, 597 scrolls down and 596 does not, while at the top 1
  // scrolls and 2 does not.
  const int vx = x - m_core.ScrollX();
  const int vy = y - m_core.ScrollY();
  if (vy < kScrollEdgeNear) m_core.SetScrollY(m_core.ScrollY() - kScrollLineStepY);
  else if (vy > m_core.ViewportHeight() - kScrollEdgeFar) m_core.SetScrollY(m_core.ScrollY() + kScrollLineStepY);
  if (vx < kScrollEdgeNear) m_core.SetScrollX(m_core.ScrollX() - kScrollLineStepX);
  else if (vx > m_core.ViewportWidth() - kScrollEdgeFar) m_core.SetScrollX(m_core.ScrollX() + kScrollLineStepX);
}

bool TWPDragDrop::DragOver(const QMimeData& data, int x, int y) {
  TWPPosition at;
  const bool accepted = PositionAt(x, y, at) && Accepts(data, at);
  // Runs while the old place is still set, so the old caret's area is repainted even if the new
  // place is refused.
  InvalidateDropCaret();
  m_hasDropPlace = accepted;
  if (accepted) {
    m_dropPlace = at;
    // The second call needs the new place stored, because DropCaret computes the rectangle from
    // it.
    InvalidateDropCaret();
    AutoScroll(x, y);
  }
  return accepted;
}

void TWPDragDrop::DragLeave() {
  // The area is marked before the flag is cleared; from then on DropCaret answers false.
  InvalidateDropCaret();
  m_hasDropPlace = false;
}

bool TWPDragDrop::DropCaret(TWPRect& rect) {
  if (!m_hasDropPlace || m_dropPlace.Paragraph == nullptr) return false;
  // The caret's geometry at the drop place; the cursor and the selection being dragged stay where they are.
  const bool shown = m_core.CaretRectAt(m_dropPlace.Paragraph, m_dropPlace.Index, rect);
  // Keeps the caret at least two units wide. InvalidateDropCaret takes a rectangle without width
  // as no caret at all.
  if (shown) rect.Right = std::max(rect.Right, rect.Left + 2);
  return shown;
}

void TWPDragDrop::InvalidateDropCaret() {
  IWPEditorView* view = m_core.View();
  if (view == nullptr) return;
  // m_shownCaret remembers the area last marked, so it can be repainted after the drop place has
  // moved on.
  if (m_shownCaret.Right > m_shownCaret.Left) view->InvalidateDesktop(m_shownCaret);
  m_shownCaret = TWPRect{};
  if (DropCaret(m_shownCaret)) view->InvalidateDesktop(m_shownCaret);
}

bool TWPDragDrop::Drop(const QMimeData& data, int x, int y, bool copy) {
  DragLeave();
  TWPPosition at;
  // The place is worked out again from the drop point instead of taking the one stored by the last
  // DragOver.
  if (!PositionAt(x, y, at)) return false;
  if (BeforeDropText && !BeforeDropText(x, y)) return false;
  return DropAt(data, at, copy);
}

bool TWPDragDrop::DropAt(const QMimeData& data, TWPPosition at, bool copy) {
  m_hasDropPlace = false;
  // Tested again because this can be reached without a preceding DragOver.
  if (!Accepts(data, at)) return false;
  TWPDragDrop* source = SourceOf(data);
  if (source != nullptr) return DropFromEditor(*source, at, copy);
  return DropForeign(data, at);
}

// A word dragged alone takes the blank beside it along, so that single blanks stay between the words.
void TWPDragDrop::ExtendToWordSpace(const TWPPosition& at) {
  if (Has(Options, wpcoNoAutoSelSpaceExtension)) return;
  TWPRTFDataCursor& cursor = m_core.Cursor();
  const TWPPosition start = cursor.SelStart();
  const TWPPosition end = cursor.SelEnd();
  // Only a selection within one paragraph is extended.
  if (start.Paragraph != end.Paragraph || end.Index <= start.Index) return;
  TParagraph* p = start.Paragraph;
  // The selection must start and end with non-white characters and have white space or the
  // paragraph's edge on both sides.
  if (!WhiteAt(p, start.Index - 1) || !WhiteAt(p, end.Index) || WhiteAt(p, start.Index) || WhiteAt(p, end.Index - 1))
    return;
  // In "one two three", "two" dropped at index 0 takes the blank behind it and gives "two one
  // three". Dropped at index 13 it takes the blank before it and gives "one three two". Inside a
  // word or between two blanks the selection stays as it is.
  const bool whiteAfter = WhiteAt(at.Paragraph, at.Index);
  const bool whiteBefore = WhiteAt(at.Paragraph, at.Index - 1);
  if (!whiteAfter && whiteBefore && end.Index < p->CharCount())
    cursor.SetSelection(p, start.Index, end.Index + 1, p);
  else if (whiteAfter && !whiteBefore && start.Index > 0)
    cursor.SetSelection(p, start.Index - 1, end.Index, p);
}

// Both ends count as inside, since moving text to its own edge would change nothing.
bool TWPDragDrop::InsideSelection(const TWPPosition& at) {
  const TWPPosition start = m_core.Cursor().SelStart();
  const TWPPosition end = m_core.Cursor().SelEnd();
  return !Before(at, start) && !Before(end, at);
}

bool TWPDragDrop::DropFromEditor(TWPDragDrop& source, const TWPPosition& at, bool copy) {
  TWPEditorCore& from = source.m_core;
  if (!from.Cursor().SelectionExists(true)) return false;
  const bool same = &source == this;
  if (same) {
    // Comes before the inside test and before the text is saved, so both work with the extended
    // selection.
    ExtendToWordSpace(at);
    if (InsideSelection(at)) return false;
  }
  // The text is taken out first, as a move within this editor deletes the selection before
  // inserting.
  const std::string text = from.SaveToString("WPTNATIVE", true);
  if (text.empty()) return false;
  // Between editors the text is copied unless the source always gives it up.
  const bool move = same ? !copy : (!copy && Has(Options, wpcoAlwaysDeleteInDragSource) && from.EditingAllowed());
  bool inserted = false;
  {
    TWPCoreUpdateGuard guard(m_core);
    m_core.UndoBreak();
    // Groups the deletion and the insertion, so that a move within the editor is undone in one
    // step.
    TWPUndoGroup group(&m_core.Document());
    TWPRTFDataCursor& cursor = m_core.Cursor();
    // The place is pushed before the deletion because a plain index would go stale: with
    // characters 2 to 5 removed, what stood at 9 stands at 6.
    const int place = cursor.PushPositionOf(at.Paragraph, at.Index);
    if (move && same) cursor.DeleteSelection();
    cursor.PopPosition(place);
    cursor.HideSelection();
    const int start = cursor.AbsolutePos();
    inserted = m_core.LoadFromString(text, false, "WPTNATIVE");
    const int end = cursor.AbsolutePos();
    // The difference of the absolute positions is the inserted length: from 40 to 46, six
    // positions are selected.
    if (inserted && same && end > start) cursor.SelectRange(start, end - start);
  }
  // The other editor gives up its text only after the insertion here succeeded, and the deletion
  // is recorded in its own document.
  if (inserted && move && !same) {
    TWPCoreUpdateGuard guard(from);
    from.UndoBreak();
    from.Cursor().DeleteSelection();
    from.EditDone(from.Cursor().ActiveParagraph());
  }
  if (inserted) m_core.EditDone(m_core.Cursor().ActiveParagraph());
  return inserted;
}

bool TWPDragDrop::DropForeign(const QMimeData& data, const TWPPosition& at) {
  TWPRTFDataCursor& cursor = m_core.Cursor();
  m_core.UndoBreak();
  cursor.HideSelection();
  // The insertions below work at the cursor, so it has to stand at the drop place first.
  cursor.GotoPosition(at.Paragraph, at.Index);
  for (const QUrl& url : data.urls()) {
    // Links that are not local files are passed over; if no local file is among them, the data is
    // pasted as from the clipboard.
    if (!url.isLocalFile()) continue;
    // The first file dropped is taken.
    const QString fileName = url.toLocalFile();
    // A host that returns true has dealt with the file itself, and nothing is inserted here.
    if (OnDropFile && OnDropFile(fileName)) return true;
    return DropFile(fileName);
  }
  return PasteData(m_core, data, Options);
}

bool TWPDragDrop::DropFile(const QString& fileName) {
  const QFileInfo info(fileName);
  // Checked before anything is read, as a document file is loaded into memory as a whole.
  if (!info.isFile() || !info.isReadable() || info.size() > kMaxDroppedFileBytes) return false;
  const std::string format = DocumentFormatOf(fileName);
  if (!format.empty()) {
    // Read as text put in, not opened: the document keeps its own name.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    bool inserted = false;
    {
      // The inner scope closes the undo group and then the update lock before EditDone reports the
      // change.
      TWPCoreUpdateGuard guard(m_core);
      TWPUndoGroup group(&m_core.Document());
      inserted = m_core.LoadFromString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), false,
                                       format);
    }
    if (inserted) m_core.EditDone(m_core.Cursor().ActiveParagraph());
    return inserted;
  }
  // Anything without a known document suffix is tried as a picture; a file Qt cannot decode gives
  // a null image, and the drop returns false.
  const QImage image(fileName);
  return !image.isNull() && PasteImage(m_core, image);
}

}  // namespace zant
