#include "WPClipboard.h"

#include <QClipboard>
#include <QMimeData>

#include <memory>

#include "WPEditorCore.h"
#include "WPQtPlatform.h"

namespace zant {

namespace {

constexpr const char* kRtfTypes[] = {"text/rtf", "application/rtf"};

}  // namespace

bool CopySelection(TWPEditorCore& core, QClipboard& clipboard) {
  if (!core.Cursor().SelectionExists(true)) return false;
  auto data = std::make_unique<QMimeData>();
  const std::string rtf = core.SaveToString("RTF", true);
  for (const char* type : kRtfTypes) data->setData(type, QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
  data->setText(ToQString(core.SelectedText()));
  clipboard.setMimeData(data.release());
  return true;
}

bool CutSelection(TWPEditorCore& core, QClipboard& clipboard) {
  if (!core.EditingAllowed() || !CopySelection(core, clipboard)) return false;
  if (core.Cursor().DeleteSelection()) core.EditDone();
  return true;
}

bool PasteClipboard(TWPEditorCore& core, const QClipboard& clipboard) {
  if (!core.EditingAllowed()) return false;
  const QMimeData* data = clipboard.mimeData();
  if (data == nullptr) return false;
  for (const char* type : kRtfTypes) {
    if (!data->hasFormat(type)) continue;
    const QByteArray rtf = data->data(type);
    if (core.Cursor().SelectionExists(true)) core.Cursor().DeleteSelection();
    return core.LoadFromString(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())), false, "RTF");
  }
  // Text from outside is plain text.
  if (data->hasText()) return core.InsertText(FromQString(data->text()));
  return false;
}

bool ClipboardHasText(const QClipboard& clipboard) {
  const QMimeData* data = clipboard.mimeData();
  if (data == nullptr) return false;
  return data->hasText() || data->hasFormat(kRtfTypes[0]) || data->hasFormat(kRtfTypes[1]);
}

}  // namespace zant
