// Loading RTF text into a fresh document for the reader tests, and reading back what came in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "WPFrameAttrs.h"
#include "WPIOReadRTF.h"
#include "WPIo.h"
#include "WPUtf8.h"

namespace zant::rtftest {

// A 2 x 3 pixel PNG picture as hexadecimal digits.
inline constexpr std::string_view kPngHex =
    "89504e470d0a1a0a0000000d4948445200000002000000030802000000368849d60000000b49444154789c"
    "6360c0020000150001aa6597c40000000049454e44ae426082";

// Paragraph text as UTF-8; object placeholders appear as "<1>", "<2>", "<3>", or are left out.
inline std::string Utf8(std::u16string_view text, bool showObjects = true) {
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && (text[i] < 1 || text[i] > 3)) continue;
    out += NarrowUtf8(text.substr(start, i - start));
    if (i < text.size() && showObjects) out += "<" + std::to_string(static_cast<int>(text[i])) + ">";
    start = i + 1;
  }
  return out;
}

struct TReadDocument {
  std::unique_ptr<TWPRTFDataCollection> Document = std::make_unique<TWPRTFDataCollection>();
  std::unique_ptr<TWPRTFReader> Reader;

  TWPRTFDataBlock& Body() const { return *Document->Body(); }
  TWPRTFProps& Props() const { return *Document->Props(); }
  // Texts of the body's top-level paragraphs joined by "|", text boxes left out.
  std::string Text() const {
    std::string out;
    bool first = true;
    for (const TParagraph* p = Body().FirstPar(); p != nullptr; p = p->NextPar()) {
      if ((p->GetAttr(WPAT_ParFlags, 0) & kParFlagTextBox) != 0) continue;
      if (!first) out += '|';
      first = false;
      out += Utf8(p->Text());
    }
    return out;
  }
  const CharAttrRecord& AttrAt(const TParagraph* p, int index) const {
    return Props().AttrCache().GetCharAttr(p->CharAttr(index) & kCharAttrIndexMask);
  }
};

inline TReadDocument ReadRtf(const std::string& rtf, const std::string& options = std::string(), uint32_t loadOptions = 0) {
  TReadDocument read;
  read.Reader = std::make_unique<TWPRTFReader>(read.Document.get());
  read.Reader->SetOptions("RTF" + options);
  TWPMemoryStream stream(rtf);
  TWPLoadParams params;
  params.FormatString = "RTF" + options;
  params.Reader = read.Reader.get();
  params.LoadOptions = loadOptions;
  EXPECT_TRUE(LoadFromStream(*read.Document, stream, params));
  return read;
}

}  // namespace zant::rtftest
