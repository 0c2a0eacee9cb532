// Documents and their text blocks: creation, clearing, notifications and reference bookkeeping.
#include "WPDocument.h"

#include <algorithm>
#include <atomic>

#include "WPAttrInterfaces.h"
#include "WPCursor.h"
#include "WPNumberStyles.h"

namespace zant {

namespace {

// Shared by every document in the process, and atomic so that blocks created on different threads
// still draw distinct numbers. The first block gets 1.
std::atomic<uint32_t> g_nextBlockSerial{1};

// Upper bound ClearBlock passes when it copies attributes from a block's old first paragraph to
// the new empty one.
constexpr int kLastParagraphAttrKeptOnClear = 59;

}  // namespace

// ---------------------------------------------------------------- names of enumerations

namespace {
// Indexed by the enum value, so the order must follow the enumeration. The same table serves the
// reverse lookup. If an entry were missing at the end, its slot would be an empty view, which
// FindName would match for an empty name.
constexpr std::string_view kKindNames[kPagePropertyKindCount] = {"Body",    "Header",        "Footer", "unused",
                                                                  "LoadedBody", "Deleted", "OwnerSelected"};
constexpr std::string_view kRangeNames[kPagePropertyRangeCount] = {
    "OnAllPages",    "OnOddPages", "OnEvenPages", "OnFirstPage", "OnLastPage", "NotOnFirstAndLastPages",
    "NotOnLastPage", "Named",      "Ignored",     "NotOnFirstPage"};
// Texts for display, in the same order as kRangeNames but not used for lookup. The two can differ:
// index 8 is "Ignored" there and "disabled" here.
constexpr std::string_view kRangeTexts[kPagePropertyRangeCount] = {
    "all pages",        "odd pages", "even pages", "first page only",  "last page only", "not on first or last pages",
    "not on last page", "named",     "disabled",   "not on first page"};
constexpr std::string_view kParagraphTypeNames[kParagraphTypeCount] = {
    "div",    "p",      "li",    "code",  "tag",    "com",  "table",  "tr",
    "alevel", "blevel", "clevel", "group", "header", "data", "footer", "ol"};
}  // namespace

// A value at or past the count yields an empty view instead of reading beyond the table. The views
// point at string literals, so callers may keep them.
std::string_view PagePropertyKindName(TWPPagePropertyKind kind) {
  return kind < kPagePropertyKindCount ? kKindNames[kind] : std::string_view();
}
std::string_view PagePropertyRangeName(TWPPagePropertyRange range) {
  return range < kPagePropertyRangeCount ? kRangeNames[range] : std::string_view();
}
std::string_view PagePropertyRangeDisplayText(TWPPagePropertyRange range) {
  return range < kPagePropertyRangeCount ? kRangeTexts[range] : std::string_view();
}
namespace {
// Exact, case-sensitive search that returns the matching index as the enum value: "Footer" in
// kKindNames stops at i = 2. On failure value is left untouched, so a caller can preset a default.
template <typename T, size_t N>
bool FindName(const std::string_view (&names)[N], std::string_view name, T& value) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) {
      value = static_cast<T>(i);
      return true;
    }
  }
  return false;
}
}  // namespace

bool PagePropertyKindFromName(std::string_view name, TWPPagePropertyKind& kind) {
  return FindName(kKindNames, name, kind);
}
bool PagePropertyRangeFromName(std::string_view name, TWPPagePropertyRange& range) {
  return FindName(kRangeNames, name, range);
}
std::string_view ParagraphTypeName(TWPParagraphType type) {
  return type < kParagraphTypeCount ? kParagraphTypeNames[type] : std::string_view();
}
bool ParagraphTypeFromName(std::string_view name, TWPParagraphType& type) {
  return FindName(kParagraphTypeNames, name, type);
}

// ---------------------------------------------------------------- TWPRTFDataBlock

TWPRTFDataBlock::TWPRTFDataBlock(TWPRTFDataCollection* owner, TWPRTFProps* props)
    : m_owner(owner), m_props(props), m_serial(g_nextBlockSerial++) {}

