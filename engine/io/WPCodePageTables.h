// Generated code page data (see scripts/gen-codepages.py); read only through WPCodePages.
#pragma once

namespace zant::codepage_tables {

// A base character and a combining mark that compose canonically into one precomposed character.
struct TComposition {
  char16_t First;
  char16_t Second;
  char16_t Composed;
};

// Upper half (bytes 0x80..0xFF) of one single-byte code page; 0xFFFF marks an unassigned byte.
struct TSingleBytePage {
  int CodePage;
  const char16_t* Upper;
};

// Windows, DOS and Macintosh single-byte pages; 1252 is at index 3.
extern const TSingleBytePage kSingleBytePages[];
extern const int kSingleBytePageCount;
// Index of a page in kSingleBytePages; -1 when it is not there.
int SingleBytePageIndex(int codePage);

// Sorted by (First, Second).
extern const TComposition kCompositions[];
extern const int kCompositionCount;

}  // namespace zant::codepage_tables
