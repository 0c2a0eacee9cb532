// Unicode text: 16-bit units, little-endian unless a byte order mark says otherwise; carriage returns and
// lone line feeds end paragraphs.
#include "WPIOUNICODE.h"

#include <algorithm>
#include <array>

namespace zant {

bool TWPUNITextReader::UseForFormat(std::string_view name) { return SameTextIgnoreCase(name, "UNICODE"); }

bool TWPUNITextReader::UseForContents(std::span<const uint8_t> firstBytes) {
  const TWPByteOrderMark mark = ByteOrderMarkOf(firstBytes);
  return mark == wpbomUtf16LE || mark == wpbomUtf16BE;
}

TWPRTFDataBlock* TWPUNITextReader::Parse(TWPStream& stream) {
  TWPRTFDataBlock* block = TWPCustomTextReader::Parse(stream);
  SelectBlock(wpIsBody, wpraIgnored, std::string());
  SetSuppressLookBack(true);
  NewParagraph(0);
  const bool formFeedBreaks = (LoadOptions() & kLoadFormFeedIsPageBreak) != 0;
  bool afterCarriageReturn = false;
  TParagraph* par = CurrentParagraph();
  const uint32_t attr = CurrentAttr();
  // A byte order mark is no text: it only tells the byte order (little-endian without one).
  bool bigEndian = false;
  {
    const uint8_t* head = nullptr;
    const size_t got = PeekBytes(head);
    const TWPByteOrderMark mark = ByteOrderMarkOf(std::span<const uint8_t>(head, got));
    if (mark == wpbomUtf16LE || mark == wpbomUtf16BE) {
      bigEndian = mark == wpbomUtf16BE;
      ConsumeBytes(ByteOrderMarkSize(mark));
    }
  }
  const int lowShift = bigEndian ? 8 : 0;
  const int highShift = bigEndian ? 0 : 8;
  auto unitAt = [&](const uint8_t* at) { return static_cast<char16_t>((at[0] << lowShift) | (at[1] << highShift)); };
  constexpr size_t kChunkUnits = 4096;
  std::array<char16_t, kChunkUnits> run;
  auto handle = [&](char16_t unit) {
    switch (unit) {
      case 13:
        par = NewParagraph(0);
        afterCarriageReturn = true;
        break;
      case 10:
        // A line feed ends a paragraph unless it completes a carriage return.
        if (!afterCarriageReturn) par = NewParagraph(0);
        break;
      case 12:
        if (formFeedBreaks) {
          if (par->CharCount() > 0) par = NewParagraph(0);
          par->Include(psNewPage);
        }
        break;
      case 0:
        afterCarriageReturn = false;
        break;
      default:
        par->AppendChar(unit, attr);
        afterCarriageReturn = false;
        break;
    }
  };
  for (;;) {
    const uint8_t* data = nullptr;
    const size_t available = PeekBytes(data);
    if (available == 0) break;
    if (available < 2) {
      // A unit split by the input buffer.
      uint8_t pair[2];
      pair[0] = static_cast<uint8_t>(ReadByte());
      const int second = ReadByte();
      if (second < 0) {
        // A final odd byte is half a character: it stays visible as the replacement character.
        par->AppendChar(kReplacementCharacter, attr);
        break;
      }
      pair[1] = static_cast<uint8_t>(second);
      handle(unitAt(pair));
      continue;
    }
    const size_t units = std::min(available / 2, kChunkUnits);
    size_t i = 0;
    while (i < units) {
      size_t k = 0;
      while (i < units) {
        const char16_t unit = unitAt(data + 2 * i);
        if (unit == 13 || unit == 10 || unit == 12 || unit == 0) break;
        run[k++] = unit;
        ++i;
      }
      if (k > 0) {
        par->AppendChars(run.data(), static_cast<int>(k), attr);
        afterCarriageReturn = false;
      }
      if (i == units) break;
      handle(unitAt(data + 2 * i));
      ++i;
    }
    ConsumeBytes(units * 2);
  }
  if (par != nullptr) par->TrimCapacity();
  SyncStreamPosition();
  return block;
}

bool TWPUNITextWriter::UseForFormat(std::string_view name) {
  return SameTextIgnoreCase(name, "UNICODE") || SameTextIgnoreCase(name, "UNI");
}

bool TWPUNITextWriter::WriteHeader() {
  SetLineBreakAfterParagraph(true);
  m_textStarted = false;
  return true;
}

// Text that begins with U+FEFF or U+FFFE gets a byte order mark in front: a reader would take the
// character for one (written low byte first, U+FFFE looks like the big-endian mark).
bool TWPUNITextWriter::StartText(char16_t first) {
  if (m_textStarted) return true;
  m_textStarted = true;
  return (first != 0xFEFF && first != 0xFFFE) || WriteWideChar16(0xFEFF);
}

bool TWPUNITextWriter::CloseParagraph(TParagraph&, TWPParagraphType, bool notLast) {
  return !notLast || (StartText(13) && WriteWideChar16(13) && WriteWideChar16(10));
}

bool TWPUNITextWriter::WriteChar(char16_t ch) {
  // Object placeholders (fields, bookmarks, pictures) have no text of their own.
  if (ch >= 1 && ch <= 3) return true;
  return StartText(ch) && WriteWideChar16(ch);
}

bool TWPUNITextWriter::WriteCharRun(const char16_t* chars, int count) {
  if (count > 0 && !StartText(chars[0])) return false;
  // Units go straight into the output buffer, low byte first.
  int i = 0;
  while (i < count) {
    int room = 0;
    uint8_t* out = OutputSpace(room);
    if (out == nullptr) return false;
    if (room < 2) {
      // Too little room left for a whole unit: the buffer is flushed and the unit written as usual.
      if (!WriteWideChar16(chars[i])) return false;
      ++i;
      continue;
    }
    const int n = std::min(count - i, room / 2);
    for (int k = 0; k < n; ++k) {
      char16_t ch = chars[i + k];
      if (ch >= 128 && ch < 256) ch = SingleByteToUnicode(1252, static_cast<uint8_t>(ch));
      out[2 * k] = static_cast<uint8_t>(ch & 0xFF);
      out[2 * k + 1] = static_cast<uint8_t>(ch >> 8);
    }
    CommitOutput(2 * n);
    i += n;
  }
  return true;
}

}  // namespace zant
