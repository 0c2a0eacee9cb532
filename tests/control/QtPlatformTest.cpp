// The Qt layout platform under the offscreen platform: metrics that scale with the resolution, fallbacks,
// drawing, and a corpus text laid out at 96 and 600 dpi with line breaks that agree.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "WPDocument.h"
#include "WPIo.h"
#include "WPLayoutAttrs.h"
#include "WPQtPlatform.h"
#include "WPRTEPaint.h"

namespace zant {
namespace {

// Checks the Qt platform from single character advances up to whole documents. A global gtest
// environment holds the QGuiApplication that fonts and painters need, so it exists before the
// first test and goes after the last. The smaller tests ask a platform for fonts, measure runs, or
// draw into a QImage and then read its pixels. The two corpus tests lay the same text out at 96
// and then at 600 dpi, keep each pass's line breaks and look every 600 dpi line up among the 96
// dpi ones. The last test follows font names through the resolver to the family Qt finally picks.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a value already set in the environment, so another platform can be
    // chosen from outside. This has to come before the application is constructed, because Qt
    // picks its platform plugin there.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps references to argc and argv for its whole life, so they are static;
    // plain locals would dangle once SetUp returns.
    static int argc = 1;
    static char name[] = "zant_test_control";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QGuiApplication>(argc, argv);
  }
  // gtest deletes the environment object only late in the process, so the application is destroyed
  // here, as soon as the tests are over.
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QGuiApplication> m_app;
};

// The variable exists to make the registration run during static initialization, before the tests
// start. gtest takes ownership of the environment, so nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Sizes are in hundredths of a point, and an inch has 7200 of them. The default 1200 (12 points)
// gives 1200 * 96 / 7200 = 16 pixels at 96 dpi and 100 at 600 dpi. The division truncates: 2000 at
// 96 dpi gives 26, not 26.67.
TWPFontRequest Request(const char* name, int resolution, int size = 1200) {
  TWPFontRequest request;
  request.Name = name;
  request.SizeHundredths = size;
  request.PixelHeight = size * resolution / 7200;
  request.ResolutionX = resolution;
  request.ResolutionY = resolution;
  return request;
}

TEST(QtPlatform, AdvancesScaleWithTheResolution) {
  TWPQtPlatform platform;
  const std::u16string text = u"Příliš žluťoučký kůň úpěl ďábelské ódy";
  int sum96 = 0;
  int sum600 = 0;
  for (int resolution : {96, 600}) {
    auto font = platform.CreateFont(Request("Liberation Serif", resolution));
    // MeasureRun writes one advance for each UTF-16 unit into the caller's array, so the vector
    // gets its full size first.
    std::vector<int> advances(text.size());
    ASSERT_TRUE(font->MeasureRun(text.data(), static_cast<int>(text.size()), advances.data()));
    int sum = 0;
    for (int advance : advances) {
      EXPECT_GE(advance, 0);
      sum += advance;
    }
    (resolution == 96 ? sum96 : sum600) = sum;
    EXPECT_GT(font->Metrics().Ascent, 0);
    EXPECT_GT(font->Metrics().Descent, 0);
  }
  // Unhinted advances: the two sums differ by the resolution ratio within the rounding of each character.
  const double scaled = sum96 * 600.0 / 96.0;
  // An advance rounded at 96 dpi is off by at most half a pixel, which becomes 0.5 * 6.25 = 3.125
  // pixels at 600 dpi. The allowed difference is that much for each character of the text.
  EXPECT_NEAR(sum600, scaled, text.size() * 0.5 * 600.0 / 96.0);
}

TEST(QtPlatform, MissingFamiliesAreSubstitutedButNotReportedAsInstalled) {
  TWPQtPlatform platform;
  EXPECT_TRUE(platform.FontExists("Liberation Sans"));
  // Family names must match without regard to case.
  EXPECT_TRUE(platform.FontExists("liberation sans"));
  // Holds only on a machine where this family is not installed.
  EXPECT_FALSE(platform.FontExists("Wingdings"));
  // CreateFont has to return a usable font whether or not the family is present; a positive width
  // for one letter shows that it measures something.
  auto substitute = platform.CreateFont(Request("Times New Roman", 96));
  int advance = 0;
  const char16_t letter = u'M';
  ASSERT_TRUE(substitute->MeasureRun(&letter, 1, &advance));
  EXPECT_GT(advance, 0);
}

