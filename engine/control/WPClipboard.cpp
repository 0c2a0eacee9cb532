// Clipboard transfers of the editor: writers and readers of the format framework over QMimeData.
#include "WPClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <stdexcept>
#include <vector>

#include "WPEditRecorder.h"
#include "WPEditorCore.h"
#include "WPIo.h"
#include "WPOBJ_Image.h"
#include "WPTextObj.h"

namespace zant {

// Both RTF names carry the same bytes when copying; when pasting, text/rtf is taken first.
const char* const kMimeRtf = "text/rtf";
const char* const kMimeRtfAlt = "application/rtf";
const char* const kMimeHtml = "text/html";
const char* const kMimeWpt = "application/x-zant-wpt";
const char* const kMimeText = "text/plain";

namespace {

// An option is a bit number and not a mask: wpcoDontPasteWPT is 6 and is tested as 64.
bool Has(uint32_t options, TWPClipboardOption option) { return (options & ClipboardBit(option)) != 0; }

// Whether a writer of exactly this format exists (the framework falls back on text for unknown names).
bool WriterExists(std::string_view format) {
  const TWPWriterClass* writer = FindWriterClass(format, "");
  return writer != nullptr && writer->AcceptsFormat(format);
}

bool ReaderExists(std::string_view format) {
  // The reader lookup takes a stream besides the name. There is no data to offer at this point, so
  // it gets an empty one, and AcceptsFormat confirms that the reader found is for this format.
  TWPMemoryStream empty;
  const TWPReaderClass* reader = FindReaderClass(empty, format, "");
  return reader != nullptr && reader->AcceptsFormat(format);
}

// The words are appended directly to the format name, and each ends in a comma so that they can
// follow one another, as in "RTF-noimages,-alwaysembed,".
std::string WriterOptions(uint32_t options) {
  std::string words;
  // The paste option for graphics works on copying too: with it set, the writers are told to leave
  // images out.
  if (Has(options, wpcoDontPasteGraphics)) words += "-noimages,";
  if (Has(options, wpcoDontCopyProtectedAttribute)) words += "-noafsProtected,";
  if (Has(options, wpcoAlwaysCopyImagesEmbedded)) words += "-alwaysembed,";
  return words;
}

std::string ReaderOptions(uint32_t options) {
  std::string words;
  if (Has(options, wpcoDontPasteGraphics)) words += "-noimages,";
  // This test is reversed: the word is added when the option is missing. Options 0 therefore give
  // "-dontnesttable,-clipboardoperation,".
  if (!Has(options, wpcoPasteAsNestedTable)) words += "-dontnesttable,";
  if (Has(options, wpcoDontPasteFonts)) words += "-ignorefonts,";
  if (Has(options, wpcoDontPasteFontSizes)) words += "-ignorefontsize,";
  words += "-clipboardoperation,";
  return words;
}

// Characters that end a word for the space rule (tested on the low 8 bits; above 167 always a word).
bool IsWordCharacterForSpace(char16_t c) {
  if (c > 167) return true;
  // A comma (44) and a semicolon (59) are not in the list, so they count as word characters here.
  switch (c & 0xFF) {
    case 1: case 2: case 3: case 9: case 10: case 13: case 32: case 33: case 40: case 41: case 46: case 47:
    case 58: case 60: case 62: case 63: case 92: case 160:
      return false;
    default:
      return true;
  }
}

// The list is shorter than the one above: after a full stop, an exclamation mark, a question mark
// or a slash a space is still wanted, so "end." pasted before "next" becomes "end. next".
bool NeedsNoSpaceAfter(char16_t c) {
  if (c > 167) return false;
  switch (c & 0xFF) {
    case 1: case 2: case 3: case 9: case 10: case 13: case 32: case 40: case 41: case 58: case 60: case 62: case 160:
      return true;
    default:
      return false;
  }
}

char16_t CharAtCursor(TWPEditorCore& core) {
  TParagraph* p = core.Cursor().ActiveParagraph();
  const int i = core.Cursor().ActivePos();
  // The end of a paragraph, or no paragraph, reads as a carriage return, which is no word
  // character, so no space is added there.
  if (p == nullptr || i >= p->CharCount()) return 13;
  return p->CharItem(i);
}

char16_t CharBeforeCursor(TWPEditorCore& core) {
  TParagraph* p = core.Cursor().ActiveParagraph();
  const int i = core.Cursor().ActivePos();
  // At the start of a paragraph the answer is again 13, which NeedsNoSpaceAfter accepts, so no
  // space follows.
  if (p == nullptr || i <= 0) return 13;
  return p->CharItem(i - 1);
}

bool CursorAtStart(TWPEditorCore& core) {
  TParagraph* p = core.Cursor().ActiveParagraph();
  return p == nullptr || (core.Cursor().ActivePos() == 0 && p->PrevInDocument() == nullptr);
}

// Cuts the data at its first zero byte; without one the data comes back whole.
QByteArray UpToZero(const QByteArray& bytes) {
  qsizetype zero = bytes.indexOf('\0');
  return zero < 0 ? bytes : bytes.left(zero);
}

}  // namespace

std::unique_ptr<QMimeData> CopyData(TWPEditorCore& core, bool wholeText, uint32_t options) {
  // With wholeText set, the selection does not matter and the whole document is written even when
  // a part is selected.
  const bool selection = core.Cursor().SelectionExists(true);
  if (!selection && !wholeText) return nullptr;
  const bool selectionOnly = !wholeText;
  const std::string words = WriterOptions(options);
  auto data = std::make_unique<QMimeData>();
  // Writes one format once and stores it under each of the given types. A format without a writer,
  // or one whose writer returns nothing, is left out without failing the copy.
  auto put = [&](const char* format, std::initializer_list<const char*> types) {
    if (!WriterExists(format)) return;
    std::string bytes = core.SaveToString(std::string(format) + words, selectionOnly);
    if (bytes.empty()) return;
    for (const char* type : types) data->setData(type, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  };
  if (!Has(options, wpcoDontCopyWPT)) put("WPTNATIVE", {kMimeWpt});
  if (!Has(options, wpcoDontCopyRTF)) put("RTF", {kMimeRtf, kMimeRtfAlt});
  put("HTML", {kMimeHtml});
  // Plain text travels as UTF-8, so every letter survives the trip to other programs.
  if (!Has(options, wpcoDontCopyUNICODE) || !Has(options, wpcoDontCopyANSI)) {
    // Plain text is left out only when both the ANSI and the Unicode option forbid it.
    std::u16string text = selectionOnly ? core.SelectedText() : core.TextLinesText();
    QString plain = QString::fromStdU16String(text);
    // The pairs must go first: replacing single carriage returns before them would turn one line
    // break into two.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace('\r', '\n');
    if (!plain.isEmpty()) data->setText(plain);
  }
  if (data->formats().isEmpty()) return nullptr;
  return data;
}

bool CopyToClipboard(TWPEditorCore& core, QClipboard& clipboard, bool wholeText, uint32_t options) {
  std::unique_ptr<QMimeData> data = CopyData(core, wholeText, options);
  if (!data) return false;
  // The clipboard takes ownership of the data, hence release and not get.
  clipboard.setMimeData(data.release());
  return true;
}

bool CutToClipboard(TWPEditorCore& core, QClipboard& clipboard, uint32_t options) {
  if (!core.EditingAllowed() || !core.Cursor().SelectionExists(true)) return false;
  // The selection is removed only after the copy succeeded, so a failed copy leaves the text in
  // place.
  if (!CopyToClipboard(core, clipboard, false, options)) return false;
  core.SetSelectedText(u"");
  return true;
}

bool PasteImage(TWPEditorCore& core, const QImage& image, int screenDpi) {
  if (image.isNull() || !core.EditingAllowed()) return false;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  auto object = std::make_shared<TWPOImage>();
  // The span only points into png, which therefore has to stay alive and unchanged until the
  // picture is loaded.
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<size_t>(png.size()));
  if (!object->LoadPictureData(TWPGraphicKind::Png, bytes)) return false;
  // Sizes are in twips, 1440 to the inch: 96 pixels at 96 dpi become 1440. The max keeps a zero or
  // negative dpi from dividing by zero.
  const double width = image.width() * 1440.0 / std::max(1, screenDpi);
  const double height = image.height() * 1440.0 / std::max(1, screenDpi);
  return InsertImageScaled(core, object, width, height);
}

bool InsertImageScaled(TWPEditorCore& core, const std::shared_ptr<TWPOImage>& object, double width, double height) {
  if (!core.EditingAllowed()) return false;
  const TTextHeader& header = core.Document().Header();
  const double areaWidth = header.PageWidth() - header.LeftMargin() - header.RightMargin();
  const double areaHeight = header.PageHeight() - header.TopMargin() - header.BottomMargin();
  if (areaWidth > 0 && areaHeight > 0 && (width > areaWidth || height > areaHeight)) {
    // The smaller ratio fits both directions and keeps the proportions. An image of 18000 by 12000
    // in an area of 9000 by 12000 has ratios 0.5 and 1, so it becomes 9000 by 6000.
    const double scale = std::min(areaWidth / width, areaHeight / height);
    width *= scale;
    height *= scale;
  }
  object->SetWidthTW(static_cast<int>(width + 0.5));
  object->SetHeightTW(static_cast<int>(height + 0.5));
  TWPCoreUpdateGuard guard(core);
  // The group joins the removal of the selection and the insertion into one undo step.
  TWPUndoGroup group(&core.Document());
  if (core.Cursor().SelectionExists(true)) core.Cursor().DeleteSelection();
  // The position is read after the deletion, since removing the selection can change where the
  // cursor stands.
  TParagraph* paragraph = core.Cursor().ActiveParagraph();
  const int index = core.Cursor().ActivePos();
  if (paragraph == nullptr) return false;
  // The undo record has to be made before the paragraph changes, or it would hold the new state.
  RecordUndoFor(paragraph, wpuParChanged);
  TWPTextObj* placed = core.Document().ObjectEnv().InsertEmbedded(object, paragraph, index);
  if (placed == nullptr) return false;
  // The object takes one character position, so index + 1 puts the cursor right behind it.
  core.Cursor().GotoPosition(paragraph, index + 1, false, false);
  core.EditDone(paragraph);
  return true;
}

namespace {

struct TPasteSource {
  std::string Format;
  QByteArray Bytes;
};

// The usable text sources of the data, richest first: native, HTML (when preferred or without RTF), RTF, text.
std::vector<TPasteSource> PasteSources(const QMimeData& data, uint32_t options) {
  std::vector<TPasteSource> sources;
  const bool hasRtf = data.hasFormat(kMimeRtf) || data.hasFormat(kMimeRtfAlt);
  if (!Has(options, wpcoDontPasteWPT) && data.hasFormat(kMimeWpt) && ReaderExists("WPTNATIVE"))
    sources.push_back({"WPTNATIVE", UpToZero(data.data(kMimeWpt))});
  // With both HTML and RTF present, HTML is offered only if the option prefers it. The text is
  // encoded again as UTF-8, and the meta tag put in front tells the reader so.
  if (data.hasHtml() && ReaderExists("HTML") && (Has(options, wpcoPasteHTMLWhenAvailable) || !hasRtf))
    sources.push_back({"HTML", "<meta charset=\"utf-8\">" + data.html().toUtf8()});
  if (!Has(options, wpcoDontPasteRTF) && hasRtf)
    sources.push_back({"RTF", data.hasFormat(kMimeRtf) ? data.data(kMimeRtf) : data.data(kMimeRtfAlt)});
  if (!Has(options, wpcoDontPasteUNICODE) && data.hasText()) {
    QString text = data.text();
    qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0) text.truncate(zero);
    // The engine gets single carriage returns as line breaks. Pairs go first here too, or "\r\n"
    // would end as two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace('\n', '\r');
    // The bytes are UTF-16 code units, two bytes each, so "ab" gives 4 bytes. The array copies
    // them and does not depend on text afterwards.
    sources.push_back({"UNICODE", QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)});
  }
  return sources;
}

