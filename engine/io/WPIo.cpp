// The reader/writer framework: options, reader and writer primitives, the paragraph walk, the string
// builder, the registry and the load and save routines.
#include "WPIo.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "WPItemText.h"

namespace zant {

namespace {

// Loads text streams into a document and writes documents back out, using reader and writer
// classes picked from a registry kept in rank order. LoadFromStream lets a reader parse into a
// separate loaded block, and only afterwards makes that block the body or inserts its text.
// SaveToStream has a writer walk the paragraph tree and pass on runs of characters with equal
// attributes, all through one output buffer. The writer's current block and range are shared
// state, so code that writes another block in between has to set them and put them back.
constexpr size_t kSniffSize = 500;
constexpr char16_t kReplacement = 0xFFFD;

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char above 127 can have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view DropLeadingDot(std::string_view text) {
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  return text;
}

// Returns -1 for anything that is no hex digit. That includes the negative value that stands for
// the end of input, so callers can pass a read result straight in.
int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// WriteParagraph closes paragraphs of these kinds before it writes their children, and calls
// AfterChildren once the children are done.
bool IsGroupKind(TWPParagraphType type) {
  return type == wpPtALevel || type == wpPtBLevel || type == wpPtCLevel || type == wpPtGroup;
}

}  // namespace

// ---- Format strings ----

std::string FormatNameOf(std::string_view formatString) {
  // Takes the part between an optional leading dot and the first dash and keeps its case:
  // ".RTF-nostyles" gives "RTF". Callers therefore compare names without regard to case.
  std::string_view name = DropLeadingDot(formatString);
  const size_t dash = name.find('-');
  if (dash != std::string_view::npos) name = name.substr(0, dash);
  return std::string(name);
}

// Returns everything from the first dash on, in lower case and with a comma added, so the last
// option ends like the others. "HTML-OnlyBody,-NoStyles" gives "-onlybody,-nostyles,", and a
// string without a dash gives an empty result.
std::string FormatOptionPart(std::string_view formatString) {
  const size_t dash = formatString.find('-');
  if (dash == std::string_view::npos) return std::string();
  return Lower(formatString.substr(dash)) + ",";
}

// ---- TWPReaderWriter ----

TWPReaderWriter::TWPReaderWriter(TWPRTFDataCollection* document)
    : m_scratchStyle(document != nullptr ? document->Props() : nullptr),
      m_document(document),
      m_props(document != nullptr ? document->Props() : nullptr) {
  // The initialisers run before this check, which is why each of them tests the document for null
  // itself.
  if (m_document == nullptr || m_props == nullptr) throw EWPEngineError("We neeed a DataCollection and RTFProperties");
}

// The length is tested before the bytes in each condition, so a stream of zero, one or two bytes
// is never read past its end.
TWPByteOrderMark ByteOrderMarkOf(std::span<const uint8_t> firstBytes) {
  const size_t n = firstBytes.size();
  if (n >= 3 && firstBytes[0] == 0xEF && firstBytes[1] == 0xBB && firstBytes[2] == 0xBF) return wpbomUtf8;
  if (n >= 2 && firstBytes[0] == 0xFF && firstBytes[1] == 0xFE) return wpbomUtf16LE;
  if (n >= 2 && firstBytes[0] == 0xFE && firstBytes[1] == 0xFF) return wpbomUtf16BE;
  return wpbomNone;
}

// The number of bytes to skip before the text starts; 0 when there is no mark.
size_t ByteOrderMarkSize(TWPByteOrderMark mark) {
  switch (mark) {
    case wpbomUtf8:
      return 3;
    case wpbomUtf16LE:
    case wpbomUtf16BE:
      return 2;
    default:
      return 0;
  }
}

bool TWPReaderWriter::UseForContents(std::span<const uint8_t>) { return false; }

bool TWPReaderWriter::UseForFormat(std::string_view) { return false; }

// Flags are only switched on here and never off, so several calls add up; SaveToStream relies on
// that when it applies the default options first and those of the format string second.
void TWPReaderWriter::SetOptions(std::string_view formatString) {
  const std::string options = FormatOptionPart(formatString);
  if (options.empty()) return;
  struct TWord {
    const char* Word;
    bool TWPOptionFlags::*Flag;
  };
  // The comma at the end of a word keeps it from matching a longer one: without it, "-ignorefonts"
  // would also be found inside "-ignorefontsize,".
  static constexpr TWord kWords[] = {
      {"-onlybody,", &TWPOptionFlags::OnlyBody},
      {"-writeheaderfooter,", &TWPOptionFlags::WriteHeaderFooter},
      {"-ignorefonts,", &TWPOptionFlags::IgnoreFonts},
      {"-clipboardoperation,", &TWPOptionFlags::ClipboardOperation},
      {"-ignorefontsize,", &TWPOptionFlags::IgnoreFontSize},
      {"-nostyles,", &TWPOptionFlags::NoStyles},
      {"-nonumstyles,", &TWPOptionFlags::NoNumStyles},
      {"-noimages,", &TWPOptionFlags::NoImages},
      {"-basetext,", &TWPOptionFlags::BaseText},
      {"-nomergefields,", &TWPOptionFlags::NoMergeFields},
      {"-nohyperlinks,", &TWPOptionFlags::NoHyperlinks},
      {"-nobookmarks,", &TWPOptionFlags::NoBookmarks},
      {"-novariables,", &TWPOptionFlags::NoVariables},
      {"-nobinary,", &TWPOptionFlags::NoBinary},
      {"-nopageinfo,", &TWPOptionFlags::NoPageInfo},
      {"-nodefaultfont,", &TWPOptionFlags::NoDefaultFont},
      {"-ignorekeepn,", &TWPOptionFlags::IgnoreKeepN},
      {"-ignorecollapsedpar,", &TWPOptionFlags::IgnoreCollapsedPar},
      {"-alwaysembed,", &TWPOptionFlags::AlwaysEmbed},
      {"-dontaddrtfvariables", &TWPOptionFlags::DontAddRTFVariables},
      {"-nostarttags", &TWPOptionFlags::NoStartTags},
      {"-noafsprotected", &TWPOptionFlags::NoAfsProtected},
      {"-dontnesttable,", &TWPOptionFlags::DontNestTable},
  };
  for (const TWord& word : kWords) {
    // The flag is reached through a pointer to member, so a new option needs just a field in
    // TWPOptionFlags and a row in the table.
    if (options.find(word.Word) != std::string::npos) m_options.*word.Flag = true;
  }
  const size_t codePage = options.find("-codepage");
  if (codePage != std::string::npos) {
    int value = 0;
    int digits = 0;
    // The 9 added to the position is the length of "-codepage", so the digits must follow
    // directly, as in "-codepage1252,". At most nine digits are taken, which keeps the value
    // within an int. Without digits the code page becomes 0.
    for (size_t i = codePage + 9; i < options.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(options[i]));
         ++i, ++digits) {
      value = value * 10 + (options[i] - '0');
    }
    m_codePage = value;
  }
}

// ---- TWPCustomTextReader ----

TWPCustomTextReader::TWPCustomTextReader(TWPRTFDataCollection* document) : TWPReaderWriter(document) {}

// Puts both input modes, memory and buffer, back to empty. The look-back values become -1, which
// no real byte can equal.
void TWPCustomTextReader::ResetInput() {
  m_memory = nullptr;
  m_memPos = m_memEnd = m_memBase = 0;
  m_bufFill = m_bufIndex = 0;
  m_bufStart = 0;
  m_lookBack = {-1, -1, -1};
}

// Prepares the reader and returns an empty loaded block; no text is read here. Input starts at the
// stream's current position, not at its beginning. The block has its own kind, so the document's
// body stays untouched until LoadFromStream replaces it.
TWPRTFDataBlock* TWPCustomTextReader::Parse(TWPStream& stream) {
  // Cleared before the size check, so that a throw from there does not leave a block of an earlier
  // parse looking like the partial result of this one.
  m_loadedBody = nullptr;
  m_block = nullptr;
  Names().clear();
  ResetInput();
  m_stream = &stream;
  const int64_t start = std::max<int64_t>(stream.Position(), 0);
  const int64_t size = stream.Size();
  if (size >= kMaxStreamSize) throw EWPRangeError("Stream size exceeds 2 GB");
  m_streamSize = size;
  m_bufStart = start;
  // A stream that exposes its memory is read in place without the buffer. The start is limited to
  // the size, and m_memBase marks the point before which UnreadBytes cannot go.
  if (stream.Memory() != nullptr && size >= 0) {
    m_memory = stream.Memory();
    m_memBase = m_memPos = static_cast<size_t>(std::min(start, size));
    m_memEnd = static_cast<size_t>(size);
  }
  m_loadedBody = Document().AddBlock(wpIsLoadedBody, wpraIgnored, std::string());
  m_block = m_loadedBody;
  m_par = m_firstPar = nullptr;
  m_depth = 0;
  ClearCharState();
  return m_loadedBody;
}

