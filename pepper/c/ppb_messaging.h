/* ppb_messaging.h -- the host's interface for posting a value to the page. */
#ifndef TOVIK_PEPPER_C_PPB_MESSAGING_H_
#define TOVIK_PEPPER_C_PPB_MESSAGING_H_

#include "pepper/c/pp_types.h"
#include "pepper/c/pp_var.h"

#define PPB_MESSAGING_INTERFACE_1_0 "PPB_Messaging;1.0"

struct PPB_Messaging_1_0 {
  /* PostMessage delivers a copy of |message| to the script of |instance|'s
     element. The caller keeps its reference to |message|. */
  void (*PostMessage)(PP_Instance instance, struct PP_Var message);
};

#endif /* TOVIK_PEPPER_C_PPB_MESSAGING_H_ */
