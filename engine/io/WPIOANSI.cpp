// Plain 8-bit text: lines become paragraphs; characters convert with the transfer's code page.
#include "WPIOANSI.h"

#include "WPFrameAttrs.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zant {

namespace {

// Whether none of eight bytes is 0, a line feed, a form feed, a carriage return or a backslash (every
// byte below 14 counts as special here, which only sends tabs the slow way).
bool PlainBytes(uint64_t bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t below14 = (bytes - kOnes * 14) & ~bytes & kHigh;
  const uint64_t backslashes = bytes ^ (kOnes * 0x5C);
  const uint64_t hasBackslash = (backslashes - kOnes) & ~backslashes & kHigh;
  return (below14 | hasBackslash) == 0;
}

}  // namespace

bool TWPTextReader::UseForFormat(std::string_view name) { return SameTextIgnoreCase(name, "ANSI"); }

TParagraph* TWPTextReader::StartParagraph(int capacity) {
  // No spare room: runs of text size the paragraph exactly, which saves a reallocation per line.
  TParagraph* par = NewParagraph(capacity);
  if (par != nullptr && LoadingForInsert() && InsertTemplate() != nullptr) {
    par->AssignAttrRange(*InsertTemplate(), 0, 255);
    par->SetStyleID(InsertTemplate()->StyleID());
  }
  return par;
}

void TWPTextReader::AppendBackslash() { AppendWideChar(u'\\'); }

void TWPTextReader::ParseSingleByte(int codePage) {
  // Single-byte pages need no state between bytes, so runs of text go straight into the paragraph.
  std::array<char16_t, 256> table{};
  std::array<bool, 256> special{};
  for (int b = 0; b < 256; ++b) table[static_cast<size_t>(b)] = SingleByteToUnicode(codePage, static_cast<uint8_t>(b));
  for (int b : {0, 10, 12, 13, 92}) special[static_cast<size_t>(b)] = true;
  const bool formFeedBreaks = (LoadOptions() & kLoadFormFeedIsPageBreak) != 0;
  constexpr size_t kChunk = 4096;
  std::array<char16_t, kChunk> run;
  TParagraph* par = CurrentParagraph();
  const uint32_t attr = CurrentAttr();
  bool afterCarriageReturn = false;
  // A line end only marks that a paragraph is due: it is made once its first run is known, at its size.
  bool paragraphDue = false;
  auto current = [&]() -> TParagraph* {
    if (paragraphDue) {
      par = StartParagraph(0);
      paragraphDue = false;
    }
    return par;
  };
  for (;;) {
    const uint8_t* data = nullptr;
    const size_t available = PeekBytes(data);
    if (available == 0) break;
    const size_t n = std::min(available, kChunk);
    size_t i = 0;
    while (i < n) {
      size_t k = 0;
      for (;;) {
        // Eight bytes at a time while none of them is special.
        while (i + 8 <= n) {
          uint64_t bytes;
          std::memcpy(&bytes, data + i, sizeof(bytes));
          if (!PlainBytes(bytes)) break;
          const uint8_t* in = data + i;
          char16_t* out = run.data() + k;
          out[0] = table[in[0]];
          out[1] = table[in[1]];
          out[2] = table[in[2]];
          out[3] = table[in[3]];
          out[4] = table[in[4]];
          out[5] = table[in[5]];
          out[6] = table[in[6]];
          out[7] = table[in[7]];
          i += 8;
          k += 8;
        }
        // Then byte by byte up to the next special byte or the next whole word of plain bytes.
        const size_t stop = std::min(n, i + 8);
        while (i < stop && !special[data[i]]) run[k++] = table[data[i++]];
        if (i == n || special[data[i]]) break;
      }
      if (k > 0) {
        if (paragraphDue) {
          par = StartParagraph(static_cast<int>(k));
          paragraphDue = false;
        }
        par->AppendChars(run.data(), static_cast<int>(k), attr);
        afterCarriageReturn = false;
      }
      if (i == n) break;
      switch (data[i++]) {
        case 13:
          current();
          paragraphDue = true;
          afterCarriageReturn = true;
          break;
        case 10:
          if (!afterCarriageReturn) {
            current();
            paragraphDue = true;
          }
          break;
        case 12:
          if (formFeedBreaks) {
            if (current()->CharCount() > 0) par = StartParagraph(0);
            par->Include(psNewPage);
          }
          break;
        case 92:
          current();
          AppendBackslash();
          par = CurrentParagraph();
          break;
        default:  // byte 0 is dropped
          afterCarriageReturn = false;
          break;
      }
    }
    ConsumeBytes(n);
  }
  current();
}