// m_bufStart is the stream position of the buffer's first byte. It moves on by the old fill before
// the next read, so InputPosition stays right even when the read returns nothing.
bool TWPCustomTextReader::FillBuffer() {
  if (m_stream == nullptr) return false;
  m_bufStart += m_bufFill;
  m_bufIndex = 0;
  m_bufFill = static_cast<int>(m_stream->Read(m_buffer.data(), m_buffer.size()));
  return m_bufFill > 0;
}

// Steps the input back by count bytes. In memory mode the step ends at the place where parsing
// began; in buffer mode it may reach back before the buffer, at the price of a seek.
void TWPCustomTextReader::UnreadBytes(int count) {
  if (count <= 0) return;
  if (m_memory != nullptr) {
    m_memPos -= std::min(static_cast<size_t>(count), m_memPos - m_memBase);
    return;
  }
  if (count <= m_bufIndex) {
    m_bufIndex -= count;
    return;
  }
  // Before the buffer: seek back and start an empty buffer there.
  const int64_t target = std::max<int64_t>(m_bufStart + m_bufIndex - count, 0);
  // With a buffer that starts at 4096, an index of 1 and a count of 3, the target is 4094. Fill
  // and index must become 0 too, because FillBuffer adds the old fill to m_bufStart before it
  // reads.
  if (m_stream != nullptr) m_stream->Seek(target);
  m_bufStart = target;
  m_bufFill = m_bufIndex = 0;
}

int64_t TWPCustomTextReader::InputPosition() const {
  if (m_memory != nullptr) return static_cast<int64_t>(m_memPos);
  return m_bufStart + m_bufIndex;
}

// The stream itself runs ahead of the parser because of the buffering. This moves it to the next
// unread byte, so that other code can go on reading from the stream there. The buffer is emptied
// because its content no longer lies before the stream position.
void TWPCustomTextReader::SyncStreamPosition() {
  if (m_stream == nullptr) return;
  m_stream->Seek(InputPosition());
  if (m_memory == nullptr) {
    m_bufStart = InputPosition();
    m_bufFill = m_bufIndex = 0;
  }
}

// Gives direct access to the bytes that lie ready, without using them up; ConsumeBytes does that.
// The count may be far less than what the stream still holds, so callers loop until it is 0. In
// buffer mode data is not set when 0 is returned.
size_t TWPCustomTextReader::PeekBytes(const uint8_t*& data) {
  if (m_memory != nullptr) {
    data = m_memory + m_memPos;
    return m_memEnd - m_memPos;
  }
  if (m_bufIndex >= m_bufFill && !FillBuffer()) return 0;
  data = m_buffer.data() + m_bufIndex;
  return static_cast<size_t>(m_bufFill - m_bufIndex);
}

void TWPCustomTextReader::ConsumeBytes(size_t count) {
  if (m_memory != nullptr) {
    m_memPos = std::min(m_memPos + count, m_memEnd);
  } else {
    // The count is limited before the cast to int, so a huge value cannot overflow; the index then
    // stops at the end of the filled part.
    m_bufIndex = std::min(m_bufIndex + static_cast<int>(std::min<size_t>(count, kBufferSize)), m_bufFill);
  }
}

// Low byte first: the bytes 0x34 0x12 give 0x1234. An input that ends after one byte gives -1, and
// that byte stays consumed.
int TWPCustomTextReader::ReadWord() {
  const int low = ReadByte();
  if (low < 0) return -1;
  const int high = ReadByte();
  if (high < 0) return -1;
  return low | (high << 8);
}

// Reads an optional sign and digits and leaves the first other byte unread. Each minus before the
// digits flips the sign, so "--5" gives 5, while "12-3" stops at the second minus and gives 12.
// anyDigits lets the caller tell a written 0 from a missing number.
int TWPCustomTextReader::ReadInteger(bool* anyDigits) {
  bool negative = false;
  bool digits = false;
  int significant = 0;
  int value = 0;
  for (;;) {
    const int b = ReadByte();
    if (b == '-' && !digits) {
      negative = !negative;
      continue;
    }
    if (b >= '0' && b <= '9') {
      digits = true;
      // Only nine significant digits count, so the value stays within an int. Leading zeros are
      // not counted, and further digits are consumed but dropped: 12345678901 gives 123456789.
      if (significant < 9 && (value != 0 || b != '0')) {
        value = value * 10 + (b - '0');
        ++significant;
      }
      continue;
    }
    if (b >= 0) UnreadBytes(1);
    break;
  }
  if (anyDigits != nullptr) *anyDigits = digits;
  return negative ? -value : value;
}

// Either reads both digits or puts back what it took, so after a false result the caller finds the
// input where it was. "4F" gives 79, from 4 * 16 + 15.
bool TWPCustomTextReader::ReadHexPair(uint8_t& value) {
  const int first = ReadByte();
  if (first < 0) return false;
  const int high = HexDigit(first);
  if (high < 0) {
    UnreadBytes(1);
    return false;
  }
  const int second = ReadByte();
  if (second < 0) {
    UnreadBytes(1);
    return false;
  }
  const int low = HexDigit(second);
  if (low < 0) {
    UnreadBytes(2);
    return false;
  }
  value = static_cast<uint8_t>(high * 16 + low);
  return true;
}

// Collects text up to the stop byte, which is consumed but not stored. A line end or the end of
// input before it counts as failure.
bool TWPCustomTextReader::ReadUntil(char stop, std::string& text) {
  text.clear();
  int consumed = 0;
  for (;;) {
    const int b = ReadByte();
    if (b < 0) break;
    ++consumed;
    if (b == static_cast<uint8_t>(stop)) return true;
    if (b == 10 || b == 13) break;
    text += static_cast<char>(b);
  }
  // The line end that stopped the loop is included in consumed, so the whole attempt is undone and
  // the bytes can be read again as ordinary text.
  UnreadBytes(consumed);
  text.clear();
  return false;
}

// Copies raw bytes from the input to target and returns how many arrived. The input moves on only
// by what target accepted, so after a short write the first byte not stored is the next to be
// read.
int64_t TWPCustomTextReader::CopyBytes(TWPStream& target, int64_t count) {
  int64_t copied = 0;
  while (copied < count) {
    if (m_memory != nullptr) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(count - copied, static_cast<int64_t>(m_memEnd - m_memPos)));
      if (n == 0) break;
      const size_t written = target.Write(m_memory + m_memPos, n);
      m_memPos += written;
      copied += static_cast<int64_t>(written);
      if (written < n) break;
    } else {
      if (m_bufIndex >= m_bufFill && !FillBuffer()) break;
      const int n = static_cast<int>(std::min<int64_t>(count - copied, m_bufFill - m_bufIndex));
      const size_t written = target.Write(m_buffer.data() + m_bufIndex, static_cast<size_t>(n));
      m_bufIndex += static_cast<int>(written);
      copied += static_cast<int64_t>(written);
      if (static_cast<int>(written) < n) break;
    }
  }
  return copied;
}

// Drops whatever is half done between two characters: a collapsed space, a hyphenation point, a
// lead byte and a partial UTF-8 sequence. It runs at each paragraph or block change, so nothing
// leaks from the old text into the new.
void TWPCustomTextReader::ClearCharState() {
  m_pendingSpace = 0;
  m_pendingHyphen = false;
  m_leadPending = false;
  m_leadByte = 0;
  m_utf8.Reset();
}

// Starts a paragraph after the current one, on the same level, or as the block's first when there
// is none. Returns null when no block is selected, which is how skipped header and footer text is
// dropped.
TParagraph* TWPCustomTextReader::NewParagraph(int capacity) {
  if (m_block == nullptr) return nullptr;
  TParagraph* previous = m_par;
  TParagraph* par = TParagraph::CreateParagraph(&Props(), m_block, capacity + 1);
  if (previous != nullptr) {
    previous->TrimCapacity();
    if (previous->IsCell()) {
      // Leaving a cell whose parent is a row is the sign that a table was read.
      TParagraph* row = previous->ParentPar();
      if (row != nullptr && row->IsRow()) m_tablesRead = true;
    }
    previous->InsertAfter(par);
  } else {
    m_block->AppendParagraph(par);
  }
  par->SetDefaultCharAttr(m_currentAttr);
  // A page break met before the paragraph existed is kept as a flag and spent on the first
  // paragraph created afterwards, here or in NewChildParagraph.
  if (m_pendingPageBreak) {
    par->Include(psNewPage);
    m_pendingPageBreak = false;
  }
  ClearCharState();
  m_par = par;
  if (m_firstPar == nullptr) m_firstPar = par;
  return par;
}

// Creates the first paragraph only when something needs it, so a block without text stays empty.
// The result is null if no block is selected.
TParagraph* TWPCustomTextReader::CurrentParagraph() {
  if (m_par == nullptr) NewParagraph(100);
  return m_par;
}

