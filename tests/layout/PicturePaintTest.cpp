// Painting of pictures on pages and of diagonal cell borders, with the fake platform and the recording canvas.
#include "LayoutTestSupport.h"

#include <algorithm>

#include "MetafileBuilder.h"
#include "WPAttrCodes.h"
#include "WPFieldResults.h"
#include "WPOBJ_Image.h"
#include "WPPagePaint.h"
#include "WPPagination.h"

namespace zant {
namespace {

using testing_support::LayoutTest;

// Each test builds content in the body, and the fixture turns one painted page into a list of text
// calls that are compared word for word. Paint() first paginates the body and then has the painter
// draw it on a recording canvas. The paginator and painter share the engine, and the painter works
// from the paginator's pages, so layout values are read after Paint().
class PicturePaint : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    UseSmallPages();
  }
  // Only page 0 is painted, so whatever a test looks for must fit on the first page.
  std::vector<std::string> Paint() {
    paginator.Paginate(*body);
    TWPRecordingCanvas canvas;
    painter.PaintPage(canvas, paginator.Pages(*body).Page(0));
    return canvas.Calls();
  }
  static std::vector<std::string> Matching(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      // rfind with position 0 can match only at the start, so this is a prefix test that does not
      // search the whole call.
      if (call.rfind(prefix, 0) == 0) out.push_back(call);
    }
    return out;
  }
  static std::string Joined(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& call : calls) out += call + "\n";
    return out;
  }

  // Must stay declared before the painter, which is constructed with a reference to it.
  TWPPaginator paginator{engine};
  TWPPagePainter painter{engine, paginator};
};

TEST_F(PicturePaint, CellDiagonalsAreDrawnCornerToCorner) {
  TParagraph* table = AddTable({{u"a", u"b"}});
  TParagraph* cell = table->FirstCell();
  // Both diagonals are switched on, but each gets only one further attribute. The expected lines
  // therefore also show the defaults: style 0 for the first and width 20 for the second.
  cell->SetAttr(WPAT_BorderFlags, 16 | 32);
  cell->SetAttr(WPAT_BorderWidthDiaTLBR, 30);
  cell->SetAttr(WPAT_BorderTypeDiaTRBL, 5);
  const std::vector<std::string> lines = Matching(Paint(), "line ");
  ASSERT_EQ(lines.size(), 2u) << Joined(lines);
  const TWPParLayout& layout = *ParLayout(*cell);
  const int left = 500 + layout.Frame.Left;
  // The last unit inside the cell: a left of 500 and a width of 1000 would give 1499.
  const int right = left + layout.Frame.Width - 1;
  // The table stands below the block's first, empty paragraph.
  const int top = 2000;
  // The height comes from the cell's parent paragraph, not from the cell's own layout.
  const int bottom = top + ParLayout(*cell->ParentPar())->Height - 1;
  EXPECT_EQ(lines[0], "line " + std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(right) + "," +
                          std::to_string(bottom) + " color 0 width 30 style 0");
  EXPECT_EQ(lines[1], "line " + std::to_string(right) + "," + std::to_string(top) + "-" + std::to_string(left) + "," +
                          std::to_string(bottom) + " color 0 width 20 style 2");
}

TEST_F(PicturePaint, FloatingMetafileIsPlayedBehindOrInFrontOfTheText) {
  for (const bool behind : {true, false}) {
    SCOPED_TRACE(behind ? "behind" : "in front");
    TParagraph* holder = body->FirstPar();
    holder->SetText(u"text", 0);
    TWPTextObj* object = holder->AppendNewObject(wpobjImage, false, false);
    testing_support::TWmfBuilder wmf;
    wmf.Record(0x041B, {100, 100, 0, 0});
    ASSERT_TRUE(SetGraphic(*object, wmf.Build(true, 0, 0, 100, 100)));
    object->SetObjFlags(wpobjfRelativeToPage | (behind ? wpobjfBehindText : 0));
    object->SetRelX(2000);
    object->SetRelY(3000);
    object->SetWidth(1000);
    object->SetHeight(500);
    object->SetWrap(3);
    // The object was changed through its own setters, so the paragraph is marked for a new layout
    // before Paint().
    holder->Include(psMustReformat);
    const std::vector<std::string> calls = Paint();
    const auto polygon = std::find_if(calls.begin(), calls.end(),
                                      [](const std::string& c) { return c.rfind("polygon", 0) == 0; });
    const auto text = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("text", 0) == 0; });
    ASSERT_NE(polygon, calls.end()) << Joined(calls);
    ASSERT_NE(text, calls.end());
    // The 100 by 100 drawing is stretched to the object's 1000 by 500 at 2000,3000, which puts its
    // far corner at 3000,3500.
    EXPECT_EQ(*polygon, "polygon [2000,3000 3000,3000 3000,3500 2000,3500] pen 0 width 0 style 0 fill 16777215");
    // Calls are recorded in painting order, so an earlier iterator means the polygon lies under
    // the text.
    EXPECT_EQ(polygon < text, behind);
  }
}

TEST_F(PicturePaint, CroppedInlinePictureIsClippedToItsPlace) {
  TParagraph* p = Add(u"a");
  TWPTextObj* object = p->AppendNewObject(wpobjImage, false, false);
  TWPBitmap bitmap;
  bitmap.Allocate(4, 2, 24);
  ASSERT_TRUE(SetGraphic(*object, bitmap));
  // The crop belongs to the embedded image, so SetGraphic has to come first.
  dynamic_cast<TWPOImage*>(object->Embedded())->SetCrop(TWPImageCrop{0, 0, 30, 0, 0, 0});  // the right half
  object->SetWidth(400);
  object->SetHeight(200);
  const std::vector<std::string> calls = Paint();
  const auto image = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("image", 0) == 0; });
  ASSERT_NE(image, calls.end()) << Joined(calls);
  // Half of the picture must fill the width of 400, so the whole is drawn 800 wide, from 600 to
  // 1400, and the clip ends at 1000. The clip must directly precede the image and be restored
  // directly after it.
  EXPECT_EQ(*(image - 1), "clip 600,1600,1000,1800");
  EXPECT_EQ(*image, "image 600,1600,1400,1800 4x2");
  EXPECT_EQ(*(image + 1), "restore clip");
}

TEST_F(PicturePaint, InlinePictureTakesItsSizeInTheLineFromItsEmbeddedObject) {
  TWPFieldResults display(engine, &paginator);
  // The engine is given the address of a local, which must live until Paint() is done.
  engine.SetObjectDisplay(&display);
  TParagraph* p = Add(u"ab");
  TWPTextObj* object = p->AppendNewObject(wpobjImage, false, false);
  auto image = std::make_shared<TWPOImage>();
  TWPBitmap bitmap;
  bitmap.Allocate(4, 2, 24);
  image->AssignBitmap(bitmap);
  // The size is set on the image alone, so the 600 by 1500 in the painted rectangle can come only
  // from there.
  image->SetWidthTW(600);
  image->SetHeightTW(1500);  // the text object itself has no size
  object->SetEmbedded(image);
  const std::vector<std::string> images = Matching(Paint(), "image ");
  ASSERT_EQ(images.size(), 1u);
  // After two characters of 100; the line is as high as the picture, which stands on its base line.
  EXPECT_EQ(images[0], "image 700,1000,1300,2500 4x2");
  EXPECT_EQ(ParLayout(*p)->Lines[0].Height, 1500);
}

}  // namespace
}  // namespace zant
