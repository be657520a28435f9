// instance.h -- pp::Instance, the module's object for one embedding element.
#ifndef TOVIK_PEPPER_CPP_INSTANCE_H_
#define TOVIK_PEPPER_CPP_INSTANCE_H_

#include <cstdint>

#include "pepper/c/pp_types.h"
#include "pepper/cpp/input_event.h"
#include "pepper/cpp/url_loader.h"
#include "pepper/cpp/var.h"
#include "pepper/cpp/view.h"

namespace pp {

// Instance receives the host's calls for one element. A module derives from
// it and overrides what it needs; each default below is what the element gets
// otherwise. The module object makes instances (Module::CreateInstance) and
// the wrapper owns and destroys them. The virtual operations keep this order.
class Instance {
 public:
  explicit Instance(PP_Instance instance);
  virtual ~Instance();

  // Init gets the element's attribute names and values; returns true, so the
  // attributes are ignored.
  virtual bool Init(uint32_t argc, const char* argn[], const char* argv[]);
  // DidChangeView passes the view's rectangles to the overload below.
  virtual void DidChangeView(const View& view);
  // DidChangeView with rectangles does nothing.
  virtual void DidChangeView(const Rect& position, const Rect& clip);
  // DidChangeFocus does nothing.
  virtual void DidChangeFocus(bool has_focus);
  // HandleInputEvent reports the event as not handled (false).
  virtual bool HandleInputEvent(const InputEvent& event);
  // HandleDocumentLoad reports the load as not handled (false).
  virtual bool HandleDocumentLoad(const URLLoader& url_loader);
  // HandleMessage gets a value the page posted to the element; it may only
  // read it. Ignores it by default.
  virtual void HandleMessage(const Var& message);

  PP_Instance pp_instance() const { return pp_instance_; }

  // PostMessage sends a copy of |message| to the element's script. Without
  // the host's messaging interface the message is dropped.
  void PostMessage(const Var& message);

 private:
  PP_Instance pp_instance_;
};

}  // namespace pp

#endif  // TOVIK_PEPPER_CPP_INSTANCE_H_