TWPRTFDataBlock* TWPTextReader::Parse(TWPStream& stream) {
  TWPRTFDataBlock* block = TWPCustomTextReader::Parse(stream);
  SelectBlock(wpIsBody, wpraIgnored, std::string());
  SetSuppressLookBack(true);
  StartParagraph(0);
  int codePage = CodePage();
  if (codePage <= 0) codePage = kCodePageDefault;
  // A UTF-8 byte order mark is no text: it says the file is UTF-8, whatever code page was assumed.
  {
    const uint8_t* head = nullptr;
    const size_t got = PeekBytes(head);
    if (ByteOrderMarkOf(std::span<const uint8_t>(head, got)) == wpbomUtf8) {
      ConsumeBytes(ByteOrderMarkSize(wpbomUtf8));
      codePage = kCodePageUTF8;
    }
  }
  if (IsSingleByteCodePage(codePage)) {
    ParseSingleByte(codePage);
  } else {
    const bool formFeedBreaks = (LoadOptions() & kLoadFormFeedIsPageBreak) != 0;
    bool afterCarriageReturn = false;
    for (;;) {
      const int b = ReadByte();
      if (b < 0) break;
      switch (b) {
        case 13:
          StartParagraph(0);
          afterCarriageReturn = true;
          break;
        case 10:
          if (!afterCarriageReturn) StartParagraph(0);
          break;
        case 12:
          if (formFeedBreaks) {
            if (CurrentParagraph()->CharCount() > 0) StartParagraph(0);
            CurrentParagraph()->Include(psNewPage);
          }
          break;
        case 92:
          // The trail byte of a double-byte character, or the end of a broken UTF-8 sequence, is no
          // backslash of its own.
          if (LeadBytePending() || codePage == kCodePageUTF8) {
            AppendChar(92, codePage);
          } else {
            AppendBackslash();
          }
          break;
        default:
          AppendChar(static_cast<uint8_t>(b), codePage);
          afterCarriageReturn = false;
          break;
      }
    }
  }
  if (TParagraph* last = CurrentParagraph()) last->TrimCapacity();
  SyncStreamPosition();
  return block;
}

bool TWPTextWriter::UseForFormat(std::string_view name) {
  return SameTextIgnoreCase(name, "ANSI") || SameTextIgnoreCase(name, "TXT");
}

void TWPTextWriter::Prepare() {
  const int codePage = CodePage() <= 0 ? kCodePageDefault : CodePage();
  m_encoder.SetCodePage(codePage);
  m_encoder.Finish(m_bytes);
  m_held = 0;
  m_bytes.clear();
  m_byteOf.assign(65536, kNotKnown);
  m_byteOf[0] = kUseEncoder;
  // Characters below 256 that the page writes as the byte of the same value.
  std::string byte;
  for (int c = 1; c < 256; ++c) {
    byte.clear();
    const bool same = TWPTextEncoder::EncodeOne(codePage, static_cast<char16_t>(c), byte) && byte.size() == 1 &&
                      static_cast<uint8_t>(byte[0]) == c;
    if (same || (codePage == kCodePageDefault && c >= 0x80 && c < 0xA0)) {
      m_byteOf[static_cast<size_t>(c)] = static_cast<uint16_t>(c);
    }
  }
  // In a single-byte page every other character the page holds is one byte too; the rest is looked up
  // when first met.
  if (IsSingleByteCodePage(codePage)) {
    const uint8_t* table = SingleByteEncodeTable(codePage);
    for (size_t c = 256; c < 65536; ++c) {
      if (table[c] != 0) m_byteOf[c] = table[c];
    }
  }
  // A mark that may compose always goes through the encoder, so a direct character is never one.
  const std::bitset<65536>& seconds = CompositionSeconds();
  for (size_t c = 0x300; c < 65536; ++c) {
    if (seconds[c]) m_byteOf[c] = kUseEncoder;
  }
}

uint8_t TWPTextWriter::DirectByte(char16_t ch) {
  uint16_t& entry = m_byteOf[ch];
  if (entry == kNotKnown) {
    // What the encoder writes for the character when nothing composes with it.
    TWPTextEncoder encoder(m_encoder.CodePage());
    std::string bytes;
    encoder.Put(ch, bytes);
    encoder.Finish(bytes);
    entry = bytes.size() == 1 && bytes[0] != 0 ? static_cast<uint8_t>(bytes[0]) : kUseEncoder;
  }
  return entry < kUseEncoder ? static_cast<uint8_t>(entry) : 0;
}

bool TWPTextWriter::ReleaseHeld(char16_t next) {
  const char16_t held = m_held;
  m_held = 0;
  // When the next character composes with the held one, the encoder takes it; else it is its own byte.
  if (next >= 0x300 && ComposePair(held, next) != 0) {
    m_bytes.clear();
    m_encoder.Put(held, m_bytes);
    return WriteString(m_bytes);
  }
  return WriteByte(static_cast<uint8_t>(m_byteOf[held]));
}

bool TWPTextWriter::FlushEncoder() {
  if (m_held != 0 && !ReleaseHeld(0)) return false;
  if (!m_encoder.HasPending()) return true;
  m_bytes.clear();
  m_encoder.Finish(m_bytes);
  return WriteString(m_bytes);
}

// Plain text is the body's flow: the text of text boxes stays out of it.
bool TWPTextWriter::WriteParagraph(TParagraph& par) {
  if ((par.GetAttr(WPAT_ParFlags, 0) & kParFlagTextBox) != 0) return true;
  return TWPCustomTextWriter::WriteParagraph(par);
}

