// Windows metafiles (WMF with or without the placeable header, and EMF) as image objects keep them: the
// original bytes, the natural size from the headers, and a checked walk over the records. Drawing the
// records is the painting layer's work.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace zant {

struct TWPMetafileInfo {
  bool Enhanced = false;
  bool Placeable = false;
  int WidthTwips = 0;  // natural size; 0 when the data does not say
  int HeightTwips = 0;
  int RecordCount = 0;           // records walked, the end record included
  bool HasDrawingRecords = false;  // lines, curves, polygons, rectangles, ellipses, arcs, text or bitmaps
  bool HasEndRecord = false;
};

// Visitors get each record's function or type and its bytes (WMF: the parameters after the 6-byte record
// head; EMF: the whole record). Returning false stops the walk.
using TWmfRecordVisitor = std::function<bool(uint16_t function, std::span<const uint8_t> params)>;
using TEmfRecordVisitor = std::function<bool(uint32_t type, std::span<const uint8_t> record)>;

// Walk and check; false for malformed data (a header or record that does not fit, a wrong signature).
bool EnumerateWmfRecords(std::span<const uint8_t> data, const TWmfRecordVisitor& visit, TWPMetafileInfo* info = nullptr);
bool EnumerateEmfRecords(std::span<const uint8_t> data, const TEmfRecordVisitor& visit, TWPMetafileInfo* info = nullptr);

bool ReadWmfInfo(std::span<const uint8_t> data, TWPMetafileInfo& info);
bool ReadEmfInfo(std::span<const uint8_t> data, TWPMetafileInfo& info);
bool IsEmfData(std::span<const uint8_t> data);
bool IsPlaceableWmf(std::span<const uint8_t> data);

// Whether a record of the kind draws something.
bool IsWmfDrawingRecord(uint16_t function);
bool IsEmfDrawingRecord(uint32_t type);

// Twips of a metafile picture extent given with a mapping mode (hundredths of a millimetre for the
// isotropic and anisotropic modes, as pictures in documents give them).
int MetafileExtentToTwips(int extent, int mappingMode);

}  // namespace zant
