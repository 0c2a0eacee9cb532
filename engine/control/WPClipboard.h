// The editor's clipboard: the selection goes out as RTF ("Rich Text Format" as text/rtf and application/rtf)
// and as plain Unicode text; pasting takes RTF first, then plain text.
#pragma once

class QClipboard;

namespace zant {

class TWPEditorCore;

bool CopySelection(TWPEditorCore& core, QClipboard& clipboard);
bool CutSelection(TWPEditorCore& core, QClipboard& clipboard);
bool PasteClipboard(TWPEditorCore& core, const QClipboard& clipboard);
bool ClipboardHasText(const QClipboard& clipboard);

}  // namespace zant
