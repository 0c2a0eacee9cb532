// The metafile record player and image painting: figures mapped from the picture's frame into the target,
// pens, brushes, text and bitmaps, the limits, malformed data shown as the red placeholder, PNG and GIF
// through the platform, and cropping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MetafileBuilder.h"
#include "WPFakePlatform.h"
#include "WPMetafile.h"
#include "WPOBJ_Image.h"
#include "WPPaintImage.h"
#include "WPTextObj.h"

namespace zant {
namespace {

using testing_support::MetafileSeeds;
using testing_support::TEmfBuilder;
using testing_support::TWmfBuilder;

std::vector<uint8_t> Seed(const std::string& name) {
  for (auto& [file, bytes] : MetafileSeeds()) {
    if (file == name) return bytes;
  }
  return {};
}

bool HasCall(const TWPRecordingCanvas& canvas, const std::string& call) {
  const auto& calls = canvas.Calls();
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::string CallsText(const TWPRecordingCanvas& canvas) {
  std::string out;
  for (const std::string& call : canvas.Calls()) out += call + "\n";
  return out;
}

TEST(MetafilePlayer, OldMetafileFiguresAreMappedFromTheWindowIntoTheTarget) {
  TWPFakePlatform platform;
  TWPRecordingCanvas canvas;
  // Window 200 x 100 logical units into 400 x 200: everything doubles, pen widths too.
  const TWPMetafilePlayResult result = PlayMetafile(Seed("shapes.wmf"), canvas, &platform, TWPRect{0, 0, 400, 200});
  ASSERT_TRUE(result.Ok) << CallsText(canvas);
  SCOPED_TRACE(CallsText(canvas));
  EXPECT_EQ(canvas.Calls().front(), "clip 0,0,400,200");
  EXPECT_EQ(canvas.Calls().back(), "restore clip");
  EXPECT_TRUE(HasCall(canvas, "polygon [20,20 380,20 380,180 20,180] pen 255 width 4 style 0 fill 65280"));
  EXPECT_TRUE(HasCall(canvas, "ellipse 80,40,240,120 pen 255 width 4 style 0 fill 65280"));
  EXPECT_TRUE(HasCall(canvas, "polyline [0,0 400,200] pen 255 width 4 style 0"));
  EXPECT_TRUE(HasCall(canvas, "polygon [0,0 100,0 50,100] pen 255 width 4 style 0 fill 65280"));
  // A polygon set is one figure with its parts.
  EXPECT_TRUE(HasCall(canvas, "polygon [0,0 20,0 10,20] [40,40 60,40 50,60] pen 255 width 4 style 0 fill 65280"));
  // Text at the top left reference point: the base line lies one ascent lower; 12 logical units high.
  bool text = false;
  for (const std::string& call : canvas.Calls()) text = text || call.rfind("text 10,", 0) == 0;
  EXPECT_TRUE(text);
  EXPECT_TRUE(HasCall(canvas, "image 100,100,180,180 2x2"));
  EXPECT_EQ(result.DrawingRecords, 7);
}

TEST(MetafilePlayer, EnhancedMetafileUsesItsFrameAndMappingMode) {
  TWPFakePlatform platform;
  TWPRecordingCanvas canvas;
  // Frame 0..1000 device units, anisotropic mapping 1:1, target 100 x 100: a tenth.
  const TWPMetafilePlayResult result = PlayMetafile(Seed("shapes.emf"), canvas, &platform, TWPRect{0, 0, 100, 100});
  ASSERT_TRUE(result.Ok);
  SCOPED_TRACE(CallsText(canvas));
  EXPECT_TRUE(HasCall(canvas, "polygon [10,10 50,10 50,40 10,40] pen 255 width 0 style 0 fill 65280"));
  EXPECT_TRUE(HasCall(canvas, "ellipse 50,50,90,90 pen 255 width 0 style 0 fill 65280"));
  EXPECT_TRUE(HasCall(canvas, "polyline [0,0 100,100] pen 255 width 0 style 0"));
  EXPECT_TRUE(HasCall(canvas, "polygon [1,2 3,4 5,1] pen 255 width 0 style 0 fill 65280"));
  // The closed path is filled and outlined at once.
  EXPECT_TRUE(HasCall(canvas, "polygon [1,1 20,1 20,20] pen 255 width 0 style 0 fill 65280"));
}

TEST(MetafilePlayer, SavedStateComesBackAndDeletedObjectsCannotBeSelected) {
  TWPFakePlatform platform;
  TWPRecordingCanvas canvas;
  TWmfBuilder wmf;
  wmf.Record(0x02FA, {0, 1, 0, 0xFF, 0}).Record(0x012D, {0});  // red pen
  wmf.Record(0x001E, {});
  wmf.Record(0x02FA, {0, 1, 0, 0, 0xFF}).Record(0x012D, {1});  // blue pen
  wmf.Record(0x0127, {static_cast<int>(0xFFFF)});              // back to red
  wmf.Record(0x01F0, {1});
  wmf.Record(0x012D, {1});                                     // deleted: no change
  wmf.Record(0x0214, {0, 0}).Record(0x0213, {10, 10});
  ASSERT_TRUE(PlayMetafile(wmf.Build(true, 0, 0, 10, 10), canvas, &platform, TWPRect{0, 0, 10, 10}).Ok);
  EXPECT_TRUE(HasCall(canvas, "polyline [0,0 10,10] pen 255 width 1 style 0")) << CallsText(canvas);
}

TEST(MetafilePlayer, MalformedOrEmptyDataIsNotPlayed) {
  const std::vector<uint8_t> good = Seed("shapes.wmf");
  std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
  std::vector<uint8_t> oversized = good;
  oversized[22 + 18] = 0xFF;  // first record claims more words than there are
  oversized[22 + 19] = 0xFF;
  TWmfBuilder onlyState;
  onlyState.Record(0x020C, {10, 10}).Record(0x02FA, {0, 1, 0, 0, 0});
  std::vector<uint8_t> emfBadRecord = Seed("shapes.emf");
  emfBadRecord[88 + 4] = 3;  // a record size that is not a multiple of four
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    TWPRect target;
  } cases[] = {
      {"truncated", truncated, {0, 0, 100, 100}},
      {"record past the end", oversized, {0, 0, 100, 100}},
      {"no drawing records", onlyState.Build(true, 0, 0, 10, 10), {0, 0, 100, 100}},
      {"enhanced record size", emfBadRecord, {0, 0, 100, 100}},
      {"empty", {}, {0, 0, 100, 100}},
      {"empty target", good, {0, 0, 0, 100}},
      {"not a metafile", {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRecordingCanvas canvas;
    EXPECT_FALSE(PlayMetafile(c.data, canvas, nullptr, c.target).Ok);
    EXPECT_EQ(std::count_if(canvas.Calls().begin(), canvas.Calls().end(),
                            [](const std::string& call) { return call.rfind("polygon", 0) == 0; }),
              0);
  }
}

TEST(MetafilePlayer, LimitsStopPlaybackEarly) {
  TWmfBuilder wmf;
  for (int i = 0; i < 50; ++i) wmf.Record(0x0325, {3, 0, 0, 5, 5, 9, 0});
  const std::vector<uint8_t> data = wmf.Build(true, 0, 0, 10, 10);
  TWPMetafileLimits records;
  records.MaxRecords = 10;
  TWPMetafileLimits points;
  points.MaxPoints = 30;
  const struct {
    const char* name;
    TWPMetafileLimits limits;
    int drawn;
  } cases[] = {{"records", records, 10}, {"points", points, 10}, {"none", {}, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRecordingCanvas canvas;
    EXPECT_EQ(PlayMetafile(data, canvas, nullptr, TWPRect{0, 0, 10, 10}, c.limits).DrawingRecords, c.drawn);
  }
}

TEST(MetafilePlayer, TextUsesTheDxArrayAndTheAlignment) {
  TWPFakePlatform platform;
  TWPRecordingCanvas canvas;
  TWmfBuilder wmf;
  wmf.Record(0x012E, {24 | 6});  // base line, centred
  // Extended text out at (100, 50): 2 characters "AB" with advances 30 and 40.
  wmf.Record(0x0A32, {50, 100, 2, 0, 'A' | ('B' << 8), 30, 40});
  ASSERT_TRUE(PlayMetafile(wmf.Build(true, 0, 0, 200, 100), canvas, &platform, TWPRect{0, 0, 200, 100}).Ok);
  EXPECT_TRUE(HasCall(canvas, "text 65,50 'AB' Arial color 0 adv 30 40")) << CallsText(canvas);
}

TEST(MetafilePlayer, EnhancedBlockTransfersFillOrDrawTheirBitmap) {
  TEmfBuilder emf;
  emf.Record(39, {1, 0, 0x00FF00, 0}).Record(37, {1});
  // Pattern copy with the green brush over 0..499 x 0..249, then whiteness.
  std::vector<int64_t> fill = {0, 0, 0, 0, 0, 0, 500, 250, 0x00F00021};
  for (int i = 0; i < 19; ++i) fill.push_back(0);
  std::vector<uint8_t> body;
  for (const int64_t v : fill) testing_support::Put32(body, v);
  emf.Bytes(76, body);
  body.clear();
  fill[8] = 0x00FF0062;
  for (const int64_t v : fill) testing_support::Put32(body, v);
  emf.Bytes(76, body);
  // A stretched transfer of the 2 x 2 bitmap into 500..999 x 500..999.
  const std::vector<uint8_t> dib = testing_support::SmallDib();
  body.clear();
  for (const int64_t v : {0, 0, 0, 0, 500, 500, 500, 500, 0x00CC0020, 0, 0}) testing_support::Put32(body, v);
  for (int i = 0; i < 6; ++i) testing_support::Put32(body, 0);  // source transform
  testing_support::Put32(body, 0);                                 // background colour
  testing_support::Put32(body, 0);                                 // usage
  testing_support::Put32(body, 108);                               // header at 8 + 100 + 8 record bytes
  testing_support::Put32(body, 40);
  testing_support::Put32(body, 148);
  testing_support::Put32(body, static_cast<int64_t>(dib.size() - 40));
  testing_support::Put32(body, 2);
  testing_support::Put32(body, 2);
  body.insert(body.end(), dib.begin(), dib.end());
  emf.Bytes(77, body);
  TWPRecordingCanvas canvas;
  ASSERT_TRUE(PlayMetafile(emf.Build(), canvas, nullptr, TWPRect{0, 0, 100, 100}).Ok);
  EXPECT_TRUE(HasCall(canvas, "fill 0,0,50,25 color 65280")) << CallsText(canvas);
  EXPECT_TRUE(HasCall(canvas, "fill 0,0,50,25 color 16777215"));
  EXPECT_TRUE(HasCall(canvas, "image 50,50,100,100 2x2"));
}

TEST(MetafilePlayer, KeptFuzzSeedsMatchTheGenerator) {
  const std::filesystem::path folder = std::filesystem::path(ZANT_TEST_DATA_DIR).parent_path().parent_path() / "data" / "fuzz" / "fuzz_metafile";
  const bool write = std::getenv("ZANT_WRITE_FUZZ_SEEDS") != nullptr;
  for (auto& [name, bytes] : MetafileSeeds()) {
    SCOPED_TRACE(name);
    if (write) std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    static_cast<std::streamsize>(bytes.size()));
    std::ifstream in(folder / name, std::ios::binary);
    const std::vector<uint8_t> kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, bytes);
  }
}

// ------------------------------------------------------------------ image objects

std::vector<uint8_t> PngHeader(int width, int height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const int v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
  }
  for (const uint8_t b : {8, 2, 0, 0, 0, 0, 0, 0, 0}) png.push_back(b);
  return png;
}

TEST(ImagePainter, PngIsDecodedByThePlatformOnceForRepeatedPaints) {
  TWPFakePlatform platform;
  TWPImagePainter painter(&platform);
  TWPTextObj object(wpobjImage);
  auto image = std::make_shared<TWPOImage>();
  ASSERT_TRUE(image->LoadPictureData(TWPGraphicKind::Png, PngHeader(3, 2)));
  object.SetEmbedded(image);
  TWPRecordingCanvas canvas;
  EXPECT_TRUE(painter.Paint(canvas, object, TWPRect{10, 10, 40, 30}));
  EXPECT_TRUE(painter.Paint(canvas, object, TWPRect{10, 10, 40, 30}));
  EXPECT_EQ(CallsText(canvas), "image 10,10,40,30 3x2\nimage 10,10,40,30 3x2\n");
  EXPECT_EQ(platform.PicturesDecoded(), 1);
  // Without a platform that decodes, nothing is drawn and the picture is not given up.
  TWPImagePainter blind(nullptr);
  TWPRecordingCanvas none;
  EXPECT_FALSE(blind.Paint(none, object, TWPRect{10, 10, 40, 30}));
  EXPECT_FALSE(image->Broken());
}

TEST(ImagePainter, UndecodablePictureIsMarkedBroken) {
  TWPFakePlatform platform;
  TWPImagePainter painter(&platform);
  TWPTextObj object(wpobjImage);
  auto image = std::make_shared<TWPOImage>();
  ASSERT_TRUE(image->LoadPictureData(TWPGraphicKind::Png, PngHeader(5000, 5000)));  // beyond the fake's limit
  object.SetEmbedded(image);
  TWPRecordingCanvas canvas;
  EXPECT_FALSE(painter.Paint(canvas, object, TWPRect{0, 0, 10, 10}));
  EXPECT_TRUE(image->Broken());
  EXPECT_FALSE(painter.Paint(canvas, object, TWPRect{0, 0, 10, 10}));
  EXPECT_EQ(platform.PicturesDecoded(), 0);
}

TEST(ImagePainter, MetafileThatCannotBePlayedShowsTheRedOutline) {
  TWPFakePlatform platform;
  TWPImagePainter painter(&platform);
  TWPTextObj object(wpobjImage);
  auto image = std::make_shared<TWPOImage>();
  TWmfBuilder wmf;
  wmf.Record(0x020C, {10, 10});  // well formed, but draws nothing
  ASSERT_TRUE(image->CreateFromMetafileData(wmf.Build(false, 0, 0, 0, 0), 8, 100, 100));
  object.SetEmbedded(image);
  TWPRecordingCanvas canvas;
  EXPECT_TRUE(painter.Paint(canvas, object, TWPRect{5, 5, 50, 60}));
  EXPECT_TRUE(HasCall(canvas, "rect 5,5,50,60 color 255 width 0 style 0")) << CallsText(canvas);
}

TEST(ImagePainter, CropShowsOnlyThePartLeftInTheTarget) {
  // A 4 x 2 pixel bitmap is 60 x 30 twips; cutting 15 twips off the left leaves three quarters of it.
  TWPTextObj object(wpobjImage);
  TWPBitmap bitmap;
  bitmap.Allocate(4, 2, 24);
  ASSERT_TRUE(SetGraphic(object, bitmap));
  auto* image = dynamic_cast<TWPOImage*>(object.Embedded());
  image->SetCrop(TWPImageCrop{15, 0, 0, 0, 0, 0});
  TWPImagePainter painter(nullptr);
  TWPRecordingCanvas canvas;
  EXPECT_TRUE(painter.Paint(canvas, object, TWPRect{100, 0, 130, 20}));
  EXPECT_EQ(CallsText(canvas), "clip 100,0,130,20\nimage 90,0,130,20 4x2\nrestore clip\n");
}

TEST(ImagePainter, CroppedRectangles) {
  const TWPRect target{100, 100, 200, 150};
  const struct {
    const char* name;
    TWPImageCrop crop;
    bool shown;
    TWPRect full;
  } cases[] = {
      {"none", {}, true, target},
      {"left and top quarter", {250, 100, 0, 0, 1000, 400}, true, {67, 83, 200, 150}},
      {"right half by the natural size", {0, 0, 500, 0, 0, 0}, true, {100, 100, 300, 150}},
      {"room added", {-1000, 0, 0, 0, 1000, 400}, true, {150, 100, 200, 150}},
      {"nothing left", {600, 0, 400, 0, 1000, 400}, false, target},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRect full;
    EXPECT_EQ(CroppedPictureRect(c.crop, 1000, 400, target, full), c.shown);
    if (c.shown) {
      EXPECT_EQ(full, c.full);
    }
  }
}

TEST(ImagePainter, ShapesFillTheirRectangleAndCentreTheFigureAndCaption) {
  TWPFakePlatform platform;
  TWPImagePainter painter(&platform);
  TWPTextObj object(wpobjImage);
  auto shape = std::make_shared<TWPOShape>();
  shape->SetShape(stCircle);
  shape->SetColor(0x00FFFF);
  shape->SetBrush(TWPBrush{0xFF0000, 0});
  shape->SetCaption("Ahoj");
  object.SetEmbedded(shape);
  TWPRecordingCanvas canvas;
  ASSERT_TRUE(painter.Paint(canvas, object, TWPRect{0, 0, 100, 60}));
  // A circle of the smaller side, centred; the caption in the middle of the rectangle (fake font, 10 pt).
  EXPECT_EQ(CallsText(canvas), "fill 0,0,100,60 color 65535\n"
                               "ellipse 20,0,80,60 pen 0 width 1 style 0 fill 16711680\n"
                               "clip 0,0,100,60\n"
                               "text 38,48 'Ahoj' Arial color 0 adv 6 6 6 6\n"
                               "restore clip\n");
  // A caption wider than the shape ends in an ellipsis.
  shape->SetCaption("abcdefghijklmnopqrstuvwxyz");
  shape->SetTransparent(true);
  TWPRecordingCanvas narrow;
  ASSERT_TRUE(painter.Paint(narrow, object, TWPRect{0, 0, 60, 60}));
  const std::string calls = CallsText(narrow);
  EXPECT_EQ(calls.find("fill 0,0,60,60"), std::string::npos);
  EXPECT_NE(calls.find("'abcdefgh\u2026'"), std::string::npos) << calls;
}

}  // namespace
}  // namespace zant
