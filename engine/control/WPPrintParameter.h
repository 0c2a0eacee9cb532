// Helpers for the print parameters a document carries (TWPPrintParameter of the model) and for sets of bits.
#pragma once

#include <cstdint>

#include "WPRTFSection.h"

namespace zant {

// The bit of a set member.
constexpr uint32_t SetOf(int member) { return 1u << member; }

inline bool HasPrintOption(const TWPPrintParameter& parameter, TWPPrintOption option) {
  return (parameter.PrintOptions & option) != 0;
}

}  // namespace zant
