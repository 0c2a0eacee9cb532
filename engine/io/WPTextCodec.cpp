// Code page conversion for the cursor through the shared code page tables.
#include "WPTextCodec.h"

#include "WPCodePages.h"

namespace zant {

std::u16string TWPCodePageCodec::Decode(int codePage, std::string_view bytes) const {
  return DecodeText(codePage, bytes);
}

std::string TWPCodePageCodec::Encode(int codePage, std::u16string_view text) const {
  return EncodeText(codePage, text);
}

const IWPTextCodec& CodePageCodec() {
  static const TWPCodePageCodec codec;
  return codec;
}

}  // namespace zant
