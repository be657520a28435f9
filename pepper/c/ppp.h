/* ppp.h -- the three entry points every module binary exports. */
#ifndef TOVIK_PEPPER_C_PPP_H_
#define TOVIK_PEPPER_C_PPP_H_

#include "pepper/c/pp_types.h"
#include "pepper/c/ppb.h"

#if defined(__GNUC__)
#define PP_EXPORT __attribute__((visibility("default")))
#else
#define PP_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* PPP_InitializeModule is called once, first: the host passes the module's
   handle and its interface lookup. Returns PP_OK, or an error code after
   which the host calls nothing else. */
PP_EXPORT int32_t PPP_InitializeModule(PP_Module module,
                                       PPB_GetInterface get_browser_interface);

/* PPP_ShutdownModule is called once, last. */
PP_EXPORT void PPP_ShutdownModule(void);

/* PPP_GetInterface returns the module's table registered under
   |interface_name|, or NULL when the module does not offer it. */
PP_EXPORT const void* PPP_GetInterface(const char* interface_name);

/* The same three, as types, for a host that looks them up. */
typedef int32_t (*PP_InitializeModule_Func)(PP_Module module,
                                            PPB_GetInterface get_interface);
typedef void (*PP_ShutdownModule_Func)(void);
typedef const void* (*PP_GetInterface_Func)(const char* interface_name);

#ifdef __cplusplus
}
#endif

#endif /* TOVIK_PEPPER_C_PPP_H_ */
