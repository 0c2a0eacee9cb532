// Pictures through the Qt platform: PNG and GIF decoded with QImage, metafile figures filled and outlined on a
// QPainter, under the offscreen platform.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

#include "WPMetafile.h"
#include "WPQtPlatform.h"

namespace zant {
namespace {

class QtPicturesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (QGuiApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "zant_test_qt_pictures";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QGuiApplication> m_app;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtPicturesEnvironment);

std::vector<uint8_t> Bytes(const QByteArray& data) { return std::vector<uint8_t>(data.begin(), data.end()); }

TEST(QtPictures, PngAndGifAreDecodedWithTransparencyOnWhite) {
  QImage source(3, 2, QImage::Format_ARGB32);
  source.fill(QColor(0, 0, 255));
  source.setPixelColor(2, 1, QColor(0, 0, 0, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.save(&buffer, "PNG"));
  TWPQtPlatform platform;
  TWPCanvasBitmap pixels;
  ASSERT_TRUE(platform.DecodePicture(Bytes(png), pixels));
  EXPECT_EQ(pixels.Width, 3);
  EXPECT_EQ(pixels.Height, 2);
  EXPECT_EQ(pixels.Pixels[0], 0xFF0000FFu);
  EXPECT_EQ(pixels.Pixels[5], 0xFFFFFFFFu);
  // The smallest GIF: one red pixel.
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0x2C, 0, 0,
                               0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
  TWPCanvasBitmap red;
  ASSERT_TRUE(platform.DecodePicture(std::vector<uint8_t>(std::begin(gif), std::end(gif)), red));
  ASSERT_EQ(red.Pixels.size(), 1u);
  EXPECT_EQ(red.Pixels[0], 0xFFFF0000u);
  // Other formats and broken data are not decoded here.
  QByteArray jpeg;
  QBuffer jpegBuffer(&jpeg);
  jpegBuffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.save(&jpegBuffer, "JPG"));
  TWPCanvasBitmap none;
  EXPECT_FALSE(platform.DecodePicture(Bytes(jpeg), none));
  EXPECT_FALSE(platform.DecodePicture(std::vector<uint8_t>(png.begin(), png.begin() + 20), none));
}

std::vector<uint8_t> FixtureBytes(const char* name) {
  QFile file(QString(ZANT_TEST_FIXTURES) + "/image/" + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return Bytes(file.readAll());
}

// A photo-sized picture is decoded scaled down instead of being refused by Qt's allocation limit.
TEST(QtPictures, LargePicturesAreDecodedScaledDown) {
  const std::vector<uint8_t> png = FixtureBytes("large-8000x6000.png");
  ASSERT_FALSE(png.empty());
  TWPQtPlatform platform;
  TWPCanvasBitmap pixels;
  ASSERT_TRUE(platform.DecodePicture(png, pixels));
  EXPECT_LE(int64_t{pixels.Width} * pixels.Height, TWPQtPlatform::kMaxShownPixels);
  EXPECT_GT(int64_t{pixels.Width} * pixels.Height, TWPQtPlatform::kMaxShownPixels * 9 / 10);
  EXPECT_NEAR(double(pixels.Width) / pixels.Height, 8000.0 / 6000.0, 0.01);
  const size_t middleRow = static_cast<size_t>(pixels.Height / 2) * static_cast<size_t>(pixels.Width);
  EXPECT_EQ(pixels.Pixels[middleRow + 10], 0xFF2040C0u);
  EXPECT_EQ(pixels.Pixels[middleRow + static_cast<size_t>(pixels.Width) - 10], 0xFFFFFF00u);
}

// Letters far larger than the device shows are filled as outlines: the visible part is drawn.
TEST(QtPictures, HugeLettersAreDrawnAsOutlines) {
  TWPQtPlatform platform;
  TWPFontRequest request;
  request.Name = "Liberation Sans";
  request.ResolutionX = request.ResolutionY = 1440;
  request.SizeHundredths = 20000 * 7200 / 1440;  // an em of 20000 layout units
  request.PixelHeight = 20000;
  const std::shared_ptr<IWPFont> font = platform.CreateFont(request);
  QImage image(300, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.scale(300.0 / 1440, 300.0 / 1440);
    TWPQtCanvas canvas(painter);
    const char16_t letter = u'H';
    const int advance = 15000;
    // The left stem of the H covers the picture.
    canvas.DrawTextRun(*font, -1000, 10000, &letter, 1, &advance, 0);
  }
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
  }
  EXPECT_GT(dark, 300 * 300 / 4);
}

TEST(QtPictures, MetafileFiguresAreFilledOnThePainter) {
  // A placeable metafile of 100 x 100 units: a blue brush, a red pen and a rectangle 20..80.
  std::vector<uint8_t> wmf;
  auto put16 = [&](int v) {
    wmf.push_back(static_cast<uint8_t>(v & 0xFF));
    wmf.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  auto record = [&](int function, std::initializer_list<int> words) {
    put16(static_cast<int>(3 + words.size()));
    put16(0);
    put16(function);
    for (const int w : words) put16(w);
  };
  for (const int w : {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 1440, 0, 0, 0}) put16(w);
  for (const int w : {1, 9, 0x300, 0, 0, 2, 0, 0, 0}) put16(w);
  record(0x02FC, {0, 0x0000, 0xFF, 0});      // blue brush (0x00FF0000)
  record(0x012D, {0});
  record(0x02FA, {0, 1, 0, 0x00FF, 0});      // red pen
  record(0x012D, {1});
  record(0x041B, {80, 80, 20, 20});
  record(0x0000, {});
  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TWPQtCanvas canvas(painter);
    TWPQtPlatform platform;
    ASSERT_TRUE(PlayMetafile(wmf, canvas, &platform, TWPRect{0, 0, 100, 100}).Ok);
  }
  EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(20, 50), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 255, 255));
}

}  // namespace
}  // namespace zant
