// module_library.cc -- dlopen and dlsym of the three entry points.

#include "host/module_library.h"

#include <dlfcn.h>

namespace tovik::host {
namespace {

// The dlsym result is cast to the entry point's own pointer type. On a miss, |error| names the
// symbol and the result is false.
template <typename Function>
bool FindSymbol(void* handle, const char* name, Function& function,
                std::string& error) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (function == nullptr) error = std::string("no entry point ") + name;
  return function != nullptr;
}

}  // namespace

// RTLD_NOW makes unresolved symbols fail at load time rather than at first call. The || chain
// stops at the first missing entry point, whose name gets the path as a prefix. The handle is
// closed on every failure path.
std::unique_ptr<ModuleLibrary> ModuleLibrary::Open(const std::string& path,
                                                   std::string& error) {
  // RTLD_LOCAL: the module's own symbols must not satisfy anyone else's.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot load " + path;
    return nullptr;
  }
  ModuleEntryPoints entry;
  if (!FindSymbol(handle, "PPP_InitializeModule", entry.initialize, error) ||
      !FindSymbol(handle, "PPP_GetInterface", entry.get_interface, error) ||
      !FindSymbol(handle, "PPP_ShutdownModule", entry.shutdown, error)) {
    error = path + ": " + error;
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<ModuleLibrary>(new ModuleLibrary(handle, entry));
}

// Closing the handle invalidates entry_points_, so no Host may still use them.
ModuleLibrary::~ModuleLibrary() { dlclose(handle_); }

}  // namespace tovik::host
