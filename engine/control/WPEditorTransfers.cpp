// The editor core's transfers: loading files and strings (replacing or inserting at the cursor), saving
// atomically, plain-text export, the text lines, and clearing.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "WPEditRecorder.h"
#include "WPEditorCore.h"
#include "WPFragment.h"
#include "WPIo.h"
#include "WPStreams.h"

namespace zant {

namespace {

std::string LowerExtension(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string extension = fileName.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

bool FileExists(const std::string& fileName) {
  struct stat info {};
  return ::stat(fileName.c_str(), &info) == 0;
}

// Whether the document holds nothing a load should insert into.
bool DocumentEmpty(TWPRTFDataCollection& document) {
  for (int b = 0; b < document.BlockCount(); ++b) {
    TWPRTFDataBlock* block = document.BlockAt(b);
    const TWPPagePropertyKind kind = block->Kind();
    if (kind != wpIsBody && kind != wpIsHeader && kind != wpIsFooter) continue;
    for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      if (!p->IsEmpty() || p->NextPar() != nullptr) return false;
    }
  }
  return true;
}

// Writes only the selection; false without one.
bool SelectionRange(const TWPRTFDataCursor& cursor, TWPSaveParams& params) {
  if (!cursor.SelectionExists(true)) return false;
  const TWPPosition start = cursor.SelStart();
  const TWPPosition end = cursor.SelEnd();
  params.FirstPar = start.Paragraph;
  params.FromPos = start.Index;
  params.LastPar = end.Paragraph;
  params.ToPos = end.Index;
  return true;
}

// Counts the core's own notifications as not modifying.
struct TQuiet {
  int& Counter;
  explicit TQuiet(int& counter) : Counter(counter) { ++Counter; }
  ~TQuiet() { --Counter; }
};

}  // namespace

std::string TWPEditorCore::SaveFormatFor(const std::string& fileName, const std::string& format) {
  std::string chosen = format.empty() ? std::string("AUTO") : format;
  std::string upper = chosen;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.rfind("AUTO", 0) != 0) return chosen;
  const std::string options = chosen.substr(4);
  const std::string extension = LowerExtension(fileName);
  // The program's own type is written as RTF until the native writer exists; settings files as plain text.
  if (extension == "zant") {
    return (FindWriterClass("WPT", std::string()) != nullptr ? "WPT" : "RTF") + options;
  }
  if (extension == "ini") return "ANSI" + options;
  if (extension.empty()) return std::string();
  return extension + options;
}

bool TWPEditorCore::LoadFromFile(const std::string& fileName, bool clearFirst, const std::string& format) {
  TWPFileStream stream;
  errno = 0;
  if (!stream.OpenRead(fileName)) {
    const int code = errno;
    throw EWPFileError("Cannot open file \"" + fileName + "\"" +
                       (code != 0 ? std::string(": ") + std::strerror(code) : std::string()));
  }
  return LoadStream(stream, fileName, clearFirst, format);
}

bool TWPEditorCore::LoadFromString(std::string_view data, bool clearFirst, const std::string& format) {
  TWPMemoryStream stream(data);
  m_joinFragmentEnd = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{m_joinFragmentEnd};
  return LoadStream(stream, std::string(), clearFirst, format);
}

bool TWPEditorCore::LoadStream(TWPStream& stream, const std::string& fileName, bool clearFirst,
                               const std::string& format) {
  TQuiet quiet(m_quiet);
  if (clearFirst) ClearAll();
  const bool replace = DocumentEmpty(m_document);
  TWPLoadParams params;
  params.FormatString = format.empty() ? DefaultLoadFormat : format;
  params.FileName = fileName;
  params.Extension = LowerExtension(fileName);
  params.Insert = !replace;
  TWPLoadSaveHooks hooks;
  const bool dontNestTable = params.FormatString.find("-dontnesttable,") != std::string::npos;
  hooks.InsertFragment = [this, dontNestTable](TWPRTFDataBlock& loaded) { InsertLoadedAtCursor(loaded, dontNestTable); };
  params.Hooks = &hooks;
  bool loaded = false;
  {
    TWPCoreUpdateGuard guard(*this);
    // Loading a document is not an undo step: the reader's edits are not recorded, and the history ends here.
    // Text inserted into a document (a paste, a file put in) is one step that can be undone.
    const bool wholeDocument = replace || clearFirst;
    std::unique_ptr<TWPUndoSuspender> suspend;
    if (wholeDocument) suspend = std::make_unique<TWPUndoSuspender>(&m_document);
    // The reader's notifications per paragraph are not laid out one by one: the whole text is, afterwards.
    WithoutNotifications([&] { loaded = LoadFromStream(m_document, stream, params); }, true);
    if (wholeDocument) m_undoLink->ClearUndo();
    m_document.CheckHasBody();
    if (replace || clearFirst) {
      m_document.SetActiveText(m_document.Body());
      Cursor().GotoPosition(m_document.Body()->FirstPar(), 0, false, false);
    }
    m_mustReformat = true;
    m_document.Notify(wpnReformat);
  }
  if (loaded && replace && !fileName.empty()) SetLastFileName(fileName);
  if (!replace) {
    SetModified(true);
    if (OnChange) OnChange();
  }
  return loaded;
}

