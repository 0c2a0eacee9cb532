// The HTML reader: input, encoding, the main loop, text, paragraphs, blocks and inline formats.
#include "WPIOHTMLReader.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "WPHTMLEntities.h"
#include "WPIOHTMLEncoding.h"
#include "WPIOHTMLReaderImpl.h"
#include "WPRTFSection.h"
#include "WPStyleSheet.h"

namespace zant {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The size is compared first, so a text shorter than the prefix is no match.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameTextIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// Elements that are empty whether or not they are written with "/>".
bool IsVoid(std::string_view name) {
  static const std::unordered_set<std::string_view> kVoid = {
      "img",      "br",     "meta", "input", "hr",        "link",      "area",   "base",  "col",     "embed",   "param",
      "source",   "track",  "wbr",  "basefont", "pagenr", "tab",       "page",   "pagecount", "pagebreak", "keygen",
      "frame",    "isindex", "pageref"};
  return kVoid.count(name) != 0;
}

struct TBlockTag {
  std::string_view Name;
  TWPParagraphType Type;
};
// Block elements and the paragraph type they give.
constexpr TBlockTag kBlockTags[] = {
    {"p", wpPtP},          {"div", wpPtDiv},      {"h1", wpPtDiv},        {"h2", wpPtDiv},     {"h3", wpPtDiv},
    {"h4", wpPtDiv},       {"h5", wpPtDiv},       {"h6", wpPtDiv},        {"li", wpPtLi},      {"blockquote", wpPtDiv},
    {"pre", wpPtDiv},      {"center", wpPtDiv},   {"address", wpPtDiv},   {"dt", wpPtDiv},     {"dd", wpPtDiv},
    {"dl", wpPtDiv},       {"caption", wpPtDiv},  {"section", wpPtDiv},   {"article", wpPtDiv}, {"header", wpPtDiv},
    {"footer", wpPtDiv},   {"nav", wpPtDiv},      {"aside", wpPtDiv},     {"main", wpPtDiv},   {"figure", wpPtDiv},
    {"figcaption", wpPtDiv}, {"form", wpPtDiv},   {"fieldset", wpPtDiv},  {"legend", wpPtDiv}, {"details", wpPtDiv},
    {"summary", wpPtDiv},  {"hgroup", wpPtDiv},   {"listing", wpPtDiv},   {"plaintext", wpPtDiv}, {"code", wpPtCode},
};

// The map is built once and points into kBlockTags, so the pointers stay valid for the whole run.
// Null means that the name is no block element, and callers use it as that test.
const TBlockTag* BlockTag(std::string_view name) {
  static const std::unordered_map<std::string_view, const TBlockTag*> kByName = [] {
    std::unordered_map<std::string_view, const TBlockTag*> map;
    for (const TBlockTag& b : kBlockTags) map.emplace(b.Name, &b);
    return map;
  }();
  const auto found = kByName.find(name);
  return found != kByName.end() ? found->second : nullptr;
}

// Inline elements that change the character formatting (or nothing).
bool IsInlineFormat(std::string_view name) {
  static const std::unordered_set<std::string_view> kInline = {
      "b",    "strong", "i",   "em",   "u",    "s",     "strike", "del",     "ins", "sup",   "sub",
      "super", "font",  "span", "tt",  "kbd",  "samp",  "cite",   "dfn",     "var", "mark",  "small",
      "big",  "abbr",   "acronym", "q", "label", "nobr", "bdi",   "bdo",     "time", "data"};
  return kInline.count(name) != 0;
}

bool IsHeading(std::string_view name) { return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6'; }

// Start tags that end an open "p" (the block tags and a few more).
bool ClosesParagraph(std::string_view name) {
  // "code" is listed as a block but may also stand inside running text, so it must not end an open
  // "p". HandleStart decides between the two by whether a paragraph is open.
  if (name == "code") return false;
  return BlockTag(name) != nullptr || name == "ul" || name == "ol" || name == "table" || name == "hr" || name == "menu" ||
         name == "dir";
}

// Elements whose content is text up to their end tag, never markup.
bool IsRawText(std::string_view name) {
  return name == "script" || name == "style" || name == "title" || name == "textarea" || name == "xmp" ||
         name == "iframe" || name == "noembed" || name == "noscript" || name == "template" || name == "select" ||
         name == "textboxcode" || name == "noframes";
}

}  // namespace

// The resolution is raised to at least 1, so the CSS conversions never get zero or a negative
// value.
TWPHTMLReader::TImpl::TImpl(TWPHTMLReader& reader)
    : r(reader), doc(reader.Document()), props(reader.Props()), ppi(std::max(reader.Props().ScreenResolution(), 1)) {}

TWPHTMLReader::TWPHTMLReader(TWPRTFDataCollection* document) : TWPCustomTextReader(document) {}
TWPHTMLReader::~TWPHTMLReader() = default;

bool TWPHTMLReader::UseForFormat(std::string_view name) {
  return SameTextIgnoreCase(name, "HTML") || SameTextIgnoreCase(name, "HTM");
}

// Looks past a UTF-8 byte-order mark and leading white space, then accepts clipboard data by its
// header or markup by its first tag. Other data that starts with "<" is refused, apart from XML
// with an HTML root.
bool TWPHTMLReader::UseForContents(std::span<const uint8_t> firstBytes) {
  std::string_view text(reinterpret_cast<const char*>(firstBytes.data()), firstBytes.size());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  text.remove_prefix(i);
  if (text.compare(0, 8, "Version:") == 0 && text.find("StartHTML:") != std::string_view::npos) return true;
  if (text.empty() || text[0] != '<') return false;
  // Short names carry their ">" or blank, so that "<p>" and "<p " match but "<param" does not.
  static constexpr std::string_view kStarts[] = {"<!doctype html", "<html", "<head", "<body", "<meta", "<title",
                                                 "<table", "<p>", "<p ", "<div", "<h1", "<h2", "<br", "<!--",
                                                 "<style", "<span", "<font", "<b>", "<ul", "<ol", "<a "};
  for (std::string_view start : kStarts) {
    if (StartsNoCase(text, start)) return true;
  }
  // An XML declaration followed by an HTML root.
  if (StartsNoCase(text, "<?xml")) {
    // The search starts at index 1, behind the "<" of the XML declaration itself.
    for (size_t at = 0; (at = text.find('<', at + 1)) != std::string_view::npos;) {
      if (StartsNoCase(text.substr(at), "<html") || StartsNoCase(text.substr(at), "<!doctype html")) return true;
    }
  }
  return false;
}

// Each flag is joined with its old value, so a second call can switch options on but not off. The
// comma is part of the searched word and marks its end; "-codepage" is searched without one, and
// its number is read later through CodePage().
void TWPHTMLReader::SetOptions(std::string_view formatString) {
  const std::string options = FormatOptionPart(formatString);
  auto has = [&options](std::string_view word) { return options.find(word) != std::string::npos; };
  m_useBBCodes = m_useBBCodes || has("-usebbcodes,");
  m_useCR = m_useCR || has("-usecr,");
  m_ignoreHTML = m_ignoreHTML || has("-ignorehtml,");
  m_noSpanObjects = m_noSpanObjects || has("-nospanobjects,");
  m_codePageGiven = m_codePageGiven || has("-codepage");
  TWPCustomTextReader::SetOptions(formatString);
}

// Collects the whole input first, because the fragment markers and the encoding must be known
// before any text is decoded. The order is cut out the fragment, detect the encoding, convert to
// UTF-8, then run a fresh TImpl over the text.
TWPRTFDataBlock* TWPHTMLReader::Parse(TWPStream& stream) {
  TWPRTFDataBlock* loaded = TWPCustomTextReader::Parse(stream);
  SelectBlock(wpIsBody, wpraIgnored, std::string());
  m_createdObjects.clear();
  // The whole input, through the reader's buffer.
  std::string bytes;
  if (StreamSize() > 0) bytes.reserve(static_cast<size_t>(StreamSize()));
  for (;;) {
    const uint8_t* data = nullptr;
    const size_t available = PeekBytes(data);
    if (available == 0) break;
    bytes.append(reinterpret_cast<const char*>(data), available);
    ConsumeBytes(available);
  }
  SyncStreamPosition();
  const std::string_view fragment = HTMLClipboardFragment(bytes);
  size_t bom = 0;
  // The fallback counts only when the bytes have no mark, no known declaration and are not valid
  // UTF-8. A code page of zero or less counts as not given.
  const int fallback = m_codePageGiven && CodePage() > 0 ? CodePage() : 1250;
  m_usedCodePage = DetectHTMLEncoding(fragment, fallback, bom);
  // A fragment's header declares nothing: its bytes are UTF-8 as the clipboard format says.
  if (fragment.size() != bytes.size() && bom == 0 && IsValidUtf8(fragment)) m_usedCodePage = kCodePageUTF8;
  // The fragment is a view into bytes, so the conversion has to come before bytes is emptied.
  // AppendText relies on getting valid UTF-8 from here.
  const std::string text = HTMLBytesToUtf8(fragment.substr(bom), m_usedCodePage);
  bytes.clear();
  bytes.shrink_to_fit();
  m_impl = std::make_unique<TImpl>(*this);
  // On an exception the parser state is released and the reader marked as aborted before the
  // caller sees the error.
  try {
    m_impl->Run(text);
  } catch (...) {
    m_impl.reset();
    SetAborted();
    throw;
  }
  m_impl.reset();
  return loaded;
}

// ---- The main loop ----

void TWPHTMLReader::TImpl::Run(std::string_view text) {
  block = r.TargetBlock();
  bodyBlock = block;
  if (!r.LoadingForInsert()) {
    baseRecord = CharAttrRecord();
  }
  attr = r.CurrentAttr();
  // The base formatting is what UpdateAttr starts from. When text is inserted it comes from the
  // current attribute, so that plain text takes on the formatting at that place.
  if (attr != 0) baseRecord = props.AttrCache().GetCharAttr(attr);
  // With either option text is ignored from the start, until HandleStart meets the "html" or
  // "body" tag that allows it.
  ignoreText = (r.ExtraOptions() & (kHTMLReadOnlyInHtml | kHTMLReadOnlyInBody)) != 0;
  if (!r.LoadingForInsert()) {
    // A page has no margins of its own in HTML: narrow ones, unless the page data says otherwise.
    constexpr int kHTMLPageMargin = 360;
    TTextHeader& page = doc.Header();
    page.SetLeftMargin(kHTMLPageMargin);
    page.SetRightMargin(kHTMLPageMargin);
    page.SetTopMargin(kHTMLPageMargin);
    page.SetBottomMargin(kHTMLPageMargin);
  }
  ParseText(text);
  Finish();
}

// Alternates between runs of text, which go to AppendText, and markup, which goes to HandleTag.
// Every branch moves pos forward, which is what ends the loop. "[" and the carriage return count
// as markup only when their options are on.
void TWPHTMLReader::TImpl::ParseText(std::string_view text) {
  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n) {
    // Text up to the next markup byte.
    size_t next = pos;
    while (next < n && text[next] != '<' && !(r.m_useBBCodes && text[next] == '[') &&
           !(r.m_useCR && text[next] == '\r'))
      ++next;
    if (next > pos) AppendText(text.substr(pos, next - pos));
    pos = next;
    if (pos >= n) break;
    const char c = text[pos];
    if (c == '\r') {  // "-usecr,": a carriage return ends the paragraph
      ++pos;
      if (!bbBlock) {
        EnsureParagraph();
        EndParagraph();
      } else {
        // Inside bbBlock a carriage return is no paragraph end but a blank, and it counts only
        // after some content.
        pendingSpace = curHasContent;
      }
      continue;
    }
    if (c == '[') {
      const size_t close = text.find(']', pos + 1);
      // A bracket with no partner within 256 characters is ordinary text. Only the "[" is
      // consumed, so what follows is still read for markup.
      if (close == std::string_view::npos || close - pos > 256) {
        AppendText("[");
        ++pos;
        continue;
      }
      std::unique_ptr<TWPCustomHTMLTag> tag;
      const std::string_view code = text.substr(pos + 1, close - pos - 1);
      // A code that is not translated is shown as written, brackets included. For "[]" only the
      // "[" is added here, and the "]" follows as text in the next round.
      if (code.empty() || !r.TranslateBBCode(code, tag)) {
        AppendText(text.substr(pos, code.empty() ? 1 : close + 1 - pos));
        pos = code.empty() ? pos + 1 : close + 1;
        continue;
      }
      pos = close + 1;
      // A code can be translated without giving a tag; it is then consumed with no further effect.
      if (tag) HandleTag(*tag);
      continue;
    }
    // "<"
    if (r.m_ignoreHTML) {
      AppendText("<");
      ++pos;
      continue;
    }
    ++pos;
    const size_t tagStart = pos;
    // One tag object serves the whole input: its storage is reused.
    TWPCustomHTMLTag::ReadTag(text, pos, scanTag);
    TWPCustomHTMLTag* tag = &scanTag;
    if (tag->Kind() == wptagNone) {
      // Goes back to just behind the "<", so that in "a < b" the blank and the b are read again as
      // text.
      pos = tagStart;
      AppendText("<");  // a "<" that starts no tag is text
      continue;
    }
    if (tag->Kind() == wptagStart && IsRawText(tag->LowerName())) {
      // Content up to the matching end tag, without markup.
      const std::string end = "</" + tag->LowerName();
      // Looks for the end tag of this very element and steps over other "</" sequences, such as
      // one inside a script string. Without an end tag the rest of the input counts as content and
      // pos goes to the end.
      size_t close = pos;
      for (;;) {
        close = text.find("</", close);
        if (close == std::string_view::npos || StartsNoCase(text.substr(close), end)) break;
        close += 2;
      }
      const std::string_view content = text.substr(pos, (close == std::string_view::npos ? n : close) - pos);
      const std::string name = tag->LowerName();
      if (name == "title" && inHead) {
        doc.RTFVariables().SetVariable("Title", DecodeHTMLText(content.substr(0, kMaxCollected), false));
      } else if (name == "style" && (r.ExtraOptions() & kHTMLReadNoStyleElements) == 0) {
        StyleSheet(content.substr(0, kMaxCollected));
      } else if (name == "script") {
        std::string language = tag->GetAttribute("language", "JavaScript");
        // Scripts are not run; their text is kept as a document variable named after the language,
        // cut at kMaxCollected.
        doc.RTFVariables().SetVariable("Script_" + language, content.substr(0, kMaxCollected));
      }
      pos = close == std::string_view::npos ? n : text.find('>', close);
      pos = pos == std::string_view::npos ? n : pos + 1;
      continue;
    }
    HandleTag(*tag);
  }
}