TEST(QtPlatform, CharactersOutsideTheFontAreMeasuredThroughFallback) {
  TWPQtPlatform platform;
  auto font = platform.CreateFont(Request("Liberation Sans", 96));
  const std::u16string text = u"A\u25CFB";  // the black circle is not in Liberation Sans
  std::vector<int> advances(text.size());
  ASSERT_TRUE(font->MeasureRun(text.data(), 3, advances.data()));
  // The circle is at index 1. An advance of zero would place the B on top of it.
  EXPECT_GT(advances[1], 0);
}

TEST(QtPlatform, CanvasDrawsRunsLinesAndPictures) {
  TWPQtPlatform platform;
  QImage image(200, 60, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read. The canvas, declared after it, is destroyed first.
    QPainter painter(&image);
    TWPQtCanvas canvas(painter);
    auto font = platform.CreateFont(Request("Liberation Sans", 96, 2000));
    const std::u16string text = u"Hello";
    std::vector<int> advances(text.size());
    font->MeasureRun(text.data(), 5, advances.data());
    // The clip is the same 100 x 60 area in which dark pixels are counted below. It must be
    // restored before the rectangles are drawn, since they start at x = 150 and would be cut away.
    canvas.SetClip(TWPRect{0, 0, 100, 60});
    canvas.DrawTextRun(*font, 5, 40, text.data(), 5, advances.data(), 0);
    canvas.RestoreClip();
    // Colours carry red in the lowest byte: 0x0000FF is read back as QColor(255, 0, 0), and the
    // 0xFF0000 of the recorded picture as blue.
    canvas.FillRect(TWPRect{150, 10, 160, 20}, 0x0000FF);
    auto recorder = platform.BeginPicture(10, 10);
    recorder->Canvas().FillRect(TWPRect{0, 0, 10, 10}, 0xFF0000);
    auto picture = recorder->Finish();
    // The target rectangle has the recorded size of 10 x 10, so the picture is not scaled, and the
    // pixel checked at (175, 15) is in its middle.
    canvas.DrawPicture(TWPRect{170, 10, 180, 20}, *picture);
  }
  int dark = 0;
  for (int x = 0; x < 100; ++x) {
    for (int y = 0; y < 60; ++y) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  }
  EXPECT_GT(dark, 20) << "the glyph run was drawn";
  EXPECT_EQ(QColor(image.pixel(155, 15)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(image.pixel(175, 15)), QColor(0, 0, 255));
}

// Underline and strike-out are drawn by page painting in their own modes; a run in such a font is glyphs only,
// so with "ii" (no ink below the base line) nothing is drawn under the base line.
TEST(QtPlatform, RunsOfUnderlinedFontsDrawNoDecorations) {
  TWPQtPlatform platform;
  QImage image(400, 400, QImage::Format_ARGB32);
  image.fill(Qt::white);
  TWPFontRequest request = Request("Liberation Sans", 96, 2000);
  request.Style = wpfsUnderline | wpfsStrikeOut;
  auto font = platform.CreateFont(request);
  {
    QPainter painter(&image);
    TWPQtCanvas canvas(painter);
    const std::u16string text = u"ii";
    std::vector<int> advances(text.size());
    font->MeasureRun(text.data(), 2, advances.data());
    canvas.DrawTextRun(*font, 100, 40, text.data(), 2, advances.data(), 0);
  }
  int below = 0;
  for (int x = 0; x < image.width(); ++x) {
    // The run is drawn with its base line at y = 40, so row 41 is the first one below it. The
    // limit of 200 also catches the greyish pixels of a thin, smoothed line.
    for (int y = 41; y < image.height(); ++y) below += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
  }
  EXPECT_EQ(0, below);
}

// Every reference text of the RTF corpus as one document, one paragraph per line.
std::filesystem::path CorpusFolder() { return std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf"; }

std::vector<std::u16string> CorpusParagraphs() {
  std::vector<std::u16string> paragraphs;
  const std::filesystem::path folder = CorpusFolder();
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().string().ends_with(".ref.txt")) files.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting gives the same paragraph sequence on every
  // run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      const QString text = QString::fromUtf8(line.c_str());
      paragraphs.push_back(FromQString(text));
    }
  }
  return paragraphs;
}

