// The metafile record player and image painting: figures mapped from the picture's frame into the target,
// pens, brushes, text and bitmaps, the limits, malformed data shown as the red placeholder, PNG and GIF
// through the platform, and cropping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// The points of the one polyline or polygon call of a canvas, and which of the two it was.
std::vector<std::string> FigurePoints(const TWPRecordingCanvas& canvas, std::string& kind, std::string& rest) {
  std::vector<std::string> points;
  for (const std::string& call : canvas.Calls()) {
    const size_t open = call.find(" [");
    if (open == std::string::npos) continue;
    kind = call.substr(0, open);
    const size_t close = call.find(']', open);
    rest = call.substr(close + 1);
    std::string list = call.substr(open + 2, close - open - 2);
    size_t at = 0;
    while (at < list.size()) {
      size_t space = list.find(' ', at);
      if (space == std::string::npos) space = list.size();
      points.push_back(list.substr(at, space - at));
      at = space + 1;
    }
  }
  return points;
}

TEST(MetafilePlayer, ArcsChordsAndPiesFollowTheirRaysAndDirection) {
  // Rectangle 0..100 (a tenth of 0..1000 for the enhanced ones), from the ray to the right to the ray upwards.
  auto wmf = [](uint16_t function) {
    TWmfBuilder b;
    b.Record(0x02FA, {0, 1, 0, 0xFF, 0}).Record(0x012D, {0});
    b.Record(function, {0, 50, 50, 100, 100, 100, 0, 0});
    return b.Build(true, 0, 0, 100, 100);
  };
  auto emf = [](uint32_t type, bool clockwise) {
    TEmfBuilder b;
    b.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {1000, 1000});
    if (clockwise) b.Record(57, {2});
    b.Record(type, {0, 0, 1000, 1000, 1000, 500, 500, 0});
    return b.Build();
  };
  const struct {
    const char* Name;
    std::vector<uint8_t> Data;
    std::string Kind;
    size_t Count;      // points of the figure
    std::string Last;  // its last point
    std::string Via;   // a point it passes
  } cases[] = {
      {"old arc", wmf(0x0817), "polyline", 17, "50,0", "85,15"},
      {"old chord", wmf(0x0830), "polygon", 17, "50,0", "85,15"},
      {"old pie", wmf(0x081A), "polygon", 18, "50,50", "85,15"},
      {"enhanced arc", emf(45, false), "polyline", 17, "50,0", "85,15"},
      {"enhanced arc clockwise", emf(45, true), "polyline", 49, "50,0", "50,100"},
      {"enhanced pie clockwise", emf(47, true), "polygon", 50, "50,50", "0,50"},
      {"enhanced chord", emf(46, false), "polygon", 17, "50,0", "85,15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPRecordingCanvas canvas;
    ASSERT_TRUE(PlayMetafile(c.Data, canvas, nullptr, TWPRect{0, 0, 100, 100}).Ok) << CallsText(canvas);
    std::string kind, rest;
    const std::vector<std::string> points = FigurePoints(canvas, kind, rest);
    EXPECT_EQ(c.Kind, kind) << CallsText(canvas);
    ASSERT_EQ(c.Count, points.size()) << CallsText(canvas);
    EXPECT_EQ("100,50", points.front());
    EXPECT_EQ(c.Last, points.back());
    EXPECT_NE(points.end(), std::find(points.begin(), points.end(), c.Via)) << CallsText(canvas);
    // Arcs are outlines only; chords and pies are filled with the brush.
    EXPECT_EQ(c.Kind == "polygon", rest.find(" fill ") != std::string::npos) << rest;
  }
}

// The figures an enhanced metafile draws into 0..100, each as the canvas records it.
std::vector<std::string> PlayedFigures(const std::vector<uint8_t>& data) {
  TWPRecordingCanvas canvas;
  std::vector<std::string> figures;
  EXPECT_TRUE(PlayMetafile(data, canvas, nullptr, TWPRect{0, 0, 100, 100}).Ok);
  for (const std::string& call : canvas.Calls()) {
    if (call.rfind("poly", 0) == 0) figures.push_back(call);
  }
  return figures;
}

TEST(MetafilePlayer, ArcToAndPolyDrawMoveTheCurrentPosition) {
  TEmfBuilder emf;
  emf.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {1000, 1000});
  // Arc to from (0, 0): a line to the arc's start, the arc, then a line on from its end.
  emf.Record(27, {0, 0}).Record(55, {0, 0, 1000, 1000, 1000, 500, 500, 0}).Record(54, {0, 1000});
  // Poly-draw: move to (100, 100), line to (500, 100), line to (500, 500) closing the figure, then a Bezier.
  std::vector<uint8_t> body;
  for (const int v : {0, 0, 0, 0, 6, 100, 100, 500, 100, 500, 500, 600, 600, 700, 600, 800, 800}) {
    testing_support::Put32(body, v);
  }
  for (const uint8_t type : {6, 2, 2 | 1, 4, 4, 4}) body.push_back(type);
  emf.Bytes(56, body);
  const std::vector<std::string> figures = PlayedFigures(emf.Build());
  ASSERT_EQ(4u, figures.size());
  EXPECT_EQ(0u, figures[0].find("polyline [0,0 100,50 "));
  EXPECT_NE(std::string::npos, figures[0].find(" 50,0] "));
  EXPECT_EQ(0u, figures[1].find("polyline [50,0 0,100] "));
  // A closed figure of lines is an outline, not a filled shape.
  EXPECT_EQ("polygon [10,10 50,10 50,50] pen 0 width 0 style 0", figures[2]);
  EXPECT_EQ(0u, figures[3].find("polyline [50,50 "));
  EXPECT_NE(std::string::npos, figures[3].find(" 80,80] "));
}

