// Reading the native WPT format with the shared tag scanner.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "WPCodePages.h"
#include "WPHTMLEntities.h"
#include "WPHTMLTag.h"
#include "WPIONative.h"
#include "WPAttrInterfaces.h"
#include "WPIONativeShared.h"
#include "WPNumberStyles.h"
#include "WPObjectRecord.h"
#include "WPStyleSheet.h"

namespace zant {

namespace {

constexpr size_t kMagicWindow = 500;
constexpr size_t kMaxEntityLength = 32;
// When the cache of parsed attribute texts reaches this size it is emptied as a whole, which
// bounds its memory without tracking which entries are in use.
constexpr size_t kMaxParsedAttrTexts = 4096;

// Cells have no paragraph type of their own: "td" and "th" give a div, and the caller marks it as
// a cell through the psIsCell state. The remaining names are looked up as paragraph type names.
bool IsParagraphTag(std::string_view lowerName, TWPParagraphType& type) {
  if (lowerName == "td" || lowerName == "th") {
    type = wpPtDiv;
    return true;
  }
  return ParagraphTypeFromName(lowerName, type);
}

// A quoted attribute value as the writer escaped it; empty when the attribute is missing.
std::string Text(const TWPCustomHTMLTag& tag, std::string_view lowerName) {
  // The first attribute of that name wins. A missing attribute and an empty one give the same
  // result, so callers that must tell them apart ask HasAttribute first.
  for (size_t i = 0; i < tag.AttributeCount(); ++i) {
    if (tag.AttributeName(i) == lowerName) return DecodeWPTAttribute(tag.AttributeValue(i));
  }
  return {};
}

// Folds ASCII letters only, so the result does not depend on the locale; bytes above 127 must
// match exactly.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The state of one parse. Run splits the input into text, entities and tags; text gathers in m_run
// until FlushRun appends it to the paragraph on top of m_stack. HandleTag sends declarations to
// HandleDeclaration, which fill the number tables, and paragraph tags to OpenParagraph and
// CloseElement, which move the stack. A declaration must come before the paragraphs that use its
// number, because numbers are resolved when the paragraph is opened.
class TWPTReader::TImpl {
 public:
  TImpl(TWPTReader& reader) : m_reader(reader), m_document(reader.Document()), m_props(reader.Props()) {}

  void Run(TWPRTFDataBlock* body);

 private:
  struct TOpen {
    TParagraph* Paragraph;
    // The lower-case name an end tag must have to close this entry. Elements the reader adds
    // itself get a name too, so a later end tag can close them.
    std::string Tag;
    TParagraph* LastChild = nullptr;  // appending after it needs no walk along the children
  };

  TParagraph* Current() const { return m_stack.empty() ? nullptr : m_stack.back().Paragraph; }
  void FlushRun();
  void HandleTag(TWPCustomHTMLTag& tag);
  bool HandleDeclaration(TWPCustomHTMLTag& tag, const std::string& name);
  void OpenParagraph(TWPCustomHTMLTag& tag, TWPParagraphType type, bool cell);
  void FitStructure(TWPParagraphType type, bool& cell);
  void CloseElement(const std::string& name);
  TParagraph* NewParagraph(TWPParagraphType type);
  TParagraph* TextParagraph();
  void ReadEntity();
  std::string ReadData();
  void AddObject(TWPCustomHTMLTag& tag, int kind);
  std::unique_ptr<TWPTextObj> ObjectFromTag(const TWPCustomHTMLTag& tag) const;
  void ReadEmbeddedObject(TWPCustomHTMLTag& tag);
  void StartElement(TWPCustomHTMLTag& tag);
  void ReadVariable(TWPCustomHTMLTag& tag, bool withData);
  void ReadNumberStyle(TWPCustomHTMLTag& tag);
  void ReadParagraphStyle(TWPCustomHTMLTag& tag);
  void Repair(TWPRTFDataBlock& block);
  std::string AttrText(const TWPCustomHTMLTag& tag, bool& shortNames) const;
  int MapSection(int id) const;
  const TWPTextStyle& ParsedAttrs(const std::string& text, bool shortNames);
  void Message(std::string text) { m_reader.m_messages.push_back(std::move(text)); }