// Start tags of void elements go the same way as empty tags, so "<br>" and "<br/>" have one
// effect. Other elements written as empty get a start and an end at once, so that nothing stays
// open.
void TWPHTMLReader::TImpl::HandleTag(TWPCustomHTMLTag& tagRef) {
  TWPCustomHTMLTag* tag = &tagRef;
  switch (tag->Kind()) {
    case wptagStart:
      if (IsVoid(tag->LowerName())) {
        HandleEmpty(*tag);
      } else {
        HandleStart(*tag);
      }
      break;
    case wptagEmpty:
      // "<p/>", "<div/>" and the like open and close at once; void elements are empty.
      if (IsVoid(tag->LowerName()) || tag->IsTag("textobj") || tag->IsTag("a")) {
        // An anchor written as empty still needs both members of its pair, so the link is started
        // and ended here.
        if (tag->IsTag("a")) {
          HandleStart(*tag);
          HandleEnd("a");
        } else {
          HandleEmpty(*tag);
        }
      } else {
        HandleStart(*tag);
        HandleEnd(tag->LowerName());
      }
      break;
    case wptagEnd: HandleEnd(tag->LowerName()); break;
    default: break;  // comments, declarations, processing instructions
  }
}

void TWPHTMLReader::TImpl::LeaveBlockContent() {
  // Tables, links, fields and blocks never reach from one text block into another.
  CloseLinks(0);
  while (!mergeFields.empty()) HandleEnd("mergefield");
  while (!textFields.empty()) HandleEnd("textfield");
  while (!tables.empty()) EndTable();
  // Comes after the loops above, because closing members of links and fields are inserted into the
  // current paragraph. The stacks are cleared last, since HandleEnd and EndTable may still need
  // them.
  EndParagraph();
  elements.clear();
  blocks.clear();
  lists.clear();
}