TEST(QtPlatform, CorpusTextLaysOutAtScreenAndPrinterResolution) {
  if (!std::filesystem::is_directory(CorpusFolder())) GTEST_SKIP() << "no corpus beside the repository";
  const std::vector<std::u16string> paragraphs = CorpusParagraphs();
  ASSERT_GT(paragraphs.size(), 50u);
  TWPRTFDataCollection doc;
  doc.DefaultFont().SetName("Times New Roman");
  doc.DefaultFont().SetSize(1200);
  TWPRTFDataBlock* body = doc.CheckHasBody();
  bool first = true;
  for (const std::u16string& text : paragraphs) {
    // The body already has a first paragraph, which takes the first text; appending for that one
    // too would leave an empty paragraph at the top.
    TParagraph* p = first ? body->FirstPar() : body->AppendParagraph();
    first = false;
    p->SetText(text, 0);
  }
  TWPQtPlatform platform;
  TWPRTFEnginePaint engine(doc, platform);
  // The width is given in twips, so it stays the same length at both resolutions: 288 pixels at 96
  // dpi and 1800 at 600.
  engine.SetColumnWidthTwips(4320);  // three inches: many lines

  // Indexed by pass, then by paragraph; each entry lists the (first character, count) pairs of
  // that paragraph's lines.
  std::vector<std::vector<std::pair<int, int>>> breaks[2];
  int index = 0;
  for (int resolution : {96, 600}) {
    engine.SetResolution(resolution, resolution);
    ASSERT_NO_THROW(engine.ReformatBlock(*body));
    for (TParagraph* p = body->FirstPar(); p != nullptr; p = p->NextPar()) {
      std::vector<std::pair<int, int>> lines;
      // The layout is used without a null check, so this relies on ReformatBlock having laid out
      // every paragraph of the body.
      for (const TWPLine& line : ParLayout(*p)->Lines) lines.emplace_back(line.First, line.Count);
      breaks[index].push_back(lines);
    }
    ++index;
  }
  int total = 0;
  int same = 0;
  for (size_t k = 0; k < breaks[0].size(); ++k) {
    for (const auto& line : breaks[1][k]) {
      ++total;
      // A line agrees when the same pair occurs in the same paragraph at 96 dpi. One moved break
      // costs two lines: (0,40),(40,38) against (0,41),(41,37) has no pair in common, while later
      // lines can agree again.
      same += std::find(breaks[0][k].begin(), breaks[0][k].end(), line) != breaks[0][k].end() ? 1 : 0;
    }
  }
  ASSERT_GT(total, 100);
  RecordProperty("lines", total);
  RecordProperty("agreeing", same);
  EXPECT_GE(same * 100, total * 95) << same << " of " << total << " lines agree";
}

// Every line of every paragraph in the body, as (paragraph number, first character, count).
std::vector<std::tuple<int, int, int>> LineBreaks(TWPRTFDataBlock& body) {
  std::vector<std::tuple<int, int, int>> breaks;
  int number = 0;
  // The number also advances past paragraphs without a layout, which add no lines. Both passes
  // therefore number the paragraphs alike as long as the document does not change between them.
  for (TParagraph* p = body.FirstPar(); p != nullptr; p = p->NextInDocument(), ++number) {
    if (const TWPParLayout* layout = ParLayout(*p)) {
      for (const TWPLine& line : layout->Lines) breaks.emplace_back(number, line.First, line.Count);
    }
  }
  return breaks;
}

