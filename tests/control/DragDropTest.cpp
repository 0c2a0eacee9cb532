// Drag and drop, offscreen: moving and copying a selection inside one editor with one undo step, a drop on the
// selection itself, the blank taken along with a word, drops between two editors, files and other programs'
// data, and the same through the widget's synthesized drag events.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "WPDragDrop.h"
#include "WPEditorCore.h"
#include "WPFakePlatform.h"
#include "WPRichText.h"
#include "WPTextObj.h"

namespace zant {
namespace {

// Tests dragging on two levels: TEditor hands MIME data straight to DropAt with a paragraph and a
// position, while TWidgetDrag sends Qt events to a viewport, so that points must first be mapped
// to positions. On both levels DragData turns the selection into MIME data, the drop changes the
// target, and text, selection or undo are compared afterwards. Both fixtures run updates
// synchronously, so no event loop is needed before reading results. The member order matters in
// TEditor: Core is built from Platform and Drag from Core.
struct TEditor {
  TWPFakePlatform Platform;
  TWPEditorCore Core{Platform};
  TWPDragDrop Drag{Core};
  explicit TEditor(const std::string& rtf) {
    testing::TestApp();
    Core.Updates().SetSynchronous(true);
    EXPECT_TRUE(Core.LoadFromString(rtf, true, "RTF"));
  }
  std::u16string Text() { return Core.TextLinesText(); }
  // Counts from 0 in document order and gives null when n runs past the last paragraph.
  TParagraph* Par(int n) {
    TParagraph* p = Core.ActiveText().FirstPar();
    while (n-- > 0 && p != nullptr) p = p->NextInDocument();
    return p;
  }
  // Selects within one paragraph; the end is exclusive, so 4 to 7 in "one two three" marks "two".
  void Select(int paragraph, int from, int to) { Core.Cursor().SetSelection(Par(paragraph), from, to, Par(paragraph)); }
};

// The core returns UTF-16 text, so expectations with accented letters are converted from UTF-8
// before comparing.
std::u16string U(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

TEST(DragDrop, MovesAndCopiesInsideOneEditorAsOneUndoStep) {
  struct TCase {
    const char* Name;
    // DropAt counts in the text before the move: 13 is the end of "one two three", although
    // removing the word shortens what stands before it.
    int From, To, DropAt;
    bool Copy;
    const char* Expected;
    const char* Selected;
  };
  // "one two three": the word "two" (4..7) dragged to the start, to the end and copied.
  const TCase cases[] = {
      {"word to the front keeps single blanks", 4, 7, 0, false, "two one three", "two "},
      {"word to the end keeps single blanks", 4, 7, 13, false, "one three two", " two"},
      {"Ctrl copies", 4, 7, 0, true, "two one two three", "two "},
      {"part of a word moves without blanks", 5, 7, 1, false, "owone t three", "wo"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditor editor("{\\rtf1\\ansi one {\\b two} three\\par}");
    const std::u16string before = editor.Text();
    editor.Select(0, c.From, c.To);
    std::unique_ptr<QMimeData> data = editor.Drag.DragData();
    ASSERT_NE(data, nullptr);
    // A whole word takes one blank along: "two " goes before "one three", or " two" after it.
    // Characters 5 to 7, "wo", are only part of a word and move bare: "one t three" with "wo" put
    // in at 1 gives "owone t three".
    ASSERT_TRUE(editor.Drag.DropAt(*data, {editor.Par(0), c.DropAt}, c.Copy));
    EXPECT_EQ(editor.Text(), U(c.Expected));
    // The dropped text is selected and keeps its formatting.
    EXPECT_EQ(editor.Core.SelectedText(), U(c.Selected));
    EXPECT_NE(editor.Core.SaveToString("RTF").find("\\b"), std::string::npos);
    // One Undo has to bring back both the removal and the insertion.
    ASSERT_TRUE(editor.Core.Undo());
    EXPECT_EQ(editor.Text(), before);
  }
}

TEST(DragDrop, DropOnTheSelectionItselfDoesNothing) {
  TEditor editor("{\\rtf1\\ansi one two three\\par}");
  editor.Select(0, 4, 7);
  std::unique_ptr<QMimeData> data = editor.Drag.DragData();
  ASSERT_NE(data, nullptr);
  // Positions 4 and 7 are the edges of the selection and 5 lies inside; the edges count as the
  // selection too, since moving there would change nothing.
  for (int at : {4, 5, 7}) {
    SCOPED_TRACE(at);
    EXPECT_FALSE(editor.Drag.DropAt(*data, {editor.Par(0), at}, false));
    EXPECT_EQ(editor.Text(), u"one two three");
  }
  // A refused drop must not leave an empty undo step behind.
  EXPECT_FALSE(editor.Core.CanUndo());
}

TEST(DragDrop, ReadOnlyAndOptionsRefuse) {
  TEditor editor("{\\rtf1\\ansi one two three\\par}");
  editor.Select(0, 0, 3);
  std::unique_ptr<QMimeData> data = editor.Drag.DragData();
  editor.Drag.Options |= ClipboardBit(wpcoNoInternalDragAndDrop);
  EXPECT_FALSE(editor.Drag.DropAt(*data, {editor.Par(0), 8}, false));
  // The option is cleared again so that the next refusal is due to read-only mode alone.
  editor.Drag.Options = 0;
  editor.Core.SetReadonly(true);
  EXPECT_FALSE(editor.Drag.DropAt(*data, {editor.Par(0), 8}, false));
  EXPECT_EQ(editor.Text(), u"one two three");
}

TEST(DragDrop, BetweenTwoEditorsCopiesUnlessTheSourceAlwaysGivesItUp) {
  for (bool alwaysDelete : {false, true}) {
    SCOPED_TRACE(alwaysDelete);
    TEditor source(
        "{\\rtf1\\ansi P\\u345?\\u237?li\\u353? {\\b \\u382?lu\\u357?ou\\u269?k\\u253?} k\\u367?\\u328?\\par}");
    TEditor target("{\\rtf1\\ansi [] \\par}");
    // Positions count characters, not RTF escapes: "Příliš " takes 7 and the bold word the next 9,
    // hence 7 to 16.
    source.Select(0, 7, 16);
    std::unique_ptr<QMimeData> data = source.Drag.DragData();
    // The option is set on the target, although it decides whether the source loses its text.
    if (alwaysDelete) target.Drag.Options |= ClipboardBit(wpcoAlwaysDeleteInDragSource);
    ASSERT_TRUE(target.Drag.DropAt(*data, {target.Par(0), 1}, false));
    EXPECT_EQ(target.Text(), U("[žluťoučký] "));
    EXPECT_NE(target.Core.SaveToString("RTF").find("\\b"), std::string::npos);
    // Deleting in the source takes only the selected word, so both blanks around it stay; the
    // adjustment seen inside one editor does not happen here.
    EXPECT_EQ(source.Text(), alwaysDelete ? U("Příliš  kůň") : U("Příliš žluťoučký kůň"));
  }
}

TEST(DragDrop, AnEditorThatIsGoneIsNoSource) {
  // Declared outside the block so that the data outlives the editor it came from. The drop must
  // then not reach for that editor.
  std::unique_ptr<QMimeData> data;
  {
    TEditor source("{\\rtf1\\ansi gone\\par}");
    source.Select(0, 0, 4);
    data = source.Drag.DragData();
  }
  // Its text still travels in the clipboard formats, read as any other program's data.
  TEditor target("{\\rtf1\\ansi x\\par}");
  ASSERT_TRUE(target.Drag.DropAt(*data, {target.Par(0), 0}, false));
  // Read as foreign data, the text comes in with a blank after it, unlike a drop from a living
  // editor.
  EXPECT_EQ(target.Text(), u"gone x");
}

TEST(DragDrop, OtherProgramsDataAndFiles) {
  // The folder and the files in it are deleted when this object goes out of scope, so it has to
  // live through all the blocks below.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString rtfFile = folder.filePath(QStringLiteral("part.rtf"));
  {
    // The file object has its own block: its destructor closes the file and writes out the buffer
    // before a drop reads it.
    QFile file(rtfFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi {\\i kursiva}\\par}");
  }
  const QString pngFile = folder.filePath(QStringLiteral("picture.png"));
  QImage picture(40, 20, QImage::Format_RGB32);
  // A new QImage has uninitialized pixels, so it is filled before saving.
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(pngFile));
  const QString otherFile = folder.filePath(QStringLiteral("data.bin"));
  {
    QFile file(otherFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
  }

  {
    SCOPED_TRACE("HTML of a browser");
    TEditor editor("{\\rtf1\\ansi AB\\par}");
    QMimeData data;
    data.setHtml(QStringLiteral("<b>tu\u010Dn\u011B</b>"));
    ASSERT_TRUE(editor.Drag.DropAt(data, {editor.Par(0), 1}, false));
    // Eight characters are compared: "A", the five letters of the word, the blank that foreign
    // data brings, and "B". Whatever follows is left open.
    EXPECT_EQ(editor.Text().substr(0, 8), U("Atučně B"));
    EXPECT_TRUE(editor.Core.Undo());
    EXPECT_EQ(editor.Text(), u"AB");
  }
  {
    SCOPED_TRACE("a document file");
    TEditor editor("{\\rtf1\\ansi AB\\par}");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(rtfFile)});
    ASSERT_TRUE(editor.Drag.DropAt(data, {editor.Par(0), 1}, false));
    EXPECT_NE(editor.Text().find(u"kursiva"), std::u16string::npos);
    EXPECT_NE(editor.Core.SaveToString("RTF").find("\\i"), std::string::npos);
    EXPECT_EQ(editor.Core.LastFileName(), "");  // put in, not opened
  }
  {
    SCOPED_TRACE("a picture file");
    TEditor editor("{\\rtf1\\ansi AB\\par}");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pngFile)});
    ASSERT_TRUE(editor.Drag.DropAt(data, {editor.Par(0), 1}, false));
    // A picture takes one character position, so after a drop at 1 the object is found at 1.
    TWPTextObj* object = editor.Par(0)->ObjectAt(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ObjType(), wpobjImage);
  }
  {
    SCOPED_TRACE("a file that is neither");
    TEditor editor("{\\rtf1\\ansi AB\\par}");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(otherFile)});
    // The drop reports failure and leaves the text alone; the name of the file is not put in
    // instead.
    EXPECT_FALSE(editor.Drag.DropAt(data, {editor.Par(0), 1}, false));
    EXPECT_EQ(editor.Text(), u"AB");
  }
  {
    SCOPED_TRACE("a host that handles files itself");
    TEditor editor("{\\rtf1\\ansi AB\\par}");
    QString handled;
    // Returning true tells the editor that the host took the file: DropAt then succeeds without
    // touching the document.
    editor.Drag.OnDropFile = [&](const QString& name) {
      handled = name;
      return true;
    };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(rtfFile)});
    EXPECT_TRUE(editor.Drag.DropAt(data, {editor.Par(0), 1}, false));
    // The host gets the local path, not the URL that the MIME data carries.
    EXPECT_EQ(handled, rtfFile);
    EXPECT_EQ(editor.Text(), u"AB");
  }
}

