// Plays arbitrary bytes as a WMF or EMF picture; the player may not crash, hang or read past a record.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "WPFakePlatform.h"
#include "WPMetafile.h"

using namespace zant;

namespace {

// Counts calls instead of recording them, so that long inputs stay fast.
class TCountingCanvas : public IWPCanvas {
 public:
  void DrawTextRun(const IWPFont&, int, int, const char16_t*, int, const int*, uint32_t) override { ++calls; }
  void DrawLine(int, int, int, int, uint32_t, int, TWPPenStyle) override { ++calls; }
  void DrawRect(const TWPRect&, uint32_t, int, TWPPenStyle) override { ++calls; }
  void FillRect(const TWPRect&, uint32_t) override { ++calls; }
  void DrawImage(const TWPRect&, const TWPCanvasBitmap& image) override {
    // Every pixel the player promised must be there.
    if (image.Pixels.size() < static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) __builtin_trap();
    ++calls;
  }
  void DrawPicture(const TWPRect&, const IWPRecordedPicture&) override { ++calls; }
  void SetClip(const TWPRect&) override { ++depth; }
  void RestoreClip() override { --depth; }
  long calls = 0;
  int depth = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's length, so that a read past its end is caught by the sanitizer.
  std::vector<uint8_t> bytes(data, data + size);
  TWPFakePlatform platform;
  TCountingCanvas canvas;
  TWPMetafileLimits limits;
  limits.MaxRecords = 20000;
  limits.MaxPoints = 200000;
  limits.MaxBitmapPixels = 1 << 20;
  PlayMetafile(std::span<const uint8_t>(bytes.data(), bytes.size()), canvas, &platform, TWPRect{0, 0, 800, 600},
               limits);
  if (canvas.depth != 0) __builtin_trap();
  return 0;
}
