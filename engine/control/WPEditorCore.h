// The editor core: owns the document with its cursor, undo, layout engine, pagination, field results and page
// arrangement, and carries out every editor operation without a window. The widget (TWPCustomRtfEdit)
// translates events into calls here and shows what the core reports through IWPEditorView.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Platform.h"
#include "WPCursor.h"
#include "WPDelayedUpdates.h"
#include "WPDocument.h"
#include "WPFieldResults.h"
#include "WPPageArrange.h"
#include "WPPagePaint.h"
#include "WPPagination.h"
#include "WPRTEPaint.h"
#include "WPSpellAsYouGo.h"
#include "WPTextPositions.h"
#include "WPUndo.h"
#include "WPViewOptions.h"
#include "WPZoomScroll.h"

namespace zant {

class TWPCommandDispatcher;

// A file that cannot be opened or read.
class EWPFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the core needs from the window showing it.
class IWPEditorView {
 public:
  virtual ~IWPEditorView() = default;
  virtual void InvalidateView() = 0;
  // A rectangle in desktop pixels.
  virtual void InvalidateDesktop(const TWPRect& rect) = 0;
  virtual void ScrollBarsChanged() = 0;
  // The caret moved or its visibility changed.
  virtual void CaretChanged() = 0;
  virtual bool ViewHasFocus() const = 0;
  virtual void TakeFocus() = 0;
};

// Field names of InsertField by index.
std::string_view FieldNameOf(int index);

class TWPEditorCore : public IWPDocumentListener {
 public:
  explicit TWPEditorCore(IWPPlatform& platform);
  ~TWPEditorCore() override;
  TWPEditorCore(const TWPEditorCore&) = delete;
  TWPEditorCore& operator=(const TWPEditorCore&) = delete;

  // The parts.
  TWPRTFDataCollection& Document() { return m_document; }
  TWPRTFDataCursor& Cursor() { return m_document.Cursor(); }
  TWPRTFEnginePaint& Engine() { return *m_engine; }
  TWPPaginator& Paginator() { return *m_paginator; }
  TWPFieldResults& Fields() { return *m_fields; }
  TWPPageArrangement& Arrangement() { return m_arrangement; }
  TWPTextPositions& Positions() { return *m_positions; }
  TWPUndoStack& UndoStack() { return m_undoStack; }
  TWPDelayedUpdates& Updates() { return m_updates; }
  TWPCommandDispatcher& Dispatcher() { return *m_dispatcher; }
  // Spell-as-you-go: no hooks until a host attaches a checker.
  TWPSpellAsYouGo& SpellAsYouGo() { return m_spell; }
  // The spell-as-you-go command (edit group 768, number 13): on checks the text as it is laid out,
  // off removes the marks.
  void SetSpellAsYouGo(bool on);
  bool SpellAsYouGoOn() const { return m_spellOn; }
  IWPPlatform& Platform() { return m_platform; }
  void SetView(IWPEditorView* view) { m_view = view; }
  IWPEditorView* View() const { return m_view; }
  bool HasFocus() const { return m_view == nullptr || m_view->ViewHasFocus(); }

  // Layout at a fixed resolution (units per inch); the display resolution converts pages to pixels at 100 %.
  // Pages are laid out once at this resolution wherever they are shown (screen, print, PDF, pictures), so
  // line breaks are the same everywhere; the screen shows them at 96 pixels per inch at 100 %.
  static constexpr int kDefaultLayoutResolution = 1440;
  static constexpr int kDefaultDisplayResolution = 96;
  void SetLayoutResolution(int resolution);
  int LayoutResolution() const { return m_engine->ResolutionX(); }
  void SetDisplayResolution(int resolution);
  int DisplayResolution() const { return m_arrangement.Resolution; }

  // ---------------------------------------------------------------- state
  bool Modified() const { return m_modified; }
  void SetModified(bool modified);
  bool Readonly() const { return m_readonly; }
  void SetReadonly(bool readonly);
  const std::string& LastFileName() const { return m_lastFileName; }
  void SetLastFileName(const std::string& name);
  // Whether an edit operation may change the document now.
  bool EditingAllowed() const { return !m_readonly; }
  std::string DefaultLoadFormat = "AUTO";
  std::string DefaultSaveFormat = "AUTO";

