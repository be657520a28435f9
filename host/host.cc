// host.cc -- the host's interface tables and the calls into the module.

#include "host/host.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "host/utf8.h"
#include "host/var_store.h"
#include "pepper/c/ppb_core.h"
#include "pepper/c/ppb_messaging.h"
#include "pepper/c/ppb_var.h"
#include "pepper/c/ppp_input_event.h"
#include "pepper/c/ppp_instance.h"
#include "pepper/c/ppp_messaging.h"

namespace tovik::host {
namespace {

// The one live Host. The constructor sets it and the destructor clears it. GetInterface returns
// null when it is null, and the other callbacks use it directly.
Host* g_host = nullptr;
// The thread that constructed the Host. IsMainThread compares the calling thread against it.
std::thread::id g_main_thread;

// Resources are not modelled: events and views are passed by a handle the
// module only hands back.
constexpr PP_Resource kInputEventResource = 1;

}  // namespace

// HostCallbacks holds the C functions of the host's tables; a friend so they
// reach the one live Host.
struct HostCallbacks {
  // Every lookup by the module is counted, including withheld and unknown names, then answered
  // from the host's tables.
  static const void* GetInterface(const char* name) {
    return g_host ? g_host->GetInterface(name) : nullptr;
  }

  static void AddRefResource(PP_Resource) {}
  static void ReleaseResource(PP_Resource) {}
  // Wall-clock seconds since the system clock's epoch, as a double.
  static double GetTime() {
    using std::chrono::duration;
    using std::chrono::system_clock;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  }
  static PP_Bool IsMainThread() {
    return std::this_thread::get_id() == g_main_thread ? PP_TRUE : PP_FALSE;
  }

  static void AddRef(PP_Var var) { g_host->vars_->AddRef(var); }
  static void Release(PP_Var var) { g_host->vars_->Release(var); }
  // This applies the same rule as Post: bytes that are not UTF-8, or that are too long, give a
  // null var instead of a string.
  static PP_Var VarFromUtf8(const char* data, uint32_t len) {
    const std::string_view bytes(data, len);
    if (!Host::TakesString(bytes)) return PP_MakeNull();
    return g_host->vars_->Make(PP_VARTYPE_STRING, bytes);
  }
  // The 1.0 signature carries a module handle, which is ignored since only one module runs.
  static PP_Var VarFromUtf8WithModule(PP_Module, const char* data,
                                      uint32_t len) {
    return VarFromUtf8(data, len);
  }
  // A var that is not a string, or that the store does not hold, gives a null pointer. The length
  // is always written, 0 in that case.
  static const char* VarToUtf8(PP_Var var, uint32_t* len) {
    const std::string* bytes =
        var.type == PP_VARTYPE_STRING ? g_host->vars_->Bytes(var) : nullptr;
    *len = bytes ? static_cast<uint32_t>(bytes->size()) : 0;
    return bytes ? bytes->data() : nullptr;
  }
  // Resources are not modelled, so neither direction converts anything.
  static PP_Resource VarToResource(PP_Var) { return 0; }
  static PP_Var VarFromResource(PP_Resource) { return PP_MakeNull(); }