bool PastePicture(TWPEditorCore& core, const QMimeData& data, uint32_t options) {
  if (Has(options, wpcoDontPasteGraphics)) return false;
  // Image data goes before files; among the files the first local one that loads as an image is
  // used and the rest are ignored.
  if (data.hasImage()) return PasteImage(core, qvariant_cast<QImage>(data.imageData()));
  // A picture file dropped or copied by a file manager.
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    QImage image(url.toLocalFile());
    if (!image.isNull()) return PasteImage(core, image);
  }
  return false;
}

}  // namespace

bool PasteData(TWPEditorCore& core, const QMimeData& data, uint32_t options) {
  if (!core.EditingAllowed()) return false;
  const std::vector<TPasteSource> sources = PasteSources(data, options);
  // A picture is tried only when the data offers no text source at all.
  if (sources.empty()) return PastePicture(core, data, options);
  const bool spaceRule = !Has(options, wpcoDontAutoAppendSpace);
  bool pasted = false;
  {
    // The guard and the undo group live in this block, so both have ended before EditDone is
    // called below.
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    if (core.Cursor().SelectionExists(true)) core.Cursor().DeleteSelection();
    // This must be read after the selection is gone and before anything is pasted, while the
    // cursor still stands directly in front of the text that will follow.
    const bool followedByWord = IsWordCharacterForSpace(CharAtCursor(core));
    // A source its reader cannot read (or refuses with an error) gives way to the next one; paste reports none.
    for (const TPasteSource& source : sources) {
      // Plain text goes without option words; the other formats carry them after the name.
      const std::string formatString = source.Format == "UNICODE" ? source.Format : source.Format + ReaderOptions(options);
      try {
        pasted = core.LoadFromString(
            std::string_view(source.Bytes.constData(), static_cast<size_t>(source.Bytes.size())), false, formatString);
      } catch (const std::exception&) {
        pasted = false;
      }
      if (pasted) break;
    }
    // Pasting "red" in front of "car" gives "red car". Nothing is added if the pasted text already
    // ends in a space or if no word follows.
    if (pasted && spaceRule && followedByWord && !CursorAtStart(core) && !NeedsNoSpaceAfter(CharBeforeCursor(core)))
      core.InsertText(u" ");
  }
  if (pasted) core.EditDone(core.Cursor().ActiveParagraph());
  return pasted;
}

bool PasteFromClipboard(TWPEditorCore& core, const QClipboard& clipboard, uint32_t options) {
  // The data still belongs to the clipboard, so it is only read here and not kept.
  const QMimeData* data = clipboard.mimeData();
  return data != nullptr && PasteData(core, *data, options);
}

bool CopySelection(TWPEditorCore& core, QClipboard& clipboard, uint32_t options) {
  return CopyToClipboard(core, clipboard, false, options);
}

bool CutSelection(TWPEditorCore& core, QClipboard& clipboard, uint32_t options) {
  return CutToClipboard(core, clipboard, options);
}

bool PasteClipboard(TWPEditorCore& core, const QClipboard& clipboard, uint32_t options) {
  return PasteFromClipboard(core, clipboard, options);
}

bool ClipboardHasText(const QClipboard& clipboard) {
  // Images count as well, so true does not mean that there is text. The paste options are not
  // consulted.
  const QMimeData* data = clipboard.mimeData();
  if (data == nullptr) return false;
  return data->hasText() || data->hasHtml() || data->hasImage() || data->hasFormat(kMimeRtf) ||
         data->hasFormat(kMimeRtfAlt) || data->hasFormat(kMimeWpt);
}

}  // namespace zant
