// Plain 8-bit text: lines become paragraphs; characters convert with the transfer's code page.
#include "WPIOANSI.h"

#include <array>

namespace zant {

bool TWPTextReader::UseForFormat(std::string_view name) { return SameTextIgnoreCase(name, "ANSI"); }

TParagraph* TWPTextReader::StartParagraph() {
  TParagraph* par = NewParagraph(100);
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
  for (int b = 0; b < 256; ++b) table[static_cast<size_t>(b)] = SingleByteToUnicode(codePage, static_cast<uint8_t>(b));
  const bool formFeedBreaks = (LoadOptions() & kLoadFormFeedIsPageBreak) != 0;
  TParagraph* par = CurrentParagraph();
  uint32_t attr = CurrentAttr();
  bool afterCarriageReturn = false;
  for (;;) {
    const int b = ReadByte();
    if (b < 0) break;
    switch (b) {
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
      default:
        if (b != 0) par->AppendChar(table[static_cast<size_t>(b)], attr);
        afterCarriageReturn = false;
        break;
    }
    attr = CurrentAttr();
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
  const int codePage = CodePage();
  m_encoder.SetCodePage(codePage <= 0 ? kCodePageDefault : codePage);
  m_bytes.clear();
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

bool TWPTextWriter::WriteFooter() { return FlushEncoder(); }

}  // namespace zant
