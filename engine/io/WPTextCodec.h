// The code page tables of the format layer offered to the editing engine, which converts typed 8-bit
// input and selected text with them.
#pragma once

#include <string>
#include <string_view>

#include "WPCursor.h"

namespace zant {

class TWPCodePageCodec final : public IWPTextCodec {
 public:
  std::u16string Decode(int codePage, std::string_view bytes) const override;
  std::string Encode(int codePage, std::u16string_view text) const override;
};

// One shared instance; it has no state.
const IWPTextCodec& CodePageCodec();

}  // namespace zant
