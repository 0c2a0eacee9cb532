// Metafile headers and record walks, bounds-checked at every step.
#include "WPImageMeta.h"

#include <cmath>
#include <cstdlib>

namespace zant {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kWmfHeaderSize = 18;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr size_t kEmfHeaderMin = 88;
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr uint16_t kMetaEof = 0x0000;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr int kMaxRecords = 10'000'000;

uint16_t U16(std::span<const uint8_t> d, size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); }
int16_t I16(std::span<const uint8_t> d, size_t at) { return static_cast<int16_t>(U16(d, at)); }
uint32_t U32(std::span<const uint8_t> d, size_t at) {
  return d[at] | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) | (uint32_t{d[at + 3]} << 24);
}
int32_t I32(std::span<const uint8_t> d, size_t at) { return static_cast<int32_t>(U32(d, at)); }

int ScaleRounded(int64_t value, int64_t numerator, int64_t denominator) {
  if (denominator == 0) return 0;
  const double scaled = static_cast<double>(value) * static_cast<double>(numerator) / static_cast<double>(denominator);
  if (scaled > 2e9 || scaled < -2e9) return 0;
  return static_cast<int>(std::lround(scaled));
}

}  // namespace

bool IsPlaceableWmf(std::span<const uint8_t> data) { return data.size() >= 4 && U32(data, 0) == kPlaceableKey; }

bool IsEmfData(std::span<const uint8_t> data) {
  return data.size() >= kEmfHeaderMin && U32(data, 0) == kEmrHeader && U32(data, 40) == kEmfSignature;
}

bool IsWmfDrawingRecord(uint16_t function) {
  switch (function) {
    case 0x0213:  // line to
    case 0x0325:  // polyline
    case 0x0324:  // polygon
    case 0x0538:  // poly-polygon
    case 0x041B:  // rectangle
    case 0x061C:  // rounded rectangle
    case 0x0418:  // ellipse
    case 0x0817:  // arc
    case 0x081A:  // pie
    case 0x0830:  // chord
    case 0x041F:  // set pixel
    case 0x0521:  // text out
    case 0x0A32:  // extended text out
    case 0x0922:  // bit blt
    case 0x0B23:  // stretch blt
    case 0x0940:  // DIB bit blt
    case 0x0B41:  // DIB stretch blt
    case 0x0F43:  // stretch DIB
    case 0x0D33:  // set DIB to device
    case 0x061D:  // pattern blt
      return true;
    default:
      return false;
  }
}

bool IsEmfDrawingRecord(uint32_t type) {
  switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:  // poly Bezier, polygon, polyline and their kin
    case 15:                                                  // set pixel
    case 42: case 43: case 44: case 45: case 46: case 47:     // ellipse, rectangle, round rect, arc, chord, pie
    case 54: case 55: case 56:                                // line to, arc to, poly draw
    case 62: case 63: case 64:                                // fill, stroke-and-fill, stroke path
    case 76: case 77: case 78: case 79: case 80: case 81:     // bit blt, stretch blt, mask blt, plg blt, DIBs
    case 83: case 84:                                         // extended text out
    case 85: case 86: case 87: case 88: case 89: case 90: case 91: case 92:  // 16-bit poly records
    case 96: case 97:                                         // poly text out
    case 114:                                                 // alpha blend
    case 116:                                                 // transparent blt
      return true;
    default:
      return false;
  }
}