// Closes what the input left open, with the links before the paragraph that takes their closing
// objects. The reader is then set back to the body if the text ended inside a text box.
void TWPHTMLReader::TImpl::Finish() {
  CloseLinks(0);
  while (!tables.empty()) EndTable();
  EndParagraph();
  if (block != bodyBlock) {
    r.SelectBlock(wpIsBody, wpraIgnored, std::string());
    block = bodyBlock;
  }
}

// ---- Text ----

void TWPHTMLReader::TImpl::FlushRun() {
  // With no open paragraph there is nowhere to put the characters, so the run is emptied and
  // cannot leak into the next paragraph.
  if (run.empty() || cur == nullptr) {
    run.clear();
    return;
  }
  // A run is added whole or not at all: one that would take the paragraph past kMaxParagraphChars
  // is left out, which also keeps the cast to int in range.
  if (static_cast<size_t>(cur->CharCount()) + run.size() <= kMaxParagraphChars) {
    cur->AppendChars(run.data(), static_cast<int>(run.size()), attr);
  }
  run.clear();
}

// White space is held back as one pending blank and written only when more text follows. Runs of
// blanks therefore collapse to one, and blanks at the start or end of a paragraph vanish.
void TWPHTMLReader::TImpl::AppendSpaceIfPending() {
  if (pendingSpace && curHasContent) {
    // The blank keeps the formatting of the text it was written in.
    if (pendingSpaceAttr != attr && cur != nullptr) {
      // The run so far goes first, so that the blank lands behind it. In "<b>one </b>two" the
      // blank was noted while bold was on and is written with that attribute, although attr has
      // changed by now.
      FlushRun();
      cur->AppendChars(u" ", 1, pendingSpaceAttr);
    } else {
      run.push_back(u' ');
    }
  }
  pendingSpace = false;
}

void TWPHTMLReader::TImpl::AppendChar(char32_t ch) {
  if (inHead || hiddenDepth > 0 || ignoreText) return;
  // Control characters other than tab and line break are no text; 1..3 would pose as object marks.
  if (ch < 32 && ch != 9 && ch != 10) return;
  EnsureParagraph();
  AppendSpaceIfPending();
  // Text is stored as UTF-16, so code points above 0xFFFF take two units. For U+1F600 the rest is
  // 0xF600, which gives 0xD83D from its upper bits and 0xDE00 from its lower ten.
  if (ch >= 0x10000) {
    run.push_back(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
    run.push_back(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
  } else {
    run.push_back(static_cast<char16_t>(ch));
  }
  curHasContent = true;
  trailingBreak = false;
  // Passing the run on at 4096 units keeps the buffer small in long paragraphs; the paragraph
  // itself goes on.
  if (run.size() >= 4096) FlushRun();
}

// Reads text between tags: references, white space, runs of ASCII and UTF-8 sequences each have
// their own branch. The innermost block decides whether blanks are kept, and whether a line feed
// then starts a paragraph or is a break inside one.
void TWPHTMLReader::TImpl::AppendText(std::string_view text) {
  if (hiddenDepth > 0 || ignoreText) return;
  const bool preserve = !blocks.empty() && blocks.back().Preserve;
  const bool splitLines = preserve && blocks.back().SplitLines;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&') {
      char32_t chars[2];
      int count = 0;
      // The call gets the text behind the "&", so used does not count the "&" itself and 1 is
      // added below. Zero means no reference, and the "&" stands for itself; one reference can
      // give two characters.
      const size_t used = DecodeHTMLReference(text.substr(i + 1), false, chars, count);
      if (used == 0) {
        AppendChar('&');
        ++i;
      } else {
        for (int k = 0; k < count; ++k) AppendChar(chars[k]);
        i += 1 + used;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      if (!preserve) {
        // Only the first blank of a run sets the attribute; the ones behind it are swallowed.
        if (!inHead && !pendingSpace) {
          pendingSpace = true;
          pendingSpaceAttr = attr;
        }
      } else if (c == '\n' && splitLines) {
        // A line feed ends the open paragraph and opens the next one, so two in a row leave an
        // empty paragraph. Directly after "<pre>" nothing is open yet, so the first line feed only
        // opens the first line.
        if (cur != nullptr || curHasContent) {
          EnsureParagraph();
          EndParagraph();
        }
        EnsureParagraph();
      } else if (c != '\r' && c != '\n') {
        // A form feed becomes a blank because AppendChar drops control characters. The carriage
        // return is skipped here, so that CR LF counts as one line end.
        AppendChar(c == '\f' ? ' ' : c);
      } else if (c == '\n') {
        AppendChar(10);
      }
      ++i;
      continue;
    }
    if (c < 0x80) {
      if (c < ' ') {
        ++i;  // control bytes are no text (1..3 would pose as object marks)
        continue;
      }
      if (inHead) {
        // Text in the head means the body has begun.
        inHead = false;
      }
      EnsureParagraph();
      AppendSpaceIfPending();
      // A run of plain ASCII at once.
      size_t end = i;
      // The run stops at anything that needs its own treatment: white space, control bytes, "&"
      // and bytes from 0x80 up. The first byte has passed these tests, so at least one is taken.
      while (end < n) {
        const unsigned char d = static_cast<unsigned char>(text[end]);
        if (d >= 0x80 || d == '&' || d <= ' ') break;
        ++end;
      }
      for (size_t k = i; k < end; ++k) run.push_back(static_cast<char16_t>(text[k]));
      curHasContent = true;
      trailingBreak = false;
      if (run.size() >= 4096) FlushRun();
      i = end;
      continue;
    }
    // UTF-8 (the input was made valid UTF-8 before).
    char32_t cp = 0xFFFD;
    // A sequence cut short by the end of the text falls through to U+FFFD and uses one byte. A
    // full one is put together from its payload bits: 0xE2 0x82 0xAC gives 0x2000, 0x80 and 0x2C,
    // together U+20AC.
    size_t length = 1;
    if (c >= 0xF0 && i + 3 < n) {
      cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu);
      length = 4;
    } else if (c >= 0xE0 && i + 2 < n) {
      cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      length = 3;
    } else if (c >= 0xC0 && i + 1 < n) {
      cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
      length = 2;
    }
    if (inHead) inHead = false;
    AppendChar(cp);
    i += length;
  }
}

void TWPHTMLReader::TImpl::LineBreak() {
  EnsureParagraph();
  // A blank before a line break is dropped, as it would end the line unseen.
  pendingSpace = false;
  run.push_back(10);
  curHasContent = true;
  // Tells EndParagraph that the last character is a break from a tag, so that it can be removed if
  // nothing follows.
  trailingBreak = true;
}

// ---- Paragraphs and blocks ----

void TWPHTMLReader::TImpl::AppendTop(TParagraph* p) {
  // lastTop serves as insertion point only while it is still a top-level paragraph of the current
  // block. Otherwise the new paragraph goes through the block itself. AppendAfter follows the same
  // rule for the children of one parent.
  if (lastTop != nullptr && lastTop->Block() == block && lastTop->ParentPar() == nullptr) {
    lastTop->InsertAfter(p);
  } else {
    block->AppendParagraph(p);
  }
  lastTop = p;
}

