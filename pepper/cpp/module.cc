// module.cc -- pp::Module: the host's interfaces and the instance record.

#include "pepper/cpp/module.h"

#include "pepper/cpp/host_var.h"
#include "pepper/cpp/instance.h"
#include "pepper/cpp/module_entry.h"

namespace pp {

Module::Module() = default;

Module::~Module() {
  // Elements the host never destroyed go with the module.
  for (auto& [handle, object] : instances_) delete object;
  // Instances are deleted first, while the var interface is still bound, so the vars they hold are
  // released through the host.
  internal::UnbindHostVar();
}

Module* Module::Get() { return internal::CurrentModule(); }

bool Module::Init() { return true; }

const void* Module::GetBrowserInterface(const char* name) const {
  return get_interface_ ? get_interface_(name) : nullptr;
}

const PPB_Messaging_1_0* Module::messaging_interface() {
  // The flag, not the pointer, marks the lookup as done, so a host without messaging is asked only
  // once.
  if (!messaging_looked_up_) {
    messaging_ = static_cast<const PPB_Messaging_1_0*>(
        GetBrowserInterface(PPB_MESSAGING_INTERFACE_1_0));
    messaging_looked_up_ = true;
  }
  return messaging_;
}

Instance* Module::InstanceForPPInstance(PP_Instance instance) const {
  auto it = instances_.find(instance);
  return it == instances_.end() ? nullptr : it->second;
}

bool Module::InternalInit(PP_Module module, PPB_GetInterface get_interface) {
  pp_module_ = module;
  // Stored first because GetBrowserInterface reads it; Init runs only after both core and var are
  // found.
  get_interface_ = get_interface;
  core_ = static_cast<const PPB_Core_1_0*>(
      GetBrowserInterface(PPB_CORE_INTERFACE_1_0));
  if (core_ == nullptr) return false;
  // A module that cannot read or make a string cannot serve a message.
  if (!internal::BindHostVar(get_interface, module)) return false;
  return Init();
}

void Module::AddInstance(PP_Instance instance, Instance* object) {
  // For a new handle operator[] adds a null slot, and deleting null does nothing; an object
  // already there is destroyed.
  Instance*& slot = instances_[instance];
  delete slot;
  slot = object;
}

void Module::RemoveInstance(PP_Instance instance) {
  auto it = instances_.find(instance);
  if (it == instances_.end()) return;
  Instance* object = it->second;
  // Erased before deletion, so lookups made during the destructor find nothing.
  instances_.erase(it);
  delete object;
}

}  // namespace pp
