// bridge.cc -- the worker's C surface over the host layer, with the module
// linked in: a page's message takes the same road as in the native build.

#include "web/bridge/bridge.h"

#include <exception>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "host/host.h"
#include "host/static_module.h"
#include "host/value.h"
#include "host/value_wire.h"

namespace tovik::web {
namespace {

// Bridge is the one host of the page's worker, the instances the worker
// created, and the reply it took last. Replies not yet taken wait in the
// host's queue.
struct Bridge {
  std::unique_ptr<host::Host> host;
  bool started = false;
  std::set<PP_Instance> instances;
  host::Value taken;
};

Bridge& TheBridge() {
  static Bridge* bridge = new Bridge;
  return *bridge;
}

// Host starts the module on first use. Returns null when it did not start.
host::Host* Host(Bridge& bridge) {
  if (!bridge.started) {
    auto host = std::make_unique<host::Host>(host::StaticModuleEntryPoints());
    // A module that refused to start is not asked again; memory that ran
    // out before it was asked leaves the next call to try.
    const bool started = host->Start() == PP_OK;
    bridge.started = true;
    if (started) bridge.host = std::move(host);
  }
  return bridge.host.get();
}

int Post(Bridge& bridge, int id, const uint8_t* encoded, size_t length) {
  if (!bridge.instances.contains(id)) return TOVIK_WEB_REFUSED;
  // A reply the module posted before it failed stays in the host's queue:
  // it is still its answer.
  try {
    auto value =
        host::ValueFromWire({reinterpret_cast<const char*>(encoded), length});
    if (!value) return TOVIK_WEB_REFUSED;
    if (!bridge.host->Post(id, std::move(*value))) return TOVIK_WEB_REFUSED;
  } catch (const std::bad_alloc&) {
    return TOVIK_WEB_OUT_OF_MEMORY;
  } catch (...) {
    return TOVIK_WEB_FAILED;
  }
  return TOVIK_WEB_POSTED;
}

}  // namespace
}  // namespace tovik::web

using tovik::web::TheBridge;

extern "C" {

int32_t tovik_web_abi(void) { return TOVIK_WEB_ABI_MODULE; }

int tovik_web_create(void) {
  try {
    auto& bridge = TheBridge();
    auto* host = Host(bridge);
    if (!host) return 0;
    const PP_Instance instance = host->CreateInstance();
    if (instance == 0) return 0;
    try {
      bridge.instances.insert(instance);
    } catch (...) {
      host->DestroyInstance(instance);
      throw;
    }
    return instance;
  } catch (...) {
    return 0;
  }
}

void tovik_web_destroy(int id) {
  try {
    auto& bridge = TheBridge();
    if (bridge.instances.erase(id) == 0) return;
    bridge.host->DestroyInstance(id);
    // Replies nobody will take are released with the instance.
    bridge.host->TakeReplies(id);
  } catch (...) {
    // The instance is forgotten either way; nothing is left to report to.
  }
}

int tovik_web_post(int id, const uint8_t* encoded, size_t length) {
  return tovik::web::Post(TheBridge(), id, encoded, length);
}

int tovik_web_take_reply(int id) {
  try {
    auto& bridge = TheBridge();
    if (!bridge.instances.contains(id) ||
        !bridge.host->TakeReply(id, bridge.taken))
      return TOVIK_WEB_REPLY_NONE;
    return bridge.taken.is_string() ? TOVIK_WEB_REPLY_STRING
                                    : TOVIK_WEB_REPLY_NULL;
  } catch (...) {
    return TOVIK_WEB_REPLY_NONE;
  }
}

const char* tovik_web_reply_data(void) {
  return TheBridge().taken.bytes.data();
}

size_t tovik_web_reply_size(void) { return TheBridge().taken.bytes.size(); }

}  // extern "C"
