// codec_bridge.cc -- the sealing pairs behind one result slot, for codec.mjs.

#include "web/bridge/codec_bridge.h"

#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <tovik/status.h>

#include <new>
#include <string>
#include <string_view>

namespace tovik::web {
namespace {

std::string& Result() {
  static std::string* result = new std::string;
  return *result;
}

// Run gives |in| to |operation| and keeps its output in the result slot. The
// slot is emptied first, so a failed call never leaves an earlier result
// readable as its own.
template <typename Operation>
int Run(const uint8_t* in, size_t length, Operation operation) {
  std::string& out = Result();
  out.clear();
  out.shrink_to_fit();
  try {
    // The text is read where the caller wrote it.
    const std::string_view text(reinterpret_cast<const char*>(in), length);
    if (operation(text, out) != kStatusOk) {
      out.clear();
      return TOVIK_CODEC_FAILED;
    }
    return TOVIK_CODEC_OK;
  } catch (const std::bad_alloc&) {
    out.clear();
    out.shrink_to_fit();
    return TOVIK_CODEC_NO_MEMORY;
  }
}

}  // namespace
}  // namespace tovik::web

using tovik::web::Result;
using tovik::web::Run;

extern "C" {

int32_t tovik_codec_abi(void) { return TOVIK_WEB_ABI_CODEC; }

int tovik_codec_seal(const uint8_t* in, size_t length) {
  return Run(in, length, tovik::EncryptTextAppend);
}

int tovik_codec_open(const uint8_t* in, size_t length) {
  return Run(in, length, [](std::string_view text, std::string& out) {
    const int status = tovik::DecryptTextAppend(text, out);
    tovik::TrimZeroFill(out);
    return status;
  });
}

int tovik_codec_seal_compressed(const uint8_t* in, size_t length) {
  // Compressing works on a text of its own.
  return Run(in, length, [](std::string_view text, std::string& out) {
    std::string own(text);
    return tovik::EncryptCompressedText(own, out);
  });
}

int tovik_codec_open_compressed(const uint8_t* in, size_t length) {
  return Run(in, length, [](std::string_view text, std::string& out) {
    std::string own(text);
    return tovik::DecryptCompressedText(own, out);
  });
}

const uint8_t* tovik_codec_result_data(void) {
  return reinterpret_cast<const uint8_t*>(Result().data());
}

size_t tovik_codec_result_size(void) { return Result().size(); }

}  // extern "C"
