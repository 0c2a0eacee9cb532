// Code page decoding for the RTF reader, built on the C library's iconv converters.
#include "WPIORTFCodePages.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zant {

namespace {

// Decodes up to four bytes with iconv; returns U+FFFD when the sequence has no single UTF-16 unit.
char16_t DecodeWithIconv(int codePage, const char* bytes, size_t length) {
  const std::string name = "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return u'\uFFFD';
  char in[4];
  std::memcpy(in, bytes, length);
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = length;
  size_t outLeft = sizeof(out);
  const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || inLeft != 0 || sizeof(out) - outLeft != 2) return u'\uFFFD';
  return static_cast<char16_t>(static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8));
}

using TByteTable = std::array<char16_t, 256>;

// One table per single-byte code page, filled on first use and kept for the process.
const TByteTable& SingleByteTable(int codePage) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<TByteTable>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = tables[codePage];
  if (!slot) {
    slot = std::make_unique<TByteTable>();
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      char16_t ch = b < 128 ? static_cast<char16_t>(b) : DecodeWithIconv(codePage, &byte, 1);
      // Bytes the code page leaves undefined keep their value, as the platform's conversion does.
      if (ch == u'\uFFFD') ch = static_cast<char16_t>(b);
      (*slot)[b] = ch;
    }
  }
  return *slot;
}

struct TPairCache {
  std::mutex Mutex;
  std::map<int, std::unique_ptr<std::array<char16_t, 65536>>> Pages;
};

}  // namespace

int RtfCharsetToCodePage(int charset) {
  switch (charset) {
    case 1:
    case 2:
      return 0;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;
  }
}

bool RtfIsDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool RtfIsLeadByte(int codePage, uint8_t byte) {
  switch (codePage) {
    case 932: return (byte >= 129 && byte <= 159) || byte > 223;
    case 936:
    case 949:
    case 950: return byte >= 129 && byte <= 254;
    default: return false;
  }
}

char16_t RtfDecodeByte(int codePage, uint8_t byte) {
  if (byte < 128) return static_cast<char16_t>(byte);
  if (codePage <= 0) codePage = 1252;
  if (RtfIsDoubleByteCodePage(codePage)) {
    // A byte that stands alone in a double-byte page (half-width katakana and the like).
    const char b = static_cast<char>(byte);
    const char16_t ch = DecodeWithIconv(codePage, &b, 1);
    return ch == u'\uFFFD' ? static_cast<char16_t>(byte) : ch;
  }
  return SingleByteTable(codePage)[byte];
}

char16_t RtfDecodePair(int codePage, uint8_t lead, uint8_t trail) {
  static TPairCache cache;
  std::array<char16_t, 65536>* page = nullptr;
  {
    std::lock_guard<std::mutex> lock(cache.Mutex);
    auto& slot = cache.Pages[codePage];
    if (!slot) {
      slot = std::make_unique<std::array<char16_t, 65536>>();
      slot->fill(0);
    }
    page = slot.get();
  }
  char16_t& ch = (*page)[(lead << 8) | trail];
  if (ch == 0) {
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    ch = DecodeWithIconv(codePage, bytes, 2);
  }
  return ch;
}

}  // namespace zant
