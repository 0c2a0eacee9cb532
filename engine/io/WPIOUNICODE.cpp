// Unicode text: 16-bit little-endian units; carriage returns and lone line feeds end paragraphs.
#include "WPIOUNICODE.h"

namespace zant {

bool TWPUNITextReader::UseForFormat(std::string_view name) { return SameTextIgnoreCase(name, "UNICODE"); }

TWPRTFDataBlock* TWPUNITextReader::Parse(TWPStream& stream) {
  TWPRTFDataBlock* block = TWPCustomTextReader::Parse(stream);
  SelectBlock(wpIsBody, wpraIgnored, std::string());
  SetSuppressLookBack(true);
  NewParagraph(100);
  const bool formFeedBreaks = (LoadOptions() & kLoadFormFeedIsPageBreak) != 0;
  bool afterCarriageReturn = false;
  TParagraph* par = CurrentParagraph();
  for (;;) {
    const int low = ReadByte();
    if (low < 0) break;
    const int high = ReadByte();
    if (high < 0) {
      UnreadBytes(1);  // a final odd byte is not part of the text
      break;
    }
    const char16_t unit = static_cast<char16_t>(low | (high << 8));
    switch (unit) {
      case 13:
        par = NewParagraph(100);
        afterCarriageReturn = true;
        break;
      case 10:
        // A line feed ends a paragraph unless it completes a carriage return.
        if (!afterCarriageReturn) par = NewParagraph(100);
        break;
      case 12:
        if (formFeedBreaks) {
          if (par->CharCount() > 0) par = NewParagraph(100);
          par->Include(psNewPage);
        }
        break;
      case 0:
        afterCarriageReturn = false;
        break;
      default:
        par->AppendChar(unit, CurrentAttr());
        afterCarriageReturn = false;
        break;
    }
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

}  // namespace zant
