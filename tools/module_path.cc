// module_path.cc -- the default module binary of `tovik host`.

#include "tools/module_path.h"

#include <unistd.h>

namespace tovik::tool {
namespace {

// ProgramFolder is the folder of this program's binary, ending in '/', or
// "./" when the system does not say.
std::string ProgramFolder() {
  std::string self(4096, '\0');
  const ssize_t got = ::readlink("/proc/self/exe", self.data(), self.size());
  if (got <= 0 || static_cast<size_t>(got) >= self.size()) return "./";
  self.resize(static_cast<size_t>(got));
  return self.substr(0, self.rfind('/') + 1);
}

}  // namespace

std::string DefaultModulePath() {
  const std::string folder = ProgramFolder();
  const std::string beside = folder + TOVIK_MODULE_FILE_NAME;
  if (::access(beside.c_str(), F_OK) == 0) return beside;
  const std::string installed =
      folder + TOVIK_MODULE_FROM_BINDIR + "/" + TOVIK_MODULE_FILE_NAME;
  if (::access(installed.c_str(), F_OK) == 0) return installed;
  return beside;
}

}  // namespace tovik::tool
