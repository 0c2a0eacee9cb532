// The embedded object classes compiled into the program.
#include "WPTextObj.h"

namespace zant {

std::vector<std::pair<std::string, TWPObjectCreator>> BuiltInObjectClasses() { return {}; }

}  // namespace zant