bool EnumerateWmfRecords(std::span<const uint8_t> data, const TWmfRecordVisitor& visit, TWPMetafileInfo* info) {
  TWPMetafileInfo local;
  TWPMetafileInfo& out = info != nullptr ? *info : local;
  out = TWPMetafileInfo();
  size_t pos = 0;
  if (IsPlaceableWmf(data)) {
    if (data.size() < kPlaceableSize) return false;
    out.Placeable = true;
    const int left = I16(data, 6), top = I16(data, 8), right = I16(data, 10), bottom = I16(data, 12);
    const int inch = U16(data, 14);
    if (inch > 0) {
      out.WidthTwips = ScaleRounded(std::abs(right - left), 1440, inch);
      out.HeightTwips = ScaleRounded(std::abs(bottom - top), 1440, inch);
    }
    pos = kPlaceableSize;
  }
  if (data.size() < pos + kWmfHeaderSize) return false;
  const uint16_t type = U16(data, pos);
  const uint16_t headerWords = U16(data, pos + 2);
  if ((type != 1 && type != 2) || headerWords != 9) return false;
  pos += kWmfHeaderSize;
  int windowExtX = 0, windowExtY = 0;
  while (pos < data.size()) {
    if (data.size() - pos < 6) return false;
    const uint32_t words = U32(data, pos);
    const uint16_t function = U16(data, pos + 4);
    if (words < 3 || words > (data.size() - pos) / 2) return false;
    const size_t bytes = size_t{words} * 2;
    if (++out.RecordCount > kMaxRecords) return false;
    const std::span<const uint8_t> params = data.subspan(pos + 6, bytes - 6);
    if (function == kMetaEof) {
      out.HasEndRecord = true;
      if (visit) visit(function, params);
      break;
    }
    if (IsWmfDrawingRecord(function)) out.HasDrawingRecords = true;
    if (function == kMetaSetWindowExt && params.size() >= 4) {
      windowExtY = I16(params, 0);
      windowExtX = I16(params, 2);
    }
    if (visit && !visit(function, params)) break;
    pos += bytes;
  }
  if (!out.Placeable && windowExtX != 0 && windowExtY != 0) {
    // Without a placeable header the window extent is the only size the data gives; taken at 96 dpi.
    out.WidthTwips = std::abs(windowExtX) * 15;
    out.HeightTwips = std::abs(windowExtY) * 15;
  }
  return true;
}

bool EnumerateEmfRecords(std::span<const uint8_t> data, const TEmfRecordVisitor& visit, TWPMetafileInfo* info) {
  TWPMetafileInfo local;
  TWPMetafileInfo& out = info != nullptr ? *info : local;
  out = TWPMetafileInfo();
  out.Enhanced = true;
  if (!IsEmfData(data)) return false;
  const uint32_t headerSize = U32(data, 4);
  if (headerSize < kEmfHeaderMin || headerSize > data.size() || headerSize % 4 != 0) return false;
  const int64_t frameLeft = I32(data, 24), frameTop = I32(data, 28), frameRight = I32(data, 32),
                frameBottom = I32(data, 36);
  // The frame is in hundredths of a millimetre.
  out.WidthTwips = ScaleRounded(std::llabs(frameRight - frameLeft), 1440, 2540);
  out.HeightTwips = ScaleRounded(std::llabs(frameBottom - frameTop), 1440, 2540);
  size_t pos = 0;
  while (pos < data.size()) {
    if (data.size() - pos < 8) return false;
    const uint32_t type = U32(data, pos);
    const uint32_t size = U32(data, pos + 4);
    if (size < 8 || size % 4 != 0 || size > data.size() - pos) return false;
    if (++out.RecordCount > kMaxRecords) return false;
    const std::span<const uint8_t> record = data.subspan(pos, size);
    if (type == kEmrEof) {
      out.HasEndRecord = true;
      if (visit) visit(type, record);
      break;
    }
    if (IsEmfDrawingRecord(type)) out.HasDrawingRecords = true;
    if (visit && !visit(type, record)) break;
    pos += size;
  }
  return true;
}

bool ReadWmfInfo(std::span<const uint8_t> data, TWPMetafileInfo& info) { return EnumerateWmfRecords(data, {}, &info); }

bool ReadEmfInfo(std::span<const uint8_t> data, TWPMetafileInfo& info) { return EnumerateEmfRecords(data, {}, &info); }

int MetafileExtentToTwips(int extent, int mappingMode) {
  switch (mappingMode) {
    case 1: return ScaleRounded(extent, 1440, 96);    // text: pixels
    case 2: return ScaleRounded(extent, 1440, 254);   // low metric: 0.1 mm
    case 3: return ScaleRounded(extent, 1440, 2540);  // high metric: 0.01 mm
    case 4: return ScaleRounded(extent, 1440, 100);   // low English: 0.01 in
    case 5: return ScaleRounded(extent, 1440, 1000);  // high English: 0.001 in
    case 6: return extent;                            // twips
    default: return ScaleRounded(extent, 1440, 2540);  // isotropic, anisotropic: 0.01 mm
  }
}

}  // namespace zant
