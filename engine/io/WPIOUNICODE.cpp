// Unicode text: 16-bit little-endian units; carriage returns and lone line feeds end paragraphs.
#include "WPIOUNICODE.h"

#include <algorithm>
#include <array>

namespace zant {

bool TWPUNITextReader::UseForFormat(std::string_view name) { return SameTextIgnoreCase(name, "UNICODE"); }

TWPRTFDataBlock* TWPUNITextReader::Parse(TWPStream& stream) {
  TWPRTFDataBlock* block = TWPCustomTextReader::Parse(stream);
  SelectBlock(wpIsBody, wpraIgnored, std::string());
  SetSuppressLookBack(true);
  NewParagraph(0);
  const bool formFeedBreaks = (LoadOptions() & kLoadFormFeedIsPageBreak) != 0;
  bool afterCarriageReturn = false;
  TParagraph* par = CurrentParagraph();
  const uint32_t attr = CurrentAttr();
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
      const int low = ReadByte();
      const int high = ReadByte();
      if (high < 0) {
        UnreadBytes(1);  // a final odd byte is not part of the text
        break;
      }
      handle(static_cast<char16_t>(low | (high << 8)));
      continue;
    }
    const size_t units = std::min(available / 2, kChunkUnits);
    size_t i = 0;
    while (i < units) {
      size_t k = 0;
      while (i < units) {
        const char16_t unit = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        if (unit == 13 || unit == 10 || unit == 12 || unit == 0) break;
        run[k++] = unit;
        ++i;
      }
      if (k > 0) {
        par->AppendChars(run.data(), static_cast<int>(k), attr);
        afterCarriageReturn = false;
      }
      if (i == units) break;
      handle(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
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
  return true;
}

bool TWPUNITextWriter::CloseParagraph(TParagraph&, TWPParagraphType, bool notLast) {
  return !notLast || (WriteWideChar16(13) && WriteWideChar16(10));
}

bool TWPUNITextWriter::WriteChar(char16_t ch) {
  // Object placeholders (fields, bookmarks, pictures) have no text of their own.
  if (ch >= 1 && ch <= 3) return true;
  return WriteWideChar16(ch);
}

bool TWPUNITextWriter::WriteCharRun(const char16_t* chars, int count) {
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
