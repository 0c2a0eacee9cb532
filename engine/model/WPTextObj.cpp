// Text objects, embedded object basics, the overlay stack, the class registry and the object environment.
#include "WPTextObj.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "WPCursor.h"
#include "WPDocument.h"
#include "WPEditRecorder.h"
#include "WPItemText.h"
#include "WPParagraph.h"
#include "WPStyleSheet.h"

namespace zant {

namespace {

// Indexed by the TWPTextObjType value, so the order has to follow the enumeration.
constexpr std::string_view kTypeNames[kTextObjTypeCount] = {
    "Custom",   "MergeField", "Hyperlink", "Bookmark",  "TextProtection", "SPAN",  "CustomCode",
    "TextField", "Reference", "PageSize",  "PageProps", "Footnote",       "Image", "HorizontalLine"};

// Mode bit n stands for flag bit kModeToFlag[n].
constexpr int kModeToFlag[18] = {0, 3, 4, 6, 7, 1, 2, 8, 9, 10, 11, 14, 12, 13, 15, 16, 17, 19};

// Incremented before use, so the first id is 1. FindPartner reads 0 as having no id.
std::atomic<int> g_nextPairId{0};
// Counts changes of the order of objects in any document; remembered partners from before are stale.
std::atomic<uint64_t> g_objectOrder{1};

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Walks the objects of a paragraph chain in document order, forward or backward from a position; only the
// characters between the position and the object where the walk stops are looked at.
template <typename Visit>
void WalkObjects(TParagraph* start, int position, bool forward, Visit visit) {
  bool first = true;
  for (TParagraph* p = start; p != nullptr; p = forward ? p->NextInDocument() : p->PrevInDocument()) {
    // Paragraphs without object references are passed over without looking at their characters.
    if (p->HasObjectRefs()) {
      const int count = p->CharCount();
      if (forward) {
        // The start position itself is left out; a caller that wants it included passes one less,
        // as FindObject does. Only the first paragraph is entered in the middle.
        for (int i = first ? position + 1 : 0; i < count; ++i) {
          TWPTextObj* object = p->ObjectAt(i);
          if (object != nullptr && visit(p, i, object)) return;
        }
      } else {
        // The position may lie behind the text, so it is limited to the character count before
        // stepping back by one.
        for (int i = first ? std::min(position, count) - 1 : count - 1; i >= 0; --i) {
          TWPTextObj* object = p->ObjectAt(i);
          if (object != nullptr && visit(p, i, object)) return;
        }
      }
    }
    first = false;
  }
}

}  // namespace

std::string_view TextObjTypeName(TWPTextObjType type) {
  return type < kTextObjTypeCount ? kTypeNames[type] : std::string_view();
}

// Compares without regard to case and leaves type untouched when no name fits.
bool TextObjTypeFromName(std::string_view name, TWPTextObjType& type) {
  for (int i = 0; i < kTextObjTypeCount; ++i) {
    if (SameTextIgnoreCase(kTypeNames[i], name)) {
      type = static_cast<TWPTextObjType>(i);
      return true;
    }
  }
  return false;
}

// Translates bit by bit through the table: flag bit 3 stands at index 1, so flags of 8 give mode
// 2. Flag bits not in the table, such as 5 and 18, are dropped.
uint32_t ObjFlagsToMode(uint32_t flags) {
  uint32_t mode = 0;
  for (int n = 0; n < 18; ++n) {
    if (flags & (1u << kModeToFlag[n])) mode |= 1u << n;
  }
  return mode;
}

// Undoes ObjFlagsToMode for the 18 mode bits; higher mode bits are ignored. No flag bit appears
// twice in the table, so a mode survives the trip there and back.
uint32_t ModeToObjFlags(uint32_t mode) {
  uint32_t flags = 0;
  for (int n = 0; n < 18; ++n) {
    if (mode & (1u << n)) flags |= 1u << kModeToFlag[n];
  }
  return flags;
}

// The flag bits a mode can express. FromText replaces just these and keeps the others.
uint32_t ModeMappedFlagMask() { return ModeToObjFlags((1u << 18) - 1); }

// ---------------------------------------------------------------- embedded objects

bool TWPObject::LoadFromData(std::span<const uint8_t>, uint32_t) { return false; }

bool TWPObject::SaveToData(std::vector<uint8_t>&) { return false; }

// The path is remembered once the file could be read, even if LoadFromData then refuses the
// contents. A file that doesn't open leaves the object as it was.
bool TWPObject::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  m_streamName = path;
  return LoadFromData(data, 0);
}

// Keeps the bytes unread and reports success, so SaveToData can hand back exactly what came in.
bool TWPODummyObject::LoadFromData(std::span<const uint8_t> data, uint32_t) {
  m_data.assign(data.begin(), data.end());
  return true;
}

bool TWPODummyObject::SaveToData(std::vector<uint8_t>& out) {
  out.insert(out.end(), m_data.begin(), m_data.end());
  return true;
}

// ---------------------------------------------------------------- TWPTextObj

TWPTextObj::TWPTextObj(TWPTextObjType type) {
  // Goes through the setter because it also gives text protection objects their protect flag.
  SetObjType(type);
  ObjectOrderChanged();
}

// One counter serves all documents: raising it makes each remembered partner stale, and Partner
// then searches again. Whatever can change which objects form a pair has to call this.
void TWPTextObj::ObjectOrderChanged() { g_objectOrder.fetch_add(1, std::memory_order_relaxed); }

