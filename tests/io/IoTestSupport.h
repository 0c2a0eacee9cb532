// Helpers of the reader and writer tests: streams without direct memory, document dumps, load and save.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WPIo.h"

namespace zant::testing_io {

// A memory stream that hides its memory, so readers go through their input buffer.
class TBufferedOnlyStream : public TWPMemoryStream {
 public:
  using TWPMemoryStream::TWPMemoryStream;
  const uint8_t* Memory() const override { return nullptr; }
};

inline std::vector<std::u16string> ParagraphTexts(const TWPRTFDataBlock* block) {
  std::vector<std::u16string> out;
  for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (!p->IsTable() && !p->IsRow()) out.emplace_back(p->Text());
  }
  return out;
}

inline std::vector<std::u16string> BodyTexts(const TWPRTFDataCollection& document) {
  return ParagraphTexts(document.Body());
}

// Loads bytes with the given format string (and extension) into a fresh body.
inline bool Load(TWPRTFDataCollection& document, std::string_view bytes, const std::string& format,
                 const std::string& extension = std::string(), uint32_t loadOptions = 0, bool buffered = false) {
  TWPLoadParams params;
  params.FormatString = format;
  params.Extension = extension;
  params.LoadOptions = loadOptions;
  if (buffered) {
    TBufferedOnlyStream stream(bytes);
    return LoadFromStream(document, stream, params);
  }
  TWPMemoryStream stream(bytes);
  return LoadFromStream(document, stream, params);
}

inline std::string Save(TWPRTFDataCollection& document, const std::string& format) {
  TWPMemoryStream stream;
  TWPSaveParams params;
  params.FormatString = format;
  if (!SaveToStream(document, stream, params)) return "<failed>";
  return stream.Text();
}

// Replaces the body with paragraphs of the given texts.
inline void SetBody(TWPRTFDataCollection& document, const std::vector<std::u16string>& texts) {
  TWPRTFDataBlock* body = document.CheckHasBody();
  document.ClearBlock(body, true);
  for (const std::u16string& text : texts) {
    TParagraph* p = TParagraph::CreateParagraph(document.Props(), body);
    p->SetText(text, 0);
    body->AppendParagraph(p);
  }
}

inline std::string Utf16Bytes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// Reads every ".rtf" file of the folder into a fresh document and hands it to check, with the file's name
// as trace; the number of files read.
inline int ForEachRtfDocument(const std::filesystem::path& folder, const std::function<void(TWPRTFDataCollection&)>& check) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TWPRTFDataCollection document;
    Load(document, bytes, "RTF");
    check(document);
  }
  return files;
}

}  // namespace zant::testing_io
