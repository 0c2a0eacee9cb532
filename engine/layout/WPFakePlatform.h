// A platform with one exactly predictable font, for layout tests: at 1440 units per inch and 11 pt every
// character is 100 units wide, the ascent is 800 and the descent 200; other sizes and resolutions scale.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Platform.h"

namespace zant {

class TWPFakePlatform : public IWPPlatform {
 public:
  std::shared_ptr<IWPFont> CreateFont(const TWPFontRequest& request) override;
  bool FontExists(const std::string& name) override;
  std::unique_ptr<IWPPictureRecorder> BeginPicture(int width, int height) override;
  int ScreenResolution() const override { return 96; }
  // PNG and GIF data "decode" to a grey picture of the size their headers give (at most 4096 x 4096).
  bool DecodePicture(std::span<const uint8_t> data, TWPCanvasBitmap& pixels) override;
  int PicturesDecoded() const { return m_picturesDecoded; }

  // Families reported as not installed (compared without regard to case).
  void SetMissingFonts(std::set<std::string> names) { m_missing = std::move(names); }
  // Characters the fake cannot measure (its MeasureRun fails for runs holding them).
  void SetUnmeasurable(char16_t ch) { m_unmeasurable = ch; }
  int FontsCreated() const { return m_fontsCreated; }
  // Every font asked for, in order.
  const std::vector<TWPFontRequest>& Requests() const { return m_requests; }

 private:
  std::set<std::string> m_missing;
  char16_t m_unmeasurable = 0;
  int m_fontsCreated = 0;
  std::vector<TWPFontRequest> m_requests;
  int m_picturesDecoded = 0;
};

// A canvas that writes every call as one text line, for checking what painting asks for.
class TWPRecordingCanvas : public IWPCanvas {
 public:
  void DrawTextRun(const IWPFont& font, int x, int y, const char16_t* text, int count, const int* advances,
                   uint32_t color) override;
  void DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width, TWPPenStyle style) override;
  void DrawRect(const TWPRect& rect, uint32_t color, int width, TWPPenStyle style) override;
  void FillRect(const TWPRect& rect, uint32_t color) override;
  void DrawImage(const TWPRect& target, const TWPCanvasBitmap& image) override;
  void DrawPicture(const TWPRect& target, const IWPRecordedPicture& picture) override;
  void InvertRect(const TWPRect& rect) override;
  void SetClip(const TWPRect& rect) override;
  void RestoreClip() override;
  void DrawPolygons(const std::vector<std::vector<TWPPoint>>& figures, bool closed,
                    const TWPShapeStyle& style) override;
  void DrawEllipse(const TWPRect& rect, const TWPShapeStyle& style) override;

  const std::vector<std::string>& Calls() const { return m_calls; }

 private:
  std::vector<std::string> m_calls;
};

}  // namespace zant