// The counter is raised because the partner may still remember a pointer to this object.
TWPTextObj::~TWPTextObj() {
  ObjectOrderChanged();
  // Runs while the object is still attached, so the callback can reach its paragraph.
  if (m_onDestroy) {
    try {
      m_onDestroy(*this);
    } catch (...) {
      // A failing callback must not stop the object from going.
    }
  }
  if (m_paragraph != nullptr) {
    // Destroyed while attached: the paragraph forgets it; ownership was with the slot being cleared.
    TParagraph* paragraph = m_paragraph;
    // Has to be looked up before the slot is emptied, since the lookup checks the slot's contents.
    const int k = ListIndex();
    // The slot's pointer is released, not reset: resetting it would delete this object a second
    // time.
    if (k > 0) {
      (void)paragraph->ObjectListMut()[k - 1u].release();
      paragraph->ObjectSlotEmptied(k);
    }
    m_paragraph = nullptr;
    if (paragraph->RefsData()) {
      // Covers the whole capacity, not just the text. A reference left behind the text would name
      // whichever object gets this slot next.
      for (int i = 0; i < paragraph->Capacity(); ++i) {
        if (paragraph->RefsData()[i] == k) paragraph->RefsData()[i] = 0;
      }
    }
  }
}

int TWPTextObj::NewPairId() { return ++g_nextPairId; }

TWPRTFDataCollection* TWPTextObj::Document() const { return m_paragraph ? m_paragraph->Document() : nullptr; }

void TWPTextObj::MarkParagraph() {
  if (m_paragraph != nullptr) m_paragraph->Include(psMustReformat);
}

// FindPartner compares ids, so remembered partners can't be kept after a change.
void TWPTextObj::SetPairId(int id) {
  m_pairId = id;
  ObjectOrderChanged();
}

// A text protection object is given the protect flag unless it is an edit field. Changing to
// another type later doesn't take the flag away again.
void TWPTextObj::SetObjType(TWPTextObjType type) {
  ObjectOrderChanged();
  m_type = type;
  if (type == wpobjTextProtection && !(m_flags & wpobjfEditField)) m_flags |= wpobjfProtect;
}

void TWPTextObj::SetObjFlags(uint32_t flags) {
  // Both comparisons need the old flags and so come before the assignment. Only the pairing bits
  // can change who the partner is, and only the position bits call for a new layout here.
  if (((m_flags ^ flags) & (wpobjfPaired | wpobjfOpening | wpobjfClosing)) != 0) ObjectOrderChanged();
  const bool positionChanged = ((m_flags ^ flags) & wpobjfPositionMask) != 0;
  m_flags = flags;
  if (positionChanged) MarkParagraph();
}

void TWPTextObj::SetFrameFlags(int flags) {
  // Just the low four bits are kept: 0x1F is stored as 0x0F, and a call that differs only in
  // higher bits changes nothing.
  const uint8_t value = static_cast<uint8_t>(flags & 0x0F);
  if (value == m_frameFlags) return;
  m_frameFlags = value;
  MarkParagraph();
}

void TWPTextObj::SetEmbedded(std::shared_ptr<TWPObject> object) {
  m_embedded = std::move(object);
  if (m_embedded) {
    // A custom object turns into an image once it holds something; other types stay. A document
    // the embedded object already has is respected, as it may be shared.
    if (m_type == wpobjCustom) m_type = wpobjImage;
    if (m_embedded->Document() == nullptr) m_embedded->SetDocument(Document());
  }
}

std::vector<std::string>& TWPTextObj::CreateExtra() {
  if (!m_extra) m_extra = std::make_unique<std::vector<std::string>>();
  return *m_extra;
}

// The style is built on the paragraph's property tables, so creating one while detached raises. A
// style that already exists is returned before that check.
TWPTextStyle& TWPTextObj::CreateStyle() {
  if (m_style) return *m_style;
  if (m_paragraph == nullptr) throw EWPEngineError("Textobject must be attached to paragraph!");
  m_style = std::make_unique<TWPTextStyle>(m_paragraph->Props());
  m_pendingStyleText.reset();
  return *m_style;
}

// Setting the same value again returns early and so doesn't cause another layout; the height,
// offset and wrap setters work the same way.
void TWPTextObj::SetWidth(int v) {
  if (v == m_width) return;
  m_width = v;
  MarkParagraph();
}

void TWPTextObj::SetHeight(int v) {
  if (v == m_height) return;
  m_height = v;
  MarkParagraph();
}

void TWPTextObj::SetRelX(int v) {
  if (v == m_relX) return;
  m_relX = v;
  MarkParagraph();
}

void TWPTextObj::SetRelY(int v) {
  if (v == m_relY) return;
  m_relY = v;
  MarkParagraph();
}

void TWPTextObj::SetWrap(int v) {
  // The value 5 and values outside 0 to 255 are ignored rather than clamped; the old wrap stays.
  // The range is that of the byte it is stored in.
  if (v == 5 || v < 0 || v > 255 || v == m_wrap) return;
  m_wrap = static_cast<uint8_t>(v);
  MarkParagraph();
}

// Numbers count from 1, with 0 for a detached object. The remembered number is trusted only while
// that slot really holds this object; otherwise the whole paragraph is indexed again.
int TWPTextObj::ListIndex() const {
  if (m_paragraph == nullptr) return 0;
  const auto& list = m_paragraph->ObjectList();
  const size_t known = static_cast<size_t>(m_knownListIndex);
  if (known >= 1 && known <= list.size() && list[known - 1].get() == this) return m_knownListIndex;
  IndexParagraph(*m_paragraph);
  return m_knownListIndex;
}