void TWPHTMLReader::TImpl::AppendAfter(TParagraph* parent, TParagraph*& last, TParagraph* p) {
  if (last != nullptr && last->ParentPar() == parent) {
    last->InsertAfter(p);
  } else {
    parent->AppendChild(p);
  }
  last = p;
}

// Returns the open paragraph or makes one where the parser stands: in a cell, before a table or at
// top level. Paragraphs are made only when content needs them, so nested blocks without text
// between them leave no empty ones. Callers can rely on cur being set afterwards.
TParagraph* TWPHTMLReader::TImpl::EnsureParagraph() {
  if (cur != nullptr) return cur;
  if (inHead) inHead = false;
  TParagraph* p = nullptr;
  size_t firstBlock = 0;
  if (!tables.empty()) {
    TTable& t = tables.back();
    // Blocks opened outside the table are left out, so a cell does not take the indents or
    // alignment of the text around its table.
    firstBlock = t.BlockDepth;
    if (t.Cell != nullptr) {
      // The cell is a paragraph itself and takes the first text directly. Once it is used or has
      // content, further paragraphs become its children, so "<td><p>a</p><p>b</p></td>" puts a in
      // the cell and b in a child.
      if (!t.CellUsed && t.Cell->CharCount() == 0 && !t.Cell->HasChildren()) {
        p = t.Cell;
      } else {
        p = TParagraph::CreateParagraph(&props, block, 16);
        AppendAfter(t.Cell, t.LastCellChild, p);
      }
      t.CellUsed = true;
    } else {
      // Text inside a table but outside its cells goes before the table, as browsers show it.
      p = TParagraph::CreateParagraph(&props, block, 16);
      t.Table->InsertBefore(p);
    }
  } else {
    p = TParagraph::CreateParagraph(&props, block, 16);
    AppendTop(p);
  }
  // Attributes of the enclosing blocks, innermost last so that it decides.
  int styleId = 0;
  for (size_t i = firstBlock; i < blocks.size(); ++i) {
    TBlock& b = blocks[i];
    if (b.Style) p->MergeAttrs(*b.Style, 1, 255, false);
    if (b.StyleId != 0) styleId = b.StyleId;
    // A "div" entry sets the type only while it is still wpPtDiv, so a "div" inside a list item
    // leaves wpPtLi in place. Cells keep their own type in any case.
    if (b.Tag != "div" || p->ParagraphType() == wpPtDiv) {
      if (!p->IsCell()) p->SetParagraphType(b.Type);
    }
    if (b.PageBreak) {
      p->Include(psNewPage);
      // The flag is used up by the first paragraph of the block; otherwise each later one would
      // start a new page too.
      b.PageBreak = false;
    }
    if (b.ListLevel > 0 && !lists.empty()) {
      // The level is limited to the lists still open, which keeps the index in range. Since levels
      // start at 1, level 2 reads lists[1].
      const TList& list = lists[static_cast<size_t>(std::min<int>(b.ListLevel, static_cast<int>(lists.size())) - 1)];
      const int level = b.ListLevel;
      // An indent from the item's own style wins. Without one, an item of the second level gets 2
      // * 360 = 720.
      if (!b.Style || !b.Style->HasAttr(WPAT_IndentLeft)) p->SetAttr(WPAT_IndentLeft, level * 360);
      // Only the first paragraph of an item carries the number or bullet. Later ones get the
      // indent alone, so they line up under the item without being counted again.
      if (!b.Numbered) {
        p->SetAttr(WPAT_NumberStyle, list.StyleId);
        p->SetAttr(WPAT_NumberLevel, level);
        if (!p->HasAttr(WPAT_IndentFirst)) p->SetAttr(WPAT_IndentFirst, -360);
        b.Numbered = true;
      }
    }
  }
  if (styleId != 0 && p->StyleID() == 0) p->SetStyleID(styleId);
  if (pendingPageBreak) {
    p->Include(psNewPage);
    pendingPageBreak = false;
  }
  // The template of the insert position applies only to paragraphs outside blocks and tables,
  // which have no formatting of their own from the markup.
  if (r.LoadingForInsert() && r.InsertTemplate() != nullptr && blocks.empty() && tables.empty()) {
    p->MergeAttrs(*r.InsertTemplate(), 17, 255, true);
  }
  p->SetDefaultCharAttr(attr);
  cur = p;
  curHasContent = false;
  trailingBreak = false;
  pendingSpace = false;
  return p;
}

void TWPHTMLReader::TImpl::EndParagraph() {
  if (cur == nullptr) return;
  // The run must reach the paragraph first, because the checks below look at its last character
  // and its length.
  FlushRun();
  // A line break at the end shows no line of its own; a lone no-break space marks an empty paragraph.
  const int count = cur->CharCount();
  if (trailingBreak && count > 0 && cur->CharItem(count - 1) == 10) cur->DeleteChars(count - 1, 1);
  if (cur->CharCount() == 1 && cur->CharItem(0) == 0xA0 && !cur->HasObjectRefs()) cur->DeleteChars(0, 1);
  cur->TrimCapacity();
  cur = nullptr;
  curHasContent = false;
  pendingSpace = false;
  trailingBreak = false;
}

int TWPHTMLReader::TImpl::DefaultTagStyle(const std::string& tagName) {
  // Other tags have no built-in style and return 0, which callers take as "no style". For the tags
  // that pass, the answer is cached even when it is 0.
  if (!IsHeading(tagName) && tagName != "pre" && tagName != "th") return 0;
  const auto found = defaultStyles.find(tagName);
  if (found != defaultStyles.end()) return found->second;
  TWPRTFStyleCollection& sheet = props.ParStyles();
  TWPRTFStyleElement* existing = sheet.FindStyle(tagName, std::string_view(), kAllDocuments);
  // A style of that name already in the sheet is used as it is, so the default look below never
  // overwrites it.
  if (existing != nullptr) return defaultStyles[tagName] = existing->ID();
  if (tagName == "th" || tagName == "pre") return defaultStyles[tagName] = 0;
  TWPRTFStyleElement* element = sheet.FindOrAddStyle(tagName, doc.DocumentBit());
  TWPTextStyle& style = element->TextStyle();
  static constexpr int kSizes[] = {2400, 1800, 1400, 1200, 1000, 800};
  // Sizes are in hundredths of a point, as in MakeFormat. For "h3" the digit gives index 2 and so
  // 1400, which is 14 points.
  style.SetAttr(WPAT_CharFontSize, kSizes[tagName[1] - '1']);
  style.SetAttr(WPAT_CharStyleMask, StyleBit(afsBold));
  style.SetAttr(WPAT_CharStyleON, StyleBit(afsBold));
  style.SetAttr(WPAT_SpaceBefore, 240);
  style.SetAttr(WPAT_SpaceAfter, 120);
  return defaultStyles[tagName] = element->ID();
}

// The more exact rule wins. For a "p" with class "note wide" the keys are "p.note wide", "note
// wide", "p.note", "note" and "p"; after that DefaultTagStyle decides. Both the class rules and
// the tag rules come from classStyles.
int TWPHTMLReader::TImpl::StyleFor(const std::string& tagName, const std::string& className) {
  if (!className.empty()) {
    for (const std::string& key : {tagName + "." + className, className}) {
      const auto found = classStyles.find(key);
      if (found != classStyles.end()) return found->second;
    }
    // Several classes: the first one that names a style.
    const size_t blank = className.find(' ');
    if (blank != std::string::npos) return StyleFor(tagName, className.substr(0, blank));
  }
  const auto found = classStyles.find(tagName);
  if (found != classStyles.end()) return found->second;
  return DefaultTagStyle(tagName);
}