  // Events.
  std::function<void()> OnChange;
  std::function<void()> OnChangeModified;
  std::function<void()> OnChangeReadonly;
  std::function<void()> OnChangeLastFileName;
  std::function<void()> OnClear;
  std::function<void()> AfterLoadText;
  std::function<void()> OnChangeCursorPos;
  std::function<void()> OnChangeSelection;
  std::function<void()> OnCharacterAttrChange;
  std::function<void()> OnUndoStateChanged;
  std::function<void()> OnWorkOnTextChanged;
  std::function<void()> OnChangeViewMode;
  std::function<void(double zoom)> OnChangeZooming;
  std::function<void(TWPRTFDataBlock&)> OnNewRTFDataBlock;
  std::function<bool()> BeforeEditBoxNeedFocus;  // false refuses the focus
  // Asked before an existing file is overwritten; false cancels the save.
  std::function<bool(const std::string& fileName)> BeforeOverwriteFile;
  // The layout ran (a bound preview rebuilds its pages); the content or display changed (it repaints).
  std::function<void()> OnLayoutDone;
  std::function<void()> OnContentChanged;

  // ---------------------------------------------------------------- updates
  void BeginUpdate();
  void EndUpdate();
  // Notifications feed the delayed updates.
  void DocumentNotification(TWPRTFDataCollection& document, int code, const TWPNotifyArgs& args) override;
  // Carries out a request (the executor of the delayed updates).
  void DoDelayedUpdate(int number, int argument);
  // Lays out what is pending now (no event loop needed), rebuilds the pages shown.
  void ReformatNow();
  // Marks everything for layout and lays out.
  void ReformatAll();
  bool ReformatPending() const { return m_mustReformat || m_engine->ReformatPending(); }
  // Counters for tests and benchmarks.
  int LayoutCount() const { return m_layoutCount; }
  int ArrangeCount() const { return m_arrangeCount; }

  // ---------------------------------------------------------------- transfers
  // Raises EWPFileError when the file cannot be opened.
  bool LoadFromFile(const std::string& fileName, bool clearFirst = true, const std::string& format = {});
  bool LoadFromString(std::string_view data, bool clearFirst = true, const std::string& format = {});
  // Atomic: written to a temporary file beside the target and renamed over it only when complete.
  bool SaveToFile(const std::string& fileName, bool selectionOnly = false, const std::string& format = {});
  std::string SaveToString(const std::string& format, bool selectionOnly = false);
  // The whole document as 8-bit plain text in its code page.
  std::string PlainText();
  int CodePage() const { return m_codePage; }
  void SetCodePage(int codePage) { m_codePage = codePage; }
  // Czech text: 8-bit plain text is written in the Central European code page.
  static constexpr int kDefaultCodePage = 1250;
  // The paragraphs of the active text, and their text joined by CR LF.
  std::vector<std::u16string> TextLines();
  std::u16string TextLinesText();
  bool SaveTextLinesToFile(const std::string& fileName);
  void Clear();
  void ClearAll();
  // The format a save uses for a format string (empty = default) and a file name: empty when none writes.
  static std::string SaveFormatFor(const std::string& fileName, const std::string& format);

  // ---------------------------------------------------------------- text and selection
  TWPRTFDataBlock& ActiveText() { return *m_document.ActiveText(); }
  void SetActiveText(TWPRTFDataBlock* block);
  void BackToBody();
  std::u16string SelectedText();
  void SetSelectedText(std::u16string_view text);
  bool InsertText(std::u16string_view text);
  int SelectionStart();
  void SetSelectionStart(int position);
  int SelectionLength();
  void SetSelectionLength(int length);
  void SelectAll();
  bool SelectLine();
  // The next edit starts an undo step of its own (the cursor was moved or the selection changed).
  void UndoBreak();
  // After the cursor moved with a selection being made: selects from the anchor to the cursor.
  void SelectFromAnchor(const TWPPosition& anchor);
  bool Undo();
  bool Redo();
  bool CanUndo() const {
    return HasEditOption(TWPEditOption::wpActivateUndo) && m_undoLink != nullptr && m_undoLink->CanUndo();
  }
  bool CanRedo() const {
    return HasEditOption(TWPEditOption::wpActivateRedo) && m_undoLink != nullptr && m_undoLink->CanRedo();
  }
  int PushCursor();
  void PopCursor(int index);
  TWPRTFDataBlock* FindOrAddBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range, const std::string& name = {});
  TWPTextObj* InsertField(int index);
  TWPTextObj* InsertTextObject(TWPTextObjType kind);
  // Enter: breaks the paragraph at the cursor; a paragraph of the body's top level is laid out with its new
  // neighbour only, instead of the whole document.
  bool BreakParagraph();
  // Runs a cursor edit of one top-level paragraph of the body (typing keys, Enter, Backspace, Delete) so
  // that only that paragraph and its neighbours are laid out again; other edits run as they are.
  bool LocalParagraphEdit(const std::function<bool()>& edit);
  // Runs a table edit at the cursor (a table command, a row added by Tab, Enter in a cell): when the cursor's
  // table of the body is still the same top-level unit afterwards, only that table is laid out again.
  bool TableEdit(const std::function<bool()>& edit);
  // Marks the document changed by an edit of the core's own: modified, OnChange, layout and repaint.
  void EditDone(TParagraph* changed = nullptr);