// Refreshes the number and position of all the paragraph's objects in one pass, so asking each of
// them in turn doesn't scan the text every time.
void TWPTextObj::IndexParagraph(const TParagraph& paragraph) {
  const auto& list = paragraph.ObjectList();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]) {
      list[i]->m_knownListIndex = static_cast<int>(i) + 1;
      // Objects that no character refers to keep this -1, which Position returns as not placed.
      list[i]->m_knownPosition = -1;
    }
  }
  if (!paragraph.RefsData()) return;
  // From the end, so that a reference found twice gives its first place.
  for (int i = paragraph.CharCount() - 1; i >= 0; --i) {
    const uint16_t k = paragraph.RefsData()[i];
    // With references 0, 2, 0, 2 object 2 first gets 3 and then 1. References to emptied slots or
    // beyond the list are skipped.
    if (k != 0 && k <= list.size() && list[k - 1u]) list[k - 1u]->m_knownPosition = i;
  }
}

// The paragraph takes ownership and the object's list number is returned. The reference in the
// text isn't written here; the caller has to store the number at a character.
int TWPTextObj::Attach(TParagraph* paragraph) {
  TWPTextObj::ObjectOrderChanged();
  if (paragraph == nullptr) throw EWPEngineError("par=nil in TWPTextObj.Attach()");
  if (m_paragraph == paragraph) {
    if (const int k = ListIndex(); k > 0) return k;
  }
  // An attached object is moved out of its old paragraph's list. A free one is wrapped from its
  // raw pointer, so the caller must already have given up ownership, or it would be deleted twice.
  std::unique_ptr<TWPTextObj> self = m_paragraph != nullptr ? Detach() : std::unique_ptr<TWPTextObj>(this);
  auto& list = paragraph->ObjectListMut();
  // Emptied slots are used again; the search starts where the paragraph knows no empty slot lies before.
  const size_t from = std::min<size_t>(paragraph->Extra().ObjectSlotHint, list.size());
  auto empty = std::find_if(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(), [](const auto& slot) { return !slot; });
  int index;
  if (empty != list.end()) {
    *empty = std::move(self);
    // Numbers are one higher than the slot's index, because 0 in the reference array means no
    // object.
    index = static_cast<int>(empty - list.begin()) + 1;
  } else {
    list.push_back(std::move(self));
    index = static_cast<int>(list.size());
  }
  // The one-based number equals the index of the slot after the one just filled, so the next
  // search begins there: filling slot 2 gives the number 3 and a hint of 3.
  paragraph->Extra().ObjectSlotHint = static_cast<uint16_t>(std::min(index, 0xFFFF));
  m_paragraph = paragraph;
  if (m_embedded && m_embedded->Document() == nullptr) m_embedded->SetDocument(paragraph->Document());
  // Style text read while the object was detached can be resolved now that the paragraph's tables
  // are at hand.
  if (m_pendingStyleText) {
    m_style = std::make_unique<TWPTextStyle>(paragraph->Props());
    m_style->AttrsFromText(*m_pendingStyleText, false, false);
    m_pendingStyleText.reset();
  }
  return index;
}

// Hands ownership to the caller; if the result is dropped, the object is destroyed. A detached
// object gives null.
std::unique_ptr<TWPTextObj> TWPTextObj::Detach() {
  TWPTextObj::ObjectOrderChanged();
  TParagraph* paragraph = m_paragraph;
  if (paragraph == nullptr) return nullptr;
  // The notification goes out before anything is taken apart, so receivers still see the object in
  // its paragraph. The flag is already cleared by then.
  if (m_flags & wpobjfActive) {
    m_flags &= ~wpobjfActive;
    if (TWPRTFDataCollection* document = paragraph->Document()) {
      TWPNotifyArgs args;
      args.Paragraph = paragraph;
      args.Object = this;
      document->Notify(wpnObjectDeselected, args);
    }
  }
  const int k = ListIndex();
  if (paragraph->RefsData() && k > 0) {
    for (int i = 0; i < paragraph->CharCount(); ++i) {
      if (paragraph->RefsData()[i] == k) {
        paragraph->RefsData()[i] = 0;
        // The character stays in the text and is marked as having lost its object.
        paragraph->AttrsData()[i] |= kCharObjectDetached;
        paragraph->Include(psMustReformat);
      }
    }
    // Behind the text there are no characters to mark, but old references must still go, or they
    // would name the next object put into this slot.
    for (int i = paragraph->CharCount(); i < paragraph->Capacity(); ++i) {
      if (paragraph->RefsData()[i] == k) paragraph->RefsData()[i] = 0;
    }
  }
  std::unique_ptr<TWPTextObj> self;
  if (k > 0) {
    self = std::move(paragraph->ObjectListMut()[k - 1u]);
    paragraph->ObjectSlotEmptied(k);
  }
  m_paragraph = nullptr;
  return self;
}

// Gives -1 when the object isn't attached or no character refers to it. The remembered position is
// checked against the reference array first, so edits that shift text cost a new scan only when it
// no longer fits.
int TWPTextObj::Position() const {
  const int k = ListIndex();
  if (k == 0 || !m_paragraph->RefsData()) return -1;
  const int known = m_knownPosition;
  if (known >= 0 && known < m_paragraph->CharCount() && m_paragraph->RefsData()[known] == k) {
    // The remembered place holds this object; an earlier one may too only in a damaged paragraph.
    return known;
  }
  IndexParagraph(*m_paragraph);
  return m_knownPosition;
}

TWPTextObj* TWPTextObj::Partner() const { return Partner(nullptr, nullptr); }