bool TWPTextWriter::OpenParagraph(TParagraph& par, TWPParagraphType kind, int) {
  const bool ordinary = kind != wpPtALevel && kind != wpPtBLevel && kind != wpPtCLevel && kind != wpPtGroup;
  SetLineBreakAfterParagraph(ordinary && par.NextInDocument() != nullptr);
  return FlushEncoder();
}

bool TWPTextWriter::CloseParagraph(TParagraph&, TWPParagraphType, bool notLast) {
  if (!FlushEncoder()) return false;
  return !notLast || WriteString("\r\n");
}

bool TWPTextWriter::WriteChar(char16_t ch) {
  // Object placeholders (fields, bookmarks, pictures) have no text of their own.
  if (ch >= 1 && ch <= 3) return true;
  if (m_held != 0 && !ReleaseHeld(ch)) return false;
  // In the default code page the C1 codes keep their byte values.
  if (ch >= 0x80 && ch < 0xA0 && m_encoder.CodePage() == kCodePageDefault) {
    return FlushEncoder() && WriteByte(static_cast<uint8_t>(ch));
  }
  m_bytes.clear();
  m_encoder.Put(ch, m_bytes);
  return WriteString(m_bytes);
}

bool TWPTextWriter::WriteUtf8Run(const char16_t* chars, int count) {
  int i = 0;
  while (i < count) {
    int room = 0;
    uint8_t* out = OutputSpace(room);
    if (out == nullptr) return false;
    int used = 0;
    // Straight into the output buffer while no surrogate half is held and each character fits.
    while (i < count && used + 3 <= room && !m_encoder.HasPending()) {
      const char16_t c = chars[i];
      if (c >= 0xD800 && c <= 0xDFFF) break;
      ++i;
      if (c < 0x80) {
        // Object placeholders (fields, bookmarks, pictures) have no text of their own.
        if (c < 1 || c > 3) out[used++] = static_cast<uint8_t>(c);
      } else if (c < 0x800) {
        out[used++] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      } else {
        out[used++] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[used++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      }
    }
    CommitOutput(used);
    // Surrogates, and characters where the buffer is nearly full, take the encoder.
    if (i < count && (used + 3 > room || m_encoder.HasPending() || (chars[i] >= 0xD800 && chars[i] <= 0xDFFF))) {
      if (!WriteChar(chars[i])) return false;
      ++i;
    }
  }
  return true;
}

bool TWPTextWriter::WriteCharRun(const char16_t* chars, int count) {
  if (m_encoder.CodePage() == kCodePageUTF8) return WriteUtf8Run(chars, count);
  if (count > 0 && m_held != 0 && !ReleaseHeld(chars[0])) return false;
  const uint16_t* byteOf = m_byteOf.data();
  const std::bitset<65536>& marks = CompositionSeconds();
  const int last = count - 1;
  int i = 0;
  while (i < count) {
    // Below U+0300 nothing composes with what came before, so a held-back character goes out first.
    if (m_encoder.HasPending() && chars[i] < 0x300 && !FlushEncoder()) return false;
    if (!m_encoder.HasPending()) {
      // Characters that are one byte of their own go straight into the output buffer unless a mark that
      // may compose with them follows; the last character of the run waits, as the next run may start
      // with a mark.
      while (i < last) {
        int room = 0;
        uint8_t* out = OutputSpace(room);
        if (out == nullptr) return false;
        const int limit = std::min(last, i + room);
        const int start = i;
        while (i < limit) {
          if (i + 4 <= limit) {
            // Four characters at a time when each is one byte; the one after them decides about a mark.
            const uint16_t e0 = byteOf[chars[i]];
            const uint16_t e1 = byteOf[chars[i + 1]];
            const uint16_t e2 = byteOf[chars[i + 2]];
            const uint16_t e3 = byteOf[chars[i + 3]];
            const char16_t after = chars[i + 4];
            if (((e0 | e1 | e2 | e3) & 0xFF00) == 0 && (after < 0x300 || !marks[after])) {
              uint8_t* to = out + (i - start);
              to[0] = static_cast<uint8_t>(e0);
              to[1] = static_cast<uint8_t>(e1);
              to[2] = static_cast<uint8_t>(e2);
              to[3] = static_cast<uint8_t>(e3);
              i += 4;
              continue;
            }
          }
          const char16_t next = chars[i + 1];
          if (next >= 0x300 && marks[next]) break;
          const uint16_t entry = byteOf[chars[i]];
          const uint8_t b = entry < kUseEncoder ? static_cast<uint8_t>(entry) : DirectByte(chars[i]);
          if (b == 0) break;
          out[i - start] = b;
          ++i;
        }
        CommitOutput(i - start);
        if (i < limit) break;
      }
      // A direct last character waits here, cheaply.
      if (i == last && DirectByte(chars[i]) != 0) {
        m_held = chars[i];
        return true;
      }
    }
    if (!WriteChar(chars[i])) return false;
    ++i;
  }
  return true;
}

bool TWPTextWriter::WriteFooter() { return FlushEncoder(); }

}  // namespace zant