TEST(MetafilePlayer, AngleArcStartsWithALineFromTheCurrentPosition) {
  auto degrees = [](float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<int64_t>(bits);
  };
  TEmfBuilder emf;
  emf.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {1000, 1000});
  // From (0, 0) to the right of a circle around the centre, a quarter turn upwards, then a line on from its top.
  emf.Record(27, {0, 0}).Record(41, {500, 500, 500, degrees(0), degrees(90)}).Record(54, {0, 1000});
  const std::vector<std::string> figures = PlayedFigures(emf.Build());
  ASSERT_EQ(2u, figures.size());
  EXPECT_EQ(0u, figures[0].find("polyline [0,0 100,50 "));
  EXPECT_NE(std::string::npos, figures[0].find(" 85,15 "));
  EXPECT_NE(std::string::npos, figures[0].find(" 50,0] "));
  EXPECT_EQ(0u, figures[1].find("polyline [50,0 0,100] "));
}

TEST(MetafilePlayer, TurnedTextPlacesItsCharactersAlongTheTurnedBaseLine) {
  TWPFakePlatform platform;
  // A font 12 units high turned by 90 degrees: the base line runs upwards.
  auto font = [](int escapement, bool underline) {
    return std::vector<int>{static_cast<int>(0xFFF4), 0, escapement, escapement, 400, underline ? 0x100 : 0,
                            0, 0, 0, 'A' | ('r' << 8), 'i' | ('a' << 8), 'l'};
  };
  const struct {
    const char* Name;
    int Escapement;
    int Align;
    std::vector<std::string> Texts;
    std::string Underline;
  } cases[] = {
      {"up", 900, 24, {"text 100,50 'A' Arial color 0 adv 30", "text 100,20 'B' Arial color 0 adv 40"},
       "line 101,50-101,-20"},
      {"down, centred", 2700, 24 | 6, {"text 100,15 'A' Arial color 0 adv 30", "text 100,45 'B' Arial color 0 adv 40"},
       "line 99,15-99,85"},
      {"upside down", 1800, 24, {"text 100,50 'A' Arial color 0 adv 30", "text 70,50 'B' Arial color 0 adv 40"},
       "line 100,49-30,49"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWmfBuilder wmf;
    wmf.Raw(0x02FB, font(c.Escapement, true)).Record(0x012D, {0});
    wmf.Record(0x012E, {c.Align});
    wmf.Record(0x0A32, {50, 100, 2, 0, 'A' | ('B' << 8), 30, 40});
    TWPRecordingCanvas canvas;
    ASSERT_TRUE(PlayMetafile(wmf.Build(true, 0, 0, 200, 100), canvas, &platform, TWPRect{0, 0, 200, 100}).Ok);
    std::vector<std::string> texts;
    std::string line;
    for (const std::string& call : canvas.Calls()) {
      if (call.rfind("text ", 0) == 0) texts.push_back(call);
      if (call.rfind("line ", 0) == 0) line = call;
    }
    EXPECT_EQ(c.Texts, texts) << CallsText(canvas);
    EXPECT_EQ(0u, line.find(c.Underline)) << line;
  }
}

TEST(MetafilePlayer, EnhancedFontKeepsTheWholeFaceNameAndItsTurn) {
  TWPFakePlatform platform;
  TWPRecordingCanvas canvas;
  ASSERT_TRUE(PlayMetafile(Seed("curves.emf"), canvas, &platform, TWPRect{0, 0, 100, 100}).Ok);
  std::vector<std::string> texts;
  for (const std::string& call : canvas.Calls()) {
    if (call.rfind("text ", 0) == 0) texts.push_back(call);
  }
  // "Šikmo" at 45 degrees: one character at a time, each further right and higher than the one before.
  ASSERT_EQ(5u, texts.size()) << CallsText(canvas);
  EXPECT_NE(std::string::npos, texts[0].find("'Š' Arial ")) << texts[0];
  int lastX = -1, lastY = 1000;
  for (const std::string& text : texts) {
    const int x = std::atoi(text.c_str() + 5);
    const int y = std::atoi(text.c_str() + text.find(',') + 1);
    EXPECT_GT(x, lastX) << text;
    EXPECT_LT(y, lastY) << text;
    lastX = x;
    lastY = y;
  }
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

// A placeable metafile of 32767 by 32767 inches: its natural size in twips does not fit 32 bits of pixels
// times 1440, and painting it still works (no overflow; the sanitizer build checks the arithmetic).
TEST(ImagePainter, HugeMetafileFramesPaintWithoutOverflow) {
  TWPFakePlatform platform;
  TWPImagePainter painter(&platform);
  TWPTextObj object(wpobjImage);
  auto image = std::make_shared<TWPOImage>();
  TWmfBuilder wmf;
  wmf.Record(0x041B, {10, 10, 0, 0});  // rectangle
  ASSERT_TRUE(image->CreateFromMetafileData(wmf.Build(true, 0, 0, 32767, 32767, 1), 8, 100, 100));
  image->SetCrop(TWPImageCrop{10, 0, 0, 0, 0, 0});
  object.SetEmbedded(image);
  TWPRecordingCanvas canvas;
  EXPECT_TRUE(painter.Paint(canvas, object, TWPRect{0, 0, 100, 100}));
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