TWPTextObj* TWPTextObj::Partner(TParagraph** partnerParagraph, int* partnerPosition) const {
  // Only an opening or closing object that is placed in the text can have a partner. The position
  // test also keeps FindPartner from walking from -1.
  if (m_paragraph == nullptr || !(IsOpening() || IsClosing()) || Position() < 0) return nullptr;
  const uint64_t order = g_objectOrder.load(std::memory_order_relaxed);
  // A failed search is remembered as well, so an object without a partner doesn't walk the
  // document on each call.
  if (m_knownPartnerOrder != order) {
    m_knownPartner = FindPartner();
    m_knownPartnerOrder = order;
  }
  TWPTextObj* found = m_knownPartner;
  if (found == nullptr) return nullptr;
  // The outputs are written only on success, and the position is asked for anew because text edits
  // can move the partner without changing the object order.
  if (partnerParagraph) *partnerParagraph = found->m_paragraph;
  if (partnerPosition) *partnerPosition = found->Position();
  return found;
}

// An opening object looks forward, a closing one backward. With a pair id the first object of the
// same type and id is taken; without one, nesting decides.
TWPTextObj* TWPTextObj::FindPartner() const {
  const bool forward = IsOpening();
  const int position = Position();
  TWPTextObj* found = nullptr;
  int depth = 0;
  WalkObjects(m_paragraph, position, forward, [&](TParagraph*, int, TWPTextObj* object) {
    // Objects of other types don't count towards the depth, so pairs of different types may
    // overlap.
    if (object == this || object->m_type != m_type) return false;
    bool match = false;
    if (m_pairId != 0) {
      match = object->m_pairId == m_pairId;
    } else if (forward ? object->IsOpening() : object->IsClosing()) {
      // In the sequence open, open, close, close, the first opening sees the second and goes to
      // depth 1. The first close brings it back to 0, and the second close is the match.
      ++depth;
    } else if (forward ? object->IsClosing() : object->IsOpening()) {
      if (depth == 0) {
        match = true;
      } else {
        --depth;
      }
    }
    if (!match) return false;
    found = object;
    return true;
  });
  return found;
}

std::u16string TWPTextObj::EnclosedText() const {
  if (IsClosing()) {
    const TWPTextObj* opening = Partner();
    // Ids alone can match two closing objects. Without the IsOpening test they would call each
    // other without end.
    return opening != nullptr && opening->IsOpening() ? opening->EnclosedText() : std::u16string();
  }
  if (!IsOpening()) return {};
  TParagraph* endParagraph = nullptr;
  int endPosition = 0;
  if (Partner(&endParagraph, &endPosition) == nullptr) return {};
  std::u16string text;
  int from = Position() + 1;
  for (TParagraph* p = m_paragraph; p != nullptr; p = p->NextInDocument()) {
    const int to = p == endParagraph ? endPosition : p->CharCount();
    for (int i = from; i < to; ++i) {
      // Characters that stand for objects are left out, so only plain text is returned. Each
      // paragraph end crossed adds a carriage return.
      if (p->ObjectRef(i) == 0) text.push_back(p->CharItem(i));
    }
    if (p == endParagraph) break;
    from = 0;
    text.push_back(u'\r');
  }
  return text;
}

std::u16string TWPTextObj::SourceText() const {
  if (m_flags & wpobjfSourceIsEnclosed) return EnclosedText();
  return std::u16string(m_source.begin(), m_source.end());
}

// The copy is detached, not active, and doesn't take over the destroy callback. It keeps the pair
// id, so copies of both halves still belong together. Pass the target paragraph when copying to
// another document, because the style and embedded object depend on it.
std::unique_ptr<TWPTextObj> TWPTextObj::Clone(TParagraph* paragraph) const {
  auto clone = std::make_unique<TWPTextObj>(m_type);
  clone->m_flags = m_flags & ~wpobjfActive;
  clone->m_frameFlags = m_frameFlags;
  clone->m_tag = m_tag;
  clone->m_name = m_name;
  clone->m_source = m_source;
  clone->m_class = m_class;
  if (m_extra) clone->m_extra = std::make_unique<std::vector<std::string>>(*m_extra);
  if (m_style) {
    TWPRTFProps* props = paragraph != nullptr ? paragraph->Props() : m_style->Props();
    clone->m_style = std::make_unique<TWPTextStyle>(props);
    // Font, colour and string values are indices: across table sets they travel by name.
    clone->m_style->AssignAttrs(*m_style);
    // A style id means something only in the style sheet it came from, so it is copied only when
    // both use the same tables.
    if (props == m_style->Props()) clone->m_style->SetStyleID(m_style->StyleID());
  }
  clone->m_pendingStyleText = m_pendingStyleText;
  clone->m_params = m_params;
  clone->m_iParam = m_iParam;
  clone->m_cParam = m_cParam;
  clone->m_pairId = m_pairId;
  clone->m_width = m_width;
  clone->m_height = m_height;
  clone->m_data1 = m_data1;
  clone->m_data2 = m_data2;
  clone->m_relX = m_relX;
  clone->m_relY = m_relY;
  clone->m_wrap = m_wrap;
  clone->m_objectRef = m_objectRef;
  if (m_embedded) {
    TWPRTFDataCollection* targetDocument = paragraph != nullptr ? paragraph->Document() : Document();
    // Within one document both objects share the embedded one, so a change to it shows in both.
    // Another document gets its own copy.
    if (targetDocument == Document()) {
      clone->m_embedded = m_embedded;
    } else {
      clone->m_embedded = m_embedded->CloneObject();
      if (clone->m_embedded) clone->m_embedded->SetDocument(targetDocument);
    }
  }
  return clone;
}

