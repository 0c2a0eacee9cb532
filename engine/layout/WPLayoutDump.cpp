// Text dumps of layout results.
#include "WPLayoutDump.h"

#include "WPLayoutTypes.h"

namespace zant {

namespace {

std::string FlagText(uint16_t flags) {
  static const char* const kNames[] = {"first", "last", "soft", "hyph", "just", "empty", "obj"};
  std::string out;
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
    out += "\n";
    if (p->IsTable() || p->IsRow()) continue;
    for (const TWPLine& line : layout->Lines) {
      out += "  line first=" + std::to_string(line.First) + " count=" + std::to_string(line.Count) +
             " x=" + std::to_string(line.X) + " width=" + std::to_string(line.Width) +
             " text=" + std::to_string(line.TextWidth) + " height=" + std::to_string(line.Height) +
             " base=" + std::to_string(line.Base) + " top=" + std::to_string(line.Top) + " " + FlagText(line.Flags);
      std::string leads;
      for (int k = line.First; k < line.First + line.Count; ++k) {
        const int lead = layout->Chars[static_cast<size_t>(k)].Lead;
        if (lead != 0) leads += " " + std::to_string(k) + ":" + std::to_string(lead);
      }
      if (!leads.empty()) out += " leads" + leads;
      out += "\n";
    }
  }
  return out;
}

}  // namespace zant
