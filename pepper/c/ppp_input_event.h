/* ppp_input_event.h -- the module's interface for input events. */
#ifndef TOVIK_PEPPER_C_PPP_INPUT_EVENT_H_
#define TOVIK_PEPPER_C_PPP_INPUT_EVENT_H_

#include "pepper/c/pp_types.h"

#define PPP_INPUT_EVENT_INTERFACE_0_1 "PPP_InputEvent;0.1"

struct PPP_InputEvent_0_1 {
  /* HandleInputEvent returns PP_TRUE when the instance consumed the event. */
  PP_Bool (*HandleInputEvent)(PP_Instance instance, PP_Resource input_event);
};

#endif /* TOVIK_PEPPER_C_PPP_INPUT_EVENT_H_ */