// The block is made to look empty before its chain is freed. Reference holders are not told from
// here; DeleteBlock has already done that through DestroyBlockContent, and the document's
// destructor drops its holders first.
TWPRTFDataBlock::~TWPRTFDataBlock() {
  TParagraph* first = m_firstPar;
  m_firstPar = nullptr;
  TParagraph::FreeChainQuietly(first);
}

TParagraph* TWPRTFDataBlock::LastPar() const { return m_firstPar ? m_firstPar->LastSibling() : nullptr; }

// A null argument means a new empty paragraph made from the block's own tables. A given paragraph
// may bring following siblings along.
TParagraph* TWPRTFDataBlock::AppendParagraph(TParagraph* p) {
  if (p == nullptr) p = TParagraph::CreateParagraph(m_props, this);
  // Checked before anything is linked, so the exception leaves both the block and the paragraph as
  // they were.
  if (p->Props() != m_props) throw EWPEngineError("The paragraphs must not use different RTFDataProps!");
  if (m_firstPar == nullptr) {
    // The first paragraph of a block has nothing to be inserted after, so it must be released from
    // its old place and attached by hand as the head of the chain.
    if (p->IsLinked()) p->Unlink();
    m_firstPar = p;
    p->AttachChain(nullptr, this);
    p->m_prev = nullptr;
  } else {
    TParagraph* last = LastPar();
    // A paragraph that is already last stays where it is; inserting it after itself would tie the
    // chain into a loop.
    if (last != p) last->InsertAfter(p);
  }
  return p;
}

// Counts nested paragraphs as well as the top level. The number is not cached, so each call walks
// the whole block.
int TWPRTFDataBlock::ParagraphCount() const {
  int count = 0;
  for (TParagraph* p = m_firstPar; p != nullptr; p = p->NextInDocument()) ++count;
  return count;
}

// Null means that a change to this block is not to be recorded: the block has no document, the
// document has no recorder, or the recorder declines this block.
IWPEditRecorder* TWPRTFDataBlock::Recorder() const {
  if (m_owner == nullptr) return nullptr;
  IWPEditRecorder* recorder = m_owner->EditRecorder();
  return (recorder != nullptr && recorder->RecordsBlock(*this)) ? recorder : nullptr;
}

// ---------------------------------------------------------------- TWPRTFDataCollection

TWPRTFDataCollection::TWPRTFDataCollection(TWPRTFProps* props) {
  // Only a set created here is owned. Tables passed in stay the caller's and can be shared with
  // other documents.
  if (props == nullptr) {
    m_ownedProps = std::make_unique<TWPRTFProps>();
    props = m_ownedProps.get();
  }
  m_props = props;
  m_props->RegisterDocument(this);
  for (int slot = 0; slot < kDisplayAttrCount; ++slot) {
    m_displayAttrs[slot] = CreateDisplayAttr(slot);
    // The callback captures this, which stays valid because a document can be neither copied nor
    // moved. A change of metrics needs a new layout; any other change only needs a repaint.
    m_displayAttrs[slot]->SetChangeCallback(
        [this](int, bool metricsChanged) { Notify(metricsChanged ? wpnReformat : wpnRepaint); });
  }
  m_typingAttrs = std::make_unique<TWPOwnedCharAttrInterface>(m_props);
  m_defaultAttrs = std::make_unique<TWPOwnedCharAttrInterface>(m_props);
  for (TWPOwnedCharAttrInterface* owned : {m_typingAttrs.get(), m_defaultAttrs.get()}) {
    owned->OnChange = [this](TWPOwnedCharAttrInterface& which) { OwnedAttrChanged(which); };
  }
  // The default font forwards to the typing attributes, so they have to exist by now.
  m_defaultFont.Bind(m_typingAttrs.get());
  // The body comes before the cursor, so the cursor is constructed on a document that already has
  // a paragraph and an active block.
  CheckHasBody();
  m_cursor = std::make_unique<TWPRTFDataCursor>(*this);
}

void TWPRTFDataCollection::OwnedAttrChanged(TWPOwnedCharAttrInterface& which) {
  // The default attributes lie under all text; the typing attributes show only in what is typed next.
  if (&which != m_defaultAttrs.get()) return;
  // The blocks are flagged before the notification, because a listener is called synchronously and
  // may lay out the text at once.
  for (const auto& block : m_blocks) block->SetMustReformat(true);
  Notify(wpnReformat);
}

