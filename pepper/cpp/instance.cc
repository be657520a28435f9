// instance.cc -- pp::Instance: the defaults every element gets.

#include "pepper/cpp/instance.h"

#include "pepper/c/ppb_messaging.h"
#include "pepper/cpp/module.h"

namespace pp {

Instance::Instance(PP_Instance instance) : pp_instance_(instance) {}

Instance::~Instance() = default;

bool Instance::Init(uint32_t, const char*[], const char*[]) { return true; }

void Instance::DidChangeView(const View& view) {
  // Passes on the view's rectangle and clip rectangle, so a class that overrides only the
  // rectangles overload still hears of view changes.
  DidChangeView(view.GetRect(), view.GetClipRect());
}

void Instance::DidChangeView(const Rect&, const Rect&) {}

void Instance::DidChangeFocus(bool) {}

bool Instance::HandleInputEvent(const InputEvent&) { return false; }

bool Instance::HandleDocumentLoad(const URLLoader&) { return false; }

void Instance::HandleMessage(const Var&) {}

// The message is dropped without notice when Module::Get is null, which is before initialisation
// and after shutdown, or when the host has no messaging interface.
void Instance::PostMessage(const Var& message) {
  Module* module = Module::Get();
  const PPB_Messaging_1_0* messaging =
      module ? module->messaging_interface() : nullptr;
  if (messaging) messaging->PostMessage(pp_instance_, message.pp_var());
}

}  // namespace pp