// Returns either a cache entry or one of two scratch lists. A scratch list is overwritten by the
// next call for the same level, so callers must use the result before they ask again. Paragraph
// and character level have a list each and do not disturb one another.
const TWPCSSParserStyle& TWPHTMLReader::TImpl::InlineDeclarations(const TWPCustomHTMLTag& tag, bool charLevel) {
  TWPCSSParserStyle& scratch = scratchDeclarations[charLevel ? 1 : 0];
  scratch.Declarations.clear();
  scratch.CharLevel = charLevel;
  if ((r.ExtraOptions() & kHTMLReadNoStyleAttrs) != 0 || !tag.HasAttribute("style")) return scratch;
  std::string key = tag.GetAttributeText("style");
  // The last letter keeps the two levels apart in the cache, as the same text is parsed for each.
  // It is cut off again before parsing.
  key += charLevel ? 'c' : 'p';
  const auto found = declarationCache.find(key);
  if (found != declarationCache.end()) return found->second;
  scratch.ParseDeclarations(std::string_view(key).substr(0, key.size() - 1));
  // A full cache or a very long key ends the caching but not the parsing, which bounds the memory
  // that unusual input can take.
  if (declarationCache.size() >= kMaxCached || key.size() > kMaxCachedKey) return scratch;
  return declarationCache.emplace(std::move(key), scratch).first->second;
}

void TWPHTMLReader::TImpl::ApplyBlockAttributes(TWPCustomHTMLTag& tag, TWPTextStyle& style, bool isTable) {
  const uint16_t extra = r.ExtraOptions();
  if ((extra & kHTMLReadNoAlign) == 0) {
    // On a table "align" places the table itself and is no text alignment, so it is skipped here.
    if (!isTable && tag.HasAttribute("align")) {
      const std::string align = tag.GetAttribute("align");
      static constexpr std::pair<const char*, int> kAlign[] = {{"left", 0}, {"center", 1}, {"middle", 1}, {"right", 2}, {"justify", 3}};
      for (const auto& [word, value] : kAlign) {
        if (SameTextIgnoreCase(align, word)) style.SetAttr(WPAT_Alignment, value);
      }
    }
    if ((extra & kHTMLReadNoBgColor) == 0 && tag.HasAttribute("bgcolor")) {
      const uint32_t color = CSSColorFromText(tag.GetAttribute("bgcolor"));
      if (color != kNoColor) {
        style.SetColorAttr(WPAT_BGColor, color);
        style.SetAttr(WPAT_ShadingValue, 100);
      }
    }
  }
  // The style attribute comes last, so its declarations override "align" and "bgcolor".
  const TWPCSSParserStyle& list = InlineDeclarations(tag, false);
  if (!list.Declarations.empty()) ApplyParagraphCSS(list, props, style, 0, nullptr, ppi);
}

void TWPHTMLReader::TImpl::CloseBlocksTo(size_t depth) {
  while (blocks.size() > depth) blocks.pop_back();
}

// Puts the formatting of a block element on the stack without making a paragraph; EnsureParagraph
// reads the entry when text arrives. The open paragraph ends first, even when the nesting limit
// then keeps the block off the stack.
void TWPHTMLReader::TImpl::BeginBlock(TWPCustomHTMLTag& tag, TWPParagraphType type) {
  EndParagraph();
  if (blocks.size() >= static_cast<size_t>(kMaxNesting)) return;
  TBlock b;
  b.Tag = tag.LowerName();
  std::string dataTag = tag.GetAttribute("data-tag");
  // "data-tag" names the element that the block stands for. A "div" with data-tag="li" gets the
  // type wpPtLi and the styles of "li", while b.Tag stays "div" so that "</div>" still finds it.
  if (!dataTag.empty() && BlockTag(dataTag) != nullptr) type = BlockTag(dataTag)->Type;
  b.Type = type;
  b.Style = std::make_unique<TWPTextStyle>(&props);
  ApplyBlockAttributes(tag, *b.Style, false);
  // The page break moves from the style to a flag of its own, since the style is merged into every
  // paragraph of the block but the break belongs to the first alone. Flags that become zero are
  // removed altogether.
  if (b.Style->HasAttr(WPAT_ParFlags) && (b.Style->GetAttr(WPAT_ParFlags, 0) & kParFlagPageBreakBefore) != 0) {
    b.PageBreak = true;
    b.Style->SetAttr(WPAT_ParFlags, b.Style->GetAttr(WPAT_ParFlags, 0) & ~kParFlagPageBreakBefore);
    if (b.Style->GetAttr(WPAT_ParFlags, 0) == 0) b.Style->DeleteAttr(WPAT_ParFlags);
  }
  const std::string effectiveTag = dataTag.empty() ? b.Tag : dataTag;
  b.StyleId = StyleFor(effectiveTag == "li" ? "li" : effectiveTag, tag.GetAttribute("class"));
  if (b.Tag == "center") b.Style->SetAttr(WPAT_Alignment, 1);
  if (b.Tag == "blockquote") {
    // The default indents fill in only what the element's attributes left open, so a margin given
    // in its style stays.
    if (!b.Style->HasAttr(WPAT_IndentLeft)) b.Style->SetAttr(WPAT_IndentLeft, 720);
    if (!b.Style->HasAttr(WPAT_IndentRight)) b.Style->SetAttr(WPAT_IndentRight, 720);
  }
  if (b.Tag == "dd" && !b.Style->HasAttr(WPAT_IndentLeft)) b.Style->SetAttr(WPAT_IndentLeft, 720);
  if (b.Tag == "caption") b.Style->SetAttr(WPAT_Alignment, 1);
  if (b.Tag == "pre" || b.Tag == "listing" || b.Tag == "plaintext") {
    b.Preserve = true;
    b.SplitLines = true;
  }
  // "white-space" keeps blanks as they are.
  const TWPCSSParserStyle& list = InlineDeclarations(tag, false);
  for (const TWPCSSParserStyleElement& d : list.Declarations) {
    if (SameTextIgnoreCase(d.Name, "white-space") && (d.FirstWordIs("pre") || d.FirstWordIs("pre-wrap") || d.FirstWordIs("break-spaces")))
      b.Preserve = true;
    if (d.Code == wpcssDisplay && d.FirstWordIs("none")) {
      // Hidden blocks stay text.
    }
  }
  // A block inside preserved text keeps blanks as well, and splits lines the way its parent does.
  if (!blocks.empty() && blocks.back().Preserve && !b.Preserve) {
    b.Preserve = true;
    b.SplitLines = blocks.back().SplitLines;
  }
  // The number of open lists is the level of the item: 1 in a single list, 2 in a list inside it.
  if (b.Tag == "li") b.ListLevel = static_cast<int>(lists.size());
  blocks.push_back(std::move(b));
  // The fixed-width font goes on the format stack, because character formatting is built there and
  // not from blocks. PopElementEffects takes it off again.
  if (blocks.back().Tag == "pre") {
    TFormat mono;
    mono.Tag = "pre";
    mono.Values.Set(WPAT_CharFont, props.FindOrAddFont("Courier New"));
    mono.Values.Set(WPAT_CharFontSize, 1000);
    PushFormat(std::move(mono));
  }
}

// ---- Element stack ----

void TWPHTMLReader::TImpl::PushElement(const std::string& name) {
  if (elements.size() >= static_cast<size_t>(kMaxNesting) * 4) return;
  elements.push_back(name);
}

// Undoes what the start tag did, once the name has left the element stack. Blocks are searched no
// deeper than the start of the innermost table, so an end tag in a cell cannot close a block
// around the table.
void TWPHTMLReader::TImpl::PopElementEffects(const std::string& name) {
  if (name == "td" || name == "th" || name == "tdx") {
    EndCell();
  } else if (name == "tr") {
    EndRow();
  } else if (name == "table") {
    EndTable();
  } else if (name == "ul" || name == "ol" || name == "dir" || name == "menu") {
    EndList();
  } else if (BlockTag(name) != nullptr) {
    EndParagraph();
    // The block entry of this element and those opened inside it.
    for (size_t i = blocks.size(); i-- > (tables.empty() ? 0 : tables.back().BlockDepth);) {
      if (blocks[i].Tag == name) {
        if (name == "pre") PopFormat("pre");
        CloseBlocksTo(i);
        break;
      }
    }
  }
}