TWPRTFDataCollection::~TWPRTFDataCollection() {
  // The recorder is told first, while blocks, cursor and tables are all still there.
  if (m_recorder != nullptr) m_recorder->DocumentDestroying();
  m_cursor.reset();
  // Both lists are emptied before the blocks go, so freeing the paragraphs can no longer call out
  // to a listener or holder.
  m_listeners.clear();
  m_refHolders.clear();
  m_recorder = nullptr;
  m_activeText = nullptr;
  m_activeParagraph = nullptr;
  m_blocks.clear();
  // Comes after the blocks are freed. The pointer is null when the tables went first and called
  // TablesDestroyed. An owned set is freed later still, with the members, after the attribute
  // records that use it.
  if (m_props != nullptr) m_props->UnregisterDocument(this);
}

// Clearing the pointer keeps the destructor from unregistering at a table set that no longer
// exists. A call for a set this document does not use is ignored.
void TWPRTFDataCollection::TablesDestroyed(TWPRTFProps* props) {
  if (m_props != props) return;
  m_props = nullptr;
  m_typingAttrs->TableSet(nullptr);
  m_defaultAttrs->TableSet(nullptr);
}

uint32_t TWPRTFDataCollection::DocumentBit() const { return m_props ? m_props->DocumentBit(this) : 0; }

// Null and the current set are ignored. All blocks are examined before anything changes, so a
// refusal leaves the document on its old tables.
void TWPRTFDataCollection::SetProps(TWPRTFProps* props) {
  if (props == nullptr || props == m_props) return;
  // Blocks may hold nothing but the one empty paragraph a cleared document keeps; it is made anew with
  // the new tables.
  std::vector<TWPRTFDataBlock*> remade;
  for (const auto& block : m_blocks) {
    if (block->IsEmpty()) continue;
    const TParagraph* first = block->FirstPar();
    if (first->NextPar() != nullptr || first->HasChildren() || first->CharCount() > 0) {
      throw EWPEngineError("When a new RTFProp object should be set all data must be deleted");
    }
    remade.push_back(block.get());
  }
  // The values are taken out while the old tables still exist and are entered into the new ones at
  // the end.
  const TWPOwnedCharAttrInterface::TKept typing = m_typingAttrs->Keep();
  const TWPOwnedCharAttrInterface::TKept defaults = m_defaultAttrs->Keep();
  if (m_props != nullptr) m_props->UnregisterDocument(this);
  m_props = props;
  // An owned set is dropped only after the document has unregistered from it, and is kept when it
  // is itself the set being installed.
  if (m_ownedProps && m_ownedProps.get() != props) m_ownedProps.reset();
  m_props->RegisterDocument(this);
  // Must precede ClearBlock, which creates the replacement paragraph from the block's tables;
  // AppendParagraph rejects a paragraph with different ones.
  for (const auto& block : m_blocks) block->m_props = props;
  for (TWPRTFDataBlock* block : remade) ClearBlock(block, false);
  m_typingAttrs->Restore(typing, m_props);
  m_defaultAttrs->Restore(defaults, m_props);
}

// The new block has no paragraph yet. It is in the list before listeners hear of it, so they can
// find its index. The returned pointer stays valid as the list grows, because the list holds
// pointers to the blocks.
TWPRTFDataBlock* TWPRTFDataCollection::AddBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range,
                                                const std::string& name) {
  auto block = std::make_unique<TWPRTFDataBlock>(this, m_props);
  block->SetKind(kind);
  block->SetRange(range);
  block->SetName(name);
  TWPRTFDataBlock* result = block.get();
  m_blocks.push_back(std::move(block));
  TWPNotifyArgs args;
  args.Block = result;
  Notify(wpnBlockAddedOrCleared, args);
  return result;
}

TWPRTFDataBlock* TWPRTFDataCollection::BlockAt(int index) const {
  if (index < 0 || index >= BlockCount()) return nullptr;
  return m_blocks[static_cast<size_t>(index)].get();
}

