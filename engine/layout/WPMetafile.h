// A small record player for Windows metafiles (WMF and EMF): the common drawing records played onto the
// platform canvas, the picture fitted into a target rectangle. Nothing is read outside a record.
#pragma once

#include <cstdint>
#include <span>

#include "Platform.h"

namespace zant {

// Limits of one playback; whatever lies beyond them is left out.
struct TWPMetafileLimits {
  int MaxRecords = 1000000;
  int64_t MaxPoints = 4000000;    // points of all figures together
  int MaxObjects = 4096;          // object table entries
  int MaxSavedStates = 64;        // nesting of saved drawing states
  int MaxTextLength = 8192;       // characters of one text record
  int64_t MaxBitmapPixels = 16 * 1024 * 1024;
};

struct TWPMetafilePlayResult {
  bool Ok = false;         // the data was well formed and something was drawn
  int Records = 0;         // records played
  int DrawingRecords = 0;  // records that drew something
};

// Plays WMF (with or without the placeable header) or EMF data so that the picture's frame fills target.
// Fonts for text records come from the platform (no text without one). Drawing is clipped to the target.
// A result that is not Ok means the caller shows a placeholder instead.
TWPMetafilePlayResult PlayMetafile(std::span<const uint8_t> data, IWPCanvas& canvas, IWPPlatform* platform,
                                   const TWPRect& target, const TWPMetafileLimits& limits = {});

// The placeholder of a picture that cannot be shown: its rectangle outlined in red with a pen of width 0.
void PaintMetafilePlaceholder(IWPCanvas& canvas, const TWPRect& target);

constexpr uint32_t kMetafilePlaceholderColor = 0x0000FF;  // red

}  // namespace zant
