/* ppp_instance.h -- the module's instance interface, called by the host. */
#ifndef TOVIK_PEPPER_C_PPP_INSTANCE_H_
#define TOVIK_PEPPER_C_PPP_INSTANCE_H_

#include "pepper/c/pp_types.h"

#define PPP_INSTANCE_INTERFACE_1_1 "PPP_Instance;1.1"

struct PPP_Instance_1_1 {
  /* DidCreate makes the instance for one embedding element, given the
     element's attribute names and values; PP_FALSE means it failed and the
     host must not use |instance|. */
  PP_Bool (*DidCreate)(PP_Instance instance, uint32_t argc, const char* argn[],
                       const char* argv[]);
  void (*DidDestroy)(PP_Instance instance);
  void (*DidChangeView)(PP_Instance instance, PP_Resource view);
  void (*DidChangeFocus)(PP_Instance instance, PP_Bool has_focus);
  PP_Bool (*HandleDocumentLoad)(PP_Instance instance, PP_Resource url_loader);
};

#endif /* TOVIK_PEPPER_C_PPP_INSTANCE_H_ */