// Gives -1 for null and for a block of another document; DeleteBlock and ClearBlock use this as
// their ownership test.
int TWPRTFDataCollection::IndexOfBlock(const TWPRTFDataBlock* block) const {
  for (size_t i = 0; i < m_blocks.size(); ++i) {
    if (m_blocks[i].get() == block) return static_cast<int>(i);
  }
  return -1;
}

void TWPRTFDataCollection::DestroyBlockContent(TWPRTFDataBlock& block) {
  // Holders are told while the paragraphs are still alive and linked, with null because no
  // replacement follows. The loop runs over a copy, so a holder may unregister during the call.
  for (IWPParagraphRefHolder* holder : std::vector<IWPParagraphRefHolder*>(m_refHolders)) {
    holder->BlockCleared(block, nullptr);
  }
  // Has to happen before the chain is freed, since the test reads the active paragraph.
  if (m_activeParagraph != nullptr && m_activeParagraph->Block() == &block) m_activeParagraph = nullptr;
  TParagraph* first = block.m_firstPar;
  block.m_firstPar = nullptr;
  TParagraph::FreeChainQuietly(first);
  block.SetMustReformat(true);
}

void TWPRTFDataCollection::DeleteBlock(TWPRTFDataBlock* block) {
  const int index = IndexOfBlock(block);
  if (index < 0) return;
  TWPNotifyArgs args;
  args.Block = block;
  // Sent while the block is still listed and its paragraphs can still be read.
  Notify(wpnBlockRemoved, args);
  // No other block takes over here. Until one is set, ActiveText() raises.
  if (m_activeText == block) m_activeText = nullptr;
  DestroyBlockContent(*block);
  m_blocks.erase(m_blocks.begin() + index);
}

// With keepNoParagraph the block ends up without any paragraph; otherwise it gets one empty
// paragraph. A block that is not in this document is ignored.
void TWPRTFDataCollection::ClearBlock(TWPRTFDataBlock* block, bool keepNoParagraph) {
  if (block == nullptr || IndexOfBlock(block) < 0) return;
  TParagraph* newFirst = nullptr;
  if (!keepNoParagraph) {
    newFirst = TParagraph::CreateParagraph(block->Props(), block);
    // The new paragraph takes over formatting from the old first one, which must therefore still
    // exist at this point.
    if (block->m_firstPar != nullptr) newFirst->AssignAttrRange(*block->m_firstPar, 1, kLastParagraphAttrKeptOnClear);
  }
  // Determined now because the paragraph it looks at is freed further down.
  const bool activeWasHere = m_activeParagraph != nullptr && m_activeParagraph->Block() == block;
  TParagraph* first = block->m_firstPar;
  block->m_firstPar = nullptr;
  for (IWPParagraphRefHolder* holder : std::vector<IWPParagraphRefHolder*>(m_refHolders)) {
    // Holders can move their references to newFirst, although it is not linked into the block
    // until the old chain is gone.
    holder->BlockCleared(*block, newFirst);
  }
  if (activeWasHere) m_activeParagraph = newFirst;
  TParagraph::FreeChainQuietly(first);
  // The block is empty at this point, so the paragraph becomes its head.
  if (newFirst != nullptr) block->AppendParagraph(newFirst);
  block->SetMustReformat(true);
  TWPNotifyArgs args;
  args.Block = block;
  Notify(wpnBlockAddedOrCleared, args);
}

TWPRTFDataBlock* TWPRTFDataCollection::Body() const {
  for (const auto& block : m_blocks) {
    if (block->Kind() == wpIsBody) return block.get();
  }
  return nullptr;
}

TWPRTFDataBlock* TWPRTFDataCollection::CheckHasBody() {
  TWPRTFDataBlock* body = Body();
  if (body == nullptr) body = AddBlock(wpIsBody, wpraIgnored, std::string());
  if (body->IsEmpty()) body->AppendParagraph();
  // An active block that is already set, such as a header, is kept, so the returned body is not
  // necessarily the active text.
  if (m_activeText == nullptr) m_activeText = body;
  return body;
}

TWPRTFDataBlock* TWPRTFDataCollection::ActiveText() const {
  if (m_activeText == nullptr) throw EWPEngineError("Undefined ActiveText - please use CheckHasBody()");
  return m_activeText;
}

