// c_api.cc -- the C interface over the value-returning layer: keys wrapped
// in an opaque struct, results copied into memory from malloc, every
// exception turned into a status at this boundary.

#include <tovik/c.h>
#include <tovik/key.h>
#include <tovik/tovik.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

struct tovik_key {
  tovik::Key key;
};

namespace {

const tovik::Key& KeyOf(const tovik_key* key) {
  return key != nullptr ? key->key : tovik::Key::Builtin();
}

// Finish hands |result| to the caller as a malloc'd copy with a zero byte
// after it.
int Finish(const std::string& result, void** out, size_t* out_length) {
  char* copy = static_cast<char*>(std::malloc(result.size() + 1));
  if (copy == nullptr) return TOVIK_ERROR_NO_MEMORY;
  if (!result.empty()) std::memcpy(copy, result.data(), result.size());
  copy[result.size()] = '\0';
  *out = copy;
  *out_length = result.size();
  return TOVIK_OK;
}

// Run checks the arguments every operation shares, clears the outputs, and
// runs |operation|, which returns its result or nothing with |failure| as the
// status. The codec throws only when memory is short (std::bad_alloc, or
// std::length_error for a result no string can hold), so every exception
// becomes TOVIK_ERROR_NO_MEMORY.
template <typename Out, typename Operation>
int Run(const void* in, size_t length, Out** out, size_t* out_length,
        int failure, Operation operation) {
  if (out != nullptr) *out = nullptr;
  if (out_length != nullptr) *out_length = 0;
  if (out == nullptr || out_length == nullptr || (in == nullptr && length != 0))
    return TOVIK_ERROR_INVALID_ARGUMENT;
  // A NULL input with no bytes is the empty text.
  const std::string_view text(in != nullptr ? static_cast<const char*>(in) : "",
                              length);
  try {
    const std::optional<std::string> result = operation(text);
    if (!result) return failure;
    void* copy = nullptr;
    const int status = Finish(*result, &copy, out_length);
    if (status == TOVIK_OK) *out = static_cast<Out*>(copy);
    return status;
  } catch (...) {
    return TOVIK_ERROR_NO_MEMORY;
  }
}

// The built-in key as a tovik_key, never destroyed: threads still running at
// exit may go on using it.
const tovik_key* BuiltinKey() {
  alignas(tovik_key) static unsigned char storage[sizeof(tovik_key)];
  static const tovik_key* const key =
      new (storage) tovik_key{tovik::Key::Builtin()};
  return key;
}

}  // namespace

extern "C" {

tovik_key* tovik_key_new(const void* bytes, size_t length) {
  if (bytes == nullptr || length < tovik::Key::kMinBytes ||
      length > tovik::Key::kMaxBytes)
    return nullptr;
  try {
    return new tovik_key{
        tovik::Key(std::string_view(static_cast<const char*>(bytes), length))};
  } catch (...) {
    return nullptr;
  }
}

void tovik_key_free(tovik_key* key) {
  // The Key wipes its keyed state once no copy is left. The built-in key is
  // not the caller's to free; a cast that tries is ignored.
  if (key != BuiltinKey()) delete key;
}

const tovik_key* tovik_builtin_key(void) { return BuiltinKey(); }

int tovik_seal(const tovik_key* key, const void* text, size_t length,
               char** out, size_t* out_length) {
  return Run(text, length, out, out_length, TOVIK_OK,
             [key](std::string_view in) -> std::optional<std::string> {
               return tovik::Seal(in, KeyOf(key));
             });
}

int tovik_open(const tovik_key* key, const char* sealed, size_t length,
               unsigned char** out, size_t* out_length) {
  return Run(sealed, length, out, out_length, TOVIK_OK,
             [key](std::string_view in) -> std::optional<std::string> {
               return tovik::Open(in, KeyOf(key));
             });
}

int tovik_seal_compressed(const tovik_key* key, const void* text, size_t length,
                          char** out, size_t* out_length) {
  return Run(text, length, out, out_length, TOVIK_ERROR_NOT_COMPRESSIBLE,
             [key](std::string_view in) {
               return tovik::SealCompressed(in, KeyOf(key));
             });
}

int tovik_open_compressed(const tovik_key* key, const char* sealed,
                          size_t length, unsigned char** out,
                          size_t* out_length) {
  return Run(sealed, length, out, out_length, TOVIK_ERROR_NOT_SEALED,
             [key](std::string_view in) {
               return tovik::OpenCompressed(in, KeyOf(key));
             });
}

void tovik_free(void* p) { std::free(p); }

const char* tovik_strerror(int status) {
  switch (status) {
    case TOVIK_OK:
      return "Success.";
    case TOVIK_ERROR_NO_MEMORY:
      return "Not enough memory for the result.";
    case TOVIK_ERROR_INVALID_ARGUMENT:
      return "An argument is unusable: a NULL pointer with a non-zero "
             "length, or a NULL output pointer.";
    case TOVIK_ERROR_NOT_COMPRESSIBLE:
      return "The text does not compress into less room than it takes; seal "
             "it without compression.";
    case TOVIK_ERROR_NOT_SEALED:
      return "The text does not open to a complete compressed stream: it is "
             "damaged, sealed under another key, or sealed without "
             "compression.";
    default:
      return "Unknown status.";
  }
}

const char* tovik_version(void) { return tovik::Version(); }

}  // extern "C"
