// Generated code page data (see scripts/gen-codepages.py); read only through WPCodePages.
#pragma once

namespace zant::codepage_tables {

// A base character and a combining mark that compose canonically into one precomposed character.
struct TComposition {
  char16_t First;
  char16_t Second;
  char16_t Composed;
};

// Upper halves (bytes 0x80..0xFF) of the single-byte Windows code pages; 0xFFFF marks an unassigned byte.
extern const char16_t kUpper874[128];
extern const char16_t kUpper1250[128];
extern const char16_t kUpper1251[128];
extern const char16_t kUpper1252[128];
extern const char16_t kUpper1253[128];
extern const char16_t kUpper1254[128];
extern const char16_t kUpper1255[128];
extern const char16_t kUpper1256[128];
extern const char16_t kUpper1257[128];
extern const char16_t kUpper1258[128];

// Sorted by (First, Second).
extern const TComposition kCompositions[];
extern const int kCompositionCount;

}  // namespace zant::codepage_tables