  // A message the module posts becomes a queued reply for that instance.
  static void PostMessage(PP_Instance instance, PP_Var message) {
    g_host->ReceivePost(instance, message);
  }
};

namespace {

constexpr PPB_Core_1_0 kCore = {
    HostCallbacks::AddRefResource, HostCallbacks::ReleaseResource,
    HostCallbacks::GetTime, HostCallbacks::IsMainThread};
constexpr PPB_Var_1_2 kVar12 = {
    HostCallbacks::AddRef,        HostCallbacks::Release,
    HostCallbacks::VarFromUtf8,   HostCallbacks::VarToUtf8,
    HostCallbacks::VarToResource, HostCallbacks::VarFromResource};
constexpr PPB_Var_1_1 kVar11 = {HostCallbacks::AddRef, HostCallbacks::Release,
                                HostCallbacks::VarFromUtf8,
                                HostCallbacks::VarToUtf8};
// The 1.0 table differs only in its string constructor, which takes a module handle.
constexpr PPB_Var_1_0 kVar10 = {HostCallbacks::AddRef, HostCallbacks::Release,
                                HostCallbacks::VarFromUtf8WithModule,
                                HostCallbacks::VarToUtf8};
constexpr PPB_Messaging_1_0 kMessaging = {HostCallbacks::PostMessage};

struct NamedTable {
  const char* name;
  const void* table;
};
// GetInterface scans these with strcmp and returns the first match.
constexpr NamedTable kTables[] = {
    {PPB_CORE_INTERFACE_1_0, &kCore},
    {PPB_VAR_INTERFACE_1_2, &kVar12},
    {PPB_VAR_INTERFACE_1_1, &kVar11},
    {PPB_VAR_INTERFACE_1_0, &kVar10},
    {PPB_MESSAGING_INTERFACE_1_0, &kMessaging},
};

// The handle given to initialize; the host runs one module only.
constexpr PP_Module kModuleHandle = 1;

// Fits tells whether |bytes| may be delivered: the module counts lengths in
// 32 bits. (Always so where size_t has 32 bits.)
bool Fits(std::string_view bytes) {
  // kMaxStringLength is 2^32, so the largest length let through is 4294967295, the largest a
  // 32-bit length can carry.
  return static_cast<uint64_t>(bytes.size()) < Host::kMaxStringLength;
}

}  // namespace

// The length check comes first, so oversized input is refused without scanning it.
bool Host::TakesString(std::string_view bytes) {
  return Fits(bytes) && IsValidUtf8(bytes);
}

// The checks run before g_host is assigned, so a constructor that throws leaves any other Host
// registered.
Host::Host(ModuleEntryPoints module, HostOptions options)
    : module_(module),
      options_(std::move(options)),
      vars_(std::make_unique<internal::VarStore>()) {
  if (g_host != nullptr)
    throw std::logic_error("tovik::host::Host: another Host is alive");
  if (!module_.initialize || !module_.get_interface || !module_.shutdown)
    throw std::invalid_argument("tovik::host::Host: missing entry point");
  g_host = this;
  g_main_thread = std::this_thread::get_id();
}

// DestroyInstance erases each handle from live_instances_, so this loop ends. g_host is cleared
// last, so callbacks made during DidDestroy or shutdown still reach this host.
Host::~Host() {
  if (started_) {
    while (!live_instances_.empty()) DestroyInstance(live_instances_.back());
    module_.shutdown();
  }
  g_host = nullptr;
}

// After a failed initialize, started_ stays false, so Start may be tried again. After a success, a
// second call returns PP_ERROR_FAILED without calling the module.
int32_t Host::Start() {
  if (started_) return PP_ERROR_FAILED;
  const int32_t result =
      module_.initialize(kModuleHandle, HostCallbacks::GetInterface);
  started_ = result == PP_OK;
  return result;
}

// Handles count up from 1, so 0 can mean failure. A refused DidCreate still uses up its handle.
PP_Instance Host::CreateInstance() {
  if (!started_) return 0;
  const auto* instance_interface = static_cast<const PPP_Instance_1_1*>(
      module_.get_interface(PPP_INSTANCE_INTERFACE_1_1));
  if (instance_interface == nullptr) return 0;
  const PP_Instance instance = next_instance_++;
  // One embedding element with no attributes.
  if (instance_interface->DidCreate(instance, 0, nullptr, nullptr) != PP_TRUE)
    return 0;
  live_instances_.push_back(instance);
  return instance;
}

// An unknown or already destroyed handle is ignored. The handle is erased before DidDestroy runs.
// Replies queued for it stay until taken; ForgetIfDone then drops the queue.
void Host::DestroyInstance(PP_Instance instance) {
  auto it = std::find(live_instances_.begin(), live_instances_.end(), instance);
  if (it == live_instances_.end()) return;
  live_instances_.erase(it);
  if (const auto* instance_interface = static_cast<const PPP_Instance_1_1*>(
          module_.get_interface(PPP_INSTANCE_INTERFACE_1_1)))
    instance_interface->DidDestroy(instance);
}

// A const message passes no |take|, so its bytes are copied into the store.
bool Host::Post(PP_Instance instance, const Value& message) {
  return Deliver(instance, message, nullptr);
}

// An rvalue passes its own bytes for adoption. The overload resolves to the const Deliver with the
// same object.
bool Host::Post(PP_Instance instance, Value&& message) {
  return Deliver(instance, message, &message.bytes);
}

// With |take| set, the bytes move into the store and |take| is cleared; otherwise they are copied.
PP_Var Host::MakeVar(PP_VarType type, const std::string& bytes,
                     std::string* take) {
  if (take == nullptr) return vars_->Make(type, bytes);
  const PP_Var var = vars_->Adopt(type, std::move(*take));
  // Moved from is not promised empty; callers read "empty" as "taken".
  take->clear();
  return var;
}

bool Host::Deliver(PP_Instance instance, const Value& message,
                   std::string* take) {
  // When the module offers no messaging interface, messaging_ stays null and is looked up again on
  // the next post.
  if (!started_) return false;
  // A module's tables do not change while it runs: one lookup serves every
  // message.
  if (messaging_ == nullptr)
    messaging_ = static_cast<const PPP_Messaging_1_0*>(
        module_.get_interface(PPP_MESSAGING_INTERFACE_1_0));
  if (messaging_ == nullptr) return false;

  PP_Var var = PP_MakeUndefined();
  switch (message.kind) {
    case ValueKind::kUndefined:
      break;
    case ValueKind::kNull:
      var = PP_MakeNull();
      break;
    case ValueKind::kBool:
      var = PP_MakeBool(message.boolean ? PP_TRUE : PP_FALSE);
      break;
    case ValueKind::kInt:
      var = PP_MakeInt32(message.integer);
      break;
    case ValueKind::kDouble:
      var = PP_MakeDouble(message.number);
      break;
    // A refused string becomes null without touching |take|, so an rvalue keeps its bytes, as Post
    // promises.
    case ValueKind::kString:
      var = TakesString(message.bytes)
                ? MakeVar(PP_VARTYPE_STRING, message.bytes, take)
                : PP_MakeNull();
      break;
    // Arrays and dictionaries are delivered empty; the Value carries no elements to convert.
    case ValueKind::kArray:
      var = vars_->Make(PP_VARTYPE_ARRAY, {});
      break;
    case ValueKind::kDictionary:
      var = vars_->Make(PP_VARTYPE_DICTIONARY, {});
      break;
    case ValueKind::kArrayBuffer:
      var = Fits(message.bytes)
                ? MakeVar(PP_VARTYPE_ARRAY_BUFFER, message.bytes, take)
                : PP_MakeNull();
      break;
  }
  messaging_->HandleMessage(instance, var);
  // The module took its own reference if it kept the value.
  vars_->Release(var);
  return true;
}

// The input interface is looked up on every call, not cached. The event is always the fixed
// resource handle.
bool Host::DeliverInputEvent(PP_Instance instance) {
  if (!started_) return false;
  const auto* input = static_cast<const PPP_InputEvent_0_1*>(
      module_.get_interface(PPP_INPUT_EVENT_INTERFACE_0_1));
  return input &&
         input->HandleInputEvent(instance, kInputEventResource) == PP_TRUE;
}

// Each reply is converted in posting order. The queue is cleared before ForgetIfDone, which may
// erase the entry, so |it| is not used afterwards.
std::vector<Value> Host::TakeReplies(PP_Instance instance) {
  auto it = replies_.find(instance);
  if (it == replies_.end()) return {};
  std::vector<Value> replies;
  replies.reserve(it->second.size());
  for (const Reply& reply : it->second) replies.push_back(TakeValue(reply));
  it->second.clear();
  ForgetIfDone(it);
  return replies;
}

// Takes the oldest reply, from the front. The pop comes before ForgetIfDone, so an emptied queue
// of a destroyed instance is dropped.
bool Host::TakeReply(PP_Instance instance, Value& reply) {
  auto it = replies_.find(instance);
  if (it == replies_.end() || it->second.empty()) return false;
  reply = TakeValue(it->second.front());
  it->second.pop_front();
  ForgetIfDone(it);
  return true;
}

// When this erases the entry, |it| becomes invalid; both callers return right after.
void Host::ForgetIfDone(ReplyQueues::iterator it) {
  // A live element keeps its entry, so the next reply finds it in place.
  const bool live = std::find(live_instances_.begin(), live_instances_.end(),
                              it->first) != live_instances_.end();
  if (it->second.empty() && !live) replies_.erase(it);
}

// References held for queued replies are subtracted, so replies not yet taken do not count as
// outstanding.
int64_t Host::live_var_refs() const {
  return vars_->live_refs() - held_replies_;
}

int64_t Host::var_misuse() const { return vars_->misuse(); }

int Host::interface_requests(std::string_view name) const {
  auto it = interface_requests_.find(name);
  return it == interface_requests_.end() ? 0 : it->second;
}

// The withheld list is checked before the tables, so a withheld name gives null even though a
// table exists for it.
const void* Host::GetInterface(const char* name) {
  ++interface_requests_[name];
  const auto& withheld = options_.withheld_interfaces;
  if (std::find(withheld.begin(), withheld.end(), name) != withheld.end())
    return nullptr;
  for (const NamedTable& entry : kTables)
    if (std::strcmp(entry.name, name) == 0) return entry.table;
  return nullptr;
}

// replies_[instance] creates a queue even for a handle that was never created.
void Host::ReceivePost(PP_Instance instance, const PP_Var& message) {
  // The reply is kept as it is; copying it out now would hold its bytes
  // twice while the module still holds them a third time.
  std::deque<Reply>& queue = replies_[instance];
  // Queued first, so that nothing can fail once the reference is taken.
  queue.push_back(Reply{message, false});
  // Only vars the store holds get a reference and a count in held_replies_. Other replies are kept
  // by value.
  if (vars_->Bytes(message) != nullptr) {
    vars_->AddRef(message);
    ++held_replies_;
    queue.back().held = true;
  }
}

// For a held reply, the held count drops first. A string or buffer that was not held is one the
// store never made, so it yields undefined.
Value Host::TakeValue(const Reply& reply) {
  const PP_Var& var = reply.var;
  if (reply.held) {
    --held_replies_;
  } else if (var.type == PP_VARTYPE_STRING ||
             var.type == PP_VARTYPE_ARRAY_BUFFER) {
    return Value::Undefined();  // not a var the host made
  }
  switch (var.type) {
    case PP_VARTYPE_NULL:
      return Value::Null();
    case PP_VARTYPE_BOOL:
      return Value::Bool(var.value.as_bool == PP_TRUE);
    case PP_VARTYPE_INT32:
      return Value::Int(var.value.as_int);
    case PP_VARTYPE_DOUBLE:
      return Value::Double(var.value.as_double);
    // Strings and buffers return here with their bytes moved out of the store, before the release
    // below.
    case PP_VARTYPE_STRING:
      return Value::String(vars_->TakeBytes(var));
    case PP_VARTYPE_ARRAY_BUFFER:
      return Value::ArrayBuffer(vars_->TakeBytes(var));
    default:
      break;
  }
  // Held vars with no bytes to move, such as arrays and dictionaries, give up the host's reference
  // here.
  if (reply.held) vars_->Release(var);
  switch (var.type) {
    case PP_VARTYPE_ARRAY:
      return Value::Array();
    case PP_VARTYPE_DICTIONARY:
      return Value::Dictionary();
    default:
      return Value::Undefined();
  }
}

}  // namespace tovik::host
