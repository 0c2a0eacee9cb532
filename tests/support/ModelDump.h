// A text dump of a document model for round-trip tests: blocks, paragraph tree, attributes, runs and objects,
// with fonts and colours given by name and value so that two documents with different tables compare equal.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "WPAttrCodes.h"
#include "WPDocument.h"
#include "WPOBJ_Image.h"
#include "WPStyleSheet.h"

namespace zant::testing_dump {

// Turns a document model into lines of text that a test can compare as strings. DumpDocument walks
// the blocks, and DumpParagraph prints a paragraph with its style and attributes, its runs and
// objects, then calls itself for the child paragraphs with two more spaces of indent. Table
// indexes for fonts, colours and styles are looked up in the document's own TWPRTFProps and
// printed as names or values. Editing states such as selected or modified are masked out.
inline std::string Hex(uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%06X", v);
  return buffer;
}

inline std::string ColorText(const TWPRTFProps& props, int index) {
  if (index == 0) return "default";
  return "#" + Hex(props.ColorAt(index));
}

// The output is plain ASCII: a printable character stands for itself and another UTF-16 unit
// becomes its hex code, so é gives <E9>. A character outside the basic plane gives two codes.
inline std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buffer[12];
      std::snprintf(buffer, sizeof buffer, "<%X>", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

inline std::string CharAttrText(const TWPRTFProps& props, uint32_t index) {
  if (index == 0) return "-";
  const CharAttrRecord& r = props.AttrCache().GetCharAttr(index);
  std::string out;
  for (int k = 1; k <= kCharAttrValueCount; ++k) {
    if (!r.Has(k)) continue;
    const int v = r.Value(k);
    out += std::to_string(k) + "=";
    // An underline colour of 0 means the text colour; 1 becomes index 0 and prints "default", 3
    // becomes index 2.
    if (k == WPAT_CharFont) out += props.FontName(v);
    else if (k == WPAT_CharColor || k == WPAT_CharBGColor) out += ColorText(props, v);
    else if (k == WPAT_UnderlineColor) out += v == 0 ? std::string("text") : ColorText(props, v - 1);  // index + 1
    else out += std::to_string(v);
    out += ";";
  }
  // A record with no values reads the same as no record, index 0.
  return out.empty() ? "-" : out;
}

inline std::string SlotsText(const TWPRTFProps& props, const TWPTextStyle& style) {
  std::string out;
  // Slot order carries no meaning: they are listed by code.
  std::vector<uint32_t> slots = style.AttrSlots();
  // A stable sort keeps slots that share a code in their stored order, so a difference there still
  // shows.
  std::stable_sort(slots.begin(), slots.end(), [](uint32_t a, uint32_t b) { return AttrSlotCode(a) < AttrSlotCode(b); });
  for (uint32_t slot : slots) {
    const int code = AttrSlotCode(slot);
    const int value = AttrSlotValue(slot);
    const TWPAttrCodeInfo* info = AttrCodeInfo(code);
    out += info != nullptr ? std::string(info->LongName) : std::to_string(code);
    out += "=";
    if (AttrCodeKind(code) == wpakColor) out += ColorText(props, value);
    else out += std::to_string(value);
    out += " ";
  }
  for (int t = 0; t < style.TabCount(); ++t) {
    const TWPTabStop tab = style.TabAt(t);
    out += "tab(" + std::to_string(tab.Position) + "," + std::to_string(tab.Kind) + "," + std::to_string(tab.Fill) +
           "," + ColorText(props, tab.Color) + ") ";
  }
  return out;
}

// The shown size of an object, and for pictures the crop (with its base size) and scale they keep.
inline std::string ObjectSizeText(const TWPTextObj& object) {
  std::string out = " size=" + std::to_string(object.Width()) + "x" + std::to_string(object.Height());
  // The cast gives null for an object that is not a picture, which then shows only its size.
  if (const auto* image = dynamic_cast<const TWPOImage*>(object.Embedded())) {
    const TWPImageCrop& c = image->Crop();
    if (!c.IsNone()) {
      out += " crop=" + std::to_string(c.Left) + "," + std::to_string(c.Top) + "," + std::to_string(c.Right) + "," +
             std::to_string(c.Bottom) + "/" + std::to_string(c.BaseWidth) + "x" + std::to_string(c.BaseHeight);
    }
    // A scale of 100 by 100 is left out, so only a changed one adds text.
    if (image->ScaleX() != 100 || image->ScaleY() != 100) {
      out += " scale=" + std::to_string(image->ScaleX()) + "," + std::to_string(image->ScaleY());
    }
  }
  return out;
}

// Styles by name: their ids depend on the order the style sheet was filled in.
inline std::string StyleText(const TWPRTFProps& props, int id) {
  if (id == 0) return "0";
  // The const is cast away for the lookup only; the name is all that is read. An id without an
  // element prints as #7, while a style that is found prints in quotes.
  const TWPRTFStyleElement* element = const_cast<TWPRTFProps&>(props).ParStyles().StyleElementById(id);
  return element != nullptr ? "'" + element->Name() + "'" : "#" + std::to_string(id);
}

inline void DumpParagraph(std::string& out, const TWPRTFProps& props, const TParagraph& par, int depth) {
  out += std::string(static_cast<size_t>(depth) * 2, ' ');
  out += "P type=" + std::to_string(par.ParagraphType()) + " states=" +
         Hex(static_cast<uint32_t>(par.ParStates() & ~(ParStateBit(psMustReformat) | ParStateBit(psModified) |
                                                          ParStateBit(psSelected) | ParStateBit(psFullySelected)))) +
         " style=" + StyleText(props, par.StyleID()) + " [" + SlotsText(props, par) + "]\n";
  const int count = par.CharCount();
  int i = 0;
  while (i < count) {
    const uint32_t attr = par.CharAttr(i);
    // A run goes on while the attribute stays the same and no object is met. With one attribute
    // throughout and an object at the third of five characters, the runs are 0 to 2, 2 to 3 and 3
    // to 5.
    int end = i + 1;
    while (end < count && par.CharAttr(end) == attr && !par.HasObjectAt(end)) ++end;
    if (par.HasObjectAt(i)) end = i + 1;
    out += std::string(static_cast<size_t>(depth) * 2 + 2, ' ');
    // Runs split on the whole attribute value but only its index is printed, so neighbours that
    // differ in the other bits give two lines with the same attributes.
    out += "run {" + CharAttrText(props, attr & kCharAttrIndexMask) + "} " +
           Utf8(par.Text().substr(static_cast<size_t>(i), static_cast<size_t>(end - i))) + "\n";
    if (const TWPTextObj* object = par.ObjectAt(i)) {
      out += std::string(static_cast<size_t>(depth) * 2 + 2, ' ');
      out += "obj type=" + std::to_string(object->ObjType()) + " name=" + object->Name() +
             " source=" + object->Source() + ObjectSizeText(*object) + "\n";
    }
    i = end;
  }
  for (const TParagraph* child = par.ChildPar(); child != nullptr; child = child->NextPar()) {
    DumpParagraph(out, props, *child, depth + 1);
  }
}

// Every block that is not deleted, in block order, with its paragraph tree.
inline std::string DumpDocument(const TWPRTFDataCollection& document) {
  std::string out;
  const TWPRTFProps& props = *document.Props();
  for (int b = 0; b < document.BlockCount(); ++b) {
    const TWPRTFDataBlock* block = document.BlockAt(b);
    if (block->Kind() == wpIsDeleted) continue;
    // The body's range has no meaning.
    out += "BLOCK kind=" + std::to_string(block->Kind()) +
           " range=" + (block->Kind() == wpIsBody ? std::string("-") : std::to_string(block->Range())) +
           " name=" + block->Name() + "\n";
    for (const TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextPar()) DumpParagraph(out, props, *p, 1);
  }
  return out;
}

}  // namespace zant::testing_dump
