// Program identity and command-line parsing.
#include "AppInfo.h"

namespace zant {

// Holds the program's title, version and help texts and turns command-line arguments into one
// TCommandLine. ParseCommandLine only reports what was asked for; it prints nothing and opens no
// file. The first help, version or error result ends the parse, so later arguments are not looked
// at. VersionText and HelpText end in a newline and can be printed as they are.
const char* const kProgramTitle = "ZANT Editor";

std::string ProgramVersion() { return ZANT_VERSION; }

std::string VersionText() { return std::string(kProgramTitle) + " " + ProgramVersion() + "\n"; }

std::string HelpText(const std::string& programName) {
  return "Usage: " + programName + " [document]\n"
         "\n"
         "Opens the word processor, optionally with a document.\n"
         "\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n";
}

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  TCommandLine result;
  // After "--" a name that begins with a dash is taken as a document: "-- --help" gives the path
  // "--help".
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      result.Action = TCommandLine::TAction::ShowHelp;
      return result;
    } else if (!optionsEnded && argument == "--version") {
      result.Action = TCommandLine::TAction::ShowVersion;
      // The size test lets a lone "-" through as a document path.
      return result;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      result.Action = TCommandLine::TAction::Error;
      result.Error = "unknown option: " + argument;
      return result;
    } else if (result.DocumentPath.empty()) {
      result.DocumentPath = argument;
    } else {
      result.Action = TCommandLine::TAction::Error;
      result.Error = "only one document can be opened";
      return result;
    }
  }
  return result;
}

}  // namespace zant
