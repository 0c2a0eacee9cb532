// The editor core: construction, the mapping of document notifications to delayed requests, and what each
// request does.
#include "WPEditorCore.h"

#include <algorithm>

#include "WPDispatcher.h"
#include "WPTextCodec.h"

namespace zant {

namespace {

// The notifications the editor reacts to (the document's own codes, and those only the editor sends).
enum : int {
  kNotifyHorzScroll = 1004,
  kNotifyVertScroll = 1005,
  kNotifyReformatAlso = 1022,
  kNotifyTakeFocus = 1017,
  kNotifyRequest9 = 1023,
  kNotifyCursorAlternate = 1025,
  kNotifyScrolled = 1026,
  kNotifyScrolledAlt = 1027,
  kNotifyEnsureCursor = 1033,
  kNotifyUndoStates = 1034,
};

// Resets a flag on every path out of a scope.
struct TFlagReset {
  // Held by reference and cleared in the destructor, so the running flag also drops when a layout
  // step throws.
  TWPDelayedUpdates& Updates;
  ~TFlagReset() { Updates.SetReformatRunning(false); }
};

}  // namespace

// The parts are built in dependency order: the engine needs the document, the paginator needs the
// engine, and the field results, positions and painter need both. The executor is set after the
// dispatcher exists because many requests end in UpdateStates, which calls the dispatcher.
TWPEditorCore::TWPEditorCore(IWPPlatform& platform) : m_platform(platform) {
  m_engine = std::make_unique<TWPRTFEnginePaint>(m_document, m_platform);
  m_engine->SetSpellAsYouGo(&m_spell);
  m_engine->SetResolution(kDefaultLayoutResolution, kDefaultLayoutResolution);
  m_paginator = std::make_unique<TWPPaginator>(*m_engine);
  m_engine->SetPaginator(m_paginator.get());
  m_fields = std::make_unique<TWPFieldResults>(*m_engine, m_paginator.get());
  m_engine->SetObjectDisplay(m_fields.get());
  m_positions = std::make_unique<TWPTextPositions>(*m_engine, *m_paginator);
  m_painter = std::make_unique<TWPPagePainter>(*m_engine, *m_paginator);
  m_painter->SetFieldResults(m_fields.get());
  m_undoLink = &m_undoStack.LinkDocument(m_document);
  // A change of the stack is only queued here; DoDelayedUpdate later tells the host and refreshes
  // the undo commands.
  m_undoStack.OnChange = [this](TWPUndoStack&) { m_updates.Request(wpurUndoStates); };
  m_document.AddListener(this);
  Cursor().SetLayout(&m_cursorLines);
  Cursor().SetTextCodec(&CodePageCodec());
  // Both outputs are written even without an active paragraph, so the caller must test the
  // returned bool before using them.
  m_document.ObjectEnv().SetPositionSource([this](TParagraph*& paragraph, int& index) {
    paragraph = Cursor().ActiveParagraph();
    index = Cursor().ActivePos();
    return paragraph != nullptr;
  });
  m_dispatcher = std::make_unique<TWPCommandDispatcher>(*this);
  m_updates.SetExecutor([this](int number, int argument) { DoDelayedUpdate(number, argument); });
  m_arrangement.Resolution = kDefaultDisplayResolution;
  // The member is looked up at each call, so a host may set or replace OnChangeZooming after
  // construction.
  m_arrangement.OnChangeZooming = [this](double zoom) {
    if (OnChangeZooming) OnChangeZooming(zoom);
  };
  SetupDocumentDefaults();
}

// The flag comes first so that any notification raised during teardown is ignored. OnChange is
// cleared because its lambda uses m_updates, which is declared after the undo stack and therefore
// destroyed before it.
TWPEditorCore::~TWPEditorCore() {
  m_destroying = true;
  m_document.RemoveListener(this);
  Cursor().SetLayout(nullptr);
  m_undoStack.OnChange = nullptr;
  m_undoStack.UnlinkDocument(m_document);
}

std::string_view FieldNameOf(int index) {
  static constexpr std::string_view kNames[] = {"PAGE", "NEXTPAGE", "PRIORPAGE", "NUMPAGES",
                                                "DATE", "TIME",     "SECTIONPAGES"};
  // Indexes outside 0 to 6 give an empty view; index 3, for example, gives NUMPAGES. The views
  // point at static literals and stay valid for the whole run.
  if (index < 0 || index >= static_cast<int>(std::size(kNames))) return {};
  return kNames[index];
}

void TWPEditorCore::SetLayoutResolution(int resolution) {
  // Clamping precedes the comparison, so a request for 30 becomes 72 and causes no new layout when
  // 72 is already set.
  resolution = std::clamp(resolution, 72, 2400);
  if (resolution == m_engine->ResolutionX()) return;
  m_engine->SetResolution(resolution, resolution);
  m_document.Notify(wpnReformat);
}

void TWPEditorCore::SetDisplayResolution(int resolution) {
  // At least 1, so the scale from layout units to pixels never becomes zero or negative. Line
  // breaks depend on the layout resolution alone, which is why arranging the pages again is enough
  // here.
  m_arrangement.Resolution = std::max(resolution, 1);
  m_updates.Request(wpurArrange);
}

// ------------------------------------------------------------------ state

void TWPEditorCore::SetModified(bool modified) {
  // The event fires only on a real change, and after the new value is stored, so a handler reading
  // Modified() sees the new state.
  if (m_modified == modified) return;
  m_modified = modified;
  if (OnChangeModified) OnChangeModified();
}

void TWPEditorCore::SetReadonly(bool readonly) {
  if (m_readonly == readonly) return;
  m_readonly = readonly;
  m_updates.Request(wpurStates);
  if (OnChangeReadonly) OnChangeReadonly();
}

void TWPEditorCore::SetLastFileName(const std::string& name) {
  if (m_lastFileName == name) return;
  m_lastFileName = name;
  if (OnChangeLastFileName) OnChangeLastFileName();
}

// ------------------------------------------------------------------ notifications

void TWPEditorCore::DocumentNotification(TWPRTFDataCollection&, int code, const TWPNotifyArgs& args) {
  if (m_destroying) return;
  const bool contentOrDisplay = code == wpnRepaint || code == wpnSelectionChanged || code == wpnReformat ||
                                code == kNotifyReformatAlso || code == wpnReformatWindow;
  // Called at once rather than queued, so a listener hears of the change before the layout for it
  // has run.
  if (contentOrDisplay && OnContentChanged) OnContentChanged();
  switch (code) {
    case wpnRepaint:
      m_updates.Request(wpurRepaint);
      break;
    case kNotifyHorzScroll:
    case kNotifyVertScroll:
      if (m_view != nullptr) m_view->ScrollBarsChanged();
      break;
    case wpnReformat:
    case kNotifyReformatAlso:
      // Everything is due for layout, so no single paragraph describes the edit any more and the
      // shape state becomes Mixed.
      m_mustReformat = true;
      m_editShapeState = TEditShapeState::Mixed;
      // While m_quiet is above zero the layout is still requested, but the document does not count
      // as modified and OnChange stays silent.
      if (m_quiet == 0) {
        SetModified(true);
        if (OnChange) OnChange();
      }
      m_updates.Request(wpurReformat);
      break;
    case wpnReformatWindow:
      // Unlike a full reformat this leaves m_mustReformat alone; the paragraph is noted so that
      // the repaint after the layout can be limited to its lines.
      NoteEditedParagraph(args.Paragraph);
      if (m_quiet == 0) {
        SetModified(true);
        if (OnChange) OnChange();
      }
      m_updates.Request(wpurPartialReformat);
      break;
    case wpnCursorMoved:
      // HasFocus is also true without a view, so a core running without a window still follows its
      // cursor.
      if (HasFocus()) {
        m_updates.Request(wpurCursor);
        m_updates.Request(wpurStates);
      }
      break;
    case wpnSelectionChanged:
      m_updates.Request(wpurSelection);
      break;
    case wpnAfterDeleteSelection:
      m_updates.Request(wpurSelectionQuiet);
      break;
    case wpnAfterClear:
      if (OnClear) OnClear();
      break;
    case kNotifyTakeFocus:
      m_updates.Request(wpurFocus);
      break;
    case wpnActiveBlockChanged:
      if (OnWorkOnTextChanged) OnWorkOnTextChanged();
      m_updates.Request(wpurRepaint);
      break;
    case kNotifyCursorAlternate:
      if (HasFocus()) {
        m_updates.Request(wpurCursorAlternate);
        m_updates.Request(wpurStates);
      }
      break;
    case kNotifyScrolled:
      if (HasFocus()) m_updates.Request(wpurScrollPosition);
      break;
    case kNotifyScrolledAlt:
      m_updates.Request(wpurScrollPositionAlt);
      break;
    case wpnShowCaret:
      m_updates.Request(wpurShowCaret);
      break;
    case wpnTextLoaded:
      if (AfterLoadText) AfterLoadText();
      m_updates.Request(wpurPreview);
      break;
    case wpnBlockAddedOrCleared:
      if (args.Block != nullptr && OnNewRTFDataBlock) OnNewRTFDataBlock(*args.Block);
      break;
    case kNotifyEnsureCursor:
      m_updates.Request(wpurEnsureCursor);
      break;
    case kNotifyUndoStates:
      m_updates.Request(wpurUndoStates);
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------------ requests

void TWPEditorCore::DoDelayedUpdate(int number, int) {
  switch (number) {
    case wpurReformat:
      // The layout may already have been done by ReformatNow since the request was queued; then
      // there is nothing left to lay out, but a deferred caret is still served below.
      if (m_mustReformat || m_engine->ReformatPending()) Relayout();
      if (m_updates.DeferredCaret() && HasFocus()) {
        m_updates.SetDeferredCaret(false);
        ScrollCursorIntoView();
        if (m_view != nullptr) m_view->CaretChanged();
        if (OnChangeCursorPos) OnChangeCursorPos();
      }
      break;
    case wpurArrange:
      ArrangeNow();
      if (m_view != nullptr) m_view->InvalidateView();
      break;
    case wpurRepaint:
      if (m_view != nullptr) m_view->InvalidateView();
      break;
    case wpurStates:
      UpdateStates(wpckCursor | wpckCharAttr | wpckParAttr);
      break;
    case wpurSelection:
    case wpurSelectionQuiet:
      UpdateStates(wpckSelection | wpckCharAttr);
      if (number == wpurSelection && m_view != nullptr) m_view->InvalidateView();
      if (OnChangeSelection) OnChangeSelection();
      break;
    case wpurCursor:
    case wpurCursorAlternate:
      // The caret's place can only be found in a finished layout. While one is due, the move is
      // just remembered, and the reformat branches scroll to the caret and show it afterwards.
      if (ReformatPending() || m_updates.Pending(wpurReformat) || m_updates.Pending(wpurPartialReformat)) {
        m_updates.SetDeferredCaret(true);
        break;
      }
      if (number == wpurCursor) ScrollCursorIntoView();
      if (HasFocus()) {
        if (m_view != nullptr) m_view->CaretChanged();
        if (OnChangeCursorPos) OnChangeCursorPos();
      }
      // Paragraph attributes can differ only in another paragraph, so moves within the same one
      // skip this update.
      if (number == wpurCursor && Cursor().ActiveParagraph() != m_lastParagraph) {
        m_lastParagraph = Cursor().ActiveParagraph();
        UpdateStates(wpckParAttr);
      }
      break;
    case wpurUndoStates:
      if (OnUndoStateChanged) OnUndoStateChanged();
      UpdateStates(wpckUndo);
      break;
    case wpurFocus:
      if (BeforeEditBoxNeedFocus && !BeforeEditBoxNeedFocus()) break;
      if (m_view != nullptr) m_view->TakeFocus();
      break;
    case wpurPreview:
      if (OnLayoutDone) {
        try {
          OnLayoutDone();
        } catch (...) {
          // A failing preview leaves the editor usable.
        }
      }
      break;
    case wpurPartialReformat:
      // A full layout covers the partial one, so the reformat branch is run directly, including
      // its deferred caret.
      if (m_mustReformat) {
        DoDelayedUpdate(wpurReformat, 0);
        if (m_view != nullptr) m_view->InvalidateView();
        break;
      }
      // With false, Relayout leaves the wide repaint to its caller; InvalidateFromEdit is needed
      // only when the edited lines alone were not enough.
      if (const bool narrowed = Relayout(false); !narrowed) InvalidateFromEdit();
      if (m_updates.DeferredCaret() || HasFocus()) {
        m_updates.SetDeferredCaret(false);
        ScrollCursorIntoView();
        if (m_view != nullptr) m_view->CaretChanged();
      }
      break;
    case wpurEnsureCursor:
      EnsureCursor();
      m_updates.Request(wpurUndoStates);
      break;
    case wpurScrollBars:
    case wpurSize:
      if (m_view != nullptr) m_view->ScrollBarsChanged();
      break;
    default:
      break;
  }
}

bool TWPEditorCore::Relayout(bool repaintAll) {
  m_updates.SetReformatRunning(true);
  TFlagReset reset{m_updates};
  // The flag is copied and cleared before the layout starts, so a full reformat asked for during
  // the layout sets it again and is not lost.
  const bool full = m_mustReformat;
  m_mustReformat = false;
  ApplyWordWrapWidth();
  m_document.CheckHasBody();
  m_engine->ReformatAll();
  if (full && m_fields->PageNumbersSeen()) {
    // Page-number fields are measured again once the page count is known.
    m_paginator->RepaginatePageNumbers(*m_document.Body());
  }
  ++m_layoutCount;
  // The pages are arranged before the edited lines are invalidated, because the view takes its
  // rectangles in desktop pixels. After a full layout the narrow repaint is not allowed, as
  // anything may have moved.
  ArrangeNow();
  const bool narrowed = InvalidateEditedLines(!full);
  if (repaintAll && !narrowed && m_view != nullptr) m_view->InvalidateView();
  if (OnLayoutDone) {
    try {
      OnLayoutDone();
    } catch (...) {
    }
  }
  return narrowed;
}

void TWPEditorCore::ReformatNow() {
  if (ReformatPending()) Relayout();
}

void TWPEditorCore::MarkAllForLayout() {
  m_mustReformat = true;
  // The counter covers the notification, which queues the layout without marking the document
  // modified.
  ++m_quiet;
  m_document.Notify(wpnReformat);
  --m_quiet;
}

void TWPEditorCore::ReformatAll() {
  MarkAllForLayout();
  m_updates.Request(wpurRepaint);
}

void TWPEditorCore::BeginUpdate() { m_updates.Lock(); }

void TWPEditorCore::EndUpdate() {
  if (!m_updates.Unlock()) return;
  // The requests held back are not replayed one by one: one layout, one repaint, current states.
  ReformatNow();
  // Needed even though Relayout arranges too: with no layout pending, a held-back change of the
  // display resolution would otherwise not show.
  ArrangeNow();
  m_updates.SetDeferredCaret(false);
  if (HasFocus()) ScrollCursorIntoView();
  if (m_view != nullptr) {
    m_view->InvalidateView();
    m_view->CaretChanged();
  }
  UpdateStates();
  if (OnUndoStateChanged) OnUndoStateChanged();
}

void TWPEditorCore::UpdateStates(uint8_t changes) {
  m_dispatcher->UpdateStates(changes);
  // Raised after each update, whichever state groups were asked for.
  if (OnCharacterAttrChange) OnCharacterAttrChange();
}

void TWPEditorCore::EnsureCursor() {
  m_document.CheckHasBody();
  if (Cursor().ActiveParagraph() == nullptr) {
    Cursor().GotoPosition(m_document.Body()->FirstPar(), 0);
    // Set before the request, since the reformat branch does no layout unless this flag or the
    // engine says one is pending.
    m_mustReformat = true;
    m_updates.Request(wpurReformat);
    m_updates.Request(wpurRepaint);
  }
}

void TWPEditorCore::SetupDocumentDefaults() {
  TTextHeader& header = m_document.Header();
  header.SetDefaultTopMargin(720);
  header.SetDefaultBottomMargin(720);
  header.SetDefaultLeftMargin(1470);
  header.SetDefaultRightMargin(1425);
  m_arrangement.XOffset = m_arrangement.YOffset = m_arrangement.XBetween = m_arrangement.YBetween = 140;
  m_arrangement.LayoutMode = wplayFullLayout;
  m_viewOptions = ViewBit(TWPViewOption::wpTraditionalMisspellMarkers) | ViewBit(TWPViewOption::wpCenterPaintPages);
  // The options are kept twice, in full here and as the arrangement's own bits, and the two must
  // change together.
  m_arrangement.ViewOptions = ArrangeViewBits(m_viewOptions);
  m_engine->SetOption(wpfDontBreakTables, true);
  // The body must exist before its first paragraph is taken for the cursor.
  m_document.CheckHasBody();
  Cursor().GotoPosition(m_document.Body()->FirstPar(), 0, false, false);
}

void TWPEditorCore::SetSpellAsYouGo(bool on) {
  if (on == m_spellOn) return;
  m_spellOn = on;
  if (on) {
    // The hook put aside by switching off comes back only if the host has not attached another one
    // meanwhile.
    if (!m_spell.FirstHook) m_spell.FirstHook = std::move(m_spellHook);
    TWPSpellAsYouGo::MarkAllPending(m_document);
    m_updates.Request(wpurRepaint);
  } else {
    m_spellHook = std::move(m_spell.FirstHook);
    // A moved-from hook is not guaranteed to be empty, so it is cleared explicitly; the test made
    // when switching on relies on that.
    m_spell.FirstHook = nullptr;
    TWPSpellAsYouGo::RemoveMarks(m_document);
    m_updates.Request(wpurRepaint);
  }
}

}  // namespace zant