  // ---------------------------------------------------------------- view
  uint32_t ViewOptions() const { return m_viewOptions; }
  void SetViewOptions(uint32_t options);
  bool HasViewOption(int member) const { return (m_viewOptions & ViewBit(member)) != 0; }
  TWPLayoutMode LayoutMode() const { return m_arrangement.LayoutMode; }
  void SetLayoutMode(TWPLayoutMode mode);
  TWPAutoZoom AutoZoom() const { return m_arrangement.AutoZoom; }
  void SetAutoZoom(TWPAutoZoom zoom);
  int Zooming() const { return m_arrangement.Zooming; }
  void SetZooming(int percent);
  void ZoomIn();
  void ZoomOut();
  double ZoomFactor() const { return m_arrangement.Zoom(); }
  int PageColumns() const { return m_arrangement.PageColumns; }
  void SetPageColumns(int columns);
  void SetOffsets(int xOffset, int yOffset, int xBetween, int yBetween);
  void SetColors(uint32_t paper, uint32_t desktop);
  uint32_t EditBoxModes() const { return m_editBoxModes; }
  void SetEditBoxModes(uint32_t modes);
  bool WordWrap() const { return (m_editBoxModes & (1u << TWPEditBoxMode::wpemLimitTextWidth)) != 0; }
  void SetWordWrap(bool on);
  // Font scaling in percent of the document's sizes (0 counts as 100); everything is laid out again.
  int Resizing() const { return m_engine->FontScalePercent(); }
  void SetResizing(int percent);
  TWPScrollBars ScrollBars = TWPScrollBars::Both;
  bool NoVertScrolling = false;
  bool NoHorzScrolling = false;
  // Edit options (TWPEditOption members); setting them also sets the scrolling limits and object deletion.
  uint32_t EditOptions() const { return m_editOptions; }
  void SetEditOptions(uint32_t options);
  bool HasEditOption(int member) const { return (m_editOptions >> member) & 1u; }

  // The visible area in desktop pixels.
  void SetViewportSize(int width, int height);
  int ViewportWidth() const { return m_viewWidth; }
  int ViewportHeight() const { return m_viewHeight; }
  int ScrollX() const { return m_scrollX; }
  int ScrollY() const { return m_scrollY; }
  // Return true when the position changed; clamped tells whether the request went past a limit.
  bool SetScrollY(int y, bool* clamped = nullptr);
  bool SetScrollX(int x, bool* clamped = nullptr);
  int DesktopWidth() const { return m_arrangement.DesktopWidth(); }
  int DesktopHeight() const { return m_arrangement.DesktopHeight(); }
  // The scroll bars' values (kind 1 horizontal, 2 vertical), scaled to at most kScrollBarSteps.
  TWPScrollBarValues HorizontalBar() const;
  TWPScrollBarValues VerticalBar() const;
  std::function<void(int kind, int position, int page, int maximum)> OnUpdateExternScrollbar;

  // Rebuilds the display list and the arrangement of the pages.
  void ArrangeNow();
  // The 0-based page at the top of the view, -1 without pages.
  int PageNumber() const;
  void SetPageNumber(int page);
  int PageCount();

  // The caret in desktop pixels; false when there is none to show.
  bool CaretRect(TWPRect& rect);
  // The same for another position of the body.
  bool CaretRectAt(TParagraph* paragraph, int index, TWPRect& rect, bool atLineEnd = false);
  void ScrollCursorIntoView();
  // The text position under a desktop point; the handles of selectedObject are tested first.
  bool PositionAtDesktop(int x, int y, TWPPointPosition& result, const TWPTextObj* selectedObject = nullptr);
  // The page painter of the screen, set up with the current view options and selection.
  TWPPagePainter& ScreenPainter();
  // Shows the pages of another core (a page preview bound to an editor); null shows this core's own.
  void SetPageSource(TWPEditorCore* source) { m_pageSource = source; }
  TWPEditorCore* PageSource() const { return m_pageSource; }

