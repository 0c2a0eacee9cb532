// Text dumps of layout results.
#include "WPLayoutDump.h"

#include "WPLayoutTypes.h"

namespace zant {

namespace {

// Writes the layout of a block as plain text by walking its paragraphs in document order: one line
// for the paragraph, then its laid-out lines, then its tabs. Optional parts such as indents,
// insets and leads appear just when they are not 0, which keeps the text short and comparable.
// FlagText supplies the last fixed part of a laid-out line.
std::string FlagText(uint16_t flags) {
  static const char* const kNames[] = {"first", "last", "soft", "hyph", "just", "empty", "obj"};
  std::string out;
  // The names stand in the bit order of TWPLineFlag, so a new flag needs a name here and a higher
  // bound. Flags 5, bits 0 and 2, give "first,soft".
  for (int bit = 0; bit < 7; ++bit) {
    if ((flags & (1u << bit)) == 0) continue;
    if (!out.empty()) out += ',';
    out += kNames[bit];
  }
  return out.empty() ? "-" : out;
}

}  // namespace

std::string DumpBlockLayout(const TWPRTFDataBlock& block) {
  std::string out;
  int index = 0;
  // The index is advanced in the loop header, so paragraphs left early by continue are counted too
  // and the numbers match document positions.
  for (const TParagraph* p = block.FirstPar(); p != nullptr; p = p->NextInDocument(), ++index) {
    const TWPParLayout* layout = ParLayout(*p);
    out += "par " + std::to_string(index) + " " + std::string(ParagraphTypeName(p->ParagraphType()));
    if (p->IsCell()) out += " cell";
    if (layout == nullptr) {
      out += " (not laid out)\n";
      continue;
    }
    out += " x=" + std::to_string(layout->Frame.Left) + " w=" + std::to_string(layout->Frame.Width) +
           " top=" + std::to_string(layout->Top) + " h=" + std::to_string(layout->Height);
    if (p->IsTable() || p->IsRow() || p->IsCell()) out += " content=" + std::to_string(layout->ContentHeight);
    if (p->IsCell() && layout->VertOffset != 0) out += " valign=" + std::to_string(layout->VertOffset);
    // Tables and rows end here: the indents, insets, lines and tabs below are written for other
    // paragraphs, cells included.
    if (p->IsTable() || p->IsRow()) {
      out += "\n";
      continue;
    }
    const TWPParFrame& frame = layout->Frame;
    if (frame.IndentLeft != 0 || frame.IndentFirst != 0 || frame.IndentRight != 0) {
      out += " indent=" + std::to_string(frame.IndentLeft) + "," + std::to_string(frame.IndentFirst) + "," +
             std::to_string(frame.IndentRight);
    }
    const TWPInsets& insets = frame.Insets;
    if (insets.Left != 0 || insets.Top != 0 || insets.Right != 0 || insets.Bottom != 0) {
      out += " insets=" + std::to_string(insets.Left) + "," + std::to_string(insets.Top) + "," +
             std::to_string(insets.Right) + "," + std::to_string(insets.Bottom);
    }
    out += "\n";
    for (const TWPLine& line : layout->Lines) {
      out += "  line first=" + std::to_string(line.First) + " count=" + std::to_string(line.Count) +
             " x=" + std::to_string(line.X) + " width=" + std::to_string(line.Width) +
             " text=" + std::to_string(line.TextWidth) + " height=" + std::to_string(line.Height) +
             " base=" + std::to_string(line.Base) + " top=" + std::to_string(line.Top) + " " + FlagText(line.Flags);
      std::string leads;
      // Keys are character indexes in the paragraph, not in the line, because First is an offset
      // into Chars.
      for (int k = line.First; k < line.First + line.Count; ++k) {
        const int lead = layout->Chars[static_cast<size_t>(k)].Lead;
        if (lead != 0) leads += " " + std::to_string(k) + ":" + std::to_string(lead);
      }
      if (!leads.empty()) out += " leads" + leads;
      out += "\n";
    }
    for (const TWPTabPlacement& tab : layout->Tabs) {
      out += "  tab char=" + std::to_string(tab.CharIndex) + " stop=" + std::to_string(tab.StopX) +
             " kind=" + (tab.Kind == 255 ? std::string("none") : std::to_string(tab.Kind)) +
             " fill=" + std::to_string(tab.Fill) + "\n";
    }
  }
  return out;
}

}  // namespace zant