// Ends the innermost open element of that name and everything opened inside it; false means that
// none was in reach. With "ul", "li" and "p" open, "</ul>" ends the "p", then the "li", then the
// list.
bool TWPHTMLReader::TImpl::CloseElement(std::string_view name) {
  const bool tableRole = name == "td" || name == "th" || name == "tr" || name == "table" || name == "tdx";
  size_t found = elements.size();
  for (size_t i = elements.size(); i-- > 0;) {
    const std::string& open = elements[i];
    if (open == name) {
      found = i;
      break;
    }
    // Table elements bound the search of other end tags.
    if (open == "table" || ((open == "td" || open == "th" || open == "tdx") && name != "tr" && name != "table") ||
        (open == "tr" && name != "table")) {
      // An ordinary end tag stops at the cell or row it stands in, so "</p>" in a cell leaves a
      // "p" outside the table open. End tags of table parts may look past cells and rows, but not
      // past the innermost table.
      if (!tableRole || open == "table") break;
    }
    if (name == "li" && (open == "ul" || open == "ol")) break;
  }
  if (found == elements.size()) return false;
  while (elements.size() > found) {
    // The name is copied because pop_back destroys the entry it comes from.
    const std::string open = elements.back();
    elements.pop_back();
    PopElementEffects(open);
  }
  return true;
}

// Ends an open "p" or heading before a new block starts, as HTML lets "</p>" be left out. The
// search gives up at a container such as "div", "li" or a cell, since a "p" outside of it is not
// ended by a block inside.
void TWPHTMLReader::TImpl::CloseOpenParagraphTag() {
  for (size_t i = elements.size(); i-- > 0;) {
    const std::string& open = elements[i];
    if (open == "p" || IsHeading(open)) {
      CloseElement(std::string(open));
      return;
    }
    if (open == "td" || open == "th" || open == "tr" || open == "table" || open == "ul" || open == "ol" || open == "div" ||
        open == "li" || open == "blockquote")
      return;
  }
}

// ---- Inline formats ----

void TWPHTMLReader::TImpl::UpdateAttr() {
  // The record is built anew from the base and all open formats, outermost first, so inner values
  // win. Removing a format from the middle of the stack therefore needs no undo step.
  CharAttrRecord record = baseRecord;
  for (const TFormat& f : formats) {
    for (int k = 1; k <= kCharAttrValueCount; ++k) {
      if (k == WPAT_CharStyleMask || k == WPAT_CharStyleON || !f.Values.Has(k)) continue;
      record.Set(k, f.Values.Value(k));
    }
    if ((f.On | f.Off) != 0) {
      // Mask says which styles are set at all, ON which of them are switched on. If the record has
      // bold on and a format has bold in Off, bold stays in the mask and leaves ON, so the text is
      // explicitly not bold.
      const int mask = (record.Has(WPAT_CharStyleMask) ? record.Value(WPAT_CharStyleMask) : 0) | f.On | f.Off;
      const int on = ((record.Has(WPAT_CharStyleON) ? record.Value(WPAT_CharStyleON) : 0) | f.On) & ~f.Off;
      record.Set(WPAT_CharStyleMask, mask);
      record.Set(WPAT_CharStyleON, on);
    }
  }
  const uint32_t index = props.AttrCache().FindOrAddCharAttr(record);
  if (index != attr) {
    // The waiting characters belong to the old attribute and must be written before attr changes.
    FlushRun();
    attr = index;
  }
}

void TWPHTMLReader::TImpl::PushFormat(TFormat format) {
  if (formats.size() >= static_cast<size_t>(kMaxNesting)) return;
  formats.push_back(std::move(format));
  UpdateAttr();
}

void TWPHTMLReader::TImpl::PopFormat(std::string_view tag) {
  // Formats opened before the innermost table are out of reach, so a stray end tag in a cell does
  // not change the text around the table.
  const size_t floor = tables.empty() ? 0 : tables.back().FormatDepth;
  for (size_t i = formats.size(); i-- > floor;) {
    if (formats[i].Tag == tag) {
      // Takes the match out wherever it is, so in "<b><i>x</b>y</i>" the y stays italic after bold
      // has ended.
      formats.erase(formats.begin() + static_cast<std::ptrdiff_t>(i));
      UpdateAttr();
      return;
    }
  }
}

TWPHTMLReader::TImpl::TFormat TWPHTMLReader::TImpl::FormatOf(TWPCustomHTMLTag& tag) {
  std::string& key = formatKey;  // kept from call to call, so that looking up allocates nothing
  // The key is the name with all attributes in their order, parted by a zero character. Equal tags
  // then share one parsed format, and the result is returned as a copy that the caller may move.
  key = tag.LowerName();
  for (size_t i = 0; i < tag.AttributeCount(); ++i) {
    key += '\0';
    key += tag.AttributeName(i);
    key += '=';
    key += tag.AttributeValue(i);
  }
  const auto found = formatCache.find(key);
  if (found != formatCache.end()) return found->second;
  TFormat f = MakeFormat(tag);
  if (formatCache.size() < kMaxCached && formatKey.size() <= kMaxCachedKey) formatCache.emplace(formatKey, f);
  return f;
}

TWPHTMLReader::TImpl::TFormat TWPHTMLReader::TImpl::MakeFormat(TWPCustomHTMLTag& tag) {
  TFormat f;
  const std::string& name = tag.LowerName();
  // Both spellings share one tag, so "</strong>" also ends a "<b>"; HandleEnd maps its names in
  // the same way.
  f.Tag = name == "strong" ? "b" : name == "em" ? "i" : name;
  if (name == "b" || name == "strong") f.On = StyleBit(afsBold);
  if (name == "i" || name == "em" || name == "cite" || name == "dfn" || name == "var" || name == "address")
    f.On = StyleBit(afsItalic);
  if (name == "u" || name == "ins") f.On = StyleBit(afsUnderline);
  if (name == "s" || name == "strike" || name == "del") f.On = StyleBit(afsStrikeOut);
  if (name == "sup" || name == "super") {
    // Superscript and subscript exclude each other, so each switches the other off when they are
    // nested.
    f.On = StyleBit(afsSuper);
    f.Off = StyleBit(afsSub);
  }
  if (name == "sub") {
    f.On = StyleBit(afsSub);
    f.Off = StyleBit(afsSuper);
  }
  if (name == "tt" || name == "kbd" || name == "samp" || name == "code") f.Values.Set(WPAT_CharFont, props.FindOrAddFont("Courier New"));
  if (name == "mark") f.Values.Set(WPAT_CharBGColor, props.FindOrAddColor(0x00FFFF));
  // The order sets the priority: the class is applied first, then the single attributes, and the
  // style declarations after this block override both.
  if (name == "font" || name == "span" || name == "basefont") {
    const std::string className = tag.GetAttribute("class");
    if (!className.empty()) {
      const auto found = classStyles.find(name + "." + className);
      const auto plain = classStyles.find(className);
      const int id = found != classStyles.end() ? found->second : plain != classStyles.end() ? plain->second : 0;
      if (const TWPTextStyle* style = id != 0 ? props.ParStyles().StyleById(id) : nullptr) {
        int value = 0;
        for (int k = 1; k <= kCharAttrValueCount; ++k) {
          // A style may hold more than a character record can (a font size from a class rule).
          if (style->HasAttr(k, value)) f.Values.Set(k, std::min(value, 0xFFFF));
        }
        if (f.Values.Has(WPAT_CharStyleON)) {
          // On gets the styles that are masked and set, Off those that are masked but not set.
          // With bold and italic in the mask and only bold set, bold goes to On and italic to Off.
          f.On = static_cast<uint16_t>(f.Values.Value(WPAT_CharStyleON) & f.Values.Value(WPAT_CharStyleMask));
          f.Off = static_cast<uint16_t>(~f.Values.Value(WPAT_CharStyleON) & f.Values.Value(WPAT_CharStyleMask));
        }
      }
    }
    if (tag.HasAttribute("face")) {
      std::string face = tag.GetAttributeText("face");
      // Only the first name of a list is used: "Arial, Helvetica" gives "Arial".
      face = face.substr(0, face.find(','));
      if (!face.empty() && !r.Options().IgnoreFonts) f.Values.Set(WPAT_CharFont, props.FindOrAddFont(TrimBlanks(face)));
    }
    if (tag.HasAttribute("size") && !r.Options().IgnoreFontSize) {
      const std::string size = tag.GetAttribute("size");
      static constexpr int kPoints[] = {8, 10, 12, 14, 18, 24, 36};
      int points = 0;
      if (size.find("pt") != std::string::npos) {
        points = std::atoi(size.c_str());
      } else if (!size.empty()) {
        // HTML sizes run from 1 to 7, and a sign makes them relative to 3. "+1" gives 4 and so 14
        // points, "-2" gives 1 and so 8 points, and "+9" is cut to 7, which is 36 points.
        int n = std::atoi(size.c_str() + (size[0] == '+' || size[0] == '-' ? 1 : 0));
        if (size[0] == '+') n = 3 + n;
        if (size[0] == '-') n = 3 - n;
        points = kPoints[std::clamp(n, 1, 7) - 1];
      }
      if (points > 0) f.Values.Set(WPAT_CharFontSize, std::clamp(points, 1, 600) * 100);
    }
    if (tag.HasAttribute("color")) {
      const uint32_t color = CSSColorFromText(tag.GetAttribute("color"));
      if (color != kNoColor) f.Values.Set(WPAT_CharColor, props.FindOrAddColor(color));
    }
    if (tag.HasAttribute("bgcolor") && (r.ExtraOptions() & kHTMLReadNoBgColor) == 0) {
      const uint32_t color = CSSColorFromText(tag.GetAttribute("bgcolor"));
      if (color != kNoColor) f.Values.Set(WPAT_CharBGColor, props.FindOrAddColor(color));
    }
  }
  const TWPCSSParserStyle& list = InlineDeclarations(tag, true);
  if (!list.Declarations.empty()) {
    CharAttrRecord record;
    ApplyCharCSS(list, props, record, ppi);
    for (int k = 1; k <= kCharAttrValueCount; ++k) {
      if (k == WPAT_CharStyleMask || k == WPAT_CharStyleON || !record.Has(k)) continue;
      f.Values.Set(k, record.Value(k));
    }
    if (record.Has(WPAT_CharStyleMask)) {
      const uint16_t mask = record.Value(WPAT_CharStyleMask);
      const uint16_t on = record.Has(WPAT_CharStyleON) ? record.Value(WPAT_CharStyleON) : 0;
      // Styles named by the declarations replace those of the tag, others stay. When a "b" has
      // bold in the mask but not in on, bold leaves On and enters Off, so the tag's own effect is
      // cancelled.
      f.On = static_cast<uint16_t>((f.On & ~mask) | (on & mask));
      f.Off = static_cast<uint16_t>((f.Off & ~mask) | (~on & mask));
    }
  }
  return f;
}

