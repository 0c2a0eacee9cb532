// Tests of the RTF reader's pictures in shapes, crop and scale, and the engine's own placement words.
#include <gtest/gtest.h>

#include <string>

#include "RtfReaderSupport.h"
#include "WPOBJ_Image.h"

using namespace zant;
using namespace zant::rtftest;

namespace {

std::string Png(const std::string& keywords) { return "{\\pict\\pngblip" + keywords + " " + std::string(kPngHex) + "}"; }

// The one image object of the first paragraph.
TWPTextObj* OnlyImage(const TReadDocument& read) {
  TParagraph* first = read.Body().FirstPar();
  if (first == nullptr) return nullptr;
  for (const auto& [position, object] : first->ObjectsInOrder()) {
    if (object->ObjType() == wpobjImage) return object;
  }
  return nullptr;
}

}  // namespace

TEST(RtfReaderShapes, PictureInShapeFloatsWithItsRectangleAndWrap) {
  struct TCase {
    const char* Name;
    std::string ShapeWords;
    uint32_t Position;  // expected position bits
    int RelX, RelY, Wrap;
    bool Behind;
  };
  // The page's left margin is 1000 and its top margin 500 in every case.
  const TCase cases[] = {
      {"page, square wrap both sides", "\\shpbxpage\\shpbypage\\shpwr2\\shpwrk0", wpobjfRelativeToPage, 2000, 3000, 4, false},
      {"paragraph, left side only", "\\shpbxpage\\shpbypara\\shpwr2\\shpwrk1", wpobjfRelativeToParagraph, 2000, 3000, 1, false},
      {"right side only, tight", "\\shpbxpage\\shpbypara\\shpwr4\\shpwrk2", wpobjfRelativeToParagraph, 2000, 3000, 2, false},
      {"largest side", "\\shpbxpage\\shpbypara\\shpwr5\\shpwrk3", wpobjfRelativeToParagraph, 2000, 3000, 0, false},
      {"top and bottom", "\\shpbxpage\\shpbypara\\shpwr1", wpobjfRelativeToParagraph, 2000, 3000, 6, false},
      {"no wrap, behind text", "\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1", wpobjfRelativeToPage, 2000, 3000, 3, true},
      {"from the margins", "\\shpbxmargin\\shpbymargin\\shpwr3", wpobjfRelativeToPage, 3000, 3500, 3, false},
      {"column and paragraph by default", "", wpobjfRelativeToParagraph, 3000, 3000, 3, false},
      {"shape property behind the text", "\\shpbxpage\\shpbypage{\\sp{\\sn fBehindDocument}{\\sv 1}}",
       wpobjfRelativeToPage, 2000, 3000, 3, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Right and left given the wrong way round: the smaller is the position.
    const TReadDocument read = ReadRtf("{\\rtf1\\margl1000\\margt500 a{\\shp{\\*\\shpinst\\shpleft3440\\shptop3000"
                                       "\\shpright2000\\shpbottom4000" +
                                       c.ShapeWords + "{\\sp{\\sn pib}{\\sv " + Png("\\picwgoal300\\pichgoal450") +
                                       "}}}{\\shprslt " + Png("") + "}}b\\par}");
    EXPECT_EQ(read.Text(), "a<1>b");
    TWPTextObj* object = OnlyImage(read);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ObjFlags() & wpobjfPositionMask, c.Position);
    EXPECT_EQ(object->RelX(), c.RelX);
    EXPECT_EQ(object->RelY(), c.RelY);
    EXPECT_EQ(object->Wrap(), c.Wrap);
    EXPECT_EQ(object->HasFlag(wpobjfBehindText), c.Behind);
    // The picture's own goal size stays; the shape's rectangle is only used when it has none.
    EXPECT_EQ(object->Width(), 300);
    EXPECT_EQ(object->Height(), 450);
    EXPECT_EQ(read.Reader->Pictures().size(), 1u);  // the shape's result picture is not read
  }
}

