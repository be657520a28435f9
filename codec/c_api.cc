// c_api.cc -- the C interface over the value-returning layer: keys wrapped
// in an opaque struct, every exception turned into a status at this
// boundary. Sealing and opening write their results once, straight into the
// caller's buffer or into memory from malloc; the compressed pair copies the
// codec's result into memory from malloc.

#include <tovik/c.h>
#include <tovik/key.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include <tovik/tovik.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "codec/blowfish_internal.h"
#include "codec/sealing_internal.h"

// The C interface and the value-returning layer open to the same limit.
static_assert(TOVIK_DEFAULT_MAX_INFLATED == tovik::kDefaultMaxInflated);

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

// CheckArguments clears the outputs and checks the arguments every operation
// shares: both output pointers given, and an input that is there unless it
// is empty (a NULL input with no bytes is the empty text).
template <typename Out>
int CheckArguments(const void* in, size_t length, Out** out,
                   size_t* out_length) {
  if (out != nullptr) *out = nullptr;
  if (out_length != nullptr) *out_length = 0;
  if (out == nullptr || out_length == nullptr || (in == nullptr && length != 0))
    return TOVIK_ERROR_INVALID_ARGUMENT;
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
  if (const int status = CheckArguments(in, length, out, out_length);
      status != TOVIK_OK)
    return status;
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

// IntoArguments checks the arguments the caller-buffer forms share and
// clears *out_length; TOVIK_OK when they are usable.
int IntoArguments(const void* in, size_t length, const void* out,
                  size_t capacity, size_t* out_length) {
  if (out_length != nullptr) *out_length = 0;
  if (out_length == nullptr || (in == nullptr && length != 0) ||
      (out == nullptr && capacity != 0))
    return TOVIK_ERROR_INVALID_ARGUMENT;
  return TOVIK_OK;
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

size_t tovik_sealed_length(size_t length) {
  return length > tovik::internal::kMaxSealable
             ? SIZE_MAX
             : tovik::internal::SealedLength(length);
}

size_t tovik_opened_length_max(size_t sealed_length) {
  return tovik::internal::OpenedRoom(sealed_length);
}

int tovik_seal_into(const tovik_key* key, const void* text, size_t length,
                    char* out, size_t capacity, size_t* out_length) {
  if (int status = IntoArguments(text, length, out, capacity, out_length);
      status != TOVIK_OK)
    return status;
  // No buffer holds the sealed form of a longer text.
  if (length > tovik::internal::kMaxSealable) return TOVIK_ERROR_NO_MEMORY;
  const size_t sealed = tovik::internal::SealedLength(length);
  if (capacity < sealed) {
    *out_length = sealed;
    return TOVIK_ERROR_BUFFER_TOO_SMALL;
  }
  tovik::internal::SealInto(
      tovik::internal::KeyAccess::Context(KeyOf(key)),
      std::string_view(static_cast<const char*>(text), length), out);
  *out_length = sealed;
  return TOVIK_OK;
}

int tovik_open_into(const tovik_key* key, const char* sealed, size_t length,
                    unsigned char* out, size_t capacity, size_t* out_length) {
  if (int status = IntoArguments(sealed, length, out, capacity, out_length);
      status != TOVIK_OK)
    return status;
  const size_t room = tovik::internal::OpenedRoom(length);
  if (capacity < room) {
    *out_length = room;
    return TOVIK_ERROR_BUFFER_TOO_SMALL;
  }
  const size_t n =
      tovik::internal::OpenInto(tovik::internal::KeyAccess::Context(KeyOf(key)),
                                std::string_view(sealed, length), out);
  *out_length = tovik::internal::WithoutZeroFill(out, n);
  return TOVIK_OK;
}

int tovik_seal(const tovik_key* key, const void* text, size_t length,
               char** out, size_t* out_length) {
  if (const int status = CheckArguments(text, length, out, out_length);
      status != TOVIK_OK)
    return status;
  const size_t size = tovik_sealed_length(length);
  // Sized exactly, with a zero byte after the sealed text.
  char* buffer =
      size != SIZE_MAX ? static_cast<char*>(std::malloc(size + 1)) : nullptr;
  if (buffer == nullptr) return TOVIK_ERROR_NO_MEMORY;
  const int status =
      tovik_seal_into(key, text, length, buffer, size, out_length);
  if (status != TOVIK_OK) {
    std::free(buffer);
    return status;
  }
  buffer[size] = '\0';
  *out = buffer;
  return TOVIK_OK;
}

int tovik_open(const tovik_key* key, const char* sealed, size_t length,
               unsigned char** out, size_t* out_length) {
  if (const int status = CheckArguments(sealed, length, out, out_length);
      status != TOVIK_OK)
    return status;
  // Room for the opened bytes and the zero fill; the fill is trimmed by
  // length alone, and a zero byte follows what is left.
  const size_t room = tovik_opened_length_max(length);
  auto* buffer = static_cast<unsigned char*>(std::malloc(room + 1));
  if (buffer == nullptr) return TOVIK_ERROR_NO_MEMORY;
  const int status =
      tovik_open_into(key, sealed, length, buffer, room, out_length);
  if (status != TOVIK_OK) {
    std::free(buffer);
    return status;
  }
  buffer[*out_length] = 0;
  *out = buffer;
  return TOVIK_OK;
}

int tovik_open_strict(const tovik_key* key, const char* sealed, size_t length,
                      unsigned char** out, size_t* out_length) {
  if (const int status = CheckArguments(sealed, length, out, out_length);
      status != TOVIK_OK)
    return status;
  if (tovik::SealedTextProblem(
          std::string_view(sealed != nullptr ? sealed : "", length)) != nullptr)
    return TOVIK_ERROR_MALFORMED;
  return tovik_open(key, sealed, length, out, out_length);
}

const char* tovik_sealed_text_problem(const char* sealed, size_t length) {
  if (sealed == nullptr && length != 0) return "it is a NULL pointer";
  return tovik::SealedTextProblem(
      std::string_view(sealed != nullptr ? sealed : "", length));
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
  return tovik_open_compressed_limited(
      key, sealed, length, TOVIK_DEFAULT_MAX_INFLATED, out, out_length);
}

int tovik_open_compressed_limited(const tovik_key* key, const char* sealed,
                                  size_t length, size_t max_output,
                                  unsigned char** out, size_t* out_length) {
  if (const int status = CheckArguments(sealed, length, out, out_length);
      status != TOVIK_OK)
    return status;
  try {
    // The codec's own status tells a text over the limit from a damaged one.
    std::string in(sealed != nullptr ? sealed : "", length);
    std::string opened;
    const int status = tovik::internal::OpenCompressed(
        tovik::internal::KeyAccess::Context(KeyOf(key)), in, opened,
        max_output);
    if (status == tovik::kStatusTooLarge) return TOVIK_ERROR_TOO_LARGE;
    if (status != tovik::kStatusOk) return TOVIK_ERROR_NOT_SEALED;
    void* copy = nullptr;
    const int finished = Finish(opened, &copy, out_length);
    if (finished == TOVIK_OK) *out = static_cast<unsigned char*>(copy);
    return finished;
  } catch (...) {
    return TOVIK_ERROR_NO_MEMORY;
  }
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
    case TOVIK_ERROR_BUFFER_TOO_SMALL:
      return "The output buffer is too small; the length written beside it "
             "says how many bytes it needs.";
    case TOVIK_ERROR_MALFORMED:
      return "The input is not a well-formed sealed text: it holds a line "
             "break, a character outside the Base64 alphabet or misplaced "
             "padding, or has a length sealing never writes.";
    case TOVIK_ERROR_TOO_LARGE:
      return "The text opens to more bytes than the limit allows.";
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
