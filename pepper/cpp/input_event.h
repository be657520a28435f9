// input_event.h -- pp::InputEvent: a key or mouse event for an element.
#ifndef TOVIK_PEPPER_CPP_INPUT_EVENT_H_
#define TOVIK_PEPPER_CPP_INPUT_EVENT_H_

#include "pepper/c/pp_types.h"

namespace pp {

// InputEvent names the host's event resource, alive for the call it is
// passed to.
class InputEvent {
 public:
  explicit InputEvent(PP_Resource resource) : resource_(resource) {}
  PP_Resource pp_resource() const { return resource_; }

 private:
  PP_Resource resource_;
};

}  // namespace pp

#endif  // TOVIK_PEPPER_CPP_INPUT_EVENT_H_