// Goes one level down: the new paragraph becomes a child of the current one and then the current
// one itself. ToParent is the way back, and m_depth counts the levels.
TParagraph* TWPCustomTextReader::NewChildParagraph(int capacity) {
  TParagraph* parent = CurrentParagraph();
  if (parent == nullptr) return nullptr;
  parent->TrimCapacity();
  TParagraph* par = TParagraph::CreateParagraph(&Props(), m_block, capacity + 1);
  parent->AppendChild(par);
  par->SetDefaultCharAttr(m_currentAttr);
  if (m_pendingPageBreak) {
    par->Include(psNewPage);
    m_pendingPageBreak = false;
  }
  ClearCharState();
  m_par = par;
  ++m_depth;
  return par;
}

// Returns false on the top level and leaves the current paragraph as it is, so a surplus closing
// mark in the input does no harm to the position.
bool TWPCustomTextReader::ToParent() {
  if (m_par == nullptr || m_par->ParentPar() == nullptr) return false;
  m_par->TrimCapacity();
  m_par = m_par->ParentPar();
  if (m_depth > 0) --m_depth;
  return true;
}

// Redirects the text that follows to another block. Going back to the body continues at its last
// top-level paragraph; for other kinds a block with equal kind, range and name is emptied and used
// again, so a repeated definition replaces the earlier one.
TWPRTFDataBlock* TWPCustomTextReader::SelectBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range,
                                                  const std::string& name) {
  if (m_par != nullptr) m_par->TrimCapacity();
  if (kind == wpIsBody || kind == wpIsLoadedBody) {
    m_block = m_loadedBody;
    m_par = m_block != nullptr ? m_block->LastPar() : nullptr;
  } else if (m_insert) {
    m_block = nullptr;  // header and footer text is skipped while inserting
    m_par = nullptr;
  } else {
    TWPRTFDataCollection& document = Document();
    TWPRTFDataBlock* found = nullptr;
    for (int i = 0; i < document.BlockCount() && found == nullptr; ++i) {
      TWPRTFDataBlock* block = document.BlockAt(i);
      if (block->Kind() == kind && block->Range() == range && block->Name() == name) found = block;
    }
    if (found == nullptr) {
      found = document.AddBlock(kind, range, name);
    } else {
      document.ClearBlock(found, true);
    }
    m_block = found;
    m_par = nullptr;
  }
  m_depth = 0;
  ClearCharState();
  return m_block;
}

// Also marks the options as fixed, after which LoadFromStream no longer replaces them with those
// of its parameters.
void TWPCustomTextReader::SetLoadOptions(uint32_t options) {
  m_loadOptions = options;
  m_loadOptionsFixed = true;
}

void TWPCustomTextReader::AddLoadWarning(std::string text) {
  // Each kind of loss is told once, however often it happens.
  if (std::find(m_loadWarnings.begin(), m_loadWarnings.end(), text) == m_loadWarnings.end()) {
    m_loadWarnings.push_back(std::move(text));
  }
}

void TWPCustomTextReader::SetFileName(const std::string& path, const std::string& fileName) {
  m_path = path;
  m_fileName = fileName;
}

void TWPCustomTextReader::AppendCodePoint(char32_t codePoint) {
  if (codePoint >= 0x10000) {
    // Code points above 0xFFFF are stored as a surrogate pair. For 0x1F600 the rest is 0xF600; its
    // upper bits give 0xD83D and its lower ten bits 0xDE00.
    AppendWideChar(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
    AppendWideChar(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
  } else {
    AppendWideChar(static_cast<char16_t>(codePoint));
  }
}

// Turns one byte into text by code page. UTF-8 and double-byte pages need state between calls, so
// the bytes of one character have to arrive in order and with the same code page.
void TWPCustomTextReader::AppendChar(uint8_t byte, int codePage) {
  if (codePage == kCodePageUTF8) {
    char32_t out[2];
    // One byte can complete no character or as many as two, so the count decides what is appended.
    const int count = m_utf8.Put(byte, out);
    for (int i = 0; i < count; ++i) AppendCodePoint(out[i]);
    return;
  }
  if (!IsDoubleByteCodePage(codePage)) {
    AppendWideChar(SingleByteToUnicode(codePage, byte));
    return;
  }
  if (m_doubleByteMode) {
    // Escaped bytes: lead and trail simply alternate; bytes below 33 never start a pair.
    if (m_leadPending) {
      m_leadPending = false;
      const char16_t u = DoubleBytePairToUnicode(codePage, m_leadByte, byte);
      // In this mode a pair that maps to nothing uses up both bytes and leaves one replacement
      // character, unlike the plain mode further down, where the second byte is read again.
      AppendWideChar(u != 0 ? u : kReplacement);
    } else if (byte >= 33 && IsDBCSLeadByte(codePage, byte)) {
      m_leadPending = true;
      m_leadByte = byte;
    } else {
      AppendWideChar(DoubleByteSingleToUnicode(codePage, byte));
    }
    return;
  }
  if (m_leadPending) {
    m_leadPending = false;
    const char16_t u = DoubleBytePairToUnicode(codePage, m_leadByte, byte);
    if (u != 0) {
      AppendWideChar(u);
      return;
    }
    // Not a pair: the lead byte stands alone and this byte is read afresh.
    AppendWideChar(kReplacement);
  }
  if (IsDBCSLeadByte(codePage, byte)) {
    m_leadPending = true;
    m_leadByte = byte;
  } else {
    AppendWideChar(DoubleByteSingleToUnicode(codePage, byte));
  }
}

void TWPCustomTextReader::AppendString(std::string_view bytes) {
  for (char c : bytes) AppendChar(static_cast<uint8_t>(c), CodePage());
}

// The point where characters enter the paragraph. With collapsing on, a run of tabs, line ends and
// spaces is only remembered as one space and written when a further character arrives, so "a",
// tab, space, "b" is stored as "a b" and blanks at the end of a paragraph vanish.
void TWPCustomTextReader::AppendWideChar(char16_t ch) {
  if (m_collapseWhiteSpace && (ch == 9 || ch == 10 || ch == 13 || ch == 32)) {
    m_pendingSpace = 32;
    return;
  }
  TParagraph* par = CurrentParagraph();
  if (par == nullptr) return;
  if (m_pendingSpace != 0) {
    par->AppendChar(m_pendingSpace, m_currentAttr);
    m_pendingSpace = 0;
  }
  // This test comes after the pending space, so a character 0 releases that space without adding
  // anything itself.
  if (ch == 0) return;
  uint32_t value = m_currentAttr;
  if (m_pendingHyphen) {
    // The hyphenation point is no character of its own but a bit on the character that follows it.
    // WriteCharacters turns the bit back into an optional hyphen before that character.
    value |= kCharHyphenationPoint;
    m_pendingHyphen = false;
  }
  par->AppendChar(ch, value);
}

// Puts an object into the text as one placeholder character. The placeholder's code tells whether
// the object stands alone, opens a pair or closes one; closing wins when both flags are given. One
// pair of double quotes around the name is removed.
TWPTextObj* TWPCustomTextReader::InsertTextObject(TWPTextObjType kind, std::string_view name, std::string_view command,
                                                  bool closing, bool paired) {
  TParagraph* par = CurrentParagraph();
  if (par == nullptr) return nullptr;
  // A collapsed space must go in first, or it would end up behind the object.
  if (m_pendingSpace != 0) par->AppendChar(m_pendingSpace, m_currentAttr);
  m_pendingSpace = 0;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  auto object = TWPTextObj::Create(kind);
  object->SetName(std::string(name));
  object->SetSource(std::string(command));
  char16_t code = kObjCharSingle;
  if (closing) {
    object->SetObjFlags(wpobjfPaired | wpobjfClosing);
    code = kObjCharClosing;
  } else if (paired) {
    object->SetObjFlags(wpobjfPaired | wpobjfOpening);
    code = kObjCharOpening;
  }
  // Ownership of the object passes to the paragraph; the returned pointer only refers to it.
  return par->AppendObject(std::move(object), code, m_currentAttr);
}

// ---- TWPCustomTextWriter ----

namespace {

// Where a run of one attribute value ends: at another value, a character 0 or an object. Four characters
// are compared at a time where the processor allows, as long documents are mostly long runs.
int RunEnd(const char16_t* chars, const uint32_t* attrs, const uint16_t* refs, int from, int to, uint32_t value) {
  int end = from;
#if defined(__SSE2__)
  // Each step compares four 32-bit attributes and, in the lower eight bytes, four 16-bit
  // characters and references. That is why the attribute mask must be 0xFFFF and the other two are
  // cut to 0xFF. A missing reference array is treated as all zero.
  const __m128i wanted = _mm_set1_epi32(static_cast<int>(value));
  const __m128i zero = _mm_setzero_si128();
  while (end + 4 <= to) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(attrs + end));
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars + end));
    const __m128i r = refs != nullptr ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(refs + end)) : zero;
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(a, wanted));
    const int nulls = _mm_movemask_epi8(_mm_cmpeq_epi16(c, zero)) & 0xFF;
    const int noRefs = _mm_movemask_epi8(_mm_cmpeq_epi16(r, zero)) & 0xFF;
    // The loop gives up at the first group of four with a difference. The plain loop below then
    // finds the exact place within it and also handles the last characters that do not fill a
    // group.
    if (same != 0xFFFF || nulls != 0 || noRefs != 0xFF) break;
    end += 4;
  }
