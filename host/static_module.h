// static_module.h -- the entry points of a module linked into the program
// (link tovik::module_code), for a host without a dynamic loader.
#ifndef TOVIK_HOST_STATIC_MODULE_H_
#define TOVIK_HOST_STATIC_MODULE_H_

#include "host/host.h"
#include "pepper/c/ppp.h"

namespace tovik::host {

inline ModuleEntryPoints StaticModuleEntryPoints() {
  return {PPP_InitializeModule, PPP_GetInterface, PPP_ShutdownModule};
}

}  // namespace tovik::host

#endif  // TOVIK_HOST_STATIC_MODULE_H_
