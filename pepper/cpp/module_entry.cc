// module_entry.cc -- the three C entry points and the module's interface
// tables. No exception leaves this file: each call from the host catches
// everything, so a message whose handling fails (out of memory, say) gets no
// reply and the module goes on serving.

#include "pepper/cpp/module_entry.h"

#include <cstring>
#include <type_traits>

#include "pepper/c/ppp.h"
#include "pepper/c/ppp_input_event.h"
#include "pepper/c/ppp_instance.h"
#include "pepper/c/ppp_messaging.h"
#include "pepper/cpp/instance.h"
#include "pepper/cpp/module.h"

namespace pp::internal {
namespace {

Module* g_module = nullptr;

Instance* FindInstance(PP_Instance instance) {
  return g_module ? g_module->InstanceForPPInstance(instance) : nullptr;
}

PP_Bool ToPPBool(bool value) { return value ? PP_TRUE : PP_FALSE; }

// OnInstance runs |call| on the recorded instance the host names and returns
// its answer (true for a call that answers nothing). A call for an instance
// that is not recorded is dropped, and one that throws is cut off here; both
// answer false.
template <typename Call>
bool OnInstance(PP_Instance instance, Call call) {
  try {
    if (Instance* object = FindInstance(instance)) {
      if constexpr (std::is_void_v<decltype(call(*object))>) {
        call(*object);
        return true;
      } else {
        return call(*object);
      }
    }
  } catch (...) {
  }
  return false;
}

PP_Bool DidCreate(PP_Instance instance, uint32_t argc, const char* argn[],
                  const char* argv[]) {
  if (g_module == nullptr) return PP_FALSE;
  try {
    Instance* object = g_module->CreateInstance(instance);
    if (object == nullptr) return PP_FALSE;
    g_module->AddInstance(instance, object);
    if (object->Init(argc, argn, argv)) return PP_TRUE;
  } catch (...) {
  }
  g_module->RemoveInstance(instance);
  return PP_FALSE;
}

void DidDestroy(PP_Instance instance) {
  if (g_module) g_module->RemoveInstance(instance);
}

void DidChangeView(PP_Instance instance, PP_Resource view) {
  OnInstance(instance,
             [&](Instance& object) { object.DidChangeView(View(view)); });
}

void DidChangeFocus(PP_Instance instance, PP_Bool has_focus) {
  OnInstance(instance, [&](Instance& object) {
    object.DidChangeFocus(has_focus == PP_TRUE);
  });
}

PP_Bool HandleDocumentLoad(PP_Instance instance, PP_Resource url_loader) {
  return ToPPBool(OnInstance(instance, [&](Instance& object) {
    return object.HandleDocumentLoad(URLLoader(url_loader));
  }));
}

PP_Bool HandleInputEvent(PP_Instance instance, PP_Resource input_event) {
  return ToPPBool(OnInstance(instance, [&](Instance& object) {
    return object.HandleInputEvent(InputEvent(input_event));
  }));
}

void HandleMessage(PP_Instance instance, PP_Var message) {
  OnInstance(instance,
             [&](Instance& object) { object.HandleMessage(Var(message)); });
}

constexpr PPP_Instance_1_1 kInstanceInterface = {
    DidCreate, DidDestroy, DidChangeView, DidChangeFocus, HandleDocumentLoad,
};
constexpr PPP_Messaging_1_0 kMessagingInterface = {HandleMessage};
constexpr PPP_InputEvent_0_1 kInputEventInterface = {HandleInputEvent};

}  // namespace

Module* CurrentModule() { return g_module; }

}  // namespace pp::internal

extern "C" {

int32_t PPP_InitializeModule(PP_Module module,
                             PPB_GetInterface get_browser_interface) {
  using pp::internal::g_module;
  if (g_module != nullptr || get_browser_interface == nullptr)
    return PP_ERROR_FAILED;
  try {
    g_module = pp::CreateModule();
    if (g_module == nullptr) return PP_ERROR_FAILED;
    if (g_module->InternalInit(module, get_browser_interface)) return PP_OK;
  } catch (...) {
  }
  delete g_module;
  g_module = nullptr;
  return PP_ERROR_NOINTERFACE;
}

void PPP_ShutdownModule(void) {
  delete pp::internal::g_module;
  pp::internal::g_module = nullptr;
}

const void* PPP_GetInterface(const char* interface_name) {
  if (pp::internal::g_module == nullptr || interface_name == nullptr)
    return nullptr;
  if (std::strcmp(interface_name, PPP_INSTANCE_INTERFACE_1_1) == 0)
    return &pp::internal::kInstanceInterface;
  if (std::strcmp(interface_name, PPP_MESSAGING_INTERFACE_1_0) == 0)
    return &pp::internal::kMessagingInterface;
  if (std::strcmp(interface_name, PPP_INPUT_EVENT_INTERFACE_0_1) == 0)
    return &pp::internal::kInputEventInterface;
  return nullptr;
}

}  // extern "C"
