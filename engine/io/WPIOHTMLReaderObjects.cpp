// The HTML reader's objects: links, bookmarks, pictures, style sheets, bulletin-board codes and text boxes.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "WPHTMLEntities.h"
#include "WPIOHTMLReaderImpl.h"
#include "WPOBJ_Image.h"
#include "WPRTFSection.h"
#include "WPStyleSheet.h"

namespace zant {

namespace {

// Turns the tags that stand for something other than plain text into document content. Links,
// bookmarks and pictures go through InsertObject, which puts an object character at the current
// text position and records the object for the owner. Open links wait on the links stack until
// CloseLinks writes their closing partners, newest first. Picture and style sheet addresses pass
// through LocalFile, which admits paths in the document's folder, before bytes are read. Style
// rules become paragraph styles that are looked up later by selector, and bulletin-board codes are
// rewritten as ordinary tags.
constexpr int kDefaultObjectSize = 180;  // twips, for a picture of unknown size
constexpr size_t kMaxLinkedSheet = 4u << 20;

bool HasScheme(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;  // "C:" is a drive
  for (size_t i = 0; i < colon; ++i) {
    const char c = address[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Replaces each "%" followed by two hex digits with that byte, so "a%20b" becomes "a b". An
// incomplete or malformed sequence, such as "%4" at the end or "%zz", is copied unchanged, and "+"
// stays a plus sign. The result is raw bytes; no encoding is checked here.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool StartsWithFile(std::string_view address) {
  return address.size() >= 5 && SameTextIgnoreCase(address.substr(0, 5), "file:");
}

// Checks the size against the limit before the buffer is allocated, so an oversized file costs no
// memory. An empty file is read successfully and leaves data empty, which callers must expect. On
// failure data may already have been resized, so its content means nothing then.
bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& data) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > limit || !std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  data.resize(static_cast<size_t>(size));
  return in && in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
}

// A picture from its bytes, recognised by them (or by the type named with them).
bool PictureFromBytes(TWPOImage& image, std::span<const uint8_t> data, std::string_view type) {
  // The signature decides before the named type does, so a PNG or GIF served under another type
  // name is still loaded as what it is.
  if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    return image.LoadPictureData(TWPGraphicKind::Png, data);
  if (data.size() >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') return image.LoadPictureData(TWPGraphicKind::Gif, data);
  // Other formats are tried with the given type name first. If that fails, the name is taken back
  // and the bytes get a second attempt without it.
  image.SetTypeString(type);
  if (image.LoadFromData(data, 0)) return true;
  image.SetTypeString("");
  return image.LoadFromData(data, 0);
}

}  // namespace

// Common entry for links, bookmarks and pictures. The paragraph takes over the new object; the
// pointer returned and the one kept in m_createdObjects do not own it. The result can be null, so
// callers test it before using it.
TWPTextObj* TWPHTMLReader::TImpl::InsertObject(TWPTextObjType type, std::string name, std::string source, bool paired,
                                               bool closing) {
  TParagraph* par = EnsureParagraph();
  // Text collected in the run must reach the paragraph first, or the object character would land
  // in front of text that was read before it.
  FlushRun();
  auto object = TWPTextObj::Create(type);
  object->SetName(std::move(name));
  object->SetSource(std::move(source));
  char16_t code = kObjCharSingle;
  if (paired) {
    object->SetObjFlags(wpobjfPaired | (closing ? wpobjfClosing : wpobjfOpening));
    code = closing ? kObjCharClosing : kObjCharOpening;
    // An opening object draws a new pair number. A closing one gets none here: CloseLinks copies
    // the number of its opening partner, and that number is what ties the two together.
    if (!closing) object->SetPairId(TWPTextObj::NewPairId());
  }
  TWPTextObj* added = par->AppendObject(std::move(object), code, attr);
  curHasContent = true;
  // The object now stands after any "<br>", so the paragraph no longer ends with a line break.
  trailingBreak = false;
  if (added != nullptr) r.m_createdObjects.push_back(added);
  return added;
}

// Opens up to two pairs for one "a" tag: a bookmark for its name and a hyperlink for its address.
// The bookmark is pushed first, and EndLink relies on that order to recognise the two as one tag.
void TWPHTMLReader::TImpl::StartLink(TWPCustomHTMLTag& tag) {
  // A link inside a link ends the outer one, as HTML has it.
  CloseLinks(0);
  const bool hasHref = tag.HasAttribute("href") && !r.Options().NoHyperlinks;
  std::string bookmark = tag.GetAttributeText("name");
  // An "id" makes a bookmark only where the tag yields no hyperlink and has no name; on a tag with
  // both "id" and "href" the id is passed over.
  if (bookmark.empty() && !hasHref) bookmark = tag.GetAttributeText("id");
  if (!bookmark.empty() && !r.Options().NoBookmarks) {
    // A blank waiting before the tag is written now, so that it stays outside the pair.
    AppendSpaceIfPending();
    if (TWPTextObj* obj = InsertObject(wpobjBookmark, bookmark, tag.GetAttributeText("title"), true, false)) {
      obj->SetClass(tag.GetAttribute("class"));
      links.push_back({obj});
    }
  }
  if (hasHref) {
    AppendSpaceIfPending();
    // For a hyperlink the object's name holds the title and its source holds the address.
    if (TWPTextObj* obj = InsertObject(wpobjHyperlink, tag.GetAttributeText("title"), tag.GetAttributeText("href"), true, false)) {
      obj->SetClass(tag.GetAttribute("class"));
      links.push_back({obj});
    }
  }
}

// Works out how many entries of the links stack survive the end tag. With a bookmark and a
// hyperlink from one tag, keep goes from 2 to 1, the pair test sends the loop round again, and
// keep ends at 0, so both are closed. With a lone hyperlink it stops after one step. An empty
// stack closes nothing, so a stray end tag does no harm.
void TWPHTMLReader::TImpl::EndLink() {
  // The links and bookmarks of the innermost "a" (it may have opened both).
  size_t keep = links.size();
  while (keep > 0 && links[keep - 1].Object->ObjType() != wpobjSPANStyle) {
    --keep;
    // The two count as one tag's work when the bookmark lies directly below the hyperlink and both
    // opening objects are in the same paragraph.
    if (keep > 0 && links[keep - 1].Object->ObjType() == wpobjBookmark && links[keep].Object->ObjType() == wpobjHyperlink &&
        links[keep - 1].Object->Paragraph() == links[keep].Object->Paragraph()) {
      continue;
    }
    break;
  }
  CloseLinks(keep);
}

// Closes from the top of the stack down to keep entries, so pairs nest properly: a hyperlink
// opened after a bookmark is closed before it. The closing object repeats type, name, source and
// pair number of the opening one.
void TWPHTMLReader::TImpl::CloseLinks(size_t keep) {
  while (links.size() > keep) {
    TWPTextObj* open = links.back().Object;
    // The pointer is taken out before the entry is popped, since the entry is gone by the time the
    // closing object is made.
    links.pop_back();
    if (open->ObjType() == wpobjSPANStyle && keep > 0) continue;
    if (TWPTextObj* closing = InsertObject(open->ObjType(), open->Name(), open->Source(), true, true))
      closing->SetPairId(open->PairId());
  }
}

// Turns an address into a path within the document's folder, or returns false. It does not check
// that the file exists; ReadFileBytes finds that out. Without a known document folder no address
// is accepted.
bool TWPHTMLReader::TImpl::LocalFile(const std::string& address, std::string& path) const {
  namespace fs = std::filesystem;
  std::string name = address;
  if (StartsWithFile(name)) {
    name = name.substr(5);
    while (name.size() > 1 && name[0] == '/' && name[1] == '/') name.erase(0, 1);
    if (name.compare(0, 10, "/localhost") == 0) name.erase(0, 10);
  } else if (HasScheme(name)) {
    return false;  // remote addresses are never fetched while loading
  }
  // The query and fragment are cut off before decoding, so an encoded "%23" or "%3F" stays part of
  // the file name instead of ending it.
  name = PercentDecoded(name.substr(0, name.find_first_of("?#")));
  if (name.empty() || r.Path().empty()) return false;
  std::replace(name.begin(), name.end(), '\\', '/');
  // Only files in the document's folder or below it.
  std::error_code error;
  // Both paths are made canonical before they are compared, which resolves ".." steps and symbolic
  // links; comparing the raw text would accept "../other/x.png".
  const fs::path folder = fs::weakly_canonical(fs::path(r.Path()), error);
  if (error) return false;
  const fs::path target = fs::weakly_canonical(fs::path(name).is_absolute() ? fs::path(name) : folder / name, error);
  if (error) return false;
  // A common prefix is not enough, so the character after it must be a slash. With the folder
  // "/docs/a", the target "/docs/ab/x.png" shares all 7 characters but has "b" at index 7 and is
  // refused. A folder that itself ends with a slash, such as the root, needs no further one.
  const std::string folderText = folder.string();
  const std::string targetText = target.string();
  if (targetText.compare(0, folderText.size(), folderText) != 0 ||
      (targetText.size() > folderText.size() && targetText[folderText.size()] != '/' && folderText.back() != '/'))
    return false;
  path = targetText;
  return true;
}

// Reads the bytes from a "data:" address or from a local file, then has them recognised. The
// picture is attached as the last step, so on any failure the object stays without one and Image
// falls back to other sizes.
bool TWPHTMLReader::TImpl::LoadPicture(TWPTextObj& object, const std::string& source) {
  auto image = std::make_shared<TWPOImage>();
  std::vector<uint8_t> data;
  std::string type;
  if (source.compare(0, 5, "data:") == 0) {
    const size_t comma = source.find(',');
    if (comma == std::string::npos) return false;
    const std::string_view header = std::string_view(source).substr(5, comma - 5);
    const std::string_view payload = std::string_view(source).substr(comma + 1);
    // Without the base64 mark the payload is percent-encoded text, which is decoded to bytes.
    if (header.find(";base64") != std::string_view::npos) {
      if (!DecodeBase64(payload, data)) return false;
    } else {
      const std::string decoded = PercentDecoded(payload);
      data.assign(decoded.begin(), decoded.end());
    }
    const size_t slash = header.find('/');
    // The type is the part between the slash and the first semicolon: in "image/png;base64" these
    // are at 5 and 9, giving the 3 characters "png". With no semicolon the length becomes huge and
    // substr stops at the end of the header.
    type = slash == std::string_view::npos ? std::string() : std::string(header.substr(slash + 1, header.find(';') - slash - 1));
    if (type.compare(0, 2, "x-") == 0) type.erase(0, 2);
    if (type == "jpeg") type = "JPG";
  } else {
    std::string path;
    // Picture files above 256 MiB are not read.
    if (!LocalFile(source, path) || !ReadFileBytes(path, size_t{256} << 20, data)) return false;
    type = std::filesystem::path(path).extension().string();
  }
  if (data.empty() || !PictureFromBytes(*image, data, type)) return false;
  object.SetEmbedded(image);
  return true;
}

// Inserts the picture object first and sizes it afterwards, so a picture that cannot be loaded
// still keeps its place, alternative text and size in the document.
void TWPHTMLReader::TImpl::Image(TWPCustomHTMLTag& tag) {
  EnsureParagraph();
  AppendSpaceIfPending();
  const std::string source = tag.GetAttributeText("src");
  TWPTextObj* object = InsertObject(wpobjImage, tag.GetAttributeText("alt"), std::string(), false, false);
  if (object == nullptr) return;
  object->SetClass(tag.GetAttribute("class"));
  const bool loaded = LoadPicture(*object, source);
  // A picture that came inside the document keeps no address; a linked one keeps it.
  if (source.compare(0, 5, "data:") != 0) object->SetSource(source);
  int width = 0, height = 0;
  // Converts pixels to twips: at 96 pixels per inch, 100 becomes 100 * 1440 / 96 = 1500.
  // Percentages, empty text and values that are not positive give 0, which means unknown to the
  // steps below. The 64-bit product avoids overflow before the cap of 1000000 applies.
  auto pixels = [this](const std::string& text) {
    if (text.empty() || text.find('%') != std::string::npos) return 0;
    const int value = std::atoi(text.c_str());
    return value > 0 ? static_cast<int>(std::min<int64_t>(static_cast<int64_t>(value) * 1440 / ppi, 1000000)) : 0;
  };
  width = pixels(tag.GetAttribute("width"));
  height = pixels(tag.GetAttribute("height"));
  // Declarations are read after the attributes, so a size in the style takes precedence. The
  // reference holds until the next InlineDeclarations call, so it must be used up here.
  const TWPCSSParserStyle& decls = InlineDeclarations(tag, false);
  for (const TWPCSSParserStyleElement& d : decls.Declarations) {
    if (d.Code == wpcssWidth) width = std::clamp(d.LengthAt(0, width, ppi), 0, 1000000);
    if (d.Code == wpcssHeight) height = std::clamp(d.LengthAt(0, height, ppi), 0, 1000000);
  }
  TWPObject* embedded = object->Embedded();
  const int naturalWidth = loaded && embedded != nullptr ? embedded->NaturalWidth() : 0;
  const int naturalHeight = loaded && embedded != nullptr ? embedded->NaturalHeight() : 0;
  // One known side gives the other from the natural proportions: a picture of 3000 by 1500 with
  // only a width of 1500 gets the height 1500 * 1500 / 3000 = 750. The guards also keep a zero
  // natural size from becoming a divisor.
  if (width <= 0 && height > 0 && naturalHeight > 0) width = static_cast<int>(int64_t{height} * naturalWidth / naturalHeight);
  if (height <= 0 && width > 0 && naturalWidth > 0) height = static_cast<int>(int64_t{width} * naturalHeight / naturalWidth);
  // Whatever is still unknown takes the natural size, or the default when there is none. Both
  // sides are therefore positive when they are set.
  if (width <= 0) width = naturalWidth > 0 ? naturalWidth : kDefaultObjectSize;
  if (height <= 0) height = naturalHeight > 0 ? naturalHeight : kDefaultObjectSize;
  object->SetWidth(width);
  object->SetHeight(height);
  const std::string align = tag.GetAttribute("align");
  // Other values of "align", such as "top", leave the object's flags as they were.
  if (SameTextIgnoreCase(align, "right")) object->SetObjFlags(object->ObjFlags() | wpobjfRelativeToParagraph | wpobjfAlignRight);
  if (SameTextIgnoreCase(align, "center")) object->SetObjFlags(object->ObjFlags() | wpobjfRelativeToParagraph | wpobjfAlignCenter);
  if (SameTextIgnoreCase(align, "left")) object->SetObjFlags(object->ObjFlags() | wpobjfRelativeToParagraph);
}

// Turns parsed rules into paragraph styles and remembers their ids in classStyles. Rules for
// "body" and "html" are the exception: their font name and size go to the document's default font,
// and they make no style.
void TWPHTMLReader::TImpl::StyleSheet(std::string_view text) {
  css.ParseStyleSheet(text);
  TWPRTFStyleCollection& sheet = props.ParStyles();
  for (size_t i = 0; i < css.RuleCount(); ++i) {
    const TWPCSSParserStyle& rule = css.RuleAt(i);
    if (rule.IsComment || rule.Selector.empty()) continue;
    const std::string& selector = rule.Selector;
    if (SameTextIgnoreCase(selector, "body") || SameTextIgnoreCase(selector, "html")) {
      // The body's font is the document's default font.
      if (r.LoadingForInsert()) continue;
      CharAttrRecord record;
      ApplyCharCSS(rule, props, record, ppi);
      if (record.Has(WPAT_CharFont)) doc.DefaultFont().SetName(props.FontName(record.Value(WPAT_CharFont)));
      if (record.Has(WPAT_CharFontSize)) doc.DefaultFont().SetSize(record.Value(WPAT_CharFontSize));
      continue;
    }
    // Only plain selectors name styles: "tag", ".class", "tag.class", "#id".
    if (!rule.Simple || !rule.Prefix.empty() || selector.find_first_of(" >+~[*:") != std::string::npos) continue;
    std::string name = selector[0] == '.' ? selector.substr(1) : selector;
    // A "--zant-name" declaration supplies the style's name in the document. The lookup key is
    // still built from the selector, so tags find the style by class or tag name whatever it is
    // called.
    for (const TWPCSSParserStyleElement& d : rule.Declarations) {
      if (d.Name == "--zant-name" && !d.Atoms.empty()) name = d.Atoms[0].Text;
    }
    if (name.empty() || name.size() > 255) continue;
    // An existing style of that name is reused, so the rule is applied on top of what that style
    // already holds.
    TWPRTFStyleElement* element = sheet.FindOrAddStyle(name, doc.DocumentBit());
    if (element == nullptr) continue;
    ApplyParagraphCSS(rule, props, element->TextStyle(), 0, nullptr, ppi);
    // A class loses its dot, so ".note" is stored as "note", while "p.note" stays whole.
    const std::string key = selector[0] == '.' ? selector.substr(1) : selector;
    classStyles[key] = element->ID();
  }
}

// Changes just the page values that are declared. A property that is absent or whose first value
// is not a length leaves the header's setting alone, and lengths are held between 0 and 1000000
// twips.
void TWPHTMLReader::TImpl::PageSetup(std::string_view declarations) {
  if (r.LoadingForInsert()) return;
  TWPCSSParserStyle list;
  list.ParseDeclarations(declarations);
  TTextHeader& page = doc.Header();
  if (const TWPCSSParserStyleElement* rotate = list.Find(wpcssPageRotate)) {
    if (rotate->FirstWordIs("yes") || rotate->FirstWordIs("true")) page.SetLandscape(true);
    if (rotate->FirstWordIs("no") || rotate->FirstWordIs("false")) page.SetLandscape(false);
  }
  struct TLength {
    int Code;
    void (TTextHeader::*Set)(int);
  };
  // Pairs each property with the header setter that receives it; a further page length needs one
  // more entry here.
  static constexpr TLength kLengths[] = {
      {wpcssWidth, &TTextHeader::SetPageWidth},        {wpcssHeight, &TTextHeader::SetPageHeight},
      {wpcssMarginLeft, &TTextHeader::SetLeftMargin},  {wpcssMarginRight, &TTextHeader::SetRightMargin},
      {wpcssMarginTop, &TTextHeader::SetTopMargin},    {wpcssMarginBottom, &TTextHeader::SetBottomMargin}};
  for (const TLength& length : kLengths) {
    const TWPCSSParserStyleElement* d = list.Find(length.Code);
    if (d == nullptr || d->AtomCount() == 0 || !d->AtomAt(0).IsLength()) continue;
    (page.*length.Set)(std::clamp(d->LengthAt(0, 0, ppi), 0, 1000000));
  }
}

// A sheet that is remote, outside the folder, unreadable or larger than the 4 MiB cap is passed
// over silently, and reading goes on without its styles.
void TWPHTMLReader::TImpl::LinkedStyleSheet(TWPCustomHTMLTag& tag) {
  std::string path;
  std::vector<uint8_t> data;
  if (!LocalFile(tag.GetAttributeText("href"), path) || !ReadFileBytes(path, kMaxLinkedSheet, data)) return;
  StyleSheet(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool TWPHTMLReader::TranslateBBCode(std::string_view code, std::unique_ptr<TWPCustomHTMLTag>& tag) {
  tag.reset();
  const size_t equals = code.find('=');
  // The name is lowercased but the value keeps its case, which matters for addresses and for list
  // types such as "A". For "url=x" the name is "url" and the value "x".
  std::string name(code.substr(0, equals));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string value = equals == std::string_view::npos ? std::string() : std::string(code.substr(equals + 1));
  const bool closing = !name.empty() && name[0] == '/';
  const std::string base = closing ? name.substr(1) : name;
  auto make = [&tag, closing](std::string_view tagName) {
    tag = std::make_unique<TWPCustomHTMLTag>();
    tag->SetName(tagName);
    tag->SetKind(closing ? wptagEnd : wptagStart);
  };
  static constexpr std::pair<const char*, const char*> kStyles[] = {{"b", "b"}, {"k", "b"}, {"i", "i"}, {"u", "u"}, {"s", "s"}};
  for (const auto& [bb, html] : kStyles) {
    // Style codes take no value, so "b=1" is not recognised as one.
    if (base == bb && value.empty()) {
      make(html);
      return true;
    }
  }
  if (base == "color" || base == "size") {
    make("font");
    // Attributes are added to start tags alone; the end tag needs just its name. "size=12" yields
    // a quoted "12pt".
    if (!closing) tag->AddAttribute(base, "\"" + value + (base == "size" ? "pt" : "") + "\"");
    return true;
  }
  if (base == "align" || base == "center" || base == "left" || base == "right" || base == "justify") {
    make("div");
    // "align=right" takes the direction from the value, while "center" and its like are the
    // direction themselves.
    if (!closing) tag->AddAttribute("align", base == "align" ? value : base);
    if (m_impl) m_impl->bbBlock = !closing;
    return true;
  }
  if (base == "list") {
    make("ol");
    // The value becomes the list type, so "list=a" later makes StartList choose lower-case
    // letters.
    if (!closing && !value.empty()) tag->AddAttribute("type", value);
    if (m_impl) m_impl->bbBlock = !closing;
    return true;
  }
  if (name == "*") {
    make("li");
    return true;
  }
  if (base == "url" || base == "email") {
    make("a");
    if (!closing) {
      tag->AddAttribute("href", base == "email" ? "mailto:" + value : value);
      if (base == "email") tag->AddAttribute("class", "maillink");
    }
    return true;
  }
  // The tag was reset at the start, so an unknown code leaves it null.
  return false;
}

TWPRTFDataBlock* TWPHTMLReader::SelectBlockFromTag(const TWPCustomHTMLTag& tag) {
  const std::string name = tag.GetAttributeText("name");
  // A block chosen again is cleared: the objects made in it go from the list first.
  TWPRTFDataCollection& document = Document();
  for (int i = 0; i < document.BlockCount(); ++i) {
    TWPRTFDataBlock* existing = document.BlockAt(i);
    if (existing->Kind() != wpIsOwnerSelected || existing->Range() != wpraNamed || existing->Name() != name) continue;
    // This has to come before SelectBlock: the test follows each object to its paragraph and
    // block, which is possible only while they still exist.
    std::erase_if(m_createdObjects, [existing](TWPTextObj* object) {
      return object->Paragraph() != nullptr && object->Paragraph()->Block() == existing;
    });
  }
  return SelectBlock(wpIsOwnerSelected, wpraNamed, name);
}

}  // namespace zant