// The widget: synthesized drag events over the viewport, as a window system delivers them.
struct TWidgetDrag : ::testing::Test {
  std::unique_ptr<TWPRichText> editor;
  void SetUp() override {
    testing::TestApp();
    editor = std::make_unique<TWPRichText>();
    editor->resize(800, 600);
    // Set before loading, so that the layout which PointOf relies on does not wait for the event
    // loop.
    editor->SetSynchronous(true);
    ASSERT_TRUE(editor->Core().LoadFromString("{\\rtf1\\ansi one two three\\par}", true, "RTF"));
    editor->ReformatNow();
  }
  // The viewport point of the caret before a character of the first paragraph.
  QPoint PointOf(int index) {
    TWPRect rect;
    EXPECT_TRUE(editor->Core().CaretRectAt(editor->Document().Body()->FirstPar(), index, rect));
    // The caret rectangle is in document coordinates, so the scroll offset is subtracted. One
    // pixel to the right and half the line height down keep the point clearly on the wanted
    // character.
    return QPoint(rect.Left - editor->Core().ScrollX() + 1, (rect.Top + rect.Bottom) / 2 - editor->Core().ScrollY());
  }
  // sendEvent delivers at once and leaves the event with the caller, so its accepted state and
  // drop action can be read afterwards.
  bool Send(QEvent& event) { return QApplication::sendEvent(editor->viewport(), &event); }
};

