// Paints arbitrary bytes as a WMF or EMF picture through the Qt canvas, as page painting does at print
// resolution: the player may hand Qt nothing that makes it allocate without bound.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "WPMetafile.h"
#include "WPQtPlatform.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANT_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZANT_FUZZ_ASAN 1
#endif

#ifdef ZANT_FUZZ_ASAN
// Under the address sanitizer the address space cannot be limited; its resident-memory limit stands in.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=1536"; }
#endif
// Fontconfig keeps its configuration to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

using namespace zant;

namespace {

constexpr int kDeviceDpi = 300;
constexpr int kLayoutDpi = 1440;

// The offscreen platform, made once; without the address sanitizer the process may use at most 1.5 GB of
// address space, so a picture that makes Qt allocate without bound fails the replay instead of the machine.
QGuiApplication& Application() {
  static int argc = 1;
  static char name[] = "fuzz_metafile_qt";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QGuiApplication> application = [] {
#ifndef ZANT_FUZZ_ASAN
    const rlim_t limit = rlim_t{1536} << 20;
    rlimit current{};
    if (getrlimit(RLIMIT_AS, &current) == 0 && (current.rlim_cur == RLIM_INFINITY || current.rlim_cur > limit)) {
      current.rlim_cur = limit;
      setrlimit(RLIMIT_AS, &current);
    }
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  return *application;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Application();
  std::vector<uint8_t> bytes(data, data + size);
  // A picture of 2 by 1.5 inches on a page painted at 300 dots per inch.
  QImage image(2 * kDeviceDpi, 3 * kDeviceDpi / 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  TWPQtPlatform platform;
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(qreal(kDeviceDpi) / kLayoutDpi, qreal(kDeviceDpi) / kLayoutDpi);
    TWPQtCanvas canvas(painter);
    const TWPRect target{0, 0, 2 * kLayoutDpi, 3 * kLayoutDpi / 2};
    const TWPMetafilePlayResult result =
        PlayMetafile(std::span<const uint8_t>(bytes.data(), bytes.size()), canvas, &platform, target);
    if (!result.Ok) PaintMetafilePlaceholder(canvas, target);
  }
  return 0;
}
