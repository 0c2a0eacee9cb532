// Positioned objects of headers and footers: placed on every page that shows the block.
#include <algorithm>

#include "WPPagination.h"
#include "WPRTEPaint.h"

namespace zant {

namespace {

// Rebuilds the images a page shows for its header and footer. PlaceBlockObjects first drops the
// page images anchored in header or footer paragraphs, then walks both blocks and adds an image
// for each positioned object. Images anchored elsewhere stay, and a second run does not pile up
// duplicates.
bool InHeaderOrFooter(const TParagraph* paragraph) {
  const TWPRTFDataBlock* block = paragraph != nullptr ? paragraph->Block() : nullptr;
  return block != nullptr && (block->Kind() == wpIsHeader || block->Kind() == wpIsFooter);
}

// Top of the line holding the character, relative to the block; the paragraph's top when none does.
int LineTopOf(const TWPParLayout& layout, int charIndex) {
  for (const TWPLine& line : layout.Lines) {
    // An empty line counts as one character wide, so an object index equal to its First still
    // finds it.
    if (charIndex >= line.First && charIndex < line.First + std::max(line.Count, 1)) return layout.Top + line.Top;
  }
  return layout.Top;
}

}  // namespace

void TWPPaginator::PlaceBlockObjects(TWPVirtPage& page) {
  page.Images.erase(std::remove_if(page.Images.begin(), page.Images.end(),
                                   [](const TWPPageImage& image) { return InHeaderOrFooter(image.Paragraph); }),
                    page.Images.end());
  const std::pair<TWPRTFDataBlock*, int> blocks[] = {{page.HeaderBlock, page.HeaderTop},
                                                     {page.FooterBlock, page.FooterTop}};
  for (const auto& [block, blockTop] : blocks) {
    if (block == nullptr) continue;
    for (TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      const TWPParLayout* layout = ParLayout(*p);
      if (layout == nullptr) continue;
      if (p->ObjectList().empty()) continue;
      for (const auto& [charIndex, pointer] : p->ObjectsInOrder()) {
        TWPTextObj& object = *pointer;
        if ((object.ObjFlags() & wpobjfPositionMask) == 0) continue;
        int widthTwips = 0;
        TWPPageImage image = ObjectImage(*p, object, charIndex, widthTwips);
        const bool pageRelative = (object.ObjFlags() & wpobjfRelativeToPage) != 0;
        image.Y = m_engine.TwipsToY(object.RelY()) + (pageRelative ? 0 : blockTop + LineTopOf(*layout, image.CharIndex));
        image.WrapFlags = ImageWrapFlags(page, object, image);
        page.Images.push_back(image);
      }
    }
  }
}

}  // namespace zant
