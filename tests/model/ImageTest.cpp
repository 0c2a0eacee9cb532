// Image objects: JPEG through libjpeg, our BMP reader and writer, metafiles kept verbatim, PNG and GIF data,
// natural size and fitting, export, conversion, shapes and floating placement.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WPDocument.h"
#include "WPImageJPEG.h"
#include "WPItemText.h"
#include "WPOBJ_Image.h"

using namespace zant;

namespace {

std::string DataPath(const std::string& name) { return std::string(ZANT_IMAGE_DATA_DIR) + "/" + name; }

std::vector<uint8_t> ReadData(const std::string& name) {
  // A file that cannot be opened gives an empty vector, with no failure reported here.
  std::ifstream in(DataPath(name), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TWPBitmap Gradient(int width, int height) {
  TWPBitmap bitmap;
  bitmap.Allocate(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red grows to the right and green downwards. Dividing by the width keeps the last column
      // below 255: for 64 pixels the red at x = 63 is 63 * 255 / 64 = 251, which the conversion
      // test below expects.
      bitmap.SetPixelColor(x, y, MakeColor(static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height), 128));
    }
  }
  return bitmap;
}

// A temporary folder removed at the end of the test.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // The test's name is part of the folder's, so different tests do not share one. There is a
    // current test only while one is running, so this type must be created inside a test body.
    // Clearing the path first removes what an interrupted run left.
    path = std::filesystem::temp_directory_path() / ("zant-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST(JpegImage, PhotoLoadsReportsItsSizesAndSavesByteIdentical) {
  TWPOImage image;
  ASSERT_TRUE(image.LoadFromFile(DataPath("photo.jpg")));
  EXPECT_EQ(image.Kind(), TWPGraphicKind::Jpeg);
  EXPECT_EQ(image.TypeString(), "JPG");
  EXPECT_TRUE(image.IsRaster());
  EXPECT_EQ(image.PixelWidth(), 240);
  EXPECT_EQ(image.PixelHeight(), 160);
  // Natural sizes are in twips at 96 dpi, which makes 1440 / 96 = 15 per pixel: 240 * 15 = 3600
  // and 160 * 15 = 2400.
  EXPECT_EQ(image.NaturalWidth(), 3600);
  EXPECT_EQ(image.NaturalHeight(), 2400);
  EXPECT_EQ(image.WidthTW(), 3600);
  EXPECT_EQ(image.HeightTW(), 2400);

  std::vector<uint8_t> saved;
  ASSERT_TRUE(image.SaveToData(saved));
  // The loaded bytes themselves must come back. Encoding the decoded picture again would lose
  // quality and give other bytes.
  EXPECT_EQ(saved, ReadData("photo.jpg"));

  const TWPBitmap* bitmap = image.Bitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width, 240);
  EXPECT_EQ(bitmap->Height, 160);
  // A colour holds red in its lowest byte and blue in bits 16 to 23.
  const uint32_t sky = bitmap->PixelColor(10, 5);
  EXPECT_GT((sky >> 16) & 0xFF, sky & 0xFF);  // more blue than red at the top
}

TEST(JpegImage, CorruptDataReturnsFalseWithoutACrash) {
  const std::vector<uint8_t> photo = ReadData("photo.jpg");
  // Stops here when the file is missing or too small, since the variants below copy its first 120
  // bytes and read half of it.
  ASSERT_GT(photo.size(), 1000u);
  std::vector<uint8_t> garbage = {0xFF, 0xD8};
  // A fixed sequence rather than random bytes, so that each run feeds the decoder the same
  // garbage.
  for (int i = 0; i < 400; ++i) garbage.push_back(static_cast<uint8_t>(i * 37 + 11));
  std::vector<uint8_t> cutInHeader(photo.begin(), photo.begin() + 120);
  std::vector<uint8_t> badTables = photo;
  // Wreck every Huffman table definition marker.
  for (size_t i = 0; i + 1 < badTables.size(); ++i) {
    if (badTables[i] == 0xFF && badTables[i + 1] == 0xC4) {
      // Starts behind the two marker bytes and the two-byte segment length, so the segment is
      // still found with its proper length and only the table in it is wrong.
      for (size_t j = i + 4; j < i + 40 && j < badTables.size(); ++j) badTables[j] = 0xFF;
    }
  }
  std::vector<uint8_t> zeroWidth = photo;
  for (size_t i = 0; i + 8 < zeroWidth.size(); ++i) {
    if (zeroWidth[i] == 0xFF && zeroWidth[i + 1] == 0xC0) {
      // In a baseline frame header the marker is followed by two bytes of length, one of
      // precision, two of height and then two of width, which puts the width at offsets 7 and 8.
      // The first such header is enough, so the loop ends.
      zeroWidth[i + 7] = 0;
      zeroWidth[i + 8] = 0;
      break;
    }
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"not a JPEG", {'B', 'M', 1, 2, 3}},
      {"garbage after the start marker", garbage},
      {"cut inside the header", cutInHeader},
      {"broken Huffman tables", badTables},
      {"zero width", zeroWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPOImage image;
    image.SetTypeString("jpg");
    EXPECT_FALSE(image.LoadFromData(c.data, 0));
    // A refused load leaves no half-filled image behind, and an empty image has nothing to save.
    EXPECT_TRUE(image.IsEmpty());
    std::vector<uint8_t> out;
    EXPECT_FALSE(image.SaveToData(out));
  }
  // Data that ends inside the picture still shows what it has.
  TWPBitmap partial;
  // Half of the file still contains the complete header, so the bitmap has its full width of 240
  // although the data for the lower part is gone.
  EXPECT_TRUE(JpegDecode(std::span<const uint8_t>(photo.data(), photo.size() / 2), partial));
  EXPECT_EQ(partial.Width, 240);
}

