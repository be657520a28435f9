// host.h -- tovik::host::Host, a stand-in for the browser: it runs one
// module, makes instances of it, posts values to them and collects what they
// post back.
#ifndef TOVIK_HOST_HOST_H_
#define TOVIK_HOST_HOST_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"
#include "pepper/c/pp_types.h"
#include "pepper/c/pp_var.h"
#include "pepper/c/ppp.h"
#include "pepper/c/ppp_messaging.h"

namespace tovik::host {

namespace internal {
class VarStore;
}

// ModuleEntryPoints are the three functions a module exports. Get them from
// a loaded binary (host/module_library.h) or, for a module linked into the
// program, from StaticModuleEntryPoints (host/static_module.h).
struct ModuleEntryPoints {
  PP_InitializeModule_Func initialize = nullptr;
  PP_GetInterface_Func get_interface = nullptr;
  PP_ShutdownModule_Func shutdown = nullptr;
};

// HostOptions changes what the host offers the module.
struct HostOptions {
  // Names of host interfaces not to offer ("PPB_Core;1.0", ...). Withholding
  // "PPB_Var;1.2" and "PPB_Var;1.1" leaves only the oldest var interface.
  std::vector<std::string> withheld_interfaces;
};

// Host drives one module on the calling thread, as a browser would: every
// call into the module runs to completion before the host call returns.
// Replies are kept per instance in the order they were posted.
//
// The host's interfaces are plain C functions, so they reach the host through
// a process-wide pointer: only one Host may exist at a time (the constructor
// throws std::logic_error otherwise).
class Host {
 public:
  // Strings of this many bytes or more are refused (delivered as null).
  static constexpr uint64_t kMaxStringLength = uint64_t{1} << 32;

  // TakesString tells whether the host makes |bytes| a string, either way:
  // they must be UTF-8, as a browser requires, and shorter than
  // kMaxStringLength. Bytes it refuses become null: a message that gets no
  // reply, or a reply the page receives as null.
  static bool TakesString(std::string_view bytes);

  explicit Host(ModuleEntryPoints module, HostOptions options = {});
  // ~Host destroys the instances still alive and shuts the module down.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Start initialises the module and returns its result: PP_OK (0) when it
  // runs, an error code otherwise. Call it once, before anything else.
  int32_t Start();

  // CreateInstance asks the module for a new element's instance. Returns its
  // handle, or 0 when the module refused or offers no instance interface.
  PP_Instance CreateInstance();
  // DestroyInstance tells the module the element is gone.
  void DestroyInstance(PP_Instance instance);

  // Post delivers |message| to |instance|, which may be a handle the module
  // does not know. A string that is not UTF-8 arrives as null, and so does
  // one of kMaxStringLength bytes or more: the module counts lengths in 32
  // bits, and a shorter string in its place would be a different message.
  // Returns false when the module offers no messaging interface, so nothing
  // was delivered. The message's bytes are taken over, not copied: pass an
  // rvalue to spare a copy; a copy goes into a buffer the host reuses. An
  // rvalue's bytes are left empty once taken; a string delivered as null
  // keeps them, so a caller can tell why it got no reply without checking
  // every message twice.
  // Throws std::bad_alloc when memory runs out outside the module; the
  // module itself never throws.
  bool Post(PP_Instance instance, const Value& message);
  bool Post(PP_Instance instance, Value&& message);
  // DeliverInputEvent hands |instance| an input event and returns whether the
  // module handled it.
  bool DeliverInputEvent(PP_Instance instance);

  // TakeReplies returns and forgets what |instance| posted, in order. A reply
  // string that is not UTF-8 is null, as the page would receive it. Replies
  // are held as the module posted them until taken, so their bytes move out
  // here without another copy.
  std::vector<Value> TakeReplies(PP_Instance instance);
  // TakeReply moves the oldest reply of |instance| not yet taken into
  // |reply| and returns true, or returns false when there is none; the same
  // queue as TakeReplies, one reply at a time.
  bool TakeReply(PP_Instance instance, Value& reply);

  // live_var_refs counts the references to host-held values still
  // outstanding, besides the replies not yet taken; after every call into the
  // module returns it is 0 unless the module keeps values (this one keeps
  // none).
  int64_t live_var_refs() const;
  // var_misuse counts references added to or released from values the host
  // does not hold: double releases and the like.
  int64_t var_misuse() const;
  // interface_requests counts the module's lookups of |name|.
  int interface_requests(std::string_view name) const;

 private:
  friend struct HostCallbacks;

  const void* GetInterface(const char* name);
  // Deliver posts |message|; a string's or buffer's bytes are taken from
  // |take| (the message's own) when it is not null, else copied.
  bool Deliver(PP_Instance instance, const Value& message, std::string* take);
  PP_Var MakeVar(PP_VarType type, const std::string& bytes, std::string* take);
  void ReceivePost(PP_Instance instance, const PP_Var& message);

  ModuleEntryPoints module_;
  HostOptions options_;
  std::unique_ptr<internal::VarStore> vars_;
  bool started_ = false;
  const PPP_Messaging_1_0* messaging_ = nullptr;
  PP_Instance next_instance_ = 1;
  std::vector<PP_Instance> live_instances_;
  // A reply as posted; |held| when the host took a reference to it.
  struct Reply {
    PP_Var var;
    bool held;
  };
  // The replies not yet taken, oldest first, by the instance that posted them.
  using ReplyQueues = std::map<PP_Instance, std::deque<Reply>>;
  // TakeValue turns a held reply into a Value and releases the host's
  // reference to it.
  Value TakeValue(const Reply& reply);
  // ForgetIfDone drops the queue at |it| once it is empty and its instance
  // is gone.
  void ForgetIfDone(ReplyQueues::iterator it);

  ReplyQueues replies_;
  // References the host holds for replies not yet taken.
  int64_t held_replies_ = 0;
  std::map<std::string, int, std::less<>> interface_requests_;
};

}  // namespace tovik::host

#endif  // TOVIK_HOST_HOST_H_