// The loaded paragraphs merge into the text at the cursor: the first joins the paragraph there, the last
// takes the rest of it, tables go into or around the cursor's table (one undo step).
void TWPEditorCore::InsertLoadedAtCursor(TWPRTFDataBlock& loaded, bool dontNestTable) {
  if (loaded.FirstPar() == nullptr) return;
  EnsureCursor();
  TWPPlaceFragmentOptions options;
  options.DontNestTable = dontNestTable;
  if (!PlaceFragmentAtCursor(Cursor(), loaded, options)) return;
  // A file's last paragraph ends with its own paragraph break: the text after the cursor stays a paragraph
  // of its own. A piece of text (the clipboard's) runs on into it.
  TParagraph* at = Cursor().ActiveParagraph();
  if (!m_joinFragmentEnd && at != nullptr && Cursor().ActivePos() > 0 && Cursor().ActivePos() < at->CharCount())
    Cursor().Enter();
}

bool TWPEditorCore::SaveToFile(const std::string& fileName, bool selectionOnly, const std::string& format) {
  if (BeforeOverwriteFile && FileExists(fileName) && !BeforeOverwriteFile(fileName)) return false;
  const std::string chosen = SaveFormatFor(fileName, format);
  if (chosen.empty() || FindWriterClass(chosen, DefaultSaveFormat) == nullptr) return false;
  ReformatNow();
  TWPSaveParams params;
  params.FormatString = chosen;
  params.FileName = fileName;
  if (selectionOnly) SelectionRange(Cursor(), params);
  TWPSafeFileStream stream(fileName);
  if (!stream.Open()) return false;
  if (!SaveToStream(m_document, stream, params)) return false;
  if (!stream.Commit()) return false;
  if (!selectionOnly) SetLastFileName(fileName);
  return true;
}

std::string TWPEditorCore::SaveToString(const std::string& format, bool selectionOnly) {
  TWPSaveParams params;
  params.FormatString = format.empty() ? std::string("RTF") : format;
  if (selectionOnly) {
    if (!SelectionRange(Cursor(), params)) return std::string();
  }
  TWPMemoryStream stream;
  if (!SaveToStream(m_document, stream, params)) return std::string();
  return stream.Text();
}

std::string TWPEditorCore::PlainText() { return SaveToString("ANSI-codepage" + std::to_string(m_codePage)); }

std::vector<std::u16string> TWPEditorCore::TextLines() {
  std::vector<std::u16string> lines;
  if (!m_document.HasActiveText()) m_document.CheckHasBody();
  for (TParagraph* p = ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (p->IsTable() || p->IsRow()) continue;
    lines.emplace_back(p->Text());
  }
  return lines;
}

std::u16string TWPEditorCore::TextLinesText() {
  std::u16string text;
  const std::vector<std::u16string> lines = TextLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

bool TWPEditorCore::SaveTextLinesToFile(const std::string& fileName) {
  const std::string bytes = Cursor().TextCodec() != nullptr ? Cursor().TextCodec()->Encode(m_codePage, TextLinesText())
                                                            : EncodeCodePage1252(TextLinesText());
  TWPSafeFileStream stream(fileName);
  if (!stream.Open()) return false;
  if (stream.Write(bytes.data(), bytes.size()) != bytes.size()) return false;
  return stream.Commit();
}

void TWPEditorCore::Clear() {
  TQuiet quiet(m_quiet);
  {
    TWPCoreUpdateGuard guard(*this);
    TWPRTFDataBlock* body = m_document.CheckHasBody();
    m_document.ClearBlock(body, false);
    if (TParagraph* first = body->FirstPar()) first->ClearCharAttrs(true);
    m_document.SetActiveText(body);
    Cursor().GotoPosition(body->FirstPar(), 0, false, false);
    m_mustReformat = true;
    m_document.Notify(wpnReformat);
  }
}

void TWPEditorCore::ClearAll() {
  TQuiet quiet(m_quiet);
  {
    TWPCoreUpdateGuard guard(*this);
    m_undoLink->ClearUndo();
    m_document.ClearDocument(true, true, false);
    TWPRTFDataBlock* body = m_document.CheckHasBody();
    m_document.SetActiveText(body);
    Cursor().GotoPosition(body->FirstPar(), 0, false, false);
    m_mustReformat = true;
    m_document.Notify(wpnReformat);
  }
  SetModified(false);
}

}  // namespace zant
