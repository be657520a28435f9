// tovik_instance.cc -- CTovikInstance: a message in, a reply posted.

#include "module/tovik_instance.h"

#include <string>

#include "module/protocol.h"

CTovikInstance::CTovikInstance(PP_Instance instance) : pp::Instance(instance) {}

CTovikInstance::~CTovikInstance() = default;

void CTovikInstance::HandleMessage(const pp::Var& message) {
  if (!message.is_string()) return;
  // The request is read where the host holds it; |message| keeps it alive.
  const std::string reply = tovik::ReplyToRequest(message.AsStringView());
  // Made from bytes and length, so a zero byte inside the reply is posted.
  PostMessage(pp::Var(reply.data(), reply.size()));
}