#endif
  while (end < to && attrs[end] == value && chars[end] != 0 && (refs == nullptr || refs[end] == 0)) ++end;
  return end;
}

}  // namespace

TWPCustomTextWriter::TWPCustomTextWriter(TWPRTFDataCollection* document) : TWPReaderWriter(document) {}

void TWPCustomTextWriter::SetFileName(const std::string& path, const std::string& fileName) {
  m_path = path;
  m_fileName = fileName;
}

// Hands the buffer to the stream. m_failed stays set once a write falls short, so WriteToStream
// still reports the failure if a caller ignored the result.
bool TWPCustomTextWriter::FlushBuffer() {
  if (m_fill == 0) return true;
  const size_t size = static_cast<size_t>(m_fill);
  // The fill is reset before the write, so bytes that failed are dropped and not sent a second
  // time.
  m_fill = 0;
  if (m_stream == nullptr || m_stream->Write(m_buffer.data(), size) != size) {
    m_failed = true;
    return false;
  }
  return true;
}

// Goes past the buffer, so buffered bytes have to be flushed first or the output would be out of
// order; WriteString does so.
bool TWPCustomTextWriter::WriteDirect(const void* data, size_t size) {
  if (m_stream == nullptr || m_stream->Write(data, size) != size) {
    m_failed = true;
    return false;
  }
  return true;
}

// Text that fits is only copied. Otherwise the buffer is flushed, after which shorter text starts
// the new buffer and longer text goes straight to the stream. While m_suppress is above 0 nothing
// is written and the call still counts as successful.
bool TWPCustomTextWriter::WriteString(std::string_view text) {
  if (m_suppress > 0 || text.empty()) return true;
  if (static_cast<size_t>(m_fill) + text.size() <= m_buffer.size()) {
    std::memcpy(m_buffer.data() + m_fill, text.data(), text.size());
    m_fill += static_cast<int>(text.size());
    return true;
  }
  if (!FlushBuffer()) return false;
  if (text.size() <= static_cast<size_t>(kDirectStringSize)) {
    std::memcpy(m_buffer.data(), text.data(), text.size());
    m_fill = static_cast<int>(text.size());
    return true;
  }
  return WriteDirect(text.data(), text.size());
}

// Lends the free end of the buffer to code that fills it directly; room receives its size, at
// least 1. A full buffer is flushed first, and null means that this flush failed.
uint8_t* TWPCustomTextWriter::OutputSpace(int& room) {
  // While suppressed the bytes land in the unused part of the buffer and are never committed.
  if (m_fill >= kBufferSize && !FlushBuffer()) return nullptr;
  room = kBufferSize - m_fill;
  return m_buffer.data() + m_fill;
}

bool TWPCustomTextWriter::Flush() {
  if (m_suppress > 0) return true;
  return FlushBuffer();
}

int64_t TWPCustomTextWriter::Position() {
  // Without the flush the stream's position would leave out the bytes still in the buffer.
  FlushBuffer();
  return m_stream != nullptr ? m_stream->Position() : 0;
}

// Drops buffered bytes without writing them, so output that matters must be flushed before.
// Position does that as a side effect.
bool TWPCustomTextWriter::Seek(int64_t position) {
  m_fill = 0;
  return m_stream != nullptr && m_stream->Seek(position);
}

bool TWPCustomTextWriter::WriteInteger(int64_t value) { return WriteString(std::to_string(value)); }

bool TWPCustomTextWriter::WriteCharRun(const char16_t* chars, int count) {
  for (int i = 0; i < count; ++i) {
    if (!WriteChar(chars[i])) return false;
  }
  return true;
}

// Writes one character of HTML text. Four characters get named entities, a fixed set up to 255
// goes out as a single byte, and the rest becomes a numeric entity: 8364 gives "&#8364;", and a
// double quote, which is 34, gives "&#34;".
bool TWPCustomTextWriter::WriteHtmlChar(char16_t ch) {
  switch (ch) {
    case '<': return WriteString("&lt;");
    case '>': return WriteString("&gt;");
    case '&': return WriteString("&amp;");
    case 160: return WriteString("&nbsp;");
    default: break;
  }
  const bool plain = ch == ' ' || ch == '!' || ch == '#' || ch == '$' || ch == '%' || (ch >= 40 && ch <= 159) ||
                     (ch >= 161 && ch <= 255);
  if (plain) return WriteByte(static_cast<uint8_t>(ch));
  return WriteString("&#" + std::to_string(static_cast<unsigned>(ch)) + ";");
}

// Both kinds of quote are written as numbers, so the result fits in an attribute value whichever
// quote encloses it.
bool TWPCustomTextWriter::WriteHtmlAttrChar(uint8_t byte) {
  if (byte < 32 || byte == '"' || byte == '\'') return WriteString("&#" + std::to_string(byte) + ";");
  switch (byte) {
    case '&': return WriteString("&amp;");
    case '<': return WriteString("&lt;");
    case '>': return WriteString("&gt;");
    case 160: return WriteString("&nbsp;");
    default: return WriteByte(byte);
  }
}

bool TWPCustomTextWriter::WriteHtmlAttrString(std::string_view text) {
  for (char c : text) {
    const bool ok = c == '%' ? WriteString("&#37;") : WriteHtmlAttrChar(static_cast<uint8_t>(c));
    if (!ok) return false;
  }
  return true;
}

// Closes tags from the innermost outwards until level of them are left; 0 or less closes all. Each
// tag is removed even when writing fails, so the loop is sure to end.
bool TWPCustomTextWriter::CloseTags(int level) {
  bool ok = true;
  while (static_cast<int>(m_openTags.size()) > std::max(level, 0)) {
    ok = WriteString("</") && WriteString(m_openTags.back()) && WriteString(">") && ok;
    m_openTags.pop_back();
  }
  return ok;
}

bool TWPCustomTextWriter::WriteBase64(std::span<const uint8_t> data) { return WriteString(EncodeBase64(data)); }

bool TWPCustomTextWriter::WriteHex(std::span<const uint8_t> data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (uint8_t b : data) {
    // The upper half of the byte comes first: 0x4F gives "4f".
    if (!WriteByte(static_cast<uint8_t>(kDigits[b >> 4])) || !WriteByte(static_cast<uint8_t>(kDigits[b & 15]))) return false;
  }
  return true;
}

