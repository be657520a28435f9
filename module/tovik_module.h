// tovik_module.h -- CTovikModule, the module object: one instance per
// embedding element.
#ifndef TOVIK_MODULE_TOVIK_MODULE_H_
#define TOVIK_MODULE_TOVIK_MODULE_H_

#include "pepper/cpp/module.h"

// CTovikModule makes a CTovikInstance for each element. It holds nothing of
// its own; pp::CreateModule makes it and the wrapper owns it.
class CTovikModule : public pp::Module {
 public:
  ~CTovikModule() override;
  // CreateInstance returns a new CTovikInstance bound to |instance|; never
  // null.
  pp::Instance* CreateInstance(PP_Instance instance) override;
};

#endif  // TOVIK_MODULE_TOVIK_MODULE_H_