 private:
  // Returns true when only the edited paragraph's lines were invalidated.
  bool Relayout(bool repaintAll = true);
  // Runs an operation with the layout engine (and the editor too, unless editorHears) off the document's
  // listeners; both are put back in their order (the engine marks its work before the editor runs it).
  template <class TOperation>
  void WithoutNotifications(TOperation operation, bool editorHears = false) {
    struct TRestore {
      TWPEditorCore& Core;
      ~TRestore() {
        Core.m_document.RemoveListener(&Core);
        Core.m_document.AddListener(Core.m_engine.get());
        Core.m_document.AddListener(&Core);
      }
    } restore{*this};
    m_document.RemoveListener(&*m_engine);
    if (!editorHears) m_document.RemoveListener(this);
    operation();
  }
  bool UndoStep(bool redo);
  // The body's top-level units an undo step put back, when only a few changed in the edited body.
  bool RestoredBodyUnits(std::vector<TParagraph*>& units);
  void AfterScroll();
  void InvalidateFromEdit();
  // Where an edited paragraph's lines stand on the pages, and the starts of the pages around it.
  struct TEditShape {
    TParagraph* Paragraph = nullptr;
    int PageCount = 0;
    int FirstPage = -1;
    int LineCount = 0;
    struct TShapeLine {
      int Page = 0;
      int Line = 0, Flags = 0, Y = 0, Height = 0, Base = 0;
      bool operator==(const TShapeLine&) const = default;
    };
    std::vector<TShapeLine> Lines;
    std::vector<std::tuple<const TParagraph*, int, int>> PageStarts;
    bool operator==(const TEditShape& other) const;
  };
  enum class TEditShapeState : uint8_t { None, Known, Mixed };
  // False when the paragraph's lines alone cannot show an edit of it.
  bool CaptureEditShape(TParagraph* paragraph, TEditShape& shape);
  // An edit of the paragraph is waiting for its layout.
  void NoteEditedParagraph(TParagraph* paragraph);
  void ForgetEditedParagraph();
  // After the layout: repaints only the edited paragraph's lines when nothing else can have moved (and
  // allowed); false when the wide repaint is needed.
  bool InvalidateEditedLines(bool allowed);
  // EditDone without the repaint of the whole view: the layout of the changed paragraph repaints.
  void MarkEdited(TParagraph* changed);
  // Everything is laid out again for a view change (the document is not modified by it).
  void MarkAllForLayout();
  void UpdateStates(uint8_t changes = 0xFF);
  void EnsureCursor();
  void AfterTransfer();
  bool LoadStream(TWPStream& stream, const std::string& fileName, bool clearFirst, const std::string& format);
  void InsertLoadedAtCursor(TWPRTFDataBlock& loaded, bool dontNestTable = false);
  void ApplyWordWrapWidth();
  void SetupDocumentDefaults();
  void ClampScroll();

  IWPPlatform& m_platform;
  TWPRTFDataCollection m_document;
  std::unique_ptr<TWPRTFEnginePaint> m_engine;
  std::unique_ptr<TWPPaginator> m_paginator;
  std::unique_ptr<TWPFieldResults> m_fields;
  std::unique_ptr<TWPTextPositions> m_positions;
  std::unique_ptr<TWPPagePainter> m_painter;
  TWPLayoutCursorLines m_cursorLines;
  TWPPageArrangement m_arrangement;
  TWPUndoStack m_undoStack;
  TWPUndoManagerLink* m_undoLink = nullptr;
  TWPDelayedUpdates m_updates;
  TWPSpellAsYouGo m_spell;
  TWPWordCheckHook m_spellHook;  // kept while the command is off
  bool m_spellOn = false;
  std::unique_ptr<TWPCommandDispatcher> m_dispatcher;
  IWPEditorView* m_view = nullptr;

  bool m_modified = false;
  bool m_readonly = false;
  std::string m_lastFileName;
  int m_codePage = kDefaultCodePage;
  int m_quiet = 0;  // notifications of the core's own loading and clearing do not mark the document modified
  bool m_mustReformat = true;
  bool m_joinFragmentEnd = false;  // a loaded string runs on into the text after the cursor
  bool m_destroying = false;
  int m_layoutCount = 0;
  int m_arrangeCount = 0;
  TParagraph* m_lastParagraph = nullptr;
  TEditShape m_editShape;
  TEditShapeState m_editShapeState = TEditShapeState::None;

  uint32_t m_viewOptions = 0;
  uint32_t m_editBoxModes = 0;
  uint32_t m_editOptions = (1u << TWPEditOption::wpObjectDeletion) | (1u << TWPEditOption::wpActivateUndo) |
                           (1u << TWPEditOption::wpActivateUndoHotkey) | (1u << TWPEditOption::wpActivateRedo) |
                           (1u << TWPEditOption::wpActivateRedoHotkey) | (1u << TWPEditOption::wpMoveCPOnPageUpDown);
  int m_viewWidth = 800;
  int m_viewHeight = 600;
  int m_scrollX = 0;
  int m_scrollY = 0;
  int m_lastSetPage = -1;
  TWPEditorCore* m_pageSource = nullptr;
};

// An update bracket of an editor core or widget that ends on every path.
using TWPCoreUpdateGuard = TWPUpdateGuard<TWPEditorCore>;

}  // namespace zant
