// RTF writer: positioned paragraphs (frames) from the paragraph's box attributes.
#include "WPFrameAttrs.h"
#include "WPIOWriteRTF.h"

namespace zant {

// Writes the RTF keywords that place a paragraph as a positioned frame, and nothing unless a
// horizontal or vertical position mode is set. The reference for each axis goes out first, then
// the horizontal and vertical place, the size and the text distance. A recognised alignment wins
// over an X position, and a negative offset such as -120 is written with posnegx instead of posx.
// Each Keyword call stands left of "&& ok", so later keywords are still tried after a failure.
bool TWPRTFWriter::WriteFrameAttrs(const TWPTextStyle& par) {
  int horz = 0;
  int vert = 0;
  const bool hasHorz = par.HasAttr(WPAT_Box_HPositionMode, horz);
  const bool hasVert = par.HasAttr(WPAT_Box_VPositionMode, vert);
  if (!hasHorz && !hasVert) return true;
  bool ok = true;
  if (horz == kFrameHorzMargin) ok = Keyword("phmrg") && ok;
  else if (horz == kFrameHorzPage) ok = Keyword("phpg") && ok;
  else ok = Keyword("phcol") && ok;
  if (vert == kFrameVertMargin) ok = Keyword("pvmrg") && ok;
  else if (vert == kFrameVertPage) ok = Keyword("pvpg") && ok;
  else ok = Keyword("pvpara") && ok;
  int value = 0;
  if (par.HasAttr(WPAT_Box_Align, value) && value == kFrameAlignLeft) ok = Keyword("posxl") && ok;
  else if (value == kFrameAlignCenter) ok = Keyword("posxc") && ok;
  else if (value == kFrameAlignRight) ok = Keyword("posxr") && ok;
  else if (par.HasAttr(WPAT_Box_XPos, value)) ok = Keyword(value < 0 ? "posnegx" : "posx", value) && ok;
  if (par.HasAttr(WPAT_Box_YPos, value)) ok = Keyword(value < 0 ? "posnegy" : "posy", value) && ok;
  if (par.HasAttr(WPAT_BoxWidth, value)) ok = Keyword("absw", value) && ok;
  if (par.HasAttr(WPAT_BoxHeight, value)) ok = Keyword("absh", value) && ok;
  if (par.HasAttr(WPAT_Box_NoWrapMode, value) && value == kFrameNoTextBeside) ok = Keyword("nowrap") && ok;
  else if (value == kFrameTextThrough) ok = Keyword("wpfrthrough") && ok;
  if (par.HasAttr(WPAT_Box_TextDistanceX, value)) ok = Keyword("dxfrtext", value) && ok;
  return ok;
}

}  // namespace zant