TEST(JpegImage, PastedBitmapConvertsToJpeg) {
  TWPOImage image;
  image.AssignBitmap(Gradient(64, 48));
  EXPECT_EQ(image.TypeString(), "BMP");
  ASSERT_TRUE(image.ConvertToJPEG());
  EXPECT_EQ(image.Kind(), TWPGraphicKind::Jpeg);
  ASSERT_GE(image.Data().size(), 2u);
  EXPECT_EQ(image.Data()[0], 0xFF);
  EXPECT_EQ(image.Data()[1], 0xD8);
  EXPECT_EQ(image.PixelWidth(), 64);
  const TWPBitmap* decoded = image.Bitmap();
  ASSERT_NE(decoded, nullptr);
  const uint32_t corner = decoded->PixelColor(63, 47);
  // JPEG is lossy, so the red of the corner may differ by up to 12 from the 251 that Gradient put
  // there.
  EXPECT_NEAR(static_cast<int>(corner & 0xFF), 251, 12);
  EXPECT_FALSE(image.ConvertToJPEG());  // already a JPEG
}

TEST(BmpImage, FilesOfEveryDepthReadAndWriteBack) {
  struct Case {
    const char* file;
    int width;
    int height;
    int bpp;
    uint32_t pixel10;  // colour of pixel (1, 0)
    bool sameBytes;    // written back byte for byte
  };
  const Case cases[] = {
      {"mono1.bmp", 13, 7, 1, MakeColor(255, 255, 255), true},
      {"pal4.bmp", 9, 5, 4, MakeColor(48, 207, 24), true},
      {"pal8.bmp", 17, 9, 8, MakeColor(12, 5, 243), true},
      {"rgb24.bmp", 7, 5, 24, MakeColor(180, 0, 30), true},
      {"rgba32.bmp", 5, 3, 32, MakeColor(10, 0, 50), true},
      {"topdown24.bmp", 6, 4, 24, MakeColor(40, 0, 0), false},
      {"core8.bmp", 4, 4, 8, MakeColor(200, 100, 50), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> data = ReadData(c.file);
    TWPBitmap bitmap;
    ASSERT_TRUE(ReadBmpFile(data, bitmap));
    EXPECT_EQ(bitmap.Width, c.width);
    EXPECT_EQ(bitmap.Height, c.height);
    EXPECT_EQ(bitmap.BitsPerPixel, c.bpp);
    EXPECT_EQ(bitmap.PixelColor(1, 0), c.pixel10);

    TWPOImage image;
    ASSERT_TRUE(image.LoadFromFile(DataPath(c.file)));
    // 15 twips per pixel at every colour depth, for example 13 * 15 = 195 for the first file.
    EXPECT_EQ(image.NaturalWidth(), c.width * 15);
    std::vector<uint8_t> saved;
    ASSERT_TRUE(image.SaveToData(saved));
    if (c.sameBytes) {
      EXPECT_EQ(saved, data);
    }
    TWPBitmap again;
    ASSERT_TRUE(ReadBmpFile(saved, again));
    // Files that are written in another form than they came in must at least keep size, depth and
    // pixels, so the written data is read once more and compared as a bitmap.
    EXPECT_EQ(again, bitmap);
  }
}

TEST(BmpImage, MalformedFilesAreRefused) {
  const std::vector<uint8_t> good = ReadData("rgb24.bmp");
  std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
  std::vector<uint8_t> rle = good;
  // The file header takes 14 bytes and the info header follows it. Counted from there, its own
  // length is at 0, the width at 4, the bits per pixel at 14 and the compression at 16; the
  // changes below use the same offsets.
  rle[14 + 16] = 1;  // run-length compression
  std::vector<uint8_t> huge = good;
  // The width is stored with its low byte first, so FF FF 0F reads as 0x0FFFFF, which is 1048575
  // pixels.
  huge[14 + 4] = 0xFF;
  huge[14 + 5] = 0xFF;
  huge[14 + 6] = 0x0F;  // a million pixels wide
  std::vector<uint8_t> badHeader = good;
  badHeader[14] = 200;  // header longer than the data
  std::vector<uint8_t> depth = good;
  depth[14 + 14] = 7;
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {{"pixels cut short", truncated}, {"compressed", rle},     {"too large", huge},
                        {"header past the end", badHeader}, {"odd depth", depth}, {"tiny", {'B', 'M', 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPBitmap bitmap;
    EXPECT_FALSE(ReadBmpFile(c.data, bitmap));
    // After a refusal the caller must not find a size or pixels taken from a broken header.
    EXPECT_TRUE(bitmap.IsEmpty());
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Reads the bitmap in a process that may grow by only 64 MB; exits with 0 when it was refused.
[[noreturn]] void ReadWithLittleMemory(const std::vector<uint8_t>& data) {
  // The first number in statm is the size of the process's whole address space in pages. The limit
  // set below counts the same thing, so it can be given as the present size plus room to grow.
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  rlimit bound{};
  // Present size in bytes plus 64 << 20, that is 64 MB. Reserving the promised 256 MB would go
  // beyond this and fail.
  bound.rlim_cur = bound.rlim_max =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
  setrlimit(RLIMIT_AS, &bound);
  TWPBitmap bitmap;
  // The process has to end here with a code that tells the outcome. If the reader tried to
  // allocate and an exception escaped, the process would abort, and the test's check for exit code
  // 0 would fail as well.
  std::exit(ReadBmpFile(data, bitmap) ? 1 : 0);
}

// A header that promises 256 MB of pixels the file does not hold is refused before memory is taken.
TEST(BmpImage, MissingPixelsAreRefusedBeforeAllocating) {
  const std::vector<uint8_t> header = ReadData("header-only-256mb.bmp");
  // 14 bytes of file header and 40 of info header, so not a single pixel follows.
  ASSERT_EQ(header.size(), 54u);
  // The call runs in a child process of its own, so the lowered memory limit does not reach the
  // other tests.
  EXPECT_EXIT(ReadWithLittleMemory(header), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(MetafileImage, WmfAndEmfKeepTheirBytesAndReportTheirSizes) {
  struct Case {
    const char* file;
    const char* type;
    bool placeable;
    // Both sizes are in twips and come from the metafile itself, not from a count of pixels.
    int width;
    int height;
    int records;
  };
  const Case cases[] = {
      {"drawing.wmf", "WMF", true, 4000, 2000, 14},
      {"drawing.emf", "EMF", false, 3000, 1500, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TWPOImage image;
    ASSERT_TRUE(image.LoadFromFile(DataPath(c.file)));
    EXPECT_EQ(image.Kind(), TWPGraphicKind::Metafile);
    EXPECT_FALSE(image.IsRaster());
    EXPECT_EQ(image.TypeString(), c.type);
    const TWPMetafileInfo& info = image.MetafileInfo();
    EXPECT_EQ(info.Placeable, c.placeable);
    EXPECT_EQ(info.WidthTwips, c.width);
    EXPECT_EQ(info.HeightTwips, c.height);
    EXPECT_EQ(info.RecordCount, c.records);
    EXPECT_TRUE(info.HasDrawingRecords);
    EXPECT_TRUE(info.HasEndRecord);
    EXPECT_EQ(image.NaturalWidth(), c.width);
    EXPECT_EQ(image.WidthTW(), c.width);
    std::vector<uint8_t> saved;
    ASSERT_TRUE(image.SaveToData(saved));
    // Nothing is drawn or converted on the way, so the saved data must equal the file.
    EXPECT_EQ(saved, ReadData(c.file));
  }

  std::vector<uint16_t> functions;
  // The callback answers true for each record and so gets to see them all. The 14 calls agree with
  // the RecordCount above, which means that the closing record with function 0 is counted too.
  ASSERT_TRUE(EnumerateWmfRecords(ReadData("drawing.wmf"), [&](uint16_t function, std::span<const uint8_t>) {
    functions.push_back(function);
    return true;
  }));
  ASSERT_EQ(functions.size(), 14u);
  EXPECT_EQ(functions[7], 0x041B);  // the rectangle
  EXPECT_EQ(functions.back(), 0x0000);
  std::vector<uint32_t> types;
  ASSERT_TRUE(EnumerateEmfRecords(ReadData("drawing.emf"), [&](uint32_t type, std::span<const uint8_t>) {
    types.push_back(type);
    return true;
  }));
  // In an EMF the header is itself the first record, type 1, and the end record is type 14. Both
  // belong to the eight in RecordCount.
  EXPECT_EQ(types, (std::vector<uint32_t>{1, 17, 38, 37, 43, 42, 87, 14}));
}

TEST(MetafileImage, RecordsPastTheEndAreRefused) {
  std::vector<uint8_t> wmf = ReadData("drawing.wmf");
  std::vector<uint8_t> longRecord = wmf;
  // The placeable header takes 22 bytes and the WMF header 18, so this is the low byte of the
  // first record's size, which is counted in 16-bit words.
  longRecord[22 + 18] = 0xFF;  // first record claims far more words than there are
  std::vector<uint8_t> shortRecord = wmf;
  // A record needs at least three words, two for its size and one for its function, so a size of 2
  // cannot be right.
  shortRecord[22 + 18] = 2;
  std::vector<uint8_t> cut(wmf.begin(), wmf.begin() + 63);  // ends inside a record
  std::vector<uint8_t> emf = ReadData("drawing.emf");
  std::vector<uint8_t> emfBadSize = emf;
  // The EMF header record is 108 bytes long here. The next record starts with a four-byte type,
  // followed by this size in bytes.
  emfBadSize[108 + 4] = 6;  // not a multiple of four
  // Ends ten bytes into the record that follows the header.
  std::vector<uint8_t> emfCut(emf.begin(), emf.begin() + 118);
  TWPMetafileInfo info;
  EXPECT_FALSE(ReadWmfInfo(longRecord, info));
  EXPECT_FALSE(ReadWmfInfo(shortRecord, info));
  EXPECT_FALSE(ReadWmfInfo(cut, info));
  EXPECT_FALSE(ReadEmfInfo(emfBadSize, info));
  EXPECT_FALSE(ReadEmfInfo(emfCut, info));
  TWPOImage image;
  image.SetTypeString("WMF");
  // The same broken data must be refused by the image as well, not only by the function that reads
  // the metafile's header and records.
  EXPECT_FALSE(image.LoadFromData(longRecord, 0));
  EXPECT_TRUE(image.IsEmpty());
}

TEST(MetafileImage, MetafileFromDocumentTakesTheGivenExtent) {
  std::vector<uint8_t> wmf = ReadData("drawing.wmf");
  const std::vector<uint8_t> bare(wmf.begin() + 22, wmf.end());  // without the placeable header
  TWPOImage image;
  // The extent is given in hundredths of a millimetre: 2540 is one inch, or 1440 twips, and 1270
  // is half of that.
  ASSERT_TRUE(image.CreateFromMetafileData(bare, 8, 2540, 1270));
  EXPECT_EQ(image.NaturalWidth(), 1440);
  EXPECT_EQ(image.NaturalHeight(), 720);
  EXPECT_EQ(image.TypeString(), "WMF");
  TWPOImage fromWindow;
  ASSERT_TRUE(fromWindow.CreateFromMetafileData(bare, 8, 0, 0));
  // With no extent and no placeable header, only the drawing's window extent is left to tell a
  // size. Its 4000 units are taken as pixels, which gives 60000 twips.
  EXPECT_EQ(fromWindow.NaturalWidth(), 4000 * 15);  // the window extent at 96 dpi
}

TEST(PictureData, PngAndGifAreKeptWithTypeAndSizeButNotLoadedByType) {
  TWPOImage image;
  // Loading from a file goes by the type, and these two types are refused. The bytes can be kept
  // only through LoadPictureData, where the caller names the kind.
  EXPECT_FALSE(image.LoadFromFile(DataPath("small.png")));
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_FALSE(image.LoadFromFile(DataPath("small.gif")));
  EXPECT_FALSE(TWPOImage::CanLoadType(".png"));
  // The leading dot and the case of the letters do not matter.
  EXPECT_TRUE(TWPOImage::CanLoadType(".jPeG"));

  struct Case {
    const char* file;
    TWPGraphicKind kind;
    const char* type;
    int width;
    int height;
  };
  const Case cases[] = {{"small.png", TWPGraphicKind::Png, "PNG", 5, 3},
                        {"small.gif", TWPGraphicKind::Gif, "GIF", 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> data = ReadData(c.file);
    TWPOImage kept;
    ASSERT_TRUE(kept.LoadPictureData(c.kind, data));
    EXPECT_EQ(kept.TypeString(), c.type);
    EXPECT_EQ(kept.PixelWidth(), c.width);
    EXPECT_EQ(kept.PixelHeight(), c.height);
    // The data is kept and its size read from the header, but it does not count as a raster
    // picture.
    EXPECT_FALSE(kept.IsRaster());
    std::vector<uint8_t> saved;
    ASSERT_TRUE(kept.SaveToData(saved));
    EXPECT_EQ(saved, data);
    TWPOImage wrong;
    // Nine bytes still contain the signature of either format but not its full dimensions: the
    // height of a GIF ends with the tenth byte, and those of a PNG come later still.
    EXPECT_FALSE(wrong.LoadPictureData(c.kind, std::span<const uint8_t>(data.data(), 9)));
  }
}

TEST(ImageSize, NaturalSizeFitsIntoTheTextArea) {
  TWPRTFDataCollection doc;
  TTextHeader& header = doc.Header();
  // The default page is 12240 wide and 15840 high, which leaves 12240 - 2 * 1620 = 9000 and 15840
  // - 2 * 1420 = 13000.
  header.SetLeftMargin(1620);
  header.SetRightMargin(1620);
  header.SetTopMargin(1420);
  header.SetBottomMargin(1420);  // text area 9000 x 13000
  struct Case {
    const char* name;
    int pixelWidth;
    int pixelHeight;
    int width;
    int height;
  };
  const Case cases[] = {
      {"wide picture scaled by the width", 960, 480, 9000, 4500},
      {"tall picture scaled by the height", 300, 3000, 1300, 13000},
      {"small picture unchanged", 96, 48, 1440, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPOImage image;
    image.SetDocument(&doc);
    TWPBitmap bitmap;
    ASSERT_TRUE(bitmap.Allocate(c.pixelWidth, c.pixelHeight, 8));
    image.AssignBitmap(bitmap);
    int width = 0, height = 0;
    // The size is scaled down by the tighter of the two directions, keeping the proportions. 960 x
    // 480 pixels are 14400 x 7200 twips and shrink by 9000 / 14400 to 9000 x 4500. 300 x 3000
    // pixels are 4500 x 45000 and shrink by 13000 / 45000 to 1300 x 13000. A picture that fits is
    // not enlarged.
    image.NaturalSize(width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  // A page without a positive text area leaves the size alone.
  header.SetLeftMargin(8000);
  header.SetRightMargin(8000);
  TWPOImage image;
  image.SetDocument(&doc);
  TWPBitmap bitmap;
  bitmap.Allocate(960, 480, 24);
  image.AssignBitmap(bitmap);
  EXPECT_EQ(image.NaturalWidth(), 14400);
  TWPOImage empty;
  EXPECT_EQ(empty.NaturalWidth(), 0);
}

TEST(ImageExport, NumberedNamesFromTheBaseNameOnly) {
  TempDir dir;
  TWPOImage image;
  image.AssignBitmap(Gradient(4, 4));
  const std::string folder = dir.path.string();
  // The extension of the given name is dropped, the formatted number appended and the image's own
  // type put behind it. A number already in use is skipped, so the second export becomes obr2, and
  // the slash at the end of its folder is not doubled.
  EXPECT_EQ(image.ExportToFile(folder, "obr.bmp", "%d"), folder + "/obr1.BMP");
  EXPECT_EQ(image.ExportToFile(folder + "/", "obr.bmp", "%d"), folder + "/obr2.BMP");
  // Only the last extension is cut off, so the dot inside "x.y" survives.
  EXPECT_EQ(image.ExportToFile(folder, "x.y.bmp", "_%03d"), folder + "/x.y_001.BMP");
  // Folder parts of the name are dropped, so the file still lands in the given folder.
  EXPECT_EQ(image.ExportToFile(folder, "../../escape.bmp", "%d"), folder + "/escape1.BMP");
  EXPECT_EQ(image.ExportToFile(folder, "same", ""), folder + "/same.BMP");
  EXPECT_EQ(image.ExportToFile(folder, "same", ""), folder + "/same.BMP");  // no number: overwritten
  TWPBitmap back;
  std::ifstream in(folder + "/obr1.BMP", std::ios::binary);
  // The extra brackets around the first iterator are needed: without them the line would declare a
  // function and not a vector.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(ReadBmpFile(bytes, back));
  EXPECT_EQ(back.Width, 4);
  TWPOImage empty;
  EXPECT_EQ(empty.ExportToFile(folder, "none", "%d"), "");
}

TEST(ImageObjects, RegistryAndTextObjectsCarryImages) {
  // The registry finds a class by a picture type such as "bmp" as well as by its class name. The
  // cast gives null if the object is of another class, so the checks cover the class too.
  auto bmp = std::dynamic_pointer_cast<TWPOImage>(TWPObjectClassRegistry::Create("bmp"));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->TypeString(), "BMP");
  EXPECT_NE(std::dynamic_pointer_cast<TWPOImage>(TWPObjectClassRegistry::Create("TWPOJpgImage")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TWPOShape>(TWPObjectClassRegistry::Create("TWPOShape")), nullptr);

  TWPRTFDataCollection doc;
  TParagraph* par = doc.Body()->FirstPar();
  // The new image has no picture yet and takes its size from the 1440 x 720 given here.
  TWPTextObj* object = doc.ObjectEnv().InsertObject("TWPOImage", 1440, 720, par, 0);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ObjType(), wpobjImage);
  ASSERT_NE(dynamic_cast<TWPOImage*>(object->Embedded()), nullptr);
  EXPECT_EQ(object->Embedded()->WidthTW(), 1440);

  // Data of a stored object without a type is recognised by its first bytes.
  const std::vector<uint8_t> bmpData = ReadData("rgb24.bmp");
  EXPECT_TRUE(object->LoadObjectData("TWPOImage", EncodeBase64(bmpData.data(), bmpData.size())));
  auto* loaded = dynamic_cast<TWPOImage*>(object->Embedded());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->PixelWidth(), 7);

  TWPTextObj* pasted = par->AppendNewObject(wpobjCustom, false, false);
  // The custom object turns into an image object. 960 x 480 pixels would be 14400 x 7200 twips, so
  // the picture is fitted to the width of 8480, and the height follows as 7200 * 8480 / 14400 =
  // 4240.
  ASSERT_TRUE(SetGraphic(*pasted, Gradient(960, 480)));
  EXPECT_EQ(pasted->ObjType(), wpobjImage);
  EXPECT_EQ(pasted->Width(), 8480);  // fitted into the default text area of 12240 - 2 x 1880
  EXPECT_EQ(pasted->Height(), 4240);
  const std::vector<uint8_t> broken = {1, 2, 3};
  TWPTextObj other;
  // Data that cannot be recognised leaves the object without an embedded image, not with an empty
  // one.
  EXPECT_FALSE(SetGraphic(other, broken));
  EXPECT_EQ(other.Embedded(), nullptr);

  // A clone for another document copies the picture.
  TWPRTFDataCollection second;
  auto copy = pasted->Clone(second.Body()->FirstPar());
  ASSERT_NE(copy->Embedded(), nullptr);
  // The two documents must not share one image object, so the pointers have to differ while the
  // picture is the same.
  EXPECT_NE(copy->Embedded(), pasted->Embedded());
  EXPECT_EQ(dynamic_cast<TWPOImage*>(copy->Embedded())->PixelWidth(), 960);
}

TEST(ShapeObject, GeometryFollowsPenAndShape) {
  struct Case {
    const char* name;
    TShapeType shape;
    int pen;
    TWPShapeGeometry expected;
  };
  // All cases use the box at 10, 20 of 100 x 50. The outline is moved in by half the pen and
  // shrinks by the pen less one: a pen of 4 gives 10 + 2, 20 + 2, 100 - 3 and 50 - 3. A pen of 0
  // counts like 1. Square and circle use the shorter side, 50, and are centred by (100 - 50) / 2 =
  // 25, hence the x of 35.
  const Case cases[] = {
      {"rectangle, pen 1", stRectangle, 1, {10, 20, 100, 50, 0, false}},
      {"rectangle, pen 4", stRectangle, 4, {12, 22, 97, 47, 0, false}},
      {"rectangle, pen 0", stRectangle, 0, {10, 20, 100, 50, 0, false}},
      {"square centred", stSquare, 1, {35, 20, 50, 50, 0, false}},
      {"round rectangle", stRoundRect, 1, {10, 20, 100, 50, 12, false}},
      {"circle", stCircle, 1, {35, 20, 50, 50, 0, true}},
      {"ellipse", stEllipse, 1, {10, 20, 100, 50, 0, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPOShape shape;
    shape.SetShape(c.shape);
    TWPPen pen;
    pen.Width = c.pen;
    shape.SetPen(pen);
    const TWPShapeGeometry g = shape.Geometry(10, 20, 100, 50);
    EXPECT_EQ(g.X, c.expected.X);
    EXPECT_EQ(g.Y, c.expected.Y);
    EXPECT_EQ(g.Width, c.expected.Width);
    EXPECT_EQ(g.Height, c.expected.Height);
    EXPECT_EQ(g.CornerSize, c.expected.CornerSize);
    EXPECT_EQ(g.Ellipse, c.expected.Ellipse);
  }
}

TEST(FloatingPicture, WrapFlagsAndPlacement) {
  struct Case {
    const char* name;
    int wrap;
    bool behind;
    int x;
    int expected;
  };
  // Page 12000 wide, margins 1000: threshold (10000 / 6) / 2 = 833.
  const Case cases[] = {
      {"auto, more room on the left", 0, false, 8000, wpwfTextLeft},
      {"auto, more room on the right", 0, false, 2000, wpwfTextRight},
      {"auto, equal rooms", 0, false, 4500, wpwfTextRight},
      {"auto, no room on either side", 0, false, 1500, wpwfNoTextBeside},
      {"left only", 1, false, 0, wpwfTextLeft},
      {"right only", 2, false, 0, wpwfTextRight},
      {"through, behind text", 3, true, 0, wpwfBehindText},
      {"both sides", 4, false, 0, wpwfTextLeft | wpwfTextRight},
      {"above and below", 6, false, 0, wpwfNoTextBeside},
  };
  // The automatic cases compare the room between picture and margins. At x = 8000 with width 3000
  // there are 7000 on the left and none on the right; at 4500 both sides have 3500, and the right
  // wins. At 1500 with width 9200 only 500 and 300 are left, both below the threshold, so no text
  // goes beside the picture.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPTextObj object(wpobjImage);
    object.SetWrap(c.wrap);
    object.SetFlag(wpobjfBehindText, c.behind);
    // One side is made a std::string so that the texts are compared; two plain character pointers
    // would compare their addresses.
    const int width = c.name == std::string("auto, no room on either side") ? 9200 : 3000;
    EXPECT_EQ(FloatingWrapFlags(object, c.x, width, 12000, 1000, 1000), c.expected);
  }
  TWPTextObj aligned(wpobjImage);
  aligned.SetRelX(77);
  // Without an alignment flag the stored offset is returned and the margin and widths are not
  // used.
  EXPECT_EQ(AlignedRelX(aligned, 1000, 9000, 2000), 77);
  aligned.SetObjFlags(wpobjfAlignRight);
  // The left margin is 1000, the text area 9000 wide and the picture 2000. Right alignment gives
  // 1000 + 9000 - 2000 = 8000, and centring gives 1000 + (9000 - 2000) / 2 = 4500.
  EXPECT_EQ(AlignedRelX(aligned, 1000, 9000, 2000), 8000);
  aligned.SetObjFlags(wpobjfAlignCenter);
  EXPECT_EQ(AlignedRelX(aligned, 1000, 9000, 2000), 4500);
  aligned.SetObjFlags(wpobjfAlignInMargin);
  // A picture of 500 at 387 ends at 887, inside the left margin and 113 twips before the text area
  // begins.
  EXPECT_EQ(AlignedRelX(aligned, 1000, 9000, 500), 387);

  int x = 11000, y = -300;
  ClampToPage(x, y, 2000, 1000, 12000, 16000);
  // The right edge may not pass the page width, so x is at most 12000 - 2000 = 10000. In the same
  // way y is at most 16000 - 1000 = 15000 further down.
  EXPECT_EQ(x, 10000);
  EXPECT_EQ(y, 0);  // paragraph-relative pictures stay below the page top too
  x = -50;
  y = 15500;
  ClampToPage(x, y, 2000, 1000, 12000, 16000);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 15000);
}

namespace {

// The binary data of every "{\pict ...}" group of an RTF text, nested groups and control words skipped.
std::vector<std::vector<uint8_t>> PictureData(const std::string& rtf) {
  std::vector<std::vector<uint8_t>> pictures;
  for (size_t start = rtf.find("{\\pict"); start != std::string::npos; start = rtf.find("{\\pict", start + 1)) {
    std::vector<uint8_t> bytes;
    // The scan begins at the group's own brace, which raises the depth to 1. Hex digits count only
    // at this level, and the brace that brings the depth back to 0 ends the picture.
    int depth = 0;
    int nibbles = 0;
    uint8_t current = 0;
    for (size_t i = start; i < rtf.size(); ++i) {
      const char c = rtf[i];
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth == 0) break;
      } else if (depth > 1) {
        // Has to come before the tests for control words and digits, or letters such as "a" to "f"
        // in the text of a nested group would be taken for picture data.
        continue;
      } else if (c == '\\') {
        // A control word, its number and one delimiting blank.
        size_t j = i + 1;
        while (j < rtf.size() && (std::isalnum(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-')) ++j;
        if (j == i + 1) ++j;  // a control symbol
        // The loop adds one to i afterwards, so i is left on the last character used: the
        // delimiting blank if there is one, otherwise the end of the word. A second blank, or a
        // digit after the first, is then read normally.
        i = (j < rtf.size() && rtf[j] == ' ') ? j : j - 1;
      } else if (std::isxdigit(static_cast<unsigned char>(c))) {
        // Setting bit 0x20 turns capital letters into small ones, so both cases work. For "4D" the
        // value is first 4 and then 4 * 16 + 13 = 77, and the byte is stored after the second
        // digit. Line breaks between digits match no branch and do no harm.
        current = static_cast<uint8_t>(current * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10));
        if (++nibbles % 2 == 0) {
          bytes.push_back(current);
          current = 0;
        }
      }
    }
    // A group without any hex digits is left out of the result, so each entry holds at least one
    // byte.
    if (!bytes.empty()) pictures.push_back(std::move(bytes));
  }
  return pictures;
}

TWPGraphicKind SniffKind(const std::vector<uint8_t>& data) {
  // Each test checks the size first, so short data is never read past its end.
  if (data.size() >= 4 && data[0] == 0x89 && data[1] == 'P') return TWPGraphicKind::Png;
  if (data.size() >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') return TWPGraphicKind::Gif;
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) return TWPGraphicKind::Jpeg;
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return TWPGraphicKind::Bitmap;
  // The rest is taken for a metafile, without a check of its own. Data that is none of these kinds
  // reaches LoadPictureData under this kind, and refusing it is left to that call.
  return TWPGraphicKind::Metafile;
}

}  // namespace

TEST(CorpusPictures, PicturesInRealDocumentsAreKeptWithTypeAndSize) {
  const std::filesystem::path folder = std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "corpus not present";
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".rtf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::vector<uint8_t>& data : PictureData(rtf)) {
      // Names the document in a failure message, as the picture data alone would not tell where it
      // came from.
      SCOPED_TRACE(entry.path().filename().string());
      TWPOImage image;
      // Stops the whole test at the first picture that is refused, since its size and bytes would
      // have no meaning.
      ASSERT_TRUE(image.LoadPictureData(SniffKind(data), data));
      EXPECT_GT(image.PixelWidth(), 0);
      EXPECT_GT(image.PixelHeight(), 0);
      std::vector<uint8_t> saved;
      ASSERT_TRUE(image.SaveToData(saved));
      EXPECT_EQ(saved, data);
      ++pictures;
    }
  }
  // Without a lower bound the test would also pass if the scan found no pictures at all and the
  // checks in the loop never ran.
  EXPECT_GE(pictures, 3);
}

TEST(PictureRecords, HeadAndPayloadAreLaidOutLittleEndian) {
  const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
  const std::vector<uint8_t> data = MakePictureDataRecord(3, false, 640, 480, jpeg);
  // Seven 32-bit numbers make a head of 28 bytes, and the four bytes of the JPEG follow. The test
  // stops on another size, because the reads below go up to the last byte.
  ASSERT_EQ(data.size(), 32u);
  // Puts the number together byte by byte, lowest first, so the result does not depend on the byte
  // order of the machine that runs the test.
  auto u32 = [](const std::vector<uint8_t>& d, size_t at) {
    return d[at] | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) | (uint32_t{d[at + 3]} << 24);
  };
  EXPECT_EQ(u32(data, 0), 3001u);
  EXPECT_EQ(u32(data, 4), 120269u);
  EXPECT_EQ(u32(data, 8), 3u);
  EXPECT_EQ(u32(data, 12), 2u);
  EXPECT_EQ(u32(data, 16), 640u);
  EXPECT_EQ(u32(data, 20), 480u);
  // The last number of the head is the length of what follows it, here the four bytes of the
  // picture.
  EXPECT_EQ(u32(data, 24), 4u);
  EXPECT_EQ(std::vector<uint8_t>(data.begin() + 28, data.end()), jpeg);
  const std::vector<uint8_t> reference = MakePictureReferenceRecord(12, 1, 2, 300, 400);
  EXPECT_EQ(u32(reference, 0), 2001u);
  EXPECT_EQ(u32(reference, 16), 300u);
  // The payload is the name "WPTJIF_12", formed with the first argument 12. Its length of 9 counts
  // the characters only, so no closing zero is stored.
  EXPECT_EQ(u32(reference, 24), 9u);
  EXPECT_EQ(std::string(reference.begin() + 28, reference.end()), "WPTJIF_12");
}
