// codec_bridge.cc -- the sealing pairs behind one result slot, for codec.mjs.

#include "web/codec_bridge.h"

#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <tovik/status.h>

#include <new>
#include <string>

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
    // Room for the zero fill to a whole cipher block, so that sealing in
    // place does not move the text to a larger buffer.
    std::string text;
    text.reserve((length + 7) & ~size_t{7});
    text.assign(reinterpret_cast<const char*>(in), length);
    if (operation(text, out) != kStatusOk) {
      out.clear();
      return kTovikCodecFailed;
    }
    return kTovikCodecOk;
  } catch (const std::bad_alloc&) {
    out.clear();
    out.shrink_to_fit();
    return kTovikCodecNoMemory;
  }
}

}  // namespace
}  // namespace tovik::web

using tovik::web::Result;
using tovik::web::Run;

// The WebAssembly module exports these; their list is in web/CMakeLists.txt.
extern "C" {

int tovik_codec_seal(const uint8_t* in, size_t length) {
  return Run(in, length, tovik::EncryptText);
}

int tovik_codec_open(const uint8_t* in, size_t length) {
  return Run(in, length, [](std::string& text, std::string& out) {
    const int status = tovik::DecryptText(text, out);
    tovik::TrimZeroFill(out);
    return status;
  });
}

int tovik_codec_seal_compressed(const uint8_t* in, size_t length) {
  return Run(in, length, tovik::EncryptCompressedText);
}

int tovik_codec_open_compressed(const uint8_t* in, size_t length) {
  return Run(in, length, tovik::DecryptCompressedText);
}

const uint8_t* tovik_codec_result_data(void) {
  return reinterpret_cast<const uint8_t*>(Result().data());
}

size_t tovik_codec_result_size(void) { return Result().size(); }

}  // extern "C"
