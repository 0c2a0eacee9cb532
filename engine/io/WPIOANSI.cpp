// Plain 8-bit text: lines become paragraphs; characters convert with the transfer's code page.
#include "WPIOANSI.h"

#include <algorithm>
#include <array>

namespace zant {

bool TWPTextReader::UseForFormat(std::string_view name) { return SameTextIgnoreCase(name, "ANSI"); }

TParagraph* TWPTextReader::StartParagraph() {
  // No spare room: runs of text size the paragraph exactly, which saves a reallocation per line.
  TParagraph* par = NewParagraph(0);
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
  for (;;) {
    const uint8_t* data = nullptr;
    const size_t available = PeekBytes(data);
    if (available == 0) break;
    const size_t n = std::min(available, kChunk);
    size_t i = 0;
    while (i < n) {
      size_t k = 0;
      while (i < n && !special[data[i]]) run[k++] = table[data[i++]];
      if (k > 0) {
        par->AppendChars(run.data(), static_cast<int>(k), attr);
        afterCarriageReturn = false;
      }
      if (i == n) break;
      switch (data[i++]) {
        case 13:
          par = StartParagraph();
          afterCarriageReturn = true;
          break;
        case 10:
          if (!afterCarriageReturn) par = StartParagraph();
          break;
        case 12:
          if (formFeedBreaks) {
            if (par->CharCount() > 0) par = StartParagraph();
            par->Include(psNewPage);
          }
          break;
        case 92:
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
}

TWPRTFDataBlock* TWPTextReader::Parse(TWPStream& stream) {
  TWPRTFDataBlock* block = TWPCustomTextReader::Parse(stream);
  SelectBlock(wpIsBody, wpraIgnored, std::string());
  SetSuppressLookBack(true);
  StartParagraph();
  int codePage = CodePage();
  if (codePage <= 0) codePage = kCodePageDefault;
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
          StartParagraph();
          afterCarriageReturn = true;
          break;
        case 10:
          if (!afterCarriageReturn) StartParagraph();
          break;
        case 12:
          if (formFeedBreaks) {
            if (CurrentParagraph()->CharCount() > 0) StartParagraph();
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
  m_bytes.clear();
  // Characters below 256 that the page writes as the byte of the same value.
  std::string byte;
  for (int c = 0; c < 256; ++c) {
    byte.clear();
    const bool same = TWPTextEncoder::EncodeOne(codePage, static_cast<char16_t>(c), byte) && byte.size() == 1 &&
                      static_cast<uint8_t>(byte[0]) == c;
    m_direct[static_cast<size_t>(c)] = c != 0 && (same || (codePage == kCodePageDefault && c >= 0x80 && c < 0xA0));
  }
}

bool TWPTextWriter::FlushEncoder() {
  if (!m_encoder.HasPending()) return true;
  m_bytes.clear();
  m_encoder.Finish(m_bytes);
  return WriteString(m_bytes);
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
  // In the default code page the C1 codes keep their byte values.
  if (ch >= 0x80 && ch < 0xA0 && m_encoder.CodePage() == kCodePageDefault) {
    return FlushEncoder() && WriteByte(static_cast<uint8_t>(ch));
  }
  m_bytes.clear();
  m_encoder.Put(ch, m_bytes);
  return WriteString(m_bytes);
}

bool TWPTextWriter::WriteCharRun(const char16_t* chars, int count) {
  if (m_encoder.CodePage() == kCodePageUTF8) return TWPCustomTextWriter::WriteCharRun(chars, count);
  // Bytes are gathered locally and handed over in blocks, which keeps the loop free of buffer bookkeeping.
  constexpr int kLocal = 2048;
  char local[kLocal];
  int i = 0;
  while (i < count) {
    // Below U+0300 nothing composes with what came before, so a held-back character goes out first.
    if (m_encoder.HasPending() && chars[i] < 0x300 && !FlushEncoder()) return false;
    if (!m_encoder.HasPending()) {
      // Characters that are their own byte go straight out unless a combining mark may follow them; the
      // last character of the run waits in the encoder, as the next run may start with a mark.
      const int start = i;
      const int limit = std::min(count - 1, i + kLocal);
      while (i < limit) {
        const char16_t ch = chars[i];
        if (ch >= 0x100 || !m_direct[ch] || chars[i + 1] >= 0x300) break;
        local[i - start] = static_cast<char>(ch);
        ++i;
      }
      if (i > start && !WriteString(std::string_view(local, static_cast<size_t>(i - start)))) return false;
      if (i == limit && limit < count - 1) continue;
    }
    if (!WriteChar(chars[i])) return false;
    ++i;
  }
  return true;
}

bool TWPTextWriter::WriteFooter() { return FlushEncoder(); }

}  // namespace zant
