// Helpers of the HTML tests: documents built in code, the writer's output, and a well-formedness check.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IoTestSupport.h"
#include "WPHTMLTag.h"
#include "WPIOHTMLWriter.h"
#include "WPNumberStyles.h"
#include "WPOBJ_Image.h"
#include "WPStyleSheet.h"

namespace zant::testing_html {

// Builds body paragraphs of a document.
class TDocBuilder {
 public:
  // Clears the body, so m_last can start as null and the first Par appends to an empty block. The
  // builder holds only a reference and pointers into the document, which must outlive it.
  explicit TDocBuilder(TWPRTFDataCollection& document) : m_doc(document) {
    m_body = document.CheckHasBody();
    document.ClearBlock(m_body, true);
  }
  TWPRTFProps& Props() { return *m_doc.Props(); }
  TWPRTFDataCollection& Document() { return m_doc; }
  uint32_t Attr(const CharAttrRecord& record) { return Props().AttrCache().FindOrAddCharAttr(record); }
  // The same bits go into the mask and the ON value, so the record speaks only about the styles it
  // switches on. The returned index belongs to this document's attribute cache.
  uint32_t Bits(uint16_t on) {
    CharAttrRecord record;
    record.Set(WPAT_CharStyleMask, on);
    record.Set(WPAT_CharStyleON, on);
    return Attr(record);
  }
  // The first paragraph is appended to the body, later ones go behind m_last, so calls give
  // document order.
  TParagraph* Par(std::u16string_view text = {}, uint32_t attr = 0) {
    TParagraph* p = TParagraph::CreateParagraph(&Props(), m_body);
    p->SetText(text, attr);
    if (m_last != nullptr) {
      m_last->InsertAfter(p);
    } else {
      m_body->AppendParagraph(p);
    }
    m_last = p;
    return p;
  }
  // Works by UTF-16 unit, so a character beyond U+FFFF is appended in two calls.
  void Append(TParagraph* p, std::u16string_view text, uint32_t attr = 0) {
    for (char16_t c : text) p->AppendChar(c, attr);
  }
  // A table of rows x columns with the texts given row by row.
  TParagraph* Table(int rows, int columns, const std::vector<std::u16string>& texts) {
    // CreateTable needs a paragraph to start from. This one is destroyed below, and since Par made
    // it m_last, m_last must then move to the table or the next Par would insert behind a
    // destroyed paragraph.
    TParagraph* anchor = Par();
    TParagraph* table = anchor->CreateTable();
    TParagraph* previous = nullptr;
    size_t next = 0;
    for (int r = 0; r < rows; ++r) {
      // Each row is begun behind the previous one; null stands for the first row.
      auto builder = table->BeginRow(previous, true);
      for (int c = 0; c < columns; ++c) {
        TParagraph* cell = builder->AddCell();
        // With fewer texts than cells the remaining cells get none; surplus texts are ignored.
        if (next < texts.size()) cell->SetText(texts[next++], 0);
      }
      previous = TParagraph::EndRow(std::move(builder));
    }
    TParagraph::Destroy(anchor);
    m_last = table;
    return table;
  }
  // Paired objects take two calls, closing false and then true, and the caller must give both the
  // same pair id. Single objects pass false for both flags.
  TWPTextObj* Object(TParagraph* p, TWPTextObjType type, bool paired, bool closing) {
    return p->AppendNewObject(type, paired, closing);
  }
  // Returns the index to store in WPAT_NumberStyle. Bullets use the letter "l" in Wingdings and no
  // trailing text; the other styles get a "." behind the number.
  int List(TWPNumberStyle style) {
    const bool bullet = style == wp_bullet || style == wp_circle;
    return Props().NumberStyles().FindOrAddNumberStyle(style, bullet ? "l" : "", 0, 0, false, 0, 360,
                                                        bullet ? "Wingdings" : "", bullet ? "" : ".");
  }

 private:
  TWPRTFDataCollection& m_doc;
  TWPRTFDataBlock* m_body;
  TParagraph* m_last = nullptr;
};

inline std::string WriteHtml(TWPRTFDataCollection& document, const std::string& format = "HTML", int32_t bits = 0,
                             const std::string& fileName = std::string()) {
  TWPMemoryStream stream;
  TWPSaveParams params;
  params.FormatString = format;
  params.ExtraValue = bits;
  params.FileName = fileName;
  // A failed save yields a text that no expected fragment matches, so the calling test fails and
  // shows it.
  if (!SaveToStream(document, stream, params)) return "<failed>";
  return stream.Text();
}

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that cannot
// be opened gives an empty string.
inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool ReadHtml(TWPRTFDataCollection& document, std::string_view html, const std::string& format = "HTML") {
  return testing_io::Load(document, html, format);
}

// Every element closed in the order it was opened, void elements excepted, and every attribute value in
// quotes. Returns the first problem, empty when there is none.
inline std::string WellFormedProblem(std::string_view html) {
  static const std::vector<std::string> kVoid = {"br", "img", "meta", "hr", "link", "basefont", "textobj"};
  std::vector<std::string> open;
  size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    // ReadTag wants the position behind the "<" and moves it past the tag, so the next search
    // starts after it and a "<" inside a quoted value is not found again.
    ++pos;
    auto tag = TWPCustomHTMLTag::ReadTag(html, pos);
    const std::string& name = tag->LowerName();
    if (tag->Kind() == wptagNone) return "a bare '<' at " + std::to_string(pos);
    // The bare word "html" in the doctype has no quotes, so it must be skipped before the
    // attribute check.
    if (name == "doctype") continue;
    for (size_t i = 0; i < tag->AttributeCount(); ++i) {
      const std::string& value = tag->AttributeValue(i);
      // The size test comes first so that front and back are never called on an empty value and a
      // lone quote does not pass. An attribute without a value is reported too.
      if (value.size() < 2 || value.front() != '"' || value.back() != '"') return "unquoted value in <" + name + ">";
    }
    if (tag->Kind() == wptagStart && name != "doctype") {
      if (std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end()) {
        // Void elements must arrive as "<br/>", which has the empty kind and never gets here. Only
        // basefont is written with an end tag, so it goes on the stack like a normal element.
        if (name != "basefont") return "<" + name + "> not written as empty";
        open.push_back(name);
        continue;
      }
      open.push_back(name);
    } else if (tag->Kind() == wptagEnd) {
      // Only the innermost open element may be closed: "<b><i></b>" gives "</b> closes <i>".
      if (open.empty() || open.back() != name) return "</" + name + "> closes <" + (open.empty() ? "" : open.back()) + ">";
      open.pop_back();
    }
  }
  if (!open.empty()) return "<" + open.back() + "> never closed";
  return std::string();
}

}  // namespace zant::testing_html
