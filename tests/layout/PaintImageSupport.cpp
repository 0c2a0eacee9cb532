// Test helper: image objects with a solid bitmap.
#include "PaintImageSupport.h"

#include "WPOBJ_Image.h"
#include "WPParagraph.h"
#include "WPTextObj.h"

namespace zant::testing_support {

// Fills the bitmap with one colour throughout, so scaling it cannot change how it looks.
void AppendTestImage(TParagraph& paragraph, int pixelWidth, int pixelHeight, int widthTwips, int heightTwips) {
  TWPBitmap bitmap;
  bitmap.Allocate(pixelWidth, pixelHeight, 24);
  for (int y = 0; y < pixelHeight; ++y) {
    for (int x = 0; x < pixelWidth; ++x) bitmap.SetPixelColor(x, y, MakeColor(0, 0, 255));
  }
  TWPTextObj* object = paragraph.AppendNewObject(wpobjImage, false, false);
  SetGraphic(*object, bitmap);
  // The shown size is set apart from the pixel size, so a caller can have a small bitmap painted
  // large.
  object->SetWidth(widthTwips);
  object->SetHeight(heightTwips);
}

}  // namespace zant::testing_support
