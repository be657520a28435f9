// tovik_instance.h -- CTovikInstance, the module's object for one embedding
// element: it answers each string message with one reply.
#ifndef TOVIK_MODULE_TOVIK_INSTANCE_H_
#define TOVIK_MODULE_TOVIK_INSTANCE_H_

#include "pepper/cpp/instance.h"
#include "pepper/cpp/var.h"

// CTovikInstance keeps nothing between messages: each is handled from
// scratch, and all it builds is released before HandleMessage returns.
class CTovikInstance : public pp::Instance {
 public:
  explicit CTovikInstance(PP_Instance instance);
  ~CTovikInstance() override;

  // HandleMessage posts the reply to a string message (see ReplyToRequest in
  // module/protocol.h) and ignores every other kind of value.
  void HandleMessage(const pp::Var& message) override;
};

#endif  // TOVIK_MODULE_TOVIK_INSTANCE_H_
