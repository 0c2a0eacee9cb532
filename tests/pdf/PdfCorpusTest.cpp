// Every corpus document exported by zant-convert as PDF: the text a PDF reader extracts from the body area
// of each page equals the document's plain-text export, and the first page looks like zant-convert's PNG of
// it. Scores are printed for every file.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "PdfTestSupport.h"

namespace zant {
namespace {

namespace fs = std::filesystem;

constexpr double kMinTextSimilarity = 0.98;
// Share of pixels of the first page that may differ clearly between the PDF and the PNG rendering.
constexpr double kMaxDifferentPixels = 0.01;
constexpr int kPixelThreshold = 96;  // grey-level difference that counts as different
constexpr int kCompareDpi = 96;

// Documents whose painted page differs from the plain-text export for reasons outside the PDF layer: the
// painter shows these as they are on screen and in the PNG pages.
const std::set<std::string> kPaintedDifferently = {
    "fdo42109",  // a page-number field in the body: shown as "1", left out of plain text
    "fdo36089",  // an EQ field: the painter shows its code
    "fdo44984",  // a form check box painted as a box glyph
    "fdo66565",  // a table wider than the page: cells beyond the paper's edge are not on the page
    // Footnote marks and footnote texts at the foot of the page, which the plain-text export leaves out.
    "copypaste-footnote", "fdo61193", "fdo82076", "fdo82106",
    "fdo47802", "fdo83464",  // text boxes: shown on the page, left out of plain text
    "cp950listleveltext2",  // its list labels are Chinese words, which no label pattern tells from text
    "fdo69384-paste",       // its text is in colour 0 of its table, white: not shown, as LibreOffice shows it
};

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  const fs::path folder = fs::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".rtf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PdfCorpusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    if (CorpusFiles().empty()) GTEST_SKIP() << "no corpus beside the repository";
    if (!HasTool("pdftotext") || !HasTool("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(m_dir.isValid());
  }
  QString Out(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)); }
  QTemporaryDir m_dir;
};

// The body text of each page as pdftotext reads it in content order, headers and footers cut off.
std::string BodyText(const QString& pdf, const fs::path& rtf) {
  auto document = std::make_unique<TWPRTFDataCollection>();
  if (!testing_io::Load(*document, ReadFile(rtf), "AUTO", "rtf")) return std::string();
  TWPLaidOutDocument laidOut(std::move(document));
  laidOut.Source().LayOut();
  std::string text;
  for (int i = 0; i < laidOut.Source().PageCount(); ++i) {
    const TWPVirtPage& page = laidOut.Source().Pages().Page(i);
    const int top = static_cast<int>(std::floor(page.BodyTop / 20.0)) - 1;
    const int height = static_cast<int>(std::ceil((page.BodyBottom - page.BodyTop) / 20.0)) + 2;
    const QString number = QString::number(i + 1);
    text += RunTool("pdftotext", {"-raw", "-enc", "UTF-8", "-f", number, "-l", number, "-x", "0", "-y",
                                  QString::number(top), "-W", QString::number(page.WidthTwips / 20 + 1), "-H",
                                  QString::number(height), pdf, "-"})
                .Out;
  }
  return text;
}

// The page shows list numbers and bullets, which are no part of the text: a leading number ("1", "1.1",
// "2.", "a)", "(iv)") or bullet of a line goes, as the text comparison also drops labels it knows.
std::string WithoutListLabels(const std::string& text) {
  static const QRegularExpression label(QString::fromUtf8(
      "^[ \\t]*(?:[\\x{2022}\\x{25CF}\\x{25AA}\\x{25A0}\\x{2013}\\x{00B7}\\x{F0B7}\\x{F0A7}\\x{F076}\\x{F0D8}\\x{F0FC}\\-\\*]|"
      "\\(?[0-9]+(?:\\.[0-9]+)*[.)]?|\\(?[a-zA-Z][.)]|\\(?[ivxlcdmIVXLCDM]+[.)])[ \\t]+"),
      QRegularExpression::MultilineOption);
  return QString::fromStdString(text).replace(label, QString()).toStdString();
}

TEST_F(PdfCorpusTest, ExtractedTextEqualsThePlainTextExport) {
  const QString textsim = QString::fromStdString((fs::path(ZANT_SHARED_DIR) / "tools" / "textsim.py").string());
  for (const fs::path& rtf : CorpusFiles()) {
    const std::string name = rtf.stem().string();
    SCOPED_TRACE(name);
    const QString pdf = Out(name + ".pdf"), txt = Out(name + ".txt"), extracted = Out(name + ".pdf.txt");
    const QString input = QString::fromStdString(rtf.string());
    const TToolResult exported = RunTool(ZANT_CONVERT, {input, pdf});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    ASSERT_EQ(RunTool(ZANT_CONVERT, {"--options=-codepage65001,", input, txt}).ExitCode, 0);
    QFile file(extracted);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(WithoutListLabels(BodyText(pdf, rtf))));
    file.close();
    const TToolResult ratio = RunTool("python3", {textsim, txt, extracted});
    ASSERT_EQ(ratio.ExitCode, 0) << ratio.Err;
    const double similarity = std::atof(ratio.Out.c_str());
    std::printf("pdf text %-40s %.4f%s\n", name.c_str(), similarity,
                kPaintedDifferently.count(name) ? " (painted differently)" : "");
    if (!kPaintedDifferently.count(name)) {
      EXPECT_GE(similarity, kMinTextSimilarity);
    }
  }
}

// Share of pixels whose grey levels differ clearly, over the area both pictures cover.
double DifferentPixels(const QImage& a, const QImage& b) {
  const int width = std::min(a.width(), b.width()), height = std::min(a.height(), b.height());
  if (width <= 0 || height <= 0) return 1.0;
  int64_t different = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > kPixelThreshold) ++different;
    }
  }
  return static_cast<double>(different) / (int64_t{width} * height);
}

TEST_F(PdfCorpusTest, FirstPageLooksLikeThePngPage) {
  for (const fs::path& rtf : CorpusFiles()) {
    const std::string name = rtf.stem().string();
    SCOPED_TRACE(name);
    const QString input = QString::fromStdString(rtf.string());
    const QString pdf = Out(name + ".pdf"), png = Out(name + ".png"), fromPdf = Out(name + "-pdf");
    ASSERT_EQ(RunTool(ZANT_CONVERT, {input, pdf}).ExitCode, 0);
    ASSERT_EQ(RunTool(ZANT_CONVERT, {input, png, "--page", "1", "--dpi", QString::number(kCompareDpi)}).ExitCode, 0);
    ASSERT_EQ(RunTool("pdftoppm", {"-r", QString::number(kCompareDpi), "-f", "1", "-l", "1", "-singlefile", "-png",
                                   pdf, fromPdf})
                  .ExitCode,
              0);
    const QImage ours(png), theirs(fromPdf + ".png");
    ASSERT_FALSE(ours.isNull());
    ASSERT_FALSE(theirs.isNull());
    EXPECT_LE(std::abs(ours.width() - theirs.width()), 1);
    EXPECT_LE(std::abs(ours.height() - theirs.height()), 1);
    const double share = DifferentPixels(ours, theirs);
    std::printf("pdf pixels %-40s %.4f\n", name.c_str(), share);
    EXPECT_LE(share, kMaxDifferentPixels);
  }
}

}  // namespace
}  // namespace zant