  TWPTReader& m_reader;
  TWPRTFDataCollection& m_document;
  TWPRTFProps& m_props;
  TWPRTFDataBlock* m_body = nullptr;
  // The block new top-level paragraphs go to: the body, or the block chosen by the "element" tag
  // being read.
  TWPRTFDataBlock* m_block = nullptr;
  // The open elements, outermost first. The paragraphs belong to the tree; the entries merely
  // point at them.
  std::vector<TOpen> m_stack;
  TParagraph* m_lastTop = nullptr;  // the last top-level paragraph made in the current block
  std::vector<TWPRTFDataBlock*> m_blocks;
  // Maps the file's character style numbers to attribute indexes of this document. Entry 0 stands
  // for text without attributes, and numbers skipped by the file also hold 0.
  std::vector<uint32_t> m_charStyles;
  // Maps the file's paragraph style numbers to style IDs of this document, as a style of the same
  // name may already exist here under another ID.
  std::vector<int> m_parStyles;
  // Opening members that still wait for their closing one, by the file's pair number. The key -1
  // is used for the open merge field, which has no number in the file.
  std::unordered_map<int, TWPTextObj*> m_openPairs;
  // Maps section IDs in the file to the IDs the document gave the sections made for them.
  std::unordered_map<int, int> m_sections;
  std::unordered_map<std::string, std::unique_ptr<TWPTextStyle>> m_parsedAttrs;
  std::u16string m_run;
  uint32_t m_attr = 0;
  // Set by "hy" and used up by the next character or object, which then carries the hyphenation
  // point.
  bool m_hyphen = false;
  // While this is not empty, text, entities and tags are passed over until the end tag of this
  // name.
  std::string m_skipUntil;
  bool m_ignoreFont = false;
  bool m_ignoreSize = false;
};

TWPTReader::TWPTReader(TWPRTFDataCollection* document) : TWPCustomTextReader(document) {}
TWPTReader::~TWPTReader() = default;

bool TWPTReader::UseForContents(std::span<const uint8_t> firstBytes) {
  const std::string_view text(reinterpret_cast<const char*>(firstBytes.data()),
                              std::min(firstBytes.size(), kMagicWindow));
  return text.find(kWPTMagic) != std::string_view::npos;
}

bool TWPTReader::UseForFormat(std::string_view name) { return IsWPTFormatName(name); }

// The start of the stream is read, checked and sought back before the base class prepares the
// parse, so a refusal raises its error before a block is chosen. The walk's state lives in m_impl
// for the length of one call, so number tables and open pairs do not carry over into the next
// document.
TWPRTFDataBlock* TWPTReader::Parse(TWPStream& stream) {
  // Nothing is built from bytes that are no WPT document.
  {
    std::vector<uint8_t> head(kMagicWindow);
    const int64_t start = stream.Position();
    // Shrinks the buffer to the bytes really read, so a short stream is not searched beyond its
    // end.
    head.resize(stream.Read(head.data(), head.size()));
    stream.Seek(start);
    if (!UseForContents(head)) throw EWPEngineError("The data is not in the WPT format (\"<!WPT_Format\" is missing)");
  }
  m_messages.clear();
  TWPRTFDataBlock* body = TWPCustomTextReader::Parse(stream);
  m_impl = std::make_unique<TImpl>(*this);
  m_impl->Run(body);
  m_impl.reset();
  SyncStreamPosition();
  return body;
}

// ---------------------------------------------------------------- the walk

void TWPTReader::TImpl::Run(TWPRTFDataBlock* body) {
  m_body = m_block = body;
  // The body is listed from the start, so Repair gives it a paragraph even when the file has no
  // content.
  m_blocks.push_back(body);
  const TWPOptionFlags& options = m_reader.Options();
  m_ignoreFont = options.IgnoreFonts || (m_reader.LoadOptions() & kLoadIgnoreFonts);
  m_ignoreSize = options.IgnoreFontSize || (m_reader.LoadOptions() & kLoadIgnoreFontSize);
  // Text in front of the first paragraph tag uses the reader's starting attribute; opening a
  // paragraph sets it back to 0.
  m_attr = m_reader.CurrentAttr();
  // Both tables get their entry 0 here, so number 0 is valid for lookups and means no style.
  m_charStyles.push_back(0);
  m_parStyles.push_back(0);
  for (;;) {
    const uint8_t* data = nullptr;
    // The buffer is scanned in place and consumed afterwards. Text may go on across several
    // buffers, because m_run is kept until the next tag or the end of the input.
    const size_t n = m_reader.PeekBytes(data);
    if (n == 0) break;
    size_t i = 0;
    for (; i < n; ++i) {
      const uint8_t b = data[i];
      if (b == '<' || b == '&') break;
      // Control bytes, line breaks and tabs among them, are layout of the file and not text. Bytes
      // in a skipped element are dropped in the same place.
      if (b < 32 || !m_skipUntil.empty()) continue;
      // Bytes 128 to 159 go through code page 1252, the others keep their value: 0x80 becomes
      // U+20AC, while 0xE9 stays U+00E9.
      m_run.push_back(b >= 128 && b < 160 ? SingleByteToUnicode(1252, b) : static_cast<char16_t>(b));
    }
    const bool special = i < n;
    const uint8_t b = special ? data[i] : 0;
    // The '<' or '&' is consumed as well, so ReadTag and ReadEntity start at the byte behind it.
    m_reader.ConsumeBytes(special ? i + 1 : i);
    if (!special) continue;
    if (b == '&') {
      if (m_skipUntil.empty()) ReadEntity();
      continue;
    }
    std::unique_ptr<TWPCustomHTMLTag> tag = TWPCustomHTMLTag::ReadTag(m_reader);
    if (tag->Kind() == wptagNone) {
      // A '<' that begins no tag is ordinary text and joins the run.
      if (m_skipUntil.empty()) m_run.push_back(u'<');
      continue;
    }
    // The run must be written before the tag takes effect, as the tag may change the attribute,
    // the paragraph or the block the text belongs to.
    FlushRun();
    HandleTag(*tag);
  }
  FlushRun();
  // Repair waits for the end of the input, because a table or row that is empty now could still
  // get content while the file is being read.
  for (TWPRTFDataBlock* block : m_blocks) Repair(*block);
}

// Appends the gathered text with the current attribute. An empty run returns before TextParagraph,
// so tags that follow each other directly create no stray paragraphs, and a waiting hyphenation
// point is kept.
void TWPTReader::TImpl::FlushRun() {
  if (m_run.empty()) return;
  TParagraph* p = TextParagraph();
  uint32_t value = m_attr;
  size_t start = 0;
  if (m_hyphen) {
    // The point belongs to a single character: after "hy" the run "tion" is appended as "t" with
    // the flag, then "ion" without it.
    p->AppendChars(m_run.data(), 1, value | kCharHyphenationPoint);
    m_hyphen = false;
    start = 1;
  }
  if (start < m_run.size()) p->AppendChars(m_run.data() + start, static_cast<int>(m_run.size() - start), value);
  m_run.clear();
}

// Reads a reference after its '&' and adds the character to the run. What cannot be resolved goes
// back into the text as it was written, with the '&' and the semicolon if there was one.
void TWPTReader::TImpl::ReadEntity() {
  std::string name;
  int b = -1;
  while (name.size() < kMaxEntityLength) {
    b = m_reader.ReadByte();
    const bool word = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                      (b == '#' && name.empty());
    if (!word) break;
    name.push_back(static_cast<char>(b));
    // Cleared so that a name stopped by the length limit leaves no byte behind that would be
    // unread below.
    b = -1;
  }
  const bool semicolon = b == ';';
  // The byte that ended the name belongs to the following text, unless it is the semicolon. At the
  // end of the input b is negative and there is nothing to give back.
  if (b >= 0 && !semicolon) m_reader.UnreadBytes(1);
  int64_t code = -1;
  if (name.size() > 1 && name[0] == '#') {
    code = 0;
    // The loop ends as soon as the value passes 0x10FFFF, so a long row of digits cannot overflow;
    // such a value becomes U+FFFD. A non-digit makes the reference unresolved, so "&#x41;" stays
    // text.
    for (size_t i = 1; i < name.size() && code <= 0x10FFFF; ++i) {
      if (name[i] < '0' || name[i] > '9') {
        code = -1;
        break;
      }
      code = code * 10 + (name[i] - '0');
    }
    if (code > 0x10FFFF) code = 0xFFFD;
  } else if (!name.empty()) {
    const TWPHTMLEntity* entity = FindHTMLEntity(name);
    code = entity != nullptr ? static_cast<int64_t>(entity->First) : -1;
  }
  if (code < 0) {
    m_run.push_back(u'&');
    for (char c : name) m_run.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    if (semicolon) m_run.push_back(u';');
    return;
  }
  if (code > 0xFFFF) {
    // Values beyond 16 bits become a surrogate pair. For 128512 (0x1F600) the rest is 0xF600,
    // which gives 0xD83D and 0xDE00.
    code -= 0x10000;
    m_run.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    m_run.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  } else {
    m_run.push_back(static_cast<char16_t>(code));
  }
}

// The raw bytes after a start tag up to the next "</", without comment markers.
std::string TWPTReader::TImpl::ReadData() {
  std::string data;
  int previous = -1;
  for (;;) {
    const int b = m_reader.ReadByte();
    if (b < 0) break;
    if (previous == '<' && b == '/') {
      data.pop_back();
      // Both bytes go back so that the main loop meets the whole end tag.
      m_reader.UnreadBytes(2);
      break;
    }
    // Bytes beyond the cap are still read but not stored, so the scan reaches the end tag and the
    // rest of the data does not turn up as document text.
    if (data.size() < kMaxObjectData) data.push_back(static_cast<char>(b));
    previous = b;
  }
  const size_t open = data.find("<!--");
  // What stands in front of the opening marker or behind the last closing one is dropped together
  // with the markers.
  if (open != std::string::npos) data.erase(0, open + 4);
  const size_t close = data.rfind("-->");
  if (close != std::string::npos) data.erase(close);
  return data;
}

// ---------------------------------------------------------------- paragraphs

TParagraph* TWPTReader::TImpl::NewParagraph(TWPParagraphType type) {
  if (m_block == nullptr) m_block = m_body;
  TParagraph* p = TParagraph::CreateParagraph(&m_props, m_block);
  p->SetParagraphType(type);
  // Deeper nesting than the cap continues at the level of the cap.
  while (m_stack.size() >= static_cast<size_t>(kMaxDepth)) m_stack.pop_back();
  if (!m_stack.empty()) {
    TOpen& parent = m_stack.back();
    // The remembered child is used only while it still has this parent; otherwise the slower
    // append finds the end itself.
    if (parent.LastChild != nullptr && parent.LastChild->ParentPar() == parent.Paragraph) {
      parent.LastChild->InsertAfter(p);
    } else {
      parent.Paragraph->AppendChild(p);
    }
    parent.LastChild = p;
  } else {
    // The last top-level paragraph may be in another block after a switch, so its block and level
    // are checked before inserting behind it.
    if (m_lastTop != nullptr && m_lastTop->Block() == m_block && m_lastTop->ParentPar() == nullptr) {
      m_lastTop->InsertAfter(p);
    } else {
      m_block->AppendParagraph(p);
    }
    m_lastTop = p;
  }
  return p;
}

// The paragraph text goes into; tables and rows get the cell they lack.
TParagraph* TWPTReader::TImpl::TextParagraph() {
  TParagraph* p = Current();
  if (p == nullptr) {
    p = NewParagraph(wpPtDiv);
    m_stack.push_back({p, "div"});
    return p;
  }
  // The two tests build on each other: text directly in a table first gets a row, then that row
  // gets a cell, and the cell is returned. Text directly in a row needs just the second step.
  if (p->IsTable()) {
    p = NewParagraph(wpPtTr);
    m_stack.push_back({p, "tr"});
  }
  if (p->IsRow()) {
    p = NewParagraph(wpPtDiv);
    p->Include(psIsCell);
    m_stack.push_back({p, "td"});
  }
  return p;
}

// Finds the attribute text under its short name "wsty" or its long name "wpsty", with the short
// one preferred. `shortNames` reports which was used, and the text must be parsed with that same
// setting.
std::string TWPTReader::TImpl::AttrText(const TWPCustomHTMLTag& tag, bool& shortNames) const {
  shortNames = tag.HasAttribute("wsty");
  const char* name = shortNames ? "wsty" : "wpsty";
  const int index = [&] {
    for (size_t i = 0; i < tag.AttributeCount(); ++i) {
      if (tag.AttributeName(i) == name) return static_cast<int>(i);
    }
    return -1;
  }();
  if (index < 0) return {};
  const std::string& raw = tag.AttributeValue(static_cast<size_t>(index));
  // A quoted value carries references; a bracketed one is taken as it is.
  if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) return DecodeWPTAttribute(raw);
  return raw;
}

// Paragraphs of a document share few attribute texts: each is parsed once.
const TWPTextStyle& TWPTReader::TImpl::ParsedAttrs(const std::string& text, bool shortNames) {
  std::string key = text;
  // The same text can mean different things with short and with long names, so the form is part of
  // the key.
  key.push_back(shortNames ? 's' : 'l');
  auto found = m_parsedAttrs.find(key);
  if (found != m_parsedAttrs.end()) return *found->second;
  // Clearing ends the references returned earlier, so a caller must be done with its result before
  // asking again.
  if (m_parsedAttrs.size() >= kMaxParsedAttrTexts) m_parsedAttrs.clear();
  auto style = std::make_unique<TWPTextStyle>(&m_props);
  style->AttrsFromText(text, false, shortNames);
  return *m_parsedAttrs.emplace(std::move(key), std::move(style)).first->second;
}

// An ID without a declaration read so far is passed on unchanged.
int TWPTReader::TImpl::MapSection(int id) const {
  auto found = m_sections.find(id);
  return found != m_sections.end() ? found->second : id;
}

// Makes the open elements fit a new element: cells go into rows, rows into tables, and anything else met
// in a table or row goes into a cell of its own.
void TWPTReader::TImpl::FitStructure(TWPParagraphType type, bool& cell) {
  // Finds the innermost open table, row or cell; plain paragraphs above it on the stack count as
  // not closed.
  auto structural = std::find_if(m_stack.rbegin(), m_stack.rend(), [](const TOpen& o) {
    return o.Paragraph->IsRow() || o.Paragraph->IsTable() || o.Paragraph->IsCell();
  });
  TParagraph* parent = Current();
  if (cell || type == wpPtTr) {
    const bool wantRow = cell;
    if (parent != nullptr && (wantRow ? parent->IsRow() : parent->IsTable())) return;
    if (wantRow && parent != nullptr && parent->IsTable()) {
      Message("WPT READER: <TR> missing");
      m_stack.push_back({NewParagraph(wpPtTr), "tr"});
      return;
    }
    // The element that should hold it is open further up: the ones in between were not closed.
    const bool holderOpen = structural != m_stack.rend() &&
                            (wantRow ? structural->Paragraph->IsCell() : structural->Paragraph->IsRow()) &&
                            structural->Paragraph->ParentPar() != nullptr &&
                            (wantRow ? structural->Paragraph->ParentPar()->IsRow() : structural->Paragraph->ParentPar()->IsTable());
    // With table, tr, td and p open, a new "td" finds the old cell, whose parent is the row. The p
    // and the old td are popped, and the new cell becomes a sibling.
    if (holderOpen) {
      if (wantRow) Message("WPT READER: </TD> missing");
      TParagraph* holder = structural->Paragraph->ParentPar();
      while (!m_stack.empty() && m_stack.back().Paragraph != holder) m_stack.pop_back();
      if (!m_stack.empty()) return;
    }
    if (wantRow) Message("WPT READER: <TR> missing");
    // A table cannot stand directly in a row, so the row first gets a cell to hold it.
    if (parent != nullptr && parent->IsRow()) {
      TParagraph* holder = NewParagraph(wpPtDiv);
      holder->Include(psIsCell);
      m_stack.push_back({holder, "td"});
    }
    // No fitting holder is open, so a table is made at the current place. A "tr" met inside an
    // open cell thus starts a nested table there.
    m_stack.push_back({NewParagraph(wpPtTable), "table"});
    if (wantRow) m_stack.push_back({NewParagraph(wpPtTr), "tr"});
    return;
  }
  if (parent != nullptr && parent->IsTable()) {
    m_stack.push_back({NewParagraph(wpPtTr), "tr"});
    parent = Current();
  }
  if (parent != nullptr && parent->IsRow()) {
    // A table in a row needs a cell around it, whereas another paragraph can take the cell state
    // itself and needs no extra level.
    if (type == wpPtTable) {
      TParagraph* holder = NewParagraph(wpPtDiv);
      holder->Include(psIsCell);
      m_stack.push_back({holder, "td"});
    } else {
      cell = true;
    }
  }
}

// The order matters: the structure is fitted first, then the paragraph is created, then states,
// attributes and style are set. It is pushed last, so until then Current() still gives its parent.
void TWPTReader::TImpl::OpenParagraph(TWPCustomHTMLTag& tag, TWPParagraphType type, bool cell) {
  if (type == wpPtTable || type == wpPtTr) cell = false;
  FitStructure(type, cell);
  TParagraph* p = NewParagraph(type);
  uint64_t states = StatesFromMode(tag.GetAttributeInt("mode", 0));
  // The cell and section bits come from the element itself, not from a number in the file.
  const int64_t extra = std::max(0, tag.GetAttributeInt("states", 0));
  states |= ExtraStates(static_cast<uint64_t>(extra));
  if (cell) states |= ParStateBit(psIsCell);
  // "section" begins a new section at this paragraph, while "secid" merely records which section
  // it belongs to.
  if (tag.HasAttribute("section")) {
    states |= ParStateBit(psNewSection);
    p->SetSectionID(MapSection(tag.GetAttributeInt("section", 0)));
  } else if (tag.HasAttribute("secid")) {
    p->SetSectionID(MapSection(tag.GetAttributeInt("secid", 0)));
  }
  p->SetParStates(states | ParStateBit(psMustReformat) | ParStateBit(psModified));
  // A "th" marks the whole row as a header row, not the cell alone.
  if (tag.IsTag("th") && Current() != nullptr && Current()->IsRow()) Current()->Include(psHeaderRow);
  const int cs = tag.GetAttributeInt("cs", 0);
  // A number that was not declared before is ignored, and the paragraph keeps its default
  // attribute.
  if (cs > 0 && static_cast<size_t>(cs) < m_charStyles.size()) p->SetDefaultCharAttr(m_charStyles[static_cast<size_t>(cs)]);
  if (tag.HasAttribute("splittag")) p->SetSplitTag(tag.GetAttributeInt("splittag", 0));
  if (tag.HasAttribute("dspl")) p->SetDisplayAttrSlots(static_cast<uint16_t>(tag.GetAttributeInt("dspl", 0)));
  bool shortNames = false;
  const std::string attrs = AttrText(tag, shortNames);
  if (!attrs.empty()) {
    const TWPTextStyle& parsed = ParsedAttrs(attrs, shortNames);
    p->AssignAttrRange(parsed, 1, 255);
    // Tab stops are copied in a call of their own besides the attribute range.
    p->CopyTabsFrom(parsed);
  }
  // Must follow the assignment above, which could set the attribute again.
  if (m_reader.Options().IgnoreKeepN) p->DeleteAttr(WPAT_ParKeepN);
  const TWPOptionFlags& options = m_reader.Options();
  if (!options.NoStyles && !options.BaseText) {
    const int base = tag.GetAttributeInt("base", 0);
    if (base > 0 && static_cast<size_t>(base) < m_parStyles.size()) p->SetStyleID(m_parStyles[static_cast<size_t>(base)]);
  }
  if (tag.HasAttribute("name")) p->SetStyleText(Text(tag, "name"));
  if (tag.HasAttribute("class")) p->SetParStyleByName(Text(tag, "class"));
  // Attributes do not run on from one paragraph into the next; text needs a "c" tag of its own
  // after this.
  m_attr = 0;
  m_stack.push_back({p, tag.LowerName()});
}

// Closes the innermost open element of that name and those opened inside it. With table, tr, td
// and p open, "</tr>" leaves just the table. An end tag without a matching element changes nothing
// on the stack.
void TWPTReader::TImpl::CloseElement(const std::string& name) {
  auto open = std::find_if(m_stack.rbegin(), m_stack.rend(), [&](const TOpen& o) { return o.Tag == name; });
  if (open == m_stack.rend()) {
    if (name == "td" || name == "th") Message("WPT READER: <TD> missing");
    return;
  }
  // Turns the reverse iterator into the forward one for the same entry, so the found element
  // itself is erased too.
  m_stack.erase(std::next(open).base(), m_stack.end());
}

// ---------------------------------------------------------------- objects

// An object with the properties the tag gives.
std::unique_ptr<TWPTextObj> TWPTReader::TImpl::ObjectFromTag(const TWPCustomHTMLTag& tag) const {
  bool shortNames = false;
  auto object = TWPTextObj::Create(wpobjCustom);
  // The attribute text is applied first, so the separate class, params and otag values win over
  // what it holds.
  object->FromText(AttrText(tag, shortNames));
  if (tag.HasAttribute("class")) object->SetClass(Text(tag, "class"));
  if (tag.HasAttribute("params")) object->SetParams(Text(tag, "params"));
  if (tag.HasAttribute("otag")) object->SetTag(tag.GetAttributeInt("otag", -1));
  // A member is opening or closing, never both.
  if (object->IsOpening() && object->IsClosing()) object->SetObjFlags(object->ObjFlags() & ~wpobjfClosing);
  return object;
}

// Appends an object read from a tag without data: kind 1 opens a pair, 2 closes one, and 0 keeps
// the flags from the attribute text.
void TWPTReader::TImpl::AddObject(TWPCustomHTMLTag& tag, int kind) {
  std::unique_ptr<TWPTextObj> object = ObjectFromTag(tag);
  const int pairTag = tag.GetAttributeInt("tag", 0);
  // The character is limited to 1 through 0xFFFF, so the narrowing cast loses nothing and a zero
  // code cannot arise.
  char16_t code = static_cast<char16_t>(std::clamp(tag.GetAttributeInt("ch", kObjCharSingle), 1, 0xFFFF));
  if (kind == 1) {
    object->SetObjFlags((object->ObjFlags() & ~wpobjfClosing) | wpobjfPaired | wpobjfOpening);
    // The file's numbers serve only to match members during this parse; the pair gets a fresh ID,
    // as the same number may occur in other files loaded into the document.
    object->SetPairId(TWPTextObj::NewPairId());
    if (pairTag != 0) m_openPairs[pairTag] = object.get();
  } else if (kind == 2) {
    object->SetObjFlags((object->ObjFlags() & ~wpobjfOpening) | wpobjfPaired | wpobjfClosing);
    auto found = m_openPairs.find(pairTag);
    if (found != m_openPairs.end() && pairTag != 0) {
      object->SetPairId(found->second->PairId());
      // A closing member that names no type of its own takes that of its opening one.
      if (object->ObjType() == wpobjCustom) object->SetObjType(found->second->ObjType());
      m_openPairs.erase(found);
    } else {
      // Without a known opening member the closing one gets an ID of its own, so it does not join
      // a foreign pair.
      object->SetPairId(TWPTextObj::NewPairId());
    }
  }
  FlushRun();
  TParagraph* p = TextParagraph();
  uint32_t value = m_attr;
  if (m_hyphen) {
    value |= kCharHyphenationPoint;
    m_hyphen = false;
  }
  p->AppendObject(std::move(object), code, value);
}

void TWPTReader::TImpl::ReadEmbeddedObject(TWPCustomHTMLTag& tag) {
  const std::string dataKind = Text(tag, "data");
  // Raw embedded data says how many bytes it has, as they may hold anything; other data is Base64 text.
  const bool raw = dataKind.find("embedded") != std::string::npos;
  std::string text;
  if (raw) {
    const size_t size = std::min(static_cast<size_t>(std::max(0, tag.GetAttributeInt("size", 0))), kMaxObjectData);
    // The size is tested before reading, so no byte behind the data is taken.
    for (int b; text.size() < size && (b = m_reader.ReadByte()) >= 0;) text.push_back(static_cast<char>(b));
  } else {
    text = ReadData();
  }
  std::unique_ptr<TWPTextObj> object = ObjectFromTag(tag);
  const char16_t code = static_cast<char16_t>(std::clamp(tag.GetAttributeInt("ch", kObjCharSingle), 1, 0xFFFF));
  // The data has been read by now even if the object is then dropped, so its bytes are not taken
  // for text or tags.
  if (dataKind.rfind("wpvcl-binary", 0) == 0 && !m_reader.Options().NoImages) {
    std::vector<uint8_t> bytes;
    if (raw) {
      bytes.assign(text.begin(), text.end());
    } else {
      DecodeBase64(text, bytes);
    }
    std::shared_ptr<TWPObject> embedded = TWPObjectRecord::Load(bytes, &m_document);
    // An object that cannot be made from its data is dropped.
    if (!embedded) return;
    object->SetEmbedded(std::move(embedded));
  } else if (m_reader.Options().NoImages) {
    return;
  }
  FlushRun();
  TParagraph* p = TextParagraph();
  p->AppendObject(std::move(object), code, m_attr);
}

// ---------------------------------------------------------------- declarations

void TWPTReader::TImpl::ReadVariable(TWPCustomHTMLTag& tag, bool withData) {
  const std::string name = Text(tag, "name");
  const std::string dataKind = Text(tag, "data");
  std::string data = withData ? ReadData() : std::string();
  const TWPOptionFlags& options = m_reader.Options();
  if (options.NoVariables || options.DontAddRTFVariables || options.ClipboardOperation ||
      (m_reader.LoadOptions() & kLoadNoVariables) || name.empty()) {
    return;
  }
  TWPRTFExtraDataCollection& variables = m_document.RTFVariables();
  const bool binary = dataKind == "binary";
  TWPRTFExtraDataItem* item = variables.FindVariable(name, binary ? wpxBinaryVariable : wpxTextVariable);
  if (item == nullptr) {
    item = variables.Add();
    item->SetName(name);
  }
  item->SetMode(binary ? wpxBinaryVariable : wpxTextVariable);
  item->SetText(Text(tag, "text"));
  if (tag.HasAttribute("subtype")) item->SetSubType(static_cast<TWPRTFExtraSubType>(tag.GetAttributeInt("subtype", 0) & 7));
  if (tag.HasAttribute("options")) item->SetOptions(static_cast<uint8_t>(tag.GetAttributeInt("options", 0)));
  if (binary) {
    std::vector<uint8_t> bytes;
    DecodeBase64(data, bytes);
    // Old contents must go first, since an empty value writes nothing and would leave them in
    // place.
    item->Data().Clear();
    if (!bytes.empty()) item->Data().Write(bytes.data(), bytes.size());
  }
}

void TWPTReader::TImpl::ReadNumberStyle(TWPCustomHTMLTag& tag) {
  const int id = tag.GetAttributeInt("id", 0);
  if (id <= 0) return;
  TWPRTFNumberStyleCollection& styles = m_props.NumberStyles();
  // Number styles keep the ID from the file, unlike paragraph styles. One that already has this ID
  // is changed in place; otherwise it is added under it.
  TWPRTFStyleElement* style = styles.NumberStyleById(id);
  if (style == nullptr) style = styles.AddStyle(Text(tag, "name"), kAllDocuments, id);
  if (style == nullptr) return;
  style->SetGroup(tag.GetAttributeInt("group", 0));
  style->SetLevel(tag.GetAttributeInt("level", 0));
  if (tag.HasAttribute("name")) style->SetName(Text(tag, "name"));
  bool shortNames = false;
  const std::string text = AttrText(tag, shortNames);
  style->TextStyle().AttrsFromText(text, false, shortNames);
  styles.Invalidate();
}

// Matches styles by name. An existing one gets the file's attributes unless styles are to be kept,
// and a new one is made if the options allow it.
void TWPTReader::TImpl::ReadParagraphStyle(TWPCustomHTMLTag& tag) {
  const TWPOptionFlags& options = m_reader.Options();
  if (options.OnlyBody) return;
  const uint32_t load = m_reader.LoadOptions();
  const std::string name = Text(tag, "name");
  TWPRTFStyleCollection& sheet = m_props.ParStyles();
  const int existing = name.empty() ? 0 : sheet.StyleIdByName(name);
  TWPRTFStyleElement* style = existing != 0 ? sheet.StyleElementById(existing) : nullptr;
  const bool created = style == nullptr;
  if (created) {
    if (options.NoStyles || (load & (kLoadNoStyles | kLoadNoNewStyles))) return;
    style = sheet.AddStyle(name, kAllDocuments);
  }
  const int nr = tag.GetAttributeInt("nr", 0);
  if (nr > 0 && nr < kMaxDeclarations) {
    if (static_cast<size_t>(nr) >= m_parStyles.size()) m_parStyles.resize(static_cast<size_t>(nr) + 1, 0);
    // Recorded before the return below, so paragraphs still find an existing style whose own
    // settings are left alone.
    m_parStyles[static_cast<size_t>(nr)] = style->ID();
  }
  if ((!created && (load & kLoadKeepStyles)) || options.NoStyles || (load & kLoadNoStyles)) return;
  bool shortNames = false;
  const std::string text = AttrText(tag, shortNames);
  style->TextStyle().AttrsFromText(text, false, shortNames);
  const int base = tag.GetAttributeInt("base", 0);
  // The base style must have been declared earlier in the file; an unknown number leaves the base
  // unset.
  if (base > 0 && static_cast<size_t>(base) < m_parStyles.size()) sheet.SetBasedOn(*style, m_parStyles[static_cast<size_t>(base)]);
  if (tag.GetAttributeInt("default", 0) == 1) style->SetIsDefault(true);
  if (tag.HasAttribute("next")) style->SetNextStyleName(Text(tag, "next"));
  if (tag.HasAttribute("locked")) style->SetLocked(static_cast<uint8_t>(tag.GetAttributeInt("locked", 0)));
  if (tag.HasAttribute("kind")) style->SetKind(tag.GetAttributeInt("kind", 0));
  if (tag.HasAttribute("group")) style->SetGroup(tag.GetAttributeInt("group", 0));
  if (tag.HasAttribute("level")) style->SetLevel(tag.GetAttributeInt("level", 0));
  sheet.Invalidate();
}

// Chooses the block for the content up to "</element>". Content that is not wanted is passed over
// through m_skipUntil. An unknown kind name counts as the body, and an empty range as all pages.
void TWPTReader::TImpl::StartElement(TWPCustomHTMLTag& tag) {
  const std::string kindName = Text(tag, "kind");
  const std::string rangeName = Text(tag, "range");
  TWPPagePropertyKind kind = wpIsBody;
  for (int k = 0; k < kPagePropertyKindCount; ++k) {
    if (SameNoCase(PagePropertyKindName(static_cast<TWPPagePropertyKind>(k)), kindName)) {
      kind = static_cast<TWPPagePropertyKind>(k);
    }
  }
  TWPPagePropertyRange range = wpraOnAllPages;
  if (!rangeName.empty() && !PagePropertyRangeFromName(rangeName, range)) {
    Message("Wrong parameters for <Element>");
    m_skipUntil = "element";
    return;
  }
  const bool headerOrFooter = kind == wpIsHeader || kind == wpIsFooter;
  // These kinds are blocks beside the body. They are left out when inserting, as a fragment has
  // just body text to merge.
  const bool separate = headerOrFooter || kind == wpIsFootnote || kind == wpIsOwnerSelected;
  if ((separate && (m_reader.LoadingForInsert() || m_reader.Options().OnlyBody ||
                    (m_reader.LoadOptions() & kLoadNoHeadersFooters))) ||
      kind == wpIsDeleted || kind == wpIsLoadedBody) {
    m_skipUntil = "element";
    return;
  }
  m_stack.clear();
  // Selecting a block may clear it: nothing made before is appended to or paired with any more.
  m_lastTop = nullptr;
  m_openPairs.clear();
  if (kind == wpIsBody) {
    m_block = m_body;
    return;
  }
  // Footnote blocks may share name and range; each element is a block of its own. Headers and footers of
  // a section of their own are blocks beside the document's ones of the same kind and range.
  const int section = tag.HasAttribute("section") ? MapSection(tag.GetAttributeInt("section", 0)) : 0;
  if (kind == wpIsFootnote) {
    m_block = m_document.AddBlock(kind, range, Text(tag, "name"));
  } else if (section != 0) {
    m_block = nullptr;
    // A block made earlier for the same section, kind, range and name is used again; a new one is
    // added only when none matches.
    for (int n = 0; n < m_document.BlockCount() && m_block == nullptr; ++n) {
      TWPRTFDataBlock* b = m_document.BlockAt(n);
      if (b->Kind() == kind && b->Range() == range && b->Name() == Text(tag, "name") && b->UsedForSectionID() == section)
        m_block = b;
    }
    if (m_block == nullptr) m_block = m_document.AddBlock(kind, range, Text(tag, "name"));
  } else {
    m_block = m_reader.SelectBlock(kind, range, Text(tag, "name"));
  }
  if (m_block == nullptr) {
    m_skipUntil = "element";
    return;
  }
  // A block holding nothing but one empty paragraph loses it, or the content read would start
  // behind a blank line.
  if (m_block->FirstPar() != nullptr && m_block->FirstPar()->IsEmpty() && m_block->FirstPar()->NextPar() == nullptr) {
    TParagraph::Destroy(m_block->FirstPar());
  }
  m_block->SetReadonly(tag.GetAttributeInt("readonly", 0) == 1);
  if (tag.HasAttribute("section")) m_block->SetUsedForSectionID(MapSection(tag.GetAttributeInt("section", 0)));
  // A block chosen twice is listed once, so Repair walks it one time.
  if (std::find(m_blocks.begin(), m_blocks.end(), m_block) == m_blocks.end()) m_blocks.push_back(m_block);
}

// Declarations that may stand anywhere; false when the tag is none of them.
bool TWPTReader::TImpl::HandleDeclaration(TWPCustomHTMLTag& tag, const std::string& name) {
  const TWPOptionFlags& options = m_reader.Options();
  const uint32_t load = m_reader.LoadOptions();
  bool shortNames = false;
  if (name == "c") {
    const int nr = tag.GetAttributeInt("nr", 0);
    // Number 0 returns to text without attributes. An undeclared number leaves the current
    // attribute as it is.
    if (nr >= 0 && static_cast<size_t>(nr) < m_charStyles.size()) m_attr = m_charStyles[static_cast<size_t>(nr)];
  } else if (name == "cs") {
    const int nr = tag.GetAttributeInt("nr", 0);
    if (nr <= 0 || nr >= kMaxDeclarations) return true;
    const uint32_t index = CharAttrFromText(m_props, AttrText(tag, shortNames), m_ignoreFont, m_ignoreSize);
    // Numbers may come in any order; the table grows to the highest and gaps are filled with 0.
    if (static_cast<size_t>(nr) >= m_charStyles.size()) m_charStyles.resize(static_cast<size_t>(nr) + 1, 0);
    m_charStyles[static_cast<size_t>(nr)] = index;
  } else if (name == "hy") {
    m_hyphen = true;
  } else if (name == "begin" || name == "end" || (name == "txtobj" && tag.Kind() == wptagEmpty)) {
    // A block's closing of pairs left open adds nothing: the opening members stay as they were written.
    if (tag.Name() == "END") return true;
    const bool pairedFlags = name == "txtobj" && tag.HasAttribute("tag");
    AddObject(tag, name == "begin" ? 1 : name == "end" ? 2 : (pairedFlags ? 0 : 0));
  } else if (name == "globalpageformat") {
    // Page setup belongs to the whole document, so an insertion must not replace it.
    if (!options.NoPageInfo && !m_reader.LoadingForInsert() && !(load & kLoadNoPageData)) {
      m_document.Header().FromText(Text(tag, "wpcss"));
    }
  } else if (name == "standardfont") {
    if (!options.NoDefaultFont && !options.ClipboardOperation && !m_reader.LoadingForInsert()) {
      m_document.DefaultAttributes().SetIndex(
          CharAttrFromText(m_props, Text(tag, "wpcss"), m_ignoreFont, m_ignoreSize));
    }
  } else if (name == "sectionpageformat") {
    if (!options.NoPageInfo && !m_reader.LoadingForInsert() && !(load & kLoadNoPageData) &&
        m_sections.size() < static_cast<size_t>(kMaxDeclarations)) {
      TWPRTFSectionProps* section = m_document.NewSection();
      section->FromText(Text(tag, "wpcss"));
      if (tag.HasAttribute("select")) section->SetSelect(static_cast<uint32_t>(tag.GetAttributeInt("select", 0)));
      // Paragraphs name sections by the file's ID, so the new ID has to be on record before they
      // are read.
      m_sections[tag.GetAttributeInt("id", 0)] = section->SectionID();
    }
  } else if (name == "variable") {
    ReadVariable(tag, tag.Kind() == wptagStart);
  } else if (name == "nstyle") {
    ReadNumberStyle(tag);
  } else if (name == "pstyle") {
    ReadParagraphStyle(tag);
  } else if (name == "newsection") {
    TParagraph* p = Current();
    // An empty current paragraph becomes the start of the section itself. Otherwise the open
    // elements are closed and a new top-level paragraph takes that role.
    if (p == nullptr || !p->IsEmpty()) {
      m_stack.clear();
      p = NewParagraph(wpPtDiv);
      m_stack.push_back({p, "div"});
    }
    if (tag.GetAttributeInt("pagebreak", 0) == 1) p->Include(psNewPage);
    p->Include(psNewSection);
    p->SetSectionID(m_document.NewSection()->SectionID());
  } else {
    return false;
  }
  return true;
}

// Handles a tag in a fixed order: skipping first, then end tags, then declarations, and last the
// tags that open content. Run has written the text before the tag by this point.
void TWPTReader::TImpl::HandleTag(TWPCustomHTMLTag& tag) {
  const std::string& name = tag.LowerName();
  if (tag.Kind() == wptagComment || tag.Kind() == wptagProcessing) return;
  if (!m_skipUntil.empty()) {
    // Only the matching end tag ends the skipping; reading then goes on in the body with nothing
    // open.
    if (tag.Kind() == wptagEnd && name == m_skipUntil) {
      m_skipUntil.clear();
      m_block = m_body;
      m_stack.clear();
      m_lastTop = nullptr;
    }
    return;
  }
  if (tag.Kind() == wptagEnd) {
    if (name == "element") {
      m_block = m_body;
      m_stack.clear();
      m_lastTop = nullptr;
      // Pairs do not reach across blocks, so an opening member left over here is not matched
      // later.
      m_openPairs.clear();
    } else if (name == "mergefield") {
      FlushRun();
      TWPTextObj* object = TextParagraph()->AppendNewObject(wpobjMergeField, true, true);
      auto found = m_openPairs.find(-1);
      if (found != m_openPairs.end()) {
        // The closing member takes the ID and name of the opening one, as its end tag has no
        // attributes to supply them.
        object->SetPairId(found->second->PairId());
        object->SetName(found->second->Name());
        m_openPairs.erase(found);
      }
    } else {
      TWPParagraphType type;
      if (IsParagraphTag(name, type)) CloseElement(name);
    }
    return;
  }
  if (HandleDeclaration(tag, name)) return;
  TWPParagraphType type;
  if (tag.Kind() == wptagStart || tag.Kind() == wptagEmpty) {
    if (name == "txtobj") {
      ReadEmbeddedObject(tag);
    } else if (name == "element") {
      StartElement(tag);
    } else if (name == "foot") {
      m_skipUntil = "foot";
    } else if (name == "mergefield") {
      FlushRun();
      TWPTextObj* object = TextParagraph()->AppendNewObject(wpobjMergeField, true, false);
      object->SetName(Text(tag, "name"));
      object->SetSource(Text(tag, "command"));
      object->SetPairId(TWPTextObj::NewPairId());
      m_openPairs[-1] = object;
    } else if (IsParagraphTag(name, type)) {
      OpenParagraph(tag, type, name == "td" || name == "th");
      // An empty tag has no end tag, so the paragraph just pushed is closed at once.
      if (tag.Kind() == wptagEmpty) CloseElement(name);
    }
  }
}

// Rows without cells and tables without rows go; every block keeps a paragraph.
void TWPTReader::TImpl::Repair(TWPRTFDataBlock& block) {
  // Collected first and destroyed afterwards, because removing a paragraph during the walk would
  // break the step to the next one.
  std::vector<TParagraph*> doomed;
  for (TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if ((p->IsRow() && p->ChildPar() == nullptr) || (p->IsTable() && p->ChildPar() == nullptr)) doomed.push_back(p);
  }
  // Goes backwards, so later and deeper paragraphs are removed before those in front of them. The
  // parent is fetched before its child is destroyed, and a table that thereby loses its last row
  // goes too.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    TParagraph* p = *it;
    TParagraph* parent = p->ParentPar();
    TParagraph::Destroy(p);
    if (parent != nullptr && parent->IsTable() && parent->ChildPar() == nullptr) TParagraph::Destroy(parent);
  }
  if (block.IsEmpty()) block.AppendParagraph();
}

}  // namespace zant
