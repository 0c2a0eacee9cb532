// Generates the large RTF test documents with the shared generator script, once per build folder.
#include "BigRtf.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

// Makes RTF documents on disk by running a Python script and hands out their paths or bytes. A
// file already present is reused without running the script. Failure is passed up as an empty
// string.
extern char** environ;

namespace zant {

std::string GeneratedRtfFile(int pages) {
  // 9000 gives big.rtf, the name BigRtfFile rebuilds; 500 gives big-500.rtf.
  const std::string name = pages == 9000 ? std::string("big.rtf") : "big-" + std::to_string(pages) + ".rtf";
  const std::filesystem::path file = std::filesystem::path(ZANT_BENCH_OUT_DIR) / name;
  if (!std::filesystem::exists(file)) {
    const std::string script = std::string(ZANT_SHARED_DIR) + "/tools/gen_big_rtf.py";
    const std::string count = std::to_string(pages);
    const std::string target = file.string();
    char* args[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), const_cast<char*>(count.c_str()),
                    const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    // The raw wait status is zero only for a normal exit with code 0, so a script killed by a
    // signal fails too.
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, args, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        status != 0) {
      return std::string();
    }
  }
  return file.string();
}

const std::string& BigRtfDocument() {
  // Runs once per process, so an empty result from a failure is kept and not retried.
  static const std::string data = [] {
    std::string bytes;
    const std::string file = GeneratedRtfFile(9000);
    if (file.empty()) return bytes;
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
  }();
  return data;
}

std::string BigRtfFile() {
  if (BigRtfDocument().empty()) return std::string();
  return (std::filesystem::path(ZANT_BENCH_OUT_DIR) / "big.rtf").string();
}

}  // namespace zant
