// The editor shows every corpus document's first page at 100 % exactly as zant-convert renders it: the
// same page painter on screen and on paper. zant-view runs under Xvfb (offscreen when Xvfb is missing).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A channel difference above this counts as a differing pixel; a few may differ by rounding.
constexpr int kChannelTolerance = 24;
constexpr double kMaxDifferingShare = 0.002;

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "zant_test_screen_pages";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QGuiApplication> m_app;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// A private X server for the run; stopped with the test.
class TXvfb {
 public:
  bool Start() {
    const QString program = QStandardPaths::findExecutable("Xvfb");
    if (program.isEmpty()) return false;
    for (int display = 70 + static_cast<int>(getpid() % 50); display < 200; ++display) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(display)) || fs::exists("/tmp/.X" + std::to_string(display) + "-lock")) {
        continue;
      }
      m_process.start(program, {":" + QString::number(display), "-screen", "0", "1600x1400x24", "-nolisten", "tcp"});
      if (!m_process.waitForStarted(3000)) return false;
      for (int i = 0; i < 50 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (m_process.state() != QProcess::Running) continue;
      m_display = ":" + QString::number(display);
      return true;
    }
    return false;
  }
  ~TXvfb() {
    if (m_process.state() == QProcess::Running) {
      m_process.terminate();
      m_process.waitForFinished(3000);
    }
  }
  const QString& Display() const { return m_display; }

 private:
  QProcess m_process;
  QString m_display;
};

bool RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
         QString& errors) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    errors = "timed out";
    return false;
  }
  errors = QString::fromUtf8(process.readAllStandardError());
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Pixels whose channels differ by more than the tolerance.
long long DifferingPixels(const QImage& a, const QImage& b) {
  long long count = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
      if (d > kChannelTolerance) ++count;
    }
  }
  return count;
}

TEST(ScreenPages, FirstPageOnScreenMatchesTheRenderedPage) {
  const fs::path corpus = fs::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() == ".rtf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  TXvfb xvfb;
  QProcessEnvironment viewEnvironment = QProcessEnvironment::systemEnvironment();
  if (xvfb.Start()) {
    viewEnvironment.insert("DISPLAY", xvfb.Display());
    viewEnvironment.insert("QT_QPA_PLATFORM", "xcb");
  } else {
    std::fprintf(stderr, "Xvfb is not installed: zant-view runs on the offscreen platform\n");
    viewEnvironment.insert("QT_QPA_PLATFORM", "offscreen");
  }
  QProcessEnvironment convertEnvironment = QProcessEnvironment::systemEnvironment();
  convertEnvironment.insert("QT_QPA_PLATFORM", "offscreen");
  const fs::path out = fs::path(std::getenv("ZANT_CONFIG_DIR")) / "screen-pages";
  fs::create_directories(out);

  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
  
    const QString printed = QString::fromStdString((out / ("printed-" + file.stem().string() + ".png")).string());
    const QString shown = QString::fromStdString((out / ("shown-" + file.stem().string() + ".png")).string());
    QString errors;
    ASSERT_TRUE(RunProgram(ZANT_CONVERT_EXE, {QString::fromStdString(file.string()), printed, "--page", "1"},
                    convertEnvironment, errors))
        << errors.toStdString();
    ASSERT_TRUE(RunProgram(ZANT_VIEW_EXE, {QString::fromStdString(file.string()), "--screenshot", shown}, viewEnvironment,
                    errors))
        << errors.toStdString();
    const QImage a = QImage(printed).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(shown).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    ASSERT_EQ(a.size(), b.size());
    const long long differing = DifferingPixels(a, b);
    EXPECT_LE(differing, static_cast<long long>(kMaxDifferingShare * a.width() * a.height()))
        << differing << " pixels differ";
  }
}

}  // namespace