TEST(RtfReaderShapes, ShapeRectangleGivesTheSizeOfAPictureWithoutOne) {
  // The form the engine writes: wrap and alignment words inside the picture's property value.
  const TReadDocument read = ReadRtf(
      "{\\rtf1{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright1540\\shpbottom920\\shpbypara\\shpbxpage"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv{\\shpwr2\\shpwrk1\\wpshppos2" + Png("") + "}}}}}\\par}");
  TWPTextObj* object = OnlyImage(read);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Width(), 30);  // 2 pixels at 96 dpi
  EXPECT_EQ(object->Wrap(), 1);
  EXPECT_TRUE(object->HasFlag(wpobjfAlignCenter));
  EXPECT_EQ(object->RelX(), 100);
  EXPECT_EQ(object->RelY(), 200);
  // Without a picture the shape leaves nothing, and the alternative picture after it is read.
  const TReadDocument textBox = ReadRtf("{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft0{\\shptxt box}}}b"
                                        "{\\*\\shppict" + Png("") + "}{\\nonshppict" + Png("") + "}\\par}");
  EXPECT_EQ(textBox.Text(), "ab<1>");
  EXPECT_EQ(textBox.Reader->Pictures().size(), 1u);
}

TEST(RtfReaderShapes, CropAndScaleGiveTheShownSize) {
  struct TCase {
    const char* Name;
    std::string Words;
    int Width, Height;
  };
  const TCase cases[] = {
      {"goal size", "\\picwgoal1000\\pichgoal2000", 1000, 2000},
      {"scaled", "\\picwgoal1000\\pichgoal2000\\picscalex50\\picscaley150", 500, 3000},
      {"cropped", "\\picwgoal1000\\pichgoal2000\\piccropl100\\piccropr200\\piccropt300\\piccropb400", 700, 1300},
      {"cropped, then scaled", "\\picwgoal1000\\pichgoal2000\\piccropl100\\piccropr100\\picscalex50", 400, 2000},
      {"negative crop adds room", "\\picwgoal1000\\pichgoal2000\\piccropl-100", 1100, 2000},
      {"natural size without goal", "\\picscalex200", 60, 45},
      {"crop larger than the picture", "\\picwgoal100\\pichgoal100\\piccropl90000", 1, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TReadDocument read = ReadRtf("{\\rtf1 " + Png(c.Words) + "\\par}");
    TWPTextObj* object = OnlyImage(read);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Width(), c.Width);
    EXPECT_EQ(object->Height(), c.Height);
    auto* image = dynamic_cast<TWPOImage*>(object->Embedded());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->WidthTW(), c.Width);
    EXPECT_EQ(image->HeightTW(), c.Height);
  }
  const TReadDocument read = ReadRtf("{\\rtf1 " + Png("\\picwgoal1000\\pichgoal1000\\piccropl1\\piccropt2\\piccropr3"
                                                       "\\piccropb4\\picscalex80\\picscaley90") + "\\par}");
  auto* image = dynamic_cast<TWPOImage*>(OnlyImage(read)->Embedded());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->CropLeft(), 1);
  EXPECT_EQ(image->CropTop(), 2);
  EXPECT_EQ(image->CropRight(), 3);
  EXPECT_EQ(image->CropBottom(), 4);
  EXPECT_EQ(image->ScaleX(), 80);
  EXPECT_EQ(image->ScaleY(), 90);
}

TEST(RtfReaderShapes, EnginePlacementWordsPositionAPicture) {
  const TReadDocument read = ReadRtf("{\\rtf1 " + Png("\\ppag\\relx720\\rely-360\\picwrap4\\picwgoal10\\pichgoal10") +
                                     Png("\\ppar\\relx5\\picwrap5") + "\\par}");
  const auto objects = read.Body().FirstPar()->ObjectsInOrder();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].second->ObjFlags() & wpobjfPositionMask, wpobjfRelativeToPage);
  EXPECT_EQ(objects[0].second->RelX(), 720);
  EXPECT_EQ(objects[0].second->RelY(), -360);
  EXPECT_EQ(objects[0].second->Wrap(), 4);
  EXPECT_EQ(objects[1].second->ObjFlags() & wpobjfPositionMask, wpobjfRelativeToParagraph);
  EXPECT_NE(objects[1].second->Wrap(), 5);  // not a wrap value
}