void TWPTextObj::SetPositionMode(int mode) {
  // Paired objects are left alone, as their place is in the text. For others any mode except 1 and
  // 2 clears the position bits.
  if (IsPaired() || IsOpening() || IsClosing()) return;
  uint32_t bits = 0;
  if (mode == 1) bits = wpobjfRelativeToParagraph;
  if (mode == 2) bits = wpobjfRelativeToPage;
  SetObjFlags((m_flags & ~wpobjfPositionMask) | bits);
}

int TWPTextObj::PositionMode() const {
  // The page bit wins if both bits are set; SetPositionMode itself never sets both.
  if (m_flags & wpobjfRelativeToPage) return 2;
  if (m_flags & wpobjfRelativeToParagraph) return 1;
  return 0;
}

// ---------------------------------------------------------------- object text form

std::string TWPTextObj::ToText(bool shortForm) const {
  std::string out;
  AddItem(out, "Type", m_type);
  // The mode, like several items below, is written only when it isn't zero. FromText leaves values
  // without an item alone, so reading back should start from a fresh object.
  if (const uint32_t mode = ObjFlagsToMode(m_flags); mode != 0) AddItem(out, "Mode", mode);
  if (m_frameFlags != 0) AddItem(out, "Frame", m_frameFlags);
  if (!m_name.empty()) {
    out.append("Name:");
    AddQuotedValue(out, m_name);
    out.push_back(';');
  }
  if (!shortForm && !m_class.empty()) {
    out.append("Class:");
    AddQuotedValue(out, m_class);
    out.push_back(';');
  }
  if (!m_source.empty()) {
    out.append("Source:");
    AddTextValue(out, m_source);
    out.push_back(';');
  }
  // Style text still waiting for a paragraph is written as it was read, so a detached object loses
  // nothing when saved.
  if (!shortForm && (m_style || m_pendingStyleText)) {
    out.append("Style:");
    AddTextValue(out, m_style ? m_style->AttrsToText(true, true, false, true) : *m_pendingStyleText);
    out.push_back(';');
  }
  if (m_extra) {
    out.append("Extra:");
    AddTextValue(out, ToCommaText(*m_extra));
    out.push_back(';');
  }
  if (!m_params.empty()) {
    out.append("Params:");
    AddTextValue(out, m_params);
    out.push_back(';');
  }
  if (m_iParam != 0) AddItem(out, "IParam", m_iParam);
  if (m_cParam != 0) AddItem(out, "CParam", m_cParam);
  // Types from merge field to SPAN are markers in the text without an extent, so their size,
  // offsets and wrap are left out.
  const bool noSize = (m_type >= wpobjMergeField && m_type <= wpobjSPANStyle) ||
                      (m_type == wpobjTextObject && m_name == "UNICODEC");
  if (!noSize) {
    AddItem(out, "Width", m_width);
    AddItem(out, "Height", m_height);
    if (m_relX != 0) AddItem(out, "RelX", m_relX);
    if (m_relY != 0) AddItem(out, "RelY", m_relY);
    AddItem(out, "Wrap", m_wrap);
  }
  if (m_embedded) AddItem(out, "Object", m_objectRef >= 0 ? m_objectRef : 0);
  return out;
}

// Item names are compared without case and surrounding blanks, and unknown ones are skipped. Items
// that are missing keep their present value, so the text is laid over the object instead of
// resetting it.
void TWPTextObj::FromText(std::string_view text) {
  TWPItemScanner scanner(text);
  std::string name, value;
  long long number = 0;
  TWPItemKind kind;
  // Limits the number before the cast, so an oversized value becomes the nearest int instead of
  // wrapping round.
  auto toInt = [](long long n) { return static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX)); };
  while ((kind = scanner.Next(name, value, number)) != TWPItemKind::None) {
    const std::string key = Upper(TrimBlanks(name));
    const bool isText = kind == TWPItemKind::Text || kind == TWPItemKind::Word;
    if (key == "TYPE") {
      if (number >= 0 && number < kTextObjTypeCount) SetObjType(static_cast<TWPTextObjType>(number));
    } else if (key == "MODE") {
      const uint32_t mapped = ModeMappedFlagMask();
      // Only flags the mode can express are replaced. Others, such as bit 5, survive because the
      // text form has no place for them.
      SetObjFlags((m_flags & ~mapped) | ModeToObjFlags(static_cast<uint32_t>(number) & ((1u << 18) - 1)));
    } else if (key == "FRAME") {
      SetFrameFlags(toInt(number));
    } else if (key == "NAME" && isText) {
      m_name = value;
    } else if (key == "CLASS" && isText) {
      m_class = value;
    } else if (key == "SOURCE" && isText) {
      m_source = value;
    } else if (key == "STYLE" && isText) {
      // Fonts and colours need the paragraph's tables; a detached object reads its style when attached.
      if (m_paragraph != nullptr) {
        if (!m_style) m_style = std::make_unique<TWPTextStyle>(m_paragraph->Props());
        m_style->AttrsFromText(value, false, false);
      } else {
        // The waiting text takes the place of an earlier style; Attach turns it into a new one.
        m_style.reset();
        m_pendingStyleText = value;
      }
    } else if (key == "EXTRA" && isText) {
      CreateExtra() = FromCommaText(value);
    } else if (key == "PARAMS" && isText) {
      m_params = value;
    } else if (key == "IPARAM") {
      m_iParam = toInt(number);
    } else if (key == "CPARAM") {
      m_cParam = toInt(number);
    } else if (key == "WIDTH") {
      SetWidth(toInt(number));
    } else if (key == "HEIGHT") {
      SetHeight(toInt(number));
    } else if (key == "RELX") {
      SetRelX(toInt(number));
    } else if (key == "RELY") {
      SetRelY(toInt(number));
    } else if (key == "WRAP") {
      SetWrap(toInt(number));
    } else if (key == "OBJECT") {
      m_objectRef = toInt(number);
    }
  }
}

