// host_var.h -- internal: the host's var interface, whichever version the
// host offers. Only the wrapper uses it; a module goes through pp::Var.
#ifndef TOVIK_PEPPER_CPP_HOST_VAR_H_
#define TOVIK_PEPPER_CPP_HOST_VAR_H_

#include <cstdint>

#include "pepper/c/pp_types.h"
#include "pepper/c/pp_var.h"
#include "pepper/c/ppb.h"

namespace pp::internal {

// BindHostVar looks up "PPB_Var;1.2", then 1.1, then 1.0, and keeps the first
// one found. Returns false when the host offers none.
bool BindHostVar(PPB_GetInterface get_interface, PP_Module module);
// UnbindHostVar forgets the interface, at module shutdown.
void UnbindHostVar();

// These do nothing (or give a null var, or NULL) while no interface is bound.
void HostVarAddRef(const PP_Var& var);
void HostVarRelease(const PP_Var& var);
PP_Var HostVarFromUtf8(const char* data, uint32_t length);
const char* HostVarToUtf8(const PP_Var& var, uint32_t* length);

}  // namespace pp::internal

#endif  // TOVIK_PEPPER_CPP_HOST_VAR_H_
