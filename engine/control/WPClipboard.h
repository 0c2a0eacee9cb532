// Copy, cut and paste of an editor core through the platform clipboard: the selection written in every
// format at once (native, RTF, HTML, plain text), pasted back from the richest usable one.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class QClipboard;
class QImage;
class QMimeData;

namespace zant {

class TWPEditorCore;
class TWPOImage;

// The clipboard options of an editor, one bit each in this order.
enum TWPClipboardOption : uint8_t {
  wpcoNoInternalDragAndDrop,
  wpcoNoDragAndDropFromOutside,
  wpcoAlwaysDeleteInDragSource,
  wpcoDontMoveCursorDuringDrag,
  wpcoNoAutoSelSpaceExtension,
  wpDontHideCaret,
  wpcoDontPasteWPT,
  wpcoDontPasteRTF,
  wpcoDontPasteANSI,
  wpcoDontPasteUNICODE,
  wpcoPasteHTMLWhenAvailable,
  wpcoDontPasteGraphics,
  wpcoDontCopyRTF,
  wpcoDontCopyANSI,
  wpcoDontCopyUNICODE,
  wpcoDontCopyWPT,
  wpcoPreserveBorders,
  wpcoPreserveShading,
  wpcoPreserveIndents,
  wpcoDontAutoAppendSpace,
  wpcoPasteAsNestedTable,
  wpcoDontPasteFonts,
  wpcoDontPasteFontSizes,
  wpcoDoNotUseInsertMode,
  wpcoDontCopyProtectedText,
  wpcoDontCopyProtectedAttribute,
  wpcoAlwaysCopyImagesEmbedded,
};
constexpr uint32_t ClipboardBit(TWPClipboardOption option) { return 1u << option; }

// The MIME types the formats travel as.
extern const char* const kMimeRtf;
extern const char* const kMimeRtfAlt;
extern const char* const kMimeHtml;
extern const char* const kMimeWpt;
extern const char* const kMimeText;

// The selection (or the whole text) in every format a writer exists for; null when there is nothing to copy.
std::unique_ptr<QMimeData> CopyData(TWPEditorCore& core, bool wholeText, uint32_t options);
bool CopyToClipboard(TWPEditorCore& core, QClipboard& clipboard, bool wholeText, uint32_t options);
bool CutToClipboard(TWPEditorCore& core, QClipboard& clipboard, uint32_t options);
// Pastes the richest usable format at the cursor, replacing the selection, as one undo step.
bool PasteData(TWPEditorCore& core, const QMimeData& data, uint32_t options);
bool PasteFromClipboard(TWPEditorCore& core, const QClipboard& clipboard, uint32_t options);
// The editor's own commands: the selection copied or cut with the editor's options, pasted from the
// richest format; whether the clipboard holds anything the editor can paste.
bool CopySelection(TWPEditorCore& core, QClipboard& clipboard, uint32_t options = 0);
bool CutSelection(TWPEditorCore& core, QClipboard& clipboard, uint32_t options = 0);
bool PasteClipboard(TWPEditorCore& core, const QClipboard& clipboard, uint32_t options = 0);
bool ClipboardHasText(const QClipboard& clipboard);
// A picture as an image object at the cursor, scaled down to the page's text area when larger.
bool PasteImage(TWPEditorCore& core, const QImage& image, int screenDpi = 96);
// An image object of the given size in twips at the cursor, scaled down the same way, as one undo step.
bool InsertImageScaled(TWPEditorCore& core, const std::shared_ptr<TWPOImage>& object, double width, double height);

}  // namespace zant
