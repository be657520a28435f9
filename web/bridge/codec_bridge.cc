// codec_bridge.cc -- the sealing pairs behind one result slot, for codec.mjs.

#include "web/bridge/codec_bridge.h"

#include <tovik/key.h>
#include <tovik/tovik.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A key handed to JavaScript is a tovik::Key on the heap; its own
// destructor wipes the keyed state.
struct tovik_codec_key {
  tovik::Key key;
};

namespace tovik::web {
namespace {

std::string& Result() {
  static std::string* result = new std::string;
  return *result;
}

const Key& KeyOf(const tovik_codec_key* key) {
  return key ? key->key : Key::Builtin();
}

// Run gives |in| to |operation| and keeps its output in the result slot. The
// slot is emptied first, so a failed call never leaves an earlier result
// readable as its own, and the memory of a large earlier result is given
// back before the next one is made.
template <typename Operation>
int Run(const uint8_t* in, size_t length, Operation operation) {
  std::string& out = Result();
  out.clear();
  out.shrink_to_fit();
  try {
    // The text is read where the caller wrote it.
    const std::string_view text(reinterpret_cast<const char*>(in), length);
    std::optional<std::string> result = operation(text);
    if (!result) return TOVIK_CODEC_FAILED;
    out = std::move(*result);
    return TOVIK_CODEC_OK;
  } catch (const std::bad_alloc&) {
    out.clear();
    out.shrink_to_fit();
    return TOVIK_CODEC_NO_MEMORY;
  }
}

}  // namespace
}  // namespace tovik::web

using tovik::web::KeyOf;
using tovik::web::Result;
using tovik::web::Run;

extern "C" {

int32_t tovik_codec_abi(void) { return TOVIK_WEB_ABI_CODEC; }

tovik_codec_key* tovik_codec_key_new(const uint8_t* bytes, size_t length) {
  if (!bytes) return nullptr;
  try {
    return new tovik_codec_key{tovik::Key(
        std::string_view(reinterpret_cast<const char*>(bytes), length))};
  } catch (const std::invalid_argument&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void tovik_codec_key_free(tovik_codec_key* key) { delete key; }

int tovik_codec_seal(const tovik_codec_key* key, const uint8_t* in,
                     size_t length) {
  return Run(in, length, [key](std::string_view text) {
    return std::optional(tovik::Seal(text, KeyOf(key)));
  });
}

int tovik_codec_open(const tovik_codec_key* key, const uint8_t* in,
                     size_t length) {
  return Run(in, length, [key](std::string_view text) {
    return std::optional(tovik::Open(text, KeyOf(key)));
  });
}

int tovik_codec_seal_compressed(const tovik_codec_key* key, const uint8_t* in,
                                size_t length) {
  return Run(in, length, [key](std::string_view text) {
    return tovik::SealCompressed(text, KeyOf(key));
  });
}

int tovik_codec_open_compressed(const tovik_codec_key* key, const uint8_t* in,
                                size_t length) {
  return Run(in, length, [key](std::string_view text) {
    return tovik::OpenCompressed(text, KeyOf(key));
  });
}

const uint8_t* tovik_codec_result_data(void) {
  return reinterpret_cast<const uint8_t*>(Result().data());
}

size_t tovik_codec_result_size(void) { return Result().size(); }

}  // extern "C"