void TWPRTFDataCollection::SetActiveText(TWPRTFDataBlock* block) {
  if (block == m_activeText) return;
  // Sent while the previous block is still the active one, so listeners can finish their work on
  // it.
  if (block != nullptr && block->Kind() == wpIsBody) Notify(wpnBeforeBodyActive);
  m_activeText = block;
  TWPNotifyArgs args;
  args.Block = block;
  Notify(wpnActiveBlockChanged, args);
}

void TWPRTFDataCollection::ClearDocument(bool clearTables, bool resetPageSetup, bool newTables) {
  // Checked before anything is removed, so a wrong combination of flags leaves the document
  // intact.
  if (newTables && !(clearTables && resetPageSetup)) {
    throw EWPEngineError("When a new RTFProp object should be set all data must be deleted");
  }
  // Holders drop their document-wide state first; after that they still receive BlockCleared for
  // each block deleted below.
  for (IWPParagraphRefHolder* holder : std::vector<IWPParagraphRefHolder*>(m_refHolders)) holder->DocumentClearing();
  Notify(wpnBeforeClear);
  while (!m_blocks.empty()) DeleteBlock(m_blocks.front().get());
  m_activeText = nullptr;
  m_activeParagraph = nullptr;
  // NewSectionID() increments before it returns, so the next section gets id 1.
  m_nextSectionId = 0;
  // With locked tables this whole step is skipped, so the document variables stay as well as the
  // styles.
  if (clearTables && m_props != nullptr && !m_props->Locked()) {
    // The owned attribute records keep their values in the fresh tables.
    const TWPOwnedCharAttrInterface::TKept typing = m_typingAttrs->Keep();
    const TWPOwnedCharAttrInterface::TKept defaults = m_defaultAttrs->Keep();
    // Restores in its destructor, so the attribute records get their values back even when a step
    // below raises. It reads m_props only then, and so uses the new set if the tables were
    // exchanged.
    struct TRestore {
      TWPRTFDataCollection& document;
      const TWPOwnedCharAttrInterface::TKept& typing;
      const TWPOwnedCharAttrInterface::TKept& defaults;
      ~TRestore() {
        document.m_typingAttrs->Restore(typing, document.m_props);
        document.m_defaultAttrs->Restore(defaults, document.m_props);
      }
    } restore{*this, typing, defaults};
    // Copied before the tables are emptied, because the name comes from the typing attributes.
    const std::string defaultFont = m_defaultFont.Name();
    m_variables.ClearForDocument();
    m_props->ParStyles().DeleteStyles(kAllDocuments);
    m_props->NumberStyles().ClearNumberStyles();
    if (newTables) {
      // Built before the document leaves its old tables; if construction fails, the document is
      // still registered with them.
      auto fresh = std::make_unique<TWPRTFProps>(defaultFont);
      // Must come before the assignment below, which frees the old set when the document owned it.
      m_props->UnregisterDocument(this);
      m_ownedProps = std::move(fresh);
      m_props = m_ownedProps.get();
      m_props->RegisterDocument(this);
    } else {
      m_props->InitTables(defaultFont);
    }
  }
  if (resetPageSetup) m_header->ResetToDefaults(false);
  // The index stores positions in m_sections, so the two are always cleared together.
  m_sections.clear();
  m_sectionIndex.clear();
  // A cleared document is an empty one, not none: a body with one empty paragraph and the cursor in it.
  TWPRTFDataBlock* body = AddBlock(wpIsBody, wpraIgnored, std::string());
  body->AppendParagraph();
  if (m_cursor) {
    m_cursor->SetActiveBlock(body);
  } else {
    m_activeText = body;
  }
  Notify(wpnAfterClear);
}

// Null and repeated registrations are ignored, so a listener is called once per notification. The
// list does not own its listeners.
void TWPRTFDataCollection::AddListener(IWPDocumentListener* listener) {
  if (listener != nullptr && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
    m_listeners.push_back(listener);
  }
}

void TWPRTFDataCollection::RemoveListener(IWPDocumentListener* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void TWPRTFDataCollection::Notify(int code, const TWPNotifyArgs& args) {
  // A copy, so a listener may remove itself while being told.
  const std::vector<IWPDocumentListener*> listeners = m_listeners;
  for (IWPDocumentListener* listener : listeners) {
    // Skips a listener that an earlier one removed during this round and that may be freed by now.
    // A listener added during the round is first called for the next notification.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) {
      listener->DocumentNotification(*this, code, args);
    }
  }
}