TEST_F(TWidgetDrag, MoveAndCtrlCopyThroughDragEvents) {
  editor->Cursor().SetSelection(editor->Document().Body()->FirstPar(), 4, 7, editor->Document().Body()->FirstPar());
  std::unique_ptr<QMimeData> data = editor->DragDrop().DragData();
  ASSERT_NE(data, nullptr);
  const QPoint target = PointOf(0);
  // The event stores only a pointer to the MIME data, so the unique_ptr must stay alive until the
  // drop is done. Move and copy are both offered; without a modifier the drop inside the editor
  // moves.
  QDragEnterEvent enter(target, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  Send(enter);
  EXPECT_TRUE(enter.isAccepted());
  TWPRect caret;
  EXPECT_TRUE(editor->DragDrop().DropCaret(caret));  // the drop caret is shown while dragging
  QDropEvent drop(target, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  Send(drop);
  EXPECT_TRUE(drop.isAccepted());
  // The drop has to take the drop caret away again.
  EXPECT_FALSE(editor->DragDrop().DropCaret(caret));
  EXPECT_EQ(editor->Core().TextLinesText(), u"two one three");

  // With Ctrl the selection (now the moved word) is copied to the end.
  editor->ReformatNow();
  // Fresh data is needed because the selection is now "two ", the moved word with the blank it
  // took along.
  std::unique_ptr<QMimeData> again = editor->DragDrop().DragData();
  const QPoint end = PointOf(13);
  QDragEnterEvent enterAgain(end, Qt::MoveAction | Qt::CopyAction, again.get(), Qt::LeftButton, Qt::ControlModifier);
  Send(enterAgain);
  // Ctrl is already answered on entering, so the pointer can show a copy before the drop.
  EXPECT_EQ(enterAgain.dropAction(), Qt::CopyAction);
  QDropEvent copy(end, Qt::MoveAction | Qt::CopyAction, again.get(), Qt::LeftButton, Qt::ControlModifier);
  // Merely entering must not change the selection that is about to be copied.
  EXPECT_EQ(editor->Core().SelectedText(), u"two ");
  Send(copy);
  EXPECT_TRUE(copy.isAccepted());
  // The selection "two " is appended as it is, with no blank added before it, which gives
  // "threetwo ".
  EXPECT_EQ(editor->Core().TextLinesText(), u"two one threetwo ");
  ASSERT_TRUE(editor->Undo());
  // The copy and the earlier move are separate steps, so two undos lead back to the loaded text.
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(editor->Core().TextLinesText(), u"one two three");
}

// Two editor windows: the text dragged from one is copied into the other; Ctrl is not needed for that.
TEST_F(TWidgetDrag, BetweenTwoEditorWindows) {
  TWPRichText other;
  other.resize(800, 600);
  other.SetSynchronous(true);
  ASSERT_TRUE(other.Core().LoadFromString("{\\rtf1\\ansi {\\i druh\\u253?}\\par}", true, "RTF"));
  other.ReformatNow();
  other.Cursor().SetSelection(other.Document().Body()->FirstPar(), 0, 5, other.Document().Body()->FirstPar());
  std::unique_ptr<QMimeData> data = other.DragDrop().DragData();
  ASSERT_NE(data, nullptr);
  // Position 3 is right behind "one", and the dragged word has no blanks of its own, so it lands
  // as "onedruhý".
  const QPoint target = PointOf(3);
  QDragEnterEvent enter(target, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  Send(enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(target, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  Send(drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // the source keeps its text
  EXPECT_EQ(editor->Core().TextLinesText(), QString::fromUtf8("onedruhý two three").toStdU16String());
  EXPECT_NE(editor->Core().SaveToString("RTF").find("\\i"), std::string::npos);
  EXPECT_EQ(other.Core().TextLinesText(), QString::fromUtf8("druhý").toStdU16String());
}

TEST_F(TWidgetDrag, ReadOnlyEditorRefusesTheDrag) {
  editor->SetReadonly(true);
  QMimeData data;
  // Plain text with a copy offered, so that the refusal comes from read-only mode and not from the
  // kind of data.
  data.setText(QStringLiteral("x"));
  QDragEnterEvent enter(PointOf(0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  Send(enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(TWidgetDrag, PressInTheSelectionStartsADragOnlyThere) {
  editor->Cursor().SetSelection(editor->Document().Body()->FirstPar(), 4, 7, editor->Document().Body()->FirstPar());
  const QPoint inside = PointOf(5);
  const QPoint outside = PointOf(10);
  // PressStartsDrag expects document coordinates, whereas PointOf gives viewport points, so the
  // scroll offset is added back.
  const int sx = editor->Core().ScrollX(), sy = editor->Core().ScrollY();
  EXPECT_TRUE(editor->DragDrop().PressStartsDrag(inside.x() + sx, inside.y() + sy));
  EXPECT_FALSE(editor->DragDrop().PressStartsDrag(outside.x() + sx, outside.y() + sy));
  // The host can veto a drag that the selection alone would allow; the same point was accepted
  // just above.
  editor->DragDrop().OnQueryDrag = [](int, int) { return false; };
  EXPECT_FALSE(editor->DragDrop().PressStartsDrag(inside.x() + sx, inside.y() + sy));
  editor->DragDrop().OnQueryDrag = nullptr;
  // A selection that lies partly inside a table is not dragged.
  ASSERT_TRUE(editor->Core().LoadFromString("{\\rtf1\\ansi one two three\\par\\trowd\\cellx3000 cell\\cell\\row}",
                                            true, "RTF"));
  editor->ReformatNow();
  TParagraph* first = editor->Document().Body()->FirstPar();
  // The path leads from the table through its row to the first cell; the assertion below makes
  // sure that a cell was reached.
  TParagraph* cell = first->NextPar()->ChildPar()->ChildPar();
  ASSERT_NE(cell->Cell(), nullptr);
  // Starts in the plain paragraph and ends at position 2 in the cell, so only one end lies in the
  // table.
  editor->Cursor().SetSelection(first, 4, 2, cell);
  EXPECT_FALSE(editor->DragDrop().PressStartsDrag(inside.x() + sx, inside.y() + sy));
  // The same point is accepted once the selection is back in one paragraph, so the refusal above
  // was due to the table. The reloaded first paragraph has the same text, which keeps the point
  // valid.
  editor->Cursor().SetSelection(first, 4, 7, first);
  EXPECT_TRUE(editor->DragDrop().PressStartsDrag(inside.x() + sx, inside.y() + sy));
  editor->DragDrop().OnQueryDrag = [](int, int) { return false; };
  EXPECT_FALSE(editor->DragDrop().PressStartsDrag(inside.x() + sx, inside.y() + sy));
  // A click in the selection without moving places the caret there.
  editor->DragDrop().OnQueryDrag = nullptr;
  QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // On a release the list of held buttons is empty, since the left one has just been lifted.
  QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  Send(press);
  // The press must keep the selection, because it may still turn into a drag; only the release
  // without a move gives it up.
  EXPECT_TRUE(editor->Cursor().SelectionExists(true));
  Send(release);
  EXPECT_FALSE(editor->Cursor().SelectionExists(true));
  // The point was made by PointOf(5), so the caret has to land before character 5.
  EXPECT_EQ(editor->Cursor().ActivePos(), 5);
}

}  // namespace
}  // namespace zant
