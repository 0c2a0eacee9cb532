// The tag scanner: reads one tag after its "<" from a reader or from text in memory.
#include "WPHTMLTag.h"

#include <cstdlib>

#include "WPHTMLEntities.h"
#include "WPIo.h"

namespace zant {

namespace {

// The range '0' to ':' takes in the colon, which follows '9' in ASCII, so "o:p" is one name. End
// of input (-1) matches nothing and so ends a name.
bool IsNameByte(int b) {
  return b == '#' || b == '.' || (b >= '0' && b <= ':') || (b >= 'A' && b <= 'Z') || b == '_' || (b >= 'a' && b <= 'z');
}

// Attribute names: letters as HTML writes them, plus what real pages use ("http-equiv", "data-x", "xml:lang").
bool IsAttributeNameByte(int b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
         b == ':' || b == '.';
}

// Every control code from 1 up counts as blank. 0 and -1 do not, so loops that skip blanks stop at
// a zero byte and at the end of input.
bool IsWhite(int b) { return b >= 1 && b <= 32; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Bytes from a reader; counts what it took so that all of it can be given back.
struct ReaderSource {
  TWPCustomTextReader& reader;
  // Counts only real bytes, not the end of input. Callers must likewise leave a failed read out of
  // the count they pass to Unread, or the reader would go back too far.
  int taken = 0;
  int Read() {
    const int b = reader.ReadByte();
    if (b >= 0) ++taken;
    return b;
  }
  void Unread(int count) {
    if (count <= 0) return;
    reader.UnreadBytes(count);
    taken -= count;
  }
  void GiveBackAll() { Unread(taken); }
  // Appends bytes up to and including `stop` (or to the end) while the value has room; false at the end.
  bool TakeThrough(char stop, std::string& value, size_t cap) {
    for (;;) {
      const int b = Read();
      if (b < 0) return false;
      if (value.size() < cap) value.push_back(static_cast<char>(b));
      // Read gives 0..255 while char may be signed, so the stop byte is made unsigned before
      // comparing.
      if (b == static_cast<uint8_t>(stop)) return true;
    }
  }
};

struct MemorySource {
  std::string_view text;
  // This is the caller's own position, moved by each read, while `start` is a copy of where the
  // tag began and the limit for going back.
  size_t& pos;
  size_t start;
  int Read() { return pos < text.size() ? static_cast<uint8_t>(text[pos++]) : -1; }
  void Unread(int count) { pos -= std::min(static_cast<size_t>(std::max(count, 0)), pos - start); }
  void GiveBackAll() { pos = start; }
  bool TakeThrough(char stop, std::string& value, size_t cap) {
    const size_t end = text.find(stop, pos);
    // Without a stop byte the rest of the text is taken. The position moves past everything found,
    // even when `room` lets only part of it into the value.
    const size_t stopAt = end == std::string_view::npos ? text.size() : end + 1;
    const size_t room = value.size() < cap ? cap - value.size() : 0;
    value.append(text.substr(pos, std::min(stopAt - pos, room)));
    pos = stopAt;
    return end != std::string_view::npos;
  }
};

void AppendCapped(std::string& value, int b, size_t cap) {
  if (value.size() < cap) value.push_back(static_cast<char>(b));
}

template <class Source>
void ReadComment(Source& source, TWPCustomHTMLTag& tag) {
  std::string piece;
  size_t kept = 0;
  // These start at -1 because ScanTag has already read the opening "--": the two dashes that close
  // the comment must be new ones.
  int last1 = -1, last2 = -1;
  for (;;) {
    const int b = source.Read();
    if (b < 0) break;
    if (b == '>' && last1 == '-' && last2 == '-') {
      // The "--" before ">" is no part of the text.
      piece.resize(piece.size() >= 2 ? piece.size() - 2 : 0);
      break;
    }
    last2 = last1;
    last1 = b;
    if (kept < TWPCustomHTMLTag::kMaxCommentSize) {
      piece.push_back(static_cast<char>(b));
      ++kept;
      // With 2500 bytes of text, pieces of 1000 go out when 1002 and 2002 bytes have been read.
      // The last 502 bytes lose their "--" and become a piece of 500.
      if (piece.size() >= TWPCustomHTMLTag::kPieceSize + 2) {
        // Two bytes stay behind: they may be the closing "--".
        tag.AddAttribute("", piece.substr(0, TWPCustomHTMLTag::kPieceSize));
        piece.erase(0, TWPCustomHTMLTag::kPieceSize);
      }
    }
  }
  if (!piece.empty()) tag.AddAttribute("", piece);
}

template <class Source>
void ReadDeclaration(Source& source, TWPCustomHTMLTag& tag) {
  // ScanTag has already taken the "[", so it is put back into the text here: "<![endif]>" gives
  // "[endif]".
  std::string text = "[";
  for (;;) {
    const int b = source.Read();
    if (b < 0 || b == '>') break;
    AppendCapped(text, b, TWPCustomHTMLTag::kMaxCommentSize);
  }
  tag.AddAttribute("", text);
}

// A value in "[[" … "]]", which may nest.
template <class Source>
void ReadBracketed(Source& source, std::string& value) {
  // ReadValue has consumed the opening "[[", so one level is open and the value starts without it.
  // Inner pairs stay in the value: "[[a[[b]]c]]" gives "a[[b]]c". At the end of input the value is
  // what was read so far.
  int depth = 1;
  auto peekTwo = [&source](int& n1, int& n2) {
    n1 = source.Read();
    n2 = n1 >= 0 ? source.Read() : -1;
    source.Unread((n1 >= 0) + (n2 >= 0));
  };
  for (;;) {
    const int b = source.Read();
    if (b < 0) return;
    const int previous = value.empty() ? -1 : static_cast<uint8_t>(value.back());
    if (b == ']' && previous == ']') {
      int n1, n2;
      peekTwo(n1, n2);
      // With exactly one more "]" to come, this pair is not yet the end: in "[[a]]]" the first "]"
      // is text and the value is "a]". The depth goes down only when that test passes, and at zero
      // the "]" already stored is removed.
      if (!(n1 == ']' && n2 != ']') && --depth == 0) {
        value.pop_back();
        return;
      }
    } else if (b == '[' && previous == '[') {
      int n1, n2;
      peekTwo(n1, n2);
      if (!(n1 == '[' && n2 != ']')) ++depth;
    }
    AppendCapped(value, b, TWPCustomHTMLTag::kMaxValueSize);
  }
}

// One attribute value after "=" (and blanks); `first` is its first byte. False when the tag ended.
template <class Source>
void ReadValue(Source& source, TWPCustomHTMLTag& tag, int first, std::string& value) {
  // The quotes stay in the value, and the getters remove them through UnquoteHTMLValue. Blanks and
  // ">" inside the quotes are plain text here.
  if (first == '"' || first == '\'') {
    value.push_back(static_cast<char>(first));
    // A cut value still ends in its quote.
    if (source.TakeThrough(static_cast<char>(first), value, TWPCustomHTMLTag::kMaxValueSize) &&
        value.back() != static_cast<char>(first))
      value.back() = static_cast<char>(first);
    return;
  }
  if (first == '[') {
    const int second = source.Read();
    if (second == '[') {
      ReadBracketed(source, value);
      return;
    }
    // A single "[" opens nothing special: the second byte goes back and the value is read as an
    // unquoted one starting with "[".
    source.Unread(second >= 0 ? 1 : 0);
  }
  int b = first;
  for (;;) {
    if (b < 0 || IsWhite(b) || b == 0) break;
    if (b == '>') {
      // The slash was stored before the ">" showed that it belongs to the tag's end: "<a b=c/>"
      // gives the value "c" and the kind wptagEmpty. A "?" is removed the same way but leaves the
      // kind alone.
      if (!value.empty() && (value.back() == '/' || value.back() == '?')) {
        if (value.back() == '/') tag.SetKind(wptagEmpty);
        value.pop_back();
      }
      // ReadAttributes has to meet the ">" itself. Without this it would read on into the text
      // behind the tag.
      source.Unread(1);
      break;
    }
    AppendCapped(value, b, TWPCustomHTMLTag::kMaxValueSize);
    b = source.Read();
  }
}

template <class Source>
void ReadAttributes(Source& source, TWPCustomHTMLTag& tag) {
  for (;;) {
    int b = source.Read();
    while (IsWhite(b)) b = source.Read();
    if (b <= 0 || b == '>') return;
    if (b == '/' || b == '?') {
      const int next = source.Read();
      if (next == '>') {
        if (b == '/') tag.SetKind(wptagEmpty);
        return;
      }
      // A slash or question mark not followed by ">" is skipped, and the byte after it may start
      // an attribute name.
      source.Unread(next >= 0 ? 1 : 0);
      continue;
    }
    if (!IsAttributeNameByte(b)) continue;  // a stray byte is read over
    // Buffers kept from tag to tag: most values are longer than a short string holds.
    static thread_local std::string name;
    static thread_local std::string value;
    name.clear();
    value.clear();
    while (IsAttributeNameByte(b)) {
      // Find compares exactly, so names are stored in lower case. A name that is too long is cut
      // but read to its end, so its tail does not become another attribute.
      if (name.size() < TWPCustomHTMLTag::kMaxAttributeNameLength) name.push_back(Lower(static_cast<char>(b)));
      b = source.Read();
    }
    while (b == ' ' || b == '\t' || b == '\r' || b == '\n') b = source.Read();
    if (b == '=') {
      b = source.Read();
      while (b == ' ' || b == '\t' || b == '\r' || b == '\n') b = source.Read();
      if (b == '>') {
        source.Unread(1);
      } else if (b >= 0) {
        ReadValue(source, tag, b, value);
      }
    } else if (b >= 0) {
      // No value: the byte belongs to what follows.
      source.Unread(1);
    }
    // An attribute without a value is added with an empty one, so HasAttribute finds it and
    // GetAttribute gives "" and not the default.
    tag.AddAttribute(name, value);
  }
}

}  // namespace

template <class Source>
void ScanTag(Source& source, TWPCustomHTMLTag& into) {
  into.Clear();
  TWPCustomHTMLTag* tag = &into;
  int b = source.Read();
  if (b == '!') {
    const int c1 = source.Read();
    if (c1 == '[') {
      tag->m_kind = wptagComment;
      ReadDeclaration(source, *tag);
      return;
    }
    // Both bytes are needed to tell a comment from a declaration such as "<!DOCTYPE html>". There
    // "DO" goes back, only the "!" stays consumed, and the result is a start tag named "DOCTYPE"
    // with the attribute "html".
    const int c2 = c1 >= 0 ? source.Read() : -1;
    if (c1 == '-' && c2 == '-') {
      tag->m_kind = wptagComment;
      ReadComment(source, *tag);
      return;
    }
    source.Unread((c1 >= 0) + (c2 >= 0));
    b = source.Read();
  }
  if (b == '/') {
    tag->m_kind = wptagEnd;
  } else if (b == '?') {
    tag->m_kind = wptagProcessing;
  } else {
    tag->m_kind = wptagStart;
    source.Unread(b >= 0 ? 1 : 0);
  }
  std::string name;
  name.reserve(16);
  b = source.Read();
  while (IsNameByte(b) && name.size() < TWPCustomHTMLTag::kMaxNameLength) {
    name.push_back(static_cast<char>(b));
    b = source.Read();
  }
  // The longest name accepted has 49 bytes. Giving back everything, including a "!", "/" or "?"
  // already read, lets the caller treat the "<" as text, as in "a < b".
  if (name.empty() || name.size() >= TWPCustomHTMLTag::kMaxNameLength) {
    source.GiveBackAll();
    tag->m_kind = wptagNone;
    return;
  }
  tag->SetName(name);
  // Handles a slash right behind the name, as in "<br/>". In "<br />" the blank comes first and
  // ReadAttributes finds the slash.
  if (b == '/') {
    tag->m_kind = wptagEmpty;
    b = source.Read();
  }
  if (b < 0 || b == '>') return;
  source.Unread(1);
  ReadAttributes(source, *tag);
  return;
}

std::unique_ptr<TWPCustomHTMLTag> TWPCustomHTMLTag::ReadTag(TWPCustomTextReader& reader) {
  ReaderSource source{reader};
  auto tag = std::make_unique<TWPCustomHTMLTag>();
  ScanTag(source, *tag);
  return tag;
}

std::unique_ptr<TWPCustomHTMLTag> TWPCustomHTMLTag::ReadTag(std::string_view text, size_t& pos) {
  auto tag = std::make_unique<TWPCustomHTMLTag>();
  ReadTag(text, pos, *tag);
  return tag;
}

void TWPCustomHTMLTag::ReadTag(std::string_view text, size_t& pos, TWPCustomHTMLTag& into) {
  // The first `pos` is bound as a reference and the second is copied as the start, so a failed
  // scan can restore the caller's position.
  MemorySource source{text, pos, pos};
  ScanTag(source, into);
}

void TWPCustomHTMLTag::Clear() {
  m_kind = wptagNone;
  m_name.clear();
  m_lowerName.clear();
  // The strings in m_names and m_values stay, with their storage, for AddAttribute to reuse.
  // Entries from m_used on are therefore stale and must not be read.
  m_used = 0;
  OpenedParagraph = nullptr;
  OpenedDepth = 0;
}

void TWPCustomHTMLTag::SetName(std::string_view name) {
  m_name.assign(name);
  m_lowerName.resize(m_name.size());
  for (size_t i = 0; i < m_name.size(); ++i) m_lowerName[i] = Lower(m_name[i]);
}

int TWPCustomHTMLTag::Find(std::string_view lowerName) const {
  // The first match wins: with "<a x=1 x=2>" the value of "x" is "1".
  for (size_t i = 0; i < m_used; ++i) {
    if (m_names[i] == lowerName) return static_cast<int>(i);
  }
  return -1;
}

std::string_view UnquoteHTMLValue(std::string_view value) {
  // Each end is handled on its own, so the quotes need not match or both be there. The second test
  // for empty covers a value that was a single quote. The result points into the argument's
  // memory.
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
  if (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
  return value;
}

std::string TWPCustomHTMLTag::GetAttribute(std::string_view lowerName, std::string_view defaultValue) const {
  const int i = Find(lowerName);
  if (i < 0) return std::string(defaultValue);
  return std::string(UnquoteHTMLValue(m_values[static_cast<size_t>(i)]));
}

int TWPCustomHTMLTag::AttributeIntAt(size_t index, int defaultValue) const {
  if (index >= m_used) return defaultValue;
  // Unquoting twice also accepts a number in two layers of quotes, such as "'12'" inside double
  // quotes.
  const std::string text(UnquoteHTMLValue(UnquoteHTMLValue(m_values[index])));
  if (text.empty()) return defaultValue;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be the number: "12px" and "50%" give the default.
  if (end == nullptr || *end != 0 || value > INT32_MAX || value < INT32_MIN) return defaultValue;
  return static_cast<int>(value);
}

int TWPCustomHTMLTag::GetAttributeInt(std::string_view lowerName, int defaultValue) const {
  const int i = Find(lowerName);
  return i < 0 ? defaultValue : AttributeIntAt(static_cast<size_t>(i), defaultValue);
}

std::string TWPCustomHTMLTag::GetAttributeText(std::string_view lowerName, std::string_view defaultValue) const {
  const int i = Find(lowerName);
  if (i < 0) return std::string(defaultValue);
  // Quotes come off before decoding, so a quote written as a character reference at either end of
  // the value is kept.
  return DecodeHTMLText(UnquoteHTMLValue(m_values[static_cast<size_t>(i)]), true);
}

std::string TWPCustomHTMLTag::GetAttributeDecoded(std::string_view lowerName, std::string_view defaultValue) const {
  // References are decoded first, so "&#37;41" becomes "%41" and then "A". A default value also
  // goes through the "%" decoding below.
  const std::string text = GetAttributeText(lowerName, defaultValue);
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" as the last byte has nothing to escape and stays, so "100%" is unchanged.
    if (text[i] != '%' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[++i]);  // "%%" and "%" before any other byte give that byte
    }
  }
  return out;
}

void TWPCustomHTMLTag::AddAttribute(std::string_view lowerName, std::string_view value) {
  if (m_used >= kMaxAttributes) return;
  // Both vectors grow together, so one size check serves for both. Assigning to a string left from
  // an earlier tag can reuse its storage.
  if (m_used < m_names.size()) {
    m_names[m_used].assign(lowerName);
    m_values[m_used].assign(value);
  } else {
    m_names.emplace_back(lowerName);
    m_values.emplace_back(value);
  }
  ++m_used;
}

std::string TWPCustomHTMLTag::Text() const {
  std::string text;
  for (size_t i = 0; i < m_used; ++i) text += m_values[i];
  return text;
}

}  // namespace zant