// Real documents, read by the RTF reader, lay out at both resolutions with the same line breaks.
TEST(QtPlatform, CorpusDocumentsLayOutAtScreenAndPrinterResolution) {
  if (!std::filesystem::is_directory(CorpusFolder())) GTEST_SKIP() << "no corpus beside the repository";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder())) {
    if (entry.path().extension() == ".rtf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 50u);
  TWPQtPlatform platform;
  int total = 0;
  int same = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TWPRTFDataCollection doc;
    TWPMemoryStream stream(bytes);
    TWPLoadParams params;
    params.FileName = file.string();
    ASSERT_TRUE(LoadFromStream(doc, stream, params));
    TWPRTFDataBlock& body = *doc.Body();
    TWPRTFEnginePaint engine(doc, platform);
    // The column is 9072 twips, or 6.3 inches, wide.
    engine.SetColumnWidthTwips(11906 - 2 * 1417);
    std::vector<std::tuple<int, int, int>> breaks[2];
    for (int pass = 0; pass < 2; ++pass) {
      const int resolution = pass == 0 ? 96 : 600;
      engine.SetResolution(resolution, resolution);
      // The engine and document are reused for both passes, so the block is invalidated to have it
      // laid out anew at the resolution just set.
      engine.InvalidateBlock(body);
      ASSERT_NO_THROW(engine.ReformatBlock(body));
      breaks[pass] = LineBreaks(body);
    }
    for (const auto& line : breaks[1]) {
      ++total;
      // The tuple starts with the paragraph number, so equal positions in another paragraph do not
      // count as a match.
      if (std::find(breaks[0].begin(), breaks[0].end(), line) != breaks[0].end()) ++same;
    }
  }
  ASSERT_GT(total, 100);
  RecordProperty("lines", total);
  RecordProperty("agreeing", same);
  // The 95 percent is asked of all documents together: with 1000 lines, 50 may differ, wherever
  // they are. Multiplying instead of dividing keeps the integer comparison exact.
  EXPECT_GE(same * 100, total * 95) << same << " of " << total << " lines agree";
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

// Windows charset names and the common Office fonts resolve to installed families with the same advance
// widths; installed names stay as they are.
TEST(QtFontResolution, CharsetSuffixesAndOfficeFontsResolveToInstalledFamilies) {
  struct TCase {
    const char* Name;
    const char* Expected;  // when this family is installed
  };
  const TCase cases[] = {
      {"Arial CE", "Liberation Sans"},           {"Times New Roman CE", "Liberation Serif"},
      {"Times New Roman Cyr", "Liberation Serif"}, {"Courier New Baltic", "Liberation Mono"},
      {"Calibri", "Carlito"},                    {"Cambria", "Caladea"},
      {"DejaVu Sans", "DejaVu Sans"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!QFontDatabase::hasFamily(QString::fromLatin1(c.Expected))) {
      std::printf("%s is not installed: not checked\n", c.Expected);
      // GTEST_SKIP would end the whole test, so a family that is missing only passes over its own
      // case.
      continue;
    }
    const QString resolved = ResolveFontFamily(c.Name);
    // Where the Windows family itself is installed it is used instead.
    if (!QFontDatabase::hasFamily(resolved) || resolved == QString::fromLatin1(c.Expected) ||
        !QString::fromLatin1(c.Name).startsWith(resolved)) {
      // The comparison is left out only when the result is an installed family, other than the
      // expected one, whose name begins the requested name. "Arial CE" may thus resolve to an
      // installed "Arial", but "DejaVu Sans" for it would fail.
      EXPECT_EQ(std::string(c.Expected), resolved.toStdString());
    }
    TWPFontRequest request;
    request.Name = c.Name;
    request.SizeHundredths = 1100;
    request.ResolutionX = request.ResolutionY = 1440;
    TWPQtFont font(request);
    // QFontInfo reports the family Qt really matched, not the one asked for, so a font built from
    // the raw name must end up where the resolved name does.
    EXPECT_EQ(QFontInfo(font.Font()).family().toStdString(), QFontInfo(QFont(resolved)).family().toStdString());
  }
}

}  // namespace
}  // namespace zant
