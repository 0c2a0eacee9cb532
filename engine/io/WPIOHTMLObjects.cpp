// The HTML writer's text objects: links, anchors, spans, fields, pictures and the system's own elements.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "WPIOHTMLWriter.h"
#include "WPOBJ_Image.h"
#include "WPTextStyle.h"

namespace zant {

namespace {

// Picture data and its media type; false when the object holds no picture.
bool PictureData(TWPObject& embedded, std::vector<uint8_t>& data, std::string& mime, std::string& extension) {
  auto* image = dynamic_cast<TWPOImage*>(&embedded);
  if (image == nullptr || image->IsEmpty() || !image->SaveToData(data) || data.empty()) return false;
  switch (image->Kind()) {
    case TWPGraphicKind::Jpeg: mime = "image/jpeg"; extension = "jpg"; break;
    case TWPGraphicKind::Png: mime = "image/png"; extension = "png"; break;
    case TWPGraphicKind::Gif: mime = "image/gif"; extension = "gif"; break;
    case TWPGraphicKind::Bitmap: mime = "image/bmp"; extension = "bmp"; break;
    case TWPGraphicKind::Metafile:
      extension = image->MetafileInfo().Enhanced ? "emf" : "wmf";
      mime = "image/x-" + extension;
      break;
    default: return false;
  }
  return true;
}

// A file name part made only of characters that are safe in a path on every system.
std::string SafeStem(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string out;
  for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  if (out.empty()) out = "document";
  return out.substr(0, 100);
}

// A file name as a relative address: bytes outside the unreserved set percent-encoded.
std::string AddressOf(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/') {
      out += static_cast<char>(c);
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof(buffer), "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

bool SameFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
  std::error_code error;
  if (std::filesystem::file_size(path, error) != data.size() || error) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(data.size());
  return in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) && bytes == data;
}

// Writes bytes to a temporary file beside the target and renames it over the target.
bool WriteFileSafely(const std::filesystem::path& target, const std::vector<uint8_t>& data) {
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace

std::string TWPHTMLWriter::PictureSource(TWPTextObj& object) {
  TWPObject* embedded = object.Embedded();
  const bool embed = Options().AlwaysEmbed;
  if (!object.Source().empty() && !embed) return object.Source();
  if (embedded == nullptr) return object.Source();
  std::vector<uint8_t> data;
  std::string mime, extension;
  if (!PictureData(*embedded, data, mime, extension)) {
    if (!embedded->StreamName().empty()) return embedded->StreamName();
    return object.Source();
  }
  // Beside the document when it is saved to a file, else inside it.
  if (!embed && !FileName().empty()) {
    // A numbered name that is free, or holds this very picture from an earlier save; other files are kept.
    const std::filesystem::path folder(Path().empty() ? "." : Path());
    constexpr int kMaxTries = 10000;
    for (int tries = 0; tries < kMaxTries; ++tries) {
      const std::string name = SafeStem(FileName()) + "-" + std::to_string(++m_pictureCount) + "." + extension;
      const std::filesystem::path target = folder / name;
      std::error_code error;
      if (std::filesystem::exists(target, error) && !SameFileBytes(target, data)) continue;
      if (!WriteFileSafely(target, data)) break;
      m_pictureFiles.push_back(target.string());
      return AddressOf(name);
    }
  }
  return "data:" + mime + ";base64," + EncodeBase64(std::span<const uint8_t>(data)).c_str();
}

bool TWPHTMLWriter::WritePicture(TWPTextObj& object) {
  if (Options().NoImages) return true;
  if (m_reopenInline && !SetCharAttr(m_attrIndex)) return false;
  std::string source = PictureSource(object);
  // A data address has no line breaks inside.
  if (source.compare(0, 5, "data:") == 0) std::erase_if(source, [](char c) { return c == '\r' || c == '\n'; });
  if (source.empty()) return true;
  bool ok = WriteString("<img") && Attr("src", source);
  if (!object.Name().empty()) ok = Attr("alt", object.Name()) && ok;
  if (!object.Class().empty()) ok = Attr("class", object.Class()) && ok;
  if ((object.ObjFlags() & wpobjfPositionMask) != 0) {
    const char* align = object.HasFlag(wpobjfAlignRight) ? "right" : object.HasFlag(wpobjfAlignCenter) ? "center" : "left";
    ok = Attr("align", align) && ok;
  }
  int width = object.Width();
  int height = object.Height();
  if ((width <= 0 || height <= 0) && object.Embedded() != nullptr) {
    width = object.Embedded()->NaturalWidth();
    height = object.Embedded()->NaturalHeight();
  }
  if (width > 0 && height > 0) {
    ok = Attr("style", "width:" + HTMLLength(width) + ";height:" + HTMLLength(height) + ";") && ok;
  }
  return WriteString("/>") && ok;
}

bool TWPHTMLWriter::WritePairedObject(TWPTextObj& object) {
  bool ok = CloseCharFormatting();
  if (object.IsClosing()) {
    // The open member of the pair; objects opened after it are closed and opened again around it.
    size_t found = m_openObjects.size();
    for (size_t i = m_openObjects.size(); i-- > 0;) {
      TWPTextObj* open = m_openObjects[i];
      if (open->ObjType() == object.ObjType() && (object.PairId() == 0 || open->PairId() == object.PairId())) {
        found = i;
        break;
      }
    }
    if (found == m_openObjects.size()) return RestoreCharFormatting() && ok;
    for (size_t i = m_openObjects.size(); i-- > found;) ok = WriteClosingOf(m_openObjectTags[i]) && ok;
    m_openObjects.erase(m_openObjects.begin() + static_cast<std::ptrdiff_t>(found));
    m_openObjectTags.erase(m_openObjectTags.begin() + static_cast<std::ptrdiff_t>(found));
    for (size_t i = found; i < m_openObjectTags.size(); ++i) ok = WriteString(m_openObjectTags[i]) && ok;
    return RestoreCharFormatting() && ok;
  }
  std::string tag;
  // Built as text: the same tag is written again when the object spans paragraphs.
  auto attr = [&tag](std::string_view name, std::string_view value) {
    std::string escaped;
    for (char c : value) {
      switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\r': escaped += "&#13;"; break;
        case '\n': escaped += "&#10;"; break;
        default: escaped += c; break;
      }
    }
    tag += " " + std::string(name) + "=\"" + escaped + "\"";
  };
  const std::string css = object.Style() != nullptr ? HTMLStyleCSS(*object.Style(), Props(), true, false) : std::string();
  switch (object.ObjType()) {
    case wpobjHyperlink: {
      std::string target = object.Source();
      // "\l name" points at a bookmark of the document.
      if (target.size() > 3 && target.compare(0, 3, "\\l ") == 0) target = "#" + TrimBlanks(target.substr(3));
      tag = "<a";
      attr("href", target);
      if (!object.Name().empty()) attr("title", object.Name());
      break;
    }
    case wpobjBookmark:
      tag = "<a";
      attr("name", object.Name());
      if (!object.Source().empty()) attr("title", object.Source());
      break;
    case wpobjSPANStyle:
      tag = "<span";
      if (!object.Name().empty()) attr("title", object.Name());
      if (css.empty() && !object.Source().empty()) attr("style", object.Source());
      break;
    case wpobjMergeField:
      tag = "<mergefield";
      attr("name", object.Name());
      if (!object.Source().empty()) attr("command", object.Source());
      break;
    case wpobjTextObject:
      // A field kept with its result: the instruction as an attribute, the result as the element's text.
      tag = "<textfield";
      attr("name", object.Name());
      if (!object.Source().empty()) attr("source", object.Source());
      break;
    default:
      return RestoreCharFormatting() && ok;  // other pairs have no HTML form
  }
  if (!object.Class().empty()) attr("class", object.Class());
  if (!css.empty()) attr("style", css);
  tag += ">";
  ok = WriteString(tag) && ok;
  m_openObjects.push_back(&object);
  m_openObjectTags.push_back(tag);
  return RestoreCharFormatting() && ok;
}

bool TWPHTMLWriter::WriteClosingOf(const std::string& openTag) {
  return WriteString("</") && WriteString(openTag.substr(1, openTag.find_first_of(" >") - 1)) && WriteString(">");
}

bool TWPHTMLWriter::CloseObjectsAtParagraphEnd() {
  bool ok = true;
  for (size_t i = m_openObjectTags.size(); i-- > 0;) ok = WriteClosingOf(m_openObjectTags[i]) && ok;
  return ok;
}

bool TWPHTMLWriter::ReopenObjects() {
  bool ok = true;
  for (const std::string& tag : m_openObjectTags) ok = WriteString(tag) && ok;
  return ok;
}

bool TWPHTMLWriter::CloseObject(TWPTextObj&) { return true; }

bool TWPHTMLWriter::WriteTextObject(TWPTextObj& object, TParagraph&, int) {
  if (object.IsPaired()) return WritePairedObject(object);
  switch (object.ObjType()) {
    case wpobjImage: return WritePicture(object);
    case wpobjHorizontalLine: return WriteString("<hr/>");
    case wpobjFootnote: {
      // The number is shown by the style sheet, so that it is no part of the text other programs read.
      const std::string number = object.Name().empty() ? std::to_string(++m_footnoteCount) : object.Name();
      return WriteString("<footnote") && Attr("data-n", number) && WriteString("></footnote>");
    }
    default: break;
  }
  if (SameTextIgnoreCase(object.Name(), "HTMLCODE")) return WriteString(object.Source());
  if (SameTextIgnoreCase(object.Name(), "UNICODEC")) {
    const int code = object.IParam() != 0 ? object.IParam() : std::atoi(object.Source().c_str());
    if (code == 0x2013 || code == 0x2014) return WriteString("-");
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "&#x%04X;", static_cast<unsigned>(code) & 0x1FFFFF);
    return WriteString(buffer);
  }
  bool ok = WriteString("<textobj") && Attr("name", object.Name());
  if (object.ObjType() != wpobjTextObject) ok = Attr("type", TextObjTypeName(object.ObjType())) && ok;
  if (!object.Source().empty()) ok = Attr("source", object.Source()) && ok;
  if (object.IParam() > 0) ok = Attr("iparam", std::to_string(object.IParam())) && ok;
  return WriteString("/>") && ok;
}

}  // namespace zant
