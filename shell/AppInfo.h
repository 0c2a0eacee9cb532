// Program identity and command-line handling shared by the executable and its tests.
#pragma once

#include <string>
#include <vector>

namespace zant {

extern const char* const kProgramTitle;

std::string ProgramVersion();
std::string VersionText();
std::string HelpText(const std::string& programName);

// What the command line asks for.
struct TCommandLine {
  enum class TAction { Run, ShowVersion, ShowHelp, Error };
  TAction Action = TAction::Run;
  std::string DocumentPath;  // optional document to open
  std::string Error;         // message for TAction::Error
};

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace zant
