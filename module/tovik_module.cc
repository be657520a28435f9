// tovik_module.cc -- CTovikModule and the factory the wrapper calls.

#include "module/tovik_module.h"

#include "module/tovik_instance.h"

CTovikModule::~CTovikModule() = default;

pp::Instance* CTovikModule::CreateInstance(PP_Instance instance) {
  return new CTovikInstance(instance);
}

namespace pp {

Module* CreateModule() { return new CTovikModule(); }

}  // namespace pp
