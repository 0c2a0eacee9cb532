/*
 * Joins the editor core to Qt: core callbacks become signals, and commands for find, replace and
 * the clipboard are routed to the dialogs and the system clipboard. Loading, saving and text
 * access pass to the core, with strings converted on the way. Dialog-driven edits share one path:
 * refuse when editing is not allowed, ask the current dialog service, apply the answer, then
 * report the edit through EditDone. Printing changes the layout for the duration of the call and
 * puts it back afterwards. A derived constructor adds the main window's document defaults.
 */
#include "WPRichText.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cctype>

#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPOBJ_Image.h"
#include "WPClipboard.h"
#include "WPPageList.h"
#include "WPQtEditorDialogs.h"
#include "WPParagraphCommands.h"
#include "WPPreview.h"
#include "WPSaveDialogRules.h"

namespace zant {

TWPCustomRichText::TWPCustomRichText(QWidget* parent) : TWPCustomRtfEdit(parent) {
  TWPEditorCore& core = *m_core;
  // The callbacks that carry a value read it when they fire, so a slot receives the state at that
  // moment.
  core.OnChange = [this] { emit Changed(); };
  core.OnChangeModified = [this] { emit ModifiedChanged(m_core->Modified()); };
  core.OnChangeLastFileName = [this] { emit LastFileNameChanged(LastFileName()); };
  core.OnChangeReadonly = [this] { emit ReadonlyChanged(m_core->Readonly()); };
  core.OnChangeCursorPos = [this] { emit CursorPositionChanged(); };
  core.OnChangeSelection = [this] { emit SelectionChanged(); };
  core.OnCharacterAttrChange = [this] { emit CharacterAttrChanged(); };
  core.OnUndoStateChanged = [this] { emit UndoStateChanged(); };
  core.OnChangeViewMode = [this] { emit ViewModeChanged(); };
  core.OnChangeZooming = [this](double zoom) { emit ZoomingChanged(zoom); };
  core.OnClear = [this] { emit Cleared(); };
  core.Dispatcher().OnStatesChanged = [this] { emit StatesChanged(); };
  TWPCommandHost& host = core.Dispatcher().Host;
  host.FindDialog = [this] { ShowFindDialog(); };
  host.ReplaceDialog = [this] { ShowReplaceDialog(); };
  // The clipboard is fetched anew on each command instead of being kept. Paste availability
  // depends on the clipboard holding text.
  host.Copy = [this] { CopySelection(*m_core, *QGuiApplication::clipboard()); };
  host.Cut = [this] { CutSelection(*m_core, *QGuiApplication::clipboard()); };
  host.Paste = [this] { PasteClipboard(*m_core, *QGuiApplication::clipboard()); };
  host.CanPaste = [] { return ClipboardHasText(*QGuiApplication::clipboard()); };
  // The built-in dialogs must exist before SetDialogs runs, because it falls back to them and
  // hands the result to the find and replace helper.
  m_ownDialogs = std::make_unique<TWPQtEditorDialogs>(*this);
  SetDialogs(m_ownDialogs.get());
  PaperDefinitions.AddBuiltIn();
}

// Null brings back the built-in dialogs. The editor does not take ownership, so a service passed
// in must outlive its use here. The find and replace helper receives its service on construction
// and is therefore rebuilt; anything the former helper remembered is gone.
void TWPCustomRichText::SetDialogs(IWPEditorDialogs* dialogs) {
  m_dialogs = dialogs != nullptr ? dialogs : m_ownDialogs.get();
  m_find = std::make_unique<TWPFindReplace>(*m_core, m_dialogs);
}

// Returns false when no page is selected or no OnPrintPages handler is set; otherwise the
// handler's own result is returned.
bool TWPCustomRichText::PrintPages(const QString& pageList, int pageSides) {
  // Tested before the restoring guard exists, so a refused nested call leaves the outer call's
  // flag and settings alone.
  if (m_printing) throw EWPEngineError("Illegal Recursion in PrintPages()!");
  m_printing = true;
  const bool wordWrap = m_core->WordWrap();
  TCharacterAttr& marker = Document().InsertPointAttr();
  const bool markerHidden = marker.Hidden();
  // Pages are printed as laid out for pages; the settings come back on every path.
  struct TRestore {
    TWPCustomRichText& Editor;
    bool WordWrap;
    bool MarkerHidden;
    ~TRestore() {
      Editor.Document().InsertPointAttr().SetHidden(MarkerHidden);
      if (WordWrap) Editor.Core().SetWordWrap(true);
      // Cleared last, so another print can start only once the marker and word wrap are back.
      Editor.m_printing = false;
    }
  } restore{*this, wordWrap, markerHidden};
  if (wordWrap) m_core->SetWordWrap(false);
  if (HideFieldMarkersWhenPrinting) marker.SetHidden(true);
  // Must come before PageCount is read, so that the pages are counted with word wrap off and the
  // markers in their printing state.
  m_core->ReformatNow();
  // A blank list selects pages by pageSides; with an explicit list pageSides plays no part.
  const std::vector<int> pages = pageList.trimmed().isEmpty() ? PagesBySides(m_core->PageCount(), pageSides)
                                                              : ParsePageList(pageList.toStdString());
  if (pages.empty()) return false;
  return OnPrintPages ? OnPrintPages(*this, pages) : false;
}

// The preview is unbound while the editor's members still exist, so it does not keep pointing at a
// destroyed editor.
TWPCustomRichText::~TWPCustomRichText() {
  if (m_preview != nullptr) m_preview->Unbind();
}

bool TWPCustomRichText::LoadFromFile(const QString& fileName, bool clearFirst, const QString& format) {
  const bool loaded = m_core->LoadFromFile(fileName.toStdString(), clearFirst, format.toStdString());
  viewport()->update();
  return loaded;
}

// The modified flag is not touched here; SaveWithDialog clears it itself after a successful save.
bool TWPCustomRichText::SaveToFile(const QString& fileName, bool selectionOnly, const QString& format) {
  return m_core->SaveToFile(fileName.toStdString(), selectionOnly, format.toStdString());
}

std::string TWPCustomRichText::SaveToString(const std::string& format, bool selectionOnly) {
  return m_core->SaveToString(format, selectionOnly);
}

QStringList TWPCustomRichText::TextLines() {
  QStringList lines;
  for (const std::u16string& line : m_core->TextLines()) lines << ToQString(line);
  return lines;
}

QString TWPCustomRichText::SelectedText() { return ToQString(m_core->SelectedText()); }

void TWPCustomRichText::SetSelectedText(const QString& text) { m_core->SetSelectedText(FromQString(text)); }

void TWPCustomRichText::InsertText(const QString& text) { m_core->InsertText(FromQString(text)); }

// Sizes are stored in hundredths of a point, so 1250 gives 12.5. The current attributes win, then
// the active paragraph's style, then the document default. In the first two a size of zero or less
// counts as not set.
double TWPCustomRichText::FontSize() {
  int size = 0;
  if (CurrentAttributes(*m_core).GetValue(WPAT_CharFontSize, size) && size > 0) return size / 100.0;
  if (TParagraph* p = Cursor().ActiveParagraph()) {
    if (const TWPTextStyle* style = ParagraphStyleOf(*p)) {
      const int styleSize = style->GetAttr(WPAT_CharFontSize, 0);
      if (styleSize > 0) return styleSize / 100.0;
    }
  }
  // Without a document default, 1100 gives 11 points.
  const int documentSize = Document().DefaultAttributes().Record().Has(WPAT_CharFontSize)
                               ? Document().DefaultAttributes().Record().Value(WPAT_CharFontSize)
                               : 1100;
  return documentSize / 100.0;
}

void TWPCustomRichText::SetFontSize(double points) {
  if (!m_core->EditingAllowed()) return;
  CurrentAttributes(*m_core).SetFontSize(points);
  m_core->EditDone(Cursor().ActiveParagraph());
}

// An empty folder starts the dialog where the last file lies. The second argument is ignored.
bool TWPCustomRichText::LoadWithDialog(const QString& folder, const QString&) {
  if (m_dialogs == nullptr || !m_core->EditingAllowed()) return false;
  std::string fileName;
  const std::string start = folder.isEmpty() ? QFileInfo(LastFileName()).path().toStdString() : folder.toStdString();
  if (!m_dialogs->ChooseOpenFile(start, kDefaultSaveFilter, fileName)) return false;
  return LoadFromFile(QString::fromStdString(fileName), true);
}

bool TWPCustomRichText::SaveWithDialog(const QString& folder) {
  if (m_dialogs == nullptr) return false;
  const QFileInfo last(LastFileName());
  const std::string start = !folder.isEmpty() ? folder.toStdString() : last.path().toStdString();
  const std::string proposed = last.fileName().toStdString();
  // Goes in as the preselected filter and may come back changed by the user; CompleteSaveName then
  // uses it to settle the name and format.
  int filterIndex = InitialSaveFilter(m_core->DefaultSaveFormat, proposed);
  std::string chosen;
  if (!m_dialogs->ChooseSaveFile(start, proposed, kDefaultSaveFilter, filterIndex, chosen)) return false;
  std::string format;
  const std::string name = CompleteSaveName(chosen, filterIndex, m_core->DefaultSaveFormat, format);
  if (!m_core->SaveToFile(name, false, format)) return false;
  // Reached only after a successful save, so a cancelled or failed one leaves the document marked
  // as modified.
  m_core->SetModified(false);
  return true;
}

bool TWPCustomRichText::ShowFontDialog() {
  if (m_dialogs == nullptr || !m_core->EditingAllowed()) return false;
  TWPAbstractCharParAttrInterface& attrs = CurrentAttributes(*m_core);
  TWPFontChoice choice;
  choice.SizePoints = FontSize();
  choice.Bold = CharStyleOn(*m_core, afsBold);
  choice.Italic = CharStyleOn(*m_core, afsItalic);
  choice.Underline = CharStyleOn(*m_core, afsUnderline);
  choice.StrikeOut = CharStyleOn(*m_core, afsStrikeOut);
  int fontIndex = 0;
  // The attribute holds an index into the document's fonts, not a name. If no value is found, the
  // dialog starts with an empty name.
  if (attrs.GetValue(WPAT_CharFont, fontIndex)) choice.Name = Document().Props()->FontName(fontIndex);
  if (!m_dialogs->ChooseFont(choice)) return false;
  attrs.BeginUpdate();
  if (!choice.Name.empty()) attrs.SetFontName(choice.Name);
  attrs.SetFontSize(choice.SizePoints);
  // Both states are written, so a style left unticked is removed from the text, not merely left
  // unset.
  const auto style = [&](TOneWrtStyle bit, bool on) { on ? attrs.StyleOn(bit) : attrs.StyleOff(bit); };
  style(afsBold, choice.Bold);
  style(afsItalic, choice.Italic);
  style(afsUnderline, choice.Underline);
  style(afsStrikeOut, choice.StrikeOut);
  attrs.SetColor(choice.Color);
  attrs.EndUpdate();
  m_core->EditDone(Cursor().ActiveParagraph());
  return true;
}

void TWPCustomRichText::ShowFindDialog() {
  if (m_dialogs != nullptr) m_dialogs->ShowFindDialog(false);
}

// Replacing needs editing to be allowed, whereas ShowFindDialog also works when it is not.
void TWPCustomRichText::ShowReplaceDialog() {
  if (m_dialogs != nullptr && m_core->EditingAllowed()) m_dialogs->ShowFindDialog(true);
}

bool TWPCustomRichText::ShowInsertPictureDialog() {
  if (m_dialogs == nullptr || !m_core->EditingAllowed()) return false;
  std::string fileName;
  if (!m_dialogs->ChoosePicture(LastPictureFolder.toStdString(), kPictureFilter, fileName)) return false;
  const QFileInfo info(QString::fromStdString(fileName));
  auto image = std::make_shared<TWPOImage>();
  // The picture is loaded before the selection is deleted, so an unreadable file leaves the text
  // as it was.
  if (!info.isFile() || !image->LoadFromFile(fileName)) {
    m_dialogs->ShowMessage(std::u16string(), FromQString(QString::fromUtf8("Obrázek nelze načíst: ") + info.fileName()));
    return false;
  }
  int width = 0;
  int height = 0;
  image->SetDocument(&Document());
  image->NaturalSize(width, height);
  image->SetWidthTW(width);
  image->SetHeightTW(height);
  if (Cursor().SelectionExists(true)) Cursor().DeleteSelection();
  // Placed at the cursor, which steps over it.
  TWPTextObj* object = m_core->Document().ObjectEnv().InsertEmbedded(image);
  if (object == nullptr) return false;
  // Remembered only after a successful insertion; a cancelled or failed choice keeps the previous
  // folder.
  LastPictureFolder = info.path();
  m_core->EditDone(Cursor().ActiveParagraph());
  return true;
}

TWPRichText::TWPRichText(QWidget* parent) : TWPCustomRichText(parent) {
  // The configured values of the main window's editor.
  TWPRTFDataCollection& document = Document();
  document.DefaultFont().SetName("Arial");
  document.RTFVariables().SetVariable("Databases", "DATA,LOOP10,LOOP100");
  TTextHeader& header = document.Header();
  header.SetTopMargin(720);
  header.SetBottomMargin(720);
  header.SetLeftMargin(1470);
  header.SetRightMargin(1425);
  // Colours hold red in the low byte, as ToQColor unpacks them: 0x0000FF is red and 0xFF0000 is
  // blue. Links thus have a blue underline that turns red when hot.
  document.InsertPointAttr().SetTextColor(0x0000FF);
  document.InsertPointAttr().SetUseTextColor(true);
  TCharacterAttr& link = document.HyperlinkTextAttr();
  link.SetUnderline(tsTRUE);
  link.SetUnderlineColor(0xFF0000);
  link.SetUseUnderlineColor(true);
  link.SetHotUnderline(tsTRUE);
  link.SetHotUnderlineColor(0x0000FF);
  link.SetUseHotUnderlineColor(true);
  link.SetHotTextColor(0x0000FF);
  link.SetUseHotTextColor(true);
  document.HiddenTextAttr().SetHidden(true);
  document.SetWriteObjectMode(wobRTF);
  m_core->SetEditOptions(kConfiguredEditOptions);
  Cursor().ProtectProps() = ProtectBit(ppParProtected) | ProtectBit(ppProtected);
  // Stays last, so that the setup above does not make a new editor count as modified.
  m_core->SetModified(false);
}

}  // namespace zant
