// The editor core's transfers: loading files and strings (replacing or inserting at the cursor), saving
// atomically, plain-text export, the text lines, and clearing.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "WPEditRecorder.h"
#include "WPEditorCore.h"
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
  hooks.InsertFragment = [this](TWPRTFDataBlock& loaded) { InsertLoadedAtCursor(loaded); };
  params.Hooks = &hooks;
  bool loaded = false;
  {
    TWPCoreUpdateGuard guard(*this);
    // Loading is not an undo step: the reader's edits are not recorded, and the history ends here.
    TWPUndoSuspender suspend(&m_document);
    // The reader's notifications per paragraph are not laid out one by one: the whole text is, afterwards.
    WithoutNotifications([&] { loaded = LoadFromStream(m_document, stream, params); }, true);
    m_undoLink->ClearUndo();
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

void TWPEditorCore::InsertLoadedAtCursor(TWPRTFDataBlock& loaded) {
  TParagraph* first = loaded.FirstPar();
  if (first == nullptr) return;
  TWPRTFDataCursor& cursor = Cursor();
  TParagraph* at = cursor.ActiveParagraph();
  TWPRTFDataBlock* body = m_document.CheckHasBody();
  if (at == nullptr || at->Block() != body) at = body->LastPar();
  // Inside a table the fragment goes after the table; in text the paragraph is split at the cursor.
  TParagraph* top = at;
  while (top->ParentPar() != nullptr) top = top->ParentPar();
  first->DetachRest();
  TParagraph* last = first->LastSibling();
  if (top == at && !at->IsTable()) {
    const int pos = cursor.ActivePos();
    TParagraph* rest = at->SplitParagraph(pos);
    at->InsertAfter(first);
    const auto plain = [](const TParagraph* p) { return p != nullptr && !p->IsTable() && !p->HasChildren(); };
    // A piece of text continues the paragraph it is put into; a clipboard piece also runs on into the rest.
    if (plain(first) && pos > 0) {
      const bool single = first == last;
      if (at->JoinWithNext() && single) last = at;
    } else if (pos == 0 && at->IsEmpty()) {
      cursor.GotoPosition(first, 0, false, false);
      TParagraph::Destroy(at);
    }
    if (m_joinFragmentEnd && plain(last) && rest != nullptr && plain(rest)) {
      const int end = last->CharCount();
      if (last->JoinWithNext()) {
        cursor.GotoPosition(last, end, false, false);
        return;
      }
    }
  } else {
    top->InsertAfter(first);
  }
  TParagraph* target = last->NextPar() != nullptr ? last->NextPar() : last;
  cursor.GotoPosition(target, target == last ? last->CharCount() : 0, false, false);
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
