// key.cc -- keys chosen at run time: each holds one keyed context, shared by
// its copies and wiped with the last of them.

#include <tovik/blowfish.h>
#include <tovik/key.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "codec/blowfish_internal.h"

namespace tovik {
namespace {

// WipedContext is a keyed context that leaves no key material behind in
// the memory it is freed from.
struct WipedContext {
  BlowfishContext context;
  ~WipedContext() { internal::SecureWipe(&context, sizeof context); }
};

}  // namespace

Key::Key(std::string_view bytes) {
  if (bytes.size() < kMinBytes || bytes.size() > kMaxBytes) {
    throw std::invalid_argument("tovik::Key: a key must hold " +
                                std::to_string(kMinBytes) + " to " +
                                std::to_string(kMaxBytes) + " bytes, not " +
                                std::to_string(bytes.size()));
  }
  auto owner = std::make_shared<WipedContext>();
  BlowfishSetKey(owner->context, reinterpret_cast<const uint8_t*>(bytes.data()),
                 static_cast<int32_t>(bytes.size()));
  // The copies share the owner and see only its context.
  context_ = std::shared_ptr<const BlowfishContext>(owner, &owner->context);
}

// The built-in key points at the shared context, which lives as long as the
// process: the codec's fast paths recognise it by its address.
Key::Key(BuiltinTag)
    : context_(std::shared_ptr<const BlowfishContext>(),
               &internal::SharedContext()) {}

const Key& Key::Builtin() {
  // Never destroyed: threads still running at exit may go on using it.
  alignas(Key) static unsigned char storage[sizeof(Key)];
  static const Key* const builtin = new (storage) Key(BuiltinTag{});
  return *builtin;
}

}  // namespace tovik
