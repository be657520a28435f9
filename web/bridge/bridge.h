// bridge.h -- the C surface the worker drives the WebAssembly module through.
//
// One call per step, plain integers and byte ranges only, so the worker needs
// nothing but the module's memory and its exports. Each page element gets an
// instance of its own; replies wait in that instance's queue, in the order
// they were posted, until the worker takes them. The results below are also
// written in the package's wire.mjs, which the web tests compare with this
// header.
//
// No C++ exception leaves these calls: a failure inside the module (memory
// running out, above all) is reported as a return value, and the instance
// goes on serving the next message.
#ifndef TOVIK_WEB_BRIDGE_BRIDGE_H_
#define TOVIK_WEB_BRIDGE_BRIDGE_H_

#include <stddef.h>
#include <stdint.h>

#include "web/bridge/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// tovik_web_abi returns the marker of the build this module comes from
// (web/CMakeLists.txt): the loader refuses a .wasm whose marker is not the
// one it was built with, before calling anything else in it.
TOVIK_WEB_EXPORT int32_t tovik_web_abi(void);

// tovik_web_create makes a new module instance and returns its id (above 0),
// or 0 when the module refused to make one or memory ran out.
TOVIK_WEB_EXPORT int tovik_web_create(void);

// tovik_web_destroy ends instance |id| and drops its pending replies. An
// unknown id is ignored.
TOVIK_WEB_EXPORT void tovik_web_destroy(int id);

// Results of tovik_web_post.
enum {
  // The value was delivered; its replies (none for a value that is not a
  // string) wait to be taken.
  TOVIK_WEB_POSTED = 1,
  // |id| is unknown or the bytes are malformed: nothing was delivered.
  TOVIK_WEB_REFUSED = 0,
  // Memory ran out while the value was delivered or handled. Whatever the
  // module had replied before that waits to be taken, as usual.
  TOVIK_WEB_OUT_OF_MEMORY = -1,
  // The module failed in some other way while handling the value.
  TOVIK_WEB_FAILED = -2,
};

// tovik_web_post delivers one page value, in the byte form of
// host/value_wire.h, to instance |id|; the module answers by queueing replies.
// Returns one of the results above. The caller keeps ownership of |encoded|.
TOVIK_WEB_EXPORT int tovik_web_post(int id, const uint8_t* encoded,
                                    size_t length);

// Results of tovik_web_take_reply.
enum {
  // The reply taken is a string.
  TOVIK_WEB_REPLY_STRING = 1,
  // The reply taken is null: the host makes the module's strings null where
  // a browser would.
  TOVIK_WEB_REPLY_NULL = 0,
  // No reply was pending.
  TOVIK_WEB_REPLY_NONE = -1,
};

// tovik_web_take_reply moves the oldest pending reply of instance |id| into
// the reply slot. Returns one of the results above.
TOVIK_WEB_EXPORT int tovik_web_take_reply(int id);

// tovik_web_reply_data and tovik_web_reply_size give the bytes of the reply
// last taken, valid until the next call into the module.
TOVIK_WEB_EXPORT const char* tovik_web_reply_data(void);
TOVIK_WEB_EXPORT size_t tovik_web_reply_size(void);

#ifdef __cplusplus
}
#endif

#endif  // TOVIK_WEB_BRIDGE_BRIDGE_H_
