// module_path.h -- where `tovik host` looks for the module by default.
#ifndef TOVIK_TOOLS_MODULE_PATH_H_
#define TOVIK_TOOLS_MODULE_PATH_H_

#include <string>

namespace tovik::tool {

// DefaultModulePath names the module binary that `tovik host` loads when no
// --module is given: the one beside this program (as in the build tree) when
// it is there, otherwise the installed one in the library folder that sits
// in the same installed tree as this program. When neither is there, the
// path beside this program is returned, for the loader's error to name.
std::string DefaultModulePath();

}  // namespace tovik::tool

#endif  // TOVIK_TOOLS_MODULE_PATH_H_
