// key.h -- cipher keys chosen at run time.
#ifndef TOVIK_KEY_H_
#define TOVIK_KEY_H_

#include <cstddef>
#include <memory>
#include <string_view>

namespace tovik {

struct BlowfishContext;

namespace internal {
struct KeyAccess;
}  // namespace internal

// Key is a keyed cipher, made once from the raw key bytes and then used by
// any number of sealing and opening calls. The key schedule runs in the
// constructor and never again. A Key is immutable: copies share one keyed
// state, which any number of threads may use at once, and which is wiped
// when the last copy is destroyed. A Key is never empty: moving one copies it.
class Key {
 public:
  // kMinBytes and kMaxBytes bound a key's length: the cipher's defined range.
  static constexpr size_t kMinBytes = 4;
  static constexpr size_t kMaxBytes = 56;

  // Key keys the cipher with |bytes|. Throws std::invalid_argument, with a
  // message that gives the range, when |bytes| holds fewer than kMinBytes or
  // more than kMaxBytes bytes, and std::bad_alloc when memory is short.
  explicit Key(std::string_view bytes);

  Key(const Key&) = default;
  Key& operator=(const Key&) = default;
  ~Key() = default;

  // Builtin returns the key built into the library, which every operation
  // uses when given no key. It lives as long as the process.
  static const Key& Builtin();

 private:
  friend struct internal::KeyAccess;
  struct BuiltinTag {};
  explicit Key(BuiltinTag);

  std::shared_ptr<const BlowfishContext> context_;
};

}  // namespace tovik

#endif  // TOVIK_KEY_H_
