/* ppb_core.h -- the host's core interface, which every module requires. */
#ifndef TOVIK_PEPPER_C_PPB_CORE_H_
#define TOVIK_PEPPER_C_PPB_CORE_H_

#include "pepper/c/pp_types.h"

#define PPB_CORE_INTERFACE_1_0 "PPB_Core;1.0"

struct PPB_Core_1_0 {
  void (*AddRefResource)(PP_Resource resource);
  void (*ReleaseResource)(PP_Resource resource);
  /* GetTime returns the wall clock in seconds since the epoch. */
  double (*GetTime)(void);
  /* IsMainThread reports whether the caller runs on the module's main
     thread, the only one on which the host calls in. */
  PP_Bool (*IsMainThread)(void);
};

#endif /* TOVIK_PEPPER_C_PPB_CORE_H_ */