// ---- Tags ----

void TWPHTMLReader::TImpl::HandleStart(TWPCustomHTMLTag& tag) {
  const std::string& name = tag.LowerName();
  // The common case first: formatting.
  if (name != "span" && IsInlineFormat(name)) {
    PushFormat(FormatOf(tag));
    return;
  }
  if (name == "html") {
    ignoreText = (r.ExtraOptions() & kHTMLReadOnlyInBody) != 0;
    return;
  }
  if (name == "tbody" || name == "thead" || name == "tfoot" || name == "colgroup") return;
  if (name == "head") {
    inHead = true;
    return;
  }
  if (name == "body" || name == "noframes") {
    inHead = false;
    ignoreText = false;
    pendingSpace = false;
    return;
  }
  if (name == "textbox") {
    // What is open in the old block ends there before another one is chosen, and only then is
    // lastTop the right place to come back to.
    LeaveBlockContent();
    // Only the body's place is kept: a text box chosen again is cleared, with all that was in it.
    if (block == bodyBlock) savedCur = lastTop;
    if (TWPRTFDataBlock* selected = r.SelectBlockFromTag(tag)) {
      block = selected;
      cur = nullptr;
      lastTop = nullptr;
    } else {
      // No text boxes while inserting: the text goes on in the body.
      r.SelectBlock(wpIsBody, wpraIgnored, std::string());
    }
    return;
  }
  // Must come before the branches below, so that the old paragraph has ended before a list, table
  // or block begins.
  if (ClosesParagraph(name)) CloseOpenParagraphTag();
  if (name == "li") {
    // An open item of the same list ends.
    for (size_t i = elements.size(); i-- > 0;) {
      if (elements[i] == "li") {
        CloseElement("li");
        break;
      }
      // An enclosing list or cell ends the search, so the first item of an inner list does not
      // close the outer item that holds it.
      if (elements[i] == "ul" || elements[i] == "ol" || elements[i] == "td" || elements[i] == "table") break;
    }
  }
  if (name == "dt" || name == "dd") {
    for (size_t i = elements.size(); i-- > 0;) {
      if (elements[i] == "dt" || elements[i] == "dd") {
        CloseElement(std::string(elements[i]));
        break;
      }
      if (elements[i] == "dl" || elements[i] == "td" || elements[i] == "table") break;
    }
  }
  if (name == "table") {
    StartTable(tag);
    return;
  }
  if (name == "tr") {
    if (tables.empty()) return;
    // A row whose end tag was left out ends here; with no open row the call changes nothing.
    CloseElement("tr");
    StartRow(&tag);
    PushElement("tr");
    return;
  }
  if (name == "td" || name == "th" || name == "tdx") {
    if (!tables.empty()) {
      // An open cell of this table ends.
      for (size_t i = elements.size(); i-- > 0;) {
        if (elements[i] == "td" || elements[i] == "th" || elements[i] == "tdx") {
          CloseElement(std::string(elements[i]));
          break;
        }
        if (elements[i] == "tr" || elements[i] == "table") break;
      }
      StartCell(tag);
      PushElement(name);
      return;
    }
    // A cell without a table is an ordinary block.
    BeginBlock(tag, wpPtDiv);
    PushElement(name);
    return;
  }
  if (name == "ul" || name == "ol" || name == "dir" || name == "menu") {
    StartList(tag, name == "ol");
    PushElement(name);
    return;
  }
  if (const TBlockTag* b = BlockTag(name)) {
    // With a paragraph open, "code" is a format inside the text. The separate name "code-inline"
    // lets HandleEnd tell it from the block form.
    if (name == "code" && cur != nullptr) {
      // Inline code inside text.
      PushFormat(FormatOf(tag));
      PushElement("code-inline");
      return;
    }
    BeginBlock(tag, b->Type);
    PushElement(name);
    return;
  }
  if (name == "a") {
    StartLink(tag);
    return;
  }
  if (name == "textfield") {
    // The order matters for this and the other objects: the paragraph must exist, the held-back
    // blank belongs before the object, and the run has to be written so that the object lands
    // behind the text.
    EnsureParagraph();
    AppendSpaceIfPending();
    FlushRun();
    if (TWPTextObj* obj = InsertObject(wpobjTextObject, tag.GetAttributeText("name"), tag.GetAttributeText("source"), true, false))
      textFields.push_back(obj);
    return;
  }
  if (name == "mergefield") {
    EnsureParagraph();
    AppendSpaceIfPending();
    FlushRun();
    std::string fieldName = tag.GetAttributeText("name");
    if (TWPTextObj* obj = InsertObject(wpobjMergeField, fieldName, tag.GetAttributeText("command"), true, false)) {
      mergeFields.push_back(obj);
    }
    return;
  }
  if (name == "footnote") {
    // The system's own footnote mark: one object, its number as name.
    EnsureParagraph();
    FlushRun();
    InsertObject(wpobjFootnote, tag.GetAttributeText("data-n"), std::string(), false, false);
    // The text inside the element is hidden until the end tag counts this down again, so a number
    // written there does not appear beside the object.
    ++hiddenDepth;
    return;
  }
  if (name == "span" && tag.GetAttribute("data-obj") == "span" && !r.m_noSpanObjects &&
      (r.ExtraOptions() & (kHTMLReadIgnoreSpans | kHTMLReadSpansAsFont)) == 0) {
    EnsureParagraph();
    FlushRun();
    TWPTextObj* obj = InsertObject(wpobjSPANStyle, tag.GetAttributeText("title"), tag.GetAttributeText("style"), true, false);
    if (obj != nullptr) {
      obj->SetClass(tag.GetAttribute("class"));
      links.push_back({obj});
    }
    // This entry changes no formatting, so UpdateAttr is not needed. It marks the place on the
    // stack where "</span>" has to close an object and not a format.
    formats.push_back(TFormat{"span-object", {}, 0, 0});
    return;
  }
  if (name == "span" && (r.ExtraOptions() & kHTMLReadIgnoreSpans) != 0) return;
  if (IsInlineFormat(name)) {
    PushFormat(FormatOf(tag));
    return;
  }
  if (name == "textobj") {
    HandleEmpty(tag);
    return;
  }
  // Unknown start tags have no effect.
}

