// Positioned paragraphs (frames): where a paragraph with box position attributes stands on its page.
#pragma once

#include "WPFrameAttrs.h"
#include "WPParagraph.h"

namespace zant {

class TWPRTFEngineBasis;

// A paragraph's frame values in twips, as the reader kept them.
struct TWPFrame {
  int HorzMode = 0;  // kFrameHorz*; 0 with VertMode 0: not positioned
  int VertMode = 0;  // kFrameVert*
  int X = 0;
  int Y = 0;
  int Width = 0;  // 0: the column's width
  int Align = 0;  // kFrameAlign*; 0: by X
  bool NoTextBeside = false;
  int Height = 0;  // twips the frame is at least high; 0: as high as its text
  bool TextThrough = false;  // the text of the page runs on under or over the frame
  bool Positioned() const { return HorzMode != 0 || VertMode != 0; }
  bool operator==(const TWPFrame&) const = default;
};

// The frame of a top-level paragraph outside tables; not positioned for any other.
TWPFrame FrameOf(const TWPRTFEngineBasis& engine, const TParagraph& paragraph);

}  // namespace zant
