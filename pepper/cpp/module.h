// module.h -- pp::Module, the one module object of a loaded module, and
// pp::CreateModule, which the module supplies.
#ifndef TOVIK_PEPPER_CPP_MODULE_H_
#define TOVIK_PEPPER_CPP_MODULE_H_

#include <map>

#include "pepper/c/pp_types.h"
#include "pepper/c/ppb.h"
#include "pepper/c/ppb_core.h"
#include "pepper/c/ppb_messaging.h"

namespace pp {

class Instance;

// Module stands for the loaded module. The entry points make it through
// CreateModule at initialisation and destroy it at shutdown; it records the
// live instances under their handles and owns them.
class Module {
 public:
  Module();
  virtual ~Module();

  // Get returns the module object, or null outside initialisation..shutdown.
  static Module* Get();

  // Init runs once the host's interfaces are bound; returns true.
  virtual bool Init();
  // CreateInstance makes the object for a new element. The wrapper owns it.
  virtual Instance* CreateInstance(PP_Instance instance) = 0;

  PP_Module pp_module() const { return pp_module_; }
  PPB_GetInterface get_browser_interface() const { return get_interface_; }
  // GetBrowserInterface returns the host's table |name| or null.
  const void* GetBrowserInterface(const char* name) const;
  const PPB_Core_1_0* core() const { return core_; }
  // messaging_interface looks the host's messaging table up at its first
  // call and returns the same answer, possibly null, from then on.
  const PPB_Messaging_1_0* messaging_interface();

  // InstanceForPPInstance returns the recorded instance or null.
  Instance* InstanceForPPInstance(PP_Instance instance) const;

  // For the entry points. InternalInit binds the host's interfaces and runs
  // Init; false means the module cannot run (no core or var interface).
  bool InternalInit(PP_Module module, PPB_GetInterface get_interface);
  // AddInstance takes ownership of |object| (replacing any earlier one under
  // the same handle); RemoveInstance destroys it.
  void AddInstance(PP_Instance instance, Instance* object);
  void RemoveInstance(PP_Instance instance);

 private:
  PP_Module pp_module_ = 0;
  PPB_GetInterface get_interface_ = nullptr;
  const PPB_Core_1_0* core_ = nullptr;
  const PPB_Messaging_1_0* messaging_ = nullptr;
  bool messaging_looked_up_ = false;
  std::map<PP_Instance, Instance*> instances_;
};

// CreateModule is defined by the module: it returns a new object of its
// Module class, which the wrapper owns from then on.
Module* CreateModule();

}  // namespace pp

#endif  // TOVIK_PEPPER_CPP_MODULE_H_
