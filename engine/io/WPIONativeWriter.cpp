// Writing the native WPT format.
#include <algorithm>

#include "WPIONative.h"
#include "WPAttrInterfaces.h"
#include "WPIONativeShared.h"
#include "WPNumberStyles.h"
#include "WPObjectRecord.h"
#include "WPStyleSheet.h"

namespace zant {

TWPTWriter::TWPTWriter(TWPRTFDataCollection* document) : TWPCustomTextWriter(document) {}

bool TWPTWriter::UseForFormat(std::string_view name) { return IsWPTFormatName(name); }

void TWPTWriter::SetOptions(std::string_view formatString) {
  TWPCustomTextWriter::SetOptions(formatString);
  const std::string options = FormatOptionPart(formatString);
  // The search text includes the trailing comma, so an option counts only when a comma follows it.
  // Both flags are only switched on here; a later call without the option does not reset them.
  if (options.find("-abbreviated,") != std::string::npos) m_abbreviated = true;
  if (options.find("-nosectiondata,") != std::string::npos) m_noSectionData = true;
}

// ---------------------------------------------------------------- primitives

void TWPTWriter::WriteNumber(std::string_view name, int64_t value) {
  WriteByte(' ');
  WriteString(name);
  WriteByte('=');
  WriteInteger(value);
}

// Takes raw text and escapes it itself, so callers must not pass text that is already escaped.
void TWPTWriter::WriteQuoted(std::string_view name, std::string_view text) {
  WriteByte(' ');
  WriteString(name);
  WriteString("=\"");
  WriteString(EscapeWPTAttribute(text));
  WriteByte('"');
}

// An attribute text in double brackets, or quoted when brackets could not hold it unchanged.
void TWPTWriter::WriteAttrText(std::string_view name, std::string_view text) {
  // The bracket form is written without any escaping, so it may be used only when BracketsHold
  // agrees. Text such as "x]" goes out as a quoted, escaped value under the same attribute name.
  if (!BracketsHold(text)) {
    WriteQuoted(name, text);
    return;
  }
  WriteByte(' ');
  WriteString(name);
  WriteString("=[[");
  WriteString(text);
  WriteString("]]");
}

// ---------------------------------------------------------------- document parts

bool TWPTWriter::WriteDocumentHeader() {
  TWPRTFDataCollection& document = Document();
  const TWPOptionFlags& options = Options();
  WriteString(kWPTMagicLine);
  WriteString("\r\n");
  // Controls the global page format and the section formats alike; m_noSectionData drops the
  // sections alone.
  const bool pageInfo = !options.NoPageInfo && (SaveOptions() & kSaveNoPageData) == 0;
  if (pageInfo) {
    WriteString("<GlobalPageFormat");
    WriteQuoted("wpcss", document.Header().ToText());
    WriteString("/>");
  }
  if (!options.NoDefaultFont) {
    WriteString("<StandardFont");
    // If the default attributes are entry 0 the text is empty, and the element is still written
    // with an empty value.
    WriteQuoted("wpcss", CharAttrText(Props(), document.DefaultAttributes().GetIndex()));
    WriteString("/>");
  }
  if (pageInfo && !m_noSectionData) {
    for (int i = 0; i < document.SectionCount(); ++i) {
      TWPRTFSectionProps* section = document.GetSectionProperty(i);
      if (section == nullptr) continue;
      WriteString("\r\n<SectionPageFormat");
      WriteNumber("id", section->SectionID());
      WriteNumber("select", section->Select());
      WriteQuoted("wpcss", section->ToText());
      WriteString("/>");
    }
  }
  if (!options.NoVariables && (SaveOptions() & kSaveNoVariables) == 0) WriteVariables();
  // With BaseText neither style list is written; WriteParagraph then refers to paragraph styles by
  // name instead of by number.
  if (!options.NoNumStyles && !options.BaseText) WriteNumberStyles();
  if (!options.NoStyles && !options.BaseText) WriteStyleSheet();
  WriteString("\r\n");
  return true;
}

void TWPTWriter::WriteVariables() {
  const TWPRTFExtraDataCollection& variables = Document().RTFVariables();
  if (variables.Count() == 0) return;
  WriteString("\r\n<variables>");
  for (int i = 0; i < variables.Count(); ++i) {
    const TWPRTFExtraDataItem* item = variables.Items(i);
    if (item == nullptr) continue;
    WriteString("\r\n<variable");
    WriteQuoted("name", item->Name());
    // Subtype and options are written only when they differ from the defaults, so a changed
    // default would alter the meaning of files already written.
    if (item->SubType() != wpxDefault) WriteNumber("subtype", item->SubType());
    if (item->Options() != kDefaultExtraDataOptions) WriteNumber("options", item->Options());
    if (item->Mode() == wpxBinaryVariable) {
      WriteQuoted("data", "binary");
      if (!item->Text().empty()) WriteQuoted("text", item->Text());
      // The bytes sit as Base64 inside a markup comment. The standard Base64 alphabet has no
      // hyphen, so the data cannot form the closing mark.
      WriteString(">\r\n<!--");
      const std::vector<uint8_t>& bytes = item->Data().Data();
      WriteBase64(bytes);
      WriteString("--></variable>");
    } else {
      WriteQuoted("data", "ansi");
      WriteQuoted("text", item->Text());
      WriteString("/>");
    }
  }
  WriteString("</variables>");
}

void TWPTWriter::WriteNumberStyles() {
  TWPRTFNumberStyleCollection& styles = Props().NumberStyles();
  WriteString("\r\n<numberstyles>\r\n");
  for (int i = 0; i < styles.Count(); ++i) {
    TWPRTFStyleElement* style = styles.Items(i);
    if (style == nullptr) continue;
    WriteString("<nstyle");
    WriteNumber("id", style->ID());
    if (style->Group() != 0) WriteNumber("group", style->Group());
    if (style->Level() != 0) WriteNumber("level", style->Level());
    if (!style->Name().empty()) WriteQuoted("name", style->Name());
    // The attribute name and the flag given to AttrsToText must change together: "wsty" marks the
    // abbreviated form, "wpsty" the full one.
    WriteAttrText(m_abbreviated ? "wsty" : "wpsty",
                  style->TextStyle().AttrsToText(false, true, m_abbreviated, true));
    WriteString("/>\r\n");
  }
  WriteString("</numberstyles>");
}

// Declares a paragraph style (its base first); its number, 0 for none.
int TWPTWriter::DeclareStyle(int styleId) {
  if (styleId == 0) return 0;
  // A style is written once per output; later calls just return its number. This lets both
  // WriteStyleSheet and WriteParagraph call here without checking first.
  auto found = m_styleNumbers.find(styleId);
  if (found != m_styleNumbers.end()) return found->second;
  TWPRTFStyleCollection& sheet = Props().ParStyles();
  TWPRTFStyleElement* style = sheet.StyleElementById(styleId);
  if (style == nullptr) return 0;
  // If A is based on B and B on A, declaring A stores 0 for A and goes on to B, which finds that 0
  // as its base. B is then written as 1 without a base, and A as 2 with base 1.
  m_styleNumbers[styleId] = 0;  // a cycle of bases ends here
  const int base = style->BasedOn() != styleId ? DeclareStyle(style->BasedOn()) : 0;
  // The number is taken after the base has been declared, so the base's element is already
  // complete in the stream and has the lower number. Taking it earlier would also break the order
  // in which the numbers appear.
  const int number = ++m_styleCount;
  m_styleNumbers[styleId] = number;
  WriteString("<pstyle");
  if (!style->Name().empty()) WriteQuoted("name", style->Name());
  WriteNumber("nr", number);
  if (base != 0) WriteNumber("base", base);
  if (style->IsDefault()) WriteString(" default=1");
  const std::string next = style->NextStyleName();
  if (!next.empty()) WriteQuoted("next", next);
  if (style->Locked() != 0) WriteNumber("locked", style->Locked());
  if (style->Kind() != 0) WriteNumber("kind", style->Kind());
  if (style->Group() != 0) WriteNumber("group", style->Group());
  if (style->Level() != 0) WriteNumber("level", style->Level());
  WriteAttrText(m_abbreviated ? "wsty" : "wpsty", style->TextStyle().AttrsToText(false, true, m_abbreviated, true));
  WriteString("/>\r\n");
  return number;
}

void TWPTWriter::WriteStyleSheet() {
  TWPRTFStyleCollection& sheet = Props().ParStyles();
  WriteString("\r\n<stylesheet>\r\n");
  for (int i = 0; i < sheet.Count(); ++i) {
    // Styles already written as the base of an earlier one are found in m_styleNumbers and not
    // repeated.
    if (TWPRTFStyleElement* style = sheet.Items(i)) DeclareStyle(style->ID());
  }
  WriteString("</stylesheet>");
}

// ---------------------------------------------------------------- text

int TWPTWriter::DeclareCharStyle(uint32_t index) {
  // Numbers run from 1 in order of first use and are independent of the cache index: if entries 40
  // and 7 are used in that order, they become 1 and 2. The element is written on the spot, ahead
  // of the first reference to it.
  auto found = m_charStyles.find(index);
  if (found != m_charStyles.end()) return found->second;
  const int number = static_cast<int>(m_charStyles.size()) + 1;
  m_charStyles.emplace(index, number);
  WriteString("<cs");
  WriteNumber("nr", number);
  std::string text = CharAttrText(Props(), index);
  // The number stays tied to the original index, so two entries that differ only in the protected
  // bit are declared separately with the same text.
  if (Options().NoAfsProtected) text = WithoutProtectedBit(Props(), index);
  // Entry 0 has no text and is declared with its number alone.
  if (!text.empty()) WriteAttrText(m_abbreviated ? "wsty" : "wpsty", text);
  WriteString("/>");
  return number;
}

void TWPTWriter::WriteText(TParagraph& par, int from, int to) {
  // Wider than the index and starting at -1, so that the first character always writes its "<c",
  // even for index 0. Every paragraph therefore states its attributes again and does not rely on
  // the one before.
  int64_t current = -1;
  for (int i = from; i < to; ++i) {
    const uint32_t value = par.CharAttr(i);
    // The upper part of the value holds flags such as the hyphenation point; comparing without the
    // mask would start a new run at each flagged character.
    const uint32_t index = value & kCharAttrIndexMask;
    if (static_cast<int64_t>(index) != current) {
      const int number = DeclareCharStyle(index);
      WriteString("<c");
      WriteNumber("nr", number);
      WriteString("/>");
      current = index;
    }
    // Goes before the character or object it belongs to.
    if (value & kCharHyphenationPoint) WriteString("<hy/>");
    if (TWPTextObj* object = par.ObjectAt(i)) {
      // The character code at the object's position is passed along and kept as "ch".
      WriteObject(*object, par.CharItem(i));
      continue;
    }
    const char16_t ch = par.CharItem(i);
    // Most characters stand for themselves; only the others are spelled as references.
    const bool plain = (ch >= 32 && ch < 127 && ch != '<' && ch != '>' && ch != '&' && ch != '"' && ch != '\'') ||
                       (ch > 160 && ch <= 255);
    // Shortcut that avoids building a string for each character. Its range has to agree with
    // EscapeWPTChar, which handles the rest, including 160 as a named reference.
    if (plain) {
      WriteByte(static_cast<uint8_t>(ch));
    } else {
      WriteString(EscapeWPTChar(ch));
    }
  }
}

void TWPTWriter::WritePairMember(std::string_view opening, int pairTag, std::string_view text, char16_t code,
                                 int objectTag) {
  // "Tag" links the two members of a pair within the output, while "otag" is the object's own tag,
  // left out when it is -1.
  WriteString(opening);
  WriteNumber("Tag", pairTag);
  WriteAttrText("wpsty", text);
  WriteNumber("ch", code);
  if (objectTag != -1) WriteNumber("otag", objectTag);
  WriteString("/>\r\n");
}

void TWPTWriter::WriteObject(TWPTextObj& object, char16_t code) {
  const std::string text = object.ToText(false);
  if (object.IsPaired() && object.IsOpening()) {
    const int tag = ++m_nextPairTag;
    // Stored under the partner, so that the closing object finds the tag by its own address when
    // the text reaches it.
    if (TWPTextObj* partner = object.Partner()) m_openPairs[partner] = tag;
    WritePairMember("<begin", tag, text, code, object.Tag());
    return;
  }
  if (object.IsPaired() && object.IsClosing()) {
    auto found = m_openPairs.find(&object);
    // Tags start at 1, which leaves 0 to mean that no opening member was written, for instance
    // when a range begins inside the pair.
    const int tag = found != m_openPairs.end() ? found->second : 0;
    if (found != m_openPairs.end()) m_openPairs.erase(found);
    // A closing member keeps its own properties too; one without its opening stands alone.
    WritePairMember("<end", tag, text, code, object.Tag());
    return;
  }
  WriteString("<txtobj");
  WriteAttrText("wpsty", text);
  WriteNumber("ch", code);
  if (object.Tag() != -1) WriteNumber("otag", object.Tag());
  TWPObject* embedded = object.Embedded();
  if (embedded == nullptr) {
    WriteString("/>\r\n");
    return;
  }
  // Only objects that embed another get this far. The element then has content: the saved record
  // as Base64 in a markup comment, with the class name given as its type.
  const std::vector<uint8_t> record = TWPObjectRecord::Save(*embedded, true);
  WriteQuoted("data", "wpvcl-binary");
  WriteQuoted("type", embedded->ClassName());
  WriteString(">\r\n<!--");
  WriteBase64(record);
  WriteString("-->\r\n</txtobj>");
}

// ---------------------------------------------------------------- paragraphs

void TWPTWriter::WriteParagraph(TParagraph& par, int fromPos, int toPos) {
  const uint64_t states = par.ParStates();
  std::string tag(ParagraphTypeName(par.ParagraphType()));
  // A cell that is itself a table or row keeps its own type name. Other cells become "div" if the
  // save options ask for it, otherwise "th" inside a header row and "td" elsewhere, also when
  // there is no parent.
  if (par.IsCell() && !par.IsTable() && !par.IsRow()) {
    const TParagraph* row = par.ParentPar();
    tag = (SaveOptions() & kSaveCellsAsDiv) ? "div" : (row != nullptr && row->Has(psHeaderRow) ? "th" : "td");
  }
  // Both declarations may write elements of their own to the stream, so they have to be finished
  // before the paragraph's opening bracket; afterwards they would land in the middle of its tag.
  const int csNumber = par.DefaultCharAttr() != 0 ? DeclareCharStyle(par.DefaultCharAttr()) : 0;
  const int styleNumber = Options().BaseText ? 0 : DeclareStyle(par.StyleID());
  WriteByte('<');
  WriteString(tag);
  if (csNumber != 0) WriteNumber("cs", csNumber);
  if (const int mode = ModeFromStates(states); mode != 0) WriteNumber("mode", mode);
  // "section" marks a paragraph that starts a section and is written even for id 0; "secid" only
  // records membership, and 0 is left out.
  if (par.Has(psNewSection)) WriteNumber("section", par.SectionID());
  else if (par.SectionID() != 0) WriteNumber("secid", par.SectionID());
  // States that "mode" cannot express, so that they are not lost.
  if (const uint64_t extra = ExtraStates(states); extra != 0) WriteNumber("states", static_cast<int64_t>(extra));
  if (par.SplitTag() != 0) WriteNumber("splittag", par.SplitTag());
  if (par.DisplayAttrSlots() != 0) WriteNumber("dspl", par.DisplayAttrSlots());
  if (!par.StyleText().empty()) WriteQuoted("name", par.StyleText());
  if (Options().BaseText && par.StyleID() != 0) {
    // No style elements exist in this mode, so the style is referred to by name.
    WriteQuoted("class", Props().ParStyles().StyleName(par.StyleID()));
  } else if (styleNumber != 0) {
    WriteNumber("base", styleNumber);
  }
  const std::string attrs = par.AttrsToText(false, true, m_abbreviated, true);
  if (!attrs.empty()) WriteAttrText(m_abbreviated ? "wsty" : "wpsty", attrs);
  WriteByte('>');
  // The start is limited first, which keeps the bounds of the second clamp in order. With 10
  // characters, 4 to 99 becomes 4 to 10, 4 to 2 becomes the empty range 4 to 4, and a negative end
  // means up to the last character.
  const int from = std::clamp(fromPos, 0, par.CharCount());
  const int to = toPos < 0 ? par.CharCount() : std::clamp(toPos, from, par.CharCount());
  WriteText(par, from, to);
  // Children are nested in their parent's element, so the tree reads back one to one.
  for (TParagraph* child = par.ChildPar(); child != nullptr; child = child->NextPar()) WriteParagraph(*child, 0, -1);
  // The children above are written in full, whatever range was given for this paragraph's own
  // text.
  WriteString("</");
  WriteString(tag);
  WriteString(">\r\n");
}

void TWPTWriter::WriteBlock(TWPRTFDataBlock& block, TParagraph* first, TParagraph* last, int fromPos, int toPos) {
  m_openPairs.clear();
  // Without a first paragraph, writing starts at the beginning of the block.
  TParagraph* p = first != nullptr ? first : block.FirstPar();
  // A range is written from the top-level paragraph holding its start to the one holding its end.
  while (p != nullptr && p->ParentPar() != nullptr) p = p->ParentPar();
  TParagraph* end = last;
  while (end != nullptr && end->ParentPar() != nullptr) end = end->ParentPar();
  for (; p != nullptr; p = p->NextPar()) {
    const bool single = first != nullptr && p == first && p == last;
    // Offsets apply only if the given paragraph is itself top-level. For a nested one, p has moved
    // up to its ancestor and no longer equals first, so the ancestor is written from its start;
    // the end works the same way with last.
    const int from = first != nullptr && p == first ? fromPos : 0;
    const int to = single || (last != nullptr && p == last) ? toPos : -1;
    WriteParagraph(*p, from, to);
    // When no last paragraph was given, end is null and the loop runs to the end of the block.
    if (p == end) break;
  }
  // Pairs whose closing member was not reached are closed.
  std::vector<int> open;
  // The map is keyed by object address, so its order says nothing about the text. Sorting the tags
  // makes the output follow the order in which the pairs were opened.
  for (const auto& [object, tag] : m_openPairs) open.push_back(tag);
  std::sort(open.begin(), open.end());
  for (int tag : open) {
    WriteString("<END");
    WriteNumber("Tag", tag);
    WriteString("/>");
  }
  m_openPairs.clear();
}

bool TWPTWriter::WriteToStream(TWPStream& stream, TWPRTFDataBlock* block, int fromPos, int toPos, TParagraph* firstPar,
                               TParagraph* lastPar) {
  AttachStream(stream);
  // The numbering starts afresh for each output. This must come before WriteDocumentHeader, whose
  // style sheet fills m_styleNumbers for the paragraphs that follow.
  m_charStyles.clear();
  m_styleNumbers.clear();
  m_styleCount = 0;
  m_nextPairTag = 0;
  TWPRTFDataCollection& document = Document();
  if (block == nullptr) block = document.Body();
  if (block == nullptr) return false;
  WriteDocumentHeader();
  const bool range = firstPar != nullptr || lastPar != nullptr;
  WriteBlock(*block, firstPar, lastPar, fromPos, toPos);
  // Other blocks accompany only a complete body; writing a range, or a block of another kind,
  // yields just that text.
  const bool others = !Options().OnlyBody && !range && block->Kind() == wpIsBody;
  for (int i = 0; others && i < document.BlockCount(); ++i) {
    TWPRTFDataBlock* other = document.BlockAt(i);
    // Already written above.
    if (other == block) continue;
    const TWPPagePropertyKind kind = other->Kind();
    // Footnote blocks are written too: the format keeps every bit of a document.
    const bool written = kind == wpIsHeader || kind == wpIsFooter || kind == wpIsFootnote ||
                         (kind == wpIsOwnerSelected && other->Range() != wpraNamed);
    if (!written) continue;
    WriteString("<element");
    if (other->UsedForSectionID() != 0) WriteNumber("section", other->UsedForSectionID());
    if (!other->Name().empty()) WriteQuoted("name", other->Name());
    if (other->Readonly()) WriteString(" readonly=1");
    WriteQuoted("kind", PagePropertyKindName(kind));
    WriteQuoted("Range", PagePropertyRangeName(other->Range()));
    WriteString(">\r\n");
    // Character style, paragraph style and pair tag numbers carry on from the body, so this text
    // can refer to styles declared there and its pair tags do not repeat earlier ones.
    WriteBlock(*other, nullptr, nullptr, 0, -1);
    WriteString("</element>\r\n");
  }
  return Flush();
}

}  // namespace zant
