/* ppp_messaging.h -- the module's interface for messages from the page. */
#ifndef TOVIK_PEPPER_C_PPP_MESSAGING_H_
#define TOVIK_PEPPER_C_PPP_MESSAGING_H_

#include "pepper/c/pp_types.h"
#include "pepper/c/pp_var.h"

#define PPP_MESSAGING_INTERFACE_1_0 "PPP_Messaging;1.0"

struct PPP_Messaging_1_0 {
  /* HandleMessage hands |message| to |instance|. The host keeps its
     reference and releases it after the call. */
  void (*HandleMessage)(PP_Instance instance, struct PP_Var message);
};

#endif /* TOVIK_PEPPER_C_PPP_MESSAGING_H_ */