bool TWPTextObj::LoadObjectData(const std::string& className, std::string_view base64Text) {
  const std::vector<uint8_t> data = DecodeBase64(base64Text);
  return LoadObjectStream(className, data);
}

bool TWPTextObj::LoadObjectStream(const std::string& className, std::span<const uint8_t> data) {
  // An object is embedded in every case; false means that the class couldn't be created or that it
  // refused the data.
  std::shared_ptr<TWPObject> object = TWPObjectClassRegistry::Create(className);
  if (!object) {
    // The data survives load and save even though the class is not available.
    auto dummy = std::make_shared<TWPODummyObject>(className);
    dummy->LoadFromData(data, m_flags | wpobjfLoaderFlag);
    SetEmbedded(std::move(dummy));
    return false;
  }
  // Set before loading, so the class can already reach its document while reading.
  object->SetDocument(Document());
  const bool ok = object->LoadFromData(data, m_flags | wpobjfLoaderFlag);
  SetEmbedded(std::move(object));
  return ok;
}

// ---------------------------------------------------------------- TWPTextObjList

TWPTextObj* TWPTextObjList::At(int index) const {
  if (index < 0 || index >= Count()) {
    throw EWPEngineError("Index value " + std::to_string(index) + " for this TWPTextObjList is incorrect");
  }
  return m_items[static_cast<size_t>(index)];
}

// At is called for its range check, which raises on a bad index. The list holds plain pointers, so
// the object itself lives on.
void TWPTextObjList::Delete(int index) {
  (void)At(index);
  m_items.erase(m_items.begin() + index);
}

