// module_library.h -- loading a module binary with the dynamic loader.
// Kept apart from the host core, which needs no loader.
#ifndef TOVIK_HOST_MODULE_LIBRARY_H_
#define TOVIK_HOST_MODULE_LIBRARY_H_

#include <memory>
#include <string>

#include "host/host.h"

namespace tovik::host {

// ModuleLibrary holds a loaded module binary; the entry points stay valid
// while it lives, so destroy the Host first.
class ModuleLibrary {
 public:
  // Open loads the binary at |path| and finds its three entry points. On
  // failure returns null and puts the reason in |error|.
  static std::unique_ptr<ModuleLibrary> Open(const std::string& path,
                                             std::string& error);
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  const ModuleEntryPoints& entry_points() const { return entry_points_; }

 private:
  ModuleLibrary(void* handle, ModuleEntryPoints entry_points)
      : handle_(handle), entry_points_(entry_points) {}

  void* handle_;
  ModuleEntryPoints entry_points_;
};

}  // namespace tovik::host

#endif  // TOVIK_HOST_MODULE_LIBRARY_H_