void TWPHTMLReader::TImpl::HandleEnd(std::string_view nameView) {
  // Mirrors HandleStart, with the same names sent to the format stack.
  if (nameView != "span" && IsInlineFormat(nameView)) {
    PopFormat(nameView == "strong" ? "b" : nameView == "em" ? "i" : nameView);
    return;
  }
  const std::string name(nameView);
  if (name == "head") {
    inHead = false;
    return;
  }
  if (name == "html") {
    ignoreText = (r.ExtraOptions() & kHTMLReadOnlyInHtml) != 0;
    return;
  }
  if (name == "body" || name == "noframes") {
    ignoreText = (r.ExtraOptions() & kHTMLReadOnlyInBody) != 0;
    return;
  }
  if (name == "tbody" || name == "thead" || name == "tfoot") return;
  if (name == "textbox") {
    if (block != bodyBlock) {
      LeaveBlockContent();
      r.SelectBlock(wpIsBody, wpraIgnored, std::string());
      block = bodyBlock;
      cur = nullptr;
      // The text goes on behind the last body paragraph that was there before the text box.
      lastTop = savedCur;
    }
    return;
  }
  if (name == "a") {
    EndLink();
    return;
  }
  if (name == "textfield") {
    if (!textFields.empty()) {
      TWPTextObj* open = textFields.back();
      textFields.pop_back();
      // The paragraph with the opening member may have ended by now, so one is made sure of before
      // the closing member goes in. The shared pair id then ties the two together.
      EnsureParagraph();
      FlushRun();
      if (TWPTextObj* closing = InsertObject(wpobjTextObject, open->Name(), std::string(), true, true))
        closing->SetPairId(open->PairId());
    }
    return;
  }
  if (name == "mergefield") {
    if (!mergeFields.empty()) {
      TWPTextObj* open = mergeFields.back();
      mergeFields.pop_back();
      EnsureParagraph();
      FlushRun();
      if (TWPTextObj* closing = InsertObject(wpobjMergeField, open->Name(), open->Source(), true, true))
        closing->SetPairId(open->PairId());
    }
    return;
  }
  if (name == "footnote") {
    if (hiddenDepth > 0) --hiddenDepth;
    return;
  }
  if (name == "span") {
    // The innermost open span: a span object, or a format.
    for (size_t i = formats.size(); i-- > 0;) {
      if (formats[i].Tag == "span-object") {
        formats.erase(formats.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t k = links.size(); k-- > 0;) {
          if (links[k].Object->ObjType() == wpobjSPANStyle) {
            TWPTextObj* open = links[k].Object;
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(k));
            EnsureParagraph();
            FlushRun();
            if (TWPTextObj* closing = InsertObject(wpobjSPANStyle, open->Name(), open->Source(), true, true))
              closing->SetPairId(open->PairId());
            break;
          }
        }
        return;
      }
      if (formats[i].Tag == "span") break;
    }
    PopFormat("span");
    return;
  }
  if (name == "strong" || name == "em") {
    PopFormat(name == "strong" ? "b" : "i");
    return;
  }
  if (name == "code") {
    for (size_t i = elements.size(); i-- > 0;) {
      if (elements[i] == "code-inline") {
        elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(i));
        PopFormat("code");
        return;
      }
      if (elements[i] == "code") break;
    }
  }
  // The test also does the work: when a "p" is open, CloseElement ends it and the last lines of
  // the method find nothing more to close in the usual case.
  if (name == "p" && !CloseElement("p")) {
    // "</p>" without an open "p" is an empty paragraph, as browsers show it.
    EndParagraph();
    EnsureParagraph();
    EndParagraph();
    return;
  }
  if (CloseElement(name)) return;
  PopFormat(name);
}

void TWPHTMLReader::TImpl::HandleEmpty(TWPCustomHTMLTag& tag) {
  const std::string& name = tag.LowerName();
  if (name == "br") {
    if (inHead) inHead = false;
    LineBreak();
  } else if (name == "img") {
    if (!r.Options().NoImages) Image(tag);
  } else if (name == "hr") {
    // A rule gets a paragraph of its own: the open one ends first, the object goes into a fresh
    // one, and that ends at once so that later text starts below.
    CloseOpenParagraphTag();
    EndParagraph();
    EnsureParagraph();
    InsertObject(wpobjHorizontalLine, std::string(), std::string(), false, false);
    curHasContent = true;
    EndParagraph();
  } else if (name == "link") {
    if (SameTextIgnoreCase(tag.GetAttribute("rel"), "stylesheet") && (r.ExtraOptions() & kHTMLReadNoLinkedSheets) == 0)
      LinkedStyleSheet(tag);
  } else if (name == "tab") {
    AppendChar(9);
  } else if (name == "meta") {
    // The page data the writer keeps in the head.
    if (tag.GetAttribute("name") == "zant-page") PageSetup(tag.GetAttributeText("content"));
  } else if (name == "page") {
    PageSetup(tag.GetAttributeText("style"));
    // Has to be read before EndParagraph resets cur and curHasContent. At the start of the block
    // no break is wanted, because it would leave an empty page before the first one.
    const bool atStart = block->FirstPar() == nullptr || (block->FirstPar() == cur && !curHasContent);
    EndParagraph();
    if (!atStart) pendingPageBreak = true;
  } else if (name == "pagebreak") {
    EndParagraph();
    // The break waits for the next paragraph that EnsureParagraph makes, so one at the very end of
    // the input adds nothing.
    pendingPageBreak = true;
  } else if (name == "pagenr" || name == "pagecount") {
    EnsureParagraph();
    AppendSpaceIfPending();
    FlushRun();
    InsertObject(wpobjTextObject, name == "pagenr" ? "PAGE" : "NUMPAGES", std::string(), false, false);
  } else if (name == "pageref") {
    EnsureParagraph();
    FlushRun();
    InsertObject(wpobjReference, tag.GetAttributeText("name"), tag.GetAttributeText("text"), false, false);
  } else if (name == "textobj") {
    EnsureParagraph();
    AppendSpaceIfPending();
    FlushRun();
    TWPTextObjType type = wpobjTextObject;
    const std::string typeName = tag.GetAttribute("type");
    if (!typeName.empty() && !TextObjTypeFromName(typeName, type)) type = wpobjTextObject;
    // Pictures, links and bookmarks are not made through this tag; a type that names one of them,
    // like a type name that is not known, gives a plain text object.
    if (type == wpobjImage || type == wpobjHyperlink || type == wpobjBookmark) type = wpobjTextObject;
    if (TWPTextObj* obj = InsertObject(type, tag.GetAttributeText("name"), tag.GetAttributeText("source"), false, false)) {
      obj->SetIParam(tag.GetAttributeInt("iparam", 0));
    }
  } else if (name == "p" || name == "div") {
    EndParagraph();
    EnsureParagraph();
    EndParagraph();
  }
}

}  // namespace zant