void TWPRTFDataCollection::AddRefHolder(IWPParagraphRefHolder* holder) {
  if (holder != nullptr && std::find(m_refHolders.begin(), m_refHolders.end(), holder) == m_refHolders.end()) {
    m_refHolders.push_back(holder);
  }
}

void TWPRTFDataCollection::RemoveRefHolder(IWPParagraphRefHolder* holder) {
  m_refHolders.erase(std::remove(m_refHolders.begin(), m_refHolders.end(), holder), m_refHolders.end());
}

void TWPRTFDataCollection::ParagraphLeaving(TParagraph& root, TWPLeaveReason reason, TParagraph* moveTo,
                                            int moveToPos) {
  // The copy lets a holder register or unregister in its callback without disturbing the loop.
  for (IWPParagraphRefHolder* holder : std::vector<IWPParagraphRefHolder*>(m_refHolders)) {
    holder->ParagraphLeaving(root, reason, moveTo, moveToPos);
  }
}

void TWPRTFDataCollection::CharsInserted(TParagraph& paragraph, int index, int count) {
  // Runs over the list itself, so a holder must not register or unregister during this call or
  // during CharsDeleted.
  for (IWPParagraphRefHolder* holder : m_refHolders) holder->CharsInserted(paragraph, index, count);
}

void TWPRTFDataCollection::CharsDeleted(TParagraph& paragraph, int start, int count) {
  for (IWPParagraphRefHolder* holder : m_refHolders) holder->CharsDeleted(paragraph, start, count);
}

// Example: splitting a paragraph at 5 gives fromIndex 5 and delta -5, so a saved position 8
// becomes 3 in the new paragraph. Joining onto a text of 10 characters gives fromIndex 0 and delta
// 10, so position 2 becomes 12.
void TWPRTFDataCollection::TextMoved(TParagraph& from, int fromIndex, TParagraph& to, int delta) {
  for (IWPParagraphRefHolder* holder : std::vector<IWPParagraphRefHolder*>(m_refHolders)) {
    holder->TextMoved(from, fromIndex, to, delta);
  }
}

// ---------------------------------------------------------------- sections

TWPRTFSectionProps* TWPRTFDataCollection::GetSectionProps(int id) {
  if (id <= 0) return m_header.get();
  // Looked up by id, so that documents of many thousand sections read and write in linear time.
  const auto found = m_sectionIndex.find(id);
  if (found != m_sectionIndex.end()) return m_sections[found->second].get();
  auto section = std::make_unique<TWPRTFSectionProps>(this, m_header.get(), id);
  section->InitFromPageSetup();
  // The size before the push is the place the section is about to take: with three sections
  // present, the new one is stored under 3.
  m_sectionIndex.emplace(id, m_sections.size());
  m_sections.push_back(std::move(section));
  return m_sections.back().get();
}

TWPRTFSectionProps* TWPRTFDataCollection::NewSection() { return GetSectionProps(NewSectionID()); }

// The index is a position in the list, not a section id, and a wrong one raises instead of
// returning null.
TWPRTFSectionProps* TWPRTFDataCollection::GetSectionProperty(int index) {
  if (index < 0 || index >= SectionCount()) {
    throw EWPEngineError("Wrong index in GetSectionProperty!\r(Hint: Use GetSectionProps() with par.SectionID)");
  }
  return m_sections[static_cast<size_t>(index)].get();
}

// Walks back to the nearest paragraph that starts a section with a nonzero id. If only the second
// of five paragraphs does so, with id 4, the fifth gets section 4 and the first gets the page
// setup, as does a null paragraph. The cost grows with the distance to the section start.
TWPRTFSectionProps* TWPRTFDataCollection::ParagraphSection(const TParagraph* paragraph) {
  for (const TParagraph* p = paragraph; p != nullptr; p = p->PrevInDocument()) {
    if (p->Has(psNewSection) && p->SectionID() != 0) return GetSectionProps(p->SectionID());
  }
  return m_header.get();
}

}  // namespace zant
