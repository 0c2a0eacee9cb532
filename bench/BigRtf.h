// The large generated RTF document shared by the benchmarks; made in the build folder on first use.
#pragma once

#include <string>

namespace zant {

// The bytes of the 9000-page generated document, or empty when it cannot be generated.
const std::string& BigRtfDocument();
// The file holding it (made on first use); empty when it cannot be generated.
std::string BigRtfFile();
// The file of the generated document of about that many pages, made on first use; empty when it cannot be.
std::string GeneratedRtfFile(int pages);

}  // namespace zant