bool TWPCustomTextWriter::WriteRaw(std::span<const uint8_t> data, bool asHex) {
  if (asHex) return WriteHex(data);
  return WriteString(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool TWPCustomTextWriter::IsWritten(const TWPRTFDataBlock* block) const {
  return std::find(m_writtenBlocks.begin(), m_writtenBlocks.end(), block) != m_writtenBlocks.end();
}

// Sets what is to be written: a whole block or a selection. Positions are character indexes within
// the first and the last paragraph, and a negative toPos means to the end of the last one. Without
// lastPar the range runs to the end of the block and toPos is ignored.
void TWPCustomTextWriter::SetRange(TWPRTFDataBlock* block, int fromPos, int toPos, TParagraph* firstPar,
                                   TParagraph* lastPar) {
  m_block = block;
  m_inRange.clear();
  m_holders.clear();
  TParagraph* blockFirst = block != nullptr ? block->FirstPar() : nullptr;
  m_firstPar = firstPar != nullptr ? firstPar : blockFirst;
  m_fromPos = std::max(fromPos, 0);
  m_toPos = toPos;
  // m_selection stays false when the given limits cover the whole block. InRange then accepts
  // every paragraph, and the two sets need not be built.
  m_selection = m_firstPar != blockFirst || m_fromPos > 0;
  if (lastPar != nullptr) {
    // Finding the block's last paragraph walks the whole block, so it is only done when a last one is given.
    TParagraph* blockLast = blockFirst != nullptr ? block->LastPar()->LastDescendant() : nullptr;
    m_lastPar = lastPar;
    m_selection = m_selection || lastPar != blockLast || (m_toPos >= 0 && m_toPos < lastPar->CharCount());
  } else {
    m_lastPar = nullptr;  // to the end of the block
    m_toPos = -1;
  }
  if (!m_selection || m_firstPar == nullptr) return;
  // A selection: the paragraphs from first to last in document order, and every ancestor holding them.
  for (TParagraph* p = m_firstPar; p != nullptr; p = p->NextInDocument()) {
    m_inRange.insert(p);
    // The climb stops at the first ancestor already recorded, because the ones above it were
    // recorded with it. This keeps long selections in deep trees cheap.
    for (TParagraph* up = p->ParentPar(); up != nullptr && m_holders.insert(up).second;) up = up->ParentPar();
    if (p == m_lastPar) break;
  }
}

bool TWPCustomTextWriter::IsLastOfRange(const TParagraph& par) const {
  return m_lastPar != nullptr ? &par == m_lastPar : par.NextInDocument() == nullptr;
}

// InRange means the paragraph's own text is written. HoldsRange means only that something below it
// may be, so a table is still opened around a selected cell.
bool TWPCustomTextWriter::InRange(const TParagraph* par) const { return !m_selection || m_inRange.count(par) != 0; }

bool TWPCustomTextWriter::HoldsRange(const TParagraph* par) const { return m_selection && m_holders.count(par) != 0; }

void TWPCustomTextWriter::AttachStream(TWPStream& stream) {
  m_stream = &stream;
  m_fill = 0;
  m_failed = false;
}

// Runs a complete save: header, other blocks, the chosen block, other blocks again, footer. Errors
// are collected in m_failed and do not stop the run. A null block means the body.
bool TWPCustomTextWriter::WriteToStream(TWPStream& stream, TWPRTFDataBlock* block, int fromPos, int toPos,
                                        TParagraph* firstPar, TParagraph* lastPar) {
  AttachStream(stream);
  m_openTags.clear();
  m_pendingObjects.clear();
  m_writtenBlocks.clear();
  m_failed = false;
  m_afterBody = false;
  m_lastAttr = -1;
  m_tableLevel = 0;
  Prepare();
  if (block == nullptr) block = Document().Body();
  if (block == nullptr) return false;
  // Listed as written before anything else, so that WriteBlocks does not write the chosen block a
  // second time.
  m_writtenBlocks.push_back(block);
  SetRange(block, fromPos, toPos, firstPar, lastPar);
  // This needs m_selection, so it has to come after SetRange. A selection brings the other blocks
  // along only if it lies in the body and the header and footer option is set.
  const bool withBlocks = !Options().OnlyBody && (!m_selection || (Options().WriteHeaderFooter && block->Kind() == wpIsBody));
  if (!WriteHeader()) m_failed = true;
  if (withBlocks && !WriteBlocks(m_headerFooterFilter)) m_failed = true;
  // WriteBlocks has set the range to other blocks and restores only m_block, so the chosen range
  // is set again before the main text.
  SetRange(block, fromPos, toPos, firstPar, lastPar);
  if (!WriteBlockBody()) m_failed = true;
  m_afterBody = true;
  // The second pass gives BeginBlock another chance at the blocks it refused before, now with
  // m_afterBody set. A format can so choose the side of the body on which a block is written.
  if (withBlocks && !WriteBlocks(m_headerFooterFilter)) m_failed = true;
  if (!WriteFooter()) m_failed = true;
  if (!Flush()) m_failed = true;
  return !m_failed;
}

// Writes the blocks of one kind, or of all kinds when the filter is negative. Deleted blocks and
// those already written are passed over, and a block that BeginBlock refuses is not marked, so it
// can still be written later.
bool TWPCustomTextWriter::WriteBlocks(int kindFilter) {
  bool ok = true;
  TWPRTFDataCollection& document = Document();
  for (int i = 0; i < document.BlockCount(); ++i) {
    TWPRTFDataBlock* block = document.BlockAt(i);
    if (block->Kind() == wpIsDeleted || IsWritten(block)) continue;
    if (kindFilter >= 0 && block->Kind() != kindFilter) continue;
    if (!BeginBlock(*block)) continue;
    m_writtenBlocks.push_back(block);
    TWPRTFDataBlock* saved = m_block;
    SetRange(block, 0, -1, nullptr, nullptr);
    ok = WriteBlockBody() && ok;
    ok = EndBlock(*block) && ok;
    m_block = saved;
  }
  return ok;
}

// Writes a block in the middle of another one, for example from an object in the text, and returns
// the writer to where it was. The state is saved because WriteBlockBody works on the same fields
// as the interrupted walk.
bool TWPCustomTextWriter::WriteBlockHere(TWPRTFDataBlock& block) {
  // Refusing selections also means that the sets behind InRange and HoldsRange need no saving:
  // without a selection they are empty, before and after.
  if (IsWritten(&block) || m_selection || !BeginBlock(block)) return false;
  m_writtenBlocks.push_back(&block);
  TWPRTFDataBlock* const savedBlock = m_block;
  TParagraph* const savedFirst = m_firstPar;
  TParagraph* const savedLast = m_lastPar;
  const int savedFrom = m_fromPos;
  const int savedTo = m_toPos;
  const int savedLevel = m_tableLevel;
  std::vector<TWPTextObj*> savedObjects;
  // The nested block starts with an empty list, or WriteBlockBody would close objects that the
  // outer text still has open.
  savedObjects.swap(m_pendingObjects);
  SetRange(&block, 0, -1, nullptr, nullptr);
  m_tableLevel = 0;
  bool ok = WriteBlockBody();
  ok = EndBlock(block) && ok;
  m_block = savedBlock;
  m_firstPar = savedFirst;
  m_lastPar = savedLast;
  m_fromPos = savedFrom;
  m_toPos = savedTo;
  m_tableLevel = savedLevel;
  m_pendingObjects.swap(savedObjects);
  // The nested block may have left other attributes in force, so the next character of the outer
  // text must set its own again. No attribute index equals -1.
  m_lastAttr = -1;
  return ok;
}

bool TWPCustomTextWriter::WriteBlockBody() {
  bool ok = WriteParagraphs();
  while (!m_pendingObjects.empty()) {
    // Objects still open at the end of the block are closed with the last opened first, which
    // keeps them properly nested.
    TWPTextObj* object = m_pendingObjects.back();
    m_pendingObjects.pop_back();
    if (object != nullptr) ok = CloseObject(*object) && ok;
  }
  return CloseTags(0) && ok;
}

// Only the object is left out. The text between an opening and a closing object consists of
// ordinary characters and is still written.
bool TWPCustomTextWriter::SkipsObject(const TWPTextObj& object) const {
  switch (object.ObjType()) {
    case wpobjMergeField: return Options().NoMergeFields;
    case wpobjHyperlink: return Options().NoHyperlinks;
    case wpobjBookmark: return Options().NoBookmarks;
    default: return false;
  }
}

bool TWPCustomTextWriter::WriteParagraphs() {
  if (m_block == nullptr || m_firstPar == nullptr) return true;
  bool ok = true;
  // The walk starts at the block's first paragraph, not at m_firstPar, because m_firstPar may lie
  // deep inside a table. WriteParagraph passes over what is outside the range, and the loop ends
  // after the top-level paragraph that is or holds the last one.
  for (TParagraph* p = m_block->FirstPar(); p != nullptr; p = p->NextPar()) {
    if (!WriteParagraph(*p)) ok = false;
    if (m_lastPar != nullptr && (p == m_lastPar || p->IsDescendant(m_lastPar))) break;
  }
  return ok;
}

// Writes a paragraph's characters as runs of equal attributes. Errors in spans, attributes or
// objects only set m_failed and the text goes on; a failed character run ends the paragraph.
bool TWPCustomTextWriter::WriteCharacters(TParagraph& par) {
  const int count = par.CharCount();
  // The limits apply only in the first and the last paragraph of the range and are cut to the text
  // length, so a position past the end writes nothing instead of reading beyond the arrays.
  const int from = &par == m_firstPar ? std::min(m_fromPos, count) : 0;
  const int to = &par == m_lastPar && m_toPos >= 0 ? std::min(m_toPos, count) : count;
  const char16_t* chars = par.CharItems();
  const uint32_t* attrs = par.CharAttrs();
  const uint16_t* refs = par.HasObjectRefs() ? par.ObjectRefs() : nullptr;
  int i = from;
  while (i < to) {
    const uint32_t value = attrs[i];
    const int64_t index = value & kCharAttrIndexMask;
    if (index != m_lastAttr) {
      // In span mode index 0 has no span. The indexes 0, 5, 5, 7 open 5 at the second character,
      // then close 5 and open 7 at the fourth. Otherwise SetCharAttr is told of each change, 0
      // included.
      if (m_spanMode) {
        if (m_lastAttr > 0 && !WriteSpan(false, static_cast<uint32_t>(m_lastAttr))) m_failed = true;
        if (index > 0 && !WriteSpan(true, static_cast<uint32_t>(index))) m_failed = true;
      } else if (!SetCharAttr(static_cast<uint32_t>(index))) {
        m_failed = true;
      }
      m_lastAttr = index;
    }
    if (refs != nullptr && refs[i] != 0) {
      // If the reference leads to no object, the position is handled as an ordinary character
      // below.
      if (TWPTextObj* object = par.ObjectAt(i)) {
        if (!SkipsObject(*object) && !WriteTextObject(*object, par, i)) m_failed = true;
        ++i;
        continue;
      }
    }
    if (chars[i] == 0) {
      ++i;
      continue;
    }
    if ((value & kCharHyphenationPoint) != 0 && !WriteOptionalHyphen()) m_failed = true;
    // The run goes on while the attribute value stays the same and no character needs its own handling.
    const uint32_t runValue = value & ~kCharHyphenationPoint;
    // The search starts at i + 1 because the character at i is already accepted, and it runs
    // without the hyphenation bit. A later character with that bit set thus ends the run and gets
    // its own optional hyphen.
    const int end = RunEnd(chars, attrs, refs, i + 1, to, runValue);
    if (!WriteCharRun(chars + i, end - i)) {
      m_failed = true;
      return false;
    }
    i = end;
  }
  // Spans do not reach across paragraphs. Setting -1 makes the next paragraph open its own, even
  // for the same index.
  if (m_spanMode && m_lastAttr > 0) {
    if (!WriteSpan(false, static_cast<uint32_t>(m_lastAttr))) m_failed = true;
    m_lastAttr = -1;
  }
  return true;
}

// Writes a paragraph and all below it, calling itself for the children. Tables and rows are only
// opened and closed around their content; other kinds write their own text first and their
// children after it.
bool TWPCustomTextWriter::WriteParagraph(TParagraph& par) {
  const bool inRange = InRange(&par);
  if (!inRange && !HoldsRange(&par)) return true;
  bool ok = true;
  const TWPParagraphType kind = par.ParagraphType();
  const int style = par.StyleID();
  if (par.IsTable()) {
    // The level is raised before WriteTable opens the table, so an outermost table sees 1 and a
    // table inside one of its cells sees 2.
    ++m_tableLevel;
    ok = WriteTable(par, style, true) && ok;
    for (TParagraph* row = par.ChildPar(); row != nullptr; row = row->NextPar()) ok = WriteParagraph(*row) && ok;
    ok = WriteTable(par, style, false) && ok;
    m_tableLevel = std::max(m_tableLevel - 1, 0);
    return ok;
  }
  if (par.IsRow()) {
    ok = WriteRow(par, style, 0, true) && ok;
    for (TParagraph* cell = par.ChildPar(); cell != nullptr; cell = cell->NextPar()) {
      // Cells outside the range are passed over here, before WriteCell, since WriteParagraph alone
      // would leave an empty cell in the output.
      if (!InRange(cell) && !HoldsRange(cell)) continue;
      ok = WriteCell(*cell, cell->StyleID(), true) && ok;
      ok = WriteParagraph(*cell) && ok;
      ok = WriteCell(*cell, cell->StyleID(), false) && ok;
    }
    ok = WriteRow(par, style, 0, false) && ok;
    return ok;
  }
  if (inRange) {
    ok = OpenParagraph(par, kind, style) && ok;
    WriteCharacters(par);
    // A group's own text is closed before its children start, whereas for other kinds the children
    // follow without an AfterChildren call.
    if (IsGroupKind(kind)) {
      ok = CloseParagraph(par, kind, true) && ok;
      for (TParagraph* child = par.ChildPar(); child != nullptr; child = child->NextPar()) ok = WriteParagraph(*child) && ok;
      ok = AfterChildren(par) && ok;
      return ok && !m_failed;
    }
    if (m_lineBreakAfterParagraph) {
      const bool last = IsLastOfRange(par);
      // The last paragraph normally gets no line break. A selection that reaches its end does:
      // with ten characters, a toPos of 10 or -1 gives the break, and a toPos of 3 does not. For a
      // whole block this is false, so no break follows the final paragraph.
      const bool endsAtParagraphEnd = m_selection && (m_toPos < 0 || m_toPos >= par.CharCount());
      ok = CloseParagraph(par, kind, !last || endsAtParagraphEnd) && ok;
    }
  }
  for (TParagraph* child = par.ChildPar(); child != nullptr; child = child->NextPar()) ok = WriteParagraph(*child) && ok;
  return ok && !m_failed;
}

// ---- Base64 ----

std::string EncodeBase64(std::span<const uint8_t> data) { return EncodeBase64(data.data(), data.size(), 30); }

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) { return DecodeBase64Strict(text, out); }

// ---- TWPStringBuilder ----

TWPStringBuilder::TWPStringBuilder(int capacity, int codePage)
    : m_capacity(capacity <= 0 ? 255 : capacity), m_codePage(codePage) {
  m_data.reserve(static_cast<size_t>(m_capacity));
}

// Adds 255 beyond what is needed, so many small additions cause few reallocations. With a capacity
// of 255, 250 bytes stored and 10 to come, the capacity becomes 520.
void TWPStringBuilder::Grow(size_t extra) {
  if (m_data.size() + extra >= static_cast<size_t>(m_capacity)) {
    m_capacity += static_cast<int>(extra) + 255;
    m_data.reserve(static_cast<size_t>(m_capacity));
  }
}

// Starts over with empty text and the read position at 0. A code page of 0 keeps the current one.
void TWPStringBuilder::Clear(int codePage) {
  m_data.clear();
  m_scan = 0;
  if (codePage != 0) m_codePage = codePage;
}

void TWPStringBuilder::AddByte(uint8_t byte) {
  Grow(1);
  m_data += static_cast<char>(byte);
}

void TWPStringBuilder::AddString(std::string_view text) {
  Grow(text.size());
  m_data += text;
}

// A character that the code page cannot express becomes a question mark. For UTF-8 the general
// encoder is tried instead.
void TWPStringBuilder::AddWideChar(char16_t ch) {
  std::string bytes;
  if (!TWPTextEncoder::EncodeOne(m_codePage, ch, bytes)) {
    if (m_codePage == kCodePageUTF8) {
      bytes = EncodeText(kCodePageUTF8, std::u16string_view(&ch, 1));
    } else {
      bytes = "?";
    }
  }
  AddString(bytes);
}

void TWPStringBuilder::AddStringWithoutQuotes(std::string_view text) {
  for (char c : text) {
    if (c != '"') AddByte(static_cast<uint8_t>(c));
  }
}

void TWPStringBuilder::AddStringWithoutApostrophes(std::string_view text) {
  for (char c : text) {
    if (c != '\'') AddByte(static_cast<uint8_t>(c));
  }
}

// Encloses text in double square brackets so that NextItem can find its end. Blanks break up
// brackets in the text that could be taken for the marks: "a[[b" becomes "[[a[ [b]]".
void TWPStringBuilder::AddBracketed(std::string_view text) {
  AddString("[[");
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[' && (i == 0 || text[i - 1] == '[')) AddByte(' ');
    if (c == ']' && i > 0 && text[i - 1] == ']') AddByte(' ');
    AddByte(static_cast<uint8_t>(c));
  }
  // A bracket at the very end would otherwise run together with the closing mark. The blank stays
  // in the text, so "a]" is read back by NextItem as "a] ".
  if (!text.empty() && text.back() == ']') AddByte(' ');
  AddString("]]");
}

// Writes the form that NextItem reads back as a number, for example "width:12;".
void TWPStringBuilder::AddItem(std::string_view name, int64_t value) {
  AddString(name);
  AddByte(':');
  AddInteger(value);
  AddByte(';');
}

void TWPStringBuilder::AddInteger(int64_t value) { AddString(std::to_string(value)); }

// Drops leading bytes up to 32 and then one pair of double quotes, if the quotes are the first and
// last characters that remain. The stored text and the read position do not change.
std::string TWPStringBuilder::GetTrimmedUnquoted() const {
  size_t start = 0;
  while (start < m_data.size() && static_cast<uint8_t>(m_data[start]) <= 32) ++start;
  std::string_view text(m_data.data() + start, m_data.size() - start);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

// Words are separated by any bytes up to 32. The read position is shared with NextWordOrPhrase,
// RestOfText and NextItem, so these calls can be mixed and each continues where the previous one
// stopped.
bool TWPStringBuilder::NextWord(std::string& word) {
  word.clear();
  while (m_scan < m_data.size() && static_cast<uint8_t>(m_data[m_scan]) <= 32) ++m_scan;
  while (m_scan < m_data.size() && static_cast<uint8_t>(m_data[m_scan]) > 32) word += m_data[m_scan++];
  return !word.empty();
}

bool TWPStringBuilder::NextWordOrPhrase(std::string& word) {
  word.clear();
  while (m_scan < m_data.size() && static_cast<uint8_t>(m_data[m_scan]) <= 32) ++m_scan;
  if (m_scan < m_data.size() && m_data[m_scan] == '"') {
    const size_t close = m_data.find('"', m_scan + 1);
    const size_t end = close == std::string::npos ? m_data.size() : close;
    word = m_data.substr(m_scan + 1, end - m_scan - 1);
    m_scan = close == std::string::npos ? end : close + 1;
    // Returns true even for an empty pair of quotes, so an empty phrase can be told from the end
    // of the text. Without a closing quote the phrase takes all that is left.
    return true;
  }
  return NextWord(word);
}

std::string TWPStringBuilder::RestOfText() {
  while (m_scan < m_data.size() && static_cast<uint8_t>(m_data[m_scan]) <= 32) ++m_scan;
  std::string rest = m_data.substr(std::min(m_scan, m_data.size()));
  m_scan = m_data.size();
  return rest;
}

// Reads the next "name:value;" item and returns its kind. Quoted and bracketed values are text,
// values that start with a digit or a minus are numbers, and others are treated as colours with
// the raw word kept in text. Outputs that do not apply keep their cleared values.
int TWPStringBuilder::NextItem(std::string& name, std::string& text, int& number, uint32_t& color) {
  name.clear();
  text.clear();
  number = 0;
  color = kNoColor;
  const std::string& s = m_data;
  const size_t n = s.size();
  size_t i = m_scan;
  while (i < n && static_cast<uint8_t>(s[i]) <= 32) ++i;
  // A value ends in front of its semicolon, so the mark is skipped here at the start of the next
  // call.
  if (i < n && s[i] == ';') ++i;
  while (i < n && static_cast<uint8_t>(s[i]) <= 32) ++i;
  const size_t colon = s.find(':', i);
  // Without a colon there is no further item; the position moves to the end so that a loop over
  // the items stops.
  if (i >= n || colon == std::string::npos) {
    m_scan = n;
    return wpitNone;
  }
  name = TrimBlanks(std::string_view(s).substr(i, colon - i));
  i = colon + 1;
  while (i < n && s[i] == ' ') ++i;
  int result = wpitText;
  if (i < n && (s[i] == '"' || s[i] == '\'')) {
    const char quote = s[i];
    const size_t close = s.find(quote, i + 1);
    const size_t end = close == std::string::npos ? n : close;
    text = s.substr(i + 1, end - i - 1);
    i = close == std::string::npos ? n : close + 1;
  } else if (i + 1 < n && s[i] == '[' && s[i + 1] == '[') {
    i += 2;
    int depth = 1;
    while (i < n) {
      // Double brackets may be nested, and the inner pairs stay in the text: "[[x:[[1]];]]" gives
      // "x:[[1]];", which can be read as items again.
      if (i + 1 < n && s[i] == '[' && s[i + 1] == '[' && (i + 2 >= n || s[i + 2] != ']')) {
        ++depth;
        text += "[[";
        i += 2;
      } else if (i + 1 < n && s[i] == ']' && s[i + 1] == ']' && (i + 2 >= n || s[i + 2] != ']')) {
        i += 2;
        if (--depth == 0) break;
        text += "]]";
      } else {
        text += s[i++];
      }
    }
  } else {
    const size_t semicolon = s.find(';', i);
    const size_t end = semicolon == std::string::npos ? n : semicolon;
    const std::string value = TrimBlanks(std::string_view(s).substr(i, end - i));
    i = end;
    if (!value.empty() && (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-')) {
      result = wpitNumber;
      char* stop = nullptr;
      const long long parsed = std::strtoll(value.c_str(), &stop, 10);
      // A value with anything after the digits still counts as a number but yields 0, as "12px"
      // does. Values too large or too small for an int are set to the nearest limit.
      number = stop != nullptr && *stop == '\0' ? static_cast<int>(std::clamp<long long>(parsed, INT32_MIN, INT32_MAX)) : 0;
    } else {
      result = wpitColor;
      text = value;
      color = ItemColorFromText(value);
    }
  }
  m_scan = i;
  return result;
}

// Accepts a colour name with or without "cl" in front, "#rrggbb" and "$" with eight digits, in any
// case. Anything else gives kNoColor, the same as an empty text or "transparent".
uint32_t ItemColorFromText(std::string_view text) {
  const std::string value = Lower(TrimBlanks(text));
  if (value.empty() || value == "transparent") return kNoColor;
  struct TNamed {
    const char* Name;
    uint32_t Color;
  };
  // Platform order: red + green * 256 + blue * 65536.
  static constexpr TNamed kNames[] = {
      {"aqua", 0xFFFF00}, {"navy", 0x800000}, {"black", 0x000000}, {"blue", 0xFF0000},
      {"olive", 0x008080}, {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"red", 0x0000FF},
      {"gray", 0x808080}, {"silver", 0xC0C0C0}, {"green", 0x008000}, {"teal", 0x808000},
      {"lime", 0x00FF00}, {"white", 0xFFFFFF}, {"maroon", 0x000080}, {"yellow", 0x00FFFF},
  };
  std::string_view name = value;
  if (value.size() > 2 && value.compare(0, 2, "cl") == 0) name = std::string_view(value).substr(2);
  if (name == "none") return kNoColor;
  for (const TNamed& named : kNames) {
    if (name == named.Name) return named.Color;
  }
  auto hex = [](std::string_view digits, uint32_t& out) {
    out = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      out = out * 16 + static_cast<uint32_t>(d);
    }
    return true;
  };
  uint32_t v = 0;
  if (value.size() == 7 && value[0] == '#' && hex(std::string_view(value).substr(1), v)) {
    // Here red comes first in the text but belongs in the lowest byte, so the outer bytes change
    // places: "#FF8000" gives 0x0080FF.
    return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
  }
  // This form is already in platform order; only the top byte is cut off, so "$00FF8000" gives
  // 0xFF8000.
  if (value.size() == 9 && value[0] == '$' && hex(std::string_view(value).substr(1), v)) return v & 0xFFFFFF;
  return kNoColor;
}

// ---- Registry ----

bool TWPReaderClass::AcceptsFormat(std::string_view name) const {
  return SameTextIgnoreCase(ClassName, name) || (UseForFormat != nullptr && UseForFormat(name));
}

bool TWPWriterClass::AcceptsFormat(std::string_view name) const {
  return SameTextIgnoreCase(ClassName, name) || (UseForFormat != nullptr && UseForFormat(name));
}

// upper_bound keeps the list sorted by rank and puts a new class behind those of equal rank.
// FindReaderClass takes the first match, so between equals the one registered earlier wins.
void TWPBasicEnviroment::RegisterReader(TWPReaderClass readerClass) {
  auto at = std::upper_bound(m_readers.begin(), m_readers.end(), readerClass.Rank,
                             [](TWPFormatRank rank, const TWPReaderClass& c) { return rank < c.Rank; });
  m_readers.insert(at, std::move(readerClass));
}

void TWPBasicEnviroment::RegisterWriter(TWPWriterClass writerClass) {
  auto at = std::upper_bound(m_writers.begin(), m_writers.end(), writerClass.Rank,
                             [](TWPFormatRank rank, const TWPWriterClass& c) { return rank < c.Rank; });
  m_writers.insert(at, std::move(writerClass));
}

// Asks the sources in a fixed order and takes the first object it gets: the OnCreateObject hook,
// the registered functions from newest to oldest, the class registry and finally the plain base
// class. A later registration can so take over a name from an earlier one. An unknown or empty
// name gives null.
std::shared_ptr<TWPObject> TWPBasicEnviroment::CreateObject(std::string_view className) const {
  const std::string name(DropLeadingDot(className));
  if (name.empty()) return nullptr;
  if (OnCreateObject) {
    if (auto object = OnCreateObject(name)) return object;
  }
  for (auto it = m_objectClasses.rbegin(); it != m_objectClasses.rend(); ++it) {
    if (auto object = (*it)(name)) return object;
  }
  if (auto object = TWPObjectClassRegistry::Create(name)) return object;
  if (SameTextIgnoreCase(name, "TWPObject")) return std::make_shared<TWPObject>();
  return nullptr;
}

// The standard formats are registered once, on the first call. Callers get a reference to the one
// shared object, so classes they add are seen by every load and save that names no environment of
// its own.
TWPBasicEnviroment& WPEnvironment() {
  static TWPBasicEnviroment environment = [] {
    TWPBasicEnviroment e;
    RegisterStandardFormats(e);
    return e;
  }();
  return environment;
}

// Picks a reader by format name, then by content, then by file extension, and at last takes the
// plain text reader. A name that no class accepts is not an error; the search goes on with the
// content. The result points into the environment's list, so it should not be kept across further
// registrations.
const TWPReaderClass* FindReaderClass(TWPStream& stream, std::string_view formatString, std::string_view extension,
                                      const TWPBasicEnviroment& environment) {
  std::array<uint8_t, kSniffSize> first{};
  const int64_t start = stream.Position();
  const size_t got = stream.Read(first.data(), first.size());
  // The test read must be undone, because Parse starts at the stream's current position. The span
  // covers only the bytes that were really read, which matters for short streams.
  stream.Seek(start);
  const std::span<const uint8_t> firstBytes(first.data(), got);
  const std::string name = FormatNameOf(formatString);
  const auto& readers = environment.Readers();
  if (!name.empty() && !SameTextIgnoreCase(name, "AUTO")) {
    for (const TWPReaderClass& c : readers) {
      if (c.AcceptsFormat(name)) return &c;
    }
  }
  for (const TWPReaderClass& c : readers) {
    if (c.UseForContents != nullptr && c.UseForContents(firstBytes)) return &c;
  }
  const std::string_view ext = DropLeadingDot(extension);
  std::string byExtension = "ANSI";
  if (SameTextIgnoreCase(ext, "RTF") || SameTextIgnoreCase(ext, "DOC")) {
    byExtension = "RTF";
  } else if (SameTextIgnoreCase(ext, "HTM") || SameTextIgnoreCase(ext, "HTML")) {
    byExtension = "HTML";
  } else if (SameTextIgnoreCase(ext, "XML")) {
    byExtension = "XML";
  }
  for (const TWPReaderClass& c : readers) {
    if (c.AcceptsFormat(byExtension)) return &c;
  }
  // An extension that names no reader class is read as plain text.
  if (byExtension != "ANSI") {
    for (const TWPReaderClass& c : readers) {
      if (c.AcceptsFormat("ANSI")) return &c;
    }
  }
  return nullptr;
}

// Unlike the search for a reader, this gives null for a named format that no class accepts, and
// SaveToStream then returns false. Only "AUTO" uses the default format, or RTF if that is empty,
// and falls back to plain text.
const TWPWriterClass* FindWriterClass(std::string_view formatString, std::string_view defaultFormat,
                                      const TWPBasicEnviroment& environment) {
  std::string name = FormatNameOf(formatString);
  const bool automatic = SameTextIgnoreCase(name, "AUTO");
  if (automatic) {
    name = FormatNameOf(defaultFormat);
    if (name.empty()) name = "RTF";
  }
  if (SameTextIgnoreCase(name, "HTM")) name = "HTML";
  for (const TWPWriterClass& c : environment.Writers()) {
    if (c.AcceptsFormat(name)) return &c;
  }
  if (automatic) {
    for (const TWPWriterClass& c : environment.Writers()) {
      if (c.AcceptsFormat("ANSI")) return &c;
    }
  }
  return nullptr;
}

// ---- Load and save ----

namespace {

// Splits at the last slash, which stays with the path: "docs/a/b.rtf" gives "docs/a/" and "b.rtf".
// Without a slash the path is empty.
void SplitFileName(const std::string& fileName, std::string& path, std::string& name) {
  const size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos) {
    path.clear();
    name = fileName;
  } else {
    path = fileName.substr(0, slash + 1);
    name = fileName.substr(slash + 1);
  }
}

// Appends the loaded paragraphs after the body's last paragraph; used when no insert point is known.
void AppendLoadedToBody(TWPRTFDataCollection& document, TWPRTFDataBlock& loaded) {
  TWPRTFDataBlock* body = document.CheckHasBody();
  TParagraph* first = loaded.FirstPar();
  if (first == nullptr) return;
  TParagraph* last = body->LastPar();
  // An empty placeholder paragraph gives way to the text.
  if (last != nullptr && last == body->FirstPar() && last->IsEmpty() && last->NextPar() == nullptr) {
    TParagraph::Destroy(last);
    last = nullptr;
  }
  // The paragraphs leave the loaded block before they join the body, because LoadFromStream
  // deletes that block right afterwards.
  first->DetachRest();
  body->AppendParagraph(first);
}

}  // namespace

// Reads a stream into the document, either replacing the body or inserting the text. Returns false
// if the BeforeLoad hook took over or nothing was loaded, and throws when no reader is found or
// parsing fails.
bool LoadFromStream(TWPRTFDataCollection& document, TWPStream& stream, const TWPLoadParams& params) {
  const TWPLoadSaveHooks* hooks = params.Hooks;
  std::unique_ptr<TWPCustomTextReader> ownReader;
  TWPCustomTextReader* reader = params.Reader;
  const std::string formatString = params.FormatString.empty() ? params.DefaultFormat : params.FormatString;
  if (reader == nullptr) {
    const TWPReaderClass* readerClass = FindReaderClass(stream, formatString, params.Extension,
                                                            params.Environment != nullptr ? *params.Environment : WPEnvironment());
    if (readerClass == nullptr || !readerClass->Create) {
      throw EWPEngineError("No reader class was found - please include unit WPIO");
    }
    ownReader = readerClass->Create(&document);
    reader = ownReader.get();
    // Only a reader created here gets the options of the format string; one passed in by the
    // caller keeps those it has.
    reader->SetOptions(formatString);
  }
  if (!params.FileName.empty()) {
    std::string path;
    std::string name;
    SplitFileName(params.FileName, path, name);
    reader->SetFileName(path, name);
  }
  reader->SetCurrentAttr(params.StartAttr);
  if (!reader->LoadOptionsFixed()) reader->SetLoadOptions(params.LoadOptions);
  reader->SetExtraOptions(params.ExtraOptions);
  reader->SetCallerValue(params.CallerValue);
  const bool complete = FormatOptionPart(formatString).find("-complete,") != std::string::npos;
  // The option "-complete" in the format string turns a requested insert into a replacement of the
  // whole body.
  const bool insert = params.Insert && !complete;
  reader->SetLoadingForInsert(insert);
  reader->SetInsertTemplate(insert ? params.InsertTemplate : nullptr);

  if (hooks != nullptr && hooks->BeforeLoad && hooks->BeforeLoad(*reader, stream)) return false;
  TWPRTFDataBlock* loaded = nullptr;
  try {
    loaded = reader->Parse(stream);
    reader->ReadingFinished();
  } catch (...) {
    // Whatever was thrown, the partly filled block is removed before the exception goes on to the
    // caller. The old body is still in place, as it is replaced only after a successful parse.
    reader->SetAborted();
    // The store's abort-load step: everything read so far goes, the document stays as it was.
    if (TWPRTFDataBlock* partial = reader->LoadedBody()) document.DeleteBlock(partial);
    throw;
  }
  if (loaded == nullptr) return false;
  if (hooks != nullptr && hooks->AfterLoad) hooks->AfterLoad(*reader, *loaded);
  // A block always keeps at least one paragraph.
  if (loaded->IsEmpty()) loaded->AppendParagraph();

  if (insert) {
    if (hooks != nullptr && hooks->Status) hooks->Status("inserting...");
    if (hooks != nullptr && hooks->InsertFragment) {
      hooks->InsertFragment(*loaded);
    } else {
      AppendLoadedToBody(document, *loaded);
    }
    // In both cases the loaded block is only a carrier and goes away here, so an InsertFragment
    // hook must have moved or copied what it needs before it returns.
    document.DeleteBlock(loaded);
  } else {
    TWPRTFDataBlock* oldBody = document.Body();
    // Asked before the old body is deleted, since the comparison is no longer possible afterwards.
    // If another block is active, for example a header, it stays so; otherwise the new body
    // becomes the active text.
    const bool wasActive = document.HasActiveText() && document.ActiveText() == oldBody;
    if (oldBody != nullptr) document.DeleteBlock(oldBody);
    loaded->SetKind(wpIsBody);
    loaded->SetRange(wpraOnAllPages);
    if (wasActive || !document.HasActiveText()) document.SetActiveText(loaded);
    TWPNotifyArgs args;
    args.Block = loaded;
    // Sent once the new body has its kind and range and the active text is settled, so listeners
    // find the document in its final shape.
    document.Notify(wpnBodyReplaced, args);
    reader->BodyLoaded(*loaded);
  }
  if (hooks != nullptr && hooks->Status) {
    for (const std::string& warning : reader->LoadWarnings()) hooks->Status(warning);
    hooks->Status("Loaded");
  }
  document.Notify(wpnTextLoaded);
  return true;
}

// Writes the given block, or the body, in the requested format. Returns false if there is no block
// or no writer class for the format, in which case the stream is not touched.
bool SaveToStream(TWPRTFDataCollection& document, TWPStream& stream, const TWPSaveParams& params) {
  TWPRTFDataBlock* block = params.Block != nullptr ? params.Block : document.Body();
  if (block == nullptr) return false;
  const TWPWriterClass* writerClass = FindWriterClass(params.FormatString, params.DefaultFormat,
                                                         params.Environment != nullptr ? *params.Environment : WPEnvironment());
  if (writerClass == nullptr || !writerClass->Create) return false;
  std::unique_ptr<TWPCustomTextWriter> writer = writerClass->Create(&document);
  // The defaults go first: flags from both strings add up, and a code page in the format string
  // replaces the one from the defaults.
  writer->SetOptions(params.DefaultOptions);
  writer->SetOptions(params.FormatString);
  writer->SetSaveOptions(params.SaveOptions);
  writer->SetExtraValue(params.ExtraValue);
  if (!params.FileName.empty()) {
    std::string path;
    std::string name;
    SplitFileName(params.FileName, path, name);
    writer->SetFileName(path, name);
  }
  // The hook runs after all settings are made, so it has the last word on them before writing
  // starts.
  if (params.Hooks != nullptr && params.Hooks->BeforeSave) params.Hooks->BeforeSave(*writer);
  return writer->WriteToStream(stream, block, params.FromPos, params.ToPos, params.FirstPar, params.LastPar);
}

}  // namespace zant