int TWPTextObjList::IndexOf(const TWPTextObj* object) const {
  auto it = std::find(m_items.begin(), m_items.end(), object);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// ---------------------------------------------------------------- style sheet lookups

const TWPTextStyle* TWPStyleSheetLookup::FindStyle(std::string_view name, std::string_view className) const {
  if (m_props == nullptr) return nullptr;
  TWPRTFStyleElement* element = m_props->ParStyles().FindStyle(name, className, kAllDocuments);
  return element != nullptr ? &element->TextStyle() : nullptr;
}

// Id 0 means no base. A style whose id leads back to itself counts as having none, which stops the
// simplest loop.
const TWPTextStyle* TWPStyleSheetLookup::BasedOn(const TWPTextStyle& style) const {
  if (m_props == nullptr || style.StyleID() == 0) return nullptr;
  const TWPTextStyle* base = m_props->ParStyles().StyleById(style.StyleID());
  return base != &style ? base : nullptr;
}

// Ordered from the outermost base to the paragraph's own style, because values are laid in that
// order and later ones win: C based on B based on A gives A, B, C.
std::vector<const TWPTextStyle*> TWPStyleSheetLookup::StyleChain(const TParagraph& paragraph) const {
  std::vector<const TWPTextStyle*> chain;
  if (m_props == nullptr) return chain;
  const TWPTextStyle* style = paragraph.StyleID() != 0 ? m_props->ParStyles().StyleById(paragraph.StyleID()) : nullptr;
  // The sheet refuses cycles; the cap keeps a damaged chain finite all the same.
  while (style != nullptr && static_cast<int>(chain.size()) < TWPRTFStyleCollection::kMaxStyleChain) {
    chain.insert(chain.begin(), style);
    style = BasedOn(*style);
  }
  return chain;
}

// ---------------------------------------------------------------- TWPCharAttrStack

void LayCharValues(const TWPTextStyle& style, CharAttrRecord& record) {
  for (uint32_t slot : style.AttrSlots()) {
    const int code = AttrSlotCode(slot);
    const int value = AttrSlotValue(slot);
    // Values outside 16 bits and codes that aren't character attributes are skipped, leaving what
    // the record had.
    if (code >= 1 && code <= kCharAttrValueCount && value >= 0 && value <= 0xFFFF) record.Set(code, value);
  }
}

// Both arrays have the same size and are filled in step. m_depth counts the entries in use, so
// taking one off frees nothing and the room is used again.
void TWPCharAttrStack::Push(int pairId) {
  if (m_depth >= static_cast<int>(m_saved.size())) {
    m_saved.resize(m_saved.size() + kGrowStep);
    m_pairIds.resize(m_saved.size());
  }
  m_saved[static_cast<size_t>(m_depth)] = m_current;
  m_pairIds[static_cast<size_t>(m_depth)] = pairId;
  ++m_depth;
}

void TWPCharAttrStack::LayStyle(const TWPTextStyle& style, const IWPObjectStyleLookup* lookup, int nesting) {
  // Based-on styles first; a chain longer than this is a loop.
  if (lookup != nullptr && nesting < 32) {
    // The base goes first so that the style's own values, laid below, override it.
    if (const TWPTextStyle* base = lookup->BasedOn(style)) LayStyle(*base, lookup, nesting + 1);
  }
  LayCharValues(style, m_current);
}

// Builds the attributes in rising priority: document default, style chain, paragraph, then the
// objects before the index. An object at the index itself isn't applied yet, and pairs opened in
// an earlier paragraph aren't seen.
void TWPCharAttrStack::PrepareAttrStack(const TParagraph& paragraph, int upToIndex,
                                        const CharAttrRecord& documentDefault, const IWPObjectStyleLookup* lookup,
                                        bool dontUseSpanStyles) {
  m_depth = 0;
  m_current = documentDefault;
  if (lookup != nullptr) {
    for (const TWPTextStyle* style : lookup->StyleChain(paragraph)) {
      if (style != nullptr) LayCharValues(*style, m_current);
    }
  }
  LayCharValues(paragraph, m_current);
  if (dontUseSpanStyles) return;
  for (const auto& [pos, object] : paragraph.ObjectsInOrder()) {
    // Stopping here relies on the objects coming in rising position.
    if (pos >= upToIndex) break;
    ApplyObject(*object, lookup);
  }
}

// Returns whether the stack changed. The state is saved before anything is laid, so the matching
// close brings it back exactly.
bool TWPCharAttrStack::ApplyObject(const TWPTextObj& object, const IWPObjectStyleLookup* lookup) {
  if (object.IsOpening()) {
    // An opening without class or style saves nothing. Its close is then ignored, as long as its
    // id differs from the one on top.
    if (object.Class().empty() && object.Style() == nullptr) return false;
    Push(object.PairId());
    if (!object.Class().empty() && lookup != nullptr) {
      const TWPTextStyle* classStyle = nullptr;
      switch (object.ObjType()) {
        case wpobjHyperlink:
        case wpobjBookmark:
          classStyle = lookup->FindStyle("A", object.Class());
          // A style for the element A with this class comes first; one named like the class is the
          // fallback.
          if (classStyle == nullptr) classStyle = lookup->FindStyle(object.Class(), {});
          break;
        case wpobjSPANStyle:
          classStyle = lookup->FindStyle(object.Class(), "SPAN");
          break;
        default:
          classStyle = lookup->FindStyle(object.Class(), {});
          break;
      }
      if (classStyle != nullptr) LayStyle(*classStyle, lookup, 0);
    }
    // The object's own style is laid after the class style and overrides it.
    if (object.Style() != nullptr) LayStyle(*object.Style(), lookup, 0);
    return true;
  }
  // Only the innermost open pair can be closed. With ids 7 and then 8 open, a close for 7 is
  // ignored until 8 is closed.
  if (object.IsClosing() && m_depth > 0 && m_pairIds[static_cast<size_t>(m_depth - 1)] == object.PairId()) {
    --m_depth;
    m_current = m_saved[static_cast<size_t>(m_depth)];
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- class registry

namespace {

// Shared by the whole process; the lock guards all members. Keys are upper case, so every lookup
// has to go through Upper.
struct TRegistryState {
  std::mutex lock;
  std::map<std::string, TWPObjectCreator> creators;  // by upper-case name
  std::set<std::string> failed;                      // upper-case names whose creation raised
  bool builtInsDone = false;
};

TRegistryState& Registry() {
  // Created on first use, so registrations that run during static initialization of other files
  // find it ready.
  static TRegistryState state;
  return state;
}

// Call with the lock held. Running it before each change lets a later Register replace a built-in
// class, and keeps an unregistered one from coming back.
void EnsureBuiltIns(TRegistryState& state) {
  if (state.builtInsDone) return;
  state.builtInsDone = true;
  for (auto& [name, creator] : BuiltInObjectClasses()) state.creators[Upper(name)] = creator;
}

}  // namespace

void TWPObjectClassRegistry::Register(const std::string& name, TWPObjectCreator creator) {
  TRegistryState& state = Registry();
  std::lock_guard<std::mutex> guard(state.lock);
  EnsureBuiltIns(state);
  state.creators[Upper(name)] = std::move(creator);
  // A new creator deserves a new try, so an earlier failure of this name is forgotten.
  state.failed.erase(Upper(name));
}

void TWPObjectClassRegistry::Unregister(const std::string& name) {
  TRegistryState& state = Registry();
  std::lock_guard<std::mutex> guard(state.lock);
  EnsureBuiltIns(state);
  state.creators.erase(Upper(name));
}

bool TWPObjectClassRegistry::IsRegistered(const std::string& name) {
  TRegistryState& state = Registry();
  std::lock_guard<std::mutex> guard(state.lock);
  EnsureBuiltIns(state);
  return state.creators.count(Upper(name)) != 0;
}

// Null means that the name is unknown, that its creation raised now or earlier, or that the
// creator itself returned null. Only raising is remembered as a failure.
std::shared_ptr<TWPObject> TWPObjectClassRegistry::Create(const std::string& name) {
  TRegistryState& state = Registry();
  TWPObjectCreator creator;
  const std::string key = Upper(TrimBlanks(name));
  {
    std::lock_guard<std::mutex> guard(state.lock);
    EnsureBuiltIns(state);
    if (state.failed.count(key)) return nullptr;
    auto it = state.creators.find(key);
    if (it == state.creators.end()) return nullptr;
    // Copied so that it can run without the lock. A creator that uses the registry itself would
    // otherwise block on the mutex, which isn't recursive.
    creator = it->second;
  }
  try {
    return creator();
  } catch (...) {
    std::lock_guard<std::mutex> guard(state.lock);
    state.failed.insert(key);
    return nullptr;
  }
}

bool TWPObjectClassRegistry::HasFailed(const std::string& name) {
  TRegistryState& state = Registry();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.failed.count(Upper(TrimBlanks(name))) != 0;
}

// Lets Create call creators again that raised before; the registrations themselves are not
// touched.
void TWPObjectClassRegistry::ForgetFailures() {
  TRegistryState& state = Registry();
  std::lock_guard<std::mutex> guard(state.lock);
  state.failed.clear();
}

// ---------------------------------------------------------------- TWPObjectEnv

bool TWPObjectEnv::ResolvePlace(TParagraph*& paragraph, int& index) {
  // A given paragraph is used as it is. Otherwise the position source decides, and only without
  // one the document's cursor, where an existing selection is deleted first.
  if (paragraph == nullptr) {
    if (m_positionSource) {
      if (!m_positionSource(paragraph, index) || paragraph == nullptr) return false;
    } else {
      // At the document's cursor, in place of the selection.
      if (m_document == nullptr) return false;
      TWPRTFDataCursor& cursor = m_document->Cursor();
      if (cursor.SelectionExists(true)) cursor.DeleteSelection(false, true);
      paragraph = cursor.ActiveParagraph();
      index = cursor.ActivePos();
      // Tables and rows hold other paragraphs, so an object can't be put into them directly.
      if (paragraph == nullptr || paragraph->IsTable() || paragraph->IsRow()) return false;
    }
  }
  // An index out of range, such as -1, means the end of the paragraph.
  if (index < 0 || index > paragraph->CharCount()) index = paragraph->CharCount();
  return true;
}

TWPTextObj* TWPObjectEnv::PlaceObject(std::unique_ptr<TWPTextObj> object, TParagraph* paragraph, int index,
                                      char16_t code) {
  // At the cursor the placeholder takes the insert-point attributes, as typed text would.
  TWPRTFDataCursor* cursor = m_document != nullptr ? &m_document->Cursor() : nullptr;
  // Compared before the insertion, which may move the cursor; the answer is needed again
  // afterwards.
  const bool atCursor = cursor != nullptr && cursor->ActiveParagraph() == paragraph && cursor->ActivePos() == index;
  const uint32_t attr = atCursor ? cursor->InsertPointAttrIndex() : paragraph->CharAttrIndexForInput(index);
  // Undo has to record the paragraph before the placeholder goes in.
  RecordUndoFor(paragraph, wpuParChanged);
  TWPTextObj* placed = paragraph->InsertObjectAt(index, std::move(object), code, attr);
  if (placed == nullptr) return nullptr;
  paragraph->Include(psModified);
  paragraph->Include(psMustReformat);
  // A callback, when set, takes over what follows the insertion, including the cursor. Otherwise
  // the cursor steps behind the placeholder, but only if it stood at that place.
  if (m_inserted) {
    m_inserted(*paragraph, index);
  } else if (atCursor) {
    cursor->GotoPosition(paragraph, index + 1);
  }
  return placed;
}

TWPTextObj* TWPObjectEnv::InsertObject(const std::string& className, int width, int height, TParagraph* paragraph,
                                       int index, int pairKind) {
  if (!ResolvePlace(paragraph, index)) return nullptr;
  std::unique_ptr<TWPTextObj> object;
  const std::string key = Upper(TrimBlanks(className));
  if (key == "TWPOHORZLINE") {
    object = TWPTextObj::Create(wpobjHorizontalLine);
    object->SetWidth(width);
    object->SetHeight(height);
  } else if (key == "TWPTEXTOBJ") {
    object = TWPTextObj::Create(wpobjCustom);
  } else {
    std::shared_ptr<TWPObject> embedded = TWPObjectClassRegistry::Create(className);
    // Either image class falls back to the general one when it can't be created.
    if (!embedded && (key == "TWPOJPGIMAGE" || key == "TWPOGIFIMAGE")) {
      embedded = TWPObjectClassRegistry::Create("TWPOImage");
    }
    if (!embedded) return nullptr;
    embedded->SetWidthTW(width);
    embedded->SetHeightTW(height);
    embedded->SetDocument(m_document);
    object = TWPTextObj::Create(wpobjImage);
    object->SetEmbedded(std::move(embedded));
    object->SetWidth(width);
    object->SetHeight(height);
  }
  char16_t code = kObjCharSingle;
  if (pairKind == 1) {
    // Replaces all flags of the new object. No pair id is given here, so the caller has to set one
    // if the halves shouldn't be matched by nesting.
    object->SetObjFlags(wpobjfPaired | wpobjfOpening);
    code = kObjCharOpening;
  } else if (pairKind == 2) {
    object->SetObjFlags(wpobjfPaired | wpobjfClosing);
    code = kObjCharClosing;
  }
  return PlaceObject(std::move(object), paragraph, index, code);
}

TWPTextObj* TWPObjectEnv::FindObject(TWPTextObjType type, TParagraph* startParagraph, int startIndex,
                                     TParagraph** foundParagraph, int* foundIndex) const {
  if (startParagraph == nullptr) return nullptr;
  TWPTextObj* found = nullptr;
  // The walk starts behind the position it is given, so one less includes startIndex itself: 0
  // becomes -1 and the first character is looked at. It goes on through the following paragraphs,
  // and the outputs are written only on success.
  WalkObjects(startParagraph, startIndex - 1, true, [&](TParagraph* p, int pos, TWPTextObj* object) {
    if (object->ObjType() != type) return false;
    found = object;
    if (foundParagraph) *foundParagraph = p;
    if (foundIndex) *foundIndex = pos;
    return true;
  });
  return found;
}

TWPTextObj* TWPObjectEnv::InsertEmbedded(std::shared_ptr<TWPObject> object, TParagraph* paragraph, int index) {
  if (!object || !ResolvePlace(paragraph, index)) return nullptr;
  auto text = TWPTextObj::Create(wpobjImage);
  // The size is read before the object is moved away further down.
  text->SetWidth(object->WidthTW());
  text->SetHeight(object->HeightTW());
  object->SetDocument(m_document);
  text->SetEmbedded(std::move(object));
  return PlaceObject(std::move(text), paragraph, index, kObjCharSingle);
}

}  // namespace zant
