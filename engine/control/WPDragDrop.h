// Drag and drop of an editor core: the selection dragged out in the clipboard's formats, text moved or
// copied inside an editor and between the program's editors, and files and other programs' data dropped in.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "WPClipboard.h"
#include "WPCursor.h"
#include "Platform.h"

class QMimeData;

namespace zant {

class TWPEditorCore;

// The MIME type that names the editor a drag came from (this process and the editor's serial number).
extern const char* const kMimeDragSource;

class TWPDragDrop {
 public:
  explicit TWPDragDrop(TWPEditorCore& core);
  ~TWPDragDrop();
  TWPDragDrop(const TWPDragDrop&) = delete;
  TWPDragDrop& operator=(const TWPDragDrop&) = delete;

  TWPEditorCore& Core() { return m_core; }
  // The editor's clipboard options (TWPClipboardOption bits).
  uint32_t Options = ClipboardBit(wpcoAlwaysCopyImagesEmbedded);

  // Events: a drag may be refused at its start (x, y in desktop pixels), a drop cancelled, a dropped file
  // handled by the host instead.
  std::function<bool(int x, int y)> OnQueryDrag;
  std::function<bool(int x, int y)> BeforeDropText;
  std::function<bool(const QString& fileName)> OnDropFile;

  // Whether a press at a desktop point lies in the selection so that moving the mouse drags it.
  bool PressStartsDrag(int x, int y);
  // The selection in every clipboard format, marked with this editor as its source; null without one.
  std::unique_ptr<QMimeData> DragData();

  // The mouse is over the editor with this data (desktop pixels); whether a drop there is taken. The
  // drop place is kept for the drop caret; near the window's edges the view scrolls a step.
  bool DragOver(const QMimeData& data, int x, int y);
  void DragLeave();
  // The drop caret in desktop pixels, while a drag is over the editor.
  bool DropCaret(TWPRect& rect);

  // Drops at a desktop point, or at a text position; copy keeps the dragged text in its source.
  bool Drop(const QMimeData& data, int x, int y, bool copy);
  bool DropAt(const QMimeData& data, TWPPosition at, bool copy);

 private:
  // The program's editor a drag came from, null for other programs' data.
  static TWPDragDrop* SourceOf(const QMimeData& data);
  bool Accepts(const QMimeData& data, const TWPPosition& at);
  bool PositionAt(int x, int y, TWPPosition& at);
  void ExtendToWordSpace(const TWPPosition& at);
  bool InsideSelection(const TWPPosition& at);
  bool DropFromEditor(TWPDragDrop& source, const TWPPosition& at, bool copy);
  bool DropForeign(const QMimeData& data, const TWPPosition& at);
  bool DropFile(const QString& fileName);
  void AutoScroll(int x, int y);
  void InvalidateDropCaret();

  TWPEditorCore& m_core;
  uint64_t m_serial;
  TWPPosition m_dropPlace;
  bool m_hasDropPlace = false;
  TWPRect m_shownCaret;
};

}  // namespace zant
